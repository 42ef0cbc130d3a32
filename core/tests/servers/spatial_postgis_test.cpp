// Our geometry values on PostGIS: the fixture regions sent as the binary values we write
// are what PostGIS makes of the same rows loaded by ogr2ogr (the committed reference
// data/postgis_*.csv, made by scripts/make_postgis_geometry_reference.sh): as valid, with
// as many polygons, rings and points and the same area; and what PostGIS answers back
// reads as the object we sent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/spatial/server_geometry.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace spatial_postgis_test {

cv::DbmsConnection *Connect() {
  const int n = cvtest::ServerConnect(cvtest::PostgresConnectionString());
  return n ? cv::FindConnection(cv::GetDbmsLayer(), n) : nullptr;
}

bool RunSql(cv::DbmsConnection *c, const std::string &sql) {
  cv::ServerStatement *s = cv::ServerExecute(c, sql.c_str());
  if (!s) return false;
  cv::ServerCloseStatement(c, s);
  return true;
}

// The rows of a query, each column as text.
std::vector<std::vector<std::string>> Rows(cv::DbmsConnection *c, const std::string &sql) {
  std::vector<std::vector<std::string>> out;
  cv::ServerStatement *s = cv::ServerExecute(c, sql.c_str());
  EXPECT_TRUE(s) << sql;
  if (!s) return out;
  const int columns = cv::ServerNumColumns(c, s);
  while (cv::ServerFetch(c, s, -1) && !cv::IsStatementAtEnd(s)) {
    std::vector<std::string> row;
    for (int i = 1; i <= columns; ++i) {
      cv::Value v{};
      std::string text;
      if (cv::GetFetchedColumnValue(c, s, &v, i)) {
        if (v.tag == cv::kTagChar) {
          const char *p = cv::GetValueString(&v);
          text = p ? p : "";
        } else {
          char buffer[64] = "";
          cv::ValueToText(&v, buffer, sizeof buffer, -1);
          text = buffer;
        }
      }
      cv::FreeValue(&v);
      row.push_back(text);
    }
    out.push_back(row);
  }
  cv::ServerCloseStatement(c, s);
  return out;
}

struct TableCase {
  const char *fixture;
  const char *name;
  const char *key;
};

class PostgisFixture : public ::testing::TestWithParam<TableCase> {};

TEST_P(PostgisFixture, OurValuesAreWhatPostgisMakesOfTheSameRows) {
  const TableCase tc = GetParam();
  const std::string schema = cvtest::ServerTestSchema();
  cv::DbmsConnection *c = Connect();
  ASSERT_TRUE(c);
  ASSERT_TRUE(cv::IsPostgisConnection(c));
  const std::string table = schema + ".spatial_" + tc.name;
  ASSERT_TRUE(RunSql(c, "CREATE TABLE " + table + " (k integer PRIMARY KEY, g geometry(Geometry, 4326))"));

  ASSERT_TRUE(cvtest::ServerRun("Open Table \"" + cvtest::FixturePath(tc.fixture) + "\" As pgfix"));
  cv::TableRecord *t = cv::FindTable("pgfix");
  ASSERT_TRUE(t);
  cv::CoordSys cs{};
  ASSERT_TRUE(cv::GetTableCoordSys(t, &cs));
  cv::RowCursor cursor;
  ASSERT_TRUE(cv::RowCursorOpen(&cursor, t));
  const std::int32_t rows = cv::GetTableRowCount(t);
  std::map<int, std::string> sent;  // row: our text of it
  std::string insert;
  for (std::int32_t row = 1; row <= rows; ++row) {
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    ASSERT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
    ASSERT_EQ(cv::RowCursorReadRow(&cursor, static_cast<std::uint32_t>(cv::RowNumberToRowId(t, row)), 1, o), 1);
    std::vector<std::uint8_t> wkb;
    ASSERT_EQ(cv::ObjectToWkb(o, &cs, 4326, &wkb), 1);
    cv::ObjectToWkt(o, &cs, &sent[row]);
    cv::FreeObject(&h);
    insert += std::string(insert.empty() ? "" : ",") + "(" + std::to_string(row) + ",'" + cv::BytesToHex(wkb) + "')";
    if (insert.size() > 200000 || row == rows) {
      ASSERT_TRUE(RunSql(c, "INSERT INTO " + table + " VALUES " + insert));
      insert.clear();
    }
  }
  cv::RowCursorClose(&cursor);
  cvtest::ServerRun("Close Table pgfix");

  const auto reference = cvtest::ReadCsvRows(std::string(CV_SOURCE_DIR) + "/core/tests/servers/data/postgis_" +
                                             tc.name + ".csv");
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(rows) + 1);
  const auto ours = Rows(c, "SELECT k, ST_IsValid(g)::text, ST_NumGeometries(g)::text, ST_NRings(g)::text, "
                            "ST_NPoints(ST_RemoveRepeatedPoints(g))::text, round(ST_Area(g)::numeric, 6)::text FROM " +
                                table + " ORDER BY k");
  ASSERT_EQ(ours.size(), static_cast<std::size_t>(rows));
  int invalid = 0;
  for (std::int32_t row = 1; row <= rows; ++row) {
    const auto &want = reference[static_cast<std::size_t>(row)];
    const auto &got = ours[static_cast<std::size_t>(row - 1)];
    const bool referenceValid = want[1] == "t";
    // Where the reference is valid we are too, polygon for polygon and point for point;
    // where it is not (a ring crossing itself, a polygon of one repeated point), the area
    // still agrees.
    if (referenceValid) {
      EXPECT_EQ(got[1], "true") << tc.name << " row " << row;
      EXPECT_EQ(got[2], want[2]) << tc.name << " row " << row << " polygons";
      EXPECT_EQ(got[3], want[3]) << tc.name << " row " << row << " rings";
      EXPECT_EQ(got[4], want[4]) << tc.name << " row " << row << " points";
    } else {
      ++invalid;
    }
    EXPECT_NEAR(std::atof(got[5].c_str()), std::atof(want[5].c_str()), 2e-6) << tc.name << " row " << row;
  }
  EXPECT_LT(invalid, 10);
  // What PostGIS answers back reads as what we sent.
  const auto back = Rows(c, "SELECT k, encode(ST_AsEWKB(g), 'hex') FROM " + table + " ORDER BY k LIMIT 400");
  ASSERT_FALSE(back.empty());
  for (const auto &row : back) {
    cv::ObjectHandle o = nullptr;
    ASSERT_EQ(cv::HexWkbToObject(row[1].c_str(), &cs, nullptr, &o, 0), 1) << "row " << row[0];
    std::string wkt;
    cv::ObjectToWkt(o, &cs, &wkt);
    EXPECT_EQ(wkt, sent[std::atoi(row[0].c_str())]) << "row " << row[0];
    cv::FreeObject(&o);
  }
  RunSql(c, "DROP TABLE " + table);
  cvtest::ServerRun("Server " + std::to_string(c->number) + " Disconnect");
}

INSTANTIATE_TEST_SUITE_P(SpatialPostgis, PostgisFixture,
                         ::testing::Values(TableCase{"world/countries.tab", "countries", "code"},
                                           TableCase{"us/counties.tab", "counties", "fips"}));

}  // namespace spatial_postgis_test
}  // namespace
