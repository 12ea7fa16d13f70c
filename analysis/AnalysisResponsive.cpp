/*
 * Turns picks and drags on a 2D outline into CAD edits and lets the triangle mesh follow each edit
 * locally, falling back to a full rebuild when it cannot. A move goes to the CAD first and then to
 * the mesher. The follow flags that come back decide whether the vertex is done, waits in
 * pending_vertex_ids or forces RebuildAll. The change flags pile up between idle passes until the
 * derived class reads and clears them. New loops and edges skip this path and rebuild at once.
 */
#include "analysis/AnalysisResponsive.h"

#include <iostream>
#include <memory>

#include "analysis/EditMessages.h"
#include "view/DrawerCad2D.h"

CAnalysisResponsive::CAnalysisResponsive()
    : cad_drawer(nullptr),
      picked_x(0.0),
      picked_y(0.0),
      picked_id(0),
      picked_kind(Cad::CAD_NONE),
      mesh_mode(MESH_BY_COUNT),
      elem_count(1000),
      elem_length(0.0),
      is_cad_moved(false),
      is_mesh_moved(false),
      is_mesh_remeshed(false),
      is_mesh_followed(false),
      is_remesh_requested(false),
      is_pick_marked(false),
      is_pick_current(false) {}

// The header only forward-declares the drawer's class, so the delete has to stand here, where the
// full type is known.
CAnalysisResponsive::~CAnalysisResponsive() { delete cad_drawer; }

void CAnalysisResponsive::DrawForSelection() {
  if (cad_drawer != nullptr) cad_drawer->DrawForPick(0);
}

Com::View::CBox3D CAnalysisResponsive::ComputeBox(const double rot[9]) const {
  if (cad_drawer == nullptr) return Com::View::CBox3D();
  return cad_drawer->ComputeBox(rot);
}

void CAnalysisResponsive::SetPickedObject(const std::vector<Com::View::CPickedObject>& hits) {
  // The old pick is dropped before the early returns, so a missed click leaves CAD_NONE and id 0;
  // picked_x and picked_y keep their last values.
  picked_kind = Cad::CAD_NONE;
  picked_id = 0;
  is_pick_marked = is_pick_current = false;
  if (cad_drawer == nullptr) return;
  cad_drawer->UnmarkAll();
  if (hits.empty()) return;
  is_pick_marked = is_pick_current = true;
  const Com::View::CPickedObject& nearest = hits.front();
  cad_drawer->GetCadPartId(nearest.names, picked_kind, picked_id);
  cad_drawer->MarkPicked(nearest.names);
  picked_x = nearest.point.x;
  picked_y = nearest.point.y;
}

void CAnalysisResponsive::GetPickedObject(Cad::CadElemKind& kind, unsigned& id, double& x, double& y) const {
  kind = picked_kind;
  id = picked_id;
  x = picked_x;
  y = picked_y;
}

bool CAnalysisResponsive::MovePicked(Cad::CadElemKind kind, unsigned id, const Com::CVector2D& from,
                                     const Com::CVector2D& to, double /*ratio*/) {
  if (kind != Cad::CAD_VERTEX && kind != Cad::CAD_EDGE && kind != Cad::CAD_LOOP) return true;
  if (!cad.HasElement(kind, id)) return true;
  // A step from (10, 20) to (13, 18) gives (3, -2), which shifts an edge or loop; a vertex ignores
  // it and lands on (13, 18) itself.
  const Com::CVector2D displacement(to.x - from.x, to.y - from.y);
  bool is_moved = false;
  if (kind == Cad::CAD_VERTEX) {
    is_moved = cad.PlaceVertex(id, to);
  } else if (kind == Cad::CAD_EDGE) {
    is_moved = cad.ShiftEdge(id, displacement);
  } else {
    is_moved = cad.ShiftLoop(id, displacement);
  }
  if (!is_moved) {
    std::cout << AnalysisMsg::kCadFalse << std::endl;
    return false;
  }
  // Set before the mesh tries to follow: if no mesh flag joins it, the idle step sees an outline
  // change that the mesh missed and rebuilds.
  is_cad_moved = true;

  if (kind == Cad::CAD_VERTEX) {
    FollowPlacedVertex(id);
    return true;
  }
  Msh::FollowFlag flags = Msh::FOLLOW_NONE;
  if (kind == Cad::CAD_EDGE) {
    if (!mesher.FollowEdge(cad, id, flags)) {
      unsigned id_v_start = 0, id_v_end = 0;
      cad.VerticesOfEdge(id_v_start, id_v_end, id);
      // The edge could not be followed as a whole, so its end vertices are queued for
      // FollowMshToCad_ifNeeded to try one by one.
      pending_vertex_ids.insert(id_v_start);
      pending_vertex_ids.insert(id_v_end);
    }
  } else {
    if (!mesher.FollowLoop(cad, id, flags)) {
      const std::unique_ptr<Cad::ICad2D::CItrLoop> itr = cad.LoopIterator(id);
      // The inner loop walks one ring of the loop and NextRing steps to the next, until there is
      // none; the set absorbs a vertex met twice.
      for (itr->Begin();;) {
        for (; !itr->IsEnd(); ++(*itr)) pending_vertex_ids.insert(itr->CurrentVertex());
        if (!itr->NextRing()) break;
      }
    }
  }
  RecordFollowFlags(flags);
  return true;
}

// Three outcomes: followed, so the vertex is no longer pending; not followed but with some flag
// set, so it is queued for a retry; not followed with no flag, so everything is rebuilt.
bool CAnalysisResponsive::FollowPlacedVertex(unsigned id_vertex) {
  Msh::FollowFlag flags = Msh::FOLLOW_NONE;
  if (mesher.FollowVertex(cad, id_vertex, flags)) {
    pending_vertex_ids.erase(id_vertex);
  } else if (flags == Msh::FOLLOW_NONE) {
    RebuildAll();  // the mesh cannot follow: everything from the new outline
    return false;
  } else {
    pending_vertex_ids.insert(id_vertex);
  }
  RecordFollowFlags(flags);
  return true;
}

bool CAnalysisResponsive::MoveVertexPair(unsigned id_a, const Com::CVector2D& to_a, unsigned id_b,
                                         const Com::CVector2D& to_b) {
  if (id_a == id_b || !cad.HasElement(Cad::CAD_VERTEX, id_a) || !cad.HasElement(Cad::CAD_VERTEX, id_b)) return true;
  // Read before the first placement overwrites it, as the undo below needs it.
  const Com::CVector2D from_a = cad.VertexPosition(id_a);
  if (!cad.PlaceVertex(id_a, to_a)) {
    std::cout << AnalysisMsg::kCadFalse << std::endl;
    return false;
  }
  if (!cad.PlaceVertex(id_b, to_b)) {
    // Back where it was, which the CAD held a moment ago.
    cad.PlaceVertex(id_a, from_a);
    std::cout << AnalysisMsg::kCadFalse << std::endl;
    return false;
  }
  is_cad_moved = true;
  // Both vertices are already placed, so a rebuild for the first has meshed the second's new
  // position too and the second follow is skipped.
  if (FollowPlacedVertex(id_a)) FollowPlacedVertex(id_b);
  return true;
}

void CAnalysisResponsive::RequestRemesh() {
  if (is_mesh_followed) is_remesh_requested = true;
}

void CAnalysisResponsive::ReleasePicked() {
  is_pick_marked = false;
  if (cad_drawer != nullptr) cad_drawer->UnmarkAll();
}

bool CAnalysisResponsive::TakeRemeshRequest() {
  const bool is_requested = is_remesh_requested;
  is_remesh_requested = false;
  return is_requested;
}

void CAnalysisResponsive::FollowMshToCad_ifNeeded() {
  if (pending_vertex_ids.empty()) return;
  std::cout << AnalysisMsg::kFollowMshToCad << std::endl;
  // A copy, because RebuildAll and ForgetMeshChanges can empty the set during the loop.
  const std::vector<unsigned> pending(pending_vertex_ids.begin(), pending_vertex_ids.end());
  std::vector<unsigned> followed;
  for (unsigned id_vertex : pending) {
    Msh::FollowFlag flags = Msh::FOLLOW_NONE;
    if (mesher.FollowVertex(cad, id_vertex, flags)) followed.push_back(id_vertex);
    if (flags == Msh::FOLLOW_NONE) {
      RebuildAll();
      // Called here as well because an override of RebuildAll may leave the flags and pending
      // vertices alone, as the solid analysis does.
      ForgetMeshChanges();
      break;
    }
    RecordFollowFlags(flags);
  }
  for (unsigned id_vertex : followed) pending_vertex_ids.erase(id_vertex);
}

// Each step uses what the earlier ones made: mesh, then fields and pattern, then the mode, then
// the drawers. The steps are virtual, so the derived class's versions run.
void CAnalysisResponsive::RebuildAll() {
  ClearSolver();
  Remesh();
  BuildFieldsAndPattern();
  SolveEigenStep();
  BuildDrawers();
  ForgetMeshChanges();
}

void CAnalysisResponsive::Remesh() {
  std::vector<unsigned> loops;
  for (unsigned id_loop : loop_ids) {
    if (cad.HasElement(Cad::CAD_LOOP, id_loop)) loops.push_back(id_loop);
  }
  mesher.Clear();
  // A fresh mesh has followed nothing, which also settles any remesh still asked for.
  is_mesh_followed = false;
  is_remesh_requested = false;
  if (mesh_mode == MESH_BY_COUNT) {
    // A negative count becomes 0 here; cast directly, it would wrap to a huge unsigned number.
    mesher.MeshByCount(cad, static_cast<unsigned>(elem_count > 0 ? elem_count : 0), loops);
  } else if (mesh_mode == MESH_BY_LENGTH) {
    mesher.MeshByLength(cad, elem_length, loops);
  }
}

unsigned CAnalysisResponsive::AddRectangleLoop(unsigned parent_loop_id, const Com::CVector2D& p1,
                                               const Com::CVector2D& p2) {
  // Corners run around the rectangle: (0, 0) and (4, 3) give (0, 0), (4, 0), (4, 3), (0, 3).
  const std::vector<Com::CVector2D> corners = {Com::CVector2D(p1.x, p1.y), Com::CVector2D(p2.x, p1.y),
                                               Com::CVector2D(p2.x, p2.y), Com::CVector2D(p1.x, p2.y)};
  const unsigned id_loop = cad.AddPolygonLoop(corners, parent_loop_id);
  if (id_loop == 0) return 0;
  OnLoopAdded(id_loop, parent_loop_id);
  // Must come before RebuildAll, since Remesh meshes only the loops listed in loop_ids.
  loop_ids.insert(id_loop);
  RebuildAll();
  return id_loop;
}

unsigned CAnalysisResponsive::JoinVerticesWithLine(unsigned id_vertex0, unsigned id_vertex1) {
  const unsigned result = cad.LinkVerticesByLine(id_vertex0, id_vertex1);
  if (result != 0) RebuildAll();
  return result;
}

unsigned CAnalysisResponsive::JoinVerticesWithEdge(const Cad::CCadEdge2D& edge) {
  const unsigned result = cad.LinkVertices(edge);
  if (result != 0) RebuildAll();
  return result;
}

void CAnalysisResponsive::RecordFollowFlags(Msh::FollowFlag flags) {
  // Flags are only raised here, never lowered, so several moves between two idle passes add up.
  if (flags != Msh::FOLLOW_NONE) is_mesh_followed = true;
  if ((flags & Msh::FOLLOW_MOVED) != 0) is_mesh_moved = true;
  if ((flags & Msh::FOLLOW_FLIPPED) != 0) is_mesh_remeshed = true;
}

void CAnalysisResponsive::ForgetMeshChanges() {
  is_mesh_moved = false;
  is_mesh_remeshed = false;
  pending_vertex_ids.clear();
}
