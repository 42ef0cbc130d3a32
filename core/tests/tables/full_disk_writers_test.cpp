// The writers of a table's files on a disk that fills up (a small file system of its own,
// filled to leave a few pages): every statement either does all it says or fails with an
// error and leaves every file of the folder as it was, and the table opens and reads as
// before either way. Swept over the room left, so that each writer fails at each of its
// steps: the new definition, the index, the copy's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "edit_support.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "full_disk.h"
#include "tables/structure/table_copy_parts.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {

namespace fs = std::filesystem;

// The files of the folder (the filler aside): name -> bytes.
std::map<std::string, std::string> Files(const std::string &folder) {
  std::map<std::string, std::string> files;
  for (const auto &e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name != ".filler") files[name] = cvtest::FileBytes(e.path().string());
  }
  return files;
}

std::vector<std::string> Names(const std::map<std::string, std::string> &files) {
  std::vector<std::string> names;
  for (const auto &f : files) names.push_back(f.first + " (" + std::to_string(f.second.size()) + ")");
  return names;
}

// Every error the statement posted, in order.
std::vector<std::string> ErrorTexts() {
  std::vector<std::string> texts;
  char buffer[2048];
  for (int restart = 1; cv::FetchErrorText(restart, buffer, sizeof buffer); restart = 0) texts.push_back(buffer);
  return texts;
}

// A full disk is told as such, naming the file or table, and nothing the user reads
// says something else happened (a file not there, a file that cannot be opened, rows the
// table refuses, a message with its name left out) or names a file the user never gave
// (the working names of a definition being written, or of a copy's or a rewrite's files).
void ExpectToldDiskFull(const std::vector<std::string> &texts, const std::string &dir, bool copy = false) {
  bool named = false;
  for (const std::string &t : texts) {
    SCOPED_TRACE(t);
    EXPECT_EQ(t.find("File not found"), std::string::npos);
    EXPECT_EQ(t.find("cannot be opened, created or examined"), std::string::npos);
    EXPECT_EQ(t.find("Rows cannot be added"), std::string::npos);
    EXPECT_EQ(t.find(".~cv"), std::string::npos) << "a working name of a copy";
    EXPECT_EQ(t.find("~MAP"), std::string::npos) << "a working name of a file";
    EXPECT_EQ(t.find("-new"), std::string::npos) << "the working name of a text being rewritten";
    EXPECT_EQ(t.find("  "), std::string::npos) << "a name left out";
    if (t.find("disk is full") != std::string::npos && t.find(dir) != std::string::npos) named = true;
  }
  EXPECT_TRUE(named) << "the full disk is told, naming the file";
}

// Whether each of the countries opens from the folder and reads whole.
void ExpectTableReads(const std::string &folder, const std::vector<std::string> &want) {
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/countries.tab\" As countries"), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("countries", {"code", "name"}), want);
  cvtest::CloseEverything();
}

class TableFilesOnFullDisk : public ::testing::Test {
 protected:
  void TearDown() override { cvtest::CloseEverything(); }
};

TEST_F(TableFilesOnFullDisk, EveryWriterIsWholeOrLeavesTheFilesAsTheyWere) {
  struct Case {
    const char *what;
    std::string setup;      // run with room to spare
    std::string statement;  // run on the full disk
    bool mustFail;          // on a disk with no room at all
    int copyPartRows = 0;   // the rows a table copy saves at a time (0: the default)
  } cases[] = {
      {"Create Index", "", "Create Index On countries(name)", true},
      {"Drop Index", "Create Index On countries(name)", "Drop Index countries(name)", false},
      {"Alter Table", "", "Alter Table countries (Add note Char(20))", true},
      {"Metadata", "", "Metadata Table countries SetKey \"\\Info\\Author\" To \"Ann\"", true},
      {"Commit As native", "", "Commit Table countries As \"DIR/copy.tab\"", true},
      // Saved in parts: the disk fills after some parts were written.
      {"Commit As native in parts", "", "Commit Table countries As \"DIR/copy.tab\"", true, 40},
      {"Commit As dBASE", "", "Commit Table countries As \"DIR/copy.tab\" Type DBF", true},
      {"Commit As text", "", "Commit Table countries As \"DIR/copy.tab\" Type ASCII Delimiter \",\" Titles", true},
      {"Commit of edits", "Update countries Set parts = parts + 1000", "Commit Table countries", true},
  };
  std::vector<std::string> want;
  {
    const std::string plain = cvtest::FreshFolder("plain");
    cvtest::CopyFixtureTable("world/countries", plain);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + plain + "/countries.tab\" As countries"), 1);
    want = cvtest::TableRows("countries", {"code", "name"});
    cvtest::CloseEverything();
    ASSERT_FALSE(want.empty());
  }
  for (const Case &c : cases) {
    int failures = 0;
    for (std::size_t pages : {0, 1, 2, 3, 4, 6, 8, 16, 32, 64}) {
      SCOPED_TRACE(std::string(c.what) + ", room of " + std::to_string(pages) + " pages");
      cvtest::FullDisk disk("full-tables", 2 << 20);
      if (!disk.ok()) GTEST_SKIP() << "no file system of its own can be mounted here";
      const std::string dir = disk.path();
      cvtest::CopyFixtureTable("world/countries", dir);
      std::string statement = c.statement;
      if (statement.find("DIR") != std::string::npos) statement.replace(statement.find("DIR"), 3, dir);
      ASSERT_EQ(cvtest::RunText("Open Table \"" + dir + "/countries.tab\" As countries"), 1)
          << cvtest::FirstErrorText();
      if (!c.setup.empty()) { ASSERT_EQ(cvtest::RunText(c.setup), 1) << cvtest::FirstErrorText(); }
      const auto before = Files(dir);
      disk.Fill(pages * 4096);
      cv::ClearErrors();
      cv::SetTableCopyPartRows(c.copyPartRows);
      const int ok = cvtest::RunText(statement);
      cv::SetTableCopyPartRows(0);
      const bool told = cv::GetLastErrorCode() != 0;
      const bool toldFull = cv::HasDiskFullError() != 0;  // the cause, not only what failed
      const std::vector<std::string> texts = ErrorTexts();
      cvtest::CloseEverything();
      disk.Empty();
      if (!ok) {
        ++failures;
        EXPECT_TRUE(told) << "a failure says why";
        EXPECT_TRUE(toldFull) << cvtest::FirstErrorText();
        ExpectToldDiskFull(texts, dir, c.statement.find(" As \"") != std::string::npos);
        EXPECT_EQ(Names(Files(dir)), Names(before)) << "a failed statement leaves the files as they were";
        EXPECT_TRUE(Files(dir) == before) << "a failed statement leaves the bytes as they were";
      }
      ExpectTableReads(dir, want);
    }
    if (c.mustFail) { EXPECT_GT(failures, 0) << c.what << " never met the full disk"; }
  }
}

// A commit the full disk refused leaves the table as its files are, with the edits
// pending: dropping them gives the rows of the files (their count, the last row), and the
// next edit saves once there is room; or the same edits save when tried again. Swept over
// the room left, so that the save fails at each of its files (data, objects, row
// positions, the copies beside them).
TEST_F(TableFilesOnFullDisk, AFailedCommitGivesWayToRollbackAndToSavingAgain) {
  const std::vector<std::string> columns = {"code", "name", "pop"};
  const char *const edits[] = {
      "Insert Into places Select * From places",
      "Insert Into places Select * From places",
      "Insert Into places Select * From places",
      "Update places Set obj = CreatePoint(5, 6), name = \"Moved\" Where RowID = 3",
  };
  const char *const added = "Insert Into places (code, name, pop) Values (1000, \"Somewhere\", 2)";
  // The rows of the files, and of the files after the edits (saved with room to spare).
  std::vector<std::string> original, edited;
  std::string originalX;
  {
    const std::string plain = cvtest::FreshFolder("plain-places");
    cvtest::CopyFixtureTable("world/places", plain);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + plain + "/places.tab\" As places"), 1) << cvtest::FirstErrorText();
    original = cvtest::TableRows("places", columns);
    ASSERT_EQ(cvtest::RunText("Fetch Rec 3 From places"), 1) << cvtest::FirstErrorText();
    originalX = cvtest::EvalText("CentroidX(places.obj)");
    for (const char *e : edits) ASSERT_EQ(cvtest::RunText(e), 1) << e << ": " << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Commit Table places"), 1) << cvtest::FirstErrorText();
    edited = cvtest::TableRows("places", columns);
    cvtest::CloseEverything();
    ASSERT_EQ(edited.size(), original.size() * 8);
  }
  std::vector<std::string> withAdded = original;
  withAdded.push_back("1000|Somewhere|2");
  const std::string last = std::to_string(original.size());
  for (bool rollback : {true, false}) {
    int failures = 0;
    for (std::size_t pages : {0, 2, 4, 8, 12, 16, 20, 24, 28, 32, 40, 48, 64}) {
      SCOPED_TRACE(std::string(rollback ? "rolled back" : "saved again") + ", room of " +
                   std::to_string(pages) + " pages");
      cvtest::FullDisk disk("full-commit", 1 << 20);
      if (!disk.ok()) GTEST_SKIP() << "no file system of its own can be mounted here";
      const std::string dir = disk.path();
      cvtest::CopyFixtureTable("world/places", dir);
      ASSERT_EQ(cvtest::RunText("Open Table \"" + dir + "/places.tab\" As places"), 1) << cvtest::FirstErrorText();
      for (const char *e : edits) ASSERT_EQ(cvtest::RunText(e), 1) << e << ": " << cvtest::FirstErrorText();
      disk.Fill(pages * 4096);
      cv::ClearErrors();
      if (cvtest::RunText("Commit Table places")) {
        cvtest::CloseEverything();
        continue;
      }
      ++failures;
      {
        // Told as a full disk, by the table's name.
        const std::vector<std::string> texts = ErrorTexts();
        ExpectToldDiskFull(texts, dir);
        EXPECT_TRUE(cv::HasError(cv::kMsgEditsNotSavedDiskFull)) << cvtest::FirstErrorText();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string &t) {
          return t.find("The disk is full: the changes to table places could not be saved.") != std::string::npos;
        })) << cvtest::FirstErrorText();
      }
      cv::ClearErrors();
      EXPECT_EQ(cvtest::EvalText("TableInfo(places, 8)"), std::to_string(edited.size())) << "the edits are pending";
      std::vector<std::string> want = edited;
      if (rollback) {
        ASSERT_EQ(cvtest::RunText("Rollback Table places"), 1) << cvtest::FirstErrorText();
        EXPECT_EQ(cvtest::EvalText("TableInfo(places, 8)"), last);
        EXPECT_EQ(cvtest::TableRows("places", columns), original);
        ASSERT_EQ(cvtest::RunText("Fetch Last From places"), 1) << cvtest::FirstErrorText();
        EXPECT_EQ(cvtest::EvalText("places.RowID"), last);
        disk.Empty();
        ASSERT_EQ(cvtest::RunText(added), 1) << cvtest::FirstErrorText();
        EXPECT_EQ(cvtest::EvalText("places.RowID"), std::to_string(original.size() + 1));
        want = withAdded;
      } else {
        disk.Empty();
      }
      ASSERT_EQ(cvtest::RunText("Commit Table places"), 1) << cvtest::FirstErrorText();
      EXPECT_EQ(cvtest::TableRows("places", columns), want);
      cvtest::CloseEverything();
      ASSERT_EQ(cvtest::RunText("Open Table \"" + dir + "/places.tab\" As places"), 1) << cvtest::FirstErrorText();
      EXPECT_EQ(cvtest::TableRows("places", columns), want) << "as saved";
      ASSERT_EQ(cvtest::RunText("Fetch Rec 3 From places"), 1) << cvtest::FirstErrorText();
      EXPECT_EQ(cvtest::EvalText("CentroidX(places.obj)"), rollback ? originalX : "5");
      cvtest::CloseEverything();
    }
    EXPECT_GT(failures, 2) << "the commit seldom met the full disk";
  }
}

}  // namespace
