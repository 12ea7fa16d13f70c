#ifndef TARNWICK_MATVEC_BCFLAG_H
#define TARNWICK_MATVEC_BCFLAG_H

#include <vector>

namespace MatVec {

// Per block and component, whether a degree of freedom is fixed by a boundary
// condition: one int per degree of freedom, laid out like the entries of a
// CVector_Blk of the same shape; 0 = free, 1 = fixed. The matrix operations
// treat any nonzero flag as fixed.
class CBCFlag {
 public:
  // nblk blocks of len components, all free.
  CBCFlag(int nblk, int len);
  // nblk blocks, block i of lengths[i] components (lengths needs at least nblk
  // entries, assert), all free. Len() is then -1.
  CBCFlag(int nblk, const std::vector<int>& lengths);
  virtual ~CBCFlag();

  int NBlk() const { return nblk; }
  // Components per block, or -1 for per-block lengths.
  int Len() const { return len; }
  // Components of block i.
  int BlockLen(int iblk) const { return len >= 0 ? len : start[iblk + 1] - start[iblk]; }
  // Offset of component 0 of block i in Flags().
  int BlockStart(int iblk) const { return len >= 0 ? iblk * len : start[iblk]; }
  // nblk+1 prefix sums for per-block lengths; nullptr for a fixed length.
  const int* BlockStarts() const { return len >= 0 ? nullptr : start.data(); }
  // Total number of degrees of freedom.
  int Size() const { return static_cast<int>(flags.size()); }

  // The raw flags; callers that impose boundary conditions write them directly.
  int* Flags() { return flags.data(); }
  const int* Flags() const { return flags.data(); }
  // Flag of component icomp of block iblk (no range check beyond assert).
  int Flag(int iblk, int icomp) const;
  void SetFlag(int iblk, int icomp, int value);
  // True when any degree of freedom is fixed (a scan of the flags: they are
  // written directly, so nothing is cached).
  bool AnyFixed() const;

 private:
  int len;
  int nblk;
  std::vector<int> start;  // only for len == -1
  std::vector<int> flags;
};

}  // namespace MatVec

#endif
