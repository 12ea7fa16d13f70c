#ifndef TARNWICK_APP_SHELLGLOBALS_H
#define TARNWICK_APP_SHELLGLOBALS_H

#include <GL/gl.h>

#include "analysis/AnalysisStandIn.h"
#include "view/ViewCamera.h"

// The shell's global objects and state, shared by its callbacks. Single-threaded:
// every callback runs on the toolkit's thread.

// The analysis the shell drives (a stand-in until the solid eigen analysis lands).
using ShellAnalysis = CAnalysisStandIn;

// Constructed in this order before main and destroyed in reverse at exit.
extern ShellAnalysis Analysis;
extern Com::View::CViewCamera MainCamera;   // the main view
extern Com::View::CViewCamera PanelCamera;  // the middle panel

extern int WindowWidth, WindowHeight;  // set by OnReshape
extern int FrameCount;                 // frames since the last frame-rate update
extern int LastFpsTime;                // toolkit elapsed time (ms) of the last update
extern char FpsText[32];               // the frame-rate label
extern long long LastInteractionClock; // clock (ms) of the last mouse event
extern long long LastBeepClock;        // clock (ms) of the last tone
extern int PanelAngle;                 // middle-panel rotation, degrees, +1 per frame
extern GLuint TextureName;             // texture of the top-panel picture

// Pointer state.
extern int CurrentButton;  // toolkit button of the last press/release outside the picture
extern double PrevX, PrevY;  // last pointer position, main view's normalised coordinates

#endif
