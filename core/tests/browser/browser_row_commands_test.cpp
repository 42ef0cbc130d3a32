// The Edit menu and the Delete key in a browser: Copy puts the selected rows on the
// clipboard as tab-separated text, Clear, Cut and Delete delete them as an edit that Undo
// takes back, a browser that may not change its rows deletes nothing, the commands work on
// the text of a cell being edited, and the grid options dialog changes the grid lines
// through a statement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "browser_support.h"
#include "windows/browser/browser_window.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_window_services.h"
#include "platform/graphics/graphics.h"
#include "queries/queries.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {


std::string RowCmdClipboardText() {
  std::size_t size = 0;
  const char *data = static_cast<const char *>(cv::GetClipboardFormatData(cv::kFwClipboardText, nullptr, &size));
  return data ? std::string(data, strnlen(data, size)) : std::string();
}

// The names of the first rows of countries, read through the table.
std::string RowCmdFirstName() {
  BrowserTestRun("Fetch First From countries");
  return BrowserTestEval("countries.name");
}

class BrowserRowCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::SetScreenResolution(96, 96);
    cv::ResetDisplayScale();
    cv::InitFonts();
    folder_ = cvtest::FreshFolder("browser_row_commands");
    path_ = cvtest::CopyFixtureTable("world/countries", folder_);
    ASSERT_EQ(BrowserTestRun("Open Table \"" + path_ + "\" As countries"), 1);
    cv::EmptyFwClipboard();
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cv::CloseAllAppWindows();
    BrowserTestRun("Rollback Table countries");
    cv::CloseAllTables();
    cv::EmptyFwClipboard();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  static cv::FwObject Front() { return cv::GetTopWindowOfType(cv::kWinBrowser); }
  static cv::BrowserRecord *Record() { return cv::GetBrowserRecord(Front()); }
  std::string folder_, path_;
};

TEST_F(BrowserRowCommands, CopyPutsTheSelectedRowsOnTheClipboardAsText) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  ASSERT_EQ(BrowserTestRun("Select code, name From countries Where RowID <= 3 Into picked"), 1);
  std::string expected;
  for (int row = 1; row <= 3; ++row) {
    BrowserTestRun("Fetch Rec " + std::to_string(row) + " From picked");
    expected += BrowserTestEval("picked.code") + "\t" + BrowserTestEval("picked.name") + "\r\n";
  }
  ASSERT_EQ(BrowserTestRun("Run Menu Command 203"), 1);
  EXPECT_EQ(RowCmdClipboardText(), expected);
  // Without a selection in the browser's table there is nothing to copy, and the
  // clipboard keeps what it held.
  BrowserTestRun("Select * From countries Where code < 0");
  EXPECT_EQ(BrowserTestRun("Run Menu Command 203"), 0);
  EXPECT_EQ(RowCmdClipboardText(), expected);
}

// Clear (205), the Delete key and Cut (202) delete the selected rows; Undo brings them
// back.
TEST_F(BrowserRowCommands, DeletingTheSelectedRowsIsAnEditThatUndoTakesBack) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  const std::string first = RowCmdFirstName();
  struct Case {
    const char *how;
    int command;  // 0: the Delete key
  } cases[] = {{"clear", 205}, {"delete key", 0}, {"cut", 202}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_EQ(BrowserTestRun("Select * From countries Where RowID <= 3"), 1);
    const std::string count = BrowserTestEval("SelectionInfo(3)");
    ASSERT_NE(count, "0");
    if (c.command) {
      EXPECT_EQ(BrowserTestRun("Run Menu Command " + std::to_string(c.command)), 1);
    } else {
      BrowserTestKey(Front(), 127);
    }
    EXPECT_NE(RowCmdFirstName(), first);
    BrowserTestRun("Select * From countries Where RowID <= 3");
    EXPECT_EQ(BrowserTestEval("SelectionInfo(3)"), "0");
    if (c.command == 202) {
      const std::string cut = RowCmdClipboardText();
      EXPECT_EQ(std::count(cut.begin(), cut.end(), '\n'), std::stol(count)) << cut;
    }
    ASSERT_EQ(BrowserTestRun("Run Menu Command 201"), 1);
    EXPECT_EQ(RowCmdFirstName(), first);
    BrowserTestRun("Select * From countries Where RowID <= 3");
    EXPECT_EQ(BrowserTestEval("SelectionInfo(3)"), count);
  }
}

TEST_F(BrowserRowCommands, AReadOnlyTableKeepsItsRows) {
  BrowserTestRun("Close Table countries");
  ASSERT_EQ(BrowserTestRun("Open Table \"" + path_ + "\" As countries ReadOnly"), 1);
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  const std::string first = RowCmdFirstName();
  ASSERT_EQ(BrowserTestRun("Select * From countries Where RowID <= 3"), 1);
  BrowserTestKey(Front(), 127);
  BrowserTestRun("Run Menu Command 205");
  EXPECT_EQ(RowCmdFirstName(), first);
  BrowserTestRun("Select * From countries Where RowID <= 3");
  EXPECT_EQ(BrowserTestEval("SelectionInfo(3)"), "3");
}

// A join's browser edits its cells, but the join takes no new row and loses none: New
// Row, Clear and the Delete key leave both tables as they were.
TEST_F(BrowserRowCommands, AJoinKeepsItsRows) {
  const std::string places = cvtest::CopyFixtureTable("world/places", folder_);
  ASSERT_EQ(BrowserTestRun("Open Table \"" + places + "\" As places"), 1);
  ASSERT_EQ(BrowserTestRun("Select countries.name, places.name From countries, places "
                           "Where countries.code = places.code Into q"), 1);
  ASSERT_EQ(BrowserTestRun("Browse * From q"), 1);
  cv::BrowserRecord *b = Record();
  ASSERT_NE(b, nullptr);
  const int rows = b->rowCount;
  EXPECT_EQ(cv::IsCellEditable(b, 0), 1);
  unsigned error = 0;
  EXPECT_EQ(BrowserTestRun("Run Menu Command 702", &error), 0);
  EXPECT_EQ(error, 323u);
  ASSERT_EQ(BrowserTestRun("Select * From q Where RowID <= 3"), 1);
  ASSERT_EQ(BrowserTestRun("Browse * From Selection"), 1);
  BrowserTestKey(Front(), 127);
  BrowserTestRun("Run Menu Command 205");
  cv::ClearErrors();
  EXPECT_EQ(BrowserTestEval("TableInfo(countries, 8)"), "177");
  EXPECT_EQ(BrowserTestEval("TableInfo(places, 8)"), "177");
  EXPECT_EQ(BrowserTestEval("TableInfo(countries, 9) + TableInfo(places, 9)"), "FF");
  EXPECT_EQ(BrowserTestEval("TableInfo(q, 8)"), std::to_string(rows));
}

// While a cell is edited the commands work on its text, never on the rows.
TEST_F(BrowserRowCommands, CommandsDuringACellEditWorkOnItsText) {
  ASSERT_EQ(BrowserTestRun("Browse name From countries"), 1);
  cv::BrowserRecord *b = Record();
  ASSERT_EQ(BrowserTestRun("Select * From countries Where RowID <= 3"), 1);
  ASSERT_EQ(cv::BeginCellEdit(Front(), b, 1, 0), 1);
  const std::string start = b->editText;
  ASSERT_FALSE(start.empty());
  EXPECT_EQ(BrowserTestRun("Run Menu Command 203"), 1);
  EXPECT_EQ(RowCmdClipboardText(), start);
  EXPECT_EQ(BrowserTestRun("Run Menu Command 205"), 1);
  EXPECT_EQ(b->editText, "");
  EXPECT_EQ(BrowserTestRun("Run Menu Command 204"), 1);
  EXPECT_EQ(BrowserTestRun("Run Menu Command 204"), 1);
  EXPECT_EQ(b->editText, start + start);
  cv::EndCellEdit(Front(), b, 0);
  BrowserTestRun("Select * From countries Where RowID <= 3");
  EXPECT_NE(BrowserTestEval("SelectionInfo(3)"), "0");  // no row went
}

TEST_F(BrowserRowCommands, TheGridDialogTurnsTheGridLinesOffThroughAStatement) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  ASSERT_EQ(Record()->gridLines, 1);
  cv::FwDialogScript cancel{3636, {cv::FwCheck(4, 0), cv::FwPress(2)}};
  cancel.strict = true;
  cv::PushScriptedDialog(cancel);
  EXPECT_EQ(BrowserTestRun("Run Menu Command 703"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(Record()->gridLines, 1);
  cv::FwDialogScript off{3636, {cv::FwCheck(4, 0), cv::FwCheck(5, 1), cv::FwPress(1)}};
  off.strict = true;
  cv::PushScriptedDialog(off);
  EXPECT_EQ(BrowserTestRun("Run Menu Command 703"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(Record()->gridLines, 0);
  EXPECT_EQ(cv::GetEnhancedRendering(Front()), 1);
}

}  // namespace
