// The column types each server's driver reports, as the column types of ours they
// become, and a whole result fetched into a local table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "test_support.h"

namespace {

using cvtest::ServerEval;
using cvtest::ServerRun;

// One row of the PostgreSQL type table. TypesCheck splices expression into a one-column SELECT,
// compares code before a row is fetched and value after, so a wrong type and a wrong conversion
// show up as separate failures.
struct TypesCase {
  const char *expression;  // one SQL value of the type
  int code;                // the type code Server_ColumnInfo(s, 1, 2) gives
  const char *value;       // its value as text
};

// Runs one case from query to close on connection c. The ASSERT macros return from this helper
// alone, so after a case fails the caller's loop still goes on to the next one.
void TypesCheck(int c, const TypesCase &k) {
  std::string n = std::to_string(c);
  // The SQL sits inside a double-quoted string of the language, so an expression may use single
  // quotes freely, but a bare double quote would end the string early.
  std::string s = ServerEval("Server_Execute(" + n + ", \"SELECT " + std::string(k.expression) + " AS v\")");
  ASSERT_NE(s, "<error>") << k.expression;
  // Asked before Fetch Next: the type belongs to the result's description and needs no current
  // row, while the value read below does.
  EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 1, 2)"), std::to_string(k.code)) << k.expression;
  ASSERT_TRUE(ServerRun("Server " + s + " Fetch Next"));
  EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 1, 6)"), k.value) << k.expression;
  ASSERT_TRUE(ServerRun("Server " + s + " Close"));
}

TEST(ServerTypes, PostgresTypesBecomeOurs) {
  int c = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  ASSERT_GT(c, 0);
  // Several server types share one code: varchar and text give 1; bigint, real and double
  // precision give 8. The bigint 9007199254740993 is 2^53 + 1, which a double cannot hold exactly,
  // and its text shows five significant digits. Dates read as YYYYMMDD and times as HHMMSS plus
  // three digits of milliseconds, so 13:45:10 becomes 134510000.
  const TypesCase cases[] = {
      {"CAST('abc' AS varchar(10))", 1, "abc"},
      {"CAST('ab' AS char(4))", 16, "ab"},
      {"CAST('long text' AS text)", 1, "long text"},
      {"CAST(12.25 AS numeric(10,2))", 2, "12.25"},
      {"CAST(123456789 AS integer)", 3, "123456789"},
      {"CAST(-7 AS smallint)", 4, "-7"},
      {"CAST(9007199254740993 AS bigint)", 8, "9.0072e+15"},
      {"CAST(1.5 AS double precision)", 8, "1.5"},
      {"CAST(0.25 AS real)", 8, "0.25"},
      {"true", 6, "T"},
      {"DATE '2024-02-29'", 5, "20240229"},
      {"TIME '13:45:10'", 37, "134510000"},
      {"TIMESTAMP '2024-02-29 13:45:10'", 38, "20240229134510000"},
      {"CAST('\\x00ff10' AS bytea)", 17, "00FF10"},
  };
  for (const TypesCase &k : cases) TypesCheck(c, k);
  // A plain TEST has no fixture to end its connections, so the test disconnects its own.
  EXPECT_TRUE(ServerRun("Server " + std::to_string(c) + " Disconnect"));
}

// Here the codes follow the declared column types. They need not match PostgreSQL's: numeric(8,3)
// gives 8, where the numeric of the test above gives 2. The date goes in as the text '2020-01-31'
// and still reads back as a date, 20200131.
TEST(ServerTypes, SqliteTypesBecomeOurs) {
  int c = cvtest::ServerConnect(cvtest::SqliteConnectionString(cvtest::FreshFolder("sqlite-types") + "/t.db"));
  ASSERT_GT(c, 0);
  std::string n = std::to_string(c);
  ASSERT_NE(ServerEval("Server_Execute(" + n + ", \"CREATE TABLE t (a varchar(10), b integer, c double, "
                                               "d numeric(8,3), e date, f smallint)\")"),
            "<error>");
  ASSERT_NE(ServerEval("Server_Execute(" + n + ", \"INSERT INTO t VALUES ('x', 5, 2.5, 1.125, '2020-01-31', 3)\")"),
            "<error>");
  std::string s = ServerEval("Server_Execute(" + n + ", \"SELECT a, b, c, d, e, f FROM t\")");
  ASSERT_NE(s, "<error>");
  ASSERT_TRUE(ServerRun("Server " + s + " Fetch Next"));
  // Type code and value of each column, in the order of the SELECT list; the codes are texts
  // because ServerEval returns text.
  const std::pair<const char *, const char *> expected[] = {
      {"1", "x"}, {"3", "5"}, {"8", "2.5"}, {"8", "1.125"}, {"5", "20200131"}, {"4", "3"}};
  // The bound must equal the number of pairs in expected. Server_ColumnInfo counts columns from 1,
  // so i = 0 checks column 1.
  for (int i = 0; i < 6; ++i) {
    std::string col = std::to_string(i + 1);
    EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", " + col + ", 2)"), expected[i].first) << col;
    EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", " + col + ", 6)"), expected[i].second) << col;
  }
  EXPECT_TRUE(ServerRun("Server " + n + " Disconnect"));
}

// SQLite keeps 64-bit numbers in columns declared integer or smallint: a value beyond the
// declared type's range is read whole, never cut to 32 or 16 bits; a copy into a table
// whose column cannot hold it is refused, naming the value and the column, and leaves no
// table behind.
TEST(ServerTypes, SqliteNumbersBeyondTheirDeclaredTypeKeepTheirValue) {
  const std::string folder = cvtest::FreshFolder("sqlite-wide-numbers");
  int c = cvtest::ServerConnect(cvtest::SqliteConnectionString(folder + "/w.db"));
  ASSERT_GT(c, 0);
  std::string n = std::to_string(c);
  ASSERT_NE(ServerEval("Server_Execute(" + n + ", \"CREATE TABLE w (id integer, b integer, s smallint)\")"),
            "<error>");
  // 3000000000 is above 2147483647 and would read as -1294967296 if cut to 32 bits; 70000 would
  // read as 4464 if cut to 16. Row 2 does the same below zero, and row 3 fits both types.
  ASSERT_NE(ServerEval("Server_Execute(" + n + ", \"INSERT INTO w VALUES (1, 3000000000, 70000), "
                                               "(2, -4000000000123, -40000), (3, 12, 7)\")"),
            "<error>");
  // The ORDER BY matters: the loop below pairs each fetched row with the next entry of rows.
  std::string s = ServerEval("Server_Execute(" + n + ", \"SELECT b, s FROM w ORDER BY id\")");
  ASSERT_NE(s, "<error>");
  const std::pair<const char *, const char *> rows[] = {
      {"3000000000", "70000"}, {"-4000000000123", "-40000"}, {"12", "7"}};
  for (const auto &row : rows) {
    ASSERT_TRUE(ServerRun("Server " + s + " Fetch Next"));
    EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 1, 6)"), row.first);
    EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 2, 6)"), row.second);
  }
  ASSERT_TRUE(ServerRun("Server " + s + " Close"));
  // The copy's columns are of the declared types: the first row cannot go in.
  s = ServerEval("Server_Execute(" + n + ", \"SELECT id, b FROM w ORDER BY id\")");
  ASSERT_NE(s, "<error>");
  // Emptied first, so that the ids taken below come from the Fetch Into alone.
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Server " + s + " Fetch Into Wide File \"" + folder + "/wide.tab\""));
  const std::vector<unsigned> errors = cvtest::TakeServerErrors();
  // Looked up among the ids rather than compared with the whole list, so further messages beside
  // it are allowed.
  EXPECT_NE(std::find(errors.begin(), errors.end(), 45510u), errors.end());
  // No open table may be left under the name; the file on disk is checked separately below.
  EXPECT_EQ(ServerEval("TableInfo(\"Wide\", 1)"), "<error>");
  cv::ClearErrors();
  EXPECT_FALSE(std::filesystem::exists(folder + "/wide.tab"));
  EXPECT_TRUE(ServerRun("Server " + n + " Disconnect"));
}

TEST(ServerTypes, FetchIntoTableCopiesTheWholeResult) {
  std::string schema = cvtest::ServerTestSchema();
  int c = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  ASSERT_GT(c, 0);
  std::string n = std::to_string(c);
  std::string t = schema + ".towns";
  // No DROP comes first, so the process's schema must not hold a towns table yet.
  ASSERT_NE(ServerEval("Server_Execute(" + n + ", \"CREATE TABLE " + t +
                       " (id integer, name varchar(30), pop numeric(9,1), founded date)\")"),
            "<error>");
  // Each doubled quote stands for one inside the language's string, so the server stores B "q".
  // Row 2 also brings nulls into the numeric and date columns.
  ASSERT_NE(ServerEval("Server_Execute(" + n + ", \"INSERT INTO " + t +
                       " VALUES (1, 'Aa', 10.5, '1900-05-01'), (2, 'B \"\"q\"\"', NULL, NULL), (3, 'C', 7, "
                       "'2001-12-31')\")"),
            "<error>");
  // The last column is left without an alias on purpose of the name check below; for row 1 it
  // holds 2 * 1 = 2.
  std::string s = ServerEval("Server_Execute(" + n + ", \"SELECT id, name, pop, founded, 2 * id FROM " + t +
                             " ORDER BY id\")");
  ASSERT_NE(s, "<error>");
  std::string file = cvtest::FreshFolder("fetch-into") + "/towns";
  ASSERT_TRUE(ServerRun("Server " + s + " Fetch Into Towns File \"" + file + "\""));
  // Fetch Into reads the result to its end, which leaves the statement past its last row.
  EXPECT_EQ(ServerEval("Server_EOT(" + s + ")"), "T");
  EXPECT_EQ(ServerEval("TableInfo(Towns, 8)"), "3");
  EXPECT_EQ(ServerEval("TableInfo(Towns, 4)"), "5");
  EXPECT_EQ(ServerEval("ColumnInfo(Towns, \"col3\", 3)"), "2");  // Decimal
  // Two more than the 9 digits of numeric(9,1): -99999999.9 takes 11 characters with its sign and
  // point.
  EXPECT_EQ(ServerEval("ColumnInfo(Towns, \"col3\", 4)"), "11");
  EXPECT_EQ(ServerEval("ColumnInfo(Towns, \"col5\", 1)"), "_column_");  // "?column?" made valid
  ASSERT_TRUE(ServerRun("Fetch Rec 2 From Towns"));
  EXPECT_EQ(ServerEval("Towns.name"), "B \"q\"");
  // A column reference reads the table's current row, so the table is moved back to row 1 before
  // its values are checked.
  ASSERT_TRUE(ServerRun("Fetch Rec 1 From Towns"));
  EXPECT_EQ(ServerEval("Towns.pop"), "10.5");
  EXPECT_EQ(ServerEval("Towns.founded"), "19000501");
  EXPECT_EQ(ServerEval("Towns._column_"), "2");
  EXPECT_TRUE(std::filesystem::exists(file + ".TAB"));
  // The same file again, while it is open: refused.
  std::string again = ServerEval("Server_Execute(" + n + ", \"SELECT 1\")");
  // The exact comparison below needs an empty stack: 432 must be the only id the refused copy
  // leaves.
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Server " + again + " Fetch Into Other File \"" + file + "\""));
  EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{432u});
  // Closed only now, because the refusal above depends on Towns still holding the file.
  ServerRun("Close Table Towns");
  EXPECT_TRUE(ServerRun("Server " + n + " Disconnect"));
}

TEST(ServerTypes, CapabilityDetectionTellsTheServersApart) {
  int postgis = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  int plain = cvtest::ServerConnect(cvtest::PostgresConnectionString(true));
  int lite = cvtest::ServerConnect(cvtest::SqliteConnectionString(cvtest::FreshFolder("sqlite-kind") + "/k.db"));
  // ServerConnect gives 0 on failure, so this requires all three connections.
  ASSERT_TRUE(postgis && plain && lite);
  cv::DbmsLayer *layer = cv::GetDbmsLayer();
  cv::DbmsConnection *a = cv::FindConnection(layer, postgis), *b = cv::FindConnection(layer, plain),
                     *d = cv::FindConnection(layer, lite);
  ASSERT_TRUE(a && b && d);
  // The kinds overlap: a PostGIS connection counts as a PostgreSQL one too, while the plain
  // database answers to the first test only.
  EXPECT_TRUE(cv::IsPostgresConnection(a) && cv::IsPostgisConnection(a));
  EXPECT_STRNE(a->extensionVersion, "");
  EXPECT_TRUE(cv::IsPostgresConnection(b));
  EXPECT_FALSE(cv::IsPostgisConnection(b));
  EXPECT_TRUE(cv::IsSqliteConnection(d));
  EXPECT_FALSE(cv::IsPostgresConnection(d) || cv::IsPostgisConnection(d));
  // The probes that ruled a kind out left nothing on the error stack.
  EXPECT_TRUE(cvtest::TakeServerErrors().empty());
  EXPECT_EQ(ServerEval("Server_ConnectInfo(" + std::to_string(postgis) + ", 5)"), "\"");
  for (int c : {postgis, plain, lite}) EXPECT_TRUE(ServerRun("Server " + std::to_string(c) + " Disconnect"));
}

}  // namespace
