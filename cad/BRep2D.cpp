/*
 * Ties CAD edge and loop ids to the records of the half-edge kernel. An edit finds its half-edges
 * and rings through map_edge, map_loop or the caller's iterators, lets one kernel operation change
 * the topology, then writes the CAD ids back on the records and brings the maps into line. The
 * maps are touched only after the kernel has accepted the operation, so a refused edit leaves both
 * sides as they were. Queries run from a CAD id to its kernel record and back to CAD ids, and
 * CheckInvariants compares the two sides in both directions.
 */
#include "cad/BRep2D.h"

#include <cassert>
#include <sstream>

namespace Cad {

// ---------------------------------------------------------------------------
// Queries

unsigned CBRep2D::NewKey(const std::map<unsigned, unsigned>& map) {
  // Keys {1,2,5} give 6, because 5 < 2 * 3, so a gap in a dense map stays unused. Keys {1,2,9}
  // give 3, because 9 is not below 6 and the scan for the first gap runs.
  if (map.empty()) return 1;
  const unsigned max_key = map.rbegin()->first;
  if (max_key < 2 * map.size()) return max_key + 1;
  unsigned candidate = 1;
  for (const auto& entry : map) {
    // Keys come in increasing order, so the first key above the candidate proves that the
    // candidate is free.
    if (entry.first > candidate) break;
    if (entry.first == candidate) ++candidate;
  }
  return candidate;
}

// The outside is not an element: loop 0 has no map_loop entry and so gives false.
bool CBRep2D::HasElement(CadElemKind kind, unsigned id) const {
  switch (kind) {
    case CAD_VERTEX: return kernel.IsVertexUse(id);
    case CAD_EDGE: return map_edge.count(id) != 0;
    case CAD_LOOP: return map_loop.count(id) != 0;
    default: return false;
  }
}

std::vector<unsigned> CBRep2D::ElementIds(CadElemKind kind) const {
  std::vector<unsigned> ids;
  if (kind == CAD_VERTEX) return kernel.VertexUses().GetIds();
  if (kind == CAD_EDGE) {
    for (const auto& entry : map_edge) ids.push_back(entry.first);
  } else if (kind == CAD_LOOP) {
    for (const auto& entry : map_loop) ids.push_back(entry.first);
  }
  return ids;
}

bool CBRep2D::LoopsOfEdge(unsigned id_e, unsigned& id_l_left, unsigned& id_l_right) const {
  const auto it = map_edge.find(id_e);
  if (it == map_edge.end()) return false;
  const CBRepHalfEdge& h = kernel.GetHalfEdge(it->second);
  const CBRepHalfEdge& o = kernel.GetHalfEdge(h.id_hedge_opp);
  const unsigned loop_h = kernel.GetLoopUse(h.id_ring).id_loop;
  const unsigned loop_o = kernel.GetLoopUse(o.id_ring).id_loop;
  // A half-edge's ring bounds the region on its left, so the opposite half-edge gives the right
  // side. An edge with one ring on both sides reports the same loop twice.
  id_l_left = h.runs_forward ? loop_h : loop_o;
  id_l_right = h.runs_forward ? loop_o : loop_h;
  return true;
}

bool CBRep2D::VerticesOfEdge(unsigned id_e, unsigned& id_v_start, unsigned& id_v_end) const {
  const auto it = map_edge.find(id_e);
  if (it == map_edge.end()) return false;
  const CBRepHalfEdge& h = kernel.GetHalfEdge(it->second);
  id_v_start = VertexOfHedge(h.id);
  // The successor starts where h ends. This also holds at a free end, where the successor is h's
  // own opposite.
  id_v_end = VertexOfHedge(h.id_hedge_next);
  return true;
}

unsigned CBRep2D::VertexOfEdge(unsigned id_e, bool is_start) const {
  unsigned id_v_start = 0;
  unsigned id_v_end = 0;
  if (!VerticesOfEdge(id_e, id_v_start, id_v_end)) return 0;
  return is_start ? id_v_start : id_v_end;
}

CBRep2D::CItrLoop CBRep2D::LoopIteratorAtEdge(unsigned id_e, bool is_left) const {
  CItrLoop itr;
  const auto it = map_edge.find(id_e);
  if (it == map_edge.end()) return itr;
  const CBRepHalfEdge& h = kernel.GetHalfEdge(it->second);
  // runs_forward is not consulted here: map_edge holds the forward half-edge, whose left is the
  // edge's left.
  const unsigned id_side = is_left ? h.id : h.id_hedge_opp;
  itr.brep = this;
  itr.is_valid = true;
  itr.is_initial = false;
  itr.id_hedge = id_side;
  itr.id_ring = kernel.GetHalfEdge(id_side).id_ring;
  return itr;
}

std::vector<std::pair<unsigned, bool>> CBRep2D::GetEdgesAlongRing(const CItrVertex& itr_a,
                                                                  const CItrVertex& itr_b) const {
  std::vector<std::pair<unsigned, bool>> edges;
  if (!itr_a.OnSameRing(itr_b)) return edges;
  // For a ring h1 h2 h3 h4 with a at h2 and b at h4 this yields the edges of h4 and h1. These are
  // the edges that would share the left side of a new edge linked from a to b, because
  // SplitLoopUse lets p be followed by b's half-edge. Equal positions give an empty list.
  for (unsigned cur = itr_b.id_hedge; cur != itr_a.id_hedge; cur = kernel.GetHalfEdge(cur).id_hedge_next) {
    const CBRepHalfEdge& h = kernel.GetHalfEdge(cur);
    edges.emplace_back(h.id_edge, h.runs_forward);
  }
  return edges;
}

std::vector<std::pair<unsigned, bool>> CBRep2D::GetEdgesOtherSide(unsigned id_e) const {
  std::vector<std::pair<unsigned, bool>> edges;
  const auto it = map_edge.find(id_e);
  if (it == map_edge.end()) return edges;
  const CBRepHalfEdge& h = kernel.GetHalfEdge(it->second);
  const CBRepHalfEdge& o = kernel.GetHalfEdge(h.id_hedge_opp);
  if (h.id_ring != o.id_ring) return edges;
  // The reverse half-edge ends at the edge's start vertex, so the walk covers the part of the ring
  // attached there, which is the part that keeps ring R when a bridge is removed. The list is also
  // empty when no other edge meets the start vertex.
  for (unsigned cur = o.id_hedge_next; cur != h.id; cur = kernel.GetHalfEdge(cur).id_hedge_next) {
    const CBRepHalfEdge& x = kernel.GetHalfEdge(cur);
    edges.emplace_back(x.id_edge, x.runs_forward);
  }
  return edges;
}

// Only the rings are compared: two positions at one vertex can give true although LinkVertices
// refuses them.
bool CBRep2D::LinkMakesLoop(const CItrVertex& itr_s, const CItrVertex& itr_e) const { return itr_s.OnSameRing(itr_e); }

// ---------------------------------------------------------------------------
// Edits

unsigned CBRep2D::AddVertexInLoop(unsigned id_l) {
  const auto it = map_loop.find(id_l);
  // An unknown loop falls back to parent 0, and its id is not written on the ring below, since a
  // ring may only name a loop listed in map_loop.
  const unsigned id_parent = (it == map_loop.end()) ? 0 : it->second;
  unsigned id_v = 0, id_h = 0, id_r = 0;
  const bool made = kernel.MakeIsolatedVertex(id_parent, id_v, id_h, id_r);
  assert(made && "outer rings of loops are parent rings");
  (void)made;
  kernel.SetLoopIdOfLoopUse(id_r, id_parent == 0 ? 0 : id_l);
  kernel.SetVertexIdOfVertex(id_v, id_v);
  return id_v;
}

unsigned CBRep2D::AddVertexOnEdge(unsigned id_e, unsigned& id_e_new) {
  const auto it = map_edge.find(id_e);
  if (it == map_edge.end()) return 0;
  const unsigned id_h = it->second;
  // Read before the split, which makes q the new opposite of h.
  const unsigned id_o = kernel.GetHalfEdge(id_h).id_hedge_opp;
  unsigned id_p = 0, id_q = 0, id_w = 0;
  if (!kernel.SplitEdgeAtNewVertex(id_h, id_p, id_q, id_w)) return 0;
  id_e_new = NewKey(map_edge);
  // With edge 7 from vertex 1 to 2 and new vertex 3, h now runs 1 to 3 and q 3 to 1, both edge 7,
  // while p runs 3 to 2 and o 2 to 3 for the new edge. h stays edge 7's forward half-edge, so its
  // map entry needs no change.
  kernel.SetEdgeOfHalfEdge(id_q, id_e, false);
  kernel.SetEdgeOfHalfEdge(id_p, id_e_new, true);
  kernel.SetEdgeOfHalfEdge(id_o, id_e_new, false);
  map_edge[id_e_new] = id_p;
  kernel.SetVertexIdOfVertex(id_w, id_w);
  return id_w;
}

unsigned CBRep2D::LinkVertices(const CItrVertex& itr_s, const CItrVertex& itr_e, bool is_new_loop_on_left) {
  // 1. Two distinct existing vertices, both positions in one CAD loop.
  if (!itr_s.IsValid() || !itr_e.IsValid() || itr_s.brep != this || itr_e.brep != this) return 0;
  // An edge from a vertex to itself is not supported.
  if (itr_s.id_vuse == itr_e.id_vuse) return 0;
  if (itr_s.CurrentLoop() != itr_e.CurrentLoop()) return 0;
  const unsigned id_l = itr_s.CurrentLoop();
  const unsigned id_c = itr_s.id_hedge;
  const unsigned id_d = itr_e.id_hedge;
  const unsigned ring_c = kernel.GetHalfEdge(id_c).id_ring;
  const unsigned ring_d = kernel.GetHalfEdge(id_d).id_ring;
  // Only picked here; the id enters map_edge once the kernel has made the edge, so an early return
  // uses up nothing.
  const unsigned id_e = NewKey(map_edge);

  // 2. Both positions in one ring: the edge cuts it and a new loop appears.
  if (ring_c == ring_d) {
    unsigned id_n = 0, id_p = 0, id_q = 0;
    // R keeps p and thus lies on the left of the new edge; N holds q and lies on its right.
    if (!kernel.SplitLoopUse(id_c, id_d, id_n, id_p, id_q)) return 0;
    kernel.SetEdgeOfHalfEdge(id_p, id_e, true);
    kernel.SetEdgeOfHalfEdge(id_q, id_e, false);
    map_edge[id_e] = id_p;
    const unsigned ring_r = ring_c;
    const unsigned id_l_new = NewKey(map_loop);
    unsigned ring_new = id_n;
    // Rings of the outside have no families, so naming one of the two rings is enough; the other
    // stays at loop 0.
    if (id_l == 0) {
      ring_new = is_new_loop_on_left ? ring_r : id_n;
    } else if (map_loop[id_l] != ring_r && is_new_loop_on_left) {
      // A hole closed on its inner side: R becomes the new loop's outer ring and
      // N takes R's place as the hole of the old loop.
      kernel.SwapParentLoopUse(id_n, ring_r);
      kernel.SetLoopIdOfLoopUse(id_n, id_l);
      ring_new = ring_r;
    } else {
      kernel.SetLoopIdOfLoopUse(id_n, id_l);
    }
    map_loop[id_l_new] = ring_new;
    // The ring and map_loop must name each other. This also replaces the old loop id when R itself
    // became the new loop's outer ring.
    kernel.SetLoopIdOfLoopUse(ring_new, id_l_new);
    return id_e;
  }

  // 3. Different rings: joined into one.
  const bool c_dummy = kernel.GetHalfEdge(id_c).id_hedge_opp == id_c;
  const bool d_dummy = kernel.GetHalfEdge(id_d).id_hedge_opp == id_d;
  if (c_dummy && d_dummy) {
    if (!kernel.ConnectIsolatedVertices(id_c, id_d)) return 0;
    kernel.SetEdgeOfHalfEdge(id_c, id_e, true);
    kernel.SetEdgeOfHalfEdge(id_d, id_e, false);
    map_edge[id_e] = id_c;
  } else if (c_dummy || d_dummy) {
    // The kernel connects only from the vertex with edges to the isolated one, so the roles may be
    // swapped against the requested direction. The forward half-edge is then chosen so that the
    // CAD edge still starts at itr_s: if that vertex is isolated, its dummy runs forward.
    const unsigned id_dummy = c_dummy ? id_c : id_d;
    const unsigned id_other = c_dummy ? id_d : id_c;
    unsigned id_n = 0;
    if (!kernel.ConnectToIsolatedVertex(id_other, id_dummy, id_n)) return 0;
    // n leaves the non-isolated vertex; the dummy runs back from the isolated one.
    const unsigned id_fwd = c_dummy ? id_dummy : id_n;
    const unsigned id_rev = c_dummy ? id_n : id_dummy;
    kernel.SetEdgeOfHalfEdge(id_fwd, id_e, true);
    kernel.SetEdgeOfHalfEdge(id_rev, id_e, false);
    map_edge[id_e] = id_fwd;
  } else {
    unsigned id_p = 0, id_q = 0;
    if (!kernel.JoinLoopUses(id_c, id_d, id_p, id_q)) return 0;
    kernel.SetEdgeOfHalfEdge(id_p, id_e, true);
    kernel.SetEdgeOfHalfEdge(id_q, id_e, false);
    map_edge[id_e] = id_p;
    if (id_l != 0) {
      // Ring c survives the join and takes over the family if the other ring was its parent.
      // Joining from hole 9 to outer ring 4 removes 4, so the loop's entry has to move to 9; after
      // joining two holes the entry keeps its value.
      const CBRepLoop& joined = kernel.GetLoopUse(ring_c);
      map_loop[id_l] = joined.id_ring_parent == 0 ? joined.id : joined.id_ring_parent;
    }
  }
  return id_e;
}

// The kernel has no coordinates, so after an outer ring is split its holes stay with the old loop
// until the caller moves those that lie in the new one. Outer rings are refused by the kernel, so
// a loop cannot lose its own boundary this way.
bool CBRep2D::MoveHoleToLoop(const CItrLoop& itr_hole, unsigned id_l) {
  if (!itr_hole.IsValid() || itr_hole.brep != this) return false;
  const auto it = map_loop.find(id_l);
  if (it == map_loop.end()) return false;
  if (!kernel.MoveChildLoopUse(itr_hole.id_ring, it->second)) return false;
  // A hole carries the loop id of its parent ring, so the id follows the move.
  kernel.SetLoopIdOfLoopUse(itr_hole.id_ring, id_l);
  return true;
}

bool CBRep2D::RemoveLoopId(unsigned id_l) {
  const auto it = map_loop.find(id_l);
  if (it == map_loop.end()) return false;
  // Only the outer ring is reset. Holes should have been moved away before, since a remaining one
  // would keep naming the erased loop.
  kernel.SetLoopIdOfLoopUse(it->second, 0);
  map_loop.erase(it);
  return true;
}

bool CBRep2D::RemoveEdge(unsigned id_e, bool swap_outer_ring) {
  const auto it = map_edge.find(id_e);
  if (it == map_edge.end()) return false;
  // Copies, not references: the kernel operations below rewrite or remove these records while
  // their old links and ids are still needed.
  const CBRepHalfEdge h = kernel.GetHalfEdge(it->second);
  const CBRepHalfEdge o = kernel.GetHalfEdge(h.id_hedge_opp);
  const unsigned ring_r = h.id_ring;
  const unsigned ring_ro = o.id_ring;
  const unsigned loop_h = kernel.GetLoopUse(ring_r).id_loop;
  const unsigned loop_o = kernel.GetLoopUse(ring_ro).id_loop;

  // 1. Two different loops: merged into one.
  if (loop_h != loop_o && loop_h != 0 && loop_o != 0) {
    if (!kernel.MergeLoopUsesByRemovingEdge(h.id)) return false;
    const CBRepLoop& merged = kernel.GetLoopUse(ring_r);
    // The merged ring is a hole if the removed ring was one, and the family head then decides
    // which loop survives. Say loop 1 has outer ring 3 and hole 5, and h lies in ring 8 of loop 2
    // with its opposite in ring 5. Ring 8 becomes a hole under 3, so loop 1 is kept and loop 2
    // goes.
    const unsigned head = merged.id_ring_parent == 0 ? merged.id : merged.id_ring_parent;
    const unsigned loop_kept = kernel.GetLoopUse(head).id_loop;
    const unsigned loop_gone = (loop_kept == loop_h) ? loop_o : loop_h;
    // A parent's id_ring_next is its first child, so one walk from the head covers the whole
    // family, including children taken over from the removed ring that still name the lost loop.
    for (unsigned cur = head; cur != 0; cur = kernel.GetLoopUse(cur).id_ring_next) {
      kernel.SetLoopIdOfLoopUse(cur, loop_kept);
    }
    map_loop.erase(loop_gone);
    map_loop[loop_kept] = head;
    map_edge.erase(id_e);
    return true;
  }
  // 2. A loop against the outside, or two rings of one loop: not removable.
  if (ring_r != ring_ro) return false;

  // 3. One ring on both sides.
  const bool start_free = h.id_hedge_prev == o.id;
  const bool end_free = h.id_hedge_next == o.id;
  unsigned id_n = 0;
  if (start_free || end_free) {
    bool done;
    if (start_free && end_free) {
      done = kernel.SeparateSegment(h.id, id_n);
    } else {
      // The kernel expects the half-edge that leaves the free vertex, which is the opposite one
      // when the free vertex is the edge's end.
      done = kernel.RemoveDanglingEdge(start_free ? h.id : o.id, id_n);
    }
    if (!done) return false;
    kernel.SetLoopIdOfLoopUse(id_n, loop_h);
  } else {
    // A bridge of the outside would leave two free-standing rings with no loop to
    // own them; it is refused rather than half-removed.
    if (loop_h == 0) return false;
    // R keeps the part at the edge's start vertex, and N gets the part at its end vertex.
    if (!kernel.RemoveBridgeEdge(h.id, id_n)) return false;
    // Which part encloses the other is a matter of geometry, so the caller decides. The swap
    // presumes that R was the loop's outer ring, with N newly attached as its child.
    if (swap_outer_ring) {
      kernel.SwapParentLoopUse(id_n, ring_r);
      map_loop[loop_h] = id_n;
    }
    kernel.SetLoopIdOfLoopUse(id_n, loop_h);
  }
  map_edge.erase(id_e);
  return true;
}

bool CBRep2D::RemoveVertex(unsigned id_v) {
  if (!kernel.IsVertexUse(id_v)) return false;
  const CItrVertex itr(*this, id_v);
  const unsigned edge_count = itr.EdgeCount();
  if (edge_count == 0) return kernel.KillIsolatedVertex(id_v);
  // With one edge the vertex is a free end, and with three or more there is no single pair of
  // edges to join.
  if (edge_count != 2) return false;
  const unsigned id_p = kernel.GetVertexUse(id_v).id_hedge;
  // The id is read first because the join removes this edge. The kernel refuses rings of only two
  // half-edges, where joining would leave an edge from a vertex to itself.
  const unsigned id_e_gone = kernel.GetHalfEdge(id_p).id_edge;
  if (!kernel.RemoveVertexJoinEdges(id_p)) return false;
  map_edge.erase(id_e_gone);
  return true;
}

void CBRep2D::Clear() {
  kernel.Clear();
  map_loop.clear();
  map_edge.clear();
}

// ---------------------------------------------------------------------------
// Checking

std::string CBRep2D::CheckInvariants() const {
  // The kernel is checked first: the steps below follow its links with lookups that end the
  // program on an id not in use.
  std::string kernel_report = kernel.CheckInvariants();
  if (!kernel_report.empty()) return kernel_report;
  std::ostringstream why;
  for (const auto& entry : map_edge) {
    if (!kernel.IsHalfEdge(entry.second) || kernel.GetHalfEdge(entry.second).id_edge != entry.first ||
        !kernel.GetHalfEdge(entry.second).runs_forward) {
      why << "map_edge[" << entry.first << "] is not that edge's forward half-edge";
      return why.str();
    }
  }
  const CIdObjectSet<CBRepHalfEdge>& hedges = kernel.HalfEdges();
  for (unsigned k = 0; k < hedges.Size(); ++k) {
    const unsigned id_e = hedges.ObjAtIndex(k).id_edge;
    // The reverse of the check above: no half-edge may name an edge missing from the map. Dummies
    // carry edge id 0 and are passed over.
    if (id_e != 0 && map_edge.count(id_e) == 0) {
      why << "edge " << id_e << " on half-edge " << hedges.IdAtIndex(k) << " is not in map_edge";
      return why.str();
    }
  }
  for (const auto& entry : map_loop) {
    if (!kernel.IsLoopUse(entry.second) || kernel.GetLoopUse(entry.second).id_loop != entry.first ||
        kernel.GetLoopUse(entry.second).id_ring_parent != 0) {
      why << "map_loop[" << entry.first << "] is not that loop's outer ring";
      return why.str();
    }
  }
  const CIdObjectSet<CBRepLoop>& rings = kernel.LoopUses();
  for (unsigned k = 0; k < rings.Size(); ++k) {
    const CBRepLoop& r = rings.ObjAtIndex(k);
    if (r.id_ring_parent != 0) {
      if (kernel.GetLoopUse(r.id_ring_parent).id_loop != r.id_loop) {
        why << "hole ring " << r.id << " has loop " << r.id_loop << ", its parent another";
        return why.str();
      }
    }
    if (r.id_loop == 0) {
      if (r.id_ring_parent != 0 || r.id_ring_next != 0) {
        why << "ring " << r.id << " of the outside is part of a family";
        return why.str();
      }
    } else {
      const auto it = map_loop.find(r.id_loop);
      // Comparing the family head with the map entry also rules out two separate families naming
      // the same loop.
      const unsigned head = r.id_ring_parent == 0 ? r.id : r.id_ring_parent;
      if (it == map_loop.end() || it->second != head) {
        why << "ring " << r.id << " names loop " << r.id_loop << " whose outer ring is not its family head";
        return why.str();
      }
    }
  }
  const CIdObjectSet<CBRepVertex>& verts = kernel.VertexUses();
  for (unsigned k = 0; k < verts.Size(); ++k) {
    // CAD vertex ids are used directly as vertex-use ids, as in HasElement and RemoveVertex, so
    // the two must be equal.
    if (verts.ObjAtIndex(k).id_vertex != verts.ObjAtIndex(k).id) {
      why << "vertex-use " << verts.ObjAtIndex(k).id << " names CAD vertex " << verts.ObjAtIndex(k).id_vertex;
      return why.str();
    }
  }
  return std::string();
}

}  // namespace Cad
