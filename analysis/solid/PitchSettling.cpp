/*
 * Judges step by step whether a run of frequency estimates has come to rest. Observe compares each
 * estimate with the one before it, so Restart has to come between two systems, or the first new
 * estimate would be measured against the old one.
 */
#include "analysis/solid/PitchSettling.h"

#include <cmath>
#include <limits>

namespace Solid {

namespace {

bool IsPitch(double hz) { return std::isfinite(hz) && hz > 0.0; }

}  // namespace

bool StepSolvesConverged(const CEigenStepReport& step) {
  if (step.outcome != EIGEN_STEP_DONE || step.iteration.solves.empty()) return false;
  for (const LsSol::CPcgReport& solve : step.iteration.solves)
    if (solve.outcome != LsSol::PCG_CONVERGED) return false;
  return true;
}

bool IsSettledStep(double previous_hz, double current_hz, const CEigenStepReport& step) {
  if (!IsPitch(previous_hz) || !IsPitch(current_hz)) return false;
  return std::fabs(current_hz - previous_hz) < kSettledRelativeChange * current_hz && StepSolvesConverged(step);
}

double CPitchSettling::kNoValue() { return std::numeric_limits<double>::quiet_NaN(); }

void CPitchSettling::Restart() {
  previous = kNoValue();
  sounded = kNoValue();
  // live outlasts the restart, so a known pitch goes back to settling, not to none.
  state = IsPitch(live) ? PITCH_SETTLING : PITCH_NONE;
}

EPitchState CPitchSettling::Observe(double frequency_hz, const CEigenStepReport& step) {
  if (!IsPitch(frequency_hz)) {
    previous = live = sounded = kNoValue();
    state = PITCH_NONE;
    return state;
  }
  // Has to run before previous is overwritten, or the change would be zero.
  const bool is_settled = IsSettledStep(previous, frequency_hz, step);
  previous = live = frequency_hz;
  if (is_settled) {
    // Counts entries into the settled state: three settled steps in a row add one.
    if (state != PITCH_SETTLED) ++settled_count;
    last_settled = sounded = frequency_hz;
    state = PITCH_SETTLED;
  } else {
    state = PITCH_SETTLING;
  }
  return state;
}

}  // namespace Solid
