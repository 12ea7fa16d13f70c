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
  CModeSolveSettings solve;
  solve.pipeline = settings;
  // As tarnwick-solve: the exact factor and tight solves, so the modes agree
  // with its table digit for digit.
  solve.pipeline.preconditioner = PRECONDITIONER_CHOLESKY;
  SetSettledSolveTolerances(solve.pipeline);
  solve.modes = kOvertoneModes;
  ModeSolveResult result;
  if (SolveModes(outline, solve, result, error, false)) {
    for (std::size_t i = 1; i < result.eigenvalues.size(); ++i)
      frequencies.push_back(std::sqrt(result.eigenvalues[i]) * kFrequencyFactor);
  }
  is_done = true;
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace Solid
