#include "view/Drawer.h"

namespace Com {
namespace View {

CDrawer::~CDrawer() = default;

void CDrawerArray::Draw() const {
  for (CDrawer* drawer : drawers) drawer->Draw();
}

}  // namespace View
}  // namespace Com
