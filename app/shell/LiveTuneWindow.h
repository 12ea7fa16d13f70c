#ifndef TARNWICK_APP_SHELL_LIVETUNEWINDOW_H
#define TARNWICK_APP_SHELL_LIVETUNEWINDOW_H

#include <string>

#include "app/shell/ReadoutText.h"

// The tuner run live in the window's profile mode: key t fits the bottom
// heights to the target (f1 a note, the ratios the current preset) with the
// tuner of tarnwick-tune and its default bounds, step by step on screen.
//
// The solves run on a worker thread (Tune::CLiveTune): a point takes a whole
// solve on the profile mesh, most of a second, far too long for a frame or
// an idle pass, and the worker's pipelines share nothing with the window's.
// Each step it accepts is applied here on the window's thread through the
// CAD as a drag would apply it (the vertices placed, then the release), so
// the window's own analysis, readout and cut map follow the profile. Any key
// or mouse press stops the run at once, keeping the best step so far (the
// last applied); the worker finishes its solve in the background.
//
// The target: the design's "target" note when it has one; else, once f1 has
// settled, the note an octave and a half below it (a flat bar cut to
// 1 : 4 : 10 reaches f1 between about 0.30 and 0.42 of its own, and 2^-1.5 is
// 0.354, the middle of that band). Keys - and + step it by a semitone.

// The target's note from the design ("C#3"); ignored when it is no note.
void SetLiveTuneTarget(const std::string& note);

// Keys: while a run goes on, every key stops it (true, the key used up);
// in the profile mode t starts a run, - and + (or =) step the target.
bool OnLiveTuneKey(unsigned char key);

// A mouse press: while a run goes on it stops it (true: the press is used up).
bool StopLiveTuneByPress();

// From the idle pass and the frame timer: applies the newest step the worker
// published, and the release after it once the analysis follows it as a drag;
// says on standard error what each step and the end were.
void UpdateLiveTune();

// The readout's lines of the tuner (sets the default target once f1 has settled).
TuneReadoutInput CurrentTuneReadout();

// Before the analysis goes: stops a run and waits for its worker.
void EndLiveTune();

#endif
