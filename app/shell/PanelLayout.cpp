#include "app/shell/PanelLayout.h"

#include <algorithm>

namespace {

// The column's three panels, each a third of the height (the bottom one and the
// middle one end at these fractions, rounded down to whole pixels).
constexpr int kSidePanelCount = 3;
constexpr double kOneThird = 0.3333333333333333;
constexpr double kTwoThirds = 0.6666666666666666;

}  // namespace

PanelLayout ComputePanelLayout(int window_width, int window_height) {
  const int w = std::max(window_width, 0);
  const int h = std::max(window_height, 0);
  // The main view gets what the column leaves over; nothing when it leaves nothing.
  const int main_width = std::max(w - kSideColumnWidth, 0);
  const int column_width = std::min(kSideColumnWidth, w);
  const int third = static_cast<int>(h * kOneThird);
  const int two_thirds = static_cast<int>(h * kTwoThirds);

  PanelLayout layout;
  layout.main_view = {0, 0, main_width, h};
  layout.middle_panel = {main_width, third, column_width, third};
  layout.bottom_panel = {main_width, 0, column_width, third};
  layout.top_panel = {main_width, two_thirds, column_width, third};
  layout.separator_x = w > 0 ? static_cast<double>(main_width) / w : 0.0;
  // Aspect ratios stay positive and finite: an empty view counts as one pixel.
  const double safe_height = std::max(h, 1);
  layout.main_aspect = std::max(main_width, 1) / safe_height;
  layout.panel_aspect = static_cast<double>(kSidePanelCount) * std::max(column_width, 1) / safe_height;
  return layout;
}

bool IsOnResetPicture(int x, int y, int window_width, int window_height) {
  return x > window_width - kSideColumnWidth && y < window_height / kSidePanelCount;
}
