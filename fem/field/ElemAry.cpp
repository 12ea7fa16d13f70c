/*
 * Keeps the connectivity of same-type elements as one flat table, a row of node numbers per
 * element, and derives patterns, face neighbours, boundary faces and edges from it. Segments are
 * column ranges of the table: AddSegment widens the rows, SetSegmentNodes overwrites one range.
 * The derivations read through a view from GetSegment. NodeToElements inverts a segment for the
 * patterns and the face search, whose result drives MakeBoundary and, for triangles and quads,
 * MakeEdgeList. Views must be fetched again after AddSegment.
 */
#include "fem/field/ElemAry.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <utility>

#include "com/Assert.h"
#include "fem/field/Messages.h"

namespace Fem {
namespace Field {

// Reads row ielem, column begin + k: with stride 5 and begin 3, number 1 of element 2 is entry 2 *
// 5 + 3 + 1 = 14. Needs a segment from GetSegment, as a default-built one has a null table.
int CElemSegment::GetNode(unsigned ielem, int k) const {
  TARNWICK_ASSERT_CMP(ielem, <, nelem);
  TARNWICK_ASSERT_CMP(k, >=, 0);
  TARNWICK_ASSERT_CMP(k, <, len);
  return cconn[static_cast<std::size_t>(ielem) * stride + begin + k];
}

void CElemSegment::GetNodes(unsigned ielem, int* out) const {
  TARNWICK_ASSERT_CMP(ielem, <, nelem);
  const int* list = cconn + static_cast<std::size_t>(ielem) * stride + begin;
  for (int k = 0; k < len; ++k) out[k] = list[k];
}

CElemAry::CElemAry(unsigned nelem_in, ElemType elem_type_in)
    : nelem(nelem_in), elem_type(elem_type_in), nodes_per_elem(0) {
  TARNWICK_ASSERT_CMP(elem_type, >=, ELEM_POINT);
  TARNWICK_ASSERT_CMP(elem_type, <=, ELEM_HEX);
}

CElemAry::~CElemAry() = default;

// Fills in a copy: the stored segment keeps no table pointer, stride or element count, which would
// go stale when AddSegment replaces the table.
CElemSegment CElemAry::GetSegment(unsigned id_seg) const {
  CElemSegment seg = segs.GetObj(id_seg);
  seg.cconn = conn.data();
  seg.stride = nodes_per_elem;
  seg.nelem = nelem;
  return seg;
}

// Validates before touching any member, so a refused call leaves the array as it was. For 2
// triangles, adding CORNER and BUBBLE together takes 2 * (3 + 1) = 8 numbers, each element's three
// corners followed by its bubble.
std::vector<unsigned> CElemAry::AddSegment(const std::vector<CSegmentRequest>& requests,
                                           const std::vector<int>& node_numbers) {
  // 1. Check everything: lengths from the type table, sizes, signs.
  int added_len = 0;
  std::vector<int> lens;
  for (const CSegmentRequest& request : requests) {
    const int len = NodesPerElem(elem_type, request.node_config);
    if (len == 0) return std::vector<unsigned>();
    lens.push_back(len);
    added_len += len;
  }
  if (node_numbers.size() != static_cast<std::size_t>(nelem) * static_cast<std::size_t>(added_len)) {
    return std::vector<unsigned>();
  }
  for (int n : node_numbers) {
    if (n < 0) return std::vector<unsigned>();
  }
  // 2. Widen every element's list.
  const int new_npe = nodes_per_elem + added_len;
  // Widening shifts the start of each later row (element 1 moves from 3 to 4 when triangles gain a
  // bubble), so the table is rebuilt beside the old one.
  std::vector<int> widened(static_cast<std::size_t>(nelem) * new_npe);
  for (unsigned e = 0; e < nelem; ++e) {
    int* list = widened.data() + static_cast<std::size_t>(e) * new_npe;
    const int* old_list = conn.data() + static_cast<std::size_t>(e) * nodes_per_elem;
    for (int k = 0; k < nodes_per_elem; ++k) list[k] = old_list[k];
    const int* added = node_numbers.data() + static_cast<std::size_t>(e) * added_len;
    for (int k = 0; k < added_len; ++k) list[nodes_per_elem + k] = added[k];
  }
  // 3. Register the segments after the existing ones.
  std::vector<unsigned> ids;
  int begin = nodes_per_elem;
  int within = 0;  // position of the segment within each element's new numbers
  for (std::size_t s = 0; s < requests.size(); ++s) {
    CElemSegment seg;
    seg.id_node_ary = requests[s].id_node_ary;
    seg.node_config = requests[s].node_config;
    seg.begin = begin;
    seg.len = lens[s];
    unsigned max_node = 0;
    for (unsigned e = 0; e < nelem; ++e) {
      for (int k = 0; k < lens[s]; ++k) {
        const unsigned n = static_cast<unsigned>(node_numbers[static_cast<std::size_t>(e) * added_len + within + k]);
        max_node = std::max(max_node, n + 1);
      }
    }
    seg.max_node = max_node;
    // Ids are registered one by one, so a second request for the same id in this list finds it
    // taken and gets NewId() instead.
    ids.push_back(segs.AddObj(seg, requests[s].id_requested));
    begin += lens[s];
    within += lens[s];
  }
  // The old table is freed on return, which leaves views handed out earlier dangling.
  conn.swap(widened);
  nodes_per_elem = new_npe;
  return ids;
}

// Checks the whole input before the first write. The table is overwritten in place, so existing
// views see the new numbers but keep their old max_node.
bool CElemAry::SetSegmentNodes(unsigned id_seg, const std::vector<int>& node_numbers) {
  if (!segs.IsId(id_seg)) return false;
  CElemSegment& seg = segs.GetObj(id_seg);
  if (node_numbers.size() != static_cast<std::size_t>(nelem) * static_cast<std::size_t>(seg.len)) return false;
  unsigned max_node = 0;
  for (int n : node_numbers) {
    if (n < 0) return false;
    max_node = std::max(max_node, static_cast<unsigned>(n) + 1);
  }
  for (unsigned e = 0; e < nelem; ++e) {
    for (int k = 0; k < seg.len; ++k) {
      conn[static_cast<std::size_t>(e) * nodes_per_elem + seg.begin + k] =
          node_numbers[static_cast<std::size_t>(e) * seg.len + k];
    }
  }
  seg.max_node = max_node;
  return true;
}

std::vector<std::vector<unsigned>> CElemAry::NodeToElements(const CElemSegment& seg) const {
  std::vector<std::vector<unsigned>> elems_of_node(seg.max_node);
  for (unsigned e = 0; e < nelem; ++e) {
    for (int k = 0; k < seg.len; ++k) {
      std::vector<unsigned>& list = elems_of_node[seg.GetNode(e, k)];
      // Elements come in ascending order, so a repeat of e can only be the last entry; an element
      // naming a node twice is still listed once.
      if (list.empty() || list.back() != e) list.push_back(e);
    }
  }
  return elems_of_node;
}

bool CElemAry::MakePattern(unsigned id_seg, MatVec::CCrsPattern& pattern) const {
  if (!segs.IsId(id_seg)) return false;
  const CElemSegment seg = GetSegment(id_seg);
  // A square pattern keeps the row's own node out: its block is the diagonal.
  BuildPattern(seg, seg, OwnNode::kLeaveOut, pattern);
  return true;
}

bool CElemAry::MakePattern(unsigned id_seg_a, unsigned id_seg_b, MatVec::CCrsPattern& pattern) const {
  if (!segs.IsId(id_seg_a) || !segs.IsId(id_seg_b)) return false;
  BuildPattern(GetSegment(id_seg_a), GetSegment(id_seg_b), OwnNode::kKeep, pattern);
  return true;
}

// Row r occupies array[index[r]] up to, not including, array[index[r + 1]]. Triangles (0, 1, 2)
// and (0, 2, 3) with own nodes left out give rows {1, 2, 3}, {0, 2}, {0, 1, 3}, {0, 2} and index
// 0, 3, 5, 8, 10. An unused node gets an empty row.
void CElemAry::BuildPattern(const CElemSegment& a, const CElemSegment& b, OwnNode own,
                            MatVec::CCrsPattern& pattern) const {
  const std::vector<std::vector<unsigned>> elems_of_node = NodeToElements(a);
  std::vector<unsigned> stamp(b.max_node, 0);  // row number + 1 that last took the column
  pattern.size = a.max_node;
  pattern.index.assign(a.max_node + 1, 0);
  pattern.array.clear();
  for (unsigned row = 0; row < a.max_node; ++row) {
    const std::size_t row_start = pattern.array.size();
    if (own == OwnNode::kLeaveOut) stamp[row] = row + 1;  // counts as already taken
    for (unsigned e : elems_of_node[row]) {
      for (int k = 0; k < b.len; ++k) {
        const unsigned col = static_cast<unsigned>(b.GetNode(e, k));
        // Stamps left by earlier rows are smaller than row + 1, so nothing needs clearing between
        // rows.
        if (stamp[col] == row + 1) continue;
        stamp[col] = row + 1;
        pattern.array.push_back(col);
      }
    }
    std::sort(pattern.array.begin() + row_start, pattern.array.end());
    pattern.index[row + 1] = static_cast<unsigned>(pattern.array.size());
  }
}

// Matches faces by their nodes in any order, since neighbours can run a shared face in opposite
// directions. For triangles (0, 1, 2) and (0, 2, 3), nodes 2 and 0 form face 1 of element 0 and
// face 2 of element 1, so entry 1 becomes 1 and entry 1 * 3 + 2 = 5 becomes 0.
bool CElemAry::BuildFaceNeighbours(unsigned id_seg, std::vector<int>& neighbours) const {
  if (!segs.IsId(id_seg)) return false;
  const CElemSegment seg = GetSegment(id_seg);
  const int nface = FaceCount(elem_type);
  const int npf = NodesPerFace(elem_type);
  neighbours.assign(static_cast<std::size_t>(nelem) * nface, -1);
  if (nface == 0 || seg.node_config != CORNER) return true;  // faces are made of corners
  const std::vector<std::vector<unsigned>> elems_of_node = NodeToElements(seg);
  std::vector<int> face(npf);
  for (unsigned e = 0; e < nelem; ++e) {
    for (int f = 0; f < nface; ++f) {
      for (int k = 0; k < npf; ++k) face[k] = seg.GetNode(e, FaceNode(elem_type, f, k));
      bool found = false;
      // A neighbour contains all nodes of the face, so searching the elements around its first
      // node is enough.
      for (unsigned u : elems_of_node[face[0]]) {
        if (u == e) continue;
        for (int g = 0; g < nface && !found; ++g) {
          bool all_in_face = true;
          for (int k = 0; k < npf && all_in_face; ++k) {
            const int n = seg.GetNode(u, FaceNode(elem_type, g, k));
            all_in_face = std::find(face.begin(), face.end(), n) != face.end();
          }
          found = all_in_face;
        }
        if (found) {
          neighbours[static_cast<std::size_t>(e) * nface + f] = static_cast<int>(u);
          break;
        }
      }
    }
  }
  return true;
}

std::unique_ptr<CElemAry> CElemAry::MakeBoundary(unsigned id_seg, unsigned& id_seg_new,
                                                 std::vector<unsigned>& owner_elem) const {
  const ElemType face_type = FaceElemType(elem_type);
  std::vector<int> neighbours;
  // These tests also ensure that BuildFaceNeighbours succeeds, so its result is not looked at. The
  // output arguments stay untouched on this path.
  if (face_type == ELEM_NONE || !segs.IsId(id_seg) || segs.GetObj(id_seg).node_config != CORNER) return nullptr;
  BuildFaceNeighbours(id_seg, neighbours);
  const CElemSegment seg = GetSegment(id_seg);
  const int nface = FaceCount(elem_type);
  const int npf = NodesPerFace(elem_type);
  std::vector<int> face_nodes;
  owner_elem.clear();
  for (unsigned e = 0; e < nelem; ++e) {
    for (int f = 0; f < nface; ++f) {
      if (neighbours[static_cast<std::size_t>(e) * nface + f] != -1) continue;
      for (int k = 0; k < npf; ++k) face_nodes.push_back(seg.GetNode(e, FaceNode(elem_type, f, k)));
      owner_elem.push_back(e);
    }
  }
  // When every face has a neighbour, the result is an array of zero elements, not nullptr.
  std::unique_ptr<CElemAry> boundary(new CElemAry(static_cast<unsigned>(owner_elem.size()), face_type));
  const CSegmentRequest corner{static_cast<int>(boundary->segs.NewId()), seg.id_node_ary, CORNER};
  const std::vector<unsigned> ids = boundary->AddSegment({corner}, face_nodes);
  TARNWICK_ASSERT_CMP(ids.size(), ==, 1);
  id_seg_new = ids[0];
  return boundary;
}

bool CElemAry::MakeEdgeList(unsigned id_seg, unsigned& nedge, std::vector<int>& edge_nodes) const {
  // Tested before the segment id, so an unsupported type aborts even when the id is unknown.
  if (elem_type != ELEM_LINE && elem_type != ELEM_TRI && elem_type != ELEM_QUAD) {
    std::cout << Msg::kNotImplimented << std::endl;
    std::cout << Msg::kElemTypePrefix << elem_type << std::endl;
    std::abort();
  }
  if (!segs.IsId(id_seg) || segs.GetObj(id_seg).node_config != CORNER) return false;
  const CElemSegment seg = GetSegment(id_seg);
  edge_nodes.clear();
  if (elem_type == ELEM_LINE) {
    for (unsigned e = 0; e < nelem; ++e) {
      edge_nodes.push_back(seg.GetNode(e, 0));
      edge_nodes.push_back(seg.GetNode(e, 1));
    }
  } else {
    // An interior edge is run once in each direction by its two elements; it
    // is listed from the one in which it runs from the larger to the smaller
    // number. A boundary edge is listed from its only element.
    std::vector<int> neighbours;
    BuildFaceNeighbours(id_seg, neighbours);
    const int nface = FaceCount(elem_type);
    for (unsigned e = 0; e < nelem; ++e) {
      for (int f = 0; f < nface; ++f) {
        const int a = seg.GetNode(e, FaceNode(elem_type, f, 0));
        const int b = seg.GetNode(e, FaceNode(elem_type, f, 1));
        // An edge between nodes 2 and 5 is taken from the element running it 5 to 2 and skipped in
        // the one running it 2 to 5, so neighbours must be oriented alike.
        if (a > b || neighbours[static_cast<std::size_t>(e) * nface + f] == -1) {
          edge_nodes.push_back(a);
          edge_nodes.push_back(b);
        }
      }
    }
  }
  nedge = static_cast<unsigned>(edge_nodes.size() / 2);
  return true;
}

// Numbers edges in order of first encounter. Two triangles sharing an edge have 6 local edges but
// use only the numbers 0 to 4, the shared one appearing in both rows.
bool CElemAry::MakeEdgeNumbering(unsigned id_seg, std::vector<int>& edge_numbers) const {
  if (!segs.IsId(id_seg) || segs.GetObj(id_seg).node_config != CORNER) return false;
  const CElemSegment seg = GetSegment(id_seg);
  const int nedge = EdgeCount(elem_type);
  edge_numbers.assign(static_cast<std::size_t>(nelem) * nedge, 0);
  std::map<std::pair<int, int>, int> number_of_edge;
  int corners[8];
  for (unsigned e = 0; e < nelem; ++e) {
    seg.GetNodes(e, corners);
    for (int i = 0; i < nedge; ++i) {
      // size() is read before the insertion, so a new edge gets the next number; for a known key
      // emplace changes nothing and returns the existing entry.
      const auto inserted =
          number_of_edge.emplace(EdgeKey(elem_type, corners, i), static_cast<int>(number_of_edge.size()));
      edge_numbers[static_cast<std::size_t>(e) * nedge + i] = inserted.first->second;
    }
  }
  return true;
}

}  // namespace Field
}  // namespace Fem
