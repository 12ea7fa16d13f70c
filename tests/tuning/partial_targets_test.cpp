/*
 * Checks the tuning targets: the ratio list and name of each preset, the order in which the
 * presets are stepped through, the text form of a ratio list, the distance between two ratios in
 * cents, and the rules a list must meet. The functions under test are called directly with literal
 * values and share no state between tests.
 */
#include "tuning/PartialTargets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Tuning::PartialPreset;

TEST(PartialTargets, PresetsNamesAndTheKeyOrder) {
  const struct {
    PartialPreset preset;
    const char* name;
    std::vector<double> ratios;
  } kCases[] = {{PartialPreset::kMarimba, "marimba", {1, 4, 10}},
                {PartialPreset::kXylophone, "xylophone", {1, 3, 6}},
                {PartialPreset::kVibraphone, "vibraphone", {1, 4}},
                {PartialPreset::kCustom, "custom", {1, 3.9, 9.5}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The second argument holds the custom ratios. Only the kCustom row gets them back; the other
    // presets ignore them.
    EXPECT_EQ(c.ratios, Tuning::TargetsOf(c.preset, {1, 3.9, 9.5}).ratios);
    EXPECT_STREQ(c.name, Tuning::PartialPresetName(c.preset));
    PartialPreset read = PartialPreset::kMarimba;
    EXPECT_TRUE(Tuning::ParsePartialPreset(c.name, read));
    EXPECT_EQ(c.preset, read);
  }
  PartialPreset untouched = PartialPreset::kXylophone;
  // Names match by exact case, and a failed parse leaves the output argument as it was.
  EXPECT_FALSE(Tuning::ParsePartialPreset("Marimba", untouched));
  EXPECT_EQ(PartialPreset::kXylophone, untouched);
  // The key steps through the presets, custom only when the design has ratios.
  EXPECT_EQ(PartialPreset::kMarimba, Tuning::NextPartialPreset(PartialPreset::kVibraphone, false));
  EXPECT_EQ(PartialPreset::kCustom, Tuning::NextPartialPreset(PartialPreset::kVibraphone, true));
  EXPECT_EQ(PartialPreset::kMarimba, Tuning::NextPartialPreset(PartialPreset::kCustom, true));
  EXPECT_EQ("1:4:10", Tuning::TargetRatiosText({1, 4, 10}));
  EXPECT_EQ("1:3.9", Tuning::TargetRatiosText({1, 3.9}));
}

TEST(PartialTargets, RatioCentsAndTheChecks) {
  EXPECT_NEAR(0.0, Tuning::RatioCents(4.0, 4.0), 1e-12);
  EXPECT_NEAR(-1200.0, Tuning::RatioCents(2.0, 4.0), 1e-9);
  // 2.716 against 4 is 1200 * log2(0.679), about -670 cents: negative when the ratio lies below
  // its target.
  EXPECT_NEAR(1200.0 * std::log2(2.716 / 4.0), Tuning::RatioCents(2.716, 4.0), 1e-9);
  EXPECT_TRUE(std::isnan(Tuning::RatioCents(0.0, 4.0)));
  EXPECT_TRUE(std::isnan(Tuning::RatioCents(4.0, NAN)));
  std::string error;
  EXPECT_TRUE(Tuning::CheckTargetRatios({1, 4}, error));
  EXPECT_TRUE(Tuning::CheckTargetRatios({1, 4, 10}, error));
  // Each list breaks a rule: too few ratios, too many, a first ratio other than 1, a falling or
  // repeated ratio, or one that is not finite.
  for (const std::vector<double>& bad :
       std::vector<std::vector<double>>{{1}, {1, 4, 10, 20}, {2, 4}, {1, 0.5}, {1, 4, 4}, {1, INFINITY}, {1, NAN}}) {
    // Cleared so that the message for the previous list cannot satisfy the check below.
    error.clear();
    EXPECT_FALSE(Tuning::CheckTargetRatios(bad, error)) << Tuning::TargetRatiosText(bad);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
