#include "app/tune/TuneTool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "analysis/solid/ProfilePartials.h"
#include "cad/BarProfile.h"
#include "design/DesignFile.h"
#include "tests/support/SilenceStdout.h"
#include "tuning/PartialTargets.h"
#include "tuning/SolveUnits.h"

namespace {

struct TuneRun {
  int status;
  std::string out;
  std::string err;
};

TuneRun RunTune(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = Tune::RunTuneTool(args, out, err);
  return {status, out.str(), err.str()};
}

std::string TempFolder(const std::string& name) {
  const std::string dir = ::testing::TempDir() + "tune_" + name + "_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0755);
  return dir;
}

bool Exists(const std::string& file) {
  struct stat info;
  return stat(file.c_str(), &info) == 0;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The partials of a profile as tarnwick-solve --profile solves it.
Solid::CProfilePartials PartialsOf(const std::vector<Com::CVector2D>& outline) {
  Solid::CModeSolveSettings settings;
  settings.pipeline = Solid::ProfileSettings(Cad::kInitialProfileWidth);
  settings.pipeline.iteration = {1e-10, 5000};
  settings.pipeline.exact_iteration = {1e-10, 100};
  settings.modes = Solid::kProfileFirstModes;
  Solid::ModeSolveResult result;
  std::vector<Solid::CModeType> types;
  std::string error;
  TestSupport::CSilenceStdout silence;
  EXPECT_TRUE(Solid::SolveProfileModes(outline, settings, result, types, error)) << error;
  std::vector<double> frequencies;
  for (double lambda : result.eigenvalues) frequencies.push_back(std::sqrt(lambda) * Tuning::kModelFrequencyFactor);
  return Solid::FindProfilePartials(frequencies, types, {1.0, 4.0, 10.0});
}

// A target the flat bar can reach: the partials of a known cut (a shallow
// arch under the middle), from the flat bar. The tuned design solves to the
// targets within the tolerances, and the files for the shop are beside it.
TEST(TuneTool, ReachableTargetConverges) {
  std::vector<Com::CVector2D> cut = Cad::InitialProfileOutline();
  cut[4].y = cut[6].y = 1.0;
  cut[5].y = 1.5;
  const Solid::CProfilePartials known = PartialsOf(cut);
  ASSERT_TRUE(known.IsComplete());
  const std::string dir = TempFolder("reach");
  const std::string out_file = dir + "/bar.tarnwick.json";
  char target[32], ratios[64];
  std::snprintf(target, sizeof target, "%.6f", known.partials[0].frequency);
  std::snprintf(ratios, sizeof ratios, "1:%.6f:%.6f", known.partials[1].ratio, known.partials[2].ratio);
  const TuneRun run = RunTune({"--target", target, "--ratios", ratios, "--out", out_file});
  ASSERT_EQ(run.status, Tune::EXIT_TUNED) << run.out << run.err;
  EXPECT_NE(run.out.find("result: reached within the tolerances"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("iteration 0: f1 +"), std::string::npos) << run.err;
  for (const char* suffix : {".tarnwick.json", ".svg", ".dxf", ".csv"}) EXPECT_TRUE(Exists(dir + "/bar" + suffix));

  Design::BarDesign design;
  std::string error;
  ASSERT_TRUE(Design::ReadDesignFile(out_file, design, error)) << error;
  EXPECT_TRUE(design.is_profile);
  const Solid::CProfilePartials tuned = PartialsOf(design.outline);
  ASSERT_TRUE(tuned.IsComplete());
  EXPECT_LE(std::fabs(1200.0 * std::log2(tuned.partials[0].frequency / known.partials[0].frequency)), 0.5);
  EXPECT_LE(std::fabs(Tuning::RatioCents(tuned.partials[1].ratio, known.partials[1].ratio)), 3.0);
  EXPECT_LE(std::fabs(Tuning::RatioCents(tuned.partials[2].ratio, known.partials[2].ratio)), 3.0);
  // The fit's points started from the last point's modes, yet the report
  // gives the written design's own partials, digit for digit (the best
  // profile solved again from the cold start).
  EXPECT_EQ(run.out.find(" 0 solves started from the last point's modes"), std::string::npos) << run.out;
  for (std::size_t k = 0; k < 3; ++k) {
    char row[64];
    std::snprintf(row, sizeof row, "%7d%12.4f", static_cast<int>(k + 1), tuned.partials[k].frequency);
    EXPECT_NE(run.out.find(std::string("\n") + row), std::string::npos) << row << "\n" << run.out;
  }
  // Symmetric, with the corners and the top where they were.
  EXPECT_EQ(design.outline[1].y, design.outline[9].y);
  EXPECT_EQ(design.outline[0].y, 0.0);
  EXPECT_EQ(design.outline[13].y, 20.0);

  std::ifstream csv(dir + "/bar.csv");
  std::string header, first;
  std::getline(csv, header);
  std::getline(csv, first);
  EXPECT_EQ(header, "position,x,depth,height");
  EXPECT_EQ(first, "0,-200,0,20");
}

// The arch may not go deeper than 0.5: C#3 lies far out of reach. The tool
// exits 1, says how far the best profile is, and writes it.
TEST(TuneTool, UnreachableTargetWritesTheBestAndExitsOne) {
  const std::string dir = TempFolder("unreach");
  const std::string out_file = dir + "/best.tarnwick.json";
  const TuneRun run = RunTune({"--target", "C#3", "--max-depth", "0.5", "--out", out_file});
  ASSERT_EQ(run.status, Tune::EXIT_NOT_TUNED) << run.out << run.err;
  const std::vector<std::string> err = Lines(run.err);
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.back().find("tarnwick-tune: not reachable within the bounds: the best profile misses by f1 +"), 0u)
      << err.back();
  Design::BarDesign design;
  std::string error;
  ASSERT_TRUE(Design::ReadDesignFile(out_file, design, error)) << error;
  double deepest = 0.0;
  for (int i = 1; i <= 9; ++i) deepest = std::max(deepest, design.outline[static_cast<std::size_t>(i)].y);
  EXPECT_LE(deepest, 0.5);
  EXPECT_GT(deepest, 0.4);  // it went as far as the bound lets it
  EXPECT_TRUE(Exists(dir + "/best.csv"));
}

TEST(TuneTool, BadArgumentsAndDesignsExitTwoWithOneLine) {
  const std::string dir = TempFolder("bad");
  const std::string plan = dir + "/plan.tarnwick.json";
  std::ofstream(plan) << R"({"format": 1, "outline": [[0, 0], [10, 0], [10, 2], [0, 2]]})";
  const std::vector<std::vector<std::string>> cases = {
      {"--ratios", "1:4:10"},
      {"--target", "C3", "--max-depth", "-1"},
      {"--target", "C3", plan},
      {"--target", "C3", dir + "/missing.tarnwick.json"},
      {"--target", "C3", "--min-thickness", "30", "--out", dir + "/x.tarnwick.json"},
  };
  for (const std::vector<std::string>& args : cases) {
    const TuneRun run = RunTune(args);
    EXPECT_EQ(run.status, Tune::EXIT_BAD_ARGUMENTS) << run.err;
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.find("tarnwick-tune: "), 0u) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
  EXPECT_FALSE(Exists(dir + "/x.tarnwick.json"));
}

}  // namespace
