#ifndef TARNWICK_VIEW_VERTEXARRAY_H
#define TARNWICK_VIEW_VERTEXARRAY_H

#include <vector>

#include "view/Box3D.h"

namespace Com {
namespace View {

// The points a drawer hands to OpenGL as a vertex array: npoint points of ndim
// doubles each (2 or 3), point after point, no stride
// (glVertexPointer(ndim, GL_DOUBLE, 0, coords.data())).
class CVertexArray {
 public:
  // No points, two coordinates each.
  CVertexArray() : npoint(0), ndim(2) {}
  // npoint points of ndim (2 or 3) coordinates, all 0.
  CVertexArray(unsigned npoint, unsigned ndim);
  virtual ~CVertexArray();

  // Re-sizes to npoint points of ndim (2 or 3) coordinates; the values are 0
  // afterwards when the size changed, kept otherwise.
  void Resize(unsigned npoint, unsigned ndim);

  // Box of the points under rotation rot (3 x 3, row-major; 2D points have z = 0):
  // the points are rotated, their min/max taken in the rotated frame, and the
  // middle of those ranges is rotated back (c = rot^T c'). The result has centre c in
  // world coordinates and the extents measured in the rotated frame; it is active.
  // No points: the zero box, active.
  CBox3D ComputeBox(const double rot[9]) const;

  // Coordinate k (< ndim) of point i (< npoint).
  double Coord(unsigned i, unsigned k) const { return coords[i * ndim + k]; }

  std::vector<double> coords;  // npoint * ndim values; empty for no points
  unsigned npoint;             // number of points
  unsigned ndim;               // coordinates per point, 2 or 3
};

}  // namespace View
}  // namespace Com

#endif
