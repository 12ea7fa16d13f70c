#include "analysis/tune/BottomParameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/BarProfile.h"

namespace Tune {

double TopAt(const std::vector<Com::CVector2D>& outline, const CBottomParameters& parameters, double x) {
  const std::size_t n = outline.size();
  if (parameters.bottom.size() < 2) return std::numeric_limits<double>::quiet_NaN();
  double top = -HUGE_VAL;
  // From the bottom-right corner on round to the bottom-left one.
  const std::size_t from = static_cast<std::size_t>(parameters.bottom.back());
  const std::size_t to = static_cast<std::size_t>(parameters.bottom.front());
  for (std::size_t i = from; i != to; i = (i + 1) % n) {
    const Com::CVector2D& a = outline[i];
    const Com::CVector2D& b = outline[(i + 1) % n];
    const double lo = std::min(a.x, b.x), hi = std::max(a.x, b.x);
    if (x < lo || x > hi) continue;
    top = std::max(top, hi > lo ? a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y) : std::max(a.y, b.y));
  }
  return top > -HUGE_VAL ? top : std::numeric_limits<double>::quiet_NaN();
}

bool FindBottomParameters(const std::vector<Com::CVector2D>& outline, bool symmetric, double min_thickness,
                          double max_depth, CBottomParameters& parameters, std::string& error) {
  CBottomParameters found;
  const int n = static_cast<int>(outline.size());
  if (n < 4) {
    error = "the profile has fewer than four vertices";
    return false;
  }
  int left = 0, right = 0;
  for (int i = 1; i < n; ++i) {
    const Com::CVector2D& p = outline[static_cast<std::size_t>(i)];
    const Com::CVector2D& l = outline[static_cast<std::size_t>(left)];
    const Com::CVector2D& r = outline[static_cast<std::size_t>(right)];
    if (p.x < l.x || (p.x == l.x && p.y < l.y)) left = i;
    if (p.x > r.x || (p.x == r.x && p.y < r.y)) right = i;
  }
  // Counter-clockwise, the underside runs from the left corner to the right one.
  for (int i = left;; i = (i + 1) % n) {
    found.bottom.push_back(i);
    if (i == right) break;
  }
  if (found.bottom.size() < 3) {
    error = "the profile has no vertices on its underside between the bottom corners";
    return false;
  }
  found.base_y = std::min(outline[static_cast<std::size_t>(left)].y, outline[static_cast<std::size_t>(right)].y);
  const std::vector<int> inner(found.bottom.begin() + 1, found.bottom.end() - 1);
  if (symmetric) {
    std::vector<bool> taken(static_cast<std::size_t>(n), false);
    for (int index : inner) {
      if (taken[static_cast<std::size_t>(index)]) continue;
      const int mirror = Cad::MirrorVertexIndex(outline, index);
      if (mirror < 0 || std::find(inner.begin(), inner.end(), mirror) == inner.end()) {
        error = "the underside is not symmetric about the middle: give --no-symmetric";
        return false;
      }
      taken[static_cast<std::size_t>(index)] = taken[static_cast<std::size_t>(mirror)] = true;
      found.groups.push_back(mirror == index ? std::vector<int>{index} : std::vector<int>{index, mirror});
    }
  } else {
    for (int index : inner) found.groups.push_back({index});
  }
  for (const std::vector<int>& group : found.groups) {
    double upper = found.base_y + max_depth;
    for (int index : group) {
      const double top = TopAt(outline, found, outline[static_cast<std::size_t>(index)].x);
      upper = std::min(upper, top - min_thickness);
    }
    if (!(upper > found.base_y)) {
      error = "--min-thickness leaves no room to cut at x = " +
              std::to_string(outline[static_cast<std::size_t>(group[0])].x);
      return false;
    }
    found.lower.push_back(found.base_y);
    found.upper.push_back(upper);
  }
  parameters = found;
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
  for (std::size_t k = 0; k < parameters.groups.size() && k < values.size(); ++k)
    for (int index : parameters.groups[k]) moved[static_cast<std::size_t>(index)].y = values[k];
  return moved;
}

}  // namespace Tune
