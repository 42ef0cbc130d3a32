// Clauses of the map and window statements that must do what they say: Add Map Auto
// places a layer by the kind of its objects, a Set Map statement with one bad clause
// changes nothing, a layer of a read-only table is not made editable, a corrected distance
// type is told, default titles end with the word of the window's type, Open Table ... View
// Automatic shows the table, HotLinks bind to the table's columns and travel in its
// metadata, the cosmetic table can be named as soon as the map exists, and a map's
// statement text reads back as the same map.
#include <gtest/gtest.h>

#include <string>

#include "map_support.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "tables/metadata/table_metadata.h"
#include "test_support.h"

using namespace maptest;

namespace {

class MapStatementClauses : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

std::string LayerNames() {
  const std::string w = Id(FrontMap());
  const int count = cv::GetMapLayerCount(FrontMapRecord());
  std::string all;
  for (int i = 1; i <= count; ++i) all += (i > 1 ? "," : "") + PrintValue("LayerInfo(" + w + ", " + std::to_string(i) + ", 1)");
  return all;
}

TEST_F(MapStatementClauses, AddMapAutoPlacesLayersByTheKindOfTheirObjects) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  // Points above regions, regions among the regions above the first of them.
  ASSERT_EQ(RunStatement("Add Map Auto Layer places"), 1);
  EXPECT_EQ(LayerNames(), "places,states");
  ASSERT_EQ(RunStatement("Add Map Auto Layer countries"), 1);
  EXPECT_EQ(LayerNames(), "places,countries,states");
  // Without Auto, on top whatever the kind.
  ASSERT_EQ(RunStatement("Remove Map Layer countries"), 1);
  ASSERT_EQ(RunStatement("Add Map Layer countries"), 1);
  EXPECT_EQ(LayerNames(), "countries,places,states");
}

// A statement whose later clause fails leaves every layer as it was.
TEST_F(MapStatementClauses, SetMapLayerChecksEveryClauseFirst) {
  const std::string dir = cvtest::FreshFolder("readonly");
  const std::string copy = cvtest::CopyFixtureTable("world/countries", dir);
  ASSERT_EQ(RunStatement("Open Table \"" + copy + "\" As rocountries ReadOnly"), 1);
  const std::string writable = cvtest::CopyFixtureTable("us/states", dir);
  ASSERT_EQ(RunStatement("Open Table \"" + writable + "\" As wstates"), 1);
  ASSERT_EQ(RunStatement("Map From wstates, rocountries"), 1);
  const std::string w = Id(FrontMap());
  auto state = [&](int layer) {
    const std::string l = w + ", " + std::to_string(layer);
    return PrintValue("LayerInfo(" + l + ", 2)") + PrintValue("LayerInfo(" + l + ", 3)") + PrintValue("LayerInfo(" + l + ", 21)");
  };
  const std::string first = state(1), second = state(2);
  struct Case {
    const char *statement;
    unsigned error;
  } cases[] = {
      {"Set Map Layer 1 Selectable Off Arrows On Display Bogus", 608},
      {"Set Map Layer 1 Arrows On Layer 2 Editable On", 963},
      {"Set Map Layer 2 Arrows On Editable On", 963},
  };
  for (const Case &c : cases) {
    unsigned error = 0;
    EXPECT_EQ(RunStatement(c.statement, &error), 0) << c.statement;
    EXPECT_EQ(error, c.error) << c.statement;
    EXPECT_EQ(state(1), first) << c.statement;
    EXPECT_EQ(state(2), second) << c.statement;
  }
  EXPECT_EQ(FrontMapRecord()->editable, nullptr);
  // The layer of a table whose rows may be edited is made editable.
  ASSERT_EQ(RunStatement("Set Map Layer 1 Editable On"), 1);
  EXPECT_EQ(PrintValue("LayerInfo(" + w + ", 1, 2)"), "T");
}

TEST_F(MapStatementClauses, DistanceTypeTheSystemRefusesIsCorrectedWithAWarning) {
  struct Case {
    const char *table;
    const char *type;
    unsigned warning;  // 0: none
    const char *stored;
  } cases[] = {
      {"countries", "Cartesian", 1440, "0"},
      {"countries", "Spherical", 0, "0"},
      {"states", "Cartesian", 0, "1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.type);
    ASSERT_EQ(RunStatement(std::string("Map From ") + c.table), 1);
    unsigned error = 0;
    RunStatement(std::string("Set Map Distance Type ") + c.type, &error);
    EXPECT_EQ(error, c.warning);
    EXPECT_EQ(PrintValue("ZarareVave(FrontWindow(), 20)"), c.stored);
    ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
  }
}

TEST_F(MapStatementClauses, DefaultTitlesEndWithTheWordOfTheType) {
  ASSERT_EQ(RunStatement("Map From states, places"), 1);
  const std::string w = Id(FrontMap());
  EXPECT_EQ(PrintValue("WindowInfo(" + w + ", 1)"), "states,places Map");
  ASSERT_EQ(RunStatement("Set Window " + w + " Title \"Mine\""), 1);
  EXPECT_EQ(PrintValue("WindowInfo(" + w + ", 1)"), "Mine");
  // Title Default gives the default title back, not an empty one.
  ASSERT_EQ(RunStatement("Set Window " + w + " Title Default"), 1);
  EXPECT_EQ(PrintValue("WindowInfo(" + w + ", 1)"), "states,places Map");
  // A second map of the same tables is numbered.
  ASSERT_EQ(RunStatement("Map From states, places"), 1);
  EXPECT_EQ(PrintValue("WindowInfo(FrontWindow(), 1)"), "states,places Map:2");
}

TEST_F(MapStatementClauses, OpenTableViewAutomaticShowsTheTableInAMap) {
  const std::string dir = cvtest::FreshFolder("automatic");
  const std::string counties = cvtest::CopyFixtureTable("us/counties", dir);
  // No map yet: a new one.
  ASSERT_EQ(RunStatement("Open Table \"" + counties + "\" As c1 View Automatic"), 1);
  ASSERT_NE(FrontMap(), 0);
  EXPECT_EQ(LayerNames(), "c1");
  // The front map's view meets the table's objects: added to it.
  ASSERT_EQ(RunStatement("Add Map Layer states"), 1);
  const cv::FwObject map = FrontMap();
  const std::string again = cvtest::CopyFixtureTable("us/counties", cvtest::FreshFolder("automatic2"));
  ASSERT_EQ(RunStatement("Open Table \"" + again + "\" As c2 View Automatic"), 1);
  EXPECT_EQ(FrontMap(), map);
  EXPECT_EQ(LayerNames(), "c2,states,c1");
}

TEST_F(MapStatementClauses, HotlinksBindToColumnsAndTravelInTheMetadata) {
  const std::string dir = cvtest::FreshFolder("hotlinks");
  const std::string copy = cvtest::CopyFixtureTable("us/states", dir);
  ASSERT_EQ(RunStatement("Open Table \"" + copy + "\" As hstates"), 1);
  ASSERT_EQ(RunStatement("Map From hstates"), 1);
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Set Map Layer 1 Activate Add Using nosuchcolumn On Objects", &error), 0);
  EXPECT_NE(error, 0u);
  EXPECT_EQ(PrintValue("LayerInfo(FrontWindow(), 1, 37)"), "0");
  ASSERT_EQ(RunStatement("Set Map Layer 1 Activate Add Using \"docs/\" + name On Labels Relative Path On", &error), 1)
      << error;
  // Written as the table's own, then read by every new layer of the table.
  ASSERT_EQ(cv::SaveLayerHotlinksToTable(cv::GetMapLayer(FrontMapRecord(), 0)), 1);
  char text[256] = "";
  ASSERT_TRUE(cv::GetTableMetadata(cv::FindTable("hstates"), "\\ActiveObject\\Mode", sizeof text, text));
  EXPECT_STREQ(text, "HOTLINK_MODE_LABEL");
  ASSERT_EQ(RunStatement("Map From hstates"), 1);
  EXPECT_EQ(PrintValue("LayerInfo(FrontWindow(), 1, 37)"), "1");
  EXPECT_EQ(PrintValue("HotlinkInfo(FrontWindow(), 1, 1, 1)"), "\"docs/\"+name");
  EXPECT_EQ(PrintValue("HotlinkInfo(FrontWindow(), 1, 1, 2)"), "0");
  EXPECT_EQ(PrintValue("HotlinkInfo(FrontWindow(), 1, 1, 3)"), "T");
}

TEST_F(MapStatementClauses, TheCosmeticTableIsThereAsSoonAsTheMap) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  const std::string cosmetic = PrintValue("LayerInfo(FrontWindow(), 0, 1)");
  unsigned error = 0;
  ASSERT_EQ(RunStatement("Insert Into " + cosmetic + " (Obj) Values (CreatePoint(-100, 40))", &error), 1) << error;
  EXPECT_EQ(PrintValue("TableInfo(\"" + cosmetic + "\", 8)"), "1");
}

// The map's statements run again give a map whose statements are the same text: a long
// text with doubled quotes where the text is cut into pieces, a turned text box.
TEST_F(MapStatementClauses, StatementTextReadsBackAsTheSameMap) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  std::string quoted(252, 'a');
  quoted += "\"\"\"\"b";
  quoted += std::string(40, 'c');
  unsigned error = 0;
  ASSERT_EQ(RunStatement("Create Text Into Window FrontWindow() \"" + quoted + "\" (-100, 40) (-90, 42)", &error), 1)
      << error;
  ASSERT_EQ(RunStatement("Create Text Into Window FrontWindow() \"turned\" (-100, 30) (-90, 32) Angle 15", &error), 1)
      << error;
  ASSERT_EQ(RunStatement("Set Window FrontWindow() Printer Copies 3 Margins Left 0.3 Units \"in\""), 1);
  const std::string first = PrintValue("WindowInfo(FrontWindow(), 15)");
  ASSERT_EQ(first.rfind("Map From", 0), 0u) << first;
  EXPECT_NE(first.find("Copies 3"), std::string::npos) << first;
  std::string text = first;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
    ASSERT_EQ(RunStatement(text, &error), 1) << text << " error " << error;
    const std::string again = PrintValue("WindowInfo(FrontWindow(), 15)");
    EXPECT_EQ(again, first);
    text = again;
  }
}

}  // namespace
