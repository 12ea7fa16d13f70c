#ifndef TARNWICK_CAD_CADOBJ2D_MOVE_H
#define TARNWICK_CAD_CADOBJ2D_MOVE_H

#include "cad/CadObj2D.h"
#include "com/Vector2D.h"

namespace Cad {

// CCadObj2D_Move: the CAD model with the moves a drag applies. Each move changes only
// vertex coordinates, then validates every loop the change can affect; if one is no
// longer valid the old coordinates are put back (bit for bit) and the move reports
// false. Topology never changes. Nothing is printed.
class CCadObj2D_Move : public CCadObj2D {
 public:
  CCadObj2D_Move() {}
  ~CCadObj2D_Move() override;

  // Moves vertex id_v to `position`. False, model unchanged, when id_v is not a
  // vertex, a free vertex would leave its loop, or a loop around it becomes invalid.
  bool PlaceVertex(unsigned id_v, const Com::CVector2D& position);
  // Moves both ends of edge id_e by `displacement`. False, model unchanged, when a
  // loop on either side becomes invalid (or id_e is not an edge).
  bool ShiftEdge(unsigned id_e, const Com::CVector2D& displacement);
  // Moves every vertex of loop id_l (outer ring and holes) by `displacement`. False,
  // model unchanged, when the loop or a loop sharing an edge with it becomes invalid
  // (or id_l is not a loop).
  bool ShiftLoop(unsigned id_l, const Com::CVector2D& displacement);
};

}  // namespace Cad

#endif
