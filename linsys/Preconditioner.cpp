#include "linsys/Preconditioner.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iostream>

#include "linsys/LinearSystem.h"
#include "linsys/Messages.h"
#include "matvec/MatDiaFrac_BlkCrs.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/MatFrac_BlkCrs.h"
#include "matvec/Mat_BlkCrs.h"
#include "matvec/Vector_Blk.h"

namespace LsSol {

CPreconditioner_ILU::~CPreconditioner_ILU() { Clear(); }

void CPreconditioner_ILU::DeleteFactors() {
  for (auto& row : off_factors) {
    for (MatVec::CMatFrac_BlkCrs* f : row) delete f;
  }
  off_factors.clear();
  for (MatVec::CMatDiaFrac_BlkCrs* f : diag_factors) delete f;
  diag_factors.clear();
  has_factor = false;
  smallest_pivot_ratio = 0.0;
}

void CPreconditioner_ILU::Clear() {
  DeleteFactors();
  fill_levels.clear();
}

std::vector<std::vector<int>> CPreconditioner_ILU::FillLevelTable(int nseg) const {
  std::vector<std::vector<int>> level(nseg, std::vector<int>(nseg, 0));
  for (const std::pair<int, int>& request : fill_levels) {
    const int lev = request.first;
    const int iseg = request.second;
    if (iseg == -1) {
      for (auto& row : level) std::fill(row.begin(), row.end(), lev);
    } else if (iseg >= 0 && iseg < nseg) {
      for (int k = 0; k < nseg; ++k) {
        level[iseg][k] = lev;
        level[k][iseg] = lev;
      }
    }
  }
  return level;
}

bool CPreconditioner_ILU::SetupPattern(const CLinearSystem& ls) {
  const int nseg = ls.SegmentCount();
  // Every segment needs its square matrix; check before touching the factors.
  for (int iseg = 0; iseg < nseg; ++iseg) {
    if (ls.DiagonalMatrixPtr(iseg) == nullptr) return false;
  }
  // Factors of an earlier pattern would no longer match the system.
  DeleteFactors();

  // 1.-2. Factors with the matrix patterns, no fill yet.
  MakeFactorsOfMatrixPatterns(ls);
  // 3.-5. Fill levels per segment pair; nothing more to do without fill.
  if (fill_levels.empty()) return true;
  const std::vector<std::vector<int>> level = FillLevelTable(nseg);
  bool any_fill = false;
  for (const auto& row : level) {
    for (int lev : row) any_fill = any_fill || lev != 0;
  }
  if (!any_fill) return true;

  // 6. Symbolic block LU by block rows j and columns k.
  for (int j = 0; j < nseg; ++j) {
    for (int k = 0; k < nseg; ++k) {
      if (k == j) {
        AddDiagonalFill(j, level[j][j]);
      } else {
        AddOffDiagonalFill(ls, j, k, level[j][k]);
      }
    }
  }
  // 7. Back to plain form with value storage.
  for (int iseg = 0; iseg < nseg; ++iseg) {
    diag_factors[iseg]->FinalizePattern();
    for (int jseg = 0; jseg < nseg; ++jseg) {
      if (off_factors[iseg][jseg] != nullptr) off_factors[iseg][jseg]->FinalizePattern();
    }
  }
  return true;
}

void CPreconditioner_ILU::MakeFactorsOfMatrixPatterns(const CLinearSystem& ls) {
  const int nseg = ls.SegmentCount();
  off_factors.assign(nseg, std::vector<MatVec::CMatFrac_BlkCrs*>(nseg, nullptr));
  for (int iseg = 0; iseg < nseg; ++iseg) {
    diag_factors.push_back(new MatVec::CMatDiaFrac_BlkCrs(0, *ls.DiagonalMatrixPtr(iseg)));
    for (int jseg = 0; jseg < nseg; ++jseg) {
      const MatVec::CMat_BlkCrs* m = ls.OffDiagonalMatrixPtr(iseg, jseg);
      if (iseg != jseg && m != nullptr) off_factors[iseg][jseg] = new MatVec::CMatFrac_BlkCrs(*m);
    }
  }
}

void CPreconditioner_ILU::AddDiagonalFill(int j, int lev) {
  // D_j gets the fill of L_jl U_lj for every earlier segment l, then its own.
  for (int l = 0; l < j; ++l) {
    if (off_factors[j][l] != nullptr && off_factors[l][j] != nullptr) {
      diag_factors[j]->AddFillPatternFromProduct(*off_factors[j][l], *off_factors[l][j], lev);
    }
  }
  std::cout << kMsgAddFracPatternDia << j << " " << j << " " << j << std::endl;
  diag_factors[j]->AddFillPattern(lev);
}

void CPreconditioner_ILU::AddOffDiagonalFill(const CLinearSystem& ls, int j, int k, int lev) {
  for (int l = 0; l <= std::min(j, k); ++l) {
    if (l == j && j < k) {
      // Upper block row j: the fill of D_j^-1 applied from the left.
      if (off_factors[j][k] != nullptr) off_factors[j][k]->AddFillPatternUpper(*diag_factors[j], lev);
    } else if (l == k && k < j) {
      // Lower block column k: the fill of D_k^-1 applied from the right.
      if (off_factors[j][k] != nullptr) off_factors[j][k]->AddFillPatternLower(*diag_factors[k], lev);
    } else if (l < std::min(j, k)) {
      // A_jk -= L_jl U_lk may create the block where the matrix has none.
      if (off_factors[j][l] == nullptr || off_factors[l][k] == nullptr) continue;
      if (off_factors[j][k] == nullptr) {
        const CLinearSystem::CSegment& seg_row = ls.Segment(j);
        const CLinearSystem::CSegment& seg_col = ls.Segment(k);
        if (seg_row.len < 0) {
          std::cout << kMsgNotImplemented << std::endl;
          continue;
        }
        off_factors[j][k] = new MatVec::CMatFrac_BlkCrs(seg_row.nblk, seg_row.len, seg_col.nblk, seg_col.len);
      }
      off_factors[j][k]->AddFillPatternFromProduct(*off_factors[j][l], *off_factors[l][k], lev);
    }
  }
}

bool CPreconditioner_ILU::SetValue(const CLinearSystem& ls) {
  const int nseg = ls.SegmentCount();
  assert(static_cast<int>(diag_factors.size()) == nseg && "SetupPattern must come first");
  // 1. Copy the matrix values into the (larger) factor patterns.
  for (int i = 0; i < nseg; ++i) {
    MatVec::CMatDiaFrac_BlkCrs& d = *diag_factors[i];
    d.FinalizePattern();
    d.SetZero();
    d.SetValue(*ls.DiagonalMatrixPtr(i), true);
    for (int j = 0; j < nseg; ++j) {
      if (j == i) continue;
      const MatVec::CMat_BlkCrs* m = ls.OffDiagonalMatrixPtr(i, j);
      MatVec::CMatFrac_BlkCrs* f = off_factors[i][j];
      if (m != nullptr) {
        assert(f != nullptr);
        f->FinalizePattern();
        f->SetValue(*m, true);
      } else if (f != nullptr) {
        f->SetZero();  // a block made only of fill
      }
    }
  }
  // 2. Numeric block LU by block rows n and columns j.
  smallest_pivot_ratio = INFINITY;
  for (int n = 0; n < nseg; ++n) {
    for (int j = 0; j < nseg; ++j) {
      if (j == n) {
        for (int l = 0; l < n; ++l) {
          if (off_factors[n][l] != nullptr && off_factors[l][n] != nullptr) {
            diag_factors[n]->SubtractProduct(*off_factors[n][l], *off_factors[l][n]);
          }
        }
        diag_factors[n]->Factorize();
        smallest_pivot_ratio = std::min(smallest_pivot_ratio, diag_factors[n]->SmallestPivotRatio());
        continue;
      }
      MatVec::CMatFrac_BlkCrs* f = off_factors[n][j];
      if (f == nullptr) continue;
      for (int l = 0; l <= std::min(n, j); ++l) {
        if (l == n && n < j) {
          f->ApplyLowerInverse(*diag_factors[n]);
        } else if (l == j && j < n) {
          f->ApplyUpperInverse(*diag_factors[j]);
        } else if (l < std::min(n, j) && off_factors[n][l] != nullptr && off_factors[l][j] != nullptr) {
          f->SubtractProduct(*off_factors[n][l], *off_factors[l][j]);
        }
      }
    }
  }
  has_factor = true;
  return true;
}

bool CPreconditioner_ILU::ApplyPreconditioner(CLinearSystem& ls, int iv) {
  const int nseg = ls.SegmentCount();
  assert(static_cast<int>(diag_factors.size()) == nseg && "SetupPattern must come first");
  if (!has_factor) return false;
  // 1. Forward: v_i <- L_ii^-1 (v_i - sum_{j<i} L_ij v_j).
  for (int i = 0; i < nseg; ++i) {
    MatVec::CVector_Blk& vi = ls.Vector(iv, i);
    for (int j = 0; j < i; ++j) {
      if (off_factors[i][j] != nullptr) off_factors[i][j]->MultiplyAdd(-1.0, ls.Vector(iv, j), 1.0, vi, true);
    }
    diag_factors[i]->ForwardSubstitution(vi);
  }
  // 2. Backward: v_i <- U_ii^-1 (v_i - sum_{j>i} U_ij v_j).
  for (int i = nseg - 1; i >= 0; --i) {
    MatVec::CVector_Blk& vi = ls.Vector(iv, i);
    for (int j = i + 1; j < nseg; ++j) {
      if (off_factors[i][j] != nullptr) off_factors[i][j]->MultiplyAdd(-1.0, ls.Vector(iv, j), 1.0, vi, true);
    }
    diag_factors[i]->BackwardSubstitution(vi);
  }
  return true;
}

}  // namespace LsSol
