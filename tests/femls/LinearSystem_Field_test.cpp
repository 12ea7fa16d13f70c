#include "fem/ls/LinearSystem_Field.h"

#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include <memory>
#include <string>
#include <vector>

#include "fem/field/FieldWorld.h"
#include "matvec/MatDia_BlkCrs.h"
#include "matvec/Mat_BlkCrs.h"
#include "matvec/Vector_Blk.h"
#include "tests/field/test_mesh.h"
#include "tests/linsys/LinsysTestUtil.h"
#include "tests/support/SilenceStdout.h"

namespace {

using Fem::Field::BUBBLE;
using Fem::Field::CORNER;
using Fem::Field::EDGE;
using Fem::Field::VALUE;
using Fem::Ls::CLinearSystem_Field;
using LsSolTest::ReadVector;
using LsSolTest::WriteVector;

// A world over one hand mesh, quiet while it is built and destroyed.
struct CQuietWorld {
  explicit CQuietWorld(const CTestMesh& mesh) {
    TestSupport::CSilenceStdout quiet;
    world = std::make_unique<Fem::Field::CFieldWorld>();
    base = world->ImportMesh(mesh);
  }
  ~CQuietWorld() {
    TestSupport::CSilenceStdout quiet;
    world.reset();
  }
  unsigned Make(int elem_dim, Fem::Field::ValueType value_type, Fem::Field::NodeConfig node_config) {
    TestSupport::CSilenceStdout quiet;
    return world->MakeField_Field(base, elem_dim, value_type, VALUE, node_config);
  }
  std::unique_ptr<Fem::Field::CFieldWorld> world;
  unsigned base = 0;
};

// Two triangles (0, 1, 2) and (2, 1, 3) of the unit square, in 2D.
CTestMesh SquareMesh() {
  CTestMesh m;
  m.dim = 2;
  m.coords = {0, 0, 1, 0, 0, 1, 1, 1};
  m.arrays[1] = {Msh::MESH_TRI, {0, 1, 2, 2, 1, 3}, 1, 0, Msh::POS_NONE, {}};
  return m;
}

std::vector<unsigned> Row(const MatVec::CMat_BlkCrs& m, int row) {
  return std::vector<unsigned>(m.ColInd() + m.RowPtr()[row], m.ColInd() + m.RowPtr()[row + 1]);
}
std::vector<unsigned> Row(const MatVec::CCrsPattern& p, unsigned row) {
  return std::vector<unsigned>(p.array.begin() + p.index[row], p.array.begin() + p.index[row + 1]);
}

// The values of a field of one node configuration, node after node.
std::vector<double> Values(Fem::Field::CFieldWorld& world, unsigned id_field, Fem::Field::NodeConfig node_config) {
  const Fem::Field::CNodeSegment seg = world.GetField(id_field).NodeSegmentView(node_config, true, world, VALUE);
  std::vector<double> out(seg.Size() * seg.len);
  for (unsigned i = 0; i < seg.Size(); ++i) seg.GetValues(i, &out[i * seg.len]);
  return out;
}

TEST(FieldLinearSystem, SegmentsFollowTheFieldsNodeKinds) {
  // Corner nodes only (the prism's three tetrahedra): one segment, index 0.
  {
    CQuietWorld w(MakePrismMesh());
    const unsigned id = w.Make(3, Fem::Field::VECTOR3, CORNER);
    CLinearSystem_Field ls;
    ASSERT_TRUE(ls.AddFieldPattern(id, *w.world));
    ASSERT_EQ(ls.FieldSegments().size(), 1u);
    EXPECT_EQ(ls.FindSegment(id, CORNER, *w.world), 0);
    EXPECT_EQ(ls.FindSegment(id, EDGE, *w.world), -1);
    EXPECT_EQ(ls.FindSegment(id, BUBBLE, *w.world), -1);
    EXPECT_EQ(ls.FindSegment(id + 50, CORNER, *w.world), -1);
    EXPECT_FALSE(ls.AddFieldPattern(id + 50, *w.world));
    const Fem::Ls::CFieldSegment& rec = ls.FieldSegments()[0];
    EXPECT_EQ(rec.id_field, id);
    EXPECT_EQ(rec.nblk, 6);
    EXPECT_EQ(rec.len, 3);
    // The twelve prism edges, both ways; 0 meets neither 4 nor 5.
    const MatVec::CMatDia_BlkCrs& k = ls.DiagonalMatrix(id, CORNER, *w.world);
    EXPECT_EQ(k.NCrs(), 24);
    EXPECT_EQ(Row(k, 0), (std::vector<unsigned>{1, 2, 3}));
    EXPECT_EQ(Row(k, 1), (std::vector<unsigned>{0, 2, 3, 4, 5}));

    // A field whose parent is that field finds the parent's segment.
    const Fem::Field::CField& parent = w.world->GetField(id);
    unsigned child = 0;
    {
      TestSupport::CSilenceStdout quiet;
      child = w.world->AddField(
          std::make_unique<Fem::Field::CField>(id, parent.ElemAryEntries(), parent.GetNodeBlock(CORNER),
                                               parent.GetNodeBlock(EDGE), parent.GetNodeBlock(BUBBLE), *w.world));
    }
    ASSERT_NE(child, 0u);
    EXPECT_EQ(ls.FindSegment(child, CORNER, *w.world), 0);
    EXPECT_EQ(&ls.DiagonalMatrix(child, CORNER, *w.world), &k);
  }
  // Corner and bubble nodes: bubble segment 0, corner segment 1, coupled both ways.
  {
    CQuietWorld w(SquareMesh());
    const unsigned id = w.Make(2, Fem::Field::SCALAR, CORNER | BUBBLE);
    CLinearSystem_Field ls;
    ASSERT_TRUE(ls.AddFieldPattern(id, *w.world));
    EXPECT_EQ(ls.FindSegment(id, BUBBLE, *w.world), 0);
    EXPECT_EQ(ls.FindSegment(id, CORNER, *w.world), 1);
    EXPECT_EQ(ls.FieldSegments()[0].nblk, 2);
    EXPECT_EQ(ls.FieldSegments()[1].nblk, 4);
    const MatVec::CMat_BlkCrs& cb = ls.OffDiagonalMatrix(id, CORNER, id, BUBBLE, *w.world);
    const MatVec::CMat_BlkCrs& bc = ls.OffDiagonalMatrix(id, BUBBLE, id, CORNER, *w.world);
    EXPECT_EQ(Row(cb, 0), (std::vector<unsigned>{0}));
    EXPECT_EQ(Row(cb, 1), (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(Row(cb, 3), (std::vector<unsigned>{1}));
    EXPECT_EQ(Row(bc, 0), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(Row(bc, 1), (std::vector<unsigned>{1, 2, 3}));
    EXPECT_EQ(ls.DiagonalMatrix(id, BUBBLE, *w.world).NCrs(), 0);  // bubbles share no element
  }
}

// The segment accessors throw the int 0 for a field that has no segment.
TEST(FieldLinearSystem, AccessorsThrowIntZeroForMissingSegments) {
  CQuietWorld w(MakePrismMesh());
  const unsigned added = w.Make(3, Fem::Field::VECTOR3, CORNER);
  const unsigned other = w.Make(3, Fem::Field::VECTOR3, CORNER);
  CLinearSystem_Field ls;
  ls.AddFieldPattern(added, *w.world);
  auto thrown = [](auto call) {
    try {
      call();
    } catch (int value) {
      return value;
    }
    return -1;  // nothing thrown
  };
  EXPECT_EQ(thrown([&] { ls.DiagonalMatrix(other, CORNER, *w.world); }), 0);
  EXPECT_EQ(thrown([&] { ls.ResidualVector(other, CORNER, *w.world); }), 0);
  EXPECT_EQ(thrown([&] { ls.DiagonalMatrix(added, BUBBLE, *w.world); }), 0);
  EXPECT_EQ(thrown([&] { ls.OffDiagonalMatrix(added, CORNER, other, CORNER, *w.world); }), 0);
  EXPECT_EQ(thrown([&] { ls.OffDiagonalMatrix(added, CORNER, added, CORNER, *w.world); }), 0);
  EXPECT_EQ(thrown([&] { ls.ResidualVector(added, CORNER, *w.world); }), -1);
}

// A matrix asked for before its pattern exists is an error of the caller: it
// stops and names the field, kind and segments (it used to throw a bare 0 that
// ended the program without a word).
TEST(FieldLinearSystem, MatricesWithoutPatternStopWithTheirSegments) {
  CQuietWorld w(MakePrismMesh());
  const unsigned a = w.Make(3, Fem::Field::VECTOR3, CORNER);
  const unsigned b = w.Make(3, Fem::Field::VECTOR3, CORNER);
  CLinearSystem_Field ls;
  ls.AddFieldSegment({a, 0, CORNER, 6, 3});  // segments without AddFieldPattern
  ls.AddFieldSegment({b, 0, CORNER, 6, 3});
  EXPECT_DEATH(ls.DiagonalMatrix(a, CORNER, *w.world), "node kind 1, segments 0 x 0");
  EXPECT_DEATH(ls.OffDiagonalMatrix(a, CORNER, b, CORNER, *w.world), "node kind 1, segments 0 x 1");
  EXPECT_EQ(ls.ResidualVector(b, CORNER, *w.world).NBlk(), 6);  // what needs no pattern is there
}

// The transpose against a dense transpose; columns at or beyond n drop out.
TEST(FieldLinearSystem, PatternTransposeMatchesDenseTranspose) {
  MatVec::CCrsPattern p;
  p.size = 3;
  p.index = {0, 2, 5, 7};
  p.array = {1, 4, 0, 2, 3, 2, 5};
  for (unsigned n : {0u, 2u, 4u, 6u}) {
    SCOPED_TRACE(n);
    const MatVec::CCrsPattern t = Fem::Ls::TransposePattern(p, n);
    ASSERT_EQ(t.size, n);
    ASSERT_EQ(t.index.size(), n + 1);
    EXPECT_EQ(t.index[0], 0u);
    for (unsigned c = 0; c < n; ++c) {
      std::vector<unsigned> expected;
      for (unsigned r = 0; r < p.size; ++r) {
        for (unsigned k = p.index[r]; k < p.index[r + 1]; ++k) {
          if (p.array[k] == c) expected.push_back(r);
        }
      }
      EXPECT_EQ(Row(t, c), expected) << "row " << c;
    }
  }
  EXPECT_EQ(Fem::Ls::TransposePattern(MatVec::CCrsPattern(), 3).index, (std::vector<unsigned>{0, 0, 0, 0}));
}

// The update goes into the field's corner and bubble values, once per call.
TEST(FieldLinearSystem, AddUpdateToFieldAddsOncePerCall) {
  CQuietWorld w(SquareMesh());
  const unsigned id = w.Make(2, Fem::Field::SCALAR, CORNER | BUBBLE);
  CLinearSystem_Field ls;
  ls.AddFieldPattern(id, *w.world);
  const std::vector<double> corner = {1.0, -2.0, 0.5, 4.0};
  const std::vector<double> bubble = {10.0, -20.0};
  WriteVector(ls.SolverSystem(), -2, bubble, 0);
  WriteVector(ls.SolverSystem(), -2, corner, 1);
  EXPECT_TRUE(ls.AddUpdateToField(id, *w.world, VALUE));
  EXPECT_TRUE(ls.AddUpdateToField(id, *w.world, VALUE));
  EXPECT_EQ(Values(*w.world, id, CORNER), (std::vector<double>{2.0, -4.0, 1.0, 8.0}));
  EXPECT_EQ(Values(*w.world, id, BUBBLE), (std::vector<double>{20.0, -40.0}));
  // Refused, with nothing changed: a value kind the field does not carry, a
  // field not in the world, a field without a segment here.
  const unsigned unsolved = w.Make(2, Fem::Field::SCALAR, CORNER);
  EXPECT_FALSE(ls.AddUpdateToField(id, *w.world, Fem::Field::VELOCITY));
  EXPECT_FALSE(ls.AddUpdateToField(id + 50, *w.world, VALUE));
  EXPECT_FALSE(ls.AddUpdateToField(unsolved, *w.world, VALUE));
  EXPECT_EQ(Values(*w.world, id, CORNER), (std::vector<double>{2.0, -4.0, 1.0, 8.0}));
  EXPECT_EQ(Values(*w.world, unsolved, CORNER), (std::vector<double>{0.0, 0.0, 0.0, 0.0}));

  // Each value kind goes into its own segment and no other.
  unsigned all_kinds = 0;
  {
    TestSupport::CSilenceStdout quiet;
    all_kinds = w.world->MakeField_Field(w.base, 2, Fem::Field::SCALAR,
                                         VALUE | Fem::Field::VELOCITY | Fem::Field::ACCELERATION, CORNER);
  }
  CLinearSystem_Field kinds;
  kinds.AddFieldPattern(all_kinds, *w.world);
  WriteVector(kinds.SolverSystem(), -2, corner);
  const Fem::Field::DerivativeFlag value_kinds[] = {VALUE, Fem::Field::VELOCITY, Fem::Field::ACCELERATION};
  for (Fem::Field::DerivativeFlag kind : value_kinds) {
    SCOPED_TRACE(kind);
    EXPECT_TRUE(kinds.AddUpdateToField(all_kinds, *w.world, kind));
    for (Fem::Field::DerivativeFlag other : value_kinds) {
      const Fem::Field::CNodeSegment seg = w.world->GetField(all_kinds).NodeSegmentView(CORNER, true, *w.world, other);
      for (unsigned i = 0; i < seg.Size(); ++i) {
        EXPECT_EQ(seg.GetValue(i, 0), other <= kind ? corner[i] : 0.0) << "kind " << other;
      }
    }
  }
}

// A second field on the same nodes is coupled node by node: every row of the
// coupling holds the node itself (the two-segment pattern keeps it).
TEST(FieldLinearSystem, PairPatternCouplesEachNodeWithItsOwnValue) {
  CQuietWorld w(MakePrismMesh());
  const unsigned first = w.Make(3, Fem::Field::VECTOR3, CORNER);
  const unsigned second = w.Make(3, Fem::Field::VECTOR3, CORNER);
  CLinearSystem_Field ls;
  ASSERT_TRUE(ls.AddFieldPattern(second, *w.world));
  ASSERT_TRUE(ls.AddFieldPairPattern(first, second, *w.world));
  EXPECT_FALSE(ls.AddFieldPairPattern(first, second + 50, *w.world));
  ASSERT_EQ(ls.FindSegment(first, CORNER, *w.world), 1);
  const MatVec::CMat_BlkCrs& coupling = ls.OffDiagonalMatrix(first, CORNER, second, CORNER, *w.world);
  const MatVec::CMat_BlkCrs& back = ls.OffDiagonalMatrix(second, CORNER, first, CORNER, *w.world);
  EXPECT_EQ(Row(coupling, 0), (std::vector<unsigned>{0, 1, 2, 3}));
  EXPECT_EQ(Row(coupling, 4), (std::vector<unsigned>{1, 3, 4, 5}));
  EXPECT_EQ(coupling.NCrs(), 24 + 6);
  EXPECT_EQ(Row(back, 0), (std::vector<unsigned>{0, 1, 2, 3}));
  EXPECT_EQ(ls.DiagonalMatrix(first, CORNER, *w.world).NCrs(), 24);
}

// Two fields in one segment: the second's components follow the first's.
TEST(FieldLinearSystem, CombinedSegmentHoldsBothFields) {
  CQuietWorld w(MakePrismMesh());
  const unsigned first = w.Make(3, Fem::Field::VECTOR3, CORNER);
  const unsigned second = w.Make(3, Fem::Field::VECTOR3, CORNER);
  CLinearSystem_Field ls;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(ls.AddCombinedFieldPattern(first, second, *w.world));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "AddPattern Combined    (CLinearSystem)\n");
  ASSERT_EQ(ls.FieldSegments().size(), 1u);
  EXPECT_EQ(ls.FieldSegments()[0].len, 6);
  EXPECT_EQ(ls.FindSegment(second, CORNER, *w.world), 0);
  std::vector<double> update(36);
  for (size_t k = 0; k < update.size(); ++k) update[k] = static_cast<double>(k);
  WriteVector(ls.SolverSystem(), -2, update);
  ASSERT_TRUE(ls.AddUpdateToField(second, *w.world, VALUE));
  const std::vector<double> values = Values(*w.world, second, CORNER);
  for (int node = 0; node < 6; ++node) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(values[3 * node + c], 6.0 * node + 3 + c);
  }
  EXPECT_EQ(Values(*w.world, first, CORNER), std::vector<double>(18, 0.0));

  // A field with bubble values cannot share a corner segment.
  CQuietWorld square(SquareMesh());
  const unsigned with_bubble = square.Make(2, Fem::Field::SCALAR, CORNER | BUBBLE);
  const unsigned plain = square.Make(2, Fem::Field::SCALAR, CORNER);
  CLinearSystem_Field refused;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(refused.AddCombinedFieldPattern(with_bubble, plain, *square.world));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "AddPattern Combined    (CLinearSystem)\ncorner 1 1\nbubble 2\nedge   0\nError!-->Not Implimented!\n");
  EXPECT_TRUE(refused.FieldSegments().empty());
}

// Rotation vectors at every node, composed with the update as
// R(increment) * R(current), checked against Eigen's angle-axis rotations.
TEST(FieldLinearSystem, RotationUpdateComposesTheIncrementOnTheLeft) {
  CQuietWorld w(MakePrismMesh());
  const unsigned id = w.Make(3, Fem::Field::VECTOR3, CORNER);
  CLinearSystem_Field ls;
  ls.AddFieldPattern(id, *w.world);
  const double pi = 3.141592653589793;
  // (current, increment) per node: generic, non-commuting quarter turns, a
  // tiny increment, no current rotation, a result near a half turn, a zero
  // increment.
  const double cases[6][2][3] = {
      {{0.3, -0.2, 0.5}, {-0.1, 0.4, 0.2}},    {{pi / 2, 0, 0}, {0, pi / 2, 0}},
      {{0.7, 0.1, -0.4}, {1e-9, -2e-9, 3e-9}}, {{0, 0, 0}, {0.2, 0.2, -0.1}},
      {{0, 0, pi / 2}, {0, 0, pi / 2 - 1e-7}}, {{-1.0, 2.0, 0.5}, {0, 0, 0}},
  };
  Fem::Field::CNodeSegment seg = w.world->GetField(id).NodeSegmentView(CORNER, true, *w.world, VALUE);
  std::vector<double> update;
  for (int n = 0; n < 6; ++n) {
    for (int k = 0; k < 3; ++k) seg.SetValue(n, k, cases[n][0][k]);
    for (int k = 0; k < 3; ++k) update.push_back(cases[n][1][k]);
  }
  WriteVector(ls.SolverSystem(), -2, update);
  ASSERT_TRUE(ls.AddRotationUpdateToField(id, *w.world, VALUE));
  auto rotation = [](const double* rv) {
    const Eigen::Vector3d v(rv[0], rv[1], rv[2]);
    if (v.norm() == 0.0) return Eigen::Matrix3d(Eigen::Matrix3d::Identity());
    return Eigen::Matrix3d(Eigen::AngleAxisd(v.norm(), v.normalized()).toRotationMatrix());
  };
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    double result[3];
    seg = w.world->GetField(id).NodeSegmentView(CORNER, true, *w.world, VALUE);
    seg.GetValues(n, result);
    const Eigen::Matrix3d expected = rotation(cases[n][1]) * rotation(cases[n][0]);
    EXPECT_LT((rotation(result) - expected).cwiseAbs().maxCoeff(), 1e-12);
    EXPECT_LE(Eigen::Vector3d(result[0], result[1], result[2]).norm(), pi);
  }
  // The quarter turns do not commute: the right-hand composition differs.
  double result[3];
  seg.GetValues(1, result);
  EXPECT_GT((rotation(result) - rotation(cases[1][0]) * rotation(cases[1][1])).cwiseAbs().maxCoeff(), 0.5);
}

}  // namespace
