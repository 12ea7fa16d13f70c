#include "analysis/solid/ElementTetP2.h"

#include <cassert>
#include <cmath>

#include "analysis/solid/ElasticMaterial.h"

namespace Fem {
namespace Eqn {

namespace {

// Symmetric 4-point rule of degree 2 on the tetrahedron: barycentric
// coordinates (alpha, beta, beta, beta) and permutations, weight V/4 each,
// alpha = (5 + 3 sqrt 5) / 20, beta = (5 - sqrt 5) / 20. The stiffness
// integrand is a product of two linear gradients, so this rule is exact for it.
constexpr int kQuadPointCount = 4;
constexpr double kQuadAlpha = 0.58541019662496845446;
constexpr double kQuadBeta = 0.13819660112501051518;

// HRZ lumping: each node gets its share of the consistent mass diagonal,
// scaled to the element mass. On a straight-edged tetrahedron
//   int N_corner^2 dV = V / 70,  int N_edge^2 dV = 8 V / 105,
// summing over the ten nodes to 18 V / 35, so the shares are 1/36 per corner
// and 4/27 per edge node (4/36 + 6 * 4/27 = 1). Row-sum lumping is no option:
// it gives each corner int N_corner dV = -V / 20.
constexpr double kCornerMassShare = 1.0 / 36.0;
constexpr double kEdgeMassShare = 4.0 / 27.0;

// The consistent mass of the straight-edged 10-node tetrahedron in units of
// rho V / 420, from int L_1^a L_2^b L_3^c L_4^d dV = 6V a! b! c! d! / (a+b+c+d+3)!:
//   corner a, corner b:  6 (a = b), 1 (a != b);
//   corner a, edge e:   -4 (e has a as an end), -6 (e is opposite a);
//   edge e, edge f:     32 (e = f), 16 (one common corner), 8 (none).
// A row sums to int N_a dV (-21 for a corner, 84 for an edge), the whole
// matrix to 420.
constexpr double kMassUnit = 1.0 / 420.0;

bool EdgeHasCorner(int e, int a) { return kTetP2EdgeCorners[e][0] == a || kTetP2EdgeCorners[e][1] == a; }

double ConsistentMassEntry(int a, int b) {
  constexpr int nc = kTetP2CornerCount;
  if (a < nc && b < nc) return a == b ? 6.0 : 1.0;
  if (a >= nc && b >= nc) {
    const int e = a - nc;
    const int f = b - nc;
    if (e == f) return 32.0;
    const bool shared = EdgeHasCorner(f, kTetP2EdgeCorners[e][0]) || EdgeHasCorner(f, kTetP2EdgeCorners[e][1]);
    return shared ? 16.0 : 8.0;
  }
  const int corner = a < nc ? a : b;
  const int edge = (a < nc ? b : a) - nc;
  return EdgeHasCorner(edge, corner) ? -4.0 : -6.0;
}

// ConsistentMassEntry of every node pair, looked up once: the entries depend
// on the pair alone, and every element needs all hundred of them.
struct CConsistentMassTable {
  double entry[kTetP2NodeCount][kTetP2NodeCount];
  CConsistentMassTable() {
    for (int a = 0; a < kTetP2NodeCount; ++a)
      for (int b = 0; b < kTetP2NodeCount; ++b) entry[a][b] = ConsistentMassEntry(a, b);
  }
};
// Made on first use (no order of static initialisation to depend on).
const CConsistentMassTable& ConsistentMass() {
  static const CConsistentMassTable table;
  return table;
}

void Cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

bool TetLinearGradients(const double corners[4][3], double& volume, double bary_grad[4][3]) {
  double edge[3][3];  // edge[k] = p_{k+1} - p0
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) edge[k][i] = corners[k + 1][i] - corners[0][i];
  // grad L_1 = (e2 x e3) / det and cyclically, det = e1 . (e2 x e3) = 6 V.
  double normal[3][3];
  Cross(edge[1], edge[2], normal[0]);
  Cross(edge[2], edge[0], normal[1]);
  Cross(edge[0], edge[1], normal[2]);
  const double det = edge[0][0] * normal[0][0] + edge[0][1] * normal[0][1] + edge[0][2] * normal[0][2];
  if (!(det > 0.0) || !std::isfinite(det)) return false;
  double grad[4][3];
  for (int i = 0; i < 3; ++i) {
    grad[0][i] = 0.0;
    for (int k = 0; k < 3; ++k) {
      grad[k + 1][i] = normal[k][i] / det;
      grad[0][i] -= grad[k + 1][i];
    }
  }
  for (int a = 0; a < 4; ++a)
    for (int i = 0; i < 3; ++i)
      if (!std::isfinite(grad[a][i])) return false;
  volume = det / 6.0;
  for (int a = 0; a < 4; ++a)
    for (int i = 0; i < 3; ++i) bary_grad[a][i] = grad[a][i];
  return true;
}

void TetP2ShapeValues(const double bary[4], double shape[kTetP2NodeCount]) {
  for (int a = 0; a < kTetP2CornerCount; ++a) shape[a] = bary[a] * (2.0 * bary[a] - 1.0);
  for (int e = 0; e < kTetP2EdgeCount; ++e)
    shape[kTetP2CornerCount + e] = 4.0 * bary[kTetP2EdgeCorners[e][0]] * bary[kTetP2EdgeCorners[e][1]];
}

void TetP2ShapeGradients(const double bary[4], const double bary_grad[4][3], double shape_grad[kTetP2NodeCount][3]) {
  for (int a = 0; a < kTetP2CornerCount; ++a) {
    const double factor = 4.0 * bary[a] - 1.0;
    for (int i = 0; i < 3; ++i) shape_grad[a][i] = factor * bary_grad[a][i];
  }
  for (int e = 0; e < kTetP2EdgeCount; ++e) {
    const int a = kTetP2EdgeCorners[e][0];
    const int b = kTetP2EdgeCorners[e][1];
    for (int i = 0; i < 3; ++i)
      shape_grad[kTetP2CornerCount + e][i] = 4.0 * (bary[a] * bary_grad[b][i] + bary[b] * bary_grad[a][i]);
  }
}

bool MakeTetP2Matrices(const double corners[4][3], double lambda, double mu, double rho, CTetP2Matrices& out,
                       const double* elasticity) {
  double volume = 0.0;
  double bary_grad[4][3];
  if (!TetLinearGradients(corners, volume, bary_grad)) return false;

  // 1. Shape gradients at the quadrature points.
  double shape_grad[kQuadPointCount][kTetP2NodeCount][3];
  for (int q = 0; q < kQuadPointCount; ++q) {
    double bary[4];
    for (int a = 0; a < 4; ++a) bary[a] = (a == q) ? kQuadAlpha : kQuadBeta;
    TetP2ShapeGradients(bary, bary_grad, shape_grad[q]);
  }

  // 2. Stiffness of each node pair a <= b from G = int grad N_a (x) grad N_b dV:
  //    K_ab(i, j) = lambda G(i, j) + mu G(j, i) + mu delta_ij tr G;
  //    block (b, a) is its transpose, written from the same numbers.
  const double weight = volume / kQuadPointCount;
  for (int a = 0; a < kTetP2NodeCount; ++a) {
    for (int b = a; b < kTetP2NodeCount; ++b) {
      double g[3][3];
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          double sum = 0.0;
          for (int q = 0; q < kQuadPointCount; ++q) sum += shape_grad[q][a][i] * shape_grad[q][b][j];
          g[i][j] = weight * sum;
        }
      }
      if (elasticity != nullptr) {
        double k[9];
        ElasticStiffnessBlock(elasticity, g, k);
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) {
            out.stiffness[a][b][i * 3 + j] = k[i * 3 + j];
            out.stiffness[b][a][j * 3 + i] = k[i * 3 + j];
          }
        continue;
      }
      const double trace = g[0][0] + g[1][1] + g[2][2];
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          const double k = lambda * g[i][j] + mu * g[j][i] + (i == j ? mu * trace : 0.0);
          out.stiffness[a][b][i * 3 + j] = k;
          out.stiffness[b][a][j * 3 + i] = k;
        }
      }
    }
  }

  // 3. Consistent and HRZ-lumped mass.
  const double mass = rho * volume;
  const CConsistentMassTable& table = ConsistentMass();
  for (int a = 0; a < kTetP2NodeCount; ++a)
    for (int b = 0; b < kTetP2NodeCount; ++b) out.mass[a][b] = table.entry[a][b] * kMassUnit * mass;
  for (int a = 0; a < kTetP2CornerCount; ++a) out.lumped_mass[a] = kCornerMassShare * mass;
  for (int e = 0; e < kTetP2EdgeCount; ++e) out.lumped_mass[kTetP2CornerCount + e] = kEdgeMassShare * mass;
  out.volume = volume;
  return true;
}

void CopyTetP2StiffnessBlocks(const CTetP2Matrices& matrices, int row0, int nrow, int col0, int ncol, double* emat) {
  assert(row0 >= 0 && nrow >= 0 && row0 + nrow <= kTetP2NodeCount && "row blocks out of the element");
  assert(col0 >= 0 && ncol >= 0 && col0 + ncol <= kTetP2NodeCount && "column blocks out of the element");
  for (int i = 0; i < nrow; ++i)
    for (int k = 0; k < ncol; ++k)
      for (int v = 0; v < 9; ++v) emat[(i * ncol + k) * 9 + v] = matrices.stiffness[row0 + i][col0 + k][v];
}

}  // namespace Eqn
}  // namespace Fem
