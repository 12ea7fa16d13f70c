#ifndef TARNWICK_TESTS_MATVEC_MATVECTESTUTIL_H
#define TARNWICK_TESTS_MATVEC_MATVECTESTUTIL_H

// Small independent references for the matvec tests: dense copies of block
// matrices, dense products and pattern builders.
#include <random>
#include <vector>

#include "matvec/CrsPattern.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Mat_BlkCrs.h"
#include "matvec/Vector_Blk.h"
#include "tests/support/GridMatrix.h"
#include "tests/support/PatternFromRows.h"

namespace MatVecTest {

// Row-major dense matrix of doubles.
struct Dense {
  int rows = 0;
  int cols = 0;
  std::vector<double> a;
  Dense(int r, int c) : rows(r), cols(c), a(static_cast<size_t>(r) * c, 0.0) {}
  double& operator()(int i, int j) { return a[static_cast<size_t>(i) * cols + j]; }
  double operator()(int i, int j) const { return a[static_cast<size_t>(i) * cols + j]; }
};

// Pattern from one list of block columns per block row.
using TestSupport::MakePattern;

inline int RowOffset(const MatVec::CMat_BlkCrs& m, int iblk) {
  int off = 0;
  for (int i = 0; i < iblk; ++i) off += m.RowBlockLen(i);
  return off;
}
inline int ColOffset(const MatVec::CMat_BlkCrs& m, int jblk) {
  int off = 0;
  for (int j = 0; j < jblk; ++j) off += m.ColBlockLen(j);
  return off;
}

// Scalar dense copy of the stored blocks (and the diagonal blocks of a square
// matrix when dia is given).
inline Dense ToDense(const MatVec::CMat_BlkCrs& m, const MatVec::CMatDia_BlkCrs* dia = nullptr) {
  Dense d(RowOffset(m, m.NBlkRow()), ColOffset(m, m.NBlkCol()));
  for (int i = 0; i < m.NBlkRow(); ++i) {
    const int r0 = RowOffset(m, i), h = m.RowBlockLen(i);
    for (unsigned q = m.RowPtr()[i]; q < m.RowPtr()[i + 1]; ++q) {
      const int j = m.ColInd()[q], c0 = ColOffset(m, j), w = m.ColBlockLen(j);
      const double* b = m.BlockVal(q);
      for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) d(r0 + r, c0 + c) += b[r * w + c];
    }
    if (dia) {
      const double* b = dia->DiaBlock(i);
      for (int r = 0; r < h; ++r)
        for (int c = 0; c < h; ++c) d(r0 + r, r0 + c) += b[r * h + c];
    }
  }
  return d;
}
inline Dense ToDense(const MatVec::CMatDia_BlkCrs& m) { return ToDense(m, &m); }

inline std::vector<double> DenseMul(const Dense& d, const std::vector<double>& x) {
  std::vector<double> y(d.rows, 0.0);
  for (int i = 0; i < d.rows; ++i)
    for (int j = 0; j < d.cols; ++j) y[i] += d(i, j) * x[j];
  return y;
}

inline Dense DenseMul(const Dense& a, const Dense& b) {
  Dense c(a.rows, b.cols);
  for (int i = 0; i < a.rows; ++i)
    for (int k = 0; k < a.cols; ++k)
      for (int j = 0; j < b.cols; ++j) c(i, j) += a(i, k) * b(k, j);
  return c;
}

// Fills every stored value (and the diagonal blocks) with reproducible random
// numbers in [-1, 1]; diagonal entries of the diagonal blocks get diag_boost
// added so that factorisations stay well away from singular.
inline void FillRandom(MatVec::CMat_BlkCrs& m, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  m.SetZero();
  double* v = m.Val();
  const int n = m.LenRow() >= 0 ? m.NCrs() * m.LenRow() * m.LenCol() : (m.NCrs() ? m.ValOffsets()[m.NCrs()] : 0);
  for (int k = 0; k < n; ++k) v[k] = dist(gen);
}
inline void FillRandom(MatVec::CMatDia_BlkCrs& m, unsigned seed, double diag_boost) {
  FillRandom(static_cast<MatVec::CMat_BlkCrs&>(m), seed);
  std::mt19937 gen(seed + 1000);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  for (int i = 0; i < m.NBlkRow(); ++i) {
    const int h = m.RowBlockLen(i);
    double* b = m.DiaBlock(i);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < h; ++c) b[r * h + c] = dist(gen) + (r == c ? diag_boost : 0.0);
  }
}

inline void FillVector(MatVec::CVector_Blk& v, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  for (int k = 0; k < v.Size(); ++k) v[k] = dist(gen);
}

inline std::vector<double> ToStd(const MatVec::CVector_Blk& v) {
  return std::vector<double>(v.Data(), v.Data() + v.Size());
}

// Sets every stored block (and the diagonal blocks of dia, when given) of a
// fixed-length matrix from the dense matrix d, block (i, j) taken at scalar
// offset (row0 + i*len_row, col0 + j*len_col).
inline void SetFromDense(MatVec::CMat_BlkCrs& m, const Dense& d, int row0, int col0,
                         MatVec::CMatDia_BlkCrs* dia = nullptr) {
  m.SetZero();
  const int h = m.LenRow(), w = m.LenCol();
  for (int i = 0; i < m.NBlkRow(); ++i) {
    for (unsigned q = m.RowPtr()[i]; q < m.RowPtr()[i + 1]; ++q) {
      const int j = m.ColInd()[q];
      double* b = m.BlockVal(q);
      for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) b[r * w + c] = d(row0 + i * h + r, col0 + j * w + c);
    }
    if (dia) {
      double* b = dia->DiaBlock(i);
      for (int r = 0; r < h; ++r)
        for (int c = 0; c < h; ++c) b[r * h + c] = d(row0 + i * h + r, col0 + i * h + c);
    }
  }
}

// Block rows of a 2D grid of nx x ny nodes with 5-point coupling (the row
// itself not listed), node index x + nx*y: the one-layer case of the shared
// grid builder.
inline std::vector<std::vector<unsigned>> GridRows(int nx, int ny) {
  const TestSupport::CGrid grid{nx, ny, 1};
  std::vector<std::vector<unsigned>> rows(grid.NodeCount());
  for (int node = 0; node < grid.NodeCount(); ++node) rows[node] = TestSupport::GridNeighbours(grid, node);
  return rows;
}

}  // namespace MatVecTest

#endif
