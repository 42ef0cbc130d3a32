// Legend order: positions and bins both ways for every theme type and order (the bin of a
// position is the theme record's; the position of a bin is checked as its inverse), the custom
// order of individual values, and the smallest and largest range bound.
#include <gtest/gtest.h>

#include "themes/legend_order.h"
#include "themes/theme_record.h"
#include "foundation/value.h"

namespace {

// Owns one theme for the length of a test: the constructor makes a ranges theme and sizes it to
// the given number of bins, and the destructor frees it through the address of the pointer. The
// tests then change the type, flags and order list on the record directly.
struct LegendOrderTheme {
  cv::ThemeRecord *theme = nullptr;
  explicit LegendOrderTheme(int ranges) {
    theme = cv::NewRangesTheme();
    EXPECT_NE(theme, nullptr);
    EXPECT_EQ(cv::ResizeThemeBins(theme, ranges), 1);
  }
  ~LegendOrderTheme() { cv::FreeThemeHandle(&theme); }
};

TEST(LegendOrder, PositionsAndBinsByTypeAndOrder) {
  LegendOrderTheme t(4);
  // Charts count their expressions (only the count is read here).
  const std::int16_t exprCount = t.theme->exprCount;
  // Set without filling any expressions, so the count made with the theme is saved first and put
  // back before the destructor frees the record.
  t.theme->exprCount = 3;
  struct Case {
    int type;
    bool ascending;
    // The length of the list also sets how many positions are checked. Ranges and values end with
    // bin 0, pies and bars stop at the three expressions, graduated themes list six bins although
    // the theme has four ranges, and grids count from 0.
    std::vector<int> bins;   // the bin at positions 0, 1, ...
  } cases[] = {
      {cv::kThemeRanges, true, {1, 2, 3, 4, 0}},
      {cv::kThemeRanges, false, {4, 3, 2, 1, 0}},
      {cv::kThemeValues, false, {4, 3, 2, 1, 0}},
      {cv::kThemePie, true, {1, 2, 3}},
      {cv::kThemeBar, false, {3, 2, 1}},
      {cv::kThemeGraduated, true, {1, 2, 3, 4, 5, 6}},
      {cv::kThemeGraduated, false, {6, 5, 4, 3, 2, 1}},
      {cv::kThemeGrid, true, {0, 1, 2, 3}},
      {cv::kThemeGrid, false, {3, 2, 1, 0}},
  };
  for (const Case &c : cases) {
    t.theme->themeType = static_cast<std::uint8_t>(c.type);
    // One record serves all the cases, so the flag is set or cleared each time; otherwise an
    // ascending case would leak into the next one.
    if (c.ascending) t.theme->rangeFlags |= cv::kRangeAscending;
    else t.theme->rangeFlags &= ~cv::kRangeAscending;
    for (std::size_t p = 0; p < c.bins.size(); ++p) {
      EXPECT_EQ(cv::LegendPositionToRange(t.theme, static_cast<int>(p)), c.bins[p])
          << "type " << c.type << " ascending " << c.ascending << " position " << p;
      // For descending ranges, position 1 gives bin 3, and bin 3 must give position 1 again.
      EXPECT_EQ(cv::RangeToLegendPosition(t.theme, c.bins[p]), static_cast<int>(p))
          << "type " << c.type << " ascending " << c.ascending << " bin " << c.bins[p];
    }
  }
  // A density theme has no order to map, so both directions give 0. Asking for 3 tells that apart
  // from an argument handed straight back.
  t.theme->themeType = cv::kThemeDensity;
  EXPECT_EQ(cv::LegendPositionToRange(t.theme, 3), 0);
  EXPECT_EQ(cv::RangeToLegendPosition(t.theme, 3), 0);
  t.theme->exprCount = exprCount;
  t.theme->themeType = cv::kThemeRanges;
}

TEST(LegendOrder, CustomOrderOfIndividualValues) {
  LegendOrderTheme t(3);
  t.theme->themeType = cv::kThemeValues;
  t.theme->rangeFlags |= cv::kRangeAscending;
  t.theme->customOrder = 1;
  EXPECT_TRUE(cv::IsOrderListEmpty(t.theme));
  EXPECT_EQ(cv::LegendPositionToRange(t.theme, 0), 1) << "an empty list: the ranges order";
  // The list differs from the ascending order 1, 2, 3, 0, so position 0 giving 3 and bin 2 sitting
  // at position 2 can only come from the list.
  for (int bin : {3, 1, 2, 0}) ASSERT_EQ(cv::AppendCustomOrder(t.theme, bin), 1);
  EXPECT_FALSE(cv::IsOrderListEmpty(t.theme));
  EXPECT_EQ(cv::LegendPositionToRange(t.theme, 0), 3);
  EXPECT_EQ(cv::LegendPositionToRange(t.theme, 3), 0);
  EXPECT_EQ(cv::LegendPositionToRange(t.theme, 7), 0) << "past the list";
  EXPECT_EQ(cv::RangeToLegendPosition(t.theme, 2), 2);
  EXPECT_EQ(cv::RangeToLegendPosition(t.theme, 9), 4) << "not listed: the list's length";
  EXPECT_EQ(cv::GetOrderEntry(t.theme, 1), 1);
  // Entries count from 0, so with four entries index 4 is the first one past the end.
  EXPECT_EQ(cv::GetOrderEntry(t.theme, 4), 0);
  EXPECT_EQ(cv::FindOrderEntry(t.theme, 0), 3);
  // Ranges ignore the list.
  t.theme->themeType = cv::kThemeRanges;
  // The list is still filled and customOrder still set: were they used here, position 0 would give
  // 3 and bin 3 would give 0.
  EXPECT_EQ(cv::LegendPositionToRange(t.theme, 0), 1);
  EXPECT_EQ(cv::RangeToLegendPosition(t.theme, 3), 2);
}

TEST(LegendOrder, SmallestAndLargestBoundKeepTheValuesKind) {
  LegendOrderTheme t(2);
  cv::Value a{}, b{}, c{};
  // The bounds are all negative, so a search for the largest that started from 0 would give 0
  // instead of -1.
  cv::MakeValue(&a, cv::kTagFloat, -10.0);
  cv::MakeValue(&b, cv::kTagFloat, -5.0);
  cv::MakeValue(&c, cv::kTagFloat, -1.0);
  ASSERT_EQ(cv::SetBinBounds(t.theme, 1, &a, &b), 1);
  ASSERT_EQ(cv::SetBinBounds(t.theme, 2, &b, &c), 1);
  cv::Value out{};
  ASSERT_EQ(cv::LargestRangeBound(t.theme, &out), 1);
  double d = 0;
  ASSERT_EQ(cv::ValueToDouble(&out, &d), 1);
  EXPECT_EQ(d, -1);
  cv::FreeValue(&out);
  ASSERT_EQ(cv::SmallestRangeBound(t.theme, &out), 1);
  ASSERT_EQ(cv::ValueToDouble(&out, &d), 1);
  EXPECT_EQ(d, -10);
  cv::FreeValue(&out);
  // Dates come back as dates.
  cv::DateRec d1{2001, 3, 4}, d2{1999, 12, 31}, d3{2020, 1, 1};
  cv::Value v1{}, v2{}, v3{};
  cv::MakeValue(&v1, cv::kTagDate, &d1);
  cv::MakeValue(&v2, cv::kTagDate, &d2);
  cv::MakeValue(&v3, cv::kTagDate, &d3);
  ASSERT_EQ(cv::SetBinBounds(t.theme, 1, &v1, &v3), 1);
  ASSERT_EQ(cv::SetBinBounds(t.theme, 2, &v2, &v1), 1);
  ASSERT_EQ(cv::SmallestRangeBound(t.theme, &out), 1);
  ASSERT_EQ(out.tag, cv::kTagDate);
  EXPECT_EQ(out.u.date.year, 1999);
  EXPECT_EQ(out.u.date.month, 12);
  EXPECT_EQ(out.u.date.day, 31);
  cv::FreeValue(&out);
  ASSERT_EQ(cv::LargestRangeBound(t.theme, &out), 1);
  EXPECT_EQ(out.u.date.year, 2020);
  cv::FreeValue(&out);
  LegendOrderTheme empty(2);
  // With its ranges freed the theme has no bound to report, and the call returns 0.
  cv::FreeThemeRanges(empty.theme);
  EXPECT_EQ(cv::LargestRangeBound(empty.theme, &out), 0);
  for (cv::Value *v : {&a, &b, &c, &v1, &v2, &v3}) cv::FreeValue(v);
}

}  // namespace
