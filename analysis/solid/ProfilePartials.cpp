/*
 * Solves a bar given by its side profile, extruded over its width, and reads its modes as tuned
 * partials. The mode solve is repeated with more modes until enough in-plane bending modes have
 * been classified; with the profile as the outline, that kind is the vertical bending that carries
 * the partials. FindProfilePartials then takes the index-matched frequencies and types and picks
 * out the partials first, then the torsion and lateral modes below the last of them. CProfileModes
 * holds the outcome of one solve, while NodalLinePositions separately reads a single displacement
 * along x.
 */
#include "analysis/solid/ProfilePartials.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "analysis/solid/SolidEigenSolve.h"

#include "tuning/PartialTargets.h"

namespace Solid {

namespace {

// A slice's value counts for a sign change when it is at least this fraction
// of the largest: values near a nodal line are noise in its sign.
constexpr double kNodalValueFraction = 0.1;

// The profile mesh (see ProfileSettings).
constexpr double kProfileElementLength = 10.0;
constexpr double kProfileMaxLayerLength = 12.5;
// The drag mesh (see ProfileDragSettings).
constexpr double kProfileDragElementLength = 20.0;
constexpr double kProfileDragMaxLayerLength = 25.0;

// Even layers of at most max_layer across width.
double LayerLengthOf(double width, double max_layer) {
  // Rounds the layer count up so that no layer exceeds max_layer: width 60 at 12.5 gives 4.8, so 5
  // layers of 12. The 1e-9 keeps a quotient that rounding pushed just above a whole number from
  // gaining a layer, and at least one layer remains for a tiny width.
  const double layers = std::max(1.0, std::ceil(width / max_layer - 1e-9));
  return width / layers;
}

// Unclassified modes do not count, so a bending mode too mixed to be classified makes the solve
// look for a further one.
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
  // The extrusion height is the bar's width, since the outline is its side view; the mesh's z
  // therefore runs across the bar.
  settings.height = width;
  settings.layer_length = LayerLengthOf(width, kProfileMaxLayerLength);
  return settings;
}

CPipelineSettings ProfileDragSettings(double width) {
  CPipelineSettings settings = ProfileSettings(width);
  settings.elem_length = kProfileDragElementLength;
  // The layer length is worked out again from width, because the value inherited from
  // ProfileSettings was fitted to the finer limit.
  settings.layer_length = LayerLengthOf(width, kProfileDragMaxLayerLength);
  return settings;
}

// The classifier names kinds relative to the outline's plane, which is vertical here: its in-plane
// bending is the bar's vertical bending, and its out-of-plane bending moves the bar sideways.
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
    // The first partial is divided by itself and gets exactly 1; later ones are measured against
    // it, so 400 Hz and 1600 Hz give 1 and 4.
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
  // Without any partial the limit is 0, which leaves the side modes empty for positive
  // frequencies.
  const double limit = found.partials.empty() ? 0.0 : found.partials.back().frequency;
  for (std::size_t i = 0; i < count; ++i) {
    // Stopping at the first frequency not under the limit relies on ascending order; the negated
    // test also stops on NaN.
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
      // nearest shrinks with each match, so the closest partial within kNearPartialFraction wins,
      // and the later one on a tie. The stored offset keeps its sign: 404 Hz beside a partial at
      // 400 Hz gives +0.01.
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
  CSolidEigenPipeline pipeline(settings.pipeline);
  if (!BuildBarFields(pipeline, outline, error)) return false;
  return SolveProfilePipelineModes(pipeline, settings, kProfilePartialCount, result, types, error);
}

// Retries on the same pipeline, doubling the mode count up to kProfileMaxModes, until the
// classified modes include the wanted number of vertical bendings. When even the largest try falls
// short it returns false, with result and types still holding that try.
bool SolveProfilePipelineModes(CSolidEigenPipeline& pipeline, const CModeSolveSettings& settings, int bending,
                               ModeSolveResult& result, std::vector<CModeType>& types, std::string& error,
                               std::vector<std::vector<double>>* mode_vectors) {
  CModeSolveSettings tried = settings;
  tried.modes = std::max(1, std::min(settings.modes, kProfileMaxModes));
  long steps = 0, block_steps = 0;  // of the tries before
  for (;;) {
    result = ModeSolveResult();
    const bool solved = SolvePipelineModes(pipeline, tried, result, error, false, mode_vectors);
    // result was reset for this try, so the earlier total is added back: tries of 30 and 50 steps
    // report 80. This comes before the failure return so that a failed try's steps count too.
    result.steps += steps;
    result.block_steps += block_steps;
    steps = result.steps;
    block_steps = result.block_steps;
    if (!solved) return false;
    types = ClassifyModes(result.mesh, result.shapes);
    if (VerticalBendingCount(types) >= bending) return true;
    if (tried.modes >= kProfileMaxModes) {
      error = "vertical bending " + std::to_string(bending) + " is not among the lowest " +
              std::to_string(kProfileMaxModes) + " modes";
      return false;
    }
    tried.modes = std::min(kProfileMaxModes, 2 * tried.modes);
  }
}

std::vector<double> NodalLinePositions(const SolidMesh& mesh, const std::vector<double>& displacement) {
  std::vector<double> lines;
  // Limits the loops to nodes that have both coordinates and a full displacement triple.
  const long nodes = std::min(mesh.NodeCount(), static_cast<long>(displacement.size() / 3));
  if (nodes <= 0) return lines;
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (long n = 0; n < nodes; ++n) {
    lo = std::min(lo, mesh.coords[static_cast<std::size_t>(3 * n)]);
    hi = std::max(hi, mesh.coords[static_cast<std::size_t>(3 * n)]);
  }
  if (!(hi > lo)) return lines;
  std::vector<double> sum(kNodalSlices, 0.0), count(kNodalSlices, 0.0);
  for (long n = 0; n < nodes; ++n) {
    const double x = mesh.coords[static_cast<std::size_t>(3 * n)];
    // The node at hi would land in slice kNodalSlices, one past the end, so it is clamped into the
    // last slice.
    const int slice = std::min(kNodalSlices - 1, static_cast<int>((x - lo) / (hi - lo) * kNodalSlices));
    // Entry 3n + 1 is the y displacement, the vertical motion in the profile's plane.
    sum[static_cast<std::size_t>(slice)] += displacement[static_cast<std::size_t>(3 * n + 1)];
    count[static_cast<std::size_t>(slice)] += 1.0;
  }
  // Slice means at their centres, empty slices left out.
  std::vector<double> xs, values;
  double largest = 0.0;
  for (int i = 0; i < kNodalSlices; ++i) {
    if (count[static_cast<std::size_t>(i)] == 0.0) continue;
    xs.push_back(lo + (i + 0.5) * (hi - lo) / kNodalSlices);
    values.push_back(sum[static_cast<std::size_t>(i)] / count[static_cast<std::size_t>(i)]);
    largest = std::max(largest, std::fabs(values.back()));
  }
  if (!(largest > 0.0) || !std::isfinite(largest)) return lines;
  // Between two slices of clear sign, the change is placed where the line
  // through the last value before it and the first after it crosses zero.
  int last = -1;
  for (int i = 0; i < static_cast<int>(values.size()); ++i) {
    // Weak slices never become last, so noise around a zero cannot add lines: with a largest value
    // of 5, anything under 0.5 is passed over here.
    if (std::fabs(values[static_cast<std::size_t>(i)]) < kNodalValueFraction * largest) continue;
    if (last >= 0 && (values[static_cast<std::size_t>(i)] > 0.0) != (values[static_cast<std::size_t>(last)] > 0.0)) {
      // The zero between the nearest slices of opposite sign in last..i.
      int a = last;
      for (int j = last + 1; j < i; ++j)
        if ((values[static_cast<std::size_t>(j)] > 0.0) == (values[static_cast<std::size_t>(last)] > 0.0)) a = j;
      const int b = a + 1;
      const double va = values[static_cast<std::size_t>(a)], vb = values[static_cast<std::size_t>(b)];
      // va and vb lie on different sides of zero and are not both zero, so the divisor is nonzero
      // and t stays in 0 to 1: 0.2 and -0.3 give 0.4 of the way.
      const double t = va / (va - vb);
      lines.push_back(xs[static_cast<std::size_t>(a)] +
                      t * (xs[static_cast<std::size_t>(b)] - xs[static_cast<std::size_t>(a)]));
    }
    last = i;
  }
  return lines;
}

// kProfileFirstModes is only the size of the first try; SolveProfilePipelineModes raises it when
// needed.
CModeSolveSettings ProfileSolveSettings(const CPipelineSettings& pipeline) {
  return ExactSettledSolve(pipeline, kProfileFirstModes);
}

void CProfileModes::Clear() {
  is_done = false;
  frequencies.clear();
  types.clear();
  result = ModeSolveResult();
  error.clear();
}

void CProfileModes::Solve(const std::vector<Com::CVector2D>& outline, const CPipelineSettings& settings) {
  const auto start = std::chrono::steady_clock::now();
  Clear();
  if (SolveProfileModes(outline, ProfileSolveSettings(settings), result, types, error)) {
    // Every eigenvalue is converted, the lowest included, so that frequencies and types keep the
    // same indices for FindProfilePartials.
    for (double lambda : result.eigenvalues) frequencies.push_back(std::sqrt(lambda) * kFrequencyFactor);
  } else {
    // A solve that found too few bending modes has already filled types; clearing them keeps them
    // from standing beside empty frequencies. result is left as it is.
    types.clear();
  }
  is_done = true;
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace Solid
