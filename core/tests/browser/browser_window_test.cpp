// Browser windows as a user drives them: the Browse and Set Browse statements, WindowInfo
// and the statements that recreate a browser, cell edits typed through key events
// (committed, refused, rolled back), Tab from cell to cell, row selection in the marker
// strip, column resizing, and browsers following edits, selections and closed tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser_support.h"
#include "dialogs/dialog_controls.h"
#include "windows/browser/browser_window.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "render/text_output.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "platform/graphics/graphics.h"
#include "queries/queries.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "windows/tool_windows/status_bar.h"
#include "windows/workspace_writer.h"

namespace {

void BrowserTestType(cv::FwObject window, const std::string &text) {
  for (unsigned char c : text) BrowserTestKey(window, c);
}

void BrowserTestMouse(cv::FwObject window, std::uint32_t code, int x, int y, int shift = 0) {
  cv::WindowEvent e{};
  e.code = code;
  e.position = static_cast<std::uint32_t>(x & 0xFFFF) | (static_cast<std::uint32_t>(y & 0xFFFF) << 16);
  e.shift = static_cast<std::uint16_t>(shift);
  cv::DispatchWindowEvent(window, &e);
}

// The middle of a cell of the browser as it is laid out now.
void BrowserTestCellPoint(const cv::BrowserRecord *b, int row, int column, int *x, int *y) {
  const int index = column - b->firstColumn;
  *x = static_cast<int>((b->columnX[index] + b->columnX[index + 1]) / 2);
  *y = b->grid.y1 + static_cast<int>((row - b->firstRow + 0.5) * b->rowHeight);
}

class BrowserWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::SetScreenResolution(96, 96);
    cv::ResetDisplayScale();
    cv::InitFonts();
    folder_ = cvtest::FreshFolder("browser");
    const std::string path = cvtest::CopyFixtureTable("world/countries", folder_);
    ASSERT_EQ(BrowserTestRun("Open Table \"" + path + "\" As countries"), 1);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    BrowserTestRun("Rollback Table countries");
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  static cv::FwObject Front() { return cv::GetTopWindowOfType(cv::kWinBrowser); }
  static cv::BrowserRecord *Record() { return cv::GetBrowserRecord(Front()); }
  std::string folder_;
};

TEST_F(BrowserWindow, BrowseMakesTheColumnsItsListNames) {
  struct Case {
    const char *statement;
    std::vector<std::string> names;
    int firstRow;
  } cases[] = {
      {"Browse * From countries", {"code", "name", "area_deg", "parts", "founded", "updated"}, 1},
      {"Browse name, code + 1 \"Next\" From countries Row 10", {"name", "Next"}, 10},
      {"Browse name \"Country\", parts From countries Column 300", {"Country", "parts"}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    ASSERT_EQ(BrowserTestRun(c.statement), 1);
    cv::BrowserRecord *b = Record();
    ASSERT_NE(b, nullptr);
    std::vector<std::string> names;
    for (const cv::ColumnInfo &col : b->columns) names.push_back(col.name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(b->firstRow, c.firstRow);
    EXPECT_EQ(b->firstColumn, 0);
    EXPECT_EQ(b->rowCount, 177);
    EXPECT_EQ(BrowserTestEval("WindowInfo(FrontWindow(), 10)"), "countries");
    cv::CloseAppWindow(Front());
  }
  unsigned error = 0;
  EXPECT_EQ(BrowserTestRun("Browse * From nosuch", &error), 0);
  EXPECT_EQ(error, 311u);
  EXPECT_EQ(Front(), 0);
}

// The status bar's first pane tells the rows on show while the browser is in front, as
// it scrolls.
TEST_F(BrowserWindow, PageKeysScrollByWhatShowsAndStopAtTheEnds) {
  const bool ownBar = cv::GetStatusBarWindow() == 0;
  ASSERT_EQ(cv::CreateStatusBar(), 1);
  ASSERT_EQ(BrowserTestRun("Browse * From countries Width 6 Units \"in\" Height 3 Units \"in\""), 1);
  cv::FwObject w = Front();
  cv::BrowserRecord *b = Record();
  EXPECT_EQ(std::string(cv::GetStatusPaneText(0)), "Rows 1 to " + std::to_string(b->lastRow) + " of 177");
  const int shown = b->lastRow - b->firstRow + 1;
  ASSERT_GT(shown, 3);
  // Only the lines on show are kept (and read).
  EXPECT_EQ(static_cast<int>(b->rowCache.size()), shown);
  struct Step {
    int key;
    const char *what;
  } steps[] = {{306, "page down"}, {306, "page down"}, {302, "line down"}, {305, "page up"},
               {301, "line up"}, {310, "end"}, {306, "page down at the end"}, {309, "home"},
               {301, "line up at the top"}};
  for (const Step &step : steps) {
    SCOPED_TRACE(step.what);
    const int first = b->firstRow, last = b->lastRow;
    BrowserTestKey(w, step.key);
    switch (step.key) {
      // The old bottom line comes to the top; at the end nothing moves.
      case 306: EXPECT_EQ(b->firstRow, last < 177 ? last : first); break;
      case 302: EXPECT_EQ(b->firstRow, first + 1); break;
      case 305: EXPECT_EQ(b->firstRow, std::max(1, 2 * first - last)); break;
      case 301: EXPECT_EQ(b->firstRow, std::max(1, first - 1)); break;
      case 310: EXPECT_EQ(b->lastRow, 177); break;
      case 309: EXPECT_EQ(b->firstRow, 1); break;
      default: break;
    }
    EXPECT_LE(b->lastRow, 177);
    EXPECT_EQ(b->lastRow, std::min(177, b->firstRow + static_cast<int>(b->rowCache.size()) - 1));
    EXPECT_EQ(std::string(cv::GetStatusPaneText(0)), cv::BrowserStatusText(b));
  }
  EXPECT_EQ(cv::BrowserStatusText(b), "Rows 1 to " + std::to_string(b->lastRow) + " of 177");
  // A table without rows shows none and edits none.
  ASSERT_EQ(BrowserTestRun("Select * From countries Where RowID < 0 Into nothing"), 1);
  ASSERT_EQ(BrowserTestRun("Browse * From nothing"), 1);
  cv::BrowserRecord *empty = Record();
  EXPECT_EQ(empty->rowCount, 0);
  EXPECT_EQ(empty->lastRow, 0);
  EXPECT_EQ(cv::BrowserStatusText(empty), "No rows");
  EXPECT_EQ(std::string(cv::GetStatusPaneText(0)), "No rows");
  EXPECT_FALSE(cv::BeginCellEdit(Front(), empty, 1, 0));
  BrowserTestKey(Front(), 306);
  EXPECT_EQ(empty->firstRow, 1);
  if (ownBar) cv::DestroyStatusBar();
}

TEST_F(BrowserWindow, SetBrowseChecksEveryClauseBeforeChangingAnything) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries Width 6 Units \"in\" Height 3 Units \"in\""), 1);
  cv::BrowserRecord *b = Record();
  ASSERT_EQ(BrowserTestRun("Set Browse Grid Off Row 50"), 1);
  EXPECT_EQ(b->gridLines, 0);
  EXPECT_EQ(b->firstRow, 50);
  // Grid needs On or Off: the statement fails and the row it names is not shown.
  EXPECT_EQ(BrowserTestRun("Set Browse Row 20 Grid"), 0);
  EXPECT_EQ(b->firstRow, 50);
  ASSERT_EQ(BrowserTestRun("Set Browse Grid On Row 100000"), 1);
  EXPECT_EQ(b->gridLines, 1);
  // The last rows come fully into view, no further.
  EXPECT_LE(b->firstRow, 177);
  EXPECT_EQ(b->lastRow, 177);
  EXPECT_GT(b->firstRow, 150);
}

TEST_F(BrowserWindow, WindowInfoWritesTheStatementsThatRecreateTheBrowser) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  std::string text = BrowserTestEval("WindowInfo(FrontWindow(), 15)");
  EXPECT_EQ(text.rfind("Browse * From countries\n", 0), 0u) << text;
  ASSERT_EQ(BrowserTestRun("Browse name, code + 1 \"Next\" From countries Row 30"), 1);
  ASSERT_EQ(BrowserTestRun("Set Browse Grid Off"), 1);
  text = BrowserTestEval("WindowInfo(FrontWindow(), 15)");
  EXPECT_NE(text.find("Row 30 Column 0"), std::string::npos) << text;
  EXPECT_NE(text.find("Set Browse Grid Off"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Next\""), std::string::npos) << text;
  // Run again, the text makes the same browser.
  cv::CloseAllAppWindows();
  ASSERT_EQ(BrowserTestRun(text), 1) << text;
  cv::BrowserRecord *b = Record();
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->columns.size(), 2u);
  EXPECT_STREQ(b->columns[1].name, "Next");
  EXPECT_EQ(b->firstRow, 30);
  EXPECT_EQ(b->gridLines, 0);
}

// A saved workspace holds its browsers: the text run again (after everything is closed)
// opens the table and shows the same columns from the same row.
TEST_F(BrowserWindow, AWorkspaceKeepsItsBrowsers) {
  ASSERT_EQ(BrowserTestRun("Browse name, code + 1 \"Next\" From countries Row 12"), 1);
  const std::string path = folder_ + "/session.wor";
  ASSERT_EQ(BrowserTestRun("Save Workspace As \"" + path + "\""), 1);
  const std::string text = cvtest::ReadWhole(path);
  EXPECT_NE(text.find("Browse \n  name,\n  code+1 \"Next\" \nFrom countries\n"), std::string::npos) << text;
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  ASSERT_EQ(BrowserTestRun("Run Application \"" + path + "\""), 1) << text;
  cv::BrowserRecord *b = Record();
  ASSERT_NE(b, nullptr) << text;
  ASSERT_EQ(b->columns.size(), 2u);
  EXPECT_STREQ(b->columns[1].name, "Next");
  EXPECT_EQ(b->firstRow, 12);
}

// The cell being edited drawn on screen: the text all selected stands on the selection's
// colour; once the caret moves, the selection's colour is gone and a caret line stands where
// typing goes, after the last character at End and at the place Left moves it to.
TEST_F(BrowserWindow, TheEditedCellShowsItsSelectionOrItsCaret) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  cv::FwObject w = Front();
  cv::BrowserRecord *b = Record();
  int x = 0, y = 0;
  BrowserTestCellPoint(b, 2, 1, &x, &y);
  BrowserTestMouse(w, cv::kEvMouseDown, x, y);
  ASSERT_TRUE(cv::IsCellEditOpen(b));
  ASSERT_TRUE(b->editAllSelected);
  ASSERT_GE(b->editText.size(), 2u);
  const int column = 1 - b->firstColumn;
  const int left = static_cast<int>(b->columnX[column]) + 4, right = static_cast<int>(b->columnX[column + 1]) - 4;
  const int top = b->grid.y1 + static_cast<int>((2 - b->firstRow) * b->rowHeight);
  const int bottom = b->grid.y1 + static_cast<int>((3 - b->firstRow) * b->rowHeight);
  const int width = b->grid.x2 + 1, height = b->grid.y2 + 1;
  const std::uint32_t highlight = cv::GetInterfaceColour(8), ink = b->font.foreColor & 0xFFFFFF;
  struct Seen {
    int highlighted = 0;
    int caretInk = 0;   // ink pixels in the caret's column
  };
  // Draws the window as on screen and looks at the cell; caretAt: the text's first characters
  // before the caret.
  auto look = [&](int caretAt) {
    Seen seen;
    cv::FwObject target = cv::BeginBitmapDraw(width, height);
    EXPECT_TRUE(target);
    if (!target) return seen;
    cv::RenderBrowser(target, b, cv::IntRect{0, 0, width, height}, 1);
    cv::SelectFontStyle(target, &b->font);
    const int at = left + 1 + (caretAt > 0 ? cv::TextExtentEx(target, b->editText.c_str(), caretAt) : 0);
    for (int py = top + 2; py < bottom - 1; ++py) {
      for (int px = left; px < right; ++px)
        if ((cv::GetDrawPixel(target, px, py) & 0xFFFFFF) == highlight) ++seen.highlighted;
      if ((cv::GetDrawPixel(target, at, py) & 0xFFFFFF) == ink) ++seen.caretInk;
    }
    cv::DestroyBitmap(cv::EndBitmapDraw(target));
    return seen;
  };
  const int length = static_cast<int>(b->editText.size());
  const int lineHeight = bottom - top;
  Seen all = look(length);
  EXPECT_GT(all.highlighted, 10);
  EXPECT_LT(all.caretInk, lineHeight / 4);
  BrowserTestKey(w, 310);   // End
  ASSERT_FALSE(b->editAllSelected);
  Seen end = look(length);
  EXPECT_EQ(end.highlighted, 0);
  EXPECT_GE(end.caretInk, lineHeight / 2);
  const int beforeLast = look(length - 1).caretInk;   // the last character's own ink there
  BrowserTestKey(w, 304);   // Left
  ASSERT_EQ(b->editCaret, length - 1);
  // The caret runs from the ascent to below the baseline: more than the character's ink.
  const int moved = look(length - 1).caretInk;
  EXPECT_GE(moved, lineHeight / 2);
  EXPECT_GT(moved, beforeLast);
  EXPECT_LT(look(length).caretInk, lineHeight / 4);
  BrowserTestKey(w, 27);   // Esc: the edit ends
}

TEST_F(BrowserWindow, TypedCellEditsAreWrittenRefusedOrCancelledAndRollBack) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  cv::FwObject w = Front();
  cv::BrowserRecord *b = Record();
  const std::string before = BrowserTestEval("countries.code");
  ASSERT_EQ(BrowserTestRun("Fetch Rec 2 From countries"), 1);
  const std::string second = BrowserTestEval("countries.code");
  int x = 0, y = 0;
  BrowserTestCellPoint(b, 2, 0, &x, &y);
  BrowserTestMouse(w, cv::kEvMouseDown, x, y);
  ASSERT_TRUE(cv::IsCellEditOpen(b));
  EXPECT_EQ(b->editRow, 2);
  EXPECT_EQ(b->editText, second);
  // A text that is no Integer is not written: the edit stays open on it.
  BrowserTestType(w, "12x");
  BrowserTestKey(w, 13);
  EXPECT_TRUE(cv::IsCellEditOpen(b));
  EXPECT_EQ(b->editText, "12x");
  ASSERT_EQ(BrowserTestRun("Fetch Rec 2 From countries"), 1);
  EXPECT_EQ(BrowserTestEval("countries.code"), second);
  // Corrected, it is.
  BrowserTestKey(w, 8);
  BrowserTestKey(w, 13);
  EXPECT_FALSE(cv::IsCellEditOpen(b));
  ASSERT_EQ(BrowserTestRun("Fetch Rec 2 From countries"), 1);
  EXPECT_EQ(BrowserTestEval("countries.code"), "12");
  // Escape leaves the value as it was.
  BrowserTestMouse(w, cv::kEvMouseDown, x, y);
  BrowserTestType(w, "99");
  BrowserTestKey(w, 27);
  EXPECT_FALSE(cv::IsCellEditOpen(b));
  ASSERT_EQ(BrowserTestRun("Fetch Rec 2 From countries"), 1);
  EXPECT_EQ(BrowserTestEval("countries.code"), "12");
  // A cell edit is a pending edit like any other.
  ASSERT_EQ(BrowserTestRun("Rollback Table countries"), 1);
  ASSERT_EQ(BrowserTestRun("Fetch Rec 2 From countries"), 1);
  EXPECT_EQ(BrowserTestEval("countries.code"), second);
  (void)before;
}

// A browser of a query edits the plain columns of the table the query reads: the press
// opens the edit, the commit lands in the base table as its pending edit (Undo takes it
// back). A join's columns edit the tables they come from, each as that table allows. An
// expression column and a query over a read-only table refuse the press.
TEST_F(BrowserWindow, QueryBrowsersEditTheirBaseTablesPlainColumns) {
  const std::string locked = cvtest::CopyFixtureTable("world/places", folder_);
  ASSERT_EQ(BrowserTestRun("Open Table \"" + locked + "\" As places ReadOnly"), 1);
  struct Case {
    const char *select;
    const char *browse;
    int column;
    bool opens;
  };
  const Case cases[] = {
      {"Select * From countries Where RowID Between 2 And 4", "Browse * From Selection", 1, true},
      {"Select code, name, area_deg * 2 From countries Where RowID Between 2 And 4 Into q", "Browse * From q", 1, true},
      {"Select name, code From countries Where RowID >= 2 Into q", "Browse code, name From q", 1, true},
      {"Select code, name, area_deg * 2 From countries Where RowID Between 2 And 4 Into q", "Browse * From q", 2, false},
      {"Select code, name From countries Where RowID Between 2 And 4 Into q Noselect", "Browse code, name, name + \"!\" From q", 2, false},
      {"Select countries.name, places.name From countries, places Where countries.code = places.code And countries.RowID = 2 Into q",
       "Browse * From q", 0, true},
      {"Select countries.name, places.name From countries, places Where countries.code = places.code And countries.RowID = 2 Into q",
       "Browse * From q", 1, false},
      {"Select code, name From places Where RowID Between 2 And 4 Into q", "Browse * From q", 1, false},
  };
  ASSERT_EQ(BrowserTestRun("Fetch Rec 2 From countries"), 1);
  const std::string second = BrowserTestEval("countries.name");
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.select) + " / " + c.browse);
    ASSERT_EQ(BrowserTestRun(c.select), 1) << cvtest::TakeShownMessages();
    ASSERT_EQ(BrowserTestRun(c.browse), 1) << cvtest::TakeShownMessages();
    cv::FwObject w = Front();
    cv::BrowserRecord *b = Record();
    ASSERT_NE(b, nullptr);
    int x = 0, y = 0;
    BrowserTestCellPoint(b, 1, c.column, &x, &y);
    BrowserTestMouse(w, cv::kEvMouseDown, x, y);
    BrowserTestMouse(w, cv::kEvMouseUp, x, y);
    ASSERT_EQ(cv::IsCellEditOpen(b) != 0, c.opens);
    if (c.opens) {
      BrowserTestType(w, "Ruritania");
      BrowserTestKey(w, 13);
      EXPECT_FALSE(cv::IsCellEditOpen(b)) << cvtest::TakeShownMessages();
      ASSERT_EQ(BrowserTestRun("Fetch Rec 2 From countries"), 1);
      EXPECT_EQ(BrowserTestEval("countries.name"), "Ruritania");
      EXPECT_EQ(BrowserTestEval("TableInfo(countries, 9)"), "T");
      // Undo in the query's browser takes back the base table's pending edit.
      ASSERT_EQ(BrowserTestRun("Run Menu Command 201"), 1);
      ASSERT_EQ(BrowserTestRun("Fetch Rec 2 From countries"), 1);
      EXPECT_EQ(BrowserTestEval("countries.name"), second);
    } else {
      ASSERT_EQ(BrowserTestRun("Fetch Rec 2 From countries"), 1);
      EXPECT_EQ(BrowserTestEval("countries.name"), second);
    }
    EXPECT_EQ(BrowserTestEval("TableInfo(places, 9)"), "F");
    cv::CloseAllAppWindows();
    BrowserTestRun("Rollback Table countries");
    cv::ClearErrors();
  }
}

// A cell being typed when its table's structure changes is dropped without the rows
// being read again: the table closes and opens again with its new columns, and nothing
// holds its old files.
TEST_F(BrowserWindow, AStructureChangeDropsTheCellBeingTyped) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  cv::FwObject w = Front();
  cv::BrowserRecord *b = Record();
  int x = 0, y = 0;
  BrowserTestCellPoint(b, 1, 1, &x, &y);
  BrowserTestMouse(w, cv::kEvMouseDown, x, y);
  BrowserTestMouse(w, cv::kEvMouseUp, x, y);
  ASSERT_TRUE(cv::IsCellEditOpen(b));
  BrowserTestType(w, "Ruritania");
  EXPECT_EQ(BrowserTestRun("Alter Table countries (Drop parts)"), 1) << cvtest::TakeShownMessages();
  EXPECT_EQ(BrowserTestEval("TableInfo(countries, 4)"), "5");
  EXPECT_EQ(BrowserTestEval("TableInfo(countries, 8)"), "177");
  ASSERT_EQ(BrowserTestRun("Fetch First From countries"), 1);
  EXPECT_NE(BrowserTestEval("countries.name"), "Ruritania");
  EXPECT_EQ(BrowserTestEval("TableInfo(countries, 9)"), "F");
}

TEST_F(BrowserWindow, MenuCommandsAddARowUndoTheTypedTextAndSelectAll) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  cv::FwObject w = Front();
  cv::BrowserRecord *b = Record();
  // New Row: an empty row at the end, its first cell open for editing.
  ASSERT_EQ(BrowserTestRun("Run Menu Command 702"), 1);
  EXPECT_EQ(b->rowCount, 178);
  EXPECT_EQ(b->editRow, 178);
  EXPECT_EQ(b->editColumn, 0);
  EXPECT_EQ(b->lastRow, 178);
  BrowserTestType(w, "77");
  // Undo takes back the typed text first, the edit staying open.
  ASSERT_EQ(BrowserTestRun("Run Menu Command 201"), 1);
  EXPECT_TRUE(cv::IsCellEditOpen(b));
  EXPECT_EQ(b->editText, b->startText);
  BrowserTestType(w, "5");
  BrowserTestKey(w, 13);
  ASSERT_EQ(BrowserTestRun("Fetch Last From countries"), 1);
  EXPECT_EQ(BrowserTestEval("countries.code"), "5");
  ASSERT_EQ(BrowserTestRun("Run Menu Command 303"), 1);
  EXPECT_EQ(cv::SelectedRowCount(), 178u);
}

TEST_F(BrowserWindow, TabMovesFromCellToCellAndWrapsAtTheEnds) {
  ASSERT_EQ(BrowserTestRun("Browse code, name, code * 2 \"Twice\" From countries"), 1);
  cv::FwObject w = Front();
  cv::BrowserRecord *b = Record();
  ASSERT_TRUE(cv::BeginCellEdit(w, b, 1, 0));
  BrowserTestKey(w, 9);
  EXPECT_EQ(b->editRow, 1);
  EXPECT_EQ(b->editColumn, 1);
  // The computed column cannot be edited: Tab passes it.
  BrowserTestKey(w, 9);
  EXPECT_EQ(b->editRow, 2);
  EXPECT_EQ(b->editColumn, 0);
  // Back from the first cell of the first row goes to the last row.
  ASSERT_TRUE(cv::BeginCellEdit(w, b, 1, 0));
  BrowserTestKey(w, 315);
  EXPECT_EQ(b->editRow, 177);
  EXPECT_EQ(b->editColumn, 1);
  BrowserTestKey(w, 9);
  EXPECT_EQ(b->editRow, 1);
  EXPECT_EQ(b->editColumn, 0);
}

TEST_F(BrowserWindow, TabEndsWhenNoRowCanBeRead) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  cv::FwObject w = Front();
  cv::BrowserRecord *b = Record();
  ASSERT_TRUE(cv::BeginCellEdit(w, b, 5, 1));
  // Every row deleted elsewhere while the edit is open.
  ASSERT_EQ(BrowserTestRun("Delete From countries"), 1);
  BrowserTestKey(w, 9);
  EXPECT_FALSE(cv::IsCellEditOpen(b));
  BrowserTestKey(w, 315);
  EXPECT_FALSE(cv::IsCellEditOpen(b));
}

TEST_F(BrowserWindow, ColumnWidthsStopAtTheWidestAColumnCanBe) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries Width 8 Units \"in\" Height 3 Units \"in\""), 1);
  cv::FwObject w = Front();
  cv::BrowserRecord *b = Record();
  // A drag from the first column's right border far to the right.
  const int border = static_cast<int>(b->columnX[1]);
  BrowserTestMouse(w, cv::kEvMouseDown, border, 4);
  BrowserTestMouse(w, cv::kEvMouseUp, 32000, 4);
  EXPECT_EQ(b->columns[0].displayWidth, 255);
  // And to the left of the column itself: one character stays.
  BrowserTestMouse(w, cv::kEvMouseDown, static_cast<int>(b->columnX[1]), 4);
  BrowserTestMouse(w, cv::kEvMouseUp, 0, 4);
  EXPECT_EQ(b->columns[0].displayWidth, 1);
  cv::SetBrowserColumnWidth(w, b, 1, 300);
  EXPECT_EQ(b->columns[1].displayWidth, 255);
}

TEST_F(BrowserWindow, MarkerPressesSelectRowsAndBrowsersFollowTheSelection) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  cv::FwObject w = Front();
  cv::BrowserRecord *b = Record();
  int x = 0, y = 0;
  BrowserTestCellPoint(b, 3, 0, &x, &y);
  BrowserTestMouse(w, cv::kEvMouseDown, 5, y);
  EXPECT_EQ(cv::SelectedRowCount(), 1u);
  EXPECT_EQ(BrowserTestEval("SelectionInfo(1)"), "countries");
  EXPECT_EQ(b->rowCache[2].selected, 1);
  // With the modifier key a second row joins.
  BrowserTestCellPoint(b, 5, 0, &x, &y);
  BrowserTestMouse(w, cv::kEvMouseDown, 5, y, 1);
  EXPECT_EQ(cv::SelectedRowCount(), 2u);
  EXPECT_EQ(b->rowCache[4].selected, 1);
  // A selection made elsewhere shows in the markers.
  ASSERT_EQ(BrowserTestRun("Select * From countries Where RowID <= 2"), 1);
  EXPECT_EQ(b->rowCache[0].selected, 1);
  EXPECT_EQ(b->rowCache[1].selected, 1);
  EXPECT_EQ(b->rowCache[2].selected, 0);
}

TEST_F(BrowserWindow, BrowsersFollowNewRowsAndClosedTables) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  cv::BrowserRecord *b = Record();
  ASSERT_EQ(BrowserTestRun("Insert Into countries (code, name) Values (999, \"Nowhere\")"), 1);
  EXPECT_EQ(b->rowCount, 178);
  ASSERT_EQ(BrowserTestRun("Rollback Table countries"), 1);
  EXPECT_EQ(Record()->rowCount, 177);
  ASSERT_EQ(BrowserTestRun("Close Table countries"), 1);
  EXPECT_EQ(Front(), 0);
}

// The browser of the countries from the rows with accented names, saved as an image,
// against its committed reference (CV_REGENERATE_REFERENCES=1 writes it again for a person
// to look at); and printed: the rows run over pages.
TEST_F(BrowserWindow, SavedPictureMatchesItsReferenceAndPrintingMakesPages) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries Position (0.5, 0.5) Units \"in\" Width 7 Units \"in\" Height 3 Units \"in\" Row 55"), 1);
  const std::string id = std::to_string(static_cast<long long>(Front()));
  const std::string png = folder_ + "/countries_browser.png";
  unsigned error = 0;
  ASSERT_EQ(BrowserTestRun("Save Window " + id + " As \"" + png + "\" Type \"PNG\"", &error), 1) << error;
  const std::string ref = std::string(CV_SOURCE_DIR) + "/core/tests/browser/data/countries_browser.png";
  if (std::getenv("CV_REGENERATE_REFERENCES")) cvtest::WriteWhole(ref, cvtest::ReadWhole(png));
  cv::FwObject image = cv::LoadPngDrawTarget(png.c_str());
  cv::FwObject expected = cv::LoadPngDrawTarget(ref.c_str());
  ASSERT_NE(image, 0);
  ASSERT_NE(expected, 0) << ref;
  int w = 0, h = 0, ew = 0, eh = 0;
  cv::GetDrawTargetSize(image, &w, &h);
  cv::GetDrawTargetSize(expected, &ew, &eh);
  EXPECT_EQ(w, ew);
  EXPECT_EQ(h, eh);
  long differing = 0, inked = 0;
  for (int y = 0; y < h && y < eh; ++y)
    for (int x = 0; x < w && x < ew; ++x) {
      const std::uint32_t a = cv::GetDrawPixel(image, x, y);
      if (a != 0xFFFFFF) ++inked;
      if (a != cv::GetDrawPixel(expected, x, y)) ++differing;
    }
  cv::DestroyDrawTarget(image);
  cv::DestroyDrawTarget(expected);
  EXPECT_GT(inked, 5000);
  EXPECT_LT(differing, static_cast<long>(w) * h / 100);
  // The window itself still shows row 55 first.
  EXPECT_EQ(Record()->firstRow, 55);

  const std::string pdf = folder_ + "/countries_browser.pdf";
  ASSERT_EQ(BrowserTestRun("PrintWin Window " + id + " File \"" + pdf + "\"", &error), 1) << error;
  const std::string bytes = cvtest::ReadWhole(pdf);
  ASSERT_EQ(bytes.rfind("%PDF", 0), 0u);
  int pages = 0;
  for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
    if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
  EXPECT_GE(pages, 2);
  EXPECT_EQ(Record()->firstRow, 55);
}

// Browse * of a table whose first column is a long text: the new browser starts that
// column at half of what it shows at most, so the columns after it are in view too; a
// browser of that column alone keeps its width.
TEST_F(BrowserWindow, AWideTextColumnLeavesRoomForTheOthers) {
  const std::string states = cvtest::CopyFixtureTable("us/states", folder_);
  ASSERT_EQ(BrowserTestRun("Open Table \"" + states + "\" As states"), 1);
  ASSERT_EQ(BrowserTestRun("Select name, fips, area_sqdeg From states Into wide Noselect"), 1);
  ASSERT_EQ(BrowserTestRun("Browse * From wide"), 1);
  const cv::BrowserRecord *b = Record();
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->columns.size(), 3u);
  EXPECT_EQ(b->firstColumn, 0);
  EXPECT_EQ(b->lastColumn, 2) << "name is " << static_cast<int>(b->columns[0].displayWidth) << " characters wide";
  EXPECT_GT(b->columns[0].displayWidth, 20);
  ASSERT_EQ(BrowserTestRun("Browse name From wide"), 1);
  EXPECT_EQ(Record()->columns[0].displayWidth, 133);
}

}  // namespace
