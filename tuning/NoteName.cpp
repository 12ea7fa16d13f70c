#include "tuning/NoteName.h"

#include <cmath>

namespace Tuning {

Note NearestNote(double frequency_hz, double a4_hz) {
  if (!std::isfinite(frequency_hz) || !(frequency_hz > 0.0)) return {"", 0.0};
  // Logarithms first: the quotient of extreme frequencies would under- or overflow.
  const double semitones = 12.0 * (std::log2(frequency_hz) - std::log2(a4_hz));  // from A4
  if (!std::isfinite(semitones)) return {"", 0.0};
  const double nearest = std::floor(semitones + 0.5);
  // Semitones from C0: A4 is 4 * 12 + 9 above it. Finite doubles stay far inside
  // the range of long (at most about 12 * 2100 semitones either way).
  const long from_c0 = static_cast<long>(nearest) + 57;
  const long octave = from_c0 >= 0 ? from_c0 / 12 : -((11 - from_c0) / 12);
  const long pitch_class = from_c0 - 12 * octave;
  static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  return {std::string(kNames[pitch_class]) + std::to_string(octave), 100.0 * (semitones - nearest)};
}

}  // namespace Tuning
