#ifndef TARNWICK_TESTS_SUPPORT_MESHFINGERPRINT_H
#define TARNWICK_TESTS_SUPPORT_MESHFINGERPRINT_H

#include <cstdint>
#include <string>
#include <vector>

#include "com/Vector2D.h"
#include "msh/Mesher2D.h"

namespace TestSupport {

// What identifies a 2D mesh for the invariance checks: its counts, a hash of its
// connectivity (the triangle arrays' corner indices in order) and a hash of its
// coordinates' bits. Two builds or two runs that make the same mesh give equal
// fingerprints; the topology hash alone compares meshes whose coordinates were
// moved, scaled or rounded differently.
struct CMeshFingerprint {
  std::size_t points = 0;
  std::size_t triangles = 0;
  std::uint64_t topology = 0;
  std::uint64_t coordinates = 0;
};
CMeshFingerprint FingerprintOf(const Msh::CMesher2D& mesh);

// The mesh's triangles as sorted triples of point positions mapped by `to_frame`
// (for example, the inverse of a move applied to the outline), each position
// rounded to `digits` significant decimal digits relative to `size`, the whole
// list sorted: equal lists mean the same triangles at the same places, whatever
// the point numbering. Meant for comparing a mesh with one of a moved, scaled or
// mirrored outline.
std::vector<std::string> CanonicalTriangles(const Msh::CMesher2D& mesh,
                                            Com::CVector2D (*to_frame)(const Com::CVector2D&, const double*),
                                            const double* frame, double size, int digits);

}  // namespace TestSupport

#endif
