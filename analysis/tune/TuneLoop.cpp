/*
 * Iterates from a start to a point within tolerances. The outer loop tests the ending conditions
 * and takes the Jacobian at the current point; the inner loop tries steps from that same Jacobian
 * under rising damping until one lowers the cost. The damping carries over from one accepted step
 * to the next, and result holds the last accepted point throughout, so each exit can return it as
 * it stands.
 */
#include "analysis/tune/TuneLoop.h"

#include <algorithm>
#include <cmath>

#include "analysis/tune/TuneStep.h"

namespace Tune {

namespace {

constexpr double kFirstDamping = 1e-3;
// Starting from 1e-3, fifteen rejections in a row give about 1.07e6, past kMostDamping, and the
// search for a step ends.
constexpr double kDampingUp = 4.0;
constexpr double kDampingDown = 3.0;
constexpr double kLeastDamping = 1e-7;
// Beyond this the step is a gradient step too short to matter: the fit is
// as good as the bounds allow.
constexpr double kMostDamping = 1e6;
// An accepted step that lowers the cost by less than this fraction leaves
// the fit where it is: the bounds (or the model) allow no better.
constexpr double kLeastImprovementRelative = 1e-4;
// A step whose largest move is below this fraction of max_step changes nothing.
constexpr double kLeastStepRelative = 1e-5;

std::vector<double> Scaled(const std::vector<double>& residuals, const std::vector<double>& tolerances) {
  std::vector<double> scaled(residuals.size());
  for (std::size_t i = 0; i < residuals.size(); ++i) scaled[i] = residuals[i] / tolerances[i];
  return scaled;
}

}  // namespace

bool WithinTolerances(const std::vector<double>& residuals, const std::vector<double>& tolerances) {
  if (residuals.size() != tolerances.size()) return false;
  // The negated comparison makes a NaN residual count as out of tolerance.
  for (std::size_t i = 0; i < residuals.size(); ++i)
    if (!(std::fabs(residuals[i]) <= tolerances[i])) return false;
  return true;
}

CTuneLoopResult RunTuneLoop(CTuneModel& model, const std::vector<double>& x0, const CTuneLoopSettings& settings,
                            const TuneProgress& progress) {
  CTuneLoopResult result;
  result.x = x0;
  result.point = model.Evaluate(x0, result.error);
  result.evaluations = 1;
  // The sizes are checked here because Scaled indexes tolerances by the residuals' positions. On
  // failure the outcome keeps its default, kFailed.
  if (!result.point || result.point->residuals.size() != settings.tolerances.size()) {
    if (result.error.empty()) result.error = "the start has not one residual per tolerance";
    result.point.reset();
    return result;
  }
  result.residuals = result.point->residuals;
  if (progress) progress(0, result.residuals, result.evaluations, result.x);
  const auto is_stopped = [&] { return settings.should_stop && settings.should_stop(); };
  double cost = SquaredNorm(Scaled(result.residuals, settings.tolerances));
  double damping = kFirstDamping;
  for (;;) {
    // Tested ahead of the limits, so a point that gets within tolerance on the last permitted
    // iteration, or just as the deadline passes, still counts as reached.
    if (WithinTolerances(result.residuals, settings.tolerances)) {
      result.outcome = ETuneOutcome::kReached;
      return result;
    }
    if (result.iterations >= settings.max_iterations) {
      result.outcome = ETuneOutcome::kIterations;
      return result;
    }
    if (std::chrono::steady_clock::now() >= settings.deadline) {
      result.outcome = ETuneOutcome::kOutOfTime;
      return result;
    }
    if (is_stopped()) {
      result.outcome = ETuneOutcome::kStopped;
      return result;
    }
    CStepInput input;
    std::string reason;
    if (!result.point->Jacobian(input.jacobian, reason)) {
      // After an accepted step there is a usable point to return, so a missing Jacobian then means
      // stalled, not failed; error is set in both cases.
      result.outcome = result.iterations == 0 ? ETuneOutcome::kFailed : ETuneOutcome::kStalled;
      result.error = "no sensitivities: " + reason;
      return result;
    }
    // Rows get the same scaling as the residuals, or the step would solve a different problem from
    // the one the cost measures. A derivative of 6 cents per unit with tolerance 3 becomes 2.
    for (std::size_t i = 0; i < input.jacobian.size(); ++i)
      for (double& d : input.jacobian[i]) d /= settings.tolerances[i];
    input.residuals = Scaled(result.residuals, settings.tolerances);
    input.x = result.x;
    input.lower = settings.lower;
    input.upper = settings.upper;
    input.max_step = settings.max_step;
    bool accepted = false;
    bool is_last = false;
    bool stopped = false;
    while (!accepted) {
      if (damping > kMostDamping || std::chrono::steady_clock::now() >= settings.deadline) break;
      if ((stopped = is_stopped())) break;
      input.damping = damping;
      const std::vector<double> step = LevenbergMarquardtStep(input);
      double largest = 0.0;
      for (double d : step) largest = std::max(largest, std::fabs(d));
      // Also ends the search when LevenbergMarquardtStep returns zeros because the sizes do not
      // fit or its system cannot be solved; more damping would not help there.
      if (!(largest > kLeastStepRelative * settings.max_step)) break;
      std::vector<double> x = result.x;
      for (std::size_t j = 0; j < x.size(); ++j) x[j] += step[j];
      std::string trial_error;
      std::unique_ptr<CTunePoint> trial = model.Evaluate(x, trial_error);
      ++result.evaluations;
      if ((stopped = is_stopped())) break;
      if (trial && trial->residuals.size() == settings.tolerances.size()) {
        const double trial_cost = SquaredNorm(Scaled(trial->residuals, settings.tolerances));
        // Strictly less: an equal cost is rejected, and so is a NaN one, since the comparison is
        // then false.
        if (trial_cost < cost) {
          // Must be computed before cost is overwritten below. From a cost of 2, a gain under
          // 0.0002 marks the step as the last.
          is_last = cost - trial_cost < kLeastImprovementRelative * cost;
          result.x = x;
          result.residuals = trial->residuals;
          result.point = std::move(trial);
          cost = trial_cost;
          damping = std::max(kLeastDamping, damping / kDampingDown);
          accepted = true;
          break;
        }
      }
      damping *= kDampingUp;
    }
    if (!accepted) {
      // The inner loop can break for several reasons, so they are sorted out here: a stop request
      // comes first, then the deadline, and what remains is a stall.
      result.outcome = stopped                                                 ? ETuneOutcome::kStopped
                       : std::chrono::steady_clock::now() >= settings.deadline ? ETuneOutcome::kOutOfTime
                                                                               : ETuneOutcome::kStalled;
      return result;
    }
    ++result.iterations;
    if (progress) progress(result.iterations, result.residuals, result.evaluations, result.x);
    // A last step that did reach the tolerances goes round once more, so that the test at the top
    // returns kReached.
    if (is_last && !WithinTolerances(result.residuals, settings.tolerances)) {
      result.outcome = ETuneOutcome::kStalled;
      return result;
    }
  }
}

}  // namespace Tune
