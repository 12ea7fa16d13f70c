// tarnwick-tune from the flat 400 x 20 x 50 profile (f1 364.86 model Hz) to
// f1 = C#3 (138.591 at A4 = 440) with ratios 1:4:10, the tool's defaults
// (symmetric pairs, height >= 2), run in-process once with the fine-mesh
// check, each point's mode iteration warm-started from the last point's
// modes, and again with --cold-starts (every point from the pseudo-random
// start, the figure before warm starts); once with the fit continued on the
// fine mesh (--fine); to 0.8 x the flat bar's f1 (291.89), which the bounds
// put out of reach (exit 1, hundreds of cents off); and the rosewood-like
// case, warm and cold. The summary prints the tool's report (with its block
// steps and single-vector solves) and the row: time beside the target of 60 s
// on one core, solves, and the final deviations beside the tolerances. For
// one core run it as
//   OMP_NUM_THREADS=1 taskset -c 0 build/bench/app/tune_bench
// (the Cholesky factor's kernels use every core OpenMP gives them).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/tune/TuneTool.h"
#include "bench/main/BenchMain.h"

namespace {

constexpr double kTargetSeconds = 60.0;

// The published beam-design case in real units: rosewood-like, E 17.96 GPa,
// G 6.75 GPa (nu = E / (2 G) - 1), rho 837.19 kg/m^3, 300 x 19.15 mm, width
// 60, nine bottom vertices, to 300 Hz with 4.0 and 9.8.
const char* const kRosewoodDesign = R"({"format": 1, "name": "rosewood 300 Hz", "unit": "mm",
 "material": {"E": 17.96e9, "nu": 0.33037037037037037, "rho": 837.19}, "order": 2,
 "mode": "profile", "width": 60, "targets": [1, 4.0, 9.8],
 "outline": [[-150, 0], [-120, 0], [-90, 0], [-60, 0], [-30, 0], [0, 0], [30, 0], [60, 0], [90, 0],
             [120, 0], [150, 0], [150, 19.15], [75, 19.15], [0, 19.15], [-75, 19.15], [-150, 19.15]]})";

struct CTuneCase {
  const char* title;
  bool is_rosewood;  // the design above, else the initial profile
  const char* target;
  const char* mesh_option;  // "--check-fine", "--fine" or nullptr
  int expected_status;      // 0: tuned; 1: out of reach
  bool cold_starts;         // --cold-starts: every point from the pseudo-random start (the figure before warm starts)
};
const CTuneCase kCases[] = {
    {"flat 400 x 20 x 50 -> f1 C#3 (138.591), ratios 1:4:10", false, "C#3", "--check-fine", 0, false},
    {"flat 400 x 20 x 50 -> f1 C#3 (138.591), ratios 1:4:10, --cold-starts (before)", false, "C#3", "--check-fine", 0,
     true},
    {"flat 400 x 20 x 50 -> f1 C#3 (138.591), ratios 1:4:10, --fine", false, "C#3", "--fine", 0, false},
    {"flat 400 x 20 x 50 -> f1 0.8 x flat (291.89), ratios 1:4:10", false, "291.89", nullptr, 1, false},
    {"rosewood 300 x 19.15 x 60 mm (flat f1 1000.09 Hz) -> 300 Hz, ratios 1:4:9.8", true, "300", "--check-fine", 0,
     false},
    {"rosewood 300 x 19.15 x 60 mm (flat f1 1000.09 Hz) -> 300 Hz, ratios 1:4:9.8, --cold-starts (before)", true, "300",
     "--check-fine", 0, true},
};
constexpr int kCaseCount = sizeof kCases / sizeof kCases[0];

struct CTuneRow {
  int status = -1;
  double seconds = 0.0;
  std::string report;
  std::string progress_tail;
};
CTuneRow g_rows[kCaseCount];

void BM_Tune(benchmark::State& state) {
  const CTuneCase& c = kCases[state.range(0)];
  CTuneRow& g_row = g_rows[state.range(0)];
  const std::string out_file = "/tmp/tune_bench_" + std::to_string(getpid()) + ".tarnwick.json";
  const std::string design = "/tmp/tune_bench_rosewood_" + std::to_string(getpid()) + ".tarnwick.json";
  std::vector<std::string> args = {"--target", c.target, "--out", out_file};
  if (c.is_rosewood) {
    std::FILE* file = std::fopen(design.c_str(), "w");
    if (file == nullptr) {
      state.SkipWithError("cannot write the rosewood design");
      return;
    }
    std::fputs(kRosewoodDesign, file);
    std::fclose(file);
    args.insert(args.begin(), design);
  } else {
    args.insert(args.end(), {"--ratios", "1:4:10"});
  }
  if (c.cold_starts) args.push_back("--cold-starts");
  for (auto _ : state) {
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    if (c.mesh_option != nullptr) args.push_back(c.mesh_option);
    g_row.status = Tune::RunTuneTool(args, out, err);
    g_row.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_row.report = out.str();
    const std::string text = err.str();
    const std::size_t last = text.rfind("iteration ");
    g_row.progress_tail = last == std::string::npos ? text : text.substr(last);
  }
  state.counters["seconds"] = g_row.seconds;
  state.counters["status"] = g_row.status;
  for (const char* suffix : {".tarnwick.json", ".tarnwick.json.bak", ".svg", ".dxf", ".csv"})
    std::remove((out_file.substr(0, out_file.size() - 14) + suffix).c_str());
  if (c.is_rosewood) std::remove(design.c_str());
}
BENCHMARK(BM_Tune)->DenseRange(0, kCaseCount - 1)->Iterations(1)->Unit(benchmark::kSecond);

void PrintSummary() {
  const char* threads = std::getenv("OMP_NUM_THREADS");
  for (int i = 0; i < kCaseCount; ++i) {
    const CTuneRow& row = g_rows[i];
    if (row.status < 0) continue;
    std::printf("\n%s (OMP_NUM_THREADS=%s)\n", kCases[i].title, threads ? threads : "unset: not one core");
    std::printf("%s", row.report.c_str());
    std::printf("last progress: %s", row.progress_tail.c_str());
    std::printf("run time %.1f s (target < %.0f s: %s), exit %d (expected %d: %s)\n", row.seconds, kTargetSeconds,
                row.seconds < kTargetSeconds ? "met" : "NOT met", row.status, kCases[i].expected_status,
                row.status == kCases[i].expected_status ? "as expected" : "NOT as expected");
  }
}

[[maybe_unused]] const bool kHooked = Bench::SetHooks({nullptr, PrintSummary});

}  // namespace
