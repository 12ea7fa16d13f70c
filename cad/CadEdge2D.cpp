// Curve geometry of a CAD edge: box, length, area, tangent, nearest point, division.
#include "cad/CadEdge2D.h"

#include <algorithm>
#include <cmath>

#include "cad/GeomUtil.h"

using CadGeom::Dot;
using CadGeom::LeftNormal;
using CadGeom::Normalized;
using CadGeom::Scaled;
using Com::CVector2D;

namespace Cad {

namespace {

const double kPi = 3.14159265358979323846;
// Parts per radian of an arc's own division (about one part per 6 degrees).
const double kArcPartsPerRadian = 9.554140127388536;

// Angle in [0, 2 pi).
double WrapAngle(double a) {
  const double two_pi = 2.0 * kPi;
  a = std::fmod(a, two_pi);
  // fmod keeps the sign of its argument, so -pi / 2 comes through unchanged and is shifted here to
  // 3 pi / 2.
  if (a < 0.0) a += two_pi;
  return a;
}

// (t, h) chord coordinates of x for the chord a -> b (see CCadEdge2D).
void ToChord(const CVector2D& a, const CVector2D& b, const CVector2D& x, double& t, double& h) {
  const CVector2D d = b - a;
  const double dd = Dot(d, d);
  if (dd == 0.0) {
    t = 0.0;
    h = 0.0;
    return;
  }
  const CVector2D r = x - a;
  t = Dot(r, d) / dd;
  // The normal is as long as the chord, so dividing by dd gives h in chord lengths. For the chord
  // (0, 0) -> (10, 0), the point (5, 2) has t = 50 / 100 = 0.5 and h = 20 / 100 = 0.2.
  h = Dot(r, LeftNormal(d)) / dd;
}

// Point at arc length s along the open polyline pts (clamped to its ends).
CVector2D PointAtLength(const std::vector<CVector2D>& pts, double s) {
  for (unsigned k = 0; k + 1 < pts.size(); ++k) {
    const double seg = Com::Length(pts[k + 1] - pts[k]);
    // Segments without length are passed over, which also avoids dividing by zero. If rounding
    // leaves s slightly beyond the last segment, the loop runs out and the end point is returned.
    // pts must not be empty.
    if (s <= seg && seg > 0.0) return pts[k] + Scaled(pts[k + 1] - pts[k], s / seg);
    s -= seg;
  }
  return pts.back();
}

}  // namespace

// ---------------------------------------------------------------------------
// Arc helpers

void CCadEdge2D::ArcCircle(CVector2D& center, double& radius) const {
  const CVector2D d = p_end - p_start;
  const CVector2D mid = Scaled(p_start + p_end, 0.5);
  // An offset of 0 puts the centre on the chord, making a half circle: the chord (0, 0) -> (10, 0)
  // gets centre (5, 0) and radius 5. With offset 0.5 the centre moves to (5, 5).
  center = mid + Scaled(LeftNormal(d), arc_center_dist);  // m + dist * L * unit normal
  radius = Com::Length(p_start - center);
}

double CCadEdge2D::ArcAngle() const {
  CVector2D c;
  double r;
  ArcCircle(c, r);
  const double a_s = std::atan2(p_start.y - c.y, p_start.x - c.x);
  const double a_e = std::atan2(p_end.y - c.y, p_end.x - c.x);
  // Clockwise when the arc lies left of its chord.
  double theta = arc_on_left ? WrapAngle(a_s - a_e) : WrapAngle(a_e - a_s);
  // Equal start and end angles count as a full turn, which keeps the result above 0. Where the
  // ends coincide the radius is 0, so GetLength still gives 0.
  if (theta == 0.0) theta = 2.0 * kPi;
  return theta;
}

bool CCadEdge2D::IsOnArc(const CVector2D& q) const {
  CVector2D c;
  double r;
  ArcCircle(c, r);
  const double a_s = std::atan2(p_start.y - c.y, p_start.x - c.x);
  const double a_q = std::atan2(q.y - c.y, q.x - c.x);
  // The sweep from the start to q, measured in the arc's direction of travel. Only the direction
  // from the centre counts, so q must already lie on the circle; EdgeBoundingBox and
  // GetNearestPoint pass points built at distance r.
  const double phi = arc_on_left ? WrapAngle(a_s - a_q) : WrapAngle(a_q - a_s);
  return phi <= ArcAngle() + CadGeom::kArcAngleSlack;
}

std::vector<CVector2D> CCadEdge2D::PolylinePoints() const {
  std::vector<CVector2D> pts;
  pts.push_back(p_start);
  if (curve_type == Cad::CURVE_POLYLINE) {
    const CVector2D d = p_end - p_start;
    const CVector2D n = LeftNormal(d);
    // Testing k + 1 ignores an unpaired last value and copes with an empty list. The result has at
    // least the two ends, which GetTangent and SplitGeometryAt rely on when they index it.
    for (unsigned k = 0; k + 1 < polyline_coords.size(); k += 2) {
      pts.push_back(p_start + Scaled(d, polyline_coords[k]) + Scaled(n, polyline_coords[k + 1]));
    }
  }
  pts.push_back(p_end);
  return pts;
}

// ---------------------------------------------------------------------------
// Geometry

void CCadEdge2D::EdgeBoundingBox(double& x_min, double& x_max, double& y_min, double& y_max) const {
  x_min = std::min(p_start.x, p_end.x);
  x_max = std::max(p_start.x, p_end.x);
  y_min = std::min(p_start.y, p_end.y);
  y_max = std::max(p_start.y, p_end.y);
  if (curve_type == Cad::CURVE_ARC) {
    CVector2D c;
    double r;
    ArcCircle(c, r);
    const CVector2D extremes[4] = {CVector2D(c.x + r, c.y), CVector2D(c.x - r, c.y), CVector2D(c.x, c.y + r),
                                   CVector2D(c.x, c.y - r)};
    for (const CVector2D& q : extremes) {
      // An extreme point of the circle widens the box only if the arc passes through it. The
      // right-hand half circle on (0, 0) -> (10, 0) reaches (5, -5) but not (5, 5), so y runs from
      // -5 to 0.
      if (!IsOnArc(q)) continue;
      x_min = std::min(x_min, q.x);
      x_max = std::max(x_max, q.x);
      y_min = std::min(y_min, q.y);
      y_max = std::max(y_max, q.y);
    }
  } else if (curve_type == Cad::CURVE_POLYLINE) {
    for (const CVector2D& q : PolylinePoints()) {
      x_min = std::min(x_min, q.x);
      x_max = std::max(x_max, q.x);
      y_min = std::min(y_min, q.y);
      y_max = std::max(y_max, q.y);
    }
  }
}

double CCadEdge2D::GetLength() const {
  if (curve_type == Cad::CURVE_ARC) {
    CVector2D c;
    double r;
    ArcCircle(c, r);
    return r * ArcAngle();
  }
  if (curve_type == Cad::CURVE_POLYLINE) {
    const std::vector<CVector2D> pts = PolylinePoints();
    double len = 0.0;
    for (unsigned k = 0; k + 1 < pts.size(); ++k) len += Com::Length(pts[k + 1] - pts[k]);
    return len;
  }
  return Com::Length(p_end - p_start);
}

double CCadEdge2D::GetSegmentArea() const {
  if (curve_type == Cad::CURVE_ARC) {
    CVector2D c;
    double r;
    ArcCircle(c, r);
    const double theta = ArcAngle();
    const double sector = 0.5 * r * r * theta;
    const double triangle = std::fabs(Com::TriArea(p_start, p_end, c));
    // Beyond a half circle the centre lies inside the segment: the triangle adds.
    const double segment = theta <= kPi ? sector - triangle : sector + triangle;
    // In a loop lying left of its edges, a curve bulging right adds area and one bulging left
    // removes it. A half circle of radius 5 gives 0.5 * 25 * pi, about 39.3, with that sign.
    return arc_on_left ? -segment : segment;
  }
  if (curve_type == Cad::CURVE_POLYLINE) {
    const double len2 = Com::SquareDistance(p_start, p_end);
    double t_prev = 0.0, h_prev = 0.0, sum = 0.0;
    for (unsigned k = 0; k + 1 < polyline_coords.size(); k += 2) {
      // Trapezoids under the curve in chord coordinates, where h is 0 at both ends. Since t and h
      // are both in chord lengths, the sum is scaled by the squared length; positive h lies left,
      // hence the minus. One point (0.5, 0.2) on a chord of length 10 gives -(0.05 + 0.05) * 100 =
      // -10.
      sum += (polyline_coords[k] - t_prev) * (h_prev + polyline_coords[k + 1]) * 0.5;
      t_prev = polyline_coords[k];
      h_prev = polyline_coords[k + 1];
    }
    sum += (1.0 - t_prev) * h_prev * 0.5;
    return -sum * len2;
  }
  return 0.0;
}

CVector2D CCadEdge2D::GetTangent(bool is_start) const {
  if (curve_type == Cad::CURVE_ARC) {
    CVector2D c;
    double r;
    ArcCircle(c, r);
    const CVector2D v = is_start ? p_start - c : p_end - c;
    const CVector2D cw(v.y, -v.x);   // v turned clockwise
    const CVector2D ccw(-v.y, v.x);  // v turned counter-clockwise
    // Travel is clockwise when the arc lies left; leaving the end runs against travel.
    const bool turn_cw = (is_start == arc_on_left);
    return Normalized(turn_cw ? cw : ccw);
  }
  if (curve_type == Cad::CURVE_POLYLINE) {
    const std::vector<CVector2D> pts = PolylinePoints();
    const unsigned n = static_cast<unsigned>(pts.size());
    // Both directions point from the end into the curve, so at the end vertex the difference runs
    // backwards, as it does for a line below.
    return is_start ? Normalized(pts[1] - pts[0]) : Normalized(pts[n - 2] - pts[n - 1]);
  }
  return is_start ? Normalized(p_end - p_start) : Normalized(p_start - p_end);
}

CVector2D CCadEdge2D::GetNearestPoint(const CVector2D& p) const {
  if (curve_type == Cad::CURVE_ARC) {
    CVector2D c;
    double r;
    ArcCircle(c, r);
    const double dist = Com::Length(p - c);
    // Near the centre the direction p - c is lost to rounding, or the division by dist fails,
    // while all points of the arc are about equally far away. The start stands for them.
    if (dist <= CadGeom::kArcCentreRelative * r) return p_start;
    const CVector2D q = c + Scaled(p - c, r / dist);
    if (IsOnArc(q)) return q;
    // The projection fell on the part of the circle that the arc leaves out, so the nearest point
    // is one of the ends; a tie goes to p_end.
    return Com::SquareDistance(p, p_start) < Com::SquareDistance(p, p_end) ? p_start : p_end;
  }
  if (curve_type == Cad::CURVE_POLYLINE) {
    const std::vector<CVector2D> pts = PolylinePoints();
    CVector2D best = pts[0];
    double best_d2 = Com::SquareDistance(p, best);
    for (unsigned k = 0; k < pts.size(); ++k) {
      const double d2 = Com::SquareDistance(p, pts[k]);
      if (d2 < best_d2) {
        best = pts[k];
        best_d2 = d2;
      }
      if (k + 1 == pts.size()) break;
      const CVector2D seg = pts[k + 1] - pts[k];
      const double len2 = Dot(seg, seg);
      if (len2 == 0.0) continue;
      const double t = Dot(p - pts[k], seg) / len2;
      // Feet this close to a segment's end are left to the vertices, which the loop tests
      // themselves, so the result there has the vertex's exact coordinates.
      if (t < CadGeom::kProjectionEndFraction || t > 1.0 - CadGeom::kProjectionEndFraction) continue;
      const CVector2D foot = pts[k] + Scaled(seg, t);
      const double df = Com::SquareDistance(p, foot);
      if (df < best_d2) {
        best = foot;
        best_d2 = df;
      }
    }
    return best;
  }
  const CVector2D d = p_end - p_start;
  const double len2 = Dot(d, d);
  if (len2 == 0.0) return p_start;
  const double t = -Dot(d, p_start - p) / len2;
  if (t < 0.0) return p_start;
  if (t > 1.0) return p_end;
  return p_start + Scaled(d, t);
}

bool CCadEdge2D::IsSelfCrossing() const {
  if (curve_type != Cad::CURVE_POLYLINE) return false;
  const std::vector<CVector2D> pts = PolylinePoints();
  const unsigned nseg = static_cast<unsigned>(pts.size()) - 1;
  for (unsigned i = 0; i < nseg; ++i) {
    // Consecutive segments always touch at their common point, so IsSegmentCrossing could not tell
    // a fold from a normal corner. They are tested only for running back along each other; for the
    // other pairs below, a mere touch already counts.
    if (i + 1 < nseg && RunAlongEachOther(pts[i + 1], pts[i], pts[i + 2])) return true;
    for (unsigned j = i + 2; j < nseg; ++j) {
      if (IsSegmentCrossing(pts[i], pts[i + 1], pts[j], pts[j + 1]) != SEGMENT_APART) return true;
    }
  }
  return false;
}

bool CCadEdge2D::DivideIntoPoints(int ndiv, std::vector<CVector2D>& points) const {
  points.clear();
  if (curve_type == Cad::CURVE_LINE) {
    for (int i = 1; i < ndiv; ++i) points.push_back(p_start + Scaled(p_end - p_start, double(i) / ndiv));
    return true;
  }
  if (curve_type == Cad::CURVE_ARC) {
    const double theta = ArcAngle();
    // A half circle gives 1 + floor(30.01) = 31 parts and so 30 interior points. The added 1 keeps
    // ndiv at least 1 for the division below.
    if (ndiv <= 0) ndiv = 1 + static_cast<int>(std::floor(theta * kArcPartsPerRadian));
    CVector2D c;
    double r;
    ArcCircle(c, r);
    const double a_s = std::atan2(p_start.y - c.y, p_start.x - c.x);
    const double step = (arc_on_left ? -theta : theta) / ndiv;
    for (int i = 1; i < ndiv; ++i) {
      const double a = a_s + step * i;
      points.push_back(CVector2D(c.x + r * std::cos(a), c.y + r * std::sin(a)));
    }
    return true;
  }
  if (curve_type == Cad::CURVE_POLYLINE) {
    const std::vector<CVector2D> pts = PolylinePoints();
    if (ndiv <= 0) {
      points.assign(pts.begin() + 1, pts.end() - 1);
      return true;
    }
    const double len = GetLength();
    // Spaced evenly by length along the curve, so the polyline's own corners need not be among the
    // points.
    for (int i = 1; i < ndiv; ++i) points.push_back(PointAtLength(pts, len * i / ndiv));
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Split - merge

CCadEdge2D CCadEdge2D::Reversed() const {
  CCadEdge2D rev = *this;
  std::swap(rev.id_v_start, rev.id_v_end);
  std::swap(rev.p_start, rev.p_end);
  if (curve_type == Cad::CURVE_ARC) {
    // Reversing the chord turns its left normal round, so side and offset must change together to
    // keep the same circle and the same stretch of it.
    rev.arc_on_left = !arc_on_left;
    rev.arc_center_dist = -arc_center_dist;
  } else if (curve_type == Cad::CURVE_POLYLINE) {
    rev.polyline_coords.clear();
    // Pairs are read from the back, with t becoming 1 - t and h changing sign: (0.25, 0.1) turns
    // into (0.75, -0.1). Stopping at k >= 2 keeps the unsigned index from wrapping.
    for (unsigned k = static_cast<unsigned>(polyline_coords.size()); k >= 2; k -= 2) {
      rev.polyline_coords.push_back(1.0 - polyline_coords[k - 2]);
      rev.polyline_coords.push_back(-polyline_coords[k - 1]);
    }
  }
  return rev;
}

namespace {

// arc_center_dist that puts the circle centre c on the chord a -> b.
double CenterDistFor(const CVector2D& a, const CVector2D& b, const CVector2D& c) {
  const CVector2D d = b - a;
  const double dd = Dot(d, d);
  if (dd == 0.0) return 0.0;
  // Inverts ArcCircle: the centre's offset from the chord's midpoint, along the left normal and in
  // chord lengths.
  return Dot(c - Scaled(a + b, 0.5), LeftNormal(d)) / dd;
}

// Interior points of pts (ends excluded) in chord coordinates of pts.front() -> pts.back().
std::vector<double> ChordCoords(const std::vector<CVector2D>& pts) {
  std::vector<double> coords;
  for (unsigned k = 1; k + 1 < pts.size(); ++k) {
    double t, h;
    ToChord(pts.front(), pts.back(), pts[k], t, h);
    coords.push_back(t);
    coords.push_back(h);
  }
  return coords;
}

}  // namespace

void CCadEdge2D::SplitGeometryAt(const CVector2D& point, CCadEdge2D& second) {
  second = *this;
  second.p_start = point;
  if (curve_type == Cad::CURVE_ARC) {
    CVector2D c;
    double r;
    // The circle must be taken before p_end moves, because ArcCircle derives it from the current
    // chord. Splitting the right-hand half circle on (0, 0) -> (10, 0) at (5, -5) keeps centre (5,
    // 0), and each half's offset becomes 25 / 50 = 0.5.
    ArcCircle(c, r);
    p_end = point;
    arc_center_dist = CenterDistFor(p_start, p_end, c);
    second.arc_center_dist = CenterDistFor(second.p_start, second.p_end, c);
  } else if (curve_type == Cad::CURVE_POLYLINE) {
    const std::vector<CVector2D> pts = PolylinePoints();
    // The segment the point lies on (nearest to it).
    unsigned k_best = 0;
    double d_best = -1.0;
    for (unsigned k = 0; k + 1 < pts.size(); ++k) {
      CCadEdge2D seg;
      seg.p_start = pts[k];
      seg.p_end = pts[k + 1];
      const double d = Com::SquareDistance(seg.GetNearestPoint(point), point);
      // The negative start value marks that no segment has been measured yet. On a tie, as at a
      // corner, the earlier segment is kept.
      if (d_best < 0.0 || d < d_best) {
        d_best = d;
        k_best = k;
      }
    }
    // With four points and k_best = 1, the first part becomes P0, P1, point and the second point,
    // P2, P3. Each part then needs new coordinates, since (t, h) pairs hold only for their own
    // chord.
    std::vector<CVector2D> first_pts(pts.begin(), pts.begin() + k_best + 1);
    first_pts.push_back(point);
    std::vector<CVector2D> second_pts{point};
    second_pts.insert(second_pts.end(), pts.begin() + k_best + 1, pts.end());
    p_end = point;
    polyline_coords = ChordCoords(first_pts);
    second.polyline_coords = ChordCoords(second_pts);
  } else {
    p_end = point;
  }
}

void CCadEdge2D::MergeGeometry(const CCadEdge2D& second) {
  if (curve_type == Cad::CURVE_ARC) {
    CVector2D c;
    double r;
    // Only this record's circle is used, so second must lie on the same one; it supplies just the
    // new end.
    ArcCircle(c, r);
    p_end = second.p_end;
    arc_center_dist = CenterDistFor(p_start, p_end, c);
  } else if (curve_type == Cad::CURVE_POLYLINE) {
    std::vector<CVector2D> pts = PolylinePoints();
    const std::vector<CVector2D> more = second.PolylinePoints();
    // second's first point is the join, already present as the last of pts, so it is skipped. The
    // join stays in the merged polyline as an interior point.
    pts.insert(pts.end(), more.begin() + 1, more.end());
    p_end = second.p_end;
    polyline_coords = ChordCoords(pts);
  } else {
    p_end = second.p_end;
  }
  id_v_end = second.id_v_end;
}

}  // namespace Cad
