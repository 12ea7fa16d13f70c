#ifndef TARNWICK_TESTS_MSH_FAKEPOLYGONCAD_H
#define TARNWICK_TESTS_MSH_FAKEPOLYGONCAD_H

#include <memory>
#include <vector>

#include "cad/Cad2D.h"

namespace MshTest {

// A minimal ICad2D: one polygon loop (id 1) with straight edges, vertex i + 1 at
// points[i], edge i + 1 from vertex i + 1 to the next vertex, the loop on the left
// of every edge and the outside (0) on the right. It accepts outlines the real CAD
// model refuses (a vertex lying exactly on another edge), which the mesher must
// survive. Vertex coordinates may be changed through SetVertex.
class FakePolygonCad : public Cad::ICad2D {
 public:
  explicit FakePolygonCad(const std::vector<Com::CVector2D>& points);
  void SetVertex(unsigned id_v, const Com::CVector2D& p) { vertices_[id_v - 1] = p; }

  bool LoopsOfEdge(unsigned& id_l_left, unsigned& id_l_right, unsigned id_e) const override;
  bool VerticesOfEdge(unsigned& id_v_start, unsigned& id_v_end, unsigned id_e) const override;
  bool HasElement(Cad::CadElemKind kind, unsigned id) const override;
  std::vector<unsigned> ElementIds(Cad::CadElemKind kind) const override;
  bool LoopColor(unsigned id_l, double color[3]) const override;
  int LoopLayer(unsigned id_l) const override;
  double LoopArea(unsigned id_l) const override;
  std::unique_ptr<CItrLoop> LoopIterator(unsigned id_l) const override;
  std::unique_ptr<CItrVertex> VertexIterator(unsigned id_v) const override;
  Cad::CadCurveKind EdgeCurveKind(unsigned id_e) const override;
  bool EdgeArcParams(unsigned id_e, bool& arc_on_left, double& arc_center_dist) const override;
  bool EdgeDivisionPointsBetween(unsigned id_e, std::vector<Com::CVector2D>& points, int ndiv,
                                 const Com::CVector2D& p_start, const Com::CVector2D& p_end) const override;
  bool EdgeDivisionPoints(unsigned id_e, std::vector<Com::CVector2D>& points, double elen) const override;
  bool EdgePolylinePoints(unsigned id_e, std::vector<double>& coords) const override;
  const Com::CVector2D& VertexPosition(unsigned id_v) const override;

  unsigned Count() const { return static_cast<unsigned>(vertices_.size()); }
  unsigned NextVertex(unsigned id_v) const { return id_v % Count() + 1; }
  unsigned PrevVertex(unsigned id_v) const { return (id_v + Count() - 2) % Count() + 1; }

 private:
  std::vector<Com::CVector2D> vertices_;
};

}  // namespace MshTest

#endif
