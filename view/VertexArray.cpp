/*
 * Stores points in one flat array and measures them in a rotated frame. Construction goes through
 * Resize, so the count, the dimension and the array length are set together, and ComputeBox relies
 * on that agreement to index the coordinates.
 */
#include "view/VertexArray.h"

#include <algorithm>
#include <cassert>

namespace Com {
namespace View {

CVertexArray::CVertexArray(unsigned npoint_in, unsigned ndim_in) : npoint(0), ndim(2) { Resize(npoint_in, ndim_in); }

CVertexArray::~CVertexArray() = default;

void CVertexArray::Resize(unsigned npoint_in, unsigned ndim_in) {
  assert((ndim_in == 2 || ndim_in == 3) && "ndim must be 2 or 3");
  // An unchanged shape returns before the assign below, which would zero coordinates already
  // filled in.
  if (npoint_in == npoint && ndim_in == ndim) return;
  npoint = npoint_in;
  ndim = ndim_in;
  coords.assign(static_cast<std::size_t>(npoint) * ndim, 0.0);
}

CBox3D CVertexArray::ComputeBox(const double rot[9]) const {
  if (coords.empty() || npoint == 0) return CBox3D(0, 0, 0, 0, 0, 0);
  double lo[3] = {0, 0, 0};
  double hi[3] = {0, 0, 0};
  for (unsigned i = 0; i < npoint; ++i) {
    const double p[3] = {Coord(i, 0), Coord(i, 1), ndim == 3 ? Coord(i, 2) : 0.0};
    for (int r = 0; r < 3; ++r) {
      const double q = rot[3 * r] * p[0] + rot[3 * r + 1] * p[1] + rot[3 * r + 2] * p[2];
      // The first point seeds both bounds; starting from 0 would stretch the box to the origin, so
      // points at 5 and 7 would give 0..7.
      lo[r] = i == 0 ? q : std::min(lo[r], q);
      hi[r] = i == 0 ? q : std::max(hi[r], q);
    }
  }
  const double mid[3] = {0.5 * (lo[0] + hi[0]), 0.5 * (lo[1] + hi[1]), 0.5 * (lo[2] + hi[2])};
  double c[3];
  for (int k = 0; k < 3; ++k) c[k] = rot[k] * mid[0] + rot[3 + k] * mid[1] + rot[6 + k] * mid[2];  // c = R^T c'
  double half[3];
  for (int k = 0; k < 3; ++k) half[k] = 0.5 * (hi[k] - lo[k]);
  return CBox3D(c[0] - half[0], c[0] + half[0], c[1] - half[1], c[1] + half[1], c[2] - half[2], c[2] + half[2]);
}

}  // namespace View
}  // namespace Com
