// Reassigning counties to districts one at a time, as a user clicks a county and assigns
// it: the county is selected (its tallies move to the target district in the district
// table), assigned (its district value written), and the district browser and the map
// with the district theme are drawn again. 1,000 counties, each a reassignment of its own
// timed whole; the counter "median_ms" is the median reassignment.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_fixtures.h"
#include "browser_window.h"
#include "error_stack.h"
#include "fonts.h"
#include "interpreter.h"
#include "open_tables.h"
#include "platform/framework/framework_app.h"
#include "redistricter.h"
#include "window_registry.h"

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
  const cv::FwObject browser = cv::GetRedistrictSession();
  std::vector<double> times;
  for (auto _ : state) {
    times.clear();
    for (int row = 1; row <= 1000; ++row) {
      const auto start = std::chrono::steady_clock::now();
      // Every county to the target district but the first one, turn by turn.
      const std::string select = "Select * From counties Where RowID = " + std::to_string(row);
      cv::RunStatementQuiet(select.c_str(), 0);
      cv::RunStatementQuiet("Run Menu Command 705", 0);
      cv::RedrawBrowser(browser);
      cv::RedrawWindowByEvent(cv::GetRedistrictMap());
      cv::ProcessPendingEvents();
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    cv::ClearErrors();
  }
  std::sort(times.begin(), times.end());
  if (!times.empty()) {
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
  }
  cv::EndRedistricter();
  cv::CloseAllAppWindows();
  cv::RunStatementQuiet("Rollback Table counties", 0);
  cv::RunStatementQuiet("Close All", 0);
  cv::ClearErrors();
}
BENCHMARK(ReassignCounties)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
