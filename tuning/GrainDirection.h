#ifndef TARNWICK_TUNING_GRAINDIRECTION_H
#define TARNWICK_TUNING_GRAINDIRECTION_H

#include <vector>

#include "com/Vector2D.h"

namespace Tuning {

// The direction the grain of a wooden bar runs in the outline's plane: its
// length, the principal axis of the outline's area with the larger second
// moment (the bar's long axis), as a unit vector (x, y) with x > 0, or y = 1
// along y. Snapped onto x or y when the product moment is below 1e-12 of the
// moments (a bar drawn along an axis gets exactly that axis). (1, 0) for
// fewer than three points or no area.
void GrainDirection(const std::vector<Com::CVector2D>& outline, double& x, double& y);

}  // namespace Tuning

#endif
