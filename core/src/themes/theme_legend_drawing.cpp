// The legend of one theme, measured and drawn in pixels of the current output. A legend is
// an optional title and subtitle, a chart sample for charts, then one row per shown bin in
// legend order: the swatch (the bin's region, line or symbol style, a chart brush, the
// graduated symbol, or the dot sample), the label, and optionally the bin's row count. The
// rows fill one or more columns; within a column the numbers of the labels stand on
// common decimal positions, so that "1.5 to 20" and "10 to 200.25" line up.
//
// Measuring reads the theme only: a legend that asks for more columns than it has rows is
// laid out in as many columns as it has rows without the theme being told.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "themes/dot_density.h"
#include "render/drawing.h"
#include "themes/effective_bin_styles.h"
#include "render/fonts.h"
#include "foundation/locale_format.h"
#include "platform/graphics/graphics.h"
#include "render/symbols.h"
#include "render/text_output.h"
#include "themes/grid_theme_part.h"
#include "themes/theme_legend.h"
#include "themes/theme_record.h"
#include "foundation/units.h"

namespace cv {

namespace {

// Falls back to 96 when no output resolution is set, so callers that scale by it never work with
// zero or a negative value.
double OutputDpiX() { return GetOutputDpi() > 0 ? GetOutputDpi() : 96.0; }
// During an export the vertical resolution may differ from the horizontal one; at other times both
// axes share OutputDpiX.
double OutputDpiY() {
  if (IsExportActive() && ExportResolutionY() > 0) return ExportResolutionY();
  return OutputDpiX();
}
double ScreenDpiXOr96() { return ScreenResolutionX() > 0 ? ScreenResolutionX() : 96.0; }
double ScreenDpiYOr96() { return ScreenResolutionY() > 0 ? ScreenResolutionY() : 96.0; }

int Margin() { return static_cast<int>(std::ceil(0.075 * OutputDpiX())); }
// Scales a length in screen pixels by a whole factor, never below 1. With a 96 dpi screen, 300 dpi
// output gives 3.125, rounded to 3, so 40 becomes 120; output coarser than the screen keeps 40.
int ScaleX(int n) { return n * std::max(1, static_cast<int>(std::lround(OutputDpiX() / ScreenDpiXOr96()))); }
int ScaleY(int n) { return n * std::max(1, static_cast<int>(std::lround(OutputDpiY() / ScreenDpiYOr96()))); }
// A point is 1/72 inch, so 36 points are 48 pixels at 96 dpi. Unlike ScaleX this follows the exact
// resolution and can shrink below the screen size.
int PointsX(double points) { return static_cast<int>(std::lround(points * OutputDpiX() / 72.0)); }
int PointsY(double points) { return static_cast<int>(std::lround(points * OutputDpiY() / 72.0)); }

// Pixel metrics of one selected font. Text positions are worked out as baselines, and Text
// subtracts the ascent to get the top edge that TextOutEx is given.
struct FontMetrics {
  int leading = 0, ascent = 0, descent = 0;
  int Line() const { return leading + ascent + descent; }
};

// A legend font that names no face or no size (a theme made before the fonts were known)
// draws in the default face at a legend size rather than at nothing.
FontStyle Usable(const FontStyle &font) {
  FontStyle f = font;
  if (!f.faceName[0]) std::snprintf(f.faceName, sizeof f.faceName, "%s", "Arial");
  if (f.pointSize <= 0) f.pointSize = 9;
  return f;
}

// Leaves the font selected in the target as well as answering its metrics. Width and Text take no
// font, so they work with whichever was selected last; select the right one before calling them.
FontMetrics SelectUnscaled(FwObject target, const FontStyle &font) {
  const FontStyle usable = Usable(font);
  SelectFontStyleUnscaled(target, &usable);
  FontMetrics m;
  GetFontMetricsEx(target, &m.leading, &m.ascent, &m.descent);
  return m;
}

int Width(FwObject target, const char *text, int length) {
  return length > 0 ? TextExtentEx(target, text, length) : 0;
}

// The drawing of text parts: top-left at (x, baseline - ascent).
void Text(FwObject target, int x, int baseline, const FontMetrics &m, const char *text, int length) {
  if (length > 0) TextOutEx(target, x, baseline - m.ascent, text, length);
}

bool IsChart(int type) { return type == kThemeBar || type == kThemePie; }

struct Swatch {
  int width = 0, height = 0;
  bool sized = false;
};

// Legend style sizes 0 and 1 give swatches of 40 by 15 and 40 by 25 screen pixels. Any other value
// leaves sized false, and Geometry then takes the range font's ascent for both sides.
Swatch SwatchSize(const ThemeRecord *t) {
  Swatch s;
  if (t->legendStyleSize == 0 || t->legendStyleSize == 1) {
    s.width = ScaleX(40);
    s.height = ScaleY(t->legendStyleSize == 0 ? 15 : 25);
    s.sized = true;
  }
  return s;
}

// Decides whether a bin gets a row, for measuring and drawing alike. Both passes must use this
// same test, or rows would fall into columns measured for others.
bool BinShown(const ThemeRecord *t, int bin) {
  if (t->themeType == kThemeBar || t->themeType == kThemePie) {
    // Charts keep one bin per expression beside bin 0.
    if (!t->bins || bin < 0 || bin > t->exprCount || bin > t->rangeCount) return false;
    return (t->bins[bin].binFlags & kBinShown) != 0;
  }
  const ThemeBin *b = ThemeBinAt(t, bin);
  return b && (b->binFlags & kBinShown);
}
// Never answers null: a bin outside the theme's range gives an empty string. For charts the limit
// is the smaller of the expression and range counts, so a label is not read past either.
const char *BinLabel(const ThemeRecord *t, int bin) {
  if (!t->bins || bin < 0) return "";
  const int limit = IsChart(t->themeType) ? std::min<int>(t->exprCount, t->rangeCount) : t->rangeCount;
  return bin <= limit ? t->bins[bin].label : "";
}

// Starts from a black 9 point symbol, so the style has definite values before the lookup, whose
// answer is not examined here.
SymbolStyle EffectiveSymbol(const ThemeRecord *t, int bin) {
  SymbolStyle s{};
  s.kind = 0;
  s.code = 40;
  s.color = 0x000000;
  s.pointSize = 9;
  GetEffectiveBinSymbol(t, bin, &s);
  return s;
}
PenStyle EffectiveLinePen(const ThemeRecord *t, int bin) {
  PenStyle p{1, 2, 0, 0x000000};
  GetEffectiveBinLinePen(t, bin, &p);
  return p;
}
// Three layers, later ones winning: a black default, the bin's own border pen if the bin exists,
// then whatever the effective style lookup writes.
PenStyle EffectiveBorderPen(const ThemeRecord *t, int bin) {
  PenStyle p{1, 2, 0, 0x000000};
  if (const ThemeBin *b = ThemeBinAt(t, bin)) p = b->styles.borderPen;
  GetEffectiveBinBorderPen(t, bin, &p);
  return p;
}
// The width a pen takes up in the layout. Pattern 1 draws no line and takes no room; any other pen
// counts for at least one pixel.
int PenPixels(const PenStyle &pen) {
  if (pen.pattern == 1) return 0;
  const FwPen fw = PenStyleToFwPen(pen);
  return std::max<int>(1, PenDrawnWidth(&fw));
}
// SymbolPixelSize takes the height before the width, while this helper answers the width first;
// keep the swap when changing either call. Negative sizes become 0, so they cannot shrink a row or
// column.
void SymbolSize(FwObject target, const SymbolStyle &s, int *width, int *height) {
  int h = 0, w = 0;
  SymbolPixelSize(target, &s, &h, &w);
  *width = std::max(0, w);
  *height = std::max(0, h);
}

// ---- Labels -------------------------------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// A number at text: blanks, an optional sign, an optional "$", then a digit; it runs to
// the next blank or unprintable character. Answers its start and end, or false.
bool ScanLegendNumber(const char *text, int from, int length, int *start, int *end) {
  int i = from;
  while (i < length && IsBlank(text[i])) ++i;
  const int begin = i;
  if (i < length && (text[i] == '-' || text[i] == '+')) ++i;
  if (i < length && text[i] == '$') ++i;
  // The cast matters: isdigit is undefined for negative values, which a plain char above 127 can
  // have.
  if (i >= length || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  while (i < length && !IsBlank(text[i]) && static_cast<unsigned char>(text[i]) >= 0x20) ++i;
  *start = begin;
  *end = i;
  return true;
}

// The integer part of a number ends at its last decimal symbol, else at its last exponent
// letter, else after its run of digits, signs, "$" and thousands symbols.
int IntegerPartLength(const char *text, int length) {
  const char decimal = GetDecimalSymbol();
  // Searched from the end, so that the last decimal symbol counts when there are several.
  for (int i = length - 1; i >= 0; --i)
    if (text[i] == decimal) return i;
  for (int i = length - 1; i >= 0; --i)
    if (std::strchr("dDeE", text[i])) return i;
  // A zero thousands symbol means there is none and must not be compared. The strchr calls here
  // would also match a NUL character, but ScanLegendNumber ends a number before any control
  // character.
  const char thousands = GetThousandsSymbol();
  int i = 0;
  while (i < length && (std::strchr("-+$0123456789", text[i]) || (thousands && text[i] == thousands))) ++i;
  return i;
}

}  // namespace

// Cuts a label into consecutive pieces whose lengths add up to the whole label, and answers how
// many numbers it found. Without a number parts[0] is the full length. Otherwise 1 and 2 are the
// first number's two halves, 3 the text after it, 4 and 5 the second number's halves. "1.5 to 20"
// gives 1, 2, 4, 2, 0 and the answer 2.
int SplitLegendLabel(const char *label, int themeType, int parts[6]) {
  for (int i = 0; i < 6; ++i) parts[i] = 0;
  if (!label) return 0;
  const int length = static_cast<int>(std::strlen(label));
  int start = 0, end = 0;
  // Labels of charts and of value themes are kept whole even when they begin with a digit; only
  // the remaining theme types align their numbers.
  if (themeType == kThemeBar || themeType == kThemePie || themeType == kThemeValues ||
      !ScanLegendNumber(label, 0, length, &start, &end)) {
    parts[0] = length;
    return 0;
  }
  // Blanks before the first number belong to its integer part.
  parts[1] = IntegerPartLength(label + start, end - start) + start;
  // parts[1] is counted from the start of the label, leading blanks included, so subtracting it
  // from end leaves just the rest of the first number.
  parts[2] = end - parts[1];
  // A second number is the label's last word, when that word is a number.
  int last = length;
  while (last > end && !IsBlank(label[last - 1])) --last;
  int start2 = 0, end2 = 0;
  // The second number must reach the very end of the label. A label with a trailing blank has an
  // empty last word, so it counts as having one number and the rest stays together in parts[3].
  if (last > end && ScanLegendNumber(label, last, length, &start2, &end2) && end2 == length) {
    parts[3] = start2 - end;
    parts[4] = IntegerPartLength(label + start2, end2 - start2);
    parts[5] = end2 - start2 - parts[4];
    return 2;
  }
  parts[3] = length - end;
  return 1;
}

// Shares the rows out so that earlier columns are never shorter than later ones. Each entry is a
// quota: measuring and drawing move to the next column once it is filled. Fewer than one column is
// treated as one, and 0 rows in 1 column give a single quota of 0.
void LegendRowsPerColumn(int rows, int columns, std::vector<int> *out) {
  out->clear();
  if (columns < 1) columns = 1;
  const int q = rows / columns, r = rows % columns;
  if (r == 0) {
    out->assign(static_cast<std::size_t>(columns), q);
    return;
  }
  // Prefers full columns with one short last column where that uses exactly the columns asked for:
  // 10 rows in 4 columns become 3, 3, 3, 1.
  if (rows / (q + 1) == columns - 1 && rows % (q + 1) != 0) {
    out->assign(static_cast<std::size_t>(columns - 1), q + 1);
    out->push_back(rows % (q + 1));
    return;
  }
  // Otherwise the first r columns take one row more. 9 rows in 4 columns become 3, 2, 2, 2,
  // because columns of 3 would fill only three of them.
  for (int c = 0; c < columns; ++c) out->push_back(q + (c < r ? 1 : 0));
}

namespace {

// ---- Chart samples ------------------------------------------------------------------------------

int ChartSizeMode(const ThemeRecord *t) { return static_cast<int>((t->chartFlags & kChartGraduationMask) >> 7); }

// Scales the sample for graduated charts: a reference value of 500 with a size scale of 1000 draws
// it at half size. The negated comparison also turns away NaN, and every unusable case gives 1,
// the unscaled size.
double ChartFactor(const ThemeRecord *t, double sizeScale) {
  if (ChartSizeMode(t) == 0 || !(sizeScale > 0) || !(t->unitRefValue > 0)) return 1.0;
  return t->unitRefValue / sizeScale;
}

// Converts a paper size to pixels at the given resolution. inches starts at 0, and the result is
// clamped before the cast because converting an out-of-range double to int is undefined.
int PaperPixels(double size, int unit, double dpi) {
  double inches = 0;
  ConvertUnits(&inches, kUnitInch, size, unit);
  const double p = std::nearbyint(inches * dpi);
  // NaN is the one value that differs from itself; it becomes 0.
  return p == p ? static_cast<int>(std::clamp(p, 0.0, 32767.0)) : 0;
}

struct ChartSample {
  int width = 0, height = 0;    // the sample's own size
  int barWidth = 0;
};

// Works in screen pixels first, taking the stored pixel sizes when positive and converting the
// paper sizes otherwise, then scales by output over screen resolution. 48 screen pixels at 96 dpi
// become 150 at 300 dpi. Measuring and drawing both call this, which keeps the room reserved in
// step with the sample.
ChartSample ChartSampleSize(const ThemeRecord *t, double sizeScale) {
  ChartSample s;
  const double f = ChartFactor(t, sizeScale);
  const int maxPx = t->maxSizePixels > 0 ? t->maxSizePixels : PaperPixels(t->chartMaxSize, t->sizeUnit, ScreenDpiYOr96());
  const int barPx = t->barWidthPixels > 0 ? t->barWidthPixels : PaperPixels(t->barWidth, t->sizeUnit, ScreenDpiXOr96());
  // The sample keeps its size on the paper at any output's resolution, below the screen's
  // too (a legend frame of a layout shown at a small zoom).
  const double rx = OutputDpiX() / ScreenDpiXOr96(), ry = OutputDpiY() / ScreenDpiYOr96();
  if (t->themeType == kThemeBar) {
    s.width = static_cast<int>(std::lround(barPx * rx * f));
    s.height = static_cast<int>(std::lround(maxPx * ry * f));
    s.barWidth = s.width;
  } else if (t->themeType == kThemePie) {
    s.width = static_cast<int>(std::lround(maxPx * rx * f));
    // A half pie needs only the radius in height, since its centre lies on the bottom edge.
    s.height = (t->chartFlags & kChartHalfPie) ? s.width / 2 : s.width;
  }
  // Bounds the sample whatever the theme's sizes or the factor are, so one extreme value cannot
  // blow up the legend.
  s.width = std::clamp(s.width, 0, 4000);
  s.height = std::clamp(s.height, 0, 4000);
  return s;
}

// The height always includes 6 points of space, also for themes without a chart, whose sample is
// otherwise empty.
void MeasureChartSample(const ThemeRecord *t, double sizeScale, int *width, int *height) {
  *width = 0;
  *height = PointsY(6);
  if (!IsChart(t->themeType)) return;
  const ChartSample s = ChartSampleSize(t, sizeScale);
  *width = PointsX(8) + s.width;
  *height += s.height;
}

// An index outside the expressions gives a grey brush, so a chart with no expressions still shows
// a sample and chart bin 0, passed as -1, still has a swatch.
BrushStyle LegendExprBrush(const ThemeRecord *t, int i) {
  if (t->exprs && i >= 0 && i < t->exprCount) return t->exprs[i].brush;
  return BrushStyle{2, 0x808080, 0xFFFFFF, 0};
}

// Draws the sample and moves *y below it, plus 6 points. A sample of zero size draws nothing but
// still adds those points, as MeasureChartSample does.
void DrawChartSample(FwObject target, const ThemeRecord *t, double sizeScale, int x, int *y) {
  const ChartSample s = ChartSampleSize(t, sizeScale);
  const FwPen pen = PenStyleToFwPen(t->chartBorderPen);
  // At least one part, so the divisions below never divide by zero.
  const int n = std::max<int>(1, t->exprCount);
  const int x0 = x + PointsX(8);
  if (t->themeType == kThemeBar && s.height > 0) {
    const bool stacked = (t->chartFlags & kChartStacked) != 0;
    const int barWidth = stacked ? s.width : std::max(1, s.width / n);
    const int bottom = *y + s.height;
    // The frame goes down first so that the bars are painted over it.
    if (t->chartFlags & kChartBarFrame) {
      SetPen(target, &pen);
      ApplyBrushStyle(target, t->barFrameBrush);
      const IntRect frame{x0, bottom - s.height, x0 + (stacked ? barWidth : s.width), bottom};
      DrawStyledRectangle(target, &frame);
    }
    // Stacked parts are all one step high and sit on one another. Side by side, the bars form a
    // staircase: a height of 60 with three expressions gives a step of 20 and bars of 20, 40 and
    // 60.
    const int step = std::max(1, s.height / n);
    for (int i = 0; i < n; ++i) {
      SetPen(target, &pen);
      ApplyBrushStyle(target, LegendExprBrush(t, i));
      const IntRect bar = stacked ? IntRect{x0, bottom - (i + 1) * step, x0 + barWidth, bottom - i * step}
                                  : IntRect{x0 + i * barWidth, bottom - (i + 1) * step, x0 + (i + 1) * barWidth, bottom};
      DrawStyledRectangle(target, &bar);
    }
    *y = bottom;
  } else if (t->themeType == kThemePie && s.width > 0) {
    const bool half = (t->chartFlags & kChartHalfPie) != 0;
    const bool clockwise = (t->chartFlags & kChartClockwise) != 0;
    const int r = s.width / 2;
    const int cx = x0 + r;
    const int bottom = *y + (half ? r : 2 * r);
    const int cy = half ? bottom : bottom - r;
    // Angles run counterclockwise from the right, as the sine is subtracted from cy. A clockwise
    // half pie therefore starts at 180 and sweeps negatively over the top to 0, while the other
    // direction goes from 0 to 180.
    const double start = half ? (clockwise ? 180.0 : 0.0) : static_cast<double>(t->pieAngle);
    const double sweep = (half ? 180.0 : 360.0) / n * (clockwise ? -1.0 : 1.0);
    for (int i = 0; i < n; ++i) {
      std::vector<IntPoint> points;
      points.push_back(IntPoint{cx, cy});
      // The arc gets a point about every 5 degrees, with at least 4 steps so thin slices stay
      // curved. Four expressions in a full pie sweep 90 degrees each and take 18 steps.
      const int steps = std::max(4, static_cast<int>(std::fabs(sweep) / 5));
      for (int k = 0; k <= steps; ++k) {
        const double a = (start + sweep * i + sweep * k / steps) * M_PI / 180.0;
        points.push_back(IntPoint{cx + static_cast<int>(std::lround(r * std::cos(a))),
                                  cy - static_cast<int>(std::lround(r * std::sin(a)))});
      }
      SetPen(target, &pen);
      ApplyBrushStyle(target, LegendExprBrush(t, i));
      DrawStyledPolygon(target, points.data(), static_cast<int>(points.size()));
    }
    *y = bottom;
  }
  *y += PointsY(6);
}

// ---- Rows ---------------------------------------------------------------------------------------

struct RowGeometry {
  int margin = 0;
  Swatch swatch;
  FontMetrics range;
  int base = 0;            // the base row height
  int swatchWidth = 0;     // the swatch's width (the ascent when not sized)
  int gap = 0;
};

// Has a side effect on the target: the range font is left selected.
RowGeometry Geometry(FwObject target, const ThemeRecord *t) {
  RowGeometry g;
  g.margin = Margin();
  g.swatch = SwatchSize(t);
  g.range = SelectUnscaled(target, t->legendRangeFont);
  g.base = g.range.ascent;
  g.swatchWidth = g.range.ascent;
  if (g.swatch.sized) {
    g.base = std::max(g.range.ascent, g.swatch.height);
    g.swatchWidth = g.swatch.width;
  }
  // The space added to each row's height. The leading counts as at least 2, so the gap is never
  // under 4 pixels.
  g.gap = ScaleY(2 * std::max(g.range.leading, 2));
  return g;
}

// The two leading blanks keep the count apart from the label and are part of the measured width. A
// missing bin counts as 0.
std::string CountText(const ThemeBin *bin) {
  char text[48];
  std::snprintf(text, sizeof text, "  (%ld)", static_cast<long>(bin ? bin->rowCount : 0));
  return text;
}

}  // namespace

// Walks the shown bins in legend order, gathers the widest pieces of each column, and stores a
// layout and a size when the column's quota is filled. Titles and the chart sample are added
// afterwards. Answers 0 on a null argument, leaving *out untouched; otherwise *out is reset first.
// sizeScale affects only the chart sample.
int MeasureThemeLegend(FwObject target, const ThemeRecord *t, double sizeScale, ThemeLegendMeasure *out) {
  if (!target || !t || !out) return 0;
  *out = ThemeLegendMeasure{};
  const RowGeometry g = Geometry(target, t);
  const int type = t->themeType;
  int swatchColumn = 0;
  if (type == kThemeBar || type == kThemePie || type == kThemeDensity || type == kThemeGrid)
    swatchColumn = g.swatchWidth;
  else if (t->legendFlags & kLegendRegionSwatches)
    swatchColumn = g.swatchWidth;

  int last = 0;
  const int rows = CountBinsInUse(t, &last);
  int columns = std::max(1, t->legendColumns);
  // With no rows there is still one column, so the division in LegendRowsPerColumn and the layout
  // code keep a valid count.
  if (rows < columns) columns = std::max(1, rows);
  out->columns = columns;
  LegendRowsPerColumn(rows, columns, &out->rowsPerColumn);

  int symbolColumn = 0, lineColumn = 0, countWidth = 0;
  // Widest text seen in the current column, indexed like the label parts: 0 for whole labels, 1 to
  // 5 for the pieces, and 6 for the text after a lone number.
  int widths[7] = {0, 0, 0, 0, 0, 0, 0};
  int column = 0, inColumn = 0, columnHeight = 0;
  // last is itself a position to visit. Hidden bins are skipped without using up the quota, so a
  // column closes only if BinShown accepts as many bins as CountBinsInUse counted.
  for (int position = 0; position <= last && column < columns; ++position) {
    const int bin = LegendPositionToRange(t, position);
    if (!BinShown(t, bin)) continue;
    int rowHeight = g.base;
    if (type == kThemeGraduated) {
      int w = 0, h = 0;
      if (const ThemeBin *b = ThemeBinAt(t, bin)) SymbolSize(target, b->styles.symbol, &w, &h);
      rowHeight = std::max(rowHeight, h);
      symbolColumn = std::max(symbolColumn, w);
    } else if (t->legendFlags & kLegendSymbolSwatches) {
      int w = 0, h = 0;
      SymbolSize(target, EffectiveSymbol(t, bin), &w, &h);
      rowHeight = std::max(rowHeight, h);
      symbolColumn = std::max(symbolColumn, w);
    } else if (t->legendFlags & kLegendLineSwatches) {
      const int w = PenPixels(EffectiveLinePen(t, bin));
      rowHeight = std::max(rowHeight, w);
      // A line sample is at least 36 points long, plus half the pen's width. At 96 dpi with a 40
      // pixel swatch and a 4 pixel pen that is 48 + 2 = 50. DrawLegendRow computes the same
      // length.
      lineColumn = std::max(lineColumn, std::max(g.swatchWidth, PointsX(36)) + w / 2);
    } else if (t->legendFlags & kLegendRegionSwatches) {
      const int w = type == kThemeGrid ? 0
                    : PenPixels(IsChart(type) ? t->chartBorderPen : EffectiveBorderPen(t, bin));
      rowHeight = g.base + w;
      swatchColumn = std::max(swatchColumn, g.swatchWidth + w);
    }
    // Selected again for each row, so the text is measured in the range font whatever measuring a
    // symbol left in the target.
    SelectUnscaled(target, t->legendRangeFont);
    const char *label = BinLabel(t, bin);
    int parts[6];
    const int numbers = SplitLegendLabel(label, type, parts);
    if (numbers == 0) {
      widths[0] = std::max(widths[0], Width(target, label, parts[0]));
    } else {
      const char *p = label;
      widths[1] = std::max(widths[1], Width(target, p, parts[1]));
      p += parts[1];
      widths[2] = std::max(widths[2], Width(target, p, parts[2]));
      p += parts[2];
      // The text after a lone number is measured apart from the text between two.
      int &after = numbers == 1 ? widths[6] : widths[3];
      after = std::max(after, Width(target, p, parts[3]));
      p += parts[3];
      widths[4] = std::max(widths[4], Width(target, p, parts[4]));
      p += parts[4];
      widths[5] = std::max(widths[5], Width(target, p, parts[5]));
    }
    if (LegendShowsRowCounts(t)) {
      const std::string count = CountText(ThemeBinAt(t, bin));
      countWidth = std::max(countWidth, Width(target, count.c_str(), static_cast<int>(count.size())));
    }
    columnHeight += g.gap + rowHeight;
    ++inColumn;
    if (inColumn >= out->rowsPerColumn[static_cast<std::size_t>(column)]) {
      // The widest of three label forms: no number, one number, two numbers. The pieces are added
      // from their separate maxima, because aligned numbers can need more room than any single
      // label: "10" and ".5" may come from different rows.
      const int labelWidth = std::max({widths[0], widths[1] + widths[2] + widths[6],
                                       widths[1] + widths[2] + widths[3] + widths[4] + widths[5]});
      const int columnWidth = g.margin + ScaleX(8) + swatchColumn + symbolColumn + lineColumn + labelWidth + countWidth;
      // The widest column is recorded without the 8 points of spacing that columnSizes includes.
      out->widestColumn = std::max(out->widestColumn, columnWidth);
      LegendColumnLayout layout{};
      // Offsets from the column's left edge. Entry 0 is the label start, 1 and 5 the two decimal
      // positions, 3 the text after the first number, 8 to 9 the symbol column, 10 the right edge
      // for counts. With a label start of 56 and widths 12, 9, 18, 18, 15, the first decimal
      // position is 68, the text starts at 77, the second decimal position is 113 and the right
      // edge is 128.
      layout.at[0] = g.margin + ScaleX(8) + swatchColumn + symbolColumn + lineColumn;
      layout.at[1] = layout.at[2] = layout.at[0] + widths[1];
      layout.at[3] = layout.at[1] + widths[2];
      layout.at[4] = layout.at[5] = layout.at[3] + widths[3] + widths[4];
      layout.at[6] = layout.at[7] = layout.at[8] = g.margin;
      layout.at[9] = g.margin + symbolColumn;
      layout.at[10] = layout.at[0] + labelWidth + countWidth;
      out->layouts.push_back(layout);
      out->columnSizes.push_back(IntPoint{columnWidth + PointsX(8), columnHeight});
      // Text and count widths start afresh for each column. The swatch, symbol and line widths are
      // kept, so a later column reserves at least as much for them as an earlier one.
      for (int &w : widths) w = 0;
      countWidth = 0;
      columnHeight = 0;
      inColumn = 0;
      ++column;
    }
  }
  // Columns stand side by side: their widths add up, and the tallest sets the height.
  for (const IntPoint &s : out->columnSizes) {
    out->width += s.x;
    out->height = std::max(out->height, s.y);
  }
  const bool hasTitle = t->legendTitle[0] != 0, hasSubtitle = t->legendSubtitle[0] != 0;
  // Matches the 4 points above and 6 points below the titles in DrawThemeLegend; change them
  // together.
  if (hasTitle || hasSubtitle) out->height += PointsY(10);
  if (hasTitle) {
    const FontMetrics m = SelectUnscaled(target, t->legendTitleFont);
    out->height += m.Line();
    out->width = std::max(out->width, Width(target, t->legendTitle, static_cast<int>(std::strlen(t->legendTitle))) + 2 * g.margin);
  }
  if (hasSubtitle) {
    const FontMetrics m = SelectUnscaled(target, t->legendSubtitleFont);
    out->height += m.Line();
    out->width = std::max(out->width, Width(target, t->legendSubtitle, static_cast<int>(std::strlen(t->legendSubtitle))) + 2 * g.margin);
  }
  int chartWidth = 0, chartHeight = 0;
  MeasureChartSample(t, sizeScale, &chartWidth, &chartHeight);
  out->height += chartHeight;
  out->width = std::max(out->width, chartWidth + 2 * g.margin);
  return 1;
}

namespace {

// Places the pieces by the column's layout. The integer parts are set to end at the decimal
// position and the fractions to start there. With decimal positions 68 and 113 and digits 6 pixels
// wide, "1.5 to 20" puts "1" at 62, ".5" at 68 and "20" at 101. The type must be the one used when
// measuring, or the label would be cut differently.
void DrawLegendLabel(FwObject target, const LegendColumnLayout &layout, int x, int baseline,
                     const FontMetrics &m, const char *label, int type) {
  int parts[6];
  const int numbers = SplitLegendLabel(label, type, parts);
  if (numbers == 0) {
    Text(target, x + layout.at[0], baseline, m, label, parts[0]);
    return;
  }
  const char *p = label;
  Text(target, x + layout.at[1] - Width(target, p, parts[1]), baseline, m, p, parts[1]);
  p += parts[1];
  Text(target, x + layout.at[1], baseline, m, p, parts[2]);
  p += parts[2];
  Text(target, x + layout.at[3], baseline, m, p, parts[3]);
  p += parts[3];
  if (numbers == 2) {
    Text(target, x + layout.at[4] - Width(target, p, parts[4]), baseline, m, p, parts[4]);
    p += parts[4];
    Text(target, x + layout.at[5], baseline, m, p, parts[5]);
  }
}

// One row at (x, *y); answers its height (0 for a bin not shown).
int DrawLegendRow(FwObject target, const ThemeRecord *t, int bin, int x, int *y, const LegendColumnLayout &layout) {
  // *y stays as it is for a hidden bin, and the 0 tells the caller not to count a row.
  if (!BinShown(t, bin)) return 0;
  const RowGeometry g = Geometry(target, t);
  const int type = t->themeType;
  int h = g.base;
  int penWidth = 0;
  if (type == kThemeRanges || type == kThemeValues) {
    if (t->legendFlags & kLegendRegionSwatches) penWidth = PenPixels(EffectiveBorderPen(t, bin));
  } else if (IsChart(type)) {
    penWidth = PenPixels(t->chartBorderPen);
  }
  // The swatch is centred on the base height plus the border width. With *y 100, a height of 15
  // and a 1 pixel pen, the centre is 108 and the box runs from 100 to 116.
  const int c = *y + (h + penWidth) / 2;
  const IntRect swatch{x + g.margin, c - h / 2 - 1, x + g.margin + g.swatchWidth, c + h / 2 + 1};
  switch (type) {
    case kThemeRanges:
    case kThemeValues: {
      // The three flags are tested independently, so a theme may show several samples in one row;
      // the later ones are drawn over the earlier.
      if (t->legendFlags & kLegendRegionSwatches) {
        const FwPen pen = PenStyleToFwPen(EffectiveBorderPen(t, bin));
        BrushStyle brush{2, 0xFFFFFF, 0xFFFFFF, 0};
        GetEffectiveBinBrush(t, bin, &brush);
        SetPen(target, &pen);
        ApplyBrushStyle(target, brush);
        DrawStyledRectangle(target, &swatch);
      }
      if (t->legendFlags & kLegendLineSwatches) {
        const PenStyle line = EffectiveLinePen(t, bin);
        const FwPen pen = PenStyleToFwPen(line);
        const int w = PenPixels(line);
        SetPen(target, &pen);
        // Centred in the taller of line and row. h is raised only after drawing, so that a thick
        // line also pushes the next row down.
        const int ly = *y + std::max(w, h) / 2;
        DrawStyledLine(target, x + layout.at[7], ly, x + layout.at[7] + std::max(g.swatchWidth, PointsX(36)) + w / 2, ly);
        h = std::max(h, w);
      }
      if (t->legendFlags & kLegendSymbolSwatches) {
        const SymbolStyle s = EffectiveSymbol(t, bin);
        int sw = 0, sh = 0;
        SymbolSize(target, s, &sw, &sh);
        // at[9] - at[8] is the width of the widest symbol measured, so symbols of different sizes
        // share one vertical axis.
        const IntPoint at{x + g.margin + (layout.at[9] - layout.at[8]) / 2, *y + std::max(sh, h) / 2};
        DrawSymbolAtPoint(target, &at, &s);
        h = std::max(h, sh);
      }
      break;
    }
    case kThemeBar:
    case kThemePie: {
      const FwPen pen = PenStyleToFwPen(t->chartBorderPen);
      SetPen(target, &pen);
      // Chart bins count from 1 for the expressions, which are stored from 0.
      ApplyBrushStyle(target, LegendExprBrush(t, bin - 1));
      DrawStyledRectangle(target, &swatch);
      break;
    }
    case kThemeGraduated: {
      // Uses the bin's own symbol rather than the effective one, as measuring does, so the sizes
      // agree.
      if (const ThemeBin *b = ThemeBinAt(t, bin)) {
        int sw = 0, sh = 0;
        SymbolSize(target, b->styles.symbol, &sw, &sh);
        const IntPoint at{x + g.margin + (layout.at[9] - layout.at[8]) / 2, *y + std::max(sh, h) / 2};
        DrawSymbolAtPoint(target, &at, &b->styles.symbol);
        h = std::max(h, sh);
      }
      break;
    }
    case kThemeDensity:
      DrawDotSwatch(target, &swatch, t);
      break;
    case kThemeGrid: {
      // The colour the grid is drawn with at the inflection, in a thin black frame.
      const FwPen pen{1, 2, 0, 0x000000};
      SetPen(target, &pen);
      ApplyBrushStyle(target, BrushStyle{2, GridInflectionDisplayColor(t, bin), 0xFFFFFF, 0});
      DrawStyledRectangle(target, &swatch);
      break;
    }
    // Theme types without a sample of their own get a light grey box in a black frame.
    default: {
      const FwPen pen{1, 2, 0, 0x000000};
      SetPen(target, &pen);
      ApplyBrushStyle(target, BrushStyle{2, 0xC0C0C0, 0xFFFFFF, 0});
      DrawStyledRectangle(target, &swatch);
      break;
    }
  }
  // Drawing the sample may have changed the target's font, so it is selected again before any
  // text.
  const FontMetrics m = SelectUnscaled(target, t->legendRangeFont);
  // Centres the text line in the base height, not in the height raised by a symbol or thick line.
  // A base of 25 with ascent 12 and descent 3 gives 5 + 12, a baseline 17 pixels below *y.
  const int baseline = *y + (g.base - m.Line()) / 2 + m.leading + m.ascent;
  DrawLegendLabel(target, layout, x, baseline, m, BinLabel(t, bin), type);
  if (LegendShowsRowCounts(t)) {
    const std::string count = CountText(ThemeBinAt(t, bin));
    const int n = static_cast<int>(count.size());
    // Counts are set flush right, so their closing brackets line up down the column.
    Text(target, x + layout.at[10] - Width(target, count.c_str(), n), baseline, m, count.c_str(), n);
  }
  *y += g.gap + h;
  return g.gap + h;
}

}  // namespace

// Measures first, because the rows need every column's decimal positions before the first is
// drawn. On success position->y moves to the bottom of the legend, where a caller can go on
// drawing; position->x is unchanged. A null argument answers 0 and draws nothing.
int DrawThemeLegend(FwObject target, const ThemeRecord *t, double sizeScale, IntPoint *position) {
  if (!target || !t || !position) return 0;
  ThemeLegendMeasure measure;
  if (!MeasureThemeLegend(target, t, sizeScale, &measure)) return 0;
  FwDrawTools tools{};
  GetDrawTools(target, &tools);
  const int x0 = position->x;
  const int margin = Margin();
  int y = position->y;
  const bool hasTitle = t->legendTitle[0] != 0, hasSubtitle = t->legendSubtitle[0] != 0;
  if (hasTitle || hasSubtitle) y += PointsY(4);
  if (hasTitle) {
    const FontMetrics m = SelectUnscaled(target, t->legendTitleFont);
    Text(target, x0 + margin, y + m.leading + m.ascent, m, t->legendTitle, static_cast<int>(std::strlen(t->legendTitle)));
    y += m.Line();
  }
  if (hasSubtitle) {
    const FontMetrics m = SelectUnscaled(target, t->legendSubtitleFont);
    Text(target, x0 + margin, y + m.leading + m.ascent, m, t->legendSubtitle, static_cast<int>(std::strlen(t->legendSubtitle)));
    y += m.Line();
  }
  if (hasTitle || hasSubtitle) y += PointsY(6);
  if (IsChart(t->themeType)) DrawChartSample(target, t, sizeScale, x0, &y);

  int last = 0;
  CountBinsInUse(t, &last);
  // Each further column starts again at this height, below the titles and the chart sample.
  const int top = y;
  int x = x0, column = 0, inColumn = 0, bottom = y;
  // Within the loop, position is a place in the legend order and hides the parameter of the same
  // name, which is written only after the loop.
  for (int position = 0; position <= last && column < measure.columns; ++position) {
    const int bin = LegendPositionToRange(t, position);
    // With no measured column an all-zero layout stands in. Either way the conditional yields a
    // temporary, which the const reference keeps alive until the end of the pass.
    const LegendColumnLayout &layout = measure.layouts.empty() ? LegendColumnLayout{} : measure.layouts[static_cast<std::size_t>(column)];
    const int h = DrawLegendRow(target, t, bin, x, &y, layout);
    if (!h) continue;
    bottom = std::max(bottom, y);
    // The last column is never left, so y stays at its end and column stays a valid index.
    if (++inColumn >= measure.rowsPerColumn[static_cast<std::size_t>(column)] && column + 1 < measure.columns) {
      x += measure.columnSizes[static_cast<std::size_t>(column)].x;
      y = top;
      inColumn = 0;
      ++column;
    }
  }
  // The last column may be the shortest, so the lowest row of any column decides: with quotas 3,
  // 3, 1, the end of the first two normally lies below y.
  position->y = std::max(y, bottom);
  SetDrawTools(target, &tools);
  return 1;
}

}  // namespace cv
