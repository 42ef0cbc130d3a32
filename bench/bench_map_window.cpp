// The map window drawing all 3,230 counties of the United States into its 1024 x 768
// offscreen bitmap: "Map From counties", then the whole view redrawn, and redrawn at a
// zoom that shows one state (Illinois) - the rows come through the spatial index; and Zoom
// Entire over the counties drawn in the states' Albers system.
#include <benchmark/benchmark.h>

#include "bench_fixtures.h"

#include <cstdlib>
#include <string>

#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "windows/registry/window_registry.h"

namespace {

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
