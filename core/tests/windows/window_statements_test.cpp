// The window statements and WindowID / WindowInfo as a program uses them: placement in
// inches both ways, titles, show states, closing, the single windows' numbers, counting
// windows, and the errors of windows that are not there or not built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "statement_support.h"
#include "test_support.h"
#include "window_support.h"

using namespace cv;
using namespace wintest;

namespace {

using cvtest::PrintValue;
using cvtest::RunStatement;

class WindowStatements : public EchoingTest {
 protected:
  static std::string Id(FwObject w) { return std::to_string(static_cast<long long>(w)); }
};

TEST_F(WindowStatements, PlacementInInchesBothWays) {
  FwObject map = MakeWindow(kWinMap, "", 192, 96);
  const std::string id = Id(map);
  EXPECT_EQ(PrintValue("WindowInfo(" + id + ", 4)"), "2");  // 192 pixels at 96 per inch
  EXPECT_EQ(PrintValue("WindowInfo(" + id + ", 5)"), "1");
  ASSERT_EQ(RunStatement("Set Window " + id + " Position (1.5, 0.25) Width 4 Height 2.5"), 1);
  int r[4];
  GetWinOuterRect(map, r);
  EXPECT_EQ(r[0], 144);
  EXPECT_EQ(r[1], 24);
  EXPECT_EQ(r[2] - r[0], 384);
  EXPECT_EQ(r[3] - r[1], 240);
  EXPECT_EQ(PrintValue("WindowInfo(" + id + ", 6)"), "1.5");
  EXPECT_EQ(PrintValue("WindowInfo(" + id + ", 7)"), "0.25");
  // Width alone changes only the width; units convert.
  ASSERT_EQ(RunStatement("Set Window " + id + " Width 2.54 Units \"cm\""), 1);
  GetWinOuterRect(map, r);
  EXPECT_EQ(r[2] - r[0], 96);
  EXPECT_EQ(r[3] - r[1], 240);
  EXPECT_EQ(r[0], 144);
}

TEST_F(WindowStatements, TitlesStatesAndFront) {
  FwObject map = MakeWindow(kWinMap), browser = MakeWindow(kWinBrowser);
  const std::string m = Id(map), b = Id(browser);
  ASSERT_EQ(RunStatement("Set Window " + m + " Title \"Roads\""), 1);
  EXPECT_EQ(PrintValue("WindowInfo(" + m + ", 1)"), "Roads");
  ASSERT_EQ(RunStatement("Set Window " + b + " Title \"Roads\""), 1);
  EXPECT_EQ(PrintValue("WindowInfo(" + m + ", 1)"), "Roads:1");
  EXPECT_EQ(PrintValue("WindowInfo(" + b + ", 1)"), "Roads:2");
  ASSERT_EQ(RunStatement("Set Window " + m + " Max"), 1);
  EXPECT_EQ(PrintValue("WindowInfo(" + m + ", 9)"), "2");
  ASSERT_EQ(RunStatement("Set Window " + m + " Min"), 1);
  EXPECT_EQ(PrintValue("WindowInfo(" + m + ", 9)"), "1");
  ASSERT_EQ(RunStatement("Set Window " + m + " Restore Front"), 1);
  EXPECT_EQ(PrintValue("WindowInfo(" + m + ", 9)"), "0");
  EXPECT_EQ(PrintValue("WindowInfo(" + m + ", 8)"), "T");
  EXPECT_EQ(PrintValue("WindowInfo(" + b + ", 8)"), "F");
  ASSERT_EQ(RunStatement("Set Window " + m + " SysMenuClose Off"), 1);
  EXPECT_EQ(PrintValue("WindowInfo(" + m + ", 16)"), "F");
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Set Window " + m + " Show", &error), 0);  // not for document windows
  EXPECT_EQ(error, 823u);
}

TEST_F(WindowStatements, WindowNumbers) {
  FwObject map = MakeWindow(kWinMap), lexaform = MakeWindow(kWinLexaform),
           browser = MakeWindow(kWinBrowser);
  (void)lexaform;
  EXPECT_EQ(PrintValue("WindowID(1) = " + Id(map)), "T");
  EXPECT_EQ(PrintValue("WindowID(2) = " + Id(browser)), "T");    // only document windows count
  EXPECT_EQ(PrintValue("WindowID(-2) = " + Id(lexaform)), "T");  // every window but the excluded kinds
  EXPECT_EQ(PrintValue("WindowID(0) = " + Id(browser)), "T");    // the front window
  EXPECT_EQ(PrintValue("WindowInfo(1002, 3) = 1002"), "T");
  EXPECT_EQ(PrintValue("WindowInfo(" + Id(browser) + ", 3)"), "2");
  struct Case {
    const char *expression;
    unsigned error;
  } errors[] = {
      {"WindowInfo(1004, 1)", 648}, {"WindowID(3)", 648}, {"WindowInfo(99999999, 1)", 648},
      {"WindowInfo(1, 2)", 644},    {"WindowInfo(1, 49)", 644},
  };
  for (const Case &c : errors)
    EXPECT_EQ(PrintValue(c.expression), "error " + std::to_string(c.error)) << c.expression;
  CloseAllAppWindows();
  EXPECT_EQ(PrintValue("WindowID(0)"), "0");
  EXPECT_EQ(PrintValue("WindowInfo(0, 3)"), "error 648");
}

TEST_F(WindowStatements, FrontWindowAndWindowCounts) {
  EXPECT_EQ(PrintValue("FrontWindow()"), "0");
  EXPECT_EQ(PrintValue("NumWindows()"), "0");
  FwObject map = MakeWindow(kWinMap), lexaform = MakeWindow(kWinLexaform),
           browser = MakeWindow(kWinBrowser);
  (void)map;
  (void)lexaform;
  EXPECT_EQ(PrintValue("FrontWindow() = " + Id(browser)), "T");
  // The statement window is a window of the list but not a map, browser, layout or graph.
  EXPECT_EQ(PrintValue("NumWindows()"), "2");
  EXPECT_EQ(PrintValue("NumAllWindows()"), "3");
  CloseAllAppWindows();
  EXPECT_EQ(PrintValue("NumWindows()"), "0");
  EXPECT_EQ(PrintValue("FrontWindow()"), "0");
}

TEST_F(WindowStatements, ClosingTheFrontWindowBringsTheOneActivatedBeforeIt) {
  // Closing the window in front brings forward the one that was in front before it, so
  // a script that closes FrontWindow() again and again closes them all.
  FwObject map = MakeWindow(kWinMap), graph = MakeWindow(kWinGraph),
           browser = MakeWindow(kWinBrowser);
  ASSERT_EQ(RunStatement("Set Window " + Id(map) + " Front"), 1);
  ASSERT_EQ(PrintValue("FrontWindow() = " + Id(map)), "T");
  ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
  EXPECT_EQ(PrintValue("FrontWindow() = " + Id(browser)), "T");
  // A window that is not in front closes without moving the front.
  ASSERT_EQ(RunStatement("Close Window " + Id(graph)), 1);
  EXPECT_EQ(PrintValue("FrontWindow() = " + Id(browser)), "T");
  ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
  EXPECT_EQ(PrintValue("FrontWindow()"), "0");
  EXPECT_EQ(PrintValue("NumWindows()"), "0");
}

TEST_F(WindowStatements, ClosingTheFrontWindowSkipsHiddenWindows) {
  FwObject map = MakeWindow(kWinMap), graph = MakeWindow(kWinGraph),
           browser = MakeWindow(kWinBrowser);
  ShowAppWindow(graph, 0);
  ASSERT_FALSE(IsAppWindowShown(graph));
  ASSERT_EQ(RunStatement("Close Window " + Id(browser)), 1);
  EXPECT_EQ(PrintValue("FrontWindow() = " + Id(map)), "T");
  EXPECT_FALSE(IsAppWindowShown(graph));
}

TEST_F(WindowStatements, MessageWindowThroughStatements) {
  ASSERT_EQ(RunStatement("Open Window Message"), 1);
  FwObject w = GetSingleWindow(kSingleMessage);
  ASSERT_NE(w, 0);
  EXPECT_TRUE(IsAppWindowShown(w));
  EXPECT_EQ(PrintValue("WindowInfo(1003, 13) = " + Id(w)), "T");
  EXPECT_EQ(PrintValue("WindowInfo(1003, 3) = 1003"), "T");
  ASSERT_EQ(RunStatement("Close Window Message"), 1);
  EXPECT_FALSE(IsAppWindowShown(w));
  EXPECT_TRUE(IsWindowInList(w));
  ASSERT_EQ(RunStatement("Set Window 1003 Show Title \"Output\""), 1);
  EXPECT_TRUE(IsAppWindowShown(w));
  EXPECT_EQ(PrintValue("WindowInfo(1003, 1)"), "Output");
}

TEST_F(WindowStatements, CloseWindowClosesDocumentWindows) {
  FwObject map = MakeWindow(kWinMap), other = MakeWindow(kWinGraph);
  ASSERT_EQ(RunStatement("Close Window " + Id(map)), 1);
  EXPECT_FALSE(IsWindowInList(map));
  EXPECT_TRUE(IsWindowInList(other));
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Close Window " + Id(map), &error), 0);
  EXPECT_EQ(error, 590u);
  EXPECT_EQ(RunStatement("Close Window Interactive", &error), 0);  // no window named
  EXPECT_NE(error, 0u);
}

TEST_F(WindowStatements, ToolWindowsAreServed) {
  // Every tool window is built: none of them answers "not available yet".
  const char *statements[] = {
      "Open Window Info", "Close Window Info", "Set Window Info Width 2",
      "Open Window Help", "Close Window Help",
  };
  for (const char *s : statements) {
    unsigned error = 0;
    RunStatement(s, &error);
    EXPECT_NE(error, static_cast<unsigned>(kMsgStatementNotAvailable)) << s;
  }
  // The message window keeps no font of its own: the clause is refused.
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Set Window 1003 Font (\"Arial\", 0, 9, 0)", &error), 0);
  EXPECT_EQ(error, 823u);
  // The statement window is the terminal: always open, nothing to place.
  EXPECT_EQ(RunStatement("Open Window Lexaform"), 1);
  EXPECT_EQ(RunStatement("Set Window Lexaform Position (1, 1)"), 1);
}

TEST_F(WindowStatements, NextDocumentAndApplicationHandles) {
  FwObject map = MakeWindow(kWinMap);
  ASSERT_EQ(RunStatement("Set Next Document Parent " + Id(map) + " Style 1"), 1);
  EXPECT_EQ(GetNextDocumentParent(), map);
  EXPECT_EQ(GetNextDocumentStyle(), 1);
  SetNextDocumentParent(0);
  SetNextDocumentStyle(0);
  // A bad handle is reported in full (never cut to 32 bits) and the statement goes on.
  ClearErrors();
  EXPECT_EQ(RunStatementQuiet("Set Next Document Parent 81985529216486895 Style 3", 0), 0);
  ErrorStack *s = GetErrorStack();
  ASSERT_GE(s->postCount, 1);
  EXPECT_EQ(s->entries[0].id, 590u);
  EXPECT_NE(std::string(FormatErrorEntry(&s->entries[0])).find("hwnd=81985529216486895"), std::string::npos);
  EXPECT_EQ(GetNextDocumentStyle(), 3);
  EXPECT_EQ(GetNextDocumentParent(), 0);
  SetNextDocumentStyle(0);
}

TEST_F(WindowStatements, OldShowAndHideForms) {
  // The forms of statement files older than version 2.
  auto old = [this](const char *text, unsigned *error = nullptr) {
    SetPendingSyntaxVersion(100);
    return RunStatement(text, error);
  };
  EXPECT_EQ(old("Show Pen Palette"), 1);
  EXPECT_EQ(old("Hide Command Window"), 1);
  EXPECT_EQ(old("Show Command Window Position (1, 1) Width 3 Max"), 1);
  unsigned error = 0;
  // The old names of the Info, Theme Legend and Statistics windows show and hide them.
  EXPECT_EQ(old("Show Info Palette"), 1);
  EXPECT_EQ(old("Hide Info Palette"), 1);
  EXPECT_EQ(old("Show Statistics Palette"), 1);
  EXPECT_EQ(old("Hide Legend Palette"), 1);
  EXPECT_EQ(old("Show Nothing", &error), 0);
  EXPECT_EQ(error, 609u);
  SetPendingSyntaxVersion(0);
  SetSyntaxVersion(kCurrentSyntaxVersion);
}

TEST_F(WindowStatements, StatusBarItems) {
  EXPECT_EQ(RunStatement("StatusBar Message \"Loading\" Hide ViewDisplayPopup Off"), 1);
  unsigned error = 0;
  EXPECT_EQ(RunStatement("StatusBar EditLayerPopup Show", &error), 0);
  EXPECT_EQ(error, 301u);
}

}  // namespace

namespace {
struct LayoutStandIn {
  int unused;
} g_layoutRecord;
}  // namespace

TEST_F(WindowStatements, SnapClauseAndItsWindowInfoCodes) {
  Record(kWinLayout);
  AppWindowCreate a;
  a.rect[2] = 300;
  a.rect[3] = 200;
  a.type = kWinLayout;
  a.typeRecord = &g_layoutRecord;
  const std::string layout = Id(CreateAppWindow(&a));
  const std::string browser = Id(MakeWindow(kWinBrowser, "B"));
  EXPECT_EQ(PrintValue("WindowInfo(" + layout + ", 19)"), "F");
  ASSERT_EQ(RunStatement("Set Window " + layout + " Snap Mode On Threshold 12"), 1);
  EXPECT_EQ(PrintValue("WindowInfo(" + layout + ", 19)"), "T");
  EXPECT_EQ(PrintValue("WindowInfo(" + layout + ", 20)"), "12");
  // A bad clause anywhere keeps the whole statement from applying.
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Set Window " + layout + " Title \"X\" Snap Mode Off Threshold 51", &error), 0);
  EXPECT_EQ(error, 766u);
  EXPECT_EQ(PrintValue("WindowInfo(" + layout + ", 19)"), "T");
  EXPECT_NE(PrintValue("WindowInfo(" + layout + ", 1)"), "X");
  ASSERT_EQ(RunStatement("Set Window " + layout + " Snap Threshold 0 Mode Off"), 0);  // order is fixed
  ASSERT_EQ(RunStatement("Set Window " + layout + " Snap Mode Off"), 1);
  EXPECT_EQ(PrintValue("WindowInfo(" + layout + ", 19)"), "F");
  EXPECT_EQ(PrintValue("WindowInfo(" + layout + ", 20)"), "12");
  ASSERT_EQ(RunStatement("Set Window " + layout + " Snap Threshold Default"), 1);
  EXPECT_NE(PrintValue("WindowInfo(" + layout + ", 20)"), "12");  // the preference's value
  // Windows that do not snap.
  EXPECT_EQ(RunStatement("Set Window " + browser + " Snap Mode On", &error), 0);
  EXPECT_EQ(error, 823u);
  EXPECT_EQ(PrintValue("WindowInfo(" + browser + ", 19)"), "F");
  EXPECT_EQ(PrintValue("WindowInfo(" + browser + ", 20)"), "error 823");
}

TEST_F(WindowStatements, NativeHandleAndWindowObjectAreTwoNumbers) {
  FwObject w = MakeWindow(kWinBrowser, "B");
  auto digits = [](std::string s) {  // Print groups thousands
    s.erase(std::remove(s.begin(), s.end(), ','), s.end());
    return s;
  };
  const std::string handle = digits(PrintValue("WindowInfo(" + Id(w) + ", 12)"));
  EXPECT_EQ(handle, std::to_string(static_cast<long long>(GetWinAttr(w, kFwAttrNativeWindow))));
  EXPECT_NE(handle, Id(w));
  EXPECT_EQ(digits(PrintValue("WindowInfo(" + Id(w) + ", 13)")), Id(w));
  EXPECT_EQ(GetWinFromHandle(std::stoll(handle)), w);
}

TEST_F(WindowStatements, ClosingTheApplicationWindowHidesTheToolWindowsUntilOpened) {
  ASSERT_EQ(RunStatement("Open Window Message"), 1);
  FwObject message = GetSingleWindow(kSingleMessage);
  ASSERT_TRUE(IsAppWindowShown(message));
  ASSERT_EQ(RunStatement("Close Window Corvane"), 1);
  EXPECT_FALSE(IsAppWindowShown(message));
  EXPECT_EQ(PrintValue("WindowInfo(1003, 11)"), "F");
  ASSERT_EQ(RunStatement("Open Window Corvane"), 1);
  EXPECT_TRUE(IsAppWindowShown(message));
  // A window hidden on its own stays hidden when the application comes back.
  ASSERT_EQ(RunStatement("Close Window Message"), 1);
  ASSERT_EQ(RunStatement("Close Window Corvane"), 1);
  ASSERT_EQ(RunStatement("Open Window Corvane"), 1);
  EXPECT_FALSE(IsAppWindowShown(message));
}

namespace {

// WindowDrawInfo: whether a window's drawing is timed (Set Window ... Time, only while the
// draw-time switch is on) and the last time taken, in seconds; the usual window and code
// errors.
TEST_F(WindowStatements, WindowDrawInfoReportsTheCapturedDrawingTime) {
  FwObject map = MakeWindow(kWinMap);
  const std::string id = Id(map);
  struct Case {
    bool switchOn;
    int time;
    const char *captured, *seconds;
  } cases[] = {
      {false, 1, "F", "0"},
      {true, 0, "F", "0"},
      {true, 1, "T", "1.25"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.switchOn) + " " + std::to_string(c.time));
    SetDrawTimeCaptureSwitch(c.switchOn);
    ASSERT_EQ(RunStatement("Set Window " + id + " Time " + std::to_string(c.time)), 1);
    GetWindowRecord(map)->lastDrawTime = 125;  // hundredths, as a paint leaves them
    EXPECT_EQ(PrintValue("WindowDrawInfo(" + id + ", 1)"), c.captured);
    EXPECT_EQ(PrintValue("WindowDrawInfo(" + id + ", 2)"), c.seconds);
  }
  // A paint while captured measures again (how long it took is the machine's business).
  WindowEvent paint{};
  paint.code = kEvPaint;
  GetWindowRecord(map)->lastDrawTime = 999999;
  DispatchWindowEvent(map, &paint);
  EXPECT_LT(GetWindowRecord(map)->lastDrawTime, 999999u);
  SetDrawTimeCaptureSwitch(false);
  EXPECT_EQ(PrintValue("WindowDrawInfo(" + id + ", 3)"), "error 644");
  EXPECT_EQ(PrintValue("WindowDrawInfo(" + id + ", 0)"), "error 644");
  EXPECT_EQ(PrintValue("WindowDrawInfo(999999, 1)"), "error 648");
}

}  // namespace
