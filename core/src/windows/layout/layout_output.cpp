// A layout for output: Save Window draws the whole layout fitted into the image (its
// pages as they print, white), PrintWin prints it page by page, left to right and then the
// next row, each page's printable part on a sheet at the printer's resolution. A map
// window can also be printed through a temporary hidden layout, the map centred on as
// many pages as its printed size needs.
#include <algorithm>
#include <cmath>
#include <map>

#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "windows/layout/layout_window.h"
#include "windows/map/map_window.h"
#include "foundation/message_ids.h"
#include "object_handle.h"
#include "tables/edits/row_edit.h"
#include "render/style_clause.h"
#include "output/window_export.h"
#include "output/window_print.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// The page each printing layout is on.
std::map<FwObject, std::size_t> g_printPage;

int LayoutPagerLayout(FwObject window, PrintSettings *, int first) {
  LayoutRecord *l = GetLayoutRecord(window);
  if (!l) return 0;
  const std::size_t count = LayoutPrintPageCount(l);
  if (first) {
    g_printPage[window] = 0;
  } else {
    ++g_printPage[window];
  }
  if (g_printPage[window] >= count) {
    g_printPage.erase(window);
    return 0;
  }
  return 1;
}

int LayoutPagerDraw(FwObject window, PrintSettings *s, FwObject target, const IntRect *page) {
  LayoutRecord *l = GetLayoutRecord(window);
  if (!l || !page || !s) return 0;
  const auto found = g_printPage.find(window);
  const std::size_t index = found == g_printPage.end() ? 0 : found->second;
  IntRect p{};
  if (!LayoutPrintPage(l, index, &p)) return 0;
  const int dpiX = s->xResolution > 0 ? s->xResolution : 300, dpiY = s->yResolution > 0 ? s->yResolution : 300;
  const IntRect device{page->x1, page->y1,
                       page->x1 + static_cast<int>(std::lround(static_cast<double>(p.x2 - p.x1) * dpiX / kTwipsPerInch)),
                       page->y1 + static_cast<int>(std::lround(static_cast<double>(p.y2 - p.y1) * dpiY / kTwipsPerInch))};
  if (device.x2 <= device.x1 || device.y2 <= device.y1) return 0;
  const DblRect view{static_cast<double>(p.x1) / kTwipsPerInch, static_cast<double>(p.y1) / kTwipsPerInch,
                     static_cast<double>(p.x2) / kTwipsPerInch, static_cast<double>(p.y2) / kTwipsPerInch};
  return DrawLayoutContents(window, l, target, device, view, kLayoutDrawPrint);
}

}  // namespace

std::size_t LayoutPrintPageCount(const LayoutRecord *l) {
  if (!l) return 0;
  const LayoutPageMetrics &m = l->page;
  if (m.printableWidth <= 0 || m.printableHeight <= 0 || l->pagesAcross <= 0 || l->pagesDown <= 0) return 0;
  return static_cast<std::size_t>(l->pagesAcross) * static_cast<std::size_t>(l->pagesDown);
}

bool LayoutPrintPage(const LayoutRecord *l, std::size_t index, IntRect *page) {
  if (!page || index >= LayoutPrintPageCount(l)) return false;
  const LayoutPageMetrics &m = l->page;
  const auto across = static_cast<std::size_t>(l->pagesAcross);
  const auto i = static_cast<std::int32_t>(index % across), j = static_cast<std::int32_t>(index / across);
  const std::int32_t x = m.leftMargin + i * m.printableWidth, y = m.topMargin + j * m.printableHeight;
  *page = IntRect{x, y, x + m.printableWidth, y + m.printableHeight};
  return true;
}

int DrawLayoutForOutput(FwObject window, FwObject target, const IntRect *exportRect, const IntRect *,
                        void *) {
  LayoutRecord *l = GetLayoutRecord(window);
  if (!l || !exportRect) return 0;
  const IntRect rect{exportRect->x1, exportRect->y1, exportRect->x2 + 1, exportRect->y2 + 1};
  const double ew = l->extents.x2 - l->extents.x1, eh = l->extents.y2 - l->extents.y1;
  const int rw = rect.x2 - rect.x1, rh = rect.y2 - rect.y1;
  if (!(ew > 0) || !(eh > 0) || rw <= 0 || rh <= 0) return 0;
  // The whole layout fitted into the image, keeping its shape; the rest of the image is
  // paper too.
  const double scale = std::min(rw / ew, rh / eh);
  const double vw = rw / scale, vh = rh / scale;
  const DblRect view{l->extents.x1 - (vw - ew) / 2, l->extents.y1 - (vh - eh) / 2,
                     l->extents.x1 - (vw - ew) / 2 + vw, l->extents.y1 - (vh - eh) / 2 + vh};
  // The image is paper at `scale` pixels per inch: what the frames show in points (fonts,
  // symbols, line widths) is drawn at that density, as the layout's own objects are,
  // whatever resolution the export runs at.
  const bool exporting = IsExportActive();
  const double exportX = ExportResolutionX(), exportY = ExportResolutionY(), outputDpi = GetOutputDpi();
  SetExportDevice(true, scale, scale);
  SetOutputDpi(scale);
  const int ok = DrawLayoutContents(window, l, target, rect, view, kLayoutDrawExport);
  SetOutputDpi(outputDpi);
  SetExportDevice(exporting, exportX, exportY);
  return ok;
}

namespace {

// A layout's own picture is its pages at the screen's resolution (whatever size its window
// has on screen): Save Window without a size writes the pages at that size, and a
// Resolution scales it.
int LayoutPictureSize(FwObject window, int *width, int *height) {
  const LayoutRecord *l = GetLayoutRecord(window);
  if (!l) return 0;
  const double ew = l->extents.x2 - l->extents.x1, eh = l->extents.y2 - l->extents.y1;
  if (!(ew > 0) || !(eh > 0)) return 0;
  *width = static_cast<int>(std::lround(ew * ScreenResolutionX()));
  *height = static_cast<int>(std::lround(eh * ScreenResolutionY()));
  return *width > 0 && *height > 0;
}

}  // namespace

void InstallLayoutPrinting() {
  PrintPager pager;
  pager.layout = LayoutPagerLayout;
  pager.draw = LayoutPagerDraw;
  SetWindowPrintPager(kWinLayout, pager);
  SetWindowOutputSize(kWinLayout, LayoutPictureSize);
  SetPrintThroughLayoutHook(PrintWindowThroughLayout);
}

int PrintLayoutWindow(FwObject window, const char *file) {
  if (!GetLayoutRecord(window)) return 0;
  PrintSettings s{};
  InitPrintSettings(kWinLayout, &s, window);
  return PrintWindow(window, &s, file);
}

int PrintWindowThroughLayout(FwObject mapWindow, PrintSettings *settings, const char *file) {
  if (!GetMapRecord(mapWindow) || !settings) return 0;
  // The printed size of the map and the printer's page: nothing is divided by a size
  // before it is known not to be zero.
  const PrinterDevice printer = GetWindowPrinter(mapWindow);
  if (settings->xResolution <= 0 || settings->yResolution <= 0) {
    ComputePageMetrics(settings, printer, mapWindow, 1);
    ComputePrintOptions(settings);
    PlaceImageOnPage(settings, &settings->image);
  }
  int P = 0, Q = 0, left = 0, top = 0;
  GetPrintableArea(settings, &P, &Q, &left, &top);
  const int O = settings->image.x2 - settings->image.x1, R = settings->image.y2 - settings->image.y1;
  if (P <= 0 || Q <= 0 || O <= 0 || R <= 0 || settings->xResolution <= 0 || settings->yResolution <= 0) {
    PostError(4, kMsgPrintJobFailed, file ? file : "", nullptr);
    return 0;
  }
  const int across = (O + P - 1) / P, down = (R + Q - 1) / Q;
  FwObject layoutWindow = CreateLayoutWindow(nullptr);
  LayoutRecord *l = GetLayoutRecord(layoutWindow);
  if (!l) return 0;
  ShowAppWindow(layoutWindow, 0);
  l->pagesAcross = across;
  l->pagesDown = down;
  ComputeLayoutExtents(l);
  // The frame: the map's printed size, centred on the pages' printable area.
  const double dpiX = settings->xResolution, dpiY = settings->yResolution;
  const double w = O / dpiX, h = R / dpiY;
  const double x = static_cast<double>(l->page.leftMargin) / kTwipsPerInch + (static_cast<double>(P) * across - O) * 0.5 / dpiX;
  const double y = static_cast<double>(l->page.topMargin) / kTwipsPerInch + (static_cast<double>(Q) * down - R) * 0.5 / dpiY;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  int ok = NewObject(&handle, &o, kObjFrame, 0);
  if (ok) {
    const WindowPrintSettings *options = GetWindowPrintRecord(mapWindow);
    const PenStyle pen{1, options && options->border ? 2 : 1, 0, 0};
    const BrushStyle brush{1, 0xFFFFFF, 0xFFFFFF, 0};
    SetObjectAttr(o, kAttrPen, &pen);
    SetObjectAttr(o, kAttrBrush, &brush);
    o->mbr = IntRect{static_cast<std::int32_t>(std::lround(x * kTwipsPerInch)),
                     static_cast<std::int32_t>(std::lround(y * kTwipsPerInch)),
                     static_cast<std::int32_t>(std::lround((x + w) * kTwipsPerInch)),
                     static_cast<std::int32_t>(std::lround((y + h) * kTwipsPerInch))};
    o->u.frame.frameWindow = FrameWindowKey(mapWindow);
    o->u.frame.frameValue513 = kWinMap;
    o->u.frame.frameFlags = 1;
    ok = StoreRowObject(l->table, 0, o, 0, nullptr, 0);
    FreeObject(&handle);
  }
  if (ok) {
    l->printingThroughLayout = 1;
    ok = PrintLayoutWindow(layoutWindow, file);
    l->printingThroughLayout = 0;
  }
  CloseAppWindow(layoutWindow);
  return ok;
}

}  // namespace cv
