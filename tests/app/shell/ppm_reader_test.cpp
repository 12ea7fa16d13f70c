/*
 * Checks the reader of plain-text P3 pictures, first on text in memory and then on files.
 * Generated pictures give every value a known place, so a swapped row, column or channel shows up.
 * The malformed texts each break one rule of the format and must leave the caller's outputs as
 * they were.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/shell/PpmReader.h"

namespace {

// A well-formed picture of width x height whose value at (row, column, channel)
// of the text is (row * 7 + column * 3 + channel) % 256.
std::string MakePicture(int width, int height) {
  std::string text = "P3\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column)
      for (int channel = 0; channel < 3; ++channel)
        text += std::to_string((row * 7 + column * 3 + channel) % 256) + " ";
    text += "\n";
  }
  return text;
}

bool Parse(const std::string& text, int& width, int& height, std::vector<unsigned char>& bytes) {
  return ParsePPM(text.data(), text.size(), width, height, bytes);
}

}  // namespace

TEST(ReadPPM, DecodesRowsBottomUp) {
  int width = 0, height = 0;
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(Parse(MakePicture(4, 3), width, height, bytes));
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 3);
  // 4 columns x 3 rows x 3 channels.
  ASSERT_EQ(bytes.size(), 36u);
  // The first text row ends up last in memory: with 12 bytes a row, row 0 starts at bytes[24] and
  // row 2 at bytes[0]. The last value of row 2 is 2 * 7 + 3 * 3 + 2 = 25, at bytes[11].
  for (int row = 0; row < 3; ++row)
    for (int j = 0; j < 12; ++j)
      EXPECT_EQ(bytes[(3 - 1 - row) * 12 + j], (row * 7 + (j / 3) * 3 + j % 3) % 256) << row << " " << j;

  // Values keep their low eight bits; the last row may lack its newline.
  ASSERT_TRUE(Parse("P3\n1 1\n999\n300 0 255 ", width, height, bytes));
  // 300 & 0xFF is 44; the stated maximum of 999 does not scale the values.
  EXPECT_EQ(bytes, (std::vector<unsigned char>{300 & 0xFF, 0, 255}));
}

TEST(ReadPPM, RejectsMalformedTextAndLeavesOutputsAlone) {
  const std::string good_row = "1 2 3 4 5 6 \n";
  struct Case {
    const char* what;
    std::string text;
  };
  // The text with a nul is built from a pointer and a length, since a plain literal would end at
  // the nul; sizeof also counts the closing terminator, hence the - 1. The padded line takes the
  // 12 characters of good_row before its newline, then adds 100 blanks.
  const Case cases[] = {
      {"empty", ""},
      {"header only", "P3\n2 1\n255\n"},
      {"one size", "P3\n2\n255\n" + good_row},
      {"negative size", "P3\n-2 1\n255\n" + good_row},
      {"zero size", "P3\n0 1\n255\n"},
      {"huge size", "P3\n100000000 100000000\n255\n" + good_row},
      {"overflowing size", "P3\n99999999999999999999 1\n255\n" + good_row},
      {"four digits", "P3\n2 1\n255\n1 2 3 4 5 1234 \n"},
      {"no trailing space", "P3\n2 1\n255\n1 2 3 4 5 6\n"},
      {"two spaces", "P3\n2 1\n255\n1  2 3 4 5 6 \n"},
      {"letters", "P3\n2 1\n255\n1 2 x 4 5 6 \n"},
      {"too few values", "P3\n2 1\n255\n1 2 3 4 5 \n"},
      {"too many values", "P3\n2 1\n255\n1 2 3 4 5 6 7 \n"},
      {"too few rows", "P3\n2 2\n255\n" + good_row},
      {"too many rows", "P3\n2 1\n255\n" + good_row + good_row},
      {"line longer than the buffer, padded with blanks",
       "P3\n2 1\n255\n" + good_row.substr(0, 12) + std::string(100, ' ') + "\n"},
      {"nul inside", std::string("P3\n2 1\n255\n1 2 3\0 5 6 \n", sizeof "P3\n2 1\n255\n1 2 3\0 5 6 \n" - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Values no picture could give, so that any write before the refusal is noticed.
    int width = -7, height = -8;
    std::vector<unsigned char> bytes = {42};
    EXPECT_FALSE(Parse(c.text, width, height, bytes));
    EXPECT_EQ(width, -7);
    EXPECT_EQ(height, -8);
    EXPECT_EQ(bytes, std::vector<unsigned char>{42});
  }
}

TEST(ReadPPM, ReadsFilesAndRefusesMissingOnes) {
  const std::string path = ::testing::TempDir() + "tarnwick_ppm_test.ppm";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  const std::string text = MakePicture(256, 256);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);

  int width = 0, height = 0;
  std::vector<unsigned char> bytes;
  EXPECT_TRUE(ReadPPM(path, width, height, bytes));
  EXPECT_EQ(width, 256);
  EXPECT_EQ(height, 256);
  EXPECT_EQ(bytes.size(), 256u * 256u * 3u);
  std::remove(path.c_str());

  // The file is gone now, and the bytes of the earlier read must survive the failed one.
  EXPECT_FALSE(ReadPPM(path, width, height, bytes));
  EXPECT_EQ(bytes.size(), 256u * 256u * 3u);
}

TEST(ReadPPM, ShippedPictureIsAFull256Square) {
  int width = 0, height = 0;
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(ReadPPM(TARNWICK_PICTURE_FILE, width, height, bytes));
  EXPECT_EQ(width, 256);
  EXPECT_EQ(height, 256);
}
