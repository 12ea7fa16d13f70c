#include <GL/freeglut.h>

#include <vector>

#include "app/shell/Clock.h"
#include "app/shell/LiveTuneWindow.h"
#include "app/shell/PanelLayout.h"
#include "app/shell/ProfileWindow.h"
#include "app/shell/Readout.h"
#include "app/shell/Shell.h"
#include "app/shell/ShellGlobals.h"
#include "view/Picking.h"

namespace {

constexpr int kSelectBufferSize = 128;
constexpr int kPickRegionPixels = 8;
// The analysis' move takes a ratio it does not use; this says "none".
constexpr double kNoMoveRatio = -1.0;

// Normalised main-view coordinates of window pixel (x, y); false without a main view.
bool MainViewPoint(int x, int y, double& nx, double& ny) {
  const PanelLayout layout = ComputePanelLayout(WindowWidth, WindowHeight);
  return Com::View::NormalizedViewPoint(x, y, layout.main_view.width, layout.main_view.height, nx, ny);
}

void PickAt(int x, int y) {
  const PanelLayout layout = ComputePanelLayout(WindowWidth, WindowHeight);
  glViewport(layout.main_view.x, layout.main_view.y, layout.main_view.width, layout.main_view.height);
  unsigned int select_buffer[kSelectBufferSize];
  Com::View::BeginPick(kSelectBufferSize, select_buffer, x, y, kPickRegionPixels, kPickRegionPixels, MainCamera);
  Analysis->DrawForSelection();
  const std::vector<Com::View::CPickedObject> hits = Com::View::EndPick(select_buffer, x, y, MainCamera);
  Analysis->SetPickedObject(hits);
}

}  // namespace

void OnMouse(int button, int state, int x, int y) {
  WakeIdle();
  LastInteractionClock = ClockMs();
  // A press while the live tuner runs stops it and does nothing else.
  if (state == GLUT_DOWN && StopLiveTuneByPress()) return;
  if (IsOnResetPicture(x, y, WindowWidth, WindowHeight)) {
    Analysis->BuildInitialModel();
    FitCameras();
    glutPostRedisplay();
    return;
  }
  CurrentButton = button;
  MainViewPoint(x, y, PrevX, PrevY);
  if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN) PickAt(x, y);
  // At the end of a drag the outline gets its own mesh (at the next idle pass).
  if (button == GLUT_LEFT_BUTTON && state == GLUT_UP) {
    Analysis->RequestRemesh();
    Analysis->ReleasePicked();
  }
}

void OnMotion(int x, int y) {
  WakeIdle();
  LastInteractionClock = ClockMs();
  double nx = PrevX, ny = PrevY;
  if (!MainViewPoint(x, y, nx, ny)) return;  // no main view to drag in
  if (CurrentButton == GLUT_MIDDLE_BUTTON) {
    MainCamera.PanByNormalized(nx - PrevX, ny - PrevY);
  } else if (CurrentButton == GLUT_LEFT_BUTTON) {
    const Com::CVector3D from = MainCamera.WorldPointFromNormalized(PrevX, PrevY);
    const Com::CVector3D to = MainCamera.WorldPointFromNormalized(nx, ny);
    Cad::CadElemKind kind = Cad::CAD_NONE;
    unsigned int id = 0;
    double picked_x = 0.0, picked_y = 0.0;
    Analysis->GetPickedObject(kind, id, picked_x, picked_y);
    const Com::CVector2D from_2d(from.x, from.y), to_2d(to.x, to.y);
    if (!MoveProfileVertex(kind, id, from_2d, to_2d)) Analysis->MovePicked(kind, id, from_2d, to_2d, kNoMoveRatio);
  }
  PrevX = nx;
  PrevY = ny;
  glutPostRedisplay();
}
