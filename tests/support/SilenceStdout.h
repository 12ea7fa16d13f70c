#ifndef TARNWICK_TESTS_SUPPORT_SILENCESTDOUT_H
#define TARNWICK_TESTS_SUPPORT_SILENCESTDOUT_H

#include <sstream>
#include <streambuf>

namespace TestSupport {

// While it lives, standard output goes into a discarded buffer: keeps the
// library's fixed progress lines (symbolic factorisation) out of benchmark
// tables. Not for tests that check messages (they capture and compare).
class CSilenceStdout {
 public:
  CSilenceStdout();
  ~CSilenceStdout();
  CSilenceStdout(const CSilenceStdout&) = delete;
  CSilenceStdout& operator=(const CSilenceStdout&) = delete;

 private:
  std::ostringstream sink;  // declared before saved: built first
  std::streambuf* saved;
};

}  // namespace TestSupport

#endif
