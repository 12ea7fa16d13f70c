#ifndef TARNWICK_TESTS_SUPPORT_REFERENCEBARS_H
#define TARNWICK_TESTS_SUPPORT_REFERENCEBARS_H

#include <string>
#include <vector>

#include "analysis/solid/ModeSolve.h"
#include "com/Vector2D.h"
#include "tuning/SolveUnits.h"

// The bars whose converged solid was measured apart from this program (20-node
// bricks and 10-node tetrahedra of a general finite-element code, to 0.05
// cent): outline, material and units of the tool, and the first three modes.

namespace TestSupport {

struct CReferenceBar {
  const char* name;
  std::vector<Com::CVector2D> outline;
  Tuning::Units units;
  double reference_hz[3];  // bending 1, bending 2, torsion 1, in the report's hertz
};

// The initial bar 30 x 200 x 4 in the program's material (294.317 / 811.836 /
// 1107.711) and an aluminium bar 200 x 30 x 4 mm (519.179 / 1431.635 / 1968.690).
std::vector<CReferenceBar> ReferenceBars();

// settings with the bar's material (Lame constants and density of the assembly).
Solid::CPipelineSettings WithMaterialOf(const CReferenceBar& bar, Solid::CPipelineSettings settings);

// The three lowest modes as the tool solves them (block iteration, tight
// solves) with the bar's material; false with error when the solve fails.
bool SolveReferenceBar(const CReferenceBar& bar, const Solid::CPipelineSettings& settings,
                       Solid::CModeSolveSettings& solve, Solid::ModeSolveResult& result, std::string& error);

// Cents of hz above hz_ref.
double CentsAbove(double hz, double hz_ref);

}  // namespace TestSupport

#endif
