#ifndef TARNWICK_COM_ASSERT_H
#define TARNWICK_COM_ASSERT_H

// TARNWICK_ASSERT_CMP(lhs, op, rhs): a programming-error check that shows the
// values it compares. When `lhs op rhs` is false it writes
//   <file>:<line>: assertion failed: <lhs> <op> <rhs> (<value of lhs> vs <value of rhs>)
// to standard error and aborts, like assert; with NDEBUG it checks nothing and
// evaluates nothing. Both sides need an operator<< for std::ostream.
//
//   TARNWICK_ASSERT_CMP(x.NBlk(), ==, nblk_row);

#include <sstream>
#include <string>

namespace Com {

// Writes the failure line to standard error and aborts.
[[noreturn]] void AssertionFailed(const char* file, int line, const char* text, const std::string& values);

// "<a> vs <b>", the values of a failed comparison.
template <class A, class B>
std::string DescribeValues(const A& a, const B& b) {
  std::ostringstream out;
  out << a << " vs " << b;
  return out.str();
}

}  // namespace Com

#ifdef NDEBUG
#define TARNWICK_ASSERT_CMP(lhs, op, rhs) ((void)sizeof((lhs)op(rhs)))
#else
#define TARNWICK_ASSERT_CMP(lhs, op, rhs) \
  (((lhs)op(rhs))                         \
       ? (void)0                          \
       : ::Com::AssertionFailed(__FILE__, __LINE__, #lhs " " #op " " #rhs, ::Com::DescribeValues((lhs), (rhs))))
#endif

#endif
