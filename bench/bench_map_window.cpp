// The map window drawing all 3,230 counties of the United States into its 1024 x 768
// offscreen bitmap: "Map From counties", then the whole view redrawn, and redrawn at a
// zoom that shows one state (Illinois) - the rows come through the spatial index; and Zoom
// Entire over the counties drawn in the states' Albers system.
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

// Zoom Entire over the counties drawn in another system than their table's (the states'
// Albers cone): the view fits the objects' converted nodes, so every row is read and every
// node converted once.
void ZoomEntireReprojected(benchmark::State &state) {
  cv::FwObject window = OpenCountiesMap();
  if (!window || !cv::RunStatementQuiet("Set Map CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0", 0)) {
    state.SkipWithError("the counties map did not open");
    CloseCounties();
    return;
  }
  for (auto _ : state) cv::RunStatementQuiet("Set Map Zoom Entire", 0);
  CloseCounties();
}
BENCHMARK(ZoomEntireReprojected)->Unit(benchmark::kMillisecond);

}  // namespace
