#ifndef TARNWICK_CAD_CADOBJ2D_H
#define TARNWICK_CAD_CADOBJ2D_H

#include <memory>
#include <string>
#include <vector>

#include "cad/BRep2D.h"
#include "cad/Cad2D.h"
#include "cad/CadEdge2D.h"
#include "com/CheckOnExit.h"
#include "com/ObjSet.h"
#include "com/Vector2D.h"

namespace Cad {

// What ValidateLoop found: the first failing check, in the order they are run.
enum LoopValidity : int {
  LOOP_VALID = 0,
  LOOP_EDGES_CROSS = 1,       // two edges of the loop cross (or one crosses itself)
  LOOP_RING_ORIENTATION = 2,  // a ring has the wrong type or orientation
  LOOP_HOLE_OUTSIDE = 3,      // a hole is not inside the outer ring
  LOOP_HOLES_OVERLAP = 4,     // two holes are not outside each other
  LOOP_EDGE_ORDER = 5,        // the edge order around a vertex disagrees with the geometry
};

// Where the vertices of one ring lie with respect to another ring.
enum RingPlacement : int {
  RING_ALL_INSIDE = 0,
  RING_STRADDLES = 1,  // some inside, some outside
  RING_ALL_OUTSIDE = 2,
};

// Drawing attributes of a loop.
struct CCadLoop2D {
  double color[3] = {0.8, 0.8, 0.8};  // red, green, blue in 0...1
  int layer = 0;                      // drawing order: higher is drawn on top
};

// CCadObj2D: the editable 2D outline model. Topology lives in `brep`; this class
// adds vertex coordinates, edge curves, loop attributes and every geometric decision
// (orientation, containment, crossing).
//
// Ids: vertex ids are kernel vertex ids, edge and loop ids come from the B-rep's
// maps, and each record is stored under exactly that id. The record sets honour
// requested ids only below kMaxElementId + 1, so an edit that would need a vertex,
// edge or loop id above kMaxElementId is refused (result 0 or false, model
// unchanged): the sets and the topology never disagree.
//
// Every editing operation checks first and returns 0 or false with the model
// unchanged when a check fails. Nothing is printed except the kernel's trace line
// when an edge removal merges away a hole ring.
class CCadObj2D : public ICad2D {
 public:
  // Largest id of each element kind the model hands out.
  static const unsigned kMaxElementId = 254;

  CCadObj2D() {}
  ~CCadObj2D() override;

  // ICAD2D (see Cad2D.h)

  bool LoopsOfEdge(unsigned& id_l_left, unsigned& id_l_right, unsigned id_e) const override;
  bool VerticesOfEdge(unsigned& id_v_start, unsigned& id_v_end, unsigned id_e) const override;
  bool HasElement(CadElemKind kind, unsigned id) const override;
  std::vector<unsigned> ElementIds(CadElemKind kind) const override;
  bool LoopColor(unsigned id_l, double color[3]) const override;
  int LoopLayer(unsigned id_l) const override;
  double LoopArea(unsigned id_l) const override;
  std::unique_ptr<ICad2D::CItrLoop> LoopIterator(unsigned id_l) const override;
  std::unique_ptr<ICad2D::CItrVertex> VertexIterator(unsigned id_v) const override;
  CadCurveKind EdgeCurveKind(unsigned id_e) const override;
  bool EdgeArcParams(unsigned id_e, bool& arc_on_left, double& arc_center_dist) const override;
  bool EdgeDivisionPointsBetween(unsigned id_e, std::vector<Com::CVector2D>& points, int ndiv,
                                 const Com::CVector2D& p_start, const Com::CVector2D& p_end) const override;
  bool EdgeDivisionPoints(unsigned id_e, std::vector<Com::CVector2D>& points, double elen) const override;
  bool EdgePolylinePoints(unsigned id_e, std::vector<double>& coords) const override;
  const Com::CVector2D& VertexPosition(unsigned id_v) const override;

  // Sets the loop's colour (red, green, blue). False if not a loop.
  virtual bool ChangeLoopColor(unsigned id_l, const double color[3]);

  // EDITING

  // Empties the model; the next ids of every kind are 1 again.
  void Clear();
  // Adds the closed polygon points[0] -> ... -> points[n-1] -> points[0] (n >= 3) in
  // loop id_l_parent (0: the outside), any orientation. Returns the new loop, or 0
  // with the model unchanged when there are too few points, the polygon crosses
  // itself or the model's edges, a point lies outside the parent loop, or ids run out.
  unsigned AddPolygonLoop(const std::vector<Com::CVector2D>& points, unsigned id_l_parent);
  // Adds a vertex at `point`: free in the outside (kind CAD_NONE or id 0), free in
  // loop `id` (CAD_LOOP; the point must lie in it), or splitting edge `id`
  // (CAD_EDGE; at the point's nearest point on the edge, which must not be an end).
  // Returns the vertex id, 0 on failure.
  unsigned InsertVertex(CadElemKind kind, unsigned id, const Com::CVector2D& point);
  // Adds the edge described by the record (id_v_start, id_v_end and curve data).
  // When it closes a ring a new loop is made (and holes inside it move into it).
  // Returns the edge id; 0 for unknown or equal vertices, a second line between the
  // same vertices, a self-crossing curve, ends in different loops, or ids run out.
  unsigned LinkVertices(const CCadEdge2D& edge);
  // LinkVertices with a straight line from id_v_1 to id_v_2.
  unsigned LinkVerticesByLine(unsigned id_v_1, unsigned id_v_2);
  // Removes an edge (merging or cutting loops) or a vertex (isolated, or joining its
  // two edges into one, refused when the joined edge would cross another). False
  // when the element does not exist or cannot be removed.
  bool DeleteElement(CadElemKind kind, unsigned id);

  // QUERIES

  // The edge's record with its end vertex ids and coordinates refreshed from the
  // model. The id must be in use.
  const CCadEdge2D& GetEdge(unsigned id_e) const;
  // LOOP_VALID when the loop is a valid region; otherwise the first failing
  // check, in the order of LoopValidity.
  LoopValidity ValidateLoop(unsigned id_l) const;
  // True when p lies inside the loop's outer ring and inside none of its holes.
  bool IsPointInLoop(unsigned id_l, const Com::CVector2D& p) const;
  // True when edges of the loop cross (all edges of the model for a non-loop id).
  bool LoopHasCrossing(unsigned id_l) const;

  // CHECKING

  // The B-rep's invariants plus the agreement of the three record sets with it;
  // empty when all hold.
  std::string CheckConsistency() const;
  const CBRep2D& BRep() const { return brep; }

 protected:
  // Moves a vertex; topology and edge records are untouched. The id must be in use.
  void SetVertexCoord(unsigned id_v, const Com::CVector2D& p) { vertex_set.GetObj(id_v) = p; }
  // A guard for the start of an edit: CheckConsistency runs when it goes out of
  // scope, in builds with TARNWICK_CHECK_INVARIANTS.
  auto ConsistencyCheckOnExit(const char* operation) const {
    return Com::CCheckOnExit([this] { return CheckConsistency(); }, operation);
  }

 private:
  // The vertex position from which a new edge leaving in direction `dir` enters
  // the region it lies in.
  CBRep2D::CItrVertex FindInsertPosition(unsigned id_v, const Com::CVector2D& dir) const;
  // 0.5 * (p_start x p_end) + curve segment area of the edge, run forward or back.
  double EdgeAreaTerm(unsigned id_e, bool runs_forward) const;
  // Signed area of the ring at the iterator (0 for a ring with an isolated vertex).
  double RingArea(const CBRep2D::CItrLoop& ring) const;
  // Iterators at the start of each ring of the loop: outer ring first, then holes.
  std::vector<CBRep2D::CItrLoop> RingsOfLoop(unsigned id_l) const;
  // Ray-parity point-in-ring test (outside when every direction is unreliable).
  bool IsPointInRing(const CBRep2D::CItrLoop& ring, const Com::CVector2D& p) const;
  // Where the vertices of ring_a lie with respect to ring_b.
  RingPlacement ClassifyRingVertices(const CBRep2D::CItrLoop& ring_a, const CBRep2D::CItrLoop& ring_b) const;
  // True when a line edge joins the two vertices (either way round).
  bool HasLineBetween(unsigned id_v_1, unsigned id_v_2) const;
  // After a new edge split loop id_l_host and made loop id_l_new: moves every hole
  // of the host whose vertices all lie inside the new loop's outer ring into the
  // new loop, except the host's outer ring and ring id_ring_skip (the ring on the
  // new edge's other side).
  void MoveEnclosedHoles(unsigned id_l_host, unsigned id_l_new, unsigned id_ring_skip);
  // True when the edge-order check (LOOP_EDGE_ORDER) of ValidateLoop fails anywhere on the loop.
  bool HasBrokenEdgeOrder(unsigned id_l) const;
  // Tangent of the edge where it leaves vertex id_v.
  Com::CVector2D TangentLeaving(unsigned id_e, bool starts_here) const;

  CIdObjectSet<CCadLoop2D> loop_set;
  // Edge records; their end coordinates are a cache refreshed by GetEdge.
  mutable CIdObjectSet<CCadEdge2D> edge_set;
  CIdObjectSet<Com::CVector2D> vertex_set;
  CBRep2D brep;
};

}  // namespace Cad

#endif
