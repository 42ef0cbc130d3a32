// The HotLink tool chosen by its menu command: a click through the window's event queue on
// an object with a HotLink asks about exactly the target its row gives, and opens it only
// when the user agrees; a click beside every object asks nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map_support.h"
#include "map_tools.h"
#include "map_window.h"
#include "platform/framework/framework.h"
#include "test_support.h"
#include "tool_mouse_support.h"

using namespace maptest;
namespace mouse = toolmouse;

namespace {
namespace map_hotlink_tool_test {

std::vector<std::string> g_hotlinkToolOpened;
int HotlinkToolOpener(char *target) {
  g_hotlinkToolOpened.push_back(target);
  return 33;
}

class MapHotlinkTool : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    const std::string folder = cvtest::FreshFolder("hotlink_tool");
    cv::HotlinkLaunchHooks hooks;
    hooks.openTarget = HotlinkToolOpener;
    cv::SetHotlinkLaunchHooks(hooks);
    g_hotlinkToolOpened.clear();
    const std::vector<std::string> statements = {
        "Create Table links (target Char(120)) File \"" + folder + "/links.tab\"",
        "Create Map For links CoordSys Earth Projection 1, 104",
        "Insert Into links (target, obj) Values (\"http://example.org/one\", CreateCircle(5, 5, 50))",
        "Commit Table links",
        "Map From links",
        "Set Map Center (5, 5) Zoom 2000 Units \"km\"",
        "Set Map Layer 1 Activate Using target On Objects",
    };
    for (const std::string &s : statements) ASSERT_EQ(RunMap(s), 1) << s;
  }
  void TearDown() override {
    cv::SetHotlinkLaunchHooks(cv::HotlinkLaunchHooks{});
    cv::ClearScriptedAnswers();
    cv::SetCurrentMapTool(0);
    CloseAll();
  }
};

TEST_F(MapHotlinkTool, AClickAsksFirstAndOpensOnlyWhatTheUserAgreedTo) {
  cv::SetCurrentToolByCommand(1736);
  ASSERT_EQ(cv::GetCurrentMapTool(), cv::kToolHotlink);
  cvtest::TakeShownMessages();
  cv::PushScriptedAnswer(1);   // Cancel
  mouse::Click(mouse::ToPixel(5, 5));
  EXPECT_TRUE(g_hotlinkToolOpened.empty());
  EXPECT_NE(cvtest::TakeShownMessages().find("http://example.org/one"), std::string::npos);
  cv::PushScriptedAnswer(0);   // Open
  mouse::Click(mouse::ToPixel(5, 5));
  EXPECT_EQ(g_hotlinkToolOpened, (std::vector<std::string>{"http://example.org/one"}));
  cvtest::TakeShownMessages();
  // Beside the circle: no question, nothing opened.
  cv::ClearScriptedAnswers();
  mouse::Click(mouse::ToPixel(14, 14));
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
  EXPECT_EQ(g_hotlinkToolOpened.size(), 1u);
}

}  // namespace map_hotlink_tool_test
}  // namespace
