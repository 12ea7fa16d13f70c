#ifndef TARNWICK_TESTS_TUNE_FAKETUNEMODEL_H
#define TARNWICK_TESTS_TUNE_FAKETUNEMODEL_H

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/tune/TuneLoop.h"

// A small model with the shape of the tuner's: a fundamental that falls
// smoothly with both parameters and a ratio that depends on their
// difference, in cents; unevaluable beyond x = 5 (as a profile the CAD
// refuses). Optionally one evaluation holds until the test lets it go (a
// solve in progress when a key is pressed).
namespace TestSupport {

class CFakeTunePoint : public Tune::CTunePoint {
 public:
  std::vector<double> x;
  bool Jacobian(std::vector<std::vector<double>>& jacobian, std::string&) override {
    jacobian = {{-100.0 - 20.0 * x[0], -100.0 - 20.0 * x[1]}, {60.0, -60.0}};
    return true;
  }
};

class CFakeTuneModel : public Tune::CTuneModel {
 public:
  double target = -400.0;  // the fundamental's target, its cents at x = 0
  int hold_at = 0;         // 1-based evaluation that waits for Release; 0: none

  std::unique_ptr<Tune::CTunePoint> Evaluate(const std::vector<double>& x, std::string& error) override {
    {
      std::unique_lock<std::mutex> guard(lock);
      if (++evaluations == hold_at) {
        is_held = true;
        changed.notify_all();
        changed.wait(guard, [this] { return is_released; });
      }
    }
    if (x[0] > 5.0 || x[1] > 5.0) {
      error = "refused";
      return nullptr;
    }
    auto point = std::make_unique<CFakeTunePoint>();
    point->x = x;
    const double fundamental = -100.0 * (x[0] + x[1]) - 10.0 * (x[0] * x[0] + x[1] * x[1]);
    point->residuals = {fundamental - target, 60.0 * (x[0] - x[1]) - 30.0};
    return point;
  }
  int Evaluations() {
    const std::lock_guard<std::mutex> guard(lock);
    return evaluations;
  }
  void WaitUntilHeld() {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [this] { return is_held; });
  }
  void Release() {
    const std::lock_guard<std::mutex> guard(lock);
    is_released = true;
    changed.notify_all();
  }

 private:
  std::mutex lock;
  std::condition_variable changed;
  int evaluations = 0;
  bool is_held = false;
  bool is_released = false;
};

}  // namespace TestSupport

#endif
