// Bin lookup and order: which bin holds a value (the last range holds its maximum, the
// others do not), single-value bins, unsorted individual values found linearly, bounds
// entered the wrong way round, and the rows that take part in no bin.
#include <gtest/gtest.h>

#include "themes/theme_bins.h"

namespace {

// Owns the theme for one test. The destructor frees it even when a failed ASSERT leaves the test
// early; a copy of the holder would free the same theme twice.
struct ThemeBinsTestHolder {
  cv::ThemeRecord *theme = nullptr;
  explicit ThemeBinsTestHolder(cv::ThemeRecord *t) : theme(t) {}
  ~ThemeBinsTestHolder() { cv::FreeThemeHandle(&theme); }
};

cv::Value ThemeBinsTestNumber(double d) {
  cv::Value v{};
  cv::MakeValue(&v, cv::kTagFloat, d);
  return v;
}

// ASSERT needs a function that returns void, and a failure here leaves only this helper: the
// calling test goes on.
void ThemeBinsTestRange(cv::ThemeRecord *theme, int i, double low, double high) {
  cv::Value a = ThemeBinsTestNumber(low), b = ThemeBinsTestNumber(high);
  ASSERT_TRUE(cv::SetBinBounds(theme, i, &a, &b));
}

TEST(ThemeBins, RangesHoldTheirMinimumAndTheLastItsMaximum) {
  ThemeBinsTestHolder h(cv::NewRangesTheme());
  ASSERT_TRUE(cv::ResizeThemeBins(h.theme, 3));
  ThemeBinsTestRange(h.theme, 1, 0, 10);
  ThemeBinsTestRange(h.theme, 2, 10, 20);
  ThemeBinsTestRange(h.theme, 3, 20, 30);
  // A shared bound belongs to the upper bin: 10 ends bin 1 and starts bin 2, so it is found in 2.
  // 30 ends the last bin and stays in 3, while 30.5 and -1 lie outside and give 0.
  struct Case {
    double value;
    int bin;
  } cases[] = {{0, 1}, {5, 1}, {10, 2}, {19.999, 2}, {20, 3}, {30, 3}, {30.5, 0}, {-1, 0}};
  for (const Case &c : cases) {
    cv::Value v = ThemeBinsTestNumber(c.value);
    EXPECT_EQ(cv::FindThemeBin(h.theme, &v), c.bin) << c.value;
    // The search run directly on the bins must agree with the one made through the theme.
    EXPECT_EQ(cv::FindThemeRange(h.theme->bins, 3, &v, 1), c.bin) << "linear " << c.value;
  }
}

TEST(ThemeBins, SingleValuesSortedAndUnsorted) {
  ThemeBinsTestHolder h(cv::NewValuesTheme());
  ASSERT_TRUE(cv::ResizeThemeBins(h.theme, 3));
  // Entered out of order and not computed from data: only a linear search finds them all.
  ASSERT_TRUE(cv::SetBinRangeNumber(h.theme, 1, 9));
  ASSERT_TRUE(cv::SetBinRangeNumber(h.theme, 2, 5));
  ASSERT_TRUE(cv::SetBinRangeNumber(h.theme, 3, 7));
  h.theme->autoRanges = 0;
  for (double d : {9.0, 5.0, 7.0}) {
    cv::Value v = ThemeBinsTestNumber(d);
    EXPECT_NE(cv::FindThemeBin(h.theme, &v), 0) << d;
  }
  cv::Value six = ThemeBinsTestNumber(6);
  // 6 lies between the entered 5 and 7, but single-value bins do not cover the gap, so the answer
  // is 0.
  EXPECT_EQ(cv::FindThemeBin(h.theme, &six), 0);
  // Sorting turns 9, 5, 7 into 5, 7, 9, which puts 7 in bin 2. It comes before autoRanges is set
  // again, because bins out of order need the linear search.
  cv::SortThemeRanges(h.theme);
  h.theme->autoRanges = 1;
  cv::Value seven = ThemeBinsTestNumber(7);
  EXPECT_EQ(cv::FindThemeBin(h.theme, &seven), 2);
}

TEST(ThemeBins, SortPutsBoundsInOrderAndKeepsBinZeroFirst) {
  ThemeBinsTestHolder h(cv::NewRangesTheme());
  ASSERT_TRUE(cv::ResizeThemeBins(h.theme, 2));
  // The bounds are reversed: sorting has to swap them to 10 and 20 and also move the bin behind 0
  // to 5, from 1 to 2.
  ThemeBinsTestRange(h.theme, 1, 20, 10);
  ThemeBinsTestRange(h.theme, 2, 0, 5);
  cv::SetThemeRangeLabel(h.theme, 0, "rest", 1);
  cv::SetThemeRangeLabel(h.theme, 1, "upper", 1);
  cv::SortThemeRanges(h.theme);
  double low = 0, high = 0;
  ASSERT_TRUE(cv::GetBinBounds(h.theme, 2, &low, &high));
  EXPECT_EQ(low, 10);
  EXPECT_EQ(high, 20);
  EXPECT_STREQ(cv::GetThemeRangeLabel(h.theme, 2, nullptr), "upper") << "a bin moves with its label";
  EXPECT_STREQ(cv::GetThemeRangeLabel(h.theme, 0, nullptr), "rest");
}

TEST(ThemeBins, EmptyDatesTimesAndTheIgnoreValueTakeNoPart) {
  ThemeBinsTestHolder h(cv::NewRangesTheme());
  cv::Value emptyDate{};
  emptyDate.tag = cv::kTagDate;
  // A day of 0 makes the date count as empty although its year and month are set.
  emptyDate.u.date = {2020, 3, 0};
  cv::Value date{};
  date.tag = cv::kTagDate;
  date.u.date = {2020, 3, 4};
  cv::Value emptyTime{};
  emptyTime.tag = cv::kTagTime;
  emptyTime.u.time.hour = -1;
  cv::Value zero = ThemeBinsTestNumber(0);
  EXPECT_FALSE(cv::ThemeValueQualifies(h.theme, &emptyDate));
  EXPECT_TRUE(cv::ThemeValueQualifies(h.theme, &date));
  EXPECT_FALSE(cv::ThemeValueQualifies(h.theme, &emptyTime));
  EXPECT_TRUE(cv::ThemeValueQualifies(h.theme, &zero));
  // Zero qualified just above, so only the ignore value can exclude it now.
  ASSERT_TRUE(cv::SetIgnoreNumber(h.theme, 1, 0));
  EXPECT_FALSE(cv::ThemeValueQualifies(h.theme, &zero));
  cv::Value one = ThemeBinsTestNumber(1);
  EXPECT_TRUE(cv::ThemeValueQualifies(h.theme, &one));
  // The selection the theme was made from limits its rows.
  ASSERT_TRUE(cv::RowIdListCreate(&h.theme->selectionRows));
  ASSERT_TRUE(cv::RowIdListAdd(&h.theme->selectionRows, 4));
  EXPECT_TRUE(cv::ThemeRowQualifies(h.theme, 4, nullptr));
  EXPECT_FALSE(cv::ThemeRowQualifies(h.theme, 5, nullptr));
}

}  // namespace
