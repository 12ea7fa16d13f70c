#include "analysis/tune/TuneStep.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

Tune::CStepInput Input(std::vector<std::vector<double>> jacobian, std::vector<double> residuals, std::vector<double> x,
                       double lower, double upper) {
  Tune::CStepInput input;
  input.jacobian = std::move(jacobian);
  input.residuals = std::move(residuals);
  input.x = std::move(x);
  input.lower.assign(input.x.size(), lower);
  input.upper.assign(input.x.size(), upper);
  input.damping = 1e-9;
  input.max_step = 100.0;
  return input;
}

// With little damping and room, the step is Gauss-Newton's: it zeroes a
// linear residual.
TEST(TuneStep, LittleDampingIsTheGaussNewtonStep) {
  const Tune::CStepInput input = Input({{2.0, 1.0}, {1.0, 3.0}}, {1.0, -2.0}, {0.0, 0.0}, -10.0, 10.0);
  const std::vector<double> d = Tune::LevenbergMarquardtStep(input);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_NEAR(2.0 * d[0] + d[1] + 1.0, 0.0, 1e-7);
  EXPECT_NEAR(d[0] + 3.0 * d[1] - 2.0, 0.0, 1e-7);
}

// More parameters than residuals: the damping picks the shortest step that
// zeroes the residual, along J's row.
TEST(TuneStep, UnderdeterminedStepIsTheShortest) {
  const Tune::CStepInput input = Input({{1.0, 1.0}}, {-2.0}, {0.0, 0.0}, -10.0, 10.0);
  const std::vector<double> d = Tune::LevenbergMarquardtStep(input);
  EXPECT_NEAR(d[0], 1.0, 1e-6);
  EXPECT_NEAR(d[1], 1.0, 1e-6);
}

// A parameter that would cross its bound is held on it, and the other
// parameter takes up what it could not do.
TEST(TuneStep, BoundHoldsAParameterAndTheRestMakesUp) {
  const Tune::CStepInput input = Input({{1.0, 1.0}}, {-2.0}, {0.0, 0.0}, -10.0, 0.25);
  Tune::CStepInput bounded = input;
  bounded.upper = {0.25, 10.0};
  const std::vector<double> d = Tune::LevenbergMarquardtStep(bounded);
  EXPECT_DOUBLE_EQ(d[0], 0.25);
  EXPECT_NEAR(d[1], 1.75, 1e-6);
}

// The step is shortened to max_step (largest move), keeping its direction;
// heavy damping shortens it too and turns it towards the gradient.
TEST(TuneStep, MaxStepAndDampingShortenTheStep) {
  Tune::CStepInput input = Input({{1.0, 0.0}, {0.0, 4.0}}, {-8.0, -8.0}, {0.0, 0.0}, -100.0, 100.0);
  input.max_step = 2.0;
  std::vector<double> d = Tune::LevenbergMarquardtStep(input);
  EXPECT_NEAR(d[0], 2.0, 1e-9);
  EXPECT_NEAR(d[1], 0.5, 1e-6);  // the full step is (8, 2)
  input.max_step = 100.0;
  input.damping = 1e3;
  d = Tune::LevenbergMarquardtStep(input);
  EXPECT_GT(d[0], 0.0);
  EXPECT_LT(d[0], 0.01);
  EXPECT_LT(d[1], 0.01);
}

TEST(TuneStep, SizesThatDoNotFitGiveNoStep) {
  Tune::CStepInput input = Input({{1.0, 1.0}}, {-2.0}, {0.0, 0.0}, -10.0, 10.0);
  input.jacobian[0].pop_back();
  const std::vector<double> d = Tune::LevenbergMarquardtStep(input);
  EXPECT_EQ(d, std::vector<double>(2, 0.0));
}

}  // namespace
