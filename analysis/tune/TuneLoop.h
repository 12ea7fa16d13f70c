#ifndef TARNWICK_ANALYSIS_TUNE_TUNELOOP_H
#define TARNWICK_ANALYSIS_TUNE_TUNELOOP_H

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The tuner's iteration, apart from what it tunes: damped Gauss-Newton
// (TuneStep) on residuals in cents, each divided by its tolerance, so that
// "within tolerance" is every scaled residual within 1 and the fit weighs a
// cent of f1 as much as tolerance-of-ratio / tolerance-of-f1 cents of a ratio.
// A trial point that is worse (or cannot be evaluated: the CAD refuses the
// profile, the solve fails) is rejected and the damping raised; the
// Jacobian is taken only at accepted points.

namespace Tune {

// One evaluated point: its residuals in cents (one per tolerance) and, on
// demand, their derivatives per unit of each parameter.
class CTunePoint {
 public:
  virtual ~CTunePoint() = default;
  std::vector<double> residuals;
  // jacobian[i][j] = d residuals[i] / d x[j]; false when it cannot be had.
  virtual bool Jacobian(std::vector<std::vector<double>>& jacobian, std::string& error) = 0;
};

// What is tuned: a point per parameter vector; nullptr with error when x
// cannot be evaluated.
class CTuneModel {
 public:
  virtual ~CTuneModel() = default;
  virtual std::unique_ptr<CTunePoint> Evaluate(const std::vector<double>& x, std::string& error) = 0;
};

struct CTuneLoopSettings {
  std::vector<double> tolerances;  // of each residual, cents (> 0)
  std::vector<double> lower, upper;
  double max_step = 1.0;  // largest move of a parameter in one step
  int max_iterations = 60;
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  // Asked before the Jacobian and before and after each evaluation (when
  // set): true ends the loop at the last accepted point (kStopped), a trial
  // evaluated meanwhile thrown away. Called on the loop's thread.
  std::function<bool()> should_stop;
};

enum class ETuneOutcome {
  kReached,     // every residual within its tolerance
  kStalled,     // no step improves the fit: the best within the bounds
  kIterations,  // max_iterations taken
  kOutOfTime,   // the deadline passed
  kStopped,     // should_stop said so
  kFailed,      // the start could not be evaluated, or a Jacobian failed at the start
};

struct CTuneLoopResult {
  ETuneOutcome outcome = ETuneOutcome::kFailed;
  std::vector<double> x;          // the best point (the last accepted)
  std::vector<double> residuals;  // its residuals, cents
  std::unique_ptr<CTunePoint> point;
  int iterations = 0;   // accepted steps
  int evaluations = 0;  // calls of Evaluate
  std::string error;    // kFailed: why
};

// Progress after each accepted point (and the start): iteration, residuals,
// evaluations so far, and the point's parameters.
using TuneProgress = std::function<void(int iteration, const std::vector<double>& residuals, int evaluations,
                                        const std::vector<double>& x)>;

bool WithinTolerances(const std::vector<double>& residuals, const std::vector<double>& tolerances);

CTuneLoopResult RunTuneLoop(CTuneModel& model, const std::vector<double>& x0, const CTuneLoopSettings& settings,
                            const TuneProgress& progress = {});

}  // namespace Tune

#endif
