// The join dialog: two tables without objects join by columns only (template 3660); two
// mappable tables may join by a relation of their objects (3650), whose three choices
// store modes 3, 2 and 4; no table A stands for the selection; Cancel changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "cws/join_dialog.h"
#include "cws_support.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "test_support.h"

namespace {
namespace join_dialog_test {

using cwstest::RunStatement;

// Runs the join dialog on scripted answers and checks the record it leaves. A test builds a record
// with Record, queues a script that names the dialog template it expects, runs the dialog, and
// then reads the accepted flag, mode and columns. Scripts and open tables are state of the whole
// application, so scripts are cleared before and after each test and the tables are closed at the
// end.
class JoinDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::ClearScriptedDialogs();
    folder_ = cwstest::OpenStatesAndPlaces("join_dialog");
    ASSERT_EQ(RunStatement("Create Table xa (a Integer, b Char (4)) File \"" + folder_ + "/xa.tab\""), 1);
    ASSERT_EQ(RunStatement("Create Table xb (c Integer, d Char (4), e Float) File \"" + folder_ + "/xb.tab\""), 1);
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cwstest::CloseAll();
  }
  // Sets just the two tables; the other members keep the defaults of JoinRecord. A null first name
  // leaves tableA null, which is how a test asks for the selection.
  static cv::JoinRecord Record(const char *a, const char *b) {
    cv::JoinRecord r;
    r.tableA = a ? cv::FindTable(a) : nullptr;
    r.tableB = cv::FindTable(b);
    return r;
  }
  std::string folder_;
};

TEST_F(JoinDialog, TablesWithoutObjectsJoinByColumnsOnly) {
  cv::JoinRecord r = Record("xa", "xb");
  // Starts from a relation mode, so that finding kJoinByColumns afterwards proves the dialog
  // replaced it.
  r.mode = cv::kJoinIntersects;
  cv::FwDialogScript script{3660, {cv::FwValue(6, "b"), cv::FwValue(7, "e"), cv::FwPress(1)}, true};
  cv::PushScriptedDialog(script);
  cv::RunJoinDialog(&r);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(r.accepted, 1);
  EXPECT_EQ(r.mode, cv::kJoinByColumns);
  // Columns count from zero: "b" is the second column of xa, giving 1, and "e" the third of xb,
  // giving 2.
  EXPECT_EQ(r.columnA, 1);
  EXPECT_EQ(r.columnB, 2);
}

TEST_F(JoinDialog, TheRelationsStoreTheirModes) {
  const struct {
    int item;
    int mode;
  } cases[] = {{0, cv::kJoinContains}, {1, cv::kJoinWithin}, {2, cv::kJoinIntersects}};
  for (const auto &c : cases) {
    // A new record for each case keeps an earlier acceptance or mode from satisfying the checks.
    cv::JoinRecord r = Record("states", "places");
    cv::FwDialogScript script{3650, {cv::FwValue(5, "on"), cv::FwSelect(10, c.item), cv::FwPress(1)}, true};
    cv::PushScriptedDialog(script);
    cv::RunJoinDialog(&r);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(r.accepted, 1);
    EXPECT_EQ(r.mode, c.mode) << c.item;
  }
  // Back to columns.
  cv::JoinRecord r = Record("states", "places");
  r.mode = cv::kJoinWithin;
  cv::PushScriptedDialog({3650, {cv::FwValue(4, "on"), cv::FwPress(1)}, true});
  cv::RunJoinDialog(&r);
  EXPECT_EQ(r.mode, cv::kJoinByColumns);
}

TEST_F(JoinDialog, NoTableAStandsForTheSelection) {
  EXPECT_STREQ(cv::TableNameOrSelection(nullptr), "Selection");
  EXPECT_STREQ(cv::TableNameOrSelection(cv::FindTable("xa")), "xa");
  ASSERT_EQ(RunStatement("Insert Into xa (a, b) Values (1, \"one\")"), 1);
  ASSERT_EQ(RunStatement("Select * From xa"), 1);
  cv::JoinRecord r = Record(nullptr, "xb");
  // The selection's columns are listed for table A: xa's.
  cv::PushScriptedDialog({3660, {cv::FwValue(6, "b"), cv::FwPress(1)}, true});
  cv::RunJoinDialog(&r);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(r.accepted, 1);
  EXPECT_EQ(r.columnA, 1);
  EXPECT_EQ(r.tableA, nullptr);
}

TEST_F(JoinDialog, CancelLeavesTheRecordAsItWas) {
  cv::JoinRecord r = Record("states", "places");
  r.mode = cv::kJoinWithin;
  r.columnA = 1;
  r.columnB = 2;
  // The script switches to columns and picks the first entry before pressing 2, so edits written
  // through before the dialog closes would show as a changed mode or columnA.
  cv::PushScriptedDialog({3650, {cv::FwValue(4, "on"), cv::FwSelect(6, 0), cv::FwPress(2)}, true});
  cv::RunJoinDialog(&r);
  EXPECT_EQ(r.accepted, 0);
  EXPECT_EQ(r.mode, cv::kJoinWithin);
  EXPECT_EQ(r.columnA, 1);
  EXPECT_EQ(r.columnB, 2);
}

}  // namespace join_dialog_test
}  // namespace
