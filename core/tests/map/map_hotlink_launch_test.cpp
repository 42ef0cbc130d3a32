// Launching HotLinks with a stand-in opener: the target from table data is opened only after
// the user agreed to that exact text; relative paths come from the table's folder; a .TAB
// is opened by the system itself; disabled HotLinks, label-only HotLinks and rows without a
// target open nothing; the HotLink tool's click finds the object under it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "map_support.h"
#include "windows/map/label_placement.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "platform/framework/framework.h"
#include "test_support.h"

using namespace maptest;

namespace {

std::vector<std::string> g_opened;
int Opener(char *target) {
  g_opened.push_back(target);
  return 33;
}

class HotlinkLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    folder_ = cvtest::FreshFolder("hotlink_launch");
    cv::HotlinkLaunchHooks hooks;
    hooks.openTarget = Opener;
    cv::SetHotlinkLaunchHooks(hooks);
    g_opened.clear();
    // A second table for the .TAB target, copied beside the linked table.
    cvtest::CopyFixtureTable("world/places", folder_);
    const std::vector<std::string> statements = {
        "Create Table links (n Integer, target Char(120)) File \"" + folder_ + "/links.tab\"",
        "Create Map For links CoordSys Earth Projection 1, 104",
        "Insert Into links (n, target, obj) Values (1, \"notes/read me.txt\", CreateCircle(5, 5, 50))",
        "Insert Into links (n, target, obj) Values (2, \"http://example.org/a b\", CreateCircle(40, 5, 50))",
        "Insert Into links (n, target, obj) Values (3, \"places.tab\", CreateCircle(80, 5, 50))",
        "Insert Into links (n, target, obj) Values (4, \"  \", CreateCircle(120, 5, 50))",
        "Commit Table links",
        "Map From links Width 6 Units \"in\" Height 3 Units \"in\"",
        "Set Map Center (60, 5) Zoom 9000 Units \"km\"",
        "Set Map Layer 1 Activate Using target On Objects Relative Path On",
    };
    for (const std::string &s : statements) {
      unsigned error = 0;
      ASSERT_EQ(RunStatement(s, &error), 1) << s << " error " << error;
    }
    layer_ = cv::GetMapLayer(FrontMapRecord(), 0);
    ASSERT_NE(layer_, nullptr);
  }
  void TearDown() override {
    cv::SetHotlinkLaunchHooks(cv::HotlinkLaunchHooks{});
    cv::ClearScriptedAnswers();
    CloseAll();
  }
  std::string folder_;
  cv::LayerRecord *layer_ = nullptr;
};

TEST_F(HotlinkLaunch, OpensOnlyWhatTheUserAgreedTo) {
  // Cancel: nothing opened, and the question named the target.
  cvtest::TakeShownMessages();
  cv::PushScriptedAnswer(1);
  EXPECT_EQ(cv::LaunchLayerHotlink(layer_, 1, 0), 0);
  EXPECT_TRUE(g_opened.empty());
  EXPECT_NE(cvtest::TakeShownMessages().find(folder_ + "/notes/read me.txt"), std::string::npos);
  // Open: a relative path from the table's folder, blanks kept in one argument; an
  // address as it stands.
  cv::PushScriptedAnswer(0);
  EXPECT_EQ(cv::LaunchLayerHotlink(layer_, 1, 0), 1);
  cv::PushScriptedAnswer(0);
  EXPECT_EQ(cv::LaunchLayerHotlink(layer_, 2, 0), 1);
  EXPECT_EQ(g_opened, (std::vector<std::string>{folder_ + "/notes/read me.txt", "http://example.org/a b"}));
  // A blank target asks nothing and opens nothing.
  EXPECT_EQ(cv::LaunchLayerHotlink(layer_, 4, 0), 0);
  EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u);
  EXPECT_EQ(g_opened.size(), 2u);
}

TEST_F(HotlinkLaunch, ATableIsOpenedByTheSystem) {
  ASSERT_EQ(cv::FindTable("places"), nullptr);
  cv::PushScriptedAnswer(0);
  EXPECT_EQ(cv::LaunchLayerHotlink(layer_, 3, 0), 1);
  EXPECT_NE(cv::FindTable("places"), nullptr);
  EXPECT_TRUE(g_opened.empty());
}

TEST_F(HotlinkLaunch, DisabledAndLabelOnlyHotlinksOpenNothing) {
  ASSERT_EQ(RunStatement("Set Map Layer 1 Activate Modify 1 Enable Off"), 1);
  EXPECT_EQ(cv::LaunchLayerHotlink(layer_, 1, 0), 0);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Activate Modify 1 Enable On On Labels"), 1);
  EXPECT_EQ(cv::LaunchLayerHotlink(layer_, 1, 0), 0);
  cv::PushScriptedAnswer(0);
  EXPECT_EQ(cv::LaunchLayerHotlink(layer_, 1, 1), 1) << "a click on the label";
  // Absolute paths stay as they are even with Relative Path on.
  ASSERT_EQ(RunStatement("Set Map Layer 1 Activate Modify 1 Using \"/srv/\" + target On Objects"), 1);
  cv::PushScriptedAnswer(0);
  EXPECT_EQ(cv::LaunchLayerHotlink(layer_, 1, 0), 1);
  EXPECT_EQ(g_opened, (std::vector<std::string>{folder_ + "/notes/read me.txt", "/srv/notes/read me.txt"}));
  EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u);
}

TEST_F(HotlinkLaunch, TheToolsClickFindsTheObject) {
  cv::MapWindowRecord *map = FrontMapRecord();
  // The pixel of (40, 5), the centre of row 2's circle, and one where nothing lies.
  cv::DblPoint m{40, 5};
  double px = 0, py = 0;
  cv::MapCoordsToPixel(map, &m, &px, &py);
  cv::PushScriptedAnswer(0);
  EXPECT_EQ(cv::HotlinkClickAt(FrontMap(), static_cast<int>(px), static_cast<int>(py)), 1);
  EXPECT_EQ(g_opened, std::vector<std::string>{"http://example.org/a b"});
  cv::DblPoint empty{60, 60};
  cv::MapCoordsToPixel(map, &empty, &px, &py);
  EXPECT_EQ(cv::HotlinkClickAt(FrontMap(), static_cast<int>(px), static_cast<int>(py)), 0);
  EXPECT_EQ(g_opened.size(), 1u);
}

// What a click of the tool opens depends on where it lands and on the layer: a HotLink for
// labels opens from a click on the label the map shows, one for objects from a click on
// the object (the label lying over it included); a layer that is neither selectable nor
// editable, or is not drawn, offers nothing.
TEST_F(HotlinkLaunch, TheToolsClickTakesLabelsObjectsAndOnlyLayersThatOfferIt) {
  ASSERT_EQ(RunStatement("Set Map Center (40, 5) Zoom 1000 Units \"km\""), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Label With n Auto On"), 1);
  const cv::PlacedLabel *label = nullptr;
  if (const std::vector<cv::PlacedLabel> *shown = cv::GetPlacedLabels(FrontMapRecord(), true))
    for (const cv::PlacedLabel &l : *shown)
      if (l.row == 2) label = &l;
  ASSERT_NE(label, nullptr);
  const cv::IntPoint onLabel{static_cast<int>((label->bounds.x1 + label->bounds.x2) / 2),
                             static_cast<int>((label->bounds.y1 + label->bounds.y2) / 2)};
  // Inside row 2's circle, to the right of its label.
  const cv::IntPoint onObject{static_cast<int>(label->bounds.x2) + 12, onLabel.y};
  ASSERT_EQ(cv::FindShownLabelAt(FrontMapRecord(), cv::DblPoint{double(onObject.x), double(onObject.y)}), nullptr);
  const std::string address = "http://example.org/a b";
  const struct {
    const char *settings;
    bool clickLabel;
    const char *opens;   // null: nothing is asked or opened
  } cases[] = {
      {"Activate Modify 1 On Labels", true, address.c_str()},
      {"Activate Modify 1 On Labels", false, nullptr},
      {"Activate Modify 1 On Objects", true, address.c_str()},
      {"Activate Modify 1 On Objects", false, address.c_str()},
      {"Activate Modify 1 On Labels Objects", true, address.c_str()},
      {"Activate Modify 1 On Labels Objects Selectable Off", false, nullptr},
      {"Activate Modify 1 On Labels Objects Selectable Off", true, nullptr},
      {"Activate Modify 1 On Objects Selectable Off Editable On", false, address.c_str()},
      {"Activate Modify 1 On Objects Editable Off Selectable On Display Off", false, nullptr},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(RunStatement(std::string("Set Map Layer 1 Display Graphic Editable Off Selectable On ") + c.settings), 1)
        << c.settings;
    g_opened.clear();
    cvtest::TakeShownMessages();
    cv::ClearScriptedAnswers();
    if (c.opens) cv::PushScriptedAnswer(0);
    const cv::IntPoint at = c.clickLabel ? onLabel : onObject;
    EXPECT_EQ(cv::HotlinkClickAt(FrontMap(), at.x, at.y), c.opens ? 1 : 0) << c.settings << " label " << c.clickLabel;
    EXPECT_EQ(g_opened, c.opens ? std::vector<std::string>{c.opens} : std::vector<std::string>{})
        << c.settings << " label " << c.clickLabel;
    EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u) << c.settings;
  }
}

// A layer of a query: the row under the click is the query's own row, whose target opens
// (not the target of the base table's row of the same number), a relative one from the
// base table's folder.
TEST_F(HotlinkLaunch, AQueryLayerOpensTheTargetOfTheRowClicked) {
  for (const char *s : {"Select * From links Where n >= 2 Into later",
                        "Add Map Layer later",
                        "Set Map Layer 1 Activate Using target On Objects",
                        "Set Map Layer 2 Activate Remove All"}) {
    unsigned error = 0;
    ASSERT_EQ(RunStatement(s, &error), 1) << s << " error " << error;
  }
  ASSERT_EQ(PrintValue("TableInfo(later, 8)"), "3");
  cv::DblPoint m{40, 5};
  double px = 0, py = 0;
  cv::MapCoordsToPixel(FrontMapRecord(), &m, &px, &py);
  cv::PushScriptedAnswer(0);
  EXPECT_EQ(cv::HotlinkClickAt(FrontMap(), static_cast<int>(px), static_cast<int>(py)), 1);
  // A relative path is taken from the folder of the file the query's rows come from.
  ASSERT_EQ(RunStatement("Set Map Layer 1 Activate Using \"docs/\" + Str$(n) On Objects Relative Path On"), 1);
  cv::PushScriptedAnswer(0);
  EXPECT_EQ(cv::HotlinkClickAt(FrontMap(), static_cast<int>(px), static_cast<int>(py)), 1);
  EXPECT_EQ(g_opened, (std::vector<std::string>{"http://example.org/a b", folder_ + "/docs/2"}));
  EXPECT_EQ(cv::ScriptedAnswersLeft(), 0u);
}

}  // namespace
