/*
 * Computes the signs of geometric determinants without rounding, by turning coordinates into GMP
 * rationals before the first subtraction. The segment test builds on the orientation signs and
 * needs plain comparisons of doubles besides, which are exact already. Coordinates must be finite,
 * since infinity and NaN have no rational value.
 */
#include "tests/support/ExactRational.h"

#include <gmpxx.h>

#include <algorithm>

namespace TestSupport {

namespace {

int Sgn(const mpq_class& q) { return sgn(q) > 0 ? 1 : (sgn(q) < 0 ? -1 : 0); }

// Whether rational p lies on the closed segment a-b, given that it lies on its line.
bool WithinBox(const Com::CVector2D& p, const Com::CVector2D& a, const Com::CVector2D& b) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

}  // namespace

int RationalOrient(const Com::CVector2D& a, const Com::CVector2D& b, const Com::CVector2D& c) {
  const mpq_class ax(a.x), ay(a.y), bx(b.x), by(b.y), cx(c.x), cy(c.y);
  const mpq_class det = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  return Sgn(det);
}

int RationalInCircle(const Com::CVector2D& a, const Com::CVector2D& b, const Com::CVector2D& c,
                     const Com::CVector2D& d) {
  // Moving d to the origin reduces the determinant to 3 x 3. For a = (1, 0), b = (0, 1), c = (-1,
  // 0) and d = (0, 0) it is 2, so the sign is 1.
  const mpq_class adx = mpq_class(a.x) - d.x, ady = mpq_class(a.y) - d.y;
  const mpq_class bdx = mpq_class(b.x) - d.x, bdy = mpq_class(b.y) - d.y;
  const mpq_class cdx = mpq_class(c.x) - d.x, cdy = mpq_class(c.y) - d.y;
  const mpq_class alift = adx * adx + ady * ady;
  const mpq_class blift = bdx * bdx + bdy * bdy;
  const mpq_class clift = cdx * cdx + cdy * cdy;
  const mpq_class det =
      alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) + clift * (adx * bdy - bdx * ady);
  return Sgn(det);
}

bool RationalSegmentsMeet(const Com::CVector2D& a0, const Com::CVector2D& a1, const Com::CVector2D& b0,
                          const Com::CVector2D& b1) {
  const int o1 = RationalOrient(a0, a1, b0);
  const int o2 = RationalOrient(a0, a1, b1);
  const int o3 = RationalOrient(b0, b1, a0);
  const int o4 = RationalOrient(b0, b1, a1);
  // Strictly opposite signs on both lines mean a crossing inside both segments.
  if (o1 * o2 < 0 && o3 * o4 < 0) return true;
  // A zero sign puts the endpoint on the other segment's line, as WithinBox requires. Collinear
  // segments that lie apart give four zeros but fail each box test.
  if (o1 == 0 && WithinBox(b0, a0, a1)) return true;
  if (o2 == 0 && WithinBox(b1, a0, a1)) return true;
  if (o3 == 0 && WithinBox(a0, b0, b1)) return true;
  if (o4 == 0 && WithinBox(a1, b0, b1)) return true;
  return false;
}

}  // namespace TestSupport
