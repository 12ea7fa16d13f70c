#ifndef TARNWICK_CAD_BARPROFILE_H
#define TARNWICK_CAD_BARPROFILE_H

#include <vector>

#include "com/Vector2D.h"

// A bar seen from the side: its profile in the x-y plane (x along the length,
// y the height), the solid being the profile extruded across the bar's width.
// Makers tune such a bar by cutting an arch into its underside, so the initial
// profile has vertices along the bottom edge to be dragged up, and symmetric
// editing moves each one together with its mirror image about the bar's middle.

namespace Cad {

// The initial profile's size, in model units (or millimetres with a material).
constexpr double kInitialProfileLength = 400.0;
constexpr double kInitialProfileHeight = 20.0;
constexpr double kInitialProfileWidth = 50.0;
// Vertices strictly between the corners of the bottom and of the top edge.
constexpr int kInitialProfileBottomVertices = 9;
constexpr int kInitialProfileTopVertices = 3;

// The initial profile, counter-clockwise: x from -200 to 200 (the middle at
// x = 0), the bottom edge at y = 0 and the top at y = 20; index 0 is the
// bottom-left corner, 1..9 the bottom vertices from left to right (spaced 40),
// 10 the bottom-right corner, 11 the top-right corner, 12..14 the top vertices
// (x = 100, 0, -100) and 15 the top-left corner. 16 vertices.
std::vector<Com::CVector2D> InitialProfileOutline();

// The x of the middle of outline: halfway between its smallest and largest x.
// 0 for an empty outline.
double ProfileMiddleX(const std::vector<Com::CVector2D>& outline);

// The mirror image of point about the vertical line x = middle_x.
Com::CVector2D MirrorAboutX(const Com::CVector2D& point, double middle_x);

// The index of the vertex of outline that is the mirror image of vertex
// `index` about the outline's middle (ProfileMiddleX), within 1e-9 of the
// outline's size (the larger side of its bounding box); `index` itself for a
// vertex on the middle line; -1 when no vertex is its mirror (an outline made
// unsymmetric) or index is out of range. When several vertices qualify, the
// nearest to the exact mirror point.
int MirrorVertexIndex(const std::vector<Com::CVector2D>& outline, int index);

// What a maker measures on a profile: its length (the extent along x), its
// height at the middle (between the underside and the top where the vertical
// line through the middle crosses the outline), and the depth of the arch
// (how far the underside at the middle lies above the lowest point of the
// outline). All 0 for an outline of fewer than three points.
struct CProfileDimensions {
  double length = 0.0;
  double middle_height = 0.0;
  double arch_depth = 0.0;
  double middle_x = 0.0;       // where the middle is measured
  double middle_bottom = 0.0;  // the underside's y there
  double middle_top = 0.0;     // the top's y there
};
CProfileDimensions ProfileDimensions(const std::vector<Com::CVector2D>& outline);

}  // namespace Cad

#endif
