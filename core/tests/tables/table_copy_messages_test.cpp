// What Commit Table As tells the user names the user's tables and files, never a working
// name of the copy: a kind it reads but does not write (native, dBASE and delimited text
// are written) is refused by the table's name before anything is made, and an object the
// copy's coordinate system cannot place is told against the new table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "edit_support.h"
#include "foundation/error_stack.h"
#include "tables/map_file/map_file.h"
#include "foundation/message_ids.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "test_support.h"

namespace {
namespace table_copy_messages_test {

namespace fs = std::filesystem;

std::vector<std::string> FilesIn(const std::string &folder) {
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

class TableCopyMessages : public ::testing::Test {
 protected:
  void TearDown() override {
    cvtest::CloseEverything();
    // The map files' split toggle is process-wide: the next test's files start from it
    // as a fresh process would.
    cv::ResetSplitToggle();
  }
};

TEST_F(TableCopyMessages, AShapefileCopyIsRefusedByNameAndMakesNoFile) {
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

TEST_F(TableCopyMessages, AnObjectTheNewSystemCannotPlaceIsToldAgainstTheNewTable) {
  const std::string src = cvtest::FreshFolder("copy-messages-src");
  const std::string out = cvtest::FreshFolder("copy-messages-out");
  const std::string tab = cvtest::CopyFixtureTable("world/countries", src);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As countries"), 1) << cvtest::FirstErrorText();
  // A transverse Mercator about 15 degrees east has no place for the Americas.
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Commit Table countries As \"" + out +
                            "/east.tab\" CoordSys Earth Projection 8, 104, \"m\", 15, 0, 0.9996, 500000, 0"),
            1)
      << cvtest::FirstErrorText();
  const std::vector<cvtest::PostedError> errors = cvtest::PostedErrors();
  bool told = false;
  for (const cvtest::PostedError &e : errors) {
    EXPECT_EQ(e.arg1.find("Copy"), std::string::npos) << e.id << " " << e.arg1;
    // Once, with the count of objects left out and the new table's name.
    if (e.id == cv::kMsgCopyObjectsLeftOut && e.arg2 == "east") {
      EXPECT_FALSE(told) << "told twice";
      told = true;
      EXPECT_GT(std::atoi(e.arg1.c_str()), 0) << e.arg1;
    }
  }
  EXPECT_TRUE(told) << cvtest::FirstErrorText();
  // Every row is kept, with or without its object.
  ASSERT_EQ(cvtest::RunText("Open Table \"" + out + "/east.tab\" As east"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("east", {"name"}).size(), 177u);
}

// A table at the target of Commit Table As whose files the user marked read-only (any one
// of them) is left as it was: the copy is refused naming that file, before anything is
// written beside it. The new files used to go in beside the old ones and take their names,
// which the folder alone allows. A target that can be written is replaced as before.
TEST_F(TableCopyMessages, ATargetWithAFileMarkedReadOnlyIsLeftAsItWas) {
  const std::string src = cvtest::FreshFolder("copy-read-only-src");
  const std::string out = cvtest::FreshFolder("copy-read-only-out");
  const std::string tab = cvtest::CopyFixtureTable("world/countries", src);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As countries"), 1) << cvtest::FirstErrorText();
  // The target: a table of a few rows, with objects and an index, so that it has every file.
  const std::string target = out + "/kept.tab";
  ASSERT_EQ(cvtest::RunText("Select * From countries Where code < 10 Into few NoSelect"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Commit Table few As \"" + target + "\""), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + target + "\" As kept"), 1) << cvtest::FirstErrorText();
  const std::size_t fewRows = cvtest::TableRows("kept", {"name"}).size();
  ASSERT_LT(fewRows, 177u);
  ASSERT_EQ(cvtest::RunText("Create Index On kept(name)"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Close Table kept"), 1) << cvtest::FirstErrorText();
  // Each file in the letter case the table gave it (the index takes its own).
  std::vector<std::string> files, before;
  for (const char *ext : {".tab", ".dat", ".map", ".id", ".ind"}) {
    std::string file = out + "/kept" + ext, upper = ext;
    for (char &ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (!fs::exists(file)) file = out + "/kept" + upper;
    ASSERT_TRUE(fs::exists(file)) << file;
    files.push_back(file);
    before.push_back(cvtest::ReadWhole(file));
  }
  const std::vector<std::string> names = FilesIn(out);
  for (const std::string &file : files) {
    SCOPED_TRACE(file);
    ::chmod(file.c_str(), 0444);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText("Commit Table countries As \"" + target + "\""), 0);
    const std::vector<cvtest::PostedError> errors = cvtest::PostedErrors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().id, static_cast<unsigned>(cv::kMsgFileReadOnlyKept));
    EXPECT_EQ(errors.front().arg1, file);
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(cvtest::ReadWhole(files[i]), before[i]) << files[i];
    EXPECT_EQ(FilesIn(out), names);
    ::chmod(file.c_str(), 0644);
  }
  // A query saved as one (Type QUERY) keeps a definition marked read-only the same way.
  {
    const std::string query = out + "/query.tab";
    cvtest::WriteWhole(query, "the user's own");
    ::chmod(query.c_str(), 0444);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText("Commit Table few As \"" + query + "\" Type QUERY"), 0);
    const std::vector<cvtest::PostedError> errors = cvtest::PostedErrors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().id, static_cast<unsigned>(cv::kMsgFileReadOnlyKept));
    EXPECT_EQ(cvtest::ReadWhole(query), "the user's own");
    ::chmod(query.c_str(), 0644);
    fs::remove(query);
  }
  // Every file writable again: the target is replaced by the copy.
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Commit Table countries As \"" + target + "\""), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + target + "\" As kept"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("kept", {"name"}).size(), 177u);
}

}  // namespace table_copy_messages_test
}  // namespace
