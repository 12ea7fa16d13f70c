#include "linsys/Preconditioner_Projected.h"

#include <cassert>
#include <cstddef>

#include "linsys/LinearSystem.h"

namespace LsSol {

CPreconditioner_Projected::CPreconditioner_Projected(CPreconditioner& inner_in) : inner(inner_in) {}

bool CPreconditioner_Projected::SetupPattern(const CLinearSystem& ls) { return inner.SetupPattern(ls); }

bool CPreconditioner_Projected::SetValue(const CLinearSystem& ls) { return inner.SetValue(ls); }

void CPreconditioner_Projected::Project(CLinearSystem& ls, const std::vector<int>& ids, int iv) {
  ls.ProjectOut(ids, iv);  // v = v - Q (Q^T v), all of Q in one pass
}

void CPreconditioner_Projected::ProjectAlong(CLinearSystem& ls, const std::vector<int>& along,
                                             const std::vector<int>& against, int iv) {
  for (std::size_t k = 0; k < along.size(); ++k) ls.AddScaled(-ls.Dot(against[k], iv), along[k], iv);
}

bool CPreconditioner_Projected::ApplyPreconditioner(CLinearSystem& ls, int iv) {
  // With the factor's modes the current ones the inner projection only
  // repeats the outer one.
  const bool project_inner = !inner_spans_outer && !inner_ids.empty();
  if (outer_mass_ids.empty()) {
    Project(ls, outer_ids, iv);
    if (project_inner) Project(ls, inner_ids, iv);
    if (!inner.ApplyPreconditioner(ls, iv)) return false;
    if (project_inner) Project(ls, inner_ids, iv);
    Project(ls, outer_ids, iv);
    return true;
  }
  assert(outer_mass_ids.size() == outer_ids.size() && "one mass image per outer vector");
  ProjectAlong(ls, outer_mass_ids, outer_ids, iv);  // r = r - B q (q, r)
  if (project_inner) Project(ls, inner_ids, iv);
  if (!inner.ApplyPreconditioner(ls, iv)) return false;
  if (project_inner) Project(ls, inner_ids, iv);
  ProjectAlong(ls, outer_ids, outer_mass_ids, iv);  // z = z - q (B q, z)
  return true;
}

}  // namespace LsSol
