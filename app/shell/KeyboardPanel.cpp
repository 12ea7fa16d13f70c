#include "app/shell/KeyboardPanel.h"

#include <GL/gl.h>

#include "tuning/Semitone.h"

namespace {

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
  glOrtho(-0.05, 0.75, -0.05, 1.05, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();

  // Outline and key borders first: the filled keys are pushed back by the
  // polygon offset, so these lines stay in front of them.
  glColor3d(0.0, 0.0, 0.0);
  glBegin(GL_LINES);
  glVertex2d(0.0, 0.0), glVertex2d(0.7, 0.0);
  glVertex2d(0.0, 1.0), glVertex2d(0.7, 1.0);
  glVertex2d(0.0, 0.0), glVertex2d(0.0, 1.0);
  for (int k = 1; k <= 7; ++k) {
    glVertex2d(0.1 * k, 0.0);
    glVertex2d(0.1 * k, 1.0);
  }
  glEnd();

  for (int k = 0; k < 7; ++k) {
    if (semitone == Tuning::kWhiteKeySemitones[k])
      glColor3d(1.0, 0.9, 0.2);
    else
      glColor3d(0.95, 1.0, 1.0);
    FilledQuad(0.1 * k, 0.0, 0.1 * (k + 1), 1.0);
  }

  glTranslated(0.0, 0.0, 0.2);  // black keys in front of the white ones
  for (const Tuning::BlackKey& key : Tuning::kBlackKeys) {
    if (semitone == key.semitone)
      glColor3d(0.8, 0.8, 0.0);
    else
      glColor3d(0.0, 0.0, 0.0);
    FilledQuad(key.x_min, 0.5, key.x_max, 1.0);
  }
  glTranslated(0.0, 0.0, -0.2);

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}
