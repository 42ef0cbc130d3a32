// The runtime of WMS tables in a map window against the loopback MapServer: an image is
// fetched once per extent and size and again for any change; the layer's temporary images go
// with the table; the server's exceptions, HTTP errors, refused connections and time-outs
// reach the user with their texts; the Info tool shows the server's feature information; SRS
// texts name the projection file's systems as PROJ places them.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "coordsys/coordsys.h"
#include "app/dialog_answers.h"
#include "rasters/image_adjustment_window.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "foundation/error_stack.h"
#include "windows/tool_windows/info_window.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "settings/preferences.h"
#include "rasters/raster_tables.h"
#include "test_support.h"
#include "webservices/web_service_library.h"
#include "webservices/wms/wms_commands.h"
#include "webservices/wms/wms_library.h"
#include "webservices/wms/wms_runtime.h"
#include "windows/registry/window_registry.h"
#include "webservices/wms/wms_tables.h"

namespace {
namespace wms_runtime_test {

namespace fs = std::filesystem;

std::string Posted() {
  std::string posted;
  for (const cvtest::PostedError &e : cvtest::PostedErrors())
    posted += std::to_string(e.id) + " " + e.arg1 + " | " + e.arg2 + "\n";
  return posted;
}

// "" when the statement ran clean, else what it posted.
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

// A listening socket on a free loopback port that takes connections and never answers.
struct SilentServer {
  int fd = -1;
  int port = 0;
  SilentServer() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&a), n) == 0 && ::listen(fd, 4) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n) == 0)
      port = ntohs(a.sin_port);
  }
  ~SilentServer() {
    if (fd >= 0) ::close(fd);
  }
};

// The support files' catalogue of named systems, where SRS numbers are looked up.
void UseProjectionFile() {
  const std::string prj = cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/src/coordsys/data/corvane.PRJ");
  ASSERT_EQ(cv::LoadProjectionFileBytes(prj.data(), prj.size()), 1);
}

// A free loopback port nobody listens on.
int ClosedPort() {
  SilentServer s;
  return s.port;
}

class WmsRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *address = std::getenv("CV_MAPSERVER_URL");
    ASSERT_TRUE(address && *address) << "CV_MAPSERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
    address_ = address;
    cv::SetErrorReportMode(2);
    cv::ClearErrors();
    cv::ShutdownWebServices();
    cv::InitUserFolders();
    cv::AllocPreferences();
    UseProjectionFile();
    cv::SetWebServiceLibraryFolder(std::string(CV_BINARY_DIR) + "/bin/");
    folder_ = cvtest::FreshFolder("wms_runtime");
    calls_ = cv::GetWmsCalls();
    ASSERT_NE(calls_, nullptr);
    client_ = cv::CreateWmsClient();
    ASSERT_NE(client_, nullptr);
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

  // The description of countries on the server (EPSG:4326, opaque PNG), edited by the
  // caller's replacements, registered and opened as "world" and mapped on 400 x 200 pixels
  // of longitude -90..90, latitude -45..45; *drawn gets what drawing it posted.
  void OpenWorld(std::string *drawn, const std::vector<std::pair<std::string, std::string>> &edits = {}) {
    void *server = Call<CvWmsConnectServerFn>(calls_->WMS_ConnectServer)(client_, address_.c_str());
    ASSERT_NE(server, nullptr) << Posted();
    void *request = Call<CvWmsRequestCreateFn>(calls_->WMS_Request_Create)(server);
    ASSERT_NE(request, nullptr);
    void *layer = Call<CvWmsFindLayerFn>(calls_->WMS_ServerFindLayer)(server, "countries");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(Call<CvWmsRequestAddLayerFn>(calls_->WMS_Request_AddLayer)(request, layer, "default"), 1);
    Call<CvWmsSetTextFn>(calls_->WMS_Request_SetText)(request, CV_WMS_REQUEST_SRS, "EPSG:4326");
    Call<CvWmsSetNumberFn>(calls_->WMS_Request_SetTransparent)(request, 0);
    const std::string xml = folder_ + "/world.xml";
    ASSERT_EQ(Call<CvWmsRequestSaveFn>(calls_->WMS_Request_Save)(request, xml.c_str()), 1);
    Call<CvWsDestroyFn>(calls_->WMS_Request_Destroy)(&request);
    std::string text = cvtest::ReadWhole(xml);
    for (const auto &[from, to] : edits) {
      const auto at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    cvtest::WriteWhole(xml, text);
    ASSERT_EQ(RunText("Register Table \"" + xml + "\" Type \"WMS\" CoordSys Earth Projection 1, 104 Into \"" + folder_ +
                  "/world.TAB\""),
              "");
    ASSERT_EQ(RunText("Open Table \"" + folder_ + "/world.TAB\" As world"), "");
    RunText("Map From world Width 300 Units \"pt\" Height 150 Units \"pt\"");
    window_ = cv::GetTopWindowOfType(cv::kWinMap);
    map_ = cv::GetMapRecord(window_);
    ASSERT_NE(map_, nullptr);
    *drawn = RunText(Zoom(180));
  }
  static std::string Zoom(double degrees) {
    std::ostringstream s;
    s.precision(17);
    s << "Set Map Window FrontWindow() Center (0, 0) Zoom " << degrees << " Units \"degree\"";
    return s.str();
  }
  // Draws the window (its picture saved); what the drawing posted.
  std::string Draw() {
    cv::ClearErrors();
    cv::RunStatementQuiet(("Save Window FrontWindow() As \"" + folder_ + "/shown.png\" Type \"PNG\"").c_str(), 0);
    const std::string posted = Posted();
    cv::ClearErrors();
    return posted;
  }
  cv::WmsImageEntry *Entry() {
    cv::LayerRecord *layer = cv::GetMapLayer(map_, 0);
    return cv::FindWmsImageEntry(cv::LayerWmsRuntime(layer), layer);
  }

  std::string address_, folder_;
  const cv::WmsCalls *calls_ = nullptr;
  void *client_ = nullptr;
  cv::FwObject window_ = 0;
  cv::MapWindowRecord *map_ = nullptr;
};

// Register Table reads the description as opening the table reads it: one that is no
// XML, is cut short, or whose layer list or image SRS is broken fails the statement with
// the reason (message 1824) and leaves no definition behind, where it used to write a
// table that then refused to open. The good description registers and opens.
TEST_F(WmsRuntime, RegisterTableRefusesADescriptionTheTableCouldNotOpen) {
  const std::string good =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WmsRequest>\n"
      "  <Server address=\"" + address_ + "\" version=\"1.3.0\" title=\"MapServer\">\n"
      "    <Srs>EPSG:4326</Srs>\n  </Server>\n"
      "  <Image srs=\"EPSG:4326\" format=\"image/png\" transparent=\"0\" background=\"FFFFFF\"/>\n"
      "  <Layer name=\"countries\" style=\"default\" title=\"countries\">\n"
      "    <Box srs=\"EPSG:4326\" x1=\"-180\" y1=\"-85.6\" x2=\"180\" y2=\"83.6\"/>\n  </Layer>\n"
      "</WmsRequest>\n";
  auto edited = [&](const std::string &from, const std::string &to) {
    std::string t = good;
    const std::size_t at = t.find(from);
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  std::string nest = "<!DOCTYPE WmsRequest [<!ENTITY a0 \"lol\">";
  for (int k = 1; k < 10; ++k) {
    nest += "<!ENTITY a" + std::to_string(k) + " \"";
    for (int i = 0; i < 10; ++i) nest += "&a" + std::to_string(k - 1) + ";";
    nest += "\">";
  }
  nest += "]>";
  const std::string xmlPath = folder_ + "/described.xml";
  const struct {
    const char *what;
    std::string text;
    const char *reason;  // "" for the good one
  } cases[] = {
      {"good", good, ""},
      {"not XML", "GIF89a is no description", "not a WMS request description"},
      {"cut short", good.substr(0, 120), "not a WMS request description"},
      {"a layer without its name", edited("name=\"countries\"", "name=\"\""), "layer's name"},
      {"no layer", good.substr(0, good.find("  <Layer")) + "</WmsRequest>\n", "no layer"},
      {"no SRS", edited("<Image srs=\"EPSG:4326\"", "<Image"), "no SRS"},
      // A description declaring entities is refused before they grow or open anything.
      {"an entity nest", edited("<WmsRequest>", nest + "<WmsRequest>").replace(good.find("countries\" style") + nest.size(), 9, "&a9;"),
       "not a WMS request description"},
      {"an outside entity", edited("<WmsRequest>", "<!DOCTYPE WmsRequest [<!ENTITY n SYSTEM \"file://" + xmlPath + "\">]><WmsRequest>"),
       "not a WMS request description"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string xml = folder_ + "/described.xml", tab = folder_ + "/described.tab";
    cvtest::WriteWhole(xml, c.text);
    const std::string posted = RunText("Register Table \"" + xml +
                                       "\" Type \"WMS\" CoordSys Earth Projection 1, 104 Into \"" + tab + "\"");
    if (!*c.reason) {
      ASSERT_EQ(posted, "");
      EXPECT_EQ(RunText("Open Table \"" + tab + "\" As described"), "");
      EXPECT_EQ(RunText("Close Table described"), "");
      fs::remove(tab);
      continue;
    }
    EXPECT_EQ(posted.rfind("failed: 1824 ", 0), 0u) << posted;
    EXPECT_NE(posted.find(c.reason), std::string::npos) << posted;
    EXPECT_FALSE(fs::exists(tab));
  }
}

TEST_F(WmsRuntime, FetchesOncePerExtentAndSizeAndAgainForAnyChange) {
  std::string drawn;
  const long start = cv::WmsServerCallCount();
  OpenWorld(&drawn);
  ASSERT_EQ(drawn, "");
  const long before = cv::WmsServerCallCount();
  EXPECT_GT(before, start);
  EXPECT_EQ(Draw(), "");
  EXPECT_EQ(Draw(), "");
  EXPECT_EQ(cv::WmsServerCallCount(), before);  // the same extent and size: the image kept
  cv::WmsImageEntry *e = Entry();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->width, 400);
  EXPECT_EQ(e->height, 200);
  const std::string image = e->path;
  EXPECT_TRUE(fs::exists(image));
  ASSERT_EQ(RunText(Zoom(179.99)), "");
  EXPECT_EQ(Draw(), "");
  EXPECT_EQ(cv::WmsServerCallCount(), before + 1);
  ASSERT_EQ(RunText(Zoom(180)), "");  // back again: one image a layer, so fetched again
  EXPECT_EQ(Draw(), "");
  EXPECT_EQ(cv::WmsServerCallCount(), before + 2);
  ASSERT_EQ(RunText("Set Window FrontWindow() Width 301 Units \"pt\""), "");  // a size of its own
  EXPECT_EQ(Draw(), "");
  EXPECT_EQ(cv::WmsServerCallCount(), before + 3);
  cv::CloseAllAppWindows();
  ASSERT_EQ(RunText("Close Table world"), "");
  EXPECT_FALSE(fs::exists(image));  // the layer's temporary image goes with the table
}

// A layer's image goes with the layer: removed from its map, or its map closed, the layer
// leaves no temporary image behind while the table stays open, and a map made again fetches
// its own. (The entries stayed, keyed by freed layers, their files kept until the table
// closed: one image more for every map a user opened and closed.)
TEST_F(WmsRuntime, ALayersImageGoesWithTheLayer) {
  for (const char *how : {"close", "remove"}) {
    SCOPED_TRACE(how);
    std::string drawn;
    OpenWorld(&drawn);
    ASSERT_EQ(drawn, "");
    cv::WmsImageEntry *e = Entry();
    ASSERT_NE(e, nullptr);
    const std::string image = e->path;
    ASSERT_TRUE(fs::exists(image));
    cv::RasterTableRecord *record = cv::GetTableRasterRecord(cv::FindTable("world"));
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->wms, nullptr);
    EXPECT_EQ(record->wms->entries.size(), 1u);
    if (std::string(how) == "close") {
      cv::CloseAllAppWindows();
    } else {
      ASSERT_EQ(RunText("Remove Map Layer world"), "");
      cv::CloseAllAppWindows();
    }
    EXPECT_FALSE(fs::exists(image));
    EXPECT_TRUE(record->wms->entries.empty());
    ASSERT_EQ(RunText("Close Table world"), "");
  }
}

struct FailureCase {
  const char *what;
  std::string from, to;   // the edit of the description
  unsigned message;
  std::string detail;     // a part of the message's second text
  bool slow;              // the client's time-outs shortened
};

TEST_F(WmsRuntime, ServerFailuresAreReportedWithTheirTexts) {
  SilentServer silent;
  ASSERT_GT(silent.port, 0);
  const std::string map = "map=\"" + address_ + "&amp;\"";
  const std::string local = folder_ + "/local.png";
  fs::copy_file(std::string(CV_SOURCE_DIR) + "/core/tests/webservices/data/wms_mapserver_countries.png", local);
  const std::vector<FailureCase> cases = {
      {"service exception", "<Layer name=\"countries\"", "<Layer name=\"nosuchlayer\"", 1821, "LAYERS", false},
      {"HTTP error", map, "map=\"http://127.0.0.1:" + address_.substr(17, address_.find('/', 17) - 17) + "/nothing?\"",
       1807, "404", false},
      {"refused", map, "map=\"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/wms?\"", 1805, "", false},
      {"time-out", map, "map=\"http://127.0.0.1:" + std::to_string(silent.port) + "/wms?\"", 1806, "", true},
      // The capabilities name the operations' addresses: one that is no web address (here a
      // picture on this machine) is refused, never read.
      {"local file", map, "map=\"file://" + local + "?\"", 1809, "file", false},
  };
  for (const FailureCase &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.slow) Call<CvWsClientSetTimeoutsFn>(cv::ResolveWebServiceEntry("WSClient_SetTimeouts"))(client_, 1, 1, 2);
    std::string posted;
    OpenWorld(&posted, {{c.from, c.to}});
    std::istringstream lines(posted);
    std::string first;
    std::getline(lines, first);
    if (first.rfind("failed: ", 0) == 0) first.erase(0, 8);  // the drawing failed the statement
    EXPECT_EQ(first.rfind(std::to_string(c.message) + " ", 0), 0u) << posted;
    EXPECT_NE(first.find(c.detail), std::string::npos) << posted;
    cv::WmsImageEntry *e = Entry();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->width, 0);  // a failed fetch is tried again at the next drawing
    cv::CloseAllAppWindows();
    ASSERT_EQ(RunText("Close Table world"), "");
    cv::ApplyWmsTimeouts();
  }
}

TEST_F(WmsRuntime, InfoToolShowsTheServersFeatureInformationOnceAClick) {
  std::string drawn;
  OpenWorld(&drawn);
  ASSERT_EQ(drawn, "");
  // Longitude 20, latitude 0 (in Africa) on the 400 x 200 window of -90..90, -45..45.
  const cv::IntPoint click{244, 100};
  std::vector<cv::MapHit> hits;
  ASSERT_EQ(cv::CollectHitsAtPoint(window_, &click, cv::kHitWms, &hits), 1);
  ASSERT_EQ(hits.size(), 1u);
  const long before = cv::WmsServerCallCount();
  cv::ShowInfoHits(window_, hits);
  const std::vector<std::string> lines = cv::GetInfoWindowLines();
  EXPECT_EQ(cv::WmsServerCallCount(), before + 1);
  std::string all;
  for (const auto &l : lines) {
    EXPECT_FALSE(l.empty());
    all += l + "\n";
  }
  EXPECT_NE(all.find("Layer 'countries'"), std::string::npos) << all;
  cv::ShowInfoHits(window_, hits);  // the same click again: the kept answer
  EXPECT_EQ(cv::GetInfoWindowLines(), lines);
  EXPECT_EQ(cv::WmsServerCallCount(), before + 1);
  const cv::IntPoint next{245, 100};
  std::vector<cv::MapHit> moved;
  ASSERT_EQ(cv::CollectHitsAtPoint(window_, &next, cv::kHitWms, &moved), 1);
  cv::ShowInfoHits(window_, moved);
  EXPECT_EQ(cv::WmsServerCallCount(), before + 2);  // a pixel away: asked again
  // The same pixel of the window panned is another place: asked again too.
  ASSERT_EQ(RunText("Set Map Window FrontWindow() Center (1, 0) Zoom 180 Units \"degree\""), "");
  std::vector<cv::MapHit> panned;
  ASSERT_EQ(cv::CollectHitsAtPoint(window_, &next, cv::kHitWms, &panned), 1);
  const long beforePan = cv::WmsServerCallCount();
  cv::ShowInfoHits(window_, panned);
  EXPECT_EQ(cv::WmsServerCallCount(), beforePan + 1);
}

// A layer starts selectable when its server answers feature information for it (the
// capabilities' queryable flag, kept in the description); the Info tool asks selectable web
// map layers only.
TEST_F(WmsRuntime, TheQueryableFlagMakesTheLayerSelectableForTheInfoTool) {
  struct Case {
    const char *queryable;
    bool selectable;
  } const cases[] = {{"1", true}, {"0", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.queryable);
    std::string drawn;
    OpenWorld(&drawn, {{"queryable=\"1\"", std::string("queryable=\"") + c.queryable + "\""}});
    ASSERT_EQ(drawn, "");
    const cv::LayerRecord *layer = cv::GetMapLayer(map_, 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ((layer->flags & cv::kLayerSelectable) != 0, c.selectable);
    const cv::IntPoint click{244, 100};
    std::vector<cv::MapHit> hits;
    EXPECT_EQ(cv::CollectHitsAtPoint(window_, &click, cv::kHitObjects | cv::kHitGrids | cv::kHitWms, &hits),
              c.selectable ? 1 : 0);
    // Made selectable by the user, the layer is asked.
    ASSERT_EQ(RunText("Set Map Window FrontWindow() Layer 1 Selectable On"), "");
    EXPECT_EQ(cv::CollectHitsAtPoint(window_, &click, cv::kHitWms, &hits), 1);
    cv::CloseAllAppWindows();
    ASSERT_EQ(RunText("Close Table world"), "");
  }
}

// What the adjustment window showed when it asked for its answers: the image's size, its
// file and how many pixels of its view have the countries' fill of the server's map.
struct PreviewSeen {
  int opened = 0, width = 0, height = 0;
  long countryPixels = 0, viewPixels = 0;
  std::string path;
  int (*answers)(cv::FwObject, unsigned, cv::FwDialogScript *) = nullptr;
};
PreviewSeen g_preview;
int NotingPreview(cv::FwObject window, unsigned templateId, cv::FwDialogScript *out) {
  if (templateId == cv::kAdjustmentTemplate) {
    ++g_preview.opened;
    const cv::AppWindowRecord *a = cv::GetWindowRecord(window);
    const auto *r = a ? static_cast<const cv::ImageViewWindowRecord *>(a->typeRecord) : nullptr;
    if (r) {
      g_preview.width = r->imageWidth;
      g_preview.height = r->imageHeight;
      g_preview.path = r->imagePath;
      cv::WindowEvent paint{};
      paint.code = cv::kEvPaint;
      cv::HandleRasterAdjustEvent(window, &paint, nullptr);
      const cv::FwObject target = cv::GetOffscreenTarget(window);
      for (int y = r->view.y1; y < r->view.y1 + r->drawnHeight; ++y)
        for (int x = r->view.x1; x < r->view.x1 + r->drawnWidth; ++x) {
          ++g_preview.viewPixels;
          g_preview.countryPixels += (cv::GetDrawPixel(target, x, y) & 0xFFFFFFu) == 0xC8DCB4u;  // 200, 220, 180
        }
    }
  }
  return g_preview.answers ? g_preview.answers(window, templateId, out) : cv::kFwScriptNone;
}

// Layer Control's display options of a web map layer preview it in the adjustment window:
// the layer's whole bounds fetched at 500 x 500 pixels and drawn there; the picture goes when
// the dialog closes.
TEST_F(WmsRuntime, TheLayerDisplayPreviewsTheLayerFetchedSmall) {
  std::string drawn;
  OpenWorld(&drawn);
  ASSERT_EQ(drawn, "");
  const std::string answers = folder_ + "/display.txt";
  cvtest::WriteWhole(answers, "dialog 1800\nitem 4 1\npress 9\nok\n"
                              "dialog 4490\npress 7\npress 24\nok\n"
                              "dialog 6430\nset 12 70\npress 4\n");
  ASSERT_TRUE(cv::LoadDialogAnswersFile(answers.c_str()));
  const cv::FwScriptHooks saved = cv::GetFwScriptHooks();
  cv::FwScriptHooks hooks = saved;
  g_preview = PreviewSeen{};
  g_preview.answers = saved.source;
  hooks.source = NotingPreview;
  cv::SetFwScriptHooks(hooks);
  const long before = cv::WmsServerCallCount();
  const std::string ran = RunText("Run Menu Command 801");
  cv::SetFwScriptHooks(saved);
  EXPECT_EQ(ran, "");
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  ASSERT_EQ(g_preview.opened, 1);
  EXPECT_EQ(g_preview.width, 500);
  EXPECT_EQ(g_preview.height, 500);
  EXPECT_EQ(cv::WmsServerCallCount(), before + 1);  // one picture fetched for it
  // A picture of the countries, not an empty field: a good part of the view has their fill.
  EXPECT_GT(g_preview.viewPixels, 0);
  EXPECT_GT(g_preview.countryPixels * 5, g_preview.viewPixels) << g_preview.countryPixels << " of " << g_preview.viewPixels;
  EXPECT_FALSE(fs::exists(g_preview.path));  // released with the dialog
  // The kept settings are the layer's own, and the layer draws with them.
  const cv::RasterDisplaySettings *own = cv::LayerRasterDisplay(cv::GetMapLayer(map_, 0));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->contrast, 70);
  EXPECT_EQ(Draw(), "");
}

// The server list sorts its rows by the column clicked: the name and the address columns
// ascending at their first click and descending at the next (without regard to case), for
// the whole run; another column leaves the order.
TEST_F(WmsRuntime, TheServerListSortsByTheClickedColumn) {
  auto count = [&] { return Call<CvWmsCountFn>(calls_->WMS_ServerList_Count)(client_); };
  while (count() > 0) Call<CvWmsIndexFn>(calls_->WMS_ServerList_Remove)(client_, 0);
  const std::int32_t numbers[5] = {-1, -1, -1, -1, -1};
  for (const auto &[name, address] : {std::pair{"beta", "http://127.0.0.1:9/z?"}, std::pair{"Alpha", "http://127.0.0.1:9/M?"},
                                      std::pair{"gamma", "http://127.0.0.1:9/a?"}})
    ASSERT_GE(Call<CvWmsServerListAddFn>(calls_->WMS_ServerList_Add)(client_, address, name, numbers), 0);
  struct Case {
    int column, clicks;
    const char *first;  // the address of the first row afterwards
  } const cases[] = {
      {0, 0, "http://127.0.0.1:9/z?"},  // unsorted: the list's order
      {0, 1, "http://127.0.0.1:9/M?"},  // Alpha
      {0, 1, "http://127.0.0.1:9/a?"},  // gamma: descending at the next click
      {1, 1, "http://127.0.0.1:9/a?"},  // by address, ascending
      {1, 2, "http://127.0.0.1:9/a?"},  // descending, then ascending again
      {1, 1, "http://127.0.0.1:9/z?"},  // descending
      {2, 1, "http://127.0.0.1:9/z?"},  // a column of no order: the list's order
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + " x" + std::to_string(c.clicks));
    cv::FwDialogScript script;
    script.dialogId = 2562;
    script.strict = true;
    for (int i = 0; i < c.clicks; ++i) script.steps.push_back(cv::FwNotify(4, -108, c.column));
    script.steps.push_back(cv::FwSelect(4, 0));
    script.steps.push_back(cv::FwPress(1));
    cv::PushScriptedDialog(script);
    std::string address;
    EXPECT_EQ(cv::RunWmsServerList(&address), 1);
    cv::ClearScriptedDialogs();
    EXPECT_EQ(address, c.first);
  }
}

struct SrsCase {
  const char *srs;
  int code;  // the projection file's number; 0 for none
};

TEST(WmsSrs, TextsNameTheProjectionFilesSystems) {
  UseProjectionFile();
  const SrsCase cases[] = {{"EPSG:4326", 4326}, {"CRS:84", 4326},     {"crs:84", 4326},    {"CRS:83", 4269},
                           {"CRS:27", 4267},    {"EPSG:27700", 27700}, {"EPSG:4269", 4269}, {"4326", 0},
                           {"EPSG:-4326", 0},   {"EPSG:", 0},          {"EPSG:4326x", 0},  {"EPSG:999999", 0}};
  for (const SrsCase &c : cases) {
    SCOPED_TRACE(c.srs);
    cv::CoordSys cs{};
    char name[300] = "x";
    const bool found = cv::LookupSrsCoordSys(c.srs, name, &cs, sizeof name);
    ASSERT_EQ(found, c.code != 0);
    if (!found) {
      EXPECT_STREQ(name, "");
      continue;
    }
    EXPECT_STRNE(name, "");
    std::int16_t type = 0;
    cv::CoordSysParams params{};
    cv::DblRect bounds{};
    int hasBounds = 0;
    ASSERT_TRUE(cv::FindProjectionFileCode(c.code, &type, &params, &bounds, &hasBounds));
    cv::CoordSys expected{};
    if (!hasBounds) cv::GetDefaultCoordSysBounds(type, &params, &bounds);
    ASSERT_TRUE(cv::MakeCoordSysBounded(&expected, type, &params, &bounds));
    char a[300], b[300];
    cv::CoordSysToText(&cs, a, sizeof a, 1);
    cv::CoordSysToText(&expected, b, sizeof b, 1);
    EXPECT_STREQ(a, b);
  }
  cv::CloseProjectionFileCache();
}

TEST(WmsSrs, SystemsPlacePointsAsProjDoes) {
  UseProjectionFile();
  std::istringstream in(cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/tests/webservices/data/wms_srs_points.txt"));
  cv::DatumBlock wgs84{};
  cv::GetDatumParams(104, &wgs84);
  int checked = 0;
  for (std::string srs; in >> srs;) {
    double lat, lon, x, y;
    ASSERT_TRUE(in >> lat >> lon >> x >> y);
    SCOPED_TRACE(srs);
    cv::CoordSys cs{};
    ASSERT_TRUE(cv::LookupSrsCoordSys(srs.c_str(), nullptr, &cs, 0));
    const bool geographic = cv::GetCoordSysProjection(&cs) == 1;
    if (geographic) std::swap(x, y);  // cs2cs gives latitude first
    const cv::DblPoint p{lon, lat};
    cv::DblPoint q{};
    cv::GeographicToCoordsDatum(&p, &q, &cs, 1, &wgs84);
    const double tolerance = geographic ? 1e-5 : 5.0;  // PROJ's datum shift without grids
    EXPECT_NEAR(q.x, x, tolerance);
    EXPECT_NEAR(q.y, y, tolerance);
    ++checked;
  }
  EXPECT_GT(checked, 0);
  cv::CloseProjectionFileCache();
}

}  // namespace wms_runtime_test
}  // namespace
