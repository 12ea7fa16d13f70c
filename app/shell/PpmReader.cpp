#include "app/shell/PpmReader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// A bounded view of the text, read line by line; never reads past `end`.
class LineCursor {
 public:
  LineCursor(const char* data, std::size_t size) : pos_(data), end_(data + size) {}

  std::size_t Remaining() const { return static_cast<std::size_t>(end_ - pos_); }

  // The next line without its newline as [begin, end); false at the end of the text.
  bool Next(const char*& line_begin, const char*& line_end) {
    if (pos_ == end_) return false;
    line_begin = pos_;
    while (pos_ != end_ && *pos_ != '\n') ++pos_;
    line_end = pos_;
    if (pos_ != end_) ++pos_;  // step over the newline
    return true;
  }

  // True when nothing but whitespace is left.
  bool OnlyWhitespaceLeft() const {
    for (const char* p = pos_; p != end_; ++p)
      if (*p != '\n' && *p != '\r' && *p != ' ' && *p != '\t') return false;
    return true;
  }

 private:
  const char* pos_;
  const char* end_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads "width height" from a header line: two decimal integers within 1..kPpmMaxSide.
bool ParseSizes(const char* begin, const char* end, int& width, int& height) {
  const std::string text(begin, end);  // strtol needs a terminated string
  const char* p = text.c_str();
  char* after = nullptr;
  long values[2];
  for (long& value : values) {
    errno = 0;
    value = std::strtol(p, &after, 10);
    if (after == p || errno != 0 || value < 1 || value > kPpmMaxSide) return false;
    p = after;
  }
  width = static_cast<int>(values[0]);
  height = static_cast<int>(values[1]);
  return true;
}

// Decodes one row line of `count` values, each 1-3 digits and one space, into out.
bool ParseRow(const char* begin, const char* end, std::size_t count, unsigned char* out) {
  const char* p = begin;
  std::size_t n = 0;
  while (p != end) {
    int digits = 0;
    int value = 0;
    while (p != end && IsDigit(*p) && digits < 3) {
      value = value * 10 + (*p - '0');
      ++p;
      ++digits;
    }
    if (digits == 0 || p == end || *p != ' ') return false;  // also catches a fourth digit
    ++p;
    if (n == count) return false;
    out[n++] = static_cast<unsigned char>(value & 0xFF);
  }
  return n == count;
}

}  // namespace

bool ParsePPM(const char* data, std::size_t size, int& width, int& height, std::vector<unsigned char>& bytes) {
  LineCursor cursor(data, size);
  const char* begin = nullptr;
  const char* end = nullptr;
  int w = 0;
  int h = 0;
  if (!cursor.Next(begin, end)) return false;  // magic number, ignored
  if (!cursor.Next(begin, end) || !ParseSizes(begin, end, w, h)) return false;
  if (!cursor.Next(begin, end)) return false;  // maximum sample value, ignored

  const std::size_t row_values = static_cast<std::size_t>(w) * 3;
  // Each value takes at least two characters ("0 "): text too short for the
  // header's size is refused before the picture is allocated.
  if (cursor.Remaining() < 2 * row_values * static_cast<std::size_t>(h)) return false;
  // The longest row line a reader of this format accepts, newline included.
  const std::size_t line_limit = static_cast<std::size_t>(w * 12 * 1.2);
  std::vector<unsigned char> pixels(row_values * static_cast<std::size_t>(h));
  for (int i = 0; i < h; ++i) {
    if (!cursor.Next(begin, end)) return false;
    // A backstop: a line this long cannot hold exactly width*3 values anyway.
    if (static_cast<std::size_t>(end - begin) + 1 > line_limit) return false;
    unsigned char* row = pixels.data() + static_cast<std::size_t>(h - 1 - i) * row_values;
    if (!ParseRow(begin, end, row_values, row)) return false;
  }
  if (!cursor.OnlyWhitespaceLeft()) return false;

  width = w;
  height = h;
  bytes.swap(pixels);
  return true;
}

bool ReadPPM(const std::string& file_name, int& width, int& height, std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(file_name.c_str(), "rb");
  if (file == nullptr) return false;
  // Bounded by the largest picture accepted, so a huge or endless file is refused.
  const std::size_t max_size = static_cast<std::size_t>(kPpmMaxSide) * kPpmMaxSide * 3 * 4 + 4096;
  std::vector<char> text;
  char chunk[65536];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    if (text.size() + got > max_size) {
      std::fclose(file);
      return false;
    }
    text.insert(text.end(), chunk, chunk + got);
  }
  const bool read_ok = std::ferror(file) == 0;
  std::fclose(file);
  return read_ok && ParsePPM(text.data(), text.size(), width, height, bytes);
}
