#ifndef TARNWICK_VIEW_DRAWERFIELD_H
#define TARNWICK_VIEW_DRAWERFIELD_H

#include "fem/field/FieldWorld.h"
#include "view/Drawer.h"
#include "view/FieldNodeView.h"

namespace Fem {
namespace Field {
namespace View {

// CDrawerField: a drawer of one field of a field world, drawn at the nodes'
// coordinates (undeformed) or at coordinates plus the field's values (deformed),
// so that a displacement field shows as a deformed solid. The drawn geometry is
// a copy: RefreshFromWorld takes the current values. Field drawers draw nothing
// for selection and have nothing to mark.
class CDrawerField : public Com::View::CDrawer {
 public:
  CDrawerField(unsigned id_field_drawn, bool undeformed) : id_field(id_field_drawn), is_undeformed(undeformed) {}

  void DrawForPick(int) override {}
  void MarkPicked(const unsigned int[]) override {}
  void UnmarkAll() override {}
  // Recomputes the drawn points from the field's current coordinates and values.
  // False, geometry unchanged, when the world no longer fits what the drawer was
  // set up for (the field is gone, or its node count or drawn dimension changed:
  // the owner then builds a new drawer).
  virtual bool RefreshFromWorld(const CFieldWorld& world) = 0;

  unsigned id_field;   // the drawn field; 0 when the world had no such field at set-up
  bool is_undeformed;  // draw at the coordinates only

 protected:
  // First step of a set-up: binds nodes to field id_field_drawn of world and, when
  // the world has it, stores its id and the undeformed flag (forced for a field
  // without values). False, drawer left empty, when the world has no such field.
  bool BindForSetUp(const CFieldWorld& world, unsigned id_field_drawn, CFieldNodeView& nodes);
  // First step of a refresh: binds nodes to the drawn field. False when the drawer
  // is empty or the world no longer has the field.
  bool BindForRefresh(const CFieldWorld& world, CFieldNodeView& nodes) const;
};

// CDrawerArrayField: the list of a solid's field drawers, in drawing order. It
// does not own them: their owner deletes them (through Drawers()) and then
// clears the list.
class CDrawerArrayField : public Com::View::CDrawerArray {
 public:
  virtual ~CDrawerArrayField();
  // Appends the drawer (not null) to the list.
  virtual void Append(CDrawerField* drawer);
  // RefreshFromWorld of every drawer in list order; false when one refused.
  bool RefreshFromWorld(const CFieldWorld& world) const;
};

}  // namespace View
}  // namespace Field
}  // namespace Fem

#endif
