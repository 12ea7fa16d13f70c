#include "app/shell/KeyboardPanel.h"

#include <GL/gl.h>

#include "tuning/Semitone.h"

namespace {

// The keyboard in its own units: seven white keys 0.1 wide and 1 high, the
// black keys on the upper half, with a margin of 0.05 around it all.
constexpr int kWhiteKeyCount = 7;
constexpr double kWhiteKeyWidth = 0.1;
constexpr double kKeyboardWidth = 0.7;  // the seven white keys
constexpr double kKeyboardHeight = 1.0;
constexpr double kBlackKeyBottom = 0.5;
constexpr double kMargin = 0.05;
// The black keys are drawn this much nearer the eye than the white ones, so
// that they cover them where they overlap.
constexpr double kBlackKeyLift = 0.2;

// Key colours: the lit key yellow, darker on a black key so both read as lit.
constexpr double kLitWhite[3] = {1.0, 0.9, 0.2};
constexpr double kPlainWhite[3] = {0.95, 1.0, 1.0};
constexpr double kLitBlack[3] = {0.8, 0.8, 0.0};
constexpr double kPlainBlack[3] = {0.0, 0.0, 0.0};

void FilledQuad(double x0, double y0, double x1, double y1) {
  glBegin(GL_QUADS);
  glVertex2d(x0, y0);
  glVertex2d(x1, y0);
  glVertex2d(x1, y1);
  glVertex2d(x0, y1);
  glEnd();
}

}  // namespace

void DrawKeyboardPanel(int semitone) {
  // Texturing is left on for the picture panel; the keys are plain colours.
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(-kMargin, kKeyboardWidth + kMargin, -kMargin, kKeyboardHeight + kMargin, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();

  // Outline and key borders first: the filled keys are pushed back by the
  // polygon offset, so these lines stay in front of them.
  glColor3d(0.0, 0.0, 0.0);
  glBegin(GL_LINES);
  glVertex2d(0.0, 0.0), glVertex2d(kKeyboardWidth, 0.0);
  glVertex2d(0.0, kKeyboardHeight), glVertex2d(kKeyboardWidth, kKeyboardHeight);
  glVertex2d(0.0, 0.0), glVertex2d(0.0, kKeyboardHeight);
  for (int k = 1; k <= kWhiteKeyCount; ++k) {
    glVertex2d(kWhiteKeyWidth * k, 0.0);
    glVertex2d(kWhiteKeyWidth * k, kKeyboardHeight);
  }
  glEnd();

  for (int k = 0; k < kWhiteKeyCount; ++k) {
    glColor3dv(semitone == Tuning::kWhiteKeySemitones[k] ? kLitWhite : kPlainWhite);
    FilledQuad(kWhiteKeyWidth * k, 0.0, kWhiteKeyWidth * (k + 1), kKeyboardHeight);
  }

  glTranslated(0.0, 0.0, kBlackKeyLift);
  for (const Tuning::BlackKey& key : Tuning::kBlackKeys) {
    glColor3dv(semitone == key.semitone ? kLitBlack : kPlainBlack);
    FilledQuad(key.x_min, kBlackKeyBottom, key.x_max, kKeyboardHeight);
  }
  glTranslated(0.0, 0.0, -kBlackKeyLift);

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}
