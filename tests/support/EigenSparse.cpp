/*
 * Expands a block matrix into Eigen's compressed scalar form by passing the output of
 * ScalarEntries on as triplets; 2 block rows of length 3 become a 6 x 6 matrix.
 */
#include "tests/support/EigenSparse.h"

#include <vector>

#include "tests/support/ScalarEntries.h"

namespace TestSupport {

Eigen::SparseMatrix<double> ToEigenSparse(const MatVec::CMatDia_BlkCrs& m) {
  const std::vector<ScalarEntry> entries = ScalarEntries(m, true);
  std::vector<Eigen::Triplet<double>> triplets;
  triplets.reserve(entries.size());
  for (const ScalarEntry& e : entries) triplets.emplace_back(e.row, e.col, e.value);
  const int n = m.NBlkRow() * m.LenRow();
  Eigen::SparseMatrix<double> a(n, n);
  // Eigen takes triplets in any order, so the diagonal-first rows need no sorting.
  a.setFromTriplets(triplets.begin(), triplets.end());
  a.makeCompressed();
  return a;
}

}  // namespace TestSupport
