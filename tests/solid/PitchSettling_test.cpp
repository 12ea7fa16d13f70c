// The settled rule and the states it gives the window's pitch.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/solid/PitchSettling.h"

namespace {

using Solid::CEigenStepReport;

CEigenStepReport Step(Solid::EEigenStepOutcome outcome, std::initializer_list<LsSol::EPcgOutcome> solves) {
  CEigenStepReport step;
  step.outcome = outcome;
  for (LsSol::EPcgOutcome o : solves) {
    LsSol::CPcgReport solve;
    solve.outcome = o;
    step.iteration.solves.push_back(solve);
  }
  return step;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(PitchSettling, TheRule) {
  const CEigenStepReport good = Step(Solid::EIGEN_STEP_DONE, {LsSol::PCG_CONVERGED, LsSol::PCG_CONVERGED});
  struct Case {
    const char* what;
    double previous, current;
    CEigenStepReport step;
    bool settled;
  };
  const double f = 700.0;
  const double just_below = f * (1.0 + 0.99e-7), just_above = f * (1.0 + 1.01e-7);
  const Case cases[] = {
      {"unchanged", f, f, good, true},
      {"moved just under the bound", f, just_below, good, true},
      {"moved just over it", f, just_above, good, false},
      {"moved down over it", just_above, f, good, false},
      {"one solve missed its ratio", f, f,
       Step(Solid::EIGEN_STEP_DONE, {LsSol::PCG_CONVERGED, LsSol::PCG_NOT_CONVERGED}), false},
      {"no solve at all", f, f, Step(Solid::EIGEN_STEP_DONE, {}), false},
      {"a later step failed", f, f, Step(Solid::EIGEN_STEP_PARTIAL, {LsSol::PCG_CONVERGED}), false},
      {"nothing to compare with", kNaN, f, good, false},
      {"no pitch", f, kNaN, good, false},
      {"zero", 0.0, 0.0, good, false},
      // Relative: a bar in other units takes the same branch.
      {"tiny frequencies", 7e-3, 7e-3 * (1.0 + 0.5e-7), good, true},
      {"huge frequencies", 7e9, 7e9 * (1.0 + 2e-7), good, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.settled, Solid::IsSettledStep(c.previous, c.current, c.step));
  }
}

// Through a rebuild, steps, an edit and a lost solid: what is live, what was
// last settled (the dimmed value while settling) and what the tone may sound.
TEST(PitchSettling, StatesThroughASession) {
  const CEigenStepReport good = Step(Solid::EIGEN_STEP_DONE, {LsSol::PCG_CONVERGED});
  Solid::CPitchSettling s;
  EXPECT_EQ(Solid::PITCH_NONE, s.State());
  s.Restart();
  // The first estimate of a rebuild is never settled, however close to a guess.
  EXPECT_EQ(Solid::PITCH_SETTLING, s.Observe(1130.0, good));
  EXPECT_TRUE(std::isnan(s.Sounded()));
  EXPECT_EQ(Solid::PITCH_SETTLING, s.Observe(850.0, good));
  EXPECT_EQ(Solid::PITCH_SETTLED, s.Observe(850.0, good));
  EXPECT_EQ(850.0, s.Sounded());
  EXPECT_EQ(850.0, s.LastSettled());
  EXPECT_EQ(1, s.SettledCount());
  // An edit moves the estimate: the old value is held for the tone and shown dimmed.
  EXPECT_EQ(Solid::PITCH_SETTLING, s.Observe(861.0, good));
  EXPECT_EQ(861.0, s.Live());
  EXPECT_EQ(850.0, s.Sounded());
  EXPECT_EQ(Solid::PITCH_SETTLED, s.Observe(861.0, good));
  EXPECT_EQ(861.0, s.Sounded());
  EXPECT_EQ(2, s.SettledCount());
  // A rebuild silences the tone until the new system settles; the display keeps the last value.
  s.Restart();
  EXPECT_TRUE(std::isnan(s.Sounded()));
  EXPECT_EQ(861.0, s.LastSettled());
  EXPECT_EQ(Solid::PITCH_SETTLING, s.Observe(861.0, good));  // equal, yet the first of its system
  // No solid: no pitch, nothing to compare the next estimate with.
  EXPECT_EQ(Solid::PITCH_NONE, s.Observe(kNaN, Step(Solid::EIGEN_NO_SYSTEM, {})));
  EXPECT_TRUE(std::isnan(s.Live()));
  EXPECT_TRUE(std::isnan(s.Sounded()));
  EXPECT_EQ(Solid::PITCH_SETTLING, s.Observe(861.0, good));
}

}  // namespace
