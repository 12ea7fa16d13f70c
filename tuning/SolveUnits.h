#ifndef TARNWICK_TUNING_SOLVEUNITS_H
#define TARNWICK_TUNING_SOLVEUNITS_H

#include <string>

#include "tuning/Orthotropic.h"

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

// A material: Young's modulus in pascals, Poisson's ratio, density in kg/m^3
// (or the model's own numbers). Isotropic, or orthotropic (wood): then the
// nine constants hold, young is their E_L (the modulus the frequencies scale
// with) and poisson their nu_LR (for what takes an isotropic material only).
struct Material {
  Material() = default;
  // An isotropic material.
  Material(double young_modulus, double poisson_ratio, double mass_density)
      : young(young_modulus), poisson(poisson_ratio), density(mass_density) {}
  double young = 0.0;
  double poisson = 0.0;
  double density = 0.0;
  bool orthotropic = false;
  OrthotropicConstants wood{};       // with orthotropic; moduli in pascals
  Sawing sawing = Sawing::kQuarter;  // with orthotropic
  // Where the constants came from, for reports: empty, or the blank file a
  // calibration fitted them to.
  std::string calibrated_from;
};

// The isotropic presets ("aluminium", "steel") and the wood presets (typical
// values: wood varies from board to board; see WoodPresetNames). False for
// another name.
bool MaterialPreset(const std::string& name, Material& material);

// The names of the wood presets, comma-separated ("hardwood, rosewood, ...").
std::string WoodPresetNames();

// An orthotropic material of the constants (pascals), density and sawing,
// checked (CheckOrthotropic, density positive and finite). False, material
// untouched, with error.
bool MakeOrthotropicMaterial(const OrthotropicConstants& constants, double density, Sawing sawing, Material& material,
                             std::string& error);

// A preset name, optionally with the sawing of a wood ("rosewood:flat",
// "rosewood:quarter"; quarter-sawn by default), "E,NU,RHO" (E > 0,
// -1 < NU < 0.5, RHO > 0, all finite), or "orthotropic:E_L,E_R,E_T,G_LR,
// G_LT,G_RT,NU_LR,NU_LT,NU_RT,RHO[,quarter|flat]" (moduli in pascals). False,
// material untouched, with error saying what is wrong.
bool ParseMaterial(const std::string& text, Material& material, std::string& error);

// A short name of the material for reports: "hardwood (quarter-sawn)",
// "orthotropic (flat-sawn)", "E 6.89e+10 Pa, nu 0.33, rho 2700 kg/m^3".
// preset: the preset it came from, empty for own numbers.
std::string MaterialDescription(const Material& material, const std::string& preset);

// "quarter" or "flat".
const char* SawingName(Sawing sawing);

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
// For an orthotropic material with physical units: the constitutive matrix
// the stiffness is assembled with (every modulus scaled by kModelYoung / E_L,
// by the scaling rule above) in the model's axes, the grain along the unit
// vector (length_x, length_y) of the outline's plane; true. False (d
// untouched) for an isotropic material or the model's units, which assemble
// with AssemblyLame. is_profile: the outline is a side profile, its thickness
// in the plane (GrainAxes' thickness_in_plane).
bool AssemblyElasticity(const Units& units, double length_x, double length_y, Elasticity& d, bool is_profile = false);

// Frequency of eigenvalue `eigenvalue` of the assembled K u = lambda M u, in the
// report's units. Not a number for a negative eigenvalue.
double FrequencyOfEigenvalue(double eigenvalue, const Units& units);

}  // namespace Tuning

#endif
