/*
 * Strips the sign from node numbers and appends them to index lists, so that both overloads give
 * the drawers unsigned indices under one rule: -7 and 7 both become 7.
 */
#include "view/NodeNumbers.h"

#include <algorithm>

namespace Fem {
namespace Field {
namespace View {

namespace {

unsigned NodeOf(int number) { return static_cast<unsigned>(number < 0 ? -number : number); }

}  // namespace

void AppendNodeNumbers(const CElemSegment& seg, std::vector<unsigned>& out) {
  // The cast makes the product size_t, so it does not wrap at the width of unsigned.
  out.reserve(out.size() + static_cast<std::size_t>(seg.Size()) * seg.len);
  for (unsigned e = 0; e < seg.Size(); ++e) {
    for (int k = 0; k < seg.len; ++k) out.push_back(NodeOf(seg.GetNode(e, k)));
  }
}

void AppendNodeNumbers(const std::vector<int>& numbers, std::vector<unsigned>& out) {
  out.reserve(out.size() + numbers.size());
  for (int number : numbers) out.push_back(NodeOf(number));
}

bool AllNodesBelow(const std::vector<unsigned>& nodes, unsigned nnode) {
  // An empty list passes, even with nnode 0; with nnode 4, nodes 0 to 3 pass and 4 fails.
  return std::all_of(nodes.begin(), nodes.end(), [nnode](unsigned node) { return node < nnode; });
}

}  // namespace View
}  // namespace Field
}  // namespace Fem
