#include "app/shell/Readout.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "app/shell/Clock.h"
#include "app/shell/DesignWindow.h"
#include "app/shell/LiveTuneWindow.h"
#include "app/shell/ProfileWindow.h"
#include "app/shell/ReadoutText.h"
#include "app/shell/Shell.h"
#include "app/shell/ShellGlobals.h"
#include "app/shell/StruckBar.h"
#include "app/shell/Tone.h"
#include "cad/CadEdge2D.h"
#include "tuning/NoteName.h"
#include "tuning/Semitone.h"

namespace {

// At rest the timer redraws every kFastestFrameMs (60 frames per second) where
// frames are cheap; where drawing costs more (a software renderer) the interval
// grows until the process spends about kRestCpuShare of one core, at most
// kSlowestFrameMs apart.
constexpr int kFastestFrameMs = 16;
constexpr int kSlowestFrameMs = 100;
constexpr double kRestCpuShare = 0.10;
constexpr long long kCpuMeasureMs = 500;
constexpr int kDefaultWindowWidth = 1000;  // the window's size at start-up
constexpr int kDefaultWindowHeight = 700;  // up to 60 frames per second at rest
// The bar fills about 88 % of the panel's width.
constexpr double kSolidPanelZoom = 0.76;

// Pixel rows of the readout, counted from the middle panel's top.
constexpr int kTopFirstBaseline = 17;
constexpr int kBottomFirstBaseline = 164;
constexpr int kLineStep = 14;
constexpr int kTextLeft = 8;

// Keyboard coordinates (the keyboard panel's projection): label rows.
constexpr double kWhiteLabelY = 0.04;
constexpr double kBlackLabelY = 0.55;

struct TunerState {
  double a4_hz = 440.0;
  bool is_idle_on = true;
  bool is_announce_pending = false;  // 'a' was pressed: sound the new pitch once settled
  long settled_count_at_key = 0;
  int frame_interval_ms = kFastestFrameMs;
  long long cpu_since_ms = 0;  // wall clock of the last CPU measurement
  std::clock_t cpu_since = 0;  // the process' CPU time then
};
TunerState Tuner;

// Raster position at window pixel (x, y), y down, in the whole-window ortho
// set up by the caller.
void TextAt(int x, int y, void* font, const std::string& text) { DrawBitmapString(x, y, font, text.c_str()); }

void SetStyleColour(LineStyle style) {
  switch (style) {
    case LineStyle::kPitch:
    case LineStyle::kText: glColor3d(0.0, 0.0, 0.0); break;
    case LineStyle::kDimmed: glColor3d(0.6, 0.6, 0.6); break;
    case LineStyle::kProvisional: glColor3d(0.75, 0.35, 0.0); break;
  }
}

// The accuracy mode's settled solve into in: once settled, its partials with
// their kinds and error bars in place of the drag mesh's; before, the drag
// mesh's (or the coarse mesh's early) estimate, marked as settling.
void AddAccurateModes(ReadoutInput& in) {
  const Solid::CAccurateModes& modes = Analysis->AccurateModes();
  switch (modes.stage) {
    case Solid::ACCURATE_NONE: return;
    case Solid::ACCURATE_RUNNING:
    case Solid::ACCURATE_EARLY:
    case Solid::ACCURATE_FAILED:
      // The drag mesh's value (or the early one) is never shown as settled.
      in.state = ReadoutState::kSettling;
      if (modes.stage == Solid::ACCURATE_EARLY) in.live_hz = ShownHz(modes.early_hz);
      in.settled_hz = in.live_hz;  // shown dimmed: not the settled pitch
      in.settling_note = modes.stage == Solid::ACCURATE_EARLY    ? "coarse mesh"
                         : modes.stage == Solid::ACCURATE_FAILED ? "graded failed"
                                                                 : "drag mesh";
      return;
    case Solid::ACCURATE_SETTLED: break;
  }
  in.state = ReadoutState::kSettled;
  in.settled_hz = in.live_hz = ShownHz(modes.frequencies[0]);
  in.overtones_hz.clear();
  for (std::size_t i = 1; i < modes.frequencies.size(); ++i) in.overtones_hz.push_back(ShownHz(modes.frequencies[i]));
  in.mode_types = modes.types;
  in.error_cents = modes.error_cents;
}

ReadoutInput CurrentInput() {
  const Solid::CPitchSettling& s = Analysis->Settling();
  ReadoutInput in;
  in.state = s.State() == Solid::PITCH_SETTLED    ? ReadoutState::kSettled
             : s.State() == Solid::PITCH_SETTLING ? ReadoutState::kSettling
                                                  : ReadoutState::kNoPitch;
  in.live_hz = ShownHz(s.Live());
  in.settled_hz = ShownHz(in.state == ReadoutState::kSettled ? s.Live() : s.LastSettled());
  in.a4_hz = Tuner.a4_hz;
  in.accuracy_mode = Analysis->IsAccuracyMode();
  in.material = ShownMaterial();
  for (double hz : Analysis->Overtones()) in.overtones_hz.push_back(ShownHz(hz));
  AddAccurateModes(in);
  Cad::CadElemKind kind = Cad::CAD_NONE;
  unsigned id = 0;
  double x = 0.0, y = 0.0;
  Analysis->GetPickedObject(kind, id, x, y);
  if (!Analysis->IsPickCurrent()) kind = Cad::CAD_NONE;
  if (kind == Cad::CAD_VERTEX && Analysis->cad.HasElement(kind, id)) {
    in.picked = PickedKind::kVertex;
    in.picked_x = Analysis->cad.VertexPosition(id).x;
    in.picked_y = Analysis->cad.VertexPosition(id).y;
  } else if (kind == Cad::CAD_EDGE && Analysis->cad.HasElement(kind, id)) {
    in.picked = PickedKind::kEdge;
    in.picked_length = Analysis->cad.GetEdge(id).GetLength();
  } else if (kind == Cad::CAD_LOOP && Analysis->cad.HasElement(kind, id)) {
    in.picked = PickedKind::kLoop;
  }
  in.profile = CurrentProfileReadout();
  return in;
}

void DrawReadoutLines(const Viewport& panel, int window_height) {
  const Readout readout = FormatReadout(CurrentInput());
  const int top = window_height - (panel.y + panel.height);  // the panel's top row, y down
  const int left = panel.x + kTextLeft;
  int y = top + kTopFirstBaseline;
  for (const ReadoutLine& line : readout.top) {
    SetStyleColour(line.style);
    const bool is_large = line.style == LineStyle::kPitch || line.style == LineStyle::kDimmed;
    TextAt(left, y, is_large ? GLUT_BITMAP_9_BY_15 : GLUT_BITMAP_8_BY_13, line.text);
    y += kLineStep;
  }
  y = top + kBottomFirstBaseline;
  for (const ReadoutLine& line : readout.bottom) {
    SetStyleColour(line.style);
    TextAt(left, y, GLUT_BITMAP_8_BY_13, line.text);
    y += kLineStep;
  }
}

// Text centred on keyboard point (x, y): the raster position, then a move of
// half the text's width to the left in pixels.
void LabelAt(double x, double y, const std::string& text) {
  glRasterPos2d(x, y);
  const int width = glutBitmapLength(GLUT_BITMAP_8_BY_13, reinterpret_cast<const unsigned char*>(text.c_str()));
  glBitmap(0, 0, 0, 0, static_cast<float>(-width / 2), 0, nullptr);
  for (char c : text) glutBitmapCharacter(GLUT_BITMAP_8_BY_13, c);
}

void DrawKeyLabels(const Viewport& keyboard) {
  glViewport(keyboard.x, keyboard.y, keyboard.width, keyboard.height);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(-0.05, 0.75, -0.05, 1.05, -1, 1);  // the keyboard's own projection
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glColor3d(0.0, 0.0, 0.0);
  for (int k = 0; k < 7; ++k) LabelAt(0.1 * k + 0.05, kWhiteLabelY, KeyNoteName(Tuning::kWhiteKeySemitones[k]));
  const int lit = Tuning::SemitoneIndex(LitPitch());
  for (const Tuning::BlackKey& key : Tuning::kBlackKeys) {
    // White on the black keys, black on the lit one (yellow).
    if (key.semitone == lit)
      glColor3d(0.0, 0.0, 0.0);
    else
      glColor3d(1.0, 1.0, 1.0);
    LabelAt(0.5 * (key.x_min + key.x_max), kBlackLabelY, KeyNoteName(key.semitone));
  }
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void FilledRect(double x0, double y0, double x1, double y1) {
  glBegin(GL_QUADS);
  glVertex2d(x0, y0), glVertex2d(x1, y0), glVertex2d(x1, y1), glVertex2d(x0, y1);
  glEnd();
}

// The strip under the keyboard (window pixels, y down): a track from -50 to
// +50 cents across the keys' width, ticks every 25 cents, and a marker at the
// pitch's cents (the settled one; the live one, dimmed, while it settles).
void DrawCentsBar(const Viewport& keyboard, int window_height) {
  const Solid::CPitchSettling& s = Analysis->Settling();
  const double pixels_per_unit_x = keyboard.width / 0.8;
  const double x_left = keyboard.x + 0.05 * pixels_per_unit_x;  // the keys' left edge
  const double x_right = keyboard.x + 0.75 * pixels_per_unit_x;
  const double y_keys_bottom = window_height - keyboard.y - 0.05 * keyboard.height / 1.1;
  const double y_top = y_keys_bottom + 1.5, y_bottom = window_height - keyboard.y - 0.5;
  if (y_bottom - y_top < 4.0) return;  // no room under the keys
  const double y_mid = 0.5 * (y_top + y_bottom);
  const auto x_of = [&](double cents) { return x_left + (cents + 50.0) / 100.0 * (x_right - x_left); };
  glColor3d(0.55, 0.55, 0.55);
  FilledRect(x_left, y_mid - 0.5, x_right, y_mid + 0.5);
  for (int c = -50; c <= 50; c += 25) {
    const double x = std::floor(x_of(c)) + 0.5;
    FilledRect(x - 0.5, c == 0 ? y_top : y_mid - 2.0, x + 0.5, c == 0 ? y_bottom : y_mid + 2.0);
  }
  const double settled = Analysis->SettledPitch();
  const bool is_settled = std::isfinite(settled);
  const Tuning::Note note = Tuning::NearestNote(ShownHz(is_settled ? settled : s.Live()), Tuner.a4_hz);
  if (note.name.empty()) return;
  const double x = x_of(note.cents);
  if (is_settled)
    glColor3d(0.8, 0.0, 0.0);
  else
    glColor3d(0.85, 0.6, 0.4);
  FilledRect(x - 2.0, y_top, x + 2.0, y_bottom);
}

// The strike: the settled pitch with the overtones known for it.
void Strike() {
  const double pitch = Analysis->SettledPitch();
  if (!std::isfinite(pitch)) return;
  std::vector<double> overtones;
  const std::vector<double>& accurate = Analysis->AccurateModes().frequencies;
  if (Analysis->IsProfileMode()) {
    for (double hz : ProfileOvertonesHz()) overtones.push_back(ShownHz(hz));  // the bar's own partials
  } else if (!accurate.empty()) {
    for (std::size_t i = 1; i < accurate.size(); ++i) overtones.push_back(ShownHz(accurate[i]));
  } else if (Analysis->IsAccuracyMode()) {
    for (double hz : Analysis->Overtones()) overtones.push_back(ShownHz(hz));
  }
  StrikeInBackground(
      SynthesizeStruckBar(StruckBarPartials(ShownHz(pitch), overtones), kStruckBarSeconds, kToneSampleRate));
}

// The timer's next interval from the CPU the process used since the last
// measurement (all its threads: a software renderer draws on several).
void AdaptFrameInterval() {
  const long long now = ClockMs();
  const std::clock_t cpu = std::clock();
  const long long wall = now - Tuner.cpu_since_ms;
  if (wall < kCpuMeasureMs) return;
  if (!Tuner.is_idle_on && Tuner.cpu_since != 0 && cpu != static_cast<std::clock_t>(-1)) {
    const double share = static_cast<double>(cpu - Tuner.cpu_since) / CLOCKS_PER_SEC / (wall / 1000.0);
    const double wanted = Tuner.frame_interval_ms * std::max(share / kRestCpuShare, 0.5);
    Tuner.frame_interval_ms = std::clamp(static_cast<int>(std::lround(wanted)), kFastestFrameMs, kSlowestFrameMs);
  }
  Tuner.cpu_since_ms = now;
  Tuner.cpu_since = cpu;
}

void OnFrameTimer(int) {
  // After the close button the toolkit has destroyed the window before its
  // main loop returns: a redisplay then would end the program with an error.
  if (glutGetWindow() == 0) return;
  glutPostRedisplay();
  UpdateLiveTune();  // a step may have come in while the analysis rests
  AdaptFrameInterval();
  glutTimerFunc(Tuner.is_idle_on ? kFastestFrameMs : Tuner.frame_interval_ms, OnFrameTimer, 0);
}

}  // namespace

void SetTunerA4(double a4_hz) { Tuner.a4_hz = a4_hz; }

double TunerA4() { return Tuner.a4_hz; }

void DrawTuner(const PanelLayout& layout) {
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  if (layout.bottom_panel.width > 0 && layout.bottom_panel.height > 0) DrawKeyLabels(layout.bottom_panel);

  // Window pixels, y down, for the readout and the cents bar.
  glViewport(0, 0, WindowWidth, WindowHeight);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, WindowWidth, WindowHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  if (layout.middle_panel.width > 0 && layout.middle_panel.height > 0)
    DrawReadoutLines(layout.middle_panel, WindowHeight);
  if (layout.bottom_panel.width > 0) DrawCentsBar(layout.bottom_panel, WindowHeight);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();

  // The 'a' key asked to hear the new model's pitch: once it has settled.
  const bool is_new = Analysis->Settling().SettledCount() > Tuner.settled_count_at_key ||
                      Analysis->AccurateModes().stage != Solid::ACCURATE_NONE;
  if (Tuner.is_announce_pending && is_new && std::isfinite(Analysis->SettledPitch())) {
    Tuner.is_announce_pending = false;
    Strike();
  }
}

double TonePitch() { return ShownHz(Analysis->SoundedPitch()); }

double LitPitch() {
  const double settled = Analysis->SettledPitch();
  return ShownHz(std::isfinite(settled) ? settled : Analysis->Frequency());
}

bool OnTunerKey(unsigned char key) {
  WakeIdle();
  if (key == ' ') {
    Strike();
    return true;
  }
  if (key == 'a') {
    Tuner.is_announce_pending = true;
    Tuner.settled_count_at_key = Analysis->Settling().SettledCount();
  }
  return false;
}

void FitSolidPanelCamera(Com::View::CViewCamera& camera, const Com::View::CBox3D& box) {
  if (!box.is_active) return;
  // The box laid along the panel: its height becomes the width (a profile
  // lies along x already).
  Com::View::CBox3D turned = box;
  const double cx = 0.5 * (box.x_min + box.x_max), cy = 0.5 * (box.y_min + box.y_max);
  const double half_w = 0.5 * (box.x_max - box.x_min), half_h = 0.5 * (box.y_max - box.y_min);
  if (!Analysis->IsProfileMode()) {
    turned.x_min = cx - half_h, turned.x_max = cx + half_h;
    turned.y_min = cy - half_w, turned.y_max = cy + half_w;
  } else {
    // Spun about its length, the profile shows its width too.
    const double half_across = 0.5 * std::max(box.y_max - box.y_min, Analysis->ProfileWidth());
    turned.y_min = cy - half_across, turned.y_max = cy + half_across;
  }
  // Fitted for the panel's own aspect: at start-up the window (and its first
  // reshape, which sets the same aspect) comes later.
  const PanelLayout layout = WindowWidth > 0 ? ComputePanelLayout(WindowWidth, WindowHeight)
                                             : ComputePanelLayout(kDefaultWindowWidth, kDefaultWindowHeight);
  camera.SetAspect(layout.panel_aspect);
  if (camera.FitToExtents(turned)) camera.SetScale(kSolidPanelZoom);
}

void TurnSolidPanel() {
  if (!Analysis->IsProfileMode()) glRotated(90.0, 0.0, 0.0, 1.0);
}

void StartFrameTimer() { glutTimerFunc(kFastestFrameMs, OnFrameTimer, 0); }

void WakeIdle() {
  if (Tuner.is_idle_on) return;
  glutIdleFunc(OnIdle);
  Tuner.is_idle_on = true;
}

void AfterIdlePass() {
  if (!Analysis->IsAtRest() || !Tuner.is_idle_on) return;
  glutIdleFunc(nullptr);
  Tuner.is_idle_on = false;
}
