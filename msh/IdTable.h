#ifndef TARNWICK_MSH_IDTABLE_H
#define TARNWICK_MSH_IDTABLE_H

#include <vector>

namespace Msh {

// Queries on the id tables that the 2D and the 3D mesh both keep: index_of_id holds
// per id the position of its array in the per-type vector, -1 for an id not in use;
// included_ids the include list per id (it may be shorter than index_of_id).

// True when id is in use.
bool IdInUse(const std::vector<int>& index_of_id, unsigned id);
// Every id in use, increasing (0 is never an id).
std::vector<unsigned> IdsInUse(const std::vector<int>& index_of_id);
// The include list of id; empty for an id not in use or without a list.
std::vector<unsigned> IncludeListOf(const std::vector<int>& index_of_id,
                                    const std::vector<std::vector<unsigned>>& included_ids, unsigned id);
// Smallest id >= 1 that `used` (indexed by id, at least max_id + 1 long) does not
// mark; max_id + 1 when 1 ... max_id are all marked.
unsigned LowestUnusedId(const std::vector<bool>& used, unsigned max_id);

}  // namespace Msh

#endif
