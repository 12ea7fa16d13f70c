#include <gtest/gtest.h>

#include <cmath>

#include "matvec/Vector_Blk.h"

using MatVec::CVector_Blk;

TEST(VectorBlk, FixedLayoutAndDefault) {
  const CVector_Blk empty;
  EXPECT_EQ(empty.NBlk(), 0);
  EXPECT_EQ(empty.Len(), 0);
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_EQ(empty.BlockStarts(), nullptr);

  CVector_Blk v(4, 3);
  EXPECT_EQ(v.Size(), 12);
  EXPECT_EQ(v.BlockStarts(), nullptr);
  v.SetZero();
  for (int k = 0; k < 12; ++k) EXPECT_EQ(v[k], 0.0);
  // Entry j of block i lives at i*len + j.
  EXPECT_EQ(v.Block(2), v.Data() + 6);
  EXPECT_EQ(v.BlockLen(3), 3);
}

TEST(VectorBlk, PerBlockLayout) {
  // Starting from 2 blocks of 5 makes InitializeVariable replace an existing fixed layout.
  CVector_Blk v(2, 5);
  const std::vector<int> lengths = {2, 1, 4, 99};  // more entries than blocks: the first 3 count
  ASSERT_TRUE(v.InitializeVariable(3, lengths));
  EXPECT_EQ(v.Len(), -1);
  EXPECT_EQ(v.NBlk(), 3);
  EXPECT_EQ(v.Size(), 7);
  ASSERT_NE(v.BlockStarts(), nullptr);
  const int expected_start[] = {0, 2, 3, 7};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v.BlockStarts()[i], expected_start[i]);
  EXPECT_EQ(v.Block(2), v.Data() + 3);  // entry 0 of block 2 is values[3]
  EXPECT_EQ(v.BlockLen(1), 1);
  EXPECT_EQ(v.BlockLen(2), 4);
}

TEST(VectorBlk, KernelsOverAllEntries) {
  CVector_Blk a, b;
  a.InitializeVariable(3, {2, 1, 4});
  b.InitializeVariable(3, {2, 1, 4});
  for (int k = 0; k < 7; ++k) {
    a[k] = k - 3.5;
    b[k] = 0.25 * k * k;
  }
  // The values and products are small multiples of 1/8, so the sums are exact in double and need
  // no tolerance.
  EXPECT_EQ(MatVec::Dot(a, a), a.SquaredNorm());
  double dot = 0.0;
  for (int k = 0; k < 7; ++k) dot += (k - 3.5) * 0.25 * k * k;
  EXPECT_EQ(MatVec::Dot(a, b), dot);

  CVector_Blk c;
  c.InitializeVariable(3, {2, 1, 4});
  c.CopyFrom(a);
  c.AddScaled(-2.0, b);
  c.Scale(0.5);
  for (int k = 0; k < 7; ++k) EXPECT_DOUBLE_EQ(c[k], 0.5 * ((k - 3.5) - 2.0 * 0.25 * k * k));
  for (int k = 0; k < 7; ++k) EXPECT_EQ(a[k], k - 3.5);  // source untouched
}

// The block kernels of a projection: Dots gives each q's Dot to the bit (also
// when the entry count is not a multiple of four), SubtractCombination
// subtracts the terms in q order.
TEST(VectorBlk, BlockDotsAndCombination) {
  constexpr int kVectors = 3;
  CVector_Blk q[kVectors], v, expected;
  for (CVector_Blk* x : {&q[0], &q[1], &q[2], &v, &expected}) x->InitializeVariable(3, {2, 1, 4});
  for (int k = 0; k < 7; ++k) {
    for (int j = 0; j < kVectors; ++j) q[j][k] = std::sin(1.0 + 3.0 * j + 0.7 * k);
    v[k] = std::cos(0.3 * k) / 3.0;
  }
  const CVector_Blk* qs[kVectors] = {&q[0], &q[1], &q[2]};
  double dots[kVectors];
  MatVec::Dots(qs, kVectors, v, dots);
  for (int j = 0; j < kVectors; ++j) EXPECT_EQ(dots[j], MatVec::Dot(q[j], v)) << j;

  const double c[kVectors] = {0.5, -1.25, 1.0 / 7.0};
  for (int k = 0; k < 7; ++k) {
    double x = v[k];
    for (int j = 0; j < kVectors; ++j) x -= c[j] * q[j][k];
    expected[k] = x;
  }
  MatVec::SubtractCombination(qs, kVectors, c, v);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(v[k], expected[k]) << k;
}
