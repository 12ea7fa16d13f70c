#ifndef TARNWICK_CAD_CAD2D_H
#define TARNWICK_CAD_CAD2D_H

#include <memory>
#include <vector>

#include "com/Vector2D.h"

namespace Cad {

// Kinds of CAD element. Loop id 0 is the unbounded outside region.
enum CadElemKind : int {
  CAD_NONE = 0,
  CAD_VERTEX = 1,
  CAD_EDGE = 2,
  CAD_LOOP = 3,
};

// Curve kinds of a CAD edge (EdgeCurveKind).
enum CadCurveKind : int {
  CURVE_LINE = 0,
  CURVE_ARC = 1,
  CURVE_POLYLINE = 2,
};

// ICad2D: the read-only view of a 2D CAD model (vertices with coordinates, edges
// with curve geometry, loops with holes) through which the mesher and the drawers
// read it. Ids are unsigned and 0 means none; a bool result is false for an id not
// in use.
class ICad2D {
 public:
  // Walks the edges and vertices around one loop, ring by ring: first the outer
  // ring (counter-clockwise, loop on the left of every half-edge), then each hole.
  //
  //   for (itr.Begin(); ; ) {                 // standard walk
  //     for (; !itr.IsEnd(); ++itr) { ... }   // one ring
  //     if (!itr.NextRing()) break;
  //   }
  //
  // On an iterator that is not valid (made on an id not in use) queries give 0 or
  // false, steps do nothing, and IsEnd() and RingsDone() are true, so walks end.
  class CItrLoop {
   public:
    virtual ~CItrLoop();
    // Back to the current ring's start half-edge.
    virtual void Begin() = 0;
    // Step to the next half-edge of the ring (both forms are the same step).
    virtual void operator++(int) = 0;
    virtual void operator++() = 0;
    // Edge of the current half-edge and whether the half-edge runs from the
    // edge's start vertex to its end vertex. False for an isolated vertex (no edge).
    virtual bool CurrentEdge(unsigned& id_e, bool& is_same_dir) const = 0;
    // Move to the start of the loop's next ring (hole); false, and RingsDone()
    // true, when there is none.
    virtual bool NextRing() = 0;
    virtual bool RingsDone() const = 0;
    // Vertex where the current half-edge starts.
    virtual unsigned CurrentVertex() const = 0;
    // Vertex where the current half-edge ends (start of the next half-edge).
    virtual unsigned VertexAtEdgeEnd() const = 0;
    // Vertex where the previous half-edge starts.
    virtual unsigned VertexBefore() const = 0;
    // True once the walk is back at the ring's start after at least one step.
    virtual bool IsEnd() const = 0;
  };

  // Turns around one vertex through its incident edges, counter-clockwise. At each
  // position the "edge after" leaves the vertex and the "edge before" is the next
  // one clockwise; the region between them (counter-clockwise from after to before)
  // is CurrentLoop(). For an isolated vertex there is one position and no edge.
  // On an iterator that is not valid queries give 0 or false and IsEnd() is true.
  class CItrVertex {
   public:
    virtual ~CItrVertex();
    // Step to the next edge counter-clockwise (both forms are the same step).
    virtual void operator++() = 0;
    virtual void operator++(int) = 0;
    // Edge before this position; is_same_dir true when the edge starts at this vertex.
    virtual bool EdgeBefore(unsigned& id_e, bool& is_same_dir) const = 0;
    // Edge after this position; is_same_dir true when the edge starts at this vertex.
    virtual bool EdgeAfter(unsigned& id_e, bool& is_same_dir) const = 0;
    // Loop of the region at this position (0 for the outside).
    virtual unsigned CurrentLoop() const = 0;
    // True once the turn is back at its first position after at least one step.
    virtual bool IsEnd() const = 0;
  };

  virtual ~ICad2D();

  // TOPOLOGY

  // Loops on the left and right of the edge (0 for the outside).
  virtual bool LoopsOfEdge(unsigned& id_l_left, unsigned& id_l_right, unsigned id_e) const = 0;
  // Start and end vertex of the edge.
  virtual bool VerticesOfEdge(unsigned& id_v_start, unsigned& id_v_end, unsigned id_e) const = 0;
  // Whether the id is in use for that kind (CAD_VERTEX, CAD_EDGE, CAD_LOOP); false
  // for other kinds.
  virtual bool HasElement(CadElemKind kind, unsigned id) const = 0;
  // Ids of that kind in set order (insertion order); empty for other kinds.
  virtual std::vector<unsigned> ElementIds(CadElemKind kind) const = 0;

  // LOOP ATTRIBUTES

  // Colour of the loop: red, green, blue in 0...1.
  virtual bool LoopColor(unsigned id_l, double color[3]) const = 0;
  // Drawing layer of the loop (higher is drawn on top); 0 for an id not in use.
  virtual int LoopLayer(unsigned id_l) const = 0;
  // Net signed area of the loop: outer ring minus holes (curve segments included).
  virtual double LoopArea(unsigned id_l) const = 0;

  // ITERATORS (the caller owns the result, never null; for an id not in use the
  // iterator is not valid and its walk is empty)

  virtual std::unique_ptr<CItrLoop> LoopIterator(unsigned id_l) const = 0;
  virtual std::unique_ptr<CItrVertex> VertexIterator(unsigned id_v) const = 0;

  // EDGE GEOMETRY

  // CURVE_LINE, CURVE_ARC or CURVE_POLYLINE. The id must be in use.
  virtual CadCurveKind EdgeCurveKind(unsigned id_e) const = 0;
  // Arc parameters: whether the arc lies left of its chord, and the signed centre
  // offset from the chord midpoint along the left normal, in chord lengths.
  virtual bool EdgeArcParams(unsigned id_e, bool& arc_on_left, double& arc_center_dist) const = 0;
  // The ndiv - 1 interior points dividing the edge into ndiv parts, start to end,
  // as if its ends stood at p_start and p_end (ndiv <= 0: the curve's own division).
  virtual bool EdgeDivisionPointsBetween(unsigned id_e, std::vector<Com::CVector2D>& points, int ndiv,
                                         const Com::CVector2D& p_start, const Com::CVector2D& p_end) const = 0;
  // Interior division points for parts of about length elen (floor(length/elen) + 1
  // parts); elen <= 0 gives the curve's own division. False (points empty) for an
  // unknown edge or more than kMaxEdgeDivisions parts.
  virtual bool EdgeDivisionPoints(unsigned id_e, std::vector<Com::CVector2D>& points, double elen) const = 0;
  // More parts than this for one edge means an element length out of all proportion.
  static constexpr int kMaxEdgeDivisions = 1 << 20;
  // Interior points of a polyline as (t, h) pairs in chord coordinates; empty otherwise.
  virtual bool EdgePolylinePoints(unsigned id_e, std::vector<double>& coords) const = 0;

  // VERTEX GEOMETRY

  // Coordinates of the vertex. The id must be in use.
  virtual const Com::CVector2D& VertexPosition(unsigned id_v) const = 0;
};

}  // namespace Cad

#endif
