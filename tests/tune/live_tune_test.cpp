#include "analysis/tune/LiveTune.h"

#include <cmath>

#include <gtest/gtest.h>

#include "analysis/tune/TuneStep.h"
#include "tests/tune/FakeTuneModel.h"

namespace {

using CFakeModel = TestSupport::CFakeTuneModel;

Tune::CTuneLoopSettings Settings() {
  Tune::CTuneLoopSettings settings;
  settings.tolerances = {0.5, 3.0};
  settings.lower = {0.0, 0.0};
  settings.upper = {4.0, 4.0};
  settings.max_step = 1.0;
  return settings;
}

double Cost(const Tune::CLiveTuneStep& step) {
  return Tune::SquaredNorm({step.residuals[0] / 0.5, step.residuals[1] / 3.0});
}

std::vector<Tune::CLiveTuneStep> RunToTheEnd(Tune::CLiveTune& tune) {
  tune.Start(std::make_unique<CFakeModel>(), {0.0, 0.0}, Settings());
  tune.WaitForWorker();
  return tune.Steps();
}

// Every accepted point is published, in order, from the start on; the same
// start gives the same steps, and they are the loop's own (run directly).
TEST(LiveTune, PublishesEveryStepTheSameEachRun) {
  Tune::CLiveTune tune;
  const std::vector<Tune::CLiveTuneStep> first = RunToTheEnd(tune);
  EXPECT_TRUE(tune.IsOver());
  EXPECT_FALSE(tune.IsWorking());
  EXPECT_EQ(tune.Outcome(), Tune::ETuneOutcome::kReached);
  ASSERT_GE(first.size(), 3u);
  for (std::size_t k = 0; k < first.size(); ++k) {
    EXPECT_EQ(first[k].iteration, static_cast<int>(k));
    if (k > 0) {
      EXPECT_LT(Cost(first[k]), Cost(first[k - 1])) << k;
    }
  }
  EXPECT_TRUE(Tune::WithinTolerances(first.back().residuals, {0.5, 3.0}));

  const std::vector<Tune::CLiveTuneStep> again = RunToTheEnd(tune);  // the same object, started again
  CFakeModel direct_model;
  std::vector<std::vector<double>> direct;
  Tune::RunTuneLoop(direct_model, {0.0, 0.0}, Settings(),
                    [&](int, const std::vector<double>&, int, const std::vector<double>& x) { direct.push_back(x); });
  ASSERT_EQ(again.size(), first.size());
  ASSERT_EQ(direct.size(), first.size());
  for (std::size_t k = 0; k < first.size(); ++k) {
    EXPECT_EQ(again[k].x, first[k].x) << k;
    EXPECT_EQ(again[k].residuals, first[k].residuals) << k;
    EXPECT_EQ(again[k].evaluations, first[k].evaluations) << k;
    EXPECT_EQ(direct[k], first[k].x) << k;
  }
}

// A stop while a trial point is being evaluated: the run is over at once,
// the trial (which would have been accepted) is never published, and the
// last step is the best of the run; the worker then ends by itself.
TEST(LiveTune, StopMidwayKeepsTheBestStepPublished) {
  Tune::CLiveTune tune;
  auto model = std::make_unique<CFakeModel>();
  CFakeModel* held = model.get();
  held->hold_at = 3;  // the start, the first step, then the second step's trial
  tune.Start(std::move(model), {0.0, 0.0}, Settings());
  held->WaitUntilHeld();
  EXPECT_FALSE(tune.IsOver());
  EXPECT_EQ(tune.StepCount(), 2u);
  tune.Stop();
  EXPECT_TRUE(tune.IsOver());
  EXPECT_EQ(tune.Outcome(), Tune::ETuneOutcome::kStopped);
  EXPECT_TRUE(tune.IsWorking());  // still in the held evaluation
  held->Release();
  tune.WaitForWorker();
  const std::vector<Tune::CLiveTuneStep> steps = tune.Steps();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_LT(Cost(steps[1]), Cost(steps[0]));
  Tune::CLiveTuneStep last;
  ASSERT_TRUE(tune.LastStep(last));
  EXPECT_EQ(last.x, steps[1].x);
  EXPECT_EQ(tune.Outcome(), Tune::ETuneOutcome::kStopped);
}

// Stop before any start, and after the end, changes nothing.
TEST(LiveTune, StopOutsideARunChangesNothing) {
  Tune::CLiveTune tune;
  tune.Stop();
  EXPECT_FALSE(tune.IsStarted());
  EXPECT_FALSE(tune.IsOver());
  Tune::CLiveTuneStep step;
  EXPECT_FALSE(tune.LastStep(step));
  RunToTheEnd(tune);
  tune.Stop();
  EXPECT_EQ(tune.Outcome(), Tune::ETuneOutcome::kReached);
}

}  // namespace
