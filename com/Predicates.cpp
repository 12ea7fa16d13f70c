#include "com/Predicates.h"

#include <algorithm>
#include <cmath>

#include "com/Assert.h"
#include "com/Expansion.h"

namespace Com {

namespace {

using Exact::Expansion;

// Half a unit in the last place of 1: the relative rounding error of one operation.
constexpr double kEpsilon = 1.1102230246251565e-16;  // 2^-53
// Bounds on the rounding error of the floating-point determinants, relative to
// the sum of the magnitudes of their terms (the "permanent"). Orientation: two
// rounded differences in each of two rounded products and one rounded
// difference of those give at most (3 + 16 eps) eps. In-circle: three
// differences, lifts, products and the sums of three terms give at most
// (10 + 96 eps) eps. Both hold without underflow, which kMinPermanent rules out.
constexpr double kOrientErrorBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
constexpr double kInCircleErrorBound = (10.0 + 96.0 * kEpsilon) * kEpsilon;
// Below this the products may have lost digits to underflow and the bounds
// above no longer hold: such inputs go to the exact evaluation, which scales
// them first. 2^-960 leaves room for the absolute error of a subnormal product.
const double kMinPermanent = std::ldexp(1.0, -960);

Sign ToSign(int s) { return s > 0 ? SIGN_POSITIVE : (s < 0 ? SIGN_NEGATIVE : SIGN_ZERO); }
Sign SignOfDouble(double v) { return v > 0.0 ? SIGN_POSITIVE : (v < 0.0 ? SIGN_NEGATIVE : SIGN_ZERO); }

void AssertFinite(const CVector2D& p) { TARNWICK_ASSERT_CMP(std::isfinite(p.x) && std::isfinite(p.y), ==, true); }

// The coordinate differences of an exact evaluation, scaled together by one power
// of two so that the largest is about 1: a homogeneous determinant keeps its sign,
// and degree-four products of tiny or huge coordinates stay in range.
void ScaleTogether(Expansion* diffs, int count) {
  double largest = 0.0;
  for (int i = 0; i < count; ++i) {
    if (!diffs[i].empty()) largest = std::max(largest, std::fabs(diffs[i].back()));
  }
  if (largest == 0.0) return;
  int exponent = 0;
  std::frexp(largest, &exponent);
  if (exponent == 0) return;
  for (int i = 0; i < count; ++i) diffs[i] = Exact::ScaledByPowerOfTwo(diffs[i], -exponent);
}

Sign Orient2dExact(const CVector2D& a, const CVector2D& b, const CVector2D& c) {
  Expansion d[4] = {Exact::Difference(a.x, c.x), Exact::Difference(b.y, c.y), Exact::Difference(a.y, c.y),
                    Exact::Difference(b.x, c.x)};
  ScaleTogether(d, 4);
  const Expansion left = Exact::Product(d[0], d[1]);
  const Expansion right = Exact::Product(d[2], d[3]);
  return ToSign(Exact::SignOf(Exact::Sum(left, Exact::Negated(right))));
}

Sign InCircleExact(const CVector2D& a, const CVector2D& b, const CVector2D& c, const CVector2D& d) {
  // adx, ady, bdx, bdy, cdx, cdy
  Expansion v[6] = {Exact::Difference(a.x, d.x), Exact::Difference(a.y, d.y), Exact::Difference(b.x, d.x),
                    Exact::Difference(b.y, d.y), Exact::Difference(c.x, d.x), Exact::Difference(c.y, d.y)};
  ScaleTogether(v, 6);
  const Expansion& adx = v[0];
  const Expansion& ady = v[1];
  const Expansion& bdx = v[2];
  const Expansion& bdy = v[3];
  const Expansion& cdx = v[4];
  const Expansion& cdy = v[5];
  auto lift = [](const Expansion& x, const Expansion& y) {
    return Exact::Sum(Exact::Product(x, x), Exact::Product(y, y));
  };
  auto cross = [](const Expansion& x1, const Expansion& y1, const Expansion& x2, const Expansion& y2) {
    return Exact::Sum(Exact::Product(x1, y2), Exact::Negated(Exact::Product(x2, y1)));
  };
  const Expansion term_a = Exact::Product(lift(adx, ady), cross(bdx, bdy, cdx, cdy));
  const Expansion term_b = Exact::Product(lift(bdx, bdy), cross(cdx, cdy, adx, ady));
  const Expansion term_c = Exact::Product(lift(cdx, cdy), cross(adx, ady, bdx, bdy));
  return ToSign(Exact::SignOf(Exact::Sum(Exact::Sum(term_a, term_b), term_c)));
}

// The in-circle determinant of d against a, b, c in floating point, and the sum
// of its terms' magnitudes, which bounds its rounding error.
void RoundedInCircle(const CVector2D& a, const CVector2D& b, const CVector2D& c, const CVector2D& d, double& det,
                     double& permanent) {
  AssertFinite(a);
  AssertFinite(b);
  AssertFinite(c);
  AssertFinite(d);
  const double adx = a.x - d.x, ady = a.y - d.y;
  const double bdx = b.x - d.x, bdy = b.y - d.y;
  const double cdx = c.x - d.x, cdy = c.y - d.y;
  const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
  const double cdxady = cdx * ady, adxcdy = adx * cdy;
  const double adxbdy = adx * bdy, bdxady = bdx * ady;
  const double alift = adx * adx + ady * ady;
  const double blift = bdx * bdx + bdy * bdy;
  const double clift = cdx * cdx + cdy * cdy;
  det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
  permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift + (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
              (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
}

}  // namespace

Sign Orient2d(const CVector2D& a, const CVector2D& b, const CVector2D& c) {
  AssertFinite(a);
  AssertFinite(b);
  AssertFinite(c);
  const double acx = a.x - c.x, bcy = b.y - c.y;
  const double acy = a.y - c.y, bcx = b.x - c.x;
  // A difference of doubles is zero only when they are equal, so a product with
  // a zero factor is an exact zero (the common case of points on one grid line).
  const bool left_zero = acx == 0.0 || bcy == 0.0;
  const bool right_zero = acy == 0.0 || bcx == 0.0;
  if (left_zero && right_zero) return SIGN_ZERO;
  const double left = acx * bcy;
  const double right = acy * bcx;
  const double det = left - right;
  const double permanent = std::fabs(left) + std::fabs(right);
  if (permanent >= kMinPermanent && permanent <= 1e300) {
    const double bound = kOrientErrorBound * permanent;
    if (det > bound || -det > bound) return SignOfDouble(det);
  }
  return Orient2dExact(a, b, c);
}

bool IsClearlyCounterClockwise(const CVector2D& a, const CVector2D& b, const CVector2D& c) {
  AssertFinite(a);
  AssertFinite(b);
  AssertFinite(c);
  const double left = (a.x - c.x) * (b.y - c.y);
  const double right = (a.y - c.y) * (b.x - c.x);
  const double permanent = std::fabs(left) + std::fabs(right);
  if (!(permanent >= kMinPermanent && permanent <= 1e300)) return false;
  return left - right > kOrientErrorBound * permanent;
}

Sign InCircleWithMargin(const CVector2D& a, const CVector2D& b, const CVector2D& c, const CVector2D& d, double margin) {
  TARNWICK_ASSERT_CMP(margin, >=, 1e-14);
  double det = 0.0, permanent = 0.0;
  RoundedInCircle(a, b, c, d, det, permanent);
  if (!(permanent >= kMinPermanent && permanent <= 1e300)) return SIGN_ZERO;
  const double bound = margin * permanent;
  return (det > bound || -det > bound) ? SignOfDouble(det) : SIGN_ZERO;
}

Sign InCircle(const CVector2D& a, const CVector2D& b, const CVector2D& c, const CVector2D& d) {
  double det = 0.0, permanent = 0.0;
  RoundedInCircle(a, b, c, d, det, permanent);
  if (permanent >= kMinPermanent && permanent <= 1e300) {
    const double bound = kInCircleErrorBound * permanent;
    if (det > bound || -det > bound) return SignOfDouble(det);
  }
  return InCircleExact(a, b, c, d);
}

Sign InCircleSymbolic(const CVector2D& a, const CVector2D& b, const CVector2D& c, const CVector2D& d) {
  const Sign exact = InCircle(a, b, c, d);
  if (exact != SIGN_ZERO) return exact;
  // The determinant is linear in the four lifted values; raising the lift of one
  // point changes it by that point's cofactor:
  //   a: Orient2d(d, b, c)   b: Orient2d(a, d, c)   c: Orient2d(a, b, d)   d: -Orient2d(a, b, c)
  // The earliest point in LexLess order carries the dominant infinitesimal.
  struct Candidate {
    const CVector2D* p;
    int which;
  };
  Candidate order[4] = {{&a, 0}, {&b, 1}, {&c, 2}, {&d, 3}};
  std::sort(order, order + 4, [](const Candidate& l, const Candidate& r) { return LexLess(*l.p, *r.p); });
  for (int i = 0; i + 1 < 4; ++i) {
    const CVector2D& p = *order[i].p;
    const CVector2D& q = *order[i + 1].p;
    if (p.x == q.x && p.y == q.y) return SIGN_ZERO;  // not four distinct points
  }
  for (const Candidate& candidate : order) {
    Sign cofactor = SIGN_ZERO;
    switch (candidate.which) {
      case 0: cofactor = Orient2d(d, b, c); break;
      case 1: cofactor = Orient2d(a, d, c); break;
      case 2: cofactor = Orient2d(a, b, d); break;
      default: cofactor = ToSign(-Orient2d(a, b, c)); break;
    }
    if (cofactor != SIGN_ZERO) return cofactor;
  }
  return SIGN_ZERO;
}

bool IsOnSegment(const CVector2D& p, const CVector2D& a, const CVector2D& b) {
  if (Orient2d(a, b, p) != SIGN_ZERO) return false;
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

SegmentContact ClassifySegments(const CVector2D& a0, const CVector2D& a1, const CVector2D& b0, const CVector2D& b1) {
  const bool a_is_point = a0.x == a1.x && a0.y == a1.y;
  const bool b_is_point = b0.x == b1.x && b0.y == b1.y;
  if (a_is_point) return IsOnSegment(a0, b0, b1) ? SEGMENTS_TOUCH : SEGMENTS_APART;
  if (b_is_point) return IsOnSegment(b0, a0, a1) ? SEGMENTS_TOUCH : SEGMENTS_APART;
  const Sign o1 = Orient2d(a0, a1, b0);
  const Sign o2 = Orient2d(a0, a1, b1);
  if (o1 == SIGN_ZERO && o2 == SIGN_ZERO) {
    // All four on one line: compare the intervals along an axis the line is not
    // perpendicular to.
    const bool use_x = a0.x != a1.x;
    const double a_lo = use_x ? std::min(a0.x, a1.x) : std::min(a0.y, a1.y);
    const double a_hi = use_x ? std::max(a0.x, a1.x) : std::max(a0.y, a1.y);
    const double b_lo = use_x ? std::min(b0.x, b1.x) : std::min(b0.y, b1.y);
    const double b_hi = use_x ? std::max(b0.x, b1.x) : std::max(b0.y, b1.y);
    const double lo = std::max(a_lo, b_lo);
    const double hi = std::min(a_hi, b_hi);
    if (lo < hi) return SEGMENTS_CROSS;
    return lo == hi ? SEGMENTS_TOUCH : SEGMENTS_APART;
  }
  if (o1 * o2 > 0) return SEGMENTS_APART;
  const Sign o3 = Orient2d(b0, b1, a0);
  const Sign o4 = Orient2d(b0, b1, a1);
  if (o3 * o4 > 0) return SEGMENTS_APART;
  // Opposite closed sides both ways: they meet. With a zero an end lies on the
  // other segment (its line meets the other line only there).
  if (o1 != SIGN_ZERO && o2 != SIGN_ZERO && o3 != SIGN_ZERO && o4 != SIGN_ZERO) return SEGMENTS_CROSS;
  return SEGMENTS_TOUCH;
}

}  // namespace Com
