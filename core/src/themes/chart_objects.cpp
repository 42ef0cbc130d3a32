// Chart and graduated symbol objects: a value becomes a size, pies and bars are laid out
// about the row's centroid by the theme's position codes, and drawn.
//
// The objects are laid out in device pixels (where the position codes and the pixel sizes
// of the theme mean something) and kept in the table's world grid, so that an object
// built for one paint draws through any display of the same map. Pie angles are tenths
// of a degree counted counter-clockwise from east as a reader sees the map; a wedge is
// kept as the unit vectors (x 10000) of its two angles.
#include "themes/chart_objects.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "coordsys/display_transform.h"
#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "foundation/large_zero_data.h"
#include "language/expressions/expression.h"
#include "render/fonts.h"
#include "foundation/numbers.h"
#include "objects/object_record.h"
#include "platform/graphics/draw_stamps.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/pie_shapes.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "themes/theme_record.h"
#include "themes/theme_row_cache.h"
#include "foundation/units.h"

namespace cv {

namespace {

constexpr double kGraduationPower = 0.571;

// The chart sizes in screen pixels: as the theme's units left them, or, before they were
// worked out, from the sizes in their paper unit at the screen's resolution.
double ThemePixels(std::int16_t pixels, double size, int unit, bool vertical) {
  if (pixels > 0 || !(size > 0)) return pixels;
  double inches = 0;
  ConvertUnits(&inches, kUnitInch, size, unit);
  return std::nearbyint(inches * (vertical ? ScreenResolutionY() : ScreenResolutionX()));
}
// Screen pixels in pixels of the device drawn on: a printer or an image saved at another
// resolution than the screen's takes as many more (or fewer) pixels for a chart as it
// takes for the map's symbols and fonts, so the chart keeps its size on the paper.
double DevicePixelsPerScreenPixel() {
  const double screen = ScreenResolutionY();
  if (!(screen > 0)) return 1.0;
  if (IsExportActive() && ExportResolutionY() > 0) return ExportResolutionY() / screen;
  if (IsPrinterMetricsActive() && PrinterResolutionY() > 0) return PrinterResolutionY() / screen;
  return 1.0;
}
// Drawn at a display scale (a map shown in a layout frame at the layout's zoom), charts
// shrink and grow with the map's symbols, pens and fonts: a frame shown at a fifth of the
// page's size shows its charts at a fifth of their size on the page.
double MaxPixels(const ThemeRecord *theme) {
  return ThemePixels(theme->maxSizePixels, theme->chartMaxSize, theme->sizeUnit, true) * GetDisplayScale() *
         DevicePixelsPerScreenPixel();
}
double BarPixelsWide(const ThemeRecord *theme) {
  return ThemePixels(theme->barWidthPixels, theme->barWidth, theme->sizeUnit, false) * GetDisplayScale() *
         DevicePixelsPerScreenPixel();
}

int Graduation(const ThemeRecord *theme) { return static_cast<int>((theme->chartFlags & kChartGraduationMask) >> 7); }
int HorizontalCode(const ThemeRecord *theme) { return static_cast<int>(theme->chartFlags & kChartHorizontalMask); }
int VerticalCode(const ThemeRecord *theme) { return static_cast<int>((theme->chartFlags & kChartVerticalMask) >> 2); }

DblPoint ToDevice(const IntPoint &p, const DisplayContext *ctx) {
  const DblPoint w{static_cast<double>(p.x), static_cast<double>(p.y)};
  DblPoint d{};
  WorldToDisplayPointsF(&w, &d, ctx, 1);
  return d;
}

// A device rectangle as a world rectangle, in order.
IntRect DeviceBoxToWorld(double x1, double y1, double x2, double y2, const DisplayContext *ctx) {
  const DblPoint dev[2] = {{x1, y1}, {x2, y2}};
  DblPoint w[2];
  DisplayToWorldPointsF(dev, w, ctx, 2);
  auto clamp = [](double v) { return DoubleToIntClamped(std::nearbyint(v)); };
  IntRect r{clamp(std::min(w[0].x, w[1].x)), clamp(std::min(w[0].y, w[1].y)), clamp(std::max(w[0].x, w[1].x)),
            clamp(std::max(w[0].y, w[1].y))};
  return r;
}

// The box of a world rectangle on the device, in order.
void WorldBoxToDevice(const IntRect &box, const DisplayContext *ctx, double *x1, double *y1, double *x2,
                      double *y2) {
  const DblPoint a = ToDevice(IntPoint{box.x1, box.y1}, ctx), b = ToDevice(IntPoint{box.x2, box.y2}, ctx);
  *x1 = std::min(a.x, b.x);
  *x2 = std::max(a.x, b.x);
  *y1 = std::min(a.y, b.y);
  *y2 = std::max(a.y, b.y);
}

void UnitVector(int tenths, std::int16_t *x, std::int16_t *y) {
  // Every pie of every paint asks for a few of the same angles: each is worked out once and
  // kept, its two values packed in a word and the bits turned over (zero, the word of no
  // unit vector, is none yet).
  constexpr int kFirst = -7200, kLast = 10800;
  CV_LARGE_ZERO_DATA static std::atomic<std::uint32_t> known[kLast - kFirst + 1];
  std::atomic<std::uint32_t> *slot = tenths >= kFirst && tenths <= kLast ? &known[tenths - kFirst] : nullptr;
  if (slot) {
    const std::uint32_t v = ~slot->load(std::memory_order_relaxed);
    if (v != 0xFFFFFFFFu) {
      *x = static_cast<std::int16_t>(v >> 16);
      *y = static_cast<std::int16_t>(v & 0xFFFF);
      return;
    }
  }
  const double a = tenths / 10.0 * std::numbers::pi / 180.0;
  *x = static_cast<std::int16_t>(RoundToInt(std::cos(a) * 10000));
  *y = static_cast<std::int16_t>(RoundToInt(std::sin(a) * 10000));
  if (slot)
    slot->store(~((static_cast<std::uint32_t>(static_cast<std::uint16_t>(*x)) << 16) | static_cast<std::uint16_t>(*y)),
                std::memory_order_relaxed);
}

// A device length along one axis at a point as a world length, and back.
double DeviceLength(const IntPoint &world, std::int32_t length, bool alongX, const DisplayContext *ctx) {
  const DblPoint d = ToDevice(world, ctx);
  const DblPoint w0{static_cast<double>(world.x), static_cast<double>(world.y)};
  DblPoint moved{};
  const DblPoint w1{alongX ? w0.x + length : w0.x, alongX ? w0.y : w0.y + length};
  WorldToDisplayPointsF(&w1, &moved, ctx, 1);
  return alongX ? std::fabs(moved.x - d.x) : std::fabs(moved.y - d.y);
}

// The device extents of bars: P the largest positive, N the largest negative height and W
// the width, all in pixels, and the box they make about the centroid.
void PlaceBarsInPixels(const ThemeRecord *theme, const DisplayContext *ctx, double P, double N, double W,
                       ChartObject *o) {
  const DblPoint c = ToDevice(o->centroid, ctx);
  const int hc = HorizontalCode(theme), vc = VerticalCode(theme);
  double x1 = c.x, x2 = c.x, y1 = c.y, y2 = c.y;
  if (hc == 1 || hc == 2) {
    if (hc == 1) {
      x1 = c.x - P;
      x2 = c.x + N;
    } else {
      x1 = c.x - N;
      x2 = c.x + P;
    }
    if (vc == 1) y1 = c.y - W;
    else if (vc == 2) y2 = c.y + W;
    else {
      y1 = c.y - W / 2;
      y2 = c.y + W / 2;
    }
  } else {
    x1 = c.x - W / 2;
    x2 = c.x + W / 2;
    if (vc == 1) {
      y1 = c.y - P;
      y2 = c.y + N;
    } else if (vc == 2) {
      y1 = c.y - N;
      y2 = c.y + P;
    } else {
      const double h = (P + N) / 2;
      y1 = c.y - h;
      y2 = c.y + h;
    }
  }
  o->box = DeviceBoxToWorld(x1, y1, x2, y2, ctx);
}

bool BarsAlongX(const ThemeRecord *theme) { return HorizontalCode(theme) == 1 || HorizontalCode(theme) == 2; }

// A bar's height in pixels from its world height at the centroid.
double BarPixels(const ThemeRecord *theme, const ChartObject &o, const ChartBar &bar, const DisplayContext *ctx) {
  return DeviceLength(o.centroid, bar.height, BarsAlongX(theme), ctx);
}

}  // namespace

double LogAtLeast(double v) { return std::log10(std::max(v, 1.1)); }

std::int32_t GraduatedSizeForRatio(const ThemeRecord *theme, double ratio) {
  if (!theme) return 0;
  const double r = std::fabs(ratio), S = theme->graduatedSymbol.pointSize;
  double size = 0;
  if (theme->graduationMethod == 16) size = S * r;
  else if (theme->graduationMethod == 32) size = r > 0 ? S * std::pow(2.0, std::log10(r)) : 0;
  else size = S * std::pow(r, kGraduationPower);
  if (!std::isfinite(size)) return 0;
  return DoubleToIntClamped(std::nearbyint(size));
}

std::int32_t ThemeSizeForValue(const ThemeRecord *theme, int kind, double total, double value) {
  if (!theme) return 0;
  const double M = MaxPixels(theme), V = theme->graduatedMaxValue;
  const int method = theme->graduationMethod;
  double size = 0;
  switch (kind) {
    case 3: return GraduatedSizeForRatio(theme, V == 0 ? 0 : value / V);
    case 2: {
      double d = M * 0.5;
      if (Graduation(theme) == 0) {
        size = d;
      } else if (!(V > 0)) {
        // No value to measure against (At Value 0, or data that are all 0): every pie at
        // no size rather than its value in pixels.
        size = 0;
      } else if (method == 16) {
        if (V > 0) d /= V;
        size = d * value;
      } else if (method == 32) {
        size = value > 1 ? std::log10(value) * (d / LogAtLeast(V)) : 0;
      } else {
        if (V > 0) d /= std::pow(V, kGraduationPower);
        size = value >= 0 ? std::pow(value, kGraduationPower) * d : 0;
      }
      break;
    }
    case 1: {
      if (Graduation(theme) != 1) {
        size = total > 0 ? M * value / total : 0;
        break;
      }
      const bool stacked = (theme->chartFlags & kChartStacked) != 0;
      const double v = stacked ? total : std::fabs(value);
      double f = 0;
      if (method == 16) f = V > 0 && v / V > 0 ? v / V : 0;
      else if (method == 32) f = V > 0 ? std::max(0.0, (v > 0 ? std::log10(v) : 0) / LogAtLeast(V)) : 0;
      else f = V > 0 && v / V > 0 ? std::pow(v / V, kGraduationPower) : 0;
      if (stacked) size = total > 0 ? M * value * f / total : 0;
      else size = value < 0 ? -M * f : M * f;
      break;
    }
    default: return 0;
  }
  if (!std::isfinite(size)) return 0;
  return DoubleToIntClamped(std::nearbyint(size));
}

std::int32_t PixelsToWorldX(const IntPoint *point, double d, const DisplayContext *ctx) {
  const DblPoint p = ToDevice(*point, ctx);
  const DblPoint moved[2] = {p, {p.x + std::fabs(d), p.y}};
  DblPoint w[2];
  DisplayToWorldPointsF(moved, w, ctx, 2);
  return DoubleToIntClamped(std::nearbyint(std::hypot(w[1].x - w[0].x, w[1].y - w[0].y)));
}

std::int32_t PixelsToWorldY(const IntPoint *point, double d, const DisplayContext *ctx) {
  const DblPoint p = ToDevice(*point, ctx);
  const DblPoint moved[2] = {p, {p.x, p.y + std::fabs(d)}};
  DblPoint w[2];
  DisplayToWorldPointsF(moved, w, ctx, 2);
  return DoubleToIntClamped(std::nearbyint(std::hypot(w[1].x - w[0].x, w[1].y - w[0].y)));
}

int BuildPieObject(const ThemeRecord *theme, const double *values, double total, const IntPoint *centroid,
                   const DisplayContext *ctx, ChartObject *out) {
  if (!theme || !out || !centroid || theme->exprCount < 1) return 0;
  const int n = theme->exprCount;
  const bool half = (theme->chartFlags & kChartHalfPie) != 0;
  const bool clockwise = (theme->chartFlags & kChartClockwise) != 0;
  out->kind = kChartPie;
  out->border = theme->chartBorderPen;
  out->half = half ? 1 : 0;
  out->centroid = *centroid;
  double perUnit = total == 0 ? 0 : (half ? 1800.0 : 3600.0) / total;
  if (clockwise) perUnit = -perUnit;
  const int hc = HorizontalCode(theme), vc = VerticalCode(theme);
  int start = 0, end = 0;
  if (half) {
    start = hc == 1 ? 900 : hc == 2 ? 2700 : hc == 3 && vc == 2 ? 1800 : 0;
    end = start + 1800;
    if (clockwise) std::swap(start, end);
  } else {
    start = theme->pieAngle * 10;
    end = start + (clockwise ? -3600 : 3600);
  }
  while (start > 3600) start -= 3600;
  while (end > 3600) end -= 3600;
  out->wedges.assign(static_cast<std::size_t>(n), ChartWedge{});
  int a = start;
  for (int i = 0; i < n; ++i) {
    ChartWedge &w = out->wedges[static_cast<std::size_t>(i)];
    UnitVector(a, &w.startX, &w.startY);
    w.sweep = static_cast<std::int16_t>(RoundToInt(values[i] * perUnit));
    w.expr = static_cast<std::int16_t>(i);
    const int next = i == n - 1 ? end : a + w.sweep;
    UnitVector(next, &w.endX, &w.endY);
    a = next;
  }
  std::stable_sort(out->wedges.begin(), out->wedges.end(),
                   [](const ChartWedge &x, const ChartWedge &y) { return std::abs(x.sweep) < std::abs(y.sweep); });
  if (perUnit == 0 && half) {
    ChartWedge &w = out->wedges.back();
    UnitVector(start, &w.startX, &w.startY);
    UnitVector(start + 1800, &w.endX, &w.endY);
  }
  // The box holds the whole ellipse the wedges are cut from. A half pie's straight edge
  // lies on the centroid: beside it for the horizontal codes 1 and 2, on it (code 1, 2) or
  // across it (code 3) vertically for the horizontal code 3.
  const double r = ThemeSizeForValue(theme, 2, total, total);
  const DblPoint c = ToDevice(*centroid, ctx);
  double ex = c.x, ey = c.y;
  if (half && (hc == 1 || hc == 2)) {
    ex = c.x;
  } else {
    ex = hc == 1 ? c.x - r : hc == 2 ? c.x + r : c.x;
  }
  if (half && hc == 3) {
    ey = vc == 3 ? c.y + r / 2 : c.y;   // the upper half, centred on the centroid
  } else {
    ey = vc == 1 ? c.y - r : vc == 2 ? c.y + r : c.y;
  }
  out->box = DeviceBoxToWorld(ex - r, ey - r, ex + r, ey + r, ctx);
  return 1;
}

void PlaceBars(const ThemeRecord *theme, const DisplayContext *ctx, ChartObject *o) {
  if (!theme || !o) return;
  const bool stacked = (theme->chartFlags & kChartStacked) != 0;
  double P = 0, N = 0;
  for (const ChartBar &b : o->bars) {
    const double h = BarPixels(theme, *o, b, ctx);
    if (stacked) P += h;
    else if (b.negative) N = std::max(N, h);
    else P = std::max(P, h);
  }
  if (theme->chartFlags & kChartBarFrame) P = std::max(P, MaxPixels(theme));
  const double W = BarPixelsWide(theme);
  PlaceBarsInPixels(theme, ctx, P, N, W, o);
  o->barWidth = BarsAlongX(theme) ? PixelsToWorldY(&o->centroid, W, ctx) : PixelsToWorldX(&o->centroid, W, ctx);
}

int BuildBarObject(const ThemeRecord *theme, const double *values, double total, const IntPoint *centroid,
                   const DisplayContext *ctx, ChartObject *out) {
  if (!theme || !out || !centroid || theme->exprCount < 1) return 0;
  out->kind = kChartBars;
  out->border = theme->chartBorderPen;
  out->centroid = *centroid;
  out->bars.assign(static_cast<std::size_t>(theme->exprCount), ChartBar{});
  const bool alongX = BarsAlongX(theme);
  for (int i = 0; i < theme->exprCount; ++i) {
    ChartBar &b = out->bars[static_cast<std::size_t>(i)];
    b.value = values[i];
    b.negative = values[i] < 0 ? 1 : 0;
    if (Graduation(theme) == 2) continue;   // heights come in the second pass
    const double px = std::fabs(static_cast<double>(ThemeSizeForValue(theme, 1, total, values[i])));
    b.height = alongX ? PixelsToWorldX(centroid, px, ctx) : PixelsToWorldY(centroid, px, ctx);
  }
  PlaceBars(theme, ctx, out);
  return 1;
}

int BuildGraduatedSymbol(const ThemeRecord *theme, double value, const IntPoint *centroid, ChartObject *out) {
  if (!theme || !out || !centroid) return 0;
  const std::int32_t s = ThemeSizeForValue(theme, 3, value, value);
  out->kind = kChartPointSymbol;
  out->centroid = *centroid;
  if (value < 0 && !(theme->rangeFlags & kRangeInflectNegative)) {
    out->symbol = SymbolStyle{};
    out->symbol.code = 54;
    out->symbol.color = 0;
    out->symbol.pointSize = 2;
    out->symbol.kind = kSymbolVector;
  } else {
    out->symbol = value < 0 ? theme->inflectSymbol : theme->graduatedSymbol;
    const int most = std::max<int>(48, out->symbol.pointSize);
    out->symbol.pointSize = static_cast<std::int16_t>(std::clamp<std::int32_t>(s, 2, most));
  }
  out->box = IntRect{centroid->x, centroid->y, centroid->x, centroid->y};
  return 1;
}

double ChartObjectArea(const ChartObject &o) {
  if (o.kind == kChartPointSymbol) return o.symbol.pointSize;
  return (static_cast<double>(o.box.x2) - o.box.x1) * (static_cast<double>(o.box.y2) - o.box.y1);
}

void InsertChartObject(std::vector<ChartObject> *objects, int sorted, ChartObject &&object) {
  if (!sorted) {
    objects->push_back(std::move(object));
    return;
  }
  const double area = ChartObjectArea(object);
  auto at = std::find_if(objects->begin(), objects->end(),
                         [area](const ChartObject &o) { return ChartObjectArea(o) < area; });
  objects->insert(at, std::move(object));
}

int BuildThemeChartObjects(const ThemeRecord *theme, TableRecord *table, const DisplayContext *ctx,
                           std::vector<ChartObject> *out) {
  if (!theme || !ctx || !out) return 0;
  if (!table) table = theme->baseTable;
  if (!table) return 0;
  const int type = theme->themeType;
  if (type != kThemeBar && type != kThemePie && type != kThemeGraduated) return 0;
  const int exprs = type == kThemeGraduated ? 1 : theme->exprCount;
  if (exprs < 1 || !theme->exprs) return 0;
  const bool pie = type == kThemePie;
  const bool stacked = type == kThemeBar && (theme->chartFlags & kChartStacked);
  const bool perExpression = type == kThemeBar && Graduation(theme) == 2;
  const int sorted = type == kThemeGraduated || Graduation(theme) != 0;
  double ignore = 0;
  const bool ignoring = (theme->rangeFlags & kRangeIgnoreSet) && ValueToDouble(&theme->ignoreValue, &ignore);
  std::vector<double> values(static_cast<std::size_t>(exprs)), largest(static_cast<std::size_t>(exprs),
                                                                        std::numeric_limits<double>::min());
  const std::vector<ThemeChartRow> *rows = CachedThemeChartRows(theme, table);
  if (!rows) return 0;
  out->clear();
  out->reserve(rows->size());
  for (const ThemeChartRow &row : *rows) {
    double total = 0;
    for (int i = 0; i < exprs; ++i) {
      double v = row.values[static_cast<std::size_t>(i)];
      if ((pie || stacked) && v < 0) v = 0;
      if (perExpression) largest[static_cast<std::size_t>(i)] = std::max(largest[static_cast<std::size_t>(i)], std::fabs(v));
      values[static_cast<std::size_t>(i)] = v;
      total += v;
    }
    if (ignoring && std::fabs(ignore - total) + 1 < 1.0000000000000002) continue;
    ChartObject chart;
    chart.rowId = row.rowId;
    const int built = type == kThemeGraduated ? BuildGraduatedSymbol(theme, values[0], &row.centroid, &chart)
                      : pie                   ? BuildPieObject(theme, values.data(), total, &row.centroid, ctx, &chart)
                                              : BuildBarObject(theme, values.data(), total, &row.centroid, ctx, &chart);
    if (built) out->push_back(std::move(chart));
  }
  // Larger first, equal ones in row order: what inserting each in its place would give,
  // without moving the list on every row.
  if (sorted) {
    std::vector<std::pair<double, std::size_t>> order(out->size());
    for (std::size_t i = 0; i < out->size(); ++i) order[i] = {ChartObjectArea((*out)[i]), i};
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<ChartObject> ordered;
    ordered.reserve(out->size());
    for (const auto &entry : order) ordered.push_back(std::move((*out)[entry.second]));
    out->swap(ordered);
  }
  if (perExpression) {
    // Each column's largest value gets the full size.
    const bool alongX = BarsAlongX(theme);
    for (ChartObject &chart : *out) {
      for (std::size_t i = 0; i < chart.bars.size(); ++i) {
        ChartBar &b = chart.bars[i];
        const double px = largest[i] > 0 ? std::nearbyint(MaxPixels(theme) * std::fabs(b.value) / largest[i]) : 0;
        b.height = alongX ? PixelsToWorldX(&chart.centroid, px, ctx) : PixelsToWorldY(&chart.centroid, px, ctx);
        b.negative = b.value < 0 ? 1 : 0;
      }
      PlaceBars(theme, ctx, &chart);
    }
  }
  return 1;
}

namespace {

// A chart far larger than any device (a value far past the At Value) is not drawn: its
// pixel coordinates would not fit the drawing's integers.
bool DrawableBox(double x1, double y1, double x2, double y2) {
  constexpr double kLimit = 1e7;
  for (double v : {x1, y1, x2, y2})
    if (!(std::fabs(v) < kLimit)) return false;
  return true;
}

void SelectChartPen(FwObject target, const PenStyle &pen) {
  const FwPen fw = PenStyleToFwPen(pen);
  SetPen(target, &fw);
}

void FillRect(FwObject target, double x1, double y1, double x2, double y2) {
  IntRect r{RoundToInt(std::min(x1, x2)), RoundToInt(std::min(y1, y2)), RoundToInt(std::max(x1, x2)),
            RoundToInt(std::max(y1, y2))};
  if (r.x2 <= r.x1 || r.y2 <= r.y1) return;
  DrawStyledRectangle(target, &r);
}

BrushStyle ExprBrush(const ThemeRecord *theme, int expr) {
  if (theme && theme->exprs && expr >= 0 && expr < theme->exprCount) return theme->exprs[expr].brush;
  return BrushStyle{2, 0x808080, 0xFFFFFF, 1};
}

// The figures of a pie on the device: its rectangle and, per wedge drawn, the expression
// whose brush fills it, whether it is the whole ellipse and its rays. False when the pie
// is too small or too far out to draw.
struct PieFigure {
  std::int16_t expr;
  bool whole;
  FwPieShape shape;
};

bool PieFigures(const ChartObject &o, const DisplayContext *ctx, std::vector<PieFigure> *figures, IntRect *box) {
  figures->clear();
  double x1, y1, x2, y2;
  WorldBoxToDevice(o.box, ctx, &x1, &y1, &x2, &y2);
  if (!DrawableBox(x1, y1, x2, y2)) return false;
  IntRect r{RoundToInt(x1), RoundToInt(y1), RoundToInt(x2), RoundToInt(y2)};
  if ((r.x2 - r.x1) % 2 == 0) ++r.x2;
  if ((r.y2 - r.y1) % 2 == 0) ++r.y2;
  if (r.x2 - r.x1 <= 1 || r.y2 - r.y1 <= 1) return false;
  *box = r;
  const double cx = (r.x1 + r.x2) / 2.0, cy = (r.y1 + r.y2) / 2.0;
  const double rx = (r.x2 - r.x1) / 2.0, ry = (r.y2 - r.y1) / 2.0;
  for (const ChartWedge &w : o.wedges) {
    if (w.sweep == 0) continue;
    if (std::abs(w.sweep) >= 3600) {
      figures->push_back(PieFigure{w.expr, true, FwPieShape{r, 0, 0, 0, 0, 1}});
      continue;
    }
    // Screen y grows downward: the unit vectors' y is turned over.
    const int sx = RoundToInt(cx + w.startX * rx / 10000), sy = RoundToInt(cy - w.startY * ry / 10000);
    const int ex = RoundToInt(cx + w.endX * rx / 10000), ey = RoundToInt(cy - w.endY * ry / 10000);
    if (o.half && sx == ex && sy == ey) continue;
    // A pie runs counter-clockwise from its first ray to its second.
    if (w.sweep > 0) figures->push_back(PieFigure{w.expr, false, FwPieShape{r, sx, sy, ex, ey, 0}});
    else figures->push_back(PieFigure{w.expr, false, FwPieShape{r, ex, ey, sx, sy, 0}});
  }
  return !figures->empty();
}

// The pen of a whole-ellipse wedge: solid unless it draws nothing.
PenStyle WholePiePen(const PenStyle &border) {
  PenStyle pen = border;
  if (pen.pattern != 1) {
    pen.pattern = 2;
    pen.lineStyle = 0;
  }
  return pen;
}

void DrawPieFigure(FwObject target, const PieFigure &f, const PenStyle &border, const ThemeRecord *theme) {
  ApplyBrushStyle(target, ExprBrush(theme, f.expr));
  SelectChartPen(target, f.whole ? WholePiePen(border) : border);
  if (f.whole) DrawStyledEllipse(target, &f.shape.rect);
  else DrawPie(target, &f.shape.rect, f.shape.x1, f.shape.y1, f.shape.x2, f.shape.y2);
}

int DrawPieChart(FwObject target, const ChartObject &o, const DisplayContext *ctx, const ThemeRecord *theme) {
  std::vector<PieFigure> figures;
  IntRect box{};
  if (!PieFigures(o, ctx, &figures, &box)) return 0;
  for (const PieFigure &f : figures) DrawPieFigure(target, f, o.border, theme);
  return 1;
}

int DrawBarChart(FwObject target, const ChartObject &o, const DisplayContext *ctx, const ThemeRecord *theme) {
  if (o.bars.empty()) return 0;
  double bx1, by1, bx2, by2;
  WorldBoxToDevice(o.box, ctx, &bx1, &by1, &bx2, &by2);
  if (!DrawableBox(bx1, by1, bx2, by2)) return 0;
  const DblPoint c = ToDevice(o.centroid, ctx);
  const int hc = HorizontalCode(theme), vc = VerticalCode(theme);
  const bool alongX = hc == 1 || hc == 2;
  const bool stacked = (theme->chartFlags & kChartStacked) != 0;
  const double M = MaxPixels(theme);
  const double width = alongX ? by2 - by1 : bx2 - bx1;
  std::vector<double> h(o.bars.size());
  double P = 0;
  for (std::size_t i = 0; i < o.bars.size(); ++i) {
    h[i] = BarPixels(theme, o, o.bars[i], ctx);
    if (!o.bars[i].negative) P = std::max(P, h[i]);
  }
  if (theme->chartFlags & kChartBarFrame) P = std::max(P, M);
  const double base = by1 + P;   // vertical code 3: the bars stand on this line
  SelectChartPen(target, o.border);
  if (theme->chartFlags & kChartBarFrame) {
    ApplyBrushStyle(target, theme->barFrameBrush);
    if (stacked) {
      if (hc == 1) FillRect(target, bx2 - M, by1, bx2, by2);
      else if (hc == 2) FillRect(target, bx1, by1, bx1 + M, by2);
      else if (vc == 2) FillRect(target, bx1, by1, bx2, by1 + M);
      else FillRect(target, bx1, by2 - M, bx2, by2);
    } else if (hc == 1) {
      FillRect(target, c.x - M, by1, c.x, by2);
    } else if (hc == 2) {
      FillRect(target, c.x, by1, c.x + M, by2);
    } else if (vc == 2) {
      FillRect(target, bx1, c.y, bx2, c.y + M);
    } else if (vc == 3) {
      FillRect(target, bx1, by1, bx2, base);
    } else {
      FillRect(target, bx1, c.y - M, bx2, c.y);
    }
  }
  if (stacked) {
    double edge = hc == 1 ? bx2 : hc == 2 ? bx1 : vc == 2 ? by1 : by2;
    for (std::size_t i = 0; i < o.bars.size(); ++i) {
      ApplyBrushStyle(target, ExprBrush(theme, static_cast<int>(i)));
      switch (hc) {
        case 1: FillRect(target, edge - h[i], by1, edge, by2); edge -= h[i]; break;
        case 2: FillRect(target, edge, by1, edge + h[i], by2); edge += h[i]; break;
        default:
          if (vc == 2) {
            FillRect(target, bx1, edge, bx2, edge + h[i]);
            edge += h[i];
          } else {
            FillRect(target, bx1, edge - h[i], bx2, edge);
            edge -= h[i];
          }
          break;
      }
    }
    return 1;
  }
  const double each = width / static_cast<double>(o.bars.size());
  for (std::size_t i = 0; i < o.bars.size(); ++i) {
    ApplyBrushStyle(target, ExprBrush(theme, static_cast<int>(i)));
    const bool neg = o.bars[i].negative != 0;
    if (alongX) {
      const double top = by1 + each * static_cast<double>(i);
      const bool leftward = (hc == 1) != neg;
      if (leftward) FillRect(target, c.x - h[i], top, c.x, top + each);
      else FillRect(target, c.x, top, c.x + h[i], top + each);
    } else {
      const double left = bx1 + each * static_cast<double>(i);
      const double line = vc == 3 ? base : c.y;
      const bool upward = (vc != 2) != neg;
      if (upward) FillRect(target, left, line - h[i], left + each, line);
      else FillRect(target, left, line, left + each, line + h[i]);
    }
  }
  return 1;
}

// A pie of DrawPieCharts' list: its run of figures, its box on the device (widened by the
// outline's smoothing), its border and the pass it is drawn in.
struct PieRun {
  std::size_t first, end;
  IntRect box;
  const PenStyle *border;
  int level;
  bool half;
};

// Pies of one size repeat a few figures: their rays end on whole pixels, so a pie differs
// from another only by where its rays cut the same ellipse. On a target that takes stamps
// each figure (its rectangle's size, rays, brushes, border and the target's drawing
// settings) is drawn once into a stamp, kept for later paints, and laid over the map
// wherever the figure repeats, in the order of the list: an overlap shows as drawing the
// pies one by one would. False (nothing drawn) when the target cannot take stamps, a brush
// is a pattern (whose cells are tied to the target's corner, not the pie's), or the
// figures repeat too little to be worth it.
struct PieStamp {
  FwBitmap image = nullptr;
  IntRect ink{};
  int margin = 0;
};

// A stamp's key: the drawing settings and brushes of the call, then the pie's size, border
// and figures. The cache finds a key by its text without copying it.
struct StampKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
};

// The stamps kept between paints, by figure. A bound on their number and pixels keeps the
// memory small; past it they are all let go and made again as wanted.
struct PieStampCache {
  std::unordered_map<std::string, PieStamp, StampKeyHash, std::equal_to<>> stamps;
  std::size_t pixels = 0;
  void Clear() {
    for (auto &entry : stamps)
      if (entry.second.image) DestroyBitmap(entry.second.image);
    stamps.clear();
    pixels = 0;
  }
};
PieStampCache &PieStamps() {
  static auto *cache = new PieStampCache;  // lives as long as the process
  return *cache;
}

bool DrawPiesByStamps(FwObject target, const std::vector<PieRun> &list, const std::vector<PieFigure> &figures,
                      const ThemeRecord *theme) {
  if (!TargetTakesStamps(target)) return false;
  for (int e = 0; e < theme->exprCount; ++e)
    if (ExprBrush(theme, e).pattern > 2) return false;
  constexpr int kMaxSide = 256;
  constexpr std::size_t kMaxStamps = 4096, kMaxPixels = std::size_t{1} << 23;
  auto put = [](std::string *key, std::int32_t v) { key->append(reinterpret_cast<const char *>(&v), sizeof v); };
  // What every pie of the call shares.
  std::string prefix;
  {
    FwDrawTools tools{};
    GetDrawTools(target, &tools);
    for (std::int32_t v : {GetSmoothingMode(target), static_cast<std::int32_t>(tools.backColor), tools.backMode,
                           tools.fillMode, std::int32_t{theme->exprCount}})
      put(&prefix, v);
    for (int e = 0; e < theme->exprCount; ++e) {
      const BrushStyle brush = ExprBrush(theme, e);
      for (std::int32_t v : {brush.pattern, static_cast<std::int32_t>(brush.foreColor),
                             static_cast<std::int32_t>(brush.backColor), std::int32_t{brush.transparent}})
        put(&prefix, v);
    }
  }
  auto fits = [&](const PieRun &pie) {
    const IntRect &r = figures[pie.first].shape.rect;
    return r.x2 - r.x1 <= kMaxSide && r.y2 - r.y1 <= kMaxSide;
  };
  // The keys of all pies in one text; empty for a pie too large for a stamp.
  std::string keys;
  std::vector<std::size_t> keyEnd(list.size() + 1, 0);
  keys.reserve(list.size() * (prefix.size() + 64));
  std::size_t drawn = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const PieRun &pie = list[i];
    if (fits(pie)) {
      ++drawn;
      const IntRect &r = figures[pie.first].shape.rect;
      keys += prefix;
      for (std::int32_t v : {r.x2 - r.x1, r.y2 - r.y1, std::int32_t{pie.border->lineWidth}, pie.border->pattern,
                             static_cast<std::int32_t>(pie.border->lineStyle),
                             static_cast<std::int32_t>(pie.border->color)})
        put(&keys, v);
      for (std::size_t f = pie.first; f < pie.end; ++f) {
        const PieFigure &figure = figures[f];
        put(&keys, figure.expr | (figure.whole ? 0x10000 : 0));
        if (figure.whole) continue;
        for (std::int32_t v : {figure.shape.x1 - r.x1, figure.shape.y1 - r.y1, figure.shape.x2 - r.x1,
                               figure.shape.y2 - r.y1})
          put(&keys, v);
      }
    }
    keyEnd[i + 1] = keys.size();
  }
  auto keyOf = [&](std::size_t i) { return std::string_view(keys).substr(keyEnd[i], keyEnd[i + 1] - keyEnd[i]); };
  PieStampCache &cache = PieStamps();
  // Worth it when the pies repeat their figures at least twice on the whole (counting the
  // figures already kept as repeated).
  {
    std::unordered_set<std::string_view> distinct;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (keyEnd[i + 1] > keyEnd[i] && cache.stamps.find(keyOf(i)) == cache.stamps.end()) distinct.insert(keyOf(i));
    if (drawn < 2 || distinct.size() * 2 > drawn) return false;
  }
  std::vector<FwStampPlace> places;
  places.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const PieRun &pie = list[i];
    const IntRect &r = figures[pie.first].shape.rect;
    const std::string_view key = keyOf(i);
    auto found = key.empty() ? cache.stamps.end() : cache.stamps.find(key);
    if (!key.empty() && found == cache.stamps.end()) {
      if (cache.stamps.size() >= kMaxStamps || cache.pixels >= kMaxPixels) {
        // Lay what is placed before the stamps it names are let go.
        DrawStamps(target, places.data(), static_cast<int>(places.size()));
        places.clear();
        cache.Clear();
      }
      // A stamp holds the pie's rectangle and a margin for what its outline draws past it:
      // half the pen and a miter at the centre (Cairo's limit: ten half widths).
      PieStamp stamp;
      stamp.margin = 2 + 5 * std::max(1, PenStyleToFwPen(*pie.border).width);
      const int w = r.x2 - r.x1 + 1 + 2 * stamp.margin, h = r.y2 - r.y1 + 1 + 2 * stamp.margin;
      if (FwObject draw = BeginDrawStamp(target, w, h)) {
        // The figures drawn with the rectangle's corner at (margin, margin).
        const int dx = stamp.margin - r.x1, dy = stamp.margin - r.y1;
        for (std::size_t f = pie.first; f < pie.end; ++f) {
          PieFigure moved = figures[f];
          moved.shape.rect = IntRect{r.x1 + dx, r.y1 + dy, r.x2 + dx, r.y2 + dy};
          moved.shape.x1 += dx;
          moved.shape.y1 += dy;
          moved.shape.x2 += dx;
          moved.shape.y2 += dy;
          DrawPieFigure(draw, moved, *pie.border, theme);
        }
        stamp.image = EndDrawStamp(draw, &stamp.ink);
        cache.pixels += static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        found = cache.stamps.emplace(std::string(key), stamp).first;
      }
    }
    if (found == cache.stamps.end()) {
      // Too large for a stamp, or none could be made: drawn in place, after what is placed.
      DrawStamps(target, places.data(), static_cast<int>(places.size()));
      places.clear();
      for (std::size_t f = pie.first; f < pie.end; ++f) DrawPieFigure(target, figures[f], *pie.border, theme);
      continue;
    }
    const PieStamp &stamp = found->second;
    if (stamp.image)
      places.push_back(FwStampPlace{stamp.image, stamp.ink, r.x1 - stamp.margin + stamp.ink.x1,
                                    r.y1 - stamp.margin + stamp.ink.y1});
  }
  DrawStamps(target, places.data(), static_cast<int>(places.size()));
  return true;
}

}  // namespace

int DrawPieCharts(FwObject target, const ChartObject *const *pies, int count, const DisplayContext *ctx,
                  const ThemeRecord *theme) {
  if (!target || !ctx || !theme || !pies || count < 1) return 0;
  // The figures of all pies in one list; each pie its run of them.
  using Pie = PieRun;
  std::vector<PieFigure> figures, one;
  std::vector<Pie> list;
  list.reserve(static_cast<std::size_t>(count));
  figures.reserve(static_cast<std::size_t>(count) * 2);
  IntRect all{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int i = 0; i < count; ++i) {
    IntRect box{};
    if (!pies[i] || !PieFigures(*pies[i], ctx, &one, &box)) continue;
    // Widened by a pixel: the outline's smoothing reaches past the rectangle.
    box = IntRect{box.x1 - 1, box.y1 - 1, box.x2 + 1, box.y2 + 1};
    list.push_back(Pie{figures.size(), figures.size() + one.size(), box, &pies[i]->border, 0, pies[i]->half != 0});
    figures.insert(figures.end(), one.begin(), one.end());
    all = IntRect{std::min(all.x1, box.x1), std::min(all.y1, box.y1), std::max(all.x2, box.x2),
                  std::max(all.y2, box.y2)};
  }
  if (list.empty()) return 0;
  const std::int64_t width = static_cast<std::int64_t>(all.x2) - all.x1 + 1;
  const std::int64_t height = static_cast<std::int64_t>(all.y2) - all.y1 + 1;
  constexpr std::int64_t kMaxPixels = 1 << 24;
  // Opaque pies wholly under the pies drawn after them show nothing: walking from the top
  // pie down, a pie whose rectangle lies within the squares inside the pies above it is
  // left out. Only for solid brushes drawn opaque (a pattern or translucency shows through).
  bool opaque = GetDrawAlpha(target) >= 255 && width * height <= kMaxPixels;
  for (int e = 0; opaque && e < theme->exprCount; ++e) opaque = ExprBrush(theme, e).pattern == 2;
  std::vector<char> hidden(list.size(), 0);
  // Through stamps a pie costs too little to be worth finding the hidden ones first.
  if (DrawPiesByStamps(target, list, figures, theme)) return static_cast<int>(list.size());
  if (opaque) {
    std::vector<std::uint8_t> covered(static_cast<std::size_t>(width * height), 0);
    auto at = [&](std::int64_t x, std::int64_t y) -> std::uint8_t & {
      return covered[static_cast<std::size_t>((y - all.y1) * width + (x - all.x1))];
    };
    for (std::size_t k = list.size(); k-- > 0;) {
      const Pie &pie = list[k];
      bool under = true;
      for (std::int64_t y = pie.box.y1; under && y <= pie.box.y2; ++y)
        for (std::int64_t x = pie.box.x1; under && x <= pie.box.x2; ++x) under = at(x, y) != 0;
      if (under) {
        hidden[k] = 1;
        continue;
      }
      // A whole pie fills the square inside its ellipse (less a pixel for the smoothing).
      if (pie.half) continue;
      const double cx = (pie.box.x1 + pie.box.x2) / 2.0, cy = (pie.box.y1 + pie.box.y2) / 2.0;
      const double hx = (pie.box.x2 - pie.box.x1 - 2) / 2.0 / std::numbers::sqrt2 - 1;
      const double hy = (pie.box.y2 - pie.box.y1 - 2) / 2.0 / std::numbers::sqrt2 - 1;
      if (hx < 1 || hy < 1) continue;
      for (auto y = static_cast<std::int64_t>(std::ceil(cy - hy)); y <= static_cast<std::int64_t>(std::floor(cy + hy)); ++y)
        for (auto x = static_cast<std::int64_t>(std::ceil(cx - hx)); x <= static_cast<std::int64_t>(std::floor(cx + hx)); ++x)
          at(x, y) = 1;
    }
  }
  // Each pie goes one pass above every earlier pie that shares a cell of a grid with it
  // (every pie it overlaps does), so that an overlap is drawn in the order given; pies of
  // one pass touch none of each other and each pass draws as one figure per brush.
  constexpr int kCell = 8;
  const std::int64_t columns = (width - 1) / kCell + 1, rows = (height - 1) / kCell + 1;
  constexpr std::int64_t kMaxCells = 1 << 22;
  const bool together = columns * rows <= kMaxCells;
  int levels = 0;
  if (together) {
    std::vector<int> top(static_cast<std::size_t>(columns * rows), -1);
    for (std::size_t i = 0; i < list.size(); ++i) {
      Pie &pie = list[i];
      if (hidden[i]) continue;
      const std::int64_t c1 = (pie.box.x1 - all.x1) / kCell, c2 = (pie.box.x2 - all.x1) / kCell;
      const std::int64_t r1 = (pie.box.y1 - all.y1) / kCell, r2 = (pie.box.y2 - all.y1) / kCell;
      int level = 0;
      for (std::int64_t r = r1; r <= r2; ++r)
        for (std::int64_t c = c1; c <= c2; ++c) level = std::max(level, top[static_cast<std::size_t>(r * columns + c)] + 1);
      for (std::int64_t r = r1; r <= r2; ++r)
        for (std::int64_t c = c1; c <= c2; ++c) top[static_cast<std::size_t>(r * columns + c)] = level;
      pie.level = level;
      levels = std::max(levels, level + 1);
    }
  }
  if (!together) {
    // Pies spread too far to sort out cheaply are drawn one by one.
    for (std::size_t i = 0; i < list.size(); ++i)
      for (std::size_t f = list[i].first; !hidden[i] && f < list[i].end; ++f)
        DrawPieFigure(target, figures[f], *list[i].border, theme);
    return static_cast<int>(list.size());
  }
  // The pies of each pass, in order.
  std::vector<int> start(static_cast<std::size_t>(levels) + 1, 0), order;
  order.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!hidden[i]) ++start[static_cast<std::size_t>(list[i].level) + 1];
  for (int l = 0; l < levels; ++l) start[static_cast<std::size_t>(l) + 1] += start[static_cast<std::size_t>(l)];
  order.resize(static_cast<std::size_t>(start.back()));
  {
    std::vector<int> next(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < list.size(); ++i)
      if (!hidden[i]) order[static_cast<std::size_t>(next[static_cast<std::size_t>(list[i].level)]++)] = static_cast<int>(i);
  }
  auto samePen = [](const PenStyle *a, const PenStyle *b) { return std::memcmp(a, b, sizeof(PenStyle)) == 0; };
  std::vector<FwPieShape> shapes;
  std::vector<std::pair<int, const PenStyle *>> keys;
  for (int l = 0; l < levels; ++l) {
    const int from = start[static_cast<std::size_t>(l)], to = start[static_cast<std::size_t>(l) + 1];
    // One figure per expression's brush and border pen; whole ellipses one by one.
    keys.clear();
    for (int k = from; k < to; ++k) {
      const Pie &pie = list[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
      for (std::size_t f = pie.first; f < pie.end; ++f) {
        const PieFigure &figure = figures[f];
        if (figure.whole) {
          DrawPieFigure(target, figure, *pie.border, theme);
          continue;
        }
        if (std::find_if(keys.begin(), keys.end(), [&](const auto &key) {
              return key.first == figure.expr && samePen(key.second, pie.border);
            }) == keys.end())
          keys.emplace_back(figure.expr, pie.border);
      }
    }
    for (const auto &key : keys) {
      shapes.clear();
      for (int k = from; k < to; ++k) {
        const Pie &pie = list[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
        if (!samePen(pie.border, key.second)) continue;
        for (std::size_t f = pie.first; f < pie.end; ++f)
          if (!figures[f].whole && figures[f].expr == key.first) shapes.push_back(figures[f].shape);
      }
      ApplyBrushStyle(target, ExprBrush(theme, key.first));
      SelectChartPen(target, *key.second);
      DrawPieShapes(target, shapes.data(), static_cast<int>(shapes.size()));
    }
  }
  return static_cast<int>(list.size());
}

int DrawChartObject(FwObject target, const ChartObject &object, const DisplayContext *ctx, const ThemeRecord *theme) {
  if (!target || !ctx || !theme) return 0;
  switch (object.kind) {
    case kChartPie: return DrawPieChart(target, object, ctx, theme);
    case kChartBars: return DrawBarChart(target, object, ctx, theme);
    default: return 0;
  }
}

}  // namespace cv
