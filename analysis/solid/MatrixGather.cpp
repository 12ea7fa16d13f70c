/*
 * Flattens block matrices into scalar triplets and a 3D mesh into plain coordinate and
 * corner-index lists. Both functions only read their inputs and return new containers by value.
 */
#include "analysis/solid/MatrixGather.h"

#include <cassert>

#include "matvec/DiaMat_Blk.h"
#include "matvec/MatDia_BlkCrs.h"
#include "msh/Mesh3D.h"

namespace Solid {

SolidMatrices GatherSolidMatrices(const MatVec::CMatDia_BlkCrs& k, const MatVec::CDiaMat_Blk& mass) {
  const int len = k.Len();
  const int nblk = k.NBlkRow();
  assert(len > 0 && mass.Len() == len && static_cast<int>(mass.NBlk()) == nblk && "fixed block lengths, same nodes");
  SolidMatrices matrices;
  matrices.size = static_cast<long>(nblk) * len;
  // Blocks are row-major. With len 3, entry (1, 0) of block (2, 5) is block[3] and becomes row 7,
  // column 15. Zero entries are pushed too.
  const auto add_block = [&](long row_block, long col_block, const double* block) {
    for (int i = 0; i < len; ++i)
      for (int j = 0; j < len; ++j)
        matrices.stiffness.push_back({row_block * len + i, col_block * len + j, block[i * len + j]});
  };
  for (int r = 0; r < nblk; ++r) {
    add_block(r, r, k.DiaBlock(r));
    if (k.NCrs() == 0) continue;
    for (unsigned q = k.RowPtr()[r]; q < k.RowPtr()[r + 1]; ++q) add_block(r, k.ColInd()[q], k.BlockVal(q));
  }
  // Takes entry (i, i) of block b: for len 3, b = 1, i = 2 the index is 17. Off-diagonal mass
  // entries are not gathered.
  for (int b = 0; b < nblk; ++b)
    for (int i = 0; i < len; ++i) matrices.mass_diagonal.push_back(mass.Val()[(b * len + i) * len + i]);
  return matrices;
}

SolidMesh SolidMeshOf(const Msh::CMesh3D& mesh3d) {
  SolidMesh solid;
  for (const Com::CVector3D& p : mesh3d.points) solid.coords.insert(solid.coords.end(), {p.x, p.y, p.z});
  for (const auto& array : mesh3d.tet_arrays)
    for (const Msh::MeshTet& tet : array.elems)
      solid.tets.insert(solid.tets.end(), {tet.pnt[0], tet.pnt[1], tet.pnt[2], tet.pnt[3]});
  return solid;
}

}  // namespace Solid
