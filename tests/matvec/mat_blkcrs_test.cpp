/*
 * Checks the block-sparse matrix classes by building small patterns, running one operation and
 * comparing the result with a dense copy or a hand-worked table. A typical case adds a pattern
 * first, then fills or zeroes the values, because a pattern that gains blocks releases the value
 * array, and only then copies, multiplies, merges or zeroes rows and columns. Random fills use
 * fixed seeds, so every run sees the same numbers. Refused calls are checked twice: for their
 * return value or message, and for leaving the target as it was.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <vector>

#include "matvec/BCFlag.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Mat_BlkCrs.h"
#include "matvec/Vector_Blk.h"
#include "tests/matvec/MatvecTestUtil.h"

using MatVec::CBCFlag;
using MatVec::CCrsPattern;
using MatVec::CMat_BlkCrs;
using MatVec::CMatDia_BlkCrs;
using MatVec::CVector_Blk;
using MatVecTest::Dense;
using MatVecTest::MakePattern;
using MatVecTest::ToDense;

namespace {

// Returns the block columns of row i in stored order without sorting them, so a comparison with a
// literal list also checks that the row is ascending.
std::vector<unsigned> RowCols(const CMat_BlkCrs& m, int i) {
  return std::vector<unsigned>(m.ColInd() + m.RowPtr()[i], m.ColInd() + m.RowPtr()[i + 1]);
}

}  // namespace

TEST(MatBlkCrs, ShapeAndInitialize) {
  CMat_BlkCrs m(4, 3, 5, 2);
  EXPECT_EQ(m.NCrs(), 0);
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(m.RowPtr()[i], 0u);
  // Two block rows cannot take three lengths. The call must fail before it changes anything, hence
  // the check that the old count of 4 block rows is still there.
  EXPECT_FALSE(m.InitializeVariable(2, {1, 2, 3}, 1, {1}));  // list longer than the block count
  EXPECT_EQ(m.NBlkRow(), 4);
  ASSERT_TRUE(m.InitializeVariable(2, {1, 2}, 3, {3, 1, 2}));
  EXPECT_EQ(m.LenRow(), -1);
  EXPECT_EQ(m.RowBlockLen(1), 2);
  EXPECT_EQ(m.ColBlockLen(2), 2);
  // Offsets are running sums of the column block lengths, with the total at the end: 3 + 1 + 2 =
  // 6.
  EXPECT_EQ(m.ColOffsets()[3], 6);
  CMatDia_BlkCrs d(3, 2);
  EXPECT_FALSE(d.Initialize(3, 2, 4, 2));  // not square
  // Both sides add up to 3 scalars, but block 0 would be 1x2 and block 1 would be 2x1. Diagonal
  // blocks must be square, so equal totals are not enough.
  EXPECT_FALSE(d.InitializeVariable(2, {1, 2}, 2, {2, 1}));
  EXPECT_EQ(d.NBlkRow(), 3);
}

// A fresh matrix takes the pattern as it stands; the same pattern again is
// recognised as included (values kept); a new column is merged into ascending
// order and the values are released.
TEST(MatBlkCrs, AddPatternFromCrsPattern) {
  CMatDia_BlkCrs m(4, 3);
  const CCrsPattern p = MakePattern({{1, 3}, {0}, {3}});  // describes 3 of the 4 rows
  ASSERT_TRUE(m.AddPattern(p));
  EXPECT_EQ(m.NCrs(), 4);
  // The rows hold 2, 1 and 1 blocks, giving starts 0, 2, 3, 4. Row 3 is not described by the
  // pattern and becomes an empty row, which repeats the 4.
  const unsigned expected_row_ptr[] = {0, 2, 3, 4, 4};
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(m.RowPtr()[i], expected_row_ptr[i]);

  m.SetZero();
  ASSERT_TRUE(m.AddPattern(MakePattern({{3}, {0}})));  // included: no change
  EXPECT_EQ(m.NCrs(), 4);
  EXPECT_NE(m.Val(), nullptr);

  // The list for row 0 is unsorted and partly known: 1 is already stored and 2 is new. Row 3 gains
  // column 0, so the count goes from 4 to 6.
  ASSERT_TRUE(m.AddPattern(MakePattern({{2, 1}, {}, {}, {0}})));
  EXPECT_EQ(m.NCrs(), 6);
  EXPECT_EQ(RowCols(m, 0), (std::vector<unsigned>{1, 2, 3}));
  EXPECT_EQ(RowCols(m, 3), (std::vector<unsigned>{0}));
  EXPECT_EQ(m.Val(), nullptr);  // SetZero needed again

  // An empty column list changes nothing.
  CCrsPattern empty;
  // Built by hand so that the row starts are well formed (size + 1 entries, all 0) while the
  // column array stays empty.
  empty.size = 2;
  empty.index = {0, 0, 0};
  EXPECT_TRUE(m.AddPattern(empty));
  EXPECT_EQ(m.NCrs(), 6);
}

// Starts from a matrix that already holds block (0, 2), so a refused pattern can be seen to leave
// both the block count and the stored column alone. A new matrix per case keeps one case from
// affecting the next.
TEST(MatBlkCrs, AddPatternRefusesInconsistentPatterns) {
  struct Case {
    const char* what;
    CCrsPattern p;
  };
  CCrsPattern too_many_rows = MakePattern({{1}, {0}, {1}, {0}, {1}});
  CCrsPattern short_index = MakePattern({{1}, {0}});
  // The size still says 2 rows, which needs 3 row starts, but only 2 remain.
  short_index.index.pop_back();
  CCrsPattern index_past_array = MakePattern({{1}, {0}});
  // The column array has 2 entries, so an end of 5 for row 1 would read beyond it.
  index_past_array.index[2] = 5;
  CCrsPattern column_outside = MakePattern({{1}, {4}});
  CCrsPattern decreasing_index = MakePattern({{1, 2}, {0}, {1}});
  // The starts change from {0, 2, 3, 4} to {0, 3, 1, 4}. The last one still matches the 4 columns,
  // so checking only the end would not catch that row 1 runs from 3 back to 1.
  decreasing_index.index[1] = 3;
  decreasing_index.index[2] = 1;
  const Case cases[] = {{"size exceeds nblk_row", too_many_rows},
                        {"index shorter than size+1", short_index},
                        {"index past the array", index_past_array},
                        {"column not below nblk_col", column_outside},
                        {"row starts decrease", decreasing_index}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMat_BlkCrs m(4, 1, 4, 1);
    ASSERT_TRUE(m.AddPattern(MakePattern({{2}})));
    EXPECT_FALSE(m.AddPattern(c.p));
    EXPECT_EQ(m.NCrs(), 1);
    EXPECT_EQ(RowCols(m, 0), (std::vector<unsigned>{2}));
  }
}

TEST(MatBlkCrs, PatternFromMatrixCopyAndTranspose) {
  CMat_BlkCrs a(3, 2, 4, 1);
  a.AddPattern(MakePattern({{0, 3}, {}, {1, 2, 3}}));
  MatVecTest::FillRandom(a, 7);

  CMat_BlkCrs same(3, 2, 4, 1);
  ASSERT_TRUE(same.AddPattern(a, true));
  ASSERT_TRUE(same.SetValue(a, true));
  const Dense da = ToDense(a);
  const Dense ds = ToDense(same);
  // Exact equality is right here, since values are copied and no arithmetic takes place.
  EXPECT_EQ(ds.a, da.a);

  // The transposed target swaps both the block counts and the block shape: 3x4 blocks of 2x1
  // become 4x3 blocks of 1x2.
  CMat_BlkCrs t(4, 1, 3, 2);
  ASSERT_TRUE(t.AddPattern(a, false));
  // Column 3 of the source is stored in block rows 0 and 2, which become the columns of row 3
  // here.
  EXPECT_EQ(RowCols(t, 3), (std::vector<unsigned>{0, 2}));  // ascending
  ASSERT_TRUE(t.SetValue(a, false));
  const Dense dt = ToDense(t);
  for (int i = 0; i < da.rows; ++i)
    for (int j = 0; j < da.cols; ++j) EXPECT_EQ(dt(j, i), da(i, j));

  // Same block rows and block shape as the source, but 3 block columns instead of 4, so the
  // pattern cannot be taken over.
  CMat_BlkCrs wrong(3, 2, 3, 1);
  EXPECT_FALSE(wrong.AddPattern(a, true));
}

// Blocks missing from the source stay 0 and blocks the target lacks are dropped.
TEST(MatBlkCrs, SetValueCopiesOnlyCommonBlocks) {
  // The source stores blocks (0,0), (0,1), (1,2) and the target (0,1), (0,2), (1,2). Only (0,1)
  // and (1,2) are common: (0,0) is dropped and (0,2) stays 0.
  CMat_BlkCrs src(2, 2, 3, 2), dst(2, 2, 3, 2);
  src.AddPattern(MakePattern({{0, 1}, {2}}));
  dst.AddPattern(MakePattern({{1, 2}, {2}}));
  MatVecTest::FillRandom(src, 3);
  ASSERT_TRUE(dst.SetValue(src, true));
  const Dense ds = ToDense(src), dd = ToDense(dst);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 6; ++c) {
      // Blocks are 2x2, so block (0,1) covers scalar rows 0-1 and columns 2-3, and block (1,2)
      // covers rows 2-3 and columns 4-5.
      const bool block_01 = r < 2 && c >= 2 && c < 4;
      const bool block_12 = r >= 2 && c >= 4;
      EXPECT_EQ(dd(r, c), (block_01 || block_12) ? ds(r, c) : 0.0) << r << "," << c;
    }
}

// y = beta*y + alpha*A*x for every kernel shape, against a dense product.
TEST(MatBlkCrs, MultiplyAddAgainstDenseProduct) {
  struct Shape {
    int len_row, len_col;
  };
  const Shape shapes[] = {{1, 1}, {1, 2}, {1, 3}, {1, 5}, {2, 1}, {3, 1}, {4, 1}, {2, 2}, {3, 3}, {2, 4}};
  // Block row 2 is empty on purpose: there the product adds nothing, yet y must still be scaled by
  // beta.
  const CCrsPattern p = MakePattern({{0, 2, 4}, {1}, {}, {0, 3, 4}});
  for (const Shape& s : shapes) {
    SCOPED_TRACE(testing::Message() << s.len_row << "x" << s.len_col);
    CMat_BlkCrs m(4, s.len_row, 5, s.len_col);
    ASSERT_TRUE(m.AddPattern(p));
    MatVecTest::FillRandom(m, 11);
    CVector_Blk x(5, s.len_col), y(4, s.len_row);
    MatVecTest::FillVector(x, 1);
    MatVecTest::FillVector(y, 2);
    const std::vector<double> ax = MatVecTest::DenseMul(ToDense(m), MatVecTest::ToStd(x));
    // Taken before the call, because MultiplyAdd overwrites y and the expected value needs the old
    // one.
    const std::vector<double> y0 = MatVecTest::ToStd(y);
    ASSERT_TRUE(m.MultiplyAdd(-1.5, x, 0.5, y, true));
    for (int k = 0; k < y.Size(); ++k) EXPECT_NEAR(y[k], 0.5 * y0[k] - 1.5 * ax[k], 1e-13);
  }
  // Per-block lengths.
  CMat_BlkCrs v(4, {1, 3, 2, 2}, 5, {2, 1, 3, 1, 2});
  ASSERT_TRUE(v.AddPattern(p));
  MatVecTest::FillRandom(v, 5);
  // x follows the column lengths (9 scalars) and y the row lengths (8 scalars), so swapping the
  // two would show up at once.
  CVector_Blk x, y;
  x.InitializeVariable(5, {2, 1, 3, 1, 2});
  y.InitializeVariable(4, {1, 3, 2, 2});
  MatVecTest::FillVector(x, 1);
  MatVecTest::FillVector(y, 2);
  const std::vector<double> ax = MatVecTest::DenseMul(ToDense(v), MatVecTest::ToStd(x));
  const std::vector<double> y0 = MatVecTest::ToStd(y);
  ASSERT_TRUE(v.MultiplyAdd(2.0, x, -1.0, y, true));
  for (int k = 0; k < y.Size(); ++k) EXPECT_NEAR(y[k], -y0[k] + 2.0 * ax[k], 1e-13);
}

// With the last argument false the product is y = beta*y + alpha*A^T*x, so x has one entry per row
// of the matrix and y one per column.
TEST(MatBlkCrs, TransposedProduct) {
  CMat_BlkCrs m(3, 1, 4, 1);
  m.AddPattern(MakePattern({{0, 3}, {1, 2}, {3}}));
  MatVecTest::FillRandom(m, 9);
  CVector_Blk x(3, 1), y(4, 1);
  MatVecTest::FillVector(x, 4);
  MatVecTest::FillVector(y, 5);
  const Dense d = ToDense(m);
  std::vector<double> expected(4);
  for (int j = 0; j < 4; ++j) {
    // Worked out from y before the call overwrites it.
    expected[j] = 3.0 * y[j];
    for (int i = 0; i < 3; ++i) expected[j] += 0.5 * d(i, j) * x[i];
  }
  ASSERT_TRUE(m.MultiplyAdd(0.5, x, 3.0, y, false));
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(y[j], expected[j], 1e-14);

  // Other block shapes are not supported transposed: message, y unchanged, true.
  CMat_BlkCrs b(2, 3, 2, 3);
  b.AddPattern(MakePattern({{1}, {0}}));
  MatVecTest::FillRandom(b, 1);
  CVector_Blk xb(2, 3), yb(2, 3);
  MatVecTest::FillVector(xb, 1);
  MatVecTest::FillVector(yb, 2);
  const std::vector<double> yb0 = MatVecTest::ToStd(yb);
  testing::internal::CaptureStdout();
  // Beta is 0, so even a call that only scaled y would clear it. Finding yb unchanged shows that
  // the scaling is skipped too.
  EXPECT_TRUE(b.MultiplyAdd(1.0, xb, 0.0, yb, false));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error!-->NotImplimented\n");
  EXPECT_EQ(MatVecTest::ToStd(yb), yb0);
}

TEST(MatBlkCrs, ZeroFixedRowsAndColumns) {
  CMat_BlkCrs m(3, 2, 3, 3);
  m.AddPattern(MakePattern({{0, 2}, {1}, {0, 1, 2}}));
  MatVecTest::FillRandom(m, 21);
  const Dense before = ToDense(m);
  // Row flags are shaped like the row blocks (length 2) and column flags like the column blocks
  // (length 3). Flag (i, k) stands for scalar i*len + k, e.g. 2*2 + 1 = 5.
  CBCFlag rows(3, 2), cols(3, 3);
  rows.SetFlag(2, 1, 1);  // scalar row 5
  cols.SetFlag(0, 2, 1);  // scalar column 2
  cols.SetFlag(1, 0, 7);  // any nonzero flag counts: scalar column 3
  m.ZeroFixedRows(rows);
  m.ZeroFixedColumns(cols);
  const Dense after = ToDense(m);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 9; ++c) {
      const bool zeroed = r == 5 || c == 2 || c == 3;
      EXPECT_EQ(after(r, c), zeroed ? 0.0 : before(r, c)) << r << "," << c;
    }
}

// The forms the program does not use: permuted pattern and values, the
// free-to-fixed coupling pattern and the pattern with diagonal.
TEST(MatBlkCrs, PermutedAndDerivedPatterns) {
  CMat_BlkCrs a(3, 2, 3, 2);
  a.AddPattern(MakePattern({{0, 2}, {1}, {0}}));
  MatVecTest::FillRandom(a, 2);
  // Block (i, j) of the source lands at (row_perm[i], col_perm[j]): block (0, 2) goes to (2, 0),
  // and block (1, 1) goes to (0, 2).
  const std::vector<int> row_perm = {2, 0, 1}, col_perm = {1, 2, 0};
  CMat_BlkCrs p(3, 2, 3, 2);
  ASSERT_TRUE(p.AddPattern(a, row_perm, col_perm));
  ASSERT_TRUE(p.SetValue(a, row_perm, col_perm));
  EXPECT_EQ(p.NCrs(), a.NCrs());
  const Dense da = ToDense(a), dp = ToDense(p);
  for (int bi = 0; bi < 3; ++bi)
    for (int bj = 0; bj < 3; ++bj)
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
          EXPECT_EQ(dp(2 * row_perm[bi] + r, 2 * col_perm[bj] + c), da(2 * bi + r, 2 * bj + c));
  EXPECT_FALSE(p.SetValue(a, std::vector<int>{0, 1}, col_perm));  // wrong permutation size

  CMatDia_BlkCrs d(3, 2);
  d.AddPattern(MakePattern({{2}, {}, {0}}));
  CMat_BlkCrs wd(3, 2, 3, 2);
  // The diagonal blocks of d are stored apart from its pattern, so each row gains its own index
  // here. Row 1, which has no other block, ends up with column 1 alone.
  ASSERT_TRUE(wd.AddPattern_WithDiagonal(d));
  EXPECT_EQ(RowCols(wd, 0), (std::vector<unsigned>{0, 2}));
  EXPECT_EQ(RowCols(wd, 1), (std::vector<unsigned>{1}));
  EXPECT_EQ(RowCols(wd, 2), (std::vector<unsigned>{0, 2}));

  // Block 0 is entirely fixed, block 2 partly: rows 1, 2 (free) couple with
  // columns 0, 2 (fixed) where m or the diagonal has a block.
  CBCFlag flags(3, 2);
  flags.SetFlag(0, 0, 1);
  flags.SetFlag(0, 1, 1);
  flags.SetFlag(2, 1, 1);
  CMat_BlkCrs ff(3, 2, 3, 2);
  ASSERT_TRUE(ff.AddPattern_FreeToFixed(d, flags, flags));
  // Row 0 has no free degree of freedom and gets nothing. Row 1 is free, but its only block is the
  // diagonal one, whose column has no fixed flag. Row 2 keeps column 0 and its own partly fixed
  // diagonal.
  EXPECT_EQ(RowCols(ff, 0), (std::vector<unsigned>{}));
  EXPECT_EQ(RowCols(ff, 1), (std::vector<unsigned>{}));
  EXPECT_EQ(RowCols(ff, 2), (std::vector<unsigned>{0, 2}));
}

TEST(MatBlkCrs, MergeDropsUncoupledBlocks) {
  CMat_BlkCrs m(2, 1, 3, 2);
  m.AddPattern(MakePattern({{2}, {0, 1}}));
  m.SetZero();
  const unsigned rows[] = {1, 0};
  const unsigned cols[] = {1, 2};
  // Blocks follow each other row by row: {1,2} for (1,1), {3,4} for (1,2), {5,6} for (0,1) and
  // {7,8} for (0,2).
  const double emat[] = {1, 2, 3, 4, 5, 6, 7, 8};  // 2 x 2 blocks of 1 x 2
  ASSERT_TRUE(m.Merge(2, rows, 2, cols, 2, emat));
  // Merging the same values again shows that Merge adds rather than assigns: {7,8} becomes
  // {14,16}. This is also why SetZero has to come first.
  ASSERT_TRUE(m.Merge(2, rows, 2, cols, 2, emat));
  const Dense d = ToDense(m);
  // (1,1) <- {1,2}; (1,2) not stored; (0,1) not stored; (0,2) <- {7,8}.
  const double expected[2][6] = {{0, 0, 0, 0, 14, 16}, {0, 0, 2, 4, 0, 0}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(d(r, c), expected[r][c]);
}

// Shapes the operations do not support: one fixed message each, false, and
// the target left as it was.
TEST(MatBlkCrs, UnsupportedShapesReportAndRefuse) {
  const std::vector<int> lengths = {1, 2};
  CMat_BlkCrs var(2, lengths, 2, lengths);
  var.AddPattern(MakePattern({{1}, {0}}));
  var.SetZero();
  CMatDia_BlkCrs dvar(2, lengths);
  dvar.AddPattern(MakePattern({{1}, {0}}));
  dvar.SetZero();
  CBCFlag flags(2, 1);
  struct Case {
    const char* what;
    std::function<bool()> call;
    const char* message;
  };
  const std::vector<int> perm = {1, 0};
  // The targets never get a pattern, so a block count of 0 after each call proves that nothing was
  // built before the refusal.
  CMat_BlkCrs var_target(2, lengths, 2, lengths);
  CMatDia_BlkCrs dvar_target(2, lengths);
  // Messages are compared in full, including spelling, punctuation and line end, and these differ
  // between the general and the square matrix calls. Changing a text in the library means changing
  // it here.
  const Case cases[] = {
      {"transposed copy, per-block", [&] { return var_target.SetValue(var, false); }, "Error!-->Not Implemented\n"},
      {"square transposed copy, per-block", [&] { return dvar_target.SetValue(dvar, false); },
       "Error!-->Not Implimented!\n"},
      {"permuted copy, per-block", [&] { return var_target.SetValue(var, perm, perm); }, "Error!-->Not Implemented\n"},
      {"square permuted copy, per-block", [&] { return dvar_target.SetValue(dvar, perm); },
       "Error!-->Not Implimented!\n"},
      {"free-to-fixed pattern, per-block", [&] { return var_target.AddPattern_FreeToFixed(dvar, flags, flags); },
       "Error!-->Not Implemented\n"},
      {"pattern with diagonal, per-block", [&] { return var_target.AddPattern_WithDiagonal(dvar); },
       "Error!-->Not Implemented\n"},
      {"product, per-block", [&] { return dvar_target.SetValue_Product(var, dvar, var); },
       "Error!-->Not Implimented!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(c.call());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    EXPECT_EQ(var_target.NCrs(), 0);
    EXPECT_EQ(dvar_target.NCrs(), 0);
  }
}

// Programming errors that stop the program: copying a pattern into a matrix
// that already has blocks, and the product of blocks other than 1x1.
TEST(MatBlkCrsDeathTest, AbortsOnUnsupportedUse) {
  CMat_BlkCrs a(2, 1, 2, 1);
  a.AddPattern(MakePattern({{1}, {0}}));
  // Death tests match only what the dying process writes to stderr, while these messages go to
  // std::cout. The redirect runs inside the tested statement, hence in the child process, and
  // leaves the output of the parent alone.
  const auto to_stderr = [] { std::cout.rdbuf(std::cerr.rdbuf()); };
  EXPECT_DEATH((to_stderr(), a.AddPattern(a, true)), "Error!-->Not Implimented");
  EXPECT_DEATH((to_stderr(), a.AddPattern(a, std::vector<int>{0, 1}, std::vector<int>{0, 1})),
               "Error!-->Not Implimented");
  // No pattern is needed: the 3x3 block shape alone must stop the product.
  CMatDia_BlkCrs d(2, 3);
  CMat_BlkCrs r(2, 3, 2, 3);
  d.SetZero();
  r.SetZero();
  EXPECT_DEATH((to_stderr(), d.SetValue_Product(r, d, r)), "Error!-->Not Implimented ");
}

// Per-block lengths: Merge uses the first row and column block only, a
// diagonal pair going to the diagonal block, an uncoupled one dropped.
TEST(MatBlkCrs, MergePerBlockLengths) {
  // Lengths 1, 2, 1 put the blocks at scalar offsets 0, 1 and 3, so block row 1 covers scalar rows
  // 1 and 2.
  const std::vector<int> lengths = {1, 2, 1};
  CMatDia_BlkCrs m(3, lengths);
  m.AddPattern(MakePattern({{1}, {0}, {}}));
  m.SetZero();
  const unsigned r1[] = {1}, c0[] = {0}, c2[] = {2};
  const double block21[] = {1.0, 2.0};
  const double block22[] = {1, 2, 3, 4};
  // The fifth argument is the number of scalars in one block: 2 for the 2x1 block (1, 0), and 4
  // for the 2x2 diagonal block below.
  ASSERT_TRUE(m.Merge(1, r1, 1, c0, 2, block21));
  ASSERT_TRUE(m.Merge(1, r1, 1, r1, 4, block22));
  ASSERT_TRUE(m.Merge(1, r1, 1, c2, 2, block21));  // (1, 2) not stored
  const Dense d = ToDense(m);
  // Scalar rows 1 and 2 hold {1, 2} in column 0 from block (1, 0), and {1, 2}, {3, 4} in columns
  // 1-2 from the diagonal block. Column 3 stays 0 because (1, 2) was dropped, although that call
  // still returns true.
  const double expected[4][4] = {{0, 0, 0, 0}, {1, 1, 2, 0}, {2, 3, 4, 0}, {0, 0, 0, 0}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(d(r, c), expected[r][c]) << r << "," << c;
}
