// Export and Import on a disk that fills up (a small file system of its own, filled to
// leave a few pages): each export format either writes its whole file (the bytes an
// export to a roomy disk writes) or fails with an error and leaves nothing of its own
// behind, a file it was told to overwrite staying as it was; an import makes a whole
// table or none.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "foundation/error_stack.h"
#include "interchange_support.h"
#include "full_disk.h"
#include "foundation/vfile.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> Files(const std::string &folder) {
  std::map<std::string, std::string> files;
  for (const auto &e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name != ".filler") files[name] = ictest::ReadWhole(e.path().string());
  }
  return files;
}

class ExportOnFullDisk : public ::testing::Test {
 protected:
  void TearDown() override { ictest::CloseEverything(); }
};

TEST_F(ExportOnFullDisk, EachFormatIsWholeOrLeavesNothing) {
  struct Case {
    const char *what;
    const char *file;   // the target's name
    const char *other;  // the second file of a pair, or ""
    const char *clause;
  } cases[] = {
      {"ASCII", "out.txt", "", "Type \"ASCII\" Delimiter \";\" Titles"},
      {"CSV", "out.csv", "", "Type \"CSV\" Titles"},
      {"dBASE", "out.dbf", "", "Type \"DBF\""},
      {"interchange", "out.cvf", "out.cvd", "Type \"CVF\""},
      {"DXF", "out.dxf", "", "Type \"DXF\""},
  };
  ASSERT_EQ(ictest::RunText("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\" As c"), 1)
      << ictest::FirstErrorText();
  for (const Case &c : cases) {
    // What the export writes with room to spare.
    const std::string roomy = ictest::FreshFolder("roomy");
    ASSERT_EQ(ictest::RunText("Export c Into \"" + roomy + "/" + c.file + "\" " + c.clause), 1)
        << ictest::FirstErrorText();
    const std::string whole = ictest::ReadWhole(roomy + "/" + c.file);
    const std::string wholeOther = *c.other ? ictest::ReadWhole(roomy + "/" + c.other) : "";
    ASSERT_GT(whole.size(), 4096u) << c.what << ": the file must be larger than a page";
    int failures = 0;
    for (bool overwrite : {false, true}) {
      for (std::size_t pages : {0, 1, 2, 4, 8, 16, 32, 64, 128}) {
        SCOPED_TRACE(std::string(c.what) + (overwrite ? " over an old file" : "") + ", room of " +
                     std::to_string(pages) + " pages");
        cvtest::FullDisk disk("full-export", 2 << 20);
        if (!disk.ok()) GTEST_SKIP() << "no file system of its own can be mounted here";
        const std::string target = disk.path() + "/" + c.file;
        if (overwrite) {
          cvtest::WriteWhole(target, "the user's old file\n");
          if (*c.other) cvtest::WriteWhole(disk.path() + "/" + c.other, "its old pair\n");
        }
        const auto before = Files(disk.path());
        disk.Fill(pages * 4096);
        cv::ClearErrors();
        const int ok = ictest::RunText("Export c Into \"" + target + "\" " + c.clause + " Overwrite");
        const bool told = cv::GetLastErrorCode() != 0;
        // The cause is the full disk, never edits of a table the user did not change.
        const bool toldFull = cv::HasDiskFullError() && !cv::HasError(893) && !cv::HasError(433);
        disk.Empty();
        if (ok) {
          EXPECT_EQ(ictest::ReadWhole(target), whole);
          if (*c.other) { EXPECT_EQ(ictest::ReadWhole(disk.path() + "/" + c.other), wholeOther); }
          EXPECT_EQ(Files(disk.path()).size(), *c.other ? 2u : 1u) << "nothing but the export";
        } else {
          ++failures;
          EXPECT_TRUE(told) << "a failure says why";
          EXPECT_TRUE(toldFull) << ictest::FirstErrorText();
          EXPECT_TRUE(Files(disk.path()) == before) << "a failed export leaves the folder as it was";
        }
      }
    }
    EXPECT_GT(failures, 0) << c.what << " never met the full disk";
  }
}

TEST_F(ExportOnFullDisk, AnImportIsAWholeTableOrNone) {
  const std::string source = cvtest::FixturePath("interchange/countries.cvf");
  int failures = 0;
  for (std::size_t pages : {0, 2, 4, 8, 16, 32, 48, 64, 128}) {
    SCOPED_TRACE("room of " + std::to_string(pages) + " pages");
    cvtest::FullDisk disk("full-import", 2 << 20);
    if (!disk.ok()) GTEST_SKIP() << "no file system of its own can be mounted here";
    disk.Fill(pages * 4096);
    cv::ClearErrors();
    const int ok = ictest::RunText("Import \"" + source + "\" Into \"" + disk.path() + "/imp.tab\"");
    const bool told = cv::GetLastErrorCode() != 0;
    char said[2048] = "";
    cv::FetchErrorText(1, said, sizeof said);
    ictest::CloseEverything();
    disk.Empty();
    if (ok) {
      ASSERT_EQ(ictest::RunText("Open Table \"" + disk.path() + "/imp.tab\" As imp"), 1) << ictest::FirstErrorText();
      ictest::CloseEverything();
    } else {
      ++failures;
      EXPECT_TRUE(told) << "a failure says why";
      // Of the files the user named, not of the working names the table is made under.
      EXPECT_NE(std::string(said).find("imp."), std::string::npos) << said;
      EXPECT_EQ(std::string(said).find(".~cv"), std::string::npos) << said;
      EXPECT_TRUE(Files(disk.path()).empty()) << "nothing of the table is left";
    }
  }
  EXPECT_GT(failures, 0) << "the import never met the full disk";
}

}  // namespace
