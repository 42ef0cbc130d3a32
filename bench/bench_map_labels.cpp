// Labelling all 3,230 counties (Auto, Overlap Off) in the map window's 1024 x 768 bitmap,
// beside the same window drawn without labels: the label pass measures every county's
// name, tests its box against the labels already placed and draws the ones that fit.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/label_placement.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "platform/graphics/text_widths.h"
#include "windows/registry/window_registry.h"

namespace {

std::string LabelBenchFixture(const char *relative) {
  const char *env = std::getenv("CV_FIXTURES");
  std::string base = env && *env ? env : CV_FIXTURES_DIR;
  return base + "/" + relative;
}

// 1024 x 768 pixels at 96 per inch are 768 x 576 points.
cv::FwObject OpenLabelledCounties(bool labels) {
  static bool prepared = false;
  if (!prepared) {
    cv::InitUserFolders();
    if (cv::PenPatternCount() == 0) cv::LoadPenPatterns();
    prepared = true;
  }
  const std::string open = "Open Table \"" + LabelBenchFixture("us/counties.tab") + "\" As counties";
  if (!cv::RunStatementQuiet(open.c_str(), 0)) return 0;
  if (!cv::RunStatementQuiet("Map From counties Width 768 Units \"pt\" Height 576 Units \"pt\"", 0))
    return 0;
  if (labels &&
      !cv::RunStatementQuiet("Set Map Layer 1 Label Auto On Overlap Off Duplicates On", 0))
    return 0;
  return cv::GetTopWindowOfType(cv::kWinMap);
}

void CloseLabelledCounties() {
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  cv::ClearErrors();
}

// firstDrawing: every drawing measures its texts afresh, as the first drawing of new
// labels does (a redraw finds the widths measured before).
void DrawCounties(benchmark::State &state, bool labels, bool firstDrawing = false) {
  cv::FwObject window = OpenLabelledCounties(labels);
  if (!window) {
    state.SkipWithError("the counties map did not open");
    CloseLabelledCounties();
    return;
  }
  cv::MapWindowRecord *map = cv::GetMapRecord(window);
  for (auto _ : state) {
    if (firstDrawing) cv::ForgetMeasuredTextWidths();
    cv::PaintMapWindow(window);
  }
  const std::vector<cv::PlacedLabel> *placed = cv::GetPlacedLabels(map, true);
  state.counters["labels"] = placed ? static_cast<double>(placed->size()) : 0;
  state.counters["rows"] = cv::GetMapLayer(map, 0)->mostRowsDrawn;
  CloseLabelledCounties();
}

void CountiesWithoutLabels(benchmark::State &state) { DrawCounties(state, false); }
BENCHMARK(CountiesWithoutLabels)->Unit(benchmark::kMillisecond);

void CountiesLabelled(benchmark::State &state) { DrawCounties(state, true); }
BENCHMARK(CountiesLabelled)->Unit(benchmark::kMillisecond);

void CountiesLabelledFirstDrawing(benchmark::State &state) { DrawCounties(state, true, true); }
BENCHMARK(CountiesLabelledFirstDrawing)->Unit(benchmark::kMillisecond);

}  // namespace
