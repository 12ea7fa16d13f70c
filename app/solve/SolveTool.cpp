#include "app/solve/SolveTool.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <sstream>

#include "analysis/solid/ModeType.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "app/solve/MatrixExport.h"
#include "app/solve/ModeSolveSettings.h"
#include "tuning/OutlineCheck.h"
#include "tuning/OutlineReader.h"
#include "app/solve/SolveOptions.h"
#include "app/solve/SolveReport.h"
#include "app/solve/VtkExport.h"
#include "cad/InitialBar.h"

namespace Solve {

namespace {

constexpr const char* kProgram = "tarnwick-solve: ";

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The export targets exist before anything is computed: a typo costs no solve.
bool CheckExportTargets(const SolveOptions& options, std::string& error) {
  if (!options.export_dir.empty() && !IsDirectory(options.export_dir)) {
    error = "--export-matrices " + options.export_dir + ": not an existing directory";
    return false;
  }
  if (!options.vtk_file.empty()) {
    const std::size_t slash = options.vtk_file.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : options.vtk_file.substr(0, slash + 1);
    if (!IsDirectory(dir) || IsDirectory(options.vtk_file)) {
      error = "--vtk " + options.vtk_file + ": not a file in an existing directory";
      return false;
    }
  }
  return true;
}

// The outline to solve, counter-clockwise: the file's or the initial bar.
bool LoadOutline(const SolveOptions& options, std::vector<Com::CVector2D>& outline, std::string& error) {
  std::vector<Tuning::OutlinePoint> points;
  const std::string source = options.outline_file.empty() ? "initial bar" : Tuning::OutlineSourceName(options.outline_file);
  if (options.outline_file.empty()) {
    for (const Com::CVector2D& p : Cad::InitialBarOutline()) points.push_back({p, 0});
  } else if (!Tuning::ReadOutlineFile(options.outline_file, points, error)) {
    return false;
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
  for (const Tuning::OutlinePoint& point : points) outline.push_back(point.position);
  return true;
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
  // 1. The command line and the outline: any fault is bad input.
  SolveOptions options;
  std::string error;
  if (!ParseSolveOptions(args, options, error)) {
    err << kProgram << error << "\n";
    return EXIT_BAD_INPUT;
  }
  if (options.help) {
    out << SolveUsageText();
    return EXIT_OK;
  }
  if (options.order == 2 && !options.element_length_given)
    options.element_length = Solid::AccuracySettings().elem_length;
  std::vector<Com::CVector2D> outline;
  if (!LoadOutline(options, outline, error) || !CheckExportTargets(options, error)) {
    err << kProgram << error << "\n";
    return EXIT_BAD_INPUT;
  }

  // 2. The solve, its progress lines silenced.
  Solid::ModeSolveResult result;
  bool solved = false;
  const auto start = std::chrono::steady_clock::now();
  {
    CQuietStdout quiet;
    solved = Solid::SolveModes(outline, ModeSolveSettingsFor(options), result, error, !options.export_dir.empty());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!solved) {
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
  for (const Solid::CModeType& type : Solid::ClassifyModes(result.mesh, result.shapes))
    report.types.push_back(type.label);
  report.solver_name = SolverName(options.solver);
  report.steps = result.steps;
  report.seconds = seconds;

  // 3. The exports, then the report, so that a failed export prints no report.
  if (!options.export_dir.empty() && !ExportMatrices(options.export_dir, result.mesh, result.matrices, error)) {
    err << kProgram << error << "\n";
    return EXIT_SOLVE_FAILED;
  }
  if (!options.vtk_file.empty()) {
    std::ostringstream title;
    title << "Tarnwick bar, " << report.frequencies.size() << " modes";
    if (!ExportVtk(options.vtk_file, title.str(), result.mesh, result.shapes, error)) {
      err << kProgram << error << "\n";
      return EXIT_SOLVE_FAILED;
    }
  }
  if (options.json)
    WriteReportJson(out, report);
  else
    WriteReportTable(out, report);
  return EXIT_OK;
}

}  // namespace Solve
