#include "tuning/OutlineClean.h"

#include <cmath>
#include <cstdio>

#include "tuning/OutlineCheck.h"

namespace Tuning {

namespace {

bool SamePosition(const OutlinePoint& a, const OutlinePoint& b) {
  return a.position.x == b.position.x && a.position.y == b.position.y;
}

std::string Name(const std::vector<OutlinePoint>& points, std::size_t i) {
  return "point " + std::to_string(points[i].number > 0 ? points[i].number : static_cast<int>(i) + 1);
}

std::string Short(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2g", value);
  return text;
}

// Coordinates relative to a corner of the bounding box, divided by the size:
// all tests below compare numbers of order 1 with the tolerance.
struct CScaled {
  double x_min, y_min, size;
  double X(const OutlinePoint& p) const { return (p.position.x - x_min) / size; }
  double Y(const OutlinePoint& p) const { return (p.position.y - y_min) / size; }
  double Distance(const OutlinePoint& a, const OutlinePoint& b) const { return std::hypot(X(a) - X(b), Y(a) - Y(b)); }
  // Distance of p from the segment a-b.
  double FromSegment(const OutlinePoint& p, const OutlinePoint& a, const OutlinePoint& b) const {
    const double ux = X(b) - X(a), uy = Y(b) - Y(a), px = X(p) - X(a), py = Y(p) - Y(a);
    const double uu = ux * ux + uy * uy;
    const double t = uu > 0.0 ? std::fmax(0.0, std::fmin(1.0, (px * ux + py * uy) / uu)) : 0.0;
    return std::hypot(px - t * ux, py - t * uy);
  }
};

class CNotes {
 public:
  CNotes(const std::string& source, std::vector<std::string>& notes) : source(source), notes(notes) {}
  ~CNotes() {
    if (count > kMaxMergeNotes)
      notes.push_back(source + ": " + std::to_string(count - kMaxMergeNotes) + " more points merged");
  }
  CNotes(const CNotes&) = delete;
  CNotes& operator=(const CNotes&) = delete;
  void Add(const OutlinePoint& point, const std::string& what) {
    if (++count <= kMaxMergeNotes) notes.push_back(source + ":" + std::to_string(point.line) + ": " + what);
  }

 private:
  const std::string& source;
  std::vector<std::string>& notes;
  std::size_t count = 0;
};

}  // namespace

void CleanOutline(std::vector<OutlinePoint>& points, const std::string& source, std::vector<std::string>& notes,
                  bool merge_straight_sides) {
  if (points.size() > 3 && SamePosition(points.front(), points.back())) points.pop_back();
  const double size = OutlineSize(points);
  const bool scalable = std::isfinite(size) && size > 0.0;
  double x_min = points[0].position.x, y_min = points[0].position.y;
  for (const OutlinePoint& p : points) {
    x_min = std::fmin(x_min, p.position.x);
    y_min = std::fmin(y_min, p.position.y);
  }
  const CScaled scaled{x_min, y_min, scalable ? size : 1.0};
  const double tolerance = scalable ? kOutlineMergeTolerance : 0.0;
  CNotes note(source, notes);

  // 1. Repeats and near-duplicates of the point before, round the closed loop;
  //    kept lists the indices of the points that stay.
  const std::size_t n = points.size();
  std::vector<std::size_t> kept;
  const auto merge_into = [&](std::size_t i, std::size_t before) {
    const OutlinePoint& p = points[i];
    if (SamePosition(p, points[before])) {
      note.Add(p, Name(points, i) + " repeats " + Name(points, before) + "; merged");
      return true;
    }
    const double distance = scaled.Distance(p, points[before]);
    if (!(distance <= tolerance)) return false;
    note.Add(p, Name(points, i) + " is " + Short(distance) + " of the outline's size from " + Name(points, before) +
                    "; merged");
    return true;
  };
  for (std::size_t i = 0; i < n; ++i) {
    // Merging stops where fewer than 3 points would be left.
    if (!kept.empty() && kept.size() + (n - i) > 3 && merge_into(i, kept.back())) continue;
    kept.push_back(i);
  }
  if (kept.size() > 3 && merge_into(kept.back(), kept.front())) kept.pop_back();

  // 2. Points on straight sides. A point goes when every original point between
  //    its neighbours lies within the tolerance of the side that replaces them,
  //    so that merges cannot add up along a gentle curve.
  const auto removable = [&](std::size_t at) {
    const std::size_t m = kept.size();
    const std::size_t a = kept[(at + m - 1) % m], c = kept[(at + 1) % m];
    for (std::size_t i = (a + 1) % n; i != c; i = (i + 1) % n)
      if (scaled.FromSegment(points[i], points[a], points[c]) > tolerance) return false;
    return true;
  };
  for (bool merged = merge_straight_sides && tolerance > 0.0; merged;) {
    merged = false;
    for (std::size_t at = 0; at < kept.size() && kept.size() > 3;) {
      if (!removable(at)) {
        ++at;
        continue;
      }
      const std::size_t m = kept.size();
      note.Add(points[kept[at]], Name(points, kept[at]) + " lies on the straight side from " +
                                     Name(points, kept[(at + m - 1) % m]) + " to " + Name(points, kept[(at + 1) % m]) +
                                     "; merged");
      kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(at));
      merged = true;
    }
  }
  std::vector<OutlinePoint> cleaned;
  for (std::size_t i : kept) cleaned.push_back(points[i]);
  points.swap(cleaned);
}

}  // namespace Tuning
