/*
 * Swaps std::cout's buffer for the sink; nested guards must end in reverse order.
 */
#include "tests/support/SilenceStdout.h"

#include <iostream>

namespace TestSupport {

CSilenceStdout::CSilenceStdout() : saved(std::cout.rdbuf(&sink)) {}

CSilenceStdout::~CSilenceStdout() { std::cout.rdbuf(saved); }

}  // namespace TestSupport
