/*
 * Joins the rows into one column array with running offsets: {{1}, {}, {0, 1}} gives index 0, 1,
 * 1, 3 and array 1, 0, 1.
 */
#include "tests/support/PatternFromRows.h"

namespace TestSupport {

MatVec::CCrsPattern MakePattern(const std::vector<std::vector<unsigned>>& rows) {
  MatVec::CCrsPattern p;
  p.size = static_cast<unsigned>(rows.size());
  p.index.push_back(0);
  for (const auto& row : rows) {
    p.array.insert(p.array.end(), row.begin(), row.end());
    p.index.push_back(static_cast<unsigned>(p.array.size()));
  }
  return p;
}

}  // namespace TestSupport
