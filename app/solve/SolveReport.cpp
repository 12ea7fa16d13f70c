/*
 * Writes the result of a solve as plain text tables for a reader at a terminal. WriteReportTable
 * prints the mesh, one row per mode and, for a profile, the partials, then closes with the target,
 * solver, units and material. WriteSensitivityTable is a separate call that adds the table per
 * outline vertex. The report is only read, and a value that is missing or not finite in an
 * optional column appears as "-", which keeps the columns aligned.
 */
#include "app/solve/SolveReport.h"

#include <cmath>
#include <cstdio>

#include "tuning/NoteFrequency.h"
#include "tuning/NoteName.h"
#include "tuning/PartialTargets.h"

namespace Solve {

namespace {

// The format must hold exactly one conversion, and that for a double; whole numbers are passed as
// doubles too. Text beyond 63 characters is cut off.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Needs at least one frequency and an i within range; the loop over the modes guarantees both.
double RatioToFirst(const SolveReport& report, std::size_t i) { return report.frequencies[i] / report.frequencies[0]; }

// The type of mode i, empty when it has none.
std::string TypeOf(const SolveReport& report, std::size_t i) { return i < report.types.size() ? report.types[i] : ""; }

// The error bar column of mode i, 11 columns wide: "±0.43", or "-" without
// an estimate.
std::string ErrorBarCell(const SolveReport& report, std::size_t i) {
  const bool has = i < report.error_cents.size() && std::isfinite(report.error_cents[i]);
  const std::string text = has ? Format("%.2f", report.error_cents[i]) : "-";
  const std::size_t columns = text.size() + (has ? 1 : 0);  // "±" is one column, two bytes of UTF-8
  // "0.43" takes 4 columns and the sign one more, so 6 spaces precede it; "-" gets 10. The
  // comparison keeps the unsigned subtraction from wrapping when the text is wider than 11.
  return std::string(columns < 11 ? 11 - columns : 0, ' ') + (has ? "\xc2\xb1" : "") + text;
}

void WriteProfileTable(std::ostream& out, const SolveReport& report) {
  out << "profile: width " << Format("%g", report.width) << ", targets " << report.preset << " "
      << Tuning::TargetRatiosText(report.target_ratios) << "\n";
  out << "partial  mode   frequency  note    cents   ratio  target  deviation  nodal lines\n";
  for (const Solid::CPartial& partial : report.partials.partials) {
    const Tuning::Note note = Tuning::NearestNote(partial.frequency, report.a4);
    char row[200];
    // The strings made by Format live until the end of this statement, so their c_str() pointers
    // are valid for the call. They must not be stored for later use.
    std::snprintf(row, sizeof row, "%7d  %4d  %10.4f  %-5s  %6s  %6.4f  %6s  %9s  %d\n", partial.order, partial.mode,
                  partial.frequency, note.name.empty() ? "-" : note.name.c_str(),
                  note.name.empty() ? "-" : Format("%+.1f", note.cents).c_str(), partial.ratio,
                  partial.target_ratio > 0.0 ? Format("%g", partial.target_ratio).c_str() : "-",
                  partial.target_ratio > 0.0 ? Format("%+.1f", partial.cents).c_str() : "-", partial.nodal_lines);
    out << row;
  }
  if (!report.partials.IsComplete())
    out << "partials: only " << report.partials.partials.size() << " vertical-bending modes found\n";
  for (const Solid::CSideMode& side : report.partials.side_modes) {
    out << "below partial " << report.partials.partials.size() << ": " << side.label << " (mode " << side.mode
        << ") at " << Format("%.4f", side.frequency);
    // near_partial 0 means that no partial is close. offset is a fraction, so 0.031 is printed as
    // +3.1 %.
    if (side.near_partial != 0)
      out << ", NEAR partial " << side.near_partial << " (" << Format("%+.1f", 100.0 * side.offset) << " %)";
    out << "\n";
  }
}

}  // namespace

void WriteReportTable(std::ostream& out, const SolveReport& report) {
  out << "mesh: " << report.points << " points, ";
  if (report.element_order == 2)
    out << report.edge_nodes << " edge nodes, " << report.tetrahedra << " 10-node tetrahedra, ";
  else
    out << report.tetrahedra << " tetrahedra, ";
  out << report.unknowns << " unknowns\n";
  // Decides on the whole column, heading and cells together. If error_cents is merely shorter than
  // the list of modes, ErrorBarCell fills the gaps with "-".
  const bool has_error_bars = !report.error_cents.empty();
  out << (report.physical_units ? "mode  frequency/Hz" : "mode   frequency") << (has_error_bars ? "  error/cents" : "")
      << "  note    cents   ratio  type\n";
  for (std::size_t i = 0; i < report.frequencies.size(); ++i) {
    const double f = report.frequencies[i];
    const Tuning::Note note = Tuning::NearestNote(f, report.a4);
    const std::string type = TypeOf(report, i);
    char row[160];
    std::snprintf(row, sizeof row, "%4zu  %12.4f", i + 1, f);
    out << row;
    if (has_error_bars) out << "  " << ErrorBarCell(report, i);
    std::snprintf(row, sizeof row, "  %-5s  %6s  %6.4f  ", note.name.empty() ? "-" : note.name.c_str(),
                  note.name.empty() ? "-" : Format("%+.1f", note.cents).c_str(), RatioToFirst(report, i));
    out << row << (type.empty() ? "-" : type) << "\n";
  }
  if (report.is_profile) WriteProfileTable(out, report);
  // The empty test comes first because the call reads frequencies[0]. Without a target that
  // parses, the line is left out.
  double target_frequency = 0.0, cents = 0.0;
  if (!report.frequencies.empty() &&
      TargetDeviation(report.target, report.a4, report.frequencies[0], target_frequency, cents))
    out << "target: " << report.target << " at " << Format("%.4f", target_frequency) << ", mode 1 "
        << Format("%+.1f", cents) << " cents\n";
  out << "solver: " << report.solver_name << ", " << report.steps << " steps, " << Format("%.3f", report.seconds)
      << " s\n";
  out << "units: " << (report.physical_units ? "hertz" : "the program's model (as the window shows)")
      << ", A4 = " << Format("%g", report.a4) << " Hz\n";
  if (!report.material.empty()) out << "material: " << report.material << "\n";
}

void WriteSensitivityTable(std::ostream& out, const SolveReport& report) {
  if (report.sensitivity_cents.empty()) return;
  out << "sensitivity: cents per " << Format("%g", kSensitivityStep)
      << " removed (vertex moved along the inward normal), " << Format("%.3f", report.sensitivity_seconds) << " s\n";
  out << "vertex           x           y      nx      ny";
  // Each heading is 9 columns wide for a one-digit mode, matching the cells below: two spaces and
  // a number of 7, or eight spaces and "-".
  for (std::size_t k = 0; k < report.sensitivity_cents.size(); ++k) out << Format("   mode %.0f", k + 1.0);
  out << "\n";
  // Vertices and normals are read with the same index, so there must be a normal for each vertex.
  // sensitivity_cents is stored by mode and then vertex, so a row takes one entry from every mode.
  for (std::size_t v = 0; v < report.sensitivity_vertices.size(); ++v) {
    char row[96];
    std::snprintf(row, sizeof row, "%6zu  %10.4f  %10.4f  %+.3f  %+.3f", v + 1, report.sensitivity_vertices[v][0],
                  report.sensitivity_vertices[v][1], report.sensitivity_normals[v][0],
                  report.sensitivity_normals[v][1]);
    out << row;
    for (const std::vector<double>& mode : report.sensitivity_cents) {
      const double cents = v < mode.size() ? mode[v] : std::nan("");
      out << (std::isfinite(cents) ? Format("  %+7.3f", cents) : std::string("        -"));
    }
    out << "\n";
  }
}

// target_frequency and cents are written only on success. The note's pitch follows a4, so the same
// frequency deviates differently under another reference.
bool TargetDeviation(const std::string& target, double a4, double frequency, double& target_frequency, double& cents) {
  int semitones = 0;
  if (!Tuning::ParseNoteName(target, semitones)) return false;
  target_frequency = Tuning::NoteFrequency(semitones, a4);
  cents = Tuning::CentsAbove(frequency, target_frequency);
  return true;
}

}  // namespace Solve
