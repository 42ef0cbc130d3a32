// The map window drawing all 3,230 counties of the United States into its 1024 x 768
// offscreen bitmap: "Map From counties", then the whole view redrawn, and redrawn at a
// zoom that shows one state (Illinois) - the rows come through the spatial index.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "drawing.h"
#include "error_stack.h"
#include "interpreter.h"
#include "map_window.h"
#include "open_tables.h"
#include "paths.h"
#include "window_registry.h"

namespace {

std::string Fixture(const char *relative) {
  const char *env = std::getenv("CV_FIXTURES");
  std::string base = env && *env ? env : CV_FIXTURES_DIR;
  return base + "/" + relative;
}

// 1024 x 768 pixels at 96 per inch are 768 x 576 points.
cv::FwObject OpenCountiesMap() {
  static bool prepared = false;
  if (!prepared) {
    cv::InitUserFolders();
    if (cv::PenPatternCount() == 0) cv::LoadPenPatterns();
    prepared = true;
  }
  const std::string open = "Open Table \"" + Fixture("us/counties.tab") + "\" As counties";
  if (!cv::RunStatementQuiet(open.c_str(), 0)) return 0;
  if (!cv::RunStatementQuiet("Map From counties Width 768 Units \"pt\" Height 576 Units \"pt\"", 0))
    return 0;
  return cv::GetTopWindowOfType(cv::kWinMap);
}

void CloseCounties() {
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  cv::ClearErrors();
}

void Redraw(benchmark::State &state, const char *view) {
  cv::FwObject window = OpenCountiesMap();
  if (!window) {
    state.SkipWithError("the counties map did not open");
    CloseCounties();
    return;
  }
  if (view) cv::RunStatementQuiet(view, 0);
  cv::MapWindowRecord *map = cv::GetMapRecord(window);
  for (auto _ : state) cv::PaintMapWindow(window);
  state.counters["width"] = map->clientWidth;
  state.counters["height"] = map->clientHeight;
  state.counters["rows"] = cv::GetMapLayer(map, 0)->mostRowsDrawn;
  CloseCounties();
}

void MapFromCounties(benchmark::State &state) {
  for (auto _ : state) {
    if (!OpenCountiesMap()) {
      state.SkipWithError("the counties map did not open");
      break;
    }
    CloseCounties();
  }
}
BENCHMARK(MapFromCounties)->Unit(benchmark::kMillisecond);

void RedrawWholeView(benchmark::State &state) { Redraw(state, nullptr); }
BENCHMARK(RedrawWholeView)->Unit(benchmark::kMillisecond);

void RedrawOneState(benchmark::State &state) {
  Redraw(state, "Set Map Center (-89.2, 39.8) Zoom 420 Units \"mi\"");
}
BENCHMARK(RedrawOneState)->Unit(benchmark::kMillisecond);

}  // namespace
