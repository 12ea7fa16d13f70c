// The settings of tarnwick-solve --order 2 and the meshes they were chosen
// from: each solves the reference bars' first three modes (the tool's block
// iteration, consistent mass) and the companion mesh of their error bars, and
// the summary prints every mode in cents from the converged solid beside its
// target, with the error bar and the times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/solid/DiscretisationError.h"
#include "analysis/solid/ModeSolve.h"
#include "analysis/solid/SolidEigenPipeline.h"
#include "bench/main/BenchMain.h"
#include "tests/support/ReferenceBars.h"
#include "tests/support/SilenceStdout.h"

namespace {

// A mesh of the table: element length, layers through the thickness, and the
// side ratio of the grading (0: the uniform mesh).
struct CMeshChoice {
  double elem_length;
  int layers;
  // Also picks the base settings in SettingsOf; the summary prints 3 as "1/3" and 0 as "-".
  double side_ratio;
};
// A row's position here is both the benchmark's second argument and its index in g_rows. The count
// is taken with sizeof, so rows can be added without touching the loops.
const CMeshChoice kChoices[] = {
    {8.0, 1, 0.0}, {4.0, 2, 0.0}, {4.0, 4, 0.0}, {3.0, 2, 0.0}, {2.0, 2, 0.0}, {2.0, 3, 0.0},
    {4.0, 2, 2.0}, {4.0, 2, 3.0}, {4.0, 2, 4.0}, {4.0, 3, 3.0}, {6.0, 2, 6.0}, {8.0, 3, 6.0},
};

// A positive side ratio starts from the graded settings and replaces their ratio; zero starts from
// the consistent-mass settings and leaves their grading as it is.
Solid::CPipelineSettings SettingsOf(const CMeshChoice& choice) {
  Solid::CPipelineSettings settings =
      choice.side_ratio > 0.0 ? Solid::GradedAccuracySettings() : Solid::ConsistentMassSettings();
  settings.elem_length = choice.elem_length;
  // The height comes from the base settings chosen above: a height of 4 in 2 layers gives a layer
  // length of 2.
  settings.layer_length = settings.height / choice.layers;
  if (choice.side_ratio > 0.0) settings.grading.side_ratio = choice.side_ratio;
  return settings;
}

struct CRow {
  // Zero marks a choice that has no finished run, and PrintSummary leaves such rows out.
  long unknowns = 0;
  double cents[3] = {NAN, NAN, NAN};
  double bars[3] = {NAN, NAN, NAN};
  double solve_s = NAN;
  double bar_s = NAN;
};
// RegisterBenchmarks gives both vectors their full length before any run, because the benchmark
// assigns by index and never grows them.
std::vector<CRow> g_rows[2];  // by reference bar, one row per choice

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// range(0): the reference bar; range(1): the mesh choice.
void BM_OrderTwoSettings(benchmark::State& state) {
  const TestSupport::CReferenceBar bar = TestSupport::ReferenceBars()[state.range(0)];
  const CMeshChoice& choice = kChoices[state.range(1)];
  // Filled locally and stored only after the loop, so a run that stops with an error leaves the
  // table's row as it was.
  CRow row;
  for (auto _ : state) {
    Solid::CModeSolveSettings solve;
    Solid::ModeSolveResult result;
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    if (!TestSupport::SolveReferenceBar(bar, SettingsOf(choice), solve, result, error)) {
      // SkipWithError does not leave the loop by itself; the return does, and it also bypasses the
      // store into g_rows.
      state.SkipWithError(error.c_str());
      return;
    }
    row.solve_s = Seconds(t0);
    const auto t1 = std::chrono::steady_clock::now();
    std::vector<double> bars;
    {
      // Output is silenced only inside this block, while the error bars are estimated.
      TestSupport::CSilenceStdout quiet;
      if (!Solid::EstimateErrorBars(bar.outline, solve, result, bars, error)) {
        state.SkipWithError(error.c_str());
        return;
      }
    }
    row.bar_s = Seconds(t1);
    // Manual timing needs this call in each iteration. The reported time is the solve plus the
    // error bars, without the conversion to cents below.
    state.SetIterationTime(row.solve_s + row.bar_s);
    row.unknowns = result.unknowns;
    for (int k = 0; k < 3; ++k) {
      row.cents[k] =
          TestSupport::CentsAbove(Tuning::FrequencyOfEigenvalue(result.eigenvalues[k], bar.units), bar.reference_hz[k]);
      row.bars[k] = bars[k];
    }
  }
  // With repetitions the function runs again for the same arguments, and the last finished run is
  // the one the table shows.
  g_rows[state.range(0)][state.range(1)] = row;
}

void RegisterBenchmarks() {
  const int choices = static_cast<int>(sizeof kChoices / sizeof kChoices[0]);
  for (std::vector<CRow>& rows : g_rows) rows.assign(choices, CRow());
  // Two bars by twelve choices register 24 benchmarks under one name, told apart by their
  // arguments.
  for (int b = 0; b < 2; ++b)
    for (int c = 0; c < choices; ++c)
      benchmark::RegisterBenchmark("BM_OrderTwoSettings", BM_OrderTwoSettings)
          ->Args({b, c})
          ->UseManualTime()
          ->Unit(benchmark::kSecond)
          ->Iterations(1);
}

// Reads g_rows rather than Bench::Runs(), since the cents and error bars are kept only there.
void PrintSummary() {
  const int choices = static_cast<int>(sizeof kChoices / sizeof kChoices[0]);
  for (int b = 0; b < 2; ++b) {
    const TestSupport::CReferenceBar bar = TestSupport::ReferenceBars()[b];
    std::printf(
        "\n%s, consistent mass: cents from the converged %.3f / %.3f / %.3f Hz (targets 1 / 1 / 2), "
        "error bars, solve and error-bar times\n",
        bar.name, bar.reference_hz[0], bar.reference_hz[1], bar.reference_hz[2]);
    std::printf("%5s %6s %5s | %8s | %7s %7s %7s | %6s %6s %6s | %7s %7s\n", "elen", "layers", "sides", "unknowns",
                "mode 1", "mode 2", "mode 3", "bar 1", "bar 2", "bar 3", "solve", "bar");
    for (int c = 0; c < choices; ++c) {
      const CRow& row = g_rows[b][c];
      if (row.unknowns == 0) continue;
      const CMeshChoice& choice = kChoices[c];
      char sides[16];
      // For a uniform mesh the format is "-" and the ratio argument goes unused, which printf
      // formatting allows.
      std::snprintf(sides, sizeof sides, choice.side_ratio > 0.0 ? "1/%g" : "-", choice.side_ratio);
      std::printf("%5g %6d %5s | %8ld | %+7.2f %+7.2f %+7.2f | %6.2f %6.2f %6.2f | %6.2fs %6.2fs\n", choice.elem_length,
                  choice.layers, sides, row.unknowns, row.cents[0], row.cents[1], row.cents[2], row.bars[0],
                  row.bars[1], row.bars[2], row.solve_s, row.bar_s);
    }
  }
  // The tool's settings are printed unmodified, with the layer count recovered as height over
  // layer length, the inverse of the step in SettingsOf.
  const Solid::CPipelineSettings tool = Solid::GradedAccuracySettings();
  std::printf("tarnwick-solve --order 2: element length %g, %g layers, sides 1/%g\n", tool.elem_length,
              tool.height / tool.layer_length, tool.grading.side_ratio);
}

[[maybe_unused]] const bool kHooked = Bench::SetHooks({RegisterBenchmarks, PrintSummary});

}  // namespace
