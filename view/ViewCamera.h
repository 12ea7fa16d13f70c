#ifndef TARNWICK_VIEW_VIEWCAMERA_H
#define TARNWICK_VIEW_VIEWCAMERA_H

#include "com/Vector3D.h"
#include "view/Box3D.h"

namespace Com {
namespace View {

// Rotation forms of CViewCamera::rot_mode.
enum RotationMode {
  ROT_VIEW_AXIS = 0,   // theta about the view (z) axis
  ROT_TWO_ANGLES = 1,  // theta about z, then phi about x
  ROT_QUATERNION = 2   // quat
};

// Rotation quaternion: vector part v = (x, y, z), real part w. Identity by default.
// It is used as given (not normalised); keep it a unit quaternion.
class CQuatRot {
 public:
  CQuatRot() : v(0.0, 0.0, 0.0), w(1.0) {}
  CQuatRot(double x, double y, double z, double w_in) : v(x, y, z), w(w_in) {}

  Com::CVector3D v;
  double w;
};

// The numbers of the camera's projection: for the orthographic box those of glOrtho
// (left, right, bottom, top, near_z, far_z), for the perspective those of gluPerspective
// (fovy_degrees, aspect, near_z, far_z). Fields of the other kind are 0.
struct CProjectionNumbers {
  bool is_perspective;
  double left, right, bottom, top;
  double fovy_degrees, aspect;
  double near_z, far_z;
};

// Everything needed to set up the projection and model-view matrices for a view of an
// object of known extent: aspect ratio, pan, zoom, a rotation in one of three forms and
// an orthographic or perspective projection.
//
// The owner changes the camera through its validating operations: SetAspect when the
// viewport changes, FitToExtents(box) to frame an object, SetScale, SetRotationMode and
// PanByNormalized for view control. All matrix work is plain math (ProjectionMatrix,
// ViewMatrix, the mappings below); only ApplyProjection and ApplyViewTransform touch
// OpenGL. The numbers are meaningful while aspect, half_height and scale are positive
// and finite, which those operations keep so.
class CViewCamera {
 public:
  CViewCamera();

  // SETTING UP OPENGL (a current GL context is needed)

  // Multiplies the current matrix by ProjectionMatrix(); the caller has selected and
  // reset the projection matrix.
  void ApplyProjection() const;
  // Multiplies the current (model-view) matrix by ViewMatrix().
  void ApplyViewTransform() const;

  // MATRICES (no GL context needed)

  // rot: 3 x 3 rotation of the current rot_mode, row-major. An unknown rot_mode gives
  // the identity.
  void RotationMatrix(double rot[9]) const;
  // Perspective: vertical angle fovy in degrees (180 / 3.1415926 per radian), aspect,
  // near 0.001, far 2 eye_dist + 20 depth + 100. Orthographic: with h = half_height *
  // scale and w = aspect * h, the box (-w, w, -h, h, -2(w + h), 2(w + h)).
  CProjectionNumbers ProjectionNumbers() const;
  // m: the 4 x 4 matrix of ProjectionNumbers() as glOrtho / gluPerspective build it,
  // column-major. An empty box or frustum gives the identity, since those calls then
  // leave the matrix as it was.
  void ProjectionMatrix(double m[16]) const;
  // m: the model-view matrix, column-major: T1 * R * T(-center), with T1 the translation
  // (0, 0, -eye_dist) in perspective and (pan_x aspect half_height, pan_y half_height, 0)
  // in orthographic projection.
  void ViewMatrix(double m[16]) const;

  // FITTING

  // scale = 1, pan = 0, half_height = 0.75 * (width / aspect if width / height >= aspect,
  // else height), eye_dist = half_height / tan(fovy / 2) + depth / 2: the dominant extent
  // fills two thirds of the view. Returns false and changes nothing when aspect is not
  // positive and finite, or the extents are negative, not finite or both zero.
  bool FitToExtents();
  // Sets center to the box's midpoint and width, height, depth to its extents, then
  // fits as above. Returns false and changes nothing for an inactive or invalid box.
  bool FitToExtents(const CBox3D& box);

  // VIEW CONTROL

  // Pans by a pointer move of (delta_x, delta_y) in normalised view coordinates
  // (-1..1 across the view): pan += delta * scale, so the point under the pointer
  // stays under it in the orthographic view.
  void PanByNormalized(double delta_x, double delta_y);
  // Zoom factor, larger shows more. Returns false (unchanged) unless positive and finite.
  bool SetScale(double new_scale);
  // Viewport width / height. Returns false (unchanged) unless positive and finite.
  bool SetAspect(double new_aspect);
  // One of RotationMode. Returns false (unchanged) for any other value.
  bool SetRotationMode(int mode);

  // MAPPING BETWEEN THE WINDOW AND THE WORLD (no GL context needed)

  // World point under normalised view coordinates (nx, ny), on the plane through center
  // that faces the viewer. Orthographic with rot_mode 0 this is the drag mapping
  //   X = scale nx - pan_x, Y = scale ny - pan_y,
  //   x = a h X cos(theta) + h Y sin(theta) + center.x,
  //   y = -a h X sin(theta) + h Y cos(theta) + center.y   (a = aspect, h = half_height);
  // other rotations use the transposed rotation likewise. In perspective the point is on
  // that plane at eye distance (pan is not applied there, as in ViewMatrix).
  Com::CVector3D WorldPointFromNormalized(double nx, double ny) const;
  // World point of window coordinates (win_x, win_y counted from the viewport's bottom,
  // win_z depth in 0..1) through ProjectionMatrix, ViewMatrix and viewport (x, y, width,
  // height), as gluUnProject does. Returns false (world unchanged) for an empty viewport
  // or a singular camera.
  bool UnProjectWindowPoint(double win_x, double win_y, double win_z, const int viewport[4],
                            Com::CVector3D& world) const;

  double aspect;                // viewport width / height
  double pan_x, pan_y;          // pan in units of the half view width and half view height
  double scale;                 // zoom factor; larger shows more
  double half_height;           // half height of the orthographic view volume at scale 1
  double width, height, depth;  // box extents along the rotated x, y, z axes
  Com::CVector3D center;        // centre of the object's box
  int rot_mode;                 // RotationMode
  CQuatRot quat;                // rotation of ROT_QUATERNION
  double theta;                 // ROT_VIEW_AXIS: angle about z; ROT_TWO_ANGLES: first angle, about z
  double phi;                   // ROT_TWO_ANGLES: second angle, about x
  bool is_perspective;          // perspective instead of orthographic projection
  double fovy;                  // vertical field of view, radians
  double eye_dist;              // eye distance from center in perspective
};

// Normalised coordinates of window pixel (x, y), y counted from the top, in a view of
// view_width x view_height pixels at the window's top-left: nx = (2x - W) / W,
// ny = (H - 2y) / H, so the view spans -1..1. Returns false (outputs unchanged) when the
// view has no pixels.
bool NormalizedViewPoint(int x, int y, int view_width, int view_height, double& nx, double& ny);

}  // namespace View
}  // namespace Com

#endif
