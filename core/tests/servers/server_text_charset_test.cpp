// Text of server tables crosses between the system character set and the server's UTF-8:
// values read through Server_Execute/Fetch, live and linked tables hold the system set's
// text; SQL texts, edits saved and tables copied to the server reach it as UTF-8; names
// and the server's messages come back in the system set. Against the local PostgreSQL
// and a SQLite file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/server_text_charset.h"
#include "test_support.h"

namespace {

using cvtest::ServerEval;
using cvtest::ServerRun;

// The test texts, written as UTF-8 and as the server's hex of them.
struct Word {
  const char *utf8;
  const char *hex;
};
const Word kDona{"Do\xC3\xB1" "a Ana", "446FC3B16120416E61"};
const Word kQuebec{"Qu\xC3\xA9" "bec", "5175C3A9626563"};
const Word kZoe{"Zo\xC3\xAB", "5A6FC3AB"};

// A text in the system set, as a Lexaform string literal.
std::string Sys(const Word &w) { return cv::Utf8ToSystem(w.utf8); }

struct Server {
  const char *what;
  bool postgres;
};
const Server kServers[] = {{"PostgreSQL", true}, {"SQLite", false}};

class ServerTextCharset : public ::testing::Test {
 protected:
  void SetUp() override {
    // The checks below read an 8-bit system set ("Doña Ana" takes 8 bytes).
    ASSERT_EQ(Sys(kDona).size(), 8u) << "the system character set is not an 8-bit set";
  }
  void TearDown() override {
    ServerRun("Close All");
    cv::ClearErrors();
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
  void Connect(const Server &server, const std::string &folder) {
    int c = cvtest::ServerConnect(server.postgres ? cvtest::PostgresConnectionString()
                                                  : cvtest::SqliteConnectionString(folder + "/t.db"));
    ASSERT_GT(c, 0);
    n_ = std::to_string(c);
    postgres_ = server.postgres;
  }
  std::string Table(const std::string &name) const {
    return postgres_ ? cvtest::ServerTestSchema() + "." + name : name;
  }
  // Runs SQL on the connection (a result is closed at once).
  void Sql(const std::string &sql) {
    std::string s = ServerEval("Server_Execute(" + n_ + ", \"" + sql + "\")");
    ASSERT_NE(s, "<error>") << sql << ::testing::PrintToString(cvtest::TakeServerErrors());
    ServerRun("Server " + s + " Close");
  }
  // The first column of the query's rows, joined by "|" ("<error>" when it fails).
  std::string Query(const std::string &sql) {
    std::string s = ServerEval("Server_Execute(" + n_ + ", \"" + sql + "\")");
    if (s == "<error>") return s;
    std::string all;
    while (ServerRun("Server " + s + " Fetch Next") && ServerEval("Server_EOT(" + s + ")") == "F")
      all += (all.empty() ? "" : "|") + ServerEval("Server_ColumnInfo(" + s + ", 1, 6)");
    ServerRun("Server " + s + " Close");
    return all;
  }
  // The server's own bytes of a text column, in hex, row by row in id order.
  std::string ServerHex(const std::string &table, const std::string &column) {
    const std::string hex = postgres_ ? "upper(encode(convert_to(" + column + ", 'UTF8'), 'hex'))" : "hex(" + column + ")";
    return Query("SELECT " + hex + " FROM " + table + " ORDER BY id");
  }
  // A table of three rows whose names the server makes itself from code points, so that
  // reading is checked apart from sending.
  void MakeWords(const std::string &table) {
    Sql("DROP TABLE IF EXISTS " + table);
    Sql(postgres_ ? "CREATE TABLE " + table + " (id integer PRIMARY KEY, name varchar(20))"
                  : "CREATE TABLE " + table + " (id integer PRIMARY KEY, name varchar(20))");
    const char *chr = postgres_ ? "chr" : "char";
    Sql("INSERT INTO " + table + " (id, name) VALUES (1, 'Do' || " + chr + "(241) || 'a Ana'), (2, 'Qu' || " + chr +
        "(233) || 'bec'), (3, 'Zo' || " + chr + "(235))");
  }
  std::string n_;
  bool postgres_ = false;
};

// The row just fetched, column by column: text converted in place with its length made the
// converted one; a cut text keeps its mark and loses a character the cut split; nulls and
// binary bytes stay as they are.
TEST(ServerFetchedRowText, ConvertsTextColumnsInPlace) {
  struct Case {
    const char *what;
    std::uint8_t type;
    std::string bytes;  // the driver's buffer, terminator included
    std::int32_t length;
    std::string wantText;
    std::int32_t wantLength;
  };
  const std::string dona = cv::Utf8ToSystem(kDona.utf8), zoe = cv::Utf8ToSystem(kZoe.utf8);
  const Case cases[] = {
      {"char", cv::kServerTypeChar, std::string(kDona.utf8) + '\0', 9, dona, 8},
      {"fixed char", cv::kServerTypeFixedChar, std::string(kZoe.utf8) + "  " + '\0', 6, zoe + "  ", 5},
      // A character the system set lacks takes one byte: the set's substitute.
      {"missing character", cv::kServerTypeChar, std::string("Erd\xC5\x91s") + '\0', 6,
       cv::Utf8ToSystem("Erd\xC5\x91s"), 5},
      {"ascii", cv::kServerTypeChar, std::string("plain") + '\0', 5, "plain", 5},
      {"cut inside a character", cv::kServerTypeChar, std::string("Zo\xC3") + '\0', -2, "Zo", -2},
      {"cut after a character", cv::kServerTypeChar, std::string(kZoe.utf8) + '\0', -2, zoe, -2},
      {"binary", cv::kServerTypeBinary, std::string("\xC3\xB1\x00\xFF", 4), 4, std::string("\xC3\xB1\x00\xFF", 4), 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char> buffer(c.bytes.begin(), c.bytes.end());
    cv::ResultColumn column{};
    column.type = c.type;
    column.width = static_cast<std::int32_t>(buffer.size());
    column.data = buffer.data();
    column.length = c.length;
    cv::ServerStatement s{};
    s.columnCount = 1;
    s.columns = &column;
    cv::UnheldServerTexts unheld;
    cv::ConvertFetchedRowText(&s, &unheld);
    EXPECT_EQ(column.length, c.wantLength);
    // Only the text that lost a character is counted, with that character's code point.
    const bool lost = std::string(c.what) == "missing character";
    EXPECT_EQ(unheld.count, lost ? 1 : 0);
    if (lost) { EXPECT_EQ(unheld.codePoint, 0x151u); }
    if (c.type == cv::kServerTypeBinary)
      EXPECT_EQ(std::string(buffer.data(), buffer.size()), c.wantText);
    else
      EXPECT_EQ(std::string(buffer.data()), c.wantText);
  }
}

// Values fetched are the system set's text, of its length; a WHERE with a non-ASCII literal
// finds its row; names of columns come back in the system set.
TEST_F(ServerTextCharset, FetchedTextIsInTheSystemSet) {
  ASSERT_TRUE(ServerRun("Dim csName As String\nDim csLen As Integer"));
  for (const Server &server : kServers) {
    SCOPED_TRACE(server.what);
    Connect(server, cvtest::FreshFolder(std::string("charset-fetch-") + (server.postgres ? "pg" : "lite")));
    const std::string table = Table("words");
    MakeWords(table);
    EXPECT_EQ(ServerHex(table, "name"), std::string(kDona.hex) + "|" + kQuebec.hex + "|" + kZoe.hex);
    EXPECT_EQ(Query("SELECT name FROM " + table + " ORDER BY id"), Sys(kDona) + "|" + Sys(kQuebec) + "|" + Sys(kZoe));

    std::string s = ServerEval("Server_Execute(" + n_ + ", \"SELECT name FROM " + table + " WHERE id = 1\")");
    ASSERT_NE(s, "<error>");
    // A bound column gets the text and the length of the text it holds.
    ASSERT_TRUE(ServerRun("Server " + s + " Bind Column 1 To csName, csLen"));
    ASSERT_TRUE(ServerRun("Server " + s + " Fetch Next"));
    EXPECT_EQ(ServerEval("Len(Server_ColumnInfo(" + s + ", 1, 6))"), "8");
    EXPECT_EQ(ServerEval("csName"), Sys(kDona));
    EXPECT_EQ(ServerEval("csLen"), "8");
    ServerRun("Server " + s + " Close");

    // Fetch Into copies the rows in the system set too.
    s = ServerEval("Server_Execute(" + n_ + ", \"SELECT id, name FROM " + table + " ORDER BY id\")");
    ASSERT_NE(s, "<error>");
    ASSERT_TRUE(ServerRun("Server " + s + " Fetch Into fetched File \"" + cvtest::FreshFolder("charset-into") +
                          "/fetched.tab\"")) << ::testing::PrintToString(cvtest::TakeServerErrors());
    ServerRun("Server " + s + " Close");
    ASSERT_TRUE(ServerRun("Fetch Last From fetched"));
    EXPECT_EQ(ServerEval("fetched.name"), Sys(kZoe));
    ASSERT_TRUE(ServerRun("Close Table fetched"));

    // The literal goes to the server as UTF-8, so the row is found.
    EXPECT_EQ(Query("SELECT id FROM " + table + " WHERE name = '" + Sys(kZoe) + "'"), "3");
    EXPECT_EQ(Query("SELECT count(*) FROM " + table + " WHERE name LIKE '%" + Sys(kQuebec).substr(2, 1) + "%'"), "1");

    // A column named in the system set keeps its name both ways.
    const std::string cafe = Sys({"caf\xC3\xA9", ""});
    Sql("DROP TABLE IF EXISTS " + Table("named"));
    Sql("CREATE TABLE " + Table("named") + " (id integer PRIMARY KEY, \"\"" + cafe + "\"\" integer)");
    s = ServerEval("Server_Execute(" + n_ + ", \"SELECT id, \"\"" + cafe + "\"\" FROM " + Table("named") + "\")");
    ASSERT_NE(s, "<error>") << ::testing::PrintToString(cvtest::TakeServerErrors());
    EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 2, 1)"), cafe);
    ServerRun("Server " + s + " Close");
    if (server.postgres) {
      std::vector<cv::ServerColumnDescription> columns;
      ASSERT_TRUE(cv::ListServerColumns(cv::GetDbmsLayer()->connections, cvtest::ServerTestSchema(), "named", &columns));
      ASSERT_EQ(columns.size(), 2u);
      EXPECT_EQ(columns[1].name, cafe);
    }
    TearDown();
  }
}

// The server's messages quote names in the system set.
TEST_F(ServerTextCharset, ServerMessagesAreInTheSystemSet) {
  Connect(kServers[0], "");
  cv::ClearErrors();
  EXPECT_EQ(ServerEval("Server_Execute(" + n_ + ", \"SELECT * FROM no_such_" + Sys(kZoe) + "\")"), "<error>");
  std::string all;
  char text[2048];
  for (int restart = 1; cv::FetchErrorText(restart, text, sizeof text); restart = 0) all += text;
  EXPECT_NE(all.find("no_such_" + cv::Utf8ToSystem("zo\xC3\xAB")), std::string::npos) << all;
  cv::ClearErrors();
}

// A live table reads the system set's text; an edit saved reaches the server as UTF-8;
// a Select with a non-ASCII literal finds the row.
TEST_F(ServerTextCharset, LiveTableReadsAndWritesServerText) {
  for (const Server &server : kServers) {
    SCOPED_TRACE(server.what);
    const std::string folder = cvtest::FreshFolder(std::string("charset-live-") + (server.postgres ? "pg" : "lite"));
    Connect(server, folder);
    const std::string table = Table("livewords");
    MakeWords(table);
    ASSERT_TRUE(ServerRun("Register Table \"" + table + "\" Type ODBC Table \"SELECT id, name FROM " + table +
                          "\" Connection Handle " + n_ + " Into \"" + folder + "/w.tab\""))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    ASSERT_TRUE(ServerRun("Open Table \"" + folder + "/w.tab\" As w")) << ::testing::PrintToString(cvtest::TakeServerErrors());
    ASSERT_TRUE(ServerRun("Fetch First From w"));
    EXPECT_EQ(ServerEval("w.name"), Sys(kDona));
    EXPECT_EQ(ServerEval("Len(w.name)"), "8");
    ASSERT_TRUE(ServerRun("Select id From w Where name = \"" + Sys(kQuebec) + "\" Into sel"))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    EXPECT_EQ(ServerEval("TableInfo(sel, 8)"), "1");
    ASSERT_TRUE(ServerRun("Close Table sel"));
    ASSERT_TRUE(ServerRun("Update w Set name = \"" + Sys(kZoe) + "\" Where RowID = 1\nCommit Table w"))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    EXPECT_EQ(ServerHex(table, "name"), std::string(kZoe.hex) + "|" + kQuebec.hex + "|" + kZoe.hex);
    TearDown();
  }
}

// A linked table holds the system set's text; Update + Commit Table writes UTF-8.
TEST_F(ServerTextCharset, LinkedTableReadsAndWritesServerText) {
  for (const Server &server : kServers) {
    SCOPED_TRACE(server.what);
    const std::string folder = cvtest::FreshFolder(std::string("charset-linked-") + (server.postgres ? "pg" : "lite"));
    Connect(server, folder);
    const std::string table = Table("linkedwords");
    MakeWords(table);
    ASSERT_TRUE(ServerRun("Server " + n_ + " Link Table \"SELECT id, name FROM " + table + " ORDER BY id\" Into lw File \"" +
                          folder + "/lw.tab\""))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    ASSERT_TRUE(ServerRun("Fetch Rec 2 From lw"));
    EXPECT_EQ(ServerEval("lw.name"), Sys(kQuebec));
    ASSERT_TRUE(ServerRun("Select id From lw Where name = \"" + Sys(kDona) + "\" Into sel"));
    EXPECT_EQ(ServerEval("TableInfo(sel, 8)"), "1");
    ASSERT_TRUE(ServerRun("Close Table sel"));
    ASSERT_TRUE(ServerRun("Update lw Set name = \"" + Sys(kZoe) + "\" Where RowID = 2\nCommit Table lw"))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    EXPECT_EQ(ServerHex(table, "name"), std::string(kDona.hex) + "|" + kZoe.hex + "|" + kZoe.hex);
    TearDown();
  }
}

// Texts whose characters the system set cannot hold are copied with "_" for them, and
// the copy says so: a warning with their count and the first one's code point and column,
// for Fetch Into and for a linked table's local copy alike. Texts the set holds (an "_"
// of their own included) are not counted.
TEST_F(ServerTextCharset, TextsTheSystemSetCannotHoldAreCountedWhenCopied) {
  Connect(kServers[0], "");
  const std::string folder = cvtest::FreshFolder("charset-unheld");
  const std::string table = Table("unheldwords");
  Sql("DROP TABLE IF EXISTS " + table);
  Sql("CREATE TABLE " + table + " (id integer PRIMARY KEY, code varchar(8), name varchar(20))");
  const struct {
    const char *value;  // SQL
    std::string copied;
    bool unheld;
  } rows[] = {
      {"'Qu' || chr(233) || 'bec'", Sys(kQuebec), false},
      {"'a_b'", "a_b", false},
      {"chr(937) || 'mega'", "_mega", true},
      {"NULL", "", false},
      {"'Erd' || chr(337) || 's'", "Erd_s", true},
  };
  int id = 0, unheld = 0;
  for (const auto &r : rows) {
    ++id;
    unheld += r.unheld;
    Sql("INSERT INTO " + table + " (id, code, name) VALUES (" + std::to_string(id) + ", 'c', " + r.value + ")");
  }
  const std::string select = "SELECT id, code, name FROM " + table + " ORDER BY id";
  // Each copy, given the statement of the result.
  const struct {
    const char *what;
    std::string (*statement)(const std::string &result, const std::string &connection, const std::string &select,
                             const std::string &folder);
  } copies[] = {
      {"fetch into",
       [](const std::string &result, const std::string &, const std::string &, const std::string &folder) {
         return "Server " + result + " Fetch Into fetched File \"" + folder + "/fetched.tab\"";
       }},
      {"linked copy",
       [](const std::string &, const std::string &connection, const std::string &select, const std::string &folder) {
         return "Server " + connection + " Link Table \"" + select + "\" Into fetched File \"" + folder + "/lw.tab\"";
       }},
  };
  for (const auto &copy : copies) {
    SCOPED_TRACE(copy.what);
    const std::string s = ServerEval("Server_Execute(" + n_ + ", \"" + select + "\")");
    ASSERT_NE(s, "<error>");
    cv::ClearErrors();
    ASSERT_TRUE(ServerRun(copy.statement(s, n_, select, folder))) << ::testing::PrintToString(cvtest::TakeServerErrors());
    const std::vector<cvtest::PostedError> posted = cvtest::PostedErrors();
    cv::ClearErrors();
    ServerRun("Server " + s + " Close");
    int counted = 0, first = 0;
    for (const auto &e : posted) {
      if (e.id == cv::kMsgServerTextsUnheld) {
        ++counted;
        EXPECT_EQ(e.arg1, std::to_string(unheld));
        EXPECT_EQ(e.arg2, "fetched");
      }
      if (e.id == cv::kMsgServerTextFirstUnheld) {
        ++first;
        EXPECT_EQ(e.arg1, "U+03A9");
        EXPECT_EQ(e.arg2, "name");
      }
    }
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(first, 1);
    for (int k = 1; k <= id; ++k) {
      ASSERT_TRUE(ServerRun("Fetch Rec " + std::to_string(k) + " From fetched"));
      EXPECT_EQ(ServerEval("fetched.name"), rows[k - 1].copied) << k;
    }
    ASSERT_TRUE(ServerRun("Close Table fetched"));
  }
}

// A linked row whose text lost characters in the copy ("_" for each one the system set
// cannot hold) saves an edit of another of its columns: the server's row, unchanged since
// it was read, is no collision, and the text keeps the server's characters (only the
// edited column is sent). A row another client changed meanwhile still collides, and
// nothing of it is sent.
TEST_F(ServerTextCharset, RowsWhoseTextsLostCharactersSaveOtherColumns) {
  for (const Server &server : kServers) {
    SCOPED_TRACE(server.what);
    const std::string folder = cvtest::FreshFolder(std::string("charset-unheld-save-") + (server.postgres ? "pg" : "lite"));
    Connect(server, folder);
    const std::string table = Table("unheldsave");
    Sql("DROP TABLE IF EXISTS " + table);
    Sql("CREATE TABLE " + table + " (id integer PRIMARY KEY, code varchar(8), name varchar(20))");
    const std::string chr = server.postgres ? "chr" : "char";
    Sql("INSERT INTO " + table + " (id, code, name) VALUES (1, 'a', " + chr + "(937) || 'mega'), (2, 'b', 'Erd' || " +
        chr + "(337) || 's'), (3, 'c', 'plain')");
    ASSERT_TRUE(ServerRun("Server " + n_ + " Link Table \"SELECT id, code, name FROM " + table +
                          " ORDER BY id\" Into us File \"" + folder + "/us.tab\""))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    cv::ClearErrors();
    const std::string names = "CEA96D656761|457264C59173|706C61696E";
    ASSERT_TRUE(ServerRun("Update us Set code = \"x\" Where RowID = 1\nCommit Table us Automatic NoCollision"))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    EXPECT_EQ(Query("SELECT code FROM " + table + " ORDER BY id"), "x|b|c");
    EXPECT_EQ(ServerHex(table, "name"), names);
    // Another client renames row 2; the edit of its code here meets that change.
    Sql("UPDATE " + table + " SET name = 'Other' WHERE id = 2");
    cv::ClearErrors();
    EXPECT_FALSE(ServerRun("Update us Set code = \"y\" Where RowID = 2\nCommit Table us Automatic NoCollision"));
    bool collided = false;
    for (const auto &e : cvtest::PostedErrors()) collided |= e.id == cv::kMsgCollision;
    EXPECT_TRUE(collided) << ::testing::PrintToString(cvtest::TakeServerErrors());
    cv::ClearErrors();
    EXPECT_EQ(Query("SELECT code FROM " + table + " ORDER BY id"), "x|b|c");
    ASSERT_TRUE(ServerRun("Rollback Table us"));
    // An Update of every row sends the column it sets, whatever the others hold.
    Sql("UPDATE " + table + " SET name = 'Erd' || " + chr + "(337) || 's' WHERE id = 2");
    ASSERT_TRUE(ServerRun("Server Refresh us")) << ::testing::PrintToString(cvtest::TakeServerErrors());
    cv::ClearErrors();
    ASSERT_TRUE(ServerRun("Update us Set code = \"z\"\nCommit Table us Automatic NoCollision"))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    EXPECT_EQ(Query("SELECT code FROM " + table + " ORDER BY id"), "z|z|z");
    EXPECT_EQ(ServerHex(table, "name"), names);
    TearDown();
  }
}

// Commit Table As ... Type ODBC of the US counties writes 'Doña Ana' as UTF-8, and the
// copy reads it back equal.
TEST_F(ServerTextCharset, CountiesCopiedToTheServerKeepTheirNames) {
  for (const Server &server : kServers) {
    SCOPED_TRACE(server.what);
    const std::string folder = cvtest::FreshFolder(std::string("charset-copy-") + (server.postgres ? "pg" : "lite"));
    Connect(server, folder);
    const std::string table = Table("counties_copy");
    Sql("DROP TABLE IF EXISTS " + table);
    const std::string tab = cvtest::CopyFixtureTable("us/counties", folder);
    ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As counties"));
    ASSERT_TRUE(ServerRun("Commit Table counties As \"" + folder + "/copy.tab\" Type ODBC Connection " + n_ +
                          " Table \"" + table + "\""))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    EXPECT_EQ(ServerEval("TableInfo(copy, 8)"), ServerEval("TableInfo(counties, 8)"));
    const std::string hex = postgres_ ? "upper(encode(convert_to(name, 'UTF8'), 'hex'))" : "hex(name)";
    EXPECT_EQ(Query("SELECT " + hex + " FROM " + table + " WHERE name LIKE 'Do%a Ana'"), kDona.hex);
    ASSERT_TRUE(ServerRun("Select name From copy Where name = \"" + Sys(kDona) + "\" Into sel"))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    EXPECT_EQ(ServerEval("TableInfo(sel, 8)"), "1");
    ASSERT_TRUE(ServerRun("Fetch First From sel"));
    EXPECT_EQ(ServerEval("sel.name"), Sys(kDona));
    TearDown();
  }
}

}  // namespace
