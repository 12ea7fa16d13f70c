#include "analysis/solid/LinearSolid3DEigen.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <string>
#include <vector>

#include "fem/field/FieldWorld.h"
#include "linsys/LinearSystem_Eigen.h"
#include "matvec/MatDia_BlkCrs.h"
#include "tests/field/test_mesh.h"
#include "tests/support/ScalarEntries.h"
#include "tests/support/SilenceStdout.h"

namespace {

using Fem::Field::CORNER;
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

}  // namespace
