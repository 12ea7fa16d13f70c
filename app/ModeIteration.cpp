#include "app/ModeIteration.h"

#include <cmath>

#include "linsys/LinearSystem.h"
#include "linsys/Preconditioner.h"
#include "linsys/Solver.h"
#include "matvec/Vector_Blk.h"

namespace Solve {

namespace {

constexpr int kIdUpdate = -2;
// Relative change of an estimate that is rounding noise, not convergence.
constexpr double kRoundingLevel = 1e-13;

// Vector -2 <- pseudo-random entries in [-1, 1), a fixed sequence per seed. Every
// mode needs its own start: a mode repeated by symmetry (a square rod bends alike
// in both directions) has one direction of the earlier start in its eigenspace,
// and once that copy is found the start has no part left in the others.
void FillPseudoRandom(LsSol::CLinearSystem& ls, unsigned seed) {
  unsigned long long state = 0x9E3779B97F4A7C15ull * (seed + 1);
  for (int iseg = 0; iseg < ls.SegmentCount(); ++iseg) {
    MatVec::CVector_Blk& x = ls.Vector(kIdUpdate, iseg);
    for (int i = 0; i < x.Size(); ++i) {
      state ^= state << 13;  // xorshift64
      state ^= state >> 7;
      state ^= state << 17;
      x[i] = static_cast<double>(state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }
  }
}

}  // namespace

bool FindLowestModes(LsSol::CLinearSystem& ls, LsSol::CPreconditioner& prec, std::vector<int> deflation_ids,
                     double added_diagonal, int modes, int first_mode_id, const ModeIterationSettings& settings,
                     ModeIterationResult& result, std::string& error) {
  if (ls.GetTmpVectorCount() < static_cast<unsigned>(first_mode_id + modes)) ls.ResizeTmpVectors(first_mode_id + modes);
  for (int k = 0; k < modes; ++k) {
    if (k > 0) FillPseudoRandom(ls, k);
    const std::string which = "mode " + std::to_string(k + 1) + ": ";
    double previous = 0.0, previous_change = 0.0;
    bool converged = false;
    for (unsigned step = 0; step < settings.max_steps && !converged; ++step) {
      unsigned one_step = 1;
      const double estimate = LsSol::SolveMinEigen_Deflated(ls, prec, deflation_ids, one_step);
      ++result.steps;
      // 0 is never an estimate: the preparation or the step failed.
      if (estimate == 0.0 || !std::isfinite(estimate)) {
        error = which + "the inverse iteration broke down (no finite estimate)";
        return false;
      }
      const double eigenvalue = estimate - added_diagonal;  // lambda = (lambda + s) - s
      const double change = std::fabs(eigenvalue - previous);
      const double tolerance = settings.relative_change * std::fabs(eigenvalue);
      if (step > 0) {
        // The estimate approaches its limit geometrically, by the factor q per
        // step, so the distance still to go is change * q / (1 - q): for modes
        // close to the next one (q near 1) much more than the last change.
        // Changes at rounding level end the iteration whatever q does.
        const double q = previous_change > 0.0 ? change / previous_change : 1.0;
        converged = change <= kRoundingLevel * std::fabs(eigenvalue) ||
                    (step > 1 && change <= tolerance && q < 1.0 && change * q / (1.0 - q) <= tolerance);
      }
      previous = eigenvalue;
      previous_change = change;
    }
    if (!converged) {
      error = which + "no convergence in " + std::to_string(settings.max_steps) + " steps";
      return false;
    }
    result.eigenvalues.push_back(previous);
    // The converged vector joins the deflation list for the modes after it.
    ls.Copy(kIdUpdate, first_mode_id + k);
    deflation_ids.push_back(first_mode_id + k);
  }
  return true;
}

}  // namespace Solve
