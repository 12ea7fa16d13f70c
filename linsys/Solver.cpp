#include "linsys/Solver.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <iostream>

#include "linsys/LinearSystem.h"
#include "linsys/LinearSystemPreconditioner.h"
#include "linsys/MassOperator.h"
#include "linsys/Messages.h"
#include "linsys/Preconditioner.h"
#include "linsys/SolverVectorIds.h"

namespace LsSol {

namespace {

// The work vectors (SolverVectorIds.h).
constexpr int kIdP = kIdPcgDirection;
constexpr int kIdZ = kIdPcgPreconditioned;
constexpr int kIdKeep = kIdInverseIterate;

// A quantity that is about to be divided by, or square-rooted and divided by.
bool IsPositiveFinite(double value) { return value > 0.0 && std::isfinite(value); }

// (r, M^-1 r) is divided by in the next beta: only an exact zero or a
// non-finite value stops the iteration. A negative one means M is not
// positive definite; CG goes on through it.
bool IsUsableRz(double rz) { return rz != 0.0 && std::isfinite(rz); }

// Watches the residual of conjugate gradients for a standstill: the
// residual norm stayed within kPcgFlatRatio over the last
// kPcgStagnationIterations iterations. That is where rounding stops the
// iteration (an exact factor of an ill-conditioned matrix), never a plateau
// of a slowly converging solve, whose residual keeps moving. Squared norms, as
// the loop has them; no allocation.
class CStagnationWatch {
 public:
  // Takes the squared residual norm of one more iteration; true when the
  // last kPcgStagnationIterations of them lie within a factor kPcgFlatRatio.
  bool Stagnates(double rr) {
    window[count % kPcgStagnationIterations] = rr;
    ++count;
    if (count < kPcgStagnationIterations) return false;
    const auto range = std::minmax_element(window.begin(), window.end());
    return *range.second <= kPcgFlatRatio * kPcgFlatRatio * *range.first;
  }

 private:
  std::array<double, kPcgStagnationIterations> window{};
  unsigned count = 0;
};

void FillReport(CPcgReport* report, EPcgOutcome outcome, unsigned iterations, double ratio,
                bool preconditioner_indefinite) {
  if (report == nullptr) return;
  report->outcome = outcome;
  report->iterations = iterations;
  report->residual_ratio = ratio;
  report->preconditioner_indefinite = preconditioner_indefinite;
}

}  // namespace

namespace {

// A right-hand side so small that 1 / ||b||^2 overflows: solved as b times a
// power of two that brings ||b||^2 near 1 (exact, so the iteration is the
// same as for that b), then x and r are scaled back.
bool SolveScaledUp(double& conv_ratio, unsigned& max_iter, ILinearSystemPreconditioner_Sol& ls, CPcgReport* report,
                   double rr0) {
  const int half_exponent = -std::ilogb(rr0) / 2;
  ls.Scale(std::ldexp(1.0, half_exponent), kIdResidual);
  const bool converged = RunPCG(conv_ratio, max_iter, ls, report);
  ls.Scale(std::ldexp(1.0, -half_exponent), kIdResidual);
  ls.Scale(std::ldexp(1.0, -half_exponent), kIdUpdate);
  return converged;
}

}  // namespace

bool IsUsableSolve(EPcgOutcome outcome) {
  return outcome == PCG_CONVERGED || outcome == PCG_NOT_CONVERGED || outcome == PCG_STAGNATED;
}

bool RunPCG(double& conv_ratio, unsigned& max_iter, ILinearSystemPreconditioner_Sol& ls, CPcgReport* report) {
  // 1.-2. Work vectors; start from x = 0.
  if (ls.GetTmpVectorCount() < 2) ls.ResizeTmpVectors(2);
  ls.Scale(0.0, kIdUpdate);

  // 3. A zero right-hand side (or one whose squared norm underflows) is
  //    solved by x = 0.
  const double rr0 = ls.Dot(kIdResidual, kIdResidual);
  if (rr0 == 0.0) {
    conv_ratio = 0.0;
    max_iter = 0;
    FillReport(report, PCG_CONVERGED, 0, 0.0, false);
    return true;
  }
  if (!std::isfinite(rr0)) {
    // Its norm overflows: no ratio can be formed; x stays 0.
    FillReport(report, PCG_INVALID_RHS, 0, 1.0, false);
    return false;
  }

  // 4. z = M^-1 r, p = z.
  const double inv_rr0 = 1.0 / rr0;
  if (!std::isfinite(inv_rr0)) return SolveScaledUp(conv_ratio, max_iter, ls, report, rr0);
  ls.Copy(kIdResidual, kIdZ);
  if (!ls.ApplyPreconditioner(kIdZ)) {
    FillReport(report, PCG_PRECONDITIONER_FAILED, 0, 1.0, false);
    return false;
  }
  ls.Copy(kIdZ, kIdP);
  double rz = ls.Dot(kIdResidual, kIdZ);
  bool indefinite = rz < 0.0;
  if (!IsUsableRz(rz)) {
    FillReport(report, PCG_BREAKDOWN, 0, 1.0, indefinite);
    return false;
  }

  // 5. Compare squared norms so no square root is taken in the loop.
  const double tol2 = conv_ratio * conv_ratio;
  double ratio = 1.0;
  CStagnationWatch watch;
  for (unsigned iter = 0; iter < max_iter; ++iter) {
    ls.MultiplyAdd(1.0, kIdP, 0.0, kIdZ);   // Ap = A p
    const double pap = ls.Dot(kIdP, kIdZ);  // (A p, p)
    if (!IsPositiveFinite(pap)) {
      FillReport(report, PCG_BREAKDOWN, iter, ratio, indefinite);  // A is not positive definite
      return false;
    }
    const double alpha = rz / pap;
    ls.AddScaled(-alpha, kIdZ, kIdResidual);  // r = r - alpha A p
    ls.AddScaled(alpha, kIdP, kIdUpdate);     // x = x + alpha p
    const double rr = ls.Dot(kIdResidual, kIdResidual);
    ratio = std::sqrt(rr * inv_rr0);
    // An exactly zero residual is a solution even when a ratio of 0 was asked for.
    if (rr * inv_rr0 < tol2 || rr == 0.0) {
      conv_ratio = ratio;
      max_iter = iter;
      FillReport(report, PCG_CONVERGED, iter + 1, ratio, indefinite);
      return true;
    }
    if (watch.Stagnates(rr)) {
      FillReport(report, PCG_STAGNATED, iter + 1, ratio, indefinite);
      return false;
    }
    ls.Copy(kIdResidual, kIdZ);
    if (!ls.ApplyPreconditioner(kIdZ)) {  // z = M^-1 r
      FillReport(report, PCG_PRECONDITIONER_FAILED, iter + 1, ratio, indefinite);
      return false;
    }
    const double rz_new = ls.Dot(kIdResidual, kIdZ);
    if (rz_new < 0.0) indefinite = true;
    if (!IsUsableRz(rz_new)) {
      FillReport(report, PCG_BREAKDOWN, iter + 1, ratio, indefinite);
      return false;
    }
    const double beta = rz_new / rz;
    rz = rz_new;
    ls.Scale(beta, kIdP);
    ls.AddScaled(1.0, kIdZ, kIdP);  // p = z + beta p
  }
  FillReport(report, PCG_NOT_CONVERGED, max_iter, ratio, indefinite);
  return false;
}

namespace {

// Step 1 of SolveMinEigen_Deflated: the deflation vectors orthonormalised in
// list order (modified Gram-Schmidt). Each is worked on in the scratch
// vector, so one that turns out to have no length is left as it came in
// (false; the later ones are not touched).
bool OrthonormaliseDeflationVectors(CLinearSystem& ls, const std::vector<int>& deflation_ids) {
  for (size_t i = 0; i < deflation_ids.size(); ++i) {
    ls.Copy(deflation_ids[i], kIdKeep);
    for (size_t j = 0; j < i; ++j) {
      const double d = ls.Dot(kIdKeep, deflation_ids[j]);
      ls.AddScaled(-d, deflation_ids[j], kIdKeep);  // v_i = v_i - (v_i, q_j) q_j
    }
    const double nn = ls.Dot(kIdKeep, kIdKeep);
    if (!IsPositiveFinite(nn)) return false;
    ls.Copy(kIdKeep, deflation_ids[i]);
    ls.Scale(1.0 / std::sqrt(nn), deflation_ids[i]);  // q_i = v_i / |v_i|
  }
  return true;
}

// Step 2: the start vector (-2) projected out of the deflation space and
// normalised; false, vector -2 unchanged, when nothing of it is left.
bool ProjectStartVector(CLinearSystem& ls, const std::vector<int>& deflation_ids) {
  ls.Copy(kIdUpdate, kIdKeep);
  ls.ProjectOut(deflation_ids, kIdKeep);  // x = x - Q (Q^T x), as a block
  const double xx = ls.Dot(kIdKeep, kIdKeep);
  if (!IsPositiveFinite(xx)) return false;
  ls.Copy(kIdKeep, kIdUpdate);
  ls.Scale(1.0 / std::sqrt(xx), kIdUpdate);  // x = x / |x|
  return true;
}

// Step 3, one inverse-iteration step from the unit iterate x in -2:
// y = A^-1 x, projected, normalised into -2; estimate <- 1 / (x, y). The solve
// is printed and appended to out. False when the step cannot be used; -2 is
// then x again and estimate unchanged.
bool InverseIterationStep(CLinearSystem& ls, CPreconditioner& prec, const std::vector<int>& deflation_ids,
                          const CInverseIterationSettings& settings, CInverseIterationReport& out, double& estimate) {
  ls.Copy(kIdUpdate, kIdResidual);  // right-hand side x
  ls.Copy(kIdUpdate, kIdKeep);      // keep x
  double conv_ratio = settings.conv_ratio;
  unsigned max_iter = settings.max_iter;
  CLinearSystemPreconditioner lsp(ls, prec);
  CPcgReport solve;
  RunPCG(conv_ratio, max_iter, lsp, &solve);  // vector -2 = y ~ A^-1 x
  std::cout << kMsgPcgIter << max_iter << " " << conv_ratio << std::endl;
  out.solves.push_back(solve);
  if (solve.preconditioner_indefinite) out.preconditioner_indefinite = true;
  // A solve that only missed its ratio (or stopped at its rounding floor) is
  // still a step of the iteration; one that broke down (or never started)
  // is not.
  bool usable = IsUsableSolve(solve.outcome);
  double s = 0.0;
  double yy = 0.0;
  if (usable) {
    ls.ProjectOut(deflation_ids, kIdUpdate);  // y = y - Q (Q^T y), as a block
    s = ls.Dot(kIdKeep, kIdUpdate);           // s = (x, y)
    yy = ls.Dot(kIdUpdate, kIdUpdate);
    usable = IsPositiveFinite(yy) && s != 0.0 && std::isfinite(s) && std::isfinite(1.0 / s);
  }
  if (!usable) {
    ls.Copy(kIdKeep, kIdUpdate);  // back to the unit iterate the last estimate belongs to
    return false;
  }
  ls.Scale(1.0 / std::sqrt(yy), kIdUpdate);  // x = y / |y|
  estimate = 1.0 / s;
  return true;
}

}  // namespace

double SolveMinEigen_Deflated(CLinearSystem& ls, CPreconditioner& prec, const std::vector<int>& deflation_ids,
                              unsigned& n_steps, CInverseIterationReport* report,
                              const CInverseIterationSettings& settings) {
  CInverseIterationReport local_report;
  CInverseIterationReport& out = report != nullptr ? *report : local_report;
  out.Reset();
  out.failed = true;  // until the preparation has succeeded
  const unsigned steps = n_steps;
  n_steps = steps + 1;
  if (ls.GetTmpVectorCount() < 3) ls.ResizeTmpVectors(3);
  for (int id : deflation_ids) {
    // Ids 0..2 are the work vectors of this function and of RunPCG.
    assert(id > kIdKeep && "deflation vectors must be temporaries 3 and above");
    (void)id;
  }

  // 1. Orthonormalise the deflation vectors; 2. project the start vector.
  if (!OrthonormaliseDeflationVectors(ls, deflation_ids)) return 0.0;
  if (!ProjectStartVector(ls, deflation_ids)) return 0.0;
  out.failed = false;

  // 3. Inverse iteration: y = A^-1 x, projected; estimate 1 / (x, y).
  double estimate = 0.0;
  for (unsigned step = 0; step < steps; ++step) {
    if (!InverseIterationStep(ls, prec, deflation_ids, settings, out, estimate)) {
      out.failed = true;
      return estimate;  // that of the previous step, or 0.0 when this was the first
    }
    ++out.steps_done;
  }
  return estimate;
}

bool MassOrthonormalise(CLinearSystem& ls, IMassOperator& mass, const std::vector<int>& ids,
                        const std::vector<int>& mass_ids) {
  assert(ids.size() == mass_ids.size() && "one mass image per vector");
  for (size_t i = 0; i < ids.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      ls.AddScaled(-ls.Dot(mass_ids[j], ids[i]), ids[j], ids[i]);  // v_i = v_i - (M q_j, v_i) q_j
    }
    mass.MultiplyMass(ids[i], mass_ids[i]);
    const double nn = ls.Dot(ids[i], mass_ids[i]);  // (v_i, M v_i)
    if (!IsPositiveFinite(nn)) return false;
    const double inv = 1.0 / std::sqrt(nn);
    ls.Scale(inv, ids[i]);  // q_i = v_i / |v_i|_M
    ls.Scale(inv, mass_ids[i]);
  }
  return true;
}

namespace {

// x = x - q (M q, x) for each M-orthonormal deflation vector q: the
// M-orthogonal projection onto their complement.
void ProjectOffMass(CLinearSystem& ls, const std::vector<int>& ids, const std::vector<int>& mass_ids, int iv) {
  for (size_t k = 0; k < ids.size(); ++k) ls.AddScaled(-ls.Dot(mass_ids[k], iv), ids[k], iv);
}

// One step of SolveMinEigen_Generalized from the M-unit iterate x in -2:
// y = A^-1 M x, projected; theta = (y, A y) / (y, M y); -2 <- y / |y|_M.
// False when the step cannot be used; -2 is then x again, theta unchanged.
bool GeneralizedIterationStep(CLinearSystem& ls, IMassOperator& mass, CPreconditioner& prec,
                              const std::vector<int>& deflation_ids, const std::vector<int>& deflation_mass_ids,
                              const CInverseIterationSettings& settings, CInverseIterationReport& out, double& theta) {
  ls.Copy(kIdUpdate, kIdKeep);                // keep x
  mass.MultiplyMass(kIdUpdate, kIdResidual);  // right-hand side M x
  double conv_ratio = settings.conv_ratio;
  unsigned max_iter = settings.max_iter;
  CLinearSystemPreconditioner lsp(ls, prec);
  CPcgReport solve;
  RunPCG(conv_ratio, max_iter, lsp, &solve);  // vector -2 = y ~ A^-1 M x
  std::cout << kMsgPcgIter << max_iter << " " << conv_ratio << std::endl;
  out.solves.push_back(solve);
  if (solve.preconditioner_indefinite) out.preconditioner_indefinite = true;
  bool usable = IsUsableSolve(solve.outcome);
  double yay = 0.0;
  double ymy = 0.0;
  if (usable) {
    ProjectOffMass(ls, deflation_ids, deflation_mass_ids, kIdUpdate);  // y = y - q (M q, y)
    ls.MultiplyAdd(1.0, kIdUpdate, 0.0, kIdResidual);                  // -1 = A y
    yay = ls.Dot(kIdUpdate, kIdResidual);
    mass.MultiplyMass(kIdUpdate, kIdResidual);  // -1 = M y
    ymy = ls.Dot(kIdUpdate, kIdResidual);
    usable = IsPositiveFinite(ymy) && IsPositiveFinite(yay) && std::isfinite(yay / ymy);
  }
  if (!usable) {
    ls.Copy(kIdKeep, kIdUpdate);  // back to the iterate the last estimate belongs to
    return false;
  }
  ls.Scale(1.0 / std::sqrt(ymy), kIdUpdate);  // x = y / |y|_M
  theta = yay / ymy;                          // Rayleigh quotient
  return true;
}

}  // namespace

double SolveMinEigen_Generalized(CLinearSystem& ls, IMassOperator& mass, CPreconditioner& prec,
                                 const std::vector<int>& deflation_ids, const std::vector<int>& deflation_mass_ids,
                                 unsigned& n_steps, CInverseIterationReport* report,
                                 const CInverseIterationSettings& settings) {
  CInverseIterationReport local_report;
  CInverseIterationReport& out = report != nullptr ? *report : local_report;
  out.Reset();
  out.failed = true;  // until the preparation has succeeded
  const unsigned steps = n_steps;
  n_steps = steps + 1;
  if (ls.GetTmpVectorCount() < 3) ls.ResizeTmpVectors(3);
  assert(deflation_ids.size() == deflation_mass_ids.size() && "one mass image per deflation vector");
  for (size_t i = 0; i < deflation_ids.size(); ++i) {
    assert(deflation_ids[i] > kIdKeep && deflation_mass_ids[i] > kIdKeep &&
           "deflation vectors and their images must be temporaries 3 and above");
  }

  // 1. M-orthonormalise the deflation vectors; 2. project and M-normalise
  //    the start vector.
  if (!MassOrthonormalise(ls, mass, deflation_ids, deflation_mass_ids)) return 0.0;
  ls.Copy(kIdUpdate, kIdKeep);
  ProjectOffMass(ls, deflation_ids, deflation_mass_ids, kIdKeep);
  mass.MultiplyMass(kIdKeep, kIdResidual);
  const double xmx = ls.Dot(kIdKeep, kIdResidual);
  if (!IsPositiveFinite(xmx)) return 0.0;
  ls.Copy(kIdKeep, kIdUpdate);
  ls.Scale(1.0 / std::sqrt(xmx), kIdUpdate);  // x = x / |x|_M
  out.failed = false;

  // 3. Shift-invert steps with the Rayleigh quotient.
  double theta = 0.0;
  for (unsigned step = 0; step < steps; ++step) {
    if (!GeneralizedIterationStep(ls, mass, prec, deflation_ids, deflation_mass_ids, settings, out, theta)) {
      out.failed = true;
      return theta;
    }
    ++out.steps_done;
  }
  return theta;
}

}  // namespace LsSol
