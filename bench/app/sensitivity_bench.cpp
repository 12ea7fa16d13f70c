// The sensitivities of three modes to every outline vertex (tarnwick-solve
// --sensitivity) beside one solve of the same modes, with the tool's
// settings: the initial bar with linear and with 10-node tetrahedra, and a
// side profile (400 x 20, eleven vertices, 50 thick) with 10-node tetrahedra.
// After the run a table prints both times and their ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "analysis/solid/ModeSensitivity.h"
#include "analysis/solid/ModeSolve.h"
#include "app/solve/ModeSolveSettings.h"
#include "app/solve/SolveOptions.h"
#include "bench/main/BenchMain.h"
#include "cad/InitialBar.h"
#include "com/Vector2D.h"
#include "tests/support/SilenceStdout.h"

namespace {

struct CTimes {
  double solve = 0.0;          // one SolveModes, seconds
  double sensitivities = 0.0;  // the derivatives of all vertices after the solve, seconds
  long unknowns = 0;
  int vertices = 0;
};

struct CBenchCase {
  const char* name;
  int order;
  double thickness;
  std::vector<Com::CVector2D> outline;
};

// A side profile: 400 long, 20 high, points every 50 along the bottom edge.
std::vector<Com::CVector2D> ProfileOutline() {
  std::vector<Com::CVector2D> outline;
  for (int x = -200; x <= 200; x += 50) outline.push_back({static_cast<double>(x), 0.0});
  outline.push_back({200.0, 20.0});
  outline.push_back({-200.0, 20.0});
  return outline;
}

const CBenchCase kCases[] = {
    {"initial bar", 1, 4.0, Cad::InitialBarOutline()},
    {"initial bar", 2, 4.0, Cad::InitialBarOutline()},
    {"profile", 2, 50.0, ProfileOutline()},
};
std::map<int, CTimes> g_times;  // by case

// The tool's settings of the case (for --order 2 element length 8, one layer).
Solid::CModeSolveSettings ToolSettings(const CBenchCase& c) {
  Solve::SolveOptions options;
  options.order = c.order;
  options.thickness = c.thickness;
  if (c.order == 2) options.element_length = 8.0;
  std::string error;
  Solve::SettleSolveOptions(options, error);
  return Solve::ModeSolveSettingsFor(options);
}

void BM_OneSolve(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const CBenchCase& c = kCases[index];
  TestSupport::CSilenceStdout quiet;
  double total = 0.0;
  for (auto _ : state) {
    Solid::ModeSolveResult result;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    if (!Solid::SolveModes(c.outline, ToolSettings(c), result, error, false)) {
      state.SkipWithError(error.c_str());
      return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    g_times[index].unknowns = result.unknowns;
  }
  g_times[index].solve = total / static_cast<double>(state.iterations());
}

void BM_AllVertexSensitivities(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const CBenchCase& c = kCases[index];
  TestSupport::CSilenceStdout quiet;
  double total = 0.0;
  for (auto _ : state) {
    Solid::COutlineSensitivities result;
    std::string error;
    if (!Solid::OutlineSensitivities(c.outline, ToolSettings(c), result, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(result.seconds);
    total += result.seconds;
    g_times[index].vertices = static_cast<int>(result.cents_per_unit.size());
  }
  g_times[index].sensitivities = total / static_cast<double>(state.iterations());
}

BENCHMARK(BM_OneSolve)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllVertexSensitivities)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintSummary() {
  std::printf(
      "\nThree modes, the tool's settings: the sensitivities of all outline vertices (after the solve) beside "
      "one solve; times in ms\n");
  std::printf("%-12s %5s %8s %8s | %9s | %13s | %6s\n", "case", "order", "unknowns", "vertices", "one solve",
              "sensitivities", "ratio");
  for (const auto& [index, t] : g_times) {
    if (t.solve <= 0.0 || t.sensitivities <= 0.0) continue;
    std::printf("%-12s %5d %8ld %8d | %9.3f | %13.3f | %6.2f\n", kCases[index].name, kCases[index].order, t.unknowns,
                t.vertices, t.solve * 1e3, t.sensitivities * 1e3, t.sensitivities / t.solve);
  }
  std::printf(
      "ratio = sensitivities of all vertices / one solve (no target; differences of whole solves would cost "
      "2 solves per vertex)\n");
}

[[maybe_unused]] const bool kHooked = Bench::SetHooks({nullptr, PrintSummary});

}  // namespace
