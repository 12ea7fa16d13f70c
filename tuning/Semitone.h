#ifndef TARNWICK_TUNING_SEMITONE_H
#define TARNWICK_TUNING_SEMITONE_H

// Pitch class of a frequency on the one-octave keyboard: 0 is the class of
// 440 Hz, each step one equal-tempered semitone up, 11 the highest.

namespace Tuning {

// The key to light for frequency_hz: 0..11. A frequency that is not a positive
// finite number gives kNoSemitone, which lights no key.
int SemitoneIndex(double frequency_hz);

constexpr int kNoSemitone = -1;

// Semitone of each white key, left to right.
constexpr int kWhiteKeySemitones[7] = {0, 2, 4, 5, 7, 9, 11};

// The black keys: x range on the keyboard (white keys are 0.1 wide) and semitone.
struct BlackKey {
  double x_min;
  double x_max;
  int semitone;
};
constexpr BlackKey kBlackKeys[5] = {
    {0.07, 0.13, 1}, {0.17, 0.23, 3}, {0.37, 0.43, 6}, {0.47, 0.53, 8}, {0.57, 0.63, 10}};

}  // namespace Tuning

#endif
