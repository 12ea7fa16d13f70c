#ifndef TARNWICK_LINSYS_SOLVER_H
#define TARNWICK_LINSYS_SOLVER_H

#include <vector>

namespace LsSol {

class CLinearSystem;
class CPreconditioner;
class IMassOperator;
class ILinearSystemPreconditioner_Sol;

// How a conjugate-gradient solve ended.
enum EPcgOutcome {
  PCG_CONVERGED,              // the requested residual ratio was reached
  PCG_NOT_CONVERGED,          // the iteration limit was reached first
  PCG_BREAKDOWN,              // stopped before dividing by it: (A p, p) was not
                              // positive and finite (the operator is not positive
                              // definite), or (r, M^-1 r) was exactly zero or not finite
  PCG_INVALID_RHS,            // the right-hand side's squared norm is not finite
  PCG_PRECONDITIONER_FAILED,  // the preconditioner refused to apply (it holds
                              // no valid factor); x is the last iterate
  PCG_STAGNATED,              // the residual stood still before the requested ratio
                              // (see kPcgStagnationIterations): rounding keeps it
                              // there. x is the last iterate, as good as the
                              // iteration gets it
};

// A solve stagnates when its residual norm stays within a factor
// kPcgFlatRatio over kPcgStagnationIterations iterations in a row. Measured
// on the bar's solves (the ILU and the Cholesky factor, every test and the
// tool's meshes down to element length 2.5): no solve that went on to
// converge had 15 such iterations, while a solve held at its rounding floor
// (an exact factor of a 200 x 0.5 sliver's ill-conditioned matrix) has its
// residual flat from the third iteration on.
constexpr unsigned kPcgStagnationIterations = 20;
constexpr double kPcgFlatRatio = 1.01;

// True for the outcomes whose x is the iteration's best approximation
// (converged, at the iteration limit, stagnated); false where the solve broke
// down, had no valid right-hand side or no preconditioner.
bool IsUsableSolve(EPcgOutcome outcome);

// Everything a caller may want to know about a solve.
struct CPcgReport {
  EPcgOutcome outcome = PCG_NOT_CONVERGED;
  unsigned iterations = 0;      // iterations performed (a converged solve at index i did i+1)
  double residual_ratio = 0.0;  // ||r|| / ||r0|| when the solve stopped (0 for a zero rhs)
  // (r, M^-1 r) came out negative at least once: the preconditioner is not
  // positive definite (an incomplete factor of an SPD matrix often is not).
  // The iteration went on through it.
  bool preconditioner_indefinite = false;
};

// Preconditioned conjugate gradients for A x = b on ls, started from x = 0.
// Vector -1 holds b on entry and the final residual on return; vector -2
// receives x; temporaries 0 and 1 are overwritten (created when missing).
// On entry conv_ratio is the residual ratio ||r||/||b|| to reach and max_iter
// the iteration limit. Returns true on convergence, with conv_ratio <- the
// reached ratio and max_iter <- the 0-based index of the converging iteration
// (an exactly zero residual also counts, so a requested ratio of 0 can converge).
// A right-hand side with squared norm 0 (also by underflow) counts as solved
// (x = 0, ratio 0, 0 iterations); any other is solved relative to its own
// norm, whatever its scale (the squared norm only has to be finite). A negative (r, M^-1 r) does not stop the iteration
// (the report notes it); a non-positive (A p, p), or an (r, M^-1 r) that is
// exactly zero or not finite, does: a breakdown. Returns false on reaching the
// limit, on breakdown (x then holds the last iterate), on a non-finite
// right-hand side (x = 0 then) or when the preconditioner refuses to apply
// (ApplyPreconditioner false; x holds the last iterate), leaving conv_ratio
// and max_iter as they came in; report, when given, says which and where it
// stopped.
bool RunPCG(double& conv_ratio, unsigned& max_iter, ILinearSystemPreconditioner_Sol& ls, CPcgReport* report = nullptr);

// The solve settings of each inverse-iteration step.
struct CInverseIterationSettings {
  double conv_ratio = 0.001;  // residual ratio each solve is to reach
  unsigned max_iter = 300;    // iteration limit of each solve
};

// How an inverse iteration went.
struct CInverseIterationReport {
  // Steps whose iterate and estimate were kept (the last of them is what the
  // call returns and leaves in vector -2).
  unsigned steps_done = 0;
  // The preparation or a step could not be completed (see below); the steps
  // after it were not taken.
  bool failed = false;
  // Some solve met a preconditioner that is not positive definite.
  bool preconditioner_indefinite = false;
  // One report per solve attempted, in step order.
  std::vector<CPcgReport> solves;
  // Back to a new report, the solves' storage kept (no allocation the next
  // time as many solves are reported).
  void Reset() {
    steps_done = 0;
    failed = false;
    preconditioner_indefinite = false;
    solves.clear();
  }
};

// Inverse iteration for the smallest eigenvalue of ls's matrix on the
// orthogonal complement of the vectors named in deflation_ids (each id a
// temporary >= 3, e.g. the rigid-body modes). Each step solves A y = x with
// RunPCG (settings: by default ratio 0.001, at most 300 iterations;
// preconditioner prec), prints "PCG iter : <iterations> <ratio>", projects y
// out of the deflation vectors and normalises it. A solve that merely misses
// its ratio is used as it is.
// Vector -2 holds the start vector on entry and the last normalised iterate on
// return; the deflation vectors are orthonormalised in place (Gram-Schmidt in
// list order); vectors -1 and temporaries 0, 1, 2 are overwritten. Writes the
// entry value of n_steps plus one back into n_steps. Returns the estimate
// 1 / (x . y) of the last step.
// Returns 0.0 (never a valid estimate: 1/s is never exactly 0) when no estimate
// can be formed, without dividing by zero:
//  - a deflation vector of zero (or non-finite) length after orthogonalising:
//    returns at once; it and the later deflation vectors and vector -2 are left
//    as they came in;
//  - an iterate of zero (or non-finite) length after projection: vector -2 is
//    left as it came in;
//  - n_steps == 0: the vectors are prepared, no step is taken;
//  - a step whose solve broke down or had a non-finite right-hand side, or
//    whose y cannot be normalised, or whose x . y is zero or not finite: that
//    step is not used. Vector -2 is restored to the step's x and the iteration
//    ends; the result is the previous step's estimate (which belongs to that
//    x), or 0.0 when it was the first step.
// report, when given, is filled in: steps kept, whether it failed, the solves.
double SolveMinEigen_Deflated(CLinearSystem& ls, CPreconditioner& prec, const std::vector<int>& deflation_ids,
                              unsigned& n_steps, CInverseIterationReport* report = nullptr,
                              const CInverseIterationSettings& settings = CInverseIterationSettings());

// ---- the generalized problem A x = theta M x ----

// Gram-Schmidt in the M-inner product, in list order: the vectors ids become
// M-orthonormal, in place, and mass_ids[i] (as many ids, distinct from them)
// receives M times vector ids[i]. False at the first vector with no M-length
// left (not positive and finite): that vector is left projected off the ones
// before it, the later ones as they came in.
bool MassOrthonormalise(CLinearSystem& ls, IMassOperator& mass, const std::vector<int>& ids,
                        const std::vector<int>& mass_ids);

// Shift-invert inverse iteration for the smallest eigenvalue theta of
// A x = theta M x (A: ls's matrix, e.g. K - sigma M with sigma below the wanted
// mode; M: mass, working on ls's vectors) on the M-orthogonal complement of the
// deflation vectors (the rigid-body modes). Step 1 M-orthonormalises them in
// place, their images M q going to deflation_mass_ids (MassOrthonormalise);
// step 2 projects the start vector off them (x = x - q (M q, x)) and scales it
// to M-length 1. Each step then solves A y = M x with RunPCG (settings,
// preconditioner prec; printed as "PCG iter : <iterations> <ratio>"), projects
// y off the deflation vectors and takes the Rayleigh quotient
// theta = (y, A y) / (y, M y); x = y / sqrt(y, M y) is the next iterate.
// Vector -2 holds the start vector on entry and the last iterate on return;
// vector -1 and temporaries 0, 1, 2 are overwritten. n_steps, the report and
// every failure are as in SolveMinEigen_Deflated (0.0 when no estimate can be
// formed: a deflation vector or the start vector without M-length, n_steps 0,
// a first step whose solve broke down or whose (y, M y) or (y, A y) is not
// positive and finite); the estimate is a Rayleigh quotient, so it is never
// below the smallest eigenvalue on the complement.
double SolveMinEigen_Generalized(CLinearSystem& ls, IMassOperator& mass, CPreconditioner& prec,
                                 const std::vector<int>& deflation_ids, const std::vector<int>& deflation_mass_ids,
                                 unsigned& n_steps, CInverseIterationReport* report = nullptr,
                                 const CInverseIterationSettings& settings = CInverseIterationSettings());

}  // namespace LsSol

#endif
