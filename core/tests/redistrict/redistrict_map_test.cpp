// Redistricting on the map as a user does it with the mouse: a county clicked with the
// Select tool counts in the target district at once, Assign gives it the target's value,
// and the district theme then paints it in the target's colour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/graphics/graphics.h"
#include "redistrict_support.h"
#include "windows/redistrict/redistricter.h"
#include "tables/rows/row_fetch.h"
#include "render/symbols.h"
#include "test_support.h"
#include "themes/theme_bins.h"
#include "themes/theme_record.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"

namespace {
namespace redistrict_map_test {

using redistricttest::Bound;
using redistricttest::RunStatement;

class RedistrictMap : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::ResetDisplayScale();
    cv::InitFonts();
    cv::LoadVectorSymbols();
    if (cv::PenPatternCount() == 0) cv::LoadPenPatterns();
    folder_ = cvtest::FreshFolder("redistrict-map");
    const std::string tab = cvtest::CopyFixtureTable("us/counties", folder_);
    ASSERT_EQ(RunStatement("Open Table \"" + tab + "\" As counties"), 1);
    ASSERT_EQ(RunStatement("Map From counties Width 8 Height 6"), 1);
    map_ = cv::GetTopWindowOfType(cv::kWinMap);
    // Kansas and its neighbours fill the map.
    ASSERT_EQ(RunStatement("Set Map Window " + Id() + " Center (-98.5, 39.5) Zoom 600 Units \"mi\""), 1);
    ASSERT_EQ(RunStatement("Create Redistricter counties By state_fips With Count, Sum(area_sqdeg), "
                      "Percent(area_sqdeg), Brush Window " + Id()),
              1);
    cv::SetCurrentMapTool(0);
    cv::ForgetLastPick();
  }
  void TearDown() override {
    cv::SetCurrentMapTool(0);
    cv::EndRedistricter();
    cv::CloseAllAppWindows();
    RunStatement("Rollback Table counties");
    RunStatement("Close All");
    cv::ClearErrors();
  }
  std::string Id() const { return std::to_string(static_cast<long long>(map_)); }

  // The first county of a state, and the pixel of its centroid on the map.
  std::int32_t CountyOf(int state, cv::IntPoint *pixel) {
    cv::TableRecord *counties = cv::FindTable("counties");
    Bound fips("state_fips", counties), x("CentroidX(obj)", counties), y("CentroidY(obj)", counties);
    for (std::int32_t row = 1; row <= cv::GetTableRowCount(counties); ++row) {
      std::int32_t id = 0;
      if (!cv::FetchRow(counties, cv::kFetchRow, row, &id) || fips.Number() != state) continue;
      const cv::DblPoint p{x.Number(), y.Number()};
      double px = 0, py = 0;
      cv::MapCoordsToPixel(cv::GetMapRecord(map_), &p, &px, &py);
      *pixel = cv::IntPoint{static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))};
      return id;
    }
    return 0;
  }
  void Click(cv::IntPoint p) {
    for (std::int16_t code : {static_cast<std::int16_t>(cv::kEvMouseDown), static_cast<std::int16_t>(cv::kEvMouseUp)}) {
      cv::FwEvent e{};
      e.code = code;
      e.a = p.x;
      e.b = p.y;
      cv::PostWinEvent(map_, e);
      cv::ProcessPendingEvents();
    }
  }
  std::vector<std::uint32_t> Pixels() {
    std::vector<std::uint32_t> out;
    cv::FwObject target = cv::GetOffscreenTarget(map_);
    int w = 0, h = 0;
    cv::GetDrawTargetSize(target, &w, &h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.push_back(cv::GetDrawPixel(target, x, y));
    return out;
  }
  std::uint32_t PixelAt(cv::IntPoint p) {
    cv::RedrawWindowByEvent(map_);
    cv::ProcessPendingEvents();
    return cv::GetDrawPixel(cv::GetOffscreenTarget(map_), p.x, p.y) & 0xFFFFFF;
  }
  // The colour the district theme gives a district.
  std::uint32_t DistrictColour(int state) {
    cv::MapWindowRecord *map = cv::GetMapRecord(map_);
    for (int i = 0; i < cv::GetMapLayerCount(map); ++i) {
      const cv::LayerRecord *layer = cv::GetMapLayer(map, i);
      if (!cv::IsThemeLayer(layer)) continue;
      cv::Value v{};
      cv::SetValueFromDouble(state, cv::kTagInteger, &v);
      const std::int32_t bin = cv::FindThemeRange(layer->theme->bins, layer->theme->rangeCount + 1, &v, 0);
      cv::FreeValue(&v);
      if (bin < 0) return 0;
      return layer->theme->bins[bin].styles.brush.foreColor & 0xFFFFFF;
    }
    return 0;
  }
  std::string folder_;
  cv::FwObject map_ = 0;
};

TEST_F(RedistrictMap, ClickedCountyJoinsTheTargetAndTakesItsColour) {
  cv::IntPoint nebraska{}, kansas{};
  ASSERT_NE(CountyOf(31, &nebraska), 0);
  const std::int32_t county = CountyOf(20, &kansas);
  ASSERT_NE(county, 0);
  ASSERT_NE(DistrictColour(20), DistrictColour(31));
  EXPECT_EQ(PixelAt(kansas), DistrictColour(20));
  // Nebraska becomes the target through a county picked on the map.
  cv::SetCurrentToolByCommand(1701);
  Click(nebraska);
  ASSERT_EQ(RunStatement("Run Menu Command 706"), 1);
  ASSERT_EQ(cv::GetDistricts()[static_cast<std::size_t>(cv::GetTargetDistrict() - 1)].name, "31");
  // The Kansas county clicked alone counts in Nebraska at once.
  ASSERT_EQ(RunStatement("Run Menu Command 304"), 1);
  const redistricttest::Shown before = redistricttest::BrowserContents();
  Click(kansas);
  redistricttest::ExpectBrowserMatches("clicked");
  const redistricttest::Shown clicked = redistricttest::BrowserContents();
  EXPECT_EQ(clicked.rows.at("31")[0], before.rows.at("31")[0] + 1);
  EXPECT_EQ(clicked.rows.at("20")[0], before.rows.at("20")[0] - 1);
  // Assigned: its value is Nebraska's, and it is painted so.
  ASSERT_EQ(RunStatement("Run Menu Command 705"), 1);
  cv::TableRecord *counties = cv::FindTable("counties");
  ASSERT_TRUE(cv::FetchRowById(counties, county));
  EXPECT_EQ(Bound("state_fips", counties).Number(), 31);
  redistricttest::ExpectBrowserMatches("assigned");
  // The tallies stay where the click put them.
  const redistricttest::Shown assigned = redistricttest::BrowserContents();
  for (const char *state : {"20", "31"})
    for (int column : {0, 1, 2}) EXPECT_EQ(assigned.rows.at(state)[column], clicked.rows.at(state)[column]);
  // The map was drawn again over the county alone: the picture is the one a whole redraw
  // makes.
  cv::ProcessPendingEvents();
  const std::vector<std::uint32_t> mended = Pixels();
  int width = 0, height = 0;
  cv::GetDrawTargetSize(cv::GetOffscreenTarget(map_), &width, &height);
  EXPECT_EQ(mended[static_cast<std::size_t>(kansas.y) * width + kansas.x] & 0xFFFFFF, DistrictColour(31));
  EXPECT_EQ(PixelAt(kansas), DistrictColour(31));
  const std::vector<std::uint32_t> whole = Pixels();
  ASSERT_EQ(mended.size(), whole.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < whole.size(); ++i) differing += mended[i] != whole[i];
  EXPECT_EQ(differing, 0u);
}

}  // namespace redistrict_map_test
}  // namespace
