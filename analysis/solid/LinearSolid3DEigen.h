#ifndef TARNWICK_ANALYSIS_SOLID_LINEARSOLID3DEIGEN_H
#define TARNWICK_ANALYSIS_SOLID_LINEARSOLID3DEIGEN_H

#include <utility>
#include <vector>

namespace Fem {
namespace Field {
class CFieldWorld;
}  // namespace Field
namespace Ls {
class CLinearSystem_Eigen;
}  // namespace Ls

namespace Eqn {

// The element -> matrix-slot maps of one pattern, per element array
// (MatVec::CMat_BlkCrs::FindMergeSlots): built by the first assembly on the
// pattern, then every assembly adds each element's blocks straight into the
// value arrays. The owner clears them whenever the pattern changes (a new
// AddFieldPattern): slots of another pattern would add into wrong places.
class CSolidAssemblySlots {
 public:
  void Clear() { arrays.clear(); }
  bool IsEmpty() const { return arrays.empty(); }
  // The slots of element array id_elem_ary (empty when not built yet).
  std::vector<int>& Of(unsigned id_elem_ary);

 private:
  std::vector<std::pair<unsigned, std::vector<int>>> arrays;
};

// Free vibration of an isotropic linear-elastic solid on linear tetrahedra:
// adds the stiffness K and the row-sum lumped mass M (a quarter of each
// element's mass on each of its nodes, in each direction) into ls, or, when
// ls has consistent mass (HasConsistentMass), the exact element mass
// matrices into its consistent mass (for every element order). No
// boundary conditions: K keeps the six rigid-body modes in its null space.
// lambda, myu: Lame constants; rho: density. ls must hold the field's pattern
// (AddFieldPattern) with its values zeroed (BeginAssembly).
//
// Every element array of the field whose type is the tetrahedron is
// assembled: with linear elements where the field has corner values only,
// with 10-node elements where it also has edge values (TetP2 below); other
// arrays are skipped (so a field on triangles only assembles
// nothing and gives true). False, nothing assembled, when the world has no
// such field or it is not a VECTOR3 field. Degenerate or inverted elements
// are not detected here (their volume enters with its sign).
// slots (optional): the slot maps of ls's current pattern, built here on
// first use; the values are the same with and without them.
//
// elasticity, when given, is a general 6 x 6 material (ElasticMaterial.h, 36
// doubles) that replaces lambda and myu in the stiffness of both element
// orders: K_ab(i, j) = int sum_kl C_ikjl dN_a/dx_k dN_b/dx_l dV. Without it
// the isotropic formulas below are used as they are.
bool AssembleLinearSolid3DEigen(Ls::CLinearSystem_Eigen& ls, double lambda, double myu, double rho,
                                const Field::CFieldWorld& world, unsigned id_field,
                                CSolidAssemblySlots* slots = nullptr, const double* elasticity = nullptr);

// One tetrahedron array of the field: prints "LinearSolid3D Eigen TetP1",
// then per element V = det[p1-p0, p2-p0, p3-p0] * 0.1666666666666, the shape
// gradients from the cofactors over 6V, the 12 x 12 stiffness
// K_ab(i, j) = V (lambda dN_a/dx_i dN_b/dx_j + myu dN_a/dx_j dN_b/dx_i
//                 + myu delta_ij grad N_a . grad N_b)
// merged into the corner segment's square matrix, and rho V / 4 on the
// diagonal of each node's mass block (consistent mass: rho V (1 + delta_ab)
// / 20 times the identity merged as block (a, b)). Works on fixed-size local arrays (no
// allocation per element). False when the field or its corner segments are
// missing in this array; throws the int 0 when ls has no segment for it.
bool AssembleLinearSolid3DEigenTetP1(Ls::CLinearSystem_Eigen& ls, double lambda, double myu, double rho,
                                     const Field::CFieldWorld& world, unsigned id_field, unsigned id_elem_ary,
                                     CSolidAssemblySlots* slots = nullptr, const double* elasticity = nullptr);

// One tetrahedron array of a field with corner and edge values, as 10-node
// elements (ElementTetP2.h: exact stiffness, HRZ-lumped mass): prints
// "LinearSolid3D Eigen TetP2", then per element merges the corner-corner,
// corner-edge, edge-corner and edge-edge stiffness blocks into the corner and
// edge segments' square and coupling matrices, and each node's lumped mass
// onto its mass block's diagonal (consistent mass: the element's exact mass
// blocks into the consistent mass's square and coupling matrices, as K's). Fixed-size local arrays only (no allocation
// per element). False when the field or its corner or edge segments are
// missing in this array, or an element is flat, inverted or not finite (what
// was merged before it stays); throws the int 0 when ls has no segment or
// coupling matrix for them.
bool AssembleLinearSolid3DEigenTetP2(Ls::CLinearSystem_Eigen& ls, double lambda, double myu, double rho,
                                     const Field::CFieldWorld& world, unsigned id_field, unsigned id_elem_ary,
                                     CSolidAssemblySlots* slots = nullptr, const double* elasticity = nullptr);

}  // namespace Eqn
}  // namespace Fem

#endif
