// DXF import: the US counties as GDAL writes them (one HATCH per county, its boundary
// paths the rings), imported by the Import statement into a native table; beside it the
// same file turned into a MapInfo .TAB by ogr2ogr (the program run whole, as a user runs
// it), when ogr2ogr is on the path. The drawing is made by scripts/make_dxf_bench.sh into
// the file named by CV_BENCH_DXF (default build/bench-data/counties.dxf); it is never
// committed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"

namespace {

std::string CountiesDxf() {
  const char *env = std::getenv("CV_BENCH_DXF");
  return env && *env ? env : "build/bench-data/counties.dxf";
}

std::string BenchDxfFolder() {
  static const std::string folder = [] {
    std::string f = std::string(cv::GetTempFolder()) + "bench-dxf";
    cv::CreateDirectoryTree(f.c_str());
    std::atexit([] { cv::RemoveDirectoryTree((std::string(cv::GetTempFolder()) + "bench-dxf").c_str()); });
    return f;
  }();
  return folder;
}

void ImportDxfCounties(benchmark::State &state) {
  const std::string statement =
      "Import \"" + CountiesDxf() + "\" Type \"DXF\" Into \"" + BenchDxfFolder() + "/counties.tab\" Overwrite";
  for (auto _ : state) {
    if (!cv::RunStatementQuiet(statement.c_str(), 0)) {
      state.SkipWithError("the import failed: make counties.dxf with scripts/make_dxf_bench.sh");
      cv::ClearErrors();
      return;
    }
    state.PauseTiming();
    cv::CloseAllTables();
    state.ResumeTiming();
  }
}
BENCHMARK(ImportDxfCounties)->Unit(benchmark::kMillisecond);

void OgrDxfCountiesToTab(benchmark::State &state) {
  if (std::system("ogr2ogr --version > /dev/null 2>&1") != 0) {
    state.SkipWithError("ogr2ogr is not on the path");
    return;
  }
  const std::string out = BenchDxfFolder() + "/ogr_counties.tab";
  const std::string command = "ogr2ogr -f \"MapInfo File\" \"" + out + "\" \"" + CountiesDxf() + "\" 2>/dev/null";
  for (auto _ : state) {
    state.PauseTiming();
    for (const char *ext : {".tab", ".dat", ".map", ".id"})
      std::remove((out.substr(0, out.size() - 4) + ext).c_str());
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("ogr2ogr failed: make counties.dxf with scripts/make_dxf_bench.sh");
      return;
    }
  }
}
BENCHMARK(OgrDxfCountiesToTab)->Unit(benchmark::kMillisecond);

}  // namespace
