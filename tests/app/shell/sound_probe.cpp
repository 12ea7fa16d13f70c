// sound_probe bursts FILE | sound_probe strike FILE FIRST_SAMPLE: reads a raw
// capture of the program's sound (signed 16-bit mono, 48 kHz) for the desktop
// tests' shell scripts.
//   bursts  splits it into 15 ms bursts and prints "burst I HZ" for each, the
//           frequency of a sine fitted to its middle (fades left out), to a
//           ten-thousandth of a hertz; "partial N" when it does not split.
//   strike  from sample FIRST_SAMPLE on: "strike SAMPLES PEAK_HZ DECAY", the
//           strongest spectral peak and the RMS ratio of the last to the
//           first quarter.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ToneAnalysis.h"

int main(int argc, char** argv) {
  constexpr double kRate = 48000.0;
  constexpr std::size_t kBurst = 720, kFade = 96;
  if (argc >= 3 && std::strcmp(argv[1], "bursts") == 0) {
    const std::vector<int16_t> s = ReadCapturedSamples(argv[2]);
    if (s.size() % kBurst != 0) {
      std::printf("partial %zu\n", s.size());
      return 1;
    }
    std::printf("bursts %zu\n", s.size() / kBurst);
    for (std::size_t i = 0; i < s.size() / kBurst; ++i) {
      const std::vector<int16_t> one(s.begin() + i * kBurst, s.begin() + (i + 1) * kBurst);
      const double guess = EstimateBurstHz(one, kRate);
      std::printf("burst %zu %.4f\n", i, FitSineHz(one, kFade, kBurst - 2 * kFade, kRate, guess));
    }
    return 0;
  }
  if (argc >= 4 && std::strcmp(argv[1], "strike") == 0) {
    const std::vector<int16_t> all = ReadCapturedSamples(argv[2]);
    const std::size_t first = std::strtoul(argv[3], nullptr, 10);
    if (first >= all.size()) {
      std::printf("strike 0 0 0\n");
      return 1;
    }
    const std::vector<int16_t> s(all.begin() + first, all.end());
    std::printf("strike %zu %.5f %.4f\n", s.size(), StrongestPeakHz(s, kRate), QuarterRmsRatio(s));
    return 0;
  }
  std::fprintf(stderr, "usage: sound_probe bursts FILE | sound_probe strike FILE FIRST_SAMPLE\n");
  return 2;
}
