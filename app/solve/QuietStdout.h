#ifndef TARNWICK_APP_SOLVE_QUIETSTDOUT_H
#define TARNWICK_APP_SOLVE_QUIETSTDOUT_H

#include <iostream>
#include <streambuf>

// The numeric libraries print progress lines on std::cout; the tool's report
// goes there too. While a CQuietStdout lives, std::cout writes into a buffer
// that keeps nothing and holds no state, so that solves on several threads may
// print at once.

namespace Solve {

class CDiscardingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

class CQuietStdout {
 public:
  CQuietStdout() : saved(std::cout.rdbuf(&sink)) {}
  ~CQuietStdout() { std::cout.rdbuf(saved); }
  CQuietStdout(const CQuietStdout&) = delete;
  CQuietStdout& operator=(const CQuietStdout&) = delete;

 private:
  CDiscardingBuffer sink;
  std::streambuf* saved;
};

}  // namespace Solve

#endif
