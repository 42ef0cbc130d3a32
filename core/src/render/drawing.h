// Styled drawing: the pen pattern set (the complex line styles of the pen pattern file), the
// pen width conversions, the styled drawing family through which every line, outline and
// fill of a window goes, and the line-style interpreter that draws complex patterns.
//
// Every member of the family takes the drawing target first and draws with its current pen
// and brush. Between drawing calls the target's pen holds the style's width code (0..7
// pixels, 10 and up tenths of a point plus 10); each call converts it to device pixels for
// its own duration and gives the target its pen and brush back afterwards.
#pragma once

#include <cstdint>

#include "platform/graphics/graphics.h"
#include "rect.h"
#include "render/style_records.h"

namespace cv {

// ---- Output state ---------------------------------------------------------------------------
// While a window prints or is saved as an image, sizes convert through the output's
// resolution and the wide device range applies.

// Integer ratio of the print device's resolution to the screen's while printing, else 0.
int PrintScaleFactor();
void SetPrintScaleFactor(int factor);
bool PrintPageActive();
void SetPrintPageActive(bool on);
// The print setup in force while a print job prepares its pages (opaque), or null.
void *CurrentPrintSetup();
void SetCurrentPrintSetup(void *setup);
// Dots per inch of the current output (96 for the screen by default).
double GetOutputDpi();
void SetOutputDpi(double dpi);
// Output resolution x tenths / 720, unrounded.
double TenthsPointsToPixels(double tenths);
// The device range: nothing outside it is handed to a drawing surface.
IntRect DeviceRange();

// ---- Pen pattern set ---------------------------------------------------------------------

constexpr int kMaxPenPatterns = 128;
constexpr int kPathScratchPoints = 8192;
constexpr int kBandBufferPoints = 512;

// Loads the pen pattern file found among the support folders. 0 only when the path scratch
// cannot be had; a missing or damaged file leaves 3 patterns and every line solid (a damaged
// one says so with an error).
int LoadPenPatterns();
// The same, with the file only found now and read when a pattern is first asked for.
int DeferPenPatterns();
// Loads the pattern set from the bytes of a pattern file (a copy is kept); a file that is
// damaged posts message 42000 with name and is not loaded. 1 when loaded.
int LoadPenPatternBytes(const std::uint8_t *bytes, int length, const char *name);
int FreePenPatterns();
bool PenPatternsLoaded();
int PenPatternCount();
// Number of passes of record pattern & 127; 1 when no file or beyond the count.
int PenPassCount(int pattern);
bool IsInterleavablePattern(int pattern);
void SetInterleavePass(std::int16_t pass);
std::int16_t GetInterleavePass();
// Every polygon fill reaches the framework whole while suspended. The pair nests: only the
// outermost restore puts the limits back.
void SuspendPolygonLimits();
void RestorePolygonLimits();

// The record of a pattern as the interpreter reads it: its bytes (pass count, extent, flags,
// then the passes) and length; the built-in continuous record when no file is loaded.
const std::uint8_t *GetPenPatternRecord(int pattern, int *length);

// "ThinNodes": merge short segments of complex open paths (read at start-up).
void LoadThinNodesSetting();
void SetThinNodes(int on);
int GetThinNodes();
// "PolygonMode": filled polygons go to the framework whole (read at start-up).
void LoadPolygonMode();
void SetPolygonMode(int on);
std::uint16_t GetPolygonMode();

// ---- Pen widths -------------------------------------------------------------------------------

std::int16_t PenWidthToPixels(std::int16_t code);
double PenWidthScale(double n, int code);
std::int32_t PenWidthScaleRounded(std::int16_t n, int code);
// The pixel width that drawing the pen covers across the line, complex patterns included.
std::int16_t PenDrawnWidth(const FwPen *pen);

// A style pen as the framework pen record (width code, pattern, style, colour).
FwPen PenStyleToFwPen(const PenStyle &pen);
// Selects a fill style: the brush, the background colour and the transparent flag.
void ApplyBrushStyle(FwObject target, const BrushStyle &brush);

// ---- The styled drawing family ------------------------------------------------------------------

void DrawStyledLine(FwObject target, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                    std::int32_t y2);
void DrawStyledOpenPath(FwObject target, const IntPoint *points, int count);
void DrawStyledSmoothPath(FwObject target, const IntPoint *points, int count);
void DrawStyledArc(FwObject target, const IntRect *rect, std::int32_t x1, std::int32_t y1,
                   std::int32_t x2, std::int32_t y2);
void DrawStyledRectangle(FwObject target, const IntRect *rect);
void DrawStyledEllipse(FwObject target, const IntRect *rect);
void DrawStyledRoundRect(FwObject target, const IntRect *rect, int cornerWidth,
                         int cornerHeight);
void DrawStyledPolygon(FwObject target, const IntPoint *points, int count);
void DrawStyledPolyPolygon(FwObject target, int lastRing, const int *ringCounts,
                           const IntPoint *points);
// A label line with filled arrowheads; the target keeps the arrowheads' pen and brush.
void DrawLabelLine(FwObject target, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                   std::int32_t y2, std::uint16_t arrowStart, std::uint16_t arrowEnd);
// The same as DrawStyledOpenPath (the name other subsystems call it by).
void DrawStyledPolyline(FwObject target, const IntPoint *points, int count);

// Shape points (exposed for tests and for the callers that outline shapes themselves).
void EllipsePoints(int count, IntPoint *out, const IntPoint &centre, std::int32_t rx,
                   std::int32_t ry, double start, double step);
double EllipseAngle(double a, double b);
void ArcAngles(const IntPoint &start, std::int32_t rx, std::int32_t ry, const IntPoint &end,
               const IntPoint &centre, double *startAngle, double *endAngle);
int RoundRectPoints(const IntRect &rect, int cornerWidth, int cornerHeight, IntPoint out[33]);

// ---- Line-style interpreter ----------------------------------------------------------------------

// Draws the path with the complex line style of the target's pen (the pen as the styled
// family prepared it). The caller restores the pen and brush afterwards.
void DrawStyledPath(FwObject target, const IntPoint *points, int count, std::uint16_t smooth,
                    double minimumSegment);

}  // namespace cv
