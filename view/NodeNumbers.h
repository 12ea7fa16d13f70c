#ifndef TARNWICK_VIEW_NODENUMBERS_H
#define TARNWICK_VIEW_NODENUMBERS_H

#include <vector>

#include "fem/field/ElemAry.h"

namespace Fem {
namespace Field {
namespace View {

// Node numbers as the field drawers store them: element arrays may keep a sign on
// a node number, the node is its absolute value.

// Appends the nodes of every element of the segment, element by element.
void AppendNodeNumbers(const CElemSegment& seg, std::vector<unsigned>& out);
// Appends the nodes of the numbers in order.
void AppendNodeNumbers(const std::vector<int>& numbers, std::vector<unsigned>& out);
// True when every node is below nnode.
bool AllNodesBelow(const std::vector<unsigned>& nodes, unsigned nnode);

}  // namespace View
}  // namespace Field
}  // namespace Fem

#endif
