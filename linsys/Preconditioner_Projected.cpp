#include "linsys/Preconditioner_Projected.h"

#include <cassert>
#include <cstddef>

#include "linsys/LinearSystem.h"

namespace LsSol {

CPreconditioner_Projected::CPreconditioner_Projected(CPreconditioner& inner_in) : inner(inner_in) {}

bool CPreconditioner_Projected::SetupPattern(const CLinearSystem& ls) { return inner.SetupPattern(ls); }

bool CPreconditioner_Projected::SetValue(const CLinearSystem& ls) { return inner.SetValue(ls); }

void CPreconditioner_Projected::Project(CLinearSystem& ls, const std::vector<int>& ids, int iv) {
  for (int id : ids) ls.AddScaled(-ls.Dot(id, iv), id, iv);  // v = v - (q, v) q
}

void CPreconditioner_Projected::ProjectAlong(CLinearSystem& ls, const std::vector<int>& along,
                                             const std::vector<int>& against, int iv) {
  for (std::size_t k = 0; k < along.size(); ++k) ls.AddScaled(-ls.Dot(against[k], iv), along[k], iv);
}

bool CPreconditioner_Projected::ApplyPreconditioner(CLinearSystem& ls, int iv) {
  if (outer_mass_ids.empty()) {
    Project(ls, outer_ids, iv);
    Project(ls, inner_ids, iv);
    if (!inner.ApplyPreconditioner(ls, iv)) return false;
    Project(ls, inner_ids, iv);
    Project(ls, outer_ids, iv);
    return true;
  }
  assert(outer_mass_ids.size() == outer_ids.size() && "one mass image per outer vector");
  ProjectAlong(ls, outer_mass_ids, outer_ids, iv);  // r = r - B q (q, r)
  Project(ls, inner_ids, iv);
  if (!inner.ApplyPreconditioner(ls, iv)) return false;
  Project(ls, inner_ids, iv);
  ProjectAlong(ls, outer_ids, outer_mass_ids, iv);  // z = z - q (B q, z)
  return true;
}

}  // namespace LsSol
