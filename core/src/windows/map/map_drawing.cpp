// Drawing a map window: the layers from the bottom of the list to the top, each object
// read through a row cursor that searches the table's spatial index for the painted
// area, styled by the object (display Graphic) or by the layer's override (display
// Global) and drawn through a transform from the table's system to the target's pixels.
// The cosmetic layer (objects drawn into the map) comes over the list's layers, and
// selected rows are highlighted over all layers. The same drawing serves the window's own offscreen bitmap and any other target (print,
// image export) at any size: the map's view is fitted into the target's rectangle.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "coordsys/display_transform.h"
#include "windows/map/draw_stream.h"
#include "windows/map/label_placement.h"
#include "windows/map/label_settings.h"
#include "windows/map/map_clipping.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "coordsys/object_extent.h"
#include "platform/graphics/graphics.h"
#include "render/drawing.h"
#include "render/object_drawing.h"
#include "objects/object_operations.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/seamless_tables.h"
#include "queries/queries.h"
#include "tables/rows/object_session.h"
#include "tables/rows/row_fetch.h"
#include "tables/edits/row_edit.h"
#include "render/style_clause.h"
#include "render/style_records.h"
#include "objects/text_box_rotation.h"
#include "settings/preferences.h"
#include "windows/map/map_theme_drawing.h"
#include "windows/map/map_raster_drawing.h"
#include "tables/table_record.h"
#include "windows/registry/window_registry.h"
#include "windows/tool_windows/ruler_window.h"
#include "windows/map/seamless_layers.h"

namespace cv {

namespace {

// Whether a pole of the table's system lands inside the painted rectangle: every longitude
// around it is then in view, which no outline of the rectangle shows.
bool PoleInView(const DisplayContext *ctx, const CoordSys *tableCs, const IntRect *device) {
  DatumBlock datum{};
  GetCoordSysDatumBlock(tableCs, &datum);
  for (const double lat : {90.0, -90.0}) {
    const DblPoint pole{0, lat};
    DblPoint world{}, shown{};
    GeographicToInternal(&pole, &world, tableCs, 1, &datum);
    if (!std::isfinite(world.x) || !std::isfinite(world.y)) continue;
    WorldToDisplayPointsF(&world, &shown, ctx, 1);
    if (std::isfinite(shown.x) && std::isfinite(shown.y) && shown.x >= device->x1 &&
        shown.x <= device->x2 && shown.y >= device->y1 && shown.y <= device->y2)
      return true;
  }
  return false;
}

}  // namespace

namespace {

// While a map draws into a target, the target smooths as the window's display quality
// asks (Set Window ... Enhanced, Smooth); with enhanced rendering off it is left as it is.
struct WindowSmoothingScope {
  FwObject target = 0;
  FwTargetSmoothing saved;
  WindowSmoothingScope(FwObject window, FwObject t) {
    if (!t || !GetEnhancedRendering(window)) return;
    target = t;
    saved = GetTargetSmoothing(t);
    SetTargetSmoothing(t, WindowTargetSmoothing(window));
  }
  ~WindowSmoothingScope() {
    if (target) SetTargetSmoothing(target, saved);
  }
  WindowSmoothingScope(const WindowSmoothingScope &) = delete;
  WindowSmoothingScope &operator=(const WindowSmoothingScope &) = delete;
};

}  // namespace

// The part of a table's internal grid that the painted rectangle can show. A transform that
// is not linear (a layer reprojected on the fly) bends the rectangle's edges: its outline
// is sampled and the box around the samples widened. Where the view reaches beyond the
// map projection's domain (a conic's far pole, say) the inverse folds the outline back onto
// the domain's edge, and where it holds a pole the outline misses the longitudes around it:
// then the outline bounds nothing and the whole table is searched (answers false).
bool SearchRectForLayer(const DisplayContext *ctx, const CoordSys *tableCs, const IntRect *device,
                        IntRect *out) {
  constexpr int kSteps = 8;
  DblPoint samples[4 * kSteps];
  int n = 0;
  const double w = device->x2 - device->x1, h = device->y2 - device->y1;
  for (int i = 0; i < kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;
    samples[n++] = {device->x1 + w * t, static_cast<double>(device->y1)};
    samples[n++] = {static_cast<double>(device->x2), device->y1 + h * t};
    samples[n++] = {device->x2 - w * t, static_cast<double>(device->y2)};
    samples[n++] = {static_cast<double>(device->x1), device->y2 - h * t};
  }
  DblPoint world[4 * kSteps];
  DisplayToWorldPointsF(samples, world, ctx, n);
  double x1 = HUGE_VAL, y1 = HUGE_VAL, x2 = -HUGE_VAL, y2 = -HUGE_VAL;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(world[i].x) || !std::isfinite(world[i].y)) return false;
    x1 = std::min(x1, world[i].x);
    y1 = std::min(y1, world[i].y);
    x2 = std::max(x2, world[i].x);
    y2 = std::max(y2, world[i].y);
  }
  if (!TransformIsLinear(ctx)) {
    DblPoint back[4 * kSteps];
    WorldToDisplayPointsF(world, back, ctx, n);
    for (int i = 0; i < n; ++i)
      if (!(std::fabs(back[i].x - samples[i].x) <= 1.0 && std::fabs(back[i].y - samples[i].y) <= 1.0))
        return false;
    if (tableCs && PoleInView(ctx, tableCs, device)) return false;
    const double gx = (x2 - x1) / 8, gy = (y2 - y1) / 8;
    x1 -= gx;
    x2 += gx;
    y1 -= gy;
    y2 += gy;
  }
  // A view of the degrees reaching past the 180th meridian shows the other side's objects
  // there too (the parts cut at the meridian are drawn a turn away), and so does a world map
  // whose turn about its central meridian reaches past it: all longitudes are searched, those
  // of objects stored a turn past the meridian too (185..250 E, drawn at 175..110 W).
  if (tableCs && tableCs->projectionType == kProjLongLat && !(tableCs->flags & kCsDisplay)) {
    const DblPoint edges[2] = {{-180, 0}, {180, 0}};
    IntPoint grid[2];
    CoordsToIntPoints(edges, grid, tableCs, 2);
    const double lo = std::min(grid[0].x, grid[1].x), hi = std::max(grid[0].x, grid[1].x);
    if (x1 < lo || x2 > hi) {
      x1 = std::min(x1, lo - (hi - lo));
      x2 = std::max(x2, hi + (hi - lo));
    }
  }
  // Beyond the integer grid the whole table is in view.
  constexpr double kLimit = 2147483647.0;
  auto clamp = [&](double v) { return static_cast<std::int32_t>(std::clamp(v, -kLimit, kLimit)); };
  *out = IntRect{clamp(std::floor(x1) - 1), clamp(std::floor(y1) - 1), clamp(std::ceil(x2) + 1),
                 clamp(std::ceil(y2) + 1)};
  return true;
}

namespace {
MapThemeDrawHooks g_themeDraw;
}  // namespace

void SetMapThemeDrawHooks(const MapThemeDrawHooks &hooks) { g_themeDraw = hooks; }
const MapThemeDrawHooks &GetMapThemeDrawHooks() { return g_themeDraw; }

namespace {
MapRasterDrawHooks g_rasterDraw;
}  // namespace

void SetMapRasterDrawHooks(const MapRasterDrawHooks &hooks) { g_rasterDraw = hooks; }
const MapRasterDrawHooks &GetMapRasterDrawHooks() { return g_rasterDraw; }

bool IsRasterLayer(const LayerRecord *layer) {
  return layer && layer->table && layer->table->tableType == kTableRaster;
}

namespace {

// The restyling of one base layer by the themes above it, given back when it ends.
struct RestyleScope {
  void *state = nullptr;
  RestyleScope(MapWindowRecord *map, LayerRecord *layer) {
    if (g_themeDraw.beginRestyle && layer != map->cosmetic)
      state = g_themeDraw.beginRestyle(map, GetMapLayerIndex(map, layer));
  }
  ~RestyleScope() {
    if (state && g_themeDraw.endRestyle) g_themeDraw.endRestyle(state);
  }
  RestyleScope(const RestyleScope &) = delete;
  RestyleScope &operator=(const RestyleScope &) = delete;
};

int LayerKind(const LayerRecord *layer) {
  if (g_themeDraw.layerKind) return g_themeDraw.layerKind(layer);
  return IsThemeLayer(layer) ? 7 : 1;
}

void StylesFor(const LayerRecord *layer, const ObjectRecord *o, StyleSet *styles) {
  if (layer->displayMode == kLayerDisplayGlobal) {
    *styles = layer->global;
    return;
  }
  *styles = InitialStyles();
  GetObjectLinePen(o, &styles->linePen);
  GetObjectBorderPen(o, &styles->borderPen);
  GetObjectBrush(o, &styles->brush);
  GetObjectSymbol(o, &styles->symbol);
  GetObjectFont(o, &styles->font);
}

// The selected rows (or the editing target's) met while a layer was drawn, highlighted
// once every layer is drawn.
struct Highlight {
  LayerRecord *layer;
  std::vector<std::uint32_t> rows;
  std::shared_ptr<LayerRecord> member;  // keeps the copy standing for a seamless member
  bool target = false;
};

// How selected rows (and the editing target's) are marked: the pen lines are drawn over
// with, the brush regions and other closed shapes are filled over with, and the colour
// points are drawn in. The user chooses them in the map preferences; the values given here
// are those the preferences start with, kept for a record that holds none.
struct HighlightStyle {
  PenStyle pen;
  BrushStyle brush;
  std::uint32_t colour;
};

struct HighlightItems {
  int pen, brush, colourBrush;  // positions in the map preferences
  HighlightStyle unset;
};
constexpr HighlightItems kSelectionItems{38, 8, 322, {{1, 46, 0, 0xFF0000}, {51, 0xFF0000, 0xFFFFFF, 0}, 0xFF0000}};
constexpr HighlightItems kTargetItems{24, 30, 330, {{1, 57, 0, 0xFF0000}, {68, 0xFF0000, 0xFFFFFF, 0}, 0x0000FF}};

// A stored pen or brush of the map preferences; false when the record has none there.
bool StoredItem(int item, std::uint8_t *bytes, int size) {
  if (!GetPreference(bytes, kPrefMap, item, size)) return false;
  return !std::all_of(bytes, bytes + size, [](std::uint8_t b) { return b == 0; });
}

HighlightStyle LoadHighlightStyle(const HighlightItems &items) {
  HighlightStyle style = items.unset;
  StoredPen pen{};
  if (StoredItem(items.pen, pen.bytes, sizeof pen.bytes)) UnpackPen(pen, &style.pen);
  StoredBrush brush{};
  if (StoredItem(items.brush, brush.bytes, sizeof brush.bytes)) UnpackBrush(brush, &style.brush);
  StoredBrush colour{};
  if (StoredItem(items.colourBrush, colour.bytes, sizeof colour.bytes)) {
    BrushStyle b{};
    UnpackBrush(colour, &b);
    style.colour = b.foreColor & 0xFFFFFFu;
  }
  // The highlight lies over the picture of the layers: only the pattern's own pixels are
  // drawn, its background leaves the object beneath showing.
  style.brush.transparent = 1;
  return style;
}

// A closed outline through object-coordinate corners, drawn with the target's pen.
void DrawCornerOutline(FwObject target, const IntPoint *corners, int count, const DisplayContext *ctx) {
  std::vector<IntPoint> ring(corners, corners + count);
  ring.push_back(corners[0]);
  std::vector<IntPoint> device(ring.size());
  WorldToDisplayPointsClamped(ring.data(), device.data(), ctx, static_cast<int>(ring.size()));
  DrawStyledOpenPath(target, device.data(), static_cast<int>(device.size()));
}

// One object's highlight. A point is drawn again in the highlight colour inside a box
// around its symbol drawn with the pen; a text gets its frame drawn with the pen; lines
// are drawn over with the pen, regions and the other closed shapes filled over with the
// brush (their border is left as drawn).
void DrawObjectHighlight(FwObject target, const ObjectRecord *o, const CoordSys *cs, const DisplayContext *ctx,
                         const HighlightStyle &style, StyleSet styles) {
  const FwPen pen = PenStyleToFwPen(style.pen);
  if (o->type == kObjText) {
    // A curved text's frame is the one laid out along its path; any other text's is its
    // box turned by its angle about its anchor.
    const TextTail &t = o->u.text;
    IntPoint corners[4];
    if (t.textFlags & kTextCurved) {
      std::copy(std::begin(t.frameCorners), std::end(t.frameCorners), corners);
    } else {
      // Turned counter-clockwise as seen, as the box's bounds were.
      TextFrameCornersAsSeen(t.textBox, t.textHeight, t.angle, cs, corners);
    }
    SetPen(target, &pen);
    DrawCornerOutline(target, corners, 4, ctx);
    return;
  }
  styles.linePen = style.pen;
  styles.borderPen = PenStyle{1, 1, 0, 0};
  styles.brush = style.brush;
  styles.symbol.color = style.colour;
  DrawObject(target, o, ctx, &styles, 0, 0, 0, 0);
  if (o->type != kObjPoint) return;
  const IntPoint at{o->u.point.x, o->u.point.y};
  IntPoint shown{};
  WorldToDisplayPointsClamped(&at, &shown, ctx, 1);
  const int half = static_cast<int>(std::lround(TenthsPointsToPixels(styles.symbol.pointSize * 10.0) / 2)) + 2;
  const IntPoint box[5] = {{shown.x - half, shown.y - half}, {shown.x + half, shown.y - half},
                           {shown.x + half, shown.y + half}, {shown.x - half, shown.y + half},
                           {shown.x - half, shown.y - half}};
  SetPen(target, &pen);
  DrawStyledOpenPath(target, box, 5);
}

// A text of a longitude/latitude table on a cylinder or pseudo-cylinder world map whose
// middle lies a turn or more from the map's central meridian, moved by whole turns onto the
// map's turn as the map's other objects are (a text at 185 E shows at 175 W on a map about
// 0); a text along a curve stays where it is stored.
void MoveTextOntoTheMapsTurn(ObjectRecord *o, const DisplayContext *ctx) {
  if (o->type != kObjText || (o->u.text.textFlags & kTextCurved)) return;
  const IntPoint middle{std::int32_t((std::int64_t(o->mbr.x1) + o->mbr.x2) / 2),
                        std::int32_t((std::int64_t(o->mbr.y1) + o->mbr.y2) / 2)};
  const std::int64_t dx = std::int64_t(NodeOnTheMapsTurn(ctx, middle).x) - middle.x;
  if (dx != 0 && dx > INT32_MIN && dx < INT32_MAX) OffsetObject(o, std::int32_t(dx), 0);
}

// The selection's and the editing target's rows, each with its own highlight style, the
// target's beneath the selection's.
void DrawHighlights(FwObject target, const std::vector<Highlight> &highlights,
                    const CoordSys *display) {
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (highlights.empty()) return;
  if (!NewObject(&handle, &o, kObjPoint, 0)) return;
  const HighlightStyle selection = LoadHighlightStyle(kSelectionItems);
  const HighlightStyle editTarget = LoadHighlightStyle(kTargetItems);
  // Drawn in plain colours, the marks would vanish over an object of their own colour (a
  // theme's red ranges under the red selection hatch): there they invert the pixels.
  const int rop = SetRasterOp(target, kRopContrastPen);
  for (const bool targetPass : {true, false})
    for (const Highlight &h : highlights) {
      if (h.target != targetPass) continue;
      DisplayContext ctx;
      InitCoordTransform(&ctx, display, &h.layer->tableCs);
      RowCursor cursor;
      if (!RowCursorOpen(&cursor, h.layer->table)) continue;
      for (std::uint32_t row : h.rows) {
        if (!RowCursorReadRow(&cursor, row, 1, o)) continue;
        StyleSet styles;
        StylesFor(h.layer, o, &styles);
        MoveTextOntoTheMapsTurn(o, &ctx);
        DrawObjectHighlight(target, o, &h.layer->tableCs, &ctx, h.target ? editTarget : selection, styles);
      }
      RowCursorClose(&cursor);
    }
  SetRasterOp(target, rop);
  FreeObject(&handle);
}

// The layer's rows met in a drawing or a search that the selection or the editing target
// holds, noted for the highlight pass.
struct HighlightNotes {
  Highlight selected, target;
  bool selection, editTarget;
  explicit HighlightNotes(LayerRecord *layer)
      : selected{layer, {}, nullptr, false}, target{layer, {}, nullptr, true},
        selection(SelectedRowCount() > 0), editTarget(HasEditTarget() != 0) {}
  void Note(const TableRecord *table, std::uint32_t row) {
    const auto id = static_cast<std::int32_t>(row);
    if (selection && IsRowSelected(table, id)) selected.rows.push_back(row);
    if (editTarget && IsEditTargetRow(table, id)) target.rows.push_back(row);
  }
  void MoveInto(std::vector<Highlight> *highlights, const std::shared_ptr<LayerRecord> &member) {
    for (Highlight *h : {&target, &selected}) {
      if (h->rows.empty()) continue;
      h->member = member;
      highlights->push_back(std::move(*h));
    }
  }
};

// One drawing pass over a layer's rows. pass -1 draws each row with its own styles and the
// restyling of the themes above in one go; pass -2 with its own styles alone; pass k >= 0
// the rows that the k-th theme above styles, with that theme's styles (and those of the
// themes above it), at that theme layer's alpha.
int DrawLayerPass(FwObject target, LayerRecord *layer, const CoordSys *display, const IntRect *device,
                  std::vector<Highlight> *highlights, MapClipPaint *clip, void *restyle, int pass) {
  DisplayContext ctx;
  InitCoordTransform(&ctx, display, &layer->tableCs);
  const MapDrawingReads drawing;
  RowCursor cursor;
  IntRect search{};
  const bool bounded = SearchRectForLayer(&ctx, &layer->tableCs, device, &search);
  // Widened by a few pixels: an object just outside the view whose symbol or line reaches
  // into it is drawn too.
  if (!(bounded ? RowCursorOpenSearchInWindow(&cursor, layer->table, &search, 0, 1, &ctx)
                : RowCursorOpen(&cursor, layer->table)))
    return -1;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&handle, &o, kObjPoint, 0)) {
    RowCursorClose(&cursor);
    return -1;
  }
  const int passAlpha = pass >= 0 && g_themeDraw.passAlpha ? g_themeDraw.passAlpha(restyle, pass) : layer->alpha;
  const int alpha = passAlpha < 255 ? SetDrawAlpha(target, passAlpha) : -1;
  int drawn = 0;
  StyleSet styles;
  // The selected and target rows are noted once, in the layer's first pass.
  HighlightNotes notes(layer);
  const bool noting = pass < 0 && (notes.selection || notes.editTarget);
  while (RowCursorNext(&cursor, 1, o)) {
    if (noting) notes.Note(layer->table, o->rowId);
    // An object with nodes the map's system has no position for (beyond the reach of a
    // transverse Mercator) is not drawn: those nodes would all lie at the corner of the
    // grid and draw as long spikes across the map.
    if (!ObjectHasPositionIn(o, &layer->tableCs, display)) continue;
    StylesFor(layer, o, &styles);
    if (pass == -1 && restyle && !g_themeDraw.resolveStyles(restyle, o, &styles)) continue;
    if (pass >= 0 && !g_themeDraw.resolvePass(restyle, pass, o, &styles)) continue;
    MoveTextOntoTheMapsTurn(o, &ctx);
    if (DrawObjectClipped(target, o, layer, &ctx, &styles, clip)) ++drawn;
    // A long drawing shows how far it got every few seconds.
    FlushOffscreenDrawIfDue();
  }
  if (alpha >= 0) SetDrawAlpha(target, alpha);
  FreeObject(&handle);
  RowCursorClose(&cursor);
  notes.MoveInto(highlights, nullptr);
  return drawn;
}

// Draws one layer; answers the number of objects drawn, -1 when the rows cannot be read.
// A seamless layer draws the members whose extents meet the painted area, a later
// catalogue row first, each through its own system with the layer's display settings.
int DrawSeamlessLayer(FwObject target, LayerRecord *layer, const CoordSys *display, const IntRect *device,
                      std::vector<Highlight> *highlights, MapClipPaint *clip) {
  DisplayContext ctx;
  InitCoordTransform(&ctx, display, &layer->tableCs);
  IntRect search{};
  const bool bounded = SearchRectForLayer(&ctx, &layer->tableCs, device, &search);
  int drawn = 0;
  for (const std::shared_ptr<LayerRecord> &member : SeamlessMemberLayers(layer, bounded ? &search : nullptr)) {
    const std::size_t before = highlights->size();
    const int n = DrawLayerPass(target, member.get(), display, device, highlights, clip, nullptr, -1);
    for (std::size_t i = before; i < highlights->size(); ++i) (*highlights)[i].member = member;
    if (n < 0) return -1;
    drawn += n;
  }
  return drawn;
}

int DrawMapLayer(FwObject target, MapWindowRecord *map, LayerRecord *layer, const CoordSys *display,
                 const IntRect *device, std::vector<Highlight> *highlights, MapClipPaint *clip) {
  if (!layer->table) return 0;
  if (IsSeamlessLayer(layer)) return DrawSeamlessLayer(target, layer, display, device, highlights, clip);
  // Ranges and individual-values themes directly above the layer restyle its rows.
  RestyleScope restyle(map, layer);
  // Under enhanced rendering a translucent theme shows the layer through it: the layer is
  // drawn with its own styles, then each theme above as a pass of its own at its alpha.
  const int passes = restyle.state && g_themeDraw.translucentPasses && g_themeDraw.resolvePass && map->window &&
                             GetEnhancedRendering(map->window)
                         ? g_themeDraw.translucentPasses(restyle.state)
                         : 0;
  if (passes <= 0) return DrawLayerPass(target, layer, display, device, highlights, clip, restyle.state, -1);
  int drawn = DrawLayerPass(target, layer, display, device, highlights, clip, restyle.state, -2);
  for (int k = 0; k < passes && drawn >= 0; ++k) {
    const int more = DrawLayerPass(target, layer, display, device, highlights, clip, restyle.state, k);
    drawn = more < 0 ? -1 : drawn;
  }
  return drawn;
}

// The layers to draw, bottom first: the list from its last layer up to its first, then the
// cosmetic layer over all of them.
std::vector<LayerRecord *> LayersInDrawingOrder(MapWindowRecord *map) {
  std::vector<LayerRecord *> order;
  for (int i = GetMapLayerCount(map) - 1; i >= 0; --i) {
    LayerRecord *layer = GetMapLayer(map, i);
    if (!layer || (layer->flags & kLayerNotDrawn) || !IsLayerDisplayed(map, layer)) continue;
    order.push_back(layer);
  }
  LayerRecord *cosmetic = map->cosmetic;
  if (cosmetic && cosmetic->table && !(cosmetic->flags & kLayerNotDrawn) &&
      cosmetic->displayMode != kLayerDisplayOff)
    order.push_back(cosmetic);
  return order;
}

// Draws the layers bottom to top into target over rect through display; the selected rows
// met are collected for the highlight pass.
int DrawMapLayers(MapWindowRecord *map, FwObject target, const IntRect *rect,
                  const CoordSys *display, std::vector<Highlight> *highlights,
                  MapClipPaint *clip) {
  int ok = 1;
  ++map->layerDrawings;
  for (LayerRecord *layer : LayersInDrawingOrder(map)) {
    // An image, a grid or a web map has no rows: the raster layer draws it whole (a grid
    // in its theme's colours), or it fails without it.
    if (IsRasterLayer(layer)) {
      if (!(g_rasterDraw.drawRasterLayer && map->window &&
            g_rasterDraw.drawRasterLayer(map->window, display, rect, target, layer)))
        ok = 0;
      continue;
    }
    // A restyling theme is drawn with the layer below it; charts, graduated symbols and
    // dot density draw their own marks.
    const int kind = LayerKind(layer);
    if (kind >= 6) continue;
    int drawn = 0;
    if (kind >= 3) {
      if (g_themeDraw.drawThemeLayer)
        drawn = g_themeDraw.drawThemeLayer(target, layer, display, rect, clip && clip->on ? clip->region : nullptr);
    } else {
      drawn = DrawMapLayer(target, map, layer, display, rect, highlights, clip);
    }
    if (drawn < 0) ok = 0;
    else if (drawn > layer->mostRowsDrawn) layer->mostRowsDrawn = drawn;
  }
  return ok;
}

// The selected and target rows of the displayed layers inside the painted rectangle, found
// without drawing anything.
void CollectHighlights(MapWindowRecord *map, const IntRect *rect, const CoordSys *display,
                       std::vector<Highlight> *highlights) {
  if (SelectedRowCount() == 0 && !HasEditTarget()) return;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&handle, &o, kObjPoint, 0)) return;
  std::vector<LayerRecord *> layers;
  std::vector<std::shared_ptr<LayerRecord>> members;
  for (LayerRecord *layer : LayersInDrawingOrder(map)) {
    if (!IsSeamlessLayer(layer)) {
      layers.push_back(layer);
      continue;
    }
    DisplayContext ctx;
    InitCoordTransform(&ctx, display, &layer->tableCs);
    IntRect search{};
    const bool bounded = SearchRectForLayer(&ctx, &layer->tableCs, rect, &search);
    for (std::shared_ptr<LayerRecord> &m : SeamlessMemberLayers(layer, bounded ? &search : nullptr)) {
      layers.push_back(m.get());
      members.push_back(std::move(m));
    }
  }
  for (LayerRecord *layer : layers) {
    if (!layer->table || IsThemeLayer(layer)) continue;
    DisplayContext ctx;
    InitCoordTransform(&ctx, display, &layer->tableCs);
    IntRect search{};
    RowCursor cursor;
    const bool bounded = SearchRectForLayer(&ctx, &layer->tableCs, rect, &search);
    if (!(bounded ? RowCursorOpenSearchInWindow(&cursor, layer->table, &search, 0, 1, &ctx)
                  : RowCursorOpen(&cursor, layer->table)))
      continue;
    HighlightNotes notes(layer);
    std::shared_ptr<LayerRecord> member;
    for (const std::shared_ptr<LayerRecord> &m : members)
      if (m.get() == layer) member = m;
    while (RowCursorNext(&cursor, 1, o)) notes.Note(layer->table, o->rowId);
    RowCursorClose(&cursor);
    notes.MoveInto(highlights, member);
  }
  FreeObject(&handle);
}

void ForgetLayersPicture(MapWindowRecord *map) {
  if (map->layersPicture) DestroyBitmap(map->layersPicture);
  map->layersPicture = nullptr;
  map->pictureWidth = map->pictureHeight = 0;
}

// The objects of one layer that the window's view shows, handed to the draw stream in
// place of drawing them; 0 when the stream failed.
int StreamLayerObjects(MapWindowRecord *map, LayerRecord *layer, const IntRect *device) {
  DisplayContext ctx;
  InitCoordTransform(&ctx, &map->cs, &layer->tableCs);
  IntRect search{};
  const bool bounded = SearchRectForLayer(&ctx, &layer->tableCs, device, &search);
  // A seamless layer's objects are those of the members in view, each read through its
  // own table and system.
  if (IsSeamlessLayer(layer)) {
    for (const std::shared_ptr<LayerRecord> &member : SeamlessMemberLayers(layer, bounded ? &search : nullptr))
      if (!StreamLayerObjects(map, member.get(), device)) return 0;
    return 1;
  }
  if (!DrawStreamBeginLayerObjects(map, layer)) return 0;
  RowCursor cursor;
  if (!(bounded ? RowCursorOpenSearchInWindow(&cursor, layer->table, &search, 0, 1, &ctx)
                : RowCursorOpen(&cursor, layer->table)))
    return 1;   // rows that cannot be read are passed over, as the drawing passes them
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&handle, &o, kObjPoint, 0)) {
    RowCursorClose(&cursor);
    return 0;
  }
  int ok = 1;
  while (ok && RowCursorNext(&cursor, 1, o)) ok = DrawStreamAddObject(map, o);
  FreeObject(&handle);
  RowCursorClose(&cursor);
  return ok;
}

// The drawing of a window whose draw stream is requested: the accepted layers, bottom
// first, go to the stream and nothing is drawn. A failing step ends the drawing and the
// stream is closed without a file. 1 when the whole stream was written.
int WriteMapDrawStream(MapWindowRecord *map) {
  if (!DrawStreamOpen(map)) return 0;
  const IntRect device{0, 0, map->clientWidth, map->clientHeight};
  int ok = 1;
  for (int i = GetMapLayerCount(map) - 1; ok && i >= 0; --i) {
    LayerRecord *layer = GetMapLayer(map, i);
    if (!DrawStreamAcceptsLayer(map, layer)) continue;
    if (!DrawStreamBeginLayer(map, layer)) {
      ok = 0;
      break;
    }
    // A layer not shown at the map's zoom is written without its objects.
    if (!(layer->flags & kLayerNotDrawn) && IsLayerDisplayed(map, layer))
      ok = StreamLayerObjects(map, layer, &device);
    if (ok) ok = DrawStreamEndLayer(map);
  }
  return DrawStreamClose(map, ok != 0) && ok;
}

}  // namespace

void DrawMapAnimationLayer(FwObject target, MapWindowRecord *map, const CoordSys *display,
                           const IntRect *rect) {
  LayerRecord *layer = map ? map->animation : nullptr;
  if (!layer || !layer->table || !target || !rect || (layer->flags & kLayerNotDrawn)) return;
  std::vector<Highlight> unused;  // its rows are not highlighted
  DrawMapLayer(target, map, layer, display, rect, &unused, nullptr);
}

void FreeMapLayersPicture(MapWindowRecord *map) {
  if (map) ForgetLayersPicture(map);
}

namespace {

// The map fitted into the target's rectangle, with the selection's highlight or without.
int PaintMapInto(FwObject window, FwObject target, const IntRect *rect, const IntRect *clipRect,
                 bool highlight) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !target || !rect || rect->x2 <= rect->x1 || rect->y2 <= rect->y1) return 0;
  // Only the part of the map inside the clip is drawn (a printed page shows one band of
  // the image): the rows are searched for that part alone.
  IntRect visible = *rect;
  if (clipRect) {
    visible.x1 = std::max(visible.x1, clipRect->x1);
    visible.y1 = std::max(visible.y1, clipRect->y1);
    visible.x2 = std::min(visible.x2, clipRect->x2);
    visible.y2 = std::min(visible.y2, clipRect->y2);
    if (visible.x2 <= visible.x1 || visible.y2 <= visible.y1) return 1;
  }
  // The map's view fitted into the target's rectangle: for the window's own bitmap this is
  // the map's display system itself.
  CoordSys display = map->cs;
  DblRect view = map->view;
  SetDisplayCoordSys(&display, rect, &view);
  WindowSmoothingScope smoothing(window, target);
  FwClipState saved{};
  GetClipState(target, &saved);
  SetClipRect(target, &visible);
  MapClipPaint clip;
  BeginMapClipping(map, target, rect, &display, &clip);
  std::vector<Highlight> highlights;
  const int ok = DrawMapLayers(map, target, &visible, &display, &highlights, &clip);
  // Labels are placed over the whole target, so that every band of a print shows the same.
  DrawMapLabels(map, target, rect, &display, LayersInDrawingOrder(map), false);
  if (highlight) DrawHighlights(target, highlights, &display);
  DrawMapAnimationLayer(target, map, &display, &visible);
  EndMapClipping(target, rect, &clip);
  SetClipState(target, &saved);
  FreeRegionScratch();
  FreeLineScratch();
  return ok;
}

}  // namespace

int PaintMapToTarget(FwObject window, FwObject target, const IntRect *rect) {
  return PaintMapInto(window, target, rect, nullptr, true);
}

// A printed page, an exported image and a layout's frame show the map without the marks
// of the selection and the editing target, which belong to the screen.
int PaintMapToTargetClipped(FwObject window, FwObject target, const IntRect *rect,
                            const IntRect *clipRect) {
  return PaintMapInto(window, target, rect, clipRect, false);
}

// The window's own paint keeps the picture of its layers apart from the highlight drawn
// over them, so that a change of the selection draws only the highlight again.
int PaintMapWindow(FwObject window) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) return 0;
  if (IsDrawStreamRequested(map)) return WriteMapDrawStream(map);
  if (!HasOffscreenBitmap(window)) CreateOffscreenBitmap(window, nullptr);
  FwObject target = GetOffscreenTarget(window);
  if (!target) return 0;
  if (!BeginOffscreenDraw(window, 1)) return 0;
  ClearDrawTarget(target, 0xFFFFFF);
  IntRect rect{0, 0, map->clientWidth, map->clientHeight};
  ForgetLayersPicture(map);
  int ok = 0;
  FwObject layers = BeginBitmapDraw(map->clientWidth, map->clientHeight);
  if (!layers) {
    ok = PaintMapToTarget(window, target, &rect);
    EndOffscreenDraw(window, 1);
    return ok;
  }
  ClearDrawTarget(layers, 0xFFFFFF);
  std::vector<Highlight> highlights;
  MapClipPaint clip;
  BeginMapClipping(map, layers, &rect, &map->cs, &clip);
  {
    WindowSmoothingScope smoothing(window, layers);
    ok = DrawMapLayers(map, layers, &rect, &map->cs, &highlights, &clip);
    DrawMapLabels(map, layers, &rect, &map->cs, LayersInDrawingOrder(map), true);
  }
  map->layersPicture = EndBitmapDraw(layers);
  map->pictureWidth = map->clientWidth;
  map->pictureHeight = map->clientHeight;
  if (map->layersPicture) DrawBitmap(target, map->layersPicture, 0, 0);
  WindowSmoothingScope smoothing(window, target);
  FwClipState saved{};
  GetClipState(target, &saved);
  SetClipRect(target, &rect);
  SelectMapClip(target, &clip);
  DrawHighlights(target, highlights, &map->cs);
  DrawMapAnimationLayer(target, map, &map->cs, &rect);
  EndMapClipping(target, &rect, &clip);
  SetClipState(target, &saved);
  FreeRegionScratch();
  FreeLineScratch();
  DrawReshapeOverlay(window, target);   // the nodes of the object being reshaped
  DrawTypedTextOver(window, target);    // the text being typed with the text tool
  RulerDrawPath(window);   // the measured path lies over everything
  EndOffscreenDraw(window, 1);
  return ok;
}

namespace {

// Whether the picture of the layers stands for the window as it is now.
bool HasLayersPictureOfWindow(FwObject window, const MapWindowRecord *map) {
  return HasOffscreenBitmap(window) && GetOffscreenTarget(window) && map->layersPicture &&
         map->pictureWidth == map->clientWidth && map->pictureHeight == map->clientHeight &&
         !IsDrawStreamRequested(map);
}

// The layers drawn again inside the parts only (window pixels), over the picture of the
// rest: only the rows the parts meet are read. The highlight is left to the caller.
int MendLayersPicture(FwObject window, MapWindowRecord *map, const std::vector<IntRect> &parts) {
  const IntRect rect{0, 0, map->clientWidth, map->clientHeight};
  FwObject layers = BeginBitmapDraw(map->clientWidth, map->clientHeight);
  if (!layers) return -1;
  DrawBitmap(layers, map->layersPicture, 0, 0);
  int ok = 1;
  for (const IntRect &area : parts) {
    const IntRect part{std::max(rect.x1, area.x1), std::max(rect.y1, area.y1), std::min(rect.x2, area.x2),
                       std::min(rect.y2, area.y2)};
    if (part.x2 <= part.x1 || part.y2 <= part.y1) continue;
    FwClipState saved{};
    GetClipState(layers, &saved);
    SetClipRect(layers, &part);
    {
      const FwPen none{1, 1, 0, 0xFFFFFF};
      const FwBrush white{2, 0xFFFFFF};
      SetPen(layers, &none);
      SetBrush(layers, &white);
      const IntRect blank{part.x1, part.y1, part.x2 + 1, part.y2 + 1};
      DrawIntRect(layers, &blank);
    }
    std::vector<Highlight> highlights;
    MapClipPaint clip;
    BeginMapClipping(map, layers, &rect, &map->cs, &clip);
    {
      WindowSmoothingScope smoothing(window, layers);
      if (!DrawMapLayers(map, layers, &part, &map->cs, &highlights, &clip)) ok = 0;
      DrawMapLabels(map, layers, &rect, &map->cs, LayersInDrawingOrder(map), true);
    }
    EndMapClipping(layers, &rect, &clip);
    SetClipState(layers, &saved);
  }
  FreeRegionScratch();
  FreeLineScratch();
  ForgetLayersPicture(map);
  map->layersPicture = EndBitmapDraw(layers);
  map->pictureWidth = map->clientWidth;
  map->pictureHeight = map->clientHeight;
  return ok;
}

}  // namespace

int RepaintMapArea(FwObject window, const IntRect *area) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !area) return 0;
  // Without a picture of the layers at the window's size there is nothing to mend.
  if (!HasLayersPictureOfWindow(window, map)) {
    RedrawMapWindow(window);
    return 1;
  }
  const int ok = MendLayersPicture(window, map, {*area});
  if (ok < 0) {
    RedrawMapWindow(window);
    return 1;
  }
  // The highlight goes over the mended picture as after a change of the selection.
  RedrawMapHighlights(window);
  return ok;
}

int PanMapPicture(FwObject window, int dx, int dy) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || map->redrawOff || !HasLayersPictureOfWindow(window, map)) return 0;
  const int w = map->clientWidth, h = map->clientHeight;
  if (std::abs(dx) >= w || std::abs(dy) >= h) return 0;
  // Labels are placed over the whole view and images fitted into it: those maps are drawn
  // whole.
  if (map->labelEdits || LayerHasLabelsToDraw(map->cosmetic)) return 0;
  for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next)
    if (LayerHasLabelsToDraw(l) || IsRasterLayer(l) || IsSeamlessLayer(l)) return 0;
  // What stays in view moves with the map; the strips it uncovered are drawn anew.
  FwObject moved = BeginBitmapDraw(w, h);
  if (!moved) return 0;
  ClearDrawTarget(moved, 0xFFFFFF);
  DrawBitmap(moved, map->layersPicture, dx, dy);
  ForgetLayersPicture(map);
  map->layersPicture = EndBitmapDraw(moved);
  map->pictureWidth = w;
  map->pictureHeight = h;
  std::vector<IntRect> strips;
  if (dx > 0) strips.push_back(IntRect{0, 0, dx, h});
  if (dx < 0) strips.push_back(IntRect{w + dx, 0, w, h});
  // The corner both strips share is drawn once, with the columns.
  const int x1 = dx > 0 ? dx : 0, x2 = dx < 0 ? w + dx : w;
  if (dy > 0) strips.push_back(IntRect{x1, 0, x2, dy});
  if (dy < 0) strips.push_back(IntRect{x1, h + dy, x2, h});
  // The counts of rows drawn start again with the new view.
  map->cosmetic->mostRowsDrawn = -1;
  for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next)
    l->mostRowsDrawn = -1;
  if (MendLayersPicture(window, map, strips) < 0) {
    ForgetLayersPicture(map);
    return 0;
  }
  RedrawMapHighlights(window);
  return 1;
}

int ShowMapPictureMoved(FwObject window, int dx, int dy) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || map->redrawOff || !HasLayersPictureOfWindow(window, map)) return 0;
  FwObject target = GetOffscreenTarget(window);
  if (!BeginOffscreenDraw(window, 0)) return 0;
  ClearDrawTarget(target, 0xFFFFFF);
  DrawBitmap(target, map->layersPicture, dx, dy);
  EndOffscreenDraw(window, 1);
  return 1;
}

int RedrawMapHighlights(FwObject window) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) return 0;
  // A picture drawn on demand draws its highlight whole when it is looked at.
  if (AreWindowPicturesOnDemand() && !map->redrawOff && !IsDrawStreamRequested(map)) {
    if (AppWindowRecord *r = GetWindowRecord(window)) {
      r->pictureOutOfDate = true;
      return 1;
    }
  }
  FwObject target = HasOffscreenBitmap(window) ? GetOffscreenTarget(window) : 0;
  // Without a picture of the layers at the window's size, the whole map is drawn.
  if (!target || !map->layersPicture || map->pictureWidth != map->clientWidth ||
      map->pictureHeight != map->clientHeight) {
    RedrawMapWindow(window);
    return 1;
  }
  if (!BeginOffscreenDraw(window, 0)) return 0;
  IntRect rect{0, 0, map->clientWidth, map->clientHeight};
  DrawBitmap(target, map->layersPicture, 0, 0);
  WindowSmoothingScope smoothing(window, target);
  std::vector<Highlight> highlights;
  CollectHighlights(map, &rect, &map->cs, &highlights);
  FwClipState saved{};
  GetClipState(target, &saved);
  SetClipRect(target, &rect);
  MapClipPaint clip;
  BeginMapClipping(map, target, &rect, &map->cs, &clip);
  DrawHighlights(target, highlights, &map->cs);
  DrawMapAnimationLayer(target, map, &map->cs, &rect);
  EndMapClipping(target, &rect, &clip);
  SetClipState(target, &saved);
  FreeRegionScratch();
  FreeLineScratch();
  DrawReshapeOverlay(window, target);   // the nodes of the object being reshaped
  DrawTypedTextOver(window, target);    // the text being typed with the text tool
  RulerDrawPath(window);   // the measured path lies over everything
  EndOffscreenDraw(window, 1);
  InvalidateWindow(window, nullptr);
  RedrawWindowByEvent(window);
  return 1;
}

}  // namespace cv
