// CCadObj2D: areas, containment, crossing and loop validity.
#include <algorithm>
#include <cmath>

#include "cad/CadObj2D.h"
#include "cad/GeomUtil.h"

using CadGeom::Cross;
using CadGeom::TurnSign;
using Com::CVector2D;

namespace Cad {

namespace {

// Directions of the point-in-ring rays: angle i * 3.14 / 29, i = 1 ... 28.
const double kRayAngleStep = 0.10827586206896551;
const int kRayCount = 28;

// Calls visit(itr, id_e, forward) at every edge of the rings, ring by ring in walk
// order, passing over isolated vertices. Stops at the first visit that returns true,
// and returns true then; false when every visit returned false.
template <class Visit>
bool AnyEdgeOfRings(const std::vector<CBRep2D::CItrLoop>& rings, Visit visit) {
  for (const CBRep2D::CItrLoop& ring : rings) {
    CBRep2D::CItrLoop itr = ring;
    for (itr.Begin(); !itr.IsEnd(); ++itr) {
      unsigned id_e;
      bool forward;
      if (!itr.CurrentEdge(id_e, forward)) continue;
      if (visit(itr, id_e, forward)) return true;
    }
  }
  return false;
}

}  // namespace

double CCadObj2D::EdgeAreaTerm(unsigned id_e, bool runs_forward) const {
  const CCadEdge2D& edge = GetEdge(id_e);
  const double term = 0.5 * Cross(edge.p_start, edge.p_end) + edge.GetSegmentArea();
  return runs_forward ? term : -term;
}

std::vector<CBRep2D::CItrLoop> CCadObj2D::RingsOfLoop(unsigned id_l) const {
  std::vector<CBRep2D::CItrLoop> rings;
  CBRep2D::CItrLoop itr(brep, id_l);
  if (!itr.IsValid()) return rings;
  do {
    rings.push_back(itr);
  } while (itr.NextRing());
  return rings;
}

double CCadObj2D::RingArea(const CBRep2D::CItrLoop& ring) const {
  CBRep2D::CItrLoop itr = ring;
  double area = 0.0;
  for (itr.Begin(); !itr.IsEnd(); ++itr) {
    unsigned id_e;
    bool forward;
    if (!itr.CurrentEdge(id_e, forward)) return 0.0;  // an isolated vertex
    area += EdgeAreaTerm(id_e, forward);
  }
  return area;
}

bool CCadObj2D::IsPointInRing(const CBRep2D::CItrLoop& ring, const CVector2D& p) const {
  // 1. A ring of straight edges: the parity of the crossings of the ray from p
  // towards +x, counted exactly with the half-open rule (an edge counts when one
  // end lies strictly above p and the other not), so a ray through a vertex is
  // counted once. A point on the ring is not inside.
  {
    CBRep2D::CItrLoop itr = ring;
    bool all_lines = true;
    bool inside = false;
    for (itr.Begin(); !itr.IsEnd() && all_lines; ++itr) {
      unsigned id_e;
      bool forward;
      if (!itr.CurrentEdge(id_e, forward)) return false;  // a ring holding an isolated vertex
      const CCadEdge2D& edge = GetEdge(id_e);
      if (edge.curve_type != CURVE_LINE) {
        all_lines = false;
        break;
      }
      const CVector2D& a = edge.p_start;
      const CVector2D& b = edge.p_end;
      if (Com::IsOnSegment(p, a, b)) return false;
      if ((a.y > p.y) != (b.y > p.y)) {
        // The edge crosses the line y = p.y; it crosses the ray when p lies on
        // the side of a -> b that the upward-running edge has on its left.
        const Com::Sign side = Com::Orient2d(a, b, p);
        if ((b.y > a.y) == (side == Com::SIGN_POSITIVE)) inside = !inside;
      }
    }
    if (all_lines) return inside;
  }
  // 2. Curved edges: rays in several directions until one can be counted.
  for (int i = 1; i <= kRayCount; ++i) {
    const double angle = i * kRayAngleStep;
    const CVector2D dir(std::sin(angle), std::cos(angle));
    CBRep2D::CItrLoop itr = ring;
    int total = 0;
    bool reliable = true;
    for (itr.Begin(); !itr.IsEnd(); ++itr) {
      unsigned id_e;
      bool forward;
      if (!itr.CurrentEdge(id_e, forward)) return false;  // a ring holding an isolated vertex
      const int count = GetEdge(id_e).CountRayCrossings(p, dir);
      if (count < 0) {
        reliable = false;
        break;
      }
      total += count;
    }
    if (reliable) return total % 2 == 1;
  }
  return false;
}

bool CCadObj2D::IsPointInLoop(unsigned id_l, const CVector2D& p) const {
  if (!loop_set.IsId(id_l)) return false;
  const std::vector<CBRep2D::CItrLoop> rings = RingsOfLoop(id_l);
  if (rings.empty() || !IsPointInRing(rings[0], p)) return false;
  for (unsigned k = 1; k < rings.size(); ++k) {
    if (IsPointInRing(rings[k], p)) return false;
  }
  return true;
}

RingPlacement CCadObj2D::ClassifyRingVertices(const CBRep2D::CItrLoop& ring_a, const CBRep2D::CItrLoop& ring_b) const {
  CBRep2D::CItrLoop itr = ring_a;
  bool first = true;
  bool inside = false;
  for (itr.Begin(); !itr.IsEnd(); ++itr) {
    const bool in = IsPointInRing(ring_b, vertex_set.GetObj(itr.CurrentVertex()));
    if (first) {
      inside = in;
      first = false;
    } else if (in != inside) {
      return RING_STRADDLES;
    }
  }
  return inside ? RING_ALL_INSIDE : RING_ALL_OUTSIDE;
}

bool CCadObj2D::LoopHasCrossing(unsigned id_l) const {
  std::vector<unsigned> edge_ids;
  if (loop_set.IsId(id_l)) {
    AnyEdgeOfRings(RingsOfLoop(id_l), [&](const CBRep2D::CItrLoop& itr, unsigned id_e, bool forward) {
      if (!forward && itr.BothSidesInRing()) return false;  // met twice in this ring
      edge_ids.push_back(id_e);
      return false;
    });
  } else {
    edge_ids = edge_set.GetIds();
  }
  // Boxes once per edge, then a sweep along x: only pairs whose boxes overlap in x
  // (closed intervals) reach the pair test, which checks the boxes in full.
  struct Entry {
    const CCadEdge2D* edge;
    double x_min, x_max;
  };
  std::vector<Entry> entries;
  entries.reserve(edge_ids.size());
  for (unsigned id_e : edge_ids) {
    const CCadEdge2D& edge = GetEdge(id_e);
    if (edge.IsSelfCrossing()) return true;
    double x_min, x_max, y_min, y_max;
    edge.EdgeBoundingBox(x_min, x_max, y_min, y_max);
    entries.push_back({&edge, x_min, x_max});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.x_min < b.x_min; });
  for (unsigned i = 0; i < entries.size(); ++i) {
    for (unsigned j = i + 1; j < entries.size() && entries[j].x_min <= entries[i].x_max; ++j) {
      if (AreEdgesCrossing(*entries[i].edge, *entries[j].edge)) return true;
    }
  }
  return false;
}

CVector2D CCadObj2D::TangentLeaving(unsigned id_e, bool starts_here) const {
  return GetEdge(id_e).GetTangent(starts_here);
}

bool CCadObj2D::HasBrokenEdgeOrder(unsigned id_l) const {
  return AnyEdgeOfRings(RingsOfLoop(id_l), [&](const CBRep2D::CItrLoop& itr, unsigned id_e, bool forward) {
    const unsigned id_m = itr.CurrentVertex();
    const unsigned id_o = itr.VertexAtEdgeEnd();
    const CVector2D w = TangentLeaving(id_e, forward);
    // Does w fall strictly inside a sector at m that is bounded by other edges?
    CBRep2D::CItrVertex around(brep, id_m);
    for (; !around.IsEnd(); ++around) {
      unsigned id_ahead, id_behind;
      bool ahead_starts, behind_starts;
      if (!around.EdgeAfter(id_ahead, ahead_starts) || !around.EdgeBefore(id_behind, behind_starts)) continue;
      const CCadEdge2D& ahead = GetEdge(id_ahead);
      const unsigned far_ahead = ahead_starts ? ahead.id_v_end : ahead.id_v_start;
      const CCadEdge2D& behind = GetEdge(id_behind);
      const unsigned far_behind = behind_starts ? behind.id_v_end : behind.id_v_start;
      if (far_ahead == id_o || far_behind == id_o) continue;
      const CVector2D f_a = TangentLeaving(id_ahead, ahead_starts);
      const CVector2D f_b = TangentLeaving(id_behind, behind_starts);
      const Com::Sign sector = TurnSign(f_a, f_b);
      if (sector > 0 && TurnSign(f_a, w) > 0 && TurnSign(w, f_b) > 0) return true;
      if (sector < 0 && (TurnSign(f_a, w) > 0 || TurnSign(w, f_b) > 0)) return true;
    }
    return false;
  });
}

LoopValidity CCadObj2D::ValidateLoop(unsigned id_l) const {
  // 1. Crossing edges.
  if (LoopHasCrossing(id_l)) return LOOP_EDGES_CROSS;
  if (!loop_set.IsId(id_l)) return LOOP_VALID;
  const std::vector<CBRep2D::CItrLoop> rings = RingsOfLoop(id_l);
  // 2. Ring types and orientation: the outer ring a genuine counter-clockwise ring,
  // genuine holes clockwise.
  for (unsigned k = 0; k < rings.size(); ++k) {
    const RingType type = rings[k].LoopUseType();
    const double area = RingArea(rings[k]);
    if (k == 0 && (type != RING_GENUINE || area < 0.0)) return LOOP_RING_ORIENTATION;
    if (k > 0 && type == RING_GENUINE && area > 0.0) return LOOP_RING_ORIENTATION;
  }
  // 3. Holes inside the outer ring.
  for (unsigned k = 1; k < rings.size(); ++k) {
    if (ClassifyRingVertices(rings[k], rings[0]) != RING_ALL_INSIDE) return LOOP_HOLE_OUTSIDE;
  }
  // 4. Holes outside each other.
  for (unsigned i = 1; i < rings.size(); ++i) {
    for (unsigned j = 1; j < rings.size(); ++j) {
      if (i != j && ClassifyRingVertices(rings[i], rings[j]) != RING_ALL_OUTSIDE) return LOOP_HOLES_OVERLAP;
    }
  }
  // 5. Edge order around the loop's vertices.
  if (HasBrokenEdgeOrder(id_l)) return LOOP_EDGE_ORDER;
  return LOOP_VALID;
}

}  // namespace Cad
