#include "com/Predicates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/support/ExactRational.h"

using Com::CVector2D;

namespace {

// One ulp step of each coordinate, k times (k may be negative).
CVector2D Nudge(const CVector2D& p, int kx, int ky) {
  CVector2D q = p;
  for (int i = 0; i < std::abs(kx); ++i) q.x = std::nextafter(q.x, kx > 0 ? INFINITY : -INFINITY);
  for (int i = 0; i < std::abs(ky); ++i) q.y = std::nextafter(q.y, ky > 0 ? INFINITY : -INFINITY);
  return q;
}

// Seeded generators of hard inputs: points a few ulps off a line or a circle,
// at sizes and offsets where the floating-point determinant is all rounding.
class HardPoints {
 public:
  explicit HardPoints(unsigned seed) : rng_(seed) {}

  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  int Ulps() { return std::uniform_int_distribution<int>(-3, 3)(rng_); }
  // A scale 2^k and an offset for one case: tiny, unit, huge outlines, near and far from 0.
  void PickFrame(double& scale, double& offset) {
    const int k = std::uniform_int_distribution<int>(-60, 60)(rng_);
    scale = std::ldexp(1.0, k);
    offset = Uniform(-1.0, 1.0) * scale * std::ldexp(1.0, std::uniform_int_distribution<int>(0, 30)(rng_));
  }
  CVector2D Random(double scale, double offset) {
    return CVector2D(offset + scale * Uniform(-1, 1), offset + scale * Uniform(-1, 1));
  }
  // A rounded point of the line a-b (beyond the ends too), nudged by a few ulps;
  // one time in four a step of a + k (b - a) / 8 taken exactly in a grid frame,
  // so that exact collinearity is reached too.
  CVector2D NearLine(const CVector2D& a, const CVector2D& b) {
    if (std::uniform_int_distribution<int>(0, 3)(rng_) == 0) {
      const double k = std::uniform_int_distribution<int>(-8, 16)(rng_) / 8.0;
      const CVector2D ga = Snap(a), gb = Snap(b);
      return CVector2D(ga.x + k * (gb.x - ga.x), ga.y + k * (gb.y - ga.y));
    }
    const double t = Uniform(-1.0, 2.0);
    return Nudge(CVector2D(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)), Ulps(), Ulps());
  }
  // p rounded to 20 significant bits, so that small multiples of differences stay exact.
  static CVector2D Snap(const CVector2D& p) {
    auto snap = [](double v) {
      int e = 0;
      std::frexp(v, &e);
      return std::ldexp(std::round(std::ldexp(v, 20 - e)), e - 20);
    };
    return CVector2D(snap(p.x), snap(p.y));
  }
  // A rounded point of the circle (centre, radius), nudged by a few ulps.
  CVector2D NearCircle(const CVector2D& centre, double radius) {
    const double angle = Uniform(0.0, 6.283185307179586);
    return Nudge(CVector2D(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)), Ulps(), Ulps());
  }

 private:
  std::mt19937_64 rng_;
};

}  // namespace

// Every sign the filter or the exact path gives must be the rational one, on
// plain random points and on points rounded onto a line, for sizes from 2^-60 to
// 2^60 and offsets up to 2^30 times the size (where plain evaluation is mostly noise).
TEST(Predicates, OrientationMatchesRationalArithmetic) {
  HardPoints gen(2024);
  int zeros = 0;
  for (int i = 0; i < 20000; ++i) {
    double scale, offset;
    gen.PickFrame(scale, offset);
    const CVector2D a0 = gen.Random(scale, offset);
    const CVector2D b0 = gen.Random(scale, offset);
    const CVector2D c = (i % 4 == 0) ? gen.Random(scale, offset) : gen.NearLine(a0, b0);
    // When c was stepped exactly, a and b are the snapped ends it was stepped from.
    const bool snapped = TestSupport::RationalOrient(HardPoints::Snap(a0), HardPoints::Snap(b0), c) == 0;
    const CVector2D a = snapped ? HardPoints::Snap(a0) : a0;
    const CVector2D b = snapped ? HardPoints::Snap(b0) : b0;
    const int want = TestSupport::RationalOrient(a, b, c);
    zeros += want == 0;
    ASSERT_EQ(Com::Orient2d(a, b, c), want)
        << i << std::hexfloat << " " << a.x << " " << a.y << " " << b.x << " " << b.y << " " << c.x << " " << c.y;
    ASSERT_EQ(Com::Orient2d(b, a, c), -want) << i;
    ASSERT_EQ(Com::Orient2d(b, c, a), want) << i;
  }
  EXPECT_GT(zeros, 100);  // the generator does reach exact collinearity
}

TEST(Predicates, InCircleMatchesRationalArithmetic) {
  HardPoints gen(7);
  int zeros = 0;
  for (int i = 0; i < 20000; ++i) {
    double scale, offset;
    gen.PickFrame(scale, offset);
    const CVector2D centre = gen.Random(scale, offset);
    const double radius = scale * gen.Uniform(0.1, 1.0);
    const bool near = i % 4 != 0;
    const CVector2D a = near ? gen.NearCircle(centre, radius) : gen.Random(scale, offset);
    const CVector2D b = near ? gen.NearCircle(centre, radius) : gen.Random(scale, offset);
    const CVector2D c = near ? gen.NearCircle(centre, radius) : gen.Random(scale, offset);
    const CVector2D d = near ? gen.NearCircle(centre, radius) : gen.Random(scale, offset);
    const int want = TestSupport::RationalInCircle(a, b, c, d);
    zeros += want == 0;
    ASSERT_EQ(Com::InCircle(a, b, c, d), want) << i << std::hexfloat << " " << a.x << " " << a.y << " " << b.x << " "
                                               << b.y << " " << c.x << " " << c.y << " " << d.x << " " << d.y;
    ASSERT_EQ(Com::InCircle(b, a, c, d), -want) << i;
  }
  (void)zeros;
}

// Exactly cocircular and exactly collinear fixtures: integer points on the circle
// of radius 5 and on a line, moved and scaled by powers of two (so still exact),
// and one ulp off. The plain determinant of these rounds to either sign.
TEST(Predicates, ExactTiesAreZeroAndOneUlpOffIsNot) {
  const CVector2D circle[] = {{5, 0}, {3, 4}, {0, 5}, {-4, 3}, {-5, 0}, {-3, -4}, {4, -3}};
  const double scales[] = {1.0, std::ldexp(1.0, -40), std::ldexp(1.0, 40), 0.375};
  const double offsets[] = {0.0, 1024.0, -3.0e6, std::ldexp(1.0, 30)};
  for (double s : scales) {
    for (double o : offsets) {
      SCOPED_TRACE(testing::Message() << "scale " << s << " offset " << o);
      auto at = [&](const CVector2D& p) { return CVector2D(o + s * p.x, o + s * p.y); };
      // Only frames in which the moved fixture is still exact.
      if ((at({-5, 14}).x - o) / s != -5.0 || (at({-5, 14}).y - o) / s != 14.0) continue;
      for (int i = 0; i + 3 < 7; ++i) {
        const CVector2D a = at(circle[i]), b = at(circle[i + 1]), c = at(circle[i + 2]), d = at(circle[i + 3]);
        EXPECT_EQ(TestSupport::RationalInCircle(a, b, c, d), 0);
        EXPECT_EQ(Com::InCircle(a, b, c, d), Com::SIGN_ZERO);
        for (int kx : {-1, 1}) {
          const CVector2D off = Nudge(d, kx, 0);
          EXPECT_EQ(Com::InCircle(a, b, c, off), TestSupport::RationalInCircle(a, b, c, off));
        }
      }
      const CVector2D p = at({1, 2}), q = at({4, 6}), r = at({10, 14});
      EXPECT_EQ(Com::Orient2d(p, q, r), Com::SIGN_ZERO);
      EXPECT_EQ(Com::Orient2d(p, q, Nudge(r, 0, 1)), TestSupport::RationalOrient(p, q, Nudge(r, 0, 1)));
      EXPECT_NE(Com::Orient2d(p, q, Nudge(r, 0, 1)), Com::SIGN_ZERO);
    }
  }
  // Coordinates near the ends of the range the predicates accept.
  const double tiny = 1e-300, huge = 1e250;
  EXPECT_EQ(Com::Orient2d({0, 0}, {tiny, 0}, {0, tiny}), Com::SIGN_POSITIVE);
  EXPECT_EQ(Com::Orient2d({0, 0}, {huge, 0}, {0, -huge}), Com::SIGN_NEGATIVE);
  EXPECT_EQ(Com::InCircle({tiny, 0}, {0, tiny}, {-tiny, 0}, {0, 0}), Com::SIGN_POSITIVE);
  EXPECT_EQ(Com::InCircle({huge, 0}, {0, huge}, {-huge, 0}, {0, -huge}), Com::SIGN_ZERO);
}

// The tests that leave room for rounding. Three rounded division points of one
// straight side (of the thin-neck outline) are exactly counter-clockwise, but
// their rounded area is 0: not clearly so. Points rounded onto one circle are
// within the margin of it; a point well inside or outside is not.
TEST(Predicates, ClearSignsLeaveRoundingOut) {
  const CVector2D a(-1, 0), b(-5.6666666666666679, 16.666666666666671), c(-3.3333333333333321, 8.3333333333333286);
  ASSERT_EQ(Com::Orient2d(a, b, c), Com::SIGN_POSITIVE);
  EXPECT_EQ(Com::TriArea(a, b, c), 0.0);
  EXPECT_FALSE(Com::IsClearlyCounterClockwise(a, b, c));
  EXPECT_TRUE(Com::IsClearlyCounterClockwise({0, 0}, {1, 0}, {0, 1e-12}));
  EXPECT_FALSE(Com::IsClearlyCounterClockwise({0, 0}, {0, 1}, {1, 0}));
  EXPECT_FALSE(Com::IsClearlyCounterClockwise({0, 0}, {1, 1}, {2, 2}));

  const double kMargin = 1e-10;
  CVector2D on[4];
  for (int k = 0; k < 4; ++k) on[k] = CVector2D(100 + 30 * std::cos(0.4 + 1.3 * k), -7 + 30 * std::sin(0.4 + 1.3 * k));
  EXPECT_EQ(Com::InCircleWithMargin(on[0], on[1], on[2], on[3], kMargin), Com::SIGN_ZERO);
  EXPECT_EQ(Com::InCircleWithMargin({0, 0}, {1, 0}, {1, 1}, {0, 1}, kMargin), Com::SIGN_ZERO);
  EXPECT_EQ(Com::InCircleWithMargin({0, 0}, {1, 0}, {1, 1}, {0.5, 0.5}, kMargin), Com::SIGN_POSITIVE);
  EXPECT_EQ(Com::InCircleWithMargin({0, 0}, {1, 0}, {1, 1}, {3, 3}, kMargin), Com::SIGN_NEGATIVE);
  // A clockwise triangle negates the sign, as InCircle does.
  EXPECT_EQ(Com::InCircleWithMargin({0, 0}, {1, 1}, {1, 0}, {0.5, 0.5}, kMargin), Com::SIGN_NEGATIVE);
  // The sliver's huge circle holds a point beside it.
  EXPECT_EQ(Com::InCircleWithMargin(a, b, c, {5, 10}, kMargin), Com::SIGN_POSITIVE);
}

// The symbolic rule: on a cocircular quad the flip decision is the same from
// either triangle, a flipped edge never wants to flip back, and the answer does
// not depend on how the triangle's corners are listed or on an exact move of
// the whole quad.
TEST(Predicates, SymbolicInCircleDecidesTiesConsistently) {
  // Convex cocircular quads p0 p1 p2 p3, counter-clockwise.
  const std::vector<std::vector<CVector2D>> quads = {
      {{0, 0}, {1, 0}, {1, 1}, {0, 1}},                  // a grid cell
      {{5, 0}, {0, 5}, {-5, 0}, {0, -5}},                // a diamond
      {{5, 0}, {3, 4}, {-4, 3}, {-3, -4}},               // uneven
      {{15, -100}, {15, 100}, {-15, 100}, {-15, -100}},  // the bar's corners
  };
  for (const auto& quad_in : quads) {
    for (double offset : {0.0, 64.0, -0.125}) {
      std::vector<CVector2D> q;
      for (const CVector2D& p : quad_in) q.push_back(CVector2D(p.x + offset, p.y + offset));
      for (int rot = 0; rot < 4; ++rot) {
        const CVector2D& p0 = q[rot % 4];
        const CVector2D& p1 = q[(rot + 1) % 4];
        const CVector2D& p2 = q[(rot + 2) % 4];
        const CVector2D& p3 = q[(rot + 3) % 4];
        ASSERT_EQ(Com::InCircle(p0, p1, p2, p3), Com::SIGN_ZERO);
        // Diagonal p0-p2: triangle (p0, p1, p2) against p3 and (p2, p3, p0) against p1.
        const Com::Sign from_first = Com::InCircleSymbolic(p0, p1, p2, p3);
        EXPECT_NE(from_first, Com::SIGN_ZERO);
        EXPECT_EQ(Com::InCircleSymbolic(p2, p3, p0, p1), from_first);
        EXPECT_EQ(Com::InCircleSymbolic(p1, p2, p0, p3), from_first);  // corners listed from p1
        // The other diagonal p1-p3 must then be kept when this one flips, and wanted when it stays.
        EXPECT_EQ(Com::InCircleSymbolic(p1, p2, p3, p0), -from_first);
      }
    }
  }
  // Not four distinct points: no decision.
  EXPECT_EQ(Com::InCircleSymbolic({0, 0}, {1, 0}, {0, 1}, {0, 0}), Com::SIGN_ZERO);
  // Away from ties it is the exact sign.
  EXPECT_EQ(Com::InCircleSymbolic({0, 0}, {1, 0}, {0, 1}, {0.5, 0.5}), Com::SIGN_POSITIVE);
  EXPECT_EQ(Com::InCircleSymbolic({0, 0}, {1, 0}, {0, 1}, {2, 2}), Com::SIGN_NEGATIVE);
}

TEST(Predicates, SegmentContactMatchesRationalArithmetic) {
  struct Case {
    const char* name;
    CVector2D a0, a1, b0, b1;
    Com::SegmentContact expected;
  };
  const double third = 1.0 / 3.0;
  const Case cases[] = {
      {"proper crossing", {0, 0}, {2, 0}, {1, -1}, {1, 1}, Com::SEGMENTS_CROSS},
      {"end on the interior", {0, 0}, {2, 0}, {1, 0}, {1, 1}, Com::SEGMENTS_TOUCH},
      {"shared end", {0, 0}, {1, 0}, {1, 0}, {1, 1}, Com::SEGMENTS_TOUCH},
      {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, Com::SEGMENTS_CROSS},
      {"collinear, ends meet", {0, 0}, {1, 0}, {1, 0}, {3, 0}, Com::SEGMENTS_TOUCH},
      {"collinear gap", {0, 0}, {1, 0}, {2, 0}, {3, 0}, Com::SEGMENTS_APART},
      {"vertical collinear overlap", {0, 0}, {0, 2}, {0, 1}, {0, 3}, Com::SEGMENTS_CROSS},
      // An end on the other segment's line, far beyond it: apart, not degenerate.
      {"end on the line beyond", {0, 0}, {1, 0}, {5, 0}, {5, 1}, Com::SEGMENTS_APART},
      {"point on segment", {0.5, 0}, {0.5, 0}, {0, 0}, {1, 0}, Com::SEGMENTS_TOUCH},
      {"point off segment", {0.5, 1e-300}, {0.5, 1e-300}, {0, 0}, {1, 0}, Com::SEGMENTS_APART},
      // A rounded third of the way along a diagonal is off the line by less than an ulp.
      {"rounded point near a diagonal", {0, 0}, {3, 1}, {third * 3, third}, {2, -1}, Com::SEGMENTS_APART},
      {"ends 3.4e-14 apart", {0, 0}, {1, 0}, {0.5, 3.4e-14}, {0.5, 1}, Com::SEGMENTS_APART},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Com::SegmentContact got = Com::ClassifySegments(c.a0, c.a1, c.b0, c.b1);
    EXPECT_EQ(got, Com::ClassifySegments(c.b0, c.b1, c.a0, c.a1));
    EXPECT_EQ(got != Com::SEGMENTS_APART, TestSupport::RationalSegmentsMeet(c.a0, c.a1, c.b0, c.b1));
    EXPECT_EQ(got, c.expected);
  }
  HardPoints gen(99);
  for (int i = 0; i < 20000; ++i) {
    double scale, offset;
    gen.PickFrame(scale, offset);
    const CVector2D a0 = gen.Random(scale, offset), a1 = gen.Random(scale, offset);
    // b's ends near a's line, or sharing an end, or random.
    const CVector2D b0 = (i % 3 == 0) ? a1 : gen.NearLine(a0, a1);
    const CVector2D b1 = (i % 3 == 1) ? gen.NearLine(a0, a1) : gen.Random(scale, offset);
    const bool meet = Com::ClassifySegments(a0, a1, b0, b1) != Com::SEGMENTS_APART;
    ASSERT_EQ(meet, TestSupport::RationalSegmentsMeet(a0, a1, b0, b1)) << i;
  }
}
