#ifndef TARNWICK_VIEW_BOX3D_H
#define TARNWICK_VIEW_BOX3D_H

namespace Com {
namespace View {

// Axis-aligned bounding box that every drawer reports for a given rotation; the shell
// fits its cameras to it. A default box is inactive (holds no extent yet); a box built
// from six values is active.
class CBox3D {
 public:
  CBox3D() : x_min(0.0), x_max(0.0), y_min(0.0), y_max(0.0), z_min(0.0), z_max(0.0), is_active(false) {}
  CBox3D(double x_lo, double x_hi, double y_lo, double y_hi, double z_lo, double z_hi)
      : x_min(x_lo), x_max(x_hi), y_min(y_lo), y_max(y_hi), z_min(z_lo), z_max(z_hi), is_active(true) {}

  double x_min;
  double x_max;
  double y_min;
  double y_max;
  double z_min;
  double z_max;
  bool is_active;
};

}  // namespace View
}  // namespace Com

#endif
