#ifndef TARNWICK_TUNING_OUTLINEREADER_H
#define TARNWICK_TUNING_OUTLINEREADER_H

#include <cstddef>
#include <string>
#include <vector>

#include "com/Vector2D.h"

// Reader of the outline files of tarnwick-solve: one point "x y" per line, the
// closed outline in order, either orientation. Blank lines and lines whose first
// non-blank character is '#' are skipped; a line may end in "\r\n"; a UTF-8
// byte-order mark at the start of the text is skipped. Numbers are C-locale
// decimal (or hexadecimal) floating point, separated by blanks or tabs.
//
// Every refusal comes as one message "SOURCE:LINE: what is wrong", LINE counted
// from 1, so that the caller can print it as it is.

namespace Tuning {

// One point of the outline and the line of the text it was read from.
struct OutlinePoint {
  Com::CVector2D position;
  int line;
  int number = 0;  // its place among the points of the text, from 1 (0: not read from a text)
};

// Limits of what is read: beyond them the text is refused, not truncated.
constexpr std::size_t kOutlineMaxBytes = 64u << 20;
constexpr std::size_t kOutlineMaxPoints = 10000;

// The name an outline source goes by in messages: the file name, "<stdin>" for "-".
std::string OutlineSourceName(const std::string& file_name);

// Parses size bytes of outline text from `source` (used in messages). On success
// points holds at least 3 points in text order, numbered from 1. False, points untouched, with
// error set, for a line that is not two numbers, a number that is not finite,
// fewer than 3 or more than kOutlineMaxPoints points.
bool ParseOutlineText(const char* data, std::size_t size, const std::string& source, std::vector<OutlinePoint>& points,
                      std::string& error);

// Reads the file file_name ("-": standard input, to its end) and parses it as
// ParseOutlineText does. False, with error set, also when it cannot be read or is
// longer than kOutlineMaxBytes.
bool ReadOutlineFile(const std::string& file_name, std::vector<OutlinePoint>& points, std::string& error);

}  // namespace Tuning

#endif
