#ifndef TARNWICK_TUNING_SOLVEUNITS_H
#define TARNWICK_TUNING_SOLVEUNITS_H

#include <string>

// Units and materials of tarnwick-solve. By default everything is in the
// program's own model: outline units, Young's modulus 1000, Poisson's ratio 0.35,
// density 1, and frequencies with the program's factor, so that mode 1 is what the
// window shows. With a length unit and a material the frequencies are physical
// hertz.
//
// Scaling rule. The stiffness is always assembled with the model's Young's
// modulus and density (and the chosen Poisson's ratio), which keeps the matrices
// of every request equally well scaled. For the generalized problem
// K u = lambda M u with coordinates in units of L metres, K grows with E and L,
// M with rho and L^3, so the physical eigenvalue is
//   omega^2 = lambda * (E / E_model) / (rho / rho_model) / L^2,
// and the frequency is omega / (2 pi).

namespace Tuning {

// The program's model (what the window uses).
constexpr double kModelYoung = 1000.0;
constexpr double kModelPoisson = 0.35;
constexpr double kModelDensity = 1.0;
// The Lame constants of that material, as the program passes them.
constexpr double kModelLameLambda = 864.1975308641973;
constexpr double kModelLameMu = 370.3703703703703;
// Hertz per square root of eigenvalue in the program's model (90500 / 6.28).
constexpr double kModelFrequencyFactor = 14410.828025477706;

enum class LengthUnit { kModel, kMillimetre, kMetre };

// An isotropic material: Young's modulus in pascals, Poisson's ratio, density in
// kg/m^3 (or the model's own numbers).
struct Material {
  double young;
  double poisson;
  double density;
};

// The preset named `name` ("aluminium", "steel"). False for another name.
bool MaterialPreset(const std::string& name, Material& material);

// A preset name or "E,NU,RHO" (E > 0, -1 < NU < 0.5, RHO > 0, all finite). False,
// material untouched, with error saying what is wrong.
bool ParseMaterial(const std::string& text, Material& material, std::string& error);

// How eigenvalues become frequencies.
struct Units {
  LengthUnit length_unit;  // kModel: the model's frequencies
  Material material;       // used only with a physical length unit
};

// True when frequencies are physical hertz.
bool IsPhysical(const Units& units);
// Metres per outline unit: 0.001 for millimetres, 1 for metres (and the model).
double MetresPerUnit(LengthUnit unit);

// Lame constants (lambda, mu) the stiffness is assembled with: the model's, or for
// physical units those of the model's Young's modulus with the chosen Poisson's
// ratio (see the scaling rule above).
void AssemblyLame(const Units& units, double& lame_lambda, double& lame_mu);
// Density the mass is assembled with (always the model's).
double AssemblyDensity(const Units& units);

// Frequency of eigenvalue `eigenvalue` of the assembled K u = lambda M u, in the
// report's units. Not a number for a negative eigenvalue.
double FrequencyOfEigenvalue(double eigenvalue, const Units& units);

}  // namespace Tuning

#endif
