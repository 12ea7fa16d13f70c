/*
 * Stores a block matrix split by pairs of segments, together with the vectors a solver iterates
 * on, and carries out the vector and matrix-vector operations on them. The per-segment lists grow
 * in step in AddSegment and are emptied together in Clear, so one segment index fits them all.
 * Solver calls name vectors by integer id; VectorList turns an id into a list with one block
 * vector per segment, and the operations then loop over the segments. BeginAssembly zeroes the
 * system and EndAssembly imposes the fixed degrees of freedom, so a solve belongs after
 * EndAssembly.
 */
#include "linsys/LinearSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iostream>

#include "linsys/Messages.h"
#include "matvec/BCFlag.h"
#include "matvec/CrsPattern.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Mat_BlkCrs.h"
#include "matvec/Vector_Blk.h"

namespace LsSol {

// A virtual call made in a destructor runs this class's own version, so Clear frees what this
// class owns here. An override in a derived class is not reached and its extra members need their
// own cleanup.
CLinearSystem::~CLinearSystem() { Clear(); }

// ---------------------------------------------------------------------------
// Vector ids

std::vector<MatVec::CVector_Blk*>& CLinearSystem::VectorList(int iv) {
  if (iv == kIdResidual) return residual;
  if (iv == kIdUpdate) return update;
  // Ids from 0 up index the temporaries, so ResizeTmpVectors must have made more than iv of them.
  // The check is gone in builds with NDEBUG.
  assert(iv >= 0 && static_cast<size_t>(iv) < tmp_vectors.size() && "invalid vector id");
  return tmp_vectors[iv];
}

const std::vector<MatVec::CVector_Blk*>& CLinearSystem::VectorList(int iv) const {
  // The cast only reuses the lookup, which modifies nothing, and the list is handed back as const.
  return const_cast<CLinearSystem*>(this)->VectorList(iv);
}

MatVec::CVector_Blk& CLinearSystem::Vector(int iv, int iseg) { return *VectorList(iv)[iseg]; }

const MatVec::CVector_Blk& CLinearSystem::Vector(int iv, int iseg) const { return *VectorList(iv)[iseg]; }

// ---------------------------------------------------------------------------
// Structure

int CLinearSystem::AddSegment(int nblk, int len) {
  assert(nblk >= 0 && len >= 1);
  const int iseg = static_cast<int>(segments.size());
  // Keeps the coupling table square. Adding a third segment widens the two existing rows from 2 to
  // 3 entries and appends a row of 3 null pointers.
  for (auto& row : off_diagonal) row.push_back(nullptr);
  off_diagonal.emplace_back(iseg + 1, nullptr);
  diagonal.push_back(nullptr);
  residual.push_back(new MatVec::CVector_Blk(nblk, len));
  update.push_back(new MatVec::CVector_Blk(nblk, len));
  bc_flags.push_back(new MatVec::CBCFlag(nblk, len));
  // Temporaries made earlier must cover the new segment too, or every vector
  // operation on them would run past their segment lists.
  for (auto& tmp : tmp_vectors) {
    MatVec::CVector_Blk* v = new MatVec::CVector_Blk(nblk, len);
    v->SetZero();
    tmp.push_back(v);
  }
  segments.push_back(CSegment{nblk, len, {}});
  return iseg;
}

bool CLinearSystem::AddDiagonalPattern(int iseg, const MatVec::CCrsPattern& pattern) {
  assert(iseg >= 0 && iseg < SegmentCount());
  // The matrix is made with the first pattern, so a segment that never gets one keeps a null
  // pointer. The assembly and product loops test for that. Later patterns go into the same matrix.
  if (diagonal[iseg] == nullptr) {
    diagonal[iseg] = new MatVec::CMatDia_BlkCrs(segments[iseg].nblk, segments[iseg].len);
  }
  // A refused pattern only means that assembly will drop those blocks; the
  // caller's structure stays usable, hence true.
  diagonal[iseg]->AddPattern(pattern);
  return true;
}

bool CLinearSystem::AddOffDiagonalPattern(int iseg_row, int iseg_col, const MatVec::CCrsPattern& pattern) {
  assert(iseg_row >= 0 && iseg_row < SegmentCount());
  assert(iseg_col >= 0 && iseg_col < SegmentCount());
  assert(iseg_row != iseg_col);
  // A reference to the table's slot, so that the matrix created below is stored in the table and
  // not just in a local pointer.
  MatVec::CMat_BlkCrs*& m = off_diagonal[iseg_row][iseg_col];
  if (m == nullptr) {
    m = new MatVec::CMat_BlkCrs(segments[iseg_row].nblk, segments[iseg_row].len, segments[iseg_col].nblk,
                                segments[iseg_col].len);
  }
  m->AddPattern(pattern);
  return true;
}

// ---------------------------------------------------------------------------
// Life cycle

void CLinearSystem::Clear() {
  // Absent matrices are null and deleting null does nothing, so no test is needed. Each list is
  // emptied after its objects are deleted, so a second Clear, such as the destructor's, deletes
  // nothing twice.
  for (auto& row : off_diagonal) {
    for (MatVec::CMat_BlkCrs* m : row) delete m;
  }
  off_diagonal.clear();
  for (MatVec::CMatDia_BlkCrs* m : diagonal) delete m;
  diagonal.clear();
  for (MatVec::CVector_Blk* v : residual) delete v;
  residual.clear();
  for (MatVec::CVector_Blk* v : update) delete v;
  update.clear();
  for (auto& tmp : tmp_vectors) {
    for (MatVec::CVector_Blk* v : tmp) delete v;
  }
  // The number of temporaries drops to zero as well, so ResizeTmpVectors has to be called again
  // before a solver uses ids from 0 up.
  tmp_vectors.clear();
  for (MatVec::CBCFlag* f : bc_flags) delete f;
  bc_flags.clear();
  segments.clear();
}

void CLinearSystem::BeginAssembly() {
  const int nseg = SegmentCount();
  for (int iseg = 0; iseg < nseg; ++iseg) {
    for (int jseg = 0; jseg < nseg; ++jseg) {
      if (off_diagonal[iseg][jseg] != nullptr) off_diagonal[iseg][jseg]->SetZero();
    }
    // Matrices may be absent, but the residual and update exist from AddSegment on and need no
    // test. The temporaries keep their contents.
    if (diagonal[iseg] != nullptr) diagonal[iseg]->SetZero();
    residual[iseg]->SetZero();
    update[iseg]->SetZero();
  }
}

double CLinearSystem::EndAssembly() {
  const int nseg = SegmentCount();
  // 1. Fixed degrees of freedom of the square matrices.
  for (int iseg = 0; iseg < nseg; ++iseg) {
    if (diagonal[iseg] != nullptr) diagonal[iseg]->ApplyFixedDofs(*bc_flags[iseg]);
  }
  // 2. Coupling matrices: fixed rows of the row segment, fixed columns of the
  //    column segment.
  for (int iseg = 0; iseg < nseg; ++iseg) {
    // Each coupling matrix is visited twice over the whole outer loop. Matrix (0, 1) has its rows
    // zeroed when iseg is 0, by the flags of segment 0, and its columns when iseg is 1, by the
    // flags of segment 1.
    for (int jseg = 0; jseg < nseg; ++jseg) {
      if (off_diagonal[iseg][jseg] != nullptr) {
        off_diagonal[iseg][jseg]->ZeroFixedRows(*bc_flags[iseg]);
      }
    }
    for (int jseg = 0; jseg < nseg; ++jseg) {
      if (off_diagonal[jseg][iseg] != nullptr) {
        off_diagonal[jseg][iseg]->ZeroFixedColumns(*bc_flags[iseg]);
      }
    }
  }
  // 3. The residual carries no load on fixed degrees of freedom.
  for (int iseg = 0; iseg < nseg; ++iseg) {
    // The flags run parallel to the scalar entries of the residual, not to its nodes, so one
    // component of a node can be fixed while the others stay free.
    const int* flags = bc_flags[iseg]->Flags();
    MatVec::CVector_Blk& r = *residual[iseg];
    const int n = r.Size();
    for (int k = 0; k < n; ++k) {
      if (flags[k] == 1) r[k] = 0.0;
    }
  }
  // 4. Norm of the residual, summed in segment order.
  double sum = 0.0;
  // This has to follow step 3, so that fixed entries add nothing. A residual (3, 4, 12) whose last
  // entry is fixed gives sqrt(9 + 16) = 5, not 13.
  for (int iseg = 0; iseg < nseg; ++iseg) sum += residual[iseg]->SquaredNorm();
  return std::sqrt(sum);
}

// ---------------------------------------------------------------------------
// Solver operations

unsigned CLinearSystem::GetTmpVectorCount() const { return static_cast<unsigned>(tmp_vectors.size()); }

bool CLinearSystem::ResizeTmpVectors(unsigned n) {
  const size_t count = tmp_vectors.size();
  if (n == count) return true;
  if (n < count) {
    // The lists hold raw pointers, so the vectors are deleted before resize drops the lists that
    // point at them.
    for (size_t iv = n; iv < count; ++iv) {
      for (MatVec::CVector_Blk* v : tmp_vectors[iv]) delete v;
    }
    tmp_vectors.resize(n);
    return true;
  }
  tmp_vectors.resize(n);
  // Existing temporaries keep their contents; only the new ids get vectors. With no segment yet
  // the new lists stay empty, and AddSegment fills them later.
  for (size_t iv = count; iv < n; ++iv) {
    for (const CSegment& seg : segments) {
      MatVec::CVector_Blk* v = new MatVec::CVector_Blk(seg.nblk, seg.len);
      v->SetZero();
      tmp_vectors[iv].push_back(v);
    }
  }
  return true;
}

double CLinearSystem::Dot(int iv1, int iv2) {
  const std::vector<MatVec::CVector_Blk*>& a = VectorList(iv1);
  const std::vector<MatVec::CVector_Blk*>& b = VectorList(iv2);
  if (segments.empty()) return 1.0;
  double sum = 0.0;
  for (size_t iseg = 0; iseg < segments.size(); ++iseg) sum += MatVec::Dot(*a[iseg], *b[iseg]);
  return sum;
}

bool CLinearSystem::Copy(int iv_from, int iv_to) {
  const std::vector<MatVec::CVector_Blk*>& from = VectorList(iv_from);
  std::vector<MatVec::CVector_Blk*>& to = VectorList(iv_to);
  // Tested after both lookups, so an invalid id still trips the assert.
  if (iv_from == iv_to) return true;
  for (size_t iseg = 0; iseg < segments.size(); ++iseg) to[iseg]->CopyFrom(*from[iseg]);
  return true;
}

bool CLinearSystem::Scale(double alpha, int iv) {
  for (MatVec::CVector_Blk* v : VectorList(iv)) v->Scale(alpha);
  return true;
}

bool CLinearSystem::AddScaled(double alpha, int iv_x, int iv_y) {
  const std::vector<MatVec::CVector_Blk*>& x = VectorList(iv_x);
  std::vector<MatVec::CVector_Blk*>& y = VectorList(iv_y);
  // Returns before the check for equal ids, so a zero alpha prints no message.
  if (alpha == 0.0) return true;
  // Entry-wise y += alpha*y is still exact with aliased operands.
  if (iv_x == iv_y) std::cout << kMsgNotImplementedJa << std::endl;
  for (size_t iseg = 0; iseg < segments.size(); ++iseg) y[iseg]->AddScaled(alpha, *x[iseg]);
  return true;
}

// With both lists the same, each coefficient is the dot with the direction itself. For q = (1, 0)
// and v = (3, 4) the dot is 3 and v becomes (0, 4).
bool CLinearSystem::ProjectOut(const std::vector<int>& ids, int iv) { return ProjectOutAlong(ids, ids, iv); }

void CLinearSystem::Dots(const std::vector<int>& ids, int iv, double* dots) { Dots(ids.data(), ids.size(), iv, dots); }

void CLinearSystem::Dots(const int* ids, size_t count, int iv, double* dots) {
  const std::vector<MatVec::CVector_Blk*>& v = VectorList(iv);
  const int nseg = SegmentCount();
  // Works in groups because the local arrays have a fixed size. With kMaxProjectionVectors + 3 ids
  // there are two passes, the second with nq = 3, and first also offsets the output.
  for (size_t first = 0; first < count; first += MatVec::kMaxProjectionVectors) {
    const int nq = static_cast<int>(std::min<size_t>(MatVec::kMaxProjectionVectors, count - first));
    double* sum = dots + first;
    for (int j = 0; j < nq; ++j) sum[j] = 0.0;
    double segment_dots[MatVec::kMaxProjectionVectors];
    const MatVec::CVector_Blk* q[MatVec::kMaxProjectionVectors];
    // One segment of v is dotted with all vectors of the group before the next segment is read.
    // The sums therefore build up in segment order for each id.
    for (int iseg = 0; iseg < nseg; ++iseg) {
      for (int j = 0; j < nq; ++j) q[j] = VectorList(ids[first + j])[iseg];
      MatVec::Dots(q, nq, *v[iseg], segment_dots);
      for (int j = 0; j < nq; ++j) sum[j] += segment_dots[j];
    }
  }
}

bool CLinearSystem::ProjectOutAlong(const std::vector<int>& along, const std::vector<int>& against, int iv) {
  assert(along.size() == against.size() && "one vector to project against per direction");
  for (size_t k = 0; k < along.size(); ++k)
    assert(against[k] != iv && along[k] != iv && "the projected vector is not one of the directions");
  double c[MatVec::kMaxProjectionVectors];
  for (size_t first = 0; first < along.size(); first += MatVec::kMaxProjectionVectors) {
    const size_t nq = std::min<size_t>(MatVec::kMaxProjectionVectors, along.size() - first);
    // The coefficients of this group against v as it is after the groups before.
    Dots(against.data() + first, nq, iv, c);
    // AddCombination adds c times the directions, so the dots change sign here. It must run before
    // the next group's Dots, which reads the updated v.
    for (size_t j = 0; j < nq; ++j) c[j] = -c[j];
    AddCombination(along.data() + first, nq, c, iv);
  }
  return true;
}

bool CLinearSystem::AddCombination(const std::vector<int>& ids, const double* c, int iv) {
  AddCombination(ids.data(), ids.size(), c, iv);
  return true;
}

// Writes v while reading the terms, which is why iv may not be one of them: its contents would
// change part way through the sum.
void CLinearSystem::AddCombination(const int* ids, size_t count, const double* c, int iv) {
  std::vector<MatVec::CVector_Blk*>& v = VectorList(iv);
  const int nseg = SegmentCount();
  for (size_t first = 0; first < count; first += MatVec::kMaxProjectionVectors) {
    const int nq = static_cast<int>(std::min<size_t>(MatVec::kMaxProjectionVectors, count - first));
    double minus_c[MatVec::kMaxProjectionVectors];
    // The kernel subtracts, so the coefficients are negated once more. A dot of 2 arrives from
    // ProjectOutAlong as -2, becomes 2 here, and 2q is subtracted. Changing a sign does not round,
    // so nothing is lost.
    for (int j = 0; j < nq; ++j) minus_c[j] = -c[first + j];
    const MatVec::CVector_Blk* q[MatVec::kMaxProjectionVectors];
    for (int iseg = 0; iseg < nseg; ++iseg) {
      for (int j = 0; j < nq; ++j) {
        assert(ids[first + j] != iv && "the combined vector is not one of the terms");
        q[j] = VectorList(ids[first + j])[iseg];
      }
      MatVec::SubtractCombination(q, nq, minus_c, *v[iseg]);
    }
  }
}

bool CLinearSystem::MultiplyAdd(double alpha, int iv_x, double beta, int iv_y) {
  const std::vector<MatVec::CVector_Blk*>& x = VectorList(iv_x);
  std::vector<MatVec::CVector_Blk*>& y = VectorList(iv_y);
  const int nseg = SegmentCount();
  if (nseg == 0) return true;
  // Comes before the check for equal ids: without a product nothing is read from x, so x and y may
  // be the same vector.
  if (alpha == 0.0) return Scale(beta, iv_y);
  if (iv_x == iv_y) {
    // The product reads x while y is overwritten: refuse rather than return
    // a meaningless vector.
    std::cout << kMsgNotImplementedJa << std::endl;
    return false;
  }
  for (int iseg = 0; iseg < nseg; ++iseg) {
    if (diagonal[iseg] != nullptr) {
      // beta must reach each segment of y exactly once. It is applied here with the square matrix,
      // or by Scale when there is none, before the couplings add to the result.
      diagonal[iseg]->MultiplyAdd(alpha, *x[iseg], beta, *y[iseg]);
    } else {
      y[iseg]->Scale(beta);
    }
    for (int jseg = 0; jseg < nseg; ++jseg) {
      if (off_diagonal[iseg][jseg] == nullptr) continue;
      // The factor 1.0 keeps what is already in y. Passing beta again would scale the earlier
      // terms: with beta = 0 only the last coupling's product would survive.
      off_diagonal[iseg][jseg]->MultiplyAdd(alpha, *x[jseg], 1.0, *y[iseg], true);
    }
  }
  return true;
}

}  // namespace LsSol
