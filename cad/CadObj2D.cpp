// CCadObj2D: record storage, the ICad2D read-only view and the consistency check.
#include "cad/CadObj2D.h"

#include <cmath>
#include <set>
#include <sstream>

using Com::CVector2D;

namespace Cad {

namespace {

// The ICad2D vertex iterator over a B-rep vertex iterator.
class CItrVertexOfModel : public ICad2D::CItrVertex {
 public:
  CItrVertexOfModel(const CBRep2D& brep, unsigned id_v) : itr(brep, id_v) {}
  void operator++() override { ++itr; }
  void operator++(int) override { ++itr; }
  bool EdgeBefore(unsigned& id_e, bool& is_same_dir) const override { return itr.EdgeBefore(id_e, is_same_dir); }
  bool EdgeAfter(unsigned& id_e, bool& is_same_dir) const override { return itr.EdgeAfter(id_e, is_same_dir); }
  unsigned CurrentLoop() const override { return itr.CurrentLoop(); }
  bool IsEnd() const override { return itr.IsEnd(); }

 private:
  CBRep2D::CItrVertex itr;
};

}  // namespace

CCadObj2D::~CCadObj2D() { Clear(); }

void CCadObj2D::Clear() {
  // The local lives until the function returns, so it is destroyed after all four stores are
  // emptied. They must be cleared together, because CheckConsistency demands the same ids in
  // records and topology.
  const auto check = ConsistencyCheckOnExit("CCadObj2D::Clear");
  loop_set.Clear();
  edge_set.Clear();
  vertex_set.Clear();
  brep.Clear();
}

// ---------------------------------------------------------------------------
// ICad2D

bool CCadObj2D::LoopsOfEdge(unsigned& id_l_left, unsigned& id_l_right, unsigned id_e) const {
  // The argument order differs: the edge id comes last here but first in the B-rep call.
  // VerticesOfEdge below swaps it the same way.
  return brep.LoopsOfEdge(id_e, id_l_left, id_l_right);
}

bool CCadObj2D::VerticesOfEdge(unsigned& id_v_start, unsigned& id_v_end, unsigned id_e) const {
  return brep.VerticesOfEdge(id_e, id_v_start, id_v_end);
}

bool CCadObj2D::HasElement(CadElemKind kind, unsigned id) const {
  switch (kind) {
    case CAD_VERTEX: return vertex_set.IsId(id);
    case CAD_EDGE: return edge_set.IsId(id);
    case CAD_LOOP: return loop_set.IsId(id);
    default: return false;
  }
}

std::vector<unsigned> CCadObj2D::ElementIds(CadElemKind kind) const {
  switch (kind) {
    case CAD_VERTEX: return vertex_set.GetIds();
    case CAD_EDGE: return edge_set.GetIds();
    case CAD_LOOP: return loop_set.GetIds();
    default: return std::vector<unsigned>();
  }
}

bool CCadObj2D::LoopColor(unsigned id_l, double color[3]) const {
  // For an unknown loop the caller's color array is left untouched.
  if (!loop_set.IsId(id_l)) return false;
  const CCadLoop2D& loop = loop_set.GetObj(id_l);
  for (int k = 0; k < 3; ++k) color[k] = loop.color[k];
  return true;
}

bool CCadObj2D::ChangeLoopColor(unsigned id_l, const double color[3]) {
  // Declared before the id check, so it also spans the early return.
  const auto check = ConsistencyCheckOnExit("CCadObj2D::ChangeLoopColor");
  if (!loop_set.IsId(id_l)) return false;
  CCadLoop2D& loop = loop_set.GetObj(id_l);
  for (int k = 0; k < 3; ++k) loop.color[k] = color[k];
  return true;
}

int CCadObj2D::LoopLayer(unsigned id_l) const {
  // Layer 0 is also the answer for an unknown loop id.
  if (!loop_set.IsId(id_l)) return 0;
  return loop_set.GetObj(id_l).layer;
}

double CCadObj2D::LoopArea(unsigned id_l) const {
  if (!loop_set.IsId(id_l)) return 0.0;
  double area = 0.0;
  // The total adds each ring's RingArea as it comes, sign included; a loop without rings gives
  // 0.0.
  for (const CBRep2D::CItrLoop& ring : RingsOfLoop(id_l)) area += RingArea(ring);
  return area;
}

std::unique_ptr<ICad2D::CItrLoop> CCadObj2D::LoopIterator(unsigned id_l) const {
  // The caller owns the new iterator. The B-rep loop iterator already implements the ICad2D
  // interface, whereas the vertex iterator below needs the CItrVertexOfModel wrapper.
  return std::unique_ptr<ICad2D::CItrLoop>(new CBRep2D::CItrLoop(brep, id_l));
}

std::unique_ptr<ICad2D::CItrVertex> CCadObj2D::VertexIterator(unsigned id_v) const {
  return std::unique_ptr<ICad2D::CItrVertex>(new CItrVertexOfModel(brep, id_v));
}

// The id must name an existing edge, as there is no return value to report an unknown one.
CadCurveKind CCadObj2D::EdgeCurveKind(unsigned id_e) const { return edge_set.GetObj(id_e).curve_type; }

bool CCadObj2D::EdgeArcParams(unsigned id_e, bool& arc_on_left, double& arc_center_dist) const {
  if (!edge_set.IsId(id_e)) return false;
  const CCadEdge2D& edge = edge_set.GetObj(id_e);
  // Filled in for every curve kind; the values describe the shape only when EdgeCurveKind says
  // arc.
  arc_on_left = edge.arc_on_left;
  arc_center_dist = edge.arc_center_dist;
  return true;
}

bool CCadObj2D::EdgeDivisionPointsBetween(unsigned id_e, std::vector<CVector2D>& points, int ndiv,
                                          const CVector2D& p_start, const CVector2D& p_end) const {
  if (!edge_set.IsId(id_e)) return false;
  // Divided as if its ends stood there; the stored record keeps the model's ends.
  CCadEdge2D edge = edge_set.GetObj(id_e);
  // Arc centre distance and polyline points are stored relative to the chord, so the shape scales
  // and turns with the new ends. With arc_center_dist 0.5, a chord stretched from 2 to 4 moves the
  // centre from 1 to 2 units off its midpoint.
  edge.p_start = p_start;
  edge.p_end = p_end;
  return edge.DivideIntoPoints(ndiv, points);
}

bool CCadObj2D::EdgeDivisionPoints(unsigned id_e, std::vector<CVector2D>& points, double elen) const {
  if (!edge_set.IsId(id_e)) return false;
  // GetEdge refreshes the cached end points, which GetLength and the division depend on.
  const CCadEdge2D& edge = GetEdge(id_e);
  // Kept when elen is not positive; it selects the curve's own division.
  int ndiv = -1;
  if (elen > 0.0) {
    // Counted in double: a tiny elen must not overflow the int.
    const double parts = std::floor(edge.GetLength() / elen) + 1.0;
    // A length of 10 with elen 3 gives floor(3.33) + 1 = 4 parts. Written as a negated <= so that
    // NaN is refused too, and the cast below only sees values within the limit.
    if (!(parts <= kMaxEdgeDivisions)) {
      points.clear();
      return false;
    }
    ndiv = static_cast<int>(parts);
  }
  return edge.DivideIntoPoints(ndiv, points);
}

bool CCadObj2D::EdgePolylinePoints(unsigned id_e, std::vector<double>& coords) const {
  if (!edge_set.IsId(id_e)) return false;
  // The (t, h) pairs do not depend on the vertex positions, so no refresh through GetEdge is
  // needed.
  coords = edge_set.GetObj(id_e).polyline_coords;
  return true;
}

const CVector2D& CCadObj2D::VertexPosition(unsigned id_v) const { return vertex_set.GetObj(id_v); }

// Topology in brep and positions in vertex_set are the source; the record's ids and end points are
// copied from them on each call. Though const, this writes to the stored record, so a reference
// obtained earlier for the same edge sees the refresh too. The edge must exist.
const CCadEdge2D& CCadObj2D::GetEdge(unsigned id_e) const {
  CCadEdge2D& edge = edge_set.GetObj(id_e);
  unsigned id_v_start = 0, id_v_end = 0;
  brep.VerticesOfEdge(id_e, id_v_start, id_v_end);
  edge.id_v_start = id_v_start;
  edge.id_v_end = id_v_end;
  edge.p_start = vertex_set.GetObj(id_v_start);
  edge.p_end = vertex_set.GetObj(id_v_end);
  return edge;
}

// ---------------------------------------------------------------------------
// Checking

std::string CCadObj2D::CheckConsistency() const {
  // Returns the first problem found, or an empty string when there is none. The topology is
  // checked first because the record ids are then compared with it.
  const std::string brep_report = brep.CheckInvariants();
  if (!brep_report.empty()) return brep_report;
  auto same_ids = [](std::vector<unsigned> a, std::vector<unsigned> b) {
    // Sets make the order irrelevant, and the size test catches repeats: {1, 2, 2} and {1, 2} are
    // equal as sets but differ in size.
    return std::set<unsigned>(a.begin(), a.end()) == std::set<unsigned>(b.begin(), b.end()) && a.size() == b.size();
  };
  if (!same_ids(vertex_set.GetIds(), brep.ElementIds(CAD_VERTEX))) return "vertex records and topology disagree";
  if (!same_ids(edge_set.GetIds(), brep.ElementIds(CAD_EDGE))) return "edge records and topology disagree";
  if (!same_ids(loop_set.GetIds(), brep.ElementIds(CAD_LOOP))) return "loop records and topology disagree";
  for (unsigned id_e : edge_set.GetIds()) {
    // Read directly rather than through GetEdge, so checking does not rewrite the cached ends.
    const CCadEdge2D& edge = edge_set.GetObj(id_e);
    // Relies on line and polyline being the lowest and highest curve kinds; a kind added outside
    // that range would be reported here.
    if (edge.curve_type < CURVE_LINE || edge.curve_type > CURVE_POLYLINE) {
      std::ostringstream why;
      why << "edge " << id_e << " has curve type " << edge.curve_type;
      return why.str();
    }
  }
  return std::string();
}

}  // namespace Cad
