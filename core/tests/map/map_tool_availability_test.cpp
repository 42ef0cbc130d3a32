// Which mouse tools a map offers, against real map states built from copies of the fixture
// tables: the enabled state of every tool command 1702..1737 after a menu refresh, whether
// the tool dispatch lets a tool act, and the select tool taking over (check mark and all)
// when the current tool's command goes.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "map_support.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_menus.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "tool_mouse_support.h"

using namespace maptest;
namespace mouse = toolmouse;

namespace {
namespace map_tool_availability_test {

bool On(unsigned command) { return cv::IsFwMenuCommandEnabled(command) != 0; }
bool Checked(unsigned command) { return cv::IsFwMenuCommandChecked(command) != 0; }

// Commands no map state enables in this build: the registration point tool, the unused
// rows of the tool table.
const std::set<unsigned> kNeverOn = {1719, 1724, 1725, 1726, 1727, 1728, 1729, 1730, 1731, 1732, 1735};
const std::set<unsigned> kDrawing = {1709, 1711, 1712, 1713, 1714, 1715, 1716, 1717, 1718};

std::set<unsigned> Union(std::initializer_list<std::set<unsigned>> parts) {
  std::set<unsigned> out;
  for (const auto &p : parts) out.insert(p.begin(), p.end());
  return out;
}

class MapToolAvailability : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    const std::string folder = cvtest::FreshFolder("toolavail");
    for (const char *t : {"us/states", "world/places"})
      ASSERT_EQ(RunStatement("Open Table \"" + cvtest::CopyFixtureTable(t, folder) + "\""), 1) << t;
    cv::ResetFwMenuState();
    cv::SetCurrentToolByCommand(1701);
    ASSERT_EQ(RunStatement("Map From states"), 1);
  }
  void TearDown() override {
    cv::SetCurrentToolByCommand(1701);
    CloseAll();
    cv::ResetFwMenuState();
  }
  void Update() { cv::UpdateMapWindowMenus(FrontMapRecord(), FrontMap()); }
};

// Each case: statements run on the states map (node editing switched on after them when
// asked), the tool commands expected off (every other one of 1702..1737 is on), and what
// the dispatch answers for some tools.
struct AvailabilityCase {
  const char *name;
  std::vector<std::string> statements;
  bool reshape;
  std::set<unsigned> off;
  std::map<int, int> allowed;   // tool id -> IsToolAllowedInMap
};

TEST_F(MapToolAvailability, EveryToolCommandFollowsTheMapState) {
  const std::string utah = "Select * From states Where name = \"Utah\"";
  const std::vector<AvailabilityCase> cases = {
      {"no editable layer",
       {},
       false,
       Union({kNeverOn, kDrawing, {1723, 1736}}),
       {{cv::kToolText, 0}, {cv::kToolSymbol, 0}, {cv::kToolRect, 0}, {cv::kToolPolygon, 0}, {cv::kToolSelect, 1},
        {cv::kToolRadiusSelect, 1}, {cv::kToolInfo, 1}, {cv::kToolPan, 1}, {cv::kToolAddNode, 0}, {24, 0},
        {13, 0}, {29, 0}}},
      {"the states layer editable",
       {"Set Map Layer states Editable On"},
       false,
       Union({kNeverOn, {1723, 1736}}),
       {{cv::kToolText, 1}, {cv::kToolSymbol, 1}, {cv::kToolRect, 1}, {cv::kToolArc, 1}, {cv::kToolAddNode, 0},
        {24, 0}, {13, 0}}},
      {"the cosmetic layer editable",
       {"Set Map Layer 0 Editable On"},
       false,
       Union({kNeverOn, {1723, 1736}}),
       {{cv::kToolText, 1}, {cv::kToolLine, 1}, {cv::kToolRoundRect, 1}}},
      {"the editable layer's table is a view",
       {"Select * From states Where fips < 30 Into lowfips NoSelect", "Add Map Layer lowfips",
        "Set Map Layer lowfips Editable On"},
       false,
       Union({kNeverOn, kDrawing, {1723, 1736}}),
       {{cv::kToolText, 0}, {cv::kToolEllipse, 0}, {cv::kToolPolyline, 0}, {cv::kToolMarqueeSelect, 1}}},
      {"reshape mode",
       {"Set Map Layer states Editable On", utah},
       true,
       Union({kNeverOn, {1736}}),
       {{cv::kToolAddNode, 1}, {cv::kToolRect, 1}}},
      {"no layer to select from",
       {"Set Map Layer states Selectable Off"},
       false,
       Union({kNeverOn, kDrawing, {1723, 1736, 1703, 1704, 1722, 1733}}),
       // The dispatch does not ask for a selectable layer: the tool finds nothing.
       {{cv::kToolRadiusSelect, 1}, {cv::kToolPolygonSelect, 1}}},
      {"a shown layer with an enabled HotLink",
       {"Set Map Layer states Activate Using name On Objects"},
       false,
       Union({kNeverOn, kDrawing, {1723}}),
       {{cv::kToolHotlink, 1}}},
      {"the HotLink layer not drawn at this zoom",
       {"Set Map Layer states Activate Using name On Objects",
        "Set Map Layer states Zoom (0, 1) Units \"mi\""},
       false,
       Union({kNeverOn, kDrawing, {1723, 1736}}),
       {}},
      {"the HotLink layer neither selectable nor editable",
       {"Set Map Layer states Activate Using name On Objects", "Set Map Layer states Selectable Off"},
       false,
       Union({kNeverOn, kDrawing, {1723, 1736, 1703, 1704, 1722, 1733}}),
       {}},
  };
  for (const AvailabilityCase &c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string &s : c.statements) ASSERT_EQ(RunStatement(s), 1) << s;
    if (c.reshape) FrontMapRecord()->nodeEditing = 1;
    Update();
    for (unsigned command = 1702; command <= 1737; ++command)
      EXPECT_EQ(On(command), c.off.count(command) == 0) << command;
    for (const auto &[tool, allowed] : c.allowed)
      EXPECT_EQ(cv::IsToolAllowedInMap(FrontMapRecord(), tool), allowed) << "tool " << tool;
    TearDown();
    SetUp();
  }
}

TEST_F(MapToolAvailability, TheHotLinkToolGivesWayToTheSelectToolWhenNoLayerHasAnEnabledHotLink) {
  ASSERT_EQ(RunStatement("Set Map Layer states Activate Using name On Objects"), 1);
  Update();
  cv::SetCurrentToolByCommand(1736);
  ASSERT_TRUE(Checked(1736));
  ASSERT_EQ(RunStatement("Set Map Layer states Activate Modify 1 Enable Off"), 1);
  Update();
  EXPECT_EQ(cv::GetCurrentMapTool(), cv::kToolSelect);
  // The menus show the select tool checked, not the HotLink tool.
  EXPECT_TRUE(Checked(1701));
  EXPECT_FALSE(Checked(1736));
}

// The dispatch: a drawing tool chosen while the map has no layer to take its objects acts
// as the select tool (a click selects), and draws once a layer is editable.
TEST_F(MapToolAvailability, ADrawingToolWithoutALayerToTakeItsObjectsActsAsTheSelectTool) {
  CloseAll();
  ASSERT_NO_FATAL_FAILURE(mouse::PlaneShapes("toolavail_plane"));
  mouse::ToolClock clock;
  RunStatement("Set Drag Threshold 0.5");
  ASSERT_EQ(RunStatement("Set Map Layer 1 Editable Off"), 1);
  cv::TableRecord *shapes = cv::FindTable("shapes");
  const std::int32_t before = cv::GetTableRowCount(shapes);
  auto cosmeticRows = [] {
    cv::TableRecord *t = cv::GetMapCosmeticTable(FrontMapRecord());
    return t ? cv::GetTableRowCount(t) : 0;
  };
  cv::SetCurrentToolByCommand(1711);   // symbol
  mouse::Click(mouse::ToPixel(20, 20));
  EXPECT_EQ(cv::GetTableRowCount(shapes), before);
  EXPECT_EQ(cosmeticRows(), 0);
  // The click inside the square selected it, as the select tool's would; the menus, told
  // of the selection, made the select tool current.
  EXPECT_EQ(mouse::OnlySelectedRow(), 1);
  EXPECT_EQ(cv::GetCurrentMapTool(), cv::kToolSelect);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Editable On"), 1);
  cv::SetCurrentToolByCommand(1711);
  mouse::Click(mouse::ToPixel(-80, 60));
  EXPECT_EQ(cv::GetTableRowCount(shapes), before + 1);
  EXPECT_EQ(cosmeticRows(), 0);
}

}  // namespace map_tool_availability_test
}  // namespace
