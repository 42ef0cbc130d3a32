// The map window's commands reached through the menus: Clear Map Objects Only (206) takes
// the selected rows' objects and keeps the rows, and Undo brings them back; Change View
// (805) answered by scripts runs the Set Map statement of what the user changed; Set Clip
// Region (812) clips the map by the selected object, asking before it replaces a clip
// region and whether a cosmetic object is kept, and checks Clip Region (813).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_poll.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "menus/menu_records.h"
#include "settings/preferences.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_menus.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {
namespace map_menu_commands_test {

std::vector<std::string> g_echoed;
void Echo(const char *text) { g_echoed.push_back(text); }

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

double Number(const std::string &expression) { return std::atof(PrintValue(expression).c_str()); }

class MapMenuCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    const std::string folder = cvtest::FreshFolder("map-menu-commands");
    const std::string tab = cvtest::CopyFixtureTable("us/states", folder);
    ASSERT_EQ(RunStatement("Open Table \"" + tab + "\" As states"), 1);
    ASSERT_EQ(RunStatement("Map From states"), 1);
    id_ = Id(FrontMap());
    previous_ = cv::SetStatementEchoSink(Echo);
    g_echoed.clear();
    cv::ClearErrors();
  }
  void TearDown() override {
    cv::SetStatementEchoSink(previous_);
    cv::ClearScriptedDialogs();
    cv::ClearScriptedAnswers();
    RunStatement("Rollback Table states");
    CloseAll();
    cvtest::TakeShownMessages();
  }
  std::vector<std::string> Echoed() {
    std::vector<std::string> out;
    for (const std::string &s : g_echoed) out.push_back(Trimmed(s));
    g_echoed.clear();
    return out;
  }
  std::string id_;
  cv::StatementEchoSink previous_ = nullptr;
};

// ---- Clear Map Objects Only -----------------------------------------------------------------

TEST_F(MapMenuCommands, ClearMapObjectsOnlyKeepsTheRowsAndUndoBringsTheObjectsBack) {
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Utah\" Or name = \"Ohio\""), 1);
  // Greyed while the selection's layer cannot be edited.
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(206), 0);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Editable On"), 1);
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(206), 1);
  const std::string rows = PrintValue("TableInfo(states, 8)");
  ASSERT_EQ(RunStatement("Run Menu Command 206"), 1) << cvtest::PostedErrors().size();
  EXPECT_EQ(PrintValue("TableInfo(states, 8)"), rows);
  // The rows stay, with their columns, and stay selected; only their objects are gone.
  EXPECT_EQ(PrintValue("SelectionInfo(3)"), "2");
  EXPECT_EQ(PrintValue("Str$(Selection.obj)"), "");
  // The rows without objects are exactly those two.
  ASSERT_EQ(RunStatement("Select name From states Where Str$(obj) = \"\" Order By name Into bare NoSelect"), 1);
  EXPECT_EQ(PrintValue("TableInfo(bare, 8)"), "2");
  ASSERT_EQ(RunStatement("Fetch First From bare"), 1);
  EXPECT_EQ(PrintValue("bare.name"), "Ohio");
  ASSERT_EQ(RunStatement("Close Table bare"), 1);
  // Undo, as after any deletion: every row has its object again.
  ASSERT_EQ(RunStatement("Run Menu Command 201"), 1);
  ASSERT_EQ(RunStatement("Select name From states Where Str$(obj) = \"\" Into bare NoSelect"), 1);
  EXPECT_EQ(PrintValue("TableInfo(bare, 8)"), "0");
  ASSERT_EQ(RunStatement("Close Table bare"), 1);
  EXPECT_EQ(PrintValue("TableInfo(states, 8)"), rows);
}

TEST_F(MapMenuCommands, ClearMapObjectsOnlyWithoutAnEditableLayerChangesNothing) {
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Utah\""), 1);
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Run Menu Command 206", &error), 0);
  EXPECT_NE(error, 0u);
  EXPECT_EQ(PrintValue("Str$(Selection.obj)"), "Region");
}

// ---- Change View ------------------------------------------------------------------------------

class ChangeView : public MapMenuCommands {
 protected:
  void SetUp() override {
    MapMenuCommands::SetUp();
    ASSERT_EQ(RunStatement("Set Map Center (-100, 40) Zoom 2000 Units \"mi\""), 1);
    g_echoed.clear();
  }
  std::vector<std::string> Run(const std::vector<cv::FwScriptStep> &steps) {
    g_echoed.clear();
    cv::FwDialogScript script{3580, steps};
    script.strict = true;
    cv::PushScriptedDialog(script);
    EXPECT_EQ(RunStatement("Run Menu Command 805"), 1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u) << "the dialog did not open";
    return Echoed();
  }
  // The map's window width on paper, in inches.
  double PaperWidth() {
    double width = 0, height = 0;
    cv::WindowPaperSize(FrontMapRecord(), &width, &height);
    return width;
  }
  double Zoom() { return FrontMapRecord()->zoom; }  // miles
  cv::DblPoint Centre() {  // in the map's own system
    cv::DblPoint c{};
    double zoom = 0;
    cv::GetMapCentreZoom(FrontMapRecord(), &c, &zoom);
    return c;
  }
};

TEST_F(ChangeView, TheZoomTypedIsTheZoomAsked) {
  EXPECT_EQ(Run({cv::FwValue(4, "500"), cv::FwPress(1)}), (std::vector<std::string>{"Set Map Zoom 500 Units \"mi\""}));
  EXPECT_NEAR(Zoom(), 500, 1e-6);
  EXPECT_NEAR(Number("ZarareVave(" + id_ + ", 3)"), -100, 1e-6);
  EXPECT_NEAR(Number("ZarareVave(" + id_ + ", 4)"), 40, 1e-6);
}

TEST_F(ChangeView, TheScaleTypedIsTheScaleAsked) {
  const double paper = PaperWidth();
  EXPECT_EQ(Run({cv::FwValue(7, "100"), cv::FwPress(1)}),
            (std::vector<std::string>{"Set Map Scale 1 Units \"in\" For 100 Units \"mi\""}));
  EXPECT_NEAR(FrontMapRecord()->scale, 100, 1e-6);
  EXPECT_NEAR(Zoom(), 100 * paper, 1e-6);
}

TEST_F(ChangeView, ZoomAndScaleFollowEachOtherAndTheOneTypedLastIsAsked) {
  // The zoom typed gives the scale, which is then typed over: the scale is asked.
  EXPECT_EQ(Run({cv::FwValue(4, "300"), cv::FwValue(7, "50"), cv::FwPress(1)}),
            (std::vector<std::string>{"Set Map Scale 1 Units \"in\" For 50 Units \"mi\""}));
  // The other way round.
  EXPECT_EQ(Run({cv::FwValue(7, "80"), cv::FwValue(4, "700"), cv::FwPress(1)}),
            (std::vector<std::string>{"Set Map Zoom 700 Units \"mi\""}));
  EXPECT_NEAR(Zoom(), 700, 1e-6);
}

TEST_F(ChangeView, TheCentreIsReadInTheMapsOwnSystem) {
  // The map shows the states in their own projection (metres); the session works in
  // longitude and latitude.
  const std::string clause = "Set " + PrintValue("ZarareVave(" + id_ + ", 22)");
  ASSERT_EQ(clause.rfind("Set CoordSys Earth Projection 9,", 0), 0u) << clause;
  const std::vector<std::string> run = Run({cv::FwValue(9, "-500000"), cv::FwValue(10, "1500000"), cv::FwPress(1)});
  EXPECT_EQ(run, (std::vector<std::string>{clause + "\nSet Map Center (-500000, 1500000)"}));
  const cv::DblPoint c = Centre();
  EXPECT_NEAR(c.x, -500000, 1e-3);
  EXPECT_NEAR(c.y, 1500000, 1e-3);
  EXPECT_NEAR(Zoom(), 2000, 1e-6);
}

TEST_F(ChangeView, CentreAndZoomTogetherMakeOneStatement) {
  const std::string clause = "Set " + PrintValue("ZarareVave(" + id_ + ", 22)");
  const std::vector<std::string> run =
      Run({cv::FwValue(9, "250000"), cv::FwValue(10, "1000000"), cv::FwValue(4, "250"), cv::FwPress(1)});
  EXPECT_EQ(run, (std::vector<std::string>{clause + "\nSet Map Center (250000, 1000000) Zoom 250 Units \"mi\""}));
  EXPECT_NEAR(Centre().x, 250000, 1e-3);
  EXPECT_NEAR(Centre().y, 1000000, 1e-3);
  EXPECT_NEAR(Zoom(), 250, 1e-6);
}

TEST_F(ChangeView, NothingChangedOrCancelRunsNothing) {
  cv::MapWindowRecord *map = FrontMapRecord();
  const cv::DblRect before = map->view;
  EXPECT_TRUE(Run({cv::FwPress(1)}).empty());
  EXPECT_TRUE(Run({cv::FwValue(4, "10"), cv::FwValue(9, "0"), cv::FwPress(2)}).empty());
  EXPECT_EQ(map->view.x1, before.x1);
  EXPECT_EQ(map->view.x2, before.x2);
  EXPECT_EQ(map->view.y1, before.y1);
}

// What the dialog shows in its scale field and beside it, read in an idle turn.
std::string g_scaleShown, g_scaleLabel;
int CaptureScale(cv::FwObject dialog) {
  char text[160] = "";
  cv::GetDialogText(dialog, 7, text, sizeof text);
  g_scaleShown = text;
  cv::GetDialogText(dialog, 8, text, sizeof text);
  g_scaleLabel = text;
  return 0;
}

// The map preference for scales as ratios, on for a test and off after it.
// A record made here goes with it: the other tests of the folder run without one.
struct ScalesAsRatios {
  bool own = cv::GetPreferenceRecord() == nullptr;
  ScalesAsRatios() {
    if (own) { EXPECT_EQ(cv::AllocPreferences(), 1); }
    const std::uint16_t on = 1;
    EXPECT_TRUE(cv::SetPreference(&on, cv::kPrefMap, cv::kPrefMapScaleAsRatio, 2));
  }
  ~ScalesAsRatios() {
    const std::uint16_t off = 0;
    cv::SetPreference(&off, cv::kPrefMap, cv::kPrefMapScaleAsRatio, 2);
    if (own) cv::FreePreferences();
    cv::SetFwIdleHook(cv::DialogIdleHook);
  }
};

TEST_F(ChangeView, WithScalesAsRatiosTheScaleIsTheNOfOneToN) {
  const double paper = PaperWidth();  // inches; a mile is 63,360 of them
  {
    ScalesAsRatios ratios;
    cv::SetFwIdleHook(CaptureScale);
    EXPECT_EQ(Run({cv::FwIdle(1), cv::FwValue(7, "1000000"), cv::FwPress(1)}),
              (std::vector<std::string>{"Set Map Scale 1 Units \"mi\" For 1000000 Units \"mi\""}));
    // 2000 miles across the window: 1 : 2000 x 63360 / the width in inches.
    EXPECT_NEAR(std::atof(g_scaleShown.c_str()) / (2000 * 63360 / paper), 1, 1e-9) << g_scaleShown;
    EXPECT_NE(g_scaleLabel.find("1 : n"), std::string::npos) << g_scaleLabel;
    EXPECT_NEAR(Zoom() / (1000000 * paper / 63360), 1, 1e-9);
    // The zoom typed shows its ratio.
    EXPECT_EQ(Run({cv::FwValue(4, "100"), cv::FwIdle(1), cv::FwPress(2)}), (std::vector<std::string>{}));
    EXPECT_NEAR(std::atof(g_scaleShown.c_str()) / (100 * 63360 / paper), 1, 1e-9) << g_scaleShown;
  }
  // Without the preference the scale is miles per inch of paper again.
  cv::SetFwIdleHook(CaptureScale);
  EXPECT_EQ(Run({cv::FwIdle(1), cv::FwPress(2)}), (std::vector<std::string>{}));
  // The toolkit's own idle hook again: it drives the progress meter of the tests after.
  cv::SetFwIdleHook(cv::DialogIdleHook);
  EXPECT_NEAR(std::atof(g_scaleShown.c_str()) / (Zoom() / paper), 1, 1e-9) << g_scaleShown;
}

TEST_F(ChangeView, WhatIsNoNumberKeepsTheDialogOpen) {
  cvtest::TakeShownMessages();
  struct Case {
    int control;
    const char *text;
  } cases[] = {{4, "many"}, {4, "-5"}, {7, "0"}, {9, "west"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // OK is refused with a message; Cancel then closes.
    EXPECT_TRUE(Run({cv::FwValue(c.control, c.text), cv::FwPress(1), cv::FwPress(2)}).empty());
    EXPECT_NE(cvtest::TakeShownMessages(), "");
  }
  EXPECT_NEAR(Zoom(), 2000, 1e-6);
}

TEST_F(ChangeView, AnMgrsReferenceMovesTheCentreOfAProjectedMap) {
  ASSERT_EQ(RunStatement("Set Map CoordSys Earth Projection 8, 104, \"m\", -111, 0, 0.9996, 500000, 0 "
                   "XY Units \"m\" Display Grid"),
            1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth Projection 1, 104"), 1);
  const std::string reference = PrintValue("PointToMGRS$(CreatePoint(-110.5, 40.25))");
  ASSERT_GT(reference.size(), 10u) << reference;
  const std::vector<std::string> run = Run({cv::FwValue(17, reference), cv::FwPress(1)});
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(run[0].rfind("Set CoordSys Earth Projection 8, 104, \"m\", -111", 0), 0u) << run[0];
  ASSERT_EQ(RunStatement("Set CoordSys Earth Projection 1, 104"), 1);
  // Five digits a coordinate: within a metre.
  EXPECT_NEAR(Number("ZarareVave(" + id_ + ", 3)"), -110.5, 2e-5);
  EXPECT_NEAR(Number("ZarareVave(" + id_ + ", 4)"), 40.25, 2e-5);
  // A reference that cannot be read leaves the centre alone: OK changes nothing.
  EXPECT_TRUE(Run({cv::FwValue(17, "99ZZZ"), cv::FwPress(1)}).empty());
}

// ---- Set Clip Region --------------------------------------------------------------------------

TEST_F(MapMenuCommands, SetClipRegionClipsByTheSelectedObject) {
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(812), 0);  // nothing selected
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(813), 0);  // no clip region
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Utah\""), 1);
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(812), 1);
  ASSERT_EQ(RunStatement("Run Menu Command 812"), 1);
  EXPECT_EQ(Echoed(), (std::vector<std::string>{"Fetch First From Selection", "Set Map Clipping Object Selection.obj"}));
  EXPECT_EQ(PrintValue("ZarareVave(" + id_ + ", 24)"), "on");
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(813), 1);
  EXPECT_EQ(cv::IsFwMenuCommandChecked(813), 1);
  const cv::ObjectRecord *clip = nullptr;
  EXPECT_EQ(cv::GetMapClipObject(FrontMapRecord(), &clip, nullptr), 1);
}

TEST_F(MapMenuCommands, ReplacingAClipRegionIsAskedFirst) {
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Utah\""), 1);
  ASSERT_EQ(RunStatement("Run Menu Command 812"), 1);
  const cv::MapWindowRecord *map = FrontMapRecord();
  const cv::ObjectRecord *utah = nullptr;
  ASSERT_EQ(cv::GetMapClipObject(map, &utah, nullptr), 1);
  const std::int32_t utahWest = utah->mbr.x1;
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Ohio\""), 1);
  cvtest::TakeShownMessages();
  g_echoed.clear();
  // Cancel (the first button) keeps the clip region as it was, and runs nothing.
  cv::PushScriptedAnswer(0);
  ASSERT_EQ(RunStatement("Run Menu Command 812"), 1);
  EXPECT_NE(cvtest::TakeShownMessages().find("clip region already"), std::string::npos);
  EXPECT_TRUE(Echoed().empty());
  const cv::ObjectRecord *clip = nullptr;
  ASSERT_EQ(cv::GetMapClipObject(map, &clip, nullptr), 1);
  EXPECT_EQ(clip->mbr.x1, utahWest);
  // Replace.
  cv::PushScriptedAnswer(1);
  ASSERT_EQ(RunStatement("Run Menu Command 812"), 1);
  ASSERT_EQ(cv::GetMapClipObject(map, &clip, nullptr), 1);
  EXPECT_GT(clip->mbr.x1, utahWest);
}

TEST_F(MapMenuCommands, ACosmeticClipObjectIsKeptOrDiscardedAsAnswered) {
  struct Case {
    int answer;  // 0 OK, 1 Discard
    bool kept;   // the cosmetic layer still holds the object
  } cases[] = {{0, true}, {1, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_EQ(RunStatement("Create Rect Into Window " + id_ + " (-110, 35) (-100, 42)"), 1);
    ASSERT_EQ(RunStatement("Select obj From " + PrintValue("LayerInfo(" + id_ + ", 0, 1)")), 1);
    ASSERT_EQ(PrintValue("SelectionInfo(3)"), "1");
    cvtest::TakeShownMessages();
    // A clip region from the first case is there: Replace, then the cosmetic question.
    std::vector<int> answers;
    if (c.answer == 1) answers.push_back(1);
    answers.push_back(c.answer);
    for (int a : answers) cv::PushScriptedAnswer(a);
    ASSERT_EQ(RunStatement("Run Menu Command 812"), 1);
    EXPECT_NE(cvtest::TakeShownMessages().find("cosmetic layer"), std::string::npos);
    EXPECT_EQ(PrintValue("ZarareVave(" + id_ + ", 24)"), "on");
    EXPECT_EQ(cv::MapHasCosmeticObjects(FrontMapRecord()), c.kept);
    // The clip region stays even when its object is discarded.
    const cv::ObjectRecord *clip = nullptr;
    EXPECT_EQ(cv::GetMapClipObject(FrontMapRecord(), &clip, nullptr), 1);
    RunStatement("Delete From " + PrintValue("LayerInfo(" + id_ + ", 0, 1)"));
  }
}

}  // namespace map_menu_commands_test
}  // namespace
