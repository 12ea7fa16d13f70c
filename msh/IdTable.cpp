/*
 * Maps mesh ids to an element type and a position, and answers queries on which ids are taken. The
 * position table decides: -1 marks a free id, and the member functions pass their lookups to the
 * free functions, which work on plain vectors.
 */
#include "msh/IdTable.h"

#include <string>

#include "com/Assert.h"

namespace Msh {

void CMeshIdTable::Clear() {
  type_of_id.clear();
  index_of_id.clear();
  included_ids.clear();
}

void CMeshIdTable::Reset(unsigned length) {
  // The type is only a filler here, so a stored type means nothing until the position is checked.
  type_of_id.assign(length, MESH_VERTEX);
  index_of_id.assign(length, -1);
}

void CMeshIdTable::Register(unsigned id, MeshElemType type, int index) {
  // Registering id 4 in an empty table makes its length 5 and leaves ids 0 to 3 free.
  if (index_of_id.size() < id + 1) {
    index_of_id.resize(id + 1, -1);
    type_of_id.resize(id + 1, MESH_VERTEX);
  }
  index_of_id[id] = index;
  type_of_id[id] = type;
}

bool CMeshIdTable::IsId(unsigned id) const { return IdInUse(index_of_id, id); }

void CMeshIdTable::CheckInUse(unsigned id) const {
  if (!IsId(id)) Com::AssertionFailed(__FILE__, __LINE__, "the id is in use in the mesh", "id " + std::to_string(id));
}

MeshElemType CMeshIdTable::TypeOf(unsigned id) const {
  CheckInUse(id);
  return type_of_id[id];
}

int CMeshIdTable::IndexOf(unsigned id) const {
  CheckInUse(id);
  return index_of_id[id];
}

std::vector<unsigned> CMeshIdTable::Ids() const { return IdsInUse(index_of_id); }

std::vector<unsigned> CMeshIdTable::IncludesOf(unsigned id) const {
  return IncludeListOf(index_of_id, included_ids, id);
}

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
  // Both bounds matter, because the lists may stop before the id table does.
  if (!IdInUse(index_of_id, id) || id >= included_ids.size()) return std::vector<unsigned>();
  return included_ids[id];
}

// With ids 1 and 3 marked and max_id = 3 the result is 2.
unsigned LowestUnusedId(const std::vector<bool>& used, unsigned max_id) {
  for (unsigned id = 1; id <= max_id; ++id) {
    if (!used[id]) return id;
  }
  return max_id + 1;
}

}  // namespace Msh
