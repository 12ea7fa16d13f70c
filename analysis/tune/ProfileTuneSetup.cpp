/*
 * Turns a side profile and the requested bounds into what RunTuneLoop needs: a start inside the
 * limits, a tolerance per figure and a step limit scaled to the bar's middle height. The setup is
 * assembled in a local and moved out last, so a failure leaves the caller's untouched.
 */
#include "analysis/tune/ProfileTuneSetup.h"

#include <algorithm>
#include <cmath>

#include "cad/BarProfile.h"

namespace Tune {

bool SetUpProfileTune(const std::vector<Com::CVector2D>& outline, std::size_t partials,
                      const CProfileTuneBounds& bounds, CProfileTuneSetup& setup, std::string& error) {
  CProfileTuneSetup made;
  const double middle_height = Cad::ProfileDimensions(outline).middle_height;
  made.min_thickness = bounds.min_thickness > 0.0 ? bounds.min_thickness : kDefaultMinThicknessRelative * middle_height;
  made.max_depth = bounds.max_depth > 0.0 ? bounds.max_depth : HUGE_VAL;
  if (!FindBottomParameters(outline, bounds.symmetric, made.min_thickness, made.max_depth, made.parameters, error))
    return false;
  made.x0 = ParameterValues(outline, made.parameters);
  // A profile already cut beyond the bounds would start outside them, so each height is pulled to
  // its nearest limit.
  for (std::size_t k = 0; k < made.x0.size(); ++k)
    made.x0[k] = std::min(std::max(made.x0[k], made.parameters.lower[k]), made.parameters.upper[k]);
  made.loop.tolerances.push_back(kFundamentalToleranceCents);
  // Three partials give the tolerances 0.5, 3, 3.
  for (std::size_t k = 1; k < partials; ++k) made.loop.tolerances.push_back(kRatioToleranceCents);
  made.loop.lower = made.parameters.lower;
  made.loop.upper = made.parameters.upper;
  made.loop.max_step = kMaxStepRelative * middle_height;
  made.loop.max_iterations = kMaxIterations;
  setup = std::move(made);
  return true;
}

}  // namespace Tune
