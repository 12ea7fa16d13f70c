#ifndef TARNWICK_ANALYSIS_SOLID_PITCHSETTLING_H
#define TARNWICK_ANALYSIS_SOLID_PITCHSETTLING_H

#include "analysis/solid/SolidEigenSolve.h"

// When the pitch of the inverse iteration counts as settled, and what the window
// shows and sounds meanwhile. One rule for the readout, the tone and the rest of
// the idle loop: an estimate is settled when the step that produced it moved it
// by less than kSettledRelativeChange (relative) and every solve of that step
// converged. The first estimate of a new system (a rebuild, a reset, a mode
// switch) has nothing to compare with and is never settled.

namespace Solid {

constexpr double kSettledRelativeChange = 1e-7;

enum EPitchState {
  PITCH_NONE,      // no solid, or no estimate yet: nothing to show or sound
  PITCH_SETTLING,  // the estimate is still moving
  PITCH_SETTLED,   // the settled rule holds for the last estimate
};

// True when the step ran to the end (EIGEN_STEP_DONE) with at least one solve
// and every solve reached its ratio.
bool StepSolvesConverged(const CEigenStepReport& step);

// The settled rule: previous_hz and current_hz positive and finite,
// |current - previous| < kSettledRelativeChange * current, and the step's
// solves converged.
bool IsSettledStep(double previous_hz, double current_hz, const CEigenStepReport& step);

// Follows the estimates of one analysis, step after step.
class CPitchSettling {
 public:
  // A new system: the next estimate has nothing to compare with, and the
  // sounded pitch is silent until an estimate settles. The last settled value
  // stays for display (LastSettled).
  void Restart();
  // The estimate frequency_hz that step just published (NaN: no pitch).
  EPitchState Observe(double frequency_hz, const CEigenStepReport& step);

  EPitchState State() const { return state; }
  bool IsSettled() const { return state == PITCH_SETTLED; }
  // The last estimate observed; NaN when there is none.
  double Live() const { return live; }
  // The last settled value, across restarts; NaN before the first.
  double LastSettled() const { return last_settled; }
  // What the tone may sound: the last value settled since the last Restart
  // (held while a drag moves the estimate); NaN before one settled and
  // while there is no pitch.
  double Sounded() const { return sounded; }
  // Settled values since construction (each new one counts once).
  long SettledCount() const { return settled_count; }

 private:
  double previous = kNoValue();
  double live = kNoValue();
  double last_settled = kNoValue();
  double sounded = kNoValue();
  long settled_count = 0;
  EPitchState state = PITCH_NONE;

  static double kNoValue();
};

}  // namespace Solid

#endif
