// Feeds arbitrary text to the outline reader and the outline checks: they must
// neither crash nor read outside the text; a refusal is one message line, and an
// accepted outline has at least 3 finite points, counter-clockwise.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tuning/OutlineCheck.h"
#include "tuning/OutlineReader.h"

namespace {

void CheckMessage(const std::string& error) {
  if (error.empty() || error.find('\n') != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy so the sanitizer sees any read past the end.
  std::vector<char> text(data, data + size);
  std::vector<Tuning::OutlinePoint> points;
  std::string error;
  if (!Tuning::ParseOutlineText(text.data(), text.size(), "fuzz", points, error)) {
    CheckMessage(error);
    return 0;
  }
  if (points.size() < 3) std::abort();
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!std::isfinite(points[i].position.x) || !std::isfinite(points[i].position.y)) std::abort();
    if (i > 0 && points[i].line <= points[i - 1].line) std::abort();
  }
  if (!Tuning::CheckOutline(points, "fuzz", error)) {
    CheckMessage(error);
    return 0;
  }
  if (!(Tuning::OutlineArea(points) >= 0.0)) std::abort();
  Tuning::EstimateTetrahedra(points, 10.0, 4.0, 2.0);
  return 0;
}
