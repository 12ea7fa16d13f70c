// The field world on the program's own mesh: the 30 x 200 bar outline meshed
// with element length 10 and extruded to 4 units in layers of 2.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "com/Vector2D.h"
#include "fem/field/FieldWorld.h"
#include "msh/Mesh3D.h"
#include "msh/Mesher2D.h"
#include "tests/support/ExtrudedBar.h"
#include "tests/support/SilenceStdout.h"

namespace {

using Fem::Field::CFieldWorld;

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

}  // namespace
