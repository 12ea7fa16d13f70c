#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "ToneAnalysis.h"
#include "app/shell/Tone.h"

TEST(ToneBurst, IsASineOfTheRequestedLengthThatFadesInAndOut) {
  for (double hz : {523.0, 1000.0, 2500.0}) {
    SCOPED_TRACE(hz);
    const std::vector<int16_t> s = SynthesizeToneBurst(hz, 15, 48000);
    ASSERT_EQ(s.size(), 720u);
    EXPECT_NEAR(EstimateBurstHz(s, 48000), hz, hz * 0.01);
    // Starts and ends at silence, within a 2 ms ramp: no click.
    EXPECT_EQ(s.front(), 0);
    EXPECT_EQ(s.back(), 0);
    int peak = 0;
    for (int16_t sample : s) peak = std::max(peak, std::abs(static_cast<int>(sample)));
    EXPECT_GT(peak, 10000);
    for (size_t i = 0; i < 10; ++i) EXPECT_LT(std::abs(static_cast<int>(s[i])), 12000 * 10 / 96 + 1);
  }
}

TEST(ToneBurst, NothingForInaudibleFrequenciesOrEmptyDurations) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  for (double hz : {0.0, -440.0, 19.9, 20000.5, nan, inf, -inf}) {
    SCOPED_TRACE(hz);
    EXPECT_FALSE(IsAudibleFrequency(hz));
    EXPECT_TRUE(SynthesizeToneBurst(hz, 15, 48000).empty());
    EXPECT_EQ(Beep(hz, 15), BeepResult::Skipped);
  }
  EXPECT_TRUE(SynthesizeToneBurst(440, 0, 48000).empty());
  EXPECT_TRUE(SynthesizeToneBurst(440, -3, 48000).empty());
  EXPECT_EQ(SynthesizeToneBurst(20, 1, 48000).size(), 48u);
}

// One process, one device: Beep keeps the device open, so these run in order in one test.
TEST(Beep, PlaysThroughTheNamedDeviceAndKeepsItOpen) {
  const std::string file = ::testing::TempDir() + "tarnwick_tone_" + std::to_string(getpid()) + ".raw";
  std::remove(file.c_str());
  setenv("ALSA_CONFIG_PATH", TARNWICK_TONE_CAPTURE_CONF, 1);
  setenv("TONE_CAPTURE_FILE", file.c_str(), 1);

  setenv("TARNWICK_PCM", "no_such_device", 1);
  EXPECT_EQ(Beep(440, 15), BeepResult::NoDevice);

  setenv("TARNWICK_PCM", "tonecapture", 1);
  EXPECT_STREQ(ToneDeviceName(), "tonecapture");
  ASSERT_EQ(Beep(440, 15), BeepResult::Played);
  ASSERT_EQ(Beep(1000, 15), BeepResult::Played);
  const std::vector<int16_t> s = ReadCapturedSamples(file);
  // Both bursts land in one capture: the device stayed open between them.
  ASSERT_EQ(s.size(), 1440u);
  EXPECT_NEAR(EstimateBurstHz(std::vector<int16_t>(s.begin(), s.begin() + 720), 48000), 440, 440 * 0.01);
  EXPECT_NEAR(EstimateBurstHz(std::vector<int16_t>(s.begin() + 720, s.end()), 48000), 1000, 1000 * 0.01);

  // Closed at quit; a later beep opens the device afresh (a new capture).
  CloseTone();
  CloseTone();  // nothing open: nothing to do
  ASSERT_EQ(Beep(2500, 15), BeepResult::Played);
  const std::vector<int16_t> after = ReadCapturedSamples(file);
  ASSERT_EQ(after.size(), 720u);
  EXPECT_NEAR(EstimateBurstHz(after, 48000), 2500, 2500 * 0.01);
  CloseTone();
  std::remove(file.c_str());

  unsetenv("TARNWICK_PCM");
  EXPECT_STREQ(ToneDeviceName(), "default");
}
