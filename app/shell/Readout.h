#ifndef TARNWICK_APP_SHELL_READOUT_H
#define TARNWICK_APP_SHELL_READOUT_H

#include "app/shell/PanelLayout.h"
#include "view/Box3D.h"
#include "view/ViewCamera.h"

// The window as a tuner, beside the design's panels and called from the
// shell's callbacks:
//  - the readout (ReadoutText.h) in the bands of the middle panel above and
//    below the solid, which lies along the panel and is fitted to its width;
//  - the note names on the keys and a cents bar (-50 .. +50) in the strip
//    under the keyboard;
//  - the pitch the interaction beep may sound (the settled one) and the
//    struck-bar sound of key space;
//  - the rest: once the analysis rests the idle callback is taken off and a
//    timer redraws at up to 60 frames per second; any event puts it back.
// The state behind these (A4, what the 'a' key asked for) is this file's own.

// Pitch reference of the note names, hertz (--a4).
void SetTunerA4(double a4_hz);
double TunerA4();

// Draws the readout, the key labels and the cents bar over the panels of
// layout (after the keyboard, before the picture). Also sounds the new pitch
// once it has settled after the 'a' key. Restores the GL state it changes.
void DrawTuner(const PanelLayout& layout);

// The pitch the interaction beep may sound: the last settled one since the
// last rebuild, held while a drag moves the estimate; NaN while none.
double TonePitch();
// The pitch the keyboard lights, shown hertz: the settled one once known (the
// accuracy mode's graded partial 1), else the live estimate; NaN: no pitch.
double LitPitch();

// Key space: the struck bar at the current settled pitch (true: handled).
// Key 'a' is noted (false: the shell switches the mode), so that the new
// pitch sounds once it settles.
bool OnTunerKey(unsigned char key);

// Fits the middle panel's camera to the outline's box laid along the panel
// (TurnSolidPanel), the bar filling most of the panel's width.
void FitSolidPanelCamera(Com::View::CViewCamera& camera, const Com::View::CBox3D& box);
// Multiplies the model-view matrix by the quarter turn that lays the bar along
// the panel; called after the panel camera's view transform, before the spin.
void TurnSolidPanel();

// The rest schedule: StartFrameTimer once the callbacks are registered;
// WakeIdle on every input event; AfterIdlePass at the end of the idle callback.
void StartFrameTimer();
void WakeIdle();
void AfterIdlePass();

#endif
