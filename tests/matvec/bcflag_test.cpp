#include <gtest/gtest.h>

#include "matvec/BCFlag.h"

using MatVec::CBCFlag;

TEST(BCFlag, FixedLayoutStartsFree) {
  CBCFlag f(5, 3);
  EXPECT_EQ(f.Len(), 3);
  EXPECT_EQ(f.NBlk(), 5);
  EXPECT_EQ(f.Size(), 15);
  EXPECT_EQ(f.BlockStarts(), nullptr);
  for (int k = 0; k < 15; ++k) EXPECT_EQ(f.Flags()[k], 0);
  f.SetFlag(3, 2, 1);
  EXPECT_EQ(f.Flags()[3 * 3 + 2], 1);  // laid out like the vector entries
  EXPECT_EQ(f.Flag(3, 2), 1);
  EXPECT_EQ(f.Flag(3, 1), 0);
}

TEST(BCFlag, PerBlockLayout) {
  CBCFlag f(3, std::vector<int>{2, 1, 4});
  EXPECT_EQ(f.Len(), -1);
  EXPECT_EQ(f.Size(), 7);
  // Running sums of the lengths 2, 1, 4, closed by the total 7.
  const int expected_start[] = {0, 2, 3, 7};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.BlockStarts()[i], expected_start[i]);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(f.Flags()[k], 0);
  f.SetFlag(2, 0, 1);
  EXPECT_EQ(f.Flags()[3], 1);
  EXPECT_EQ(f.BlockLen(2), 4);
}

// AnyFixed sees a flag written by SetFlag and one written through Flags(),
// in the last degree of freedom too, and any nonzero value.
TEST(BCFlag, AnyFixedSeesEveryWayOfFixing) {
  CBCFlag none(4, 3);
  EXPECT_FALSE(none.AnyFixed());
  EXPECT_FALSE(CBCFlag(0, 3).AnyFixed());

  CBCFlag by_set(4, 3);
  by_set.SetFlag(3, 2, 1);
  EXPECT_TRUE(by_set.AnyFixed());
  by_set.SetFlag(3, 2, 0);
  EXPECT_FALSE(by_set.AnyFixed());

  CBCFlag raw(3, std::vector<int>{2, 1, 4});
  raw.Flags()[raw.Size() - 1] = -1;
  EXPECT_TRUE(raw.AnyFixed());
}
