/*
 * Pins down the view camera's numbers: fitting a box, rotation, projection, view transform,
 * panning, and the way from a pointer or window position back to a world point. Expected values
 * are worked out independently, from hand-computed constants, separately built rotation matrices
 * or gluUnProject, or checked by a round trip through the camera's own matrices. ToNdc and ToEye
 * carry world points through those matrices for the geometric checks. Refusal tests compare the
 * camera or the output with its earlier state, since a call that returns false must change
 * nothing. No GL context is created: the matrices are plain arrays of doubles.
 */
#include "view/ViewCamera.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "view/Matrix4.h"

namespace {

using Com::CVector3D;
using Com::View::CBox3D;
using Com::View::CViewCamera;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Normalised device coordinates of world point p through the camera's matrices.
CVector3D ToNdc(const CViewCamera& camera, const CVector3D& p) {
  double projection[16], view[16], combined[16];
  camera.ProjectionMatrix(projection);
  camera.ViewMatrix(view);
  // The model-view matrix acts on the point first, then the projection. Swapping the two arguments
  // would project before placing the point in front of the eye.
  Com::View::Multiply4(projection, view, combined);
  const double in[4] = {p.x, p.y, p.z, 1.0};
  double out[4];
  Com::View::Transform4(combined, in, out);
  // Dividing by the fourth coordinate matters in perspective, where it is the distance in front of
  // the eye. The orthographic matrix leaves it at 1. A point in the eye's own plane would divide
  // by zero, so the tests pass points in front of it.
  return CVector3D(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
}

// Eye coordinates of world point p (model-view only).
CVector3D ToEye(const CViewCamera& camera, const CVector3D& p) {
  double view[16];
  camera.ViewMatrix(view);
  const double in[4] = {p.x, p.y, p.z, 1.0};
  double out[4];
  Com::View::Transform4(view, in, out);
  return CVector3D(out[0], out[1], out[2]);
}

// Equal values, NaN matching NaN (a refused fit keeps the NaN it was given).
void ExpectSameValue(double a, double b) {
  // NaN compares unequal to itself, so a plain EXPECT_EQ would report an unchanged NaN as a
  // difference.
  if (std::isnan(a) && std::isnan(b)) return;
  EXPECT_EQ(a, b);
}

// Covers the fields a fit reads or writes. Rotation mode, angles, quaternion and field of view are
// not compared. The aspect and the three extents go through ExpectSameValue because the refusal
// tests may put NaN there; the remaining fields stay finite, so exact equality is enough.
void ExpectSameCamera(const CViewCamera& a, const CViewCamera& b) {
  ExpectSameValue(a.aspect, b.aspect);
  EXPECT_EQ(a.pan_x, b.pan_x);
  EXPECT_EQ(a.pan_y, b.pan_y);
  EXPECT_EQ(a.scale, b.scale);
  EXPECT_EQ(a.half_height, b.half_height);
  EXPECT_EQ(a.eye_dist, b.eye_dist);
  EXPECT_EQ(a.center.x, b.center.x);
  EXPECT_EQ(a.center.y, b.center.y);
  EXPECT_EQ(a.center.z, b.center.z);
  ExpectSameValue(a.width, b.width);
  ExpectSameValue(a.height, b.height);
  ExpectSameValue(a.depth, b.depth);
}

TEST(ViewCamera, InitialState) {
  const CViewCamera camera;
  EXPECT_EQ(camera.aspect, 1.0);
  EXPECT_EQ(camera.scale, 1.0);
  EXPECT_EQ(camera.half_height, 1.0);
  EXPECT_EQ(camera.rot_mode, Com::View::ROT_VIEW_AXIS);
  EXPECT_EQ(camera.theta, 0.0);
  EXPECT_EQ(camera.phi, -1.0471975333333332);
  EXPECT_EQ(camera.fovy, 0.5235987666666666);
  // Same form as the fit's eye distance, half_height / tan(fovy / 2) + depth / 2, with a half
  // height of 1 and a depth term of 0.5: about 4.23.
  EXPECT_EQ(camera.eye_dist, 1.0 / std::tan(0.2617993833333333) + 0.5);
  EXPECT_FALSE(camera.is_perspective);
  EXPECT_EQ(camera.quat.w, 1.0);
  EXPECT_EQ(camera.quat.v.x, 0.0);
}

// The half height is 0.75 times the extent that rules. When width / height is below the aspect,
// that is the height: 30 / 200 = 0.15 is below 1, so 0.75 * 200 = 150. Otherwise it is width /
// aspect: 0.15 is above 0.1, so 0.75 * 30 / 0.1 = 225. The factor leaves a margin, as the extent
// then fills two thirds of the view.
TEST(ViewCamera, FitToExtentsPicksTheDominantExtent) {
  struct Case {
    double width, height, depth, aspect, half_height;
  };
  const Case cases[] = {
      {30, 200, 4, 1.0, 150},                          // tall bar: height rules
      {30, 200, 4, 0.1, 225},                          // narrow view: 0.75 * 30 / 0.1
      {200, 30, 4, 1.0, 150},                          // wide bar: width / aspect rules
      {200, 30, 0, 2.0, 75},  {100, 100, 0, 1.0, 75},  // width / height == aspect takes the width branch
      {100, 0, 0, 1.0, 75},                            // flat box: width / height is infinite
      {0, 50, 0, 3.0, 37.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " aspect " << c.aspect);
    CViewCamera camera;
    camera.aspect = c.aspect;
    camera.width = c.width;
    camera.height = c.height;
    camera.depth = c.depth;
    // Scale and pan start away from their defaults so that the checks below prove the fit resets
    // them.
    camera.scale = 3.0;
    camera.pan_x = 0.4;
    camera.pan_y = -0.2;
    ASSERT_TRUE(camera.FitToExtents());
    EXPECT_DOUBLE_EQ(camera.half_height, c.half_height);
    EXPECT_EQ(camera.eye_dist, camera.half_height / std::tan(camera.fovy / 2) + c.depth / 2);
    EXPECT_EQ(camera.scale, 1.0);
    EXPECT_EQ(camera.pan_x, 0.0);
    EXPECT_EQ(camera.pan_y, 0.0);
  }
}

// A point box gives no size to scale to, and width / height would be 0 / 0. The other cases each
// spoil one input, so a missing check on that input makes its own case fail.
TEST(ViewCamera, FitToExtentsRefusesWhatHasNoView) {
  struct Case {
    const char* what;
    double width, height, depth, aspect;
  };
  const Case cases[] = {
      {"point box", 0, 0, 0, 1.0},           {"zero aspect", 30, 200, 4, 0.0},   {"NaN aspect", 30, 200, 4, kNaN},
      {"infinite aspect", 30, 200, 4, kInf}, {"negative width", -30, 200, 4, 1}, {"infinite height", 30, kInf, 4, 1},
      {"NaN depth", 30, 200, kNaN, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CViewCamera camera;
    camera.aspect = c.aspect;
    camera.width = c.width;
    camera.height = c.height;
    camera.depth = c.depth;
    camera.scale = 2.0;
    camera.pan_x = 0.5;
    // Copied after the bad values are set, so the comparison expects those values to survive along
    // with scale 2 and pan 0.5.
    const CViewCamera before = camera;
    EXPECT_FALSE(camera.FitToExtents());
    ExpectSameCamera(camera, before);
  }
}

TEST(ViewCamera, FitToBoxCentresTheBoxAndFillsTwoThirds) {
  CViewCamera camera;
  ASSERT_TRUE(camera.FitToExtents(CBox3D(-5, 25, 10, 210, -2, 2)));
  EXPECT_EQ(camera.center.x, 10.0);
  EXPECT_EQ(camera.center.y, 110.0);
  EXPECT_EQ(camera.center.z, 0.0);
  EXPECT_EQ(camera.width, 30.0);
  EXPECT_EQ(camera.height, 200.0);
  EXPECT_EQ(camera.depth, 4.0);
  EXPECT_EQ(camera.half_height, 150.0);

  // The box's centre is the view's centre; its top and bottom are at +-2/3.
  const CVector3D mid = ToNdc(camera, CVector3D(10, 110, 0));
  // The top edge is 100 above the centre and the half height is 150, hence 2/3. The right edge is
  // 15 from the centre, and with aspect 1 the half width is also 150, hence 0.1.
  const CVector3D top = ToNdc(camera, CVector3D(10, 210, 0));
  const CVector3D bottom_right = ToNdc(camera, CVector3D(25, 10, 0));
  EXPECT_NEAR(mid.x, 0.0, 1e-15);
  EXPECT_NEAR(mid.y, 0.0, 1e-15);
  EXPECT_NEAR(top.y, 2.0 / 3.0, 1e-15);
  EXPECT_NEAR(bottom_right.x, 0.1, 1e-15);
  EXPECT_NEAR(bottom_right.y, -2.0 / 3.0, 1e-15);
}

// Besides the inactive and default boxes, the list holds a point, a box with x_min above x_max,
// one with a NaN bound and one of infinite width. The comparison includes centre and extents, so a
// refused box must not be stored even in part.
TEST(ViewCamera, FitToBoxRefusesInactiveOrBrokenBoxes) {
  CBox3D inactive(-5, 25, 10, 210, -2, 2);
  inactive.is_active = false;
  const CBox3D cases[] = {inactive,
                          CBox3D(),
                          CBox3D(0, 0, 0, 0, 0, 0),
                          CBox3D(25, -5, 10, 210, -2, 2),
                          CBox3D(-5, 25, 10, kNaN, -2, 2),
                          CBox3D(-kInf, kInf, 10, 210, -2, 2)};
  for (const CBox3D& box : cases) {
    CViewCamera camera;
    const CViewCamera before = camera;
    EXPECT_FALSE(camera.FitToExtents(box));
    ExpectSameCamera(camera, before);
  }
}

// Hamilton product of quaternions given as (x, y, z, w).
void QuatMultiply(const double a[4], const double b[4], double out[4]) {
  // The bracketed terms are the cross product a x b. Their sign fixes the order: the product a * b
  // applies b's turn first, then a's, which is what lets qx * qz stand for theta about z followed
  // by phi about x.
  out[0] = a[3] * b[0] + b[3] * a[0] + (a[1] * b[2] - a[2] * b[1]);
  out[1] = a[3] * b[1] + b[3] * a[1] + (a[2] * b[0] - a[0] * b[2]);
  out[2] = a[3] * b[2] + b[3] * a[2] + (a[0] * b[1] - a[1] * b[0]);
  out[3] = a[3] * b[3] - (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
}

TEST(ViewCamera, RotationMatricesOfTheThreeModes) {
  const double pi = 3.14159265358979323846;
  CViewCamera camera;
  double rot[9];

  // Mode 0 at theta 0 is exactly the identity, and a quarter turn maps x to y.
  camera.RotationMatrix(rot);
  // Entries 0, 4 and 8 are the diagonal of the 3 x 3 matrix. Exact equality holds because cos 0 is
  // 1 and sin 0 is 0.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(rot[i], (i % 4 == 0) ? 1.0 : 0.0) << i;
  camera.theta = pi / 2;
  camera.RotationMatrix(rot);
  // Row-major with column vectors: (1, 0, 0) picks out the first column and becomes (0, 1, 0). A
  // transposed result would turn the other way and fail here.
  const double quarter[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(rot[i], quarter[i], 1e-15) << i;

  // Mode 1 is theta about z then phi about x; mode 2 with the quaternion of the same
  // two turns (q_x(phi) q_z(theta)) must give the same matrix. Both against Rx * Rz.
  const double angles[][2] = {{0.0, -1.0471975333333332}, {0.7, 0.3}, {-2.5, 1.9}, {pi, pi / 2}};
  for (const auto& angle : angles) {
    const double theta = angle[0], phi = angle[1];
    SCOPED_TRACE(testing::Message() << "theta " << theta << " phi " << phi);
    const double rz[9] = {std::cos(theta), -std::sin(theta), 0, std::sin(theta), std::cos(theta), 0, 0, 0, 1};
    const double rx[9] = {1, 0, 0, 0, std::cos(phi), -std::sin(phi), 0, std::sin(phi), std::cos(phi)};
    double expected[9];
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        expected[r * 3 + c] = 0;
        // Rx * Rz with column vectors turns about z first. The reverse product would agree only in
        // special cases such as theta 0, so the pairs with both angles non-zero are the ones that
        // catch a swapped order.
        for (int k = 0; k < 3; ++k) expected[r * 3 + c] += rx[r * 3 + k] * rz[k * 3 + c];
      }
    }
    CViewCamera two_angles;
    ASSERT_TRUE(two_angles.SetRotationMode(Com::View::ROT_TWO_ANGLES));
    two_angles.theta = theta;
    two_angles.phi = phi;
    two_angles.RotationMatrix(rot);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(rot[i], expected[i], 1e-15) << "mode 1, " << i;

    // A unit quaternion holds the sine and cosine of half the turning angle.
    const double qx[4] = {std::sin(phi / 2), 0, 0, std::cos(phi / 2)};
    const double qz[4] = {0, 0, std::sin(theta / 2), std::cos(theta / 2)};
    double q[4];
    QuatMultiply(qx, qz, q);
    CViewCamera quaternion;
    ASSERT_TRUE(quaternion.SetRotationMode(Com::View::ROT_QUATERNION));
    quaternion.quat = Com::View::CQuatRot(q[0], q[1], q[2], q[3]);
    quaternion.RotationMatrix(rot);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(rot[i], expected[i], 1e-15) << "mode 2, " << i;
  }

  // Unknown modes are refused; if written directly they rotate nothing.
  EXPECT_FALSE(camera.SetRotationMode(3));
  EXPECT_EQ(camera.rot_mode, Com::View::ROT_VIEW_AXIS);
  // Theta is still a quarter turn from above, so an identity matrix here comes from the unknown
  // mode and not from a zero angle.
  camera.rot_mode = 7;
  camera.RotationMatrix(rot);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(rot[i], (i % 4 == 0) ? 1.0 : 0.0) << i;
}

// The half height of the box is half_height * scale = 150 * 2 = 300, and the half width is that
// times the aspect, 300 * 0.5 = 150. In the matrix these become 2 / 300 = 1/150 across and 2 / 600
// = 1/300 up. Near and far are symmetric about zero, so the depth entry is -2 / 1800 = -1/900 and
// no translation appears.
TEST(ViewCamera, OrthographicProjectionNumbersAndMatrix) {
  CViewCamera camera;
  camera.half_height = 150;
  camera.scale = 2;
  camera.aspect = 0.5;
  const Com::View::CProjectionNumbers p = camera.ProjectionNumbers();
  EXPECT_FALSE(p.is_perspective);
  EXPECT_EQ(p.left, -150.0);
  EXPECT_EQ(p.right, 150.0);
  EXPECT_EQ(p.bottom, -300.0);
  EXPECT_EQ(p.top, 300.0);
  EXPECT_EQ(p.near_z, -900.0);
  EXPECT_EQ(p.far_z, 900.0);

  double m[16];
  camera.ProjectionMatrix(m);
  const double expected[16] = {1.0 / 150, 0, 0, 0, 0, 1.0 / 300, 0, 0, 0, 0, -1.0 / 900, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(m[i], expected[i]) << i;
}

TEST(ViewCamera, PerspectiveProjectionNumbersAndMatrix) {
  CViewCamera camera;
  camera.is_perspective = true;
  camera.aspect = 1.5;
  camera.depth = 4;
  camera.eye_dist = 600;
  const Com::View::CProjectionNumbers p = camera.ProjectionNumbers();
  EXPECT_TRUE(p.is_perspective);
  // The angle is 3.1415926 / 6 and the factor 180 / 3.1415926, so the shortened pi cancels and the
  // product is 30 degrees to rounding. Using an exact pi in one of the two would break the next
  // check.
  EXPECT_EQ(p.fovy_degrees, 0.5235987666666666 * 57.295780490442965);
  EXPECT_NEAR(p.fovy_degrees, 30.0, 1e-12);
  EXPECT_EQ(p.aspect, 1.5);
  EXPECT_EQ(p.near_z, 0.001);
  EXPECT_EQ(p.far_z, 2 * 600.0 + 20 * 4.0 + 100);

  // gluPerspective's matrix for 30 degrees: cot(15 degrees) = 2 + sqrt(3).
  double m[16];
  camera.ProjectionMatrix(m);
  const double cot = 2.0 + std::sqrt(3.0);
  // The far plane for these settings is 2 * 600 + 20 * 4 + 100 = 1380. The -1 in the column-major
  // matrix copies minus the eye z into the fourth coordinate, which drives the perspective divide.
  const double n = 0.001, f = 1380.0;
  const double expected[16] = {
      cot / 1.5, 0, 0, 0, 0, cot, 0, 0, 0, 0, -(f + n) / (f - n), -1, 0, 0, -2 * n * f / (f - n), 0};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-12) << i;
}

TEST(ViewCamera, ViewTransformTranslatesRotatesAndCentres) {
  CViewCamera camera;
  camera.center = CVector3D(15, 100, 2);
  camera.half_height = 150;
  camera.aspect = 0.5;
  camera.pan_x = 0.2;
  camera.pan_y = -0.4;
  camera.theta = 0.3;
  double rot[9];
  camera.RotationMatrix(rot);

  // Orthographic: the centre lands on the pan offset, and the rotated world x axis
  // (R^T e_x) on one unit beside it.
  const CVector3D c = ToEye(camera, camera.center);
  // Pan is measured in half views: x moves by 0.2 * 0.5 * 150 = 15 and y by -0.4 * 150 = -60 eye
  // units.
  EXPECT_NEAR(c.x, 0.2 * 0.5 * 150, 1e-12);
  EXPECT_NEAR(c.y, -0.4 * 150, 1e-12);
  EXPECT_NEAR(c.z, 0.0, 1e-12);
  // The first row of the row-major rotation is R^T e_x. Rotating it gives e_x again, so the point
  // must appear exactly one unit to the right of the centre.
  const CVector3D along = ToEye(camera, CVector3D(15 + rot[0], 100 + rot[1], 2 + rot[2]));
  EXPECT_NEAR(along.x - c.x, 1.0, 1e-12);
  EXPECT_NEAR(along.y - c.y, 0.0, 1e-12);

  // Perspective: the centre sits eye_dist in front of the eye; the pan is not used.
  camera.is_perspective = true;
  camera.eye_dist = 640;
  // The pan set above is still 0.2 and -0.4, so zero x and y show that it has no effect here. The
  // z is negative because the eye looks down its negative z axis.
  const CVector3D e = ToEye(camera, camera.center);
  EXPECT_NEAR(e.x, 0.0, 1e-12);
  EXPECT_NEAR(e.y, 0.0, 1e-12);
  EXPECT_NEAR(e.z, -640.0, 1e-12);
}

// Window x maps to 2 * x / width - 1, so 420 gives 840 / 700 - 1 = 0.2. Window y counts downwards
// while the normalised y points up, so its sign is flipped: the top-left pixel (0, 0) becomes (-1,
// 1).
TEST(ViewCamera, NormalizedViewPointOfA700PixelView) {
  struct Case {
    int x, y;
    double nx, ny;
  };
  const Case cases[] = {{350, 350, 0, 0}, {0, 0, -1, 1}, {700, 700, 1, -1}, {420, 350, 0.2, 0}};
  for (const Case& c : cases) {
    double nx = 9, ny = 9;
    ASSERT_TRUE(Com::View::NormalizedViewPoint(c.x, c.y, 700, 700, nx, ny));
    EXPECT_DOUBLE_EQ(nx, c.nx) << c.x;
    EXPECT_DOUBLE_EQ(ny, c.ny) << c.y;
  }
  // A view with no width or height cannot be normalised. The preset 9 must survive both refusals.
  double nx = 9, ny = 9;
  EXPECT_FALSE(Com::View::NormalizedViewPoint(10, 10, 0, 700, nx, ny));
  EXPECT_FALSE(Com::View::NormalizedViewPoint(10, 10, 700, 0, nx, ny));
  EXPECT_EQ(nx, 9.0);
  EXPECT_EQ(ny, 9.0);
}

TEST(ViewCamera, WorldPointFromNormalizedIsTheDragMapping) {
  struct Case {
    double theta, pan_x, pan_y, scale, aspect, u, v;
  };
  const Case cases[] = {
      {0.0, 0.0, 0.0, 1.0, 1.0, 0.5, -0.25},
      {0.0, 0.2, -0.1, 1.0, 1.0, 1.0, 1.0},
      {0.4, 0.1, 0.3, 2.0, 0.7, -0.6, 0.8},
      {-1.2, -0.5, 0.0, 0.5, 1.3, 0.1, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "theta " << c.theta << " u " << c.u << " v " << c.v);
    CViewCamera camera;
    camera.center = CVector3D(15, 100, 0);
    camera.half_height = 150;
    camera.theta = c.theta;
    camera.pan_x = c.pan_x;
    camera.pan_y = c.pan_y;
    camera.scale = c.scale;
    camera.aspect = c.aspect;
    // The shell's drag mapping, term by term.
    const double a = c.aspect, h = 150, s = c.scale;
    // Undoes the projection scale and the pan, then the lines below turn back by theta and add the
    // centre. First case: X = 0.5 and Y = -0.25 give x = 150 * 0.5 + 15 = 90 and y = 150 * -0.25 +
    // 100 = 62.5.
    const double X = s * c.u - c.pan_x, Y = s * c.v - c.pan_y;
    const double x = a * h * X * std::cos(c.theta) + h * Y * std::sin(c.theta) + 15;
    const double y = -a * h * X * std::sin(c.theta) + h * Y * std::cos(c.theta) + 100;
    const CVector3D world = camera.WorldPointFromNormalized(c.u, c.v);
    EXPECT_DOUBLE_EQ(world.x, x);
    EXPECT_DOUBLE_EQ(world.y, y);
    // Mode 0 turns about z, so the plane through the centre keeps the centre's z of 0.
    EXPECT_EQ(world.z, 0.0);
  }
}

// A round trip: the world point found for a normalised position must project back onto that
// position. Angles and quaternion are all set for every mode, so reading the wrong one for the
// current mode would also be noticed.
TEST(ViewCamera, WorldPointFromNormalizedLandsUnderThePointerInEveryMode) {
  for (int mode = 0; mode < 3; ++mode) {
    for (bool perspective : {false, true}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " perspective " << perspective);
      CViewCamera camera;
      camera.SetRotationMode(mode);
      camera.theta = 0.6;
      camera.phi = -0.9;
      camera.quat = Com::View::CQuatRot(0.5, 0.5, -0.5, 0.5);
      camera.is_perspective = perspective;
      camera.aspect = 1.4;
      ASSERT_TRUE(camera.FitToExtents(CBox3D(0, 30, 0, 200, -2, 2)));
      // Pan and scale have to follow the fit, which would reset them.
      camera.pan_x = 0.15;
      camera.pan_y = -0.3;
      camera.scale = 1.7;
      for (const double uv : {-0.8, 0.0, 0.45}) {
        const CVector3D ndc = ToNdc(camera, camera.WorldPointFromNormalized(uv, -uv / 2));
        EXPECT_NEAR(ndc.x, uv, 1e-12);
        EXPECT_NEAR(ndc.y, -uv / 2, 1e-12);
      }
    }
  }
}

TEST(ViewCamera, PanBy70PixelsKeepsThePointUnderThePointer) {
  for (const double scale : {1.0, 2.5}) {
    SCOPED_TRACE(scale);
    CViewCamera camera;
    ASSERT_TRUE(camera.FitToExtents(CBox3D(0, 30, 0, 200, 0, 0)));
    ASSERT_TRUE(camera.SetScale(scale));
    double prev_x, prev_y, nx, ny;
    ASSERT_TRUE(Com::View::NormalizedViewPoint(300, 200, 700, 700, prev_x, prev_y));
    ASSERT_TRUE(Com::View::NormalizedViewPoint(370, 200, 700, 700, nx, ny));
    // Taken before the pan, since this is the point that has to stay under the pointer.
    const CVector3D grabbed = camera.WorldPointFromNormalized(prev_x, prev_y);
    camera.PanByNormalized(nx - prev_x, ny - prev_y);
    // A move of 70 of 700 pixels is 0.2 in normalised units. The world mapping uses scale * u -
    // pan, so the pan must grow by 0.2 * scale (0.5 at scale 2.5) to cancel the pointer's
    // movement.
    EXPECT_NEAR(camera.pan_x, 0.2 * scale, 1e-15);
    EXPECT_EQ(camera.pan_y, 0.0);
    const CVector3D now = camera.WorldPointFromNormalized(nx, ny);
    EXPECT_NEAR(now.x, grabbed.x, 1e-12);
    EXPECT_NEAR(now.y, grabbed.y, 1e-12);
  }
}

TEST(ViewCamera, SettersRefuseNonPositiveOrNonFiniteValues) {
  CViewCamera camera;
  for (const double bad : {0.0, -1.0, kNaN, kInf}) {
    EXPECT_FALSE(camera.SetScale(bad));
    EXPECT_FALSE(camera.SetAspect(bad));
  }
  // The refused values must leave the initial 1 in place; the accepted ones are then stored
  // exactly.
  EXPECT_EQ(camera.scale, 1.0);
  EXPECT_EQ(camera.aspect, 1.0);
  EXPECT_TRUE(camera.SetScale(0.5));
  EXPECT_TRUE(camera.SetAspect(700.0 / 233.0));
  EXPECT_EQ(camera.scale, 0.5);
  EXPECT_EQ(camera.aspect, 700.0 / 233.0);
}

TEST(ViewCamera, UnProjectAgreesWithGluUnProject) {
  // A pane that starts 233 pixels above the window's bottom. Window y counts from the bottom, so y
  // = 300 is 67 pixels into the pane, and x = 120 is normalised 240 / 300 - 1 = -0.2. Forgetting
  // the viewport's origin would give a different y.
  const int viewport[4] = {0, 233, 300, 233};
  for (bool perspective : {false, true}) {
    SCOPED_TRACE(perspective);
    CViewCamera camera;
    camera.SetRotationMode(Com::View::ROT_TWO_ANGLES);
    camera.theta = 0.4;
    camera.is_perspective = perspective;
    camera.aspect = 300.0 / 233.0;
    ASSERT_TRUE(camera.FitToExtents(CBox3D(-15, 15, -100, 100, -2, 2)));
    double projection[16], view[16];
    camera.ProjectionMatrix(projection);
    camera.ViewMatrix(view);
    for (const double win_z : {0.1, 0.5, 0.9}) {
      CVector3D ours;
      ASSERT_TRUE(camera.UnProjectWindowPoint(120, 300, win_z, viewport, ours));
      double x, y, z;
      ASSERT_EQ(gluUnProject(120, 300, win_z, view, projection, viewport, &x, &y, &z), GL_TRUE);
      // The allowance grows with the size of the coordinates, because both inversions round
      // relative to the magnitudes involved.
      const double tolerance = 1e-9 * (1 + std::fabs(x) + std::fabs(y) + std::fabs(z));
      EXPECT_NEAR(ours.x, x, tolerance);
      EXPECT_NEAR(ours.y, y, tolerance);
      EXPECT_NEAR(ours.z, z, tolerance);
    }
  }
  CViewCamera camera;
  CVector3D untouched(1, 2, 3);
  // A viewport of zero width, which leaves no way to normalise x.
  const int empty[4] = {0, 0, 0, 100};
  EXPECT_FALSE(camera.UnProjectWindowPoint(0, 0, 0.5, empty, untouched));
  camera.center.x = kNaN;  // a broken camera has no matrix to invert
  EXPECT_FALSE(camera.UnProjectWindowPoint(0, 0, 0.5, viewport, untouched));
  EXPECT_EQ(untouched.x, 1.0);
}

}  // namespace
