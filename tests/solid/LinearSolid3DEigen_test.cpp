#include "analysis/solid/LinearSolid3DEigen.h"

#include "analysis/solid/ElementTetP2.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <string>
#include <vector>

#include "fem/field/FieldWorld.h"
#include "fem/ls/LinearSystem_Eigen.h"
#include "matvec/MatDia_BlkCrs.h"
#include "tests/field/test_mesh.h"
#include "tests/support/ScalarEntries.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/SolidReference.h"

namespace {

using Fem::Field::CORNER;
using Fem::Field::EDGE;
using Fem::Field::VALUE;

constexpr double kLambda = 864.1975308641973;
constexpr double kMu = 370.3703703703703;
constexpr double kRho = 1.0;

// One tetrahedron array over the given points (x, y, z each) in a world, a
// VECTOR3 field on it and that field's eigen system, zeroed for assembly.
struct CTetWorld {
  CTetWorld(const std::vector<double>& coords, const std::vector<int>& tets) {
    TestSupport::CSilenceStdout quiet;
    CTestMesh mesh;
    mesh.coords = coords;
    mesh.arrays[1] = {Msh::MESH_TET, tets, 1, 0, Msh::POS_NONE, {}};
    const unsigned base = world.ImportMesh(mesh);
    id_field = world.MakeField_Field(base, 3, Fem::Field::VECTOR3, VALUE, CORNER);
    ls.AddFieldPattern(id_field, world);
    ls.BeginAssembly();
  }
  // Assembles and returns K as a dense matrix and M's diagonal.
  void Assemble(Eigen::MatrixXd& k, Eigen::VectorXd& m) {
    {
      TestSupport::CSilenceStdout quiet;
      EXPECT_TRUE(Fem::Eqn::AssembleLinearSolid3DEigen(ls, kLambda, kMu, kRho, world, id_field));
    }
    const MatVec::CMatDia_BlkCrs& mat = *ls.SolverSystem().DiagonalMatrixPtr(0);
    const int n = mat.NBlkRow() * 3;
    k = Eigen::MatrixXd::Zero(n, n);
    for (const TestSupport::ScalarEntry& e : TestSupport::ScalarEntries(mat, false)) k(e.row, e.col) = e.value;
    const MatVec::CDiaMat_Blk& mass = *ls.FirstMassMatrix();
    m.resize(n);
    for (int i = 0; i < n; ++i) m[i] = mass.Val()[3 * i + i % 3];
    for (unsigned b = 0; b < mass.NBlk(); ++b) {
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
          if (r != c) {
            EXPECT_EQ(mass.Val()[9 * b + 3 * r + c], 0.0);
          }
        }
      }
    }
  }

  Fem::Field::CFieldWorld world;
  Fem::Ls::CLinearSystem_Eigen ls;
  unsigned id_field = 0;
};

// A regular tetrahedron (edge 2 sqrt 2, volume 8/3), positively oriented and
// moved off the origin so that the rotations are not centred on it.
TEST(LinearSolid3DEigen, RegularTetrahedronHasTheRigidModesInItsNullSpace) {
  const Eigen::Vector3d shift(3.0, -2.0, 5.0);
  const double corners[4][3] = {{1, 1, 1}, {1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}};
  std::vector<double> coords;
  for (const auto& c : corners) {
    for (int i = 0; i < 3; ++i) coords.push_back(c[i] + shift[i]);
  }
  CTetWorld tw(coords, {0, 1, 2, 3});
  Eigen::MatrixXd k;
  Eigen::VectorXd m;
  tw.Assemble(k, m);
  ASSERT_EQ(k.rows(), 12);

  // Three translations and three infinitesimal rotations omega x p.
  const double scale = k.norm();
  for (int mode = 0; mode < 6; ++mode) {
    SCOPED_TRACE(mode);
    Eigen::VectorXd r(12);
    for (int a = 0; a < 4; ++a) {
      const Eigen::Vector3d p(coords[3 * a], coords[3 * a + 1], coords[3 * a + 2]);
      const Eigen::Vector3d u =
          mode < 3 ? Eigen::Vector3d::Unit(mode) : Eigen::Vector3d(Eigen::Vector3d::Unit(mode - 3).cross(p));
      r.segment<3>(3 * a) = u;
    }
    EXPECT_LT((k * r).norm(), 1e-14 * scale * r.norm());
  }
  // K_ab = K_ba^T, i.e. the 12 x 12 matrix is symmetric.
  EXPECT_LT((k - k.transpose()).cwiseAbs().maxCoeff(), 1e-14 * k.cwiseAbs().maxCoeff());
  // A quarter of rho V per node and direction: rho V per direction in all.
  const double volume = 8.0 / 3.0;
  for (int c = 0; c < 3; ++c) {
    double sum = 0.0;
    for (int a = 0; a < 4; ++a) {
      EXPECT_NEAR(m[3 * a + c], kRho * volume / 4.0, 1e-12);
      sum += m[3 * a + c];
    }
    EXPECT_NEAR(sum, kRho * volume, 1e-12 * volume);
  }
}

// A linear displacement u = A x + b has the constant strain sym(A), so the
// assembled energy 1/2 u^T K u is exactly 1/2 V (lambda (tr e)^2 + 2 mu e:e).
TEST(LinearSolid3DEigen, LinearFieldGivesTheExactStrainEnergy) {
  // The three tetrahedra of a unit prism, through an affine map with shear.
  const double prism[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
  Eigen::Matrix3d map;
  map << 2.0, 0.3, -0.2, 0.1, 1.5, 0.4, -0.3, 0.2, 3.0;
  std::vector<double> coords;
  for (const auto& q : prism) {
    const Eigen::Vector3d p = map * Eigen::Vector3d(q[0], q[1], q[2]) + Eigen::Vector3d(1.0, -4.0, 2.0);
    for (int i = 0; i < 3; ++i) coords.push_back(p[i]);
  }
  CTetWorld tw(coords, {0, 1, 2, 3, 1, 2, 3, 5, 5, 4, 3, 1});
  Eigen::MatrixXd k;
  Eigen::VectorXd m;
  tw.Assemble(k, m);

  Eigen::Matrix3d a;
  a << 0.01, -0.03, 0.02, 0.04, -0.02, 0.01, 0.005, 0.03, 0.015;
  const Eigen::Vector3d b(0.7, -0.1, 0.3);
  Eigen::VectorXd u(18);
  for (int n = 0; n < 6; ++n) {
    u.segment<3>(3 * n) = a * Eigen::Vector3d(coords[3 * n], coords[3 * n + 1], coords[3 * n + 2]) + b;
  }
  const Eigen::Matrix3d strain = 0.5 * (a + a.transpose());
  const double volume = 0.5 * map.determinant();
  const double exact =
      0.5 * volume * (kLambda * strain.trace() * strain.trace() + 2.0 * kMu * strain.cwiseProduct(strain).sum());
  const double energy = 0.5 * u.dot(k * u);
  EXPECT_NEAR(energy, exact, 1e-11 * exact);
  EXPECT_NEAR(m.sum(), 3.0 * kRho * volume, 1e-11 * volume);
}

// What the assembly skips and what it refuses: nothing is printed or added.
TEST(LinearSolid3DEigen, SkipsOtherElementsAndRefusesOtherFields) {
  struct Case {
    const char* name;
    Msh::MeshElemType type;
    std::vector<int> nodes;
    int elem_dim;
    Fem::Field::ValueType value_type;
    bool expected;
  };
  const Case cases[] = {
      {"triangles only: nothing to assemble", Msh::MESH_TRI, {0, 1, 2, 0, 2, 3}, 2, Fem::Field::VECTOR3, true},
      {"not a three-component vector field", Msh::MESH_TET, {0, 1, 2, 3}, 3, Fem::Field::SCALAR, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Fem::Field::CFieldWorld* world = nullptr;
    unsigned id_field = 0;
    {
      TestSupport::CSilenceStdout quiet;
      world = new Fem::Field::CFieldWorld;
      CTestMesh mesh;
      mesh.coords = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
      mesh.arrays[1] = {tc.type, tc.nodes, 1, 0, Msh::POS_NONE, {}};
      id_field = world->MakeField_Field(world->ImportMesh(mesh), tc.elem_dim, tc.value_type, VALUE, CORNER);
    }
    ASSERT_NE(id_field, 0u);
    Fem::Ls::CLinearSystem_Eigen ls;  // no pattern: any merge would throw
    testing::internal::CaptureStdout();
    EXPECT_EQ(Fem::Eqn::AssembleLinearSolid3DEigen(ls, kLambda, kMu, kRho, *world, id_field), tc.expected);
    EXPECT_FALSE(Fem::Eqn::AssembleLinearSolid3DEigen(ls, kLambda, kMu, kRho, *world, id_field + 100));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ls.SolverSystem().SegmentCount(), 0);
    TestSupport::CSilenceStdout quiet;
    delete world;
  }
}

// ---- 10-node tetrahedra: corner and edge segments with their couplings ----

// The three tetrahedra of a unit prism through an affine map with shear,
// with a VECTOR3 field on their corner and edge nodes and its eigen system.
struct CPrismP2 {
  CPrismP2() {
    const double prism[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    map << 2.0, 0.3, -0.2, 0.1, 1.5, 0.4, -0.3, 0.2, 3.0;
    for (const auto& q : prism) {
      const Eigen::Vector3d p = map * Eigen::Vector3d(q[0], q[1], q[2]) + Eigen::Vector3d(1.0, -4.0, 2.0);
      for (int i = 0; i < 3; ++i) coords.push_back(p[i]);
    }
    TestSupport::CSilenceStdout quiet;
    CTestMesh mesh;
    mesh.coords = coords;
    mesh.arrays[1] = {Msh::MESH_TET, {0, 1, 2, 3, 1, 2, 3, 5, 5, 4, 3, 1}, 1, 0, Msh::POS_NONE, {}};
    const unsigned base = world.ImportMesh(mesh);
    id_field = world.MakeField_Field(base, 3, Fem::Field::VECTOR3, VALUE, CORNER | EDGE);
    ls.AddFieldPattern(id_field, world);
    ls.BeginAssembly();
    EXPECT_TRUE(Fem::Eqn::AssembleLinearSolid3DEigen(ls, kLambda, kMu, kRho, world, id_field));
    ls.EndAssembly();
    ic = ls.FindSegment(id_field, CORNER, world);
    ie = ls.FindSegment(id_field, EDGE, world);
    nc = ls.SolverSystem().Segment(ic).nblk;
    ne = ls.SolverSystem().Segment(ie).nblk;
  }
  // K over both segments as one dense matrix and the lumped mass diagonal,
  // unknowns in segment order.
  void Dense(Eigen::MatrixXd& k, Eigen::VectorXd& m) {
    const TestSupport::CRawEigenProblem raw = TestSupport::RawProblemOf(ls, world, id_field);
    k = Eigen::MatrixXd(raw.k);
    m = raw.m;
  }
  // The node positions in the same order: corners and edge midpoints.
  std::vector<Eigen::Vector3d> Positions() {
    std::vector<Eigen::Vector3d> out;
    for (const Fem::Ls::CFieldSegment& seg : ls.FieldSegments()) {
      const Fem::Field::CNodeSegment xyz =
          world.GetField(id_field).NodeSegmentView(static_cast<NodeConfig>(seg.node_kind), false, world,
                                                   Fem::Field::NO_DERIVATIVE);
      for (unsigned i = 0; i < xyz.Size(); ++i) {
        out.emplace_back(xyz.GetValue(i, 0), xyz.GetValue(i, 1), xyz.GetValue(i, 2));
      }
    }
    return out;
  }
  using NodeConfig = Fem::Field::NodeConfig;

  Eigen::Matrix3d map;
  std::vector<double> coords;
  Fem::Field::CFieldWorld world;
  Fem::Ls::CLinearSystem_Eigen ls;
  unsigned id_field = 0;
  int ic = -1, ie = -1, nc = 0, ne = 0;
};

// Assembled into corner and edge segments, the 10-node elements keep the
// rigid modes in K's null space, give a linear field its exact energy and
// lump exactly rho V per direction; the mass scaling turns the whole K, the
// couplings included, into M^-1/2 K M^-1/2.
TEST(LinearSolid3DEigen, TenNodeElementsFillCornerAndEdgeSegmentsAndTheirCouplings) {
  CPrismP2 p;
  ASSERT_GE(p.ic, 0);
  ASSERT_GE(p.ie, 0);
  EXPECT_EQ(6, p.nc);
  EXPECT_EQ(12, p.ne);  // 9 prism edges and the 3 diagonals of its quad faces
  Eigen::MatrixXd k;
  Eigen::VectorXd m;
  p.Dense(k, m);
  EXPECT_LT((k - k.transpose()).cwiseAbs().maxCoeff(), 1e-13 * k.cwiseAbs().maxCoeff());
  const std::vector<Eigen::Vector3d> pos = p.Positions();
  ASSERT_EQ(static_cast<int>(pos.size()), p.nc + p.ne);
  for (int mode = 0; mode < 6; ++mode) {
    SCOPED_TRACE(mode);
    Eigen::VectorXd r(k.rows());
    for (std::size_t a = 0; a < pos.size(); ++a) {
      r.segment<3>(3 * a) = mode < 3 ? Eigen::Vector3d(Eigen::Vector3d::Unit(mode))
                                     : Eigen::Vector3d(Eigen::Vector3d::Unit(mode - 3).cross(pos[a]));
    }
    EXPECT_LT((k * r).norm(), 1e-13 * k.norm() * r.norm());
  }
  Eigen::Matrix3d a;
  a << 0.01, -0.03, 0.02, 0.04, -0.02, 0.01, 0.005, 0.03, 0.015;
  Eigen::VectorXd u(k.rows());
  for (std::size_t n = 0; n < pos.size(); ++n) u.segment<3>(3 * n) = a * pos[n];
  const Eigen::Matrix3d strain = 0.5 * (a + a.transpose());
  const double volume = 0.5 * p.map.determinant();
  const double exact =
      0.5 * volume * (kLambda * strain.trace() * strain.trace() + 2.0 * kMu * strain.cwiseProduct(strain).sum());
  EXPECT_NEAR(0.5 * u.dot(k * u), exact, 1e-11 * exact);
  EXPECT_GT(m.minCoeff(), 0.0);
  EXPECT_NEAR(m.sum(), 3.0 * kRho * volume, 1e-12 * volume);

  ASSERT_TRUE(p.ls.ScaleByInverseSqrtMass());
  Eigen::MatrixXd scaled;
  Eigen::VectorXd d;
  p.Dense(scaled, d);
  const Eigen::VectorXd inv_sqrt = m.cwiseSqrt().cwiseInverse();
  EXPECT_LT((d - inv_sqrt).cwiseAbs().maxCoeff(), 1e-15 * inv_sqrt.maxCoeff());
  const Eigen::MatrixXd expected = inv_sqrt.asDiagonal() * k * inv_sqrt.asDiagonal();
  EXPECT_LT((scaled - expected).cwiseAbs().maxCoeff(), 1e-13 * expected.cwiseAbs().maxCoeff());
}

}  // namespace
