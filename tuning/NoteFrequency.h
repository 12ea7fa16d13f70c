#ifndef TARNWICK_TUNING_NOTEFREQUENCY_H
#define TARNWICK_TUNING_NOTEFREQUENCY_H

#include <string>

// Target notes as a bar maker writes them: the note name NearestNote prints
// ("A4", "F#5", "C-1"), also with a flat ("Bb4" is "A#4"), and how far a
// frequency lies from one.

namespace Tuning {

// Reads a note name: a letter A-G, an optional '#' or 'b', an octave from -1 to
// 10. False, semitones untouched, for anything else. semitones counts equal-
// tempered steps from A4 (C4 is -9, C5 is 3).
bool ParseNoteName(const std::string& text, int& semitones_from_a4);

// The equal-tempered frequency semitones_from_a4 steps from A4 = a4_hz (hertz).
double NoteFrequency(int semitones_from_a4, double a4_hz);

// How far frequency_hz lies above reference_hz, in cents (negative below). Not a
// number unless both are positive and finite.
double CentsAbove(double frequency_hz, double reference_hz);

}  // namespace Tuning

#endif
