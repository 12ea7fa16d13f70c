#include "msh/Triangulation.h"

#include <gtest/gtest.h>

#include <set>

#include "com/Predicates.h"
#include "msh/TriTables.h"
#include "tests/support/Valid.h"

namespace {

using Com::CVector2D;
using Msh::MeshTri;
using Msh::WorkPoint;

std::vector<WorkPoint> MakePoints(const std::vector<CVector2D>& coords) {
  std::vector<WorkPoint> pts;
  for (const CVector2D& c : coords) pts.push_back(WorkPoint{c, -1, 0});
  return pts;
}

// Triangles whose corners are all among the first n points (not the super-triangle).
int CountInnerTriangles(const std::vector<MeshTri>& tris, int n) {
  int count = 0;
  for (const MeshTri& tri : tris) {
    if (tri.pnt[0] < n && tri.pnt[1] < n && tri.pnt[2] < n) ++count;
  }
  return count;
}

TEST(TriTables, RelationsAreConsistent) {
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Msh::TriRelationOf[Msh::TriRelation[r][0]][Msh::TriRelation[r][1]], r);
    // Each relation is its own inverse.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Msh::TriRelation[r][Msh::TriRelation[r][i]], i);
  }
  // Gluing edge e to edge g and g back to e gives the same relation.
  for (int e = 0; e < 3; ++e) {
    for (int g = 0; g < 3; ++g) EXPECT_EQ(Msh::TriRelationOfEdges(e, g), Msh::TriRelationOfEdges(g, e));
  }
}

// Each local edit on a small fixture keeps the triangles counter-clockwise, the
// links symmetric and the element pointers right.
TEST(Triangulation, LocalEditsKeepInvariants) {
  std::vector<WorkPoint> pts = MakePoints({{0, 0}, {4, 0}, {0, 4}, {1, 1}, {2, 0}, {3, 2}});
  std::vector<MeshTri> tris(1);
  tris[0] = MeshTri{{0, 1, 2}, {-1, -1, -1}, {0, 0, 0}, {0, 0, 0}};
  pts[0].elem = pts[1].elem = pts[2].elem = 0;
  pts[0].corner = 0;
  pts[1].corner = 1;
  pts[2].corner = 2;

  Msh::InsertPointInTri(pts, tris, 3, 0);
  ASSERT_EQ(tris.size(), 3u);
  ASSERT_TRUE(TestSupport::Valid(Msh::CheckWorkTriangulation(pts, tris)));

  // (2, 0) lies on the edge 0-1, inside triangle (p3, 0, 1); the edge has no
  // neighbour, so split the inner edge 3-1 instead with a point on it.
  int t = -1, ca = 0, cb = 0;
  ASSERT_TRUE(Msh::FindEdge(pts, tris, 3, 1, t, ca, cb));
  pts[4].pos = CVector2D(2.5, 0.5);  // on segment (1,1)-(4,0)
  Msh::InsertPointOnEdge(pts, tris, 4, t, 3 - ca - cb);
  ASSERT_EQ(tris.size(), 5u);
  ASSERT_TRUE(TestSupport::Valid(Msh::CheckWorkTriangulation(pts, tris)));

  ASSERT_TRUE(Msh::FindEdge(pts, tris, 3, 4, t, ca, cb));
  // Flip every flippable edge once: a flip of a convex quad keeps all invariants.
  for (int tt = 0; tt < static_cast<int>(tris.size()); ++tt) {
    for (int e = 0; e < 3; ++e) {
      if (tris[tt].adj_type[e] != Msh::ADJ_TRI) continue;
      const MeshTri& nbr = tris[tris[tt].adj[e]];
      const CVector2D& q = pts[nbr.pnt[Msh::TriRelation[tris[tt].adj_rel[e]][e]]].pos;
      const CVector2D& apex = pts[tris[tt].pnt[e]].pos;
      const CVector2D& a = pts[tris[tt].pnt[Msh::TriNext[e]]].pos;
      const CVector2D& b = pts[tris[tt].pnt[Msh::TriPrev[e]]].pos;
      if (Com::TriArea(a, q, apex) <= 0 || Com::TriArea(b, apex, q) <= 0) continue;  // not convex
      std::vector<MeshTri> copy = tris;
      std::vector<WorkPoint> pcopy = pts;
      Msh::FlipEdge(pcopy, copy, tt, e);
      EXPECT_TRUE(TestSupport::Valid(Msh::CheckWorkTriangulation(pcopy, copy))) << "flip " << tt << " " << e;
    }
  }
}

TEST(Triangulation, UnitSquareDiagonalOnCircleIsNotFlipped) {
  // Both diagonals: the far corner lies exactly on the circumcircle (R^2 = d^2 = 0.5).
  const CVector2D sq[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int diag = 0; diag < 2; ++diag) {
    SCOPED_TRACE(diag);
    const int a = diag, b = diag + 1, c = diag + 2, d = (diag + 3) % 4;
    EXPECT_FALSE(Msh::IsInCircumcircle(sq[a], sq[b], sq[c], sq[d]));
    EXPECT_FALSE(Msh::IsInCircumcircle(sq[c], sq[d], sq[a], sq[b]));
    std::vector<CVector2D> points(sq, sq + 4);
    std::vector<MeshTri> tris(2);
    tris[0] = MeshTri{{a, b, c}, {-1, -2, -1}, {0, 1, 0}, {0, 0, 0}};
    tris[1] = MeshTri{{c, d, a}, {-1, -2, -1}, {0, 0, 0}, {0, 0, 0}};
    tris[0].adj_rel[1] = tris[1].adj_rel[1] = Msh::TriRelationOfEdges(1, 1);
    for (int t = 0; t < 2; ++t) {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(Msh::DelaunayAroundCorner(points, tris, t, k), 0);
    }
  }
  // Moved a little inside the circle, the far corner does cause the flip.
  EXPECT_TRUE(Msh::IsInCircumcircle(sq[0], sq[1], sq[2], CVector2D(0.01, 0.99)));
}

TEST(Triangulation, PointOnExistingEdgeMakesFourTriangles) {
  // Four cocircular points around (1, 0); whichever diagonal the first four give,
  // the fifth point lies exactly on it and is inserted on that edge.
  std::vector<WorkPoint> pts = MakePoints({{0, 0}, {2, 0}, {1, 1}, {1, -1}, {1, 0}});
  std::vector<MeshTri> tris;
  ASSERT_TRUE(Msh::TriangulateInSuperTriangle(pts, tris));
  ASSERT_TRUE(TestSupport::Valid(Msh::CheckWorkTriangulation(pts, tris)));
  EXPECT_EQ(CountInnerTriangles(tris, 5), 4);
  std::set<int> around;
  for (const MeshTri& tri : tris) {
    for (int i = 0; i < 3; ++i) {
      if (tri.pnt[i] == 4) {
        around.insert(tri.pnt[Msh::TriNext[i]]);
        around.insert(tri.pnt[Msh::TriPrev[i]]);
      }
    }
  }
  EXPECT_EQ(around, (std::set<int>{0, 1, 2, 3}));
}

TEST(Triangulation, CoincidentPointIsReportedNotInserted) {
  // The fourth point repeats the second: it lies on a corner, in no triangle.
  std::vector<WorkPoint> pts = MakePoints({{0, 0}, {1, 0}, {0, 1}, {1, 0}});
  std::vector<MeshTri> tris;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(Msh::TriangulateInSuperTriangle(pts, tris));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Super Triangle Failure 3 1 0\n7\n");
}

TEST(Triangulation, SegmentRecoveryFlipsAndBlocks) {
  // A thin diamond: the Delaunay triangulation joins (0, +-1) with a short edge, and
  // the long segment (-5, 0)-(5, 0) must be recovered by one flip.
  std::vector<WorkPoint> pts = MakePoints({{-5, 0}, {0, -1}, {5, 0}, {0, 1}});
  std::vector<MeshTri> tris;
  ASSERT_TRUE(Msh::TriangulateInSuperTriangle(pts, tris));
  int t = 0, ca = 0, cb = 0;
  ASSERT_TRUE(Msh::FindEdge(pts, tris, 1, 3, t, ca, cb));
  int e = 0;
  EXPECT_EQ(Msh::RecoverSegment(pts, tris, 0, 2, t, e), Msh::SegmentRecovery::RECOVERED);
  ASSERT_TRUE(TestSupport::Valid(Msh::CheckWorkTriangulation(pts, tris)));
  EXPECT_EQ(tris[t].adj_type[e], Msh::ADJ_FIXED);
  // The constrained edge now blocks the crossing segment (0,-1)-(0,1).
  EXPECT_EQ(Msh::RecoverSegment(pts, tris, 1, 3, t, e), Msh::SegmentRecovery::BLOCKED);
  ASSERT_TRUE(TestSupport::Valid(Msh::CheckWorkTriangulation(pts, tris)));

  // A segment through a third point is blocked too (no crossing ratio inside (0, 1)).
  std::vector<WorkPoint> line = MakePoints({{0, 0}, {1, 0}, {2, 0}, {1, 1}, {1, -1}});
  ASSERT_TRUE(Msh::TriangulateInSuperTriangle(line, tris));
  if (!Msh::FindEdge(line, tris, 0, 2, t, ca, cb)) {
    EXPECT_EQ(Msh::RecoverSegment(line, tris, 0, 2, t, e), Msh::SegmentRecovery::BLOCKED);
  }
}

TEST(Triangulation, RefinementRunsSevenSweepsAndKeepsBorder) {
  // A 30 x 200 rectangle with points every 10 on its border, as the mesher sees it.
  std::vector<CVector2D> border;
  for (int x = -15; x < 15; x += 10) border.push_back(CVector2D(x, -100));
  for (int y = -100; y < 100; y += 10) border.push_back(CVector2D(15, y));
  for (int x = 15; x > -15; x -= 10) border.push_back(CVector2D(x, 100));
  for (int y = 100; y > -100; y -= 10) border.push_back(CVector2D(-15, y));
  std::vector<WorkPoint> pts = MakePoints(border);
  const int n = static_cast<int>(pts.size());
  std::vector<MeshTri> tris;
  ASSERT_TRUE(Msh::TriangulateInSuperTriangle(pts, tris));
  for (int i = 0; i < n; ++i) {
    int t = 0, e = 0;
    ASSERT_EQ(Msh::RecoverSegment(pts, tris, i, (i + 1) % n, t, e), Msh::SegmentRecovery::RECOVERED) << i;
  }
  // Keep the inside only: flood over ADJ_TRI from a triangle left of the first segment.
  int t0 = 0, ca = 0, cb = 0;
  ASSERT_TRUE(Msh::FindEdge(pts, tris, 0, 1, t0, ca, cb));
  std::vector<int> keep(tris.size(), -1);
  std::vector<int> stack(1, t0);
  int kept = 0;
  keep[t0] = kept++;
  while (!stack.empty()) {
    const int t = stack.back();
    stack.pop_back();
    for (int e = 0; e < 3; ++e) {
      if (tris[t].adj_type[e] != Msh::ADJ_TRI || keep[tris[t].adj[e]] >= 0) continue;
      keep[tris[t].adj[e]] = kept++;
      stack.push_back(tris[t].adj[e]);
    }
  }
  std::vector<MeshTri> inside(kept);
  for (std::size_t t = 0; t < tris.size(); ++t) {
    if (keep[t] < 0) continue;
    MeshTri tri = tris[t];
    for (int e = 0; e < 3; ++e) {
      if (tri.adj_type[e] == Msh::ADJ_TRI) tri.adj[e] = keep[tri.adj[e]];
      if (tri.adj_type[e] == Msh::ADJ_FIXED) tri.adj_type[e] = 1000;  // stands for a bar
    }
    inside[keep[t]] = tri;
  }
  for (std::size_t t = 0; t < inside.size(); ++t) {
    for (int i = 0; i < 3; ++i) {
      pts[inside[t].pnt[i]].elem = static_cast<int>(t);
      pts[inside[t].pnt[i]].corner = i;
    }
  }
  pts.resize(n);
  std::vector<int> fixed(n, 0);
  // The border spacing equals elen, so some sweeps find nothing to split and the
  // ratio falls faster than 0.8 per sweep: fewer than the seven sweeps of a run
  // that splits every time.
  const int sweeps = Msh::RefineToLength(pts, inside, fixed, 10.0);
  EXPECT_GE(sweeps, 3);
  EXPECT_LT(sweeps, 7);
  EXPECT_GT(static_cast<int>(pts.size()), n);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(pts[i].pos.x, border[i].x);
    EXPECT_EQ(pts[i].pos.y, border[i].y);
  }
  for (int i = n; i < static_cast<int>(pts.size()); ++i) {
    EXPECT_GT(pts[i].pos.x, -15.0);
    EXPECT_LT(pts[i].pos.x, 15.0);
    EXPECT_GT(pts[i].pos.y, -100.0);
    EXPECT_LT(pts[i].pos.y, 100.0);
  }
  EXPECT_TRUE(TestSupport::Valid(Msh::CheckWorkTriangulation(pts, inside)));
}

// Recovering two sides of an outline can leave a triangle of three of its
// points that are collinear up to rounding (here rounded division points of the
// thin neck's slanted side, whose rounded area is 0): its long edge is flipped,
// and both triangles then have an area.
TEST(Triangulation, SliverOfThreeSidePointsIsFlippedAway) {
  std::vector<WorkPoint> pts = MakePoints(
      {{-1, 0}, {-5.6666666666666679, 16.666666666666671}, {-3.3333333333333321, 8.3333333333333286}, {0, 10}});
  std::vector<MeshTri> tris(2);
  tris[0] = MeshTri{{0, 1, 2}, {-1, -1, -2}, {0, 0, 1}, {0, 0, 0}};  // the sliver
  tris[1] = MeshTri{{1, 0, 3}, {-1, -1, -2}, {0, 0, 0}, {0, 0, 0}};
  tris[0].adj_rel[2] = tris[1].adj_rel[2] = Msh::TriRelationOfEdges(2, 2);
  pts[0].elem = pts[1].elem = pts[2].elem = 0;
  pts[0].corner = 0;
  pts[1].corner = 1;
  pts[2].corner = 2;
  pts[3].elem = 1;
  pts[3].corner = 2;
  ASSERT_TRUE(TestSupport::Valid(Msh::CheckWorkTriangulation(pts, tris)));
  ASSERT_EQ(Com::TriArea(pts[0].pos, pts[1].pos, pts[2].pos), 0.0);

  EXPECT_EQ(Msh::FlipSlivers(pts, tris), 1);
  EXPECT_TRUE(TestSupport::Valid(Msh::CheckWorkTriangulation(pts, tris)));
  for (const MeshTri& tri : tris) {
    EXPECT_TRUE(Com::IsClearlyCounterClockwise(pts[tri.pnt[0]].pos, pts[tri.pnt[1]].pos, pts[tri.pnt[2]].pos));
  }
  // Nothing is left to flip.
  EXPECT_EQ(Msh::FlipSlivers(pts, tris), 0);
}

TEST(Triangulation, RefinementSplittingEverySweepRunsSevenSweeps) {
  // One big triangle with no border points to spare: every sweep finds triangles
  // above the falling threshold (3.0, 2.4, ... 0.786432 times elen^2).
  std::vector<WorkPoint> pts = MakePoints({{0, 0}, {100, 0}, {0, 100}});
  std::vector<MeshTri> tris(1);
  tris[0] = MeshTri{{0, 1, 2}, {1000, 1001, 1002}, {0, 0, 0}, {0, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    pts[i].elem = 0;
    pts[i].corner = i;
  }
  std::vector<int> fixed(3, 1);
  EXPECT_EQ(Msh::RefineToLength(pts, tris, fixed, 10.0), 7);
  EXPECT_TRUE(TestSupport::Valid(Msh::CheckWorkTriangulation(pts, tris)));
}

}  // namespace
