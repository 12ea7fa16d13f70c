/*
 * Turns a note name into equal-tempered steps from A4, such steps into hertz, and a pair of
 * frequencies into cents.
 */
#include "tuning/NoteFrequency.h"

#include <cmath>
#include <limits>

namespace Tuning {

namespace {

// Semitones of the natural notes above C.
int NaturalAboveC(char letter) {
  switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return -1;
  }
}

}  // namespace

bool ParseNoteName(const std::string& text, int& semitones_from_a4) {
  if (text.empty()) return false;
  const int natural = NaturalAboveC(text[0]);
  if (natural < 0) return false;
  std::size_t at = 1;
  int accidental = 0;
  if (at < text.size() && (text[at] == '#' || text[at] == 'b')) accidental = text[at++] == '#' ? 1 : -1;
  const bool negative = at < text.size() && text[at] == '-';
  if (negative) ++at;
  const std::size_t digits = text.size() - at;
  // Refuses a missing octave here, since the loop below would pass it as 0; two digits at most
  // also keep octave from overflowing.
  if (digits < 1 || digits > 2) return false;
  int octave = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    octave = 10 * octave + (text[at] - '0');
  }
  if (negative) octave = -octave;
  // Negating 0 loses the sign, so "C-0" has to be caught through negative.
  if (octave < -1 || octave > 10 || (negative && octave == 0)) return false;
  // "Bb4" gives 11 - 1 - 9 + 0 = 1, and "C-1" gives 0 + 0 - 9 - 60 = -69.
  semitones_from_a4 = natural + accidental - NaturalAboveC('A') + 12 * (octave - 4);
  return true;
}

double NoteFrequency(int semitones_from_a4, double a4_hz) { return a4_hz * std::exp2(semitones_from_a4 / 12.0); }

double CentsAbove(double frequency_hz, double reference_hz) {
  const bool usable =
      frequency_hz > 0.0 && reference_hz > 0.0 && std::isfinite(frequency_hz) && std::isfinite(reference_hz);
  if (!usable) return std::numeric_limits<double>::quiet_NaN();
  // A ratio of 2, one octave, gives 1200.
  return 1200.0 * std::log2(frequency_hz / reference_hz);
}

}  // namespace Tuning
