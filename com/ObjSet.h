#ifndef TARNWICK_COM_OBJSET_H
#define TARNWICK_COM_OBJSET_H

#include <cassert>
#include <cstdlib>
#include <vector>

// CIdObjectSet<T>: objects addressed by a small positive id that stays fixed for
// the object's life, stored densely in insertion order.
//
//   ids[k]          id of the k-th object
//   index_of_id[i]  position of the object with id i, or -1 when id i is free
//   objects[k]      the k-th object
//
// Invariants: ids and objects are parallel; index_of_id[ids[k]] == k for every k;
// every other entry is -1 (entry 0 always is); ids are unique and >= 1. The table
// only grows: deletion never shortens it. Id 0 means "none" everywhere.
//
// Id choice: the smallest free id is reused first. A requested id is honoured only
// when it is free and 0 < id < 255; otherwise the object gets NewId(). Requesting
// NewId() therefore always yields exactly NewId(), whatever its size, which is how
// callers that store their own id inside T keep both equal.
template <class T>
class CIdObjectSet {
 public:
  // LOOKUP

  // Position of the object with this id, or -1 when the id is not in use
  // (0, an id beyond the table, a deleted id). Never fails.
  int IndexOf(unsigned id) const {
    if (id >= index_of_id.size()) return -1;
    return index_of_id[id];
  }
  // True when the id belongs to a stored object.
  bool IsId(unsigned id) const { return IndexOf(id) != -1; }

  // Validating access: an id not in use is an internal error and ends the program.
  T& GetObj(unsigned id) { return objects[CheckedIndex(id)]; }
  const T& GetObj(unsigned id) const { return objects[CheckedIndex(id)]; }

  // Unchecked access for callers that have just tested IsId(id).
  T& ObjUnchecked(unsigned id) { return objects[index_of_id[id]]; }
  const T& ObjUnchecked(unsigned id) const { return objects[index_of_id[id]]; }

  // ITERATION (dense array order = insertion order, shifted down by removals)

  unsigned Size() const { return static_cast<unsigned>(ids.size()); }
  unsigned IdAtIndex(unsigned k) const { return ids[k]; }
  T& ObjAtIndex(unsigned k) { return objects[k]; }
  const T& ObjAtIndex(unsigned k) const { return objects[k]; }
  // Copy of the ids of all stored objects, in array order.
  std::vector<unsigned> GetIds() const { return ids; }
  // Length of the id table (largest id ever registered + 1; 0 when cleared).
  unsigned TableLength() const { return static_cast<unsigned>(index_of_id.size()); }

  // ID CHOICE

  // The id the next addition takes when no id is requested: the smallest free id
  // from 1 on, else the table length (1 for an empty or length-1 table).
  unsigned NewId() const {
    if (index_of_id.empty()) return 1;
    for (unsigned i = 1; i < index_of_id.size(); ++i) {
      if (index_of_id[i] == -1) return i;
    }
    return static_cast<unsigned>(index_of_id.size());
  }

  // The first `count` free ids in increasing order, continuing past the table's end
  // (table length, table length + 1, ...); 1 ... count for an empty table.
  // Nothing is registered.
  std::vector<unsigned> NewIds(unsigned count) const {
    std::vector<unsigned> free_ids;
    free_ids.reserve(count);
    unsigned candidate = 1;
    while (free_ids.size() < count) {
      if (candidate >= index_of_id.size() || index_of_id[candidate] == -1) free_ids.push_back(candidate);
      ++candidate;
    }
    return free_ids;
  }

  // INSERTION - DELETION

  // Registers an id for `obj` and appends it. The requested id is used when it is
  // free and 0 < id_requested < 255; otherwise (0, negative, >= 255, in use) the id
  // is NewId(). Returns the id given; never fails.
  unsigned AddObj(const T& obj, int id_requested = 0) {
    const unsigned id = AddId(id_requested);
    objects.push_back(obj);
    return id;
  }

  // Removes the object with this id; later objects shift down one place, keeping
  // their order, and the table is rebuilt at its old length. Linear in Size().
  // The id must be in use (callers check with IsId). Returns true.
  bool RemoveObj(unsigned id) {
    const int k = CheckedIndex(id);
    objects.erase(objects.begin() + k);
    ids.erase(ids.begin() + k);
    for (int& entry : index_of_id) entry = -1;
    for (unsigned j = 0; j < ids.size(); ++j) index_of_id[ids[j]] = static_cast<int>(j);
    return true;
  }

  // Empties all three arrays, including the table: the next id is 1 again.
  void Clear() {
    ids.clear();
    index_of_id.clear();
    objects.clear();
  }

 private:
  // Bound on requested ids: a request of this value or more gets NewId() instead.
  static const int kRequestBound = 255;

  unsigned AddId(int id_requested) {
    unsigned id;
    if (id_requested > 0 && id_requested < kRequestBound && IndexOf(static_cast<unsigned>(id_requested)) == -1) {
      id = static_cast<unsigned>(id_requested);
    } else {
      id = NewId();
    }
    if (id >= index_of_id.size()) index_of_id.resize(id + 1, -1);
    index_of_id[id] = static_cast<int>(ids.size());
    ids.push_back(id);
    return id;
  }

  int CheckedIndex(unsigned id) const {
    const int k = IndexOf(id);
    if (k == -1) {
      assert(!"CIdObjectSet: id not in use");
      std::abort();
    }
    return k;
  }

  std::vector<unsigned> ids;
  std::vector<int> index_of_id;
  std::vector<T> objects;
};

#endif
