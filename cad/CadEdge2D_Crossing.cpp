// Crossing tests between CAD edges and of rays against an edge.
#include <algorithm>
#include <cmath>

#include "cad/CadEdge2D.h"
#include "cad/GeomUtil.h"
#include "com/Predicates.h"

using CadGeom::Cross;
using CadGeom::Dot;
using CadGeom::Normalized;
using CadGeom::Scaled;
using Com::CVector2D;

namespace Cad {

// True when the segments from s to far_a and from s to far_b leave s in the same direction, so
// that they share a stretch and not just the point s. With s = (0, 0) and far_a = (2, 2), far_b =
// (5, 5) gives signs (1, 1) twice and true, while far_b = (-1, -1) gives (-1, -1) and false.
bool RunAlongEachOther(const CVector2D& s, const CVector2D& far_a, const CVector2D& far_b) {
  if (Com::Orient2d(s, far_a, far_b) != Com::SIGN_ZERO) return false;
  // On one line through s: the same side of s when the differences have the same
  // signs per axis (a rounded difference keeps its sign, and is zero only for
  // equal coordinates, so this is exact).
  auto sign = [](double v) { return (v > 0.0) - (v < 0.0); };
  const int ax = sign(far_a.x - s.x), ay = sign(far_a.y - s.y);
  const int bx = sign(far_b.x - s.x), by = sign(far_b.y - s.y);
  if (ax == 0 && ay == 0) return false;  // a segment of no length runs nowhere
  if (bx == 0 && by == 0) return false;
  return ax == bx && ay == by;
}

// CountRayCrossings adds this result to a count, or returns it as one, so the numeric values of
// the enumerators matter as well as their names.
SegmentCrossing IsSegmentCrossing(const CVector2D& a0, const CVector2D& a1, const CVector2D& b0, const CVector2D& b1) {
  switch (Com::ClassifySegments(a0, a1, b0, b1)) {
    case Com::SEGMENTS_CROSS: return SEGMENT_CROSSING;
    case Com::SEGMENTS_TOUCH: return SEGMENT_DEGENERATE;
    default: return SEGMENT_APART;
  }
}

// ---------------------------------------------------------------------------
// Arc contacts

void CCadEdge2D::ArcContactsWithSegment(const CVector2D& a0, const CVector2D& a1,
                                        std::vector<CVector2D>& contacts) const {
  CVector2D c;
  double r;
  ArcCircle(c, r);
  // |a0 + t (a1 - a0) - c|^2 = r^2
  const CVector2D d = a1 - a0;
  const CVector2D f = a0 - c;
  const double qa = Dot(d, d);
  // A segment of no length gives no contacts; going on would divide by zero below.
  if (qa == 0.0) return;
  const double qb = 2.0 * Dot(d, f);
  const double qc = Dot(f, f) - r * r;
  // For a0 = (-2, 0), a1 = (2, 0) and a circle of radius 1 about the origin: qa = 16, qb = -16, qc
  // = 3, disc = 64. The roots are t = 0.25 and t = 0.75, which give the points (-1, 0) and (1, 0).
  const double disc = qb * qb - 4.0 * qa * qc;
  if (disc < 0.0) return;
  const double root = std::sqrt(disc);
  const double ts[2] = {(-qb - root) / (2.0 * qa), (-qb + root) / (2.0 * qa)};
  // A zero discriminant makes both roots equal, so the tangent point is taken once.
  for (int k = 0; k < (disc == 0.0 ? 1 : 2); ++k) {
    if (ts[k] < 0.0 || ts[k] > 1.0) continue;
    const CVector2D q = a0 + Scaled(d, ts[k]);
    // The roots belong to the whole circle, so each point must still lie on the arc. Points are
    // appended and the vector is never cleared, which lets MeetsAwayFrom gather the contacts of a
    // whole polyline.
    if (IsOnArc(q)) contacts.push_back(q);
  }
}

void CCadEdge2D::ArcContactsWithArc(const CCadEdge2D& arc, std::vector<CVector2D>& contacts, bool& overlap) const {
  overlap = false;
  CVector2D c1, c2;
  double r1, r2;
  ArcCircle(c1, r1);
  arc.ArcCircle(c2, r2);
  const double dist = Com::Length(c2 - c1);
  const double tol = CadGeom::kSameCircleRelative * (r1 + r2);
  if (dist <= tol && std::fabs(r1 - r2) <= tol) {
    // One circle: they share a stretch when a midpoint of one lies on the other.
    std::vector<CVector2D> mid1, mid2;
    DivideIntoPoints(2, mid1);
    arc.DivideIntoPoints(2, mid2);
    overlap = (!mid1.empty() && arc.IsOnArc(mid1[0])) || (!mid2.empty() && IsOnArc(mid2[0]));
    // The midpoint test misses arcs that overlap only near their ends: for 0 to 100 and 80 to 180
    // degrees, the midpoints 50 and 130 each lie off the other arc. The ends at 80 and 100 are
    // then recorded as contacts instead.
    for (const CVector2D& q : {arc.p_start, arc.p_end}) {
      if (IsOnArc(q)) contacts.push_back(q);
    }
    for (const CVector2D& q : {p_start, p_end}) {
      if (arc.IsOnArc(q)) contacts.push_back(q);
    }
    return;
  }
  // The circles lie apart or one lies inside the other; the zero test also protects the divisions
  // by dist.
  if (dist > r1 + r2 || dist < std::fabs(r1 - r2) || dist == 0.0) return;
  // a is the distance from c1 along the line of centres to the chord through both intersections,
  // and h is half that chord. With r1 = r2 = 5 and dist = 6, a = 36 / 12 = 3 and h = 4.
  const double a = (r1 * r1 - r2 * r2 + dist * dist) / (2.0 * dist);
  // Rounding can push the difference slightly below zero when the circles just touch, and the
  // square root would then be NaN.
  const double h = std::sqrt(std::max(0.0, r1 * r1 - a * a));
  const CVector2D u = Scaled(c2 - c1, 1.0 / dist);
  const CVector2D base = c1 + Scaled(u, a);
  const CVector2D perp(-u.y, u.x);
  for (const CVector2D& q : {base + Scaled(perp, h), base - Scaled(perp, h)}) {
    if (IsOnArc(q) && arc.IsOnArc(q)) contacts.push_back(q);
  }
}

// ---------------------------------------------------------------------------
// Curve against curve

bool CCadEdge2D::MeetsAwayFrom(const CCadEdge2D& other, const std::vector<CVector2D>& shared) const {
  // Decides whether the curves meet anywhere except at the points in `shared`. Arcs are solved as
  // circles and filtered with a tolerance, everything else is compared segment by segment with
  // exact coordinates.
  double x0, x1, y0, y1, u0, u1, v0, v1;
  EdgeBoundingBox(x0, x1, y0, y1);
  other.EdgeBoundingBox(u0, u1, v0, v1);
  const double scale = std::max({x1 - x0, y1 - y0, u1 - u0, v1 - v0});
  const double tol = CadGeom::kSharedEndRelative * scale;
  // Arc contacts are rounded constructions: near a shared end they are that end.
  auto is_shared = [&](const CVector2D& q) {
    for (const CVector2D& s : shared) {
      if (Com::Length(q - s) <= tol) return true;
    }
    return false;
  };
  // Polyline points at a shared end are that end's coordinates exactly.
  auto is_shared_point = [&](const CVector2D& q) {
    for (const CVector2D& s : shared) {
      if (q.x == s.x && q.y == s.y) return true;
    }
    return false;
  };
  auto any_unshared = [&](const std::vector<CVector2D>& contacts) {
    for (const CVector2D& q : contacts) {
      if (!is_shared(q)) return true;
    }
    return false;
  };

  const bool this_arc = curve_type == Cad::CURVE_ARC;
  const bool other_arc = other.curve_type == Cad::CURVE_ARC;
  if (this_arc && other_arc) {
    std::vector<CVector2D> contacts;
    bool overlap = false;
    ArcContactsWithArc(other, contacts, overlap);
    return overlap || any_unshared(contacts);
  }
  if (this_arc || other_arc) {
    const CCadEdge2D& arc = this_arc ? *this : other;
    const std::vector<CVector2D> pts = this_arc ? other.PolylinePoints() : PolylinePoints();
    std::vector<CVector2D> contacts;
    // Writing k + 1 < size() keeps an empty point list from wrapping the unsigned bound.
    for (unsigned k = 0; k + 1 < pts.size(); ++k) arc.ArcContactsWithSegment(pts[k], pts[k + 1], contacts);
    return any_unshared(contacts);
  }
  // Segments against segments. Two segments that end at the same shared vertex only
  // meet elsewhere when they run along each other from there.
  const std::vector<CVector2D> pa = PolylinePoints();
  const std::vector<CVector2D> pb = other.PolylinePoints();
  for (unsigned i = 0; i + 1 < pa.size(); ++i) {
    for (unsigned j = 0; j + 1 < pb.size(); ++j) {
      bool handled = false;
      for (unsigned ea = 0; ea < 2 && !handled; ++ea) {
        for (unsigned eb = 0; eb < 2 && !handled; ++eb) {
          const CVector2D& s = pa[i + ea];
          const CVector2D& t = pb[j + eb];
          // Both segments must have this end at the same shared point; s and t are the ends tried,
          // and the opposite ends are at i + 1 - ea and j + 1 - eb.
          if (!is_shared_point(s) || t.x != s.x || t.y != s.y) continue;
          handled = true;
          if (RunAlongEachOther(s, pa[i + 1 - ea], pb[j + 1 - eb])) return true;
        }
      }
      // Without this skip the permitted contact at the shared point would come back as a touch and
      // be reported as a crossing.
      if (handled) continue;
      if (IsSegmentCrossing(pa[i], pa[i + 1], pb[j], pb[j + 1]) != SEGMENT_APART) return true;
    }
  }
  return false;
}

// For edges without a common vertex, so a mere touch already counts as crossing.
bool CCadEdge2D::IsCrossing(const CCadEdge2D& other) const {
  if (curve_type == Cad::CURVE_LINE && other.curve_type == Cad::CURVE_LINE) {
    return IsSegmentCrossing(p_start, p_end, other.p_start, other.p_end) != SEGMENT_APART;
  }
  return MeetsAwayFrom(other, {});
}

// The flags tell which end of each edge is the common vertex. Only this edge's coordinates are
// passed on as shared, and polylines compare them exactly, so both records must hold identical
// coordinates there.
bool CCadEdge2D::IsCrossingSharingOneEnd(const CCadEdge2D& other, bool at_my_start, bool at_other_start) const {
  if (curve_type == Cad::CURVE_LINE && other.curve_type == Cad::CURVE_LINE) {
    // Two lines from one point meet elsewhere only when one runs back along the other.
    return RunAlongEachOther(at_my_start ? p_start : p_end, at_my_start ? p_end : p_start,
                             at_other_start ? other.p_end : other.p_start);
  }
  return MeetsAwayFrom(other, {at_my_start ? p_start : p_end});
}

bool CCadEdge2D::IsCrossingSharingBothEnds(const CCadEdge2D& other, bool same_order) const {
  (void)same_order;
  const bool line_a = curve_type == Cad::CURVE_LINE;
  const bool line_b = other.curve_type == Cad::CURVE_LINE;
  // Two straight lines between the same two points coincide.
  if (line_a && line_b) return true;
  // A line meets a circle in at most two points, and here the common ends are already both of
  // them.
  if ((line_a && other.curve_type == Cad::CURVE_ARC) || (line_b && curve_type == Cad::CURVE_ARC)) return false;
  return MeetsAwayFrom(other, {p_start, p_end});
}

// ---------------------------------------------------------------------------
// Rays

int CCadEdge2D::CountRayCrossings(const CVector2D& p, const CVector2D& dir_in) const {
  // Returns the number of crossings, or RAY_COUNT_UNRELIABLE when this direction can't be counted.
  // IsPointInRing gives up a direction on a negative count and tries the next, so refusing a
  // doubtful ray is better than guessing its parity.
  const CVector2D dir = Normalized(dir_in);
  if (dir.x == 0.0 && dir.y == 0.0) return RAY_COUNT_UNRELIABLE;
  // 1. The whole box strictly on one side of the ray's line: no crossing.
  double x_min, x_max, y_min, y_max;
  EdgeBoundingBox(x_min, x_max, y_min, y_max);
  const CVector2D ahead = p + dir;
  const CVector2D corners[4] = {CVector2D(x_min, y_min), CVector2D(x_max, y_min), CVector2D(x_max, y_max),
                                CVector2D(x_min, y_max)};
  int positive = 0, negative = 0;
  for (const CVector2D& corner : corners) {
    const Com::Sign side = Com::Orient2d(p, ahead, corner);
    // Corners exactly on the line count for neither side, so a box that only touches the line
    // still gets the full count.
    if (side == Com::SIGN_POSITIVE) ++positive;
    if (side == Com::SIGN_NEGATIVE) ++negative;
  }
  if (positive == 4 || negative == 4) return 0;
  // 2. A probe segment reaching beyond the box.
  const CVector2D center(0.5 * (x_min + x_max), 0.5 * (y_min + y_max));
  // The distance to the centre plus width and height exceeds the distance to any corner. For p =
  // (0, 0) and a box from (4, -1) to (6, 1), reach = 5 + 2 + 2 = 9 and the probe is 18 long.
  const double reach = Com::Length(center - p) + (x_max - x_min) + (y_max - y_min);
  const CVector2D q = p + Scaled(dir, 2.0 * reach);
  // 3. Count per curve kind.
  if (curve_type == Cad::CURVE_ARC) {
    // Unreliable when the probe passes through an end point or touches the circle.
    const double tol = CadGeom::kRayArcContactRelative * reach;
    for (const CVector2D& end : {p_start, p_end}) {
      const double t = Dot(end - p, dir);
      // dir has unit length, so t is the distance along the ray and twice the triangle area is the
      // distance of the end from the ray's line.
      if (t >= -tol && t <= 2.0 * reach + tol && std::fabs(2.0 * Com::TriArea(p, ahead, end)) <= tol) {
        return RAY_COUNT_UNRELIABLE;
      }
    }
    CVector2D c;
    double r;
    ArcCircle(c, r);
    const double dist_line = std::fabs(2.0 * Com::TriArea(p, ahead, c));
    // Near tangency, rounding could turn two contacts into none. The whole circle is tested, even
    // where the arc doesn't reach the tangent point, which at worst costs another direction.
    if (std::fabs(dist_line - r) <= tol) return RAY_COUNT_UNRELIABLE;
    std::vector<CVector2D> contacts;
    ArcContactsWithSegment(p, q, contacts);
    return static_cast<int>(contacts.size());
  }
  if (curve_type == Cad::CURVE_POLYLINE) {
    const std::vector<CVector2D> pts = PolylinePoints();
    int count = 0;
    for (unsigned k = 0; k + 1 < pts.size(); ++k) {
      const SegmentCrossing c = IsSegmentCrossing(p, q, pts[k], pts[k + 1]);
      // A probe through a joint touches both neighbouring segments, which leaves the parity
      // unclear.
      if (c == SEGMENT_DEGENERATE) return RAY_COUNT_UNRELIABLE;
      count += c;
    }
    return count;
  }
  if (curve_type == Cad::CURVE_LINE) return IsSegmentCrossing(p, q, p_start, p_end);
  return RAY_COUNT_UNRELIABLE;
}

// ---------------------------------------------------------------------------
// Edge sets

bool AreEdgesCrossing(const CCadEdge2D& edge_i, const CCadEdge2D& edge_j) {
  double xi0, xi1, yi0, yi1, xj0, xj1, yj0, yj1;
  edge_i.EdgeBoundingBox(xi0, xi1, yi0, yi1);
  edge_j.EdgeBoundingBox(xj0, xj1, yj0, yj1);
  // The comparisons are strict, so edges whose boxes merely touch are still tested.
  if (xj0 > xi1 || xj1 < xi0 || yj0 > yi1 || yj1 < yi0) return false;
  const unsigned si = edge_i.id_v_start, ei = edge_i.id_v_end;
  const unsigned sj = edge_j.id_v_start, ej = edge_j.id_v_end;
  // The tests for two common vertices must come before those for one; otherwise the second common
  // vertex would be reported as a crossing.
  if (si == sj && ei == ej) return edge_i.IsCrossingSharingBothEnds(edge_j, true);
  if (si == ej && ei == sj) return edge_i.IsCrossingSharingBothEnds(edge_j, false);
  if (si == sj) return edge_i.IsCrossingSharingOneEnd(edge_j, true, true);
  if (si == ej) return edge_i.IsCrossingSharingOneEnd(edge_j, true, false);
  if (ei == sj) return edge_i.IsCrossingSharingOneEnd(edge_j, false, true);
  if (ei == ej) return edge_i.IsCrossingSharingOneEnd(edge_j, false, false);
  return edge_i.IsCrossing(edge_j);
}

// Tests every unordered pair once, so four edges give six pairs. Neighbouring edges must carry the
// same vertex id at their joint, since AreEdgesCrossing goes by ids and would otherwise take the
// joint for a crossing. An empty list gives false.
bool IsPolygonSelfCrossing(const std::vector<CCadEdge2D>& edges) {
  for (unsigned i = 0; i < edges.size(); ++i) {
    if (edges[i].IsSelfCrossing()) return true;
    for (unsigned j = i + 1; j < edges.size(); ++j) {
      if (AreEdgesCrossing(edges[i], edges[j])) return true;
    }
  }
  return false;
}

}  // namespace Cad
