// The field world on the program's own mesh: the 30 x 200 bar outline meshed
// with element length 10 and extruded to 4 units in layers of 2.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "com/Vector2D.h"
#include "fem/field/FieldWorld.h"
#include "msh/Mesh3D.h"
#include "msh/Mesher2D.h"
#include "msh/Mesher2D_Edit.h"
#include "tests/support/ExtrudedBar.h"
#include "tests/support/SilenceStdout.h"

namespace {

using Fem::Field::CFieldWorld;
using Fem::Field::CORNER;
using Fem::Field::EDGE;

class BarWorld : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bar.IsBuilt()); }
  unsigned Make(int elem_dim) {
    return TestSupport::Quietly([&] {
      return world->MakeField_Field(base, elem_dim, Fem::Field::VECTOR3, Fem::Field::VALUE, Fem::Field::CORNER);
    });
  }

  TestSupport::CExtrudedBar bar;
  const Msh::CMesher2D& mesher = bar.mesh;
  Msh::CMesh3D_Extrude& mesh3d = bar.solid;
  CFieldWorld* world = bar.world.get();
  unsigned base = bar.id_field_base;
};

TEST_F(BarWorld, ImportGivesOneNodeArrayAndTheArraysInMeshOrder) {
  ASSERT_EQ(1u, base);
  EXPECT_EQ(std::vector<unsigned>({1}), world->NodeArrayIds());
  std::vector<double> coords;
  mesh3d.PointCoords(coords);
  EXPECT_EQ(coords.size() / 3, world->NodeArrayOf(1).Size());

  const std::vector<unsigned> mesh_ids = mesh3d.ListElemIds();
  ASSERT_EQ(63u, mesh_ids.size());  // ten vertices, ten edges, one loop
  const std::vector<CFieldWorld::MeshTableRecord>& table = *world->MeshTable(base);
  ASSERT_EQ(mesh_ids.size(), table.size());
  for (std::size_t k = 0; k < mesh_ids.size(); ++k) {
    SCOPED_TRACE(mesh_ids[k]);
    EXPECT_EQ(k + 1, table[k].id_elem_ary);
    EXPECT_EQ(mesh_ids[k], table[k].id_mesh_array);
    std::vector<int> nodes;
    const int type = mesh3d.Connectivity(mesh_ids[k], nodes);
    EXPECT_EQ(type, world->ElemArrayOf(table[k].id_elem_ary).GetElemType());
    // Vertices 1-20 come from CAD vertices; bars 21-40 from CAD edges and the
    // vertical bars 41-50 from vertices; the bottom and top triangles 51-52
    // from the loop, the side triangles 53-62 from edges; the tetrahedra 63
    // from the loop.
    const unsigned id = mesh_ids[k];
    const int expected_dim = id <= 20 ? 0 : id <= 40 ? 1 : id <= 50 ? 0 : id <= 52 ? 2 : id <= 62 ? 1 : 2;
    EXPECT_EQ(expected_dim, table[k].dim_cad);
  }
}

TEST_F(BarWorld, FieldsOverTetrahedraAndTheDimensionFilter) {
  for (unsigned expected = 2; expected <= 9; ++expected) {
    const unsigned id = Make(3);
    ASSERT_EQ(expected, id);
    EXPECT_EQ(std::vector<unsigned>({63}), world->GetField(id).GetElemAryIds());
  }
  EXPECT_EQ(3 + 8 * 3, world->NodeArrayOf(1).Ndof());
  std::vector<unsigned> triangles;
  for (unsigned id = 51; id <= 62; ++id) triangles.push_back(id);
  EXPECT_EQ(triangles, world->GetField(Make(2)).GetElemAryIds());

  // A saved rotation component follows the points when the outline moves:
  // shift every 2D point by 1 in x, copy into the layers and into the world.
  const unsigned rot = 2;
  ASSERT_TRUE(world->GetField(rot).SetValue("-x", 1, *world, true));
  ASSERT_TRUE(world->GetField(rot).SetValue("-z", 2, *world, true));
  std::vector<Com::CVector2D> moved = mesher.Points();
  for (Com::CVector2D& p : moved) p.x += 1.0;
  ASSERT_TRUE(mesh3d.UpdateCoords(moved));
  EXPECT_FALSE(world->RefreshMeshCoords(base, mesher));  // a 2D mesh does not fit the 3D coordinates
  ASSERT_TRUE(world->RefreshMeshCoords(base, mesh3d));
  world->ReevaluateFieldValues(0.0);
  const Fem::Field::CField& field = world->GetField(rot);
  const Fem::Field::CNodeSegment coord =
      field.NodeSegmentView(Fem::Field::CORNER, false, *world, Fem::Field::NO_DERIVATIVE);
  const Fem::Field::CNodeSegment val = field.NodeSegmentView(Fem::Field::CORNER, true, *world, Fem::Field::VALUE);
  for (unsigned i = 0; i < coord.Size(); ++i) {
    EXPECT_EQ(-coord.GetValue(i, 0), val.GetValue(i, 1));
    EXPECT_EQ(-coord.GetValue(i, 2), val.GetValue(i, 2));
  }
  EXPECT_EQ(-(mesher.Points()[0].x + 1.0), val.GetValue(0, 1));
  EXPECT_TRUE(world->RefreshConnectivity(base, mesh3d));
}

// ---- edge nodes (the 10-node tetrahedra's mid-edge nodes) ----

class BarEdgeWorld : public BarWorld {
 protected:
  static constexpr unsigned kTetArray = 63;
  unsigned MakeEdgeField(Fem::Field::NodeConfig config = CORNER | EDGE, int elem_dim = 3,
                         Fem::Field::ValueType type = Fem::Field::VECTOR3) {
    return TestSupport::Quietly(
        [&] { return world->MakeField_Field(base, elem_dim, type, Fem::Field::VALUE, config); });
  }
  // The corner pair of every edge node, read from the tetrahedra (each pair
  // must have one node and each node one pair).
  std::map<int, std::pair<int, int>> PairOfEdgeNode(unsigned id_field) const {
    const Fem::Field::CField& f = world->GetField(id_field);
    const Fem::Field::CElemSegment corners = f.ElemSegmentView(kTetArray, CORNER, false, *world);
    const Fem::Field::CElemSegment edges = f.ElemSegmentView(kTetArray, EDGE, true, *world);
    std::map<int, std::pair<int, int>> pair_of;
    std::map<std::pair<int, int>, int> node_of;
    for (unsigned e = 0; e < corners.Size(); ++e) {
      for (int i = 0; i < 6; ++i) {
        const int a = corners.GetNode(e, Fem::Field::EdgeNode(Fem::Field::ELEM_TET, i, 0));
        const int b = corners.GetNode(e, Fem::Field::EdgeNode(Fem::Field::ELEM_TET, i, 1));
        const std::pair<int, int> key(std::min(a, b), std::max(a, b));
        const int n = edges.GetNode(e, i);
        EXPECT_TRUE(pair_of.emplace(n, key).first->second == key) << "edge node " << n;
        EXPECT_EQ(n, node_of.emplace(key, n).first->second) << key.first << "-" << key.second;
      }
    }
    return pair_of;
  }
  // Every edge node sits at the midpoint of its corner pair.
  void ExpectMidpoints(unsigned id_field) {
    const Fem::Field::CField& f = world->GetField(id_field);
    const Fem::Field::CNodeSegment xyz = f.NodeSegmentView(CORNER, false, *world, Fem::Field::NO_DERIVATIVE);
    const Fem::Field::CNodeSegment mid = f.NodeSegmentView(EDGE, false, *world, Fem::Field::NO_DERIVATIVE);
    for (const auto& node_pair : PairOfEdgeNode(id_field)) {
      for (int j = 0; j < 3; ++j) {
        const double expected =
            0.5 * (xyz.GetValue(node_pair.second.first, j) + xyz.GetValue(node_pair.second.second, j));
        ASSERT_EQ(expected, mid.GetValue(node_pair.first, j)) << "edge node " << node_pair.first << " component " << j;
      }
    }
  }
  Fem::Field::CNodeSegment EdgeValues(unsigned id_field) {
    return world->GetField(id_field).NodeSegmentView(EDGE, true, *world, Fem::Field::VALUE);
  }
};

TEST_F(BarEdgeWorld, OneNodePerUniqueEdgeAtItsMidpointWithValuesFromExpressions) {
  const unsigned id = MakeEdgeField();
  ASSERT_NE(0u, id);
  const Fem::Field::CField& f = world->GetField(id);
  const Fem::Field::NodeBlock& edge = f.GetNodeBlock(EDGE);
  ASSERT_NE(0u, edge.value_node_ary);
  EXPECT_NE(world->GetField(id).GetNodeBlock(CORNER).coord_node_ary, edge.value_node_ary);
  EXPECT_FALSE(edge.value_partial);  // every edge of the solid is a tetrahedron edge
  EXPECT_EQ(Fem::Field::INTERP_TET_CORNER_EDGE, f.InterpolationKind(kTetArray, *world));

  // As many nodes as unique corner pairs of the tetrahedra, counted from the
  // mesh itself; the tetrahedra sharing an edge share its node.
  std::vector<int> tets;
  mesh3d.Connectivity(mesh3d.ListElemIds().back(), tets);
  std::map<std::pair<int, int>, int> unique;
  for (std::size_t t = 0; t + 3 < tets.size(); t += 4) {
    for (int i = 0; i < 6; ++i) {
      const int a = tets[t + Fem::Field::EdgeNode(Fem::Field::ELEM_TET, i, 0)];
      const int b = tets[t + Fem::Field::EdgeNode(Fem::Field::ELEM_TET, i, 1)];
      ++unique[{std::min(a, b), std::max(a, b)}];
    }
  }
  EXPECT_EQ(unique.size(), world->NodeArrayOf(edge.value_node_ary).Size());
  EXPECT_EQ(unique.size(), PairOfEdgeNode(id).size());
  ExpectMidpoints(id);

  // Constants and expressions in the coordinates reach the edge nodes, which
  // a second field shares; the value range sees an edge-only extreme.
  const unsigned second = MakeEdgeField();
  EXPECT_EQ(edge.value_node_ary, world->GetField(second).GetNodeBlock(EDGE).value_node_ary);
  EXPECT_EQ(3 + 2 * 3, world->NodeArrayOf(edge.value_node_ary).Ndof());
  Fem::Field::CField& g = world->GetField(second);
  g.SetValue(7.0, 0, *world, false);
  ASSERT_TRUE(g.SetValue("x", 1, *world, false));
  ASSERT_TRUE(g.SetValue("-z", 2, *world, false));
  const Fem::Field::CNodeSegment mid = g.NodeSegmentView(EDGE, false, *world, Fem::Field::NO_DERIVATIVE);
  const Fem::Field::CNodeSegment val = EdgeValues(second);
  for (unsigned n = 0; n < val.Size(); ++n) {
    ASSERT_EQ(7.0, val.GetValue(n, 0));
    ASSERT_EQ(mid.GetValue(n, 0), val.GetValue(n, 1));
    ASSERT_EQ(-mid.GetValue(n, 2), val.GetValue(n, 2));
  }
  Fem::Field::CNodeSegment writable = EdgeValues(second);
  writable.SetValue(5, 0, 9.0);
  double lo = 0.0, hi = 0.0;
  g.ValueRange(lo, hi, *world, 0, Fem::Field::VALUE);
  EXPECT_EQ(7.0, lo);
  EXPECT_EQ(9.0, hi);  // an edge node's value

  // The random fill covers the edge nodes, component 0 only, the same every time.
  Fem::Field::CField& r = world->GetField(id);
  r.FillRandom(*world);
  std::vector<double> first;
  bool edge_nonzero = false;
  for (unsigned n = 0; n < EdgeValues(id).Size(); ++n) {
    first.push_back(EdgeValues(id).GetValue(n, 0));
    if (first.back() != 0.0) edge_nonzero = true;
    ASSERT_EQ(0.0, EdgeValues(id).GetValue(n, 1));
  }
  EXPECT_TRUE(edge_nonzero);
  r.FillRandom(*world);
  for (unsigned n = 0; n < EdgeValues(id).Size(); ++n) ASSERT_EQ(first[n], EdgeValues(id).GetValue(n, 0));
}

TEST_F(BarEdgeWorld, RequestsThatCannotBeHonouredMakeNothing) {
  const unsigned corner_only = Make(3);
  ASSERT_NE(0u, corner_only);
  EXPECT_EQ(std::vector<unsigned>({1}), world->NodeArrayIds());  // no edge nodes unless asked
  struct Case {
    const char* what;
    unsigned from;
    int elem_dim;
    Fem::Field::ValueType type;
    Fem::Field::NodeConfig config;
  };
  const Case cases[] = {
      {"complex values on edges", base, 3, Fem::Field::ZSCALAR, CORNER | EDGE},
      {"edges of points", base, 0, Fem::Field::VECTOR3, CORNER | EDGE},
      {"an unknown node bit", base, 3, Fem::Field::VECTOR3, static_cast<Fem::Field::NodeConfig>(CORNER | 8)},
      {"edges from a field that is no mesh's base", corner_only, 3, Fem::Field::VECTOR3, CORNER | EDGE},
  };
  const std::vector<unsigned> fields = world->FieldIds();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(0u, TestSupport::Quietly(
                      [&] { return world->MakeField_Field(c.from, c.elem_dim, c.type, Fem::Field::VALUE, c.config); }));
    EXPECT_EQ(std::vector<unsigned>({1}), world->NodeArrayIds());
    EXPECT_EQ(fields, world->FieldIds());
    EXPECT_EQ(std::vector<unsigned>({1}), world->ElemArrayOf(kTetArray).SegmentIds());
  }
}

TEST_F(BarEdgeWorld, EdgeNodesFollowAMoveAndAReconnection) {
  const unsigned id = MakeEdgeField();
  const unsigned kept = MakeEdgeField();
  ASSERT_TRUE(world->GetField(id).SetValue("x", 0, *world, true));
  world->GetField(kept).FillRandom(*world);

  // Push the vertex at (15, 0) into the bar, two units per step, until the
  // mesh has to flip edges; every step moves the edge nodes to the midpoints.
  unsigned id_vertex = 0;
  for (unsigned v : bar.cad.ElementIds(Cad::CAD_VERTEX)) {
    if (bar.cad.VertexPosition(v).x == 15.0 && bar.cad.VertexPosition(v).y == 0.0) id_vertex = v;
  }
  ASSERT_NE(0u, id_vertex);
  bool reconnected = false;
  for (double y = 2.0; y <= 100.0 && !reconnected; y += 2.0) {
    SCOPED_TRACE(y);
    ASSERT_TRUE(bar.cad.PlaceVertex(id_vertex, Com::CVector2D(15.0, y)));
    Msh::FollowFlag flags = Msh::FOLLOW_NONE;
    ASSERT_TRUE(TestSupport::Quietly([&] { return bar.mesh.FollowVertex(bar.cad, id_vertex, flags); }));
    if ((flags & Msh::FOLLOW_FLIPPED) != 0) {
      const std::map<int, std::pair<int, int>> before = PairOfEdgeNode(id);
      std::vector<double> kept_before;
      for (unsigned n = 0; n < EdgeValues(kept).Size(); ++n) kept_before.push_back(EdgeValues(kept).GetValue(n, 0));
      ASSERT_TRUE(mesh3d.Reconnect(mesher));
      ASSERT_TRUE(mesh3d.UpdateCoords(mesher.Points()));
      ASSERT_TRUE(world->RefreshMeshCoords(base, mesh3d));
      ASSERT_TRUE(world->RefreshConnectivity(base, mesh3d));
      const std::map<int, std::pair<int, int>> after = PairOfEdgeNode(id);
      ASSERT_EQ(before.size(), after.size());
      int renewed = 0;
      for (const auto& node_pair : after) {
        if (before.at(node_pair.first) == node_pair.second) {
          // An edge that stayed keeps its node and its values.
          ASSERT_EQ(kept_before[node_pair.first], EdgeValues(kept).GetValue(node_pair.first, 0));
        } else {
          // A new edge starts from the mean of the values at its two ends.
          const Fem::Field::CNodeSegment corner =
              world->GetField(id).NodeSegmentView(CORNER, true, *world, Fem::Field::VALUE);
          const double mean =
              0.5 * (corner.GetValue(node_pair.second.first, 0) + corner.GetValue(node_pair.second.second, 0));
          ASSERT_EQ(mean, EdgeValues(id).GetValue(node_pair.first, 0));
          ++renewed;
        }
      }
      EXPECT_GT(renewed, 0);
      reconnected = true;
    } else {
      ASSERT_TRUE(mesh3d.UpdateCoords(mesher.Points()));
      ASSERT_TRUE(world->RefreshMeshCoords(base, mesh3d));
    }
    ExpectMidpoints(id);
    // After re-evaluation every edge node holds its own midpoint's x.
    const Fem::Field::CNodeSegment mid =
        world->GetField(id).NodeSegmentView(EDGE, false, *world, Fem::Field::NO_DERIVATIVE);
    world->ReevaluateFieldValues(0.0);
    for (unsigned n = 0; n < mid.Size(); ++n) ASSERT_EQ(mid.GetValue(n, 0), EdgeValues(id).GetValue(n, 0));
  }
  EXPECT_TRUE(reconnected) << "the drag never flipped an edge";
}

}  // namespace
