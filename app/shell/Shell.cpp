#include "app/shell/Shell.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
// The analysis global below prints while it is constructed, before main: the
// standard streams must be set up first, which including <iostream> in this file
// guarantees (its initialiser runs before this file's globals).
#include <iostream>
#include <vector>

#include "app/shell/Clock.h"
#include "app/shell/KeyboardPanel.h"
#include "app/shell/PanelLayout.h"
#include "app/shell/PpmReader.h"
#include "app/shell/Readout.h"
#include "tuning/Semitone.h"
#include "app/shell/ShellGlobals.h"
#include "app/shell/Tone.h"
#include "app/shell/ToneRule.h"

CAnalysisResponsive_SolidEigen3DExt Analysis;
Com::View::CViewCamera MainCamera;
Com::View::CViewCamera PanelCamera;

int WindowWidth = 0, WindowHeight = 0;
int FrameCount = 0;
int LastFpsTime = 0;
char FpsText[32] = "";
long long LastInteractionClock = 0;
long long LastBeepClock = 0;
int PanelAngle = 0;
GLuint TextureName = 0;
int CurrentButton = 0;
double PrevX = 0.0, PrevY = 0.0;

namespace {

constexpr int kPictureSide = 256;
constexpr unsigned char kNeutralGrey = 128;
constexpr const char* kPictureFile = "cancel.ppm";
// The key that switches the analysis between its linear elements and the
// accuracy mode, and the status line that says which is on.
constexpr unsigned char kAccuracyKey = 'a';
constexpr const char* kLinearModeText = "linear elements";
constexpr const char* kAccuracyModeText = "accuracy mode";

// RGB bytes of the top-panel picture, rows bottom-up.
unsigned char PictureBuffer[kPictureSide * kPictureSide * 3] = {};
bool IsFirstDisplay = true;

// The picture from cancel.ppm; a plain neutral grey (still a working reset
// button) when the file is missing, unreadable or not 256 x 256.
void LoadPicture() {
  int width = 0, height = 0;
  std::vector<unsigned char> bytes;
  if (ReadPPM(kPictureFile, width, height, bytes) && width == kPictureSide && height == kPictureSide) {
    for (size_t i = 0; i < sizeof PictureBuffer; ++i) PictureBuffer[i] = bytes[i];
  } else {
    for (unsigned char& byte : PictureBuffer) byte = kNeutralGrey;
  }
}

void UploadPicture() {
  glEnable(GL_TEXTURE_2D);
  glGenTextures(1, &TextureName);
  glBindTexture(GL_TEXTURE_2D, TextureName);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, kPictureSide, kPictureSide, 0, GL_RGB, GL_UNSIGNED_BYTE, PictureBuffer);
}

void SetViewport(const Viewport& v) { glViewport(v.x, v.y, v.width, v.height); }

void PushIdentityMatrices() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void PopMatrices() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

// While the mouse was used within the last second: 15 ms of the pitch, at most every 100 ms.
void SoundPitch() {
  const long long now = ClockMs();
  if (IsFirstDisplay) {
    LastBeepClock = now;
    IsFirstDisplay = false;
  }
  if (!ShouldSoundTone(now, LastInteractionClock, LastBeepClock)) return;
  // A frequency that is not a positive finite number is never sounded.
  const double frequency = TonePitch();  // the settled pitch, never an unconverged estimate
  if (std::isfinite(frequency) && frequency > 0.0) Beep(std::trunc(frequency), kToneDurationMs);
  LastBeepClock = ClockMs();
}

void DrawMainView(const PanelLayout& layout) {
  SetViewport(layout.main_view);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  MainCamera.ApplyProjection();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  MainCamera.ApplyViewTransform();
  Analysis.DrawView(VIEW_OUTLINE);
}

void DrawMiddlePanel(const PanelLayout& layout) {
  SetViewport(layout.middle_panel);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  PanelCamera.ApplyProjection();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  PanelCamera.ApplyViewTransform();
  TurnSolidPanel();
  glRotated(PanelAngle, 0.0, 1.0, 0.0);
  Analysis.DrawView(VIEW_SOLID);
  glPopMatrix();
  PanelAngle = (PanelAngle + 1) % 360;  // the same picture, and no overflow in a long run
}

void DrawPicturePanel(const PanelLayout& layout) {
  SetViewport(layout.top_panel);
  glEnable(GL_TEXTURE_2D);
  glColor3d(1.0, 1.0, 1.0);
  PushIdentityMatrices();
  glMatrixMode(GL_PROJECTION);
  glOrtho(-1, 1, -1, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, TextureName);
  glBegin(GL_POLYGON);
  glTexCoord2d(0, 0), glVertex2d(-0.9, -0.9);
  glTexCoord2d(0, 1), glVertex2d(-0.9, 0.9);
  glTexCoord2d(1, 1), glVertex2d(0.9, 0.9);
  glTexCoord2d(1, 0), glVertex2d(0.9, -0.9);
  glEnd();
  PopMatrices();
  // Texturing stays enabled: the drawers switch it off before they draw.
}

void DrawSeparators(const PanelLayout& layout) {
  glViewport(0, 0, WindowWidth, WindowHeight);
  PushIdentityMatrices();
  glMatrixMode(GL_PROJECTION);
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_TEXTURE_2D);
  glColor3d(0.0, 0.0, 0.0);
  const double s = layout.separator_x;
  glBegin(GL_LINES);
  glVertex2d(s, 0), glVertex2d(s, 1);
  glVertex2d(s, 2.0 / 3.0), glVertex2d(1, 2.0 / 3.0);
  glVertex2d(s, 1.0 / 3.0), glVertex2d(1, 1.0 / 3.0);
  glEnd();
  glEnable(GL_TEXTURE_2D);
  PopMatrices();
}

}  // namespace

void DrawBitmapString(float x, float y, void* font, const char* text) {
  glRasterPos2f(x, y);
  for (const char* c = text; *c != '\0'; ++c) glutBitmapCharacter(font, *c);
}

void DrawStatusText() {
  ++FrameCount;
  const int t = glutGet(GLUT_ELAPSED_TIME);
  const long long elapsed = static_cast<long long>(t) - LastFpsTime;
  if (elapsed > 500) {
    std::snprintf(FpsText, sizeof FpsText, "FPS:%4.2f", FrameCount * 1000.0 / elapsed);
    LastFpsTime = t;
    FrameCount = 0;
  } else if (elapsed < 0) {
    LastFpsTime = t;  // the toolkit's millisecond counter wrapped: start a new measurement
    FrameCount = 0;
  }
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (viewport[2] <= 0 || viewport[3] <= 0) return;  // nothing to write into
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  gluOrtho2D(0, viewport[2], 0, viewport[3]);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glScaled(1, -1, 1);
  glTranslated(0, -viewport[3], 0);  // raster positions count pixels from the top-left

  glDisable(GL_LIGHTING);
  // The bitmap text must not be tinted by the picture's texture.
  glDisable(GL_TEXTURE_2D);
  glColor3d(1.0, 0.0, 0.0);
  DrawBitmapString(10, 15, GLUT_BITMAP_8_BY_13, "tarnwick");
  glColor3d(0.0, 0.0, 0.0);
  DrawBitmapString(10, 30, GLUT_BITMAP_8_BY_13, FpsText);
  DrawBitmapString(10, 45, GLUT_BITMAP_8_BY_13, Analysis.IsAccuracyMode() ? kAccuracyModeText : kLinearModeText);
  glEnable(GL_TEXTURE_2D);

  glEnable(GL_DEPTH_TEST);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

void OnDisplay() {
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.1f, 4.0f);

  DrawStatusText();
  SoundPitch();

  const PanelLayout layout = ComputePanelLayout(WindowWidth, WindowHeight);
  DrawMainView(layout);
  DrawMiddlePanel(layout);
  SetViewport(layout.bottom_panel);
  DrawKeyboardPanel(Tuning::SemitoneIndex(Analysis.Frequency()));
  DrawTuner(layout);
  DrawPicturePanel(layout);
  DrawSeparators(layout);
  glutSwapBuffers();
}

void OnReshape(int width, int height) {
  WindowWidth = width;
  WindowHeight = height;
  const PanelLayout layout = ComputePanelLayout(width, height);
  MainCamera.SetAspect(layout.main_aspect);
  PanelCamera.SetAspect(layout.panel_aspect);
  glutPostRedisplay();
}

void OnIdle() {
  Analysis.FollowMshToCad_ifNeeded();
  Analysis.IdleStep();
  glutPostRedisplay();
  AfterIdlePass();
}

void OnKeyboard(unsigned char key, int, int) {
  if (OnTunerKey(key)) return;
  if (key != kAccuracyKey) return;
  Analysis.SetAccuracyMode(!Analysis.IsAccuracyMode());  // rebuilds the whole analysis
  glutPostRedisplay();
}

void FitCameras() {
  double rot[9];
  MainCamera.RotationMatrix(rot);
  const Com::View::CBox3D box = Analysis.ComputeBox(rot);
  // The main camera keeps its own aspect ratio, the panel's is fitted to the bar
  // laid along the panel; a box a camera cannot fit leaves it as it was.
  MainCamera.FitToExtents(box);
  FitSolidPanelCamera(PanelCamera, box);
}

void RunShell(int argc, char** argv) {
  Analysis.BuildInitialModel();
  FitCameras();
  glutInit(&argc, argv);
  glutInitWindowPosition(200, 200);
  glutInitWindowSize(1000, 700);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutCreateWindow("Tarnwick");
  glutDisplayFunc(OnDisplay);
  glutReshapeFunc(OnReshape);
  glutIdleFunc(OnIdle);
  glutMouseFunc(OnMouse);
  glutMotionFunc(OnMotion);
  glutKeyboardFunc(OnKeyboard);
  StartFrameTimer();
  LoadPicture();
  UploadPicture();
  glutMainLoop();
}
