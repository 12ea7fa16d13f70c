/*
 * Builds the fixed starting outline afresh on each call and returns it by value.
 */
#include "cad/InitialBar.h"

namespace Cad {

std::vector<Com::CVector2D> InitialBarOutline() {
  return {{-15, -100}, {15, -100}, {15, -50}, {15, 0},  {15, 50},
          {15, 100},   {-15, 100}, {-15, 50}, {-15, 0}, {-15, -50}};
}

}  // namespace Cad
