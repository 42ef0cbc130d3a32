// Rewriting the queries of spatial server tables: clauses split with quotes and brackets
// respected, the object item moved to the end as the dialect's columns, the spatial
// conditions translated; and on PostGIS the rewritten text runs and its rows carry their
// objects.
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
#include "servers/spatial/spatial_query_rewrite.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace spatial_query_rewrite_test {

// The tests build a description of a spatial table here, hand it with a query to the rewriter, and
// compare the resulting text, the count of spatial columns and the error raised. The last test
// goes further: it fills a PostGIS table, runs a rewritten query on it and turns the fetched hex
// text back into objects. The description keeps only a pointer to the coordinate system, so the
// caller's `cs` must outlive it. Its alias `c` is what qualifies the columns in the rewritten
// texts, so a query that is to run must give its table that alias.
cv::SpatialSearchTable Postgis(const cv::CoordSys *cs) {
  cv::SpatialSearchTable t;
  t.dialect = cv::kDialectPostgis;
  t.alias = "c";
  t.spatialColumn = "geom";
  t.srid = 4326;
  t.cs = cs;
  return t;
}

TEST(SpatialQueryRewrite, ClausesSplitWithQuotesAndBrackets) {
  cv::SpatialSelectParts p;
  // The text starts after the word SELECT. A `from` inside quotes and a quoted `where` inside
  // brackets must not end a clause, and the blank before `a` is trimmed from the select list.
  ASSERT_TRUE(cv::SplitSelectStatement(" a, 'x from y', f(b, c) FROM t c WHERE (n = 'where') AND m > 1 "
                                       "ORDER BY a",
                                       &p));
  EXPECT_EQ(p.select, "a, 'x from y', f(b, c)");
  EXPECT_EQ(p.from, "t c");
  EXPECT_EQ(p.where, "(n = 'where') AND m > 1");
  EXPECT_EQ(p.rest, "ORDER BY a");
  // Of the four commas, the one inside the quotes and the one inside the brackets do not split,
  // which leaves three items.
  EXPECT_EQ(cv::SplitCommaList("a, 'x, y', f(b, c)"), (std::vector<std::string>{"a", "'x, y'", "f(b, c)"}));
  cv::ClearErrors();
  // Without a FROM the split fails with its own message; the errors are cleared first so that the
  // check below can only see this one.
  EXPECT_FALSE(cv::SplitSelectStatement(" a, b", &p));
  EXPECT_TRUE(cv::HasError(cv::kMsgRewriteNoFrom));
  cv::ClearErrors();
}

TEST(SpatialQueryRewrite, ObjectItemsMoveToTheEndAndConditionsTranslate) {
  cv::CoordSys cs{};
  cv::SetDefaultLongLat(&cs);
  const cv::SpatialSearchTable pg = Postgis(&cs);
  // Copied from the PostGIS description, so alias and coordinate system stay the same and only the
  // dialect and its columns differ.
  cv::SpatialSearchTable xy = pg;
  xy.dialect = cv::kDialectXY;
  xy.xColumn = "X";
  xy.yColumn = "Y";
  // Left empty: RECT brings its own numbers, while a condition on MapWindow needs a region from
  // here and fails below.
  cv::SpatialSearchRegions regions;
  struct Case {
    const cv::SpatialSearchTable *table;
    const char *query;
    const char *rewritten;
    // How many columns the rewriting put at the end of the select list: one hex text on PostGIS,
    // two for X and Y, none when the query asks for no object or is not a SELECT.
    int spatial;
  } const cases[] = {
      {&pg, "SELECT c.obj, name, pop FROM s.counties c WHERE obj intersects RECT(0,0,1,1) ORDER BY name",
       "SELECT name, pop, encode(ST_AsEWKB(c.\"geom\"), 'hex') FROM s.counties c WHERE "
       "(ST_Intersects(c.\"geom\", ST_MakeEnvelope(0.00000000, 0.00000000, 1.00000000, 1.00000000, 4326))) "
       "ORDER BY name",
       1},
      {&pg, "select name, geom from t c", "SELECT name, encode(ST_AsEWKB(c.\"geom\"), 'hex') FROM t c", 1},
      {&pg, "SELECT name FROM t", "SELECT name FROM t", 0},
      {&xy, "SELECT X, name, Y FROM pts", "SELECT name, c.\"X\", c.\"Y\" FROM pts", 2},
      {&pg, "UPDATE t SET a = 1", "UPDATE t SET a = 1", 0},
  };
  for (const Case &c : cases) {
    std::string out;
    // Starts at -1 so that an expected 0 proves the call wrote the count.
    int spatial = -1;
    ASSERT_EQ(cv::RewriteSpatialQuery(*c.table, regions, c.query, &out, &spatial), 1) << c.query;
    EXPECT_EQ(out, c.rewritten);
    EXPECT_EQ(spatial, c.spatial) << c.query;
  }
  // Nothing but the object, or a condition that cannot be translated: failure, the text
  // left as it was.
  struct Failure {
    // Each query fails for a different reason: the first would have no ordinary column left once
    // the object is taken out, the second names a region that was not supplied.
    const char *query;
    unsigned message;
  } const failures[] = {{"SELECT obj FROM t", cv::kMsgRewriteOnlySpatial},
                        {"SELECT name, obj FROM t WHERE obj within MapWindow", cv::kMsgNoSearchRegion}};
  for (const Failure &f : failures) {
    // A marker text: it must survive the failed call, which shows that the output is written only
    // on success.
    std::string out = "kept";
    cv::ClearErrors();
    // The count is optional; callers that do not need it pass null.
    EXPECT_EQ(cv::RewriteSpatialQuery(pg, regions, f.query, &out, nullptr), 0) << f.query;
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(cv::HasError(f.message)) << f.query;
  }
  cv::ClearErrors();
}

TEST(SpatialQueryRewrite, RewrittenQueryRunsOnPostgisWithItsObjects) {
  const std::string schema = cvtest::ServerTestSchema();
  const int n = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  // A connection number of 0 means that connecting failed, so the lookup is skipped and the
  // assertion below stops the test.
  cv::DbmsConnection *c = n ? cv::FindConnection(cv::GetDbmsLayer(), n) : nullptr;
  ASSERT_TRUE(c);
  cv::CoordSys cs{};
  cv::SetDefaultLongLat(&cs);
  const std::string table = schema + ".spatial_rewrite";
  std::string insert;
  // The position in this list becomes the row's id. The triangle spans 2 to 3 both ways, clear of
  // the rectangle from 0 to 1 used in the query.
  const char *shapes[] = {"POINT(0.5 0.5)", "POLYGON((2 2,3 2,3 3,2 2))", "LINESTRING(0 0,0.25 0.75)"};
  for (int i = 0; i < 3; ++i) {
    cv::ObjectHandle o = nullptr;
    ASSERT_EQ(cv::ParseGeometryText(shapes[i], &cs, nullptr, &o), 1);
    std::vector<std::uint8_t> wkb;
    // The SRID is written into the binary value because the column is declared for 4326 and
    // PostGIS refuses a geometry with another one.
    cv::ObjectToWkb(o, &cs, 4326, &wkb);
    cv::FreeObject(&o);
    // Builds one VALUES list for all rows, with a comma before every row but the first. PostGIS
    // reads the quoted hex text as a geometry.
    insert += std::string(i ? "," : "") + "(" + std::to_string(i) + ",'" + cv::BytesToHex(wkb) + "')";
  }
  // The order matters: the table must exist before the insert. Each statement is closed before the
  // next one runs.
  for (const std::string &sql : {"CREATE TABLE " + table + " (id integer, geom geometry(Geometry, 4326))",
                                 "INSERT INTO " + table + " VALUES " + insert}) {
    cv::ServerStatement *s = cv::ServerExecute(c, sql.c_str());
    ASSERT_TRUE(s);
    cv::ServerCloseStatement(c, s);
  }
  std::string query;
  // The query asks for the object first, but the rewriting moves it last, so the fetched row holds
  // id in column 1 and the geometry in column 2.
  ASSERT_EQ(cv::RewriteSpatialQuery(Postgis(&cs), {},
                                    "SELECT obj, id FROM " + table + " c WHERE obj intersects RECT(0,0,1,1) "
                                    "ORDER BY id",
                                    &query, nullptr),
            1);
  cv::ServerStatement *s = cv::ServerExecute(c, query.c_str());
  ASSERT_TRUE(s) << query;
  std::vector<std::string> found;
  // A fetch can succeed and still have reached the end, so both are checked before a row is read.
  while (cv::ServerFetch(c, s, -1) && !cv::IsStatementAtEnd(s)) {
    cv::Value id{}, geom{};
    ASSERT_TRUE(cv::GetFetchedColumnValue(c, s, &id, 1));
    ASSERT_TRUE(cv::GetFetchedColumnValue(c, s, &geom, 2));
    cv::ObjectHandle o = nullptr;
    // The hex text belongs to the fetched value, so the object is built from it before `geom` is
    // freed.
    ASSERT_EQ(cv::HexWkbToObject(cv::GetValueString(&geom), &cs, nullptr, &o, 0), 1);
    std::string wkt;
    cv::ObjectToWkt(o, &cs, &wkt);
    found.push_back(wkt);
    cv::FreeObject(&o);
    cv::FreeValue(&id);
    cv::FreeValue(&geom);
  }
  cv::ServerCloseStatement(c, s);
  // The point and the line meet the rectangle; the triangle does not.
  EXPECT_EQ(found, (std::vector<std::string>{"POINT(0.5 0.5)", "LINESTRING(0 0,0.25 0.75)"}));
  // Comes after the statement is closed, since the statement belongs to this connection.
  cvtest::ServerRun("Server " + std::to_string(n) + " Disconnect");
}

}  // namespace spatial_query_rewrite_test
}  // namespace
