#ifndef TARNWICK_TESTS_SUPPORT_SILENCESTDOUT_H
#define TARNWICK_TESTS_SUPPORT_SILENCESTDOUT_H

#include <sstream>
#include <streambuf>

namespace TestSupport {

// While it lives, standard output goes into a discarded buffer: keeps the
// library's fixed progress lines (construction lines, symbolic factorisation)
// out of test logs and benchmark tables where nothing is compared. Tests that
// check a message capture it and compare instead.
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

// Runs f() with standard output silenced and returns its result.
template <class F>
auto Quietly(F f) {
  CSilenceStdout quiet;
  return f();
}

}  // namespace TestSupport

#endif
