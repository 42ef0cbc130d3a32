// The spatial SQL texts: golden texts of the extension's dialect on DB2 and Informix and of
// the SQL Server extension, spatial key codes of X/Y tables, the translation of spatial
// conditions of a WHERE text (which grows or fails, never drops a condition), and on
// PostGIS that the search predicate is served by the spatial index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/object_record.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
#include "server_test_support.h"
#include "servers/spatial/server_geometry.h"
#include "servers/spatial/sf_dialect.h"
#include "servers/spatial/spatial_conditions.h"
#include "servers/spatial/spatial_key_codes.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace spatial_dialect_test {

// The tests feed fixed table descriptions, rectangles and WHERE texts to the SQL builders and
// compare the results with exact expected strings. Names() supplies one table with or without
// R-tree names, and PostgisTable() supplies the search table used by both the translation test and
// the live test. The first four tests need no server. The last one connects to PostgreSQL, loads a
// grid of squares, composes a window query and compares its index plan and result with a full
// scan. Error messages collect on a shared stack, so the failure cases clear it before they look
// for their own message.
cv::SfTableNames Names(bool rtree) {
  cv::SfTableNames n;
  n.owner = "GIS";
  n.table = "PARCELS";
  n.spatialColumn = "SHAPE";
  // The key column and the R-tree table are set together or not at all. Left empty, they tell the
  // DB2 builders that there is no index to join, as the marker and FROM checks below show.
  if (rtree) {
    n.keyColumn = "PID";
    n.rtreeTable = "PARCELS_IDX";
  }
  return n;
}

TEST(SpatialDialect, Db2AndInformixTexts) {
  const cv::SfTableNames plain = Names(false), rtree = Names(true);
  // Both members are owned strings because the builders' results are gathered first and compared
  // in one loop, where EXPECT lets the remaining cases run after a mismatch.
  struct Case {
    std::string got, want;
  } const cases[] = {
      {cv::Db2SelectItem(&plain, "T1", "\""), "sf2_morph_out(T1.\"SHAPE\")"},
      {cv::Db2SelectItem(nullptr, "T1", "\""), "sf2_morph_out(T1.\"SF_GEOMETRY\")"},
      {cv::InformixSelectItem(&plain, "T1", "\""), "T1.\"SHAPE\""},
      {cv::InformixSelectItem(nullptr, "T1", ""), "T1.SF_GEOMETRY"},
      {cv::Db2RtreeIndexLookup(rtree),
       "SELECT INDEX_TABLE FROM SF2SCH.SF2_RTREE WHERE INDEX_SCHEMA = 'GIS' AND BASE_TABLE = 'PARCELS' AND "
       "INDEX_COLUMN = 'PID' AND GEOMETRY_COLUMN = 'SHAPE'"},
      {cv::InformixSpatialIndexText("gis", "parcels", "shape"),
       "create index gis.ZTparcelsIND on gis.parcels(shape Zt_Ops) using rtree"},
      {cv::InformixDropTableText("gis", "parcels", "\""), "drop table \"gis\".\"parcels\""},
  };
  for (const Case &c : cases) EXPECT_EQ(c.got, c.want);

  // The box condition has a blank on both sides of "=", the object conditions none before it.
  std::string condition, marker = "old";
  // The corners are passed as text and appear as written, 1.5 beside 2. In the box form the marker
  // is filled even for the table without an R-tree, which differs from the object form tested
  // below.
  ASSERT_TRUE(cv::MakeDb2SpatialCondition(plain, "T1", false, "1.5", "2", "3", "4", 1, &condition, &marker));
  EXPECT_EQ(condition, "ST_OVERLAPS(T1.SHAPE, ZT_BOX(ST_POINT(1.5,2),ST_POINT(3,4))) = SF2_TRUE()");
  EXPECT_EQ(marker, "ZT_BOX(ST_POINT(1.5,2),ST_POINT(3,4))");
  // Each relation number picks one function name in both dialects: 1 overlaps, 2 contained by, 3
  // outside. DB2 compares the result with sf2_true(), while Informix takes the bare call as the
  // condition.
  struct Relation {
    int relation;
    const char *db2;
    const char *informix;
  } const relations[] = {
      {1, "ST_OVERLAPS(T1.SHAPE, SF2_MORPH_IN(CAST(? AS ST_SPATIAL_TYPE)))= sf2_true()",
       "ST_OVERLAPS(T1.SHAPE, ?::ST_SPATIAL)"},
      {2, "ST_CONTAINED_BY(T1.SHAPE, SF2_MORPH_IN(CAST(? AS ST_SPATIAL_TYPE)))= sf2_true()",
       "ST_CONTAINED_BY(T1.SHAPE, ?::ST_SPATIAL)"},
      {3, "ST_OUTSIDE(T1.SHAPE, SF2_MORPH_IN(CAST(? AS ST_SPATIAL_TYPE)))= sf2_true()",
       "ST_OUTSIDE(T1.SHAPE, ?::ST_SPATIAL)"},
  };
  for (const Relation &r : relations) {
    // The R-tree call further down fills the marker, so it must be reset each round or the "left
    // as it was" check would see the previous round's text.
    marker = "old";
    ASSERT_TRUE(cv::MakeDb2SpatialCondition(plain, "T1", true, "", "", "", "", r.relation, &condition, &marker));
    EXPECT_EQ(condition, r.db2);
    EXPECT_EQ(marker, "old");  // no R-tree: the marker is left as it was
    ASSERT_TRUE(cv::MakeDb2SpatialCondition(rtree, "T1", true, "", "", "", "", r.relation, &condition, &marker));
    EXPECT_EQ(marker, "SF2_MORPH_IN(CAST(? AS ST_SPATIAL_TYPE))");
    // The Informix builder appends to the text it is given, whereas the DB2 builder replaces its
    // condition. The "A AND " prefix would be lost if this one assigned instead.
    std::string informix = "A AND ";
    ASSERT_TRUE(cv::MakeInformixSpatialCondition(plain, "T1", true, "", "", "", "", r.relation, &informix));
    EXPECT_EQ(informix, std::string("A AND ") + r.informix);
  }
  // A relation number outside 1 to 3 is reported by a false result and not by some default
  // relation.
  EXPECT_FALSE(cv::MakeDb2SpatialCondition(plain, "T1", true, "", "", "", "", 7, &condition, &marker));
  std::string box;
  ASSERT_TRUE(cv::MakeInformixSpatialCondition(plain, "T1", false, "1", "2", "3", "4", 1, &box));
  EXPECT_EQ(box, "ST_OVERLAPS(T1.SHAPE, ZT_BOX(ST_POINT(1,2),ST_POINT(3,4)))");

  // The R-tree table function is added once; the join goes before the WHERE text.
  std::string from = "GIS.PARCELS";
  // The marker still holds the object expression from the loop's last R-tree call, and it becomes
  // the search argument of the table function. The second call with the same arguments must find
  // the function already in the FROM text.
  cv::AddDb2RtreeTableFunction(&from, marker, rtree);
  cv::AddDb2RtreeTableFunction(&from, marker, rtree);
  EXPECT_EQ(from, "GIS.PARCELS,table(sf2_rtree('GIS', 'PARCELS_IDX', SF2_MORPH_IN(CAST(? AS ST_SPATIAL_TYPE)))) "
                  "as PARCELS_RTREE");
  // The marker is not empty here, so it is the missing R-tree names alone that keep the FROM text
  // unchanged.
  std::string unchanged = "GIS.PARCELS";
  cv::AddDb2RtreeTableFunction(&unchanged, marker, plain);
  EXPECT_EQ(unchanged, "GIS.PARCELS");
  std::string where = "AREA > 5";
  // The join ties the ID returned by the table function to the key column. It is put in front with
  // AND, so the user's own condition stays whole behind it.
  cv::AddDb2RtreeJoin(&where, rtree, "\"");
  EXPECT_EQ(where, "\"PARCELS\".\"PID\" = PARCELS_RTREE.ID AND AREA > 5");

  // Informix Create Table: columns by value tag, a decimal's precision one less than its width.
  const std::vector<cv::ServerColumnSpec> columns = {
      {"name", cv::kTagChar, 30, 0},     {"value", cv::kTagDecimal, 10, 2}, {"n", cv::kTagInteger, 0, 0},
      {"s", cv::kTagSmallInt, 0, 0},     {"d", cv::kTagDate, 0, 0},         {"ok", cv::kTagLogical, 0, 0},
      {"f", cv::kTagFloat, 0, 0},        {"geom", cv::kTagObject, 0, 0},    {"id", 18, 0, 0},
      {"style", 19, 0, 0},               {"t", cv::kTagTime, 0, 0},         {"odd", 99, 0, 0},
      {"whole", cv::kTagDecimal, 8, 0}};
  // With decimals, a width of 10 gives decimal(9,2); without them, a width of 8 stays
  // decimal(8,0). Tag 18 becomes the serial primary key and tag 19 a varchar(254). The unknown tag
  // 99 writes the column name with no type after it.
  EXPECT_EQ(cv::BuildInformixCreateTable("gis", "parcels", columns, "\""),
            "create table \"gis\".\"parcels\" (name varchar(30),value decimal(9,2),n integer,s smallint,d date,"
            "ok smallint,f float,geom st_spatial,id serial primary key,style varchar(254),"
            "t datetime year to fraction(3),odd,whole decimal(8,0))");
}

TEST(SpatialDialect, SqlServerExtensionTexts) {
  EXPECT_EQ(cv::SqlServerSfSelectItem("T", "\""), "T.\"SF_GEOMETRY\"");
  // The ring of the rectangle starts and ends at (x1, y1) through (x2, y1), (x2, y2), (x1, y2).
  EXPECT_EQ(cv::SqlServerSfCondition("T", "SHAPE", false, "1", "2", "3", "4", 1),
            "T.SF_GEOMETRY overlaps MER(ST_SpatialObject(ST_POLYGON(ST_POLYLINE(LIST{ST_POINT(1,2),ST_POINT(3,2),"
            "ST_POINT(3,4),ST_POINT(1,4),ST_POINT(1,2)} ))))");
  // Relation 1 is written as an operator on the fixed name SF_GEOMETRY and ignores the column
  // passed in; relations 2 and 3 are function calls on that column, here SHAPE.
  EXPECT_EQ(cv::SqlServerSfCondition("T", "SHAPE", true, "", "", "", "", 1), "T.SF_GEOMETRY OVERLAPS ?");
  EXPECT_EQ(cv::SqlServerSfCondition("T", "SHAPE", true, "", "", "", "", 2), "ST_CONTAINED_BY(T.SHAPE, ?)");
  EXPECT_EQ(cv::SqlServerSfCondition("T", "SHAPE", true, "", "", "", "", 3), "ST_OUTSIDE(T.SHAPE, ?)");
  // This builder returns the text itself, so an empty string is its sign that the relation has no
  // form. A caller must test for it before joining the text to others.
  EXPECT_EQ(cv::SqlServerSfCondition("T", "SHAPE", true, "", "", "", "", 4), "");
}

TEST(SpatialDialect, SpatialKeyCodesOfTheWorkedExamples) {
  const cv::DblRect extent{0, 0, 100, 100};
  // After the leading A, each letter holds two levels of quartering: 4 times the first quadrant
  // plus the second, counted from A. Quadrants are 0 lower left, 1 upper left, 2 lower right, 3
  // upper right. For (55,55,60,60) the levels give 3, 0, 0 and the next split at 56.25 cuts the
  // bounds, so the code is A, then 12 = M, then 0 = A. A point is never cut and runs to the full
  // 17 letters.
  struct Case {
    cv::DblRect bounds;
    const char *code;
  } const cases[] = {
      {{55, 55, 60, 60}, "AMA"},
      {{10, 60, 20, 90}, "AE"},
      {{30, 70, 30, 70}, "AGFKFKFKFKFKFKFKF"},
      {{0, 0, 100, 100}, "A"},           // the bounds of the extent
      {{50, 10, 50, 20}, "AC"},          // on the centre line: it goes left (0), then 2
      {{-1, 0, 5, 5}, ""},               // outside the extent
  };
  for (const Case &c : cases) EXPECT_EQ(cv::MakeSpatialKeyCode(extent, c.bounds), c.code);
  // An extent under about a thousandth of a unit: every code is "A".
  EXPECT_EQ(cv::MakeSpatialKeyCode(cv::DblRect{0, 0, 0.0005, 0.0005}, cv::DblRect{0.0001, 0.0001, 0.0001, 0.0001}),
            "A");
  // The rectangle's own code AE is too coarse, so the search goes down to cells 12.5 wide. It
  // meets all four quarters of AE and all four of AF, giving eight codes. Their last letters run
  // A, E, M, I, and the comparison fixes that order too.
  std::vector<std::string> cells;
  for (const auto &c : cv::CollectSpatialKeyCells(extent, cv::DblRect{10, 60, 20, 90})) cells.push_back(c.code);
  EXPECT_EQ(cells, (std::vector<std::string>{"AEA", "AEE", "AEM", "AEI", "AFA", "AFE", "AFM", "AFI"}));
  EXPECT_TRUE(cv::CollectSpatialKeyCells(extent, cv::DblRect{200, 200, 300, 300}).empty());

  // Ranges: an odd level raises the last letter to the end of its group of four; ends are
  // padded with P to 17 letters.
  const std::vector<cv::KeyCodeRange> ranges = {{"AE", true}, {"AB", true}, {"AGFKFKFKFKFKFKFKF", false}};
  // For AE the last letter E goes up three places to H, so the range takes in AE, AF, AG and AH
  // with everything below them. A code of full length has no room for padding, so its range starts
  // and ends at the same value.
  EXPECT_EQ(cv::KeyCodeRangeCondition("\"KEY\"", ranges),
            "(\"KEY\" between 'AE' and 'AHPPPPPPPPPPPPPPP') OR (\"KEY\" between 'AB' and 'ABPPPPPPPPPPPPPPP') OR "
            "(\"KEY\" between 'AGFKFKFKFKFKFKFKF' and 'AGFKFKFKFKFKFKFKF')");
  // Every point inside a search rectangle has a code in one of its ranges.
  const cv::DblRect search{12.5, 61, 19, 88};
  // The left edge x = 12.5 is itself a dividing line of this extent. Points on such a line are
  // coded in the cell to the left, so the ranges must include cells that only touch the rectangle.
  const auto searchRanges = cv::SpatialKeyRanges(extent, search);
  for (double x = 12.5; x <= 19; x += 0.75)
    for (double y = 61; y <= 88; y += 1.5) {
      const std::string code = cv::MakeSpatialKeyCode(extent, cv::DblRect{x, y, x, y});
      bool in = false;
      for (const auto &r : searchRanges) {
        std::string end = r.start;
        // This rebuilds the end of the range as the SQL text does: an odd level starts at the
        // first letter of its group, so AEA ends at AED. P is the highest letter in use, so the
        // padded end sorts at or after the deeper codes of the cell.
        if (r.odd) end.back() = static_cast<char>(end.back() + 3);
        end.resize(17, 'P');
        in = in || (code >= r.start && code <= end);
      }
      EXPECT_TRUE(in) << x << " " << y << " " << code;
    }
}

// The returned table holds a pointer to the coordinate system, which is why that object is static:
// a local one would be gone when the caller reads it. Each call sets it to longitude/latitude
// again, and the tables made here share it.
cv::SpatialSearchTable PostgisTable() {
  static cv::CoordSys cs{};
  cv::SetDefaultLongLat(&cs);
  cv::SpatialSearchTable t;
  t.dialect = cv::kDialectPostgis;
  t.alias = "c";
  t.spatialColumn = "geom";
  t.srid = 4269;
  t.cs = &cs;
  return t;
}

TEST(SpatialDialect, WhereTextsTranslateOrFail) {
  cv::SpatialSearchTable pg = PostgisTable();
  cv::SpatialSearchTable xy = pg;
  xy.dialect = cv::kDialectXYKey;
  xy.xColumn = "X";
  xy.yColumn = "Y";
  xy.keyColumn = "CV_SQL_CVCODE";
  // The extent is the one of the key code test, so RECT(10,60,20,90) must give the same eight
  // cells. The ranges cover whole cells, more than the rectangle itself, and the X and Y bounds
  // joined by "and" cut the result down to it.
  xy.keyExtent = cv::DblRect{0, 0, 100, 100};
  cv::SpatialSearchRegions regions;
  regions.hasMapView = true;
  // Only the map view is filled in. A condition that names the selection therefore has no region
  // to work with, which the failure cases below rely on.
  regions.mapView = cv::DblRect{-90, 40, -85, 45};
  // One call yields two texts: one in the server's SQL and one in which the object is called
  // OBJECT and the region is written out as a RECT. Text outside the spatial conditions passes
  // through unchanged, including a quoted literal that merely looks like a condition.
  struct Case {
    const cv::SpatialSearchTable *table;
    const char *where;
    const char *server;
    const char *local;
  } const cases[] = {
      {&pg, "obj within MapWindow",
       "(ST_CoveredBy(c.\"geom\", ST_MakeEnvelope(-90.00000000, 40.00000000, -85.00000000, 45.00000000, 4269)))",
       "(OBJECT within RECT(-90.00000000,40.00000000,-85.00000000,45.00000000))"},
      {&pg, "pop > 5 AND (c.obj intersects RECT(1, 2, 3, 4)) OR name = 'x'",
       "pop > 5 AND ((ST_Intersects(c.\"geom\", ST_MakeEnvelope(1.00000000, 2.00000000, 3.00000000, 4.00000000, "
       "4269)))) OR name = 'x'",
       "pop > 5 AND ((OBJECT within RECT(1.00000000,2.00000000,3.00000000,4.00000000))) OR name = 'x'"},
      // The region first with "contains": the object is within it.
      {&pg, "RECT(1,2,3,4) contains obj",
       "(ST_CoveredBy(c.\"geom\", ST_MakeEnvelope(1.00000000, 2.00000000, 3.00000000, 4.00000000, 4269)))",
       "(OBJECT within RECT(1.00000000,2.00000000,3.00000000,4.00000000))"},
      {&pg, "name = 'obj within'", "name = 'obj within'", "name = 'obj within'"},
      {&xy, "obj within RECT(10,60,20,90)",
       "(((\"CV_SQL_CVCODE\" between 'AEA' and 'AEDPPPPPPPPPPPPPP') OR (\"CV_SQL_CVCODE\" between 'AEE' and "
       "'AEHPPPPPPPPPPPPPP') OR (\"CV_SQL_CVCODE\" between 'AEM' and 'AEPPPPPPPPPPPPPPP') OR (\"CV_SQL_CVCODE\" "
       "between 'AEI' and 'AELPPPPPPPPPPPPPP') OR (\"CV_SQL_CVCODE\" between 'AFA' and 'AFDPPPPPPPPPPPPPP') OR "
       "(\"CV_SQL_CVCODE\" between 'AFE' and 'AFHPPPPPPPPPPPPPP') OR (\"CV_SQL_CVCODE\" between 'AFM' and "
       "'AFPPPPPPPPPPPPPPP') OR (\"CV_SQL_CVCODE\" between 'AFI' and 'AFLPPPPPPPPPPPPPP')) and (\"X\" > "
       "10.00000000 AND \"X\" < 20.00000000 AND \"Y\" > 60.00000000 AND \"Y\" < 90.00000000))",
       "(OBJECT within RECT(10.00000000,60.00000000,20.00000000,90.00000000))"},
  };
  for (const Case &c : cases) {
    std::string server, local;
    int count = 0;
    // The result 1 means the whole text was translated. It is also the answer for a text without
    // any spatial condition, such as the quoted literal.
    ASSERT_EQ(cv::TranslateSpatialWhere(*c.table, regions, c.where, &server, &local, &count), 1) << c.where;
    EXPECT_EQ(server, c.server) << c.where;
    EXPECT_EQ(local, c.local) << c.where;
  }
  // A long WHERE text with many conditions keeps every one of them.
  std::string where;
  // Each condition grows to nearly 100 characters on the server side, so 400 of them come to about
  // 40,000, far past the length checked below. The count would show a condition lost on the way.
  for (int i = 0; i < 400; ++i) where += std::string(i ? " AND " : "") + "obj intersects RECT(1,2,3,4)";
  std::string server, local;
  int count = 0;
  ASSERT_EQ(cv::TranslateSpatialWhere(pg, regions, where, &server, &local, &count), 1);
  EXPECT_EQ(count, 400);
  EXPECT_GT(server.size(), 16384u);
  // A region that cannot be worked out, or a dialect without a form, fails the text.
  struct Failure {
    const char *where;
    // This replaces the map view flag of the shared regions, so the first case fails for the
    // missing view alone; the same text is translated above when the view is present.
    bool mapView;
    int dialect;
    unsigned message;
  } const failures[] = {
      {"obj within MapWindow", false, cv::kDialectPostgis, cv::kMsgNoSearchRegion},
      {"obj within selection", true, cv::kDialectPostgis, cv::kMsgNoSearchRegion},
      {"obj within someVariable", true, cv::kDialectPostgis, cv::kMsgNoSearchRegion},
      {"obj within RECT(1,2,3)", true, cv::kDialectPostgis, cv::kMsgNoSearchRegion},
      {"obj within MapWindow", true, 99, cv::kMsgNoServerPredicate},
  };
  for (const Failure &f : failures) {
    cv::SpatialSearchTable t = pg;
    t.dialect = f.dialect;
    cv::SpatialSearchRegions r = regions;
    r.hasMapView = f.mapView;
    // Without clearing, a message left by the previous round could satisfy the check, since four
    // of the cases expect the same one.
    cv::ClearErrors();
    // The old content shows that a failed translation empties its output, so a half-made condition
    // cannot be sent by mistake. ComposeSpatialQuery below does the opposite and leaves the
    // caller's query as it was.
    server = "x";
    EXPECT_EQ(cv::TranslateSpatialWhere(t, r, f.where, &server, &local, &count), 0) << f.where;
    EXPECT_TRUE(cv::HasError(f.message)) << f.where;
    EXPECT_EQ(server, "");
    std::string query = "unchanged";
    EXPECT_EQ(cv::ComposeSpatialQuery(t, r, "SELECT * FROM t", f.where, &query), 0);
    EXPECT_EQ(query, "unchanged");
  }
  cv::ClearErrors();
}

// Runs a statement and returns the first column of its rows as text. A failed statement is
// recorded with EXPECT, because ASSERT cannot be used in a function that returns a value, and
// gives an empty list.
std::vector<std::string> Lines(cv::DbmsConnection *c, const std::string &sql) {
  std::vector<std::string> out;
  cv::ServerStatement *s = cv::ServerExecute(c, sql.c_str());
  EXPECT_TRUE(s) << sql;
  if (!s) return out;
  while (cv::ServerFetch(c, s, -1) && !cv::IsStatementAtEnd(s)) {
    cv::Value v{};
    if (cv::GetFetchedColumnValue(c, s, &v, 1)) {
      // Character values are taken directly because a line of a query plan can be longer than the
      // 64-byte buffer used for the other types. The text is copied into the list before the value
      // that holds it is freed.
      const char *p = v.tag == cv::kTagChar ? cv::GetValueString(&v) : nullptr;
      if (p) out.push_back(p);
      else {
        char buffer[64] = "";
        cv::ValueToText(&v, buffer, sizeof buffer, -1);
        out.push_back(buffer);
      }
    }
    cv::FreeValue(&v);
  }
  cv::ServerCloseStatement(c, s);
  return out;
}

// The window search of a map sent to PostGIS: its plan uses the spatial index, and it
// finds the rows a full scan finds.
TEST(SpatialDialect, PostgisWindowSearchUsesTheSpatialIndex) {
  const std::string schema = cvtest::ServerTestSchema();
  const int n = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  cv::DbmsConnection *c = n ? cv::FindConnection(cv::GetDbmsLayer(), n) : nullptr;
  ASSERT_TRUE(c);
  const std::string table = schema + ".spatial_grid";
  // A grid of 4000 small squares, written as our own geometry values.
  cv::CoordSys cs{};
  cv::SetDefaultLongLat(&cs);
  std::string insert;
  for (int i = 0; i < 4000; ++i) {
    // Squares of side 0.3 stand in 80 columns 0.5 apart and 50 rows 0.4 apart. The row comes from
    // integer division: i = 85 is column 5 of row 1, so its corner is (-117.5, 30.4).
    const double x = -120 + (i % 80) * 0.5, y = 30 + (i / 80) * 0.4;
    cv::ObjectHandle o = nullptr;
    char wkt[200];
    std::snprintf(wkt, sizeof wkt, "POLYGON((%g %g,%g %g,%g %g,%g %g,%g %g))", x, y, x + 0.3, y, x + 0.3, y + 0.3, x,
                  y + 0.3, x, y);
    ASSERT_EQ(cv::ParseGeometryText(wkt, &cs, nullptr, &o), 1);
    std::vector<std::uint8_t> wkb;
    ASSERT_EQ(cv::ObjectToWkb(o, &cs, 4269, &wkb), 1);
    cv::FreeObject(&o);
    // All squares go into one INSERT as hexadecimal WKB, a form PostGIS accepts as input for a
    // geometry column. The object itself is freed before this, since only its bytes are needed.
    insert += std::string(insert.empty() ? "" : ",") + "(" + std::to_string(i) + ",'" + cv::BytesToHex(wkb) + "')";
  }
  // The order matters: the rows must be in place before ANALYZE, which gives the planner the
  // statistics it needs to see that the window is small and the index worth using.
  for (const std::string &sql :
       {"CREATE TABLE " + table + " (id integer PRIMARY KEY, geom geometry(Geometry, 4269))",
        "INSERT INTO " + table + " VALUES " + insert,
        "CREATE INDEX spatial_grid_gix ON " + table + " USING GIST (geom)", "ANALYZE " + table}) {
    cv::ServerStatement *s = cv::ServerExecute(c, sql.c_str());
    ASSERT_TRUE(s) << sql.substr(0, 80);
    cv::ServerCloseStatement(c, s);
  }
  cv::SpatialSearchTable t = PostgisTable();
  cv::SpatialSearchRegions regions;
  regions.hasMapView = true;
  // Columns 20 to 24 start at -110 to -108, the last one touching the right edge. Rows 12 to 15
  // start at 34.8 to 36, the first reaching up to 35.1 and the last touching the top edge.
  regions.mapView = cv::DblRect{-110, 35, -108, 36};
  std::string query;
  // The alias c after the table name must match the alias in the search table, because the
  // composed predicate names the column as c."geom".
  ASSERT_EQ(cv::ComposeSpatialQuery(t, regions, "SELECT count(*) FROM " + table + " c", "obj intersects MapWindow",
                                    &query),
            1);
  std::string plan;
  // EXPLAIN returns the plan as one row per line. Only the index name is looked for, so a plain
  // index scan and a bitmap scan both pass.
  for (const std::string &line : Lines(c, "EXPLAIN " + query)) plan += line + "\n";
  EXPECT_NE(plan.find("spatial_grid_gix"), std::string::npos) << plan;
  const auto indexed = Lines(c, query);
  // These are settings of the session, so they must go over the same connection as the repeated
  // query. They steer the planner to a full scan, which gives a result obtained without the index.
  cv::ServerStatement *off = cv::ServerExecute(c, "SET enable_indexscan = off; SET enable_bitmapscan = off");
  if (off) cv::ServerCloseStatement(c, off);
  const auto scanned = Lines(c, query);
  // Checked with ASSERT because the first element is read below and an empty list would make that
  // access invalid.
  ASSERT_EQ(indexed.size(), 1u);
  EXPECT_EQ(indexed, scanned);
  // 5 columns by 4 rows of squares meet the window (those touching its edges included).
  EXPECT_EQ(indexed[0], "20");
  cvtest::ServerRun("Server " + std::to_string(n) + " Disconnect");
}

}  // namespace spatial_dialect_test
}  // namespace
