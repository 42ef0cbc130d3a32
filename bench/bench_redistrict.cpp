// Reassigning counties to districts one at a time, as a user clicks a county and assigns
// it: the county is selected (its tallies move to the target district in the district
// table and the browser shows them), assigned (its district value written, the district
// theme's map drawn again where it lies). 1,000 counties, each reassignment timed whole;
// the counter "median_ms" is the median reassignment, "select_ms" the median of the pick
// alone and "select_assign_ms" of pick and assignment before the window loop ran. The
// second run draws the whole map again after each assignment, as a full redraw would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_fixtures.h"
#include "windows/browser/browser_window.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "platform/framework/framework_app.h"
#include "windows/redistrict/redistricter.h"
#include "windows/registry/window_registry.h"

namespace {

// The counties copied where they may be written, in a map with a redistricter by state.
bool Prepare(benchmark::State &state) {
  cv::InitUserFolders();
  cv::SetScreenResolution(96, 96);
  cv::InitFonts();
  if (cv::PenPatternCount() == 0) cv::LoadPenPatterns();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "cv-bench-redistrict";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const char *ext : {".tab", ".dat", ".map", ".id"}) {
    const std::filesystem::path to = folder / (std::string("counties") + ext);
    std::filesystem::copy_file(Fixture((std::string("us/counties") + ext).c_str()), to);
    std::filesystem::permissions(to, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  }
  const std::string open = "Open Table \"" + (folder / "counties.tab").string() + "\" As counties";
  const bool ok = cv::RunStatementQuiet(open.c_str(), 0) &&
                  cv::RunStatementQuiet("Map From counties Width 768 Units \"pt\" Height 576 Units \"pt\"", 0) &&
                  cv::RunStatementQuiet("Create Redistricter counties By state_fips With Count, Sum(area_sqdeg), "
                                        "Percent(area_sqdeg), Brush",
                                        0);
  if (!ok) state.SkipWithError("the redistricter over the counties could not be made");
  cv::ClearErrors();
  return ok;
}

void ReassignCounties(benchmark::State &state) {
  if (!Prepare(state)) return;
  cv::TableRecord *counties = cv::FindTable("counties");
  std::vector<double> times, statements, select;
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  for (auto _ : state) {
    times.clear();
    statements.clear();
    select.clear();
    for (int row = 1; row <= 1000; ++row) {
      const auto start = Clock::now();
      // Every county to the target district, turn by turn: picked as the Select tool picks
      // it (the selection is the one row), then assigned. The browser and the map follow
      // by the notifications of the changes; what is left for the window loop runs too.
      cv::ClearSelection();
      cv::SelectRow(counties, row, 1);
      const auto selected = Clock::now();
      cv::RunStatementQuiet("Run Menu Command 705", 0);
      // Side by side: the whole map drawn again after each assignment, as without mending.
      if (state.range(0)) cv::RedrawMapWindow(cv::GetRedistrictMap());
      const auto assigned = Clock::now();
      cv::ProcessPendingEvents();
      const auto end = Clock::now();
      select.push_back(ms(start, selected));
      statements.push_back(ms(start, assigned));
      times.push_back(ms(start, end));
    }
    cv::ClearErrors();
  }
  const auto median = [](std::vector<double> *v) {
    std::sort(v->begin(), v->end());
    return v->empty() ? 0.0 : (*v)[v->size() / 2];
  };
  state.counters["median_ms"] = median(&times);
  state.counters["max_ms"] = times.empty() ? 0.0 : times.back();
  state.counters["select_ms"] = median(&select);
  state.counters["select_assign_ms"] = median(&statements);
  cv::EndRedistricter();
  cv::CloseAllAppWindows();
  cv::RunStatementQuiet("Rollback Table counties", 0);
  cv::RunStatementQuiet("Close All", 0);
  cv::ClearErrors();
}
// 0: as the program does it; 1: with the whole map drawn again each time, for the ratio.
BENCHMARK(ReassignCounties)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
