/*
 * Builds a bar's starting outline and answers two questions about any outline: which vertex
 * mirrors another, and what the bar measures at its middle. The functions share no state; each
 * scans the vertex list it is given and takes the middle as halfway between the smallest and
 * largest x. ProfileDimensions also treats the list as a closed ring, with an edge from the last
 * vertex back to the first.
 */
#include "cad/BarProfile.h"

#include <algorithm>
#include <cmath>

namespace Cad {

namespace {

// How close a vertex must be to the exact mirror point, relative to the
// outline's size: rounding of the coordinates, not a design tolerance.
constexpr double kMirrorRelativeTolerance = 1e-9;

}  // namespace

std::vector<Com::CVector2D> InitialProfileOutline() {
  const double half = 0.5 * kInitialProfileLength;
  std::vector<Com::CVector2D> outline;
  outline.emplace_back(-half, 0.0);
  // Nine vertices cut the edge into ten parts, so the step is 400 / 10 = 40 and the vertices run
  // from x = -160 to 160.
  const double bottom_step = kInitialProfileLength / (kInitialProfileBottomVertices + 1);
  for (int i = 1; i <= kInitialProfileBottomVertices; ++i) outline.emplace_back(-half + i * bottom_step, 0.0);
  outline.emplace_back(half, 0.0);
  outline.emplace_back(half, kInitialProfileHeight);
  const double top_step = kInitialProfileLength / (kInitialProfileTopVertices + 1);
  // Runs right to left, so that the outline stays counter-clockwise.
  for (int i = 1; i <= kInitialProfileTopVertices; ++i)
    outline.emplace_back(half - i * top_step, kInitialProfileHeight);
  outline.emplace_back(-half, kInitialProfileHeight);
  return outline;
}

double ProfileMiddleX(const std::vector<Com::CVector2D>& outline) {
  if (outline.empty()) return 0.0;
  double lo = outline[0].x, hi = outline[0].x;
  for (const Com::CVector2D& p : outline) {
    lo = std::min(lo, p.x);
    hi = std::max(hi, p.x);
  }
  return 0.5 * (lo + hi);
}

Com::CVector2D MirrorAboutX(const Com::CVector2D& point, double middle_x) {
  return Com::CVector2D(2.0 * middle_x - point.x, point.y);
}

int MirrorVertexIndex(const std::vector<Com::CVector2D>& outline, int index) {
  if (index < 0 || index >= static_cast<int>(outline.size())) return -1;
  double lo_x = outline[0].x, hi_x = lo_x, lo_y = outline[0].y, hi_y = lo_y;
  for (const Com::CVector2D& p : outline) {
    lo_x = std::min(lo_x, p.x), hi_x = std::max(hi_x, p.x);
    lo_y = std::min(lo_y, p.y), hi_y = std::max(hi_y, p.y);
  }
  const double tolerance = kMirrorRelativeTolerance * std::max(hi_x - lo_x, hi_y - lo_y);
  const Com::CVector2D image = MirrorAboutX(outline[static_cast<std::size_t>(index)], 0.5 * (lo_x + hi_x));
  int best = -1;
  double best_distance = tolerance;
  for (int i = 0; i < static_cast<int>(outline.size()); ++i) {
    const Com::CVector2D& p = outline[static_cast<std::size_t>(i)];
    const double distance = std::hypot(p.x - image.x, p.y - image.y);
    // Starting best_distance at the tolerance rejects vertices farther away, leaving -1. On equal
    // distances the later index wins.
    if (distance <= best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

CProfileDimensions ProfileDimensions(const std::vector<Com::CVector2D>& outline) {
  CProfileDimensions d;
  if (outline.size() < 3) return d;
  double lo_x = outline[0].x, hi_x = lo_x, lo_y = outline[0].y;
  for (const Com::CVector2D& p : outline) {
    lo_x = std::min(lo_x, p.x), hi_x = std::max(hi_x, p.x);
    lo_y = std::min(lo_y, p.y);
  }
  d.length = hi_x - lo_x;
  d.middle_x = 0.5 * (lo_x + hi_x);
  // Every crossing of the middle line: an edge's points on it, or the point
  // of an edge across it.
  double bottom = HUGE_VAL, top = -HUGE_VAL;
  const auto add = [&](double y) {
    bottom = std::min(bottom, y);
    top = std::max(top, y);
  };
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Com::CVector2D& a = outline[i];
    const Com::CVector2D& b = outline[(i + 1) % outline.size()];
    if (a.x == d.middle_x) add(a.y);
    // The strict sign test skips edges with an end on the line, whose vertices the line above
    // adds, and guarantees b.x != a.x for the division.
    if ((a.x - d.middle_x) * (b.x - d.middle_x) < 0.0) add(a.y + (d.middle_x - a.x) / (b.x - a.x) * (b.y - a.y));
  }
  if (!(top >= bottom)) return d;
  d.middle_bottom = bottom;
  d.middle_top = top;
  d.middle_height = top - bottom;
  // Raising vertex 5 of the initial outline (x = 0) to y = 8 gives depth 8 - 0 = 8 and height 20 -
  // 8 = 12.
  d.arch_depth = bottom - lo_y;
  return d;
}

}  // namespace Cad
