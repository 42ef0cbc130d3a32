// Theme legends: the splitting of labels on their numbers, the rows of each column, the
// measuring that leaves the theme alone, the decimal alignment of a column, Set Legend and
// Create Legend through the interpreter on the fixture tables, legend windows following
// their map, the dot sample drawn the same at every paint, and a legend embedded in its map
// drawn with the map when the map is saved as an image.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "output/map_print.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "platform/graphics/graphics.h"
#include "render/symbols.h"
#include "statement_support.h"
#include "test_support.h"
#include "theme_pictures_support.h"
#include "render/text_output.h"
#include "themes/chart_objects.h"
#include "themes/theme_legend.h"
#include "themes/theme_record.h"
#include "windows/registry/window_registry.h"

namespace {

int LegendRun(const std::string &text, unsigned *error = nullptr) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  if (error) *error = cv::GetErrorStack()->postCount ? cv::GetErrorStack()->entries[0].id : 0;
  cv::ClearErrors();
  return ok;
}

cv::FwObject LegendMapWindow() { return cv::GetTopWindowOfType(cv::kWinMap); }
cv::MapWindowRecord *LegendMap() { return cv::GetMapRecord(LegendMapWindow()); }
std::string LegendId(cv::FwObject w) { return std::to_string(static_cast<long long>(w)); }
cv::ThemeRecord *LegendThemeAt(int index) {
  cv::LayerRecord *layer = cv::GetMapLayer(LegendMap(), index);
  return layer ? layer->theme : nullptr;
}

// The legend windows of type 13 other than the floating one.
std::vector<cv::FwObject> LegendWindows() {
  std::vector<cv::FwObject> out;
  cv::WindowCursor cursor;
  while (cv::AppWindowRecord *r = cv::NextWindowRecord(&cursor))
    if (r->type == cv::kWinThemeLegend && r->window != cv::GetSingleWindow(cv::kSingleThemeLegend))
      out.push_back(r->window);
  return out;
}

class ThemeLegend : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::ResetDisplayScale();
    cv::InitFonts();
    cv::LoadVectorSymbols();
    if (cv::PenPatternCount() == 0) cv::LoadPenPatterns();
    for (const char *t : {"world/countries.tab", "us/states.tab"})
      ASSERT_EQ(LegendRun("Open Table \"" + cvtest::FixturePath(t) + "\""), 1) << t;
    ASSERT_EQ(LegendRun("Map From states"), 1);
    ASSERT_EQ(LegendRun("Shade 1 With area_sqdeg Ranges 0 : 1.5 Brush (2, 16711680, 16777215), "
                        "1.5 : 10 Brush (2, 65280, 16777215), 10 : 200.25 Brush (2, 255, 16777215)"),
              1);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
};

struct SplitCase {
  const char *label;
  int type;
  int numbers;
  int parts[6];
};

TEST(ThemeLegendLabels, SplitOnNumbers) {
  const SplitCase cases[] = {
      {"1.5 to 20", cv::kThemeRanges, 2, {0, 1, 2, 4, 2, 0}},
      {"10 to 200.25", cv::kThemeRanges, 2, {0, 2, 0, 4, 3, 3}},
      {"-3.25 and up", cv::kThemeRanges, 1, {0, 2, 3, 7, 0, 0}},
      {"$1,200 to $2,500", cv::kThemeRanges, 2, {0, 6, 0, 4, 6, 0}},
      {"Other", cv::kThemeRanges, 0, {5, 0, 0, 0, 0, 0}},
      // Individual values and charts never split, whatever the label holds.
      {"1.5 to 20", cv::kThemeValues, 0, {9, 0, 0, 0, 0, 0}},
      {"12.5", cv::kThemePie, 0, {4, 0, 0, 0, 0, 0}},
  };
  for (const SplitCase &c : cases) {
    int parts[6];
    EXPECT_EQ(cv::SplitLegendLabel(c.label, c.type, parts), c.numbers) << c.label;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(parts[i], c.parts[i]) << c.label << " part " << i;
  }
}

TEST(ThemeLegendLabels, RowsPerColumn) {
  const struct {
    int rows, columns;
    std::vector<int> expected;
  } cases[] = {{10, 3, {4, 4, 2}}, {9, 4, {3, 2, 2, 2}}, {6, 3, {2, 2, 2}}, {5, 4, {2, 1, 1, 1}}, {3, 1, {3}}};
  for (const auto &c : cases) {
    std::vector<int> out;
    cv::LegendRowsPerColumn(c.rows, c.columns, &out);
    EXPECT_EQ(out, c.expected) << c.rows << " rows in " << c.columns;
  }
}

// A legend asking for more columns than it has rows is laid out in as many columns as rows,
// and measuring it leaves the theme's column count as it was.
TEST_F(ThemeLegend, MeasuringChangesNothing) {
  cv::ThemeRecord *theme = LegendThemeAt(0);
  ASSERT_NE(theme, nullptr);
  // Three ranges and the default bin; only two bins shown.
  cv::SetBinShown(theme, 0, 0);
  cv::SetBinShown(theme, 2, 0);
  cv::SetLegendColumns(theme, 3);
  cv::FwObject target = cv::CreateImageDrawTarget(400, 300);
  ASSERT_NE(target, 0);
  cv::ThemeLegendMeasure m;
  ASSERT_EQ(cv::MeasureThemeLegend(target, theme, 0, &m), 1);
  EXPECT_EQ(m.columns, 2);
  EXPECT_EQ(m.layouts.size(), 2u);
  EXPECT_EQ(cv::GetLegendColumns(theme), 3);
  cv::IntPoint at{0, 0};
  ASSERT_EQ(cv::DrawThemeLegend(target, theme, 0, &at), 1);
  EXPECT_EQ(cv::GetLegendColumns(theme), 3);
  EXPECT_GT(at.y, 0);
  cv::DestroyDrawTarget(target);
}

// The numbers of one column stand on common decimal positions: the first integer parts end
// at one place, the second ones at another after the widest text between.
TEST_F(ThemeLegend, ColumnAlignsNumbers) {
  cv::ThemeRecord *theme = LegendThemeAt(0);
  ASSERT_NE(theme, nullptr);
  cv::SetThemeRangeLabel(theme, 1, "1.5 to 20", 1);
  cv::SetThemeRangeLabel(theme, 2, "10 to 200.25", 1);
  cv::SetThemeRangeLabel(theme, 3, "300 to 4000", 1);
  cv::SetBinShown(theme, 0, 0);
  cv::FwObject target = cv::CreateImageDrawTarget(400, 300);
  ASSERT_NE(target, 0);
  cv::ThemeLegendMeasure m;
  ASSERT_EQ(cv::MeasureThemeLegend(target, theme, 0, &m), 1);
  ASSERT_EQ(m.layouts.size(), 1u);
  const cv::LegendColumnLayout &l = m.layouts[0];
  cv::FontStyle font = theme->legendRangeFont;
  if (!font.faceName[0]) std::snprintf(font.faceName, sizeof font.faceName, "Arial");
  if (font.pointSize <= 0) font.pointSize = 9;
  cv::SelectFontStyleUnscaled(target, &font);
  auto width = [&](const char *s) { return cv::TextExtentEx(target, s, static_cast<int>(std::strlen(s))); };
  EXPECT_EQ(l.at[1] - l.at[0], width("300"));
  EXPECT_EQ(l.at[3] - l.at[1], width(".5"));
  EXPECT_EQ(l.at[4] - l.at[3], width(" to ") + width("4000"));
  EXPECT_EQ(l.at[5], l.at[4]);
  cv::DestroyDrawTarget(target);
}

TEST_F(ThemeLegend, SetLegendChangesTheTheme) {
  cv::ThemeRecord *theme = LegendThemeAt(0);
  ASSERT_NE(theme, nullptr);
  unsigned error = 0;
  ASSERT_EQ(LegendRun("Set Legend Layer 1 Title \"States by area\" Font (\"Arial\", 1, 12, 0) Subtitle \"sq deg\" "
                      "Columns 2 Style Size Large Shades Count On Display Off "
                      "Ranges Font (\"Arial\", 0, 8, 255) \"all others\" Display Off, \"small\", Auto, \"big\" Display On",
                      &error),
            1)
      << error;
  EXPECT_STREQ(theme->legendTitle, "States by area");
  EXPECT_TRUE(theme->legendFlags & cv::kLegendTitleExplicit);
  EXPECT_EQ(theme->legendTitleFont.pointSize, 12);
  EXPECT_STREQ(theme->legendSubtitle, "sq deg");
  EXPECT_EQ(theme->legendColumns, 2);
  EXPECT_EQ(theme->legendStyleSize, 1u);
  EXPECT_FALSE(theme->legendFlags & cv::kLegendRegionSwatches);   // Shades alone: off
  EXPECT_TRUE(theme->legendFlags & cv::kLegendCounts);
  EXPECT_FALSE(theme->legendFlags & cv::kLegendDisplayed);
  EXPECT_EQ(theme->legendRangeFont.foreColor, 255u);
  EXPECT_STREQ(theme->bins[0].label, "all others");
  EXPECT_FALSE(theme->bins[0].binFlags & cv::kBinShown);
  EXPECT_STREQ(theme->bins[1].label, "small");
  EXPECT_STREQ(theme->bins[3].label, "big");
  EXPECT_TRUE(theme->bins[3].binFlags & cv::kBinShown);

  // A Layer section with no clauses puts back one column and no sample size.
  ASSERT_EQ(LegendRun("Set Legend Layer 1"), 1);
  EXPECT_EQ(theme->legendColumns, 1);
  EXPECT_EQ(theme->legendStyleSize, 2u);
  // Title Auto gives the automatic title back.
  ASSERT_EQ(LegendRun("Set Legend Layer 1 Title Auto Display"), 1);
  EXPECT_FALSE(theme->legendFlags & cv::kLegendTitleExplicit);
  EXPECT_STRNE(theme->legendTitle, "States by area");
  EXPECT_TRUE(theme->legendFlags & cv::kLegendDisplayed);
}

// Count On puts each bin's rows beside it where the bins count rows (ranges, individual
// values); graduated symbols, charts and dot density have no rows per bin, and their legends
// stay as they are rather than showing a count of none on every row.
TEST_F(ThemeLegend, CountsOnlyWhereBinsCountRows) {
  const struct {
    const char *shade;
    bool counts;
  } cases[] = {
      {nullptr, true},   // the fixture's ranges
      {"Shade 1 With name Values \"California\" Brush (2, 255, 0), \"Texas\" Brush (2, 65280, 0)", true},
      {"Shade 1 With area_sqdeg Graduated 0 : 0 200 : 24 Symbol (34, 13639712, 24) Vary Size By \"sqrt\"", false},
      {"Shade 1 With area_sqdeg, fips / 4 Pie Angle 90 Fixed Max Size 0.4 Units \"in\" "
       "Style Brush (2, 16744448, 16777215), Brush (2, 4227327, 16777215)", false},
      {"Shade 1 With area_sqdeg Density 10 : 5", false},
  };
  cv::FwObject target = cv::CreateImageDrawTarget(300, 300);
  ASSERT_NE(target, 0);
  // The widest column of the legend as measured and the inked pixels of it as drawn.
  auto look = [&](const cv::ThemeRecord *theme, int *width) {
    cv::ThemeLegendMeasure m;
    *width = cv::MeasureThemeLegend(target, theme, 0, &m) ? m.widestColumn : -1;
    cv::ClearDrawTarget(target, 0xFFFFFF);
    cv::IntPoint at{0, 0};
    long inked = cv::DrawThemeLegend(target, theme, 0, &at) ? 0 : -1;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 300; ++x) inked += (cv::GetDrawPixel(target, x, y) & 0xFFFFFFu) != 0xFFFFFF;
    return inked;
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.shade ? c.shade : "ranges");
    if (c.shade) { ASSERT_EQ(LegendRun(c.shade), 1); }
    cv::ThemeRecord *theme = LegendThemeAt(0);
    ASSERT_NE(theme, nullptr);
    ASSERT_EQ(LegendRun("Set Legend Layer 1 Count Off"), 1);
    int plainWidth = 0, countedWidth = 0;
    const long plain = look(theme, &plainWidth);
    ASSERT_EQ(LegendRun("Set Legend Layer 1 Count On"), 1);
    EXPECT_TRUE(theme->legendFlags & cv::kLegendCounts);   // kept, and written back, as given
    const long counted = look(theme, &countedWidth);
    if (c.counts) {
      EXPECT_GT(countedWidth, plainWidth);
      EXPECT_GT(counted, plain);
    } else {
      EXPECT_EQ(countedWidth, plainWidth);
      EXPECT_EQ(counted, plain);
    }
    if (c.shade) { ASSERT_EQ(LegendRun("Remove Map Layer 1"), 1); }
  }
  cv::DestroyDrawTarget(target);
}

// Refused statements, each with its message; none changes a theme, not even the sections
// before the one refused.
TEST_F(ThemeLegend, RefusedStatementsChangeNothing) {
  ASSERT_EQ(LegendRun("Shade 2 With name Values \"California\" Brush (2, 255, 0), \"Texas\" Brush (2, 65280, 0)"), 1);
  cv::ThemeRecord *ranges = LegendThemeAt(1);
  ASSERT_NE(ranges, nullptr);
  ASSERT_EQ(ranges->themeType, cv::kThemeRanges);
  const std::string title = ranges->legendTitle;
  const struct {
    const char *text;
    unsigned error;
  } cases[] = {
      {"Set Legend Layer 2 Title \"x\" Layer 2 Order Custom", 724},
      {"Set Legend Layer 2 Title \"x\" Layer 9 Columns 2", 600},
      {"Set Legend Layer 2 Title \"x\" Style Size Huge", 301},
      {"Set Legend Layer 2 Title \"x\" Ascending Order Descending", 301},
      {"Set Legend Layer 2 Title \"x\" Order Sideways", 301},
      {"Set Legend Layer 2 Title \"x\" Layer 1 Order Custom Ranges Range \"California\" \"CA\", Range Default Auto",
       726},
      {"Set Legend Layer 2 Title \"x\" Layer 1 Order Custom Ranges Range \"ZZ\" Auto", 725},
  };
  for (const auto &c : cases) {
    unsigned error = 0;
    EXPECT_EQ(LegendRun(c.text, &error), 0) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(std::string(ranges->legendTitle), title) << c.text;
  }
  // The values theme takes a complete custom order.
  cv::ThemeRecord *values = LegendThemeAt(0);
  ASSERT_EQ(values->themeType, cv::kThemeValues);
  unsigned error = 0;
  ASSERT_EQ(LegendRun("Set Legend Layer 1 Order Custom Ranges Range \"Texas\" \"TX\", Range Default Auto, "
                      "Range \"California\" \"CA\"",
                      &error),
            1)
      << error;
  EXPECT_EQ(cv::GetLegendOrder(values), 0);
  EXPECT_STREQ(values->bins[cv::LegendPositionToRange(values, 0)].label, "TX");
  EXPECT_EQ(cv::LegendPositionToRange(values, 1), 0);
  EXPECT_STREQ(values->bins[cv::LegendPositionToRange(values, 2)].label, "CA");
}

TEST_F(ThemeLegend, CreateLegendFollowsItsMap) {
  unsigned error = 0;
  EXPECT_EQ(LegendRun("Create Legend From Window 12345", &error), 0);
  ASSERT_EQ(LegendRun("Create Legend From Window " + LegendId(LegendMapWindow()) + " Hide", &error), 1) << error;
  std::vector<cv::FwObject> windows = LegendWindows();
  ASSERT_EQ(windows.size(), 1u);
  cv::ThemeLegendWindowRecord *r = cv::GetThemeLegendRecord(windows[0]);
  ASSERT_NE(r, nullptr);
  EXPECT_FALSE(cv::IsWindowShown(windows[0]));
  EXPECT_EQ(r->entryCount, 1);
  const int oneHeight = r->common.contentHeight;

  // A second theme adds its legend below the first.
  ASSERT_EQ(LegendRun("Shade 2 With area_sqdeg Ranges 0 : 5 Brush (2, 255, 0), 5 : 500 Brush (2, 65280, 0)"), 1);
  EXPECT_EQ(r->entryCount, 2);
  EXPECT_GT(r->common.contentHeight, oneHeight);
  // Display Off takes it out again; the layer removed as well.
  ASSERT_EQ(LegendRun("Set Legend Layer 1 Display Off"), 1);
  EXPECT_EQ(r->entryCount, 1);
  ASSERT_EQ(LegendRun("Set Legend Layer 1 Display On"), 1);
  EXPECT_EQ(r->entryCount, 2);
  ASSERT_EQ(LegendRun("Remove Map Layer 1"), 1);
  EXPECT_EQ(r->entryCount, 1);
  // The map closing takes its legend with it.
  ASSERT_EQ(LegendRun("Close Window " + LegendId(LegendMapWindow())), 1);
  EXPECT_TRUE(LegendWindows().empty());
}

// Rows edited under a theme whose legend shows counts are counted again: the bins take their
// new counts, a bin left empty leaves the legend, and the legend window is laid out anew.
TEST_F(ThemeLegend, EditedRowsAreCountedAgain) {
  const std::string tab = cvtest::CopyFixtureTable("world/countries", cvtest::FreshFolder("legend_recount"));
  ASSERT_EQ(LegendRun("Open Table \"" + tab + "\" As edited"), 1);
  // The join takes its objects from the fixture's table and its values from the edited one.
  const char *join = "Select countries.name, edited.area_deg From countries, edited "
                     "Where countries.code = edited.code Into joined";
  struct Case {
    const char *query, *map, *shade, *select, *update;
    std::vector<int> before, after;   // rows of bins 1..n
  } cases[] = {
      {nullptr, "edited",
       "Shade edited With area_deg Ranges 0 : 10 Brush (2, 255, 0), 10 : 100 Brush (2, 65280, 0), "
       "100 : 10000 Brush (2, 16711680, 0)",
       "Select * From edited Where area_deg > 100 Into moved", "Update moved Set area_deg = 5", {69, 81, 27}, {96, 81, 0}},
      {nullptr, "edited", "Shade edited With name Values \"Canada\" Brush (2, 255, 0), \"Fiji\" Brush (2, 65280, 0)",
       "Select * From edited Where name = \"Canada\" Into moved", "Update moved Set name = \"Fiji\"", {1, 1}, {0, 2}},
      {join, "joined",
       "Shade joined With area_deg Ranges 0 : 10 Brush (2, 255, 0), 10 : 100 Brush (2, 65280, 0), "
       "100 : 10000 Brush (2, 16711680, 0)",
       "Select * From edited Where area_deg > 100 Into moved", "Update moved Set area_deg = 5", {73, 83, 27}, {100, 83, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.shade);
    if (c.query) { ASSERT_EQ(LegendRun(c.query), 1); }
    ASSERT_EQ(LegendRun(std::string("Map From ") + c.map), 1);
    const cv::FwObject map = LegendMapWindow();
    ASSERT_EQ(LegendRun(c.shade), 1);
    ASSERT_EQ(LegendRun("Set Legend Layer 1 Count On"), 1);
    ASSERT_EQ(LegendRun("Create Legend From Window " + LegendId(map) + " Hide"), 1);
    std::vector<cv::FwObject> windows = LegendWindows();
    ASSERT_EQ(windows.size(), 1u);
    cv::ThemeLegendWindowRecord *r = cv::GetThemeLegendRecord(windows[0]);
    ASSERT_NE(r, nullptr);
    const int height = r->common.contentHeight;
    cv::ThemeRecord *theme = LegendThemeAt(0);
    ASSERT_NE(theme, nullptr);
    ASSERT_EQ(theme->rangeCount, static_cast<int>(c.before.size()));
    for (int i = 1; i <= theme->rangeCount; ++i) EXPECT_EQ(theme->bins[i].rowCount, c.before[i - 1]) << "bin " << i;

    ASSERT_EQ(LegendRun(c.select), 1);
    ASSERT_EQ(LegendRun(c.update), 1);
    for (int i = 1; i <= theme->rangeCount; ++i) {
      EXPECT_EQ(theme->bins[i].rowCount, c.after[i - 1]) << "bin " << i;
      EXPECT_EQ((theme->bins[i].binFlags & cv::kBinShown) != 0, c.after[i - 1] > 0) << "bin " << i;
    }
    EXPECT_LT(r->common.contentHeight, height);
    ASSERT_EQ(LegendRun("Rollback Table edited"), 1);
    for (int i = 1; i <= theme->rangeCount; ++i) EXPECT_EQ(theme->bins[i].rowCount, c.before[i - 1]) << "bin " << i;
    EXPECT_EQ(r->common.contentHeight, height);
    ASSERT_EQ(LegendRun("Close Window " + LegendId(map)), 1);
  }
}

// The Theme Legend window follows the map in front; closing it only hides it.
TEST_F(ThemeLegend, FloatingWindowFollowsTheFrontMap) {
  unsigned error = 0;
  ASSERT_EQ(LegendRun("Open Window Legend", &error), 1) << error;
  cv::FwObject floating = cv::GetSingleWindow(cv::kSingleThemeLegend);
  ASSERT_NE(floating, 0);
  EXPECT_TRUE(cv::IsWindowShown(floating));
  cv::ThemeLegendWindowRecord *r = cv::GetThemeLegendRecord(floating);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->source, LegendMapWindow());
  EXPECT_EQ(r->entryCount, 1);
  // A second map without themes comes in front: nothing to show.
  ASSERT_EQ(LegendRun("Map From countries"), 1);
  EXPECT_EQ(r->source, LegendMapWindow());
  EXPECT_EQ(r->entryCount, 0);
  ASSERT_EQ(LegendRun("Close Window Legend", &error), 1) << error;
  EXPECT_TRUE(cv::IsWindowInList(floating));
  EXPECT_FALSE(cv::IsWindowShown(floating));
}

// The floating window showing a map's legends is drawn again when that map goes: closing
// the table (Close All at the desktop) left the legends of the closed map in the window,
// and a window made larger showed them still beside the new part.
TEST_F(ThemeLegend, FloatingWindowIsDrawnAgainWhenItsMapGoes) {
  unsigned error = 0;
  ASSERT_EQ(LegendRun("Open Window Legend", &error), 1) << error;
  cv::FwObject floating = cv::GetSingleWindow(cv::kSingleThemeLegend);
  ASSERT_NE(floating, 0);
  // Drawn now, with the ranges' pure red swatch.
  auto redPixels = [&] {
    cv::FwObject picture = cv::GetOffscreenTarget(floating);
    int w = 0, h = 0;
    if (!picture) return -1;
    cv::GetDrawTargetSize(picture, &w, &h);
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += (cv::GetDrawPixel(picture, x, y) & 0xFFFFFF) == 0xFF0000;
    return n;
  };
  cv::PaintWindowNow(floating);
  ASSERT_GT(redPixels(), 10);
  cv::IntRect pending{};
  while (cv::GetPendingUpdate(floating, &pending)) {
  }
  ASSERT_EQ(LegendRun("Close Table states", &error), 1) << error;
  ASSERT_EQ(LegendMapWindow(), 0);
  EXPECT_TRUE(cv::GetPendingUpdate(floating, &pending)) << "the window is not drawn again";
  cv::PaintWindowNow(floating);
  EXPECT_EQ(redPixels(), 0) << "the closed map's legend is still shown";
}

// The dot sample of a dot density legend is the same at every drawing.
TEST_F(ThemeLegend, DotSampleIsStable) {
  ASSERT_EQ(LegendRun("Shade 2 With area_sqdeg Density 0.5 Square Width 2 Color 2117792"), 1);
  cv::ThemeRecord *theme = LegendThemeAt(0);
  ASSERT_NE(theme, nullptr);
  ASSERT_EQ(theme->themeType, cv::kThemeDensity);
  theme->legendStyleSize = 1;
  auto draw = [&]() {
    cv::FwObject target = cv::CreateImageDrawTarget(200, 80);
    cv::ClearDrawTarget(target, 0xFFFFFF);
    cv::IntPoint at{0, 0};
    cv::DrawThemeLegend(target, theme, 0, &at);
    // Something else drawing dots between two paints does not move the sample's dots.
    std::srand(4242);
    return target;
  };
  cv::FwObject first = draw();
  cv::FwObject second = draw();
  long differing = 0, dots = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 60; ++x) {
      differing += cv::GetDrawPixel(first, x, y) != cv::GetDrawPixel(second, x, y);
      dots += (cv::GetDrawPixel(first, x, y) & 0xFFFFFF) == 2117792;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(dots, 10);
  cv::DestroyDrawTarget(first);
  cv::DestroyDrawTarget(second);
}

long LegendCountColour(const std::string &png, std::uint32_t colour) {
  cv::FwObject picture = cv::LoadPngDrawTarget(png.c_str());
  if (!picture) return -1;
  int w = 0, h = 0;
  cv::GetDrawTargetSize(picture, &w, &h);
  long n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) n += (cv::GetDrawPixel(picture, x, y) & 0xFFFFFFu) == colour;
  cv::DestroyDrawTarget(picture);
  return n;
}

// A saved workspace makes the map's legend window again, bound to that map.
TEST_F(ThemeLegend, WorkspaceKeepsLegendWindows) {
  ASSERT_EQ(LegendRun("Set Legend Layer 1 Title \"Area \"\"sq\"\"\" Columns 2 Style Size Small Count On "
                      "Ranges Auto Display Off, \"small\", Auto, \"big\""),
            1);
  ASSERT_EQ(LegendRun("Create Legend Hide"), 1);
  ASSERT_EQ(LegendWindows().size(), 1u);
  // Placed by the program through the id FrontWindow() gives right after Create Legend.
  ASSERT_EQ(LegendRun("Set Window FrontWindow() Position (1.5, 0.75) Units \"in\" Width 3 Units \"in\" "
                      "Height 2 Units \"in\""),
            1);
  double placedX = 0, placedY = 0, placedW = 0, placedH = 0;
  ASSERT_TRUE(cv::GetWindowPlacementInches(LegendWindows()[0], &placedX, &placedY, &placedW, &placedH));
  const std::string path = cvtest::FreshFolder("legend_workspace") + "/session.wor";
  unsigned error = 0;
  ASSERT_EQ(LegendRun("Save Workspace As \"" + path + "\"", &error), 1) << error;
  const std::string text = cvtest::ReadWhole(path);
  const std::size_t map = text.find("Map From"), legend = text.find("Create Legend From Window");
  ASSERT_NE(map, std::string::npos) << text;
  ASSERT_NE(legend, std::string::npos) << text;
  EXPECT_LT(map, legend) << text;
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  ASSERT_EQ(LegendRun("Run Application \"" + path + "\"", &error), 1) << error << text;
  std::vector<cv::FwObject> windows = LegendWindows();
  ASSERT_EQ(windows.size(), 1u) << text;
  cv::ThemeLegendWindowRecord *r = cv::GetThemeLegendRecord(windows[0]);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->source, LegendMapWindow());
  EXPECT_EQ(r->entryCount, 1);
  EXPECT_FALSE(cv::IsWindowShown(windows[0]));
  double x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(cv::GetWindowPlacementInches(windows[0], &x, &y, &w, &h));
  EXPECT_NEAR(x, placedX, 0.02);
  EXPECT_NEAR(y, placedY, 0.02);
  EXPECT_NEAR(w, placedW, 0.02);
  EXPECT_NEAR(h, placedH, 0.02);
  // The theme's legend settings came back with it.
  cv::ThemeRecord *theme = LegendThemeAt(0);
  ASSERT_NE(theme, nullptr);
  EXPECT_STREQ(theme->legendTitle, "Area \"sq\"");
  EXPECT_EQ(theme->legendColumns, 2);
  EXPECT_EQ(theme->legendStyleSize, 0u);
  EXPECT_TRUE(theme->legendFlags & cv::kLegendCounts);
  EXPECT_FALSE(theme->bins[0].binFlags & cv::kBinShown);
  EXPECT_STREQ(theme->bins[1].label, "small");
  EXPECT_STREQ(theme->bins[3].label, "big");
}

// A legend window's own statements (WindowInfo 14 and 15: what a copy of the window runs)
// name its map by id and its placement: run, they make a second legend of that map where
// the first stands, hidden as the first is.
TEST_F(ThemeLegend, ALegendsStatementsMakeAnotherLegendOfItsMap) {
  ASSERT_EQ(LegendRun("Create Legend Hide"), 1);
  ASSERT_EQ(LegendWindows().size(), 1u);
  const cv::FwObject first = LegendWindows()[0];
  const std::string id = LegendId(first);
  ASSERT_EQ(LegendRun("Set Window " + id + " Position (1.5, 0.75) Units \"in\" Width 3 Units \"in\" "
                      "Height 2 Units \"in\""),
            1);
  for (const char *code : {"14", "15"}) {
    SCOPED_TRACE(code);
    const std::string text = cvtest::EvalValue("WindowInfo(" + id + ", " + code + ")");
    EXPECT_EQ(text.rfind("Create Legend From Window " + LegendId(LegendMapWindow()) + " Hide\n", 0), 0u) << text;
    unsigned error = 0;
    ASSERT_EQ(LegendRun(text, &error), 1) << error << text;
    std::vector<cv::FwObject> windows = LegendWindows();
    ASSERT_EQ(windows.size(), 2u) << text;
    const cv::FwObject made = windows[0] == first ? windows[1] : windows[0];
    cv::ThemeLegendWindowRecord *r = cv::GetThemeLegendRecord(made);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->source, LegendMapWindow());
    EXPECT_FALSE(cv::IsWindowShown(made));
    double x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(cv::GetWindowPlacementInches(made, &x, &y, &w, &h));
    EXPECT_NEAR(x, 1.5, 0.02);
    EXPECT_NEAR(y, 0.75, 0.02);
    EXPECT_NEAR(w, 3, 0.02);
    EXPECT_NEAR(h, 2, 0.02);
    ASSERT_EQ(LegendRun("Close Window " + LegendId(made)), 1);
  }
}

// A program names the window Create Legend made through FrontWindow() and WindowID(0):
// saving it draws the legend, not the map.
TEST_F(ThemeLegend, ProgramNamesTheCreatedLegend) {
  ASSERT_EQ(LegendRun("Create Legend"), 1);
  ASSERT_EQ(LegendWindows().size(), 1u);
  unsigned error = 0;
  ASSERT_EQ(LegendRun("Set Window FrontWindow() Width 3 Units \"in\" Height 1.5 Units \"in\"", &error), 1) << error;
  ASSERT_EQ(LegendRun("Save Window WindowID(0) As \"" + cvtest::TempDir() + "/named_legend.png\" Type \"PNG\"", &error),
            1)
      << error;
  double x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(cv::GetWindowPlacementInches(LegendWindows()[0], &x, &y, &w, &h));
  EXPECT_NEAR(w, 3.0, 0.02);
  // The legend's swatches (the map itself would fill far more in the first range's red).
  const long red = LegendCountColour(cvtest::TempDir() + "/named_legend.png", 0xFF0000);
  EXPECT_GT(red, 50);
  EXPECT_LT(red, 2000);
}

// A legend window saved as an image: the titles, a swatch per range in its brush, the
// labels aligned on their numbers and the counts.
TEST_F(ThemeLegend, LegendWindowPicture) {
  ASSERT_EQ(LegendRun("Set Legend Layer 1 Title \"States\" Subtitle \"by area\" Shades On Count On "
                      "Ranges \"others\" Display Off, \"0 to 1.5\", \"1.5 to 10\", \"10 to 200.25\""),
            1);
  ASSERT_EQ(LegendRun("Create Legend"), 1);
  std::vector<cv::FwObject> windows = LegendWindows();
  ASSERT_EQ(windows.size(), 1u);
  cv::MoveAppWindow(windows[0], 10, 10, 240, 144);
  const std::string png = cvtest::TempDir() + "/legend_window.png";
  unsigned error = 0;
  ASSERT_EQ(LegendRun("Save Window " + LegendId(windows[0]) + " As \"" + png + "\" Type \"PNG\"", &error), 1) << error;
  // Each range's brush stands in its swatch.
  EXPECT_GT(LegendCountColour(png, 0xFF0000), 50);
  EXPECT_GT(LegendCountColour(png, 0x00FF00), 50);
  EXPECT_GT(LegendCountColour(png, 0x0000FF), 50);
  EXPECT_EQ(themetest::CompareWithReferencePicture(png, "legend_window.png"), 0);
}

// Chart and graduated symbol legends: the pie sample in the chart's brushes, a swatch per
// expression, and the graduated symbols at their sizes.
TEST_F(ThemeLegend, ChartAndSymbolSamplesPicture) {
  ASSERT_EQ(LegendRun("Shade 2 With area_sqdeg, fips / 4 Pie Angle 90 Counter Fixed Max Size 0.4 Units \"in\" "
                      "Position Center Border Pen (1, 2, 0) Style Brush (2, 16744448, 16777215), Brush (2, 4227327, 16777215)"),
            1);
  ASSERT_EQ(LegendRun("Shade 3 With area_sqdeg Graduated 0 : 0 200 : 24 Symbol (34, 13639712, 24) Vary Size By \"sqrt\""),
            1);
  cv::FwObject target = cv::CreateImageDrawTarget(240, 260);
  ASSERT_NE(target, 0);
  cv::ClearDrawTarget(target, 0xFFFFFF);
  cv::IntPoint at{0, 0};
  for (int layer : {0, 1}) {
    cv::ThemeRecord *theme = LegendThemeAt(layer);
    ASSERT_NE(theme, nullptr);
    at.x = 0;
    ASSERT_EQ(cv::DrawThemeLegend(target, theme, 0, &at), 1);
  }
  const std::string png = cvtest::TempDir() + "/legend_charts.png";
  ASSERT_EQ(cv::WriteDrawTargetPng(target, png.c_str()), 1);
  cv::DestroyDrawTarget(target);
  EXPECT_GT(LegendCountColour(png, 0xFF8000), 100);   // the first wedge and its swatch
  EXPECT_GT(LegendCountColour(png, 0x4080FF), 100);
  EXPECT_GT(LegendCountColour(png, 13639712), 50);     // the graduated symbols
  EXPECT_EQ(themetest::CompareWithReferencePicture(png, "legend_charts.png"), 0);
}

// A graduated legend shows each sample at the size the map gives a symbol of that value, for
// every way of varying the size: 24 points at 200, and 100 and 20 as the map draws them.
TEST_F(ThemeLegend, GraduatedSamplesAtTheMapsSizes) {
  const struct {
    const char *method;
    int sizes[3];   // at 1.0, 0.5 and 0.1 of the At Value
  } cases[] = {{"sqrt", {24, 16, 6}}, {"const", {24, 12, 2}}, {"log", {24, 19, 12}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.method);
    ASSERT_EQ(LegendRun(std::string("Shade 2 With area_sqdeg Graduated 0 : 0 200 : 24 Symbol (34, 13639712, 24) "
                                    "Inflect Symbol (34, 255, 12) Vary Size By \"") + c.method + "\""),
              1);
    cv::ThemeRecord *theme = LegendThemeAt(0);
    ASSERT_NE(theme, nullptr);
    ASSERT_EQ(theme->themeType, cv::kThemeGraduated);
    ASSERT_EQ(theme->rangeCount, cv::kThemeGraduatedBins);
    const double samples[3] = {200, 100, 20};
    const cv::IntPoint at{0, 0};
    for (int k = 0; k < 3; ++k) {
      const cv::ThemeBin &positive = theme->bins[cv::kThemeGraduatedBins - k];
      const cv::ThemeBin &negative = theme->bins[1 + k];
      EXPECT_EQ(positive.styles.symbol.pointSize, c.sizes[k]) << "sample " << k;
      EXPECT_EQ(negative.styles.symbol.pointSize, c.sizes[k]) << "negative sample " << k;
      cv::ChartObject drawn{};
      ASSERT_EQ(cv::BuildGraduatedSymbol(theme, samples[k], &at, &drawn), 1);
      EXPECT_EQ(positive.styles.symbol.pointSize, drawn.symbol.pointSize) << "sample " << k;
      ASSERT_EQ(cv::BuildGraduatedSymbol(theme, -samples[k], &at, &drawn), 1);
      EXPECT_EQ(negative.styles.symbol.pointSize, drawn.symbol.pointSize) << "negative sample " << k;
    }
    ASSERT_EQ(LegendRun("Remove Map Layer 1"), 1);
  }
}

// A legend made inside its map is drawn with the map when the map is saved: where it lies
// over the map, in a black frame on white.
TEST_F(ThemeLegend, EmbeddedLegendDrawnWithItsMap) {
  cv::FwObject map = LegendMapWindow();
  const std::string plain = cvtest::TempDir() + "/map_plain.png";
  ASSERT_EQ(LegendRun("Save Window " + LegendId(map) + " As \"" + plain + "\" Type \"PNG\""), 1);
  const long withoutLegend = LegendCountColour(plain, 0x000000);
  unsigned error = 0;
  ASSERT_EQ(LegendRun("Set Next Document Parent " + LegendId(map) + " Style 1", &error), 1) << error;
  ASSERT_EQ(LegendRun("Create Legend From Window " + LegendId(map), &error), 1) << error;
  std::vector<cv::FwObject> windows = LegendWindows();
  ASSERT_EQ(windows.size(), 1u);
  cv::ThemeLegendWindowRecord *r = cv::GetThemeLegendRecord(windows[0]);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->embedded, 1);
  EXPECT_EQ(cv::GetAttachedLegendHooks().attachedWindow(windows[0]), map);
  const std::string png = cvtest::TempDir() + "/map_with_legend.png";
  ASSERT_EQ(LegendRun("Save Window " + LegendId(map) + " As \"" + png + "\" Type \"PNG\"", &error), 1) << error;
  EXPECT_GT(LegendCountColour(png, 0x000000), withoutLegend);
  EXPECT_EQ(themetest::CompareWithReferencePicture(png, "map_with_legend.png"), 0);
}

}  // namespace
