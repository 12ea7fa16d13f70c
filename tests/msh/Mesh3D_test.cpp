#include "msh/Mesh3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "cad/CadObj2D.h"
#include "msh/TetTables.h"
#include "msh/TriTables.h"
#include "msh/Triangulation.h"
#include "tests/msh/FakePolygonCad.h"
#include "tests/msh/HandMesh.h"
#include "tests/support/MeshedBar.h"
#include "tests/support/Valid.h"

namespace {

using Com::CVector2D;
using MshTest::MakeHandMesh;

MshTest::COpenMesher SquareAroundCentre() {
  return MakeHandMesh({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}}, 4, {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
}

int CountBadPrisms(const Msh::CMesh3D_Extrude& mesh) {
  int bad = 0;
  for (const auto& f : mesh.DiagonalFlags()) bad += (f[0] == f[1] && f[1] == f[2]) ? 1 : 0;
  return bad;
}

TEST(TetTables, RelationsAreOddPermutationsWithInverses) {
  for (int r = 0; r < 12; ++r) {
    SCOPED_TRACE(r);
    const int* p = Msh::TetRelation[r];
    EXPECT_EQ(Msh::TetRelationOf[p[0]][p[1]], r);
    int inversions = 0;
    for (int a = 0; a < 4; ++a) {
      for (int b = a + 1; b < 4; ++b) inversions += (p[a] > p[b]) ? 1 : 0;
    }
    EXPECT_EQ(inversions % 2, 1);
    const int* q = Msh::TetRelation[Msh::TetRelationInv[r]];
    for (int k = 0; k < 4; ++k) EXPECT_EQ(q[p[k]], k);
    EXPECT_EQ(Msh::TetRelationInv[Msh::TetRelationInv[r]], r);
  }
}

TEST(Extrude, UnitSquareAroundCentre) {
  const Msh::CMesher2D mesher = SquareAroundCentre();
  ASSERT_TRUE(TestSupport::Valid(mesher.CheckInvariants()));
  Msh::CMesh3D_Extrude mesh;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(mesh.Extrude(mesher, 4.0, 2.0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(mesh.Dimension(), 3);
  ASSERT_EQ(mesh.points.size(), 15u);
  std::set<double> heights;
  for (const Com::CVector3D& p : mesh.points) heights.insert(p.z);
  EXPECT_EQ(heights, (std::set<double>{0.0, 2.0, 4.0}));
  ASSERT_EQ(mesh.tet_arrays.size(), 1u);
  EXPECT_EQ(mesh.tet_arrays[0].elems.size(), 24u);
  ASSERT_EQ(mesh.tri_arrays.size(), 6u);
  EXPECT_EQ(mesh.tri_arrays[0].elems.size(), 4u);
  EXPECT_EQ(mesh.tri_arrays[1].elems.size(), 4u);
  std::size_t side = 0;
  for (std::size_t i = 2; i < mesh.tri_arrays.size(); ++i) side += mesh.tri_arrays[i].elems.size();
  EXPECT_EQ(side, 16u);
  EXPECT_EQ(CountBadPrisms(mesh), 0);
  EXPECT_TRUE(MshTest::SolidValid(mesh));

  // Ids: 4 + 4 vertices, 4 + 4 + 4 bars, 2 + 4 triangle arrays, 1 tetrahedron array.
  EXPECT_EQ(mesh.ListElemIds().size(), 27u);
  unsigned id_cad = 0, id_source = 0;
  Msh::ExtrudePosition position = Msh::POS_NONE;
  int extra = 7;
  mesh.ElemArrayInfo(27, id_cad, id_source, position, extra);
  EXPECT_EQ(id_cad, 1u);
  EXPECT_EQ(id_source, 9u);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(extra, 0);
  std::vector<int> nodes;
  EXPECT_EQ(mesh.Connectivity(27, nodes), Msh::MESH_TET);
  EXPECT_EQ(nodes.size(), 96u);
  EXPECT_EQ(mesh.Connectivity(1, nodes), Msh::MESH_VERTEX);
  EXPECT_EQ(mesh.Connectivity(5, nodes), Msh::MESH_VERTEX);
  EXPECT_EQ(nodes, std::vector<int>{10});  // top copy of point 0
}

// Fixtures whose prisms the flag assignment cannot cut alone: a square of two
// triangles (one must keep three equal flags) and a lone triangle (all boundary).
// The mended cut must still give a conforming solid of positive tetrahedra.
TEST(Extrude, PrismsWithEqualFlagsAreMended) {
  struct Case {
    const char* name;
    Msh::CMesher2D mesher;
    std::size_t ntet;
  };
  const Case cases[] = {
      {"two triangles", MakeHandMesh({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4, {{0, 1, 2}, {0, 2, 3}}), 12},
      {"one triangle", MakeHandMesh({{0, 0}, {2, 0}, {0, 1}}, 3, {{0, 1, 2}}), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(TestSupport::Valid(c.mesher.CheckInvariants()));
    Msh::CMesh3D_Extrude mesh;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(mesh.Extrude(c.mesher, 4.0, 2.0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(mesh.tet_arrays[0].elems.size(), c.ntet);
    EXPECT_EQ(CountBadPrisms(mesh), 0);
    EXPECT_TRUE(MshTest::SolidValid(mesh));
  }
}

TEST(Extrude, InteriorPrismWithEqualFlagsIsMended) {
  // The bar meshed at element length 3.9099: the flag repair leaves two prisms with
  // three equal flags, one of them with no edge on the boundary, so no bar flag can
  // be given up and the whole assignment is taken from the point order instead.
  TestSupport::CMeshedBar bar;
  ASSERT_TRUE(bar.Mesh(3.9099));
  const Msh::CMesher2D& mesher = bar.mesh;
  Msh::CMesh3D_Extrude& mesh = bar.solid;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(mesh.Extrude(mesher, 4.0, 2.0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(CountBadPrisms(mesh), 0);
  EXPECT_TRUE(MshTest::SolidValid(mesh));
}

TEST(RelinkBars, EdgeOnAnArrayThatIsNotABarIsReported) {
  MshTest::COpenMesher mesher = SquareAroundCentre();
  Msh::MeshTri& tri = mesher.tri_arrays[0].tris[0];
  int e = 0;
  while (tri.adj_type[e] < 0) ++e;
  tri.adj_type[e] = 1;  // a vertex element
  testing::internal::CaptureStdout();
  mesher.RelinkBars(0);
  // Shift_JIS for "not implemented : element type touching a Tri", then the type.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\x96\xa2\x8e\xc0\x91\x95\x20\x3a\x20\x54\x72\x69\x82\xc9\x90\xda\x82\xb7\x82\xe9\x97\x76\x91\x66"
            "\x83\x5e\x83\x43\x83\x76"
            "0\n");
  EXPECT_EQ(tri.adj_type[e], 1);  // left as it was
}

TEST(Extrude, RefusesBadInputLeavingMeshUnchanged) {
  const Msh::CMesher2D mesher = SquareAroundCentre();
  Msh::CMesh3D_Extrude mesh;
  ASSERT_TRUE(mesh.Extrude(mesher, 4.0, 2.0));
  const std::vector<unsigned> ids = mesh.ListElemIds();
  const std::size_t npoint = mesh.points.size();
  // Zero or negative sizes, zero layers (thickness below the layer length), and
  // a 2D mesh that is not exactly one triangle array.
  const double bad[][2] = {{0.0, 2.0}, {4.0, 0.0}, {-4.0, 2.0}, {1.0, 2.0}, {4.0, NAN}};
  for (const auto& hb : bad) {
    SCOPED_TRACE(hb[0]);
    EXPECT_FALSE(mesh.Extrude(mesher, hb[0], hb[1]));
    EXPECT_EQ(mesh.ListElemIds(), ids);
    EXPECT_EQ(mesh.points.size(), npoint);
  }
  Msh::CMesher2D empty;
  EXPECT_FALSE(mesh.Extrude(empty, 4.0, 2.0));
  EXPECT_EQ(mesh.ListElemIds(), ids);

  // height / elen = 2.5 gives two layers of height / 2.
  ASSERT_TRUE(mesh.Extrude(mesher, 5.0, 2.0));
  EXPECT_EQ(mesh.points.size(), 15u);
  EXPECT_EQ(mesh.points.back().z, 5.0);
  EXPECT_EQ(mesh.points[5].z, 2.5);
}

TEST(Extrude, UpdateCoordsAndReconnectFollowTheTwoDimensionalMesh) {
  MshTest::COpenMesher mesher = SquareAroundCentre();
  Msh::CMesh3D_Extrude mesh;
  ASSERT_TRUE(mesh.Extrude(mesher, 4.0, 2.0));
  // Move the centre point; every layer copy follows in x, y and keeps its z.
  mesher.points[4] = CVector2D(0.4, 0.6);
  ASSERT_TRUE(mesh.UpdateCoords(mesher.Points()));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(mesh.points[k * 5 + 4].x, 0.4);
    EXPECT_EQ(mesh.points[k * 5 + 4].y, 0.6);
    EXPECT_EQ(mesh.points[k * 5 + 4].z, 2.0 * k);
  }
  EXPECT_FALSE(mesh.UpdateCoords(std::vector<CVector2D>(4)));
  EXPECT_FALSE(mesh.UpdateCoords(std::vector<CVector2D>()));
  EXPECT_TRUE(MshTest::SolidValid(mesh));

  // Flip the interior edge 1-4 (the quad 0, 1, 2, 4 around it is convex now).
  std::vector<Msh::MeshTri>& tris = mesher.tri_arrays[0].tris;
  int t = -1, e = -1;
  for (int tt = 0; tt < 4 && t < 0; ++tt) {
    for (int ee = 0; ee < 3; ++ee) {
      const int a = tris[tt].pnt[Msh::TriEdgeNodes[ee][0]], b = tris[tt].pnt[Msh::TriEdgeNodes[ee][1]];
      if (tris[tt].adj_type[ee] == Msh::ADJ_TRI && ((a == 1 && b == 4) || (a == 4 && b == 1))) {
        t = tt;
        e = ee;
      }
    }
  }
  ASSERT_GE(t, 0);
  Msh::FlipEdge(tris, t, e);
  mesher.RelinkBars(0);
  ASSERT_TRUE(TestSupport::Valid(mesher.CheckInvariants()));
  const std::size_t ntet = mesh.tet_arrays[0].elems.size();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(mesh.Reconnect(mesher));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(mesh.tet_arrays[0].elems.size(), ntet);
  EXPECT_EQ(CountBadPrisms(mesh), 0);
  EXPECT_TRUE(MshTest::SolidValid(mesh));

  Msh::CMesher2D other = MakeHandMesh({{0, 0}, {2, 0}, {0, 1}}, 3, {{0, 1, 2}});
  EXPECT_FALSE(mesh.Reconnect(other));
  EXPECT_TRUE(MshTest::SolidValid(mesh));
}

TEST(Extrude, BarOfTheProgram) {
  TestSupport::CMeshedBar bar;
  ASSERT_TRUE(bar.Mesh());
  const Msh::CMesher2D& mesher = bar.mesh;
  Msh::CMesh3D_Extrude& mesh = bar.solid;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(mesh.Extrude(mesher, 4.0, 2.0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  std::vector<unsigned> expected;
  for (unsigned id = 1; id <= 63; ++id) expected.push_back(id);
  EXPECT_EQ(mesh.ListElemIds(), expected);
  std::vector<int> nodes;
  for (unsigned id = 1; id <= 20; ++id) EXPECT_EQ(mesh.Connectivity(id, nodes), Msh::MESH_VERTEX);
  for (unsigned id = 21; id <= 50; ++id) EXPECT_EQ(mesh.Connectivity(id, nodes), Msh::MESH_BAR);
  for (unsigned id = 51; id <= 62; ++id) EXPECT_EQ(mesh.Connectivity(id, nodes), Msh::MESH_TRI);
  EXPECT_EQ(mesh.Connectivity(63, nodes), Msh::MESH_TET);
  EXPECT_EQ(mesh.tet_arrays[0].elems.size(), 3u * 2u * mesher.TriArrays()[0].tris.size());
  EXPECT_EQ(CountBadPrisms(mesh), 0);
  EXPECT_TRUE(MshTest::SolidValid(mesh));
  // The tetrahedron array includes, per boundary item, its copies and sweep, then
  // the bottom and top triangle arrays.
  const std::vector<unsigned> incl = mesh.IncludedIds(63);
  EXPECT_EQ(incl.size(), 3u * 20u + 2u);
  EXPECT_EQ(incl[incl.size() - 2], 51u);
  EXPECT_EQ(incl.back(), 52u);
  // The bottom copy of the first bar array lists the bottom copies of its vertices
  // (bottom vertex ids equal the 2D ids).
  const std::vector<unsigned> incl2d = mesher.IncludedIds(11);
  EXPECT_EQ(mesh.IncludedIds(21), incl2d);
}

TEST(Extrude, QuadMeshGivesLinkedHexahedra) {
  MshTest::COpenMesher mesher = MakeHandMesh({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4, {});
  mesher.tri_arrays.clear();
  Msh::MeshQuadArray qa;
  qa.id = 9;
  qa.id_cad = 1;
  qa.quads.push_back(Msh::MeshQuad{{0, 1, 2, 3}, {5, 6, 7, 8}, {0, 0, 0, 0}, {0, 0, 0, 0}});
  mesher.quad_arrays.push_back(qa);
  mesher.type_of_id[9] = Msh::MESH_QUAD;
  Msh::CMesh3D_Extrude mesh;
  ASSERT_TRUE(mesh.Extrude(mesher, 4.0, 2.0));
  ASSERT_EQ(mesh.hex_arrays.size(), 1u);
  const std::vector<Msh::MeshHex>& hexes = mesh.hex_arrays[0].elems;
  ASSERT_EQ(hexes.size(), 2u);
  // The two layers share the top face of the first and the bottom of the second.
  EXPECT_EQ(hexes[0].adj_type[5], -2);
  EXPECT_EQ(hexes[0].adj[5], 1);
  EXPECT_EQ(hexes[1].adj_type[0], -2);
  EXPECT_EQ(hexes[1].adj[0], 0);
  std::vector<int> nodes;
  EXPECT_EQ(mesh.Connectivity(mesh.hex_arrays[0].id, nodes), Msh::MESH_HEX);
  EXPECT_EQ(nodes.size(), 16u);
  EXPECT_EQ(mesh.quad_arrays.size(), 2u + 4u);
}

}  // namespace
