#include "app/shell/Shell.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/shell/Clock.h"
#include "app/shell/DataPath.h"
#include "app/shell/DesignWindow.h"
#include "app/shell/KeyboardPanel.h"
#include "app/shell/LiveTuneWindow.h"
#include "app/shell/PanelLayout.h"
#include "app/shell/PpmReader.h"
#include "app/shell/ProfileWindow.h"
#include "app/shell/Readout.h"
#include "app/shell/ShellGlobals.h"
#include "app/shell/Tone.h"
#include "app/shell/ToneRule.h"
#include "tuning/Semitone.h"

std::unique_ptr<CAnalysisResponsive_SolidEigen3DExt> Analysis;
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

// The window as it opens: placed clear of a screen corner's panels, and the
// size the panel layout and the desktop tests are drawn for.
constexpr int kWindowX = 200;
constexpr int kWindowY = 200;
constexpr int kWindowWidth = 1000;
constexpr int kWindowHeight = 700;
constexpr const char* kWindowTitle = "Tarnwick";

constexpr int kPictureSide = 256;
constexpr unsigned char kNeutralGrey = 128;
constexpr const char* kPictureFile = "cancel.ppm";
// The picture fills 90 % of its panel (in the panel's -1..1 square): a white
// margin shows where the reset button ends.
constexpr double kPictureHalfSide = 0.9;
// The key that switches the analysis between its linear elements and the
// accuracy mode, and the status line that says which is on.
constexpr unsigned char kAccuracyKey = 'a';
constexpr const char* kLinearModeText = "linear elements";
constexpr const char* kAccuracyModeText = "accuracy mode";
constexpr const char* kProfileModeText = "profile mode";
// Keys that end the program (as the window's close button does).
constexpr unsigned char kQuitKey = 'q';
constexpr unsigned char kEscapeKey = 27;

// The frame rate is averaged over at least this long, so the label stays readable.
constexpr int kFpsIntervalMs = 500;
constexpr double kMsPerSecond = 1000.0;
// The status lines, in pixels from the window's top-left: one 13-pixel-high
// font line apart, 10 pixels in from the edge.
constexpr float kStatusTextX = 10.0f;
constexpr float kLabelY = 15.0f;
constexpr float kFpsTextY = 30.0f;
constexpr float kModeTextY = 45.0f;
constexpr float kDesignTextY = 60.0f;
// Filled faces are pushed back by this offset (factor, units), so that the
// edges drawn over them at the same depth stay in front.
constexpr float kPolygonOffsetFactor = 1.1f;
constexpr float kPolygonOffsetUnits = 4.0f;
// The solid in the middle panel turns one degree per frame, a full turn in 360.
constexpr int kPanelDegreesPerFrame = 1;
constexpr int kDegreesPerTurn = 360;
// The side column's horizontal separators, as fractions of the window height.
constexpr double kLowerSeparator = 1.0 / 3.0;
constexpr double kUpperSeparator = 2.0 / 3.0;

// RGB bytes of the top-panel picture, rows bottom-up.
unsigned char PictureBuffer[kPictureSide * kPictureSide * 3] = {};
bool IsFirstDisplay = true;

// The picture from cancel.ppm, found beside the program or in its installed
// data folder (DataPath.h); a plain neutral grey (still a working reset
// button) when the file is missing, unreadable or not 256 x 256.
void LoadPicture() {
  int width = 0, height = 0;
  std::vector<unsigned char> bytes;
  if (ReadPPM(FindDataFile(kPictureFile), width, height, bytes) && width == kPictureSide && height == kPictureSide) {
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
  Analysis->DrawView(VIEW_OUTLINE);
  DrawProfileOverlay();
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
  // About the bar's long axis: y for the plan outline, x for a profile.
  if (!SpinProfileInPanel(PanelAngle)) glRotated(PanelAngle, 0.0, 1.0, 0.0);
  Analysis->DrawView(VIEW_SOLID);
  glPopMatrix();
  // The same picture, and no overflow in a long run.
  PanelAngle = (PanelAngle + kPanelDegreesPerFrame) % kDegreesPerTurn;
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
  const double h = kPictureHalfSide;
  glTexCoord2d(0, 0), glVertex2d(-h, -h);
  glTexCoord2d(0, 1), glVertex2d(-h, h);
  glTexCoord2d(1, 1), glVertex2d(h, h);
  glTexCoord2d(1, 0), glVertex2d(h, -h);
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
  glVertex2d(s, kUpperSeparator), glVertex2d(1, kUpperSeparator);
  glVertex2d(s, kLowerSeparator), glVertex2d(1, kLowerSeparator);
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
  if (elapsed > kFpsIntervalMs) {
    std::snprintf(FpsText, sizeof FpsText, "FPS:%4.2f", FrameCount * kMsPerSecond / elapsed);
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
  DrawBitmapString(kStatusTextX, kLabelY, GLUT_BITMAP_8_BY_13, "tarnwick");
  glColor3d(0.0, 0.0, 0.0);
  DrawBitmapString(kStatusTextX, kFpsTextY, GLUT_BITMAP_8_BY_13, FpsText);
  DrawBitmapString(kStatusTextX, kModeTextY, GLUT_BITMAP_8_BY_13,
                   Analysis->IsProfileMode()    ? kProfileModeText
                   : Analysis->IsAccuracyMode() ? kAccuracyModeText
                                                : kLinearModeText);
  DrawDesignMessage(kStatusTextX, kDesignTextY);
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
  glPolygonOffset(kPolygonOffsetFactor, kPolygonOffsetUnits);

  DrawStatusText();
  SoundPitch();

  const PanelLayout layout = ComputePanelLayout(WindowWidth, WindowHeight);
  DrawMainView(layout);
  DrawMiddlePanel(layout);
  SetViewport(layout.bottom_panel);
  DrawKeyboardPanel(Tuning::SemitoneIndex(LitPitch()));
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
  if (glutGetWindow() == 0) return;  // closed: the main loop is about to return
  Analysis->FollowMshToCad_ifNeeded();
  Analysis->IdleStep();
  UpdateLiveTune();
  UpdateCutMap();
  glutPostRedisplay();
  AfterIdlePass();
}

void OnKeyboard(unsigned char key, int, int) {
  if (key == kQuitKey || key == kEscapeKey) {
    glutLeaveMainLoop();  // RunShell releases everything once the loop has returned
    return;
  }
  // While the live tuner runs, a key stops it and does nothing else.
  if (OnLiveTuneKey(key)) return;
  // The profile mode has its own elements: the accuracy key is the plan's.
  if (key == kAccuracyKey && Analysis->IsProfileMode()) return;
  if (OnTunerKey(key) || OnDesignKey(key) || OnProfileKey(key)) return;
  if (key != kAccuracyKey) return;
  Analysis->SetAccuracyMode(!Analysis->IsAccuracyMode());  // rebuilds the whole analysis
  glutPostRedisplay();
}

void OnWindowClosing() {
  // The window's GL context is still current here: its objects go with it.
  if (TextureName != 0) glDeleteTextures(1, &TextureName);
  TextureName = 0;
}

void FitCameras() {
  double rot[9];
  MainCamera.RotationMatrix(rot);
  const Com::View::CBox3D box = Analysis->ComputeBox(rot);
  // The main camera keeps its own aspect ratio, the panel's is fitted to the bar
  // laid along the panel; a box a camera cannot fit leaves it as it was.
  MainCamera.FitToExtents(box);
  FitSolidPanelCamera(PanelCamera, box);
}

void RunShell(int argc, char** argv) {
  Analysis = std::make_unique<CAnalysisResponsive_SolidEigen3DExt>();
  BuildStartModel();
  FitCameras();
  glutInit(&argc, argv);
  // The close button and the quit keys both end the main loop and come back
  // here, so the program releases what it holds and returns from main.
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
  glutInitWindowPosition(kWindowX, kWindowY);
  glutInitWindowSize(kWindowWidth, kWindowHeight);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  const int window = glutCreateWindow(kWindowTitle);
  glutDisplayFunc(OnDisplay);
  glutReshapeFunc(OnReshape);
  glutIdleFunc(OnIdle);
  glutMouseFunc(OnMouse);
  glutMotionFunc(OnMotion);
  glutKeyboardFunc(OnKeyboard);
  glutCloseFunc(OnWindowClosing);
  StartFrameTimer();
  LoadPicture();
  UploadPicture();
  glutMainLoop();

  // Released in order: the window with its GL objects (after the close button
  // the toolkit has already destroyed it), the analysis and its drawers, the
  // sound device, the toolkit's own state and its display connection.
  if (glutGetWindow() == window) glutDestroyWindow(window);
  EndLiveTune();
  Analysis.reset();
  CloseTone();
  glutExit();
}
