// The WFS dialogs as a user runs them through the launcher with an answers file: servers
// added to the server list are kept for the next session (and a cancelled list forgets its
// changes), the filter rows reach the server's GetFeature (the rows fetched are those of
// GDAL/OGR's reading of the same server that meet the filter,
// scripts/make_wfs_references.sh), the property choice makes the columns, and menu
// command 423 changes an open table's filter, or only lets a table with unsaved edits be
// cancelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "webservices/wfs/wfs_request.h"

namespace {
namespace wfs_dialogs_launcher_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/webservices/data/wfs/";

struct Answered {
  std::string out, err;
};

Answered Launch(const std::string &folder, const std::string &answers, const std::string &statements) {
  static int serial = 0;
  const std::string base = folder + "/run" + std::to_string(++serial);
  cvtest::WriteWhole(base + ".answers", answers);
  cvtest::WriteWhole(base + ".in", statements);
  const std::string home = folder + "/home";
  const std::string command = "cd '" + folder + "' && env HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                              "/.config' XDG_DATA_HOME='" + home + "/.local/share' '" + CV_BINARY_DIR +
                              "/bin/zodavozi' --answers '" + base + ".answers' < '" + base + ".in' > '" + base +
                              ".out' 2> '" + base + ".err'";
  std::system(command.c_str());
  return Answered{cvtest::ReadWhole(base + ".out"), cvtest::ReadWhole(base + ".err")};
}

std::string Env(const char *name) {
  const char *v = std::getenv(name);
  return v ? v : "";
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) out.push_back(line);
  return out;
}

// The state names of OGR's reading of the server (the first field of the reference).
std::vector<std::string> ReferenceNames() {
  std::vector<std::string> names;
  for (const std::string &line : Lines(cvtest::ReadWhole(kData + "mapserver_states.csv"))) {
    if (line.rfind("name,", 0) == 0) continue;
    std::string n = line.substr(0, line.find(','));
    if (n.size() >= 2 && n.front() == '"') n = n.substr(1, n.size() - 2);
    names.push_back(n);
  }
  return names;
}

// The names of the table's rows in order, into the file (one a line, quoted).
std::string NamesOf(const std::string &table, const std::string &file) {
  return "Select name From " + table + " Order By name Into names NoSelect\nExport names Into \"" + file +
         "\" Type \"CSV\" Overwrite\nClose Table names\n";
}

std::vector<std::string> NamesIn(const std::string &file) {
  std::vector<std::string> names;
  for (std::string n : Lines(cvtest::ReadWhole(file))) {
    if (n.size() >= 2 && n.front() == '"') n = n.substr(1, n.size() - 2);
    if (n != "name") names.push_back(n);
  }
  return names;
}

TEST(WfsDialogsLauncher, ServersAreKeptAndTheFilterReachesTheServer) {
  const std::string qgis = Env("CV_QGIS_SERVER_URL"), mapserver = Env("CV_MAPSERVER_URL");
  ASSERT_FALSE(qgis.empty() || mapserver.empty()) << "start the map servers (scripts/servers/ows.sh start)";
  const std::string dir = cvtest::FreshFolder("wfs_dialogs_servers");
  // Two servers added, the second made the default and chosen; type states (row 1), its
  // name only, the states whose name begins with N but Nevada.
  // The server's information (its four feature types) is shown on the way.
  const std::string answers = "dialog 2567\npress 24\npress 7\nitem 8 1\npress 9\npress 10\nset 17 \"" + dir +
                              "/states.TAB\"\nok\n"
                              "dialog 2565\npress 5\npress 5\nitem 4 1\npress 8\nitem 4 1\nok\n"
                              "dialog 2566\nset 4 \"" + qgis + "\"\nset 5 \"QGIS Server\"\nok\n"
                              "dialog 2566\nset 4 \"" + mapserver + "\"\nset 5 \"MapServer\"\nok\n"
                              "dialog 2568\nitem 5 3\nok\n"
                              "dialog 7041\nitem 4 1\nok\n"
                              "dialog 7042\nset 10 name\nset 11 like\nset 12 \"N*\"\nset 20 name\nset 21 \"<>\"\n"
                              "set 22 Nevada\nok\n";
  Answered r = Launch(dir, answers, "Run Menu Command 119\nPrint TableInfo(states, 4)\n" +
                                         NamesOf("states", dir + "/names.csv"));
  EXPECT_EQ(r.err, "");
  std::vector<std::string> expected;
  for (const std::string &n : ReferenceNames())
    if (n[0] == 'N' && n != "Nevada") expected.push_back(n);
  std::sort(expected.begin(), expected.end());
  ASSERT_GT(expected.size(), 3u);
  EXPECT_EQ(r.out, "1\n");  // the one column chosen
  EXPECT_EQ(NamesIn(dir + "/names.csv"), expected);
  cv::WfsRequest request;
  ASSERT_TRUE(cv::ReadWfsRequest((dir + "/states.xml").c_str(), &request));
  EXPECT_EQ(request.server, mapserver);
  EXPECT_EQ(request.filters, (std::vector<cv::WfsFilterRow>{{"name", "like", "N*"}, {"name", "<>", "Nevada"}}));
  // A new session finds both servers: the first removed, then the list cancelled (it keeps
  // both); the second time removed and kept.
  for (const char *close : {"cancel", "ok"}) {
    r = Launch(dir, std::string("dialog 2567\npress 24\ncancel\ndialog 2565\nitem 4 1\npress 7\nitem 4 0\n") + close + "\n",
               "Run Menu Command 119\n");
    EXPECT_EQ(r.err.find("line"), std::string::npos) << r.err;
  }
  r = Launch(dir, "dialog 2567\npress 24\ncancel\ndialog 2565\nitem 4 0\npress 6\nok\ndialog 2566\nok\n",
             "Run Menu Command 119\n");
  EXPECT_EQ(r.err.find("line"), std::string::npos) << r.err;
  // Only the first server is left, and a list with one server has no row 1.
  r = Launch(dir, "dialog 2567\npress 24\ncancel\ndialog 2565\nitem 4 1\nok\n", "Run Menu Command 119\n");
  EXPECT_NE(r.err.find("item"), std::string::npos) << r.err;
}

TEST(WfsDialogsLauncher, TheSettingsCommandChangesTheFilterOfAnOpenTable) {
  const std::string mapserver = Env("CV_MAPSERVER_URL");
  ASSERT_FALSE(mapserver.empty()) << "start the map servers (scripts/servers/ows.sh start)";
  const std::string dir = cvtest::FreshFolder("wfs_dialogs_settings");
  std::string server;
  for (char c : mapserver) server += c == '&' ? std::string("&amp;") : std::string(1, c);
  cvtest::WriteWhole(dir + "/states.xml", "<?xml version=\"1.0\"?>\n<WfsRequest server=\"" + server +
                                              "\" version=\"1.0.0\" typeName=\"states\" srsName=\"EPSG:4326\"/>\n");
  const std::string open = "Register Table \"" + dir + "/states.xml\" Type \"WFS\" Into \"" + dir +
                           "/states.TAB\"\nOpen Table \"" + dir + "/states.TAB\"\n";
  // The filter set through the settings: one state.
  Answered r = Launch(dir, "dialog 2645\nitem 4 0\nok\ndialog 2567\npress 10\nok\n"
                      "dialog 7042\nset 10 name\nset 11 =\nset 12 Utah\nok\n",
                 open + "Run Menu Command 423\n" + NamesOf("states", dir + "/names.csv"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(NamesIn(dir + "/names.csv"), std::vector<std::string>{"Utah"});
  // Cleared again: all of them (as OGR reads them); nothing left beside the table.
  r = Launch(dir, "dialog 2645\nitem 4 0\nok\ndialog 2567\npress 10\nok\ndialog 7042\npress 3\nok\n",
             "Open Table \"" + dir + "/states.TAB\"\nRun Menu Command 423\nPrint TableInfo(states, 8)\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, std::to_string(ReferenceNames().size()) + "\n");
  std::vector<std::string> files;
  for (const auto &e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().find("states") != std::string::npos) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"states.DAT", "states.ID", "states.MAP", "states.TAB", "states.xml"}));
  // A value that is no number for a number property keeps the dialog open, saying so.
  const std::string qgis = Env("CV_QGIS_SERVER_URL");
  ASSERT_FALSE(qgis.empty()) << "start the map servers (scripts/servers/ows.sh start)";
  std::string qserver;
  for (char c : qgis) qserver += c == '&' ? std::string("&amp;") : std::string(1, c);
  cvtest::WriteWhole(dir + "/q.xml", "<?xml version=\"1.0\"?>\n<WfsRequest server=\"" + qserver +
                                         "\" version=\"1.0.0\" typeName=\"states\" srsName=\"EPSG:4326\"/>\n");
  r = Launch(dir, "dialog 2645\nitem 4 0\nok\ndialog 2567\npress 10\nok\ndialog 7042\nset 10 fips\nset 11 >\n"
                  "set 12 many\nok\nset 12 40\nok\n",
             "Register Table \"" + dir + "/q.xml\" Type \"WFS\" Into \"" + dir + "/q.TAB\"\nOpen Table \"" + dir +
                 "/q.TAB\"\nRun Menu Command 423\nSelect * From q Where fips <= 40 Into low\nPrint TableInfo(q, 8) > 0\n"
                 "Print TableInfo(low, 8)\n");
  EXPECT_NE((r.err + r.out).find("The value many of the filter on fips is not a number"), std::string::npos)
      << r.err << r.out;
  EXPECT_NE(r.out.find("T\n0\n"), std::string::npos) << r.out;
}

// A filter value beyond ASCII reaches the server as the user typed it, in the UTF-8 its
// request is made of: set through the settings of the open table (the request file keeps
// it in the program's own set) or written by hand in a request file of UTF-8, the one
// country of that name is fetched, and its name reads back as it was typed.
TEST(WfsDialogsLauncher, AFilterValueBeyondAsciiFetchesWhatItNames) {
  const std::string qgis = Env("CV_QGIS_SERVER_URL");
  ASSERT_FALSE(qgis.empty()) << "start the map servers (scripts/servers/ows.sh start)";
  const std::string dir = cvtest::FreshFolder("wfs_dialogs_filter_texts");
  std::string server;
  for (char c : qgis) server += c == '&' ? std::string("&amp;") : std::string(1, c);
  const std::string country = "C\u00f4te d'Ivoire";
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WfsRequest server=\"" + server +
                           "\" version=\"1.0.0\" typeName=\"countries\" srsName=\"EPSG:4326\"";
  struct Case {
    const char *what, *attributes, *answers;
  };
  const std::string settings = "dialog 2645\nitem 4 0\nok\ndialog 2567\npress 10\nok\n"
                               "dialog 7042\nset 10 name\nset 11 =\nset 12 \"" + country + "\"\nok\n";
  const std::string byHand = " filter=\"name&#9;=&#9;" + country + "&#10;\"";
  const Case cases[] = {{"through the settings", "", settings.c_str()}, {"in a file of UTF-8", byHand.c_str(), ""}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir + "/c");
    std::filesystem::create_directories(dir + "/c");
    cvtest::WriteWhole(dir + "/c/c.xml", head + c.attributes + "/>\n");
    const std::string table = "Register Table \"" + dir + "/c/c.xml\" Type \"WFS\" Into \"" + dir +
                              "/c/c.TAB\"\nOpen Table \"" + dir + "/c/c.TAB\"\n";
    const Answered r = Launch(dir, c.answers, table + (*c.answers ? "Run Menu Command 423\n" : "") +
                                                  "Print TableInfo(c, 8)\nFetch First From c\nPrint c.name\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "1\n" + country + "\n");
  }
}

// Styles and a system chosen in the settings refresh the table with them (the refresh
// statement's clauses), kept for the next session; a system without EPSG code is refused
// in the dialog, saying so, and a new table takes the styles chosen for it.
TEST(WfsDialogsLauncher, StylesAndSystemChosenInTheDialogReachTheTable) {
  const std::string mapserver = Env("CV_MAPSERVER_URL");
  ASSERT_FALSE(mapserver.empty()) << "start the map servers (scripts/servers/ows.sh start)";
  const std::string dir = cvtest::FreshFolder("wfs_dialogs_styles");
  std::string server;
  for (char c : mapserver) server += c == '&' ? std::string("&amp;") : std::string(1, c);
  cvtest::WriteWhole(dir + "/states.xml", "<?xml version=\"1.0\"?>\n<WfsRequest server=\"" + server +
                                              "\" version=\"1.0.0\" typeName=\"states\" srsName=\"EPSG:4326\"/>\n");
  const std::string open = "Open Table \"" + dir + "/states.TAB\"\n";
  Answered r = Launch(dir, "dialog 2645\nitem 4 0\nok\ndialog 2567\npress 13\npress 15\npress 15\nok\n"
                           "dialog 3300\nset 20 on\ntype 19 2\nok\n"
                           "dialog 1870\nset 4 Non-Earth\nset 5 \"Non-Earth (feet)\"\nok\n"
                           "dialog \"Non-Earth Bounds\"\nset 4 0\nset 5 0\nset 6 10\nset 7 10\nok\n"
                           "dialog 1870\nset 4 World\nset 5 \"WGS 84 / UTM zone 15N\"\nok\n",
                      "Register Table \"" + dir + "/states.xml\" Type \"WFS\" Into \"" + dir + "/states.TAB\"\n" +
                          open + "Run Menu Command 423\n");
  EXPECT_NE((r.err + r.out).find("no EPSG code the server could be asked in"), std::string::npos) << r.err << r.out;
  r = Launch(dir, "", open + "Print TableInfo(states, 29)\nFetch First From states\n"
                             "Print Str$(ObjectInfo(states.obj, 2))\nPrint TableInfo(states, 8)\n");
  EXPECT_EQ(r.err, "");
  const auto out = Lines(r.out);
  ASSERT_EQ(out.size(), 3u) << r.out;
  EXPECT_EQ(out[0].rfind("CoordSys Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0", 0), 0u) << out[0];
  EXPECT_EQ(out[1], "Pen (30, 2, 0)");  // 2 points wide
  EXPECT_EQ(out[2], std::to_string(ReferenceNames().size()));
  // A new table through the dialog with a region style.
  r = Launch(dir, "dialog 2567\nset 4 \"" + mapserver + "\"\npress 5\nitem 8 1\npress 13\nset 17 \"" + dir +
                      "/fresh.TAB\"\nok\ndialog 3300\nset 20 on\ntype 19 3\nok\n",
             "Run Menu Command 119\nFetch First From fresh\nPrint Str$(ObjectInfo(fresh.obj, 2))\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "Pen (40, 2, 0)\n");  // 3 points wide
}

// A table with unsaved edits: its settings only let the user cancel, and the refresh
// statement refuses it.
TEST(WfsDialogsLauncher, ATableWithUnsavedEditsOnlyLetsTheSettingsBeCancelled) {
  const std::string qgis = Env("CV_QGIS_SERVER_URL");
  ASSERT_FALSE(qgis.empty()) << "start the map servers (scripts/servers/ows.sh start)";
  const std::string dir = cvtest::FreshFolder("wfs_dialogs_pending");
  std::string server;
  for (char c : qgis) server += c == '&' ? std::string("&amp;") : std::string(1, c);
  cvtest::WriteWhole(dir + "/edits.xml", "<?xml version=\"1.0\"?>\n<WfsRequest server=\"" + server +
                                             "\" version=\"1.1.0\" typeName=\"edits\" srsName=\"EPSG:4326\" "
                                             "maxFeatures=\"3\"/>\n");
  const std::string edited = "Register Table \"" + dir + "/edits.xml\" Type \"WFS\" Editable Into \"" + dir +
                             "/edits.TAB\"\nOpen Table \"" + dir + "/edits.TAB\"\n"
                             "Update edits Set name = \"Pending\" Where RowID = 1\n";
  Answered r = Launch(dir, "dialog 2645\nitem 4 0\nok\ndialog 2567\nok\n", edited + "Run Menu Command 423\n");
  EXPECT_NE(r.err.find("control 1 is disabled"), std::string::npos) << r.err;
  r = Launch(dir, "dialog 2645\nitem 4 0\nok\ndialog 2567\ncancel\n",
             edited + "Run Menu Command 423\nWFS Refresh Table edits\nRollback Table edits\n");
  EXPECT_NE(r.err.find("edits cannot be used for this operation"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("answer"), std::string::npos) << r.err;
}

// The preference to refresh only the front map's extent (page 1 of the web-service
// preferences, whose Servers button opens the WFS server list): the refresh command then
// refreshes a table the front map shows Using Map, and others whole.
TEST(WfsDialogsLauncher, TheFrontMapPreferenceLimitsTheRefreshCommand) {
  const std::string mapserver = Env("CV_MAPSERVER_URL");
  ASSERT_FALSE(mapserver.empty()) << "start the map servers (scripts/servers/ows.sh start)";
  struct Case {
    const char *preference;
    bool inMap;
    int rows;  // 0: all of them
  };
  for (const Case c : {Case{"on", true, 7}, Case{"on", false, 0}, Case{"off", true, 0}}) {
    SCOPED_TRACE(std::string(c.preference) + (c.inMap ? " in the map" : ""));
    const std::string dir = cvtest::FreshFolder("wfs_dialogs_front_map");
    std::string server;
    for (char ch : mapserver) server += ch == '&' ? std::string("&amp;") : std::string(1, ch);
    cvtest::WriteWhole(dir + "/states.xml", "<?xml version=\"1.0\"?>\n<WfsRequest server=\"" + server +
                                                "\" version=\"1.0.0\" typeName=\"states\" srsName=\"EPSG:4326\"/>\n");
    const Answered r = Launch(
        dir,
        std::string("dialog 3606\nset 116 ") + c.preference + "\npress 117\nok\ndialog 2565\npress 5\nok\n"
            "dialog 2566\nset 4 \"http://example.invalid/wfs\"\nok\ndialog 2646\nitem 4 0\nok\n",
        "Run Menu Command 220\nRegister Table \"" + dir + "/states.xml\" Type \"WFS\" Into \"" + dir +
            "/states.TAB\"\nOpen Table \"" + dir + "/states.TAB\"\n" +
            (c.inMap ? "Map From states\n" : "Open Table \"" + cvtest::FixturePath("world/places.tab") +
                                                  "\" As places\nMap From places\n") +
            "Set Map Center (-95, 35) Zoom 800 Units \"km\"\nRun Menu Command 422\nPrint TableInfo(states, 8)\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(std::atoi(r.out.c_str()), c.rows ? c.rows : static_cast<int>(ReferenceNames().size()));
    // The server added from the preferences is in the list.
    EXPECT_NE(cvtest::ReadWhole(dir + "/home/.local/share/Corvane/Corvane/Velstar/950/WfsServerList.txt")
                  .find("http://example.invalid/wfs"),
              std::string::npos);
  }
}

}  // namespace wfs_dialogs_launcher_test
}  // namespace
