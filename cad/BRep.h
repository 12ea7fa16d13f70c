#ifndef TARNWICK_CAD_BREP_H
#define TARNWICK_CAD_BREP_H

#include <string>
#include <vector>

#include "com/ObjSet.h"

namespace Cad {

// Topology records of the half-edge kernel. Every record begins with its own id;
// all other fields are ids, 0 meaning none.

// A loop-use ("ring"): one cycle of half-edges bounding a region.
// Rings of a region form a family: the parent ring (outer boundary, or a ring of
// the outside) chains its children (holes) through id_ring_next.
struct CBRepLoop {
  unsigned id = 0;
  unsigned id_loop = 0;         // CAD loop of the region this ring bounds (0: outside / not set)
  unsigned id_hedge = 0;        // start half-edge of the ring
  unsigned id_ring_next = 0;    // parent: its first child; child: its next sibling
  unsigned id_ring_parent = 0;  // child: its parent ring; 0 for a parent ring
};

struct CBRepHalfEdge {
  unsigned id = 0;
  unsigned id_vuse = 0;  // vertex-use where this half-edge starts
  unsigned id_hedge_next = 0;
  unsigned id_hedge_prev = 0;
  unsigned id_hedge_opp = 0;  // itself for the dummy half-edge of an isolated vertex
  unsigned id_ring = 0;
  unsigned id_edge = 0;      // CAD edge; 0 for a dummy half-edge
  bool runs_forward = true;  // runs from the CAD edge's start vertex to its end vertex
};

// A vertex-use. id_vertex is the owner's vertex id (kept equal to id by the CAD model).
struct CBRepVertex {
  unsigned id = 0;
  unsigned id_hedge = 0;  // one half-edge starting here
  unsigned id_vertex = 0;
};

// Ring types (LoopUseType).
enum RingType : int {
  RING_NOT_IN_USE = -1,  // no ring has that id
  RING_POINT = 0,        // the single dummy half-edge of an isolated vertex
  RING_WIRE = 1,         // every half-edge's opposite is in the same ring
  RING_GENUINE = 2,      // some half-edge's opposite lies in another ring
};

// CBRepKernel: the pure topology of a planar subdivision as a half-edge structure.
// It knows no coordinates; orientation decisions are made by the caller and passed
// in through the choice of half-edges. Every public operation either fails its
// precondition checks and returns false with nothing changed, or completes with
// all invariants of CheckInvariants() holding again once the owner has written the
// edge ids it is asked to write (see each operation).
//
// New ids are the smallest free ids of each record set (NewId / NewIds, the smaller
// half-edge id first), so removed ids are reused.
class CBRepKernel {
 public:
  // ACCESS

  bool IsLoopUse(unsigned id) const { return loops.IsId(id); }
  bool IsHalfEdge(unsigned id) const { return hedges.IsId(id); }
  bool IsVertexUse(unsigned id) const { return vertices.IsId(id); }
  // Validating lookups: an id not in use ends the program (callers check first).
  const CBRepLoop& GetLoopUse(unsigned id) const { return loops.GetObj(id); }
  const CBRepHalfEdge& GetHalfEdge(unsigned id) const { return hedges.GetObj(id); }
  const CBRepVertex& GetVertexUse(unsigned id) const { return vertices.GetObj(id); }
  // The record sets, for iteration in set order.
  const CIdObjectSet<CBRepLoop>& LoopUses() const { return loops; }
  const CIdObjectSet<CBRepHalfEdge>& HalfEdges() const { return hedges; }
  const CIdObjectSet<CBRepVertex>& VertexUses() const { return vertices; }

  // The id a new vertex-use would get.
  unsigned NewVertexId() const { return vertices.NewId(); }

  // RING_POINT, RING_WIRE or RING_GENUINE; RING_NOT_IN_USE for a ring id not in use.
  RingType LoopUseType(unsigned id_ring) const;

  // Sets the CAD loop id of a ring. False if the ring id is not in use.
  bool SetLoopIdOfLoopUse(unsigned id_ring, unsigned id_loop);
  // Sets the owner's vertex id of a vertex-use. False if the id is not in use.
  bool SetVertexIdOfVertex(unsigned id_vuse, unsigned id_vertex);
  // Sets the CAD edge id and direction of a half-edge. False if the id is not in use.
  bool SetEdgeOfHalfEdge(unsigned id_hedge, unsigned id_edge, bool runs_forward);

  // CHECKING

  // Walks the whole structure and describes the first broken rule, or returns an
  // empty string: next/prev inverse, opp an involution with opposite directions and
  // matching ends, rings are the next-cycles of their start half-edge, dummies are
  // self-linked, two half-edges per edge id, vertex-uses point at half-edges that
  // start there, and every child ring sits exactly once in its parent's chain.
  std::string CheckInvariants() const;

  // VERTICES

  // New isolated vertex: vertex-use v, dummy half-edge h, ring r. When id_parent is
  // not 0, r becomes the last child of that ring, which must be a parent ring.
  // False if id_parent is neither 0 nor a parent ring.
  bool MakeIsolatedVertex(unsigned id_parent, unsigned& id_v, unsigned& id_h, unsigned& id_r);
  // Removes an isolated vertex with its dummy half-edge and ring (unlinked from its
  // parent's chain). False unless the vertex is isolated and its ring has no children.
  bool KillIsolatedVertex(unsigned id_v);

  // CONNECTING (the owner then writes the new edge's id on both half-edges)

  // Joins two isolated vertices: dummies a (start) and b (end) become the two
  // half-edges of the new edge, in a's ring; b's ring is removed.
  //   a*  b*   -->   a: va -> vb,  b: vb -> va
  bool ConnectIsolatedVertices(unsigned id_a, unsigned id_b);
  // Joins the start vertex of half-edge d (a ring with edges) to the isolated vertex
  // of dummy c (another ring): new half-edge n runs from d's vertex to c's vertex and
  // c the way back, both in d's ring; c's ring is removed. Reports n.
  //          d.prev        d                 d.prev    n        c       d
  //   ... ------> vd ------> ...   -->   ... ------> vd ---> vc ---> vd ---> ...
  bool ConnectToIsolatedVertex(unsigned id_d, unsigned id_c, unsigned& id_n);
  // Joins two rings A (of half-edge a, at the start vertex) and B (of b, at the end
  // vertex) by a new edge: p (a's vertex -> b's vertex) and q (back). Every
  // half-edge of the joined cycle ends in A; B is removed. If B was A's parent, A
  // takes over as parent of that family. Reports p, q.
  bool JoinLoopUses(unsigned id_a, unsigned id_b, unsigned& id_p, unsigned& id_q);
  // Cuts ring R through half-edges c (at the start vertex) and d (at the end vertex)
  // by a new edge: p (c's vertex -> d's vertex, next d) stays in R, q (back, next c)
  // heads the new ring N (parent 0, loop 0).
  //   c.prev -> c ... d.prev -> d ...   -->   R: p -> d ... c.prev -> p
  //                                           N: q -> c ... d.prev -> q
  bool SplitLoopUse(unsigned id_c, unsigned id_d, unsigned& id_n, unsigned& id_p, unsigned& id_q);
  // Inserts a new vertex w into the edge of half-edge h (vs -> ve, opposite o):
  //   vs --h--> ve        vs --h--> w --p--> ve
  //   vs <--o-- ve  -->   vs <--q-- w <--o-- ve
  // p and q are new; h.opp = q, o.opp = p. p, q and o get edge id 0 for the owner
  // to assign (q belongs to h's edge, p and o to the new one). Reports p, q, w.
  bool SplitEdgeAtNewVertex(unsigned id_h, unsigned& id_p, unsigned& id_q, unsigned& id_w);

  // REMOVING EDGES (the surviving dummy half-edges get edge id 0)

  // Removes a bridge edge (h and its opposite o in the same ring R, both ends with
  // other edges): R keeps the cycle of h.prev; the cycle of h.next becomes a new ring
  // N beside R (see AttachBeside). Reports N.
  bool RemoveBridgeEdge(unsigned id_h, unsigned& id_n);
  // Removes an edge whose two ends have no other edge (ring R holds only h and o):
  // h stays R as the dummy of its start vertex, o becomes the dummy of its own in a
  // new ring N (sibling right after R when R is a child). Reports N.
  bool SeparateSegment(unsigned id_h, unsigned& id_n);
  // Removes the edge of h, whose start vertex has no other edge (the end vertex has):
  // the ring closes over the gap and h becomes the dummy of the now isolated start
  // vertex in a new ring N beside the old ring. Reports N.
  bool RemoveDanglingEdge(unsigned id_h, unsigned& id_n);
  // Removes the edge of h (ring R) whose opposite o lies in another ring G, splicing
  // both cycles into R; G is removed and its children are re-homed. When G was a hole
  // the merged ring becomes a hole in G's place (and the trace line "parent 1 " is
  // written to standard output).
  bool MergeLoopUsesByRemovingEdge(unsigned id_h);
  // Removes vertex v = start of p (p = v's id_hedge, v -> w; f = p.prev, u -> v),
  // which must have exactly these two edges with rings of more than two half-edges
  // on both sides: f is extended to run u -> w; p's edge disappears.
  bool RemoveVertexJoinEdges(unsigned id_p);

  // RING FAMILIES

  // Moves child ring a to the end of the chain of b's family (b's parent, or b when
  // b is a parent). False if a is not a child, or the target is a itself.
  bool MoveChildLoopUse(unsigned id_a, unsigned id_b);
  // One of a, b a parent ring P, the other a child C: C becomes the parent of P's
  // former children, and P takes C's former place as a child (under C when C was
  // P's child). False, changing nothing, when both or neither are parents.
  bool SwapParentLoopUse(unsigned id_a, unsigned id_b);

  // Empties all three record sets.
  void Clear();

 private:
  // The steps of CheckInvariants, in its order; each returns the first broken
  // rule it finds or an empty string.
  // Records store their own ids and next/prev/opp are local inverses with
  // matching ends: every later step walks these links.
  std::string CheckHalfEdgeLinks() const;
  // Every edge id sits on exactly two half-edges: the owner's edge has two sides.
  std::string CheckEdgePairs() const;
  // Every vertex-use starts the half-edge it names: walks around a vertex start there.
  std::string CheckVertexUses() const;
  // Every ring is the next-cycle of its start and the cycles cover all half-edges
  // once: no half-edge is lost between rings.
  std::string CheckRingCycles() const;
  // Every child ring sits exactly once in its parent's chain and every chain holds
  // only its own children: the loops' holes are found through these chains.
  std::string CheckRingFamilies() const;

  CBRepLoop& Ring(unsigned id) { return loops.GetObj(id); }
  CBRepHalfEdge& Hedge(unsigned id) { return hedges.GetObj(id); }
  CBRepVertex& Vertex(unsigned id) { return vertices.GetObj(id); }

  bool IsDummy(unsigned id_h) const { return hedges.GetObj(id_h).id_hedge_opp == id_h; }
  bool IsParentRing(unsigned id_r) const { return loops.GetObj(id_r).id_ring_parent == 0; }

  // Takes the chain member out of its parent's chain (nothing for a parent ring).
  void UnlinkFromParent(unsigned id_r);
  // Appends ring r at the end of parent's chain and sets its parent.
  void AppendChild(unsigned id_parent, unsigned id_r);
  // The children of parent ring id_parent, in chain order.
  std::vector<unsigned> ChildRings(unsigned id_parent) const;
  // Makes id_head the parent of the members, chained after it in the given order;
  // the chain ends after the last member. id_head's own parent is left as it is.
  void RelinkChain(unsigned id_head, const std::vector<unsigned>& members);
  // Places a new ring N in the family of ring R: a sibling (same parent) when R is
  // a child, a child of R when R is the parent ring of a CAD loop, and a lone parent
  // ring when R is a ring of the outside (loop 0), whose rings have no families.
  void AttachBeside(unsigned id_r, unsigned id_n);
  // Sets id_ring on every half-edge of the next-cycle starting at id_h.
  void AssignRingAlongCycle(unsigned id_h, unsigned id_ring);
  // Adds the new edge's half-edges (ids NewIds(2)): p from a's start vertex, just
  // before b, in ring ring_p, and q from b's start vertex, just before a, in ring
  // ring_q; the cycles of a and b are spliced through them. Reports p and q.
  void InsertEdgePair(unsigned id_a, unsigned id_b, unsigned ring_p, unsigned ring_q, unsigned& id_p, unsigned& id_q);
  // Takes half-edge h and its opposite o out of their cycles (h.prev -> o.next,
  // o.prev -> h.next) and sets the vertex-uses at both ends on the half-edges that now
  // leave them. h and o are copies of the records, which stay in the set.
  void SpliceOutEdge(const CBRepHalfEdge& h, const CBRepHalfEdge& o);
  // Turns a half-edge into the self-linked dummy of its start vertex in ring id_ring.
  void MakeDummy(unsigned id_h, unsigned id_ring);

  unsigned AddRing(const CBRepLoop& ring);
  unsigned AddHedge(const CBRepHalfEdge& hedge);
  unsigned AddVertex(const CBRepVertex& vertex);
  // Adds vertex-use id_v (taken with NewId) starting half-edge id_h; the owner's
  // vertex id starts equal to id_v.
  void AddNewVertex(unsigned id_v, unsigned id_h);

  CIdObjectSet<CBRepLoop> loops;
  CIdObjectSet<CBRepHalfEdge> hedges;
  CIdObjectSet<CBRepVertex> vertices;
};

}  // namespace Cad

#endif
