#ifndef TARNWICK_ANALYSIS_TUNE_BOTTOMPARAMETERS_H
#define TARNWICK_ANALYSIS_TUNE_BOTTOMPARAMETERS_H

#include <string>
#include <vector>

#include "com/Vector2D.h"

// What the tuner may change on a side profile: the heights (y) of the
// vertices of its underside, between the two bottom corners, each alone or
// with its mirror image about the bar's middle (a symmetric pair moves as
// one parameter). Their x and every other vertex stay.

namespace Tune {

struct CBottomParameters {
  // Outline indices each parameter moves (one vertex, or a symmetric pair),
  // parameters ordered from the left end to the middle (symmetric) or to the
  // right end.
  std::vector<std::vector<int>> groups;
  std::vector<int> bottom;    // outline indices of the underside's vertices, left to right, corners included
  double base_y = 0.0;        // the bottom corners' y (the lower of the two)
  std::vector<double> lower;  // of each parameter's y: base_y (no material is added)
  std::vector<double> upper;  // min(top there - min_thickness, base_y + max_depth)
};

// The parameters of a counter-clockwise profile: its bottom-left corner is
// the vertex of least x (of those, least y), its bottom-right the vertex of
// largest x (least y); the underside runs between them. False with error for
// a profile without vertices between its bottom corners, a symmetric choice
// on a profile whose underside is not symmetric, or bounds that leave a
// vertex no room (min_thickness above the bar's height there).
bool FindBottomParameters(const std::vector<Com::CVector2D>& outline, bool symmetric, double min_thickness,
                          double max_depth, CBottomParameters& parameters, std::string& error);

// The tuner works on counter-clockwise profiles: outline reversed when it
// runs clockwise (true then; its vertex k was vertex n - 1 - k).
bool MakeCounterClockwise(std::vector<Com::CVector2D>& outline);

// Each parameter's y in outline (of its group's first vertex).
std::vector<double> ParameterValues(const std::vector<Com::CVector2D>& outline, const CBottomParameters& parameters);

// outline with every group's vertices at y = values[k].
std::vector<Com::CVector2D> OutlineWithValues(const std::vector<Com::CVector2D>& outline,
                                              const CBottomParameters& parameters, const std::vector<double>& values);

// The y of the profile's top (the chain from the bottom-right corner back to
// the bottom-left) at x; NaN outside it.
double TopAt(const std::vector<Com::CVector2D>& outline, const CBottomParameters& parameters, double x);

}  // namespace Tune

#endif
