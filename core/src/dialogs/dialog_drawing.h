// What the dialogs draw: the pictures of picker grids, samples on style buttons, the
// progress bar and button faces. The dialogs compute where everything goes; the drawing
// layer implements these few operations on off-screen bitmaps (it installs them with
// SetDialogDrawing). Without it, bitmaps are kept as their sizes only and drawing does
// nothing, with the metrics of the 8-point dialog font the templates assume; a recording
// implementation in the tests checks what is drawn where.
//
// Colours are 0x00RRGGBB; the drawing layer converts at its own boundary. Rectangles are
// {left, top, right, bottom} with right and bottom exclusive.
#pragma once

#include <cstdint>

#include "render/style_records.h"

namespace cv {

using BitmapHandle = std::uintptr_t;   // 0: none
struct DrawSurface;                    // a bitmap being drawn into

struct DrawRect {
  int left, top, right, bottom;
};
struct DrawPoint {
  int x, y;
};

// The brush and pen of one drawing call. A null pen draws no outline, a null brush no fill.
struct DialogDrawing {
  BitmapHandle (*createBitmap)(int width, int height) = nullptr;
  void (*destroyBitmap)(BitmapHandle bitmap) = nullptr;
  int (*bitmapSize)(BitmapHandle bitmap, int *width, int *height) = nullptr;
  BitmapHandle (*copyBitmap)(BitmapHandle bitmap) = nullptr;
  DrawSurface *(*beginDraw)(BitmapHandle bitmap) = nullptr;
  void (*endDraw)(DrawSurface *surface) = nullptr;
  void (*setClip)(DrawSurface *surface, const DrawRect *clip) = nullptr;
  void (*rectangle)(DrawSurface *surface, const DrawRect &rect, const PenStyle *pen,
                    const BrushStyle *brush) = nullptr;
  void (*line)(DrawSurface *surface, int x1, int y1, int x2, int y2,
               const PenStyle &pen) = nullptr;
  void (*polygon)(DrawSurface *surface, const DrawPoint *points, int count,
                  const PenStyle *pen, const BrushStyle *brush) = nullptr;
  // Text with its baseline at y; a null font is the dialog font.
  void (*text)(DrawSurface *surface, int x, int y, const char *text, int length,
               const FontStyle *font, std::uint32_t colour) = nullptr;
  void (*symbol)(DrawSurface *surface, const DrawRect &rect, const SymbolStyle &symbol) = nullptr;
  // Copies part of a bitmap (source rectangle) into the surface at (x, y), scaled to w x h.
  void (*drawBitmap)(DrawSurface *surface, BitmapHandle source, const DrawRect &from, int x,
                     int y, int w, int h) = nullptr;
  int (*textWidth)(const FontStyle *font, const char *text, int length) = nullptr;
  // Pen patterns of the drawing layer: how many there are (3 while no pattern file is
  // loaded), which can be drawn interleaved, how many passes an interleaved one has, and
  // the pass the next lines draw (-1: every pass).
  int (*penPatternCount)() = nullptr;
  bool (*isInterleavablePattern)(int pattern) = nullptr;
  int (*penPassCount)(int pattern) = nullptr;
  void (*setInterleavePass)(int pass) = nullptr;
  void (*fontMetrics)(const FontStyle *font, int *ascent, int *descent, int *leading) = nullptr;
};
void SetDialogDrawing(const DialogDrawing &drawing);
const DialogDrawing &GetDialogDrawing();
void ResetDialogDrawing();   // back to the size-only default

// Convenience wrappers (null surface or bitmap: nothing).
BitmapHandle CreateDialogBitmap(int width, int height);
void DestroyDialogBitmap(BitmapHandle bitmap);
bool DialogBitmapSize(BitmapHandle bitmap, int *width, int *height);
BitmapHandle CopyDialogBitmap(BitmapHandle bitmap);
DrawSurface *BeginDialogDraw(BitmapHandle bitmap);
void EndDialogDraw(DrawSurface *surface);
void SetDrawClip(DrawSurface *surface, const DrawRect *clip);
void FillDrawRect(DrawSurface *surface, const DrawRect &rect, std::uint32_t colour);
void OutlineDrawRect(DrawSurface *surface, const DrawRect &rect, std::uint32_t colour, int width);
void DrawRectangle(DrawSurface *surface, const DrawRect &rect, const PenStyle *pen,
                   const BrushStyle *brush);
void DrawLine(DrawSurface *surface, int x1, int y1, int x2, int y2, const PenStyle &pen);
void DrawPolygon(DrawSurface *surface, const DrawPoint *points, int count, const PenStyle *pen,
                 const BrushStyle *brush);
void DrawDialogText(DrawSurface *surface, int x, int y, const char *text, int length,
                    const FontStyle *font, std::uint32_t colour);
void DrawSymbolInRect(DrawSurface *surface, const DrawRect &rect, const SymbolStyle &symbol);
void DrawBitmapPart(DrawSurface *surface, BitmapHandle source, const DrawRect &from, int x,
                    int y, int w, int h);
// Text measures in a font (null: the dialog font).
int MeasureFontText(const FontStyle *font, const char *text, int length);
void GetFontMetricsOf(const FontStyle *font, int *ascent, int *descent, int *leading);
int MeasureDialogText(const char *text, int length);
void GetDialogFontMetrics(int *ascent, int *descent, int *leading);
// Pixels per four horizontal dialog units of the dialog font.
int GetAverageCharWidth();

// The pen pattern set as the drawing layer reports it through the interface above
// (three plain patterns and one pass each when nothing is installed).
int DialogPenPatternCount();
bool DialogIsInterleavablePattern(int pattern);
int DialogPenPassCount(int pattern);
void DialogSetInterleavePass(int pass);

// Solid pens and brushes.
PenStyle SolidPen(std::uint32_t colour, int width = 1);
BrushStyle SolidBrush(std::uint32_t colour);

}  // namespace cv
