// What the profile mode costs: one idle pass while a bottom vertex and its
// mirror are dragged (the frame budget of 30 frames per second), the time from
// the release until the three partials are known for the new shape, and a cold
// start of the profile's solve against Spectra's shift-invert Lanczos on the
// same K and M for the same modes. The table at the end prints each figure
// beside its target.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/AnalysisResponsive_SolidEigen3DExt.h"
#include "analysis/solid/ModeSolve.h"
#include "analysis/solid/ProfilePartials.h"
#include "bench/main/BenchMain.h"
#include "cad/BarProfile.h"
#include "tests/analysis/AnalysisDriver.h"
#include "tests/support/ShiftInvertReference.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/SolidReference.h"

namespace {

using AnalysisDriver::VertexAt;
using Com::CVector2D;
using Clock = std::chrono::steady_clock;

constexpr double kDragPassTargetMs = 33.0;  // above 30 frames per second
constexpr double kSettleTargetMs = 1000.0;
constexpr double kColdStartTargetRatio = 1.0;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The analysis in the profile mode on the initial profile, settled and at rest.
void StartProfile(CAnalysisResponsive_SolidEigen3DExt& analysis) {
  analysis.BuildInitialModel();
  analysis.SetProfileMode(true);
  for (int pass = 0; pass < 400 && !analysis.IsAtRest(); ++pass) AnalysisDriver::IdlePass(analysis);
}

// One idle pass after a drag step of the bottom vertices at x = -40 and 40 by
// 0.25 up (and back on alternate passes), on the drag mesh (the drag's first
// pass, its rebuild, is left out: ProfileDragStart); the pointer event is not
// timed.
void BM_ProfileDragPass(benchmark::State& state) {
  TestSupport::CSilenceStdout quiet;
  CAnalysisResponsive_SolidEigen3DExt analysis;
  StartProfile(analysis);
  const unsigned left = VertexAt(analysis, CVector2D(-40, 0)), right = VertexAt(analysis, CVector2D(40, 0));
  analysis.MoveVertexPair(left, CVector2D(-40, 0.25), right, CVector2D(40, 0.25));
  AnalysisDriver::IdlePass(analysis);  // the drag's first pass: onto the drag mesh
  bool up = true;
  int rebuilds = 0;
  for (auto _ : state) {
    const double y = up ? 0.0 : 0.25;
    up = !up;
    analysis.MoveVertexPair(left, CVector2D(-40, y), right, CVector2D(40, y));
    if (!analysis.is_mesh_moved && !analysis.is_mesh_remeshed) ++rebuilds;
    const Clock::time_point start = Clock::now();
    AnalysisDriver::IdlePass(analysis);
    state.SetIterationTime(SecondsSince(start));
  }
  const LsSol::CLinearSystem& system = analysis.pipeline.ls.SolverSystem();
  double unknowns = 0.0;
  for (int iseg = 0; iseg < system.SegmentCount(); ++iseg)
    unknowns += static_cast<double>(system.Segment(iseg).nblk) * system.Segment(iseg).len;
  state.counters["unknowns"] = unknowns;
  state.counters["rebuilds"] = rebuilds;
}

// The first idle pass of a drag: the rebuild on the drag mesh.
void BM_ProfileDragStart(benchmark::State& state) {
  TestSupport::CSilenceStdout quiet;
  for (auto _ : state) {
    state.PauseTiming();
    CAnalysisResponsive_SolidEigen3DExt analysis;
    StartProfile(analysis);
    const unsigned left = VertexAt(analysis, CVector2D(-40, 0)), right = VertexAt(analysis, CVector2D(40, 0));
    analysis.MoveVertexPair(left, CVector2D(-40, 0.25), right, CVector2D(40, 0.25));
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    AnalysisDriver::IdlePass(analysis);
    state.SetIterationTime(SecondsSince(start));
  }
}

// A symmetric cut of the two vertices to y = 5 in 20 steps with idle passes
// between, released with the last step; then idle passes until the analysis
// rests: the pitch settled on the profile's own mesh and its partials solved.
void BM_ProfileSettleAfterRelease(benchmark::State& state) {
  TestSupport::CSilenceStdout quiet;
  double passes = 0.0, partial_ms = 0.0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CAnalysisResponsive_SolidEigen3DExt analysis;
    StartProfile(analysis);
    const unsigned left = VertexAt(analysis, CVector2D(-40, 0)), right = VertexAt(analysis, CVector2D(40, 0));
    for (int step = 1; step <= 20; ++step) {
      analysis.MoveVertexPair(left, CVector2D(-40, 0.25 * step), right, CVector2D(40, 0.25 * step));
      if (step < 20) AnalysisDriver::IdlePass(analysis);
    }
    analysis.RequestRemesh();
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    int n = 0;
    while (!analysis.IsAtRest() && n < 1000) {
      AnalysisDriver::IdlePass(analysis);
      ++n;
    }
    state.SetIterationTime(SecondsSince(start));
    passes += n;
    partial_ms += 1000.0 * analysis.ProfileModes().Seconds();
    ++runs;
  }
  state.counters["passes"] = passes / runs;
  state.counters["partials_ms"] = partial_ms / runs;
}

// The profile's modes from the assembled system (factorisation and block
// iteration: ModeSolveResult::eigen_seconds), the modes tarnwick-solve
// --profile solves first.
void BM_ProfileColdStart(benchmark::State& state) {
  TestSupport::CSilenceStdout quiet;
  Solid::CModeSolveSettings settings;
  settings.pipeline = Solid::ProfileSettings(Cad::kInitialProfileWidth);
  settings.pipeline.iteration = {1e-10, 5000};
  settings.pipeline.exact_iteration = {1e-10, 100};
  settings.modes = Solid::kProfileFirstModes;
  double wall = 0.0;
  for (auto _ : state) {
    Solid::ModeSolveResult result;
    std::string error;
    const Clock::time_point start = Clock::now();
    if (!Solid::SolveModes(Cad::InitialProfileOutline(), settings, result, error, false)) {
      state.SkipWithError(error.c_str());
      return;
    }
    wall += SecondsSince(start);
    state.SetIterationTime(result.eigen_seconds);
  }
  state.counters["whole_ms"] = 1000.0 * wall / static_cast<double>(state.iterations());
}

// Of the cold start: the numeric factorisation of the profile's matrix alone.
void BM_ProfileFactor(benchmark::State& state) {
  TestSupport::CSilenceStdout quiet;
  Solid::CSolidEigenPipeline pipeline(Solid::ProfileSettings(Cad::kInitialProfileWidth));
  pipeline.loop_ids.push_back(pipeline.cad.AddPolygonLoop(Cad::InitialProfileOutline(), 0));
  pipeline.Remesh();
  pipeline.BuildFields();
  pipeline.BuildPattern();
  pipeline.SetValueLinearSystem();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (!pipeline.FactorPreconditioner()) {
      state.SkipWithError("the factorisation failed");
      return;
    }
    state.SetIterationTime(SecondsSince(start));
  }
}

// Spectra's generalized shift-invert Lanczos (each solve by SimplicialLDLT,
// its factorisation included) on the same K and consistent M, the same modes.
void BM_ProfileColdStart_Spectra(benchmark::State& state) {
  TestSupport::CSilenceStdout quiet;
  Solid::CSolidEigenPipeline pipeline(Solid::ProfileSettings(Cad::kInitialProfileWidth));
  pipeline.loop_ids.push_back(pipeline.cad.AddPolygonLoop(Cad::InitialProfileOutline(), 0));
  pipeline.Remesh();
  pipeline.BuildFields();
  const TestSupport::CRawEigenProblem raw = TestSupport::AssembleRawProblem(pipeline);
  double f1 = 0.0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const Eigen::VectorXd lambda = TestSupport::SpectraGeneralizedLowestElastics(raw, Solid::kProfileFirstModes);
    state.SetIterationTime(SecondsSince(start));
    f1 = TestSupport::FrequencyOf(lambda[0]);
  }
  state.counters["f1_Hz"] = f1;
}

void RegisterBenchmarks() {
  benchmark::RegisterBenchmark("ProfileDragPass", BM_ProfileDragPass)->Unit(benchmark::kMillisecond)->UseManualTime();
  benchmark::RegisterBenchmark("ProfileDragStart", BM_ProfileDragStart)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark("ProfileSettleAfterRelease", BM_ProfileSettleAfterRelease)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark("ProfileColdStart", BM_ProfileColdStart)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark("ProfileFactor", BM_ProfileFactor)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark("ProfileColdStart_Spectra", BM_ProfileColdStart_Spectra)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(3);
}

void PrintSummary() {
  std::printf("\nThe profile mode on the initial 400 x 20 x 50 profile (10-node tetrahedra, consistent mass)\n");
  std::printf("%-44s %12s %12s %s\n", "figure", "measured", "target", "");
  const auto row = [](const char* what, double value, double target, const char* unit, bool lower_is_met = true) {
    const bool met = lower_is_met ? value <= target : value >= target;
    std::printf("%-44s %9.1f %-2s %9.1f %-2s %s\n", what, value, unit, target, unit, met ? "met" : "NOT met");
  };
  if (const Bench::CRunFigures* drag = Bench::FindRun("ProfileDragPass")) {
    row("drag pass (one idle pass while dragging)", drag->time, kDragPassTargetMs, "ms");
    std::printf("  (on the drag mesh, %.0f unknowns)\n", drag->Counter("unknowns"));
  }
  if (const Bench::CRunFigures* start = Bench::FindRun("ProfileDragStart"))
    row("a drag's first pass (onto the drag mesh)", start->time, kDragPassTargetMs, "ms");
  if (const Bench::CRunFigures* settle = Bench::FindRun("ProfileSettleAfterRelease")) {
    row("release to the three partials settled", settle->time, kSettleTargetMs, "ms");
    std::printf("  (%.1f idle passes; the partials' solve alone %.1f ms)\n", settle->Counter("passes"),
                settle->Counter("partials_ms"));
  }
  const Bench::CRunFigures* ours = Bench::FindRun("ProfileColdStart");
  const Bench::CRunFigures* spectra = Bench::FindRun("ProfileColdStart_Spectra");
  if (ours != nullptr && spectra != nullptr) {
    std::printf("cold start, %d modes: ours %.1f ms (with mesh and assembly %.1f ms), Spectra %.1f ms\n",
                Solid::kProfileFirstModes, ours->time, ours->Counter("whole_ms"), spectra->time);
    row("cold start, ours / Spectra", ours->time / spectra->time, kColdStartTargetRatio, "x");
    if (const Bench::CRunFigures* factor = Bench::FindRun("ProfileFactor"))
      std::printf("  (of ours, the numeric factorisation %.1f ms, once per cold start)\n", factor->time);
  }
}

[[maybe_unused]] const bool kHooked = Bench::SetHooks({RegisterBenchmarks, PrintSummary});

}  // namespace
