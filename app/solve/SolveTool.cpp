#include "app/solve/SolveTool.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "analysis/solid/SolidEigenPipeline.h"
#include "app/solve/MatrixExport.h"
#include "app/solve/SolidExport.h"
#include "app/solve/ModeSolveSettings.h"
#include "app/solve/OutputTargets.h"
#include "tuning/OutlineCheck.h"
#include "tuning/OutlineClean.h"
#include "tuning/OutlineReader.h"
#include "app/solve/SolveOptions.h"
#include "app/solve/SolveReport.h"
#include "app/solve/SolveReportJson.h"
#include "app/solve/VtkExport.h"
#include "cad/InitialBar.h"

namespace Solve {

namespace {

constexpr const char* kProgram = "tarnwick-solve: ";

// The outline to solve, counter-clockwise: the file's, cleaned (notes says what
// was merged), or the initial bar as the window has it.
bool LoadOutline(const SolveOptions& options, std::vector<Com::CVector2D>& outline, std::vector<std::string>& notes,
                 std::string& error) {
  std::vector<Tuning::OutlinePoint> points;
  const std::string source = options.outline_file.empty() ? "initial bar" : Tuning::OutlineSourceName(options.outline_file);
  if (options.outline_file.empty()) {
    for (const Com::CVector2D& p : Cad::InitialBarOutline()) points.push_back({p, 0});
  } else if (!Tuning::ReadOutlineFile(options.outline_file, points, error)) {
    return false;
  } else {
    Tuning::CleanOutline(points, source, notes);
  }
  if (!Tuning::CheckOutline(points, source, error)) return false;
  const double tets = Tuning::EstimateTetrahedra(points, options.element_length, options.thickness, options.layer_length);
  if (!(tets <= Tuning::kMaxTetrahedra)) {
    std::ostringstream text;
    text << source << ": the mesh would have about " << tets << " tetrahedra (at most " << Tuning::kMaxTetrahedra
         << "): use a larger --element-length or --layer-length";
    error = text.str();
    return false;
  }
  const double seconds = Tuning::EstimateSolveSeconds(tets, options.order);
  if (!(seconds <= options.max_seconds)) {
    std::ostringstream text;
    text << source << ": the mesh would have about " << std::lround(tets) << " tetrahedra, at least " << std::setprecision(3)
         << seconds << " s of solving (--max-seconds " << options.max_seconds
         << "): use a larger --element-length or --layer-length, or more --max-seconds";
    error = text.str();
    return false;
  }
  for (const Tuning::OutlinePoint& point : points) outline.push_back(point.position);
  return true;
}

// The deadline max_seconds after start; none for limits beyond a clock's range.
std::chrono::steady_clock::time_point DeadlineAfter(std::chrono::steady_clock::time_point start, double max_seconds) {
  if (!(max_seconds < 1e9)) return std::chrono::steady_clock::time_point::max();
  return start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(max_seconds));
}

// Writes the report and makes sure it reached out: false when the stream took
// it only in part (a full disk, a closed pipe).
bool WriteReport(std::ostream& out, const SolveOptions& options, const SolveReport& report, std::string& error) {
  errno = 0;
  if (options.json)
    WriteReportJson(out, report);
  else
    WriteReportTable(out, report);
  out.flush();
  if (out) return true;
  error = std::string("cannot write the report to standard output: ") + (errno != 0 ? std::strerror(errno) : "output error");
  return false;
}

// While it lives, std::cout goes into a discarded buffer.
class CQuietStdout {
 public:
  CQuietStdout() : saved(std::cout.rdbuf(sink.rdbuf())) {}
  ~CQuietStdout() { std::cout.rdbuf(saved); }
  CQuietStdout(const CQuietStdout&) = delete;
  CQuietStdout& operator=(const CQuietStdout&) = delete;

 private:
  std::ostringstream sink;
  std::streambuf* saved;
};

}  // namespace

ExitStatus RunSolveTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto start = std::chrono::steady_clock::now();
  // 1. The command line, the outline and the files to write: any fault is bad input.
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
  if (options.order == 2 && !options.element_length_given)
    options.element_length = Solid::AccuracySettings().elem_length;
  std::vector<Com::CVector2D> outline;
  std::vector<std::string> notes;
  if (!LoadOutline(options, outline, notes, error) || !CheckOutputTargets(options, error)) {
    err << kProgram << error << "\n";
    return EXIT_BAD_INPUT;
  }

  // 2. The solve, its progress lines silenced, within the time limit.
  Solid::ModeSolveResult result;
  bool solved = false;
  Solid::CModeSolveSettings settings = ModeSolveSettingsFor(options);
  settings.deadline = DeadlineAfter(start, options.max_seconds);
  const auto solve_start = std::chrono::steady_clock::now();
  {
    CQuietStdout quiet;
    solved = Solid::SolveModes(outline, settings, result, error, !options.export_dir.empty());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - solve_start).count();
  if (!solved) {
    if (result.out_of_time)
      err << kProgram << "out of time (--max-seconds " << options.max_seconds << "): " << error << "\n";
    else
      err << kProgram << "solve failed: " << error << "\n";
    return EXIT_SOLVE_FAILED;
  }

  SolveReport report;
  report.physical_units = Tuning::IsPhysical(options.units);
  report.a4 = options.a4;
  report.element_order = options.order;
  report.points = result.mesh.NodeCount();
  report.edge_nodes = result.edge_nodes;
  report.tetrahedra = result.mesh.TetCount();
  report.unknowns = result.unknowns;
  for (std::size_t i = 0; i < result.eigenvalues.size(); ++i) {
    const double f = Tuning::FrequencyOfEigenvalue(result.eigenvalues[i], options.units);
    if (!(std::isfinite(f) && f > 0.0)) {
      err << kProgram << "solve failed: mode " << i + 1 << " has no positive frequency (eigenvalue "
          << result.eigenvalues[i] << ")\n";
      return EXIT_SOLVE_FAILED;
    }
    report.frequencies.push_back(f);
  }
  report.solver_name = SolverName(options.solver);
  report.steps = result.steps;
  report.seconds = seconds;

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
  if (!WriteReport(out, options, report, error) || !exports.Commit(error)) {
    err << kProgram << error << "\n";
    return EXIT_SOLVE_FAILED;
  }
  for (const std::string& note : notes) err << kProgram << "note: " << note << "\n";
  return EXIT_OK;
}

}  // namespace Solve
