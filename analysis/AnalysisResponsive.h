#ifndef TARNWICK_ANALYSIS_ANALYSISRESPONSIVE_H
#define TARNWICK_ANALYSIS_ANALYSISRESPONSIVE_H

#include "com/Vector2D.h"

namespace Cad {
class CCadEdge2D;
}

// The responsive analysis as the shell drives it: one object that owns the
// outline, its meshes, the linear system and the eigen iteration, and moves them
// on a bounded step at a time. The virtual operations below are listed in their
// fixed slot order; the concrete analysis appends its own after them.
//
// Besides these, the concrete class offers the non-virtual operations the shell
// calls (FollowMshToCad_ifNeeded, ComputeBox, SetPickedObject, GetPickedObject,
// MovePicked) and the member `frequency`, the current pitch in hertz.
class CAnalysisResponsive {
 public:
  // Releases everything the analysis owns.
  virtual ~CAnalysisResponsive() {}
  // Does nothing.
  virtual void Refresh() = 0;
  // Replaces the outline by the initial bar and brings everything to a solved
  // state: afterwards the frequency holds a value, and boxes and drawing work.
  virtual void BuildInitialModel() = 0;
  // Draws with the current OpenGL matrices and viewport. view: 0 the editable
  // outline, 1 the solid with its mode, 2 both. May advance the mode animation.
  virtual void DrawView(int view) = 0;
  // Draws the pickable parts of the outline with selection names (between
  // BeginPick and EndPick).
  virtual void DrawForSelection() = 0;
  // Rebuilds the preconditioner of the current system.
  virtual void RefactorPreconditioner() = 0;
  // One bounded piece of follow-up work; called once per idle pass.
  virtual void IdleStep() = 0;
  // Rebuilds mesh, fields, system and drawers from the current outline.
  virtual void RebuildAll() = 0;
  // Has no effect in the program's analysis.
  virtual void SetOptionFlag(int flag) = 0;
  // Adds the axis-parallel rectangle with corners p1, p2 as a new loop inside
  // parent_loop_id. Returns the new loop id, or 0 when no loop was made.
  virtual unsigned int AddRectangleLoop(unsigned int parent_loop_id, const Com::CVector2D& p1,
                                        const Com::CVector2D& p2) = 0;
  // Joins two outline vertices by a straight edge. Returns the CAD's result (0 on failure).
  virtual unsigned int JoinVerticesWithLine(unsigned int id_vertex0, unsigned int id_vertex1) = 0;
  // Joins two outline vertices by an edge of the given geometry. Returns the
  // CAD's result (0 on failure).
  virtual unsigned int JoinVerticesWithEdge(const Cad::CCadEdge2D& edge) = 0;
  // Hook called after AddRectangleLoop made id_loop inside id_parent_loop.
  virtual void OnLoopAdded(unsigned int id_loop, unsigned int id_parent_loop) = 0;
  // Remeshes the outline.
  virtual void Remesh() = 0;
  // Rebuilds the fields and the matrix pattern.
  virtual void BuildFieldsAndPattern() = 0;
  // Empties the linear system and the preconditioner.
  virtual void ClearSolver() = 0;
  // Rebuilds all drawers.
  virtual void BuildDrawers() = 0;
  // Runs the pending iteration steps and updates the frequency.
  virtual void SolveEigenStep() = 0;
};

#endif
