// The undo of the last table operation (Run Menu Command 201) as a user runs it on copies
// of the fixture tables: every statement that changes rows is undone whole (every column
// and every object of every row as before), redone whole, and what a Commit after the
// undo writes is the table as it was. Fast edit mode keeps its undo through the save each
// operation ends in, and the command with nothing to undo is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "statement_folder_support.h"
#include "stored_validity_support.h"
#include "table_snapshot_support.h"
#include "test_support.h"

namespace {

std::string ErrorText() {
  char text[1024] = "";
  cv::FetchErrorText(1, text, sizeof text);
  return text;
}

// The lines of `after` that `before` lacks.
std::string NewFaults(const std::string &before, const std::string &after) {
  std::string out;
  for (std::size_t at = 0; at < after.size();) {
    std::size_t end = after.find('\n', at);
    if (end == std::string::npos) end = after.size();
    const std::string line = after.substr(at, end - at);
    if (before.find(line) == std::string::npos) out += line + "\n";
    at = end + 1;
  }
  return out;
}

class UndoStatements : public cvtest::StatementFolderTest {
 protected:
  UndoStatements() : StatementFolderTest("undo") {}
  void SetUp() override {
    StatementFolderTest::SetUp();
    cv::SetUndoBudgets(10, 1000000);
  }
  void TearDown() override {
    StatementFolderTest::TearDown();
    cv::SetUndoBudgets(10, 1000000);
  }
  static cv::TableStorage *StatesStorage() {
    cv::TableRecord *t = cv::FindTable("states");
    return t && t->memberCount > 0 ? t->members[0] : nullptr;
  }
  void Reopen(const std::string &name) {
    ASSERT_TRUE(Do("Close Table " + name)) << ErrorText();
    ASSERT_TRUE(Do("Open Table \"" + dir_ + "/" + name + ".tab\"")) << ErrorText();
  }
};

struct OperationCase {
  const char *what;
  std::vector<std::string> setUp;
  std::string statement;
  const char *undoText;
};

// Rows of us/states: 41 Utah, 53 Nevada, 38 Ohio. Georgia is the editing target; five of
// its counties cut it.
const std::vector<std::string> kGeorgiaCut = {
    "Select * From states Where name = \"Georgia\"", "Set Target On",
    "Select * From counties Where state_fips = 13 And fips < 13010"};
const std::vector<std::string> kUtahNevada = {
    "Select * From states Where name = \"Utah\" Or name = \"Nevada\""};

TEST_F(UndoStatements, EveryOperationIsUndoneAndRedoneWhole) {
  const OperationCase cases[] = {
      {"delete", kUtahNevada, "Delete From Selection", "Undo Delete"},
      {"delete of objects", {}, "Delete Object From states Where RowID = 41", "Undo Delete"},
      {"update", {},
       "Update states Set name = \"X\", area_sqdeg = 0, obj = CreateCircle(-100, 40, 100) "
       "Where RowID = 41",
       "Undo Update"},
      {"update of the selection", kUtahNevada, "Update Selection Set name = \"Y\", obj = CreatePoint(-100, 40)",
       "Undo Update"},
      {"insert", {}, "Insert Into states (name, obj) Values (\"New\", CreateCircle(-100, 40, 100))",
       "Undo Insert"},
      {"insert of rows", kUtahNevada, "Insert Into states Select * From Selection",
       "Undo Insert"},
      {"combine", kUtahNevada, "Objects Combine Data name = name, area_sqdeg = Sum(area_sqdeg)",
       "Undo Combine"},
      {"split", kGeorgiaCut, "Objects Split Data name = name", "Undo Split"},
      {"erase", kGeorgiaCut, "Objects Erase", "Undo Erase"},
      {"intersect", kGeorgiaCut, "Objects Intersect", "Undo Erase Outside"},
      {"overlay", kGeorgiaCut, "Objects Overlay", "Undo Overlay Nodes"},
      {"disaggregate", {"Select * From states Where name = \"Ohio\""},
       "Objects Disaggregate Data name = name", "Undo Disaggregate"},
      {"move", kUtahNevada, "Objects Move Angle 30 Distance 100 Units \"km\"", "Undo Move"},
      {"offset", kUtahNevada, "Objects Offset Angle 180 Distance 100 Units \"km\" Data name = name",
       "Undo Move"},
      {"clean",
       {"Update states Set obj = CreateCircle(-114, 39.5, 200) Where RowID = 41",
        "Select * From states Where RowID = 41 Or RowID = 53"},
       "Objects Clean From Selection Overlap", "Undo Clean"},
      {"snap", kUtahNevada, "Objects Snap From Selection Tolerance Node 5 Vector 5 Units \"km\"",
       "Undo Snap"},
      {"union into the table", kUtahNevada,
       "Create Object As Union From Selection Into Table states Data name = \"both\"", "Undo Convert"},
      {"buffer into the table", kUtahNevada,
       "Create Object As Buffer From Selection Width 20 Units \"km\" Into Table states", "Undo Buffer"},
  };
  for (const OperationCase &c : cases) {
    SCOPED_TRACE(c.what);
    OpenCopy("us", "states");
    OpenCopy("us", "counties");
    for (const std::string &s : c.setUp) ASSERT_TRUE(Do(s)) << s << ": " << ErrorText();
    const cvtest::TableSnapshot before = cvtest::SnapshotTable("states");
    const std::string faultsBefore = cvtest::InvalidStoredObjects("states");
    ASSERT_TRUE(Do(c.statement)) << ErrorText();
    const cvtest::TableSnapshot after = cvtest::SnapshotTable("states");
    ASSERT_NE(cvtest::CompareSnapshots(before, after), "") << "the statement changed nothing";
    EXPECT_STREQ(cv::UndoCommandText(), c.undoText);
    // What the operation wrote is valid as stored (one state of the fixture is not).
    EXPECT_EQ(NewFaults(faultsBefore, cvtest::InvalidStoredObjects("states")), "");

    ASSERT_TRUE(Do("Run Menu Command 201")) << ErrorText();
    EXPECT_EQ(cvtest::CompareSnapshots(before, cvtest::SnapshotTable("states")), "");
    ASSERT_TRUE(Do("Run Menu Command 201")) << ErrorText();  // the redo
    EXPECT_EQ(cvtest::CompareSnapshots(after, cvtest::SnapshotTable("states")), "");
    ASSERT_TRUE(Do("Run Menu Command 201")) << ErrorText();

    // What the table holds after the undo is what a Commit writes.
    ASSERT_TRUE(Do("Commit Table states")) << ErrorText();
    Reopen("states");
    EXPECT_EQ(cvtest::CompareSnapshots(before, cvtest::SnapshotTable("states")), "");
    Do("Set Target Off");
    Do("Close All");
  }
}

TEST_F(UndoStatements, FastEditKeepsTheUndoThroughItsSaves) {
  const OperationCase cases[] = {
      {"delete", kUtahNevada, "Delete From Selection", "Undo Delete"},
      {"update", {}, "Update states Set name = \"X\", obj = CreateCircle(-100, 40, 100) Where RowID = 41",
       "Undo Update"},
      {"insert", {}, "Insert Into states (name, obj) Values (\"New\", CreateCircle(-100, 40, 100))",
       "Undo Insert"},
      {"combine", kUtahNevada, "Objects Combine", "Undo Combine"},
  };
  for (const OperationCase &c : cases) {
    SCOPED_TRACE(c.what);
    OpenCopy("us", "states");
    const cvtest::TableSnapshot before = cvtest::SnapshotTable("states");
    for (const std::string &s : c.setUp) ASSERT_TRUE(Do(s)) << s;
    ASSERT_TRUE(Do("Set Table states FastEdit On"));
    ASSERT_TRUE(Do(c.statement)) << ErrorText();
    // The operation is in the files already, and it can still be undone.
    EXPECT_EQ(cv::GetEditStore(StatesStorage()), nullptr);
    const cvtest::TableSnapshot after = cvtest::SnapshotTable("states");
    ASSERT_NE(cvtest::CompareSnapshots(before, after), "");
    EXPECT_STREQ(cv::UndoCommandText(), c.undoText);
    ASSERT_TRUE(Do("Run Menu Command 201")) << ErrorText();
    EXPECT_EQ(cv::GetEditStore(StatesStorage()), nullptr);
    EXPECT_EQ(cvtest::CompareSnapshots(before, cvtest::SnapshotTable("states")), "");
    ASSERT_TRUE(Do("Run Menu Command 201")) << ErrorText();  // the redo, saved too
    EXPECT_EQ(cvtest::CompareSnapshots(after, cvtest::SnapshotTable("states")), "");
    ASSERT_TRUE(Do("Run Menu Command 201")) << ErrorText();
    Reopen("states");
    EXPECT_EQ(cvtest::CompareSnapshots(before, cvtest::SnapshotTable("states")), "");
    Do("Close All");
  }
}

TEST_F(UndoStatements, NothingToUndoIsRefused) {
  OpenCopy("us", "states");
  EXPECT_FALSE(Do("Run Menu Command 201"));
  EXPECT_TRUE(Posted(cv::kMsgNothingToUndo));

  // A commit ends the undo: the change is the table's now.
  ASSERT_TRUE(Do("Delete From states Where RowID = 41"));
  ASSERT_TRUE(Do("Commit Table states"));
  EXPECT_FALSE(Do("Run Menu Command 201"));
  EXPECT_TRUE(Posted(cv::kMsgNothingToUndo));

  // The undo kept through a fast-edit save goes with its table.
  ASSERT_TRUE(Do("Set Table states FastEdit On"));
  ASSERT_TRUE(Do("Delete From states Where RowID = 38"));
  EXPECT_TRUE(cv::HasUndoOperation());
  ASSERT_TRUE(Do("Close Table states"));
  EXPECT_FALSE(Do("Run Menu Command 201"));
  EXPECT_TRUE(Posted(cv::kMsgNothingToUndo));
}

// The rows an undo takes away (an undone Insert) leave the selection and the editing
// target: the selection counts the rows left, and a cut works on the target rows left
// (it stopped at the row that was gone, saying it could not be read).
TEST_F(UndoStatements, RowsTheUndoTakesAwayLeaveTheSelectionAndTheTarget) {
  OpenCopy("us", "states");
  ASSERT_TRUE(Do("Insert Into states (name, obj) Values (\"box\", CreateCircle(-112, 40, 100))"));
  ASSERT_TRUE(Do("Select * From states Where name = \"box\" Or name = \"Utah\""));
  ASSERT_TRUE(Do("Run Menu Command 201")) << ErrorText();
  EXPECT_EQ(Print("SelectionInfo(3)"), "1");

  ASSERT_TRUE(Do("Insert Into states (name, obj) Values (\"box\", CreateCircle(-112, 40, 100))"));
  ASSERT_TRUE(Do("Select * From states Where name = \"box\" Or name = \"Utah\""));
  ASSERT_TRUE(Do("Set Target On"));
  ASSERT_TRUE(Do("Run Menu Command 201")) << ErrorText();
  ASSERT_TRUE(Do("Select * From states Where name = \"Nevada\""));
  EXPECT_TRUE(Do("Objects Erase Data name = name")) << ErrorText();
  EXPECT_EQ(Aggregate("Select Count(*) From states Where name = \"Utah\""), 1);
  EXPECT_EQ(Aggregate("Select Count(*) From states Where name = \"box\""), 0);
}

}  // namespace
