#include "matvec/MatFrac_BlkCrs.h"

#include "matvec/MatDiaFrac_BlkCrs.h"

namespace MatVec {

CMatFrac_BlkCrs::CMatFrac_BlkCrs(int nblk_row_in, int len_row_in, int nblk_col_in, int len_col_in)
    : CMat_BlkCrs(nblk_row_in, len_row_in, nblk_col_in, len_col_in), state(STATE_PLAIN) {}
CMatFrac_BlkCrs::CMatFrac_BlkCrs(const CMat_BlkCrs& m) : state(STATE_PLAIN) { (void)m; }
CMatFrac_BlkCrs::~CMatFrac_BlkCrs() = default;
bool CMatFrac_BlkCrs::AddFillPatternFromProduct(const CMatFrac_BlkCrs&, const CMatFrac_BlkCrs&, int) { return false; }
bool CMatFrac_BlkCrs::AddFillPatternUpper(const CMatDiaFrac_BlkCrs&, int) { return false; }
bool CMatFrac_BlkCrs::AddFillPatternLower(const CMatDiaFrac_BlkCrs&, int) { return false; }
bool CMatFrac_BlkCrs::FinalizePattern() { return false; }
bool CMatFrac_BlkCrs::SubtractProduct(const CMatFrac_BlkCrs&, const CMatFrac_BlkCrs&) { return false; }
bool CMatFrac_BlkCrs::ApplyLowerInverse(const CMatDiaFrac_BlkCrs&) { return false; }
bool CMatFrac_BlkCrs::ApplyUpperInverse(const CMatDiaFrac_BlkCrs&) { return false; }
void CMatFrac_BlkCrs::ToLevelListForm() {}

}  // namespace MatVec
