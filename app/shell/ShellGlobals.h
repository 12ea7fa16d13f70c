#ifndef TARNWICK_APP_SHELL_SHELLGLOBALS_H
#define TARNWICK_APP_SHELL_SHELLGLOBALS_H

#include <GL/gl.h>

#include <memory>

#include "analysis/AnalysisResponsive_SolidEigen3DExt.h"
#include "view/ViewCamera.h"

// The shell's global objects and state, shared by its callbacks. Single-threaded:
// every callback runs on the toolkit's thread.

// The pipeline and its pitch: made by RunShell before the window opens, released
// by it when the main loop has ended (no callback runs without it).
extern std::unique_ptr<CAnalysisResponsive_SolidEigen3DExt> Analysis;
extern Com::View::CViewCamera MainCamera;   // the main view
extern Com::View::CViewCamera PanelCamera;  // the middle panel

extern int WindowWidth, WindowHeight;   // set by OnReshape
extern int FrameCount;                  // frames since the last frame-rate update
extern int LastFpsTime;                 // toolkit elapsed time (ms) of the last update
extern char FpsText[32];                // the frame-rate label
extern long long LastInteractionClock;  // clock (ms) of the last mouse event
extern long long LastBeepClock;         // clock (ms) of the last tone
extern int PanelAngle;                  // middle-panel rotation, degrees, +1 per frame
extern GLuint TextureName;              // texture of the top-panel picture (0: none)

// Pointer state.
extern int CurrentButton;    // toolkit button of the last press/release outside the picture
extern double PrevX, PrevY;  // last pointer position, main view's normalised coordinates

#endif
