/*
 * Generates block matrices on a cubic node grid and flattens block matrices into scalar entries.
 * GridPattern and MakeGridMatrix visit nodes and offsets in the same order with the same neighbour
 * and border tests, so the value pass can step through the stored blocks with a counter instead of
 * searching for columns. A change to one walk must be repeated in the other.
 */
#include "bench/matvec/GridLaplacian.h"

#include <cassert>
#include <cmath>
#include <cstddef>

namespace MatVecBench {

namespace {

bool IsNeighbour(int dx, int dy, int dz, Stencil stencil) {
  if (dx == 0 && dy == 0 && dz == 0) return false;
  if (stencil == Stencil::kCube27) return true;
  // Exactly one step along one axis: (1, 0, 0) passes, (1, 1, 0) sums to 2 and does not.
  return std::abs(dx) + std::abs(dy) + std::abs(dz) == 1;
}

// Coupling block of the edge towards offset (dx, dy, dz), before negation.
void EdgeBlock(int dx, int dy, int dz, BlockKind kind, double* b) {
  for (int k = 0; k < 9; ++k) b[k] = (k % 4 == 0) ? 1.0 : 0.0;
  if (kind == BlockKind::kVectorLaplacian) return;
  // Never zero, because IsNeighbour rejects the zero offset. Opposite directions give the same
  // block, as d enters only as a product, and this keeps the matrix symmetric. For (1, 0, 0) the
  // diagonal is about 2.167, 1.167, 1.167 and the other entries 0.167.
  const double len = std::sqrt(double(dx * dx + dy * dy + dz * dz));
  const double d[3] = {dx / len, dy / len, dz / len};
  const double u = 1.0 / std::sqrt(3.0);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) b[r * 3 + c] += d[r] * d[c] + 0.5 * u * u;
}

}  // namespace

MatVec::CCrsPattern GridPattern(int n, Stencil stencil) {
  MatVec::CCrsPattern p;
  p.size = static_cast<unsigned>(n * n * n);
  p.index.reserve(p.size + 1);
  p.index.push_back(0);
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // dz, dy, dx ascending gives ascending node numbers.
        for (int dz = -1; dz <= 1; ++dz)
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              if (!IsNeighbour(dx, dy, dz, stencil)) continue;
              const int xx = x + dx, yy = y + dy, zz = z + dz;
              if (xx < 0 || yy < 0 || zz < 0 || xx >= n || yy >= n || zz >= n) continue;
              p.array.push_back(static_cast<unsigned>(xx + n * (yy + n * zz)));
            }
        p.index.push_back(static_cast<unsigned>(p.array.size()));
      }
  return p;
}

MatVec::CMatDia_BlkCrs MakeGridMatrix(int n, Stencil stencil, BlockKind kind, double shift) {
  const int nnode = n * n * n;
  MatVec::CMatDia_BlkCrs m(nnode, 3);
  // Kept outside the assert so that the pattern is still added when asserts are compiled out.
  const bool added = m.AddPattern(GridPattern(n, stencil));
  assert(added);
  (void)added;
  m.SetZero();
  double* val = m.Val();
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const int i = x + n * (y + n * z);
        double* dia = m.DiaBlock(i);
        // The couplings are added on top of the shift below. Only neighbours inside the grid
        // count: for the vector Laplacian with kFace7 and shift 0.1, a corner node ends at 3.1 and
        // an interior node at 6.1.
        for (int r = 0; r < 3; ++r) dia[r * 3 + r] = shift;
        unsigned q = m.RowPtr()[i];
        for (int dz = -1; dz <= 1; ++dz)
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              if (!IsNeighbour(dx, dy, dz, stencil)) continue;
              const int xx = x + dx, yy = y + dy, zz = z + dz;
              if (xx < 0 || yy < 0 || zz < 0 || xx >= n || yy >= n || zz >= n) continue;
              double b[9];
              EdgeBlock(dx, dy, dz, kind, b);
              double* stored = val + static_cast<std::size_t>(q) * 9;
              for (int k = 0; k < 9; ++k) {
                stored[k] = -b[k];
                dia[k] += b[k];
              }
              ++q;
            }
        // The counter must end exactly at the next row's start, or the two walks have diverged.
        assert(q == m.RowPtr()[i + 1]);
      }
  return m;
}

std::vector<ScalarEntry> ScalarEntries(const MatVec::CMatDia_BlkCrs& m, bool skip_zeros) {
  assert(m.LenRow() >= 0);
  const int len = m.LenRow(), bs = len * len;
  std::vector<ScalarEntry> entries;
  // Enough for every entry, zeros included: kFace7 at n = 10 has 5400 stored and 1000 diagonal
  // blocks, so 57600 entries.
  entries.reserve(static_cast<std::size_t>(m.NCrs() + m.NBlkRow()) * bs);
  for (int i = 0; i < m.NBlkRow(); ++i) {
    auto add_block = [&](int j, const double* b) {
      for (int r = 0; r < len; ++r)
        for (int c = 0; c < len; ++c) {
          if (skip_zeros && b[r * len + c] == 0.0) continue;
          entries.push_back({i * len + r, j * len + c, b[r * len + c]});
        }
    };
    // The diagonal block goes first, so entries within a row are not sorted by column.
    add_block(i, m.DiaBlock(i));
    for (unsigned q = m.RowPtr()[i]; q < m.RowPtr()[i + 1]; ++q) add_block(m.ColInd()[q], m.BlockVal(q));
  }
  return entries;
}

}  // namespace MatVecBench
