// The query texts of Oracle's older layouts: point-code columns (the server decodes and
// encodes points) and relational SDO layers (geometry rows joined by SDO_GID), the probe
// of a layer table through the scripted driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "objects/object_record.h"
#include "scripted_server_support.h"
#include "servers/oracle/oracle_point_codes.h"
#include "servers/oracle/oracle_relational_layers.h"

namespace {
namespace oracle_layer_texts_test {

using Texts = std::vector<std::string>;

// A point-code column keeps its bounds as x1, y1, x2, y2, and each coordinate is coded against its
// own pair: dimension 1 within -10 to 10, dimension 2 within -20 to 20. The object's item is taken
// out of the list at its index and the two decoded coordinates go to the end, so the positions of
// the items after it move down by one.
TEST(OraclePointCodes, ItemsConditionsAndValues) {
  const cv::PointCodeColumn pc{"PT", {-10, -20, 10, 20}};
  Texts items = {"A", "OBJ", "B"};
  ASSERT_TRUE(cv::AddPointCodeSelectItems(&items, 1, "T", "\"", pc));
  EXPECT_EQ(items, (Texts{"A", "B", "MDSYS.HHDECODE( T.\"PT\" ,1, -10.00000000, 10.00000000) CV_X",
                          "MDSYS.HHDECODE( T.\"PT\" ,2, -20.00000000, 20.00000000) CV_Y"}));
  // The window arrives as x1, y1, x2, y2 but the server function wants the limits of one dimension
  // together, so "1", "2", "3", "4" comes out as 1, 3, 2, 4.
  EXPECT_EQ(cv::PointCodeRangeCondition(pc, "T", "\"", "1", "2", "3", "4"),
            "MDSYS.HHRANGE_INTERSECTS(T.\"PT\", -10.00000000, 10.00000000, -20.00000000, 20.00000000, 1, 3, 2, 4) = 1");
  cv::CoordSys cs{};
  // With a plain unit system the record's integer coordinates and the column's values are the same
  // numbers, so 30 is expected as 30.00000000.
  cv::SetUnitNonEarthCoordSys(&cs);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *r = nullptr;
  ASSERT_TRUE(cv::NewObject(&h, &r, cv::kObjPoint, 0));
  // A point outside the bounds goes to the server as it is.
  const cv::IntPoint at{30, -5};
  cv::SetPointObject(r, &at, &cv::GetCurrentStyles()->symbol);
  std::string column, value, set;
  ASSERT_TRUE(cv::PointCodeInsertValues(pc, "\"", r, &cs, &column, &value));
  EXPECT_EQ(column, "\"PT\"");
  EXPECT_EQ(value, "MDSYS.HHENCODE( 30.00000000, -10.00000000, 10.00000000, 7, -5.00000000, -20.00000000, "
                   "20.00000000, 7)");
  // No object at all is a valid update and clears the column.
  ASSERT_TRUE(cv::PointCodeUpdateSet(pc, "\"", nullptr, &cs, &set));
  EXPECT_EQ(set, "\"PT\"=NULL");
  cv::FreeObject(&h);
  ASSERT_TRUE(cv::NewObject(&h, &r, cv::kObjRegion, 0));
  // A point code can hold nothing but a point, so a region yields no insert values.
  EXPECT_FALSE(cv::PointCodeInsertValues(pc, "\"", r, &cs, &column, &value));
  cv::FreeObject(&h);
}

TEST(OracleRelationalLayers, TheQueryIsRewrittenAroundTheGeometryTable) {
  const std::string table = "\"ROADS\"";
  std::string from = "\"ROADS\"";
  // The suffix goes inside the closing quote, which keeps the geometry table's name one quoted
  // identifier.
  cv::AddSdoGeometryTable(&from, table, "\"");
  EXPECT_EQ(from, "\"ROADS\",\"ROADS_SDOGEOM\"");
  // The blanks at the end are there to be trimmed: a single one is left before AND.
  std::string where = "NAME = 'A'  ";
  cv::AddSdoGeometryJoin(&where, table, "GID", "\"");
  EXPECT_EQ(where, "NAME = 'A' AND  \"ROADS\".\"GID\" = \"ROADS_SDOGEOM\".\"SDO_GID\"");
  struct Case {
    const char *clause;
    bool ok;
    const char *expected;
  } const cases[] = {
      {"", true, " ORDER BY \"ROADS\".\"GID\",\"ROADS_SDOGEOM\".SDO_ESEQ,\"ROADS_SDOGEOM\".SDO_SEQ "},
      {"ORDER BY NAME FOR UPDATE", true,
       "ORDER BY NAME  ,\"ROADS\".\"GID\",\"ROADS_SDOGEOM\".SDO_ESEQ,\"ROADS_SDOGEOM\".SDO_SEQ FOR UPDATE"},
      {"GROUP BY NAME", false, "GROUP BY NAME"}};
  // FOR UPDATE has to stay last, so the sort columns are put in front of it and behind the
  // caller's own. A grouped query cannot be joined to geometry rows, and its clause must come back
  // unchanged.
  for (const Case &c : cases) {
    std::string clause = c.clause;
    EXPECT_EQ(cv::AddSdoGeometryOrder(&clause, table, "GID", "\""), c.ok) << c.clause;
    EXPECT_EQ(clause, c.expected) << c.clause;
  }
  Texts items = {"A", "OBJ"};
  ASSERT_TRUE(cv::AddSdoGeometrySelectItems(&items, 1, "T", "GID", "\"", 2));
  // Two pairs a row give four ordinate columns, numbered from 1.
  EXPECT_EQ(items, (Texts{"A", "T.\"GID\"", "\"SDO_ETYPE\"", "\"SDO_ESEQ\"", "\"SDO_SEQ\"", "\"SDO_X1\"",
                          "\"SDO_Y1\"", "\"SDO_X2\"", "\"SDO_Y2\""}));
}

TEST(OracleRelationalLayers, TheLayerTableGivesThePointsPerRow) {
  // The answer for ROADS stands before the wildcard that fails, so a question about another table,
  // such as PARKS, falls through to the error.
  cvtest::ScriptedServer s("SCRIPTED", "dbms Oracle SDO Server\nversion 7.3\n"
                                       "when Select SDO_ORDCNT from \"GIS\".\"ROADS_SDOLAYER\"\n"
                                       "columns N integer\nrow 7\n"
                                       "when Select SDO_ORDCNT from*\nerror ORA-00942\n");
  ASSERT_TRUE(s.connection());
  int n = -1;
  EXPECT_TRUE(cv::IsSdoLayerTable(s.connection(), "GIS", "ROADS", &n));
  // Seven ordinates hold three whole pairs; the odd one is dropped (7 / 2 = 3).
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(cv::IsSdoLayerTable(s.connection(), "GIS", "PARKS", &n));
}

}  // namespace oracle_layer_texts_test
}  // namespace
