// The error bar of the accuracy solves: its rule on numbers, the companion
// mesh, and on the bars with converged references that every bar holds the
// true error of its partial.
#include "analysis/solid/DiscretisationError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/support/ReferenceBars.h"
#include "tests/support/SilenceStdout.h"

namespace {

// The rule: the gap to the companion over 2^p - 1, in cents of frequency,
// times the factor; no estimate without two positive eigenvalues.
TEST(ErrorBar, RuleOnNumbers) {
  const double denominator = std::pow(Solid::kCompanionRatio, Solid::kConvergenceRate) - 1.0;
  const double one_cent_below = 1000.0 * (1.0 - std::pow(2.0, -1.0 / 600.0));  // 1000 less this: one cent lower
  struct Case {
    double solved, companion, cents;
  };
  const Case cases[] = {
      // The companion's gap over 2^p - 1 puts the converged solid one cent lower.
      {1000.0, 1000.0 + denominator * one_cent_below, Solid::kErrorBarFactor * 1.0},
      {1000.0, 1000.0, 0.0},
      // Below the solved value (out of the asymptotic range): the same distance counts.
      {1000.0, 1000.0 - denominator * one_cent_below, Solid::kErrorBarFactor * 1.0},
      // Far from resolved: the estimate stops at half an octave.
      {1000.0, 1000.0 + denominator * 1000.0, Solid::kErrorBarFactor * 600.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.companion);
    EXPECT_NEAR(Solid::ErrorBarCents(c.solved, c.companion), c.cents, 1e-9);
  }
  EXPECT_TRUE(std::isnan(Solid::ErrorBarCents(0.0, 1.0)));
  EXPECT_TRUE(std::isnan(Solid::ErrorBarCents(1.0, -1.0)));
  EXPECT_TRUE(std::isnan(Solid::ErrorBarCents(1.0, NAN)));

  // The companion doubles every length; one layer is as coarse as it goes.
  Solid::CPipelineSettings settings = Solid::ConsistentMassSettings();
  const Solid::CPipelineSettings companion = Solid::CompanionMeshSettings(settings);
  EXPECT_EQ(companion.elem_length, 2.0 * settings.elem_length);
  EXPECT_EQ(companion.layer_length, 2.0 * settings.layer_length);
  EXPECT_EQ(companion.mass, Solid::MASS_CONSISTENT);
  settings.layer_length = settings.height;
  EXPECT_EQ(Solid::CompanionMeshSettings(settings).layer_length, settings.height);
}

// A reference bar at the tool's order-2 mesh (graded, consistent mass): the
// targets (modes 1 and 2 within 1 cent above the converged solid, torsion
// within 2), each partial within its error bar, and the bar no looser than
// the rate's margin needs (5 times the true error, or half a cent for errors
// near nothing).
void CheckReferenceBar(const TestSupport::CReferenceBar& bar) {
  SCOPED_TRACE(bar.name);
  Solid::CModeSolveSettings solve;
  Solid::ModeSolveResult result;
  std::string error;
  ASSERT_TRUE(TestSupport::SolveReferenceBar(bar, Solid::GradedAccuracySettings(), solve, result, error)) << error;
  std::vector<double> bars;
  {
    TestSupport::CSilenceStdout quiet;
    ASSERT_TRUE(Solid::EstimateErrorBars(bar.outline, solve, result, bars, error)) << error;
  }
  ASSERT_EQ(bars.size(), 3u);
  const double target_cents[3] = {1.0, 1.0, 2.0};
  for (int k = 0; k < 3; ++k) {
    const double hz = Tuning::FrequencyOfEigenvalue(result.eigenvalues[k], bar.units);
    const double cents = TestSupport::CentsAbove(hz, bar.reference_hz[k]);
    std::printf("%s mode %d: %.4f Hz, %+.2f cents against %.3f Hz (target %.0f), error bar %.2f\n", bar.name, k + 1, hz,
                cents, bar.reference_hz[k], target_cents[k], bars[k]);
    EXPECT_GT(cents, 0.0) << "mode " << k + 1;
    EXPECT_LT(cents, target_cents[k]) << "mode " << k + 1;
    EXPECT_LE(cents, bars[k]) << "mode " << k + 1;
    EXPECT_LE(bars[k], std::fmax(5.0 * cents, 0.5)) << "mode " << k + 1;
  }
}

TEST(ErrorBar, InitialBarWithinTargetsAndErrorBars) { CheckReferenceBar(TestSupport::ReferenceBars()[0]); }

TEST(ErrorBar, AluminiumBarWithinTargetsAndErrorBars) { CheckReferenceBar(TestSupport::ReferenceBars()[1]); }

// On the uniform consistent-mass mesh too, where torsion is 8 cents off, the
// bars hold the true errors.
TEST(ErrorBar, UniformMeshBarsHoldTheTrueErrors) {
  const TestSupport::CReferenceBar bar = TestSupport::ReferenceBars()[0];
  Solid::CModeSolveSettings solve;
  Solid::ModeSolveResult result;
  std::string error;
  ASSERT_TRUE(TestSupport::SolveReferenceBar(bar, Solid::ConsistentMassSettings(), solve, result, error)) << error;
  std::vector<double> bars;
  {
    TestSupport::CSilenceStdout quiet;
    ASSERT_TRUE(Solid::EstimateErrorBars(bar.outline, solve, result, bars, error)) << error;
  }
  ASSERT_EQ(bars.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const double cents =
        TestSupport::CentsAbove(Tuning::FrequencyOfEigenvalue(result.eigenvalues[k], bar.units), bar.reference_hz[k]);
    EXPECT_GT(cents, 0.0) << "mode " << k + 1;
    EXPECT_LE(cents, bars[k]) << "mode " << k + 1;
  }
}

// The estimate needs the consistent mass's upper bounds: lumped mass is refused.
TEST(ErrorBar, RefusesLumpedMass) {
  Solid::CModeSolveSettings solve;
  solve.pipeline = Solid::AccuracySettings();
  std::vector<double> bars{1.0};
  std::string error;
  EXPECT_FALSE(
      Solid::EstimateErrorBars(TestSupport::ReferenceBars()[0].outline, solve, Solid::ModeSolveResult(), bars, error));
  EXPECT_TRUE(bars.empty());
  EXPECT_EQ(error, "the error bar is for 10-node tetrahedra with consistent mass");
}

}  // namespace
