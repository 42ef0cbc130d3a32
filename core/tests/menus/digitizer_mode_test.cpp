// Digitizer mode over the stand-in tablet and a map of a fixture copy: the setup made in
// its dialog, digitizing switched on (by the setup, the statement and the map's key), the
// binding following the front window, modal dialogs and closes; the polls turning the
// puck into the tools' mouse events (moves only when the puck moved, the button roles and
// the double-click time, the real mouse held), the crosshair drawn only when the point
// moved, and the tools taking the puck's exact map position: the symbol tool puts its
// point there, the select tool selects the country under the puck.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "dialogs/dialog_runner.h"
#include "render/drawing.h"
#include "render/fonts.h"
#include "menus/digitizer.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "foundation/numbers.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "windows/tool_windows/status_bar.h"
#include "render/symbols.h"
#include "tables/table_record.h"
#include "foundation/message_ids.h"
#include "test_support.h"
#include "language/lexer/token.h"
#include "windows/registry/window_registry.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_menus.h"
#include "platform/graphics/graphics.h"
#include "platform/tablet/tablet_stand_in.h"
#include "statement_support.h"

namespace {
namespace digitizer_mode_test {

using namespace cv;

// The setup: 100 tablet counts to the degree, longitude 0 and latitude 0 at (12000, 9000).
constexpr int kOriginU = 12000, kOriginV = 9000;
constexpr double kCountsPerDegree = 100.0;

DblPoint ExpectedLongLat(int u, int v) {
  return DblPoint{(u - kOriginU) / kCountsPerDegree, (v - kOriginV) / kCountsPerDegree};
}

void Script(unsigned dialog, std::vector<FwScriptStep> steps) {
  FwDialogScript s;
  s.dialogId = dialog;
  s.strict = true;
  s.steps = std::move(steps);
  PushScriptedDialog(s);
}

void ScriptAddedPoint(int u, int v, const std::string &x, const std::string &y) {
  Script(3750, {FwDevice(u, v, 0), FwDevice(u, v, 1), FwDevice(u, v, 0)});
  Script(3760, {FwValue(5, x), FwValue(6, y), FwPress(1)});
}

// What the map's tools were handed: the kind and the point of each mouse event.
struct ToolEvent {
  std::uint32_t code;
  IntPoint at;
};
std::vector<ToolEvent> g_events;

bool g_passOn = true;  // the tools get the events too

int RecordToolEvent(FwObject window, WindowEvent *event) {
  if (event->code >= kEvMouseDown && event->code <= kEvDoubleClick)
    g_events.push_back(ToolEvent{event->code, ToolEventPoint(event)});
  return g_passOn ? 0 : 1;  // 0: offered to the tools next
}

std::vector<std::uint32_t> Kinds(bool withMoves = false) {
  std::vector<std::uint32_t> out;
  for (const ToolEvent &e : g_events)
    if (withMoves || e.code != kEvMouseMove) out.push_back(e.code);
  return out;
}

std::uint32_t g_now = 50000;
std::uint32_t TestNow() { return g_now; }

bool Posted(unsigned id) {
  for (const cvtest::PostedError &e : cvtest::PostedErrors())
    if (e.id == id) return true;
  return false;
}

class DigitizerMode : public ::testing::Test {
 protected:
  void SetUp() override {
    // What drawing and picking on a map need, as a running application has it.
    InitUserFolders();
    SetScreenResolution(96, 96);
    ResetDisplayScale();
    InitFonts();
    LoadVectorSymbols();
    if (PenPatternCount() == 0) LoadPenPatterns();
    ClearScriptedDialogs();
    ShutdownDigitizer();
    UseStandInTablet();
    previousClock_ = SetFwClock(TestNow);
    g_events.clear();
    g_passOn = true;
    MapToolHandlers().Add(RecordToolEvent);
    SetCurrentMapTool(kToolSelect);
    folder_ = cvtest::FreshFolder("digitizer-mode");
    const std::string tab = cvtest::CopyFixtureTable("world/countries", folder_);
    ASSERT_TRUE(RunStatementQuiet(("Open Table \"" + tab + "\" As countries\nMap From countries").c_str(), 0));
    map_ = GetFrontWindow();
    ASSERT_NE(GetMapRecord(map_), nullptr);
    // Three points in longitude and latitude, then OK: the setup switches digitizing on.
    Script(3740, {FwPress(5), FwPress(5), FwPress(5), FwPress(1)});
    ScriptAddedPoint(kOriginU, kOriginV, "0", "0");
    ScriptAddedPoint(kOriginU + 1000, kOriginV, "10", "0");
    ScriptAddedPoint(kOriginU, kOriginV + 1000, "0", "10");
    ClearErrors();
    ASSERT_EQ(RunDigitizerSetupDialog(map_), 1);
    ASSERT_EQ(ScriptedDialogsLeft(), 0u);
  }
  void TearDown() override {
    MapToolHandlers().Remove(RecordToolEvent);
    SetCurrentMapTool(kToolSelect);
    ClearScriptedDialogs();
    RunStatementQuiet("Close All", 0);
    ShutdownDigitizer();
    SetFwClock(previousClock_);
    ClearErrors();
    cvtest::TakeShownMessages();
  }
  // One tick of the tablet's timer with the puck at (u, v) holding the buttons, a tenth
  // of a second after the last.
  void Puck(int u, int v, std::uint32_t buttons = 0) {
    g_now += 10;
    SetStandInTabletState(u, v, buttons);
    FrameWndProc(GetHiddenAppWindow(), kFwMsgTimer, kTabletTimerId, 0);
  }
  IntPoint PixelOf(DblPoint lonLat) {
    double x = 0, y = 0;
    DblPoint c{};
    GeographicToCoords(&lonLat, &c, &GetMapRecord(map_)->cs, 1);
    MapCoordsToPixel(GetMapRecord(map_), &c, &x, &y);
    return IntPoint{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
  }
  std::uint32_t Pixel(int x, int y) { return GetDrawPixel(GetOffscreenTarget(map_), x, y) & 0xFFFFFF; }
  void PostMouse(std::int16_t code, IntPoint p) {
    FwEvent e{};
    e.code = code;
    e.a = p.x;
    e.b = p.y;
    PostWinEvent(map_, e);
    ProcessPendingEvents();
  }

  FwObject map_ = 0;
  std::string folder_;
  FwClock previousClock_ = nullptr;
};

TEST_F(DigitizerMode, TheSetupSwitchesDigitizingOnForTheMapInFront) {
  EXPECT_FALSE(cvtest::PostedErrors().size()) << cvtest::PostedErrors()[0].id;
  EXPECT_EQ(IsDigitizingOn(), 1);
  EXPECT_EQ(GetDigitizerWindow(), map_);
  EXPECT_TRUE(IsStandInTabletEnabled());
  EXPECT_STREQ(GetStatusPaneText(3), "DIGITIZING");
  // Off, then on again, by statement, by the map's key, and by the statement's short form.
  struct Step {
    const char *what;
    void (*act)(FwObject map);
    int on;
  } steps[] = {
      {"Set Digitizer Mode Off", [](FwObject) { RunStatementQuiet("Set Digitizer Mode Off", 0); }, 0},
      {"Set Digitizer Mode On", [](FwObject) { RunStatementQuiet("Set Digitizer Mode On", 0); }, 1},
      {"the key m", [](FwObject map) {
         FwEvent e{};
         e.code = kEvKey;
         e.param = 'm';
         PostWinEvent(map, e);
         ProcessPendingEvents();
       }, 0},
      {"the key M", [](FwObject map) {
         FwEvent e{};
         e.code = kEvKey;
         e.param = 'M';
         PostWinEvent(map, e);
         ProcessPendingEvents();
       }, 1},
      {"Set Digitizer Off", [](FwObject) { RunStatementQuiet("Set Digitizer Off", 0); }, 0},
      {"Set Digitizer On", [](FwObject) { RunStatementQuiet("Set Digitizer On", 0); }, 1},
      // The Map menu's Digitizer Mode runs the statement that turns it the other way.
      {"Digitizer Mode from the menu", [](FwObject) { RunStatementQuiet("Run Menu Command 816", 0); }, 0},
      {"Digitizer Mode from the menu again", [](FwObject) { RunStatementQuiet("Run Menu Command 816", 0); }, 1},
  };
  for (const Step &s : steps) {
    ClearErrors();
    s.act(map_);
    EXPECT_EQ(IsDigitizingOn(), s.on) << s.what;
    EXPECT_EQ(GetDigitizerWindow(), s.on ? map_ : 0) << s.what;
    EXPECT_EQ(IsStandInTabletEnabled(), s.on == 1) << s.what;
    EXPECT_STREQ(GetStatusPaneText(3), s.on ? "DIGITIZING" : "") << s.what;
    // The menu's Digitizer Mode is checked while digitizing is on, however it was switched.
    EXPECT_EQ(IsFwMenuCommandChecked(kDigitizerModeCommand), s.on) << s.what;
    EXPECT_TRUE(cvtest::PostedErrors().empty()) << s.what;
  }
}

TEST_F(DigitizerMode, TheBindingFollowsTheFrontWindowDialogsAndCloses) {
  ASSERT_EQ(GetDigitizerWindow(), map_);
  // A browser in front lets the tablet go; the map back in front takes it again.
  ASSERT_TRUE(RunStatementQuiet("Browse * From countries", 0));
  EXPECT_EQ(GetDigitizerWindow(), 0);
  EXPECT_FALSE(IsStandInTabletEnabled());
  EXPECT_EQ(IsDigitizingOn(), 1);
  ActivateAppWindow(map_);
  EXPECT_EQ(GetDigitizerWindow(), map_);
  EXPECT_TRUE(IsStandInTabletEnabled());
  // A modal dialog lets it go until the last one ends.
  OnDialogOpened(0, 1);
  OnDialogOpened(0, 1);
  EXPECT_EQ(GetDigitizerWindow(), 0);
  EXPECT_FALSE(IsStandInTabletEnabled());
  ReleaseDialogControls(0, 1);
  EXPECT_EQ(GetDigitizerWindow(), 0);
  ReleaseDialogControls(0, 1);
  EXPECT_EQ(GetDigitizerWindow(), map_);
  EXPECT_TRUE(IsStandInTabletEnabled());
  // Switching on with no map in front cannot bind: said, and digitizing is off.
  ASSERT_TRUE(RunStatementQuiet("Browse * From countries", 0));
  ClearErrors();
  EXPECT_EQ(SetDigitizerActive(1), 0);
  EXPECT_TRUE(Posted(kMsgDigitizerBindFailed));
  EXPECT_EQ(IsDigitizingOn(), 0);
  EXPECT_STREQ(GetStatusPaneText(3), "");
  ActivateAppWindow(map_);
  EXPECT_EQ(GetDigitizerWindow(), 0);
  // The bound map closing lets the tablet go; a new map in front takes it.
  ASSERT_EQ(SetDigitizerActive(1), 1);
  CloseAppWindow(map_);
  ASSERT_FALSE(IsWindowInList(map_));
  EXPECT_EQ(GetDigitizerWindow(), 0);
  EXPECT_FALSE(IsStandInTabletEnabled());
  ClearErrors();
  ASSERT_TRUE(RunStatementQuiet("Map From countries", 0)) << (cvtest::PostedErrors().empty() ? 0u : cvtest::PostedErrors()[0].id);
  EXPECT_EQ(GetDigitizerWindow(), GetFrontWindow());
  EXPECT_TRUE(IsStandInTabletEnabled());
  // Shutting the digitizer down with a window bound lets everything go.
  ShutdownDigitizer();
  EXPECT_EQ(GetDigitizerWindow(), 0);
  EXPECT_EQ(IsDigitizingOn(), 0);
}

TEST_F(DigitizerMode, PollsBecomeTheToolsMouseEvents) {
  // Only the events are looked at: a double-click does not open the object's dialog.
  g_passOn = false;
  DigitizerState *st = GetDigitizerState();
  const std::uint32_t dbl = GetDoubleClickHundredths();
  ASSERT_GT(dbl, 10u);
  struct Case {
    const char *what;
    int primary, secondary;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> polls;  // buttons, hundredths since the last
    std::vector<std::uint32_t> kinds;
  } cases[] = {
      {"one button for both roles, two quick presses", 1, 1, {{1, 10}, {0, 10}, {1, 10}, {0, 10}}, {6, 7, 9, 7}},
      {"one button for both roles, two slow presses", 1, 1, {{1, 10}, {0, 10}, {1, dbl + 10}, {0, 10}}, {6, 7, 6, 7}},
      {"distinct buttons, the secondary pressed", 1, 2, {{2, 10}, {0, 10}}, {6, 7, 9, 7}},
      {"distinct buttons, the primary clicked", 1, 2, {{1, 10}, {0, 10}}, {6, 7}},
      {"buttons 3 and 4", 3, 4, {{4, 10}, {0, 10}, {8, 10}, {0, 10}}, {6, 7, 6, 7, 9, 7}},
  };
  const int u = kOriginU - 5000, v = kOriginV - 1000;  // 50 W, 10 S
  const IntPoint at = PixelOf(ExpectedLongLat(u, v));
  for (const Case &c : cases) {
    st->buttons.primaryButton = c.primary;
    st->buttons.secondaryButton = c.secondary;
    // Rebinding starts the button logic afresh.
    BindDigitizerToWindow(0);
    ASSERT_EQ(BindDigitizerToWindow(map_), 1) << c.what;
    g_events.clear();
    for (const auto &poll : c.polls) {
      g_now += poll.second - 10;
      Puck(u, v, poll.first);
    }
    EXPECT_EQ(Kinds(), c.kinds) << c.what;
    for (const ToolEvent &e : g_events) {
      EXPECT_EQ(e.at.x, at.x) << c.what;
      EXPECT_EQ(e.at.y, at.y) << c.what;
    }
  }
  // Moves without buttons reach the tool only when the puck moved.
  g_events.clear();
  Puck(u, v);
  Puck(u, v);
  Puck(u + 700, v);
  Puck(u + 700, v);
  Puck(u + 1400, v);
  Puck(u + 1400, v);
  const std::vector<std::uint32_t> moves{8, 8};
  EXPECT_EQ(Kinds(true), moves);
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[0].at.x, PixelOf(ExpectedLongLat(u + 700, v)).x);
  EXPECT_EQ(g_events[1].at.x, PixelOf(ExpectedLongLat(u + 1400, v)).x);
}

TEST_F(DigitizerMode, TheMouseAndThePuckDoNotMix) {
  const int u = kOriginU - 5000, v = kOriginV - 1000;
  const IntPoint at = PixelOf(ExpectedLongLat(u, v));
  Puck(u, v);
  // A real mouse button held: the puck's click is not the tool's.
  PostMouse(kEvMouseDown, IntPoint{10, 10});
  g_events.clear();
  Puck(u, v, 1);
  Puck(u, v, 0);
  EXPECT_TRUE(Kinds().empty());
  PostMouse(kEvMouseUp, IntPoint{10, 10});
  g_events.clear();
  Puck(u, v, 1);
  // The puck's button held: the mouse's events are not the tool's.
  PostMouse(kEvMouseDown, IntPoint{20, 20});
  PostMouse(kEvMouseUp, IntPoint{20, 20});
  Puck(u, v, 0);
  const std::vector<std::uint32_t> puckOnly{6, 7};
  EXPECT_EQ(Kinds(), puckOnly);
  for (const ToolEvent &e : g_events) EXPECT_EQ(e.at.x, at.x);
  // Once the mouse is used its event is the mouse's, and the tool's positions are the pixels.
  g_events.clear();
  PostMouse(kEvMouseDown, IntPoint{30, 40});
  PostMouse(kEvMouseUp, IntPoint{30, 40});
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[0].at.x, 30);
  IntPoint p{};
  EXPECT_EQ(GetDigitizerPoint(map_, &p, 0), 0);
  EXPECT_EQ(GetDigitizerPoint(map_, &p, 1), 1);
}

TEST_F(DigitizerMode, TheCrosshairIsDrawnOnlyWhenThePointMoves) {
  const int u = kOriginU - 5000, v = kOriginV - 1000;
  const IntPoint a = PixelOf(ExpectedLongLat(u, v));
  const IntPoint b = PixelOf(ExpectedLongLat(u + 4000, v + 3000));
  ASSERT_NE(a.x, b.x);
  ASSERT_NE(a.y, b.y);
  // Spots on each line away from the other lines.
  const IntPoint onA{a.x, b.y + (a.y > b.y ? -3 : 3) + (a.y - b.y) / 2};
  const IntPoint onB{b.x, a.y + (b.y > a.y ? -3 : 3) + (b.y - a.y) / 2};
  const std::uint32_t plainA = Pixel(onA.x, onA.y), plainB = Pixel(onB.x, onB.y);
  Puck(u, v);
  const std::uint32_t crossedA = Pixel(onA.x, onA.y);
  EXPECT_EQ(crossedA, plainA ^ 0x808080u);
  // The puck at rest: the crosshair stays (drawn again it would be gone).
  Puck(u, v);
  Puck(u, v);
  EXPECT_EQ(Pixel(onA.x, onA.y), crossedA);
  // Moved: the old lines go, the new ones come.
  Puck(u + 4000, v + 3000);
  EXPECT_EQ(Pixel(onA.x, onA.y), plainA);
  EXPECT_EQ(Pixel(onB.x, onB.y), plainB ^ 0x808080u);
  // The map drawn again keeps the crosshair where the puck is; switching off takes it away.
  RedrawMapWindow(map_);
  EXPECT_EQ(Pixel(onB.x, onB.y), plainB ^ 0x808080u);
  SetDigitizerActive(0);
  EXPECT_EQ(Pixel(onB.x, onB.y), plainB);
}

TEST_F(DigitizerMode, TheSymbolToolPutsThePointAtThePucksExactPosition) {
  ASSERT_TRUE(RunStatementQuiet("Set Map Layer 0 Editable On", 0));
  SetCurrentToolByCommand(1711);
  ASSERT_EQ(GetCurrentMapTool(), kToolSymbol);
  // A spot between pixels: 33.21 W, 12.34 N.
  const int u = kOriginU - 3321, v = kOriginV + 1234;
  const DblPoint expected = ExpectedLongLat(u, v);
  Puck(u, v);
  DblPoint geo{};
  ASSERT_EQ(GetDigitizerGeoPoint(map_, &geo, nullptr, 1), 1);
  EXPECT_NEAR(geo.x, expected.x, 1e-9);
  EXPECT_NEAR(geo.y, expected.y, 1e-9);
  Puck(u, v, 1);
  Puck(u, v, 0);
  const std::string cosmetic = GetMapRecord(map_)->cosmetic->table->name;
  TableRecord *table = GetMapRecord(map_)->cosmetic->table;
  ASSERT_EQ(GetTableRowCount(table), 1);
  ASSERT_TRUE(RunStatementQuiet(("Fetch First From " + cosmetic).c_str(), 0));
  EXPECT_EQ(cvtest::PrintValue("Str$(ObjectInfo(" + cosmetic + ".obj, 1))"), "5");  // a point
  EXPECT_EQ(cvtest::PrintValue("Format$(CentroidX(" + cosmetic + ".obj), \"0.000000\") + \" \" + "
                 "Format$(CentroidY(" + cosmetic + ".obj), \"0.000000\")"),
            "-33.210000 12.340000");
  // Where the pixel under the puck lies is off by a good part of a degree.
  DblPoint pixelSpot{};
  const IntPoint pixel = PixelOf(expected);
  MapPixelToCoords(GetMapRecord(map_), pixel.x, pixel.y, &pixelSpot);
  EXPECT_GT(std::hypot(pixelSpot.x - expected.x, pixelSpot.y - expected.y), 0.01);
}

TEST_F(DigitizerMode, ThePolylineToolPutsItsNodesAtThePucksExactPositions) {
  ASSERT_TRUE(RunStatementQuiet("Set Map Layer 0 Editable On", 0));
  SetCurrentMapTool(kToolPolyline);
  // Three spots between pixels; the last is let go with a double click (the secondary
  // button clicks, then double-clicks).
  const int spots[3][2] = {{kOriginU - 3321, kOriginV + 1234}, {kOriginU + 1717, kOriginV - 2929},
                           {kOriginU + 4455, kOriginV + 505}};
  for (int i = 0; i < 3; ++i) {
    Puck(spots[i][0], spots[i][1]);
    if (i < 2) {
      Puck(spots[i][0], spots[i][1], 1);
      Puck(spots[i][0], spots[i][1], 0);
    } else {
      Puck(spots[i][0], spots[i][1], 2);
      Puck(spots[i][0], spots[i][1], 0);
    }
  }
  TableRecord *table = GetMapRecord(map_)->cosmetic->table;
  ASSERT_EQ(GetTableRowCount(table), 1);
  const std::string cosmetic = table->name;
  ASSERT_TRUE(RunStatementQuiet(("Fetch First From " + cosmetic).c_str(), 0));
  EXPECT_EQ(cvtest::PrintValue("Str$(ObjectInfo(" + cosmetic + ".obj, 1))"), "4");  // a polyline
  EXPECT_EQ(cvtest::PrintValue("Str$(ObjectInfo(" + cosmetic + ".obj, 21))"), "3") << "nodes";
  for (int i = 0; i < 3; ++i) {
    const DblPoint e = ExpectedLongLat(spots[i][0], spots[i][1]);
    const std::string n = std::to_string(i + 1);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.6f %.6f", e.x, e.y);
    EXPECT_EQ(cvtest::PrintValue("Format$(ObjectNodeX(" + cosmetic + ".obj, 1, " + n + "), \"0.000000\") + \" \" + "
                   "Format$(ObjectNodeY(" + cosmetic + ".obj, 1, " + n + "), \"0.000000\")"),
              expected)
        << "node " << n;
  }
}

TEST_F(DigitizerMode, TheSelectToolSelectsTheCountryUnderThePuck) {
  const struct Case {
    double lon, lat;
    const char *name;
  } cases[] = {{-50, -10, "Brazil"}, {2.5, 46.5, "France"}};
  for (const Case &c : cases) {
    const int u = kOriginU + static_cast<int>(std::lround(c.lon * kCountsPerDegree));
    const int v = kOriginV + static_cast<int>(std::lround(c.lat * kCountsPerDegree));
    Puck(u, v);
    Puck(u, v, 1);
    Puck(u, v, 0);
    ASSERT_TRUE(RunStatementQuiet("Fetch First From Selection", 0)) << c.name;
    EXPECT_EQ(cvtest::PrintValue("Str$(SelectionInfo(3)) + \" \" + Selection.name"), std::string("1 ") + c.name) << c.name;
  }
}

// The setup made by statement replaces the dialog's: 200 counts to the degree from (5000,
// 5000), the points given in degrees of a longitude/latitude system.
TEST_F(DigitizerMode, TheStatementSetsTheTabletUpFromControlPoints) {
  const std::string points =
      "Set Digitizer (0, 0) (5000, 5000) Label \"origin\", (10, 0) (7000, 5000), (0, 10) (5000, 7000) "
      "CoordSys Earth Projection 1, 104 Units \"degree\" Width 24000 Height 18000 Resolution 1000, 1000 "
      "Button 2, 3";
  ClearErrors();
  ASSERT_EQ(RunStatementQuiet(points.c_str(), 0), 1);
  DigitizerState *st = GetDigitizerState();
  ASSERT_EQ(st->points.size(), 3u);
  EXPECT_STREQ(st->points[0].name, "origin");
  EXPECT_STREQ(st->points[2].name, "Point 3");
  EXPECT_EQ(st->buttons.primaryButton, 2);
  EXPECT_EQ(st->buttons.secondaryButton, 3);
  EXPECT_NE(st->flags & kDigitizerGeographic, 0u);
  EXPECT_NE(st->flags & kDigitizerTransformValid, 0u);
  // Without Mode the switch stays as it was (on, from the dialog's setup) and the puck now
  // goes through the new points.
  EXPECT_EQ(IsDigitizingOn(), 1);
  const int u = 5000 - 2 * 3321, v = 5000 + 2 * 1234;
  Puck(u, v);
  DblPoint geo{};
  ASSERT_EQ(GetDigitizerGeoPoint(map_, &geo, nullptr, 1), 1);
  EXPECT_NEAR(geo.x, -33.21, 1e-9);
  EXPECT_NEAR(geo.y, 12.34, 1e-9);

  // Points given in kilometres of a system in metres are stored in metres.
  ASSERT_EQ(RunStatementQuiet("Set Digitizer (1, 2) (0, 0), (3, 2) (100, 0), (1, 5) (0, 100) "
                              "CoordSys NonEarth Units \"m\" Bounds (0, 0) (10000, 10000) Units \"km\" Mode Off",
                              0),
            1);
  EXPECT_EQ(IsDigitizingOn(), 0);
  ASSERT_EQ(st->points.size(), 3u);
  EXPECT_DOUBLE_EQ(st->points[1].mapX, 3000);
  EXPECT_DOUBLE_EQ(st->points[2].mapY, 5000);
  EXPECT_EQ(st->flags & kDigitizerGeographic, 0u);

  struct Case {
    const char *what;
    const char *statement;
    unsigned message;
  } refused[] = {
      {"points in a line", "Set Digitizer (0, 0) (0, 0), (1, 1) (10, 10), (2, 2) (20, 20) "
                           "CoordSys Earth Projection 1, 104 Mode On", kMsgDigitizerNoTransform},
      {"two points", "Set Digitizer (0, 0) (0, 0), (1, 0) (10, 0) CoordSys Earth Projection 1, 104 Mode On",
       kMsgDigitizerFewPoints},
      {"another tablet", "Set Digitizer (0, 0) (5000, 5000), (10, 0) (7000, 5000), (0, 10) (5000, 7000) "
                         "CoordSys Earth Projection 1, 104 Width 30000 Mode On", kMsgDigitizerOtherTablet},
  };
  // A refused switch fails the statement, and the setup stays the one before it.
  for (const Case &c : refused) {
    ClearErrors();
    EXPECT_EQ(RunStatementQuiet(c.statement, 0), 0) << c.what;
    EXPECT_TRUE(Posted(c.message)) << c.what;
    EXPECT_EQ(IsDigitizingOn(), 0) << c.what;
    ASSERT_EQ(st->points.size(), 3u) << c.what;
    EXPECT_DOUBLE_EQ(st->points[1].mapX, 3000) << c.what;
    EXPECT_EQ(st->points[1].tabletX, 100) << c.what;
    EXPECT_NE(st->flags & kDigitizerTransformValid, 0u) << c.what;
    EXPECT_EQ(st->setupSize[0], 0) << c.what;
  }

  // A statement that does not parse whole changes nothing.
  ClearErrors();
  ASSERT_EQ(RunStatementQuiet(points.c_str(), 0), 1);
  ClearErrors();
  EXPECT_EQ(RunStatementQuiet("Set Digitizer (0, 0) (1, 1), (5, 0) (2, 1), (0, 5) (1, 2) "
                              "CoordSys Earth Projection 1, 104 Mode On Sideways",
                              0),
            0);
  ASSERT_EQ(st->points.size(), 3u);
  EXPECT_EQ(st->points[1].tabletX, 7000);
  EXPECT_EQ(IsDigitizingOn(), 0);
}

TEST(DigitizerStatement, WhatCannotBeSwitchedOnIsSaid) {
  struct Case {
    const char *what;
    const char *statement;
    unsigned message;
  } cases[] = {
      {"no tablet", "Set Digitizer Mode On", kMsgDigitizerNoTablet},
      {"no tablet, the short form", "Set Digitizer On", kMsgDigitizerNoTablet},
      {"neither on nor off", "Set Digitizer Mode Maybe", kMsgSyntaxError},
      {"control points but no CoordSys", "Set Digitizer (0, 0) (100, 100)", kMsgSyntaxError},
  };
  for (const Case &c : cases) {
    // No stand-in, and no tablet library beside the test program.
    ShutdownDigitizer();
    ClearErrors();
    EXPECT_EQ(RunStatementQuiet(c.statement, 0), 0) << c.what;
    EXPECT_TRUE(Posted(c.message)) << c.what;
    EXPECT_EQ(IsDigitizingOn(), 0) << c.what;
    EXPECT_EQ(GetDigitizerWindow(), 0) << c.what;
  }
  // The menu's Digitizer Mode runs the statement as typed: its error is shown.
  ShutdownDigitizer();
  ClearErrors();
  cvtest::TakeShownMessages();
  EXPECT_EQ(RunStatementQuiet("Run Menu Command 816", 0), 0);
  EXPECT_NE(cvtest::TakeShownMessages().find(LoadResString(kMsgDigitizerNoTablet)), std::string::npos);
  EXPECT_EQ(IsDigitizingOn(), 0);
  ClearErrors();
  EXPECT_EQ(RunStatementQuiet("Set Digitizer Mode Off", 0), 1);
  EXPECT_TRUE(cvtest::PostedErrors().empty());
  ShutdownDigitizer();
  ClearErrors();
}

}  // namespace digitizer_mode_test
}  // namespace
