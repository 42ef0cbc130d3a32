// The floating tool windows' common behaviour: shown flag and notice, hiding and
// re-showing with the application, list scrolling with its bars; the window-list
// enabling around a modeless tool window; a template's layout read into a control array;
// scroll bars and cursor zones of any window.
#include <gtest/gtest.h>

#include <cstring>

#include "windows/lexaform_window.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "platform/graphics/graphics.h"
#include "windows/tool_windows/tool_windows.h"
#include "windows/registry/window_scrolling.h"
#include "window_support.h"

using namespace cv;
using namespace wintest;

namespace {

class ToolWindows : public ::testing::Test {
 protected:
  void SetUp() override { Record(kWinStatistics); }
  void TearDown() override { ResetWindows(); }
  // A statistics window whose record is only the common part (the statistics layer
  // adds its own fields after it), with both scroll bars.
  FwObject MakeListWindow(int width, int height) {
    AppWindowCreate a;
    a.rect[2] = width;
    a.rect[3] = height;
    a.kind = 7;
    a.document = 0;
    a.vertical = 1;
    a.horizontal = 1;
    a.type = kWinStatistics;
    a.typeRecord = &common_;
    return CreateAppWindow(&a);
  }
  std::vector<std::intptr_t> Notices24(FwObject w) {
    std::vector<std::intptr_t> out;
    for (const Received &r : Log())
      if (r.window == w && r.notice == kNoticeToolWindowShown) out.push_back(r.row);
    return out;
  }
  ToolWindowCommon common_{};
};

TEST_F(ToolWindows, ShowToolWindowTellsTheWindowFirstAndKeepsItsFlag) {
  FwObject w = MakeListWindow(200, 100);
  ASSERT_NE(w, 0);
  EXPECT_EQ(IsWindowShown(w), 0);
  ShowToolWindow(w, 1);
  EXPECT_EQ(IsWindowShown(w), 1);
  EXPECT_TRUE(IsAppWindowShown(w));
  // Shown already, no placement: the notice goes, nothing else changes.
  ShowWin(w, 0);
  ShowToolWindow(w, 1);
  EXPECT_FALSE(IsAppWindowShown(w));
  // Toggle hides; with a position the window moves even when the state stays.
  ShowToolWindow(w, -1);
  EXPECT_EQ(IsWindowShown(w), 0);
  IntPoint at{40, 50};
  ShowToolWindow(w, 0, &at, nullptr);
  int r[4];
  GetWinOuterRect(w, r);
  EXPECT_EQ(r[0], 40);
  EXPECT_EQ(r[1], 50);
  EXPECT_EQ(r[2] - r[0], 200);  // size kept
  EXPECT_EQ(Notices24(w), (std::vector<std::intptr_t>{1, 1, 0, 0}));
  EXPECT_EQ(IsWindowShown(0), 0);
  EXPECT_EQ(IsWindowShown(MakeWindow(kWinBrowser)), 0);  // no tool window
}

TEST_F(ToolWindows, HidingTheApplicationReshowsOnlyWhatWasShown) {
  FwObject shown = MakeListWindow(100, 100);
  ShowToolWindow(shown, 1);
  FwObject message = CreateMessageWindow();  // made hidden
  ASSERT_NE(message, 0);
  FwObject map = MakeWindow(kWinBrowser);
  SetToolWindowsVisible(0);
  EXPECT_FALSE(IsAppWindowShown(shown));
  EXPECT_EQ(IsWindowShown(shown), 1);  // the flag survives
  EXPECT_TRUE(IsAppWindowShown(map));  // document windows go with the frame, not one by one
  SetToolWindowsVisible(1);
  EXPECT_TRUE(IsAppWindowShown(shown));
  EXPECT_FALSE(IsAppWindowShown(message));
  // Twice in a row: nothing is marked any more.
  SetToolWindowsVisible(1);
  EXPECT_FALSE(IsAppWindowShown(message));
  EXPECT_EQ(GetWindowRecord(shown)->pendingShow, 0);
}

TEST_F(ToolWindows, WindowCodesOfOpenAndCloseWindow) {
  FwObject w = MakeListWindow(100, 100);
  EXPECT_EQ(ShowSpecialWindow(kWinStatistics, w, 1), 1);
  EXPECT_EQ(IsWindowShown(w), 1);
  EXPECT_EQ(ShowSpecialWindow(10, 0, 1), 1);
  EXPECT_EQ(ShowSpecialWindow(kWinMessage, 0, 1), 1);
  EXPECT_EQ(IsWindowShown(GetSingleWindow(kSingleMessage)), 1);
  EXPECT_EQ(ShowSpecialWindow(kWinMessage, 0, 0), 1);
  EXPECT_EQ(IsWindowShown(GetSingleWindow(kSingleMessage)), 0);
  for (int notBuilt : {5, 9, 16, 19}) EXPECT_EQ(ShowSpecialWindow(notBuilt, 0, 1), -1) << notBuilt;
  // The ruler is made on first use; the statement window opens and closes.
  EXPECT_EQ(ShowSpecialWindow(kWinRuler, 0, 1), 1);
  EXPECT_EQ(IsWindowShown(GetSingleWindow(kSingleRuler)), 1);
  EXPECT_EQ(ShowSpecialWindow(kWinLexaform, 0, 1), 1);
  EXPECT_NE(GetLexaformWindow(), 0);
  EXPECT_EQ(IsFwMenuCommandChecked(kLexaformMenuCommand), 1);
  EXPECT_EQ(ShowSpecialWindow(kWinLexaform, 0, 0), 1);
  EXPECT_EQ(GetLexaformWindow(), 0);
  EXPECT_EQ(IsFwMenuCommandChecked(kLexaformMenuCommand), 0);
  for (int unknown : {0, 1, 2, 6, 14, 18, 31}) EXPECT_EQ(ShowSpecialWindow(unknown, 0, 1), 0) << unknown;
}

TEST_F(ToolWindows, ModelessToolWindowsOfferOnlyMoveAndClose) {
  static int record = 0;
  const int rect[4] = {10, 20, 210, 120};
  // An ordinary window keeps the whole system menu.
  FwObject plain = MakeWindow(kWinBrowser);
  EXPECT_EQ(GetFwSystemMenuCount(plain), 6);
  FwObject w = CreateToolWindow(kWinGridPicker, &record, "Grid", rect);
  ASSERT_NE(w, 0);
  int type = 0;
  void *data = nullptr;
  ASSERT_EQ(GetWindowTypeAndData(w, &type, &data), kWinGridPicker);
  EXPECT_EQ(type, kWinGridPicker);
  EXPECT_EQ(data, &record);
  EXPECT_EQ(GetWinParent(w), static_cast<FwObject>(GetWinAttr(kFwApplication, kFwAttrFrame)));
  ASSERT_EQ(GetFwSystemMenuCount(w), 2);
  EXPECT_EQ(GetFwSystemMenuCommand(w, 0), static_cast<unsigned>(kFwSysMove));
  EXPECT_EQ(GetFwSystemMenuCommand(w, 1), static_cast<unsigned>(kFwSysClose));
  // A window the program named as the application's window parents the tool window,
  // and the next document's parent is what it was before.
  FwObject owner = MakeWindow(kWinMap);
  SetWinAttr(kFwApplication, kFwAttrActiveState, owner);
  FwObject under = CreateToolWindow(kWinRasterAdjust, &record, "Adjust", rect);
  SetWinAttr(kFwApplication, kFwAttrActiveState, 0);
  ASSERT_NE(under, 0);
  EXPECT_EQ(GetWinParent(under), owner);
  EXPECT_EQ(GetNextDocumentParent(), 0);
  // While it is in use every other window is disabled.
  EnableOnlyWindow(w);
  EXPECT_EQ(GetWinAttr(plain, kFwAttrEnabled), 0);
  EXPECT_EQ(GetWinAttr(w, kFwAttrEnabled), 1);
  EnableAllDocWindows();
  EXPECT_EQ(GetWinAttr(plain, kFwAttrEnabled), 1);
}

TEST_F(ToolWindows, MenuRecordKeepsChecksTextsAndHeldRefreshes) {
  ResetFwMenuState();
  EXPECT_EQ(IsFwMenuCommandEnabled(112), 1);
  EXPECT_EQ(IsFwMenuCommandChecked(608), 0);
  const unsigned before = GetFwMenuBarRefreshCount();
  CheckFwMenuCommand(608, 1);
  CheckFwMenuCommand(608, 1);  // no change, no refresh
  EXPECT_EQ(GetFwMenuBarRefreshCount(), before + 1);
  // Held, the changes make one refresh at the outer release.
  HoldFwMenuUpdates(1);
  HoldFwMenuUpdates(1);
  EnableFwMenuCommand(112, 0);
  EnableFwMenuGroup(700, 0);
  SetFwMenuCommandText(303, "Clear");
  HoldFwMenuUpdates(0);
  EXPECT_EQ(GetFwMenuBarRefreshCount(), before + 1);
  HoldFwMenuUpdates(0);
  EXPECT_EQ(GetFwMenuBarRefreshCount(), before + 2);
  EXPECT_EQ(IsFwMenuCommandEnabled(112), 0);
  EXPECT_EQ(IsFwMenuGroupEnabled(700), 0);
  EXPECT_STREQ(GetFwMenuCommandText(303), "Clear");
  ResetFwMenuState();
  EXPECT_EQ(IsFwMenuCommandEnabled(112), 1);
  EXPECT_STREQ(GetFwMenuCommandText(303), "");
}

TEST_F(ToolWindows, ListScrollingSteppingAndBounds) {
  FwObject w = MakeListWindow(300, 200);
  ASSERT_NE(w, 0);
  common_.contentWidth = 100;
  common_.contentHeight = 1000;
  UpdateListWindowScroll(w, &common_);
  const int view = common_.viewHeight;
  ASSERT_GT(view, 0);
  int lo = -1, hi = -1;
  GetWindowScrollRange(w, 1, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 1000 - view);
  EXPECT_TRUE(IsWindowScrollBarEnabled(w, 1));
  EXPECT_FALSE(IsWindowScrollBarEnabled(w, 0));  // the content is narrower than the view
  struct Step {
    int sub, thumb, expected;
  } steps[] = {
      {2, 0, view / 5},                      // line down: a fifth of the view
      {4, 0, view / 5 + view * 9 / 10},      // page down: nine tenths
      {1, 0, view * 9 / 10},                 // line up
      {3, 0, 0},                             // page up stops at 0
      {3, 0, 0},
      {5, 400, 400},                         // thumb
      {5, 65535, 1000 - view},               // a thumb past the end stops there
      {4, 0, 1000 - view},
      {5, -1, 1000 - view},                  // -1 reads as 65535
      {9, 0, 1000 - view},                   // unknown sub-code: nothing
  };
  for (const Step &s : steps) {
    WindowEvent e{};
    e.code = kEvVScroll;
    e.param1 = static_cast<std::uintptr_t>(s.sub);
    e.param2 = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(s.thumb));
    ScrollListWindow(w, &e, &common_);
    EXPECT_EQ(common_.scrollY, s.expected) << s.sub << " " << s.thumb;
    EXPECT_EQ(GetWindowScrollPos(w, 1), s.expected);
  }
  // Growing the window so that everything fits scrolls back to 0 and disables the bar.
  MoveAppWindow(w, 0, 0, 300, 1200);
  UpdateListWindowScroll(w, &common_);
  EXPECT_EQ(common_.scrollY, 0);
  EXPECT_FALSE(IsWindowScrollBarEnabled(w, 1));
}

TEST_F(ToolWindows, ScrollPositionsAreSixteenBitAndMissingBarsIgnored) {
  AppWindowCreate a;
  a.rect[2] = 100;
  a.rect[3] = 100;
  a.type = kWinBrowser;
  a.horizontal = 1;  // no vertical bar
  Record(kWinBrowser);
  FwObject w = CreateAppWindow(&a);
  SetWindowScrollPos(w, 0, -1);
  EXPECT_EQ(GetWindowScrollPos(w, 0), 65535);
  SetWindowScrollPos(w, 1, 7);  // no such control: nothing
  EXPECT_EQ(GetWindowScrollPos(w, 1), 0);
  SetWindowScrollRange(w, 0, 5, 5);
  EXPECT_FALSE(IsWindowScrollBarEnabled(w, 0));
  SetWindowScrollRange(w, 0, 0, 10);
  EXPECT_TRUE(IsWindowScrollBarEnabled(w, 0));
  // Other bar numbers address the window's own bars.
  SetWindowScrollPos(w, 4, 12);
  EXPECT_EQ(GetWindowScrollPos(w, 4), 12);
  EXPECT_EQ(GetWindowScrollPos(0, 4), 0);
}

TEST_F(ToolWindows, EnablingAroundOneWindow) {
  FwObject a = MakeWindow(kWinBrowser), b = MakeWindow(kWinBrowser), c = MakeWindow(kWinBrowser);
  EnableOnlyWindow(b);
  EXPECT_FALSE(IsWinEnabled(a));
  EXPECT_TRUE(IsWinEnabled(b));
  EXPECT_FALSE(IsWinEnabled(c));
  CloseAppWindow(b);
  EnableOnlyWindow(b);  // closed meanwhile: everything is enabled again
  EXPECT_TRUE(IsWinEnabled(a));
  EXPECT_TRUE(IsWinEnabled(c));
  EnableOnlyWindow(c);
  EnableAllDocWindows();
  EXPECT_TRUE(IsWinEnabled(a));
}

TEST_F(ToolWindows, TemplateLayoutSkipsIdThreeAndStopsAtAGap) {
  // The Open Tables dialog has controls 1, 10, 11, 12 and 99: the scan reads id 1 and
  // stops at 2.
  ToolWindowControls set;
  ASSERT_EQ(LoadToolWindowControls(3000, 7, 5, &set), 1);
  ASSERT_EQ(set.count, 6);
  EXPECT_EQ(set.entries[0].kind, 7u);
  EXPECT_STREQ(set.entries[0].text, "Open Tables");
  EXPECT_EQ(set.entries[0].rect.x2, 300);
  EXPECT_EQ(set.entries[1].id, 1u);
  EXPECT_STREQ(set.entries[1].text, "OK");
  EXPECT_EQ(set.entries[1].rect.x1, 60);
  for (int i = 2; i <= 5; ++i) {
    EXPECT_EQ(set.entries[i].kind, 2u) << i;  // never filled
    EXPECT_STREQ(set.entries[i].text, "") << i;
  }
  EXPECT_EQ(set.entries[6].kind, 0u);
  FreeToolWindowControls(&set);
  EXPECT_EQ(set.entries, nullptr);
  EXPECT_EQ(LoadToolWindowControls(999999, 7, 5, &set), 0);
  EXPECT_EQ(set.entries, nullptr);
  EXPECT_EQ(GetInnermostModalDialog(), 0);
}

TEST_F(ToolWindows, CursorZonesInnerZoneFirst) {
  LinkedList zones{};
  IntRect outer{0, 0, 100, 100}, inner{10, 10, 30, 30}, silent{200, 200, 210, 210};
  ASSERT_TRUE(AddCursorZone(&zones, 1, 501, 601, &outer));
  ASSERT_TRUE(AddCursorZone(&zones, 2, 502, 602, &inner));
  ASSERT_TRUE(AddCursorZone(&zones, 0, 503, 603, &silent));  // id 0 is never found
  CursorZone *z = nullptr;
  EXPECT_EQ(FindCursorZoneAt(&zones, {15, 15}, &z), 2);
  EXPECT_EQ(FindCursorZoneAt(&zones, {50, 50}, &z), 1);
  EXPECT_EQ(FindCursorZoneAt(&zones, {100, 50}, &z), 0);  // right edge is outside
  EXPECT_EQ(z, nullptr);
  EXPECT_EQ(FindCursorZoneAt(&zones, {205, 205}, nullptr), 0);
  EXPECT_EQ(FindCursorZoneById(&zones, 1, &z), 1);
  EXPECT_EQ(z->cursor, 501);
  EXPECT_EQ(FindCursorZoneById(&zones, 7, &z), 0);
  FwObject w = MakeWindow(kWinBrowser);
  SetCursorForPoint(&zones, w, {15, 15}, 1, false);
  EXPECT_EQ(GetWinCursor(w), 502);
  SetCursorForPoint(&zones, w, {15, 15}, 1, true);
  EXPECT_EQ(GetWinCursor(w), 602);
  SetCursorForPoint(&zones, w, {500, 500}, 1, false);
  EXPECT_EQ(GetWinCursor(w), 1);
  FreeCursorZones(&zones);
  EXPECT_EQ(zones.first, nullptr);
}

}  // namespace

namespace {

TEST(WindowCapture, MouseCaptureFollowsItsWindow) {
  FwObject w = MakeWindow(kWinBrowser);
  CaptureMouseToWindow(w);
  EXPECT_EQ(GetMouseCaptureWindow(), w);
  EXPECT_EQ(GetFwMouseCapture(), w);
  ReleaseMouseCapture();
  EXPECT_EQ(GetMouseCaptureWindow(), 0);
  EXPECT_EQ(GetFwMouseCapture(), 0);
  CaptureMouseToWindow(w);
  CloseAppWindow(w);  // a closed window holds no capture
  EXPECT_EQ(GetMouseCaptureWindow(), 0);
  EXPECT_EQ(GetFwMouseCapture(), 0);
  CaptureMouseToWindow(0x7FFF0001);
  EXPECT_EQ(GetMouseCaptureWindow(), 0);
  ResetWindows();
}

TEST(WindowCapture, BitmapCaptureOfARectangle) {
  const int rect[4] = {10, 10, 42, 26};
  FwObject target = BeginBitmapCapture(0, rect);
  ASSERT_NE(target, 0);
  void *bitmap = EndBitmapCapture(target);
  ASSERT_NE(bitmap, nullptr);
  DestroyBitmap(bitmap);
  const int empty[4] = {5, 5, 5, 20};
  EXPECT_EQ(BeginBitmapCapture(0, empty), 0);
  EXPECT_EQ(BeginBitmapCapture(0, nullptr), 0);
  EXPECT_EQ(EndBitmapCapture(0), nullptr);
}

}  // namespace
