#ifndef TARNWICK_TESTS_MSH_BAROUTLINE_H
#define TARNWICK_TESTS_MSH_BAROUTLINE_H

#include <vector>

#include "com/Vector2D.h"

namespace MshTest {

// The outline of a typical bar, 30 wide and 200 long, centred on the origin, as a
// counter-clockwise polygon of ten vertices (four on each long side).
std::vector<Com::CVector2D> BarOutline();

}  // namespace MshTest

#endif
