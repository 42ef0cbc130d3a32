// The pan tool with and without Smart Pan: without it the view stays until the release
// (the window's pixels follow the pointer meanwhile); with it the map is drawn anew at
// every move so the point grabbed stays under the pointer throughout. Either way the
// release leaves the point grabbed under the pointer and the view from before the drag
// as the previous view, and Esc goes back without touching the previous view.
#include <gtest/gtest.h>

#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "test_support.h"
#include "tool_mouse_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;
namespace mouse = toolmouse;

namespace {
namespace pan_tool_test {

class PanTool : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    ASSERT_NO_FATAL_FAILURE(mouse::PlaneShapes("pan_tool"));
    cv::SetCurrentToolByCommand(1702);
  }
  void TearDown() override {
    cv::SetCurrentMapTool(0);
    CloseAll();
  }
  mouse::ToolClock clock_;
};

TEST_F(PanTool, SmartPanRedrawsAtEveryMoveAndBothEndWithTheGrabbedPointUnderThePointer) {
  for (const bool smart : {false, true}) {
    ASSERT_EQ(RunStatement(std::string("Set Window FrontWindow() Smart Pan ") + (smart ? "On" : "Off")), 1);
    EXPECT_EQ(PrintValue("WindowInfo(FrontWindow(), 18)"), smart ? "T" : "F");
    ASSERT_EQ(RunStatement("Set Map Center (0, 0) Zoom 200 Units \"m\""), 1);
    cv::MapWindowRecord *map = FrontMapRecord();
    const double upp = mouse::ToMap(cv::IntPoint{1, 0}).x - mouse::ToMap(cv::IntPoint{0, 0}).x;
    const cv::DblRect start = map->view;
    const cv::IntPoint from{200, 150}, middle{230, 130}, to{260, 110};
    const cv::DblPoint grabbed = mouse::ToMap(from);
    mouse::Post(cv::kEvMouseDown, from.x, from.y);
    mouse::Post(cv::kEvMouseMove, middle.x, middle.y);
    if (smart) {
      EXPECT_NEAR(mouse::ToMap(middle).x, grabbed.x, upp);
      EXPECT_NEAR(mouse::ToMap(middle).y, grabbed.y, upp);
    } else {
      EXPECT_EQ(map->view.x1, start.x1);
      EXPECT_EQ(map->view.y1, start.y1);
    }
    mouse::Post(cv::kEvMouseMove, to.x, to.y);
    mouse::Post(cv::kEvMouseUp, to.x, to.y);
    EXPECT_NEAR(mouse::ToMap(to).x, grabbed.x, upp) << smart;
    EXPECT_NEAR(mouse::ToMap(to).y, grabbed.y, upp) << smart;
    EXPECT_NEAR(map->previousView.x1, start.x1, 1e-9) << smart;
    EXPECT_NEAR(map->previousView.y1, start.y1, 1e-9) << smart;
    // Esc during a pan: back where it began, the previous view untouched.
    const cv::DblRect panned = map->view, previous = map->previousView;
    mouse::Post(cv::kEvMouseDown, from.x, from.y);
    mouse::Post(cv::kEvMouseMove, middle.x, middle.y);
    mouse::Key(27);
    mouse::Post(cv::kEvMouseUp, to.x, to.y);
    EXPECT_NEAR(map->view.x1, panned.x1, 1e-9) << smart;
    EXPECT_NEAR(map->view.y1, panned.y1, 1e-9) << smart;
    EXPECT_NEAR(map->previousView.x1, previous.x1, 1e-9) << smart;
    EXPECT_NEAR(map->previousView.y1, previous.y1, 1e-9) << smart;
  }
}

}  // namespace pan_tool_test
}  // namespace
