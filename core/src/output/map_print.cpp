// Map windows on paper and in other targets. A printed map is one image of the size the
// print options give, drawn at the printer's pixels; when it is larger than a page it is cut
// into page-sized bands laid out on a grid of pages, the image centred on the grid, and
// each page draws the map over the whole image rectangle shifted by its band and clipped
// to the page, so that the pages put side by side show the image the map would give in one
// piece. The map's own view and coordinate system are never changed.
#include "output/map_print.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "coordsys/display_transform.h"
#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_raster_drawing.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_window_services.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/text.h"
#include "dialogs/progress_meter.h"
#include "language/statements/statement_files.h"
#include "tables/table_record.h"
#include "render/text_output.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

MapPrintLayout g_layout{};
AttachedLegendHooks g_legendHooks;

IntRect Intersect(const IntRect &a, const IntRect &b) {
  IntRect r{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2),
            std::min(a.y2, b.y2)};
  if (r.x2 < r.x1) r.x2 = r.x1;
  if (r.y2 < r.y1) r.y2 = r.y1;
  return r;
}

// Without the raster layer's drawing an image layer would come out blank: the map is refused.
int ImageLayerRefused(const MapWindowRecord *map) {
  if (GetMapRasterDrawHooks().drawRasterLayer) return 0;
  char name[64] = "";
  if (!MapShowsImageLayer(map, name, sizeof name)) return 0;
  PostError(4, kMsgMapImageLayerNotAvailable, name, nullptr);
  return 1;
}

int MapPagerLayout(FwObject window, PrintSettings *s, int first) {
  MapWindowRecord *map = GetMapRecord(window);
  return map ? LayoutPrintPage(window, map, s, first) : 0;
}

int MapPagerDraw(FwObject window, PrintSettings *s, FwObject target, const IntRect *page) {
  MapWindowRecord *map = GetMapRecord(window);
  return map ? DrawPrintPage(window, map, s, target, page) : 0;
}

}  // namespace

const MapPrintLayout &GetMapPrintLayout() { return g_layout; }

int MapShowsImageLayer(const MapWindowRecord *map, char *layerName, int size) {
  if (!map) return 0;
  for (int i = 0; i < GetMapLayerCount(map); ++i) {
    const LayerRecord *layer = GetMapLayer(map, i);
    if (!layer || !layer->table || !IsLayerDisplayed(map, layer)) continue;
    if (layer->table->tableType != kTableRaster) continue;
    if (layerName && size > 0) GetLayerName(layer, layerName, size);
    return 1;
  }
  return 0;
}

int PrintMapWindow(FwObject window, MapWindowRecord *map, const char *file) {
  if (!map) return 0;
  PrintSettings record;
  int type = kWinMap;
  GetWindowTypeAndData(window, &type, nullptr);
  InitPrintSettings(type == kWinCartLegend ? kWinCartLegend : kWinMap, &record, window);
  const CoordSys kept = map->cs;
  const PrintPager pager{MapPagerLayout, MapPagerDraw};
  const int ok = PrintWindowPaged(window, &record, file, &pager);
  if (record.printed) {
    map->cs = kept;
    UpdateMapTransforms(map);
  }
  return ok;
}

int LayoutPrintPage(FwObject, MapWindowRecord *map, PrintSettings *s, int first) {
  MapPrintLayout &l = g_layout;
  int pw = 1, ph = 1;
  GetPrintableArea(s, &pw, &ph, nullptr, nullptr);
  const int W = std::max(1, s->imageWidth), H = std::max(1, s->imageHeight);
  l.image = IntRect{0, 0, W, H};
  l.page = IntRect{0, 0, pw, ph};
  l.across = (W + pw - 1) / pw;
  l.down = (H + ph - 1) / ph;
  l.offsetX = (l.across * pw - W) / 2;
  l.offsetY = (l.down * ph - H) / 2;
  if (first) {
    if (ImageLayerRefused(map)) return 0;
    // The print system: the map's view over the whole image, as the map would draw it
    // into one image of that size.
    l.printCs = map->cs;
    DblRect view = map->view;
    SetDisplayCoordSys(&l.printCs, &l.image, &view);
    l.band = IntRect{-l.offsetX, -l.offsetY, pw - l.offsetX, ph - l.offsetY};
    // The view fills the image; attached legends are placed over it as the first page
    // shows it.
    l.mapRect = l.image;
    l.mapRect.x1 += l.page.x1;
    l.mapRect.x2 += l.page.x1;
    l.mapRect.y1 += l.page.y1;
    l.mapRect.y2 += l.page.y1;
    return 1;
  }
  if (l.band.x2 < W) {
    l.band.x1 = l.band.x2;
    l.band.x2 = l.band.x1 + pw;
  } else if (l.band.y2 < H) {
    l.band = IntRect{-l.offsetX, l.band.y2, pw - l.offsetX, l.band.y2 + ph};
  } else {
    return 0;
  }
  return 1;
}

void PrintImageInPage(const IntRect *page, IntRect *out) {
  const MapPrintLayout &l = g_layout;
  const int dx = page->x1 - l.band.x1, dy = page->y1 - l.band.y1;
  *out = IntRect{l.image.x1 + dx, l.image.y1 + dy, l.image.x2 + dx, l.image.y2 + dy};
}

int PreparePrintPage(PrintSettings *s, MapWindowRecord *, FwObject target, const IntRect *page,
                     IntRect *clip) {
  IntRect image{}, clamped{};
  PrintImageInPage(page, &image);
  ClampIntRectToDevice(&image, &clamped, 1);
  IntRect pageClamped{};
  ClampIntRectToDevice(page, &pageClamped, 1);
  *clip = Intersect(pageClamped, clamped);
  const WindowPrintSettings *options = s ? GetWindowPrintRecord(s->window) : nullptr;
  if (options && options->border) {
    DrawBorderOutline(target, clamped, *clip);
    clip->x1 += 1;
    clip->y1 += 1;
    clip->x2 -= 1;
    clip->y2 -= 1;
    if (clip->x2 < clip->x1) clip->x2 = clip->x1;
    if (clip->y2 < clip->y1) clip->y2 = clip->y1;
  }
  return 1;
}

int DrawPrintPage(FwObject window, MapWindowRecord *map, PrintSettings *s, FwObject target,
                  const IntRect *page) {
  TestUserBreak(1);
  IntRect clip{};
  PreparePrintPage(s, map, target, page, &clip);
  IntRect image{};
  PrintImageInPage(page, &image);
  if (clip.x2 <= clip.x1 || clip.y2 <= clip.y1) return 1;   // a page the image misses
  // Windows printed through an off-screen bitmap draw the page's part of the image at the
  // printer's pixels and put that picture on the page.
  if (UsesOffscreenBitmapPrinting(window)) {
    const int w = clip.x2 - clip.x1, h = clip.y2 - clip.y1;
    FwObject band = BeginBitmapDraw(w, h);
    if (!band) return 0;
    ClearDrawTarget(band, 0xFFFFFF);
    const IntRect inBand{image.x1 - clip.x1, image.y1 - clip.y1, image.x2 - clip.x1,
                         image.y2 - clip.y1};
    const IntRect bandClip{0, 0, w, h};
    int ok = PaintMapToTargetClipped(window, band, &inBand, &bandClip);
    FwBitmap picture = EndBitmapDraw(band);
    if (!picture) return 0;
    FwClipState saved{};
    GetClipState(target, &saved);
    SetClipRect(target, &clip);
    DrawBitmap(target, picture, clip.x1, clip.y1);
    SetClipState(target, &saved);
    DestroyBitmap(picture);
    if (!ok) return 0;
  } else if (!PaintMapToTargetClipped(window, target, &image, &clip)) {
    return 0;
  }
  DrawAttachedLegends(s, window, target, &g_layout.mapRect, 1);
  return 1;
}

namespace {

// The map window's notice, in the bottom right corner of the exported image: black (or in
// the font its Copyright clause gave) on a white box, so that it reads over any map.
void DrawMapNotice(const MapWindowRecord *map, FwObject target, const IntRect &device, const IntRect &limit) {
  if (!map->notice[0]) return;
  FwLogFont kept{};
  std::uint32_t keptText = 0, keptBack = 0;
  int keptOpaque = 0;
  const bool hadFont = GetWinFont(target, &kept, &keptText, &keptBack, &keptOpaque);
  if (map->noticeFontSet) {
    // The font the Copyright clause gave, in points at the image's resolution, on the box.
    FontStyle font = map->noticeFont;
    font.backColor = 0xFFFFFF;
    font.opaque = 1;
    SelectFontStyle(target, &font);
  } else {
    FwLogFont font{};
    font.height = -std::max(9, std::min(14, (device.y2 - device.y1) / 20));
    font.weight = 400;
    std::snprintf(font.faceName, sizeof font.faceName, "%s", "Sans");
    SelectWinFont(target, &font, 0x000000, 0xFFFFFF, 1);
  }
  int leading = 0, ascent = 0, descent = 0;
  GetFontMetrics(target, &leading, &ascent, &descent);
  const int width = SystemTextExtent(target, map->notice, -1);
  const int margin = 2;
  FwClipState saved{};
  GetClipState(target, &saved);
  SetClipRect(target, &limit);
  DrawSystemText(target, device.x2 - width - margin, device.y2 - ascent - descent - margin, map->notice, -1);
  SetClipState(target, &saved);
  if (hadFont) SelectWinFont(target, &kept, keptText, keptBack, keptOpaque);
}

}  // namespace

void DrawBorderOutline(FwObject target, const IntRect &rect, const IntRect &clip) {
  FwClipState saved{};
  GetClipState(target, &saved);
  SetClipRect(target, &clip);
  FwDrawTools tools{};
  GetDrawTools(target, &tools);
  const FwPen pen{1, 2, 0, 0x000000};
  const FwBrush hollow{1, 0xFFFFFF};
  SetPen(target, &pen);
  SetBrush(target, &hollow);
  const IntRect outline{rect.x1, rect.y1, rect.x2, rect.y2};
  DrawIntRect(target, &outline);
  SetDrawTools(target, &tools);
  SetClipState(target, &saved);
}

int RenderMapForExport(FwObject window, FwObject target, const IntRect *device,
                       const IntRect *clip, const CoordSys *cs, int direct, int border) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !target || !device) return 0;
  if (ImageLayerRefused(map)) return 0;
  TestUserBreak(1);
  // The map's view is fitted into the device rectangle and fills it: that rectangle is
  // what the border frames.
  (void)cs;
  IntRect rect{};
  ClampIntRectToDevice(device, &rect, 1);
  IntRect limit = Intersect(clip ? *clip : *device, rect);
  const WindowPrintSettings *options = GetWindowPrintRecord(window);
  if (border && options && options->exportBorder) {
    DrawBorderOutline(target, rect, limit);
    limit.x1 += 1;
    limit.y1 += 1;
    limit.x2 -= 1;
    limit.y2 -= 1;
  }
  if (limit.x2 <= limit.x1 || limit.y2 <= limit.y1) return 1;
  // An export draws at its own resolution: the screen's display scale and the map's
  // container zoom do not apply to it.
  const bool exporting = IsExportMetricsActive();
  const double keptScale = GetDisplayScale(), keptFactor = map->displayScaleFactor;
  if (exporting) {
    ResetDisplayScale();
    map->displayScaleFactor = 0;
  }
  int ok = PaintMapToTargetClipped(window, target, device, &limit);
  if (ok) DrawMapNotice(map, target, *device, limit);
  DrawAttachedLegends(nullptr, window, target, device, direct);
  if (exporting) {
    SetDisplayScale(keptScale);
    map->displayScaleFactor = keptFactor;
  }
  return ok;
}

// ---- Attached theme legends ------------------------------------------------------------------

void SetAttachedLegendHooks(const AttachedLegendHooks &hooks) { g_legendHooks = hooks; }
const AttachedLegendHooks &GetAttachedLegendHooks() { return g_legendHooks; }

int PlaceAttachedLegend(FwObject legend, FwObject window, const IntRect *mapRect,
                        const IntRect *band, int width, int height, IntRect *out,
                        DisplayContext *transform) {
  int legendRect[4] = {0, 0, 0, 0}, mapClient[4] = {0, 0, 0, 0};
  GetWindowClientRect(legend, legendRect);
  GetWindowClientRect(window, mapClient);
  const int clientW = mapClient[2] - mapClient[0], clientH = mapClient[3] - mapClient[1];
  if (clientW <= 0 || clientH <= 0 || !mapRect || !out) return 0;
  IntPoint corner{legendRect[0], legendRect[1]};
  TranslateWinPoints(legend, window, &corner, 1);
  const long long mapW = mapRect->x2 - mapRect->x1, mapH = mapRect->y2 - mapRect->y1;
  int x = mapRect->x1 + static_cast<int>(mapW * corner.x / clientW);
  int y = mapRect->y1 + static_cast<int>(mapH * corner.y / clientH);
  if (band) {
    x -= band->x1;
    y -= band->y1;
  }
  *out = IntRect{x, y, x + width, y + height};
  if (transform) {
    CoordSys world{};
    SetUnitNonEarthCoordSys(&world);
    CoordSys display = world;
    const DblRect extent{0, 0, static_cast<double>(width), static_cast<double>(height)};
    SetDisplayCoordSys(&display, out, &extent);
    InitCoordTransform(transform, &display, &world);
  }
  return 1;
}

int DrawAttachedLegends(const PrintSettings *record, FwObject window, FwObject target,
                        const IntRect *mapRect, int mode) {
  const AttachedLegendHooks &h = g_legendHooks;
  if (!h.attachedWindow || !h.layout || !h.draw) return 0;
  int drawn = 0;
  WindowCursor cursor;
  for (FwObject w = NextDocWindow(true, &cursor); w; w = NextDocWindow(false, &cursor)) {
    int type = 0;
    if (!GetWindowTypeAndData(w, &type, nullptr) || type != kWinThemeLegend) continue;
    if (h.attachedWindow(w) != window) continue;
    int width = 0, height = 0;
    if (!h.layout(w, target, &width, &height)) continue;
    IntRect place{};
    DisplayContext transform{};
    if (!PlaceAttachedLegend(w, window, mapRect,
                             record && record->printed ? &g_layout.band : nullptr, width,
                             height, &place, &transform))
      continue;
    if (h.draw(w, target, &place, &transform, mode)) ++drawn;
  }
  return drawn;
}

int DrawAttachedLegendsForGraph(FwObject window, FwObject target, const IntRect *mapRect) {
  return DrawAttachedLegends(nullptr, window, target, mapRect, 1);
}

void InstallMapPrinting() {
  SetWindowPrintPager(kWinMap, PrintPager{MapPagerLayout, MapPagerDraw});
}

}  // namespace cv
