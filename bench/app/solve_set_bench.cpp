// A whole instrument: tarnwick-solve --set on 52 bars in accuracy mode (10-node
// tetrahedra), the initial bar's outline with its length scaled down a quarter
// tone per bar, solved on one thread and on every core. After the run a table
// prints both wall times and the speed-up beside the core count.

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/solve/SolveTool.h"
#include "bench/main/BenchMain.h"
#include "cad/InitialBar.h"

namespace {

constexpr int kBars = 52;

// The set file of the 52 bars, written once into a fresh folder.
const std::string& SetFile() {
  static const std::string file = [] {
    const std::string dir = "/tmp/tarnwick_set_bench_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0777);
    std::ofstream set(dir + "/set.csv");
    set << "name,file\n";
    for (int i = 0; i < kBars; ++i) {
      const double scale = std::pow(2.0, -i / 48.0);  // lengths from 200 down to about 94
      const std::string name = "bar_" + std::to_string(i + 1) + ".txt";
      std::ofstream outline(dir + "/" + name);
      outline.precision(17);
      for (const Com::CVector2D& p : Cad::InitialBarOutline()) outline << p.x << " " << p.y * scale << "\n";
      set << "bar " << i + 1 << "," << name << "\n";
    }
    return dir + "/set.csv";
  }();
  return file;
}

// range(0): threads, 0 for one per core.
void BM_SolveSet(benchmark::State& state) {
  const std::string jobs = std::to_string(state.range(0) > 0 ? state.range(0) : std::thread::hardware_concurrency());
  for (auto _ : state) {
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    const int status = Solve::RunSolveTool({"--set", SetFile(), "--order", "2", "-j", jobs}, out, err);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (status != Solve::EXIT_OK) {
      state.SkipWithError(err.str().c_str());
      return;
    }
  }
  state.counters["threads"] = std::stod(jobs);
}
BENCHMARK(BM_SolveSet)->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void PrintSummary() {
  const Bench::CRunFigures* serial = Bench::FindRun("BM_SolveSet/1");
  const Bench::CRunFigures* parallel = Bench::FindRun("BM_SolveSet/0");
  if (serial == nullptr || parallel == nullptr) return;
  std::printf("\n%d bars, accuracy mode (10-node tetrahedra), wall time:\n", kBars);
  std::printf("  1 thread:   %7.2f s\n", serial->time);
  std::printf("  %2.0f threads: %7.2f s\n", parallel->Counter("threads"), parallel->time);
  std::printf("  speed-up:   %7.2f (of %.0f cores)\n", serial->time / parallel->time, parallel->Counter("threads"));
}

[[maybe_unused]] const bool kHooked = Bench::SetHooks({nullptr, PrintSummary});

}  // namespace
