// tone_probe FILE BURST_SAMPLES: splits a raw tone capture into bursts of
// BURST_SAMPLES samples and prints "bursts N" (or "partial" when the capture
// is not a whole number of bursts), then "burst I HZ" for each, for the desktop
// tests' shell scripts.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ToneAnalysis.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tone_probe FILE BURST_SAMPLES\n");
    return 2;
  }
  const std::vector<int16_t> samples = ReadCapturedSamples(argv[1]);
  const long burst = std::atol(argv[2]);
  if (burst <= 0) return 2;
  if (samples.size() % burst != 0) {
    std::printf("partial %zu\n", samples.size());
    return 1;
  }
  const size_t count = samples.size() / burst;
  std::printf("bursts %zu\n", count);
  for (size_t i = 0; i < count; ++i) {
    const std::vector<int16_t> one(samples.begin() + i * burst, samples.begin() + (i + 1) * burst);
    std::printf("burst %zu %.1f\n", i, EstimateBurstHz(one, 48000));
  }
  return 0;
}
