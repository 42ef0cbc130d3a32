// Shade with ranges taken from a program's arrays: the bounds a program made with Create
// Ranges and the brushes it made with Create Styles become the ranges of the theme, a
// style array shorter than the ranges lends its last style on, and the legend of a new
// ranges theme shows record counts, counted as the theme is put on the map, only for
// programs compiled before version 600.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "lxx_assembler_support.h"
#include "windows/map/map_window.h"
#include "foundation/paths.h"
#include "program_print_support.h"
#include "render/symbols.h"
#include "test_support.h"
#include "themes/theme_bins.h"
#include "themes/theme_record.h"
#include "windows/registry/window_registry.h"

namespace {

class ShadeFromVariableTest : public cvtest::ProgramPrintTest {
 protected:
  void SetUp() override {
    ProgramPrintTest::SetUp();
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::InitFonts();
    cv::LoadVectorSymbols();
    const std::string folder = cvtest::FreshFolder("shade_from_variable");
    const std::string tab = cvtest::CopyFixtureTable("world/countries", folder);
    ASSERT_EQ(cv::RunStatementQuiet(("Open Table \"" + tab + "\" As countries").c_str(), 0), 1);
    ASSERT_EQ(cv::RunStatementQuiet("Map From countries", 0), 1);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    ProgramPrintTest::TearDown();
  }

  static cv::ThemeRecord *TopTheme() {
    cv::MapWindowRecord *map = cv::GetMapRecord(cv::GetTopWindowOfType(cv::kWinMap));
    cv::LayerRecord *layer = map ? cv::GetMapLayer(map, 0) : nullptr;
    return layer ? layer->theme : nullptr;
  }
};

double ShadeFromVariableNumber(const cv::Value &v) {
  double d = -12345;
  cv::ValueToDouble(&v, &d);
  return d;
}

// A brush made by MakeBrush(pattern, fore, back) in the token form of a program.
std::string ShadeFromVariableBrush(long pattern, long fore) {
  return "kw:Brush 253 #" + std::to_string(pattern) + " #" + std::to_string(fore) +
         " #16777215 245 fn:MakeBrush 3 255";
}

// A program of the given version that fills B with the bounds of `ranges` ranges of
// area_deg and S with `styles` brushes from red to blue, shades layer 1 from them and
// prints every bound.
std::string ShadeFromVariableListing(int version, int ranges, int styles) {
  std::string listing = "version " + std::to_string(version) +
                        "\nglobal B float[1]\nglobal S brush[1]\nproc Main\n"
                        "  code 252 kw:Create kw:Ranges kw:From 253 'countries 255 kw:With 253 'area_deg 255 "
                        "kw:Number 253 #" +
                        std::to_string(ranges) + " 255 kw:Into kw:Variable G:B 254\n";
  listing += "       252 kw:Create kw:Styles kw:From " + ShadeFromVariableBrush(2, 16711680) + " kw:To " +
             ShadeFromVariableBrush(2, 255) + " kw:Vary kw:Color kw:By 253 \"RGB\" 255 kw:Number 253 #" +
             std::to_string(styles) + " 255 kw:Into kw:Variable G:S 254\n";
  listing += "       252 kw:Shade 253 #1 255 kw:With 253 'area_deg 255 kw:Ranges kw:From kw:Variable G:B "
             "kw:Style kw:Variable G:S 254\n";
  for (int i = 1; i <= 2 * ranges; ++i)
    listing += "       252 kw:Print 253 G:B/1 #" + std::to_string(i) + " 255 255 254\n";
  listing += "       248\nendproc\n";
  return listing;
}

TEST_F(ShadeFromVariableTest, TheProgramsArraysBecomeTheRanges) {
  std::vector<std::string> &printed = cvtest::ProgramPrints();
  printed.clear();
  ASSERT_EQ(Run("shade.lxx", ShadeFromVariableListing(950, 4, 4)), 1) << Errors();
  ASSERT_EQ(printed.size(), 8u);
  cv::ThemeRecord *t = TopTheme();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->themeType, cv::kThemeRanges);
  EXPECT_EQ(t->rangeMethod, cv::kRangeCustom);
  ASSERT_EQ(t->rangeCount, 4);
  // The bins in the order the theme keeps them: each bin holds one pair of the array.
  std::vector<std::pair<double, double>> pairs;
  for (int i = 0; i < 4; ++i) {
    std::string lo = printed[2 * i], hi = printed[2 * i + 1];
    std::erase(lo, ',');
    std::erase(hi, ',');
    pairs.emplace_back(std::stod(lo), std::stod(hi));
  }
  std::vector<std::uint32_t> brushes;
  for (int i = 1; i <= 4; ++i) {
    const double lo = ShadeFromVariableNumber(t->bins[i].minValue), hi = ShadeFromVariableNumber(t->bins[i].maxValue);
    bool found = false;
    for (const auto &p : pairs) found = found || (std::abs(p.first - lo) < 1e-6 * (1 + std::abs(lo)) &&
                                                  std::abs(p.second - hi) < 1e-6 * (1 + std::abs(hi)));
    EXPECT_TRUE(found) << "bin " << i << " " << lo << " : " << hi;
    EXPECT_TRUE(t->bins[i].binFlags & cv::kBinBrushSet) << i;
    brushes.push_back(t->bins[i].styles.brush.foreColor);
  }
  // The spread from red to blue: both ends are there and no two ranges share a brush.
  EXPECT_NE(std::find(brushes.begin(), brushes.end(), 0xFF0000u), brushes.end());
  EXPECT_NE(std::find(brushes.begin(), brushes.end(), 0x0000FFu), brushes.end());
  for (std::size_t i = 0; i < brushes.size(); ++i)
    for (std::size_t j = i + 1; j < brushes.size(); ++j) EXPECT_NE(brushes[i], brushes[j]);
}

std::int64_t ShadeFromVariableRowsCounted(const cv::ThemeRecord *t) {
  std::int64_t counted = 0;
  for (int i = 0; i <= t->rangeCount; ++i) counted += t->bins[i].rowCount;
  return counted;
}

TEST_F(ShadeFromVariableTest, AShortStyleArrayLendsItsLastStyleOn) {
  ASSERT_EQ(Run("shade.lxx", ShadeFromVariableListing(950, 3, 2)), 1) << Errors();
  cv::ThemeRecord *t = TopTheme();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->rangeCount, 3);
  // Whatever order the bins are kept in, two ranges share one brush and the other differs.
  const std::uint32_t a = t->bins[1].styles.brush.foreColor, b = t->bins[2].styles.brush.foreColor,
                      c = t->bins[3].styles.brush.foreColor;
  EXPECT_TRUE((a == b) + (b == c) + (a == c) == 1) << a << " " << b << " " << c;
}

// A theme of dates takes the program's numbers as the dates they write (yyyymmdd).
TEST_F(ShadeFromVariableTest, NumbersBecomeDatesForADateTheme) {
  std::string listing = "global B float[1]\nglobal S brush[1]\nproc Main\n"
                        "  code 252 kw:ReDim G:B/1 #4 255 254\n";
  const char *bounds[] = {"#19900101", "#20050101", "#20050101", "#20150101"};
  for (int i = 0; i < 4; ++i)
    listing += "       235 G:B/1 #" + std::to_string(i + 1) + " 255 " + bounds[i] + " 255\n";
  listing += "       252 kw:Create kw:Styles kw:From " + ShadeFromVariableBrush(2, 16711680) + " kw:To " +
             ShadeFromVariableBrush(2, 65280) +
             " kw:Vary kw:Color kw:By 253 \"RGB\" 255 kw:Number 253 #2 255 kw:Into kw:Variable G:S 254\n"
             "       252 kw:Shade 253 #1 255 kw:With 253 'founded 255 kw:Ranges kw:From kw:Variable G:B "
             "kw:Style kw:Variable G:S 254\n       248\nendproc\n";
  ASSERT_EQ(Run("dates.lxx", listing), 1) << Errors();
  cv::ThemeRecord *t = TopTheme();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->rangeCount, 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(t->bins[i].minValue.tag, cv::kTagDate) << i;
    EXPECT_EQ(t->bins[i].maxValue.tag, cv::kTagDate) << i;
  }
  // 2010-06-01 falls in the range that starts in 2005, 1995-01-01 in the one before it.
  cv::Value later{}, earlier{};
  later.tag = earlier.tag = cv::kTagDate;
  later.u.date = cv::DateRec{2010, 6, 1};
  earlier.u.date = cv::DateRec{1995, 1, 1};
  const int a = cv::FindThemeBin(t, &earlier), b = cv::FindThemeBin(t, &later);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(t->bins[b].minValue.u.date.year, 2005);
  EXPECT_EQ(t->bins[a].minValue.u.date.year, 1990);
}

TEST_F(ShadeFromVariableTest, OldProgramsShowRecordCountsInTheLegend) {
  struct Case {
    int version;
    bool counts;
  } cases[] = {{450, true}, {599, true}, {600, false}, {950, false}};
  for (const Case &c : cases) {
    cv::CloseAllAppWindows();
    ASSERT_EQ(cv::RunStatementQuiet("Map From countries", 0), 1);
    ASSERT_EQ(Run("shade.lxx", ShadeFromVariableListing(c.version, 3, 3)), 1) << c.version << " " << Errors();
    cv::ThemeRecord *t = TopTheme();
    ASSERT_NE(t, nullptr) << c.version;
    EXPECT_EQ((t->legendFlags & cv::kLegendCounts) != 0, c.counts) << c.version;
    // A legend with counts has them when the theme is put on the map: every country with
    // an area lies in one of the ranges.
    if (c.counts) EXPECT_GT(ShadeFromVariableRowsCounted(t), 100) << c.version;
    else EXPECT_EQ(ShadeFromVariableRowsCounted(t), 0) << c.version;
  }
  // A typed statement never turns them on.
  ASSERT_EQ(cv::RunStatementQuiet("Shade 1 With area_deg Ranges 0 : 10, 10 : 100000", 0), 1);
  cv::ThemeRecord *t = TopTheme();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->legendFlags & cv::kLegendCounts, 0u);
}

}  // namespace
