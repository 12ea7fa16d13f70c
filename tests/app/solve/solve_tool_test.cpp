#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/solve/SolveOptions.h"
#include "app/solve/SolveTool.h"

namespace {

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun RunTool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = Solve::RunSolveTool(args, out, err);
  return {status, out.str(), err.str()};
}

// A file in the test's temporary directory holding `text`; returns its path.
std::string WriteOutline(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + name;
  std::FILE* file = std::fopen(path.c_str(), "w");
  EXPECT_NE(file, nullptr);
  std::fputs(text.c_str(), file);
  std::fclose(file);
  return path;
}

}  // namespace

TEST(SolveTool, BadInputExitsTwoWithOneLineAndNoReport) {
  const std::string good = WriteOutline("tool_good.txt", "-15 -100\n15 -100\n15 100\n-15 100\n");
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
       "unknown material \"unobtainium\" (presets: aluminium, steel; or E,NU,RHO)"},
      {{dir + "missing.txt"}, dir + "missing.txt: cannot open: No such file or directory"},
      {{WriteOutline("tool_one.txt", "0 0\n5\n")}, dir + "tool_one.txt:2: expected two numbers \"x y\", found 1 word"},
      {{WriteOutline("tool_nan.txt", "# c\n0 0\n1 nan\n0 1\n")}, dir + "tool_nan.txt:3: y is not finite"},
      {{WriteOutline("tool_two.txt", "0 0\n1 0\n\n")},
       dir + "tool_two.txt:3: the outline ends after 2 points, at least 3 are needed"},
      {{WriteOutline("tool_cross.txt", "0 0\n10 10\n10 0\n0 10\n")},
       dir + "tool_cross.txt:3: the outline crosses itself: the side from line 1 to line 2 meets the side from line "
             "3 to line 4"},
      {{"--element-length", "0.01", good},
       dir + "tool_good.txt: the mesh would have about 8.3166e+08 tetrahedra (at most 1e+06): use a larger "
             "--element-length or --layer-length"},
      {{"--export-matrices", dir + "no_such_dir", good}, "--export-matrices " + dir + "no_such_dir: not an existing directory"},
      {{"--vtk", dir + "no_such_dir/bar.vtk", good},
       "--vtk " + dir + "no_such_dir/bar.vtk: not a file in an existing directory"},
      {{"--vtk", dir, good}, "--vtk " + dir + ": not a file in an existing directory"},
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
TEST(SolveTool, UnsolvableBarExitsOneSayingWhy) {
  struct Case {
    std::string outline;
    std::string message;
  };
  const Case cases[] = {
      {"0 0\n1e-6 0\n0 1e-6\n", "solve failed: empty mesh: the outline and lengths give no tetrahedra"},
      {"0 0\n100 0\n100 0.0001\n0 0.0001\n",
       "solve failed: the stiffness is not positive definite: its Cholesky factorisation fails"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const ToolRun run = RunTool({WriteOutline("tool_unsolvable.txt", c.outline)});
    EXPECT_EQ(run.status, Solve::EXIT_SOLVE_FAILED);
    EXPECT_EQ(run.err, "tarnwick-solve: " + c.message + "\n");
    EXPECT_EQ(run.out, "");
  }
}

TEST(SolveTool, HelpPrintsTheUsageAndSucceeds) {
  const ToolRun run = RunTool({"--help"});
  EXPECT_EQ(run.status, Solve::EXIT_OK);
  EXPECT_EQ(run.out, Solve::SolveUsageText());
  EXPECT_EQ(run.err, "");
}

// --order 2 alone gives the accuracy mode's mesh and its pitch: the initial
// bar's lowest mode within 2 cents of the converged solid's 294.32.
TEST(SolveTool, OrderTwoReportsTheAccuracyPitch) {
  const ToolRun run = RunTool({"--order", "2", "--modes", "1", "--json"});
  ASSERT_EQ(run.status, Solve::EXIT_OK) << run.err;
  EXPECT_NE(run.out.find("\"order\": 2"), std::string::npos) << run.out;
  const std::size_t at = run.out.find("\"frequency\": ");
  ASSERT_NE(at, std::string::npos) << run.out;
  const double frequency = std::stod(run.out.substr(at + 13));
  EXPECT_LT(std::fabs(1200.0 * std::log2(frequency / 294.32)), 2.0) << frequency;
}

// Each mode says what it is: the initial bar's six lowest at --order 2 are the
// beam's bending and torsion modes in their known order.
TEST(SolveTool, OrderTwoNamesTheModes) {
  const ToolRun run = RunTool({"--order", "2", "--modes", "6"});
  ASSERT_EQ(run.status, Solve::EXIT_OK) << run.err;
  std::istringstream table(run.out);
  std::string line;
  std::vector<std::string> types;  // what follows index, frequency, note, cents and ratio on each mode's row
  while (std::getline(table, line)) {
    if (line.empty() || line[0] != ' ') continue;
    std::istringstream row(line);
    std::string index, frequency, note, cents, ratio, type;
    row >> index >> frequency >> note >> cents >> ratio >> std::ws;
    std::getline(row, type);
    types.push_back(type);
  }
  EXPECT_EQ(types, (std::vector<std::string>{"bending 1", "bending 2", "torsion 1", "bending 3", "in-plane bending 1",
                                             "torsion 2"}))
      << run.out;
}
