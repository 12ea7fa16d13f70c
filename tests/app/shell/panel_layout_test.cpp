/*
 * Checks how a window size is divided into viewports, which mouse positions hit the picture in the
 * top panel, and when a tone may sound. The cases sit on the boundaries, so a changed comparison
 * or rounding shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/shell/PanelLayout.h"
#include "app/shell/ToneRule.h"

namespace {

void ExpectViewport(const Viewport& v, int x, int y, int width, int height) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.width, width);
  EXPECT_EQ(v.height, height);
}

}  // namespace

TEST(PanelLayout, DefaultWindowSplitsIntoMainViewAndThreePanels) {
  const PanelLayout layout = ComputePanelLayout(1000, 700);
  ExpectViewport(layout.main_view, 0, 0, 700, 700);
  // Viewport y counts up from the bottom. A third of 700 is cut to 233, which leaves one row
  // unused above the top panel.
  ExpectViewport(layout.bottom_panel, 700, 0, 300, 233);
  ExpectViewport(layout.middle_panel, 700, 233, 300, 233);
  ExpectViewport(layout.top_panel, 700, 466, 300, 233);
  EXPECT_DOUBLE_EQ(layout.separator_x, 0.7);
  EXPECT_EQ(layout.main_aspect, 1.0);
  // The aspect uses the unrounded third of the height, 300 / (700 / 3), not 300 / 233.
  EXPECT_EQ(layout.panel_aspect, 900.0 / 700.0);
}

TEST(PanelLayout, TinyWindowsGiveEmptyViewportsAndFiniteAspects) {
  // At width 300 the panels leave the main view no column, and at 301 just one; a height of 1 has
  // a third that truncates to 0.
  const struct { int width, height; } sizes[] = {{200, 700}, {300, 700}, {1000, 0}, {0, 0}, {-5, -5}, {301, 1}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    const PanelLayout layout = ComputePanelLayout(size.width, size.height);
    for (const Viewport* v : {&layout.main_view, &layout.top_panel, &layout.middle_panel, &layout.bottom_panel}) {
      EXPECT_GE(v->x, 0);
      EXPECT_GE(v->y, 0);
      EXPECT_GE(v->width, 0);
      EXPECT_GE(v->height, 0);
      // Negative sizes are clamped, so their viewports must end at 0.
      EXPECT_LE(v->x + v->width, std::max(size.width, 0));
    }
    EXPECT_TRUE(std::isfinite(layout.main_aspect) && layout.main_aspect > 0);
    EXPECT_TRUE(std::isfinite(layout.panel_aspect) && layout.panel_aspect > 0);
    EXPECT_TRUE(layout.separator_x >= 0 && layout.separator_x <= 1);
  }
}

TEST(PanelLayout, ResetPictureIsTheTopPanel) {
  // Mouse y counts down from the top, unlike viewport y, so 100 falls in the panel whose viewport
  // starts at 466.
  EXPECT_TRUE(IsOnResetPicture(850, 100, 1000, 700));
  EXPECT_TRUE(IsOnResetPicture(701, 0, 1000, 700));
  EXPECT_FALSE(IsOnResetPicture(700, 100, 1000, 700));  // the separator column still belongs to the main view
  EXPECT_FALSE(IsOnResetPicture(850, 233, 1000, 700));  // the middle panel
  EXPECT_FALSE(IsOnResetPicture(350, 100, 1000, 700));
}

TEST(ToneRule, SoundsWithinASecondOfTheMouseAtMostEvery100Ms) {
  // Both limits are strict: 999 ms after the mouse still sounds but 1000 does not, and 101 ms
  // after the last tone sounds but 100 does not.
  const struct {
    long long now, interaction, last_tone;
    bool sound;
  } cases[] = {
      {500, 0, 0, true},   // the first second after start counts as interaction
      {100, 0, 0, false},  // exactly 100 ms since the last tone: not yet
      {101, 0, 0, true},         {5000, 4001, 4800, true},
      {5000, 4000, 4800, false},  // the mouse was last used a whole second ago
      {5000, 4990, 4950, false},  // a tone 50 ms ago
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    EXPECT_EQ(ShouldSoundTone(c.now, c.interaction, c.last_tone), c.sound);
  }
}
