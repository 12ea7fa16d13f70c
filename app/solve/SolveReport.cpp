#include "app/solve/SolveReport.h"

#include <cmath>
#include <cstdio>

#include "tuning/NoteFrequency.h"
#include "tuning/NoteName.h"

namespace Solve {

namespace {

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

double RatioToFirst(const SolveReport& report, std::size_t i) { return report.frequencies[i] / report.frequencies[0]; }

// The type of mode i, empty when it has none.
std::string TypeOf(const SolveReport& report, std::size_t i) { return i < report.types.size() ? report.types[i] : ""; }

}  // namespace

void WriteReportTable(std::ostream& out, const SolveReport& report) {
  out << "mesh: " << report.points << " points, ";
  if (report.element_order == 2)
    out << report.edge_nodes << " edge nodes, " << report.tetrahedra << " 10-node tetrahedra, ";
  else
    out << report.tetrahedra << " tetrahedra, ";
  out << report.unknowns << " unknowns\n";
  out << (report.physical_units ? "mode  frequency/Hz  note    cents   ratio  type\n"
                                : "mode   frequency  note    cents   ratio  type\n");
  for (std::size_t i = 0; i < report.frequencies.size(); ++i) {
    const double f = report.frequencies[i];
    const Tuning::Note note = Tuning::NearestNote(f, report.a4);
    const std::string type = TypeOf(report, i);
    char row[160];
    std::snprintf(row, sizeof row, "%4zu  %12.4f  %-5s  %6s  %6.4f  ", i + 1, f,
                  note.name.empty() ? "-" : note.name.c_str(),
                  note.name.empty() ? "-" : Format("%+.1f", note.cents).c_str(), RatioToFirst(report, i));
    out << row << (type.empty() ? "-" : type) << "\n";
  }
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

bool TargetDeviation(const std::string& target, double a4, double frequency, double& target_frequency, double& cents) {
  int semitones = 0;
  if (!Tuning::ParseNoteName(target, semitones)) return false;
  target_frequency = Tuning::NoteFrequency(semitones, a4);
  cents = Tuning::CentsAbove(frequency, target_frequency);
  return true;
}

}  // namespace Solve
