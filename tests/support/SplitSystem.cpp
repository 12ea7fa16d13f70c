/*
 * Cuts one block matrix into a linear system of several segments, and moves vectors between that
 * system and one flat array. SplitIntoSegments works in three passes: it maps each old node to a
 * segment and local index, registers a pattern for the segment pairs, then begins assembly and
 * merges the block values. ReadAll and WriteAll walk the segments in the same order, so the output
 * of one fits the other.
 */
#include "tests/support/SplitSystem.h"

#include <algorithm>
#include <cassert>

#include "matvec/CrsPattern.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Mat_BlkCrs.h"
#include "matvec/Vector_Blk.h"

namespace TestSupport {

std::vector<double> ReadAll(LsSol::CLinearSystem& ls, int iv) {
  std::vector<double> all;
  for (int s = 0; s < ls.SegmentCount(); ++s) {
    const MatVec::CVector_Blk& v = ls.Vector(iv, s);
    all.insert(all.end(), v.Data(), v.Data() + v.Size());
  }
  return all;
}

// values must hold exactly as many entries as the segments' vectors together.
void WriteAll(LsSol::CLinearSystem& ls, int iv, const std::vector<double>& values) {
  size_t at = 0;
  for (int s = 0; s < ls.SegmentCount(); ++s) {
    MatVec::CVector_Blk& v = ls.Vector(iv, s);
    assert(at + v.Size() <= values.size());
    std::copy(values.begin() + at, values.begin() + at + v.Size(), v.Data());
    at += v.Size();
  }
  assert(at == values.size());
}

void SplitIntoSegments(const MatVec::CMatDia_BlkCrs& m, const std::vector<int>& new_of_old,
                       const std::vector<int>& sizes, LsSol::CLinearSystem& out) {
  const int nnode = m.NBlkRow();
  std::vector<int> seg_of(nnode), local_of(nnode), old_of_new(nnode);
  // new_of_old must be a permutation of 0 to nnode - 1; its inverse lets the segments be filled in
  // new order.
  for (int old = 0; old < nnode; ++old) old_of_new[new_of_old[old]] = old;
  // The sizes must add up to nnode. With sizes {2, 3}, new node 3 falls in segment 1 as local node
  // 1. The loop step adds the finished segment's size before moving s on.
  for (int s = 0, first = 0; s < static_cast<int>(sizes.size()); first += sizes[s++]) {
    out.AddSegment(sizes[s], 3);
    for (int k = 0; k < sizes[s]; ++k) {
      seg_of[old_of_new[first + k]] = s;
      local_of[old_of_new[first + k]] = k;
    }
  }
  const int nseg = static_cast<int>(sizes.size());
  for (int s = 0; s < nseg; ++s) {
    for (int t = 0; t < nseg; ++t) {
      std::vector<std::vector<unsigned>> rows(sizes[s]);
      for (int old = 0; old < nnode; ++old) {
        if (seg_of[old] != s) continue;
        for (unsigned q = m.RowPtr()[old]; q < m.RowPtr()[old + 1]; ++q) {
          if (seg_of[m.ColInd()[q]] == t) rows[local_of[old]].push_back(local_of[m.ColInd()[q]]);
        }
      }
      MatVec::CCrsPattern p;
      p.size = sizes[s];
      // Row r spans index[r] to index[r + 1], so rows with 2, 0 and 1 entries give 0, 2, 2, 3.
      p.index.push_back(0);
      for (auto& row : rows) {
        // Renumbering can upset the column order within a row, so it is restored here.
        std::sort(row.begin(), row.end());
        p.array.insert(p.array.end(), row.begin(), row.end());
        p.index.push_back(static_cast<unsigned>(p.array.size()));
      }
      // A diagonal pattern is added even when empty, because each node's diagonal block is merged
      // into that matrix below.
      if (p.array.empty() && s != t) continue;  // no coupling between these two
      if (s == t) {
        out.AddDiagonalPattern(s, p);
      } else {
        out.AddOffDiagonalPattern(s, t, p);
      }
    }
  }
  out.BeginAssembly();
  for (int old = 0; old < nnode; ++old) {
    const unsigned li = local_of[old];
    // Diagonal blocks are stored apart from the RowPtr and ColInd entries, so they are copied
    // separately.
    out.DiagonalMatrixPtr(seg_of[old])->Merge(1, &li, 1, &li, 9, m.DiaBlock(old));
    for (unsigned q = m.RowPtr()[old]; q < m.RowPtr()[old + 1]; ++q) {
      const int other = m.ColInd()[q];
      const unsigned lk = local_of[other];
      if (seg_of[other] == seg_of[old]) {
        // A square matrix takes an off-diagonal block through a 2-node
        // element whose other blocks are zero.
        const unsigned pair[2] = {li, lk};
        double emat[36] = {};
        // emat holds four 3 x 3 blocks in the order (li, li), (li, lk), (lk, li), (lk, lk), so
        // offset 9 is row li, column lk. A block in the opposite direction is copied when the loop
        // reaches the other node's row.
        for (int e = 0; e < 9; ++e) emat[9 + e] = m.BlockVal(q)[e];
        out.DiagonalMatrixPtr(seg_of[old])->Merge(2, pair, 2, pair, 9, emat);
      } else {
        out.OffDiagonalMatrixPtr(seg_of[old], seg_of[other])->Merge(1, &li, 1, &lk, 9, m.BlockVal(q));
      }
    }
  }
}

}  // namespace TestSupport
