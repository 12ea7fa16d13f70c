#include "fem/field/FieldExceptions.h"

#include <cstring>

#include "fem/field/Messages.h"

namespace Fem {
namespace Field {

int RunReportingFieldExceptions(const char* program, const std::function<int()>& body, std::ostream& err) {
  try {
    return body();
  } catch (int value) {
    if (value != 0) throw;
    err << program << ": internal error: a field or linear system has no segment for the request" << std::endl;
  } catch (const char* text) {
    // Only the world's own text is ours; another string is not reported as one.
    if (text == nullptr || std::strcmp(text, Msg::kInvalidFieldId) != 0) throw;
    err << program << ": internal error: " << Msg::kInvalidFieldId << std::endl;
  }
  return kFieldExceptionExitStatus;
}

}  // namespace Field
}  // namespace Fem
