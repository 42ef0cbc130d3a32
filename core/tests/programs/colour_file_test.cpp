// The colour palette and its colour file: the built-in palette, a file loaded and saved
// byte for byte, and damaged files that leave the palette as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <cstdio>
#include <string>

#include "dialogs/controls/colour_palette.h"
#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "language/programs/programs.h"
#include "foundation/message_ids.h"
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

// The colour controls and the colour file share one palette: what the file loads is what
// the controls offer (in their 0x00RRGGBB form), and what the palette editor changes is
// what is saved.
TEST(ColourFile, TheColourControlsShowWhatTheFileHolds) {
  cv::FreeColorFilePalette();
  ASSERT_EQ(cv::LoadColorFile(WriteFile("four.clr", kFourColours).c_str()), 1);
  EXPECT_EQ(cv::GetPaletteCount(), 19);
  EXPECT_EQ(cv::GetPaletteColor(0), 0x112233u);
  EXPECT_EQ(cv::GetPaletteColor(1), 0x0000FFu);   // 0x00FF0000 in the file: blue
  EXPECT_EQ(cv::GetPaletteColor(18), 0xFFFFFFu);
  cv::SetPaletteColor(2, 0x0000FF);              // blue, chosen in a control
  std::string saved = cvtest::TempDir() + "/shared.clr";
  ASSERT_EQ(cv::SaveColorFile(saved.c_str()), 1);
  std::string expected = kFourColours;
  expected.replace(12, 4, std::string("\x00\x00\xFF\x00", 4));
  EXPECT_EQ(ReadFile(saved), expected);
  // Without a file the controls have the built-ins in the same order as the file's.
  cv::FreeColorFilePalette();
  EXPECT_EQ(cv::LoadColorFile(nullptr), 0);
  EXPECT_EQ(cv::GetPaletteColor(2), 0xFF0000u);
  EXPECT_EQ(cv::ColorFileColor(2), 0x0000FFu);
}

TEST(ColourFile, StartUpFindsTheUsersFileAndTheEditorSavesItBack) {
  cv::InitUserFolders();
  char folder[260];
  ASSERT_TRUE(cv::GetFolderPath(cv::kFolderVersionData, folder, sizeof folder));
  std::string path = std::string(folder) + "corvane.CLR";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(kFourColours.data(), static_cast<std::streamsize>(kFourColours.size()));
  }
  cv::FreeColorFilePalette();
  cv::SetKnownFolder(2, "");
  EXPECT_EQ(cv::LoadColorFile(), 1);
  EXPECT_EQ(cv::GetPaletteCount(), 19);
  char known[260];
  cv::GetKnownFolder(2, known, sizeof known);
  EXPECT_EQ(std::string(known), path);
  cv::SetPaletteColor(0, 0x0A0B0C);
  ASSERT_EQ(cv::SaveColorFile(), 1);
  std::string expected = kFourColours;
  expected.replace(4, 4, std::string("\x0A\x0B\x0C\x00", 4));
  EXPECT_EQ(ReadFile(path), expected);

  // No file anywhere: the built-ins, and the editor saves into the user's folder.
  std::remove(path.c_str());
  cv::SetKnownFolder(2, "");
  cv::FreeColorFilePalette();
  EXPECT_EQ(cv::LoadColorFile(), 0);
  EXPECT_EQ(cv::GetPaletteCount(), 31);
  ASSERT_EQ(cv::SaveColorFile(), 1);
  EXPECT_EQ(ReadFile(path).size(), 4u + 16 * 4);
  cv::GetKnownFolder(2, known, sizeof known);
  EXPECT_EQ(std::string(known), path);
  std::remove(path.c_str());
  cv::SetKnownFolder(2, "");
  cv::FreeColorFilePalette();
  cv::ResetPaletteToBuiltIns();
}

}  // namespace
