#ifndef TARNWICK_APP_SHELL_KEYBOARDPANEL_H
#define TARNWICK_APP_SHELL_KEYBOARDPANEL_H

// Draws the one-octave keyboard into the current viewport with the key of
// `semitone` (0..11, see Tuning::SemitoneIndex) lit; any other value lights none.
// Both matrices and the enable flags are restored.
void DrawKeyboardPanel(int semitone);

#endif
