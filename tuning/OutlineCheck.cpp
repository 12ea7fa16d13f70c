#include "tuning/OutlineCheck.h"

#include <algorithm>
#include <cmath>

#include "cad/CadEdge2D.h"
#include "cad/CadObj2D.h"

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

}  // namespace

double OutlineArea(const std::vector<OutlinePoint>& points) {
  double area = 0.0;
  for (std::size_t i = 1; i + 1 < points.size(); ++i)
    area += Com::TriArea(points[0].position, points[i].position, points[i + 1].position);
  return area;
}

bool CheckOutline(std::vector<OutlinePoint>& points, const std::string& source, std::string& error) {
  std::vector<Com::CVector2D> positions;
  for (const OutlinePoint& point : points) positions.push_back(point.position);
  Cad::CCadObj2D cad;
  if (cad.AddPolygonLoop(positions, 0) == 0) {
    // The model only says no; the same crossing test it uses finds the sides.
    const std::vector<Cad::CCadEdge2D> sides = Sides(points);
    for (unsigned i = 0; i < sides.size(); ++i) {
      for (unsigned j = i + 1; j < sides.size(); ++j) {
        if (!Cad::AreEdgesCrossing(sides[i], sides[j])) continue;
        error = source + ":" + std::to_string(points[j].line) + ": the outline crosses itself: " +
                SideName(points, i) + " meets " + SideName(points, j);
        return false;
      }
    }
    error = source + ":" + std::to_string(points[0].line) +
            ": the CAD model refuses the outline";
    return false;
  }
  const double area = OutlineArea(points);
  if (!std::isfinite(area)) {
    error = source + ":" + std::to_string(points[0].line) + ": the outline is too large (its area is not finite)";
    return false;
  }
  // The CAD model takes a polygon whose points all lie on one line; nothing could
  // be meshed in it. Compared with the square of the extent, so the scale does
  // not matter.
  double x_min = points[0].position.x, x_max = x_min, y_min = points[0].position.y, y_max = y_min;
  for (const OutlinePoint& point : points) {
    x_min = std::min(x_min, point.position.x);
    x_max = std::max(x_max, point.position.x);
    y_min = std::min(y_min, point.position.y);
    y_max = std::max(y_max, point.position.y);
  }
  const double extent = std::max(x_max - x_min, y_max - y_min);
  if (!(std::fabs(area) > 1e-12 * extent * extent)) {
    error = source + ":" + std::to_string(points[0].line) + ": the outline has no area (its points lie on one line)";
    return false;
  }
  if (area < 0.0) {
    for (std::size_t i = 0, j = points.size() - 1; i < j; ++i, --j) std::swap(points[i], points[j]);
  }
  return true;
}

double EstimateTetrahedra(const std::vector<OutlinePoint>& points, double element_length, double thickness,
                          double layer_length) {
  double perimeter = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i)
    perimeter += std::sqrt(Com::SquareDistance(points[i].position, points[(i + 1) % points.size()].position));
  const double h = element_length;
  // Equilateral triangles of side h cover sqrt(3)/4 h^2 each; the boundary adds
  // about one triangle per boundary division.
  const double triangles = std::fabs(OutlineArea(points)) / (std::sqrt(3.0) / 4.0 * h * h) + perimeter / h;
  const double layers = std::floor(thickness / layer_length);
  return 3.0 * triangles * layers;
}

}  // namespace Tuning
