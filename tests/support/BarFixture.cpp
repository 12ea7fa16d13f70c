/*
 * Builds a pipeline for tests and drives it piece by piece: a vertex move passes from the CAD
 * outline to the 2D mesh and, through DragVertex, on to the solid, while SettleFrequency repeats
 * the eigen solve. The functions keep no state of their own; it all lives in the pipeline they are
 * handed.
 */
#include "tests/support/BarFixture.h"

#include <cmath>

#include "cad/Cad2D.h"
#include "cad/InitialBar.h"
#include "fem/field/FieldWorld.h"
#include "tests/support/SilenceStdout.h"

namespace TestSupport {

std::unique_ptr<Solid::CSolidEigenPipeline> BuildInitialBar(const Solid::CPipelineSettings& settings) {
  CSilenceStdout quiet;
  auto p = std::make_unique<Solid::CSolidEigenPipeline>(settings);
  p->BuildFromOutline(Cad::InitialBarOutline());
  return p;
}

std::vector<double> ModeFieldValues(Solid::CSolidEigenPipeline& p) {
  const Fem::Field::CNodeSegment seg =
      p.world.GetField(p.id_field_mode).NodeSegmentView(Fem::Field::CORNER, true, p.world, Fem::Field::VALUE);
  std::vector<double> values(3 * seg.Size());
  // Node i takes entries 3 * i to 3 * i + 2, so node 2 fills entries 6 to 8.
  for (unsigned i = 0; i < seg.Size(); ++i) seg.GetValues(i, &values[3 * i]);
  return values;
}

// Needs at least three values per corner node, in the layout ModeFieldValues returns.
void SetModeFieldValues(Solid::CSolidEigenPipeline& p, const std::vector<double>& values) {
  Fem::Field::CNodeSegment seg =
      p.world.GetField(p.id_field_mode).NodeSegmentView(Fem::Field::CORNER, true, p.world, Fem::Field::VALUE);
  for (unsigned i = 0; i < seg.Size(); ++i) {
    for (int k = 0; k < 3; ++k) seg.SetValue(i, k, values[3 * i + k]);
  }
}

bool MoveVertex(Solid::CSolidEigenPipeline& p, const Com::CVector2D& from, const Com::CVector2D& to,
                Msh::FollowFlag& flags) {
  flags = Msh::FOLLOW_NONE;
  unsigned id_vertex = 0;
  for (unsigned id : p.cad.ElementIds(Cad::CAD_VERTEX)) {
    const Com::CVector2D& v = p.cad.VertexPosition(id);
    // The comparison is exact, so from must carry the vertex's very coordinates; id 0 stands for
    // no match.
    if (v.x == from.x && v.y == from.y) id_vertex = id;
  }
  return id_vertex != 0 && p.cad.PlaceVertex(id_vertex, to) && p.mesher.FollowVertex(p.cad, id_vertex, flags);
}

bool DragVertex(Solid::CSolidEigenPipeline& p, const Com::CVector2D& from, const Com::CVector2D& to) {
  Msh::FollowFlag flags = Msh::FOLLOW_NONE;
  // Flipped edges are ruled out before FollowMesh, so the solid is not touched then.
  return MoveVertex(p, from, to, flags) && (flags & Msh::FOLLOW_FLIPPED) == 0 && p.FollowMesh(flags);
}

int SettleFrequency(Solid::CSolidEigenPipeline& p, double rel_change, int max_calls, int n_steps) {
  CSilenceStdout quiet;
  p.n_iter = n_steps;
  double last = p.frequency;
  for (int call = 1; call <= max_calls; ++call) {
    if (p.SolveEigenStep() != Solid::EIGEN_STEP_DONE) return -1;
    // The first call is measured against the frequency from before the loop.
    if (std::fabs(p.frequency / last - 1.0) < rel_change) return call;
    last = p.frequency;
  }
  return -1;
}

}  // namespace TestSupport
