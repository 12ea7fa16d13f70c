/*
 * Solves for a bar's lowest modes in one blocking call and keeps those above the first, in hertz,
 * with the outcome and time taken.
 */
#include "analysis/solid/Overtones.h"

#include <chrono>
#include <cmath>

#include "analysis/solid/ModeSolve.h"

namespace Solid {

void COvertones::Clear() {
  is_done = false;
  frequencies.clear();
  error.clear();
}

void COvertones::Solve(const std::vector<Com::CVector2D>& outline, const CPipelineSettings& settings) {
  const auto start = std::chrono::steady_clock::now();
  Clear();
  // As tarnwick-solve, so the modes agree with its table digit for digit.
  const CModeSolveSettings solve = ExactSettledSolve(settings, kOvertoneModes);
  ModeSolveResult result;
  if (SolveModes(outline, solve, result, error, false)) {
    // Starts at 1 because entry 0 is the lowest mode, not an overtone: three eigenvalues give two
    // frequencies.
    for (std::size_t i = 1; i < result.eigenvalues.size(); ++i)
      frequencies.push_back(std::sqrt(result.eigenvalues[i]) * kFrequencyFactor);
  }
  is_done = true;
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace Solid
