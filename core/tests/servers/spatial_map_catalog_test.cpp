// The map catalog on PostGIS and on a SQLite file: made, its rows inserted, read, updated
// and deleted, a second row of one table refused, and a delete that finds no row reported
// as such rather than as success.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "servers/server_layer.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"
#include "server_test_support.h"
#include "servers/spatial/map_catalog.h"
#include "test_support.h"

namespace {
namespace spatial_map_catalog_test {

// The tests write rows of the map catalog, by direct calls and by the statements a user types, and
// read them back to compare the fields. A connection is known by its number in statements and by
// the pointer FindConnection returns in direct calls. CatalogRoundTrip holds the steps common to
// PostgreSQL and SQLite. Two tests need a catalog in a known state, so they work in databases of
// their own, which must be disconnected before they are dropped. Column() reads the server's
// system tables to show what Create Table really made.
TEST(SpatialMapCatalog, SpatialTypeNumbersAndTheirMasks) {
  // The digit after the point picks the mask: 11.1 gives 2, 13.2 gives 4 and 14.3 gives 8, while
  // 13.4 gives 0. Of the whole numbers here, 1 and 16 give themselves and the others give 0.
  struct Case {
    double number;
    int mask;
  } const cases[] = {{13.2, 4}, {16.0, 16}, {1.0, 1}, {14.3, 8}, {11.1, 2}, {2.0, 0}, {3.0, 0}, {17.0, 0},
                     {0.5, 0},  {13.4, 0}};
  // Numbers such as 13.2 have no exact binary form: 13.2 - 13 is slightly under 0.2. Cutting off
  // the digit without rounding would yield 1 and so the mask 2 instead of 4.
  for (const Case &c : cases) EXPECT_EQ(cv::CatalogObjectMask(c.number), c.mask) << c.number;
}

// The steps build on each other, from making the catalog to deleting the row, so most writes use
// ASSERT. A failed ASSERT leaves only this function; the calling test goes on and still
// disconnects. An empty owner stands for a server where tables are named without one.
void CatalogRoundTrip(cv::DbmsConnection *c, const std::string &owner) {
  ASSERT_EQ(cv::CreateMapCatalog(c), 1);
  ASSERT_TRUE(cv::MapCatalogExists(c));
  EXPECT_EQ(cv::CreateMapCatalog(c), 1);  // made once, found the second time
  cv::MapCatalogEntry row;
  row.spatialNumber = 13.2;
  // The apostrophe must be doubled in SQL text. As the name is used to insert, read, update and
  // delete, a statement that missed this would fail here or not find the row.
  row.table = "Counties's";
  row.owner = owner;
  row.spatialColumn = "geom";
  row.extents = cv::DblRect{-179.1, -14.4, 179.8, 71.4};
  row.coordSys = "Earth Projection 1, 74";
  row.symbol = "Symbol (35,0,12) Pen (1,2,0) Pen (1,2,0) Brush (2,16777215,16777215)";
  ASSERT_EQ(cv::InsertMapCatalogRow(c, row), 1);
  // The error stack is emptied first so that the message found afterwards can only come from the
  // refused second insert.
  cv::ClearErrors();
  EXPECT_EQ(cv::InsertMapCatalogRow(c, row), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgCatalogRowExists));
  cv::ClearErrors();
  cv::MapCatalogEntry read;
  ASSERT_TRUE(cv::ReadMapCatalogEntry(c, owner, "Counties's", &read));
  // The single number 13.2 is read back in two parts: the whole part as the type and the fraction
  // as the object mask.
  EXPECT_EQ(read.spatialType, 13);
  EXPECT_EQ(read.objectMask, 4);
  EXPECT_EQ(read.table, "Counties's");
  // A row inserted with an empty owner is stored with the word OWNER, yet it is still found when
  // the caller asks with an empty owner again.
  EXPECT_EQ(read.owner, owner.empty() ? "OWNER" : owner);
  EXPECT_EQ(read.spatialColumn, "geom");
  // The row set no X column, and the catalog holds the word NO_COLUMN in that case. Code that
  // reads an entry must compare with this word and not test for an empty name.
  EXPECT_EQ(read.xColumn, "NO_COLUMN");
  EXPECT_DOUBLE_EQ(read.extents.x1, -179.1);
  EXPECT_DOUBLE_EQ(read.extents.y2, 71.4);
  EXPECT_EQ(read.coordSys, row.coordSys);
  EXPECT_EQ(read.symbol, row.symbol);
  EXPECT_EQ(read.renditionType, 0);
  // A rectangle of no size is accepted, unlike the reversed one refused at the end. The last
  // argument is the row count, read back below as 0.
  ASSERT_EQ(cv::UpdateMapCatalogBounds(c, owner, "Counties's", cv::DblRect{0, 0, 0, 0}, 0), 1);
  // The new style replaces the whole text: nothing of the earlier Symbol and Pen clauses is left
  // when the row is read again.
  ASSERT_EQ(cv::SetMapCatalogStyle(c, owner, "Counties's", "Brush (1,0,0)"), 1);
  ASSERT_TRUE(cv::ReadMapCatalogEntry(c, owner, "Counties's", &read));
  EXPECT_DOUBLE_EQ(read.extents.x2, 0.0);
  EXPECT_EQ(read.rows, 0.0);
  EXPECT_EQ(read.symbol, "Brush (1,0,0)");
  // A table without a row is reported by a false result, so a caller can tell it from an entry
  // with default fields.
  EXPECT_FALSE(cv::ReadMapCatalogEntry(c, owner, "no such table", &read));
  EXPECT_EQ(cv::DeleteMapCatalogRow(c, owner, "Counties's"), 1);
  cv::ClearErrors();
  EXPECT_EQ(cv::DeleteMapCatalogRow(c, owner, "Counties's"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgCatalogNoRow));
  cv::ClearErrors();
  // Extents that are no rectangle are refused before anything is written.
  row.extents = cv::DblRect{5, 0, 1, 1};
  // Here x1 = 5 lies to the right of x2 = 1. The row was deleted above, so this refusal cannot be
  // the one for a duplicate, and the message confirms it.
  EXPECT_EQ(cv::InsertMapCatalogRow(c, row), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgCatalogBounds));
  cv::ClearErrors();
}

TEST(SpatialMapCatalog, PostgisCatalogRows) {
  const std::string schema = cvtest::ServerTestSchema();
  const int n = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  cv::DbmsConnection *c = n ? cv::FindConnection(cv::GetDbmsLayer(), n) : nullptr;
  ASSERT_TRUE(c);
  CatalogRoundTrip(c, schema);
  cvtest::ServerRun("Server " + std::to_string(n) + " Disconnect");
}

TEST(SpatialMapCatalog, SqliteCatalogRows) {
  // The fresh folder gives a database file without a catalog, which the first check below depends
  // on.
  const std::string file = cvtest::FreshFolder("spatial_catalog") + "/catalog.db";
  const int n = cvtest::ServerConnect(cvtest::SqliteConnectionString(file));
  cv::DbmsConnection *c = n ? cv::FindConnection(cv::GetDbmsLayer(), n) : nullptr;
  ASSERT_TRUE(c);
  // Without a catalog a delete has nothing to delete.
  cv::ClearErrors();
  // This must come before the round trip, which makes the catalog. The answer is the same as for a
  // missing row, so a caller need not check for the catalog before deleting.
  EXPECT_EQ(cv::DeleteMapCatalogRow(c, "", "t"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgCatalogNoRow));
  cv::ClearErrors();
  CatalogRoundTrip(c, "");
  cvtest::ServerRun("Server " + std::to_string(n) + " Disconnect");
}

// The statements that register a table and change its styles, as a user types them.
TEST(SpatialMapCatalog, ServerCreateMapAndSetMapStatements) {
  const std::string schema = cvtest::ServerTestSchema();
  const int n = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  cv::DbmsConnection *c = n ? cv::FindConnection(cv::GetDbmsLayer(), n) : nullptr;
  ASSERT_TRUE(c);
  const std::string server = "Server " + std::to_string(n) + " ";
  // The catalog describes tables the server has.
  for (const char *create : {"areas (id serial PRIMARY KEY, geom geometry)", "pts (id serial PRIMARY KEY, \"X\" float8, \"Y\" float8)",
                             "lines (id serial PRIMARY KEY, shape geometry)"}) {
    cv::ServerStatement *st = cv::ServerExecute(c, ("CREATE TABLE " + schema + "." + create).c_str());
    ASSERT_TRUE(st) << create;
    cv::ServerCloseStatement(c, st);
  }
  struct Case {
    std::string statement;
    const char *table;
    double number;
    // A table has either an object column or X and Y columns, and the unused side is expected to
    // read NO_COLUMN.
    const char *column, *x;
    std::vector<const char *> clauses;  // words the style text holds
  } const cases[] = {
      {"Create Map For \"" + schema + ".areas\" Type ORA_SP \"geom\" CoordSys Earth Projection 1, 104 "
       "ObjectType All",
       "areas", 13.3, "geom", "NO_COLUMN", {"Symbol", "Pen", "Brush"}},
      // A table of X and Y columns registers points whatever object type is named.
      {"Create Map For \"" + schema + ".pts\" Type XYINDEX (\"X\", \"Y\") CoordSys Earth Projection 1, 104 "
       "ObjectType Region MapBounds Values (-10, -5) (10, 5)",
       "pts", 4.0, "NO_COLUMN", "X", {"Symbol"}},
      {"Create Map For \"" + schema + ".lines\" Type IUS_SF \"shape\" CoordSys Earth Projection 1, 104 "
       "ObjectType Line LineStyle Pen (2, 2, 255)",
       "lines", 11.1, "shape", "NO_COLUMN", {"Pen (2,2,255)"}},
  };
  for (const Case &k : cases) {
    ASSERT_TRUE(cvtest::ServerRun(server + k.statement)) << k.statement;
    cv::MapCatalogEntry e;
    ASSERT_TRUE(cv::ReadMapCatalogEntry(c, schema, k.table, &e)) << k.table;
    // Compared within a small tolerance because 13.3 and 11.1 are not exact as binary fractions.
    EXPECT_NEAR(e.spatialNumber, k.number, 1e-9) << k.table;
    EXPECT_EQ(e.spatialColumn, k.column);
    EXPECT_EQ(e.xColumn, k.x);
    // Searching backwards from position 0 finds the text only at the very start, so this is a
    // prefix test. The stored coordinate system may go on after the part the statement named.
    EXPECT_EQ(e.coordSys.rfind("Earth Projection 1, 104", 0), 0u) << e.coordSys;
    for (const char *word : k.clauses) EXPECT_NE(e.symbol.find(word), std::string::npos) << e.symbol;
    // The MapBounds clause gives two corners, (-10, -5) and (10, 5), which must arrive as x1 = -10
    // and y2 = 5. No Brush is stored because the row describes points, even though the statement
    // said Region.
    if (std::string(k.table) == "pts") {
      EXPECT_DOUBLE_EQ(e.extents.x1, -10);
      EXPECT_DOUBLE_EQ(e.extents.y2, 5);
      EXPECT_EQ(e.symbol.find("Brush"), std::string::npos);
    }
  }
  // A second registration of a table is refused; Set Map changes the styles.
  EXPECT_FALSE(cvtest::ServerRun(server + cases[0].statement));
  cv::ClearErrors();
  // The areas row held Symbol, Pen and Brush clauses from its registration. Afterwards only the
  // two clauses given here remain, written without the blanks after the commas.
  ASSERT_TRUE(cvtest::ServerRun(server + "Set Map \"" + schema + ".areas\" RegionStyle Pen (1, 2, 0) Brush (5, 255, 0) "
                                "ObjectType Region"));
  cv::MapCatalogEntry e;
  ASSERT_TRUE(cv::ReadMapCatalogEntry(c, schema, "areas", &e));
  EXPECT_EQ(e.symbol, "Pen (1,2,0) Brush (5,255,0)");
  // Set Map changes an existing row and does not make one, so a table that was not registered is
  // an error. The next line does the same with a connection number that is not open.
  EXPECT_FALSE(cvtest::ServerRun(server + "Set Map \"" + schema + ".nothing\" ObjectType Region"));
  EXPECT_FALSE(cvtest::ServerRun("Server 99 Set Map \"x\" ObjectType Region"));
  cv::ClearErrors();
  // Versioning a table the server does not have fails and says which.
  EXPECT_FALSE(cvtest::ServerRun(server + "Versioning On Table \"x\""));
  EXPECT_TRUE(cv::HasError(1155));
  cv::ClearErrors();
  // The catalog is not part of the test's schema, so its rows are removed one by one. Results are
  // not checked because this is only tidying up, and the stack is cleared of what it may leave.
  for (const Case &k : cases) cv::DeleteMapCatalogRow(c, schema, k.table);
  cv::ClearErrors();
  cvtest::ServerRun(server + "Disconnect");
}

// Another session (psql here) makes the catalog's schema, or the schema and the catalog,
// in a transaction that is still open when Create Map For looks for the catalog: PostgreSQL
// then holds our CREATE until the other commits and refuses it with a duplicate key. The
// statement takes what the other made and registers its table.
TEST(SpatialMapCatalog, ACatalogMadeMeanwhileByAnotherSessionIsTaken) {
  const int n = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  cv::DbmsConnection *c = n ? cv::FindConnection(cv::GetDbmsLayer(), n) : nullptr;
  ASSERT_TRUE(c);
  // The process number keeps runs going on at the same time from using one database. A separate
  // database is needed because the test has to begin without the catalog's schema.
  const std::string database = "cvt_catalog_" + std::to_string(getpid());
  // In the first variant only the schema comes from the other session, so our statement still has
  // to make the catalog table. In the second both are already there once the other session
  // commits.
  const char *made[] = {
      "CREATE SCHEMA corvane",
      "CREATE SCHEMA corvane; CREATE TABLE corvane.corvane_mapcatalog (SPATIALTYPE float, TABLENAME varchar(128), "
      "OWNERNAME varchar(128), SPATIALCOLUMN varchar(128), DB_X_LL float, DB_Y_LL float, DB_X_UR float, "
      "DB_Y_UR float, COORDINATESYSTEM varchar(254), SYMBOL varchar(254), XCOLUMNNAME varchar(128), "
      "YCOLUMNNAME varchar(128), RENDITIONTYPE integer, RENDITIONCOLUMN varchar(128), RENDITIONTABLE varchar(128), "
      "NUMBER_ROWS integer)"};
  for (const char *ddl : made) {
    SCOPED_TRACE(ddl);
    // Each variant needs an empty database, and an interrupted earlier run may have left one
    // behind. The commands go over the first connection because PostgreSQL cannot drop the
    // database a session is connected to.
    ASSERT_TRUE(cvtest::ServerSql(c, "DROP DATABASE IF EXISTS " + database));
    ASSERT_TRUE(cvtest::ServerSql(c, "CREATE DATABASE " + database));
    const int d = cvtest::ServerConnect(cvtest::PostgresDatabaseConnectionString(database));
    cv::DbmsConnection *dc = d ? cv::FindConnection(cv::GetDbmsLayer(), d) : nullptr;
    ASSERT_TRUE(dc);
    ASSERT_TRUE(cvtest::ServerSql(dc, "CREATE TABLE pts (id serial PRIMARY KEY, \"X\" float8, \"Y\" float8)"));
    // The other session does its work at once and then sleeps before COMMIT. For that second and a
    // half its schema exists but cannot be seen by our session, which is the state the test is
    // about.
    const int other = cvtest::StartOtherSession(database, std::string("BEGIN; ") + ddl +
                                                              "; SELECT pg_sleep(1.5); COMMIT;");
    // Seeing the other session in its sleep proves that its CREATE has run and is not yet
    // committed. Without this wait our statement could come first and there would be no conflict
    // to test.
    EXPECT_TRUE(cvtest::WaitForOtherSession(c, database, "pg_sleep(1.5)"));
    cv::ClearErrors();
    EXPECT_TRUE(cvtest::ServerRun("Server " + std::to_string(d) + " Create Map For \"pts\" Type XYINDEX (\"X\", \"Y\") "
                                  "CoordSys Earth Projection 1, 104 ObjectType Point"))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    // The other transaction must have ended well, since its commit is what our statement waited
    // for. It must also be gone before the database can be dropped.
    EXPECT_TRUE(cvtest::OtherSessionEnded(other));
    cv::MapCatalogEntry e;
    // The owner is empty because the statement named the table without a schema. A row here shows
    // that registration went on to the end after the refused CREATE.
    EXPECT_TRUE(cv::ReadMapCatalogEntry(dc, "", "pts", &e));
    EXPECT_EQ(e.xColumn, "X");
    cv::ClearErrors();
    // PostgreSQL refuses to drop a database that still has sessions, so this connection is closed
    // before the DROP goes out over the first one.
    cvtest::ServerRun("Server " + std::to_string(d) + " Disconnect");
    EXPECT_TRUE(cvtest::ServerSql(c, "DROP DATABASE " + database));
  }
  cvtest::ServerRun("Server " + std::to_string(n) + " Disconnect");
}

// Open Table of a live table reads the map catalog once: the query of its columns and the
// opening of its objects share what was read, for a table the catalog describes and for
// one it does not. (The catalog here is a view that counts its reads, in a database of
// the test's own.)
TEST(SpatialMapCatalog, OpenTableOfALiveTableReadsTheCatalogOnce) {
  const int n = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  cv::DbmsConnection *c = n ? cv::FindConnection(cv::GetDbmsLayer(), n) : nullptr;
  ASSERT_TRUE(c);
  const std::string database = "cvt_catalog_reads_" + std::to_string(getpid());
  ASSERT_TRUE(cvtest::ServerSql(c, "DROP DATABASE IF EXISTS " + database));
  ASSERT_TRUE(cvtest::ServerSql(c, "CREATE DATABASE " + database));
  const int d = cvtest::ServerConnect(cvtest::PostgresDatabaseConnectionString(database));
  cv::DbmsConnection *dc = d ? cv::FindConnection(cv::GetDbmsLayer(), d) : nullptr;
  ASSERT_TRUE(dc);
  const std::string server = "Server " + std::to_string(d) + " ";
  // This table is registered below and its twin "plain" is not, which gives one table the catalog
  // describes and one it does not.
  ASSERT_TRUE(cvtest::ServerSql(dc, "CREATE TABLE pts (id integer PRIMARY KEY, \"X\" float8, \"Y\" float8)"));
  ASSERT_TRUE(cvtest::ServerSql(dc, "INSERT INTO pts VALUES (1, 2.5, 48.75), (2, -70.25, -33.5)"));
  ASSERT_TRUE(cvtest::ServerSql(dc, "CREATE TABLE plain (id integer PRIMARY KEY, v float8)"));
  // Registering a table also makes the catalog, so it must come before the next step, which
  // renames the catalog table and puts a view in its place.
  ASSERT_TRUE(cvtest::ServerRun(server + "Create Map For \"pts\" Type XYINDEX (\"X\", \"Y\") CoordSys Earth "
                                "Projection 1, 104 ObjectType Point"))
      << ::testing::PrintToString(cvtest::TakeServerErrors());
  // The view takes over the catalog's name, so readers notice no difference. Its function adds a
  // row to the reads table at each call. It stands in a subquery of a single row, so that a read
  // counts once and not once per catalog row, and the WHERE clause uses its result so that the
  // call is really made.
  for (const char *ddl :
       {"ALTER TABLE corvane.corvane_mapcatalog RENAME TO listed", "CREATE TABLE corvane.reads (n integer)",
        "CREATE FUNCTION corvane.counted() RETURNS boolean VOLATILE LANGUAGE plpgsql AS $$ BEGIN INSERT INTO "
        "corvane.reads VALUES (1); RETURN true; END $$",
        "CREATE VIEW corvane.corvane_mapcatalog AS SELECT l.* FROM (SELECT corvane.counted() AS counted) c, "
        "corvane.listed l WHERE c.counted"})
    ASSERT_TRUE(cvtest::ServerSql(dc, ddl)) << ddl;
  const std::string folder = cvtest::FreshFolder("catalog-reads");
  struct Case {
    const char *table;
    bool mappable;
  };
  // The two tables run through the same steps. A failure is labelled with the table's name by the
  // trace.
  for (const Case &k : {Case{"pts", true}, Case{"plain", false}}) {
    SCOPED_TRACE(k.table);
    const std::string tab = folder + "/" + k.table + ".tab";
    ASSERT_TRUE(cvtest::ServerRun("Register Table \"" + std::string(k.table) + "\" Type ODBC Table \"SELECT * FROM " +
                                  k.table + "\" Connection Handle " + std::to_string(d) + " Into \"" + tab + "\""))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    // Emptied after Register Table and just before Open Table, so that reads made by registration
    // or by the previous round are not counted.
    ASSERT_TRUE(cvtest::ServerSql(dc, "DELETE FROM corvane.reads"));
    ASSERT_TRUE(cvtest::ServerRun("Open Table \"" + tab + "\" As live"))
        << ::testing::PrintToString(cvtest::TakeServerErrors());
    // This question is put before the count is taken, so a second catalog read made to answer it
    // would show up there too.
    EXPECT_EQ(cvtest::ServerEval("TableInfo(live, 5)"), k.mappable ? "T" : "F");
    // Exactly one is expected in both cases: two would mean that the columns and the objects each
    // read the catalog, and none that the open did not go through the view.
    EXPECT_EQ(cvtest::ServerRows(dc, "SELECT count(*)::text FROM corvane.reads"), (std::vector<std::string>{"1"}));
    // Both rounds open their table under the name "live", so it has to be free again before the
    // next one.
    ASSERT_TRUE(cvtest::ServerRun("Close Table live"));
  }
  cv::ClearErrors();
  cvtest::ServerRun(server + "Disconnect");
  EXPECT_TRUE(cvtest::ServerSql(c, "DROP DATABASE " + database));
  cvtest::ServerRun("Server " + std::to_string(n) + " Disconnect");
}

// Returns the first column of a query as text with one entry per row, so the size of the list is
// the number of rows. The text passes through a 200-byte buffer, enough for the short names and
// counts asked for here.
std::vector<std::string> Column(cv::DbmsConnection *c, const std::string &sql) {
  std::vector<std::string> out;
  cv::ServerStatement *s = cv::ServerExecute(c, sql.c_str());
  EXPECT_TRUE(s) << sql;
  if (!s) return out;
  while (cv::ServerFetch(c, s, -1) && !cv::IsStatementAtEnd(s)) {
    cv::Value v{};
    // The buffer is made anew and empty for each row, so a value that cannot be read gives an
    // empty entry and not the text of the row before.
    char buffer[200] = "";
    if (cv::GetFetchedColumnValue(c, s, &v, 1)) cv::ValueToText(&v, buffer, sizeof buffer, -1);
    cv::FreeValue(&v);
    out.push_back(buffer);
  }
  cv::ServerCloseStatement(c, s);
  return out;
}

TEST(SpatialMapCatalog, ServerCreateTableStatement) {
  const std::string schema = cvtest::ServerTestSchema();
  const int n = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  cv::DbmsConnection *c = n ? cv::FindConnection(cv::GetDbmsLayer(), n) : nullptr;
  ASSERT_TRUE(c);
  const std::string server = "Server " + std::to_string(n) + " ";
  ASSERT_TRUE(cvtest::ServerRun(server + "Create Table \"" + schema + ".made\" (name Char(20), pop Decimal(10, 2), "
                                "founded Date) ObjectColumn geom StyleColumn style KeyColumn id "
                                "CoordSys Earth Projection 1, 74"));
  // The declared columns come first, then the object, style and key columns, whatever the order in
  // which a reader might expect the key. Char(20) is made as varchar and the key as a four-byte
  // integer. Sorting by position is needed because the lists are compared in order.
  EXPECT_EQ(Column(c, "SELECT column_name || ':' || udt_name FROM information_schema.columns WHERE table_schema = '" +
                          schema + "' AND table_name = 'made' ORDER BY ordinal_position"),
            (std::vector<std::string>{"name:varchar", "pop:numeric", "founded:date", "geom:geometry", "style:varchar",
                                      "id:int4"}));
  // Read from the column's type (the geometry_columns view reads every table of the database
  // and fails when another test drops one meanwhile).
  EXPECT_EQ(Column(c, "SELECT postgis_typmod_srid(a.atttypmod)::text FROM pg_attribute a WHERE a.attrelid = "
                      "to_regclass(quote_ident('" + schema + "') || '.made') AND a.atttypid = 'geometry'::regtype"),
            (std::vector<std::string>{"4269"}));
  // The object column is indexed for window searches.
  EXPECT_EQ(Column(c, "SELECT count(*)::text FROM pg_index i JOIN pg_class x ON x.oid = i.indexrelid JOIN pg_am m "
                      "ON m.oid = x.relam WHERE i.indrelid = to_regclass(quote_ident('" + schema +
                      "') || '.made') AND m.amname = 'gist'"),
            (std::vector<std::string>{"1"}));
  // Then registered in the map catalog.
  ASSERT_TRUE(cvtest::ServerRun(server + "Create Map For \"" + schema + ".made\" Type ORA_SP \"geom\" "
                                "CoordSys Earth Projection 1, 74 ObjectType Region"));
  cv::MapCatalogEntry e;
  ASSERT_TRUE(cv::ReadMapCatalogEntry(c, schema, "made", &e));
  // ObjectType Region gives the mask 4, the same value that the number 13.2 stands for in the
  // first test.
  EXPECT_EQ(e.objectMask, 4);
  // The row would outlive the test's table, because the catalog lies outside the test's schema.
  cv::DeleteMapCatalogRow(c, schema, "made");
  // A Time column is refused and nothing is made.
  cv::ClearErrors();
  EXPECT_FALSE(cvtest::ServerRun(server + "Create Table \"" + schema + ".timed\" (t Time)"));
  EXPECT_TRUE(cv::HasError(4345));
  // The system tables are asked as well as the result, since a refusal that came after the CREATE
  // had been sent would leave a table behind.
  EXPECT_TRUE(Column(c, "SELECT table_name FROM information_schema.tables WHERE table_schema = '" + schema +
                            "' AND table_name = 'timed'")
                  .empty());
  cv::ClearErrors();
  cvtest::ServerRun(server + "Disconnect");
  // A server without spatial support refuses an object column.
  const int plain = cvtest::ServerConnect(cvtest::PostgresConnectionString(true));
  ASSERT_TRUE(plain);
  // The table has an ordinary column too, but the statement is refused as a whole and the object
  // column is not silently left out.
  EXPECT_FALSE(cvtest::ServerRun("Server " + std::to_string(plain) + " Create Table \"t\" (a Integer) ObjectColumn g"));
  EXPECT_TRUE(cv::HasError(1939));
  cv::ClearErrors();
  cvtest::ServerRun("Server " + std::to_string(plain) + " Disconnect");
  // SQLite keeps objects as object blobs.
  const std::string file = cvtest::FreshFolder("spatial_create") + "/made.db";
  const int lite = cvtest::ServerConnect(cvtest::SqliteConnectionString(file));
  ASSERT_TRUE(lite);
  ASSERT_TRUE(cvtest::ServerRun("Server " + std::to_string(lite) +
                                " Create Table \"shapes\" (name Char(10)) ObjectColumn obj KeyColumn id"));
  cv::DbmsConnection *l = cv::FindConnection(cv::GetDbmsLayer(), lite);
  // SQLite reports the types as they were declared, so this compares the words the statement was
  // built with. The order is the same as on PostgreSQL, with the key last, and there is no style
  // column because none was asked for.
  EXPECT_EQ(Column(l, "SELECT type FROM pragma_table_info('shapes') ORDER BY cid"),
            (std::vector<std::string>{"varchar(10)", "BLOB", "INTEGER"}));
  cvtest::ServerRun("Server " + std::to_string(lite) + " Disconnect");
}

}  // namespace spatial_map_catalog_test
}  // namespace
