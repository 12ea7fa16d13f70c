#ifndef TARNWICK_ANALYSIS_SOLID_MODETYPE_H
#define TARNWICK_ANALYSIS_SOLID_MODETYPE_H

#include <array>
#include <string>
#include <vector>

#include "analysis/solid/SolidData.h"

// What kind of vibration a computed mode is, read from its shape: the bar is
// cut into cross-sections along the long axis of its outline, and the
// displacement is fitted, in the mass-weighted least-squares sense, by each
// cross-section moving as a rigid body (three translations and three
// rotations, each a piecewise-linear function along the bar). The motion of
// each kind of beam vibration is a subset of these six:
//   bending           out of the outline's plane (along z, the thickness):
//                     translation along z, rotation about the width axis
//   torsion           rotation about the long axis (z displacement
//                     antisymmetric across the width)
//   in-plane bending  translation across the width, rotation about z
//   longitudinal      translation along the long axis
// and what the sections do not move rigidly (plate modes across the width,
// warping) is left over. The long axis is the principal axis of the outline's
// area, so the bar may lie in any direction; neither the sign nor the scale
// of the shape matter.

namespace Solid {

enum EModeKind {
  MODE_UNCLASSIFIED,     // no kind holds most of the motion (a mixed mode, a plate mode)
  MODE_BENDING,          // vertical bending, out of the outline's plane
  MODE_TORSION,          // twist about the long axis
  MODE_INPLANE_BENDING,  // bending in the outline's plane, across the width
  MODE_LONGITUDINAL,     // stretching along the long axis
};
constexpr int kModeKindCount = 5;

// A kind wins when its share of the mode's motion is at least this.
constexpr double kModeKindMinShare = 0.6;

struct CModeType {
  EModeKind kind = MODE_UNCLASSIFIED;
  // 1-based order of the mode within its kind (ClassifyModes); 0 for an
  // unclassified mode and from ClassifyModeShape.
  int index = 0;
  // Nodal lines across the bar: sign changes along the long axis of the
  // kind's own motion (the sections' z displacement, twist, width or axial
  // displacement). On a free-free bar bending n and in-plane bending n have
  // n + 1, torsion n and longitudinal n have n (torsion's line along the
  // bar's axis is not counted). 0 when unclassified.
  int nodal_lines = 0;
  // Share of the mass-weighted square displacement in each kind's section
  // motion, indexed by EModeKind; share[MODE_UNCLASSIFIED] is what the
  // sections do not move rigidly. Each in [0, 1], summing to about 1.
  std::array<double, kModeKindCount> share{};
  double confidence = 0.0;  // share of the winning kind (of the largest, when unclassified)
  std::string label;        // "bending 1", "torsion 2", "in-plane bending 1", "longitudinal 1", "unclassified"
};

// The kind, nodal lines, shares and confidence of one mode of the solid:
// displacement #nodes by 3 at mesh's nodes (z the thickness direction of the
// extruded outline). index is 0 and the label the kind's name alone
// ("bending"). A mesh without tetrahedra of volume or without a long axis
// (its largest principal moment of area under 1.5 times its smallest: a
// square plate), or a displacement of zero (or not finite), is unclassified
// with confidence 0.
CModeType ClassifyModeShape(const SolidMesh& mesh, const std::vector<double>& displacement);

// ClassifyModeShape of each shape (lowest mode first, all on mesh), with the
// 1-based order within each kind as index and the labels "bending 1", ...
std::vector<CModeType> ClassifyModes(const SolidMesh& mesh, const std::vector<ModeShape>& shapes);

// "bending", "torsion", "in-plane bending", "longitudinal", "unclassified".
const char* ModeKindName(EModeKind kind);

}  // namespace Solid

#endif
