#ifndef TARNWICK_CAD_INITIALBAR_H
#define TARNWICK_CAD_INITIALBAR_H

#include <vector>

#include "com/Vector2D.h"

namespace Cad {

// The bar every session starts from and a reset returns to: a 30 x 200
// rectangle centred on the origin, long side along y, as a counter-clockwise
// polygon of ten vertices (the corners and three more on each long side, so
// that the long sides can be bent by dragging). Vertex 3 is (15, 0).
std::vector<Com::CVector2D> InitialBarOutline();

}  // namespace Cad

#endif
