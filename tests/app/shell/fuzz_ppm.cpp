// Feeds arbitrary text to the picture reader: it must neither crash nor read
// outside the text, and a success must describe a consistent picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/shell/PpmReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int width = 0, height = 0;
  std::vector<unsigned char> bytes;
  // An exact-size copy so the sanitizer sees any read past the end.
  std::vector<char> text(data, data + size);
  if (ParsePPM(text.data(), text.size(), width, height, bytes)) {
    if (width < 1 || height < 1 || bytes.size() != static_cast<size_t>(width) * height * 3) std::abort();
  }
  return 0;
}
