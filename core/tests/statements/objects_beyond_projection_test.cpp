// Objects written into a table in a transverse Mercator (a UTM zone) with nodes beyond the
// reach of the projection (here 85 degrees from its central meridian) have no coordinates
// there. Every way the edit layer takes objects in refuses such an object with a message
// naming the table and changes nothing, instead of storing the nodes at the corner of the
// grid; objects within reach are stored where they stand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "row_edit.h"
#include "statement_folder_support.h"

namespace {

class ObjectsBeyondProjection : public cvtest::StatementFolderTest {
 protected:
  ObjectsBeyondProjection() : StatementFolderTest("beyond_tm") {}
  void SetUp() override {
    StatementFolderTest::SetUp();
    ASSERT_TRUE(Do("Set CoordSys Earth Projection 1, 104"));
    // A Long/Lat table with an object in the zone and one reaching far out of it.
    ASSERT_TRUE(Do("Create Table ll (n Integer) File \"" + dir_ + "/ll.tab\""));
    ASSERT_TRUE(Do("Create Map For ll CoordSys Earth Projection 1, 104"));
    ASSERT_TRUE(Do("Insert Into ll (n, obj) Values (1, CreateLine(-76, 40, -74, 41))"));
    ASSERT_TRUE(Do("Insert Into ll (n, obj) Values (2, CreateLine(-80, 45, 10, 45))"));
    ASSERT_TRUE(Do("Commit Table ll"));
    ASSERT_TRUE(Do("Select * From ll Where n = 1 Into near NoSelect"));
    // UTM zone 18 (central meridian 75 degrees west).
    ASSERT_TRUE(Do("Create Table utm (n Integer) File \"" + dir_ + "/utm.tab\""));
    ASSERT_TRUE(Do("Create Map For utm CoordSys " + std::string(kUtm18)));
  }
  static constexpr const char *kUtm18 = "Earth Projection 8, 104, \"m\", -75, 0, 0.9996, 500000, 0";
  double Rows(const std::string &table) { return Number("TableInfo(" + table + ", 8)"); }
};

TEST_F(ObjectsBeyondProjection, AnObjectWithinReachIsStoredWhereItStands) {
  ASSERT_TRUE(Do("Insert Into utm (n, obj) Select n, obj From near"));
  ASSERT_TRUE(Do("Fetch First From utm"));
  EXPECT_NEAR(Number("CentroidX(utm.obj)"), -75, 0.01);
  EXPECT_NEAR(Number("CentroidY(utm.obj)"), 40.5, 0.01);
}

TEST_F(ObjectsBeyondProjection, EveryWayInRefusesTheObjectAndChangesNothing) {
  // Values, rows of another table, Update: each refused, the table as it was.
  EXPECT_FALSE(Do("Insert Into utm (n, obj) Values (7, CreateLine(-80, 45, 10, 45))"));
  EXPECT_TRUE(Posted(cv::kMsgObjectBeyondProjection));
  EXPECT_EQ(Rows("utm"), 0);
  EXPECT_FALSE(Do("Insert Into utm (n, obj) Select n, obj From ll"));
  EXPECT_TRUE(Posted(cv::kMsgObjectBeyondProjection));
  EXPECT_EQ(Rows("utm"), 0);
  ASSERT_TRUE(Do("Insert Into utm (n, obj) Select n, obj From near"));
  EXPECT_FALSE(Do("Update utm Set obj = CreateLine(-80, 45, 10, 45)"));
  EXPECT_TRUE(Posted(cv::kMsgObjectBeyondProjection));
  ASSERT_TRUE(Do("Fetch First From utm"));
  EXPECT_NEAR(Number("CentroidX(utm.obj)"), -75, 0.01);
  EXPECT_NEAR(Number("ObjectGeography(utm.obj, 3)"), -74, 0.01);
  ASSERT_TRUE(Do("Commit Table utm"));
  EXPECT_EQ(Rows("utm"), 1);
}

TEST_F(ObjectsBeyondProjection, ACopyIntoTheZoneKeepsTheRowWithoutAWrongObject) {
  // A copy keeps every row; an object with no place in the zone is left out with a
  // warning instead of being stored at the corner of the grid.
  const std::string target = dir_ + "/copy.tab";
  ASSERT_TRUE(Do("Commit Table ll As \"" + target + "\" CoordSys " + std::string(kUtm18)));
  EXPECT_TRUE(Posted(cv::kMsgObjectBeyondProjection));
  ASSERT_TRUE(Do("Open Table \"" + target + "\" As farcopy"));
  EXPECT_EQ(Rows("farcopy"), Rows("ll"));
  ASSERT_TRUE(Do("Fetch Rec 1 From farcopy"));
  EXPECT_GT(Number("Len(Str$(farcopy.obj))"), 0);  // the near line
  ASSERT_TRUE(Do("Fetch Rec 2 From farcopy"));
  EXPECT_EQ(Number("Len(Str$(farcopy.obj))"), 0);  // the far line, left out
  // Within reach, the same copy is made with its object where it stands.
  const std::string nearTarget = dir_ + "/near.tab";
  ASSERT_TRUE(Do("Commit Table near As \"" + nearTarget + "\" CoordSys " + std::string(kUtm18)));
  ASSERT_TRUE(Do("Open Table \"" + nearTarget + "\" As copied"));
  ASSERT_TRUE(Do("Fetch First From copied"));
  EXPECT_NEAR(Number("CentroidX(copied.obj)"), -75, 0.01);
}

}  // namespace
