/*
 * Converts materials between JSON and Tuning::Material. ReadMaterialJson tests for a string, an
 * "orthotropic" object, a "preset" object and the three isotropic numbers, in that order, and
 * fills a local so that the outputs change only on success. MaterialJsonValue goes the other way,
 * and ReadMaterialFile puts file reading and parsing in front. Errors inside are fragments without
 * a source, which the caller completes.
 */
#include "design/MaterialJson.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "design/FileText.h"

namespace Design {

namespace {

using Json = nlohmann::ordered_json;

// Largest material file read.
constexpr std::size_t kMaterialMaxBytes = 1u << 20;

// The type is tested first because get<double> throws on a value that is not a number; integers
// pass and are converted.
bool IsFinite(const Json& value) { return value.is_number() && std::isfinite(value.get<double>()); }

// The members of the orthotropic object, in the constants' order.
struct ConstantMember {
  const char* name;
  double Tuning::OrthotropicConstants::*field;
};
// Reading, the check for unknown names and writing all loop over this table, so an entry added
// here reaches all three. Its order is also the order of the members written.
const ConstantMember kConstants[] = {
    {"E_L", &Tuning::OrthotropicConstants::e_l},     {"E_R", &Tuning::OrthotropicConstants::e_r},
    {"E_T", &Tuning::OrthotropicConstants::e_t},     {"G_LR", &Tuning::OrthotropicConstants::g_lr},
    {"G_LT", &Tuning::OrthotropicConstants::g_lt},   {"G_RT", &Tuning::OrthotropicConstants::g_rt},
    {"nu_LR", &Tuning::OrthotropicConstants::nu_lr}, {"nu_LT", &Tuning::OrthotropicConstants::nu_lt},
    {"nu_RT", &Tuning::OrthotropicConstants::nu_rt},
};

// A value that is not a string becomes empty text and fails the same test as a wrong word. sawing
// is set to quarter before any check, even when the result is false, so callers pass a local.
bool ReadSawing(const Json& object, Tuning::Sawing& sawing, std::string& error) {
  sawing = Tuning::Sawing::kQuarter;
  if (!object.contains("sawing")) return true;
  const Json& value = object["sawing"];
  const std::string text = value.is_string() ? value.get<std::string>() : std::string();
  if (text != "quarter" && text != "flat") {
    error = ": \"sawing\" must be \"quarter\" or \"flat\"";
    return false;
  }
  sawing = text == "flat" ? Tuning::Sawing::kFlat : Tuning::Sawing::kQuarter;
  return true;
}

bool ReadOrthotropic(const Json& value, Tuning::Material& material, std::string& error) {
  const Json& constants = value["orthotropic"];
  if (!constants.is_object()) {
    error = ": \"orthotropic\" must be an object of the nine constants E_L ... nu_RT";
    return false;
  }
  Tuning::OrthotropicConstants read;
  for (const ConstantMember& member : kConstants) {
    // contains has to come first, since operator[] on a const object requires the key to exist.
    if (!constants.contains(member.name) || !IsFinite(constants[member.name])) {
      error = std::string(": \"orthotropic\" needs \"") + member.name + "\", a finite number";
      return false;
    }
    read.*member.field = constants[member.name].get<double>();
  }
  // All nine constants are present by now, so this pass finds surplus or misspelt names. Only the
  // inner object is checked this way; other members beside "orthotropic" are ignored.
  for (const auto& item : constants.items()) {
    bool known = false;
    for (const ConstantMember& member : kConstants) known = known || item.key() == member.name;
    if (!known) {
      error = ": \"orthotropic\" has an unknown constant \"" + item.key() + "\"";
      return false;
    }
  }
  if (!value.contains("rho") || !IsFinite(value["rho"])) {
    error = ": an orthotropic material needs \"rho\", the density in kg/m^3";
    return false;
  }
  Tuning::Sawing sawing = Tuning::Sawing::kQuarter;
  if (!ReadSawing(value, sawing, error)) return false;
  Tuning::Material made;
  if (!Tuning::MakeOrthotropicMaterial(read, value["rho"].get<double>(), sawing, made, error)) {
    error = ": " + error;
    return false;
  }
  if (value.contains("calibrated_from")) {
    if (!value["calibrated_from"].is_string()) {
      error = ": \"calibrated_from\" must be a string";
      return false;
    }
    made.calibrated_from = value["calibrated_from"].get<std::string>();
  }
  // Assigned last, so that a bad "calibrated_from" also leaves material as it was.
  material = made;
  return true;
}

}  // namespace

bool ReadMaterialJson(const Json& value, Tuning::Material& material, std::string& preset, std::string& error) {
  Tuning::Material read;
  if (value.is_string()) {
    const std::string name = value.get<std::string>();
    std::string why;
    // ParseMaterial takes more than presets, such as the "E,nu,rho" text built further down. A
    // comma without a colon, or the 12 characters "orthotropic:" in front, therefore marks text
    // that must not be kept as a preset name.
    if (!Tuning::ParseMaterial(name, read, why) ||
        (name.find(':') == std::string::npos && name.find(',') != std::string::npos) ||
        name.compare(0, 12, "orthotropic:") == 0) {
      error = " \"" + name + "\" is not a preset (aluminium, steel, " + Tuning::WoodPresetNames() +
              "; a wood may have :quarter or :flat)";
      return false;
    }
    material = read;
    preset = name;
    return true;
  }
  // Tested before "preset", so an object with both members is read from its constants.
  if (value.is_object() && value.contains("orthotropic")) {
    if (!ReadOrthotropic(value, read, error)) return false;
    material = read;
    preset.clear();
    return true;
  }
  if (value.is_object() && value.contains("preset")) {
    const std::string name = value["preset"].is_string() ? value["preset"].get<std::string>() : std::string();
    // Isotropic presets are refused in this form, even when the name is known.
    if (!Tuning::MaterialPreset(name, read) || !read.orthotropic) {
      error = ": \"preset\" must name a wood (" + Tuning::WoodPresetNames() + ")";
      return false;
    }
    // Without a "sawing" member this sets quarter, whatever the preset brought along.
    if (!ReadSawing(value, read.sawing, error)) return false;
    material = read;
    // Quarter adds no suffix: "rosewood" sawn "flat" becomes "rosewood:flat", sawn "quarter" it
    // stays "rosewood".
    preset = name + (read.sawing == Tuning::Sawing::kFlat ? ":flat" : "");
    return true;
  }
  // The size test refuses extra members, so E, nu and rho together with "sawing" fail here.
  const bool has_numbers =
      value.is_object() && value.size() == 3 && value.contains("E") && value.contains("nu") && value.contains("rho");
  if (!has_numbers || !IsFinite(value["E"]) || !IsFinite(value["nu"]) || !IsFinite(value["rho"])) {
    error = " must be a preset name or {\"E\": Pa, \"nu\": ratio, \"rho\": kg/m^3}";
    return false;
  }
  // The isotropic rule has one home: the tool's own material reader.
  char text[128];
  // Seventeen digits carry each double through the text unchanged. Three numbers of at most 24
  // characters, two commas and the terminator need 75 bytes.
  std::snprintf(text, sizeof text, "%.17g,%.17g,%.17g", value["E"].get<double>(), value["nu"].get<double>(),
                value["rho"].get<double>());
  std::string why;
  if (!Tuning::ParseMaterial(text, read, why)) {
    // Where the message has a quote followed by a colon and a space, only the part after these
    // three characters is kept, which drops the text built above that the user never typed.
    const std::size_t colon = why.find("\": ");
    error = ": " + (colon == std::string::npos ? why : why.substr(colon + 3));
    return false;
  }
  material = read;
  preset.clear();
  return true;
}

Json MaterialJsonValue(const Tuning::Material& material, const std::string& preset) {
  // A preset text wins over the numbers in material, so a caller that changes the numbers must
  // pass it empty.
  if (!preset.empty()) return Json(preset);
  Json object = Json::object();
  if (!material.orthotropic) {
    object["E"] = material.young;
    object["nu"] = material.poisson;
    object["rho"] = material.density;
    return object;
  }
  Json constants = Json::object();
  for (const ConstantMember& member : kConstants) constants[member.name] = material.wood.*member.field;
  object["orthotropic"] = std::move(constants);
  object["rho"] = material.density;
  object["sawing"] = Tuning::SawingName(material.sawing);
  // Left out when empty, as the reader treats the member as optional.
  if (!material.calibrated_from.empty()) object["calibrated_from"] = material.calibrated_from;
  return object;
}

bool ReadMaterialFile(const std::string& file_name, Tuning::Material& material, std::string& error) {
  std::string text;
  if (!ReadFileText(file_name, kMaterialMaxBytes, text, error)) return false;
  // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
  const Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) {
    error = file_name + ": not JSON";
    return false;
  }
  // Only one level is unwrapped; without a "material" member the whole value is taken as the
  // material.
  const Json& material_value = value.is_object() && value.contains("material") ? value["material"] : value;
  std::string preset, why;
  if (!ReadMaterialJson(material_value, material, preset, why)) {
    // The fragment reads on from here, as in: FILE: material: "sawing" must be "quarter" or
    // "flat".
    error = file_name + ": material" + why;
    return false;
  }
  return true;
}

}  // namespace Design
