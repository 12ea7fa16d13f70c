/*
 * Checks a square block matrix that stores its diagonal blocks apart from the off-diagonal ones,
 * by comparing it with plain dense arithmetic. A typical test adds a pattern, sets or merges
 * values, runs one operation and expands the result with ToDense to compare scalar by scalar.
 * Positions outside the pattern must then read as zero, while diagonal blocks exist without being
 * listed. Rectangular coupling matrices appear where a product or a merge by slots needs them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "matvec/BCFlag.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Mat_BlkCrs.h"
#include "matvec/Vector_Blk.h"
#include "tests/matvec/MatvecTestUtil.h"

using MatVec::CBCFlag;
using MatVec::CMat_BlkCrs;
using MatVec::CMatDia_BlkCrs;
using MatVec::CVector_Blk;
using MatVecTest::Dense;
using MatVecTest::MakePattern;
using MatVecTest::ToDense;

// Element matrices of two elements sharing node 1, merged into a 4-node
// 3x3-block matrix whose pattern couples 0-1 and 1-2 only: blocks that couple
// nodes the pattern does not (0-3) are dropped, the rest add up.
TEST(MatDiaBlkCrs, MergeElementMatrices) {
  CMatDia_BlkCrs m(4, 3);
  ASSERT_TRUE(m.AddPattern(MakePattern({{1}, {0, 2}, {1}, {}})));
  ASSERT_TRUE(m.SetZero());
  Dense expected(12, 12);
  // Repeats the pattern above by hand and adds the diagonal, so the two must be changed together.
  auto coupled = [](unsigned a, unsigned b) {
    return a == b || (a == 0 && b == 1) || (a == 1 && b == 0) || (a == 1 && b == 2) || (a == 2 && b == 1);
  };
  auto merge = [&](const std::vector<unsigned>& nodes, double scale) {
    const unsigned n = static_cast<unsigned>(nodes.size());
    // The n x n blocks are stored row by row with 9 values each, so block (i, k) starts at (i * n
    // + k) * 9.
    std::vector<double> emat(n * n * 9);
    for (unsigned i = 0; i < n; ++i)
      for (unsigned k = 0; k < n; ++k)
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) {
            // Encodes the position in the value, so a misplaced block or a transposed entry shows
            // up. With scale 1, i=1, k=2, r=2, c=0 gives 127, stored at index 51.
            const double v = scale * (1 + i * 100 + k * 10 + r * 3 + c);
            emat[(i * n + k) * 9 + r * 3 + c] = v;
            if (coupled(nodes[i], nodes[k])) expected(3 * nodes[i] + r, 3 * nodes[k] + c) += v;
          }
    // A failed ASSERT here leaves only the lambda; the test itself goes on to the comparison.
    ASSERT_TRUE(m.Merge(n, nodes.data(), n, nodes.data(), 9, emat.data()));
  };
  merge({0, 1, 3}, 1.0);
  // The nodes are deliberately not ascending: local row 0 belongs to node 2. Node 1 is shared, so
  // the first entry of its diagonal block ends as 111 - 55.5 = 55.5.
  merge({2, 1}, -0.5);
  const Dense got = ToDense(m);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 12; ++c) EXPECT_EQ(got(r, c), expected(r, c)) << r << "," << c;
}

// Two nodes not coupled in the pattern: only their diagonal blocks receive values.
TEST(MatDiaBlkCrs, MergeOfUncoupledPairAddsOnlyDiagonals) {
  CMatDia_BlkCrs m(3, 3);
  m.AddPattern(MakePattern({{2}, {}, {0}}));
  m.SetZero();
  std::vector<double> emat(4 * 9, 1.0);
  const unsigned nodes[] = {0, 1};
  ASSERT_TRUE(m.Merge(2, nodes, 2, nodes, 9, emat.data()));
  const Dense d = ToDense(m);
  // Only scalar rows 0 to 5 belong to the merged nodes. Block (0,2) is stored but was not merged
  // into, so it stays zero.
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) EXPECT_EQ(d(r, c), (r / 3 == c / 3 && r < 6) ? 1.0 : 0.0);
}

// Verifies y = beta * y + alpha * A * x, first for fixed block lengths and then for lengths that
// vary by block.
TEST(MatDiaBlkCrs, MultiplyAddAgainstDenseProduct) {
  const auto pattern = MakePattern({{1, 4}, {0, 2}, {1, 3, 4}, {2}, {0, 2}});
  for (int len : {1, 2, 3, 4}) {
    SCOPED_TRACE(len);
    CMatDia_BlkCrs m(5, len);
    ASSERT_TRUE(m.AddPattern(pattern));
    MatVecTest::FillRandom(m, 17, 0.0);
    CVector_Blk x(5, len), y(5, len);
    MatVecTest::FillVector(x, 1);
    MatVecTest::FillVector(y, 2);
    const std::vector<double> ax = MatVecTest::DenseMul(ToDense(m), MatVecTest::ToStd(x));
    // y is overwritten by MultiplyAdd, so its old values have to be saved first for the beta term.
    const std::vector<double> y0 = MatVecTest::ToStd(y);
    ASSERT_TRUE(m.MultiplyAdd(0.75, x, -2.0, y));
    for (int k = 0; k < y.Size(); ++k) EXPECT_NEAR(y[k], -2.0 * y0[k] + 0.75 * ax[k], 1e-13);
  }
  // The lengths add up to 11 scalars, and off-diagonal blocks become rectangular: block (0,1) is
  // 3x1.
  const std::vector<int> lengths = {3, 1, 2, 3, 2};
  CMatDia_BlkCrs v(5, lengths);
  ASSERT_TRUE(v.AddPattern(pattern));
  MatVecTest::FillRandom(v, 4, 0.0);
  CVector_Blk x, y;
  x.InitializeVariable(5, lengths);
  y.InitializeVariable(5, lengths);
  MatVecTest::FillVector(x, 1);
  MatVecTest::FillVector(y, 2);
  const std::vector<double> ax = MatVecTest::DenseMul(ToDense(v), MatVecTest::ToStd(x));
  const std::vector<double> y0 = MatVecTest::ToStd(y);
  ASSERT_TRUE(v.MultiplyAdd(1.0, x, 1.0, y));
  for (int k = 0; k < y.Size(); ++k) EXPECT_NEAR(y[k], y0[k] + ax[k], 1e-13);
}

// No pattern is added, so the product comes from the diagonal blocks alone. Multiplying by 1.0 and
// adding zeros does not round, which permits the exact comparison.
TEST(MatDiaBlkCrs, IdentityDiagonalReturnsX) {
  CMatDia_BlkCrs m(4, 3);
  m.SetZero();
  for (int i = 0; i < 4; ++i)
    for (int r = 0; r < 3; ++r) m.DiaBlock(i)[r * 3 + r] = 1.0;
  CVector_Blk x(4, 3), y(4, 3);
  MatVecTest::FillVector(x, 3);
  y.SetZero();
  ASSERT_TRUE(m.MultiplyAdd(1.0, x, 0.0, y));
  EXPECT_EQ(MatVecTest::ToStd(y), MatVecTest::ToStd(x));
}

// Component 1 of block 0 and component 2 of block 2 fixed: their rows and
// columns vanish everywhere except a 1.0 on the diagonal.
TEST(MatDiaBlkCrs, ApplyFixedDofs) {
  CMatDia_BlkCrs m(3, 3);
  m.AddPattern(MakePattern({{1, 2}, {0, 2}, {0, 1}}));
  MatVecTest::FillRandom(m, 8, 3.0);
  // ApplyFixedDofs changes the matrix in place, so the reference copy must be taken before it.
  const Dense before = ToDense(m);
  CBCFlag flags(3, 3);
  flags.SetFlag(0, 1, 1);
  flags.SetFlag(2, 2, 1);
  m.ApplyFixedDofs(flags);
  const Dense after = ToDense(m);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) {
      // Scalar index is block * 3 + component: (0, 1) gives 1 and (2, 2) gives 8.
      const bool fixed_r = r == 1 || r == 8, fixed_c = c == 1 || c == 8;
      const double expected = (fixed_r || fixed_c) ? (r == c ? 1.0 : 0.0) : before(r, c);
      EXPECT_EQ(after(r, c), expected) << r << "," << c;
    }
}

TEST(MatDiaBlkCrs, SetValueCopiesAndTransposesDiagonal) {
  CMatDia_BlkCrs a(3, 2);
  a.AddPattern(MakePattern({{1}, {0, 2}, {1}}));
  MatVecTest::FillRandom(a, 5, 1.0);
  CMatDia_BlkCrs same(3, 2), trans(3, 2);
  // The flag selects a plain (true) or transposed (false) pattern, and SetValue below gets the
  // same flag as the pattern it fills.
  same.AddPattern(a, true);
  trans.AddPattern(a, false);
  ASSERT_TRUE(same.SetValue(a, true));
  ASSERT_TRUE(trans.SetValue(a, false));
  const Dense da = ToDense(a), ds = ToDense(same), dt = ToDense(trans);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      EXPECT_EQ(ds(r, c), da(r, c));
      EXPECT_EQ(dt(c, r), da(r, c));
    }
  // Permuted square copy.
  const std::vector<int> perm = {2, 0, 1};
  CMatDia_BlkCrs p(3, 2);
  ASSERT_TRUE(p.AddPattern(a, perm, perm));
  ASSERT_TRUE(p.SetValue(a, perm));
  const Dense dp = ToDense(p);
  // perm maps an old block index to its new one, for rows and columns alike: block (0,1) of the
  // source lands at (2,0), that is scalar rows 4-5 and columns 0-1.
  for (int bi = 0; bi < 3; ++bi)
    for (int bj = 0; bj < 3; ++bj)
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) EXPECT_EQ(dp(2 * perm[bi] + r, 2 * perm[bj] + c), da(2 * bi + r, 2 * bj + c));
}

TEST(MatDiaBlkCrs, SetValueProductOfScalarMatrices) {
  // this = A * M * B restricted to this pattern and the diagonal, 1x1 blocks.
  CMat_BlkCrs a(3, 1, 4, 1), b(4, 1, 3, 1);
  a.AddPattern(MakePattern({{0, 1}, {2}, {1, 3}}));
  b.AddPattern(MakePattern({{0}, {1, 2}, {0}, {2}}));
  CMatDia_BlkCrs mid(4, 1);
  mid.AddPattern(MakePattern({{1}, {0, 3}, {}, {1}}));
  MatVecTest::FillRandom(a, 1);
  MatVecTest::FillRandom(b, 2);
  MatVecTest::FillRandom(mid, 3, 0.0);
  CMatDia_BlkCrs prod(3, 1);
  prod.AddPattern(MakePattern({{1}, {0}, {}}));  // (0,2), (1,2), (2,0), (2,1) left out
  ASSERT_TRUE(prod.SetValue_Product(a, mid, b));
  const Dense full = MatVecTest::DenseMul(MatVecTest::DenseMul(ToDense(a), ToDense(mid)), ToDense(b));
  const Dense got = ToDense(prod);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // Position (0,2) does receive terms in the full product, such as a(0,1) * mid(1,1) * b(1,2),
      // but it is not in the pattern and must read 0.
      const bool stored = r == c || (r == 0 && c == 1) || (r == 1 && c == 0);
      EXPECT_NEAR(got(r, c), stored ? full(r, c) : 0.0, 1e-14) << r << "," << c;
    }
}

TEST(MatDiaBlkCrs, FillAndDeletePattern) {
  CMatDia_BlkCrs m(3, 2);
  m.FillPattern();
  EXPECT_EQ(m.NCrs(), 6);  // every off-diagonal position, never the diagonal
  for (int i = 0; i < 3; ++i)
    for (unsigned q = m.RowPtr()[i]; q < m.RowPtr()[i + 1]; ++q) EXPECT_NE(m.ColInd()[q], static_cast<unsigned>(i));
  m.SetZero();
  m.DiaVal()[0] = 4.0;
  ASSERT_TRUE(m.DeletePattern());
  EXPECT_EQ(m.NCrs(), 0);
  EXPECT_EQ(m.DiaVal()[0], 4.0);  // diagonal values stay
  // All n + 1 row pointers are zero, so every row range is empty and loops over the off-diagonal
  // blocks do nothing.
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(m.RowPtr()[i], 0u);
}

// The slots of an element matrix, found once, add the same values as Merge:
// into the square matrix with its diagonal blocks (dropping a position the
// pattern lacks, 0-3) and into a coupling matrix, twice over.
TEST(MatDiaBlkCrs, MergeAtSlotsAddsWhatMergeAdds) {
  const std::vector<std::vector<unsigned>> rows = {{1}, {0, 2}, {1}, {}};
  CMatDia_BlkCrs by_merge(4, 3), by_slots(4, 3);
  for (CMatDia_BlkCrs* m : {&by_merge, &by_slots}) {
    ASSERT_TRUE(m->AddPattern(MakePattern(rows)));
    ASSERT_TRUE(m->SetZero());
  }
  const unsigned nodes[3] = {0, 1, 3};
  std::vector<double> emat(3 * 3 * 9);
  // These values are mostly inexact in binary, so the exact comparison below would expose
  // additions that round differently.
  for (size_t k = 0; k < emat.size(); ++k) emat[k] = 0.1 * static_cast<double>(k) + 1.0 / 3.0;
  int slots[9];
  ASSERT_TRUE(by_slots.FindMergeSlots(3, nodes, 3, nodes, slots));
  // Slots are laid out like the element blocks, row by row: entry 0 * 3 + 2 pairs nodes[0] = 0
  // with nodes[2] = 3.
  EXPECT_EQ(slots[0 * 3 + 2], CMat_BlkCrs::kNoSlot);  // 0-3: not stored
  EXPECT_EQ(slots[1 * 3 + 1], -1 - 1);                // the diagonal block of node 1
  // Slots depend on the pattern and not on the values, so one search serves both passes.
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(by_merge.Merge(3, nodes, 3, nodes, 9, emat.data()));
    // The 9 here counts slots (3 x 3 blocks), whereas the 9 passed to Merge is the number of
    // values per block. The coupling case below passes 4 and 9.
    by_slots.MergeAtSlots(9, slots, emat.data());
  }
  const Dense a = ToDense(by_merge), b = ToDense(by_slots);
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) EXPECT_EQ(a(i, j), b(i, j)) << i << ", " << j;

  CMat_BlkCrs coupling_merge(2, 3, 4, 3), coupling_slots(2, 3, 4, 3);
  for (CMat_BlkCrs* m : {&coupling_merge, &coupling_slots}) {
    ASSERT_TRUE(m->AddPattern(MakePattern({{0, 3}, {1}})));
    ASSERT_TRUE(m->SetZero());
  }
  // Rows are given in reverse, so local row 0 is block row 1, which stores column 1 only. Of the
  // four pairs, (1,1) and (0,3) are stored.
  const unsigned crow[2] = {1, 0}, ccol[2] = {1, 3};
  int cslots[4];
  ASSERT_TRUE(coupling_slots.FindMergeSlots(2, crow, 2, ccol, cslots));
  EXPECT_EQ(cslots[0 * 2 + 1], CMat_BlkCrs::kNoSlot);  // (1, 3): not stored
  // Four blocks of 9 values use just the first 36 entries of emat.
  ASSERT_TRUE(coupling_merge.Merge(2, crow, 2, ccol, 9, emat.data()));
  coupling_slots.MergeAtSlots(4, cslots, emat.data());
  for (int k = 0; k < coupling_merge.NCrs() * 9; ++k) EXPECT_EQ(coupling_merge.Val()[k], coupling_slots.Val()[k]);

  // With per-block lengths the blocks differ in size, and the slot search is expected to refuse
  // such a matrix.
  CMat_BlkCrs per_block(2, std::vector<int>{1, 2}, 2, std::vector<int>{1, 2});
  EXPECT_FALSE(per_block.FindMergeSlots(2, crow, 2, crow, cslots));
}
