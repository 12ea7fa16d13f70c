/*
 * Stores per-node data as one dense block of doubles per node and hands out views onto slices of
 * those blocks. Adding data takes two steps that must run in order: the new segments first get
 * offsets starting at the current ndof, then every block is rebuilt wider and ndof grows to match.
 * Views hold raw pointers and the stride from the moment they were made, so they must be fetched
 * again after segments are added or cleared. A separate list records which element segments use
 * the nodes, addressed by position.
 */
#include "fem/field/NodeAry.h"

#include <cassert>
#include <iostream>

#include "com/Assert.h"
#include "fem/field/Messages.h"
#include "matvec/Vector_Blk.h"

namespace Fem {
namespace Field {

double CNodeSegment::GetValue(unsigned inode, int idof) const {
  TARNWICK_ASSERT_CMP(inode, <, nnode);
  TARNWICK_ASSERT_CMP(idof, >=, 0);
  TARNWICK_ASSERT_CMP(idof, <, len);
  // With stride 5 and offset 3, component 1 of node 2 is at 2*5 + 3 + 1 = 14. The cast makes the
  // product use std::size_t, so large arrays do not wrap in unsigned arithmetic.
  return cvalues[static_cast<std::size_t>(inode) * stride + offset + idof];
}

void CNodeSegment::GetValues(unsigned inode, double* out) const {
  TARNWICK_ASSERT_CMP(inode, <, nnode);
  const double* block = cvalues + static_cast<std::size_t>(inode) * stride + offset;
  for (int j = 0; j < len; ++j) out[j] = block[j];
}

void CNodeSegment::SetValue(unsigned inode, int idof, double value) {
  assert(values != nullptr && "read-only segment view");
  TARNWICK_ASSERT_CMP(inode, <, nnode);
  TARNWICK_ASSERT_CMP(idof, >=, 0);
  TARNWICK_ASSERT_CMP(idof, <, len);
  values[static_cast<std::size_t>(inode) * stride + offset + idof] = value;
}

void CNodeSegment::AddValue(unsigned inode, int idof, double value) {
  assert(values != nullptr && "read-only segment view");
  TARNWICK_ASSERT_CMP(inode, <, nnode);
  TARNWICK_ASSERT_CMP(idof, >=, 0);
  TARNWICK_ASSERT_CMP(idof, <, len);
  values[static_cast<std::size_t>(inode) * stride + offset + idof] += value;
}

CNodeAry::CNodeAry(unsigned nnode_in) : nnode(nnode_in), ndof(0) {
  std::cout << Msg::kNodeAryConstruction << std::endl;
}

CNodeAry::~CNodeAry() { std::cout << Msg::kNodeAryDestruction << std::endl; }

// Assigns ids and offsets only; ndof stays as it was until WidenBlocks runs. With ndof 3, requests
// of length 1 and 2 get offsets 3 and 4, and ndof must then become 6. The stored segments keep
// null view pointers, which MakeView fills in on a copy.
std::vector<unsigned> CNodeAry::RegisterSegments(const std::vector<CSegmentRequest>& requests) {
  std::vector<unsigned> ids;
  int offset = ndof;
  for (const CSegmentRequest& request : requests) {
    CNodeSegment seg;
    seg.len = request.len;
    seg.name = request.name;
    seg.offset = offset;
    offset += request.len;
    ids.push_back(segs.AddObj(seg, request.id_requested));
  }
  return ids;
}

// Rebuilds the whole array because node-major storage leaves no room between blocks. Old values
// keep their place within each block, so existing offsets stay valid, while the swap replaces the
// buffer that earlier views point to.
template <class Fill>
void CNodeAry::WidenBlocks(int added_len, Fill fill) {
  const int new_ndof = ndof + added_len;
  std::vector<double> widened(static_cast<std::size_t>(nnode) * new_ndof);
  for (unsigned i = 0; i < nnode; ++i) {
    double* block = widened.data() + static_cast<std::size_t>(i) * new_ndof;
    const double* old_block = values.data() + static_cast<std::size_t>(i) * ndof;
    for (int k = 0; k < ndof; ++k) block[k] = old_block[k];
    for (int k = 0; k < added_len; ++k) block[ndof + k] = fill(i, k);
  }
  values.swap(widened);
  ndof = new_ndof;
}

namespace {
// Sum of the segment lengths; -1 when a length is negative.
int TotalLength(const std::vector<CNodeAry::CSegmentRequest>& requests) {
  int total = 0;
  for (const auto& request : requests) {
    // A negative result lets the callers' assert catch one bad length that a plain sum could hide.
    if (request.len < 0) return -1;
    total += request.len;
  }
  return total;
}
}  // namespace

std::vector<unsigned> CNodeAry::AddSegment(const std::vector<CSegmentRequest>& requests,
                                           const std::vector<double>& new_values) {
  const int added_len = TotalLength(requests);
  assert(added_len >= 0 && "negative segment length");
  // Checked before RegisterSegments, so a mismatch leaves no segment registered without storage
  // behind it.
  if (new_values.size() != static_cast<std::size_t>(nnode) * static_cast<std::size_t>(added_len)) {
    std::cout << new_values.size() << " " << nnode << " " << added_len << std::endl;
    std::cout << Msg::kNotMatching << std::endl;
    return std::vector<unsigned>();
  }
  const std::vector<unsigned> ids = RegisterSegments(requests);
  // The input is packed over the new segments alone, so its stride is added_len, not ndof: with
  // added_len 3, entry 2 of node 1 is new_values[5].
  WidenBlocks(added_len, [&](unsigned i, int k) { return new_values[static_cast<std::size_t>(i) * added_len + k]; });
  return ids;
}

std::vector<unsigned> CNodeAry::AddSegment(const std::vector<CSegmentRequest>& requests, double initial_value) {
  const int added_len = TotalLength(requests);
  assert(added_len >= 0 && "negative segment length");
  const std::vector<unsigned> ids = RegisterSegments(requests);
  WidenBlocks(added_len, [&](unsigned, int) { return initial_value; });
  return ids;
}

// Fills in a copy, so the stored segment never holds a pointer that could go stale. A null
// writable pointer makes the view read-only.
CNodeSegment CNodeAry::MakeView(unsigned id_seg, double* writable) const {
  CNodeSegment seg = segs.GetObj(id_seg);
  seg.values = writable;
  seg.cvalues = values.data();
  seg.stride = ndof;
  seg.nnode = nnode;
  return seg;
}

CNodeSegment CNodeAry::GetSegment(unsigned id_seg) { return MakeView(id_seg, values.data()); }

CNodeSegment CNodeAry::GetSegment(unsigned id_seg) const { return MakeView(id_seg, nullptr); }

bool CNodeAry::AddToSegment(unsigned id_seg, const MatVec::CVector_Blk& vec, double factor, int first_comp) {
  if (!segs.IsId(id_seg) || first_comp < 0) return false;
  const CNodeSegment& seg = segs.GetObj(id_seg);
  // Blocks may be longer than needed: len 3 with first_comp 1 needs 4 entries and reads entries 1
  // to 3.
  const int needed = first_comp + seg.len;
  for (int i = 0; i < vec.NBlk(); ++i) {
    if (vec.BlockLen(i) < needed) {
      std::cout << seg.len << " " << first_comp << " " << vec.BlockLen(i) << std::endl;
      return false;
    }
    if (vec.Len() >= 0) break;  // a fixed block length: one check covers all
  }
  // The last check before any write, which is what keeps a failed call from leaving a partial
  // update.
  if (vec.NBlk() != static_cast<int>(nnode)) return false;
  for (unsigned i = 0; i < nnode; ++i) {
    const double* block = vec.Block(static_cast<int>(i));
    double* node = values.data() + static_cast<std::size_t>(i) * ndof + seg.offset;
    for (int j = 0; j < seg.len; ++j) node[j] += factor * block[first_comp + j];
  }
  return true;
}

void CNodeAry::ClearSegments() {
  segs.Clear();
  values.clear();
  ndof = 0;
}

// An absent user is reported as the list size, which is also the index push_back gives the new
// entry, so position is right in both cases. Users are only appended, so positions stored in
// included_ids stay valid.
unsigned CNodeAry::AddElemSegUser(unsigned id_elem_ary, unsigned id_elem_seg) {
  const unsigned position = FindElemSegUser(id_elem_ary, id_elem_seg);
  if (position == elem_seg_users.size()) {
    elem_seg_users.push_back(CElemSegUser{id_elem_ary, id_elem_seg, {}});
  }
  return position;
}

unsigned CNodeAry::FindElemSegUser(unsigned id_elem_ary, unsigned id_elem_seg) const {
  for (unsigned k = 0; k < elem_seg_users.size(); ++k) {
    if (elem_seg_users[k].id_elem_ary == id_elem_ary && elem_seg_users[k].id_elem_seg == id_elem_seg) return k;
  }
  return static_cast<unsigned>(elem_seg_users.size());
}

void CNodeAry::AddIncludedUser(unsigned position, unsigned included) {
  TARNWICK_ASSERT_CMP(position, <, elem_seg_users.size());
  elem_seg_users[position].included_ids.push_back(included);
}

}  // namespace Field
}  // namespace Fem
