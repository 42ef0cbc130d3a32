// The menus of the front map window against real map states built from copies of the
// fixture tables: what is selected and whether it may be edited, an editing target, a
// view as the editable layer, cosmetic objects, the clip region, HotLinks, layers that
// cannot be selected from, node editing and autoscroll.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "map_support.h"
#include "windows/map/map_window.h"
#include "foundation/res_string.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "test_support.h"

using namespace maptest;

namespace {

// The framework's integer answer is reduced to a bool so that it compares directly with the true
// and false kept in MenuCase::expected.
bool On(unsigned command) { return cv::IsFwMenuCommandEnabled(command) != 0; }
bool Checked(unsigned command) { return cv::IsFwMenuCommandChecked(command) != 0; }
std::string Text(unsigned command) { return cv::GetFwMenuCommandText(command); }

// Each test starts with a map of states in front, an empty clipboard, tool 0 and menu state filled
// by opening that map. The tool, clipboard and menu state do not belong to the map, so both SetUp
// and TearDown put them back.
class MapMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    const std::string folder = cvtest::FreshFolder("menus");
    for (const char *t : {"us/states", "world/places", "world/countries"})
      ASSERT_EQ(RunStatement("Open Table \"" + cvtest::CopyFixtureTable(t, folder) + "\""), 1) << t;
    // The reset comes before Map From, so whatever a test reads without calling Update was set by
    // the map's own activation.
    cv::ResetFwMenuState();
    cv::EmptyFwClipboard();
    cv::SetCurrentMapTool(0);
    ASSERT_EQ(RunStatement("Map From states"), 1);
  }
  void TearDown() override {
    cv::SetCurrentMapTool(0);
    cv::EmptyFwClipboard();
    CloseAll();
    // Reset last, so nothing that closing the windows did to the menus reaches the next test.
    cv::ResetFwMenuState();
  }
  // Recomputes the menus for the front map by hand, for changes made directly from C++, such as
  // filling the clipboard or writing a field of the map record.
  void Update() { cv::UpdateMapWindowMenus(FrontMapRecord(), FrontMap()); }
};

TEST_F(MapMenus, ActivationMakesTheMapMenusCurrent) {
  EXPECT_EQ(cv::GetFwMenuWindow(), cv::kMapMenuWindow);
  // Without a selection Copy copies the window.
  EXPECT_TRUE(On(203));
  EXPECT_EQ(Text(203), "Copy Map Window");
  EXPECT_EQ(Text(303), "Select All from states");
  EXPECT_TRUE(On(303));
  // The states layer holds regions; nothing is cosmetic, clipped or editable.
  EXPECT_TRUE(On(818));
  EXPECT_TRUE(On(307));
  for (unsigned c : {312u, 202u, 205u, 206u, 207u, 809u, 810u, 812u, 813u, 819u, 820u, 1711u, 1714u, 1736u})
    EXPECT_FALSE(On(c)) << c;
  EXPECT_TRUE(cv::IsFwMenuGroupEnabled(800));
  for (unsigned g : {700u, 900u, 1000u, 1100u}) EXPECT_FALSE(cv::IsFwMenuGroupEnabled(g)) << g;
}

// Each case: statements run on the states map, then the commands expected on and off.
struct MenuCase {
  const char *name;
  // Run in order, and each must succeed. The text {cosmetic} stands for the cosmetic table's name,
  // which is known only once the map is open.
  std::vector<std::string> statements;
  std::map<unsigned, bool> expected;
  // Left empty where a case has no wording to check.
  std::map<unsigned, std::string> texts;
};

TEST_F(MapMenus, RulesFollowTheMapState) {
  const std::string utah = "Select * From states Where name = \"Utah\"";
  const std::string two = "Select * From states Where name = \"Utah\" Or name = \"Nevada\"";
  // Commands not listed in a case are not checked. The cases are meant to be read against each
  // other: with one region in the editable layer 1601 and 207 are on and 1605 is off, while with
  // two rows all three are reversed. In the view case the clipboard holds text, so Paste is off
  // because of the layer and not for want of data.
  const std::vector<MenuCase> cases = {
      {"one row of a layer that is not editable",
       {utah},
       {{312, true}, {207, true}, {812, true}, {819, true}, {202, false}, {206, false}, {1601, false},
        {1711, false}, {203, true}},
       {{203, "Copy"}}},
      {"one region in the editable layer",
       {"Set Map Layer states Editable On", utah},
       {{202, true}, {205, true}, {206, true}, {207, true}, {1601, true}, {1602, true}, {1605, false},
        {1626, false}, {1711, true}, {1714, true}, {1606, true}, {1622, true}, {1611, false}, {1612, false}},
       {}},
      {"two rows in the editable layer",
       {"Set Map Layer states Editable On", two},
       {{207, false}, {812, false}, {1601, false}, {1605, true}, {206, true}, {312, true}},
       {}},
      {"a selection of a table the map does not show",
       {"Select * From countries Where RowID = 1"},
       {{203, false}, {312, false}, {819, false}, {207, false}},
       {{203, "Copy"}}},
      {"the editable layer's table is a view",
       {"Select * From states Where fips < 30 Into lowfips NoSelect", "Add Map Layer lowfips",
        "Set Map Layer lowfips Editable On"},
       {{1711, false}, {1714, false}, {1709, false}, {1702, true}, {1703, true}, {204, false}},
       {{204, "Paste"}}},
      {"cosmetic objects",
       {"Insert Into {cosmetic} (Obj) Values (CreatePoint(-100, 40))"},
       {{809, true}, {810, true}},
       {}},
      {"a clip region switched on",
       {"Set Map Clipping Object MBR(CreateCircle(-98, 38, 300))"},
       {{813, true}},
       {}},
      {"no layer to select from",
       {"Set Map Layer states Selectable Off"},
       {{303, false}, {1703, false}, {1704, false}, {1722, false}, {1733, false}, {1705, true}},
       {{303, "Select All"}}},
      {"a layer with a HotLink",
       {"Set Map Layer states Activate Using name On Objects"},
       {{1736, true}},
       {}},
  };
  for (const MenuCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Something on the clipboard Paste could take.
    cv::SetClipboardFormatData(cv::kFwClipboardText, nullptr, "x", 1);
    // Taken by value because the placeholder, ten characters with its braces, is replaced in the
    // string while the case itself is const.
    for (std::string s : c.statements) {
      // The cosmetic table's name as the map answers it.
      if (const auto at = s.find("{cosmetic}"); at != std::string::npos)
        s.replace(at, 10, PrintValue("WindowInfo(FrontWindow(), 10)"));
      ASSERT_EQ(RunStatement(s), 1) << s;
    }
    Update();
    for (const auto &[command, on] : c.expected) EXPECT_EQ(On(command), on) << command;
    for (const auto &[command, text] : c.texts) EXPECT_EQ(Text(command), text) << command;
    // The tables have to be closed before SetUp opens tables of the same names again. The new map
    // also drops the editable, selectable, clipping and HotLink settings of the case just run.
    CloseAll();
    cv::ResetFwMenuState();
    SetUp();
  }
}

TEST_F(MapMenus, PasteNeedsMapObjectsOrTextAndAnEditableLayerThatIsNotAView) {
  ASSERT_EQ(RunStatement("Set Map Layer states Editable On"), 1);
  Update();
  // The layer is already editable, so the empty clipboard alone keeps Paste off.
  EXPECT_FALSE(On(204));
  cv::SetClipboardFormatData(cv::kFwClipboardNamed, cv::kClipFormatMapObjects, "x", 1);
  Update();
  EXPECT_TRUE(On(204));
  EXPECT_EQ(Text(204), "Paste");
  // A whole window on the clipboard: Paste offers to make the window again.
  cv::EmptyFwClipboard();
  // The map objects were emptied out first, so only the window format can be what turns Paste on
  // here.
  cv::SetClipboardFormatData(cv::kFwClipboardNamed, cv::kClipFormatWindowWorkspace, "x", 1);
  Update();
  EXPECT_TRUE(On(204));
  EXPECT_EQ(Text(204), cv::LoadResString(2145));
}

TEST_F(MapMenus, AnEditingTargetInTheEditableLayer) {
  ASSERT_EQ(RunStatement("Set Map Layer states Editable On"), 1);
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Utah\""), 1);
  ASSERT_EQ(RunStatement("Set Target On"), 1);
  // Set Target On takes the selected rows and clears the selection, so Nevada has to be selected
  // after it to have a target and a selection together.
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Nevada\""), 1);
  Update();
  // 1605 is on with just one row selected, since the target supplies the other object; without a
  // target it needs two selected rows.
  for (unsigned c : {1611u, 1612u, 1613u, 1614u, 1615u, 1623u, 1605u}) EXPECT_TRUE(On(c)) << c;
  // A target of two objects: Combine with the selection no longer applies.
  ASSERT_EQ(RunStatement("Set Target Off"), 1);
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Utah\" Or name = \"Idaho\""), 1);
  ASSERT_EQ(RunStatement("Set Target On"), 1);
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Nevada\""), 1);
  Update();
  EXPECT_TRUE(On(1611));
  EXPECT_TRUE(On(1612));
  EXPECT_FALSE(On(1605));
  // The same command is on for a single selected region when there is no target.
  EXPECT_FALSE(On(1622));
  ASSERT_EQ(RunStatement("Set Target Off"), 1);
  Update();
  // Nevada is still selected, so these commands depend on the target and not on the selection.
  for (unsigned c : {1611u, 1612u, 1623u}) EXPECT_FALSE(On(c)) << c;
}

TEST_F(MapMenus, NodeEditingEndsWhenTheSelectionIsNoLongerOneSimpleObject) {
  cv::MapWindowRecord *map = FrontMapRecord();
  ASSERT_EQ(RunStatement("Set Map Layer states Editable On"), 1);
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Utah\""), 1);
  // Written straight into the record, so the Update that follows has to accept the mode: one
  // region in an editable layer lets it stand.
  map->nodeEditing = 1;
  Update();
  EXPECT_EQ(map->nodeEditing, 1);
  EXPECT_TRUE(Checked(1601));
  EXPECT_TRUE(On(1626));
  EXPECT_TRUE(On(1723));
  // Reshaping: Cut and Clear act on nodes, not on the object.
  EXPECT_FALSE(On(202));
  EXPECT_FALSE(On(205));
  // The selection grows to two objects: the map hears of it and leaves node editing.
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Utah\" Or name = \"Nevada\""), 1);
  // No Update is called after the Select; the statement itself has to reach the map.
  EXPECT_EQ(map->nodeEditing, 0);
  EXPECT_FALSE(Checked(1601));
  EXPECT_FALSE(On(1723));
}

TEST_F(MapMenus, ACurrentToolWhoseCommandGoesLeavesTheSelectTool) {
  cv::SetCurrentMapTool(17);   // radius select
  ASSERT_EQ(RunStatement("Set Map Layer states Selectable Off"), 1);
  // Again without Update: the Set Map statement alone has to drop the tool.
  EXPECT_EQ(cv::GetCurrentMapTool(), 0);
  // The states layer has no HotLink, so command 1736 is off. Setting the tool directly is followed
  // by Update, which puts it back to 0.
  cv::SetCurrentMapTool(45);   // HotLink
  Update();
  EXPECT_EQ(cv::GetCurrentMapTool(), 0);
}

TEST_F(MapMenus, OnlyTheFrontWindowDrivesTheMenus) {
  // Kept before the second map opens, because FrontMap answers for whichever map is in front.
  cv::FwObject statesMap = FrontMap();
  cv::MapWindowRecord *states = FrontMapRecord();
  ASSERT_EQ(RunStatement("Map From places"), 1);
  ASSERT_NE(FrontMap(), statesMap);
  // Points only: no regions to offer.
  EXPECT_FALSE(On(818));
  EXPECT_EQ(Text(303), "Select All from places");
  // An update for the map behind must change nothing. Had it taken effect, 818 would be on and 303
  // would name states.
  cv::UpdateMapWindowMenus(states, statesMap);
  EXPECT_FALSE(On(818));
  EXPECT_EQ(Text(303), "Select All from places");
}

TEST_F(MapMenus, AutoscrollCommandTogglesTheWindowSetting) {
  cv::MapWindowRecord *map = FrontMapRecord();
  ASSERT_EQ(RunStatement("Set Window FrontWindow() Autoscroll On"), 1);
  EXPECT_EQ(map->autoscroll, 1);
  EXPECT_TRUE(Checked(815));
  EXPECT_EQ(PrintValue("WindowInfo(FrontWindow(), 17)"), "T");
  // The command only toggles: the setting is on at this point, so running it turns it off. The
  // record, the check mark and WindowInfo must agree after each change, whether it came from the
  // menu or the statement.
  ASSERT_EQ(RunStatement("Run Menu Command 815"), 1);
  EXPECT_EQ(map->autoscroll, 0);
  EXPECT_FALSE(Checked(815));
  EXPECT_EQ(PrintValue("WindowInfo(FrontWindow(), 17)"), "F");
  ASSERT_EQ(RunStatement("Set Window FrontWindow() Autoscroll On"), 1);
  EXPECT_TRUE(Checked(815));
  EXPECT_EQ(PrintValue("WindowInfo(FrontWindow(), 17)"), "T");
}

}  // namespace
