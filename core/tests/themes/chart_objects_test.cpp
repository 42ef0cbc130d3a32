// Chart and graduated symbol objects: sizes by graduation, graduated symbols clamped and
// negative values, pie wedges (angles, order, half pies, clockwise pies), bars, the order
// of drawing by area, and what pies and bars put on a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "themes/chart_objects.h"
#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "platform/graphics/graphics.h"
#include "render/fonts.h"
#include "themes/theme_record.h"

namespace {

// A 200 x 200 pixel display of a unit plane; the world point under a pixel.
struct ChartTestDisplay {
  cv::CoordSys plane{}, display{};
  cv::DisplayContext ctx{};
  ChartTestDisplay() {
    cv::SetUnitNonEarthCoordSys(&plane);
    display = plane;
    cv::IntRect dev{0, 0, 200, 200};
    cv::DblRect view{0, 0, 100, 100};
    cv::SetDisplayCoordSys(&display, &dev, &view);
    cv::InitCoordTransform(&ctx, &display, &plane);
  }
  cv::IntPoint World(int x, int y) const {
    cv::IntPoint d{x, y}, w{};
    cv::DisplayToWorldPoints(&d, &w, &ctx, 1);
    return w;
  }
};

struct ChartTestTheme {
  cv::ThemeRecord *theme = nullptr;
  ChartTestTheme(int type, int exprs) {
    theme = cv::NewThemeOfType(type);
    EXPECT_NE(theme, nullptr);
    if (exprs > 0) {
      EXPECT_EQ(cv::SetChartExprCount(theme, exprs), 1);
    }
  }
  ~ChartTestTheme() { cv::FreeThemeHandle(&theme); }
};

TEST(ChartObjects, GraduatedSymbolSizesByMethod) {
  ChartTestTheme t(cv::kThemeGraduated, 0);
  t.theme->graduatedSymbol.code = 34;
  t.theme->graduatedSymbol.kind = cv::kSymbolVector;
  t.theme->graduatedSymbol.pointSize = 24;
  t.theme->graduatedMaxValue = 100;
  struct Case {
    int method;
    double value;
    int size;
  } cases[] = {
      {0, 50, 16},    // 24 x 0.5^0.571
      {16, 50, 12},   // 24 x 0.5
      {32, 50, 19},   // 24 x 2^log10(0.5)
      {0, 100, 24},
      {16, 4, 2},     // a computed 1 becomes 2
      {16, 250, 48},  // 60 is held at 48
  };
  const cv::IntPoint at{5, 5};
  for (const Case &c : cases) {
    t.theme->graduationMethod = static_cast<std::uint8_t>(c.method);
    cv::ChartObject o;
    ASSERT_EQ(cv::BuildGraduatedSymbol(t.theme, c.value, &at, &o), 1);
    EXPECT_EQ(o.kind, cv::kChartPointSymbol);
    EXPECT_EQ(o.symbol.code, 34);
    EXPECT_EQ(o.symbol.pointSize, c.size) << c.method << " " << c.value;
  }
  // A symbol larger than 48 keeps its own size as the limit.
  t.theme->graduatedSymbol.pointSize = 60;
  cv::ChartObject big;
  ASSERT_EQ(cv::BuildGraduatedSymbol(t.theme, 100, &at, &big), 1);
  EXPECT_EQ(big.symbol.pointSize, 60);
  // Negative values: a small dot without the negative symbol, the negative symbol with it.
  cv::ChartObject neg;
  ASSERT_EQ(cv::BuildGraduatedSymbol(t.theme, -50, &at, &neg), 1);
  EXPECT_EQ(neg.symbol.code, 54);
  EXPECT_EQ(neg.symbol.pointSize, 2);
  EXPECT_EQ(neg.symbol.color, 0u);
  t.theme->inflectSymbol = t.theme->graduatedSymbol;
  t.theme->inflectSymbol.code = 36;
  t.theme->inflectSymbol.color = 0xFF0000;
  t.theme->rangeFlags |= cv::kRangeInflectNegative;
  ASSERT_EQ(cv::BuildGraduatedSymbol(t.theme, -50, &at, &neg), 1);
  EXPECT_EQ(neg.symbol.code, 36);
  EXPECT_EQ(neg.symbol.color, 0xFF0000u);
  EXPECT_GT(neg.symbol.pointSize, 2);
}

TEST(ChartObjects, PieAndBarSizes) {
  ChartTestTheme t(cv::kThemePie, 2);
  t.theme->maxSizePixels = 40;
  t.theme->graduatedMaxValue = 100;
  t.theme->chartFlags &= ~cv::kChartGraduationMask;
  EXPECT_EQ(cv::ThemeSizeForValue(t.theme, 2, 30, 30), 20) << "fixed size: half the largest";
  t.theme->chartFlags |= 0x80;
  t.theme->graduationMethod = 16;
  EXPECT_EQ(cv::ThemeSizeForValue(t.theme, 2, 50, 50), 10);
  t.theme->graduationMethod = 32;
  EXPECT_EQ(cv::ThemeSizeForValue(t.theme, 2, 1, 1), 0) << "LOG: nothing up to 1";
  EXPECT_EQ(cv::ThemeSizeForValue(t.theme, 2, 100, 100), 20);
  EXPECT_NEAR(cv::LogAtLeast(0.5), std::log10(1.1), 1e-12);
  // Bars without graduation share the full size by the row's total.
  t.theme->chartFlags &= ~cv::kChartGraduationMask;
  EXPECT_EQ(cv::ThemeSizeForValue(t.theme, 1, 40, 10), 10);
  EXPECT_EQ(cv::ThemeSizeForValue(t.theme, 1, 0, 10), 0);
  // Graduated bars keep the sign of a negative value.
  t.theme->chartFlags |= 0x80;
  t.theme->graduationMethod = 16;
  EXPECT_EQ(cv::ThemeSizeForValue(t.theme, 1, 0, -50), -20);
}

// A value for the full size of 0 or less has nothing to measure against: graduated pies
// and bars get no size by any method, while a fixed pie keeps its half of the full size.
TEST(ChartObjects, NoSizeAgainstAFullSizeValueOfZeroOrLess) {
  const struct {
    int type, kind, method;
    double atValue;
  } cases[] = {
      {cv::kThemePie, 2, 0, 0},  {cv::kThemePie, 2, 16, 0},  {cv::kThemePie, 2, 32, 0},
      {cv::kThemePie, 2, 0, -5}, {cv::kThemePie, 2, 16, -5}, {cv::kThemePie, 2, 32, -5},
      {cv::kThemeBar, 1, 0, 0},  {cv::kThemeBar, 1, 16, 0},  {cv::kThemeBar, 1, 32, 0},
      {cv::kThemeBar, 1, 32, -5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.type << " method " << c.method << " at " << c.atValue);
    ChartTestTheme t(c.type, 1);
    t.theme->maxSizePixels = 40;
    t.theme->graduatedMaxValue = c.atValue;
    t.theme->graduationMethod = c.method;
    t.theme->chartFlags = (t.theme->chartFlags & ~cv::kChartGraduationMask) | 0x80;
    for (double value : {0.5, 30.0, 5000.0, -30.0}) EXPECT_EQ(cv::ThemeSizeForValue(t.theme, c.kind, value, value), 0) << value;
  }
  ChartTestTheme fixed(cv::kThemePie, 1);
  fixed.theme->maxSizePixels = 40;
  fixed.theme->graduatedMaxValue = 0;
  fixed.theme->chartFlags &= ~cv::kChartGraduationMask;
  EXPECT_EQ(cv::ThemeSizeForValue(fixed.theme, 2, 30, 30), 20);
}

TEST(ChartObjects, PieWedgesAnglesAndOrder) {
  ChartTestDisplay d;
  const cv::IntPoint c = d.World(100, 100);
  ChartTestTheme t(cv::kThemePie, 3);
  t.theme->maxSizePixels = 60;
  t.theme->chartFlags = 3 | (3 << 2);   // centred both ways, fixed size, counter-clockwise
  t.theme->pieAngle = 0;
  cv::ChartObject o;
  const double one[] = {0, 5, 0};
  ASSERT_EQ(cv::BuildPieObject(t.theme, one, 5, &c, &d.ctx, &o), 1);
  ASSERT_EQ(o.wedges.size(), 3u);
  EXPECT_EQ(o.wedges[2].sweep, 3600) << "the one value makes a full turn, sorted last";
  EXPECT_EQ(o.wedges[2].expr, 1);
  const double three[] = {1, 2, 1};
  ASSERT_EQ(cv::BuildPieObject(t.theme, three, 4, &c, &d.ctx, &o), 1);
  EXPECT_EQ(o.wedges[0].sweep, 900);
  EXPECT_EQ(o.wedges[2].sweep, 1800);
  EXPECT_EQ(o.wedges[2].expr, 1);
  EXPECT_EQ(o.wedges[2].startX, 0);
  EXPECT_EQ(o.wedges[2].startY, 10000) << "the second wedge starts at 90 degrees";
  EXPECT_EQ(o.wedges[2].endX, 0);
  EXPECT_EQ(o.wedges[2].endY, -10000);
  // The box: 60 pixels across about the centroid.
  cv::IntRect box{};
  cv::WorldToDisplayRect(&o.box, &box, &d.ctx);
  EXPECT_NEAR(std::abs(box.x2 - box.x1), 60, 1);
  EXPECT_NEAR(std::abs(box.y2 - box.y1), 60, 1);

  // A half pie placed right of the centroid starts at 270 degrees and runs up to 90.
  t.theme->chartFlags = 2 | (3 << 2) | cv::kChartHalfPie;
  const double two[] = {1, 1, 0};
  ASSERT_EQ(cv::BuildPieObject(t.theme, two, 2, &c, &d.ctx, &o), 1);
  const cv::ChartWedge *first = nullptr;
  for (const cv::ChartWedge &w : o.wedges)
    if (w.expr == 0) first = &w;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->sweep, 900);
  EXPECT_EQ(first->startX, 0);
  EXPECT_EQ(first->startY, -10000);
  EXPECT_EQ(first->endX, 10000);
  // Clockwise: from 90 degrees down to 270.
  t.theme->chartFlags |= cv::kChartClockwise;
  ASSERT_EQ(cv::BuildPieObject(t.theme, two, 2, &c, &d.ctx, &o), 1);
  for (const cv::ChartWedge &w : o.wedges)
    if (w.expr == 0) first = &w;
  EXPECT_EQ(first->sweep, -900);
  EXPECT_EQ(first->startY, 10000);
  EXPECT_EQ(first->endX, 10000);
}

TEST(ChartObjects, LargerObjectsComeFirst) {
  std::vector<cv::ChartObject> list;
  for (int size : {10, 30, 20, 30}) {
    cv::ChartObject o;
    o.kind = cv::kChartPie;
    o.rowId = size;
    o.box = cv::IntRect{0, 0, size, size};
    cv::InsertChartObject(&list, 1, std::move(o));
  }
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].rowId, 30);
  EXPECT_EQ(list[1].rowId, 30);
  EXPECT_EQ(list[2].rowId, 20);
  EXPECT_EQ(list[3].rowId, 10);
  cv::ChartObject last;
  last.rowId = 99;
  cv::InsertChartObject(&list, 0, std::move(last));
  EXPECT_EQ(list.back().rowId, 99) << "unsorted: in row order";
}

TEST(ChartObjects, PiesAndBarsOnAPicture) {
  ChartTestDisplay d;
  const cv::IntPoint c = d.World(60, 100);
  ChartTestTheme pie(cv::kThemePie, 2);
  pie.theme->maxSizePixels = 60;
  pie.theme->chartFlags = 3 | (3 << 2);
  pie.theme->pieAngle = 0;
  const cv::BrushStyle red{2, 0xFF0000, 0xFFFFFF, 1}, blue{2, 0x0000FF, 0xFFFFFF, 1};
  cv::SetExprStyle(pie.theme, 0, &red);
  cv::SetExprStyle(pie.theme, 1, &blue);
  cv::ChartObject o;
  const double halves[] = {1, 1};
  ASSERT_EQ(cv::BuildPieObject(pie.theme, halves, 2, &c, &d.ctx, &o), 1);
  cv::FwObject target = cv::CreateImageDrawTarget(200, 200);
  cv::ClearDrawTarget(target, 0xFFFFFF);
  ASSERT_EQ(cv::DrawChartObject(target, o, &d.ctx, pie.theme), 1);
  EXPECT_EQ(cv::GetDrawPixel(target, 60, 85), 0xFF0000u) << "the first wedge runs over the top";
  EXPECT_EQ(cv::GetDrawPixel(target, 60, 115), 0x0000FFu) << "the second under it";
  EXPECT_EQ(cv::GetDrawPixel(target, 60, 60), 0xFFFFFFu) << "nothing past the radius";

  // Bars standing on the centroid, left one 30 pixels and right one 10 pixels high.
  ChartTestTheme bars(cv::kThemeBar, 2);
  bars.theme->maxSizePixels = 40;
  bars.theme->barWidthPixels = 20;
  bars.theme->chartFlags = 3 | (1 << 2);
  cv::SetExprStyle(bars.theme, 0, &red);
  cv::SetExprStyle(bars.theme, 1, &blue);
  const cv::IntPoint at = d.World(150, 150);
  const double values[] = {30, 10};
  ASSERT_EQ(cv::BuildBarObject(bars.theme, values, 40, &at, &d.ctx, &o), 1);
  ASSERT_EQ(cv::DrawChartObject(target, o, &d.ctx, bars.theme), 1);
  EXPECT_EQ(cv::GetDrawPixel(target, 145, 130), 0xFF0000u);
  EXPECT_EQ(cv::GetDrawPixel(target, 155, 130), 0xFFFFFFu);
  EXPECT_EQ(cv::GetDrawPixel(target, 155, 146), 0x0000FFu);
  EXPECT_EQ(cv::GetDrawPixel(target, 150, 160), 0xFFFFFFu) << "nothing below the base line";
  cv::DestroyDrawTarget(target);
}

// Charts drawn at a display scale (a map in a layout frame at the layout's zoom) take it
// as the symbols, pens and fonts of the map do: a frame at a quarter of the page's size
// shows its charts a quarter as large.
TEST(ChartObjects, ChartsFollowTheDisplayScale) {
  ChartTestDisplay d;
  const cv::IntPoint at = d.World(100, 100);
  struct Case {
    double scale;
    int barsWide, barsHigh, pieAcross;
  } cases[] = {{1.0, 40, 40, 40}, {0.5, 20, 20, 20}, {0.25, 10, 10, 10}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.scale);
    cv::SetDisplayScale(c.scale);
    auto deviceSize = [&](const cv::ChartObject &o, int *w, int *h) {
      const cv::IntPoint corners[2] = {{o.box.x1, o.box.y1}, {o.box.x2, o.box.y2}};
      cv::IntPoint dev[2];
      cv::WorldToDisplayPoints(corners, dev, &d.ctx, 2);
      *w = std::abs(dev[1].x - dev[0].x);
      *h = std::abs(dev[1].y - dev[0].y);
    };
    ChartTestTheme bars(cv::kThemeBar, 2);
    bars.theme->maxSizePixels = 40;
    bars.theme->barWidthPixels = 40;
    bars.theme->graduatedMaxValue = 100;
    bars.theme->graduationMethod = 16;
    bars.theme->chartFlags = 3 | (1 << 2) | 0x80;
    const double values[] = {100, 50};
    cv::ChartObject o;
    ASSERT_EQ(cv::BuildBarObject(bars.theme, values, 150, &at, &d.ctx, &o), 1);
    int w = 0, h = 0;
    deviceSize(o, &w, &h);
    // (within the two pixels of the plane's whole units)
    EXPECT_NEAR(w, c.barsWide, 2);
    EXPECT_NEAR(h, c.barsHigh, 2);
    ChartTestTheme pie(cv::kThemePie, 2);
    pie.theme->maxSizePixels = 40;
    pie.theme->chartFlags = 3 | (3 << 2);
    cv::ChartObject p;
    ASSERT_EQ(cv::BuildPieObject(pie.theme, values, 150, &at, &d.ctx, &p), 1);
    deviceSize(p, &w, &h);
    EXPECT_NEAR(w, c.pieAcross, 2);
  }
  cv::SetDisplayScale(1.0);
}

// On a printer or in an image saved at another resolution than the screen's, charts keep
// the size they have on the screen's paper: a device of twice the screen's resolution
// draws them twice as many pixels across, as it does the map's symbols and fonts.
TEST(ChartObjects, ChartsKeepTheirSizeOnAPrinterOrAnImageOfAnotherResolution) {
  ChartTestDisplay d;
  const cv::IntPoint at = d.World(100, 100);
  const double screen = cv::ScreenResolutionY();
  ASSERT_GT(screen, 0);
  struct Case {
    const char *device;
    bool printer;
    double ratio;
    int across;
  } cases[] = {{"printer at twice the screen", true, 2.0, 80},
               {"printer at three times", true, 3.0, 120},
               {"image at twice the screen", false, 2.0, 80},
               {"image at half the screen", false, 0.5, 20}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.device);
    if (c.printer)
      cv::SetPrinterMetrics(true, screen * c.ratio, screen * c.ratio);
    else
      cv::SetExportDevice(true, screen * c.ratio, screen * c.ratio);
    auto across = [&](const cv::ChartObject &o) {
      const cv::IntPoint corners[2] = {{o.box.x1, o.box.y1}, {o.box.x2, o.box.y2}};
      cv::IntPoint dev[2];
      cv::WorldToDisplayPoints(corners, dev, &d.ctx, 2);
      return std::abs(dev[1].x - dev[0].x);
    };
    const double values[] = {100, 50};
    ChartTestTheme pie(cv::kThemePie, 2);
    pie.theme->maxSizePixels = 40;
    pie.theme->chartFlags = 3 | (3 << 2);
    cv::ChartObject p;
    ASSERT_EQ(cv::BuildPieObject(pie.theme, values, 150, &at, &d.ctx, &p), 1);
    EXPECT_NEAR(across(p), c.across, 2);
    ChartTestTheme bars(cv::kThemeBar, 2);
    bars.theme->maxSizePixels = 40;
    bars.theme->barWidthPixels = 40;
    bars.theme->graduatedMaxValue = 100;
    bars.theme->graduationMethod = 16;
    bars.theme->chartFlags = 3 | (1 << 2) | 0x80;
    cv::ChartObject b;
    ASSERT_EQ(cv::BuildBarObject(bars.theme, values, 150, &at, &d.ctx, &b), 1);
    EXPECT_NEAR(across(b), c.across, 2);
    cv::SetPrinterMetrics(false, 0, 0);
    cv::SetExportDevice(false, 0, 0);
  }
}

}  // namespace

namespace {

// A value far past the At Value sizes a pie beyond any device: it is left out rather than
// drawn through coordinates that overflow.
TEST(ChartObjects, APieLargerThanAnyDeviceIsNotDrawn) {
  ChartTestDisplay d;
  const cv::IntPoint c = d.World(100, 100);
  ChartTestTheme t(cv::kThemePie, 2);
  t.theme->maxSizePixels = 60;
  t.theme->chartFlags = 3 | (3 << 2) | 0x80;
  t.theme->graduationMethod = 16;
  t.theme->graduatedMaxValue = 1;
  const double values[] = {5e11, 5e11};
  cv::ChartObject o;
  ASSERT_EQ(cv::BuildPieObject(t.theme, values, 1e12, &c, &d.ctx, &o), 1);
  EXPECT_GT(cv::ChartObjectArea(o), 1e12);
  cv::FwObject target = cv::CreateImageDrawTarget(200, 200);
  cv::ClearDrawTarget(target, 0xFFFFFF);
  EXPECT_EQ(cv::DrawChartObject(target, o, &d.ctx, t.theme), 0);
  EXPECT_EQ(cv::GetDrawPixel(target, 100, 100), 0xFFFFFFu);
  cv::DestroyDrawTarget(target);
}

}  // namespace

namespace {

// Pies drawn together give the picture of the same pies drawn one by one in their order:
// a grid of pies, some overlapping their neighbours, a small pie over a large one (which
// must stay on top), a pie wholly under a later one, a pie of one value (a whole ellipse)
// and a pie of nothing.
TEST(ChartObjects, PiesDrawnTogetherMatchPiesDrawnOneByOne) {
  ChartTestDisplay d;
  ChartTestTheme t(cv::kThemePie, 3);
  t.theme->maxSizePixels = 22;
  t.theme->chartFlags = 3 | (3 << 2) | cv::kChartClockwise;
  t.theme->pieAngle = 90;
  t.theme->chartBorderPen = cv::PenStyle{1, 2, 0, 0};
  const cv::BrushStyle brushes[3] = {{2, 0xE06040, 0xFFFFFF, 1}, {2, 0x4060E0, 0xFFFFFF, 1}, {2, 0x40C040, 0xFFFFFF, 1}};
  for (int i = 0; i < 3; ++i) cv::SetExprStyle(t.theme, i, &brushes[i]);
  std::vector<cv::ChartObject> pies;
  auto add = [&](int x, int y, std::vector<double> values, int pixels) {
    t.theme->maxSizePixels = static_cast<std::int16_t>(pixels);
    const cv::IntPoint c = d.World(x, y);
    double total = 0;
    for (double v : values) total += v;
    cv::ChartObject o;
    ASSERT_EQ(cv::BuildPieObject(t.theme, values.data(), total, &c, &d.ctx, &o), 1);
    pies.push_back(std::move(o));
  };
  add(100, 100, {3, 1, 2}, 120);   // large, drawn first
  add(100, 100, {1, 1, 1}, 30);    // over its centre
  add(60, 150, {1, 2, 0}, 10);     // wholly under the next one
  add(60, 150, {2, 1, 1}, 40);
  for (int y = 20; y < 190; y += 17)
    for (int x = 15; x < 190; x += 19) add(x, y, {double(x % 7 + 1), double(y % 5 + 1), double((x + y) % 3)}, 22);
  add(180, 180, {0, 4, 0}, 22);    // one value: the whole ellipse
  add(20, 180, {0, 0, 0}, 22);     // nothing to show
  std::vector<const cv::ChartObject *> pointers;
  for (const cv::ChartObject &o : pies) pointers.push_back(&o);

  cv::FwObject one = cv::CreateImageDrawTarget(200, 200), together = cv::CreateImageDrawTarget(200, 200);
  cv::ClearDrawTarget(one, 0xFFFFFF);
  cv::ClearDrawTarget(together, 0xFFFFFF);
  int drawnOne = 0;
  for (const cv::ChartObject &o : pies) drawnOne += cv::DrawChartObject(one, o, &d.ctx, t.theme);
  EXPECT_EQ(cv::DrawPieCharts(together, pointers.data(), static_cast<int>(pointers.size()), &d.ctx, t.theme), drawnOne);
  long differing = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) differing += cv::GetDrawPixel(one, x, y) != cv::GetDrawPixel(together, x, y);
  // Smoothed edges where two fills meet may blend a shade apart; nothing more.
  EXPECT_LT(differing, 200 * 200 / 100);
  // The small pie stays over the large one; the whole ellipse is the second brush.
  EXPECT_EQ(cv::GetDrawPixel(together, 100, 100), cv::GetDrawPixel(one, 100, 100));
  EXPECT_EQ(cv::GetDrawPixel(together, 108, 96), cv::GetDrawPixel(one, 108, 96));
  EXPECT_EQ(cv::GetDrawPixel(together, 176, 180), 0x4060E0u);
  cv::DestroyDrawTarget(one);
  cv::DestroyDrawTarget(together);
}

}  // namespace

namespace {

// Pies of one size and a few value patterns, as a fixed-size pie chart on every row puts
// them, overlapping their neighbours: on an image they are drawn through stamps, and the
// picture is the one of drawing them one by one in their order, exactly without smoothing
// and within a shade of blending with it.
TEST(ChartObjects, RepeatedPiesMatchPiesDrawnOneByOne) {
  const struct {
    int smoothing;
    int largestStep;
  } cases[] = {{0, 0}, {2, 2}};
  for (const auto &c : cases) {
    ChartTestDisplay d;
    ChartTestTheme t(cv::kThemePie, 2);
    t.theme->maxSizePixels = 13;
    t.theme->chartFlags = 3 | (3 << 2);
    t.theme->pieAngle = 90;
    t.theme->chartBorderPen = cv::PenStyle{1, 2, 0, 0};
    const cv::BrushStyle brushes[2] = {{2, 0xE06040, 0xFFFFFF, 1}, {2, 0x4060E0, 0xFFFFFF, 1}};
    for (int i = 0; i < 2; ++i) cv::SetExprStyle(t.theme, i, &brushes[i]);
    std::vector<cv::ChartObject> pies;
    const double patterns[3][2] = {{3, 1}, {1, 1}, {1, 0}};
    // Within the picture: past its right and bottom edges Cairo smooths a pie it cuts a
    // shade differently from one it draws whole (a stamp has the whole pie's shades).
    int n = 0, lastX = 0, lastY = 0;
    for (int y = 4; y < 186; y += 9)
      for (int x = 3; x < 186; x += 10, ++n) {
        lastX = x;
        lastY = y;
        const double *v = patterns[n % 3];
        const cv::IntPoint at = d.World(x, y);
        cv::ChartObject o;
        ASSERT_EQ(cv::BuildPieObject(t.theme, v, v[0] + v[1], &at, &d.ctx, &o), 1);
        pies.push_back(std::move(o));
      }
    std::vector<const cv::ChartObject *> pointers;
    for (const cv::ChartObject &o : pies) pointers.push_back(&o);
    cv::FwObject one = cv::CreateImageDrawTarget(200, 200), together = cv::CreateImageDrawTarget(200, 200);
    cv::SetSmoothingMode(one, c.smoothing);
    cv::SetSmoothingMode(together, c.smoothing);
    int drawnOne = 0;
    for (const cv::ChartObject &o : pies) drawnOne += cv::DrawChartObject(one, o, &d.ctx, t.theme);
    EXPECT_EQ(cv::DrawPieCharts(together, pointers.data(), static_cast<int>(pointers.size()), &d.ctx, t.theme),
              drawnOne);
    int largest = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        const std::uint32_t a = cv::GetDrawPixel(one, x, y), b = cv::GetDrawPixel(together, x, y);
        for (int shift = 0; shift < 24; shift += 8)
          largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
      }
    EXPECT_LE(largest, c.largestStep) << "smoothing " << c.smoothing;
    // The last pie of the grid lies over the one before it.
    EXPECT_EQ(cv::GetDrawPixel(together, lastX - 4, lastY), cv::GetDrawPixel(one, lastX - 4, lastY));
    cv::DestroyDrawTarget(one);
    cv::DestroyDrawTarget(together);
  }
}

}  // namespace
