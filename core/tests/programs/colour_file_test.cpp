// The colour palette and its colour file: the built-in palette, a file loaded and saved
// byte for byte, and damaged files that leave the palette as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "error_stack.h"
#include "programs.h"
#include "test_support.h"

namespace {

std::string WriteFile(const std::string &name, const std::string &bytes) {
  std::string path = cvtest::TempDir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Marker 51917, four colours.
const std::string kFourColours("\xCD\xCA\x04\x00"
                               "\x11\x22\x33\x00" "\x00\x00\xFF\x00"
                               "\xFF\xFF\xFF\x00" "\x01\x02\x03\x00", 20);

TEST(ColourFile, BuiltinPaletteWithoutAFile) {
  cv::FreeColorFilePalette();
  EXPECT_EQ(cv::LoadColorFile(nullptr), 0);
  EXPECT_EQ(cv::PaletteColorCount(), 31);
  EXPECT_EQ(cv::ColorFileColor(2), 0x0000FFu);
  EXPECT_EQ(cv::ColorFileColor(30), 0xFFFFFFu);
  EXPECT_EQ(cv::ColorFileColor(31), 0u);
  EXPECT_EQ(cv::ColorFileColor(-1), 0u);
}

TEST(ColourFile, LoadsAndSavesByteForByte) {
  cv::FreeColorFilePalette();
  ASSERT_EQ(cv::LoadColorFile(WriteFile("four.clr", kFourColours).c_str()), 1);
  EXPECT_EQ(cv::PaletteColorCount(), 19);
  EXPECT_EQ(cv::ColorFileColor(0), 0x00332211u);
  EXPECT_EQ(cv::ColorFileColor(18), 0xFFFFFFu);
  std::string saved = cvtest::TempDir() + "/saved.clr";
  ASSERT_EQ(cv::SaveColorFile(saved.c_str()), 1);
  EXPECT_EQ(ReadFile(saved), kFourColours);
  // A custom slot is not stored; a stored colour is.
  cv::SetColorFileColor(3, 0x00ABCDEF);
  cv::SetColorFileColor(18, 0x00123456);
  ASSERT_EQ(cv::SaveColorFile(saved.c_str()), 1);
  std::string expected = kFourColours;
  expected.replace(16, 4, std::string("\xEF\xCD\xAB\x00", 4));
  EXPECT_EQ(ReadFile(saved), expected);
}

TEST(ColourFile, DamagedFilesLeaveThePalette) {
  struct Case {
    const char *what;
    std::string bytes;
    unsigned message;
  } cases[] = {
      {"short of its count", kFourColours.substr(0, 15), cv::kMsgColorFileShort},
      {"wrong marker", std::string("\x00\x00\x01\x00\x01\x02\x03\x00", 8), cv::kMsgColorFileDamaged},
      {"count past a 16-bit palette", std::string("\xCD\xCA\xFF\x7F", 4), cv::kMsgColorFileDamaged},
      {"negative count", std::string("\xCD\xCA\x00\x80", 4), cv::kMsgColorFileDamaged},
      {"empty", std::string(), cv::kMsgColorFileDamaged},
  };
  for (const Case &c : cases) {
    cv::FreeColorFilePalette();
    ASSERT_EQ(cv::LoadColorFile(WriteFile("four.clr", kFourColours).c_str()), 1);
    cv::ClearErrors();
    EXPECT_EQ(cv::LoadColorFile(WriteFile("bad.clr", c.bytes).c_str()), 0) << c.what;
    EXPECT_TRUE(cv::HasError(c.message)) << c.what;
    EXPECT_EQ(cv::PaletteColorCount(), 19) << c.what;
    EXPECT_EQ(cv::ColorFileColor(0), 0x00332211u) << c.what;
  }
  cv::ClearErrors();
  cv::FreeColorFilePalette();
}

}  // namespace
