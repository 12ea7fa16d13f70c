#include "app/shell/ProfileWindow.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/solid/CutMap.h"
#include "app/shell/LiveTuneWindow.h"
#include "app/shell/Shell.h"
#include "app/shell/ShellGlobals.h"
#include "cad/BarProfile.h"
#include "tuning/PartialTargets.h"

namespace {

constexpr unsigned char kProfileKey = 'p';
constexpr unsigned char kSymmetryKey = 'm';
constexpr unsigned char kPresetKey = 'r';
constexpr unsigned char kCutMapKey = 'c';
// Labels sit this far from the outline, as a fraction of its length.
constexpr double kLabelGap = 0.04;
// Nodal lines reach this far beyond the bar, as a fraction of its length.
constexpr double kNodalOverhang = 0.02;
// The cut map under the outline, in label gaps below its lowest point: the
// zero line of its bars, the longest bar, and the legend's two lines.
constexpr double kCutMapZeroGaps = 3.0;
constexpr double kCutMapLongestGaps = 1.2;
constexpr double kCutMapLegendGaps = 5.0;
constexpr double kCutMapKeyGaps = 6.0;
// Each bar's width, and the legend's spacing of f1 f2 f3, as fractions of the outline's length.
constexpr double kCutMapBarWidth = 0.01;
constexpr double kCutMapKeySpacing = 0.05;
// The colours of f1, f2, f3 on the map (RGB).
constexpr double kCutMapColours[3][3] = {{0.0, 0.0, 1.0}, {0.0, 0.6, 0.0}, {0.8, 0.0, 0.8}};

struct ProfileWindowState {
  bool is_symmetric = true;
  Tuning::PartialPreset preset = Tuning::PartialPreset::kMarimba;
  std::vector<double> custom_ratios;  // the design's; empty: none
  int shown_partial = 1;
  bool is_cut_map_on = false;
};
ProfileWindowState Profile;

// The cut map of the settled shape, and what it was taken of: it is shown
// only while these are still the window's.
struct CutMapState {
  bool is_taken = false;
  std::vector<Com::CVector2D> outline;
  bool is_symmetric = true;
  std::vector<int> partial_modes;
  std::vector<double> eigenvalues;  // of the solve it was taken from
  std::vector<Solid::CCutSite> sites;
};
CutMapState TakenCutMap;

bool IsSameOutline(const std::vector<Com::CVector2D>& a, const std::vector<Com::CVector2D>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

Tuning::PartialTargets CurrentTargets() { return Tuning::TargetsOf(Profile.preset, Profile.custom_ratios); }

void LabelAt(double x, double y, const std::string& text) {
  DrawBitmapString(static_cast<float>(x), static_cast<float>(y), GLUT_BITMAP_8_BY_13, text.c_str());
}

// The 1-based modes of the settled profile's partials (f1 first); empty while it moves.
std::vector<int> CurrentPartialModes() {
  std::vector<int> modes;
  for (const Solid::CPartial& partial : CurrentProfilePartials().partials) modes.push_back(partial.mode);
  return modes;
}

// The map taken belongs to the window's settled shape as it is now.
bool IsCutMapCurrent() {
  const Solid::CProfileModes& modes = Analysis->ProfileModes();
  return TakenCutMap.is_taken && modes.IsDone() && !Analysis->IsProfileDragging() &&
         TakenCutMap.is_symmetric == Profile.is_symmetric && TakenCutMap.eigenvalues == modes.Result().eigenvalues &&
         TakenCutMap.partial_modes == CurrentPartialModes() &&
         IsSameOutline(TakenCutMap.outline, Analysis->CurrentOutline());
}

// Under the outline: at each vertex of the underside a bar per partial, up
// for cents gained and down for cents lost per 0.1 removed there, the
// longest as long as the map's largest figure; and the legend.
void DrawCutMap(const std::vector<Com::CVector2D>& outline, double lo_x, double hi_x, double lo_y, double gap,
                double length) {
  char text[96];
  glColor3d(0.0, 0.0, 0.0);
  if (!IsCutMapCurrent()) {
    LabelAt(lo_x, lo_y - kCutMapLegendGaps * gap, "cut map: once the partials have settled");
    return;
  }
  if (TakenCutMap.sites.empty()) {
    LabelAt(lo_x, lo_y - kCutMapLegendGaps * gap, "cut map: none for this shape");
    return;
  }
  double largest = 0.0;
  for (const Solid::CCutSite& site : TakenCutMap.sites)
    for (double c : site.cents)
      if (std::isfinite(c)) largest = std::fmax(largest, std::fabs(c));
  const double zero_y = lo_y - kCutMapZeroGaps * gap;
  glColor3d(0.6, 0.6, 0.6);
  glBegin(GL_LINES);
  glVertex2d(lo_x, zero_y), glVertex2d(hi_x, zero_y);
  glEnd();
  const double scale = largest > 0.0 ? kCutMapLongestGaps * gap / largest : 0.0;
  const double width = kCutMapBarWidth * length;
  glBegin(GL_QUADS);
  for (const Solid::CCutSite& site : TakenCutMap.sites) {
    for (int index : site.vertices) {
      const double x = outline[static_cast<std::size_t>(index)].x;
      for (std::size_t k = 0; k < site.cents.size() && k < 3; ++k) {
        if (!std::isfinite(site.cents[k])) continue;
        const double left = x + (static_cast<double>(k) - 1.5) * width;
        const double top = zero_y + scale * site.cents[k];
        glColor3dv(kCutMapColours[k]);
        glVertex2d(left, zero_y), glVertex2d(left + width, zero_y);
        glVertex2d(left + width, top), glVertex2d(left, top);
      }
    }
  }
  glEnd();
  glColor3d(0.0, 0.0, 0.0);
  std::snprintf(text, sizeof text, "cut map: cents per %.1f removed (longest bar %.1f c)", Solid::kCutMapDepth,
                largest);
  LabelAt(lo_x, lo_y - kCutMapLegendGaps * gap, text);
  for (std::size_t k = 0; k < 3; ++k) {
    glColor3dv(kCutMapColours[k]);
    std::snprintf(text, sizeof text, "f%d", static_cast<int>(k + 1));
    LabelAt(lo_x + static_cast<double>(k) * kCutMapKeySpacing * length, lo_y - kCutMapKeyGaps * gap, text);
  }
}

}  // namespace

Solid::CProfilePartials CurrentProfilePartials() {
  const Solid::CProfileModes& modes = Analysis->ProfileModes();
  if (!modes.IsDone()) return Solid::CProfilePartials();
  return Solid::FindProfilePartials(modes.Frequencies(), modes.Types(), CurrentTargets().ratios);
}

std::vector<double> CurrentTargetRatios() { return CurrentTargets().ratios; }

bool IsSymmetricEditing() { return Profile.is_symmetric; }

bool OnProfileKey(unsigned char key) {
  if (key == kProfileKey) {
    Analysis->SetProfileMode(!Analysis->IsProfileMode());  // rebuilds from that mode's own shape
    FitCameras();
  } else if (key == kSymmetryKey) {
    Profile.is_symmetric = !Profile.is_symmetric;
  } else if (key == kPresetKey) {
    Profile.preset = Tuning::NextPartialPreset(Profile.preset, !Profile.custom_ratios.empty());
  } else if (key == kCutMapKey && Analysis->IsProfileMode()) {
    Profile.is_cut_map_on = !Profile.is_cut_map_on;
  } else if (key >= '1' && key <= '3') {
    Profile.shown_partial = key - '0';
  } else {
    return false;
  }
  glutPostRedisplay();
  return true;
}

void UpdateCutMap() {
  if (!Profile.is_cut_map_on || !Analysis->IsProfileMode()) return;
  const Solid::CProfileModes& modes = Analysis->ProfileModes();
  if (!modes.IsDone() || Analysis->IsProfileDragging()) {
    TakenCutMap = CutMapState();  // the shape moves: what was found no longer belongs to it
    return;
  }
  if (IsCutMapCurrent()) return;
  TakenCutMap = CutMapState();
  TakenCutMap.outline = Analysis->CurrentOutline();
  TakenCutMap.is_symmetric = Profile.is_symmetric;
  TakenCutMap.partial_modes = CurrentPartialModes();
  TakenCutMap.eigenvalues = modes.Result().eigenvalues;
  // Taken once either way: a shape whose map cannot be taken shows none, and
  // the next idle pass does not try again.
  TakenCutMap.is_taken = true;
  Solid::ComputeCutMap(Analysis->pipeline, TakenCutMap.outline, TakenCutMap.is_symmetric, modes.Result(),
                       TakenCutMap.partial_modes, TakenCutMap.sites);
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
  in.tune = CurrentTuneReadout();
  const Solid::CProfilePartials partials = CurrentProfilePartials();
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
  const Solid::CProfilePartials partials = CurrentProfilePartials();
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
  double lo_x = outline[0].x, hi_x = outline[0].x, lo_y = outline[0].y, hi_y = outline[0].y;
  for (const Com::CVector2D& p : outline) {
    lo_x = std::fmin(lo_x, p.x), hi_x = std::fmax(hi_x, p.x);
    lo_y = std::fmin(lo_y, p.y), hi_y = std::fmax(hi_y, p.y);
  }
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
  const Solid::CProfilePartials partials = CurrentProfilePartials();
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
  if (Profile.is_cut_map_on) DrawCutMap(outline, lo_x, hi_x, lo_y, gap, d.length);
  glPopAttrib();
}
