/*
 * Ends the program after a failed comparison; std::endl flushes the message before abort skips
 * normal cleanup.
 */
#include "com/Assert.h"

#include <cstdlib>
#include <iostream>

namespace Com {

void AssertionFailed(const char* file, int line, const char* text, const std::string& values) {
  std::cerr << file << ":" << line << ": assertion failed: " << text << " (" << values << ")" << std::endl;
  std::abort();
}

}  // namespace Com
