#include "fem/ls/LinearSystem_Eigen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "fem/field/FieldWorld.h"
#include "matvec/DiaMat_Blk.h"
#include "matvec/MatDia_BlkCrs.h"
#include "tests/field/test_mesh.h"
#include "tests/linsys/LinsysTestUtil.h"
#include "tests/support/ScalarEntries.h"
#include "tests/support/SilenceStdout.h"

namespace {

using Fem::Field::CORNER;
using Fem::Field::VALUE;
using LsSolTest::ReadVector;
using LsSolTest::WriteVector;

// The prism's six nodes with a VECTOR3 field, its eigen system, and K filled
// with a symmetric matrix on the pattern (18 x 18, entries depending on the
// position) and M with the given lumped masses (three per node).
class EigenSystem : public testing::Test {
 protected:
  void SetUp() override {
    TestSupport::CSilenceStdout quiet;
    world = std::make_unique<Fem::Field::CFieldWorld>();
    const unsigned base = world->ImportMesh(MakePrismMesh());
    id = world->MakeField_Field(base, 3, Fem::Field::VECTOR3, VALUE, CORNER);
    ASSERT_TRUE(ls.AddFieldPattern(id, *world));
    ls.BeginAssembly();
    const unsigned tets[3][4] = {{0, 1, 2, 3}, {1, 2, 3, 5}, {5, 4, 3, 1}};
    for (const auto& t : tets) {
      double emat[4][4][9];
      for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
          for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
              const int i = 3 * t[a] + r, j = 3 * t[b] + c;
              emat[a][b][3 * r + c] = (i == j ? 10.0 : 0.0) + std::cos(0.1 * (i + 1) * (j + 1));
            }
          }
        }
      }
      ls.DiagonalMatrix(id, CORNER, *world).Merge(4, t, 4, t, 9, &emat[0][0][0]);
    }
  }
  void TearDown() override {
    TestSupport::CSilenceStdout quiet;
    world.reset();
  }
  void SetMass(const std::vector<double>& m) {
    MatVec::CDiaMat_Blk& mass = ls.MassMatrixOf(id, CORNER, *world);
    mass.SetZero();
    for (unsigned n = 0; n < 6; ++n) {
      double blk[9] = {m[3 * n], 0, 0, 0, m[3 * n + 1], 0, 0, 0, m[3 * n + 2]};
      ASSERT_TRUE(mass.AddBlock(n, 9, blk));
    }
  }
  std::vector<TestSupport::ScalarEntry> K() const {
    return TestSupport::ScalarEntries(*ls.SolverSystem().DiagonalMatrixPtr(0), false);
  }

  std::unique_ptr<Fem::Field::CFieldWorld> world;
  Fem::Ls::CLinearSystem_Eigen ls;
  unsigned id = 0;
};

TEST_F(EigenSystem, MassMatrixComesWithThePatternZeroedAndOnlyOnce) {
  const MatVec::CDiaMat_Blk& mass = ls.MassMatrixOf(id, CORNER, *world);
  EXPECT_EQ(mass.NBlk(), 6u);
  EXPECT_EQ(mass.Len(), 3);
  // Zero at creation, before any assembly could zero it.
  Fem::Ls::CLinearSystem_Eigen fresh;
  fresh.AddFieldPattern(id, *world);
  const MatVec::CDiaMat_Blk& new_mass = fresh.MassMatrixOf(id, CORNER, *world);
  for (int k = 0; k < 54; ++k) EXPECT_EQ(new_mass.Val()[k], 0.0);
  // Clear, then the pattern again: exactly one mass matrix, sized like the segment.
  ls.Clear();
  EXPECT_EQ(ls.FirstMassMatrix(), nullptr);
  ASSERT_TRUE(ls.AddFieldPattern(id, *world));
  EXPECT_EQ(ls.FieldSegments().size(), 1u);
  EXPECT_EQ(ls.MassMatrixOf(id, CORNER, *world).NBlk(), 6u);
  EXPECT_THROW(ls.MassMatrixOf(id + 50, CORNER, *world), int);
  EXPECT_THROW(ls.MassMatrixOf(id, Fem::Field::BUBBLE, *world), int);
}

// A segment added past the eigen system's AddFieldPattern has no mass matrix:
// asking for it stops with the segment instead of throwing a bare 0.
TEST_F(EigenSystem, SegmentWithoutMassStopsWithItsIds) {
  Fem::Ls::CLinearSystem_Eigen bare;
  bare.AddFieldSegment({id, 0, CORNER, 6, 3});
  EXPECT_DEATH(bare.MassMatrixOf(id, CORNER, *world), "node kind 1, segment 0");
}

TEST_F(EigenSystem, ScalingByInverseSqrtMass) {
  // M = I: K unchanged, bit for bit.
  SetMass(std::vector<double>(18, 1.0));
  const std::vector<TestSupport::ScalarEntry> before = K();
  ASSERT_TRUE(ls.ScaleByInverseSqrtMass());
  const std::vector<TestSupport::ScalarEntry> same = K();
  ASSERT_EQ(same.size(), before.size());
  for (size_t k = 0; k < before.size(); ++k) EXPECT_EQ(same[k].value, before[k].value);

  // A lumped M: K~_ij = K_ij / sqrt(m_i m_j), and the mass holds 1/sqrt(m).
  std::vector<double> m(18);
  for (int i = 0; i < 18; ++i) m[i] = 0.5 + 0.25 * (i % 7);
  SetMass(m);
  ASSERT_TRUE(ls.ScaleByInverseSqrtMass());
  const std::vector<TestSupport::ScalarEntry> scaled = K();
  for (size_t k = 0; k < before.size(); ++k) {
    const int i = before[k].row, j = before[k].col;
    EXPECT_NEAR(scaled[k].value, before[k].value / std::sqrt(m[i] * m[j]), 1e-14 * std::fabs(before[k].value));
  }
  // The shift adds 1e-5 to every diagonal entry only.
  ls.ShiftDiagonal(-1e-5);
  const std::vector<TestSupport::ScalarEntry> shifted = K();
  for (size_t k = 0; k < before.size(); ++k) {
    EXPECT_EQ(shifted[k].value, scaled[k].value + (shifted[k].row == shifted[k].col ? 1e-5 : 0.0));
  }

  // Times M^1/2, then times M^-1/2: the vector comes back.
  std::vector<double> w(18);
  for (int i = 0; i < 18; ++i) w[i] = std::sin(1.0 + i);
  WriteVector(ls.SolverSystem(), -2, w);
  ls.DivideByMassDiagonal(-2);
  const std::vector<double> v = ReadVector(ls.SolverSystem(), -2);
  for (int i = 0; i < 18; ++i) EXPECT_NEAR(v[i], w[i] * std::sqrt(m[i]), 1e-15);
  ls.MultiplyByMassMatrix();
  const std::vector<double> back = ReadVector(ls.SolverSystem(), -2);
  for (int i = 0; i < 18; ++i) EXPECT_NEAR(back[i], w[i], 1e-15);
}

// A mass that is zero, negative or not a number would divide by zero:
// refused, K and the mass unchanged.
TEST_F(EigenSystem, ScalingRefusesANonPositiveMass) {
  for (double bad : {0.0, -1.0, std::nan("")}) {
    SCOPED_TRACE(bad);
    std::vector<double> m(18, 2.0);
    m[7] = bad;
    SetMass(m);
    const std::vector<TestSupport::ScalarEntry> before = K();
    EXPECT_FALSE(ls.ScaleByInverseSqrtMass());
    const std::vector<TestSupport::ScalarEntry> after = K();
    for (size_t k = 0; k < before.size(); ++k) EXPECT_EQ(after[k].value, before[k].value);
    EXPECT_EQ(ls.MassMatrixOf(id, CORNER, *world).Val()[0], 2.0);
  }
  Fem::Ls::CLinearSystem_Eigen empty;
  EXPECT_FALSE(empty.ScaleByInverseSqrtMass());
}

TEST_F(EigenSystem, LoadVectorFromFieldCopiesTheNodeValues) {
  Fem::Field::CNodeSegment seg = world->GetField(id).NodeSegmentView(CORNER, true, *world, VALUE);
  for (unsigned n = 0; n < 6; ++n) {
    for (int c = 0; c < 3; ++c) seg.SetValue(n, c, 10.0 * n + c);
  }
  ls.ResizeTmpVectors(4);
  ASSERT_TRUE(ls.LoadVectorFromField(3, id, *world, VALUE));
  const std::vector<double> v = ReadVector(ls.SolverSystem(), 3);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(v[i], 10.0 * (i / 3) + i % 3);
  EXPECT_FALSE(ls.LoadVectorFromField(3, id + 50, *world, VALUE));
  EXPECT_FALSE(ls.LoadVectorFromField(3, id, *world, Fem::Field::VELOCITY));
  Fem::Ls::CLinearSystem_Eigen empty;
  EXPECT_TRUE(empty.LoadVectorFromField(-2, id, *world, VALUE));
}

}  // namespace
