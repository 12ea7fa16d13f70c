#ifndef TARNWICK_TESTS_SUPPORT_RANDOMPOLYGON_H
#define TARNWICK_TESTS_SUPPORT_RANDOMPOLYGON_H

#include <random>
#include <vector>

#include "com/Vector2D.h"

namespace TestSupport {

// Seeded random simple polygons for the mesher's robustness runs: star-shaped
// outlines (points at sorted random angles, random radii) and stretched copies,
// of overall size 1e-3 to 1e4, aspect ratios 1 to 30, some with a point pushed to
// within a few ulps of an edge's line (near-collinear) or of a neighbour
// (near-coincident). Every polygon returned is simple, confirmed with exact
// rational arithmetic: no two non-adjacent edges share a point and adjacent ones
// share only their common vertex.
class CRandomPolygons {
 public:
  explicit CRandomPolygons(unsigned seed) : rng_(seed) {}
  // The next polygon (counter-clockwise, 3 to max_points points) and its size
  // (the larger side of its bounding box).
  std::vector<Com::CVector2D> Next(double& size, unsigned max_points = 40);

 private:
  std::vector<Com::CVector2D> Candidate(unsigned max_points);
  std::mt19937_64 rng_;
};

// True when the closed polygon is simple, decided in rational arithmetic.
bool IsExactlySimple(const std::vector<Com::CVector2D>& polygon);

}  // namespace TestSupport

#endif
