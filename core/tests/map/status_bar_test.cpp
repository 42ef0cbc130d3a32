// The status bar: which panes show for the window in front, the texts a map keeps in them,
// and the two popups of a map that run "Set Map Display ..." and "Set Map Layer n
// Editable On/Off" as if typed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "map_support.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "settings/preferences.h"
#include "foundation/charset.h"
#include "foundation/res_string.h"
#include "windows/tool_windows/status_bar.h"
#include "test_support.h"
#include "tool_mouse_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {
namespace status_bar_test {

std::string Visible() {
  std::string out;
  for (int i = 0; i < cv::kStatusPaneCount; ++i)
    if (cv::IsStatusPaneVisible(i)) out += static_cast<char>('0' + i);
  return out;
}

std::string Popups() {
  std::string out;
  for (int i = 0; i < cv::kStatusPaneCount; ++i)
    if (cv::StatusPaneHasPopup(i)) out += static_cast<char>('0' + i);
  return out;
}

class StatusBar : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(cv::CreateStatusBar(), 1);
    cv::ShowStatusBar(1);
    OpenFixtureTables();
  }
  void TearDown() override {
    RunStatement("StatusBar ViewDisplayPopup On EditLayerPopup On");
    CloseAll();
    cv::DestroyStatusBar();
  }
};

TEST_F(StatusBar, PanesShownByTheTypeOfTheWindowInFront) {
  EXPECT_TRUE(cv::IsStatusBarVisible());
  EXPECT_EQ(cv::GetStatusBarHeight(), 20);  // a status font of size 8
  ASSERT_EQ(RunStatement("Map From states"), 1);
  EXPECT_EQ(Visible(), "0123456");
  EXPECT_EQ(Popups(), "01");
  ASSERT_EQ(RunStatement("Browse * From states"), 1);
  EXPECT_EQ(Visible(), "02");
  EXPECT_EQ(Popups(), "");
  // A browser in front tells its rows in the first pane.
  EXPECT_EQ(std::string(cv::GetStatusPaneText(0)).rfind("Rows 1 to ", 0), 0u) << cv::GetStatusPaneText(0);
  // A second browser keeps the panes' texts (the type did not change), but for its own rows.
  cv::SetStatusPaneText(0, "kept");
  cv::SetStatusPaneText(2, "kept");
  ASSERT_EQ(RunStatement("Browse * From countries"), 1);
  EXPECT_STREQ(cv::GetStatusPaneText(2), "kept");
  EXPECT_NE(std::string(cv::GetStatusPaneText(0)).find(" of 177"), std::string::npos) << cv::GetStatusPaneText(0);
  // Back to the map; with tool 45 current no pane shows.
  cv::FwObject map = cv::GetTopWindowOfType(cv::kWinMap);
  cv::SetCurrentToolIdOnly(45);
  cv::UpdateStatusBar(map);
  EXPECT_EQ(Visible(), "");
  cv::SetCurrentToolIdOnly(cv::kToolNone);
  ASSERT_EQ(cv::ActivateAppWindow(map), 1);
  cv::UpdateStatusBar(map);
  EXPECT_EQ(Visible(), "0123456");
  EXPECT_EQ(Popups(), "01");
  // The Statusbar statement takes a popup away from maps.
  ASSERT_EQ(RunStatement("StatusBar ViewDisplayPopup Off"), 1);
  EXPECT_EQ(Popups(), "1");
  EXPECT_EQ(cv::OpenStatusPanePopup(map, 0), 0);
  // No window left: pane 2 only.
  std::vector<cv::FwObject> documents;
  cv::WindowCursor cursor;
  for (cv::AppWindowRecord *r = cv::NextWindowRecord(&cursor); r; r = cv::NextWindowRecord(&cursor))
    if (r->type == cv::kWinMap || r->type == cv::kWinBrowser) documents.push_back(r->window);
  for (cv::FwObject w : documents) cv::CloseAppWindow(w);
  ASSERT_FALSE(cv::IsAnyDocumentWindowOpen());
  EXPECT_EQ(Visible(), "2");
}

// The mode keys of a map show their modes at once, each in its pane, and take them away.
TEST_F(StatusBar, TheModeKeysOfAMapShowTheirModesInTheirPanes) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  struct Case {
    int key;
    int pane;
    const char *text;
  };
  const Case cases[] = {{'S', 4, "SNAP"}, {'T', 5, "AUTO"}, {'D', 6, "Stream digitizing"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(cv::GetStatusPaneText(c.pane), "");
    toolmouse::Key(c.key);
    EXPECT_STREQ(cv::GetStatusPaneText(c.pane), c.text);
    EXPECT_NE(std::string(cv::GetRecordedStatusText()).find(c.text), std::string::npos) << cv::GetRecordedStatusText();
    toolmouse::Key(c.key + 32);   // the key in either case
    EXPECT_STREQ(cv::GetStatusPaneText(c.pane), "");
  }
}

TEST_F(StatusBar, MessagesAndPaneTextsAreCutToTheirRoom) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  cv::SetStatusBarText(std::string(300, 'm').c_str());
  EXPECT_EQ(std::string(cv::GetStatusBarMessage()), std::string(255, 'm'));
  // The message covers the panes until they are painted again.
  EXPECT_FALSE(cv::AreStatusPanesShown());
  EXPECT_EQ(std::string(cv::GetRecordedStatusText()), std::string(255, 'm'));
  cv::PaintStatusBar(0);
  EXPECT_TRUE(cv::AreStatusPanesShown());
  cv::SetStatusPaneText(3, std::string(100, 'p').c_str());
  EXPECT_EQ(std::string(cv::GetStatusPaneText(3)), std::string(79, 'p'));
  // An index out of range only refreshes what the bar reports.
  cv::SetStatusPaneText(9, "ignored");
  EXPECT_EQ(std::string(cv::GetRecordedStatusText()).find("ignored"), std::string::npos);
  // The statement's message reaches the bar.
  ASSERT_EQ(RunStatement("StatusBar Message \"Loading\""), 1);
  EXPECT_STREQ(cv::GetStatusBarMessage(), "Loading");
  // A statement with a bad clause changes nothing.
  EXPECT_EQ(RunStatement("StatusBar Message \"Other\" ViewDisplayPopup Maybe"), 0);
  EXPECT_STREQ(cv::GetStatusBarMessage(), "Loading");
  ASSERT_EQ(RunStatement("StatusBar Hide"), 1);
  EXPECT_FALSE(cv::IsStatusBarVisible());
  ASSERT_EQ(RunStatement("StatusBar Show"), 1);
  EXPECT_TRUE(cv::IsStatusBarVisible());
}

// A message or pane text too long for its room is cut between characters, never inside
// one: of UTF-8 kept as its bytes and of a double-byte system set.
TEST_F(StatusBar, LongTextsAreCutBetweenCharacters) {
  struct Case {
    const char *what;
    int charset;
    std::string character;  // two bytes
  };
  const Case cases[] = {{"utf-8 e acute", cv::kCharsetWindowsLatin1, "\xc3\xa9"},
                        {"shift-jis hiragana", cv::kCharsetWindowsJapanese, "\x82\xa0"}};
  ASSERT_EQ(RunStatement("Map From states"), 1);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(cv::SelectSystemCharset(c.charset));
    std::string text;
    for (int i = 0; i < 150; ++i) text += c.character;
    // The message holds 255 bytes: 127 characters.
    ASSERT_EQ(RunStatement(("StatusBar Message \"" + text + "\"").c_str()), 1);
    EXPECT_EQ(std::string(cv::GetStatusBarMessage()), text.substr(0, 254));
    // A pane holds 79: 39 characters.
    cv::SetStatusPaneText(3, text.c_str());
    EXPECT_EQ(std::string(cv::GetStatusPaneText(3)), text.substr(0, 78));
  }
  cv::SelectSystemCharset(cv::kCharsetWindowsLatin1);
}

TEST_F(StatusBar, TheDisplayPopupRunsSetMapDisplay) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  cv::FwObject map = FrontMap();
  const std::vector<std::string> items = {cv::LoadResString(3610), cv::LoadResString(3611),
                                          cv::LoadResString(3612)};
  struct Case {
    int item;
    const char *statement;
    int display;  // 0 scale, 1 zoom, 2 position
    const char *paneStart;
  } cases[] = {
      {1, "Set Map Display Scale", 0, "Scale: 1 in = "},
      {2, "Set Map Display Position", 2, "Cursor: "},
      {0, "Set Map Display Zoom", 1, "Zoom: "},
  };
  for (const Case &c : cases) {
    const int before = FrontMapRecord()->statusDisplay;
    ASSERT_NE(cv::OpenStatusPanePopup(map, 0), 0) << c.statement;
    EXPECT_EQ(cv::GetStatusPopupItems(), items);
    // The map's current display is the selected item.
    EXPECT_EQ(cv::GetStatusPopupSelection(), before == 1 ? 0 : before == 0 ? 1 : 2);
    EXPECT_EQ(cv::ComposeStatusPopupStatement(c.item), c.statement);
    cv::ChooseStatusPopupItem(c.item);
    EXPECT_EQ(cv::GetStatusPopupWindow(), 0) << "a choice closes the popup";
    EXPECT_EQ(FrontMapRecord()->statusDisplay, c.display) << c.statement;
    EXPECT_EQ(std::string(cv::GetStatusPaneText(0)).rfind(c.paneStart, 0), 0u) << cv::GetStatusPaneText(0);
  }
  // Esc closes the popup and runs nothing.
  ASSERT_NE(cv::OpenStatusPanePopup(map, 0), 0);
  cv::WindowEvent esc{};
  esc.code = cv::kEvKey;
  esc.param1 = 27;
  cv::DispatchWindowEvent(cv::GetStatusPopupWindow(), &esc);
  EXPECT_EQ(cv::GetStatusPopupWindow(), 0);
  EXPECT_EQ(FrontMapRecord()->statusDisplay, 1);
}

// The scale is map distance per paper unit ("1 in = 100 mi"); with the map preference for
// ratios it is the pure ratio of the two in one unit.
TEST_F(StatusBar, TheScaleIsShownInUnitsOrAsARatio) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Set Map Scale 1 Units \"in\" For 25 Units \"mi\" Distance Units \"mi\" Display Scale"), 1);
  EXPECT_STREQ(cv::GetStatusPaneText(0), "Scale: 1 in = 25 mi");
  cv::AllocPreferences();
  const std::uint16_t on = 1, off = 0;
  ASSERT_TRUE(cv::SetPreference(&on, cv::kPrefMap, cv::kPrefMapScaleAsRatio, 2));
  ASSERT_EQ(RunStatement("Set Map Scale 1 Units \"in\" For 10 Units \"mi\""), 1);
  const std::string ratio = cv::GetStatusPaneText(0);
  cv::SetPreference(&off, cv::kPrefMap, cv::kPrefMapScaleAsRatio, 2);
  EXPECT_EQ(ratio, "Scale: 1:633600") << "ten miles, 633,600 inches, to the inch";
}

// The cursor location follows the pointer over the map, in the map's coordinates shown as
// its coordinate display says: fixed numbers with their unit, degrees, minutes and seconds,
// another distance unit, a grid reference.
TEST_F(StatusBar, TheCursorLocationFollowsThePointerInTheCoordinateDisplay) {
  const struct {
    const char *settings;   // run after Map From countries
    const char *at100x80, *at20x150;
  } cases[] = {
      {"", "Cursor: -123.7\xB0, 89.0\xB0", "Cursor: -168.7\xB0, 49.6\xB0"},
      {"Set Map XY Units \"degree\" Display Decimal Off", "Cursor: -123\xB0 45' 0\", 89\xB0 0' 17.28\"",
       "Cursor: -168\xB0 45' 0\", 49\xB0 38' 8.16\""},
      {"Set Map CoordSys Earth Projection 9, 62, \"m\", -96, 23, 20, 60, 0, 0 XY Units \"m\"",
       "Cursor: -5,514,840 m, 14,653,353 m", "Cursor: -11,253,233 m, 9,632,260 m"},
      {"Set Map CoordSys Earth Projection 9, 62, \"m\", -96, 23, 20, 60, 0, 0 XY Units \"km\"",
       "Cursor: -5,515 km, 14,653 km", "Cursor: -11,253 km, 9,632 km"},
      {"Set Map CoordSys Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0 XY Units \"m\" Display Grid",
       "Cursor: 60PWU1052897359", "Cursor: 01NCE1236325200"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.settings);
    ASSERT_EQ(RunStatement("Map From countries"), 1);
    if (c.settings[0]) { ASSERT_EQ(RunStatement(c.settings), 1); }
    ASSERT_EQ(RunStatement("Set Map Display Position"), 1);
    toolmouse::Post(cv::kEvMouseMove, 100, 80);
    EXPECT_STREQ(cv::GetStatusPaneText(0), c.at100x80);
    toolmouse::Post(cv::kEvMouseMove, 20, 150);
    EXPECT_STREQ(cv::GetStatusPaneText(0), c.at20x150);
  }
}

// A map whose drawing is timed (the draw-time switch on, Set Window ... Time 1) shows its
// last drawing time, in seconds, in pane 5 after each paint, the time WindowDrawInfo reads.
TEST_F(StatusBar, ATimedMapShowsItsDrawingTime) {
  cv::SetDrawTimeCaptureSwitch(true);
  ASSERT_EQ(RunStatement("Map From countries"), 1);
  const cv::FwObject front = cv::GetFrontDocWindow();
  ASSERT_EQ(RunStatement("Set Window FrontWindow() Time 1"), 1);
  cv::UpdateStatusBar(front);
  EXPECT_TRUE(cv::IsStatusPaneVisible(cv::kDrawTimePane));
  EXPECT_STREQ(cv::GetStatusPaneText(cv::kDrawTimePane), "0.000000");
  cv::WindowEvent paint{};
  paint.code = cv::kEvPaint;
  cv::GetWindowRecord(front)->lastDrawTime = 999999;
  cv::DispatchWindowEvent(front, &paint);
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%lf", cv::GetLastDrawTime(front));
  EXPECT_LT(cv::GetWindowRecord(front)->lastDrawTime, 999999u);
  EXPECT_STREQ(cv::GetStatusPaneText(cv::kDrawTimePane), seconds);
  // Kept when the bar is brought up to date again.
  cv::UpdateStatusBar(front);
  EXPECT_STREQ(cv::GetStatusPaneText(cv::kDrawTimePane), seconds);
  ASSERT_EQ(RunStatement("Set Window FrontWindow() Time 0"), 1);
  cv::UpdateStatusBar(front);
  EXPECT_STREQ(cv::GetStatusPaneText(cv::kDrawTimePane), "");
  cv::SetDrawTimeCaptureSwitch(false);
}

TEST_F(StatusBar, TheEditableLayerPopupRunsSetMapLayerEditable) {
  // Layers of read-only fixture files cannot be edited: copies can.
  const std::string folder = cvtest::FreshFolder("status_bar_editable");
  ASSERT_EQ(RunStatement("Open Table \"" + cvtest::CopyFixtureTable("us/states", folder) + "\" As st"), 1);
  ASSERT_EQ(RunStatement("Open Table \"" + cvtest::CopyFixtureTable("world/countries", folder) + "\" As co"), 1);
  ASSERT_EQ(RunStatement("Map From st, co"), 1);
  cv::FwObject map = FrontMap();
  const std::string none = cv::LoadResString(5200), cosmetic = cv::LoadResString(68620);
  ASSERT_NE(cv::OpenStatusPanePopup(map, 1), 0);
  const std::vector<std::string> items = {cosmetic, "st", "co", none};
  EXPECT_EQ(cv::GetStatusPopupItems(), items);
  EXPECT_EQ(cv::GetStatusPopupSelection(), 3) << "nothing editable: the last item";
  // None while nothing is editable runs nothing.
  EXPECT_EQ(cv::ComposeStatusPopupStatement(3), "");
  struct Case {
    int item;
    const char *statement;
    const char *editable;  // the layer's table, "" for the cosmetic layer, null for none
    int selectionAfter;
  } cases[] = {
      {2, "Set Map Layer 2 Editable On", "co", 2},
      {1, "Set Map Layer 1 Editable On", "st", 1},
      {3, "Set Map Layer 1 Editable Off", nullptr, 3},
      {0, "Set Map Layer 0 Editable On", "", 0},
      {3, "Set Map Layer 0 Editable Off", nullptr, 3},
  };
  for (const Case &c : cases) {
    if (!cv::GetStatusPopupWindow()) {
      ASSERT_NE(cv::OpenStatusPanePopup(map, 1), 0);
    }
    EXPECT_EQ(cv::ComposeStatusPopupStatement(c.item), c.statement);
    cv::ChooseStatusPopupItem(c.item);
    cv::MapWindowRecord *m = FrontMapRecord();
    std::string pane = cv::GetStatusPaneText(1);
    if (!c.editable) {
      EXPECT_EQ(m->editable, nullptr) << c.statement;
      EXPECT_NE(pane.find(none), std::string::npos) << pane;
    } else if (!*c.editable) {
      EXPECT_EQ(m->editable, m->cosmetic) << c.statement;
      EXPECT_NE(pane.find(cosmetic), std::string::npos) << pane;
    } else {
      ASSERT_NE(m->editable, nullptr) << c.statement;
      char name[65] = {};
      cv::GetLayerName(m->editable, name, sizeof name);
      EXPECT_STREQ(name, c.editable);
      EXPECT_NE(pane.find(c.editable), std::string::npos) << pane;
    }
    ASSERT_NE(cv::OpenStatusPanePopup(map, 1), 0);
    EXPECT_EQ(cv::GetStatusPopupSelection(), c.selectionAfter) << c.statement;
  }
}

TEST_F(StatusBar, AClickOnAPaneWithAPopupOpensIt) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  int rect[4];
  for (int pane : {0, 1, 2}) {
    cv::GetStatusPaneRect(pane, rect);
    cv::WindowEvent click{};
    click.code = cv::kEvMouseDown;
    const int x = (rect[0] + rect[2]) / 2, y = (rect[1] + rect[3]) / 2;
    click.position = static_cast<std::uint32_t>(x) | (static_cast<std::uint32_t>(y) << 16);
    cv::DispatchWindowEvent(cv::GetStatusBarWindow(), &click);
    const bool opened = cv::GetStatusPopupWindow() != 0;
    EXPECT_EQ(opened, pane != 2) << pane;
    if (opened) {
      EXPECT_EQ(cv::GetStatusPopupItems().size(), 3u) << pane;
    }
    cv::WindowEvent close{};
    close.code = cv::kEvClose;
    if (opened) cv::DispatchWindowEvent(cv::GetStatusPopupWindow(), &close);
  }
  // Panes do not overlap and sit left to right.
  int previous[4];
  cv::GetStatusPaneRect(0, previous);
  EXPECT_EQ(previous[0], 6);
  for (int pane = 1; pane < cv::kStatusPaneCount; ++pane) {
    cv::GetStatusPaneRect(pane, rect);
    EXPECT_EQ(rect[0], previous[2] + 3) << pane;
    std::copy(rect, rect + 4, previous);
  }
}

}  // namespace status_bar_test
}  // namespace
