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
  std::vector<std::uint32_t> pixels;
  try {
    pixels.resize(static_cast<std::size_t>(width) * height);
  } catch (const std::bad_alloc &) {
    return 0;
  }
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
  const int result = e->ops->draw(state->image, &r);
  if (!result) {
    ReportRasterError(state->image);
    return 0;
  }
  if (target) DrawOwnImagePixels(target, pixels.data(), width, height, destination, false);
  return result;
}

}  // namespace cv
