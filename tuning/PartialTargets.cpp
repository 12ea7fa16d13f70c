/*
 * Holds the target ratios of the bar presets, converts presets to and from their names, and
 * measures how far a ratio is from its target. The functions share no state. TargetsOf passes
 * custom ratios on unchecked, and CheckTargetRatios is the separate test for them.
 */
#include "tuning/PartialTargets.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace Tuning {

namespace {

constexpr std::size_t kMinTargetRatios = 2;  // the fundamental and one overtone
constexpr std::size_t kMaxTargetRatios = 3;  // and a second
constexpr double kCentsPerOctave = 1200.0;

}  // namespace

PartialTargets TargetsOf(PartialPreset preset, const std::vector<double>& custom_ratios) {
  PartialTargets targets;
  targets.preset = preset;
  // custom_ratios counts only for kCustom; a named preset ignores it.
  switch (preset) {
    case PartialPreset::kMarimba: targets.ratios = {1.0, 4.0, 10.0}; break;
    case PartialPreset::kXylophone: targets.ratios = {1.0, 3.0, 6.0}; break;
    case PartialPreset::kVibraphone: targets.ratios = {1.0, 4.0}; break;
    case PartialPreset::kCustom: targets.ratios = custom_ratios; break;
  }
  return targets;
}

const char* PartialPresetName(PartialPreset preset) {
  switch (preset) {
    case PartialPreset::kMarimba: return "marimba";
    case PartialPreset::kXylophone: return "xylophone";
    case PartialPreset::kVibraphone: return "vibraphone";
    case PartialPreset::kCustom: return "custom";
  }
  return "marimba";
}

bool ParsePartialPreset(const std::string& text, PartialPreset& preset) {
  // Comparing with PartialPresetName keeps the spellings in one place. The match is exact,
  // including case, and a new preset has to be added to this list to be readable.
  for (PartialPreset candidate :
       {PartialPreset::kMarimba, PartialPreset::kXylophone, PartialPreset::kVibraphone, PartialPreset::kCustom}) {
    if (text == PartialPresetName(candidate)) {
      preset = candidate;
      return true;
    }
  }
  return false;
}

PartialPreset NextPartialPreset(PartialPreset preset, bool has_custom) {
  switch (preset) {
    case PartialPreset::kMarimba: return PartialPreset::kXylophone;
    case PartialPreset::kXylophone: return PartialPreset::kVibraphone;
    case PartialPreset::kVibraphone: return has_custom ? PartialPreset::kCustom : PartialPreset::kMarimba;
    // The custom preset ends the cycle and leaves the switch for the return that starts it again.
    case PartialPreset::kCustom: break;
  }
  return PartialPreset::kMarimba;
}

bool CheckTargetRatios(const std::vector<double>& ratios, std::string& error) {
  if (ratios.size() < kMinTargetRatios || ratios.size() > kMaxTargetRatios) {
    error = "target ratios are the fundamental's 1 and one or two overtones, such as [1, 4, 10]";
    return false;
  }
  if (ratios[0] != 1.0) {
    error = "the first target ratio is the fundamental's own, 1";
    return false;
  }
  // With ratios[0] equal to 1, strictly rising order also puts each overtone above the
  // fundamental: [1, 4, 4] and [1, 0.5] are both refused.
  for (std::size_t i = 1; i < ratios.size(); ++i) {
    if (!std::isfinite(ratios[i]) || !(ratios[i] > ratios[i - 1])) {
      error = "each target ratio must be a finite number larger than the one before";
      return false;
    }
  }
  return true;
}

std::string TargetRatiosText(const std::vector<double>& ratios) {
  std::string text;
  for (std::size_t i = 0; i < ratios.size(); ++i) {
    char number[32];
    // %g keeps six significant digits and drops trailing zeros: 4.0 gives "4" and 3.1415926 gives
    // "3.14159", so the text is for display and may not restore the ratio.
    std::snprintf(number, sizeof number, "%g", ratios[i]);
    text += (i > 0 ? ":" : "") + std::string(number);
  }
  return text;
}

double RatioCents(double ratio, double target_ratio) {
  if (!(std::isfinite(ratio) && ratio > 0.0 && std::isfinite(target_ratio) && target_ratio > 0.0))
    return std::numeric_limits<double>::quiet_NaN();
  // An octave is a factor of 2: ratio 8 against target 4 gives 1200 cents, 2 against 4 gives
  // -1200, and 4.04 against 4 about 17.2.
  return kCentsPerOctave * std::log2(ratio / target_ratio);
}

}  // namespace Tuning
