#include "msh/SizeField.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "com/Predicates.h"
#include "msh/LoopWalk.h"

namespace Msh {

namespace {

using Com::CVector2D;

// One closed ring of a loop as a polyline with the loop on its left: its
// points in walk order, and which of them are CAD vertices.
struct CRing {
  std::vector<CVector2D> points;
  std::vector<bool> is_vertex;
};

// The rings of the loop's walk, each side divided at about `spacing` (its
// direction as the walk runs it).
std::vector<CRing> RingsOf(const Cad::ICad2D& cad, unsigned id_loop, double spacing) {
  std::vector<CRing> rings;
  unsigned ring_end = 0;  // the vertex the current ring's last step ended at
  for (const LoopStep& step : WalkLoop(cad, id_loop)) {
    if (step.id_edge == 0) continue;  // an isolated vertex bounds nothing
    if (rings.empty() || step.id_vertex != ring_end) rings.emplace_back();
    CRing& ring = rings.back();
    ring.points.push_back(cad.VertexPosition(step.id_vertex));
    ring.is_vertex.push_back(true);
    std::vector<CVector2D> division;
    if (cad.EdgeDivisionPoints(step.id_edge, division, spacing)) {
      if (!step.is_same_dir) std::reverse(division.begin(), division.end());
      for (const CVector2D& p : division) {
        ring.points.push_back(p);
        ring.is_vertex.push_back(false);
      }
    }
    ring_end = step.id_vertex_end;
  }
  return rings;
}

// Distance along the ray from q in direction n (unit) to segment a-b; infinity
// when the ray misses it or meets it no further than `near`.
double RayToSegment(const CVector2D& q, const CVector2D& n, const CVector2D& a, const CVector2D& b, double near) {
  const CVector2D d = b - a;
  const double denominator = n.x * d.y - n.y * d.x;
  if (denominator == 0.0) return std::numeric_limits<double>::infinity();
  const CVector2D w = a - q;
  const double t = (w.x * d.y - w.y * d.x) / denominator;  // along the ray
  const double s = (w.x * n.y - w.y * n.x) / denominator;  // along the segment
  if (!(t > near) || s < 0.0 || s > 1.0) return std::numeric_limits<double>::infinity();
  return t;
}

}  // namespace

COutlineSizeField::COutlineSizeField(const Cad::ICad2D& cad, const std::vector<unsigned>& loops,
                                     const COutlineGrading& grading_in)
    : grading(grading_in) {
  const double elen = grading.elem_length;
  const double floor_length = elen / std::max(grading.corner_ratio, grading.side_ratio);
  // Widths are measured from sample points a quarter element apart: the
  // field between two of them is off by at most growth / 8 element lengths.
  std::vector<CRing> rings;
  for (unsigned id_loop : loops) {
    std::vector<CRing> of_loop = RingsOf(cad, id_loop, elen / 4.0);
    rings.insert(rings.end(), of_loop.begin(), of_loop.end());
  }
  double extent = 0.0;
  for (const CRing& ring : rings)
    for (const CVector2D& p : ring.points) extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
  const double near = 1e-9 * extent;  // a ray's own side, up to rounding

  for (const CRing& ring : rings) {
    const std::size_t n = ring.points.size();
    if (n < 3) continue;
    for (std::size_t i = 0; i < n; ++i) {
      const CVector2D& before = ring.points[(i + n - 1) % n];
      const CVector2D& at = ring.points[i];
      const CVector2D& after = ring.points[(i + 1) % n];
      // The loop lies on the left: a right turn at a vertex is re-entrant.
      if (ring.is_vertex[i] && Com::Orient2d(before, at, after) == Com::SIGN_NEGATIVE) reflex_vertices.push_back(at);

      // The width across the outline from the middle of side i -> i + 1,
      // along its inward (left) normal, to the first other side it meets.
      const CVector2D d = after - at;
      const double length = Com::Length(d);
      if (!(length > 0.0)) continue;
      const CVector2D q((at.x + after.x) * 0.5, (at.y + after.y) * 0.5);
      const CVector2D normal(-d.y / length, d.x / length);
      double width = std::numeric_limits<double>::infinity();
      for (const CRing& other : rings) {
        const std::size_t m = other.points.size();
        for (std::size_t j = 0; j < m; ++j) {
          if (&other == &ring && j == i) continue;
          width = std::min(width, RayToSegment(q, normal, other.points[j], other.points[(j + 1) % m], near));
        }
      }
      const double wanted =
          std::max(floor_length,
                   std::min({elen, width / grading.elements_across, elen / std::max(1.0, grading.side_ratio)}));
      if (wanted < elen) samples.push_back({q, wanted});
      // The neck's length holds across it: the middle asks for it too.
      const double across = std::max(floor_length, width / grading.elements_across);
      if (across < elen)
        samples.push_back({CVector2D(q.x + 0.5 * width * normal.x, q.y + 0.5 * width * normal.y), across});
    }
  }
}

double COutlineSizeField::LengthAt(const CVector2D& p) const {
  double length = grading.elem_length;
  const double corner_length = grading.elem_length / grading.corner_ratio;
  for (const CVector2D& v : reflex_vertices)
    length = std::min(length, corner_length + grading.growth * Com::Length(p - v));
  for (const CSample& s : samples) length = std::min(length, s.length + grading.growth * Com::Length(p - s.position));
  return length;
}

}  // namespace Msh
