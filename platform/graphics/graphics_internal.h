// The drawing surface record behind a drawing target, shared by the files of this layer.
#pragma once

#include "platform/graphics/cairo_library.h"

#include <memory>
#include <vector>

#include "platform/graphics/graphics.h"

namespace cv {

struct DrawSurface {
  FwObject owner = 0;
  bool ownsObject = false;     // the target was made here; destroying it destroys the object
  int kind = kSurfaceImage;
  int width = 0, height = 0;
  cairo_surface_t *surface = nullptr;
  cairo_t *cr = nullptr;
  FwDrawTools tools{};
  bool hasClip = false;
  IntRect clip{};
  cairo_region_t *clipRegion = nullptr;  // owned copy
  bool repainting = false;
  IntRect update{};
  int smoothing = 0;
  int textSmoothing = -1;     // FwTargetSmoothing's text and image
  int imageSmoothing = -1;
  int alpha = 255;
  bool recording = false;
  std::vector<FwDrawCall> record;
  // Scratch of the software raster operations: an alpha mask of the surface's size.
  cairo_surface_t *mask = nullptr;
  // The text state (selected font, colours) of the text services, freed with the surface.
  std::shared_ptr<void> text;
};

DrawSurface *FindDrawSurface(FwObject target);

// Converts a system colour (0x00RRGGBB) into Cairo's source colour, with the drawing opacity.
void SetSourceColor(DrawSurface *s, std::uint32_t color);
// Applies the clip rectangle and region to the context (after a reset of the clip).
void ApplyClip(DrawSurface *s);
// Records one call when the surface records.
// The pixels of an image surface as a recorded picture holds them (straight alpha).
std::shared_ptr<FwCallImage> CallImageOf(cairo_surface_t *surface);
void RecordCall(DrawSurface *s, const char *op, std::initializer_list<std::int32_t> args,
                const IntPoint *points = nullptr, int count = 0);

// A path the primitives build, then fill and/or stroke with the current tools.
enum PathPaint : int { kPaintStroke = 1, kPaintFill = 2, kPaintBoth = 3 };
using PathBuilder = void (*)(cairo_t *cr, const void *context, double strokeOffset);
void PaintPath(DrawSurface *s, PathBuilder build, const void *context, int paint);

// The brush as a Cairo source (solid colour or an 8 x 8 repeating pattern); background
// colour for the pattern's clear bits unless transparent. Answers false when the brush
// draws nothing.
bool SetBrushSource(DrawSurface *s, bool forBackground);

// The software path of the raster operations other than copy: the figure is drawn into an
// alpha mask, then every covered pixel of the image is combined with colour by the
// operation.
void ApplyRasterOp(DrawSurface *s, int op, std::uint32_t color, const IntRect &bounds);
cairo_t *BeginMaskDraw(DrawSurface *s, const IntRect &bounds);

}  // namespace cv
