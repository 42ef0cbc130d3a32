// Drawing an open image: the engine renders the source rectangle into a picture of the
// destination's size, which goes to the target through the drawing layer, so recordings,
// metafiles and PDF files keep it.
#include <algorithm>
#include <new>
#include <vector>

#include "foundation/message_ids.h"
#include "platform/graphics/graphics.h"
#include "rasters/raster_drawing.h"
#include "rasters/raster_engine.h"
#include "rasters/raster_images.h"

namespace cv {

namespace {

constexpr int kLargestSide = 1 << 15;

int CallBreak() { return RasterDrawBreakCallback(); }

// Rows of the destination drawn on an image target as soon as the engine finishes them.
constexpr int kBandRows = 256;

struct BandTarget {
  FwObject target;
  const IntRect *destination;
  int width;
};

int32_t DrawBand(void *context, std::uint32_t *pixels, int32_t first, int32_t count) {
  const auto *b = static_cast<const BandTarget *>(context);
  const IntRect rows{b->destination->x1, b->destination->y1 + first, b->destination->x2,
                     b->destination->y1 + first + count};
  DrawOwnImagePixels(b->target, pixels, b->width, count, &rows, false);
  return 1;
}

}  // namespace

int DrawRasterImage(RasterImageState *state, const IntRect *source, FwObject window, FwObject target,
                    const IntRect *destination, int keep, std::uint32_t transparentColour,
                    const RasterWarpMesh *mesh, const double *meshVertices, int grey, int contrast,
                    int brightness, int alpha) {
  RasterEngine *e = GetRasterEngine();
  if (!e || !e->ops) {
    PostSimpleError(kMsgRasterEngineUnavailable);
    return 0;
  }
  if (!state || !state->image) {
    PostSimpleError(kMsgNoRasterImage);
    return 0;
  }
  if (!source || !destination) return 0;
  const int width = destination->x2 - destination->x1, height = destination->y2 - destination->y1;
  if (width <= 0 || height <= 0) return 1;   // nothing to draw
  if (width > kLargestSide || height > kLargestSide) return 0;
  // A picture painted at once on an image target is drawn a band of rows at a time, so the
  // drawing holds a band of the destination, not all of it; a recording or document keeps
  // one picture of the whole.
  const bool banded = target && height > kBandRows && IsImmediateImageTarget(target);
  std::vector<std::uint32_t> pixels;
  try {
    pixels.resize(static_cast<std::size_t>(width) * (banded ? kBandRows : height));
  } catch (const std::bad_alloc &) {
    return 0;
  }
  BandTarget band{target, destination, width};
  CvRasterWarpMesh warp{};
  if (mesh) {
    std::copy(mesh->displayBounds, mesh->displayBounds + 4, warp.displayBounds);
    warp.columns = mesh->columns;
    warp.rows = mesh->rows;
    std::copy(mesh->source, mesh->source + 4, warp.source);
    std::copy(mesh->clip, mesh->clip + 4, warp.clip);
    warp.reprojection = mesh->reprojection;
    warp.resampling = mesh->resampling;
  }
  CvRasterDrawRequest r{};
  r.source = {source->x1, source->y1, source->x2, source->y2};
  r.destination = {destination->x1, destination->y1, destination->x2, destination->y2};
  r.pixels = pixels.data();
  r.stride = width;
  r.transparencyMode = state->transparencyMode;
  r.keep = state->transparencyMode ? keep : 0;
  // The caller's colour has its lowest and third bytes exchanged; the engine takes 0x00RRGGBB.
  r.transparentColour = ((transparentColour & 0xFF) << 16) | (transparentColour & 0xFF00) |
                        ((transparentColour >> 16) & 0xFF);
  r.mesh = mesh ? &warp : nullptr;
  r.meshVertices = meshVertices;
  r.breakPoll = CallBreak;
  r.grey = grey;
  r.contrast = contrast;
  r.brightness = brightness;
  r.alpha = alpha;
  r.resampling = CV_RASTER_NEAREST;
  if (banded) {
    r.bandRows = kBandRows;
    r.rowsDone = DrawBand;
    r.rowsContext = &band;
  }
  const int result = e->ops->draw(state->image, &r);
  if (!result) {
    ReportRasterError(state->image);
    return 0;
  }
  if (target && !banded) DrawOwnImagePixels(target, pixels.data(), width, height, destination, false);
  return result;
}

}  // namespace cv
