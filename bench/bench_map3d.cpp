// A prism map of the 3,230 counties (area_sqdeg) drawn off screen at 1024 x 768: made from
// the counties' map and drawn for output once (the window draws its own picture as it is
// made, too), the window of that size drawn again as the camera turns, and the window
// following an Update of the 58 rows of one state (California's counties) or of one row,
// drawn again as the table change tells it (on a writable copy of the table, the map the
// prisms were made from closed, so that its own drawing is not counted). The yardstick is
// scripts/map3d_vtk_prisms.py, VTK's own extrusion of the same regions (read by GDAL) from
// Python, run interleaved with it by scripts/bench_map3d.py. Needs the test display
// (CV_TEST_DISPLAY, scripts/servers/xvfb.sh).
#include <benchmark/benchmark.h>

#include "bench_fixtures.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/map3d/map3d_window.h"
#include "tables/open_tables.h"
#include "platform/graphics/graphics.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"

namespace {

constexpr const char *kCreate =
    "Create PrismMap From Window FrontWindow() counties With area_sqdeg Camera Position (0, -4000000, 5000000) "
    "FocalPoint (0, 1700000, 0) Orientation (0, 0, 1, 0, 0, 0, 0, 0) Scale 100000 Background 0";

bool UseDisplay(benchmark::State &state) {
  const char *display = std::getenv("CV_TEST_DISPLAY");
  if (!display || !display[0]) {
    state.SkipWithError("no test display: start scripts/servers/xvfb.sh and set CV_TEST_DISPLAY");
    return false;
  }
  setenv("DISPLAY", display, 1);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  return true;
}

void CloseAll() {
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  cv::ClearErrors();
}

// The 3D window drawn for output into a 1024 x 768 picture.
bool Draw(cv::FwObject window, cv::FwObject target) {
  const cv::IntRect rect{0, 0, 1023, 767};
  cv::WindowOutputDrawer drawer = cv::GetWindowOutputDrawer(cv::kWin3DMap);
  return drawer && drawer(window, target, &rect, nullptr, nullptr) == 1;
}

void PrismMapOfCountiesMadeAndDrawn(benchmark::State &state) {
  if (!UseDisplay(state)) return;
  if (!OpenCountiesMap()) {
    state.SkipWithError("the counties map did not open");
    CloseAll();
    return;
  }
  cv::FwObject map = cv::GetTopWindowOfType(cv::kWinMap);
  cv::FwObject target = cv::CreateImageDrawTarget(1024, 768);
  for (auto _ : state) {
    cv::ActivateAppWindow(map);
    if (!cv::RunStatementQuiet(kCreate, 0)) {
      state.SkipWithError("the prism map was not made");
      break;
    }
    cv::FwObject w = cv::GetTopWindowOfType(cv::kWin3DMap);
    if (!Draw(w, target)) {
      state.SkipWithError("the prism map was not drawn");
      break;
    }
    cv::CloseAppWindow(w);
  }
  cv::DestroyDrawTarget(target);
  CloseAll();
}
BENCHMARK(PrismMapOfCountiesMadeAndDrawn)->Unit(benchmark::kMillisecond);

void PrismMapOfCountiesRedrawn(benchmark::State &state) {
  if (!UseDisplay(state)) return;
  if (!OpenCountiesMap() || !cv::RunStatementQuiet(kCreate, 0)) {
    state.SkipWithError("the prism map was not made");
    CloseAll();
    return;
  }
  // The window itself at 1024 x 768: each turn of the camera draws its picture once.
  cv::RunStatementQuiet("Set Window FrontWindow() Width 768 Units \"pt\" Height 576 Units \"pt\"", 0);
  cv::FwObject w = cv::GetTopWindowOfType(cv::kWin3DMap);
  int c[4] = {0, 0, 0, 0};
  cv::GetWindowClientRect(w, c);
  for (auto _ : state) {
    if (!cv::RunStatementQuiet("Set Map3D Camera Yaw 1", 0)) {
      state.SkipWithError("the camera did not turn");
      break;
    }
  }
  state.counters["width"] = c[2] - c[0];
  state.counters["height"] = c[3] - c[1];
  CloseAll();
}
BENCHMARK(PrismMapOfCountiesRedrawn)->Unit(benchmark::kMillisecond);

namespace fs = std::filesystem;

fs::path CopyFolder() { return fs::temp_directory_path() / ("cv_bench_map3d_" + std::to_string(::getpid())); }

// The counties' map of a writable copy of the table, in a fresh folder.
bool OpenCountiesCopy() {
  const fs::path folder = CopyFolder();
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const char *ext : {".tab", ".dat", ".map", ".id"}) {
    fs::copy_file(Fixture((std::string("us/counties") + ext).c_str()), folder / (std::string("counties") + ext));
    fs::permissions(folder / (std::string("counties") + ext), fs::perms::owner_write, fs::perm_options::add);
  }
  cv::InitUserFolders();
  const std::string open = "Open Table \"" + (folder / "counties.tab").string() + "\" As counties";
  return cv::RunStatementQuiet(open.c_str(), 0) &&
         cv::RunStatementQuiet("Map From counties Width 768 Units \"pt\" Height 576 Units \"pt\"", 0);
}

// Each iteration updates the rows of the query (doubling their heights, then halving them
// again) and the window follows.
void PrismMapOfCountiesUpdated(benchmark::State &state, const char *query) {
  if (!UseDisplay(state)) return;
  if (!OpenCountiesCopy() || !cv::RunStatementQuiet(kCreate, 0) || !cv::RunStatementQuiet(query, 0)) {
    state.SkipWithError("the prism map was not made");
    CloseAll();
    fs::remove_all(CopyFolder());
    return;
  }
  cv::CloseAppWindow(cv::GetTopWindowOfType(cv::kWinMap));
  cv::RunStatementQuiet("Set Window FrontWindow() Width 768 Units \"pt\" Height 576 Units \"pt\"", 0);
  bool up = true;
  for (auto _ : state) {
    if (!cv::RunStatementQuiet(up ? "Update changed Set area_sqdeg = area_sqdeg * 2" : "Update changed Set area_sqdeg = area_sqdeg / 2", 0)) {
      state.SkipWithError("the rows were not updated");
      break;
    }
    up = !up;
  }
  cv::ClearErrors();
  cv::RunStatementQuiet("Rollback Table counties", 0);
  CloseAll();
  fs::remove_all(CopyFolder());
}
BENCHMARK_CAPTURE(PrismMapOfCountiesUpdated, california_58_rows,
                  "Select * From counties Where state_fips = 6 Into changed NoSelect")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PrismMapOfCountiesUpdated, one_row, "Select * From counties Where RowID = 1500 Into changed NoSelect")
    ->Unit(benchmark::kMillisecond);

}  // namespace
