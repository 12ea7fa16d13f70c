#ifndef TARNWICK_MSH_LOOPWALK_H
#define TARNWICK_MSH_LOOPWALK_H

#include <vector>

#include "cad/Cad2D.h"

namespace Msh {

// One step of the walk around a CAD loop: a half-edge of one of its rings.
struct LoopStep {
  unsigned id_vertex;         // vertex where the step starts (CurrentVertex)
  unsigned id_vertex_end;     // vertex where it ends (VertexAtEdgeEnd)
  unsigned id_vertex_before;  // start of the previous step (VertexBefore)
  unsigned id_edge;           // 0 for an isolated vertex
  bool is_same_dir;           // the step runs with its edge (loop on the edge's left)
};

// The steps of the loop's walk in iterator order: outer ring first, then each hole.
// Empty for a loop id not in use.
std::vector<LoopStep> WalkLoop(const Cad::ICad2D& cad, unsigned id_loop);

// One position of the turn around a CAD vertex.
struct VertexStep {
  unsigned id_edge;  // the edge after this position, 0 when none
  bool is_same_dir;  // that edge starts at the vertex
  unsigned id_loop;  // the region at this position (0 outside)
};

// The positions of one counter-clockwise turn around the vertex. Empty for an id
// not in use.
std::vector<VertexStep> TurnAroundVertex(const Cad::ICad2D& cad, unsigned id_vertex);

}  // namespace Msh

#endif
