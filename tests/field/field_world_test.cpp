/*
 * Checks how a world turns a mesh into node arrays, element arrays and fields, and how it later
 * takes in changed coordinates and connectivity. Importing comes first: it returns the id of a
 * base field, from which further fields are made and by which the mesh table and the refresh calls
 * find their arrays. Most tests use a small prism mesh whose six arrays get element array ids 1 to
 * 6, so ids, sizes and offsets can be stated exactly. Refused requests are followed by checks that
 * the world's contents stayed as they were. Ids count up from 1, and 0 stands for a refusal or for
 * nothing there.
 */
#include "fem/field/FieldWorld.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_mesh.h"
#include "tests/support/SilenceStdout.h"

namespace {

using Fem::Field::BUBBLE;
using Fem::Field::CFieldWorld;
using Fem::Field::CORNER;

// The world prints construction lines; tests that do not check them keep
// them out of the way.
struct QuietWorld {
  // Quietly silences standard output while the lambda runs and passes on its result, so the
  // constructor's line does not appear in test output.
  QuietWorld() : world(TestSupport::Quietly([] { return new CFieldWorld; })) {}
  ~QuietWorld() {
    // Declared before the delete so that it outlives it and covers the lines printed by both the
    // world and its node arrays.
    TestSupport::CSilenceStdout quiet;
    delete world;
  }
  // Owned here. References and views taken from the world must not be used after the QuietWorld
  // goes out of scope.
  CFieldWorld* world;
};

// Returns the base field's id, or 0 when the world refuses the mesh. The silencing covers the
// import only.
unsigned ImportQuiet(CFieldWorld& world, const Msh::IMesh& mesh) {
  return TestSupport::Quietly([&] { return world.ImportMesh(mesh); });
}

// Passes everything through unchanged, including the 0 for a refused request. Tests that compare
// the printed line call the world directly.
unsigned MakeQuiet(CFieldWorld& world, unsigned base, int dim, Fem::Field::ValueType type,
                   Fem::Field::DerivativeFlag flags, Fem::Field::NodeConfig config) {
  return TestSupport::Quietly([&] { return world.MakeField_Field(base, dim, type, flags, config); });
}

// Uses a bare world because the printed lines are the subject. Each step is captured separately,
// which ties every line to the call that printed it. Importing prints one line for the single node
// array and none for element arrays or the field, and the world's own line comes before its node
// array's on destruction.
TEST(FieldWorld, ConstructionAndDestructionLines) {
  testing::internal::CaptureStdout();
  CFieldWorld* world = new CFieldWorld;
  EXPECT_EQ("CFieldWorld::CFieldWorld\n", testing::internal::GetCapturedStdout());
  const CTestMesh mesh = MakePrismMesh();
  testing::internal::CaptureStdout();
  world->ImportMesh(mesh);
  EXPECT_EQ("Construction of class CNodeAry : from size\n", testing::internal::GetCapturedStdout());
  testing::internal::CaptureStdout();
  delete world;
  EXPECT_EQ("CFieldWorld::~CFieldWorld\nDestruction of class CNodeAry\n", testing::internal::GetCapturedStdout());
}

TEST(FieldWorld, ImportMakesNodeArrayElementArraysBaseFieldAndTable) {
  QuietWorld q;
  CFieldWorld& world = *q.world;
  const CTestMesh mesh = MakePrismMesh();
  const unsigned base = ImportQuiet(world, mesh);
  ASSERT_EQ(1u, base);
  EXPECT_EQ(std::vector<unsigned>({1}), world.NodeArrayIds());
  EXPECT_EQ(std::vector<unsigned>({1, 2, 3, 4, 5, 6}), world.ElemArrayIds());

  const Fem::Field::CNodeAry& na = world.NodeArrayOf(1);
  EXPECT_EQ(6u, na.Size());
  EXPECT_EQ(3, na.Ndof());
  const Fem::Field::CNodeSegment coord = na.GetSegment(1);
  EXPECT_EQ("COORD", coord.name);
  // Point 5 has y = 1 and z = 1, which the two readings check with the node index first and the
  // component second.
  EXPECT_EQ(1.0, coord.GetValue(5, 2));
  EXPECT_EQ(1.0, coord.GetValue(5, 1));

  // Element arrays in ListElemIds order, one CORNER segment each.
  const int types[] = {0, 1, 1, 2, 2, 4};
  // Array 5 holds two triangles and array 6 three tetrahedra, while the others hold one element
  // each. The bubble numbering test relies on the same counts.
  const unsigned sizes[] = {1, 1, 1, 1, 2, 3};
  for (unsigned id = 1; id <= 6; ++id) {
    SCOPED_TRACE(id);
    const Fem::Field::CElemAry& ea = world.ElemArrayOf(id);
    EXPECT_EQ(types[id - 1], ea.GetElemType());
    EXPECT_EQ(sizes[id - 1], ea.Size());
    const Fem::Field::CElemSegment seg = ea.GetSegment(1);
    EXPECT_EQ(CORNER, seg.node_config);
    EXPECT_EQ(1u, seg.id_node_ary);
  }
  EXPECT_EQ(5, world.ElemArrayOf(6).GetSegment(1).GetNode(1, 3));

  // The table, with the dimension of each array's CAD element.
  const std::vector<CFieldWorld::MeshTableRecord>* table = world.MeshTable(base);
  // MeshTable returns a pointer that is null for an id without a table, so this has to hold before
  // the table is read.
  ASSERT_NE(nullptr, table);
  ASSERT_EQ(6u, table->size());
  // The CAD dimension can be lower than the element's own: array 3 holds a bar but comes from a
  // vertex (0), array 5 holds triangles from an edge (1), and array 6 holds tetrahedra from a face
  // (2).
  const int dim_cad[] = {0, 1, 0, 2, 1, 2};
  for (unsigned k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(k + 1, (*table)[k].id_elem_ary);
    EXPECT_EQ(k + 1, (*table)[k].id_mesh_array);
    EXPECT_EQ(dim_cad[k], (*table)[k].dim_cad);
    EXPECT_EQ(mesh.arrays.at(k + 1).position, (*table)[k].position);
    EXPECT_EQ(mesh.arrays.at(k + 1).id_source, (*table)[k].id_source_array);
  }
  EXPECT_EQ(nullptr, world.MeshTable(2));

  // The node array knows its users and which lie on whose boundary.
  ASSERT_EQ(6u, na.ElemSegUsers().size());
  // These are zero-based positions in the user list, not element array ids. The tetrahedra at
  // position 5 include all five others, and the bar at position 1 includes the vertex at position
  // 0. The order is compared as well.
  EXPECT_EQ(std::vector<unsigned>({0, 2, 1, 4, 3}), na.ElemSegUsers()[5].included_ids);
  EXPECT_EQ(std::vector<unsigned>({0}), na.ElemSegUsers()[1].included_ids);

  // The base field: all arrays, coordinates only.
  const Fem::Field::CField& field = world.GetField(base);
  EXPECT_EQ(std::vector<unsigned>({1, 2, 3, 4, 5, 6}), field.GetElemAryIds());
  EXPECT_EQ(3, field.Dimension());
  // A value node array of 0 means the field carries no values, only coordinates.
  EXPECT_EQ(0u, field.GetNodeBlock(CORNER).value_node_ary);
  EXPECT_EQ(1u, field.GetNodeBlock(CORNER).coord_node_ary);
  EXPECT_EQ(1u, field.ElemSegmentId(6, CORNER, false, world));
}

TEST(FieldWorld, CadDimensionFollowsTypeAndPosition) {
  // One small array per (type, position) pair on eight points.
  CTestMesh mesh;
  // The positions can all coincide because only types and node counts matter here. Eight points
  // are enough for the largest element, the hexahedron.
  mesh.coords.assign(8 * 3, 0.0);
  struct Row {
    Msh::MeshElemType type;
    Msh::ExtrudePosition position;
    int dim_cad;
  };
  // A swept array comes from a CAD element one dimension lower, so a swept bar gives 0, a swept
  // triangle 1 and a swept tetrahedron 2. Bottom, top and unplaced arrays keep the element's own
  // dimension.
  const std::vector<Row> rows = {
      {Msh::MESH_VERTEX, Msh::POS_NONE, 0}, {Msh::MESH_VERTEX, Msh::POS_TOP, 0},  {Msh::MESH_BAR, Msh::POS_NONE, 1},
      {Msh::MESH_BAR, Msh::POS_BOTTOM, 1},  {Msh::MESH_BAR, Msh::POS_SWEPT, 0},   {Msh::MESH_BAR, Msh::POS_TOP, 1},
      {Msh::MESH_TRI, Msh::POS_NONE, 2},    {Msh::MESH_TRI, Msh::POS_SWEPT, 1},   {Msh::MESH_TRI, Msh::POS_TOP, 2},
      {Msh::MESH_QUAD, Msh::POS_SWEPT, 1},  {Msh::MESH_QUAD, Msh::POS_BOTTOM, 2}, {Msh::MESH_TET, Msh::POS_NONE, 3},
      {Msh::MESH_TET, Msh::POS_SWEPT, 2},   {Msh::MESH_HEX, Msh::POS_NONE, 3},    {Msh::MESH_HEX, Msh::POS_SWEPT, 2},
  };
  // Indexed by the numeric value of MeshElemType, so the order must match the enum: vertex, bar,
  // triangle, quadrilateral, tetrahedron, hexahedron.
  const int nodes_of[] = {1, 2, 3, 4, 4, 8};
  for (unsigned k = 0; k < rows.size(); ++k) {
    std::vector<int> nodes;
    for (int n = 0; n < nodes_of[rows[k].type]; ++n) nodes.push_back(n);
    // Mesh ids start at 10 so that they differ from the element array ids, which start at 1. Row 0
    // becomes mesh array 10 and element array 1, so mixing up the two ids would fail below.
    mesh.arrays[10 + k] = {rows[k].type, nodes, k, 0, rows[k].position, {}};
  }
  QuietWorld q;
  const unsigned base = ImportQuiet(*q.world, mesh);
  ASSERT_NE(0u, base);
  const std::vector<CFieldWorld::MeshTableRecord>& table = *q.world->MeshTable(base);
  ASSERT_EQ(rows.size(), table.size());
  for (unsigned k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(10 + k, table[k].id_mesh_array);
    EXPECT_EQ(k + 1, table[k].id_elem_ary);
    EXPECT_EQ(rows[k].dim_cad, table[k].dim_cad);
  }
}

TEST(FieldWorld, InconsistentMeshesAreRefusedWithTheWorldUnchanged) {
  QuietWorld q;
  CFieldWorld& world = *q.world;
  CTestMesh outside = MakePrismMesh();
  // The prism has six points, numbered 0 to 5, so 6 is the first index out of range. It sits in
  // the last corner of the last tetrahedron.
  outside.arrays[6].nodes[11] = 6;  // a point that does not exist
  CTestMesh partial = MakePrismMesh();
  // Two triangles need six nodes, and the five left do not divide by three.
  partial.arrays[5].nodes.pop_back();  // not whole triangles
  CTestMesh ragged = MakePrismMesh();
  ragged.coords.pop_back();  // not whole points
  // All three meshes go to the same world, so anything left behind by one refusal would also show
  // in the checks after the next.
  for (const CTestMesh* mesh : {&outside, &partial, &ragged}) {
    EXPECT_EQ(0u, world.ImportMesh(*mesh));
    EXPECT_TRUE(world.NodeArrayIds().empty());
    EXPECT_TRUE(world.ElemArrayIds().empty());
    EXPECT_TRUE(world.FieldIds().empty());
  }
}

TEST(FieldWorld, MakeFieldFieldIdsSegmentsAndRefusals) {
  QuietWorld q;
  CFieldWorld& world = *q.world;
  const CTestMesh mesh = MakePrismMesh();

  // Nothing to make from an empty world.
  testing::internal::CaptureStdout();
  // With no fields at all, an unknown base id gives 0 instead of the exception that a filled world
  // throws further down.
  EXPECT_EQ(0u, world.MakeField_Field(1, 3, Fem::Field::VECTOR3, Fem::Field::VALUE, CORNER));
  EXPECT_EQ("CFieldWorld::MakeField_Field\n", testing::internal::GetCapturedStdout());

  const unsigned base = ImportQuiet(world, mesh);
  // Neither an empty set of flags nor the value 8 is accepted, and the method's line is printed
  // before the refusal.
  for (int flags : {0, 8}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(0u, world.MakeField_Field(base, 3, Fem::Field::VECTOR3, static_cast<Fem::Field::DerivativeFlag>(flags),
                                        CORNER));
    EXPECT_EQ("CFieldWorld::MakeField_Field\n", testing::internal::GetCapturedStdout());
  }
  EXPECT_EQ(0u, MakeQuiet(world, base, 3, static_cast<Fem::Field::ValueType>(7), Fem::Field::VALUE,
                          CORNER));  // unknown value type
  // Still just the three coordinates: none of the refused requests added a segment to the node
  // array.
  EXPECT_EQ(3, world.NodeArrayOf(1).Ndof());

  const unsigned f2 = MakeQuiet(world, base, 3, Fem::Field::VECTOR3, Fem::Field::VALUE, CORNER);
  const unsigned f3 = MakeQuiet(world, base, 3, Fem::Field::VECTOR3, Fem::Field::VALUE, CORNER);
  EXPECT_EQ(2u, f2);
  EXPECT_EQ(3u, f3);
  // Three coordinates plus two fields of three components each. The second field's values
  // therefore start at offset 6.
  EXPECT_EQ(9, world.NodeArrayOf(1).Ndof());
  const Fem::Field::CField& field = world.GetField(f3);
  EXPECT_EQ(std::vector<unsigned>({6}), field.GetElemAryIds());  // tetrahedra only
  EXPECT_EQ(3, field.ComponentCount());
  const Fem::Field::NodeBlock& corner = field.GetNodeBlock(CORNER);
  EXPECT_EQ(1u, corner.value_node_ary);
  EXPECT_EQ(1u, corner.coord_node_ary);
  const Fem::Field::CNodeSegment val = world.NodeArrayOf(1).GetSegment(corner.value_seg);
  EXPECT_EQ("VEC3_VAL", val.name);
  EXPECT_EQ(6, val.offset);
  EXPECT_EQ(0.0, val.GetValue(4, 2));
  // Corner values are numbered like the coordinates.
  EXPECT_EQ(1u, field.ElemSegmentId(6, CORNER, true, world));
  // Array 5 holds triangles, which the element dimension 3 filtered out, so the field has no
  // segment there and answers 0.
  EXPECT_EQ(0u, field.ElemSegmentId(5, CORNER, true, world));

  // Element dimension 2 keeps the triangle arrays, -1 keeps everything.
  const unsigned f4 = MakeQuiet(world, base, 2, Fem::Field::SCALAR, Fem::Field::VALUE, CORNER);
  EXPECT_EQ(std::vector<unsigned>({4, 5}), world.GetField(f4).GetElemAryIds());
  // Three flags in one request give the field three separate segments, each named after the value
  // type and the derivative it holds.
  const unsigned f5 = MakeQuiet(world, base, -1, Fem::Field::VECTOR2,
                                Fem::Field::VALUE | Fem::Field::VELOCITY | Fem::Field::ACCELERATION, CORNER);
  EXPECT_EQ(std::vector<unsigned>({1, 2, 3, 4, 5, 6}), world.GetField(f5).GetElemAryIds());
  const Fem::Field::NodeBlock& b5 = world.GetField(f5).GetNodeBlock(CORNER);
  EXPECT_EQ("VEC2_VAL", world.NodeArrayOf(1).GetSegment(b5.value_seg).name);
  EXPECT_EQ("VEC2_VELO", world.NodeArrayOf(1).GetSegment(b5.velocity_seg).name);
  EXPECT_EQ("VEC2_ACC", world.NodeArrayOf(1).GetSegment(b5.accel_seg).name);

  // A base id not in use throws.
  {
    TestSupport::CSilenceStdout quiet;
    // The preceding refusals return 0, but a base id missing from a world that has fields throws a
    // text.
    EXPECT_THROW(world.MakeField_Field(99, 3, Fem::Field::VECTOR3, Fem::Field::VALUE, CORNER), const char*);
  }
  // Written out by hand because EXPECT_THROW checks only the type of the exception, not its text.
  try {
    world.GetField(99);
    ADD_FAILURE() << "no exception";
  } catch (const char* text) {
    EXPECT_STREQ("invalid field id", text);
  }
}

TEST(FieldWorld, BubbleNodesAreNumberedArrayByArray) {
  QuietWorld q;
  CFieldWorld& world = *q.world;
  const CTestMesh mesh = MakePrismMesh();
  const unsigned base = ImportQuiet(world, mesh);
  // Triangles (1 + 2 elements) and the tetrahedra (3); points and lines have
  // no bubble and are skipped.
  const unsigned id = MakeQuiet(world, base, -1, Fem::Field::SCALAR, Fem::Field::VALUE, BUBBLE);
  ASSERT_NE(0u, id);
  const Fem::Field::CField& field = world.GetField(id);
  const Fem::Field::NodeBlock& bubble = field.GetNodeBlock(BUBBLE);
  // Bubble values get a node array of their own, whereas corner values share array 1 with the
  // coordinates.
  ASSERT_EQ(2u, bubble.value_node_ary);
  EXPECT_EQ(6u, world.NodeArrayOf(2).Size());
  EXPECT_EQ("SCAL_VAL", world.NodeArrayOf(2).GetSegment(bubble.value_seg).name);
  EXPECT_EQ(0u, field.GetNodeBlock(CORNER).value_node_ary);
  EXPECT_EQ(0u, field.ElemSegmentId(2, BUBBLE, true, world));
  const Fem::Field::CElemSegment side = field.ElemSegmentView(5, BUBBLE, true, world);
  EXPECT_EQ(BUBBLE, side.node_config);
  EXPECT_EQ(2u, side.id_node_ary);
  // Numbering runs on across arrays in id order: array 4 takes node 0, array 5 takes 1 and 2, and
  // array 6 takes 3 to 5.
  EXPECT_EQ(1, side.GetNode(0, 0));
  EXPECT_EQ(2, side.GetNode(1, 0));
  EXPECT_EQ(5, field.ElemSegmentView(6, BUBBLE, true, world).GetNode(2, 0));
  EXPECT_EQ(5, field.InterpolationKind(6, world));
  EXPECT_EQ(2, field.InterpolationKind(4, world));
  // ElemSegmentId answers 0 for the bar array, but asking for a view of that same absent segment
  // throws an int.
  EXPECT_THROW(field.ElemSegmentView(2, BUBBLE, true, world), int);
}

TEST(FieldWorld, RefreshMeshCoordsChecksDimensionAndCount) {
  QuietWorld q;
  CFieldWorld& world = *q.world;
  CTestMesh mesh = MakePrismMesh();
  const unsigned base = ImportQuiet(world, mesh);

  CTestMesh flat = mesh;  // same points, seen as a 2D mesh
  flat.dim = 2;
  // Twelve numbers are six points in 2D, the same count as in the world, so only the dimension can
  // cause the refusal. The 7.0 would show up if anything were copied.
  flat.coords.resize(12, 7.0);
  EXPECT_FALSE(world.RefreshMeshCoords(base, flat));
  CTestMesh fewer = mesh;
  // Fifteen numbers are five points in 3D, one fewer than the world holds.
  fewer.coords.resize(15);
  EXPECT_FALSE(world.RefreshMeshCoords(base, fewer));
  EXPECT_FALSE(world.RefreshMeshCoords(42, mesh));
  // Still the imported z of point 5, after all three refusals.
  EXPECT_EQ(1.0, world.NodeArrayOf(1).GetSegment(1).GetValue(5, 2));

  mesh.coords[5 * 3 + 2] = 4.0;
  EXPECT_TRUE(world.RefreshMeshCoords(base, mesh));
  EXPECT_EQ(4.0, world.NodeArrayOf(1).GetSegment(1).GetValue(5, 2));
}

TEST(FieldWorld, RefreshConnectivityCopiesTrianglesAndTetrahedra) {
  QuietWorld q;
  CFieldWorld& world = *q.world;
  CTestMesh mesh = MakePrismMesh();
  const unsigned base = ImportQuiet(world, mesh);

  CTestMesh flipped = mesh;
  flipped.arrays[5].nodes = {0, 1, 3, 1, 4, 3};
  flipped.arrays[6].nodes = {0, 1, 2, 4, 0, 2, 3, 4, 2, 3, 4, 5};
  flipped.arrays[2].nodes = {1, 0};  // bars are left as they are
  EXPECT_TRUE(world.RefreshConnectivity(base, flipped));
  EXPECT_EQ(4, world.ElemArrayOf(6).GetSegment(1).GetNode(0, 3));
  EXPECT_EQ(5, world.ElemArrayOf(6).GetSegment(1).GetNode(2, 3));
  EXPECT_EQ(3, world.ElemArrayOf(5).GetSegment(1).GetNode(0, 2));
  // The flipped mesh has node 1 first in this bar, so 0 shows that the bar array was not copied.
  EXPECT_EQ(0, world.ElemArrayOf(2).GetSegment(1).GetNode(0, 0));

  // Another element count, or a node outside the array, changes nothing.
  CTestMesh grown = mesh;
  // A fourth tetrahedron. The refresh can replace nodes but not change the number of elements.
  grown.arrays[6].nodes.insert(grown.arrays[6].nodes.end(), {0, 1, 2, 3});
  EXPECT_FALSE(world.RefreshConnectivity(base, grown));
  CTestMesh outside = mesh;
  // Node 9 does not exist among the six points. Array 5 in this mesh is valid, so the refusal must
  // come before any array is copied.
  outside.arrays[6].nodes[0] = 9;
  EXPECT_FALSE(world.RefreshConnectivity(base, outside));
  EXPECT_FALSE(world.RefreshConnectivity(7, mesh));
  // These are the flipped mesh's nodes, from the last refresh that succeeded.
  EXPECT_EQ(4, world.ElemArrayOf(6).GetSegment(1).GetNode(0, 3));
  EXPECT_EQ(3, world.ElemArrayOf(5).GetSegment(1).GetNode(0, 2));
}

TEST(FieldWorld, ClearStartsTheIdsAgain) {
  QuietWorld q;
  CFieldWorld& world = *q.world;
  const CTestMesh mesh = MakePrismMesh();
  ImportQuiet(world, mesh);
  MakeQuiet(world, 1, 3, Fem::Field::VECTOR3, Fem::Field::VALUE, CORNER);
  testing::internal::CaptureStdout();
  world.Clear();
  // Clearing destroys the one node array but not the world, so the world's own destruction line is
  // absent.
  EXPECT_EQ("Destruction of class CNodeAry\n", testing::internal::GetCapturedStdout());
  EXPECT_FALSE(world.HasField(1));
  EXPECT_FALSE(world.HasNodeArray(1));
  EXPECT_FALSE(world.HasElemArray(1));
  // The emptied world can be used again, and its numbering restarts: the base field is 1 and the
  // next field 2, as in a new world.
  EXPECT_EQ(1u, ImportQuiet(world, mesh));
  EXPECT_EQ(2u, MakeQuiet(world, 1, 3, Fem::Field::VECTOR3, Fem::Field::VALUE, CORNER));
}

}  // namespace
