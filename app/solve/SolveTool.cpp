/*
 * Runs one tarnwick-solve call from arguments to exit status. RunSolveTool parses the options,
 * hands set and calibration runs to their own functions, and otherwise loads the bar, solves it
 * and copies the result into a SolveReport. AddSensitivities may extend that report with a second
 * solve that shares the first one's time limit. Exports are staged before the report is printed
 * and committed after it. Each step returns false with a text in error, which RunSolveTool prints
 * behind kProgram before it returns the matching status.
 */
#include "app/solve/SolveTool.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

#include "analysis/solid/ModeSensitivity.h"
#include "analysis/solid/ModeType.h"
#include "analysis/solid/ProfilePartials.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "app/solve/BarInput.h"
#include "app/solve/BarSolve.h"
#include "app/solve/CalibrationRun.h"
#include "app/solve/MatrixExport.h"
#include "app/solve/ModeSolveSettings.h"
#include "app/solve/OutputTargets.h"
#include "app/solve/QuietStdout.h"
#include "app/solve/SetRun.h"
#include "app/solve/SolidExport.h"
#include "app/solve/SolveOptions.h"
#include "app/solve/SolveReport.h"
#include "app/solve/SolveReportJson.h"
#include "app/solve/VtkExport.h"
#include "design/DxfDrawing.h"
#include "design/SvgDrawing.h"

namespace Solve {

namespace {

constexpr const char* kProgram = "tarnwick-solve: ";

// Writes the report and makes sure it reached out: false when the stream took
// it only in part (a full disk, a closed pipe).
bool WriteReport(std::ostream& out, const SolveOptions& options, const SolveReport& report, std::string& error) {
  // Cleared so that a value left by an earlier call is not reported as the cause. If it is still 0
  // after a failed write, the message falls back to "output error".
  errno = 0;
  if (options.json) {
    WriteReportJson(out, report);
  } else {
    WriteReportTable(out, report);
    WriteSensitivityTable(out, report);
  }
  // Buffered text can fail as late as the flush, so the stream is tested only after it.
  out.flush();
  if (out) return true;
  error = std::string("cannot write the report to standard output: ") +
          (errno != 0 ? std::strerror(errno) : "output error");
  return false;
}

// The outline as the drawings asked for, staged with the other exports: 1:1 in
// the bar's unit, the design's name as the SVG's title.
bool StageDrawings(CStagedFiles& exports, const SolveOptions& options, const LoadedBar& bar, std::string& error) {
  const Tuning::LengthUnit unit = options.units.length_unit;
  const auto write_svg = [&](const std::string& temporary, std::string& reason) {
    return Design::WriteSvgFile(temporary, bar.outline, unit, bar.name, reason);
  };
  const auto write_dxf = [&](const std::string& temporary, std::string& reason) {
    return Design::WriteDxfFile(temporary, bar.outline, unit, reason);
  };
  // An empty file name means that drawing was not asked for and counts as success. A failed SVG
  // ends the expression, so error keeps its reason and the DXF is not tried.
  return (options.svg_file.empty() || exports.AddWrittenBy(options.svg_file, write_svg, error)) &&
         (options.dxf_file.empty() || exports.AddWrittenBy(options.dxf_file, write_dxf, error));
}

// The sensitivities of the bar's modes to its outline vertices into report
// (--sensitivity), on a solve of their own with the same settings (the same
// modes in the same order), within the run's time limit. Progress on err once
// they have taken a second. False with error.
bool AddSensitivities(const SolveOptions& options, const LoadedBar& bar, std::chrono::steady_clock::time_point start,
                      std::ostream& err, SolveReport& report, std::string& error) {
  Solid::CModeSolveSettings settings = ModeSolveSettingsFor(options);
  // The deadline counts from the start of the run, not from here: with a limit of 300 s and 120 s
  // already used, 180 s remain. Limits of 1e9 s and above set no deadline, because converting a
  // huge number of seconds to the clock's integer ticks would overflow.
  if (options.max_seconds < 1e9)
    settings.deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(options.max_seconds));
  const auto begin = std::chrono::steady_clock::now();
  const auto progress = [&](int done, int total) {
    if (std::chrono::steady_clock::now() - begin < std::chrono::seconds(1)) return;
    err << kProgram << "sensitivities: " << done << " of " << total << " vertices\n";
  };
  Solid::COutlineSensitivities sensitivities;
  std::string reason;
  bool found = false;
  {
    // The inner block bounds the silence: std::cout is back before any message is built. Progress
    // goes to err, a separate stream.
    CQuietStdout quiet;
    found = Solid::OutlineSensitivities(bar.outline, settings, sensitivities, reason, progress);
  }
  if (!found) {
    std::ostringstream text;
    if (sensitivities.modes.out_of_time)
      text << "out of time (--max-seconds " << options.max_seconds << "): " << reason;
    else
      text << "sensitivities failed: " << reason;
    error = text.str();
    return false;
  }
  report.sensitivity_seconds = sensitivities.seconds;
  // One empty row per mode, filled below vertex by vertex, so that all rows end with the length of
  // the outline.
  report.sensitivity_cents.assign(sensitivities.modes.eigenvalues.size(), {});
  for (std::size_t v = 0; v < bar.outline.size(); ++v) {
    report.sensitivity_vertices.push_back({bar.outline[v].x, bar.outline[v].y});
    report.sensitivity_normals.push_back({sensitivities.normals[v].x, sensitivities.normals[v].y});
    // Swaps the indices from [vertex][mode] to the report's [mode][vertex] and scales from a whole
    // unit of depth to kSensitivityStep: 12 cents per unit become 1.2. A NaN stays NaN through the
    // product.
    for (std::size_t k = 0; k < report.sensitivity_cents.size(); ++k)
      report.sensitivity_cents[k].push_back(kSensitivityStep * sensitivities.cents_per_unit[v][k]);
  }
  return true;
}

}  // namespace

ExitStatus RunSolveTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                        bool err_is_terminal) {
  // Taken before anything else, so that parsing and loading count against the time limit as well.
  const auto start = std::chrono::steady_clock::now();
  // 1. The command line, the bar and the files to write: any fault is bad input.
  SolveOptions options;
  std::string error;
  if (!ParseSolveOptions(args, options, error)) {
    err << kProgram << error << "\n";
    return EXIT_BAD_INPUT;
  }
  if (options.help) {
    out << SolveUsageText();
    out.flush();
    if (!out) {
      err << kProgram << "cannot write the usage text to standard output\n";
      return EXIT_SOLVE_FAILED;
    }
    return EXIT_OK;
  }
  // The set file is looked at first, so it wins if both it and a calibration file are set. Both
  // runs return from here and do not reach the single-bar code below.
  if (!options.set_file.empty()) return RunSetTool(options, out, err, err_is_terminal);
  if (!options.calibrate_file.empty()) return RunCalibrationTool(options, out, err);
  LoadedBar bar;
  // The output targets are checked before the solve, so that an unusable one is reported as bad
  // input without waiting for the modes.
  if (!LoadBar(options, bar, error) || !CheckOutputTargets(options, error)) {
    err << kProgram << error << "\n";
    return EXIT_BAD_INPUT;
  }

  // 2. The solve, its progress lines silenced, within the time limit.
  BarSolution solution;
  bool solved = false;
  {
    CQuietStdout quiet;
    solved = SolveBar(options, bar, start, !options.export_dir.empty(), solution, error);
  }
  if (!solved) {
    err << kProgram << error << "\n";
    return EXIT_SOLVE_FAILED;
  }
  // A reference into solution, which must therefore stay alive and unchanged until the mesh,
  // matrices and shapes have been staged below.
  const Solid::ModeSolveResult& result = solution.result;

  SolveReport report;
  report.physical_units = Tuning::IsPhysical(options.units);
  report.a4 = options.a4;
  report.element_order = options.order;
  report.points = result.mesh.NodeCount();
  report.edge_nodes = result.edge_nodes;
  report.tetrahedra = result.mesh.TetCount();
  report.unknowns = result.unknowns;
  report.frequencies = solution.frequencies;
  // A profile takes its mode types from the solution, and the same types feed the search for
  // partials, so labels and partials agree. Any other bar is classified here from its mesh and
  // shapes.
  if (options.profile) {
    for (const Solid::CModeType& type : solution.types) report.types.push_back(Solid::ProfileModeLabel(type));
    const Tuning::PartialTargets targets = Tuning::TargetsOf(options.preset, options.custom_targets);
    report.is_profile = true;
    report.width = options.width;
    report.preset = Tuning::PartialPresetName(targets.preset);
    report.target_ratios = targets.ratios;
    report.partials = Solid::FindProfilePartials(solution.frequencies, solution.types, targets.ratios);
  } else {
    for (const Solid::CModeType& type : Solid::ClassifyModes(result.mesh, result.shapes))
      report.types.push_back(type.label);
  }
  report.error_cents = solution.error_cents;
  report.solver_name = SolverName(options.solver);
  report.steps = result.steps;
  report.seconds = solution.seconds;
  report.target = options.target;
  // In the model's units the material stays empty, and the JSON report then leaves out its key.
  if (report.physical_units)
    report.material = Tuning::MaterialDescription(options.units.material, options.material_preset);
  // Runs before anything is staged, so a failure or a timeout here ends the run with no export
  // begun and no report printed.
  if (options.sensitivity && !AddSensitivities(options, bar, start, err, report, error)) {
    err << kProgram << error << "\n";
    return EXIT_SOLVE_FAILED;
  }

  // 3. The exports to temporary files, the report, then the exports under their
  //    names: a failure anywhere leaves no export behind.
  CStagedFiles exports;
  if (!options.export_dir.empty() && !StageMatrices(exports, options.export_dir, result.mesh, result.matrices, error)) {
    err << kProgram << error << "\n";
    return EXIT_SOLVE_FAILED;
  }
  if (!options.vtk_file.empty()) {
    std::ostringstream title;
    title << "Tarnwick bar, " << report.frequencies.size() << " modes";
    if (!StageVtk(exports, options.vtk_file, title.str(), result.mesh, result.shapes, error)) {
      err << kProgram << error << "\n";
      return EXIT_SOLVE_FAILED;
    }
  }
  // The order of the three calls matters: || stops at the first failure, so the exports get their
  // names only after the whole report was flushed. If Commit itself fails, the report is already
  // on out and only the exit status and the message tell of it.
  if (!StageDrawings(exports, options, bar, error) || !WriteReport(out, options, report, error) ||
      !exports.Commit(error)) {
    err << kProgram << error << "\n";
    return EXIT_SOLVE_FAILED;
  }
  // Held back until everything has succeeded, so that a failed run does not mix these notes with
  // its error message.
  for (const std::string& note : bar.notes) err << kProgram << "note: " << note << "\n";
  return EXIT_OK;
}

}  // namespace Solve
