// WMS tables as a user makes them without a display: the launcher's WMS table command (118)
// answered from a file adds the server to the server list, chooses a layer, the SRS and the
// table's file; the table opens, is mapped and saved as PNG, and the picture equals, pixel for
// pixel, what GDAL's WMS driver fetched for the same request from the same server
// (scripts/make_wms_references.sh). The server list is saved and offered again in the next
// run, and a workspace brings the WMS layer back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/custom_symbols.h"
#include "test_support.h"

namespace {
namespace wms_launcher_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/webservices/data/";

struct LaunchResult {
  int status = -1;
  std::string out, err;
};

// The launcher with statements on its input and the answers file, its user folders below
// home (so the server list it saves is its own).
LaunchResult Launch(const std::string &folder, const std::string &answers, const std::string &statements) {
  static int serial = 0;
  const std::string base = folder + "/run" + std::to_string(++serial);
  cvtest::WriteWhole(base + ".answers", answers);
  cvtest::WriteWhole(base + ".in", statements);
  const std::string home = folder + "/home";
  const std::string command = "cd '" + folder + "' && env HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                              "/.config' XDG_DATA_HOME='" + home + "/.local/share' '" + CV_BINARY_DIR +
                              "/bin/zodavozi' --answers '" + base + ".answers' < '" + base + ".in' > '" + base +
                              ".out' 2> '" + base + ".err'";
  LaunchResult r;
  const int status = std::system(command.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = cvtest::ReadWhole(base + ".out");
  r.err = cvtest::ReadWhole(base + ".err");
  return r;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

Picture Read(const std::string &path) {
  Picture p;
  const std::string bytes = cvtest::ReadWhole(path);
  if (!bytes.empty())
    cv::DecodeImageBytes(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), &p.width, &p.height,
                         &p.pixels);
  return p;
}

// How many pixels differ (the colour alone); -1 when the sizes differ.
long Differing(const Picture &a, const Picture &b) {
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return -1;
  long n = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) n += (a.pixels[i] & 0xFFFFFFu) != (b.pixels[i] & 0xFFFFFFu);
  return n;
}

std::string Env(const char *name) {
  const char *v = std::getenv(name);
  return v ? v : "";
}

// The view of the references: 400 x 200 pixels of longitude -90..90, latitude -45..45.
std::string MapAndSave(const std::string &table, const std::string &png) {
  return "Map From " + table + " Width 300 Units \"pt\" Height 150 Units \"pt\"\n"
         "Set Map Window FrontWindow() Center (0, 0) Zoom 180 Units \"degree\"\n"
         "Set Window FrontWindow() Export Border Off\nSave Window FrontWindow() As \"" + png + "\" Type \"PNG\"\n";
}

struct ServerCase {
  const char *variable;   // the address's environment variable (scripts/servers/ows.sh)
  const char *name;       // the name the server list gives it
  const char *reference;  // GDAL's picture
};

class WmsLauncher : public ::testing::TestWithParam<ServerCase> {};

TEST_P(WmsLauncher, RegisteredFromTheServersCapabilitiesDrawsWhatGdalFetches) {
  const ServerCase c = GetParam();
  const std::string address = Env(c.variable);
  ASSERT_FALSE(address.empty()) << c.variable << " is not set: start the map servers (scripts/servers/ows.sh start)";
  const std::string dir = cvtest::FreshFolder(std::string("wms_launcher_") + c.name);
  // The server joins the list (2562, 2563); countries chosen, EPSG:4326, opaque, no view.
  const std::string answers = "dialog 2561\npress 26\nset 4 countries\npress 20\nset 14 EPSG:4326\nset 16 off\n"
                              "set 10 \"" + dir + "/world.TAB\"\nitem 11 3\nok\n"
                              "dialog 2562\npress 5\nok\n"
                              "dialog 2563\nset 5 \"" + address + "\"\nset 4 " + c.name + "\nok\n";
  LaunchResult r = Launch(dir, answers,
                 "Run Menu Command 118\nOpen Table \"" + dir + "/world.TAB\" As world\n" +
                     MapAndSave("world", dir + "/first.png") + "Save Workspace As \"" + dir + "/w.wor\"\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The Register statement the dialog composed wrote the table's definition.
  const std::string tab = cvtest::ReadWhole(dir + "/world.TAB");
  EXPECT_NE(tab.find("File \"world.xml\"\n  Type \"WMS\"\n  CoordSys Earth Projection 1, 104"), std::string::npos)
      << tab;
  EXPECT_EQ(Differing(Read(dir + "/first.png"), Read(kData + c.reference)), 0) << r.err;

  // The next run: the workspace shows the layer again; the saved server list offers the
  // server by its name, and a second table of it is made without adding it again.
  const std::string again = "dialog 2561\nset 5 " + std::string(c.name) +
                            "\nset 4 countries\npress 20\nset 14 EPSG:4326\nset 16 off\n"
                            "set 10 \"" + dir + "/second.TAB\"\nitem 11 3\nok\n"
                            // The settings of the open table (421): JPEG from now on.
                            "dialog 2561\nset 13 image/jpeg\nok\n";
  r = Launch(dir, again,
             "Run Application \"" + dir + "/w.wor\"\n"
             "Set Window FrontWindow() Export Border Off\nSave Window FrontWindow() As \"" + dir + "/restored.png\" Type \"PNG\"\n"
             "Close All\nRun Menu Command 118\nOpen Table \"" + dir + "/second.TAB\" As second\n" +
                 MapAndSave("second", dir + "/second.png") + "Run Menu Command 421\n"
             "Set Window FrontWindow() Export Border Off\nSave Window FrontWindow() As \"" + dir + "/jpeg.png\" Type \"PNG\"\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Differing(Read(dir + "/restored.png"), Read(kData + c.reference)), 0) << r.err;
  EXPECT_EQ(Differing(Read(dir + "/second.png"), Read(kData + c.reference)), 0) << r.err;
  // The settings rewrote the description, and the table draws again from it.
  EXPECT_NE(cvtest::ReadWhole(dir + "/second.xml").find("format=\"image/jpeg\""), std::string::npos);
  const Picture jpeg = Read(dir + "/jpeg.png");
  EXPECT_EQ(jpeg.width, 400);
  EXPECT_GT(Differing(jpeg, Read(kData + c.reference)), 0);  // what JPEG made of it
  // Nothing of either run failed.
  EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Servers, WmsLauncher,
                         ::testing::Values(ServerCase{"CV_MAPSERVER_URL", "MapServer", "wms_mapserver_countries.png"},
                                           ServerCase{"CV_QGIS_SERVER_URL", "QGIS", "wms_qgis_countries.png"}),
                         [](const ::testing::TestParamInfo<ServerCase> &info) { return std::string(info.param.name); });

// The table dialog's background colour and transparency reach the server's GetMap: opaque,
// the sea of the map is the colour chosen in the colour dialog (25); transparent, the map
// window's white shows through. The dialog's title tells a new table, the settings of one
// and the settings of a table whose files cannot be written, which are shown and not edited.
TEST(WmsTableDialog, BackgroundAndTransparencyReachTheMapAndALockedTableIsOnlyShown) {
  const std::string address = Env("CV_MAPSERVER_URL");
  ASSERT_FALSE(address.empty()) << "CV_MAPSERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
  struct Case {
    const char *name, *transparent;
    std::uint32_t sea;  // the picture's colour at longitude -45, latitude 18 (the Atlantic)
  } const cases[] = {{"opaque", "off", 0x0000FFu}, {"transparent", "on", 0xFFFFFFu}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = cvtest::FreshFolder(std::string("wms_table_dialog_") + c.name);
    const std::string answers = "dialog \"New WMS Table\"\npress 26\nset 4 countries\npress 20\nset 14 EPSG:4326\n"
                                "set 16 " + std::string(c.transparent) + "\npress 25\n"
                                "set 10 \"" + dir + "/world.TAB\"\nitem 11 3\nok\n"
                                "dialog 2562\npress 5\nok\n"
                                "dialog 2563\nset 5 \"" + address + "\"\nset 4 MapServer\nok\n"
                                "dialog 1750\nset 4 0\nset 5 0\nset 6 255\nok\n";
    LaunchResult r = Launch(dir, answers,
                            "Run Menu Command 118\nOpen Table \"" + dir + "/world.TAB\" As world\n" +
                                MapAndSave("world", dir + "/map.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(cvtest::ReadWhole(dir + "/world.xml").find("background=\"0000FF\""), std::string::npos);
    const Picture p = Read(dir + "/map.png");
    ASSERT_EQ(p.width, 400);
    EXPECT_EQ(p.pixels[60 * 400 + 100] & 0xFFFFFFu, c.sea);
    if (c.sea != 0x0000FFu) continue;

    // The settings of the open table (421): its title, and with its files read-only the
    // dialog shows them with the format's combo (and OK) disabled.
    const std::string open = "Open Table \"" + dir + "/world.TAB\" As world\nRun Menu Command 421\n";
    const std::string locked = "dialog \"WMS Table Settings (the table cannot be changed)\"\n";
    ASSERT_EQ(::chmod((dir + "/world.TAB").c_str(), 0444), 0);
    r = Launch(dir, locked + "set 13 image/jpeg\nok\n", open);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("control 13 is disabled"), std::string::npos) << r.err;
    r = Launch(dir, locked + "cancel\n", open);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(::chmod((dir + "/world.TAB").c_str(), 0644), 0);
    r = Launch(dir, "dialog \"WMS Table Settings\"\nset 13 image/jpeg\nok\n", open);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(cvtest::ReadWhole(dir + "/world.xml").find("format=\"image/jpeg\""), std::string::npos);
  }
}

// The server list from the web-service preferences (3606, its WMS page's Servers button): two
// servers added, the first made the default, the second given time-outs of its own (a time-out
// of 0 refused until it is 30) and renamed; OK saves the list, which the next run reads.
TEST(WmsServerList, EditedInTheDialogsSavedAndReadAgain) {
  const std::string dir = cvtest::FreshFolder("wms_server_list");
  const std::string answers =
      "dialog 3606\npress 212\nok\n"
      "dialog 2562\npress 5\npress 5\nitem 4 0\npress 7\nitem 4 1\npress 8\nok\n"
      "dialog 2563\nset 5 http://127.0.0.1:9/first?\nset 4 First\nok\n"
      "dialog 2563\nset 5 http://127.0.0.1:9/second?\nset 4 Second\nset 8 on\nset 9 0\nok\nset 9 30\nok\n"
      "dialog 2563\nset 4 \"Second server\"\nok\n";
  LaunchResult r = Launch(dir, answers, "Run Menu Command 220\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Enter a whole number from 1 to 3600."), std::string::npos) << r.err;
  const std::string list = cvtest::ReadWhole(dir + "/home/.local/share/Corvane/Corvane/WMSServers.xml");
  EXPECT_NE(list.find("<Server name=\"First\" address=\"http://127.0.0.1:9/first?\" numbers=\"-1 -1 -1 -1 -1\" "
                      "default=\"1\"/>"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("<Server name=\"Second server\" address=\"http://127.0.0.1:9/second?\" numbers=\"30 60 120 -1 -1\"/>"),
            std::string::npos)
      << list;
  // The next run reads the list again; the second server removed and the list saved.
  r = Launch(dir, "dialog 3606\npress 212\nok\ndialog 2562\nitem 4 1\npress 6\nok\n", "Run Menu Command 220\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string after = cvtest::ReadWhole(dir + "/home/.local/share/Corvane/Corvane/WMSServers.xml");
  EXPECT_NE(after.find("name=\"First\""), std::string::npos) << after;
  EXPECT_EQ(after.find("Second"), std::string::npos) << after;
}

// The guide's own hand-written description (docs/guide/13-web-services.md: its server
// names its SRS, its layer only a box in it): registered, its settings command (421) offers
// that SRS and takes a change.
TEST(WmsTableDialog, TheGuidesHandWrittenDescriptionTakesItsSettings) {
  const std::string server = Env("CV_MAPSERVER_URL");
  ASSERT_FALSE(server.empty()) << "CV_MAPSERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
  const std::string guide = cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/docs/guide/13-web-services.md");
  const std::string mark = "```file world.xml\n";
  const std::size_t start = guide.find(mark);
  ASSERT_NE(start, std::string::npos);
  std::string xml = guide.substr(start + mark.size(), guide.find("```", start + mark.size()) - start - mark.size());
  const std::string variable = "${CV_MAPSERVER_URL}";
  ASSERT_NE(xml.find(variable), std::string::npos) << xml;
  xml.replace(xml.find(variable), variable.size(), server);
  const std::string dir = cvtest::FreshFolder("wms_guide_settings");
  cvtest::WriteWhole(dir + "/world.xml", xml);
  const LaunchResult r = Launch(dir, "dialog 2561\nset 16 on\nok\n",
                                "Register Table \"world.xml\" Type \"WMS\" CoordSys Earth Projection 1, 104 Into "
                                "\"world_wms.tab\"\nOpen Table \"world_wms.tab\"\nRun Menu Command 421\n"
                                "Print TableInfo(world_wms, 3)\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "6\n");
  // The change went into the description the table reads (its definition names it), still
  // asked in its SRS; no second description was made beside the table.
  const std::string saved = cvtest::ReadWhole(dir + "/world.xml");
  EXPECT_NE(saved.find("transparent=\"1\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("<Image srs=\"EPSG:4326\""), std::string::npos) << saved;
  EXPECT_FALSE(std::filesystem::exists(dir + "/world_wms.xml"));
  EXPECT_NE(cvtest::ReadWhole(dir + "/world_wms.tab").find("File \"world.xml\""), std::string::npos);
}

// EPSG:3857 (Web Mercator, which most servers offer) is the projection file's: its points
// are those PROJ's cs2cs gives (scripts/make_web_mercator_references.sh), both ways, and a
// WMS table of a server's layer is made in it and drawn in a map of longitudes and
// latitudes as the server's own picture in EPSG:4326 shows the same view.
TEST(WmsSrs, WebMercatorProjectsAsCs2csAndAWmsTableIsMadeInIt) {
  std::istringstream points(cvtest::ReadWhole(kData + "web_mercator_points.txt"));
  std::string statements = "Dim o As Object\nDim cs As String\ncs = EPSGToCoordSysString$(\"EPSG:3857\")\nPrint cs\n";
  struct Point {
    double lon, lat, x, y;
  };
  std::vector<Point> expected;
  for (Point p{}; points >> p.lon >> p.lat >> p.x >> p.y;) {
    expected.push_back(p);
    char line[400];
    std::snprintf(line, sizeof line,
                  "Set CoordSys Earth Projection 1, 104\no = CreatePoint(%.10g, %.10g)\nRun Command \"Set \" + cs\n"
                  "Print Format$(CentroidX(o), \"0.0000\") + \" \" + Format$(CentroidY(o), \"0.0000\")\n"
                  "o = CreatePoint(%.4f, %.4f)\nSet CoordSys Earth Projection 1, 104\n"
                  "Print Format$(CentroidX(o), \"0.0000000\") + \" \" + Format$(CentroidY(o), \"0.0000000\")\n",
                  p.lon, p.lat, p.x, p.y);
    statements += line;
  }
  ASSERT_EQ(expected.size(), 8u);
  const std::string dir = cvtest::FreshFolder("wms_web_mercator");
  LaunchResult r = Launch(dir, "", statements);
  ASSERT_EQ(r.err, "");
  std::istringstream out(r.out);
  std::string clause;
  std::getline(out, clause);
  EXPECT_EQ(clause.rfind("CoordSys Earth Projection 10, 999, 54, 0, 0, 0, \"m\", 0", 0), 0u) << clause;
  for (const Point &p : expected) {
    double x = 0, y = 0, lon = 0, lat = 0;
    ASSERT_TRUE(out >> x >> y >> lon >> lat) << r.out;
    // Within the grid of the system's internal coordinates (about 2 cm across the world).
    EXPECT_NEAR(x, p.x, 0.02) << p.lon << " " << p.lat;
    EXPECT_NEAR(y, p.y, 0.02) << p.lon << " " << p.lat;
    EXPECT_NEAR(lon, p.lon, 1e-7) << p.x << " " << p.y;
    EXPECT_NEAR(lat, p.lat, 1e-7) << p.x << " " << p.y;
  }

  const std::string address = Env("CV_MAPSERVER_URL");
  ASSERT_FALSE(address.empty()) << "CV_MAPSERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
  const std::string answers = "dialog 2561\npress 26\nset 4 countries\npress 20\nset 14 EPSG:3857\nset 16 off\n"
                              "set 10 \"" + dir + "/merc.TAB\"\nitem 11 3\nok\n"
                              "dialog 2562\npress 5\nok\n"
                              "dialog 2563\nset 5 \"" + address + "\"\nset 4 MapServer\nok\n";
  r = Launch(dir, answers,
             "Run Menu Command 118\nOpen Table \"" + dir + "/merc.TAB\" As merc\n"
             "Map From merc Width 300 Units \"pt\" Height 150 Units \"pt\"\n"
             "Set Map Window FrontWindow() CoordSys Earth Projection 1, 104\n"
             "Set Map Window FrontWindow() Center (0, 0) Zoom 180 Units \"degree\"\n"
             "Set Window FrontWindow() Export Border Off\nSave Window FrontWindow() As \"" + dir + "/merc.png\" Type \"PNG\"\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(cvtest::ReadWhole(dir + "/merc.TAB").find("CoordSys Earth Projection 10, 999, 54, 0, 0, 0, \"m\", 0"),
            std::string::npos)
      << cvtest::ReadWhole(dir + "/merc.TAB");
  EXPECT_NE(cvtest::ReadWhole(dir + "/merc.xml").find("srs=\"EPSG:3857\""), std::string::npos);
  const Picture ours = Read(dir + "/merc.png"), gdal = Read(kData + "wms_mapserver_countries.png");
  ASSERT_EQ(ours.width, gdal.width);
  ASSERT_EQ(ours.height, gdal.height);
  ASSERT_FALSE(gdal.pixels.empty());
  // The same map, resampled from Mercator: land (green) and sea (white) fall on the same
  // pixels but along the coasts and borders, which a shift of a few kilometres would move.
  auto land = [](std::uint32_t p) { return (p & 0xFFFFFFu) != 0xFFFFFFu; };
  long moved = 0;
  for (std::size_t i = 0; i < gdal.pixels.size(); ++i) moved += land(ours.pixels[i]) != land(gdal.pixels[i]);
  EXPECT_LT(moved, static_cast<long>(gdal.pixels.size() / 50)) << moved;
}

// A layer in EPSG:3857 drawn in a map of that system: the picture is the server's own, only
// placed, pixel for pixel what a GetMap of the map's box and size gives (fetched with curl),
// also where the box reaches past the layer's bounds (which cut inside a pixel) and off the
// equator (where the zoom, a distance on the ground, is the box's width times the cosine).
TEST(WmsSrs, AWebMercatorLayerInAWebMercatorMapIsTheServersPicture) {
  const std::string address = Env("CV_QGIS_SERVER_URL");
  ASSERT_FALSE(address.empty()) << "CV_QGIS_SERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
  const std::string dir = cvtest::FreshFolder("wms_web_mercator_map");
  const std::string answers = "dialog 2561\npress 26\nset 4 countries\npress 20\nset 14 EPSG:3857\nset 16 off\n"
                              "set 10 \"" + dir + "/merc.TAB\"\nitem 11 3\nok\n"
                              "dialog 2562\npress 5\nok\n"
                              "dialog 2563\nset 5 \"" + address + "\"\nset 4 QGIS\nok\n";
  LaunchResult r = Launch(dir, answers, "Run Menu Command 118\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const struct {
    double x, y, zoom;   // the centre and the zoom, in metres
  } cases[] = {{0, 0, 45000000}, {0, 0, 41234567}, {-8238000, 4970000, 123456}, {0, 0, 20000000}};
  int serial = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.zoom);
    const std::string ours = dir + "/ours" + std::to_string(++serial) + ".png";
    const std::string theirs = dir + "/getmap" + std::to_string(serial) + ".png";
    char view[200];
    std::snprintf(view, sizeof view, "Set Map Window FrontWindow() Center (%.3f, %.3f) Zoom %.3f Units \"m\"\n", c.x,
                  c.y, c.zoom);
    r = Launch(dir, "",
               "Open Table \"" + dir + "/merc.TAB\" As merc\nSet CoordSys Table merc\n"
               "Map From merc Width 300 Units \"pt\" Height 150 Units \"pt\"\n" + std::string(view) +
                   "Set Window FrontWindow() Export Border Off\nSave Window FrontWindow() As \"" + ours + "\" Type \"PNG\"\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The box of 400 x 200 pixels: the zoom is the ground distance across the map's middle.
    const double latitude = std::atan(std::sinh(c.y / 6378137.0));
    const double w = c.zoom / std::cos(latitude), h = w / 2;
    char box[200];
    std::snprintf(box, sizeof box, "%.6f,%.6f,%.6f,%.6f", c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2);
    const std::string url = address + "&SERVICE=WMS&VERSION=1.3.0&REQUEST=GetMap&LAYERS=countries&STYLES=&CRS=EPSG:3857"
                            "&BBOX=" + box + "&WIDTH=400&HEIGHT=200&FORMAT=image/png&TRANSPARENT=FALSE";
    ASSERT_EQ(std::system(("curl -sf -o '" + theirs + "' '" + url + "'").c_str()), 0) << url;
    const long differing = Differing(Read(ours), Read(theirs));
    EXPECT_GE(differing, 0);
    EXPECT_LE(differing, 40) << box;
  }
}

}  // namespace wms_launcher_test
}  // namespace
