#include "linsys/LinearSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "matvec/BCFlag.h"
#include "matvec/CrsPattern.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Mat_BlkCrs.h"
#include "matvec/Vector_Blk.h"
#include "tests/linsys/LinsysTestUtil.h"
#include "tests/support/PatternFromRows.h"
#include "tests/support/SplitSystem.h"

namespace {

using LsSol::CLinearSystem;
using LsSolTest::ReadVector;
using LsSolTest::WriteVector;
using TestSupport::MakePattern;
using TestSupport::ReadAll;
using TestSupport::WriteAll;

// Compared byte for byte with captured output; the escapes keep the bytes the same whatever
// encoding this source is saved in.
const std::string kNotImplementedJa = "Error!-->\x96\xa2\x8e\xc0\x91\x95\n";

// Two segments: 3 nodes of 2 dofs (a chain 0-1-2) and 2 nodes of 1 dof
// (coupled), with coupling blocks (0,1) on node pairs (0,0), (2,1) and the
// transposed pattern (1,0). Values are distinct so a misplaced block shows.
// dense receives the full 8 x 8 matrix (segment 0 dofs first).
void BuildTwoSegmentSystem(CLinearSystem& ls, std::vector<std::vector<double>>& dense) {
  // These assertions return from this helper only, and gtest requires a void function for them,
  // which is why the dense matrix is handed back through a parameter.
  ASSERT_EQ(ls.AddSegment(3, 2), 0);
  ASSERT_EQ(ls.AddSegment(2, 1), 1);
  // Diagonal patterns list only the neighbours of a node; the node's own block is stored
  // separately and needs no entry.
  ls.AddDiagonalPattern(0, MakePattern({{1}, {0, 2}, {1}}));
  ls.AddDiagonalPattern(1, MakePattern({{1}, {0}}));
  // Rows are nodes of segment 0 and columns nodes of segment 1; node 1 has an empty row because it
  // is not coupled.
  ls.AddOffDiagonalPattern(0, 1, MakePattern({{0}, {}, {1}}));
  ls.AddOffDiagonalPattern(1, 0, MakePattern({{0}, {2}}));
  ls.BeginAssembly();
  dense.assign(8, std::vector<double>(8, 0.0));
  // First dense index of a node: segment 0 fills 0 to 5 with two dofs per node, so its node 2
  // starts at 4, and segment 1 fills 6 and 7.
  auto offset = [](int seg, unsigned node) { return seg == 0 ? 2 * node : 6 + node; };
  auto len = [](int seg) { return seg == 0 ? 2 : 1; };
  double value = 1.0;
  // Square matrices: element matrices over node pairs of each segment.
  const std::vector<std::vector<unsigned>> pairs0 = {{0, 1}, {1, 2}};
  for (const auto& pr : pairs0) {
    std::vector<double> emat(4 * 4);
    for (unsigned bi = 0; bi < 2; ++bi) {
      for (unsigned bk = 0; bk < 2; ++bk) {
        for (int r = 0; r < 2; ++r) {
          for (int c = 0; c < 2; ++c) {
            const double v = (value += 0.25);
            // Blocks lie row by row, four values each, and are row-major inside. Block (1, 0),
            // entry (1, 1) lands at (1 * 2 + 0) * 4 + 1 * 2 + 1 = 11.
            emat[(bi * 2 + bk) * 4 + r * 2 + c] = v;
            // Adding instead of assigning matters at node 1, which is in both pairs: its diagonal
            // block is the sum of two contributions, as in the merged matrix.
            dense[offset(0, pr[bi]) + r][offset(0, pr[bk]) + c] += v;
          }
        }
      }
    }
    // Two block rows by two block columns with 4 values per block.
    ls.DiagonalMatrixPtr(0)->Merge(2, pr.data(), 2, pr.data(), 4, emat.data());
  }
  {
    const unsigned pr[2] = {0, 1};
    const double emat[4] = {3.0, -1.0, -0.5, 4.0};
    ls.DiagonalMatrixPtr(1)->Merge(2, pr, 2, pr, 1, emat);
    dense[6][6] += 3.0;
    dense[6][7] += -1.0;
    dense[7][6] += -0.5;
    dense[7][7] += 4.0;
  }
  // Coupling blocks: 2 x 1 for (0,1), 1 x 2 for (1,0).
  const std::vector<std::pair<unsigned, unsigned>> couple = {{0, 0}, {2, 1}};
  for (const auto& rc : couple) {
    // A braced list is evaluated left to right, so the increments have a defined order. The 32
    // steps of 0.25 above leave value at 9, so the first block is {9.5, 10}.
    const double b01[2] = {(value += 0.5), (value += 0.5)};
    ls.OffDiagonalMatrixPtr(0, 1)->Merge(1, &rc.first, 1, &rc.second, 2, b01);
    // The 2 x 1 block runs down a dense column, while the 1 x 2 block below runs along a dense
    // row.
    for (int r = 0; r < len(0); ++r) dense[offset(0, rc.first) + r][offset(1, rc.second)] += b01[r];
    const double b10[2] = {(value += 0.5), (value += 0.5)};
    ls.OffDiagonalMatrixPtr(1, 0)->Merge(1, &rc.second, 1, &rc.first, 2, b10);
    for (int c = 0; c < len(0); ++c) dense[offset(1, rc.second)][offset(0, rc.first) + c] += b10[c];
  }
}

TEST(LinearSystem, SegmentsMatrixTableAndClear) {
  CLinearSystem ls;
  EXPECT_EQ(ls.AddSegment(10, 3), 0);
  EXPECT_EQ(ls.AddSegment(4, 2), 1);
  ASSERT_EQ(ls.SegmentCount(), 2);
  EXPECT_EQ(ls.Segment(0).nblk, 10);
  EXPECT_EQ(ls.Segment(1).len, 2);
  for (int i = 0; i < 2; ++i) {
    // Adding a segment creates its vectors and flags but no matrix; a matrix appears only once a
    // pattern is added for that pair.
    EXPECT_EQ(ls.DiagonalMatrixPtr(i), nullptr);
    for (int j = 0; j < 2; ++j) EXPECT_EQ(ls.OffDiagonalMatrixPtr(i, j), nullptr);
  }
  EXPECT_EQ(ls.ResidualVector(0).NBlk(), 10);
  EXPECT_EQ(ls.ResidualVector(0).Len(), 3);
  EXPECT_EQ(ls.UpdateVector(1).NBlk(), 4);
  EXPECT_EQ(ls.UpdateVector(1).Len(), 2);
  for (int k = 0; k < ls.BCFlag(0).Size(); ++k) EXPECT_EQ(ls.BCFlag(0).Flags()[k], 0);
  // One flag per dof, 4 nodes times 2 components.
  EXPECT_EQ(ls.BCFlag(1).Size(), 8);

  // The coupling matrix takes its rows from the first segment, columns from the second.
  ls.AddOffDiagonalPattern(1, 0, MakePattern({{0, 9}}));
  const MatVec::CMat_BlkCrs* m10 = ls.OffDiagonalMatrixPtr(1, 0);
  ASSERT_NE(m10, nullptr);
  EXPECT_EQ(m10->NBlkRow(), 4);
  EXPECT_EQ(m10->LenRow(), 2);
  EXPECT_EQ(m10->NBlkCol(), 10);
  EXPECT_EQ(m10->LenCol(), 3);
  EXPECT_EQ(m10->NCrs(), 2);
  EXPECT_EQ(ls.OffDiagonalMatrixPtr(0, 1), nullptr);
  // A refused pattern (more rows than nodes) still reports true, matrix created.
  EXPECT_TRUE(ls.AddDiagonalPattern(1, MakePattern({{1}, {0}, {}, {}, {}})));
  // Five rows do not fit four nodes, so the matrix exists but holds no entries; the return value
  // alone does not reveal this.
  ASSERT_NE(ls.DiagonalMatrixPtr(1), nullptr);
  EXPECT_EQ(ls.DiagonalMatrixPtr(1)->NCrs(), 0);

  ls.ResizeTmpVectors(3);
  ls.Clear();
  EXPECT_EQ(ls.SegmentCount(), 0);
  EXPECT_EQ(ls.GetTmpVectorCount(), 0u);
  // With no segments left the dot product is 1, not 0, while the norm from EndAssembly is 0.
  EXPECT_EQ(ls.Dot(-1, -1), 1.0);
  EXPECT_EQ(ls.EndAssembly(), 0.0);
  // The system is reusable after Clear.
  EXPECT_EQ(ls.AddSegment(2, 1), 0);
}

TEST(LinearSystem, TemporaryVectors) {
  CLinearSystem ls;
  ls.AddSegment(3, 2);
  ls.AddSegment(2, 1);
  EXPECT_TRUE(ls.ResizeTmpVectors(4));
  ASSERT_EQ(ls.GetTmpVectorCount(), 4u);
  for (int iv = 0; iv < 4; ++iv) {
    EXPECT_EQ(ls.Vector(iv, 0).NBlk(), 3);
    EXPECT_EQ(ls.Vector(iv, 0).Len(), 2);
    EXPECT_EQ(ls.Vector(iv, 1).NBlk(), 2);
    EXPECT_EQ(ls.Vector(iv, 1).Len(), 1);
    for (double v : ReadAll(ls, iv)) EXPECT_EQ(v, 0.0);
  }
  const std::vector<double> marker = {1, 2, 3, 4, 5, 6, 7, 8};
  WriteAll(ls, 1, marker);
  // Shrinking drops ids 2 and 3 and must leave the contents of the lower ids alone; asking for the
  // current count again changes nothing.
  EXPECT_TRUE(ls.ResizeTmpVectors(2));
  EXPECT_EQ(ls.GetTmpVectorCount(), 2u);
  EXPECT_EQ(ReadAll(ls, 1), marker);
  EXPECT_TRUE(ls.ResizeTmpVectors(2));
  EXPECT_EQ(ls.GetTmpVectorCount(), 2u);
  EXPECT_EQ(ReadAll(ls, 1), marker);
  // Growing again gives fresh zeroed vectors for the new ids only.
  ls.ResizeTmpVectors(3);
  EXPECT_EQ(ReadAll(ls, 1), marker);
  for (double v : ReadAll(ls, 2)) EXPECT_EQ(v, 0.0);

  // A segment added after the temporaries gets a zeroed share of each, so
  // operations on them stay inside their segment lists.
  EXPECT_EQ(ls.AddSegment(4, 3), 2);
  for (int iv = 0; iv < 3; ++iv) {
    EXPECT_EQ(ls.Vector(iv, 2).NBlk(), 4);
    EXPECT_EQ(ls.Vector(iv, 2).Len(), 3);
    for (double v : ReadVector(ls, iv, 2)) EXPECT_EQ(v, 0.0);
  }
  // The squares of 1 to 8 add up to 204, and the new third segment contributes only zeros.
  EXPECT_DOUBLE_EQ(ls.Dot(1, 1), 204.0);
}

TEST(LinearSystem, VectorOperationsSpanAllSegments) {
  CLinearSystem ls;
  ls.AddSegment(3, 2);
  ls.AddSegment(2, 1);
  ls.ResizeTmpVectors(1);
  const std::vector<double> a = {1, -2, 3, 0.5, 4, -1, 2, 3};
  const std::vector<double> b = {2, 1, -1, 4, 0, 3, -2, 0.25};
  WriteAll(ls, -1, a);
  WriteAll(ls, 0, b);
  double dot = 0.0;
  for (int k = 0; k < 8; ++k) dot += a[k] * b[k];
  EXPECT_DOUBLE_EQ(ls.Dot(-1, 0), dot);

  // Copying a vector onto itself must succeed and leave it as it was.
  EXPECT_TRUE(ls.Copy(-1, -1));
  EXPECT_EQ(ReadAll(ls, -1), a);
  EXPECT_TRUE(ls.Copy(-1, -2));
  EXPECT_EQ(ReadAll(ls, -2), a);

  EXPECT_TRUE(ls.Scale(-2.0, -2));
  // For dof 0 this gives -2 * 1 + 0.5 * 2 = -1.
  EXPECT_TRUE(ls.AddScaled(0.5, 0, -2));  // -2 = -2a + b/2
  std::vector<double> got = ReadAll(ls, -2);
  for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(got[k], -2.0 * a[k] + 0.5 * b[k]);

  // Aliased operands: the message, and y still becomes (1 + alpha) y.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(ls.AddScaled(1.0, 0, 0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kNotImplementedJa);
  got = ReadAll(ls, 0);
  for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(got[k], 2.0 * b[k]);
  // alpha 0 is nothing at all, not even the message.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(ls.AddScaled(0.0, 0, 0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The value is still the doubled one from the previous call.
  EXPECT_EQ(ReadAll(ls, 0)[0], 2.0 * b[0]);
}

TEST(LinearSystem, MultiplyAddMatchesDenseProduct) {
  CLinearSystem ls;
  std::vector<std::vector<double>> dense;
  BuildTwoSegmentSystem(ls, dense);
  ls.ResizeTmpVectors(1);
  const std::vector<double> x = {1, -2, 3, 0.5, 4, -1, 2, 3};
  const std::vector<double> y0 = {2, 1, -1, 4, 0, 3, -2, 0.25};
  WriteAll(ls, 0, x);
  WriteAll(ls, -2, y0);
  // The arguments are alpha, x, beta, y, and the result is y = alpha * A * x + beta * y, here over
  // diagonal and coupling blocks together.
  EXPECT_TRUE(ls.MultiplyAdd(1.5, 0, -0.5, -2));
  const std::vector<double> y = ReadAll(ls, -2);
  for (int r = 0; r < 8; ++r) {
    double expected = -0.5 * y0[r];
    for (int c = 0; c < 8; ++c) expected += 1.5 * dense[r][c] * x[c];
    EXPECT_NEAR(y[r], expected, 1e-12) << "row " << r;
  }

  // alpha 0 only scales y: poisoned matrix values must not show.
  ls.DiagonalMatrixPtr(0)->DiaVal()[0] = std::numeric_limits<double>::quiet_NaN();
  WriteAll(ls, -2, y0);
  EXPECT_TRUE(ls.MultiplyAdd(0.0, 0, 0.5, -2));
  const std::vector<double> halved = ReadAll(ls, -2);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(halved[k], 0.5 * y0[k]);

  // Aliased x and y cannot be formed in place: message, false, y unchanged.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(ls.MultiplyAdd(1.0, -2, 0.0, -2));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kNotImplementedJa);
  // Even with beta = 0 the refused call must not have cleared y first.
  EXPECT_EQ(ReadAll(ls, -2), halved);
}

TEST(LinearSystem, MultiplyAddWithoutDiagonalMatrixScalesThatSegment) {
  CLinearSystem empty;
  EXPECT_TRUE(empty.MultiplyAdd(1.0, -1, 0.0, -2));  // no segment: nothing to do

  CLinearSystem ls;
  ls.AddSegment(2, 1);
  ls.AddSegment(1, 1);
  // Only the (1, 0) coupling exists, so segment 0 has no matrix in its row and segment 1 has no
  // diagonal one.
  ls.AddOffDiagonalPattern(1, 0, MakePattern({{0, 1}}));
  ls.BeginAssembly();
  const unsigned row = 0, cols[2] = {0, 1};
  const double vals[2] = {2.0, 3.0};
  ls.OffDiagonalMatrixPtr(1, 0)->Merge(1, &row, 2, cols, 1, vals);
  WriteVector(ls, -1, {1.0, 10.0}, 0);
  WriteVector(ls, -1, {5.0}, 1);
  WriteVector(ls, -2, {7.0, 8.0}, 0);
  WriteVector(ls, -2, {9.0}, 1);
  EXPECT_TRUE(ls.MultiplyAdd(1.0, -1, 2.0, -2));
  // No matrix contributes to segment 0, yet beta still applies: 2 * 7 = 14 and 2 * 8 = 16.
  EXPECT_EQ(ReadVector(ls, -2, 0), (std::vector<double>{14.0, 16.0}));
  // Scaling must happen once and before the coupling is added: 2 * 9 + 2 * 1 + 3 * 10 = 50.
  EXPECT_EQ(ReadVector(ls, -2, 1), (std::vector<double>{18.0 + 2.0 + 30.0}));
}

TEST(LinearSystem, BeginAssemblyZeroesEverything) {
  CLinearSystem ls;
  std::vector<std::vector<double>> dense;
  BuildTwoSegmentSystem(ls, dense);
  // The helper leaves nonzero matrix values; filling both vectors as well makes the zeros found
  // afterwards meaningful.
  WriteAll(ls, -1, std::vector<double>(8, 3.0));
  WriteAll(ls, -2, std::vector<double>(8, 4.0));
  ls.BeginAssembly();
  for (double v : ReadAll(ls, -1)) EXPECT_EQ(v, 0.0);
  for (double v : ReadAll(ls, -2)) EXPECT_EQ(v, 0.0);
  const MatVec::CMatDia_BlkCrs& d0 = *ls.DiagonalMatrixPtr(0);
  // NCrs counts blocks, so it is multiplied by the 4 values of a 2 x 2 block. The diagonal blocks
  // are not in that count and are checked separately.
  for (int k = 0; k < d0.NCrs() * 4; ++k) EXPECT_EQ(d0.Val()[k], 0.0);
  for (int k = 0; k < 3 * 4; ++k) EXPECT_EQ(d0.DiaVal()[k], 0.0);
  const MatVec::CMat_BlkCrs& m01 = *ls.OffDiagonalMatrixPtr(0, 1);
  const MatVec::CMat_BlkCrs& m10 = *ls.OffDiagonalMatrixPtr(1, 0);
  for (int k = 0; k < m01.NCrs() * 2; ++k) EXPECT_EQ(m01.Val()[k], 0.0);
  for (int k = 0; k < m10.NCrs() * 2; ++k) EXPECT_EQ(m10.Val()[k], 0.0);
}

TEST(LinearSystem, EndAssemblyAppliesFixedDofsAndReturnsResidualNorm) {
  // All flags free: the Euclidean norm of the assembled residual, nothing changed.
  {
    CLinearSystem ls;
    std::vector<std::vector<double>> dense;
    BuildTwoSegmentSystem(ls, dense);
    const std::vector<double> r = {3, 0, -4, 1, 2, 0, 0, 2};
    WriteAll(ls, -1, r);
    EXPECT_DOUBLE_EQ(ls.EndAssembly(), std::sqrt(9.0 + 16 + 1 + 4 + 4));
    EXPECT_EQ(ReadAll(ls, -1), r);
  }
  // Component 1 of node 0 of segment 0 fixed (global dof 1).
  CLinearSystem ls;
  std::vector<std::vector<double>> dense;
  BuildTwoSegmentSystem(ls, dense);
  // Flags are indexed by node * len + component, here 0 * 2 + 1; a nonzero flag marks the dof as
  // fixed.
  ls.BCFlag(0).Flags()[1] = 1;
  const std::vector<double> r = {3, 5, -4, 1, 2, 0, 0, 2};
  WriteAll(ls, -1, r);
  // The 5 at the fixed dof is missing from the norm, which is sqrt(34) as before and not sqrt(59),
  // so the residual is zeroed before it is measured.
  EXPECT_DOUBLE_EQ(ls.EndAssembly(), std::sqrt(9.0 + 16 + 1 + 4 + 4));
  std::vector<double> expected_r = r;
  expected_r[1] = 0.0;
  EXPECT_EQ(ReadAll(ls, -1), expected_r);

  // Row and column of dof 1 are gone everywhere except a 1 on the diagonal:
  // check through products with unit vectors.
  ls.ResizeTmpVectors(1);
  for (int c = 0; c < 8; ++c) {
    std::vector<double> e(8, 0.0);
    e[c] = 1.0;
    WriteAll(ls, 0, e);
    // Multiplying by a unit vector yields column c of the matrix, and beta = 0 discards what the
    // previous pass left in vector -2.
    ls.MultiplyAdd(1.0, 0, 0.0, -2);
    const std::vector<double> col = ReadAll(ls, -2);
    for (int row = 0; row < 8; ++row) {
      double expected = dense[row][c];
      // The 1 on the diagonal together with the zero residual turns the fixed dof's equation into
      // update = 0, while the cleared column keeps it out of the other rows.
      if (row == 1 || c == 1) expected = (row == c) ? 1.0 : 0.0;
      EXPECT_DOUBLE_EQ(col[row], expected) << "entry (" << row << ", " << c << ")";
    }
  }
}

}  // namespace

// ProjectOut off ten orthonormal directions over two segments (more than one
// block of kMaxProjectionVectors): nothing is left along any of them, and
// what was removed lies in their span (the norms add up).
namespace {

// Vector iv <- a sine wave of the given frequency on both segments of ls
// (independent vectors for distinct frequencies).
void FillWave(CLinearSystem& ls, int iv, double frequency) {
  for (int iseg = 0; iseg < ls.SegmentCount(); ++iseg) {
    MatVec::CVector_Blk& x = ls.Vector(iv, iseg);
    for (int k = 0; k < x.Size(); ++k) x[k] = std::sin(frequency * (k + 1) + 5.0 * iseg);
  }
}

// A system of two segments with count orthonormal directions in temporaries
// 0 .. count-1 (more than one block operation takes at once) and room for
// three more vectors after them.
std::vector<int> OrthonormalDirections(CLinearSystem& ls, int count) {
  EXPECT_EQ(ls.AddSegment(10, 3), 0);
  EXPECT_EQ(ls.AddSegment(4, 2), 1);
  EXPECT_TRUE(ls.ResizeTmpVectors(count + 3));
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) {
    FillWave(ls, i, 0.3 + 0.41 * i);
    for (int id : ids) ls.AddScaled(-ls.Dot(id, i), id, i);
    ls.Scale(1.0 / std::sqrt(ls.Dot(i, i)), i);
    ids.push_back(i);
  }
  return ids;
}

constexpr int kDirections = 10;

}  // namespace

TEST(LinearSystem, ProjectOutRemovesExactlyTheSpan) {
  CLinearSystem ls;
  const std::vector<int> ids = OrthonormalDirections(ls, kDirections);
  constexpr int kV = kDirections;  // the projected vector's temporary
  FillWave(ls, kV, 0.17);
  const double before = ls.Dot(kV, kV);
  double removed = 0.0;
  for (int id : ids) removed += ls.Dot(id, kV) * ls.Dot(id, kV);
  ASSERT_TRUE(ls.ProjectOut(ids, kV));
  for (int id : ids) EXPECT_LT(std::fabs(ls.Dot(id, kV)), 1e-13) << id;
  EXPECT_NEAR(ls.Dot(kV, kV) + removed, before, 1e-12 * before);
}

// The block forms against their vector-by-vector meaning, over more vectors
// than one pass takes: the same dots to the bit, the same combination to
// rounding, and the oblique projection (dots against one list, directions
// along another: B = 4 I here, along B-orthonormal) leaves v B-orthogonal.
TEST(LinearSystem, BlockDotsCombinationsAndObliqueProjection) {
  CLinearSystem ls;
  const std::vector<int> ids = OrthonormalDirections(ls, kDirections);
  constexpr int kV = kDirections, kW = kDirections + 1, kSum = kDirections + 2;
  FillWave(ls, kV, 0.17);
  double dots[kDirections];
  ls.Dots(ids, kV, dots);
  for (int k = 0; k < kDirections; ++k) EXPECT_EQ(dots[k], ls.Dot(ids[k], kV)) << k;

  double c[kDirections];
  for (int k = 0; k < kDirections; ++k) c[k] = 0.5 - 0.13 * k;
  ASSERT_TRUE(ls.Copy(kV, kW));
  ASSERT_TRUE(ls.Copy(kV, kSum));
  ASSERT_TRUE(ls.AddCombination(ids, c, kW));
  for (int k = 0; k < kDirections; ++k) ls.AddScaled(c[k], ids[k], kSum);
  ls.AddScaled(-1.0, kW, kSum);
  EXPECT_LT(std::sqrt(ls.Dot(kSum, kSum)), 1e-14 * std::sqrt(ls.Dot(kW, kW)));

  // along_k = q_k / 2 and against_k = B along_k = 2 q_k, in place.
  for (int k = 0; k < 5; ++k) ls.Scale(0.5, ids[k]);
  for (int k = 5; k < kDirections; ++k) ls.Scale(2.0, ids[k]);
  const std::vector<int> along(ids.begin(), ids.begin() + 5), against(ids.begin() + 5, ids.end());
  for (int k = 0; k < 5; ++k) {  // against_k from along_k: 2 q_k of the first five
    ls.Copy(along[k], against[k]);
    ls.Scale(4.0, against[k]);
  }
  ASSERT_TRUE(ls.ProjectOutAlong(along, against, kV));
  for (int k = 0; k < 5; ++k) EXPECT_LT(std::fabs(ls.Dot(against[k], kV)), 1e-13) << k;
}
