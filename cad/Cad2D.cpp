#include "cad/Cad2D.h"

namespace Cad {

// Out-of-line destructors anchor the interfaces' virtual tables in the library.
ICad2D::CItrLoop::~CItrLoop() {}
ICad2D::CItrVertex::~CItrVertex() {}
ICad2D::~ICad2D() {}

}  // namespace Cad
