// Linked server tables: Server Link Table copies a query's rows into local table files and
// keeps the link (never the password) in the definition; Server Refresh reads the rows
// again; Unlink leaves an ordinary table. Against the local PostgreSQL and a SQLite file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "servers/server_layer.h"
#include "tables/open_tables.h"
#include "windows/browser/browser_window.h"
#include "windows/tool_windows/info_window.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"
#include "scripted_server_support.h"
#include "server_test_support.h"
#include "test_support.h"

namespace {

using cvtest::ServerEval;
using cvtest::ServerRun;

std::string LinkedReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

int LinkedConnectionCount() {
  int n = 0;
  if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
    for (cv::DbmsConnection *c = layer->connections; c; c = c->next) ++n;
  return n;
}

class ServerLinkedTables : public ::testing::Test {
 protected:
  void TearDown() override {
    ServerRun("Close All");
    cv::ClearErrors();
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
};

TEST_F(ServerLinkedTables, LinkRefreshReopenAndUnlinkOnPostgres) {
  const std::string folder = cvtest::FreshFolder("linked-pg");
  const std::string tab = folder + "/towns.tab";
  int c = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  ASSERT_GT(c, 0);
  const std::string n = std::to_string(c);
  const std::string table = cvtest::ServerTestSchema() + ".towns";
  auto exec = [&](const std::string &sql) {
    std::string s = ServerEval("Server_Execute(" + n + ", \"" + sql + "\")");
    ASSERT_NE(s, "<error>") << sql;
    ServerRun("Server " + s + " Close");
  };
  exec("DROP TABLE IF EXISTS " + table);
  exec("CREATE TABLE " + table + " (id integer PRIMARY KEY, name varchar(20), pop float8)");
  // Keys need not be dense, and a query may span lines.
  exec("INSERT INTO " + table + " VALUES (-4, 'Ash', 1.5), (10, 'Birch', 2.5), (300, 'Cedar', 3.5)");
  ASSERT_TRUE(ServerRun("Server " + n + " Link Table \"SELECT id, name, pop\" + Chr$(10) + \"FROM " + table +
                        " ORDER BY id\" Into towns File \"" + tab + "\""))
      << cvtest::TakeServerErrors().size();
  EXPECT_EQ(ServerEval("TableInfo(towns, 8)"), "3");
  ASSERT_TRUE(ServerRun("Fetch Last From towns"));
  EXPECT_EQ(ServerEval("towns.name"), "Cedar");
  // The definition names the link: the connection without its password, and the query.
  std::string text = LinkedReadFile(tab);
  EXPECT_NE(text.find("LINKED"), std::string::npos) << text;
  EXPECT_NE(text.find("\\DBMS\\ConnectionString"), std::string::npos) << text;
  EXPECT_NE(text.find("FROM " + table + " ORDER BY id"), std::string::npos) << text;
  EXPECT_EQ(text.find(cvtest::PostgresPassword()), std::string::npos) << "the password was written";

  // Another client changes the rows; a refresh brings the server's rows, also after the
  // table was closed and opened again from its file.
  exec("INSERT INTO " + table + " VALUES (7, 'Dogwood', 4.5)");
  exec("DELETE FROM " + table + " WHERE id = -4");
  ASSERT_TRUE(ServerRun("Close Table towns\nOpen Table \"" + tab + "\""));
  ASSERT_TRUE(ServerRun("Server Refresh towns")) << cvtest::TakeServerErrors().size();
  EXPECT_EQ(ServerEval("TableInfo(towns, 8)"), "3");
  ASSERT_TRUE(ServerRun("Fetch First From towns"));
  EXPECT_EQ(ServerEval("towns.name"), "Dogwood");
  text = LinkedReadFile(tab);
  EXPECT_NE(text.find("LINKED"), std::string::npos) << "a refresh lost the link:\n" << text;

  // The query of the table's file runs only when it is one statement that only reads: a
  // file someone sent may not have a refresh change the server.
  exec("CREATE TABLE " + table + "_victim (a integer)");
  exec("INSERT INTO " + table + "_victim VALUES (5)");
  const std::string kept = text;
  const std::size_t from = kept.find("SELECT id, name, pop"), to = kept.find(" ORDER BY id", from) + 12;
  ASSERT_LT(from, to);
  const std::string victim = table + "_victim";
  for (const std::string &query :
       {"SELECT id, name, pop FROM " + table + "; DELETE FROM " + victim,
        "WITH d AS (DELETE FROM " + victim + " RETURNING a) SELECT id, name, pop FROM " + table}) {
    SCOPED_TRACE(query);
    std::string hostile = kept;
    hostile.replace(from, to - from, query);
    ASSERT_TRUE(ServerRun("Close Table towns"));
    std::ofstream(tab, std::ios::binary | std::ios::trunc) << hostile;
    ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\""));
    cv::ClearErrors();
    EXPECT_FALSE(ServerRun("Server Refresh towns"));
    EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{cv::kMsgLinkQueryNotReading});
    const std::string s = ServerEval("Server_Execute(" + n + ", \"SELECT count(*) FROM " + table + "_victim\")");
    ASSERT_TRUE(ServerRun("Server " + s + " Fetch Next"));
    EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 1, 6)"), "1");
    ServerRun("Server " + s + " Close");
  }
  exec("DROP TABLE " + table + "_victim");
  ASSERT_TRUE(ServerRun("Close Table towns"));
  std::ofstream(tab, std::ios::binary | std::ios::trunc) << kept;
  ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\""));

  // Unsaved edits are never thrown away by a refresh.
  ASSERT_TRUE(ServerRun("Update towns Set name = \"Elm\" Where RowID = 1"));
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Server Refresh towns"));
  EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{683});
  ASSERT_TRUE(ServerRun("Fetch First From towns"));
  EXPECT_EQ(ServerEval("towns.name"), "Elm");
  ASSERT_TRUE(ServerRun("Rollback Table towns"));

  // Unlinked, the rows stay and the file holds no link.
  ASSERT_TRUE(ServerRun("Unlink towns"));
  text = LinkedReadFile(tab);
  EXPECT_EQ(text.find("DBMS"), std::string::npos) << text;
  EXPECT_EQ(text.find("LINKED"), std::string::npos) << text;
  ASSERT_TRUE(ServerRun("Close Table towns\nOpen Table \"" + tab + "\""));
  EXPECT_EQ(ServerEval("TableInfo(towns, 8)"), "3");
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Server Refresh towns"));
  EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{683});
  exec("DROP TABLE " + table);
}

// Every file of the folder by its name, with its bytes.
std::map<std::string, std::string> LinkedFolderFiles(const std::string &folder) {
  std::map<std::string, std::string> files;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    files[entry.path().filename().string()] = LinkedReadFile(entry.path().string());
  return files;
}

// A refresh cut short (the connection lost while its rows come) leaves the copy as it was:
// its rows, its files to the byte (no part of a new copy beside them), its index and its
// window. The next refresh that reads all of its rows replaces them all.
TEST_F(ServerLinkedTables, ARefreshCutShortLeavesTheCopyAsItWas) {
  const std::string folder = cvtest::FreshFolder("linked-cut");
  const std::string tab = folder + "/towns.tab";
  const std::string rule = "when SELECT ID, NAME FROM TOWNS*\ncolumns ID integer, NAME char 10\n";
  cvtest::ScriptedServer server("SCRIPTED", rule + "once\nrow 1 | Ash\nrow 2 | Birch\nrow 3 | Cedar\n" + rule +
                                                "once\nrow 7 | Oak\nrow 8 | Pine\n"
                                                "fetcherror server closed the connection unexpectedly\n" +
                                                rule + "row 4 | Dogwood\nrow 5 | Elm\n");
  const std::string n = std::to_string(server.number());
  ASSERT_TRUE(ServerRun("Server " + n + " Link Table \"SELECT ID, NAME FROM TOWNS\" Into towns File \"" + tab + "\""))
      << cvtest::TakeServerErrors().size();
  ASSERT_TRUE(ServerRun("Create Index On towns (NAME)"));
  ASSERT_TRUE(ServerRun("Browse * From towns"));
  const std::string window = ServerEval("FrontWindow()");
  const std::string windows = ServerEval("NumWindows()");
  const std::map<std::string, std::string> before = LinkedFolderFiles(folder);
  ASSERT_TRUE(before.count("towns.tab") && before.count("towns.dat") && before.count("towns.IND"));

  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Server Refresh towns"));
  const std::vector<unsigned> errors = cvtest::TakeServerErrors();
  EXPECT_NE(std::find(errors.begin(), errors.end(), cv::kMsgRefreshFailed), errors.end());
  EXPECT_EQ(LinkedFolderFiles(folder), before);
  EXPECT_EQ(ServerEval("TableInfo(towns, 8)"), "3");
  ASSERT_TRUE(ServerRun("Select * From towns Where NAME = \"Birch\" Into hit"));
  EXPECT_EQ(ServerEval("TableInfo(hit, 8)"), "1");
  EXPECT_EQ(ServerEval("NumWindows()"), windows);
  EXPECT_EQ(ServerEval("WindowInfo(" + window + ", 10)"), "towns");

  // A refresh that reads every row replaces every row, and keeps the link, the index and
  // the browser, which shows the new rows. What held the old rows by number goes as with a
  // close: the query made from the table and its browser, the selection, the row the Info
  // window showed.
  ASSERT_TRUE(ServerRun("Browse * From hit"));
  ASSERT_TRUE(ServerRun("Select * From towns Where RowID = 3"));
  EXPECT_EQ(ServerEval("SelectionInfo(3)"), "1");
  cv::TableRecord *towns = nullptr;
  ASSERT_TRUE(cv::FindOpenTable("towns", nullptr, &towns));
  ASSERT_TRUE(cv::SetInfoWindowRow(towns, 3, 0, 0));
  ASSERT_TRUE(ServerRun("Server Refresh towns")) << cvtest::TakeServerErrors().size();
  EXPECT_EQ(ServerEval("TableInfo(towns, 8)"), "2");
  EXPECT_EQ(ServerEval("NumWindows()"), windows);
  EXPECT_EQ(ServerEval("WindowInfo(" + window + ", 10)"), "towns");
  cv::TableRecord *gone = nullptr;
  EXPECT_FALSE(cv::FindOpenTable("hit", nullptr, &gone));
  EXPECT_EQ(ServerEval("SelectionInfo(3)"), "0");
  ASSERT_NE(cv::GetInfoRecord(), nullptr);
  EXPECT_EQ(cv::GetInfoRecord()->table, nullptr);
  EXPECT_EQ(cv::GetInfoRecord()->row, 0u);
  const cv::BrowserRecord *browser = cv::GetBrowserRecord(cv::GetTopWindowOfType(cv::kWinBrowser));
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(cv::BrowserStatusText(browser), "Rows 1 to 2 of 2");
  ASSERT_TRUE(ServerRun("Fetch First From towns"));
  EXPECT_EQ(ServerEval("towns.NAME"), "Dogwood");
  ASSERT_TRUE(ServerRun("Select * From towns Where NAME = \"Elm\" Into hit"));
  EXPECT_EQ(ServerEval("TableInfo(hit, 8)"), "1");
  const std::map<std::string, std::string> after = LinkedFolderFiles(folder);
  EXPECT_EQ(after.size(), before.size());
  EXPECT_NE(after.at("towns.dat"), before.at("towns.dat"));
  EXPECT_NE(after.at("towns.tab").find("LINKED"), std::string::npos);
  ASSERT_TRUE(ServerRun("Close Table towns\nOpen Table \"" + tab + "\"")) << cvtest::TakeServerErrors().size();
  EXPECT_EQ(ServerEval("TableInfo(towns, 8)"), "2");
}

// A refresh puts the server's columns into the copy's columns: when the query's columns
// are no longer those the table was linked with, it is refused and the copy stays whole.
TEST_F(ServerLinkedTables, ARefreshOfColumnsTheServerChangedIsRefused) {
  const std::string folder = cvtest::FreshFolder("linked-columns-changed");
  int c = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  ASSERT_GT(c, 0);
  const std::string n = std::to_string(c);
  const std::string table = cvtest::ServerTestSchema() + ".changing";
  auto exec = [&](const std::string &sql) {
    std::string s = ServerEval("Server_Execute(" + n + ", \"" + sql + "\")");
    ASSERT_NE(s, "<error>") << sql;
    ServerRun("Server " + s + " Close");
  };
  struct Case {
    const char *change;  // SQL run on the server between the link and the refresh
    bool refreshed;
  };
  const Case cases[] = {
      {"", true},
      {"UPDATE # SET \"\"two words\"\" = 'B2'", true},
      // A column the server added after the others is not the copy's.
      {"ALTER TABLE # ADD COLUMN d integer", true},
      {"ALTER TABLE # DROP COLUMN a", false},
      {"ALTER TABLE # RENAME COLUMN a TO z", false},
      // The same names in another order.
      {"ALTER TABLE # DROP COLUMN a; ALTER TABLE # ADD COLUMN a varchar(10)", false},
  };
  int made = 0;
  for (const Case &k : cases) {
    SCOPED_TRACE(k.change);
    exec("DROP TABLE IF EXISTS " + table);
    exec("CREATE TABLE " + table + " (id integer PRIMARY KEY, a varchar(10), \"\"two words\"\" varchar(10), c integer)");
    exec("INSERT INTO " + table + " VALUES (1, 'A1', 'B1', 11)");
    const std::string tab = folder + "/c" + std::to_string(++made) + ".tab";
    ASSERT_TRUE(ServerRun("Server " + n + " Link Table \"SELECT * FROM " + table + "\" Into t File \"" + tab + "\""));
    std::string change = k.change;
    for (std::size_t at = change.find('#'); at != std::string::npos; at = change.find('#')) change.replace(at, 1, table);
    if (!change.empty()) exec(change);
    cv::ClearErrors();
    EXPECT_EQ(ServerRun("Server Refresh t"), k.refreshed);
    if (!k.refreshed) {
      const std::vector<unsigned> ids = cvtest::TakeServerErrors();
      ASSERT_FALSE(ids.empty());
      EXPECT_EQ(ids[0], cv::kMsgLinkColumnsChanged);
    }
    cv::ClearErrors();
    // The copy keeps its columns and, refused, its rows as they were.
    EXPECT_EQ(ServerEval("TableInfo(t, 8)"), "1");
    ASSERT_TRUE(ServerRun("Fetch First From t"));
    EXPECT_EQ(ServerEval("t.id + \"|\" + t.a + \"|\" + t.two_words + \"|\" + t.c"),
              std::string("1|A1|") + (k.refreshed && change.find("UPDATE") == 0 ? "B2" : "B1") + "|11");
    ServerRun("Close Table t");
  }
  exec("DROP TABLE " + table);
}

TEST_F(ServerLinkedTables, LinkThroughAConnectionStringOnSqlite) {
  const std::string folder = cvtest::FreshFolder("linked-sqlite");
  const std::string connection = cvtest::SqliteConnectionString(folder + "/l.db");
  int c = cvtest::ServerConnect(connection);
  ASSERT_GT(c, 0);
  const std::string n = std::to_string(c);
  for (const char *sql : {"CREATE TABLE pts (k integer primary key, label text, at date)",
                          "INSERT INTO pts VALUES (3, 'it''s', '2024-02-29'), (9, 'b', NULL)"}) {
    std::string s = ServerEval("Server_Execute(" + n + ", \"" + sql + "\")");
    ASSERT_NE(s, "<error>") << sql;
    ServerRun("Server " + s + " Close");
  }
  ASSERT_TRUE(ServerRun("Server " + n + " Disconnect"));
  // The statement connects by itself and lets the connection go when done.
  ASSERT_TRUE(ServerRun("Server Link Table \"SELECT k, label, at FROM pts ORDER BY k\" Using \"" + connection +
                        "\" Into pts File \"" + folder + "/pts\" ReadOnly"));
  EXPECT_EQ(LinkedConnectionCount(), 0);
  EXPECT_EQ(ServerEval("TableInfo(pts, 8)"), "2");
  ASSERT_TRUE(ServerRun("Fetch First From pts"));
  EXPECT_EQ(ServerEval("pts.label"), "it's");
  // ReadOnly: the rows cannot be edited.
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Update pts Set label = \"x\" Where RowID = 1"));
  cv::ClearErrors();
  ASSERT_TRUE(ServerRun("Server Refresh pts"));
  EXPECT_EQ(LinkedConnectionCount(), 0);
  EXPECT_EQ(ServerEval("TableInfo(pts, 8)"), "2");
}

// Commit Table As ... Type ODBC writes a native table into a new server table (with a key
// the server numbers) and links it, so that its edits go back to the server.
TEST_F(ServerLinkedTables, CommitAsWritesANativeTableToTheServer) {
  struct Server {
    const char *what;
    bool postgres;
  };
  for (const Server &server : {Server{"PostgreSQL", true}, Server{"SQLite", false}}) {
    SCOPED_TRACE(server.what);
    const std::string folder = cvtest::FreshFolder(std::string("linked-copy-") + (server.postgres ? "pg" : "lite"));
    int c = cvtest::ServerConnect(server.postgres ? cvtest::PostgresConnectionString()
                                                  : cvtest::SqliteConnectionString(folder + "/c.db"));
    ASSERT_GT(c, 0);
    const std::string n = std::to_string(c);
    const std::string table = server.postgres ? cvtest::ServerTestSchema() + ".copied" : "copied";
    ServerEval("Server_Execute(" + n + ", \"DROP TABLE IF EXISTS " + table + "\")");
    ASSERT_TRUE(ServerRun("Create Table loc (name Char(10), n Integer, f Float, d Date) File \"" + folder +
                          "/loc.tab\"\n"
                          "Insert Into loc Values (\"it's\", 1, 1.5, \"20240229\")\n"
                          "Insert Into loc Values (\"two\", 2, 2.5, \"20200101\")\n"
                          "Insert Into loc Values (\"gone\", 3, 3.5, \"20200102\")\n"
                          "Commit Table loc\nDelete From loc Where RowID = 3\nCommit Table loc"));
    // Unsaved edits would be left behind: refused.
    ASSERT_TRUE(ServerRun("Update loc Set n = 9 Where RowID = 1"));
    cv::ClearErrors();
    EXPECT_FALSE(ServerRun("Commit Table loc As \"" + folder + "/copy.tab\" Type ODBC Connection " + n +
                           " Table \"" + table + "\""));
    EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{683});
    ASSERT_TRUE(ServerRun("Rollback Table loc"));
    ASSERT_TRUE(ServerRun("Commit Table loc As \"" + folder + "/copy.tab\" Type ODBC Connection " + n +
                          " Table \"" + table + "\""))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    EXPECT_EQ(ServerEval("TableInfo(copy, 8)"), "2");
    ASSERT_TRUE(ServerRun("Fetch First From copy"));
    EXPECT_EQ(ServerEval("copy.SF_MEMBER + \"/\" + copy.name + \"/\" + copy.d"), "1/it's/20240229");
    // The copy is linked: its edits reach the server table.
    ASSERT_TRUE(ServerRun("Update copy Set n = 42 Where RowID = 2\nCommit Table copy"));
    std::string s = ServerEval("Server_Execute(" + n + ", \"SELECT n FROM " + table + " WHERE name = 'two'\")");
    ASSERT_TRUE(ServerRun("Server " + s + " Fetch Next"));
    EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 1, 6)"), "42");
    ServerRun("Server " + s + " Close");
    // A server table of that name exists now: nothing is made, and no file is written.
    cv::ClearErrors();
    EXPECT_FALSE(ServerRun("Commit Table loc As \"" + folder + "/again.tab\" Type ODBC Connection " + n +
                           " Table \"" + table + "\""));
    EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{1940});
    EXPECT_FALSE(std::ifstream(folder + "/again.tab").good());
    EXPECT_FALSE(ServerRun("Commit Table loc As \"" + folder + "/again.tab\" Type ODBC Connection 77 Table \"x\""));
    EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{cv::kMsgServerUnknownConnection});
    ServerRun("Close All");
    while (cv::GetDbmsLayer() && cv::GetDbmsLayer()->connections)
      cv::DisconnectServer(cv::GetDbmsLayer()->connections, false);
  }
}

// The menu commands run Server Refresh (417) and Unlink (416) for the linked tables chosen.
TEST_F(ServerLinkedTables, MenuCommandsRefreshAndUnlinkTheChosenTables) {
  const std::string folder = cvtest::FreshFolder("linked-menu");
  int c = cvtest::ServerConnect(cvtest::SqliteConnectionString(folder + "/m.db"));
  ASSERT_GT(c, 0);
  const std::string n = std::to_string(c);
  auto exec = [&](const std::string &sql) {
    std::string s = ServerEval("Server_Execute(" + n + ", \"" + sql + "\")");
    ASSERT_NE(s, "<error>") << sql;
    ServerRun("Server " + s + " Close");
  };
  exec("CREATE TABLE m (id integer primary key, v text)");
  exec("INSERT INTO m VALUES (1, 'a')");
  ASSERT_TRUE(ServerRun("Create Table plain (a Integer) File \"" + folder + "/plain.tab\""));
  ASSERT_TRUE(ServerRun("Server " + n + " Link Table \"SELECT id, v FROM m\" Into lm File \"" + folder + "/lm.tab\""));
  exec("INSERT INTO m VALUES (2, 'b')");
  // Only the linked table qualifies (not the plain one): as the only one, it is taken
  // without the chooser.
  ASSERT_TRUE(ServerRun("Run Menu Command 417"));
  EXPECT_EQ(ServerEval("TableInfo(lm, 8)"), "2");
  ASSERT_TRUE(ServerRun("Run Menu Command 416"));
  EXPECT_EQ(LinkedReadFile(folder + "/lm.tab").find("DBMS"), std::string::npos);
  // Nothing linked is left to choose: the commands do nothing.
  ASSERT_TRUE(ServerRun("Run Menu Command 417"));
  EXPECT_EQ(ServerEval("TableInfo(lm, 8)"), "2");
}

TEST_F(ServerLinkedTables, WrongLinksAndRefreshesAreRefused) {
  const std::string folder = cvtest::FreshFolder("linked-wrong");
  const std::string connection = cvtest::SqliteConnectionString(folder + "/w.db");
  ASSERT_TRUE(ServerRun("Create Table plain (a Integer) File \"" + folder + "/plain.tab\""));
  struct Case {
    std::string statement;
    unsigned message;
    bool withConnection;
  };
  const Case cases[] = {
      {"Server 1 Link Table \"SELECT 1\" Into x", cv::kMsgServerNoConnections, false},
      {"Server 9 Link Table \"SELECT 1\" Into x", cv::kMsgServerUnknownConnection, true},
      {"Server 1 Link Table \"\" Into x", cv::kMsgServerNoQuery, true},
      {"Server 1 Link Table \"SELECT 1 AS a\" Into plain", 362, true},
      {"Server 1 Link Table \"SELECT 1 AS a\" Into x File \"" + folder + "/plain.tab\"", 432, true},
      // SQLite has no versioned tables.
      {"Server 1 Link Table \"SELECT 1 AS a\" Into x Versioned On", 1150, true},
      {"Server Refresh nosuch", 311, false},
      {"Server Refresh plain", 683, false},
      {"Unlink plain", 683, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.statement);
    if (k.withConnection) {
      ASSERT_EQ(cvtest::ServerConnect(connection), 1);
    }
    cv::ClearErrors();
    EXPECT_FALSE(ServerRun(k.statement));
    std::vector<unsigned> ids = cvtest::TakeServerErrors();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids[0], k.message);
    // Nothing was made: no table x, and the plain table is as it was.
    EXPECT_EQ(ServerEval("TableInfo(x, 8)"), "<error>");
    EXPECT_EQ(ServerEval("TableInfo(plain, 8)"), "0");
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
}

}  // namespace
