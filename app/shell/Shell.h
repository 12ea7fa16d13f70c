#ifndef TARNWICK_APP_SHELL_SHELL_H
#define TARNWICK_APP_SHELL_SHELL_H

// The application shell: one window with the editable outline on the left and a
// 300-pixel column on the right (reset picture, spinning solid, keyboard).

// Builds the model, opens the window and runs the toolkit's main loop until a
// quit key or the window's close button ends it; then releases the window's GL
// objects, the analysis, the sound device and the toolkit, and returns.
void RunShell(int argc, char** argv);

// Toolkit callbacks.
void OnDisplay();
void OnReshape(int width, int height);
void OnIdle();
void OnMouse(int button, int state, int x, int y);
void OnMotion(int x, int y);
// Key 'a' switches the analysis between linear elements and the accuracy mode
// (a full rebuild; nothing in the profile mode); space plays the struck bar
// (Readout.h); 's' saves the design and 'e' writes its drawings
// (DesignWindow.h); 'p', 'm', 'r', 'c', '1'-'3' are the profile mode's
// (ProfileWindow.h), 't', '-', '+' its live tuner's, and while the tuner runs
// every other key only stops it (LiveTuneWindow.h); 'q' and Escape end the
// main loop; other keys do nothing.
void OnKeyboard(unsigned char key, int x, int y);
// The window is being destroyed (close button or quit), its context current:
// deletes the picture's texture.
void OnWindowClosing();

// Fits both cameras to the outline's box as seen through the main camera's rotation.
void FitCameras();
// Draws the red "tarnwick" label, the frame-rate text and the analysis mode line
// at the window's top-left.
void DrawStatusText();
// Draws text at raster position (x, y) in font, one bitmap character at a time.
void DrawBitmapString(float x, float y, void* font, const char* text);

#endif
