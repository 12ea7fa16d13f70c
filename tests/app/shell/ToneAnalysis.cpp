#include "ToneAnalysis.h"

#include <fstream>
#include <iterator>

std::vector<int16_t> ReadCapturedSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                      (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return samples;
}

double EstimateBurstHz(const std::vector<int16_t>& s, double sample_rate) {
  // The fades end in silence: their last sample would count as a crossing.
  const size_t fade = static_cast<size_t>(sample_rate) / 500;
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = fade + 1; i + fade < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double t = (i - 1) + static_cast<double>(-s[i - 1]) / (s[i] - s[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  return crossings < 2 ? 0 : (crossings - 1) * sample_rate / (last - first);
}
