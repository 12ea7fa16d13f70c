/*
 * Runs the tuning loop on a worker thread and lets the owner poll its results. One mutex guards
 * the steps and the status flags; the worker appends steps through the publish callback, and the
 * owner's getters copy them out. Stop only marks the run as over, while Join waits for the thread,
 * so is_over can be true with is_working still true.
 */
#include "analysis/tune/LiveTune.h"

#include <utility>

namespace Tune {

CLiveTune::~CLiveTune() {
  Stop();
  Join();
}

void CLiveTune::Join() {
  if (worker.joinable()) worker.join();
  // Only after the join: the worker evaluates through a raw pointer to this model.
  model.reset();
}

void CLiveTune::Start(std::unique_ptr<CTuneModel> run_model, std::vector<double> x0, CTuneLoopSettings settings) {
  Stop();
  // Joined before the lock is taken, because the ending worker needs that lock to record its
  // result.
  Join();
  {
    const std::lock_guard<std::mutex> guard(lock);
    steps.clear();
    is_started = true;
    is_stop_asked = false;
    is_over = false;
    is_working = true;
    outcome = ETuneOutcome::kFailed;
    error.clear();
  }
  model = std::move(run_model);
  settings.should_stop = [this] {
    const std::lock_guard<std::mutex> guard(lock);
    return is_stop_asked;
  };
  CTuneModel* evaluated = model.get();
  worker = std::thread([this, evaluated, x = std::move(x0), settings = std::move(settings)] {
    const TuneProgress publish = [this](int iteration, const std::vector<double>& residuals, int evaluations,
                                        const std::vector<double>& at) {
      const std::lock_guard<std::mutex> guard(lock);
      // Checked under the lock Stop takes, so no step can follow its return.
      if (is_stop_asked) return;
      steps.push_back({iteration, evaluations, at, residuals});
    };
    const CTuneLoopResult result = RunTuneLoop(*evaluated, x, settings, publish);
    const std::lock_guard<std::mutex> guard(lock);
    // If Stop came first, its kStopped stands and the loop's result is dropped.
    if (!is_over) {
      is_over = true;
      outcome = result.outcome;
      error = result.error;
    }
    is_working = false;
    worker_ended.notify_all();
  });
}

void CLiveTune::Stop() {
  const std::lock_guard<std::mutex> guard(lock);
  if (!is_started || is_over) return;
  is_stop_asked = true;
  is_over = true;
  outcome = ETuneOutcome::kStopped;
}

std::vector<CLiveTuneStep> CLiveTune::Steps() const {
  const std::lock_guard<std::mutex> guard(lock);
  return steps;
}

std::size_t CLiveTune::StepCount() const {
  const std::lock_guard<std::mutex> guard(lock);
  return steps.size();
}

bool CLiveTune::LastStep(CLiveTuneStep& step) const {
  const std::lock_guard<std::mutex> guard(lock);
  if (steps.empty()) return false;
  step = steps.back();
  return true;
}

bool CLiveTune::IsStarted() const {
  const std::lock_guard<std::mutex> guard(lock);
  return is_started;
}

bool CLiveTune::IsOver() const {
  const std::lock_guard<std::mutex> guard(lock);
  return is_over;
}

bool CLiveTune::IsWorking() const {
  const std::lock_guard<std::mutex> guard(lock);
  return is_working;
}

ETuneOutcome CLiveTune::Outcome() const {
  const std::lock_guard<std::mutex> guard(lock);
  return outcome;
}

std::string CLiveTune::Error() const {
  const std::lock_guard<std::mutex> guard(lock);
  return error;
}

void CLiveTune::WaitForWorker() {
  std::unique_lock<std::mutex> guard(lock);
  // Returns at once if no worker runs; the predicate also covers a notification sent before the
  // wait.
  worker_ended.wait(guard, [this] { return !is_working; });
}

}  // namespace Tune
