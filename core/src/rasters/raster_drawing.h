// Raster layer drawing: which part of an image a map window needs, where it lands, with
// which display settings, and, when the image's coordinate system differs from the map's,
// the warp mesh that approximates the reprojection within one image pixel.
//
// The mesh is a regular grid of cells over the device rectangle it covers; each vertex holds
// its device position and the exact image position the reprojection gives it; inside a cell
// the engine interpolates. Exact transforms are computed only for the sampling grid, the
// edge tests and the vertices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "coordsys/coordsys.h"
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
// The same through a display system of its own (the map's view fitted into a print or an
// export target); display null draws through the map's own system.
int DrawRasterLayerIn(FwObject window, const CoordSys *display, const IntRect *device, FwObject target,
                      LayerRecord *layer);
void FreeRasterWarpMesh(LayerRecord *layer);

// ---- The warp mesh ---------------------------------------------------------------------------------
// ctx goes from the display system (first) to the layer's table system (second), whose
// internal coordinates are image pixels.

// The vertex block of a mesh made here (null for a mesh record made elsewhere).
const double *RasterWarpMeshVertices(const RasterWarpMesh *mesh);
// Frees a mesh made by BuildRasterWarpMesh or BuildIdentityMesh.
void DeleteRasterWarpMesh(RasterWarpMesh *mesh);

// Device positions of a (columns + 1) x (rows + 1) regular grid over a rectangle of internal
// coordinates, row by row; the last column and row sit exactly on the right and bottom edges.
void SampleDisplayGrid(const DisplayContext *ctx, const DblRect *region, DblPoint *out, int columns, int rows);
// A device point taken to image pixels.
void MapDisplayToSource(const DblPoint *device, DblPoint *source, const DisplayContext *ctx);
// How many straight pieces approximate the device-to-image mapping along one edge (from .. to
// at the fixed other coordinate `at`) within one image pixel, at most 800; 0 when the memory
// for an attempt is missing. *error gets the largest deviation of the chosen count.
int ChooseEdgeSegments(const DisplayContext *ctx, std::int32_t from, std::int32_t to, std::int32_t at,
                       bool horizontal, double *error);
// Builds the mesh over an image pixel rectangle into *mesh, replacing (and freeing) what was
// there; 0 when no count of segments could be chosen or nothing of it lies within. within
// (when given) limits the mesh to that device rectangle, the part being painted. A mesh
// already made for the same systems, view and rectangles is kept as it is.
int BuildRasterWarpMesh(const DisplayContext *ctx, const IntRect *region, RasterWarpMesh **mesh,
                        const IntRect *within = nullptr);
// A one-cell mesh mapping the device rectangle onto the source rectangle, or null.
RasterWarpMesh *BuildIdentityMesh(const IntRect *source, const IntRect *device);
// A one-cell mesh over the device rectangle whose corners keep their exact image positions
// through a transform that needs no reprojection (source: the image rectangle it may read).
RasterWarpMesh *BuildLinearMesh(const DisplayContext *ctx, const IntRect *source, const IntRect *device);

// ---- One layer's drawing ------------------------------------------------------------------------

struct RasterLayerPlan {
  IntRect source{0, 0, 0, 0};        // image pixels, inside the image
  IntRect destination{0, 0, 0, 0};   // every device pixel the source covers, even partly
  bool transform = false;            // the systems differ: drawn through a warp mesh
};

// False when the painted device rectangle shows nothing of a width x height image.
bool PlanRasterLayerDrawing(const DisplayContext *ctx, std::int32_t width, std::int32_t height,
                            const IntRect *device, RasterLayerPlan *plan);

// The mesh a planned drawing goes through: the layer's warp mesh (built or kept) when the
// systems differ; a one-cell mesh made into *identity (the caller frees it) when they do not
// and the map always reprojects; null otherwise, or when no mesh could be built. *destination
// gets the device rectangle to draw: with a warp mesh only its part inside the painted one.
// An image pixel larger than the painted rectangle (a close zoom) would make the destination
// many times that rectangle: then it is drawn over the painted part alone, through a one-cell
// mesh that keeps the exact positions.
const RasterWarpMesh *ChooseRasterLayerMesh(const DisplayContext *ctx, const RasterLayerPlan &plan, int reprojection,
                                            int resampling, const IntRect *device, LayerRecord *layer,
                                            RasterWarpMesh **identity, IntRect *destination);

}  // namespace cv
