#include "cad/BarProfile.h"

#include <gtest/gtest.h>

namespace {

TEST(BarProfile, InitialProfileHasTheMakersVertices) {
  const std::vector<Com::CVector2D> outline = Cad::InitialProfileOutline();
  ASSERT_EQ(16u, outline.size());
  // Counter-clockwise: twice the signed area is positive, 400 x 20.
  double twice_area = 0.0;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Com::CVector2D& a = outline[i];
    const Com::CVector2D& b = outline[(i + 1) % outline.size()];
    twice_area += a.x * b.y - b.x * a.y;
  }
  EXPECT_DOUBLE_EQ(2.0 * 400.0 * 20.0, twice_area);
  for (int i = 0; i <= 10; ++i) {
    EXPECT_EQ(0.0, outline[i].y) << i;
    EXPECT_DOUBLE_EQ(-200.0 + 40.0 * i, outline[i].x) << i;
  }
  for (int i = 11; i < 16; ++i) EXPECT_EQ(20.0, outline[i].y) << i;
  EXPECT_EQ(0.0, Cad::ProfileMiddleX(outline));
}

TEST(BarProfile, MirrorVertexAboutTheMiddle) {
  std::vector<Com::CVector2D> outline = Cad::InitialProfileOutline();
  // The initial profile: index k mirrors 10 - k (mod 16); 5 and 13 lie on the middle.
  for (int k = 0; k < 16; ++k) EXPECT_EQ((26 - k) % 16, Cad::MirrorVertexIndex(outline, k)) << k;
  EXPECT_EQ(-1, Cad::MirrorVertexIndex(outline, 16));
  EXPECT_EQ(-1, Cad::MirrorVertexIndex(outline, -1));
  // A symmetric arch, shifted along x: the pairs hold about its own middle.
  for (Com::CVector2D& p : outline) p.x += 1000.0;
  outline[3].y = outline[7].y = 5.5;
  EXPECT_EQ(1000.0, Cad::ProfileMiddleX(outline));
  EXPECT_EQ(7, Cad::MirrorVertexIndex(outline, 3));
  // One side moved alone: no mirror for either.
  outline[3].y = 6.0;
  EXPECT_EQ(-1, Cad::MirrorVertexIndex(outline, 3));
  EXPECT_EQ(-1, Cad::MirrorVertexIndex(outline, 7));
  const Com::CVector2D image = Cad::MirrorAboutX({1010.0, 3.0}, 1000.0);
  EXPECT_EQ(990.0, image.x);
  EXPECT_EQ(3.0, image.y);
}

TEST(BarProfile, DimensionsAtTheMiddle) {
  std::vector<Com::CVector2D> outline = Cad::InitialProfileOutline();
  Cad::CProfileDimensions d = Cad::ProfileDimensions(outline);
  EXPECT_EQ(400.0, d.length);
  EXPECT_EQ(20.0, d.middle_height);
  EXPECT_EQ(0.0, d.arch_depth);
  // The middle vertex raised by 7: on the middle line itself.
  outline[5].y = 7.0;
  d = Cad::ProfileDimensions(outline);
  EXPECT_EQ(13.0, d.middle_height);
  EXPECT_EQ(7.0, d.arch_depth);
  // An arch whose middle falls between vertices (an even count of them),
  // shifted: measured on the edge across the middle.
  const std::vector<Com::CVector2D> shifted = {{100, 0}, {180, 4}, {220, 8}, {500, 0}, {500, 20}, {100, 20}};
  d = Cad::ProfileDimensions(shifted);
  EXPECT_EQ(300.0, d.middle_x);
  EXPECT_DOUBLE_EQ(400.0, d.length);
  const double bottom = 8.0 - (300.0 - 220.0) / 280.0 * 8.0;
  EXPECT_DOUBLE_EQ(bottom, d.arch_depth);
  EXPECT_DOUBLE_EQ(20.0 - bottom, d.middle_height);
  EXPECT_EQ(0.0, Cad::ProfileDimensions({{0, 0}, {1, 1}}).length);
}

}  // namespace
