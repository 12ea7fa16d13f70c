#ifndef TARNWICK_ANALYSIS_SOLID_MATRIXGATHER_H
#define TARNWICK_ANALYSIS_SOLID_MATRIXGATHER_H

#include "analysis/solid/SolidData.h"

namespace MatVec {
class CMatDia_BlkCrs;
class CDiaMat_Blk;
}  // namespace MatVec
namespace Msh {
class CMesh3D;
}  // namespace Msh

// The solver's mesh and block matrices in the plain forms of the exports.

namespace Solid {

// Every entry of the square block matrix k (fixed block length: its diagonal
// blocks and stored off-diagonal blocks, both triangles) and the diagonal of
// every block of mass (same node count and block length as k). Unknown
// len * node + component.
SolidMatrices GatherSolidMatrices(const MatVec::CMatDia_BlkCrs& k, const MatVec::CDiaMat_Blk& mass);

// The nodes (in point order, as the field world numbers them) and the
// tetrahedra of every tetrahedron array of mesh3d.
SolidMesh SolidMeshOf(const Msh::CMesh3D& mesh3d);

}  // namespace Solid

#endif
