#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/solve/SolveOptions.h"
#include "app/solve/SolveTool.h"
#include "tests/app/solve/ToolRun.h"
#include "tuning/OutlineCheck.h"

namespace {

using TestSupport::Files;
using TestSupport::RunTool;
using TestSupport::ToolRun;

// An outline of n corners on a circle, after a comment line.
std::string ManyPoints(std::size_t n) {
  std::string text = "# a polygon\n";
  for (std::size_t i = 0; i < n; ++i) {
    const double angle = 6.283185307179586 * i / n;
    text += std::to_string(100.0 * std::cos(angle)) + " " + std::to_string(100.0 * std::sin(angle)) + "\n";
  }
  return text;
}

// A stream whose every write fails, as standard output on a full disk.
class CFailingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// The report's numbers without the time it took.
std::string WithoutSeconds(const std::string& json) { return json.substr(0, json.find("\"seconds\"")); }

}  // namespace

TEST(SolveTool, BadInputExitsTwoWithOneLineAndNoReport) {
  const std::string good = TestSupport::WriteTempFile("tool_good.txt", "-15 -100\n15 -100\n15 100\n-15 100\n");
  const std::string dir = testing::TempDir();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--modes", "9", good}, "--modes 9: expected a whole number from 1 to 6"},
      {{"--unit", "furlong", "--material", "steel", good}, "unknown unit \"furlong\" (expected mm or m)"},
      {{"--unit", "mm", "--material", "unobtainium", good},
       "unknown material \"unobtainium\" (presets: aluminium, steel, hardwood, rosewood, padauk, maple; or E,NU,RHO, or orthotropic:...)"},
      {{dir + "missing.txt"}, dir + "missing.txt: cannot open: No such file or directory"},
      {{TestSupport::WriteTempFile("tool_one.txt", "0 0\n5\n")},
       dir + "tool_one.txt:2: expected two numbers \"x y\", found 1 word"},
      {{TestSupport::WriteTempFile("tool_nan.txt", "# c\n0 0\n1 nan\n0 1\n")}, dir + "tool_nan.txt:3: y is not finite"},
      {{TestSupport::WriteTempFile("tool_two.txt", "0 0\n1 0\n\n")},
       dir + "tool_two.txt:3: the outline ends after 2 points, at least 3 are needed"},
      {{TestSupport::WriteTempFile("tool_cross.txt", "0 0\n10 10\n10 0\n0 10\n")},
       dir + "tool_cross.txt:3: the outline crosses itself: the side from line 1 to line 2 meets the side from line "
             "3 to line 4"},
      {{"--element-length", "0.01", good},
       dir + "tool_good.txt: the mesh would have about 8.3166e+08 tetrahedra (at most 1e+06): use a larger "
             "--element-length or --layer-length"},
      {{"--export-matrices", dir + "no_such_dir", good},
       "--export-matrices " + dir + "no_such_dir: not an existing directory"},
      {{"--vtk", dir + "no_such_dir/bar.vtk", good},
       "--vtk " + dir + "no_such_dir/bar.vtk: not a file in an existing directory"},
      {{"--vtk", dir, good}, "--vtk " + dir + ": not a file in an existing directory"},
      // Two outputs, or an output and the outline, that are one file.
      {{"--vtk", dir + "K.mtx", "--export-matrices", dir, good},
       "--vtk " + dir + "K.mtx and --export-matrices " + dir + " both write " + dir + "K.mtx"},
      {{"--vtk", dir + "./tool_good.txt", good},
       "--vtk " + dir + "./tool_good.txt would overwrite the outline " + good},
      {{"--vtk", "/dev/null", good}, "--vtk /dev/null: /dev/null is not a regular file"},
      {{"--max-seconds", "0", good}, "--max-seconds 0: expected a positive number"},
      {{"--element-length", "1", "--layer-length", "0.5", "--max-seconds", "1", good},
       dir + "tool_good.txt: the mesh would have about 343594 tetrahedra, at least 12.5 s of solving "
             "(--max-seconds 1): use a larger --element-length or --layer-length, or more --max-seconds"},
      {{TestSupport::WriteTempFile("tool_touch.txt", "0 0\n10 0\n10 10\n10 0\n0 10\n")},
       dir + "tool_touch.txt:4: point 4 repeats point 2: the outline touches itself there"},
      {{TestSupport::WriteTempFile("tool_many.txt", ManyPoints(Tuning::kMaxOutlinePoints + 1))},
       dir + "tool_many.txt:" + std::to_string(Tuning::kMaxOutlinePoints + 2) + ": the outline has " +
           std::to_string(Tuning::kMaxOutlinePoints + 1) + " points, more than the " +
           std::to_string(Tuning::kMaxOutlinePoints) + " the CAD model takes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, Solve::EXIT_BAD_INPUT);
    EXPECT_EQ(run.err, "tarnwick-solve: " + c.message + "\n");
    EXPECT_EQ(run.out, "");
  }
}

// Outlines that are valid polygons but give no usable solid: exit 1 with the
// reason, and no report.
// A bar far thinner than its elements are long (a 1e-6 triangle under the
// default thickness and lengths, a 100 x 0.0001 strip) would mesh into
// tetrahedra too flat for the solver: the tool says so, with the ratio, instead
// of an iteration that breaks down.
TEST(SolveTool, UnsolvableBarExitsOneSayingWhy) {
  const std::string kTooThin =
      "tarnwick-solve: solve failed: the outline is too thin for the element and layer lengths: a tetrahedron ";
  const std::string kLimit =
      " times longer than high (at most 100 can be solved); use a smaller --element-length, "
      "--layer-length or --thickness\n";
  const std::string outlines[] = {"0 0\n1e-6 0\n0 1e-6\n", "0 0\n100 0\n100 0.0001\n0 0.0001\n"};
  for (const std::string& outline : outlines) {
    SCOPED_TRACE(outline);
    const ToolRun run = RunTool({TestSupport::WriteTempFile("tool_unsolvable.txt", outline)});
    EXPECT_EQ(run.status, Solve::EXIT_SOLVE_FAILED);
    EXPECT_EQ(run.err.rfind(kTooThin, 0), 0u) << run.err;
    ASSERT_GE(run.err.size(), kLimit.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - kLimit.size()), kLimit) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // The same strip at lengths that fit it solves.
  const ToolRun fitting =
      RunTool({"--element-length", "0.0001", "--thickness", "0.0001", "--layer-length", "0.0001",
               TestSupport::WriteTempFile("tool_unsolvable.txt", "0 0\n0.01 0\n0.01 0.0001\n0 0.0001\n")});
  EXPECT_EQ(fitting.status, Solve::EXIT_OK) << fitting.err;
}

TEST(SolveTool, HelpPrintsTheUsageAndSucceeds) {
  const ToolRun run = RunTool({"--help"});
  EXPECT_EQ(run.status, Solve::EXIT_OK);
  EXPECT_EQ(run.out, Solve::SolveUsageText());
  EXPECT_EQ(run.err, "");
}

// --order 2 alone gives the consistent-mass mesh: the initial bar's lowest
// mode within 1 cent above the converged solid's 294.317, and an error bar
// that holds the distance; --mass lumped is the window's accuracy mode, within
// 2 cents, without error bars.
TEST(SolveTool, OrderTwoReportsTheAccuracyPitchWithItsErrorBar) {
  const auto number_after = [](const std::string& text, const std::string& key) {
    const std::size_t at = text.find("\"" + key + "\": ");
    return at == std::string::npos ? NAN : std::strtod(text.c_str() + at + key.size() + 4, nullptr);
  };
  const ToolRun run = RunTool({"--order", "2", "--modes", "1", "--json"});
  ASSERT_EQ(run.status, Solve::EXIT_OK) << run.err;
  EXPECT_NE(run.out.find("\"order\": 2"), std::string::npos) << run.out;
  const double cents = 1200.0 * std::log2(number_after(run.out, "frequency") / 294.317);
  EXPECT_GT(cents, 0.0) << run.out;
  EXPECT_LT(cents, 1.0) << run.out;
  EXPECT_LE(cents, number_after(run.out, "error_cents")) << run.out;

  const ToolRun lumped = RunTool({"--order", "2", "--mass", "lumped", "--modes", "1", "--json"});
  ASSERT_EQ(lumped.status, Solve::EXIT_OK) << lumped.err;
  EXPECT_LT(std::fabs(1200.0 * std::log2(number_after(lumped.out, "frequency") / 294.317)), 2.0) << lumped.out;
  EXPECT_NE(lumped.out.find("\"error_cents\": null"), std::string::npos) << lumped.out;
}

// --sensitivity on the initial bar (symmetric under x -> -x): every vertex has
// a figure for every mode, in the JSON and in the table; material removed at
// the middle of the long sides lowers the first bending mode and at the ends
// raises it (the bar gets less stiff in the middle, lighter at the ends), and
// mirrored vertices agree.
TEST(SolveTool, SensitivityGivesEveryVertexAndModeWithTheSignsOfTheBar) {
  const ToolRun run = RunTool({"--sensitivity", "--json"});
  ASSERT_EQ(run.status, Solve::EXIT_OK) << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  const auto& vertices = report.at("sensitivity").at("vertices");
  ASSERT_EQ(vertices.size(), 10u);
  EXPECT_EQ(vertices[3].at("x"), 15.0);
  EXPECT_EQ(vertices[3].at("normal")[0], -1.0);  // inwards from the right side
  ASSERT_EQ(report.at("modes").size(), 3u);
  for (const auto& mode : report.at("modes")) {
    const auto& cents = mode.at("removal_cents");
    ASSERT_EQ(cents.size(), 10u);
    for (const auto& c : cents) EXPECT_TRUE(c.is_number()) << mode;
  }
  const auto& first = report.at("modes")[0].at("removal_cents");
  const double middle_right = first[3], middle_left = first[8], corner = first[0];
  EXPECT_LT(middle_right, 0.0);
  EXPECT_GT(corner, 0.0);
  EXPECT_NEAR(middle_left, middle_right, 0.05 * std::fabs(middle_right));

  const ToolRun table = RunTool({"--sensitivity"});
  ASSERT_EQ(table.status, Solve::EXIT_OK) << table.err;
  const std::size_t at = table.out.find("sensitivity: cents per 0.1 removed");
  ASSERT_NE(at, std::string::npos) << table.out;
  EXPECT_EQ(std::count(table.out.begin() + static_cast<long>(at), table.out.end(), '\n'), 12) << table.out;
}

// An outline as drawing programs write it (a byte-order mark, the closing point,
// a point twice, points on the straight sides) is, with --merge-straight-sides,
// the polygon of its corners: the same report as the corners alone, and one
// note per merged point.
TEST(SolveTool, MergedPointsGiveTheCornersReportWithNotes) {
  const std::string corners = TestSupport::WriteTempFile("tool_corners.txt", "-15 -100\n15 -100\n15 100\n-15 100\n");
  const std::string drawn =
      TestSupport::WriteTempFile("tool_drawn.txt",
                                 "\xEF\xBB\xBF-15 -100\n15 -100\n15 -100\n15 0\n15 100\n-15 100\n-15 -100\n");
  const ToolRun plain = RunTool({"--json", corners});
  const ToolRun cleaned = RunTool({"--json", "--merge-straight-sides", drawn});
  ASSERT_EQ(plain.status, Solve::EXIT_OK) << plain.err;
  ASSERT_EQ(cleaned.status, Solve::EXIT_OK) << cleaned.err;
  EXPECT_EQ(WithoutSeconds(cleaned.out), WithoutSeconds(plain.out));
  EXPECT_EQ(plain.err, "");
  const std::string dir = testing::TempDir();
  EXPECT_EQ(cleaned.err, "tarnwick-solve: note: " + dir +
                             "tool_drawn.txt:3: point 3 repeats point 2; merged\n"
                             "tarnwick-solve: note: " +
                             dir +
                             "tool_drawn.txt:4: point 4 lies on the straight side from point 2 to point 5; merged\n");
}

// A solve that runs past --max-seconds stops with exit 1 and says so; the
// limit is far below the few milliseconds the initial bar takes, and above
// what the size estimate refuses.
TEST(SolveTool, TimeLimitEndsTheSolve) {
  const ToolRun run = RunTool({"--max-seconds", "0.0005"});
  EXPECT_EQ(run.status, Solve::EXIT_SOLVE_FAILED);
  EXPECT_EQ(run.err.rfind("tarnwick-solve: out of time (--max-seconds 0.0005): ", 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  EXPECT_EQ(run.out, "");
}

// A report that cannot be written fails the run, and the exports asked for with
// it are not left behind.
TEST(SolveTool, UnwritableReportFailsAndLeavesNoExport) {
  const std::string dir = testing::TempDir() + "tool_unwritten/";
  mkdir(dir.c_str(), 0777);
  for (const std::string& name : Files(dir)) std::remove((dir + name).c_str());  // from an earlier run
  CFailingBuffer failing;
  std::ostream out(&failing);
  std::ostringstream err;
  const int status = Solve::RunSolveTool({"--export-matrices", dir, "--vtk", dir + "bar.vtk"}, out, err);
  EXPECT_EQ(status, Solve::EXIT_SOLVE_FAILED);
  EXPECT_EQ(err.str().rfind("tarnwick-solve: cannot write the report to standard output: ", 0), 0u) << err.str();
  EXPECT_EQ(Files(dir), std::vector<std::string>());
}

// Each mode says what it is: the initial bar's six lowest at --order 2 (on its
// graded mesh at element length 8, a third of the default's unknowns) are the
// beam's bending and torsion modes in their known order.
TEST(SolveTool, OrderTwoNamesTheModes) {
  const ToolRun run = RunTool({"--order", "2", "--element-length", "8", "--modes", "6"});
  ASSERT_EQ(run.status, Solve::EXIT_OK) << run.err;
  std::istringstream table(run.out);
  std::string line;
  std::vector<std::string> types;  // what follows index, frequency, error bar, note, cents, ratio on each mode's row
  while (std::getline(table, line)) {
    if (line.empty() || line[0] != ' ') continue;
    std::istringstream row(line);
    std::string index, frequency, error_bar, note, cents, ratio, type;
    row >> index >> frequency >> error_bar >> note >> cents >> ratio >> std::ws;
    std::getline(row, type);
    types.push_back(type);
  }
  EXPECT_EQ(types, (std::vector<std::string>{"bending 1", "bending 2", "torsion 1", "bending 3", "in-plane bending 1",
                                             "torsion 2"}))
      << run.out;
}

// A design file, an SVG or a DXF drawing that cannot be solved: exit 2 with the
// reader's one line naming what is wrong, and none of the outputs asked for.
TEST(SolveTool, BadBarFilesExitTwoAndWriteNothing) {
  const std::string dir = testing::TempDir();
  const std::string out_dir = dir + "tool_bad_files/";
  mkdir(out_dir.c_str(), 0777);
  const std::string square = "\"outline\": [[0, 0], [10, 0], [10, 10], [0, 10]]";
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> options;
    std::string message;
  };
  const Case cases[] = {
      {"bad_format.json", "{" + square + "}", {}, ": \"format\" is missing (this program writes 1)"},
      {"bad_thickness.json",
       "{\"format\": 1, \"thickness\": \"thick\", " + square + "}",
       {},
       ": \"thickness\" must be a positive number"},
      {"bad_json.json", "{\"format\": 1,\n \"outline\": [[0, 0], [1, 0]\n", {}, ":3:1: not valid JSON"},
      {"bad_cross.json",
       "{\"format\": 1, \"outline\": [[0, 0], [10, 10], [10, 0], [0, 10]]}",
       {},
       ":3: the outline crosses itself: the side from line 1 to line 2 meets the side from line 3 to line 4"},
      // The file's order 2 meets the command line's ILU, as --order 2 would.
      {"bad_order.json",
       "{\"format\": 1, \"order\": 2, " + square + "}",
       {"--solver", "ilu"},
       "--solver ilu is for --order 1: 10-node tetrahedra are solved with the Cholesky factor"},
      {"bad_curve.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 C 1 1 2 2 3 0 Z\"/></svg>",
       {},
       ":1: found a curve (path command 'C'); expected straight segments only (M, L, H, V, Z)"},
      {"bad_two.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\"><polygon points=\"0,0 10,0 10,10\"/>"
       "<polygon points=\"20,0 30,0 30,10\"/></svg>",
       {},
       ":1: found 2 outlines (<polygon> at line 1, <polygon> here); expected one"},
      // A drawing in millimetres needs to be told what the bar is made of.
      {"bad_unit.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30mm\" height=\"30mm\" viewBox=\"0 0 30 30\">"
       "<polygon points=\"0,0 30,0 30,30\"/></svg>",
       {},
       ": the drawing is in mm: give --unit mm and --material (the frequencies in hertz depend on the material)"},
      {"bad_circle.dxf",
       "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n5\n0\nENDSEC\n0\nEOF\n",
       {},
       ":5: found a curve (CIRCLE); expected straight segments only"},
      {"bad_open.dxf",
       "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n0\nENDSEC\n0\nEOF\n",
       {},
       ":5: LINEs do not close: the chain ends at (10, 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = TestSupport::WriteTempFile(c.name, c.text);
    std::vector<std::string> args = c.options;
    for (const char* output : {"--svg", "--dxf", "--vtk"})
      args.insert(args.end(), {output, out_dir + "bar" + std::string(output).substr(1)});
    args.push_back(file);
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, Solve::EXIT_BAD_INPUT);
    const std::string expected = c.message.rfind("--", 0) == 0 ? c.message : file + c.message;
    EXPECT_EQ(run.err, "tarnwick-solve: " + expected + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Files(out_dir), std::vector<std::string>());
  }
}

// A design file is solved as its outline with its fields as options: the same
// report bit for bit, and options on the command line win over the file's.
TEST(SolveTool, DesignSolvesAsItsOutlineWithItsFields) {
  const std::string design = TestSupport::WriteTempFile(
      "tool_design.tarnwick.json",
      "{\"format\": 1, \"name\": \"C6 bar\", \"unit\": \"mm\", \"material\": \"aluminium\", \"thickness\": 3,\n"
      " \"a4\": 442, \"outline\": [[-15, -100], [15, -100], [15, 0], [15, 100], [-15, 100]]}\n");
  const std::string text =
      TestSupport::WriteTempFile("tool_design_outline.txt", "-15 -100\n15 -100\n15 0\n15 100\n-15 100\n");
  const std::vector<std::string> fields = {"--unit", "mm", "--material", "aluminium", "--a4", "442"};
  struct Case {
    std::vector<std::string> design_args;
    std::vector<std::string> text_args;
  };
  const Case cases[] = {
      {{}, {"--thickness", "3"}},
      {{"--thickness", "2", "--modes", "2"}, {"--thickness", "2", "--modes", "2"}},
      {{"--unit", "mm", "--material", "steel", "--a4", "440"},
       {"--unit", "mm", "--material", "steel", "--thickness", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text_args.back());
    std::vector<std::string> design_args = c.design_args, text_args = fields;
    if (c.text_args.front() == "--unit") text_args.clear();
    text_args.insert(text_args.end(), c.text_args.begin(), c.text_args.end());
    design_args.insert(design_args.end(), {"--json", "--merge-straight-sides", design});
    text_args.insert(text_args.end(), {"--json", "--merge-straight-sides", text});
    const ToolRun from_design = RunTool(design_args);
    const ToolRun from_text = RunTool(text_args);
    ASSERT_EQ(from_design.status, Solve::EXIT_OK) << from_design.err;
    ASSERT_EQ(from_text.status, Solve::EXIT_OK) << from_text.err;
    EXPECT_EQ(WithoutSeconds(from_design.out), WithoutSeconds(from_text.out));
    // The point on the straight side is merged as in the text file, with its note.
    EXPECT_EQ(from_design.err, "tarnwick-solve: note: " + design +
                                   ":3: point 3 lies on the straight side from point 2 to point 4; merged\n");
  }
}

// The drawings of a design read back to its corners and solve to its modes.
TEST(SolveTool, DrawingsOfADesignSolveAsTheDesign) {
  const std::string dir = testing::TempDir();
  const std::string design = TestSupport::WriteTempFile(
      "tool_drawn.tarnwick.json",
      "{\"format\": 1, \"unit\": \"mm\", \"material\": \"aluminium\", \"thickness\": 5, \"target\": \"C7\",\n"
      " \"outline\": [[-15.1, -100.3], [15.7, -99.9], [12, 0.1], [15.2, 100], [-15, 100.25], [-11.5, 0.3]]}\n");
  const std::string svg = dir + "tool_drawn.svg", dxf = dir + "tool_drawn.dxf";
  std::remove(svg.c_str());
  std::remove(dxf.c_str());
  const ToolRun from_design = RunTool({"--json", "--svg", svg, "--dxf", dxf, design});
  ASSERT_EQ(from_design.status, Solve::EXIT_OK) << from_design.err;
  EXPECT_NE(from_design.out.find("\"target\": {\"note\": \"C7\""), std::string::npos) << from_design.out;
  const std::size_t modes = from_design.out.find("\"modes\"");
  for (const std::string& drawing : {svg, dxf}) {
    SCOPED_TRACE(drawing);
    const ToolRun run =
        RunTool({"--json", "--unit", "mm", "--material", "aluminium", "--thickness", "5", "--target", "C7", drawing});
    ASSERT_EQ(run.status, Solve::EXIT_OK) << run.err;
    // The mesh and the first digits agree; each frequency within 1e-12.
    EXPECT_EQ(run.out.substr(0, run.out.find("\"frequency\": ", modes)),
              from_design.out.substr(0, from_design.out.find("\"frequency\": ", modes)));
    const auto frequencies = [](const std::string& json) {
      std::vector<double> values;
      for (std::size_t at = json.find("\"frequency\": "); at != std::string::npos;
           at = json.find("\"frequency\": ", at + 1))
        values.push_back(std::stod(json.substr(at + 13)));
      return values;
    };
    const std::vector<double> expected = frequencies(from_design.out), read = frequencies(run.out);
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) EXPECT_NEAR(read[i], expected[i], 1e-12 * expected[i]) << i;
  }
}

// --profile: the initial profile (or a design's) reported by its partials
// against the targets, in the table and in JSON, with the drawings of the
// profile; coarse meshes, the numbers are the analysis' own tests'.
TEST(SolveTool, ProfileReportsThePartialsAgainstTheTargets) {
  const std::vector<std::string> coarse = {"--element-length", "20", "--layer-length", "25"};
  const auto with = [&](std::vector<std::string> args) {
    args.insert(args.begin(), coarse.begin(), coarse.end());
    return RunTool(args);
  };
  const ToolRun json = with({"--profile", "--json"});
  ASSERT_EQ(json.status, Solve::EXIT_OK) << json.err;
  const nlohmann::json report = nlohmann::json::parse(json.out);
  const nlohmann::json& profile = report["profile"];
  EXPECT_EQ(profile["width"], 50.0);
  EXPECT_EQ(profile["preset"], "marimba");
  EXPECT_EQ(profile["targets"], nlohmann::json::parse("[1, 4, 10]"));
  ASSERT_EQ(profile["partials"].size(), 3u);
  EXPECT_EQ(report["mesh"]["order"], 2);
  for (std::size_t k = 0; k < 3; ++k) {
    const nlohmann::json& partial = profile["partials"][k];
    EXPECT_EQ(partial["partial"], k + 1);
    const std::size_t mode = partial["mode"].get<std::size_t>() - 1;
    EXPECT_EQ(report["modes"][mode]["type"], "vertical bending " + std::to_string(k + 1));
    EXPECT_EQ(partial["frequency"], report["modes"][mode]["frequency"]);
    const double ratio = partial["ratio"].get<double>(), target = partial["target_ratio"].get<double>();
    EXPECT_NEAR(partial["deviation_cents"].get<double>(), 1200.0 * std::log2(ratio / target), 1e-9);
    EXPECT_EQ(partial["nodal_lines"], k + 2);
  }
  EXPECT_NEAR(profile["partials"][1]["ratio"].get<double>(), 2.72, 0.02);
  ASSERT_EQ(profile["side_modes"].size(), 2u);
  EXPECT_EQ(profile["side_modes"][0]["type"], "lateral 1");
  EXPECT_EQ(profile["side_modes"][1]["type"], "torsion 1");
  EXPECT_EQ(profile["flagged"], false);

  // A design of the profile: its width and its own targets; the drawings of
  // the profile solve as the design.
  const std::string dir = testing::TempDir();
  const std::string design = TestSupport::WriteTempFile(
      "tool_profile.tarnwick.json",
      "{\"format\": 1, \"mode\": \"profile\", \"width\": 40, \"targets\": [1, 3.9, 9.5], \"outline\": [[-200, 0], "
      "[-40, 0], [0, 6], [40, 0], [200, 0], [200, 20], [-200, 20]]}\n");
  const std::string svg = dir + "tool_profile.svg";
  std::remove(svg.c_str());
  const ToolRun table = with({"--svg", svg, design});
  ASSERT_EQ(table.status, Solve::EXIT_OK) << table.err;
  EXPECT_NE(table.out.find("profile: width 40, targets custom 1:3.9:9.5\n"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("partial  mode   frequency  note    cents   ratio  target  deviation  nodal lines\n"),
            std::string::npos);
  EXPECT_NE(table.out.find("below partial 3: lateral 1"), std::string::npos) << table.out;
  const ToolRun from_svg = with({"--profile", "--width", "40", "--json", "--preset", "xylophone", svg});
  ASSERT_EQ(from_svg.status, Solve::EXIT_OK) << from_svg.err;
  const nlohmann::json svg_report = nlohmann::json::parse(from_svg.out);
  EXPECT_EQ(svg_report["profile"]["targets"], nlohmann::json::parse("[1, 3, 6]"));
  const ToolRun from_design = with({"--json", "--preset", "xylophone", design});
  ASSERT_EQ(from_design.status, Solve::EXIT_OK) << from_design.err;
  const nlohmann::json design_report = nlohmann::json::parse(from_design.out);
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_NEAR(svg_report["profile"]["partials"][k]["frequency"].get<double>(),
                design_report["profile"]["partials"][k]["frequency"].get<double>(), 1e-9)
        << k;

  // What a profile refuses.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } kRefused[] = {
      {{"--width", "30"}, "--width is for --profile (or a design of \"mode\" \"profile\")"},
      {{"--preset", "xylophone"}, "--preset is for --profile (or a design of \"mode\" \"profile\")"},
      {{"--profile", "--order", "1"}, "--order 1 is not for --profile: a profile is solved with 10-node tetrahedra"},
      {{"--profile", "--thickness", "5"}, "--thickness is not for --profile: the solid's thickness is its --width"},
      {{"--profile", "--preset", "custom"}, "--preset custom needs the design's \"targets\""},
      {{"--profile", "--preset", "lute"}, "--preset lute: expected marimba, xylophone, vibraphone or custom"},
  };
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.message);
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, Solve::EXIT_BAD_INPUT);
    EXPECT_EQ(run.err, "tarnwick-solve: " + c.message + "\n");
  }
}
