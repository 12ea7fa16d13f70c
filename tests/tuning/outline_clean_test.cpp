/*
 * Checks how an outline loses its redundant points: repeats, near duplicates and points on
 * straight sides. A table of outlines compares the surviving point numbers and the notes word for
 * word, and an arc test measures how far the original points end up from the cleaned boundary.
 * Cleaning edits the vector in place, so the arc test keeps a copy of the original to measure
 * against.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tuning/OutlineCheck.h"
#include "tuning/OutlineClean.h"

namespace {

using Tuning::OutlinePoint;

// Points numbered 1, 2, ... on lines 1, 2, ...
std::vector<OutlinePoint> Points(const std::vector<std::vector<double>>& xy) {
  std::vector<OutlinePoint> points;
  for (std::size_t i = 0; i < xy.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    points.push_back({{xy[i][0], xy[i][1]}, number, number});
  }
  return points;
}

// Points keep the numbers they had on input, so this list tells which ones survived a cleaning.
std::vector<int> Numbers(const std::vector<OutlinePoint>& points) {
  std::vector<int> numbers;
  for (const OutlinePoint& point : points) numbers.push_back(point.number);
  return numbers;
}

// Projects p on the line through a and b and clamps the position t to the segment. For a = (0, 0),
// b = (10, 0), the point (5, 3) gives t = 0.5 and distance 3, while (12, 0) gives t = 1.2, clamped
// to 1, and distance 2. If a and b coincide, t is 0/0; fmin and fmax pass over a NaN, so t becomes
// 1 and the result is the distance to that point.
double SegmentDistance(const Com::CVector2D& p, const Com::CVector2D& a, const Com::CVector2D& b) {
  const double ux = b.x - a.x, uy = b.y - a.y;
  const double t = std::fmax(0.0, std::fmin(1.0, ((p.x - a.x) * ux + (p.y - a.y) * uy) / (ux * ux + uy * uy)));
  return std::hypot(p.x - a.x - t * ux, p.y - a.y - t * uy);
}

// Largest distance of an original point from the cleaned polygon's boundary.
double LargestDeparture(const std::vector<OutlinePoint>& original, const std::vector<OutlinePoint>& cleaned) {
  double largest = 0.0;
  for (const OutlinePoint& p : original) {
    // Starting from infinity makes an empty cleaned outline count as infinitely far away instead
    // of passing the test.
    double nearest = HUGE_VAL;
    for (std::size_t i = 0; i < cleaned.size(); ++i)
      nearest = std::fmin(nearest,
                          SegmentDistance(p.position, cleaned[i].position, cleaned[(i + 1) % cleaned.size()].position));
    largest = std::fmax(largest, nearest);
  }
  return largest;
}

}  // namespace

TEST(OutlineClean, MergesRepeatsNearDuplicatesAndPointsOnStraightSides) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> xy;
    std::vector<int> kept;
    std::vector<std::string> notes;
  };
  // Distances in the notes are fractions of the outline's size, here its longer extent: 1e-7 / 200
  // = 5e-10. A last point exactly equal to the first goes without a note, a nearly equal one with
  // a note. On a side with several points, the note's first end is the last point kept and its
  // second end the next input point, so point 4 is judged between 2 and 5 once 3 is gone. In the
  // tiny case a squared length such as (3e-300)^2 would underflow to 0.
  const Case cases[] = {
      {"the closing point, as drawing programs write it",
       {{0, 0}, {30, 0}, {30, 200}, {0, 200}, {0, 0}},
       {1, 2, 3, 4},
       {}},
      {"a point given twice",
       {{0, 0}, {30, 0}, {30, 0}, {30, 200}, {0, 200}},
       {1, 2, 4, 5},
       {"bar.txt:3: point 3 repeats point 2; merged"}},
      {"a point a rounding error from the one before",
       {{0, 0}, {30, 0}, {30, 200}, {30 + 1e-7, 200}, {0, 200}},
       {1, 2, 3, 5},
       {"bar.txt:4: point 4 is 5e-10 of the outline's size from point 3; merged"}},
      {"the closing point a rounding error from the first",
       {{0, 0}, {30, 0}, {30, 200}, {0, 200}, {0, 1e-8}},
       {1, 2, 3, 4},
       {"bar.txt:5: point 5 is 5e-11 of the outline's size from point 1; merged"}},
      {"the initial bar's points on its long sides",
       {{-15, -100}, {15, -100}, {15, -50}, {15, 0}, {15, 50}, {15, 100}, {-15, 100}, {-15, 50}, {-15, 0}, {-15, -50}},
       {1, 2, 6, 7},
       {"bar.txt:3: point 3 lies on the straight side from point 2 to point 4; merged",
        "bar.txt:4: point 4 lies on the straight side from point 2 to point 5; merged",
        "bar.txt:5: point 5 lies on the straight side from point 2 to point 6; merged",
        "bar.txt:8: point 8 lies on the straight side from point 7 to point 9; merged",
        "bar.txt:9: point 9 lies on the straight side from point 7 to point 10; merged",
        "bar.txt:10: point 10 lies on the straight side from point 7 to point 1; merged"}},
      {"a side bent by less than the tolerance",
       {{0, 0}, {30, 0}, {30, 100}, {30 + 1e-4, 200}, {0, 200}},
       {1, 2, 4, 5},
       {"bar.txt:3: point 3 lies on the straight side from point 2 to point 4; merged"}},
      {"a side bent by more: a corner", {{0, 0}, {30, 0}, {30.001, 100}, {30, 200}, {0, 200}}, {1, 2, 3, 4, 5}, {}},
      {"the waisted bar: no point to merge",
       {{-15, -100}, {15, -100}, {15, -50}, {12, 0}, {15, 50}, {15, 100}, {-15, 100}, {-15, 50}, {-12, 0}, {-15, -50}},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {}},
      // Three points stay, however flat: the check then says there is no area.
      {"all on one line",
       {{0, 0}, {10, 0}, {20, 0}, {30, 0}},
       {1, 3, 4},
       {"bar.txt:2: point 2 lies on the straight side from point 1 to point 3; merged"}},
      {"a triangle with its closing point", {{0, 0}, {1, 0}, {0, 1}, {0, 0}}, {1, 2, 3}, {}},
      {"tiny coordinates, the same rules",
       {{0, 0}, {3e-300, 0}, {3e-300, 0}, {3e-300, 1e-300}, {3e-300, 2e-299}, {0, 2e-299}},
       {1, 2, 5, 6},
       {"bar.txt:3: point 3 repeats point 2; merged",
        "bar.txt:4: point 4 lies on the straight side from point 2 to point 5; merged"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<OutlinePoint> points = Points(c.xy);
    std::vector<std::string> notes;
    Tuning::CleanOutline(points, "bar.txt", notes);
    // Numbers and notes are compared in order, so a merge that keeps the other point of a pair
    // fails even if the shape is the same.
    EXPECT_EQ(Numbers(points), c.kept);
    EXPECT_EQ(notes, c.notes);
  }
}

// A gentle arc whose every point lies within the tolerance of its neighbours'
// chord: merging point after point must not flatten it, since the removals
// would add up.
TEST(OutlineClean, MergesNoFurtherThanTheToleranceAlongACurve) {
  // The origin closes the arc into a thin sector 100 long, which sets the size the tolerance is
  // relative to.
  std::vector<std::vector<double>> xy = {{0, 0}};
  const double radius = 100.0, step = 1e-3;  // neighbours' chord 5e-5 from the point, tolerance 1e-4
  for (int k = 0; k <= 100; ++k) xy.push_back({radius * std::cos(k * step), radius * std::sin(k * step)});
  const std::vector<OutlinePoint> original = Points(xy);
  std::vector<OutlinePoint> points = original;
  std::vector<std::string> notes;
  Tuning::CleanOutline(points, "arc.txt", notes);
  const double tolerance = Tuning::kOutlineMergeTolerance * Tuning::OutlineSize(original);
  // Three merges in a row would leave a chord over 4 steps, with its middle point 100 * (1 -
  // cos(0.002)) = 2e-4 away, twice the tolerance. Long runs must therefore stop early, though each
  // point alone could go.
  EXPECT_LE(LargestDeparture(original, points), tolerance);
  // The two bounds rule out both failures: an arc flattened to a few points, and a cleaning that
  // merges nothing.
  EXPECT_GT(points.size(), 10u);
  EXPECT_LT(points.size(), original.size());
  // Notes for the first few merges, then one that counts the rest.
  ASSERT_EQ(notes.size(), Tuning::kMaxMergeNotes + 1);
  EXPECT_EQ(notes.back(), "arc.txt: " + std::to_string(original.size() - points.size() - Tuning::kMaxMergeNotes) +
                              " more points merged");
}
