/*
 * Solves one bar for its modes and reports them as frequencies. The options and the outline become
 * solver settings, the solver fills the eigenvalues, an optional companion solve adds the error
 * bars, and each eigenvalue is then converted with the options' units. The error bars need the
 * eigenvalues, so they come second, and both run under the one deadline set from the caller's
 * start.
 */
#include "app/solve/BarSolve.h"

#include <cmath>
#include <sstream>

#include "analysis/solid/DiscretisationError.h"
#include "analysis/solid/ProfilePartials.h"
#include "app/solve/ModeSolveSettings.h"

namespace Solve {

namespace {

// The deadline max_seconds after start; none for limits beyond a clock's range.
std::chrono::steady_clock::time_point DeadlineAfter(std::chrono::steady_clock::time_point start, double max_seconds) {
  // Written as a negation so that NaN also means no deadline. A billion seconds is 1e18
  // nanoseconds, which still fits a signed 64-bit tick count; much larger limits would overflow in
  // the cast below.
  if (!(max_seconds < 1e9)) return std::chrono::steady_clock::time_point::max();
  return start +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(max_seconds));
}

}  // namespace

bool SolveBar(const SolveOptions& options, const LoadedBar& bar, std::chrono::steady_clock::time_point start,
              bool with_matrices, BarSolution& solution, std::string& error, bool with_error_bars) {
  Solid::CModeSolveSettings settings = ModeSolveSettingsFor(options, bar.outline);
  settings.deadline = DeadlineAfter(start, options.max_seconds);
  const auto solve_start = std::chrono::steady_clock::now();
  std::string reason;
  const bool solved = options.profile
                          ? Solid::SolveProfileModes(bar.outline, settings, solution.result, solution.types, reason)
                          : Solid::SolveModes(bar.outline, settings, solution.result, reason, with_matrices);
  solution.error_cents.clear();
  if (solved && with_error_bars && Solid::UsesConsistentMass(settings.pipeline)) {
    // A profile's solve may have grown its modes to reach vertical bending 3:
    // the companion solves as many.
    Solid::CModeSolveSettings estimated = settings;
    estimated.modes = static_cast<int>(solution.result.eigenvalues.size());
    std::string estimate_failure;
    const double rate = options.profile ? Solid::kProfileConvergenceRate : Solid::kConvergenceRate;
    // A failed estimate leaves the solve valid: its reason is dropped and each mode gets NaN,
    // which keeps error_cents as long as the eigenvalues.
    if (!Solid::EstimateErrorBars(bar.outline, estimated, solution.result, solution.error_cents, estimate_failure,
                                  rate))
      solution.error_cents.assign(solution.result.eigenvalues.size(), std::nan(""));
  }
  // Taken before the failure check, so a failed solve reports its time too.
  solution.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - solve_start).count();
  if (!solved) {
    std::ostringstream text;
    if (solution.result.out_of_time)
      text << "out of time (--max-seconds " << options.max_seconds << "): " << reason;
    else
      text << "solve failed: " << reason;
    error = text.str();
    return false;
  }
  solution.frequencies.clear();
  for (std::size_t i = 0; i < solution.result.eigenvalues.size(); ++i) {
    const double f = Tuning::FrequencyOfEigenvalue(solution.result.eigenvalues[i], options.units);
    // The negated test refuses NaN along with zero, negative and infinite values. The message
    // counts modes from 1.
    if (!(std::isfinite(f) && f > 0.0)) {
      std::ostringstream text;
      text << "solve failed: mode " << i + 1 << " has no positive frequency (eigenvalue "
           << solution.result.eigenvalues[i] << ")";
      error = text.str();
      return false;
    }
    solution.frequencies.push_back(f);
  }
  return true;
}

}  // namespace Solve
