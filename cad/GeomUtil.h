#ifndef TARNWICK_CAD_GEOMUTIL_H
#define TARNWICK_CAD_GEOMUTIL_H

// Small vector helpers shared by the CAD geometry sources (not part of the API).

#include <cmath>

#include "com/Predicates.h"
#include "com/Vector2D.h"

namespace CadGeom {

inline double Dot(const Com::CVector2D& a, const Com::CVector2D& b) { return a.x * b.x + a.y * b.y; }
// 2D cross product a.x * b.y - a.y * b.x.
inline double Cross(const Com::CVector2D& a, const Com::CVector2D& b) { return a.x * b.y - a.y * b.x; }
// Exact sign of Cross(a, b): which way direction b turns from direction a.
inline Com::Sign TurnSign(const Com::CVector2D& a, const Com::CVector2D& b) {
  return Com::Orient2d(Com::CVector2D(0.0, 0.0), a, b);
}
inline Com::CVector2D Scaled(const Com::CVector2D& v, double s) { return Com::CVector2D(v.x * s, v.y * s); }
// d turned by +90 degrees (same length).
inline Com::CVector2D LeftNormal(const Com::CVector2D& d) { return Com::CVector2D(-d.y, d.x); }
// Unit vector along v; (0, 0) for a zero vector.
inline Com::CVector2D Normalized(const Com::CVector2D& v) {
  const double len = Com::Length(v);
  if (len == 0.0) return Com::CVector2D(0.0, 0.0);
  return Scaled(v, 1.0 / len);
}

// TOLERANCES, each relative to the size of what it measures. Sides of points,
// turns of tangents, crossings and touchings of straight segments and
// point-in-ring tests of straight rings are decided by the exact predicates
// (com/Predicates.h); these remain for arcs, whose points are rounded
// constructions.

// Two arcs on circles whose centres and radii agree within this fraction of
// their radii are taken to lie on one circle (their computed centres differ by
// rounding).
constexpr double kSameCircleRelative = 1e-9;
// Extra angle (radians) by which a point computed on an arc's circle still
// counts as within the arc: the point was rounded onto the circle.
constexpr double kArcAngleSlack = 1e-12;
// A contact point within this fraction of the curves' box size of a shared end
// point is that end point (arc contacts are rounded constructions).
constexpr double kSharedEndRelative = 1e-8;
// Curve tangents at a shared vertex whose cross product is below this fraction
// of their lengths' product run along each other (arcs and polylines leaving a
// vertex; straight lines are decided exactly).
constexpr double kParallelTangentRelative = 1e-9;
// A ray that passes within this fraction of its probe length of an arc's end
// point, or touches its circle within it, cannot be counted reliably.
constexpr double kRayArcContactRelative = 1e-9;
// A point nearer than this fraction of an arc's radius to its centre has no
// nearest point of its own on the arc (every direction is as near).
constexpr double kArcCentreRelative = 1e-10;
// A polyline point is only projected onto a segment between these fractions of
// its length; nearer the ends the segment's end point itself is the candidate.
constexpr double kProjectionEndFraction = 0.01;
// A vertex inserted on an edge must lie farther than this fraction of the edge's
// length from both ends, or it would make an edge too short to mesh.
constexpr double kInsertEndRelative = 1e-10;

// True when both coordinates are finite numbers: anything else cannot be a place.
inline bool IsFinitePoint(const Com::CVector2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace CadGeom

#endif
