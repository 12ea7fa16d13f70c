/*
 * Keeps a block vector in one flat array of doubles and does its arithmetic entry by entry,
 * without looking at block boundaries. The shape comes from a constructor or InitializeVariable
 * and has to be in place before entries are used. Operand checks compare total entry counts, not
 * block layouts. Dots and SubtractCombination work as a pair: the first yields coefficients for
 * several vectors, and the second takes a combination of those vectors off v.
 */
#include "matvec/Vector_Blk.h"

#include <cstddef>
#include <cstring>

#include "com/Assert.h"

namespace MatVec {

CVector_Blk::CVector_Blk() : nblk(0), len(0) {}

CVector_Blk::CVector_Blk(int nblk_in, int len_in) : nblk(nblk_in), len(len_in) {
  TARNWICK_ASSERT_CMP(nblk_in, >=, 0);
  TARNWICK_ASSERT_CMP(len_in, >=, 0);
  // The cast comes before the multiplication so that the product is formed in size_t rather than
  // int.
  values.resize(static_cast<std::size_t>(nblk_in) * len_in);
}

CVector_Blk::~CVector_Blk() = default;

bool CVector_Blk::InitializeVariable(int nblk_in, const std::vector<int>& lengths) {
  TARNWICK_ASSERT_CMP(nblk_in, >=, 0);
  TARNWICK_ASSERT_CMP(lengths.size(), >=, static_cast<std::size_t>(nblk_in));
  // The offsets are built in a local table and swapped in once complete. Lengths {2, 3, 1} give
  // {0, 2, 5, 6}: block 1 starts at 2, has 5 - 2 = 3 entries, and the last offset, 6, is the
  // total.
  std::vector<int> new_start(nblk_in + 1);
  new_start[0] = 0;
  for (int i = 0; i < nblk_in; ++i) {
    TARNWICK_ASSERT_CMP(lengths[i], >=, 0);
    new_start[i + 1] = new_start[i] + lengths[i];
  }
  nblk = nblk_in;
  // A negative len is what makes BlockLen and BlockStart read the offset table.
  len = -1;
  start.swap(new_start);
  // Reads the members just updated, so it must follow them. Swapping with a temporary frees the
  // old buffer at the end of the statement, which a resize need not do.
  std::vector<double>(start[nblk]).swap(values);
  return true;
}

void CVector_Blk::SetZero() {
  for (double& v : values) v = 0.0;
}

void CVector_Blk::Scale(double alpha) {
  for (double& v : values) v *= alpha;
}

void CVector_Blk::CopyFrom(const CVector_Blk& other) {
  TARNWICK_ASSERT_CMP(other.values.size(), ==, values.size());
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!values.empty()) std::memcpy(values.data(), other.values.data(), values.size() * sizeof(double));
}

void CVector_Blk::AddScaled(double alpha, const CVector_Blk& x) {
  TARNWICK_ASSERT_CMP(x.values.size(), ==, values.size());
  const std::size_t n = values.size();
  double* y = values.data();
  const double* xv = x.values.data();
  for (std::size_t k = 0; k < n; ++k) y[k] += alpha * xv[k];
}

double CVector_Blk::SquaredNorm() const {
  double sum = 0.0;
  for (double v : values) sum += v * v;
  return sum;
}

double Dot(const CVector_Blk& a, const CVector_Blk& b) {
  TARNWICK_ASSERT_CMP(a.Size(), ==, b.Size());
  const int n = a.Size();
  const double* av = a.Data();
  const double* bv = b.Data();
  // Four partial sums (entries k mod 4), added in one fixed order: the same
  // result on every run, and four independent chains instead of one.
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  int k = 0;
  for (; k + 3 < n; k += 4) {
    s0 += av[k] * bv[k];
    s1 += av[k + 1] * bv[k + 1];
    s2 += av[k + 2] * bv[k + 2];
    s3 += av[k + 3] * bv[k + 3];
  }
  // With n = 6 the loop above takes entries 0 to 3, and entries 4 and 5 are added to s0 here.
  for (; k < n; ++k) s0 += av[k] * bv[k];
  return (s0 + s1) + (s2 + s3);
}

void Dots(const CVector_Blk* const* q, int nq, const CVector_Blk& v, double* dots) {
  TARNWICK_ASSERT_CMP(nq, <=, kMaxProjectionVectors);
  const int n = v.Size();
  const double* vv = v.Data();
  // Fixed stack arrays avoid an allocation per call; the assert on nq keeps the indices within
  // them.
  const double* qv[kMaxProjectionVectors];
  double sums[kMaxProjectionVectors][4];
  for (int j = 0; j < nq; ++j) {
    TARNWICK_ASSERT_CMP(q[j]->Size(), ==, n);
    qv[j] = q[j]->Data();
    sums[j][0] = sums[j][1] = sums[j][2] = sums[j][3] = 0.0;
  }
  // Dot's partial sums, for every q at once.
  int k = 0;
  for (; k + 3 < n; k += 4) {
    const double v0 = vv[k], v1 = vv[k + 1], v2 = vv[k + 2], v3 = vv[k + 3];
    for (int j = 0; j < nq; ++j) {
      const double* a = qv[j] + k;
      sums[j][0] += a[0] * v0;
      sums[j][1] += a[1] * v1;
      sums[j][2] += a[2] * v2;
      sums[j][3] += a[3] * v3;
    }
  }
  // The tail goes into sum 0 as in Dot. Changing the grouping in one function but not the other
  // would break their bitwise agreement.
  for (; k < n; ++k) {
    for (int j = 0; j < nq; ++j) sums[j][0] += qv[j][k] * vv[k];
  }
  for (int j = 0; j < nq; ++j) dots[j] = (sums[j][0] + sums[j][1]) + (sums[j][2] + sums[j][3]);
}

void SubtractCombination(const CVector_Blk* const* q, int nq, const double* c, CVector_Blk& v) {
  TARNWICK_ASSERT_CMP(nq, <=, kMaxProjectionVectors);
  const int n = v.Size();
  double* vv = v.Data();
  const double* qv[kMaxProjectionVectors];
  for (int j = 0; j < nq; ++j) {
    TARNWICK_ASSERT_CMP(q[j]->Size(), ==, n);
    qv[j] = q[j]->Data();
  }
  // Four entries at a time, each with its terms in j order as one at a time
  // would take them (the same bits), so that the four run side by side.
  int i = 0;
  for (; i + 3 < n; i += 4) {
    double x0 = vv[i], x1 = vv[i + 1], x2 = vv[i + 2], x3 = vv[i + 3];
    for (int j = 0; j < nq; ++j) {
      const double cj = c[j];
      const double* a = qv[j] + i;
      x0 -= cj * a[0];
      x1 -= cj * a[1];
      x2 -= cj * a[2];
      x3 -= cj * a[3];
    }
    // Written back only after all nq terms are subtracted, so each entry is loaded and stored
    // once.
    vv[i] = x0;
    vv[i + 1] = x1;
    vv[i + 2] = x2;
    vv[i + 3] = x3;
  }
  for (; i < n; ++i) {
    double x = vv[i];
    for (int j = 0; j < nq; ++j) x -= c[j] * qv[j][i];
    vv[i] = x;
  }
}

}  // namespace MatVec
