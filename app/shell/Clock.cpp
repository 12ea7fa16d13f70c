/*
 * Counts from a time point taken during static initialisation, so readings made after main begins
 * never go backwards.
 */
#include "app/shell/Clock.h"

#include <chrono>

namespace {

const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();

}  // namespace

long long ClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kProcessStart)
      .count();
}
