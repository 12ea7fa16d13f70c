/*
 * Reads a blank's measurements from a JSON file and derives its density. The text is parsed
 * without exceptions, each member is checked in turn, and the first wrong one ends the reading
 * with a message that names the file. Values gather in a local blank that replaces the caller's
 * only after the last check.
 */
#include "app/solve/CalibrationBlank.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "design/FileText.h"

namespace Solve {

namespace {

using Json = nlohmann::ordered_json;

// One mebibyte, the limit handed to the file reader.
constexpr std::size_t kBlankMaxBytes = 1u << 20;

// A number in quotes is refused: the JSON type is tested before the conversion.
bool IsPositive(const Json& value) {
  return value.is_number() && std::isfinite(value.get<double>()) && value.get<double>() > 0.0;
}

}  // namespace

bool ReadCalibrationBlank(const std::string& file_name, CalibrationBlank& blank, std::string& error) {
  std::string text;
  if (!Design::ReadFileText(file_name, kBlankMaxBytes, text, error)) return false;
  // The false argument makes a syntax error yield a discarded value instead of an exception.
  const Json value = Json::parse(text, nullptr, false);
  const auto refuse = [&](const std::string& why) {
    error = file_name + ": " + why;
    return false;
  };
  if (value.is_discarded() || !value.is_object()) return refuse("not a JSON object");
  CalibrationBlank read;
  const std::string unit = value.contains("unit") && value["unit"].is_string() ? value["unit"].get<std::string>() : "";
  if (unit != "mm" && unit != "m") return refuse("\"unit\" must be \"mm\" or \"m\"");
  read.unit = unit == "m" ? Tuning::LengthUnit::kMetre : Tuning::LengthUnit::kMillimetre;
  const std::pair<const char*, double*> required[] = {{"length", &read.length},
                                                      {"width", &read.width},
                                                      {"thickness", &read.thickness},
                                                      {"mass", &read.mass},
                                                      {"bending_1", &read.bending_1}};
  for (const auto& member : required) {
    if (!value.contains(member.first) || !IsPositive(value[member.first]))
      return refuse(std::string("\"") + member.first + "\" must be a positive number");
    *member.second = value[member.first].get<double>();
  }
  const std::pair<const char*, double*> optional[] = {{"torsion_1", &read.torsion_1}, {"bending_2", &read.bending_2}};
  for (const auto& member : optional) {
    // An absent member keeps 0, which means not measured. A member that is present must be
    // positive, so writing 0 or null is refused rather than taken as not measured.
    if (!value.contains(member.first)) continue;
    if (!IsPositive(value[member.first]))
      return refuse(std::string("\"") + member.first + "\" must be a positive number (hertz)");
    *member.second = value[member.first].get<double>();
  }
  // Equal sizes pass, and width and thickness are not compared with each other.
  if (!(read.width <= read.length && read.thickness <= read.length))
    return refuse("\"length\" must be the largest size (the grain runs along it)");
  if (read.bending_2 > 0.0 && !(read.bending_2 > read.bending_1))
    return refuse("\"bending_2\" must be above \"bending_1\"");
  Tuning::Material wood;
  if (value.contains("preset")) {
    read.preset = value["preset"].is_string() ? value["preset"].get<std::string>() : "";
    if (!Tuning::MaterialPreset(read.preset, wood) || !wood.orthotropic)
      return refuse("\"preset\" must name a wood (" + Tuning::WoodPresetNames() + ")");
  } else {
    Tuning::MaterialPreset(read.preset, wood);
  }
  // The preset has to be settled first, because its sawing is the default that an explicit member
  // overrides.
  read.sawing = wood.sawing;
  if (value.contains("sawing")) {
    const std::string sawing = value["sawing"].is_string() ? value["sawing"].get<std::string>() : "";
    if (sawing != "quarter" && sawing != "flat") return refuse("\"sawing\" must be \"quarter\" or \"flat\"");
    read.sawing = sawing == "flat" ? Tuning::Sawing::kFlat : Tuning::Sawing::kQuarter;
  }
  blank = read;
  return true;
}

// The unit factor is cubed for the volume. A blank of 400 x 50 x 20 mm has 4e-4 cubic metres, so
// 0.4 kg gives 1000 kg/m^3.
double BlankDensity(const CalibrationBlank& blank) {
  const double metres = Tuning::MetresPerUnit(blank.unit);
  return blank.mass / (blank.length * blank.width * blank.thickness * metres * metres * metres);
}

}  // namespace Solve
