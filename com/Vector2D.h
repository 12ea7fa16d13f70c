#ifndef TARNWICK_COM_VECTOR2D_H
#define TARNWICK_COM_VECTOR2D_H

#include <cmath>

namespace Com {

// A 2D point or direction: CAD vertex coordinates, edge ends, 2D mesh points.
// A plain value of two doubles, stored tightly packed in arrays.
class CVector2D {
 public:
  CVector2D() : x(0.0), y(0.0) {}
  CVector2D(double x_in, double y_in) : x(x_in), y(y_in) {}

  CVector2D& operator+=(const CVector2D& rhs) {
    x += rhs.x;
    y += rhs.y;
    return *this;
  }
  CVector2D& operator-=(const CVector2D& rhs) {
    x -= rhs.x;
    y -= rhs.y;
    return *this;
  }

  double x;
  double y;
};

inline CVector2D operator+(const CVector2D& a, const CVector2D& b) { return CVector2D(a.x + b.x, a.y + b.y); }
inline CVector2D operator-(const CVector2D& a, const CVector2D& b) { return CVector2D(a.x - b.x, a.y - b.y); }

// Euclidean length sqrt(v.x^2 + v.y^2).
inline double Length(const CVector2D& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// (b.x - a.x)^2 + (b.y - a.y)^2.
inline double SquareDistance(const CVector2D& a, const CVector2D& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  return dx * dx + dy * dy;
}

// Signed area of the triangle a, b, c: positive when a -> b -> c runs
// counter-clockwise (y up), zero for collinear points. Differences first, then
// products, so three equal points give exactly 0 and swapping b, c negates exactly.
inline double TriArea(const CVector2D& a, const CVector2D& b, const CVector2D& c) {
  return 0.5 * ((c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x));
}

}  // namespace Com

#endif
