// Window painting helpers and text boxes.
#include "dialogs/window_painting.h"

#include <cmath>
#include <cstring>

#include "dialogs/dialog_controls.h"
#include "foundation/screen_metrics.h"
#include "foundation/mbstring.h"

namespace cv {

namespace {

// Paints window areas and text boxes by asking the installed hooks for a window's record and a
// drawing surface, and does nothing where a needed one is missing. RedrawWindowRect picks between
// backdrop, paint hook and plain fill. The scroll functions either paint the uncovered strips or
// hand the rectangle to the paint hook. The text half measures byte prefixes with two line
// cutters, and the drawing loops advance by the lengths these return, so counting and drawing
// break lines at the same places. The hooks and the colour depth are shared by the whole file and
// replaced through their setters.
WindowPaintHooks g_hooks;
std::uint32_t g_colorBits = 32;
constexpr int kAttrTransparent = 105;
constexpr int kAttrBrushPattern = 20030;
constexpr int kAttrBrushColour = 20031;
constexpr int kAttrBackColour = 20032;
constexpr int kMaxLineBytes = 254;

bool Info(FwObject window, WindowPaintInfo *info) {
  return g_hooks.getInfo && g_hooks.getInfo(window, info);
}

// The end hook runs only after the begin hook gave a surface. The colour is used as given, so
// callers resolve interface colours first.
void FillWindowRect(FwObject window, const int r[4], std::uint32_t colour) {
  if (!g_hooks.beginWindowDraw) return;
  DrawSurface *s = g_hooks.beginWindowDraw(window);
  if (!s) return;
  FillDrawRect(s, DrawRect{r[0], r[1], r[2], r[3]}, colour);
  if (g_hooks.endWindowDraw) g_hooks.endWindowDraw(window, s);
}

int LineHeight(const FontStyle *font, int *ascent) {
  int a = 0, d = 0, l = 0;
  GetFontMetricsOf(font, &a, &d, &l);
  if (ascent) *ascent = a;
  int h = a + d + l;
  // At least 1, because DrawTextInBox divides by the height and steps its loop with it.
  return h > 0 ? h : 1;
}

}  // namespace

void SetWindowPaintHooks(const WindowPaintHooks &hooks) { g_hooks = hooks; }

std::uint32_t GetScrollBarSize(int) { return kScrollBarThickness - 1; }

void GetScreenResolution(std::int16_t *horizontal, std::int16_t *vertical) {
  // A calibrated screen size stands for the screen's own.
  std::int32_t cx = 0, cy = 0;
  // Calibrated values win outright; the fallback to 96 below is then not reached.
  if (GetCalibratedPixelsPerInch(&cx, &cy)) {
    if (horizontal) *horizontal = static_cast<std::int16_t>(cx);
    if (vertical) *vertical = static_cast<std::int16_t>(cy);
    return;
  }
  // Pixels per inch as the screen reports its size in millimetres.
  double ppiX = static_cast<double>(GetWinAttr(kFwApplication, 402));
  double ppiY = static_cast<double>(GetWinAttr(kFwApplication, 403));
  // Each axis falls back on its own, so one missing measurement does not discard the other.
  if (ppiX <= 0) ppiX = 96;
  if (ppiY <= 0) ppiY = 96;
  if (horizontal) *horizontal = static_cast<std::int16_t>(std::lround(ppiX));
  if (vertical) *vertical = static_cast<std::int16_t>(std::lround(ppiY));
}

std::uint32_t GetColorBits(FwObject) { return g_colorBits; }
void SetColorBits(std::uint32_t bits) { g_colorBits = bits; }

void ApplyDrawStyle(FwObject window, const BrushStyle *style) {
  if (!style) return;
  // This flag goes to the application, not the window, so it is shared: GetTransparentDrawFlag
  // reads whatever style was applied last, for whichever window.
  SetWinAttr(kFwApplication, kAttrTransparent, style->transparent);
  SetWinAttr(window, kAttrBrushPattern, style->pattern);
  SetWinAttr(window, kAttrBrushColour, style->foreColor);
  SetWinAttr(window, kAttrBackColour, style->backColor);
}

std::int32_t GetTransparentDrawFlag() {
  return static_cast<std::int32_t>(GetWinAttr(kFwApplication, kAttrTransparent));
}

void PaintScrollCorner(FwObject window) {
  WindowPaintInfo info;
  if (!Info(window, &info)) return;
  if (!info.hasHorizontalBar || !info.hasVerticalBar || info.horizontalHidden ||
      info.verticalHidden)
    return;
  // The square starts one pixel beyond the client area and reaches 16 further: a client right edge
  // of 299 gives 300 to 316.
  int r[4] = {info.clientRect[2] + 1, info.clientRect[3] + 1,
              info.clientRect[2] + 1 + kScrollBarThickness - 1,
              info.clientRect[3] + 1 + kScrollBarThickness - 1};
  FillWindowRect(window, r, GetInterfaceColour(16));
}

void ScrollWindowArea(FwObject window, const int rect[4], int dx, int dy, int repaint) {
  if (g_hooks.markScrolled) g_hooks.markScrolled(window);
  if (g_hooks.shiftOrigin) g_hooks.shiftOrigin(window, dx, dy);
  // The window is already marked and its origin shifted here, even when nothing is to be painted.
  if (!repaint || !rect) return;
  WindowPaintInfo info;
  if (!Info(window, &info)) return;
  // The strips the scroll uncovered are painted at once.
  int r[4] = {rect[0], rect[1], rect[2], rect[3]};
  // For a rectangle from 0 to 100, dx = 10 leaves the strip 0 to 10 and dx = -10 the strip 90 to
  // 100.
  if (dx > 0) r[2] = r[0] + dx;
  else if (dx < 0) r[0] = r[2] + dx;
  if (dx != 0) {
    if (!(g_hooks.paintBackdrop && g_hooks.paintBackdrop(window, r)))
      FillWindowRect(window, r, ResolveUIColor(static_cast<std::int32_t>(info.background)));
  }
  // Starts again from the full rectangle, since r may have been narrowed to the horizontal strip.
  // On a diagonal scroll the two strips overlap in one corner, which is painted twice.
  int s[4] = {rect[0], rect[1], rect[2], rect[3]};
  if (dy > 0) s[3] = s[1] + dy;
  else if (dy < 0) s[1] = s[3] + dy;
  if (dy != 0) {
    if (!(g_hooks.paintBackdrop && g_hooks.paintBackdrop(window, s)))
      FillWindowRect(window, s, ResolveUIColor(static_cast<std::int32_t>(info.background)));
  }
}

void RepaintAfterScroll(FwObject window, const int rect[4], int dx, int dy) {
  if (g_hooks.markScrolled) g_hooks.markScrolled(window);
  WindowPaintInfo info;
  if (!Info(window, &info) || !rect) return;
  // A window with a backdrop is left alone here, and the distances play no part in the repaint.
  if (!info.hasBackdrop && info.hasPaintHook && g_hooks.callPaintHook)
    g_hooks.callPaintHook(window, rect);
  (void)dx;
  (void)dy;
}

void RedrawWindowRect(FwObject window, int mode, const int *rect) {
  WindowPaintInfo info;
  if (!Info(window, &info)) return;
  // Stops a redraw requested while the backdrop is being drawn from starting another one; the
  // children are not updated either.
  if (g_hooks.isBackdropDrawing && g_hooks.isBackdropDrawing(window)) return;
  ClearClipRect(window);
  int r[4];
  if (rect) std::memcpy(r, rect, sizeof r);
  else std::memcpy(r, info.clientRect, sizeof r);
  // Other modes paint nothing and only update the children. Mode 2 differs from mode 1 in passing
  // over the backdrop.
  if (mode == 1 || mode == 2) {
    bool backdrop = false;
    if (mode == 1 && info.hasBackdrop && g_hooks.paintBackdrop) {
      backdrop = g_hooks.paintBackdrop(window, r) != 0;
      if (backdrop && g_hooks.afterBackdropRedraw) g_hooks.afterBackdropRedraw(window);
    }
    if (!backdrop) {
      // While the mouse is captured the paint hook is not called, and the background colour fills
      // the rectangle instead.
      bool captured = g_hooks.isMouseCaptured && g_hooks.isMouseCaptured();
      if (!info.hasPaintHook || captured || !g_hooks.callPaintHook)
        FillWindowRect(window, r, ResolveUIColor(static_cast<std::int32_t>(info.background)));
      else
        g_hooks.callPaintHook(window, r);
    }
    // The corner lies outside the client rectangle, so the default fill above does not reach it.
    PaintScrollCorner(window);
  }
  if (g_hooks.updateChildren) g_hooks.updateChildren(window);
}

void ClearClipRect(FwObject) {}
// A headless window has no pending update region to validate or pass on.
void ValidateWindowRect(FwObject, const int *) {}
void PassUpdateRegion(FwObject) {}
std::int32_t HasUpdateRegion(FwObject) { return 0; }

// ---- Text in boxes ------------------------------------------------------------------------------

int NextCutLine(const char *text, int width, const FontStyle *font) {
  if (!text || !*text) return 0;
  // Taken without measuring, so a caller that advances by the result moves on even when the box is
  // narrower than one character.
  const char *p = NextChar(text);   // at least one character
  int len = static_cast<int>(p - text);
  while (*p) {
    const char *next = NextChar(p);
    int candidate = static_cast<int>(next - text);
    // Measures the whole prefix each time instead of adding up single characters. Blanks and line
    // ends get no special treatment in this cutter.
    if (MeasureFontText(font, text, candidate) > width) break;
    len = candidate;
    p = next;
  }
  return len;
}

int NextWrappedLine(const char *text, int width, const FontStyle *font) {
  if (!text || !*text) return 0;
  int len = 0;
  int lastBlank = -1;
  const char *p = text;
  while (*p && *p != '\r' && *p != '\n' && len < kMaxLineBytes) {
    const char *next = NextChar(p);
    int candidate = static_cast<int>(next - text);
    // A two-byte character starting at offset 253 would end at 255, past the limit, so it is left
    // whole for the next line.
    if (candidate > kMaxLineBytes) break;
    if (MeasureFontText(font, text, candidate) > width) break;
    // Holds the blank's own offset, so a cut there leaves the blank out of the line.
    if (*p == ' ') lastBlank = len;
    len = candidate;
    p = next;
  }
  char stop = text[len];
  bool atBreak = stop == 0 || stop == '\r' || stop == '\n' || stop == ' ';
  // If only "red bl" of "red blue" fits, the stop is inside a word and the length goes back from 6
  // to 3. A blank at offset 0 does not count, as cutting there would give an empty line.
  if (!atBreak && lastBlank > 0) len = lastBlank;
  // Length 0 is left only for a line end, which the caller steps over; otherwise one character is
  // forced so that the loop advances.
  if (len == 0 && *text != '\r' && *text != '\n') len = static_cast<int>(NextChar(text) - text);
  return len;
}

int DrawWrappedText(DrawSurface *surface, DrawRect *rect, const FontStyle *font,
                    const char *text) {
  if (!rect || !text) return 0;
  int ascent = 0;
  int h = LineHeight(font, &ascent);
  int width = rect->right - rect->left;
  const char *p = text;
  int last = 0;
  while (*p) {
    int len = NextWrappedLine(p, width, font);
    // The rectangle's bottom is not consulted: lines are drawn until the text ends, and top moves
    // down with each.
    DrawDialogText(surface, rect->left, rect->top + ascent, p, len, font, 0);
    rect->top += h;
    last = h;
    p += len;
    // CR, LF or the pair counts as one break, so a second pair directly after it yields an empty
    // line that still takes up height.
    if (*p == '\r') ++p;
    if (*p == '\n') ++p;
    while (*p == ' ') ++p;
  }
  return last;
}

void DrawTextInBox(DrawSurface *surface, const DrawRect &rect, const FontStyle *font,
                   const char *text, int centre) {
  if (!text || !*text) return;
  SetDrawClip(surface, &rect);
  int ascent = 0;
  int h = LineHeight(font, &ascent);
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  int top = rect.top;
  if (centre) {
    int maxLines = height / h, lines = 0;
    const char *p = text;
    // Counting stops one line past what fits, so long text is not measured to its end just to
    // learn that it overflows.
    while (*p && lines <= maxLines) {
      p += NextCutLine(p, width, font);
      ++lines;
    }
    // Two lines of 16 in a box of 50 start 9 down. Text that overflows keeps the top edge, so its
    // beginning stays visible.
    if (!*p && lines <= maxLines) top += (height - lines * h) / 2;
  }
  const char *p = text;
  // A last line that fits only in part is still drawn, and the clip set above cuts it off.
  for (int y = top; *p && y < rect.bottom; y += h) {
    int len = NextCutLine(p, width, font);
    int x = rect.left;
    if (centre) x += (width - MeasureFontText(font, p, len)) / 2;
    DrawDialogText(surface, x, y + ascent, p, len, font, 0);
    p += len;
  }
  // Removes clipping altogether; a clip set before the call is not restored.
  SetDrawClip(surface, nullptr);
}

}  // namespace cv

namespace cv {
void DrawTextInBoxEx(DrawSurface *surface, const DrawRect &rect, const FontStyle *font,
                     const char *text, int centre, int, int, int) {
  DrawTextInBox(surface, rect, font, text, centre);
}

void DrawTextInBoxCentred(DrawSurface *surface, const DrawRect &rect, const char *text) {
  DrawTextInBox(surface, rect, nullptr, text, 1);
}
}  // namespace cv
