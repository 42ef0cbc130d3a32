// Stamps: a small figure drawn many times over (a chart on every row of a table) is drawn
// once into a transparent image and that image's pixels are laid wherever the figure
// repeats. A figure moved by whole pixels covers the same pixels by the same measure, so
// the picture is the one of drawing each figure in place, up to the rounding of the
// smoothed edges' blending (a step of one or two in 255).
#pragma once

#include "platform/graphics/graphics.h"

namespace cv {

// True when stamps laid on the target look as drawing there would: pixels in memory, drawn
// opaque and copied (no raster operation), not recorded.
bool TargetTakesStamps(FwObject target);

// A target of width x height transparent pixels to draw a stamp into, drawing as the
// target does (its smoothing, pen, brush and background); 0 when it cannot be made.
FwObject BeginDrawStamp(FwObject target, int width, int height);
// Ends the drawing: the stamp's pixels as a bitmap (DestroyBitmap frees it) and the box
// of those that show (x2, y2 exclusive). Null, with the target destroyed all the same,
// when no pixel shows.
FwBitmap EndDrawStamp(FwObject stampTarget, IntRect *ink);

// Where a stamp goes: the part of it (x2, y2 exclusive) with its top left corner at x, y.
struct FwStampPlace {
  FwBitmap stamp;
  IntRect part;
  int x, y;
};
// Lays the stamps over the target in order, within its clip. A recording target does not
// record them: callers that draw through stamps ask TargetTakesStamps first.
void DrawStamps(FwObject target, const FwStampPlace *places, int count);

}  // namespace cv
