#ifndef TARNWICK_COM_VECTOR3D_H
#define TARNWICK_COM_VECTOR3D_H

namespace Com {

// A 3D position or direction: camera vectors, vertices of the extruded mesh.
// Polymorphic by contract (a virtual destructor only); 3D arithmetic is done on
// the components in place by the callers.
class CVector3D {
 public:
  CVector3D() : x(0.0), y(0.0), z(0.0) {}
  CVector3D(double x_in, double y_in, double z_in) : x(x_in), y(y_in), z(z_in) {}
  CVector3D(const CVector3D&) = default;
  CVector3D& operator=(const CVector3D&) = default;
  virtual ~CVector3D();

  double x;
  double y;
  double z;
};

}  // namespace Com

#endif
