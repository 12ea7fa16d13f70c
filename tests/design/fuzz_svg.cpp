// Feeds arbitrary text to the SVG drawing reader and the outline checks.
#include <cstddef>
#include <cstdint>

#include "design/SvgDrawing.h"
#include "tests/design/DrawingFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return DrawingFuzz::CheckOneInput(Design::ParseSvgText, data, size);
}
