/*
 * Applies an inner preconditioner between projections done in place on one vector; the id lists
 * are read at each application, so they may change without a new setup.
 */
#include "linsys/Preconditioner_Projected.h"

#include "linsys/LinearSystem.h"

namespace LsSol {

CPreconditioner_Projected::CPreconditioner_Projected(CPreconditioner& inner_in) : inner(inner_in) {}

bool CPreconditioner_Projected::SetupPattern(const CLinearSystem& ls) { return inner.SetupPattern(ls); }

bool CPreconditioner_Projected::SetValue(const CLinearSystem& ls) { return inner.SetValue(ls); }

void CPreconditioner_Projected::Project(CLinearSystem& ls, const std::vector<int>& ids, int iv) {
  for (int id : ids) ls.AddScaled(-ls.Dot(id, iv), id, iv);  // v = v - (q, v) q
}

bool CPreconditioner_Projected::ApplyPreconditioner(CLinearSystem& ls, int iv) {
  Project(ls, outer_ids, iv);
  Project(ls, inner_ids, iv);
  if (!inner.ApplyPreconditioner(ls, iv)) return false;
  // Reverses the order above: the two projections need not commute, and symmetry depends on the
  // mirroring.
  Project(ls, inner_ids, iv);
  Project(ls, outer_ids, iv);
  return true;
}

}  // namespace LsSol
