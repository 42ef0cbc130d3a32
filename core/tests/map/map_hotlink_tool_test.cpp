// The HotLink tool chosen by its menu command: a click through the window's event queue on
// an object with a HotLink asks about exactly the target its row gives, and opens it only
// when the user agrees; a click beside every object asks nothing; several targets are
// offered in the chooser first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "statements/command_info/command_info.h"
#include "map_support.h"
#include "windows/map/hotlink_chooser.h"
#include "windows/map/map_tools.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_window_services.h"
#include "windows/map/map_window.h"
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
    for (const std::string &s : statements) ASSERT_EQ(RunStatement(s), 1) << s;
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

TEST_F(MapHotlinkTool, SeveralTargetsAreOfferedInTheChooserAndTheSameTargetCountsOnce) {
  cv::SetCurrentToolByCommand(1736);
  // A second HotLink giving the same text: still one target, opened after the question.
  ASSERT_EQ(RunStatement("Set Map Layer 1 Activate Add Using target On Objects"), 1);
  cv::PushScriptedAnswer(0);
  mouse::Click(mouse::ToPixel(5, 5));
  EXPECT_EQ(g_hotlinkToolOpened, (std::vector<std::string>{"http://example.org/one"}));
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  // A third giving another text: the chooser lists both; the second is chosen, asked
  // about and opened.
  ASSERT_EQ(RunStatement("Set Map Layer 1 Activate Add Using \"http://example.org/two\" On Objects"), 1);
  g_hotlinkToolOpened.clear();
  cv::FwDialogScript chooser{cv::kHotlinkChooserDialog, {cv::FwSelect(cv::kChooserList, 1), cv::FwPress(1)}};
  chooser.strict = true;
  cv::PushScriptedDialog(chooser);
  cv::PushScriptedAnswer(0);
  mouse::Click(mouse::ToPixel(5, 5));
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  EXPECT_EQ(g_hotlinkToolOpened, (std::vector<std::string>{"http://example.org/two"}));
  // Cancelling the chooser opens nothing and asks nothing.
  g_hotlinkToolOpened.clear();
  cvtest::TakeShownMessages();
  cv::PushScriptedDialog(cv::FwDialogScript{cv::kHotlinkChooserDialog, {cv::FwPress(2)}});
  mouse::Click(mouse::ToPixel(5, 5));
  EXPECT_TRUE(g_hotlinkToolOpened.empty());
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
  cv::ClearScriptedDialogs();
  // The pointer's feedback: several targets say so, one names itself, none says nothing;
  // the cursor takes its found form only over a target.
  const cv::IntPoint over = mouse::ToPixel(5, 5), beside = mouse::ToPixel(14, 14);
  mouse::Post(cv::kEvMouseMove, over.x, over.y);
  EXPECT_STREQ(cv::GetHotlinkFeedbackText(), "Several HotLinks lie here");
  EXPECT_EQ(cv::GetWinCursor(FrontMap()), cv::ToolCursorId(cv::kToolHotlink, 1));
  ASSERT_EQ(RunStatement("Set Map Layer 1 Activate Remove 3"), 1);
  mouse::Post(cv::kEvMouseMove, over.x + 1, over.y);
  EXPECT_STREQ(cv::GetHotlinkFeedbackText(), "http://example.org/one");
  mouse::Post(cv::kEvMouseMove, beside.x, beside.y);
  EXPECT_STREQ(cv::GetHotlinkFeedbackText(), "");
  EXPECT_EQ(cv::GetWinCursor(FrontMap()), cv::ToolCursorId(cv::kToolHotlink, 0));
  EXPECT_TRUE(g_hotlinkToolOpened.empty());
}

// Programs learn which HotLink was opened (a program the target runs reads it at once):
// only once the user agreed, with the layer's number in the map as it stands.
TEST_F(MapHotlinkTool, AnAgreedLaunchTellsProgramsTheWindowTableRowLayerAndTarget) {
  cv::HotlinkLaunchHooks hooks;
  hooks.openTarget = HotlinkToolOpener;
  hooks.recordLaunch = cv::SetHotlinkCommandInfo;
  cv::SetHotlinkLaunchHooks(hooks);
  const std::string folder = cvtest::FreshFolder("hotlink_tool_info");
  for (const std::string &s : {"Create Table other (n Char(10)) File \"" + folder + "/other.tab\"",
                               std::string("Create Map For other CoordSys Earth Projection 1, 104"),
                               std::string("Insert Into other (n, obj) Values (\"far\", CreatePoint(60, 60))"),
                               std::string("Add Map Layer other")})
    ASSERT_EQ(RunStatement(s), 1) << s;
  ASSERT_EQ(RunStatement("Set Command Info 21 To \"before\""), 1);
  cv::SetCurrentToolByCommand(1736);
  cv::PushScriptedAnswer(1);   // Cancel
  mouse::Click(mouse::ToPixel(5, 5));
  EXPECT_EQ(PrintValue("CommandInfo(21)"), "before");
  cv::PushScriptedAnswer(0);   // Open
  mouse::Click(mouse::ToPixel(5, 5));
  ASSERT_EQ(g_hotlinkToolOpened, (std::vector<std::string>{"http://example.org/one"}));
  const struct {
    int slot;
    std::string value;
  } expected[] = {{18, "links"}, {19, "1"}, {20, "2"}, {21, "http://example.org/one"}};
  for (const auto &e : expected) EXPECT_EQ(PrintValue("CommandInfo(" + std::to_string(e.slot) + ")"), e.value) << e.slot;
  EXPECT_EQ(PrintValue("CommandInfo(17) = " + Id(FrontMap())), "T");
  // A target chosen in the chooser is the one told.
  ASSERT_EQ(RunStatement("Set Map Layer links Activate Add Using \"http://example.org/two\" On Objects"), 1);
  cv::PushScriptedDialog(cv::FwDialogScript{cv::kHotlinkChooserDialog, {cv::FwSelect(cv::kChooserList, 1), cv::FwPress(1)}});
  cv::PushScriptedAnswer(0);
  mouse::Click(mouse::ToPixel(5, 5));
  EXPECT_EQ(PrintValue("CommandInfo(21)"), "http://example.org/two");
  EXPECT_EQ(PrintValue("CommandInfo(20)"), "2");
}

}  // namespace map_hotlink_tool_test
}  // namespace
