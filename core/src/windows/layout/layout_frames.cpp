// Frames: rectangle objects of the Layout table that show another document window. The
// frame keeps a key of its window (the object record holds 32 bits); the window is found
// again by that key in the window list, so a frame whose window has gone is an empty
// frame, never a stale pointer. A frame draws its window through that window's own drawing
// for output, fitted into the frame; placeholders in the window type's colour stand in
// while the layout does not show contents (Frame Contents Off, or Active while another
// window is in front) and for frames too small to show anything.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dialogs/window_painting.h"
#include "foundation/error_stack.h"
#include "render/drawing.h"
#include "render/fonts.h"
#include "windows/layout/layout_window.h"
#include "windows/map/map_window.h"
#include "windows/map/object_info_dialog.h"
#include "object_handle.h"
#include "tables/open_tables.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/text.h"
#include "foundation/res_string.h"
#include "tables/edits/edit_store.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr unsigned kTextEmptyFrame = 3219;

bool CanShowContents(int type) {
  switch (type) {
    case kWinMap: case kWinBrowser: case kWinLayout: case kWinGraph: case kWinMessage: case kWinInfo:
    case kWinThemeLegend: case kWinStatistics: case kWinCartLegend: case kWin3DMap:
      return true;
    default:
      return false;
  }
}

void FillAndOutline(FwObject target, const IntRect &r, const BrushStyle &brush, bool outline) {
  const FwPen pen{1, outline ? 2 : 1, 0, 0x000000};
  const FwBrush b{brush.pattern == 1 ? 1 : 2, brush.pattern == 1 ? 0xFFFFFFu : brush.foreColor};
  SetPen(target, &pen);
  SetBrush(target, &b);
  DrawIntRect(target, &r);
}

void DrawCentredLabel(FwObject target, const IntRect &r, const std::string &text, double pixelsPerInch) {
  if (text.empty() || r.x2 <= r.x1 || r.y2 <= r.y1) return;
  FwLogFont font{};
  // Eight points on the page; on screen the window's own small text.
  font.height = pixelsPerInch > 0 ? -std::max(1, static_cast<int>(pixelsPerInch * 8 / 72)) : -11;
  font.weight = 400;
  std::strcpy(font.faceName, "DejaVu Sans");
  SelectWinFont(target, &font, 0x000000, 0xFFFFFF, 1);
  int w = 0, h = 0, leading = 0, ascent = 0, descent = 0;
  GetWinTextExtent(target, text.c_str(), static_cast<int>(text.size()), &w, &h);
  GetWinFontMetrics(target, &leading, &ascent, &descent);
  const int x = r.x1 + (r.x2 - r.x1 - w) / 2;
  const int y = r.y1 + (r.y2 - r.y1 - (leading + ascent + descent)) / 2;
  DrawWinText(target, x, y, text.c_str(), static_cast<int>(text.size()));
}

// The rectangle a map's view takes inside the frame when it is fitted (FillFrame Off).
IntRect FittedMapRect(FwObject map, const IntRect &frame) {
  MapWindowRecord *m = GetMapRecord(map);
  if (!m) return frame;
  const double vw = m->view.x2 - m->view.x1, vh = m->view.y2 - m->view.y1;
  const double fw = frame.x2 - frame.x1, fh = frame.y2 - frame.y1;
  if (!(vw > 0) || !(vh > 0) || fw <= 0 || fh <= 0) return frame;
  // The map's pixels keep their shape: the view's aspect on screen.
  const double aspect = static_cast<double>(m->clientWidth > 0 ? m->clientWidth : 1) /
                        static_cast<double>(m->clientHeight > 0 ? m->clientHeight : 1);
  double w = fw, h = fw / aspect;
  if (h > fh) {
    h = fh;
    w = fh * aspect;
  }
  const int x = frame.x1 + static_cast<int>((fw - w) / 2), y = frame.y1 + static_cast<int>((fh - h) / 2);
  return IntRect{x, y, x + std::max(1, static_cast<int>(w)), y + std::max(1, static_cast<int>(h))};
}

}  // namespace

std::uint32_t FrameWindowKey(FwObject window) { return static_cast<std::uint32_t>(window); }

FwObject FindFramedWindow(std::uint32_t key, int *type) {
  if (type) *type = 0;
  if (!key) return 0;
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) {
    if (r->closing || static_cast<std::uint32_t>(r->window) != key) continue;
    if (type) *type = r->type;
    return r->window;
  }
  return 0;
}

// The theme legend window a map or graph window shows its legends in; 0 when none.
FwObject LegendWindowOf(FwObject window) {
  const AppWindowRecord *r = GetWindowRecord(window);
  for (std::int32_t i = 0; r && r->links && i < r->linkCount; ++i) {
    const AppWindowRecord *d = GetWindowRecord(r->links[i].window);
    if (d && !d->closing && d->type == kWinThemeLegend) return d->window;
  }
  return 0;
}

std::string FramedWindowTitle(std::uint32_t key) {
  int type = 0;
  FwObject w = FindFramedWindow(key, &type);
  if (!w) return std::string();
  char title[kWindowTitleSize + 8] = "";
  GetWindowTitle(type, w, title, sizeof title);
  return title;
}

std::int32_t FramePlaceholderColour(int type, int legendOfGraph) {
  switch (type) {
    case kWinMap: return 0xFF0000;
    case kWinBrowser: return 0x0000FF;
    case kWinGraph: return 0x00FF00;
    case kWinThemeLegend: return legendOfGraph ? 0x00FFFF : 0xFFFF00;
    case kWinCartLegend: return 0xFF00FF;
    case kWin3DMap: return 0xC0C0C0;
    default: return -1;
  }
}

void DrawLayoutFrame(FwObject window, LayoutRecord *l, FwObject target, const ObjectRecord *o,
                     const IntRect &device, const IntRect &clip, int mode, double pixelsPerInch) {
  const double labelPpi = mode == kLayoutDrawScreen ? 0 : pixelsPerInch;
  IntRect visible{};
  if (!IntersectRects(&visible, &device, &clip)) return;
  BrushStyle brush{};
  GetObjectBrush(o, &brush);
  PenStyle pen{};
  GetObjectBorderPen(o, &pen);
  int type = 0;
  FwObject framed = FindFramedWindow(o->u.frame.frameWindow, &type);
  if (framed && type != kWinThemeLegend && o->u.frame.frameValue513 == kWinThemeLegend) {
    // A frame of the theme legend of a map or graph: the legend window that shows it.
    FwObject legend = LegendWindowOf(framed);
    framed = legend;
    type = legend ? kWinThemeLegend : 0;
  }
  const bool screen = mode == kLayoutDrawScreen;
  const bool placeholder = screen && (l->frameContents == kFrameContentsOff ||
                                      (l->frameContents == kFrameContentsActive && GetFrontWindow() != window));
  const bool tiny = screen && (device.x2 - device.x1 < 11 || device.y2 - device.y1 < 11);
  FwClipState saved{};
  GetClipState(target, &saved);
  SetClipRect(target, &visible);
  bool contents = false;
  if (!framed) {
    FillAndOutline(target, device, brush, false);
    std::string label = std::string(" ") + LoadResString(kTextEmptyFrame) + " ";
    if (!tiny) DrawCentredLabel(target, device, label, labelPpi);
  } else if (placeholder || tiny || !CanShowContents(type)) {
    const std::int32_t colour = FramePlaceholderColour(type, 0);
    BrushStyle b = brush;
    if (colour >= 0) b = BrushStyle{2, static_cast<std::uint32_t>(colour), 0xFFFFFF, 0};
    FillAndOutline(target, device, b, false);
    if (!tiny) DrawCentredLabel(target, device, " " + FramedWindowTitle(o->u.frame.frameWindow) + " ", labelPpi);
  } else if (WindowOutputDrawer drawer = GetWindowOutputDrawer(type); drawer && framed != window) {
    if (brush.pattern != 1) FillAndOutline(target, device, brush, false);
    IntRect content = device;
    if (type == kWinMap && !(o->u.frame.frameFlags & 1u)) content = FittedMapRect(framed, device);
    const IntRect inclusive{content.x1, content.y1, content.x2 - 1, content.y2 - 1};
    IntRect limit{};
    if (IntersectRects(&limit, &content, &visible)) {
      SetClipRect(target, &limit);
      // A legend (a theme legend or a cartographic one) lays itself out and sizes its fonts
      // at the resolution of the device it is drawn on: on the screen the frame is that
      // device at the page's pixels to the inch at the layout's zoom, so that it shows the
      // legend as the page prints it (at the screen's own resolution the legend was drawn
      // at full size whatever the zoom, cut off at the frame's edges).
      const bool pageDevice =
          screen && (type == kWinThemeLegend || type == kWinCartLegend) && pixelsPerInch > 0;
      const bool exporting = IsExportActive();
      const double exportX = ExportResolutionX(), exportY = ExportResolutionY(), outputDpi = GetOutputDpi();
      if (pageDevice) {
        SetExportDevice(true, pixelsPerInch, pixelsPerInch);
        SetOutputDpi(pixelsPerInch);
      }
      contents = drawer(framed, target, &inclusive, &limit, nullptr) != 0;
      if (pageDevice) {
        SetOutputDpi(outputDpi);
        SetExportDevice(exporting, exportX, exportY);
        ForgetWindowFont(target);
      }
      ClearErrors();
    }
  }
  if (framed && !contents && !placeholder && !tiny && CanShowContents(type) && GetWindowOutputDrawer(type) == nullptr) {
    DrawCentredLabel(target, device, " " + FramedWindowTitle(o->u.frame.frameWindow) + " ", labelPpi);
  }
  if (pen.pattern != 1) {
    std::int32_t width = std::max<std::int32_t>(1, pen.lineWidth > 0 && pen.lineWidth < 10 ? pen.lineWidth : 1);
    // The width is in screen pixels: printed or exported at another resolution the line
    // keeps its size on the page (one pixel at 300 dpi is a hairline that a viewer shows
    // faint or drops).
    if (!screen && pixelsPerInch > 0) {
      std::int16_t sx = 96, sy = 96;
      GetScreenResolution(&sx, &sy);
      if (sx > 0 && pixelsPerInch > sx)
        width = std::max<std::int32_t>(width, static_cast<std::int32_t>(std::lround(width * pixelsPerInch / sx)));
    }
    // The outline's right and bottom lines lie on the frame's last edge. Clipped to the
    // frame (or just beyond it), a printer's surface rounds the clip to its own units and
    // its renderer moves a thin line onto a whole pixel: the two lines fell outside and
    // showed faint or not at all. The outline is clipped by the page alone.
    SetClipRect(target, &clip);
    // Four bars inside the frame, the width of the line: each side covers whole pixels of
    // its own, where a line stroked along the edge lies half on either side of it.
    const FwPen none{1, 1, 0, 0};
    const FwBrush solid{2, pen.color};
    SetPen(target, &none);
    SetBrush(target, &solid);
    const std::int32_t across = std::min(width, std::max<std::int32_t>(1, (device.x2 - device.x1 + 1) / 2));
    const std::int32_t down = std::min(width, std::max<std::int32_t>(1, (device.y2 - device.y1 + 1) / 2));
    const IntRect bars[4] = {{device.x1, device.y1, device.x2, device.y1 + down},
                             {device.x1, device.y2 - down, device.x2, device.y2},
                             {device.x1, device.y1, device.x1 + across, device.y2},
                             {device.x2 - across, device.y1, device.x2, device.y2}};
    for (const IntRect &bar : bars) DrawIntRect(target, &bar);
  }
  SetClipState(target, &saved);
  if (screen && contents) l->drawnFrames.push_back(static_cast<std::int32_t>(o->rowId));
}

namespace {
// The rows of the layout's frames that show the window of this key.
std::vector<std::int32_t> FrameRowsOfWindow(LayoutRecord *l, std::uint32_t key) {
  std::vector<std::int32_t> rows;
  RowCursor cursor;
  if (RowCursorOpen(&cursor, l->table)) {
    ObjectHandle handle = nullptr;
    ObjectRecord *o = nullptr;
    if (NewObject(&handle, &o, kObjPoint, 0)) {
      while (RowCursorNext(&cursor, 1, o))
        if (o->type == kObjFrame && o->u.frame.frameWindow == key) rows.push_back(static_cast<std::int32_t>(o->rowId));
      FreeObject(&handle);
    }
    RowCursorClose(&cursor);
  }
  return rows;
}
}  // namespace

int CountFramesOfWindow(LayoutRecord *l, FwObject window) {
  if (!l || !l->table || !window) return 0;
  return static_cast<int>(FrameRowsOfWindow(l, FrameWindowKey(window)).size());
}

int ClearFramesOfWindow(FwObject layoutWindow, LayoutRecord *l, FwObject closing) {
  if (!l || !l->table || !closing) return 0;
  const std::vector<std::int32_t> rows = FrameRowsOfWindow(l, FrameWindowKey(closing));
  int cleared = 0;
  for (std::int32_t row : rows) {
    ObjectHandle handle = nullptr;
    ObjectRecord *o = nullptr;
    if (!NewObject(&handle, &o, kObjPoint, 0)) break;
    RowCursor one;
    if (RowCursorOpen(&one, l->table)) {
      if (RowCursorReadRow(&one, static_cast<std::uint32_t>(row), 1, o)) {
        RowCursorClose(&one);
        o->u.frame.frameWindow = 0;
        o->u.frame.frameValue513 = 0;
        if (StoreRowObject(l->table, row, o, 0, nullptr, 0)) ++cleared;
        else ClearErrors();
      } else {
        RowCursorClose(&one);
      }
    }
    FreeObject(&handle);
  }
  // The frames emptied because their window went, not by an edit of the user's: the
  // undo of the layout's last edit would now take them back to a window that is gone
  // (and what it records of them has joined that edit), so it is given up.
  if (TableStorage *storage = GetTableSourceRecord(l->table); cleared && storage) EndTableOperationStatus(storage);
  (void)layoutWindow;
  return cleared;
}

namespace {

// What the frames of a layout show: a window by its key, and the theme legends of maps and
// graphs (a frame of a legend window, or one of a map or graph marked as its legend).
struct FramedSet {
  std::vector<std::uint32_t> windows, legendsOf;
  bool Shows(FwObject w) const { return std::find(windows.begin(), windows.end(), FrameWindowKey(w)) != windows.end(); }
  bool ShowsLegendOf(FwObject w, FwObject legend) const {
    return (legend && Shows(legend)) ||
           std::find(legendsOf.begin(), legendsOf.end(), FrameWindowKey(w)) != legendsOf.end();
  }
};

FramedSet FramesOf(LayoutRecord *l) {
  FramedSet set;
  RowCursor cursor;
  if (!l->table || !RowCursorOpen(&cursor, l->table)) return set;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (NewObject(&handle, &o, kObjPoint, 0)) {
    while (RowCursorNext(&cursor, 1, o)) {
      if (o->type != kObjFrame || !o->u.frame.frameWindow) continue;
      int type = 0;
      FindFramedWindow(o->u.frame.frameWindow, &type);
      if (type != kWinThemeLegend && o->u.frame.frameValue513 == kWinThemeLegend)
        set.legendsOf.push_back(o->u.frame.frameWindow);
      else
        set.windows.push_back(o->u.frame.frameWindow);
    }
    FreeObject(&handle);
  }
  RowCursorClose(&cursor);
  return set;
}

}  // namespace

int ChooseNewFrameContent(FwObject window, LayoutRecord *l, ObjectRecord *frame) {
  if (!l || !frame) return 0;
  frame->pen = PenStyle{1, 2, 0, 0x000000};
  frame->brush = BrushStyle{2, 0xFFFFFF, 0xFFFFFF, 0};
  frame->u.frame.frameFlags |= 1u;   // FillFrame on
  frame->u.frame.frameWindow = 0;
  frame->u.frame.frameValue513 = 0;
  const FramedSet framed = FramesOf(l);
  // The most wanted window: the legend of a framed map whose legend no frame shows, then a
  // map no frame shows, the legend of a framed graph, a graph no frame shows; failing
  // those a map, graph or browser no frame shows, or else the first of them.
  int level = 0, counted = 0;
  FwObject chosen = 0;
  int chosenType = 0;
  auto choose = [&](FwObject w, int type, int at) {
    chosen = w;
    chosenType = type;
    level = at;
  };
  WindowCursor windows;
  while (AppWindowRecord *r = NextWindowRecord(&windows)) {
    if (r->closing) continue;
    if (r->type == kWinMap || r->type == kWinGraph) {
      const bool map = r->type == kWinMap;
      const FwObject legend = LegendWindowOf(r->window);
      if (level < (map ? 6 : 4) && legend && framed.Shows(r->window) && !framed.ShowsLegendOf(r->window, legend))
        choose(legend, kWinThemeLegend, map ? 6 : 4);
      else if ((map ? level <= 4 : level < 3) && !framed.Shows(r->window))
        choose(r->window, r->type, map ? 5 : 3);
    } else if (r->type != kWinBrowser) {
      continue;
    }
    ++counted;
    if (level == 0) choose(r->window, r->type, 1);
    else if (level == 1 && !framed.Shows(r->window)) choose(r->window, r->type, 2);
  }
  if (chosen) {
    frame->u.frame.frameWindow = FrameWindowKey(chosen);
    frame->u.frame.frameValue513 = static_cast<std::uint32_t>(chosenType);
  }
  if (counted == 0 && level == 0) {
    // No window to offer: the empty frame is placed as drawn.
    const int ok = StoreRowObject(l->table, 0, frame, 1, nullptr, 0);
    if (ok) MarkLayoutChanged(l);
    RedrawLayout(window);
    return ok;
  }
  // The user confirms (or changes) the window, place and size in the frame's dialog; Cancel
  // makes no frame.
  return ShowNewLayoutObjectInfo(window, frame);
}

}  // namespace cv
