#ifndef TARNWICK_TUNING_PARTIALTARGETS_H
#define TARNWICK_TUNING_PARTIALTARGETS_H

#include <string>
#include <vector>

// The ratios a bar maker tunes the partials of a bar to (the fundamental and
// its overtones, each as a multiple of the fundamental), and how far a ratio
// lies from its target in cents. Shared by the tool and the window.

namespace Tuning {

enum class PartialPreset {
  kMarimba,     // 1 : 4 : 10
  kXylophone,   // 1 : 3 : 6
  kVibraphone,  // 1 : 4
  kCustom,      // the design's own ratios
};

struct PartialTargets {
  PartialPreset preset = PartialPreset::kMarimba;
  // Target of each partial as a multiple of the first: ratios[0] is 1, then
  // one ratio for each tuned overtone (one or two).
  std::vector<double> ratios = {1.0, 4.0, 10.0};
};

// The ratios of a named preset; kCustom gives custom_ratios (checked with
// CheckTargetRatios by the caller).
PartialTargets TargetsOf(PartialPreset preset, const std::vector<double>& custom_ratios = {});

// "marimba", "xylophone", "vibraphone", "custom".
const char* PartialPresetName(PartialPreset preset);

// Reads a preset name as PartialPresetName writes it; false, preset untouched,
// for anything else.
bool ParsePartialPreset(const std::string& text, PartialPreset& preset);

// The preset after `preset` in the order above, custom only when the design
// has ratios of its own (has_custom); after the last comes the first.
PartialPreset NextPartialPreset(PartialPreset preset, bool has_custom);

// True for target ratios a bar can be tuned to: two or three finite numbers,
// the first 1 and each larger than the one before. False with error saying why.
bool CheckTargetRatios(const std::vector<double>& ratios, std::string& error);

// "1:4:10" (shortest form of each ratio).
std::string TargetRatiosText(const std::vector<double>& ratios);

// How many cents ratio lies above target_ratio (negative below); NaN unless
// both are positive and finite.
double RatioCents(double ratio, double target_ratio);

}  // namespace Tuning

#endif
