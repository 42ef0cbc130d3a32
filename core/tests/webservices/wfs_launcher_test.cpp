// WFS tables as a user makes them through the launcher: Register Table of a request file
// with Type "WFS" fetches the feature type from each loopback server (scripts/servers/ows.sh);
// the rows and their objects' rectangles equal what GDAL/OGR's WFS driver reads from the
// same server (scripts/make_wfs_references.sh). A refresh whose fetch fails keeps the table
// and its files as they were and says why.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "webservices/wfs/wfs_request.h"

namespace {
namespace wfs_launcher_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/webservices/data/wfs/";

struct LaunchRun {
  int status = -1;
  std::string out, err;
};

LaunchRun Launch(const std::string &folder, const std::string &statements) {
  static int serial = 0;
  const std::string base = folder + "/run" + std::to_string(++serial);
  cvtest::WriteWhole(base + ".in", statements);
  const std::string home = folder + "/home";
  const std::string command = "cd '" + folder + "' && env HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                              "/.config' XDG_DATA_HOME='" + home + "/.local/share' '" + CV_BINARY_DIR +
                              "/bin/zodavozi' < '" + base + ".in' > '" + base + ".out' 2> '" + base + ".err'";
  LaunchRun r;
  const int status = std::system(command.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = cvtest::ReadWhole(base + ".out");
  r.err = cvtest::ReadWhole(base + ".err");
  return r;
}

std::string Env(const char *name) {
  const char *v = std::getenv(name);
  return v ? v : "";
}

std::string XmlEscape(const std::string &s) {
  std::string o;
  for (char c : s) o += c == '&' ? std::string("&amp;") : c == '"' ? std::string("&quot;") : std::string(1, c);
  return o;
}

std::string Request(const std::string &server, const char *version, const char *type) {
  return "<?xml version=\"1.0\"?>\n<WfsRequest server=\"" + XmlEscape(server) + "\" version=\"" + version +
         "\" typeName=\"" + type + "\" srsName=\"EPSG:4326\"/>\n";
}

// Our export is in the table's character set (Latin-1 here); the references are UTF-8.
std::string Latin1ToUtf8(const std::string &s) {
  std::string o;
  for (unsigned char c : s) {
    if (c < 0x80) {
      o += static_cast<char>(c);
    } else {
      o += static_cast<char>(0xC0 | (c >> 6));
      o += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return o;
}

struct Row {
  std::string name;
  double box[4];
};

// name, x1, y1, x2, y2 lines (a header line and quotes around the name skipped).
std::vector<Row> ReadRows(const std::string &text) {
  std::vector<Row> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.rfind("name,", 0) == 0) continue;
    std::vector<std::string> f;
    std::string cell;
    std::istringstream cells(line);
    while (std::getline(cells, cell, ',')) f.push_back(cell);
    if (f.size() != 5) continue;
    Row r;
    r.name = f[0].size() >= 2 && f[0].front() == '"' ? f[0].substr(1, f[0].size() - 2) : f[0];
    for (int k = 0; k < 4; ++k) r.box[k] = std::strtod(f[static_cast<std::size_t>(k) + 1].c_str(), nullptr);
    rows.push_back(r);
  }
  return rows;
}

std::string ExportRows(const std::string &table, const std::string &csv) {
  return "Select name, ObjectGeography(obj, 1) \"x1\", ObjectGeography(obj, 2) \"y1\", ObjectGeography(obj, 3) "
         "\"x2\", ObjectGeography(obj, 4) \"y2\" From " + table + " Into Rows NoSelect\n"
         "Export Rows Into \"" + csv + "\" Type \"CSV\" Overwrite\nClose Table Rows\n";
}

struct ServerCase {
  const char *variable;
  const char *version;
  const char *type;
  const char *reference;
};

class WfsLauncher : public ::testing::TestWithParam<ServerCase> {};

TEST_P(WfsLauncher, RegisteredTableHoldsWhatOgrReadsFromTheServer) {
  const ServerCase c = GetParam();
  const std::string server = Env(c.variable);
  ASSERT_FALSE(server.empty()) << c.variable << " is not set: start the map servers (scripts/servers/ows.sh start)";
  const std::string dir = cvtest::FreshFolder(std::string("wfs_launcher_") + c.reference);
  cvtest::WriteWhole(dir + "/layer.xml", Request(server, c.version, c.type));
  const LaunchRun r = Launch(dir, "Register Table \"" + dir + "/layer.xml\" Type \"WFS\" Into \"" + dir +
                                "/layer.TAB\"\nOpen Table \"" + dir + "/layer.TAB\"\n" +
                                ExportRows("layer", dir + "/ours.csv"));
  EXPECT_EQ(r.err, "");
  const std::vector<Row> ours = ReadRows(Latin1ToUtf8(cvtest::ReadWhole(dir + "/ours.csv")));
  const std::vector<Row> gdal = ReadRows(cvtest::ReadWhole(kData + c.reference + ".csv"));
  ASSERT_FALSE(gdal.empty());
  ASSERT_EQ(ours.size(), gdal.size());
  for (std::size_t k = 0; k < ours.size(); ++k) {
    EXPECT_EQ(ours[k].name, gdal[k].name) << k;
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(ours[k].box[j], gdal[k].box[j], 2e-6) << ours[k].name << " " << j;
  }
  // The definition names a WFS table whose Char columns are as wide as the longest text.
  const std::string tab = cvtest::ReadWhole(dir + "/layer.TAB");
  EXPECT_NE(tab.find("Type WFS"), std::string::npos) << tab;
  std::size_t longest = 0;
  for (const Row &row : gdal) longest = std::max(longest, row.name.size());
  EXPECT_NE(tab.find("name Char (" + std::to_string(longest) + ")"), std::string::npos) << tab;
}

INSTANTIATE_TEST_SUITE_P(Servers, WfsLauncher,
                         ::testing::Values(ServerCase{"CV_MAPSERVER_URL", "1.0.0", "states", "mapserver_states"},
                                           ServerCase{"CV_QGIS_SERVER_URL", "1.1.0", "states", "qgis_states"},
                                           ServerCase{"CV_QGIS_SERVER_URL", "1.0.0", "places", "qgis_places"}),
                         [](const auto &info) { return std::string(info.param.reference); });

TEST(WfsLauncherRefresh, AFailedFetchKeepsTheTableAndSaysWhy) {
  const std::string server = Env("CV_MAPSERVER_URL");
  ASSERT_FALSE(server.empty()) << "CV_MAPSERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
  const std::string dir = cvtest::FreshFolder("wfs_launcher_refresh");
  cvtest::WriteWhole(dir + "/states.xml", Request(server, "1.0.0", "states"));
  LaunchRun r = Launch(dir, "Register Table \"" + dir + "/states.xml\" Type \"WFS\" Into \"" + dir + "/states.TAB\"\n");
  ASSERT_EQ(r.err, "");
  const std::string dat = cvtest::ReadWhole(dir + "/states.DAT"), map = cvtest::ReadWhole(dir + "/states.MAP");
  ASSERT_FALSE(dat.empty());
  // The server gives a smaller extent now: the refresh takes it.
  std::string limited = Request(server, "1.0.0", "states");
  limited.replace(limited.find("/>"), 2, " bbox=\"-100,30,-90,40\"/>");
  cvtest::WriteWhole(dir + "/states.xml", limited);
  r = Launch(dir, "Open Table \"" + dir + "/states.TAB\"\nMap From states\nWFS Refresh Table states\n"
                  "Print TableInfo(states, 8)\nPrint LayerInfo(FrontWindow(), 1, 1)\n");
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\nstates\n"), std::string::npos) << r.out;
  const int refreshed = std::atoi(r.out.c_str());
  EXPECT_GT(refreshed, 0);
  EXPECT_LT(refreshed, 56);
  // A server that cannot be reached: the refresh fails, saying so, and the table stays.
  const std::string kept = cvtest::ReadWhole(dir + "/states.DAT");
  cvtest::WriteWhole(dir + "/states.xml", Request("http://127.0.0.1:1/wfs", "1.0.0", "states"));
  r = Launch(dir, "Open Table \"" + dir + "/states.TAB\"\nWFS Refresh Table states\nPrint TableInfo(states, 8)\n"
                  "WFS Refresh Table nosuch\n");
  EXPECT_NE(r.err.find("127.0.0.1:1"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nosuch is not open"), std::string::npos) << r.err;
  EXPECT_EQ(std::atoi(r.out.c_str()), refreshed);
  EXPECT_EQ(cvtest::ReadWhole(dir + "/states.DAT"), kept);
  // A table that is not a WFS table is refused.
  r = Launch(dir, "Create Table plain (a Integer) File \"" + dir + "/plain.TAB\"\nWFS Refresh Table plain\n");
  EXPECT_NE(r.err.find("plain is not a WFS table"), std::string::npos) << r.err;
  // A request file that is gone: said with its path.
  std::remove((dir + "/states.xml").c_str());
  r = Launch(dir, "Open Table \"" + dir + "/states.TAB\"\nWFS Refresh Table states\n");
  EXPECT_NE(r.err.find(dir + "/states.xml"), std::string::npos) << r.err;
}

TEST(WfsLauncherWorkspace, AWorkspaceBringsTheWfsTableBackStillAWfsTable) {
  const std::string server = Env("CV_MAPSERVER_URL");
  ASSERT_FALSE(server.empty()) << "CV_MAPSERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
  const std::string dir = cvtest::FreshFolder("wfs_launcher_workspace");
  cvtest::WriteWhole(dir + "/states.xml", Request(server, "1.0.0", "states"));
  LaunchRun r = Launch(dir, "Register Table \"" + dir + "/states.xml\" Type \"WFS\" Into \"" + dir +
                                "/states.TAB\"\nOpen Table \"" + dir + "/states.TAB\"\nMap From states\n"
                                "Save Workspace As \"" + dir + "/kept.wor\"\n");
  ASSERT_EQ(r.err, "");
  r = Launch(dir, "Run Application \"" + dir + "/kept.wor\"\nPrint TableInfo(states, 8)\n"
                  "Print WindowInfo(FrontWindow(), 3)\nWFS Refresh Table states\nPrint TableInfo(states, 8)\n"
                  "Print NumWindows()\nPrint LayerInfo(FrontWindow(), 1, 1)\n");
  EXPECT_EQ(r.err, "");
  // The refreshed table stays in its map.
  EXPECT_EQ(r.out, "56\n1\n56\n1\nstates\n");
}

// The launcher with an answers file for its dialogs.
LaunchRun LaunchAnswered(const std::string &folder, const std::string &answers, const std::string &statements) {
  cvtest::WriteWhole(folder + "/answers.txt", answers);
  const std::string base = folder + "/answered";
  cvtest::WriteWhole(base + ".in", statements);
  const std::string command = "cd '" + folder + "' && env HOME='" + folder + "/home' '" + CV_BINARY_DIR +
                              "/bin/zodavozi' --answers '" + folder + "/answers.txt' < '" + base + ".in' > '" + base +
                              ".out' 2> '" + base + ".err'";
  std::system(command.c_str());
  return LaunchRun{0, cvtest::ReadWhole(base + ".out"), cvtest::ReadWhole(base + ".err")};
}

TEST(WfsLauncherDialogs, TheWfsTableDialogRegistersAndTheRefreshCommandRefreshes) {
  struct Case {
    const char *variable;
    int item;            // the feature type's row: countries, states, places, edits
    const char *table;
    bool editable;       // only QGIS Server takes transactions
  };
  for (const Case c : {Case{"CV_QGIS_SERVER_URL", 3, "edits", true}, Case{"CV_MAPSERVER_URL", 1, "states", false}}) {
    const std::string server = Env(c.variable);
    ASSERT_FALSE(server.empty()) << c.variable << " is not set: start the map servers (scripts/servers/ows.sh start)";
    const std::string dir = cvtest::FreshFolder(std::string("wfs_dialogs_") + c.table);
    const std::string choose = "dialog 2567\nset 4 \"" + server + "\"\npress 5\nitem 8 " + std::to_string(c.item) +
                               "\nset 22 on\nset 23 5\nset 17 \"" + dir + "/" + c.table + ".TAB\"\n";
    if (!c.editable) {
      // A server without transactions leaves Editable disabled.
      const LaunchRun refused = LaunchAnswered(dir, choose + "set 27 on\nok\n", "Run Menu Command 119\n");
      EXPECT_NE(refused.err.find("control 27 is disabled"), std::string::npos) << refused.err;
    }
    const std::string answers = choose + (c.editable ? "set 27 on\n" : "") + "ok\ndialog 2646\nitem 4 0\nok\n";
    const LaunchRun r = LaunchAnswered(dir, answers, std::string("Run Menu Command 119\nPrint TableInfo(") + c.table +
                                                         ", 8)\nRun Menu Command 422\nPrint TableInfo(" + c.table +
                                                         ", 8)\n");
    EXPECT_EQ(r.err, "") << c.table;
    EXPECT_EQ(r.out, "5\n5\n") << c.table;
    EXPECT_EQ(cvtest::ReadWhole(dir + "/" + c.table + ".fid").empty(), !c.editable) << c.table;
    EXPECT_NE(cvtest::ReadWhole(dir + "/" + c.table + ".xml").find("maxFeatures=\"5\""), std::string::npos);
  }
}

// Editable asks for a table whose edits the server takes: against a server without
// transactions (MapServer here) the registration is refused, saying why, and makes nothing.
TEST(WfsLauncherFiles, EditableAgainstAServerWithoutTransactionsIsRefused) {
  const std::string server = Env("CV_MAPSERVER_URL");
  ASSERT_FALSE(server.empty()) << "CV_MAPSERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
  const std::string dir = cvtest::FreshFolder("wfs_launcher_not_editable");
  cvtest::WriteWhole(dir + "/states.xml", Request(server, "1.0.0", "states"));
  const LaunchRun r = Launch(dir, "Register Table \"" + dir + "/states.xml\" Type \"WFS\" Editable Into \"" + dir +
                                      "/states.TAB\"\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("takes no transactions: the table of states cannot be made editable"), std::string::npos)
      << r.err;
  for (const char *ext : {".TAB", ".DAT", ".MAP", ".fid"})
    EXPECT_FALSE(std::filesystem::exists(dir + "/states" + ext)) << ext;
}

// A WFS table's request (and, when editable, its feature ids) go with it: renamed, the
// table still refreshes from its server and takes edits; dropped, none of its files stays.
// A table read-only for want of transactions is dropped too.
// A WFS table renamed into a name of another letter case ("X.TAB" as "x3.tab") refreshes
// into the files it has: after a feature is added and deleted again on the server, its rows
// pair each name with its own object as a fresh table of the layer does, one data file is
// there, and Drop Table leaves nothing of it.
TEST(WfsLauncherFiles, ARenamedTableRefreshesIntoItsOwnFilesAcrossAServerSideDelete) {
  const std::string server = Env("CV_QGIS_SERVER_URL");
  ASSERT_FALSE(server.empty()) << "CV_QGIS_SERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
  const std::string dir = cvtest::FreshFolder("wfs_launcher_renamed");
  cvtest::WriteWhole(dir + "/layer.xml", Request(server, "1.0.0", "edits_renamed"));
  LaunchRun r = Launch(dir, "Register Table \"layer.xml\" Type \"WFS\" Into \"X.TAB\"\nOpen Table \"X.TAB\"\n"
                            "Rename Table X As \"x3.tab\"\nRegister Table \"layer.xml\" Type \"WFS\" Editable Into \"B.TAB\"\n");
  ASSERT_EQ(r.err, "");
  // Every row of a table: its name and its object's centre.
  auto rows = [&](const std::string &t) {
    return "Select name, Round(CentroidX(obj), 0.001) \"x\", Round(CentroidY(obj), 0.001) \"y\" From " + t +
           " Into q\nExport q Into \"" + dir + "/" + t + ".csv\" Type \"CSV\" Overwrite\nPrint TableInfo(q, 8)\n";
  };
  // The renamed table refreshed, and a fresh table of the layer, row by row.
  auto compare = [&](const std::string &what) {
    SCOPED_TRACE(what);
    std::filesystem::remove_all(dir + "/fresh");
    std::filesystem::create_directory(dir + "/fresh");
    const LaunchRun ours = Launch(dir, "Open Table \"x3.tab\"\nWFS Refresh Table x3\n" + rows("x3"));
    const LaunchRun fresh = Launch(dir, "Register Table \"layer.xml\" Type \"WFS\" Into \"fresh/C.TAB\"\n"
                                        "Open Table \"fresh/C.TAB\"\n" + rows("C"));
    EXPECT_EQ(ours.err, "");
    EXPECT_EQ(ours.out, fresh.out);
    const std::string pairs = cvtest::ReadWhole(dir + "/x3.csv");
    EXPECT_GT(pairs.size(), 100u);
    EXPECT_EQ(pairs, cvtest::ReadWhole(dir + "/C.csv"));
    int data = 0;
    for (const auto &e : std::filesystem::directory_iterator(dir)) {
      std::string ext = e.path().extension().string();
      for (char &ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (e.path().stem() == "x3" && ext == ".dat") ++data;
    }
    EXPECT_EQ(data, 1);
  };
  // A feature added through the other table, and deleted again through it (by the row it
  // became there). The layer is this test's own: a feature another test adds meanwhile
  // would come between the two tables read.
  r = Launch(dir, "Open Table \"B.TAB\"\nInsert Into B (name, obj) Values (\"Added here\", CreatePoint(-100, 40))\n"
                  "Print TableInfo(B, 8)\nCommit Table B\n");
  ASSERT_EQ(r.err, "");
  const std::string added = r.out.substr(0, r.out.find('\n'));
  ASSERT_GT(std::atoi(added.c_str()), 0) << r.out;
  compare("a feature added");
  r = Launch(dir, "Open Table \"B.TAB\"\nDelete From B Where RowID = " + added + "\nCommit Table B\n");
  ASSERT_EQ(r.err, "");
  compare("the feature deleted on the server");
  r = Launch(dir, "Open Table \"x3.tab\"\nDrop Table x3\n");
  EXPECT_EQ(r.err, "");
  for (const auto &e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() != ".csv") { EXPECT_NE(e.path().stem().string(), "x3") << e.path().filename(); }
}

TEST(WfsLauncherFiles, RenameTakesTheRequestAndIdsAlongAndDropDeletesEveryFile) {
  struct Case {
    const char *variable;
    const char *type;
    bool editable;
  };
  for (const Case c : {Case{"CV_MAPSERVER_URL", "states", false}, Case{"CV_QGIS_SERVER_URL", "edits", true}}) {
    const std::string server = Env(c.variable);
    ASSERT_FALSE(server.empty()) << c.variable << " is not set: start the map servers (scripts/servers/ows.sh start)";
    const std::string dir = cvtest::FreshFolder(std::string("wfs_launcher_files_") + c.type);
    cvtest::WriteWhole(dir + "/layer.xml", Request(server, "1.0.0", c.type));
    LaunchRun r = Launch(dir, "Register Table \"" + dir + "/layer.xml\" Type \"WFS\"" +
                                  (c.editable ? " Editable" : "") + " Into \"" + dir + "/layer.TAB\"\n");
    ASSERT_EQ(r.err, "") << c.type;
    ASSERT_EQ(std::filesystem::exists(dir + "/layer.fid"), c.editable) << c.type;
    r = Launch(dir, "Open Table \"" + dir + "/layer.TAB\"\nRename Table layer As \"" + dir + "/moved.TAB\"\n"
                    "Print TableInfo(moved, 8)\n");
    EXPECT_EQ(r.err, "") << c.type;
    for (const char *ext : {".TAB", ".DAT", ".MAP", ".ID", ".xml", ".fid"}) {
      EXPECT_FALSE(std::filesystem::exists(dir + "/layer" + ext)) << c.type << ext;
      const bool expected = std::string(ext) != ".fid" || c.editable;
      EXPECT_EQ(std::filesystem::exists(dir + "/moved" + ext), expected) << c.type << ext;
    }
    // A new session: the renamed table refreshes, takes an edit when editable, then goes.
    const std::string edit =
        c.editable ? "Update moved Set name = \"Changed\" Where RowID = 1\nPrint moved.name\nRollback Table moved\n" : "";
    r = Launch(dir, "Open Table \"" + dir + "/moved.TAB\"\nWFS Refresh Table moved\nPrint TableInfo(moved, 8)\n" +
                        edit + "Drop Table moved\n");
    EXPECT_EQ(r.err, "") << c.type;
    EXPECT_GT(std::atoi(r.out.c_str()), 0) << c.type << r.out;
    if (c.editable) { EXPECT_NE(r.out.find("\nChanged\n"), std::string::npos) << r.out; }
    std::vector<std::string> left;
    for (const auto &e : std::filesystem::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("moved.", 0) == 0 || name.rfind("layer.", 0) == 0) left.push_back(name);
    }
    EXPECT_TRUE(left.empty()) << c.type << ": " << (left.empty() ? "" : left.front());
  }
}

}  // namespace wfs_launcher_test
}  // namespace

namespace {
namespace wfs_launcher_clauses_test {

using wfs_launcher_test::Env;
using wfs_launcher_test::Launch;
using wfs_launcher_test::LaunchRun;
using wfs_launcher_test::Request;

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// The files of the table, to tell that a refused statement changed none of them.
std::vector<std::size_t> Files(const std::string &dir) {
  std::vector<std::size_t> all;
  for (const char *ext : {".TAB", ".DAT", ".MAP", ".ID", ".xml"})
    all.push_back(std::hash<std::string>()(cvtest::ReadWhole(dir + "/states" + ext)));
  return all;
}

struct Fixture {
  std::string dir, open;
};

Fixture Registered(const std::string &name) {
  const std::string server = Env("CV_MAPSERVER_URL");
  EXPECT_FALSE(server.empty()) << "CV_MAPSERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
  Fixture f;
  f.dir = cvtest::FreshFolder(name);
  cvtest::WriteWhole(f.dir + "/states.xml", Request(server, "1.0.0", "states"));
  const LaunchRun r =
      Launch(f.dir, "Register Table \"" + f.dir + "/states.xml\" Type \"WFS\" Into \"" + f.dir + "/states.TAB\"\n");
  EXPECT_EQ(r.err, "");
  f.open = "Open Table \"" + f.dir + "/states.TAB\"\n";
  return f;
}

TEST(WfsRefreshClauses, UsingMapFetchesTheFeaturesOfTheMapsExtent) {
  const Fixture f = Registered("wfs_refresh_using_map");
  // Centred in Oklahoma, 800 km wide.
  const LaunchRun r = Launch(f.dir, f.open + "Map From states\nSet Map Center (-97.5, 35.5) Zoom 800 Units \"km\"\n"
                                             "WFS Refresh Table states Using Map\nPrint TableInfo(states, 8)\n" +
                                             wfs_launcher_test::ExportRows("states", f.dir + "/near.csv"));
  EXPECT_EQ(r.err, "");
  const int rows = std::atoi(r.out.c_str());
  EXPECT_GT(rows, 1);
  EXPECT_LT(rows, 20);
  // The extent went into the request file, and every state fetched meets it.
  cv::WfsRequest request;
  ASSERT_TRUE(cv::ReadWfsRequest((f.dir + "/states.xml").c_str(), &request));
  ASSERT_TRUE(request.hasBbox);
  EXPECT_NEAR((request.bbox[0] + request.bbox[2]) / 2, -97.5, 0.01);
  EXPECT_NEAR((request.bbox[1] + request.bbox[3]) / 2, 35.5, 0.01);
  const auto near = wfs_launcher_test::ReadRows(cvtest::ReadWhole(f.dir + "/near.csv"));
  ASSERT_EQ(static_cast<int>(near.size()), rows);
  bool oklahoma = false;
  for (const auto &row : near) {
    EXPECT_TRUE(row.box[0] <= request.bbox[2] && row.box[2] >= request.bbox[0] && row.box[1] <= request.bbox[3] &&
                row.box[3] >= request.bbox[1])
        << row.name;
    oklahoma = oklahoma || row.name == "Oklahoma";
  }
  EXPECT_TRUE(oklahoma);
  // A later refresh without the clause keeps the extent of the request.
  const LaunchRun again = Launch(f.dir, f.open + "WFS Refresh Table states\nPrint TableInfo(states, 8)\n");
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(std::atoi(again.out.c_str()), rows);
}

TEST(WfsRefreshClauses, StylesAndCoordSysAreKeptAndSurviveANewSession) {
  const Fixture f = Registered("wfs_refresh_styles");
  LaunchRun r = Launch(f.dir, f.open + "WFS Refresh Table states RegionStyle Pen (2, 2, 255) Brush (2, 65280, 0)\n"
                                       "WFS Refresh Table states Symbol (35, 255, 12)\n"
                                       "Fetch First From states\nPrint Str$(ObjectInfo(states.obj, 3))\n");
  EXPECT_EQ(r.err, "");
  // Only a symbol given: the region styles stay.
  EXPECT_EQ(r.out, "Brush (2, 65280, 0)\n");
  // A system with an EPSG code: the server is asked in it and the objects are stored in it.
  r = Launch(f.dir, f.open + "WFS Refresh Table states CoordSys Earth Projection 8, 104, \"m\", -93, 0, 0.9996, "
                             "500000, 0\nPrint TableInfo(states, 8)\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "56\n");
  r = Launch(f.dir, f.open + "Print TableInfo(states, 29)\nSelect * From states Where name = \"Oklahoma\" Into ok\n"
                             "Set CoordSys Table states\nPrint Round(CentroidX(ok.obj), 1000)\n"
                             "Set CoordSys Earth\nPrint Round(CentroidX(ok.obj), 0.1)\n"
                             "Print Str$(ObjectInfo(ok.obj, 3))\n");
  EXPECT_EQ(r.err, "");
  const auto out = Lines(r.out);
  ASSERT_EQ(out.size(), 4u) << r.out;
  EXPECT_EQ(out[0].rfind("CoordSys Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0", 0), 0u) << out[0];
  // Oklahoma's centre lies some 400 km west of the zone's central meridian.
  EXPECT_NEAR(std::atof(out[1].c_str()), 100000, 100000) << out[1];
  EXPECT_EQ(out[2], "-97.5");
  EXPECT_EQ(out[3], "Brush (2, 65280, 0)");
}

TEST(WfsRefreshClauses, ARefusedClauseChangesNothing) {
  const Fixture f = Registered("wfs_refresh_refused");
  const std::vector<std::size_t> kept = Files(f.dir);
  struct Case {
    const char *statements;
    const char *said;
  };
  for (const Case c : {
           Case{"WFS Refresh Table states Using Map\n", "no map window is open"},
           Case{"WFS Refresh Table states Using Map 4242\n", "window 4242 is not a map window"},
           Case{"Browse * From states\nWFS Refresh Table states Using Map Window FrontWindow()\n",
                "A map window is required"},
           Case{"WFS Refresh Table states CoordSys Earth Projection 8, 104, \"m\", -96, 0, 0.9996, 500000, 0\n",
                "no EPSG code the server could be asked in"},
           Case{"WFS Refresh Table states Symbol (35, 255, 12) CoordSys Nonearth Units \"m\" Bounds (0, 0) (1, 1)\n",
                "no EPSG code"},
           Case{"Map From states\nWFS Refresh Table states Using Map Symbol (35, 255, 12) CoordSys Earth Projection 8, "
                "104, \"m\", -96, 0, 0.9996, 500000, 0\n",
                "no EPSG code"},
           Case{"WFS Refresh Table states Symbol (35, 255, 12) LineStyle Pen (2, 2)\n", "Pen"},
       }) {
    const LaunchRun r = Launch(f.dir, f.open + c.statements);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.statements << r.err;
    EXPECT_EQ(Files(f.dir), kept) << c.statements;
  }
}

// Register Table takes the system and default styles of the new table as WFS Refresh Table
// does: into the request beside it, the server asked in the system's EPSG code. A clause
// that cannot be taken writes nothing.
TEST(WfsRegisterClauses, TheGivenSystemAndStylesMakeTheNewTable) {
  const std::string server = Env("CV_MAPSERVER_URL");
  ASSERT_FALSE(server.empty()) << "CV_MAPSERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
  const std::string dir = cvtest::FreshFolder("wfs_register_clauses");
  cvtest::WriteWhole(dir + "/states.xml", Request(server, "1.0.0", "states"));
  const std::string utm15 = "CoordSys Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0";
  LaunchRun r = Launch(dir, "Register Table \"" + dir + "/states.xml\" Type \"WFS\" Charset \"WindowsLatin1\" " +
                                utm15 + " RegionStyle Pen (2, 2, 255) Brush (2, 65280, 0) Symbol (35, 255, 12) Into \"" +
                                dir + "/states.TAB\"\nOpen Table \"" + dir + "/states.TAB\"\n" +
                                "Print TableInfo(states, 8)\nPrint TableInfo(states, 29)\n"
                                "Select * From states Where name = \"Oklahoma\" Into ok\n"
                                "Print Str$(ObjectInfo(ok.obj, 3))\nSet CoordSys Earth\n"
                                "Print Round(CentroidX(ok.obj), 0.1)\n");
  EXPECT_EQ(r.err, "");
  const auto out = Lines(r.out);
  ASSERT_EQ(out.size(), 4u) << r.out;
  EXPECT_EQ(out[0], "56");
  EXPECT_EQ(out[1].rfind(utm15, 0), 0u) << out[1];
  EXPECT_EQ(out[2], "Brush (2, 65280, 0)");
  EXPECT_EQ(out[3], "-97.5");
  cv::WfsRequest request;
  ASSERT_TRUE(cv::ReadWfsRequest((dir + "/states.xml").c_str(), &request));
  EXPECT_EQ(request.srsName, "EPSG:32615");
  EXPECT_EQ(request.coordSys.rfind(utm15, 0), 0u) << request.coordSys;
  EXPECT_FALSE(request.styles.empty());

  // Refused before anything is fetched: no table is made.
  const std::string refused = cvtest::FreshFolder("wfs_register_clauses_refused");
  cvtest::WriteWhole(refused + "/states.xml", Request(server, "1.0.0", "states"));
  for (const std::string &clause :
       {std::string("CoordSys Earth Projection 8, 104, \"m\", -96, 0, 0.9996, 500000, 0"),
        std::string("Symbol (35, 255, 12) LineStyle Pen (2, 2)")}) {
    r = Launch(refused, "Register Table \"" + refused + "/states.xml\" Type \"WFS\" " + clause + " Into \"" + refused +
                            "/states.TAB\"\n");
    EXPECT_NE(r.err, "") << clause;
    EXPECT_FALSE(std::filesystem::exists(refused + "/states.TAB")) << clause;
  }
}

}  // namespace wfs_launcher_clauses_test
}  // namespace
