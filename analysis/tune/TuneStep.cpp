#include "analysis/tune/TuneStep.h"

#include <algorithm>
#include <cmath>

namespace Tune {

namespace {

// The damping's floor relative to the largest diagonal of J^T J: a parameter
// none of the residuals sees still gets a finite, small step.
constexpr double kDiagonalFloorRelative = 1e-6;

// Solves the symmetric positive definite a x = b in place (Cholesky); false
// when a is not positive definite.
bool SolveSymmetric(std::vector<std::vector<double>> a, std::vector<double>& b) {
  const std::size_t n = b.size();
  for (std::size_t j = 0; j < n; ++j) {
    double d = a[j][j];
    for (std::size_t k = 0; k < j; ++k) d -= a[j][k] * a[j][k];
    if (!(d > 0.0)) return false;
    a[j][j] = std::sqrt(d);
    for (std::size_t i = j + 1; i < n; ++i) {
      double s = a[i][j];
      for (std::size_t k = 0; k < j; ++k) s -= a[i][k] * a[j][k];
      a[i][j] = s / a[j][j];
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < i; ++k) b[i] -= a[i][k] * b[k];
    b[i] /= a[i][i];
  }
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t k = i + 1; k < n; ++k) b[i] -= a[k][i] * b[k];
    b[i] /= a[i][i];
  }
  return true;
}

}  // namespace

double SquaredNorm(const std::vector<double>& residuals) {
  double sum = 0.0;
  for (double r : residuals) sum += r * r;
  return sum;
}

std::vector<double> LevenbergMarquardtStep(const CStepInput& input) {
  const std::size_t n = input.x.size();
  const std::size_t m = input.residuals.size();
  std::vector<double> step(n, 0.0);
  if (input.jacobian.size() != m || input.lower.size() != n || input.upper.size() != n) return step;
  for (const std::vector<double>& row : input.jacobian)
    if (row.size() != n) return step;

  // Held parameters: where they sit (their step is fixed), else free.
  std::vector<bool> held(n, false);
  double largest_diagonal = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    double d = 0.0;
    for (std::size_t i = 0; i < m; ++i) d += input.jacobian[i][j] * input.jacobian[i][j];
    largest_diagonal = std::max(largest_diagonal, d);
  }
  const double floor = std::max(kDiagonalFloorRelative * largest_diagonal, 1e-300);
  for (std::size_t round = 0; round <= n; ++round) {
    std::vector<std::size_t> free;
    for (std::size_t j = 0; j < n; ++j)
      if (!held[j]) free.push_back(j);
    // The residuals after the held parameters' moves.
    std::vector<double> r = input.residuals;
    for (std::size_t j = 0; j < n; ++j) {
      if (!held[j]) continue;
      for (std::size_t i = 0; i < m; ++i) r[i] += input.jacobian[i][j] * step[j];
    }
    const std::size_t k = free.size();
    std::vector<std::vector<double>> a(k, std::vector<double>(k, 0.0));
    std::vector<double> b(k, 0.0);
    for (std::size_t p = 0; p < k; ++p) {
      for (std::size_t q = 0; q < k; ++q)
        for (std::size_t i = 0; i < m; ++i) a[p][q] += input.jacobian[i][free[p]] * input.jacobian[i][free[q]];
      for (std::size_t i = 0; i < m; ++i) b[p] -= input.jacobian[i][free[p]] * r[i];
    }
    for (std::size_t p = 0; p < k; ++p) a[p][p] += input.damping * (a[p][p] + floor);
    if (k > 0 && !SolveSymmetric(a, b)) return std::vector<double>(n, 0.0);
    // Shortened to the largest move allowed.
    double largest = 0.0;
    for (std::size_t p = 0; p < k; ++p) largest = std::max(largest, std::fabs(b[p]));
    const double scale = largest > input.max_step ? input.max_step / largest : 1.0;
    for (std::size_t p = 0; p < k; ++p) step[free[p]] = scale * b[p];
    // Every free parameter the step takes past a bound is held on it.
    bool crossed = false;
    for (std::size_t j : free) {
      const double to = input.x[j] + step[j];
      if (to < input.lower[j] || to > input.upper[j]) {
        held[j] = true;
        step[j] = (to < input.lower[j] ? input.lower[j] : input.upper[j]) - input.x[j];
        crossed = true;
      }
    }
    if (!crossed) break;
  }
  return step;
}

}  // namespace Tune
