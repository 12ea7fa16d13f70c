#ifndef TARNWICK_APP_SOLVE_SOLVEOPTIONS_H
#define TARNWICK_APP_SOLVE_SOLVEOPTIONS_H

#include <string>
#include <vector>

#include "tuning/SolveUnits.h"

// The command line of tarnwick-solve:
//   tarnwick-solve [options] [OUTLINE]
// Options take their value as the next argument or after '=' (--modes=4); "--"
// ends the options.

namespace Solve {

enum class SolverKind { kCholesky, kIlu };

struct SolveOptions {
  std::string outline_file;  // empty: the program's initial bar; "-": standard input
  int order = 1;  // 1: linear tetrahedra (the window's default); 2: 10-node tetrahedra
  double element_length = 10.0;
  bool element_length_given = false;  // else the order's own default applies
  double thickness = 4.0;
  double layer_length = 2.0;  // with order 2 and not given: the thickness (one layer)
  int modes = 3;  // lowest elastic modes, 1..kMaxModes
  bool json = false;
  double a4 = 440.0;  // pitch reference in hertz for the note names
  Tuning::Units units = {Tuning::LengthUnit::kModel, {Tuning::kModelYoung, Tuning::kModelPoisson, Tuning::kModelDensity}};
  SolverKind solver = SolverKind::kCholesky;
  std::string export_dir;  // empty: no matrix export
  std::string vtk_file;    // empty: no VTK file
  double max_seconds = 60.0;  // time limit of the whole run; a solve that would take longer is refused or stopped
  bool help = false;
};

constexpr int kMaxModes = 6;

// Parses the arguments after the program name. False, with error saying what is
// wrong (unknown option, missing or bad value, value out of range, a length unit
// without a material or the other way round, more than one outline, the ILU or
// the matrix export with --order 2), options then undefined. With --help the
// rest is still checked. The element length of --order 2 without
// --element-length is left to the caller (element_length_given false).
bool ParseSolveOptions(const std::vector<std::string>& args, SolveOptions& options, std::string& error);

// The text --help prints.
std::string SolveUsageText();

// Name of the solver as reports give it: "cholesky" or "ilu".
const char* SolverName(SolverKind solver);

}  // namespace Solve

#endif
