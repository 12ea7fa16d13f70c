/*
 * Fills the stiffness matrix and the mass matrix of an elastic solid for an eigenvalue solve, one
 * tetrahedron at a time. The entry function walks the field's element arrays and hands a
 * tetrahedral one to the 10-node or the linear assembler, depending on whether it has edge values.
 * Both read corner coordinates, form 3 x 3 node blocks on the stack and merge them into the linear
 * system, which also decides between consistent and lumped mass. An optional slot map, kept by the
 * caller between assemblies, records where the blocks land, so that a repeat on the same pattern
 * skips the search.
 */
#include "analysis/solid/LinearSolid3DEigen.h"

#include <cstdlib>
#include <iostream>

#include "analysis/solid/ElasticMaterial.h"
#include "analysis/solid/ElementTetP2.h"
#include "analysis/solid/Messages.h"
#include "fem/field/FieldWorld.h"
#include "fem/ls/LinearSystem_Eigen.h"
#include "matvec/DiaMat_Blk.h"
#include "matvec/MatDia_BlkCrs.h"

namespace Fem {
namespace Eqn {

namespace {

// The element's volume factor: this 13-digit truncation of one sixth, not
// the double nearest 1/6.
constexpr double kSixth = 0.1666666666666;

// Blocks of one element in the slot map: linear tetrahedra 4 x 4 of K;
// 10-node ones corner-corner, corner-edge, edge-corner, edge-edge.
constexpr int kP1Slots = 16;
// One slot per pair of nodes, whichever of the four matrices the pair falls in: (4 + 6) squared =
// 100 per element, against 16 for the linear one.
constexpr int kP2Slots = (kTetP2CornerCount + kTetP2EdgeCount) * (kTetP2CornerCount + kTetP2EdgeCount);

}  // namespace

// Finds the map by a linear search over the array ids and appends an empty one for an id not met
// before. The empty map is what makes an assembler build it, as its size cannot match a non-empty
// element array. The assemblers ask once per element array and finish with the reference before
// the next array's call can append another.
std::vector<int>& CSolidAssemblySlots::Of(unsigned id_elem_ary) {
  for (auto& array : arrays) {
    if (array.first == id_elem_ary) return array.second;
  }
  arrays.emplace_back(id_elem_ary, std::vector<int>());
  return arrays.back().second;
}

// Picks the assembler per element array, so one field may mix linear and 10-node tetrahedra;
// arrays of other element types are passed over. It refuses a missing field or one whose values
// are not 3-vectors, since the blocks built below are 3 x 3. A null slots means a search in the
// pattern at each merge; a null elasticity means the isotropic path with lambda and myu.
bool AssembleLinearSolid3DEigen(Ls::CLinearSystem_Eigen& ls, double lambda, double myu, double rho,
                                const Field::CFieldWorld& world, unsigned id_field, CSolidAssemblySlots* slots,
                                const double* elasticity) {
  if (!world.HasField(id_field)) return false;
  const Field::CField& field = world.GetField(id_field);
  if (field.ValueTypeOf() != Field::VECTOR3) return false;
  for (const Field::ElemAryEntry& entry : field.ElemAryEntries()) {
    const unsigned id_ea = entry.id_elem_ary;
    if (world.ElemArrayOf(id_ea).GetElemType() != Field::ELEM_TET) continue;
    // Segment id 0 stands for none: an array without edge values has only its corners as unknowns
    // and goes to the linear element.
    if (field.ElemSegmentId(id_ea, Field::EDGE, true, world) != 0) {
      AssembleLinearSolid3DEigenTetP2(ls, lambda, myu, rho, world, id_field, id_ea, slots, elasticity);
    } else {
      AssembleLinearSolid3DEigenTetP1(ls, lambda, myu, rho, world, id_field, id_ea, slots, elasticity);
    }
  }
  return true;
}

// Computes each element in closed form, as the gradients of linear shape functions are constant
// over it. A false return comes before the system's matrices are asked for, so it leaves them as
// they were.
bool AssembleLinearSolid3DEigenTetP1(Ls::CLinearSystem_Eigen& ls, double lambda, double myu, double rho,
                                     const Field::CFieldWorld& world, unsigned id_field, unsigned id_elem_ary,
                                     CSolidAssemblySlots* slots, const double* elasticity) {
  if (!world.HasField(id_field)) return false;
  const Field::CField& field = world.GetField(id_field);
  // Two corner segments are needed: the value segment numbers the unknowns, so it addresses the
  // matrices, while the coordinate segment addresses the node positions. The two numberings need
  // not agree.
  const unsigned es_value = field.ElemSegmentId(id_elem_ary, Field::CORNER, true, world);
  const unsigned es_coord = field.ElemSegmentId(id_elem_ary, Field::CORNER, false, world);
  const Field::NodeBlock& corner = field.GetNodeBlock(Field::CORNER);
  if (es_value == 0 || es_coord == 0 || corner.coord_node_ary == 0 ||
      world.ElemArrayOf(id_elem_ary).GetElemType() != Field::ELEM_TET) {
    return false;
  }

  // 1. - 2.
  std::cout << Solid::kMsgLinearSolid3DEigenTetP1 << std::endl;
  MatVec::CMatDia_BlkCrs& mat_k = ls.DiagonalMatrix(id_field, Field::CORNER, world);
  const bool consistent = ls.HasConsistentMass();
  // Just one of the two mass pointers is set, and the same flag selects the branch that uses it in
  // the loop.
  MatVec::CDiaMat_Blk* mat_m = consistent ? nullptr : &ls.MassMatrixOf(id_field, Field::CORNER, world);
  MatVec::CMatDia_BlkCrs* mat_mc = consistent ? &ls.ConsistentMassOf(id_field, Field::CORNER, world) : nullptr;
  const Field::CElemAry& ea = world.ElemArrayOf(id_elem_ary);
  const Field::CElemSegment value_seg = ea.GetSegment(es_value);
  const Field::CElemSegment coord_seg = ea.GetSegment(es_coord);
  const Field::CNodeSegment coords = world.NodeArrayOf(corner.coord_node_ary).GetSegment(corner.coord_seg);
  // The slot map of this array, built on the first assembly of the pattern.
  std::vector<int>* slot_map = slots != nullptr ? &slots->Of(id_elem_ary) : nullptr;
  // The size is the sole test of whether a map is usable: 100 elements need 1600 entries. A change
  // of connectivity that keeps the element count therefore has to come with an emptied map.
  const bool build_slots = slot_map != nullptr && slot_map->size() != static_cast<std::size_t>(ea.Size()) * kP1Slots;
  // Sized in full before the loop, so that the pointers into it taken per element stay valid.
  if (build_slots) slot_map->assign(static_cast<std::size_t>(ea.Size()) * kP1Slots, 0);

  // 3. Element by element on fixed-size arrays.
  double emat[4][4][3][3];         // stiffness block (a, b), row-major 3 x 3
  double mass_blk[3][3] = {};      // off-diagonal entries stay 0
  double emat_m[4][4][3][3] = {};  // consistent mass block (a, b): its off-diagonal entries stay 0
  for (unsigned ielem = 0; ielem < ea.Size(); ++ielem) {
    unsigned nodes[4];
    double p[4][3];
    for (int a = 0; a < 4; ++a) {
      nodes[a] = static_cast<unsigned>(std::abs(value_seg.GetNode(ielem, a)));
      coords.GetValues(static_cast<unsigned>(std::abs(coord_seg.GetNode(ielem, a))), p[a]);
    }
    // Edge vectors from p0 and the volume.
    double e[3][3];
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < 3; ++i) e[k][i] = p[k + 1][i] - p[0][i];
    }
    // Cofactors: c[k] = e[k+1] x e[k+2], so that e[j] . c[k] = det delta_jk.
    double c[3][3];
    for (int k = 0; k < 3; ++k) {
      const double* u = e[(k + 1) % 3];
      const double* w = e[(k + 2) % 3];
      c[k][0] = u[1] * w[2] - u[2] * w[1];
      c[k][1] = u[2] * w[0] - u[0] * w[2];
      c[k][2] = u[0] * w[1] - u[1] * w[0];
    }
    // The determinant is signed and positive for right-handed edges. Its sign passes on to the
    // volume, and through it to the stiffness and the mass, so the corner order of the mesh
    // matters.
    const double det = e[0][0] * c[0][0] + e[0][1] * c[0][1] + e[0][2] * c[0][2];
    const double vol = det * kSixth;
    // Shape gradients: grad N_a = cofactor / (6 V) for a = 1..3; N_0 makes
    // the sum vanish.
    double dn[4][3];
    // Divides by the volume already computed, not by det, so the truncation in kSixth reaches the
    // gradients too. Changing that constant shifts stiffness and mass in their last digits.
    const double inv_6v = 1.0 / (6.0 * vol);
    for (int i = 0; i < 3; ++i) {
      for (int a = 1; a < 4; ++a) dn[a][i] = c[a - 1][i] * inv_6v;
      dn[0][i] = -(dn[1][i] + dn[2][i] + dn[3][i]);
    }
    // 4. K_ab(i, j) = V (lambda dN_a,i dN_b,j + myu dN_a,j dN_b,i + myu delta_ij gradN_a.gradN_b),
    //    each product of gradients formed first, so that K_ba(j, i) is the
    //    same number: the blocks b > a are computed, the blocks b < a are
    //    their transposes (the element matrix is exactly symmetric); or with a
    //    general material V sum_kl C_ikjl dN_a,k dN_b,l.
    if (elasticity != nullptr) {
      // With a general material all sixteen blocks are computed, none mirrored. The product V
      // dN_a,k dN_b,l is the exact integral here because the gradients are constant; lambda and
      // myu play no part.
      for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) {
          double g[3][3];
          for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l) g[k][l] = vol * dn[a][k] * dn[b][l];
          ElasticStiffnessBlock(elasticity, g, &emat[a][b][0][0]);
        }
    }
    // The second loop condition skips this isotropic path when the general one has already filled
    // emat.
    for (int a = 0; a < 4 && elasticity == nullptr; ++a) {
      for (int b = a; b < 4; ++b) {
        const double dot = dn[a][0] * dn[b][0] + dn[a][1] * dn[b][1] + dn[a][2] * dn[b][2];
        for (int i = 0; i < 3; ++i) {
          for (int j = 0; j < 3; ++j) {
            // On the unit tetrahedron, nodes 1 and 2 have gradients of about (1, 0, 0) and (0, 1,
            // 0). Block (1, 1) then has V (lambda + 2 myu) at (0, 0) and V myu at (1, 1); block
            // (1, 2) has V lambda at (0, 1) and V myu at (1, 0), which block (2, 1) receives
            // transposed.
            const double k =
                vol * (lambda * (dn[a][i] * dn[b][j]) + myu * (dn[a][j] * dn[b][i]) + (i == j ? myu * dot : 0.0));
            emat[a][b][i][j] = k;
            emat[b][a][j][i] = k;
          }
        }
      }
    }
    int* element_slots = slot_map != nullptr ? slot_map->data() + static_cast<std::size_t>(ielem) * kP1Slots : nullptr;
    // Slots are found for blocks in the order a * 4 + b, the order in which emat stores them.
    // MergeAtSlots relies on that match, so the two layouts must change together.
    if (build_slots) mat_k.FindMergeSlots(4, nodes, 4, nodes, element_slots);
    if (element_slots != nullptr) {
      mat_k.MergeAtSlots(kP1Slots, element_slots, &emat[0][0][0][0]);
    } else {
      mat_k.Merge(4, nodes, 4, nodes, 9, &emat[0][0][0][0]);
    }
    if (consistent) {
      // Consistent mass: int rho N_a N_b dV = rho V (1 + delta_ab) / 20.
      for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) {
          // A row sums to (2 + 1 + 1 + 1) / 20 = 1/4 of the element mass, the same share that the
          // lumped branch gives a node; the whole matrix sums to rho V.
          const double m_ab = rho * vol * (a == b ? 2.0 : 1.0) / 20.0;
          for (int i = 0; i < 3; ++i) emat_m[a][b][i][i] = m_ab;
        }
      // The consistent mass has K's pattern, so K's slots.
      if (element_slots != nullptr) {
        mat_mc->MergeAtSlots(kP1Slots, element_slots, &emat_m[0][0][0][0]);
      } else {
        mat_mc->Merge(4, nodes, 4, nodes, 9, &emat_m[0][0][0][0]);
      }
      // The lumped part below must not be reached in this case, as mat_m is null.
      continue;
    }
    // 5. - 7. Lumped mass: a quarter of rho V per node and direction.
    const double mass = rho * vol * 0.25;
    mass_blk[0][0] = mass_blk[1][1] = mass_blk[2][2] = mass;
    for (int a = 0; a < 4; ++a) mat_m->AddBlock(nodes[a], 9, &mass_blk[0][0]);
  }
  return true;
}

// Gets the element matrices from MakeTetP2Matrices and splits them into four parts, since corner
// and edge unknowns live in separate node blocks of the system. After a false return from inside
// the loop the elements before the refused one are already merged, so the matrices are then
// incomplete and not fit for a solve.
bool AssembleLinearSolid3DEigenTetP2(Ls::CLinearSystem_Eigen& ls, double lambda, double myu, double rho,
                                     const Field::CFieldWorld& world, unsigned id_field, unsigned id_elem_ary,
                                     CSolidAssemblySlots* slots, const double* elasticity) {
  if (!world.HasField(id_field)) return false;
  const Field::CField& field = world.GetField(id_field);
  const unsigned es_corner = field.ElemSegmentId(id_elem_ary, Field::CORNER, true, world);
  const unsigned es_coord = field.ElemSegmentId(id_elem_ary, Field::CORNER, false, world);
  const unsigned es_edge = field.ElemSegmentId(id_elem_ary, Field::EDGE, true, world);
  const Field::NodeBlock& corner = field.GetNodeBlock(Field::CORNER);
  if (es_corner == 0 || es_coord == 0 || es_edge == 0 || corner.coord_node_ary == 0 ||
      world.ElemArrayOf(id_elem_ary).GetElemType() != Field::ELEM_TET) {
    return false;
  }
  std::cout << Solid::kMsgLinearSolid3DEigenTetP2 << std::endl;
  using Field::CORNER;
  using Field::EDGE;
  MatVec::CMatDia_BlkCrs& k_cc = ls.DiagonalMatrix(id_field, CORNER, world);
  MatVec::CMatDia_BlkCrs& k_ee = ls.DiagonalMatrix(id_field, EDGE, world);
  MatVec::CMat_BlkCrs& k_ce = ls.OffDiagonalMatrix(id_field, CORNER, id_field, EDGE, world);
  MatVec::CMat_BlkCrs& k_ec = ls.OffDiagonalMatrix(id_field, EDGE, id_field, CORNER, world);
  const bool consistent = ls.HasConsistentMass();
  MatVec::CDiaMat_Blk* m_c = consistent ? nullptr : &ls.MassMatrixOf(id_field, CORNER, world);
  MatVec::CDiaMat_Blk* m_e = consistent ? nullptr : &ls.MassMatrixOf(id_field, EDGE, world);
  MatVec::CMatDia_BlkCrs* mc_cc = consistent ? &ls.ConsistentMassOf(id_field, CORNER, world) : nullptr;
  MatVec::CMatDia_BlkCrs* mc_ee = consistent ? &ls.ConsistentMassOf(id_field, EDGE, world) : nullptr;
  MatVec::CMat_BlkCrs* mc_ce = consistent ? &ls.ConsistentMassCouplingOf(id_field, CORNER, EDGE, world) : nullptr;
  MatVec::CMat_BlkCrs* mc_ec = consistent ? &ls.ConsistentMassCouplingOf(id_field, EDGE, CORNER, world) : nullptr;
  const Field::CElemAry& ea = world.ElemArrayOf(id_elem_ary);
  const Field::CElemSegment corner_seg = ea.GetSegment(es_corner);
  const Field::CElemSegment coord_seg = ea.GetSegment(es_coord);
  const Field::CElemSegment edge_seg = ea.GetSegment(es_edge);
  const Field::CNodeSegment coords = world.NodeArrayOf(corner.coord_node_ary).GetSegment(corner.coord_seg);

  constexpr int nc = kTetP2CornerCount;
  constexpr int ne = kTetP2EdgeCount;
  // The slot map of this array, built on the first assembly of the pattern:
  // per element the corner-corner, corner-edge, edge-corner and edge-edge
  // blocks' slots, one after the other.
  constexpr int kCc = nc * nc, kCe = nc * ne, kEc = ne * nc, kEe = ne * ne;
  // 16 + 24 + 24 + 36 = 100: the four parts must fill an element's stretch of the map without gap
  // or overlap.
  static_assert(kCc + kCe + kEc + kEe == kP2Slots, "slots of one element");
  std::vector<int>* slot_map = slots != nullptr ? &slots->Of(id_elem_ary) : nullptr;
  const bool build_slots = slot_map != nullptr && slot_map->size() != static_cast<std::size_t>(ea.Size()) * kP2Slots;
  if (build_slots) slot_map->assign(static_cast<std::size_t>(ea.Size()) * kP2Slots, 0);
  CTetP2Matrices element;
  double emat_cc[nc * nc * 9];
  double emat_ce[nc * ne * 9];
  double emat_ec[ne * nc * 9];
  double emat_ee[ne * ne * 9];
  double mass_blk[9] = {};  // off-diagonal entries stay 0
  // Consistent mass blocks (corner-corner, corner-edge, edge-corner,
  // edge-edge): m_ab times the identity, the off-diagonal entries stay 0.
  double mmat_cc[nc * nc * 9] = {};
  double mmat_ce[nc * ne * 9] = {};
  double mmat_ec[ne * nc * 9] = {};
  double mmat_ee[ne * ne * 9] = {};
  for (unsigned ielem = 0; ielem < ea.Size(); ++ielem) {
    unsigned corners[nc];
    unsigned edges[ne];
    double p[nc][3];
    for (int a = 0; a < nc; ++a) {
      corners[a] = static_cast<unsigned>(std::abs(corner_seg.GetNode(ielem, a)));
      coords.GetValues(static_cast<unsigned>(std::abs(coord_seg.GetNode(ielem, a))), p[a]);
    }
    // Edge value i must belong to the edge kTetP2EdgeCorners[i], as the element matrices are
    // numbered that way. No edge coordinates are read: the edges are taken as straight.
    for (int i = 0; i < ne; ++i) edges[i] = static_cast<unsigned>(std::abs(edge_seg.GetNode(ielem, i)));
    if (!MakeTetP2Matrices(p, lambda, myu, rho, element, elasticity)) {
      // The map already has its full size from the assign above, so without the clear the next
      // call would take its remaining zeros for real slots.
      if (build_slots) slot_map->clear();  // half a map: built again next time
      return false;
    }
    CopyTetP2StiffnessBlocks(element, 0, nc, 0, nc, emat_cc);
    CopyTetP2StiffnessBlocks(element, 0, nc, nc, ne, emat_ce);
    CopyTetP2StiffnessBlocks(element, nc, ne, 0, nc, emat_ec);
    CopyTetP2StiffnessBlocks(element, nc, ne, nc, ne, emat_ee);
    int* element_slots = slot_map != nullptr ? slot_map->data() + static_cast<std::size_t>(ielem) * kP2Slots : nullptr;
    // For element 2 the parts start at 200, 216, 240 and 264. The null checks avoid arithmetic on
    // a null pointer when there is no map.
    int* slots_cc = element_slots;
    int* slots_ce = element_slots != nullptr ? slots_cc + kCc : nullptr;
    int* slots_ec = element_slots != nullptr ? slots_ce + kCe : nullptr;
    int* slots_ee = element_slots != nullptr ? slots_ec + kEc : nullptr;
    if (build_slots) {
      k_cc.FindMergeSlots(nc, corners, nc, corners, slots_cc);
      k_ce.FindMergeSlots(nc, corners, ne, edges, slots_ce);
      k_ec.FindMergeSlots(ne, edges, nc, corners, slots_ec);
      k_ee.FindMergeSlots(ne, edges, ne, edges, slots_ee);
    }
    if (element_slots != nullptr) {
      k_cc.MergeAtSlots(kCc, slots_cc, emat_cc);
      k_ce.MergeAtSlots(kCe, slots_ce, emat_ce);
      k_ec.MergeAtSlots(kEc, slots_ec, emat_ec);
      k_ee.MergeAtSlots(kEe, slots_ee, emat_ee);
    } else {
      k_cc.Merge(nc, corners, nc, corners, 9, emat_cc);
      k_ce.Merge(nc, corners, ne, edges, 9, emat_ce);
      k_ec.Merge(ne, edges, nc, corners, 9, emat_ec);
      k_ee.Merge(ne, edges, ne, edges, 9, emat_ee);
    }
    if (consistent) {
      const auto fill = [&element](int row0, int nrow, int col0, int ncol, double* mmat) {
        // The step d * 4 hits entries 0, 4 and 8, the diagonal of a 3 x 3 block. In the
        // corner-edge part, row 1 and column 2 give (1 * 6 + 2) * 9 = 72, so entries 72, 76 and 80
        // are set. The other entries are never written and keep the zeros set before the loop.
        for (int i = 0; i < nrow; ++i)
          for (int k = 0; k < ncol; ++k)
            for (int d = 0; d < 3; ++d) mmat[(i * ncol + k) * 9 + d * 4] = element.mass[row0 + i][col0 + k];
      };
      fill(0, nc, 0, nc, mmat_cc);
      fill(0, nc, nc, ne, mmat_ce);
      fill(nc, ne, 0, nc, mmat_ec);
      fill(nc, ne, nc, ne, mmat_ee);
      // The consistent mass has K's patterns, so K's slots.
      if (element_slots != nullptr) {
        mc_cc->MergeAtSlots(kCc, slots_cc, mmat_cc);
        mc_ce->MergeAtSlots(kCe, slots_ce, mmat_ce);
        mc_ec->MergeAtSlots(kEc, slots_ec, mmat_ec);
        mc_ee->MergeAtSlots(kEe, slots_ee, mmat_ee);
      } else {
        mc_cc->Merge(nc, corners, nc, corners, 9, mmat_cc);
        mc_ce->Merge(nc, corners, ne, edges, 9, mmat_ce);
        mc_ec->Merge(ne, edges, nc, corners, 9, mmat_ec);
        mc_ee->Merge(ne, edges, ne, edges, 9, mmat_ee);
      }
      // Skips the lumped masses: m_c and m_e are null when the mass is consistent.
      continue;
    }
    // Nodes 0 to 3 go to the corner matrix and 4 to 9 to the edge matrix under edges[a - 4]. An
    // element of mass 108 gives 3 to a corner and 16 to an edge node: 4 * 3 + 6 * 16 = 108.
    for (int a = 0; a < kTetP2NodeCount; ++a) {
      mass_blk[0] = mass_blk[4] = mass_blk[8] = element.lumped_mass[a];
      if (a < nc) {
        m_c->AddBlock(corners[a], 9, mass_blk);
      } else {
        m_e->AddBlock(edges[a - nc], 9, mass_blk);
      }
    }
  }
  return true;
}

}  // namespace Eqn
}  // namespace Fem
