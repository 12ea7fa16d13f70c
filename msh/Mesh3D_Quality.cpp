// Shape measures of the solid's tetrahedra.
#include <algorithm>
#include <cmath>
#include <limits>

#include "msh/Mesh3D.h"

namespace Msh {

namespace {

Com::CVector3D Difference(const Com::CVector3D& a, const Com::CVector3D& b) {
  return Com::CVector3D(a.x - b.x, a.y - b.y, a.z - b.z);
}

double Length(const Com::CVector3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Twice the area of triangle a, b, c.
double TwiceArea(const Com::CVector3D& a, const Com::CVector3D& b, const Com::CVector3D& c) {
  const Com::CVector3D u = Difference(b, a);
  const Com::CVector3D v = Difference(c, a);
  return Length(Com::CVector3D(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x));
}

}  // namespace

// Takes, for each tetrahedron, its longest edge over its shortest altitude and returns the largest
// ratio, or 0 when there are no tetrahedra. For corners (0,0,0), (1,0,0), (0,1,0), (0,0,1) the
// longest edge is sqrt(2), twice the largest face area is sqrt(3) and six_volume is 1, which gives
// sqrt(6), about 2.45.
double CMesh3D::WorstTetAspectRatio() const {
  double worst = 0.0;
  for (const MeshArray3D<MeshTet>& array : tet_arrays) {
    for (const MeshTet& tet : array.elems) {
      const Com::CVector3D* p[4] = {&points[tet.pnt[0]], &points[tet.pnt[1]], &points[tet.pnt[2]], &points[tet.pnt[3]]};
      double longest = 0.0;
      for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) longest = std::max(longest, Length(Difference(*p[i], *p[j])));
      }
      const Com::CVector3D u = Difference(*p[1], *p[0]);
      const Com::CVector3D v = Difference(*p[2], *p[0]);
      const Com::CVector3D w = Difference(*p[3], *p[0]);
      // The triple product of the three edge vectors from corner 0; fabs makes the result
      // independent of the corner order.
      const double six_volume =
          std::fabs((u.y * v.z - u.z * v.y) * w.x + (u.z * v.x - u.x * v.z) * w.y + (u.x * v.y - u.y * v.x) * w.z);
      // The shortest altitude stands on the largest face: 6 V / (2 A).
      const double largest_face = std::max({TwiceArea(*p[1], *p[2], *p[3]), TwiceArea(*p[0], *p[2], *p[3]),
                                            TwiceArea(*p[0], *p[1], *p[3]), TwiceArea(*p[0], *p[1], *p[2])});
      // One flat tetrahedron decides the result, so the scan stops before dividing by zero. The
      // negated test also catches a NaN volume, which a plain <= 0 would let through.
      if (!(six_volume > 0.0)) return std::numeric_limits<double>::infinity();
      worst = std::max(worst, longest * largest_face / six_volume);
    }
  }
  return worst;
}

}  // namespace Msh
