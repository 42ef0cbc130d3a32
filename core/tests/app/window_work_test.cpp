// Work shown in windows that closing would lose, and the keep-open flag of Close All:
// a map with objects drawn into its cosmetic layer warns (dialog 3622) before Close All
// Interactive, Close Table Interactive of its last table and Close Window Interactive;
// Cancel keeps the tables and the window, Continue goes on; the preference switches the
// warning off; a statement window with text warns about nothing. The Close All menu
// command leaves the tables marked keep-open open.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/app.h"
#include "byte_order.h"
#include "app/close_prompts.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/lexaform_window.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "settings/preferences.h"
#include "language/statements/statement_files.h"
#include "render/symbols.h"
#include "statement_support.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "platform/framework/fw_dialogs.h"

namespace {
namespace window_work_test {

using cvtest::RunText;

std::string Errors() {
  std::string out;
  for (const auto &e : cvtest::PostedErrors()) out += std::to_string(e.id) + " " + e.arg1 + "; ";
  return out;
}

cv::FwObject FrontMap() { return cv::GetTopWindowOfType(cv::kWinMap); }

class WindowWork : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::AllocPreferences();
    cv::SetScreenResolution(96, 96);
    cv::InitFonts();
    for (const char *t : {"world/countries.tab", "world/places.tab"})
      ASSERT_EQ(RunText("Open Table \"" + cvtest::FixturePath(t) + "\""), 1) << Errors();
  }
  void TearDown() override {
    cv::ClearScriptedDialogs();
    cv::SetCloseAllFlag(0);
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::FreePreferences();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  // A map of countries (and places when asked) with a point drawn into its cosmetic layer.
  void MapWithDrawnPoint(bool places = false, bool point = true) {
    ASSERT_EQ(RunText(std::string("Map From ") + (places ? "places, " : "") + "countries"), 1) << Errors();
    if (point) {
      ASSERT_EQ(RunText("Create Point Into Window FrontWindow() (2.35, 48.85)"), 1) << Errors();
    }
  }
  static void WarningAnswer(int button) {
    cv::PushScriptedDialog({cv::kDialogWorkLoss, {cv::FwPress(button)}});
  }
};

TEST_F(WindowWork, CloseAllWarnsAboutCosmeticObjectsFirst) {
  struct Case {
    bool point;
    int preference;   // section 4 at 46
    int button;       // 0: no warning expected
    bool closed;
  } cases[] = {
      {true, 1, 2, false},    // Cancel: every table and the map stay
      {true, 1, 4, true},     // Continue
      {false, 1, 0, true},    // nothing drawn: nothing to warn about
      {true, 0, 0, true},     // the warning switched off
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.point << c.preference << c.button);
    unsigned char flag[2];
    cv::PutU16(flag, static_cast<std::uint16_t>(c.preference));
    ASSERT_EQ(cv::SetPreference(flag, cv::kPrefMap, 46, 2), 1);
    MapWithDrawnPoint(false, c.point);
    EXPECT_EQ(cv::MapWorkAtRisk(nullptr), c.point && c.preference ? 1 : 0);
    if (c.button) WarningAnswer(c.button);
    EXPECT_EQ(RunText("Close All Interactive"), 1) << Errors();
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(cv::FindTable("countries") == nullptr, c.closed);
    EXPECT_EQ(FrontMap() == 0, c.closed);
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    for (const char *t : {"world/countries.tab", "world/places.tab"})
      ASSERT_EQ(RunText("Open Table \"" + cvtest::FixturePath(t) + "\""), 1) << Errors();
  }
}

// A theme made in the session is work only a workspace keeps, as the warning's text says:
// Close All Interactive, Close Table Interactive of its table and Close Window Interactive
// of its map warn before it goes; one that a workspace made again, or with the
// preference of section 4 at 50 off, goes without a word.
TEST_F(WindowWork, ClosingWarnsAboutAThemeNoWorkspaceMade) {
  const std::string workspace = cvtest::FreshFolder("theme_workspace") + "/themed.wor";
  {
    std::ofstream out(workspace);
    out << "!Workspace\n!Version 400\n!Charset WindowsLatin1\nMap From countries\n"
           "shade 1 with area_deg ranges apply all use color Brush (2,16711680,16777215)\n"
           "  0 : 100 Brush (2,12632256,16777215) Pen (1,2,0) ,\n"
           "  100 : 10000 Brush (2,16711680,16777215) Pen (1,2,0)\n";
  }
  struct Case {
    const char *what;
    bool fromWorkspace;
    int preference;        // section 4 at 50
    const char *close;     // the statement; "%w" stands for the map's id
    int button;            // 0: no warning expected
    bool closed;
  } cases[] = {
      {"Close All, Cancel", false, 1, "Close All Interactive", 2, false},
      {"Close All, Continue", false, 1, "Close All Interactive", 4, true},
      {"Close Table, Cancel", false, 1, "Close Table countries Interactive", 2, false},
      {"Close Window, Cancel", false, 1, "Close Window %w Interactive", 2, false},
      {"Close Window, Continue", false, 1, "Close Window %w Interactive", 4, true},
      {"made by a workspace", true, 1, "Close All Interactive", 0, true},
      {"warning off", false, 0, "Close All Interactive", 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    unsigned char flag[2];
    cv::PutU16(flag, static_cast<std::uint16_t>(c.preference));
    ASSERT_EQ(cv::SetPreference(flag, cv::kPrefMap, 50, 2), 1);
    if (c.fromWorkspace) {
      ASSERT_EQ(RunText("Run Application \"" + workspace + "\""), 1) << Errors();
    } else {
      MapWithDrawnPoint(false, false);
      ASSERT_EQ(RunText("Shade Window FrontWindow() countries With area_deg Ranges 0 : 100 Brush (2,255,16777215), "
                        "100 : 10000 Brush (2,16711680,16777215)"),
                1)
          << Errors();
    }
    const cv::FwObject map = FrontMap();
    ASSERT_NE(map, 0);
    EXPECT_EQ(cv::MapWorkAtRisk(nullptr), !c.fromWorkspace && c.preference ? 1 : 0);
    std::string close = c.close;
    if (close.find("%w") != std::string::npos)
      close.replace(close.find("%w"), 2, std::to_string(static_cast<long long>(map)));
    if (c.button) WarningAnswer(c.button);
    EXPECT_EQ(RunText(close), 1) << Errors();
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(!cv::IsWindowInList(map), c.closed);
    cv::ClearScriptedDialogs();
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    for (const char *t : {"world/countries.tab", "world/places.tab"})
      ASSERT_EQ(RunText("Open Table \"" + cvtest::FixturePath(t) + "\""), 1) << Errors();
  }
  unsigned char on[2] = {1, 0};
  cv::SetPreference(on, cv::kPrefMap, 50, 2);
}

// The exit that saves the exit workspace keeps the drawn objects only through a workspace
// writer: without one it warns as Close All Interactive does.
int WriteNoWorkspace(const char *) { return 1; }

TEST_F(WindowWork, TheExitWarnsUnlessAWorkspaceWriterKeepsTheDrawnObjects) {
  unsigned char saveAtExit[2] = {1, 0};
  ASSERT_EQ(cv::SetPreference(saveAtExit, cv::kPrefGeneral, 6, 2), 1);
  MapWithDrawnPoint();
  const cv::AppHooks saved = cv::GetAppHooks();
  const struct {
    int (*writer)(const char *);
    int expected;  // of the confirmation: 0 the user's Cancel stops the exit
    std::size_t dialogsLeft;
  } cases[] = {{nullptr, 0, 0u}, {&WriteNoWorkspace, 1, 1u}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.writer != nullptr);
    cv::AppHooks hooks = saved;
    hooks.writeWorkspace = c.writer;
    cv::SetAppHooks(hooks);
    WarningAnswer(2);
    cv::SetExitGuard(1);
    EXPECT_EQ(cv::ConfirmCloseWithUnsavedWork(), c.expected);
    cv::SetExitGuard(0);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), c.dialogsLeft);
    cv::ClearScriptedDialogs();
  }
  cv::SetAppHooks(saved);
}

// Closing one table warns only when it is the last table that keeps the map open.
TEST_F(WindowWork, CloseTableWarnsWhenItsMapWouldGoWithIt) {
  unsigned char flag[2];
  cv::PutU16(flag, 1);  // the warning on, whatever an earlier run left in the settings
  ASSERT_EQ(cv::SetPreference(flag, cv::kPrefMap, 46, 2), 1);
  MapWithDrawnPoint(true);
  EXPECT_EQ(RunText("Close Table countries Interactive"), 1) << Errors();   // places keeps the map
  EXPECT_EQ(cv::FindTable("countries"), nullptr);
  ASSERT_NE(FrontMap(), 0);
  WarningAnswer(2);
  EXPECT_EQ(RunText("Close Table places Interactive"), 1) << Errors();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_NE(cv::FindTable("places"), nullptr);
  EXPECT_NE(FrontMap(), 0);
  WarningAnswer(4);
  EXPECT_EQ(RunText("Close Table places Interactive"), 1) << Errors();
  EXPECT_EQ(cv::FindTable("places"), nullptr);
}

TEST_F(WindowWork, CloseWindowInteractiveAsksBeforeTheDrawnObjectsGo) {
  MapWithDrawnPoint();
  const cv::FwObject map = FrontMap();
  const std::string id = std::to_string(static_cast<long long>(map));
  WarningAnswer(2);
  EXPECT_EQ(RunText("Close Window " + id + " Interactive"), 1) << Errors();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_TRUE(cv::IsWindowInList(map));
  WarningAnswer(4);
  EXPECT_EQ(RunText("Close Window " + id + " Interactive"), 1) << Errors();
  EXPECT_FALSE(cv::IsWindowInList(map));
  // Without Interactive a program closes the window without a question.
  MapWithDrawnPoint();
  const cv::FwObject second = FrontMap();
  EXPECT_EQ(RunText("Close Window " + std::to_string(static_cast<long long>(second))), 1) << Errors();
  EXPECT_FALSE(cv::IsWindowInList(second));
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
}

// The statement window's text is no work a workspace would keep: closing everything with
// it open and full of lines asks nothing.
TEST_F(WindowWork, TheStatementWindowWarnsAboutNothing) {
  cv::ShowLexaformWindow(1);
  ASSERT_NE(cv::GetLexaformWindow(), 0);
  cv::AppendLexaformWindowText("Print 1+2");
  EXPECT_EQ(cv::MapWorkAtRisk(nullptr), 0);
  EXPECT_EQ(RunText("Close All Interactive"), 1) << Errors();
  EXPECT_EQ(cv::FindTable("countries"), nullptr);
  cv::ShowLexaformWindow(0);
}

// The Close All menu command leaves the tables marked keep-open open; the Close All
// statement on its own (flag clear) closes them too, and the flag is cleared after it.
TEST_F(WindowWork, TheCloseAllMenuCommandKeepsTablesMarkedKeepOpen) {
  cv::FindTable("places")->keepOpen = 1;
  EXPECT_EQ(RunText("Run Menu Command 104"), 1) << Errors();
  EXPECT_EQ(cv::FindTable("countries"), nullptr);
  ASSERT_NE(cv::FindTable("places"), nullptr);
  EXPECT_EQ(cv::GetCloseAllFlag(), 0);
  EXPECT_EQ(RunText("Close All"), 1) << Errors();
  EXPECT_EQ(cv::FindTable("places"), nullptr);
  // Other menu commands still reach what handled them before.
  cvtest::PostedErrors();
  EXPECT_EQ(RunText("Run Menu Command 99999"), 0);
}

}  // namespace window_work_test
}  // namespace
