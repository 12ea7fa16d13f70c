/*
 * Assembles a linear elasticity matrix on a cubic grid of nodes from tetrahedral element matrices.
 * One list of tetrahedra drives both the sparsity pattern and the values, so each element block
 * has its place in the pattern. The pattern has to be in the matrix, and the values zeroed, before
 * elements and springs are added.
 */
#include "tests/support/ElasticityGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "com/Assert.h"

namespace TestSupport {

namespace {

constexpr double kLambda = 864.1975308641973;
constexpr double kMu = 370.3703703703703;

using Tet = std::array<unsigned, 4>;

// The six tetrahedra of every cube, along the paths 0 -> e_a -> e_a + e_b -> 1.
std::vector<Tet> GridTets(int n) {
  std::vector<Tet> tets;
  const int axes[6][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}};
  const int stride[3] = {1, n, n * n};
  for (int k = 0; k + 1 < n; ++k) {
    for (int j = 0; j + 1 < n; ++j) {
      for (int i = 0; i + 1 < n; ++i) {
        const int base = i + n * (j + n * k);
        for (const auto& ab : axes) {
          // The axis numbers sum to 3, which leaves the third axis. With n = 3, base 0 and axes
          // {0, 1}, the strides 1, 3 and 9 give nodes 0, 1, 4 and 13.
          const int third = 3 - ab[0] - ab[1];
          const int v1 = base + stride[ab[0]];
          const int v2 = v1 + stride[ab[1]];
          const int v3 = v2 + stride[third];
          tets.push_back({static_cast<unsigned>(base), static_cast<unsigned>(v1), static_cast<unsigned>(v2),
                          static_cast<unsigned>(v3)});
        }
      }
    }
  }
  return tets;
}

// Inverts the node numbering: for n = 3, node 14 gives (2, 1, 1), and 2 + 3 * (1 + 3 * 1) = 14.
void Coordinates(int n, unsigned node, double x[3]) {
  x[0] = node % n;
  x[1] = (node / n) % n;
  x[2] = node / (n * n);
}

// 12 x 12 stiffness as 4 x 4 blocks of 3 x 3, block (a, b) at (a*4 + b)*9:
// K_ab(r, c) = V (lambda g_a[r] g_b[c] + mu g_a[c] g_b[r] + mu (g_a . g_b) delta_rc).
void TetStiffness(int n, const Tet& tet, double emat[16 * 9]) {
  double p[4][3];
  for (int a = 0; a < 4; ++a) Coordinates(n, tet[a], p[a]);
  double jm[3][3];  // rows: edge vectors from vertex 0
  for (int e = 0; e < 3; ++e) {
    for (int d = 0; d < 3; ++d) jm[e][d] = p[e + 1][d] - p[0][d];
  }
  const double det = jm[0][0] * (jm[1][1] * jm[2][2] - jm[1][2] * jm[2][1]) -
                     jm[0][1] * (jm[1][0] * jm[2][2] - jm[1][2] * jm[2][0]) +
                     jm[0][2] * (jm[1][0] * jm[2][1] - jm[1][1] * jm[2][0]);
  // Gradients of the barycentric functions 1..3: columns of jm^-1.
  double inv[3][3];
  inv[0][0] = (jm[1][1] * jm[2][2] - jm[1][2] * jm[2][1]) / det;
  inv[0][1] = (jm[0][2] * jm[2][1] - jm[0][1] * jm[2][2]) / det;
  inv[0][2] = (jm[0][1] * jm[1][2] - jm[0][2] * jm[1][1]) / det;
  inv[1][0] = (jm[1][2] * jm[2][0] - jm[1][0] * jm[2][2]) / det;
  inv[1][1] = (jm[0][0] * jm[2][2] - jm[0][2] * jm[2][0]) / det;
  inv[1][2] = (jm[0][2] * jm[1][0] - jm[0][0] * jm[1][2]) / det;
  inv[2][0] = (jm[1][0] * jm[2][1] - jm[1][1] * jm[2][0]) / det;
  inv[2][1] = (jm[0][1] * jm[2][0] - jm[0][0] * jm[2][1]) / det;
  inv[2][2] = (jm[0][0] * jm[1][1] - jm[0][1] * jm[1][0]) / det;
  double g[4][3];
  for (int d = 0; d < 3; ++d) {
    for (int a = 1; a < 4; ++a) g[a][d] = inv[d][a - 1];
    // The four barycentric functions sum to 1, so their gradients sum to zero and a rigid
    // translation causes no force.
    g[0][d] = -(g[1][d] + g[2][d] + g[3][d]);
  }
  // Half of the paths are left-handed: axes {0, 1} give det 1, axes {1, 0} give -1. The volume
  // takes the absolute value, 1/6 for both, while the inverse above needs the signed det.
  const double volume = std::fabs(det) / 6.0;
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      const double gg = g[a][0] * g[b][0] + g[a][1] * g[b][1] + g[a][2] * g[b][2];
      double* blk = emat + (a * 4 + b) * 9;
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
          blk[r * 3 + c] = volume * (kLambda * g[a][r] * g[b][c] + kMu * g[a][c] * g[b][r] + (r == c ? kMu * gg : 0.0));
        }
      }
    }
  }
}

}  // namespace

MatVec::CCrsPattern ElasticityGridPattern(int n) {
  const int nnode = n * n * n;
  // Tetrahedra share edges, so the same pair turns up repeatedly; the sets drop duplicates and
  // keep each row ascending.
  std::vector<std::set<unsigned>> coupled(nnode);
  for (const Tet& t : GridTets(n)) {
    for (unsigned a : t) {
      for (unsigned b : t) {
        if (a != b) coupled[a].insert(b);
      }
    }
  }
  MatVec::CCrsPattern pattern;
  pattern.size = nnode;
  pattern.index.push_back(0);
  for (const auto& row : coupled) {
    pattern.array.insert(pattern.array.end(), row.begin(), row.end());
    // Row i spans index[i] up to index[i + 1]. For n = 2, node 0 meets all 7 others, so index[1]
    // is 7.
    pattern.index.push_back(static_cast<unsigned>(pattern.array.size()));
  }
  return pattern;
}

void MergeElasticityGrid(int n, MatVec::CMatDia_BlkCrs& m) {
  double emat[16 * 9];
  for (const Tet& t : GridTets(n)) {
    TetStiffness(n, t, emat);
    m.Merge(4, t.data(), 4, t.data(), 9, emat);
  }
  // Without the springs, rigid motions would cost no energy and the matrix would be singular.
  double spring[9] = {};
  // Entries 0, 4 and 8 are the diagonal of the row-major block.
  for (int c = 0; c < 3; ++c) spring[4 * c] = kLambda + 2.0 * kMu;
  for (unsigned node = 0; node < static_cast<unsigned>(n * n); ++node) {
    m.Merge(1, &node, 1, &node, 9, spring);
  }
}

MatVec::CMatDia_BlkCrs MakeElasticityGridMatrix(int n) {
  MatVec::CMatDia_BlkCrs m(n * n * n, 3);
  const bool added = m.AddPattern(ElasticityGridPattern(n));
  TARNWICK_ASSERT_CMP(added, ==, true);
  m.SetZero();
  MergeElasticityGrid(n, m);
  return m;
}

}  // namespace TestSupport
