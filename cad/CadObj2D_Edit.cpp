// CCadObj2D: adding and removing vertices, edges and polygons.
#include <map>

#include "cad/CadObj2D.h"
#include "cad/GeomUtil.h"
#include "com/Assert.h"

using CadGeom::Cross;
using CadGeom::Normalized;
using CadGeom::TurnSign;
using Com::CVector2D;

namespace Cad {

CBRep2D::CItrVertex CCadObj2D::FindInsertPosition(unsigned id_v, const CVector2D& dir) const {
  CBRep2D::CItrVertex itr(brep, id_v);
  if (itr.EdgeCount() <= 1) return itr;
  const CVector2D d = Normalized(dir);
  for (CBRep2D::CItrVertex cur = itr; !cur.IsEnd(); ++cur) {
    unsigned id_ahead, id_behind;
    bool ahead_starts, behind_starts;
    cur.EdgeAfter(id_ahead, ahead_starts);
    cur.EdgeBefore(id_behind, behind_starts);
    const CVector2D b = TangentLeaving(id_ahead, ahead_starts);
    const CVector2D a = TangentLeaving(id_behind, behind_starts);
    // The region runs counter-clockwise from the edge ahead (b) to the edge behind (a).
    if (TurnSign(b, a) > 0) {
      if (TurnSign(b, d) > 0 && TurnSign(d, a) > 0) return cur;
    } else {
      if (TurnSign(b, d) > 0 || TurnSign(d, a) > 0) return cur;
    }
  }
  return itr;
}

// ---------------------------------------------------------------------------
// Vertices

unsigned CCadObj2D::InsertVertex(CadElemKind kind, unsigned id, const CVector2D& point) {
  const auto check = ConsistencyCheckOnExit("CCadObj2D::InsertVertex");
  if (brep.NewVertexId() > kMaxElementId || !CadGeom::IsFinitePoint(point)) return 0;
  if (kind == CAD_NONE || id == 0) {
    const unsigned id_v = brep.AddVertexInLoop(0);
    const unsigned stored = vertex_set.AddObj(point, static_cast<int>(id_v));
    TARNWICK_ASSERT_CMP(stored, ==, id_v);
    return id_v;
  }
  if (kind == CAD_LOOP) {
    if (!loop_set.IsId(id) || !IsPointInLoop(id, point)) return 0;
    const unsigned id_v = brep.AddVertexInLoop(id);
    const unsigned stored = vertex_set.AddObj(point, static_cast<int>(id_v));
    TARNWICK_ASSERT_CMP(stored, ==, id_v);
    return id_v;
  }
  if (kind == CAD_EDGE) {
    if (!edge_set.IsId(id)) return 0;
    if (brep.NewEdgeId() > kMaxElementId) return 0;
    const CVector2D q = GetEdge(id).GetNearestPoint(point);
    const CCadEdge2D& old_edge = GetEdge(id);
    const double min_gap = CadGeom::kInsertEndRelative * old_edge.GetLength();
    if (Com::SquareDistance(q, old_edge.p_start) <= min_gap * min_gap ||
        Com::SquareDistance(q, old_edge.p_end) <= min_gap * min_gap) {
      return 0;
    }
    // From here on the model changes.
    unsigned id_e_new = 0;
    const unsigned id_v = brep.AddVertexOnEdge(id, id_e_new);
    TARNWICK_ASSERT_CMP(id_v, !=, 0);
    const unsigned stored_v = vertex_set.AddObj(q, static_cast<int>(id_v));
    TARNWICK_ASSERT_CMP(stored_v, ==, id_v);
    CCadEdge2D& first = edge_set.GetObj(id);
    CCadEdge2D second;
    first.SplitGeometryAt(q, second);
    first.id_v_end = id_v;
    second.id_v_start = id_v;
    const unsigned stored_e = edge_set.AddObj(second, static_cast<int>(id_e_new));
    TARNWICK_ASSERT_CMP(stored_e, ==, id_e_new);
    return id_v;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Edges

unsigned CCadObj2D::LinkVerticesByLine(unsigned id_v_1, unsigned id_v_2) {
  return LinkVertices(CCadEdge2D(id_v_1, id_v_2));
}

bool CCadObj2D::HasLineBetween(unsigned id_v_1, unsigned id_v_2) const {
  for (CBRep2D::CItrVertex around(brep, id_v_1); !around.IsEnd(); ++around) {
    unsigned id_e;
    bool starts_here;
    if (!around.EdgeAfter(id_e, starts_here)) continue;
    const CCadEdge2D& other = GetEdge(id_e);
    const unsigned far = starts_here ? other.id_v_end : other.id_v_start;
    if (far == id_v_2 && other.curve_type == CURVE_LINE) return true;
  }
  return false;
}

void CCadObj2D::MoveEnclosedHoles(unsigned id_l_host, unsigned id_l_new, unsigned id_ring_skip) {
  const std::vector<CBRep2D::CItrLoop> new_rings = RingsOfLoop(id_l_new);
  // Each move changes the host's rings, so the look-through starts again after it.
  bool moved = true;
  while (moved) {
    moved = false;
    for (const CBRep2D::CItrLoop& ring : RingsOfLoop(id_l_host)) {
      if (ring.IsOuterRing() || ring.RingId() == id_ring_skip) continue;
      if (ClassifyRingVertices(ring, new_rings[0]) != RING_ALL_INSIDE) continue;
      brep.MoveHoleToLoop(ring, id_l_new);
      moved = true;
      break;
    }
  }
}

unsigned CCadObj2D::LinkVertices(const CCadEdge2D& edge_in) {
  const auto check = ConsistencyCheckOnExit("CCadObj2D::LinkVertices");
  // 1. Two distinct existing vertices.
  const unsigned id_vs = edge_in.id_v_start;
  const unsigned id_ve = edge_in.id_v_end;
  if (!vertex_set.IsId(id_vs) || !vertex_set.IsId(id_ve) || id_vs == id_ve) return 0;
  // 2. No second line between the same two vertices.
  if (edge_in.curve_type == CURVE_LINE && HasLineBetween(id_vs, id_ve)) return 0;
  // 3. The curve itself must not cross itself.
  CCadEdge2D edge = edge_in;
  edge.p_start = vertex_set.GetObj(id_vs);
  edge.p_end = vertex_set.GetObj(id_ve);
  if (edge.IsSelfCrossing()) return 0;
  // 4. The regions the edge enters at both ends must be one loop.
  const CBRep2D::CItrVertex itr_s = FindInsertPosition(id_vs, edge.GetTangent(true));
  const CBRep2D::CItrVertex itr_e = FindInsertPosition(id_ve, edge.GetTangent(false));
  if (itr_s.CurrentLoop() != itr_e.CurrentLoop()) return 0;
  const unsigned id_l_host = itr_s.CurrentLoop();
  // Ids the edit needs must be ones the record sets can store.
  if (brep.NewEdgeId() > kMaxElementId) return 0;
  if (brep.LinkMakesLoop(itr_s, itr_e) && brep.NewLoopId() > kMaxElementId) return 0;
  // 5. Which side the new loop lies on, when the edge closes a ring.
  bool is_left = false;
  if (itr_s.OnSameRing(itr_e) && (!itr_s.IsOuterRing() || id_l_host == 0)) {
    double area = 0.5 * Cross(edge.p_start, edge.p_end) + edge.GetSegmentArea();
    for (const auto& step : brep.GetEdgesAlongRing(itr_s, itr_e)) area += EdgeAreaTerm(step.first, step.second);
    is_left = area > 0.0;
  }
  // 6. From here on the model changes.
  const unsigned id_e = brep.LinkVertices(itr_s, itr_e, is_left);
  if (id_e == 0) return 0;
  const unsigned stored = edge_set.AddObj(edge, static_cast<int>(id_e));
  TARNWICK_ASSERT_CMP(stored, ==, id_e);
  // 7. No new loop.
  unsigned id_l_left = 0, id_l_right = 0;
  brep.LoopsOfEdge(id_e, id_l_left, id_l_right);
  if (id_l_left == id_l_right) return id_e;
  // 8. A new loop: holes of the host that now lie inside it move in.
  const unsigned id_l_new = is_left ? id_l_left : id_l_right;
  if (loop_set.IsId(id_l_host)) {
    MoveEnclosedHoles(id_l_host, id_l_new, brep.LoopIteratorAtEdge(id_e, !is_left).RingId());
  } else if (LoopHasCrossing(id_l_new)) {
    brep.RemoveLoopId(id_l_new);
    return id_e;
  }
  // 9. The new loop's record.
  const CCadLoop2D record = loop_set.IsId(id_l_host) ? loop_set.GetObj(id_l_host) : CCadLoop2D();
  const unsigned stored_l = loop_set.AddObj(record, static_cast<int>(id_l_new));
  TARNWICK_ASSERT_CMP(stored_l, ==, id_l_new);
  return id_e;
}

// ---------------------------------------------------------------------------
// Polygons

unsigned CCadObj2D::AddPolygonLoop(const std::vector<CVector2D>& points, unsigned id_l_parent) {
  const auto check = ConsistencyCheckOnExit("CCadObj2D::AddPolygonLoop");
  // 1-2. Enough points, and a polygon that does not cross itself.
  const unsigned n = static_cast<unsigned>(points.size());
  if (n < 3) return 0;
  for (const CVector2D& p : points)
    if (!CadGeom::IsFinitePoint(p)) return 0;  // would pass every crossing and orientation test
  {
    std::vector<CCadEdge2D> candidate;
    for (unsigned i = 0; i < n; ++i) {
      CCadEdge2D edge(i, (i + 1) % n);
      edge.p_start = points[i];
      edge.p_end = points[(i + 1) % n];
      candidate.push_back(edge);
    }
    if (IsPolygonSelfCrossing(candidate)) return 0;
    // Nor any edge already in the model. Candidate vertex ids are kept clear of the
    // model's ids so that no end counts as shared.
    for (CCadEdge2D& edge : candidate) {
      edge.id_v_start = ~0u - edge.id_v_start;
      edge.id_v_end = ~0u - edge.id_v_end;
    }
    for (unsigned id_e : edge_set.GetIds()) {
      const CCadEdge2D& existing = GetEdge(id_e);
      for (const CCadEdge2D& edge : candidate) {
        if (AreEdgesCrossing(edge, existing)) return 0;
      }
    }
  }
  // Any failure below restores this copy, so the model is exactly as before.
  const CIdObjectSet<CCadLoop2D> saved_loops = loop_set;
  const CIdObjectSet<CCadEdge2D> saved_edges = edge_set;
  const CIdObjectSet<CVector2D> saved_vertices = vertex_set;
  const CBRep2D saved_brep = brep;
  auto restore = [&]() {
    loop_set = saved_loops;
    edge_set = saved_edges;
    vertex_set = saved_vertices;
    brep = saved_brep;
    return 0u;
  };
  // 3. The vertices.
  std::vector<unsigned> vertex_ids;
  for (const CVector2D& p : points) {
    const unsigned id_v = InsertVertex(CAD_LOOP, id_l_parent, p);
    if (id_v == 0) return restore();
    vertex_ids.push_back(id_v);
  }
  // 4-5. The edges, the closing one last.
  unsigned id_e_last = 0;
  for (unsigned i = 0; i < n; ++i) {
    id_e_last = LinkVerticesByLine(vertex_ids[i], vertex_ids[(i + 1) % n]);
    if (id_e_last == 0) return restore();
  }
  unsigned id_l_left = 0, id_l_right = 0;
  LoopsOfEdge(id_l_left, id_l_right, id_e_last);
  const unsigned id_l_new = (id_l_left == id_l_parent) ? id_l_right : id_l_left;
  // No loop (it crossed edges of the outside), or one that makes the parent or
  // itself invalid: refused as a whole.
  if (id_l_new == 0 || id_l_new == id_l_parent || !loop_set.IsId(id_l_new)) return restore();
  if (ValidateLoop(id_l_new) != LOOP_VALID) return restore();
  if (loop_set.IsId(id_l_parent) && ValidateLoop(id_l_parent) != LOOP_VALID) return restore();
  return id_l_new;
}

// ---------------------------------------------------------------------------
// Removal

bool CCadObj2D::DeleteElement(CadElemKind kind, unsigned id) {
  const auto check = ConsistencyCheckOnExit("CCadObj2D::DeleteElement");
  if (!HasElement(kind, id)) return false;
  if (kind == CAD_EDGE) {
    unsigned id_l_left = 0, id_l_right = 0;
    brep.LoopsOfEdge(id, id_l_left, id_l_right);
    // Whether the ring that a bridge removal cuts off becomes the loop's outer ring.
    bool swap_outer_ring = false;
    const CBRep2D::CItrLoop left_side = brep.LoopIteratorAtEdge(id, true);
    const CBRep2D::CItrLoop right_side = brep.LoopIteratorAtEdge(id, false);
    if (left_side.RingId() == right_side.RingId() && left_side.IsOuterRing() && left_side.CurrentLoop() != 0) {
      unsigned id_vs = 0, id_ve = 0;
      brep.VerticesOfEdge(id, id_vs, id_ve);
      if (CBRep2D::CItrVertex(brep, id_vs).EdgeCount() > 1 && CBRep2D::CItrVertex(brep, id_ve).EdgeCount() > 1) {
        const auto far_side = brep.GetEdgesOtherSide(id);
        std::map<unsigned, int> uses;
        for (const auto& step : far_side) ++uses[step.first];
        bool is_tree = true;
        for (const auto& use : uses) is_tree = is_tree && use.second == 2;
        if (is_tree) {
          swap_outer_ring = true;
        } else {
          double area = 0.0;
          for (const auto& step : far_side) area += EdgeAreaTerm(step.first, step.second);
          swap_outer_ring = area < 0.0;
        }
      }
    }
    if (!brep.RemoveEdge(id, swap_outer_ring)) return false;
    edge_set.RemoveObj(id);
    for (unsigned id_l : {id_l_left, id_l_right}) {
      if (id_l != 0 && !brep.HasElement(CAD_LOOP, id_l) && loop_set.IsId(id_l)) loop_set.RemoveObj(id_l);
    }
    return true;
  }
  if (kind == CAD_VERTEX) {
    CBRep2D::CItrVertex around(brep, id);
    const unsigned edge_count = around.EdgeCount();
    if (edge_count == 0) {
      if (!brep.RemoveVertex(id)) return false;
      vertex_set.RemoveObj(id);
      return true;
    }
    if (edge_count != 2) return false;
    // The joined edge: the edge behind, reaching on to the far end of the edge ahead.
    unsigned id_ahead, id_behind;
    bool ahead_starts, behind_starts;
    around.EdgeAfter(id_ahead, ahead_starts);
    around.EdgeBefore(id_behind, behind_starts);
    const CCadEdge2D behind = GetEdge(id_behind);
    const CCadEdge2D ahead = GetEdge(id_ahead);
    CCadEdge2D joined = behind_starts ? behind.Reversed() : behind;  // ends at the vertex
    joined.MergeGeometry(ahead_starts ? ahead : ahead.Reversed());   // starts at the vertex
    if (behind_starts) joined = joined.Reversed();
    if (joined.IsSelfCrossing()) return false;
    for (unsigned id_e : edge_set.GetIds()) {
      if (id_e == id_ahead || id_e == id_behind) continue;
      if (AreEdgesCrossing(joined, GetEdge(id_e))) return false;
    }
    if (!brep.RemoveVertex(id)) return false;
    edge_set.RemoveObj(id_ahead);
    edge_set.GetObj(id_behind) = joined;
    vertex_set.RemoveObj(id);
    return true;
  }
  return false;
}

}  // namespace Cad
