// The shell's menu commands reached by Run Menu Command: each preference dialog, the About
// box and the recent files open as from the menu; a map's previous view goes back; an id
// whose work is not built fails with a message naming the command.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app_support.h"
#include "settings/default_directories.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/lexaform_window.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "preference_dialogs/preference_dialogs.h"
#include "settings/preferences.h"
#include "app/product_links.h"
#include "app/recent_files_menu.h"
#include "menus/menu_records.h"
#include "tables/edits/row_edit.h"
#include "windows/tool_windows/tool_windows.h"
#include "render/symbols.h"
#include "foundation/message_ids.h"
#include "statement_support.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "platform/framework/fw_dialogs.h"

namespace {
namespace shell_menu_commands_test {

using cvtest::RunText;

std::string Errors() {
  std::string out;
  for (const auto &e : cvtest::PostedErrors()) out += std::to_string(e.id) + " " + e.arg1 + "; ";
  return out;
}

class ShellMenuCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::AllocPreferences();
    cv::ClearErrors();
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearRecentFiles();
    cv::FreePreferences();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
};

// Each command opens its own dialog (the script names the dialog it expects, and is used
// only when that one opens); cancelling it is a command that ran.
TEST_F(ShellMenuCommands, PreferenceDialogsAndAboutOpenFromTheirCommands) {
  const struct {
    long command;
    unsigned dialog;
  } cases[] = {
      {208, cv::kPrefsHubDialog},      {210, cv::kGeneralPrefsDialog}, {211, cv::kSystemPrefsDialog},
      {212, cv::kMapPrefsDialog},      {213, cv::kFindPrefsDialog},    {214, 4150},
      {215, cv::kLegendPrefsDialog},   {216, cv::kOutputPrefsDialog},  {218, cv::kStylePrefsDialog},
      {219, cv::kMapChoicePrefsDialog}, {220, cv::kWebServicePrefsDialog},
      {221, cv::kLayoutPrefsDialog},   {1205, cv::kAboutDialog},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.command);
    cv::PushScriptedDialog({c.dialog, {cv::FwKey(cv::kFwKeyEsc)}});
    EXPECT_EQ(RunText("Run Menu Command " + std::to_string(c.command)), 1) << Errors();
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "the command's dialog did not open";
    cv::ClearScriptedDialogs();
    cv::ClearErrors();
  }
}

// The general preferences' units are in force as soon as the dialog's OK stored them.
TEST_F(ShellMenuCommands, GeneralPreferencesPutTheirUnitsInForce) {
  ASSERT_EQ(RunText("Set Distance Units \"mi\""), 1) << Errors();
  unsigned char km[2] = {1, 0};
  // The dialog's OK stores what it holds; the record is changed under it as its combo would.
  ASSERT_EQ(cv::SetPreference(km, cv::kPrefGeneral, 3808, 2), 1);
  ASSERT_EQ(RunText("Set Distance Units \"mi\""), 1);
  cv::PushScriptedDialog({cv::kGeneralPrefsDialog, {cv::FwPress(1)}});
  ASSERT_EQ(RunText("Run Menu Command 210"), 1) << Errors();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(cv::GetCurrentUnits(cv::kCurrentDistanceUnits), 1);
}

TEST_F(ShellMenuCommands, RecentFilesOpenByTheirCommands) {
  const std::string tab =
      cvtest::CopyFixtureTable("world/places", cvtest::FreshFolder("recent-places"));
  cv::ClearRecentFiles();
  ASSERT_EQ(cv::AddRecentFile(tab.c_str(), 1, 0, cv::kRecentTable), 1);
  EXPECT_EQ(RunText("Run Menu Command 150"), 1) << Errors();
  EXPECT_NE(cv::FindTable("places"), nullptr);
  // An entry the list does not hold opens nothing.
  EXPECT_EQ(RunText("Run Menu Command 159"), 0);
}

TEST_F(ShellMenuCommands, PreviousViewGoesBackAndForth) {
  cv::SetScreenResolution(96, 96);
  cv::InitFonts();
  ASSERT_EQ(RunText("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\""), 1) << Errors();
  ASSERT_EQ(RunText("Map From countries"), 1) << Errors();
  cv::FwObject window = cv::GetTopWindowOfType(cv::kWinMap);
  cv::MapWindowRecord *map = cv::GetMapRecord(window);
  ASSERT_NE(map, nullptr);
  // No previous view yet: the command leaves the view alone.
  const cv::DblRect first = map->view;
  EXPECT_EQ(RunText("Run Menu Command 806"), 1) << Errors();
  EXPECT_EQ(map->view.x1, first.x1);
  ASSERT_EQ(RunText("Set Map Center (2.35, 48.85) Zoom 500 Units \"km\""), 1) << Errors();
  const cv::DblRect zoomed = map->view;
  const double zoomedWidth = zoomed.x2 - zoomed.x1;
  ASSERT_LT(zoomedWidth, 50);
  // Back to the whole world (as wide as the window shows it), then to the zoom again.
  EXPECT_EQ(RunText("Run Menu Command 806"), 1) << Errors();
  EXPECT_GE(map->view.x2 - map->view.x1, 360);
  EXPECT_EQ(RunText("Run Menu Command 806"), 1) << Errors();
  EXPECT_NEAR(map->view.x1, zoomed.x1, 1e-6 * zoomedWidth);
  EXPECT_NEAR(map->view.x2, zoomed.x2, 1e-6 * zoomedWidth);
}

// The Window menu's Tile, Cascade and Arrange Icons place the document windows.
TEST_F(ShellMenuCommands, WindowMenuTilesCascadesAndArrangesIcons) {
  cv::SetScreenResolution(96, 96);
  cv::InitFonts();
  ASSERT_EQ(RunText("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\" As states"), 1) << Errors();
  ASSERT_EQ(RunText("Browse * From states"), 1) << Errors();
  const cv::FwObject first = cv::GetFrontWindow();
  ASSERT_EQ(RunText("Browse * From states"), 1) << Errors();
  const cv::FwObject second = cv::GetFrontWindow();
  ASSERT_NE(first, second);
  int a[4];
  cv::GetDocumentArea(a);
  const int middle = (a[0] + a[2]) / 2;
  auto rect = [](cv::FwObject w) {
    int r[4];
    cv::GetWinOuterRect(w, r);
    return std::vector<int>(r, r + 4);
  };

  // Tile: two windows side by side over the whole area.
  ASSERT_EQ(RunText("Run Menu Command 612"), 1) << Errors();
  std::vector<std::vector<int>> tiled = {rect(first), rect(second)};
  std::sort(tiled.begin(), tiled.end());
  EXPECT_EQ(tiled[0], (std::vector<int>{a[0], a[1], middle, a[3]}));
  EXPECT_EQ(tiled[1], (std::vector<int>{middle, a[1], a[2], a[3]}));

  // Cascade: one behind the other, the front window last, each half the area.
  ASSERT_EQ(RunText("Run Menu Command 611"), 1) << Errors();
  const std::vector<int> back = rect(first), front = rect(second);
  EXPECT_EQ(back[0], a[0]);
  EXPECT_EQ(back[1], a[1]);
  EXPECT_GT(front[0], back[0]);
  EXPECT_GT(front[1], back[1]);
  EXPECT_EQ(front[2] - front[0], back[2] - back[0]);
  EXPECT_EQ(back[2] - back[0], middle - a[0]);

  // Arrange Icons: the minimised window goes to the bottom left corner; the other stays.
  ASSERT_EQ(RunText("Set Window " + std::to_string(static_cast<long>(first)) + " Min"), 1) << Errors();
  ASSERT_EQ(RunText("Run Menu Command 613"), 1) << Errors();
  EXPECT_EQ(rect(first), (std::vector<int>{a[0], a[3] - cv::kMinimisedIconHeight, a[0] + cv::kMinimisedIconWidth, a[3]}));
  EXPECT_EQ(rect(second), front);
  // Restored, it comes back where it was.
  ASSERT_EQ(RunText("Set Window " + std::to_string(static_cast<long>(first)) + " Restore"), 1) << Errors();
  EXPECT_EQ(rect(first), back);
}

// Select All with a map in front selects every row of its first selectable layer.
TEST_F(ShellMenuCommands, SelectAllFromAMapSelectsItsLayersRows) {
  cv::SetScreenResolution(96, 96);
  cv::InitFonts();
  ASSERT_EQ(RunText("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\" As states"), 1) << Errors();
  ASSERT_EQ(RunText("Map From states"), 1) << Errors();
  ASSERT_EQ(RunText("Run Menu Command 303"), 1) << Errors();
  cvtest::TakeShownMessages();
  ASSERT_EQ(RunText("Note Str$(SelectionInfo(3)) + \"/\" + Str$(TableInfo(states, 8)) + \" \" + SelectionInfo(1)"), 1)
      << Errors();
  EXPECT_EQ(cvtest::TakeShownMessages(), "56/56 states");
}

// The map commands of the selection's layer, the editing target and Clone View.
TEST_F(ShellMenuCommands, MapCommandsOfTheSelectionsLayer) {
  cv::SetScreenResolution(96, 96);
  cv::InitFonts();
  const std::string states = cvtest::CopyFixtureTable("us/states", cvtest::FreshFolder("map_selection_commands"));
  ASSERT_EQ(RunText("Open Table \"" + states + "\" As states"), 1) << Errors();
  ASSERT_EQ(RunText("Map From states"), 1) << Errors();
  const cv::FwObject window = cv::GetFrontWindow();
  cv::MapWindowRecord *map = cv::GetMapRecord(window);
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(RunText("Set Map Zoom 10 Units \"mi\""), 1) << Errors();
  const double narrow = map->view.x2 - map->view.x1;
  ASSERT_EQ(RunText("Select * From states Where RowID = 1"), 1) << Errors();
  // Zoom to the selection's layer: the whole of it.
  ASSERT_EQ(RunText("Run Menu Command 819"), 1) << Errors();
  EXPECT_GT(map->view.x2 - map->view.x1, 100 * narrow);
  // Make it editable.
  ASSERT_EQ(RunText("Run Menu Command 821"), 1) << Errors();
  const cv::LayerRecord *editable = cv::GetEditableLayer(window, map);
  ASSERT_NE(editable, nullptr);
  EXPECT_EQ(editable->table, cv::FindTable("states"));
  // Browse the selection's table: all its rows.
  ASSERT_EQ(RunText("Run Menu Command 820"), 1) << Errors();
  cvtest::TakeShownMessages();
  ASSERT_EQ(RunText("Note Str$(SelectionInfo(3))"), 1) << Errors();
  EXPECT_EQ(cvtest::TakeShownMessages(), "56");
  // The selected rows become the editing target, then stops being one.
  ASSERT_EQ(RunText("Run Menu Command 1610"), 1) << Errors();
  EXPECT_NE(cv::GetEditTargetTable(), nullptr);
  ASSERT_EQ(RunText("Run Menu Command 1611"), 1) << Errors();
  EXPECT_EQ(cv::GetEditTargetTable(), nullptr);
  // Clone View: a second map of the same statement.
  ASSERT_EQ(RunText("Set Window " + std::to_string(static_cast<long>(window)) + " Front"), 1) << Errors();
  ASSERT_EQ(RunText("Run Menu Command 811"), 1) << Errors();
  cv::FwObject clone = cv::GetFrontWindow();
  EXPECT_NE(clone, window);
  EXPECT_NE(cv::GetMapRecord(clone), nullptr);
}

// Show/Hide Theme Legend Window shows the window and hides it again, its check mark following.
TEST_F(ShellMenuCommands, TheThemeLegendCommandShowsAndHidesTheWindow) {
  for (const char *shown : {"T", "F", "T"}) {
    SCOPED_TRACE(shown);
    ASSERT_EQ(RunText("Run Menu Command 606"), 1) << Errors();
    const cv::FwObject legend = cv::GetSingleWindow(cv::kSingleThemeLegend);
    ASSERT_NE(legend, 0);
    EXPECT_EQ(cv::IsWindowShown(legend) ? "T" : "F", std::string(shown));
    EXPECT_EQ(cv::IsMenuCommandChecked(606) ? "T" : "F", std::string(shown));
  }
}

std::vector<std::string> g_echoed;
void NoteEcho(const char *text) { g_echoed.push_back(text ? text : ""); }

// The menu commands that are statements show them in the statement window, as every other
// such command does: Close All, the theme legend window, the status bar.
TEST_F(ShellMenuCommands, CommandsThatRunAStatementEchoIt) {
  const struct {
    int command;
    std::string echoed;
  } cases[] = {
      {104, "Close All Interactive"},
      {606, "Open Window Legend"},
      {606, "Close Window Legend"},
  };
  const cv::StatementEchoSink previous = cv::SetStatementEchoSink(NoteEcho);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.command);
    g_echoed.clear();
    ASSERT_EQ(RunText("Run Menu Command " + std::to_string(c.command)), 1) << Errors();
    EXPECT_EQ(g_echoed, std::vector<std::string>{c.echoed});
  }
  // The status bar's command says which way it went.
  for (int i = 0; i < 2; ++i) {
    g_echoed.clear();
    const bool shown = cv::IsStatusBarShown();
    ASSERT_EQ(RunText("Run Menu Command 616"), 1) << Errors();
    EXPECT_EQ(g_echoed, std::vector<std::string>{shown ? "StatusBar Hide" : "StatusBar Show"});
  }
  cv::SetStatementEchoSink(previous);
}

// Show/Hide Lexaform Window opens the statement window and closes it again.
TEST_F(ShellMenuCommands, TheLexaformCommandOpensAndClosesTheStatementWindow) {
  const bool before = cv::GetLexaformWindow() != 0;
  for (bool open : {!before, before, !before}) {
    SCOPED_TRACE(open);
    ASSERT_EQ(RunText("Run Menu Command 608"), 1) << Errors();
    EXPECT_EQ(cv::GetLexaformWindow() != 0, open);
    EXPECT_EQ(cv::IsMenuCommandChecked(608) != 0, open);
  }
  if ((cv::GetLexaformWindow() != 0) != before) RunText("Run Menu Command 608");
}

// Save Workspace through the launcher: the file chosen in its dialog is written whole, and
// opens the same tables again.
TEST(ShellMenuCommandsLauncher, SaveWorkspaceWritesTheFileChosen) {
  const std::string dir = cvtest::FreshFolder("save_workspace_command");
  const std::string env = "XDG_CONFIG_HOME='" + dir + "/config' XDG_DATA_HOME='" + dir + "/data' XDG_CACHE_HOME='" +
                          dir + "/cache'";
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string workspace = dir + "/chosen.wor", answers = dir + "/answers.txt";
  cvtest::WriteWhole(answers, "dialog 2582\ntype 1152 \"" + workspace + "\"\nok\n");
  auto r = apptest::RunLauncher("--answers '" + answers + "'",
                                "Open Table \"" + states + "\" As states\nRun Menu Command 109\n", env);
  EXPECT_EQ(r.err, "");
  std::ifstream in(workspace);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("!Workspace"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("states"), std::string::npos) << text.str();
  r = apptest::RunLauncher("", "Run Application \"" + workspace + "\"\nPrint NumTables()\n", env);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "1\n");
}

// A command whose work is not part of this build names the command, not the statement.
TEST_F(ShellMenuCommands, CommandsNotBuiltSayWhichCommand) {
  for (long id : {9999L, 2301L}) {
    SCOPED_TRACE(id);
    cv::ClearErrors();
    EXPECT_EQ(RunText("Run Menu Command " + std::to_string(id)), 0);
    const auto &errors = cvtest::PostedErrors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().id, cv::kMsgMenuCommandNotAvailable);
    EXPECT_EQ(errors.back().arg1, std::to_string(id));
  }
}

}  // namespace shell_menu_commands_test
}  // namespace
