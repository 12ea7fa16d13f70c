/*
 * Checks how pixels in the main view become normalised and world points, and how a drag moves the
 * camera. Both camera tests start from the same fitted camera and take their view size from the
 * panel layout of a 1000 x 700 window. The last test covers a window that leaves no main view.
 */
#include <gtest/gtest.h>

#include "app/shell/PanelLayout.h"
#include "view/ViewCamera.h"

namespace {

// The main camera as the shell has it for the initial 30 x 200 bar in a 1000 x 700 window.
Com::View::CViewCamera BarCamera() {
  Com::View::CViewCamera camera;
  EXPECT_TRUE(camera.FitToExtents(Com::View::CBox3D(-15, 15, -100, 100, 0, 0)));
  EXPECT_TRUE(camera.SetAspect(ComputePanelLayout(1000, 700).main_aspect));
  return camera;
}

bool MainViewPoint(int x, int y, double& nx, double& ny) {
  const PanelLayout layout = ComputePanelLayout(1000, 700);
  return Com::View::NormalizedViewPoint(x, y, layout.main_view.width, layout.main_view.height, nx, ny);
}

}  // namespace

TEST(PointerMapping, PixelsToNormalisedAndWorldPoints) {
  const struct {
    int x, y;
    double nx, ny, world_x, world_y;
  } cases[] = {
      {350, 350, 0, 0, 0, 0},
      {0, 0, -1, 1, -150, 150},
      {700, 700, 1, -1, 150, -150},
      {420, 315, 0.2, 0.1, 30, 15},
  };
  const Com::View::CViewCamera camera = BarCamera();
  // The fit leaves room around the bar: 1.5 times its half-length of 100.
  EXPECT_EQ(camera.half_height, 150.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    double nx = 9, ny = 9;
    ASSERT_TRUE(MainViewPoint(c.x, c.y, nx, ny));
    EXPECT_DOUBLE_EQ(nx, c.nx);
    EXPECT_DOUBLE_EQ(ny, c.ny);
    // Pixel (420, 315) in the 700 x 700 view gives 420 / 350 - 1 = 0.2 and 1 - 315 / 350 = 0.1;
    // times the half-height 150, that is (30, 15).
    const Com::CVector3D world = camera.WorldPointFromNormalized(nx, ny);
    EXPECT_NEAR(world.x, c.world_x, 1e-12);
    EXPECT_NEAR(world.y, c.world_y, 1e-12);
  }
}

TEST(PointerMapping, MiddleDragPanKeepsThePointUnderThePointer) {
  Com::View::CViewCamera camera = BarCamera();
  double x0, y0, x1, y1;
  ASSERT_TRUE(MainViewPoint(300, 200, x0, y0));
  ASSERT_TRUE(MainViewPoint(370, 200, x1, y1));  // 70 pixels to the right
  const Com::CVector3D before = camera.WorldPointFromNormalized(x0, y0);
  camera.PanByNormalized(x1 - x0, y1 - y0);
  // 70 of 700 pixels is a tenth of the view, or 0.2 of the normalised range from -1 to 1.
  EXPECT_DOUBLE_EQ(camera.pan_x, 0.2);
  EXPECT_EQ(camera.pan_y, 0.0);
  const Com::CVector3D after = camera.WorldPointFromNormalized(x1, y1);
  EXPECT_NEAR(after.x, before.x, 1e-12);
  EXPECT_NEAR(after.y, before.y, 1e-12);
}

TEST(PointerMapping, NoMainViewNoPoint) {
  double nx = 5, ny = 6;
  const PanelLayout layout = ComputePanelLayout(250, 700);
  EXPECT_FALSE(Com::View::NormalizedViewPoint(10, 10, layout.main_view.width, layout.main_view.height, nx, ny));
  // A refused conversion must not write its outputs.
  EXPECT_EQ(nx, 5);
  EXPECT_EQ(ny, 6);
}
