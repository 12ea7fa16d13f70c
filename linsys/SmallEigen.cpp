/*
 * Solves small dense symmetric eigenproblems, plain and generalized. The generalized solver
 * factors g by Cholesky, uses the factor to turn h into an ordinary symmetric matrix, hands that
 * to the Jacobi solver, and maps the eigenvectors back. The eigenvalues need no mapping, so their
 * ascending order carries through. Its failure checks all come before the first write to the
 * outputs.
 */
#include "linsys/SmallEigen.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace LsSol {

void SymmetricEigen(int n, std::vector<double> a, std::vector<double>& values, std::vector<double>& vectors) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j) a[i * n + j] = a[j * n + i] = 0.5 * (a[i * n + j] + a[j * n + i]);
  std::vector<double> v(n * n, 0.0);
  for (int i = 0; i < n; ++i) v[i * n + i] = 1.0;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0, diag = 0.0;
    for (int i = 0; i < n; ++i) {
      diag += a[i * n + i] * a[i * n + i];
      for (int j = i + 1; j < n; ++j) off += a[i * n + j] * a[i * n + j];
    }
    // Both sums hold squares, so 1e-32 means about 1e-16 in magnitude. The negated test also stops
    // on a zero matrix and on NaN.
    if (!(off > 1e-32 * diag)) break;  // off-diagonal part at rounding level (or zero)
    for (int p = 0; p < n; ++p) {
      for (int q = p + 1; q < n; ++q) {
        const double apq = a[p * n + q];
        if (apq == 0.0) continue;
        // The rotation that zeroes a_pq: t = tan(theta), the smaller root.
        const double tau = (a[q * n + q] - a[p * n + p]) / (2.0 * apq);
        // The sign follows tau, so the denominator adds without cancellation and |t| <= 1. For
        // [[2, 1], [1, 2]], tau = 0 gives t = 1 and the diagonal becomes 1 and 3.
        const double t = (tau >= 0.0 ? 1.0 : -1.0) / (std::fabs(tau) + std::sqrt(1.0 + tau * tau));
        const double c = 1.0 / std::sqrt(1.0 + t * t), s = t * c;
        for (int k = 0; k < n; ++k) {  // a <- a J (columns p, q)
          const double akp = a[k * n + p], akq = a[k * n + q];
          a[k * n + p] = c * akp - s * akq;
          a[k * n + q] = s * akp + c * akq;
        }
        // Works on the columns already updated above. Later rotations can refill the zeroed entry,
        // hence the repeated sweeps.
        for (int k = 0; k < n; ++k) {  // a <- J^T a (rows p, q)
          const double apk = a[p * n + k], aqk = a[q * n + k];
          a[p * n + k] = c * apk - s * aqk;
          a[q * n + k] = s * apk + c * aqk;
        }
        for (int k = 0; k < n; ++k) {  // v <- v J
          const double vkp = v[k * n + p], vkq = v[k * n + q];
          v[k * n + p] = c * vkp - s * vkq;
          v[k * n + q] = s * vkp + c * vkq;
        }
      }
    }
  }
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Sorts indices, not values, so that each eigenvector column can follow its eigenvalue.
  std::sort(order.begin(), order.end(), [&](int x, int y) { return a[x * n + x] < a[y * n + y]; });
  values.assign(n, 0.0);
  vectors.assign(n * n, 0.0);
  for (int k = 0; k < n; ++k) {
    values[k] = a[order[k] * n + order[k]];
    for (int i = 0; i < n; ++i) vectors[i * n + k] = v[i * n + order[k]];
  }
}

bool GeneralizedSymmetricEigen(int n, const std::vector<double>& h, const std::vector<double>& g,
                               std::vector<double>& values, std::vector<double>& vectors) {
  // 1. g = L L^T.
  std::vector<double> l(n * n, 0.0);
  for (int j = 0; j < n; ++j) {
    double d = g[j * n + j];
    for (int k = 0; k < j; ++k) d -= l[j * n + k] * l[j * n + k];
    // Relative to the diagonal, so scaling g does not matter; written negated so that NaN fails
    // too.
    if (!(d > 1e-13 * g[j * n + j]) || !std::isfinite(d)) return false;
    l[j * n + j] = std::sqrt(d);
    for (int i = j + 1; i < n; ++i) {
      double s = g[i * n + j];
      for (int k = 0; k < j; ++k) s -= l[i * n + k] * l[j * n + k];
      l[i * n + j] = s / l[j * n + j];
    }
  }
  // 2. c = L^-1 h L^-T, by forward substitution on the columns, then the rows.
  std::vector<double> w(h);
  for (int col = 0; col < n; ++col)
    for (int i = 0; i < n; ++i) {
      double s = w[i * n + col];
      for (int k = 0; k < i; ++k) s -= l[i * n + k] * w[k * n + col];
      w[i * n + col] = s / l[i * n + i];
    }
  std::vector<double> c(n * n);
  // Solves c L^T = w, one row at a time.
  for (int row = 0; row < n; ++row)
    for (int j = 0; j < n; ++j) {
      double s = w[row * n + j];
      for (int k = 0; k < j; ++k) s -= l[j * n + k] * c[row * n + k];
      c[row * n + j] = s / l[j * n + j];
    }
  for (double x : c)
    if (!std::isfinite(x)) return false;
  // 3. c = U diag(mu) U^T, and S = L^-T U.
  std::vector<double> u;
  SymmetricEigen(n, c, values, u);
  vectors.assign(n * n, 0.0);
  // Back substitution with L^T, hence from the last row up. With n = 1, h = 8, g = 4: L = 2, mu =
  // 2, vector 0.5, and 0.5 * 4 * 0.5 = 1.
  for (int col = 0; col < n; ++col)
    for (int i = n - 1; i >= 0; --i) {
      double s = u[i * n + col];
      for (int k = i + 1; k < n; ++k) s -= l[k * n + i] * vectors[k * n + col];
      vectors[i * n + col] = s / l[i * n + i];
    }
  return true;
}

}  // namespace LsSol
