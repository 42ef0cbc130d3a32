// Commit Table ... As Type ODBC: a new server table holds the table's own columns and rows
// (a query's, not its base table's), every column type the tables keep (Decimal and Time
// included, compared with GDAL's reading of the fixture), and a live table's columns go
// back to the server under the server's own names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {

namespace server_table_copy_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

std::string Errors() { return ::testing::PrintToString(cvtest::TakeServerErrors()); }

class ServerTableCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    const int c = cvtest::ServerConnect(cvtest::PostgresConnectionString());
    ASSERT_GT(c, 0);
    n_ = std::to_string(c);
    c_ = cv::FindConnection(cv::GetDbmsLayer(), c);
    schema_ = cvtest::ServerTestSchema();
  }
  void TearDown() override {
    ServerRun("Close All");
    cv::ClearErrors();
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
  bool Sql(const std::string &sql) { return cvtest::ServerSql(c_, sql); }
  // The rows of a query whose columns are texts, each row's columns joined by ",".
  std::vector<std::string> Rows(const std::string &sql) { return cvtest::ServerRows(c_, sql); }
  std::string n_, schema_;
  cv::DbmsConnection *c_ = nullptr;
};

TEST_F(ServerTableCopy, QueryCopyHoldsTheQueryColumnsAndRowsOnly) {
  const std::string folder = cvtest::FreshFolder("copy-query");
  const std::string places = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_TRUE(ServerRun("Open Table \"" + places + "\" As places")) << Errors();
  ASSERT_TRUE(ServerRun("Select code, code * 2 From places Where RowID < 4 Into q")) << Errors();
  const std::string table = schema_ + ".qcopy";
  ASSERT_TRUE(ServerRun("Commit Table q As \"" + folder + "/qcopy.tab\" Type ODBC Connection " + n_ + " Table \"" +
                        table + "\""))
      << Errors();
  EXPECT_EQ(Rows("SELECT column_name::text FROM information_schema.columns WHERE table_schema = '" + schema_ +
                 "' AND table_name = 'qcopy' ORDER BY ordinal_position"),
            (std::vector<std::string>{"SF_MEMBER", "code", "code_2", "geom"}));
  std::vector<std::string> expected;
  for (int row = 1; row <= 3; ++row) {
    ASSERT_TRUE(ServerRun("Fetch Rec " + std::to_string(row) + " From q"));
    const std::string code = ServerEval("q.code");
    expected.push_back(code + "," + std::to_string(2 * std::stoi(code)) + ",1");
  }
  EXPECT_EQ(Rows("SELECT code::text, code_2::text, (geom IS NOT NULL)::int::text FROM " + table +
                 " ORDER BY \"SF_MEMBER\""),
            expected);
  // The copy is open as the linked table it was made as.
  EXPECT_EQ(ServerEval("TableInfo(qcopy, 8)"), "3");
  EXPECT_EQ(ServerEval("NumCols(qcopy)"), "3");
}

TEST_F(ServerTableCopy, DecimalAndTimeColumnsReachTheServerAsGdalReadsThem) {
  const std::string folder = cvtest::FreshFolder("copy-places");
  const std::string places = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_TRUE(ServerRun("Open Table \"" + places + "\" As places")) << Errors();
  const std::string table = schema_ + ".pcopy";
  ASSERT_TRUE(ServerRun("Commit Table places As \"" + folder + "/pcopy.tab\" Type ODBC Connection " + n_ +
                        " Table \"" + table + "\""))
      << Errors();
  std::vector<std::string> reference;
  std::istringstream csv(cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/tests/servers/data/places_rows.csv"));
  std::string line;
  std::getline(csv, line);  // the titles
  while (std::getline(csv, line)) {
    std::string plain;
    for (char ch : line)
      if (ch != '"' && ch != '\r') plain += ch;
    reference.push_back(plain);
  }
  ASSERT_EQ(reference.size(), 177u);
  EXPECT_EQ(Rows("SELECT code::text AS c, pop::text AS p, noon::text AS n FROM " + table + " ORDER BY code, pop, noon"), reference);
}

TEST_F(ServerTableCopy, LiveColumnNamedWithAQuoteIsSavedUnderItsServerName) {
  const std::string folder = cvtest::FreshFolder("copy-quoted");
  const std::string table = schema_ + ".quoted";
  ASSERT_TRUE(Sql("CREATE TABLE " + table + " (id serial PRIMARY KEY, \"na\"\"me\" varchar(20), pop float8)"));
  ASSERT_TRUE(Sql("INSERT INTO " + table + " (\"na\"\"me\", pop) VALUES ('a', 1), ('b', 2)"));
  ASSERT_TRUE(ServerRun("Register Table \"" + table + "\" Type ODBC Table \"SELECT * FROM " + table +
                        "\" Connection Handle " + n_ + " Into \"" + folder + "/quoted.tab\""))
      << Errors();
  ASSERT_TRUE(ServerRun("Open Table \"" + folder + "/quoted.tab\" As quoted")) << Errors();
  EXPECT_EQ(ServerEval("ColumnInfo(quoted, \"col2\", 1)"), "na_me");
  ASSERT_TRUE(ServerRun("Update quoted Set na_me = \"zz\" Where RowID = 2")) << Errors();
  ASSERT_TRUE(ServerRun("Insert Into quoted (na_me, pop) Values (\"new\", 3)")) << Errors();
  ASSERT_TRUE(ServerRun("Commit Table quoted")) << Errors();
  EXPECT_EQ(Rows("SELECT \"na\"\"me\", pop::text FROM " + table + " ORDER BY id"),
            (std::vector<std::string>{"a,1", "zz,2", "new,3"}));
}

// A Logical column sent to the server becomes a boolean column there and comes back Logical,
// with its values, in the copy, a linked table, a live table, Fetch Into and a bound
// variable, whether or not the connection string speaks of the driver's booleans (the
// driver reads them as texts unless told otherwise); edits of it reach the server. A string
// that asks for booleans as texts is followed, and its tables' edits reach the server too.
// The linked table's file keeps the string as the user gave it.
TEST_F(ServerTableCopy, LogicalColumnsComeBackLogicalWhateverTheStringSays) {
  const std::string password = ";PWD=" + cvtest::PostgresPassword();
  std::string plain = cvtest::PostgresConnectionString();
  const std::string bools = ";BoolsAsChar=0";
  ASSERT_EQ(plain.substr(plain.size() - bools.size()), bools);
  plain.resize(plain.size() - bools.size());
  ASSERT_EQ(plain.substr(plain.size() - password.size()), password);
  const struct {
    const char *name;   // of the server table
    const char *added;  // to the connection string
    const char *type;   // ColumnInfo type of the column read back
    const char *yes, *no, *none;  // true, false and a null as read back
  } cases[] = {{"plain", "", "6", "T", "F", "F"},
               {"zero", ";BoolsAsChar=0", "6", "T", "F", "F"},
               {"chars", ";BoolsAsChar=1", "1", "1", "0", ""},
               {"short", ";B9=1", "1", "1", "0", ""}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    const std::string folder = cvtest::FreshFolder(std::string("copy-logical-") + k.name);
    const int c = cvtest::ServerConnect(plain + k.added);
    ASSERT_GT(c, 0);
    const std::string n = std::to_string(c);
    const std::string table = schema_ + ".logical_" + k.name;
    const std::string yes = std::string("\"") + k.yes + "\"", no = std::string("\"") + k.no + "\"";
    // The values of column f of a table's rows, in row order.
    auto values = [](const std::string &alias) {
      std::string out;
      const int rows = std::atoi(ServerEval("TableInfo(" + alias + ", 8)").c_str());
      for (int row = 1; row <= rows; ++row) {
        EXPECT_TRUE(ServerRun("Fetch Rec " + std::to_string(row) + " From " + alias));
        out += (row > 1 ? "," : "") + ServerEval(alias + ".f");
      }
      return out;
    };
    auto serverRows = [&] {
      return Rows("SELECT id::text || ':' || coalesce(f::text, 'null') FROM " + table + " ORDER BY id");
    };
    ASSERT_TRUE(ServerRun("Create Table lg (id Integer, f Logical) File \"" + folder + "/lg.tab\"\n"
                          "Insert Into lg Values (1, \"T\")\nInsert Into lg Values (2, \"F\")\n"
                          "Insert Into lg (id) Values (3)\nCommit Table lg"))
        << Errors();
    ASSERT_TRUE(ServerRun("Commit Table lg As \"" + folder + "/lgcopy.tab\" Type ODBC Connection " + n +
                          " Table \"" + table + "\""))
        << Errors();
    EXPECT_EQ(Rows("SELECT data_type::text FROM information_schema.columns WHERE table_schema = '" + schema_ +
                   "' AND table_name = 'logical_" + k.name + "' AND column_name = 'f'"),
              (std::vector<std::string>{"boolean"}));
    EXPECT_EQ(serverRows(), (std::vector<std::string>{"1:true", "2:false", "3:false"}));
    EXPECT_EQ(ServerEval("ColumnInfo(lgcopy, \"f\", 3)"), k.type);
    EXPECT_EQ(values("lgcopy"), std::string(k.yes) + "," + k.no + "," + k.no);
    // An empty value of the server's.
    ASSERT_TRUE(Sql("INSERT INTO " + table + " (id, f) VALUES (4, NULL)"));
    const std::string expected = std::string(k.yes) + "," + k.no + "," + k.no + "," + k.none;
    ASSERT_TRUE(ServerRun("Server " + n + " Link Table \"SELECT \"\"SF_MEMBER\"\", id, f FROM " + table +
                          " ORDER BY id\" Into lglink File \"" + folder + "/lglink.tab\""))
        << Errors();
    EXPECT_EQ(ServerEval("ColumnInfo(lglink, \"f\", 3)"), k.type);
    EXPECT_EQ(values("lglink"), expected);
    std::string given = plain;
    given.resize(given.size() - password.size());
    EXPECT_NE(cvtest::ReadWhole(folder + "/lglink.tab").find("\"\\DBMS\\ConnectionString\" = \"" + given + k.added + "\"\n"),
              std::string::npos);
    ASSERT_TRUE(ServerRun("Register Table \"" + table + "\" Type ODBC Table \"SELECT * FROM " + table +
                          "\" Connection Handle " + n + " Into \"" + folder + "/lglive.tab\"\n"
                          "Open Table \"" + folder + "/lglive.tab\" As lglive"))
        << Errors();
    EXPECT_EQ(ServerEval("ColumnInfo(lglive, \"f\", 3)"), k.type);
    EXPECT_EQ(values("lglive"), expected);
    // Edits: a true made false, an empty made true, a new row, through the live table; a
    // false made true through the linked one.
    ASSERT_TRUE(ServerRun("Update lglive Set f = " + no + " Where RowID = 1\nUpdate lglive Set f = " + yes +
                          " Where RowID = 4\nInsert Into lglive (id, f) Values (5, " + no + ")\nCommit Table lglive"))
        << Errors();
    ASSERT_TRUE(ServerRun("Update lglink Set f = " + yes + " Where RowID = 2\nCommit Table lglink")) << Errors();
    EXPECT_EQ(serverRows(), (std::vector<std::string>{"1:false", "2:true", "3:false", "4:true", "5:false"}));
    // The server's condition on the column, its rows fetched into a table.
    const std::string s = ServerEval("Server_Execute(" + n + ", \"SELECT id, f FROM " + table + " WHERE f ORDER BY id\")");
    EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 2, 2)"), k.type);
    ASSERT_TRUE(ServerRun("Server " + s + " Fetch Into lgfetch File \"" + folder + "/lgfetch.tab\"")) << Errors();
    EXPECT_EQ(ServerEval("ColumnInfo(lgfetch, \"f\", 3)"), k.type);
    EXPECT_EQ(values("lgfetch"), std::string(k.yes) + "," + k.yes);
    ServerRun("Server " + s + " Close");
    // Bound to a Logical variable.
    const std::string b = ServerEval("Server_Execute(" + n + ", \"SELECT f FROM " + table + " ORDER BY id\")");
    ASSERT_TRUE(ServerRun("Dim lgFlag As Logical\nDim lgLength As Integer\nServer " + b + " Bind Column 1 To lgFlag, lgLength"));
    std::string bound;
    for (int row = 1; row <= 5; ++row) {
      ASSERT_TRUE(ServerRun("Server " + b + " Fetch Next")) << Errors();
      bound += ServerEval("lgFlag");
    }
    EXPECT_EQ(bound, "FTFTF");
    ServerRun("Server " + b + " Close\nUndim lgFlag\nUndim lgLength\nClose All");
  }
}

// The map catalog row of a table: its spatial type and its styles.
TEST_F(ServerTableCopy, CatalogStylesFollowTheKindsOfObjects) {
  const std::string folder = cvtest::FreshFolder("copy-catalog");
  const std::string catalog = "SELECT spatialtype::text || '|' || symbol FROM corvane.corvane_mapcatalog WHERE "
                              "ownername = '" + schema_ + "' AND tablename = ";
  // A region table copied to the server is catalogued with the region styles.
  ASSERT_TRUE(ServerRun("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\" As states")) << Errors();
  ASSERT_TRUE(ServerRun("Set Style Symbol (40, 255, 10)\nSet Style Pen (2, 2, 255)\nSet Style Brush (2, 65280, 0)"));
  ASSERT_TRUE(ServerRun("Commit Table states As \"" + folder + "/cstates.tab\" Type ODBC Connection " + n_ +
                        " Table \"" + schema_ + ".cstates\"")) << Errors();
  EXPECT_EQ(Rows(catalog + "'cstates'"), std::vector<std::string>{"13.2|Pen (2,2,255) Brush (2,65280,0)"});
  // Set Map without ObjectType keeps the kinds the catalog gives: new region styles.
  ASSERT_TRUE(ServerRun("Server " + n_ + " Set Map \"" + schema_ +
                        ".cstates\" RegionStyle Pen (3, 2, 0) Brush (4, 255, 16777215)")) << Errors();
  EXPECT_EQ(Rows(catalog + "'cstates'"), std::vector<std::string>{"13.2|Pen (3,2,0) Brush (4,255,16777215)"});
  // With ObjectType the clause's kinds decide.
  ASSERT_TRUE(ServerRun("Server " + n_ + " Set Map \"" + schema_ +
                        ".cstates\" ObjectType Line LineStyle Pen (5, 2, 0)")) << Errors();
  EXPECT_EQ(Rows(catalog + "'cstates'"), std::vector<std::string>{"13.2|Pen (5,2,0)"});
  // A table the server does not have gets no row (and the statement fails).
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Server " + n_ + " Create Map For \"" + schema_ +
                         ".nosuch\" Type Strataform \"geom\" CoordSys Earth Projection 1, 104 ObjectType Region"));
  EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{46743});
  EXPECT_TRUE(Rows(catalog + "'nosuch'").empty());
  // One that exists does.
  ASSERT_TRUE(Sql("CREATE TABLE " + schema_ + ".catalog_areas (id serial PRIMARY KEY, geom geometry)"));
  ASSERT_TRUE(ServerRun("Server " + n_ + " Create Map For \"" + schema_ +
                        ".catalog_areas\" Type Strataform \"geom\" CoordSys Earth Projection 1, 104 ObjectType Region "
                        "RegionStyle Pen (1, 2, 0) Brush (2, 255, 0)")) << Errors();
  EXPECT_EQ(Rows(catalog + "'catalog_areas'"), std::vector<std::string>{"5.2|Pen (1,2,0) Brush (2,255,0)"});
}

// Columns named like a program's variables (of any type, with any value) keep their names
// on the server and in the linked copy, with their values; the failed copy of a table that
// cannot be linked leaves no server table behind.
TEST_F(ServerTableCopy, ColumnsNamedLikeVariablesCopyUnderTheirOwnNames) {
  const std::string folder = cvtest::FreshFolder("copy-variables");
  const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_TRUE(ServerRun("Open Table \"" + countries + "\" As countries")) << Errors();
  ASSERT_TRUE(ServerRun("Dim copyvar_n As Integer")) << Errors();
  ASSERT_TRUE(ServerRun("Dim copyvar_s As String")) << Errors();
  ASSERT_TRUE(ServerRun("copyvar_s = \"zap\"")) << Errors();
  ASSERT_TRUE(ServerRun("Select parts \"copyvar_s\", Count(*) \"copyvar_n\" From countries Group By parts Order By parts "
                        "Into g"))
      << Errors();
  const std::string table = schema_ + ".varcopy";
  ASSERT_TRUE(ServerRun("Commit Table g As \"" + folder + "/varcopy.tab\" Type ODBC Connection " + n_ + " Table \"" +
                        table + "\""))
      << Errors();
  EXPECT_EQ(Rows("SELECT column_name::text FROM information_schema.columns WHERE table_schema = '" + schema_ +
                 "' AND table_name = 'varcopy' ORDER BY ordinal_position"),
            (std::vector<std::string>{"SF_MEMBER", "copyvar_s", "copyvar_n"}));
  EXPECT_EQ(ServerEval("ColumnInfo(varcopy, \"col2\", 1) + \" \" + ColumnInfo(varcopy, \"col3\", 1)"),
            "copyvar_s copyvar_n");
  ASSERT_TRUE(ServerRun("Fetch First From varcopy")) << Errors();
  EXPECT_EQ(ServerEval("varcopy.copyvar_s + \",\" + varcopy.copyvar_n"), "1,148");
  EXPECT_EQ(ServerEval("TableInfo(varcopy, 8)"), ServerEval("TableInfo(g, 8)"));
}

// A catalog row names columns the table has: a spatial or X/Y column the table lacks is
// refused (and no row made); the columns it has make the row.
TEST_F(ServerTableCopy, CreateMapForRefusesColumnsTheTableLacks) {
  ASSERT_TRUE(Sql("CREATE TABLE " + schema_ + ".catalog_cols (id serial PRIMARY KEY, geom geometry, x float8, y float8)"));
  const std::string catalog = "SELECT spatialtype::text FROM corvane.corvane_mapcatalog WHERE ownername = '" +
                              schema_ + "' AND tablename = 'catalog_cols'";
  const struct {
    const char *kind;
    bool made;
  } cases[] = {{"Strataform \"nogeom\"", false}, {"Ora_sp \"GEOM\"", false},
               {"XYIndex (\"x\", \"noy\")", false}, {"XYIndex (\"nox\", \"y\")", false},
               {"XYIndex (\"x\", \"y\")", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    cv::ClearErrors();
    EXPECT_EQ(ServerRun("Server " + n_ + " Create Map For \"" + schema_ + ".catalog_cols\" Type " + c.kind +
                        " CoordSys Earth Projection 1, 104 ObjectType Point"),
              c.made)
        << Errors();
    if (!c.made) { EXPECT_EQ(cvtest::TakeServerErrors(), std::vector<unsigned>{46744}); }
    // On a server where no catalog was made yet (the refusals may come first), there is
    // no row either.
    const bool catalogMade =
        Rows("SELECT coalesce(to_regclass('corvane.corvane_mapcatalog')::text, '')") !=
        std::vector<std::string>{""};
    EXPECT_EQ(catalogMade ? Rows(catalog).size() : 0u, c.made ? 1u : 0u);
  }
}

// Times of day keep their milliseconds coming back from the server: fetched row by row, in
// the linked copy of a query (read in blocks), and in the copy of a table with a Time column.
TEST_F(ServerTableCopy, TimesComeBackWithTheirMilliseconds) {
  const std::string folder = cvtest::FreshFolder("copy-times");
  const std::string table = schema_ + ".times";
  ASSERT_TRUE(Sql("CREATE TABLE " + table + " (id integer PRIMARY KEY, t time)"));
  ASSERT_TRUE(Sql("INSERT INTO " + table + " VALUES (1, '23:59:59.999'), (2, '00:00:00.5'), (3, '12:34:56'), "
                  "(4, NULL), (5, '07:08:09.123456')"));
  const std::vector<std::string> expected = {"235959999", "000000500", "123456000", "", "070809123"};
  const std::string s = ServerEval("Server_Execute(" + n_ + ", \"SELECT t FROM " + table + " ORDER BY id\")");
  for (const std::string &want : expected) {
    ASSERT_TRUE(ServerRun("Server " + s + " Fetch Next")) << Errors();
    EXPECT_EQ(ServerEval("Server_ColumnInfo(" + s + ", 1, 6)"), want);
  }
  ASSERT_TRUE(ServerRun("Server " + s + " Close"));
  ASSERT_TRUE(ServerRun("Server " + n_ + " Link Table \"SELECT id, t FROM " + table + " ORDER BY id\" Into ltimes File \"" +
                        folder + "/ltimes.tab\""))
      << Errors();
  ASSERT_TRUE(ServerRun("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As places")) << Errors();
  ASSERT_TRUE(ServerRun("Select name, noon From places Where RowID < 6 Into fivetimes")) << Errors();
  ASSERT_TRUE(ServerRun("Commit Table fivetimes As \"" + folder + "/ctimes.tab\" Type ODBC Connection " + n_ +
                        " Table \"" + schema_ + ".ctimes\""))
      << Errors();
  for (int row = 1; row <= 5; ++row) {
    SCOPED_TRACE(row);
    ASSERT_TRUE(ServerRun("Fetch Rec " + std::to_string(row) + " From ltimes"));
    EXPECT_EQ(ServerEval("ltimes.t"), expected[static_cast<std::size_t>(row - 1)]);
    ASSERT_TRUE(ServerRun("Fetch Rec " + std::to_string(row) + " From ctimes\nFetch Rec " + std::to_string(row) +
                          " From fivetimes"));
    EXPECT_EQ(ServerEval("ctimes.noon"), ServerEval("fivetimes.noon"));
  }
}

// A copy whose linked table cannot be made (a folder that does not exist, an alias in use,
// with and without objects) fails and leaves neither a server table nor a catalog row.
TEST_F(ServerTableCopy, ACopyThatCannotBeLinkedLeavesNothingOnTheServer) {
  const std::string folder = cvtest::FreshFolder("copy-unlinked");
  const std::string places = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_TRUE(ServerRun("Open Table \"" + places + "\" As places")) << Errors();
  ASSERT_TRUE(ServerRun("Select code, name From places Into plain")) << Errors();
  const std::string other = cvtest::FreshFolder("copy-unlinked-other");
  const struct {
    const char *table, *source, *file;
  } cases[] = {{"unlinked_missing", "places", "/missing/unlinked.tab"},
               {"unlinked_alias", "places", ""},
               {"unlinked_plain", "plain", "/missing/plain.tab"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.table);
    // The alias case: a file of the open table's name in another folder.
    const std::string target = *c.file ? folder + c.file : other + "/places.tab";
    EXPECT_FALSE(ServerRun(std::string("Commit Table ") + c.source + " As \"" + target + "\" Type ODBC Connection " +
                           n_ + " Table \"" + schema_ + "." + c.table + "\""));
    cv::ClearErrors();
    EXPECT_EQ(Rows("SELECT count(*)::text FROM information_schema.tables WHERE table_schema = '" + schema_ +
                   "' AND table_name = '" + c.table + "'"),
              (std::vector<std::string>{"0"}));
    EXPECT_EQ(Rows("SELECT count(*)::text FROM corvane.corvane_mapcatalog WHERE ownername = '" + schema_ +
                   "' AND tablename = '" + c.table + "'"),
              (std::vector<std::string>{"0"}));
  }
}

}  // namespace server_table_copy_test

}  // namespace
