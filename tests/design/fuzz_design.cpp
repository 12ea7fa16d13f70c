// Feeds arbitrary text to the design reader: it must neither crash nor read
// outside the text; a refusal is one message line, and an accepted design is
// one the writer writes and the reader reads back to the same outline.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "design/DesignFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy so the sanitizer sees any read past the end.
  std::vector<char> text(data, data + size);
  Design::BarDesign design;
  std::string error;
  if (!Design::ParseDesignText(text.data(), text.size(), "fuzz", design, error)) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  if (design.outline.size() < 3 || !(design.thickness > 0.0) || !(design.a4 > 0.0)) std::abort();
  std::string written;
  if (!Design::DesignText(design, "fuzz", written, error)) std::abort();
  Design::BarDesign again;
  if (!Design::ParseDesignText(written.data(), written.size(), "fuzz", again, error)) std::abort();
  if (again.outline.size() != design.outline.size()) std::abort();
  for (std::size_t i = 0; i < design.outline.size(); ++i)
    if (again.outline[i].x != design.outline[i].x || again.outline[i].y != design.outline[i].y) std::abort();
  return 0;
}
