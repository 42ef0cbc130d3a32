// Drawing a layout: the page (the layout's outer margins grey, the printable area white,
// the desk around it dark), the page breaks, then the objects of the Layout table in row
// order (the first row at the back), frames through their windows' own drawing, and on
// the screen the selected objects marked over everything: a dotted box around each with
// a black handle at each corner (a line's handles at its ends), where the select tool
// takes a press to size it. The window's picture adds the rulers along its top and left
// edges.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "coordsys/display_transform.h"
#include "render/fonts.h"
#include "windows/layout/layout_window.h"
#include "windows/map/map_tools.h"
#include "render/object_drawing.h"
#include "object_handle.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/text.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"
#include "render/style_clause.h"
#include "dialogs/window_painting.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// Twips of the layout to pixels of the device rectangle showing the view.
struct PageMapping {
  // The origin pair is where the layout's top left corner lands, which may be outside the device
  // rectangle once the view is scrolled; the scales are pixels per inch. With ox 20 and sx 96, 720
  // twips is half an inch and maps to 20 + 48 = 68.
  double ox, oy, sx, sy;  // device = o + inches * s
  std::int32_t X(double twips) const { return static_cast<std::int32_t>(std::lround(ox + twips / kTwipsPerInch * sx)); }
  std::int32_t Y(double twips) const { return static_cast<std::int32_t>(std::lround(oy + twips / kTwipsPerInch * sy)); }
};

// The view is in inches. A device from 20 to 980 showing inches 1 to 11 gives sx = 96 and ox = 20
// - 96 = -76, so inch 1 lands on pixel 20. The floor of 1e-9 keeps the division finite for an
// empty or inverted view.
PageMapping MakeMapping(const IntRect &device, const DblRect &view) {
  PageMapping m{};
  const double vw = std::max(1e-9, view.x2 - view.x1), vh = std::max(1e-9, view.y2 - view.y1);
  m.sx = (device.x2 - device.x1) / vw;
  m.sy = (device.y2 - device.y1) / vh;
  m.ox = device.x1 - view.x1 * m.sx;
  m.oy = device.y1 - view.y1 * m.sy;
  return m;
}

// Empty and inverted rectangles draw nothing, so callers can pass computed ones unchecked. The pen
// and brush stay changed afterwards, so a caller that draws lines next must set its own pen first.
void FillPageRect(FwObject target, const IntRect &r, std::uint32_t colour) {
  if (r.x2 <= r.x1 || r.y2 <= r.y1) return;
  const FwPen none{1, 1, 0, 0};
  const FwBrush brush{2, colour};
  SetPen(target, &none);
  SetBrush(target, &brush);
  DrawIntRect(target, &r);
}

// The fills are layered from the outside in, each covering the middle of the one before, so their
// order matters. In the other modes the whole device rectangle is plain white, with neither desk
// nor margins.
void DrawPageBackground(FwObject target, const LayoutRecord *l, const PageMapping &m, const IntRect &device,
                        int mode) {
  const LayoutPageMetrics &p = l->page;
  const IntRect page{m.X(0), m.Y(0), m.X(l->width), m.Y(l->height)};
  if (mode != kLayoutDrawScreen) {
    FillPageRect(target, device, 0xFFFFFF);
    return;
  }
  FillPageRect(target, device, 0x404040);
  FillPageRect(target, page, 0xC0C0C0);
  // What one page has left after its left margin and printable width: 12240 - 11520 - 360 = 360
  // twips. It is then taken off the full layout width, so a layout of several pages has grey only
  // at its outer edges.
  const std::int32_t rightMargin = p.pageWidth - p.printableWidth - p.leftMargin;
  const std::int32_t bottomMargin = p.pageHeight - p.printableHeight - p.topMargin;
  const IntRect printable{m.X(p.leftMargin), m.Y(p.topMargin), m.X(l->width - rightMargin),
                          m.Y(l->height - bottomMargin)};
  FillPageRect(target, printable, 0xFFFFFF);
}

void DrawPageBreaks(FwObject target, const LayoutRecord *l, const PageMapping &m) {
  if (!l->pageBreaks) return;
  const LayoutPageMetrics &p = l->page;
  if (p.printableWidth <= 0 || p.printableHeight <= 0) return;
  const FwPen pen{1, 9, 0, 0x000000};
  SetPen(target, &pen);
  const std::int32_t rightMargin = p.pageWidth - p.printableWidth - p.leftMargin;
  const std::int32_t bottomMargin = p.pageHeight - p.printableHeight - p.topMargin;
  // Breaks fall at whole printable widths past the left margin, starting after the first page:
  // with a margin of 360 and a width of 11520, at 11880 and then 23400. The product is taken in 64
  // bits so that it can't overflow.
  for (std::int32_t k = 1; k < l->pagesAcross; ++k) {
    const std::int64_t x = p.leftMargin + static_cast<std::int64_t>(k) * p.printableWidth;
    // A break on or beyond the right edge of the printable area divides nothing, and later ones
    // lie further right still, so the loop ends.
    if (x + rightMargin >= l->width) break;
    DrawLine(target, m.X(static_cast<double>(x)), m.Y(0), m.X(static_cast<double>(x)), m.Y(l->height));
  }
  for (std::int32_t k = 1; k < l->pagesDown; ++k) {
    const std::int64_t y = p.topMargin + static_cast<std::int64_t>(k) * p.printableHeight;
    if (y + bottomMargin >= l->height) break;
    DrawLine(target, m.X(0), m.Y(static_cast<double>(y)), m.X(l->width), m.Y(static_cast<double>(y)));
  }
}

// Starting from the initial styles gives the whole set defined values before the object's own
// pens, brush, symbol and font are read over them.
StyleSet ObjectStyles(const ObjectRecord *o) {
  StyleSet styles = InitialStyles();
  GetObjectLinePen(o, &styles.linePen);
  GetObjectBorderPen(o, &styles.borderPen);
  GetObjectBrush(o, &styles.brush);
  GetObjectSymbol(o, &styles.symbol);
  GetObjectFont(o, &styles.font);
  return styles;
}

// The height is fixed and takes no account of the zoom, so ruler labels keep their size while
// their spacing changes.
void SelectRulerFont(FwObject target) {
  FwLogFont font{};
  font.height = -11;
  font.weight = 400;
  std::strcpy(font.faceName, "DejaVu Sans");
  SelectWinFont(target, &font, 0x000000, 0xFFFFFF, 0);
}

// Splits one labelled interval and calls itself on each part with marks 4 pixels shorter, which
// also bounds the recursion. For a step of 10 and an increment of 5, length 12 marks the halves,
// length 8 splits each five into single units, and length 4 uses the minor divisions of one unit.
void DrawTicks(FwObject target, const LayoutRecord *l, bool horizontal, int x, int y, int length,
               double spacing, int step) {
  int divisions = 0, next = 1;
  if (step > 1) {
    divisions = l->labelStepIncrement > 0 ? step / l->labelStepIncrement : step;
    // A step equal to the increment gives a quotient of 1, which would mark nothing, so it is
    // split into single units instead.
    if (divisions < 2) divisions = step;
    next = divisions > 0 ? step / divisions : 1;
  } else {
    divisions = l->minorDivisions;
    next = 1;
  }
  if (divisions < 1 || length < 4) return;
  const double sub = spacing / divisions;
  // Marks less than 3 pixels apart would run together; stopping here leaves out all the finer
  // levels as well.
  if (sub < 3) return;
  // Part 0 gets no mark because a longer line already stands at its start, but it still needs its
  // own finer marks. Each position is worked out from the full spacing, so truncation doesn't add
  // up along the interval.
  for (int i = 0; i < divisions; ++i) {
    const int at = static_cast<int>(i * spacing / divisions);
    if (i > 0) {
      if (horizontal) DrawLine(target, x + at, y - length, x + at, y);
      else DrawLine(target, x - length, y + at, x, y + at);
    }
    DrawTicks(target, l, horizontal, horizontal ? x + at : x, horizontal ? y : y + at, length - 4, sub, next);
  }
}

// The marks of the selected objects (rectangles in twips; a line's ends as its corners).
struct SelectionMark {
  IntRect box;
  bool line = false;
  IntPoint a{}, b{};
};

// Handles are sized in device pixels after mapping, so they stay the same size at every zoom. The
// caller's drawing tools are saved first and put back at the end, because each mark switches pen
// and brush.
void DrawSelectionMarks(FwObject target, const std::vector<SelectionMark> &marks, const PageMapping &m) {
  if (marks.empty()) return;
  FwDrawTools saved{};
  GetDrawTools(target, &saved);
  const FwPen dotted{1, 3, 0, 0x000000};
  const FwPen none{1, 1, 0, 0};
  const FwBrush hollow{1, 0xFFFFFF};
  const FwBrush black{2, 0x000000};
  auto square = [&](std::int32_t x, std::int32_t y) {
    // The extra 1 centres the square on its point: a half size of 3 would span x - 3 to x + 4, 7
    // pixels wide.
    const IntRect r{x - kLayoutHandleHalf, y - kLayoutHandleHalf, x + kLayoutHandleHalf + 1, y + kLayoutHandleHalf + 1};
    DrawIntRect(target, &r);
  };
  for (const SelectionMark &k : marks) {
    if (k.line) {
      SetPen(target, &none);
      SetBrush(target, &black);
      square(m.X(k.a.x), m.Y(k.a.y));
      square(m.X(k.b.x), m.Y(k.b.y));
      continue;
    }
    const IntRect r{m.X(k.box.x1), m.Y(k.box.y1), m.X(k.box.x2), m.Y(k.box.y2)};
    SetPen(target, &dotted);
    SetBrush(target, &hollow);
    const IntRect outline{r.x1, r.y1, r.x2 + 1, r.y2 + 1};
    DrawIntRect(target, &outline);
    SetPen(target, &none);
    SetBrush(target, &black);
    square(r.x1, r.y1);
    square(r.x2, r.y1);
    square(r.x2, r.y2);
    square(r.x1, r.y2);
  }
  SetDrawTools(target, &saved);
}

}  // namespace

// Finds a step whose labels are at least 20 pixels apart, trying 1, then the increment, then its
// multiples. At 2 pixels per unit and an increment of 5, it passes 1 (2 pixels) and 5 (10 pixels)
// and returns 10. The first test is written negated so that NaN is turned away along with zero and
// negative scales.
int RulerLabelStep(double pixelsPerUnit, int increment) {
  if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) return 1;
  if (increment < 1) increment = 1;
  long s = 1;
  while (std::lround(s * pixelsPerUnit) < 20 && s < 100000000) s = s == 1 ? increment : s + increment;
  return static_cast<int>(s);
}

std::string RulerLabelText(long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", value);
  return text;
}

// Uses the same area and view as the screen drawing of the contents, so the labels line up with
// the objects below and beside them.
void DrawLayoutRulers(FwObject window, LayoutRecord *l, FwObject target) {
  if (!l || !l->ruler) return;
  int c[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, c);
  const IntRect area = LayoutViewArea(window, l);
  const PageMapping m = MakeMapping(area, l->view);
  FillPageRect(target, IntRect{c[0], c[1], c[2], c[1] + l->rulerHeight}, 0xFFFFFF);
  FillPageRect(target, IntRect{c[0], c[1], c[0] + l->rulerWidth, c[3]}, 0xFFFFFF);
  // A bar along each ruler's inner edge.
  FillPageRect(target, IntRect{c[0], c[1] + l->rulerHeight - 2, c[2], c[1] + l->rulerHeight}, 0x000000);
  FillPageRect(target, IntRect{c[0] + l->rulerWidth - 2, c[1], c[0] + l->rulerWidth, c[3]}, 0x000000);
  std::int16_t sx = 96, sy = 96;
  GetScreenResolution(&sx, &sy);
  const FwPen pen{1, 2, 0, 0x000000};
  SetPen(target, &pen);
  SelectRulerFont(target);
  int leading = 0, ascent = 9, descent = 3;
  GetWinFontMetrics(target, &leading, &ascent, &descent);
  FwClipState saved{};
  GetClipState(target, &saved);
  for (int horizontal = 1; horizontal >= 0; --horizontal) {
    // Pixels per paper unit: 1440 twips at 96 pixels per inch and a zoom of 0.5 give 48, enough
    // for a label on every unit.
    const double p = static_cast<double>(l->twipsPerPaperUnit) * (horizontal ? sx : sy) * l->zoom / kTwipsPerInch;
    const int step = RulerLabelStep(p, l->labelStepIncrement);
    const double spacing = step * p;
    // Also turns away a zero scale before the division by p further down.
    if (!(spacing >= 1)) continue;
    const double origin = horizontal ? m.ox : m.oy;
    // Each strip begins where the view area does, keeping labels out of the corner, and stops 2
    // pixels short to spare the black bar.
    const IntRect strip = horizontal ? IntRect{area.x1, c[1], c[2], c[1] + l->rulerHeight - 2}
                                     : IntRect{c[0], area.y1, c[0] + l->rulerWidth - 2, c[3]};
    SetClipRect(target, &strip);
    // Labels start at the first multiple of the step that lies inside the strip.
    long v = 0;
    // Measured in paper units from the layout's origin. If the strip starts at 23 and the step is
    // 10, labelling starts at 20, so the interval cut by the edge still gets its marks and the
    // clip trims the rest. When the origin is inside the strip this is negative and labels start
    // at 0.
    const double firstVisible = ((horizontal ? area.x1 : area.y1) - origin) / p;
    if (firstVisible > 0) v = static_cast<long>(std::floor(firstVisible / step)) * step;
    for (int guard = 0; guard < 100000; ++guard, v += step) {
      const int at = static_cast<int>(std::lround(origin + v * p));
      if (horizontal ? at >= strip.x2 : at >= strip.y2 + ascent) break;
      const std::string text = RulerLabelText(v);
      if (horizontal) {
        DrawLine(target, at, strip.y1, at, strip.y2);
        DrawWinText(target, at + 2, strip.y1 + 1, text.c_str(), static_cast<int>(text.size()));
        DrawTicks(target, l, true, at, strip.y2, 12, spacing, step);
      } else {
        DrawLine(target, strip.x1, at, strip.x2, at);
        DrawWinText(target, strip.x1 + 1, at + 1, text.c_str(), static_cast<int>(text.size()));
        DrawTicks(target, l, false, strip.x2, at, 12, spacing, step);
      }
    }
  }
  SetClipState(target, &saved);
  // Blanks the corner where the two bars cross. It has to follow the restored clip, since the last
  // strip's clip excludes part of the corner.
  FillPageRect(target, IntRect{c[0], c[1], c[0] + l->rulerWidth, c[1] + l->rulerHeight}, 0xFFFFFF);
}

// Returns 0 if there is nothing to draw on or the working object can't be made, otherwise 1, even
// for a layout with no table. The clip and the display scale are put back before the normal
// return.
int DrawLayoutContents(FwObject window, LayoutRecord *l, FwObject target, const IntRect &device,
                       const DblRect &view, int mode) {
  if (!l || !target || device.x2 <= device.x1 || device.y2 <= device.y1) return 0;
  const PageMapping m = MakeMapping(device, view);
  FwClipState saved{};
  GetClipState(target, &saved);
  SetClipRect(target, &device);
  DrawPageBackground(target, l, m, device, mode);
  if (mode == kLayoutDrawScreen) DrawPageBreaks(target, l, m);
  // A copy, because the next call adapts it to the device and view while the table's own system
  // must stay as the source of the transform.
  CoordSys display = l->tableCs;
  SetDisplayCoordSys(&display, &device, &view);
  DisplayContext ctx;
  InitCoordTransform(&ctx, &display, &l->tableCs);
  // Symbols, pen widths and fonts given in points follow the zoom on screen.
  const double keptScale = GetDisplayScale();
  if (mode == kLayoutDrawScreen) SetDisplayScale(l->zoom);
  // Only a screen drawing starts the list afresh; drawing in another mode leaves the screen's list
  // as it was.
  if (mode == kLayoutDrawScreen) l->drawnFrames.clear();
  RowCursor cursor;
  int ok = 1;
  std::vector<SelectionMark> marks;
  if (l->table && RowCursorOpen(&cursor, l->table)) {
    ObjectHandle handle = nullptr;
    ObjectRecord *o = nullptr;
    // One object is refilled for each row, so the selection marks copy its coordinates and don't
    // point into it.
    if (NewObject(&handle, &o, kObjPoint, 0)) {
      while (RowCursorNext(&cursor, 1, o)) {
        // Marks are only gathered here and drawn after the loop, otherwise later rows would cover
        // them.
        if (mode == kLayoutDrawScreen && IsRowSelected(l->table, static_cast<std::int32_t>(o->rowId))) {
          SelectionMark k;
          k.box = IntRect{std::min(o->mbr.x1, o->mbr.x2), std::min(o->mbr.y1, o->mbr.y2),
                          std::max(o->mbr.x1, o->mbr.x2), std::max(o->mbr.y1, o->mbr.y2)};
          if (o->type == kObjLine) {
            k.line = true;
            k.a = IntPoint{o->u.line.x1, o->u.line.y1};
            k.b = IntPoint{o->u.line.x2, o->u.line.y2};
          }
          marks.push_back(k);
        }
        if (o->type == kObjFrame) {
          const IntRect frame{m.X(std::min(o->mbr.x1, o->mbr.x2)), m.Y(std::min(o->mbr.y1, o->mbr.y2)),
                              m.X(std::max(o->mbr.x1, o->mbr.x2)), m.Y(std::max(o->mbr.y1, o->mbr.y2))};
          DrawLayoutFrame(window, l, target, o, frame, device, mode, m.sx);
          // Drawing a frame can involve another window's clip and scale, so both are set again
          // before the next row is drawn.
          SetClipRect(target, &device);
          if (mode == kLayoutDrawScreen) SetDisplayScale(l->zoom);
          continue;
        }
        const StyleSet styles = ObjectStyles(o);
        // The earlier alpha is kept for putting back after the object, with -1 meaning it was not
        // changed. Frames have already left the loop body, so this opacity is not applied to them
        // here.
        const int alpha = l->objectsAlpha < 255 ? SetDrawAlpha(target, l->objectsAlpha) : -1;
        DrawObject(target, o, &ctx, &styles, 0, 0, 0, 0);
        if (alpha >= 0) SetDrawAlpha(target, alpha);
      }
      FreeObject(&handle);
    } else {
      ok = 0;
    }
    RowCursorClose(&cursor);
  }
  SetClipRect(target, &device);
  DrawSelectionMarks(target, marks, m);
  SetDisplayScale(keptScale);
  FreeRegionScratch();
  FreeLineScratch();
  SetClipState(target, &saved);
  return ok;
}

// Composes the view offscreen in order: contents, text being typed, then rulers on top. Once
// drawing has begun, the function must reach the matching end call, so all the early returns come
// before that.
void RedrawLayout(FwObject window) {
  LayoutRecord *l = GetLayoutRecord(window);
  if (!l) return;
  if (!HasOffscreenBitmap(window)) CreateOffscreenBitmap(window, nullptr);
  FwObject target = GetOffscreenTarget(window);
  if (!target || !BeginOffscreenDraw(window, 0)) return;
  SetClipRect(target, nullptr);
  const IntRect area = LayoutViewArea(window, l);
  DrawLayoutContents(window, l, target, area, l->view, kLayoutDrawScreen);
  {
    FwClipState saved{};
    GetClipState(target, &saved);
    SetClipRect(target, &area);
    DrawTypedTextOver(window, target);   // the text being typed with the text tool
    SetClipState(target, &saved);
  }
  DrawLayoutRulers(window, l, target);
  SetClipRect(target, nullptr);
  EndOffscreenDraw(window, 1);
}

}  // namespace cv
