/*
 * Turns a bar's mode frequencies into a decaying sound and plays it without holding up the caller
 * for its length. StruckBarPartials gives each audible mode a level and a decay,
 * SynthesizeStruckBar sums them into 16-bit samples, and StrikeInBackground hands those to one
 * player whose worker thread calls PlaySamples. The player's atomic flag refuses a new strike
 * until the worker is done with the last.
 */
#include "app/shell/StruckBar.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <utility>

#include "app/shell/Tone.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPeak = 0.45;              // of full scale, for all partials together
constexpr double kFundamentalDecayS = 0.4;  // down to 2 % after 1.5 s
constexpr double kRiseS = 0.002;
constexpr double kFadeS = 0.005;

// The playing strike: one at a time, joined before the next and at exit.
class CStrikePlayer {
 public:
  ~CStrikePlayer() {
    if (worker.joinable()) worker.join();
  }
  bool Start(std::vector<int16_t> samples) {
    if (is_playing.load()) return false;
    // A finished worker stays joinable until joined, and assigning to a joinable std::thread would
    // terminate the program.
    if (worker.joinable()) worker.join();
    // Set before the thread starts, so that it cannot overwrite the worker's own false.
    is_playing = true;
    worker = std::thread([this, s = std::move(samples)] {
      PlaySamples(s);
      is_playing = false;
    });
    return true;
  }

 private:
  std::atomic<bool> is_playing{false};
  std::thread worker;
};

}  // namespace

std::vector<BarPartial> StruckBarPartials(double f1_hz, const std::vector<double>& overtones_hz) {
  std::vector<BarPartial> partials;
  if (!IsAudibleFrequency(f1_hz)) return partials;
  partials.push_back({f1_hz, 1.0, kFundamentalDecayS});
  for (double f : overtones_hz) {
    if (!IsAudibleFrequency(f)) continue;
    // Higher modes ring shorter (about as 1/f) and start quieter.
    const double ratio = f / f1_hz;
    // With f1 at 440 Hz, a mode at 1760 Hz has ratio 4: amplitude 0.125 and decay 0.1 s.
    partials.push_back({f, 0.5 / ratio, kFundamentalDecayS / ratio});
  }
  return partials;
}

std::vector<int16_t> SynthesizeStruckBar(const std::vector<BarPartial>& partials, double duration_s,
                                         int sample_rate_hz) {
  if (partials.empty() || !(duration_s > 0.0) || sample_rate_hz <= 0) return {};
  const size_t count = static_cast<size_t>(std::lround(duration_s * sample_rate_hz));
  double total = 0.0;
  for (const BarPartial& p : partials) total += p.amplitude;
  // Dividing by the summed amplitudes keeps even partials that all peak together within 0.45 *
  // 32767, about 14745, so they fit 16 bits.
  const double scale = total > 0.0 ? kPeak * 32767.0 / total : 0.0;
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / sample_rate_hz;
    double value = 0.0;
    for (const BarPartial& p : partials)
      value += p.amplitude * std::exp(-t / p.decay_s) * std::sin(kTwoPi * p.frequency_hz * t);
    double envelope = 1.0;
    if (t < kRiseS) envelope = t / kRiseS;
    const double left = static_cast<double>(count - 1 - i) / sample_rate_hz;
    if (left < kFadeS) envelope = std::fmin(envelope, left / kFadeS);
    samples[i] = static_cast<int16_t>(std::lround(scale * envelope * value));
  }
  return samples;
}

bool StrikeInBackground(std::vector<int16_t> samples) {
  PlaySamples({});  // the device first: it must outlive the player below
  // Statics are destroyed in reverse order, so at exit this one joins its worker while the device
  // still exists.
  static CStrikePlayer player;
  return player.Start(std::move(samples));
}
