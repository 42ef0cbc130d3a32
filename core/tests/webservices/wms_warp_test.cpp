// A WMS layer served in longitude/latitude (countries on the loopback MapServer) drawn in map
// windows of other systems, held to GDAL and PROJ (core/tests/webservices/data/wms_warp_*, made
// by scripts/make_wms_warp_references.sh): the extent asked of the server is the bounds of the
// window's outline as cs2cs converts it (with the pole inside a polar view); the image the
// server sends for it is the one GDAL fetched by the same request; and every pixel of the
// window shows a pixel of that image at most one off the one gdalwarp puts there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "render/custom_symbols.h"
#include "foundation/error_stack.h"
#include "windows/tool_windows/info_window.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "settings/preferences.h"
#include "test_support.h"
#include "webservices/web_service_library.h"
#include "webservices/wms/wms_library.h"
#include "webservices/wms/wms_runtime.h"
#include "windows/registry/window_registry.h"
#include "webservices/wms/wms_tables.h"

namespace {
namespace wms_warp_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/webservices/data/";

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu; }
};

Picture Read(const std::string &path) {
  Picture p;
  const std::string bytes = cvtest::ReadWhole(path);
  if (!bytes.empty())
    cv::DecodeImageBytes(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), &p.width, &p.height,
                         &p.pixels);
  return p;
}

// The source pixel a colour of GDAL's position picture stands for; false for white.
bool PatternPixel(std::uint32_t rgb, int *x, int *y) {
  const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  if (b < 64 || b > 81 || (b - 64) % 16 > 1) return false;
  *x = r + 256 * ((b - 64) / 16);
  *y = g + 256 * ((b - 64) % 16);
  return true;
}

std::string Posted() {
  std::string posted;
  for (const cvtest::PostedError &e : cvtest::PostedErrors()) posted += std::to_string(e.id) + " " + e.arg1 + "\n";
  return posted;
}

std::string RunText(const std::string &text) {
  cv::ClearErrors();
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  const std::string posted = Posted();
  cv::ClearErrors();
  return ok ? posted : "failed: " + posted;
}

template <typename Fn>
Fn Call(void *entry) {
  return cv::WmsCall<Fn>(entry);
}

struct WarpCase {
  const char *name;       // the references' name
  const char *coordSys;   // the map's system
  cv::DblRect view;       // what the 400 x 300 window shows, in that system
  bool picture;           // GDAL's picture made for it (else the extent alone)
};

class WmsWarp : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *address = std::getenv("CV_MAPSERVER_URL");
    ASSERT_TRUE(address && *address) << "CV_MAPSERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
    cv::SetErrorReportMode(2);
    cv::ClearErrors();
    cv::ShutdownWebServices();
    cv::InitUserFolders();
    cv::AllocPreferences();
    const std::string prj = cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/src/coordsys/data/corvane.PRJ");
    ASSERT_EQ(cv::LoadProjectionFileBytes(prj.data(), prj.size()), 1);
    cv::SetWebServiceLibraryFolder(std::string(CV_BINARY_DIR) + "/bin/");
    folder_ = cvtest::FreshFolder("wms_warp");
    const cv::WmsCalls *calls = cv::GetWmsCalls();
    ASSERT_NE(calls, nullptr);
    void *client = cv::CreateWmsClient();
    ASSERT_NE(client, nullptr);
    // Countries in EPSG:4326, opaque PNG, as the references asked for it.
    void *server = Call<CvWmsConnectServerFn>(calls->WMS_ConnectServer)(client, address);
    ASSERT_NE(server, nullptr) << Posted();
    void *request = Call<CvWmsRequestCreateFn>(calls->WMS_Request_Create)(server);
    ASSERT_NE(request, nullptr);
    void *layer = Call<CvWmsFindLayerFn>(calls->WMS_ServerFindLayer)(server, "countries");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(Call<CvWmsRequestAddLayerFn>(calls->WMS_Request_AddLayer)(request, layer, "default"), 1);
    Call<CvWmsSetTextFn>(calls->WMS_Request_SetText)(request, CV_WMS_REQUEST_SRS, "EPSG:4326");
    Call<CvWmsSetNumberFn>(calls->WMS_Request_SetTransparent)(request, 0);
    const std::string xml = folder_ + "/world.xml";
    ASSERT_EQ(Call<CvWmsRequestSaveFn>(calls->WMS_Request_Save)(request, xml.c_str()), 1);
    Call<CvWsDestroyFn>(calls->WMS_Request_Destroy)(&request);
    ASSERT_EQ(RunText("Register Table \"" + xml + "\" Type \"WMS\" CoordSys Earth Projection 1, 104 Into \"" + folder_ +
                      "/world.TAB\""),
              "");
    ASSERT_EQ(RunText("Open Table \"" + folder_ + "/world.TAB\" As world"), "");
    ASSERT_EQ(RunText("Map From world Width 300 Units \"pt\" Height 225 Units \"pt\""), "");
    window_ = cv::GetTopWindowOfType(cv::kWinMap);
    map_ = cv::GetMapRecord(window_);
    ASSERT_NE(map_, nullptr);
    ASSERT_EQ(map_->clientWidth, 400);
    ASSERT_EQ(map_->clientHeight, 300);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ShutdownWebServices();
    cv::FreePreferences();
    cv::CloseProjectionFileCache();
    cv::ClearErrors();
    cv::SetErrorReportMode(1);
  }
  // The map in the case's system showing its view, saved as PNG. (Drawn once, at the
  // view: not first at the old view in the new system.)
  Picture Show(const WarpCase &c) {
    EXPECT_EQ(RunText("Set Map Redraw Off"), "");
    EXPECT_EQ(RunText(std::string("Set Map ") + c.coordSys + " Image Reprojection Always Resampling NearestNeighbor"), "");
    cv::SetMapViewRect(window_, map_, &c.view, 1, 0);
    EXPECT_EQ(RunText("Set Map Redraw On"), "");
    EXPECT_NEAR(map_->view.x1, c.view.x1, 1e-6);
    EXPECT_NEAR(map_->view.y2, c.view.y2, 1e-6);
    const std::string path = folder_ + "/" + c.name + ".png";
    EXPECT_EQ(RunText("Save Window FrontWindow() As \"" + path + "\" Type \"PNG\""), "");
    return Read(path);
  }
  cv::WmsImageEntry *Entry() {
    cv::LayerRecord *layer = cv::GetMapLayer(map_, 0);
    return cv::FindWmsImageEntry(cv::LayerWmsRuntime(layer), layer);
  }
  cv::DblRect LayerBounds() {
    cv::LayerRecord *layer = cv::GetMapLayer(map_, 0);
    cv::DblRect bounds{};
    cv::GetServiceLayerBounds(cv::LayerWmsRuntime(layer), &bounds, &layer->tableCs);
    return bounds;
  }

  std::string folder_;
  cv::FwObject window_ = 0;
  cv::MapWindowRecord *map_ = nullptr;
};

const WarpCase kCases[] = {
    {"albers", "CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0",
     {-2600000, 200000, 2600000, 4100000}, true},
    {"mercator", "CoordSys Earth Projection 10, 104, \"m\", 0", {-15000000, -9000000, 15000000, 13500000}, true},
    {"polar", "CoordSys Earth Projection 29, 104, \"m\", 0, 90, 90", {-2000000, -1500000, 2000000, 1500000}, false},
};

TEST_F(WmsWarp, TheExtentAskedIsTheWindowsOutlineAsProjConvertsIt) {
  for (const WarpCase &c : kCases) {
    SCOPED_TRACE(c.name);
    const long before = cv::WmsServerCallCount();
    Show(c);
    EXPECT_GT(cv::WmsServerCallCount(), before);
    std::ifstream in(kData + "wms_warp_" + c.name + ".txt");
    cv::DblRect expected{};
    int width = 0, height = 0;
    ASSERT_TRUE(in >> expected.x1 >> expected.y1 >> expected.x2 >> expected.y2 >> width >> height);
    const cv::DblRect bounds = LayerBounds();
    cv::IntersectDblRect(&expected, &bounds);
    const cv::WmsImageEntry *e = Entry();
    ASSERT_NE(e, nullptr);
    // PROJ and this program's projections agree far within a pixel of these views (about a
    // tenth of a degree); the outline's sampling adds nothing to speak of.
    EXPECT_NEAR(e->extent.x1, expected.x1, 1e-6);
    EXPECT_NEAR(e->extent.y1, expected.y1, 1e-6);
    EXPECT_NEAR(e->extent.x2, expected.x2, 1e-6);
    EXPECT_NEAR(e->extent.y2, expected.y2, 1e-6);
    EXPECT_EQ(e->width, width);
    EXPECT_EQ(e->height, height);
  }
}

TEST_F(WmsWarp, EveryPixelShowsTheImagePixelGdalWarpsThereWithinOne) {
  for (const WarpCase &c : kCases) {
    if (!c.picture) continue;
    SCOPED_TRACE(c.name);
    const Picture ours = Show(c);
    const Picture where = Read(kData + "wms_warp_" + std::string(c.name) + "_where.png");
    const Picture source = Read(kData + "wms_warp_" + std::string(c.name) + "_source.png");
    ASSERT_EQ(ours.width, where.width);
    ASSERT_EQ(ours.height, where.height);
    // The server answered this program's request with the image it gave GDAL's.
    const cv::WmsImageEntry *e = Entry();
    ASSERT_NE(e, nullptr);
    const Picture fetched = Read(e->path);
    ASSERT_EQ(fetched.width, source.width);
    ASSERT_EQ(fetched.height, source.height);
    long differing = 0;
    for (int y = 0; y < source.height; ++y)
      for (int x = 0; x < source.width; ++x) differing += fetched.At(x, y) != source.At(x, y);
    EXPECT_EQ(differing, 0);
    int compared = 0, offByMore = 0, uncovered = 0;
    for (int y = 0; y < ours.height; ++y)
      for (int x = 0; x < ours.width; ++x) {
        int sx = 0, sy = 0;
        if (!PatternPixel(where.At(x, y), &sx, &sy)) {
          ++uncovered;
          continue;
        }
        ++compared;
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx) {
            const int px = sx + dx, py = sy + dy;
            near = px >= 0 && py >= 0 && px < source.width && py < source.height && source.At(px, py) == ours.At(x, y);
          }
        offByMore += !near;
      }
    // The views lie inside the layer: GDAL covers the whole window, and so must the mesh.
    EXPECT_EQ(uncovered, 0);
    EXPECT_EQ(compared, ours.width * ours.height);
    EXPECT_EQ(offByMore, 0);
  }
}

struct ClickCase {
  const char *place;
  cv::IntPoint pixel;   // where cs2cs puts it in the Albers window
  const char *named;    // the country the answer names
};

// The Info tool in the Albers window asks the server about the pixel of the drawn image under
// the click: Kansas (98 W, 38.5 N), Sonora (104 W, 27 N), Saskatchewan (105 W, 55 N), and either
// side of the border along 49 N, a quarter of a degree off it (two pixels), at 120 W and 110 W.
TEST_F(WmsWarp, TheInfoToolAsksAboutThePlaceUnderTheClick) {
  Show(kCases[0]);
  const ClickCase clicks[] = {{"Kansas", {186, 183}, "United States"},
                              {"Sonora", {138, 279}, "Mexico"},
                              {"Saskatchewan", {153, 41}, "Canada"},
                              {"British Columbia", {65, 74}, "Canada"},
                              {"Washington", {64, 78}, "United States"},
                              {"Alberta", {120, 85}, "Canada"},
                              {"Montana", {120, 89}, "United States"}};
  for (const ClickCase &c : clicks) {
    SCOPED_TRACE(c.place);
    std::vector<cv::MapHit> hits;
    ASSERT_EQ(cv::CollectHitsAtPoint(window_, &c.pixel, cv::kHitWms, &hits), 1);
    ASSERT_EQ(hits.size(), 1u);
    cv::ShowInfoHits(window_, hits);
    std::string all;
    for (const std::string &l : cv::GetInfoWindowLines()) all += l + "\n";
    for (const char *country : {"United States", "Mexico", "Canada"})
      EXPECT_EQ(all.find(country) != std::string::npos, std::string(country) == c.named) << country << " in\n" << all;
  }
}

}  // namespace wms_warp_test
}  // namespace
