#ifndef TARNWICK_APP_SHELL_PROFILEWINDOW_H
#define TARNWICK_APP_SHELL_PROFILEWINDOW_H

#include <vector>

#include "analysis/solid/ProfilePartials.h"
#include "app/shell/ReadoutText.h"
#include "cad/Cad2D.h"
#include "com/Vector2D.h"

// The window's profile mode, beside the design's panels and called from the
// shell's callbacks: the bar shaped from the side (its undercut), its
// partials against a target preset, symmetric editing of the underside, and
// the profile's dimensions and the shown partial's nodal lines in the main
// view. The state behind it (symmetric editing, the preset, the partial
// shown) is this file's own; the analysis keeps each mode's shape.
//
// Keys: p switches between the plan and the profile (each keeps its shape),
// m toggles symmetric editing (on at start), r steps through the target
// ratios' presets (marimba, xylophone, vibraphone, and the design's own when
// it has them), 1 2 3 choose the partial shown vibrating and whose nodal
// lines are drawn, c toggles the cut map (in the profile mode); t, the live
// tuner, is LiveTuneWindow.h's.

// The keys above (true: handled).
bool OnProfileKey(unsigned char key);

// In the idle pass, after the analysis' step: with the cut map on, once the
// profile's partials have settled, takes the map of that shape (cents of f1,
// f2, f3 per Solid::kCutMapDepth removed at each underside vertex, or
// symmetric pair with symmetric editing) on the analysis' pipeline, which it
// leaves as it was; once per shape, forgotten when the shape moves.
void UpdateCutMap();

// The partials of the analysis' settled profile against the current
// targets (in the analysis' hertz); none while it moves.
Solid::CProfilePartials CurrentProfilePartials();
// The current preset's ratios (1, then one or two overtones).
std::vector<double> CurrentTargetRatios();
// Symmetric editing is on (key m).
bool IsSymmetricEditing();

// The design's own target ratios ({1, 4, 10}); they become the preset.
void SetProfileTargets(const std::vector<double>& ratios);

// A drag step of the picked element to world point `to` (from `from`), in
// the profile mode with symmetric editing: a vertex with a mirror image about
// the bar's middle moves with it (both or neither: Analysis->MoveVertexPair),
// a vertex on the middle line stays on it. False when the step is not such a
// move (the caller moves as usual).
bool MoveProfileVertex(Cad::CadElemKind kind, unsigned id, const Com::CVector2D& from, const Com::CVector2D& to);

// The profile's lines of the readout (is_on false in the plan mode); also
// tells the analysis which solved mode to draw vibrating.
ProfileReadoutInput CurrentProfileReadout();

// The partials above the first of the settled profile (f2, f3 as found), in
// the analysis' hertz, for the struck bar's sound; empty in the plan mode and
// until they are solved.
std::vector<double> ProfileOvertonesHz();

// In the profile mode, multiplies the model-view matrix by the turn of the
// solid panel's spin: `degrees` about the line along the bar through the
// middle of its height and width (true); nothing in the plan mode (false).
bool SpinProfileInPanel(int degrees);

// Over the outline, in the main view's matrices: the profile's length under
// it, the height at the middle and the arch depth beside the middle line,
// and the shown partial's nodal lines (red, across the bar); with the cut map
// on, under the outline at each underside vertex a bar per partial (f1 blue,
// f2 green, f3 magenta; up for cents gained, down for cents lost) and its
// legend. Nothing in the plan mode. Restores the GL state it changes.
void DrawProfileOverlay();

#endif
