/*
 * Builds 2D meshes from CAD outlines and checks the element records, ids and adjacency that come
 * out. The outlines come from the shared bar fixture, from a fake polygon model or from a small
 * CAD model built in place. A mesh is produced by tessellation, by element length or by element
 * count, then walked with the invariant check or compared with a second mesh. The expected ids
 * rest on one numbering order: vertex elements first, then bar arrays, then triangle arrays.
 * Refused calls and a self-touching outline are covered as well.
 */
#include "msh/Mesher2D.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cad/CadObj2D.h"
#include "msh/TriTables.h"
#include "tests/msh/FakePolygonCad.h"
#include "tests/msh/OpenMesher.h"
#include "tests/support/MeshedBar.h"
#include "tests/support/Valid.h"

namespace {

using Com::CVector2D;

// Equality is exact, with no tolerance, so it holds only when both meshers did the same arithmetic
// in the same order. The sizes are compared first, which keeps the index into b in range. Points
// are compared by position in the array, so the node numbers in the connectivity mean the same
// thing in both meshes.
bool SameMesh(const Msh::CMesher2D& a, const Msh::CMesher2D& b) {
  if (a.ListElemIds() != b.ListElemIds() || a.Points().size() != b.Points().size()) return false;
  for (std::size_t i = 0; i < a.Points().size(); ++i) {
    if (a.Points()[i].x != b.Points()[i].x || a.Points()[i].y != b.Points()[i].y) return false;
  }
  for (unsigned id : a.ListElemIds()) {
    std::vector<int> na, nb;
    if (a.Connectivity(id, na) != b.Connectivity(id, nb) || na != nb) return false;
    if (a.IncludedIds(id) != b.IncludedIds(id)) return false;
  }
  return true;
}

TEST(Mesher2D, EmptyMesherQueries) {
  Msh::CMesher2D mesh;
  EXPECT_TRUE(mesh.ListElemIds().empty());
  // Ids start at 1 and 0 stands for "none", which is why the largest id of an empty mesh is 0 and
  // a failed lookup also gives 0.
  EXPECT_EQ(mesh.GetFreeId(), 1u);
  EXPECT_EQ(mesh.GetMaxId(), 0u);
  EXPECT_FALSE(mesh.IsId(0));
  EXPECT_FALSE(mesh.IsId(1));
  EXPECT_TRUE(mesh.IncludedIds(1).empty());
  EXPECT_EQ(mesh.FindIdByCad(1, Cad::CAD_VERTEX), 0u);
  EXPECT_EQ(mesh.Dimension(), 2);
}

TEST(Mesher2D, FreeIdFillsGaps) {
  MshTest::COpenMesher mesh;
  // Only the records are written, not the id tables, so the answer has to come from the records.
  // Ids 1, 2, 4 leave 3 free; once the 4 becomes 3, the run 1 to 3 has no gap and the next id is
  // 4.
  for (int id : {1, 2, 4}) mesh.vertex_elems.push_back(Msh::MeshVertexElem{id, id, 0});
  EXPECT_EQ(mesh.GetFreeId(), 3u);
  mesh.vertex_elems[2].id = 3;
  EXPECT_EQ(mesh.GetFreeId(), 4u);
}

// The bar of the program meshed at element length 10.
TEST(Mesher2D, BarByLengthTen) {
  TestSupport::CMeshedBar bar;
  ASSERT_TRUE(bar.Mesh());
  const Cad::CCadObj2D& cad = bar.cad;
  Msh::CMesher2D& mesh = bar.mesh;
  ASSERT_TRUE(TestSupport::Valid(mesh.CheckInvariants()));

  std::vector<unsigned> expected_ids;
  // Ten vertex elements (1 to 10), ten bar arrays (11 to 20) and one triangle array (21).
  for (unsigned id = 1; id <= 21; ++id) expected_ids.push_back(id);
  EXPECT_EQ(mesh.ListElemIds(), expected_ids);
  for (unsigned id = 1; id <= 10; ++id) {
    unsigned nelem = 0, index = 0, id_cad = 0;
    // Starts at a kind the call must not return, so a type left unwritten fails the check below.
    Msh::MeshElemType type = Msh::MESH_TRI;
    ASSERT_TRUE(mesh.GetElemInfo(id, nelem, type, index, id_cad));
    EXPECT_EQ(type, Msh::MESH_VERTEX);
    EXPECT_EQ(id_cad, id);
    std::vector<int> nodes;
    EXPECT_EQ(mesh.Connectivity(id, nodes), Msh::MESH_VERTEX);
    EXPECT_EQ(nodes.size(), 1u);
    EXPECT_EQ(mesh.Points()[nodes[0]].x, cad.VertexPosition(id).x);
    EXPECT_EQ(mesh.Points()[nodes[0]].y, cad.VertexPosition(id).y);
  }
  // Bar arrays follow the loop's edge order (the walk starts where the CAD model's
  // ring starts), each edge divided into floor(length / 10) + 1 bars.
  std::vector<unsigned> edge_order;
  {
    std::unique_ptr<Cad::ICad2D::CItrLoop> itr = cad.LoopIterator(1);
    for (itr->Begin(); !itr->IsEnd(); ++(*itr)) {
      unsigned e = 0;
      bool same = false;
      ASSERT_TRUE(itr->CurrentEdge(e, same));
      edge_order.push_back(e);
    }
  }
  ASSERT_EQ(edge_order.size(), 10u);
  for (unsigned id = 11; id <= 20; ++id) {
    unsigned nelem = 0, index = 0, id_cad = 0;
    Msh::MeshElemType type = Msh::MESH_TRI;
    ASSERT_TRUE(mesh.GetElemInfo(id, nelem, type, index, id_cad));
    EXPECT_EQ(type, Msh::MESH_BAR);
    EXPECT_EQ(id_cad, edge_order[id - 11]);
    unsigned vs = 0, ve = 0;
    ASSERT_TRUE(cad.VerticesOfEdge(vs, ve, id_cad));
    const double length = Com::Length(cad.VertexPosition(ve) - cad.VertexPosition(vs));
    // The added 1 applies to exact multiples too: an edge of length 30 gets 4 bars of 7.5, not 3
    // of 10.
    EXPECT_EQ(nelem, static_cast<unsigned>(std::floor(length / 10.0)) + 1);
    EXPECT_EQ(mesh.IncludedIds(id), (std::vector<unsigned>{vs, ve}));  // vertex element ids = CAD vertex ids here
    // Every bar point is on the CAD edge, at the CAD's division.
    const Msh::MeshBarArray& ba = mesh.BarArrays()[index];
    std::vector<CVector2D> division;
    ASSERT_TRUE(cad.EdgeDivisionPoints(id_cad, division, 10.0));
    // The division holds interior points only, so n bars have n - 1 of them. Bar k therefore
    // starts at division[k - 1], and bar 0, which starts at the edge's start vertex, is left out
    // of the loop.
    ASSERT_EQ(division.size() + 1, ba.bars.size());
    for (std::size_t k = 1; k < ba.bars.size(); ++k) {
      EXPECT_EQ(mesh.Points()[ba.bars[k].pnt[0]].x, division[k - 1].x);
      EXPECT_EQ(mesh.Points()[ba.bars[k].pnt[0]].y, division[k - 1].y);
    }
    // Side 0 names the triangle array that borders the edge; 0 on the other side means nothing
    // lies there.
    EXPECT_EQ(ba.id_side[0], 21);
    EXPECT_EQ(ba.id_side[1], 0);
  }
  unsigned nelem = 0, index = 0, id_cad = 0;
  Msh::MeshElemType type = Msh::MESH_VERTEX;
  ASSERT_TRUE(mesh.GetElemInfo(21, nelem, type, index, id_cad));
  EXPECT_EQ(type, Msh::MESH_TRI);
  EXPECT_EQ(id_cad, 1u);
  EXPECT_EQ(mesh.FindIdByCad(1, Cad::CAD_LOOP), 21u);
  EXPECT_EQ(mesh.FindIdByCad(1, static_cast<Cad::CadElemKind>(4)), 0u);
  // The ten vertex elements and ten bar arrays of its boundary.
  EXPECT_EQ(mesh.IncludedIds(21).size(), 20u);
  // Refined: far more triangles than the 38 the boundary points alone give.
  EXPECT_GT(nelem, 60u);

  Msh::CMesher2D again;
  ASSERT_TRUE(again.MeshByLength(cad, 10.0, {1}));
  EXPECT_TRUE(SameMesh(mesh, again));
  // Meshing again into a mesher already in use must replace the old mesh and restart the ids, or
  // the result would differ from the fresh one.
  ASSERT_TRUE(mesh.MeshByLength(cad, 10.0, {1}));
  EXPECT_TRUE(SameMesh(mesh, again));
}

TEST(Mesher2D, ByCountDerivesLengthAndRefusesZero) {
  TestSupport::CMeshedBar bar;
  ASSERT_TRUE(bar.Mesh());
  const Cad::CCadObj2D& cad = bar.cad;
  Msh::CMesher2D& mesh = bar.mesh;
  Msh::CMesher2D by_length;
  EXPECT_FALSE(mesh.MeshByCount(cad, 0, {1}));
  ASSERT_TRUE(by_length.MeshByLength(cad, 10.0, {1}));
  EXPECT_TRUE(SameMesh(mesh, by_length));  // unchanged

  // 6000 / 1000 = 6, whose root is about 2.4495; times 1.4 that gives 3.4293.
  const double elen = 1.4 * std::sqrt(6000.0 / 1000.0);
  EXPECT_NEAR(elen, 3.4292856, 1e-7);
  ASSERT_TRUE(mesh.MeshByCount(cad, 1000, {1}));
  ASSERT_TRUE(by_length.MeshByLength(cad, elen, {1}));
  EXPECT_TRUE(SameMesh(mesh, by_length));
  EXPECT_TRUE(TestSupport::Valid(mesh.CheckInvariants()));

  // Lengths that would never stop refining are refused, mesh unchanged.
  for (double bad : {0.0, -1.0, std::nan("")}) {
    // NaN compares false with everything, so a plain "length <= 0" test would let it through.
    EXPECT_FALSE(mesh.MeshByLength(cad, bad, {1}));
    EXPECT_TRUE(SameMesh(mesh, by_length));
  }
}

TEST(Mesher2D, SquareTessellationHasTwoTrianglesAndSymmetricDiagonal) {
  MshTest::FakePolygonCad cad({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  Msh::CMesher2D mesh;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(mesh.Tessellate(cad, 0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(TestSupport::Valid(mesh.CheckInvariants()));
  // Four vertex elements, four bar arrays and one triangle array.
  EXPECT_EQ(mesh.ListElemIds().size(), 9u);
  ASSERT_EQ(mesh.TriArrays().size(), 1u);
  const std::vector<Msh::MeshTri>& tris = mesh.TriArrays()[0].tris;
  ASSERT_EQ(tris.size(), 2u);
  int diagonals = 0;
  for (const Msh::MeshTri& tri : tris) {
    for (int e = 0; e < 3; ++e) {
      if (tri.adj_type[e] == Msh::ADJ_TRI) {
        ++diagonals;
      } else {
        EXPECT_GE(tri.adj_type[e], 5);  // a bar array id (5 ... 8)
        EXPECT_LE(tri.adj_type[e], 8);
      }
    }
  }
  // The one shared diagonal is counted twice, once from each triangle.
  EXPECT_EQ(diagonals, 2);
}

TEST(Mesher2D, TessellateAllLoopsOfTheModel) {
  Cad::CCadObj2D cad;
  ASSERT_NE(cad.AddPolygonLoop({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0), 0u);
  ASSERT_NE(cad.AddPolygonLoop({{3, 0}, {5, 0}, {4, 2}}, 0), 0u);
  Msh::CMesher2D mesh;
  ASSERT_TRUE(mesh.Tessellate(cad, 0));
  ASSERT_TRUE(TestSupport::Valid(mesh.CheckInvariants()));
  EXPECT_EQ(mesh.VertexElems().size(), 7u);
  EXPECT_EQ(mesh.BarArrays().size(), 7u);
  ASSERT_EQ(mesh.TriArrays().size(), 2u);
  // A simple polygon of n corners splits into n - 2 triangles: 2 for the square and 1 for the
  // triangle.
  EXPECT_EQ(mesh.TriArrays()[0].tris.size() + mesh.TriArrays()[1].tris.size(), 3u);
  // The odd starting values show which arguments the call writes.
  unsigned id_cad = 0, id_source = 9;
  Msh::ExtrudePosition position = static_cast<Msh::ExtrudePosition>(9);
  int extra = 42;
  mesh.ElemArrayInfo(mesh.TriArrays()[1].id, id_cad, id_source, position, extra);
  EXPECT_EQ(id_cad, static_cast<unsigned>(mesh.TriArrays()[1].id_cad));
  EXPECT_EQ(id_source, 0u);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(extra, 42);  // the 2D mesh leaves it alone
}

TEST(Mesher2D, LoopTouchingItselfGetsNoTriangleArray) {
  // Vertex (2, 0) lies exactly on the first edge: the boundary touches itself.
  MshTest::FakePolygonCad cad({{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}});
  Msh::CMesher2D mesh;
  testing::internal::CaptureStdout();
  // A loop that cannot be triangulated does not fail the call: it returns true, and the missing
  // triangle array is the only sign. MeshByLength below also returns true but prints a line.
  ASSERT_TRUE(mesh.Tessellate(cad, 1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(mesh.FindIdByCad(1, Cad::CAD_LOOP), 0u);
  EXPECT_TRUE(mesh.TriArrays().empty());
  // The bar arrays were not touched by the failed loop.
  for (const Msh::MeshBarArray& ba : mesh.BarArrays()) {
    EXPECT_EQ(ba.id_side[0], 0);
    EXPECT_EQ(ba.id_side[1], 0);
  }

  Msh::CMesher2D analysis;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(analysis.MeshByLength(cad, 100.0, {1}));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Tesselation_Loop Fail\n");
  EXPECT_EQ(analysis.FindIdByCad(1, Cad::CAD_LOOP), 0u);
  // Five vertex elements and five bar arrays remain.
  EXPECT_EQ(analysis.ListElemIds().size(), 10u);
}

TEST(Mesher2D, ShortEdgeIsOneBar) {
  MshTest::FakePolygonCad cad({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
  Msh::CMesher2D mesh;
  ASSERT_TRUE(mesh.MeshByLength(cad, 10.0, {1}));
  ASSERT_TRUE(TestSupport::Valid(mesh.CheckInvariants()));
  // floor(5 / 10) + 1 = 1.
  for (const Msh::MeshBarArray& ba : mesh.BarArrays()) EXPECT_EQ(ba.bars.size(), 1u);
  std::vector<int> nodes;
  // Id 5 is the first bar array, after the four vertex elements.
  EXPECT_EQ(mesh.Connectivity(5, nodes), Msh::MESH_BAR);
  EXPECT_EQ(nodes.size(), 2u);
}

}  // namespace
