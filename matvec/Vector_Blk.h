#ifndef TARNWICK_MATVEC_VECTOR_BLK_H
#define TARNWICK_MATVEC_VECTOR_BLK_H

#include <vector>

namespace MatVec {

// A vector made of blocks, one block per node of a node segment, each block
// holding that node's degrees of freedom. Blocks are contiguous, block after
// block. Either every block has the same length (Len() >= 0) or each block has
// its own (Len() == -1, offsets in BlockStarts()).
// The two-operand kernels take the entry count from the vector they are called
// on and assume the other operand has the same shape (checked by assert).
class CVector_Blk {
 public:
  // Empty vector: no blocks, length 0, no storage.
  CVector_Blk();
  // nblk blocks of len entries each; the contents are unspecified until set
  // (call SetZero before use).
  CVector_Blk(int nblk, int len);
  virtual ~CVector_Blk();

  // Switches to per-block lengths: nblk blocks, block i of lengths[i] entries.
  // lengths needs at least nblk entries (assert). The previous values are
  // released; the new contents are unspecified. Returns true.
  bool InitializeVariable(int nblk, const std::vector<int>& lengths);

  // ---- shape ----
  int NBlk() const { return nblk; }
  // Entries per block, or -1 when every block has its own length.
  int Len() const { return len; }
  // Total number of entries (nblk*len, or the last block start).
  int Size() const { return static_cast<int>(values.size()); }
  // Entries of block i.
  int BlockLen(int iblk) const { return len >= 0 ? len : start[iblk + 1] - start[iblk]; }
  // Offset of entry 0 of block i in Data().
  int BlockStart(int iblk) const { return len >= 0 ? iblk * len : start[iblk]; }
  // nblk+1 prefix sums of the block lengths (start[0] = 0) for per-block
  // lengths; nullptr for a fixed length.
  const int* BlockStarts() const { return len >= 0 ? nullptr : start.data(); }

  // ---- entries ----
  double* Data() { return values.data(); }
  const double* Data() const { return values.data(); }
  // Pointer to entry 0 of block i.
  double* Block(int iblk) { return values.data() + BlockStart(iblk); }
  const double* Block(int iblk) const { return values.data() + BlockStart(iblk); }
  double& operator[](int i) { return values[i]; }
  double operator[](int i) const { return values[i]; }

  // ---- kernels (single loops over all entries in index order) ----
  // Every entry becomes 0.0.
  void SetZero();
  // this[k] *= alpha for every entry.
  void Scale(double alpha);
  // Copies every entry of other (same shape) into this vector.
  void CopyFrom(const CVector_Blk& other);
  // this[k] += alpha * x[k] for every entry (x of the same shape).
  void AddScaled(double alpha, const CVector_Blk& x);
  // Sum of the squares of all entries, accumulated in entry order.
  double SquaredNorm() const;

 private:
  int nblk;
  int len;
  std::vector<double> values;
  std::vector<int> start;  // only for len == -1
};

// Sum of a[k]*b[k] over all entries of a, in four partial sums (of the
// entries k mod 4, from 0 in entry order; the remainder of the last four
// into the first) added as (s0 + s1) + (s2 + s3): a fixed order, so the
// same operands give the same bits on every run. b must have the shape of a
// (assert).
double Dot(const CVector_Blk& a, const CVector_Blk& b);

// The projection of v off a few vectors q_0 .. q_nq-1 (at most
// kMaxProjectionVectors, assert; all of v's shape) as a block, in two passes
// instead of two per vector: Dots gives dots[j] = Dot(*q[j], v) for all j in
// one pass over v (the same bits as Dot); SubtractCombination makes
// v -= sum_j c[j] q_j in one pass (the terms subtracted in j order).
constexpr int kMaxProjectionVectors = 8;
void Dots(const CVector_Blk* const* q, int nq, const CVector_Blk& v, double* dots);
void SubtractCombination(const CVector_Blk* const* q, int nq, const double* c, CVector_Blk& v);

}  // namespace MatVec

#endif
