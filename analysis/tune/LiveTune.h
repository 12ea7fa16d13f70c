#ifndef TARNWICK_ANALYSIS_TUNE_LIVETUNE_H
#define TARNWICK_ANALYSIS_TUNE_LIVETUNE_H

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analysis/tune/TuneLoop.h"

// The tuner's loop (RunTuneLoop) run on a worker thread of its own, for a
// window that must keep answering while each point takes a whole solve
// (most of a second on the profile mesh). Every accepted point is published
// as a step the owner takes when it likes (its next frame); Stop ends the
// run from the owner's thread at once as far as the owner can see: no step
// is published after it, so the last step taken is the best the run found
// for it. The worker finishes the evaluation it is in (a solve cannot be
// interrupted) and ends on its own; the object waits for it only when it is
// destroyed or started again.
//
// The model is evaluated on the worker thread alone: it must share no state
// with the owner's thread (the profile model builds a pipeline per point).

namespace Tune {

// One published point: the start (iteration 0) or an accepted step.
struct CLiveTuneStep {
  int iteration = 0;              // accepted steps before it
  int evaluations = 0;            // of the model so far
  std::vector<double> x;          // the parameters
  std::vector<double> residuals;  // cents, one per tolerance
};

class CLiveTune {
 public:
  CLiveTune() = default;
  CLiveTune(const CLiveTune&) = delete;
  CLiveTune& operator=(const CLiveTune&) = delete;
  // Stops a run and waits for its worker.
  ~CLiveTune();

  // Starts RunTuneLoop(*model, x0, settings) on a new worker thread (the
  // settings' own should_stop is replaced by this object's), after waiting
  // for the worker of an earlier run. The steps of an earlier run are
  // forgotten.
  void Start(std::unique_ptr<CTuneModel> model, std::vector<double> x0, CTuneLoopSettings settings);

  // Ends the run for the owner: nothing is published after this returns and
  // the run is over (outcome kStopped, unless it had ended already). The loop
  // stops at its next check.
  void Stop();

  // The steps published so far, in order (a copy).
  std::vector<CLiveTuneStep> Steps() const;
  // How many steps have been published.
  std::size_t StepCount() const;
  // The last step published; false before the first.
  bool LastStep(CLiveTuneStep& step) const;

  // A run was started.
  bool IsStarted() const;
  // The run is over: the loop returned, or Stop was called.
  bool IsOver() const;
  // The worker thread is still evaluating (it may be after Stop).
  bool IsWorking() const;
  // Once over: how it ended, and why for kFailed.
  ETuneOutcome Outcome() const;
  std::string Error() const;

  // Until the worker has ended (tests; the owner's thread otherwise never waits).
  void WaitForWorker();

 private:
  void Join();

  mutable std::mutex lock;
  std::condition_variable worker_ended;
  std::thread worker;
  std::unique_ptr<CTuneModel> model;
  std::vector<CLiveTuneStep> steps;
  bool is_started = false;
  bool is_stop_asked = false;
  bool is_over = false;
  bool is_working = false;
  ETuneOutcome outcome = ETuneOutcome::kFailed;
  std::string error;
};

}  // namespace Tune

#endif
