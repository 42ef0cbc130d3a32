// The map catalog on PostGIS and on a SQLite file: made, its rows inserted, read, updated
// and deleted, a second row of one table refused, and a delete that finds no row reported
// as such rather than as success.
#include <gtest/gtest.h>

#include <string>

#include "error_stack.h"
#include "server_layer.h"
#include "server_test_support.h"
#include "servers/spatial/map_catalog.h"
#include "test_support.h"

namespace {
namespace spatial_map_catalog_test {

TEST(SpatialMapCatalog, SpatialTypeNumbersAndTheirMasks) {
  struct Case {
    double number;
    int mask;
  } const cases[] = {{13.2, 4}, {16.0, 16}, {1.0, 1}, {14.3, 8}, {11.1, 2}, {2.0, 0}, {3.0, 0}, {17.0, 0},
                     {0.5, 0},  {13.4, 0}};
  for (const Case &c : cases) EXPECT_EQ(cv::CatalogObjectMask(c.number), c.mask) << c.number;
}

void CatalogRoundTrip(cv::DbmsConnection *c, const std::string &owner) {
  ASSERT_EQ(cv::CreateMapCatalog(c), 1);
  ASSERT_TRUE(cv::MapCatalogExists(c));
  EXPECT_EQ(cv::CreateMapCatalog(c), 1);  // made once, found the second time
  cv::MapCatalogEntry row;
  row.spatialNumber = 13.2;
  row.table = "Counties's";
  row.owner = owner;
  row.spatialColumn = "geom";
  row.extents = cv::DblRect{-179.1, -14.4, 179.8, 71.4};
  row.coordSys = "Earth Projection 1, 74";
  row.symbol = "Symbol (35,0,12) Pen (1,2,0) Pen (1,2,0) Brush (2,16777215,16777215)";
  ASSERT_EQ(cv::InsertMapCatalogRow(c, row), 1);
  cv::ClearErrors();
  EXPECT_EQ(cv::InsertMapCatalogRow(c, row), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgCatalogRowExists));
  cv::ClearErrors();
  cv::MapCatalogEntry read;
  ASSERT_TRUE(cv::ReadMapCatalogEntry(c, owner, "Counties's", &read));
  EXPECT_EQ(read.spatialType, 13);
  EXPECT_EQ(read.objectMask, 4);
  EXPECT_EQ(read.table, "Counties's");
  EXPECT_EQ(read.owner, owner.empty() ? "OWNER" : owner);
  EXPECT_EQ(read.spatialColumn, "geom");
  EXPECT_EQ(read.xColumn, "NO_COLUMN");
  EXPECT_DOUBLE_EQ(read.extents.x1, -179.1);
  EXPECT_DOUBLE_EQ(read.extents.y2, 71.4);
  EXPECT_EQ(read.coordSys, row.coordSys);
  EXPECT_EQ(read.symbol, row.symbol);
  EXPECT_EQ(read.renditionType, 0);
  ASSERT_EQ(cv::UpdateMapCatalogBounds(c, owner, "Counties's", cv::DblRect{0, 0, 0, 0}, 0), 1);
  ASSERT_EQ(cv::SetMapCatalogStyle(c, owner, "Counties's", "Brush (1,0,0)"), 1);
  ASSERT_TRUE(cv::ReadMapCatalogEntry(c, owner, "Counties's", &read));
  EXPECT_DOUBLE_EQ(read.extents.x2, 0.0);
  EXPECT_EQ(read.rows, 0.0);
  EXPECT_EQ(read.symbol, "Brush (1,0,0)");
  EXPECT_FALSE(cv::ReadMapCatalogEntry(c, owner, "no such table", &read));
  EXPECT_EQ(cv::DeleteMapCatalogRow(c, owner, "Counties's"), 1);
  cv::ClearErrors();
  EXPECT_EQ(cv::DeleteMapCatalogRow(c, owner, "Counties's"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgCatalogNoRow));
  cv::ClearErrors();
  // Extents that are no rectangle are refused before anything is written.
  row.extents = cv::DblRect{5, 0, 1, 1};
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
  const std::string file = cvtest::FreshFolder("spatial_catalog") + "/catalog.db";
  const int n = cvtest::ServerConnect(cvtest::SqliteConnectionString(file));
  cv::DbmsConnection *c = n ? cv::FindConnection(cv::GetDbmsLayer(), n) : nullptr;
  ASSERT_TRUE(c);
  // Without a catalog a delete has nothing to delete.
  cv::ClearErrors();
  EXPECT_EQ(cv::DeleteMapCatalogRow(c, "", "t"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgCatalogNoRow));
  cv::ClearErrors();
  CatalogRoundTrip(c, "");
  cvtest::ServerRun("Server " + std::to_string(n) + " Disconnect");
}

}  // namespace spatial_map_catalog_test
}  // namespace
