// Ten pans of a WMS layer in a 1024 x 768 map window against the loopback MapServer
// (scripts/servers/ows.sh; CV_MAPSERVER_URL): each pan redraws the window, which fetches the
// new view's image, decodes it and draws it. Beside it, the same ten GetMap requests made
// with libcurl alone (one handle kept, the answers written to a file): the floor any client
// pays. The ratio of the two is what the WMS layer adds to the server's own time.
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "foundation/paths.h"
#include "settings/preferences.h"
#include "webservices/web_service_library.h"
#include "webservices/wms/wms_library.h"
#include "webservices/wms/wms_runtime.h"
#include "windows/registry/window_registry.h"
#include "webservices/wms/wms_tables.h"

namespace {

constexpr int kPans = 10;

struct Setup {
  bool warped = false;
  bool ok = false;
  std::string error;
  std::string folder;
  cv::FwObject window = 0;
  std::vector<std::string> urls;   // the GetMap address of each pan's view
};

// Longitude steps of 7 degrees (4 in the Albers map), so no two views are the same; a round
// of the other row (2 degrees north) follows each round of the first, so every pan of every
// round fetches.
std::string PanStatement(const Setup &s, int i, int row = 0) {
  char text[200];
  if (s.warped)
    std::snprintf(text, sizeof text, "Set Map Window %lld Center (%d, %d) Zoom 5000 Units \"km\"",
                  static_cast<long long>(s.window), -116 + 4 * i, 36 + 2 * row);
  else
    std::snprintf(text, sizeof text, "Set Map Window %lld Center (%d, %d) Zoom 120 Units \"degree\"",
                  static_cast<long long>(s.window), -35 + 7 * i, 10 + 2 * row);
  return text;
}

Setup &TheSetup(bool warped = false) {
  static Setup setups[2];
  static bool made[2] = {false, false};
  Setup &s = setups[warped ? 1 : 0];
  if (made[warped ? 1 : 0]) return s;
  made[warped ? 1 : 0] = true;
  s.warped = warped;
  const char *address = std::getenv("CV_MAPSERVER_URL");
  if (!address || !*address) {
    s.error = "CV_MAPSERVER_URL is not set (scripts/servers/ows.sh start)";
    return s;
  }
  cv::SetErrorReportMode(2);
  cv::InitUserFolders();
  cv::AllocPreferences();
  s.folder = std::filesystem::temp_directory_path() /
             ("cv_bench_wms_" + std::to_string(::getpid()) + (warped ? "_warped" : ""));
  std::filesystem::create_directories(s.folder);
  const cv::WmsCalls *calls = cv::GetWmsCalls();
  void *client = calls ? cv::CreateWmsClient() : nullptr;
  void *server = client ? cv::WmsCall<CvWmsConnectServerFn>(calls->WMS_ConnectServer)(client, address) : nullptr;
  void *request = server ? cv::WmsCall<CvWmsRequestCreateFn>(calls->WMS_Request_Create)(server) : nullptr;
  void *layer = server ? cv::WmsCall<CvWmsFindLayerFn>(calls->WMS_ServerFindLayer)(server, "countries") : nullptr;
  if (!request || !layer) {
    s.error = "the server or its countries layer cannot be reached";
    return s;
  }
  cv::WmsCall<CvWmsRequestAddLayerFn>(calls->WMS_Request_AddLayer)(request, layer, "default");
  cv::WmsCall<CvWmsSetTextFn>(calls->WMS_Request_SetText)(request, CV_WMS_REQUEST_SRS, "EPSG:4326");
  cv::WmsCall<CvWmsSetNumberFn>(calls->WMS_Request_SetTransparent)(request, 0);
  const std::string xml = s.folder + "/world.xml";
  cv::WmsCall<CvWmsRequestSaveFn>(calls->WMS_Request_Save)(request, xml.c_str());
  const std::string statements[] = {
      "Register Table \"" + xml + "\" Type \"WMS\" CoordSys Earth Projection 1, 104 Into \"" + s.folder + "/world.TAB\"",
      "Open Table \"" + s.folder + "/world.TAB\" As " + (warped ? "warped" : "world"),
      std::string("Map From ") + (warped ? "warped" : "world") + " Width 768 Units \"pt\" Height 576 Units \"pt\"",
      warped ? "Set Map CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0" : ""};
  for (const std::string &t : statements)
    if (!t.empty() && !cv::RunStatementQuiet(t.c_str(), 0)) {
      s.error = "failed: " + t;
      return s;
    }
  s.window = cv::GetTopWindowOfType(cv::kWinMap);
  cv::MapWindowRecord *map = cv::GetMapRecord(s.window);
  if (!map || map->clientWidth != 1024 || map->clientHeight != 768) {
    s.error = "the window is not 1024 x 768";
    return s;
  }
  // The addresses the pans fetch, as the layer asks for them.
  cv::LayerRecord *l = cv::GetMapLayer(map, 0);
  for (int i = 0; i < kPans; ++i) {
    cv::RunStatementQuiet(PanStatement(s, i).c_str(), 0);
    cv::WmsImageEntry *e = cv::FindWmsImageEntry(cv::LayerWmsRuntime(l), l);
    if (!e || e->width <= 0) {
      s.error = "a pan fetched nothing";
      return s;
    }
    const double box[4] = {e->extent.x1, e->extent.y1, e->extent.x2, e->extent.y2};
    char url[4096];
    cv::WmsCall<CvWmsMapAddressFn>(calls->WMS_Request_MapAddress)(request, box, e->width, e->height, url, sizeof url);
    s.urls.push_back(url);
  }
  cv::WmsCall<CvWsDestroyFn>(calls->WMS_Request_Destroy)(&request);
  s.ok = true;
  return s;
}

void BM_WmsLayerPans(benchmark::State &state, bool warped) {
  Setup &s = TheSetup(warped);
  if (!s.ok) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  int round = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPans; ++i) cv::RunStatementQuiet(PanStatement(s, i, round % 2 == 0 ? 1 : 0).c_str(), 0);
    ++round;
  }
  state.counters["pans"] = kPans;
}

std::size_t ToFile(char *data, std::size_t size, std::size_t n, void *file) {
  return std::fwrite(data, size, n, static_cast<FILE *>(file)) * size;
}

void BM_CurlSameRequests(benchmark::State &state, bool warped) {
  Setup &s = TheSetup(warped);
  if (!s.ok) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  CURL *curl = curl_easy_init();
  const std::string path = s.folder + "/curl.png";
  for (auto _ : state) {
    for (const std::string &url : s.urls) {
      FILE *f = std::fopen(path.c_str(), "wb");
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ToFile);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, f);
      curl_easy_perform(curl);
      std::fclose(f);
    }
  }
  curl_easy_cleanup(curl);
}

BENCHMARK_CAPTURE(BM_WmsLayerPans, own_system, false)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_CurlSameRequests, own_system, false)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_WmsLayerPans, warped, true)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(BM_CurlSameRequests, warped, true)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
