/*
 * Compares clock distances strictly: a tone exactly 100 ms after the last waits.
 */
#include "app/shell/ToneRule.h"

#include <cstdlib>

bool ShouldSoundTone(long long now_ms, long long last_interaction_ms, long long last_tone_ms) {
  return std::llabs(now_ms - last_interaction_ms) < kToneInteractionWindowMs &&
         std::llabs(last_tone_ms - now_ms) > kToneIntervalMs;
}
