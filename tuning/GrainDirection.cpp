/*
 * Sums the outline's area and its first and second moments edge by edge, shifts the second moments
 * to the centroid and takes the angle of the larger principal axis from them. The outputs start as
 * (1, 0), so each early return leaves a unit vector.
 */
#include "tuning/GrainDirection.h"

#include <cmath>

namespace Tuning {

void GrainDirection(const std::vector<Com::CVector2D>& outline, double& x, double& y) {
  x = 1.0;
  y = 0.0;
  const std::size_t n = outline.size();
  if (n < 3) return;
  // Area moments of the polygon about its first point (shoelace terms), then
  // moved to the centroid.
  const Com::CVector2D& o = outline[0];
  double area = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x0 = outline[i].x - o.x, y0 = outline[i].y - o.y;
    const double x1 = outline[(i + 1) % n].x - o.x, y1 = outline[(i + 1) % n].y - o.y;
    const double cross = x0 * y1 - x1 * y0;
    area += cross / 2.0;
    sx += cross * (x0 + x1) / 6.0;
    sy += cross * (y0 + y1) / 6.0;
    sxx += cross * (x0 * x0 + x0 * x1 + x1 * x1) / 12.0;
    syy += cross * (y0 * y0 + y0 * y1 + y1 * y1) / 12.0;
    sxy += cross * (x0 * y1 + 2.0 * x0 * y0 + 2.0 * x1 * y1 + x1 * y0) / 24.0;
  }
  if (!(std::fabs(area) > 0.0) || !std::isfinite(area)) return;
  // Dividing by the signed area cancels the winding: a clockwise outline negates every sum alike.
  const double cx = sx / area, cy = sy / area;
  const double cxx = sxx / area - cx * cx;
  const double cyy = syy / area - cy * cy;
  const double cxy = sxy / area - cx * cy;
  // Rounding noise in cxy would otherwise tilt the axis slightly. Equal moments, as of a square,
  // keep x.
  if (std::fabs(cxy) <= 1e-12 * (std::fabs(cxx) + std::fabs(cyy))) {
    if (cyy > cxx) {
      x = 0.0;
      y = 1.0;
    }
    return;
  }
  const double angle = 0.5 * std::atan2(2.0 * cxy, cxx - cyy);
  x = std::cos(angle);
  y = std::sin(angle);
  if (x < 0.0) {
    x = -x;
    y = -y;
  }
}

}  // namespace Tuning
