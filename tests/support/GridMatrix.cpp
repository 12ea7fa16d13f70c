/*
 * Derives neighbour lists, a sparsity pattern, a block matrix and a matrix-free product from one
 * walk over the grid, ForEachNeighbour. MakeGridMatrix depends on the walk's order: it writes
 * values by running position, without looking up columns, so the visits must follow the order in
 * which GridPattern listed them.
 */
#include "tests/support/GridMatrix.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "com/Assert.h"

namespace TestSupport {

namespace {

bool IsNeighbour(int dx, int dy, int dz, Stencil stencil) {
  if (dx == 0 && dy == 0 && dz == 0) return false;
  if (stencil == Stencil::kCube27) return true;
  // Exactly one unit step along one axis is a face neighbour.
  return std::abs(dx) + std::abs(dy) + std::abs(dz) == 1;
}

// Calls visit(neighbour, dx, dy, dz) for every grid neighbour of node at
// offset (dx, dy, dz); dz, dy, dx ascending gives ascending node numbers.
template <class Visit>
void ForEachNeighbour(const CGrid& g, int node, Stencil stencil, Visit visit) {
  // On a 4 x 3 x 2 grid node 17 gives x = 1, y = 4 % 3 = 1, z = 17 / 12 = 1.
  const int x = node % g.nx, y = (node / g.nx) % g.ny, z = node / (g.nx * g.ny);
  for (int dz = -1; dz <= 1; ++dz)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        if (!IsNeighbour(dx, dy, dz, stencil)) continue;
        const int xx = x + dx, yy = y + dy, zz = z + dz;
        // Must come before the number is formed: x = -1 would otherwise name the last node of
        // another grid row.
        if (xx < 0 || yy < 0 || zz < 0 || xx >= g.nx || yy >= g.ny || zz >= g.nz) continue;
        visit(static_cast<unsigned>(xx + g.nx * (yy + g.ny * zz)), dx, dy, dz);
      }
}

}  // namespace

std::vector<unsigned> GridNeighbours(const CGrid& grid, int node, Stencil stencil) {
  std::vector<unsigned> result;
  ForEachNeighbour(grid, node, stencil, [&](unsigned other, int, int, int) { result.push_back(other); });
  return result;
}

MatVec::CCrsPattern GridPattern(const CGrid& grid, Stencil stencil) {
  MatVec::CCrsPattern p;
  p.size = static_cast<unsigned>(grid.NodeCount());
  p.index.reserve(p.size + 1);
  p.index.push_back(0);
  for (int node = 0; node < grid.NodeCount(); ++node) {
    ForEachNeighbour(grid, node, stencil, [&](unsigned other, int, int, int) { p.array.push_back(other); });
    p.index.push_back(static_cast<unsigned>(p.array.size()));
  }
  return p;
}

MatVec::CMatDia_BlkCrs MakeGridMatrix(int n, Stencil stencil, double shift) {
  const CGrid grid{n, n, n};
  const int nnode = grid.NodeCount();
  MatVec::CMatDia_BlkCrs m(nnode, 3);
  const bool added = m.AddPattern(GridPattern(grid, stencil));
  TARNWICK_ASSERT_CMP(added, ==, true);
  m.SetZero();
  double* val = m.Val();
  for (int i = 0; i < nnode; ++i) {
    double* dia = m.DiaBlock(i);
    // The diagonal starts at shift and gains 1 per neighbour, so each row sums to shift. With
    // kFace7 and shift 0.1 a corner node, having 3 neighbours in a grid of n >= 2, ends at 3.1.
    for (int r = 0; r < 3; ++r) dia[r * 3 + r] = shift;
    unsigned q = m.RowPtr()[i];
    ForEachNeighbour(grid, i, stencil, [&](unsigned, int, int, int) {
      // q counts stored blocks of 9 doubles each and advances once per visit.
      double* stored = val + static_cast<std::size_t>(q) * 9;
      for (int r = 0; r < 3; ++r) {
        stored[r * 3 + r] = -1.0;
        dia[r * 3 + r] += 1.0;
      }
      ++q;
    });
    // The row must be filled exactly, or the walk and the stored pattern disagree.
    TARNWICK_ASSERT_CMP(q, ==, m.RowPtr()[i + 1]);
  }
  return m;
}

std::vector<double> ApplyGridLaplacian(const CGrid& grid, const std::vector<double>& x) {
  const int n = grid.NodeCount();
  TARNWICK_ASSERT_CMP(static_cast<int>(x.size()), ==, 3 * n);
  std::vector<double> y(3 * n, 0.0);
  for (int node = 0; node < n; ++node) {
    const std::vector<unsigned> nbrs = GridNeighbours(grid, node);
    for (int c = 0; c < 3; ++c) {
      // The 6 stays the same at the boundary, where fewer neighbours are subtracted: for x all
      // ones and shift 0 an interior node gives 0, and a corner with 3 neighbours gives 3.
      double sum = (6.0 - grid.shift) * x[3 * node + c];
      for (unsigned other : nbrs) sum -= x[3 * other + c];
      y[3 * node + c] = sum;
    }
  }
  return y;
}

}  // namespace TestSupport
