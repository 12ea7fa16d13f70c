#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tuning/NoteName.h"

TEST(NoteName, NearestEqualTemperedNoteWithOctaveAndCents) {
  struct Case {
    double frequency;
    double a4;
    const char* name;
    double cents;
    double tolerance;
  };
  const Case cases[] = {
      {440.0, 440.0, "A4", 0.0, 1e-12},
      {261.63, 440.0, "C4", 0.0, 0.05},
      {466.16, 440.0, "A#4", 0.0, 0.02},
      {880.0, 440.0, "A5", 0.0, 1e-12},
      {27.5, 440.0, "A0", 0.0, 1e-12},
      {16.351597831287414, 440.0, "C0", 0.0, 1e-9},
      {15.0, 440.0, "B-1", -49.36, 0.01},  // below C0 the octave goes negative
      {8.175798915643707, 440.0, "C-1", 0.0, 1e-9},
      {4186.009044809578, 440.0, "C8", 0.0, 1e-9},
      {1046.5, 440.0, "C6", 0.0, 0.01},
      {830.61, 440.0, "G#5", 0.0, 0.02},
      // A quarter tone above A4 is 452.893 Hz: just below it stays A4 at almost
      // +50, just above it is A#4 at almost -50.
      {452.89, 440.0, "A4", 49.99, 0.01},
      {452.9, 440.0, "A#4", -49.97, 0.01},
      // Another reference: 442 is A4 there, 440 about 7.85 cents flat of it.
      {442.0, 442.0, "A4", 0.0, 1e-12},
      {440.0, 442.0, "A4", -7.85, 0.01},
      {262.8, 442.0, "C4", 0.0, 0.15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frequency) + " at " + std::to_string(c.a4));
    const Tuning::Note note = Tuning::NearestNote(c.frequency, c.a4);
    EXPECT_EQ(note.name, c.name);
    EXPECT_NEAR(note.cents, c.cents, c.tolerance);
    EXPECT_GE(note.cents, -50.0);
    EXPECT_LT(note.cents, 50.0);
  }
}

TEST(NoteName, FrequenciesWithoutPitchHaveNoNote) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double f : {0.0, -440.0, std::nan(""), inf, -inf}) {
    SCOPED_TRACE(f);
    const Tuning::Note note = Tuning::NearestNote(f, 440.0);
    EXPECT_EQ(note.name, "");
    EXPECT_EQ(note.cents, 0.0);
  }
  // The extremes of the double range still get a note.
  EXPECT_FALSE(Tuning::NearestNote(std::numeric_limits<double>::max(), 440.0).name.empty());
  EXPECT_FALSE(Tuning::NearestNote(std::numeric_limits<double>::denorm_min(), 440.0).name.empty());
}
