#ifndef TARNWICK_TESTS_VIEW_GLTESTWINDOW_H
#define TARNWICK_TESTS_VIEW_GLTESTWINDOW_H

namespace ViewTest {

// Size of the test window, in pixels (square).
constexpr int kWindowSize = 700;

// Makes the process's one GL test window current: created on the first call,
// kWindowSize x kWindowSize, RGB with depth, double-buffered (tests draw into the
// back buffer and read it back, which needs no mapped window). The viewport is
// the whole window. False when there is no X display: the caller skips. Once GL
// is in use the process stops checking for leaks, since the software GL driver
// keeps allocations until exit.
bool MakeTestWindowCurrent();

// Starts a frame: projection = glOrtho(left, right, bottom, top, near_z, far_z),
// model-view = identity, colour (white) and depth cleared.
void BeginOrthoFrame(double left, double right, double bottom, double top, double near_z, double far_z);

// Colour of back-buffer pixel (x, y), counted from the bottom-left, as 0xRRGGBB.
unsigned ReadPixel(int x, int y);

// While it lives, 2D texturing is on with a 1 x 1 red texture bound, as the
// shell's picture panel leaves it for the next frame: a drawer that does not switch
// texturing off itself draws tinted. Needs the test window current.
class CRedTextureOn {
 public:
  CRedTextureOn();
  ~CRedTextureOn();
  CRedTextureOn(const CRedTextureOn&) = delete;
  CRedTextureOn& operator=(const CRedTextureOn&) = delete;

 private:
  unsigned texture;
};

}  // namespace ViewTest

#endif
