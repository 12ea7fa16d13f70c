// The struck-bar sound: the exact pitch, a decay, the overtones mixed in.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ToneAnalysis.h"
#include "app/shell/StruckBar.h"
#include "app/shell/Tone.h"

namespace {

double Cents(double a, double b) { return 1200.0 * std::log2(a / b); }

TEST(StruckBar, StrongestPeakIsTheExactPitchAndItDiesAway) {
  // Frequencies between whole hertz, where the beep would be up to 2.6 cents flat.
  for (double f1 : {294.3187, 679.7061, 1811.0049}) {
    SCOPED_TRACE(f1);
    for (const std::vector<double>& overtones : {std::vector<double>{}, std::vector<double>{2.7563 * f1, 5.4 * f1}}) {
      const std::vector<BarPartial> partials = StruckBarPartials(f1, overtones);
      ASSERT_EQ(partials.size(), 1 + overtones.size());
      const std::vector<int16_t> s = SynthesizeStruckBar(partials, kStruckBarSeconds, kToneSampleRate);
      ASSERT_EQ(s.size(), 72000u);
      EXPECT_LT(std::fabs(Cents(StrongestPeakHz(s, kToneSampleRate), f1)), 0.01);
      EXPECT_LT(QuarterRmsRatio(s), 0.1);  // exponential decay
      EXPECT_EQ(s.front(), 0);
      EXPECT_EQ(s.back(), 0);
      int peak = 0;
      for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
      EXPECT_GT(peak, 8000);
    }
  }
  // The overtones are there, quieter: the fit at the second partial finds it.
  const std::vector<int16_t> s =
      SynthesizeStruckBar(StruckBarPartials(500.0, {1377.0}), kStruckBarSeconds, kToneSampleRate);
  EXPECT_NEAR(FitSineHz(s, 0, 24000, kToneSampleRate, 1377.0), 1377.0, 0.05);
}

TEST(StruckBar, NothingWithoutAnAudiblePitch) {
  for (double f : {0.0, -1.0, 10.0, 30000.0, std::nan("")}) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(StruckBarPartials(f, {2 * f}).empty());
  }
  EXPECT_TRUE(SynthesizeStruckBar({}, 1.5, 48000).empty());
  EXPECT_TRUE(SynthesizeStruckBar(StruckBarPartials(440, {}), 0.0, 48000).empty());
  // Inaudible overtones are left out, not the fundamental.
  EXPECT_EQ(StruckBarPartials(8000.0, {22000.0}).size(), 1u);
}

}  // namespace
