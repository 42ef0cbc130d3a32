// A browser on the 1,000,000-point table that scripts/make_point_table.sh makes (the folder
// named by CV_BENCH_POINTS, default build/bench-data/points.tab): opening it, and paging
// from the first row to the last and back with the page keys. Each page reads and draws
// only the rows it shows, so a page costs the same at any depth of any table; the
// counter "ms_per_page" is the time of one page.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "windows/browser/browser_window.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "windows/registry/window_registry.h"

namespace {

std::string PointTable() {
  const char *env = std::getenv("CV_BENCH_POINTS");
  return env && *env ? env : "build/bench-data/points.tab";
}

bool OpenPoints(benchmark::State &state) {
  static bool prepared = false;
  if (!prepared) {
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::InitFonts();
    prepared = true;
  }
  if (cv::FindTable("points")) return true;
  const std::string open = "Open Table \"" + PointTable() + "\" As points";
  if (!cv::RunStatementQuiet(open.c_str(), 0)) {
    state.SkipWithError("points.tab did not open: make it with scripts/make_point_table.sh");
    cv::ClearErrors();
    return false;
  }
  return true;
}

void Key(cv::FwObject window, int key) {
  cv::WindowEvent e{};
  e.code = cv::kEvKey;
  e.param1 = static_cast<std::uintptr_t>(key);
  cv::DispatchWindowEvent(window, &e);
}

void OpenBrowser(benchmark::State &state) {
  if (!OpenPoints(state)) return;
  for (auto _ : state) {
    cv::RunStatementQuiet("Browse * From points Width 8 Units \"in\" Height 6 Units \"in\"", 0);
    state.PauseTiming();
    cv::CloseAllAppWindows();
    state.ResumeTiming();
  }
}
BENCHMARK(OpenBrowser)->Unit(benchmark::kMillisecond);

// Pages down from row 1 for the given number of pages, jumps to the end, pages back up.
void PageThroughPoints(benchmark::State &state) {
  if (!OpenPoints(state)) return;
  cv::RunStatementQuiet("Browse * From points Width 8 Units \"in\" Height 6 Units \"in\"", 0);
  cv::FwObject w = cv::GetTopWindowOfType(cv::kWinBrowser);
  cv::BrowserRecord *b = cv::GetBrowserRecord(w);
  if (!b) {
    state.SkipWithError("no browser");
    return;
  }
  const int pages = static_cast<int>(state.range(0));
  long long paged = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Key(w, 309);
    for (int i = 0; i < pages; ++i) Key(w, 306);
    Key(w, 310);   // the end: the last rows of the table
    for (int i = 0; i < pages; ++i) Key(w, 305);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    paged += 2 * pages + 2;
    benchmark::DoNotOptimize(b->firstRow);
  }
  state.counters["ms_per_page"] = paged ? seconds * 1000.0 / static_cast<double>(paged) : 0;
  state.counters["rows"] = b->rowCount;
  cv::CloseAllAppWindows();
}
BENCHMARK(PageThroughPoints)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
