/*
 * Runs the tuning loop on a fake model with two parameters and two residuals and checks how the
 * loop ends: reached, stalled, failed or out of time. A test sets the model's target, takes bounds
 * and tolerances from a shared settings helper, and judges the result by its outcome, residuals
 * and evaluation counts.
 */
#include "analysis/tune/TuneLoop.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/tune/FakeTuneModel.h"

namespace {

using CFakeModel = TestSupport::CFakeTuneModel;

// Both parameters are confined to [0, upper]; the first residual has the tighter tolerance. Tests
// change max_step or the deadline on the copy they get back.
Tune::CTuneLoopSettings Settings(double upper) {
  Tune::CTuneLoopSettings settings;
  settings.tolerances = {0.5, 3.0};
  settings.lower = {0.0, 0.0};
  settings.upper = {upper, upper};
  settings.max_step = 1.0;
  return settings;
}

TEST(TuneLoop, ReachesReachableTargetsWithinTolerances) {
  CFakeModel model;
  model.target = -400.0;
  int reports = 0;
  const Tune::CTuneLoopResult result =
      Tune::RunTuneLoop(model, {0.0, 0.0}, Settings(4.0),
                        [&](int, const std::vector<double>&, int, const std::vector<double>&) { ++reports; });
  EXPECT_EQ(result.outcome, Tune::ETuneOutcome::kReached);
  EXPECT_LE(std::fabs(result.residuals[0]), 0.5);
  EXPECT_LE(std::fabs(result.residuals[1]), 3.0);
  // The callback runs once more than the loop counts iterations: 3 iterations give 4 reports.
  EXPECT_EQ(reports, result.iterations + 1);
  EXPECT_EQ(result.evaluations, model.Evaluations());
  EXPECT_LT(result.iterations, 20);
}

// Bounds that forbid the target: the loop stops with the best point it
// found (the bound, here), not reached.
TEST(TuneLoop, UnreachableTargetStallsOnTheBestWithinBounds) {
  CFakeModel model;
  model.target = -4000.0;
  const Tune::CTuneLoopResult result = Tune::RunTuneLoop(model, {0.0, 0.0}, Settings(2.0));
  EXPECT_EQ(result.outcome, Tune::ETuneOutcome::kStalled);
  EXPECT_GT(result.residuals[0], 3000.0);
  EXPECT_NEAR(result.x[0], 2.0, 1e-6);
  EXPECT_NEAR(result.x[1], 2.0, 1e-3);
}

// Trial points that cannot be evaluated are rejected like worse ones; an
// unevaluable start fails.
TEST(TuneLoop, UnevaluablePoints) {
  CFakeModel model;
  model.target = -400.0;
  Tune::CTuneLoopSettings settings = Settings(100.0);
  // A step limit of 50 inside bounds of 100 leaves room for trial points far past x[0] = 6, which
  // the model refuses as a start below.
  settings.max_step = 50.0;
  const Tune::CTuneLoopResult result = Tune::RunTuneLoop(model, {0.0, 0.0}, settings);
  EXPECT_EQ(result.outcome, Tune::ETuneOutcome::kReached);
  const Tune::CTuneLoopResult failed = Tune::RunTuneLoop(model, {6.0, 0.0}, settings);
  EXPECT_EQ(failed.outcome, Tune::ETuneOutcome::kFailed);
  EXPECT_EQ(failed.error, "refused");
}

TEST(TuneLoop, DeadlineStopsBeforeAStep) {
  CFakeModel model;
  model.target = -400.0;
  Tune::CTuneLoopSettings settings = Settings(4.0);
  // This deadline has passed by the time the loop compares it with the clock, yet the start is
  // still evaluated: hence exactly one evaluation.
  settings.deadline = std::chrono::steady_clock::now();
  const Tune::CTuneLoopResult result = Tune::RunTuneLoop(model, {0.0, 0.0}, settings);
  EXPECT_EQ(result.outcome, Tune::ETuneOutcome::kOutOfTime);
  EXPECT_EQ(result.evaluations, 1);
}

}  // namespace
