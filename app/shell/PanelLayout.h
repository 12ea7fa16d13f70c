#ifndef TARNWICK_APP_SHELL_PANELLAYOUT_H
#define TARNWICK_APP_SHELL_PANELLAYOUT_H

// The window's split: the main view on the left, and a column 300 pixels wide
// on the right with the picture (top), the spinning solid (middle) and the
// keyboard (bottom), each a third of the window height. Pure arithmetic.

constexpr int kSideColumnWidth = 300;

// A viewport in OpenGL's convention: origin at the bottom-left, in pixels.
struct Viewport {
  int x;
  int y;
  int width;
  int height;
};

struct PanelLayout {
  Viewport main_view;
  Viewport top_panel;     // picture / reset button
  Viewport middle_panel;  // the solid
  Viewport bottom_panel;  // keyboard
  double separator_x;     // left edge of the column as a fraction 0..1 of the window width
  double main_aspect;     // aspect ratio for the main camera
  double panel_aspect;    // aspect ratio for the middle-panel camera
};

// Layout of a window_width x window_height window. A window narrower than the
// column or of zero height gives empty (never negative) viewports and finite,
// positive aspect ratios, so drawing and fitting keep working.
PanelLayout ComputePanelLayout(int window_width, int window_height);

// True when window pixel (x, y), y down, lies on the picture in the top side panel.
bool IsOnResetPicture(int x, int y, int window_width, int window_height);

#endif
