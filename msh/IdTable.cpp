/*
 * Answers queries on tables indexed by id; an id beyond the end of the table counts as unused,
 * just like a -1 entry.
 */
#include "msh/IdTable.h"

namespace Msh {

bool IdInUse(const std::vector<int>& index_of_id, unsigned id) {
  return id < index_of_id.size() && index_of_id[id] != -1;
}

std::vector<unsigned> IdsInUse(const std::vector<int>& index_of_id) {
  std::vector<unsigned> ids;
  for (unsigned id = 1; id < index_of_id.size(); ++id) {
    if (index_of_id[id] != -1) ids.push_back(id);
  }
  return ids;
}

std::vector<unsigned> IncludeListOf(const std::vector<int>& index_of_id,
                                    const std::vector<std::vector<unsigned>>& included_ids, unsigned id) {
  if (!IdInUse(index_of_id, id) || id >= included_ids.size()) return std::vector<unsigned>();
  return included_ids[id];
}

// With 1, 2 and 4 marked and max_id 4, the scan stops at 3.
unsigned LowestUnusedId(const std::vector<bool>& used, unsigned max_id) {
  for (unsigned id = 1; id <= max_id; ++id) {
    if (!used[id]) return id;
  }
  return max_id + 1;
}

}  // namespace Msh
