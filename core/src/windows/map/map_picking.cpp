// Picking: which rows of which layers have an object within a few pixels of a client
// point, and which of several stacked hits a click takes. Layers are searched from the top
// (the cosmetic layer over the list's first layer); a Ctrl+click steps through the hits
// under the same point, a double-click keeps the one picked last. Also the storing of an
// edited object back into its layer's row.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "coordsys/display_transform.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "render/object_drawing.h"
#include "windows/map/map_tools.h"
#include "windows/map/seamless_layers.h"
#include "objects/object_geometry.h"
#include "objects/object_operations.h"
#include "objects/object_record.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "render/symbols.h"
#include "tables/table_versions.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Pixels around the click that the layer search takes, and the tolerance of thin objects.
constexpr int kPickTolerance = 3;

struct LastPick {
  FwObject window = 0;
  std::int32_t row = 0;
  const LayerRecord *layer = nullptr;
  const TableRecord *table = nullptr;
} g_lastPick;

int PenPixels(const PenStyle &pen) {
  if (pen.pattern == 1) return 0;
  if (IsPixelPenWidth(pen.lineWidth)) return std::max(1, PixelPenWidth(pen.lineWidth));
  return static_cast<int>(std::ceil(PenWidthToPoints(pen.lineWidth) * ScreenResolutionX() / 72.0));
}

// The margin of a line: the pen's width, but at least half the aperture and a pixel.
int LineMarginPixels(const ObjectRecord *o) {
  const int base = (GetPickAperturePixels() + 1) / 2 + 1;
  return std::max(base, PenPixels(o->pen));
}

bool SymbolHit(const DisplayContext *ctx, const IntPoint &world, const SymbolStyle &symbol,
               const IntPoint *point, int tolerance) {
  int hx = 0, hy = 0;
  SymbolHalfExtent(&symbol, &hx, &hy);
  hx = std::max(hx * 3 / 4, tolerance);
  hy = std::max(hy * 3 / 4, tolerance);
  const DblPoint w{static_cast<double>(world.x), static_cast<double>(world.y)};
  DblPoint d{};
  WorldToDisplayPointsF(&w, &d, ctx, 1);
  if (!std::isfinite(d.x) || !std::isfinite(d.y)) return false;
  return std::fabs(point->x - d.x) <= hx && std::fabs(point->y - d.y) <= hy;
}

bool NearEnough(const DisplayContext *ctx, const IntPoint *point, const IntPoint &world,
                const ObjectRecord *o, int tolerance) {
  const int margin = LineMarginPixels(o);
  const int half = std::max(margin / 2, tolerance);
  const IntRect pixels{point->x - half, point->y - half, point->x + half, point->y + half};
  IntRect around{};
  DisplayToWorldRect(&pixels, &around, ctx);
  const double reach = std::max(std::fabs(static_cast<double>(around.x2) - around.x1),
                                std::fabs(static_cast<double>(around.y2) - around.y1)) / 2;
  const std::int32_t d = PointToObjectDistance(o, &world, nullptr);
  return d >= 0 && d <= reach;
}

}  // namespace

int PickAperturePixels(int pixelsPerInch) { return std::max(5, (pixelsPerInch * 5 + 36) / 72); }

int GetPickAperturePixels() {
  return PickAperturePixels(static_cast<int>(std::lround(ScreenResolutionX())));
}

int HitTestObject(const DisplayContext *ctx, const IntPoint *point, const ObjectRecord *o, int tolerance) {
  if (!ctx || !point || !o) return 0;
  IntPoint world{};
  DisplayToWorldPointsCopy(point, &world, ctx, 1);
  if (o->type == kObjCollection) {
    // The region part, then the polyline part, then the multipoint part.
    for (int part : {kPartRegion, kPartPolyline, kPartMultipoint}) {
      ObjectHandle h = CopyCollectionPart(o, part);
      if (!h) continue;
      const ObjectRecord *p = LockObject(h);
      const int hit = p && !IsObjectEmpty(p) ? HitTestObject(ctx, point, p, tolerance) : 0;
      UnlockObject(h);
      FreeObject(&h);
      if (hit) return 1;
    }
    return 0;
  }
  if (IsAreaOrFrameObject(o->type)) {
    if (IsPointInObject(&world, o)) return 1;
    if (!(o->type == kObjText && TextHasLabelLine(o))) return 0;
    return NearEnough(ctx, point, world, o, tolerance) ? 1 : 0;
  }
  if (o->type == kObjPoint)
    return SymbolHit(ctx, IntPoint{o->u.point.x, o->u.point.y}, o->u.point.symbol, point, tolerance) ? 1 : 0;
  if (o->type == kObjMultipoint) {
    const std::int32_t n = o->u.multipoint.nodeCount;
    for (std::int32_t i = 0; i < n; ++i) {
      IntPoint node{};
      if (!GetMultipointNodes(o, i, &node, nullptr, nullptr, 1)) break;
      if (SymbolHit(ctx, node, o->u.multipoint.symbol, point, tolerance)) return 1;
    }
    return 0;
  }
  return NearEnough(ctx, point, world, o, tolerance) ? 1 : 0;
}

namespace {

MapHit ServiceHit(LayerRecord *layer, int kind, IntPoint point) {
  MapHit h;
  h.layer = layer;
  h.table = layer->table;
  h.kind = kind;
  h.point = point;
  return h;
}

// The turn of longitude in the grid of a longitude/latitude table (negative where the grid
// runs west) shown on a world map that draws such objects moved onto its turn about the
// central meridian (a cylinder, a pseudo-cylinder); 0 elsewhere.
std::int64_t TurnMovedOntoTheMap(const MapWindowRecord *map, const CoordSys *tableCs) {
  if (!MapMovesObjectsOntoItsTurn(map->cs.projectionType) || tableCs->projectionType != kProjLongLat) return 0;
  const DblPoint degrees[2] = {{0, 0}, {90, 0}};
  IntPoint grid[2];
  CoordsToIntPoints(degrees, grid, tableCs, 2);
  return 4 * (std::int64_t(grid[1].x) - grid[0].x);
}

// A polyline or region of a longitude/latitude table as a cylinder or pseudo-cylinder map
// draws it where its stored nodes step round the 180th meridian: a copy continuous across
// it (175 E, 176 W becoming 175 E, 184 E); 0 when it is drawn as stored.
ObjectHandle ContinuousAcrossTheMeridian(const DisplayContext *ctx, const ObjectRecord *o) {
  if ((o->type != kObjPolyline && o->type != kObjRegion) || !o->nodeBlock) return 0;
  ObjectHandle copy = 0;
  ObjectRecord *r = nullptr;
  std::vector<std::int64_t> xs;
  const auto *sections = static_cast<const ObjectSection *>(o->nodeBlock);
  for (std::int32_t i = 0; i < o->u.poly.sectionCount; ++i) {
    const IntPoint *nodes = SectionNodes(o->nodeBlock, &sections[i]);
    if (!SectionLongitudesAsDrawn(ctx, nodes, sections[i].nodeCount, o->type == kObjRegion, &xs)) continue;
    if (std::any_of(xs.begin(), xs.end(), [](std::int64_t x) { return x < INT32_MIN || x > INT32_MAX; })) continue;
    if (!r) {
      copy = DuplicateObject(o);
      r = copy ? LockObject(copy) : nullptr;
      if (!r) {
        FreeObject(&copy);
        return 0;
      }
    }
    IntPoint *moved = SectionNodes(r->nodeBlock, &static_cast<ObjectSection *>(r->nodeBlock)[i]);
    for (std::size_t k = 0; k < xs.size(); ++k) moved[k].x = std::int32_t(xs[k]);
  }
  if (!r) return 0;
  RecomputeObjectMBR(r);
  UnlockObject(copy);
  return copy;
}

// Whether a click at x (the layer's grid) lies within the ten degrees either side of the
// 180th meridian where the part of a step stored round it is drawn.
bool NearTheMeridian(std::int64_t x, std::int64_t zero, std::int64_t turn, std::int64_t reach) {
  const std::int64_t t = std::llabs(turn);
  const std::int64_t d = ((x - zero) % t + t) % t;
  return std::llabs(d - t / 2) <= t / 36 + reach;
}

// The hits of one searched layer (a seamless layer's member copy searched for its owner).
// On a world map that moves objects onto its turn, the objects stored a turn east or west
// of the point are looked for too, each tested where the map draws it; near the 180th
// meridian so are those whose stored nodes step round it, found across the map (their
// bounds span it), each tested continuous across the meridian.
void HitsOfLayer(MapWindowRecord *map, LayerRecord *searched, LayerRecord *owner, const IntRect *device,
                 const IntPoint *point, ObjectRecord *o, std::vector<MapHit> *hits) {
  DisplayContext ctx;
  InitCoordTransform(&ctx, &map->cs, &searched->tableCs);
  IntRect search{};
  // Widened by the layer's symbols and pens, so that a large symbol whose centre lies
  // beyond the few pixels is found too.
  const bool bounded = SearchRectForLayer(&ctx, &searched->tableCs, device, &search);
  const std::int64_t turn = bounded ? TurnMovedOntoTheMap(map, &searched->tableCs) : 0;
  std::vector<std::int64_t> shifts{0};
  if (turn) {
    shifts.push_back(turn);
    shifts.push_back(-turn);
    // A step round the meridian has both its ends within ten degrees of it: its object's
    // bounds take in 170 E.
    const DblPoint degrees[1] = {{0, 0}};
    IntPoint zero{};
    CoordsToIntPoints(degrees, &zero, &searched->tableCs, 1);
    const std::int64_t middle = (std::int64_t(search.x1) + search.x2) / 2;
    if (NearTheMeridian(middle, zero.x, turn, (std::int64_t(search.x2) - search.x1) / 2))
      shifts.push_back(std::int64_t(zero.x) + turn * 17 / 36 - middle);
  }
  const std::size_t before = hits->size();
  auto found = [&](std::int32_t row) {
    return std::any_of(hits->begin() + std::ptrdiff_t(before), hits->end(),
                       [&](const MapHit &h) { return h.table == searched->table && h.row == row; });
  };
  for (std::size_t s = 0; s < shifts.size(); ++s) {
    const std::int64_t shift = shifts[s];
    IntRect moved = search;
    if (shift) {
      const std::int64_t x1 = std::int64_t(search.x1) + shift, x2 = std::int64_t(search.x2) + shift;
      if (x1 < INT32_MIN || x2 > INT32_MAX) continue;
      moved.x1 = std::int32_t(x1);
      moved.x2 = std::int32_t(x2);
    }
    RowCursor cursor;
    if (!(bounded ? RowCursorOpenSearchInWindow(&cursor, searched->table, &moved, 0, 1, &ctx)
                  : RowCursorOpen(&cursor, searched->table)))
      return;
    while (RowCursorNext(&cursor, 1, o)) {
      const std::int32_t row = static_cast<std::int32_t>(o->rowId);
      if (found(row)) continue;
      bool hit = false;
      if (ObjectHandle continuous = turn ? ContinuousAcrossTheMeridian(&ctx, o) : 0) {
        // Drawn continuous across the meridian, on the map's turn and a turn either side.
        ObjectRecord *c = LockObject(continuous);
        for (const std::int64_t by : {std::int64_t(0), turn, -2 * turn}) {
          if (by && (by < INT32_MIN || by > INT32_MAX)) break;
          if (by) OffsetObject(c, std::int32_t(by), 0);
          if ((hit = HitTestObject(&ctx, point, c, kPickTolerance) != 0)) break;
        }
        UnlockObject(continuous);
        FreeObject(&continuous);
      } else {
        // The object as the map draws it, a turn back from where it is stored.
        if (s == 1 || s == 2) OffsetObject(o, std::int32_t(-shift), 0);
        hit = HitTestObject(&ctx, point, o, kPickTolerance) != 0;
      }
      if (!hit) continue;
      MapHit h;
      h.row = row;
      h.layer = owner;
      h.table = searched->table;
      h.kind = 3;
      h.point = *point;
      hits->push_back(h);
    }
    RowCursorClose(&cursor);
    if (turn == 0) break;
  }
}

}  // namespace

int CollectHitsAtPoint(FwObject window, const IntPoint *point, int flags, std::vector<MapHit> *hits) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !point || !hits) return 0;
  hits->clear();
  if (!(flags & (kHitSelectable | kHitObjects | kHitGrids | kHitWms))) return 0;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&handle, &o, kObjPoint, 0)) return 0;
  const int layers = GetMapLayerCount(map);
  for (int i = -1; i < layers; ++i) {
    LayerRecord *layer = i < 0 ? map->cosmetic : GetMapLayer(map, i);
    if (!layer || !layer->table || (layer->flags & kLayerNotDrawn)) continue;
    if (i < 0 ? layer->displayMode == kLayerDisplayOff : !IsLayerDisplayed(map, layer)) continue;
    // Grid and web-service layers have no objects: they are hits of their own kinds when
    // asked for (a web map layer when it is selectable: its server answers feature
    // information for it; the raster engine that would tell their bounds and cell values is not part
    // of this build, so a displayed one counts as under the point).
    if (IsRasterTable(layer->table)) {
      if ((flags & kHitGrids) && IsGridTable(layer->table)) hits->push_back(ServiceHit(layer, 2, *point));
      else if ((flags & kHitWms) && IsWmsTable(layer->table) && (layer->flags & kLayerSelectable))
        hits->push_back(ServiceHit(layer, 5, *point));
      continue;
    }
    if (!(flags & (kHitSelectable | kHitObjects))) continue;
    // The editable layer is searched as a selectable one is, whatever its own setting.
    if ((flags & kHitSelectable) && !(layer->flags & (kLayerSelectable | kLayerEditable))) continue;
    const IntRect device{point->x - kPickTolerance, point->y - kPickTolerance, point->x + kPickTolerance + 1,
                         point->y + kPickTolerance + 1};
    if (!IsSeamlessLayer(layer)) {
      HitsOfLayer(map, layer, layer, &device, point, o, hits);
      continue;
    }
    // A seamless layer's objects are its members' (its own rows only catalogue them): each
    // member whose extent meets the point is searched, and a hit names the member's table
    // and its row there, under the seamless layer.
    DisplayContext ctx;
    InitCoordTransform(&ctx, &map->cs, &layer->tableCs);
    IntRect catalogue{};
    const bool bounded = SearchRectForLayer(&ctx, &layer->tableCs, &device, &catalogue);
    for (const std::shared_ptr<LayerRecord> &member : SeamlessMemberLayers(layer, bounded ? &catalogue : nullptr))
      HitsOfLayer(map, member.get(), layer, &device, point, o, hits);
  }
  FreeObject(&handle);
  // A theme layer shows the objects of its base layer's table: where the base layer found
  // the same row, that hit stands for both (the Info tool listed the country twice, "2
  // objects in 2 layers", and a Ctrl+click cycled through it twice).
  std::vector<MapHit> kept;
  for (const MapHit &h : *hits) {
    const bool shownByBase = h.kind == 3 && IsThemeLayer(h.layer) &&
                             std::any_of(hits->begin(), hits->end(), [&](const MapHit &base) {
                               return base.kind == 3 && !IsThemeLayer(base.layer) && base.table == h.table &&
                                      base.row == h.row;
                             });
    if (!shownByBase) kept.push_back(h);
  }
  hits->swap(kept);
  return static_cast<int>(hits->size());
}

void ForgetLastPick() { g_lastPick = LastPick{}; }

int PickObjectAtPoint(FwObject window, const IntPoint *point, int flags, int cycle, unsigned eventCode,
                      MapHit *out, ObjectHandle *object) {
  if (object) *object = nullptr;
  std::vector<MapHit> hits;
  if (CollectHitsAtPoint(window, point, flags, &hits) == 0) return 0;
  std::size_t chosen = 0;
  if (cycle && g_lastPick.window == window) {
    std::size_t found = hits.size();
    for (std::size_t i = 0; i < hits.size(); ++i)
      if (hits[i].row == g_lastPick.row && hits[i].layer == g_lastPick.layer && hits[i].table == g_lastPick.table) {
        found = i;
        break;
      }
    if (found == hits.size()) chosen = hits.size() - 1;
    else chosen = eventCode == kEvDoubleClick ? found : (found + 1) % hits.size();
  }
  const MapHit &h = hits[chosen];
  // Only a row's object can be read; a grid or service layer's hit has none.
  if (object && h.kind == 3) {
    RowCursor cursor;
    if (!RowCursorOpen(&cursor, h.table)) return 0;
    ObjectHandle handle = nullptr;
    ObjectRecord *o = nullptr;
    int ok = NewObject(&handle, &o, kObjPoint, 0) &&
             RowCursorReadRow(&cursor, static_cast<std::uint32_t>(h.row), 1, o);
    RowCursorClose(&cursor);
    if (!ok) {
      if (handle) FreeObject(&handle);
      return 0;
    }
    // The cursor's object lends its blocks: the caller gets a copy of its own.
    *object = DuplicateObject(o);
    FreeObject(&handle);
    if (!*object) return 0;
  }
  g_lastPick.window = window;
  g_lastPick.row = h.row;
  g_lastPick.layer = h.layer;
  g_lastPick.table = h.table;
  if (out) *out = h;
  return 1;
}

int StoreWindowObject(FwObject window, const ObjectRecord *object, LayerRecord *layer, int undoKind) {
  if (!GetMapRecord(window) || !object || !layer || !layer->table) return 0;
  if (!(layer->flags & kLayerEditable)) {
    PostError(4, kMsgTableCannotChange, nullptr, nullptr);
    return 0;
  }
  return StoreRowObject(layer->table, static_cast<std::int32_t>(object->rowId), object, undoKind, nullptr, -2);
}

}  // namespace cv
