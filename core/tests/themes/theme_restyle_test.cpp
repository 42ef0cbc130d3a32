// Restyling by ranges themes, on the world's countries: each country drawn with the styles
// the themes resolve for it, then the pixel at its centroid compared with the colour of the
// bin its value falls in (worked out here from the bounds, not by the theme's lookup).
// Also rows without a value, and two themes combined with and without Style Replace.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "tables/map_file/map_file.h"
#include "language/expressions/name_binding.h"
#include "render/object_drawing.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "platform/graphics/graphics.h"
#include "tables/rows/row_fetch.h"
#include "render/style_clause.h"
#include "test_support.h"
#include "themes/theme_drawing.h"
#include "themes/theme_record.h"
#include "foundation/value.h"

namespace {

constexpr std::uint32_t kRestyleColours[5] = {0xF0E0A0, 0xA0D0F0, 0x60A060, 0xD06030, 0x8040A0};

class ThemeRestyle : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::ClearErrors();
    const std::string path = cvtest::FixturePath("world/countries.tab");
    ASSERT_EQ(cv::RunStatementQuiet(("Open Table \"" + path + "\" As restyled").c_str(), 0), 1);
    table = cv::FindTable("restyled");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(cv::GetTableCoordSys(table, &tableCs), 1);
    display = tableCs;
    cv::IntRect dev{0, 0, kWidth, kHeight};
    cv::DblRect view{-180, -90, 180, 90};
    cv::CopyCoordSysCentred(&display, &tableCs, &view);
    cv::SetDisplayCoordSys(&display, &dev, &view);
    cv::InitCoordTransform(&ctx, &display, &tableCs);
  }
  void TearDown() override {
    for (cv::ThemeRecord *&t : themes) cv::FreeThemeHandle(&t);
    cv::CloseAllTables();
    cv::ClearErrors();
  }

  // A ranges theme of regions over an expression of the table, with the bounds given
  // (bins 1..n: bounds[i - 1] up to bounds[i]) in the colours above.
  cv::ThemeRecord *RangesTheme(const char *expression, const std::vector<double> &bounds) {
    cv::ThemeRecord *t = cv::NewRangesTheme();
    themes.push_back(t);
    const int n = static_cast<int>(bounds.size()) - 1;
    EXPECT_EQ(cv::ResizeThemeBins(t, n), 1);
    cv::MemHandle code = cv::ParseExpressionText(expression, 0);
    EXPECT_NE(code, nullptr) << expression;
    EXPECT_EQ(cv::ResolveExpressionNames(0, nullptr, &code), 1);
    EXPECT_EQ(cv::SetThemeExpr(t, 0, code, expression), 1);
    t->objectKind = 3;
    t->applyWhat = cv::kApplyAll;
    t->useWhat = 0;
    t->styleReplace = 1;
    t->baseTable = table;
    for (int i = 1; i <= n; ++i) {
      cv::Value lo{}, hi{};
      cv::MakeValue(&lo, cv::kTagFloat, bounds[static_cast<std::size_t>(i - 1)]);
      cv::MakeValue(&hi, cv::kTagFloat, bounds[static_cast<std::size_t>(i)]);
      EXPECT_EQ(cv::SetBinBounds(t, i, &lo, &hi), 1);
      t->bins[i].styles.brush = cv::BrushStyle{2, kRestyleColours[(i - 1) % 5], 0xFFFFFF, 1};
      t->bins[i].styles.borderPen = cv::PenStyle{1, 1, 0, 0};   // no outline over narrow countries
      t->bins[i].binFlags |= cv::kBinBrushSet | cv::kBinBorderPenSet;
    }
    t->bins[0].styles.borderPen = cv::PenStyle{1, 1, 0, 0};
    t->bins[0].styles.brush = cv::BrushStyle{2, 0x404040, 0xFFFFFF, 1};
    return t;
  }

  // Draws every row with the styles resolved through the themes (a paint of its own);
  // answers the rows drawn.
  int DrawRows(cv::FwObject target, cv::ThemeRestyle restyle) {
    cv::RowCursor cursor;
    if (!cv::RowCursorOpen(&cursor, table)) return -1;
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    cv::NewObject(&h, &o, cv::kObjPoint, 0);
    int drawn = 0;
    while (cv::RowCursorNext(&cursor, 1, o)) {
      cv::StyleSet styles = cv::InitialStyles();
      cv::GetObjectBorderPen(o, &styles.borderPen);
      styles.borderPen = cv::PenStyle{1, 1, 0, 0};   // no outlines: the fills meet
      styles.brush = cv::BrushStyle{2, 0xFFFFFF, 0xFFFFFF, 1};
      if (!cv::ResolveThemeStyles(restyle, o, &styles)) continue;
      drawn += cv::DrawObject(target, o, &ctx, &styles, 0, 0, 0, 0) ? 1 : 0;
    }
    cv::FreeObject(&h);
    cv::RowCursorClose(&cursor);
    cv::FreeRegionScratch();
    return drawn;
  }

  // Rows whose centroid lies inside the row's own region and no other one, with the pixel
  // there and the row's value of an expression.
  struct Sample {
    std::int32_t row;
    int x, y;
    double value;
    bool hasValue;
  };
  std::vector<Sample> Samples(const char *expression) {
    std::vector<Sample> out;
    std::vector<cv::ObjectHandle> objects;
    cv::RowCursor cursor;
    if (!cv::RowCursorOpen(&cursor, table)) return out;
    for (;;) {
      cv::ObjectHandle h = nullptr;
      cv::ObjectRecord *o = nullptr;
      cv::NewObject(&h, &o, cv::kObjPoint, 0);
      if (!cv::RowCursorNext(&cursor, 1, o)) {
        cv::FreeObject(&h);
        break;
      }
      objects.push_back(h);
    }
    cv::RowCursorClose(&cursor);
    cv::MemHandle code = cv::ParseExpressionText(expression, 0);
    cv::ResolveExpressionNames(0, nullptr, &code);
    for (cv::ObjectHandle h : objects) {
      const cv::ObjectRecord *o = cv::LockObject(h);
      cv::IntPoint c{};
      if (!cv::GetObjectCentroid(o, &c) || !cv::IsPointInObject(&c, o)) continue;
      int holders = 0;
      for (cv::ObjectHandle other : objects) holders += cv::IsPointInObject(&c, cv::LockObject(other)) ? 1 : 0;
      if (holders != 1) continue;
      cv::IntPoint d{};
      cv::WorldToDisplayPoints(&c, &d, &ctx, 1);
      // Far enough from the edges of the picture and of the region for a pixel to tell.
      cv::IntRect box{};
      cv::WorldToDisplayRect(&o->mbr, &box, &ctx);
      if (std::abs(box.x2 - box.x1) < 6 || std::abs(box.y2 - box.y1) < 6) continue;
      if (d.x < 2 || d.y < 2 || d.x >= kWidth - 2 || d.y >= kHeight - 2) continue;
      Sample s{static_cast<std::int32_t>(o->rowId), d.x, d.y, 0, false};
      cv::FetchRowById(table, s.row);
      cv::Value v{};
      if (cv::EvaluateExpression(static_cast<const cv::ExpressionCode *>(code), &v) && cv::IsNumberTag(v.tag)) {
        s.hasValue = cv::ValueToDouble(&v, &s.value) == 1;
      } else if (v.tag == cv::kTagDate) {
        s.hasValue = v.u.date.month != 0;
      }
      cv::FreeValue(&v);
      cv::ClearErrors();
      // Every pixel of a 3 x 3 block inside: no edge passes through.
      bool clean = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          cv::IntPoint p{d.x + dx, d.y + dy}, w{};
          cv::DisplayToWorldPoints(&p, &w, &ctx, 1);
          if (!cv::IsPointInObject(&w, o)) clean = false;
        }
      if (clean) out.push_back(s);
    }
    ffree2(&code);
    for (cv::ObjectHandle &h : objects) cv::FreeObject(&h);
    return out;
  }

  static constexpr int kWidth = 720, kHeight = 360;
  cv::TableRecord *table = nullptr;
  cv::CoordSys tableCs{}, display{};
  cv::DisplayContext ctx{};
  std::vector<cv::ThemeRecord *> themes;
};

// The bin a value falls in: the range holding its minimum, the last range also its
// maximum; 0 for a value outside every range.
int ExpectedRestyleBin(const std::vector<double> &bounds, double v) {
  const int n = static_cast<int>(bounds.size()) - 1;
  for (int i = 1; i <= n; ++i) {
    const double lo = bounds[static_cast<std::size_t>(i - 1)], hi = bounds[static_cast<std::size_t>(i)];
    if (v >= lo && (v < hi || (i == n && v == hi))) return i;
  }
  return 0;
}

TEST_F(ThemeRestyle, EachCountryTakesTheColourOfItsRange) {
  const std::vector<double> bounds = {0, 8, 25, 80, 300, 1500};
  cv::ThemeRestyle restyle;
  restyle.table = table;
  restyle.themes.push_back(RangesTheme("restyled.area_deg", bounds));
  cv::FwObject target = cv::CreateImageDrawTarget(kWidth, kHeight);
  cv::ClearDrawTarget(target, 0xFFFFFF);
  EXPECT_EQ(DrawRows(target, restyle), 177) << "every country has an area";
  const std::vector<Sample> samples = Samples("restyled.area_deg");
  ASSERT_GT(samples.size(), 60u);
  int seen[6] = {};
  for (const Sample &s : samples) {
    ASSERT_TRUE(s.hasValue);
    const int bin = ExpectedRestyleBin(bounds, s.value);
    ++seen[bin];
    const std::uint32_t expected = bin == 0 ? 0x404040 : kRestyleColours[bin - 1];
    EXPECT_EQ(cv::GetDrawPixel(target, s.x, s.y), expected) << "row " << s.row << " value " << s.value;
  }
  for (int bin = 1; bin <= 5; ++bin) EXPECT_GT(seen[bin], 0) << "the sample reaches every range: " << bin;
  EXPECT_GT(seen[0], 0) << "and the other values (above 1500)";
  cv::DestroyDrawTarget(target);
}

TEST_F(ThemeRestyle, RowsWithoutAValueAreNotDrawn) {
  // The founding date as a day count: three countries have none.
  cv::ThemeRecord *t = RangesTheme("restyled.founded", {0, 1e9});
  cv::Value lo{}, hi{};
  cv::DateRec a{1900, 1, 1}, b{2100, 1, 1};
  cv::MakeValue(&lo, cv::kTagDate, &a);
  cv::MakeValue(&hi, cv::kTagDate, &b);
  ASSERT_EQ(cv::SetBinBounds(t, 1, &lo, &hi), 1);
  cv::ThemeRestyle restyle;
  restyle.table = table;
  restyle.themes.push_back(t);
  cv::FwObject target = cv::CreateImageDrawTarget(kWidth, kHeight);
  cv::ClearDrawTarget(target, 0xFFFFFF);
  EXPECT_EQ(DrawRows(target, restyle), 174);
  int white = 0, coloured = 0;
  for (const Sample &s : Samples("restyled.founded")) {
    const std::uint32_t p = cv::GetDrawPixel(target, s.x, s.y);
    if (s.hasValue) {
      EXPECT_EQ(p, kRestyleColours[0]) << s.row;
      ++coloured;
    } else {
      EXPECT_EQ(p, 0xFFFFFFu) << "row " << s.row << " has no date and is left out";
      ++white;
    }
  }
  EXPECT_GT(coloured, 50);
  cv::DestroyDrawTarget(target);
}

TEST_F(ThemeRestyle, TwoThemesCombineOrResetToTheBaseStyle) {
  // The lower theme colours every country by area; the upper one only those above 100
  // square degrees (by its row filter), in green.
  cv::ThemeRecord *lower = RangesTheme("restyled.area_deg", {0, 1e6});
  cv::ThemeRecord *upper = RangesTheme("restyled.area_deg", {100, 1e6});
  upper->bins[1].styles.brush = cv::BrushStyle{2, 0x00FF00, 0xFFFFFF, 1};
  cv::ThemeRestyle restyle;
  restyle.table = table;
  restyle.themes = {lower, upper};
  const std::vector<Sample> samples = Samples("restyled.area_deg");
  // Style Replace off: rows the upper theme leaves alone keep the lower theme's colour.
  upper->styleReplace = 0;
  ASSERT_EQ(cv::RowIdListCreate(&upper->selectionRows), 1);
  for (const Sample &s : samples)
    if (s.value > 100) cv::RowIdListAdd(&upper->selectionRows, s.row);
  cv::FwObject target = cv::CreateImageDrawTarget(kWidth, kHeight);
  cv::ClearDrawTarget(target, 0xFFFFFF);
  EXPECT_EQ(DrawRows(target, restyle), 177);
  int large = 0, small = 0;
  for (const Sample &s : samples) {
    const std::uint32_t p = cv::GetDrawPixel(target, s.x, s.y);
    if (s.value > 100) {
      EXPECT_EQ(p, 0x00FF00u) << s.row;
      ++large;
    } else {
      EXPECT_EQ(p, kRestyleColours[0]) << s.row;
      ++small;
    }
  }
  EXPECT_GT(large, 5);
  EXPECT_GT(small, 5);
  // Style Replace on: the rows the upper theme does not style go back to the base style.
  upper->styleReplace = 1;
  cv::ClearDrawTarget(target, 0xFFFFFF);
  EXPECT_EQ(DrawRows(target, restyle), 177);
  for (const Sample &s : samples)
    EXPECT_EQ(cv::GetDrawPixel(target, s.x, s.y), s.value > 100 ? 0x00FF00u : 0xFFFFFFu) << s.row;
  cv::DestroyDrawTarget(target);
}

}  // namespace
