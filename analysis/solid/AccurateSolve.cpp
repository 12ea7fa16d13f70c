#include "analysis/solid/AccurateSolve.h"

#include <cmath>
#include <future>
#include <utility>

#include "analysis/solid/DiscretisationError.h"
#include "analysis/solid/ModeType.h"
#include "analysis/solid/PitchSettling.h"

namespace Solid {

CModeSolveSettings SettledSolveSettings(const CPipelineSettings& material) {
  CPipelineSettings pipeline = GradedAccuracySettings();
  pipeline.lame_lambda = material.lame_lambda;
  pipeline.lame_mu = material.lame_mu;
  pipeline.density = material.density;
  pipeline.elasticity = material.elasticity;
  // As tarnwick-solve, so that the partials agree with its table digit for digit.
  return ExactSettledSolve(pipeline, kSettledModes);
}

double EarlyPitch(const std::vector<Com::CVector2D>& outline, const CPipelineSettings& settings,
                  const std::atomic<bool>& cancel) {
  CSolidEigenPipeline pipeline(settings);
  if (!pipeline.BuildFromOutline(outline) || !pipeline.HasSolid()) return std::nan("");
  CPitchSettling settling;
  settling.Observe(pipeline.frequency, pipeline.LastStep());
  for (int step = 0; step < kEarlyPitchMaxSteps && !cancel; ++step) {
    pipeline.n_iter = 1;
    pipeline.SolveEigenStep();
    if (settling.Observe(pipeline.frequency, pipeline.LastStep()) == PITCH_SETTLED) return pipeline.frequency;
  }
  return std::nan("");
}

CAccurateSolve::~CAccurateSolve() {
  Cancel();
  JoinEnded(true);
}

void CAccurateSolve::Start(const std::vector<Com::CVector2D>& outline, const CModeSolveSettings& settings) {
  Cancel();
  job = std::make_shared<CJob>();
  taken_version = 0;
  modes.stage = ACCURATE_RUNNING;
  workers.push_back({job, std::thread(Run, job, outline, settings)});
}

void CAccurateSolve::Cancel() {
  if (job != nullptr) job->cancel = true;
  job.reset();
  modes = CAccurateModes();
  JoinEnded(false);
}

bool CAccurateSolve::Poll() {
  JoinEnded(false);
  if (job == nullptr) return false;
  std::lock_guard<std::mutex> lock(job->mutex);
  if (job->version == taken_version) return false;
  taken_version = job->version;
  modes = job->published;
  return true;
}

void CAccurateSolve::JoinEnded(bool all) {
  for (std::size_t i = 0; i < workers.size();) {
    if (all || workers[i].job->ended) {
      workers[i].thread.join();
      workers.erase(workers.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

void CAccurateSolve::Run(std::shared_ptr<CJob> job, std::vector<Com::CVector2D> outline, CModeSolveSettings settings) {
  RunSolves(*job, outline, settings);
  job->ended = true;  // the last touch: the main thread may join from here on
}

void CAccurateSolve::RunSolves(CJob& job, const std::vector<Com::CVector2D>& outline, CModeSolveSettings settings) {
  settings.cancel = &job.cancel;
  CAccurateModes found;
  found.stage = ACCURATE_RUNNING;
  const auto publish = [&] {
    std::lock_guard<std::mutex> lock(job.mutex);
    job.published = found;
    ++job.version;
  };
  // 1. The early pitch: the companion mesh's lowest mode by the window's own
  //    single-mode iteration (a fraction of the block iteration's steps).
  CModeSolveSettings companion = settings;
  companion.pipeline = CompanionMeshSettings(settings.pipeline);
  found.early_hz = EarlyPitch(outline, companion.pipeline, job.cancel);
  if (std::isfinite(found.early_hz) && !job.cancel) {
    found.stage = ACCURATE_EARLY;
    publish();
  }
  // 2. The settled partials on the graded mesh, and beside them, on a thread
  //    of their own, the companion's modes for the error bars (as many as the
  //    tool's companion solves: settings.modes).
  ModeSolveResult coarse;
  std::string coarse_error;
  std::future<bool> coarse_solved =
      std::async(std::launch::async, [&] { return SolveModes(outline, companion, coarse, coarse_error, false); });
  ModeSolveResult solved;
  std::string error;
  const bool is_solved = SolveModes(outline, settings, solved, error, false);
  if (is_solved) {
    found.stage = ACCURATE_SETTLED;
    for (double lambda : solved.eigenvalues) found.frequencies.push_back(std::sqrt(lambda) * kFrequencyFactor);
    for (const CModeType& type : ClassifyModes(solved.mesh, solved.shapes)) found.types.push_back(type.label);
    publish();
  }
  // 3. Their error bars, as the tool's (ErrorBarsAgainst).
  const bool is_coarse_solved = coarse_solved.get();
  if (!is_solved) {
    found.stage = ACCURATE_FAILED;
    found.error = error;
  } else if (!is_coarse_solved) {
    found.error = "the companion mesh's solve failed: " + coarse_error;
    found.error_cents.assign(solved.eigenvalues.size(), std::nan(""));
  } else {
    found.error_cents = ErrorBarsAgainst(solved, coarse);
  }
  found.is_finished = true;
  publish();
}

}  // namespace Solid
