#ifndef TARNWICK_TESTS_APP_TONEANALYSIS_H
#define TARNWICK_TESTS_APP_TONEANALYSIS_H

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

#endif
