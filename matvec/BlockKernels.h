#ifndef TARNWICK_MATVEC_BLOCKKERNELS_H
#define TARNWICK_MATVEC_BLOCKKERNELS_H

// Dense kernels on the row-major blocks of the block matrices; internal to
// matvec. Kept inline because they sit in the innermost loops of the products
// and factorisations.
namespace MatVec {

// to[k] = from[k], n values.
inline void CopyBlock(int n, const double* from, double* to) {
  for (int k = 0; k < n; ++k) to[k] = from[k];
}

// to[k] += from[k], n values.
inline void AddBlock(int n, const double* from, double* to) {
  for (int k = 0; k < n; ++k) to[k] += from[k];
}

// to (nc x nr) = from (nr x nc) transposed.
inline void TransposeBlock(int nr, int nc, const double* from, double* to) {
  for (int r = 0; r < nr; ++r) {
    for (int c = 0; c < nc; ++c) to[c * nr + r] = from[r * nc + c];
  }
}

// y (nr) += alpha * b (nr x nc) * x (nc).
inline void GemvAdd(int nr, int nc, double alpha, const double* b, const double* x, double* y) {
  for (int r = 0; r < nr; ++r) {
    double sum = 0.0;
    for (int c = 0; c < nc; ++c) sum += b[r * nc + c] * x[c];
    y[r] += alpha * sum;
  }
}

// y (nr) -= b (nr x nc) * x (nc).
inline void GemvSub(int nr, int nc, const double* b, const double* x, double* y) {
  for (int r = 0; r < nr; ++r) {
    double sum = 0.0;
    for (int c = 0; c < nc; ++c) sum += b[r * nc + c] * x[c];
    y[r] -= sum;
  }
}

// c (m x n) -= a (m x k) * b (k x n).
inline void GemmSub(int m, int k, int n, const double* a, const double* b, double* c) {
  for (int i = 0; i < m; ++i) {
    for (int l = 0; l < k; ++l) {
      const double ail = a[i * k + l];
      for (int j = 0; j < n; ++j) c[i * n + j] -= ail * b[l * n + j];
    }
  }
}

// c (3 x 3) -= a (3 x 3) * b (3 x 3), unrolled.
inline void GemmSub3(const double* a, const double* b, double* c) {
  c[0] -= a[0] * b[0] + a[1] * b[3] + a[2] * b[6];
  c[1] -= a[0] * b[1] + a[1] * b[4] + a[2] * b[7];
  c[2] -= a[0] * b[2] + a[1] * b[5] + a[2] * b[8];
  c[3] -= a[3] * b[0] + a[4] * b[3] + a[5] * b[6];
  c[4] -= a[3] * b[1] + a[4] * b[4] + a[5] * b[7];
  c[5] -= a[3] * b[2] + a[4] * b[5] + a[5] * b[8];
  c[6] -= a[6] * b[0] + a[7] * b[3] + a[8] * b[6];
  c[7] -= a[6] * b[1] + a[7] * b[4] + a[8] * b[7];
  c[8] -= a[6] * b[2] + a[7] * b[5] + a[8] * b[8];
}

// c (2 x 2) -= a (2 x 2) * b (2 x 2), unrolled.
inline void GemmSub2(const double* a, const double* b, double* c) {
  c[0] -= a[0] * b[0] + a[1] * b[2];
  c[1] -= a[0] * b[1] + a[1] * b[3];
  c[2] -= a[2] * b[0] + a[3] * b[2];
  c[3] -= a[2] * b[1] + a[3] * b[3];
}

// b (n x m) <- d (n x n) * b (n x m), with a scratch row of m doubles.
inline void LeftMultiplyInPlace(int n, int m, const double* d, double* b, double* scratch) {
  for (int c = 0; c < m; ++c) {
    for (int r = 0; r < n; ++r) {
      double sum = 0.0;
      for (int l = 0; l < n; ++l) sum += d[r * n + l] * b[l * m + c];
      scratch[r] = sum;
    }
    for (int r = 0; r < n; ++r) b[r * m + c] = scratch[r];
  }
}

// b (3 x 3) <- d (3 x 3) * b, unrolled.
inline void LeftMultiplyInPlace3(const double* d, double* b) {
  for (int c = 0; c < 3; ++c) {
    const double b0 = b[c], b1 = b[3 + c], b2 = b[6 + c];
    b[c] = d[0] * b0 + d[1] * b1 + d[2] * b2;
    b[3 + c] = d[3] * b0 + d[4] * b1 + d[5] * b2;
    b[6 + c] = d[6] * b0 + d[7] * b1 + d[8] * b2;
  }
}

// b (2 x 2) <- d (2 x 2) * b, unrolled.
inline void LeftMultiplyInPlace2(const double* d, double* b) {
  for (int c = 0; c < 2; ++c) {
    const double b0 = b[c], b1 = b[2 + c];
    b[c] = d[0] * b0 + d[1] * b1;
    b[2 + c] = d[2] * b0 + d[3] * b1;
  }
}

}  // namespace MatVec

#endif
