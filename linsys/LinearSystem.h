#ifndef TARNWICK_LINSYS_LINEARSYSTEM_H
#define TARNWICK_LINSYS_LINEARSYSTEM_H

#include <cstddef>
#include <vector>

#include "linsys/LinearSystem_Sol.h"

namespace MatVec {
class CBCFlag;
struct CCrsPattern;
class CMatDia_BlkCrs;
class CMat_BlkCrs;
class CVector_Blk;
}  // namespace MatVec

namespace LsSol {

// A block linear system over one or more segments. A segment is a set of nodes
// with `len` degrees of freedom each. Per segment the system owns a square block
// matrix, a residual (id -1), an update (id -2), the temporaries (ids 0 .. n-1)
// and a boundary-condition flag set; per ordered pair of distinct segments an
// optional coupling matrix (rows of the first segment, columns of the second).
//
// Life cycle: AddSegment (one per segment) -> AddDiagonalPattern /
// AddOffDiagonalPattern -> ResizeTmpVectors -> BeginAssembly -> assembly into
// the matrices and residuals -> EndAssembly -> solver use -> Clear before the
// structure changes. The owner normally makes the temporaries after the last
// AddSegment; a segment added later still gets its (zeroed) share of them.
class CLinearSystem : public ILinearSystem_Sol {
 public:
  // One node segment: nblk nodes of len degrees of freedom. Segments always
  // have a fixed length here; `lengths` stays empty.
  struct CSegment {
    int nblk;
    int len;
    std::vector<int> lengths;
  };

  CLinearSystem() = default;
  CLinearSystem(const CLinearSystem&) = delete;
  CLinearSystem& operator=(const CLinearSystem&) = delete;
  ~CLinearSystem() override;

  // ---- solver operations (ILinearSystem_Sol) ----
  unsigned GetTmpVectorCount() const override;
  // Growing creates zeroed vectors shaped like the segments; shrinking deletes
  // the temporaries n and above. True.
  bool ResizeTmpVectors(unsigned n) override;
  // Sum over segments in order; 1.0 when the system has no segment.
  double Dot(int iv1, int iv2) override;
  // No-op when iv_from == iv_to. True.
  bool Copy(int iv_from, int iv_to) override;
  bool Scale(double alpha, int iv) override;
  // No-op when alpha is 0. With iv_x == iv_y prints the "not implemented"
  // message and still computes y <- (1 + alpha) y. True.
  bool AddScaled(double alpha, int iv_x, int iv_y) override;
  // v <- v - sum_k (q_k, v) q_k over the vectors ids (orthonormal: the
  // projection off their span), as a block: all dots in one pass over v (each
  // summed over the segments in order, as Dot), then all updates in one.
  // Up to MatVec::kMaxProjectionVectors ids at a time (more are taken in
  // groups). iv must not be among ids. True.
  bool ProjectOut(const std::vector<int>& ids, int iv);
  // v <- v - sum_k (against_k, v) along_k, the same as a block (as many ids in
  // both lists): with against_k = B along_k the B-orthogonal projection off
  // B-orthonormal vectors along. iv must not be in either list. True.
  bool ProjectOutAlong(const std::vector<int>& along, const std::vector<int>& against, int iv);
  // dots[k] <- Dot(ids[k], iv) for every k (the same bits), in one pass over
  // v per kMaxProjectionVectors of them.
  void Dots(const std::vector<int>& ids, int iv, double* dots);
  // v <- v + sum_k c[k] x_k over the vectors ids (iv not among them) in one
  // pass over v per kMaxProjectionVectors of them (the terms added in k
  // order). True.
  bool AddCombination(const std::vector<int>& ids, const double* c, int iv);
  // y <- alpha*A*x + beta*y, A made of the diagonal matrices and the coupling
  // matrices. alpha == 0 is Scale(beta, y). With iv_x == iv_y prints the
  // "not implemented" message and returns false with y unchanged (the product
  // cannot be formed in place). True otherwise, also with no segment.
  bool MultiplyAdd(double alpha, int iv_x, double beta, int iv_y) override;

  // ---- structure ----
  // Appends a segment of nblk nodes with len >= 1 degrees of freedom each and
  // returns its index. Creates its residual and update vectors (contents
  // unspecified until BeginAssembly), an all-free flag set and, for
  // temporaries that already exist, a zeroed vector each.
  int AddSegment(int nblk, int len);
  // Creates segment iseg's square matrix if absent and adds the pattern to it
  // (rows list the coupled nodes, not the node itself). True even when the
  // matrix refuses the pattern, as assembly then merely drops blocks.
  bool AddDiagonalPattern(int iseg, const MatVec::CCrsPattern& pattern);
  // Creates the coupling matrix (iseg_row, iseg_col), iseg_row != iseg_col, if
  // absent and adds the pattern to it. True.
  bool AddOffDiagonalPattern(int iseg_row, int iseg_col, const MatVec::CCrsPattern& pattern);

  // ---- life cycle ----
  // Deletes every matrix, vector, flag set and temporary; no segment remains.
  virtual void Clear();
  // Zeroes every matrix value and the residual and update vectors.
  virtual void BeginAssembly();
  // Applies the boundary conditions (fixed rows/columns of the matrices, fixed
  // residual entries zeroed) and returns the Euclidean norm of the residual;
  // 0.0 with no segment.
  virtual double EndAssembly();

  // ---- access for the field system and the preconditioner ----
  int SegmentCount() const { return static_cast<int>(segments.size()); }
  const CSegment& Segment(int iseg) const { return segments[iseg]; }
  // Square matrix of segment iseg; nullptr until a pattern was added.
  MatVec::CMatDia_BlkCrs* DiagonalMatrixPtr(int iseg) { return diagonal[iseg]; }
  const MatVec::CMatDia_BlkCrs* DiagonalMatrixPtr(int iseg) const { return diagonal[iseg]; }
  // Coupling matrix (iseg_row, iseg_col); nullptr when absent or on the diagonal.
  MatVec::CMat_BlkCrs* OffDiagonalMatrixPtr(int iseg_row, int iseg_col) { return off_diagonal[iseg_row][iseg_col]; }
  const MatVec::CMat_BlkCrs* OffDiagonalMatrixPtr(int iseg_row, int iseg_col) const {
    return off_diagonal[iseg_row][iseg_col];
  }
  // Segment iseg's block of vector iv (ids as in ILinearSystem_Sol).
  MatVec::CVector_Blk& Vector(int iv, int iseg);
  const MatVec::CVector_Blk& Vector(int iv, int iseg) const;
  MatVec::CVector_Blk& ResidualVector(int iseg) { return *residual[iseg]; }
  MatVec::CVector_Blk& UpdateVector(int iseg) { return *update[iseg]; }
  MatVec::CBCFlag& BCFlag(int iseg) { return *bc_flags[iseg]; }
  const MatVec::CBCFlag& BCFlag(int iseg) const { return *bc_flags[iseg]; }

 private:
  // Dots and AddCombination on count ids from ids.
  void Dots(const int* ids, std::size_t count, int iv, double* dots);
  void AddCombination(const int* ids, std::size_t count, const double* c, int iv);

  // The per-segment vector list of id iv; asserts that the id is valid.
  std::vector<MatVec::CVector_Blk*>& VectorList(int iv);
  const std::vector<MatVec::CVector_Blk*>& VectorList(int iv) const;

  std::vector<CSegment> segments;
  // off_diagonal[i][j], i != j: rows of segment i, columns of segment j. Owned.
  std::vector<std::vector<MatVec::CMat_BlkCrs*>> off_diagonal;
  std::vector<MatVec::CMatDia_BlkCrs*> diagonal;               // one per segment, owned
  std::vector<MatVec::CVector_Blk*> residual;                  // id -1, owned
  std::vector<MatVec::CVector_Blk*> update;                    // id -2, owned
  std::vector<std::vector<MatVec::CVector_Blk*>> tmp_vectors;  // [id][segment], owned
  std::vector<MatVec::CBCFlag*> bc_flags;                      // one per segment, owned
};

}  // namespace LsSol

#endif
