// Loop and vertex iterators of CBRep2D.
#include "cad/BRep2D.h"

namespace Cad {

namespace {

// The CAD edge of a half-edge and whether the half-edge runs along it; false for a
// dummy half-edge (edge 0).
bool EdgeOfHalfEdge(const CBRepHalfEdge& h, unsigned& id_e, bool& runs_forward) {
  // Both outputs are written before the test, so a false result still leaves id_e at 0 and the
  // direction flag overwritten.
  id_e = h.id_edge;
  runs_forward = h.runs_forward;
  return id_e != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// CItrLoop

CBRep2D::CItrLoop::CItrLoop(const CBRep2D& brep_in, unsigned id_loop) : brep(&brep_in) {
  const auto it = brep_in.map_loop.find(id_loop);
  // The member defaults stand here, so is_valid stays false; brep is already set, which is why the
  // queries test is_valid and not the pointer.
  if (it == brep_in.map_loop.end()) return;
  id_ring = it->second;
  id_hedge = brep_in.kernel.GetLoopUse(id_ring).id_hedge;
  is_valid = true;
  is_initial = true;
}

void CBRep2D::CItrLoop::Begin() {
  if (!is_valid) return;
  // Only the current ring is rewound: id_ring and rings_done keep their values, so after a full
  // walk this does not lead back to the outer ring.
  id_hedge = brep->kernel.GetLoopUse(id_ring).id_hedge;
  is_initial = true;
}

void CBRep2D::CItrLoop::operator++() {
  if (!is_valid) return;
  id_hedge = brep->kernel.GetHalfEdge(id_hedge).id_hedge_next;
  // Cleared even when the step lands on the same half-edge, as in a ring of one half-edge; IsEnd()
  // is then true after one step and the walk still ends.
  is_initial = false;
}

void CBRep2D::CItrLoop::operator++(int) { ++(*this); }

bool CBRep2D::CItrLoop::CurrentEdge(unsigned& id_e, bool& is_same_dir) const {
  if (!is_valid) return false;
  return EdgeOfHalfEdge(brep->kernel.GetHalfEdge(id_hedge), id_e, is_same_dir);
}

bool CBRep2D::CItrLoop::NextRing() {
  if (!is_valid || rings_done) return false;
  const unsigned next = brep->kernel.GetLoopUse(id_ring).id_ring_next;
  if (next == 0) {
    // id_ring stays on the last ring, so queries keep describing it, and the flag makes later
    // calls return false at once.
    rings_done = true;
    return false;
  }
  id_ring = next;
  id_hedge = brep->kernel.GetLoopUse(id_ring).id_hedge;
  // The new ring must count as not yet stepped; otherwise IsEnd() would be true on arrival and a
  // walk would skip the ring.
  is_initial = true;
  return true;
}

bool CBRep2D::CItrLoop::RingsDone() const { return !is_valid || rings_done; }

unsigned CBRep2D::CItrLoop::CurrentVertex() const {
  if (!is_valid) return 0;
  return brep->VertexOfHedge(id_hedge);
}

unsigned CBRep2D::CItrLoop::VertexAtEdgeEnd() const {
  if (!is_valid) return 0;
  // A half-edge's own record leads to its start vertex, so its end is read as the start of its
  // successor.
  return brep->VertexOfHedge(brep->kernel.GetHalfEdge(id_hedge).id_hedge_next);
}

unsigned CBRep2D::CItrLoop::VertexBefore() const {
  if (!is_valid) return 0;
  return brep->VertexOfHedge(brep->kernel.GetHalfEdge(id_hedge).id_hedge_prev);
}

bool CBRep2D::CItrLoop::IsEnd() const {
  if (!is_valid) return true;
  // Position alone cannot tell the start from the end. In a ring of three half-edges the result is
  // false at the start and after steps one and two, then true after step three.
  return !is_initial && id_hedge == brep->kernel.GetLoopUse(id_ring).id_hedge;
}

unsigned CBRep2D::CItrLoop::CurrentLoop() const {
  if (!is_valid) return 0;
  return brep->kernel.GetLoopUse(id_ring).id_loop;
}

bool CBRep2D::CItrLoop::IsOuterRing() const {
  if (!is_valid) return false;
  return brep->kernel.GetLoopUse(id_ring).id_ring_parent == 0;
}

RingType CBRep2D::CItrLoop::LoopUseType() const {
  if (!is_valid) return RING_NOT_IN_USE;
  return brep->kernel.LoopUseType(id_ring);
}

bool CBRep2D::CItrLoop::BothSidesInRing() const {
  if (!is_valid) return false;
  const CBRepHalfEdge& h = brep->kernel.GetHalfEdge(id_hedge);
  // One ring on both sides means the edge does not separate two rings; a walk of this ring meets
  // it twice, once in each direction.
  return brep->kernel.GetHalfEdge(h.id_hedge_opp).id_ring == id_ring;
}

unsigned CBRep2D::CItrLoop::EdgeCount() const {
  if (!is_valid) return 0;
  const unsigned start = brep->kernel.GetLoopUse(id_ring).id_hedge;
  unsigned count = 0;
  unsigned cur = start;
  // The test comes last because cur equals start on entry. Half-edges are counted, so an edge with
  // both sides in this ring adds two, and an isolated vertex gives 1.
  do {
    ++count;
    cur = brep->kernel.GetHalfEdge(cur).id_hedge_next;
  } while (cur != start);
  return count;
}

// ---------------------------------------------------------------------------
// CItrVertex

CBRep2D::CItrVertex::CItrVertex(const CBRep2D& brep_in, unsigned id_vertex) : brep(&brep_in) {
  if (!brep_in.kernel.IsVertexUse(id_vertex)) return;
  id_vuse = id_vertex;
  id_hedge = brep_in.kernel.GetVertexUse(id_vertex).id_hedge;
  is_valid = true;
  is_initial = true;
}

// Counter-clockwise to the next edge: the opposite of the half-edge arriving here.
//        \ opp(prev(h))
//         \            region of h
//          v ------h------>
//         /
//        / prev(h) arrives
void CBRep2D::CItrVertex::operator++() {
  if (!is_valid) return;
  const unsigned id_prev = brep->kernel.GetHalfEdge(id_hedge).id_hedge_prev;
  id_hedge = brep->kernel.GetHalfEdge(id_prev).id_hedge_opp;
  // Without this IsEnd() could never become true, since it ignores the first position until a step
  // has been made.
  is_initial = false;
}

bool CBRep2D::CItrVertex::EdgeBefore(unsigned& id_e, bool& is_same_dir) const {
  if (!is_valid) return false;
  const CBRepHalfEdge& prev = brep->kernel.GetHalfEdge(brep->kernel.GetHalfEdge(id_hedge).id_hedge_prev);
  id_e = prev.id_edge;
  // prev arrives at the vertex, so its flag is inverted. For an edge from vertex 1 to vertex 2
  // seen at vertex 2, prev runs forward and is_same_dir is false.
  is_same_dir = !prev.runs_forward;
  return id_e != 0;
}

bool CBRep2D::CItrVertex::EdgeAfter(unsigned& id_e, bool& is_same_dir) const {
  if (!is_valid) return false;
  return EdgeOfHalfEdge(brep->kernel.GetHalfEdge(id_hedge), id_e, is_same_dir);
}

unsigned CBRep2D::CItrVertex::CurrentLoop() const {
  if (!is_valid) return 0;
  // The loop is reached through the ring of the leaving half-edge, so it can change from one
  // position to the next around the same vertex.
  return brep->kernel.GetLoopUse(brep->kernel.GetHalfEdge(id_hedge).id_ring).id_loop;
}

bool CBRep2D::CItrVertex::IsEnd() const {
  if (!is_valid) return true;
  return !is_initial && id_hedge == brep->kernel.GetVertexUse(id_vuse).id_hedge;
}

unsigned CBRep2D::CItrVertex::EdgeCount() const {
  if (!is_valid) return 0;
  const unsigned start = brep->kernel.GetVertexUse(id_vuse).id_hedge;
  unsigned count = 0;
  unsigned cur = start;
  do {
    const CBRepHalfEdge& h = brep->kernel.GetHalfEdge(cur);
    // A half-edge without an edge marks an isolated vertex, so the count is 0 although the vertex
    // has one position.
    if (h.id_edge == 0) return 0;
    ++count;
    // The same turn as operator++, made on a local id so that the iterator does not move.
    cur = brep->kernel.GetHalfEdge(h.id_hedge_prev).id_hedge_opp;
  } while (cur != start);
  return count;
}

bool CBRep2D::CItrVertex::IsOuterRing() const {
  if (!is_valid) return false;
  return brep->kernel.GetLoopUse(RingId()).id_ring_parent == 0;
}

bool CBRep2D::CItrVertex::OnSameRing(const CItrVertex& other) const {
  // Ring ids mean something only within one kernel; equal numbers from two models must not match.
  if (!is_valid || !other.is_valid || brep != other.brep) return false;
  return RingId() == other.RingId();
}

unsigned CBRep2D::CItrVertex::RingId() const {
  if (!is_valid) return 0;
  return brep->kernel.GetHalfEdge(id_hedge).id_ring;
}

}  // namespace Cad
