#include "app/shell/DesignWindow.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <vector>

#include "app/shell/Clock.h"
#include "app/shell/DesignSession.h"
#include "app/shell/LiveTuneWindow.h"
#include "app/shell/ProfileWindow.h"
#include "app/shell/Readout.h"
#include "app/shell/Shell.h"
#include "app/shell/ShellGlobals.h"
#include "cad/BarProfile.h"
#include "cad/InitialBar.h"

namespace {

constexpr unsigned char kSaveKey = 's';
constexpr unsigned char kExportKey = 'e';
// How long the line about a save or an export stays.
constexpr long long kMessageMs = 4000;

struct DesignWindowState {
  DesignSession session;
  bool is_opened = false;  // a file was read at start
  bool is_ilu = false;     // --solver ilu
  std::string opened_file;
  std::string message;
  long long message_clock = 0;
};
DesignWindowState Window;

// The outline's corners in the order the polygon was made, which is the
// loop's order (the window moves vertices and never inserts any): given to
// the tool, that order makes the same model and so the same mesh.
std::vector<Com::CVector2D> CurrentOutline() { return Analysis->CurrentOutline(); }

void Tell(const std::string& message) {
  Window.message = message;
  Window.message_clock = ClockMs();
  std::fprintf(stderr, "tarnwick: %s\n", message.c_str());
  glutPostRedisplay();
}

}  // namespace

void PrepareStartDesign(const ShellOptions& options) {
  double a4 = options.a4_hz;
  Window.is_ilu = options.is_ilu;
  if (!options.design_file.empty()) {
    std::vector<std::string> notes;
    std::string error;
    if (OpenDesignSource(options.design_file, Window.session, notes, error)) {
      Window.is_opened = true;
      Window.opened_file = options.design_file;
      for (const std::string& note : notes) std::fprintf(stderr, "tarnwick: %s\n", note.c_str());
      if (!options.is_a4_given) a4 = Window.session.design.a4;
    } else {
      std::fprintf(stderr, "tarnwick: %s (starting with the initial bar)\n", error.c_str());
    }
  }
  SetTunerA4(a4);
}

void BuildStartModel() {
  double lame_lambda = 0.0, lame_mu = 0.0, density = 0.0;
  AssemblyMaterial(Window.session.design.units, lame_lambda, lame_mu, density);
  Analysis->SetAssemblyMaterial(lame_lambda, lame_mu, density);
  // The grain runs along each mode's bar: the design's outline in its own mode,
  // the initial shape in the other.
  const Design::BarDesign& design = Window.session.design;
  Analysis->SetAssemblyElasticity(
      AssemblyElasticity(design.units, design.is_profile ? Cad::InitialBarOutline() : design.outline),
      AssemblyElasticity(design.units, design.is_profile ? design.outline : Cad::InitialProfileOutline(), true));
  if (Window.is_ilu) Analysis->SetPreconditionerChoice(Solid::PRECONDITIONER_ILU);
  // A profile design opens in the profile mode, with its width and targets.
  if (Window.is_opened && Window.session.design.is_profile) {
    Analysis->SetProfileWidth(Window.session.design.width);
    Analysis->SetProfileMode(true);
    SetProfileTargets(Window.session.design.targets);
    SetLiveTuneTarget(Window.session.design.target);
  }
  if (!Window.is_opened || !Analysis->LoadOutline(Window.session.design.outline)) {
    if (Window.is_opened) {
      std::fprintf(stderr, "tarnwick: %s: the outline is not a simple polygon (starting with the initial bar)\n",
                   Window.opened_file.c_str());
      // None of the file applies: the initial bar in the model's units, saved as a new design.
      Window.session = DesignSession();
      SetTunerA4(440.0);
      Analysis->SetAssemblyElasticity({}, {});
    }
    Window.is_opened = false;
    Analysis->BuildInitialModel();
  }
  if (Window.is_opened && Window.session.design.order == 2) Analysis->SetAccuracyMode(true);
}

bool OnDesignKey(unsigned char key) {
  if (key != kSaveKey && key != kExportKey) return false;
  std::string message;
  // What is shown is saved: a profile (with its width) or a plan outline.
  Window.session.design.is_profile = Analysis->IsProfileMode();
  if (Analysis->IsProfileMode()) Window.session.design.width = Analysis->ProfileWidth();
  if (key == kSaveKey)
    SaveDesign(Window.session, CurrentOutline(), message);
  else
    ExportDrawings(Window.session, CurrentOutline(), message);
  Tell(message);
  return true;
}

void DrawDesignMessage(float x, float y) {
  if (Window.message.empty() || ClockMs() - Window.message_clock > kMessageMs) return;
  DrawBitmapString(x, y, GLUT_BITMAP_8_BY_13, Window.message.c_str());
}

double ShownHz(double model_hz) { return DisplayHz(model_hz, Window.session.design.units); }

const Tuning::Units& ShownUnits() { return Window.session.design.units; }

std::string ShownMaterial() {
  const Design::BarDesign& design = Window.session.design;
  if (!Tuning::IsPhysical(design.units)) return "";
  return Tuning::MaterialDescription(design.units.material, design.material_preset);
}
