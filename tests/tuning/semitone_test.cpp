/*
 * Checks that a frequency maps to one of twelve keys counted from the 440 Hz class in any octave,
 * and that the two keyboard tables cover those keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tuning/Semitone.h"

TEST(SemitoneIndex, MapsFrequenciesToKeys) {
  struct Case {
    double hz;
    int key;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // 1000 Hz lies 14.2 semitones above 440 Hz, which rounds to 14 and wraps to 2.
  const Case cases[] = {
      {440.0, 0},
      {880.0, 0},
      {220.0, 0},   // octaves of the 440 Hz class
      {466.16, 1},  // one semitone up: the first black key
      {430.0, 0},   // rounds to 12 and wraps to 0
      {1000.0, 2},
      {523.25, 3},
      {415.3, 11},
      {0.0, Tuning::kNoSemitone},
      {-440.0, Tuning::kNoSemitone},
      {std::nan(""), Tuning::kNoSemitone},
      {inf, Tuning::kNoSemitone},
      {-inf, Tuning::kNoSemitone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    EXPECT_EQ(Tuning::SemitoneIndex(c.hz), c.key);
  }
}

TEST(SemitoneIndex, EveryKeyHasExactlyOnePlaceOnTheKeyboard) {
  // A key left out would count 0 and a doubled one 2.
  int seen[12] = {};
  for (int s : Tuning::kWhiteKeySemitones) ++seen[s];
  for (const Tuning::BlackKey& key : Tuning::kBlackKeys) ++seen[key.semitone];
  for (int s = 0; s < 12; ++s) EXPECT_EQ(seen[s], 1) << s;
}
