// Thematic maps of the 3,230 counties of the United States redrawn in the map window's
// 1024 x 768 offscreen bitmap, against the plain map: the counties shaded (Shade) in five
// ranges of their area (each row's value evaluated and its range looked up at every
// paint), and a pie chart on every county (the charts built for the paint and drawn over
// the map).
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

constexpr const char *kFiveRanges =
    "Shade 1 With area_sqdeg Ranges 0 : 0.1 Brush (2, 15790272, 16777215), 0.1 : 0.2 Brush (2, 12640400, 16777215), "
    "0.2 : 0.4 Brush (2, 7389296, 16777215), 0.4 : 1 Brush (2, 3182688, 16777215), "
    "1 : 100 Brush (2, 1073216, 16777215)";
constexpr const char *kPies =
    "Shade 1 With area_sqdeg, state_fips / 200 Pie Angle 90 Counter Fixed Max Size 0.12 Units \"in\" "
    "Position Center Border Pen (1, 2, 0) Style Brush (2, 14704704, 16777215), Brush (2, 4219104, 16777215)";

void Redraw(benchmark::State &state, const char *shade) {
  cv::FwObject window = OpenCountiesMap();
  cv::MapWindowRecord *map = window ? cv::GetMapRecord(window) : nullptr;
  if (!map || (shade && !cv::RunStatementQuiet(shade, 0))) {
    state.SkipWithError("the counties map or its theme did not open");
  } else {
    for (auto _ : state) cv::PaintMapWindow(window);
    state.counters["rows"] = cv::GetMapLayer(map, cv::GetMapLayerCount(map) - 1)->mostRowsDrawn;
  }
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  cv::ClearErrors();
}

void PlainCounties(benchmark::State &state) { Redraw(state, nullptr); }
BENCHMARK(PlainCounties)->Unit(benchmark::kMillisecond);

void CountiesInFiveRanges(benchmark::State &state) { Redraw(state, kFiveRanges); }
BENCHMARK(CountiesInFiveRanges)->Unit(benchmark::kMillisecond);

void PieChartsOnCounties(benchmark::State &state) { Redraw(state, kPies); }
BENCHMARK(PieChartsOnCounties)->Unit(benchmark::kMillisecond);

}  // namespace
