/*
 * Parses a positive double with strtod.
 */
#include "tuning/NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Tuning {

bool ParsePositive(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod never clears errno, so a stale ERANGE would make the test below refuse good input.
  errno = 0;
  const double read = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(read) || errno == ERANGE || !(read > 0.0)) return false;
  value = read;
  return true;
}

}  // namespace Tuning
