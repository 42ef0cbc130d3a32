// The warp mesh of a reprojected image: a regular grid of cells over the device rectangle the
// image covers, each vertex holding its exact image position, fine enough that interpolating
// inside a cell stays within one image pixel of the exact transform.
//
// The number of cells across is chosen along the top and bottom edges of the device box, the
// number down along its left and right edges: the fewest straight pieces that follow the
// mapping within a pixel, at most 800. The vertices sit at evenly spaced device positions (in
// doubles), so the cells tested along the edges are the cells the engine interpolates in; the
// cell centres are then checked as well and the grid refined where the mapping bends inside.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "coordsys/display_transform.h"
#include "rasters/raster_drawing.h"

namespace cv {

namespace {

constexpr int kMaxSegments = 800;
constexpr int kSampleCells = 40;
constexpr double kPixelBound = 1.0;

// A mesh made here: the record, its vertex block and what it was made for.
struct OwnedWarpMesh : RasterWarpMesh {
  std::vector<double> vertices;
  std::vector<unsigned char> key;
};

void AppendBytes(std::vector<unsigned char> *key, const void *data, std::size_t size) {
  const auto *p = static_cast<const unsigned char *>(data);
  key->insert(key->end(), p, p + size);
}

// What decides a mesh: both systems with their scaling, display mapping and affine part, and
// the image rectangle it covers.
void AppendSystemKey(std::vector<unsigned char> *key, const CoordSys *cs) {
  std::uint8_t params[kCoordSysParamsSize];
  EncodeCoordSysParams(&cs->params, params);
  AppendBytes(key, &cs->projectionType, sizeof cs->projectionType);
  AppendBytes(key, params, sizeof params);
  const double numbers[] = {cs->scaleX, cs->scaleY, cs->dispX, cs->dispY, cs->worldX, cs->worldY,
                            cs->worldWidth, cs->worldHeight};
  AppendBytes(key, numbers, sizeof numbers);
  AppendBytes(key, cs->recordAffine, sizeof cs->recordAffine);
  const std::int32_t device[] = {cs->deviceX, cs->deviceY, cs->deviceWidth, cs->deviceHeight};
  AppendBytes(key, device, sizeof device);
  AppendBytes(key, &cs->flags, sizeof cs->flags);
}

std::vector<unsigned char> MeshKey(const DisplayContext *ctx, const IntRect *region, const IntRect *within) {
  std::vector<unsigned char> key;
  AppendSystemKey(&key, &ctx->first);
  AppendSystemKey(&key, &ctx->second);
  AppendBytes(&key, &ctx->swapped, sizeof ctx->swapped);
  AppendBytes(&key, region, sizeof *region);
  const IntRect none{0, 0, -1, -1};
  AppendBytes(&key, within ? within : &none, sizeof none);
  return key;
}

bool Finite(const DblPoint &p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Device positions of n + 1 evenly spaced ends from `from` to `to`, the last exactly at `to`.
double EvenPosition(double from, double to, int k, int n) {
  return k == n ? to : from + (to - from) * k / n;
}

// The largest distance, in image pixels, between the exact image position and the bilinear
// interpolation of the cell's corners, at the centre of every cell and the middle of every
// inner cell edge.
double InteriorError(const DisplayContext *ctx, const double *device, const double *source, int columns,
                     int rows) {
  const int across = columns + 1;
  auto at = [&](const double *block, int c, int r) {
    const std::size_t i = 2 * (static_cast<std::size_t>(r) * across + c);
    return DblPoint{block[i], block[i + 1]};
  };
  double worst = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const DblPoint d00 = at(device, c, r), d11 = at(device, c + 1, r + 1);
      const DblPoint s00 = at(source, c, r), s10 = at(source, c + 1, r), s01 = at(source, c, r + 1),
                     s11 = at(source, c + 1, r + 1);
      for (const DblPoint f : {DblPoint{0.5, 0.5}, DblPoint{0.5, 0.0}, DblPoint{0.0, 0.5}}) {
        const DblPoint d{d00.x + (d11.x - d00.x) * f.x, d00.y + (d11.y - d00.y) * f.y};
        DblPoint exact{};
        MapDisplayToSource(&d, &exact, ctx);
        if (!Finite(exact)) continue;
        const double ix = (s00.x * (1 - f.x) + s10.x * f.x) * (1 - f.y) + (s01.x * (1 - f.x) + s11.x * f.x) * f.y;
        const double iy = (s00.y * (1 - f.x) + s10.y * f.x) * (1 - f.y) + (s01.y * (1 - f.x) + s11.y * f.x) * f.y;
        const double e = std::max(std::fabs(ix - exact.x), std::fabs(iy - exact.y));
        worst = std::max(worst, std::isfinite(e) ? e : HUGE_VAL);
      }
    }
  return worst;
}

// The vertices of a columns x rows grid over the display bounds: device points, then the
// image points they map to.
void FillVertices(const DisplayContext *ctx, const DblRect &bounds, int columns, int rows,
                  std::vector<double> *block) {
  const std::size_t count = static_cast<std::size_t>(columns + 1) * static_cast<std::size_t>(rows + 1);
  block->assign(4 * count, 0.0);
  double *device = block->data();
  double *source = device + 2 * count;
  std::size_t i = 0;
  for (int r = 0; r <= rows; ++r) {
    const double y = EvenPosition(bounds.y1, bounds.y2, r, rows);
    for (int c = 0; c <= columns; ++c, ++i) {
      const DblPoint d{EvenPosition(bounds.x1, bounds.x2, c, columns), y};
      DblPoint s{};
      MapDisplayToSource(&d, &s, ctx);
      device[2 * i] = d.x;
      device[2 * i + 1] = d.y;
      source[2 * i] = s.x;
      source[2 * i + 1] = s.y;
    }
  }
}

}  // namespace

const double *RasterWarpMeshVertices(const RasterWarpMesh *mesh) {
  if (!mesh) return nullptr;
  const auto *owned = static_cast<const OwnedWarpMesh *>(mesh);
  return owned->vertices.empty() ? nullptr : owned->vertices.data();
}

void DeleteRasterWarpMesh(RasterWarpMesh *mesh) { delete static_cast<OwnedWarpMesh *>(mesh); }

void SampleDisplayGrid(const DisplayContext *ctx, const DblRect *region, DblPoint *out, int columns, int rows) {
  if (!ctx || !region || !out || columns < 1 || rows < 1) return;
  std::size_t i = 0;
  for (int r = 0; r <= rows; ++r) {
    const double y = EvenPosition(region->y1, region->y2, r, rows);
    for (int c = 0; c <= columns; ++c) out[i++] = DblPoint{EvenPosition(region->x1, region->x2, c, columns), y};
  }
  WorldToDisplayPointsF(out, out, ctx, static_cast<int>(i));
}

void MapDisplayToSource(const DblPoint *device, DblPoint *source, const DisplayContext *ctx) {
  DisplayToWorldPointsF(device, source, ctx, 1);
}

int ChooseEdgeSegments(const DisplayContext *ctx, std::int32_t from, std::int32_t to, std::int32_t at,
                       bool horizontal, double *error) {
  if (error) *error = 0;
  if (!ctx) return 0;
  if (to < from) std::swap(from, to);
  auto devicePoint = [&](double p) {
    return horizontal ? DblPoint{p, static_cast<double>(at)} : DblPoint{static_cast<double>(at), p};
  };
  // The exact image position of every device pixel of the edge, computed once.
  const std::size_t count = static_cast<std::size_t>(to) - static_cast<std::size_t>(from) + 1;
  std::unique_ptr<DblPoint[]> exact(new (std::nothrow) DblPoint[count]);
  if (!exact) return 0;
  for (std::size_t i = 0; i < count; ++i) exact[i] = devicePoint(from + static_cast<double>(i));
  DisplayToWorldPointsF(exact.get(), exact.get(), ctx, static_cast<int>(count));

  const double span = static_cast<double>(to) - from;
  double best = 1e15, previous = 1e15;
  int bestCount = 0;
  for (int n = 1; n <= kMaxSegments; ++n) {
    std::unique_ptr<DblPoint[]> ends(new (std::nothrow) DblPoint[n + 1]);
    if (!ends) return 0;
    for (int k = 0; k <= n; ++k) ends[k] = devicePoint(EvenPosition(from, to, k, n));
    DisplayToWorldPointsF(ends.get(), ends.get(), ctx, n + 1);
    double worst = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (!Finite(exact[i])) continue;
      const double p = from + static_cast<double>(i);
      int s = span > 0 ? static_cast<int>((p - from) * n / span) : 0;
      s = std::clamp(s, 0, n - 1);
      const double a = EvenPosition(from, to, s, n), b = EvenPosition(from, to, s + 1, n);
      const double t = b > a ? (p - a) / (b - a) : 0.0;
      const double ix = ends[s].x + (ends[s + 1].x - ends[s].x) * t;
      const double iy = ends[s].y + (ends[s + 1].y - ends[s].y) * t;
      const double e = std::max(std::fabs(ix - exact[i].x), std::fabs(iy - exact[i].y));
      worst = std::max(worst, std::isfinite(e) ? e : HUGE_VAL);
    }
    // More pieces no longer help once the error is small and starts to grow.
    if (n > 1 && worst > previous && previous < 2.0) break;
    if (worst < best) {
      best = worst;
      bestCount = n;
    }
    if (worst <= kPixelBound) break;
    previous = worst;
  }
  if (error) *error = best;
  return bestCount;
}

int BuildRasterWarpMesh(const DisplayContext *ctx, const IntRect *region, RasterWarpMesh **mesh,
                        const IntRect *within) {
  if (!ctx || !region || !mesh) return 0;
  std::vector<unsigned char> key = MeshKey(ctx, region, within);
  if (*mesh && static_cast<OwnedWarpMesh *>(*mesh)->key == key) return 1;

  DblRect r{};
  IntRectToDbl(region, &r);
  // The device box the image rectangle covers, from a 41 x 41 sampling.
  std::vector<DblPoint> grid(static_cast<std::size_t>(kSampleCells + 1) * (kSampleCells + 1));
  SampleDisplayGrid(ctx, &r, grid.data(), kSampleCells, kSampleCells);
  double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
  auto widen = [&](const std::vector<DblPoint> &points) {
    for (const DblPoint &p : points) {
      if (!Finite(p)) continue;
      x1 = std::min(x1, std::round(std::max(p.x, -1e9)));
      y1 = std::min(y1, std::round(std::max(p.y, -1e9)));
      x2 = std::max(x2, std::round(std::min(p.x, 1e9)));
      y2 = std::max(y2, std::round(std::min(p.y, 1e9)));
    }
  };
  widen(grid);
  // Only the painted part needs cells: at a close zoom the image pixels around the view
  // reach far beyond it.
  auto clip = [&] {
    if (!within) return;
    x1 = std::max(x1, static_cast<double>(within->x1));
    y1 = std::max(y1, static_cast<double>(within->y1));
    x2 = std::min(x2, static_cast<double>(within->x2));
    y2 = std::min(y2, static_cast<double>(within->y2));
  };
  clip();
  if (x2 < x1 || y2 < y1) return 0;
  const auto ix1 = static_cast<std::int32_t>(x1), iy1 = static_cast<std::int32_t>(y1);
  const auto ix2 = static_cast<std::int32_t>(x2), iy2 = static_cast<std::int32_t>(y2);
  double e = 0;
  int columns = 1, rows = 1;
  if (ix2 > ix1)
    columns = std::max(ChooseEdgeSegments(ctx, ix1, ix2, iy1, true, &e), ChooseEdgeSegments(ctx, ix1, ix2, iy2, true, &e));
  if (iy2 > iy1)
    rows = std::max(ChooseEdgeSegments(ctx, iy1, iy2, ix1, false, &e), ChooseEdgeSegments(ctx, iy1, iy2, ix2, false, &e));
  if (columns <= 0 || rows <= 0) return 0;

  // The region sampled at the chosen counts may reach a little beyond the 41 x 41 box.
  grid.assign(static_cast<std::size_t>(columns + 1) * static_cast<std::size_t>(rows + 1), DblPoint{});
  SampleDisplayGrid(ctx, &r, grid.data(), columns, rows);
  widen(grid);
  clip();
  const DblRect bounds{x1, y1, x2, y2};

  auto owned = std::unique_ptr<OwnedWarpMesh>(new (std::nothrow) OwnedWarpMesh);
  if (!owned) return 0;
  FillVertices(ctx, bounds, columns, rows, &owned->vertices);
  // Where the mapping bends inside the box more than along its edges, finer cells.
  while (columns < kMaxSegments || rows < kMaxSegments) {
    owned->columns = columns;
    owned->rows = rows;
    const std::size_t half = 2 * RasterWarpMeshVertexCount(*owned);
    if (InteriorError(ctx, owned->vertices.data(), owned->vertices.data() + half, columns, rows) <= kPixelBound) break;
    columns = std::min(kMaxSegments, columns * 2);
    rows = std::min(kMaxSegments, rows * 2);
    FillVertices(ctx, bounds, columns, rows, &owned->vertices);
  }
  owned->columns = columns;
  owned->rows = rows;
  owned->displayBounds[0] = static_cast<std::int32_t>(x1);
  owned->displayBounds[1] = static_cast<std::int32_t>(y1);
  owned->displayBounds[2] = static_cast<std::int32_t>(x2);
  owned->displayBounds[3] = static_cast<std::int32_t>(y2);
  owned->source[0] = region->x1;
  owned->source[1] = region->y1;
  owned->source[2] = region->x2;
  owned->source[3] = region->y2;
  owned->reprojection = 1;
  owned->resampling = 0;
  owned->key = std::move(key);
  DeleteRasterWarpMesh(*mesh);
  *mesh = owned.release();
  return 1;
}

RasterWarpMesh *BuildIdentityMesh(const IntRect *source, const IntRect *device) {
  if (!source || !device) return nullptr;
  auto *mesh = new (std::nothrow) OwnedWarpMesh;
  if (!mesh) return nullptr;
  mesh->columns = mesh->rows = 1;
  const std::int32_t d[4] = {device->x1, device->y1, device->x2, device->y2};
  std::memcpy(mesh->displayBounds, d, sizeof d);
  std::memcpy(mesh->clip, d, sizeof d);
  const std::int32_t s[4] = {source->x1, source->y1, source->x2, source->y2};
  std::memcpy(mesh->source, s, sizeof s);
  mesh->vertices = {static_cast<double>(device->x1), static_cast<double>(device->y1),
                    static_cast<double>(device->x2), static_cast<double>(device->y1),
                    static_cast<double>(device->x1), static_cast<double>(device->y2),
                    static_cast<double>(device->x2), static_cast<double>(device->y2),
                    static_cast<double>(source->x1), static_cast<double>(source->y1),
                    static_cast<double>(source->x2), static_cast<double>(source->y1),
                    static_cast<double>(source->x1), static_cast<double>(source->y2),
                    static_cast<double>(source->x2), static_cast<double>(source->y2)};
  return mesh;
}

RasterWarpMesh *BuildLinearMesh(const DisplayContext *ctx, const IntRect *source, const IntRect *device) {
  if (!ctx || !source || !device) return nullptr;
  RasterWarpMesh *mesh = BuildIdentityMesh(source, device);
  if (!mesh) return nullptr;
  auto &block = static_cast<OwnedWarpMesh *>(mesh)->vertices;
  for (int i = 0; i < 4; ++i) {
    const DblPoint d{block[2 * i], block[2 * i + 1]};
    DblPoint s{};
    MapDisplayToSource(&d, &s, ctx);
    block[8 + 2 * i] = s.x;
    block[8 + 2 * i + 1] = s.y;
  }
  return mesh;
}

}  // namespace cv
