// Object tips: a tip armed over an object has the row's label text for its text; resting
// on the same pixel arms no new one; over nothing the tip has no text; with the
// preference off (the tests run without a preference record) the pointer arms nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/error_stack.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "windows/map/object_tips.h"
#include "settings/preferences.h"
#include "test_support.h"
#include "tool_mouse_support.h"

using namespace maptest;
namespace mouse = toolmouse;

namespace {
namespace object_tips_test {

class ObjectTips : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    ASSERT_NO_FATAL_FAILURE(mouse::PlaneShapes("object_tips"));
    ASSERT_EQ(RunStatement("Set Map Layer 1 Label With \"tip \" + Str$(id)"), 1);
    cv::SetCurrentMapTool(0);
  }
  void TearDown() override {
    cv::SetCurrentMapTool(0);
    CloseAll();
  }
  static std::string TipText() {
    char text[128] = "";
    cv::GetObjectTipText(text, sizeof text);
    return text;
  }
  mouse::ToolClock clock_;
};

TEST_F(ObjectTips, ARestingPointerOverAnObjectArmsOneTipWithItsText) {
  const int before = cv::ObjectTipsArmed();
  const cv::IntPoint over = mouse::ToPixel(20, 20);
  EXPECT_EQ(cv::ShowObjectTip(FrontMap(), over), 1);
  EXPECT_EQ(cv::ObjectTipsArmed(), before + 1);
  EXPECT_EQ(TipText(), "tip 1");
  EXPECT_EQ(cv::ShowObjectTip(FrontMap(), over), 0);
  EXPECT_EQ(cv::ObjectTipsArmed(), before + 1);
  EXPECT_EQ(cv::ShowObjectTip(FrontMap(), mouse::ToPixel(80, 10)), 1);
  EXPECT_EQ(cv::ObjectTipsArmed(), before + 2);
  EXPECT_EQ(TipText(), "");
}

TEST_F(ObjectTips, WithThePreferenceOffThePointerArmsNothing) {
  const int before = cv::ObjectTipsArmed();
  const cv::IntPoint over = mouse::ToPixel(20, 20);
  mouse::Post(cv::kEvMouseMove, over.x + 1, over.y);
  EXPECT_EQ(cv::ObjectTipsArmed(), before);
  cv::ClearErrors();
}

}  // namespace object_tips_test
}  // namespace
