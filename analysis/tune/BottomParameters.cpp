/*
 * Turns a closed outline polygon into a bounded set of adjustable heights and puts new heights
 * back into it. FindBottomParameters fixes which vertices move together and asks TopAt for the
 * ceiling over each; ParameterValues and OutlineWithValues then convert between outlines and value
 * vectors in group order. Vertices are known by index, so MakeCounterClockwise has to run first:
 * reversing an outline renumbers it.
 */
#include "analysis/tune/BottomParameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/solid/CutMap.h"
#include "cad/BarProfile.h"

namespace Tune {

double TopAt(const std::vector<Com::CVector2D>& outline, const CBottomParameters& parameters, double x) {
  const std::size_t n = outline.size();
  if (parameters.bottom.size() < 2) return std::numeric_limits<double>::quiet_NaN();
  double top = -HUGE_VAL;
  // From the bottom-right corner on round to the bottom-left one.
  const std::size_t from = static_cast<std::size_t>(parameters.bottom.back());
  const std::size_t to = static_cast<std::size_t>(parameters.bottom.front());
  // With six vertices and bottom 0, 1, 2, 3 this visits the edges 3-4, 4-5 and 5-0; the modulo
  // closes the ring.
  for (std::size_t i = from; i != to; i = (i + 1) % n) {
    const Com::CVector2D& a = outline[i];
    const Com::CVector2D& b = outline[(i + 1) % n];
    const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
    if (x < lo || x > hi) continue;
    // The highest edge over x wins. An edge from (0, 2) to (4, 4) gives 2.5 at x = 1; a vertical
    // edge would divide by zero, so its upper end counts.
    top = std::max(top, hi > lo ? a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y) : std::max(a.y, b.y));
  }
  return top > -HUGE_VAL ? top : std::numeric_limits<double>::quiet_NaN();
}

bool FindBottomParameters(const std::vector<Com::CVector2D>& outline, bool symmetric, double min_thickness,
                          double max_depth, CBottomParameters& parameters, std::string& error) {
  // Filled aside and copied out only on success, so a refused outline leaves the caller's
  // parameters unchanged.
  CBottomParameters found;
  if (outline.size() < 4) {
    error = "the profile has fewer than four vertices";
    return false;
  }
  // The underside and its places are the cut map's (one rule for both).
  found.bottom = Solid::UndersideVertices(outline);
  if (found.bottom.size() < 3) {
    error = "the profile has no vertices on its underside between the bottom corners";
    return false;
  }
  found.base_y = std::min(outline[static_cast<std::size_t>(found.bottom.front())].y,
                          outline[static_cast<std::size_t>(found.bottom.back())].y);
  found.groups = Solid::CutMapPlaces(outline, symmetric);
  // Symmetric: a vertex alone must lie on the middle line.
  for (const std::vector<int>& group : found.groups) {
    if (symmetric && group.size() == 1 && Cad::MirrorVertexIndex(outline, group[0]) != group[0]) {
      error = "the underside is not symmetric about the middle (tune each vertex alone)";
      return false;
    }
  }
  for (const std::vector<int>& group : found.groups) {
    // One bound serves the whole group, so the vertex with the least room sets it: base_y 0,
    // max_depth 15, min_thickness 8 and tops at 22 and 20 give min(15, 14, 12) = 12.
    double upper = found.base_y + max_depth;
    for (int index : group) {
      const double top = TopAt(outline, found, outline[static_cast<std::size_t>(index)].x);
      upper = std::min(upper, top - min_thickness);
    }
    // The negated test refuses a NaN bound too, and one equal to base_y.
    if (!(upper > found.base_y)) {
      error = "the least thickness leaves no room to cut at x = " +
              std::to_string(outline[static_cast<std::size_t>(group[0])].x);
      return false;
    }
    found.lower.push_back(found.base_y);
    found.upper.push_back(upper);
  }
  parameters = found;
  return true;
}

bool MakeCounterClockwise(std::vector<Com::CVector2D>& outline) {
  double area = 0.0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Com::CVector2D& a = outline[i];
    const Com::CVector2D& b = outline[(i + 1) % outline.size()];
    // Shoelace sum, twice the signed area: the unit square gives 2 counter-clockwise and -2
    // clockwise.
    area += a.x * b.y - b.x * a.y;
  }
  if (!(area < 0.0)) return false;
  std::reverse(outline.begin(), outline.end());
  return true;
}

std::vector<double> ParameterValues(const std::vector<Com::CVector2D>& outline, const CBottomParameters& parameters) {
  std::vector<double> values;
  for (const std::vector<int>& group : parameters.groups)
    values.push_back(outline[static_cast<std::size_t>(group[0])].y);
  return values;
}

std::vector<Com::CVector2D> OutlineWithValues(const std::vector<Com::CVector2D>& outline,
                                              const CBottomParameters& parameters, const std::vector<double>& values) {
  std::vector<Com::CVector2D> moved = outline;
  // The shorter list ends the loop; groups without a value keep their height.
  for (std::size_t k = 0; k < parameters.groups.size() && k < values.size(); ++k)
    for (int index : parameters.groups[k]) moved[static_cast<std::size_t>(index)].y = values[k];
  return moved;
}

}  // namespace Tune
