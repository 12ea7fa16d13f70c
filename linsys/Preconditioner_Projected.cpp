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
  ls.ProjectOutAlong(along, against, iv);  // v = v - along (against^T v), as a block
}

void CPreconditioner_Projected::ProjectBefore(CLinearSystem& ls, int iv) const {
  // With the factor's modes the current ones the inner projection only
  // repeats the outer one.
  const bool project_inner = !inner_spans_outer && !inner_ids.empty();
  if (outer_mass_ids.empty()) {
    Project(ls, outer_ids, iv);
  } else {
    assert(outer_mass_ids.size() == outer_ids.size() && "one mass image per outer vector");
    ProjectAlong(ls, outer_mass_ids, outer_ids, iv);  // r = r - B q (q, r)
  }
  if (project_inner) Project(ls, inner_ids, iv);
}

void CPreconditioner_Projected::ProjectAfter(CLinearSystem& ls, int iv) const {
  const bool project_inner = !inner_spans_outer && !inner_ids.empty();
  if (project_inner) Project(ls, inner_ids, iv);
  if (outer_mass_ids.empty()) {
    Project(ls, outer_ids, iv);
  } else {
    ProjectAlong(ls, outer_ids, outer_mass_ids, iv);  // z = z - q (B q, z)
  }
}

bool CPreconditioner_Projected::ApplyPreconditioner(CLinearSystem& ls, int iv) {
  ProjectBefore(ls, iv);
  if (!inner.ApplyPreconditioner(ls, iv)) return false;
  ProjectAfter(ls, iv);
  return true;
}

bool CPreconditioner_Projected::ApplyPreconditionerBlock(CLinearSystem& ls, const int* ivs, int count) {
  for (int k = 0; k < count; ++k) ProjectBefore(ls, ivs[k]);
  if (!inner.ApplyPreconditionerBlock(ls, ivs, count)) return false;
  for (int k = 0; k < count; ++k) ProjectAfter(ls, ivs[k]);
  return true;
}

}  // namespace LsSol
