/*
 * Checks how the underside vertices of a bar profile become tuning parameters, and how parameter
 * values go back into an outline. FindBottomParameters groups the movable vertices and sets their
 * bounds; OutlineWithValues and ParameterValues then use those groups to write and read heights.
 * The expected indices and heights rest on the vertex order of Cad::InitialProfileOutline, with 0
 * to 10 along the underside.
 */
#include "analysis/tune/BottomParameters.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "cad/BarProfile.h"

namespace {

TEST(BottomParameters, InitialProfileHasFiveSymmetricPairs) {
  const std::vector<Com::CVector2D> outline = Cad::InitialProfileOutline();
  Tune::CBottomParameters parameters;
  std::string error;
  ASSERT_TRUE(Tune::FindBottomParameters(outline, true, 2.0, HUGE_VAL, parameters, error)) << error;
  EXPECT_EQ(parameters.bottom, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  ASSERT_EQ(parameters.groups.size(), 5u);
  // Vertex i pairs with 10 - i, and the middle one, 5, stands alone. The corners 0 and 10 are
  // listed in bottom but belong to no group.
  EXPECT_EQ(parameters.groups[0], (std::vector<int>{1, 9}));
  EXPECT_EQ(parameters.groups[3], (std::vector<int>{4, 6}));
  EXPECT_EQ(parameters.groups[4], (std::vector<int>{5}));
  EXPECT_EQ(parameters.lower, std::vector<double>(5, 0.0));
  // The top at 20 less the least thickness of 2 leaves 18, as HUGE_VAL sets no depth limit.
  EXPECT_EQ(parameters.upper, std::vector<double>(5, 18.0));

  // Without symmetry each vertex from 1 to 9 is its own group. Reusing parameters also shows that
  // a second call replaces the earlier groups.
  ASSERT_TRUE(Tune::FindBottomParameters(outline, false, 2.0, 5.0, parameters, error)) << error;
  EXPECT_EQ(parameters.groups.size(), 9u);
  EXPECT_EQ(parameters.upper, std::vector<double>(9, 5.0));  // the depth's bound is the tighter
}

TEST(BottomParameters, ValuesMoveEachGroupTogether) {
  const std::vector<Com::CVector2D> outline = Cad::InitialProfileOutline();
  Tune::CBottomParameters parameters;
  std::string error;
  ASSERT_TRUE(Tune::FindBottomParameters(outline, true, 2.0, HUGE_VAL, parameters, error));
  const std::vector<Com::CVector2D> moved = Tune::OutlineWithValues(outline, parameters, {1, 2, 3, 4, 5});
  EXPECT_EQ(moved[1].y, 1.0);
  EXPECT_EQ(moved[9].y, 1.0);
  EXPECT_EQ(moved[5].y, 5.0);
  EXPECT_EQ(moved[10].y, 0.0);  // corners and top stay
  EXPECT_EQ(moved[13].y, 20.0);
  // Reading the values back must return exactly what was written, one per group.
  EXPECT_EQ(Tune::ParameterValues(moved, parameters), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_DOUBLE_EQ(Tune::TopAt(moved, parameters, 50.0), 20.0);
}

// The refusals, each with a reason.
TEST(BottomParameters, Refusals) {
  std::vector<Com::CVector2D> unsymmetric = Cad::InitialProfileOutline();
  unsymmetric[2].y = 1.0;  // its mirror, vertex 8, stays at 0
  Tune::CBottomParameters parameters;
  std::string error;
  EXPECT_FALSE(Tune::FindBottomParameters(unsymmetric, true, 2.0, HUGE_VAL, parameters, error));
  EXPECT_NE(error.find("not symmetric"), std::string::npos) << error;
  EXPECT_TRUE(Tune::FindBottomParameters(unsymmetric, false, 2.0, HUGE_VAL, parameters, error));

  // A least thickness of 25 exceeds the bar's height of 20, so the upper bound would fall below
  // the lower bound of 0.
  EXPECT_FALSE(Tune::FindBottomParameters(Cad::InitialProfileOutline(), true, 25.0, HUGE_VAL, parameters, error));
  EXPECT_NE(error.find("least thickness leaves no room"), std::string::npos) << error;

  // The underside has only its two corners, which do not move. The thickness of 0.2 fits within
  // the height of 2, so it cannot be the cause of the refusal.
  const std::vector<Com::CVector2D> box = {{0, 0}, {10, 0}, {10, 2}, {0, 2}};
  EXPECT_FALSE(Tune::FindBottomParameters(box, true, 0.2, HUGE_VAL, parameters, error));
  EXPECT_NE(error.find("no vertices on its underside"), std::string::npos) << error;
}

}  // namespace
