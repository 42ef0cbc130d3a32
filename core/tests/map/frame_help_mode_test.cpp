// Help mode through the frame's raw window procedure: a command chosen shows the help of
// that command and does not run, a click on a window shows the help of its type, and
// either ends help mode; outside help mode the same messages are left alone.
#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "dialogs/help.h"
#include "map_support.h"
#include "windows/events/pan_scroll.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {
namespace frame_help_mode_test {

std::vector<unsigned> g_shown;
int Viewer(int command, const char *, unsigned id, int) {
  if (command == cv::kHelpShowContext) g_shown.push_back(id);
  return 1;
}

TEST(FrameHelpMode, CommandsAndClicksShowTheirHelpInstead) {
  cv::HelpViewer viewer;
  viewer.request = &Viewer;
  cv::SetHelpViewer(viewer);
  OpenFixtureTables();
  ASSERT_EQ(RunStatement("Map From states"), 1);
  const cv::FwObject map = FrontMap();
  struct Case {
    unsigned message;
    cv::FwObject window;
    std::uintptr_t word;
    unsigned help;  // 0: not taken
  } cases[] = {
      {cv::kFwMsgCommand, 0, 805, 0x10000 + 805},
      {cv::kFwMsgLButtonDown, map, 0, 0x20000 + cv::kWinMap},
      {cv::kFwMsgLButtonDown, 0, 0, 0},  // nothing with a type under the click
  };
  for (const Case &c : cases) {
    g_shown.clear();
    cv::SetHelpMode(1);
    const std::intptr_t taken = cv::FrameWndProc(c.window, c.message, c.word, 0);
    EXPECT_EQ(taken != 0, c.help != 0) << c.message;
    if (c.help) {
      ASSERT_EQ(g_shown.size(), 1u) << c.message;
      EXPECT_EQ(g_shown[0], c.help);
      EXPECT_FALSE(cv::IsHelpModeOn());
    }
    cv::SetHelpMode(0);
  }
  // Outside help mode a click is not taken and no help shows.
  g_shown.clear();
  EXPECT_EQ(cv::FrameWndProc(map, cv::kFwMsgLButtonDown, 0, 0), 0);
  EXPECT_TRUE(g_shown.empty());
  cv::SetHelpViewer(cv::HelpViewer{});
  CloseAll();
}

}  // namespace frame_help_mode_test
}  // namespace
