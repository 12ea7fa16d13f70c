#ifndef TARNWICK_BENCH_MAIN_BENCHMAIN_H
#define TARNWICK_BENCH_MAIN_BENCHMAIN_H

// The one main of every benchmark executable (BenchMain.cpp, library
// benchmain). It runs the benchmarks the command line selects through the
// display the command line asks for (--benchmark_format), keeps every run's
// figures for the tables, and calls the executable's hooks around the run:
//
//   register   before the command line is read (benchmarks made at run time)
//   run        the selected benchmarks; their figures go into Runs()
//   summary    after the run: the executable's tables, each figure beside its
//              reference or target
//
// An executable installs its hooks from a namespace-scope initialiser:
//   [[maybe_unused]] const bool kHooked = Bench::SetHooks({Register, PrintSummary});
#include <map>
#include <string>

namespace Bench {

// The executable's hooks; either may be null.
struct CHooks {
  void (*register_benchmarks)() = nullptr;
  void (*print_summary)() = nullptr;
};

// Installs the hooks (the last call wins). Returns true, for the initialiser.
bool SetHooks(const CHooks& hooks);

// One benchmark's figures as the display reported them.
struct CRunFigures {
  double time = 0.0;                       // adjusted real time per iteration, in the run's unit
  std::map<std::string, double> counters;  // the user counters
  // The counter's value; NaN when the run has no such counter.
  double Counter(const std::string& name) const;
};

// The figures of the runs so far, by registered name (without the suffixes the
// library appends, such as "/manual_time" or "/iterations:5"): a repeated
// benchmark's median, else its run. Runs that did no iteration or stopped with
// an error are left out.
const std::map<std::string, CRunFigures>& Runs();

// The figures of the named run, or nullptr when it did not run.
const CRunFigures* FindRun(const std::string& name);

}  // namespace Bench

#endif
