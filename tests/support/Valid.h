#ifndef TARNWICK_TESTS_SUPPORT_VALID_H
#define TARNWICK_TESTS_SUPPORT_VALID_H

#include <gtest/gtest.h>

#include <string>

namespace TestSupport {

// A library checker's result as a test assertion: the checkers describe the
// first broken rule and return an empty string when every rule holds.
//   EXPECT_TRUE(TestSupport::Valid(mesh.CheckInvariants()));
inline ::testing::AssertionResult Valid(const std::string& why) {
  if (why.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why;
}

}  // namespace TestSupport

#endif
