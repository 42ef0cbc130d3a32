// Editing a WFS table on the loopback QGIS Server (its layer "edits" takes transactions)
// through the launcher: updates, deletes and inserts saved in two transactions of one
// session reach the server, which OGR's WFS driver then reads back equal to our table, each
// row paired with the id the server gave its feature. Saves the server cannot take, or that
// name a row without a feature id or an object with no form to send, leave the table and
// its files as they were and say why.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {
namespace wfs_transaction_launcher_test {

struct Output {
  std::string out, err;
};

Output Launch(const std::string &folder, const std::string &statements) {
  static int serial = 0;
  const std::string base = folder + "/run" + std::to_string(++serial);
  cvtest::WriteWhole(base + ".in", statements);
  const std::string home = folder + "/home";
  const std::string command = "cd '" + folder + "' && env HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                              "/.config' '" + CV_BINARY_DIR + "/bin/zodavozi' < '" + base + ".in' > '" + base +
                              ".out' 2> '" + base + ".err'";
  std::system(command.c_str());
  return Output{cvtest::ReadWhole(base + ".out"), cvtest::ReadWhole(base + ".err")};
}

std::string Capture(const std::string &command) {
  std::string out;
  if (FILE *p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

std::string XmlEscape(const std::string &s) {
  std::string o;
  for (char c : s) o += c == '&' ? std::string("&amp;") : c == '"' ? std::string("&quot;") : std::string(1, c);
  return o;
}

// The request of a layer of the server that takes transactions: each test writing to the
// server has one of its own (scripts/servers/ows_project.py), apart from tests run at once.
std::string Request(const std::string &server, const std::string &layer) {
  return "<WfsRequest server=\"" + XmlEscape(server) + "\" version=\"1.0.0\" typeName=\"" + layer + "\" "
         "srsName=\"EPSG:4326\"/>\n";
}

std::map<std::uint32_t, std::string> ReadFids(const std::string &bytes) {
  std::map<std::uint32_t, std::string> ids;
  std::size_t at = 0;
  auto u32 = [&](std::size_t p) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[p])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[p + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[p + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[p + 3])) << 24;
  };
  while (at + 8 <= bytes.size()) {
    const std::uint32_t row = u32(at), n = u32(at + 4);
    ids[row] = bytes.substr(at + 8, n);
    at += 8 + n;
  }
  return ids;
}

std::string WriteFids(const std::map<std::uint32_t, std::string> &ids) {
  std::string s;
  for (const auto &[row, id] : ids) {
    for (std::uint32_t v : {row, static_cast<std::uint32_t>(id.size())})
      for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
    s += id;
  }
  return s;
}

struct Feature {
  std::string name, code, x, y;
};

// "key,name,code,x,y" lines (a header and quotes skipped) by key.
std::map<std::string, Feature> ReadCsv(const std::string &text) {
  std::map<std::string, Feature> rows;
  std::istringstream in(text);
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> f;
    std::string cell;
    std::istringstream cells(line);
    while (std::getline(cells, cell, ',')) {
      if (cell.size() >= 2 && cell.front() == '"') cell = cell.substr(1, cell.size() - 2);
      f.push_back(cell);
    }
    while (f.size() < 5) f.emplace_back();
    rows[f[0]] = Feature{f[1], f[2], f[3], f[4]};
  }
  return rows;
}

// The server's features as OGR reads them, by feature id.
std::map<std::string, Feature> ServerFeatures(const std::string &server, const std::string &layer) {
  return ReadCsv(Capture("ogr2ogr -f CSV /vsistdout/ 'WFS:" + server + "&VERSION=1.0.0' -dialect SQLite -sql "
                         "\"SELECT gml_id, name, code, ST_X(geometry) AS x, ST_Y(geometry) AS y FROM " + layer +
                         "\" 2>/dev/null"));
}

// Our rows of the given ids as "rid,name,code,x,y" lines under a header.
std::string PrintOurs(const std::map<std::uint32_t, std::string> &ids) {
  std::string s;
  for (const auto &entry : ids) {
    const std::string k = std::to_string(entry.first);
    s += "Fetch Rec " + k + " From edits\nPrint \"" + k + ",\" + edits.name + \",\" + Str$(edits.code) + \",\" + "
         "Str$(CentroidX(edits.obj)) + \",\" + Str$(CentroidY(edits.obj))\n";
  }
  return s;
}

double Num(const std::string &s) { return std::strtod(s.c_str(), nullptr); }

TEST(WfsTransactions, EditsReachTheServerAndIdsPairAcrossTwoTransactions) {
  const char *env = std::getenv("CV_QGIS_SERVER_URL");
  ASSERT_TRUE(env && *env) << "CV_QGIS_SERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
  const std::string server = env;
  const std::string dir = cvtest::FreshFolder("wfs_transactions");
  cvtest::WriteWhole(dir + "/edits.xml", Request(server, "edits"));
  const std::string tab = dir + "/edits.TAB";
  Output r = Launch(dir, "Register Table \"" + dir + "/edits.xml\" Type \"WFS\" Editable Into \"" + tab + "\"\n");
  ASSERT_EQ(r.err, "");
  const auto before = ReadFids(cvtest::ReadWhole(dir + "/edits.fid"));
  ASSERT_GT(before.size(), 3u);
  const std::string deletedFid = before.at(2);
  r = Launch(dir, "Open Table \"" + tab + "\"\n"
                  "Update edits Set name = \"Renamed\" Where RowID = 1\n"
                  "Delete From edits Where RowID = 2\n"
                  "Insert Into edits (code, name, obj) Values (1001, \"First\", CreatePoint(5, 6))\n"
                  "Commit Table edits\n"
                  "Insert Into edits (code, name, obj) Values (1002, \"Second\", CreatePoint(7, 8))\n"
                  "Insert Into edits (code, name, obj) Values (1003, \"Third\", CreatePoint(9, 10))\n"
                  "Update edits Set obj = CreatePoint(11, 12) Where RowID = 3\n"
                  "Commit Table edits\n");
  ASSERT_EQ(r.err, "");
  const auto ids = ReadFids(cvtest::ReadWhole(dir + "/edits.fid"));
  EXPECT_EQ(ids.count(2), 0u);
  r = Launch(dir, "Open Table \"" + tab + "\"\n" + PrintOurs(ids));
  ASSERT_EQ(r.err, "");
  const auto ours = ReadCsv("rid,name,code,x,y\n" + r.out);
  const auto theirs = ServerFeatures(server, "edits");
  EXPECT_EQ(theirs.count(deletedFid), 0u);
  // Every row of ours is the server's feature of its id, and the server has no other.
  ASSERT_EQ(ours.size(), ids.size());
  EXPECT_EQ(theirs.size(), ours.size());
  for (const auto &[rid, f] : ours) {
    const auto id = ids.find(static_cast<std::uint32_t>(std::stoul(rid)));
    ASSERT_NE(id, ids.end()) << rid;
    const auto s = theirs.find(id->second);
    ASSERT_NE(s, theirs.end()) << rid << " " << id->second;
    EXPECT_EQ(s->second.name, f.name) << rid;
    EXPECT_EQ(Num(s->second.code), Num(f.code)) << rid;
    // Str$ gives six significant digits.
    EXPECT_NEAR(Num(s->second.x), Num(f.x), 1e-3) << rid;
    EXPECT_NEAR(Num(s->second.y), Num(f.y), 1e-3) << rid;
  }
  EXPECT_EQ(ours.at("1").name, "Renamed");
  EXPECT_EQ(Num(ours.at("3").x), 11);
  const std::uint32_t last = ids.rbegin()->first;
  EXPECT_EQ(ours.at(std::to_string(last - 1)).name, "Second");
  EXPECT_EQ(ours.at(std::to_string(last)).name, "Third");
}

TEST(WfsTransactions, RefusedSavesLeaveTheTableAsItWas) {
  const char *env = std::getenv("CV_QGIS_SERVER_URL");
  ASSERT_TRUE(env && *env) << "CV_QGIS_SERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
  const std::string server = env;
  const std::string dir = cvtest::FreshFolder("wfs_transactions_refused");
  cvtest::WriteWhole(dir + "/edits.xml", Request(server, "edits_refused"));
  const std::string tab = dir + "/edits.TAB";
  Output r = Launch(dir, "Register Table \"" + dir + "/edits.xml\" Type \"WFS\" Editable Into \"" + tab + "\"\n");
  ASSERT_EQ(r.err, "");
  const std::string dat = cvtest::ReadWhole(dir + "/edits.DAT"), map = cvtest::ReadWhole(dir + "/edits.MAP");
  auto ids = ReadFids(cvtest::ReadWhole(dir + "/edits.fid"));
  const std::string fid3 = ids.at(3);
  const std::size_t count = ServerFeatures(server, "edits_refused").size();
  const std::string request = cvtest::ReadWhole(dir + "/edits.xml");

  struct Case {
    const char *what;
    std::string edit;
    const char *said;  // part of what the user is told
    bool deadServer;
    bool dropFid3;
    const char *fid3;      // another id for row 3: one the server does not have
    const char *typeName;  // another feature type: one the server does not have
  };
  const std::string update = "Update edits Set name = \"Lost\" Where RowID = 3\n";
  const std::vector<Case> cases = {
      {"server out of reach", update, "did not take", true, false, nullptr, nullptr},
      {"row without a feature id", update, "has no feature id", false, true, nullptr, nullptr},
      {"object with no form to send",
       "Insert Into edits (code, name, obj) Values (5, \"Lost\", CreateText(FrontWindow(), 1, 2, \"t\", 0, 0, 0))\n",
       "cannot be sent", false, false, nullptr, nullptr},
      // The server answers a transaction it made nothing of with a summary of no updates
      // (and no word why): the save is refused, never told as made.
      {"feature gone from the server", update, "made fewer changes than were sent (made / sent: 0 / 1)", false, false,
       "edits_refused.99999", nullptr},
      {"feature deleted and gone", "Delete From edits Where RowID = 3\n", "made / sent: 0 / 1", false, false,
       "edits_refused.99999", nullptr},
      // A refusal in an exception report (with HTTP status 400) reaches the user in the
      // server's words.
      {"feature type the server does not have", update, "refused the edits: No FeatureId element", false, false,
       nullptr, "nosuchlayer"},
      // A server given a property its feature type lacks may never answer (QGIS Server
      // then answers nothing more): the type's description is asked first, and the save
      // names the column. The countries have a code and a name but no pop.
      {"column the feature type lacks",
       "Insert Into edits (code, name, pop, obj) Values (6, \"Lost\", 7, CreatePoint(1, 2))\n",
       "The feature type of the WFS table edits has no property pop", false, false, nullptr, "countries"},
  };
  for (const Case &c : cases) {
    std::string req = request;
    if (c.deadServer) req.replace(req.find(XmlEscape(server)), XmlEscape(server).size(), "http://127.0.0.1:1/ows");
    if (c.typeName) req.replace(req.find("\"edits_refused\""), 15, std::string("\"") + c.typeName + "\"");
    cvtest::WriteWhole(dir + "/edits.xml", req);
    auto kept = ids;
    if (c.dropFid3) kept.erase(3);
    if (c.fid3) kept[3] = c.fid3;
    cvtest::WriteWhole(dir + "/edits.fid", WriteFids(kept));
    r = Launch(dir, "Open Table \"" + tab + "\"\nMap From edits\n" + c.edit + "Commit Table edits\nRollback Table edits\n");
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(cvtest::ReadWhole(dir + "/edits.DAT"), dat) << c.what;
    EXPECT_EQ(cvtest::ReadWhole(dir + "/edits.MAP"), map) << c.what;
    EXPECT_EQ(ReadFids(cvtest::ReadWhole(dir + "/edits.fid")), kept) << c.what;
    const auto theirs = ServerFeatures(server, "edits_refused");
    EXPECT_EQ(theirs.size(), count) << c.what;
    ASSERT_EQ(theirs.count(fid3), 1u) << c.what;
    EXPECT_NE(theirs.at(fid3).name, "Lost") << c.what;
  }
}

// Texts beyond ASCII reach the server as the characters the user typed: the transaction is
// a UTF-8 document whatever the program's own character set, so an update and an insert
// of such names are read back alike by OGR from the server and by a refresh of ours.
TEST(WfsTransactions, TextsBeyondAsciiReachTheServerAsTyped) {
  const char *env = std::getenv("CV_QGIS_SERVER_URL");
  ASSERT_TRUE(env && *env) << "CV_QGIS_SERVER_URL is not set: start the map servers (scripts/servers/ows.sh start)";
  const std::string server = env;
  const std::string dir = cvtest::FreshFolder("wfs_transactions_texts");
  cvtest::WriteWhole(dir + "/edits.xml", Request(server, "edits_texts"));
  const std::string tab = dir + "/edits.TAB";
  Output r = Launch(dir, "Register Table \"" + dir + "/edits.xml\" Type \"WFS\" Editable Into \"" + tab + "\"\n");
  ASSERT_EQ(r.err, "");
  struct Case {
    const char *what;
    std::string edit, name;  // the edit, and the name the edited row is to have
  };
  const std::vector<Case> cases = {
      {"update", "Update edits Set name = \"Z\u00fcrich \u00f1 'q' \\\" Where RowID = 1\n", "Z\u00fcrich \u00f1 'q' \\"},
      {"insert", "Insert Into edits (code, name, obj) Values (2001, \"Caf\u00e9 \u00ab\u00e0\u00bb\", CreatePoint(5, 6))\n",
       "Caf\u00e9 \u00ab\u00e0\u00bb"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    r = Launch(dir, "Open Table \"" + tab + "\"\n" + c.edit + "Commit Table edits\n");
    ASSERT_EQ(r.err, "");
    const auto ids = ReadFids(cvtest::ReadWhole(dir + "/edits.fid"));
    const std::uint32_t row = std::string(c.what) == "update" ? 1u : ids.rbegin()->first;
    ASSERT_EQ(ids.count(row), 1u);
    const auto theirs = ServerFeatures(server, "edits_texts");
    ASSERT_EQ(theirs.count(ids.at(row)), 1u);
    EXPECT_EQ(theirs.at(ids.at(row)).name, c.name);
    // Read back from the server into our table (its rows numbered anew), the same text.
    const std::string fid = ids.at(row);
    r = Launch(dir, "Open Table \"" + tab + "\"\nWFS Refresh Table edits\n");
    ASSERT_EQ(r.err, "");
    std::uint32_t now = 0;
    for (const auto &[k, id] : ReadFids(cvtest::ReadWhole(dir + "/edits.fid")))
      if (id == fid) now = k;
    ASSERT_NE(now, 0u) << fid;
    r = Launch(dir, "Open Table \"" + tab + "\"\nFetch Rec " + std::to_string(now) + " From edits\nPrint edits.name\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.name + "\n");
  }
}

}  // namespace wfs_transaction_launcher_test
}  // namespace
