#ifndef TARNWICK_CAD_BREP2D_H
#define TARNWICK_CAD_BREP2D_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cad/BRep.h"
#include "cad/Cad2D.h"

namespace Cad {

// CBRep2D: the topology of the CAD model in CAD ids. It owns the half-edge kernel
// and ties CAD loop and edge ids to kernel records; CAD vertex ids are the kernel's
// vertex-use ids. Each topological edit is a fixed sequence of kernel operations.
// Element kinds are CAD_VERTEX, CAD_EDGE, CAD_LOOP. Loop 0 (the outside) has no
// entry in map_loop. Ids not in use give false or 0 and change nothing.
class CBRep2D {
 public:
  // Walks a loop ring by ring (outer ring first, then each hole); see
  // ICad2D::CItrLoop for the walk and the meaning of each step.
  class CItrLoop : public ICad2D::CItrLoop {
   public:
    // An iterator that is not valid.
    CItrLoop() {}
    // On the loop's outer ring at its start half-edge. An id not in use (including
    // the outside, 0) gives an iterator that is not valid.
    CItrLoop(const CBRep2D& brep, unsigned id_loop);

    void Begin() override;
    void operator++(int) override;
    void operator++() override;
    bool CurrentEdge(unsigned& id_e, bool& is_same_dir) const override;
    bool NextRing() override;
    bool RingsDone() const override;
    unsigned CurrentVertex() const override;
    unsigned VertexAtEdgeEnd() const override;
    unsigned VertexBefore() const override;
    bool IsEnd() const override;

    bool IsValid() const { return is_valid; }
    // Loop id of the current ring (0 for the outside).
    unsigned CurrentLoop() const;
    // True when the current ring has no parent (the outer ring, or a ring of the outside).
    bool IsOuterRing() const;
    // Ring type of the current ring (RING_POINT, RING_WIRE, RING_GENUINE);
    // RING_NOT_IN_USE if not valid.
    RingType LoopUseType() const;
    // True when the opposite of the current half-edge lies in the current ring.
    bool BothSidesInRing() const;
    // Number of half-edges of the current ring (at least 1); 0 if not valid.
    unsigned EdgeCount() const;
    // Kernel ids of the current ring and half-edge (0 if not valid).
    unsigned RingId() const { return is_valid ? id_ring : 0; }
    unsigned HalfEdgeId() const { return is_valid ? id_hedge : 0; }

   private:
    friend class CBRep2D;
    bool is_valid = false;
    bool is_initial = false;
    bool rings_done = false;
    unsigned id_hedge = 0;
    unsigned id_ring = 0;
    const CBRep2D* brep = nullptr;  // not owned
  };

  // Turns around a vertex counter-clockwise; see ICad2D::CItrVertex. A plain value.
  class CItrVertex {
   public:
    CItrVertex() {}
    // At the vertex's id_hedge. An id not in use gives an iterator that is not valid.
    CItrVertex(const CBRep2D& brep, unsigned id_vertex);

    void operator++();
    void operator++(int) { ++(*this); }
    bool EdgeBefore(unsigned& id_e, bool& is_same_dir) const;
    bool EdgeAfter(unsigned& id_e, bool& is_same_dir) const;
    unsigned CurrentLoop() const;
    bool IsEnd() const;

    bool IsValid() const { return is_valid; }
    // Number of edges met in one turn; 0 for an isolated vertex.
    unsigned EdgeCount() const;
    // True when the ring at this position has no parent.
    bool IsOuterRing() const;
    // True when both iterators stand in the same ring.
    bool OnSameRing(const CItrVertex& other) const;
    unsigned VertexId() const { return is_valid ? id_vuse : 0; }
    unsigned RingId() const;
    unsigned HalfEdgeId() const { return is_valid ? id_hedge : 0; }

   private:
    friend class CBRep2D;
    bool is_valid = false;
    bool is_initial = false;
    unsigned id_vuse = 0;
    unsigned id_hedge = 0;
    const CBRep2D* brep = nullptr;  // not owned
  };

  // QUERIES

  // Vertex: a kernel vertex-use; edge, loop: a key of map_edge / map_loop.
  bool HasElement(CadElemKind kind, unsigned id) const;
  // Vertex ids in kernel set order; edge and loop ids increasing; else empty.
  std::vector<unsigned> ElementIds(CadElemKind kind) const;
  // Loops on the left and right of the edge.
  bool LoopsOfEdge(unsigned id_e, unsigned& id_l_left, unsigned& id_l_right) const;
  // Start and end vertex of the edge.
  bool VerticesOfEdge(unsigned id_e, unsigned& id_v_start, unsigned& id_v_end) const;
  // Start or end vertex of the edge; 0 when the edge id is not in use.
  unsigned VertexOfEdge(unsigned id_e, bool is_start) const;
  // Iterator on the ring on the edge's left (is_left) or right, positioned at that
  // side's half-edge and counted as already stepped, so IsEnd() is true on reaching
  // the ring's start half-edge. Not valid for an edge id not in use.
  CItrLoop LoopIteratorAtEdge(unsigned id_e, bool is_left) const;
  // Ring type of a kernel ring.
  RingType LoopUseType(unsigned id_ring) const { return kernel.LoopUseType(id_ring); }
  // Edges (id, runs along the ring) of the half-edges from b's (inclusive) to a's
  // (exclusive) when both stand in the same ring; else empty.
  std::vector<std::pair<unsigned, bool>> GetEdgesAlongRing(const CItrVertex& itr_a, const CItrVertex& itr_b) const;
  // When both sides of the edge are one ring: the edges from the reverse
  // half-edge's successor up to the forward half-edge (exclusive); else empty.
  std::vector<std::pair<unsigned, bool>> GetEdgesOtherSide(unsigned id_e) const;

  // The ids the next new vertex, edge and loop would get.
  unsigned NewVertexId() const { return kernel.NewVertexId(); }
  unsigned NewEdgeId() const { return NewKey(map_edge); }
  unsigned NewLoopId() const { return NewKey(map_loop); }
  // True when linking at these two positions would split a ring and so make a loop.
  bool LinkMakesLoop(const CItrVertex& itr_s, const CItrVertex& itr_e) const;

  // New id for a map: 1 when empty; max + 1 while max < 2 * size; otherwise the
  // smallest positive integer that is not a key.
  static unsigned NewKey(const std::map<unsigned, unsigned>& map);

  // EDITS

  // New isolated vertex in the loop (0 or an unknown loop: the outside). Returns its id.
  unsigned AddVertexInLoop(unsigned id_l);
  // New vertex splitting the edge: the old edge keeps its start and ends at the new
  // vertex, the new edge id_e_new runs from it to the old end. 0 if not an edge.
  unsigned AddVertexOnEdge(unsigned id_e, unsigned& id_e_new);
  // New edge from itr_s's vertex to itr_e's vertex, entering the region at each
  // position. When it closes a ring, a new loop is made: on the edge's left when
  // is_new_loop_on_left (else on its right). Returns the edge id; 0 when the
  // vertices coincide, do not exist, or the positions are in different loops.
  unsigned LinkVertices(const CItrVertex& itr_s, const CItrVertex& itr_e, bool is_new_loop_on_left);
  // Moves the hole ring at the iterator into the loop. False for a non-hole or unknown loop.
  bool MoveHoleToLoop(const CItrLoop& itr_hole, unsigned id_l);
  // Forgets the loop id (its outer ring gets loop 0). False if not a loop.
  bool RemoveLoopId(unsigned id_l);
  // Removes the edge; merges two loops, or cuts a ring. With swap_outer_ring, a
  // bridge removal makes the cut-off ring the loop's outer ring. False when the edge
  // lies between a loop and the outside, between two rings of one loop, or is a
  // bridge of the outside (nothing changed).
  bool RemoveEdge(unsigned id_e, bool swap_outer_ring);
  // Removes an isolated vertex, or a vertex with two edges (joining them: the edge
  // after the vertex disappears, the edge before it reaches on). False otherwise.
  bool RemoveVertex(unsigned id_v);
  // Empties the kernel and both maps.
  void Clear();

  // CHECKING

  // The kernel's check plus the agreement of the maps with the kernel: each edge id
  // on exactly one forward half-edge listed in map_edge, each loop's outer ring in
  // map_loop, every hole carrying its parent's loop id. Empty when all hold.
  std::string CheckInvariants() const;

  const CBRepKernel& Kernel() const { return kernel; }

 private:
  unsigned VertexOfHedge(unsigned id_h) const {
    return kernel.GetVertexUse(kernel.GetHalfEdge(id_h).id_vuse).id_vertex;
  }

  CBRepKernel kernel;
  std::map<unsigned, unsigned> map_loop;  // CAD loop id -> its outer ring
  std::map<unsigned, unsigned> map_edge;  // CAD edge id -> its forward half-edge
};

}  // namespace Cad

#endif
