// What a browser's user changes besides its cells: the columns it shows (Pick Fields,
// kept as the table's default when asked), rows pasted as text (whole or not at all, one
// Undo), its font (the grid's measures follow, the workspace keeps it), its shortcut menu
// and the HotLinks of its columns.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser_support.h"
#include "windows/browser/browser_window.h"
#include "statements/command_info/command_info.h"
#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "menus/menu_records.h"
#include "tables/open_tables.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "platform/graphics/graphics.h"
#include "foundation/res_string.h"
#include "menus/shortcut_menus.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {

std::vector<std::string> FieldsColumnNames(const cv::BrowserRecord *b) {
  std::vector<std::string> names;
  for (const cv::ColumnInfo &c : b->columns) names.push_back(c.name);
  return names;
}

void FieldsSetClipboard(const std::string &text) {
  cv::EmptyFwClipboard();
  cv::SetClipboardFormatData(cv::kFwClipboardText, nullptr, text.c_str(), text.size() + 1);
}

void FieldsMouse(cv::FwObject window, std::uint32_t code, int x, int y, std::uint32_t button) {
  cv::WindowEvent e{};
  e.code = code;
  e.position = static_cast<std::uint32_t>(x & 0xFFFF) | (static_cast<std::uint32_t>(y & 0xFFFF) << 16);
  e.button = button;
  cv::DispatchWindowEvent(window, &e);
}

std::vector<std::string> g_fieldsOpened;
int FieldsOpener(char *target) {
  g_fieldsOpened.push_back(target);
  return 33;
}

class BrowserFieldsBase : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::SetScreenResolution(96, 96);
    cv::ResetDisplayScale();
    cv::InitFonts();
    folder_ = cvtest::FreshFolder("browser_fields");
    path_ = cvtest::CopyFixtureTable("world/countries", folder_);
    ASSERT_EQ(BrowserTestRun("Open Table \"" + path_ + "\" As countries"), 1);
    cv::EmptyFwClipboard();
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cv::ClearScriptedAnswers();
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

// ---- Pick Fields ---------------------------------------------------------------------------

using BrowserPickFields = BrowserFieldsBase;

TEST_F(BrowserPickFields, ChosenColumnsReplaceTheBrowsersAndBecomeTheDefault) {
  ASSERT_EQ(BrowserTestRun("Browse name, code From countries"), 1);
  // Remove "name", add "parts" (source item 3), give it a name of its own, move it up,
  // and keep the choice as the table's default.
  cv::FwDialogScript pick{3630,
                          {cv::FwSelect(5, 0), cv::FwPress(7), cv::FwSelect(4, 3), cv::FwPress(6),
                           cv::FwType(11, "Pieces"), cv::FwPress(8), cv::FwCheck(17, 1), cv::FwPress(1)}};
  pick.strict = true;
  cv::PushScriptedDialog(pick);
  EXPECT_EQ(BrowserTestRun("Run Menu Command 704"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  cv::BrowserRecord *b = Record();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(FieldsColumnNames(b), (std::vector<std::string>{"Pieces", "code"}));
  // A plain column stays the table's column: its cells can be edited.
  EXPECT_EQ(cv::IsCellEditable(b, 0), 1);
  std::string list;
  ASSERT_EQ(cv::BuildDefaultBrowseColumnList(cv::FindTable("countries"), &list), 1);
  EXPECT_EQ(list, "parts \"Pieces\", code");
  // The workspace statements name the new columns.
  std::string text;
  ASSERT_TRUE(cv::WriteBrowserWindowStatements(Front(), &text));
  EXPECT_NE(text.find("  parts \"Pieces\",\n  code \nFrom countries"), std::string::npos) << text;
}

TEST_F(BrowserPickFields, TheTablesOwnColumnsClearTheDefault) {
  ASSERT_EQ(BrowserTestRun("Browse name From countries"), 1);
  cv::FwDialogScript save{3630, {cv::FwCheck(17, 1), cv::FwPress(1)}};
  save.strict = true;
  cv::PushScriptedDialog(save);
  ASSERT_EQ(BrowserTestRun("Run Menu Command 704"), 1);
  std::string list;
  ASSERT_EQ(cv::BuildDefaultBrowseColumnList(cv::FindTable("countries"), &list), 1);
  // All: every column of the table, in its order, saved again: the default goes.
  cv::FwDialogScript all{3630, {cv::FwPress(18), cv::FwCheck(17, 1), cv::FwPress(1)}};
  all.strict = true;
  cv::PushScriptedDialog(all);
  ASSERT_EQ(BrowserTestRun("Run Menu Command 704"), 1);
  EXPECT_EQ(FieldsColumnNames(Record()),
            (std::vector<std::string>{"code", "name", "area_deg", "parts", "founded", "updated"}));
  EXPECT_EQ(cv::BuildDefaultBrowseColumnList(cv::FindTable("countries"), &list), 0) << list;
}

TEST_F(BrowserPickFields, AnExpressionIsCheckedBeforeAnythingElse) {
  ASSERT_EQ(BrowserTestRun("Browse name, code From countries"), 1);
  // A text that does not compile: OK is refused and the dialog stays on the item; the
  // user mends it, and the column computes the new expression.
  cv::FwDialogScript pick{3630,
                          {cv::FwSelect(5, 1), cv::FwType(12, "code * "), cv::FwPress(1),
                           cv::FwType(12, "code * 2  "), cv::FwPress(1)}};
  pick.strict = true;
  cv::PushScriptedDialog(pick);
  EXPECT_EQ(BrowserTestRun("Run Menu Command 704"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  cv::BrowserRecord *b = Record();
  ASSERT_EQ(b->columns.size(), 2u);
  EXPECT_STREQ(b->columns[1].name, "code");
  EXPECT_EQ(cv::BrowserColumnExpressionText(b->columns[1]), "code*2");
  EXPECT_EQ(cv::IsCellEditable(b, 1), 0);
  // Cancel leaves the columns as they were.
  cv::FwDialogScript cancel{3630, {cv::FwPress(18), cv::FwPress(2)}};
  cancel.strict = true;
  cv::PushScriptedDialog(cancel);
  EXPECT_EQ(BrowserTestRun("Run Menu Command 704"), 1);
  EXPECT_EQ(FieldsColumnNames(Record()), (std::vector<std::string>{"name", "code"}));
}

TEST_F(BrowserPickFields, TheExpressionEntryAddsAComputedColumn) {
  ASSERT_EQ(BrowserTestRun("Browse name From countries"), 1);
  // The last source item is "Expression...": the Expression dialog checks the type it
  // is given; a number is what Pick Fields takes as it stands.
  cv::FwDialogScript expression{3570, {cv::FwType(7, "parts + 1"), cv::FwPress(1)}};
  expression.strict = true;
  cv::FwDialogScript pick{3630, {cv::FwValue(4, "Expression..."), cv::FwPress(6), cv::FwPress(1)}};
  pick.strict = true;
  cv::PushScriptedDialog(pick);
  cv::PushScriptedDialog(expression);
  EXPECT_EQ(BrowserTestRun("Run Menu Command 704"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(FieldsColumnNames(Record()), (std::vector<std::string>{"name", "parts + 1"}));
}

using BrowserNewBrowser = BrowserFieldsBase;

TEST_F(BrowserNewBrowser, TheChosenTableIsBrowsedWithItsDefaultColumns) {
  ASSERT_EQ(BrowserTestRun("Metadata Table countries SetKey \"\\DefaultBrowser\\Columns\\Count\" To \"1\" "
                           "SetKey \"\\DefaultBrowser\\Columns\\Column\\1\\Expression\" To \"name\""),
            1);
  // One table open: it is browsed without asking.
  ASSERT_EQ(BrowserTestRun("Run Menu Command 601"), 1);
  ASSERT_NE(Record(), nullptr);
  EXPECT_EQ(FieldsColumnNames(Record()), std::vector<std::string>{"name"});
  cv::CloseAllAppWindows();
  // Two: the chooser asks; Cancel opens nothing.
  const std::string places = cvtest::CopyFixtureTable("world/places", folder_);
  ASSERT_EQ(BrowserTestRun("Open Table \"" + places + "\" As places"), 1);
  cv::FwDialogScript cancel{2570, {cv::FwPress(2)}};
  cancel.strict = true;
  cv::PushScriptedDialog(cancel);
  EXPECT_EQ(BrowserTestRun("Run Menu Command 601"), 1);
  EXPECT_EQ(Front(), 0);
  cv::FwDialogScript choose{2570, {cv::FwValue(4, "countries"), cv::FwPress(1)}};
  choose.strict = true;
  cv::PushScriptedDialog(choose);
  EXPECT_EQ(BrowserTestRun("Run Menu Command 601"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_NE(Record(), nullptr);
  EXPECT_STREQ(Record()->table->name, "countries");
  EXPECT_EQ(FieldsColumnNames(Record()), std::vector<std::string>{"name"});
  // With rows selected the chooser offers "Selection" too, which browses the selected rows.
  cv::CloseAllAppWindows();
  ASSERT_EQ(BrowserTestRun("Select * From places Where RowID <= 2"), 1);
  cv::FwDialogScript selection{2570, {cv::FwValue(4, "Selection"), cv::FwPress(1)}};
  selection.strict = true;
  cv::PushScriptedDialog(selection);
  EXPECT_EQ(BrowserTestRun("Run Menu Command 601"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_NE(Record(), nullptr);
  EXPECT_NE(Record()->table->name, std::string("places"));
  EXPECT_EQ(BrowserTestEval("TableInfo(" + std::string(Record()->table->name) + ", 8)"), "2");
}

// ---- Pasting rows ---------------------------------------------------------------------------

using BrowserPasteRows = BrowserFieldsBase;

TEST_F(BrowserPasteRows, RowsOfTextBecomeRowsThatOneUndoTakesBack) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  const int before = std::stoi(BrowserTestEval("TableInfo(countries, 8)"));
  // Copy two rows, paste them back: the table has two more rows with their values; a
  // line may end with either break and a short line leaves the rest empty.
  ASSERT_EQ(BrowserTestRun("Select * From countries Where RowID <= 2"), 1);
  ASSERT_EQ(BrowserTestRun("Run Menu Command 203"), 1);
  std::size_t size = 0;
  std::string copied(static_cast<const char *>(cv::GetClipboardFormatData(cv::kFwClipboardText, nullptr, &size)));
  FieldsSetClipboard(copied + "999\tNowhere\n");
  ASSERT_EQ(BrowserTestRun("Run Menu Command 204"), 1);
  EXPECT_EQ(BrowserTestEval("TableInfo(countries, 8)"), std::to_string(before + 3));
  ASSERT_EQ(BrowserTestRun("Fetch Rec " + std::to_string(before + 1) + " From countries"), 1);
  const std::string first = BrowserTestEval("countries.name");
  ASSERT_EQ(BrowserTestRun("Fetch Rec 1 From countries"), 1);
  EXPECT_EQ(first, BrowserTestEval("countries.name"));
  ASSERT_EQ(BrowserTestRun("Fetch Last From countries"), 1);
  EXPECT_EQ(BrowserTestEval("countries.name + \"|\" + Str$(countries.parts)"), "Nowhere|0");
  EXPECT_EQ(Record()->rowCount, before + 3);
  ASSERT_EQ(BrowserTestRun("Select * From countries Where name = \"" + first + "\" Into pasted NoSelect"), 1);
  EXPECT_EQ(BrowserTestEval("TableInfo(pasted, 8)"), "2");
  // One Undo takes all three back (their row numbers stay taken, the rows are gone).
  EXPECT_EQ(cv::UndoOperationKind(), cv::kOperationInsert);
  ASSERT_EQ(BrowserTestRun("Run Menu Command 201"), 1);
  ASSERT_EQ(BrowserTestRun("Select * From countries Where name = \"" + first + "\" Into twice NoSelect"), 1);
  EXPECT_EQ(BrowserTestEval("TableInfo(twice, 8)"), "1");
  ASSERT_EQ(BrowserTestRun("Select * From countries Where name = \"Nowhere\" Into gone NoSelect"), 1);
  EXPECT_EQ(BrowserTestEval("TableInfo(gone, 8)"), "0");
}

// Rows copied from a browser carry their objects: Paste brings the rows back with them,
// one Undo takes both away; rows put on the clipboard as "CVte" alone paste as text does,
// and the Edit menu offers Paste for them.
TEST_F(BrowserPasteRows, CopiedRowsBringTheirObjectsAlong) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  const int before = std::stoi(BrowserTestEval("TableInfo(countries, 8)"));
  ASSERT_EQ(BrowserTestRun("Select * From countries Where RowID <= 2"), 1);
  ASSERT_EQ(BrowserTestRun("Run Menu Command 203"), 1);
  EXPECT_TRUE(cv::HasClipboardFormat(cv::kFwClipboardNamed, "CVma"));
  ASSERT_EQ(BrowserTestRun("Run Menu Command 204"), 1);
  ASSERT_EQ(BrowserTestEval("TableInfo(countries, 8)"), std::to_string(before + 2));
  for (int i = 1; i <= 2; ++i) {
    ASSERT_EQ(BrowserTestRun("Fetch Rec " + std::to_string(i) + " From countries"), 1);
    const std::string area = BrowserTestEval("Round(Area(countries.obj, \"sq km\"), 0.1)");
    const std::string name = BrowserTestEval("countries.name");
    ASSERT_EQ(BrowserTestRun("Fetch Rec " + std::to_string(before + i) + " From countries"), 1);
    EXPECT_EQ(BrowserTestEval("countries.name"), name);
    EXPECT_EQ(BrowserTestEval("Round(Area(countries.obj, \"sq km\"), 0.1)"), area) << name;
  }
  ASSERT_EQ(BrowserTestRun("Run Menu Command 201"), 1);
  ASSERT_EQ(BrowserTestRun("Select * From countries Where Obj Into shapes NoSelect"), 1);
  EXPECT_EQ(BrowserTestEval("TableInfo(shapes, 8)"), std::to_string(before));

  // Rows as "CVte" only.
  cv::EmptyFwClipboard();
  const std::string rows = "998\tSomewhere\r\n";
  cv::SetClipboardFormatData(cv::kFwClipboardNamed, "CVte", rows.c_str(), rows.size() + 1);
  cv::ActivateAppWindow(Front());
  cv::UpdateBrowserMenus(Front(), Record());
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(204), 1);
  EXPECT_STREQ(cv::GetFwMenuCommandText(204), "Paste");
  ASSERT_EQ(BrowserTestRun("Run Menu Command 204"), 1);
  ASSERT_EQ(BrowserTestRun("Fetch Last From countries"), 1);
  EXPECT_EQ(BrowserTestEval("countries.name"), "Somewhere");
  cv::EmptyFwClipboard();
}

TEST_F(BrowserPasteRows, AValueThatDoesNotReadRefusesTheWholePaste) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  const std::string before = BrowserTestEval("TableInfo(countries, 8)");
  struct Case {
    const char *text;
    const char *why;
  } cases[] = {
      {"1\tA\t1.5\t2\r\n2x\tB\t1\t1\r\n", "an integer with letters after it"},
      {"1\tA\tmany\r\n", "a float that is no number"},
      {"1\tA\t1\t2\t99/99/2001\r\n", "a date that is no date"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    FieldsSetClipboard(c.text);
    unsigned error = 0;
    EXPECT_EQ(BrowserTestRun("Run Menu Command 204", &error), 0);
    EXPECT_EQ(error, 48640u);
    EXPECT_EQ(BrowserTestEval("TableInfo(countries, 8)"), before);
  }
}

TEST_F(BrowserPasteRows, AViewOrAReadOnlyBrowserTakesNoRows) {
  ASSERT_EQ(BrowserTestRun("Select code, name From countries Where code < 5 Into few"), 1);
  ASSERT_EQ(BrowserTestRun("Browse * From few"), 1);
  FieldsSetClipboard("1\tA\r\n");
  unsigned error = 0;
  EXPECT_EQ(BrowserTestRun("Run Menu Command 204", &error), 0);
  EXPECT_EQ(error, 683u);
}

// ---- Fonts ----------------------------------------------------------------------------------

using BrowserFont = BrowserFieldsBase;

TEST_F(BrowserFont, ABiggerFontMakesTallerRowsAndIsKeptInTheWorkspace) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  cv::BrowserRecord *b = Record();
  const double rowHeight = b->rowHeight, charWidth = b->charWidth;
  const std::int32_t lastRow = b->lastRow;
  std::string text;
  ASSERT_TRUE(cv::WriteBrowserWindowStatements(Front(), &text));
  EXPECT_EQ(text.find("Font"), std::string::npos) << text;
  ASSERT_EQ(BrowserTestRun("Set Window FrontWindow() Font (\"DejaVu Sans\", 0, 20, 255)"), 1);
  EXPECT_GT(b->rowHeight, rowHeight * 1.5);
  EXPECT_GT(b->charWidth, charWidth * 1.5);
  EXPECT_LT(b->lastRow, lastRow);  // fewer rows fit
  EXPECT_EQ(b->fontColourSet, 1);
  text.clear();
  ASSERT_TRUE(cv::WriteBrowserWindowStatements(Front(), &text));
  EXPECT_NE(text.find("Set Window Frontwindow() Font (\"DejaVu Sans\",0,20,255)"), std::string::npos) << text;
  // The statements recreate the browser with the font.
  cv::CloseAllAppWindows();
  ASSERT_EQ(BrowserTestRun(text), 1) << text;
  EXPECT_EQ(Record()->font.pointSize, 20);
}

TEST_F(BrowserFont, TheTextStyleCommandChangesTheBrowsersFont) {
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  cv::BrowserRecord *b = Record();
  const double rowHeight = b->rowHeight;
  // The size field of the text style dialog.
  cv::FwDialogScript style{3200, {cv::FwType(5, "18"), cv::FwPress(1)}};
  cv::PushScriptedDialog(style);
  EXPECT_EQ(BrowserTestRun("Run Menu Command 504"), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(b->font.pointSize, 18);
  EXPECT_GT(b->rowHeight, rowHeight);
}

// ---- Menus --------------------------------------------------------------------------------

using BrowserMenus = BrowserFieldsBase;

TEST_F(BrowserMenus, TheMenusFollowTheBrowserInFront) {
  struct Case {
    const char *browse;
    const char *select;
    bool clipboardText;
    int cut, copy, paste, newRow, grid;
  } cases[] = {
      {"Browse * From countries", nullptr, false, 0, 0, 0, 1, 1},
      {"Browse * From countries", "Select * From countries Where RowID = 2", true, 1, 1, 1, 1, 1},
      // A query's browser edits (Cut and Clear its selected rows) but takes no pasted or
      // new rows: they would not be rows of the query.
      {"Browse * From few", "Select * From few Where RowID = 1", true, 1, 1, 0, 0, 1},
  };
  ASSERT_EQ(BrowserTestRun("Select code, name From countries Where code < 5 Into few NoSelect"), 1);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.browse);
    cv::CloseAllAppWindows();
    cv::ResetFwMenuState();
    ASSERT_EQ(BrowserTestRun(c.browse), 1);
    if (c.select) {
      ASSERT_EQ(BrowserTestRun(c.select), 1);
    }
    if (c.clipboardText) FieldsSetClipboard("1\tA\r\n");
    else cv::EmptyFwClipboard();
    cv::WindowEvent e{};
    e.code = cv::kEvActivate;
    e.param1 = 1;
    cv::DispatchWindowEvent(Front(), &e);
    EXPECT_EQ(cv::IsFwMenuCommandEnabled(202), c.cut);
    EXPECT_EQ(cv::IsFwMenuCommandEnabled(205), c.cut);
    EXPECT_EQ(cv::IsFwMenuCommandEnabled(203), c.copy);
    EXPECT_EQ(cv::IsFwMenuCommandEnabled(204), c.paste);
    EXPECT_EQ(cv::IsFwMenuCommandEnabled(702), c.newRow);
    EXPECT_EQ(cv::IsFwMenuCommandChecked(703), c.grid);
    EXPECT_EQ(cv::IsFwMenuGroupEnabled(1000), 0);
  }
  cv::ResetFwMenuState();
}

// ---- Shortcut menu and HotLinks -------------------------------------------------------------

using BrowserShortcutMenu = BrowserFieldsBase;

TEST_F(BrowserShortcutMenu, TheRightButtonShowsTheBrowsersMenu) {
  cv::FreeMenus();
  cv::ResetFwMenuState();
  cv::BuildShortcutMenus();
  ASSERT_EQ(BrowserTestRun("Browse * From countries"), 1);
  ASSERT_EQ(BrowserTestRun("Select * From countries Where RowID = 3"), 1);
  cv::BrowserRecord *b = Record();
  const int x = static_cast<int>((b->columnX[1] + b->columnX[2]) / 2);
  const int y = b->grid.y1 + static_cast<int>(b->rowHeight / 2);
  FieldsMouse(Front(), cv::kEvMouseDown, x, y, 1);
  EXPECT_EQ(cv::CurrentShortcutMenu(), 18u);
  EXPECT_FALSE(cv::IsCellEditOpen(b)) << "the right button edits no cell";
  // The middle button shows nothing.
  cv::ShowShortcutMenu(0);
  FieldsMouse(Front(), cv::kEvMouseDown, x, y, 2);
  EXPECT_EQ(cv::CurrentShortcutMenu(), 0u);
  EXPECT_FALSE(cv::IsCellEditOpen(b));
  cv::FreeMenus();
  cv::ResetFwMenuState();
}

using BrowserHotlinks = BrowserFieldsBase;

TEST_F(BrowserHotlinks, TheHotlinkToolOpensWhatTheColumnsHotlinkGives) {
  cv::HotlinkLaunchHooks hooks;
  hooks.openTarget = FieldsOpener;
  hooks.recordLaunch = cv::SetHotlinkCommandInfo;
  cv::SetHotlinkLaunchHooks(hooks);
  g_fieldsOpened.clear();
  const std::vector<std::string> statements = {
      "Metadata Table countries SetKey \"\\ActiveObject\\Expr\" To \"\"\"http://example.org/\"\" + name\"",
      "Metadata Table countries SetKey \"\\ActiveObject\\Mode\" To \"HOTLINK_MODE_OBJ\"",
      "Metadata Table countries SetKey \"\\ActiveObject\\Relative\" To \"FALSE\"",
      "Metadata Table countries SetKey \"\\ActiveObject1\\Expr\" To \"name\"",
      "Metadata Table countries SetKey \"\\ActiveObject1\\Mode\" To \"HOTLINK_MODE_OBJ\"",
      "Metadata Table countries SetKey \"\\ActiveObject1\\Relative\" To \"FALSE\"",
  };
  for (const std::string &s : statements) ASSERT_EQ(BrowserTestRun(s), 1) << s;
  // The column of the first HotLink's expression, and the first of two columns that show
  // the second one's.
  ASSERT_EQ(BrowserTestRun("Browse code, \"http://example.org/\" + name \"Link\", name, name \"Again\" From countries"), 1);
  cv::BrowserRecord *b = Record();
  EXPECT_EQ(cv::BrowserColumnHasHotlink(b, 0), 0);
  EXPECT_EQ(cv::BrowserColumnHasHotlink(b, 1), 1);
  EXPECT_EQ(cv::BrowserColumnHasHotlink(b, 2), 1);
  EXPECT_EQ(cv::BrowserColumnHasHotlink(b, 3), 0);
  ASSERT_EQ(BrowserTestRun("Fetch Rec 2 From countries"), 1);
  const std::string name = BrowserTestEval("countries.name");
  const int saved = cv::GetCurrentMapTool();
  cv::SetCurrentMapToolQuiet(cv::kToolHotlink);
  const int x = static_cast<int>((b->columnX[1] + b->columnX[2]) / 2);
  const int y = b->grid.y1 + static_cast<int>(1.5 * b->rowHeight);
  cv::PushScriptedAnswer(0);  // open it
  FieldsMouse(Front(), cv::kEvMouseDown, x, y, 0);
  // A cell of a column without a HotLink opens nothing and starts no edit.
  const int x0 = static_cast<int>((b->columnX[0] + b->columnX[1]) / 2);
  FieldsMouse(Front(), cv::kEvMouseDown, x0, y, 0);
  cv::SetCurrentMapToolQuiet(saved);
  cv::SetHotlinkLaunchHooks(cv::HotlinkLaunchHooks{});
  EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u);
  EXPECT_EQ(g_fieldsOpened, std::vector<std::string>{"http://example.org/" + name});
  // Programs are told of the launch: the browser, the table, the row and no layer (-1).
  EXPECT_EQ(BrowserTestEval("CommandInfo(17) = FrontWindow()"), "T");
  EXPECT_EQ(BrowserTestEval("CommandInfo(18) + \"|\" + Str$(CommandInfo(19)) + \"|\" + Str$(CommandInfo(20)) + \"|\" + CommandInfo(21)"),
            "countries|2|-1|http://example.org/" + name);
  EXPECT_FALSE(cv::IsCellEditOpen(b));
  // A column moved takes its HotLink along.
  ASSERT_EQ(cv::MoveBrowserColumn(Front(), b, 1, 3), 1);
  EXPECT_EQ(cv::BrowserColumnHasHotlink(b, 3), 1);
  EXPECT_EQ(cv::BrowserColumnHasHotlink(b, 1), 1);  // the "name" column came to 1
}

}  // namespace
