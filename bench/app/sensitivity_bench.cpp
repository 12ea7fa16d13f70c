// The sensitivities of the initial bar's three modes to all ten outline
// vertices (tarnwick-solve --sensitivity) beside one solve of the same modes,
// with the tool's settings, for linear and for 10-node tetrahedra. After the
// run a table prints both times and their ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "analysis/solid/ModeSensitivity.h"
#include "analysis/solid/ModeSolve.h"
#include "app/solve/ModeSolveSettings.h"
#include "app/solve/SolveOptions.h"
#include "bench/main/BenchMain.h"
#include "cad/InitialBar.h"
#include "tests/support/SilenceStdout.h"

namespace {

struct CTimes {
  double solve = 0.0;          // one SolveModes, seconds
  double sensitivities = 0.0;  // the derivatives of all vertices after the solve, seconds
  long unknowns = 0;
  int vertices = 0;
};
std::map<int, CTimes> g_times;  // by element order

// The tool's settings of --order 1 or 2 (element length 8 and one layer for 2).
Solid::CModeSolveSettings ToolSettings(int order) {
  Solve::SolveOptions options;
  options.order = order;
  if (order == 2) options.element_length = 8.0;
  std::string error;
  Solve::SettleSolveOptions(options, error);
  return Solve::ModeSolveSettingsFor(options);
}

void BM_OneSolve(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  TestSupport::CSilenceStdout quiet;
  double total = 0.0;
  for (auto _ : state) {
    Solid::ModeSolveResult result;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    if (!Solid::SolveModes(Cad::InitialBarOutline(), ToolSettings(order), result, error, false)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    g_times[order].unknowns = result.unknowns;
  }
  g_times[order].solve = total / static_cast<double>(state.iterations());
}

void BM_AllVertexSensitivities(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  TestSupport::CSilenceStdout quiet;
  double total = 0.0;
  for (auto _ : state) {
    Solid::COutlineSensitivities result;
    std::string error;
    if (!Solid::OutlineSensitivities(Cad::InitialBarOutline(), ToolSettings(order), result, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(result.seconds);
    total += result.seconds;
    g_times[order].vertices = static_cast<int>(result.cents_per_unit.size());
  }
  g_times[order].sensitivities = total / static_cast<double>(state.iterations());
}

BENCHMARK(BM_OneSolve)->DenseRange(1, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllVertexSensitivities)->DenseRange(1, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintSummary() {
  std::printf(
      "\nInitial bar, three modes, the tool's settings: the sensitivities of all outline vertices "
      "(after the solve) beside one solve; times in ms\n");
  std::printf("%5s %8s %8s | %9s | %13s | %6s\n", "order", "unknowns", "vertices", "one solve", "sensitivities",
              "ratio");
  for (const auto& [order, t] : g_times) {
    if (t.solve <= 0.0 || t.sensitivities <= 0.0) continue;
    std::printf("%5d %8ld %8d | %9.3f | %13.3f | %6.2f\n", order, t.unknowns, t.vertices, t.solve * 1e3,
                t.sensitivities * 1e3, t.sensitivities / t.solve);
  }
  std::printf(
      "ratio = sensitivities of all vertices / one solve (no target; a finite-difference gradient of "
      "whole solves would cost about 2 x vertices = 20)\n");
}

[[maybe_unused]] const bool kHooked = Bench::SetHooks({nullptr, PrintSummary});

}  // namespace
