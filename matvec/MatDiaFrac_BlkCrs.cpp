#include "matvec/MatDiaFrac_BlkCrs.h"

#include "matvec/MatFrac_BlkCrs.h"
#include "matvec/Vector_Blk.h"

namespace MatVec {

CMatDiaFrac_BlkCrs::CMatDiaFrac_BlkCrs(int lev, const CMatDia_BlkCrs& m) : state(STATE_NEW) { (void)lev; (void)m; }
CMatDiaFrac_BlkCrs::~CMatDiaFrac_BlkCrs() = default;
bool CMatDiaFrac_BlkCrs::AddFillPattern(int) { return false; }
bool CMatDiaFrac_BlkCrs::AddFillPatternFromProduct(int, const CMatFrac_BlkCrs&, const CMatFrac_BlkCrs&) { return false; }
bool CMatDiaFrac_BlkCrs::FinalizePattern() { return false; }
bool CMatDiaFrac_BlkCrs::Factorize() { return false; }
bool CMatDiaFrac_BlkCrs::SetValueAndFactorize(const CMatDia_BlkCrs&) { return false; }
bool CMatDiaFrac_BlkCrs::SetValue(const CMatDia_BlkCrs& m, const std::vector<int>& perm) { return CMatDia_BlkCrs::SetValue(m, perm); }
bool CMatDiaFrac_BlkCrs::SubtractProduct(const CMatFrac_BlkCrs&, const CMatFrac_BlkCrs&) { return false; }
bool CMatDiaFrac_BlkCrs::ForwardSubstitution(CVector_Blk&) const { return false; }
bool CMatDiaFrac_BlkCrs::BackwardSubstitution(CVector_Blk&) const { return false; }
bool CMatDiaFrac_BlkCrs::Solve(CVector_Blk&) const { return false; }
void CMatDiaFrac_BlkCrs::ComputeUpperStart() {}
void CMatDiaFrac_BlkCrs::ToLevelListForm() {}
void CMatDiaFrac_BlkCrs::InvertPivot(int) {}

}  // namespace MatVec
