#include "tuning/OutlineCheck.h"

#include <algorithm>
#include <cmath>

#include "cad/CadEdge2D.h"
#include "com/Predicates.h"

namespace Tuning {

namespace {

// The polygon's sides as CAD edge records, side i from point i to point i + 1;
// vertex ids are the point indices, so neighbours share ends as in the model.
std::vector<Cad::CCadEdge2D> Sides(const std::vector<OutlinePoint>& points) {
  const unsigned n = static_cast<unsigned>(points.size());
  std::vector<Cad::CCadEdge2D> sides;
  for (unsigned i = 0; i < n; ++i) {
    Cad::CCadEdge2D side(i, (i + 1) % n);
    side.p_start = points[i].position;
    side.p_end = points[(i + 1) % n].position;
    sides.push_back(side);
  }
  return sides;
}

std::string SideName(const std::vector<OutlinePoint>& points, unsigned i) {
  const unsigned next = (i + 1) % static_cast<unsigned>(points.size());
  return "the side from line " + std::to_string(points[i].line) + " to line " + std::to_string(points[next].line);
}

std::string PointName(const std::vector<OutlinePoint>& points, std::size_t i) {
  return "point " + std::to_string(points[i].number > 0 ? points[i].number : static_cast<int>(i) + 1);
}

std::string At(const std::string& source, const OutlinePoint& point, const std::string& what) {
  return source + ":" + std::to_string(point.line) + ": " + what;
}

std::string NoAreaReason(const std::vector<OutlinePoint>& points, const std::string& source) {
  return At(source, points[0], "the outline has no area (its points lie on one line)");
}

// True when every point lies exactly on one line (or all coincide).
bool AllOnOneLine(const std::vector<OutlinePoint>& points) {
  const Com::CVector2D& a = points[0].position;
  std::size_t far = 1;
  while (far < points.size() && points[far].position.x == a.x && points[far].position.y == a.y) ++far;
  if (far == points.size()) return true;
  for (const OutlinePoint& point : points) {
    if (Com::Orient2d(a, points[far].position, point.position) != Com::SIGN_ZERO) return false;
  }
  return true;
}

// Why the CAD model refused the polygon: a point given twice (the sides meet
// there, which the model counts as a crossing), all points on one line (the sides
// run back along each other), else the first pair of sides that cross, by the
// same test the model uses.
std::string RefusalReason(const std::vector<OutlinePoint>& points, const std::string& source) {
  const std::size_t n = points.size();
  for (std::size_t j = 1; j < n; ++j) {
    for (std::size_t i = 0; i < j; ++i) {
      if (!(points[i].position.x == points[j].position.x && points[i].position.y == points[j].position.y)) continue;
      const bool neighbours = i + 1 == j || (i == 0 && j + 1 == n);
      return At(source, points[j],
                PointName(points, j) + " repeats " + PointName(points, i) +
                    (neighbours ? "" : ": the outline touches itself there"));
    }
  }
  if (AllOnOneLine(points)) return NoAreaReason(points, source);
  const std::vector<Cad::CCadEdge2D> sides = Sides(points);
  for (unsigned i = 0; i < sides.size(); ++i) {
    for (unsigned j = i + 1; j < sides.size(); ++j) {
      if (!Cad::AreEdgesCrossing(sides[i], sides[j])) continue;
      return At(source, points[j],
                "the outline crosses itself: " + SideName(points, i) + " meets " + SideName(points, j));
    }
  }
  return At(source, points[0], "the CAD model refuses the outline of " + std::to_string(n) + " points");
}

// Signed area of the outline in units of size^2, from coordinates taken relative
// to the first point and divided by the size: neither tiny nor huge coordinates
// underflow or overflow.
double RelativeArea(const std::vector<OutlinePoint>& points, double size) {
  const Com::CVector2D& origin = points[0].position;
  const auto scaled = [&](const OutlinePoint& p) {
    return Com::CVector2D((p.position.x - origin.x) / size, (p.position.y - origin.y) / size);
  };
  double area = 0.0;
  for (std::size_t i = 1; i + 1 < points.size(); ++i)
    area += Com::TriArea(Com::CVector2D(0.0, 0.0), scaled(points[i]), scaled(points[i + 1]));
  return area;
}

}  // namespace

double OutlineSize(const std::vector<OutlinePoint>& points) {
  if (points.empty()) return 0.0;
  double x_min = points[0].position.x, x_max = x_min, y_min = points[0].position.y, y_max = y_min;
  for (const OutlinePoint& point : points) {
    x_min = std::min(x_min, point.position.x);
    x_max = std::max(x_max, point.position.x);
    y_min = std::min(y_min, point.position.y);
    y_max = std::max(y_max, point.position.y);
  }
  return std::max(x_max - x_min, y_max - y_min);
}

double OutlineArea(const std::vector<OutlinePoint>& points) {
  double area = 0.0;
  for (std::size_t i = 1; i + 1 < points.size(); ++i)
    area += Com::TriArea(points[0].position, points[i].position, points[i + 1].position);
  return area;
}

bool CheckOutline(std::vector<OutlinePoint>& points, const std::string& source, std::string& error) {
  if (points.size() > kMaxOutlinePoints) {
    error = At(source, points[kMaxOutlinePoints],
               "the outline has " + std::to_string(points.size()) + " points, more than the " +
                   std::to_string(kMaxOutlinePoints) + " the CAD model takes");
    return false;
  }
  const double size = OutlineSize(points);
  const double area = size > 0.0 && std::isfinite(size) ? RelativeArea(points, size) : 0.0;
  // The model is asked about the polygon in the order it is handed on in.
  std::vector<OutlinePoint> checked = points;
  if (area < 0.0) std::reverse(checked.begin(), checked.end());
  std::vector<Com::CVector2D> positions;
  for (const OutlinePoint& point : checked) positions.push_back(point.position);
  Cad::CCadObj2D cad;
  if (cad.AddPolygonLoop(positions, 0) == 0) {
    error = RefusalReason(points, source);
    return false;
  }
  if (!std::isfinite(OutlineArea(points))) {
    error = At(source, points[0], "the outline is too large (its area is not finite)");
    return false;
  }
  // The CAD model takes a polygon whose points lie on one line up to a sliver of
  // area; nothing could be meshed in it.
  if (!(std::fabs(area) > 1e-12)) {
    error = NoAreaReason(points, source);
    return false;
  }
  points.swap(checked);
  return true;
}

double EstimateTetrahedra(const std::vector<OutlinePoint>& points, double element_length, double thickness,
                          double layer_length) {
  // In units of the outline's size, so that neither tiny nor huge outlines
  // underflow or overflow on the way.
  const double size = OutlineSize(points);
  if (!(size > 0.0) || !std::isfinite(size)) return size > 0.0 ? HUGE_VAL : 0.0;
  double perimeter = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const OutlinePoint& a = points[i];
    const OutlinePoint& b = points[(i + 1) % points.size()];
    perimeter += std::hypot((b.position.x - a.position.x) / size, (b.position.y - a.position.y) / size);
  }
  const double per_element = size / element_length;
  // Equilateral triangles of side h cover sqrt(3)/4 h^2 each; the boundary adds
  // about one triangle per boundary division.
  const double triangles = std::fabs(RelativeArea(points, size)) * per_element * per_element / (std::sqrt(3.0) / 4.0) +
                           perimeter * per_element;
  const double layers = std::floor(thickness / layer_length);
  return 3.0 * triangles * layers;
}

double EstimateSolveSeconds(double tetrahedra, int element_order) {
  // Unknowns per tetrahedron of the extruded meshes (at least; more on coarse
  // meshes), and the sparse Cholesky factor's growth with them: on the bar at
  // 4e3 to 3e5 unknowns the solve took between 4 and 20 times this.
  const double unknowns = (element_order == 2 ? 6.0 : 0.55) * tetrahedra;
  return 3.5e-10 * unknowns * unknowns;
}

}  // namespace Tuning
