// A 10,000 x 10,000 GeoTIFF in UTM zone 32 (made by scripts/make_raster_bench_image.sh into
// /tmp) redrawn by a longitude/latitude map window of 1024 x 768 pixels, every image pixel
// reprojected through the warp mesh; side by side with GDAL's warper making the same
// 1024 x 768 picture of the same file in memory, both by the nearest neighbour or both by
// cubic convolution (range 1). CV_BENCH_RASTER names another image of the same ground
// (scripts/make_raster_bench_image.sh OUT 4000 makes one of 4,000 x 4,000 pixels).
// The counters give GDAL's mean time and the ratio (ours over GDAL's); the second run moves
// the view a little at every redraw, so that the warp mesh is built anew each time.
#include <benchmark/benchmark.h>

#include <gdal.h>
#include <gdal_utils.h>
#include <cpl_string.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "platform/graphics/graphics.h"
#include "windows/registry/window_registry.h"

namespace {

std::string ImagePath() {
  const char *given = std::getenv("CV_BENCH_RASTER");
  return given ? given : "/tmp/cv_bench_raster_10k.tif";
}

void CloseAll() {
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  cv::ClearErrors();
}

cv::FwObject OpenImageMap(const std::string &image, bool cubic) {
  cv::InitUserFolders();
  char folder[] = "/tmp/cv_bench_rasterXXXXXX";
  static std::string tab;
  if (tab.empty()) {
    if (!mkdtemp(folder)) return 0;
    tab = std::string(folder) + "/image.tab";
    GDALAllRegister();
    GDALDatasetH ds = GDALOpen(image.c_str(), GA_ReadOnly);
    const std::string side = std::to_string(ds ? GDALGetRasterXSize(ds) : 10000);
    if (ds) GDALClose(ds);
    const std::string reg = "Register Table \"" + image + "\" Type \"Raster\" ControlPoints (694000, 5000000) (0, 0), "
                            "(706000, 5000000) (" + side + ", 0), (694000, 4991000) (0, " + side + ") "
                            "CoordSys Earth Projection 8, 104, \"m\", 9, 0, 0.9996, 500000, 0 Into \"" + tab + "\"";
    if (!cv::RunStatementQuiet(reg.c_str(), 0)) return 0;
  }
  if (!cv::RunStatementQuiet(("Open Table \"" + tab + "\" As image").c_str(), 0)) return 0;
  if (!cv::RunStatementQuiet("Map From image Width 768 Units \"pt\" Height 576 Units \"pt\"", 0)) return 0;
  const std::string resampling = cubic ? "CubicConvolution" : "NearestNeighbor";
  if (!cv::RunStatementQuiet(("Set Map CoordSys Earth Projection 1, 104 Image Reprojection Always Resampling " + resampling).c_str(), 0))
    return 0;
  cv::FwObject window = cv::GetTopWindowOfType(cv::kWinMap);
  // The image's ground and a little around it, at the map's aspect.
  const cv::DblRect view{11.4266946986, 45.025, 11.6533053014, 45.145};
  if (cv::MapWindowRecord *map = cv::GetMapRecord(window)) cv::SetMapViewRect(window, map, &view, 0, 0);
  return window;
}

// The same picture by GDAL's warper, into memory.
double GdalWarpSeconds(GDALDatasetH source, const cv::MapWindowRecord *map, bool cubic) {
  char te[200];
  std::snprintf(te, sizeof te, "%.12g %.12g %.12g %.12g", map->view.x1, map->view.y1, map->view.x2, map->view.y2);
  std::string args = std::string("-of MEM -t_srs EPSG:4326 -r ") + (cubic ? "cubic" : "near") + " -ts " + std::to_string(map->clientWidth) + " " +
                     std::to_string(map->clientHeight) + " -te " + te;
  char **argv = nullptr;
  std::string word;
  for (std::size_t i = 0; i <= args.size(); ++i) {
    if (i == args.size() || args[i] == ' ') {
      if (!word.empty()) argv = CSLAddString(argv, word.c_str());
      word.clear();
    } else {
      word += args[i];
    }
  }
  GDALWarpAppOptions *options = GDALWarpAppOptionsNew(argv, nullptr);
  CSLDestroy(argv);
  const auto start = std::chrono::steady_clock::now();
  int failed = 0;
  GDALDatasetH out = GDALWarp("", nullptr, 1, &source, options, &failed);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  GDALWarpAppOptionsFree(options);
  if (!out || failed) return -1;
  GDALClose(out);
  return seconds;
}

// range(0) 0: the same view at every redraw (the layer keeps its warp mesh); 1: the view
// moved a little at every redraw, so the mesh is made anew each time. range(1) 1: cubic.
void RedrawReprojected(benchmark::State &state) {
  const std::string image = ImagePath();
  if (access(image.c_str(), R_OK) != 0) {
    state.SkipWithError("no image: run scripts/make_raster_bench_image.sh");
    return;
  }
  const bool cubic = state.range(1) != 0;
  cv::FwObject window = OpenImageMap(image, cubic);
  cv::MapWindowRecord *map = window ? cv::GetMapRecord(window) : nullptr;
  if (!map) {
    state.SkipWithError("the image's map did not open");
    CloseAll();
    return;
  }
  GDALAllRegister();
  GDALDatasetH source = GDALOpen(image.c_str(), GA_ReadOnly);
  double ours = 0, peer = 0;
  const cv::DblRect home = map->view;
  int turn = 0;
  for (auto _ : state) {
    if (state.range(0)) {
      const double dx = (++turn % 2 ? 1 : -1) * (home.x2 - home.x1) / 1000;
      const cv::DblRect moved{home.x1 + dx, home.y1, home.x2 + dx, home.y2};
      cv::SetMapViewRect(window, map, &moved, 0, 0);
    }
    const auto start = std::chrono::steady_clock::now();
    const int ok = cv::PaintMapWindow(window);
    const double a = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double b = GdalWarpSeconds(source, map, cubic);
    if (!ok || b < 0) {
      state.SkipWithError(!ok ? "the map did not draw" : "GDAL's warp failed");
      break;
    }
    state.SetIterationTime(a);
    ours += a;
    peer += b;
  }
  GDALClose(source);
  const double n = static_cast<double>(state.iterations());
  if (n > 0 && peer > 0) {
    state.counters["gdalwarp_ms"] = peer / n * 1000;
    state.counters["ratio"] = ours / peer;
  }
  state.counters["width"] = map->clientWidth;
  state.counters["height"] = map->clientHeight;
  CloseAll();
}
BENCHMARK(RedrawReprojected)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
