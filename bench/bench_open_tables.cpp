// Opening and closing a table: us/counties.tab (3230 rows, 0.9 MB of objects) opened with
// its definition file run as statements, its data file and map file checked and its first
// row read, then closed again, 100 times.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "foundation/error_stack.h"
#include "tables/open_tables.h"

namespace {

std::string Counties() {
  const char *env = std::getenv("CV_FIXTURES");
  std::string base = env && *env ? env : CV_FIXTURES_DIR;
  return base + "/us/counties.tab";
}

void OpenAndCloseCounties(benchmark::State &state) {
  std::string path = Counties();
  for (auto _ : state) {
    if (!cv::OpenTableByFile(path.c_str(), nullptr, 0, 0, 0, 0)) {
      state.SkipWithError("counties.tab did not open");
      break;
    }
    if (!cv::CloseTableByName("counties", 0)) {
      state.SkipWithError("counties did not close");
      break;
    }
  }
  cv::ClearErrors();
}
BENCHMARK(OpenAndCloseCounties)->Iterations(100)->Unit(benchmark::kMicrosecond);

}  // namespace
