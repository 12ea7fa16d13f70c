/*
 * Builds finite element fields on small meshes, makes face and edge drawers from them, and
 * compares the drawers' triangles, segments and points with values worked out from the mesh
 * itself. A drawer takes its geometry when it is constructed, and later changes to the field reach
 * it through RefreshFromWorld, which reports whether the world still fits. Most checks read the
 * vertex and index arrays and need no display. The last test draws into a window and reads pixels
 * back, so it is skipped where no display can be opened.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "fem/field/FieldWorld.h"
#include "tests/field/test_mesh.h"
#include "tests/support/ExtrudedBar.h"
#include "tests/support/SilenceStdout.h"
#include "tests/view/GLTestWindow.h"
#include "view/DrawerEdge.h"
#include "view/DrawerFace.h"

namespace {

using Fem::Field::CFieldWorld;
using Fem::Field::View::CDrawerEdge;
using Fem::Field::View::CDrawerFace;
using Fem::Field::View::CFaceGroup;

using EdgeSet = std::set<std::pair<unsigned, unsigned>>;

// Turns a flat list of node numbers, two per edge, into a set that ignores direction and repeats:
// {2, 0, 0, 2} gives the single edge (0, 2).
EdgeSet EdgesOf(const std::vector<unsigned>& node_pairs) {
  EdgeSet edges;
  // Testing k + 1 keeps an empty list from being read and leaves out a last node without a
  // partner.
  for (std::size_t k = 0; k + 1 < node_pairs.size(); k += 2)
    edges.insert(std::minmax(node_pairs[k], node_pairs[k + 1]));
  return edges;
}

// A world of one imported mesh and one VECTOR3 value field on the corners of its
// solid elements; construction and destruction lines are swallowed.
class CTestWorld {
 public:
  // id_field stays 0 when no field could be made, so tests assert that it is not 0 before they use
  // it.
  explicit CTestWorld(const Msh::IMesh& mesh, int elem_dim = 3,
                      Fem::Field::ValueType value_type = Fem::Field::VECTOR3) {
    TestSupport::CSilenceStdout quiet;
    world.reset(new CFieldWorld);
    id_base = world->ImportMesh(mesh);
    id_field = world->MakeField_Field(id_base, elem_dim, value_type, Fem::Field::VALUE, Fem::Field::CORNER);
  }
  ~CTestWorld() {
    // The world is destroyed here by hand because quiet ends with this body, while members are
    // destroyed after it. Left to the member's own destructor, the printed lines would no longer
    // be swallowed.
    TestSupport::CSilenceStdout quiet;
    world.reset();
  }
  std::unique_ptr<CFieldWorld> world;
  unsigned id_base = 0;
  unsigned id_field = 0;
};

// One tetrahedron, seen from above: its apex (30, 30, 100) projects inside the
// base triangle (0, 0), (100, 0), (0, 100).
CTestMesh OneTetrahedron() {
  CTestMesh mesh;
  // Four points as x, y, z triples; the apex is node 3.
  mesh.coords = {0, 0, 0, 100, 0, 0, 0, 100, 0, 30, 30, 100};
  mesh.arrays[1] = {Msh::MESH_TET, {0, 1, 2, 3}, 1, 1, Msh::POS_NONE, {}};
  return mesh;
}

// Point i of a vertex array as three doubles (z = 0 in 2D).
std::array<double, 3> PointOf(const Com::View::CVertexArray& verts, unsigned i) {
  // The third coordinate is read only when the array has one.
  return {verts.Coord(i, 0), verts.Coord(i, 1), verts.ndim == 3 ? verts.Coord(i, 2) : 0.0};
}

TEST(DrawerField, OneTetrahedronGivesFourTrianglesAndSixSegments) {
  const CTestWorld tet(OneTetrahedron());
  ASSERT_NE(tet.id_field, 0u);
  const CDrawerFace face(tet.id_field, false, *tet.world);
  ASSERT_EQ(face.Groups().size(), 1u);
  const CFaceGroup& group = *face.Groups()[0];
  EXPECT_EQ(group.draw_type, Fem::Field::View::FACE_TET_SURFACE);
  // With a single element no face is shared with a neighbour, so all four belong to the surface,
  // and each names element 0 as its source.
  EXPECT_EQ(group.nelem, 4u);
  EXPECT_EQ(group.indices.size(), 12u);
  EXPECT_EQ(group.source_elems, std::vector<unsigned>(4, 0u));
  EXPECT_EQ(face.Verts().npoint, 4u);
  EXPECT_EQ(face.Verts().ndim, 3u);
  EXPECT_EQ(face.GetRotKind(), Com::View::ROT_KIND_3D);

  const CDrawerEdge edge(tet.id_field, false, *tet.world);
  EXPECT_EQ(edge.nedge, 6u);
  const EdgeSet all_pairs = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  EXPECT_EQ(EdgesOf(edge.edges), all_pairs);
  ASSERT_NE(edge.Verts(), nullptr);
  // Segments do not share points: each of the 6 has its own two ends, giving 12, while the faces
  // index the 4 mesh nodes.
  EXPECT_EQ(edge.Verts()->npoint, 12u);
}

// The program's solid (element length 10) with its mode-like field.
class DrawerFieldOnBar : public testing::Test {
 protected:
  // A failed assertion here keeps the test body from running on a bar or field that does not
  // exist.
  void SetUp() override {
    ASSERT_TRUE(bar.IsBuilt());
    id_field = bar.MakeVectorField();
    ASSERT_NE(id_field, 0u);
  }
  CFieldWorld& World() { return *bar.world; }

  TestSupport::CExtrudedBar bar;
  unsigned id_field = 0;
};

// Compares the drawers with the surface triangles the mesh already holds. A face inside the solid
// that was drawn, or a surface face left out, would make the sets differ.
TEST_F(DrawerFieldOnBar, FacesAndEdgesAreThoseOfTheSurface) {
  // The surface of the solid: the mesh's bottom, top and side triangles.
  std::set<std::array<unsigned, 3>> surface;
  std::vector<unsigned> surface_edges;
  for (const auto& tris : bar.solid.tri_arrays) {
    for (const Msh::MeshTri3D& t : tris.elems) {
      std::array<unsigned, 3> nodes = {static_cast<unsigned>(t.pnt[0]), static_cast<unsigned>(t.pnt[1]),
                                       static_cast<unsigned>(t.pnt[2])};
      for (int k = 0; k < 3; ++k) {
        surface_edges.push_back(nodes[k]);
        // The remainder closes the triangle: the pairs are 0-1, 1-2 and 2-0.
        surface_edges.push_back(nodes[(k + 1) % 3]);
      }
      // Sorted node numbers make triangles equal whatever node they start from and whichever way
      // they turn, so (7, 2, 5) and (2, 5, 7) both become (2, 5, 7).
      std::sort(nodes.begin(), nodes.end());
      surface.insert(nodes);
    }
  }

  const CDrawerFace face(id_field, false, World());
  std::set<std::array<unsigned, 3>> drawn;
  for (const std::unique_ptr<CFaceGroup>& group : face.Groups()) {
    EXPECT_EQ(group->draw_type, Fem::Field::View::FACE_TET_SURFACE);
    for (unsigned f = 0; f < group->nelem; ++f) {
      std::array<unsigned, 3> nodes = {group->indices[3 * f], group->indices[3 * f + 1], group->indices[3 * f + 2]};
      std::sort(nodes.begin(), nodes.end());
      drawn.insert(nodes);
    }
  }
  EXPECT_EQ(drawn, surface);

  const CDrawerEdge edge(id_field, false, World());
  EXPECT_EQ(edge.nedge, edge.edges.size() / 2);
  EXPECT_EQ(EdgesOf(edge.edges).size(), edge.nedge);  // each edge once
  // An edge shared by two surface triangles is in surface_edges twice; EdgesOf merges the two.
  EXPECT_EQ(EdgesOf(edge.edges), EdgesOf(surface_edges));
}

// The drawers are built while the values are still 0, so the displaced points checked at the end
// can only come from the refresh.
TEST_F(DrawerFieldOnBar, DeformedPointsAreCoordinatesPlusValues) {
  CDrawerFace face(id_field, false, World());
  CDrawerFace face_undeformed(id_field, true, World());
  CDrawerEdge edge(id_field, false, World());
  CDrawerEdge edge_undeformed(id_field, true, World());
  // All values 0: both drawings coincide.
  EXPECT_EQ(face.Verts().coords, face_undeformed.Verts().coords);
  EXPECT_EQ(edge.Verts()->coords, edge_undeformed.Verts()->coords);

  Fem::Field::CField& field = World().GetField(id_field);
  // With these three settings a node at (10, 20, 4) gets the values (2, -2, 0.25) and is drawn
  // deformed at (12, 18, 4.25).
  ASSERT_TRUE(field.SetValue("0.01*x*y", 0, World(), false));
  ASSERT_TRUE(field.SetValue("-0.5*z", 1, World(), false));
  field.SetValue(0.25, 2, World(), false);
  // The flag after CORNER selects what is read: false gives the node coordinates, true the field's
  // values.
  const Fem::Field::CNodeSegment coords =
      field.NodeSegmentView(Fem::Field::CORNER, false, World(), Fem::Field::NO_DERIVATIVE);
  const Fem::Field::CNodeSegment values = field.NodeSegmentView(Fem::Field::CORNER, true, World(), Fem::Field::VALUE);
  // Exact comparison works because the expectation is the same sum of two doubles. An ASSERT in a
  // lambda leaves only the lambda, so the loops that call it go on after a failure.
  auto expect_node_at = [&](const Com::View::CVertexArray& verts, unsigned point, unsigned node, bool deformed) {
    for (int k = 0; k < 3; ++k) {
      const double expected = coords.GetValue(node, k) + (deformed ? values.GetValue(node, k) : 0.0);
      ASSERT_EQ(verts.Coord(point, k), expected) << "point " << point << " node " << node << " component " << k;
    }
  };
  for (CDrawerFace* drawer : {&face, &face_undeformed}) {
    ASSERT_TRUE(drawer->RefreshFromWorld(World()));
    ASSERT_EQ(drawer->Verts().npoint, coords.Size());
    // Face points are numbered like the nodes, so point i is node i.
    for (unsigned i = 0; i < coords.Size(); ++i) expect_node_at(drawer->Verts(), i, i, drawer == &face);
  }
  for (CDrawerEdge* drawer : {&edge, &edge_undeformed}) {
    ASSERT_TRUE(drawer->RefreshFromWorld(World()));
    // Edge points follow the segment list instead: point k stands for node edges[k], and a node
    // appears once for each segment end on it.
    for (unsigned k = 0; k < 2 * drawer->nedge; ++k)
      expect_node_at(*drawer->Verts(), k, drawer->edges[k], drawer == &edge);
  }
}

TEST_F(DrawerFieldOnBar, AWorldThatNoLongerFitsIsRefused) {
  const CTestWorld tet(OneTetrahedron());
  // Equal ids mean the lookup succeeds in the other world, so the refusal has to come from the
  // mesh not matching.
  ASSERT_EQ(tet.id_field, id_field);  // the same field id, far fewer nodes
  CDrawerFace face(id_field, false, World());
  CDrawerEdge edge(id_field, false, World());
  // Copies, to show below that a refused refresh leaves the drawn points unchanged.
  const std::vector<double> face_points = face.Verts().coords;
  const std::vector<double> edge_points = edge.Verts()->coords;
  EXPECT_FALSE(face.RefreshFromWorld(*tet.world));
  EXPECT_FALSE(edge.RefreshFromWorld(*tet.world));
  const unsigned missing = id_field + 10;
  // Constructing a drawer for an absent field is allowed and gives an empty one; the failure shows
  // in the result of the refresh.
  CDrawerFace face_of_nothing(missing, false, World());
  CDrawerEdge edge_of_nothing(missing, false, World());
  EXPECT_FALSE(face_of_nothing.RefreshFromWorld(World()));
  EXPECT_FALSE(edge_of_nothing.RefreshFromWorld(World()));
  EXPECT_TRUE(face_of_nothing.Groups().empty());
  EXPECT_EQ(edge_of_nothing.nedge, 0u);
  EXPECT_EQ(face.Verts().coords, face_points);
  EXPECT_EQ(edge.Verts()->coords, edge_points);
  // The world the drawers were made for still fits.
  EXPECT_TRUE(face.RefreshFromWorld(World()));
  EXPECT_TRUE(edge.RefreshFromWorld(World()));
}

// A scalar on a flat mesh is drawn as height, which adds a third coordinate and changes the
// rotation kind. A 2D vector moves the points within the plane, so its drawing stays
// two-dimensional.
TEST_F(DrawerFieldOnBar, TwoDimensionalFieldsAndTheHeightRule) {
  struct Case {
    const char* what;
    Fem::Field::ValueType value_type;  // NO_VALUE_TYPE: the coordinate field itself
    bool undeformed;
    unsigned ndim;
    Com::View::DrawerRotKind rot_kind;
  };
  const Case cases[] = {
      {"scalar deformed: the value is the height", Fem::Field::SCALAR, false, 3, Com::View::ROT_KIND_PLANAR_3D},
      {"complex scalar deformed", Fem::Field::ZSCALAR, false, 3, Com::View::ROT_KIND_PLANAR_3D},
      {"scalar undeformed", Fem::Field::SCALAR, true, 2, Com::View::ROT_KIND_PLANAR},
      {"2D vector deformed", Fem::Field::VECTOR2, false, 2, Com::View::ROT_KIND_PLANAR},
      {"no values: drawn undeformed", Fem::Field::NO_VALUE_TYPE, false, 2, Com::View::ROT_KIND_PLANAR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The row without values still needs a valid type to build its world; its drawers are then
    // given id_base, the imported coordinate field, in place of the scalar field.
    const CTestWorld flat(bar.mesh, 2, c.value_type == 0 ? Fem::Field::SCALAR : c.value_type);
    ASSERT_NE(flat.id_field, 0u);
    const unsigned id = c.value_type == 0 ? flat.id_base : flat.id_field;
    // Set before the drawers are made, so this covers values read by the constructors, without a
    // refresh.
    if (c.value_type != 0) flat.world->GetField(id).SetValue(3.0, 0, *flat.world, false);
    const CDrawerFace face(id, c.undeformed, *flat.world);
    const CDrawerEdge edge(id, c.undeformed, *flat.world);
    EXPECT_EQ(face.HasValues(), c.value_type != 0);
    EXPECT_EQ(face.Verts().ndim, c.ndim);
    EXPECT_EQ(face.GetRotKind(), c.rot_kind);
    EXPECT_EQ(edge.Verts()->ndim, c.ndim);
    EXPECT_EQ(edge.GetRotKind(), c.rot_kind);
    ASSERT_EQ(face.Verts().npoint, bar.mesh.Points().size());
    for (unsigned i = 0; i < face.Verts().npoint; ++i) {
      const std::array<double, 3> p = PointOf(face.Verts(), i);
      // The 3.0 is in component 0: for a vector that is x, so a point (5, 20) moves to (8, 20);
      // for a scalar it becomes z.
      const bool moved = c.value_type == Fem::Field::VECTOR2 && !c.undeformed;
      ASSERT_EQ(p[0], bar.mesh.Points()[i].x + (moved ? 3.0 : 0.0)) << i;
      ASSERT_EQ(p[1], bar.mesh.Points()[i].y) << i;
      ASSERT_EQ(p[2], c.ndim == 3 ? 3.0 : 0.0) << i;
    }
    // A 2D field's triangles are drawn as they are, with their element edges.
    bool has_triangles = false;
    for (const std::unique_ptr<CFaceGroup>& group : face.Groups())
      has_triangles = has_triangles || group->draw_type == Fem::Field::View::FACE_TRIANGLES;
    EXPECT_TRUE(has_triangles);
    // This fails if only the outline were drawn, since a closed outline has no more edges than
    // points. Inner edges tip the count: a square cut into two triangles has 4 points and 5 edges.
    EXPECT_GT(edge.nedge, bar.mesh.Points().size());
  }
}

// DRAWING WITH GL (ctest runs these on a private Xvfb: view_gl)

class DrawerFieldWithGL : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also skips the test body, so no GL call is made without a context.
    if (!ViewTest::MakeTestWindowCurrent()) GTEST_SKIP() << "no X display";
  }
};

TEST_F(DrawerFieldWithGL, TetrahedronGreyFacesBlackEdges) {
  const CTestWorld tet(OneTetrahedron());
  CDrawerFace face(tet.id_field, false, *tet.world);
  CDrawerEdge edge(tet.id_field, false, *tet.world);
  // 3.5 pixels per unit over (-50, 150) in x and y, looking down z; filled faces
  // pushed back as the shell does.
  ViewTest::BeginOrthoFrame(-50, 150, -50, 150, -1000, 1000);
  glEnable(GL_DEPTH_TEST);
  // Faces and edges lie at the same depth. Moving the fill away from the viewer lets the lines win
  // the depth test instead of breaking up.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.1f, 4.0f);
  {
    const ViewTest::CRedTextureOn texturing;  // the drawers switch it off themselves
    // Edges go first, so they stay visible only if the depth test rejects the faces drawn over
    // them.
    edge.Draw();
    face.Draw();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  auto pixel_of = [](double x, double y) {
    // The point (43, 10) becomes pixel (325, 210): 93 * 3.5 is 325.5, cut to 325, and 60 * 3.5 is
    // 210.
    return std::make_pair(static_cast<int>((x + 50) * 3.5), static_cast<int>((y + 50) * 3.5));
  };
  // Faces: the middles of the three visible faces, away from every edge.
  for (const auto& p : std::vector<std::pair<double, double>>{{43, 10}, {10, 43}, {43, 43}}) {
    const auto px = pixel_of(p.first, p.second);
    EXPECT_EQ(ViewTest::ReadPixel(px.first, px.second), 0xCCCCCCu) << p.first << ", " << p.second;
  }
  // At (80, 80) the sum of x and y exceeds 100, which is outside the base triangle, so the
  // background shows.
  EXPECT_EQ(ViewTest::ReadPixel(pixel_of(80, 80).first, pixel_of(80, 80).second), 0xFFFFFFu);
  // Edges: the middles of the three base edges and of the three edges to the apex
  // have a black pixel within one pixel.
  for (const auto& p :
       std::vector<std::pair<double, double>>{{50, 0}, {0, 50}, {50, 50}, {15, 15}, {65, 15}, {15, 65}}) {
    const auto px = pixel_of(p.first, p.second);
    bool black = false;
    // The line may be drawn in a pixel next to the computed one, because pixel_of cuts off
    // fractions; one black pixel in the 3 by 3 block is enough.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) black = black || ViewTest::ReadPixel(px.first + dx, px.second + dy) == 0u;
    EXPECT_TRUE(black) << p.first << ", " << p.second;
  }
}

}  // namespace
