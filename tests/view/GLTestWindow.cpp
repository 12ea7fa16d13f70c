/*
 * Gives view tests a GL context, a known starting frame, single-pixel readback and a leftover
 * texture state. MakeTestWindowCurrent has to succeed first, since the other functions act on
 * whichever context is current.
 */
#include "tests/view/GLTestWindow.h"

#include <GL/freeglut.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define TARNWICK_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define TARNWICK_HAS_LSAN 1
#endif
#endif

namespace ViewTest {

bool MakeTestWindowCurrent() {
  // Checked before glutInit, which ends the process when it cannot open a display.
  if (std::getenv("DISPLAY") == nullptr) return false;
  // Kept between calls, since GLUT may be initialised only once; 0 means no window yet, as GLUT
  // numbers windows from 1.
  static int window = 0;
  if (window == 0) {
#ifdef TARNWICK_HAS_LSAN
    __lsan_disable();
#endif
    int argc = 1;
    char name[] = "view_tests";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(kWindowSize, kWindowSize);
    window = glutCreateWindow("view_tests");
  }
  glutSetWindow(window);
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
  glViewport(0, 0, kWindowSize, kWindowSize);
  return true;
}

void BeginOrthoFrame(double left, double right, double bottom, double top, double near_z, double far_z) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(left, right, bottom, top, near_z, far_z);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

unsigned ReadPixel(int x, int y) {
  unsigned char rgb[3] = {0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  // Red ends up in the high byte: 204, 204, 204 gives 0xCCCCCC.
  return (static_cast<unsigned>(rgb[0]) << 16) | (static_cast<unsigned>(rgb[1]) << 8) | rgb[2];
}

CRedTextureOn::CRedTextureOn() : texture(0) {
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const unsigned char red[4] = {255, 0, 0, 255};
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
  glEnable(GL_TEXTURE_2D);
}

// Unbinds the texture and leaves texturing off, whatever its state was before the constructor.
CRedTextureOn::~CRedTextureOn() {
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &texture);
}

}  // namespace ViewTest
