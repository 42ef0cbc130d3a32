// The drawing operations of the dialogs, with the size-only default that stands in until
// the drawing layer installs its own.
#include "dialogs/dialog_drawing.h"

#include <cstring>
#include <map>

namespace cv {

namespace {

// The default keeps a bitmap as its size.
struct SizeOnly {
  // No pixels are kept. A handle counts as a bitmap while it has an entry here, from DefaultCreate
  // until DefaultDestroy.
  std::map<BitmapHandle, std::pair<int, int>> sizes;
  // Starts at 1 because 0 means no bitmap, and only counts up, so the handle of a destroyed bitmap
  // is not given out again.
  BitmapHandle next = 1;
};

SizeOnly &Sizes() {
  // Never deleted, so bitmaps can still be destroyed from static destructors at exit.
  static SizeOnly *s = new SizeOnly;
  return *s;
}

BitmapHandle DefaultCreate(int w, int h) {
  if (w <= 0 || h <= 0) return 0;
  BitmapHandle b = Sizes().next++;
  Sizes().sizes[b] = {w, h};
  return b;
}
void DefaultDestroy(BitmapHandle b) { Sizes().sizes.erase(b); }
// Answers 1 if the handle is known, otherwise 0 with the outputs untouched. Either pointer may be
// null, which DefaultBegin uses to test a handle.
int DefaultSize(BitmapHandle b, int *w, int *h) {
  auto it = Sizes().sizes.find(b);
  if (it == Sizes().sizes.end()) return 0;
  if (w) *w = it->second.first;
  if (h) *h = it->second.second;
  return 1;
}
BitmapHandle DefaultCopy(BitmapHandle b) {
  int w, h;
  // w and h are set only when DefaultSize succeeds, so they are read on that branch alone.
  return DefaultSize(b, &w, &h) ? DefaultCreate(w, h) : 0;
}
// Drawing into a size-only bitmap does nothing, but the surface must be non-null.
DrawSurface *DefaultBegin(BitmapHandle b) {
  // The surface is the handle's number recast as a pointer. It must not be dereferenced; it only
  // has to pass the null checks of the wrappers.
  return DefaultSize(b, nullptr, nullptr) ? reinterpret_cast<DrawSurface *>(b) : nullptr;
}
// The 8-point dialog font: 6 pixels a character, 13 a line.
int DefaultTextWidth(const FontStyle *font, const char *, int length) {
  int size = font && font->pointSize > 0 ? font->pointSize : 8;
  // The width of one character is rounded down before multiplying: at 10 points it is 30 / 4 = 7,
  // so 5 characters measure 35. The text itself is not read.
  return length * (size * 3 / 4);
}
void DefaultMetrics(const FontStyle *font, int *ascent, int *descent, int *leading) {
  int size = font && font->pointSize > 0 ? font->pointSize : 8;
  // A quarter of the height goes below the baseline: at 12 points the height is 16, the ascent 16
  // - 4 = 12 and the descent 4 + 1 = 5.
  if (ascent) *ascent = size * 4 / 3 - (size * 4 / 3) / 4;
  if (descent) *descent = (size * 4 / 3) / 4 + 1;
  if (leading) *leading = 0;
}

// The members not set here stay null, and the wrappers below test for that: shapes, text and
// clipping then do nothing, and the pen pattern queries give their fallback values.
DialogDrawing MakeDefault() {
  DialogDrawing d;
  d.createBitmap = DefaultCreate;
  d.destroyBitmap = DefaultDestroy;
  d.bitmapSize = DefaultSize;
  d.copyBitmap = DefaultCopy;
  d.beginDraw = DefaultBegin;
  d.textWidth = DefaultTextWidth;
  d.fontMetrics = DefaultMetrics;
  return d;
}

DialogDrawing &Current() {
  static DialogDrawing *d = new DialogDrawing(MakeDefault());
  return *d;
}

}  // namespace

// Replaces the whole table, so a member left null in the new one does not keep its earlier
// function. Bitmaps already made are not carried over, and their handles go to the new functions
// from here on.
void SetDialogDrawing(const DialogDrawing &drawing) { Current() = drawing; }
const DialogDrawing &GetDialogDrawing() { return Current(); }
void ResetDialogDrawing() { Current() = MakeDefault(); }

BitmapHandle CreateDialogBitmap(int width, int height) {
  auto &d = Current();
  return d.createBitmap && width > 0 && height > 0 ? d.createBitmap(width, height) : 0;
}
void DestroyDialogBitmap(BitmapHandle bitmap) {
  if (bitmap && Current().destroyBitmap) Current().destroyBitmap(bitmap);
}
bool DialogBitmapSize(BitmapHandle bitmap, int *width, int *height) {
  // Cleared first, so a null or unknown bitmap reads as 0 x 0 where the installed function leaves
  // the outputs alone.
  if (width) *width = 0;
  if (height) *height = 0;
  return bitmap && Current().bitmapSize && Current().bitmapSize(bitmap, width, height);
}
BitmapHandle CopyDialogBitmap(BitmapHandle bitmap) {
  return bitmap && Current().copyBitmap ? Current().copyBitmap(bitmap) : 0;
}
DrawSurface *BeginDialogDraw(BitmapHandle bitmap) {
  return bitmap && Current().beginDraw ? Current().beginDraw(bitmap) : nullptr;
}
void EndDialogDraw(DrawSurface *surface) {
  if (surface && Current().endDraw) Current().endDraw(surface);
}
void SetDrawClip(DrawSurface *surface, const DrawRect *clip) {
  if (surface && Current().setClip) Current().setClip(surface, clip);
}
void FillDrawRect(DrawSurface *surface, const DrawRect &rect, std::uint32_t colour) {
  BrushStyle b = SolidBrush(colour);
  DrawRectangle(surface, rect, nullptr, &b);
}
void OutlineDrawRect(DrawSurface *surface, const DrawRect &rect, std::uint32_t colour, int width) {
  PenStyle p = SolidPen(colour, width);
  DrawRectangle(surface, rect, &p, nullptr);
}
void DrawRectangle(DrawSurface *surface, const DrawRect &rect, const PenStyle *pen,
                   const BrushStyle *brush) {
  if (surface && Current().rectangle) Current().rectangle(surface, rect, pen, brush);
}
void DrawLine(DrawSurface *surface, int x1, int y1, int x2, int y2, const PenStyle &pen) {
  if (surface && Current().line) Current().line(surface, x1, y1, x2, y2, pen);
}
void DrawPolygon(DrawSurface *surface, const DrawPoint *points, int count, const PenStyle *pen,
                 const BrushStyle *brush) {
  if (surface && points && count > 0 && Current().polygon)
    Current().polygon(surface, points, count, pen, brush);
}
void DrawDialogText(DrawSurface *surface, int x, int y, const char *text, int length,
                    const FontStyle *font, std::uint32_t colour) {
  if (!surface || !text || !Current().text) return;
  // A negative length means the text ends at its null character; with a length given, no
  // terminator is looked for.
  if (length < 0) length = static_cast<int>(std::strlen(text));
  Current().text(surface, x, y, text, length, font, colour);
}
void DrawSymbolInRect(DrawSurface *surface, const DrawRect &rect, const SymbolStyle &symbol) {
  if (surface && Current().symbol) Current().symbol(surface, rect, symbol);
}
void DrawBitmapPart(DrawSurface *surface, BitmapHandle source, const DrawRect &from, int x,
                    int y, int w, int h) {
  if (surface && source && Current().drawBitmap)
    Current().drawBitmap(surface, source, from, x, y, w, h);
}

int MeasureFontText(const FontStyle *font, const char *text, int length) {
  if (!text) return 0;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  auto &d = Current();
  // Falls back to the default measure, so layout still gets widths from a drawing layer that
  // supplies none.
  return d.textWidth ? d.textWidth(font, text, length) : DefaultTextWidth(font, text, length);
}
void GetFontMetricsOf(const FontStyle *font, int *ascent, int *descent, int *leading) {
  auto &d = Current();
  if (d.fontMetrics) d.fontMetrics(font, ascent, descent, leading);
  else DefaultMetrics(font, ascent, descent, leading);
}
int MeasureDialogText(const char *text, int length) { return MeasureFontText(nullptr, text, length); }
void GetDialogFontMetrics(int *ascent, int *descent, int *leading) {
  GetFontMetricsOf(nullptr, ascent, descent, leading);
}
int GetAverageCharWidth() {
  // The width of the 52 letters, averaged, as the dialog manager measures it.
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  int w = MeasureDialogText(kLetters, 52);
  // w / 26 is twice the average, so adding 1 before halving rounds to the nearest pixel: 312 gives
  // 12, then 13 / 2 = 6, while 338 gives 13, then 7. The result is at least 1.
  return (w / 26 + 1) / 2 > 0 ? (w / 26 + 1) / 2 : 1;
}

int DialogPenPatternCount() {
  auto &d = Current();
  return d.penPatternCount ? d.penPatternCount() : 3;
}

bool DialogIsInterleavablePattern(int pattern) {
  auto &d = Current();
  // Only the low seven bits choose the pattern, so 130 asks about pattern 2.
  return d.isInterleavablePattern ? d.isInterleavablePattern(pattern & 127) : false;
}

int DialogPenPassCount(int pattern) {
  auto &d = Current();
  int n = d.penPassCount ? d.penPassCount(pattern & 127) : 1;
  // At least one pass, so a loop over the passes still draws the line once.
  return n > 0 ? n : 1;
}

void DialogSetInterleavePass(int pass) {
  if (Current().setInterleavePass) Current().setInterleavePass(pass);
}

PenStyle SolidPen(std::uint32_t colour, int width) {
  PenStyle p{};
  // The record holds 16 bits, so widths above 32767 do not survive.
  p.lineWidth = static_cast<std::int16_t>(width);
  p.pattern = 2;
  p.color = colour;
  return p;
}

BrushStyle SolidBrush(std::uint32_t colour) {
  BrushStyle b{};
  b.pattern = 2;
  b.foreColor = colour;
  // Both colours are the same, so the fill does not depend on which of them a pattern uses.
  b.backColor = colour;
  return b;
}

}  // namespace cv
