#include "msh/Mesher2D_Edit.h"

#include <gtest/gtest.h>

#include <random>

#include "cad/CadObj2D_Move.h"
#include "msh/Mesh3D.h"
#include "tests/msh/FakePolygonCad.h"
#include "tests/msh/HandMesh.h"
#include "tests/support/MeshedBar.h"
#include "tests/support/Valid.h"

namespace {

using Com::CVector2D;

bool SamePoints(const std::vector<CVector2D>& a, const std::vector<CVector2D>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  }
  return true;
}

// The mesh follows the CAD exactly on its boundary: vertex points at the CAD
// positions, bar points at the CAD's division for the same number of bars.
::testing::AssertionResult BoundaryFollowsCad(const Msh::CMesher2D& mesh, const Cad::ICad2D& cad) {
  for (const Msh::MeshVertexElem& v : mesh.VertexElems()) {
    const CVector2D& p = cad.VertexPosition(v.id_cad);
    if (mesh.Points()[v.ipoint].x != p.x || mesh.Points()[v.ipoint].y != p.y) {
      return ::testing::AssertionFailure() << "vertex " << v.id_cad << " not at the CAD position";
    }
  }
  for (const Msh::MeshBarArray& ba : mesh.BarArrays()) {
    unsigned vs = 0, ve = 0;
    cad.VerticesOfEdge(vs, ve, ba.id_cad);
    std::vector<CVector2D> division;
    const int n = static_cast<int>(ba.bars.size());
    cad.EdgeDivisionPointsBetween(ba.id_cad, division, n, cad.VertexPosition(vs), cad.VertexPosition(ve));
    for (int i = 1; i < n; ++i) {
      const CVector2D& p = mesh.Points()[ba.bars[i].pnt[0]];
      if (p.x != division[i - 1].x || p.y != division[i - 1].y) {
        return ::testing::AssertionFailure() << "edge " << ba.id_cad << " bar point " << i << " off the division";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

class FollowBar : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bar.Mesh());
    ASSERT_TRUE(TestSupport::Valid(mesh.CheckInvariants()));
  }
  TestSupport::CMeshedBar bar;
  Cad::CCadObj2D_Move& cad = bar.cad;
  Msh::CMesher2D_Edit& mesh = bar.mesh;
};

TEST_F(FollowBar, SmallVertexDragFollows) {
  ASSERT_TRUE(cad.PlaceVertex(3, CVector2D(16.5, -49.0)));
  Msh::FollowFlag flags = static_cast<Msh::FollowFlag>(-1);
  EXPECT_TRUE(mesh.FollowVertex(cad, 3, flags));
  EXPECT_EQ(flags, 1);
  EXPECT_TRUE(BoundaryFollowsCad(mesh, cad));
  EXPECT_TRUE(TestSupport::Valid(mesh.CheckInvariants()));
}

TEST_F(FollowBar, EdgeAndLoopDragsFollow) {
  // The right side's middle edge moves outwards; then the whole bar moves.
  unsigned edge = 0;
  for (unsigned e : cad.ElementIds(Cad::CAD_EDGE)) {
    unsigned vs = 0, ve = 0;
    cad.VerticesOfEdge(vs, ve, e);
    if (cad.VertexPosition(vs).x == 15 && cad.VertexPosition(vs).y == -50) edge = e;
  }
  ASSERT_NE(edge, 0u);
  ASSERT_TRUE(cad.ShiftEdge(edge, CVector2D(3.0, 0.0)));
  Msh::FollowFlag flags = static_cast<Msh::FollowFlag>(-1);
  EXPECT_TRUE(mesh.FollowEdge(cad, edge, flags));
  EXPECT_EQ(flags & 1, 1);
  EXPECT_TRUE(BoundaryFollowsCad(mesh, cad));
  EXPECT_TRUE(TestSupport::Valid(mesh.CheckInvariants()));

  ASSERT_TRUE(cad.ShiftLoop(1, CVector2D(4.0, -2.5)));
  flags = static_cast<Msh::FollowFlag>(-1);
  EXPECT_TRUE(mesh.FollowLoop(cad, 1, 0, flags));
  EXPECT_EQ(flags & 1, 1);
  EXPECT_TRUE(BoundaryFollowsCad(mesh, cad));
  EXPECT_TRUE(TestSupport::Valid(mesh.CheckInvariants()));
}

TEST_F(FollowBar, FoldIsUndoneExactly) {
  // The corner moves inside the bar: the CAD outline stays valid, but the
  // triangles near the old corner now lie outside it and turn over.
  const std::vector<CVector2D> saved = mesh.Points();
  ASSERT_TRUE(cad.PlaceVertex(1, CVector2D(10.0, -55.0)));
  Msh::FollowFlag flags = static_cast<Msh::FollowFlag>(-1);
  EXPECT_FALSE(mesh.FollowVertex(cad, 1, flags));
  EXPECT_EQ(flags & 1, 0);
  EXPECT_TRUE(SamePoints(mesh.Points(), saved));
  EXPECT_TRUE(TestSupport::Valid(mesh.CheckInvariants()));
}

TEST_F(FollowBar, FollowAllOnAGoodMeshDoesNotFlip) {
  Msh::FollowFlag flags = static_cast<Msh::FollowFlag>(-1);
  EXPECT_TRUE(mesh.FollowAll(cad, flags));
  EXPECT_EQ(flags, 1);
  EXPECT_TRUE(TestSupport::Valid(mesh.CheckInvariants()));
  bool degenerate = true;
  double worst = 0.0;
  mesh.MeasureQuality(10.0, degenerate, worst);
  EXPECT_FALSE(degenerate);
  EXPECT_LT(worst, 15.0);
}

TEST_F(FollowBar, BadIdsAndLoopsWithoutTriangles) {
  Msh::FollowFlag flags = static_cast<Msh::FollowFlag>(77);
  EXPECT_FALSE(mesh.FollowVertex(cad, 99, flags));
  EXPECT_EQ(flags, 77);  // not written

  // Vertex elements and bars but no triangle array: there is no working length,
  // so every follow operation refuses with flags 0 and moves nothing.
  Msh::CMesher2D_Edit bare;
  for (unsigned v : cad.ElementIds(Cad::CAD_VERTEX)) bare.AddVertexElem(cad, v);
  for (unsigned e : cad.ElementIds(Cad::CAD_EDGE)) ASSERT_NE(bare.MeshEdge(cad, e, 10.0), 0u);
  EXPECT_EQ(bare.WorkingLength(cad, {1}), 0.0);
  const std::vector<CVector2D> saved = bare.Points();
  ASSERT_TRUE(cad.PlaceVertex(3, CVector2D(16.0, -50.0)));
  struct Call {
    const char* name;
    bool (*run)(Msh::CMesher2D_Edit&, const Cad::ICad2D&, Msh::FollowFlag&);
  };
  const Call calls[] = {
      {"vertex",
       [](Msh::CMesher2D_Edit& m, const Cad::ICad2D& c, Msh::FollowFlag& f) { return m.FollowVertex(c, 3, f); }},
      {"edge", [](Msh::CMesher2D_Edit& m, const Cad::ICad2D& c, Msh::FollowFlag& f) { return m.FollowEdge(c, 2, f); }},
      {"loop",
       [](Msh::CMesher2D_Edit& m, const Cad::ICad2D& c, Msh::FollowFlag& f) { return m.FollowLoop(c, 1, 0, f); }},
      {"all", [](Msh::CMesher2D_Edit& m, const Cad::ICad2D& c, Msh::FollowFlag& f) { return m.FollowAll(c, f); }},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    flags = static_cast<Msh::FollowFlag>(77);
    EXPECT_FALSE(call.run(bare, cad, flags));
    EXPECT_EQ(flags, 0);
    EXPECT_TRUE(SamePoints(bare.Points(), saved));
  }
}

TEST(RelaxWeight, Breakpoints) {
  struct Case {
    double r, w, tol;
  };
  // At the breakpoints the pieces meet within the precision of 15.7 and 3.14
  // standing in for 5 pi and pi; the midpoints of the rises are off by about 4e-4.
  const Case cases[] = {{0.0, 0.0, 0.0},        {0.2999999, 0.0, 0.0}, {0.3, 0.0, 1e-5},       {0.4, 0.5, 1e-3},
                        {0.4999999, 1.0, 1e-5}, {0.5, 1.0, 0.0},       {0.75, 1.0, 0.0},       {0.9999999, 1.0, 0.0},
                        {1.0, 1.0, 1e-5},       {1.5, 1.4, 1e-3},      {1.9999999, 1.8, 1e-5}, {2.0, 1.8, 0.0},
                        {5.0, 1.8, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    EXPECT_NEAR(Msh::CMesher2D_Edit::RelaxWeight(c.r), c.w, c.tol);
  }
}

// A CAD model that cannot name the end vertices of its second edge.
class BrokenEdgeCad : public MshTest::FakePolygonCad {
 public:
  using FakePolygonCad::FakePolygonCad;
  bool VerticesOfEdge(unsigned& id_v_start, unsigned& id_v_end, unsigned id_e) const override {
    if (id_e == 2) return false;
    return FakePolygonCad::VerticesOfEdge(id_v_start, id_v_end, id_e);
  }
};

TEST(MeshEdgeDefault, EdgeWithoutEndVerticesIsReportedAndSkipped) {
  BrokenEdgeCad cad({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  Msh::CMesher2D mesh;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(mesh.Tessellate(cad, 0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error edge : 2\n");
  EXPECT_EQ(mesh.FindIdByCad(2, Cad::CAD_EDGE), 0u);
  EXPECT_EQ(mesh.BarArrays().size(), 3u);
  EXPECT_EQ(mesh.FindIdByCad(1, Cad::CAD_LOOP), 0u);  // the loop lacks a bar array: no triangles
  EXPECT_EQ(mesh.ListElemIds().size(), 7u);
}

// Random drags of vertices, edges and the loop, each followed by the mesh: after
// every call the mesh passes the invariant check, an accepted call leaves the
// boundary exactly on the CAD, and a refused call leaves the points as saved (the
// caller then re-meshes, as the analysis does).
TEST(FollowRandomDrag, InvariantsHoldAfterEveryCall) {
  TestSupport::CMeshedBar bar;
  ASSERT_TRUE(bar.MeshAndExtrude());
  Cad::CCadObj2D_Move& cad = bar.cad;
  Msh::CMesher2D_Edit& mesh = bar.mesh;
  Msh::CMesh3D_Extrude& solid = bar.solid;
  std::mt19937 rng(20261222u);
  std::uniform_int_distribution<int> pick_kind(0, 2);
  std::uniform_int_distribution<int> pick_id(1, 10);
  // Mostly small steps, as a drag gives, with every fifth one large enough to fold
  // triangles or to be refused by the CAD model.
  std::uniform_real_distribution<double> small_step(-4.0, 4.0);
  std::uniform_real_distribution<double> large_step(-25.0, 25.0);
  int accepted = 0, refused = 0, flipped = 0, cad_refused = 0;
  for (int iter = 0; iter < 300; ++iter) {
    SCOPED_TRACE(iter);
    const int kind = pick_kind(rng);
    const unsigned id = static_cast<unsigned>(pick_id(rng));
    const bool large = (iter % 5 == 4);
    const CVector2D d =
        large ? CVector2D(large_step(rng), large_step(rng)) : CVector2D(small_step(rng), small_step(rng));
    bool moved = false;
    if (kind == 0) {
      const CVector2D& p = cad.VertexPosition(id);
      moved = cad.PlaceVertex(id, CVector2D(p.x + d.x, p.y + d.y));
    } else if (kind == 1) {
      moved = cad.ShiftEdge(id, d);
    } else {
      moved = cad.ShiftLoop(1, d);
    }
    if (!moved) {
      ++cad_refused;
      continue;
    }
    const std::vector<CVector2D> saved = mesh.Points();
    Msh::FollowFlag flags = static_cast<Msh::FollowFlag>(-1);
    bool ok = false;
    if (kind == 0) {
      ok = mesh.FollowVertex(cad, id, flags);
    } else if (kind == 1) {
      ok = mesh.FollowEdge(cad, id, flags);
    } else {
      ok = mesh.FollowLoop(cad, 1, 0, flags);
    }
    ASSERT_TRUE(TestSupport::Valid(mesh.CheckInvariants()));
    if (ok) {
      ++accepted;
      EXPECT_EQ(flags & 1, 1);
      ASSERT_TRUE(BoundaryFollowsCad(mesh, cad));
      if (flags & 2) {
        ++flipped;
        ASSERT_TRUE(solid.Reconnect(mesh));
      }
      ASSERT_TRUE(solid.UpdateCoords(mesh.Points()));
      ASSERT_TRUE(MshTest::SolidValid(solid));
    } else {
      ++refused;
      EXPECT_EQ(flags & 1, 0);
      ASSERT_TRUE(SamePoints(mesh.Points(), saved));
      ASSERT_TRUE(mesh.MeshByLength(cad, 10.0, {1}));
      ASSERT_TRUE(TestSupport::Valid(mesh.CheckInvariants()));
      solid.Clear();
      ASSERT_TRUE(solid.Extrude(mesh, 4.0, 2.0));
    }
  }
  // With this seed the walk exercises every outcome.
  EXPECT_GT(accepted, 50);
  EXPECT_GT(refused, 0);
  EXPECT_GT(flipped, 0);
  EXPECT_GT(cad_refused, 0);
  RecordProperty("accepted", accepted);
  RecordProperty("refused", refused);
  RecordProperty("flipped", flipped);
  RecordProperty("cad_refused", cad_refused);
}

}  // namespace
