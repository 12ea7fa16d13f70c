#include "cad/CadEdge2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Com::CVector2D;

namespace {

using namespace Cad;

CCadEdge2D Line(CVector2D a, CVector2D b, unsigned va = 1, unsigned vb = 2) {
  CCadEdge2D e(va, vb);
  e.p_start = a;
  e.p_end = b;
  return e;
}

CCadEdge2D Arc(CVector2D a, CVector2D b, bool on_left, double center_dist) {
  CCadEdge2D e = Line(a, b);
  e.curve_type = Cad::CURVE_ARC;
  e.arc_on_left = on_left;
  e.arc_center_dist = center_dist;
  return e;
}

CCadEdge2D Polyline(CVector2D a, CVector2D b, std::vector<double> coords) {
  CCadEdge2D e = Line(a, b);
  e.curve_type = Cad::CURVE_POLYLINE;
  e.polyline_coords = coords;
  return e;
}

// Area between a curve and its chord from a fine division of the curve: the
// shoelace sum of start, division points, end, closed back along the chord, minus
// the chord's own term, as a loop-area sum adds it.
double ReferenceSegmentArea(const CCadEdge2D& e) {
  std::vector<CVector2D> pts;
  EXPECT_TRUE(e.DivideIntoPoints(20000, pts));
  pts.insert(pts.begin(), e.p_start);
  pts.push_back(e.p_end);
  double twice = 0.0;
  for (unsigned k = 0; k + 1 < pts.size(); ++k) twice += pts[k].x * pts[k + 1].y - pts[k].y * pts[k + 1].x;
  const double chord = e.p_start.x * e.p_end.y - e.p_start.y * e.p_end.x;
  return 0.5 * (twice - chord);
}

TEST(SegmentCrossing, Table) {
  struct Case {
    const char* name;
    CVector2D a0, a1, b0, b1;
    int expected;
  };
  const Case cases[] = {
      {"proper crossing", {0, 0}, {2, 0}, {1, -1}, {1, 1}, 1},
      {"apart above", {0, 0}, {2, 0}, {1, 0.5}, {1, 1}, 0},
      {"end touches", {0, 0}, {2, 0}, {1, 0}, {1, 1}, -1},
      {"collinear overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, 1},
      {"collinear with a gap", {0, 0}, {1, 0}, {2, 0}, {3, 0}, 0},
      {"parallel, close", {0, 0}, {1, 1}, {1.0002, 0}, {2.0002, 1}, 0},
      {"same side, near miss", {0, 0}, {2, 0}, {0, 1}, {2, 1e-3}, 0},
      {"shared end point", {0, 0}, {1, 0}, {1, 0}, {1, 1}, -1},
      // Decided exactly: an end on a slanted segment touches it, one unit in the
      // last place off it misses or crosses.
      {"end on a slanted segment", {0, 0}, {3, 1}, {1.5, 0.5}, {1.5, 4}, -1},
      {"end one ulp above it", {0, 0}, {3, 1}, {1.5, std::nextafter(0.5, 1.0)}, {1.5, 4}, 0},
      {"end one ulp below it", {0, 0}, {3, 1}, {1.5, std::nextafter(0.5, 0.0)}, {1.5, 4}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsSegmentCrossing(c.a0, c.a1, c.b0, c.b1), c.expected);
  }
}

TEST(CadEdge2D, LineGeometry) {
  const CCadEdge2D e = Line({0, 0}, {3, 4});
  EXPECT_DOUBLE_EQ(e.GetLength(), 5.0);
  EXPECT_EQ(e.GetSegmentArea(), 0.0);
  const CVector2D ts = e.GetTangent(true), te = e.GetTangent(false);
  EXPECT_DOUBLE_EQ(ts.x, 0.6);
  EXPECT_DOUBLE_EQ(ts.y, 0.8);
  EXPECT_DOUBLE_EQ(te.x, -0.6);
  EXPECT_DOUBLE_EQ(te.y, -0.8);
  // Beyond the end the nearest point is that end, exactly.
  const CVector2D beyond = e.GetNearestPoint({6, 8.5});
  EXPECT_EQ(beyond.x, 3.0);
  EXPECT_EQ(beyond.y, 4.0);
  const CVector2D before = e.GetNearestPoint({-1, -1});
  EXPECT_EQ(before.x, 0.0);
  EXPECT_EQ(before.y, 0.0);
  const CVector2D foot = e.GetNearestPoint({4, -3});  // perpendicular through the origin
  EXPECT_NEAR(foot.x, 0.0, 1e-15);

  std::vector<CVector2D> pts;
  ASSERT_TRUE(Line({0, 0}, {4, 0}).DivideIntoPoints(4, pts));
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[0].x, 1.0);
  EXPECT_EQ(pts[1].x, 2.0);
  EXPECT_EQ(pts[2].x, 3.0);
  for (int ndiv : {1, 0, -1}) {
    ASSERT_TRUE(e.DivideIntoPoints(ndiv, pts));
    EXPECT_TRUE(pts.empty()) << ndiv;
  }
  CCadEdge2D bad = e;
  bad.curve_type = static_cast<Cad::CadCurveKind>(7);
  EXPECT_FALSE(bad.DivideIntoPoints(3, pts));
}

// Zero-length edges (two vertices placed on one point) must not divide by zero.
TEST(CadEdge2D, ZeroLengthLineStaysFinite) {
  const CCadEdge2D e = Line({1, 1}, {1, 1});
  const CVector2D t = e.GetTangent(true);
  EXPECT_EQ(t.x, 0.0);
  EXPECT_EQ(t.y, 0.0);
  const CVector2D q = e.GetNearestPoint({5, 5});
  EXPECT_EQ(q.x, 1.0);
}

TEST(CadEdge2D, ArcGeometryAgainstFineDivision) {
  struct Case {
    const char* name;
    bool on_left;
    double center_dist;
  };
  // Chord (-1, 0) -> (1, 0): minor and major arcs on both sides, and a half circle.
  const Case cases[] = {{"half circle left", true, 0.0},   {"minor left", true, -0.4},  {"major left", true, 0.4},
                        {"half circle right", false, 0.0}, {"minor right", false, 0.4}, {"major right", false, -0.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CCadEdge2D arc = Arc({-1, 0}, {1, 0}, c.on_left, c.center_dist);
    EXPECT_NEAR(arc.GetSegmentArea(), ReferenceSegmentArea(arc), 1e-6);
    // The arc bulges to its side: the area is negative on the left.
    EXPECT_EQ(arc.GetSegmentArea() < 0.0, c.on_left);
    std::vector<CVector2D> fine;
    arc.DivideIntoPoints(20000, fine);
    double len = 0.0;
    CVector2D prev = arc.p_start;
    for (const CVector2D& q : fine) {
      len += Com::Length(q - prev);
      prev = q;
    }
    len += Com::Length(arc.p_end - prev);
    EXPECT_NEAR(arc.GetLength(), len, 1e-6);
    // Box holds every division point; tangent leaves towards the first one.
    double x0, x1, y0, y1;
    arc.EdgeBoundingBox(x0, x1, y0, y1);
    for (const CVector2D& q : fine) {
      EXPECT_TRUE(q.x >= x0 - 1e-12 && q.x <= x1 + 1e-12 && q.y >= y0 - 1e-12 && q.y <= y1 + 1e-12);
    }
    const CVector2D t = arc.GetTangent(true);
    const CVector2D step = fine.front() - arc.p_start;
    EXPECT_GT(t.x * step.x + t.y * step.y, 0.99 * Com::Length(step));
    const CVector2D te = arc.GetTangent(false);
    const CVector2D back = fine.back() - arc.p_end;
    EXPECT_GT(te.x * back.x + te.y * back.y, 0.99 * Com::Length(back));
  }
}

TEST(CadEdge2D, ArcSplitAndMergeKeepTheCircle) {
  CCadEdge2D arc = Arc({-1, 0}, {1, 0}, true, 0.3);
  const CCadEdge2D whole = arc;
  std::vector<CVector2D> mid;
  arc.DivideIntoPoints(3, mid);
  CCadEdge2D second;
  arc.SplitGeometryAt(mid[0], second);
  EXPECT_NEAR(arc.GetLength() + second.GetLength(), whole.GetLength(), 1e-12);
  EXPECT_NEAR(arc.GetSegmentArea() + second.GetSegmentArea() +
                  0.5 * (arc.p_start.x * arc.p_end.y - arc.p_start.y * arc.p_end.x) +
                  0.5 * (second.p_start.x * second.p_end.y - second.p_start.y * second.p_end.x),
              whole.GetSegmentArea(), 1e-12);
  arc.MergeGeometry(second);
  EXPECT_NEAR(arc.arc_center_dist, whole.arc_center_dist, 1e-12);
  EXPECT_EQ(arc.arc_on_left, whole.arc_on_left);
}

TEST(CadEdge2D, PolylineAreaSplitAndReverse) {
  // A tent: interior point at the chord's middle, half a chord length to the left.
  const CCadEdge2D tent = Polyline({0, 0}, {2, 0}, {0.5, 0.5});
  EXPECT_DOUBLE_EQ(tent.GetSegmentArea(), -1.0);  // triangle (0,0) (1,1) (2,0)
  EXPECT_NEAR(tent.GetSegmentArea(), ReferenceSegmentArea(tent), 1e-9);
  EXPECT_DOUBLE_EQ(tent.GetLength(), 2.0 * std::sqrt(2.0));
  std::vector<CVector2D> own;
  ASSERT_TRUE(tent.DivideIntoPoints(0, own));
  ASSERT_EQ(own.size(), 1u);
  EXPECT_DOUBLE_EQ(own[0].x, 1.0);
  EXPECT_DOUBLE_EQ(own[0].y, 1.0);
  const CCadEdge2D rev = tent.Reversed();
  EXPECT_DOUBLE_EQ(rev.GetSegmentArea(), 1.0);  // bulges right when run backwards
  CCadEdge2D first = tent, second;
  first.SplitGeometryAt({0.5, 0.5}, second);
  EXPECT_NEAR(first.GetLength() + second.GetLength(), tent.GetLength(), 1e-12);
  first.MergeGeometry(second);
  EXPECT_NEAR(first.GetLength(), tent.GetLength(), 1e-12);
  // A zig-zag whose first and third segments cross.
  EXPECT_TRUE(Polyline({0, 0}, {1, 0}, {1.0, 1.0, 0.0, 1.0, 0.5, -0.5}).IsSelfCrossing());
  EXPECT_FALSE(tent.IsSelfCrossing());
}

TEST(CadEdge2D, RayCrossings) {
  const CCadEdge2D e = Line({1, -1}, {1, 1});
  EXPECT_EQ(e.CountRayCrossings({0, 0}, {1, 0}), 1);
  EXPECT_EQ(e.CountRayCrossings({0, 0}, {-1, 0}), 0);  // box behind the ray
  EXPECT_EQ(e.CountRayCrossings({0, 0}, {1, 1}), -1);  // through an end point
  EXPECT_EQ(e.CountRayCrossings({0, 5}, {1, 0}), 0);
  const CCadEdge2D arc = Arc({-1, 0}, {1, 0}, true, 0.0);  // upper half circle
  EXPECT_EQ(arc.CountRayCrossings({0, 0.5}, {0, 1}), 1);
  EXPECT_EQ(arc.CountRayCrossings({-2, 0.5}, {1, 0}), 2);
  EXPECT_EQ(arc.CountRayCrossings({0, -0.5}, {0, -1}), 0);
  EXPECT_EQ(arc.CountRayCrossings({-2, 0}, {1, 0}), -1);
}

TEST(CadEdge2D, CurveCrossings) {
  const CCadEdge2D upper = Arc({-1, 0}, {1, 0}, true, 0.0);
  EXPECT_TRUE(upper.IsCrossing(Line({0, -1}, {0, 2}, 3, 4)));
  EXPECT_FALSE(upper.IsCrossing(Line({0, -1}, {0, 0.5}, 3, 4)));
  EXPECT_TRUE(upper.IsCrossing(Arc({0, 0}, {0, 2}, false, 0.0)));  // circles meet on the upper arc
  // Both ends shared: the lower half closes a circle, the same arc coincides.
  EXPECT_FALSE(upper.IsCrossingSharingBothEnds(Arc({-1, 0}, {1, 0}, false, 0.0), true));
  EXPECT_TRUE(upper.IsCrossingSharingBothEnds(upper, true));
  EXPECT_TRUE(Line({0, 0}, {1, 0}).IsCrossingSharingBothEnds(Line({1, 0}, {0, 0}), false));
  EXPECT_FALSE(Line({-1, 0}, {1, 0}).IsCrossingSharingBothEnds(upper, true));
  // One end shared, (1, 0): the line back through the circle meets the arc again at
  // its other end (-1, 0); the line leaving outwards does not.
  EXPECT_FALSE(Line({1, 0}, {2, 0}).IsCrossingSharingOneEnd(Line({1, 0}, {1, 1}), true, true));
  EXPECT_FALSE(upper.IsCrossingSharingOneEnd(Line({1, 0}, {2, 0}), false, true));
  EXPECT_TRUE(upper.IsCrossingSharingOneEnd(Line({1, 0}, {-2, 0}), false, true));
  EXPECT_TRUE(upper.IsCrossingSharingOneEnd(Line({1, 0}, {-0.5, 2}), false, true));
}

TEST(PolygonSelfCrossing, SquareAndBowTie) {
  auto edges_of = [](const std::vector<CVector2D>& pts) {
    std::vector<CCadEdge2D> edges;
    const unsigned n = static_cast<unsigned>(pts.size());
    for (unsigned i = 0; i < n; ++i) edges.push_back(Line(pts[i], pts[(i + 1) % n], i, (i + 1) % n));
    return edges;
  };
  EXPECT_FALSE(IsPolygonSelfCrossing(edges_of({{0, 0}, {1, 0}, {1, 1}, {0, 1}})));
  EXPECT_TRUE(IsPolygonSelfCrossing(edges_of({{0, 0}, {1, 1}, {1, 0}, {0, 1}})));
  // A vertex placed on a non-adjacent edge touches it.
  EXPECT_TRUE(IsPolygonSelfCrossing(edges_of({{0, 0}, {2, 0}, {2, 2}, {1, 0}})));
}

}  // namespace
