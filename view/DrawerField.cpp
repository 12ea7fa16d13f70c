/*
 * Holds the binding steps that field drawers share and the refresh of a whole list of them.
 * BindForSetUp records the field and the effective undeformed flag, and BindForRefresh binds a new
 * view from these two on each later refresh.
 */
#include "view/DrawerField.h"

#include <cassert>

namespace Fem {
namespace Field {
namespace View {

bool CDrawerField::BindForSetUp(const CFieldWorld& world, unsigned id_field_drawn, CFieldNodeView& nodes) {
  if (!nodes.Bind(world, id_field_drawn, is_undeformed)) return false;
  id_field = id_field_drawn;
  // Storing the effective flag makes it permanent: a field without values at set-up stays
  // undeformed in later refreshes, even if it gains values.
  is_undeformed = nodes.IsUndeformed();
  return true;
}

bool CDrawerField::BindForRefresh(const CFieldWorld& world, CFieldNodeView& nodes) const {
  return id_field != 0 && nodes.Bind(world, id_field, is_undeformed);
}

CDrawerArrayField::~CDrawerArrayField() = default;

void CDrawerArrayField::Append(CDrawerField* drawer) {
  assert(drawer != nullptr && "a null drawer in the list");
  drawers.push_back(drawer);
}

bool CDrawerArrayField::RefreshFromWorld(const CFieldWorld& world) const {
  bool all_refreshed = true;
  // Only Append fills the list, so every entry is a field drawer.
  for (Com::View::CDrawer* drawer : drawers) {
    // A refusal does not end the loop, so the remaining drawers still get current values.
    if (!static_cast<CDrawerField*>(drawer)->RefreshFromWorld(world)) all_refreshed = false;
  }
  return all_refreshed;
}

}  // namespace View
}  // namespace Field
}  // namespace Fem
