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
// (outer) keeps only the part of M^-1 that the solves need.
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

  std::vector<int> outer_ids;  // e.g. the current deflation vectors
  std::vector<int> inner_ids;  // e.g. copies of those the factor was made with

 private:
  static void Project(CLinearSystem& ls, const std::vector<int>& ids, int iv);

  CPreconditioner& inner;
};

}  // namespace LsSol

#endif
