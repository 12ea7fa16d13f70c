/*
 * Checks wood-like elastic materials, from nine constants or a material text to a 6x6 stiffness
 * and its rotation. Constants that give no positive definite compliance must be refused with a
 * message naming the broken constraint; accepted ones must give a stiffness that inverts the
 * compliance. The rotation tests turn such a stiffness and turn it back, so they rest on the
 * construction tested before them.
 */
#include "tuning/Orthotropic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tuning/SolveUnits.h"

namespace {

// A valid material from which the refusal cases start. Its ratios set the Poisson limits used
// below: E_L/E_R = 10, E_L/E_T = 20 and E_R/E_T = 2.
Tuning::OrthotropicConstants Hardwood() { return {18e9, 1.8e9, 0.9e9, 1.26e9, 1.08e9, 0.36e9, 0.37, 0.45, 0.60}; }

// Each constraint of a positive definite compliance, broken alone, is named.
TEST(Orthotropic, MaterialThatIsNotPositiveDefiniteIsRefusedNamingTheConstraint) {
  struct Case {
    const char* what;
    void (*spoil)(Tuning::OrthotropicConstants&);
    const char* named;
  };
  // The single Poisson ratios are put just past their limits: 3.2^2 = 10.24 against 10, (-4.5)^2 =
  // 20.25 against 20, and 1.5^2 = 2.25 against 2. The negative one shows that the square counts,
  // not the sign.
  const Case cases[] = {
      {"E_T zero", [](Tuning::OrthotropicConstants& c) { c.e_t = 0.0; }, "E_T must be a positive number"},
      {"G_RT negative", [](Tuning::OrthotropicConstants& c) { c.g_rt = -1.0; }, "G_RT must be a positive number"},
      {"nu_LR too large", [](Tuning::OrthotropicConstants& c) { c.nu_lr = 3.2; }, "nu_LR^2 must be below E_L/E_R"},
      {"nu_LT too large", [](Tuning::OrthotropicConstants& c) { c.nu_lt = -4.5; }, "nu_LT^2 must be below E_L/E_T"},
      {"nu_RT too large", [](Tuning::OrthotropicConstants& c) { c.nu_rt = 1.5; }, "nu_RT^2 must be below E_R/E_T"},
      {"determinant",
       [](Tuning::OrthotropicConstants& c) {
         // Each ratio passes its own test here (1.69 < 2, 4 < 10, 6.25 < 20), but together they
         // make the determinant negative: 1 - 0.4 - 0.845 - 0.3125 - 0.65 = -1.2075.
         c.nu_rt = 1.3;
         c.nu_lr = 2.0;
         c.nu_lt = 2.5;
       },
       "2 nu_LR nu_RT nu_TL must be positive"},
  };
  for (const Case& c : cases) {
    Tuning::OrthotropicConstants wood = Hardwood();
    c.spoil(wood);
    Tuning::Elasticity d{};
    // A marker value: a refusal must not write to the output matrix.
    d[0] = 7.0;
    std::string error;
    EXPECT_FALSE(Tuning::OrthotropicElasticity(wood, d, error)) << c.what;
    EXPECT_NE(error.find(c.named), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(d[0], 7.0) << c.what;
  }
  std::string error;
  EXPECT_TRUE(Tuning::CheckOrthotropic(Hardwood(), error)) << error;
}

// The stiffness is the compliance's inverse: D S = I on the normal block.
TEST(Orthotropic, StiffnessInvertsTheCompliance) {
  const Tuning::OrthotropicConstants c = Hardwood();
  Tuning::Elasticity d{};
  std::string error;
  ASSERT_TRUE(Tuning::OrthotropicElasticity(c, d, error));
  // The compliance's normal block in the order L, R, T. It is symmetric, so the three given
  // Poisson ratios fill both triangles.
  const double s[3][3] = {{1 / c.e_l, -c.nu_lr / c.e_l, -c.nu_lt / c.e_l},
                          {-c.nu_lr / c.e_l, 1 / c.e_r, -c.nu_rt / c.e_r},
                          {-c.nu_lt / c.e_l, -c.nu_rt / c.e_r, 1 / c.e_t}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      // The stiffness is a flat array of 36 entries stored by rows, so row i, column k is at i * 6
      // + k.
      for (int k = 0; k < 3; ++k) sum += d[i * 6 + k] * s[k][j];
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-13);
    }
  // The shear moduli stand on the diagonal in the order RT, LT, LR, each slot belonging to the
  // plane across the axis with the same index.
  EXPECT_EQ(d[3 * 6 + 3], c.g_rt);
  EXPECT_EQ(d[4 * 6 + 4], c.g_lt);
  EXPECT_EQ(d[5 * 6 + 5], c.g_lr);
}

TEST(Orthotropic, MaterialTextReadsPresetsSawingAndConstants) {
  Tuning::Material m;
  std::string error;
  ASSERT_TRUE(Tuning::ParseMaterial("rosewood:flat", m, error)) << error;
  EXPECT_TRUE(m.orthotropic);
  EXPECT_EQ(m.sawing, Tuning::Sawing::kFlat);
  EXPECT_EQ(m.young, m.wood.e_l);
  ASSERT_TRUE(Tuning::ParseMaterial("orthotropic:18e9,1.8e9,0.9e9,1.26e9,1.08e9,0.36e9,0.37,0.45,0.6,1000", m, error));
  EXPECT_EQ(m.wood.g_lt, 1.08e9);
  EXPECT_EQ(m.density, 1000.0);
  // The text names no sawing, and m still held flat from the parse before: a new parse must set
  // quarter rather than keep the old value.
  EXPECT_EQ(m.sawing, Tuning::Sawing::kQuarter);
  EXPECT_EQ(Tuning::MaterialDescription(m, ""), "orthotropic (quarter-sawn)");
  const struct {
    const char* text;
    const char* named;
  } refused[] = {
      {"rosewood:diagonal", "quarter or flat"},
      {"steel:flat", "wood presets with a sawing"},
      {"orthotropic:18e9,1.8e9,0.9e9,1.26e9,1.08e9,0.36e9,0.37,0.45,0.6", "expected orthotropic:"},
      {"orthotropic:18e9,1.8e9,0.9e9,1.26e9,1.08e9,0.36e9,0.37,0.45,1.6,1000", "nu_RT^2 must be below"},
      {"orthotropic:18e9,1.8e9,0.9e9,1.26e9,1.08e9,0.36e9,0.37,0.45,0.6,0", "density must be a positive"},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(Tuning::ParseMaterial(r.text, m, error)) << r.text;
    EXPECT_NE(error.find(r.named), std::string::npos) << r.text << ": " << error;
  }
}

// A turn keeps an isotropic material as it is, and turning back restores a
// wood; a turn's inverse is its transpose.
TEST(Orthotropic, TurningIsARotationOfTheTensor) {
  const double c = std::cos(0.7), s = std::sin(0.7), c2 = std::cos(0.3), s2 = std::sin(0.3);
  // A rotation about z by 0.7, then about x by 0.3: rows are the turned axes.
  const double rz[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
  const double rx[3][3] = {{1, 0, 0}, {0, c2, s2}, {0, -s2, c2}};
  double q[3][3], back[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The product applies rz first and rx second, so q mixes all three axes rather than turning
      // within one plane.
      q[i][j] = 0.0;
      for (int k = 0; k < 3; ++k) q[i][j] += rx[i][k] * rz[k][j];
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) back[i][j] = q[j][i];
  const Tuning::Elasticity iso = Tuning::IsotropicElasticity(864.2, 370.4);
  const Tuning::Elasticity iso_turned = Tuning::RotatedElasticity(iso, q);
  for (int i = 0; i < 36; ++i) EXPECT_NEAR(iso_turned[i], iso[i], 1e-12 * 1600.0) << "entry " << i;
  Tuning::Elasticity wood{};
  std::string error;
  ASSERT_TRUE(Tuning::OrthotropicElasticity(Hardwood(), wood, error));
  const Tuning::Elasticity turned = Tuning::RotatedElasticity(wood, q);
  // Guards the restoring check below, which a rotation that changed nothing would also pass.
  EXPECT_GT(std::fabs(turned[0 * 6 + 5]), 1e-3 * wood[0]);  // the turn couples normal and shear
  const Tuning::Elasticity restored = Tuning::RotatedElasticity(turned, back);
  for (int i = 0; i < 36; ++i) EXPECT_NEAR(restored[i], wood[i], 1e-12 * wood[0]) << "entry " << i;
  // Turning must also keep the matrix symmetric; the tolerance is relative to the stiffness's
  // first entry.
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) EXPECT_NEAR(turned[i * 6 + j], turned[j * 6 + i], 1e-12 * wood[0]);
}

}  // namespace
