/*
 * Draws random star-shaped outlines, disturbs some of them, and keeps the first that passes an
 * exact simplicity test. Next loops over Candidate and IsExactlySimple, so Candidate may return
 * polygons that cross themselves. The draws share one generator, so adding, removing or reordering
 * a draw changes the polygons that follow for a given seed.
 */
#include "tests/support/RandomPolygon.h"

#include <algorithm>
#include <cmath>

#include "tests/support/ExactRational.h"

namespace TestSupport {

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

// Compares each pair of edges once, O(n^2). Fewer than three points or a zero-length edge means
// not simple.
bool IsExactlySimple(const std::vector<Com::CVector2D>& polygon) {
  const std::size_t n = polygon.size();
  if (n < 3) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const Com::CVector2D& a0 = polygon[i];
    const Com::CVector2D& a1 = polygon[(i + 1) % n];
    if (a0.x == a1.x && a0.y == a1.y) return false;
    for (std::size_t j = i + 1; j < n; ++j) {
      const Com::CVector2D& b0 = polygon[j];
      const Com::CVector2D& b1 = polygon[(j + 1) % n];
      const bool next = j == i + 1;
      // Only the closing edge meets this, against edge 0: with n = 5, i = 0 and j = 4.
      const bool prev = (j + 1) % n == i;
      if (!next && !prev) {
        if (RationalSegmentsMeet(a0, a1, b0, b1)) return false;
        continue;
      }
      // Adjacent: they share one vertex; they must not run back along each other.
      const Com::CVector2D& shared = next ? a1 : a0;
      const Com::CVector2D& far_a = next ? a0 : a1;
      const Com::CVector2D& far_b = next ? b1 : b0;
      // Collinear neighbours are allowed if the outline runs straight on through the shared
      // vertex. A positive dot product puts both far ends on the same side of it, so the edges
      // overlap.
      if (RationalOrient(shared, far_a, far_b) == 0) {
        const double dot = (far_a.x - shared.x) * (far_b.x - shared.x) + (far_a.y - shared.y) * (far_b.y - shared.y);
        if (dot > 0.0) return false;
      }
    }
  }
  return true;
}

std::vector<Com::CVector2D> CRandomPolygons::Candidate(unsigned max_points) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // max_points must be at least 3, since 2 would make the modulus zero. With 40, the remainder 0
  // to 37 gives n from 3 to 40.
  const unsigned n = 3 + static_cast<unsigned>(rng_() % (max_points - 2));
  const double size = std::pow(10.0, -3.0 + 7.0 * unit(rng_));
  const double aspects[] = {1.0, 1.0, 2.5, 6.0, 30.0};
  const double aspect = aspects[rng_() % 5];
  std::vector<double> angles(n);
  for (double& a : angles) a = kTwoPi * unit(rng_);
  std::sort(angles.begin(), angles.end());
  const double spiky = unit(rng_);  // how far the radii vary
  std::vector<Com::CVector2D> pts;
  for (unsigned i = 0; i < n; ++i) {
    // The radius lies between 0.05 and 0.5 of size, as the factor never falls below 0.1.
    const double r = 0.5 * size * (1.0 - spiky * 0.9 * unit(rng_));
    pts.emplace_back(r * std::cos(angles[i]), r * std::sin(angles[i]) / aspect);
  }
  // Move the outline off the origin by up to a few sizes.
  const double dx = size * 4.0 * (unit(rng_) - 0.5), dy = size * 4.0 * (unit(rng_) - 0.5);
  for (Com::CVector2D& p : pts) p = Com::CVector2D(p.x + dx, p.y + dy);
  const unsigned kind = rng_() % 4;
  if (kind == 1 && n >= 4) {
    // A point a few ulps off the line of its neighbours (near-collinear).
    const unsigned k = 1 + rng_() % (n - 2);
    const Com::CVector2D& a = pts[k - 1];
    const Com::CVector2D& b = pts[k + 1];
    // Keeps the point between 0.2 and 0.8 of the way along, clear of both neighbours.
    const double t = 0.2 + 0.6 * unit(rng_);
    Com::CVector2D q(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
    // From -3 to 3; 0 leaves the point as rounded.
    const int ulps = static_cast<int>(rng_() % 7) - 3;
    for (int u = 0; u < std::abs(ulps); ++u) q.y = std::nextafter(q.y, ulps > 0 ? INFINITY : -INFINITY);
    pts[k] = q;
  } else if (kind == 2 && n >= 4) {
    // A point very near its neighbour (near-coincident): 1e-12 to 1e-6 of the size.
    const unsigned k = rng_() % (n - 1);
    const double gap = size * std::pow(10.0, -12.0 + 6.0 * unit(rng_));
    const Com::CVector2D& a = pts[k];
    const Com::CVector2D& b = pts[k + 1];
    const double len = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    // Coincident neighbours give no direction to step in and would divide by zero.
    if (len > 0.0)
      pts.insert(pts.begin() + k + 1, Com::CVector2D(a.x + gap * (b.x - a.x) / len, a.y + gap * (b.y - a.y) / len));
  }
  return pts;
}

std::vector<Com::CVector2D> CRandomPolygons::Next(double& size, unsigned max_points) {
  for (;;) {
    std::vector<Com::CVector2D> pts = Candidate(max_points);
    if (!IsExactlySimple(pts)) continue;
    double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (const Com::CVector2D& p : pts) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    // Measured on the accepted points, because radii and aspect make the extent differ from the
    // size drawn in Candidate.
    size = std::max(x1 - x0, y1 - y0);
    return pts;
  }
}

}  // namespace TestSupport
