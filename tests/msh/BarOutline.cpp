#include "tests/msh/BarOutline.h"

namespace MshTest {

std::vector<Com::CVector2D> BarOutline() {
  return {{-15, -100}, {15, -100}, {15, -50}, {15, 0},  {15, 50},
          {15, 100},   {-15, 100}, {-15, 50}, {-15, 0}, {-15, -50}};
}

}  // namespace MshTest
