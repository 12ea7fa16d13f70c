/*
 * Checks that TARNWICK_ASSERT_CMP evaluates its operand once and does nothing more when the
 * comparison holds, and ends the program with the comparison's text and both values when it fails.
 */
#include "com/Assert.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AssertCmp, PassingComparisonsDoNothing) {
  int evaluated = 0;
  TARNWICK_ASSERT_CMP(++evaluated, ==, 1);
  TARNWICK_ASSERT_CMP(2.5, <, 3);
  EXPECT_EQ(evaluated, 1);
}

TEST(AssertCmpDeathTest, AFailureNamesTheComparisonAndBothValues) {
  const unsigned nblk = 4;
  const int expected = 3;
  EXPECT_DEATH(TARNWICK_ASSERT_CMP(nblk, ==, static_cast<unsigned>(expected)),
               "assertion failed: nblk == static_cast<unsigned>\\(expected\\) \\(4 vs 3\\)");
  EXPECT_DEATH(TARNWICK_ASSERT_CMP(std::string("COORD"), !=, "COORD"), "\\(COORD vs COORD\\)");
}

}  // namespace
