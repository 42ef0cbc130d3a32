// Relief shading of a 5,000 x 5,000 Float32 GeoTIFF (made here on first use, in /tmp, or the
// file CV_BENCH_RELIEF names): the whole run of the Relief Shade statement (each cell read once
// through the grid engine, the shades written whole as a GeoTIFF beside the grid), side by side
// with GDAL's Zevenbergen-Thorne hill shading of the same file into a GeoTIFF. The counters
// give GDAL's mean time and the ratio (ours over GDAL's).
#include <benchmark/benchmark.h>

#include <gdal.h>
#include <gdal_utils.h>
#include <cpl_string.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/error_stack.h"
#include "rasters/relief_shading.h"

namespace {

// Times the engine's relief shading against GDAL's on the same grid file. ReliefShade has MakeGrid
// put the grid in place, then runs the engine and GdalHillshadeSeconds one after the other in each
// turn. Only the engine's seconds go to the benchmark as its time; GDAL's are summed apart and
// come out as counters. The grid stays on disk for later runs, while the shaded outputs are
// removed.
constexpr int kSide = 5000;

std::string GridPath() {
  const char *given = std::getenv("CV_BENCH_RELIEF");
  return given ? given : "/tmp/cv_bench_relief_5k.tif";
}

bool MakeGrid(const std::string &path) {
  // A readable file at this path is taken as it is, whatever its size, so a grid named by the
  // environment is not overwritten.
  if (access(path.c_str(), R_OK) == 0) return true;
  GDALAllRegister();
  GDALDriverH gtiff = GDALGetDriverByName("GTiff");
  // Written under another name and renamed only once every row has succeeded: a run cut short
  // leaves no half-made grid that the check above would accept next time.
  const std::string temporary = path + ".part";
  char **options = CSLSetNameValue(nullptr, "TILED", "YES");
  GDALDatasetH ds = gtiff ? GDALCreate(gtiff, temporary.c_str(), kSide, kSide, 1, GDT_Float32, options) : nullptr;
  CSLDestroy(options);
  if (!ds) return false;
  // Cells of 10 units with rows running downwards: the top edge is at y 4,100,000 and the bottom
  // edge at 4,100,000 - 5,000 * 10 = 4,050,000.
  double transform[6] = {500000, 10, 0, 4100000, 0, -10};
  GDALSetGeoTransform(ds, transform);
  GDALRasterBandH band = GDALGetRasterBand(ds, 1);
  GDALSetRasterNoDataValue(band, -9999);
  std::vector<float> row(kSide);
  bool ok = true;
  for (int r = 0; r < kSide && ok; ++r) {
    // Heights stay between 160 (500 - 300 - 40) and about 1,090, so no cell can equal the no-data
    // value.
    for (int c = 0; c < kSide; ++c)
      row[c] = static_cast<float>(500 + 300 * std::sin(c / 150.0) * std::cos(r / 170.0) + 40 * std::sin(c / 13.0 + r / 17.0) +
                                  0.05 * c);
    ok = GDALRasterIO(band, GF_Write, 0, r, kSide, 1, row.data(), kSide, 1, GDT_Float32, 0, 0) == CE_None;
  }
  // Closing writes out the tiles still cached, so it has to come before the rename.
  GDALClose(ds);
  return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

double GdalHillshadeSeconds(GDALDatasetH source, const std::string &out) {
  char **argv = nullptr;
  for (const char *word : {"-of", "GTiff", "-alg", "ZevenbergenThorne", "-az", "315", "-alt", "45", "-z", "0.5"})
    argv = CSLAddString(argv, word);
  GDALDEMProcessingOptions *options = GDALDEMProcessingOptionsNew(argv, nullptr);
  CSLDestroy(argv);
  const auto start = std::chrono::steady_clock::now();
  int failed = 0;
  GDALDatasetH made = GDALDEMProcessing(out.c_str(), source, "hillshade", nullptr, options, &failed);
  // Closed before the clock stops, because GDAL may write part of the output only here.
  if (made) GDALClose(made);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  GDALDEMProcessingOptionsFree(options);
  return made && !failed ? seconds : -1;
}

void ReliefShade(benchmark::State &state) {
  const std::string grid = GridPath();
  if (!MakeGrid(grid)) {
    state.SkipWithError("the grid could not be made");
    return;
  }
  GDALAllRegister();
  GDALDatasetH source = GDALOpen(grid.c_str(), GA_ReadOnly);
  const std::string gdalOut = grid + ".gdaldem.tif";
  double ours = 0, peer = 0;
  for (auto _ : state) {
    // Settings are made and released in every turn, but outside the clock.
    cv::ReliefShadingSettings settings;
    cv::InitReliefShading(&settings);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = cv::RunReliefShading(&settings, grid.c_str(), nullptr);
    const double a = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cv::ReleaseReliefShading(&settings);
    const double b = GdalHillshadeSeconds(source, gdalOut);
    if (!ok || b < 0) {
      state.SkipWithError(!ok ? "the shading failed" : "GDAL's hill shading failed");
      break;
    }
    state.SetIterationTime(a);
    ours += a;
    peer += b;
  }
  GDALClose(source);
  std::remove(gdalOut.c_str());
  std::remove((grid + ".shade.tif").c_str());
  const double n = static_cast<double>(state.iterations());
  if (n > 0 && peer > 0) {
    // With sums of 1.5 s (ours) and 3 s (GDAL) over 3 turns: gdaldem_ms is 1000 and ratio 0.5.
    state.counters["gdaldem_ms"] = peer / n * 1000;
    state.counters["ratio"] = ours / peer;
  }
  cv::ClearErrors();
}
BENCHMARK(ReliefShade)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
