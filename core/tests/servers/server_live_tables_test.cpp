// Live server tables: Register Table ... Type ODBC writes a .TAB whose rows stay on the
// server; Open Table reads its keys in blocks and its rows on demand; edits go to the
// server with Commit Table, rows another client changed meanwhile are settled by the
// collision mode or the conflict dialog; Server Refresh reads the keys again. Against the
// local PostgreSQL and a SQLite file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/live_remote_source.h"
#include "test_support.h"

namespace {

namespace server_live_tables_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

std::string ReadWhole(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

cv::TableStorage *Storage(const char *name) {
  cv::TableRecord *t = cv::FindTable(name);
  return t && t->memberCount > 0 ? t->members[0] : nullptr;
}

class ServerLiveTables : public ::testing::Test {
 protected:
  void TearDown() override {
    ServerRun("Close All");
    cv::ClearErrors();
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
  void Connect(const std::string &connectionString) {
    int c = cvtest::ServerConnect(connectionString);
    ASSERT_GT(c, 0);
    n_ = std::to_string(c);
  }
  // Runs SQL on connection n_ (a result is closed at once).
  void Sql(const std::string &sql) {
    std::string s = ServerEval("Server_Execute(" + n_ + ", \"" + sql + "\")");
    ASSERT_NE(s, "<error>") << sql << ::testing::PrintToString(cvtest::TakeServerErrors());
    ServerRun("Server " + s + " Close");
  }
  // The server's rows "id:name" in key order, as another client sees them.
  std::string ServerRows(const std::string &table) {
    std::string s = ServerEval("Server_Execute(" + n_ + ", \"SELECT id, name FROM " + table + " ORDER BY id\")");
    std::string all;
    while (ServerRun("Server " + s + " Fetch Next") && ServerEval("Server_EOT(" + s + ")") == "F")
      all += ServerEval("Server_ColumnInfo(" + s + ", 1, 6)") + ":" + ServerEval("Server_ColumnInfo(" + s + ", 2, 6)") + " ";
    ServerRun("Server " + s + " Close");
    return all;
  }
  // The live table's rows "id:name" in row order (a row that cannot be read is "-").
  std::string LiveRows(const char *table) {
    std::string all;
    const int count = std::stoi(ServerEval(std::string("TableInfo(") + table + ", 8)"));
    for (int row = 1; row <= count; ++row) {
      if (!ServerRun("Fetch Rec " + std::to_string(row) + " From " + table)) return all + "<fetch failed>";
      const std::string id = ServerEval(std::string(table) + ".id");
      all += ServerEval("EOT(" + std::string(table) + ")") == "T" ? "- "
                                                                  : id + ":" + ServerEval(std::string(table) + ".name") + " ";
    }
    return all;
  }
  std::string n_;
};

TEST_F(ServerLiveTables, RegisterOpenEditAndCommitOnEveryServer) {
  struct Server {
    const char *what;
    bool postgres;
  } servers[] = {{"PostgreSQL", true}, {"SQLite", false}};
  for (const Server &server : servers) {
    SCOPED_TRACE(server.what);
    const std::string folder = cvtest::FreshFolder(server.postgres ? "live-pg" : "live-sqlite");
    Connect(server.postgres ? cvtest::PostgresConnectionString()
                            : cvtest::SqliteConnectionString(folder + "/live.db"));
    const std::string table = server.postgres ? cvtest::ServerTestSchema() + ".livetowns" : "livetowns";
    Sql("DROP TABLE IF EXISTS " + table);
    Sql(server.postgres ? "CREATE TABLE " + table + " (id serial PRIMARY KEY, name varchar(20), pop float8)"
                        : "CREATE TABLE " + table + " (id integer PRIMARY KEY, name varchar(20), pop float)");
    // Keys below zero and far apart are keys like the others.
    Sql("INSERT INTO " + table + " (id, name, pop) VALUES (-40, 'Ash', 1.5), (-2, 'Birch', 2.5), (7, 'Cedar', 3.5), "
        "(300, 'Dogwood', 4.5)");
    const std::string tab = folder + "/towns.tab";
    ASSERT_TRUE(ServerRun("Register Table \"" + table + "\" Type ODBC Table \"SELECT id, name, pop FROM " + table +
                          " ORDER BY name DESC\" Connection Handle " + n_ + " Into \"" + tab + "\""))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    const std::string text = ReadWhole(tab);
    EXPECT_NE(text.find("Type ODBC"), std::string::npos) << text;
    EXPECT_NE(text.find("\\DBMS\\Query"), std::string::npos) << text;
    if (server.postgres) {
      EXPECT_EQ(text.find(cvtest::PostgresPassword()), std::string::npos) << "the password was written";
    }

    ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As towns")) << ::testing::PrintToString(cvtest::TakeServerErrors());
    EXPECT_EQ(ServerEval("TableInfo(towns, 8)"), "4");
    EXPECT_EQ(ServerEval("NumCols(towns)"), "3");
    // Rows are numbered in key order, whatever order the query gives.
    EXPECT_EQ(LiveRows("towns"), "-40:Ash -2:Birch 7:Cedar 300:Dogwood ");
    ASSERT_TRUE(ServerRun("Select name From towns Where pop > 2 Order By name Into sel"));
    EXPECT_EQ(ServerEval("TableInfo(sel, 8)"), "3");
    ASSERT_TRUE(ServerRun("Close Table sel"));
    ASSERT_TRUE(ServerRun("Browse * From towns")) << ::testing::PrintToString(cvtest::TakeServerErrors());

    // Edits stay here until the commit; the undo takes back the last operation.
    ASSERT_TRUE(ServerRun("Update towns Set name = \"Birchwood\" Where RowID = 2"))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    ASSERT_TRUE(ServerRun("Update towns Set name = \"Oops\" Where RowID = 3"));
    ASSERT_TRUE(ServerRun("Run Menu Command 201")) << ::testing::PrintToString(cvtest::TakeServerErrors());
    EXPECT_EQ(LiveRows("towns"), "-40:Ash -2:Birchwood 7:Cedar 300:Dogwood ");
    ASSERT_TRUE(ServerRun("Insert Into towns (name, pop) Values (\"Elm\", 9)"));
    ASSERT_TRUE(ServerRun("Delete From towns Where RowID = 1"));
    EXPECT_EQ(ServerRows(table), "-40:Ash -2:Birch 7:Cedar 300:Dogwood ");
    ASSERT_TRUE(ServerRun("Commit Table towns")) << ::testing::PrintToString(cvtest::TakeServerErrors());
    // The new row has the key the server generated (PostgreSQL's sequence starts at 1,
    // SQLite takes the next after the largest), never a row count plus one (5) nor a
    // largest key read back and counted.
    const std::string elm = server.postgres ? "1:Elm " : "301:Elm ";
    EXPECT_EQ(ServerRows(table), server.postgres ? "-2:Birchwood 1:Elm 7:Cedar 300:Dogwood "
                                                 : "-2:Birchwood 7:Cedar 300:Dogwood 301:Elm ");
    // The deleted row keeps its number and reads as an empty row.
    EXPECT_EQ(LiveRows("towns"), "0: -2:Birchwood 7:Cedar 300:Dogwood " + elm);

    // Another client's rows appear after a refresh; reopening reads them too.
    Sql("INSERT INTO " + table + " (id, name, pop) VALUES (-100, 'Fir', 1)");
    ASSERT_TRUE(ServerRun("Server Refresh towns")) << ::testing::PrintToString(cvtest::TakeServerErrors());
    EXPECT_EQ(LiveRows("towns"), server.postgres ? "-100:Fir -2:Birchwood 1:Elm 7:Cedar 300:Dogwood "
                                                 : "-100:Fir -2:Birchwood 7:Cedar 300:Dogwood 301:Elm ");
    ASSERT_TRUE(ServerRun("Close Table towns"));
    ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As towns"));
    EXPECT_EQ(ServerEval("TableInfo(towns, 8)"), "5");
    // The connection the open table reads through is not closed under it; once the table
    // is closed, it is.
    cv::ClearErrors();
    EXPECT_FALSE(ServerRun("Server " + n_ + " Disconnect"));
    EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{cv::kMsgServerConnectionInUse});
    EXPECT_EQ(LiveRows("towns").substr(0, 9), "-100:Fir ");
    ASSERT_TRUE(ServerRun("Close Table towns"));
    Sql("DROP TABLE " + table);
    EXPECT_TRUE(ServerRun("Server " + n_ + " Disconnect"));
  }
}

// Rows another client changed between the read and the save: the Commit's mode or the
// conflict dialog decides, and the server holds the chosen values after.
// A refresh the server refuses (its table gone for the moment) leaves the live table as
// it was: its rows numbered as before, read again once the server has the table back.
TEST_F(ServerLiveTables, ARefusedRefreshLeavesTheRowsAsTheyWere) {
  const std::string folder = cvtest::FreshFolder("live-refresh-refused");
  Connect(cvtest::PostgresConnectionString());
  const std::string schema = cvtest::ServerTestSchema();
  const std::string table = schema + ".liverefresh";
  Sql("DROP TABLE IF EXISTS " + table);
  Sql("DROP TABLE IF EXISTS " + schema + ".liverefresh_away");
  Sql("CREATE TABLE " + table + " (id integer PRIMARY KEY, name varchar(20))");
  Sql("INSERT INTO " + table + " VALUES (3, 'c'), (1, 'a'), (2, 'b')");
  const std::string tab = folder + "/refresh.tab";
  ASSERT_TRUE(ServerRun("Register Table \"" + table + "\" Type ODBC Table \"SELECT id, name FROM " + table +
                        "\" Connection Handle " + n_ + " Into \"" + tab + "\""))
      << ::testing::PrintToString(cvtest::TakeServerErrors());
  ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As t")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  ASSERT_EQ(LiveRows("t"), "1:a 2:b 3:c ");
  Sql("ALTER TABLE " + table + " RENAME TO liverefresh_away");
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Server Refresh t"));
  cv::ClearErrors();
  EXPECT_EQ(ServerEval("TableInfo(t, 8)"), "3");
  Sql("ALTER TABLE " + schema + ".liverefresh_away RENAME TO liverefresh");
  EXPECT_EQ(LiveRows("t"), "1:a 2:b 3:c ");
  ASSERT_TRUE(ServerRun("Close Table t"));
  Sql("DROP TABLE " + table);
}

TEST_F(ServerLiveTables, RowsChangedByAnotherClientAreSettled) {
  const std::string folder = cvtest::FreshFolder("live-conflict");
  Connect(cvtest::PostgresConnectionString());
  const std::string table = cvtest::ServerTestSchema() + ".liveconflict";
  const std::string tab = folder + "/c.tab";
  auto prepare = [&]() {
    ServerRun("Close Table t");
    cv::ClearErrors();
    Sql("DROP TABLE IF EXISTS " + table);
    Sql("CREATE TABLE " + table + " (id integer PRIMARY KEY, name varchar(20))");
    Sql("INSERT INTO " + table + " VALUES (1, 'a'), (2, 'b'), (3, 'c')");
    ASSERT_TRUE(ServerRun("Register Table \"" + table + "\" Type ODBC Table \"SELECT id, name FROM " + table +
                          "\" Connection Handle " + n_ + " Into \"" + tab + "\""))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As t")) << ::testing::PrintToString(cvtest::TakeServerErrors());
    ASSERT_TRUE(ServerRun("Update t Set name = name + \"L\""));
    // A second connection changes the first two rows after they were read.
    const int other = cvtest::ServerConnect(cvtest::PostgresConnectionString());
    ASSERT_GT(other, 0);
    const std::string o = std::to_string(other);
    std::string s = ServerEval("Server_Execute(" + o + ", \"UPDATE " + table + " SET name = name || 'S' WHERE id < 3\")");
    ASSERT_NE(s, "<error>");
    ServerRun("Server " + s + " Close\nServer " + o + " Disconnect");
  };

  prepare();
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Commit Table t"));
  EXPECT_TRUE(cv::HasError(762));
  cv::ClearErrors();
  EXPECT_EQ(ServerRows(table), "1:aS 2:bS 3:c ");
  ASSERT_TRUE(ServerRun("Commit Table t Automatic ApplyUpdates"));
  EXPECT_EQ(ServerRows(table), "1:aL 2:bL 3:cL ");

  prepare();
  ASSERT_TRUE(ServerRun("Commit Table t Automatic DiscardUpdates"));
  EXPECT_EQ(ServerRows(table), "1:aS 2:bS 3:cL ");
  EXPECT_EQ(LiveRows("t"), "1:aS 2:bS 3:cL ");

  prepare();
  // Row 1: mine; row 2: theirs.
  cv::PushScriptedDialog({7300, {cv::FwPress(11), cv::FwPress(1)}});
  cv::PushScriptedDialog({7300, {cv::FwPress(12), cv::FwPress(1)}});
  ASSERT_TRUE(ServerRun("Commit Table t Interactive")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_EQ(ServerRows(table), "1:aL 2:bS 3:cL ");

  prepare();
  // A row another client deleted after it was read and edited here: the local values
  // win, so the row is on the server again (a fetch past the end was once taken for the
  // row, and the update went to no row).
  Sql("DELETE FROM " + table + " WHERE id = 3");
  ASSERT_TRUE(ServerRun("Commit Table t Automatic ApplyUpdates")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  EXPECT_EQ(ServerRows(table), "1:aL 2:bL 3:cL ");
  ServerRun("Close Table t");
  Sql("DROP TABLE " + table);
}

// File > Open of a database table (116): the connection, the table and the file chosen,
// the table opens live (rows on the server) or linked (a copy in the file).
TEST_F(ServerLiveTables, OpenCommandLinksOrOpensLive) {
  const std::string folder = cvtest::FreshFolder("live-open");
  Connect(cvtest::SqliteConnectionString(folder + "/o.db"));
  Sql("CREATE TABLE parks (id integer PRIMARY KEY, name text)");
  Sql("INSERT INTO parks VALUES (1, 'Oak'), (2, 'Elm')");
  // The one connection, the one table; live.
  cv::PushScriptedDialog({7245, {cv::FwPress(1)}});
  cv::PushScriptedDialog({7001, {cv::FwType(50, folder + "/parks.tab"), cv::FwCheck(58, 1), cv::FwPress(1)}});
  ASSERT_TRUE(ServerRun("Run Menu Command 116")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  cv::TableStorage *s = Storage("parks");
  ASSERT_NE(s, nullptr);
  EXPECT_NE(cv::GetLiveSource(s), nullptr);
  EXPECT_EQ(LiveRows("parks"), "1:Oak 2:Elm ");
  ASSERT_TRUE(ServerRun("Close Table parks"));
  // Linked, into another file.
  cv::PushScriptedDialog({7245, {cv::FwPress(1)}});
  cv::PushScriptedDialog({7001, {cv::FwType(50, folder + "/parkcopy.tab"), cv::FwCheck(57, 1), cv::FwPress(1)}});
  ASSERT_TRUE(ServerRun("Run Menu Command 116")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  s = Storage("parkcopy");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(cv::GetLiveSource(s), nullptr);
  EXPECT_TRUE(s->dbmsLinked);
  EXPECT_EQ(ServerEval("TableInfo(parkcopy, 8)"), "2");
  // Cancelled: nothing opens.
  cv::PushScriptedDialog({7245, {cv::FwPress(1)}});
  cv::PushScriptedDialog({7001, {cv::FwPress(2)}});
  EXPECT_TRUE(ServerRun("Run Menu Command 116"));
  EXPECT_EQ(ServerEval("NumTables()"), "1");
}

// A query the table cannot be numbered by: no key, a text key, two tables.
TEST_F(ServerLiveTables, QueriesWithoutANumericKeyAreRefused) {
  const std::string folder = cvtest::FreshFolder("live-refused");
  Connect(cvtest::SqliteConnectionString(folder + "/r.db"));
  Sql("CREATE TABLE nokey (a integer, b text)");
  Sql("CREATE TABLE textkey (code text PRIMARY KEY, b text)");
  Sql("CREATE TABLE good (id integer PRIMARY KEY, b text)");
  const char *queries[] = {"SELECT * FROM nokey", "SELECT * FROM textkey",
                           "SELECT good.id, nokey.b FROM good, nokey"};
  int k = 0;
  for (const char *query : queries) {
    SCOPED_TRACE(query);
    const std::string tab = folder + "/q" + std::to_string(++k) + ".tab";
    ASSERT_TRUE(ServerRun("Register Table \"x\" Type ODBC Table \"" + std::string(query) + "\" Connection Handle " + n_ +
                          " Into \"" + tab + "\""));
    cv::ClearErrors();
    EXPECT_FALSE(ServerRun("Open Table \"" + tab + "\" As q"));
    EXPECT_TRUE(cv::HasError(1582)) << ::testing::PrintToString(cvtest::TakeServerErrors());
    cv::ClearErrors();
    EXPECT_EQ(cv::FindTable("q"), nullptr);
  }
  // A clause missing is a syntax error, and nothing is written.
  EXPECT_FALSE(ServerRun("Register Table \"good\" Type ODBC Connection Handle " + n_ + " Into \"" + folder + "/n.tab\""));
  cv::ClearErrors();
  std::ifstream none(folder + "/n.tab");
  EXPECT_FALSE(none.good());
}

// A live table's file names its connection, and a file may come from anyone: a string
// there that names a file for the driver manager (a driver library by its path, a DSN
// file read or written) is refused before anything connects. A registered driver's name
// opens.
TEST_F(ServerLiveTables, ATableFileMayNotNameADriverLibraryOrADsnFile) {
  const std::string folder = cvtest::FreshFolder("live-connection-files");
  const std::string own = cvtest::SqliteConnectionString(folder + "/r.db");
  Connect(own);
  Sql("CREATE TABLE good (id integer PRIMARY KEY, name text)");
  Sql("INSERT INTO good (id, name) VALUES (1, 'one')");
  const std::string tab = folder + "/g.tab";
  ASSERT_TRUE(ServerRun("Register Table \"x\" Type ODBC Table \"SELECT * FROM good\" Connection Handle " + n_ +
                        " Into \"" + tab + "\""));
  const std::string registered = ReadWhole(tab);
  const std::size_t at = registered.find(own);
  ASSERT_NE(at, std::string::npos) << registered;
  const std::string database = own.substr(own.find(";"));
  const struct {
    std::string connection;
    bool opens;
  } cases[] = {
      {"DRIVER=" + folder + "/libevil.so" + database, false},
      {"DRIVER={" + folder + "/libevil.so}" + database, false},
      {"FILEDSN=" + folder + "/evil.dsn", false},
      {"DRIVER=SQLite3;SAVEFILE=" + folder + "/saved.dsn" + database, false},
      {own, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.connection);
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
    std::string text = registered;
    text.replace(at, own.size(), c.connection);
    std::ofstream(tab, std::ios::binary | std::ios::trunc) << text;
    cv::ClearErrors();
    EXPECT_EQ(ServerRun("Open Table \"" + tab + "\" As q"), c.opens);
    EXPECT_EQ(cv::HasError(cv::kMsgLinkConnectionNamesFile), !c.opens)
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    cv::ClearErrors();
    if (c.opens) { EXPECT_EQ(LiveRows("q"), "1:one "); }
    ServerRun("Close All");
    EXPECT_FALSE(std::ifstream(folder + "/saved.dsn").good());
  }
}

// A large live table reads its keys in blocks and only the rows asked for: opening reads
// 50 keys, counts the rows and reads the first block of rows; reading row 120 continues
// the scan to row 170; the rows of a rectangle are read alone, and the same rectangle
// again reads nothing.
TEST_F(ServerLiveTables, LargeTableReadsOnlyWhatIsAsked) {
  const std::string folder = cvtest::FreshFolder("live-large");
  Connect(cvtest::PostgresConnectionString());
  const std::string table = cvtest::ServerTestSchema() + ".livemillion";
  Sql("DROP TABLE IF EXISTS " + table);
  Sql("CREATE TABLE " + table + " (id integer PRIMARY KEY, name varchar(12), x float8, y float8)");
  Sql("INSERT INTO " + table + " SELECT g - 500000, 'p' || g, g % 1000, g / 1000 FROM generate_series(1, 1000000) g");
  const std::string tab = folder + "/m.tab";
  ASSERT_TRUE(ServerRun("Register Table \"" + table + "\" Type ODBC Table \"SELECT id, name, x, y FROM " + table +
                        "\" Connection Handle " + n_ + " Into \"" + tab + "\""));
  ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As m")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  cv::TableStorage *s = Storage("m");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ServerEval("TableInfo(m, 8)"), "1000000");
  cv::LiveFetchCounts counts = cv::GetLiveFetchCounts(s);
  EXPECT_EQ(counts.keysRead, 50);
  EXPECT_LE(counts.rowsRead, 50);
  const std::int64_t atOpen = counts.rowsRead;

  ASSERT_TRUE(ServerRun("Fetch Rec 120 From m"));
  EXPECT_EQ(ServerEval("m.id"), "-499880");
  counts = cv::GetLiveFetchCounts(s);
  EXPECT_EQ(counts.keysRead, 170);
  EXPECT_EQ(counts.rowsRead, atOpen + 50) << "one block of rows from row 120";

  // The spatial layer gives the condition of a rectangle; here, one on the two numbers.
  const cv::LiveObjectHooks installed = cv::GetLiveObjectHooks();
  cv::LiveObjectHooks hooks;
  hooks.rectangleCondition = [](cv::TableStorage *, cv::DbmsConnection *, double x1, double y1, double x2, double y2,
                                std::string *condition) {
    *condition = "x BETWEEN " + cv::SqlNumber(x1) + " AND " + cv::SqlNumber(x2) + " AND y BETWEEN " +
                 cv::SqlNumber(y1) + " AND " + cv::SqlNumber(y2);
    return true;
  };
  cv::SetLiveObjectHooks(hooks);
  std::vector<std::int32_t> rows;
  auto collect = [](std::int32_t row, void *context) {
    static_cast<std::vector<std::int32_t> *>(context)->push_back(row);
    return true;
  };
  ASSERT_TRUE(cv::ForEachLiveRowInRectangle(s, 10, 900, 19, 901, collect, &rows));
  ASSERT_EQ(rows.size(), 20u);
  for (std::int32_t row : rows) {
    ASSERT_TRUE(ServerRun("Fetch Rec " + std::to_string(row) + " From m"));
    const double x = std::stod(ServerEval("m.x")), y = std::stod(ServerEval("m.y"));
    EXPECT_TRUE(x >= 10 && x <= 19 && y >= 900 && y <= 901) << x << " " << y;
  }
  counts = cv::GetLiveFetchCounts(s);
  EXPECT_EQ(counts.keysRead, 170 + 20);
  EXPECT_EQ(counts.rowsRead, atOpen + 50 + 20);
  // The same window again: nothing is read from the server.
  rows.clear();
  ASSERT_TRUE(cv::ForEachLiveRowInRectangle(s, 10, 900, 19, 901, collect, &rows));
  EXPECT_EQ(rows.size(), 20u);
  EXPECT_EQ(cv::GetLiveFetchCounts(s).keysRead, 170 + 20);
  cv::SetLiveObjectHooks(cv::LiveObjectHooks{});
  // Without the spatial layer, rectangles are not available yet.
  cv::ClearErrors();
  EXPECT_FALSE(cv::ForEachLiveRowInRectangle(s, 0, 0, 1, 1, collect, &rows));
  EXPECT_TRUE(cv::HasError(45670));
  cv::ClearErrors();
  cv::SetLiveObjectHooks(installed);  // the later tests have the spatial layer again
  ServerRun("Close Table m");
  Sql("DROP TABLE " + table);
}

// Rows a rectangle numbered ahead of the scan (a whole block of the keys that follow the
// last one scanned) are passed by when the scan goes on in order: the rows after them are
// still read, each under its own number.
TEST_F(ServerLiveTables, TheScanGoesOnPastRowsARectangleNumbered) {
  const std::string folder = cvtest::FreshFolder("live-met");
  Connect(cvtest::PostgresConnectionString());
  const std::string table = cvtest::ServerTestSchema() + ".livemet";
  Sql("DROP TABLE IF EXISTS " + table);
  Sql("CREATE TABLE " + table + " (id integer PRIMARY KEY, x float8)");
  Sql("INSERT INTO " + table + " SELECT g, g FROM generate_series(1, 300) g");
  const std::string tab = folder + "/m.tab";
  ASSERT_TRUE(ServerRun("Register Table \"" + table + "\" Type ODBC Table \"SELECT id, x FROM " + table +
                        "\" Connection Handle " + n_ + " Into \"" + tab + "\""));
  ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As m")) << ::testing::PrintToString(cvtest::TakeServerErrors());
  cv::TableStorage *s = Storage("m");
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(ServerRun("Fetch Rec 50 From m"));
  EXPECT_EQ(ServerEval("m.id"), "50");
  // The rectangle's rows: ids 51 to 150, numbered 51 to 150 as they come.
  const cv::LiveObjectHooks installed = cv::GetLiveObjectHooks();
  cv::LiveObjectHooks hooks;
  hooks.rectangleCondition = [](cv::TableStorage *, cv::DbmsConnection *, double x1, double, double x2, double,
                                std::string *condition) {
    *condition = "x BETWEEN " + cv::SqlNumber(x1) + " AND " + cv::SqlNumber(x2);
    return true;
  };
  cv::SetLiveObjectHooks(hooks);
  std::vector<std::int32_t> rows;
  auto collect = [](std::int32_t row, void *context) {
    static_cast<std::vector<std::int32_t> *>(context)->push_back(row);
    return true;
  };
  ASSERT_TRUE(cv::ForEachLiveRowInRectangle(s, 51, 0, 150, 1, collect, &rows));
  cv::SetLiveObjectHooks(installed);
  ASSERT_EQ(rows.size(), 100u);
  // The row after them, read afresh (not following a block of rows read in order): the
  // first block of keys after the last scanned holds none but the rectangle's.
  ASSERT_TRUE(ServerRun("Fetch Rec 10 From m"));
  ASSERT_TRUE(ServerRun("Fetch Rec 151 From m"));
  EXPECT_EQ(ServerEval("m.id"), "151");
  // Every row in order: the rectangle's under their numbers, then the rest of the table.
  std::string ids;
  for (int row = 51; row <= 300; ++row) {
    ASSERT_TRUE(ServerRun("Fetch Rec " + std::to_string(row) + " From m")) << row;
    ids += ServerEval("m.id") + ",";
  }
  std::string expected;
  for (int id = 51; id <= 300; ++id) expected += std::to_string(id) + ",";
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(ServerEval("TableInfo(m, 8)"), "300");
  ServerRun("Close Table m");
  Sql("DROP TABLE " + table);
}

}  // namespace server_live_tables_test

}  // namespace
