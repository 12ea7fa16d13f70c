/*
 * Moves vertices, edges and whole loops by trial: the new coordinates go straight into the model,
 * the affected loops are validated there, and the saved coordinates go back if one fails. Only
 * coordinates change, so topology iterators stay usable throughout, and edge ends follow because
 * GetEdge refreshes them from the vertices. Each move must therefore save positions before its
 * first write and validate only after its last.
 */
#include "cad/CadObj2D_Move.h"

#include <map>
#include <set>

#include "cad/GeomUtil.h"

using CadGeom::IsFinitePoint;
using Com::CVector2D;

namespace Cad {

CCadObj2D_Move::~CCadObj2D_Move() {}

bool CCadObj2D_Move::PlaceVertex(unsigned id_v, const CVector2D& position) {
  const auto check = ConsistencyCheckOnExit("CCadObj2D_Move::PlaceVertex");
  // 1-2. Remember, then move. A position that is no number would pass every
  // comparison of the validity checks, so it is refused first.
  if (!HasElement(CAD_VERTEX, id_v) || !IsFinitePoint(position)) return false;
  // A copy, since VertexPosition returns a reference and the next line overwrites the stored
  // point.
  const CVector2D old_position = VertexPosition(id_v);
  SetVertexCoord(id_v, position);
  CBRep2D::CItrVertex around(BRep(), id_v);
  // 3. A free vertex must stay inside its loop.
  if (around.EdgeCount() == 0) {
    const unsigned id_l = around.CurrentLoop();
    // The vertex's own ring does not count as a hole here, because IsPointInRing returns false for
    // a ring holding an isolated vertex.
    if (HasElement(CAD_LOOP, id_l) && !IsPointInLoop(id_l, position)) {
      SetVertexCoord(id_v, old_position);
      return false;
    }
    return true;
  }
  // 4. Every loop around the vertex must stay valid.
  for (; !around.IsEnd(); ++around) {
    const unsigned id_l = around.CurrentLoop();
    if (HasElement(CAD_LOOP, id_l) && ValidateLoop(id_l) != LOOP_VALID) {
      SetVertexCoord(id_v, old_position);
      return false;
    }
  }
  return true;
}

bool CCadObj2D_Move::ShiftEdge(unsigned id_e, const CVector2D& displacement) {
  const auto check = ConsistencyCheckOnExit("CCadObj2D_Move::ShiftEdge");
  unsigned id_vs = 0, id_ve = 0;
  if (!VerticesOfEdge(id_vs, id_ve, id_e)) return false;
  const CVector2D old_start = VertexPosition(id_vs);
  const CVector2D old_end = VertexPosition(id_ve);
  // Both sums are tested before either vertex is written, so this return has nothing to restore.
  if (!IsFinitePoint(old_start + displacement) || !IsFinitePoint(old_end + displacement)) return false;
  SetVertexCoord(id_vs, old_start + displacement);
  SetVertexCoord(id_ve, old_end + displacement);
  unsigned id_l_left = 0, id_l_right = 0;
  LoopsOfEdge(id_l_left, id_l_right, id_e);
  const bool left_bad = HasElement(CAD_LOOP, id_l_left) && ValidateLoop(id_l_left) != LOOP_VALID;
  const bool right_bad = !left_bad && HasElement(CAD_LOOP, id_l_right) && ValidateLoop(id_l_right) != LOOP_VALID;
  if (left_bad || right_bad) {
    SetVertexCoord(id_vs, old_start);
    SetVertexCoord(id_ve, old_end);
    return false;
  }
  return true;
}

bool CCadObj2D_Move::ShiftLoop(unsigned id_l, const CVector2D& displacement) {
  const auto check = ConsistencyCheckOnExit("CCadObj2D_Move::ShiftLoop");
  if (!HasElement(CAD_LOOP, id_l) || !IsFinitePoint(displacement)) return false;
  // 1. Move each vertex of the loop once; collect the loops on both sides of its edges.
  std::map<unsigned, CVector2D> old_positions;
  std::set<unsigned> touched_loops;
  CBRep2D::CItrLoop itr(BRep(), id_l);
  do {
    for (itr.Begin(); !itr.IsEnd(); ++itr) {
      const unsigned id_v = itr.CurrentVertex();
      // A walk can meet a vertex twice, for example where an edge has the same ring on both sides.
      // Without this test, a shift of (1, 0) would take x = 2 to 4 instead of 3, and the saved
      // position would be lost.
      if (old_positions.count(id_v) != 0) continue;
      const CVector2D moved = VertexPosition(id_v) + displacement;
      if (!IsFinitePoint(moved)) {  // pushed out of the representable range
        // Finite terms can still overflow when added. The map holds just the vertices moved so
        // far; the current one is still untouched.
        for (const auto& entry : old_positions) SetVertexCoord(entry.first, entry.second);
        return false;
      }
      old_positions[id_v] = VertexPosition(id_v);
      SetVertexCoord(id_v, moved);
      unsigned id_e;
      bool forward;
      if (itr.CurrentEdge(id_e, forward) && HasElement(CAD_EDGE, id_e)) {
        unsigned id_l_left = 0, id_l_right = 0;
        LoopsOfEdge(id_l_left, id_l_right, id_e);
        // Loops across the edge are collected too, as the shift reshapes them as well.
        touched_loops.insert(id_l_left);
        touched_loops.insert(id_l_right);
      }
    }
  } while (itr.NextRing());
  // 2. Every touched loop must stay valid.
  for (unsigned id_touched : touched_loops) {
    if (HasElement(CAD_LOOP, id_touched) && ValidateLoop(id_touched) != LOOP_VALID) {
      for (const auto& entry : old_positions) SetVertexCoord(entry.first, entry.second);
      return false;
    }
  }
  return true;
}

}  // namespace Cad
