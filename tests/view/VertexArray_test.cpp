#include "view/VertexArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Com::View::CBox3D;
using Com::View::CVertexArray;

TEST(VertexArray, ComputeBoxCases) {
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // q = R p with R the rotation by +90 degrees about z: (x, y) -> (-y, x).
  const double quarter_turn[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  struct Case {
    const char* what;
    unsigned ndim;
    std::vector<double> coords;
    const double* rot;
    CBox3D expected;
  };
  const Case cases[] = {
      {"empty array: the zero box", 2, {}, quarter_turn, CBox3D(0, 0, 0, 0, 0, 0)},
      {"identity: the axis-aligned box", 3, {1, -2, 5, 4, 3, -1, 2, 0, 0}, identity, CBox3D(1, 4, -2, 3, -1, 5)},
      // The 30 x 200 bar off the origin: centre (20, 50) is kept in world
      // coordinates, the extents are those of the rotated frame.
      {"planar, quarter turn: same centre, swapped extents",
       2,
       {5, -50, 35, -50, 35, 150, 5, 150},
       quarter_turn,
       CBox3D(20 - 100, 20 + 100, 50 - 15, 50 + 15, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVertexArray verts(static_cast<unsigned>(c.coords.size() / c.ndim), c.ndim);
    verts.coords = c.coords;
    const CBox3D box = verts.ComputeBox(c.rot);
    EXPECT_TRUE(box.is_active);
    EXPECT_DOUBLE_EQ(box.x_min, c.expected.x_min);
    EXPECT_DOUBLE_EQ(box.x_max, c.expected.x_max);
    EXPECT_DOUBLE_EQ(box.y_min, c.expected.y_min);
    EXPECT_DOUBLE_EQ(box.y_max, c.expected.y_max);
    EXPECT_DOUBLE_EQ(box.z_min, c.expected.z_min);
    EXPECT_DOUBLE_EQ(box.z_max, c.expected.z_max);
  }
}

}  // namespace
