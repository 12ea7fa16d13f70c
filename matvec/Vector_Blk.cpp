/*
 * Stores a block vector as one flat array of doubles and does its arithmetic in plain loops over
 * that array, without looking at block boundaries. The shape comes from a constructor or from
 * InitializeVariable, which switches to prefix-sum offsets. The two-operand kernels compare only
 * total entry counts, so two vectors split into different blocks still pass when their sizes
 * agree.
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
  values.resize(static_cast<std::size_t>(nblk_in) * len_in);
}

CVector_Blk::~CVector_Blk() = default;

bool CVector_Blk::InitializeVariable(int nblk_in, const std::vector<int>& lengths) {
  TARNWICK_ASSERT_CMP(nblk_in, >=, 0);
  TARNWICK_ASSERT_CMP(lengths.size(), >=, static_cast<std::size_t>(nblk_in));
  std::vector<int> new_start(nblk_in + 1);
  new_start[0] = 0;
  for (int i = 0; i < nblk_in; ++i) {
    TARNWICK_ASSERT_CMP(lengths[i], >=, 0);
    // Lengths 3, 0, 2 give starts 0, 3, 3, 5; the last one is the total entry count.
    new_start[i + 1] = new_start[i] + lengths[i];
  }
  nblk = nblk_in;
  len = -1;
  start.swap(new_start);
  // Swapping in a new vector frees the old storage, which a resize could keep as capacity.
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
  // An empty vector's data() may be null, and memcpy must not get a null pointer even for zero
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
  double sum = 0.0;
  for (int k = 0; k < n; ++k) sum += av[k] * bv[k];
  return sum;
}

}  // namespace MatVec
