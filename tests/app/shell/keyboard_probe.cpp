// keyboard_probe: the keyboard as drawn. For every semitone 0..11 it draws the
// keyboard panel into a 300 x 233 window (the panel's size in the program's
// window) and checks the lit pixels: one key, where that key is drawn on a
// one-octave keyboard starting at the class of 440 Hz. A white key is lit over
// its own column; a black key is lit in the upper half, centred on the line
// between its two white neighbours (the semitones below and above it). The
// expected places follow from the musical layout alone, not from the code's
// key table. Prints one line per semitone; exit status 1 on any mismatch.
// Runs on an X server (the desktop tests' private Xvfb).
#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/shell/KeyboardPanel.h"

namespace {

constexpr int kWidth = 300, kHeight = 233;
const int kWhiteSemitones[7] = {0, 2, 4, 5, 7, 9, 11};  // A B C# D E F# G#

// Pixel column of keyboard coordinate x (the panel's projection -0.05 .. 0.75).
double ColumnOf(double x) { return (x + 0.05) / 0.8 * kWidth; }
double RowOf(double y) { return (y + 0.05) / 1.1 * kHeight; }  // from the bottom

bool IsLit(const unsigned char* p) {
  const bool white_lit = p[0] > 240 && std::abs(p[1] - 230) < 4 && std::abs(p[2] - 51) < 4;
  const bool black_lit = std::abs(p[0] - 204) < 4 && std::abs(p[1] - 204) < 4 && p[2] < 4;
  return white_lit || black_lit;
}

int failures = 0;

void Check(int semitone) {
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.1f, 4.0f);
  DrawKeyboardPanel(semitone);
  glFinish();
  std::vector<unsigned char> rgb(kWidth * kHeight * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  int x0 = kWidth, x1 = -1, y0 = kHeight, y1 = -1, count = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (IsLit(&rgb[(y * kWidth + x) * 3])) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y), ++count;
      }
  // Where the key belongs.
  double want_x0, want_x1, want_y0, want_y1;
  int white = -1;
  for (int k = 0; k < 7; ++k)
    if (kWhiteSemitones[k] == semitone) white = k;
  if (white >= 0) {
    want_x0 = ColumnOf(0.1 * white), want_x1 = ColumnOf(0.1 * (white + 1));
    want_y0 = RowOf(0.0), want_y1 = RowOf(1.0);
  } else {
    int below = -1;  // the white key a semitone down
    for (int k = 0; k < 7; ++k)
      if (kWhiteSemitones[k] == semitone - 1) below = k;
    const double centre = 0.1 * (below + 1);  // the line between it and the next white key
    want_x0 = ColumnOf(centre - 0.03), want_x1 = ColumnOf(centre + 0.03);
    want_y0 = RowOf(0.5), want_y1 = RowOf(1.0);
  }
  // Within two pixels of its edges (borders and rounding), and filling its box.
  const bool ok = count > 0 && std::fabs(x0 - want_x0) <= 2.5 && std::fabs(x1 + 1 - want_x1) <= 2.5 &&
                  std::fabs(y0 - want_y0) <= 2.5 && std::fabs(y1 + 1 - want_y1) <= 2.5 &&
                  count >= 0.5 * (want_x1 - want_x0) * (want_y1 - want_y0);
  std::printf("semitone %2d %s: lit x %d..%d y %d..%d (%d pixels), expected x %.1f..%.1f y %.1f..%.1f\n", semitone,
              ok ? "ok" : "WRONG", x0, x1 + 1, y0, y1 + 1, count, want_x0, want_x1, want_y0, want_y1);
  if (!ok) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  glutInit(&argc, argv);
  glutInitWindowSize(kWidth, kHeight);
  glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE | GLUT_DEPTH);
  glutCreateWindow("keyboard probe");
  for (int semitone = 0; semitone < 12; ++semitone) Check(semitone);
  return failures == 0 ? 0 : 1;
}
