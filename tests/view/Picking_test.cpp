#include "view/Picking.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/view/GLTestWindow.h"

namespace {

using Com::View::CBox3D;
using Com::View::CPickedObject;
using Com::View::CSelectionHit;
using Com::View::CViewCamera;
using Com::View::DecodePick;
using Com::View::DecodeSelectionBuffer;

// Selection depths as OpenGL writes them: depth in 0..1 times 2^32 - 1, here exact
// fractions of 2^32 so the decoded values are exact.
constexpr unsigned int kDepthEighth = 0x20000000u;   // 0.125 -> decoded 0.25
constexpr unsigned int kDepthQuarter = 0x40000000u;  // 0.25  -> 0.5
constexpr unsigned int kDepthHalf = 0x80000000u;     // 0.5   -> 1.0
constexpr unsigned int kDepthSixteenth = 0x10000000u;

// Four hits in buffer order, none of them in depth order: a two-name hit of the CAD
// drawer kind, one with seven names (more than a hit keeps), another two-name hit and
// one without names.
const std::vector<unsigned int> kFourHits = {
    2, kDepthHalf,   0xFFFFFFFFu,  0, 7, 7, kDepthQuarter,   kDepthHalf, 1, 2, 3, 4, 5, 6, 7,
    2, kDepthEighth, kDepthEighth, 0, 3, 0, kDepthSixteenth, kDepthHalf,
};

TEST(Picking, DecodeKeepsEveryRecordAndSkipsExtraNames) {
  const std::vector<CSelectionHit> hits =
      DecodeSelectionBuffer(kFourHits.data(), static_cast<int>(kFourHits.size()), 4);
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[0].name_count, 2);
  EXPECT_EQ(hits[0].depth_min, 1.0);
  EXPECT_EQ(hits[0].depth_max, 0xFFFFFFFFu * std::ldexp(1.0, -31));
  EXPECT_EQ(hits[1].name_count, 7);
  const unsigned int first_five[5] = {1, 2, 3, 4, 5};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(hits[1].names[k], first_five[k]);
  // The record after the seven-name one is read from the right place.
  EXPECT_EQ(hits[2].name_count, 2);
  EXPECT_EQ(hits[2].names[1], 3u);
  EXPECT_EQ(hits[2].depth_min, 0.25);
  EXPECT_EQ(hits[3].name_count, 0);
  EXPECT_EQ(hits[3].depth_min, 0.125);
}

TEST(Picking, PickedObjectsComeNearestFirstWithThreeNames) {
  CViewCamera camera;
  ASSERT_TRUE(camera.FitToExtents(CBox3D(0, 30, 0, 200, 0, 0)));  // half height 150
  const int viewport[4] = {0, 0, 700, 700};
  // Pixel (385, 280) is normalised (0.1, 0.2): world (15 + 15, 100 + 30).
  const std::vector<CPickedObject> picked =
      DecodePick(kFourHits.data(), static_cast<int>(kFourHits.size()), 4, 385, 280, viewport, camera);
  ASSERT_EQ(picked.size(), 4u);
  const unsigned int expected_names[4][3] = {{0, 0, 0}, {0, 3, 0}, {1, 2, 3}, {0, 7, 0}};
  // Window depths 0.0625, 0.125, 0.25, 0.5 in an orthographic box from -600 to 600.
  const double expected_z[4] = {525, 450, 300, 0};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(picked[i].name_count, 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(picked[i].names[k], expected_names[i][k]) << k;
    EXPECT_NEAR(picked[i].point.x, 30.0, 1e-12);
    EXPECT_NEAR(picked[i].point.y, 130.0, 1e-12);
    EXPECT_NEAR(picked[i].point.z, expected_z[i], 1e-9);
  }
}

TEST(Picking, EqualDepthsKeepBufferOrder) {
  const std::vector<unsigned int> buffer = {
      1, kDepthHalf,    kDepthHalf, 11, 1, kDepthHalf, kDepthHalf, 12,
      1, kDepthQuarter, kDepthHalf, 13, 1, kDepthHalf, kDepthHalf, 14,
  };
  std::vector<CSelectionHit> hits = DecodeSelectionBuffer(buffer.data(), static_cast<int>(buffer.size()), 4);
  Com::View::SortHitsByDepth(hits);
  ASSERT_EQ(hits.size(), 4u);
  const unsigned int order[4] = {13, 11, 12, 14};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(hits[i].names[0], order[i]) << i;
}

TEST(Picking, NoHitsOverflowAndShortBuffers) {
  struct Case {
    const char* what;
    std::vector<unsigned int> buffer;
    int hit_count;
    size_t expected_hits;
  };
  const Case cases[] = {
      {"no hit", kFourHits, 0, 0},
      {"overflow", kFourHits, -1, 0},
      {"fewer hits than records", kFourHits, 2, 2},
      {"more hits than the buffer holds", kFourHits, 9, 4},
      {"record cut inside its names", {2, kDepthHalf, kDepthHalf, 0, 7, 3, kDepthHalf, 0, 1, 2}, 2, 1},
      {"record cut inside its header", {1, kDepthHalf, kDepthHalf, 5, 1, kDepthHalf}, 2, 1},
      {"absurd name count", {0xFFFFFFFFu, kDepthHalf, kDepthHalf, 1, 2}, 1, 0},
      {"empty buffer", {}, 3, 0},
  };
  CViewCamera camera;
  const int viewport[4] = {0, 0, 100, 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int size = static_cast<int>(c.buffer.size());
    const unsigned int* data = c.buffer.empty() ? nullptr : c.buffer.data();
    EXPECT_EQ(DecodeSelectionBuffer(data, size, c.hit_count).size(), c.expected_hits);
    EXPECT_EQ(DecodePick(data, size, c.hit_count, 50, 50, viewport, camera).size(), c.expected_hits);
  }
}

// BeginPick / EndPick against a real GL context. They need an X display: ctest runs
// them on a private Xvfb (view_gl) and skips them where there is no display.
class PickingWithGL : public testing::Test {
 protected:
  void SetUp() override {
    if (!ViewTest::MakeTestWindowCurrent()) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(camera.FitToExtents(CBox3D(0, 30, 0, 200, -2, 2)));
    // A projection of the caller's own that the pick must hand back.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-3, 3, -2, 2, -1, 1);
    glGetDoublev(GL_PROJECTION_MATRIX, caller_projection);
    glMatrixMode(GL_MODELVIEW);
  }

  // Two named squares over the middle of the bar, one at z = -1 and one at z = +1
  // (nearer the viewer), drawn as the CAD drawer names its parts: (0, id).
  static void DrawTwoSquares() {
    glPushName(0);
    const double z_of[2] = {-1.0, 1.0};
    const unsigned int id_of[2] = {5, 9};
    for (int i = 0; i < 2; ++i) {
      glPushName(id_of[i]);
      glBegin(GL_QUADS);
      glVertex3d(5, 90, z_of[i]);
      glVertex3d(25, 90, z_of[i]);
      glVertex3d(25, 110, z_of[i]);
      glVertex3d(5, 110, z_of[i]);
      glEnd();
      glPopName();
    }
    glPopName();
  }

  void ExpectCallerProjectionBack() {
    double projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(projection[i], caller_projection[i]) << i;
    GLint mode = 0, render_mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_RENDER_MODE, &render_mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(render_mode, GL_RENDER);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  CViewCamera camera;
  double caller_projection[16];
  unsigned int select_buffer[128];
};

TEST_F(PickingWithGL, NearerSquareFirstAndTheProjectionRestored) {
  ASSERT_TRUE(Com::View::BeginPick(128, select_buffer, 350, 350, 8, 8, camera));
  DrawTwoSquares();
  const std::vector<CPickedObject> picked = Com::View::EndPick(select_buffer, 350, 350, camera);
  ExpectCallerProjectionBack();
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(picked[0].names[1], 9u);
  EXPECT_EQ(picked[1].names[1], 5u);
  // The window centre is the box centre (15, 100); the depths give back z = +1 and -1.
  const double z_expected[2] = {1.0, -1.0};
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(picked[i].point.x, 15.0, 1e-6);
    EXPECT_NEAR(picked[i].point.y, 100.0, 1e-6);
    EXPECT_NEAR(picked[i].point.z, z_expected[i], 1e-3);
  }

  // Beside the squares nothing is hit.
  ASSERT_TRUE(Com::View::BeginPick(128, select_buffer, 20, 20, 8, 8, camera));
  DrawTwoSquares();
  EXPECT_TRUE(Com::View::EndPick(select_buffer, 20, 20, camera).empty());
  ExpectCallerProjectionBack();
}

TEST_F(PickingWithGL, OverflowAndMisuseGiveNoHitsAndKeepTheProjection) {
  // A buffer too small for one record overflows: no hits.
  ASSERT_TRUE(Com::View::BeginPick(4, select_buffer, 350, 350, 8, 8, camera));
  DrawTwoSquares();
  EXPECT_TRUE(Com::View::EndPick(select_buffer, 350, 350, camera).empty());
  ExpectCallerProjectionBack();

  // No pick is started without a buffer, and ending a pick that was never begun
  // (or on another buffer) pops nothing.
  EXPECT_FALSE(Com::View::BeginPick(128, nullptr, 350, 350, 8, 8, camera));
  EXPECT_FALSE(Com::View::BeginPick(0, select_buffer, 350, 350, 8, 8, camera));
  EXPECT_FALSE(Com::View::BeginPick(128, select_buffer, 350, 350, 0, 8, camera));
  EXPECT_TRUE(Com::View::EndPick(select_buffer, 350, 350, camera).empty());
  ExpectCallerProjectionBack();
  unsigned int other_buffer[16];
  ASSERT_TRUE(Com::View::BeginPick(128, select_buffer, 350, 350, 8, 8, camera));
  EXPECT_FALSE(Com::View::BeginPick(128, other_buffer, 350, 350, 8, 8, camera));
  DrawTwoSquares();
  EXPECT_TRUE(Com::View::EndPick(other_buffer, 350, 350, camera).empty());
  EXPECT_EQ(Com::View::EndPick(select_buffer, 350, 350, camera).size(), 2u);
  ExpectCallerProjectionBack();
}

}  // namespace
