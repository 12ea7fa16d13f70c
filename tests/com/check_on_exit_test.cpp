/*
 * Checks that a Com::CCheckOnExit object runs its checker only when the build constant is set, and
 * that a reported broken rule then ends the program.
 */
#include "com/CheckOnExit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CheckOnExit, RunsTheCheckerOnlyWithTheBuildOption) {
  int runs = 0;
  {
    const Com::CCheckOnExit check(
        [&runs] {
          ++runs;
          return std::string();
        },
        "an edit");
  }
  // Compared after the inner block, once check has been destroyed.
  EXPECT_EQ(runs, Com::kCheckInvariantsAfterEdit ? 1 : 0);
}

TEST(CheckOnExitDeathTest, ABrokenRuleEndsTheProgramWithTheOperationAndTheRule) {
  if (!Com::kCheckInvariantsAfterEdit) GTEST_SKIP() << "built without TARNWICK_CHECK_INVARIANTS";
  EXPECT_DEATH(
      { const Com::CCheckOnExit check([] { return std::string("bar chain broken 12"); }, "CMesher2D::MeshEdge"); },
      "CMesher2D::MeshEdge broke an invariant: bar chain broken 12");
}

}  // namespace
