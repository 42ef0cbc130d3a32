// The desktop on Qt's offscreen platform: the frame with the menus of the shipped menu file and
// their states, a map window shown with the pixels Save Window writes, a click of the select
// tool selecting what it falls on, and a ButtonPad's button choosing its tool.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "desktop_support.h"
#include "windows/map/map_window.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace desktop_frame_test {

using namespace desktoptest;

std::string StatesTable(const std::string &name) {
  const std::string dir = cvtest::FreshFolder(name);
  return cvtest::CopyFixtureTable("us/states", dir);
}

TEST(DesktopFrame, FrameAndMenusOfTheMenuFileFollowTheCommands) {
  const std::string states = StatesTable("desktop_menus");
  std::string before, after, frame, pads;
  const int rc = RunOnDesktop("", [&] {
    before = Dump();
    RunStatement("Open Table \"" + states + "\" As states");
    after = Dump();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(Line(before, "frame\t"), "frame\tCorvane\tshown") << before;
  // The bar's menus in the menu file's order.
  std::vector<std::string> bar;
  for (std::size_t at = 0; (at = before.find("\nmenu\t0\t", at)) != std::string::npos; ++at)
    bar.push_back(before.substr(at + 8, before.find('\t', at + 8) - at - 8));
  ASSERT_GE(bar.size(), 8u) << before;
  EXPECT_EQ(bar.front(), "&File");
  EXPECT_EQ(bar.back(), "&Help");
  // Items with their accelerators; a command that needs a table follows the tables open.
  struct Case {
    const char *item;
    const char *beforeState, *afterState;
  } cases[] = {
      {"menu\t1\t&Open...\t", "menu\t1\t&Open...\tenabled\t\tCtrl+O", "menu\t1\t&Open...\tenabled\t\tCtrl+O"},
      {"menu\t1\t&Close Table...\t", "menu\t1\t&Close Table...\tdisabled\t\t", "menu\t1\t&Close Table...\tenabled\t\t"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Line(before, c.item), c.beforeState) << before;
    EXPECT_EQ(Line(after, c.item), c.afterState) << after;
  }
  // The standard pads as tool bars, their buttons with icons and tooltips.
  for (const char *pad : {"pad\tMain\tshown\t", "pad\tDrawing\tshown\t", "pad\tTools\tshown\t"})
    EXPECT_NE(Line(before, pad), "") << pad << "\n" << before;
  EXPECT_NE(Line(before, "window\t7\t7\tStatements\tshown"), "") << before;
}

TEST(DesktopFrame, MapWindowShowsWhatSaveWindowWrites) {
  const std::string states = StatesTable("desktop_map_pixels");
  const std::string picture = cvtest::TempDir() + "/desktop_map.png";
  std::vector<std::uint32_t> shown, saved;
  int sw = 0, sh = 0, pw = 0, ph = 0;
  bool grabbed = false;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    RunStatement("Set Window FrontWindow() Width 5 Units \"in\" Height 3 Units \"in\"");
    Dump();
    const cv::FwObject map = cv::GetFrontWindow();
    std::vector<std::uint32_t> pixels(4096 * 4096);
    grabbed = Display()->grab(map, pixels.data(), static_cast<int>(pixels.size()), &sw, &sh) != 0;
    pixels.resize(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh));
    shown = pixels;
    RunStatement("Save Window FrontWindow() As \"" + picture + "\" Type \"PNG\"");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_TRUE(grabbed);
  const cv::FwObject png = cv::LoadPngDrawTarget(picture.c_str());
  ASSERT_NE(png, 0);
  cv::GetDrawTargetSize(png, &pw, &ph);
  ASSERT_EQ(sw, pw);
  ASSERT_EQ(sh, ph);
  EXPECT_EQ(sw, 480);
  int differing = 0, coloured = 0;
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      const std::uint32_t p = cv::GetDrawPixel(png, x, y) & 0xFFFFFF;
      if (p != 0xFFFFFF) ++coloured;
      if (p != shown[static_cast<std::size_t>(y) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(x)]) ++differing;
    }
  cv::DestroyDrawTarget(png);
  EXPECT_GT(coloured, pw * ph / 50);  // the states are drawn
  EXPECT_EQ(differing, 0);
}

TEST(DesktopFrame, SelectToolClickSelectsAndPadButtonChoosesItsTool) {
  const std::string states = StatesTable("desktop_select");
  std::string selected, name, toolAfterButton, dump;
  int toolBefore = -1, toolAfter = -1;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    RunStatement("Set Map Center (-98.4, 38.5) Zoom 400 Units \"mi\"");
    Dump();
    const cv::FwObject map = cv::GetFrontWindow();
    int rect[4];
    cv::GetWindowClientRect(map, rect);
    toolBefore = cv::GetCurrentMapTool();
    Click(map, (rect[2] - rect[0]) / 2, (rect[3] - rect[1]) / 2);
    selected = Eval("SelectionInfo(3)");
    name = Eval("Selection.name");
    Dump();
    // The Zoom In button of the Main pad: the tool of map windows becomes Zoom In, and the
    // pad shows it chosen.
    EXPECT_EQ(Display()->trigger("button Main/Zoom In"), 1);
    toolAfter = cv::GetCurrentMapTool();
    dump = Dump();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(toolBefore, 0);
  EXPECT_EQ(selected, "1");
  EXPECT_EQ(name, "Kansas");
  EXPECT_EQ(toolAfter, 10);
  EXPECT_EQ(Line(dump, "button\tZoom In\t"), "button\tZoom In\tenabled\tchecked\ticon") << dump;
  EXPECT_EQ(Line(dump, "button\tSelect\t"), "button\tSelect\tenabled\t\ticon") << dump;
}

}  // namespace desktop_frame_test
}  // namespace
