// What the analysis costs the shell: one idle pass (FollowMshToCad_ifNeeded +
// IdleStep) during a drag and when quiet, at element lengths 10, 5 and 2.5 (the
// program keeps 10) and in the accuracy mode (10-node tetrahedra), and the time from the last drag step until the
// published pitch is within 1 cent of the rebuild's settled value. The table at the end prints each figure beside its
// target.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "analysis/AnalysisResponsive_SolidEigen3DExt.h"
#include "analysis/solid/Overtones.h"
#include "bench/main/BenchMain.h"
#include "cad/InitialBar.h"
#include "tests/analysis/AnalysisDriver.h"
#include "tests/support/SilenceStdout.h"

namespace {

using AnalysisDriver::VertexAt;
using Com::CVector2D;
using Clock = std::chrono::steady_clock;

// The accuracy mode's row of the tables (on its own mesh).
constexpr double kAccuracyMode = 0.0;
// Element lengths of the linear elements, then the accuracy mode.
const double kLengths[] = {10.0, 5.0, 2.5, kAccuracyMode};

std::string Name(const char* what, double elen) {
  char buf[64];
  if (elen == kAccuracyMode)
    std::snprintf(buf, sizeof buf, "%s/accuracy", what);
  else
    std::snprintf(buf, sizeof buf, "%s/elen=%g", what, elen);
  return buf;
}

// The initial bar meshed at elen (or in the accuracy mode), solved, and its
// pitch settled.
void StartBar(CAnalysisResponsive_SolidEigen3DExt& analysis, double elen) {
  analysis.BuildInitialModel();
  if (elen == kAccuracyMode) {
    analysis.SetAccurateSettle(false);  // the drag mesh alone: no worker beside the timed passes
    analysis.SetAccuracyMode(true);
  } else {
    analysis.elem_length = elen;
    analysis.RebuildAll();
  }
  // Finer linear meshes cost up to seconds per pass: a few passes are enough to time one.
  AnalysisDriver::SettleFrequency(analysis, 1e-6, elen >= 10.0 || elen == kAccuracyMode ? 100 : 3);
}

size_t TetCount(const CAnalysisResponsive_SolidEigen3DExt& analysis) {
  size_t n = 0;
  for (const auto& array : analysis.pipeline.mesh3d.tet_arrays) n += array.elems.size();
  return n;
}

// One idle pass after a drag step of the vertex at (15, 0) by 0.25 (out and back on
// alternate passes); the pointer event itself (MovePicked) is not timed.
void BM_IdlePassDragging(benchmark::State& state, double elen) {
  TestSupport::CSilenceStdout quiet;
  CAnalysisResponsive_SolidEigen3DExt analysis;
  StartBar(analysis, elen);
  const unsigned id_v = VertexAt(analysis, CVector2D(15, 0));
  bool out = false;
  int rebuilds = 0;
  for (auto _ : state) {
    const CVector2D from(out ? 15.25 : 15.0, 0), to(out ? 15.0 : 15.25, 0);
    out = !out;
    analysis.MovePicked(Cad::CAD_VERTEX, id_v, from, to, -1.0);
    if (!analysis.is_mesh_moved && !analysis.is_mesh_remeshed) ++rebuilds;
    const Clock::time_point start = Clock::now();
    AnalysisDriver::IdlePass(analysis);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["tets"] = static_cast<double>(TetCount(analysis));
  state.counters["rebuilds"] = rebuilds;
}

// One idle pass with nothing changed: two more iteration steps.
void BM_IdlePassQuiet(benchmark::State& state, double elen) {
  TestSupport::CSilenceStdout quiet;
  CAnalysisResponsive_SolidEigen3DExt analysis;
  StartBar(analysis, elen);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    AnalysisDriver::IdlePass(analysis);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["tets"] = static_cast<double>(TetCount(analysis));
}

// A drag of the vertex at (15, 0) to (25, 0) in 20 steps with idle passes between,
// the button released with the last step, then idle passes until the pitch is
// within 1 cent of the settled pitch of a fresh analysis rebuilt on the dragged
// outline: passes and milliseconds after the last drag step.
void BM_ResettleAfterDrag(benchmark::State& state) {
  TestSupport::CSilenceStdout quiet;
  CAnalysisResponsive_SolidEigen3DExt reference;
  reference.BuildInitialModel();
  std::vector<CVector2D> dragged_outline;
  {
    CAnalysisResponsive_SolidEigen3DExt probe;
    probe.BuildInitialModel();
    AnalysisDriver::Drag(probe, Cad::CAD_VERTEX, VertexAt(probe, CVector2D(15, 0)), CVector2D(15, 0), CVector2D(25, 0),
                         20);
    dragged_outline = AnalysisDriver::OutlinePoints(probe);
  }
  AnalysisDriver::SetOutline(reference, dragged_outline);
  AnalysisDriver::SettleFrequency(reference, 1e-7, 400);
  const double target = reference.Frequency();

  double passes = 0, ms = 0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CAnalysisResponsive_SolidEigen3DExt analysis;
    analysis.BuildInitialModel();
    AnalysisDriver::SettleFrequency(analysis, 1e-6, 100);
    const unsigned id_v = VertexAt(analysis, CVector2D(15, 0));
    for (int step = 1; step <= 20; ++step) {
      const CVector2D from(15.0 + 0.5 * (step - 1), 0), to(15.0 + 0.5 * step, 0);
      analysis.MovePicked(Cad::CAD_VERTEX, id_v, from, to, -1.0);
      if (step < 20) AnalysisDriver::IdlePass(analysis);
    }
    analysis.RequestRemesh();  // the button is released with the last step
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    int n = 0;
    do {
      AnalysisDriver::IdlePass(analysis);
      ++n;
    } while (std::fabs(AnalysisDriver::Cents(analysis.Frequency(), target)) >= 1.0 && n < 1000);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(elapsed);
    passes += n;
    ms += 1000.0 * elapsed;
    ++runs;
  }
  state.counters["passes"] = passes / runs;
  state.counters["ms"] = ms / runs;
  state.counters["target_Hz"] = target;
}

// The idle pass that solves the overtones of the settled initial bar: the
// block iteration on the outline's own mesh, in one call (Solid::COvertones),
// so the frame it falls in is the longest of the overtone solve.
void BM_OvertonePass(benchmark::State& state, bool accuracy) {
  TestSupport::CSilenceStdout quiet;
  CAnalysisResponsive_SolidEigen3DExt analysis;
  analysis.BuildInitialModel();
  analysis.SetAccurateSettle(false);  // the drag mesh alone: no worker beside the timed passes
  if (accuracy) analysis.SetAccuracyMode(true);
  Solid::CPipelineSettings settings = analysis.ModeSettings();
  settings.elem_length = analysis.elem_length;
  Solid::COvertones overtones;
  for (auto _ : state) {
    overtones.Solve(Cad::InitialBarOutline(), settings);
    state.SetIterationTime(overtones.Seconds());
  }
  state.counters["modes"] = static_cast<double>(overtones.Frequencies().size());
}

void RegisterBenchmarks() {
  for (bool accuracy : {false, true})
    benchmark::RegisterBenchmark(accuracy ? "OvertonePass/accuracy" : "OvertonePass/elen=10", BM_OvertonePass, accuracy)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  for (double elen : kLengths) {
    benchmark::RegisterBenchmark(Name("IdlePassDragging", elen).c_str(), BM_IdlePassDragging, elen)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    benchmark::RegisterBenchmark(Name("IdlePassQuiet", elen).c_str(), BM_IdlePassQuiet, elen)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
  benchmark::RegisterBenchmark("ResettleAfterDrag/elen=10", BM_ResettleAfterDrag)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(5);
}

void PrintSummary() {
  std::printf("\nOne idle pass (FollowMshToCad_ifNeeded + IdleStep), beside its target\n");
  std::printf("%-8s %7s %14s %14s %12s %12s %10s\n", "elen", "tets", "dragging ms", "quiet ms", "drag us/tet",
              "quiet us/tet", "target ms");
  for (double elen : kLengths) {
    // The run unit is milliseconds.
    const Bench::CRunFigures* drag = Bench::FindRun(Name("IdlePassDragging", elen));
    const Bench::CRunFigures* still = Bench::FindRun(Name("IdlePassQuiet", elen));
    if (drag == nullptr || still == nullptr) continue;
    const double tets = drag->Counter("tets");
    const char* target = elen == 10.0 ? "< 1" : (elen == 2.5 || elen == kAccuracyMode ? "< 16" : "-");
    char label[16] = "accuracy";
    if (elen != kAccuracyMode) std::snprintf(label, sizeof label, "%g", elen);
    std::printf("%-8s %7.0f %14.3f %14.3f %12.3f %12.3f %10s\n", label, tets, drag->time, still->time,
                1000.0 * drag->time / tets, 1000.0 * still->time / tets, target);
  }
  for (const char* run : {"OvertonePass/elen=10", "OvertonePass/accuracy"}) {
    const Bench::CRunFigures* pass = Bench::FindRun(run);
    if (pass == nullptr) continue;
    std::printf("\nWorst frame of the overtone solve (%s): %.1f ms in one idle pass (frame budget 16 ms)\n", run,
                pass->time);
  }
  const Bench::CRunFigures* resettle = Bench::FindRun("ResettleAfterDrag/elen=10");
  if (resettle != nullptr) {
    std::printf("\nFrom the last drag step to within 1 cent of the rebuild's pitch (%.4f Hz), elen 10\n",
                resettle->Counter("target_Hz"));
    std::printf("  %.1f idle passes, %.2f ms (target <= 500 ms)\n", resettle->Counter("passes"),
                resettle->Counter("ms"));
  }
}

[[maybe_unused]] const bool kHooked = Bench::SetHooks({RegisterBenchmarks, PrintSummary});

}  // namespace
