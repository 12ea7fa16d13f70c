#ifndef TARNWICK_APP_MODEITERATION_H
#define TARNWICK_APP_MODEITERATION_H

#include <string>
#include <vector>

namespace LsSol {
class CLinearSystem;
class CPreconditioner;
}  // namespace LsSol

// The lowest few eigenpairs of a symmetric positive definite system by inverse
// iteration with deflation: each mode is iterated on the complement of the
// listed vectors (the rigid-body modes) and of the modes found before it, until
// its estimate changes by less than a relative tolerance from one step to the
// next, and by less than that in all the steps still to come as the observed
// rate of convergence predicts them; then it joins the deflation list and the
// next mode starts.
//
// Each step is one call of LsSol::SolveMinEigen_Deflated, the window's own
// iteration, so that mode 1 is the window's mode carried to convergence.

namespace Solve {

struct ModeIterationSettings {
  double relative_change = 1e-9;  // a mode is converged when its estimate moves less
  unsigned max_steps = 3000;      // per mode; beyond it the solve fails
};

// Work of one mode.
struct ModeIterationResult {
  std::vector<double> eigenvalues;  // lowest first, of A - added_diagonal * I
  long steps = 0;                   // inverse-iteration steps of all modes
};

// Finds `modes` eigenpairs of the system matrix A of ls, preconditioner prec
// set up for it. added_diagonal is what was added to A's diagonal before (it is
// taken off the eigenvalues). Vector -2 holds the start vector of mode 1; the
// later modes start from pseudo-random vectors of their own. deflation_ids
// lists temporaries (>= 3) to stay orthogonal to. Mode k (0-based) is left,
// unit length, in temporary first_mode_id + k, which must not be listed;
// temporaries are added as needed. False, with error saying which mode and why,
// when a step fails or a mode does not converge in settings.max_steps steps.
bool FindLowestModes(LsSol::CLinearSystem& ls, LsSol::CPreconditioner& prec, std::vector<int> deflation_ids,
                     double added_diagonal, int modes, int first_mode_id, const ModeIterationSettings& settings,
                     ModeIterationResult& result, std::string& error);

}  // namespace Solve

#endif
