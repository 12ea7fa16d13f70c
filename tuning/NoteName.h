#ifndef TARNWICK_TUNING_NOTENAME_H
#define TARNWICK_TUNING_NOTENAME_H

#include <string>

// The nearest equal-tempered note of a frequency, with its octave in scientific
// pitch notation (A4 is the reference, C4 the C below it) and the deviation in
// cents. Sharps only: C C# D D# E F F# G G# A A# B.

namespace Tuning {

struct Note {
  std::string name;  // e.g. "G#5"; empty when the frequency has no pitch
  double cents;      // deviation from the note in [-50, +50); 0 when name is empty
};

// The note nearest to frequency_hz with A4 = a4_hz (both in hertz, a4_hz > 0).
// A frequency exactly between two notes belongs to the upper one, at -50 cents. A
// frequency that is not positive and finite has no note (empty name).
Note NearestNote(double frequency_hz, double a4_hz);

}  // namespace Tuning

#endif
