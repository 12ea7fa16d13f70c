/*
 * Walks the block rows of a matrix and lists their scalars with global row and column numbers,
 * each row's diagonal block before its stored blocks.
 */
#include "tests/support/ScalarEntries.h"

#include <cassert>
#include <cstddef>

namespace TestSupport {

std::vector<ScalarEntry> ScalarEntries(const MatVec::CMatDia_BlkCrs& m, bool skip_zeros) {
  assert(m.LenRow() >= 0);
  const int len = m.LenRow(), bs = len * len;
  std::vector<ScalarEntry> entries;
  // An upper bound when zeros are skipped.
  entries.reserve(static_cast<std::size_t>(m.NCrs() + m.NBlkRow()) * bs);
  for (int i = 0; i < m.NBlkRow(); ++i) {
    auto add_block = [&](int j, const double* b) {
      for (int r = 0; r < len; ++r)
        for (int c = 0; c < len; ++c) {
          if (skip_zeros && b[r * len + c] == 0.0) continue;
          // For length 3, entry (1, 2) of block (2, 1) lands at row 7, column 5.
          entries.push_back({i * len + r, j * len + c, b[r * len + c]});
        }
    };
    add_block(i, m.DiaBlock(i));
    for (unsigned q = m.RowPtr()[i]; q < m.RowPtr()[i + 1]; ++q) add_block(m.ColInd()[q], m.BlockVal(q));
  }
  return entries;
}

}  // namespace TestSupport
