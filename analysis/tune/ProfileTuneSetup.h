#ifndef TARNWICK_ANALYSIS_TUNE_PROFILETUNESETUP_H
#define TARNWICK_ANALYSIS_TUNE_PROFILETUNESETUP_H

#include <string>
#include <vector>

#include "analysis/tune/BottomParameters.h"
#include "analysis/tune/TuneLoop.h"
#include "com/Vector2D.h"

// How a side profile is tuned, the same for tarnwick-tune and the window:
// the tolerances, the bounds' defaults, the step's limit and the solves.

namespace Tune {

// Tolerances of the tuned figures, cents.
constexpr double kFundamentalToleranceCents = 0.5;
constexpr double kRatioToleranceCents = 3.0;
// The largest move of a bottom vertex in one step, relative to the bar's
// height at the middle: the sensitivities are linear only over a few units.
constexpr double kMaxStepRelative = 0.15;
// The bar kept at least this fraction of its middle height by default.
constexpr double kDefaultMinThicknessRelative = 0.1;
constexpr int kMaxIterations = 60;

// What the tuner may do to the profile.
struct CProfileTuneBounds {
  double min_thickness = 0.0;  // the height left anywhere; 0: kDefaultMinThicknessRelative of the middle height
  double max_depth = 0.0;      // of the cut; 0: no limit beyond min_thickness
  bool symmetric = true;       // each vertex moves with its mirror image
};

// A tune ready to run on a counter-clockwise profile.
struct CProfileTuneSetup {
  CBottomParameters parameters;
  std::vector<double> x0;      // the profile's bottom heights, each within its bounds
  CTuneLoopSettings loop;      // tolerances (f1, then each ratio), bounds, step, iterations
  double min_thickness = 0.0;  // as applied
  double max_depth = 0.0;      // as applied (HUGE_VAL: none)
};

// The setup for `partials` tuned figures (f1 and partials - 1 ratios). False
// with error as FindBottomParameters.
bool SetUpProfileTune(const std::vector<Com::CVector2D>& outline, std::size_t partials,
                      const CProfileTuneBounds& bounds, CProfileTuneSetup& setup, std::string& error);

}  // namespace Tune

#endif
