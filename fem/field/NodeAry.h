#ifndef TARNWICK_FEM_FIELD_NODEARY_H
#define TARNWICK_FEM_FIELD_NODEARY_H

#include <string>
#include <vector>

#include "com/ObjSet.h"

namespace MatVec {
class CVector_Blk;
}

namespace Fem {
namespace Field {

// One kind of per-node data in a node array (the coordinates, the values of a
// field, ...): len doubles per node starting at offset within each node's
// block. A segment handed out by CNodeAry::GetSegment also carries a view of
// the node array's values, valid until the node array's segments change.
class CNodeSegment {
 public:
  CNodeSegment() : len(0), offset(0), values(nullptr), cvalues(nullptr), stride(0), nnode(0) {}

  // ---- view: component idof (< len) of node inode (< Size()) ----
  unsigned Size() const { return nnode; }
  double GetValue(unsigned inode, int idof) const;
  // Copies the len values of the node into out (len doubles).
  void GetValues(unsigned inode, double* out) const;
  // Writing needs a view taken from a non-const node array (assert).
  void SetValue(unsigned inode, int idof, double value);
  void AddValue(unsigned inode, int idof, double value);

  int len;           // doubles per node (1 scalar, 2 or 3 vector)
  std::string name;  // "COORD", "VEC3_VAL", ...
  int offset;        // first double of the segment within a node's block

 private:
  friend class CNodeAry;
  double* values;         // node array values; nullptr in a read-only view
  const double* cvalues;  // the same values for reading
  int stride;             // doubles per node of the node array
  unsigned nnode;
};

// Per-node data of a fixed set of nodes: every segment of every node in one
// dense node-major array of doubles (values[i*ndof + offset + j]). Segments are
// only added (each after all existing ones) or cleared all together.
class CNodeAry {
 public:
  // One segment to be added: its requested id (CIdObjectSet rules: a free id
  // below 255 is used, otherwise a new one), doubles per node and name.
  struct CSegmentRequest {
    int id_requested;
    int len;
    std::string name;
  };
  // An element segment (element array id, segment id) whose node numbers point
  // into this node array; included_ids are positions in ElemSegUsers() of the
  // users whose element arrays lie on this one's boundary.
  struct CElemSegUser {
    unsigned id_elem_ary;
    unsigned id_elem_seg;
    std::vector<unsigned> included_ids;
  };

  // An empty node array of nnode nodes; prints its construction line.
  explicit CNodeAry(unsigned nnode);
  CNodeAry(const CNodeAry&) = delete;
  CNodeAry& operator=(const CNodeAry&) = delete;
  // Prints its destruction line.
  virtual ~CNodeAry();

  // ---- size ----
  unsigned Size() const { return nnode; }
  // Doubles per node over all segments.
  int Ndof() const { return ndof; }
  const std::string& Name() const { return name; }

  // ---- segments ----
  // Ids that segments added next would take when requested: NewIds(n) of the
  // segment set.
  std::vector<unsigned> NewSegmentIds(unsigned n) const { return segs.NewIds(n); }
  // Adds the listed segments, filled from values: nnode * (sum of len) doubles,
  // node-major over the new segments in list order. Returns the ids in list
  // order. On a size mismatch prints "<values> <nnode> <sum of len>" and
  // "Error!-->Not Mattching", adds nothing and returns an empty list.
  std::vector<unsigned> AddSegment(const std::vector<CSegmentRequest>& requests, const std::vector<double>& values);
  // Adds the listed segments with every new double set to initial_value.
  std::vector<unsigned> AddSegment(const std::vector<CSegmentRequest>& requests, double initial_value);
  bool IsSegmentId(unsigned id_seg) const { return segs.IsId(id_seg); }
  // The segment with its view (writable here, read-only from a const array).
  // The id must be in use (internal error otherwise).
  CNodeSegment GetSegment(unsigned id_seg);
  CNodeSegment GetSegment(unsigned id_seg) const;
  // Ids of all segments in the order they were added.
  std::vector<unsigned> SegmentIds() const { return segs.GetIds(); }
  // values[i][offset + j] += factor * vec[i][first_comp + j] for every node i and
  // j < len. vec needs one block per node and blocks of at least
  // first_comp + len entries: a short block prints "<len> <first_comp> <block
  // length>" and gives false; a wrong block count or an unknown segment gives
  // false. Nothing is changed on failure.
  bool AddToSegment(unsigned id_seg, const MatVec::CVector_Blk& vec, double factor, int first_comp);
  // Removes every segment and value (ndof 0); the element-segment users stay.
  void ClearSegments();

  // ---- element segments that use this node array ----
  // Registers the user unless it is already there; returns its position.
  unsigned AddElemSegUser(unsigned id_elem_ary, unsigned id_elem_seg);
  // Position of the user in ElemSegUsers(), or ElemSegUsers().size() if absent.
  unsigned FindElemSegUser(unsigned id_elem_ary, unsigned id_elem_seg) const;
  // Appends position included (a user on the boundary) to user position's list.
  void AddIncludedUser(unsigned position, unsigned included);
  const std::vector<CElemSegUser>& ElemSegUsers() const { return elem_seg_users; }

 private:
  // Registers the segments after the existing ones and returns their ids.
  std::vector<unsigned> RegisterSegments(const std::vector<CSegmentRequest>& requests);
  // Widens every node block by added_len doubles taken from fill(inode, k).
  template <class Fill>
  void WidenBlocks(int added_len, Fill fill);
  CNodeSegment MakeView(unsigned id_seg, double* writable) const;

  std::string name;  // empty in this program
  unsigned nnode;
  CIdObjectSet<CNodeSegment> segs;
  std::vector<double> values;  // nnode * ndof, node-major
  int ndof;
  std::vector<CElemSegUser> elem_seg_users;
};

}  // namespace Field
}  // namespace Fem

#endif
