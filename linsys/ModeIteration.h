#ifndef TARNWICK_LINSYS_MODEITERATION_H
#define TARNWICK_LINSYS_MODEITERATION_H

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "linsys/Solver.h"

namespace LsSol {
class CLinearSystem;
class CPreconditioner;
class IMassOperator;
}  // namespace LsSol

// The lowest few eigenpairs of a symmetric positive definite system by block
// inverse iteration with a Rayleigh-Ritz step (subspace iteration): a block of
// p = modes + kGuardVectors vectors, kept orthogonal to the listed vectors (the
// rigid-body modes), is multiplied by A^-1 (one preconditioned conjugate-gradient
// solve per vector, or one application of an exact factor to the whole block)
// and replaced by the Ritz vectors of A in its span. Mode i
// converges by lambda_i / lambda_(p+1) per step, so modes close to each other
// (or repeated by symmetry, as a square rod bends alike both ways) converge
// together instead of one after the other. The wanted modes are converged when
// each Ritz value changes by less than the relative tolerance from one step to
// the next, and by less than that in all the steps still to come as its
// observed rate of convergence predicts them.

namespace LsSol {

struct ModeIterationSettings {
  double relative_change = 1e-9;           // a mode is converged when its estimate moves less
  unsigned max_steps = 500;                // block steps; beyond them the solve fails
  LsSol::CInverseIterationSettings solve;  // tolerance and limit of each solve
  // The preconditioner applies A^-1 itself on the complement of the
  // deflation space and leaves its results projected off that space (an
  // exact factor of the current matrix inside CPreconditioner_Projected with
  // the deflation vectors as the outer ones): each solve is then that one
  // application, made for the whole block at once (ApplyPreconditionerBlock),
  // with no conjugate-gradient iteration around it, whose first step would
  // give the same vector to rounding. `solve` is not used then.
  bool exact_solves = false;
  // Checked before each solve: once it has passed, the iteration stops.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  // Checked with the deadline: once it is true, the iteration stops as at the
  // deadline (another thread's request; not owned, may be null).
  const std::atomic<bool>* cancel = nullptr;
  // Start vectors for the block: approximate modes (of a nearby shape, say),
  // each on every unknown of ls, segment after segment, in the scaling of the
  // iteration's vectors. Not owned, may be null. Used when every vector has
  // the system's length and finite entries: block vector j starts from
  // start_block[j] (the first p of them), the others pseudo-random as
  // without them. Otherwise (null, empty, a vector of another length) the
  // block starts exactly as without them. ModeIterationResult::warm_started
  // says which.
  const std::vector<std::vector<double>>* start_block = nullptr;
};

// Vectors beyond the wanted modes in the block: they speed up the last wanted
// modes (the rate is set by the first mode outside the block).
constexpr int kGuardVectors = 3;

// How FindLowestModes ended.
enum EModeIterationOutcome {
  MODES_CONVERGED,         // every wanted mode met the tolerance
  MODES_NOT_CONVERGED,     // settings.max_steps block steps were not enough
  MODES_STAGNATED,         // a mode's estimate stopped improving before the
                           // tolerance (its change did not halve in 20 steps)
  MODES_SOLVE_BROKE_DOWN,  // a solve broke down or its preconditioner refused
  MODES_DEPENDENT_BLOCK,   // the block could not be kept independent
  MODES_TOO_FEW_UNKNOWNS,  // fewer unknowns than modes outside the deflation space
  MODES_BAD_DEFLATION,     // a deflation vector has no length
};

struct ModeIterationResult {
  EModeIterationOutcome outcome = MODES_NOT_CONVERGED;
  // Lowest first, of A - added_diagonal * I: the converged values, or with
  // MODES_STAGNATED the last estimates (as good as the solves allow).
  std::vector<double> eigenvalues;
  long steps = 0;                 // solves with A, all vectors of all block steps
  long block_steps = 0;           // block steps begun
  bool warm_started = false;      // the block started from settings.start_block
  bool out_of_time = false;       // stopped at settings.deadline
  int stagnated_mode = -1;        // 0-based mode that stagnated, else -1
  double stagnated_change = 0.0;  // its last change relative to its value
};

// Finds `modes` eigenpairs of the system matrix A of ls, preconditioner prec
// set up for it. added_diagonal is what was added to A's diagonal before (it is
// taken off the eigenvalues). Vector -2 holds a start vector for the block (the
// other block vectors start pseudo-random), unless settings.start_block is
// used. deflation_ids lists temporaries
// (>= 3) to stay orthogonal to; they are orthonormalised in place. Mode k
// (0-based) is left, unit length, in temporary first_mode_id + k; temporaries
// first_mode_id .. first_mode_id + 2 p are used (added as needed). False, with
// error saying which mode and why and result.outcome saying which case, when
// a solve fails, the block cannot be kept independent, a mode stagnates, or a
// mode does not converge in settings.max_steps steps or before
// settings.deadline (then result.out_of_time).
bool FindLowestModes(LsSol::CLinearSystem& ls, LsSol::CPreconditioner& prec, const std::vector<int>& deflation_ids,
                     double added_diagonal, int modes, int first_mode_id, const ModeIterationSettings& settings,
                     ModeIterationResult& result, std::string& error);

// The same for the generalized problem A x = mu B x, B the mass (consistent,
// symmetric positive definite, on ls's vectors): A = K + added_diagonal B, so
// that the eigenvalues of K x = lambda B x come out. Everything is in the
// B-inner product: the deflation vectors are B-orthonormalised in place with
// their images B q in deflation_mass_ids (as many, temporaries >= 3), the
// block is kept B-orthogonal to them (x = x - q (B q, x)), each solve is
// A y = B x, and Rayleigh-Ritz uses Y^T A Y = Y^T B X and Y^T B Y. Mode k is
// left B-unit (x^T B x = 1) in temporary first_mode_id + k; temporaries
// first_mode_id .. first_mode_id + 2 p are used, the last as the products'
// scratch. Failures as FindLowestModes.
bool FindLowestModes_Generalized(LsSol::CLinearSystem& ls, LsSol::IMassOperator& mass, LsSol::CPreconditioner& prec,
                                 const std::vector<int>& deflation_ids, const std::vector<int>& deflation_mass_ids,
                                 double added_diagonal, int modes, int first_mode_id,
                                 const ModeIterationSettings& settings, ModeIterationResult& result,
                                 std::string& error);

}  // namespace LsSol

#endif
