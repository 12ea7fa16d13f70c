#ifndef TARNWICK_CAD_CADEDGE2D_H
#define TARNWICK_CAD_CADEDGE2D_H

#include <vector>

#include "cad/Cad2D.h"
#include "com/Vector2D.h"

namespace Cad {

// How two straight segments meet (IsSegmentCrossing); the numbers are the ones
// its callers have always counted with.
enum SegmentCrossing : int {
  SEGMENT_DEGENERATE = -1,  // they touch: an end of one lies on the other, no proper crossing
  SEGMENT_APART = 0,        // no common point
  SEGMENT_CROSSING = 1,     // interiors cross, or collinear segments overlap
};

// CountRayCrossings' answer when the ray passes through an end point or touches
// the curve, so that its crossings cannot be counted.
enum RayCount : int { RAY_COUNT_UNRELIABLE = -1 };

// CCadEdge2D: the curve of one CAD edge between its two end vertices.
//
//   line      the chord p_start -> p_end
//   arc       a circle arc; centre c = m + arc_center_dist * L * n, with m the chord
//             midpoint, L its length and n its left unit normal; the arc lies left
//             of the chord (and runs clockwise around c) when arc_on_left,
//             otherwise right of it (counter-clockwise)
//   polyline  interior points given as (t, h) pairs in chord coordinates:
//             point = p_start + t * d + h * (-d.y, d.x), d = p_end - p_start
//
// p_start / p_end are a cache of the end vertices' coordinates; the CAD model
// refreshes them before every geometric query. Lengths and coordinates are in model
// units; all operations are pure and never fail unless stated.
class CCadEdge2D {
 public:
  // A straight edge between two vertices (coordinates filled in later).
  CCadEdge2D() {}
  CCadEdge2D(unsigned id_v_start_in, unsigned id_v_end_in) : id_v_start(id_v_start_in), id_v_end(id_v_end_in) {}

  // GEOMETRY

  // Bounding box of the curve (arcs include their extreme points).
  void EdgeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max) const;
  // Length of the curve.
  double GetLength() const;
  // Signed area between curve and chord, to be added to the chord's 0.5 * (p_start x
  // p_end) in a loop-area sum: 0 for a line, negative when the curve bulges left.
  double GetSegmentArea() const;
  // Unit vector in which the curve leaves the given end (is_start) or its end.
  Com::CVector2D GetTangent(bool is_start) const;
  // The point of the curve nearest to p.
  Com::CVector2D GetNearestPoint(const Com::CVector2D& p) const;
  // True for a polyline two of whose non-adjacent segments meet, or whose
  // consecutive segments run back along each other; false otherwise.
  bool IsSelfCrossing() const;
  // The interior points dividing the curve into ndiv parts, start to end (ndiv <= 0:
  // the curve's own division: none for a line, about one part per 6 degrees for an
  // arc, its own points for a polyline). False for an invalid curve type.
  bool DivideIntoPoints(int ndiv, std::vector<Com::CVector2D>& points) const;

  // CROSSING TESTS

  // How often the ray from p in direction dir crosses the curve;
  // RAY_COUNT_UNRELIABLE when the count is not reliable (the ray touches an end
  // point or runs along the curve). Exact for lines and polylines.
  int CountRayCrossings(const Com::CVector2D& p, const Com::CVector2D& dir) const;
  // For curves sharing no end vertex: true when they cross or touch anywhere.
  bool IsCrossing(const CCadEdge2D& other) const;
  // For curves sharing exactly one end vertex (at this curve's start when
  // at_my_start, at the other's start when at_other_start): true when they meet
  // anywhere else (two lines: when one runs back along the other).
  bool IsCrossingSharingOneEnd(const CCadEdge2D& other, bool at_my_start, bool at_other_start) const;
  // For curves sharing both end vertices (same_order: start to start): true when
  // they coincide or cross. Always true for two lines, false for a line and an arc.
  bool IsCrossingSharingBothEnds(const CCadEdge2D& other, bool same_order) const;

  // SPLIT - MERGE

  // After a vertex is inserted at `point` (on the curve): this record becomes the
  // part up to the point, `second` the part from it to the old end (vertex ids are
  // left to the caller), both following the undivided curve.
  void SplitGeometryAt(const Com::CVector2D& point, CCadEdge2D& second);
  // The inverse: `second` starts where this record ends; afterwards this record
  // runs from its start to second's end along both parts.
  void MergeGeometry(const CCadEdge2D& second);
  // The same curve run the other way (ends, arc side and polyline points swapped).
  CCadEdge2D Reversed() const;

  CadCurveKind curve_type = Cad::CURVE_LINE;
  bool arc_on_left = false;
  double arc_center_dist = 0.0;
  std::vector<double> polyline_coords;  // (t, h) pairs, end points not listed
  unsigned id_v_start = 0;
  unsigned id_v_end = 0;
  Com::CVector2D p_start;
  Com::CVector2D p_end;

 private:
  // Arc centre and radius from the chord and arc_center_dist.
  void ArcCircle(Com::CVector2D& center, double& radius) const;
  // Angle swept by the arc, in (0, 2 pi].
  double ArcAngle() const;
  // True when the point (on the circle) lies within the arc's angular range.
  bool IsOnArc(const Com::CVector2D& q) const;
  // The curve's points start to end: both ends with a polyline's interior points.
  std::vector<Com::CVector2D> PolylinePoints() const;
  // Arc only: points where the segment a0-a1 meets the arc.
  void ArcContactsWithSegment(const Com::CVector2D& a0, const Com::CVector2D& a1,
                              std::vector<Com::CVector2D>& contacts) const;
  // Arc only: points where another arc meets this one; overlap is set when both
  // lie on one circle and share a stretch of it.
  void ArcContactsWithArc(const CCadEdge2D& arc, std::vector<Com::CVector2D>& contacts, bool& overlap) const;
  // True when the curves meet anywhere but at the listed shared end points.
  bool MeetsAwayFrom(const CCadEdge2D& other, const std::vector<Com::CVector2D>& shared) const;
};

// How segments a0-a1 and b0-b1 meet, decided exactly (Com::ClassifySegments):
// SEGMENT_CROSSING when they cross (collinear overlapping ones included),
// SEGMENT_APART when they share no point, SEGMENT_DEGENERATE when they touch (an
// end of one lies on the other, a shared end included).
SegmentCrossing IsSegmentCrossing(const Com::CVector2D& a0, const Com::CVector2D& a1, const Com::CVector2D& b0,
                                  const Com::CVector2D& b1);

// True when segments s-far_a and s-far_b, both from s, run along each other (on
// one line through s, to the same side), decided exactly; false when either has
// no length.
bool RunAlongEachOther(const Com::CVector2D& s, const Com::CVector2D& far_a, const Com::CVector2D& far_b);

// Whether two edge records meet where they should not: their boxes overlap and the
// test chosen by their shared end vertex ids (none, one, both) reports a crossing.
bool AreEdgesCrossing(const CCadEdge2D& edge_i, const CCadEdge2D& edge_j);

// True when any edge crosses itself or any two edges cross (AreEdgesCrossing).
// Vertex ids in the records say which edges share ends.
bool IsPolygonSelfCrossing(const std::vector<CCadEdge2D>& edges);

}  // namespace Cad

#endif
