#ifndef TARNWICK_APP_SHELL_STRUCKBAR_H
#define TARNWICK_APP_SHELL_STRUCKBAR_H

#include <cstdint>
#include <vector>

// The sound of the bar struck once: its partials at their exact frequencies,
// each dying away exponentially, so the user hears the pitch itself rather
// than the whole-hertz interaction beep.

struct BarPartial {
  double frequency_hz;
  double amplitude;  // relative to full scale, 0..1
  double decay_s;    // time for the partial to fall to 1/e
};

constexpr double kStruckBarSeconds = 1.5;

// The partials of a bar whose lowest mode is f1_hz, with overtones_hz (modes
// 2, 3, ... when known) mixed in quieter and dying faster, as a struck bar's
// upper modes do. Inaudible frequencies are left out; empty when f1 is.
std::vector<BarPartial> StruckBarPartials(double f1_hz, const std::vector<double>& overtones_hz);

// duration_s of the partials at sample_rate_hz: a 2 ms rise, the decays, and
// a 5 ms fade at the end so the sound does not click. The phase of every
// sample is computed from its index in double precision: the frequency is
// exact to far below a hundredth of a cent. Empty for no partials or a
// non-positive duration or rate.
std::vector<int16_t> SynthesizeStruckBar(const std::vector<BarPartial>& partials, double duration_s,
                                         int sample_rate_hz);

// Starts playing samples on the tone's device from a thread of its own and
// returns at once. False (nothing started) while an earlier strike still plays.
// The thread is joined at exit.
bool StrikeInBackground(std::vector<int16_t> samples);

#endif
