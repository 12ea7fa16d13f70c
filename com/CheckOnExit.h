#ifndef TARNWICK_COM_CHECKONEXIT_H
#define TARNWICK_COM_CHECKONEXIT_H

// Structures with an invariant checker (the CAD model, the 2D mesh, the solid)
// can run it at the end of every edit. The build option TARNWICK_CHECK_INVARIANTS
// turns this on (the sanitizer suite builds with it); otherwise nothing runs.
//
//   bool CCadObj2D::DeleteElement(...) {
//     const Com::CCheckOnExit check([this] { return CheckConsistency(); }, "CCadObj2D::DeleteElement");
//     ...
//
// The check runs when the guard goes out of scope, so on every return path:
// after a refused edit the object must be as valid as after a completed one.

#include <string>

namespace Com {

#ifdef TARNWICK_CHECK_INVARIANTS
inline constexpr bool kCheckInvariantsAfterEdit = true;
#else
inline constexpr bool kCheckInvariantsAfterEdit = false;
#endif

// Writes "<operation> broke an invariant: <why>" to standard error and aborts
// when why is not empty.
void RequireInvariants(const std::string& why, const char* operation);

// Runs check() (a checker returning the first broken rule, or an empty string)
// through RequireInvariants when it goes out of scope, if the option is on.
template <class Check>
class CCheckOnExit {
 public:
  CCheckOnExit(Check check_in, const char* operation_in) : check(check_in), operation(operation_in) {}
  CCheckOnExit(const CCheckOnExit&) = delete;
  CCheckOnExit& operator=(const CCheckOnExit&) = delete;
  ~CCheckOnExit() {
    if (kCheckInvariantsAfterEdit) RequireInvariants(check(), operation);
  }

 private:
  Check check;
  const char* operation;
};

}  // namespace Com

#endif
