// Saving and discarding edits: Commit writes the edits into the table's files (rows the
// user did not touch stay as the fixture had them), Rollback drops them, and a save that
// fails at any write, copy or rename leaves the files exactly as they were and the edits
// pending, so that saving again gives what one successful save gives. A save left
// unfinished by a crash is taken back when the table is opened again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tables/edits/edit_store.h"
#include "edit_support.h"
#include "foundation/error_stack.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/indexes/table_indexes.h"
#include "tables/index_file.h"
#include "tables/column_key.h"
#include "statement_support.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const char *const kEdits[] = {
    "Update places Set name = \"Changed\", pop = 7 Where RowID = 2",
    "Update places Set obj = CreatePoint(5, 6) Where RowID = 3",
    "Delete From places Where RowID = 4",
    "Insert Into places (code, name, obj) Values (900, \"A\", CreatePoint(1, 1))",
    "Insert Into places (code, name) Values (901, \"B\")",
    "Delete From places Where RowID = 179",
    "Insert Into places (code, name) Values (902, \"C\")",
    "Update places Set code = code * 2 Where RowID = 178",
};
const std::vector<std::string> kColumns = {"code", "name", "pop", "obj"};
const char *const kFiles[] = {"places.dat", "places.map", "places.id", "places.tab"};

std::string OpenCopy(const std::string &folderName) {
  const std::string folder = cvtest::FreshFolder(folderName);
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  EXPECT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1) << cvtest::FirstErrorText();
  return folder;
}

void ApplyEdits() {
  for (const char *e : kEdits) ASSERT_EQ(cvtest::RunText(e), 1) << e << ": " << cvtest::FirstErrorText();
}

std::vector<std::string> ReopenedRows(const std::string &folder) {
  cvtest::CloseEverything();
  EXPECT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\" As places"), 1)
      << cvtest::FirstErrorText();
  return cvtest::TableRows("places", kColumns);
}

std::vector<std::string> LeftOvers(const std::string &folder) {
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    if (n.find("journal") != std::string::npos) names.push_back(n);
  }
  return names;
}

class TableCommitTest : public ::testing::Test {
 protected:
  void SetUp() override { cv::SetSaveSync(0); }
  void TearDown() override {
    cv::SetSaveSync(1);
    cv::SetSaveFailureStep(0);
    cvtest::CloseEverything();
  }
};

TEST_F(TableCommitTest, CommitWritesTheEditsAndKeepsTheRest) {
  cv::SetSaveSync(1);
  const std::string folder = OpenCopy("commit_basic");
  const std::vector<std::string> original = cvtest::TableRows("places", kColumns);
  ApplyEdits();
  const std::vector<std::string> edited = cvtest::TableRows("places", kColumns);
  ASSERT_EQ(edited.size(), 180u);
  EXPECT_EQ(edited[1], "834|Changed|7|Point");
  EXPECT_EQ(edited[3], "-");
  EXPECT_EQ(edited[177], "1800|A|0|Point");
  EXPECT_EQ(edited[178], "-");
  EXPECT_EQ(edited[179], "902|C|0|");
  ASSERT_EQ(cvtest::RunText("Commit Table places"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::StorageOf("places")->editStore, nullptr);
  EXPECT_EQ(cvtest::TableRows("places", kColumns), edited);
  const std::vector<std::string> reopened = ReopenedRows(folder);
  EXPECT_EQ(reopened, edited);
  // Rows nobody touched read as the fixture's rows (and as the other library read them).
  for (std::size_t i = 0; i < original.size(); ++i)
    if (i != 1 && i != 2 && i != 3) {
      EXPECT_EQ(reopened[i], original[i]) << "row " << i + 1;
    }
  EXPECT_EQ(reopened[0], "242|Fiji|2723413.87|Point");
  ASSERT_EQ(cvtest::RunText("Fetch Rec 3 From places"), 1);
  EXPECT_EQ(cvtest::EvalText("CentroidX(places.obj)") + " " + cvtest::EvalText("CentroidY(places.obj)"), "5 6");
  EXPECT_TRUE(LeftOvers(folder).empty());
  // A commit without edits writes nothing.
  const std::string before = cvtest::FileBytes(folder + "/places.dat");
  EXPECT_EQ(cvtest::RunText("Commit Table places"), 1);
  EXPECT_EQ(cvtest::FileBytes(folder + "/places.dat"), before);
}

// Files or a folder made read-only after the table opened: the commit fails at once,
// naming what cannot be written (never taking it for a lock of another program, retried
// and asked about), every file as it was and no journal left; the edits stay in the
// session, and Commit Table As saves them elsewhere.
TEST_F(TableCommitTest, ACommitToFilesThatCannotBeWrittenFailsAtOnceKeepingTheEdits) {
  struct Case {
    const char *what;
    std::vector<std::string> readOnly;  // below the folder; "" the folder itself
    unsigned message;
  } cases[] = {
      {"a read-only data file", {"places.dat"}, cv::kMsgTableFileReadOnly},
      {"a read-only definition", {"places.tab"}, cv::kMsgTableFileReadOnly},
      {"every file read-only", {"places.tab", "places.dat", "places.map", "places.id"}, cv::kMsgTableFileReadOnly},
      {"a read-only folder", {""}, cv::kMsgTableFolderReadOnly},
  };
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = OpenCopy("commit_read_only_" + std::to_string(k++));
    ApplyEdits();
    const std::vector<std::string> edited = cvtest::TableRows("places", kColumns);
    std::vector<std::string> before;
    for (const char *f : kFiles) before.push_back(cvtest::FileBytes(folder + "/" + f));
    for (const std::string &f : c.readOnly) fs::permissions(folder + "/" + f, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
    cvtest::TakeShownMessages();
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText("Commit Table places"), 0);
    EXPECT_TRUE(cv::HasError(c.message)) << cvtest::FirstErrorText();
    EXPECT_FALSE(cv::HasError(cv::kMsgFileLocked));
    EXPECT_FALSE(cv::HasError(cv::kMsgFileLockedGaveUp));
    EXPECT_EQ(cvtest::TakeShownMessages(), "") << "asked whether to retry";
    cv::ClearErrors();
    for (const std::string &f : c.readOnly) fs::permissions(folder + "/" + f, fs::perms::owner_write, fs::perm_options::add);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(cvtest::FileBytes(folder + "/" + kFiles[i]), before[i]) << kFiles[i];
    EXPECT_TRUE(LeftOvers(folder).empty());
    ASSERT_NE(cvtest::StorageOf("places")->editStore, nullptr) << "the edits were dropped";
    EXPECT_EQ(cvtest::TableRows("places", kColumns), edited);
    ASSERT_EQ(cvtest::RunText("Commit Table places As \"" + folder + "/copy.tab\""), 1) << cvtest::FirstErrorText();
    cvtest::CloseEverything();
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/copy.tab\" As places"), 1) << cvtest::FirstErrorText();
    // The copy leaves the deleted rows out.
    std::vector<std::string> kept = edited;
    kept.erase(std::remove(kept.begin(), kept.end(), "-"), kept.end());
    EXPECT_EQ(cvtest::TableRows("places", kColumns), kept);
    cvtest::CloseEverything();
  }
}

TEST_F(TableCommitTest, RollbackRestoresTheFilesRows) {
  const std::string folder = OpenCopy("rollback");
  const std::vector<std::string> original = cvtest::TableRows("places", kColumns);
  ApplyEdits();
  ASSERT_EQ(cvtest::RunText("Rollback Table places"), 1);
  EXPECT_EQ(cvtest::StorageOf("places")->editStore, nullptr);
  EXPECT_EQ(cvtest::TableRows("places", kColumns), original);
  EXPECT_EQ(cv::RollbackTable(cvtest::StorageOf("places")), 0);  // nothing left to drop
  EXPECT_EQ(ReopenedRows(folder), original);
}

TEST_F(TableCommitTest, AFailedSaveChangesNoFileAndSavingAgainGivesTheSameRows) {
  // One successful save: the rows it gives and the number of steps it takes.
  const std::string good = OpenCopy("commit_good");
  ApplyEdits();
  ASSERT_EQ(cvtest::RunText("Commit Table places"), 1);
  const int steps = cv::LastSaveStepCount();
  ASSERT_GT(steps, 8);
  const std::vector<std::string> saved = ReopenedRows(good);
  cvtest::CloseEverything();

  for (int step = 1; step <= steps; ++step) {
    SCOPED_TRACE("failure at step " + std::to_string(step));
    const std::string folder = OpenCopy("commit_fail_" + std::to_string(step));
    std::vector<std::string> originalBytes;
    for (const char *f : kFiles) originalBytes.push_back(cvtest::FileBytes(folder + "/" + f));
    ApplyEdits();
    const std::vector<std::string> pending = cvtest::TableRows("places", kColumns);
    cv::SetSaveFailureStep(step);
    EXPECT_EQ(cvtest::RunText("Commit Table places"), 0);
    EXPECT_TRUE(cv::HasError(893));
    cv::SetSaveFailureStep(0);
    cv::ClearErrors();
    for (std::size_t i = 0; i < std::size(kFiles); ++i) {
      if (std::string(kFiles[i]) == "places.tab") continue;
      EXPECT_EQ(cvtest::FileBytes(folder + "/" + kFiles[i]), originalBytes[i]) << kFiles[i];
    }
    EXPECT_TRUE(LeftOvers(folder).empty());
    // The edits are still pending and read as before.
    ASSERT_NE(cvtest::StorageOf("places")->editStore, nullptr);
    EXPECT_EQ(cvtest::TableRows("places", kColumns), pending);
    ASSERT_EQ(cvtest::RunText("Commit Table places"), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(ReopenedRows(folder), saved);
    cvtest::CloseEverything();
  }
}

TEST_F(TableCommitTest, ASaveLeftUnfinishedIsTakenBackOnOpen) {
  const std::string good = OpenCopy("crash_good");
  ApplyEdits();
  ASSERT_EQ(cvtest::RunText("Commit Table places"), 1);
  const int steps = cv::LastSaveStepCount();
  const std::vector<std::string> saved = ReopenedRows(good);
  cvtest::CloseEverything();
  // Failures from a write in the middle of the save on: the copies cannot be put back
  // either, as after a crash.
  for (int step : {steps - 4, steps - 1}) {
    SCOPED_TRACE("stuck from step " + std::to_string(step));
    const std::string folder = OpenCopy("crash_" + std::to_string(step));
    const std::vector<std::string> original = cvtest::TableRows("places", kColumns);
    ApplyEdits();
    cv::SetSaveFailureStep(step, 1000);
    EXPECT_EQ(cvtest::RunText("Commit Table places"), 0);
    cv::SetSaveFailureStep(0);
    EXPECT_TRUE(cv::HasError(45503)) << cvtest::FirstErrorText();
    EXPECT_FALSE(LeftOvers(folder).empty());
    cv::ClearErrors();
    // Saving again first takes the unfinished save back, then saves.
    ASSERT_EQ(cvtest::RunText("Commit Table places"), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(ReopenedRows(folder), saved);
    cvtest::CloseEverything();
    ASSERT_EQ(cv::FindTable("places"), nullptr);

    // Or the table is closed with the save unfinished: opening takes it back.
    const std::string folder2 = OpenCopy("crash_reopen_" + std::to_string(step));
    ApplyEdits();
    cv::SetSaveFailureStep(step, 1000);
    EXPECT_EQ(cvtest::RunText("Commit Table places"), 0);
    cv::SetSaveFailureStep(0);
    cv::ClearErrors();
    // The user gives the edits up; the unfinished save is still on the disk.
    ASSERT_EQ(cvtest::RunText("Rollback Table places"), 1);
    EXPECT_EQ(ReopenedRows(folder2), original);
    EXPECT_TRUE(LeftOvers(folder2).empty());
    cvtest::CloseEverything();
  }
}

// The unfinished save is taken back however the table is opened next: by a name relative
// to the working folder, from its folder moved elsewhere after the crash, or by its name
// in another letter case than its files have.
TEST_F(TableCommitTest, ASaveLeftUnfinishedIsTakenBackFromAnotherSpellingOrPlace) {
  const std::string good = OpenCopy("crash_spelling_good");
  ApplyEdits();
  ASSERT_EQ(cvtest::RunText("Commit Table places"), 1);
  const int steps = cv::LastSaveStepCount();
  cvtest::CloseEverything();
  struct Case {
    const char *what, *folder;
    bool relative;
    const char *name;
  } cases[] = {
      {"opened by a relative name", "crash_spelling", true, "places.tab"},
      {"opened from the folder moved", "crash_place", false, "places.tab"},
      {"opened by its name in capitals", "crash_case", false, "PLACES.TAB"},
      {"opened by a relative name in another case", "crash_case_relative", true, "Places.Tab"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = OpenCopy(c.folder);
    const std::vector<std::string> original = cvtest::TableRows("places", kColumns);
    ApplyEdits();
    cv::SetSaveFailureStep(steps - 1, 1000);
    EXPECT_EQ(cvtest::RunText("Commit Table places"), 0);
    cv::SetSaveFailureStep(0);
    cv::ClearErrors();
    // What the crash leaves: the table's files half saved, their copies and the marker.
    const std::string crashed = cvtest::FreshFolder(std::string(c.folder) + "_left");
    for (const auto &e : fs::directory_iterator(folder))
      fs::copy_file(e.path(), crashed + "/" + e.path().filename().string());
    ASSERT_FALSE(LeftOvers(crashed).empty());
    cvtest::CloseEverything();
    std::string open = crashed + "/" + c.name;
    const fs::path before = fs::current_path();
    if (c.relative) {
      fs::current_path(crashed);
      open = c.name;
    }
    const int opened = cvtest::RunText("Open Table \"" + open + "\" As places");
    const std::string error = cvtest::FirstErrorText();
    const std::vector<std::string> rows = opened ? cvtest::TableRows("places", kColumns) : std::vector<std::string>{};
    cvtest::CloseEverything();
    fs::current_path(before);
    ASSERT_EQ(opened, 1) << error;
    EXPECT_EQ(rows, original);
    EXPECT_TRUE(LeftOvers(crashed).empty());
  }
}

// A table's folder read when it opened is kept while unchanged: a leftover of a save
// made afterwards changes the folder, and the next open still finds and removes it.
TEST_F(TableCommitTest, ALeftoverMadeAfterTheFolderWasReadIsStillRemoved) {
  const std::string folder = OpenCopy("kept_listing");
  cvtest::CloseEverything();
  // Long enough for the folder's times to be trusted, so that its names are kept.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\" As places"), 1) << cvtest::FirstErrorText();
  cvtest::CloseEverything();
  for (const char *name : {"places.dat-journal", "places.map-journal-new", "places.id-new"}) {
    SCOPED_TRACE(name);
    cvtest::WriteWhole(folder + "/" + name, "left over");
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\" As places"), 1) << cvtest::FirstErrorText();
    EXPECT_FALSE(fs::exists(folder + "/" + name));
    cvtest::CloseEverything();
  }
}

TEST_F(TableCommitTest, DbaseTablesAreSavedInPlace) {
  const std::string folder = cvtest::FreshFolder("commit_dbf");
  fs::copy_file(cvtest::FixturePath("shape/places.dbf"), folder + "/p.dbf");
  fs::permissions(folder + "/p.dbf", fs::perms::owner_write, fs::perm_options::add);
  ASSERT_EQ(cvtest::RunText("Register Table \"" + folder + "/p.dbf\" Type DBF Into \"" + folder + "/p.tab\""), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/p.tab\" As p"), 1) << cvtest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("p");
  ASSERT_NE(t, nullptr);
  char first[32];
  cv::MakeColumnName(t, 0, first, sizeof first);
  char second[32];
  cv::MakeColumnName(t, 1, second, sizeof second);
  const std::vector<std::string> cols = {first, second};
  ASSERT_EQ(cvtest::RunText(std::string("Update p Set ") + second + " = \"Renamed\" Where RowID = 1"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Delete From p Where RowID = 2"), 1);
  ASSERT_EQ(cvtest::RunText(std::string("Insert Into p (") + second + ") Values (\"Added\")"), 1)
      << cvtest::FirstErrorText();
  const std::vector<std::string> edited = cvtest::TableRows("p", cols);
  ASSERT_EQ(cvtest::RunText("Commit Table p"), 1) << cvtest::FirstErrorText();
  cvtest::CloseEverything();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/p.tab\" As p"), 1);
  const std::vector<std::string> reopened = cvtest::TableRows("p", cols);
  EXPECT_EQ(reopened, edited);
  EXPECT_EQ(reopened[1], "-");
  EXPECT_NE(reopened[0].find("|Renamed"), std::string::npos);
  EXPECT_NE(reopened.back().find("|Added"), std::string::npos);
}

// The entries of a column's index as (row, key bytes), and the entries a build from the
// rows as they read now would give: after a save both must agree.
using KeySet = std::multiset<std::pair<std::int32_t, std::string>>;
void IndexAndRowKeys(const std::string &table, int column, KeySet *inIndex, KeySet *fromRows) {
  cv::TableRecord *t = cv::FindTable(table.c_str());
  ASSERT_NE(t, nullptr);
  cv::TableStorage *s = t->members[0];
  cv::IndexFile *f = nullptr;
  cv::IndexRecord *r = nullptr;
  ASSERT_EQ(cv::GetColumnIndexRecord(s, column, &f, &r), 1);
  ASSERT_EQ(cv::BeginIndexFileUse(f, 1), 1);
  cv::IndexKey key{};
  ASSERT_EQ(cv::InitIndexKey(&key, r->current.value.tag, r->current.width), 1);
  std::uint32_t entries = 0;
  EXPECT_EQ(cv::CheckIndexTree(f, r->slot, &entries), 1);
  if (cv::SeekFirstIndexKey(f, r))
    while (cv::NextIndexKey(f, r, &key)) {
      cv::EncodeIndexKey(&key, nullptr);
      inIndex->insert({key.rowId, std::string(reinterpret_cast<char *>(key.bytes), key.width)});
    }
  EXPECT_EQ(entries, inIndex->size());
  const std::int32_t rows = cv::GetTableRowCount(t);
  for (std::int32_t row = 1; row <= rows; ++row) {
    if (!cv::FetchRow(t, cv::kFetchRow, row)) continue;
    const cv::FieldDef &c = s->fields[column];
    if (!cv::MakeKeyValue(&c.value, &key, c.decimals, f->normId)) continue;
    cv::EncodeIndexKey(&key, nullptr);
    fromRows->insert({row, std::string(reinterpret_cast<char *>(key.bytes), key.width)});
  }
  cv::FreeIndexKey(&key);
  cv::EndIndexFileUse(f);
}

void ExpectIndexesFollowRows(const std::string &table) {
  for (int column : {0, 1}) {
    SCOPED_TRACE("column " + std::to_string(column));
    KeySet inIndex, fromRows;
    IndexAndRowKeys(table, column, &inIndex, &fromRows);
    EXPECT_EQ(inIndex, fromRows);
  }
}

// The index file beside the table, whatever the case of its extension.
std::string IndexPath(const std::string &folder) {
  for (const auto &e : fs::directory_iterator(folder)) {
    std::string ext = e.path().extension().string();
    for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".ind") return e.path().string();
  }
  return folder + "/places.IND";
}

std::string OpenIndexedCopy(const std::string &folderName) {
  const std::string folder = OpenCopy(folderName);
  EXPECT_EQ(cvtest::RunText("Create Index On places(code)"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::RunText("Create Index On places(name)"), 1) << cvtest::FirstErrorText();
  return folder;
}

int SelectCount(const std::string &condition) {
  if (cvtest::RunText("Select * From places Where " + condition + " Into q NoSelect") != 1) return -1;
  const std::string n = cvtest::EvalText("TableInfo(q, 8)");
  cvtest::RunText("Close Table q");
  return std::atoi(n.c_str());
}

TEST_F(TableCommitTest, CommitKeepsColumnIndexesInLineWithTheRows) {
  const std::string folder = OpenIndexedCopy("commit_index");
  ApplyEdits();
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"Fiji\" Where RowID = 7"), 1);
  ASSERT_EQ(cvtest::RunText("Commit Table places"), 1) << cvtest::FirstErrorText();
  ExpectIndexesFollowRows("places");
  cvtest::CloseEverything();
  const std::int64_t indexTime = fs::last_write_time(IndexPath(folder)).time_since_epoch().count();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\" As places"), 1) << cvtest::FirstErrorText();
  ExpectIndexesFollowRows("places");
  // The index was not built again on open: it was already in line.
  EXPECT_EQ(fs::last_write_time(IndexPath(folder)).time_since_epoch().count(), indexTime);
  // Where on the indexed columns finds the new and changed rows, and no longer the old.
  const std::pair<const char *, int> cases[] = {
      {"name = \"Changed\"", 1}, {"name = \"Fiji\"", 2}, {"name = \"A\"", 1},
      {"name = \"C\"", 1},       {"code = 1800", 1},       {"code = 902", 1},
      {"code = 901", 0},            {"name = \"B\"", 0},
  };
  for (const auto &[condition, count] : cases) EXPECT_EQ(SelectCount(condition), count) << condition;
}

TEST_F(TableCommitTest, AFailedSaveLeavesTheIndexesAsTheyWere) {
  const std::string good = OpenIndexedCopy("index_good");
  ApplyEdits();
  ASSERT_EQ(cvtest::RunText("Commit Table places"), 1);
  const int steps = cv::LastSaveStepCount();
  const std::string saved = cvtest::FileBytes(IndexPath(good));
  cvtest::CloseEverything();
  // A failure at every third step, and at the last ones (the index's own steps lie among them).
  for (int step = 1; step <= steps; step += step + 6 < steps ? 3 : 1) {
    SCOPED_TRACE("failure at step " + std::to_string(step));
    const std::string folder = OpenIndexedCopy("index_fail_" + std::to_string(step));
    const std::string original = cvtest::FileBytes(IndexPath(folder));
    ApplyEdits();
    cv::SetSaveFailureStep(step);
    EXPECT_EQ(cvtest::RunText("Commit Table places"), 0);
    cv::SetSaveFailureStep(0);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::FileBytes(IndexPath(folder)), original);
    ASSERT_EQ(cvtest::RunText("Commit Table places"), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::FileBytes(IndexPath(folder)), saved);
    ExpectIndexesFollowRows("places");
    cvtest::CloseEverything();
  }
}

// A save that adds rows to a large table keeps only what it changes of the files it
// writes in place (their heads, the blocks around their ends, the object index's nodes),
// not a copy of each: a table saved in parts no longer copies all it holds at every part.
// What it kept still puts the table back whole.
std::string OpenGrownCopy(const std::string &folderName) {
  const std::string folder = OpenCopy(folderName);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(cvtest::RunText("Insert Into places Select * From places"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::RunText("Commit Table places"), 1) << cvtest::FirstErrorText();
  return folder;
}

void AddTwoRows() {
  ASSERT_EQ(cvtest::RunText("Insert Into places (code, name, obj) Values (903, \"D\", CreatePoint(2, 2))"), 1);
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"E\" Where RowID = 3000"), 1);
}

// A save that changes a large share of the rows makes its indexes anew from the rows, one
// that changes a few keeps each key in line; either way the index holds what a Create
// Index over the saved rows gives: the same keys with the same rows (a build from the
// rows also in the same order, equal keys included), in a sound tree that a reopened
// table reads, and a tree made anew takes up the old tree's blocks instead of growing the
// file. The edits hit the entries that stand first and last in a leaf, make keys that
// come before and after every other, and add keys equal to many others.
using IndexEntries = std::vector<std::pair<std::int32_t, std::string>>;
struct IndexWalk {
  IndexEntries entries;
  std::vector<std::int32_t> leafEdges;  // rows first or last in their leaf
};

IndexWalk WalkIndex(const std::string &table, int column) {
  IndexWalk walk;
  cv::TableRecord *t = cv::FindTable(table.c_str());
  EXPECT_NE(t, nullptr);
  if (!t) return walk;
  cv::IndexFile *f = t->members[0]->indexFile;
  cv::IndexRecord *r = nullptr;
  // Taken up first: a file changed since it was read is read again, with records of its own.
  if (!f || !cv::BeginIndexFileUse(f, 1)) return walk;
  EXPECT_EQ(cv::GetColumnIndexRecord(t->members[0], column, &f, &r), 1);
  if (!r) {
    cv::EndIndexFileUse(f);
    return walk;
  }
  cv::IndexKey key{};
  EXPECT_EQ(cv::InitIndexKey(&key, r->current.value.tag, r->current.width), 1);
  std::uint32_t entries = 0;
  EXPECT_EQ(cv::CheckIndexTree(f, r->slot, &entries), 1);
  std::uint32_t leaf = 0;
  if (cv::SeekFirstIndexKey(f, r))
    while (cv::NextIndexKey(f, r, &key)) {
      cv::EncodeIndexKey(&key, nullptr);
      const std::uint32_t now = f->slots[r->slot - 1].curLeaf;
      if (now != leaf) {
        if (!walk.entries.empty()) walk.leafEdges.push_back(walk.entries.back().first);
        walk.leafEdges.push_back(key.rowId);
        leaf = now;
      }
      walk.entries.push_back({key.rowId, std::string(reinterpret_cast<char *>(key.bytes), key.width)});
    }
  EXPECT_EQ(entries, walk.entries.size());
  cv::FreeIndexKey(&key);
  cv::EndIndexFileUse(f);
  return walk;
}

TEST_F(TableCommitTest, ASavedIndexHoldsWhatABuildFromTheRowsGives) {
  struct Case {
    const char *name;
    const char *share;  // the rows renamed besides the edges' edits; none: only those
    bool madeAnew;
  };
  const Case cases[] = {
      {"few", nullptr, false},
      {"many", "Select * From places Where RowID Mod 3 = 0 Into sel NoSelect\nUpdate sel Set name = \"b\" + name", true},
      {"all", "Update places Set name = \"a\" + name, code = code + 1", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = OpenGrownCopy(std::string("index_anew_") + c.name);
    ASSERT_EQ(cvtest::RunText("Create Index On places(code)"), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Create Index On places(name)"), 1) << cvtest::FirstErrorText();
    const IndexWalk codes = WalkIndex("places", 0), names = WalkIndex("places", 1);
    ASSERT_GT(codes.leafEdges.size(), 20u);
    ASSERT_GT(names.leafEdges.size(), 20u);
    ASSERT_EQ(cvtest::RunText("Set Table places Undo Off"), 1) << cvtest::FirstErrorText();
    // One statement a line.
    auto run = [](const std::string &text) {
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        if (cvtest::RunText(line) != 1) {
          ADD_FAILURE() << line << ": " << cvtest::FirstErrorText();
          return false;
        }
        at = end + 1;
      }
      return true;
    };
    // The first and last entries of the leaves of each index: some deleted, some given
    // another key, some a key equal to many.
    for (std::size_t i = 0; i < 12; ++i) {
      const std::string code = std::to_string(codes.leafEdges[i * 2 + 1]);
      const std::string name = std::to_string(names.leafEdges[i * 2 + 1]);
      switch (i % 3) {
        case 0: ASSERT_TRUE(run("Delete From places Where RowID = " + code)); ASSERT_TRUE(run("Delete From places Where RowID = " + name)); break;
        case 1: ASSERT_TRUE(run("Update places Set code = code + 1 Where RowID = " + code));
                ASSERT_TRUE(run("Update places Set name = name + \"q\" Where RowID = " + name)); break;
        default: ASSERT_TRUE(run("Update places Set code = 5, name = \"Fiji\" Where RowID = " + code));
                 ASSERT_TRUE(run("Update places Set code = 5, name = \"Fiji\" Where RowID = " + name));
      }
    }
    if (c.share) { ASSERT_TRUE(run(c.share)); }
    // Keys before and after every other, and keys equal to many.
    ASSERT_TRUE(run("Insert Into places (code, name) Values (-5, \"\")"));
    ASSERT_TRUE(run("Insert Into places (code, name) Values (999999, \"zzzzzz\")"));
    ASSERT_TRUE(run("Insert Into places (code, name) Values (5, \"Fiji\")"));
    ASSERT_TRUE(run("Insert Into places (code, name) Values (5, \"Fiji\")"));
    ASSERT_TRUE(run("Commit Table places"));
    EXPECT_EQ(cv::LastSaveMadeIndexesAnew(), c.madeAnew ? 1 : 0);
    ExpectIndexesFollowRows("places");
    const IndexWalk savedCodes = WalkIndex("places", 0), savedNames = WalkIndex("places", 1);
    const std::uintmax_t savedSize = fs::file_size(IndexPath(folder));
    ASSERT_FALSE(savedNames.entries.empty());
    // Kept key by key, rows of equal keys stand in the order of their insertion.
    auto sorted = [](IndexEntries e) {
      std::sort(e.begin(), e.end());
      return e;
    };
    auto same = [&](const IndexEntries &a, const IndexEntries &b) {
      return c.madeAnew ? a == b : sorted(a) == sorted(b);
    };
    // The same rows saved again unchanged, twice: a tree made anew takes the blocks the old
    // one leaves (but for a block at most, its root held until the new tree stands), and
    // holds the same.
    std::uintmax_t sizes[2] = {};
    for (std::uintmax_t &size : sizes) {
      ASSERT_TRUE(run(c.share ? "Update places Set pop = pop" : "Update places Set pop = pop Where RowID = 9"));
      ASSERT_TRUE(run("Commit Table places"));
      EXPECT_EQ(cv::LastSaveMadeIndexesAnew(), c.madeAnew ? 1 : 0);
      size = fs::file_size(IndexPath(folder));
    }
    if (c.madeAnew) {
      EXPECT_LE(sizes[0], savedSize + 2 * cv::kIndexBlockTable);
      EXPECT_EQ(sizes[1], sizes[0]);
    }
    EXPECT_TRUE(same(WalkIndex("places", 0).entries, savedCodes.entries));
    EXPECT_TRUE(same(WalkIndex("places", 1).entries, savedNames.entries));
    // What a Create Index over the saved rows gives, read from the reopened table.
    cvtest::CloseEverything();
    ASSERT_TRUE(run("Open Table \"" + folder + "/places.tab\" As places"));
    ExpectIndexesFollowRows("places");
    ASSERT_TRUE(run("Drop Index places(code)"));
    ASSERT_TRUE(run("Drop Index places(name)"));
    ASSERT_TRUE(run("Create Index On places(code)"));
    ASSERT_TRUE(run("Create Index On places(name)"));
    const IndexWalk builtCodes = WalkIndex("places", 0), builtNames = WalkIndex("places", 1);
    EXPECT_TRUE(same(savedCodes.entries, builtCodes.entries));
    EXPECT_TRUE(same(savedNames.entries, builtNames.entries));
    cvtest::CloseEverything();
  }
}

TEST_F(TableCommitTest, ASaveKeepsOnlyWhatItChangesOfTheFiles) {
  const std::string good = OpenGrownCopy("journal_size_good");
  AddTwoRows();
  ASSERT_EQ(cvtest::RunText("Commit Table places"), 1) << cvtest::FirstErrorText();
  const int steps = cv::LastSaveStepCount();
  const std::vector<std::string> saved = ReopenedRows(good);
  ASSERT_GT(saved.size(), 5000u);
  cvtest::CloseEverything();

  const std::string folder = OpenGrownCopy("journal_size");
  const char *const files[] = {"places.dat", "places.map", "places.id"};
  std::vector<std::string> before;
  std::uintmax_t total = 0;
  for (const char *f : files) {
    before.push_back(cvtest::FileBytes(folder + "/" + f));
    total += before.back().size();
  }
  ASSERT_GT(total, 300000u);
  AddTwoRows();
  // Stuck from the last step on: the save's journals stay on the disk, as after a crash.
  cv::SetSaveFailureStep(steps, 1000);
  EXPECT_EQ(cvtest::RunText("Commit Table places"), 0);
  cv::SetSaveFailureStep(0);
  cv::ClearErrors();
  std::uintmax_t kept = 0;
  int journals = 0;
  for (const std::string &n : LeftOvers(folder)) {
    if (n.find(".tab") != std::string::npos || n.find(".TAB") != std::string::npos) continue;
    ++journals;
    kept += fs::file_size(folder + "/" + n);
  }
  EXPECT_EQ(journals, 3);
  EXPECT_LT(kept, 64u * 1024) << "of " << total << " bytes";
  // Opening again puts every file back byte for byte; saving again gives the same rows.
  cvtest::CloseEverything();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\" As places"), 1) << cvtest::FirstErrorText();
  for (std::size_t i = 0; i < std::size(files); ++i)
    EXPECT_EQ(cvtest::FileBytes(folder + "/" + files[i]), before[i]) << files[i];
  EXPECT_TRUE(LeftOvers(folder).empty());
  AddTwoRows();
  ASSERT_EQ(cvtest::RunText("Commit Table places"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(ReopenedRows(folder), saved);
  cvtest::CloseEverything();

  // Stuck from any step on, as when the process dies there (the bytes not written yet
  // never reach the files): opening puts every file back as it was.
  for (int step = 1; step <= steps; ++step) {
    SCOPED_TRACE("stuck from step " + std::to_string(step));
    const std::string stuck = OpenGrownCopy("journal_stuck_" + std::to_string(step));
    std::vector<std::string> was;
    for (const char *f : files) was.push_back(cvtest::FileBytes(stuck + "/" + f));
    AddTwoRows();
    cv::SetSaveFailureStep(step, 1000);
    EXPECT_EQ(cvtest::RunText("Commit Table places"), 0);
    cv::SetSaveFailureStep(0);
    cv::ClearErrors();
    cvtest::CloseEverything();
    ASSERT_EQ(cvtest::RunText("Open Table \"" + stuck + "/places.tab\" As places"), 1) << cvtest::FirstErrorText();
    for (std::size_t i = 0; i < std::size(files); ++i)
      EXPECT_EQ(cvtest::FileBytes(stuck + "/" + files[i]), was[i]) << files[i];
    EXPECT_TRUE(LeftOvers(stuck).empty());
    cvtest::CloseEverything();
  }
}

// A save of every row keeps the whole data file in its journal, a copy as large as the
// file; once the save took effect its name is gone at once, also when the table is saved
// again right after (each save makes its own journal by the same name and lets go of it),
// and the rows read, and read again after the table is opened anew, as saved.
TEST_F(TableCommitTest, ASaveOfEveryRowLeavesNoCopyAlsoWhenSavedAgainAtOnce) {
  cv::SetSaveSync(1);
  const std::string folder = OpenGrownCopy("every_row");
  ASSERT_GE(fs::file_size(folder + "/places.dat"), 256u * 1024) << "a data file whose copy is let go of apart";
  std::vector<std::string> edited;
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("save " + std::to_string(round));
    ASSERT_EQ(cvtest::RunText("Update places Set pop = pop + 1, name = \"r" + std::to_string(round) + "\""), 1)
        << cvtest::FirstErrorText();
    edited = cvtest::TableRows("places", kColumns);
    ASSERT_EQ(cvtest::RunText("Commit Table places"), 1) << cvtest::FirstErrorText();
    EXPECT_TRUE(LeftOvers(folder).empty());
    EXPECT_EQ(cvtest::TableRows("places", kColumns), edited);
  }
  EXPECT_EQ(ReopenedRows(folder), edited);
  EXPECT_TRUE(LeftOvers(folder).empty());
}

// Tables kept on a server are saved by their layer's saver: without it the save says
// "not available yet" and keeps the edits; with it, the saver gets the save.
int g_remoteSaves = 0;
int g_remoteMode = -1;
int FakeSaver(cv::TableStorage *, int mode) {
  ++g_remoteSaves;
  g_remoteMode = mode;
  return 1;
}

TEST_F(TableCommitTest, ServerTablesGoToTheirSaver) {
  const std::string folder = OpenCopy("commit_remote");
  struct Case {
    const char *kind;
    std::int16_t cv::TableStorage::*flag;
    bool localCopy;  // a linked table's own files take the edits once the server has them
  };
  const Case cases[] = {{"remote database", &cv::TableStorage::dbmsLinked, true},
                        {"web feature service", &cv::TableStorage::wfsLinked, false}};
  // The savers installed by the server layers are set aside while the test runs.
  const cv::RemoteSaverHooks installed = cv::GetRemoteSaverHooks();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string bytes = cvtest::FileBytes(folder + "/places.dat");
    ASSERT_EQ(cvtest::RunText("Update places Set name = \"Remote " + std::string(c.kind) + "\" Where RowID = 1"), 1);
    cv::TableStorage *s = cvtest::StorageOf("places");
    s->*c.flag = 1;
    cv::SetRemoteSaverHooks(cv::RemoteSaverHooks{});
    cv::ClearErrors();
    EXPECT_EQ(cv::SaveTableEdits(s, 1), 0);
    EXPECT_TRUE(cv::HasError(45502));
    EXPECT_NE(cvtest::FirstErrorText().find(c.kind), std::string::npos) << cvtest::FirstErrorText();
    EXPECT_NE(s->editStore, nullptr);
    cv::ClearErrors();
    cv::RemoteSaverHooks hooks;
    hooks.saveRemote = FakeSaver;
    hooks.saveWfs = FakeSaver;
    cv::SetRemoteSaverHooks(hooks);
    g_remoteSaves = 0;
    EXPECT_EQ(cv::SaveTableEdits(s, 3), 1);
    EXPECT_EQ(g_remoteSaves, 1);
    EXPECT_EQ(g_remoteMode, 3);
    EXPECT_EQ(s->editStore, nullptr);
    cv::SetRemoteSaverHooks(installed);
    s->*c.flag = 0;
    // A web feature service's saver keeps the local files as they were.
    if (c.localCopy) {
      EXPECT_NE(cvtest::FileBytes(folder + "/places.dat"), bytes);
    } else {
      EXPECT_EQ(cvtest::FileBytes(folder + "/places.dat"), bytes);
    }
  }
}

// A delimited text table: a copy of the fixture registered and opened as "p".
std::string OpenTextCopy(const std::string &folderName) {
  const std::string folder = cvtest::FreshFolder(folderName);
  fs::copy_file(cvtest::FixturePath("text/places.csv"), folder + "/p.csv");
  fs::permissions(folder + "/p.csv", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(cvtest::RunText("Register Table \"" + folder + "/p.csv\" Type ASCII Delimiter \",\" Titles Charset \"WindowsLatin1\""), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::RunText("Open Table \"" + folder + "/p.TAB\" As p"), 1) << cvtest::FirstErrorText();
  return folder;
}

// A delimited table is row-read-only to the statements; its edits come from the engine's
// callers (browsers, map editing), so they are made here through the engine itself.
void SetText(cv::FieldDef *columns, int column, const char *text) {
  std::strcpy(cv::GetValueString(&columns[column].value), text);
}
void ApplyTextEdits() {
  cv::TableRecord *t = cv::FindTable("p");
  ASSERT_NE(t, nullptr);
  cv::TableStorage *s = t->members[0];
  cv::FieldDef *f = s->fields;
  // Columns: X, Y, code, name, pop, noon.
  ASSERT_EQ(cv::FetchRow(t, cv::kFetchRow, 1), 1);
  SetText(f, 3, "Say \"hi\"");
  ASSERT_EQ(cv::WriteBaseRowValues(s, 1, f, cv::kEditWriteRow), 1);
  ASSERT_EQ(cv::MarkTableEdited(s, 3), 1);
  ASSERT_EQ(cv::ApplyRowEdit(s, 2, cv::kEditDeleteRow, nullptr, nullptr), 1);
  ASSERT_EQ(cv::FetchRow(t, cv::kFetchRow, 5), 1);
  SetText(f, 5, "01:02:03");
  ASSERT_EQ(cv::WriteBaseRowValues(s, 5, f, cv::kEditWriteRow), 1);
  SetText(f, 2, "999");
  SetText(f, 3, "New");
  ASSERT_EQ(cv::WriteBaseRowValues(s, cv::NextNewRowId(s), f, cv::kEditAppendRow), 1);
  SetText(f, 3, "Gone");
  const std::int32_t gone = cv::NextNewRowId(s);
  ASSERT_EQ(cv::WriteBaseRowValues(s, gone, f, cv::kEditAppendRow), 1);
  ASSERT_EQ(cv::MarkTableEdited(s, 3), 1);
  ASSERT_EQ(cv::ApplyRowEdit(s, gone, cv::kEditDeleteRow, nullptr, nullptr), 1);
}
const std::vector<std::string> kTextColumns = {"X", "code", "name", "pop", "noon"};

std::vector<std::string> Lines(const std::string &bytes) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < bytes.size()) {
    std::size_t end = bytes.find('\n', from);
    if (end == std::string::npos) end = bytes.size() - 1;
    lines.push_back(bytes.substr(from, end + 1 - from));
    from = end + 1;
  }
  return lines;
}

TEST_F(TableCommitTest, DelimitedTablesAreWrittenAnewWithUntouchedLinesKept) {
  const std::string folder = OpenTextCopy("commit_csv");
  const std::vector<std::string> before = Lines(cvtest::FileBytes(folder + "/p.csv"));
  ASSERT_EQ(before.size(), 178u);
  // The statements refuse row edits of a delimited table.
  EXPECT_EQ(cvtest::RunText("Update p Set name = \"X\" Where RowID = 1"), 0);
  cv::ClearErrors();
  ApplyTextEdits();
  std::vector<std::string> pending = cvtest::TableRows("p", kTextColumns);
  ASSERT_EQ(pending.size(), 179u);
  EXPECT_EQ(pending[0].substr(pending[0].find('|') + 1, 13), "242|Say \"hi\"|");
  ASSERT_EQ(cvtest::RunText("Commit Table p"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::StorageOf("p")->editStore, nullptr);
  EXPECT_TRUE(LeftOvers(folder).empty());
  EXPECT_FALSE(fs::exists(folder + "/p.csv-new"));

  // Deleted rows are gone from the file; the others keep their order.
  std::vector<std::string> expected;
  for (const std::string &r : pending)
    if (r != "-") expected.push_back(r);
  EXPECT_EQ(cvtest::TableRows("p", kTextColumns), expected);
  cvtest::CloseEverything();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/p.TAB\" As p"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("p", kTextColumns), expected);

  // The header and the lines of untouched rows are the file's own bytes.
  const std::vector<std::string> after = Lines(cvtest::FileBytes(folder + "/p.csv"));
  ASSERT_EQ(after.size(), 178u);  // one row deleted, one inserted (the other went again)
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], "-0.546901,-16.528951,\"242\",\"Say \"\"hi\"\"\",2723413.87,\"02:02:14\"\n");
  for (std::size_t line = 3; line < before.size(); ++line) {
    if (line == 5) continue;  // row 5 (file line 5) was written
    EXPECT_EQ(after[line - 1], before[line]) << "file line " << line;
  }
  EXPECT_EQ(after[4], "-99.314342,37.236866,\"840\",\"United States of America\",13855291.9,\"01:02:03\"\n");
  EXPECT_NE(after.back().find(",\"999\",\"New\","), std::string::npos) << after.back();
}

TEST_F(TableCommitTest, AFailedDelimitedSaveLeavesTheFileAndSavingAgainGivesTheSameBytes) {
  const std::string good = OpenTextCopy("csv_good");
  ApplyTextEdits();
  ASSERT_EQ(cvtest::RunText("Commit Table p"), 1) << cvtest::FirstErrorText();
  const int steps = cv::LastSaveStepCount();
  ASSERT_GT(steps, 5);
  const std::string saved = cvtest::FileBytes(good + "/p.csv");
  cvtest::CloseEverything();
  for (int step = 1; step <= steps; ++step) {
    SCOPED_TRACE("failure at step " + std::to_string(step));
    const std::string folder = OpenTextCopy("csv_fail_" + std::to_string(step));
    const std::string original = cvtest::FileBytes(folder + "/p.csv");
    ApplyTextEdits();
    const std::vector<std::string> pending = cvtest::TableRows("p", kTextColumns);
    cv::SetSaveFailureStep(step);
    EXPECT_EQ(cvtest::RunText("Commit Table p"), 0);
    cv::SetSaveFailureStep(0);
    EXPECT_TRUE(cv::HasError(893));
    cv::ClearErrors();
    EXPECT_EQ(cvtest::FileBytes(folder + "/p.csv"), original);
    EXPECT_TRUE(LeftOvers(folder).empty());
    EXPECT_FALSE(fs::exists(folder + "/p.csv-new"));
    ASSERT_NE(cvtest::StorageOf("p")->editStore, nullptr);
    EXPECT_EQ(cvtest::TableRows("p", kTextColumns), pending);
    ASSERT_EQ(cvtest::RunText("Commit Table p"), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::FileBytes(folder + "/p.csv"), saved);
    cvtest::CloseEverything();
  }
}

// 10,000 random Insert/Update/Delete/Commit/Rollback steps against a model of the rows.
TEST_F(TableCommitTest, RandomEditsAgreeWithAModel) {
  const std::string folder = OpenCopy("commit_model");
  cv::TableRecord *t = cv::FindTable("places");
  ASSERT_NE(t, nullptr);
  using Row = std::optional<std::pair<int, std::string>>;
  auto readRows = [&]() {
    std::vector<Row> rows;
    t = cv::FindTable("places");
    cv::TableStorage *s = t->members[0];
    const std::int32_t n = cv::GetTableRowCount(t);
    for (std::int32_t r = 1; r <= n; ++r) {
      if (!cv::FetchRow(t, cv::kFetchRow, r)) {
        rows.emplace_back();
        continue;
      }
      const char *name = cv::GetValueString(&s->fields[1].value);
      std::string text = name ? name : "";
      while (!text.empty() && text.back() == ' ') text.pop_back();
      rows.emplace_back(std::make_pair(s->fields[0].value.u.integer, text));
    }
    cv::ClearErrors();
    return rows;
  };
  std::vector<Row> committed = readRows();
  std::vector<Row> current = committed;
  std::mt19937 rng(28);
  int checks = 0;
  for (int step = 0; step < 10000; ++step) {
    const int what = static_cast<int>(rng() % 100);
    const auto size = static_cast<std::uint32_t>(current.size());
    const std::uint32_t row = 1 + rng() % size;
    const int value = static_cast<int>(rng() % 100000);
    std::string statement;
    if (what < 27) {
      statement = "Insert Into places (code, name) Values (" + std::to_string(value) + ", \"n" +
                  std::to_string(value) + "\")";
      current.emplace_back(std::make_pair(value, "n" + std::to_string(value)));
    } else if (what < 67) {
      statement = "Update places Set code = " + std::to_string(value) + ", name = \"u" +
                  std::to_string(step) + "\" Where RowID = " + std::to_string(row);
      if (current[row - 1]) current[row - 1] = std::make_pair(value, "u" + std::to_string(step));
    } else if (what < 92) {
      statement = "Delete From places Where RowID = " + std::to_string(row);
      current[row - 1].reset();
    } else if (what < 96) {
      statement = "Commit Table places";
      committed = current;
    } else {
      statement = "Rollback Table places";
      current = committed;
    }
    ASSERT_EQ(cvtest::RunText(statement), 1) << statement << ": " << cvtest::FirstErrorText();
    if (what >= 92 && ++checks % 20 == 0) {
      ASSERT_EQ(readRows(), current) << "after step " << step;
    }
  }
  ASSERT_EQ(readRows(), current);
  ASSERT_EQ(cvtest::RunText("Commit Table places"), 1);
  cvtest::CloseEverything();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\" As places"), 1);
  t = cv::FindTable("places");
  EXPECT_EQ(readRows(), current);
}

// A Decimal value of sixteen digits and more is written with the digits it was given, in
// the native file and in a dBASE copy, and saving it again, after an edit of another
// column of the row, keeps them (it used to lose a unit of the last place at each save).
TEST_F(TableCommitTest, LongDecimalsKeepTheirDigitsOverEverySave) {
  const std::string folder = cvtest::FreshFolder("commit_long_decimals");
  struct Case {
    const char *column, *format, *value, *shown;
  };
  const Case cases[] = {
      {"d", "0.0000", "-123456789012.1234", "-123456789012.1234"},
      {"d", "0.0000", "123456789012.1233", "123456789012.1233"},
      {"d", "0.0000", "-123456789012.1233", "-123456789012.1233"},
      {"e", "0.000000", "987654321.123456", "987654321.123456"},
      {"d", "0.0000", "12345678901.23456", "12345678901.2346"},
  };
  ASSERT_EQ(cvtest::RunText("Create Table big (n Integer, d Decimal (20, 4), e Decimal (20, 6)) File \"" + folder +
                            "/big.tab\""),
            1)
      << cvtest::FirstErrorText();
  int row = 0;
  for (const Case &c : cases) {
    ASSERT_EQ(cvtest::RunText("Insert Into big (n, " + std::string(c.column) + ") Values (" + std::to_string(++row) + ", " +
                              c.value + ")"),
              1)
        << cvtest::FirstErrorText();
  }
  ASSERT_EQ(cvtest::RunText("Commit Table big"), 1) << cvtest::FirstErrorText();
  auto check = [&](const std::string &alias, const std::string &when) {
    int rec = 0;
    for (const Case &c : cases) {
      ++rec;
      ASSERT_EQ(cvtest::RunText("Fetch Rec " + std::to_string(rec) + " From " + alias), 1) << cvtest::FirstErrorText();
      EXPECT_EQ(cvtest::EvalValue("Format$(" + alias + "." + c.column + ", \"" + c.format + "\")"), c.shown)
          << when << ": " << c.value;
    }
  };
  for (int save = 1; save <= 3; ++save) {
    cvtest::CloseEverything();
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/big.tab\" As big"), 1) << cvtest::FirstErrorText();
    check("big", "save " + std::to_string(save));
    ASSERT_EQ(cvtest::RunText("Update big Set n = n + 10"), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Commit Table big"), 1) << cvtest::FirstErrorText();
  }
  ASSERT_EQ(cvtest::RunText("Commit Table big As \"" + folder + "/copy.dbf\" Type DBF"), 1) << cvtest::FirstErrorText();
  cvtest::CloseEverything();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/copy.tab\" As copy"), 1) << cvtest::FirstErrorText();
  check("copy", "dBASE copy");
  ASSERT_EQ(cvtest::RunText("Update copy Set n = n + 10"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Commit Table copy"), 1) << cvtest::FirstErrorText();
  cvtest::CloseEverything();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/copy.tab\" As copy"), 1) << cvtest::FirstErrorText();
  check("copy", "dBASE copy saved again");
}

}  // namespace
