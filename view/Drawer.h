#ifndef TARNWICK_VIEW_DRAWER_H
#define TARNWICK_VIEW_DRAWER_H

#include <vector>

#include "view/Box3D.h"

namespace Com {
namespace View {

// The kind of camera rotation that suits what a drawer draws.
enum DrawerRotKind : int {
  ROT_KIND_PLANAR = 1,     // planar data seen from above
  ROT_KIND_PLANAR_3D = 2,  // planar data drawn in 3D (a 2D field's value as height)
  ROT_KIND_3D = 3,         // three-dimensional data
};

// CDrawer: something that draws itself with OpenGL, draws itself for selection,
// and knows its extent under a rotation. The virtual slots are in fixed order.
//
// GL contract of every drawer: Draw and DrawForPick need a current GL context and
// the caller's projection, model-view matrix and viewport; they set every GL state
// they rely on themselves (texturing, culling, widths, colours, ...) and restore
// the attributes, client arrays and matrices they touch, so the next drawer and
// the shell see the state they left. Each Draw says what it relies on beyond that.
class CDrawer {
 public:
  CDrawer() : is_shown(true), rot_kind(ROT_KIND_PLANAR), is_antialias(false) {}
  virtual ~CDrawer();

  // Draws with selection names, between BeginPick and EndPick (view/Picking.h);
  // name is pushed first, so every hit starts with it.
  virtual void DrawForPick(int name) = 0;
  // Draws.
  virtual void Draw() = 0;
  // Bounding box of what is drawn under rotation rot (3 x 3, row-major), as the
  // cameras are fitted to it (view/VertexArray.h).
  virtual CBox3D ComputeBox(const double rot[9]) const = 0;
  // Marks the element of a pick hit as selected; names are the hit's names
  // (CPickedObject::names, at least two).
  virtual void MarkPicked(const unsigned int names[]) = 0;
  // Clears every selection mark.
  virtual void UnmarkAll() = 0;
  // Smooth (antialiased) lines with blending where the drawer honours it.
  virtual void SetSmoothLines(bool is_smooth) { is_antialias = is_smooth; }
  virtual DrawerRotKind GetRotKind() const { return rot_kind; }

  bool is_shown;           // visibility flag; the program's drawers draw regardless of it
  DrawerRotKind rot_kind;  // the camera rotation that suits the data
  bool is_antialias;       // smooth lines and blending (honoured by the CAD drawer)
};

// CDrawerArray: a list of drawers, not owned, in drawing order.
class CDrawerArray {
 public:
  const std::vector<CDrawer*>& Drawers() const { return drawers; }
  unsigned Size() const { return static_cast<unsigned>(drawers.size()); }
  // Draws every drawer in list order.
  void Draw() const;
  // Forgets every pointer (deletes nothing).
  void Clear() { drawers.clear(); }

 protected:
  std::vector<CDrawer*> drawers;  // not owned
};

}  // namespace View
}  // namespace Com

#endif
