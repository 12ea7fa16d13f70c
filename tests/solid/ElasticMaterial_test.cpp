#include "analysis/solid/ElasticMaterial.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <vector>

#include "analysis/solid/LinearSolid3DEigen.h"
#include "fem/field/FieldWorld.h"
#include "fem/ls/LinearSystem_Eigen.h"
#include "tests/field/test_mesh.h"
#include "tests/support/SilenceStdout.h"
#include "tests/support/SolidReference.h"
#include "tuning/Orthotropic.h"

// The general material path of both element orders against the isotropic one
// and against exact strain energies.

namespace {

using Fem::Field::CORNER;
using Fem::Field::EDGE;
using Fem::Field::VALUE;

constexpr double kLambda = 864.1975308641973;
constexpr double kMu = 370.3703703703703;

// Wood in the model's scale (E_L 1000), the ratios of a dense hardwood.
Tuning::OrthotropicConstants Hardwood() { return {1000.0, 100.0, 50.0, 70.0, 60.0, 20.0, 0.37, 0.45, 0.60}; }

Tuning::Elasticity MaterialFrame(const Tuning::OrthotropicConstants& constants) {
  Tuning::Elasticity d{};
  std::string error;
  EXPECT_TRUE(Tuning::OrthotropicElasticity(constants, d, error)) << error;
  return d;
}

// A skewed prism of three tetrahedra, off the origin, with linear or 10-node
// elements, assembled with the isotropic constants or a general material.
struct CPrism {
  CPrism(int order, const double* elasticity) {
    const double prism[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    Eigen::Matrix3d map;
    map << 2.0, 0.3, -0.2, 0.1, 1.5, 0.4, -0.3, 0.2, 3.0;
    std::vector<double> coords;
    for (const auto& q : prism) {
      const Eigen::Vector3d p = map * Eigen::Vector3d(q[0], q[1], q[2]) + Eigen::Vector3d(1.0, -4.0, 2.0);
      for (int i = 0; i < 3; ++i) coords.push_back(p[i]);
    }
    TestSupport::CSilenceStdout quiet;
    CTestMesh mesh;
    mesh.coords = coords;
    mesh.arrays[1] = {Msh::MESH_TET, {0, 1, 2, 3, 1, 2, 3, 5, 5, 4, 3, 1}, 1, 0, Msh::POS_NONE, {}};
    const unsigned base = world.ImportMesh(mesh);
    id_field = world.MakeField_Field(base, 3, Fem::Field::VECTOR3, VALUE, order == 2 ? CORNER | EDGE : CORNER);
    ls.AddFieldPattern(id_field, world);
    ls.BeginAssembly();
    EXPECT_TRUE(Fem::Eqn::AssembleLinearSolid3DEigen(ls, kLambda, kMu, 1.0, world, id_field, nullptr, elasticity));
    ls.EndAssembly();
    k = Eigen::MatrixXd(TestSupport::RawProblemOf(ls, world, id_field).k);
    for (const Fem::Ls::CFieldSegment& seg : ls.FieldSegments()) {
      const Fem::Field::CNodeSegment xyz =
          world.GetField(id_field).NodeSegmentView(static_cast<Fem::Field::NodeConfig>(seg.node_kind), false, world,
                                                   Fem::Field::NO_DERIVATIVE);
      for (unsigned i = 0; i < xyz.Size(); ++i)
        positions.emplace_back(xyz.GetValue(i, 0), xyz.GetValue(i, 1), xyz.GetValue(i, 2));
    }
    volume = map.determinant();  // the prism is half the unit cube mapped
    volume *= 0.5;
  }
  Fem::Field::CFieldWorld world;
  Fem::Ls::CLinearSystem_Eigen ls;
  unsigned id_field = 0;
  Eigen::MatrixXd k;
  std::vector<Eigen::Vector3d> positions;
  double volume = 0.0;
};

TEST(ElasticMaterial, IsotropicConstantsAsAGeneralMaterialGiveTheIsotropicElement) {
  const Tuning::Elasticity iso = Tuning::IsotropicElasticity(kLambda, kMu);
  // Also through the engineering constants: E 1000, nu 0.35 in all three axes.
  const double e = 1000.0, nu = 0.35, g = e / (2.0 * (1.0 + nu));
  const Tuning::Elasticity from_constants = MaterialFrame({e, e, e, g, g, g, nu, nu, nu});
  for (int i = 0; i < 36; ++i) EXPECT_NEAR(from_constants[i], iso[i], 1e-12 * kLambda) << "entry " << i;
  for (int order : {1, 2}) {
    CPrism isotropic(order, nullptr);
    CPrism general(order, iso.data());
    ASSERT_GT(isotropic.k.rows(), 0);
    const double scale = isotropic.k.cwiseAbs().maxCoeff();
    EXPECT_LE((general.k - isotropic.k).cwiseAbs().maxCoeff(), 1e-12 * scale) << "order " << order;
  }
}

// u = A x gives the constant strain sym(A); its energy is V/2 e^T D e exactly,
// in both orders (they reproduce linear fields), for an orthotropic material
// turned into skew axes; a rotation alone (A antisymmetric) has none.
TEST(ElasticMaterial, LinearDisplacementHasTheExactStrainEnergy) {
  const double turn = 0.4;
  const Eigen::Matrix3d q =
      (Eigen::AngleAxisd(turn, Eigen::Vector3d(1.0, 2.0, 2.0).normalized())).toRotationMatrix().transpose();
  double axes[3][3];
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i < 3; ++i) axes[a][i] = q(a, i);
  const Tuning::Elasticity d = Tuning::RotatedElasticity(MaterialFrame(Hardwood()), axes);
  Eigen::Matrix3d strained;
  strained << 0.01, 0.004, -0.002, 0.003, -0.005, 0.006, 0.001, -0.007, 0.008;
  Eigen::Matrix3d spin;
  spin << 0.0, 0.02, -0.01, -0.02, 0.0, 0.03, 0.01, -0.03, 0.0;
  for (int order : {1, 2}) {
    CPrism prism(order, d.data());
    const auto energy = [&](const Eigen::Matrix3d& a) {
      Eigen::VectorXd u(3 * static_cast<int>(prism.positions.size()));
      for (std::size_t n = 0; n < prism.positions.size(); ++n) u.segment<3>(3 * n) = a * prism.positions[n];
      return 0.5 * u.dot(prism.k * u);
    };
    const Eigen::Matrix3d e = 0.5 * (strained + strained.transpose());
    const double voigt[6] = {e(0, 0), e(1, 1), e(2, 2), 2 * e(1, 2), 2 * e(0, 2), 2 * e(0, 1)};
    double exact = 0.0;
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) exact += 0.5 * prism.volume * voigt[i] * d[i * 6 + j] * voigt[j];
    EXPECT_NEAR(energy(strained), exact, 1e-12 * exact) << "order " << order;
    EXPECT_NEAR(energy(spin), 0.0, 1e-12 * exact) << "order " << order;
  }
}

// Turning the material 90 degrees about the length (x) swaps R and T: the
// quarter-sawn bar rotated equals the flat-sawn one, entry for entry, and both
// equal the material with the R and T constants exchanged.
TEST(ElasticMaterial, QuarterTurnAboutTheLengthSwapsRadialAndTangential) {
  const Tuning::OrthotropicConstants wood = Hardwood();
  double quarter_axes[3][3], flat_axes[3][3];
  Tuning::GrainAxes(1.0, 0.0, Tuning::Sawing::kQuarter, quarter_axes);
  Tuning::GrainAxes(1.0, 0.0, Tuning::Sawing::kFlat, flat_axes);
  const Tuning::Elasticity quarter = Tuning::RotatedElasticity(MaterialFrame(wood), quarter_axes);
  const Tuning::Elasticity flat = Tuning::RotatedElasticity(MaterialFrame(wood), flat_axes);
  // Quarter-sawn: R along z; flat-sawn: R along y. Swapping y and z (Voigt 1
  // <-> 2 and 4 <-> 5) maps one onto the other exactly.
  const int swap_yz[6] = {0, 2, 1, 3, 5, 4};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) EXPECT_EQ(quarter[i * 6 + j], flat[swap_yz[i] * 6 + swap_yz[j]]) << i << "," << j;
  EXPECT_EQ(quarter[2 * 6 + 2], MaterialFrame(wood)[1 * 6 + 1]);  // D_zz of quarter-sawn is D_RR
  EXPECT_EQ(quarter[4 * 6 + 4], wood.g_lr);                       // xz is the L-R plane
  EXPECT_EQ(flat[4 * 6 + 4], wood.g_lt);
  // The swapped constants (nu_TR = nu_RT E_T / E_R) give the same matrix up to rounding.
  Tuning::OrthotropicConstants swapped = wood;
  std::swap(swapped.e_r, swapped.e_t);
  std::swap(swapped.g_lr, swapped.g_lt);
  std::swap(swapped.nu_lr, swapped.nu_lt);
  swapped.nu_rt = wood.nu_rt * wood.e_t / wood.e_r;
  const Tuning::Elasticity flat_by_constants = Tuning::RotatedElasticity(MaterialFrame(swapped), quarter_axes);
  for (int i = 0; i < 36; ++i) EXPECT_NEAR(flat_by_constants[i], flat[i], 1e-12 * 1000.0) << "entry " << i;
}

// A side profile (the thickness in the outline's plane, the width along z) is
// the plan-view bar turned a quarter about its length: quarter-sawn, R runs
// through the thickness (y of the profile, z of the plan), so the profile's
// matrix is the plan's with y and z swapped, for either sawing.
TEST(ElasticMaterial, ProfileThicknessLiesInThePlane) {
  const Tuning::OrthotropicConstants wood = Hardwood();
  const int swap_yz[6] = {0, 2, 1, 3, 5, 4};
  for (Tuning::Sawing sawing : {Tuning::Sawing::kQuarter, Tuning::Sawing::kFlat}) {
    double plan_axes[3][3], profile_axes[3][3];
    Tuning::GrainAxes(1.0, 0.0, sawing, plan_axes);
    Tuning::GrainAxes(1.0, 0.0, sawing, profile_axes, true);
    const Tuning::Elasticity plan = Tuning::RotatedElasticity(MaterialFrame(wood), plan_axes);
    const Tuning::Elasticity profile = Tuning::RotatedElasticity(MaterialFrame(wood), profile_axes);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) EXPECT_EQ(plan[i * 6 + j], profile[swap_yz[i] * 6 + swap_yz[j]]) << i << "," << j;
    // Right-handed: L x R = T.
    const double(&a)[3][3] = profile_axes;
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3, k = (i + 2) % 3;
      EXPECT_EQ(a[0][j] * a[1][k] - a[0][k] * a[1][j], a[2][i]) << i;
    }
  }
}

}  // namespace
