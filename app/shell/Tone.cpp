#include "app/shell/Tone.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kAmplitude = 12000.0;  // well below full scale: a cue, not an alarm
constexpr int kFadeMs = 2;
constexpr size_t kMsPerSecond = 1000;
// The device's buffer: a 15 ms burst fits whole, so drain then waits for it to play.
constexpr unsigned kDeviceLatencyUs = 50000;
// ALSA resamples when the device cannot take kToneSampleRate itself.
constexpr int kAllowResampling = 1;
constexpr unsigned kMonoChannels = 1;

// ALSA reports missing cards on stderr; the program stays quiet without sound.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// The open playback device, kept between bursts so each beep costs no reopening.
class ToneDevice {
 public:
  ~ToneDevice() { Close(); }

  void Close() {
    if (pcm_ != nullptr) snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }

  // Opens and configures the device once; false when there is none.
  bool Open() {
    if (pcm_ != nullptr) return true;
    snd_lib_error_set_handler(IgnoreAlsaMessage);
    snd_pcm_t* pcm = nullptr;
    // Opened without blocking, so a busy device fails at once instead of stalling
    // the display; playback itself then blocks as the tone's duration requires.
    if (snd_pcm_open(&pcm, ToneDeviceName(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    if (snd_pcm_nonblock(pcm, 0) < 0) {
      snd_pcm_close(pcm);
      return false;
    }
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, kMonoChannels, kToneSampleRate,
                           kAllowResampling, kDeviceLatencyUs) < 0) {
      snd_pcm_close(pcm);
      return false;
    }
    pcm_ = pcm;
    return true;
  }

  // Writes all samples, then blocks until they have been played.
  bool Play(const std::vector<int16_t>& samples) {
    if (snd_pcm_state(pcm_) != SND_PCM_STATE_PREPARED && snd_pcm_prepare(pcm_) < 0) return Fail();
    size_t done = 0;
    while (done < samples.size()) {
      snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples.data() + done, samples.size() - done);
      if (written < 0) written = snd_pcm_recover(pcm_, static_cast<int>(written), 1);
      if (written < 0) return Fail();
      done += static_cast<size_t>(written);
    }
    if (snd_pcm_drain(pcm_) < 0) return Fail();
    return true;
  }

 private:
  // A device that failed is closed, so the next beep starts from a fresh open.
  bool Fail() {
    Close();
    return false;
  }

  snd_pcm_t* pcm_ = nullptr;  // owned
};

}  // namespace

bool IsAudibleFrequency(double frequency_hz) {
  return std::isfinite(frequency_hz) && frequency_hz >= kLowestAudibleHz && frequency_hz <= kHighestAudibleHz;
}

std::vector<int16_t> SynthesizeToneBurst(double frequency_hz, int duration_ms, int sample_rate_hz) {
  if (duration_ms <= 0 || sample_rate_hz <= 0 || !IsAudibleFrequency(frequency_hz)) return {};
  const size_t count = static_cast<size_t>(sample_rate_hz) * static_cast<size_t>(duration_ms) / kMsPerSecond;
  size_t fade = static_cast<size_t>(sample_rate_hz) * kFadeMs / kMsPerSecond;
  if (fade > count / 4) fade = count / 4;
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) {
    double envelope = 1.0;
    if (i < fade) envelope = static_cast<double>(i) / static_cast<double>(fade);
    const size_t from_end = count - 1 - i;
    if (from_end < fade) envelope = static_cast<double>(from_end) / static_cast<double>(fade);
    const double phase = kTwoPi * frequency_hz * static_cast<double>(i) / sample_rate_hz;
    samples[i] = static_cast<int16_t>(std::lround(kAmplitude * envelope * std::sin(phase)));
  }
  return samples;
}

const char* ToneDeviceName() {
  const char* name = std::getenv("TARNWICK_PCM");
  return (name != nullptr && *name != '\0') ? name : "default";
}

namespace {

// The one device of the program and the lock of its users (the display's
// beeps, a struck-bar sound playing on its own thread).
ToneDevice& Device() {
  static ToneDevice device;
  return device;
}
std::mutex& DeviceLock() {
  static std::mutex lock;
  return lock;
}

BeepResult PlayOnDevice(const std::vector<int16_t>& samples) {
  if (!Device().Open()) return BeepResult::NoDevice;
  return Device().Play(samples) ? BeepResult::Played : BeepResult::Error;
}

}  // namespace

BeepResult Beep(double frequency_hz, int duration_ms) {
  const std::vector<int16_t> samples = SynthesizeToneBurst(frequency_hz, duration_ms, kToneSampleRate);
  if (samples.empty()) return BeepResult::Skipped;
  // While a longer sound plays the beep gives way rather than stall the display.
  std::unique_lock<std::mutex> lock(DeviceLock(), std::try_to_lock);
  if (!lock.owns_lock()) return BeepResult::Skipped;
  return PlayOnDevice(samples);
}

BeepResult PlaySamples(const std::vector<int16_t>& samples) {
  std::lock_guard<std::mutex> lock(DeviceLock());
  Device();  // made before the first caller's own statics, so it outlives them
  if (samples.empty()) return BeepResult::Skipped;
  return PlayOnDevice(samples);
}

void CloseTone() {
  std::lock_guard<std::mutex> lock(DeviceLock());
  Device().Close();
  // The configuration ALSA read at the first open stays cached until freed here.
  snd_config_update_free_global();
}
