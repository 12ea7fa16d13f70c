#ifndef TARNWICK_TESTS_SUPPORT_SILENCESTDOUT_H
#define TARNWICK_TESTS_SUPPORT_SILENCESTDOUT_H

#include <streambuf>

namespace TestSupport {

// While it lives, standard output is discarded (not stored, so it allocates
// nothing and does not grow however long it runs): keeps the library's fixed
// progress lines (construction lines, symbolic factorisation) out of test
// logs and benchmark tables where nothing is compared. Tests that check a
// message capture it and compare instead.
class CSilenceStdout {
 public:
  CSilenceStdout();
  ~CSilenceStdout();
  CSilenceStdout(const CSilenceStdout&) = delete;
  CSilenceStdout& operator=(const CSilenceStdout&) = delete;

 private:
  // Takes every character and keeps none.
  class CDiscard : public std::streambuf {
   protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  };
  CDiscard sink;  // declared before saved: built first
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
