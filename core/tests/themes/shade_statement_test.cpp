// The Shade statement through the interpreter on the fixture tables: every kind of theme
// becomes a thematic layer above its base (LayerInfo kind 3), the clauses land in the theme
// record, Set Shade changes a theme in place, refused statements leave the map as it was,
// Selection, Display Off and removing the layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "queries/queries.h"
#include "render/symbols.h"
#include "test_support.h"
#include "themes/theme_record.h"
#include "windows/registry/window_registry.h"

namespace {

std::vector<std::string> g_shadeEcho;
void ShadeEcho(const char *text) { g_shadeEcho.push_back(text); }

int ShadeRun(const std::string &text, unsigned *error = nullptr) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  if (error) *error = cv::GetErrorStack()->postCount ? cv::GetErrorStack()->entries[0].id : 0;
  cv::ClearErrors();
  return ok;
}

std::string ShadeEval(const std::string &expression) {
  g_shadeEcho.clear();
  cv::MessageEchoSink previous = cv::SetMessageEchoSink(ShadeEcho);
  unsigned error = 0;
  const int ok = ShadeRun("Print " + expression, &error);
  cv::SetMessageEchoSink(previous);
  if (!ok) return "error " + std::to_string(error);
  return g_shadeEcho.empty() ? "" : g_shadeEcho.back();
}

cv::MapWindowRecord *ShadeMap() { return cv::GetMapRecord(cv::GetTopWindowOfType(cv::kWinMap)); }
std::string ShadeMapId() { return std::to_string(static_cast<long long>(cv::GetTopWindowOfType(cv::kWinMap))); }
cv::ThemeRecord *ShadeThemeAt(int index) {
  cv::LayerRecord *layer = cv::GetMapLayer(ShadeMap(), index);
  return layer ? layer->theme : nullptr;
}
double ShadeNumber(const cv::Value &v) {
  double d = -12345;
  cv::ValueToDouble(&v, &d);
  return d;
}

class ShadeStatement : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::InitFonts();
    cv::LoadVectorSymbols();
    for (const char *t : {"world/countries.tab", "world/places.tab", "us/states.tab"})
      ShadeRun("Open Table \"" + cvtest::FixturePath(t) + "\"");
    ASSERT_EQ(ShadeRun("Map From countries"), 1);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
};

TEST_F(ShadeStatement, RangesMakeAThematicLayerAboveTheBase) {
  ASSERT_EQ(ShadeRun("Shade 1 With area_deg Ranges 0 : 10 Brush (2, 255, 0), 10 : 100 Brush (2, 65280, 0) "
                     "Line (2, 2, 16711680), 100 : 1000 Default Brush (1, 0, 0)"),
            1);
  ASSERT_EQ(cv::GetMapLayerCount(ShadeMap()), 2);
  cv::ThemeRecord *t = ShadeThemeAt(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(ShadeThemeAt(1), nullptr);
  const std::string w = ShadeMapId();
  EXPECT_EQ(ShadeEval("LayerInfo(" + w + ", 1, 24)"), "3");
  EXPECT_EQ(ShadeEval("LayerInfo(" + w + ", 2, 24)"), "0");
  EXPECT_EQ(ShadeEval("LayerInfo(" + w + ", 1, 1)"), "countries (Ranges)");
  EXPECT_EQ(ShadeEval("LayerInfo(" + w + ", 1, 3)"), "F") << "a thematic layer is not selectable";
  EXPECT_EQ(ShadeEval("WindowInfo(" + w + ", 1)"), "countries Map") << "the thematic layer is left out of the title";
  EXPECT_EQ(t->themeType, cv::kThemeRanges);
  EXPECT_EQ(t->baseTable, cv::FindTable("countries"));
  ASSERT_EQ(t->rangeCount, 3);
  EXPECT_EQ(ShadeNumber(t->bins[1].minValue), 0);
  EXPECT_EQ(ShadeNumber(t->bins[1].maxValue), 10);
  EXPECT_EQ(ShadeNumber(t->bins[3].maxValue), 1000);
  EXPECT_EQ(t->bins[1].styles.brush.foreColor, 255u);
  EXPECT_EQ(t->bins[1].binFlags & 0x3F, cv::kBinShown | cv::kBinBrushSet);
  // The line named in range 2, its brush's colour given to the parts not named.
  EXPECT_EQ(t->bins[2].binFlags & 0x3F, cv::kBinShown | cv::kBinBrushSet | cv::kBinLinePenSet);
  EXPECT_EQ(t->bins[2].styles.linePen.color, 0xFF0000u);
  EXPECT_EQ(t->bins[2].styles.symbol.color, 65280u);
  EXPECT_EQ(t->bins[3].binFlags & 0x3F, cv::kBinShown) << "no style named: the automatic one";
  EXPECT_EQ(t->bins[0].binFlags & 0x3F, cv::kBinBrushSet) << "the default bin is not shown in the legend";
  EXPECT_EQ(t->applyWhat, cv::kApplyAll);
  EXPECT_EQ(t->styleReplace, 1);
  EXPECT_EQ(t->rangeFlags & cv::kRangeIgnoreSet, 0u);
}

// One statement per kind and the parts of the record its clauses set.
TEST_F(ShadeStatement, EveryKindFillsItsRecord) {
  struct Case {
    const char *statement;
    int type;
    void (*check)(const cv::ThemeRecord *t);
  } cases[] = {
      {"Shade 1 With pop Graduated 0 : 0 100 : 300 Symbol (34, 255, 12) Inflect Symbol (34, 65280, 12) "
       "Vary Size By \"log\"",
       cv::kThemeGraduated,
       [](const cv::ThemeRecord *t) {
         EXPECT_EQ(t->graduatedSymbol.pointSize, 240) << "the size is held to 240";
         EXPECT_EQ(t->graduatedSymbol.color, 255u);
         EXPECT_EQ(t->inflectSymbol.color, 65280u);
         EXPECT_EQ(t->inflectSymbol.pointSize, 240);
         EXPECT_TRUE(t->rangeFlags & cv::kRangeInflectNegative);
         EXPECT_EQ(t->graduatedMaxValue, 100);
         EXPECT_EQ(t->graduationMethod, 32);
         EXPECT_EQ(t->rangeMethod, cv::kRangeNaturalBreak);
       }},
      {"Shade 1 With pop Density 1000 : 1",
       cv::kThemeDensity,
       [](const cv::ThemeRecord *t) {
         EXPECT_EQ(t->dotShape, 1);
         EXPECT_EQ(t->dotSize, 2u);
         EXPECT_EQ(t->dotValue, 1000);
       }},
      {"Shade 1 With pop Density 10 : 5 Color 255",
       cv::kThemeDensity,
       [](const cv::ThemeRecord *t) {
         EXPECT_EQ(t->dotShape, 1);
         EXPECT_EQ(t->dotSize, 3u);
         EXPECT_EQ(t->dotColor, 255u);
       }},
      {"Shade 1 With pop Density 10 Circle Width 5",
       cv::kThemeDensity,
       [](const cv::ThemeRecord *t) {
         EXPECT_EQ(t->dotShape, 0);
         EXPECT_EQ(t->dotSize, 5u);
       }},
      {"Shade 1 With pop, code Pie Angle 450 Max Size 1 Units \"in\" At Value 500 Position Left Center "
       "Style Brush (2, 255, 0), Brush (2, 65280, 0)",
       cv::kThemePie,
       [](const cv::ThemeRecord *t) {
         EXPECT_EQ(t->pieAngle, 90);
         EXPECT_TRUE(t->chartFlags & cv::kChartClockwise);
         EXPECT_EQ(t->chartFlags & 0xF, 1u | (3u << 2));
         ASSERT_EQ(t->exprCount, 2);
         EXPECT_EQ(t->exprs[1].brush.foreColor, 65280u);
         EXPECT_EQ(t->graduatedMaxValue, 500);
         EXPECT_EQ(t->maxSizePixels, 96);
       }},
      {"Shade 1 With pop Half Pie Angle -90 Counter Fixed Max Size 2 Units \"cm\" Position Center",
       cv::kThemePie,
       [](const cv::ThemeRecord *t) {
         EXPECT_EQ(static_cast<std::int16_t>(t->pieAngle), -90);
         EXPECT_FALSE(t->chartFlags & cv::kChartClockwise);
         EXPECT_TRUE(t->chartFlags & cv::kChartHalfPie);
         EXPECT_EQ(t->chartFlags & cv::kChartGraduationMask, 0u);
         EXPECT_EQ(t->chartFlags & 0xF, 3u | (3u << 2));
       }},
      {"Shade 1 With pop, code Stacked Bar Fixed Max Size 1 Units \"in\" Width 0.5 Units \"in\" "
       "Frame Brush (2, 12632256, 0) Border Pen (1, 2, 255)",
       cv::kThemeBar,
       [](const cv::ThemeRecord *t) {
         EXPECT_TRUE(t->chartFlags & cv::kChartStacked);
         EXPECT_TRUE(t->chartFlags & cv::kChartBarFrame);
         EXPECT_EQ(t->barFrameBrush.foreColor, 12632256u);
         EXPECT_EQ(t->chartBorderPen.color, 255u);
         EXPECT_EQ(t->barWidthPixels, 48);
         EXPECT_EQ(t->rangeCount, 2) << "a chart has a bin per expression";
       }},
      {"Shade 1 With pop Bar Normalized Max Size 1 Units \"in\"",
       cv::kThemeBar,
       [](const cv::ThemeRecord *t) { EXPECT_EQ((t->chartFlags & cv::kChartGraduationMask) >> 7, 2u); }},
      {"Shade 1 With name Values \"a\" Brush (2, 255, 0), \"b\" Default Brush (2, 0, 0)",
       cv::kThemeValues,
       [](const cv::ThemeRecord *t) {
         ASSERT_EQ(t->rangeCount, 2);
         EXPECT_TRUE(t->rangeFlags & cv::kRangeAscending);
         EXPECT_EQ(t->applyWhat, cv::kApplyAll);
         EXPECT_EQ(t->bins[1].maxValue.tag, cv::kTagNone);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    cv::CloseAllAppWindows();
    ASSERT_EQ(ShadeRun("Map From places"), 1);
    ASSERT_EQ(ShadeRun(c.statement), 1);
    ASSERT_EQ(cv::GetMapLayerCount(ShadeMap()), 2);
    const cv::ThemeRecord *t = ShadeThemeAt(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->themeType, c.type);
    c.check(t);
  }
}

// A chart sized by value with no At Value takes its full-size value from the data: the
// largest value rounded up to two significant digits; for pies and stacked bars the largest
// row sum. The expected maxima were read from countries.tab with ogrinfo (SQLite dialect):
// max(area_deg + parts) 4133.77, max(area_deg) 4125.77, max(parts) 30,
// max(area_deg / 100 + parts) 49.26, the larger of max(area_deg / 100) and max(parts) 41.26.
TEST_F(ShadeStatement, ChartsWithoutAtValueTakeTheDataMaximum) {
  const struct {
    const char *statement;
    double atValue;
  } cases[] = {
      {"Shade 1 With area_deg, parts Pie", 4200},
      {"Shade 1 With parts Bar", 30},
      {"Shade 1 With area_deg / 100, parts Bar", 42},
      {"Shade 1 With area_deg / 100, parts Stacked Bar", 50},
      {"Shade 1 With area_deg, parts Pie Max Size 1 Units \"in\"", 4200},
      {"Shade 1 With area_deg, parts Pie Max Size 1 Units \"in\" At Value 500", 500},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.statement);
    cv::CloseAllAppWindows();
    ASSERT_EQ(ShadeRun("Map From countries"), 1);
    ASSERT_EQ(ShadeRun(c.statement), 1);
    const cv::ThemeRecord *t = ShadeThemeAt(0);
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(t->graduatedMaxValue, c.atValue);
    // Set Shade without At Value keeps the value the theme has.
    const std::string kind = t->themeType == cv::kThemePie ? "Pie" : "Bar";
    ASSERT_EQ(ShadeRun("Set Shade 1 " + kind + " Position Left"), 1);
    EXPECT_DOUBLE_EQ(ShadeThemeAt(0)->graduatedMaxValue, c.atValue);
  }
}

TEST_F(ShadeStatement, RefusedStatementsLeaveTheMapAsItWas) {
  // Lists one longer than a theme holds: refused with the counts, not a bare failure.
  std::string values = "Shade 1 With code Values 1", ranges = "Shade 1 With area_deg Ranges 0 : 1";
  for (int i = 2; i <= cv::kThemeMaxValues + 1; ++i) {
    values += ", " + std::to_string(i);
    ranges += ", " + std::to_string(i - 1) + " : " + std::to_string(i);
  }
  struct Case {
    const char *statement;
    unsigned error;
  } cases[] = {
      {values.c_str(), 47610},
      {ranges.c_str(), 47610},
      {"Shade 1 With name Ranges 0 : 1", 684},            // ranges over text
      // Bounds of dates that the calendar does not have.
      {"Shade 1 With founded Ranges 20080230 : 20080301", 684},
      {"Shade 1 With founded Ranges 19000229 : 20080301", 684},
      {"Shade 1 With updated Ranges 20080230000000000 : 20080301000000000", 684},
      {"Shade 1 With area_deg Ranges Apply Sideways 0 : 1", 0},
      {"Shade 9 With area_deg Ranges 0 : 1", 600},
      {"Shade 1 With area_deg Graduated 0 : 0 1 : 2 Vary Size By \"cubic\"", 684},
      {"Shade 1 With area_deg Graduated 0 : 0 1 : 2 Inflect", 0},
      {"Shade 1 With area_deg Density 1 Triangle", 0},
      {"Set Shade 1 With area_deg Ranges 0 : 1", 1260},    // not a thematic layer
      {"Shade 1 Ranges 0 : 1", 0},                          // With is required
      {"Shade 1 With area_deg Ranges 0 : 1 Bogus", 0},      // a stray word: nothing runs
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.statement).substr(0, 120));
    unsigned error = 0;
    EXPECT_EQ(ShadeRun(c.statement, &error), 0);
    if (c.error) {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_NE(error, 0u);
    EXPECT_EQ(cv::GetMapLayerCount(ShadeMap()), 1);
  }
  // The leap days the calendar has are bounds like any other day.
  EXPECT_EQ(ShadeRun("Shade 1 With founded Ranges 229 : 20000229"), 1);
  EXPECT_EQ(cv::GetMapLayerCount(ShadeMap()), 2);
}

TEST_F(ShadeStatement, SetShadeChangesTheThemeInPlace) {
  ASSERT_EQ(ShadeRun("Shade 1 With area_deg Ignore 0 Ranges Apply Color 0 : 10, 10 : 100"), 1);
  cv::ThemeRecord *t = ShadeThemeAt(0);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->rangeFlags & cv::kRangeIgnoreSet);
  EXPECT_EQ(t->applyWhat, cv::kApplyColor);
  // Set Shade keeps the expression, keeps Apply when not given and clears Ignore.
  ASSERT_EQ(ShadeRun("Set Shade 1 Ranges 0 : 5 Brush (2, 255, 0), 5 : 50, 50 : 500 Style Replace Off"), 1);
  ASSERT_EQ(cv::GetMapLayerCount(ShadeMap()), 2);
  t = ShadeThemeAt(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->rangeCount, 3);
  EXPECT_EQ(t->exprCount, 1);
  EXPECT_EQ(t->applyWhat, cv::kApplyColor);
  EXPECT_FALSE(t->rangeFlags & cv::kRangeIgnoreSet);
  EXPECT_EQ(t->styleReplace, 0);
  // Another kind is refused and the theme stays as it was.
  unsigned error = 0;
  EXPECT_EQ(ShadeRun("Set Shade 1 Pie Max Size 1", &error), 0);
  EXPECT_EQ(error, 1341u);
  EXPECT_EQ(ShadeThemeAt(0)->themeType, cv::kThemeRanges);
  EXPECT_EQ(ShadeThemeAt(0)->rangeCount, 3);
  // A Set Shade refused late (a bound that is not a number) changes nothing either.
  EXPECT_EQ(ShadeRun("Set Shade 1 Ranges 0 : 1, \"x\" : 2", &error), 0);
  EXPECT_EQ(ShadeThemeAt(0)->rangeCount, 3);
}

TEST_F(ShadeStatement, ValuesAddModifyDelete) {
  ASSERT_EQ(ShadeRun("Shade 1 With parts Values 1 Brush (2, 255, 0), 2, 3"), 1);
  struct Step {
    const char *statement;
    unsigned error;
    int count;
  } steps[] = {
      {"Set Shade 1 Values Add 7 Brush (2, 65280, 0)", 0, 4},
      {"Set Shade 1 Values Modify 2 To 20 Brush (2, 16711680, 0)", 0, 4},
      {"Set Shade 1 Values Delete 1", 0, 3},
      {"Set Shade 1 Values Delete 99", 1262, 3},
      {"Set Shade 1 Values Modify Default Brush (1, 0, 0)", 0, 3},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.statement);
    unsigned error = 0;
    EXPECT_EQ(ShadeRun(s.statement, &error), s.error ? 0 : 1);
    EXPECT_EQ(error, s.error);
    EXPECT_EQ(ShadeThemeAt(0)->rangeCount, s.count);
  }
  const cv::ThemeRecord *t = ShadeThemeAt(0);
  std::vector<double> values;
  for (int i = 1; i <= t->rangeCount; ++i) values.push_back(ShadeNumber(t->bins[i].minValue));
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<double>{3, 7, 20}));
  EXPECT_TRUE(t->bins[0].binFlags & cv::kBinBrushSet);
}

TEST_F(ShadeStatement, SelectionDisplayOffAndRemoval) {
  ASSERT_EQ(ShadeRun("Select * From countries Where code < 5"), 1);
  const std::uint32_t selected = cv::SelectedRowCount();
  ASSERT_GT(selected, 0u);
  ASSERT_EQ(ShadeRun("Shade Selection With area_deg Ranges 0 : 10, 10 : 1000"), 1);
  ASSERT_EQ(cv::GetMapLayerCount(ShadeMap()), 2);
  const cv::ThemeRecord *t = ShadeThemeAt(0);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->chartFlags & cv::kChartSelectionOnly);
  EXPECT_EQ(cv::RowIdListCount(&t->selectionRows), selected);
  const std::string w = ShadeMapId();
  ASSERT_EQ(ShadeRun("Set Map Layer 1 Display Off"), 1);
  EXPECT_EQ(ShadeEval("LayerInfo(" + w + ", 1, 9)"), "0");
  EXPECT_EQ(ShadeEval("LayerInfo(" + w + ", 1, 24)"), "3");
  ASSERT_EQ(ShadeRun("Remove Map Layer 1"), 1);
  ASSERT_EQ(cv::GetMapLayerCount(ShadeMap()), 1);
  EXPECT_EQ(ShadeThemeAt(0), nullptr);
  EXPECT_EQ(ShadeEval("LayerInfo(" + w + ", 1, 24)"), "0");
}

// Removing a base layer takes the thematic layers directly above it along: a theme is
// never left on the map without the layer it shades, and a map left with nothing closes.
TEST_F(ShadeStatement, RemovingABaseLayerRemovesItsThemes) {
  struct Case {
    const char *map;
    std::vector<const char *> themes;
    const char *remove;
    std::vector<std::string> left;  // layer names from the top; empty: the map closed
  } cases[] = {
      {"Map From countries", {"Shade 1 With area_deg Ranges 0 : 10, 10 : 1000"}, "Remove Map Layer 2", {}},
      {"Map From places, countries",
       {"Shade countries With area_deg Ranges 0 : 10, 10 : 1000"},
       "Remove Map Layer countries",
       {"places"}},
      {"Map From places, countries",
       {"Shade countries With area_deg Ranges 0 : 10, 10 : 1000", "Shade countries With parts Values 1, 2",
        "Shade places With pop Graduated 0 : 0 1000000 : 24"},
       "Remove Map Layer 5",
       {"places (Graduated Symbols)", "places"}},
      {"Map From places, countries",
       {"Shade countries With area_deg Ranges 0 : 10, 10 : 1000", "Shade places With pop Graduated 0 : 0 1000000 : 24"},
       "Remove Map Layer 1, 2",
       {"countries (Ranges)", "countries"}},
      {"Map From places, countries",
       {"Shade countries With area_deg Ranges 0 : 10, 10 : 1000"},
       "Remove Map Layer 2",
       {"places", "countries"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.remove);
    cv::CloseAllAppWindows();
    ASSERT_EQ(ShadeRun(c.map), 1);
    for (const char *theme : c.themes) ASSERT_EQ(ShadeRun(theme), 1) << theme;
    ASSERT_EQ(ShadeRun(c.remove), 1);
    cv::MapWindowRecord *map = ShadeMap();
    if (c.left.empty()) {
      EXPECT_EQ(map, nullptr) << "a map without layers closes";
      continue;
    }
    ASSERT_NE(map, nullptr);
    std::vector<std::string> names;
    const std::string w = ShadeMapId();
    for (int i = 1; i <= cv::GetMapLayerCount(map); ++i)
      names.push_back(ShadeEval("LayerInfo(" + w + ", " + std::to_string(i) + ", 1)"));
    EXPECT_EQ(names, c.left);
  }
}

// A pie theme over a ranged layer goes above it; a second ranges theme with Apply All
// (rank 10) goes below the pie.
TEST_F(ShadeStatement, ThemesStackByRank) {
  ASSERT_EQ(ShadeRun("Shade 1 With area_deg Ranges 0 : 10, 10 : 1000"), 1);
  ASSERT_EQ(ShadeRun("Shade 2 With area_deg, parts Pie Max Size 1"), 1);
  ASSERT_EQ(ShadeRun("Shade 3 With area_deg Ranges Apply All 0 : 100, 100 : 1000"), 1);
  ASSERT_EQ(cv::GetMapLayerCount(ShadeMap()), 4);
  EXPECT_EQ(ShadeThemeAt(0)->themeType, cv::kThemePie);
  EXPECT_EQ(ShadeThemeAt(1)->themeType, cv::kThemeRanges);
  EXPECT_EQ(ShadeThemeAt(1)->rangeCount, 2);
  EXPECT_EQ(ShadeNumber(ShadeThemeAt(1)->bins[1].maxValue), 100) << "the newer ranges theme stacks above the older";
  EXPECT_EQ(ShadeThemeAt(2)->themeType, cv::kThemeRanges);
  EXPECT_EQ(ShadeThemeAt(3), nullptr);
}

// What the user set with Set Legend outlives a Set Shade that recolours or reshapes the
// theme: the title, the subtitle, the fonts, the columns, the sample size, whether the theme
// shows in the legend and its order (a custom one while the bins hold what they held). The
// bins' labels are those of the bins the statement made.
TEST_F(ShadeStatement, SetShadeKeepsWhatSetLegendGave) {
  const std::string legend =
      "Title \"Area\" Font (\"Arial\", 1, 12, 0) Subtitle \"square degrees\" Columns 2 Style Size Large ";
  struct Case {
    const char *shade;
    std::string legend;
    const char *change;
    int order;  // GetLegendOrder after the change: 0 custom, 1 ascending, 2 descending
  } cases[] = {
      {"Shade 1 With area_deg Ranges 0 : 10, 10 : 100, 100 : 1000",
       "Set Legend Layer 1 " + legend + "Ascending On Ranges Font (\"Arial\", 2, 8, 0) Auto, \"small\"",
       "Set Shade 1 Ranges 0 : 10 Brush (2, 255, 0), 10 : 100, 100 : 1000", 1},
      {"Shade 1 With area_deg Ranges 0 : 10, 10 : 100, 100 : 1000",
       "Set Legend Layer 1 Display Off " + legend + "Ascending On Ranges Font (\"Arial\", 2, 8, 0) Auto, \"small\"",
       "Set Shade 1 Ignore 5 Ranges 0 : 20, 20 : 100, 100 : 1000 Default Brush (2, 0, 0)", 1},
      {"Shade 1 With parts Values 1, 2, 3",
       "Set Legend Layer 1 Display Off " + legend + "Order Custom Ranges Font (\"Arial\", 2, 8, 0) "
       "Range 3 \"three\", Range Default Auto, Range 1 \"small\", Range 2 Auto",
       "Set Shade 1 Values 1 Brush (2, 255, 0), 2, 3", 0},
      {"Shade 1 With parts Values 1, 2, 3",
       "Set Legend Layer 1 " + legend + "Ascending Off Ranges Font (\"Arial\", 2, 8, 0) Auto, \"small\"",
       "Set Shade 1 Values Add 7 Brush (2, 65280, 0)", 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.change);
    ASSERT_EQ(ShadeRun(c.shade), 1);
    ASSERT_EQ(ShadeRun(c.legend), 1);
    const std::uint32_t displayed = ShadeThemeAt(0)->legendFlags & cv::kLegendDisplayed;
    ASSERT_EQ(ShadeRun(c.change), 1);
    const cv::ThemeRecord *t = ShadeThemeAt(0);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->legendTitle, "Area");
    EXPECT_TRUE(t->legendFlags & cv::kLegendTitleExplicit);
    EXPECT_STREQ(t->legendSubtitle, "square degrees");
    EXPECT_TRUE(t->legendFlags & cv::kLegendSubtitleExplicit);
    EXPECT_EQ(t->legendTitleFont.style, 1);
    EXPECT_EQ(t->legendTitleFont.pointSize, 12);
    EXPECT_EQ(t->legendRangeFont.style, 2);
    EXPECT_EQ(t->legendRangeFont.pointSize, 8);
    EXPECT_EQ(t->legendColumns, 2);
    EXPECT_EQ(t->legendStyleSize, 1u);
    EXPECT_EQ(t->legendFlags & cv::kLegendDisplayed, displayed);
    EXPECT_EQ(cv::GetLegendOrder(t), c.order);
    for (int i = 0; i <= t->rangeCount; ++i) {
      SCOPED_TRACE(i);
      EXPECT_FALSE(t->bins[i].binFlags & cv::kBinLabelSet);
      EXPECT_STRNE(t->bins[i].label, "small");
    }
    ASSERT_EQ(ShadeRun("Remove Map Layer 1"), 1);
  }
}

}  // namespace

// Ranges typed out of order, or a range written high to low, make the same theme as the
// list in order: the bins ascend, the automatic colours follow the bins' places (as a
// workspace of the theme, which lists the ranges in order, makes them again), a style
// named in the statement stays with its range, and the legend's labels read low to high.
TEST_F(ShadeStatement, RangesOutOfOrderMakeTheSameThemeAsInOrder) {
  struct Case {
    const char *given;
    const char *inOrder;
  } cases[] = {
      {"1000 : 10, 10 : 0", "0 : 10, 10 : 1000"},
      {"10 : 100, 0 : 10, 100 : 1000", "0 : 10, 10 : 100, 100 : 1000"},
      {"100 : 1000 Brush (2, 255, 0), 10 : 0", "0 : 10, 100 : 1000 Brush (2, 255, 0)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.given);
    ASSERT_EQ(ShadeRun(std::string("Shade 1 With area_deg Ranges ") + c.inOrder), 1);
    const cv::ThemeRecord *expected = ShadeThemeAt(0);
    ASSERT_NE(expected, nullptr);
    // The first theme stays below the second one until both are removed.
    const std::vector<cv::ThemeBin> want(expected->bins, expected->bins + expected->rangeCount + 1);
    ASSERT_EQ(ShadeRun(std::string("Shade 1 With area_deg Ranges ") + c.given), 1);
    const cv::ThemeRecord *t = ShadeThemeAt(0);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rangeCount, static_cast<std::int32_t>(want.size()) - 1);
    for (int i = 1; i <= t->rangeCount; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(ShadeNumber(t->bins[i].minValue), ShadeNumber(want[i].minValue));
      EXPECT_EQ(ShadeNumber(t->bins[i].maxValue), ShadeNumber(want[i].maxValue));
      EXPECT_EQ(t->bins[i].styles.brush.foreColor, want[i].styles.brush.foreColor);
      EXPECT_EQ(t->bins[i].binFlags & 0x3F, want[i].binFlags & 0x3F);
      EXPECT_STREQ(t->bins[i].label, want[i].label);
    }
    ASSERT_EQ(ShadeRun("Remove Map Layer 1"), 1);
    ASSERT_EQ(ShadeRun("Remove Map Layer 1"), 1);
  }
}
