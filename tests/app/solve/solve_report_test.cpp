/*
 * Fills report structs by hand, with no mesh and no solve, and compares the text that the table
 * and JSON writers produce from them. A shared three-mode report is the starting point; each test
 * then sets the optional fields it needs, such as types, error bars or a profile, before writing.
 * The table tests compare exact strings, so a change of column width, rounding or heading shows up
 * here. The profile test also runs the real partial search and reads the JSON back through a
 * parser.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/solve/SolveReport.h"
#include "app/solve/SolveReportJson.h"

namespace {

// The numbers belong together: 231 points with three unknowns each give 693. The frequencies
// exercise the note columns: 440 is exactly A4, 1046.5 lies about 0.004 cents below C6 and so
// prints as -0.0, and 1210.25 is 48.3 cents below D#6. Changing one means working out the expected
// tables again.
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

  // Edge nodes carry three unknowns too: (231 + 100) * 3 = 993. Only the first line is compared,
  // since the element order is expected to show there.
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
  // Changes the frequency heading and the closing units line to hertz; the printed frequencies
  // stay as they are.
  report.physical_units = true;
  // Two entries for three modes: the first prints rounded as 0.25, the second is NaN and the third
  // is past the end.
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

// A profile's lines: the partials with their targets and deviations, the
// side modes below the third, a flag, and the same in JSON; a partial
// without a target shows "-" (null in JSON).
TEST(SolveReport, ProfileShowsPartialsTargetsAndFlags) {
  Solve::SolveReport report = ThreeModes();
  report.frequencies = {440.0, 1720.0, 1760.0, 3900.0};
  report.types = {"vertical bending 1", "torsion 1", "vertical bending 2", "vertical bending 3"};
  report.is_profile = true;
  report.width = 42.0;
  report.preset = "vibraphone";
  report.target_ratios = {1.0, 4.0};
  std::vector<Solid::CModeType> types(4);
  // The partial search gets these typed modes, not the strings in report.types, so both lists must
  // describe the same modes in the same order. Modes 1, 3 and 4 become the partials and mode 2 the
  // side mode.
  for (int i : {0, 2, 3}) types[static_cast<std::size_t>(i)].kind = Solid::MODE_INPLANE_BENDING;
  types[1].kind = Solid::MODE_TORSION;
  types[1].index = 1;
  types[3].nodal_lines = 4;
  report.partials = Solid::FindProfilePartials(report.frequencies, types, report.target_ratios);
  std::ostringstream out;
  Solve::WriteReportTable(out, report);
  const std::string table = out.str();
  EXPECT_NE(table.find("profile: width 42, targets vibraphone 1:4\n"
                       "partial  mode   frequency  note    cents   ratio  target  deviation  nodal lines\n"
                       "      1     1    440.0000  A4       +0.0  1.0000       1       +0.0  0\n"
                       "      2     3   1760.0000  A6       +0.0  4.0000       4       +0.0  0\n"
                       "      3     4   3900.0000  B7      -22.5  8.8636       -          -  4\n"
                       "below partial 3: torsion 1 (mode 2) at 1720.0000, NEAR partial 2 (-2.3 %)\n"),
            std::string::npos)
      << table;
  std::ostringstream json;
  Solve::WriteReportJson(json, report);
  const nlohmann::ordered_json value = nlohmann::ordered_json::parse(json.str());
  const nlohmann::ordered_json& profile = value["profile"];
  EXPECT_EQ(profile["preset"], "vibraphone");
  EXPECT_EQ(profile["partials"][2]["target_ratio"], nullptr);
  EXPECT_EQ(profile["partials"][2]["deviation_cents"], nullptr);
  EXPECT_EQ(profile["side_modes"][0]["near_partial"], 2);
  // 1720 / 1760 - 1 is about -0.0227, which the table rounds to -2.3 %; JSON keeps the full value
  // as a fraction.
  EXPECT_NEAR(profile["side_modes"][0]["offset"].get<double>(), 1720.0 / 1760.0 - 1.0, 1e-15);
  EXPECT_EQ(profile["flagged"], true);
  // The key's position can be checked only because ordered_json keeps the order of the text; plain
  // json would sort the keys.
  EXPECT_EQ(std::next(value.begin(), 2).key(), "profile");
}
