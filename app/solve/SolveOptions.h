#ifndef TARNWICK_APP_SOLVE_SOLVEOPTIONS_H
#define TARNWICK_APP_SOLVE_SOLVEOPTIONS_H

#include <string>
#include <vector>

#include "tuning/SolveUnits.h"

// The command line of tarnwick-solve:
//   tarnwick-solve [options] [BAR]
//   tarnwick-solve [options] --set SET.csv [-j N]
// BAR is a design file, an SVG or DXF drawing or an outline text file. Options
// take their value as the next argument or after '=' (--modes=4, -j4 also); "--"
// ends the options. The fields of a design file apply where the command line
// gives no value: the "given" flags say which it gave.

namespace Solve {

enum class SolverKind { kCholesky, kIlu };

struct SolveOptions {
  std::string outline_file;  // the bar's file; empty: the program's initial bar; "-": standard input
  int order = 1;             // 1: linear tetrahedra (the window's default); 2: 10-node tetrahedra
  bool order_given = false;
  double element_length = 10.0;
  bool element_length_given = false;  // else the order's own default applies
  double thickness = 4.0;
  bool thickness_given = false;
  double layer_length = 2.0;  // with order 2 and not given: the thickness (one layer)
  bool layer_length_given = false;
  int modes = 3;  // lowest elastic modes, 1..kMaxModes
  bool json = false;
  // Points on straight sides merged away (outlines from drawing programs);
  // off, the outline keeps them, as the window meshes its own.
  bool merge_straight_sides = false;
  double a4 = 440.0;  // pitch reference in hertz for the note names
  bool a4_given = false;
  Tuning::Units units = {Tuning::LengthUnit::kModel,
                         {Tuning::kModelYoung, Tuning::kModelPoisson, Tuning::kModelDensity}};
  bool units_given = false;  // --unit and --material (always together)
  // The preset the material came from ("rosewood:flat"), empty for numbers or
  // a material file; for the report's name of the material.
  std::string material_preset;
  std::string target;        // note mode 1 is tuned to ("F#5"); empty: none
  SolverKind solver = SolverKind::kCholesky;
  std::string export_dir;  // empty: no matrix export
  std::string vtk_file;    // empty: no VTK file
  std::string svg_file;    // empty: no SVG drawing of the outline
  std::string dxf_file;    // empty: no DXF drawing of the outline
  std::string set_file;    // empty: one bar; else the set file of bars to solve
  std::string calibrate_file;  // empty: solve a bar; else the test blank to fit a wood to
  int jobs = 0;            // threads of a set; 0: one per core
  // Time limit of the whole run (of each bar of a set); a solve that would take
  // longer is refused or stopped.
  double max_seconds = 60.0;
  bool help = false;
};

constexpr int kMaxModes = 6;

// Parses the arguments after the program name. False, with error saying what is
// wrong (unknown option, missing or bad value, value out of range, a length unit
// without a material or the other way round, more than one bar file, a bar file
// or an output file with --set, -j without --set, a bar file, --set, a
// material or an output file with --calibrate, then what SettleSolveOptions
// refuses), options then undefined. With --help the rest is still checked. The
// element length of --order 2 without --element-length is left to the caller
// (element_length_given false).
bool ParseSolveOptions(const std::vector<std::string>& args, SolveOptions& options, std::string& error);

// The rules between options, run again when a design file's fields changed
// them: the layer length not given becomes the order's default (2, or the
// thickness for order 2); the ILU and the matrix export are refused with order
// 2, and a layer length above the thickness. False with error.
bool SettleSolveOptions(SolveOptions& options, std::string& error);

// The text --help prints.
std::string SolveUsageText();

// Name of the solver as reports give it: "cholesky" or "ilu".
const char* SolverName(SolverKind solver);

}  // namespace Solve

#endif
