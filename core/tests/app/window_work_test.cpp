// Work shown in windows that closing would lose, and the keep-open flag of Close All:
// a map with objects drawn into its cosmetic layer warns (dialog 3622) before Close All
// Interactive, Close Table Interactive of its last table and Close Window Interactive;
// Cancel keeps the tables and the window, Continue goes on; the preference switches the
// warning off; a statement window with text warns about nothing. The Close All menu
// command leaves the tables marked keep-open open.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "byte_order.h"
#include "app/close_prompts.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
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
    OpenWorld();
  }
  static void OpenWorld() {
    for (const char *t : {"world/countries.tab", "world/places.tab"})
      ASSERT_EQ(RunText("Open Table \"" + cvtest::FixturePath(t) + "\""), 1) << Errors();
  }
  // Each case starts again from the two tables open and nothing else.
  static void StartAgain() {
    cv::ClearScriptedDialogs();
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    OpenWorld();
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
    StartAgain();
  }
}

// No Create statement carries Z or M values: cosmetic objects holding them are written
// flat, so Save Workspace says so once, and the workspace does not count them as kept:
// closing still warns (scripts/make_zm_points_fixture.sh, points ogrinfo reads as
// POINT ZM (10 20 5 7) and (11 21 6 8)).
TEST_F(WindowWork, DrawnObjectsWithHeightsAreNotTakenAsSaved) {
  const std::string folder = cvtest::FreshFolder("drawn_heights");
  for (const char *ext : {".shp", ".shx", ".dbf", ".prj"})
    cvtest::WriteWhole(folder + "/heights" + ext,
                       cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/tests/app/data/zm_points/heights" + ext));
  ASSERT_EQ(RunText("Register Table \"" + folder + "/heights.shp\" Type \"SHAPEFILE\" Charset \"WindowsLatin1\" "
                    "CoordSys Auto"), 1) << Errors();
  ASSERT_EQ(RunText("Open Table \"" + folder + "/heights.TAB\""), 1) << Errors();
  ASSERT_EQ(RunText("Map From heights"), 1) << Errors();
  const cv::FwObject map = FrontMap();
  const cv::TableRecord *cosmetic = cv::GetMapCosmeticTable(cv::GetMapRecord(map));
  ASSERT_NE(cosmetic, nullptr);
  const std::string layer = cosmetic->name;
  ASSERT_EQ(RunText("Set Map Layer 0 Editable"), 1) << Errors();
  ASSERT_EQ(RunText("Insert Into " + layer + " (Obj) Select Obj From heights"), 1) << Errors();
  ASSERT_EQ(RunText("Fetch First From " + layer), 1) << Errors();
  EXPECT_EQ(cvtest::EvalValue("ObjectGeography(" + layer + ".obj, 8)"), "5");
  cv::ClearErrors();
  ASSERT_EQ(RunText("Save Workspace As \"" + folder + "/heights.wor\""), 1) << Errors();
  int warnings = 0;
  for (const auto &e : cvtest::PostedErrors()) warnings += e.id == cv::kMsgMapCosmeticHeightsNotKept;
  EXPECT_EQ(warnings, 1) << Errors();
  const std::string text = cvtest::ReadWhole(folder + "/heights.wor");
  EXPECT_NE(text.find("Create Point (10,20)"), std::string::npos) << text;
  EXPECT_NE(text.find("Create Point (11,21)"), std::string::npos) << text;
  WarningAnswer(2);
  EXPECT_EQ(RunText("Close Window " + std::to_string(static_cast<long long>(map)) + " Interactive"), 1) << Errors();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_TRUE(cv::IsWindowInList(map));
}

// A theme made in the session is work only a workspace keeps, as the warning's text says:
// Close All Interactive, Close Table Interactive of its table and Close Window Interactive
// of its map warn before it goes; one that a workspace made again, one a workspace saved
// since holds (until it is changed again), or with the preference of section 4 at 50 off,
// goes without a word.
TEST_F(WindowWork, ClosingWarnsAboutAThemeNoWorkspaceMade) {
  const std::string workspace = cvtest::FreshFolder("theme_workspace") + "/themed.wor";
  {
    std::ofstream out(workspace);
    out << "!Workspace\n!Version 400\n!Charset WindowsLatin1\nMap From countries\n"
           "shade 1 with area_deg ranges apply all use color Brush (2,16711680,16777215)\n"
           "  0 : 100 Brush (2,12632256,16777215) Pen (1,2,0) ,\n"
           "  100 : 10000 Brush (2,16711680,16777215) Pen (1,2,0)\n";
  }
  const std::string saved = cvtest::FreshFolder("theme_saved") + "/saved.wor";
  const std::string shade =
      "Shade Window FrontWindow() countries With area_deg Ranges 0 : 100 Brush (2,255,16777215), "
      "100 : 10000 Brush (2,16711680,16777215)";
  enum Made { kSession, kByWorkspace, kSavedSince, kChangedAfterSave };
  struct Case {
    const char *what;
    Made made;
    int preference;        // section 4 at 50
    const char *close;     // the statement; "%w" stands for the map's id
    int button;            // 0: no warning expected
    bool closed;
  } cases[] = {
      {"Close All, Cancel", kSession, 1, "Close All Interactive", 2, false},
      {"Close All, Continue", kSession, 1, "Close All Interactive", 4, true},
      {"Close Table, Cancel", kSession, 1, "Close Table countries Interactive", 2, false},
      {"Close Window, Cancel", kSession, 1, "Close Window %w Interactive", 2, false},
      {"Close Window, Continue", kSession, 1, "Close Window %w Interactive", 4, true},
      {"made by a workspace", kByWorkspace, 1, "Close All Interactive", 0, true},
      {"warning off", kSession, 0, "Close All Interactive", 0, true},
      {"saved in a workspace, Close All", kSavedSince, 1, "Close All Interactive", 0, true},
      {"saved in a workspace, Close Table", kSavedSince, 1, "Close Table countries Interactive", 0, true},
      {"saved in a workspace, Close Window", kSavedSince, 1, "Close Window %w Interactive", 0, true},
      {"shaded again after the save", kChangedAfterSave, 1, "Close All Interactive", 2, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    unsigned char flag[2];
    cv::PutU16(flag, static_cast<std::uint16_t>(c.preference));
    ASSERT_EQ(cv::SetPreference(flag, cv::kPrefMap, 50, 2), 1);
    if (c.made == kByWorkspace) {
      ASSERT_EQ(RunText("Run Application \"" + workspace + "\""), 1) << Errors();
    } else {
      MapWithDrawnPoint(false, false);
      ASSERT_EQ(RunText(shade), 1) << Errors();
      if (c.made != kSession) {
        ASSERT_EQ(RunText("Save Workspace As \"" + saved + "\""), 1) << Errors();
      }
      if (c.made == kChangedAfterSave) {
        ASSERT_EQ(RunText(shade), 1) << Errors();
      }
    }
    const cv::FwObject map = FrontMap();
    ASSERT_NE(map, 0);
    EXPECT_EQ(cv::MapWorkAtRisk(nullptr), (c.made == kSession || c.made == kChangedAfterSave) && c.preference ? 1 : 0);
    std::string close = c.close;
    if (close.find("%w") != std::string::npos)
      close.replace(close.find("%w"), 2, std::to_string(static_cast<long long>(map)));
    if (c.button) WarningAnswer(c.button);
    EXPECT_EQ(RunText(close), 1) << Errors();
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(!cv::IsWindowInList(map), c.closed);
    StartAgain();
  }
  unsigned char on[2] = {1, 0};
  cv::SetPreference(on, cv::kPrefMap, 50, 2);
}

// Labels the user moved or changed, a layout or a cartographic legend changed since it was
// made, and objects drawn into a map are work only a workspace keeps: closing warns before
// they go, unless a workspace made them, one saved since keeps them (until they change
// again), or the preference (section 4 at 48 for labels and 46 for drawn objects, section
// 17 at 6 for layouts, section 12 at 968 for legends) switches the warning off.
TEST_F(WindowWork, ClosingWarnsAboutLabelsLayoutsLegendsAndDrawnObjects) {
  const std::string folder = cvtest::FreshFolder("labels_layouts");
  const std::string edited = folder + "/edited.wor", saved = folder + "/saved.wor";
  {
    std::ofstream out(edited);
    out << "!Workspace\n!Version 400\n!Charset WindowsLatin1\nMap From countries\n"
           "Set Map Layer 1 Label Object 3 Text \"Moved\" Angle 30\n"
           "Set CoordSys Earth\nSet Map Layer 0 Editable\nCreate Point (2.35, 48.85)\n"
           "Set Map Layer 0 Editable Off\n"
           "Create Cartographic Legend From Window FrontWindow() Frame From Layer 1\n"
           "Layout\nSet CoordSys Layout Units \"in\"\n"
           "Create Frame Into Window FrontWindow() (1, 1) (4, 3) From Window WindowID(1)\n";
  }
  const std::string label = "Set Map Window %m Layer 1 Label Object 3 Text \"Moved\" Angle 30";
  const std::string layout =
      "Layout|Set CoordSys Layout Units \"in\"|Create Frame Into Window FrontWindow() (1, 1) (4, 3) From Window %m";
  const std::string point = "Create Point Into Window %m (2.35, 48.85)";
  const std::string legend = "Create Cartographic Legend From Window %m Frame From Layer 1";
  struct Case {
    const char *what;
    std::string make;      // statements after Map From countries, split at '|'; "%m": the map
    std::string save;      // after them: "save" a workspace saved ("failed save" one that
                           // could not be), and what comes after it
    int preference;        // 48 of section 4 and 6 of section 17
    const char *close;     // "%m": the map, "%l": the layout, "%g": the legend, "%c": the
                           // map's cosmetic table
    int button;            // 0: no warning expected
    bool mapClosed;
  } cases[] = {
      {"label, Close All, Cancel", label, "", 1, "Close All Interactive", 2, false},
      {"label, Close All, Continue", label, "", 1, "Close All Interactive", 4, true},
      {"label, Close Table, Cancel", label, "", 1, "Close Table countries Interactive", 2, false},
      {"label, Close Window, Cancel", label, "", 1, "Close Window %m Interactive", 2, false},
      {"label hidden, then shown again", "Set Map Window %m Layer 1 Label Object 3 Visibility Off|"
       "Set Map Window %m Layer 1 Label Object 3 Visibility On", "", 1, "Close All Interactive", 0, true},
      {"label saved in a workspace", label, "save", 1, "Close All Interactive", 0, true},
      {"label edited after the save", "", "save|" + label, 1, "Close Window %m Interactive", 2, false},
      {"label warning off", label, "", 0, "Close All Interactive", 0, true},
      {"layout, Close All, Cancel", layout, "", 1, "Close All Interactive", 2, false},
      {"layout, Close All, Continue", layout, "", 1, "Close All Interactive", 4, true},
      {"framed map, Close Window, Cancel", layout, "", 1, "Close Window %m Interactive", 2, false},
      {"layout just made", "Layout", "", 1, "Close All Interactive", 0, true},
      {"layout saved in a workspace", layout, "save", 1, "Close All Interactive", 0, true},
      {"layout, the save failed", layout, "failed save", 1, "Close All Interactive", 2, false},
      {"label, the save failed", label, "failed save", 1, "Close Window %m Interactive", 2, false},
      {"layout warning off", layout, "", 0, "Close All Interactive", 0, true},
      {"drawn objects saved in a workspace, Close All", point, "save", 1, "Close All Interactive", 0, true},
      {"drawn objects saved, Close Window", point, "save", 1, "Close Window %m Interactive", 0, true},
      {"drawn objects saved, Close Table", point, "save", 1, "Close Table countries Interactive", 0, true},
      {"drawn again after the save", point, "save|Create Point Into Window %m (10, 50)", 1,
       "Close All Interactive", 2, false},
      {"one erased after the save", point + "|Create Point Into Window %m (10, 50)",
       "save|Delete From %c Where RowID = 1", 1, "Close Window %m Interactive", 2, false},
      {"all erased after the save", point, "save|Delete From %c", 1, "Close All Interactive", 0, true},
      {"drawn objects, the save failed", point, "failed save", 1, "Close All Interactive", 2, false},
      {"legend, Close All, Cancel", legend, "", 1, "Close All Interactive", 2, false},
      {"legend, Close All, Continue", legend, "", 1, "Close All Interactive", 4, true},
      {"legend's map, Close Window, Cancel", legend, "", 1, "Close Window %m Interactive", 2, false},
      {"legend's table, Close Table, Cancel", legend, "", 1, "Close Table countries Interactive", 2, false},
      {"legend's table, Close Table, Continue", legend, "", 1, "Close Table countries Interactive", 4, true},
      {"legend saved, Close Table", legend, "save", 1, "Close Table countries Interactive", 0, true},
      {"legend saved in a workspace", legend, "save", 1, "Close All Interactive", 0, true},
      {"legend moved after the save", legend, "save|Alter Cartographic Frame Window %g Id 1 Position (1, 1)", 1,
       "Close All Interactive", 2, false},
      {"legend, the save failed", legend, "failed save", 1, "Close All Interactive", 2, false},
      {"legend warning off", legend, "", 0, "Close All Interactive", 0, true},
      {"all made by a workspace", "", "", 1, "Close All Interactive", 0, true},
      {"all made by a workspace, Close Window", "", "", 1, "Close Window %m Interactive", 0, true},
  };
  auto split = [](const std::string &text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= text.size() && !text.empty()) {
      const std::size_t bar = text.find('|', from);
      out.push_back(text.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    return out;
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    unsigned char flag[2];
    cv::PutU16(flag, static_cast<std::uint16_t>(c.preference));
    ASSERT_EQ(cv::SetPreference(flag, cv::kPrefMap, 48, 2), 1);
    ASSERT_EQ(cv::SetPreference(flag, cv::kPrefLayout, 6, 2), 1);
    ASSERT_EQ(cv::SetPreference(flag, cv::kPrefMap, 46, 2), 1);
    ASSERT_EQ(cv::SetPreference(flag, cv::kPrefLegend, 968, 2), 1);
    const bool fromWorkspace = c.make.empty() && c.save.empty();
    if (fromWorkspace) ASSERT_EQ(RunText("Run Application \"" + edited + "\""), 1) << Errors();
    else MapWithDrawnPoint(false, false);
    const cv::FwObject map = cv::GetTopWindowOfType(cv::kWinMap);
    ASSERT_NE(map, 0);
    const std::string mapId = std::to_string(static_cast<long long>(map));
    auto fill = [&](std::string text) {
      for (std::size_t at; (at = text.find("%m")) != std::string::npos;) text.replace(at, 2, mapId);
      const cv::FwObject l = cv::GetTopWindowOfType(cv::kWinLayout);
      for (std::size_t at; (at = text.find("%l")) != std::string::npos;)
        text.replace(at, 2, std::to_string(static_cast<long long>(l)));
      const cv::TableRecord *cosmetic = cv::GetMapCosmeticTable(cv::GetMapRecord(map));
      for (std::size_t at; cosmetic && (at = text.find("%c")) != std::string::npos;) text.replace(at, 2, cosmetic->name);
      const cv::FwObject g = cv::GetTopWindowOfType(cv::kWinCartLegend);
      for (std::size_t at; (at = text.find("%g")) != std::string::npos;)
        text.replace(at, 2, std::to_string(static_cast<long long>(g)));
      return text;
    };
    std::vector<std::string> steps = split(c.make);
    for (const std::string &step : split(c.save)) steps.push_back(step);
    for (const std::string &step : steps) {
      if (step == "failed save") {
        // Into a folder that is not there: nothing is kept.
        EXPECT_EQ(RunText("Save Workspace As \"" + folder + "/missing/saved.wor\""), 0);
        cv::ClearErrors();
        continue;
      }
      ASSERT_EQ(RunText(step == "save" ? "Save Workspace As \"" + saved + "\"" : fill(step)), 1) << Errors() << step;
    }
    if (c.button) WarningAnswer(c.button);
    EXPECT_EQ(RunText(fill(c.close)), 1) << Errors();
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    EXPECT_EQ(!cv::IsWindowInList(map), c.mapClosed);
    StartAgain();
  }
  unsigned char on[2] = {1, 0};
  cv::SetPreference(on, cv::kPrefMap, 48, 2);
  cv::SetPreference(on, cv::kPrefLayout, 6, 2);
  cv::SetPreference(on, cv::kPrefMap, 46, 2);
  cv::SetPreference(on, cv::kPrefLegend, 968, 2);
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
