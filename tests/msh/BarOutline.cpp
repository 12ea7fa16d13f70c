/*
 * Gives the mesh tests the initial bar outline from Cad.
 */
#include "tests/msh/BarOutline.h"

#include "cad/InitialBar.h"

namespace MshTest {

std::vector<Com::CVector2D> BarOutline() { return Cad::InitialBarOutline(); }

}  // namespace MshTest
