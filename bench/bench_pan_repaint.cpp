// The repaint after a pan: the 3,230 counties in a map window of 1280 x 1024 pixels, dragged
// 48 pixels right and 32 down with the pan tool through the framework's input (press, moves,
// release), the window's picture ready to show at the release. What stayed in view is kept
// and only the strips the drag uncovered are drawn; the whole redraw of the same view is
// timed beside it.
#include <benchmark/benchmark.h>

#include "bench_fixtures.h"

#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_input.h"

namespace {

cv::FwObject OpenLargeCountiesMap() {
  if (!OpenCountiesMap()) return 0;
  // 1280 x 1024 pixels at 96 per inch.
  if (!cv::RunStatementQuiet("Set Window FrontWindow() Width 960 Units \"pt\" Height 768 Units \"pt\"", 0)) return 0;
  cv::FwObject window = cv::GetTopWindowOfType(cv::kWinMap);
  cv::PaintMapWindow(window);
  return window;
}

void CloseAll() {
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
}

void Input(cv::FwObject window, int kind, int x, int y) {
  cv::FwInput in;
  in.kind = kind;
  in.x = x;
  in.y = y;
  in.held = kind == cv::kFwInputMove;
  cv::DeliverFwInput(window, in);
}

void PanRepaint(benchmark::State &state) {
  cv::FwObject window = OpenLargeCountiesMap();
  if (!window) {
    state.SkipWithError("the counties map did not open");
    CloseAll();
    return;
  }
  cv::SetCurrentMapTool(cv::kToolPan);
  cv::MapWindowRecord *map = cv::GetMapRecord(window);
  int step = 0;
  for (auto _ : state) {
    // Back and forth, so that the view stays over the counties.
    const int sign = (step++ % 2) ? -1 : 1;
    Input(window, cv::kFwInputPress, 600, 500);
    Input(window, cv::kFwInputMove, 600 + sign * 24, 500 + sign * 16);
    Input(window, cv::kFwInputMove, 600 + sign * 48, 500 + sign * 32);
    Input(window, cv::kFwInputRelease, 600 + sign * 48, 500 + sign * 32);
  }
  state.counters["width"] = map->clientWidth;
  state.counters["height"] = map->clientHeight;
  CloseAll();
}
BENCHMARK(PanRepaint)->Unit(benchmark::kMillisecond);

void WholeRepaint(benchmark::State &state) {
  cv::FwObject window = OpenLargeCountiesMap();
  if (!window) {
    state.SkipWithError("the counties map did not open");
    CloseAll();
    return;
  }
  for (auto _ : state) cv::PaintMapWindow(window);
  CloseAll();
}
BENCHMARK(WholeRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
