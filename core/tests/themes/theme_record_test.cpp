// The theme record: constructors and their bins, resizing (values kept, inflection kept
// valid), the style check and bin normalisation, deep copies that survive the source's
// release, legend counts and order.
#include <gtest/gtest.h>

#include <cstring>

#include "themes/grid_theme_part.h"
#include "foundation/memory_handle.h"
#include "themes/theme_record.h"

namespace {

struct ThemeRecordTestHolder {
  cv::ThemeRecord *theme = nullptr;
  explicit ThemeRecordTestHolder(cv::ThemeRecord *t) : theme(t) {}
  ~ThemeRecordTestHolder() { cv::FreeThemeHandle(&theme); }
};

void ThemeRecordTestSetRange(cv::ThemeRecord *theme, int i, double low, double high, const char *label) {
  cv::Value a{}, b{};
  ASSERT_TRUE(cv::MakeValue(&a, cv::kTagFloat, low));
  ASSERT_TRUE(cv::MakeValue(&b, cv::kTagFloat, high));
  ASSERT_TRUE(cv::SetBinBounds(theme, i, &a, &b));
  cv::FreeValue(&a);
  cv::FreeValue(&b);
  cv::SetThemeRangeLabel(theme, i, label, 1);
}

TEST(ThemeRecord, ConstructorsSizeBinsAndExpressions) {
  struct Case {
    cv::ThemeRecord *(*make)();
    int type, bins, exprs;
  } cases[] = {{cv::NewRangesTheme, 0, 1, 1},     {cv::NewBarTheme, 1, 1, 0},     {cv::NewPieTheme, 2, 1, 0},
               {cv::NewGraduatedTheme, 3, 7, 1}, {cv::NewDensityTheme, 4, 1, 1}, {cv::NewValuesTheme, 5, 1, 1}};
  for (const Case &c : cases) {
    ThemeRecordTestHolder h(c.make());
    ASSERT_NE(h.theme, nullptr) << c.type;
    EXPECT_EQ(cv::GetThemeType(h.theme), c.type);
    EXPECT_EQ(h.theme->rangeCount + 1, c.bins) << c.type;
    EXPECT_EQ(cv::GetExprCount(h.theme), c.exprs) << c.type;
    EXPECT_TRUE(cv::GetLegendDisplay(h.theme));
    EXPECT_EQ(cv::GetLegendColumns(h.theme), 1);
  }
  ThemeRecordTestHolder pie(cv::NewPieTheme());
  EXPECT_EQ(pie.theme->chartFlags, 0x28Fu);
  EXPECT_EQ(cv::GetPieAngle(pie.theme), 180);
  ThemeRecordTestHolder ranges(cv::NewRangesTheme());
  EXPECT_EQ(cv::GetApplyWhat(ranges.theme), 15);
  EXPECT_EQ(ranges.theme->baseStyles.symbol.code, 35);
  EXPECT_EQ(ranges.theme->baseStyles.symbol.pointSize, 24);
  EXPECT_EQ(ranges.theme->autoRanges, 1);
}

TEST(ThemeRecord, ResizeKeepsValuesAndLabelsAndZeroesNewBins) {
  ThemeRecordTestHolder h(cv::NewRangesTheme());
  ASSERT_TRUE(cv::ResizeThemeBins(h.theme, 4));
  for (int i = 1; i <= 4; ++i) ThemeRecordTestSetRange(h.theme, i, i * 10, i * 10 + 10, "r");
  cv::SetBinShown(h.theme, 2, 1);
  ASSERT_TRUE(cv::ResizeThemeBins(h.theme, 2));
  EXPECT_EQ(cv::GetRangeCount(h.theme), 2);
  double low = 0, high = 0;
  ASSERT_TRUE(cv::GetBinBounds(h.theme, 2, &low, &high));
  EXPECT_EQ(low, 20);
  EXPECT_EQ(high, 30);
  EXPECT_STREQ(cv::GetThemeRangeLabel(h.theme, 2, nullptr), "r");
  EXPECT_TRUE(cv::GetBinShown(h.theme, 2));
  ASSERT_TRUE(cv::ResizeThemeBins(h.theme, 5));
  EXPECT_EQ(h.theme->bins[5].minValue.tag, cv::kTagNone);
  EXPECT_FALSE(cv::GetBinShown(h.theme, 5));
  EXPECT_STREQ(cv::GetThemeRangeLabel(h.theme, 5, nullptr), "");
  // A range count beyond what any theme holds is refused, the theme unchanged.
  EXPECT_FALSE(cv::ResizeThemeBins(h.theme, cv::kThemeMaxValues + 1));
  EXPECT_FALSE(cv::ResizeThemeBins(h.theme, -1));
  EXPECT_EQ(cv::GetRangeCount(h.theme), 5);
}

TEST(ThemeRecord, ResizeKeepsTheInflectionValid) {
  struct Case {
    int inflect, at, n, wantInflect, wantAt;
  } cases[] = {{1, 1, 2, 0, 0}, {1, 7, 5, 1, 4}, {1, 1, 5, 1, 2}, {0, 3, 5, 0, 3}};
  for (const Case &c : cases) {
    ThemeRecordTestHolder h(cv::NewRangesTheme());
    cv::SetSpread(h.theme, 1, 0, c.inflect, c.at);
    ASSERT_TRUE(cv::ResizeThemeBinsKeepInflect(h.theme, c.n));
    int inflect = -1, at = -1;
    cv::GetSpread(h.theme, nullptr, nullptr, &inflect, &at);
    EXPECT_EQ(inflect, c.wantInflect) << c.at << " to " << c.n;
    EXPECT_EQ(at, c.wantAt) << c.at << " to " << c.n;
  }
}

TEST(ThemeRecord, StyleCheckReplacesInvalidStylesAndNormaliseSpreadsTheColour) {
  ThemeRecordTestHolder h(cv::NewRangesTheme());
  ASSERT_TRUE(cv::ResizeThemeBins(h.theme, 2));
  cv::BrushStyle bad{};
  bad.pattern = 0;
  cv::SymbolStyle big{};
  big.code = 34;
  big.pointSize = 241;
  cv::SetRangeStyles(h.theme, 1, &bad, nullptr, &big, nullptr);
  cv::CheckThemeStyles(h.theme);
  EXPECT_EQ(h.theme->bins[1].styles.brush.pattern, h.theme->useBrush.pattern);
  EXPECT_EQ(h.theme->bins[1].styles.symbol.pointSize, 24);

  cv::SymbolStyle red{};
  red.code = 34;
  red.pointSize = 12;
  red.color = 0xFF0000;
  h.theme->bins[2].binFlags = 0;
  cv::SetRangeStyles(h.theme, 2, nullptr, nullptr, &red, nullptr);
  cv::NormalizeBinStyles(&h.theme->bins[2]);
  EXPECT_EQ(h.theme->bins[2].styles.brush.foreColor, 0xFF0000u);
  EXPECT_EQ(h.theme->bins[2].styles.linePen.color, 0xFF0000u);
  EXPECT_EQ(h.theme->bins[2].styles.font.foreColor, 0xFF0000u);
}

TEST(ThemeRecord, CopiesAreDeepAndOutliveTheSource) {
  ThemeRecordTestHolder source(cv::NewValuesTheme());
  ASSERT_TRUE(cv::ResizeThemeBins(source.theme, 3));
  ASSERT_TRUE(cv::SetBinText(source.theme, 1, "Alpha"));
  ASSERT_TRUE(cv::SetBinText(source.theme, 2, "Beta"));
  ASSERT_TRUE(cv::SetIgnoreText(source.theme, 1, "none"));
  cv::MemHandle code = nullptr;
  ASSERT_TRUE(cv::AllocHandle(4, &code, nullptr));
  ASSERT_TRUE(cv::SetThemeExpr(source.theme, 0, code, "Name"));
  ASSERT_TRUE(cv::AppendCustomOrder(source.theme, 2));
  cv::SetLegendOrder(source.theme, 0);
  ASSERT_TRUE(cv::AppendCustomOrder(source.theme, 2));

  cv::ThemeRecord *copy = cv::DuplicateTheme(source.theme);
  ASSERT_NE(copy, nullptr);
  ThemeRecordTestHolder c(copy);
  cv::FreeThemeHandle(&source.theme);

  char text[32];
  cv::GetBinText(copy, 2, text, sizeof text);
  EXPECT_STREQ(text, "Beta");
  cv::GetIgnoreText(copy, text, sizeof text);
  EXPECT_STREQ(text, "none");
  EXPECT_STREQ(cv::GetThemeExprSource(copy, 0), "Name");
  EXPECT_TRUE(cv::HasExpression(copy, 0));
  EXPECT_TRUE(cv::HasCustomOrder(copy));
  EXPECT_EQ(cv::LegendPositionToRange(copy, 0), 2);
}

TEST(ThemeRecord, FailedCopyLeavesAFreeableRecord) {
  ThemeRecordTestHolder source(cv::NewRangesTheme());
  ASSERT_TRUE(cv::ResizeThemeBins(source.theme, 4));
  for (int i = 1; i <= 4; ++i) ThemeRecordTestSetRange(source.theme, i, i, i + 1, "x");
  for (int after = 0; after < 12; ++after) {
    ThemeRecordTestHolder target(cv::NewRangesTheme());
    cv::SetMemoryFailureInjection(after, 1);
    const int ok = cv::CopyTheme(target.theme, source.theme);
    cv::SetMemoryFailureInjection(-1, 0);
    if (ok) {
      EXPECT_EQ(cv::GetRangeCount(target.theme), 4);
    }
  }
}

// Every owned part of the ranges (bins with values, expressions with their texts, the
// ignore value, the selection rows, the quantile blocks, the custom order, a grid theme's
// grid part):
// a copy that fails at any allocation leaves a record of its own, freed once, and the
// source whole; one that succeeds is whole and outlives the source.
TEST(ThemeRecord, ACopyFailingAnywhereSharesNothingWithItsSource) {
  auto fill = [](cv::ThemeRecord *t) {
    ASSERT_TRUE(cv::ResizeThemeBins(t, 3));
    for (int i = 1; i <= 3; ++i) ThemeRecordTestSetRange(t, i, i, i + 1, "range");
    ASSERT_TRUE(cv::SetIgnoreText(t, 1, "none"));
    cv::MemHandle code = nullptr;
    ASSERT_TRUE(cv::AllocHandle(8, &code, nullptr));
    ASSERT_TRUE(cv::SetThemeExpr(t, 0, code, "Population"));
    ASSERT_TRUE(cv::AllocHandle(16, &t->selectionRows, nullptr));
    ASSERT_TRUE(cv::AllocHandle(8, &t->quantileExpr, nullptr));
    ASSERT_TRUE(cv::AllocHandle(8, &t->quantileText, nullptr));
    cv::SetLegendOrder(t, 0);
    ASSERT_TRUE(cv::AppendCustomOrder(t, 2));
    ASSERT_TRUE(cv::AppendCustomOrder(t, 1));
  };
  cv::InstallGridThemePart();
  for (cv::ThemeRecord *(*make)() : {cv::NewRangesTheme, cv::NewValuesTheme, cv::NewGridTheme}) {
    ThemeRecordTestHolder source(make());
    ASSERT_NO_FATAL_FAILURE(fill(source.theme));
    int failed = 0, copied = 0;
    for (int after = 0; after < 40; ++after) {
      ThemeRecordTestHolder target(make());
      cv::SetMemoryFailureInjection(after, 1);
      const int ok = cv::CopyTheme(target.theme, source.theme);
      cv::SetMemoryFailureInjection(-1, 0);
      failed += !ok;
      // Nothing the target owns is the source's (a shared block would be freed twice).
      if (target.theme->bins) { EXPECT_NE(target.theme->bins, source.theme->bins) << after; }
      if (target.theme->exprs) { EXPECT_NE(target.theme->exprs, source.theme->exprs) << after; }
      if (target.theme->selectionRows) { EXPECT_NE(target.theme->selectionRows, source.theme->selectionRows) << after; }
      if (target.theme->quantileExpr) { EXPECT_NE(target.theme->quantileExpr, source.theme->quantileExpr) << after; }
      if (target.theme->quantileText) { EXPECT_NE(target.theme->quantileText, source.theme->quantileText) << after; }
      if (target.theme->exprs && target.theme->exprs[0].code) {
        EXPECT_NE(target.theme->exprs[0].code, source.theme->exprs[0].code) << after;
      }
      if (target.theme->gridPart) { EXPECT_NE(target.theme->gridPart, source.theme->gridPart) << after; }
      copied += ok;
      if (ok) {
        EXPECT_STREQ(cv::GetThemeExprSource(target.theme, 0), "Population");
        if (source.theme->gridPart) {
          ASSERT_NE(cv::GetGridPart(target.theme), nullptr);
          EXPECT_EQ(cv::GetGridPart(target.theme)->inflections.size(), cv::GetGridPart(source.theme)->inflections.size());
        }
        EXPECT_EQ(cv::LegendPositionToRange(target.theme, 0), cv::LegendPositionToRange(source.theme, 0));
      }
    }
    EXPECT_GT(failed, 8) << "the copy allocates at every owned part";
    EXPECT_GT(copied, 0);
    EXPECT_STREQ(cv::GetThemeExprSource(source.theme, 0), "Population");
  }
}

TEST(ThemeRecord, ChartExpressionsGiveBinsAndLegendRows) {
  ThemeRecordTestHolder h(cv::NewBarTheme());
  ASSERT_TRUE(cv::SetChartExprCount(h.theme, 3));
  EXPECT_EQ(h.theme->rangeCount + 1, 4);
  EXPECT_EQ(cv::GetThemeBinCount(h.theme), 4);
  cv::BrushStyle b1{}, b2{};
  cv::GetExprStyle(h.theme, 0, &b1);
  cv::GetExprStyle(h.theme, 1, &b2);
  EXPECT_NE(b1.foreColor, b2.foreColor) << "each wedge gets its own automatic colour";
}

TEST(ThemeRecord, LegendSettingsAndOrder) {
  ThemeRecordTestHolder h(cv::NewValuesTheme());
  cv::SetLegendColumns(h.theme, 3);
  cv::SetLegendColumns(h.theme, 0);
  EXPECT_EQ(cv::GetLegendColumns(h.theme), 3);
  ASSERT_TRUE(cv::ResizeThemeBins(h.theme, 3));
  cv::SetLegendOrder(h.theme, 0);
  ASSERT_TRUE(cv::AppendCustomOrder(h.theme, 3));
  ASSERT_TRUE(cv::AppendCustomOrder(h.theme, 1));
  cv::CheckCustomOrder(h.theme);
  EXPECT_FALSE(cv::HasCustomOrder(h.theme)) << "a custom order shorter than the bins is dropped";
  EXPECT_EQ(cv::GetLegendOrder(h.theme), 2);
  cv::SetAscending(h.theme, 1);
  EXPECT_EQ(cv::LegendPositionToRange(h.theme, 0), 1);
  EXPECT_EQ(cv::LegendPositionToRange(h.theme, 3), 0);
  cv::SetAscending(h.theme, 0);
  EXPECT_EQ(cv::LegendPositionToRange(h.theme, 0), 3);
  cv::SetBinShown(h.theme, 1, 1);
  cv::SetBinShown(h.theme, 0, 1);
  int last = -1;
  EXPECT_EQ(cv::CountBinsInUse(h.theme, &last), 2);
  EXPECT_EQ(last, 3);
  cv::SetLegendTitle(h.theme, "T", 1);
  EXPECT_TRUE(cv::HasCustomLegendText(h.theme));
  cv::ClearCustomLegendText(h.theme);
  EXPECT_FALSE(cv::HasCustomLegendText(h.theme));
}

}  // namespace
