#ifndef TARNWICK_APP_SHELL_TONERULE_H
#define TARNWICK_APP_SHELL_TONERULE_H

// When the pitch is sounded: while the mouse was used within the last second,
// a 15 ms tone at most every 100 ms. Times are clock milliseconds.

constexpr int kToneDurationMs = 15;
constexpr long long kToneInteractionWindowMs = 1000;
constexpr long long kToneIntervalMs = 100;

// True when a tone is due at now_ms, given the last mouse event and the last tone.
bool ShouldSoundTone(long long now_ms, long long last_interaction_ms, long long last_tone_ms);

#endif
