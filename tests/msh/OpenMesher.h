#ifndef TARNWICK_TESTS_MSH_OPENMESHER_H
#define TARNWICK_TESTS_MSH_OPENMESHER_H

#include "msh/Mesher2D.h"

namespace MshTest {

// The 2D mesh with its records open for writing, for meshes written by hand and
// for breaking one on purpose; the library itself only hands them out read-only.
class COpenMesher : public Msh::CMesher2D {
 public:
  using Msh::CMesher2D::bar_arrays;
  using Msh::CMesher2D::included_ids;
  using Msh::CMesher2D::index_of_id;
  using Msh::CMesher2D::points;
  using Msh::CMesher2D::quad_arrays;
  using Msh::CMesher2D::tri_arrays;
  using Msh::CMesher2D::type_of_id;
  using Msh::CMesher2D::vertex_elems;
};

}  // namespace MshTest

#endif
