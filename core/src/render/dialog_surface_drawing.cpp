// The dialogs' drawing on the drawing layer: picker grids, style samples and button faces
// are drawn into image targets of the graphics layer (Cairo image surfaces), with the same
// styled pens, fills, symbols and fonts as the map windows, so a sample shows what the
// style will look like. A dialog bitmap is an image target; the surface it draws through
// is the graphics layer's surface record of that target.
#include "platform/graphics/cairo_library.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dialogs/dialog_drawing.h"
#include "render/drawing.h"
#include "render/fonts.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/graphics_internal.h"
#include "render/symbols.h"
#include "render/text_output.h"

namespace cv {

namespace {

// Larger bitmaps than any dialog shows are refused rather than allocated.
constexpr int kMaxDialogBitmapSide = 4096;

FwObject TargetOf(BitmapHandle bitmap) { return static_cast<FwObject>(bitmap); }

IntRect ToIntRect(const struct DrawRect &r) { return IntRect{r.left, r.top, r.right, r.bottom}; }

// Pen and brush of one call; the target's own are given back afterwards.
class ToolScope {
 public:
  ToolScope(FwObject target, const PenStyle *pen, const BrushStyle *brush) : target_(target) {
    GetDrawTools(target, &saved_);
    const PenStyle none = {1, 1, 0, 0};
    const FwPen p = PenStyleToFwPen(pen ? *pen : none);
    SetPen(target, &p);
    BrushStyle hollow{};
    hollow.pattern = 1;
    hollow.transparent = 1;
    ApplyBrushStyle(target, brush ? *brush : hollow);
  }
  ~ToolScope() { SetDrawTools(target_, &saved_); }
  ToolScope(const ToolScope &) = delete;
  ToolScope &operator=(const ToolScope &) = delete;

 private:
  FwObject target_;
  FwDrawTools saved_{};
};

BitmapHandle CreateBitmap(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxDialogBitmapSide || height > kMaxDialogBitmapSide) return 0;
  return static_cast<BitmapHandle>(CreateImageDrawTarget(width, height));
}

void DestroyBitmap(BitmapHandle bitmap) {
  if (bitmap) DestroyDrawTarget(TargetOf(bitmap));
}

int BitmapSize(BitmapHandle bitmap, int *width, int *height) {
  if (!bitmap || !HasDrawSurface(TargetOf(bitmap))) return 0;
  GetDrawTargetSize(TargetOf(bitmap), width, height);
  return 1;
}

BitmapHandle CopyBitmap(BitmapHandle bitmap) {
  DrawSurface *from = bitmap ? FindDrawSurface(TargetOf(bitmap)) : nullptr;
  if (!from || !from->surface) return 0;
  const BitmapHandle copy = CreateBitmap(from->width, from->height);
  DrawSurface *to = copy ? FindDrawSurface(TargetOf(copy)) : nullptr;
  if (!to || !to->cr) {
    DestroyBitmap(copy);
    return 0;
  }
  Cairo().cairo_surface_flush(from->surface);
  Cairo().cairo_save(to->cr);
  Cairo().cairo_reset_clip(to->cr);
  Cairo().cairo_set_operator(to->cr, CAIRO_OPERATOR_SOURCE);
  Cairo().cairo_set_source_surface(to->cr, from->surface, 0, 0);
  Cairo().cairo_paint(to->cr);
  Cairo().cairo_restore(to->cr);
  return copy;
}

DrawSurface *BeginDraw(BitmapHandle bitmap) { return bitmap ? FindDrawSurface(TargetOf(bitmap)) : nullptr; }

void EndDraw(DrawSurface *s) {
  if (s && s->surface) Cairo().cairo_surface_flush(s->surface);
}

void SetClip(DrawSurface *s, const struct DrawRect *clip) {
  if (!s) return;
  if (clip) {
    const IntRect r = ToIntRect(*clip);
    SetClipRect(s->owner, &r);
  } else {
    SetClipRect(s->owner, nullptr);
  }
}

void Rectangle(DrawSurface *s, const struct DrawRect &rect, const PenStyle *pen, const BrushStyle *brush) {
  if (!s || (!pen && !brush)) return;
  ToolScope tools(s->owner, pen, brush);
  const IntRect r = ToIntRect(rect);
  DrawStyledRectangle(s->owner, &r);
}

void Line(DrawSurface *s, int x1, int y1, int x2, int y2, const PenStyle &pen) {
  if (!s) return;
  ToolScope tools(s->owner, &pen, nullptr);
  DrawStyledLine(s->owner, x1, y1, x2, y2);
}

void Polygon(DrawSurface *s, const DrawPoint *points, int count, const PenStyle *pen, const BrushStyle *brush) {
  if (!s || !points || count < 2 || count > 8192 || (!pen && !brush)) return;
  std::vector<IntPoint> pts(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) pts[static_cast<std::size_t>(i)] = IntPoint{points[i].x, points[i].y};
  ToolScope tools(s->owner, pen, brush);
  DrawStyledPolygon(s->owner, pts.data(), count);
}

const FontStyle *DialogFont(const FontStyle *font) { return font ? font : GetDefaultFont(0); }

void Text(DrawSurface *s, int x, int y, const char *text, int length, const FontStyle *font,
          std::uint32_t colour) {
  if (!s || !text || length <= 0) return;
  const FontStyle *base = DialogFont(font);
  if (!base) return;
  FontStyle f = *base;
  f.foreColor = colour;
  SelectFontStyle(s->owner, &f);
  int leading = 0, ascent = 0, descent = 0;
  GetFontMetricsEx(s->owner, &leading, &ascent, &descent);
  TextOutEx(s->owner, x, y - ascent, text, length);  // y is the baseline
}

void Symbol(DrawSurface *s, const struct DrawRect &rect, const SymbolStyle &symbol) {
  if (!s) return;
  const IntRect r = ToIntRect(rect);
  DrawSymbolStyle(s->owner, &r, &symbol);
}

void DrawBitmapInto(DrawSurface *s, BitmapHandle source, const struct DrawRect &from, int x, int y, int w, int h) {
  DrawSurface *src = source ? FindDrawSurface(TargetOf(source)) : nullptr;
  if (!s || !s->cr || !src || !src->surface || w <= 0 || h <= 0) return;
  const int fw = from.right - from.left, fh = from.bottom - from.top;
  if (fw <= 0 || fh <= 0) return;
  Cairo().cairo_surface_flush(src->surface);
  Cairo().cairo_save(s->cr);
  Cairo().cairo_rectangle(s->cr, x, y, w, h);
  Cairo().cairo_clip(s->cr);
  Cairo().cairo_translate(s->cr, x, y);
  Cairo().cairo_scale(s->cr, static_cast<double>(w) / fw, static_cast<double>(h) / fh);
  Cairo().cairo_set_source_surface(s->cr, src->surface, -from.left, -from.top);
  Cairo().cairo_pattern_set_filter(Cairo().cairo_get_source(s->cr), CAIRO_FILTER_NEAREST);
  Cairo().cairo_paint(s->cr);
  Cairo().cairo_restore(s->cr);
}

// The dialog font's measures stay those of the 8-point font the dialog templates are laid
// out for (the dialog layer's own), so that layouts do not move with the installed fonts;
// any other font is measured for real.
int (*g_dialogFontWidth)(const FontStyle *, const char *, int) = nullptr;
void (*g_dialogFontMetrics)(const FontStyle *, int *, int *, int *) = nullptr;

// Measures need a target to select the font into: a one-pixel scratch target per call.
int TextWidth(const FontStyle *font, const char *text, int length) {
  if (!font && g_dialogFontWidth) return g_dialogFontWidth(font, text, length);
  const FontStyle *f = DialogFont(font);
  if (!f || !text || length <= 0) return 0;
  const FwObject scratch = CreateImageDrawTarget(1, 1);
  if (!scratch) return 0;
  SelectFontStyle(scratch, f);
  const int width = TextExtentEx(scratch, text, length);
  DestroyDrawTarget(scratch);
  return width;
}

void FontMetrics(const FontStyle *font, int *ascent, int *descent, int *leading) {
  if (!font && g_dialogFontMetrics) {
    g_dialogFontMetrics(font, ascent, descent, leading);
    return;
  }
  int a = 0, d = 0, l = 0;
  const FontStyle *f = DialogFont(font);
  const FwObject scratch = f ? CreateImageDrawTarget(1, 1) : 0;
  if (scratch) {
    SelectFontStyle(scratch, f);
    GetFontMetricsEx(scratch, &l, &a, &d);
    DestroyDrawTarget(scratch);
  }
  if (ascent) *ascent = a;
  if (descent) *descent = d;
  if (leading) *leading = l;
}

}  // namespace

void InstallDialogSurfaceDrawing() {
  const DialogDrawing &before = GetDialogDrawing();
  if (before.textWidth != TextWidth) g_dialogFontWidth = before.textWidth;
  if (before.fontMetrics != FontMetrics) g_dialogFontMetrics = before.fontMetrics;
  DialogDrawing d;
  d.createBitmap = CreateBitmap;
  d.destroyBitmap = DestroyBitmap;
  d.bitmapSize = BitmapSize;
  d.copyBitmap = CopyBitmap;
  d.beginDraw = BeginDraw;
  d.endDraw = EndDraw;
  d.setClip = SetClip;
  d.rectangle = Rectangle;
  d.line = Line;
  d.polygon = Polygon;
  d.text = Text;
  d.symbol = Symbol;
  d.drawBitmap = DrawBitmapInto;
  d.textWidth = TextWidth;
  d.penPatternCount = [] { return PenPatternCount(); };
  d.isInterleavablePattern = [](int pattern) { return IsInterleavablePattern(pattern); };
  d.penPassCount = [](int pattern) { return PenPassCount(pattern); };
  d.setInterleavePass = [](int pass) { SetInterleavePass(static_cast<std::int16_t>(pass)); };
  d.fontMetrics = FontMetrics;
  SetDialogDrawing(d);
}

}  // namespace cv
