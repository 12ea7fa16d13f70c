/*
 * Provides the grid Laplacian twice, as an assembled matrix in a linear system and as a direct
 * stencil product, so that one can be checked against the other. Both take their couplings from
 * the same neighbour list. Assembly has a fixed order: segment, pattern, BeginAssembly, merges,
 * EndAssembly. ReadVector and WriteVector move flat lists out of and into the system's block
 * vectors.
 */
#include "tests/linsys/GridSystem.h"

#include <cassert>

#include "matvec/CrsPattern.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Vector_Blk.h"

namespace LsSolTest {

namespace {

// Grid neighbours of node (i, j, k), ascending by node index.
std::vector<int> Neighbours(const CGrid& g, int node) {
  // Undoes node = i + nx * (j + ny * k): with nx = 3 and ny = 2, node 10 gives i = 1, j = 1, k =
  // 1.
  const int i = node % g.nx;
  const int j = (node / g.nx) % g.ny;
  const int k = node / (g.nx * g.ny);
  std::vector<int> result;
  if (k > 0) result.push_back(node - g.nx * g.ny);
  if (j > 0) result.push_back(node - g.nx);
  if (i > 0) result.push_back(node - 1);
  if (i + 1 < g.nx) result.push_back(node + 1);
  if (j + 1 < g.ny) result.push_back(node + g.nx);
  if (k + 1 < g.nz) result.push_back(node + g.nx * g.ny);
  return result;
}

}  // namespace

void AssembleGridLaplacian(const CGrid& grid, LsSol::CLinearSystem& ls) {
  const int n = grid.NodeCount();
  const int iseg = ls.AddSegment(n, 3);
  MatVec::CCrsPattern pattern;
  pattern.size = n;
  // Row r spans index[r] to index[r + 1]. The node itself is not listed among its neighbours.
  pattern.index.push_back(0);
  for (int node = 0; node < n; ++node) {
    for (int other : Neighbours(grid, node)) pattern.array.push_back(other);
    pattern.index.push_back(static_cast<unsigned>(pattern.array.size()));
  }
  ls.AddDiagonalPattern(iseg, pattern);
  ls.BeginAssembly();
  MatVec::CMatDia_BlkCrs& m = *ls.DiagonalMatrixPtr(iseg);
  // One 2-node "element" per grid edge: [I -I; -I I].
  double edge[4 * 9] = {};
  for (int c = 0; c < 3; ++c) {
    edge[0 * 9 + 4 * c] = 1.0;
    edge[1 * 9 + 4 * c] = -1.0;
    edge[2 * 9 + 4 * c] = -1.0;
    edge[3 * 9 + 4 * c] = 1.0;
  }
  for (int node = 0; node < n; ++node) {
    const std::vector<int> nbrs = Neighbours(grid, node);
    for (int other : nbrs) {
      // Both ends list the edge; merging it only from the lower node keeps it from counting twice.
      if (other < node) continue;
      const unsigned nodes[2] = {static_cast<unsigned>(node), static_cast<unsigned>(other)};
      m.Merge(2, nodes, 2, nodes, 9, edge);
    }
    // The missing neighbours of a boundary node are fixed ones: diagonal 6.
    double dia[9] = {};
    // The edges have already put one per neighbour on the diagonal. A corner node with 3
    // neighbours gets 3 more, less the shift.
    const double extra = 6.0 - static_cast<double>(nbrs.size()) - grid.shift;
    for (int c = 0; c < 3; ++c) dia[4 * c] = extra;
    const unsigned one[1] = {static_cast<unsigned>(node)};
    m.Merge(1, one, 1, one, 9, dia);
  }
  ls.EndAssembly();
}

std::vector<double> ApplyGridLaplacian(const CGrid& grid, const std::vector<double>& x) {
  const int n = grid.NodeCount();
  assert(static_cast<int>(x.size()) == 3 * n);
  std::vector<double> y(3 * n, 0.0);
  for (int node = 0; node < n; ++node) {
    for (int c = 0; c < 3; ++c) {
      double sum = (6.0 - grid.shift) * x[3 * node + c];
      for (int other : Neighbours(grid, node)) sum -= x[3 * other + c];
      y[3 * node + c] = sum;
    }
  }
  return y;
}

std::vector<double> ReadVector(LsSol::CLinearSystem& ls, int iv, int iseg) {
  const MatVec::CVector_Blk& v = ls.Vector(iv, iseg);
  return std::vector<double>(v.Data(), v.Data() + v.Size());
}

void WriteVector(LsSol::CLinearSystem& ls, int iv, const std::vector<double>& values, int iseg) {
  MatVec::CVector_Blk& v = ls.Vector(iv, iseg);
  assert(static_cast<int>(values.size()) == v.Size());
  for (int k = 0; k < v.Size(); ++k) v[k] = values[k];
}

}  // namespace LsSolTest
