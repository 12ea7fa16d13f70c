#include "tuning/GrainDirection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cad/InitialBar.h"

namespace {

// The grain follows the outline's long axis: exactly an axis when the bar is
// drawn along it, the turned direction when it is turned.
TEST(GrainDirection, FollowsTheOutlinesLongAxis) {
  double x = 0.0, y = 0.0;
  Tuning::GrainDirection(Cad::InitialBarOutline(), x, y);  // 30 wide, 200 long along y
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 1.0);
  Tuning::GrainDirection({{5, 7}, {405, 7}, {405, 57}, {5, 57}}, x, y);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 0.0);
  const double angle = 0.3, c = std::cos(angle), s = std::sin(angle);
  std::vector<Com::CVector2D> turned;
  for (const Com::CVector2D& p : std::vector<Com::CVector2D>{{0, 0}, {400, 0}, {400, 50}, {0, 50}})
    turned.emplace_back(c * p.x - s * p.y + 3.0, s * p.x + c * p.y - 8.0);
  Tuning::GrainDirection(turned, x, y);
  EXPECT_NEAR(x, c, 1e-12);
  EXPECT_NEAR(y, s, 1e-12);
  Tuning::GrainDirection({{0, 0}, {1, 0}}, x, y);  // no area: along x
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 0.0);
}

}  // namespace
