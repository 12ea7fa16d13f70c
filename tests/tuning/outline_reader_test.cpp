/*
 * Checks the way of an outline from text or file to a list of points, and then the geometric check
 * that decides whether the CAD model can take it. The reader refuses bad text with source name,
 * line and reason and leaves the caller's points alone. The check turns clockwise outlines round,
 * and names the lines of sides that cross, so points must carry their input lines through both
 * stages. The last test covers the estimate of the mesh's size, which is computed from the same
 * points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tuning/OutlineCheck.h"
#include "tuning/OutlineReader.h"

namespace {

using Tuning::OutlinePoint;

// Passes the length along with the pointer, so a text with a zero byte inside reaches the reader
// whole.
bool Parse(const std::string& text, std::vector<OutlinePoint>& points, std::string& error) {
  return Tuning::ParseOutlineText(text.data(), text.size(), "bar.txt", points, error);
}

// Sets position and line, with point i on line i + 1, so the line numbers in the expected messages
// can be counted off the coordinate lists.
std::vector<OutlinePoint> Points(const std::vector<std::vector<double>>& xy) {
  std::vector<OutlinePoint> points;
  for (std::size_t i = 0; i < xy.size(); ++i) points.push_back({{xy[i][0], xy[i][1]}, static_cast<int>(i) + 1});
  return points;
}

}  // namespace

TEST(OutlineReader, ReadsPointsWithTheirLinesSkippingCommentsAndBlanks) {
  const std::string text =
      "# a bar\n"
      "\n"
      "  -15\t-100\r\n"
      "   # indented comment\n"
      "15 -100\n"
      "\t \r\n"
      "0x1p4 1e2\n"  // hexadecimal floating point is a number too
      "-15 100";     // no newline at the end
  std::vector<OutlinePoint> points;
  std::string error;
  ASSERT_TRUE(Parse(text, points, error)) << error;
  ASSERT_EQ(points.size(), 4u);
  const double expected[4][3] = {{-15, -100, 3}, {15, -100, 5}, {16, 100, 7}, {-15, 100, 8}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(points[i].position.x, expected[i][0]) << i;
    EXPECT_EQ(points[i].position.y, expected[i][1]) << i;
    EXPECT_EQ(points[i].line, expected[i][2]) << i;
  }
}

// Editors that write a byte-order mark, and point numbers beside the lines.
TEST(OutlineReader, SkipsAByteOrderMarkAndNumbersThePoints) {
  std::vector<OutlinePoint> points;
  std::string error;
  ASSERT_TRUE(
      Parse("\xEF\xBB\xBF"
            "0 0\n# c\n10 0\n10 1\n",
            points, error))
      << error;
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].position.x, 0.0);
  const int lines[] = {1, 3, 4};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(points[i].line, lines[i]) << i;
    EXPECT_EQ(points[i].number, i + 1) << i;
  }
  // Only at the start: elsewhere the bytes are not a number.
  EXPECT_FALSE(
      Parse("0 0\n\xEF\xBB\xBF"
            "10 0\n10 1\n",
            points, error));
  EXPECT_EQ(error, "bar.txt:2: x is not a number");
}

TEST(OutlineReader, RefusesBadTextWithFileLineAndReason) {
  const std::string three = "0 0\n1 0\n0 1\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"", "bar.txt:1: the outline ends after 0 points, at least 3 are needed"},
      {"# only a comment\n\n", "bar.txt:2: the outline ends after 0 points, at least 3 are needed"},
      {"0 0\n1 0\n", "bar.txt:2: the outline ends after 2 points, at least 3 are needed"},
      {"0 0\n1\n0 1\n", "bar.txt:2: expected two numbers \"x y\", found 1 word"},
      {"0 0\n1 0 2\n0 1\n", "bar.txt:2: expected two numbers \"x y\", found 3 words"},
      {"0 0\n1,0\n0 1\n", "bar.txt:2: expected two numbers \"x y\", found 1 word"},
      {three + "1 0 # a trailing comment\n", "bar.txt:4: expected two numbers \"x y\", found 6 words"},
      {"0 0\nx 0\n0 1\n", "bar.txt:2: x is not a number"},
      {"0 0\n1 0y\n0 1\n", "bar.txt:2: y is not a number"},
      {"0 0\n1 0\n0 1" + std::string(1, '\0') + "2\n", "bar.txt:3: y is not a number"},
      {"0 0\nnan 0\n0 1\n", "bar.txt:2: x is not finite"},
      {"0 0\n1 -inf\n0 1\n", "bar.txt:2: y is not finite"},
      {"0 0\n1e999 0\n0 1\n", "bar.txt:2: x is not finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Starts with a point of its own, so that a reader that clears or fills the vector before it
    // refuses is caught.
    std::vector<OutlinePoint> points = Points({{7, 7}});
    std::string error;
    EXPECT_FALSE(Parse(c.text, points, error));
    EXPECT_EQ(error, c.message);
    ASSERT_EQ(points.size(), 1u);  // untouched
  }
  // Values too small for a double are read as the nearest one, not refused.
  std::vector<OutlinePoint> points;
  std::string error;
  EXPECT_TRUE(Parse("0 1e-400\n1 0\n0 1\n", points, error)) << error;
}

TEST(OutlineReader, RefusesMoreThanTheLargestPointCount) {
  std::string text;
  // The <= writes one point more than allowed, one to a line, so the refusal falls on line
  // kOutlineMaxPoints + 1.
  for (std::size_t i = 0; i <= Tuning::kOutlineMaxPoints; ++i) text += std::to_string(i) + " 0\n";
  std::vector<OutlinePoint> points;
  std::string error;
  EXPECT_FALSE(Parse(text, points, error));
  EXPECT_EQ(error, "bar.txt:" + std::to_string(Tuning::kOutlineMaxPoints + 1) + ": more than " +
                       std::to_string(Tuning::kOutlineMaxPoints) + " points");
}

TEST(OutlineReader, ReadsFilesAndNamesTheOnesItCannot) {
  const std::string path = testing::TempDir() + "outline_reader_test.txt";
  std::FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("0 0\n10 0\n10 1\n", file);
  std::fclose(file);
  std::vector<OutlinePoint> points;
  std::string error;
  ASSERT_TRUE(Tuning::ReadOutlineFile(path, points, error)) << error;
  EXPECT_EQ(points.size(), 3u);
  // Removing the file turns the same path into the missing-file case below.
  std::remove(path.c_str());

  EXPECT_FALSE(Tuning::ReadOutlineFile(path, points, error));
  EXPECT_EQ(error, path + ": cannot open: No such file or directory");
  // On Linux a directory can be opened for reading and fails at the first read, hence a different
  // message from that for a missing file.
  EXPECT_FALSE(Tuning::ReadOutlineFile(testing::TempDir(), points, error));
  EXPECT_EQ(error, testing::TempDir() + ": cannot read: Is a directory");
  // The name "-" is shown in messages as standard input.
  EXPECT_EQ(Tuning::OutlineSourceName("-"), "<stdin>");
}

TEST(OutlineCheck, TurnsClockwiseOutlinesAndKeepsTheirLines) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> xy;
    bool reversed;
  };
  // At 1e7 from the origin, products of raw coordinates reach 1e14 while the area is 6000, so the
  // sign of the area has to survive terms far larger than itself.
  const Case cases[] = {
      {"counter-clockwise", {{0, 0}, {30, 0}, {30, 200}, {0, 200}}, false},
      {"clockwise", {{0, 0}, {0, 200}, {30, 200}, {30, 0}}, true},
      {"clockwise, far from the origin", {{1e7, 1e7}, {1e7, 1e7 + 200}, {1e7 + 30, 1e7 + 200}, {1e7 + 30, 1e7}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<OutlinePoint> original = Points(c.xy);
    std::vector<OutlinePoint> points = original;
    std::string error;
    ASSERT_TRUE(Tuning::CheckOutline(points, "bar.txt", error)) << error;
    EXPECT_GT(Tuning::OutlineArea(points), 0.0);
    ASSERT_EQ(points.size(), original.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      // A turned outline is the input read backwards: with 4 points, the first comes from index 3,
      // and it brings its line number along.
      const OutlinePoint& from = original[c.reversed ? points.size() - 1 - i : i];
      EXPECT_EQ(points[i].position.x, from.position.x) << i;
      EXPECT_EQ(points[i].position.y, from.position.y) << i;
      EXPECT_EQ(points[i].line, from.line) << i;
    }
  }
}

TEST(OutlineCheck, RefusesWhatTheCadModelRefusesNamingTheSides) {
  struct Case {
    std::vector<std::vector<double>> xy;
    std::string message;
  };
  // A crossing is reported on the line where the later of its two sides starts, also when that is
  // the closing side. The height of 1e-14 leaves an area of 5e-14, not zero but nothing beside a
  // length of 20, so it counts as none. With 1e300 the coordinates are finite but their product
  // overflows.
  const Case cases[] = {
      // A bow tie: side 1-2 crosses side 3-4.
      {{{0, 0}, {10, 10}, {10, 0}, {0, 10}},
       "bar.txt:3: the outline crosses itself: the side from line 1 to line 2 meets the side from line 3 to line 4"},
      // The closing side crosses the second one.
      {{{0, 0}, {10, 0}, {0, 10}, {10, 10}},
       "bar.txt:4: the outline crosses itself: the side from line 2 to line 3 meets the side from line 4 to line 1"},
      // A point repeated: the sides before and after it touch there, which is
      // not what the model's refusal is to be blamed on.
      {{{0, 0}, {10, 0}, {10, 0}, {0, 10}}, "bar.txt:3: point 3 repeats point 2"},
      // All on one line: the CAD model takes it, but there is nothing to mesh.
      {{{0, 0}, {10, 0}, {20, 0}}, "bar.txt:1: the outline has no area (its points lie on one line)"},
      {{{0, 0}, {10, 0}, {20, 1e-14}}, "bar.txt:1: the outline has no area (its points lie on one line)"},
      // Finite points whose area is not.
      {{{0, 0}, {1e300, 0}, {0, 1e300}}, "bar.txt:1: the outline is too large (its area is not finite)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<OutlinePoint> points = Points(c.xy);
    std::string error;
    EXPECT_FALSE(Tuning::CheckOutline(points, "bar.txt", error));
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(points[1].line, 2);  // untouched
  }
}

// The CAD model's id limit is the outline's: as many points as it has ids of a
// kind, and not one more, with the count in the message.
TEST(OutlineCheck, TakesAsManyPointsAsTheCadModel) {
  // A regular polygon of radius 100, listed counter-clockwise: it has no crossings or repeats, so
  // the point count is the one thing that can get it refused.
  const auto polygon = [](std::size_t n) {
    std::vector<std::vector<double>> xy;
    for (std::size_t i = 0; i < n; ++i)
      xy.push_back({100.0 * std::cos(6.283185307179586 * i / n), 100.0 * std::sin(6.283185307179586 * i / n)});
    return Points(xy);
  };
  std::vector<OutlinePoint> points = polygon(Tuning::kMaxOutlinePoints);
  std::string error;
  EXPECT_TRUE(Tuning::CheckOutline(points, "bar.txt", error)) << error;
  points = polygon(Tuning::kMaxOutlinePoints + 1);
  EXPECT_FALSE(Tuning::CheckOutline(points, "bar.txt", error));
  const std::string count = std::to_string(Tuning::kMaxOutlinePoints);
  // The message points at the first point too many, which stands on line kMaxOutlinePoints + 1.
  EXPECT_EQ(error, "bar.txt:" + std::to_string(Tuning::kMaxOutlinePoints + 1) + ": the outline has " +
                       std::to_string(Tuning::kMaxOutlinePoints + 1) + " points, more than the " + count +
                       " the CAD model takes");
}

// Area tests relative to the outline's size: a bar of 1e-300 is a bar, turned
// like any other; a point given twice away from its neighbour touches the outline.
TEST(OutlineCheck, JudgesTinyOutlinesByTheirShapeAndNamesATouchingPoint) {
  // The area of this bar, 3e-299 * 2e-298, underflows to 0, so neither its size nor its direction
  // can be read from the unscaled products.
  const std::vector<OutlinePoint> clockwise = Points({{0, 0}, {0, 2e-298}, {3e-299, 2e-298}, {3e-299, 0}});
  std::vector<OutlinePoint> points = clockwise;
  std::string error;
  ASSERT_TRUE(Tuning::CheckOutline(points, "bar.txt", error)) << error;
  EXPECT_EQ(points[0].line, 4);  // reversed
  const double at_one = Tuning::EstimateTetrahedra(Points({{0, 0}, {3, 0}, {3, 20}, {0, 20}}), 1.0, 0.4, 0.2);
  // The outline and all three lengths are 1e-299 times those of the bar before, so the estimate,
  // which depends on their ratios, must agree up to rounding.
  EXPECT_NEAR(Tuning::EstimateTetrahedra(points, 1e-299, 4e-300, 2e-300), at_one, 1e-12 * at_one);

  points = Points({{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}});  // point 4 on side 1-2
  EXPECT_FALSE(Tuning::CheckOutline(points, "bar.txt", error));
  EXPECT_EQ(
      error,
      "bar.txt:3: the outline crosses itself: the side from line 1 to line 2 meets the side from line 3 to line 4");
  // Points 2 and 4 coincide without being neighbours, so the message differs from that for a point
  // repeated in a row and says that the outline touches itself.
  points = Points({{0, 0}, {10, 0}, {10, 10}, {10, 0}, {0, 10}});
  EXPECT_FALSE(Tuning::CheckOutline(points, "bar.txt", error));
  EXPECT_EQ(error, "bar.txt:4: point 4 repeats point 2: the outline touches itself there");
}

TEST(OutlineCheck, EstimatesTheTetrahedraFromAreaPerimeterAndLayers) {
  const std::vector<OutlinePoint> bar = Points({{-15, -100}, {15, -100}, {15, 100}, {-15, 100}});
  // At length 10 the area term is 138.6 and the perimeter term 46. Halving the length makes them
  // 554.3 and 92, so the sum grows from 184.6 to 646.3, or 3.502 times: the bound of 3.5 below is
  // a close one.
  const double at10 = Tuning::EstimateTetrahedra(bar, 10.0, 4.0, 2.0);
  // 6000 / (sqrt(3)/4 * 100) + 460 / 10 = 184.6 triangles, two layers of prisms.
  EXPECT_NEAR(at10, 3.0 * 2.0 * (6000.0 / (0.4330127018922193 * 100.0) + 46.0), 1e-9);
  // Halving the element length about quadruples it; one layer halves it.
  EXPECT_GT(Tuning::EstimateTetrahedra(bar, 5.0, 4.0, 2.0), 3.5 * at10);
  // The last two arguments give the layers: 4 / 2 = 2 before, 4 / 4 = 1 here, with 3 tetrahedra to
  // a prism.
  EXPECT_NEAR(Tuning::EstimateTetrahedra(bar, 10.0, 4.0, 4.0), at10 / 2.0, 1e-9);
  // The estimate is not capped at the limit, so a caller can compare the two to turn down a mesh
  // that would be too large.
  EXPECT_GT(Tuning::EstimateTetrahedra(bar, 1e-3, 4.0, 2.0), Tuning::kMaxTetrahedra);
}
