#ifndef TARNWICK_APP_SHELL_TONE_H
#define TARNWICK_APP_SHELL_TONE_H

#include <cstdint>
#include <vector>

// The program's short blocking tone: the current pitch is sounded for a few
// milliseconds while the user works with the mouse.

// Lowest and highest frequency (Hz) that is sounded at all.
constexpr double kLowestAudibleHz = 20.0;
constexpr double kHighestAudibleHz = 20000.0;

// Sample rate (Hz) of the tone sent to the sound device: signed 16-bit mono.
constexpr int kToneSampleRate = 48000;

// True when frequency_hz is finite and within [kLowestAudibleHz, kHighestAudibleHz].
bool IsAudibleFrequency(double frequency_hz);

// Samples of a sine burst of frequency_hz lasting duration_ms at sample_rate_hz
// (duration_ms * sample_rate_hz / 1000 samples), with a linear fade in and out of
// 2 ms (or a quarter of the burst if shorter) so the burst does not click.
// Empty for a non-positive duration or rate or a frequency that is not audible.
std::vector<int16_t> SynthesizeToneBurst(double frequency_hz, int duration_ms, int sample_rate_hz);

enum class BeepResult {
  Played,    // the burst was written and drained
  Skipped,   // nothing to play: frequency not audible or duration not positive
  NoDevice,  // the sound device could not be opened
  Error      // the device failed while playing
};

// Plays frequency_hz for duration_ms and returns once it has been played.
// The device named by the environment variable TARNWICK_PCM (default "default")
// is opened on the first call and kept open between calls. Without a device, or
// for a frequency outside the audible range, it returns at once and prints nothing.
BeepResult Beep(double frequency_hz, int duration_ms);

// Closes the device Beep kept open (nothing when none is open) and frees ALSA's
// cached configuration, so that a program ends with nothing of ALSA's left; a
// later Beep opens the device afresh.
void CloseTone();

// Plays samples (signed 16-bit mono at kToneSampleRate) on Beep's device and
// returns once they have been played; Skipped for none. Safe from any thread:
// callers take turns, and a Beep asked for meanwhile is skipped.
BeepResult PlaySamples(const std::vector<int16_t>& samples);

// Name of the sound device Beep opens: $TARNWICK_PCM if set and non-empty, else "default".
const char* ToneDeviceName();

#endif
