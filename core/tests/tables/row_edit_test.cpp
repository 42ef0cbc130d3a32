// Insert, Update and Delete as a user types them, and the engine under them: the errors
// of wrong statements (nothing changes), Where RowID, objects assigned and copied, the
// progress threshold, the editing target.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

#include <set>
#include <string>
#include <vector>

#include "tables/edits/edit_store.h"
#include "edit_support.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "objects/object_record.h"
#include "tables/row_id_list.h"
#include "tables/table_hooks.h"
#include "test_support.h"

namespace {

class RowEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder("row_edit");
    ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::CopyFixtureTable("world/places", folder_) + "\""), 1);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::CopyFixtureTable("world/countries", folder_) + "\""), 1);
  }
  void TearDown() override { cvtest::CloseEverything(); }
  std::string folder_;
};

TEST_F(RowEditTest, WrongStatementsFailAndChangeNothing) {
  struct Case {
    const char *statement;
    unsigned error;
  };
  const Case cases[] = {
      {"Insert Into places (code, name) Values (1)", 326},
      {"Insert Into places (code) Values (1, 2)", 326},
      {"Insert Into places (nosuch) Values (1)", 319},
      {"Insert Into places (RowID) Values (1)", 319},
      {"Insert Into nosuch (code) Values (1)", 311},
      {"Update places Set RowID = 3", 325},
      {"Update places Set nosuch = 3", 319},
      {"Update places Set code = 3 Where code = 4", 45500},
      {"Update places Set obj = 5 Where RowID = 2", 355},
      {"Update places Set name = countries.obj Where RowID = 2", 45520},  // an object for a text column
      {"Delete From nosuch", 311},
      {"Delete From places Where name = 3", 45500},
      // A table that is not open is said first, before the clauses that name its columns.
      {"Update nosuch Set x = 1 Where id = 2", 311},
      {"Delete From nosuch Where id = 2", 311},
      {"Commit Table nosuch", 311},
      {"Rollback Table nosuch", 311},
      {"Set Table places", 1236},
      {"Commit Table places As \"x.tab\" Version 200", 1282},
      // Numbers beyond what a Decimal column writes, however near the top of the doubles.
      {"Update places Set pop = 1e307 Where RowID = 2", cv::kMsgValueDoesNotFit},
      {"Insert Into places (code, pop) Values (1, -1e307)", cv::kMsgValueDoesNotFit},
  };
  const std::vector<std::string> before = cvtest::TableRows("places", {"code", "name", "obj"});
  for (const Case &c : cases) {
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0) << c.statement;
    const auto posted = cvtest::PostedErrors();
    ASSERT_FALSE(posted.empty()) << c.statement;
    EXPECT_EQ(posted[0].id, c.error) << c.statement << ": " << cvtest::FirstErrorText();
  }
  cv::ClearErrors();
  EXPECT_EQ(cvtest::TableRows("places", {"code", "name", "obj"}), before);
  EXPECT_EQ(cv::EditStoreEntryCount(cv::GetEditStore(cvtest::StorageOf("places"))), 0);
}

// Set Table without a setting names what it found instead: a word, or the end of the
// statement (once an empty word).
TEST_F(RowEditTest, SetTableWithoutASettingNamesWhatItFound) {
  const struct {
    const char *statement;
    const char *found;
  } cases[] = {
      {"Set Table places", "not the end of the statement."},
      {"Set Table places\nPrint 1", "not the end of the statement."},
      {"Set Table places Frobnicate", "not Frobnicate."},
  };
  for (const auto &c : cases) {
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0) << c.statement;
    EXPECT_TRUE(cv::HasError(cv::kMsgSetTableNothing)) << c.statement;
    EXPECT_NE(cvtest::FirstErrorText().find(c.found), std::string::npos)
        << c.statement << ": " << cvtest::FirstErrorText();
  }
  cv::ClearErrors();
}

// A Float too large for the number field of a dBASE copy is refused with its value and
// column, and no copy is made: never a field that reads back as infinity.
TEST_F(RowEditTest, AFloatNoDbaseFieldHoldsRefusesTheCopy) {
  ASSERT_EQ(cvtest::RunText("Update countries Set area_deg = 1e300 Where RowID = 3"), 1) << cvtest::FirstErrorText();
  const std::string copy = folder_ + "/huge.dbf";
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Commit Table countries As \"" + copy + "\" Type DBF"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgValueDoesNotFit)) << cvtest::FirstErrorText();
  EXPECT_NE(cvtest::FirstErrorText().find("area_deg"), std::string::npos) << cvtest::FirstErrorText();
  struct stat st;
  EXPECT_NE(::stat(copy.c_str(), &st), 0) << "no copy is left";
  EXPECT_NE(::stat((folder_ + "/huge.tab").c_str(), &st), 0) << "no definition is left";
}

// A Where RowID past the last row names no row: the statement changes nothing and leaves
// the table unedited (it was marked edited, and its save asked for at the end).
TEST_F(RowEditTest, ARowPastTheLastChangesNothing) {
  const char *const statements[] = {
      "Delete From places Where RowID = 99999",
      "Delete Object From places Where RowID = 178",
      "Update places Set name = \"x\" Where RowID = 99999",
      "Update places Set obj = CreatePoint(1, 2) Where RowID = 178",
  };
  const auto before = cvtest::TableRows("places", {"code", "name", "obj"});
  for (const char *statement : statements) {
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(statement), 1) << statement << ": " << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::EvalText("TableInfo(places, 9)"), "F") << statement;
    EXPECT_EQ(cvtest::EvalText("TableInfo(places, 8)"), "177") << statement;
  }
  EXPECT_EQ(cvtest::TableRows("places", {"code", "name", "obj"}), before);
  // The last row itself is a row.
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"x\" Where RowID = 177"), 1);
  EXPECT_EQ(cvtest::EvalText("TableInfo(places, 9)"), "T");
}

// A statement that fails on a later row (its value cannot be computed there) leaves its
// table as it was: the rows before are taken back, the message says none were changed,
// and a table without edits before is not marked edited after (nor by a change refused
// at its first row).
TEST_F(RowEditTest, AStatementFailingPartWayLeavesTheTableAsItWas) {
  struct Case {
    const char *statement, *table;
    unsigned told;  // 0: nothing was changed before the failure, nothing to tell
  } cases[] = {
      {"Insert Into countries (name) Select Str$(10 \\ (RowID - 19)) From places", "countries",
       cv::kMsgStatementInsertedNone},
      {"Update places Set name = Str$(10 \\ (RowID - 5))", "places", cv::kMsgStatementUpdatedNone},
      {"Update places Set name = Str$(10 \\ 0)", "places", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    const std::string table = c.table;
    const auto before = cvtest::TableRows(table, {"name"});
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0);
    bool told = false;
    for (const auto &e : cvtest::PostedErrors()) told = told || (c.told && e.id == c.told && e.arg1 == table);
    EXPECT_EQ(told, c.told != 0) << cvtest::FirstErrorText();
    cv::ClearErrors();
    EXPECT_EQ(cvtest::TableRows(table, {"name"}), before);
    EXPECT_EQ(cvtest::EvalText("TableInfo(" + table + ", 9)"), "F") << "the table is not left edited";
    EXPECT_EQ(cv::GetEditStore(cvtest::StorageOf(table)), nullptr);
  }
  // Edits made before stay edits.
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"kept\" Where RowID = 1"), 1);
  EXPECT_EQ(cvtest::RunText("Update places Set name = Str$(10 \\ 0)"), 0);
  cv::ClearErrors();
  EXPECT_EQ(cvtest::EvalText("TableInfo(places, 9)"), "T");
  EXPECT_EQ(cvtest::TableRows("places", {"name"})[0], "kept");
}

// Every row of the table as it reads: its name, and its object's kind and place (a deleted
// row as "-").
std::vector<std::string> RowsWithObjects(const std::string &table) {
  std::vector<std::string> rows;
  cv::TableRecord *t = cv::FindTable(table.c_str());
  const std::int32_t count = t ? cv::GetTableRowCount(t) : 0;
  for (std::int32_t r = 1; r <= count; ++r) {
    if (!cv::FetchRow(t, cv::kFetchRow, r)) {
      rows.push_back("-");
      continue;
    }
    rows.push_back(cvtest::EvalText(table + ".name") + "|" + cvtest::EvalText("Str$(" + table + ".obj)") + "|" +
                   cvtest::EvalText("Str$(Round(CentroidX(" + table + ".obj), 0.001))") + "|" +
                   cvtest::EvalText("Str$(Round(CentroidY(" + table + ".obj), 0.001))"));
  }
  cv::ClearErrors();
  return rows;
}

// A statement that fails part way over a table with pending edits takes back its own
// changes and keeps the edits before it: rewritten, deleted and appended rows, and objects,
// read as they did, save as they did, and the undo has nothing half-made to take back.
TEST_F(RowEditTest, AStatementFailingPartWayKeepsThePendingEditsBeforeIt) {
  struct Case {
    const char *statement;
    unsigned told;
  } cases[] = {
      // The rows before row 19 appended, with objects.
      {"Insert Into countries (name, obj) Select Str$(10 \\ (RowID - 19)), obj From places",
       cv::kMsgStatementInsertedNone},
      // Rows 1 to 4 rewritten (the pending rewritten row among them, the deleted one passed by).
      {"Update countries Set name = Str$(10 \\ (RowID - 5)), obj = CreatePoint(RowID, 1)",
       cv::kMsgStatementUpdatedNone},
      // Every row up to the second appended one, the first appended row among them.
      {"Update countries Set name = Str$(10 \\ (RowID - 179))", cv::kMsgStatementUpdatedNone},
      // The objects of rows 1 to 6 replaced (the row whose object was deleted among them).
      {"Update countries Set obj = CreatePoint(10 \\ (RowID - 7), 1)", cv::kMsgStatementUpdatedNone},
  };
  const char *const edits[] = {
      "Update countries Set name = \"kept\", obj = CreatePoint(1, 2) Where RowID = 2",
      "Delete From countries Where RowID = 3",
      "Update countries Set name = \"moved\" Where RowID = 6",
      "Delete Object From countries Where RowID = 4",
      "Insert Into countries (name, obj) Values (\"new\", CreatePoint(3, 4))",
      "Insert Into countries (name) Values (\"new2\")",
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    ASSERT_EQ(cvtest::RunText("Rollback Table countries"), 1);
    for (const char *e : edits) ASSERT_EQ(cvtest::RunText(e), 1) << e << ": " << cvtest::FirstErrorText();
    const std::vector<std::string> before = RowsWithObjects("countries");
    ASSERT_EQ(before.size(), 179u);
    ASSERT_EQ(before[1], "kept|Point|1|2");
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0);
    bool told = false;
    for (const auto &e : cvtest::PostedErrors()) told = told || (e.id == c.told && e.arg1 == "countries");
    EXPECT_TRUE(told) << cvtest::FirstErrorText();
    cv::ClearErrors();
    EXPECT_EQ(RowsWithObjects("countries"), before);
    EXPECT_EQ(cvtest::EvalText("TableInfo(countries, 9)"), "T") << "the earlier edits are still pending";
    EXPECT_EQ(cvtest::EvalText("TableInfo(countries, 8)"), "179");
    // Nothing of the failed statement is left to undo.
    cv::RunUndoCommand();
    cv::ClearErrors();
    EXPECT_EQ(RowsWithObjects("countries"), before);
  }
  // What the table keeps is exactly the earlier edits, as saved.
  const std::string path = cvtest::EvalText("TableInfo(countries, 19)");
  const std::vector<std::string> pending = RowsWithObjects("countries");
  ASSERT_EQ(cvtest::RunText("Commit Table countries"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Close Table countries"), 1);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + path + "\" As countries"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(RowsWithObjects("countries"), pending);
}

TEST_F(RowEditTest, WhereRowIdZeroChangesNothing) {
  const std::vector<std::string> before = cvtest::TableRows("places", {"code"});
  EXPECT_EQ(cvtest::RunText("Update places Set code = 1 Where RowID = 0"), 1);
  EXPECT_EQ(cvtest::RunText("Delete From places Where RowID = 0"), 1);
  EXPECT_EQ(cvtest::RunText("Update places Set code = 1 Where RowID = 999"), 1);
  EXPECT_EQ(cvtest::TableRows("places", {"code"}), before);
}

TEST_F(RowEditTest, UpdateAllRowsWithExpressionsOfTheRow) {
  ASSERT_EQ(cvtest::RunText("Update places Set code = code + 1, name = name + \"!\""), 1)
      << cvtest::FirstErrorText();
  const std::vector<std::string> rows = cvtest::TableRows("places", {"code", "name"});
  ASSERT_EQ(rows.size(), 177u);
  EXPECT_EQ(rows[0], "243|Fiji!");
  EXPECT_EQ(rows[1], "835|Tanzania!");
}

// An assignment of a value written in the statement gives every row that value as its
// column keeps it (rounded to the column's decimals, cut to its width); one that names the
// row, a column or a function is worked out for each row; the columns no assignment names
// keep their values, texts as wide as their column among them; a value the column refuses
// changes nothing. So the table reads, and saves, as each statement says.
TEST_F(RowEditTest, ConstantAssignmentsGiveEveryRowTheValueTheColumnKeeps) {
  struct Case {
    const char *statement;
    bool ok;
    std::vector<std::string> rows;  // id|d|s|f, every row after the statement
  };
  const std::vector<std::string> made = {"1|1.5|abcde|0.25", "2|-3|ab|10", "3|0||-1"};
  const Case cases[] = {
      {"Update t Set d = 123.567", true, {"1|123.57|abcde|0.25", "2|123.57|ab|10", "3|123.57||-1"}},
      {"Update t Set s = \"wxyz\" + \"uvw\"", true, {"1|1.5|wxyzu|0.25", "2|-3|wxyzu|10", "3|0|wxyzu|-1"}},
      {"Update t Set f = -(2 * 3) + 0.5, id = 7", true, {"7|1.5|abcde|-5.5", "7|-3|ab|-5.5", "7|0||-5.5"}},
      {"Update t Set id = RowID * 10", true, {"10|1.5|abcde|0.25", "20|-3|ab|10", "30|0||-1"}},
      {"Update t Set d = f, f = d", true, {"1|0.25|abcde|1.5", "2|10|ab|-3", "3|-1||0"}},
      {"Update t Set f = 7, s = Str$(id + 1)", true, {"1|1.5|2|7", "2|-3|3|7", "3|0|4|7"}},
      {"Update t Set s = \"x\" Where RowID = 2", true, {"1|1.5|abcde|0.25", "2|-3|x|10", "3|0||-1"}},
      {"Update t Set d = 99999", false, made},
      {"Update t Set f = 2, d = 1 / 0", false, made},
      {"Insert Into t (id, s) Select 9, \"const\" From t", true,
       {"1|1.5|abcde|0.25", "2|-3|ab|10", "3|0||-1", "9|0|const|0", "9|0|const|0", "9|0|const|0"}},
  };
  int k = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    const std::string tab = folder_ + "/constants" + std::to_string(++k) + ".tab";
    ASSERT_EQ(cvtest::RunText("Create Table t (id Integer, d Decimal(6, 2), s Char(5), f Float) File \"" + tab + "\""), 1)
        << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Insert Into t (id, d, s, f) Values (1, 1.5, \"abcde\", 0.25)"), 1);
    ASSERT_EQ(cvtest::RunText("Insert Into t (id, d, s, f) Values (2, -3, \"ab\", 10)"), 1);
    ASSERT_EQ(cvtest::RunText("Insert Into t (id, d, s, f) Values (3, 0, \"\", -1)"), 1);
    ASSERT_EQ(cvtest::RunText("Commit Table t"), 1) << cvtest::FirstErrorText();
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), c.ok ? 1 : 0) << cvtest::FirstErrorText();
    cv::ClearErrors();
    EXPECT_EQ(cvtest::TableRows("t", {"id", "d", "s", "f"}), c.rows);
    ASSERT_EQ(cvtest::RunText("Commit Table t"), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Close Table t"), 1);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As t"), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::TableRows("t", {"id", "d", "s", "f"}), c.rows) << "as saved";
    ASSERT_EQ(cvtest::RunText("Close Table t"), 1);
  }
}

// A function of the row's own (a random number) is asked again for each row, though the
// statement names no column.
TEST_F(RowEditTest, AnAssignmentOfAFunctionIsWorkedOutForEachRow) {
  ASSERT_EQ(cvtest::RunText("Update places Set name = Str$(Rnd(1))"), 1) << cvtest::FirstErrorText();
  const std::vector<std::string> rows = cvtest::TableRows("places", {"name"});
  ASSERT_EQ(rows.size(), 177u);
  const std::set<std::string> values(rows.begin(), rows.end());
  EXPECT_GT(values.size(), 100u);
}

TEST_F(RowEditTest, InsertMakesOneRowAndLeavesItCurrent) {
  ASSERT_EQ(cvtest::RunText("Insert Into places (name, code) Values (\"Here\", 12)"), 1);
  EXPECT_EQ(cvtest::EvalText("places.RowID"), "178");
  EXPECT_EQ(cvtest::EvalText("places.name"), "Here");
  EXPECT_EQ(cvtest::EvalText("TableInfo(places, 8)"), "178");
  // Without a column list every ordinary column is a target, in order, not the object.
  ASSERT_EQ(cvtest::RunText("Insert Into places Values (5, \"All\", 1.5, \"10:11:12\")"), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("places", {"code", "name", "pop", "obj"})[178], "5|All|1.5|");
}

TEST_F(RowEditTest, InsertSelectCopiesRowsWithTheirObjects) {
  ASSERT_EQ(cvtest::RunText("Insert Into countries (code, name) Select code + 1, name From places"), 1)
      << cvtest::FirstErrorText();
  const std::vector<std::string> rows = cvtest::TableRows("countries", {"code", "name", "obj"});
  ASSERT_EQ(rows.size(), 354u);
  EXPECT_EQ(rows[177], "243|Fiji|Point");
  EXPECT_EQ(rows[353], "729|S. Sudan|Point");
  // The copied object is the source row's object.
  auto mbrOf = [](const char *table, std::uint32_t row) {
    cv::RowCursor cursor;
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    cv::IntRect r{};
    if (cv::RowCursorOpen(&cursor, cv::FindTable(table)) && cv::NewObject(&h, &o, cv::kObjPoint, 0) &&
        cv::RowCursorReadRow(&cursor, row, 1, o))
      r = o->mbr;
    if (h) cv::FreeObject(&h);
    cv::RowCursorClose(&cursor);
    return std::vector<int>{r.x1, r.y1, r.x2, r.y2};
  };
  EXPECT_EQ(mbrOf("countries", 178), mbrOf("places", 1));
  EXPECT_EQ(mbrOf("countries", 354), mbrOf("places", 177));
  EXPECT_NE(mbrOf("countries", 354), mbrOf("countries", 178));
}

// Rows copied from a table in another coordinate system bring their objects converted
// into the target's system: the same places on the earth, not the same numbers.
TEST_F(RowEditTest, InsertSelectConvertsObjectsFromAnotherCoordinateSystem) {
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::CopyFixtureTable("us/states", folder_) + "\""), 1);
  ASSERT_EQ(cvtest::RunText("Insert Into places (code, name) Select fips, name From states"), 1)
      << cvtest::FirstErrorText();
  const std::vector<std::string> rows = cvtest::TableRows("places", {"name"});
  ASSERT_EQ(rows.size(), 177u + 56u);
  for (int row : {1, 2, 30, 56}) {
    SCOPED_TRACE("states row " + std::to_string(row));
    ASSERT_EQ(cvtest::RunText("Fetch Rec " + std::to_string(row) + " From states"), 1);
    ASSERT_EQ(cvtest::RunText("Fetch Rec " + std::to_string(177 + row) + " From places"), 1);
    EXPECT_EQ(cvtest::EvalText("places.name"), cvtest::EvalText("states.name"));
    EXPECT_EQ(cvtest::EvalText("Str$(ObjectInfo(places.obj, 1))"), cvtest::EvalText("Str$(ObjectInfo(states.obj, 1))"));
    for (const char *f : {"CentroidX", "CentroidY"}) {
      const double there = std::stod(cvtest::EvalText(std::string(f) + "(states.obj)"));
      const double here = std::stod(cvtest::EvalText(std::string(f) + "(places.obj)"));
      EXPECT_NEAR(here, there, 1e-5) << f;
      EXPECT_GT(std::abs(here), 1.0);
    }
  }
}

// The undo command (Run Menu Command 201) takes the last operation back, and running it
// again redoes it; its text and state follow.
TEST_F(RowEditTest, UndoCommandAlternatesBetweenUndoAndRedo) {
  const std::vector<std::string> cols = {"code", "name"};
  const std::vector<std::string> original = cvtest::TableRows("places", cols);
  struct Case {
    const char *statement;
    const char *undoText;
  };
  const Case cases[] = {
      {"Update places Set name = \"X\" + name Where RowID = 3", "Undo Update"},
      // Every row: more rows than the undo budget (10), so the undo is given up.
      {"Update places Set code = 0", nullptr},
      {"Delete From places Where RowID = 5", "Undo Delete"},
      {"Insert Into places (code, name) Values (1, \"New\")", "Undo Insert"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    const std::vector<std::string> before = cvtest::TableRows("places", cols);
    ASSERT_EQ(cvtest::RunText(c.statement), 1) << cvtest::FirstErrorText();
    const std::vector<std::string> after = cvtest::TableRows("places", cols);
    ASSERT_NE(after, before);
    if (!c.undoText) {
      EXPECT_STREQ(cv::UndoCommandText(), "Undo");
      EXPECT_FALSE(cv::UndoCommandEnabled());
      // Refused, as a disabled command is: nothing was undone.
      cv::ClearErrors();
      EXPECT_EQ(cvtest::RunText("Run Menu Command 201"), 0);
      EXPECT_TRUE(cv::HasError(cv::kMsgNothingToUndo));
      EXPECT_EQ(cvtest::TableRows("places", cols), after);
      continue;
    }
    EXPECT_STREQ(cv::UndoCommandText(), c.undoText);
    EXPECT_TRUE(cv::UndoCommandEnabled());
    ASSERT_EQ(cvtest::RunText("Run Menu Command 201"), 1) << cvtest::FirstErrorText();
    std::vector<std::string> undone = cvtest::TableRows("places", cols);
    // An undone insert leaves its row number behind as a deleted row.
    if (undone.size() > before.size() && undone.back() == "-") undone.pop_back();
    EXPECT_EQ(undone, before);
    EXPECT_EQ(std::string(cv::UndoCommandText()), "Redo" + std::string(c.undoText).substr(4));
    ASSERT_EQ(cvtest::RunText("Run Menu Command 201"), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::TableRows("places", cols), after);
    EXPECT_STREQ(cv::UndoCommandText(), c.undoText);
  }
  // A rollback ends the operation: the command is disabled and refused.
  ASSERT_EQ(cvtest::RunText("Rollback Table places"), 1);
  EXPECT_FALSE(cv::UndoCommandEnabled());
  EXPECT_STREQ(cv::UndoCommandText(), "Undo");
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Run Menu Command 201"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgNothingToUndo));
  EXPECT_EQ(cvtest::TableRows("places", cols), original);
  // Other commands belong to the menus, which are not there yet.
  EXPECT_EQ(cvtest::RunText("Run Menu Command 202"), 0);
  EXPECT_TRUE(cv::HasError(9605));  // the menu command is not available
}

// Set Table Seamless: On needs the seamless layer to accept the table's rows (refused
// here with 1332, the table stays ordinary); with a layer that accepts them, On and Off
// switch the table's kind, and Preserve keeps the choice in the table's file.
int g_seamlessBuilds = 0;
int AcceptSeamless(cv::TableRecord *) { return ++g_seamlessBuilds, 1; }
int g_membersClosed = 0;
void CloseMembers(cv::TableRecord *) { ++g_membersClosed; }

TEST_F(RowEditTest, SetTableSeamlessSwitchesTheKindOfTheTable) {
  cv::TableRecord *t = cv::FindTable("places");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(cvtest::RunText("Set Table places Seamless Off"), 1);  // ordinary already
  EXPECT_EQ(cvtest::RunText("Set Table places Seamless On"), 0);
  EXPECT_TRUE(cv::HasError(1332));
  EXPECT_EQ(t->tableType, cv::kTableOrdinary);
  cv::ClearErrors();

  const cv::TableEngineHooks saved = cv::GetTableEngineHooks();
  cv::TableEngineHooks hooks = saved;
  hooks.initSeamless = AcceptSeamless;
  hooks.closeSeamlessMembers = CloseMembers;
  cv::SetTableEngineHooks(hooks);
  ASSERT_EQ(cv::GetTableEngineHooks().initSeamless, &AcceptSeamless);
  const std::string tab = folder_ + "/places.tab";
  EXPECT_EQ(cvtest::RunText("Set Table places Seamless On Preserve"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(t->tableType, cv::kTableSeamless);
  EXPECT_EQ(g_seamlessBuilds, 1);
  EXPECT_NE(cvtest::FileBytes(tab).find("\"\\IsSeamless\" = \"TRUE\""), std::string::npos);
  EXPECT_EQ(cvtest::RunText("Set Table places Seamless Off Preserve"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(t->tableType, cv::kTableOrdinary);
  EXPECT_EQ(g_membersClosed, 1);
  EXPECT_NE(cvtest::FileBytes(tab).find("\"\\IsSeamless\" = \"FALSE\""), std::string::npos);
  t->seamlessState = nullptr;
  cv::SetTableEngineHooks(saved);
}

// A Set Table that one of its settings refuses changes none of them: the settings named
// before the refused one are not left behind (here under unsaved edits, which FastEdit and
// UserEdit Off refuse, and with a datum or a seamless switch the table cannot take).
TEST_F(RowEditTest, ASetTableThatIsRefusedChangesNoSetting) {
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"edited\" Where RowID = 1"), 1);
  cv::TableRecord *t = cv::FindTable("places");
  ASSERT_NE(t, nullptr);
  cv::TableStorage *s = cvtest::StorageOf("places");
  const auto settings = [&] {
    return std::vector<int>{t->access,         s->fastEdit,         s->undoOff,     t->tableType,
                            t->noUserBrowse,   t->noUserClose,      t->noUserDisplayMap,
                            t->noUserEdit,     t->noUserMap,        t->noUserRemoveMap};
  };
  const std::vector<int> before = settings();
  const struct {
    const char *statement;
    unsigned error;
  } cases[] = {
      {"Set Table places ReadOnly FastEdit On", 968},
      {"Set Table places Undo Off UserEdit Off", 968},
      {"Set Table places UserBrowse Off UserMap Off FastEdit Off", 968},
      {"Set Table places ReadOnly Datum 62", 889},
      {"Set Table places ReadOnly UserClose Off Seamless On", 1332},
      // A seamless table takes no Undo setting: refused before the switch is tried.
      {"Set Table places ReadOnly Undo Off Seamless On", 683},
  };
  for (const auto &c : cases) {
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0) << c.statement;
    EXPECT_TRUE(cv::HasError(c.error)) << c.statement << ": " << cvtest::FirstErrorText();
    EXPECT_EQ(settings(), before) << c.statement;
  }
  cv::ClearErrors();
  // The edits are still there to save, and the table still takes more.
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"again\" Where RowID = 2"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Commit Table places"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("places", {"name"})[0], "edited");
  EXPECT_EQ(cvtest::TableRows("places", {"name"})[1], "again");
}

TEST_F(RowEditTest, ObjectsFromAnotherRowAndDeletesOfObjectsOnly) {
  ASSERT_EQ(cvtest::RunText("Fetch Rec 2 From countries"), 1);
  ASSERT_EQ(cvtest::RunText("Update places Set obj = countries.obj, name = countries.name Where RowID = 4"), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("places", {"name", "obj"})[3], "Tanzania|Region");
  ASSERT_EQ(cvtest::RunText("Delete Object From places Where RowID = 4"), 1);
  EXPECT_EQ(cvtest::TableRows("places", {"name", "obj"})[3], "Tanzania|");
  ASSERT_EQ(cvtest::RunText("Delete From places"), 1);
  const std::vector<std::string> rows = cvtest::TableRows("places", {"name"});
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "-"), 177);
  EXPECT_EQ(cvtest::RunText("Fetch First From places"), 1);
  EXPECT_EQ(cvtest::EvalText("EOT(places)"), "T");
}

TEST_F(RowEditTest, FastEditSavesEachOperation) {
  ASSERT_EQ(cvtest::RunText("Update places Set code = 1 Where RowID = 1"), 1);
  EXPECT_EQ(cvtest::RunText("Set Table places FastEdit On"), 0);
  EXPECT_TRUE(cv::HasError(968));
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Rollback Table places"), 1);
  ASSERT_EQ(cvtest::RunText("Set Table places FastEdit On Undo Off"), 1);
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"Fast\" Where RowID = 2"), 1);
  EXPECT_EQ(cvtest::StorageOf("places")->editStore, nullptr);
  cvtest::CloseEverything();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/places.tab\""), 1);
  EXPECT_EQ(cvtest::TableRows("places", {"name"})[1], "Fast");
}

int g_progressCalls = 0;
int CountingProgress(unsigned, const char *, int (*step)(void *), void *context) {
  ++g_progressCalls;
  int r;
  while ((r = step(context)) > 0) {
  }
  return r == 0;
}
int CountStep(cv::RowOperation *op) {
  op->changed += 1;
  return 1;
}

TEST(RowOperation, ProgressThresholdCountsTheRows) {
  cv::TableEngineHooks saved = cv::GetTableEngineHooks();
  cv::TableEngineHooks h = saved;
  h.runProgress = CountingProgress;
  cv::SetTableEngineHooks(h);
  struct Case {
    std::int32_t first, last;
    int listCount;
    int progress;
  };
  const Case cases[] = {{1, 48, 0, 0}, {1, 49, 0, 0}, {1, 50, 0, 1}, {1, 51, 0, 1},
                        {5, 5, 0, 0},  {0, 0, 49, 0}, {0, 0, 50, 1}};
  for (const Case &c : cases) {
    g_progressCalls = 0;
    cv::RowOperation op{};
    op.step = CountStep;
    cv::RowIdList list = nullptr;
    if (c.listCount) {
      cv::RowIdListCreate(&list);
      cv::RowIdListAddRange(&list, 10, 10 + c.listCount - 1);
      op.rows = &list;
    } else {
      op.currentRow = c.first;
      op.lastRow = c.last;
    }
    EXPECT_EQ(cv::RunRowOperation(&op, cv::kRowOperationThreshold), 1);
    const int expected = c.listCount ? c.listCount : c.last - c.first + 1;
    EXPECT_EQ(op.changed, expected) << c.first << ".." << c.last << " list " << c.listCount;
    EXPECT_EQ(g_progressCalls, c.progress) << c.first << ".." << c.last << " list " << c.listCount;
    EXPECT_EQ(cv::LastRowOperationUsedProgress(), c.progress);
    if (list) ffree2(&list);
  }
  cv::SetTableEngineHooks(saved);
}

TEST_F(RowEditTest, EditingTargetFollowsDeletedRows) {
  cv::TableRecord *t = cv::FindTable("countries");
  cv::RowIdList rows = nullptr;
  cv::RowIdListCreate(&rows);
  cv::RowIdListAdd(&rows, 3);
  cv::RowIdListAdd(&rows, 4);
  ASSERT_EQ(cv::AddEditTargetRows(t, &rows), 1);
  EXPECT_TRUE(cv::HasEditTarget());
  std::int32_t count = 0;
  EXPECT_FALSE(cv::CheckTargetCount(0, &count));
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(cv::CheckTargetCount(1, &count));
  EXPECT_TRUE(cv::IsEditTargetRow(t, 3));
  ASSERT_EQ(cvtest::RunText("Delete From countries Where RowID = 3"), 1);
  EXPECT_FALSE(cv::IsEditTargetRow(t, 3));
  EXPECT_TRUE(cv::CheckTargetCount(0, &count));
  ASSERT_EQ(cvtest::RunText("Delete From countries Where RowID = 4"), 1);
  EXPECT_FALSE(cv::HasEditTarget());
  EXPECT_EQ(cv::GetEditTargetTable(), nullptr);
  ffree2(&rows);
  // Without a selection there is nothing to take as the target.
  EXPECT_EQ(cvtest::RunText("Set Target On"), 0);
  EXPECT_TRUE(cv::HasError(984));
}

}  // namespace

namespace {

// A closed table takes the editing target with it: nothing may point at its record.
TEST_F(RowEditTest, EditingTargetGoesWithItsTable) {
  cv::TableRecord *t = cv::FindTable("countries");
  cv::RowIdList rows = nullptr;
  cv::RowIdListCreate(&rows);
  cv::RowIdListAdd(&rows, 5);
  ASSERT_EQ(cv::AddEditTargetRows(t, &rows), 1);
  ffree2(&rows);
  // Closing another table leaves it.
  ASSERT_EQ(cvtest::RunText("Close Table places"), 1);
  EXPECT_EQ(cv::GetEditTargetTableId(), t);
  ASSERT_EQ(cvtest::RunText("Close Table countries"), 1);
  EXPECT_FALSE(cv::HasEditTarget());
  EXPECT_EQ(cv::GetEditTargetTableId(), nullptr);
  EXPECT_EQ(cv::GetEditTargetCount(), 0);
}

}  // namespace

// An Update through a join writes the columns of one of its base tables, in the rows the
// join holds, with values worked out from the joined row; the rows the join leaves out keep
// theirs. Columns of two base tables in one statement, or a base table that may not be
// changed, are refused and change nothing.
TEST_F(RowEditTest, UpdateThroughAJoinWritesOneBaseTable) {
  ASSERT_EQ(cvtest::RunText("Select places.name, places.pop, countries.area_deg, countries.parts From places, "
                            "countries Where places.code = countries.code And places.code Between 1 And 299 "
                            "Into j Noselect"),
            1)
      << cvtest::FirstErrorText();
  const std::string joined = cvtest::EvalText("TableInfo(j, 8)");
  ASSERT_NE(joined, "0");
  const auto countriesBefore = cvtest::TableRows("countries", {"code", "area_deg", "parts"});
  struct Case {
    const char *statement;
    unsigned error;
  };
  const Case refused[] = {
      {"Update j Set pop = 1, area_deg = 2", cv::kMsgTwoBaseTables},
      {"Update j Set RowID = 1", cv::kMsgColumnNotWritable},
  };
  const auto placesBefore = cvtest::TableRows("places", {"code", "pop"});
  for (const Case &c : refused) {
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0) << c.statement;
    const auto posted = cvtest::PostedErrors();
    ASSERT_FALSE(posted.empty()) << c.statement;
    EXPECT_EQ(posted[0].id, c.error) << c.statement << ": " << cvtest::FirstErrorText();
  }
  EXPECT_EQ(cvtest::TableRows("places", {"code", "pop"}), placesBefore);
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Update j Set pop = area_deg * 10 + parts"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("countries", {"code", "area_deg", "parts"}), countriesBefore);
  // Each place the join holds has its country's figure, the others keep their population.
  ASSERT_EQ(cvtest::RunText("Select places.code From places, countries Where places.code = countries.code And "
                            "places.code Between 1 And 299 And Abs(places.pop - Round(countries.area_deg * 10 + "
                            "countries.parts, 0.01)) < 0.01 Into matched Noselect"),
            1);
  EXPECT_EQ(cvtest::EvalText("TableInfo(matched, 8)"), joined);
  const auto after = cvtest::TableRows("places", {"code", "pop"});
  ASSERT_EQ(after.size(), placesBefore.size());
  for (std::size_t i = 0; i < after.size(); ++i)
    if (const int code = std::stoi(after[i]); code >= 300 || code < 1) { EXPECT_EQ(after[i], placesBefore[i]); }
  // A base table that may not be changed is not changed through the join either.
  ASSERT_EQ(cvtest::RunText("Set Table places ReadOnly"), 1) << cvtest::FirstErrorText();
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Update j Set pop = 0"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgTableCannotChangeThisWay)) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("places", {"code", "pop"}), after);
}
