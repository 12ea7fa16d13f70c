#ifndef TARNWICK_APP_SHELL_DESIGNWINDOW_H
#define TARNWICK_APP_SHELL_DESIGNWINDOW_H

#include <string>

#include "app/shell/ShellOptions.h"
#include "tuning/SolveUnits.h"

// The window's bar as a file (DesignSession.h): the design opened at start,
// keys 's' (save) and 'e' (export drawings), the line that says what was
// done, and the readout's hertz in the design's units.

// Reads options.design_file, if any, before the window opens: a missing or bad
// file prints its one line on standard error and the window starts with the
// initial bar. Sets the readout's A4 (--a4, else the design's) and keeps the
// preconditioner choice (--solver) for BuildStartModel.
void PrepareStartDesign(const ShellOptions& options);
// Builds the analysis' model (after it is made, before the window opens): the
// prepared design's outline, material and element order, or the initial bar,
// with the preconditioner of --solver.
void BuildStartModel();

// Keys 's' and 'e' (true: handled).
bool OnDesignKey(unsigned char key);

// The last save or export message, drawn at window pixel (x, y) from the top
// left for a few seconds after the key.
void DrawDesignMessage(float x, float y);

// A frequency of the analysis (model hertz) as the readout shows it.
double ShownHz(double model_hz);

// The opened design's length unit and material (the model's without one).
const Tuning::Units& ShownUnits();

// What the opened design's bar is made of, as the tool's report names it
// (Tuning::MaterialDescription); empty in the model's units.
std::string ShownMaterial();

#endif
