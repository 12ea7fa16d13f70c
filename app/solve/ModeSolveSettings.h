#ifndef TARNWICK_APP_SOLVE_MODESOLVESETTINGS_H
#define TARNWICK_APP_SOLVE_MODESOLVESETTINGS_H

#include "analysis/solid/ModeSolve.h"
#include "app/solve/SolveOptions.h"

namespace Solve {

// The mode solve for tarnwick-solve's options: their lengths, element order
// and mass,
// the material the stiffness is assembled with, the preconditioner (the
// window's ILU(2) or the exact sparse Cholesky factor), the number of modes,
// and solves far tighter than the window's (the modes are wanted to 1e-9).
Solid::CModeSolveSettings ModeSolveSettingsFor(const SolveOptions& options);

}  // namespace Solve

#endif
