// The mouse tools in a layout window. The select tool picks the object under the pointer
// (Shift adds or takes it away), drags the selection to move it, drags a corner handle of
// one selected object to size it, and drags a box over empty page to select what lies in
// it. The drawing tools (line, rectangle, rounded rectangle, ellipse, frame) make a new
// object of the Layout table from the press to the release, in the current styles; a
// frame is offered the window most worth framing in its dialog. The text tool types a text at a click. The zoom tools zoom about a click or
// to a dragged box, and the grabber moves the page. Tools a layout does not take act as
// the select tool. Positions are the window's client pixels, turned into the page's
// twips through the layout's view.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "coordsys/coordsys.h"
#include "windows/layout/layout_window.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "windows/map/object_info_dialog.h"
#include "object_handle.h"
#include "objects/object_operations.h"
#include "objects/object_record.h"
#include "queries/queries.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr int kDragThreshold = 3;   // pixels a press moves before it is a drag
constexpr int kHandleReach = kLayoutHandleHalf + 1;   // pixels around a corner handle that take a press
constexpr int kToolFrame = 13;   // the tool of command 1719

enum class Gesture { None, Pick, Move, Resize, Marquee, Draw, Zoom, Pan };

struct ToolState {
  FwObject window = 0;
  Gesture gesture = Gesture::None;
  int tool = 0;
  IntPoint press{}, last{};
  bool dragging = false;
  bool shift = false;
  std::int32_t row = 0;     // the object picked or sized
  int corner = 0;           // 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left
  IntRect startRect{};      // the sized object's rectangle, twips
};

ToolState g_tool;

// The layout takes the commands 1701..1703, 1705, 1706, 1709..1722, 1733 and 1737.
bool LayoutTakesCommand(unsigned command) {
  return command == 1701 || command == 1702 || command == 1703 || command == 1705 || command == 1706 ||
         (command >= 1709 && command <= 1722) || command == 1733 || command == 1737;
}

// The tool the layout serves for the current tool (the select tool for any other).
int ServedTool(int tool) {
  if (!LayoutTakesCommand(ToolToCommand(tool))) return kToolSelect;
  switch (tool) {
    case kToolSelect: case kToolMarqueeSelect: case kToolLine: case kToolRect: case kToolRoundRect:
    case kToolEllipse: case kToolZoomIn: case kToolZoomOut: case kToolPan: case kToolFrame: case kToolText:
      return tool;
    default:
      return kToolSelect;
  }
}

struct PageMap {
  IntRect area;
  DblRect view;
  double InchesX(int px) const {
    return view.x1 + (px - area.x1) * (view.x2 - view.x1) / std::max(1, area.x2 - area.x1);
  }
  double InchesY(int py) const {
    return view.y1 + (py - area.y1) * (view.y2 - view.y1) / std::max(1, area.y2 - area.y1);
  }
  std::int32_t TwipsX(int px) const { return static_cast<std::int32_t>(std::lround(InchesX(px) * kTwipsPerInch)); }
  std::int32_t TwipsY(int py) const { return static_cast<std::int32_t>(std::lround(InchesY(py) * kTwipsPerInch)); }
  int PixelX(double twips) const {
    return static_cast<int>(std::lround(area.x1 + (twips / kTwipsPerInch - view.x1) * (area.x2 - area.x1) /
                                                     std::max(1e-12, view.x2 - view.x1)));
  }
  int PixelY(double twips) const {
    return static_cast<int>(std::lround(area.y1 + (twips / kTwipsPerInch - view.y1) * (area.y2 - area.y1) /
                                                     std::max(1e-12, view.y2 - view.y1)));
  }
  // Twips per pixel, for the reach of a press.
  double TwipsPerPixel() const {
    return (view.x2 - view.x1) * kTwipsPerInch / std::max(1, area.x2 - area.x1);
  }
};

PageMap MapOf(FwObject window, const LayoutRecord *l) { return PageMap{LayoutViewArea(window, l), l->view}; }

IntRect Normal(const IntRect &r) {
  return IntRect{std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
}

struct RowRect {
  std::int32_t row = 0;
  IntRect rect{};
};

std::vector<RowRect> ObjectRects(const LayoutRecord *l) {
  std::vector<RowRect> out;
  RowCursor cursor;
  if (!l->table || !RowCursorOpen(&cursor, l->table)) return out;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (NewObject(&handle, &o, kObjPoint, 0)) {
    while (RowCursorNext(&cursor, 0, o)) out.push_back({static_cast<std::int32_t>(o->rowId), Normal(o->mbr)});
    FreeObject(&handle);
  }
  RowCursorClose(&cursor);
  return out;
}

// The frontmost object whose rectangle, widened by a few pixels, holds the point.
std::int32_t ObjectAt(const LayoutRecord *l, const PageMap &m, IntPoint p) {
  const double reach = kDragThreshold * m.TwipsPerPixel();
  const double x = m.InchesX(p.x) * kTwipsPerInch, y = m.InchesY(p.y) * kTwipsPerInch;
  std::int32_t found = 0;
  for (const RowRect &r : ObjectRects(l))
    if (x >= r.rect.x1 - reach && x <= r.rect.x2 + reach && y >= r.rect.y1 - reach && y <= r.rect.y2 + reach)
      found = r.row;   // later rows are drawn over earlier ones
  return found;
}

bool ReadObject(const LayoutRecord *l, std::int32_t row, ObjectHandle *handle) {
  *handle = nullptr;
  RowCursor cursor;
  if (!RowCursorOpen(&cursor, l->table)) return false;
  ObjectRecord *o = nullptr;
  bool ok = NewObject(handle, &o, kObjPoint, 0) && RowCursorReadRow(&cursor, static_cast<std::uint32_t>(row), 1, o);
  RowCursorClose(&cursor);
  if (!ok && *handle) FreeObject(handle);
  return ok;
}

// The one selected object's corner under the point (0..3), or -1.
int HandleAt(const LayoutRecord *l, const PageMap &m, IntPoint p, std::int32_t *row, IntRect *rect) {
  const std::vector<std::int32_t> selected = SelectedLayoutRows(l);
  if (selected.size() != 1) return -1;
  for (const RowRect &r : ObjectRects(l)) {
    if (r.row != selected[0]) continue;
    const int xs[4] = {m.PixelX(r.rect.x1), m.PixelX(r.rect.x2), m.PixelX(r.rect.x2), m.PixelX(r.rect.x1)};
    const int ys[4] = {m.PixelY(r.rect.y1), m.PixelY(r.rect.y1), m.PixelY(r.rect.y2), m.PixelY(r.rect.y2)};
    for (int k = 0; k < 4; ++k) {
      if (std::abs(p.x - xs[k]) <= kHandleReach && std::abs(p.y - ys[k]) <= kHandleReach) {
        *row = r.row;
        *rect = r.rect;
        return k;
      }
    }
  }
  return -1;
}

void SelectOnly(LayoutRecord *l, std::int32_t row) {
  ClearSelection();
  if (row > 0) SelectRow(l->table, row, 1);
}

// Moves (or sizes: from -> to) the object of a row and stores it back; first: the store
// that starts the user's undo step.
int ReshapeRow(LayoutRecord *l, std::int32_t row, const IntRect &from, const IntRect &to, bool first) {
  ObjectHandle handle = nullptr;
  if (!ReadObject(l, row, &handle)) return 0;
  ObjectRecord *o = LockObject(handle);
  if (from.x2 - from.x1 == to.x2 - to.x1 && from.y2 - from.y1 == to.y2 - to.y1) {
    OffsetObject(o, to.x1 - from.x1, to.y1 - from.y1);
  } else {
    // A side of no extent (a level line) keeps it.
    IntRect a = from, b = to;
    if (a.x2 == a.x1) { a.x2 = a.x1 + 1; b.x2 = b.x1 + 1; }
    if (a.y2 == a.y1) { a.y2 = a.y1 + 1; b.y2 = b.y1 + 1; }
    CoordTransform t;
    InitRectMappingTransform(&t, &a, &b);
    TransformObject(o, &t);
  }
  const int ok = StoreRowObject(l->table, row, o, first ? 1 : 0, nullptr, 0);
  UnlockObject(handle);
  FreeObject(&handle);
  return ok;
}

int MoveSelection(LayoutRecord *l, std::int32_t dx, std::int32_t dy) {
  if (dx == 0 && dy == 0) return 1;
  int ok = 1;
  bool first = true;
  for (const RowRect &r : ObjectRects(l)) {
    if (!ok) break;
    if (!IsRowSelected(l->table, r.row)) continue;
    IntRect to = r.rect;
    to.x1 += dx; to.x2 += dx; to.y1 += dy; to.y2 += dy;
    ok = ReshapeRow(l, r.row, r.rect, to, first);
    first = false;
  }
  MarkLayoutChanged(l);
  return ok;
}

void SelectInBox(LayoutRecord *l, const IntRect &box, bool add) {
  if (!add) ClearSelection();
  for (const RowRect &r : ObjectRects(l))
    if (r.rect.x1 >= box.x1 && r.rect.x2 <= box.x2 && r.rect.y1 >= box.y1 && r.rect.y2 <= box.y2)
      SelectRow(l->table, r.row, 1);
}

int DrawNewObject(FwObject window, LayoutRecord *l, int tool, const IntRect &box, IntPoint a, IntPoint b) {
  const StyleSet *styles = GetCurrentStyles();
  const int type = tool == kToolLine ? kObjLine : tool == kToolRect ? kObjRect : tool == kToolRoundRect ? kObjRoundrect
                   : tool == kToolEllipse ? kObjEllipse : kObjFrame;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&handle, &o, type, 0)) return 0;
  SetObjectType(o, type);
  o->mbr = box;
  if (type == kObjLine) {
    o->u.line = LineTail{a.x, a.y, b.x, b.y};
    if (styles) o->pen = styles->linePen;
  } else if (type == kObjFrame) {
    // The frame's window is chosen, and confirmed in its dialog, before it is stored.
    const int ok = ChooseNewFrameContent(window, l, o);
    FreeObject(&handle);
    return ok;
  } else {
    if (styles) {
      o->pen = styles->borderPen;
      o->brush = styles->brush;
    }
    if (type == kObjRoundrect) {
      // Corners rounded by an eighth of an inch, or less on a small box.
      const std::int32_t side = std::min(box.x2 - box.x1, box.y2 - box.y1);
      o->u.roundrect.cornerWidth = o->u.roundrect.cornerHeight = std::min<std::int32_t>(180, side / 2);
    }
  }
  const int ok = StoreRowObject(l->table, 0, o, 1, nullptr, 0);
  FreeObject(&handle);
  if (ok) MarkLayoutChanged(l);
  RedrawLayout(window);
  return ok;
}

void Reset() { g_tool = ToolState{}; }

int OnPress(FwObject window, LayoutRecord *l, int tool, const WindowEvent *event) {
  const IntPoint p = ToolEventPoint(event);
  const IntRect area = LayoutViewArea(window, l);
  // A press on the rulers or outside the page's view is not the tool's.
  if (p.x < area.x1 || p.y < area.y1 || p.x >= area.x2 || p.y >= area.y2) return 1;
  Reset();
  g_tool.window = window;
  g_tool.tool = tool;
  g_tool.press = g_tool.last = p;
  g_tool.shift = event->shift != 0;
  const PageMap m = MapOf(window, l);
  switch (tool) {
    case kToolSelect: {
      if (!g_tool.shift && HandleAt(l, m, p, &g_tool.row, &g_tool.startRect) >= 0) {
        g_tool.corner = HandleAt(l, m, p, &g_tool.row, &g_tool.startRect);
        g_tool.gesture = Gesture::Resize;
        return 1;
      }
      const std::int32_t row = ObjectAt(l, m, p);
      g_tool.row = row;
      if (row == 0) {
        g_tool.gesture = Gesture::Marquee;
        return 1;
      }
      if (g_tool.shift) {
        SelectRow(l->table, row, IsRowSelected(l->table, row) ? 0 : 1);
        g_tool.gesture = Gesture::Pick;
      } else {
        if (!IsRowSelected(l->table, row)) SelectOnly(l, row);
        g_tool.gesture = Gesture::Move;
      }
      RedrawLayout(window);
      return 1;
    }
    case kToolText:
      // The keys type a text from here; another click or tool stores it.
      StartTextTyping(window, p);
      return 1;
    case kToolMarqueeSelect: g_tool.gesture = Gesture::Marquee; return 1;
    case kToolZoomIn: case kToolZoomOut: g_tool.gesture = Gesture::Zoom; return 1;
    case kToolPan: g_tool.gesture = Gesture::Pan; return 1;
    default: g_tool.gesture = Gesture::Draw; return 1;
  }
}

int OnRelease(FwObject window, LayoutRecord *l, const WindowEvent *event) {
  if (g_tool.window != window || g_tool.gesture == Gesture::None) return 1;
  const ToolState s = g_tool;
  Reset();
  IntPoint p = ToolEventPoint(event);
  const bool drag = s.dragging || std::abs(p.x - s.press.x) > kDragThreshold || std::abs(p.y - s.press.y) > kDragThreshold;
  const PageMap m = MapOf(window, l);
  const IntPoint a{m.TwipsX(s.press.x), m.TwipsY(s.press.y)}, b{m.TwipsX(p.x), m.TwipsY(p.y)};
  const IntRect box = Normal(IntRect{a.x, a.y, b.x, b.y});
  switch (s.gesture) {
    case Gesture::Move:
      if (drag) return MoveSelection(l, b.x - a.x, b.y - a.y);
      return 1;
    case Gesture::Resize: {
      if (!drag) return 1;
      IntRect to = s.startRect;
      const std::int32_t dx = b.x - a.x, dy = b.y - a.y;
      if (s.corner == 0 || s.corner == 3) to.x1 += dx; else to.x2 += dx;
      if (s.corner == 0 || s.corner == 1) to.y1 += dy; else to.y2 += dy;
      const int ok = ReshapeRow(l, s.row, s.startRect, Normal(to), true);
      MarkLayoutChanged(l);
      return ok;
    }
    case Gesture::Marquee:
      if (drag) SelectInBox(l, box, s.shift);
      else if (!s.shift) ClearSelection();
      RedrawLayout(window);
      return 1;
    case Gesture::Draw:
      // A click draws nothing: a shape needs a size.
      if (!drag) return 1;
      return DrawNewObject(window, l, s.tool, box, a, b);
    case Gesture::Zoom: {
      const bool in = s.tool == kToolZoomIn;
      const DblPoint at{m.InchesX(p.x), m.InchesY(p.y)};
      if (!drag) {
        SetLayoutViewCentre(window, l, at, l->zoom * (in ? 2.0 : 0.5), true, true);
        return 1;
      }
      const IntRect px = Normal(IntRect{s.press.x, s.press.y, p.x, p.y});
      const DblRect world{m.InchesX(px.x1), m.InchesY(px.y1), m.InchesX(px.x2), m.InchesY(px.y2)};
      if (in) {
        SetLayoutViewRect(window, l, world, true, true);
        return 1;
      }
      // Zooming out, the whole view now shown is mapped into the dragged box.
      const double factor = static_cast<double>(px.x2 - px.x1) / std::max(1, m.area.x2 - m.area.x1);
      const double newZoom = l->zoom * factor;
      const double perPixel = (l->view.x2 - l->view.x1) / std::max(1, px.x2 - px.x1);
      const double perPixelY = (l->view.y2 - l->view.y1) / std::max(1, px.y2 - px.y1);
      const DblPoint centre{l->view.x1 - (px.x1 - m.area.x1) * perPixel + (m.area.x2 - m.area.x1) * perPixel / 2,
                            l->view.y1 - (px.y1 - m.area.y1) * perPixelY + (m.area.y2 - m.area.y1) * perPixelY / 2};
      SetLayoutViewCentre(window, l, centre, newZoom, true, true);
      return 1;
    }
    case Gesture::Pan: {
      if (!drag) return 1;
      const double dx = m.InchesX(p.x) - m.InchesX(s.press.x), dy = m.InchesY(p.y) - m.InchesY(s.press.y);
      const DblPoint centre{(l->view.x1 + l->view.x2) / 2 - dx, (l->view.y1 + l->view.y2) / 2 - dy};
      SetLayoutViewCentre(window, l, centre, l->zoom, true, true);
      return 1;
    }
    default:
      return 1;
  }
}

}  // namespace

int IsLayoutToolAllowed(int tool) { return LayoutTakesCommand(ToolToCommand(tool)) ? 1 : 0; }

int LayoutServesToolCommand(unsigned command) {
  const int tool = CommandToTool(command);
  return tool != kToolNone && LayoutTakesCommand(command) && ServedTool(tool) == tool ? 1 : 0;
}

int HandleLayoutMouse(FwObject window, LayoutRecord *l, WindowEvent *event) {
  if (!l || !event) return 0;
  switch (event->code) {
    case kEvMouseDown:
      // The right button opens the shortcut menu; neither it nor the middle one is a
      // tool's.
      if (event->button == 1 && GetWindowRegistryHooks().showShortcutMenu) {
        GetWindowRegistryHooks().showShortcutMenu(window);
        return 1;
      }
      if (event->button != 0) return 1;
      return OnPress(window, l, ServedTool(GetCurrentMapTool()), event);
    case kEvMouseMove:
      if (g_tool.window == window && g_tool.gesture != Gesture::None) {
        const IntPoint p = ToolEventPoint(event);
        if (std::abs(p.x - g_tool.press.x) > kDragThreshold || std::abs(p.y - g_tool.press.y) > kDragThreshold)
          g_tool.dragging = true;
        g_tool.last = p;
      }
      return 1;
    case kEvMouseUp:
      if (event->button != 0) return 1;
      return OnRelease(window, l, event);
    case kEvDoubleClick: {
      // A double click on an object with the select tool opens its dialog (a frame's
      // window, position and size), as in a map; elsewhere it is a press.
      if (event->button != 0) return 1;
      const int tool = ServedTool(GetCurrentMapTool());
      const IntPoint p = ToolEventPoint(event);
      const IntRect area = LayoutViewArea(window, l);
      if (tool != kToolSelect || p.x < area.x1 || p.y < area.y1 || p.x >= area.x2 || p.y >= area.y2)
        return OnPress(window, l, tool, event);
      const std::int32_t row = ObjectAt(l, MapOf(window, l), p);
      Reset();
      if (row <= 0) return 1;
      SelectOnly(l, row);
      RedrawLayout(window);
      ShowSelectedLayoutObjectInfo(window);
      return 1;
    }
    case kEvRepeatTool:
      // The gesture in progress is dropped (Esc, the window going to the back).
      if (g_tool.window == window) Reset();
      return 1;
    default:
      return 1;
  }
}

void ForgetLayoutTool(FwObject window) {
  if (g_tool.window == window) Reset();
}

}  // namespace cv
