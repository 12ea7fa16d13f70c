/*
 * Reads a raw sound capture into samples and measures its pitch and how it dies away. The
 * zero-crossing estimate works on the samples directly, while the two sine-fit estimates share one
 * search: GoldenMax narrows a frequency interval by comparing FitEnergy at two inner points.
 * StrongestPeakHz finds that interval itself with a windowed FFT, whereas FitSineHz depends on the
 * caller's guess. No state is kept between calls, and the measuring functions return 0 for input
 * too short to measure.
 */
#include "ToneAnalysis.h"

#include <cmath>
#include <complex>
#include <fstream>
#include <iterator>

std::vector<int16_t> ReadCapturedSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // An odd trailing byte is dropped: 5 bytes give 2 samples.
  std::vector<int16_t> samples(bytes.size() / 2);
  // Unsigned bytes keep a low byte of 0x80 or more from sign-extending over the high one; FE FF
  // becomes 0xFFFE, which is -2.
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
  // Adding fade to i, rather than subtracting it from the size, avoids unsigned wrap-around when
  // the burst is shorter than its fades.
  for (size_t i = fade + 1; i + fade < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) {
      // Linear interpolation: a step from -100 to 300 crosses zero a quarter of a sample after i -
      // 1. The divisor is positive because the signs differ.
      const double t = (i - 1) + static_cast<double>(-s[i - 1]) / (s[i] - s[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  // N crossings enclose N - 1 periods: 11 crossings spanning 1000 samples at 44100 Hz give 441 Hz.
  return crossings < 2 ? 0 : (crossings - 1) * sample_rate / (last - first);
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// In-place radix-2 FFT; the size is a power of two.
void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  // Bit-reversal reordering: j counts with its bits mirrored, so for n = 8 index 1 swaps with 4.
  // The i < j test swaps each pair once.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2.0 * kPi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1.0;
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wk *= w;
      }
    }
  }
}

// Energy of the least-squares fit of A sin(wt) + B cos(wt) to s[first, first + count).
double FitEnergy(const std::vector<int16_t>& s, std::size_t first, std::size_t count, double sample_rate, double hz) {
  // Sums for the 2 x 2 normal equations. Time starts at 0 whatever first is, since the two
  // amplitudes absorb the phase.
  double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
  const double w = 2.0 * kPi * hz / sample_rate;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i), x = s[first + i];
    const double si = std::sin(w * t), co = std::cos(w * t);
    ss += si * si, cc += co * co, sc += si * co, xs += x * si, xc += x * co;
  }
  const double det = ss * cc - sc * sc;
  // Written as a negation so that a NaN determinant is refused too; at 0 Hz the sine sums vanish
  // and det is 0.
  if (!(det > 0)) return 0.0;
  const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
  return a * xs + b * xc;  // the fitted part's share of the signal energy
}

// The maximum of FitEnergy over [lo, hi] (one peak there).
double GoldenMax(const std::vector<int16_t>& s, std::size_t first, std::size_t count, double rate, double lo,
                 double hi) {
  const double g = 0.6180339887498949;
  // With this ratio one inner point of the old interval is also an inner point of the new one, so
  // each step needs only one new FitEnergy.
  double a = lo, b = hi, c = b - g * (b - a), d = a + g * (b - a);
  double fc = FitEnergy(s, first, count, rate, c), fd = FitEnergy(s, first, count, rate, d);
  for (int it = 0; it < 80 && b - a > 1e-7 * hi; ++it) {
    if (fc > fd) {
      b = d, d = c, fd = fc;
      c = b - g * (b - a);
      fc = FitEnergy(s, first, count, rate, c);
    } else {
      a = c, c = d, fc = fd;
      d = a + g * (b - a);
      fd = FitEnergy(s, first, count, rate, d);
    }
  }
  return 0.5 * (a + b);
}

}  // namespace

double StrongestPeakHz(const std::vector<int16_t>& s, double sample_rate) {
  if (s.size() < 64) return 0.0;
  std::size_t n = 1;
  while (n < 4 * s.size()) n <<= 1;
  std::vector<std::complex<double>> a(n);
  for (std::size_t i = 0; i < s.size(); ++i)
    a[i] = s[i] * (0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(s.size() - 1)));
  Fft(a);
  std::size_t best = 1;
  // Bin 0 is skipped as it holds the constant offset, and the upper half mirrors the lower for
  // real samples.
  for (std::size_t k = 1; k < n / 2; ++k)
    if (std::norm(a[k]) > std::norm(a[best])) best = k;
  const double bin = sample_rate / static_cast<double>(n);
  // One bin of the unpadded transform either side of the padded peak.
  const double width = sample_rate / static_cast<double>(s.size());
  return GoldenMax(s, 0, s.size(), sample_rate, best * bin - width, best * bin + width);
}

double FitSineHz(const std::vector<int16_t>& s, std::size_t first, std::size_t count, double sample_rate,
                 double guess_hz) {
  if (first + count > s.size() || count < 16) return 0.0;
  return GoldenMax(s, first, count, sample_rate, guess_hz * 0.99, guess_hz * 1.01);
}

double QuarterRmsRatio(const std::vector<int16_t>& s) {
  // Both quarters hold q samples, so the count cancels in the ratio; with 10 samples q is 2 and
  // the middle 6 are ignored.
  const std::size_t q = s.size() / 4;
  if (q == 0) return 0.0;
  double first = 0, last = 0;
  for (std::size_t i = 0; i < q; ++i) {
    first += static_cast<double>(s[i]) * s[i];
    last += static_cast<double>(s[s.size() - q + i]) * s[s.size() - q + i];
  }
  return first > 0 ? std::sqrt(last / first) : 0.0;
}
