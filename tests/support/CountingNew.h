#ifndef TARNWICK_TESTS_SUPPORT_COUNTINGNEW_H
#define TARNWICK_TESTS_SUPPORT_COUNTINGNEW_H

// A program linked with the countingnew object library replaces the global
// operator new by one that counts its calls (malloc and free behind new and
// delete), so that a test or benchmark can check how often a piece of code
// allocates. Only for programs of their own: the whole program counts.

namespace TestSupport {

// Calls of operator new in the whole program so far (all threads).
long OperatorNewCount();

}  // namespace TestSupport

#endif
