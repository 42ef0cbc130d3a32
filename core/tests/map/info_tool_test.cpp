// The Info tool and the Info window driven by the scripted mouse on a small plane table:
// a click on one object shows its row, a click on two overlapping ones the list (then a
// chosen entry and the steps between them), a click on nothing no row; a changed value is
// written to the row as one update that Undo takes back, a value that does not read is
// refused whole, and the boxes' Undo puts the row's values back without writing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/input_event_lines.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "menus/menus_internal.h"
#include "platform/framework/fw_menus.h"
#include "tables/edits/edit_store.h"
#include "windows/tool_windows/info_window.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "tool_mouse_support.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "windows/tool_windows/tool_windows.h"

using namespace maptest;
namespace mouse = toolmouse;

namespace {
namespace info_tool_test {

class InfoTool : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    ASSERT_NO_FATAL_FAILURE(mouse::PlaneShapes("info_tool"));
    // Row 3 overlaps the square of row 1 round (30, 30).
    ASSERT_EQ(RunStatement("Create Region Into Variable made_object 1 4 (20, 20) (60, 20) (60, 60) (20, 60)"), 1);
    ASSERT_EQ(RunStatement("Insert Into shapes (id, obj) Values (3, made_object)"), 1);
    ASSERT_EQ(RunStatement("Commit Table shapes"), 1);
    cv::SetCurrentToolByCommand(1707);
    ASSERT_EQ(cv::GetCurrentMapTool(), cv::kToolInfo);
  }
  void TearDown() override {
    cv::SetCurrentMapTool(0);
    CloseAll();
  }
  static std::vector<std::string> Lines() { return cv::GetInfoWindowLines(); }
  static std::string Id(int row) { return mouse::EvalOnRow("shapes", row, "shapes.id"); }
  mouse::ToolClock clock_;
};

TEST_F(InfoTool, OneObjectShowsItsRowSeveralTheListNothingNoRow) {
  mouse::Click(mouse::ToPixel(5, 5));
  ASSERT_NE(cv::GetInfoWindow(), 0);
  EXPECT_TRUE(cv::IsWindowShown(cv::GetInfoWindow()));
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "id: 1");
  EXPECT_EQ(lines[1], " shapes ");

  mouse::Click(mouse::ToPixel(30, 30));
  lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("shapes : ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[2], "2 objects in 1 layer");
  EXPECT_EQ(cv::GetInfoRecord()->listMode, 1);

  // The second entry, then back with "<<" to the first and on with ">>".
  ASSERT_EQ(cv::ChooseInfoHit(1), 1);
  const std::string second = Lines()[0];
  EXPECT_EQ(cv::GetInfoRecord()->listMode, 0);
  ASSERT_EQ(cv::ChooseInfoHit(0), 1);
  const std::string first = Lines()[0];
  EXPECT_NE(first, second);
  EXPECT_TRUE((first == "id: 1" && second == "id: 3") || (first == "id: 3" && second == "id: 1"));
  ASSERT_EQ(cv::ShowInfoHitList(), 1);
  EXPECT_EQ(Lines().size(), 3u);

  mouse::Click(mouse::ToPixel(80, 10));
  lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "No row is shown.");
}

TEST_F(InfoTool, AChangedValueIsWrittenAsOneUpdateAndUndoneByUndo) {
  mouse::Click(mouse::ToPixel(5, 5));
  ASSERT_NE(cv::GetInfoEditBox(0), nullptr);
  ASSERT_EQ(cv::TypeInfoValue(0, "7"), 1);
  EXPECT_EQ(Id(1), "1");   // pending until the window moves on
  // Another click writes the edit back before the new row is shown.
  mouse::Click(mouse::ToPixel(-40, -60));
  EXPECT_EQ(Id(1), "7");
  EXPECT_EQ(Lines()[0], "id: 2");
  ASSERT_EQ(cv::RunUndoCommand(), 1);
  EXPECT_EQ(Id(1), "1");
}

// A query's row edits the row of the table it reads: a plain column has its box and
// writes the base table, an expression column has none.
TEST_F(InfoTool, AQueryRowEditsItsBaseTablesPlainColumns) {
  ASSERT_EQ(RunStatement("Select id, id * 2 From shapes Where id = 1 Into q"), 1);
  ASSERT_EQ(cv::SetInfoWindowRow(cv::FindTable("q"), 1, 1, 0), 1);
  ASSERT_NE(cv::GetInfoEditBox(0), nullptr);
  EXPECT_EQ(cv::GetInfoEditBox(1), nullptr);
  ASSERT_EQ(cv::TypeInfoValue(0, "7"), 1);
  ASSERT_EQ(cv::CommitInfoEdits(), 1);
  EXPECT_EQ(Id(1), "7");
  ASSERT_EQ(cv::RunUndoCommand(), 1);
  EXPECT_EQ(Id(1), "1");
}

// A value refused, whether it does not read as its column's type or the write refuses it
// (too large for the Decimal column), writes nothing; the box keeps what was typed and
// Undo puts the row's value back.
TEST_F(InfoTool, AValueThatDoesNotReadIsRefusedAndUndoInTheBoxesWritesNothing) {
  ASSERT_EQ(RunStatement("Alter Table shapes (Add d Decimal(5, 2))"), 1);
  ASSERT_EQ(RunStatement("Map From shapes"), 1);
  cv::SetCurrentToolByCommand(1707);
  const struct {
    int column;
    const char *name, *typed, *value;
  } cases[] = {{0, "id", "7x", "1"}, {1, "d", "123456", "0.00"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    mouse::Click(mouse::ToPixel(5, 5));
    const std::string column = std::string("shapes.") + c.name, line = std::string(c.name) + ": ";
    const std::string before = mouse::EvalOnRow("shapes", 1, column);
    ASSERT_EQ(cv::TypeInfoValue(c.column, c.typed), 1);
    EXPECT_EQ(cv::CommitInfoEdits(), 0);
    EXPECT_EQ(mouse::EvalOnRow("shapes", 1, column), before);
    EXPECT_EQ(cv::UndoCommandEnabled(), 0);
    EXPECT_EQ(Lines()[static_cast<std::size_t>(c.column)], line + c.typed);
    EXPECT_EQ(cv::UndoInfoEdits(), 1);
    EXPECT_EQ(Lines()[static_cast<std::size_t>(c.column)], line + c.value);
    EXPECT_EQ(cv::CommitInfoEdits(), 1);
    EXPECT_EQ(mouse::EvalOnRow("shapes", 1, column), before);
    EXPECT_EQ(cv::UndoCommandEnabled(), 0);
  }
}

TEST_F(InfoTool, ClosingTheTableItShowsLeavesNothingOfIt) {
  mouse::Click(mouse::ToPixel(30, 30));
  ASSERT_EQ(cv::GetInfoRecord()->listMode, 1);
  ASSERT_EQ(RunStatement("Close Table shapes"), 1);
  ASSERT_NE(cv::GetInfoRecord(), nullptr);
  EXPECT_TRUE(cv::GetInfoRecord()->hits.empty());
  EXPECT_EQ(cv::GetInfoRecord()->table, nullptr);
  EXPECT_EQ(Lines().back(), "No row is shown.");
}

// A table of 45 columns: at most 30 lines at a time, scrolled to the last 15; typed values
// of lines scrolled away stay pending and are written with the others as one update; Tab
// wraps from the last editable line to the first and Shift+Tab back.
TEST_F(InfoTool, ManyColumnsScrollAndTabWrapsAndEveryTypedValueIsWrittenOnce) {
  const std::string dir = cvtest::FreshFolder("info_tool_wide");
  std::string columns, names, values;
  for (int i = 1; i <= 45; ++i) {
    columns += (i > 1 ? ", c" : "c") + std::to_string(i) + " Integer";
    names += ", c" + std::to_string(i);
    values += ", " + std::to_string(i);
  }
  ASSERT_EQ(RunStatement("Create Table wide (" + columns + ") File \"" + dir + "/wide.tab\""), 1);
  ASSERT_EQ(RunStatement("Create Map For wide CoordSys NonEarth Units \"m\" Bounds (-100, -100) (100, 100)"), 1);
  ASSERT_EQ(RunStatement("Insert Into wide (obj" + names + ") Values (CreatePoint(-70, 10)" + values + ")"), 1);
  ASSERT_EQ(RunStatement("Commit Table wide"), 1);
  ASSERT_EQ(RunStatement("Add Map Layer wide"), 1);
  mouse::Click(mouse::ToPixel(-70, 10));
  cv::InfoWindowRecord *rec = cv::GetInfoRecord();
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(Lines().size(), 46u);
  // Tall enough for every line: 30 are shown, the scroll ends at 15.
  const cv::IntPoint size{400, rec->footerHeight + 40 * rec->lineStep};
  cv::ShowToolWindow(cv::GetInfoWindow(), 1, nullptr, &size);
  EXPECT_EQ(rec->rowsShown, 30);
  EXPECT_EQ(cv::InfoScrollLimit(), 15);
  ASSERT_EQ(cv::ScrollInfoTo(100), 1);
  EXPECT_EQ(rec->firstRow, 15);
  ASSERT_EQ(cv::TypeInfoValue(40, "400"), 1);
  ASSERT_EQ(cv::ScrollInfoTo(0), 1);
  EXPECT_EQ(cv::GetInfoEditBox(40), nullptr);
  ASSERT_EQ(cv::TypeInfoValue(2, "30"), 1);
  EXPECT_EQ(Lines()[40], "c41: 400");
  ASSERT_EQ(cv::CommitInfoEdits(), 1);
  EXPECT_EQ(mouse::EvalOnRow("wide", 1, "wide.c41"), "400");
  EXPECT_EQ(mouse::EvalOnRow("wide", 1, "wide.c3"), "30");
  ASSERT_EQ(cv::RunUndoCommand(), 1);
  EXPECT_EQ(mouse::EvalOnRow("wide", 1, "wide.c41"), "41");
  EXPECT_EQ(mouse::EvalOnRow("wide", 1, "wide.c3"), "3");
  // Tab steps down to the last editable line (scrolling it into view), then wraps to the
  // first; Shift+Tab on the first goes back to the last.
  int column = cv::InfoFocusColumn();
  for (int i = 0; i < 45 && column != 44; ++i) column = cv::MoveInfoFocus(1);
  ASSERT_EQ(column, 44);
  EXPECT_EQ(rec->firstRow, 15);
  cv::FwEvent tab{};
  tab.code = cv::kEvKey;
  tab.param = 9;
  cv::PostWinEvent(cv::GetInfoWindow(), tab);
  cv::ProcessPendingEvents();
  EXPECT_EQ(cv::InfoFocusColumn(), 0);
  EXPECT_EQ(rec->firstRow, 0);
  EXPECT_EQ(cv::MoveInfoFocus(-1), 44);
  EXPECT_EQ(rec->firstRow, 15);
}

// Grid and web-service layers cannot be opened in this build (their engines are not part of
// it); hits of those kinds, made on the plane layer, stand for them. Their line says the
// value is not available yet: no row is read, no box offered, nothing made up.
TEST_F(InfoTool, GridAndServiceHitsSayTheirValuesAreNotAvailableYet) {
  cv::MapWindowRecord *map = FrontMapRecord();
  cv::LayerRecord *layer = cv::GetMapLayer(map, 0);
  ASSERT_NE(layer, nullptr);
  auto hit = [&](int kind, std::int32_t row) {
    cv::MapHit h;
    h.kind = kind;
    h.row = row;
    h.layer = layer;
    h.table = layer->table;
    return h;
  };
  struct Case {
    int kind;
    std::string line;
  } cases[] = {{2, "shapes: Grid cell values: not available yet"},
               {5, "shapes: Web service feature information: not available yet"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    cv::ShowInfoHits(FrontMap(), {hit(c.kind, 0)});
    EXPECT_EQ(Lines(), (std::vector<std::string>{c.line, " shapes "}));
    ASSERT_NE(cv::GetInfoRecord(), nullptr);
    EXPECT_EQ(cv::GetInfoRecord()->table, nullptr);
    EXPECT_EQ(cv::GetInfoEditBox(0), nullptr);
    EXPECT_EQ(cv::CommitInfoEdits(), 1);
  }
  // In the list beside a row's hit: the service's entry names itself; choosing it shows its
  // line, the next entry the row again with its box.
  cv::ShowInfoHits(FrontMap(), {hit(5, 0), hit(3, 1)});
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "shapes : Web service information");
  EXPECT_EQ(lines[2], "2 objects in 1 layer");
  ASSERT_EQ(cv::ChooseInfoHit(0), 1);
  EXPECT_EQ(Lines()[0], "shapes: Web service feature information: not available yet");
  ASSERT_EQ(cv::ChooseInfoHit(1), 1);
  EXPECT_EQ(Lines()[0], "id: 1");
  EXPECT_NE(cv::GetInfoEditBox(0), nullptr);
  ASSERT_EQ(cv::ChooseInfoHit(0), 1);
  // The table closing takes the line away.
  ASSERT_EQ(RunStatement("Close Table shapes"), 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"No row is shown."}));
}

// The table's columns changed by Alter Table while the Info window shows one of its rows
// (the table is reopened, its map closed and made again): a click on the same object shows
// the row with the columns the table has now.
TEST_F(InfoTool, TheSameObjectClickedAfterAlterTableShowsTheColumnsNow) {
  struct Case {
    const char *alter;
    std::vector<std::string> lines;
  } cases[] = {
      {"Alter Table shapes (Add note Char(10))", {"id: 1", "note: ", " shapes "}},
      {"Alter Table shapes (Rename note remark)", {"id: 1", "remark: ", " shapes "}},
      {"Alter Table shapes (Drop remark)", {"id: 1", " shapes "}},
  };
  mouse::Click(mouse::ToPixel(5, 5));
  ASSERT_EQ(Lines(), (std::vector<std::string>{"id: 1", " shapes "}));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.alter);
    ASSERT_EQ(RunStatement(c.alter), 1);
    ASSERT_EQ(RunStatement("Map From shapes"), 1);
    cv::SetCurrentToolByCommand(1707);
    mouse::Click(mouse::ToPixel(5, 5));
    EXPECT_EQ(Lines(), c.lines);
  }
}

// A theme shows the objects of its base layer's table: a click on a themed object shows its
// row once, and on two overlapping themed objects lists two objects of one layer, not each
// of them again for the theme.
TEST_F(InfoTool, AThemedObjectIsOneObjectNotOneForTheThemeToo) {
  ASSERT_EQ(RunStatement("Shade shapes With id Values 1 Brush (2, 255, 16777215), 3 Brush (2, 65280, 16777215)"), 1);
  mouse::Click(mouse::ToPixel(5, 5));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"id: 1", " shapes "}));
  mouse::Click(mouse::ToPixel(30, 30));
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "2 objects in 1 layer");
}

// Set Window Info ReadOnly: what was typed is written first, then no row shown offers a
// box, whichever table it is, until Default Access; Table ... Rec points the window at a
// row. A window of another kind refuses the clause.
TEST_F(InfoTool, SetWindowInfoReadOnlyKeepsEveryRowFromEditsUntilDefaultAccess) {
  mouse::Click(mouse::ToPixel(5, 5));
  ASSERT_EQ(cv::TypeInfoValue(0, "7"), 1);
  ASSERT_EQ(RunStatement("Set Window Info ReadOnly"), 1);
  EXPECT_EQ(Id(1), "7");
  EXPECT_EQ(cv::GetInfoEditBox(0), nullptr);
  ASSERT_EQ(RunStatement("Select id From shapes Where id = 2 Into q"), 1);
  const struct {
    const char *statement;
    const char *line;
    bool box;
  } steps[] = {
      {"Set Window Info Table q Rec 1", "id: 2", false},
      {"Set Window Info Table shapes Rec 1", "id: 7", false},
      {"Set Window Info Default Access", "id: 7", true},
      {"Set Window Info Table q Rec 1", "id: 2", true},
  };
  for (const auto &step : steps) {
    ASSERT_EQ(RunStatement(step.statement), 1) << step.statement;
    EXPECT_EQ(Lines()[0], step.line) << step.statement;
    EXPECT_EQ(cv::GetInfoEditBox(0) != nullptr, step.box) << step.statement;
  }
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Set Window " + maptest::Id(FrontMap()) + " ReadOnly", &error), 0);
  EXPECT_EQ(error, 823u);
}

// Leaving the Info window writes what was typed into it, as its deactivation does: for
// another window, for a menu command (the menus, a ButtonPad, a key and Run Menu Command
// all run it through the one chain), for a statement typed into the statement window and
// for any place the keyboard goes (the display's focus-out, an event line here). A Save or
// Close that follows has the value.
TEST_F(InfoTool, LeavingTheBoxWritesWhatWasTyped) {
  const struct {
    const char *how;
    int value;
  } cases[] = {{"Browse * From shapes", 7}, {"map", 8}, {"Run Menu Command 610", 9},
               {"typed", 10},  {"@focus-out", 11}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.how);
    const std::string how = c.how;
    mouse::Click(mouse::ToPixel(5, 5));
    ASSERT_EQ(cv::TypeInfoValue(0, std::to_string(c.value).c_str()), 1);
    EXPECT_NE(Id(1), std::to_string(c.value));
    if (how == "map") {
      cv::ActivateAppWindowAsShown(FrontMap());
    } else if (how == "typed") {
      cv::RunStatementWindowLine("Dim info_left_for_a_statement As Integer");
    } else if (how[0] == '@') {
      ASSERT_EQ(cv::RunInputEventLine("@window \"Info\""), 1);
      ASSERT_EQ(cv::RunInputEventLine(c.how), 1);
      ASSERT_EQ(cv::RunInputEventLine("@window"), 1);
    } else {
      ASSERT_EQ(RunStatement(c.how), 1);
    }
    EXPECT_EQ(Id(1), std::to_string(c.value));
  }
  // Undo from the menus after typing: the value written first is taken back, the row's
  // value shows again.
  mouse::Click(mouse::ToPixel(5, 5));
  ASSERT_EQ(cv::TypeInfoValue(0, "12"), 1);
  ASSERT_EQ(RunStatement("Run Menu Command 201"), 1);
  EXPECT_EQ(Id(1), "11");
  EXPECT_EQ(Lines()[0], "id: 11");
}

// A value typed that cannot be written (text in the Integer box) is not lost to what the
// user does next: a menu command, a statement typed into the statement window, the
// window's own close, another object clicked and the switch to read-only are held back,
// the error telling why, and the box keeps the value.
// Undo from the menus, named for the typing meanwhile, takes the typed value back and writes
// nothing, leaving the table's own last change alone.
TEST_F(InfoTool, AValueThatCannotBeWrittenHoldsBackWhatWouldLoseIt) {
  ASSERT_EQ(RunStatement("Update shapes Set id = 5 Where RowID = 2"), 1);
  mouse::Click(mouse::ToPixel(5, 5));
  ASSERT_EQ(cv::TypeInfoValue(0, "7x"), 1);
  const struct {
    const char *how;
    int result;
  } cases[] = {{"Run Menu Command 610", 0}, {"typed", 1}, {"Close Window Info", 0}, {"@focus-out", 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.how);
    const std::string how = c.how;
    unsigned error = 0;
    if (how == "typed") {
      cv::ClearErrors();
      cv::RunStatementWindowLine("Close Table shapes");
      EXPECT_NE(cv::FindTable("shapes"), nullptr) << "the typed statement ran";
      EXPECT_TRUE(cv::HasError(cv::kMsgInfoValueHoldsCommand));
      cv::ClearErrors();
    } else if (how[0] == '@') {
      ASSERT_EQ(cv::RunInputEventLine("@window \"Info\""), 1);
      ASSERT_EQ(cv::RunInputEventLine(c.how), 1);
      ASSERT_EQ(cv::RunInputEventLine("@window"), 1);
    } else {
      EXPECT_EQ(RunStatement(c.how, &error), c.result);
      EXPECT_EQ(error, cv::kMsgInfoValueNotRead);
    }
    EXPECT_TRUE(cv::IsWindowShown(cv::GetInfoWindow()));
    EXPECT_EQ(Lines()[0], "id: 7x");
    EXPECT_EQ(Id(1), "1");
  }
  // A click on another object keeps the window on the row and the value in its box.
  mouse::Click(mouse::ToPixel(-40, -60));
  EXPECT_EQ(Lines()[0], "id: 7x");
  EXPECT_EQ(Id(1), "1");
  EXPECT_EQ(RunStatement("Set Window Info ReadOnly"), 0);
  EXPECT_NE(cv::GetInfoEditBox(0), nullptr);
  // Put right, the value is written by the next command, which runs.
  ASSERT_EQ(cv::TypeInfoValue(0, "8"), 1);
  EXPECT_EQ(RunStatement("Run Menu Command 610"), 1);
  EXPECT_EQ(Id(1), "8");
  // Typed wrong again, then Undo: the box shows the row's value, nothing is written, and
  // the Update before stays.
  // The Undo item names what it takes back: the typing, not the Update it leaves alone.
  ASSERT_EQ(cv::TypeInfoValue(0, "8y"), 1);
  EXPECT_EQ(RunStatement("Run Menu Command 610"), 0);
  cv::FollowUndoCommand();
  ASSERT_NE(cv::GetFwMenuCommandText(cv::kUndoCommand), nullptr);
  EXPECT_STREQ(cv::GetFwMenuCommandText(cv::kUndoCommand), "Undo Edit");
  EXPECT_EQ(RunStatement("Run Menu Command 201"), 1);
  EXPECT_EQ(Lines()[0], "id: 8");
  EXPECT_EQ(Id(1), "8");
  EXPECT_EQ(Id(2), "5");
  cv::FollowUndoCommand();
  EXPECT_STREQ(cv::GetFwMenuCommandText(cv::kUndoCommand), cv::UndoCommandText());
  EXPECT_STRNE(cv::UndoCommandText(), "Undo Edit");
  EXPECT_EQ(RunStatement("Run Menu Command 610"), 1);
}

// Enter on a value that cannot be written says so once: the keyboard then leaving the window
// (for the refusal's own box) tells it no second time, a command held back still says why,
// and a value typed over it is written when the keyboard leaves.
TEST_F(InfoTool, ARefusedValueIsToldOnceWhenTheKeyboardLeaves) {
  mouse::Click(mouse::ToPixel(5, 5));
  ASSERT_EQ(cv::TypeInfoValue(0, "7x"), 1);
  ASSERT_EQ(cv::RunInputEventLine("@window \"Info\""), 1);
  cv::ClearErrors();
  const unsigned before = cv::FailuresPosted();
  ASSERT_EQ(cv::RunInputEventLine("@key Enter"), 1);
  EXPECT_EQ(cv::FailuresPosted(), before + 1);
  EXPECT_TRUE(cv::HasError(cv::kMsgInfoValueNotRead));
  ASSERT_EQ(cv::RunInputEventLine("@focus-out"), 1);
  EXPECT_EQ(cv::FailuresPosted(), before + 1);
  ASSERT_EQ(cv::RunInputEventLine("@window"), 1);
  cv::ClearErrors();
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Run Menu Command 610", &error), 0);
  EXPECT_EQ(error, cv::kMsgInfoValueNotRead);
  EXPECT_EQ(Lines()[0], "id: 7x");
  EXPECT_EQ(Id(1), "1");
  ASSERT_EQ(cv::TypeInfoValue(0, "9"), 1);
  ASSERT_EQ(cv::RunInputEventLine("@window \"Info\""), 1);
  ASSERT_EQ(cv::RunInputEventLine("@focus-out"), 1);
  ASSERT_EQ(cv::RunInputEventLine("@window"), 1);
  EXPECT_EQ(Id(1), "9");
}

// A list of more hits than the window has lines for scrolls: its bar's range ends where the
// last hit shows, and a click on a line chooses the hit shown there; the foot below the
// lines chooses none.
TEST_F(InfoTool, ALongListScrollsAndAClickChoosesTheHitItShows) {
  cv::LayerRecord *layer = cv::GetMapLayer(FrontMapRecord(), 0);
  ASSERT_NE(layer, nullptr);
  std::vector<cv::MapHit> hits;
  for (int i = 0; i < 12; ++i) {
    cv::MapHit h;
    h.row = i % 2 + 1;
    h.layer = layer;
    h.table = layer->table;
    hits.push_back(h);
  }
  cv::ShowInfoHits(FrontMap(), hits);
  cv::InfoWindowRecord *rec = cv::GetInfoRecord();
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(rec->listMode, 1);
  // Room for five lines: the list ends at 7.
  const cv::IntPoint size{250, rec->footerHeight + 5 * rec->lineStep};
  cv::ShowToolWindow(cv::GetInfoWindow(), 1, nullptr, &size);
  int client[4] = {0, 0, 0, 0};
  cv::GetWindowClientRect(cv::GetInfoWindow(), client);
  ASSERT_EQ((client[3] - client[1] - rec->footerHeight) / rec->lineStep, 5);
  EXPECT_EQ(cv::InfoScrollLimit(), 7);
  auto press = [&](int y) {
    cv::WindowEvent e{};
    e.code = cv::kEvMouseDown;
    e.position = static_cast<std::uint32_t>(y) << 16 | 10u;
    cv::HandleInfoEvent(cv::GetInfoWindow(), &e, nullptr);
  };
  auto scroll = [&](std::uintptr_t action) {
    cv::WindowEvent e{};
    e.code = cv::kEvVScroll;
    e.param1 = action;
    cv::HandleInfoEvent(cv::GetInfoWindow(), &e, nullptr);
  };
  const struct {
    std::uintptr_t action;   // the bar's: 2 a line down, 4 a page down, 1 a line up
    int first;
  } steps[] = {{2, 1}, {4, 5}, {4, 7}, {2, 7}, {1, 6}};
  for (const auto &step : steps) {
    scroll(step.action);
    EXPECT_EQ(rec->firstHit, step.first) << step.action;
  }
  // The fifth line shows hit 6 + 4: it is the one chosen.
  press(rec->lineStep * 4 + 3);
  EXPECT_EQ(rec->listMode, 0);
  EXPECT_EQ(rec->chosenHit, 10);
  ASSERT_EQ(cv::ShowInfoHitList(), 1);
  // A press on the foot chooses nothing.
  press(client[3] - client[1] - 3);
  EXPECT_EQ(rec->listMode, 1);
}

}  // namespace info_tool_test
}  // namespace
