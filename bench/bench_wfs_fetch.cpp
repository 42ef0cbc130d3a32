// A WFS table registered and fetched from the loopback MapServer: the 50,000 points of the
// layer that scripts/bench_wfs_fetch.sh serves (its export names the address), through
// Register Table ... Type "WFS" into a new table. The same script times GDAL's ogr2ogr
// fetching the same request into a GeoPackage for the side-by-side figure.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "app/app.h"
#include "settings/preferences.h"
#include "webservices/web_service_library.h"

namespace {

namespace fs = std::filesystem;

void BM_RegisterWfsPoints(benchmark::State &state) {
  const char *url = std::getenv("CV_WFS_BENCH_URL");
  if (!url || !*url) {
    state.SkipWithError("no WFS layer: eval \"$(scripts/bench_wfs_fetch.sh)\" with the map servers started");
    return;
  }
  // The web-service library beside this program, as the application finds it beside its own.
  cv::InitUserFolders();  // the client's support file lies in the product's data folder
  cv::AllocPreferences();
  cv::SetWebServiceLibraryFolder(fs::canonical("/proc/self/exe").parent_path().string() + "/");
  const fs::path folder = fs::temp_directory_path() / ("cv_bench_wfs_" + std::to_string(::getpid()));
  std::string server;
  for (const char *c = url; *c; ++c) server += *c == '&' ? std::string("&amp;") : std::string(1, *c);
  std::int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream((folder / "points.xml").string())
        << "<WfsRequest server=\"" << server << "\" typeName=\"bench_points\" srsName=\"EPSG:4326\"/>\n";
    state.ResumeTiming();
    if (!cv::RunStatementQuiet(("Register Table \"" + (folder / "points.xml").string() + "\" Type \"WFS\" Into \"" +
                                (folder / "points.TAB").string() + "\"").c_str(), 0)) {
      char why[512] = "";
      cv::FetchErrorText(1, why, sizeof why);
      state.SkipWithError((std::string("the registration failed: ") + why).c_str());
      break;
    }
    state.PauseTiming();
    if (cv::OpenTableByFile((folder / "points.TAB").string().c_str(), "Points", 0, 0, 0, 1)) {
      if (cv::TableRecord *t = cv::FindTable("Points")) {
        rows = cv::GetTableRowCount(t);
        cv::CloseTable(t);
      }
    }
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
  cv::ClearErrors();
  cv::ShutdownWebServices();
  cv::FreePreferences();
  fs::remove_all(folder);
}
BENCHMARK(BM_RegisterWfsPoints)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
