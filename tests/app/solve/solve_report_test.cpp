#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "app/solve/SolveReport.h"

namespace {

Solve::SolveReport ThreeModes() {
  Solve::SolveReport report;
  report.points = 231;
  report.tetrahedra = 720;
  report.unknowns = 693;
  report.frequencies = {440.0, 1046.5, 1210.25};
  report.solver_name = "ilu";
  report.steps = 42;
  report.seconds = 0.125;
  return report;
}

}  // namespace

TEST(SolveReport, TableShowsMeshModesNotesAndSolver) {
  // Mode 3 has no type.
  Solve::SolveReport report = ThreeModes();
  report.types = {"bending 1", "in-plane bending 1"};
  std::ostringstream out;
  Solve::WriteReportTable(out, report);
  EXPECT_EQ(out.str(),
            "mesh: 231 points, 720 tetrahedra, 693 unknowns\n"
            "mode   frequency  note    cents   ratio  type\n"
            "   1      440.0000  A4       +0.0  1.0000  bending 1\n"
            "   2     1046.5000  C6       -0.0  2.3784  in-plane bending 1\n"
            "   3     1210.2500  D#6     -48.3  2.7506  -\n"
            "solver: ilu, 42 steps, 0.125 s\n"
            "units: the program's model (as the window shows), A4 = 440 Hz\n");

  Solve::SolveReport quadratic = ThreeModes();
  quadratic.element_order = 2;
  quadratic.edge_nodes = 100;
  quadratic.unknowns = 993;
  std::ostringstream out2;
  Solve::WriteReportTable(out2, quadratic);
  EXPECT_EQ(out2.str().substr(0, out2.str().find('\n') + 1),
            "mesh: 231 points, 100 edge nodes, 720 10-node tetrahedra, 993 unknowns\n");
}

// With error bars a column after the frequency gives each one in cents, the
// "±" one column wide; a mode without an estimate (NaN, or past the list)
// shows "-". The columns after it stay aligned.
TEST(SolveReport, TableShowsTheErrorBars) {
  Solve::SolveReport report = ThreeModes();
  report.physical_units = true;
  report.error_cents = {0.254, NAN};
  std::ostringstream out;
  Solve::WriteReportTable(out, report);
  EXPECT_EQ(out.str(),
            "mesh: 231 points, 720 tetrahedra, 693 unknowns\n"
            "mode  frequency/Hz  error/cents  note    cents   ratio  type\n"
            "   1      440.0000        \u00b10.25  A4       +0.0  1.0000  -\n"
            "   2     1046.5000            -  C6       -0.0  2.3784  -\n"
            "   3     1210.2500            -  D#6     -48.3  2.7506  -\n"
            "solver: ilu, 42 steps, 0.125 s\n"
            "units: hertz, A4 = 440 Hz\n");
}
