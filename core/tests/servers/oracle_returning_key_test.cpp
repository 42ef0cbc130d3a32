// The key an Oracle server gives a new row (its trigger fills the key from a sequence),
// read back by the INSERT itself: "INSERT ... RETURNING key INTO ?" with the key bound as
// an output parameter, through the scripted driver playing Oracle. The table's largest key
// is never read for it: another client's row inserted in between, or a sequence counting
// down, makes that a wrong key (the scripts below answer such a largest key, so a save
// that asked for it would take it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "scripted_server_support.h"
#include "server_test_support.h"
#include "servers/server_parameters.h"
#include "test_support.h"

namespace {
namespace oracle_returning_key_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

std::string Errors() { return ::testing::PrintToString(cvtest::TakeServerErrors()); }

// The table's rows "key:label" in row order.
std::string Rows(const std::string &table, const std::string &key, const std::string &label) {
  std::string all;
  const int count = std::stoi(ServerEval("TableInfo(" + table + ", 8)"));
  for (int row = 1; row <= count; ++row) {
    if (!ServerRun("Fetch Rec " + std::to_string(row) + " From " + table)) return all + "<fetch failed>";
    all += ServerEval("EOT(" + table + ")") == "T" ? "- "
                                                   : ServerEval(table + "." + key) + ":" +
                                                         ServerEval(table + "." + label) + " ";
  }
  return all;
}

// The lines sent that write: the inserts, their bindings, the transaction's ends, and any
// read of a largest key.
std::vector<std::string> Written(const cvtest::ScriptedServer &s) {
  std::vector<std::string> out;
  for (const std::string &line : s.Sent())
    if (line.rfind("INSERT", 0) == 0 || line.rfind("-- ", 0) == 0 || line.find("max(") != std::string::npos)
      out.push_back(line);
  return out;
}

class OracleReturningKey : public ::testing::Test {
 protected:
  void TearDown() override {
    ServerRun("Close All");
    cv::ClearErrors();
  }
};

struct LinkCase {
  const char *what;
  const char *keyType;       // the key column's type in the script
  const char *inserts;       // the Insert statements, run on the table "lots"
  const char *answers;       // the script's rules for those inserts
  std::vector<std::string> written;
  const char *rows;          // the local rows after the commit
};

// A linked table: each new row is inserted without its key and takes the key the server
// answered for it, whatever the largest key is.
TEST_F(OracleReturningKey, ANewLinkedRowTakesTheKeyItsOwnInsertReturned) {
  const std::string insertA = "INSERT INTO \"SCOTT\".\"LOTS\" (\"LABEL\") VALUES ('a') RETURNING \"ID\" INTO ?";
  const std::string insertB = "INSERT INTO \"SCOTT\".\"LOTS\" (\"LABEL\") VALUES ('b') RETURNING \"ID\" INTO ?";
  const LinkCase cases[] = {
      // Another client inserted row 9 between this insert and a read of the largest key.
      {"another client's row in between", "integer", "Insert Into lots (LABEL) Values (\"a\")",
       "when INSERT INTO \"SCOTT\".\"LOTS\" (\"LABEL\") VALUES ('a') RETURNING \"ID\" INTO ?\nout 5\n",
       {"-- begin", insertA, "-- bind 1 out", "-- out 1 5", "-- commit"},
       "1:one 2:two 5:a "},
      // A sequence counting down gives each new row a key below every other.
      {"a descending sequence", "integer",
       "Insert Into lots (LABEL) Values (\"a\")\nInsert Into lots (LABEL) Values (\"b\")",
       "when INSERT INTO \"SCOTT\".\"LOTS\" (\"LABEL\") VALUES ('a') RETURNING \"ID\" INTO ?\nout -1\n"
       "when INSERT INTO \"SCOTT\".\"LOTS\" (\"LABEL\") VALUES ('b') RETURNING \"ID\" INTO ?\nout -2\n",
       {"-- begin", insertA, "-- bind 1 out", "-- out 1 -1", insertB, "-- bind 1 out", "-- out 1 -2", "-- commit"},
       "1:one 2:two -1:a -2:b "},
      // A key of ten digits a float column holds exactly.
      {"a float key", "float", "Insert Into lots (LABEL) Values (\"a\")",
       "when INSERT INTO \"SCOTT\".\"LOTS\" (\"LABEL\") VALUES ('a') RETURNING \"ID\" INTO ?\nout 4000000001\n",
       {"-- begin", insertA, "-- bind 1 out", "-- out 1 4000000001", "-- commit"},
       "1:one 2:two 4000000001:a "},
      // A text key a trigger fills comes back as a text, in the column's width.
      {"a text key", "char 8", "Insert Into lots (LABEL) Values (\"a\")",
       "when INSERT INTO \"SCOTT\".\"LOTS\" (\"LABEL\") VALUES ('a') RETURNING \"ID\" INTO ?\nout L-0042\n",
       {"-- begin", insertA, "-- bind 1 out", "-- out 1 L-0042", "-- commit"},
       "1:one 2:two L-0042:a "},
      // A row that brings its key keeps it: nothing is read back.
      {"a key given", "char 8", "Insert Into lots (ID, LABEL) Values (\"K 7\", \"a\")", "",
       {"-- begin", "INSERT INTO \"SCOTT\".\"LOTS\" (\"ID\", \"LABEL\") VALUES ('K 7', 'a')", "-- commit"},
       "1:one 2:two K 7:a "},
  };
  for (const LinkCase &k : cases) {
    SCOPED_TRACE(k.what);
    const std::string folder = cvtest::FreshFolder("oracle-returning-link");
    cvtest::ScriptedServer s("ORAINET", std::string("dbms Oracle\nversion 11.2.0.1.0\nuser scott\nkey SCOTT.LOTS ID\n"
                                                    "when SELECT ID, LABEL FROM SCOTT.LOTS\ncolumns ID ") +
                                            k.keyType + ", LABEL char 20\nrow 1 | one\nrow 2 | two\n" + k.answers +
                                            "when SELECT max(*\ncolumns M integer\nrow 9\n");
    ASSERT_TRUE(s.connection());
    ASSERT_TRUE(ServerRun("Server " + std::to_string(s.number()) +
                          " Link Table \"SELECT ID, LABEL FROM SCOTT.LOTS\" Into lots File \"" + folder +
                          "/lots.tab\" Autokey On"))
        << Errors();
    s.Forget();
    ASSERT_TRUE(ServerRun(k.inserts)) << Errors();
    ASSERT_TRUE(ServerRun("Commit Table lots")) << Errors();
    EXPECT_EQ(Written(s), k.written);
    EXPECT_EQ(Rows("lots", "ID", "LABEL"), k.rows);
    // The local copy keeps the keys when it is opened again.
    ASSERT_TRUE(ServerRun("Close Table lots"));
    ASSERT_TRUE(ServerRun("Open Table \"" + folder + "/lots.tab\" As lots")) << Errors();
    EXPECT_EQ(Rows("lots", "ID", "LABEL"), k.rows);
    ServerRun("Close All");
  }
}

// A key that does not come back fails the save whole: the transaction is rolled back and
// the new row stays an edit of the table, to be saved again.
TEST_F(OracleReturningKey, AnInsertWithoutItsKeyBackIsRolledBack) {
  struct Failure {
    const char *what;
    const char *answer;
    unsigned error;
  } failures[] = {
      {"the server answers NULL", "out NULL\n", 46962},
      {"the server refuses the row", "error ORA-00001: unique constraint violated\n", 956},
      {"the key does not fit the column", "out TOO-LONG-KEY\n", cv::kMsgOutValueCut},
  };
  for (const Failure &f : failures) {
    SCOPED_TRACE(f.what);
    const std::string folder = cvtest::FreshFolder("oracle-returning-fail");
    cvtest::ScriptedServer s("ORAINET", std::string("dbms Oracle\nversion 11.2.0.1.0\nuser scott\nkey LOTS ID\n"
                                                    "when SELECT ID, LABEL FROM LOTS\ncolumns ID char 8, LABEL char 20\n"
                                                    "row A | one\n"
                                                    "when INSERT INTO \"LOTS\" (\"LABEL\") VALUES ('a') RETURNING "
                                                    "\"ID\" INTO ?\nonce\n") +
                                            f.answer +
                                            "when INSERT INTO \"LOTS\" (\"LABEL\") VALUES ('a') RETURNING \"ID\" "
                                            "INTO ?\nout B\n");
    ASSERT_TRUE(s.connection());
    ASSERT_TRUE(ServerRun("Server " + std::to_string(s.number()) + " Link Table \"SELECT ID, LABEL FROM LOTS\" Into lots File \"" +
                          folder + "/lots.tab\""))
        << Errors();
    ASSERT_TRUE(ServerRun("Insert Into lots (LABEL) Values (\"a\")"));
    s.Forget();
    cv::ClearErrors();
    EXPECT_FALSE(ServerRun("Commit Table lots"));
    EXPECT_TRUE(cv::HasError(f.error)) << Errors();
    cv::ClearErrors();
    const std::vector<std::string> written = Written(s);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), "-- rollback");
    for (const std::string &line : written) EXPECT_NE(line, "-- commit");
    // The row is still there to save; the server's next answer is its key.
    ASSERT_TRUE(ServerRun("Commit Table lots")) << Errors();
    EXPECT_EQ(Rows("lots", "ID", "LABEL"), "A:one B:a ");
    ServerRun("Close All");
  }
}

// An Oracle Spatial server with the layer GIS.ROADS (GID key filled by the server, NAME,
// GEOLOC SDO_GEOMETRY of SRID 8307) in its map catalog, read as a live table.
std::string SpatialScript(const std::string &answers) {
  return "dbms Oracle\nversion 10.2.0.1\nuser GIS\nkey ROADS GID\n"
         "when select value from v$option where parameter='Spatial'\ncolumns VALUE char 10\nrow TRUE\n"
         "when select sdo_version() from dual\ncolumns V char 20\nrow 10.2.0.1.0\n"
         "when select count(1) from *\ncolumns N integer\nrow 2\n"
         "when select SRID from *\ncolumns SRID integer\nrow 8307\n"
         "when SELECT SPATIALTYPE, *\ncolumns SPATIALTYPE float, TABLENAME char, OWNERNAME char, SPATIALCOLUMN "
         "char, DB_X_LL float, DB_Y_LL float, DB_X_UR float, DB_Y_UR float, COORDINATESYSTEM char, SYMBOL char, "
         "XCOLUMNNAME char, YCOLUMNNAME char, RENDITIONTYPE integer, RENDITIONCOLUMN char, NUMBER_ROWS float\n"
         "row 13.3 | ROADS | GIS | GEOLOC | -180 | -90 | 180 | 90 | Earth Projection 1, 104 | "
         "Pen (1, 2, 0) Brush (2, 65280, 16777215) | NO_COLUMN | NO_COLUMN | 0 | NULL | NULL\n"
         "when SELECT GID, NAME FROM GIS.ROADS WHERE 1 = 0\ncolumns GID integer, NAME char 20\n" +
         answers +
         "when SELECT max(*\ncolumns M integer\nrow 99\n";
}

// A live table numbers its new row by the key the insert returned, and reads the row by
// that key afterwards; the row's object travels at its own marker before the key's.
TEST_F(OracleReturningKey, ALiveRowWithItsObjectIsNumberedByItsReturnedKey) {
  const std::string insert =
      "INSERT INTO \"GIS\".\"ROADS\" (\"NAME\", \"GEOLOC\") VALUES ('new', ?) RETURNING \"GID\" INTO ?";
  cvtest::ScriptedServer s(
      "ORAINET",
      SpatialScript("when SELECT \"GID\" FROM GIS.ROADS ORDER BY \"GID\"\nonce\ncolumns GID integer\nrow 4\nrow 8\n"
                    "when SELECT \"GID\" FROM GIS.ROADS ORDER BY \"GID\"\ncolumns GID integer\nrow 4\nrow 6\nrow 8\n"
                    "when " + insert + "\nout 6\n"
                    "when SELECT GID, NAME FROM GIS.ROADS WHERE *\ncolumns GID integer, NAME char 20\n"
                    "row 4 | main\nrow 6 | new\nrow 8 | park\n"
                    "when SELECT \"GID\", \"GEOLOC\" FROM GIS.ROADS*\ncolumns GID integer, GEOLOC sdo\n"
                    "row 4 | NULL\nrow 6 | NULL\nrow 8 | NULL\n"));
  ASSERT_TRUE(s.connection());
  const std::string tab = cvtest::FreshFolder("oracle-returning-live") + "/roads.tab";
  ASSERT_TRUE(ServerRun("Register Table \"GIS.ROADS\" Type ODBC Table \"SELECT GID, NAME FROM GIS.ROADS\" "
                        "Connection Handle " + std::to_string(s.number()) + " Toolkit \"ORAINET\" Autokey On Into \"" +
                        tab + "\""))
      << Errors();
  ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As roads")) << Errors();
  EXPECT_EQ(Rows("roads", "GID", "NAME"), "4:main 8:park ");
  s.Forget();
  ASSERT_TRUE(ServerRun("Insert Into roads (NAME, obj) Values (\"new\", CreatePoint(-95, 35))")) << Errors();
  ASSERT_TRUE(ServerRun("Commit Table roads")) << Errors();
  EXPECT_EQ(Written(s), (std::vector<std::string>{
                            "-- begin", insert,
                            "-- bind 1 MDSYS.SDO_GEOMETRY(2001, 8307, MDSYS.SDO_POINT_TYPE(-95, 35, NULL), NULL, NULL)",
                            "-- bind 2 out", "-- out 2 6", "-- commit"}));
  // Keys in ascending order: the new row's key 6 stands between the two others.
  EXPECT_EQ(Rows("roads", "GID", "NAME"), "4:main 8:park 6:new ");
  EXPECT_EQ(ServerEval("TableInfo(roads, 8)"), "3");
}

}  // namespace oracle_returning_key_test
}  // namespace
