#ifndef TARNWICK_APP_SOLVE_SOLVEREPORT_H
#define TARNWICK_APP_SOLVE_SOLVEREPORT_H

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/solid/ProfilePartials.h"

// What tarnwick-solve prints: the modes with their notes, the mesh and the
// solver's work, as a table for people or as one JSON object for scripts.

namespace Solve {

struct SolveReport {
  bool physical_units = false;  // frequencies in hertz, else the program's model
  double a4 = 440.0;            // pitch reference of the note names, hertz
  int element_order = 1;        // 1: linear tetrahedra; 2: 10-node tetrahedra
  long points = 0;              // corner nodes of the tetrahedral mesh
  long edge_nodes = 0;          // mid-edge nodes (element order 2), else 0
  long tetrahedra = 0;
  long unknowns = 0;                // three per node
  std::vector<double> frequencies;  // lowest elastic modes first
  std::vector<std::string> types;   // of each mode ("bending 1", ...); a mode without one has none
  // The discretisation error bar of each mode in cents (Solid::EstimateErrorBars):
  // the converged solid's frequency lies within frequency -/+ this. Empty when
  // the solve has none (linear tetrahedra); NaN for a mode without an estimate.
  std::vector<double> error_cents;
  std::string solver_name;  // "cholesky" or "ilu"
  long steps = 0;           // inverse-iteration steps of all modes
  double seconds = 0.0;     // wall-clock time of the solve
  std::string target;       // the note mode 1 is tuned to ("F#5"); empty: none
  // With --sensitivity: the outline's vertices, their inward normals, and
  // [mode][vertex] the cents the mode moves per kSensitivityStep of material
  // removed at the vertex (NaN where the mesh could not follow); empty without.
  std::vector<std::array<double, 2>> sensitivity_vertices;
  std::vector<std::array<double, 2>> sensitivity_normals;
  std::vector<std::vector<double>> sensitivity_cents;
  double sensitivity_seconds = 0.0;  // of the sensitivities, beside the solve's
  // A side profile (--profile): its width, the target preset and ratios, and
  // the partials and side modes found among the modes above.
  bool is_profile = false;
  double width = 0.0;
  std::string preset;                 // "marimba", ...
  std::vector<double> target_ratios;  // {1, 4, 10}
  Solid::CProfilePartials partials;
  // What the bar is made of (Tuning::MaterialDescription: "rosewood
  // (quarter-sawn), calibrated from blank.json"); empty in the model's units.
  std::string material;
};

// The depth of removed material the sensitivities are given for, in the
// outline's unit.
constexpr double kSensitivityStep = 0.1;

// With sensitivities in report: one row per outline vertex (index, x, y, the
// inward normal, then each mode's cents per kSensitivityStep removed, "-"
// where there is none) under a header line; nothing otherwise.
void WriteSensitivityTable(std::ostream& out, const SolveReport& report);

// The table: mesh line (with the edge nodes for element order 2), one row per
// mode (index, frequency, with error bars its "±" cents, note, cents, ratio to
// mode 1, type), the target line
// (the target's frequency and mode 1's deviation from it) when there is a
// target, solver line, units line, and the material line when there is a
// material. A mode without a pitch shows "-" for note and cents, one without
// a type "-". A profile adds its line (width, targets), one row per
// partial (order, mode, frequency, note, cents, ratio, target ratio and the
// deviation from it in cents, nodal lines), the torsional and lateral modes
// below the third partial, and a "near" line for each within 3 % of a tuned
// partial.
void WriteReportTable(std::ostream& out, const SolveReport& report);

// The equal-tempered frequency of the note `target` at A4 = a4 (hertz) and how
// many cents `frequency` lies above it (negative below). False, both untouched,
// when target is not a note name.
bool TargetDeviation(const std::string& target, double a4, double frequency, double& target_frequency, double& cents);

}  // namespace Solve

#endif
