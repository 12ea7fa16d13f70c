#include "app/shell/ProfileWindow.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/shell/Shell.h"
#include "app/shell/ShellGlobals.h"
#include "cad/BarProfile.h"
#include "tuning/PartialTargets.h"

namespace {

constexpr unsigned char kProfileKey = 'p';
constexpr unsigned char kSymmetryKey = 'm';
constexpr unsigned char kPresetKey = 't';
// Labels sit this far from the outline, as a fraction of its length.
constexpr double kLabelGap = 0.04;
// Nodal lines reach this far beyond the bar, as a fraction of its length.
constexpr double kNodalOverhang = 0.02;

struct ProfileWindowState {
  bool is_symmetric = true;
  Tuning::PartialPreset preset = Tuning::PartialPreset::kMarimba;
  std::vector<double> custom_ratios;  // the design's; empty: none
  int shown_partial = 1;
};
ProfileWindowState Profile;

Tuning::PartialTargets CurrentTargets() { return Tuning::TargetsOf(Profile.preset, Profile.custom_ratios); }

// The partials of the analysis' settled profile against the current targets.
Solid::CProfilePartials CurrentPartials() {
  const Solid::CProfileModes& modes = Analysis->ProfileModes();
  if (!modes.IsDone()) return Solid::CProfilePartials();
  return Solid::FindProfilePartials(modes.Frequencies(), modes.Types(), CurrentTargets().ratios);
}

void LabelAt(double x, double y, const std::string& text) {
  DrawBitmapString(static_cast<float>(x), static_cast<float>(y), GLUT_BITMAP_8_BY_13, text.c_str());
}

}  // namespace

bool OnProfileKey(unsigned char key) {
  if (key == kProfileKey) {
    Analysis->SetProfileMode(!Analysis->IsProfileMode());  // rebuilds from that mode's own shape
    FitCameras();
  } else if (key == kSymmetryKey) {
    Profile.is_symmetric = !Profile.is_symmetric;
  } else if (key == kPresetKey) {
    Profile.preset = Tuning::NextPartialPreset(Profile.preset, !Profile.custom_ratios.empty());
  } else if (key >= '1' && key <= '3') {
    Profile.shown_partial = key - '0';
  } else {
    return false;
  }
  glutPostRedisplay();
  return true;
}

void SetProfileTargets(const std::vector<double>& ratios) {
  std::string error;
  if (!Tuning::CheckTargetRatios(ratios, error)) return;
  Profile.custom_ratios = ratios;
  Profile.preset = Tuning::PartialPreset::kCustom;
}

bool MoveProfileVertex(Cad::CadElemKind kind, unsigned id, const Com::CVector2D& from, const Com::CVector2D& to) {
  if (!Analysis->IsProfileMode() || !Profile.is_symmetric || kind != Cad::CAD_VERTEX) return false;
  const std::vector<unsigned> ids = Analysis->cad.ElementIds(Cad::CAD_VERTEX);
  int index = -1;
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == id) index = static_cast<int>(i);
  const std::vector<Com::CVector2D> outline = Analysis->CurrentOutline();
  const int mirror = Cad::MirrorVertexIndex(outline, index);
  if (mirror < 0) return false;  // no mirror image: the vertex moves alone
  const double middle = Cad::ProfileMiddleX(outline);
  if (mirror == index) {
    // On the middle line: it stays there.
    Analysis->MovePicked(kind, id, from, Com::CVector2D(middle, to.y), -1.0);
    return true;
  }
  Analysis->MoveVertexPair(id, to, ids[static_cast<std::size_t>(mirror)], Cad::MirrorAboutX(to, middle));
  return true;
}

ProfileReadoutInput CurrentProfileReadout() {
  ProfileReadoutInput in;
  in.is_on = Analysis->IsProfileMode();
  if (!in.is_on) {
    Analysis->SetShownMode(0);
    return in;
  }
  const Tuning::PartialTargets targets = CurrentTargets();
  in.width = Analysis->ProfileWidth();
  in.targets = std::string(Tuning::PartialPresetName(targets.preset)) + " " + Tuning::TargetRatiosText(targets.ratios);
  in.shown_partial = Profile.shown_partial;
  in.is_symmetric = Profile.is_symmetric;
  const Solid::CProfilePartials partials = CurrentPartials();
  for (std::size_t k = 1; k < partials.partials.size(); ++k) {
    in.ratios.push_back(partials.partials[k].ratio);
    in.target_ratios.push_back(partials.partials[k].target_ratio);
  }
  in.side_modes = static_cast<int>(partials.side_modes.size());
  for (const Solid::CSideMode& side : partials.side_modes) {
    if (side.near_partial == 0) continue;
    char text[64];
    std::snprintf(text, sizeof text, "%s near f%d (%+.1f %%)", side.label.c_str(), side.near_partial,
                  100.0 * side.offset);
    in.flags.push_back(text);
  }
  const std::size_t shown = static_cast<std::size_t>(Profile.shown_partial - 1);
  Analysis->SetShownMode(shown < partials.partials.size() ? partials.partials[shown].mode : 0);
  return in;
}

std::vector<double> ProfileOvertonesHz() {
  std::vector<double> hz;
  if (!Analysis->IsProfileMode()) return hz;
  const Solid::CProfilePartials partials = CurrentPartials();
  for (std::size_t k = 1; k < partials.partials.size(); ++k) hz.push_back(partials.partials[k].frequency);
  return hz;
}

bool SpinProfileInPanel(int degrees) {
  if (!Analysis->IsProfileMode()) return false;
  const std::vector<Com::CVector2D> outline = Analysis->CurrentOutline();
  if (outline.empty()) return false;
  double lo_y = outline[0].y, hi_y = outline[0].y;
  for (const Com::CVector2D& p : outline) lo_y = std::fmin(lo_y, p.y), hi_y = std::fmax(hi_y, p.y);
  const double cy = 0.5 * (lo_y + hi_y), cz = 0.5 * Analysis->ProfileWidth();
  glTranslated(0.0, cy, cz);
  glRotated(degrees, 1.0, 0.0, 0.0);
  glTranslated(0.0, -cy, -cz);
  return true;
}

void DrawProfileOverlay() {
  if (!Analysis->IsProfileMode()) return;
  const std::vector<Com::CVector2D> outline = Analysis->CurrentOutline();
  const Cad::CProfileDimensions d = Cad::ProfileDimensions(outline);
  if (!(d.length > 0.0)) return;
  double lo_x = outline[0].x, lo_y = outline[0].y, hi_y = outline[0].y;
  for (const Com::CVector2D& p : outline)
    lo_x = std::fmin(lo_x, p.x), lo_y = std::fmin(lo_y, p.y), hi_y = std::fmax(hi_y, p.y);
  const double gap = kLabelGap * d.length;
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  // The middle line, dashed, where the height and the depth are measured.
  glColor3d(0.2, 0.2, 0.8);
  glEnable(GL_LINE_STIPPLE);
  glLineStipple(1, 0x0F0F);
  glBegin(GL_LINES);
  glVertex2d(d.middle_x, lo_y - gap * 0.5), glVertex2d(d.middle_x, hi_y + gap * 0.5);
  glEnd();
  glDisable(GL_LINE_STIPPLE);
  char text[64];
  std::snprintf(text, sizeof text, "length %.2f", d.length);
  LabelAt(lo_x, lo_y - gap, text);
  std::snprintf(text, sizeof text, "height %.2f  arch %.2f", d.middle_height, d.arch_depth);
  LabelAt(d.middle_x + 0.01 * d.length, hi_y + gap, text);
  // The nodal lines of the shown partial, once the modes are solved.
  const Solid::CProfilePartials partials = CurrentPartials();
  const std::size_t shown = static_cast<std::size_t>(Profile.shown_partial - 1);
  if (shown < partials.partials.size()) {
    const Solid::ModeSolveResult& result = Analysis->ProfileModes().Result();
    const std::size_t mode = static_cast<std::size_t>(partials.partials[shown].mode - 1);
    if (mode < result.shapes.size()) {
      glColor3d(0.85, 0.0, 0.0);
      glLineWidth(2.0f);
      const double overhang = kNodalOverhang * d.length;
      glBegin(GL_LINES);
      for (double x : Solid::NodalLinePositions(result.mesh, result.shapes[mode].displacement))
        glVertex2d(x, lo_y - overhang), glVertex2d(x, hi_y + overhang);
      glEnd();
      std::snprintf(text, sizeof text, "nodal lines of f%d", Profile.shown_partial);
      LabelAt(lo_x, hi_y + gap, text);
    }
  }
  glPopAttrib();
}
