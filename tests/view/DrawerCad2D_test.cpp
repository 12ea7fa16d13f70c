#include "view/DrawerCad2D.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "cad/CadObj2D_Move.h"
#include "cad/InitialBar.h"
#include "com/Vector2D.h"
#include "tests/view/GLTestWindow.h"
#include "view/Picking.h"
#include "view/ViewCamera.h"

namespace {

using Cad::CAD_EDGE;
using Cad::CAD_LOOP;
using Cad::CAD_NONE;
using Cad::CAD_VERTEX;
using Cad::CadElemKind;
using Cad::View::CDrawer_Cad2D;
using Cad::View::CDrawPart;
using Cad::View::CDrawVertex;

// The CAD model with loop layers set by the test (the model itself keeps every
// loop on layer 0).
class CLayeredCad : public Cad::CCadObj2D_Move {
 public:
  int LoopLayer(unsigned id_l) const override {
    const auto it = layers.find(id_l);
    return it == layers.end() ? Cad::CCadObj2D_Move::LoopLayer(id_l) : it->second;
  }
  std::map<unsigned, int> layers;
};

const CDrawPart* FindPart(const CDrawer_Cad2D& drawer, CadElemKind kind, unsigned id_cad) {
  for (const std::unique_ptr<CDrawPart>& part : drawer.Parts()) {
    if (part->kind == kind && part->id_cad == id_cad) return part.get();
  }
  return nullptr;
}

const CDrawVertex* FindVertex(const CDrawer_Cad2D& drawer, unsigned id_cad) {
  for (const CDrawVertex& v : drawer.Vertices()) {
    if (v.id_cad == id_cad) return &v;
  }
  return nullptr;
}

// The CAD vertex at p (0 when none).
unsigned VertexAt(const Cad::CCadObj2D& cad, const Com::CVector2D& p) {
  for (unsigned id : cad.ElementIds(CAD_VERTEX)) {
    if (cad.VertexPosition(id).x == p.x && cad.VertexPosition(id).y == p.y) return id;
  }
  return 0;
}

// The CAD edge from the vertex at p to the vertex at q, either way (0 when none).
unsigned EdgeBetween(const Cad::CCadObj2D& cad, const Com::CVector2D& p, const Com::CVector2D& q) {
  const unsigned a = VertexAt(cad, p);
  const unsigned b = VertexAt(cad, q);
  for (unsigned id : cad.ElementIds(CAD_EDGE)) {
    unsigned s = 0, e = 0;
    cad.VerticesOfEdge(s, e, id);
    if ((s == a && e == b) || (s == b && e == a)) return id;
  }
  return 0;
}

class DrawerCad2D : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(cad.AddPolygonLoop(Cad::InitialBarOutline(), 0), 1u); }
  Cad::CCadObj2D_Move cad;
};

TEST_F(DrawerCad2D, InitialBarHasOneFillTenEdgesTenVerticesAtTheOneLoopHeights) {
  const CDrawer_Cad2D drawer(cad);
  const std::vector<std::unique_ptr<CDrawPart>>& parts = drawer.Parts();
  ASSERT_EQ(parts.size(), 11u);
  const CDrawPart& fill = *parts[0];
  EXPECT_EQ(fill.kind, CAD_LOOP);
  EXPECT_EQ(fill.id_cad, 1u);
  EXPECT_EQ(fill.nodes_per_elem, 3u);
  EXPECT_EQ(fill.indices.size(), 3 * fill.nelem);
  EXPECT_EQ(fill.nelem, 8u);  // a polygon of ten points, boundary points only
  EXPECT_EQ(fill.height, 0.0);
  double loop_color[3];
  ASSERT_TRUE(cad.LoopColor(1, loop_color));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(fill.color[k], loop_color[k]);

  std::set<unsigned> edge_ids;
  std::set<unsigned> source_ids = {fill.id_source_array};
  for (std::size_t k = 1; k < parts.size(); ++k) {
    SCOPED_TRACE(k);
    const CDrawPart& line = *parts[k];
    EXPECT_EQ(line.kind, CAD_EDGE);
    EXPECT_EQ(line.nodes_per_elem, 2u);
    EXPECT_EQ(line.nelem, 1u);  // straight edges, default division
    EXPECT_EQ(line.height, 0.01);
    EXPECT_TRUE(line.color[0] == 0.0 && line.color[1] == 0.0 && line.color[2] == 0.0);
    EXPECT_TRUE(line.is_shown);
    EXPECT_FALSE(line.is_selected);
    edge_ids.insert(line.id_cad);
    source_ids.insert(line.id_source_array);
  }
  EXPECT_EQ(edge_ids.size(), 10u);

  ASSERT_EQ(drawer.Vertices().size(), 10u);
  const Com::View::CVertexArray& points = drawer.Points();
  EXPECT_EQ(points.ndim, 2u);
  for (const CDrawVertex& v : drawer.Vertices()) {
    SCOPED_TRACE(v.id_cad);
    EXPECT_EQ(points.Coord(v.ipoint, 0), cad.VertexPosition(v.id_cad).x);
    EXPECT_EQ(points.Coord(v.ipoint, 1), cad.VertexPosition(v.id_cad).y);
    EXPECT_EQ(v.height, 0.1);
    EXPECT_TRUE(v.is_shown);
    source_ids.insert(v.id_mesh);
  }
  // Every part and vertex has a selection name of its own.
  EXPECT_EQ(source_ids.size(), 21u);
  EXPECT_EQ(source_ids.count(0u), 0u);

  EXPECT_EQ(drawer.GetRotKind(), Com::View::ROT_KIND_PLANAR);
  EXPECT_FALSE(drawer.is_antialias);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const Com::View::CBox3D box = drawer.ComputeBox(identity);
  EXPECT_EQ(box.x_min, -15.0);
  EXPECT_EQ(box.x_max, 15.0);
  EXPECT_EQ(box.y_min, -100.0);
  EXPECT_EQ(box.y_max, 100.0);
}

TEST_F(DrawerCad2D, TwoLayersHalveTheHeights) {
  CLayeredCad layered;
  ASSERT_EQ(layered.AddPolygonLoop(Cad::InitialBarOutline(), 0), 1u);
  const std::vector<Com::CVector2D> square = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
  ASSERT_EQ(layered.AddPolygonLoop(square, 1), 2u);
  layered.layers[2] = 1;
  const CDrawer_Cad2D drawer(layered);

  ASSERT_NE(FindPart(drawer, CAD_LOOP, 1), nullptr);
  ASSERT_NE(FindPart(drawer, CAD_LOOP, 2), nullptr);
  EXPECT_EQ(FindPart(drawer, CAD_LOOP, 1)->height, 0.0);
  EXPECT_EQ(FindPart(drawer, CAD_LOOP, 2)->height, 0.5);
  // Triangle parts come first.
  EXPECT_EQ(drawer.Parts()[0]->kind, CAD_LOOP);
  EXPECT_EQ(drawer.Parts()[1]->kind, CAD_LOOP);
  struct Case {
    Com::CVector2D from, to;
    double edge_height, vertex_height;  // edge and vertex at `from`
  };
  const Case cases[] = {
      {{5, -5}, {5, 5}, 0.505, 0.55},    // between the two loops
      {{15, 0}, {15, 50}, 0.005, 0.05},  // between the outer loop and the outside
      {{-15, -100}, {15, -100}, 0.005, 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.x << ", " << c.from.y);
    const CDrawPart* edge = FindPart(drawer, CAD_EDGE, EdgeBetween(layered, c.from, c.to));
    ASSERT_NE(edge, nullptr);
    EXPECT_DOUBLE_EQ(edge->height, c.edge_height);
    const CDrawVertex* vertex = FindVertex(drawer, VertexAt(layered, c.from));
    ASSERT_NE(vertex, nullptr);
    EXPECT_DOUBLE_EQ(vertex->height, c.vertex_height);
  }
}

TEST_F(DrawerCad2D, GetCadPartIdDecodesTheSecondName) {
  const CDrawer_Cad2D drawer(cad);
  const CDrawPart& fill = *drawer.Parts()[0];
  const CDrawPart& edge = *drawer.Parts()[3];
  const CDrawVertex& vertex = drawer.Vertices()[4];
  struct Case {
    const char* what;
    unsigned name;
    CadElemKind kind;
    unsigned id_cad;
  };
  const Case cases[] = {
      {"the loop's triangle array", fill.id_source_array, CAD_LOOP, 1},
      {"an edge's bar array", edge.id_source_array, CAD_EDGE, edge.id_cad},
      {"a mesh vertex element", vertex.id_mesh, CAD_VERTEX, vertex.id_cad},
      {"neither", 999, CAD_NONE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const unsigned names[3] = {0, c.name, 0};
    CadElemKind kind = CAD_EDGE;
    unsigned id_cad = 77;
    drawer.GetCadPartId(names, kind, id_cad);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(id_cad, c.id_cad);
  }
}

TEST_F(DrawerCad2D, MarkPickedThenUnmarkAll) {
  CDrawer_Cad2D drawer(cad);
  const unsigned edge_name = drawer.Parts()[5]->id_source_array;
  const unsigned vertex_name = drawer.Vertices()[2].id_mesh;
  const unsigned edge_hit[3] = {0, edge_name, 0};
  const unsigned vertex_hit[3] = {0, vertex_name, 0};
  drawer.MarkPicked(edge_hit);
  drawer.MarkPicked(vertex_hit);
  for (const std::unique_ptr<CDrawPart>& part : drawer.Parts())
    EXPECT_EQ(part->is_selected, part->id_source_array == edge_name) << part->id_cad;
  for (const CDrawVertex& v : drawer.Vertices()) EXPECT_EQ(v.is_selected, v.id_mesh == vertex_name) << v.id_cad;

  drawer.UnmarkAll();
  for (const std::unique_ptr<CDrawPart>& part : drawer.Parts()) EXPECT_FALSE(part->is_selected) << part->id_cad;
  for (const CDrawVertex& v : drawer.Vertices()) EXPECT_FALSE(v.is_selected) << v.id_cad;
}

TEST_F(DrawerCad2D, RebuildKeepsHiddenPartsAndDropsRemovedOnes) {
  CDrawer_Cad2D drawer(cad);
  const unsigned id_v = VertexAt(cad, {15, 0});
  const unsigned id_e = EdgeBetween(cad, {-15, 100}, {-15, 50});
  drawer.HideElement(CAD_LOOP, 1);
  drawer.HideElement(CAD_VERTEX, id_v);
  drawer.HideElement(CAD_NONE, 1);  // nothing
  drawer.SelectElement(CAD_EDGE, id_e);
  drawer.SelectElement(CAD_LOOP, 1);
  EXPECT_FALSE(FindPart(drawer, CAD_LOOP, 1)->is_shown);
  EXPECT_FALSE(FindVertex(drawer, id_v)->is_shown);
  EXPECT_TRUE(FindPart(drawer, CAD_EDGE, id_e)->is_selected);

  ASSERT_TRUE(cad.PlaceVertex(id_v, {20, 0}));
  ASSERT_TRUE(drawer.UpdateCadTopologyGeometry(cad));
  const CDrawPart* fill = FindPart(drawer, CAD_LOOP, 1);
  ASSERT_NE(fill, nullptr);
  EXPECT_FALSE(fill->is_shown);  // still hidden
  EXPECT_FALSE(fill->is_selected);
  EXPECT_FALSE(FindPart(drawer, CAD_EDGE, id_e)->is_selected);
  const CDrawVertex* moved = FindVertex(drawer, id_v);
  EXPECT_TRUE(moved->is_shown);  // vertices are all shown again
  EXPECT_EQ(drawer.Points().Coord(moved->ipoint, 0), 20.0);

  // Removing a vertex joins its two edges into one: the part of the edge that
  // is gone is deleted, the hidden loop stays hidden.
  ASSERT_TRUE(cad.DeleteElement(CAD_VERTEX, id_v));
  ASSERT_TRUE(drawer.UpdateCadTopologyGeometry(cad));
  EXPECT_EQ(drawer.Parts().size(), 10u);
  EXPECT_EQ(drawer.Vertices().size(), 9u);
  for (const std::unique_ptr<CDrawPart>& part : drawer.Parts())
    EXPECT_TRUE(cad.HasElement(part->kind, part->id_cad)) << part->kind << " " << part->id_cad;
  EXPECT_NE(FindPart(drawer, CAD_EDGE, EdgeBetween(cad, {15, -50}, {15, 50})), nullptr);
  EXPECT_FALSE(FindPart(drawer, CAD_LOOP, 1)->is_shown);

  drawer.ShowElement(CAD_LOOP, 1);
  EXPECT_TRUE(FindPart(drawer, CAD_LOOP, 1)->is_shown);
}

// DRAWING AND PICKING WITH GL (ctest runs these on a private Xvfb: view_gl)

constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kBlack = 0x000000;
constexpr unsigned kYellow = 0xFFFF00;
constexpr unsigned kLoopGrey = 0xCCCCCC;  // the default loop colour 0.8

class DrawerCad2DWithGL : public DrawerCad2D {
 protected:
  void SetUp() override {
    DrawerCad2D::SetUp();
    if (!ViewTest::MakeTestWindowCurrent()) GTEST_SKIP() << "no X display";
  }

  // Two pixels per unit with the origin at the centre of pixel (350, 350): every
  // vertex of the bar falls on a pixel centre. Clears to white.
  static void BeginFrame() { ViewTest::BeginOrthoFrame(-175.25, 174.75, -175.25, 174.75, -10, 10); }
  // Pixel of a world point in the frame of BeginFrame.
  static int PixelX(double x) { return 350 + static_cast<int>(2 * x); }
  static int PixelY(double y) { return 350 + static_cast<int>(2 * y); }
  static unsigned PixelAt(double x, double y) { return ViewTest::ReadPixel(PixelX(x), PixelY(y)); }
  // Pixel two pixels outward (in x) from the vertex at p: on its 5-pixel point,
  // off the 3-pixel line through it.
  static unsigned PixelBesideVertex(const Com::CVector2D& p) {
    return ViewTest::ReadPixel(PixelX(p.x) + (p.x > 0 ? 2 : -2), PixelY(p.y));
  }

  // The stipple bit of window pixel (x, y): the checkerboard's yellow squares.
  static bool StippleBitAt(const CDrawer_Cad2D& drawer, int x, int y) {
    const unsigned char byte = drawer.stipple[4 * (y % 32) + (x % 32) / 8];
    return ((byte >> (7 - x % 8)) & 1) != 0;
  }
};

TEST_F(DrawerCad2DWithGL, InitialBarFillEdgesAndVertices) {
  CDrawer_Cad2D drawer(cad);
  BeginFrame();
  {
    // Texturing left on and a colour of the caller's own: the drawer must not draw
    // with the one and must give the other back.
    const ViewTest::CRedTextureOn texturing;
    glColor3d(0.25, 0.5, 0.75);
    drawer.Draw();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_STIPPLE));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_FLOAT_EQ(color[1], 0.5f);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  EXPECT_EQ(PixelAt(0, 0), kLoopGrey);
  EXPECT_EQ(PixelAt(-10, 90), kLoopGrey);
  EXPECT_EQ(PixelAt(25, 0), kWhite);
  EXPECT_EQ(PixelAt(0, 110), kWhite);
  const std::vector<Com::CVector2D> outline = Cad::InitialBarOutline();
  for (std::size_t k = 0; k < outline.size(); ++k) {
    const Com::CVector2D& p = outline[k];
    const Com::CVector2D& q = outline[(k + 1) % outline.size()];
    SCOPED_TRACE(testing::Message() << "vertex " << p.x << ", " << p.y);
    EXPECT_EQ(PixelBesideVertex(p), kBlack);
    const Com::CVector2D mid(0.5 * (p.x + q.x), 0.5 * (p.y + q.y));
    EXPECT_EQ(PixelAt(mid.x, mid.y), kBlack);
    // Off the middle of a long edge, where no vertex is, the line is 3 pixels wide.
    if (p.x == q.x) {
      EXPECT_EQ(PixelBesideVertex(mid), kWhite);
    }
  }
}

TEST_F(DrawerCad2DWithGL, SelectionIsYellowAndTheLoopACheckerboard) {
  CDrawer_Cad2D drawer(cad);
  drawer.SelectElement(CAD_VERTEX, VertexAt(cad, {15, 0}));
  drawer.SelectElement(CAD_EDGE, EdgeBetween(cad, {-15, -50}, {-15, 0}));
  drawer.SelectElement(CAD_LOOP, 1);
  BeginFrame();
  drawer.Draw();
  EXPECT_EQ(PixelBesideVertex({15, 0}), kYellow);
  EXPECT_EQ(PixelBesideVertex({15, 50}), kBlack);
  EXPECT_EQ(PixelAt(-15, -25), kYellow);
  EXPECT_EQ(PixelAt(-15, 25), kBlack);
  // Inside the loop, the stipple's squares are yellow and the fill shows between them.
  for (int y = 300; y < 308; ++y) {
    for (int x = 340; x < 348; ++x) {
      EXPECT_EQ(ViewTest::ReadPixel(x, y), StippleBitAt(drawer, x, y) ? kYellow : kLoopGrey) << x << ", " << y;
    }
  }

  drawer.UnmarkAll();
  BeginFrame();
  drawer.Draw();
  EXPECT_EQ(PixelBesideVertex({15, 0}), kBlack);
  EXPECT_EQ(PixelAt(-15, -25), kBlack);
  for (int y = 300; y < 304; ++y) {
    for (int x = 340; x < 344; ++x) EXPECT_EQ(ViewTest::ReadPixel(x, y), kLoopGrey) << x << ", " << y;
  }
}

TEST_F(DrawerCad2DWithGL, PicksDecodeToVertexEdgeAndLoop) {
  CDrawer_Cad2D drawer(cad);
  // A hidden loop is not filled but can still be picked.
  drawer.HideElement(CAD_LOOP, 1);
  Com::View::CViewCamera camera;
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_TRUE(camera.FitToExtents(drawer.ComputeBox(identity)));  // half height 150
  // Window pixel (y from the top) of a world point through the camera.
  auto window_x = [](double x) { return static_cast<int>(350 + x * 350 / 150); };
  auto window_y = [](double y) { return static_cast<int>(350 - y * 350 / 150); };
  struct Case {
    const char* what;
    Com::CVector2D at;
    CadElemKind kind;
    unsigned id_cad;
  };
  const Case cases[] = {
      {"a vertex", {15, 0}, CAD_VERTEX, VertexAt(cad, {15, 0})},
      {"an edge", {15, 25}, CAD_EDGE, EdgeBetween(cad, {15, 0}, {15, 50})},
      {"inside the loop", {0, 10}, CAD_LOOP, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unsigned buffer[256];
    const int x = window_x(c.at.x);
    const int y = window_y(c.at.y);
    ASSERT_TRUE(Com::View::BeginPick(256, buffer, x, y, 5, 5, camera));
    drawer.DrawForPick(0);
    const std::vector<Com::View::CPickedObject> hits = Com::View::EndPick(buffer, x, y, camera);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].names[0], 0u);
    CadElemKind kind = CAD_NONE;
    unsigned id_cad = 0;
    drawer.GetCadPartId(hits[0].names, kind, id_cad);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(id_cad, c.id_cad);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A press on a vertex (the shell's 8 x 8 pick region) hits the vertex, the two
// edges through it and the loop, nearest first, each at its own drawing height.
// The vertex points are drawn apart from the parts; drawn at z = 0 they would fall
// behind the edges. The pick leaves the name stack, the client arrays and the
// model-view stack as it found them.
TEST_F(DrawerCad2DWithGL, VertexPickListsVertexEdgesLoopNearestFirst) {
  CDrawer_Cad2D drawer(cad);
  Com::View::CViewCamera camera;
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_TRUE(camera.FitToExtents(drawer.ComputeBox(identity)));  // half height 150
  const Com::CVector2D at(15, 0);
  const int x = static_cast<int>(350 + at.x * 350 / 150);
  const int y = static_cast<int>(350 - at.y * 350 / 150);
  GLint modelview_depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview_depth);

  unsigned buffer[256];
  ASSERT_TRUE(Com::View::BeginPick(256, buffer, x, y, 8, 8, camera));
  drawer.DrawForPick(0);
  GLint name_depth = -1;
  glGetIntegerv(GL_NAME_STACK_DEPTH, &name_depth);
  EXPECT_EQ(name_depth, 0);
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  GLint depth_after = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after);
  EXPECT_EQ(depth_after, modelview_depth);
  const std::vector<Com::View::CPickedObject> hits = Com::View::EndPick(buffer, x, y, camera);

  const unsigned edge_up = EdgeBetween(cad, at, {15, 50});
  const unsigned edge_down = EdgeBetween(cad, at, {15, -50});
  const CDrawPart* loop = FindPart(drawer, CAD_LOOP, 1);
  const CDrawPart* up = FindPart(drawer, CAD_EDGE, edge_up);
  const CDrawVertex* vertex = FindVertex(drawer, VertexAt(cad, at));
  ASSERT_TRUE(loop != nullptr && up != nullptr && vertex != nullptr);
  ASSERT_EQ(hits.size(), 4u);
  const CadElemKind kinds[4] = {CAD_VERTEX, CAD_EDGE, CAD_EDGE, CAD_LOOP};
  const double heights[4] = {vertex->height, up->height, up->height, loop->height};
  std::set<unsigned> edges;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(hits[i].names[0], 0u);
    CadElemKind kind = CAD_NONE;
    unsigned id_cad = 0;
    drawer.GetCadPartId(hits[i].names, kind, id_cad);
    EXPECT_EQ(kind, kinds[i]);
    if (kind == CAD_EDGE) edges.insert(id_cad);
    EXPECT_NEAR(hits[i].point.z, heights[i], 1e-3);
  }
  EXPECT_EQ(edges, (std::set<unsigned>{edge_up, edge_down}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
