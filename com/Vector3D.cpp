#include "com/Vector3D.h"

namespace Com {

CVector3D::~CVector3D() = default;

}  // namespace Com
