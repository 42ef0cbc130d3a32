// Objects of live server tables: a table described by the server's map catalog opens with
// objects read from its rows (a PostGIS geometry column, object blobs and X/Y columns on
// SQLite), equal to the objects they were made from; a search reads only the rows of
// its rectangle, with a condition the server's spatial index serves; Map From draws the
// live table as the native table is drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "tables/rows/object_store.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "render/style_clause.h"
#include "servers/live_remote_source.h"
#include "servers/spatial/live_objects.h"
#include "servers/spatial/object_blob.h"
#include "servers/spatial/server_geometry.h"
#include "tables/table_record.h"
#include "fixture_tables.h"
#include "test_support.h"

namespace {

namespace server_live_objects_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

cv::TableStorage *Storage(const char *name) {
  cv::TableRecord *t = cv::FindTable(name);
  return t && t->memberCount > 0 ? t->members[0] : nullptr;
}

// Where two sets of objects differ, briefly (rows only on one side, rows whose objects differ).
std::string Difference(const std::map<int, std::string> &a, const std::map<int, std::string> &b) {
  std::string out;
  for (const auto &[row, text] : a) {
    auto it = b.find(row);
    if (it == b.end()) out += " only-left:" + std::to_string(row);
    else if (it->second != text) out += " differs:" + std::to_string(row) + " " + text.substr(0, 200) + " / " + it->second.substr(0, 200);
  }
  for (const auto &[row, text] : b)
    if (!a.count(row)) out += " only-right:" + std::to_string(row);
  return out.substr(0, 2000);
}

// A live table's objects by their rows' keys (rows are numbered in the order their keys
// were first met, which a search may change).
std::map<int, std::string> ByKey(const char *name, const std::map<int, std::string> &byRow) {
  std::map<int, std::string> out;
  cv::LiveSource *live = cv::GetLiveSource(Storage(name));
  for (const auto &[row, text] : byRow) {
    cv::Value key{};
    double k = 0;
    if (cv::LiveRowKey(live, row, &key) && cv::ValueToDouble(&key, &k)) out[static_cast<int>(k)] = text;
    else out[-row] = text;
    cv::FreeValue(&key);
  }
  return out;
}

std::string ReadWhole(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string Errors() { return ::testing::PrintToString(cvtest::TakeServerErrors()); }

// Each row's object as text, by row number (WKT in the table's coordinate system), read
// through the row cursor as every reader of objects reads them: a search of the window
// (search true), or every object whose bounds meet the window (search false).
std::map<int, std::string> ObjectsByRow(const char *name, const cv::DblRect *window = nullptr, bool search = true) {
  std::map<int, std::string> out;
  cv::TableRecord *t = cv::FindTable(name);
  EXPECT_TRUE(t) << name;
  if (!t) return out;
  cv::CoordSys cs{};
  EXPECT_TRUE(cv::GetTableCoordSys(t, &cs));
  // The window in the table's own grid.
  cv::IntRect rect{0, 0, 0, 0};
  if (window) cv::CoordsToIntRect(window, &rect, &cs);
  cv::RowCursor cursor;
  EXPECT_TRUE(window && search ? cv::RowCursorOpenSearch(&cursor, t, &rect) : cv::RowCursorOpen(&cursor, t))
      << Errors();
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  EXPECT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
  while (cv::RowCursorNext(&cursor, 1, o)) {
    cv::DblRect bounds{0, 0, 0, 0};
    cv::IntRectToCoords(&o->mbr, &bounds, &cs);
    if (window && !search &&
        (bounds.x2 < window->x1 || bounds.x1 > window->x2 || bounds.y2 < window->y1 || bounds.y1 > window->y2))
      continue;
    std::string wkt;
    cv::ObjectToWkt(o, &cs, &wkt);
    out[static_cast<int>(o->rowId)] = wkt;
  }
  cv::FreeObject(&h);
  cv::RowCursorClose(&cursor);
  return out;
}

class ServerLiveObjects : public ::testing::Test {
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
    c_ = cv::FindConnection(cv::GetDbmsLayer(), c);
  }
  bool Sql(const std::string &sql) {
    cv::ServerStatement *s = cv::ServerExecute(c_, sql.c_str());
    if (!s) return false;
    cv::ServerCloseStatement(c_, s);
    return true;
  }
  std::vector<std::string> Column(const std::string &sql) {
    std::vector<std::string> out;
    cv::ServerStatement *s = cv::ServerExecute(c_, sql.c_str());
    EXPECT_TRUE(s) << sql << Errors();
    if (!s) return out;
    while (cv::ServerFetch(c_, s, -1) && !cv::IsStatementAtEnd(s)) {
      cv::Value v{};
      std::string text;
      if (cv::GetFetchedColumnValue(c_, s, &v, 1) && v.tag == cv::kTagChar) text = cv::GetValueString(&v);
      cv::FreeValue(&v);
      out.push_back(text);
    }
    cv::ServerCloseStatement(c_, s);
    return out;
  }
  // The fixture's objects (row number: key) into a new server table with `value` making the
  // column's value of an object; the native objects as text by row.
  std::map<int, std::string> Load(const std::string &fixture, const std::string &table, const std::string &create,
                                  std::string (*value)(const cv::ObjectRecord *, const cv::CoordSys *)) {
    std::map<int, std::string> sent;
    EXPECT_TRUE(Sql(create)) << create << Errors();
    EXPECT_TRUE(ServerRun("Open Table \"" + cvtest::FixturePath(fixture) + "\" As native")) << Errors();
    cv::TableRecord *t = cv::FindTable("native");
    if (!t) return sent;
    cv::CoordSys cs{};
    EXPECT_TRUE(cv::GetTableCoordSys(t, &cs));
    cv::RowCursor cursor;
    EXPECT_TRUE(cv::RowCursorOpen(&cursor, t));
    const std::int32_t rows = cv::GetTableRowCount(t);
    std::string insert;
    for (std::int32_t row = 1; row <= rows; ++row) {
      cv::ObjectHandle h = nullptr;
      cv::ObjectRecord *o = nullptr;
      EXPECT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
      if (cv::RowCursorReadRow(&cursor, static_cast<std::uint32_t>(row), 1, o) == 1) {
        cv::ObjectToWkt(o, &cs, &sent[row]);
        insert += std::string(insert.empty() ? "" : ",") + "(" + std::to_string(row) + ", 'r" + std::to_string(row) +
                  "', " + value(o, &cs) + ")";
      }
      cv::FreeObject(&h);
      if (!insert.empty() && (insert.size() > 200000 || row == rows)) {
        EXPECT_TRUE(Sql("INSERT INTO " + table + " VALUES " + insert)) << Errors();
        insert.clear();
      }
    }
    cv::RowCursorClose(&cursor);
    return sent;
  }
  std::string n_;
  cv::DbmsConnection *c_ = nullptr;
};

std::string PostgisValue(const cv::ObjectRecord *o, const cv::CoordSys *cs) {
  std::vector<std::uint8_t> wkb;
  if (!cv::ObjectToWkb(o, cs, 4326, &wkb)) return "NULL";
  return "'" + cv::BytesToHex(wkb) + "'::geometry";
}

std::string BlobValue(const cv::ObjectRecord *o, const cv::CoordSys *cs) {
  std::vector<std::uint8_t> blob;
  if (!cv::ObjectToBlob(o, cs, &blob)) return "NULL";
  return "X'" + cv::BytesToHex(blob) + "'";
}

TEST_F(ServerLiveObjects, PostgisLiveTableReadsEveryObjectAndSearchesWithTheIndex) {
  Connect(cvtest::PostgresConnectionString());
  const std::string schema = cvtest::ServerTestSchema();
  const std::string table = schema + ".live_counties";
  Sql("DROP TABLE IF EXISTS " + table);
  const std::map<int, std::string> native =
      Load("us/counties.tab", table, "CREATE TABLE " + table + " (k integer PRIMARY KEY, name varchar(20), g geometry)",
           PostgisValue);
  ASSERT_GT(native.size(), 3000u);
  ASSERT_TRUE(Sql("CREATE INDEX ON " + table + " USING GIST (g)"));
  ASSERT_TRUE(Sql("ANALYZE " + table));
  ServerRun("Server " + n_ + " Create Map For \"" + table + "\" Type ORA_SP \"g\" CoordSys Earth Projection 1, 104 "
            "ObjectType Region MapBounds Values (-180, -90) (180, 90) RegionStyle Pen (1, 2, 0) Brush (2, 16776960, 16777215)");
  const std::string tab = cvtest::FreshFolder("live-objects-pg") + "/counties.tab";
  ASSERT_TRUE(ServerRun("Register Table \"" + table + "\" Type ODBC Table \"SELECT k, name FROM " + table +
                        "\" Connection Handle " + n_ + " Into \"" + tab + "\""))
      << Errors();
  ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As live")) << Errors();
  cv::TableStorage *s = Storage("live");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->objects.kind, cv::kStoreRemote);

  // One row's object, read on its own, is the object sent.
  {
    cv::TableRecord *t = cv::FindTable("live");
    cv::RowCursor cursor;
    ASSERT_TRUE(cv::RowCursorOpen(&cursor, t));
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    ASSERT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
    cv::CoordSys cs{};
    ASSERT_TRUE(cv::GetTableCoordSys(t, &cs));
    for (int row : {1, 77, 2000}) {
      ASSERT_EQ(cv::RowCursorReadRow(&cursor, static_cast<std::uint32_t>(row), 1, o), 1) << row << Errors();
      std::string wkt;
      cv::ObjectToWkt(o, &cs, &wkt);
      EXPECT_EQ(wkt, native.at(row)) << "row " << row;
    }
    cv::FreeObject(&h);
    cv::RowCursorClose(&cursor);
  }
  // The objects take the catalog's default styles.
  ASSERT_TRUE(ServerRun("Fetch First From live"));
  EXPECT_EQ(ServerEval("StyleAttr(ObjectInfo(live.obj, 3), 2)"), "16776960");
  EXPECT_EQ(ServerEval("StyleAttr(ObjectInfo(live.obj, 3), 1)"), "2");
  const cv::LiveFetchCounts before = cv::GetLiveFetchCounts(s);
  // A window over a few states of the west: only its rows cross the connection, and
  // they are the rows whose objects' bounds meet it in the native table.
  const cv::DblRect window{-112.0, 39.0, -108.0, 42.0};
  const std::map<int, std::string> live = ByKey("live", ObjectsByRow("live", &window));
  const std::map<int, std::string> expected = ObjectsByRow("native", &window, false);
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(live == expected) << Difference(live, expected);
  const cv::LiveFetchCounts after = cv::GetLiveFetchCounts(s);
  EXPECT_EQ(after.rowsRead - before.rowsRead, static_cast<std::int64_t>(expected.size()));
  // The same window again reads nothing.
  EXPECT_TRUE(ByKey("live", ObjectsByRow("live", &window)) == expected);
  EXPECT_EQ(cv::GetLiveFetchCounts(s).rowStatements, after.rowStatements);

  // The condition sent is one the column's spatial index serves: with sequential scans
  // ruled out the plan still finds the rows through the index.
  cv::LiveGeometry g;
  g.storage = cv::kLiveGeometryPostgis;
  g.column = "g";
  const std::string condition = cv::LiveRectangleCondition(g, window);
  ASSERT_TRUE(Sql("SET enable_seqscan = off"));
  std::string plan;
  for (const std::string &line : Column("EXPLAIN SELECT k FROM " + table + " WHERE " + condition)) plan += line + "\n";
  EXPECT_NE(plan.find("Index"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << plan;
  Sql("RESET enable_seqscan");

  // Drawn in a map window, the live table is the picture the native table makes, with
  // the same styles; the map of the live table reads the rows of its view only.
  const std::string pictures = cvtest::FreshFolder("live-objects-pictures");
  std::int64_t drawn = 0;
  for (const char *name : {"live", "native"}) {
    ASSERT_TRUE(ServerRun(std::string("Map From ") + name)) << name << Errors();
    const cv::LiveFetchCounts beforeView = cv::GetLiveFetchCounts(s);
    ASSERT_TRUE(ServerRun("Set Map Center (-110, 40.5) Zoom 600 Units \"km\"")) << Errors();
    ASSERT_TRUE(ServerRun("Set Map Layer 1 Display Global Global Pen (1, 2, 0) Global Brush (2, 16776960, 16777215)"))
        << Errors();
    ASSERT_TRUE(ServerRun("Save Window FrontWindow() As \"" + pictures + "/" + name +
                          ".png\" Type \"PNG\" Width 4 Units \"in\" Height 3 Units \"in\""))
        << Errors();
    if (std::string(name) == "live") drawn = cv::GetLiveFetchCounts(s).rowsRead - beforeView.rowsRead;
    ASSERT_TRUE(ServerRun("Close Window FrontWindow()"));
  }
  // The picture needed rows, but only those of the window (a few hundred of the 3,000).
  EXPECT_GT(drawn, 50);
  EXPECT_LT(drawn, 1500);
  const std::string livePicture = ReadWhole(pictures + "/live.png"), nativePicture = ReadWhole(pictures + "/native.png");
  ASSERT_GT(livePicture.size(), 1000u);
  EXPECT_TRUE(livePicture == nativePicture) << "the pictures differ; they are in " << pictures;

  // A whole scan gives every object, the same as the native table's.
  const std::map<int, std::string> all = ByKey("live", ObjectsByRow("live"));
  EXPECT_TRUE(all == native) << Difference(all, native);
  ServerRun("Close All");
  EXPECT_TRUE(Sql("DROP TABLE " + table));
}

TEST_F(ServerLiveObjects, SqliteBlobAndXYTablesGiveTheirObjects) {
  const std::string folder = cvtest::FreshFolder("live-objects-sqlite");
  Connect(cvtest::SqliteConnectionString(folder + "/live.db"));
  const std::map<int, std::string> native = Load(
      "world/countries.tab", "blobs", "CREATE TABLE blobs (k integer PRIMARY KEY, name varchar(20), obj blob)", BlobValue);
  ASSERT_GT(native.size(), 100u);
  ASSERT_TRUE(ServerRun("Server " + n_ + " Create Map For \"blobs\" Type SQS \"obj\" CoordSys Earth Projection 1, 104 "
                        "ObjectType Region MapBounds Values (-180, -90) (180, 90)"))
      << Errors();
  ASSERT_TRUE(Sql("CREATE TABLE pts (k integer PRIMARY KEY, name varchar(20), x float, y float)"));
  ASSERT_TRUE(Sql("INSERT INTO pts VALUES (1, 'a', 2.5, 48.75), (2, 'b', NULL, 3), (3, 'c', -70.25, -33.5)"));
  ASSERT_TRUE(ServerRun("Server " + n_ + " Create Map For \"pts\" Type XYINDEX (\"x\", \"y\") CoordSys Earth "
                        "Projection 1, 104 MapBounds Values (-180, -90) (180, 90) Symbol (35, 255, 12)"))
      << Errors();
  ServerRun("Close Table native");

  ASSERT_TRUE(ServerRun("Register Table \"blobs\" Type ODBC Table \"SELECT k, name FROM blobs\" Connection Handle " + n_ +
                        " Into \"" + folder + "/blobs.tab\""))
      << Errors();
  ASSERT_TRUE(ServerRun("Open Table \"" + folder + "/blobs.tab\" As live")) << Errors();
  const std::map<int, std::string> all = ByKey("live", ObjectsByRow("live"));
  EXPECT_TRUE(all == native) << Difference(all, native);

  ASSERT_TRUE(ServerRun("Register Table \"pts\" Type ODBC Table \"SELECT k, name FROM pts\" Connection Handle " + n_ +
                        " Into \"" + folder + "/pts.tab\""))
      << Errors();
  ASSERT_TRUE(ServerRun("Open Table \"" + folder + "/pts.tab\" As pts")) << Errors();
  // The row with a NULL coordinate has no object; the others are their points, and a
  // search finds the one in its rectangle.
  const std::map<int, std::string> points = ObjectsByRow("pts");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points.count(2), 0u);
  EXPECT_NE(points.at(1).find("POINT"), std::string::npos) << points.at(1);
  EXPECT_EQ(ServerEval("CentroidX(pts.obj)"), "2.5");
  const cv::DblRect south{-80, -40, -60, -20};
  const std::map<int, std::string> found = ObjectsByRow("pts", &south);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.begin()->first, 3);
}

TEST_F(ServerLiveObjects, CatalogStylesReadBackForEachObjectKind) {
  struct Case {
    const char *text;
    int brushPattern, borderWidth, lineWidth, symbolShape;
  } cases[] = {
      {"Pen (3, 2, 255) Brush (5, 65280, 16777215)", 5, 3, -1, -1},
      {"Pen (4, 2, 255)", -1, -1, 4, -1},
      {"Symbol (40, 255, 12)", -1, -1, -1, 40},
      {"Symbol (41, 0, 9) Pen (2, 2, 0) Pen (6, 2, 0) Brush (8, 0, 16777215)", 8, 6, 2, 41},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    cv::StyleSet styles = cv::InitialStyles();
    const cv::StyleSet initial = styles;
    cv::ParseCatalogStyles(c.text, &styles);
    EXPECT_EQ(styles.brush.pattern, c.brushPattern < 0 ? initial.brush.pattern : c.brushPattern);
    EXPECT_EQ(styles.borderPen.lineWidth, c.borderWidth < 0 ? initial.borderPen.lineWidth : c.borderWidth);
    EXPECT_EQ(styles.linePen.lineWidth, c.lineWidth < 0 ? initial.linePen.lineWidth : c.lineWidth);
    EXPECT_EQ(styles.symbol.code, c.symbolShape < 0 ? initial.symbol.code : c.symbolShape);
  }
}

// A Select Into that fails on such a row leaves no result behind: a name that was free
// stays free, and a result of that name made before keeps the rows it had.
TEST_F(ServerLiveObjects, ASelectFailedOnAnUnreadableGeometryLeavesNoPartialResult) {
  Connect(cvtest::PostgresConnectionString());
  const std::string table = cvtest::ServerTestSchema() + ".live_curves_into";
  Sql("DROP TABLE IF EXISTS " + table);
  ASSERT_TRUE(Sql("CREATE TABLE " + table + " (k integer PRIMARY KEY, name varchar(20), g geometry)"));
  ASSERT_TRUE(Sql("INSERT INTO " + table + " VALUES (1, 'p', 'SRID=4326;POINT(1 2)'), "
                  "(2, 'q', 'SRID=4326;POINT(3 4)'), (3, 'c', 'SRID=4326;CIRCULARSTRING(0 0,1 1,2 0)'), "
                  "(4, 'r', 'SRID=4326;POINT(5 6)')"));
  ASSERT_TRUE(ServerRun("Server " + n_ + " Create Map For \"" + table +
                        "\" Type ORA_SP \"g\" CoordSys Earth Projection 1, 104 ObjectType All"))
      << Errors();
  const std::string tab = cvtest::FreshFolder("live-curves-into") + "/curves.tab";
  ASSERT_TRUE(ServerRun("Register Table \"" + table + "\" Type ODBC Table \"" + table + "\" Connection Handle " + n_ +
                        " Into \"" + tab + "\""))
      << Errors();
  ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As curves")) << Errors();
  ASSERT_TRUE(ServerRun("Select k From curves Where k = 4 Into kept")) << Errors();
  const struct {
    const char *select;
    const char *into;
    const char *rows;  // TableInfo(into, 8) after, "<error>" for no table
  } cases[] = {
      {"Select k From curves Where obj", "fresh", "<error>"},
      {"Select k From curves Where obj Order By k Desc", "fresh", "<error>"},
      {"Select k From curves Where obj", "kept", "1"},
      {"Select k, Count(*) From curves Where obj Group By k", "kept", "1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.select) + " Into " + c.into);
    cv::ClearErrors();
    EXPECT_FALSE(ServerRun(std::string(c.select) + " Into " + c.into));
    cv::ClearErrors();
    EXPECT_EQ(ServerEval(std::string("TableInfo(") + c.into + ", 8)"), c.rows);
    cv::ClearErrors();
  }
  EXPECT_EQ(ServerEval("kept.k"), "4");
  ServerRun("Close All");
  Sql("DROP TABLE IF EXISTS " + table);
}

// A map of a live table with rows whose geometry no object can hold draws every other
// row, as a table without those rows is drawn, and says once that it left them out.
TEST_F(ServerLiveObjects, AMapDrawsTheRowsAroundAnUnreadableGeometry) {
  Connect(cvtest::PostgresConnectionString());
  const std::string folder = cvtest::FreshFolder("live-curves-map");
  const char *points = "(1, 'p', 'SRID=4326;POINT(1 2)'), (2, 'q', 'SRID=4326;LINESTRING(0 0,6 6)'), "
                       "(4, 'r', 'SRID=4326;POLYGON((4 4,6 4,6 6,4 4))')";
  for (const char *name : {"curvesmap", "plainmap"}) {
    const std::string table = cvtest::ServerTestSchema() + "." + name;
    Sql("DROP TABLE IF EXISTS " + table);
    ASSERT_TRUE(Sql("CREATE TABLE " + table + " (k integer PRIMARY KEY, name varchar(20), g geometry)"));
    ASSERT_TRUE(Sql("INSERT INTO " + table + " VALUES " + points));
    if (std::string(name) == "curvesmap") {
      ASSERT_TRUE(Sql("INSERT INTO " + table + " VALUES (3, 'c', 'SRID=4326;CIRCULARSTRING(0 0,1 1,2 0)'), "
                      "(5, 'd', 'SRID=4326;CURVEPOLYGON(CIRCULARSTRING(1 1,2 2,3 1,2 0,1 1))')"));
    }
    ASSERT_TRUE(ServerRun("Server " + n_ + " Create Map For \"" + table +
                          "\" Type ORA_SP \"g\" CoordSys Earth Projection 1, 104 ObjectType All"))
        << Errors();
    const std::string tab = folder + "/" + name + ".tab";
    ASSERT_TRUE(ServerRun("Register Table \"" + table + "\" Type ODBC Table \"" + table + "\" Connection Handle " +
                          n_ + " Into \"" + tab + "\""))
        << Errors();
    ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As " + name)) << Errors();
  }
  for (const char *name : {"curvesmap", "plainmap"}) {
    SCOPED_TRACE(name);
    cv::ClearErrors();
    const std::string statements[] = {
        std::string("Map From ") + name,
        "Set Map Center (3, 3) Zoom 1500 Units \"km\"",
        "Set Map Layer 1 Display Global Global Pen (2, 2, 255) Global Brush (2, 16776960, 16777215) "
        "Global Symbol (34, 255, 12)",
        "Save Window FrontWindow() As \"" + folder + "/" + name + ".png\" Type \"PNG\" Width 3 Units \"in\" Height 3 Units \"in\"",
        "Set Map Zoom 1600 Units \"km\"",
        "Save Window FrontWindow() As \"" + folder + "/" + name + "2.png\" Type \"PNG\" Width 3 Units \"in\" Height 3 Units \"in\"",
    };
    std::vector<unsigned> told;
    for (const std::string &statement : statements) {
      EXPECT_TRUE(ServerRun(statement)) << statement;
      for (unsigned id : cvtest::TakeServerErrors()) told.push_back(id);
      cv::ClearErrors();
    }
    // Told once, as a warning, however many rows and draws met it.
    EXPECT_EQ(told, std::string(name) == "curvesmap" ? std::vector<unsigned>{46715} : std::vector<unsigned>{});
    ASSERT_TRUE(ServerRun("Close Window FrontWindow()"));
  }
  for (const char *picture : {"", "2"}) {
    const std::string curves = ReadWhole(folder + "/curvesmap" + picture + ".png");
    const std::string plain = ReadWhole(folder + "/plainmap" + picture + ".png");
    ASSERT_GT(plain.size(), 1000u);
    EXPECT_TRUE(curves == plain) << "the pictures differ; they are in " << folder;
  }
  ServerRun("Close All");
  Sql("DROP TABLE IF EXISTS " + cvtest::ServerTestSchema() + ".curvesmap");
  Sql("DROP TABLE IF EXISTS " + cvtest::ServerTestSchema() + ".plainmap");
}

}  // namespace server_live_objects_test
}  // namespace

namespace {
namespace server_live_objects_test {

// The object of one row as text, read as every reader reads it (edits included).
std::string RowObject(const char *name, int row) {
  cv::TableRecord *t = cv::FindTable(name);
  cv::CoordSys cs{};
  if (!t || !cv::GetTableCoordSys(t, &cs)) return "<no table>";
  cv::RowCursor cursor;
  if (!cv::RowCursorOpen(&cursor, t)) return "<no cursor>";
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  std::string wkt = "<none>";
  if (cv::NewObject(&h, &o, cv::kObjPoint, 0) && cv::RowCursorReadRow(&cursor, static_cast<std::uint32_t>(row), 1, o) == 1)
    cv::ObjectToWkt(o, &cs, &wkt);
  cv::FreeObject(&h);
  cv::RowCursorClose(&cursor);
  return wkt;
}

TEST_F(ServerLiveObjects, TablesCopiedToTheServerKeepTheirObjectsAndEditedObjectsAreSaved) {
  struct Server {
    const char *what;
    bool postgres;
  } servers[] = {{"PostgreSQL", true}, {"SQLite", false}};
  for (const Server &server : servers) {
    SCOPED_TRACE(server.what);
    const std::string folder = cvtest::FreshFolder(server.postgres ? "copy-objects-pg" : "copy-objects-sqlite");
    Connect(server.postgres ? cvtest::PostgresConnectionString() : cvtest::SqliteConnectionString(folder + "/c.db"));
    const std::string table = server.postgres ? cvtest::ServerTestSchema() + ".copied_states" : "copied_states";
    Sql("DROP TABLE IF EXISTS " + table);
    ASSERT_TRUE(ServerRun("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\" As native")) << Errors();
    const std::map<int, std::string> native = ObjectsByRow("native");
    ASSERT_GT(native.size(), 40u);
    ASSERT_TRUE(ServerRun("Commit Table native As \"" + folder + "/linked.tab\" Type ODBC Connection " + n_ +
                          " Table \"" + table + "\""))
        << Errors();
    // The server table is mappable now: opened live, its objects are the native ones
    // (SF_MEMBER numbers the rows in the order they were copied).
    ASSERT_TRUE(ServerRun("Register Table \"" + table + "\" Type ODBC Table \"SELECT \"\"SF_MEMBER\"\", name FROM " +
                          table + "\" Connection Handle " + n_ + " Into \"" + folder + "/live.tab\""))
        << Errors();
    ASSERT_TRUE(ServerRun("Open Table \"" + folder + "/live.tab\" As live")) << Errors();
    const std::map<int, std::string> live = ByKey("live", ObjectsByRow("live"));
    EXPECT_TRUE(live == native) << Difference(live, native);

    // An object changed, one added with its row, one row deleted: the commit sends the
    // geometry, and the server then holds what this program has.
    ASSERT_TRUE(ServerRun("Update live Set obj = CreateCircle(-100, 40, 50) Where RowID = 2")) << Errors();
    ASSERT_TRUE(ServerRun("Insert Into live (name, obj) Values (\"Nowhere\", CreateCircle(-90, 35, 20))"))
        << Errors();
    ASSERT_TRUE(ServerRun("Delete From live Where RowID = 3")) << Errors();
    const std::string changed = RowObject("live", 2);
    const int added = std::stoi(ServerEval("TableInfo(live, 8)"));
    const std::string inserted = RowObject("live", added);
    ASSERT_NE(changed.find("POLYGON"), std::string::npos) << changed;
    ASSERT_NE(inserted.find("POLYGON"), std::string::npos) << inserted;
    ASSERT_TRUE(ServerRun("Commit Table live")) << Errors();
    EXPECT_EQ(RowObject("live", 2), changed);
    EXPECT_EQ(RowObject("live", added), inserted);
    EXPECT_EQ(RowObject("live", 3), "<none>");
    // What another client reads from the server.
    const std::vector<std::string> names = Column("SELECT name FROM " + table + " ORDER BY \"SF_MEMBER\"");
    EXPECT_EQ(names.size(), native.size());
    if (server.postgres) {
      // What ogr2ogr reads back from the server after the same copy and edits (the
      // committed reference made by scripts/make_live_objects_reference.sh) is, row for
      // row, the objects this program holds.
      const auto reference = cvtest::ReadCsvRows(std::string(CV_SOURCE_DIR) +
                                                 "/core/tests/servers/data/live_saved_states.csv");
      ASSERT_GT(reference.size(), 1u);
      cv::CoordSys cs{};
      ASSERT_TRUE(cv::GetTableCoordSys(cv::FindTable("live"), &cs));
      const std::map<int, std::string> saved = ByKey("live", ObjectsByRow("live"));
      std::map<int, std::string> theirs;
      for (std::size_t i = 1; i < reference.size(); ++i) {
        cv::ObjectHandle h = nullptr;
        ASSERT_EQ(cv::ParseGeometryText(reference[i][0].c_str(), &cs, nullptr, &h), 1) << "row " << i;
        cv::ObjectToWkt(h, &cs, &theirs[std::atoi(reference[i][1].c_str())]);
        cv::FreeObject(&h);
      }
      EXPECT_TRUE(saved == theirs) << Difference(saved, theirs);
      const std::vector<std::string> area =
          Column("SELECT round(ST_Area(geom)::numeric, 3)::text FROM " + table + " WHERE name = 'Nowhere'");
      ASSERT_EQ(area.size(), 1u);
      EXPECT_GT(std::atof(area[0].c_str()), 0.0);
    }
    ServerRun("Close All");
    EXPECT_TRUE(Sql("DROP TABLE " + table));
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
}

// A row whose geometry no object can hold (a circular string) fails a search that reads it
// with that reason alone: nothing claims the memory ran out.
TEST_F(ServerLiveObjects, AnUnreadableGeometryIsRefusedForWhatItIs) {
  Connect(cvtest::PostgresConnectionString());
  const std::string table = cvtest::ServerTestSchema() + ".live_curves";
  Sql("DROP TABLE IF EXISTS " + table);
  ASSERT_TRUE(Sql("CREATE TABLE " + table + " (k integer PRIMARY KEY, name varchar(20), g geometry)"));
  ASSERT_TRUE(Sql("INSERT INTO " + table + " VALUES (1, 'p', 'SRID=4326;POINT(1 2)'), "
                  "(2, 'c', 'SRID=4326;CIRCULARSTRING(0 0,1 1,2 0)'), (3, 'n', NULL)"));
  ASSERT_TRUE(ServerRun("Server " + n_ + " Create Map For \"" + table +
                        "\" Type ORA_SP \"g\" CoordSys Earth Projection 1, 104 ObjectType All"))
      << Errors();
  const std::string tab = cvtest::FreshFolder("live-curves-pg") + "/curves.tab";
  ASSERT_TRUE(ServerRun("Register Table \"" + table + "\" Type ODBC Table \"" + table + "\" Connection Handle " + n_ +
                        " Into \"" + tab + "\""))
      << Errors();
  ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As curves")) << Errors();
  for (const char *where : {"Not obj", "obj"}) {
    SCOPED_TRACE(where);
    EXPECT_FALSE(ServerRun(std::string("Select k From curves Where ") + where + " Into found"));
    // The geometry's kind not known (46713), and no "Not enough memory for the table" (304).
    EXPECT_EQ(cvtest::TakeServerErrors(), (std::vector<unsigned>{46713}));
    cv::ClearErrors();
  }
}

}  // namespace server_live_objects_test
}  // namespace
