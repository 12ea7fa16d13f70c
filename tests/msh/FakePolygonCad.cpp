/*
 * Answers CAD queries for a single polygon from one list of vertices. Ids start at 1, and an edge
 * has the number of its start vertex, so NextVertex and PrevVertex step through both. The two
 * iterators hold a pointer back to the model and call it on each query, so the model must outlive
 * them. Id 0 stands for the outside or for no element.
 */
#include "tests/msh/FakePolygonCad.h"

#include <cmath>

namespace MshTest {

namespace {

// Walks the loop in vertex order, with current_ serving as both the edge id and its start vertex.
// An iterator made for an unknown loop is at its end from the start and answers with false or 0.
class FakeLoopItr : public Cad::ICad2D::CItrLoop {
 public:
  FakeLoopItr(const FakePolygonCad* cad, bool valid) : cad_(cad), valid_(valid) {}
  void Begin() override {
    current_ = 1;
    // The start and the return to vertex 1 both have current_ == 1, and this flag tells them
    // apart. With four vertices the steps give 1, 2, 3, 4, 1, and only the second 1 is the end.
    initial_ = true;
  }
  void operator++(int) override { Step(); }
  void operator++() override { Step(); }
  bool CurrentEdge(unsigned& id_e, bool& is_same_dir) const override {
    if (!valid_) return false;
    id_e = current_;
    is_same_dir = true;
    return true;
  }
  bool NextRing() override {
    // The polygon has no holes, so the first request for another ring fails and also ends the walk
    // over rings.
    rings_done_ = true;
    return false;
  }
  bool RingsDone() const override { return rings_done_ || !valid_; }
  unsigned CurrentVertex() const override { return valid_ ? current_ : 0; }
  unsigned VertexAtEdgeEnd() const override { return valid_ ? cad_->NextVertex(current_) : 0; }
  unsigned VertexBefore() const override { return valid_ ? cad_->PrevVertex(current_) : 0; }
  bool IsEnd() const override { return !valid_ || (!initial_ && current_ == 1); }

 private:
  void Step() {
    if (!valid_) return;
    current_ = cad_->NextVertex(current_);
    initial_ = false;
  }
  const FakePolygonCad* cad_;
  bool valid_;
  unsigned current_ = 1;
  bool initial_ = true;
  bool rings_done_ = false;
};

// Two positions around vertex v: the loop between its leaving edge v and its
// arriving edge v - 1, then the outside.
class FakeVertexItr : public Cad::ICad2D::CItrVertex {
 public:
  FakeVertexItr(const FakePolygonCad* cad, unsigned id_v) : cad_(cad), id_v_(id_v) {}
  void operator++() override { ++position_; }
  void operator++(int) override { ++position_; }
  bool EdgeBefore(unsigned& id_e, bool& is_same_dir) const override {
    if (id_v_ == 0) return false;
    // Even positions lie inside the loop, odd ones outside, and crossing over swaps the two edges.
    // At vertex 1 of 4, position 0 has edge 4 before and edge 1 after; position 1 has the reverse.
    // The direction is true for the edge that leaves the vertex, here edge 1.
    id_e = (position_ % 2 == 0) ? cad_->PrevVertex(id_v_) : id_v_;
    is_same_dir = (position_ % 2 != 0);
    return true;
  }
  bool EdgeAfter(unsigned& id_e, bool& is_same_dir) const override {
    if (id_v_ == 0) return false;
    id_e = (position_ % 2 == 0) ? id_v_ : cad_->PrevVertex(id_v_);
    is_same_dir = (position_ % 2 == 0);
    return true;
  }
  unsigned CurrentLoop() const override { return (id_v_ != 0 && position_ % 2 == 0) ? 1 : 0; }
  bool IsEnd() const override { return id_v_ == 0 || position_ >= 2; }

 private:
  const FakePolygonCad* cad_;
  unsigned id_v_;
  int position_ = 0;
};

}  // namespace

FakePolygonCad::FakePolygonCad(const std::vector<Com::CVector2D>& points) : vertices_(points) {}

bool FakePolygonCad::LoopsOfEdge(unsigned& id_l_left, unsigned& id_l_right, unsigned id_e) const {
  if (!HasElement(Cad::CAD_EDGE, id_e)) return false;
  id_l_left = 1;
  id_l_right = 0;
  return true;
}

bool FakePolygonCad::VerticesOfEdge(unsigned& id_v_start, unsigned& id_v_end, unsigned id_e) const {
  if (!HasElement(Cad::CAD_EDGE, id_e)) return false;
  id_v_start = id_e;
  id_v_end = NextVertex(id_e);
  return true;
}

bool FakePolygonCad::HasElement(Cad::CadElemKind kind, unsigned id) const {
  if (kind == Cad::CAD_VERTEX || kind == Cad::CAD_EDGE) return id >= 1 && id <= Count();
  if (kind == Cad::CAD_LOOP) return id == 1;
  return false;
}

std::vector<unsigned> FakePolygonCad::ElementIds(Cad::CadElemKind kind) const {
  std::vector<unsigned> ids;
  if (kind == Cad::CAD_VERTEX || kind == Cad::CAD_EDGE) {
    for (unsigned i = 1; i <= Count(); ++i) ids.push_back(i);
  } else if (kind == Cad::CAD_LOOP) {
    ids.push_back(1);
  }
  return ids;
}

bool FakePolygonCad::LoopColor(unsigned id_l, double color[3]) const {
  if (id_l != 1) return false;
  color[0] = color[1] = color[2] = 0.8;
  return true;
}

int FakePolygonCad::LoopLayer(unsigned) const { return 0; }

double FakePolygonCad::LoopArea(unsigned id_l) const {
  if (id_l != 1) return 0.0;
  double area = 0.0;
  for (unsigned i = 0; i < Count(); ++i) {
    const Com::CVector2D& a = vertices_[i];
    const Com::CVector2D& b = vertices_[(i + 1) % Count()];
    // Shoelace sum, positive for a counter-clockwise outline. The unit square from (0, 0) adds 0,
    // 0.5, 0.5 and 0, giving 1.
    area += 0.5 * (a.x * b.y - a.y * b.x);
  }
  return area;
}

std::unique_ptr<Cad::ICad2D::CItrLoop> FakePolygonCad::LoopIterator(unsigned id_l) const {
  return std::unique_ptr<CItrLoop>(new FakeLoopItr(this, id_l == 1));
}

std::unique_ptr<Cad::ICad2D::CItrVertex> FakePolygonCad::VertexIterator(unsigned id_v) const {
  // An unknown vertex is passed on as 0, which the iterator treats as already ended.
  return std::unique_ptr<CItrVertex>(new FakeVertexItr(this, HasElement(Cad::CAD_VERTEX, id_v) ? id_v : 0));
}

Cad::CadCurveKind FakePolygonCad::EdgeCurveKind(unsigned) const { return Cad::CURVE_LINE; }

bool FakePolygonCad::EdgeArcParams(unsigned id_e, bool& arc_on_left, double& arc_center_dist) const {
  if (!HasElement(Cad::CAD_EDGE, id_e)) return false;
  arc_on_left = false;
  arc_center_dist = 0.0;
  return true;
}

bool FakePolygonCad::EdgeDivisionPointsBetween(unsigned id_e, std::vector<Com::CVector2D>& points, int ndiv,
                                               const Com::CVector2D& p_start, const Com::CVector2D& p_end) const {
  if (!HasElement(Cad::CAD_EDGE, id_e)) return false;
  points.clear();
  // Gives inner points only, without the two ends: ndiv 4 yields t = 0.25, 0.5 and 0.75. With ndiv
  // of 1 or less the list stays empty and the call still succeeds.
  for (int i = 1; i < ndiv; ++i) {
    const double t = static_cast<double>(i) / ndiv;
    points.push_back(Com::CVector2D(p_start.x + t * (p_end.x - p_start.x), p_start.y + t * (p_end.y - p_start.y)));
  }
  return true;
}

bool FakePolygonCad::EdgeDivisionPoints(unsigned id_e, std::vector<Com::CVector2D>& points, double elen) const {
  if (!HasElement(Cad::CAD_EDGE, id_e)) return false;
  const Com::CVector2D& ps = vertices_[id_e - 1];
  const Com::CVector2D& pe = vertices_[NextVertex(id_e) - 1];
  // The extra piece keeps every division shorter than elen: length 10 with elen 3 gives 4 pieces
  // of 2.5, and length 9 gives 4 of 2.25. An elen that is not positive gives -1, hence no points.
  const int ndiv = (elen > 0.0) ? static_cast<int>(std::floor(Com::Length(pe - ps) / elen)) + 1 : -1;
  return EdgeDivisionPointsBetween(id_e, points, ndiv, ps, pe);
}

bool FakePolygonCad::EdgePolylinePoints(unsigned id_e, std::vector<double>& coords) const {
  coords.clear();
  return HasElement(Cad::CAD_EDGE, id_e);
}

// The id must be between 1 and Count(). The result refers into the model, so a later SetVertex
// shows through it.
const Com::CVector2D& FakePolygonCad::VertexPosition(unsigned id_v) const { return vertices_[id_v - 1]; }

}  // namespace MshTest
