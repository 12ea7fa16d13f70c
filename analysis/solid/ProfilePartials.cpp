#include "analysis/solid/ProfilePartials.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tuning/PartialTargets.h"

namespace Solid {

namespace {

// The profile mesh (see ProfileSettings).
constexpr double kProfileElementLength = 10.0;
constexpr double kProfileMaxLayerLength = 12.5;

int VerticalBendingCount(const std::vector<CModeType>& types) {
  return static_cast<int>(
      std::count_if(types.begin(), types.end(), [](const CModeType& t) { return t.kind == MODE_INPLANE_BENDING; }));
}

}  // namespace

CPipelineSettings ProfileSettings(double width) {
  CPipelineSettings settings;
  settings.element_order = 2;
  settings.mass = MASS_CONSISTENT;
  settings.preconditioner = PRECONDITIONER_CHOLESKY;
  settings.elem_length = kProfileElementLength;
  settings.height = width;
  // Even layers of at most kProfileMaxLayerLength across the width.
  const double layers = std::max(1.0, std::ceil(width / kProfileMaxLayerLength - 1e-9));
  settings.layer_length = width / layers;
  return settings;
}

std::string ProfileModeLabel(const CModeType& type) {
  const auto numbered = [&](const char* name) { return std::string(name) + " " + std::to_string(type.index); };
  switch (type.kind) {
    case MODE_INPLANE_BENDING: return numbered("vertical bending");
    case MODE_BENDING: return numbered("lateral");
    case MODE_TORSION: return numbered("torsion");
    case MODE_LONGITUDINAL: return numbered("longitudinal");
    case MODE_UNCLASSIFIED: break;
  }
  return "unclassified";
}

bool CProfilePartials::HasFlag() const {
  return std::any_of(side_modes.begin(), side_modes.end(), [](const CSideMode& m) { return m.near_partial != 0; });
}

CProfilePartials FindProfilePartials(const std::vector<double>& frequencies, const std::vector<CModeType>& types,
                                     const std::vector<double>& target_ratios) {
  CProfilePartials found;
  const std::size_t count = std::min(frequencies.size(), types.size());
  for (std::size_t i = 0; i < count && !found.IsComplete(); ++i) {
    if (types[i].kind != MODE_INPLANE_BENDING) continue;
    CPartial partial;
    partial.order = static_cast<int>(found.partials.size()) + 1;
    partial.mode = static_cast<int>(i) + 1;
    partial.frequency = frequencies[i];
    partial.ratio = frequencies[i] / (found.partials.empty() ? frequencies[i] : found.partials[0].frequency);
    partial.nodal_lines = types[i].nodal_lines;
    const std::size_t k = found.partials.size();
    if (k < target_ratios.size()) {
      partial.target_ratio = target_ratios[k];
      partial.cents = Tuning::RatioCents(partial.ratio, partial.target_ratio);
    } else {
      partial.cents = std::numeric_limits<double>::quiet_NaN();
    }
    found.partials.push_back(partial);
  }
  const double limit = found.partials.empty() ? 0.0 : found.partials.back().frequency;
  for (std::size_t i = 0; i < count; ++i) {
    if (!(frequencies[i] < limit)) break;
    if (types[i].kind != MODE_TORSION && types[i].kind != MODE_BENDING) continue;
    CSideMode side;
    side.mode = static_cast<int>(i) + 1;
    side.label = ProfileModeLabel(types[i]);
    side.frequency = frequencies[i];
    double nearest = kNearPartialFraction;
    for (const CPartial& partial : found.partials) {
      if (partial.target_ratio <= 0.0) continue;  // not tuned
      const double offset = frequencies[i] / partial.frequency - 1.0;
      if (std::fabs(offset) <= nearest) {
        nearest = std::fabs(offset);
        side.near_partial = partial.order;
        side.offset = offset;
      }
    }
    found.side_modes.push_back(side);
  }
  return found;
}

bool SolveProfileModes(const std::vector<Com::CVector2D>& outline, const CModeSolveSettings& settings,
                       ModeSolveResult& result, std::vector<CModeType>& types, std::string& error) {
  CModeSolveSettings tried = settings;
  tried.modes = std::max(1, std::min(settings.modes, kProfileMaxModes));
  for (;;) {
    result = ModeSolveResult();
    if (!SolveModes(outline, tried, result, error, false)) return false;
    types = ClassifyModes(result.mesh, result.shapes);
    if (VerticalBendingCount(types) >= kProfilePartialCount) return true;
    if (tried.modes >= kProfileMaxModes) {
      error = "vertical bending " + std::to_string(kProfilePartialCount) + " is not among the lowest " +
              std::to_string(kProfileMaxModes) + " modes";
      return false;
    }
    tried.modes = std::min(kProfileMaxModes, 2 * tried.modes);
  }
}

}  // namespace Solid
