// What the accuracy mode costs now that it settles on the graded mesh: the
// drag pass on the drag mesh (also while a cancelled worker winds down), the
// time from a release until the shown pitch is within a cent of the settled
// one, until the graded partials and until their error bars are known, and
// which drag mesh lies closer to the settled partials (HRZ-lumped or
// consistent mass on the mode's mesh). The table at the end prints each
// figure beside its target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/AnalysisResponsive_SolidEigen3DExt.h"
#include "analysis/solid/AccurateSolve.h"
#include "analysis/solid/ModeSolve.h"
#include "bench/main/BenchMain.h"
#include "cad/InitialBar.h"
#include "tests/analysis/AnalysisDriver.h"
#include "tests/support/SilenceStdout.h"

namespace {

using AnalysisDriver::VertexAt;
using Com::CVector2D;
using Clock = std::chrono::steady_clock;

constexpr double kDragPassTargetMs = 16.0;  // one frame at 60 frames per second
constexpr double kPitchTargetMs = 500.0;    // release to within kPitchCents of the settled pitch
constexpr double kPitchCents = 1.0;
constexpr double kSettleTimeoutS = 120.0;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The initial bar in the accuracy mode, at rest (its graded partials known).
void StartAccurate(CAnalysisResponsive_SolidEigen3DExt& analysis) {
  analysis.BuildInitialModel();
  analysis.SetAccuracyMode(true);
  const Clock::time_point start = Clock::now();
  while (!analysis.IsAtRest() && SecondsSince(start) < kSettleTimeoutS) AnalysisDriver::IdlePass(analysis);
}

// The pitch the readout shows: the graded partial 1 once settled, the
// companion's early pitch, else the drag mesh's estimate.
double ShownPitch(const CAnalysisResponsive_SolidEigen3DExt& analysis) {
  const Solid::CAccurateModes& modes = analysis.AccurateModes();
  if (modes.stage == Solid::ACCURATE_SETTLED) return modes.frequencies[0];
  if (modes.stage == Solid::ACCURATE_EARLY) return modes.early_hz;
  return analysis.Frequency();
}

// One idle pass after a drag step of the vertex at (15, 0) by 0.5 outward
// (and back on alternate passes); the pointer event is not timed. range(0) 1:
// the drag begins just after a release, while the worker solves, so that its
// first pass cancels it and the passes run beside the worker winding down;
// 2: the drag mesh as it was before the graded settle (SetAccurateSettle off).
void BM_AccuracyDragPass(benchmark::State& state) {
  TestSupport::CSilenceStdout quiet;
  CAnalysisResponsive_SolidEigen3DExt analysis;
  if (state.range(0) == 2) analysis.SetAccurateSettle(false);
  StartAccurate(analysis);
  const unsigned id = VertexAt(analysis, CVector2D(15, 0));
  if (state.range(0) == 1) {
    analysis.RequestRemesh();
    while (analysis.AccurateModes().stage == Solid::ACCURATE_NONE) AnalysisDriver::IdlePass(analysis);
  }
  bool out = true;
  std::vector<double> times;
  for (auto _ : state) {
    const double x = out ? 15.5 : 15.0;
    analysis.MovePicked(Cad::CAD_VERTEX, id, CVector2D(out ? 15.0 : 15.5, 0), CVector2D(x, 0), -1.0);
    out = !out;
    const Clock::time_point start = Clock::now();
    AnalysisDriver::IdlePass(analysis);
    const double seconds = SecondsSince(start);
    times.push_back(seconds);
    state.SetIterationTime(seconds);
  }
  // The first pass apart (the solid leaves its rest), then the rest's 95th percentile.
  state.counters["first_ms"] = 1000.0 * times.front();
  std::vector<double> rest(times.begin() + 1, times.end());
  std::sort(rest.begin(), rest.end());
  state.counters["p95_ms"] = 1000.0 * rest[static_cast<std::size_t>(0.95 * (rest.size() - 1))];
  state.counters["worst_ms"] = 1000.0 * rest.back();
}

// The release after a drag of the vertex at (15, 0) to (20, 0): idle passes
// until the analysis rests, with the time at which the shown pitch came within
// kPitchCents of the settled one (for good: no later pass leaves it), the
// graded partials were taken and their error bars.
struct CReleaseFigures {
  double pitch_ms = NAN, partials_ms = NAN, bars_ms = NAN;
  double drag_mesh_cents = NAN, early_cents = NAN;  // of the shown pitch before, against the settled
};
CReleaseFigures g_release;

void BM_ReleaseToSettled(benchmark::State& state) {
  TestSupport::CSilenceStdout quiet;
  double pitch = 0.0, partials = 0.0, bars = 0.0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CAnalysisResponsive_SolidEigen3DExt analysis;
    StartAccurate(analysis);
    const unsigned id = VertexAt(analysis, CVector2D(15, 0));
    if (!AnalysisDriver::Drag(analysis, Cad::CAD_VERTEX, id, CVector2D(15, 0), CVector2D(20, 0), 10)) {
      state.SkipWithError("the drag was refused");
      return;
    }
    analysis.RequestRemesh();
    state.ResumeTiming();
    struct CSeen {
      double t, hz;
      Solid::EAccurateStage stage;
    };
    std::vector<CSeen> seen;
    double partials_s = NAN;
    const Clock::time_point start = Clock::now();
    while (!analysis.IsAtRest() && SecondsSince(start) < kSettleTimeoutS) {
      AnalysisDriver::IdlePass(analysis);
      const double t = SecondsSince(start);
      seen.push_back({t, ShownPitch(analysis), analysis.AccurateModes().stage});
      if (std::isnan(partials_s) && analysis.AccurateModes().stage == Solid::ACCURATE_SETTLED) partials_s = t;
    }
    const double bars_s = SecondsSince(start);
    state.SetIterationTime(bars_s);
    if (analysis.AccurateModes().stage != Solid::ACCURATE_SETTLED) {
      state.SkipWithError("the graded solve did not settle");
      return;
    }
    const double settled = analysis.AccurateModes().frequencies[0];
    double within_s = 0.0;
    for (const CSeen& s : seen) {
      const double cents = std::fabs(AnalysisDriver::Cents(s.hz, settled));
      if (!(cents <= kPitchCents)) within_s = s.t;  // the last pass still outside
      if (s.stage == Solid::ACCURATE_NONE || s.stage == Solid::ACCURATE_RUNNING)
        g_release.drag_mesh_cents = AnalysisDriver::Cents(s.hz, settled);
      if (s.stage == Solid::ACCURATE_EARLY) g_release.early_cents = AnalysisDriver::Cents(s.hz, settled);
    }
    // The pass after the last one outside brought it within.
    for (const CSeen& s : seen)
      if (s.t > within_s) {
        within_s = s.t;
        break;
      }
    pitch += within_s;
    partials += partials_s;
    bars += bars_s;
    ++runs;
  }
  g_release.pitch_ms = 1000.0 * pitch / runs;
  g_release.partials_ms = 1000.0 * partials / runs;
  g_release.bars_ms = 1000.0 * bars / runs;
}

// The drag mesh's three modes, HRZ-lumped and consistent, in cents from the
// graded partials of the same outline (the initial bar).
double g_mesh_cents[2][3] = {{NAN, NAN, NAN}, {NAN, NAN, NAN}};  // [lumped, consistent][mode]

void BM_DragMeshChoice(benchmark::State& state) {
  TestSupport::CSilenceStdout quiet;
  const std::vector<CVector2D> outline = Cad::InitialBarOutline();
  for (auto _ : state) {
    const Solid::CModeSolveSettings graded = Solid::SettledSolveSettings(Solid::CPipelineSettings());
    Solid::ModeSolveResult settled;
    std::string error;
    if (!Solid::SolveModes(outline, graded, settled, error, false)) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (int mass = 0; mass < 2; ++mass) {
      Solid::CModeSolveSettings drag = graded;
      drag.pipeline = Solid::AccuracySettings();
      drag.pipeline.mass = mass == 0 ? Solid::MASS_LUMPED : Solid::MASS_CONSISTENT;
      drag.pipeline.iteration = graded.pipeline.iteration;
      drag.pipeline.exact_iteration = graded.pipeline.exact_iteration;
      Solid::ModeSolveResult result;
      if (!Solid::SolveModes(outline, drag, result, error, false)) {
        state.SkipWithError(error.c_str());
        return;
      }
      for (int k = 0; k < 3; ++k)
        g_mesh_cents[mass][k] = 600.0 * std::log2(result.eigenvalues[k] / settled.eigenvalues[k]);
    }
  }
}

void RegisterBenchmarks() {
  benchmark::RegisterBenchmark("AccuracyDragPass", BM_AccuracyDragPass)
      ->Arg(0)
      ->Arg(1)
      ->Arg(2)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(40);
  benchmark::RegisterBenchmark("ReleaseToSettled", BM_ReleaseToSettled)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(2);
  benchmark::RegisterBenchmark("DragMeshChoice", BM_DragMeshChoice)->Unit(benchmark::kMillisecond)->Iterations(1);
}

void PrintSummary() {
  std::printf(
      "\nThe accuracy mode on the initial bar (drag mesh: 10-node, HRZ-lumped, element length 8, one layer;\n"
      "settled: tarnwick-solve --order 2's graded consistent-mass solve on a worker thread)\n");
  std::printf("%-52s %12s %12s %s\n", "figure", "measured", "target", "");
  const auto row = [](const char* what, double value, double target, const char* unit) {
    std::printf("%-52s %9.1f %-2s %9.1f %-2s %s\n", what, value, unit, target, unit,
                value <= target ? "met" : "NOT met");
  };
  for (const char* name : {"AccuracyDragPass/0", "AccuracyDragPass/1", "AccuracyDragPass/2"}) {
    const Bench::CRunFigures* drag = Bench::FindRun(name);
    if (drag == nullptr) continue;
    const std::string what = name[17] == '0'   ? "drag pass"
                             : name[17] == '1' ? "drag pass beside a cancelled worker"
                                               : "drag pass, graded settle off";
    row((what + ", mean").c_str(), drag->time, kDragPassTargetMs, "ms");
    row((what + ", 95th percentile").c_str(), drag->Counter("p95_ms"), kDragPassTargetMs, "ms");
    row((what + ", the drag's first").c_str(), drag->Counter("first_ms"), kDragPassTargetMs, "ms");
    std::printf("  (the slowest after the first %.1f ms)\n", drag->Counter("worst_ms"));
  }
  if (Bench::FindRun("ReleaseToSettled") != nullptr) {
    row("release to the pitch within 1 cent of the settled", g_release.pitch_ms, kPitchTargetMs, "ms");
    std::printf("%-52s %9.1f ms\n", "release to the graded partials (settled)", g_release.partials_ms);
    std::printf("%-52s %9.1f ms\n", "release to their error bars (at rest)", g_release.bars_ms);
    std::printf("  (shown before the graded value: the drag mesh's %+.2f cents, the coarse mesh's early %+.2f)\n",
                g_release.drag_mesh_cents, g_release.early_cents);
  }
  if (Bench::FindRun("DragMeshChoice") != nullptr) {
    std::printf("drag mesh (length 8, one layer) in cents from the graded partials, modes 1 / 2 / 3:\n");
    std::printf("  HRZ-lumped mass  %+.2f / %+.2f / %+.2f   (the mode's drag mesh)\n", g_mesh_cents[0][0],
                g_mesh_cents[0][1], g_mesh_cents[0][2]);
    std::printf("  consistent mass  %+.2f / %+.2f / %+.2f\n", g_mesh_cents[1][0], g_mesh_cents[1][1],
                g_mesh_cents[1][2]);
  }
}

[[maybe_unused]] const bool kHooked = Bench::SetHooks({RegisterBenchmarks, PrintSummary});

}  // namespace
