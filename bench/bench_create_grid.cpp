// Inverse distance weighting of 100,000 points into a grid of 1,000 x 1,000 cells: our IDW
// plug-in (loaded from the program's folder, run as Create Grid runs it: Preprocess, then the
// steps under the progress meter, each cell written through the point source) beside GDAL's
// gridding of the same points with the same parameters (GDALGridCreate, invdist with power 2,
// a search radius of 10 cells and at most 12 points; what gdal_grid runs), both into memory;
// and the TIN plug-in on the same points.
#include <benchmark/benchmark.h>

#include <cpl_conv.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdalgrid.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "rasters/grid_interpolation.h"

namespace {

constexpr int kSide = 1000;
constexpr int kPoints = 100000;
constexpr double kRadius = 10;
constexpr int kMaxPoints = 12;

// The points, one to a cell (as Create Grid hands them after aggregation), with values of a
// smooth surface.
const std::vector<CvGridPoint> &Points() {
  static std::vector<CvGridPoint> points;
  if (!points.empty()) return points;
  std::mt19937 random(17);
  std::vector<std::uint8_t> taken(static_cast<size_t>(kSide) * kSide, 0);
  std::uniform_int_distribution<int> cell(0, kSide - 1);
  while (points.size() < static_cast<size_t>(kPoints)) {
    const int c = cell(random), r = cell(random);
    if (taken[static_cast<size_t>(r) * kSide + c]++) continue;
    points.push_back({c, r, 100 + 50 * std::sin(c / 90.0) * std::cos(r / 70.0)});
  }
  return points;
}

int StoreCell(void *target, std::int32_t column, std::int32_t row, double value) {
  (*static_cast<std::vector<double> *>(target))[static_cast<size_t>(row) * kSide + column] = value;
  return 1;
}

void RunPlugin(benchmark::State &state, const char *name) {
  std::vector<double> cells(static_cast<size_t>(kSide) * kSide);
  for (auto _ : state) {
    CvInterpolator *idw = cv::FindInterpolatorPlugin(name);
    if (!idw) {
      state.SkipWithError("no such plug-in beside the program");
      return;
    }
    cv::ParameterList *list = cv::NewParameterList();
    CvParameterList *l = &list->base;
    l->ops->set(l, "EXPONENT", 2);
    l->ops->set(l, "SEARCH RADIUS", kRadius);
    l->ops->set(l, "MAX POINTS", kMaxPoints);
    l->ops->set(l, "GRID HEIGHT", kSide);
    l->ops->set(l, "GRID WIDTH", kSide);
    cv::GridPointSource *source = cv::NewGridPointSource();
    source->points = Points();
    source->writer = StoreCell;
    source->target = &cells;
    if (!cv::RunGridInterpolation(l, &source->base, idw)) state.SkipWithError("interpolation failed");
    cv::FreeGridPointSource(&source);
    cv::FreeParameterList(&list);
    cv::ReleaseInterpolator(&idw);
    benchmark::DoNotOptimize(cells.data());
  }
}
void BM_CreateGridIdw(benchmark::State &state) { RunPlugin(state, "IDW"); }
BENCHMARK(BM_CreateGridIdw)->Unit(benchmark::kMillisecond)->UseRealTime();
// The triangulation of the same points (no GDAL counterpart timed here).
void BM_CreateGridTin(benchmark::State &state) { RunPlugin(state, "TIN"); }
BENCHMARK(BM_CreateGridTin)->Unit(benchmark::kMillisecond)->UseRealTime();

// Cell centres at whole numbers: the grid spans -0.5 .. 999.5 both ways.
void BM_GdalGridInvDist(benchmark::State &state) {
  const auto &points = Points();
  std::vector<double> x, y, z;
  for (const auto &p : points) {
    x.push_back(p.column);
    y.push_back(p.row);
    z.push_back(p.value);
  }
  GDALGridInverseDistanceToAPowerOptions *options = nullptr;
  GDALGridAlgorithm algorithm;
  if (ParseAlgorithmAndOptions("invdist:power=2:radius1=10:radius2=10:max_points=12:nodata=-9999", &algorithm,
                               reinterpret_cast<void **>(&options)) != CE_None) {
    state.SkipWithError("GDAL refused the options");
    return;
  }
  std::vector<double> cells(static_cast<size_t>(kSide) * kSide);
  for (auto _ : state) {
    if (GDALGridCreate(algorithm, options, static_cast<GUInt32>(x.size()), x.data(), y.data(), z.data(), -0.5,
                       kSide - 0.5, -0.5, kSide - 0.5, kSide, kSide, GDT_Float64, cells.data(), nullptr,
                       nullptr) != CE_None)
      state.SkipWithError("GDALGridCreate failed");
    benchmark::DoNotOptimize(cells.data());
  }
  CPLFree(options);
}
BENCHMARK(BM_GdalGridInvDist)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
