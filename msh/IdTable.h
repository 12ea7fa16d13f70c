#ifndef TARNWICK_MSH_IDTABLE_H
#define TARNWICK_MSH_IDTABLE_H

#include <utility>
#include <vector>

#include "msh/Mesh.h"

namespace Msh {

// The id table of a mesh, one kind for the 2D mesher and the 3D mesh: per id
// the type of its element array and the array's position in that type's
// vector, and per id its include list. Ids start at 1; the table is one
// longer than the largest id it has seen. The records themselves stay with
// the mesh, which hands out ids (the smallest free one) and registers them.
class CMeshIdTable {
 public:
  // Empties the table and the include lists.
  void Clear();
  // A table of `length` ids, none in use; the include lists are left.
  void Reset(unsigned length);
  // Records id as the array at `index` of type's vector, growing the table
  // when id lies beyond it.
  void Register(unsigned id, MeshElemType type, int index);

  // True when id is in use.
  bool IsId(unsigned id) const;
  // Type and position of an id in use (an id not in use is a programming error).
  MeshElemType TypeOf(unsigned id) const;
  int IndexOf(unsigned id) const;
  // Every id in use, increasing.
  std::vector<unsigned> Ids() const;
  // One more than the largest id registered (0 when empty).
  unsigned Length() const { return static_cast<unsigned>(index_of_id.size()); }

  // The include lists, replaced whole (one list per id, may be shorter than the table).
  void SetIncludes(std::vector<std::vector<unsigned>> lists) { included_ids = std::move(lists); }
  // The include list of id; empty for an id not in use or without a list.
  std::vector<unsigned> IncludesOf(unsigned id) const;

 private:
  // Stops with the id when it is not in use.
  void CheckInUse(unsigned id) const;

  std::vector<MeshElemType> type_of_id;             // per id
  std::vector<int> index_of_id;                     // position in the per-type vector, -1 free
  std::vector<std::vector<unsigned>> included_ids;  // include list per id
};

// The queries below work on the bare vectors of a mesh that keeps them itself.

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
