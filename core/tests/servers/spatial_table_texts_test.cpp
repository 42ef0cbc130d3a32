// Texts of server tables holding objects: CREATE TABLE per dialect, the X/Y and key-code
// values of INSERT and UPDATE, and PostGIS geometry values; then those texts run: a
// PostGIS table made, a row inserted, updated and deleted with its object, and on SQLite an
// X/Y table with key codes and a table of object blobs written and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/object_record.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
#include "server_test_support.h"
#include "servers/spatial/object_blob.h"
#include "servers/spatial/server_geometry.h"
#include "servers/spatial/server_table_texts.h"
#include "servers/spatial/spatial_conditions.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace spatial_table_texts_test {

// Texts are first built and compared without a server, then the same builders feed statements that
// run on PostGIS and SQLite. An object goes through a builder into SQL text, `Exec` runs it, and
// `Rows` brings the stored values back as strings to be compared or parsed into objects again.
// Both helpers need a connection the test has opened, and tables must be created before rows go
// in. The coordinate system used to make an object must also be used to write and read it, because
// points are converted to integer coordinates through it.
cv::ObjectHandle Point(double x, double y, const cv::CoordSys &cs) {
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *r = nullptr;
  EXPECT_TRUE(cv::NewObject(&h, &r, cv::kObjPoint, 0));
  cv::DblPoint d{x, y};
  cv::IntPoint p;
  cv::CoordsToIntPoints(&d, &p, &cs, 1);
  cv::SetPointObject(r, &p, &cv::GetCurrentStyles()->symbol);
  return h;
}

TEST(SpatialTableTexts, CreateTableTextsPerDialect) {
  // Each entry gives name, type tag, width and decimals. Tag 18 comes out as the numbered primary
  // key of each dialect, and tag 99 has no type text, so only the column's name is written.
  const std::vector<cv::ServerColumnSpec> columns = {
      {"name", cv::kTagChar, 30, 0}, {"price", cv::kTagDecimal, 12, 2}, {"whole", cv::kTagDecimal, 12, 0},
      {"n", cv::kTagInteger, 0, 0},  {"obj", cv::kTagObject, 0, 0},     {"key", 18, 0, 0},
      {"memo", 99, 0, 0}};
  // A decimal with a fraction loses one from its width, so 12 with 2 decimals becomes
  // DECIMAL(11,2), while 12 without decimals stays 12. Schema and table are quoted, the column
  // names are not.
  EXPECT_EQ(cv::BuildSqlServerCreateTable("dbo", "Odd Name", columns, "\""),
            "create table \"dbo\".\"Odd Name\" (name VARCHAR(30),price DECIMAL(11,2),whole DECIMAL(12,0),n INT,"
            "obj ST_SPATIAL,key INT PRIMARY KEY IDENTITY,memo)");
  // Both decimals become DOUBLE here whatever their width, and so does the object column. The
  // quote character comes from the caller.
  EXPECT_EQ(cv::BuildAccessCreateTable("parcels", columns, "`"),
            "create table `parcels` (name VARCHAR(30),price DOUBLE,whole DOUBLE,n INTEGER,obj DOUBLE,"
            "key INTEGER PRIMARY KEY,memo)");
  // A table without columns still gives a well-formed pair of brackets, with no stray comma.
  EXPECT_EQ(cv::BuildAccessCreateTable("empty", {}, "`"), "create table `empty` ()");
  EXPECT_EQ(cv::AccessDropTableText("parcels", "`"), "drop table `parcels`");
  // A quote inside a name is doubled, so `a"b` becomes `"a""b"`. Column names are quoted too, and
  // the SRID goes into the geometry type.
  EXPECT_EQ(cv::BuildPostgisCreateTable("s", "a\"b", {{"id", 18, 0, 0}, {"g", cv::kTagObject, 0, 0}}, 4326),
            "CREATE TABLE \"s\".\"a\"\"b\" (\"id\" serial PRIMARY KEY, \"g\" geometry(Geometry, 4326))");
}

TEST(SpatialTableTexts, XYValuesWithAndWithoutKeyCodes) {
  cv::CoordSys cs{};
  cv::SetUnitNonEarthCoordSys(&cs);
  // The frame the key codes are worked out in; a search has to use the same one to find the rows.
  const cv::DblRect frame{0, 0, 100, 100};
  cv::ObjectHandle p = Point(30, 70, cs);
  std::string columns, values, set;
  // Columns and values come back as two lists in the same order, ready for an INSERT. Coordinates
  // are written as bare numbers with eight decimals, the key code as a quoted text.
  ASSERT_EQ(cv::BuildXYInsertValues("X", "Y", "CV_SQL_CVCODE", frame, "\"", p, &cs, &columns, &values), 1);
  EXPECT_EQ(columns, "\"X\", \"Y\", \"CV_SQL_CVCODE\"");
  EXPECT_EQ(values, "30.00000000, 70.00000000, 'AGFKFKFKFKFKFKFKF'");
  // A null object is not a failure: it gives a NULL for each coordinate, so the two lists still
  // match item for item.
  ASSERT_EQ(cv::BuildXYInsertValues("X", "Y", "", frame, "\"", nullptr, &cs, &columns, &values), 1);
  EXPECT_EQ(columns, "\"X\", \"Y\"");
  EXPECT_EQ(values, "NULL, NULL");
  ASSERT_EQ(cv::BuildXYUpdateSet("X", "Y", "K", frame, "\"", p, &cs, &set), 1);
  EXPECT_EQ(set, "\"X\"=30.00000000, \"Y\"=70.00000000, \"K\"='AGFKFKFKFKFKFKFKF'");
  // Clearing the object clears the key code along with the coordinates; otherwise the row would
  // keep the code of a point it no longer has.
  ASSERT_EQ(cv::BuildXYUpdateSet("X", "Y", "K", frame, "\"", nullptr, &cs, &set), 1);
  EXPECT_EQ(set, "\"X\"=NULL, \"Y\"=NULL, \"K\"=NULL");
  // A table of points refuses other objects.
  cv::ObjectHandle line = nullptr;
  cv::ObjectRecord *r = nullptr;
  // The line gets no coordinates, since its kind alone is enough for it to be refused.
  ASSERT_TRUE(cv::NewObject(&line, &r, cv::kObjLine, 0));
  cv::ClearErrors();
  EXPECT_EQ(cv::BuildXYInsertValues("X", "Y", "", frame, "\"", line, &cs, &columns, &values), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgPointTableObject));
  cv::ClearErrors();
  cv::FreeObject(&line);
  cv::FreeObject(&p);
}

// Reads a whole result as strings. A column that cannot be fetched and a null string both become
// an empty text, so callers cannot tell a NULL from an empty value. A query that does not run
// marks the test as failed and gives no rows.
std::vector<std::vector<std::string>> Rows(cv::DbmsConnection *c, const std::string &sql) {
  std::vector<std::vector<std::string>> out;
  cv::ServerStatement *s = cv::ServerExecute(c, sql.c_str());
  EXPECT_TRUE(s) << sql;
  if (!s) return out;
  const int columns = cv::ServerNumColumns(c, s);
  while (cv::ServerFetch(c, s, -1) && !cv::IsStatementAtEnd(s)) {
    std::vector<std::string> row;
    // Fetched columns are numbered from 1.
    for (int i = 1; i <= columns; ++i) {
      cv::Value v{};
      std::string text;
      if (cv::GetFetchedColumnValue(c, s, &v, i)) {
        if (v.tag == cv::kTagChar) {
          const char *p = cv::GetValueString(&v);
          // Assigning a null pointer to a string is undefined, so it is replaced by an empty text.
          text = p ? p : "";
        } else {
          // Starts empty so that it is a valid string even if nothing is written; its size is
          // passed along to bound the text.
          char buffer[64] = "";
          cv::ValueToText(&v, buffer, sizeof buffer, -1);
          text = buffer;
        }
      }
      // Freed only after the text has been copied into the row's own string.
      cv::FreeValue(&v);
      row.push_back(text);
    }
    out.push_back(row);
  }
  cv::ServerCloseStatement(c, s);
  return out;
}

// For statements whose result does not matter. It reports failure only through its return value,
// so callers have to check it.
bool Exec(cv::DbmsConnection *c, const std::string &sql) {
  cv::ServerStatement *s = cv::ServerExecute(c, sql.c_str());
  if (!s) return false;
  cv::ServerCloseStatement(c, s);
  return true;
}

TEST(SpatialTableTexts, PostgisRowsWithObjectsInsertedUpdatedDeleted) {
  const std::string schema = cvtest::ServerTestSchema();
  const int n = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  cv::DbmsConnection *c = n ? cv::FindConnection(cv::GetDbmsLayer(), n) : nullptr;
  ASSERT_TRUE(c);
  cv::CoordSys cs{};
  cv::SetDefaultLongLat(&cs);
  // The id is a serial column that the inserts leave out, so PostgreSQL numbers the rows and
  // ordering by id gives the order of insertion.
  ASSERT_TRUE(Exec(c, cv::BuildPostgisCreateTable(schema, "spatial_rows",
                                                  {{"id", 18, 0, 0}, {"name", cv::kTagChar, 20, 0},
                                                   {"geom", cv::kTagObject, 0, 0}},
                                                  4326)));
  ASSERT_TRUE(Exec(c, cv::PostgisSpatialIndexText(schema, "spatial_rows", "geom")));
  // Quoted the same way as in the CREATE TABLE text, so both name the same table whatever the
  // letter case of the schema.
  const std::string table = "\"" + schema + "\".\"spatial_rows\"";
  cv::ObjectHandle region = nullptr;
  ASSERT_EQ(cv::ParseGeometryText("POLYGON((-90 40,-89 40,-89 41,-90 40))", &cs, nullptr, &region), 1);
  std::string value;
  // The value is a complete SQL expression, so it is joined into the row's values without quotes
  // around it.
  ASSERT_EQ(cv::PostgisGeometryValue(region, &cs, 4326, &value), 1);
  ASSERT_TRUE(Exec(c, cv::InsertRowText(table, "\"name\", \"geom\"", "'one', " + value)));
  // No object succeeds as well and replaces the previous text with NULL, which can be used in the
  // INSERT in the same way.
  ASSERT_EQ(cv::PostgisGeometryValue(nullptr, &cs, 4326, &value), 1);
  EXPECT_EQ(value, "NULL");
  ASSERT_TRUE(Exec(c, cv::InsertRowText(table, "\"name\", \"geom\"", "'none', " + value)));
  // The cast to text makes the boolean arrive as `true`. The second row has no geometry, so its
  // text reads back empty.
  auto rows = Rows(c, "SELECT name, ST_AsText(geom), ST_IsValid(geom)::text FROM " + table + " ORDER BY id");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1], "POLYGON((-90 40,-89 40,-89 41,-90 40))");
  EXPECT_EQ(rows[0][2], "true");
  EXPECT_EQ(rows[1][1], "");
  // An update moves the object; what PostGIS answers reads as the object sent.
  cv::ObjectHandle moved = Point(-88.5, 40.25, cs);
  ASSERT_EQ(cv::PostgisGeometryValue(moved, &cs, 4326, &value), 1);
  // The condition picks the row that was stored without an object, so this also covers giving an
  // object to a row that had none.
  ASSERT_TRUE(Exec(c, cv::UpdateRowText(table, "\"geom\" = " + value, "\"name\" = 'none'")));
  rows = Rows(c, "SELECT encode(ST_AsEWKB(geom), 'hex') FROM " + table + " WHERE name = 'none'");
  ASSERT_EQ(rows.size(), 1u);
  cv::ObjectHandle back = nullptr;
  ASSERT_EQ(cv::HexWkbToObject(rows[0][0].c_str(), &cs, nullptr, &back, 0), 1);
  // An assertion rather than an expectation: the point's coordinates may only be read once the
  // type is known to be a point.
  ASSERT_EQ(back->type, cv::kObjPoint);
  // Compared as stored integers without a tolerance, so the way to the server and back must not
  // shift the point by even one unit.
  EXPECT_EQ(back->u.point.x, moved->u.point.x);
  EXPECT_EQ(back->u.point.y, moved->u.point.y);
  cv::FreeObject(&back);
  ASSERT_TRUE(Exec(c, cv::DeleteRowText(table, "\"name\" = 'one'")));
  // Two rows went in and one was deleted, so one is left.
  EXPECT_EQ(Rows(c, "SELECT count(*)::text FROM " + table)[0][0], "1");
  cv::FreeObject(&moved);
  cv::FreeObject(&region);
  cvtest::ServerRun("Server " + std::to_string(n) + " Disconnect");
}

TEST(SpatialTableTexts, SqliteXYAndObjectBlobTables) {
  // A fresh folder gives an empty database, so the CREATE TABLE statements meet no tables from an
  // earlier run.
  const std::string file = cvtest::FreshFolder("spatial_sqlite") + "/spatial.db";
  const int n = cvtest::ServerConnect(cvtest::SqliteConnectionString(file));
  cv::DbmsConnection *c = n ? cv::FindConnection(cv::GetDbmsLayer(), n) : nullptr;
  ASSERT_TRUE(c);
  cv::CoordSys cs{};
  cv::SetUnitNonEarthCoordSys(&cs);
  const cv::DblRect frame{0, 0, 100, 100};
  // X/Y with key codes: points written, then found by a rectangle through their codes.
  ASSERT_TRUE(Exec(c, "CREATE TABLE pts (id INTEGER PRIMARY KEY, \"X\" REAL, \"Y\" REAL, \"K\" VARCHAR(18))"));
  for (int i = 0; i < 100; ++i) {
    // Integer division and remainder lay the points on a ten by ten grid from 5 to 95. For `i` =
    // 37 the point is at 75 across (7 * 10 + 5) and 35 up (3 * 10 + 5).
    cv::ObjectHandle p = Point(i % 10 * 10 + 5, i / 10 * 10 + 5, cs);
    std::string columns, values;
    ASSERT_EQ(cv::BuildXYInsertValues("X", "Y", "K", frame, "\"", p, &cs, &columns, &values), 1);
    ASSERT_TRUE(Exec(c, cv::InsertRowText("pts", columns, values)));
    cv::FreeObject(&p);
  }
  cv::SpatialSearchTable t;
  t.dialect = cv::kDialectXYKey;
  t.xColumn = "X";
  t.yColumn = "Y";
  t.keyColumn = "K";
  // Must be the frame the codes were written with; with another one the search would look for
  // codes the rows do not carry.
  t.keyExtent = frame;
  t.cs = &cs;
  std::string query;
  // The rectangle's edges fall midway between grid points, so the count does not depend on how a
  // point exactly on an edge is treated.
  ASSERT_EQ(cv::ComposeSpatialQuery(t, {}, "SELECT count(*) FROM pts", "obj within RECT(10,60,40,90)", &query), 1);
  // Points at 15, 25 and 35 across, 65, 75 and 85 up.
  EXPECT_EQ(Rows(c, query)[0][0], "9");
  // A rectangle as large as the frame must find every point, which shows that the key codes drop
  // none.
  ASSERT_EQ(cv::ComposeSpatialQuery(t, {}, "SELECT count(*) FROM pts", "obj within RECT(0,0,100,100)", &query), 1);
  EXPECT_EQ(Rows(c, query)[0][0], "100");

  // Object blobs in a BLOB column, read back whole.
  ASSERT_TRUE(Exec(c, "CREATE TABLE shapes (id INTEGER PRIMARY KEY, g BLOB)"));
  const char *texts[] = {"POLYGON((0 0,10 0,10 10,0 0),(2 1,8 1,8 7,2 1))", "LINESTRING(1 1,5 9,9 1)",
                         "MULTIPOINT((1 2),(3 4))", "POINT(7 7)"};
  for (const char *text : texts) {
    std::vector<std::uint8_t> blob;
    ASSERT_EQ(cv::ParseGeometryToObjectBlob(text, &cs, &blob), 1);
    // `X'...'` is SQLite's literal for a blob, so the bytes are stored as they are and not as
    // text.
    ASSERT_TRUE(Exec(c, "INSERT INTO shapes (g) VALUES (X'" + cv::BytesToHex(blob) + "')"));
  }
  // SQLite numbers the rows in the order they were inserted, so with this ordering row `i` belongs
  // to `texts[i]`. The hex form lets the blob travel through `Rows` as a string.
  const auto rows = Rows(c, "SELECT hex(g) FROM shapes ORDER BY id");
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::vector<std::uint8_t> blob;
    ASSERT_TRUE(cv::HexToBytes(rows[i][0].c_str(), &blob));
    cv::ObjectHandle o = nullptr;
    ASSERT_EQ(cv::BlobToObject(blob.data(), blob.size(), nullptr, &cs, &o, 1), 1);
    std::string wkt;
    cv::ObjectToWkt(o, &cs, &wkt);
    cv::ObjectHandle direct = nullptr;
    // The expected text comes from parsing the same source directly and writing it with the same
    // function. Any change the parser or writer makes is then on both sides, and a difference
    // points to the blob.
    ASSERT_EQ(cv::ParseGeometryText(texts[i], &cs, nullptr, &direct), 1);
    std::string expected;
    cv::ObjectToWkt(direct, &cs, &expected);
    EXPECT_EQ(wkt, expected) << texts[i];
    cv::FreeObject(&direct);
    cv::FreeObject(&o);
  }
  cvtest::ServerRun("Server " + std::to_string(n) + " Disconnect");
}

}  // namespace spatial_table_texts_test
}  // namespace
