#include "fem/field/FieldExceptions.h"

#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "fem/field/Field.h"
#include "fem/field/FieldWorld.h"
#include "tests/support/SilenceStdout.h"

namespace {

using Fem::Field::kFieldExceptionExitStatus;
using Fem::Field::RunReportingFieldExceptions;

// The two fixed values become one line and the internal-error status; a body
// that returns normally keeps its own status and writes nothing.
TEST(FieldExceptions, FixedValuesBecomeOneLineAndAnInternalErrorStatus) {
  struct Case {
    const char* name;
    std::function<int()> body;
    int status;
    std::string line;
  };
  const Case cases[] = {
      {"returns", [] { return 2; }, 2, ""},
      {"missing segment", []() -> int { throw 0; }, kFieldExceptionExitStatus,
       "prog: internal error: a field or linear system has no segment for the request\n"},
      {"field lookup",
       []() -> int {
         TestSupport::CSilenceStdout quiet;
         const Fem::Field::CFieldWorld world;
         world.GetField(7);  // no field 7 in an empty world
         return 0;
       },
       kFieldExceptionExitStatus, "prog: internal error: invalid field id\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream err;
    EXPECT_EQ(RunReportingFieldExceptions("prog", c.body, err), c.status);
    EXPECT_EQ(err.str(), c.line);
  }
  EXPECT_NE(kFieldExceptionExitStatus, 0);
}

// Values the field layers never throw are not reported as theirs.
TEST(FieldExceptions, OtherValuesPassOn) {
  std::ostringstream err;
  EXPECT_THROW(RunReportingFieldExceptions(
                   "prog", []() -> int { throw 5; }, err),
               int);
  EXPECT_THROW(RunReportingFieldExceptions(
                   "prog", []() -> int { throw "another text"; }, err),
               const char*);
  EXPECT_EQ(err.str(), "");
}

}  // namespace
