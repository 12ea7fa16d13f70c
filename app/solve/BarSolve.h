#ifndef TARNWICK_APP_SOLVE_BARSOLVE_H
#define TARNWICK_APP_SOLVE_BARSOLVE_H

#include <chrono>
#include <string>
#include <vector>

#include "analysis/solid/ModeSolve.h"
#include "analysis/solid/ModeType.h"
#include "app/solve/BarInput.h"
#include "app/solve/SolveOptions.h"

// One bar's modes as tarnwick-solve reports them, for the single solve and for
// every bar of a set.

namespace Solve {

struct BarSolution {
  Solid::ModeSolveResult result;
  std::vector<double> frequencies;  // of the modes, lowest first: hertz with physical units, else the model's
  // The error bar of each mode in cents (Solid::EstimateErrorBars), with
  // --order 2; empty with linear tetrahedra. A mode whose estimate failed has NaN.
  std::vector<double> error_cents;
  double seconds = 0.0;  // wall-clock time of the solve, the error bars' included
  // The modes' kinds, for a profile (options.profile: solved until vertical
  // bending 3 is among them, Solid::SolveProfileModes); else empty.
  std::vector<Solid::CModeType> types;
};

// Solves the loaded bar with the options' settings, stopping at max_seconds
// after start; with_matrices also keeps K and M. With consistent mass and
// with_error_bars it estimates the error bars too (a companion solve; when it
// fails every bar is NaN, the modes stand). Prints the libraries'
// progress lines on std::cout (the caller silences them). False, with error "out of time
// (--max-seconds S): ..." (solution.result.out_of_time) or "solve failed: ...",
// also when a mode has no positive frequency.
bool SolveBar(const SolveOptions& options, const LoadedBar& bar, std::chrono::steady_clock::time_point start,
              bool with_matrices, BarSolution& solution, std::string& error, bool with_error_bars = true);

}  // namespace Solve

#endif
