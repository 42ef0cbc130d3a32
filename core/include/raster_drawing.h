// Raster layer drawing: which part of an image a map window needs, where it lands, with
// which display settings, and, when the image's coordinate system differs from the map's,
// the warp mesh that approximates the reprojection within one image pixel.
//
// The mesh is a regular grid of cells over the device rectangle it covers; each vertex holds
// its device position and the exact image position the reprojection gives it; inside a cell
// the engine interpolates. Exact transforms are computed only for the sampling grid, the
// edge tests and the vertices.
#pragma once

#include <cstdint>

#include "platform/framework/framework.h"
#include "rect.h"

namespace cv {

struct LayerRecord;
struct MapWindowRecord;

struct RasterWarpMesh {
  std::int32_t displayBounds[4] = {0, 0, 0, 0};   // min x, min y, max x, max y (device pixels)
  std::int32_t columns = 1, rows = 1;
  std::int32_t source[4] = {0, 0, 0, 0};          // the image pixel rectangle covered
  std::int32_t clip[4] = {0, 0, 0, 0};            // the device rectangle being drawn
  std::int32_t reprojection = 1;                  // the map's mode: 0 none, 1 always, 2 auto
  std::int32_t resampling = 0;                    // 0 cubic convolution, 1 nearest neighbour
};
// The vertex block of a mesh: (columns + 1) x (rows + 1) device points (x, y doubles, row by
// row), followed by as many image points.
inline std::size_t RasterWarpMeshVertexCount(const RasterWarpMesh &m) {
  return static_cast<std::size_t>(m.columns + 1) * static_cast<std::size_t>(m.rows + 1);
}

// Draws a raster, grid or WMS layer of a map window into the target over the device rectangle.
int DrawRasterLayer(FwObject window, const IntRect *device, FwObject target, LayerRecord *layer);
void FreeRasterWarpMesh(LayerRecord *layer);

}  // namespace cv
