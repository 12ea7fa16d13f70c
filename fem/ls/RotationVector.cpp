#include "fem/ls/RotationVector.h"

#include <cmath>

namespace Fem {
namespace Ls {

namespace {

// Unit quaternion (w, x, y, z) of a rotation vector. sin(t/2)/t is taken
// from its series below 1e-4 rad, where the quotient loses digits.
void QuaternionOf(const double rv[3], double q[4]) {
  const double angle = std::sqrt(rv[0] * rv[0] + rv[1] * rv[1] + rv[2] * rv[2]);
  const double half = 0.5 * angle;
  const double s = angle < 1e-4 ? 0.5 - angle * angle / 48.0 : std::sin(half) / angle;
  q[0] = std::cos(half);
  q[1] = s * rv[0];
  q[2] = s * rv[1];
  q[3] = s * rv[2];
}

}  // namespace

void ComposeRotationVectors(const double left[3], const double right[3], double out[3]) {
  double a[4];
  double b[4];
  QuaternionOf(left, a);
  QuaternionOf(right, b);
  // q = a * b (Hamilton product): the rotation b first, then a.
  double q[4] = {
      a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
      a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
      a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
      a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0],
  };
  // q and -q are the same rotation; w >= 0 picks the angle in [0, pi].
  if (q[0] < 0.0) {
    for (double& c : q) c = -c;
  }
  const double sin_half = std::sqrt(q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // angle / sin(angle/2), with atan2 accurate at both ends of [0, pi].
  const double angle = 2.0 * std::atan2(sin_half, q[0]);
  const double factor = sin_half < 1e-12 ? 2.0 / q[0] : angle / sin_half;
  for (int k = 0; k < 3; ++k) out[k] = factor * q[k + 1];
}

}  // namespace Ls
}  // namespace Fem
