#ifndef TARNWICK_TESTS_APP_TONEANALYSIS_H
#define TARNWICK_TESTS_APP_TONEANALYSIS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reading back what the program sent to the capture sound device.

// Samples of a raw capture file: signed 16-bit little-endian mono. Empty when unreadable.
std::vector<int16_t> ReadCapturedSamples(const std::string& path);

// Frequency (Hz) of a sine burst from its rising zero crossings, interpolated
// between samples; the 2 ms fades at both ends are left out. 0 with fewer than
// two crossings.
double EstimateBurstHz(const std::vector<int16_t>& samples, double sample_rate);

// Frequency (Hz) of the strongest spectral peak of samples: the largest bin of
// a zero-padded FFT (Hann window), refined to the maximum of the sine fit's
// energy (the spectrum evaluated at any frequency) within one bin of it by a
// golden-section search. Exact to far below 0.01 cent for a sine or a decaying
// sine of a second or more. 0 for fewer than 64 samples.
double StrongestPeakHz(const std::vector<int16_t>& samples, double sample_rate);

// Least-squares fit of a sine A sin + B cos at frequency f to samples[first,
// first + count): the f within guess_hz * (1 +- 1 %) of best fit. For a burst
// of constant amplitude (its fades left out) it is exact to the sample
// rounding.
double FitSineHz(const std::vector<int16_t>& samples, std::size_t first, std::size_t count, double sample_rate,
                 double guess_hz);

// Ratio of the RMS of the last to the first quarter of samples: below 1 for a
// sound that dies away.
double QuarterRmsRatio(const std::vector<int16_t>& samples);

#endif
