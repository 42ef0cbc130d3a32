// The layout window's record and life: creation by the Layout statement with its Layout
// table (objects in memory, twips), the page that follows the window's printer, the page
// counts and extents, and the tear-down when the window closes. Events of the window are
// routed in layout_events.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <set>

#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "windows/layout/layout_window.h"
#include "foundation/memory_handle.h"
#include "foundation/message_ids.h"
#include "object_handle.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "platform/graphics/text.h"
#include "platform/printing/printers.h"
#include "settings/preferences.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/table_record.h"
#include "foundation/units.h"
#include "language/statements/statement_files.h"
#include "dialogs/window_painting.h"
#include "output/window_print.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {


std::set<const LayoutRecord *> g_liveLayouts;

// The virtual printer's page: the locale's paper at 300 dots per inch with the output
// layer's printable area.
void VirtualPrinterPage(LayoutPageMetrics *out) {
  PrinterDevice virt;
  LocalePaper(&virt.paperWidthMm, &virt.paperHeightMm);
  PrintSettings s{};
  ComputePageMetrics(&s, virt, 0, 0);
  int w = 0, h = 0, left = 0, top = 0;
  GetPrintableArea(&s, &w, &h, &left, &top);
  LayoutPageFromPrinter(s.paper.x2 - s.paper.x1, s.paper.y2 - s.paper.y1, left - s.paper.x1,
                        top - s.paper.y1, w, h, s.xResolution, s.yResolution, out);
}

std::int32_t Twips(double pixels, int ppi) {
  const double t = pixels * kTwipsPerInch / ppi;
  if (!(t > -2e9 && t < 2e9)) return 0;
  return static_cast<std::int32_t>(t);
}

// A new layout's ruler, page breaks and frame contents: the layout preferences (their
// first three words), or the preferences' own defaults (ruler and page breaks shown,
// frames showing their windows always) when there are none.
void TakeLayoutPreferences(LayoutRecord *l) {
  std::uint16_t words[3] = {1, 1, kFrameContentsOn};
  if (!GetPreference(words, kPrefLayout, 0, static_cast<int>(sizeof words))) return;
  l->ruler = words[0] ? 1 : 0;
  l->pageBreaks = words[1] ? 1 : 0;
  if (words[2] <= kFrameContentsOn) l->frameContents = words[2];
}

}  // namespace

bool IsLiveLayoutRecord(const LayoutRecord *layout) { return layout && g_liveLayouts.count(layout) != 0; }

void MakeLayoutTableCoordSys(CoordSys *cs) {
  CoordSysParams p{};
  ClearCoordSysParams(&p);
  SetNonEarthParams(&p, kUnitInch, 4);
  // The layout's grid: 1440 internal units to the inch (twips), no displacement, y
  // growing downward inside as on the page (the axis quadrant would turn the sign of a
  // positive scale).
  MakeCoordSysScaled(cs, kProjNonEarth, &p, kTwipsPerInch, -kTwipsPerInch, 0, 0);
}

bool LayoutPageFromPrinter(int paperWidth, int paperHeight, int printableLeft, int printableTop,
                           int printableWidth, int printableHeight, int ppiX, int ppiY,
                           LayoutPageMetrics *out) {
  // Every size is divided by the resolution: a printer that reports none (or no paper)
  // makes no page.
  if (!out || ppiX <= 0 || ppiY <= 0 || paperWidth <= 0 || paperHeight <= 0) return false;
  LayoutPageMetrics m;
  m.pageWidth = Twips(paperWidth, ppiX);
  m.pageHeight = Twips(paperHeight, ppiY);
  if (m.pageWidth <= 0 || m.pageHeight <= 0) return false;
  m.leftMargin = std::clamp(Twips(printableLeft, ppiX), 0, m.pageWidth - 1);
  m.topMargin = std::clamp(Twips(printableTop, ppiY), 0, m.pageHeight - 1);
  m.printableWidth = std::clamp(Twips(printableWidth, ppiX), 1, m.pageWidth - m.leftMargin);
  m.printableHeight = std::clamp(Twips(printableHeight, ppiY), 1, m.pageHeight - m.topMargin);
  m.ppiX = ppiX;
  m.ppiY = ppiY;
  *out = m;
  return true;
}

bool RefreshLayoutPageMetrics(FwObject window, LayoutRecord *layout) {
  if (!layout) return false;
  LayoutPageMetrics m;
  const PrinterDevice printer = GetWindowPrinter(window);
  PrintSettings s{};
  ComputePageMetrics(&s, printer, 0, 0);
  bool made = false;
  if (s.xResolution > 0 && s.yResolution > 0) {
    int w = 0, h = 0, left = 0, top = 0;
    GetPrintableArea(&s, &w, &h, &left, &top);
    made = LayoutPageFromPrinter(s.paper.x2 - s.paper.x1, s.paper.y2 - s.paper.y1, left - s.paper.x1,
                                 top - s.paper.y1, w, h, s.xResolution, s.yResolution, &m);
  }
  if (!made) VirtualPrinterPage(&m);
  const bool changed = !(m == layout->page);
  layout->page = m;
  return changed;
}

void ComputeLayoutExtents(LayoutRecord *layout) {
  LayoutPageMetrics &p = layout->page;
  const std::int32_t maxAcross = p.pageWidth > 0 ? std::max(1, kLayoutMaxTwips / p.pageWidth) : 1;
  const std::int32_t maxDown = p.pageHeight > 0 ? std::max(1, kLayoutMaxTwips / p.pageHeight) : 1;
  layout->pagesAcross = std::clamp(layout->pagesAcross, 1, maxAcross);
  layout->pagesDown = std::clamp(layout->pagesDown, 1, maxDown);
  layout->width = p.pageWidth + (layout->pagesAcross - 1) * p.printableWidth;
  layout->height = p.pageHeight + (layout->pagesDown - 1) * p.printableHeight;
  layout->extents = DblRect{0, 0, static_cast<double>(layout->width) / kTwipsPerInch,
                            static_cast<double>(layout->height) / kTwipsPerInch};
}

void FitLayoutPagesToObjects(LayoutRecord *layout, std::int32_t *across, std::int32_t *down) {
  std::int64_t right = 0, bottom = 0;
  RowCursor cursor;
  if (layout->table && RowCursorOpen(&cursor, layout->table)) {
    ObjectHandle handle = nullptr;
    ObjectRecord *o = nullptr;
    if (NewObject(&handle, &o, kObjPoint, 0)) {
      while (RowCursorNext(&cursor, 0, o)) {
        right = std::max<std::int64_t>(right, std::max(o->mbr.x1, o->mbr.x2));
        bottom = std::max<std::int64_t>(bottom, std::max(o->mbr.y1, o->mbr.y2));
      }
      FreeObject(&handle);
    }
    RowCursorClose(&cursor);
  }
  const LayoutPageMetrics &p = layout->page;
  auto count = [](std::int64_t printable, std::int64_t page, std::int64_t largest) -> std::int32_t {
    if (printable <= 0 || page <= 0) return 1;
    std::int64_t n = (printable - page + largest - 1) / printable;
    if (n < 0) n = 0;
    n += 1;
    return static_cast<std::int32_t>(std::min<std::int64_t>(n, std::max<std::int64_t>(1, kLayoutMaxTwips / page)));
  };
  *across = count(p.printableWidth, p.pageWidth, right);
  *down = count(p.printableHeight, p.pageHeight, bottom);
}

void UpdateLayoutPageCount(FwObject window, LayoutRecord *layout, bool force) {
  std::int32_t across = 1, down = 1;
  FitLayoutPagesToObjects(layout, &across, &down);
  if (!force && across == layout->pagesAcross && down == layout->pagesDown) return;
  layout->pagesAcross = across;
  layout->pagesDown = down;
  ComputeLayoutExtents(layout);
  RedrawLayout(window);
}

void LayoutRulerUnits(int paperUnit, std::int16_t *minor, std::int16_t *step) {
  switch (paperUnit) {
    case kUnitFoot: *minor = 12; *step = 5; break;
    case kUnitMillimeter: case kUnitCentimeter: case kUnitMeter: *minor = 10; *step = 10; break;
    case kUnitPoint: *minor = 2; *step = 12; break;
    case kUnitPica: *minor = 12; *step = 6; break;
    default: *minor = 2; *step = 5; break;
  }
}

void InitLayoutRulerUnits(LayoutRecord *l) {
  if (!l) return;
  int unit = GetCurrentUnits(kCurrentPaperUnits);
  double perUnit = 0;
  // A unit that is no length on paper (none in force yet) counts as the inch.
  if (unit >= 0 && IsLinearUnit(unit)) ConvertUnits(&perUnit, kUnitTwip, 1.0, unit);
  if (!(perUnit > 0 && perUnit < 1e7)) {
    unit = kUnitInch;
    perUnit = kTwipsPerInch;
  }
  l->paperUnit = static_cast<std::int16_t>(unit);
  l->twipsPerPaperUnit = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(perUnit)));
  LayoutRulerUnits(unit, &l->minorDivisions, &l->labelStepIncrement);
}

void MarkLayoutChanged(LayoutRecord *l) {
  if (l && !IsLoadingWorkspace()) l->modified = 1;
}

LayoutRecord *GetLayoutRecord(FwObject window) {
  int type = 0;
  void *data = nullptr;
  if (!window || !GetWindowTypeAndData(window, &type, &data) || type != kWinLayout) return nullptr;
  auto *l = static_cast<LayoutRecord *>(data);
  return IsLiveLayoutRecord(l) ? l : nullptr;
}

TableRecord *GetLayoutTable(FwObject window) {
  LayoutRecord *l = GetLayoutRecord(window);
  return l ? l->table : nullptr;
}

namespace {

// The ruler strips' sizes from the measuring font: the horizontal strip holds one line of
// labels, the vertical one the widest label a layout can carry (3600 inches in
// millimetres is five digits).
void MeasureRulers(LayoutRecord *l) {
  int leading = 0, ascent = 9, descent = 3;
  int digits = 5 * 7;
  if (FwObject m = CreateImageDrawTarget(8, 8)) {
    FwLogFont font{};
    font.height = -11;
    font.weight = 400;
    std::strcpy(font.faceName, "DejaVu Sans");
    SelectWinFont(m, &font, 0, 0xFFFFFF, 0);
    GetWinFontMetrics(m, &leading, &ascent, &descent);
    int h = 0;
    GetWinTextExtent(m, "00000", 5, &digits, &h);
    DestroyDrawTarget(m);
  }
  l->rulerHeight = (leading + ascent + descent + 8) & ~1;
  l->rulerWidth = std::max(l->rulerHeight, (digits + 8) & ~1);
  l->rulerBaseline = leading + ascent;
}

void FreeLayoutRecord(LayoutRecord *l) {
  if (!l) return;
  g_liveLayouts.erase(l);
  delete l;
}

}  // namespace

void CloseLayoutTable(LayoutRecord *l) {
  if (!l || !l->table) return;
  TableRecord *table = l->table;
  l->table = nullptr;
  if (TableStorage *s = GetTableSourceRecord(table)) RollbackTable(s);
  CloseTableCore(table, 1);
}

void DestroyLayoutRecord(LayoutRecord *l) {
  CloseLayoutTable(l);
  FreeLayoutRecord(l);
}

void LayoutWindowSizeForPages(const LayoutRecord *l, int *width, int *height) {
  int area[4] = {0, 0, 0, 0};
  GetDocumentArea(area);
  int w = std::max(1, (area[2] - area[0]) * 7 / 10), h = std::max(1, (area[3] - area[1]) * 7 / 10);
  std::int16_t sx = 96, sy = 96;
  GetScreenResolution(&sx, &sy);
  const double pagesAspect = static_cast<double>(std::max(1, l->width)) / std::max(1, l->height);
  const double dpiRatio = sy > 0 ? static_cast<double>(sx) / sy : 1.0;
  const double windowAspect = static_cast<double>(w) / h / dpiRatio;
  if (pagesAspect >= windowAspect) h = std::max(1, static_cast<int>(w / (pagesAspect * dpiRatio)));
  else w = std::max(1, static_cast<int>(h * pagesAspect * dpiRatio));
  *width = w;
  *height = h;
}

FwObject CreateLayoutWindow(const int *rect) {
  auto *l = new (std::nothrow) LayoutRecord{};
  if (!l) {
    PostError(4, kMsgOutOfMemory, nullptr, nullptr);
    return 0;
  }
  g_liveLayouts.insert(l);
  TakeLayoutPreferences(l);
  MakeLayoutTableCoordSys(&l->tableCs);
  RefreshLayoutPageMetrics(0, l);
  InitLayoutRulerUnits(l);
  MeasureRulers(l);
  // A layout just made holds nothing to lose yet; what goes into it from now on does.
  ComputeLayoutExtents(l);

  int r[4] = {0, 0, 0, 0};
  if (rect) std::memcpy(r, rect, sizeof r);
  if (r[2] - r[0] <= 0 || r[3] - r[1] <= 0) {
    // 70 % of the document area, shaped like the page (the one page a new layout has).
    int w = 1, h = 1;
    LayoutWindowSizeForPages(l, &w, &h);
    if (rect && r[2] - r[0] > 0) w = r[2] - r[0];
    if (rect && r[3] - r[1] > 0) h = r[3] - r[1];
    if (!rect || (r[0] == 0 && r[1] == 0)) NextCascadePosition(&r[0], &r[1]);
    r[2] = r[0] + w;
    r[3] = r[1] + h;
  }
  AppWindowCreate args;
  std::memcpy(args.rect, r, sizeof r);
  args.title = "";
  args.type = kWinLayout;
  args.typeRecord = l;
  args.background = 0xFFFFFF;
  FwObject window = CreateAppWindow(&args);
  if (!window) {
    FreeLayoutRecord(l);
    return 0;
  }
  l->window = window;
  // The Layout table: its objects live in memory in twips.
  TableRecord *table = CreateSpecialTable(kTableLayout, static_cast<long>(window));
  TableStorage *s = table ? GetTableSourceRecord(table) : nullptr;
  bool ok = s != nullptr;
  if (ok) {
    FreeObjectStore(&s->objects);
    ok = InitObjectStore(&s->objects, kStoreMemory, s, &l->tableCs, 0, 0, nullptr) != 0;
  }
  if (!ok) {
    if (table) CloseTableCore(table, 1);
    AppWindowRecord *ar = GetWindowRecord(window);
    if (ar) ar->typeRecord = nullptr;
    FreeLayoutRecord(l);
    CloseAppWindow(window);
    if (!GetLastErrorCode()) PostError(4, kMsgOutOfMemory, nullptr, nullptr);
    return 0;
  }
  l->table = table;
  RefreshLayoutPageMetrics(window, l);
  ComputeLayoutExtents(l);
  AddWindowTable(true, window, table);
  MakeWindowTitle(window, kWinLayout, "");
  EnableOffscreenDrawing(window);
  CreateOffscreenBitmap(window, nullptr);
  SetLayoutViewRect(window, l, l->extents, false, false);
  l->previousView = l->view;
  ShowAppWindow(window, 1);
  ActivateAppWindow(window);
  RedrawLayout(window);
  return window;
}

}  // namespace cv
