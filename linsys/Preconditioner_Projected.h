#ifndef TARNWICK_LINSYS_PRECONDITIONER_PROJECTED_H
#define TARNWICK_LINSYS_PRECONDITIONER_PROJECTED_H

#include <vector>

#include "linsys/Preconditioner.h"

namespace LsSol {

// A preconditioner M for solves that live in the orthogonal complement of a
// few known vectors (the rigid-body modes of a deflated eigen iteration):
//   z = P_outer P_inner M^-1 P_inner P_outer r,
// P_x the projection off the vectors listed in x (each list orthonormal; ids
// of the system's vectors). Symmetric positive semi-definite when M is.
//
// Why: an exact factor of the shifted stiffness K~ = D K D + s I (s small
// against the matrix) carries 1/s on the rigid modes it was factored with.
// Once the matrix has changed (a drag between refactorisations) those modes
// are no longer quite the deflated ones, and that amplified direction stalls
// conjugate gradients.
// Projecting off the factor's own rigid modes (inner) and the current ones
// (outer) keeps only the part of M^-1 that the solves need. Each projection
// is one block operation over all its vectors (CLinearSystem::ProjectOut).
//
// With a consistent mass B (the generalized problem, A = K - sigma B) the
// solves take right-hand sides orthogonal to the rigid modes q and have
// solutions B-orthogonal to them. The outer projection is then the oblique
// pair: before M^-1, r = r - B q (q, r); after it, z = z - q (B q, z), with
// the q B-orthonormal and their images B q listed in outer_mass_ids. The
// inner projection stays Euclidean: it only has to take the stale factor's
// amplified directions away, and with a current factor the outer pair
// restores the exact solve.
class CPreconditioner_Projected : public CPreconditioner {
 public:
  // inner is not owned and must outlive this object.
  explicit CPreconditioner_Projected(CPreconditioner& inner);

  // Forward to the inner preconditioner.
  bool SetupPattern(const CLinearSystem& ls) override;
  bool SetValue(const CLinearSystem& ls) override;
  // The projected application above. False, vector iv then projected but not
  // preconditioned, when the inner preconditioner refuses.
  bool ApplyPreconditioner(CLinearSystem& ls, int iv) override;
  // The same for several vectors, the inner preconditioner applied to all of
  // them at once (its ApplyPreconditionerBlock).
  bool ApplyPreconditionerBlock(CLinearSystem& ls, const int* ivs, int count) override;

  std::vector<int> outer_ids;  // e.g. the current deflation vectors
  std::vector<int> inner_ids;  // e.g. copies of those the factor was made with
  // The inner vectors span the outer ones (the factor was made from the
  // current matrix, whose rigid modes both lists hold): the inner projection
  // is then skipped, since after the outer one it changes only rounding. The
  // owner sets it with every factorisation and clears it when the matrix
  // changes.
  bool inner_spans_outer = false;
  // Empty: the outer projection is Euclidean (outer_ids orthonormal). Else
  // as many ids as outer_ids: B times each (outer_ids B-orthonormal), and
  // the outer projection is the oblique pair above.
  std::vector<int> outer_mass_ids;

 private:
  static void Project(CLinearSystem& ls, const std::vector<int>& ids, int iv);
  // v = v - along_k (against_k, v) for each k.
  static void ProjectAlong(CLinearSystem& ls, const std::vector<int>& along, const std::vector<int>& against, int iv);
  // The projections before and after the inner application, on vector iv.
  void ProjectBefore(CLinearSystem& ls, int iv) const;
  void ProjectAfter(CLinearSystem& ls, int iv) const;

  CPreconditioner& inner;
};

}  // namespace LsSol

#endif
