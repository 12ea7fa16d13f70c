// Expectations shared by the drawing readers' tests: what a reader must give
// for a text it accepts, and what it must leave for one it refuses.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "com/Vector2D.h"
#include "design/DrawingOutline.h"

namespace DrawingExpect {

// parse(text, outline, error) accepts text with this unit and these corners,
// each within tolerance and found on a line after first_line.
template <class Parse>
void ReadsAs(Parse parse, const std::string& text, Tuning::LengthUnit unit, const std::vector<Com::CVector2D>& points,
             double tolerance, int first_line) {
  Design::DrawingOutline read;
  std::string error;
  ASSERT_TRUE(parse(text, read, error)) << error;
  EXPECT_EQ(read.unit, unit);
  ASSERT_EQ(read.points.size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(read.points[i].position.x, points[i].x, tolerance) << i;
    EXPECT_NEAR(read.points[i].position.y, points[i].y, tolerance) << i;
    EXPECT_GT(read.points[i].line, first_line) << i;
  }
}

// parse refuses text with exactly this message and leaves the outline it was
// given as it was.
template <class Parse>
void RefusesKeeping(Parse parse, const std::string& text, const std::string& message) {
  Design::DrawingOutline outline;
  outline.points = {{{1, 2}, 7}};
  std::string error;
  EXPECT_FALSE(parse(text, outline, error));
  EXPECT_EQ(error, message);
  ASSERT_EQ(outline.points.size(), 1u);
  EXPECT_EQ(outline.points[0].line, 7);
}

}  // namespace DrawingExpect
