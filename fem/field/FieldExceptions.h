#ifndef TARNWICK_FEM_FIELD_FIELDEXCEPTIONS_H
#define TARNWICK_FEM_FIELD_FIELDEXCEPTIONS_H

#include <functional>
#include <ostream>

// The field layers throw two fixed values, and only on a call that no correct
// caller makes: the world's field lookup throws the text "invalid field id",
// and the segment accessors of a field and of a field-aware linear system throw
// the int 0 when the segment asked for does not exist. Nothing inside the
// libraries catches them; a program's main runs its work through
// RunReportingFieldExceptions so that such a throw ends it with one clear line
// and a non-zero status instead of a silent termination.

namespace Fem {
namespace Field {

// Exit status of a program stopped by one of the two values.
constexpr int kFieldExceptionExitStatus = 3;

// Runs body and returns what it returns. When body throws the field world's
// "invalid field id" or the int 0 of a missing segment, writes one line
//   <program>: internal error: <what happened>
// to err and returns kFieldExceptionExitStatus. Anything else thrown (another
// int or text) passes on.
int RunReportingFieldExceptions(const char* program, const std::function<int()>& body, std::ostream& err);

}  // namespace Field
}  // namespace Fem

#endif
