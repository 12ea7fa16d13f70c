/*
 * Sets, fills and reads the nodal values of a field on very small meshes and compares the results
 * with numbers worked out by hand. The fixture imports one tetrahedron into a new world and makes
 * a value field on its corners. The tests reach that field through the world by its id and hand
 * the world back to each call, because the node arrays belong to the world and not to the field.
 * Outside the fixture, one test checks the random generator alone and two build their own worlds
 * to compare printed messages.
 */
#include "fem/field/Field.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fem/field/FieldWorld.h"
#include "fem/field/Messages.h"
#include "fem/field/Random15.h"
#include "test_mesh.h"
#include "tests/support/SilenceStdout.h"

namespace {

using Fem::Field::CField;
using Fem::Field::CFieldWorld;
using Fem::Field::CORNER;

// One tetrahedron whose last point is (1, 2, 3), imported, with one VECTOR3
// value field on its corners. Construction lines are swallowed.
class FieldOnTet : public testing::Test {
 protected:
  void SetUp() override {
    mesh.coords = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 2, 3};
    mesh.arrays[1] = {Msh::MESH_TET, {0, 1, 2, 3}, 1, 1, Msh::POS_NONE, {}};
    TestSupport::CSilenceStdout quiet;
    world = new CFieldWorld;
    base = world->ImportMesh(mesh);
    id = world->MakeField_Field(base, 3, Fem::Field::VECTOR3, Fem::Field::VALUE, CORNER);
  }
  void TearDown() override {
    TestSupport::CSilenceStdout quiet;
    delete world;
  }
  CField& Field() { return world->GetField(id); }
  // Asks for a new view on each call, so a reading taken after SetValue or a refresh does not
  // depend on an older view.
  double Value(unsigned node, int comp) {
    return Field().NodeSegmentView(CORNER, true, *world, Fem::Field::VALUE).GetValue(node, comp);
  }

  CTestMesh mesh;
  // Owned by the fixture: made in SetUp and deleted in TearDown, with field and array ids valid
  // only in between.
  CFieldWorld* world = nullptr;
  unsigned base = 0;
  unsigned id = 0;
};

TEST_F(FieldOnTet, ValueSegmentSitsNextToTheCoordinatesAllZero) {
  const Fem::Field::CNodeSegment val = Field().NodeSegmentView(CORNER, true, *world, Fem::Field::VALUE);
  EXPECT_EQ("VEC3_VAL", val.name);
  // The coordinates take components 0 to 2 of each node, so the first three-component value
  // segment starts at 3.
  EXPECT_EQ(3, val.offset);
  EXPECT_EQ(3, val.len);
  for (unsigned i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(0.0, val.GetValue(i, j));
  }
  const Fem::Field::CNodeSegment coord = Field().NodeSegmentView(CORNER, false, *world, Fem::Field::NO_DERIVATIVE);
  EXPECT_EQ("COORD", coord.name);
  EXPECT_EQ(3.0, coord.GetValue(3, 2));
  // Only VALUE was requested when the field was made, so asking for a velocity view throws an int.
  EXPECT_THROW(Field().NodeSegmentView(CORNER, true, *world, Fem::Field::VELOCITY), int);
  EXPECT_EQ(4, Field().InterpolationKind(1, *world));
}

// A field asked with a world that does not hold its node arrays (here an empty
// one) stops with the node array's id, where it once threw a bare 0 that ended
// the program without a word.
TEST_F(FieldOnTet, NodeSegmentViewStopsWithTheIdOnABlockTheWorldDoesNotHold) {
  CFieldWorld* other = nullptr;
  {
    // The inner block ends the silencing before the death tests start.
    TestSupport::CSilenceStdout quiet;
    other = new CFieldWorld;
  }
  // The death test runs its statement in a child process, so this process survives and can still
  // delete the other world. The pattern is a regular expression, hence the escaped parentheses.
  EXPECT_DEATH(Field().NodeSegmentView(CORNER, false, *other, Fem::Field::NO_DERIVATIVE),
               "the world holds the block's node array \\(id 1\\)");
  EXPECT_DEATH(Field().NodeSegmentView(CORNER, true, *other, Fem::Field::VALUE), "\\(id 1\\)");
  TestSupport::CSilenceStdout quiet;
  delete other;
}

TEST_F(FieldOnTet, ConstantsAndExpressionsPerComponent) {
  Field().SetValue(1.0, 0, *world, true);
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(1.0, Value(i, 0));
    EXPECT_EQ(0.0, Value(i, 1));
  }
  EXPECT_TRUE(Field().SetValue("x+10*y", 2, *world, true));
  // Node 3 is (1, 2, 3), giving 1 + 10*2 = 21, and node 2 is (0, 1, 0), giving 0 + 10*1 = 10.
  EXPECT_EQ(21.0, Value(3, 2));
  EXPECT_EQ(10.0, Value(2, 2));
  // No x, y, z: evaluated once, stored everywhere.
  EXPECT_TRUE(Field().SetValue("2.5", 1, *world, false));
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(2.5, Value(i, 1));
  // Component 3 of a 3-component field, or a broken text, change nothing.
  Field().SetValue(9.0, 3, *world, true);
  EXPECT_FALSE(Field().SetValue("x", 3, *world, true));
  EXPECT_FALSE(TestSupport::Quietly([&] { return Field().SetValue("x+", 0, *world, true); }));
  EXPECT_EQ(1.0, Value(3, 0));
  EXPECT_EQ(2.5, Value(3, 1));
  EXPECT_EQ(21.0, Value(3, 2));
  // There is one definition per component, and the refused component 3 added none. The assertion
  // stops the test before the indexing below could run past the end.
  ASSERT_EQ(3u, Field().ValueDefs().size());
  EXPECT_EQ(1, Field().ValueDefs()[0].kind);
  // Component 1 holds 2.5 at every node but was set without saving, so its definition stays at
  // kind 0.
  EXPECT_EQ(0, Field().ValueDefs()[1].kind);
  EXPECT_EQ("x+10*y", Field().ValueDefs()[2].expression);

  double lo = 0, hi = 0;
  Field().ValueRange(lo, hi, *world, 2, Fem::Field::VALUE);
  EXPECT_EQ(0.0, lo);
  EXPECT_EQ(21.0, hi);
  // lo and hi still hold 0 and 21 here, so the zeros below show that a component outside the field
  // resets both outputs.
  Field().ValueRange(lo, hi, *world, 3, Fem::Field::VALUE);
  EXPECT_EQ(0.0, lo);
  EXPECT_EQ(0.0, hi);
}

TEST_F(FieldOnTet, SavedExpressionsFollowTheCoordinates) {
  EXPECT_TRUE(Field().SetValue("-z", 1, *world, true));
  Field().SetValue(4.0, 0, *world, true);
  EXPECT_TRUE(Field().SetValue("t*0+z", 2, *world, false));  // not saved
  EXPECT_EQ(-3.0, Value(3, 1));
  // Index 11 is 3*3 + 2, the z of node 3.
  mesh.coords[11] = 5.0;  // (1, 2, 3) -> (1, 2, 5)
  ASSERT_TRUE(world->RefreshMeshCoords(base, mesh));
  // Refreshing copies coordinates only. The saved "-z" keeps its old result until
  // ReevaluateFieldValues runs.
  EXPECT_EQ(-3.0, Value(3, 1));
  // Component 0 had a saved 4.0. If this unsaved write left that definition in place, the
  // re-evaluation would bring 4.0 back.
  Field().SetValue(0.0, 0, *world, false);  // overwritten and its definition forgotten
  world->ReevaluateFieldValues(0.0);
  EXPECT_EQ(-5.0, Value(3, 1));
  EXPECT_EQ(0.0, Value(3, 0));
  EXPECT_EQ(3.0, Value(3, 2));  // the unsaved expression stays as it was
}

TEST_F(FieldOnTet, FillRandomIsRepeatableAndOnlyTouchesComponentZero) {
  // A marker in component 1, so that a fill reaching beyond component 0 would show.
  Field().SetValue(7.0, 1, *world, false);
  Field().FillRandom(*world);
  std::vector<double> first;
  for (unsigned i = 0; i < 4; ++i) first.push_back(Value(i, 0));
  Field().FillRandom(*world);
  std::set<double> distinct;
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(first[i], Value(i, 0));
    EXPECT_GE(Value(i, 0), -1.0);
    // The bound is strict because the largest 15-bit result gives 32767/16384 - 1, just under 1.
    EXPECT_LT(Value(i, 0), 1.0);
    EXPECT_EQ(7.0, Value(i, 1));
    EXPECT_EQ(0.0, Value(i, 2));
    distinct.insert(Value(i, 0));
  }
  EXPECT_EQ(4u, distinct.size());
  // The generator's sequence from seed 0, scaled by 2^-14 and shifted by -1.
  EXPECT_EQ(-1.0, first[0]);
  // The second draw is 21468, so the value is about 0.3103.
  EXPECT_EQ(21468 / 16384.0 - 1.0, first[1]);
}

TEST(Random15, FifteenBitResultsFromSeedZero) {
  Fem::Field::CRandom15 random(0);
  EXPECT_EQ(0, random.Next());
  EXPECT_EQ(21468, random.Next());
  EXPECT_EQ(9988, random.Next());
  int lowest = 32767, highest = 0;
  // There are 32768 possible results, so 200000 draws leave ample room to meet both ends. The
  // fixed seed makes the outcome the same on every run.
  for (int k = 0; k < 200000; ++k) {
    const int r = random.Next();
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
  }
  EXPECT_EQ(0, lowest);
  EXPECT_EQ(32767, highest);
}

TEST(Field, FillRandomWithoutValueSegmentPrintsAndChangesNothing) {
  CTestMesh mesh;
  mesh.coords = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  mesh.arrays[1] = {Msh::MESH_TET, {0, 1, 2, 3}, 1, 1, Msh::POS_NONE, {}};
  CFieldWorld* world = TestSupport::Quietly([] { return new CFieldWorld; });
  const unsigned id = TestSupport::Quietly([&] {
    const unsigned base = world->ImportMesh(mesh);
    return world->MakeField_Field(base, 3, Fem::Field::SCALAR, Fem::Field::VELOCITY, CORNER);
  });
  CField& field = world->GetField(id);
  // Capturing starts after the world and field exist, so only the lines from FillRandom are
  // compared.
  testing::internal::CaptureStdout();
  field.FillRandom(*world);
  EXPECT_EQ(std::string(Fem::Field::Msg::kNoValueSegment) + "\n" + Fem::Field::Msg::kValueSegmentLater + "\n",
            testing::internal::GetCapturedStdout());
  const Fem::Field::CNodeSegment velo = field.NodeSegmentView(CORNER, true, *world, Fem::Field::VELOCITY);
  EXPECT_EQ("SCAL_VELO", velo.name);
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(0.0, velo.GetValue(i, 0));
  // No VALUE: SetValue does nothing either.
  field.SetValue(3.0, 0, *world, true);
  // Saving was requested, yet no definition is recorded when the field has no value segment.
  EXPECT_TRUE(field.ValueDefs().empty());
  TestSupport::CSilenceStdout quiet;
  delete world;
}

TEST(Field, InterpolationKindOfUnsupportedCombinationsPrints) {
  CTestMesh mesh = MakePrismMesh();
  CFieldWorld* world = TestSupport::Quietly([] { return new CFieldWorld; });
  const unsigned base = TestSupport::Quietly([&] { return world->ImportMesh(mesh); });
  const unsigned both = TestSupport::Quietly([&] {
    return world->MakeField_Field(base, 2, Fem::Field::SCALAR, Fem::Field::VALUE, CORNER | Fem::Field::BUBBLE);
  });
  // Arrays 4 and 5 hold triangles. With values on both corners and bubbles they give kind 3.
  EXPECT_EQ(3, world->GetField(both).InterpolationKind(4, *world));
  EXPECT_EQ(3, world->GetField(both).InterpolationKind(5, *world));

  // The base field has no values: the tetrahedron entry (position 5) and a
  // triangle entry (position 3) print their lines and give 1.
  const CField& coords_only = world->GetField(base);
  testing::internal::CaptureStdout();
  EXPECT_EQ(1, coords_only.InterpolationKind(6, *world));
  // The output is compared character for character, spelling and spacing included.
  EXPECT_EQ("5   0 0 0\nError!-->Not Implimented : 4\n", testing::internal::GetCapturedStdout());
  testing::internal::CaptureStdout();
  EXPECT_EQ(1, coords_only.InterpolationKind(4, *world));
  EXPECT_EQ("Interpolation Not Defined(Tri)\n0 0\n3   0 0 0\nError!-->Not Implimented : 2\n",
            testing::internal::GetCapturedStdout());
  TestSupport::CSilenceStdout quiet;
  delete world;
}

}  // namespace
