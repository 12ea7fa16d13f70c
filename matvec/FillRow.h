#ifndef TARNWICK_MATVEC_FILLROW_H
#define TARNWICK_MATVEC_FILLROW_H

#include <cassert>
#include <vector>

#include "com/Assert.h"

// Internal to matvec: one row of a factor pattern during symbolic
// factorisation, an ascending linked list of (column, level) over a dense
// column range, so that a fill candidate is found in O(1) and inserted by a
// walk from a position known to lie before it.
namespace MatVec {

class CFillRow {
 public:
  // Columns 0 .. ncol-1.
  explicit CFillRow(int ncol) : head(ncol), tail(ncol), next(ncol + 1, kEnd), level(ncol, kAbsent) {}

  static constexpr int kEnd = -1;

  // Empties the row (cost proportional to its length).
  void Clear() {
    for (int c = next[head]; c != kEnd;) {
      const int n = next[c];
      next[c] = kEnd;
      level[c] = kAbsent;
      c = n;
    }
    next[head] = kEnd;
    tail = head;
  }
  // Appends a column larger than every column in the row.
  void Append(int col, int lev) {
    TARNWICK_ASSERT_CMP(level[col], ==, kAbsent);
    assert(tail == head || col > tail);
    next[tail] = col;
    next[col] = kEnd;
    level[col] = lev;
    tail = col;
  }
  bool Contains(int col) const { return level[col] != kAbsent; }
  int Level(int col) const { return level[col]; }
  // Inserts col at its sorted place, searching forward from `after` (a
  // column in the row smaller than col, or Head()).
  void InsertAfter(int after, int col, int lev) {
    TARNWICK_ASSERT_CMP(level[col], ==, kAbsent);
    int p = after;
    while (next[p] != kEnd && next[p] < col) p = next[p];
    next[col] = next[p];
    next[p] = col;
    level[col] = lev;
    if (next[col] == kEnd) tail = col;
  }
  // Walking: First() then Next(c) until kEnd.
  int Head() const { return head; }
  int First() const { return next[head]; }
  int Next(int col) const { return next[col]; }

 private:
  static constexpr int kAbsent = -1;
  int head;               // sentinel index ncol
  int tail;               // last column, or head when empty
  std::vector<int> next;  // ncol+1 links, the last is the sentinel's
  std::vector<int> level;
};

}  // namespace MatVec

#endif
