/*
 * Turns a few view parameters into OpenGL projection and model-view matrices, and maps window
 * positions back to world points with the same numbers. ProjectionNumbers and RotationMatrix are
 * the common sources: the matrices are built from them, and the inverse mappings reuse them, so
 * drawing and picking agree. Fitting sets the extent-dependent values, while the setters reject
 * input that would make the matrices degenerate. A change to a matrix formula has to be carried
 * over to WorldPointFromNormalized, which inverts the transform by hand.
 */
#include "view/ViewCamera.h"

#include <GL/gl.h>

#include <cmath>

#include "view/Matrix4.h"

namespace Com {
namespace View {

namespace {

// The program's angles take pi as 3.1415926: the initial second angle is -pi / 3, the
// field of view pi / 6 (thirty degrees), and radians become degrees with 180 / 3.1415926.
// They are kept to the last bit so that a view, and the world point under the pointer,
// come out the same in every run (the tests compare them exactly).
constexpr double kInitialPhi = -1.0471975333333332;
constexpr double kInitialFovy = 0.5235987666666666;
constexpr double kDegreesPerRadian = 57.295780490442965;
// gluPerspective turns degrees back into radians with the exact pi.
constexpr double kExactPi = 3.14159265358979323846;

// Has to stay above zero: a perspective depth mapping breaks down with the near plane at the eye.
constexpr double kPerspectiveNear = 0.001;

bool IsPositiveFinite(double value) { return std::isfinite(value) && value > 0.0; }

}  // namespace

// eye_dist is computed from half_height, fovy and depth, which works because the class declares it
// after them and members are initialised in declaration order. The result is 1 / tan(15 degrees) +
// 0.5, about 4.23.
CViewCamera::CViewCamera()
    : aspect(1.0),
      pan_x(0.0),
      pan_y(0.0),
      scale(1.0),
      half_height(1.0),
      width(1.0),
      height(1.0),
      depth(1.0),
      center(0.0, 0.0, 0.0),
      rot_mode(ROT_VIEW_AXIS),
      quat(),
      theta(0.0),
      phi(kInitialPhi),
      is_perspective(false),
      fovy(kInitialFovy),
      eye_dist(half_height / std::tan(fovy * 0.5) + depth * 0.5) {}

void CViewCamera::ApplyProjection() const {
  double m[16];
  ProjectionMatrix(m);
  glMultMatrixd(m);
}

void CViewCamera::ApplyViewTransform() const {
  double m[16];
  ViewMatrix(m);
  glMultMatrixd(m);
}

void CViewCamera::RotationMatrix(double rot[9]) const {
  switch (rot_mode) {
    case ROT_VIEW_AXIS: {
      const double c = std::cos(theta), s = std::sin(theta);
      rot[0] = c;
      rot[1] = -s;
      rot[2] = 0.0;
      rot[3] = s;
      rot[4] = c;
      rot[5] = 0.0;
      rot[6] = 0.0;
      rot[7] = 0.0;
      rot[8] = 1.0;
      return;
    }
    // With theta = 0 and the initial phi of about -60 degrees, the world z axis maps to about (0,
    // 0.87, 0.5): it points up the screen and leans towards the viewer.
    case ROT_TWO_ANGLES: {  // Rx(phi) * Rz(theta)
      const double ct = std::cos(theta), st = std::sin(theta);
      const double cp = std::cos(phi), sp = std::sin(phi);
      rot[0] = ct;
      rot[1] = -st;
      rot[2] = 0.0;
      rot[3] = st * cp;
      rot[4] = ct * cp;
      rot[5] = -sp;
      rot[6] = st * sp;
      rot[7] = ct * sp;
      rot[8] = cp;
      return;
    }
    // The formula gives a pure rotation only for a unit quaternion. With any other length the
    // transpose used in WorldPointFromNormalized would no longer be the inverse.
    case ROT_QUATERNION: {
      const double x = quat.v.x, y = quat.v.y, z = quat.v.z, w = quat.w;
      rot[0] = 1.0 - 2.0 * (y * y + z * z);
      rot[1] = 2.0 * (x * y - z * w);
      rot[2] = 2.0 * (x * z + y * w);
      rot[3] = 2.0 * (x * y + z * w);
      rot[4] = 1.0 - 2.0 * (x * x + z * z);
      rot[5] = 2.0 * (y * z - x * w);
      rot[6] = 2.0 * (x * z - y * w);
      rot[7] = 2.0 * (y * z + x * w);
      rot[8] = 1.0 - 2.0 * (x * x + y * y);
      return;
    }
    default:
      for (int i = 0; i < 9; ++i) rot[i] = (i % 4 == 0) ? 1.0 : 0.0;
      return;
  }
}

CProjectionNumbers CViewCamera::ProjectionNumbers() const {
  CProjectionNumbers numbers = {};
  numbers.is_perspective = is_perspective;
  if (is_perspective) {
    numbers.fovy_degrees = fovy * kDegreesPerRadian;
    numbers.aspect = aspect;
    numbers.near_z = kPerspectiveNear;
    // Grows with the eye distance and depth so that a fitted object lies in front of the far
    // plane; scale plays no part in the perspective numbers.
    numbers.far_z = 2.0 * eye_dist + 20.0 * depth + 100.0;
  } else {
    const double h = half_height * scale;
    const double w = aspect * h;
    numbers.left = -w;
    numbers.right = w;
    numbers.bottom = -h;
    numbers.top = h;
    // The near value is negative because the orthographic view matrix does not move the object
    // away from the eye: the volume reaches equally far to both sides of center. The initial
    // camera has w = h = 1 and so gets -4 to 4.
    numbers.near_z = -2.0 * (w + h);
    numbers.far_z = 2.0 * (w + h);
  }
  return numbers;
}

void CViewCamera::ProjectionMatrix(double m[16]) const {
  const CProjectionNumbers p = ProjectionNumbers();
  SetIdentity4(m);
  if (p.is_perspective) {
    // As gluPerspective builds it; like it, a degenerate frustum leaves the identity.
    const double half_angle = p.fovy_degrees / 2.0 * kExactPi / 180.0;
    const double delta_z = p.far_z - p.near_z;
    const double sine = std::sin(half_angle);
    if (delta_z == 0.0 || sine == 0.0 || p.aspect == 0.0) return;
    const double cotangent = std::cos(half_angle) / sine;
    m[0] = cotangent / p.aspect;
    m[5] = cotangent;
    m[10] = -(p.far_z + p.near_z) / delta_z;
    // Puts the negated eye z into the clip w, so that the later division shrinks distant points.
    // The identity's 1 in the last element must be cleared for this.
    m[11] = -1.0;
    m[14] = -2.0 * p.near_z * p.far_z / delta_z;
    m[15] = 0.0;
  } else {
    // As glOrtho builds it; like it, an empty box leaves the identity.
    const double dx = p.right - p.left, dy = p.top - p.bottom, dz = p.far_z - p.near_z;
    if (dx == 0.0 || dy == 0.0 || dz == 0.0) return;
    m[0] = 2.0 / dx;
    m[5] = 2.0 / dy;
    m[10] = -2.0 / dz;
    m[12] = -(p.right + p.left) / dx;
    m[13] = -(p.top + p.bottom) / dy;
    m[14] = -(p.far_z + p.near_z) / dz;
  }
}

void CViewCamera::ViewMatrix(double m[16]) const {
  double translate_eye[16];
  SetIdentity4(translate_eye);
  if (is_perspective) {
    translate_eye[14] = -eye_dist;
  } else {
    // The pan shift leaves out scale, since the projection divides by it afterwards: a pan_x of
    // 0.5 at scale 2 moves the picture by a quarter of the half view width.
    translate_eye[12] = pan_x * aspect * half_height;
    translate_eye[13] = pan_y * half_height;
  }

  double rot[9];
  RotationMatrix(rot);
  double rotate[16];
  SetIdentity4(rotate);
  for (int r = 0; r < 3; ++r) {
    // Transposes on the way, from the row-major rotation to OpenGL's column-major layout.
    for (int c = 0; c < 3; ++c) rotate[c * 4 + r] = rot[r * 3 + c];
  }

  double translate_center[16];
  SetIdentity4(translate_center);
  translate_center[12] = -center.x;
  translate_center[13] = -center.y;
  translate_center[14] = -center.z;

  double eye_rotate[16];
  Multiply4(translate_eye, rotate, eye_rotate);
  // The rightmost factor acts first: center moves to the origin, then the object turns about it,
  // then the eye or pan shift applies in view axes. Another order would make the object swing
  // around the world origin.
  Multiply4(eye_rotate, translate_center, m);
}

bool CViewCamera::FitToExtents() {
  if (!IsPositiveFinite(aspect)) return false;
  if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(depth)) return false;
  if (width < 0.0 || height < 0.0 || depth < 0.0) return false;
  // width / height is +inf for a flat box, which is wide.
  const double dominant = (width / height >= aspect) ? width / aspect : height;
  const double new_half_height = 0.75 * dominant;
  // The added half depth places the eye so that the box's front face, not its middle, is seen with
  // the new half height.
  const double new_eye_dist = new_half_height / std::tan(fovy / 2.0) + depth / 2.0;
  if (!IsPositiveFinite(new_half_height) || !std::isfinite(new_eye_dist)) return false;

  scale = 1.0;
  pan_x = 0.0;
  pan_y = 0.0;
  half_height = new_half_height;
  eye_dist = new_eye_dist;
  return true;
}

bool CViewCamera::FitToExtents(const CBox3D& box) {
  if (!box.is_active) return false;
  // Works on a copy so that a failure at a later check leaves this camera untouched. A box with
  // min above max gets a negative extent, which the inner fit refuses.
  CViewCamera fitted = *this;
  fitted.center =
      Com::CVector3D((box.x_min + box.x_max) * 0.5, (box.y_min + box.y_max) * 0.5, (box.z_min + box.z_max) * 0.5);
  fitted.width = box.x_max - box.x_min;
  fitted.height = box.y_max - box.y_min;
  fitted.depth = box.z_max - box.z_min;
  if (!std::isfinite(fitted.center.x) || !std::isfinite(fitted.center.y) || !std::isfinite(fitted.center.z)) {
    return false;
  }
  if (!fitted.FitToExtents()) return false;
  *this = fitted;
  return true;
}

void CViewCamera::PanByNormalized(double delta_x, double delta_y) {
  // At scale 2 a move of 0.1 adds 0.2 to the pan, just cancelling the change of scale * nx in
  // WorldPointFromNormalized.
  pan_x += delta_x * scale;
  pan_y += delta_y * scale;
}

bool CViewCamera::SetScale(double new_scale) {
  if (!IsPositiveFinite(new_scale)) return false;
  scale = new_scale;
  return true;
}

bool CViewCamera::SetAspect(double new_aspect) {
  if (!IsPositiveFinite(new_aspect)) return false;
  // half_height is kept, so a new aspect changes the visible width but not the height until the
  // next fit.
  aspect = new_aspect;
  return true;
}

bool CViewCamera::SetRotationMode(int mode) {
  if (mode != ROT_VIEW_AXIS && mode != ROT_TWO_ANGLES && mode != ROT_QUATERNION) return false;
  // The angles and the quaternion are not converted: each form keeps its own values, and switching
  // back restores the earlier rotation.
  rot_mode = mode;
  return true;
}

Com::CVector3D CViewCamera::WorldPointFromNormalized(double nx, double ny) const {
  // Point in the rotated frame centred on center, on its z = 0 plane.
  double rotated_x, rotated_y;
  if (is_perspective) {
    const CProjectionNumbers p = ProjectionNumbers();
    // Takes the same route through degrees as ProjectionMatrix, so both use an identical angle
    // despite the two values of pi.
    const double tan_half = std::tan(p.fovy_degrees / 2.0 * kExactPi / 180.0);
    rotated_x = nx * aspect * eye_dist * tan_half;
    rotated_y = ny * eye_dist * tan_half;
  } else {
    const double view_x = scale * nx - pan_x;
    const double view_y = scale * ny - pan_y;
    rotated_x = aspect * half_height * view_x;
    rotated_y = half_height * view_y;
  }
  // The transpose undoes the rotation. Its terms for rotated z drop out because that coordinate is
  // 0 on this plane.
  double rot[9];
  RotationMatrix(rot);
  // World = R^T * rotated + center.
  return Com::CVector3D(rot[0] * rotated_x + rot[3] * rotated_y + center.x,
                        rot[1] * rotated_x + rot[4] * rotated_y + center.y,
                        rot[2] * rotated_x + rot[5] * rotated_y + center.z);
}

bool CViewCamera::UnProjectWindowPoint(double win_x, double win_y, double win_z, const int viewport[4],
                                       Com::CVector3D& world) const {
  if (viewport[2] <= 0 || viewport[3] <= 0) return false;
  double projection[16], view[16], combined[16], inverse[16];
  ProjectionMatrix(projection);
  ViewMatrix(view);
  Multiply4(projection, view, combined);
  if (!Invert4(combined, inverse)) return false;

  // Maps the viewport to -1..1 on each axis: in a viewport (0, 0, 200, 100), window point (150,
  // 25) at depth 0.5 becomes (0.5, -0.5, 0).
  const double ndc[4] = {(win_x - viewport[0]) * 2.0 / viewport[2] - 1.0,
                         (win_y - viewport[1]) * 2.0 / viewport[3] - 1.0, win_z * 2.0 - 1.0, 1.0};
  double homogeneous[4];
  Transform4(inverse, ndc, homogeneous);
  // A zero w stands for a point at infinity, which has no world position to divide out.
  if (homogeneous[3] == 0.0) return false;
  world =
      Com::CVector3D(homogeneous[0] / homogeneous[3], homogeneous[1] / homogeneous[3], homogeneous[2] / homogeneous[3]);
  return true;
}

bool NormalizedViewPoint(int x, int y, int view_width, int view_height, double& nx, double& ny) {
  if (view_width <= 0 || view_height <= 0) return false;
  // In a 200 x 100 view, pixel (150, 25) gives nx = 0.5 and ny = 0.5. The arithmetic is in double,
  // so doubling a large pixel value cannot overflow an int.
  nx = (2.0 * x - view_width) / view_width;
  ny = (static_cast<double>(view_height) - 2.0 * y) / view_height;
  return true;
}

}  // namespace View
}  // namespace Com
