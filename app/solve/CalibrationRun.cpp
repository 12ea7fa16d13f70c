/*
 * Carries out a calibration from the command line: read the blank, check the layer length against
 * it, fit the wood, and write the result as a table or as JSON. Errors go to the error stream
 * behind the program's name, and the report is written only after a successful fit, so a failed
 * run puts no partial report on the output. Both writers take the same finished result and differ
 * only in form and rounding.
 */
#include "app/solve/CalibrationRun.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "app/solve/QuietStdout.h"
#include "design/JsonText.h"
#include "design/MaterialJson.h"

namespace Solve {

namespace {

constexpr const char* kProgram = "tarnwick-solve: ";

using Json = nlohmann::ordered_json;

const char* UnitName(Tuning::LengthUnit unit) { return unit == Tuning::LengthUnit::kMetre ? "m" : "mm"; }

// The separator goes in front of a name once there is text before it, so none trails at the end.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

void WriteCalibrationTable(std::ostream& out, const CalibrationBlank& blank, const std::string& blank_file,
                           const CalibrationResult& result) {
  char line[200];
  std::snprintf(line, sizeof line, "blank: %g x %g x %g %s, %g kg: density %.6g kg/m^3 (%s, %s-sawn)\n", blank.length,
                blank.width, blank.thickness, UnitName(blank.unit), blank.mass, result.density, blank_file.c_str(),
                Tuning::SawingName(blank.sawing));
  out << line;
  out << "mode       measured/Hz  fitted/Hz  cents\n";
  for (const CalibratedMode& mode : result.modes) {
    // A residual that rounds to zero prints as +0.000, whatever its sign.
    const double cents = std::fabs(mode.cents) < 5e-4 ? 0.0 : mode.cents;
    // The column widths follow the header line above and must change together with it. The plus
    // flag prints the sign of a sharp result too.
    std::snprintf(line, sizeof line, "%-9s  %11.4f  %9.4f  %+6.3f\n", mode.name.c_str(), mode.measured, mode.computed,
                  cents);
    out << line;
  }
  out << "fitted: " << Joined(result.fitted) << "\n";
  out << "not determined by the data: " << Joined(result.undetermined) << ", " << result.note << "\n";
  std::snprintf(line, sizeof line, "E_L %.6g Pa, G_LR %.6g Pa, G_LT %.6g Pa\n", result.material.wood.e_l,
                result.material.wood.g_lr, result.material.wood.g_lt);
  out << line;
  out << "material (for the design file, with \"unit\": \"" << UnitName(blank.unit) << "\"):\n";
  // Printed as a complete JSON member, so that it can be pasted into a design file; the line
  // before it names the unit that has to go with it.
  out << "\"material\": "
      << Design::JsonLineText(Design::MaterialJsonValue(result.material, ""), Design::JsonNumbers::kShortest) << "\n";
  std::snprintf(line, sizeof line, "solver: %d solves of the blank, %ld unknowns each, %.3f s\n", result.solves,
                result.unknowns, result.seconds);
  out << line;
}

// Writes one object on one line. The ordered JSON type keeps members as inserted, so the order of
// the assignments is the order in the output. Unlike the table, cents are passed on unrounded
// here, and small negative residuals keep their sign.
void WriteCalibrationJson(std::ostream& out, const CalibrationBlank& blank, const std::string& blank_file,
                          const CalibrationResult& result) {
  Json object = Json::object();
  object["material"] = Design::MaterialJsonValue(result.material, "");
  Json calibration = Json::object();
  calibration["blank"] = blank_file;
  calibration["unit"] = UnitName(blank.unit);
  calibration["density"] = result.density;
  Json modes = Json::array();
  for (const CalibratedMode& mode : result.modes) {
    Json entry = Json::object();
    entry["mode"] = mode.name;
    entry["measured"] = mode.measured;
    entry["fitted"] = mode.computed;
    entry["cents"] = mode.cents;
    modes.push_back(std::move(entry));
  }
  calibration["modes"] = std::move(modes);
  calibration["fitted"] = result.fitted;
  calibration["undetermined"] = result.undetermined;
  calibration["note"] = result.note;
  calibration["solves"] = result.solves;
  calibration["unknowns"] = result.unknowns;
  calibration["seconds"] = result.seconds;
  object["calibration"] = std::move(calibration);
  out << Design::JsonLineText(object, Design::JsonNumbers::kSeventeenDigits) << "\n";
}

// A blank that cannot be read or meshed as asked returns EXIT_BAD_INPUT; a failed fit or a failed
// write returns EXIT_SOLVE_FAILED.
ExitStatus RunCalibrationTool(const SolveOptions& options, std::ostream& out, std::ostream& err) {
  // Taken before the file is read, so reading counts towards the time limit.
  const auto start = std::chrono::steady_clock::now();
  CalibrationBlank blank;
  std::string error;
  if (!ReadCalibrationBlank(options.calibrate_file, blank, error)) {
    err << kProgram << error << "\n";
    return EXIT_BAD_INPUT;
  }
  // Checked only for a given length, since the default of half the thickness fits. The two values
  // are compared directly, so the option is in the blank's unit.
  if (options.layer_length_given && options.layer_length > blank.thickness) {
    err << kProgram << "--layer-length " << options.layer_length << " is larger than the blank's thickness "
        << blank.thickness << ": no layer fits\n";
    return EXIT_BAD_INPUT;
  }
  // Limits of 1e9 seconds or more, and NaN, mean no deadline; the cast to clock ticks could
  // overflow for very large values.
  const auto deadline = options.max_seconds < 1e9
                            ? start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(options.max_seconds))
                            : std::chrono::steady_clock::time_point::max();
  CalibrationResult result;
  bool fitted = false;
  {
    // The inner block destroys this object before the report is written, so it covers the solves
    // and not the output.
    CQuietStdout quiet;
    fitted = CalibrateBlank(blank, options.calibrate_file, options, deadline, result, error);
  }
  if (!fitted) {
    err << kProgram << "calibration from " << options.calibrate_file << ": " << error << "\n";
    return EXIT_SOLVE_FAILED;
  }
  if (options.json)
    WriteCalibrationJson(out, blank, options.calibrate_file, result);
  else
    WriteCalibrationTable(out, blank, options.calibrate_file, result);
  // Buffered output may fail only when it is flushed, on a full disk for example, so the stream is
  // tested after this and not before.
  out.flush();
  if (!out) {
    err << kProgram << "cannot write the calibration to standard output\n";
    return EXIT_SOLVE_FAILED;
  }
  return EXIT_OK;
}

}  // namespace Solve
