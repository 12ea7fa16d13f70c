#include "tuning/SolveUnits.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Tuning {

namespace {

struct NamedMaterial {
  const char* name;
  Material material;
};

const NamedMaterial kPresets[] = {
    {"aluminium", {68.9e9, 0.33, 2700.0}},
    {"steel", {200e9, 0.29, 7850.0}},
};

constexpr double kPi = 3.14159265358979323846;

// The whole of text as a finite number.
bool ReadFinite(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double read = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(read) || (errno == ERANGE && std::fabs(read) > 1.0))
    return false;
  value = read;
  return true;
}

}  // namespace

bool MaterialPreset(const std::string& name, Material& material) {
  for (const NamedMaterial& preset : kPresets) {
    if (name == preset.name) {
      material = preset.material;
      return true;
    }
  }
  return false;
}

bool ParseMaterial(const std::string& text, Material& material, std::string& error) {
  if (MaterialPreset(text, material)) return true;
  const std::size_t comma1 = text.find(',');
  const std::size_t comma2 = comma1 == std::string::npos ? comma1 : text.find(',', comma1 + 1);
  if (comma2 == std::string::npos || text.find(',', comma2 + 1) != std::string::npos) {
    error = "unknown material \"" + text + "\" (presets: aluminium, steel; or E,NU,RHO)";
    return false;
  }
  double young = 0.0, poisson = 0.0, density = 0.0;
  if (!ReadFinite(text.substr(0, comma1), young) ||
      !ReadFinite(text.substr(comma1 + 1, comma2 - comma1 - 1), poisson) ||
      !ReadFinite(text.substr(comma2 + 1), density)) {
    error = "material \"" + text + "\": E,NU,RHO must be three finite numbers";
    return false;
  }
  if (!(young > 0.0)) {
    error = "material \"" + text + "\": Young's modulus E must be positive";
    return false;
  }
  // Outside (-1, 0.5) the isotropic stiffness is not positive definite.
  if (!(poisson > -1.0 && poisson < 0.5)) {
    error = "material \"" + text + "\": Poisson's ratio NU must lie between -1 and 0.5 (both excluded)";
    return false;
  }
  if (!(density > 0.0)) {
    error = "material \"" + text + "\": density RHO must be positive";
    return false;
  }
  material = {young, poisson, density};
  return true;
}

bool IsPhysical(const Units& units) { return units.length_unit != LengthUnit::kModel; }

double MetresPerUnit(LengthUnit unit) { return unit == LengthUnit::kMillimetre ? 0.001 : 1.0; }

void AssemblyLame(const Units& units, double& lame_lambda, double& lame_mu) {
  if (!IsPhysical(units)) {
    lame_lambda = kModelLameLambda;
    lame_mu = kModelLameMu;
    return;
  }
  const double nu = units.material.poisson;
  lame_lambda = kModelYoung * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
  lame_mu = kModelYoung / (2.0 * (1.0 + nu));
}

double AssemblyDensity(const Units&) { return kModelDensity; }

double FrequencyOfEigenvalue(double eigenvalue, const Units& units) {
  if (!IsPhysical(units)) return std::sqrt(eigenvalue) * kModelFrequencyFactor;
  const double metres = MetresPerUnit(units.length_unit);
  const double omega_squared =
      eigenvalue * (units.material.young / kModelYoung) / (units.material.density / kModelDensity) / (metres * metres);
  return std::sqrt(omega_squared) / (2.0 * kPi);
}

}  // namespace Tuning
