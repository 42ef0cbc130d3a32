// Middle-button scrolling through the frame's raw window procedure, as the framework hands
// it the native messages: held and latched modes, the dead zone and the two speeds of a
// map and of a browser, and the clicks, keys and wheel turns that end the mode.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/app.h"
#include "windows/browser/browser_window.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "windows/events/pan_scroll.h"
#include "platform/framework/fw_window_services.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {
namespace pan_scroll_test {

std::intptr_t Point(int x, int y) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                                    static_cast<std::uint16_t>(x));
}

std::intptr_t Send(cv::FwObject window, unsigned message, int x = 0, int y = 0, std::uintptr_t word = 0) {
  return cv::FrameWndProc(window, message, word, Point(x, y));
}

void Tick() { cv::FrameWndProc(0, cv::kFwMsgTimer, cv::kPanScrollTimerId, 0); }

cv::DblPoint Centre() {
  cv::DblPoint centre{};
  double zoom = 0;
  cv::GetMapCentreZoom(FrontMapRecord(), &centre, &zoom);
  return centre;
}

class PanScroll : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::ResetPanScroll();
    OpenFixtureTables();
  }
  void TearDown() override {
    cv::ResetPanScroll();
    CloseAll();
  }
};

TEST_F(PanScroll, AMapMovesTowardThePointerAtTwoSpeeds) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  const cv::FwObject map = FrontMap();
  const double width = FrontMapRecord()->view.x2 - FrontMapRecord()->view.x1;
  ASSERT_EQ(Send(map, cv::kFwMsgMButtonDown, 200, 150), 1);
  EXPECT_TRUE(cv::IsPanScrollOn());
  EXPECT_EQ(cv::GetWinAttr(cv::kFwApplication, cv::kFwAttrPanScrollMode), 1);
  struct Case {
    int x, y;           // the pointer
    double dx, dy;      // the centre's move per tick, in view widths
    int cursor;
  } cases[] = {
      {200, 150, 0, 0, 156},         // at the anchor
      {215, 135, 0, 0, 156},         // 15 pixels is still the dead zone
      {200, 134, 0, 0.01, 148},      // 16 above: up a hundredth
      {200, 80, 0, 0.01, 148},       // 70 above: still a hundredth
      {200, 79, 0, 0.1, 148},        // 71 above: a tenth
      {270, 150, 0.01, 0, 150},      // 70 right: a hundredth
      {271, 150, 0.1, 0, 150},       // 71 right: a tenth
      {100, 250, -0.1, -0.1, 153},   // far down-left
      {180, 170, -0.01, -0.01, 153}, // near down-left
  };
  for (const Case &c : cases) {
    Send(map, cv::kFwMsgMouseMove, c.x, c.y);
    const cv::DblPoint before = Centre();
    Tick();
    const cv::DblPoint after = Centre();
    EXPECT_NEAR((after.x - before.x) / width, c.dx, 1e-9) << c.x << "," << c.y;
    EXPECT_NEAR((after.y - before.y) / width, c.dy, 1e-9) << c.x << "," << c.y;
    EXPECT_EQ(cv::GetWinCursor(map), c.cursor) << c.x << "," << c.y;
  }
  // The pointer moved while the button was held: its release ends the mode.
  EXPECT_FALSE(cv::IsPanScrollLatched());
  EXPECT_EQ(Send(map, cv::kFwMsgMButtonUp, 180, 170), 1);
  EXPECT_FALSE(cv::IsPanScrollOn());
  EXPECT_EQ(cv::GetWinAttr(cv::kFwApplication, cv::kFwAttrPanScrollMode), 0);
  EXPECT_EQ(cv::GetMouseCaptureWindow(), 0);
  const cv::DblPoint still = Centre();
  Tick();
  EXPECT_EQ(Centre().x, still.x);
}

TEST_F(PanScroll, AClickWithoutMovingLatchesUntilTheNextInput) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  const cv::FwObject map = FrontMap();
  struct Case {
    const char *what;
    unsigned message;
    std::uintptr_t word;
  } endings[] = {
      {"left click", cv::kFwMsgLButtonDown, 0},
      {"right click", cv::kFwMsgRButtonDown, 0},
      {"key released", cv::kFwMsgKeyUp, 0},
      {"wheel", cv::kFwMsgMouseWheel, static_cast<std::uintptr_t>(120) << 16},
      {"middle press and release", cv::kFwMsgMButtonDown, 0},
  };
  for (const Case &c : endings) {
    ASSERT_EQ(Send(map, cv::kFwMsgMButtonDown, 100, 100), 1) << c.what;
    Send(map, cv::kFwMsgMButtonUp, 102, 101);
    EXPECT_TRUE(cv::IsPanScrollOn()) << c.what;
    EXPECT_TRUE(cv::IsPanScrollLatched()) << c.what;
    EXPECT_FALSE(cv::IsPanScrollArmed()) << c.what;
    // Latched, the pointer still steers it.
    Send(map, cv::kFwMsgMouseMove, 300, 100);
    const cv::DblPoint before = Centre();
    const double zoom = FrontMapRecord()->zoom;
    Tick();
    EXPECT_GT(Centre().x, before.x) << c.what;
    // The ending input is swallowed: a wheel turn does not zoom.
    EXPECT_EQ(Send(map, c.message, 300, 100, c.word), 1) << c.what;
    if (c.message == cv::kFwMsgMButtonDown) {
      EXPECT_TRUE(cv::IsPanScrollOn()) << "the release ends it";
      EXPECT_EQ(Send(map, cv::kFwMsgMButtonUp, 300, 100), 1);
    }
    EXPECT_FALSE(cv::IsPanScrollOn()) << c.what;
    EXPECT_NEAR(FrontMapRecord()->zoom, zoom, zoom * 1e-6) << c.what << ": no zoom step";
  }
  // The character of the key that ended it does not reach the window; the next one does.
  Send(map, cv::kFwMsgMButtonDown, 100, 100);
  Send(map, cv::kFwMsgMButtonUp, 100, 100);
  EXPECT_EQ(Send(map, cv::kFwMsgKeyUp), 1);
  EXPECT_EQ(Send(map, cv::kFwMsgChar), 1);
  EXPECT_EQ(Send(map, cv::kFwMsgChar), 0);
}

TEST_F(PanScroll, ABrowserScrollsThreeLinesNearAndSevenFar) {
  ASSERT_EQ(RunStatement("Browse * From countries"), 1);
  const cv::FwObject browser = cv::GetTopWindowOfType(cv::kWinBrowser);
  cv::BrowserRecord *b = cv::GetBrowserRecord(browser);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(Send(browser, cv::kFwMsgMButtonDown, 100, 100), 1);
  Send(browser, cv::kFwMsgMouseMove, 100, 130);  // 30 below: 3 lines down
  std::int32_t first = b->firstRow;
  Tick();
  EXPECT_EQ(b->firstRow, first + 3);
  Send(browser, cv::kFwMsgMouseMove, 100, 180);  // 80 below: 7 lines
  first = b->firstRow;
  Tick();
  EXPECT_EQ(b->firstRow, first + 7);
  Send(browser, cv::kFwMsgMouseMove, 100, 60);  // 40 above: 3 back up
  first = b->firstRow;
  Tick();
  EXPECT_EQ(b->firstRow, first - 3);
  Send(browser, cv::kFwMsgMButtonUp, 100, 60);
  EXPECT_FALSE(cv::IsPanScrollOn());
}

TEST_F(PanScroll, OtherWindowsAndTheDeactivatedFrameDoNotScroll) {
  // No scrollable window under the button: nothing begins.
  EXPECT_EQ(Send(0, cv::kFwMsgMButtonDown, 10, 10), 0);
  EXPECT_FALSE(cv::IsPanScrollOn());
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(Send(FrontMap(), cv::kFwMsgMButtonDown, 10, 10), 1);
  EXPECT_EQ(cv::CancelPanScroll(), 1);
  EXPECT_FALSE(cv::IsPanScrollOn());
  EXPECT_EQ(cv::CancelPanScroll(), 0);
}

}  // namespace pan_scroll_test
}  // namespace
