// The floating windows follow the frame: a minimise hides those that show, the restore
// shows exactly those again, and a window hidden before stays hidden; a ruler hidden with
// the frame keeps its measurement (no hiding notice reaches it).
#include <gtest/gtest.h>

#include "app/floating_windows.h"
#include "windows/tool_windows/info_window.h"
#include "map_support.h"
#include "windows/tool_windows/ruler_window.h"
#include "windows/tool_windows/tool_windows.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {
namespace floating_windows_test {

TEST(FloatingWindows, TheyHideWithTheMinimisedFrameAndComeBackWithIt) {
  cv::ForgetWindowsHiddenWithFrame();
  const cv::FwObject ruler = cv::CreateRulerWindow(nullptr);
  const cv::FwObject info = cv::CreateInfoWindow(nullptr);
  ASSERT_NE(ruler, 0);
  ASSERT_NE(info, 0);
  cv::ShowToolWindow(ruler, 1);
  cv::ShowToolWindow(info, 0);
  ASSERT_TRUE(cv::IsAppWindowShown(ruler));
  ASSERT_FALSE(cv::IsAppWindowShown(info));
  cv::RulerWindowRecord *rec = cv::GetRulerRecord();
  ASSERT_NE(rec, nullptr);
  rec->total = 12.5;  // a measurement under way
  struct Step {
    int state;
    bool rulerShown, infoShown;
  } steps[] = {{1, false, false}, {1, false, false}, {0, true, false}, {1, false, false}, {2, true, false}};
  for (const Step &s : steps) {
    cv::FollowFrameShowState(s.state);
    EXPECT_EQ(cv::IsAppWindowShown(ruler), s.rulerShown) << s.state;
    EXPECT_EQ(cv::IsAppWindowShown(info), s.infoShown) << s.state;
  }
  EXPECT_EQ(cv::GetRulerRecord()->total, 12.5) << "the measurement survives the minimise";
  // A window closed while hidden with the frame is not shown again.
  cv::FollowFrameShowState(1);
  EXPECT_EQ(cv::WindowsHiddenWithFrame().size(), 1u);
  CloseAll();
  cv::CloseAllAppWindows();
  cv::FollowFrameShowState(0);
  EXPECT_TRUE(cv::WindowsHiddenWithFrame().empty());
  EXPECT_TRUE(cv::IsFloatingWindowType(cv::kWinButtonPad));
  EXPECT_FALSE(cv::IsFloatingWindowType(cv::kWinMap));
}

}  // namespace floating_windows_test
}  // namespace
