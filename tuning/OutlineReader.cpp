/*
 * Turns outline text into a list of numbered points, or into one message about the first thing
 * wrong with it. ReadOutlineFile gathers the bytes in memory up to a size limit and hands them to
 * ParseOutlineText, which cuts them into lines, the lines into words and the words into numbers.
 * The points collect in a local list that replaces the caller's only after the last check, so a
 * refusal at any stage leaves the caller's points as they were.
 */
#include "tuning/OutlineReader.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Tuning {

namespace {

// Counting '\r' as blank is what makes "\r\n" line ends work without a case of their own. '\n' is
// absent because the parser has already split the text there.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string At(const std::string& source, int line, const std::string& what) {
  return source + ":" + std::to_string(line) + ": " + what;
}

// The blank-separated words of [begin, end).
std::vector<std::string> Words(const char* begin, const char* end) {
  std::vector<std::string> words;
  const char* p = begin;
  while (p != end) {
    while (p != end && IsBlank(*p)) ++p;
    const char* word = p;
    while (p != end && !IsBlank(*p)) ++p;
    // Blanks at the end of the range leave p equal to word, and no empty word is added for them.
    if (p != word) words.emplace_back(word, p);
  }
  return words;
}

enum class NumberKind { kFinite, kNotFinite, kNotNumber };

// The whole word as a number; out-of-range magnitudes count as not finite, values
// too small for a double read as the nearest one (possibly 0).
NumberKind ReadNumber(const std::string& word, double& value) {
  const char* text = word.c_str();
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // otherwise be taken for this word's.
  errno = 0;
  value = std::strtod(text, &end);
  // A word with a zero byte inside stops strtod early and is caught here.
  if (end == text || end != text + word.size()) return NumberKind::kNotNumber;
  if (!std::isfinite(value)) return NumberKind::kNotFinite;
  // ERANGE can mean overflow or underflow, and the magnitude tells them apart: "1e-400" comes back
  // near 0 and is accepted.
  if (errno == ERANGE && std::fabs(value) > 1.0) return NumberKind::kNotFinite;
  return NumberKind::kFinite;
}

}  // namespace

std::string OutlineSourceName(const std::string& file_name) { return file_name == "-" ? "<stdin>" : file_name; }

bool ParseOutlineText(const char* data, std::size_t size, const std::string& source, std::vector<OutlinePoint>& points,
                      std::string& error) {
  std::vector<OutlinePoint> read;
  const char* p = data;
  const char* const end = data + size;
  // Editors on some systems start a UTF-8 text with a byte-order mark.
  if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) p += 3;
  int line = 0;
  while (p != end) {
    // Skipped lines are counted too, so that the number in a message matches the line in the text.
    ++line;
    const char* line_begin = p;
    while (p != end && *p != '\n') ++p;
    const char* line_end = p;
    if (p != end) ++p;  // the newline

    const char* first = line_begin;
    while (first != line_end && IsBlank(*first)) ++first;
    // '#' starts a comment only as the first non-blank character: "1 2 # x" has four words and is
    // refused below.
    if (first == line_end || *first == '#') continue;

    const std::vector<std::string> words = Words(first, line_end);
    if (words.size() != 2) {
      error = At(source, line,
                 "expected two numbers \"x y\", found " + std::to_string(words.size()) +
                     (words.size() == 1 ? " word" : " words"));
      return false;
    }
    double xy[2];
    for (int k = 0; k < 2; ++k) {
      const char* name = k == 0 ? "x" : "y";
      switch (ReadNumber(words[k], xy[k])) {
        case NumberKind::kNotNumber: error = At(source, line, std::string(name) + " is not a number"); return false;
        case NumberKind::kNotFinite: error = At(source, line, std::string(name) + " is not finite"); return false;
        case NumberKind::kFinite: break;
      }
    }
    // Tested before the point is added, so exactly kOutlineMaxPoints points pass and the next one
    // is refused at its own line.
    if (read.size() == kOutlineMaxPoints) {
      error = At(source, line, "more than " + std::to_string(kOutlineMaxPoints) + " points");
      return false;
    }
    read.push_back({Com::CVector2D(xy[0], xy[1]), line, static_cast<int>(read.size()) + 1});
  }
  if (read.size() < 3) {
    // An empty text leaves line at 0, while messages count lines from 1.
    error = At(source, line < 1 ? 1 : line,
               "the outline ends after " + std::to_string(read.size()) + (read.size() == 1 ? " point" : " points") +
                   ", at least 3 are needed");
    return false;
  }
  points.swap(read);
  return true;
}

bool ReadOutlineFile(const std::string& file_name, std::vector<OutlinePoint>& points, std::string& error) {
  const std::string source = OutlineSourceName(file_name);
  const bool from_stdin = file_name == "-";
  std::FILE* file = from_stdin ? stdin : std::fopen(file_name.c_str(), "rb");
  if (file == nullptr) {
    error = source + ": cannot open: " + std::strerror(errno);
    return false;
  }
  std::vector<char> text;
  char chunk[65536];
  std::size_t got = 0;
  bool too_long = false;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    // Tested before the insert, so text never grows beyond the limit and an endless standard input
    // is cut off here.
    if (text.size() + got > kOutlineMaxBytes) {
      too_long = true;
      break;
    }
    text.insert(text.end(), chunk, chunk + got);
  }
  // Saved before fclose, which may change errno.
  const int read_errno = std::ferror(file) ? errno : 0;
  if (!from_stdin) std::fclose(file);
  if (too_long) {
    error = source + ": longer than " + std::to_string(kOutlineMaxBytes >> 20) + " MiB";
    return false;
  }
  if (read_errno != 0) {
    error = source + ": cannot read: " + std::strerror(read_errno);
    return false;
  }
  return ParseOutlineText(text.data(), text.size(), source, points, error);
}

}  // namespace Tuning
