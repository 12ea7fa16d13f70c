// The drawing side of the solid eigen analysis: the animated mode field and the drawers.
#include <cmath>

#include "analysis/AnalysisResponsive_SolidEigen3DExt.h"
#include "fem/field/ElemAry.h"
#include "fem/field/Field.h"
#include "view/DrawerCad2D.h"
#include "view/DrawerEdge.h"
#include "view/DrawerFace.h"
#include "view/DrawerField.h"

namespace {

// Shows (or hides) every CAD element of the kind in the drawer.
void SetShown(Cad::View::CDrawer_Cad2D& drawer, const Cad::CCadObj2D& cad, Cad::CadElemKind kind, bool is_shown) {
  for (unsigned id : cad.ElementIds(kind)) {
    if (is_shown) {
      drawer.ShowElement(kind, id);
    } else {
      drawer.HideElement(kind, id);
    }
  }
}

}  // namespace

void CAnalysisResponsive_SolidEigen3DExt::DrawView(DrawnView view) {
  using namespace Fem::Field;
  CFieldWorld& world = pipeline.world;
  // The animated mode: the displayed field is the mode at this instant of its vibration.
  if (HasSolid()) {
    const CNodeSegment mode = world.GetField(pipeline.id_field_mode).NodeSegmentView(CORNER, true, world, VALUE);
    CNodeSegment anim = world.GetField(pipeline.id_field_anim).NodeSegmentView(CORNER, true, world, VALUE);
    const double amplitude = std::sin(phase);
    // A profile's chosen partial in place of the pipeline's mode, scaled as
    // the mode field is (Solid::kModeScale).
    const std::vector<double>* shape = ShownShape();
    if (shape != nullptr && shape->size() == static_cast<std::size_t>(anim.Size()) * anim.len) {
      for (unsigned inode = 0; inode < anim.Size(); ++inode)
        for (int idof = 0; idof < anim.len; ++idof)
          anim.SetValue(inode, idof, amplitude * Solid::kModeScale * (*shape)[inode * anim.len + idof]);
    } else {
      for (unsigned inode = 0; inode < anim.Size(); ++inode) {
        for (int idof = 0; idof < anim.len; ++idof) anim.SetValue(inode, idof, amplitude * mode.GetValue(inode, idof));
      }
    }
  }
  phase += kPhaseStep;
  // The drawers follow.
  drawers.RefreshFromWorld(world);
  // The view.
  if (view == VIEW_OUTLINE) {
    if (cad_drawer == nullptr) return;
    for (Cad::CadElemKind kind : {Cad::CAD_LOOP, Cad::CAD_EDGE, Cad::CAD_VERTEX}) {
      SetShown(*cad_drawer, cad, kind, true);
    }
    cad_drawer->Draw();
  } else if (view == VIEW_SOLID) {
    drawers.Draw();
  } else if (view == VIEW_SOLID_AND_OUTLINE) {
    drawers.Draw();
    if (cad_drawer == nullptr) return;
    SetShown(*cad_drawer, cad, Cad::CAD_LOOP, false);
    SetShown(*cad_drawer, cad, Cad::CAD_EDGE, true);
    SetShown(*cad_drawer, cad, Cad::CAD_VERTEX, true);
    cad_drawer->Draw();
  }
}

void CAnalysisResponsive_SolidEigen3DExt::BuildDrawers() {
  delete cad_drawer;
  cad_drawer = new Cad::View::CDrawer_Cad2D(cad);
  MarkPickedInDrawer();
  DeleteFieldDrawers();
  const unsigned id_field_anim = pipeline.id_field_anim;
  Fem::Field::CFieldWorld& world = pipeline.world;
  drawers.Append(new Fem::Field::View::CDrawerEdge(id_field_anim, false, world));  // deformed
  drawers.Append(new Fem::Field::View::CDrawerEdge(id_field_anim, true, world));   // undeformed
  drawers.Append(new Fem::Field::View::CDrawerFace(id_field_anim, false, world));  // deformed
}

void CAnalysisResponsive_SolidEigen3DExt::UpdateOutlineDrawer() {
  if (cad_drawer == nullptr) return;
  cad_drawer->UpdateCadTopologyGeometry(cad);
  MarkPickedInDrawer();
}

void CAnalysisResponsive_SolidEigen3DExt::MarkPickedInDrawer() {
  // The element being dragged stays marked while the drawer follows the drag,
  // and only then: a new drawer after the release or a reset shows none.
  if (cad_drawer != nullptr && is_pick_marked && picked_kind != Cad::CAD_NONE)
    cad_drawer->SelectElement(picked_kind, picked_id);
}

void CAnalysisResponsive_SolidEigen3DExt::DeleteFieldDrawers() {
  for (Com::View::CDrawer* drawer : drawers.Drawers()) delete drawer;
  drawers.Clear();
}
