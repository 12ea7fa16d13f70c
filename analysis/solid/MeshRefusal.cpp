/*
 * Decides whether an extruded mesh is too flat to solve and, if so, words the reason in terms of
 * the outline. The worst tetrahedron ratio alone decides refusal. The shortest CAD edge, set
 * against the mean width of the 2D mesh, only selects which of the two messages is given.
 */
#include "analysis/solid/MeshRefusal.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace Solid {

namespace {

// Area of the 2D mesh over the larger side of its points' bounding box: the
// outline's mean width; 0 without triangles.
double MeanWidth(const Msh::CMesher2D& mesher) {
  const std::vector<Com::CVector2D>& points = mesher.Points();
  if (points.empty()) return 0.0;
  double x_min = points[0].x, x_max = points[0].x, y_min = points[0].y, y_max = points[0].y;
  for (const Com::CVector2D& p : points) {
    x_min = std::min(x_min, p.x);
    x_max = std::max(x_max, p.x);
    y_min = std::min(y_min, p.y);
    y_max = std::max(y_max, p.y);
  }
  double twice_area = 0.0;
  for (const Msh::MeshTriArray& array : mesher.TriArrays()) {
    for (const Msh::MeshTri& tri : array.tris) {
      const Com::CVector2D& a = points[tri.pnt[0]];
      const Com::CVector2D& b = points[tri.pnt[1]];
      const Com::CVector2D& c = points[tri.pnt[2]];
      // The absolute value makes the sum independent of each triangle's orientation.
      twice_area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    }
  }
  const double size = std::max(x_max - x_min, y_max - y_min);
  // A 10 x 2 rectangle has twice_area 40 and size 10, so its mean width is 2. A box without extent
  // gives 0 instead of a division by zero.
  return size > 0.0 ? 0.5 * twice_area / size : 0.0;
}

}  // namespace

std::string MeshRefusal(const Msh::CMesh3D& mesh3d, const Msh::CMesher2D& mesher, const Cad::CCadObj2D& cad) {
  const double aspect = mesh3d.WorstTetAspectRatio();
  if (aspect <= kMaxTetAspectRatio) return "";
  std::ostringstream text;
  text << std::setprecision(3);
  // The shortest side of the outline, against its width.
  double shortest = INFINITY;
  Com::CVector2D from, to;
  for (unsigned id_e : cad.ElementIds(Cad::CAD_EDGE)) {
    const Cad::CCadEdge2D& edge = cad.GetEdge(id_e);
    const double length = edge.GetLength();
    if (length < shortest) {
      shortest = length;
      from = edge.p_start;
      to = edge.p_end;
    }
  }
  // With the limit at 100 and a mean width of 10, a side shorter than 0.1 is blamed. Without edges
  // shortest stays infinite, and without triangles the width is 0; both fall through to the second
  // message.
  if (shortest * kMaxTetAspectRatio < MeanWidth(mesher)) {
    // 17 digits identify the two coordinates exactly as doubles, even when the points nearly
    // coincide; the ratios need only 3.
    text << "the outline's points (" << std::setprecision(17) << from.x << ", " << from.y << ") and (" << to.x << ", "
         << to.y << ") are only " << std::setprecision(3) << shortest
         << " apart, too close for the mesh: a tetrahedron " << aspect << " times longer than high (at most "
         << kMaxTetAspectRatio << " can be solved); merge the two points or move them apart";
    return text.str();
  }
  text << "the outline is too thin for the element and layer lengths: a tetrahedron " << aspect
       << " times longer than high (at most " << kMaxTetAspectRatio
       << " can be solved); use a smaller --element-length, --layer-length or --thickness";
  return text.str();
}

}  // namespace Solid
