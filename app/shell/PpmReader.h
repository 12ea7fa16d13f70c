#ifndef TARNWICK_APP_SHELL_PPMREADER_H
#define TARNWICK_APP_SHELL_PPMREADER_H

#include <cstddef>
#include <string>
#include <vector>

// Reader of the reset-button picture: a plain-text ("P3") pixmap written one
// image row per text line, every value (one to three digits) followed by one
// space. Line 1 (magic) and line 3 (maximum value) are ignored; line 2 holds
// "width height". Values keep their low eight bits.

// Largest width or height accepted; anything larger is taken for a broken header.
constexpr int kPpmMaxSide = 4096;

// Parses size bytes of pixmap text. On success sets width and height and makes
// bytes width*height*3 long, rows bottom-up (the first text row becomes the last
// image row, as OpenGL expects). Returns false, outputs untouched, for a header
// without two sizes in 1..kPpmMaxSide, a row line longer than floor(width*14.4)
// characters, a value that is not 1-3 digits followed by one space, a row with
// other than width*3 values, or other than height rows.
bool ParsePPM(const char* data, std::size_t size, int& width, int& height, std::vector<unsigned char>& bytes);

// Reads and parses the file file_name as ParsePPM does; false, outputs untouched,
// when it cannot be read or is malformed.
bool ReadPPM(const std::string& file_name, int& width, int& height, std::vector<unsigned char>& bytes);

#endif
