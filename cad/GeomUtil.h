#ifndef TARNWICK_CAD_GEOMUTIL_H
#define TARNWICK_CAD_GEOMUTIL_H

// Small vector helpers shared by the CAD geometry sources (not part of the API).

#include <cmath>

#include "com/Vector2D.h"

namespace CadGeom {

inline double Dot(const Com::CVector2D& a, const Com::CVector2D& b) { return a.x * b.x + a.y * b.y; }
// 2D cross product a.x * b.y - a.y * b.x.
inline double Cross(const Com::CVector2D& a, const Com::CVector2D& b) { return a.x * b.y - a.y * b.x; }
inline Com::CVector2D Scaled(const Com::CVector2D& v, double s) { return Com::CVector2D(v.x * s, v.y * s); }
// d turned by +90 degrees (same length).
inline Com::CVector2D LeftNormal(const Com::CVector2D& d) { return Com::CVector2D(-d.y, d.x); }
// Unit vector along v; (0, 0) for a zero vector.
inline Com::CVector2D Normalized(const Com::CVector2D& v) {
  const double len = Com::Length(v);
  if (len == 0.0) return Com::CVector2D(0.0, 0.0);
  return Scaled(v, 1.0 / len);
}

// True when both coordinates are finite numbers: anything else cannot be a place.
inline bool IsFinitePoint(const Com::CVector2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace CadGeom

#endif
