// The checks every drawing reader's fuzz target makes on one input: the reader
// must neither crash nor read outside the text; a refusal is one message line,
// and an accepted outline has at least 3 finite corners that the outline checks
// accept or refuse with one line.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "design/DrawingOutline.h"
#include "tuning/OutlineCheck.h"

namespace DrawingFuzz {

using ParseText = bool (*)(const char* text, std::size_t size, const std::string& source,
                           Design::DrawingOutline& outline, std::string& error);

inline void CheckMessage(const std::string& error) {
  if (error.empty() || error.find('\n') != std::string::npos) std::abort();
}

inline int CheckOneInput(ParseText parse, const uint8_t* data, size_t size) {
  // An exact-size copy so the sanitizer sees any read past the end.
  std::vector<char> text(data, data + size);
  Design::DrawingOutline outline;
  std::string error;
  if (!parse(text.data(), text.size(), "fuzz", outline, error)) {
    CheckMessage(error);
    return 0;
  }
  if (outline.points.size() < 3 || outline.points.size() > Tuning::kOutlineMaxPoints) std::abort();
  for (const Tuning::OutlinePoint& point : outline.points)
    if (!std::isfinite(point.position.x) || !std::isfinite(point.position.y) || point.line < 1) std::abort();
  if (!Tuning::CheckOutline(outline.points, "fuzz", error)) CheckMessage(error);
  return 0;
}

}  // namespace DrawingFuzz
