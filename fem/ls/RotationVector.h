#ifndef TARNWICK_FEM_LS_ROTATIONVECTOR_H
#define TARNWICK_FEM_LS_ROTATIONVECTOR_H

namespace Fem {
namespace Ls {

// Rotations as rotation vectors: the unit axis times the angle in radians
// (right-hand rule). The zero vector is the identity.

// out <- the rotation vector of R(left) * R(right): first right, then left.
// Composed through unit quaternions, so it stays accurate for tiny angles
// and near a half turn; the result's angle lies in [0, pi]. out may alias
// either input.
void ComposeRotationVectors(const double left[3], const double right[3], double out[3]);

}  // namespace Ls
}  // namespace Fem

#endif
