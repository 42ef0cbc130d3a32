// The framework's drawing services: device contexts of windows and off-screen targets,
// pens, brushes, background, fill mode, raster operations, clipping and regions, and the
// primitives every drawing in the system ends in. Cairo draws behind them.
//
// A drawing target is a framework object (a window, an off-screen bitmap, a print or export
// file) with a drawing surface attached. Coordinates are 32-bit device pixels, y downwards.
// Colours arrive as 0x00RRGGBB, the system's own form, and are converted here and nowhere
// else. Between drawing calls the window's pen holds whatever the caller set: the primitives
// take its width as pixels (0 drawn as 1).
//
// Without smoothing the primitives draw aliased, as the framework's classic device context
// does: a polygon covers the pixels whose centres lie inside it, so a polygon's right and
// bottom edges stay outside; a one-pixel line runs through pixel centres.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/include/rect.h"
#include "platform/framework/framework.h"

namespace cv {

// ---- Records ----------------------------------------------------------------------------

// Pen record (16 bytes): width in pixels while drawing, pattern (1 none, 2 solid, others the
// framework's own dashes), style bits (caps and joins, below), colour 0x00RRGGBB.
struct FwPen {
  std::int32_t width;
  std::int32_t pattern;
  std::uint32_t style;
  std::uint32_t color;
};
// Brush record (8 bytes): pattern (1 none, 2 solid, 3..8 hatches, 12 and up bitmaps) and
// fore colour.
struct FwBrush {
  std::int32_t pattern;
  std::uint32_t color;
};

// Pen style bits: line ends and corners. 0 gives the framework's default (round ends and
// corners on pens wider than one pixel, square-cut one-pixel lines).
enum FwPenStyleBits : std::uint32_t {
  kFwCapRound = 0x100,
  kFwCapSquare = 0x200,
  kFwCapFlat = 0x300,
  kFwCapMask = 0x300,
  kFwJoinRound = 0x1000,
  kFwJoinBevel = 0x2000,
  kFwJoinMiter = 0x3000,
  kFwJoinMask = 0x3000,
};

// Raster operations: how a drawn pixel combines with the one under it (the sixteen binary
// operations of the classic device context).
enum FwRasterOp : int {
  kRopBlack = 1,
  kRopNotMergePen = 2,
  kRopMaskNotPen = 3,
  kRopNotCopyPen = 4,
  kRopMaskPenNot = 5,
  kRopNot = 6,
  kRopXorPen = 7,
  kRopNotMaskPen = 8,
  kRopMaskPen = 9,
  kRopNotXorPen = 10,
  kRopNop = 11,
  kRopMergeNotPen = 12,
  kRopCopyPen = 13,
  kRopMergePenNot = 14,
  kRopMergePen = 15,
  kRopWhite = 16,
  // The pen's colour, except over a pixel of nearly that colour, which is inverted instead:
  // a mark that shows over anything, drawn smoothed when the target smooths.
  kRopContrastPen = 17,
};

enum FwFillMode : int { kFillAlternate = 1, kFillWinding = 2 };
enum FwBackMode : int { kBackTransparent = 1, kBackOpaque = 2 };

// Application attribute holding the transparent flag of the current fill (the fill style's
// transparent flag): non-zero leaves the background of hatched brushes untouched.
constexpr int kFwAttrFillTransparent = 105;

// Everything the drawing state holds that a caller may save and put back.
struct FwDrawTools {
  FwPen pen;
  FwBrush brush;
  std::uint32_t backColor;
  std::int32_t backMode;
  std::int32_t rasterOp;
  std::int32_t fillMode;
};

// A saved clip. GetClipState holds a reference to the clip region, which SetClipState hands
// back to the target: every saved state is restored exactly once.
struct FwClipState {
  std::int32_t hasClip;
  IntRect rect;
  void *region;
};

// ---- Targets ------------------------------------------------------------------------------

enum FwSurfaceKind : int {
  kSurfaceImage = 1,      // pixels in memory (windows off screen, bitmaps, image export)
  kSurfacePdf = 2,
  kSurfacePostScript = 3,
  kSurfaceSvg = 4,
  kSurfaceRecording = 5,  // no pixels: the calls are recorded for a metafile
};

// A new framework object with an image surface of width x height pixels, cleared to white
// (or to transparent with transparent set). 0 on failure.
FwObject CreateImageDrawTarget(int width, int height, bool transparent = false);
// The same whose calls are also recorded (see below): the recording device of the tests.
FwObject CreateRecordingDrawTarget(int width, int height);
// A target of width x height pixels (up to 16777216 per side) that only records its calls,
// for metafiles (metafile.h); nothing is drawn into pixels. 0 on failure.
FwObject CreateMetafileDrawTarget(int width, int height);
// A file surface of width x height points for printing and export; the file is finished
// when the target is destroyed. 0 on failure.
FwObject CreateFileDrawTarget(int kind, const char *path, double widthPoints,
                              double heightPoints);
// A file surface's document title (the PDF's metadata; other kinds have none).
void SetFileDrawTargetTitle(FwObject target, const char *utf8);
// Finishes a file surface's file and destroys the target: 1 when every page was written
// whole (0 when the file could not be written, a full disk say).
int FinishFileDrawTarget(FwObject target);
// Attaches a new image surface to an existing framework object (a window).
int AttachImageSurface(FwObject window, int width, int height);
bool HasDrawSurface(FwObject target);
// Finishes the surface, detaches it and destroys the object when the target made it.
void DestroyDrawTarget(FwObject target);
// Ends the current page of a file surface and starts another.
void ShowDrawPage(FwObject target);
void GetDrawTargetSize(FwObject target, int *width, int *height);

// Image surfaces: write as PNG (1 success), read a pixel (0x00RRGGBB, with the alpha in the
// top byte for transparent surfaces), fill the whole surface.
int WriteDrawTargetPng(FwObject target, const char *path);
std::uint32_t GetDrawPixel(FwObject target, int x, int y);
void ClearDrawTarget(FwObject target, std::uint32_t color);
// A new image target holding a PNG file's pixels (0 when the file cannot be read).
FwObject LoadPngDrawTarget(const char *path);
// The pixels of an image target as they stand (drawing flushed): 32-bit rows in native byte
// order, 0x00RRGGBB (opaque) or premultiplied with the alpha in the top byte; the pointer is
// the surface's own, valid until the target is drawn into again or destroyed. False for a
// target without pixels.
bool GetDrawTargetPixels(FwObject target, const unsigned char **data, int *width, int *height, int *stride,
                         bool *opaque);

// The underlying drawing context (cairo_t) for layers that draw text and images directly.
void *GetNativeDrawContext(FwObject target);
void ReleaseNativeDrawContext(FwObject target);

// ---- Recording ------------------------------------------------------------------------------

// The font and text colours in force at a text call.
struct FwCallFont {
  std::int32_t height = 0, width = 0, escapement = 0, weight = 400;
  std::uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
  std::uint32_t textColor = 0, backColor = 0xFFFFFF;
  std::int32_t opaque = 0;
  std::int32_t ascent = 0, descent = 0;
  std::string face;
};

// The pixels of a recorded picture call: 0xAARRGGBB, not premultiplied, top row first.
struct FwCallImage {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint32_t> argb;
  bool Opaque() const;
};

struct FwDrawCall {
  std::string op;                 // "DrawLine", "DrawPolygon", "SetPen", ...
  std::vector<std::int32_t> args; // coordinates and counts as passed
  FwPen pen;                      // the pen and brush in force at the call
  FwBrush brush;
  std::int32_t rasterOp;
  bool clipped;                   // a clip rectangle or region was in force
  IntRect clip;                   // the clip's bounds then (the region's box intersected)
  // The rest of the drawing state at the call.
  std::uint32_t backColor = 0xFFFFFF;
  std::int32_t backMode = 2;
  std::int32_t fillMode = 1;
  std::int32_t alpha = 255;
  bool fillTransparent = false;   // hatched fills leave their background untouched
  // Text calls: the text (UTF-8), the advance of each character in pixels, the font.
  std::string text;
  std::vector<std::int32_t> advances;
  FwCallFont font;
  // Picture calls ("DrawImage", args: the destination left, top, right, bottom (exclusive)
  // and 1 when stretched smoothly): the pixels, shared between copies of the record.
  std::shared_ptr<const FwCallImage> image;
};
void SetDrawRecording(FwObject target, bool on);
// The calls recorded since the last take.
std::vector<FwDrawCall> TakeDrawRecord(FwObject target);

// ---- Drawing state ----------------------------------------------------------------------------

void SetPen(FwObject target, const FwPen *pen);
void SetBrush(FwObject target, const FwBrush *brush);
void GetDrawTools(FwObject target, FwDrawTools *tools);
void SetDrawTools(FwObject target, const FwDrawTools *tools);
std::uint32_t SetBackColor(FwObject target, std::uint32_t color);   // answers the old one
int SetBackMode(FwObject target, int mode);
int SetRasterOp(FwObject target, int op);
int GetRasterOp(FwObject target);
int SetFillMode(FwObject target, int mode);

// Clipping. A null rectangle removes the clip. GetClipRect answers the clip rectangle, or the
// whole surface when nothing clips.
void SetClipRect(FwObject target, const IntRect *rect);
void GetClipRect(FwObject target, IntRect *rect);
void GetClipState(FwObject target, FwClipState *state);
void SetClipState(FwObject target, const FwClipState *state);
// Clips to a region (in addition to no rectangle); null removes it.
void SetClipRegion(FwObject target, void *region);

// Repainting: between the two calls only the update rectangle needs drawing.
void BeginWinRepaint(FwObject target, const IntRect *update);
void EndWinRepaint(FwObject target);
bool IsUpdateNeeded(FwObject target, const IntRect *rect);

// Smoothing (2 antialiased, 0 or 1 not), rendering options and the drawing opacity (0..255).
int GetSmoothingMode(FwObject target);
int SetSmoothingMode(FwObject target, int mode);
int BeginSmoothDraw(FwObject target);   // answers the mode to give back to EndSmoothDraw
void EndSmoothDraw(FwObject target, int previous);
// The display quality of a window, kept with the window: enhanced rendering (0 off, 1 on)
// and the smoothing of text (0 none, 1 antialias), images (0 none, 1 low, 2 high) and
// vectors (0 none, 1 antialias), which its drawing uses while enhanced rendering is on. A
// window never set (or window 0) answers 0 for each.
int GetEnhancedRendering(FwObject window);
int GetTextSmoothing(FwObject window);
int GetImageSmoothing(FwObject window);
int GetVectorSmoothing(FwObject window);
void SetWindowSmoothing(FwObject window, int enhanced, int text, int image, int vector);
// How one drawing target smooths what it draws: vectors (0 none, 1 antialias: smoothing
// mode 2), text (-1 the drawing layer's own choice, antialiased; 0 none; 1 antialias)
// and scaled images (-1 the caller's choice; 0 none; 1 low; 2 high).
struct FwTargetSmoothing {
  int vector = 0;
  int text = -1;
  int image = -1;
};
FwTargetSmoothing GetTargetSmoothing(FwObject target);
void SetTargetSmoothing(FwObject target, const FwTargetSmoothing &smoothing);
// What a window's display quality asks of the targets it is drawn into: with enhanced
// rendering off, no vector smoothing and the drawing's own choice for text and images.
FwTargetSmoothing WindowTargetSmoothing(FwObject window);
int GetDrawAlpha(FwObject target);
int SetDrawAlpha(FwObject target, int alpha);

// ---- Primitives -----------------------------------------------------------------------------

void DrawLine(FwObject target, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void DrawPolyline(FwObject target, const IntPoint *points, int count);
// A closed polygon: filled with the brush by the fill mode, outlined with the pen.
void DrawPolygon(FwObject target, const IntPoint *points, int count);
// Several closed rings filled together (holes by the fill mode) and each outlined.
void DrawPolyPolygon(FwObject target, int lastRing, const int *ringCounts, const IntPoint *points);
void DrawIntRect(FwObject target, const IntRect *rect);
void DrawEllipse(FwObject target, const IntRect *rect);
void DrawRoundRect(FwObject target, const IntRect *rect, int cornerWidth, int cornerHeight);
// The arc of the ellipse in rect, counter-clockwise on the screen from the ray towards the
// start point to the ray towards the end point; DrawPie closes it through the centre and
// fills it.
void DrawArc(FwObject target, const IntRect *rect, std::int32_t x1, std::int32_t y1,
             std::int32_t x2, std::int32_t y2);
void DrawPie(FwObject target, const IntRect *rect, std::int32_t x1, std::int32_t y1,
             std::int32_t x2, std::int32_t y2);

// Off-screen bitmaps: BeginBitmapDraw makes a transparent image target of the size; its
// pixels become a bitmap with EndBitmapDraw (which destroys the target). DrawBitmap puts a
// bitmap's top-left corner at (x, y).
using FwBitmap = void *;
FwObject BeginBitmapDraw(int width, int height);
FwBitmap EndBitmapDraw(FwObject target);
void DrawBitmap(FwObject target, FwBitmap bitmap, std::int32_t x, std::int32_t y);
void DestroyBitmap(FwBitmap bitmap);
// Draws a picture of width x height pixels (0xAARRGGBB, not premultiplied, top row first)
// stretched over dest (right and bottom exclusive), smoothly or by the nearest pixel, at the
// drawing opacity and inside the clip. Recorded with its pixels, so metafiles keep it.
void DrawImagePixels(FwObject target, const std::uint32_t *argb, int width, int height,
                     const IntRect *dest, bool smooth);
// The same for pixels the caller is done with: they are premultiplied where they are and
// drawn from there, without a second picture of their size.
void DrawOwnImagePixels(FwObject target, std::uint32_t *argb, int width, int height, const IntRect *dest,
                        bool smooth);
// True when pictures drawn on the target are painted at once into its pixels (a bitmap or
// window picture, not recorded): a picture may then be drawn to it in parts.
bool IsImmediateImageTarget(FwObject target);

// ---- Framework rectangles and regions --------------------------------------------------------

// The framework's rectangle intersection: out = a and b; answers whether it is not empty.
bool IntersectRects(IntRect *out, const IntRect *a, const IntRect *b);
IntRect MakeRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

using FwRegion = void *;
enum FwRegionCombine : int { kRgnAnd = 1, kRgnOr = 2, kRgnXor = 3, kRgnDiff = 4, kRgnCopy = 5 };
enum FwRegionResult : int { kRgnError = 0, kRgnNull = 1, kRgnSimple = 2, kRgnComplex = 3 };
FwRegion CreateRectRgn(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// dst = a op b (b unused for kRgnCopy); answers the kind of the result.
int CombineRgn(FwRegion dst, FwRegion a, FwRegion b, int op);
int GetRgnBox(FwRegion region, IntRect *box);
bool PtInRegion(FwRegion region, std::int32_t x, std::int32_t y);
int SetRectRgn(FwRegion region, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// Deletes a region (or any drawing object this layer handed out); 1 when it was one.
int DeleteObject(void *object);
// How many regions are alive (a leak check for tests).
int CountLiveRegions();

// ---- Brush patterns -------------------------------------------------------------------------

// The 8 x 8 bitmap of a brush pattern: row r in bits[r], bit 7 the leftmost pixel, a set bit
// drawn in the fore colour. Answers 0 for patterns that have no bitmap (1, 2 and unknown).
int GetBrushPatternBits(int pattern, std::uint8_t bits[8]);
// Highest brush pattern number with a bitmap.
int HighestBrushPattern();
// How many device pixels one pattern pixel covers while drawing for output (pattern
// scaling: printing and export at a resolution above the screen's keep patterns their
// screen size); 1 normally. Answers the previous factor.
double SetBrushPatternScale(double factor);

}  // namespace cv
