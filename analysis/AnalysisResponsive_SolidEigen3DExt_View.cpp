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

void CAnalysisResponsive_SolidEigen3DExt::DrawView(int view) {
  using namespace Fem::Field;
  // 1. The displayed field is the mode at this instant of its vibration.
  if (HasSolid()) {
    const CNodeSegment mode = world.GetField(id_field_mode).NodeSegmentView(CORNER, true, world, VALUE);
    CNodeSegment anim = world.GetField(id_field_anim).NodeSegmentView(CORNER, true, world, VALUE);
    const double amplitude = std::sin(phase);
    for (unsigned inode = 0; inode < anim.Size(); ++inode) {
      for (int idof = 0; idof < anim.len; ++idof) anim.SetValue(inode, idof, amplitude * mode.GetValue(inode, idof));
    }
  }
  phase += kPhaseStep;
  // 2. The drawers follow.
  drawers.RefreshFromWorld(world);
  // 3. The view.
  if (view == 0) {
    if (cad_drawer == nullptr) return;
    for (Cad::CadElemKind kind : {Cad::CAD_LOOP, Cad::CAD_EDGE, Cad::CAD_VERTEX}) {
      SetShown(*cad_drawer, cad, kind, true);
    }
    cad_drawer->Draw();
  } else if (view == 1) {
    drawers.Draw();
  } else if (view == 2) {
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
  // The element being dragged stays marked while the drawer follows the drag.
  if (cad_drawer != nullptr && picked_kind != Cad::CAD_NONE) cad_drawer->SelectElement(picked_kind, picked_id);
}

void CAnalysisResponsive_SolidEigen3DExt::DeleteFieldDrawers() {
  for (Com::View::CDrawer* drawer : drawers.Drawers()) delete drawer;
  drawers.Clear();
}
