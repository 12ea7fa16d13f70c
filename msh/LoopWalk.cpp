/*
 * Flattens the CAD loop and vertex iterators into plain vectors of steps. An unknown id gives an
 * empty vector, and a position without an edge is recorded with edge id 0, which also ends the
 * walk of that ring or vertex.
 */
#include "msh/LoopWalk.h"

namespace Msh {

std::vector<LoopStep> WalkLoop(const Cad::ICad2D& cad, unsigned id_loop) {
  std::vector<LoopStep> steps;
  if (!cad.HasElement(Cad::CAD_LOOP, id_loop)) return steps;
  std::unique_ptr<Cad::ICad2D::CItrLoop> itr = cad.LoopIterator(id_loop);
  for (itr->Begin();;) {
    for (; !itr->IsEnd(); ++(*itr)) {
      LoopStep step{itr->CurrentVertex(), itr->VertexAtEdgeEnd(), itr->VertexBefore(), 0, true};
      unsigned id_edge = 0;
      bool is_same_dir = true;
      // The locals are copied only on success, so a position without an edge keeps id 0 and
      // direction true.
      if (itr->CurrentEdge(id_edge, is_same_dir)) {
        step.id_edge = id_edge;
        step.is_same_dir = is_same_dir;
      }
      steps.push_back(step);
      // A ring of one isolated vertex has a single position.
      if (step.id_edge == 0) break;
    }
    // The break for an isolated vertex leaves only the inner loop, so the rings after it are still
    // walked.
    if (!itr->NextRing()) break;
  }
  return steps;
}

std::vector<VertexStep> TurnAroundVertex(const Cad::ICad2D& cad, unsigned id_vertex) {
  std::vector<VertexStep> steps;
  if (!cad.HasElement(Cad::CAD_VERTEX, id_vertex)) return steps;
  std::unique_ptr<Cad::ICad2D::CItrVertex> itr = cad.VertexIterator(id_vertex);
  for (; !itr->IsEnd(); ++(*itr)) {
    VertexStep step{0, true, itr->CurrentLoop()};
    unsigned id_edge = 0;
    bool is_same_dir = true;
    if (itr->EdgeAfter(id_edge, is_same_dir)) {
      step.id_edge = id_edge;
      step.is_same_dir = is_same_dir;
    }
    steps.push_back(step);
    if (step.id_edge == 0) break;  // isolated vertex: one position
  }
  return steps;
}

}  // namespace Msh
