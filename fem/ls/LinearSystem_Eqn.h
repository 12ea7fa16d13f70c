#ifndef TARNWICK_FEM_LS_LINEARSYSTEM_EQN_H
#define TARNWICK_FEM_LS_LINEARSYSTEM_EQN_H

namespace MatVec {
class CMatDia_BlkCrs;
class CMat_BlkCrs;
class CVector_Blk;
}  // namespace MatVec

namespace Fem {
namespace Field {
class CFieldWorld;
}  // namespace Field

namespace Eqn {

// What element assembly needs from a linear system: the matrices and the
// residual belonging to a field's node segment (node kind 1 corner, 2 edge,
// 4 bubble). Implemented by the field-aware linear system, which throws an int
// of value 0 when the field has no segment of that kind.
class ILinearSystem_Eqn {
 public:
  virtual ~ILinearSystem_Eqn() = default;

  // Square matrix coupling the segment (id_field, node_kind) with itself.
  virtual MatVec::CMatDia_BlkCrs& DiagonalMatrix(unsigned id_field, int node_kind, const Field::CFieldWorld& world) = 0;
  // Coupling matrix: rows of segment (id_field_row, node_kind_row), columns of
  // segment (id_field_col, node_kind_col). The matrix must exist (pattern added).
  virtual MatVec::CMat_BlkCrs& OffDiagonalMatrix(unsigned id_field_row, int node_kind_row, unsigned id_field_col,
                                                 int node_kind_col, const Field::CFieldWorld& world) = 0;
  // Residual (right-hand side) block vector of the segment (id_field, node_kind).
  virtual MatVec::CVector_Blk& ResidualVector(unsigned id_field, int node_kind, const Field::CFieldWorld& world) = 0;
};

}  // namespace Eqn
}  // namespace Fem

#endif
