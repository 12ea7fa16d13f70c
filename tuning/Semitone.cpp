#include "tuning/Semitone.h"

#include <cmath>

namespace Tuning {

int SemitoneIndex(double frequency_hz) {
  if (!std::isfinite(frequency_hz) || frequency_hz <= 0.0) return kNoSemitone;
  const double octaves = std::log2(frequency_hz / 440.0);
  // Frequencies so extreme that the octave fraction is meaningless have no pitch class.
  if (!std::isfinite(octaves)) return kNoSemitone;
  int semitone = static_cast<int>(std::floor(12.0 * (octaves - std::floor(octaves)) + 0.5));
  if (semitone == 12) semitone = 0;  // just below the next 440 Hz class rounds up to it
  return semitone;
}

}  // namespace Tuning
