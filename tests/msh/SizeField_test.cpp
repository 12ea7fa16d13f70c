// The outline's size field (re-entrant vertices, necks, sides) and the 2D
// mesh that follows it: element lengths where the field asks for them, a
// valid mesh, and the uniform mesh unchanged without a field.
#include "msh/SizeField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "cad/CadObj2D.h"
#include "com/Predicates.h"
#include "com/Vector2D.h"
#include "msh/Mesher2D.h"
#include "tests/msh/FakePolygonCad.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/TestOutlines.h"

namespace {

using Com::CVector2D;

std::vector<CVector2D> NotchedBar() { return TestSupport::NotchedBar().outer; }
std::vector<CVector2D> NeckedBar() { return TestSupport::NeckedBar().outer; }

// x -> -x with the points in reverse order: the same outline, mirrored. Of an
// outline and its mirror image the mesher meshes one as the mirror of the other
// when no field is set.
std::vector<CVector2D> Mirrored(const std::vector<CVector2D>& in) {
  std::vector<CVector2D> out;
  for (auto it = in.rbegin(); it != in.rend(); ++it) out.push_back(CVector2D(-it->x, it->y));
  return out;
}

Msh::COutlineGrading Grading(double side_ratio = 1.0) {
  Msh::COutlineGrading grading;
  grading.elem_length = 4.0;
  grading.side_ratio = side_ratio;
  return grading;
}

// The longest edge of the triangles with a corner within radius of centre.
double LongestEdgeNear(const Msh::CMesher2D& mesher, const CVector2D& centre, double radius) {
  double longest = 0.0;
  const std::vector<CVector2D>& p = mesher.Points();
  for (const Msh::MeshTriArray& array : mesher.TriArrays()) {
    for (const Msh::MeshTri& tri : array.tris) {
      bool near = false;
      for (int i = 0; i < 3; ++i) near = near || Com::Length(p[tri.pnt[i]] - centre) < radius;
      if (!near) continue;
      for (int i = 0; i < 3; ++i) longest = std::max(longest, Com::Length(p[tri.pnt[i]] - p[tri.pnt[(i + 1) % 3]]));
    }
  }
  return longest;
}

// The features each outline has, and the lengths the field gives around them.
TEST(OutlineSizeField, FindsReentrantVerticesNecksAndSides) {
  struct Case {
    const char* name;
    std::vector<CVector2D> outline;
    std::vector<CVector2D> reflex;
  };
  const Case cases[] = {
      {"rectangle", {{-60, -15}, {60, -15}, {60, 15}, {-60, 15}}, {}},
      {"notch", NotchedBar(), {{-5, -9}, {5, -9}}},
      {"neck", NeckedBar(), {{-10, -4}, {10, -4}, {10, 4}, {-10, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MshTest::FakePolygonCad cad(c.outline);
    const Msh::COutlineSizeField field(cad, {1}, Grading());
    std::vector<CVector2D> found = field.ReflexVertices();
    ASSERT_EQ(found.size(), c.reflex.size());
    for (const CVector2D& v : c.reflex) {
      EXPECT_NE(std::find_if(found.begin(), found.end(), [&](const CVector2D& f) { return f.x == v.x && f.y == v.y; }),
                found.end());
      // An eighth of the length at the vertex, growing at 0.3 per unit (or
      // less, near another feature).
      EXPECT_DOUBLE_EQ(field.LengthAt(v), 0.5);
      EXPECT_LE(field.LengthAt(v + CVector2D(0.0, 5.0)), 0.5 + 0.3 * 5.0);
    }
    EXPECT_EQ(field.LengthAt(CVector2D(-45.0, 0.0)), 4.0);  // far from every feature
  }
  MshTest::FakePolygonCad notch(NotchedBar());
  const Msh::COutlineSizeField notched(notch, {1}, Grading());
  EXPECT_NEAR(notched.LengthAt(CVector2D(-5.0, -4.0)), 0.5 + 0.3 * 5.0, 1e-12);
  EXPECT_NEAR(notched.LengthAt(CVector2D(-5.0, 0.0)), 0.5 + 0.3 * 9.0, 1e-12);
  EXPECT_TRUE(notched.Samples().empty());  // 24 wide above the notch: no neck
  // The neck, 8 wide: a quarter of its width across it; the bar's own 30 asks for nothing.
  MshTest::FakePolygonCad neck(NeckedBar());
  const Msh::COutlineSizeField necked(neck, {1}, Grading());
  EXPECT_NEAR(necked.LengthAt(CVector2D(0.0, 0.0)), 2.0, 0.3 * 0.5 + 1e-9);
  EXPECT_NEAR(necked.LengthAt(CVector2D(0.0, -4.0)), 2.0, 0.3 * 0.5 + 1e-9);
  // Along the sides with a side ratio: a quarter of the length at the side, back to it inside.
  MshTest::FakePolygonCad bar({{-60, -15}, {60, -15}, {60, 15}, {-60, 15}});
  const Msh::COutlineSizeField sides(bar, {1}, Grading(4.0));
  EXPECT_NEAR(sides.LengthAt(CVector2D(-30.0, -15.0)), 1.0, 0.3 * 0.5 + 1e-9);
  EXPECT_NEAR(sides.LengthAt(CVector2D(-30.0, -10.0)), 1.0 + 0.3 * 5.0, 0.3 * 0.5 + 1e-9);
  EXPECT_EQ(sides.LengthAt(CVector2D(-30.0, 0.0)), 4.0);
  // At element length 8 the bar's 30 is a neck (7.5 across); the sides' 2
  // does not carry over to its middle, which grows from them to 6.5.
  Msh::COutlineGrading coarse = Grading(4.0);
  coarse.elem_length = 8.0;
  coarse.side_ratio = 1.0;
  EXPECT_NEAR(Msh::COutlineSizeField(bar, {1}, coarse).LengthAt(CVector2D(-30.0, 0.0)), 7.5, 0.3 * 0.5 + 1e-9);
  coarse.side_ratio = 4.0;
  EXPECT_NEAR(Msh::COutlineSizeField(bar, {1}, coarse).LengthAt(CVector2D(-30.0, 0.0)), 6.5, 0.3 * 0.5 + 1e-9);
}

// The mesher with the field: a valid mesh, short edges at the notch's floor
// and in the neck, the element length far from them; the field unset again,
// the mesh is the uniform one, point for point. Mirrored outlines too: the
// field is not lost when the uniform mesher would mesh a mirror image.
TEST(OutlineSizeField, MesherFollowsTheField) {
  TestSupport::CSilenceStdout quiet;
  for (const std::vector<CVector2D>& outline :
       {NotchedBar(), NeckedBar(), Mirrored(NotchedBar()), Mirrored(NeckedBar())}) {
    MshTest::FakePolygonCad cad(outline);
    Msh::CMesher2D uniform;
    ASSERT_TRUE(uniform.MeshByLength(cad, 4.0, {1}));
    const Msh::COutlineSizeField field(cad, {1}, Grading());
    Msh::CMesher2D graded;
    graded.SetSizeField(&field);
    ASSERT_TRUE(graded.MeshByLength(cad, 4.0, {1}));
    EXPECT_EQ(graded.CheckInvariants(), "");
    ASSERT_EQ(graded.TriArrays().size(), 1u);
    EXPECT_GT(graded.TriArrays()[0].tris.size(), uniform.TriArrays()[0].tris.size());
    for (const CVector2D& v : field.ReflexVertices()) {
      EXPECT_LT(LongestEdgeNear(graded, v, 0.01), 1.5) << v.x << " " << v.y;   // the field asks for 0.5 there
      EXPECT_GT(LongestEdgeNear(uniform, v, 0.01), 2.5) << v.x << " " << v.y;  // the uniform mesh does not
    }
    EXPECT_GT(LongestEdgeNear(graded, CVector2D(-45.0, 0.0), 3.0), 3.0);

    graded.SetSizeField(nullptr);
    ASSERT_TRUE(graded.MeshByLength(cad, 4.0, {1}));
    ASSERT_EQ(graded.Points().size(), uniform.Points().size());
    for (std::size_t i = 0; i < uniform.Points().size(); ++i) {
      EXPECT_EQ(graded.Points()[i].x, uniform.Points()[i].x) << i;
      EXPECT_EQ(graded.Points()[i].y, uniform.Points()[i].y) << i;
    }
  }
}

// A side divided by the field: its bars shrink towards the re-entrant vertex
// at its end (each about the field's length at its middle) and stay whole
// steps of the side.
TEST(OutlineSizeField, SidesAreDividedByTheField) {
  TestSupport::CSilenceStdout quiet;
  MshTest::FakePolygonCad cad(NotchedBar());
  const Msh::COutlineSizeField field(cad, {1}, Grading());
  Msh::CMesher2D mesher;
  mesher.SetSizeField(&field);
  ASSERT_TRUE(mesher.MeshByLength(cad, 4.0, {1}));
  // Edge 3 runs along the notch's floor from (-5, -9) to (5, -9), reflex at both ends.
  const Msh::MeshBarArray* floor = nullptr;
  for (const Msh::MeshBarArray& array : mesher.BarArrays())
    if (array.id_cad == 3) floor = &array;
  ASSERT_NE(floor, nullptr);
  const std::vector<CVector2D>& p = mesher.Points();
  double total = 0.0;
  for (const Msh::MeshBar& bar : floor->bars) {
    const CVector2D a = p[bar.pnt[0]], b = p[bar.pnt[1]];
    const double length = Com::Length(b - a);
    const double wanted = field.LengthAt(CVector2D((a.x + b.x) / 2, (a.y + b.y) / 2));
    EXPECT_NEAR(length, wanted, 0.35 * wanted) << a.x;
    EXPECT_EQ(a.y, -9.0);
    total += length;
  }
  EXPECT_NEAR(total, 10.0, 1e-12);
  EXPECT_GT(floor->bars.size(), 6u);  // the uniform division has 3
}

// Every outline of the test family (a thin neck, a hole, vertices nearly in
// line) meshes with its size field into a valid mesh, no coarser than the
// uniform one, whose triangles all have area.
TEST(OutlineSizeField, EveryOutlineOfTheFamilyMeshes) {
  TestSupport::CSilenceStdout quiet;
  for (const TestSupport::CTestOutline& outline : TestSupport::OutlineFamily()) {
    SCOPED_TRACE(outline.name);
    Cad::CCadObj2D cad;
    const unsigned id_loop = TestSupport::AddOutline(outline, cad);
    ASSERT_NE(id_loop, 0u);
    Msh::CMesher2D uniform;
    ASSERT_TRUE(uniform.MeshByLength(cad, 4.0, {id_loop}));
    const Msh::COutlineSizeField field(cad, {id_loop}, Grading(4.0));
    Msh::CMesher2D graded;
    graded.SetSizeField(&field);
    ASSERT_TRUE(graded.MeshByLength(cad, 4.0, {id_loop}));
    EXPECT_EQ(graded.CheckInvariants(), "");
    ASSERT_EQ(graded.TriArrays().size(), 1u);
    EXPECT_GT(graded.TriArrays()[0].tris.size(), uniform.TriArrays()[0].tris.size());
    const std::vector<CVector2D>& p = graded.Points();
    for (const Msh::MeshTri& tri : graded.TriArrays()[0].tris)
      EXPECT_EQ(Com::Orient2d(p[tri.pnt[0]], p[tri.pnt[1]], p[tri.pnt[2]]), Com::SIGN_POSITIVE);
  }
}

}  // namespace
