// An object read inside an expression over the 1,000,000 points of the rows benchmark
// (scripts/make_point_table.sh, CV_BENCH_POINTS, default build/bench-data/points.tab):
// `Select Sum(CentroidX(obj)) From big`, beside the sequential row cursor alone reading
// every object, and a loop through GDAL's OGR over the same file summing each point's x.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>

#include <cstdlib>
#include <string>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "foundation/vfile.h"

namespace {

std::string PointTable() {
  const char *env = std::getenv("CV_BENCH_POINTS");
  return env && *env ? env : "build/bench-data/points.tab";
}

bool Run(const std::string &statement) {
  const int ok = cv::RunStatementQuiet(statement.c_str(), 0);
  cv::ClearErrors();
  return ok != 0;
}

// The file cache the application starts with (the common main does not).
cv::TableRecord *OpenBig(benchmark::State &state) {
  if (!cv::VFileCacheActive()) cv::VFileCacheInit();
  if (cv::TableRecord *t = cv::FindTable("big")) return t;
  if (Run("Open Table \"" + PointTable() + "\" As big")) return cv::FindTable("big");
  state.SkipWithError("points.tab did not open: make it with scripts/make_point_table.sh");
  return nullptr;
}

void SumOfCentroidX(benchmark::State &state) {
  if (!OpenBig(state)) return;
  for (auto _ : state) {
    if (!Run("Select Sum(CentroidX(obj)) From big Into r Noselect")) {
      state.SkipWithError("the Select failed");
      return;
    }
  }
  if (cv::TableRecord *r = cv::FindTable("r")) cv::CloseTable(r);
}
BENCHMARK(SumOfCentroidX)->Iterations(3)->Unit(benchmark::kMillisecond);

// Every object read once by the sequential cursor (the least any reading of the objects
// costs), its rectangle's centre summed.
void SequentialCursorAlone(benchmark::State &state) {
  cv::TableRecord *t = OpenBig(state);
  if (!t) return;
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  cv::NewObject(&h, &o, cv::kObjPoint, 0);
  for (auto _ : state) {
    double sum = 0;
    cv::RowCursor c;
    if (cv::RowCursorOpen(&c, t)) {
      while (cv::RowCursorNext(&c, 1, o)) sum += (static_cast<double>(o->mbr.x1) + o->mbr.x2) / 2;
      cv::RowCursorClose(&c);
    }
    benchmark::DoNotOptimize(sum);
  }
  cv::FreeObject(&h);
}
BENCHMARK(SequentialCursorAlone)->Iterations(3)->Unit(benchmark::kMillisecond);

void SumOfXThroughOgr(benchmark::State &state) {
  GDALAllRegister();
  GDALDatasetH ds = GDALOpenEx(PointTable().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
  if (!ds) {
    state.SkipWithError("OGR did not open points.tab");
    return;
  }
  OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
  for (auto _ : state) {
    double sum = 0;
    OGR_L_ResetReading(layer);
    for (OGRFeatureH f; (f = OGR_L_GetNextFeature(layer)) != nullptr; OGR_F_Destroy(f))
      if (OGRGeometryH g = OGR_F_GetGeometryRef(f)) sum += OGR_G_GetX(g, 0);
    benchmark::DoNotOptimize(sum);
  }
  GDALClose(ds);
}
BENCHMARK(SumOfXThroughOgr)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
