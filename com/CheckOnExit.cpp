/*
 * Turns a checker's non-empty answer into a message and an abort; empty means valid.
 */
#include "com/CheckOnExit.h"

#include <cstdlib>
#include <iostream>

namespace Com {

void RequireInvariants(const std::string& why, const char* operation) {
  if (why.empty()) return;
  std::cerr << operation << " broke an invariant: " << why << std::endl;
  std::abort();
}

}  // namespace Com
