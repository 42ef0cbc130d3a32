// Drawing a large image into a window: a 10,000 x 10,000 RGB GeoTIFF (uncompressed strips,
// without overviews, and a copy with overviews) drawn whole into 1024 x 768 pixels through
// the binding and the engine library (DrawRasterImage onto an image target), beside GDAL's
// own decimated read of the same window into a buffer of that size (what the engine cannot
// beat: it reads the same pixels and then converts and places them).
#include <benchmark/benchmark.h>

#include <gdal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"
#include "rasters/raster_drawing.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"

namespace {

constexpr int kSide = 10000;
constexpr int kWidth = 1024, kHeight = 768;

// The test image, made once per run: diagonal bands of colour, written strip by strip.
const std::string &ImagePath(bool overviews) {
  static std::string plain, withOverviews;
  std::string &path = overviews ? withOverviews : plain;
  if (!path.empty()) return path;
  path = "/tmp/cv_bench_raster_" + std::to_string(getpid()) + (overviews ? "_ovr.tif" : ".tif");
  GDALAllRegister();
  GDALDriverH gtiff = GDALGetDriverByName("GTiff");
  char *options[] = {const_cast<char *>("INTERLEAVE=PIXEL"), nullptr};
  GDALDatasetH ds = GDALCreate(gtiff, path.c_str(), kSide, kSide, 3, GDT_Byte, options);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(kSide) * 3);
  int bands[3] = {1, 2, 3};
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      row[3 * x] = static_cast<std::uint8_t>((x + y) / 40);
      row[3 * x + 1] = static_cast<std::uint8_t>(x / 40);
      row[3 * x + 2] = static_cast<std::uint8_t>(y / 40);
    }
    if (GDALDatasetRasterIO(ds, GF_Write, 0, y, kSide, 1, row.data(), kSide, 1, GDT_Byte, 3, bands, 3, 0, 1) !=
        CE_None)
      std::abort();
  }
  if (overviews) {
    int levels[] = {2, 4, 8, 16};
    GDALBuildOverviews(ds, "NEAREST", 4, levels, 0, nullptr, nullptr, nullptr);
  }
  GDALClose(ds);
  return path;
}

struct Cleanup {
  ~Cleanup() {
    unlink(ImagePath(false).c_str());
    unlink(ImagePath(true).c_str());
  }
};

void DrawThroughEngine(benchmark::State &state) {
  static Cleanup cleanup;
  const bool overviews = state.range(0) != 0;
  cv::RasterTableRecord record;
  if (cv::OpenRasterImage(ImagePath(overviews).c_str(), &record) != 1) {
    state.SkipWithError("not opened");
    return;
  }
  cv::FwObject target = cv::CreateImageDrawTarget(kWidth, kHeight);
  const cv::IntRect source{0, 0, kSide, kSide}, destination{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    if (!cv::DrawRasterImage(record.image, &source, 0, target, &destination, 0, 0, nullptr, nullptr, 0, 50, 50,
                             255))
      state.SkipWithError("not drawn");
  }
  cv::DestroyDrawTarget(target);
  cv::CloseRasterImage(&record);
}

// Through a warp mesh of 16 x 12 cells (a slight shear, as a reprojection gives), by cubic
// convolution (Arg 0) or nearest neighbour (Arg 1).
void DrawThroughMesh(benchmark::State &state) {
  cv::RasterTableRecord record;
  if (cv::OpenRasterImage(ImagePath(false).c_str(), &record) != 1) {
    state.SkipWithError("not opened");
    return;
  }
  cv::RasterWarpMesh mesh;
  mesh.displayBounds[2] = kWidth;
  mesh.displayBounds[3] = kHeight;
  mesh.columns = 16;
  mesh.rows = 12;
  mesh.resampling = static_cast<std::int32_t>(state.range(0));
  const std::size_t n = cv::RasterWarpMeshVertexCount(mesh);
  std::vector<double> v(4 * n);
  for (int r = 0; r <= mesh.rows; ++r)
    for (int c = 0; c <= mesh.columns; ++c) {
      const std::size_t k = static_cast<std::size_t>(r) * (mesh.columns + 1) + c;
      const double x = kWidth * c / 16.0, y = kHeight * r / 12.0;
      v[2 * k] = x;
      v[2 * k + 1] = y;
      v[2 * (n + k)] = x * (kSide - 200) / kWidth + y * 0.2;
      v[2 * (n + k) + 1] = y * (kSide - 1) / kHeight;
    }
  cv::FwObject target = cv::CreateImageDrawTarget(kWidth, kHeight);
  const cv::IntRect source{0, 0, kSide, kSide}, destination{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    if (!cv::DrawRasterImage(record.image, &source, 0, target, &destination, 0, 0, &mesh, v.data(), 0, 50, 50,
                             255))
      state.SkipWithError("not drawn");
  }
  cv::DestroyDrawTarget(target);
  cv::CloseRasterImage(&record);
}

// Opened, drawn once and closed each time: nothing of the image is in GDAL's block cache.
void OpenDrawClose(benchmark::State &state) {
  const bool overviews = state.range(0) != 0;
  cv::FwObject target = cv::CreateImageDrawTarget(kWidth, kHeight);
  const cv::IntRect source{0, 0, kSide, kSide}, destination{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    cv::RasterTableRecord record;
    if (cv::OpenRasterImage(ImagePath(overviews).c_str(), &record) != 1 ||
        !cv::DrawRasterImage(record.image, &source, 0, target, &destination, 0, 0, nullptr, nullptr, 0, 50, 50,
                             255))
      state.SkipWithError("not drawn");
    cv::CloseRasterImage(&record);
  }
  cv::DestroyDrawTarget(target);
}

void OpenReadCloseWithGdal(benchmark::State &state) {
  const bool overviews = state.range(0) != 0;
  GDALAllRegister();
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kWidth) * kHeight * 3);
  int bands[3] = {1, 2, 3};
  for (auto _ : state) {
    GDALDatasetH ds = GDALOpen(ImagePath(overviews).c_str(), GA_ReadOnly);
    if (GDALDatasetRasterIO(ds, GF_Read, 0, 0, kSide, kSide, buffer.data(), kWidth, kHeight, GDT_Byte, 3, bands,
                            1, kWidth, static_cast<GSpacing>(kWidth) * kHeight) != CE_None)
      state.SkipWithError("not read");
    GDALClose(ds);
  }
}

void ReadWithGdal(benchmark::State &state) {
  const bool overviews = state.range(0) != 0;
  GDALAllRegister();
  GDALDatasetH ds = GDALOpen(ImagePath(overviews).c_str(), GA_ReadOnly);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kWidth) * kHeight * 3);
  int bands[3] = {1, 2, 3};
  for (auto _ : state) {
    if (GDALDatasetRasterIO(ds, GF_Read, 0, 0, kSide, kSide, buffer.data(), kWidth, kHeight, GDT_Byte, 3, bands,
                            1, kWidth, static_cast<GSpacing>(kWidth) * kHeight) != CE_None)
      state.SkipWithError("not read");
    benchmark::DoNotOptimize(buffer.data());
  }
  GDALClose(ds);
}

BENCHMARK(DrawThroughEngine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadWithGdal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawThroughMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenDrawClose)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenReadCloseWithGdal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
