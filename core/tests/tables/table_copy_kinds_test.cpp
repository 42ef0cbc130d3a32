// Commit Table As writes copies of the kinds this system writes (native, dBASE, delimited
// text); a kind it reads but does not write is refused by name before anything is made,
// and the message names the user's table, never a working name of the copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "error_stack.h"
#include "open_table_support.h"
#include "open_tables.h"
#include "test_support.h"

namespace {
namespace table_copy_kinds_test {

namespace fs = std::filesystem;

std::vector<std::string> FilesIn(const std::string &folder) {
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

class TableCopyKinds : public ::testing::Test {
 protected:
  void TearDown() override { cvtest::CloseEverything(); }
};

TEST_F(TableCopyKinds, AShapefileCopyIsRefusedByNameAndMakesNoFile) {
  const std::string src = cvtest::FreshFolder("copy-kinds-src");
  const std::string out = cvtest::FreshFolder("copy-kinds-out");
  const std::string tab = cvtest::CopyFixtureTable("world/countries", src);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As countries"), 1) << cvtest::FirstErrorText();
  const char *const targets[] = {"c.shp", "c.tab", "c"};
  for (const char *target : targets) {
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText("Commit Table countries As \"" + out + "/" + target +
                              "\" Type SHAPEFILE CoordSys Earth Projection 1, 104"),
              0)
        << target;
    const std::vector<cvtest::PostedError> errors = cvtest::PostedErrors();
    ASSERT_FALSE(errors.empty()) << target;
    EXPECT_EQ(errors.front().id, static_cast<unsigned>(cv::kMsgTableKindNotAvailable)) << target;
    EXPECT_EQ(errors.front().arg1, "countries") << target;
    for (const cvtest::PostedError &e : errors) EXPECT_EQ(e.arg1.find("Copy"), std::string::npos) << target;
    EXPECT_NE(cvtest::FirstErrorText().find("shapefile"), std::string::npos) << cvtest::FirstErrorText();
    EXPECT_NE(cvtest::FirstErrorText().find("not available yet"), std::string::npos) << cvtest::FirstErrorText();
    EXPECT_TRUE(FilesIn(out).empty()) << target;
  }
  // The kinds written still are.
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Commit Table countries As \"" + out + "/d.dbf\" Type DBF"), 1) << cvtest::FirstErrorText();
  EXPECT_TRUE(fs::exists(out + "/d.dbf"));
}

}  // namespace table_copy_kinds_test
}  // namespace
