/*
 * Implements column-major 4 x 4 matrix arithmetic on plain arrays, with no shared state, so each
 * function depends on its arguments alone.
 */
#include "view/Matrix4.h"

#include <cmath>
#include <utility>

namespace Com {
namespace View {

void SetIdentity4(double out[16]) {
  // The diagonal sits at indices 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void Multiply4(const double a[16], const double b[16], double out[16]) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
      // Entries of out are written while a and b are still being read, which is why out must be
      // separate storage.
      out[c * 4 + r] = sum;
    }
  }
}

void Transform4(const double m[16], const double v[4], double out[4]) {
  for (int r = 0; r < 4; ++r) {
    // The result is not divided by out[3]; a caller using a perspective matrix has to do that.
    out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
  }
}

bool Invert4(const double m[16], double inv[16]) {
  // Work row-major on [m | I]; a[r][c] is m's element (r, c).
  double a[4][8];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // m is copied completely before inv is written, so both may be the same array.
      a[r][c] = m[c * 4 + r];
      if (!std::isfinite(a[r][c])) return false;
      a[r][c + 4] = (r == c) ? 1.0 : 0.0;
    }
  }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r) {
      // Taking the largest entry limits rounding error and also handles a zero on the diagonal, as
      // in a matrix that swaps x and y.
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    if (a[pivot][col] == 0.0) return false;
    if (pivot != col) {
      for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
    }
    const double inv_pivot = 1.0 / a[col][col];
    for (int c = 0; c < 8; ++c) a[col][c] *= inv_pivot;
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      // The factor is saved because the loop below overwrites a[r][col] with its first subtraction
      // in that column.
      const double factor = a[r][col];
      if (factor == 0.0) continue;
      for (int c = 0; c < 8; ++c) a[r][c] -= factor * a[col][c];  // row_r -= factor row_col
    }
  }
  double result[16];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      result[c * 4 + r] = a[r][c + 4];
      // A tiny pivot passes the test for exact zero but can overflow its reciprocal. Collecting
      // into result first leaves inv untouched in that case.
      if (!std::isfinite(result[c * 4 + r])) return false;
    }
  }
  for (int i = 0; i < 16; ++i) inv[i] = result[i];
  return true;
}

}  // namespace View
}  // namespace Com
