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

#include "tables/edits/row_edit.h"
#include "foundation/message_ids.h"
#include "statement_folder_support.h"
#include "test_support.h"

namespace {

// What a copy told of the objects it left out: "count of new table" for each warning posted
// by the last statement ("" when none was). A copy tells it once, with the whole count.
std::string LeftOut() {
  std::string told;
  for (const cvtest::PostedError &e : cvtest::PostedErrors())
    if (e.id == cv::kMsgCopyObjectsLeftOut) told += (told.empty() ? "" : "; ") + e.arg1 + " of " + e.arg2;
  return told;
}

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
  EXPECT_EQ(LeftOut(), "1 of copy");
  ASSERT_TRUE(Do("Open Table \"" + target + "\" As farcopy"));
  EXPECT_EQ(Rows("farcopy"), Rows("ll"));
  ASSERT_TRUE(Do("Fetch Rec 1 From farcopy"));
  EXPECT_GT(Number("Len(Str$(farcopy.obj))"), 0);  // the near line
  ASSERT_TRUE(Do("Fetch Rec 2 From farcopy"));
  EXPECT_EQ(Number("Len(Str$(farcopy.obj))"), 0);  // the far line, left out
  // Within reach, the same copy is made with its object where it stands.
  const std::string nearTarget = dir_ + "/near.tab";
  ASSERT_TRUE(Do("Commit Table near As \"" + nearTarget + "\" CoordSys " + std::string(kUtm18)));
  EXPECT_EQ(LeftOut(), "");
  ASSERT_TRUE(Do("Open Table \"" + nearTarget + "\" As copied"));
  ASSERT_TRUE(Do("Fetch First From copied"));
  EXPECT_NEAR(Number("CentroidX(copied.obj)"), -75, 0.01);
}

// The same zone with bounds that end 100 km either side of its central meridian: a point
// or line within reach of the projection but beyond the bounds has no place on the table's
// grid either. Stored, it would be moved onto the edge of the bounds (hundreds of
// kilometres away) without a word; each way in refuses it as above, a copy leaves it out.
class ObjectsBeyondGrid : public cvtest::StatementFolderTest {
 protected:
  ObjectsBeyondGrid() : StatementFolderTest("beyond_grid") {}
  void SetUp() override {
    StatementFolderTest::SetUp();
    ASSERT_TRUE(Do("Set CoordSys Earth Projection 1, 104"));
    ASSERT_TRUE(Do("Create Table ll (n Integer) File \"" + dir_ + "/ll.tab\""));
    ASSERT_TRUE(Do("Create Map For ll CoordSys Earth Projection 1, 104"));
    ASSERT_TRUE(Do("Insert Into ll (n, obj) Values (1, CreatePoint(-75.5, 40))"));
    ASSERT_TRUE(Do("Insert Into ll (n, obj) Values (2, CreatePoint(-70, 40))"));
    ASSERT_TRUE(Do("Insert Into ll (n, obj) Values (3, CreateLine(-75.5, 40, -70, 41))"));
    ASSERT_TRUE(Do("Commit Table ll"));
    ASSERT_TRUE(Do("Create Table zone (n Integer) File \"" + dir_ + "/zone.tab\""));
    ASSERT_TRUE(Do("Create Map For zone CoordSys " + std::string(kZone)));
  }
  static constexpr const char *kZone =
      "Earth Projection 8, 104, \"m\", -75, 0, 0.9996, 500000, 0 Bounds (400000, 4000000) (600000, 5000000)";
  double Rows(const std::string &table) { return Number("TableInfo(" + table + ", 8)"); }
};

TEST_F(ObjectsBeyondGrid, EveryWayInRefusesAnObjectBeyondTheBounds) {
  const char *objects[] = {"CreatePoint(-70, 40)", "CreateLine(-75.5, 40, -70, 41)"};
  for (const char *object : objects) {
    SCOPED_TRACE(object);
    EXPECT_FALSE(Do(std::string("Insert Into zone (n, obj) Values (7, ") + object + ")"));
    EXPECT_TRUE(Posted(cv::kMsgObjectBeyondProjection));
    EXPECT_EQ(Rows("zone"), 0);
  }
  EXPECT_FALSE(Do("Insert Into zone (n, obj) Select n, obj From ll"));
  EXPECT_TRUE(Posted(cv::kMsgObjectBeyondProjection));
  EXPECT_EQ(Rows("zone"), 0);
  ASSERT_TRUE(Do("Select * From ll Where n = 1 Into inside NoSelect"));
  ASSERT_TRUE(Do("Insert Into zone (n, obj) Select n, obj From inside"));
  EXPECT_FALSE(Do("Update zone Set obj = CreatePoint(-70, 40)"));
  EXPECT_TRUE(Posted(cv::kMsgObjectBeyondProjection));
  ASSERT_TRUE(Do("Fetch First From zone"));
  EXPECT_NEAR(Number("CentroidX(zone.obj)"), -75.5, 1e-6);
}

TEST_F(ObjectsBeyondGrid, ACopyLeavesOutWhatWouldBeMovedAndKeepsTheRest) {
  const std::string target = dir_ + "/copy.tab";
  ASSERT_TRUE(Do("Commit Table ll As \"" + target + "\" CoordSys " + std::string(kZone)));
  EXPECT_EQ(LeftOut(), "2 of copy");
  ASSERT_TRUE(Do("Open Table \"" + target + "\" As copied"));
  EXPECT_EQ(Rows("copied"), 3);
  ASSERT_TRUE(Do("Fetch Rec 1 From copied"));
  EXPECT_NEAR(Number("CentroidX(copied.obj)"), -75.5, 1e-6);
  EXPECT_NEAR(Number("CentroidY(copied.obj)"), 40, 1e-6);
  for (int row : {2, 3}) {
    ASSERT_TRUE(Do("Fetch Rec " + std::to_string(row) + " From copied"));
    EXPECT_EQ(Number("Len(Str$(copied.obj))"), 0) << row;
  }
}

// Azimuthal systems (the Lambert azimuthal equal-area of Europe as the projection file has
// it, range 90 degrees about 10 E 52 N; an azimuthal equidistant of range 60 about the
// north pole) lay every place beyond their range on the range's circle. Stored there, a
// place in Chile or New Zealand stood on the circle thousands of kilometres from itself,
// without a word: each way in now refuses such an object, a copy leaves it out with a
// warning, and places within the range are stored where they stand.
struct RangeCase {
  const char *system;
  const char *nearPoint;  // longitude, latitude within the range
  const char *farPoint;   // beyond it
};

class ObjectsBeyondRange : public cvtest::StatementFolderTest,
                           public ::testing::WithParamInterface<RangeCase> {
 protected:
  ObjectsBeyondRange() : StatementFolderTest("beyond_range") {}
  double Rows(const std::string &table) { return Number("TableInfo(" + table + ", 8)"); }
};

TEST_P(ObjectsBeyondRange, APlaceBeyondTheRangeIsNotStoredOnItsCircle) {
  const RangeCase c = GetParam();
  ASSERT_TRUE(Do("Set CoordSys Earth Projection 1, 104"));
  ASSERT_TRUE(Do("Create Table ll (n Integer) File \"" + dir_ + "/ll.tab\""));
  ASSERT_TRUE(Do("Create Map For ll CoordSys Earth Projection 1, 104"));
  ASSERT_TRUE(Do(std::string("Insert Into ll (n, obj) Values (1, CreatePoint(") + c.nearPoint + "))"));
  ASSERT_TRUE(Do(std::string("Insert Into ll (n, obj) Values (2, CreatePoint(") + c.farPoint + "))"));
  ASSERT_TRUE(Do(std::string("Insert Into ll (n, obj) Values (3, CreateLine(") + c.nearPoint + ", " + c.farPoint +
                 "))"));
  ASSERT_TRUE(Do("Commit Table ll"));
  ASSERT_TRUE(Do("Create Table az (n Integer) File \"" + dir_ + "/az.tab\""));
  ASSERT_TRUE(Do(std::string("Create Map For az CoordSys ") + c.system));
  // Values and rows of another table: refused, the table as it was.
  EXPECT_FALSE(Do(std::string("Insert Into az (n, obj) Values (7, CreatePoint(") + c.farPoint + "))"));
  EXPECT_TRUE(Posted(cv::kMsgObjectBeyondProjection));
  EXPECT_FALSE(Do("Insert Into az (n, obj) Select n, obj From ll"));
  EXPECT_TRUE(Posted(cv::kMsgObjectBeyondProjection));
  EXPECT_EQ(Rows("az"), 0);
  ASSERT_TRUE(Do(std::string("Insert Into az (n, obj) Values (1, CreatePoint(") + c.nearPoint + "))"));
  EXPECT_FALSE(Do(std::string("Update az Set obj = CreateLine(") + c.nearPoint + ", " + c.farPoint + ")"));
  EXPECT_TRUE(Posted(cv::kMsgObjectBeyondProjection));
  // A copy keeps every row, the near point where it stands.
  const std::string target = dir_ + "/copy.tab";
  ASSERT_TRUE(Do("Commit Table ll As \"" + target + "\" CoordSys " + c.system));
  EXPECT_EQ(LeftOut(), "2 of copy");
  ASSERT_TRUE(Do("Open Table \"" + target + "\" As copied"));
  EXPECT_EQ(Rows("copied"), 3);
  ASSERT_TRUE(Do("Fetch Rec 1 From copied"));
  const std::string nearPoint = c.nearPoint;
  EXPECT_NEAR(Number("CentroidX(copied.obj)"), std::stod(nearPoint), 1e-6);
  EXPECT_NEAR(Number("CentroidY(copied.obj)"), std::stod(nearPoint.substr(nearPoint.find(',') + 1)), 1e-6);
  for (int row : {2, 3}) {
    ASSERT_TRUE(Do("Fetch Rec " + std::to_string(row) + " From copied"));
    EXPECT_EQ(Number("Len(Str$(copied.obj))"), 0) << row;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, ObjectsBeyondRange,
    ::testing::Values(RangeCase{"Earth Projection 4, 33, \"m\", 10, 52, 90 Affine Units \"m\", 1, 0, 4321000, 0, 1, "
                                "3210000 Bounds (-4699030.77, -5810047.85) (13341030.77, 12230047.85)",
                                "-70, 40", "-70, -33"},
                      RangeCase{"Earth Projection 5, 104, \"m\", 0, 90, 60 Bounds (-1e7, -1e7) (1e7, 1e7)",
                                "100, 35", "100, 25"}));

// A latitude beyond either pole is no place on the Earth: a projected table (the states'
// Albers conic) stored such a point at the north pole (CreatePoint(1000, 1000) read back
// as 0, 90) without a word. Each way in refuses it, as a Long/Lat table already did; the
// poles themselves and places near them are stored where they stand.
class ObjectsBeyondThePoles : public cvtest::StatementFolderTest {
 protected:
  ObjectsBeyondThePoles() : StatementFolderTest("beyond_poles") {}
  static constexpr const char *kAlbers = "Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0";
  double Rows(const std::string &table) { return Number("TableInfo(" + table + ", 8)"); }
};

TEST_F(ObjectsBeyondThePoles, APlaceBeyondAPoleIsRefusedNotMovedOntoIt) {
  ASSERT_TRUE(Do("Set CoordSys Earth Projection 1, 104"));
  ASSERT_TRUE(Do("Create Table al (n Integer) File \"" + dir_ + "/al.tab\""));
  ASSERT_TRUE(Do("Create Map For al CoordSys " + std::string(kAlbers)));
  ASSERT_TRUE(Do("Insert Into al (n, obj) Values (1, CreatePoint(-100, 40))"));
  const struct {
    const char *object;
    bool stored;
    double x, y;
  } cases[] = {
      {"CreatePoint(1000, 1000)", false, 0, 0},
      {"CreatePoint(10, 95)", false, 0, 0},
      {"CreatePoint(10, -90.5)", false, 0, 0},
      {"CreateLine(-100, 40, -100, 91)", false, 0, 0},
      {"CreatePoint(-96, 89.5)", true, -96, 89.5},
      {"CreatePoint(-120, -60)", true, -120, -60},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.object);
    EXPECT_EQ(Do(std::string("Update al Set obj = ") + c.object + " Where RowID = 1"), c.stored);
    EXPECT_EQ(Posted(cv::kMsgObjectBeyondProjection), !c.stored);
    ASSERT_TRUE(Do("Fetch First From al"));
    EXPECT_NEAR(Number("CentroidX(al.obj)"), c.stored ? c.x : -100, 1e-6);
    EXPECT_NEAR(Number("CentroidY(al.obj)"), c.stored ? c.y : 40, 1e-6);
    if (c.stored) { ASSERT_TRUE(Do("Update al Set obj = CreatePoint(-100, 40) Where RowID = 1")); }
    EXPECT_FALSE(Do(std::string("Insert Into al (n, obj) Values (2, CreatePoint(10, 95))")));
    EXPECT_EQ(Rows("al"), 1);
  }
}

}  // namespace
