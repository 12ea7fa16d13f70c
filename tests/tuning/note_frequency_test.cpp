/*
 * Checks the reading of note names as semitones from A4, and the conversion of semitones to
 * frequencies and of frequency pairs to cents. Names printed by the nearest-note function are read
 * back to show that the two directions agree.
 */
#include "tuning/NoteFrequency.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tuning/NoteName.h"

namespace {

TEST(NoteFrequency, NamesReadAsTheNearestNoteWritesThem) {
  // The octave number changes at C, not at A: C4 is -9, so Cb4 is -10, the same pitch as B3.
  const struct {
    const char* name;
    int semitones;
  } kNames[] = {{"A4", 0},    {"C4", -9},  {"C5", 3},    {"F#5", 9},  {"Bb4", 1}, {"A#4", 1},
                {"Cb4", -10}, {"B3", -10}, {"C-1", -69}, {"G10", 70}, {"E#4", -4}};
  for (const auto& c : kNames) {
    SCOPED_TRACE(c.name);
    int semitones = 99;
    ASSERT_TRUE(Tuning::ParseNoteName(c.name, semitones));
    EXPECT_EQ(semitones, c.semitones);
  }
  // Every name NearestNote prints reads back to a frequency within half a cent.
  for (double f = 20.0; f < 20000.0; f *= 1.037) {
    // A factor of 1.037 is about 63 cents, so successive samples fall at different offsets from
    // their nearest notes.
    const Tuning::Note note = Tuning::NearestNote(f, 442.0);
    int semitones = 0;
    ASSERT_TRUE(Tuning::ParseNoteName(note.name, semitones)) << note.name;
    EXPECT_NEAR(Tuning::CentsAbove(f, Tuning::NoteFrequency(semitones, 442.0)), note.cents, 1e-6) << note.name;
  }
  for (const char* bad : {"", "H4", "a4", "A", "A#", "A##4", "A4 ", "A-0", "A-2", "A11", "A123", "Ab-"}) {
    int semitones = 99;
    EXPECT_FALSE(Tuning::ParseNoteName(bad, semitones)) << bad;
    // A refused name must leave the caller's value as it was.
    EXPECT_EQ(semitones, 99);
  }
}

TEST(NoteFrequency, CentsNeedTwoPositiveFrequencies) {
  EXPECT_DOUBLE_EQ(Tuning::NoteFrequency(12, 440.0), 880.0);
  EXPECT_DOUBLE_EQ(Tuning::CentsAbove(880.0, 440.0), 1200.0);
  EXPECT_DOUBLE_EQ(Tuning::CentsAbove(440.0, 880.0), -1200.0);
  for (double bad : {0.0, -440.0, double(INFINITY), double(NAN)}) {
    EXPECT_TRUE(std::isnan(Tuning::CentsAbove(bad, 440.0))) << bad;
    EXPECT_TRUE(std::isnan(Tuning::CentsAbove(440.0, bad))) << bad;
  }
}

}  // namespace
