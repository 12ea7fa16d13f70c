#ifndef TARNWICK_APP_SOLVE_MODESOLVESETTINGS_H
#define TARNWICK_APP_SOLVE_MODESOLVESETTINGS_H

#include <vector>

#include "analysis/solid/ModeSolve.h"
#include "app/solve/SolveOptions.h"
#include "com/Vector2D.h"

namespace Solve {

// The mode solve for tarnwick-solve's options: their lengths, element order
// and mass,
// the material the stiffness is assembled with, the preconditioner (the
// window's ILU(2) or the exact sparse Cholesky factor), the number of modes,
// and solves far tighter than the window's (the modes are wanted to 1e-9).
// A wood (orthotropic material in physical units) has its grain along the
// outline's long axis (Tuning::GrainDirection), along x without an outline.
Solid::CModeSolveSettings ModeSolveSettingsFor(const SolveOptions& options,
                                               const std::vector<Com::CVector2D>& outline = {});

}  // namespace Solve

#endif
