/*
 * Checks how the tuning tool turns its command line into options, with no solve run. One test
 * parses a long valid line and reads back the fields, along with the names derived from the output
 * file. Another resolves a target given as a note or a plain number to hertz. The last feeds in
 * bad lines and inspects the error text, which comes back through a reference argument beside the
 * false return.
 */
#include "app/tune/TuneOptions.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(TuneOptions, ReadsEveryOption) {
  Tune::TuneOptions options;
  std::string error;
  ASSERT_TRUE(Tune::ParseTuneOptions({"bar.tarnwick.json", "--target", "C#3", "--ratios", "1:3.9:9.8",
                                      "--min-thickness", "3", "--max-depth", "12", "--no-symmetric", "--a4", "442",
                                      "--max-seconds", "30", "--out", "x.tarnwick.json"},
                                     options, error))
      << error;
  EXPECT_EQ(options.design_file, "bar.tarnwick.json");
  EXPECT_EQ(options.target, "C#3");
  EXPECT_EQ(options.ratios, (std::vector<double>{1.0, 3.9, 9.8}));
  EXPECT_EQ(options.min_thickness, 3.0);
  EXPECT_EQ(options.max_depth, 12.0);
  EXPECT_FALSE(options.symmetric);
  EXPECT_EQ(options.a4, 442.0);
  EXPECT_EQ(options.max_seconds, 30.0);
  EXPECT_EQ(options.out_file, "x.tarnwick.json");
  // The whole ".tarnwick.json" ending is replaced, not just ".json", so the result is x.csv and
  // not x.tarnwick.csv.
  EXPECT_EQ(Tune::CompanionFile(options.out_file, ".csv"), "x.csv");
  EXPECT_EQ(Tune::CompanionFile("a/b.json", ".svg"), "a/b.svg");
  EXPECT_EQ(Tune::CompanionFile("plain", ".dxf"), "plain.dxf");
}

TEST(TuneOptions, TargetIsANoteOrHertz) {
  double hz = 0.0;
  std::string error;
  ASSERT_TRUE(Tune::TargetFrequency("C#3", 440.0, hz, error));
  // C#3 lies 20 semitones below A4, so 440 * 2^(-20/12) = 138.591.
  EXPECT_NEAR(hz, 138.591, 1e-3);
  ASSERT_TRUE(Tune::TargetFrequency("300", 440.0, hz, error));
  EXPECT_EQ(hz, 300.0);
  EXPECT_FALSE(Tune::TargetFrequency("H2", 440.0, hz, error));
}

// Every bad command line is refused with one line naming what is wrong.
TEST(TuneOptions, BadArgumentsAreRefusedWithOneLine) {
  const struct {
    std::vector<std::string> args;
    // Text that must occur somewhere in the error, not the full message.
    const char* names;
  } cases[] = {
      {{}, "--target"},
      {{"--target"}, "missing value"},
      {{"--target", "Q7"}, "--target Q7"},
      {{"--target", "-5"}, "--target -5"},
      {{"--target", "C3", "--ratios", "1:4:x"}, "--ratios 1:4:x"},
      {{"--target", "C3", "--ratios", "2:4"}, "--ratios 2:4"},
      {{"--target", "C3", "--ratios", "1:4:3"}, "--ratios 1:4:3"},
      {{"--target", "C3", "--min-thickness", "0"}, "--min-thickness 0"},
      {{"--target", "C3", "--max-depth", "nan"}, "--max-depth nan"},
      {{"--target", "C3", "--frobnicate"}, "unknown option --frobnicate"},
      {{"--target", "C3", "a.json", "b.json"}, "one design at a time"},
      {{"--target", "C3", "--out", ""}, "--out"},
      {{"--target", "C3", "--fine", "--check-fine"}, "--fine and --check-fine"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so an error left by the previous one cannot satisfy the search below.
    Tune::TuneOptions options;
    std::string error;
    EXPECT_FALSE(Tune::ParseTuneOptions(c.args, options, error)) << c.names;
    EXPECT_NE(error.find(c.names), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
