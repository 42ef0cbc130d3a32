// The mouse wheel over a map window, scripted as native wheel messages to the frame's raw
// window procedure would carry them: parts of a notch add up with their signs and every
// whole notch zooms a step (in forward, out back), Ctrl takes the zoom away, and a browser
// scrolls a line per notch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "windows/browser/browser_window.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "windows/events/mouse_wheel.h"
#include "platform/framework/framework_app.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {
namespace mouse_wheel_test {

double Zoom() {
  cv::DblPoint centre{};
  double zoom = 0;
  cv::GetMapCentreZoom(FrontMapRecord(), &centre, &zoom);
  return zoom;
}

// The wheel message of a delta, as the frame's raw procedure receives it.
std::uintptr_t WheelWord(int delta, bool ctrl) {
  return (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(delta)) << 16) | (ctrl ? cv::kFwMsgControlKey : 0);
}

TEST(MouseWheel, PartsOfANotchAddUpWithTheirSigns) {
  OpenFixtureTables();
  ASSERT_EQ(RunStatement("Map From countries"), 1);
  const cv::FwObject map = FrontMap();
  ASSERT_NE(map, 0);
  struct Case {
    const char *what;
    std::vector<int> deltas;
    bool ctrl;
    int zoomSteps;  // in (positive) or out, after all the deltas
    int remainder;
  } cases[] = {
      {"a notch", {120}, false, 1, 0},
      {"a notch back", {-120}, false, -1, 0},
      {"thirds of a notch", {40, 40}, false, 0, 80},
      {"the third third", {40, 40, 40}, false, 1, 0},
      {"100 then 40 steps and keeps 20", {100, 40}, false, 1, 20},
      {"opposite parts cancel", {60, -60, 60}, false, 0, 60},
      {"two notches at once", {240}, false, 2, 0},
      {"high resolution, back", {-30, -30, -30, -30, -30}, false, -1, -30},
      {"Ctrl scrolls instead of zooming", {120}, true, 0, 0},
  };
  for (const Case &c : cases) {
    cv::ResetMouseWheel();
    const double before = Zoom();
    for (int d : c.deltas) cv::HandleMouseWheel(map, d, c.ctrl ? 1 : 0);
    const double expected = before * std::pow(0.5, c.zoomSteps);
    EXPECT_NEAR(Zoom(), expected, expected * 1e-9) << c.what;
    EXPECT_EQ(cv::GetWheelRemainder(), c.remainder) << c.what;
  }
  // With Ctrl a notch forward scrolls the map up a tenth of its view.
  cv::ResetMouseWheel();
  const cv::DblRect view = FrontMapRecord()->view;
  cv::HandleMouseWheel(map, 120, 1);
  const double h = view.y2 - view.y1;
  EXPECT_NEAR(FrontMapRecord()->view.y1 - view.y1, h / 10, h * 1e-6);
  // Over the frame (or nothing) the wheel acts on the front document window.
  cv::ResetMouseWheel();
  const double before = Zoom();
  cv::HandleMouseWheel(0, 120, 0);
  EXPECT_NEAR(Zoom(), before / 2, before * 1e-9);
  CloseAll();
}

TEST(MouseWheel, TheFramesRawProcedureTakesTheWheelMessage) {
  OpenFixtureTables();
  ASSERT_EQ(RunStatement("Map From countries"), 1);
  // The frame's own procedure is what the framework hands native messages to; without a
  // running application a test stands in one that forwards to the wheel as the frame does.
  const std::intptr_t saved = cv::GetWinAttr(cv::kFwApplication, cv::kFwAttrRawWindowProc);
  cv::FwRawWindowProc proc = [](cv::FwObject window, unsigned message, std::uintptr_t word, std::intptr_t) -> std::intptr_t {
    if (message != cv::kFwMsgMouseWheel) return 0;
    cv::HandleMouseWheel(window, static_cast<std::int16_t>((word >> 16) & 0xFFFF), (word & cv::kFwMsgControlKey) ? 1 : 0);
    return 1;
  };
  cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrRawWindowProc, reinterpret_cast<std::intptr_t>(proc));
  cv::ResetMouseWheel();
  const double before = Zoom();
  EXPECT_EQ(cv::SendFwRawMessage(FrontMap(), cv::kFwMsgMouseWheel, WheelWord(-120, false), 0), 1);
  EXPECT_NEAR(Zoom(), before * 2, before * 1e-9);
  cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrRawWindowProc, saved);
  // A browser scrolls three rows a notch, back (toward the user) down.
  ASSERT_EQ(RunStatement("Browse * From countries"), 1);
  const cv::FwObject browser = cv::GetTopWindowOfType(cv::kWinBrowser);
  ASSERT_NE(browser, 0);
  cv::BrowserRecord *b = cv::GetBrowserRecord(browser);
  ASSERT_NE(b, nullptr);
  const std::int32_t first = b->firstRow;
  cv::ResetMouseWheel();
  cv::HandleMouseWheel(browser, -120, 0);
  cv::HandleMouseWheel(browser, -120, 0);
  EXPECT_EQ(b->firstRow, first + 2 * cv::kBrowserWheelRows);
  cv::HandleMouseWheel(browser, 120, 0);
  EXPECT_EQ(b->firstRow, first + cv::kBrowserWheelRows);
  CloseAll();
}

}  // namespace mouse_wheel_test
}  // namespace
