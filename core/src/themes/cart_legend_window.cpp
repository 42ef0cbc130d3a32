// Cartographic legend windows: the frames of a legend measured, placed in the legend area
// and drawn, the window that shows them, and the operations the statements perform on an
// existing legend. A legend follows its map: a frame whose layer has left the map goes
// with it (the window closes when no frame remains), a map redrawn after its themes
// changed lays the legend out again, and the legend closes with its map.
#include "themes/cart_legend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "themes/grid_theme_part.h"
#include "windows/map/layer_styles.h"
#include "tables/open_tables.h"
#include "tables/metadata/table_metadata.h"
#include "render/preference_font.h"
#include "settings/preferences.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_window_services.h"
#include "platform/graphics/graphics.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "render/symbols.h"
#include "render/text_output.h"
#include "themes/theme_legend.h"
#include "themes/theme_record.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"
#include "windows/registry/window_scrolling.h"

namespace cv {

namespace {

// The title a legend takes when it is given none: its map's title in the legend's words.
std::string DefaultCartLegendTitle(FwObject map) {
  // The buffer starts out empty, so if no title is written the text is expanded with an empty map
  // name instead of stray memory.
  char mapTitle[kWindowTitleSize] = "";
  GetWinText(map, mapTitle, sizeof mapTitle);
  return ExpandResText(kTextCartLegendTitle, {mapTitle});
}

// The gap is in inches, like frame positions; the sample width below it is in 96ths of an inch and
// goes through Px before use.
constexpr double kFrameGap = 0.1;
constexpr int kSampleWidth = 40;


// An output that reports no resolution counts as 96 per inch. Every size here passes through this
// value, so 40/96 inch is 40 pixels at 96 and 50 at 120.
double Dpi() { return GetOutputDpi() > 0 ? GetOutputDpi() : 96.0; }
int Px(double inches) { return static_cast<int>(std::lround(inches * Dpi())); }
// A point is 1/72 inch: 9 points at 96 per inch make 12 pixels.
int PointsPx(double points) { return static_cast<int>(std::lround(points * Dpi() / 72.0)); }

// Fills in what a font leaves unset, a face and a positive size, on a copy. Measuring and drawing
// both go through it, so that they agree on the font used.
FontStyle UsableFont(const FontStyle &font) {
  FontStyle f = font;
  if (!f.faceName[0]) std::snprintf(f.faceName, sizeof f.faceName, "%s", "Arial");
  if (f.pointSize <= 0) f.pointSize = 9;
  return f;
}

// Leaves the font selected in the target. MeasureText depends on that: it calls this first and
// then takes text extents with no selection of its own.
int LineHeight(FwObject target, const FontStyle &font) {
  const FontStyle f = UsableFont(font);
  SelectFontStyleUnscaled(target, &f);
  int leading = 0, ascent = 0, descent = 0;
  GetFontMetricsEx(target, &leading, &ascent, &descent);
  return leading + ascent + descent;
}

// Splits at newlines and keeps empty pieces, so "a\n\nb" gives three lines and the blank one still
// takes its height. An empty text gives one empty line, not none.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', from);
    out.push_back(text.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
    if (nl == std::string::npos) return out;
    from = nl + 1;
  }
}

// Width and height of a text in its font (every line).
void MeasureText(FwObject target, const std::string &text, const FontStyle &font, int *width, int *height) {
  *width = *height = 0;
  // An empty text measures 0 by 0 instead of one blank line. Callers use the zero height to leave
  // out the space that would follow a title or subtitle.
  if (text.empty()) return;
  const int line = LineHeight(target, font);
  for (const std::string &l : Lines(text)) {
    *width = std::max(*width, l.empty() ? 0 : TextExtentEx(target, l.c_str(), static_cast<int>(l.size())));
    *height += line;
  }
}

bool VisiblePen(const PenStyle &pen) { return pen.lineWidth >= 1 && pen.pattern != 0 && pen.pattern != 1; }

// The small style is 15 and the other 25 pixels high at 96 per inch, scaled to the output's
// resolution.
int SampleHeight(const CartLegendRecord *r) { return Px((r->styleSize == kCartSmall ? 15 : 25) / 96.0); }
int SampleWidth() { return Px(kSampleWidth / 96.0); }

// The size hook is optional. When it is absent or gives no usable size, the symbol is taken as a
// square of its point size, or of 12 points when it has none.
void SymbolPixels(FwObject target, const SymbolStyle &s, int *w, int *h) {
  *w = *h = 0;
  if (GetStyleEntryHooks() && GetStyleEntryHooks()->symbolSize) GetStyleEntryHooks()->symbolSize(target, &s, w, h);
  if (*w <= 0 || *h <= 0) *w = *h = PointsPx(s.pointSize > 0 ? s.pointSize : 12);
}

// Starts from the standard box and corrects it by kind: a symbol takes its own size, and a line
// keeps the width but is only as high as its pen, at least 2 pixels.
void RowSample(FwObject target, const CartLegendRecord *r, const CartRow &row, int *w, int *h) {
  *w = SampleWidth();
  *h = SampleHeight(r);
  if (row.style.kind == kEntrySymbol) SymbolPixels(target, row.style.symbol, w, h);
  if (row.style.kind == kEntryLine) *h = std::max(2, Px(std::max<int>(1, row.style.linePen.lineWidth) / 96.0));
}

// Pixel sizes of one frame, held only between the measuring and sizing passes. The widest sample
// and label gap are not here but on the frame, because painting needs them later.
struct FrameMetrics {
  int titleH = 0, subtitleH = 0, widestTitle = 0;
  std::vector<int> rowH;
  int widestLabel = 0;
  int themeW = 0, themeH = 0;
};

// The map's zoom expressed in the theme's reference unit, which is what the theme legend calls
// take as their scale. It is 0 when there is no map, theme or positive zoom to work from.
double SizeScale(const MapWindowRecord *map, const ThemeRecord *theme) {
  if (!map || !theme || !(map->zoom > 0)) return 0;
  double out = 0;
  ConvertUnits(&out, theme->refUnit, map->zoom, GetMapDistanceUnit(map));
  return out > 0 ? out : 0;
}

// The stored handle may belong to a map that has closed, so it is looked up in the window list
// before its record is asked for. Null means the legend has no owner now.
MapWindowRecord *OwnerMap(const CartLegendRecord *r) {
  return r && r->map && IsWindowInList(r->map) ? GetMapRecord(r->map) : nullptr;
}

// The theme a theme frame draws: its layer's own, or for a grid layer the grid theme read
// from the grid as it is drawn now, titled as the frame says (owned by the holder).
struct FrameTheme {
  FrameTheme(const CartFrame *f, const LayerRecord *layer) {
    if (layer && IsGridThemeLayer(layer)) {
      owned = LoadGridThemeFromLayer(layer);
      if (owned && !UpdateGridThemeBins(owned)) FreeThemeHandle(&owned);
      // The frame's titles go onto the loaded copy, not onto the layer; an empty one leaves the
      // title the grid theme came with.
      if (owned && !f->title.empty()) SetLegendTitle(owned, f->title.c_str(), 1);
      if (owned && !f->subtitle.empty()) SetLegendSubtitle(owned, f->subtitle.c_str(), 1);
      theme = owned;
    } else if (layer) {
      theme = layer->theme;
    }
  }
  // Frees just the theme loaded from a grid. A theme that belongs to the layer is reached through
  // the other pointer and stays with its layer.
  ~FrameTheme() { FreeThemeHandle(&owned); }
  // Copying is ruled out because two holders would both free the same loaded theme.
  FrameTheme(const FrameTheme &) = delete;
  FrameTheme &operator=(const FrameTheme &) = delete;
  ThemeRecord *owned = nullptr;
  const ThemeRecord *theme = nullptr;
};

// The frame's layer while the owner map still holds it.
LayerRecord *LiveSource(const CartLegendRecord *r, const CartFrame *f) {
  // The frame's layer pointer is compared with the map's present layers before anyone reads
  // through it, as the layer may have left since the frame was made.
  MapWindowRecord *map = OwnerMap(r);
  return map && f->source && GetMapLayerIndex(map, f->source) >= 0 ? f->source : nullptr;
}

// Returns the pixel sizes and also writes widestSample and labelGap on the frame. A theme frame
// whose theme is gone or cannot be measured keeps size 0, so it shrinks to its margins.
FrameMetrics Measure(FwObject target, CartLegendRecord *r, CartFrame *f) {
  FrameMetrics m;
  if (IsCartThemeFrame(f)) {
    LayerRecord *layer = LiveSource(r, f);
    ThemeLegendMeasure tm;
    const FrameTheme shown(f, layer);
    if (shown.theme && MeasureThemeLegend(target, shown.theme, SizeScale(OwnerMap(r), shown.theme), &tm)) {
      m.themeW = tm.width;
      m.themeH = tm.height;
    }
    // Zeros keep a theme frame from widening the legend-wide maxima that aligned style frames
    // share.
    f->widestSample = f->labelGap = 0;
    return m;
  }
  MeasureText(target, f->title, f->titleFont, &m.widestTitle, &m.titleH);
  int w = 0;
  MeasureText(target, f->subtitle, f->subtitleFont, &w, &m.subtitleH);
  m.widestTitle = std::max(m.widestTitle, w);
  int widestSample = 0;
  for (const CartRow &row : f->rows) {
    int sw = 0, sh = 0, tw = 0, th = 0;
    RowSample(target, r, row, &sw, &sh);
    MeasureText(target, row.text, f->styleFont, &tw, &th);
    widestSample = std::max(widestSample, sw);
    m.widestLabel = std::max(m.widestLabel, tw);
    // A row is as high as the taller of its sample and text, plus 2/96 inch. WalkRows repeats this
    // sum when it places the rows, so the two must change together or the rows will not fit the
    // frame.
    m.rowH.push_back(std::max(sh, th) + Px(2 / 96.0));
  }
  f->widestSample = widestSample;
  f->labelGap = PointsPx(8);
  return m;
}

// A frame without a visible border needs less room above and below, 0.04 inch. Sizing, row
// placement and painting all take the vertical margin from here.
double MarginY(const CartFrame *f) { return VisiblePen(f->border) ? kCartMargin : 0.04; }

// Turns pixels into inches and adds the margins. At 96 per inch a 40 pixel sample, an 11 pixel gap
// (8 points) and a 100 pixel label make 151 pixels, about 1.57 inches, plus a margin on each side.
// A wider title sets the width instead.
void SizeFrame(CartLegendRecord *r, CartFrame *f, const FrameMetrics &m) {
  const double dpi = Dpi();
  if (IsCartThemeFrame(f)) {
    f->width = m.themeW / dpi + 2 * kCartMargin;
    f->height = m.themeH / dpi + 2 * MarginY(f);
    return;
  }
  // In align mode 2 the columns use the widest sample and gap of the whole legend, so the labels
  // line up from frame to frame. This is why every frame must be measured before any is sized.
  const int sample = r->alignMode == 2 ? std::max(f->widestSample, r->widestSample) : f->widestSample;
  const int gap = r->alignMode == 2 ? std::max(f->labelGap, r->widestGap) : f->labelGap;
  int total = m.titleH + m.subtitleH + (m.titleH ? Px(4 / 96.0) : 0) + (m.subtitleH ? Px(4 / 96.0) : 0);
  for (int h : m.rowH) total += h;
  const int rowsWidth = f->rows.empty() ? 0 : sample + gap + m.widestLabel;
  f->width = std::max(rowsWidth, m.widestTitle) / dpi + 2 * kCartMargin;
  f->height = total / dpi + 2 * MarginY(f);
}

// Measures every frame: the legend-wide maxima first, then each frame's size.
void MeasureAll(CartLegendRecord *r) {
  // A tiny image serves as the measuring surface, since only font and symbol metrics are wanted
  // from it. If it cannot be made, the frames keep the sizes they had.
  FwObject target = CreateImageDrawTarget(8, 8);
  if (!target) return;
  std::vector<FrameMetrics> metrics;
  r->widestSample = r->widestGap = 0;
  for (auto &f : r->frames) {
    metrics.push_back(Measure(target, r, f.get()));
    r->widestSample = std::max(r->widestSample, f->widestSample);
    r->widestGap = std::max(r->widestGap, f->labelGap);
  }
  // A second pass, because SizeFrame may read the legend-wide maxima, which are complete only
  // after the loop above.
  for (std::size_t i = 0; i < r->frames.size(); ++i) SizeFrame(r, r->frames[i].get(), metrics[i]);
  DestroyDrawTarget(target);
}

// Frames flowed from (x0, y0): down in columns (Portrait) or across in lines.
void Flow(CartLegendRecord *r, bool landscape, double x0, double y0) {
  // x and y are the top-left corner of the next frame, in inches with y growing upward. "across"
  // holds the largest width or height in the current column or line, which tells how far the next
  // one must step.
  double x = x0, y = y0, across = 0;
  const CartFrame *previous = nullptr;
  for (auto &fp : r->frames) {
    CartFrame *f = fp.get();
    if (!f->shown) continue;
    // Space is added only between two frames that both have a visible border; otherwise neighbours
    // touch.
    const bool gap = previous && VisiblePen(previous->border) && VisiblePen(f->border);
    if (landscape) {
      if (gap) x += kFrameGap;
      // The test on "previous" keeps the first frame at the start even when it is too wide;
      // wrapping it would only add an empty line.
      if (previous && x + f->width > kCartAreaSize) {
        x = x0;
        y -= across + kFrameGap;
        across = 0;
      }
      f->x = x;
      f->y = y;
      x += f->width;
      across = std::max(across, f->height);
    } else {
      if (gap) y -= kFrameGap;
      // The area's lower edge is y = 0. A frame 4 inches high with y at 3 would end at -1, so it
      // starts a new column at y0, to the right of the widest frame so far.
      if (previous && y - f->height < 0) {
        y = y0;
        x += across + kFrameGap;
        across = 0;
      }
      f->x = x;
      f->y = y;
      y -= f->height;
      across = std::max(across, f->width);
    }
    previous = f;
  }
}

// Frames in a grid of columns (Portrait) or lines (Landscape); the cells touch.
void Grid(CartLegendRecord *r, bool landscape, double x0, double y0) {
  std::vector<CartFrame *> shown;
  for (auto &f : r->frames)
    if (f->shown) shown.push_back(f.get());
  const int n = static_cast<int>(shown.size());
  if (n == 0) return;
  // A reference into the record: a count larger than the number of shown frames is lowered in the
  // legend itself, not just for this pass. Arrange calls this for counts above 1 and n is at least
  // 1 here, so the division below has no zero divisor.
  int &count = landscape ? r->lines : r->columns;
  if (count > n) count = n;
  // Rounds up: 7 frames in 3 columns give 3 per column, filled 3, 3 and 1.
  const int per = (n + count - 1) / count;   // frames per column (Portrait) or per line
  const int cols = landscape ? per : count, rows = landscape ? count : per;
  std::vector<double> widths(static_cast<std::size_t>(cols), 0), heights(static_cast<std::size_t>(rows), 0);
  // Maps a frame's place in the order to its cell. With 3 per group, frame 5 falls in column 1,
  // row 2 for Portrait and in row 1, column 2 for Landscape.
  auto cell = [&](int i, int *c, int *w) {
    if (landscape) { *w = i / per; *c = i % per; }
    else { *c = i / per; *w = i % per; }
  };
  // Each column takes the width of its widest frame and each row the height of its tallest, so all
  // cells must be seen before any frame is placed.
  for (int i = 0; i < n; ++i) {
    int c = 0, w = 0;
    cell(i, &c, &w);
    widths[static_cast<std::size_t>(c)] = std::max(widths[static_cast<std::size_t>(c)], shown[static_cast<std::size_t>(i)]->width);
    heights[static_cast<std::size_t>(w)] = std::max(heights[static_cast<std::size_t>(w)], shown[static_cast<std::size_t>(i)]->height);
  }
  for (int i = 0; i < n; ++i) {
    int c = 0, w = 0;
    cell(i, &c, &w);
    double x = x0, y = y0;
    // The corner is the start point moved by the sizes of the columns to the left and the rows
    // above; y falls as the rows go down.
    for (int k = 0; k < c; ++k) x += widths[static_cast<std::size_t>(k)];
    for (int k = 0; k < w; ++k) y -= heights[static_cast<std::size_t>(k)];
    shown[static_cast<std::size_t>(i)]->x = x;
    shown[static_cast<std::size_t>(i)]->y = y;
  }
}

void Arrange(CartLegendRecord *r, double x0, double y0) {
  // A negative arrangement is a custom one: its frames stay where they are.
  if (r->arrangement < 0) return;
  const bool landscape = r->arrangement == 1;
  const int count = landscape ? r->lines : r->columns;
  // One column or line flows and wraps at the area's edge; a larger count gives a fixed grid,
  // which does not wrap.
  if (count <= 1) Flow(r, landscape, x0, y0);
  else Grid(r, landscape, x0, y0);
}

// A custom position pulled into the legend area.
void Clamp(CartFrame *f) {
  // Position is the top-left corner with y upward, so the bottom is y - height. A frame 2 inches
  // high at y = 1 would reach -1 and is lifted to y = 2. The size must be measured before this
  // runs.
  if (f->x < 0) f->x = 0;
  else if (f->x + f->width > kCartAreaSize) f->x = kCartAreaSize - f->width;
  if (f->y - f->height < 0) f->y = f->height;
  else if (f->y > kCartAreaSize) f->y = kCartAreaSize;
}

// Null until a source is installed. Without one no table counts as having catalog styles, and rows
// come from the layer's objects.
CartCatalogStylesSource g_catalogStyles = nullptr;

// The rows of the styles a table's map catalog gives its objects, one a kind of object it
// holds, in the order the scanned rows take (symbols, lines, regions); false when the
// table's styles do not come from a catalog.
bool CatalogRows(const CartLegendRecord *r, LayerRecord *layer, std::vector<CartRow> *rows) {
  StyleSet styles{};
  int mask = 0;
  if (!g_catalogStyles || !layer->table || !g_catalogStyles(layer->table, &styles, &mask)) return false;
  // Bit 8, or no bits at all, asks for every kind; otherwise bits 1, 2 and 4 pick symbols, lines
  // and regions one by one.
  const bool all = (mask & 8) != 0 || mask == 0;
  const std::string kindText = r->defaults.style.empty() ? LoadResString(kTextKindPlaceholder) : r->defaults.style;
  auto add = [&](std::int32_t kind) {
    CartRow row;
    InitStyleEntry(&row.style, kind);
    row.style.count = -1;
    row.style.symbol = styles.symbol;
    row.style.linePen = styles.linePen;
    row.style.borderPen = styles.borderPen;
    row.style.brush = styles.brush;
    row.style.next = nullptr;
    // An invisible style would make a row with nothing to show, so it is left out. The function
    // still returns true, so a catalog of invisible styles gives an empty list and no scan of the
    // objects.
    if (IsStyleEntryInvisible(&row.style)) return;
    row.text = CartKindText(kindText, kind);
    rows->push_back(row);
  };
  if (all || (mask & 1)) add(kEntrySymbol);
  if (all || (mask & 2)) add(kEntryLine);
  if (all || (mask & 4)) add(kEntryRegion);
  return true;
}

// A frame's rows made from the styles its layer's objects use, or, for a frame that takes
// them from the map catalog, from the catalog's styles (no object is read for them).
bool RowsFromLayer(CartLegendRecord *r, CartFrame *f) {
  // False means the layer is gone or its styles could not be listed, and the frame's rows are then
  // untouched. New rows are built aside and moved in at the end. A true result may still bring no
  // rows.
  LayerRecord *layer = LiveSource(r, f);
  if (!layer) return false;
  // A style column needs the values of the table's rows, which a catalog does not give, so such a
  // frame goes on to the scan below.
  if (f->fromCatalog && f->styleColumn.empty()) {
    std::vector<CartRow> rows;
    if (CatalogRows(r, layer, &rows)) {
      if (!f->labelExpression.empty()) LabelCartRows(layer, f->labelExpression, f->styleColumn, &rows);
      f->rows = std::move(rows);
      return true;
    }
  }
  StyleListOptions options{};
  options.kind = f->styleColumn.empty() ? kStyleListAllObjects : kStyleListByValue;
  options.lookup = kStyleListScan;
  std::snprintf(options.expression, sizeof options.expression, "%s", f->styleColumn.c_str());
  std::snprintf(options.columnName, sizeof options.columnName, "%s", f->styleColumn.c_str());
  StyleList *list = GetLayerStyleList(layer, &options);
  if (!list) return false;
  LinkedList entries{};
  std::vector<CartRow> rows;
  if (GetStyleEntryList(&list->table, &entries)) {
    for (auto *e = static_cast<StyleEntry *>(static_cast<void *>(entries.first)); e; e = e->next) {
      if (e->kind == 4 || IsStyleEntryInvisible(e)) continue;
      CartRow row;
      // The row holds a copy of the entry. Its link is cleared because the copy is no longer part
      // of the list it came from.
      row.style = *e;
      row.style.next = nullptr;
      // An entry's own label wins; without one the legend's default style text is used, with the
      // kind's name put in for its placeholder.
      const std::string own = e->label;
      row.text = !own.empty() ? own : CartKindText(r->defaults.style.empty() ? LoadResString(kTextKindPlaceholder) : r->defaults.style, e->kind);
      rows.push_back(row);
    }
  }
  // Must follow the loop that sets the texts: with a style column, LabelCartRows takes the present
  // text of each row as the key it matches against table values, and only then replaces it.
  if (!f->labelExpression.empty()) LabelCartRows(layer, f->labelExpression, f->styleColumn, &rows);
  f->rows = std::move(rows);
  return true;
}

void Refresh(FwObject window, CartLegendRecord *r);

// A frame whose layer has left the owner map goes with it.
bool DropGoneFrames(CartLegendRecord *r) {
  MapWindowRecord *map = OwnerMap(r);
  const std::size_t before = r->frames.size();
  // With no owner map every frame counts as gone, which in turn lets Refresh close the window.
  r->frames.erase(std::remove_if(r->frames.begin(), r->frames.end(),
                                 [&](const std::unique_ptr<CartFrame> &f) {
                                   return !map || !f->source || GetMapLayerIndex(map, f->source) < 0;
                                 }),
                  r->frames.end());
  // The selection is an index, and after an erase it could point at another frame, so it is
  // dropped.
  if (r->frames.size() != before) r->selected = -1;
  return r->frames.size() != before;
}

// Theme frames show while their layer and its legend show.
void FollowThemes(CartLegendRecord *r) {
  MapWindowRecord *map = OwnerMap(r);
  for (auto &f : r->frames) {
    if (!IsCartThemeFrame(f.get()) || !map) continue;
    // A grid layer has no theme record of its own, so its frame follows the layer's display alone.
    // Style frames are skipped above and keep their shown flag.
    f->shown = IsLayerDisplayed(map, f->source) &&
               (!f->source->theme || (f->source->theme->legendFlags & kLegendDisplayed));
  }
}

void Layout(CartLegendRecord *r) {
  // The order matters: visibility first, as hidden frames take no place, then sizes, then
  // positions, which are worked out from the sizes.
  FollowThemes(r);
  MeasureAll(r);
  if (r->arrangement >= 0) {
    // From the first frame's corner, so that frames stay where the user sees them.
    double x0 = kCartAreaSize / 20, y0 = kCartAreaSize - kCartAreaSize / 20;
    // The first shown frame with a width gives the corner. A coordinate that is not positive, as
    // before any layout, falls back to the standard start, a twentieth of the area in from the
    // left and top.
    for (auto &f : r->frames)
      if (f->shown && f->width > 0) {
        x0 = f->x > 0 ? f->x : x0;
        y0 = f->y > 0 ? f->y : y0;
        break;
      }
    Arrange(r, x0, y0);
  } else {
    for (auto &f : r->frames) Clamp(f.get());
  }
}

// What a workspace must record changed; a workspace being restored changes nothing of
// what it records.
void MarkChanged(CartLegendRecord *r) {
  // Called by the operations that alter a legend, so each new one must call it too if its effect
  // is to be recorded.
  if (!IsLoadingWorkspace()) r->changed = true;
}

// A frame's box in the window's pixels (the extent's top-left at the origin).
IntRect FramePixels(const CartLegendRecord *r, const CartFrame *f) {
  double left = 0, top = 0, right = 0, bottom = 0;
  CartLegendExtent(r, &left, &top, &right, &bottom);
  // Legend y grows upward and pixels grow downward, so the row is the extent's top minus the
  // frame's top. The scroll offset is taken off last, which gives a position in the visible
  // window.
  const int x = Px(f->x - left) - r->scrollX, y = Px(top - f->y) - r->scrollY;
  return IntRect{x, y, x + Px(f->width), y + Px(f->height)};
}

// The selected frame's handles: a small square on each corner, on the screen only.
void DrawSelection(FwObject target, const CartLegendRecord *r) {
  // The selection is checked against the frame count before it is used as an index; -1 means none.
  if (r->selected < 0 || r->selected >= static_cast<int>(r->frames.size())) return;
  const CartFrame *f = r->frames[static_cast<std::size_t>(r->selected)].get();
  if (!f->shown) return;
  const IntRect box = FramePixels(r, f);
  const FwPen pen = PenStyleToFwPen(PenStyle{1, 2, 0, 0});
  SetPen(target, &pen);
  ApplyBrushStyle(target, BrushStyle{2, 0, 0xFFFFFF, 0});
  for (const int x : {box.x1, box.x2})
    for (const int y : {box.y1, box.y2}) {
      const IntRect handle{x - 2, y - 2, x + 3, y + 3};
      DrawStyledRectangle(target, &handle);
    }
}

// The scroll bars span the frames' extent against the client area; the view stays within
// the extent (a view the frames no longer fill goes back toward their corner).
void UpdateScrollBars(FwObject window, CartLegendRecord *r) {
  double left = 0, top = 0, right = 0, bottom = 0;
  CartLegendExtent(r, &left, &top, &right, &bottom);
  int client[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, client);
  // The span is what does not fit in the client area: a 700 pixel extent in a 500 pixel window
  // scrolls 0 to 200, and one that fits gives 0.
  const int spanX = std::max(0, Px(right - left) - (client[2] - client[0]));
  const int spanY = std::max(0, Px(top - bottom) - (client[3] - client[1]));
  if (!r->scrollbars) {
    // A legend without scroll bars shows its extent from the corner, so an offset left from
    // earlier must not shift it.
    r->scrollX = r->scrollY = 0;
    return;
  }
  // Clamped before the positions are set and before Redraw paints, since both read these offsets.
  r->scrollX = std::clamp(r->scrollX, 0, spanX);
  r->scrollY = std::clamp(r->scrollY, 0, spanY);
  SetWindowScrollRange(window, 0, 0, spanX);
  SetWindowScrollRange(window, 1, 0, spanY);
  SetWindowScrollPage(window, 0, client[2] - client[0]);
  SetWindowScrollPage(window, 1, client[3] - client[1]);
  SetWindowScrollPos(window, 0, r->scrollX);
  SetWindowScrollPos(window, 1, r->scrollY);
}

// Paints into the window's offscreen bitmap, which is made on first need, and then has the window
// repainted from it. While redraw is switched off it does nothing, so several changes can be made
// with one paint at the end.
void Redraw(FwObject window, CartLegendRecord *r) {
  if (r->redrawOff) return;
  if (!HasOffscreenBitmap(window)) CreateOffscreenBitmap(window, nullptr);
  FwObject target = GetOffscreenTarget(window);
  if (!target || !BeginOffscreenDraw(window, 0)) return;
  // Goes before the painting because it may change scrollX and scrollY, which the paint origin and
  // the selection handles use.
  UpdateScrollBars(window, r);
  ClearDrawTarget(target, 0xFFFFFF);
  PaintCartLegend(target, r, -r->scrollX, -r->scrollY);
  // Drawn here and not in PaintCartLegend, so the output drawer, which calls that function
  // directly, leaves the handles out.
  DrawSelection(target, r);
  EndOffscreenDraw(window, 1);
  InvalidateWindow(window, nullptr);
  // What shows the legend elsewhere (a layout's frame) follows it.
  RedrawWindowByEvent(window);
}

// Drops gone frames, lays out and redraws; closes the window when no frame is left.
void Refresh(FwObject window, CartLegendRecord *r) {
  DropGoneFrames(r);
  if (r->frames.empty()) {
    // Closing leads to CartWindowClosing, which deletes this record, so nothing may touch r
    // afterwards.
    CloseAppWindow(window);
    return;
  }
  Layout(r);
  Redraw(window, r);
}

// x and y are the top left of the first line. Each line moves down by the same sum of metrics that
// LineHeight uses, so the drawn block matches the measured one.
void DrawTextLines(FwObject target, int x, int y, const std::string &text, const FontStyle &font) {
  const FontStyle f = UsableFont(font);
  SelectFontStyleUnscaled(target, &f);
  int leading = 0, ascent = 0, descent = 0;
  GetFontMetricsEx(target, &leading, &ascent, &descent);
  for (const std::string &l : Lines(text)) {
    if (!l.empty()) TextOutEx(target, x, y, l.c_str(), static_cast<int>(l.size()));
    y += leading + ascent + descent;
  }
}

// Draws a row's sample around centreY in the standard box. A symbol is centred in the box's width,
// while lines and regions span it.
void DrawSample(FwObject target, const CartLegendRecord *r, const CartRow &row, int left, int centreY) {
  int sw = 0, sh = 0;
  RowSample(target, r, row, &sw, &sh);
  const StyleEntry &s = row.style;
  const int h = SampleHeight(r), w = SampleWidth();
  auto region = [&](int top, int height) {
    const FwPen pen = PenStyleToFwPen(s.borderPen);
    SetPen(target, &pen);
    ApplyBrushStyle(target, s.brush);
    const IntRect box{left, top, left + w, top + height};
    DrawStyledRectangle(target, &box);
  };
  auto line = [&](int y) {
    const FwPen pen = PenStyleToFwPen(s.linePen);
    SetPen(target, &pen);
    DrawStyledLine(target, left, y, left + w, y);
  };
  auto symbol = [&](int y) {
    const IntPoint at{left + w / 2, y};
    DrawSymbolAtPoint(target, &at, &s.symbol);
  };
  switch (s.kind) {
    case kEntryRegion: region(centreY - h / 2, h); break;
    case kEntryLine: line(centreY); break;
    case kEntrySymbol: symbol(centreY); break;
    case kEntryCollection: {
      // The parts stacked from the top: the point, the line, the region.
      const int part = std::max(4, (h - 6) / 3);
      int top = centreY - h / 2;
      if (s.partMask & 4) symbol(top + part / 2);
      // Moves on even when the part above is not in the mask, so each kind keeps its own place in
      // the stack.
      top += part + 3;
      if (s.partMask & 2) line(top + part / 2);
      top += part + 3;
      if (s.partMask & 1) region(top, part);
      break;
    }
    default: break;
  }
}

// Where a style frame's rows go, from the frame's top-left pixel: each(row, sample left,
// row centre, text left, text top) in order, after the title and subtitle.
template <typename Each>
void WalkRows(FwObject target, const CartLegendRecord *r, const CartFrame *f, int left, int top, Each each) {
  // Both painting and CartRowSampleBox place rows through this walk, so the sample a program reads
  // stands where the window draws it. It measures the title and subtitle again to find where the
  // rows start, hence the caller passes the frame's corner, not the position below the titles.
  const int x = left + Px(kCartMargin);
  int y = top + Px(MarginY(f));
  int w = 0, h = 0;
  MeasureText(target, f->title, f->titleFont, &w, &h);
  if (h) y += h + Px(4 / 96.0);
  MeasureText(target, f->subtitle, f->subtitleFont, &w, &h);
  if (h) y += h + Px(4 / 96.0);
  const int sample = r->alignMode == 2 ? std::max(f->widestSample, r->widestSample) : f->widestSample;
  const int gap = r->alignMode == 2 ? std::max(f->labelGap, r->widestGap) : f->labelGap;
  // Measured at 96 per inch; drawn at the output's resolution.
  const int samplePx = Px(sample / 96.0), gapPx = Px(gap / 96.0);
  for (const CartRow &row : f->rows) {
    int sw = 0, sh = 0, tw = 0, th = 0;
    RowSample(target, r, row, &sw, &sh);
    MeasureText(target, row.text, f->styleFont, &tw, &th);
    const int rowH = std::max(sh, th) + Px(2 / 96.0);
    // The sample box is centred in the sample column, the labels start after the column and the
    // gap, and the text is centred in the row's height.
    each(row, x + (samplePx - SampleWidth()) / 2, y + rowH / 2, x + samplePx + gapPx, y + (rowH - th) / 2);
    y += rowH;
  }
}

void PaintFrame(FwObject target, const CartLegendRecord *r, const CartFrame *f, int left, int top) {
  const IntRect box{left, top, left + Px(f->width), top + Px(f->height)};
  // The border goes first, so that the contents are drawn over its rectangle.
  if (VisiblePen(f->border)) {
    const FwPen pen = PenStyleToFwPen(f->border);
    SetPen(target, &pen);
    ApplyBrushStyle(target, BrushStyle{1, 0, 0xFFFFFF, 0});
    DrawStyledRectangle(target, &box);
  }
  const int x = left + Px(kCartMargin);
  int y = top + Px(MarginY(f));
  if (IsCartThemeFrame(f)) {
    LayerRecord *layer = LiveSource(r, f);
    // A theme frame whose layer has left the map shows no more than its border until the next
    // refresh drops it.
    if (!layer) return;
    IntPoint at{x, y};
    const FrameTheme shown(f, layer);
    if (shown.theme) DrawThemeLegend(target, shown.theme, SizeScale(OwnerMap(r), shown.theme), &at);
    return;
  }
  int w = 0, h = 0;
  MeasureText(target, f->title, f->titleFont, &w, &h);
  if (h) {
    DrawTextLines(target, x, y, f->title, f->titleFont);
    y += h + Px(4 / 96.0);
  }
  MeasureText(target, f->subtitle, f->subtitleFont, &w, &h);
  // y does not move on after the subtitle, because WalkRows works out the start of the rows from
  // the frame's top by itself.
  if (h) DrawTextLines(target, x, y, f->subtitle, f->subtitleFont);
  WalkRows(target, r, f, left, top, [&](const CartRow &row, int sampleLeft, int centreY, int textX, int textY) {
    DrawSample(target, r, row, sampleLeft, centreY);
    DrawTextLines(target, textX, textY, row.text, f->styleFont);
  });
}

// Checks the window's type before casting its data, so any other window, or none, gives null. The
// public operations start with this and do nothing on null.
CartLegendRecord *RecordOf(FwObject window) {
  int type = 0;
  void *data = nullptr;
  if (!window || !GetWindowTypeAndData(window, &type, &data) || type != kWinCartLegend) return nullptr;
  return static_cast<CartLegendRecord *>(data);
}

// A scroll bar's action: a line is a sixth of an inch, a page the client area; 5 takes
// the thumb's position.
void ScrollBy(FwObject window, CartLegendRecord *r, bool vertical, int action, int position) {
  int client[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, client);
  const int page = vertical ? client[3] - client[1] : client[2] - client[0];
  // A reference to the offset of the chosen direction, so one switch serves both scroll bars.
  int &at = vertical ? r->scrollY : r->scrollX;
  switch (action) {
    case 1: at -= Px(1 / 6.0); break;
    case 2: at += Px(1 / 6.0); break;
    case 3: at -= std::max(1, page); break;
    case 4: at += std::max(1, page); break;
    case 5: at = position; break;
    default: return;
  }
  // Only the lower limit is applied here; the upper one depends on the extent and is applied as
  // Redraw updates the scroll bars.
  if (at < 0) at = 0;
  Redraw(window, r);   // clamps the view to the extent
}

int HandleCartEvent(FwObject window, WindowEvent *event, void **typeRecord) {
  auto *r = typeRecord ? static_cast<CartLegendRecord *>(*typeRecord) : nullptr;
  // Without a record there is no legend to act on, so the event gets the default handling.
  if (!r || !event) return DocWindowDefaultEvent(window, event, nullptr);
  std::uint32_t code = event->code;
  // A program event carries the real event code in its first parameter; unwrapping it lets both
  // routes share the cases below.
  if (code == kEvProgram) code = static_cast<std::uint32_t>(event->param1);
  switch (code) {
    case kEvPaint:
      Redraw(window, r);
      return 1;
    case kEvResize:
      // The picture is the window's size: a window made larger shows the frames beyond the
      // size it had before.
      if (HasOffscreenBitmap(window)) CreateOffscreenBitmap(window, nullptr);
      Redraw(window, r);
      return 1;
    case kEvMouseDown: case kEvMouseMove: case kEvMouseUp: case kEvDoubleClick:
      // A press or move the legend does not use, such as a move with no frame pressed, goes on to
      // the default handling.
      if (HandleCartLegendMouse(window, r, event)) return 1;
      break;
    case kEvVScroll: case kEvHScroll:
      if (!r->scrollbars) return 1;
      ScrollBy(window, r, code == kEvVScroll, static_cast<int>(event->param1), static_cast<int>(event->param2));
      return 1;
    case kEvActivate: {
      const int done = DocWindowDefaultEvent(window, event, nullptr);
      // The default handling has run by now, so the window is looked up again before its record is
      // used for the menus.
      if (event->param1 != 0 && IsWindowInList(window)) UpdateCartLegendMenus(window, r);
      return done;
    }
    case kEvNotification: {
      auto *n = reinterpret_cast<const WindowNotification *>(event->param2);
      if (!n) break;
      if (n->notice == kNoticeSourceClosing) {
        // The owner is cleared before closing, so that nothing done on the way out looks up the
        // map that is going.
        r->map = 0;
        CloseAppWindow(window);
        return 1;
      }
      if (n->notice == kNoticeSourceRedrew) Refresh(window, r);
      if (n->notice == kNoticeRefreshMenus && IsWindowInList(window)) UpdateCartLegendMenus(window, r);
      break;
    }
    default:
      break;
  }
  return DocWindowDefaultEvent(window, event, nullptr);
}

void CartWindowClosing(FwObject window) {
  // A map going leaves its legends without an owner; its link closes them.
  WindowCursor cursor;
  // Runs for every window that closes, of any type. A legend whose owner matches loses the handle,
  // so OwnerMap gives null for it from then on.
  while (AppWindowRecord *a = NextWindowRecord(&cursor))
    if (a->type == kWinCartLegend && a->typeRecord && static_cast<CartLegendRecord *>(a->typeRecord)->map == window)
      static_cast<CartLegendRecord *>(a->typeRecord)->map = 0;
  AppWindowRecord *record = GetWindowRecord(window);
  if (!record || record->type != kWinCartLegend || !record->typeRecord) return;
  // The window owns the record, and the record its frames, so this frees the whole legend. The
  // pointer is then cleared, because the loops over windows take a null typeRecord to mean there
  // is nothing to read.
  delete static_cast<CartLegendRecord *>(record->typeRecord);
  record->typeRecord = nullptr;
}

// A map redrew (a theme changed, a layer left or was hidden): its legends follow.
void CartMapChanged(FwObject window, int type) {
  if (type != kWinMap) return;
  // The legends are gathered before any is refreshed, because a refresh can close a window and so
  // change the list being walked. Each record is fetched again in the second loop for the same
  // reason.
  std::vector<FwObject> legends;
  WindowCursor cursor;
  while (AppWindowRecord *a = NextWindowRecord(&cursor))
    if (a->type == kWinCartLegend && a->typeRecord && static_cast<CartLegendRecord *>(a->typeRecord)->map == window)
      legends.push_back(a->window);
  for (FwObject w : legends)
    if (CartLegendRecord *r = RecordOf(w)) Refresh(w, r);
}

int DrawCartForOutput(FwObject window, FwObject target, const IntRect *rect, const IntRect *, void *) {
  CartLegendRecord *r = RecordOf(window);
  if (!r) return 0;
  // Paints from the given corner, or from 0, 0 without a rectangle, and ignores the scroll
  // offsets, so the whole legend is drawn whatever the window shows.
  PaintCartLegend(target, r, rect ? rect->x1 : 0, rect ? rect->y1 : 0);
  return 1;
}

// A legend setting the layer's table keeps in its metadata ("\Legend\Title" ...).
bool LegendMetadata(const LayerRecord *layer, const char *key, std::string *out) {
  // On failure the output text is not touched. FrameFromRequest relies on this: it passes in a
  // default and keeps it when the table has no such setting.
  char value[257] = "";
  if (!layer || !layer->table || !GetTableMetadata(layer->table, key, sizeof value, value)) return false;
  *out = value;
  return true;
}

// Builds one frame from a statement's request. Null is returned only when the map has no such
// layer; a style frame whose rows cannot be made is still returned, without rows.
std::unique_ptr<CartFrame> FrameFromRequest(CartLegendRecord *r, MapWindowRecord *map, const CartFrameRequest &s) {
  auto f = std::make_unique<CartFrame>();
  f->source = GetMapLayer(map, s.layer);
  if (!f->source) return nullptr;
  const std::string name = CartLayerName(f->source);
  const char *placeholder = LoadResString(kTextLayerPlaceholder);
  // Titles the statement leaves out come from the table's legend metadata, else from the
  // legend's defaults; a style column likewise.
  std::string title = s.titleGiven ? s.title : r->defaults.title;
  std::string subtitle = s.subtitleGiven ? s.subtitle : r->defaults.subtitle;
  std::string column = s.column;
  std::string label = s.label;
  // A layer with its own theme takes no settings from the metadata, as the theme carries its
  // titles. For other layers the order is the statement, then the table's metadata, then the
  // legend's defaults.
  if (!f->source->theme) {
    // A row label kept in the metadata serves only when it binds to the table.
    if (!s.labelGiven && LegendMetadata(f->source, "\\Legend\\Label", &label) && !CartLabelBinds(f->source, label))
      label.clear();
    if (!s.titleGiven) LegendMetadata(f->source, "\\Legend\\Title", &title);
    if (!s.subtitleGiven) LegendMetadata(f->source, "\\Legend\\Subtitle", &subtitle);
    int index = -1;
    if (!s.columnGiven && LegendMetadata(f->source, "\\Legend\\Column", &column) &&
        !(FindColumn(f->source->table, column.c_str(), &index) && index >= 0)) {
      // A column the table no longer has is dropped, so the frame lists the styles of all objects
      // instead. The errors of the failed lookup are cleared because the fallback is a normal
      // result.
      column.clear();
      ClearErrors();
    }
  }
  f->title = ReplaceCartPlaceholder(title, placeholder, name);
  f->subtitle = ReplaceCartPlaceholder(subtitle, placeholder, name);
  f->titleFont = s.titleFontGiven ? s.titleFont : r->defaults.titleFont;
  f->subtitleFont = s.subtitleFontGiven ? s.subtitleFont : r->defaults.subtitleFont;
  f->styleFont = s.styleFontGiven ? s.styleFont : r->defaults.styleFont;
  f->border = s.borderGiven ? s.border : r->defaults.border;
  f->styleColumn = column;
  f->labelExpression = f->source->theme ? std::string() : label;
  f->fromCatalog = s.fromCatalog == 1;
  f->x = s.x;
  f->y = s.y;
  if (IsCartThemeFrame(f.get())) {
    // A title the frame gives becomes the theme's legend title, as set by hand; a grid
    // layer's theme is read from its grid, so the frame keeps the titles given.
    f->automatic = false;
    if (ThemeRecord *t = f->source->theme) {
      // The titles move into the theme and the frame's copies are cleared, leaving a single place
      // that holds them.
      if (s.titleGiven) SetLegendTitle(t, f->title.c_str(), 1);
      if (s.subtitleGiven) SetLegendSubtitle(t, f->subtitle.c_str(), 1);
      f->title.clear();
      f->subtitle.clear();
    } else {
      // A default title is not kept for a grid frame, because FrameTheme puts any title found here
      // over the one the grid's theme brings.
      if (!s.titleGiven) f->title.clear();
      if (!s.subtitleGiven) f->subtitle.clear();
    }
    return f;
  }
  if (s.rowsGiven) {
    // Rows given by the statement are not automatic, so a later refresh does not replace them with
    // rows made from the layer.
    f->automatic = false;
    f->rows = s.rows;
    for (CartRow &row : f->rows) row.text = ReplaceCartPlaceholder(row.text, placeholder, name);
  } else {
    // With noRefresh the rows are still made once here, but later refreshes leave them alone.
    f->automatic = !s.noRefresh;
    RowsFromLayer(r, f.get());
  }
  return f;
}

FontStyle DefaultFont(int size, int style) {
  FontStyle f{};
  std::snprintf(f.faceName, sizeof f.faceName, "%s", "Arial");
  f.pointSize = static_cast<std::int16_t>(size);
  f.style = static_cast<std::uint16_t>(style);
  f.backColor = 0xFFFFFF;
  return f;
}

}  // namespace

void CartPreferenceDefaults(CartFrameDefaults *d, bool *large) {
  // The stored block holds three fonts 64 bytes apart from 0, the pen at 192, three texts of 256
  // bytes from 198, and a two-byte size flag at 966. If the block cannot be read, the built-in
  // fonts, texts and pen are used.
  unsigned char s12[976] = {};
  const bool read = GetPreference(s12, kPrefLegend, 0, sizeof s12) != 0;
  const int sizes[3] = {10, 9, 8};
  FontStyle *fonts[3] = {&d->titleFont, &d->subtitleFont, &d->styleFont};
  std::string *texts[3] = {&d->title, &d->subtitle, &d->style};
  for (int i = 0; i < 3; ++i) {
    FontStyle f{};
    if (read) UnpackPreferenceFont(s12 + 64 * i, &f);
    // A preference never set leaves a font without a face: the legend's own default.
    *fonts[i] = f.faceName[0] && f.pointSize > 0 ? f : DefaultFont(sizes[i], i == 0 ? 1 : 0);
    // One byte longer than the stored text and zeroed, so a text that fills all 256 bytes still
    // ends in a null.
    char text[257] = {};
    if (read) std::memcpy(text, s12 + 198 + 256 * i, 256);
    *texts[i] = text;
  }
  if (d->style.empty()) d->style = LoadResString(kTextKindPlaceholder);
  d->border = PenStyle{1, 1, 0, 0};
  if (read) {
    StoredPen stored{};
    std::memcpy(stored.bytes, s12 + 192, sizeof stored.bytes);
    UnpackPen(stored, &d->border);
    // A stored pattern of 0 is not kept; the border goes back to the default pen set above.
    if (d->border.pattern == 0) d->border = PenStyle{1, 1, 0, 0};
  }
  // The flag is put together low byte first. The output pointer may be null when the caller does
  // not want the size.
  if (large) *large = read && (s12[966] | (s12[967] << 8)) != 0;
}

// True for a grid layer as well, whose theme pointer may be null. Code that follows this test must
// therefore check source->theme again before using it.
bool IsCartThemeFrame(const CartFrame *frame) {
  return frame && frame->source && (frame->source->theme || IsGridThemeLayer(frame->source));
}

bool IsCartFrameLayer(const LayerRecord *layer) {
  return layer && (layer->theme || IsGridThemeLayer(layer) || IsLegendVectorLayer(layer));
}

std::string CartLayerName(const LayerRecord *layer) {
  char name[128] = "";
  if (layer) GetLayerName(layer, name, sizeof name);
  // The name is cut to 36 bytes; a shorter one already ends before this point.
  name[36] = '\0';
  return name;
}

// A backslash before the placeholder keeps it as plain text. With "#" as placeholder and "Roads"
// as value, "\# of #" becomes "# of Roads". Inserted values are not scanned again, so a value that
// contains the placeholder is not expanded further. The result is cut to 255 bytes.
std::string ReplaceCartPlaceholder(const std::string &text, const char *placeholder, const std::string &value) {
  const std::string p = placeholder ? placeholder : "";
  // An empty placeholder would match at every position without moving on, and the loop would not
  // end.
  if (p.empty()) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\\' && text.compare(i + 1, p.size(), p) == 0) {
      out += p;
      i += 1 + p.size();
    } else if (text.compare(i, p.size(), p) == 0) {
      out += value;
      i += p.size();
    } else {
      out += text[i++];
    }
  }
  if (out.size() > 255) out.resize(255);
  return out;
}

// Puts the name of the kind in for the placeholder. A kind outside the four listed returns the
// text unchanged, with its placeholder still in it.
std::string CartKindText(const std::string &text, int kind) {
  unsigned id = 0;
  switch (kind) {
    case kEntryRegion: id = kTextKindRegion; break;
    case kEntryLine: id = kTextKindLine; break;
    case kEntrySymbol: id = kTextKindSymbol; break;
    case kEntryCollection: id = kTextKindCollection; break;
    default: return text;
  }
  return ReplaceCartPlaceholder(text, LoadResString(kTextKindPlaceholder), LoadResString(id));
}

CartLegendRecord *GetCartLegendRecord(FwObject window) { return RecordOf(window); }

void CartLegendExtent(const CartLegendRecord *r, double *left, double *top, double *right, double *bottom) {
  // The first shown frame sets the box and later ones widen it, so the area's origin is not drawn
  // in when no frame is near it. Hidden frames do not count; with none shown, the box is just the
  // margins around 0, 0.
  bool any = false;
  *left = *top = *right = *bottom = 0;
  for (const auto &f : r->frames) {
    if (!f->shown) continue;
    if (!any) {
      *left = f->x;
      *top = f->y;
      *right = f->x + f->width;
      *bottom = f->y - f->height;
      any = true;
    }
    *left = std::min(*left, f->x);
    *top = std::max(*top, f->y);
    *right = std::max(*right, f->x + f->width);
    *bottom = std::min(*bottom, f->y - f->height);
  }
  *left -= kCartMargin;
  *top += kCartMargin;
  *right += kCartMargin;
  *bottom -= kCartMargin;
}

void PaintCartLegend(FwObject target, const CartLegendRecord *r, int originX, int originY) {
  if (!target || !r) return;
  // The target's pen, brush and font belong to the caller and are put back after painting.
  FwDrawTools tools{};
  GetDrawTools(target, &tools);
  double left = 0, top = 0, right = 0, bottom = 0;
  CartLegendExtent(r, &left, &top, &right, &bottom);
  for (const auto &f : r->frames) {
    if (!f->shown) continue;
    // The extent's top-left corner lands on the given origin. A scrolled window passes its offsets
    // as negative numbers to shift the picture.
    PaintFrame(target, r, f.get(), originX + Px(f->x - left), originY + Px(top - f->y));
  }
  SetDrawTools(target, &tools);
}

// Takes a point in window pixels; FramePixels accounts for the scroll position. Edges count as
// inside, hidden frames are skipped, and -1 means that no frame was hit.
int CartFrameAt(const CartLegendRecord *r, int x, int y) {
  if (!r) return -1;
  // The last drawn is on top.
  for (int i = static_cast<int>(r->frames.size()) - 1; i >= 0; --i) {
    const CartFrame *f = r->frames[static_cast<std::size_t>(i)].get();
    if (!f->shown) continue;
    const IntRect box = FramePixels(r, f);
    if (x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2) return i;
  }
  return -1;
}

void MoveCartFrameBy(FwObject legend, int frame, double dx, double dy) {
  CartLegendRecord *r = RecordOf(legend);
  if (!r || frame < 0 || frame >= static_cast<int>(r->frames.size())) return;
  CartFrame *f = r->frames[static_cast<std::size_t>(frame)].get();
  f->x += dx;
  f->y += dy;
  Clamp(f);
  // Set before Layout, which would otherwise arrange the frames again and undo the move.
  r->arrangement = -1;
  MarkChanged(r);
  Layout(r);
  Redraw(legend, r);
}

bool CartRowSampleBox(const CartLegendRecord *r, const CartFrame *f, int row, double *left, double *top,
                      double *right, double *bottom) {
  if (!r || !f || IsCartThemeFrame(f) || row < 1 || row > static_cast<int>(f->rows.size())) return false;
  FwObject target = CreateImageDrawTarget(8, 8);
  if (!target) return false;
  const double dpi = Dpi();
  int n = 0;
  bool found = false;
  // Walked from 0, 0, so the pixel results are offsets from the frame's corner. Divided by the
  // resolution they are inches, added to x but subtracted from y because legend y grows upward.
  WalkRows(target, r, f, 0, 0, [&](const CartRow &, int sampleLeft, int centreY, int, int) {
    if (++n != row) return;
    const int h = SampleHeight(r);
    *left = f->x + sampleLeft / dpi;
    *right = f->x + (sampleLeft + SampleWidth()) / dpi;
    *top = f->y - (centreY - h / 2) / dpi;
    *bottom = f->y - (centreY - h / 2 + h) / dpi;
    found = true;
  });
  DestroyDrawTarget(target);
  return found;
}

FwObject CreateCartLegendWindow(CartLegendRequest *request) {
  MapWindowRecord *map = GetMapRecord(request->window);
  if (!map) return 0;
  auto r = std::make_unique<CartLegendRecord>();
  r->map = request->window;
  // -2 stands for an arrangement that was not given and becomes 0, the Portrait one.
  r->arrangement = request->arrangement == -2 ? 0 : request->arrangement;
  r->scrollbars = request->scrollbars;
  r->styleSize = request->large ? kCartLarge : kCartSmall;
  r->defaults = request->defaults;
  if (!r->defaults.given) CartPreferenceDefaults(&r->defaults, nullptr);
  MarkChanged(r.get());
  for (const CartFrameRequest &s : request->frames)
    if (auto f = FrameFromRequest(r.get(), map, s)) r->frames.push_back(std::move(f));
  // A request none of whose layers could be found makes no window; the record is freed as its
  // holder goes out of scope.
  if (r->frames.empty()) {
    PostError(4, kMsgCartFirstLayout, nullptr, nullptr);
    return 0;
  }
  // Runs even for a custom arrangement, because the positions set below can be clamped only once
  // the frames have sizes.
  Layout(r.get());
  // Custom frames stand at their own places, pulled into the area.
  if (r->arrangement < 0) {
    for (std::size_t i = 0; i < r->frames.size() && i < request->frames.size(); ++i) {
      r->frames[i]->x = request->frames[i].x;
      r->frames[i]->y = request->frames[i].y;
      Clamp(r->frames[i].get());
    }
  }
  // The window: the given size, else 2.5 inches across the arrangement and 5 along it.
  const double w = request->width > 0 ? request->width : (r->arrangement == 1 ? 5.0 : 2.5);
  const double h = request->height > 0 ? request->height : (r->arrangement == 0 ? 5.0 : 2.5);
  AppWindowCreate a;
  int area[4] = {0, 0, 640, 480};
  GetDocumentArea(area);
  const int pw = InchesToPixelsX(w), ph = InchesToPixelsY(h);
  // Both coordinates must be given, or neither is used. Otherwise the window stands 24 pixels in
  // from the right edge of the document area: 240 pixels wide in an area ending at 640, it starts
  // at 376. It does not start left of 0.
  if (request->x >= 0 && request->y >= 0) {
    a.rect[0] = InchesToPixelsX(request->x);
    a.rect[1] = InchesToPixelsY(request->y);
  } else {
    a.rect[0] = std::max(0, area[2] - pw - 24);
    a.rect[1] = area[1];
  }
  a.rect[2] = a.rect[0] + pw;
  a.rect[3] = a.rect[1] + ph;
  // Kept in a local that outlives the creation call, since the creation record holds only a
  // pointer to the text.
  const std::string title = DefaultCartLegendTitle(request->window);
  a.title = request->titleGiven ? request->title.c_str() : title.c_str();
  a.background = 0xFFFFFF;
  a.vertical = a.horizontal = r->scrollbars ? 1 : -1;
  a.type = kWinCartLegend;
  // Ownership passes to the window, whose closing deletes the record. If no window was made,
  // nothing else will free it, so it is deleted here.
  CartLegendRecord *record = r.release();
  a.typeRecord = record;
  FwObject window = CreateAppWindow(&a);
  if (!window) {
    delete record;
    return 0;
  }
  // A title of the legend's own stays when its map's title changes; the one it takes
  // anyway (which workspaces write for every legend) follows the map's.
  if (request->titleGiven && !StringsEqualNoCase(request->title.c_str(), title.c_str()))
    if (AppWindowRecord *made = GetWindowRecord(window)) made->explicitTitle = 1;
  MoveAppWindow(window, a.rect[0], a.rect[1], pw, ph);
  // Ties the legend to its map, so that the map's notices reach HandleCartEvent and the legend
  // follows or closes with it.
  AddWindowLink(false, request->window, window, 0);
  EnableOffscreenDrawing(window);
  CreateOffscreenBitmap(window, nullptr);
  ShowAppWindow(window, 1);
  if (!request->behind) {
    ActivateAppWindow(window);
    MakeWindowFront(window);
  } else if (IsWindowInList(request->window)) {
    // Behind its map: the map made a new window stays the active one, in the program and
    // on the screen (as it is, maximised or not).
    OnWindowActivated(request->window, kWinMap);
    SetFrontWin(request->window);
  }
  Redraw(window, record);
  return window;
}

int AddCartFrames(CartLegendRequest *request) {
  CartLegendRecord *r = RecordOf(request->window);
  MapWindowRecord *map = r ? OwnerMap(r) : nullptr;
  if (!map) return 0;
  if (request->defaults.given) r->defaults = request->defaults;
  // New frames are gathered apart and join the legend only when every one was built; a missing
  // layer returns 0 with the present frames unchanged.
  std::vector<std::unique_ptr<CartFrame>> added;
  for (const CartFrameRequest &s : request->frames) {
    auto f = FrameFromRequest(r, map, s);
    if (!f) return 0;
    added.push_back(std::move(f));
  }
  if (added.empty()) return 1;
  const std::size_t first = r->frames.size();
  for (auto &f : added) r->frames.push_back(std::move(f));
  if (request->arrangement == -1) {
    r->arrangement = -1;
    // The new frames need their sizes before Clamp can keep them inside the area.
    MeasureAll(r);
    for (std::size_t i = 0; i < request->frames.size(); ++i) {
      r->frames[first + i]->x = request->frames[i].x;
      r->frames[first + i]->y = request->frames[i].y;
      Clamp(r->frames[first + i].get());
    }
  } else if (r->arrangement < 0) {
    // Flowed down from just inside the present frames' top-left corner.
    MeasureAll(r);
    double left = 0, top = 0, right = 0, bottom = 0;
    CartLegendExtent(r, &left, &top, &right, &bottom);
    double y = top - kCartMargin;
    for (std::size_t i = first; i < r->frames.size(); ++i) {
      r->frames[i]->x = left + kCartMargin;
      r->frames[i]->y = y;
      y -= r->frames[i]->height;
    }
    for (std::size_t i = first; i < r->frames.size(); ++i) Clamp(r->frames[i].get());
  }
  MarkChanged(r);
  FwObject window = request->window;
  Layout(r);
  Redraw(window, r);
  return 1;
}

// Applies changes to existing frames by the bits in "what". A frame index out of range is skipped,
// so the other changes still take effect, and one layout and redraw follow them all.
int AlterCartFrames(FwObject legend, std::vector<CartFrameChange> *changes) {
  CartLegendRecord *r = RecordOf(legend);
  if (!r) return 0;
  MarkChanged(r);
  bool moved = false;
  for (CartFrameChange &c : *changes) {
    if (c.frame < 0 || c.frame >= static_cast<int>(r->frames.size())) continue;
    CartFrame *f = r->frames[static_cast<std::size_t>(c.frame)].get();
    if (c.what & 1) {
      f->x = c.x;
      f->y = c.y;
      moved = true;
    }
    if (c.what & 2) {
      // The title goes where it is read from: the theme for a layer that has one, and the frame
      // itself for style frames and grid layers.
      if (IsCartThemeFrame(f) && f->source->theme) SetLegendTitle(f->source->theme, c.title.c_str(), 1);
      else f->title = c.title;
    }
    if (c.what & 4) f->titleFont = c.titleFont;
    if (c.what & 8) {
      if (IsCartThemeFrame(f) && f->source->theme) SetLegendSubtitle(f->source->theme, c.subtitle.c_str(), 1);
      else f->subtitle = c.subtitle;
    }
    if (c.what & 16) f->subtitleFont = c.subtitleFont;
    if (c.what & 32) f->styleFont = c.styleFont;
    if (c.what & 64) f->border = c.border;
    if (c.what & 128) {
      for (const CartFrameChange::RowChange &rc : c.rows) {
        // Row numbers count from 1 and index directly, so they must name existing rows of the
        // frame.
        CartRow &row = f->rows[static_cast<std::size_t>(rc.row - 1)];
        if (rc.styleGiven) row.style = rc.style;
        // Follows the style change, so the kind's name comes from the new style when both are
        // given.
        if (rc.textGiven) row.text = CartKindText(rc.text, row.style.kind);
      }
      // Rows edited by hand must outlast a refresh, which rebuilds only automatic frames.
      f->automatic = false;
    }
  }
  // A single placed frame makes the whole legend custom, so that Layout does not move it back.
  if (moved) r->arrangement = -1;
  Layout(r);
  Redraw(legend, r);
  return 1;
}

int SetCartLegend(FwObject legend, const CartLegendSettings &s) {
  CartLegendRecord *r = RecordOf(legend);
  if (!r) return 0;
  bool arrange = false;
  if (s.styleSizeGiven) {
    // The sample size changes the size of rows and so of frames, which is why the legend is
    // arranged again below.
    r->styleSize = s.large ? kCartLarge : kCartSmall;
    arrange = true;
  }
  // -2 leaves the arrangement as it is. A count goes to the lines for Landscape and to the columns
  // otherwise; 0 keeps the one stored.
  if (s.arrangement != -2) {
    r->arrangement = s.arrangement;
    if (s.count > 0) (s.arrangement == 1 ? r->lines : r->columns) = s.count;
    arrange = true;
  }
  MarkChanged(r);
  if (s.refresh) {
    DropGoneFrames(r);
    for (std::size_t i = 0; i < r->frames.size();) {
      CartFrame *f = r->frames[i].get();
      // An automatic style frame whose rows cannot be made again is removed. The index stays put
      // after an erase, because the next frame has moved into that place.
      if (f->automatic && !IsCartThemeFrame(f) && !RowsFromLayer(r, f)) {
        r->frames.erase(r->frames.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      ++i;
    }
  }
  if (r->frames.empty()) {
    CloseAppWindow(legend);
    return 1;
  }
  if (!s.order.empty()) {
    std::vector<std::unique_ptr<CartFrame>> ordered;
    std::vector<bool> taken(r->frames.size(), false);
    // The indexes count from 0 in the list as it stands after any refresh above. They must be in
    // range and distinct, since a frame moved out leaves a null behind.
    for (int i : s.order) {
      ordered.push_back(std::move(r->frames[static_cast<std::size_t>(i)]));
      taken[static_cast<std::size_t>(i)] = true;
    }
    // Frames not named follow in their old order: with four frames, an order of 2, 0 gives 2, 0,
    // 1, 3.
    for (std::size_t i = 0; i < r->frames.size(); ++i)
      if (!taken[i]) ordered.push_back(std::move(r->frames[i]));
    r->frames = std::move(ordered);
    r->selected = -1;
    // A new order moves frames only in an arranged legend. In a custom one it changes which frame
    // is drawn on top.
    arrange = r->arrangement >= 0;
  }
  if (s.align) r->alignMode = 2;
  MeasureAll(r);
  // Starts from the standard corner, unlike Layout, which keeps the corner of the first shown
  // frame.
  if (arrange && r->arrangement >= 0) Arrange(r, kCartAreaSize / 20, kCartAreaSize - kCartAreaSize / 20);
  Redraw(legend, r);
  return 1;
}

int RemoveCartFrames(FwObject legend, const std::vector<int> &frames) {
  CartLegendRecord *r = RecordOf(legend);
  if (!r) return 0;
  // Flags instead of erasing one by one, so the given indexes all refer to the original list, and
  // repeated or out-of-range ones do no harm.
  std::vector<bool> drop(r->frames.size(), false);
  for (int i : frames)
    if (i >= 0 && i < static_cast<int>(drop.size())) drop[static_cast<std::size_t>(i)] = true;
  std::vector<std::unique_ptr<CartFrame>> kept;
  for (std::size_t i = 0; i < r->frames.size(); ++i)
    if (!drop[i]) kept.push_back(std::move(r->frames[i]));
  r->frames = std::move(kept);
  MarkChanged(r);
  r->selected = -1;
  // Closes the window when the last frame has gone, so the record must not be used after this
  // call.
  Refresh(legend, r);
  return 1;
}

void SetCartCatalogStylesSource(CartCatalogStylesSource source) { g_catalogStyles = source; }

// The styles are asked for and thrown away; only whether the source has any for this table counts.
bool CartTableHasCatalogStyles(TableRecord *table) {
  StyleSet styles{};
  int mask = 0;
  return g_catalogStyles && table && g_catalogStyles(table, &styles, &mask);
}

void SetCartLegendRedraw(FwObject legend, bool on) {
  CartLegendRecord *r = RecordOf(legend);
  if (!r) return;
  r->redrawOff = !on;
  // Turning redraw on paints once, which shows everything changed while it was off.
  if (on) Redraw(legend, r);
}

void RelayoutCartLegend(FwObject legend) {
  if (CartLegendRecord *r = RecordOf(legend)) Refresh(legend, r);
}

namespace {
// A window's title changed: the legends of a map without a title of their own take its
// new one, and a legend whose title went back to the default takes its map's again.
void CartLegendsFollowTitle(FwObject window) {
  WindowCursor cursor;
  while (AppWindowRecord *a = NextWindowRecord(&cursor)) {
    // A legend with a title of its own, or one that is closing, is passed over.
    if (a->type != kWinCartLegend || !a->typeRecord || a->closing || a->explicitTitle) continue;
    const auto *r = static_cast<const CartLegendRecord *>(a->typeRecord);
    // The window may be the legend's map or the legend itself; the second case restores the
    // default once the legend's own title has been given up.
    if (r->map != window && a->window != window) continue;
    const std::string title = ComposeDefaultTitle(kWinCartLegend, DefaultCartLegendTitle(r->map).c_str());
    // Only a title that differs is written, so legends that are already right are not retitled.
    if (std::strcmp(title.c_str(), a->title) != 0) MakeWindowTitle(a->window, kWinCartLegend, title.c_str());
  }
}
}  // namespace

void InstallCartLegendWindows() {
  // Handler, output drawer and window events together make the window type work; the events are
  // what let a legend free its record and follow its map.
  SetWindowTypeHandler(kWinCartLegend, HandleCartEvent);
  SetWindowOutputDrawer(kWinCartLegend, DrawCartForOutput);
  WindowEvents().windowClosing.Add(CartWindowClosing);
  WindowEvents().windowChanged.Add(CartMapChanged);
  WindowEvents().windowRetitled.Add(CartLegendsFollowTitle);
}

namespace {
CartLegendColumnChooser g_columnChooser = nullptr;
}  // namespace

void SetCartLegendColumnChooser(CartLegendColumnChooser chooser) { g_columnChooser = chooser; }

int ChooseCartLegendColumn(const char *table, std::string *column, unsigned titleId) {
  // Without an installed chooser the answer is 0 and the column is left as it was.
  return g_columnChooser ? g_columnChooser(table, column, titleId) : 0;
}

}  // namespace cv
