// Redistricting the US counties by state as a user drives it with statements and menu
// commands: after every step the district browser must show what a grouped Select of the
// counties gives, with the selected counties counted in the target district; the browser
// order, the district clauses of Set Redistricter, and what is refused without a change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "windows/browser/browser_window.h"
#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "platform/framework/fw_menus.h"
#include "queries/queries.h"
#include "windows/redistrict/redistricter.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "render/symbols.h"
#include "test_support.h"
#include "themes/theme_bins.h"
#include "themes/theme_record.h"
#include "foundation/value.h"
#include "redistrict_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace redistrict_session_test {

using redistricttest::BrowserContents;
using redistricttest::ExpectBrowserMatches;
using redistricttest::RunStatement;
using redistricttest::Shown;

// The brush colour the district theme gives a district value (all ones: no bin of its own).
std::uint32_t DistrictBrushColour(int value) {
  cv::MapWindowRecord *map = cv::GetMapRecord(cv::GetRedistrictMap());
  for (int i = 0; map && i < cv::GetMapLayerCount(map); ++i) {
    const cv::LayerRecord *layer = cv::GetMapLayer(map, i);
    if (!cv::IsRedistrictThemeLayer(layer)) continue;
    cv::Value v{};
    cv::SetValueFromDouble(value, cv::kTagInteger, &v);
    const std::int32_t bin = cv::FindThemeRange(layer->theme->bins, layer->theme->rangeCount, &v, 1);
    cv::FreeValue(&v);
    return bin > 0 ? layer->theme->bins[bin].styles.brush.foreColor & 0xFFFFFF : 0xFFFFFFFFu;
  }
  return 0;
}

class RedistrictSession : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::ResetDisplayScale();
    cv::InitFonts();
    cv::LoadVectorSymbols();
    folder_ = cvtest::FreshFolder("redistrict");
    const std::string tab = cvtest::CopyFixtureTable("us/counties", folder_);
    ASSERT_EQ(RunStatement("Open Table \"" + tab + "\" As counties"), 1);
    ASSERT_EQ(RunStatement("Map From counties"), 1);
    map_ = cv::GetTopWindowOfType(cv::kWinMap);
  }
  void TearDown() override {
    cv::EndRedistricter();
    cv::CloseAllAppWindows();
    RunStatement("Rollback Table counties");
    RunStatement("Close All");
    cv::ClearErrors();
  }
  void Create(const std::string &clauses = "") {
    ASSERT_EQ(RunStatement("Create Redistricter counties By state_fips With Count, Sum(area_sqdeg), "
                  "Percent(area_sqdeg), Brush" + clauses),
              1);
    ASSERT_NE(cv::GetRedistrictSession(), 0);
  }
  std::string folder_;
  cv::FwObject map_ = 0;
};

TEST_F(RedistrictSession, BrowserFollowsEverySelectionAndAssignment) {
  // One county unassigned already: the district table then holds only the selection's edits
  // until the first assignment, and clearing the selection rolls it back.
  ASSERT_EQ(RunStatement("Update counties Set state_fips = 0 Where RowID = 1"), 1);
  Create();
  // Each step as the user takes it; the browser is checked against the counties after it.
  const char *steps[] = {
      "",                                                                   // as made
      "Select * From counties Where state_fips = 6 And RowID < 200",        // California's counties
      "Run Menu Command 706",                                               // California the target
      "Select * From counties Where state_fips = 4",                        // Arizona into California
      "Run Menu Command 304",                                               // cleared: rolled back
      "Select * From counties Where state_fips = 4",
      "Select * From counties Where state_fips = 4 Or state_fips = 32",     // Nevada joins
      "Select * From counties Where state_fips = 32",                       // Arizona goes back
      "Run Menu Command 705",                                               // Nevada is California's now
      "Select * From counties Where state_fips = 41",                       // Oregon in, not assigned
      "Run Menu Command 304",                                               // cleared: back, the
                                                                            // assignment kept
      "Select * From counties Where state_fips = 41 Or state_fips = 6",     // the target's own rows too
      "Select * From counties Where RowID < 3",                             // other districts
      "Run Menu Command 304",
  };
  for (const char *step : steps) {
    if (*step) { ASSERT_EQ(RunStatement(step), 1) << step; }
    ExpectBrowserMatches(step);
    if (HasFatalFailure()) return;
  }
  // The counties' edits stay while the redistricter counts them.
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Rollback Table counties", &error), 0);
  EXPECT_EQ(error, 3415u);
  ExpectBrowserMatches("after the refused rollback");
  // The assignment wrote California's value into every Nevada county.
  ASSERT_EQ(RunStatement("Select * From counties Where state_fips = 32 Into nv NoSelect"), 1);
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("nv")), 0);
  // Clearing the selection without assigning left Oregon's counties where they were.
  ASSERT_EQ(RunStatement("Select * From counties Where state_fips = 41 Into ore NoSelect"), 1);
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("ore")), 36);
}

// A district left without rows totals exactly nothing, as a grouped Select has no group for
// it, not what its sum less its parts leaves over.
TEST_F(RedistrictSession, EmptiedDistrictTotalsNothing) {
  // With a Count the district's count tells it is empty; without one, its rows do.
  const struct {
    const char *with;
    std::size_t sum;   // the Sum's place among the browser's values
  } browsers[] = {{"Count, Sum(area_sqdeg)", 1}, {"Sum(area_sqdeg)", 0}};
  for (const auto &browser : browsers) {
    SCOPED_TRACE(browser.with);
    ASSERT_EQ(RunStatement(std::string("Create Redistricter counties By state_fips With ") + browser.with), 1);
    ASSERT_EQ(RunStatement("Select * From counties Where state_fips = 6 And RowID < 200"), 1);
    ASSERT_EQ(RunStatement("Run Menu Command 706"), 1);
    // Nevada's counties counted in California while selected, then assigned to it.
    for (const char *step : {"Select * From counties Where state_fips = 32", "Run Menu Command 705"}) {
      SCOPED_TRACE(step);
      ASSERT_EQ(RunStatement(step), 1);
      const Shown shown = BrowserContents();
      ASSERT_TRUE(shown.rows.count("32"));
      const std::vector<double> &nevada = shown.rows.at("32");
      ASSERT_GT(nevada.size(), browser.sum);
      EXPECT_EQ(nevada[browser.sum], 0);   // exactly
      if (browser.sum > 0) { EXPECT_EQ(nevada[0], 0); }
    }
    cv::EndRedistricter();
    ASSERT_EQ(RunStatement("Run Menu Command 304"), 1);
    ASSERT_EQ(RunStatement("Rollback Table counties"), 1);
  }
}

TEST_F(RedistrictSession, BrowserFollowsUndoAndEditsOfTheBaseTable) {
  Create();
  // Washington (53) the target; a few Oregon (41) counties, the Undo keeping them all.
  ASSERT_EQ(RunStatement("Select * From counties Where state_fips = 53"), 1);
  ASSERT_EQ(RunStatement("Run Menu Command 706"), 1);
  const char *steps[] = {
      "Select * From counties Where state_fips = 41 And area_sqdeg < 0.2",
      "Run Menu Command 705",   // assigned by one statement
      "Select * From counties Where state_fips = 4",
      "Run Menu Command 201",   // the Undo takes every row of it back, the selection standing
      "Select * From counties Where state_fips = 41 And area_sqdeg < 0.2",
      // The user's own changes of the counties, the selection standing.
      "Update counties Set state_fips = 16 Where RowID = 1",
      "Delete From counties Where RowID = 2",
      "Run Menu Command 201",
      "Run Menu Command 304",
      // One county, written by its row id, and taken back.
      "Select * From counties Where RowID = 5",
      "Run Menu Command 705",
      "Run Menu Command 201",
      // Values no district has yet make their districts, as the grouping does.
      "Update counties Set state_fips = 77 Where RowID = 3",
      "Insert Into counties (state_fips, area_sqdeg) Values (78, 0.5)",
      "Run Menu Command 201",
  };
  for (const char *step : steps) {
    unsigned error = 0;
    ASSERT_EQ(RunStatement(step, &error), 1) << step << " " << error;
    ExpectBrowserMatches(step);
    if (HasFatalFailure()) return;
  }
  ASSERT_EQ(RunStatement("Select * From counties Where state_fips = 41 And area_sqdeg < 0.2 Into ore NoSelect"), 1);
  EXPECT_GT(cv::GetTableRowCount(cv::FindTable("ore")), 1);
}

TEST_F(RedistrictSession, DistrictTableHasOneRowPerDistrictAndColumnsByNumber) {
  Create();
  cv::TableRecord *t = cv::GetDistrictTable();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->columnCount, 5);
  for (int c = 0; c < t->columnCount; ++c) EXPECT_EQ(std::string(t->columns[c].name), "COL" + std::to_string(c + 1));
  // 56 states and territories, and the unassigned district (0) made for them.
  EXPECT_EQ(cv::GetTableRowCount(t), 57);
  EXPECT_EQ(cv::GetDistricts().size(), 57u);
  EXPECT_TRUE(cv::GetDistricts().back().unassigned);
  EXPECT_EQ(cv::GetDistricts().back().name, "0");
  // The district browser in front brings the Redistrict menu with its commands.
  const cv::FwObject browser = cv::GetRedistrictSession();
  ASSERT_EQ(cv::GetFrontWindow(), browser);
  cv::UpdateBrowserMenus(browser, cv::GetBrowserRecord(browser));
  EXPECT_EQ(cv::GetFwMenuWindow(), 13u);
  for (unsigned c : {705u, 706u, 707u, 708u, 709u}) EXPECT_TRUE(cv::IsFwMenuCommandEnabled(c)) << c;
  // A second session is refused and the first one stays.
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Create Redistricter counties By state_fips With Count", &error), 0);
  EXPECT_EQ(error, 3412u);
  EXPECT_EQ(cv::GetRedistrictSession(), browser);
  // The district theme sits above the counties.
  cv::MapWindowRecord *map = cv::GetMapRecord(map_);
  ASSERT_EQ(cv::GetMapLayerCount(map), 2);
  EXPECT_TRUE(cv::IsThemeLayer(cv::GetMapLayer(map, 0)));
  // Closing the browser ends the session: the theme and the district table go with it.
  cv::CloseAppWindow(browser);
  EXPECT_EQ(cv::GetRedistrictSession(), 0);
  EXPECT_EQ(cv::FindTable("Redistricting"), nullptr);
  EXPECT_EQ(cv::GetMapLayerCount(map), 1);
  // Taking the district theme out of the map ends the session as well, and its statements
  // are refused rather than half run on a theme that is gone.
  Create();
  ASSERT_EQ(RunStatement("Remove Map Window " + std::to_string(static_cast<long long>(map_)) + " Layer 1"), 1);
  EXPECT_EQ(cv::GetRedistrictSession(), 0);
  EXPECT_EQ(cv::FindTable("Redistricting"), nullptr);
  ASSERT_EQ(cv::GetMapLayerCount(map), 1);
  EXPECT_FALSE(cv::IsThemeLayer(cv::GetMapLayer(map, 0)));
  EXPECT_EQ(RunStatement("Set Redistricter Redistricting Add 90", &error), 0);
  EXPECT_EQ(error, 3432u);
}

TEST_F(RedistrictSession, BrowserListsDistrictsInTheChosenOrder) {
  struct Case {
    const char *order;
    std::vector<std::string> firstFour;
  } cases[] = {
      // Text order: "1", "10", "11", "12" ...
      {"Alphabetical", {"0", "1", "10", "11"}},
      // As the grouped Select made them (the first county's state first), unassigned last.
      {"As Created", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.order);
    Create(std::string(" Order \"") + c.order + "\"");
    const Shown shown = BrowserContents();
    ASSERT_EQ(shown.order.size(), 57u);
    if (!c.firstFour.empty()) {
      EXPECT_EQ(std::vector<std::string>(shown.order.begin(), shown.order.begin() + 4), c.firstFour);
    } else {
      std::vector<std::string> made;
      for (const cv::DistrictNode &n : cv::GetDistricts()) made.push_back(n.name);
      EXPECT_EQ(shown.order, made);
      EXPECT_EQ(shown.order.back(), "0");
    }
    cv::EndRedistricter();
  }
  // Most recently used: a district outside the rows on show that gives up counties comes
  // right after the target.
  Create(" Order \"Most Recently Used\"");
  cv::BrowserRecord *b = cv::GetBrowserRecord(cv::GetRedistrictSession());
  ASSERT_NE(b, nullptr);
  const std::string last = cv::GetDistricts()[55].name;
  ASSERT_EQ(RunStatement("Select * From counties Where state_fips = " + last), 1);
  const Shown shown = BrowserContents();
  ASSERT_GE(shown.order.size(), 2u);
  EXPECT_EQ(shown.order[1], last);
  EXPECT_EQ(cv::GetTargetDistrict(), 1);
  // Hiding the unassigned district takes its row out of the browser; showing puts it back.
  ASSERT_EQ(RunStatement("Run Menu Command 304"), 1);
  ASSERT_EQ(RunStatement("Set Redistricter Redistricting Hide Unassigned"), 1);
  EXPECT_FALSE(cv::GetShowUnassigned());
  EXPECT_EQ(BrowserContents().order.size(), 56u);
  EXPECT_EQ(BrowserContents().rows.count("0"), 0u);
  ASSERT_EQ(RunStatement("Set Redistricter Redistricting Show Unassigned"), 1);
  EXPECT_TRUE(cv::GetShowUnassigned());
  EXPECT_EQ(cv::GetBrowserRecord(cv::GetRedistrictSession())->rowOrder.size(), 57u);
  EXPECT_EQ(BrowserContents().order.size(), 57u);
}

// Per district: count and area, from a reference table written by GDAL (make_redistrict_
// reference.sh).
std::map<std::string, std::pair<double, double>> ReferenceTallies(const std::string &name) {
  std::map<std::string, std::pair<double, double>> out;
  std::istringstream in(cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/tests/redistrict/data/" + name));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream cells(line);
    while (std::getline(cells, field, ',')) fields.push_back(field.substr(1, field.size() - 2));
    if (fields.size() == 3) out[fields[0]] = {std::stod(fields[1]), std::stod(fields[2])};
  }
  return out;
}

void ExpectBrowserShows(const std::map<std::string, std::pair<double, double>> &reference) {
  ASSERT_FALSE(reference.empty());
  const Shown shown = BrowserContents();
  for (const auto &[name, values] : shown.rows) {
    SCOPED_TRACE("district " + name);
    auto it = reference.find(name);
    const double count = it == reference.end() ? 0 : it->second.first;
    const double area = it == reference.end() ? 0 : it->second.second;
    EXPECT_EQ(values[0], count);
    EXPECT_NEAR(values[1], area, 1e-9);
  }
  for (const auto &[name, values] : reference) EXPECT_EQ(shown.rows.count(name), 1u) << name;
}

TEST_F(RedistrictSession, TalliesAgreeWithGdal) {
  Create();
  ExpectBrowserShows(ReferenceTallies("redistrict_by_state.csv"));
  ASSERT_EQ(RunStatement("Select * From counties Where state_fips = 6"), 1);
  ASSERT_EQ(RunStatement("Run Menu Command 706"), 1);
  ASSERT_EQ(RunStatement("Select * From counties Where state_fips = 32"), 1);
  ASSERT_EQ(RunStatement("Run Menu Command 705"), 1);
  ASSERT_EQ(RunStatement("Select * From counties Where state_fips = 41"), 1);
  ExpectBrowserShows(ReferenceTallies("redistrict_west_moved.csv"));
}

TEST_F(RedistrictSession, TextDistrictsAreQuotedAndNamedWhenAdded) {
  const std::string tab = cvtest::CopyFixtureTable("us/states", folder_);
  ASSERT_EQ(RunStatement("Open Table \"" + tab + "\" As states"), 1);
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Create Redistricter states By name With Count, Sum(area_sqdeg)"), 1);
  // A text column: the unassigned district is the empty text, added as a row of its own.
  ASSERT_EQ(cv::GetDistricts().size(), 57u);
  EXPECT_TRUE(cv::GetDistricts().back().unassigned);
  EXPECT_EQ(cv::GetDistricts().back().name, "");
  // A name with quotes in it, written into the states' rows and the theme.
  ASSERT_EQ(RunStatement("Set Redistricter Redistricting Change \"Utah\" To \"Utah \"\"North\"\"\""), 1);
  ASSERT_TRUE(cv::FindDistrictByName("Utah \"North\""));
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Utah \"\"North\"\"\" Into renamed NoSelect"), 1);
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("renamed")), 1);
  // A district added without a name is named after resource text 3416 and the next number.
  ASSERT_EQ(RunStatement("Set Redistricter Redistricting Add \"\""), 1);
  EXPECT_EQ(cv::GetDistricts().back().name, "District58");
  // Its count is nothing yet; Utah's county count moved with the name.
  const Shown shown = BrowserContents();
  EXPECT_EQ(shown.rows.at("District58")[0], 0);
  EXPECT_EQ(shown.rows.at("Utah \"North\"")[0], 1);
  // A name longer than the column (254 characters) would be cut where it is written, the
  // district then known by no name: refused, nothing changed.
  const std::string tooLong(255, 'x');
  for (const std::string &clause : {"Add \"" + tooLong + "\"", "Change \"Ohio\" To \"" + tooLong + "\""}) {
    SCOPED_TRACE(clause.substr(0, 20));
    unsigned error = 0;
    EXPECT_EQ(RunStatement("Set Redistricter Redistricting " + clause, &error), 0);
    EXPECT_EQ(error, 62801u);
    EXPECT_EQ(cv::GetDistricts().size(), 58u);
    EXPECT_TRUE(cv::FindDistrictByName("Ohio"));
  }
  ASSERT_EQ(RunStatement("Select * From states Where name = \"Ohio\" Into ohio NoSelect"), 1);
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("ohio")), 1);
}

TEST_F(RedistrictSession, PressingADistrictLineMakesItTheTarget) {
  Create(" Order \"Alphabetical\"");
  ASSERT_EQ(RunStatement("Select * From counties Where state_fips = 4"), 1);
  const std::uint32_t selected = cv::SelectedRowCount();
  cv::FwObject window = cv::GetRedistrictSession();
  cv::BrowserRecord *b = cv::GetBrowserRecord(window);
  ASSERT_NE(b, nullptr);
  // The line of district "12", on the cells and on the marker strip.
  for (int x : {b->grid.x1 + 10, b->grid.x1 / 2}) {
    const std::vector<std::string> order = BrowserContents().order;
    const auto at = std::find(order.begin(), order.end(), x > b->grid.x1 ? "12" : "13");
    ASSERT_NE(at, order.end());
    const int line = static_cast<int>(at - order.begin()) + 1;
    ASSERT_LE(line, b->lastRow);
    const int y = b->grid.y1 + static_cast<int>((line - b->firstRow + 0.5) * b->rowHeight);
    cv::BrowserMousePress(window, b, x, y, 0);
    cv::BrowserMouseRelease(window, b, x, y);
    const std::string target = cv::GetDistricts()[static_cast<std::size_t>(cv::GetTargetDistrict() - 1)].name;
    EXPECT_EQ(target, *at);
    EXPECT_EQ(b->targetRow, line);
    // The counties stay selected and now count in the new target.
    EXPECT_EQ(cv::SelectedRowCount(), selected);
    ExpectBrowserMatches("pressed " + *at);
  }
}

TEST_F(RedistrictSession, SetRedistricterAddsChangesAndRemovesDistricts) {
  Create();
  ASSERT_EQ(RunStatement("Set Redistricter Redistricting Add 90 Brush(2, 255, 16777215), Add 91"), 1);
  EXPECT_TRUE(cv::FindDistrictByName("90"));
  EXPECT_TRUE(cv::FindDistrictByName("91"));
  EXPECT_EQ(DistrictBrushColour(90), 255u);
  ASSERT_EQ(RunStatement("Set Redistricter Redistricting Change 6 Brush(2, 16711680, 16777215)"), 1);
  EXPECT_EQ(DistrictBrushColour(6), 16711680u);
  ExpectBrowserMatches("added");
  // Texas' counties given to the new district, then the district named anew.
  ASSERT_EQ(RunStatement("Select * From counties Where state_fips = 48"), 1);
  cv::SetTargetDistrict(cv::FindDistrictByName("90"));
  ASSERT_EQ(RunStatement("Run Menu Command 705"), 1);
  ExpectBrowserMatches("assigned");
  // Renamed with Arizona's counties selected: they stay selected, counted in the target.
  ASSERT_EQ(RunStatement("Select * From counties Where state_fips = 4"), 1);
  ASSERT_EQ(RunStatement("Set Redistricter Redistricting Change 90 To 92 Brush(2, 65280, 16777215)"), 1);
  EXPECT_EQ(cv::SelectedRowCount(), 15u);
  ExpectBrowserMatches("renamed, Arizona selected");
  ASSERT_EQ(RunStatement("Run Menu Command 304"), 1);
  EXPECT_FALSE(cv::FindDistrictByName("90"));
  ASSERT_TRUE(cv::FindDistrictByName("92"));
  EXPECT_EQ(DistrictBrushColour(92), 65280u);
  EXPECT_EQ(DistrictBrushColour(90), 0xFFFFFFFFu);
  ExpectBrowserMatches("renamed");
  ASSERT_EQ(RunStatement("Select * From counties Where state_fips = 92 Into tx NoSelect"), 1);
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("tx")), 254);
  // Removing it makes its counties unassigned.
  ASSERT_EQ(RunStatement("Set Redistricter Redistricting Remove 92"), 1);
  EXPECT_FALSE(cv::FindDistrictByName("92"));
  ExpectBrowserMatches("removed");
  ASSERT_EQ(RunStatement("Select * From counties Where state_fips = 0 Into none NoSelect"), 1);
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("none")), 254);
  // Delete Target District asks first, then takes the target away.
  cvtest::TakeShownMessages();
  ASSERT_TRUE(cv::SetTargetDistrict(cv::FindDistrictByName("91")));
  ASSERT_EQ(RunStatement("Run Menu Command 708"), 1);
  EXPECT_NE(cvtest::TakeShownMessages().find("Delete the target district?"), std::string::npos);
  EXPECT_FALSE(cv::FindDistrictByName("91"));
  EXPECT_TRUE(cv::GetDistricts()[static_cast<std::size_t>(cv::GetTargetDistrict() - 1)].unassigned);
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Run Menu Command 708", &error), 0);
  EXPECT_EQ(error, 3414u);
  ExpectBrowserMatches("target deleted");
  // Order and percentages.
  ASSERT_EQ(RunStatement("Set Redistricter Redistricting Order \"Alphabetical\""), 1);
  EXPECT_EQ(cv::GetRedistrictOrder(), cv::kOrderName);
  EXPECT_EQ(BrowserContents().order.front(), "0");
}

TEST_F(RedistrictSession, BadInputIsRefusedBeforeAnythingChanges) {
  ASSERT_EQ(RunStatement("Create Table empty (n Integer) File \"" + folder_ + "/empty.tab\""), 1);
  ASSERT_EQ(RunStatement("Create Map For empty CoordSys Earth Projection 1, 74"), 1);
  ASSERT_EQ(RunStatement("Add Map Window " + std::to_string(static_cast<long long>(map_)) + " Layer empty"), 1);
  // A table without map objects, which no map can show.
  ASSERT_EQ(RunStatement("Create Table plain (n Integer) File \"" + folder_ + "/plain.tab\""), 1);
  ASSERT_EQ(RunStatement("Insert Into plain (n) Values (1)"), 1);
  struct Case {
    std::string statement;
    unsigned error;
  } cases[] = {
      {"Create Redistricter counties By nosuch With Count", 1252},
      {"Create Redistricter counties By name With Sum(name)", 684},
      {"Create Redistricter empty By n With Count", 1258},
      {"Create Redistricter plain By n With Count", 3428},
      // Every county its own district: 3230, beyond the 1600 allowed.
      {"Create Redistricter counties By fips With Count", 1254},
      {"Create Redistricter nosuch By n With Count", 405},
      // Nothing selected: no table named Selection is missing, there is no selection.
      {"Create Redistricter Selection By name With Count", 334},
      {"Create Redistricter counties By state_fips", 615},
      {"Set Redistricter Redistricting Add 3", 3432},
  };
  // Refused with its message, and no session or district table left behind.
  const auto refused = [this](const Case &c) {
    unsigned error = 0;
    EXPECT_EQ(RunStatement(c.statement, &error), 0);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(cv::GetRedistrictSession(), 0);
    EXPECT_EQ(cv::FindTable("Redistricting"), nullptr);
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    refused(c);
    EXPECT_EQ(cv::GetMapLayerCount(cv::GetMapRecord(map_)), 2);
  }
  // Refused late, after the grouping: the user's selection stays as it was.
  ASSERT_EQ(RunStatement("Select * From counties Where state_fips = 6"), 1);
  const Case selected[] = {
      {"Create Redistricter counties By fips With Count", 1254},
      {"Create Redistricter counties By state_fips With Count, Percent(area_sqdeg) Percentage From name", 684},
  };
  for (const Case &c : selected) {
    SCOPED_TRACE(c.statement);
    refused(c);
    EXPECT_EQ(cv::SelectedRowCount(), 58u);
  }
  // With a session: clauses that cannot be carried out change nothing.
  Create();
  ASSERT_EQ(RunStatement("Set Redistricter Redistricting Add 95"), 1);
  const std::size_t districts = cv::GetDistricts().size();
  const Case later[] = {
      {"Set Redistricter counties Add 96", 3433},
      {"Set Redistricter Redistricting Add 97, Change 5 To 6", 1256},
      {"Set Redistricter Redistricting Add 97, Remove 99", 1257},
      {"Set Redistricter Redistricting Change 99 To 98", 1257},
      {"Set Redistricter Redistricting Add 95", 1256},
      {"Set Redistricter Redistricting Percentage From Row", 661},
      // A clause found wrong late leaves the ones before it undone too.
      {"Set Redistricter Redistricting Hide Unassigned Add 97, Add \"abc\"", 62800},
      {"Set Redistricter Redistricting Hide Unassigned Add 97, Change 6 To \"x\"", 62800},
      {"Set Redistricter Redistricting Hide Unassigned Add 97, Change 0 To 98", 1257},
      {"Set Redistricter Redistricting Hide Unassigned Add 97, Remove 0", 3414},
  };
  for (const Case &c : later) {
    SCOPED_TRACE(c.statement);
    unsigned error = 0;
    EXPECT_EQ(RunStatement(c.statement, &error), 0);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(cv::GetDistricts().size(), districts);
    EXPECT_FALSE(cv::FindDistrictByName("96") || cv::FindDistrictByName("97") || cv::FindDistrictByName("98"));
    EXPECT_TRUE(cv::FindDistrictByName("0") && cv::FindDistrictByName("6"));
    EXPECT_TRUE(cv::GetShowUnassigned());
  }
  const int order = cv::GetRedistrictOrder();
  EXPECT_EQ(RunStatement("Set Redistricter Redistricting Order \"Sideways\""), 0);
  EXPECT_EQ(cv::GetRedistrictOrder(), order);
  ExpectBrowserMatches("after the refusals");
}

TEST_F(RedistrictSession, WorkspaceMakesTheSessionAgain) {
  Create(" Hide Unassigned Order \"Alphabetical\"");
  // A district added with no county yet, in a colour of its own.
  ASSERT_EQ(RunStatement("Set Redistricter Redistricting Add 99 Brush (2, 255, 0)"), 1);
  const std::string wor = folder_ + "/session.wor";
  ASSERT_EQ(RunStatement("Save Workspace As \"" + wor + "\""), 1);
  const std::string text = cvtest::ReadWhole(wor);
  // The map leaves the district theme to the redistricter's own statement, written after it.
  EXPECT_EQ(text.find("Redistricter\n"), std::string::npos) << text;
  // Over the map just made, on its layer, the browser where it stands.
  EXPECT_NE(text.find("Create Redistricter counties By state_fips With Count, Sum(area_sqdeg), "
                      "Percent(area_sqdeg), Brush\n  Window _redistricter_map Layer 1\n  Position ("),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" Hide Unassigned Order \"Alphabetical\""), std::string::npos) << text;
  const std::vector<std::string> order = BrowserContents().order;
  cv::EndRedistricter();
  cv::CloseAllAppWindows();
  ASSERT_EQ(RunStatement("Close All"), 1);
  ASSERT_EQ(RunStatement("Run Application \"" + wor + "\""), 1);
  ASSERT_NE(cv::GetRedistrictSession(), 0);
  EXPECT_FALSE(cv::GetShowUnassigned());
  EXPECT_EQ(cv::GetRedistrictOrder(), cv::kOrderName);
  EXPECT_EQ(BrowserContents().order, order);
  EXPECT_NE(std::find(order.begin(), order.end(), "99"), order.end());
  EXPECT_EQ(DistrictBrushColour(99), 255u);
  // One map with the counties and the one district theme over them.
  cv::MapWindowRecord *map = cv::GetMapRecord(cv::GetRedistrictMap());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(cv::GetMapLayerCount(map), 2);
  ExpectBrowserMatches("reopened");
}

}  // namespace redistrict_session_test
}  // namespace
