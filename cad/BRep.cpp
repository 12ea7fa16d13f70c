/*
 * Edits the topology of a boundary representation held in three id-keyed tables: half-edges,
 * vertex-uses and rings. Half-edges form closed next/prev cycles, one per ring, and opp pairs the
 * two sides of an edge; an isolated vertex is a dummy half-edge linked to itself. Rings form
 * two-level families: a parent ring heads a singly linked chain of its children. The editing
 * operations test their arguments before writing, so a false result leaves the tables as they
 * were. New edges start without an edge id, so the caller must assign ids with SetEdgeOfHalfEdge
 * before CheckInvariants can return an empty string.
 */
#include "cad/BRep.h"

#include <cassert>
#include <iostream>
#include <set>
#include <sstream>

namespace Cad {

namespace {

// Replaces every occurrence of id_old in the ring list by id_new.
void ReplaceRing(std::vector<unsigned>& rings, unsigned id_old, unsigned id_new) {
  for (unsigned& m : rings) {
    if (m == id_old) m = id_new;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Record bookkeeping

unsigned CBRepKernel::AddRing(const CBRepLoop& ring) {
  // The record already carries its id, and links in other records may name it, so the table must
  // store it under exactly that id. The assert stops a debug build if the table chose another one.
  const unsigned id = loops.AddObj(ring, static_cast<int>(ring.id));
  assert(id == ring.id && "ring ids are taken with NewId");
  return id;
}

unsigned CBRepKernel::AddHedge(const CBRepHalfEdge& hedge) {
  const unsigned id = hedges.AddObj(hedge, static_cast<int>(hedge.id));
  assert(id == hedge.id && "half-edge ids are taken with NewId/NewIds");
  return id;
}

unsigned CBRepKernel::AddVertex(const CBRepVertex& vertex) {
  const unsigned id = vertices.AddObj(vertex, static_cast<int>(vertex.id));
  assert(id == vertex.id && "vertex ids are taken with NewId");
  return id;
}

// Creates a vertex-use that starts half-edge id_h. Its id_vertex begins equal to its own id and
// can be changed later with SetVertexIdOfVertex. The half-edge need not exist yet; callers add it
// right afterwards.
void CBRepKernel::AddNewVertex(unsigned id_v, unsigned id_h) {
  CBRepVertex v;
  v.id = id_v;
  v.id_hedge = id_h;
  v.id_vertex = id_v;
  AddVertex(v);
}

void CBRepKernel::Clear() {
  loops.Clear();
  hedges.Clear();
  vertices.Clear();
}

// ---------------------------------------------------------------------------
// Accessors and setters

RingType CBRepKernel::LoopUseType(unsigned id_ring) const {
  // Classifies a ring by its cycle: one self-linked half-edge is a point, a cycle whose half-edges
  // all have their opposites in the same ring is a wire, and a single opposite in another ring
  // makes it genuine. A segment between two vertices, h and its opposite o on one cycle, is
  // therefore a wire.
  if (!loops.IsId(id_ring)) return RING_NOT_IN_USE;
  const unsigned start = loops.GetObj(id_ring).id_hedge;
  if (hedges.GetObj(start).id_hedge_next == start) return RING_POINT;
  unsigned id_h = start;
  do {
    const CBRepHalfEdge& h = hedges.GetObj(id_h);
    if (hedges.GetObj(h.id_hedge_opp).id_ring != id_ring) return RING_GENUINE;
    id_h = h.id_hedge_next;
  } while (id_h != start);
  return RING_WIRE;
}

bool CBRepKernel::SetLoopIdOfLoopUse(unsigned id_ring, unsigned id_loop) {
  if (!loops.IsId(id_ring)) return false;
  Ring(id_ring).id_loop = id_loop;
  return true;
}

bool CBRepKernel::SetVertexIdOfVertex(unsigned id_vuse, unsigned id_vertex) {
  if (!vertices.IsId(id_vuse)) return false;
  Vertex(id_vuse).id_vertex = id_vertex;
  return true;
}

// Sets one side only. The opposite half-edge needs its own call with the same edge id and the
// reverse runs_forward, or CheckHalfEdgeLinks reports the pair.
bool CBRepKernel::SetEdgeOfHalfEdge(unsigned id_hedge, unsigned id_edge, bool runs_forward) {
  if (!hedges.IsId(id_hedge)) return false;
  CBRepHalfEdge& h = Hedge(id_hedge);
  h.id_edge = id_edge;
  h.runs_forward = runs_forward;
  return true;
}

// ---------------------------------------------------------------------------
// Ring families

void CBRepKernel::UnlinkFromParent(unsigned id_r) {
  // The chain is singly linked, so the predecessor has to be found by walking from the parent,
  // whose id_ring_next is the first child. A parent ring is left untouched, including its own
  // chain of children.
  const unsigned id_parent = Ring(id_r).id_ring_parent;
  if (id_parent == 0) return;
  unsigned cur = id_parent;
  while (Ring(cur).id_ring_next != id_r) {
    cur = Ring(cur).id_ring_next;
    assert(cur != 0 && "child ring missing from its parent's chain");
  }
  // Bridge the gap before clearing the ring's own link, which still holds the rest of the chain.
  Ring(cur).id_ring_next = Ring(id_r).id_ring_next;
  Ring(id_r).id_ring_next = 0;
  Ring(id_r).id_ring_parent = 0;
}

// Adds at the tail, so chain order is the order of insertion. The ring's own id_ring_next is
// overwritten with 0: a ring that heads a chain must have its children read out first, or they are
// lost from it.
void CBRepKernel::AppendChild(unsigned id_parent, unsigned id_r) {
  unsigned cur = id_parent;
  while (Ring(cur).id_ring_next != 0) cur = Ring(cur).id_ring_next;
  Ring(cur).id_ring_next = id_r;
  Ring(id_r).id_ring_parent = id_parent;
  Ring(id_r).id_ring_next = 0;
}

// Returns a copy of the ids, so callers can rewrite the chain while looping over the result.
std::vector<unsigned> CBRepKernel::ChildRings(unsigned id_parent) const {
  std::vector<unsigned> children;
  for (unsigned cur = loops.GetObj(id_parent).id_ring_next; cur != 0; cur = loops.GetObj(cur).id_ring_next) {
    children.push_back(cur);
  }
  return children;
}

// Rebuilds a whole chain from a list: the head points to the first member, each member to the
// next, and the last to 0. With head 3 and members 2, 1, 4 the links become 3 -> 2 -> 1 -> 4 -> 0.
// An empty list leaves the head without children. The head's own parent field is not touched.
void CBRepKernel::RelinkChain(unsigned id_head, const std::vector<unsigned>& members) {
  unsigned prev = id_head;
  for (unsigned m : members) {
    Ring(prev).id_ring_next = m;
    Ring(m).id_ring_parent = id_head;
    prev = m;
  }
  Ring(prev).id_ring_next = 0;
}

// Places a new ring N relative to R. If R is a child, N becomes its sibling; if R is a parent with
// a loop, N becomes its child; if R is a parent without a loop, N becomes a parent ring of its
// own.
void CBRepKernel::AttachBeside(unsigned id_r, unsigned id_n) {
  const CBRepLoop& r = Ring(id_r);
  if (r.id_ring_parent != 0) {
    AppendChild(r.id_ring_parent, id_n);
  } else if (r.id_loop != 0) {
    AppendChild(id_r, id_n);
  } else {
    Ring(id_n).id_ring_parent = 0;
    Ring(id_n).id_ring_next = 0;
  }
}

// Relabels by following next until the start comes round again, so the cycle must already be
// closed. Testing at the end lets a self-linked dummy be handled in one pass.
void CBRepKernel::AssignRingAlongCycle(unsigned id_h, unsigned id_ring) {
  unsigned cur = id_h;
  do {
    Hedge(cur).id_ring = id_ring;
    cur = Hedge(cur).id_hedge_next;
  } while (cur != id_h);
}

void CBRepKernel::InsertEdgePair(unsigned id_a, unsigned id_b, unsigned ring_p, unsigned ring_q, unsigned& id_p,
                                 unsigned& id_q) {
  // Adds an edge between the start vertices of a and b. P leaves a's vertex and runs into b, q
  // leaves b's vertex and runs into a. If a and b lie on one cycle it falls into two, p -> b ...
  // and q -> a ...; if they lie on two cycles these become one. Only p and q get their ring here,
  // so callers must relabel the half-edges that change ring.
  const std::vector<unsigned> new_ids = hedges.NewIds(2);
  id_p = new_ids[0];
  id_q = new_ids[1];
  // Copies: adding records may move the stored ones.
  const CBRepHalfEdge a = hedges.GetObj(id_a);
  const CBRepHalfEdge b = hedges.GetObj(id_b);

  CBRepHalfEdge p;
  p.id = id_p;
  p.id_vuse = a.id_vuse;
  p.id_hedge_next = id_b;
  p.id_hedge_prev = a.id_hedge_prev;
  p.id_hedge_opp = id_q;
  p.id_ring = ring_p;
  CBRepHalfEdge q;
  q.id = id_q;
  q.id_vuse = b.id_vuse;
  q.id_hedge_next = id_a;
  q.id_hedge_prev = b.id_hedge_prev;
  q.id_hedge_opp = id_p;
  q.id_ring = ring_q;
  AddHedge(p);
  AddHedge(q);
  // The old predecessors come from the copies a and b, because the stored prev links are replaced
  // just below.
  Hedge(a.id_hedge_prev).id_hedge_next = id_p;
  Hedge(b.id_hedge_prev).id_hedge_next = id_q;
  Hedge(id_a).id_hedge_prev = id_q;
  Hedge(id_b).id_hedge_prev = id_p;
}

// Closes the cycles around the edge h/o without deleting its records. The half-edge after o starts
// at h's vertex and the one after h starts at o's vertex, so these can replace h and o as the
// vertices' half-edges. Both ends must have another edge. Pass copies, since the stored records
// may be changed while h and o are still being read.
void CBRepKernel::SpliceOutEdge(const CBRepHalfEdge& h, const CBRepHalfEdge& o) {
  Hedge(h.id_hedge_prev).id_hedge_next = o.id_hedge_next;
  Hedge(o.id_hedge_next).id_hedge_prev = h.id_hedge_prev;
  Hedge(o.id_hedge_prev).id_hedge_next = h.id_hedge_next;
  Hedge(h.id_hedge_next).id_hedge_prev = o.id_hedge_prev;
  Vertex(h.id_vuse).id_hedge = o.id_hedge_next;
  Vertex(o.id_vuse).id_hedge = h.id_hedge_next;
}

// Turns an existing half-edge into the self-linked form of an isolated vertex and makes it the
// start of the given ring. Edge 0 and runs_forward true are what CheckHalfEdgeLinks demands of a
// dummy.
void CBRepKernel::MakeDummy(unsigned id_h, unsigned id_ring) {
  CBRepHalfEdge& h = Hedge(id_h);
  h.id_hedge_next = id_h;
  h.id_hedge_prev = id_h;
  h.id_hedge_opp = id_h;
  h.id_ring = id_ring;
  h.id_edge = 0;
  h.runs_forward = true;
  Vertex(h.id_vuse).id_hedge = id_h;
  Ring(id_ring).id_hedge = id_h;
}

bool CBRepKernel::MoveChildLoopUse(unsigned id_a, unsigned id_b) {
  if (!loops.IsId(id_a) || !loops.IsId(id_b) || id_a == id_b) return false;
  // Only a child can move; moving a parent would leave its own children behind. Ring b may be the
  // new parent itself or any child of it, and a goes to the end of that chain even if it was in it
  // already.
  if (IsParentRing(id_a)) return false;
  const unsigned target = IsParentRing(id_b) ? id_b : Ring(id_b).id_ring_parent;
  if (target == id_a) return false;
  UnlinkFromParent(id_a);
  AppendChild(target, id_a);
  return true;
}

bool CBRepKernel::SwapParentLoopUse(unsigned id_a, unsigned id_b) {
  if (!loops.IsId(id_a) || !loops.IsId(id_b) || id_a == id_b) return false;
  const bool a_parent = IsParentRing(id_a);
  const bool b_parent = IsParentRing(id_b);
  // Exactly one of the two must be a parent ring; P is that one and C the child.
  if (a_parent == b_parent) return false;
  const unsigned id_p = a_parent ? id_a : id_b;
  const unsigned id_c = a_parent ? id_b : id_a;
  const unsigned id_c_parent = Ring(id_c).id_ring_parent;

  // Former children of P, in chain order.
  std::vector<unsigned> p_children = ChildRings(id_p);

  // The chain in which C was a child, with P in C's place.
  std::vector<unsigned> c_family;
  if (id_c_parent != id_p) {
    c_family = ChildRings(id_c_parent);
    ReplaceRing(c_family, id_c, id_p);
  }

  // From here on the rings are rewritten.
  Ring(id_c).id_ring_parent = 0;
  if (id_c_parent == id_p) {
    // C was P's own child, so the two trade places in one chain. With P = 1, children 2, 3, 4 and
    // C = 3, the list becomes 2, 1, 4 and ring 3 heads it.
    ReplaceRing(p_children, id_c, id_p);
    RelinkChain(id_c, p_children);
  } else {
    // C belonged to another family: it takes over P's children, and P takes C's position under C's
    // former parent.
    RelinkChain(id_c, p_children);
    RelinkChain(id_c_parent, c_family);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Vertices

bool CBRepKernel::MakeIsolatedVertex(unsigned id_parent, unsigned& id_v, unsigned& id_h, unsigned& id_r) {
  // A parent id of 0 makes the new ring a parent ring itself; otherwise the given ring must be a
  // parent, since families have only two levels.
  if (id_parent != 0 && (!loops.IsId(id_parent) || !IsParentRing(id_parent))) return false;
  // The three records name one another, so all ids are taken before the first record is built.
  id_v = vertices.NewId();
  id_h = hedges.NewId();
  id_r = loops.NewId();

  AddNewVertex(id_v, id_h);

  CBRepHalfEdge h;
  h.id = id_h;
  h.id_vuse = id_v;
  h.id_hedge_next = h.id_hedge_prev = h.id_hedge_opp = id_h;
  h.id_ring = id_r;
  AddHedge(h);

  CBRepLoop r;
  r.id = id_r;
  r.id_hedge = id_h;
  AddRing(r);
  if (id_parent != 0) AppendChild(id_parent, id_r);
  return true;
}

bool CBRepKernel::KillIsolatedVertex(unsigned id_v) {
  if (!vertices.IsId(id_v)) return false;
  const unsigned id_h = vertices.GetObj(id_v).id_hedge;
  // Only a vertex whose half-edge is a dummy has no edges. Its ring must also have no children, as
  // they would be left naming a removed parent.
  if (!IsDummy(id_h)) return false;
  const unsigned id_r = hedges.GetObj(id_h).id_ring;
  if (IsParentRing(id_r) && loops.GetObj(id_r).id_ring_next != 0) return false;
  // Unlinking reads the ring record and rewrites its neighbour in the chain, so it has to come
  // before the removal.
  UnlinkFromParent(id_r);
  loops.RemoveObj(id_r);
  vertices.RemoveObj(id_v);
  hedges.RemoveObj(id_h);
  return true;
}

// ---------------------------------------------------------------------------
// Connecting

bool CBRepKernel::ConnectIsolatedVertices(unsigned id_a, unsigned id_b) {
  // Joins two isolated vertices by an edge without creating half-edges: the two dummies become
  // each other's next, prev and opposite. Ring A survives with the cycle a -> b -> a, and ring B
  // is removed, so B must not have children.
  if (!hedges.IsId(id_a) || !hedges.IsId(id_b) || id_a == id_b) return false;
  if (!IsDummy(id_a) || !IsDummy(id_b)) return false;
  const unsigned ring_a = hedges.GetObj(id_a).id_ring;
  const unsigned ring_b = hedges.GetObj(id_b).id_ring;
  if (ring_a == ring_b) return false;
  if (IsParentRing(ring_b) && loops.GetObj(ring_b).id_ring_next != 0) return false;

  CBRepHalfEdge& a = Hedge(id_a);
  a.id_hedge_next = a.id_hedge_prev = a.id_hedge_opp = id_b;
  CBRepHalfEdge& b = Hedge(id_b);
  b.id_hedge_next = b.id_hedge_prev = b.id_hedge_opp = id_a;
  b.id_ring = ring_a;
  UnlinkFromParent(ring_b);
  loops.RemoveObj(ring_b);
  return true;
}

// Grows an edge from the start vertex of d to an isolated vertex. The dummy c is reused as the way
// back, so d.prev -> d becomes d.prev -> n -> c -> d and the isolated vertex keeps its half-edge.
bool CBRepKernel::ConnectToIsolatedVertex(unsigned id_d, unsigned id_c, unsigned& id_n) {
  if (!hedges.IsId(id_d) || !hedges.IsId(id_c) || id_d == id_c) return false;
  if (IsDummy(id_d) || !IsDummy(id_c)) return false;
  const unsigned ring_d = hedges.GetObj(id_d).id_ring;
  const unsigned ring_c = hedges.GetObj(id_c).id_ring;
  if (ring_c == ring_d) return false;
  if (IsParentRing(ring_c) && loops.GetObj(ring_c).id_ring_next != 0) return false;

  id_n = hedges.NewId();
  const unsigned id_d_prev = hedges.GetObj(id_d).id_hedge_prev;
  CBRepHalfEdge n;
  n.id = id_n;
  n.id_vuse = hedges.GetObj(id_d).id_vuse;
  n.id_hedge_next = id_c;
  n.id_hedge_prev = id_d_prev;
  n.id_hedge_opp = id_c;
  n.id_ring = ring_d;
  // From here on the half-edges are looked up again by id, because adding a record may move the
  // stored ones.
  AddHedge(n);

  Hedge(id_d_prev).id_hedge_next = id_n;
  CBRepHalfEdge& c = Hedge(id_c);
  c.id_hedge_next = id_d;
  c.id_hedge_prev = id_n;
  c.id_hedge_opp = id_n;
  c.id_ring = ring_d;
  Hedge(id_d).id_hedge_prev = id_c;
  UnlinkFromParent(ring_c);
  loops.RemoveObj(ring_c);
  return true;
}

bool CBRepKernel::JoinLoopUses(unsigned id_a, unsigned id_b, unsigned& id_p, unsigned& id_q) {
  if (!hedges.IsId(id_a) || !hedges.IsId(id_b) || id_a == id_b) return false;
  if (IsDummy(id_a) || IsDummy(id_b)) return false;
  const unsigned ring_a = hedges.GetObj(id_a).id_ring;
  const unsigned ring_b = hedges.GetObj(id_b).id_ring;
  if (ring_a == ring_b) return false;

  // Both new half-edges belong to ring A, and the two cycles are now one, so a single walk from p
  // also relabels everything that was in ring B. Ring A's start half-edge is still on the cycle.
  InsertEdgePair(id_a, id_b, ring_a, ring_a, id_p, id_q);
  AssignRingAlongCycle(id_p, ring_a);

  // Ring B disappears; its family is handed over.
  const unsigned b_parent = loops.GetObj(ring_b).id_ring_parent;
  if (b_parent != 0) {
    // B was a child and so has no children of its own to hand over.
    UnlinkFromParent(ring_b);
  } else if (loops.GetObj(ring_a).id_ring_parent == ring_b) {
    // A, a child of B, becomes the head of B's family in B's place.
    UnlinkFromParent(ring_a);
    // A is unlinked first so that it is not in the list of children it inherits. With B = 1,
    // children 2 and 3, and A = 2, the result is parent ring 2 with child 3.
    RelinkChain(ring_a, ChildRings(ring_b));
    Ring(ring_a).id_ring_parent = 0;
  } else {
    // B a parent of some other family: its children move under A's family head.
    const unsigned head = IsParentRing(ring_a) ? ring_a : loops.GetObj(ring_a).id_ring_parent;
    for (unsigned m : ChildRings(ring_b)) AppendChild(head, m);
  }
  loops.RemoveObj(ring_b);
  return true;
}

bool CBRepKernel::SplitLoopUse(unsigned id_c, unsigned id_d, unsigned& id_n, unsigned& id_p, unsigned& id_q) {
  if (!hedges.IsId(id_c) || !hedges.IsId(id_d) || id_c == id_d) return false;
  const CBRepHalfEdge& c0 = hedges.GetObj(id_c);
  const CBRepHalfEdge& d0 = hedges.GetObj(id_d);
  // Both half-edges must be on the same ring but start at different vertices, so the new edge has
  // two distinct ends.
  if (c0.id_ring != d0.id_ring || c0.id_vuse == d0.id_vuse) return false;
  // Kept by value, since c0 and d0 may dangle once InsertEdgePair adds records.
  const unsigned ring_r = c0.id_ring;

  id_n = loops.NewId();
  // P stays in ring R and closes p -> d ... c.prev; q goes to the new ring N and closes q -> c ...
  // d.prev.
  InsertEdgePair(id_c, id_d, ring_r, id_n, id_p, id_q);
  CBRepLoop n;
  n.id = id_n;
  n.id_hedge = id_q;
  AddRing(n);
  // R's old start may have been on the part that went to N, so p, which is certainly in R, becomes
  // the start. N is not put into any chain here; R's children stay with R.
  Ring(ring_r).id_hedge = id_p;
  AssignRingAlongCycle(id_q, id_n);
  return true;
}

// With h running u -> v and o running v -> u, the new vertex w leaves h as u -> w, p as w -> v, o
// as v -> w and q as w -> u. The opposites are therefore re-paired as h/q and p/o. The start
// vertices of h and o do not change, so u and v need no update.
bool CBRepKernel::SplitEdgeAtNewVertex(unsigned id_h, unsigned& id_p, unsigned& id_q, unsigned& id_w) {
  if (!hedges.IsId(id_h) || IsDummy(id_h)) return false;
  const unsigned id_o = hedges.GetObj(id_h).id_hedge_opp;
  const unsigned id_h_next = hedges.GetObj(id_h).id_hedge_next;
  const unsigned id_o_next = hedges.GetObj(id_o).id_hedge_next;

  id_w = vertices.NewId();
  const std::vector<unsigned> new_ids = hedges.NewIds(2);
  id_p = new_ids[0];
  id_q = new_ids[1];

  AddNewVertex(id_w, id_p);
  CBRepHalfEdge p;
  p.id = id_p;
  p.id_vuse = id_w;
  p.id_hedge_next = id_h_next;
  p.id_hedge_prev = id_h;
  p.id_hedge_opp = id_o;
  p.id_ring = hedges.GetObj(id_h).id_ring;
  p.id_edge = 0;
  CBRepHalfEdge q;
  q.id = id_q;
  q.id_vuse = id_w;
  q.id_hedge_next = id_o_next;
  q.id_hedge_prev = id_o;
  q.id_hedge_opp = id_h;
  q.id_ring = hedges.GetObj(id_o).id_ring;
  q.id_edge = 0;
  AddHedge(p);
  AddHedge(q);

  // Successors first: when the edge is a leaf, h's successor is o itself.
  Hedge(id_h_next).id_hedge_prev = id_p;
  Hedge(id_o_next).id_hedge_prev = id_q;
  CBRepHalfEdge& h = Hedge(id_h);
  h.id_hedge_next = id_p;
  h.id_hedge_opp = id_q;
  CBRepHalfEdge& o = Hedge(id_o);
  o.id_hedge_next = id_q;
  o.id_hedge_opp = id_p;
  // Only h keeps its edge id. The other three half-edges carry 0 until the caller assigns ids to
  // both halves of the split edge.
  o.id_edge = 0;
  return true;
}

// ---------------------------------------------------------------------------
// Removing edges

bool CBRepKernel::RemoveBridgeEdge(unsigned id_h, unsigned& id_n) {
  if (!hedges.IsId(id_h) || IsDummy(id_h)) return false;
  // Taken as copies, because the links are rewritten and the records removed while their old
  // values are still needed.
  const CBRepHalfEdge h = hedges.GetObj(id_h);
  const CBRepHalfEdge o = hedges.GetObj(h.id_hedge_opp);
  // Both sides on one ring means that removing the edge breaks the cycle in two. An edge between
  // two rings is handled by MergeLoopUsesByRemovingEdge.
  if (h.id_ring != o.id_ring) return false;
  if (h.id_hedge_next == o.id || o.id_hedge_next == h.id) return false;  // an end without other edges
  const unsigned ring_r = h.id_ring;

  id_n = loops.NewId();
  CBRepLoop n;
  n.id = id_n;
  n.id_hedge = h.id_hedge_next;
  AddRing(n);

  // ... h.prev -> h -> h.next ... o.prev -> o -> o.next ...
  //   R: h.prev -> o.next ...      N: o.prev -> h.next ...
  SpliceOutEdge(h, o);
  // R may have started at h or on the part that becomes N; h.prev is certain to remain in R.
  Ring(ring_r).id_hedge = h.id_hedge_prev;
  AssignRingAlongCycle(h.id_hedge_next, id_n);
  AttachBeside(ring_r, id_n);
  hedges.RemoveObj(h.id);
  hedges.RemoveObj(o.id);
  return true;
}

bool CBRepKernel::SeparateSegment(unsigned id_h, unsigned& id_n) {
  if (!hedges.IsId(id_h) || IsDummy(id_h)) return false;
  const unsigned id_o = hedges.GetObj(id_h).id_hedge_opp;
  // Each half-edge must follow the other directly, so the edge is all there is on its ring and
  // both ends become isolated vertices. H stays in R and o starts the new ring.
  if (hedges.GetObj(id_h).id_hedge_next != id_o || hedges.GetObj(id_o).id_hedge_next != id_h) return false;
  const unsigned ring_r = hedges.GetObj(id_h).id_ring;

  id_n = loops.NewId();
  CBRepLoop n;
  n.id = id_n;
  n.id_hedge = id_o;
  AddRing(n);
  MakeDummy(id_h, ring_r);
  MakeDummy(id_o, id_n);
  const CBRepLoop& r = loops.GetObj(ring_r);
  if (r.id_ring_parent != 0) {
    // Sibling right after R.
    Ring(id_n).id_ring_next = r.id_ring_next;
    Ring(id_n).id_ring_parent = r.id_ring_parent;
    Ring(ring_r).id_ring_next = id_n;
  } else {
    AttachBeside(ring_r, id_n);
  }
  return true;
}

bool CBRepKernel::RemoveDanglingEdge(unsigned id_h, unsigned& id_n) {
  if (!hedges.IsId(id_h) || IsDummy(id_h)) return false;
  // H must leave the vertex that has no other edge; on such a vertex the cycle turns from o
  // straight back into h.
  const CBRepHalfEdge h = hedges.GetObj(id_h);
  const CBRepHalfEdge o = hedges.GetObj(h.id_hedge_opp);
  if (h.id_hedge_prev != o.id) return false;  // start vertex has another edge
  if (h.id_hedge_next == o.id) return false;  // end vertex has none: a separate segment
  const unsigned ring_r = h.id_ring;

  id_n = loops.NewId();
  CBRepLoop n;
  n.id = id_n;
  n.id_hedge = id_h;
  AddRing(n);

  //   o.prev -> o -> h -> h.next   -->   o.prev -> h.next,   h alone at its vertex
  Hedge(o.id_hedge_prev).id_hedge_next = h.id_hedge_next;
  Hedge(h.id_hedge_next).id_hedge_prev = o.id_hedge_prev;
  // The vertex at the other end keeps its edges. If it pointed at o, which is removed, h.next
  // takes over, as it starts at the same vertex.
  if (vertices.GetObj(o.id_vuse).id_hedge == o.id) Vertex(o.id_vuse).id_hedge = h.id_hedge_next;
  if (loops.GetObj(ring_r).id_hedge == h.id || loops.GetObj(ring_r).id_hedge == o.id) {
    Ring(ring_r).id_hedge = h.id_hedge_next;
  }
  // Only o disappears. H is reused under its own id as the dummy of the vertex left alone, in the
  // new ring.
  hedges.RemoveObj(o.id);
  MakeDummy(id_h, id_n);
  AttachBeside(ring_r, id_n);
  return true;
}

bool CBRepKernel::MergeLoopUsesByRemovingEdge(unsigned id_h) {
  if (!hedges.IsId(id_h) || IsDummy(id_h)) return false;
  const CBRepHalfEdge h = hedges.GetObj(id_h);
  const CBRepHalfEdge o = hedges.GetObj(h.id_hedge_opp);
  // The edge must separate two different rings; with the same ring on both sides its removal would
  // split a cycle, not join two.
  if (h.id_ring == o.id_ring) return false;
  const unsigned ring_r = h.id_ring;
  const unsigned ring_g = o.id_ring;

  //   h.prev -> h -> h.next  and  o.prev -> o -> o.next
  //   -->  h.prev -> o.next ... o.prev -> h.next ...  (all in R)
  SpliceOutEdge(h, o);
  // R may have started at h, which is about to go. One walk from h.next covers the joined cycle
  // and moves G's half-edges into R.
  Ring(ring_r).id_hedge = h.id_hedge_next;
  AssignRingAlongCycle(h.id_hedge_next, ring_r);

  const unsigned g_parent = loops.GetObj(ring_g).id_ring_parent;
  if (g_parent == 0) {
    // G's holes join R's family.
    const std::vector<unsigned> g_children = ChildRings(ring_g);
    const unsigned head = IsParentRing(ring_r) ? ring_r : loops.GetObj(ring_r).id_ring_parent;
    for (unsigned m : g_children) AppendChild(head, m);
  } else {
    std::cout << "parent 1 " << std::endl;
    UnlinkFromParent(ring_g);
    if (IsParentRing(ring_r)) {
      // The merged ring is now a hole where G was; R's own holes come along.
      std::vector<unsigned> family = ChildRings(ring_r);
      family.insert(family.begin(), ring_r);
      for (unsigned m : family) AppendChild(g_parent, m);
    }
  }
  hedges.RemoveObj(h.id);
  hedges.RemoveObj(o.id);
  loops.RemoveObj(ring_g);
  return true;
}

bool CBRepKernel::RemoveVertexJoinEdges(unsigned id_p) {
  if (!hedges.IsId(id_p) || IsDummy(id_p)) return false;
  const CBRepHalfEdge p = hedges.GetObj(id_p);
  // The vertex is identified through its own stored half-edge, so another half-edge leaving the
  // same vertex is refused.
  if (vertices.GetObj(p.id_vuse).id_hedge != id_p) return false;
  // F arrives at the vertex v just before p leaves it. With exactly two edges at v, po arrives
  // there and turns into f's opposite, fo.
  const CBRepHalfEdge po = hedges.GetObj(p.id_hedge_opp);
  const CBRepHalfEdge f = hedges.GetObj(p.id_hedge_prev);
  const unsigned id_fo = f.id_hedge_opp;
  if (f.id == po.id) return false;              // a vertex with a single edge
  if (po.id_hedge_next != id_fo) return false;  // the vertex has more than two edges
  // Here both edges join the same two vertices, so merging them would leave an edge whose two ends
  // coincide.
  if (p.id_hedge_next == f.id || hedges.GetObj(id_fo).id_hedge_next == po.id) return false;  // a two-edge ring
  const unsigned id_v = p.id_vuse;
  const unsigned id_w = po.id_vuse;

  //   u --f--> v --p--> w        u --f--> w
  //   u <-fo-- v <-po-- w  -->   u <-fo-- w
  // When w has no other edge the ring turns at w from p straight into po; f then
  // turns into fo (and likewise at u, where fo already runs into f).
  const unsigned id_after_f = p.id_hedge_next == po.id ? id_fo : p.id_hedge_next;
  const unsigned id_before_fo = po.id_hedge_prev == p.id ? f.id : po.id_hedge_prev;
  Hedge(f.id).id_hedge_next = id_after_f;
  Hedge(id_after_f).id_hedge_prev = f.id;
  CBRepHalfEdge& fo = Hedge(id_fo);
  // F and fo survive with their edge id. Fo used to start at v and now starts at w, which also
  // gives w a half-edge that will not be removed.
  fo.id_vuse = id_w;
  fo.id_hedge_prev = id_before_fo;
  Hedge(id_before_fo).id_hedge_next = id_fo;
  Vertex(id_w).id_hedge = id_fo;
  // Either ring may have started at one of the removed half-edges, so both get a surviving start.
  Ring(p.id_ring).id_hedge = f.id;
  Ring(po.id_ring).id_hedge = id_fo;
  hedges.RemoveObj(p.id);
  hedges.RemoveObj(po.id);
  vertices.RemoveObj(id_v);
  return true;
}

// ---------------------------------------------------------------------------
// Checking

std::string CBRepKernel::CheckInvariants() const {
  // Each step may follow only the links the steps before it proved, so the
  // order is fixed and the first broken rule is the one reported.
  std::string why = CheckHalfEdgeLinks();
  if (why.empty()) why = CheckEdgePairs();
  if (why.empty()) why = CheckVertexUses();
  if (why.empty()) why = CheckRingCycles();
  if (why.empty()) why = CheckRingFamilies();
  return why;
}

std::string CBRepKernel::CheckHalfEdgeLinks() const {
  std::ostringstream why;
  for (unsigned k = 0; k < hedges.Size(); ++k) {
    const CBRepHalfEdge& h = hedges.ObjAtIndex(k);
    if (h.id != hedges.IdAtIndex(k)) {
      why << "half-edge " << hedges.IdAtIndex(k) << " stores id " << h.id;
      return why.str();
    }
    // The ids are tested before GetObj follows them in the checks below.
    if (!hedges.IsId(h.id_hedge_next) || !hedges.IsId(h.id_hedge_prev) || !hedges.IsId(h.id_hedge_opp) ||
        !loops.IsId(h.id_ring) || !vertices.IsId(h.id_vuse)) {
      why << "half-edge " << h.id << " refers to a missing record";
      return why.str();
    }
    if (hedges.GetObj(h.id_hedge_next).id_hedge_prev != h.id || hedges.GetObj(h.id_hedge_prev).id_hedge_next != h.id) {
      why << "half-edge " << h.id << ": next/prev not inverse";
      return why.str();
    }
    const CBRepHalfEdge& o = hedges.GetObj(h.id_hedge_opp);
    if (o.id_hedge_opp != h.id) {
      why << "half-edge " << h.id << ": opp not an involution";
      return why.str();
    }
    if (o.id == h.id) {
      if (h.id_hedge_next != h.id || h.id_edge != 0 || !h.runs_forward) {
        why << "dummy half-edge " << h.id << " is not self-linked with edge 0";
        return why.str();
      }
    } else {
      // A real edge has a nonzero id shared by both halves, and the halves run in opposite
      // directions.
      if (h.id_hedge_next == h.id || h.id_edge == 0 || h.id_edge != o.id_edge || h.runs_forward == o.runs_forward) {
        why << "half-edge " << h.id << ": edge " << h.id_edge << "/" << o.id_edge << " with its opposite";
        return why.str();
      }
      // H ends where its opposite starts, so the next half-edge must leave from that vertex.
      if (hedges.GetObj(h.id_hedge_next).id_vuse != o.id_vuse) {
        why << "half-edge " << h.id << ": next does not start where opp starts";
        return why.str();
      }
    }
  }
  return std::string();
}

std::string CBRepKernel::CheckEdgePairs() const {
  std::ostringstream why;
  std::multiset<unsigned> edge_uses;
  for (unsigned k = 0; k < hedges.Size(); ++k) {
    if (hedges.ObjAtIndex(k).id_edge != 0) edge_uses.insert(hedges.ObjAtIndex(k).id_edge);
  }
  for (unsigned e : edge_uses) {
    // Opposites are already known to share an id, so a count of 4 means two separate pairs use the
    // same edge. Dummies, with edge 0, were left out.
    if (edge_uses.count(e) != 2) {
      why << "edge " << e << " carried by " << edge_uses.count(e) << " half-edges";
      return why.str();
    }
  }
  return std::string();
}

std::string CBRepKernel::CheckVertexUses() const {
  std::ostringstream why;
  for (unsigned k = 0; k < vertices.Size(); ++k) {
    const CBRepVertex& v = vertices.ObjAtIndex(k);
    if (v.id != vertices.IdAtIndex(k) || !hedges.IsId(v.id_hedge) || hedges.GetObj(v.id_hedge).id_vuse != v.id) {
      why << "vertex-use " << vertices.IdAtIndex(k) << " does not start its half-edge";
      return why.str();
    }
  }
  return std::string();
}

std::string CBRepKernel::CheckRingCycles() const {
  std::ostringstream why;
  unsigned covered = 0;
  for (unsigned k = 0; k < loops.Size(); ++k) {
    const CBRepLoop& r = loops.ObjAtIndex(k);
    if (r.id != loops.IdAtIndex(k) || !hedges.IsId(r.id_hedge)) {
      why << "ring " << loops.IdAtIndex(k) << " has no start half-edge";
      return why.str();
    }
    unsigned cur = r.id_hedge;
    unsigned steps = 0;
    do {
      // Since every half-edge visited must name this ring, none can be counted for two rings.
      if (hedges.GetObj(cur).id_ring != r.id) {
        why << "half-edge " << cur << " on the cycle of ring " << r.id << " names ring " << hedges.GetObj(cur).id_ring;
        return why.str();
      }
      cur = hedges.GetObj(cur).id_hedge_next;
      // A closed cycle cannot have more steps than there are half-edges, so this limit ends a walk
      // that never returns to its start.
      if (++steps > hedges.Size()) {
        why << "ring " << r.id << " does not close";
        return why.str();
      }
    } while (cur != r.id_hedge);
    covered += steps;
  }
  // Finds half-edges that no ring's walk reaches. If two cycles of 3 both name one ring, only the
  // one holding its start is walked and 3 of 6 are covered.
  if (covered != hedges.Size()) {
    why << "ring cycles cover " << covered << " of " << hedges.Size() << " half-edges";
    return why.str();
  }
  return std::string();
}

std::string CBRepKernel::CheckRingFamilies() const {
  std::ostringstream why;
  for (unsigned k = 0; k < loops.Size(); ++k) {
    const CBRepLoop& r = loops.ObjAtIndex(k);
    if (r.id_ring_parent != 0) {
      // The parent must itself have no parent, which keeps families to two levels.
      if (!loops.IsId(r.id_ring_parent) || loops.GetObj(r.id_ring_parent).id_ring_parent != 0) {
        why << "ring " << r.id << " has parent " << r.id_ring_parent << " which is not a parent ring";
        return why.str();
      }
      unsigned count = 0;
      // The step limit ends the walk even if the chain runs in a circle. With three rings linked 1
      // -> 2 -> 3 -> 2, the walk visits 2, 3, 2, 3 and ring 2 is counted twice.
      for (unsigned cur = loops.GetObj(r.id_ring_parent).id_ring_next, steps = 0;
           cur != 0 && loops.IsId(cur) && steps <= loops.Size(); cur = loops.GetObj(cur).id_ring_next, ++steps) {
        if (cur == r.id) ++count;
      }
      if (count != 1) {
        why << "ring " << r.id << " occurs " << count << " times in its parent's chain";
        return why.str();
      }
    } else {
      unsigned steps = 0;
      for (unsigned cur = r.id_ring_next; cur != 0; cur = loops.GetObj(cur).id_ring_next) {
        // The id is tested first, so neither the parent test nor the loop's advance reads a
        // missing ring. The step count catches a circular chain whose members all name the right
        // parent.
        if (!loops.IsId(cur) || loops.GetObj(cur).id_ring_parent != r.id || ++steps > loops.Size()) {
          why << "chain of parent ring " << r.id << " holds ring " << cur << " that is not its child";
          return why.str();
        }
      }
    }
  }
  return std::string();
}

}  // namespace Cad
