#ifndef TARNWICK_ANALYSIS_SOLID_ACCURATESOLVE_H
#define TARNWICK_ANALYSIS_SOLID_ACCURATESOLVE_H

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analysis/solid/ModeSolve.h"
#include "com/Vector2D.h"

// The accurate settled solve of the window's accuracy mode, off the frame: the
// solve of `tarnwick-solve --order 2` (SettledSolveSettings: consistent mass on
// the graded mesh, the tool's exact factor and tight solves) with its error
// bars, on a worker thread that works on its own copies of the outline and the
// settings (every mesh, field and factor it makes is its own).
//
// The worker runs three solves and publishes after each:
//   1. the lowest mode on the companion mesh (CompanionMeshSettings) by the
//      window's single-mode iteration (EarlyPitch; a few percent of the
//      cost): an early pitch, within about half a cent of the graded one on
//      the initial bar, marked as not settled;
//   2. the graded mesh's kSettledModes modes and their types: the settled
//      partials, the tool's digit for digit;
//   3. beside 2, on a second thread, the companion's kSettledModes modes: the
//      error bars (ErrorBarsAgainst), the tool's.
// Determinism: each figure is a function of the outline and the settings
// alone (the same sequential solves the tool runs); the window takes what a
// worker published only at the start of an idle pass (Poll) and only from the
// latest Start, so the same edits give the same numbers however the threads
// were scheduled. A newer Start or Cancel sets the running worker's cancel flag
// (checked between the solves' steps) and discards whatever it still publishes.

namespace Solid {

constexpr int kSettledModes = 3;  // the partials the readout shows

// tarnwick-solve --order 2 for the window's material (mode's lame, density,
// elasticity): GradedAccuracySettings, the exact Cholesky factor, the tool's
// tight solves, kSettledModes modes.
CModeSolveSettings SettledSolveSettings(const CPipelineSettings& material);

// The lowest mode of the outline at settings by the window's pipeline (its
// rebuild, then one inverse-iteration step at a time until the settled rule,
// Solid::CPitchSettling, holds, at most kEarlyPitchMaxSteps), pipeline hertz;
// NaN when there is no solid, it did not settle or cancel became true.
constexpr int kEarlyPitchMaxSteps = 60;
double EarlyPitch(const std::vector<Com::CVector2D>& outline, const CPipelineSettings& settings,
                  const std::atomic<bool>& cancel);

enum EAccurateStage {
  ACCURATE_NONE,     // nothing asked for (or cancelled)
  ACCURATE_RUNNING,  // asked for; nothing published yet
  ACCURATE_EARLY,    // the companion mesh's lowest mode is known (early_hz)
  ACCURATE_SETTLED,  // the graded partials and types are known, the error bars may follow
  ACCURATE_FAILED,   // a solve failed (error)
};

// What the latest worker published.
struct CAccurateModes {
  EAccurateStage stage = ACCURATE_NONE;
  double early_hz = 0.0;            // the companion's lowest mode (ACCURATE_EARLY on), pipeline hertz
  std::vector<double> frequencies;  // graded partials, lowest first (ACCURATE_SETTLED), pipeline hertz
  std::vector<std::string> types;   // their ClassifyModes labels: "bending 1", "torsion 1"
  std::vector<double> error_cents;  // their error bars once known (empty before; NaN: no estimate)
  bool is_finished = false;         // the worker has ended (all three solves, or a failure)
  std::string error;                // why a solve failed
};

class CAccurateSolve {
 public:
  CAccurateSolve() = default;
  CAccurateSolve(const CAccurateSolve&) = delete;
  CAccurateSolve& operator=(const CAccurateSolve&) = delete;
  // Cancels the worker and waits for every worker thread to end.
  ~CAccurateSolve();

  // Starts a worker on copies of the counter-clockwise outline and settings
  // (SettledSolveSettings); a running one is cancelled and its results void.
  void Start(const std::vector<Com::CVector2D>& outline, const CModeSolveSettings& settings);
  // The shape changed: the running worker is cancelled, Modes() is empty.
  void Cancel();
  // Takes what the current worker published since the last call (main
  // thread); true when Modes() changed. Joins workers that have ended.
  bool Poll();
  const CAccurateModes& Modes() const { return modes; }
  // Started and not yet ended (Poll has not yet taken its last result).
  bool IsRunning() const { return modes.stage != ACCURATE_NONE && !modes.is_finished; }
  // The graded partials are known for the shape of the last Start.
  bool IsSettled() const { return modes.stage == ACCURATE_SETTLED; }

 private:
  struct CJob {
    std::atomic<bool> cancel{false};
    std::atomic<bool> ended{false};  // the thread's function has returned
    std::mutex mutex;
    CAccurateModes published;  // under mutex
    long version = 0;          // under mutex: publications so far
  };
  // The worker thread's function: RunSolves, then job->ended.
  static void Run(std::shared_ptr<CJob> job, std::vector<Com::CVector2D> outline, CModeSolveSettings settings);
  static void RunSolves(CJob& job, const std::vector<Com::CVector2D>& outline, CModeSolveSettings settings);
  void JoinEnded(bool all);

  std::shared_ptr<CJob> job;  // of the latest Start; null after Cancel
  long taken_version = 0;
  CAccurateModes modes;
  struct CWorker {
    std::shared_ptr<CJob> job;
    std::thread thread;
  };
  std::vector<CWorker> workers;  // running or ended, not yet joined
};

}  // namespace Solid

#endif
