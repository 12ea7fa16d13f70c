#ifndef TARNWICK_ANALYSIS_ANALYSISRESPONSIVE_H
#define TARNWICK_ANALYSIS_ANALYSISRESPONSIVE_H

#include <set>
#include <vector>

#include "cad/Cad2D.h"
#include "cad/CadObj2D_Move.h"
#include "com/Vector2D.h"
#include "msh/Mesher2D_Edit.h"
#include "view/Box3D.h"
#include "view/Picking.h"

namespace Cad {
class CCadEdge2D;
namespace View {
class CDrawer_Cad2D;
}
}  // namespace Cad

// How Remesh sizes the triangles of the outline (another value: no mesh).
enum MeshMode : int {
  MESH_BY_COUNT = 0,   // about elem_count triangles
  MESH_BY_LENGTH = 1,  // triangles of about elem_length
};

// What DrawView draws.
enum DrawnView : int {
  VIEW_OUTLINE = 0,            // the editable outline
  VIEW_SOLID = 1,              // the solid with its mode
  VIEW_SOLID_AND_OUTLINE = 2,  // both: the outline over the solid
};

// CAnalysisResponsive: the base of an analysis that stays live while the user
// edits a 2D outline. It owns the outline, the 2D mesh that follows edits and the
// outline's drawer (the concrete analysis computes on the same outline and mesh,
// it keeps no copies); it turns picks and drags into CAD moves, lets the mesh follow
// each move locally and records what changed in three flags. The concrete analysis
// reads and clears those flags in its idle step to decide how much to rebuild:
//
//   edit (MovePicked)        sets  is_cad_moved, is_mesh_moved, is_mesh_remeshed,
//                                  pending_vertex_ids
//   FollowMshToCad_ifNeeded  retries the pending vertices (or rebuilds)
//   IdleStep                 clears the flags: incremental update or full rebuild
//
// The virtual operations below are listed in their fixed slot order; the concrete
// analysis appends its own after them. Single-threaded: every call comes from the
// shell's callbacks.
class CAnalysisResponsive {
 public:
  CAnalysisResponsive();
  CAnalysisResponsive(const CAnalysisResponsive&) = delete;
  CAnalysisResponsive& operator=(const CAnalysisResponsive&) = delete;

  // THE VIRTUAL SLOTS

  // Deletes cad_drawer (if made), then the members in reverse order.
  virtual ~CAnalysisResponsive();
  // Does nothing.
  virtual void Refresh() {}
  // Replaces the outline by the initial bar and brings everything to a solved
  // state: afterwards the frequency holds a value, and boxes and drawing work.
  virtual void BuildInitialModel() = 0;
  // Draws the view with the current OpenGL matrices and viewport. May advance
  // the mode animation.
  virtual void DrawView(DrawnView view) = 0;
  // Draws the outline's pickable parts with selection names (between BeginPick
  // and EndPick): cad_drawer's DrawForPick(0). Nothing without a drawer.
  virtual void DrawForSelection();
  // Rebuilds the preconditioner of the current system.
  virtual void RefactorPreconditioner() = 0;
  // One bounded piece of follow-up work; called once per idle pass.
  virtual void IdleStep() = 0;
  // Rebuilds mesh, fields, system and drawers from the current outline. This
  // base version: ClearSolver, Remesh, BuildFieldsAndPattern, SolveEigenStep,
  // BuildDrawers, then the mesh flags and the pending vertices are cleared.
  virtual void RebuildAll();
  // Has no effect in the program's analysis.
  virtual void SetOptionFlag(int flag) = 0;
  // Adds the axis-parallel rectangle with corners p1, p2 as a new loop inside
  // parent_loop_id, meshes it with the others and rebuilds. Returns the new loop
  // id, or 0 (nothing changed) when the CAD makes no loop.
  virtual unsigned AddRectangleLoop(unsigned parent_loop_id, const Com::CVector2D& p1, const Com::CVector2D& p2);
  // Joins two outline vertices by a straight edge and rebuilds. Returns the CAD's
  // result (0 on failure, nothing rebuilt).
  virtual unsigned JoinVerticesWithLine(unsigned id_vertex0, unsigned id_vertex1);
  // Joins two outline vertices by an edge of the given geometry and rebuilds.
  // Returns the CAD's result (0 on failure, nothing rebuilt).
  virtual unsigned JoinVerticesWithEdge(const Cad::CCadEdge2D& edge);
  // Hook called after AddRectangleLoop made id_loop inside id_parent_loop.
  virtual void OnLoopAdded(unsigned id_loop, unsigned id_parent_loop) = 0;
  // Meshes the loops of loop_ids that the CAD still holds, by mesh_mode (another
  // mode leaves the mesh empty).
  virtual void Remesh();
  // Rebuilds the fields and the matrix pattern.
  virtual void BuildFieldsAndPattern() = 0;
  // Empties the linear system and the preconditioner.
  virtual void ClearSolver() = 0;
  // Rebuilds all drawers (cad_drawer included).
  virtual void BuildDrawers() = 0;
  // Runs the pending iteration steps and updates the frequency.
  virtual void SolveEigenStep() = 0;

  // WHAT THE SHELL CALLS BESIDES

  // Lets the mesh catch up with the pending vertex moves. Nothing (and no output)
  // while none is pending; otherwise prints "FollowMshToCad_ifNeeded()" and
  // follows each pending vertex in ascending id order; a vertex the mesh cannot
  // follow at all makes it rebuild everything (mesh flags and pending cleared).
  void FollowMshToCad_ifNeeded();
  // Box of the drawn outline under rot (3 x 3, row-major): cad_drawer's box.
  // Inactive box while there is no drawer (before BuildInitialModel).
  Com::View::CBox3D ComputeBox(const double rot[9]) const;
  // Takes the first (nearest) hit of a pick as the picked element, or nothing for
  // an empty list; marks it in cad_drawer. Without a drawer nothing is picked.
  void SetPickedObject(const std::vector<Com::View::CPickedObject>& hits);
  // The picked element's kind (CAD_NONE, CAD_VERTEX, CAD_EDGE, CAD_LOOP), its id
  // and the world point of the pick.
  void GetPickedObject(Cad::CadElemKind& kind, unsigned& id, double& x, double& y) const;
  // Moves CAD element (kind, id) by the pointer step from -> to (world
  // coordinates): a vertex is placed at `to`, an edge or a loop is shifted by
  // to - from. Then the mesh follows; what changed goes into the flags. False,
  // with "Cad false" printed and outline, mesh and flags unchanged, when the CAD
  // refuses the move. Kind CAD_NONE, another kind or an id the CAD does not hold
  // for it: true, nothing done. `ratio` is not used (the shell passes -1.0).
  bool MovePicked(Cad::CadElemKind kind, unsigned id, const Com::CVector2D& from, const Com::CVector2D& to,
                  double ratio);
  // Moves two CAD vertices at once, id_a to to_a and id_b to to_b, as one
  // edit (a vertex and its mirror image): both or neither. False, with "Cad
  // false" printed and outline, mesh and flags unchanged, when the CAD refuses
  // either placement. The same vertex twice, or an id the CAD does not hold:
  // true, nothing done. Then the mesh follows both, as MovePicked's vertex.
  bool MoveVertexPair(unsigned id_a, const Com::CVector2D& to_a, unsigned id_b, const Com::CVector2D& to_b);
  // The drag is over (the shell calls it when the left button is released). A mesh
  // that followed the outline keeps its point count and only approximates the mesh
  // the outline itself would get, and at the program's element length the pitch
  // depends on it (a bar widened by a drag sounds up to two semitones away from
  // the same outline meshed afresh). So if the mesh followed edits since it was
  // last made, the next idle pass remeshes the outline and rebuilds everything:
  // the settled pitch is then the outline's own, whatever the way it was reached.
  // An analysis that follows drags on a mesh of its own extends it.
  virtual void RequestRemesh();
  // The button that dragged the picked element is up: its mark goes from the
  // outline's drawer (the element stays picked, as its coordinates are still
  // of interest; the next press picks anew).
  void ReleasePicked();
  // The picked element is marked in the drawer: from its press to the release.
  bool IsPickMarked() const { return is_pick_marked; }
  // The picked element belongs to the outline the user works on: from its press
  // until a reset (BuildInitialModel) starts another outline.
  bool IsPickCurrent() const { return is_pick_current; }

  // MEMBERS (read by the shell's tests and the concrete analysis)

  Cad::CCadObj2D_Move cad;                // the edited outline
  Cad::View::CDrawer_Cad2D* cad_drawer;   // drawer of cad; owned, made by BuildDrawers
  double picked_x, picked_y;              // world point of the last successful pick
  unsigned picked_id;                     // id of the picked CAD element
  Cad::CadElemKind picked_kind;           // kind of the picked element (CAD_NONE: nothing)
  MeshMode mesh_mode;                     // how Remesh sizes the triangles
  int elem_count;                         // triangles wanted in MESH_BY_COUNT
  double elem_length;                     // element length in MESH_BY_LENGTH
  Msh::CMesher2D_Edit mesher;             // triangle mesh of the outline
  std::set<unsigned> loop_ids;            // CAD loops that are meshed
  std::set<unsigned> pending_vertex_ids;  // CAD vertices the mesh has not yet followed
  bool is_cad_moved;                      // the outline changed since the last idle step
  bool is_mesh_moved;                     // mesh point coordinates changed (connectivity unchanged)
  bool is_mesh_remeshed;                  // mesh connectivity changed (edges flipped)
  bool is_mesh_followed;                  // the mesh followed outline moves since Remesh made it
  bool is_remesh_requested;               // RequestRemesh: the next idle pass remeshes and rebuilds
  bool is_pick_marked;                    // see IsPickMarked
  bool is_pick_current;                   // see IsPickCurrent

 protected:
  // Ors the mesher's follow flags into is_mesh_moved / is_mesh_remeshed.
  void RecordFollowFlags(Msh::FollowFlag flags);
  // Clears the mesh flags and the pending vertices after a full rebuild.
  void ForgetMeshChanges();
  // Takes a remesh request (RequestRemesh): true once, then false until the next.
  bool TakeRemeshRequest();
  // The mesh follows vertex id_vertex that the CAD has just placed (the
  // pending set and the flags as MovePicked keeps them); false when it could
  // not and everything was rebuilt instead.
  bool FollowPlacedVertex(unsigned id_vertex);
};

#endif
