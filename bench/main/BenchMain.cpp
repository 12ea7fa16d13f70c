/*
 * Runs the registered benchmarks through a reporter that passes everything on to the library's
 * display and also keeps the time and counters of each accepted run by name. A benchmark file
 * hands in its hooks through SetHooks during static initialization, before main reads them. The
 * summary hook is called after the runs, so it can look up the kept figures with FindRun.
 */
#include "bench/main/BenchMain.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <vector>

namespace Bench {

namespace {

// Built on the first call, which can come from another file's static initializer, so the order of
// initialization between files does not matter.
CHooks& Hooks() {
  static CHooks hooks;
  return hooks;
}

std::map<std::string, CRunFigures>& MutableRuns() {
  static std::map<std::string, CRunFigures> runs;
  return runs;
}

// The registered name of a run: the function name with its arguments.
std::string RegisteredName(const benchmark::BenchmarkReporter::Run& run) {
  // Leaves out suffixes such as /iterations:1, so a lookup for BM_SolveSet/1 finds its run.
  std::string name = run.run_name.function_name;
  if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
  return name;
}

// Shows the runs through the display the command line chose and keeps their figures.
class CFiguresReporter : public benchmark::BenchmarkReporter {
 public:
  CFiguresReporter() : display(*benchmark::CreateDefaultDisplayReporter()) {}

  bool ReportContext(const Context& context) override { return display.ReportContext(context); }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With repetitions the median is kept and the single runs are passed over; without them the
      // one run counts.
      const bool is_median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool is_single = run.run_type == Run::RT_Iteration && run.iterations > 0 && run.repetitions <= 1;
      if ((!is_median && !is_single) || run.error_occurred) continue;
      CRunFigures& figures = MutableRuns()[RegisteredName(run)];
      figures.time = run.GetAdjustedRealTime();
      for (const auto& counter : run.counters) figures.counters[counter.first] = counter.second.value;
    }
    display.ReportRuns(runs);
  }

  void Finalize() override { display.Finalize(); }

 private:
  benchmark::BenchmarkReporter& display;  // the library's, not owned
};

}  // namespace

double CRunFigures::Counter(const std::string& name) const {
  const auto it = counters.find(name);
  return it == counters.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
}

bool SetHooks(const CHooks& hooks) {
  Hooks() = hooks;
  return true;
}

const std::map<std::string, CRunFigures>& Runs() { return MutableRuns(); }

// Gives nullptr for a benchmark that was filtered out or ended in an error.
const CRunFigures* FindRun(const std::string& name) {
  const auto it = MutableRuns().find(name);
  return it == MutableRuns().end() ? nullptr : &it->second;
}

}  // namespace Bench

int main(int argc, char** argv) {
  const Bench::CHooks hooks = Bench::Hooks();
  if (hooks.register_benchmarks != nullptr) hooks.register_benchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Built after Initialize, so that the display it creates follows the command line's flags.
  Bench::CFiguresReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (hooks.print_summary != nullptr) hooks.print_summary();
  benchmark::Shutdown();
  return 0;
}
