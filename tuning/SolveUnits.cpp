/*
 * Turns material names and number lists into Material values, and carries a solve between physical
 * units and the model's fixed scale. ParseMaterial produces the material. AssemblyLame or
 * AssemblyElasticity then gives a stiffness whose reference modulus is kModelYoung, and
 * FrequencyOfEigenvalue puts the real modulus, density and length unit back into the result. The
 * assembly and the frequency must therefore use the same Units, or the scale taken out is not the
 * one put back.
 */
#include "tuning/SolveUnits.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

// Woods, as E_L in pascals, density, and the other constants as ratios to
// E_L (Poisson's ratios as they are). Typical values of the kind wood
// handbooks tabulate, not measurements: boards of one species differ by 20 %
// and more, which is what the calibration from a test blank is for.
struct WoodRatios {
  // The tables above the lookups fill these by position, so the order of the fields must not
  // change alone.
  double e_r, e_t, g_lr, g_lt, g_rt, nu_lr, nu_lt, nu_rt;
};
struct NamedWood {
  const char* name;
  double e_l;
  double density;
  WoodRatios ratios;
};

// Ratios typical of dense hardwoods.
constexpr WoodRatios kHardwoodRatios = {0.10, 0.05, 0.07, 0.06, 0.02, 0.37, 0.45, 0.60};
// Ratios typical of hard maple.
constexpr WoodRatios kMapleRatios = {0.132, 0.065, 0.111, 0.063, 0.021, 0.424, 0.476, 0.774};

const NamedWood kWoods[] = {
    {"hardwood", 18e9, 1000.0, kHardwoodRatios},  // a generic dense hardwood
    {"rosewood", 22e9, 1050.0, kHardwoodRatios},  // published E_L 17-26 GPa, density 900-1170
    {"padauk", 12e9, 750.0, kHardwoodRatios},
    {"maple", 12.6e9, 705.0, kMapleRatios},
};

Material WoodMaterial(const NamedWood& wood) {
  const WoodRatios& r = wood.ratios;
  Material material{wood.e_l, r.nu_lr, wood.density};
  material.orthotropic = true;
  material.wood = {wood.e_l,          r.e_r * wood.e_l,  r.e_t * wood.e_l,
                   r.g_lr * wood.e_l, r.g_lt * wood.e_l, r.g_rt * wood.e_l,
                   r.nu_lr,           r.nu_lt,           r.nu_rt};
  return material;
}

// The whole of text as comma-separated finite numbers.
bool ReadNumberList(const std::string& text, std::vector<double>& values);

constexpr double kPi = 3.14159265358979323846;

// The whole of text as a finite number.
bool ReadFinite(const std::string& text, double& value) {
  // Needed because strtod consumes nothing of an empty text, so end would equal the end of the
  // text and the test below would accept it as 0. This also refuses lists with a gap, such as
  // "1,,2".
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double read = std::strtod(text.c_str(), &end);
  // end must reach the last character, so "5x" and "5 " are refused, while blanks in front pass
  // because strtod skips them. ERANGE with a small magnitude is underflow and is accepted.
  if (end != text.c_str() + text.size() || !std::isfinite(read) || (errno == ERANGE && std::fabs(read) > 1.0))
    return false;
  value = read;
  return true;
}

// Each part between commas must pass ReadFinite, so a trailing comma fails on the empty part after
// it. On failure values keeps the parts read so far, and callers must not use them.
bool ReadNumberList(const std::string& text, std::vector<double>& values) {
  values.clear();
  std::size_t begin = 0;
  while (true) {
    const std::size_t comma = text.find(',', begin);
    double value = 0.0;
    if (!ReadFinite(text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin), value))
      return false;
    values.push_back(value);
    if (comma == std::string::npos) return true;
    begin = comma + 1;
  }
}

}  // namespace

bool MaterialPreset(const std::string& name, Material& material) {
  for (const NamedMaterial& preset : kPresets) {
    if (name == preset.name) {
      material = preset.material;
      return true;
    }
  }
  // Woods are kept as ratios and become a Material only when asked for. The match is exact, so a
  // name with a sawing such as "maple:flat" is not found here; ParseMaterial splits it first.
  for (const NamedWood& wood : kWoods) {
    if (name == wood.name) {
      material = WoodMaterial(wood);
      return true;
    }
  }
  return false;
}

std::string WoodPresetNames() {
  std::string names;
  for (const NamedWood& wood : kWoods) names += (names.empty() ? "" : ", ") + std::string(wood.name);
  return names;
}

bool MakeOrthotropicMaterial(const OrthotropicConstants& constants, double density, Sawing sawing, Material& material,
                             std::string& error) {
  if (!CheckOrthotropic(constants, error)) return false;
  if (!(std::isfinite(density) && density > 0.0)) {
    error = "orthotropic material: the density must be a positive number";
    return false;
  }
  // Built apart and assigned at the end, so that a failed check leaves material as it was. E_L and
  // NU_LR also go into young and poisson, which the frequency scaling and isotropic users read.
  Material made{constants.e_l, constants.nu_lr, density};
  made.orthotropic = true;
  made.wood = constants;
  made.sawing = sawing;
  material = made;
  return true;
}

const char* SawingName(Sawing sawing) { return sawing == Sawing::kFlat ? "flat" : "quarter"; }

std::string MaterialDescription(const Material& material, const std::string& preset) {
  std::string text;
  if (material.orthotropic) {
    // Only the part before the colon is kept, and the sawing comes from the material itself:
    // "rosewood:flat" gives "rosewood (flat-sawn)", and an "orthotropic:..." text gives
    // "orthotropic" without its numbers.
    text = (preset.empty() ? std::string("orthotropic") : preset.substr(0, preset.find(':'))) + " (" +
           SawingName(material.sawing) + "-sawn)";
  } else if (!preset.empty()) {
    text = preset;
  } else {
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "E %.6g Pa, nu %.6g, rho %.6g kg/m^3", material.young, material.poisson,
                  material.density);
    text = numbers;
  }
  if (!material.calibrated_from.empty()) text += ", calibrated from " + material.calibrated_from;
  return text;
}

// Tries the forms in a fixed order: a bare preset name, a wood with its sawing, the orthotropic
// list, then three numbers. A colon decides between the middle two and the last, so text with a
// colon never reaches the E,NU,RHO reading.
bool ParseMaterial(const std::string& text, Material& material, std::string& error) {
  if (MaterialPreset(text, material)) return true;
  // A wood preset with its sawing.
  const std::size_t colon = text.find(':');
  if (colon != std::string::npos && text.compare(0, colon, "orthotropic") != 0) {
    Material wood{0.0, 0.0, 0.0};
    const std::string sawing = text.substr(colon + 1);
    // The second test refuses isotropic presets: "steel:flat" finds steel, but a sawing has no
    // meaning for it.
    if (!MaterialPreset(text.substr(0, colon), wood) || !wood.orthotropic) {
      error = "unknown material \"" + text + "\" (wood presets with a sawing: " + WoodPresetNames() + ")";
      return false;
    }
    if (sawing != "quarter" && sawing != "flat") {
      error = "material \"" + text + "\": the sawing must be quarter or flat";
      return false;
    }
    wood.sawing = sawing == "flat" ? Sawing::kFlat : Sawing::kQuarter;
    material = wood;
    return true;
  }
  if (colon != std::string::npos) {
    std::string list = text.substr(colon + 1);
    Sawing sawing = Sawing::kQuarter;
    const std::size_t last = list.rfind(',');
    // The sawing is optional, so the last item is taken off only when it is one of the two words.
    // Anything else stays in the list, where a misspelt sawing fails as a number.
    if (last != std::string::npos && (list.substr(last + 1) == "quarter" || list.substr(last + 1) == "flat")) {
      sawing = list.substr(last + 1) == "flat" ? Sawing::kFlat : Sawing::kQuarter;
      list = list.substr(0, last);
    }
    std::vector<double> v;
    // Nine elastic constants and the density.
    if (!ReadNumberList(list, v) || v.size() != 10) {
      error = "material \"" + text +
              "\": expected orthotropic:E_L,E_R,E_T,G_LR,G_LT,G_RT,NU_LR,NU_LT,NU_RT,RHO[,quarter|flat]";
      return false;
    }
    const OrthotropicConstants constants = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
    if (!MakeOrthotropicMaterial(constants, v[9], sawing, material, error)) {
      error = "material \"" + text + "\": " + error;
      return false;
    }
    return true;
  }
  const std::size_t comma1 = text.find(',');
  // Without a first comma the search is skipped and npos passed on, since npos + 1 would wrap to 0
  // and search from the start again.
  const std::size_t comma2 = comma1 == std::string::npos ? comma1 : text.find(',', comma1 + 1);
  // Exactly two commas make E,NU,RHO. One or three are reported as an unknown material, just as a
  // misspelt name is.
  if (comma2 == std::string::npos || text.find(',', comma2 + 1) != std::string::npos) {
    error = "unknown material \"" + text + "\" (presets: aluminium, steel, " + WoodPresetNames() +
            "; or E,NU,RHO, or orthotropic:...)";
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

// The length unit alone decides; a material given together with kModel has no effect on the
// assembly or the frequencies.
bool IsPhysical(const Units& units) { return units.length_unit != LengthUnit::kModel; }

double MetresPerUnit(LengthUnit unit) { return unit == LengthUnit::kMillimetre ? 0.001 : 1.0; }

void AssemblyLame(const Units& units, double& lame_lambda, double& lame_mu) {
  if (!IsPhysical(units)) {
    lame_lambda = kModelLameLambda;
    lame_mu = kModelLameMu;
    return;
  }
  const double nu = units.material.poisson;
  // The standard isotropic conversion from E and nu. For nu = 0.35 it gives 350 / (1.35 * 0.3) =
  // 864.1975 and 1000 / 2.7 = 370.3704, the model's own constants. The divisor reaches zero at nu
  // = 0.5 and nu = -1, the limits that ParseMaterial excludes.
  lame_lambda = kModelYoung * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
  lame_mu = kModelYoung / (2.0 * (1.0 + nu));
}

// The units are ignored on purpose: the real density enters only in FrequencyOfEigenvalue, and
// using it here as well would count it twice.
double AssemblyDensity(const Units&) { return kModelDensity; }

bool AssemblyElasticity(const Units& units, double length_x, double length_y, Elasticity& d, bool is_profile) {
  if (!IsPhysical(units) || !units.material.orthotropic) return false;
  // Brings E_L to kModelYoung and the other moduli along in proportion: for rosewood E_R becomes
  // 2.2e9 * 1000 / 22e9 = 100. FrequencyOfEigenvalue undoes this through young, which must
  // therefore equal wood.e_l.
  const OrthotropicConstants scaled = ScaledModuli(units.material.wood, kModelYoung / units.material.wood.e_l);
  Elasticity material_frame{};
  std::string error;
  if (!OrthotropicElasticity(scaled, material_frame, error)) return false;
  double axes[3][3];
  GrainAxes(length_x, length_y, units.material.sawing, axes, is_profile);
  // The matrix is first formed in the wood's own axes and then turned to the grain direction and
  // sawing. d is written only here, after the steps that can fail.
  d = RotatedElasticity(material_frame, axes);
  return true;
}

double FrequencyOfEigenvalue(double eigenvalue, const Units& units) {
  if (!IsPhysical(units)) return std::sqrt(eigenvalue) * kModelFrequencyFactor;
  const double metres = MetresPerUnit(units.length_unit);
  // For aluminium in millimetres, eigenvalue 1 gives 6.89e7 / 2700 / 1e-6, about 2.55e10, and so a
  // frequency of about 25424 Hz. The length enters squared, so the same numbers read as metres
  // give a frequency 1000 times lower.
  const double omega_squared =
      eigenvalue * (units.material.young / kModelYoung) / (units.material.density / kModelDensity) / (metres * metres);
  return std::sqrt(omega_squared) / (2.0 * kPi);
}

}  // namespace Tuning
