/*
 * Builds a block matrix for a cubic node grid directly in a linear system, and turns such a block
 * matrix into a scalar Eigen matrix. The builder walks the nodes twice with one shared neighbour
 * function: the first walk records the sparsity pattern, the second merges the values, so both
 * name the same blocks. The conversion reads segment 0 only and relies on 3 x 3 blocks.
 */
#include "bench/linsys/VectorLaplacian.h"

#include <vector>

#include "matvec/CrsPattern.h"
#include "matvec/MatDia_BlkCrs.h"

namespace LsSolBench {

void BuildVectorLaplacian(int n, LsSol::CLinearSystem& ls) {
  const int nnode = n * n * n;
  const int iseg = ls.AddSegment(nnode, 3);
  auto neighbours = [n](int node, std::vector<unsigned>& out) {
    out.clear();
    const int i = node % n, j = (node / n) % n, k = node / (n * n);
    // The tests run from the lowest neighbour number to the highest, so each pattern row comes out
    // ascending. With n = 10, node 0 gives 1, 10, 100.
    if (k > 0) out.push_back(node - n * n);
    if (j > 0) out.push_back(node - n);
    if (i > 0) out.push_back(node - 1);
    if (i + 1 < n) out.push_back(node + 1);
    if (j + 1 < n) out.push_back(node + n);
    if (k + 1 < n) out.push_back(node + n * n);
  };
  MatVec::CCrsPattern pattern;
  pattern.size = nnode;
  pattern.index.push_back(0);
  std::vector<unsigned> nbrs;
  for (int node = 0; node < nnode; ++node) {
    neighbours(node, nbrs);
    pattern.array.insert(pattern.array.end(), nbrs.begin(), nbrs.end());
    pattern.index.push_back(static_cast<unsigned>(pattern.array.size()));
  }
  ls.AddDiagonalPattern(iseg, pattern);
  ls.BeginAssembly();
  MatVec::CMatDia_BlkCrs& m = *ls.DiagonalMatrixPtr(iseg);
  // Assembled like the program does: one row of element blocks per node, the
  // node's own block first.
  std::vector<double> emat;
  std::vector<unsigned> nodes;
  for (int node = 0; node < nnode; ++node) {
    neighbours(node, nbrs);
    nodes.assign(1, static_cast<unsigned>(node));
    nodes.insert(nodes.end(), nbrs.begin(), nbrs.end());
    const unsigned ncol = static_cast<unsigned>(nodes.size());
    emat.assign(ncol * 9, 0.0);
    for (unsigned c = 0; c < 3; ++c) {
      // A block is nine doubles stored by rows, so 4 * c hits its diagonal entries 0, 4 and 8.
      // Block 0 is the node's own, block q starts at q * 9.
      emat[4 * c] = 6.0;
      for (unsigned q = 1; q < ncol; ++q) emat[q * 9 + 4 * c] = -1.0;
    }
    m.Merge(1, nodes.data(), ncol, nodes.data(), 9, emat.data());
  }
  ls.EndAssembly();
}

Eigen::SparseMatrix<double> ToEigen(const LsSol::CLinearSystem& ls) {
  const MatVec::CMatDia_BlkCrs& m = *ls.DiagonalMatrixPtr(0);
  const int nblk = m.NBlkRow();
  std::vector<Eigen::Triplet<double>> entries;
  // Room for seven full blocks per row, the most a 7-point stencil needs; it is a capacity, not a
  // limit.
  entries.reserve(static_cast<size_t>(nblk) * 9 * 7);
  for (int i = 0; i < nblk; ++i) {
    const double* d = m.DiaBlock(i);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        if (d[3 * r + c] != 0.0) entries.emplace_back(3 * i + r, 3 * i + c, d[3 * r + c]);
      }
    }
    for (unsigned q = m.RowPtr()[i]; q < m.RowPtr()[i + 1]; ++q) {
      const int j = static_cast<int>(m.ColInd()[q]);
      const double* b = m.BlockVal(q);
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
          if (b[3 * r + c] != 0.0) entries.emplace_back(3 * i + r, 3 * j + c, b[3 * r + c]);
        }
      }
    }
  }
  Eigen::SparseMatrix<double> a(3 * nblk, 3 * nblk);
  a.setFromTriplets(entries.begin(), entries.end());
  a.makeCompressed();
  return a;
}

}  // namespace LsSolBench
