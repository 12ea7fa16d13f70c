#ifndef TARNWICK_TUNING_ORTHOTROPIC_H
#define TARNWICK_TUNING_ORTHOTROPIC_H

#include <array>
#include <string>

// Orthotropic linear elasticity, as wood is: three material axes, L along the
// grain, R radial (across the growth rings), T tangential (along them), and
// nine engineering constants. The constitutive matrix is built from the
// compliance matrix (where the constants are defined) and turned into the
// model's axes.
//
// Voigt order of every 6 x 6 matrix here, row-major:
//   strain (e_11, e_22, e_33, g_23, g_13, g_12), engineering shear strains
//   g_ij = 2 e_ij; in the material frame 1, 2, 3 = L, R, T, in the model's
//   frame x, y, z (z the thickness of the extruded outline).
// So the shear entries are (4) RT / yz, (5) LT / xz, (6) LR / xy.

namespace Tuning {

// The engineering constants: Young's moduli and shear moduli in pascals (or
// any one unit), Poisson's ratios nu_ij = -strain_j / strain_i under a stress
// along i alone. The others follow from the symmetry of the compliance:
// nu_ji = nu_ij E_j / E_i.
struct OrthotropicConstants {
  double e_l = 0.0;
  double e_r = 0.0;
  double e_t = 0.0;
  double g_lr = 0.0;
  double g_lt = 0.0;
  double g_rt = 0.0;
  double nu_lr = 0.0;
  double nu_lt = 0.0;
  double nu_rt = 0.0;
};

// How the bar was cut from the log: which material axis runs through its
// thickness (the grain L always runs along its length).
enum class Sawing {
  kQuarter,  // R through the thickness, T across the width
  kFlat,     // T through the thickness, R across the width
};

// A 6 x 6 constitutive (stiffness) matrix in the Voigt order above.
using Elasticity = std::array<double, 36>;

// Checks that the constants make a positive definite compliance (every
// modulus positive and finite, then the constraints on the Poisson's ratios
// in this order: nu_LR^2 < E_L/E_R, nu_LT^2 < E_L/E_T, nu_RT^2 < E_R/E_T, and
// 1 - nu_LR nu_RL - nu_RT nu_TR - nu_LT nu_TL - 2 nu_LR nu_RT nu_TL > 0).
// False with error naming the first constraint that fails.
bool CheckOrthotropic(const OrthotropicConstants& constants, std::string& error);

// The constitutive matrix in the material frame (L, R, T): the inverse of the
// compliance. False, d untouched, with CheckOrthotropic's error.
bool OrthotropicElasticity(const OrthotropicConstants& constants, Elasticity& d, std::string& error);

// The isotropic constitutive matrix of Lame constants lambda, mu.
Elasticity IsotropicElasticity(double lambda, double mu);

// d (of material axes) in the model's frame, where material axis a points
// along the unit vector axes[a] (model coordinates; the three must be
// orthonormal): C'_ijkl = sum Q_ai Q_bj Q_ck Q_dl C_abcd with Q_ai =
// axes[a][i]. A permutation of axes (entries 0 and +-1) moves the entries
// exactly.
Elasticity RotatedElasticity(const Elasticity& d, const double axes[3][3]);

// The material axes of a bar whose length runs along the unit vector
// (length_x, length_y) of the outline's plane, thickness along z: L along
// the length, and R or T through the thickness by the sawing, the other
// across the width (right-handed). With thickness_in_plane (a side profile,
// extruded across its width) the thickness is the outline's direction across
// the length and the width runs along z.
void GrainAxes(double length_x, double length_y, Sawing sawing, double axes[3][3], bool thickness_in_plane = false);

// The constants with every modulus times factor (the Poisson's ratios kept).
OrthotropicConstants ScaledModuli(const OrthotropicConstants& constants, double factor);

}  // namespace Tuning

#endif
