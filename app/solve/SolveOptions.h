#ifndef TARNWICK_APP_SOLVE_SOLVEOPTIONS_H
#define TARNWICK_APP_SOLVE_SOLVEOPTIONS_H

#include <string>
#include <vector>

#include "tuning/PartialTargets.h"
#include "tuning/SolveUnits.h"

namespace Solid {
struct CPipelineSettings;
}  // namespace Solid

// The command line of tarnwick-solve:
//   tarnwick-solve [options] [BAR]
//   tarnwick-solve [options] --set SET.csv [-j N]
// BAR is a design file, an SVG or DXF drawing or an outline text file. Options
// take their value as the next argument or after '=' (--modes=4, -j4 also); "--"
// ends the options. The fields of a design file apply where the command line
// gives no value: the "given" flags say which it gave.

namespace Solve {

enum class SolverKind { kCholesky, kIlu };

// The mass of 10-node tetrahedra.
enum class MassKind {
  kConsistent,  // the exact element mass: upper bounds, with error bars
  kLumped,      // HRZ-lumped, as the window's accuracy mode (no error bars)
};

struct SolveOptions {
  std::string outline_file;  // the bar's file; empty: the program's initial bar; "-": standard input
  int order = 1;             // 1: linear tetrahedra (the window's default); 2: 10-node tetrahedra
  bool order_given = false;
  MassKind mass = MassKind::kConsistent;  // of order 2
  bool mass_given = false;
  double element_length = 10.0;
  bool element_length_given = false;  // else the order's own default applies
  double thickness = 4.0;
  bool thickness_given = false;
  double layer_length = 2.0;  // with order 2 and not given: half the thickness (two layers)
  bool layer_length_given = false;
  int modes = 3;  // lowest elastic modes, 1..kMaxModes
  bool json = false;
  // Per outline vertex and mode, the cents per 0.1 unit of material removed
  // there (Solid::OutlineSensitivities).
  bool sensitivity = false;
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
  std::string target;  // note mode 1 is tuned to ("F#5"); empty: none
  SolverKind solver = SolverKind::kCholesky;
  std::string export_dir;      // empty: no matrix export
  std::string vtk_file;        // empty: no VTK file
  std::string svg_file;        // empty: no SVG drawing of the outline
  std::string dxf_file;        // empty: no DXF drawing of the outline
  std::string set_file;        // empty: one bar; else the set file of bars to solve
  std::string calibrate_file;  // empty: solve a bar; else the test blank to fit a wood to
  int jobs = 0;                // threads of a set; 0: one per core
  // Time limit of the whole run (of each bar of a set); a solve that would take
  // longer is refused or stopped.
  double max_seconds = 60.0;
  bool help = false;
  // --profile: the outline is the bar's side profile, extruded across `width`
  // (the thickness of the solid), analysed with 10-node tetrahedra and
  // consistent mass for its three vertical-bending partials (also from a
  // design's "mode": "profile").
  bool profile = false;
  double width = 50.0;
  bool width_given = false;
  Tuning::PartialPreset preset = Tuning::PartialPreset::kMarimba;  // --preset: target ratios of the partials
  bool preset_given = false;
  std::vector<double> custom_targets;  // the design's "targets" (preset custom)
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
// them: the layer length not given becomes the order's default (2, or for
// order 2 the thickness divided into OrderTwoSettings's layers); the ILU and
// the matrix export are refused with order 2, --mass with order 1, and a
// layer length above the thickness. A profile is solved with 10-node
// tetrahedra and consistent mass (--order 1 and --mass refused) across its
// width (--thickness refused; the solid's thickness is the width), in the
// profile's layers (Solid::ProfileSettings) unless --layer-length is given.
// False with error. check_layers false leaves the layer length against the
// thickness unchecked (the command line before the bar's file has given its
// thickness).
bool SettleSolveOptions(SolveOptions& options, std::string& error, bool check_layers = true);

// Once the bar's file has been applied: --width and --preset only for a
// profile, preset custom only with the design's targets. False with error.
bool CheckProfileOptions(const SolveOptions& options, std::string& error);

// The mesh and mass --order 2 starts from, by the options' mass: the graded
// consistent-mass mesh (Solid::GradedAccuracySettings), or with lumped mass
// the window's accuracy mode (Solid::AccuracySettings). Their element length
// and layers through the thickness are the defaults of order 2.
Solid::CPipelineSettings OrderTwoSettings(const SolveOptions& options);

// The text --help prints.
std::string SolveUsageText();

// Name of the solver as reports give it: "cholesky" or "ilu".
const char* SolverName(SolverKind solver);

}  // namespace Solve

#endif
