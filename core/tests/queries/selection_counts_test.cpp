// What the menus ask of the selection: how many selected rows can still be read (up to a
// cap) and whether it is "simple" (nothing, or one point, line, arc, polyline or region),
// over copies of the fixture tables with objects of several kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/open_tables.h"
#include "queries/queries.h"
#include "query_support.h"
#include "test_support.h"

namespace {

class SelectionCounts : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = cvtest::FreshFolder("selcount");
    for (const char *t : {"us/states", "world/places"})
      ASSERT_EQ(qtest::RunText("Open Table \"" + cvtest::CopyFixtureTable(t, folder) + "\""), 1) << t;
    // A rectangle beside the points: an object whose nodes are not edited one by one.
    ASSERT_EQ(qtest::RunText("Insert Into places (Obj) Values (MBR(CreateCircle(10, 10, 100)))"), 1);
  }
  void TearDown() override { qtest::CloseEverything(); }
};

TEST_F(SelectionCounts, CappedCountAndSimpleFlag) {
  struct Case {
    const char *select;   // empty: nothing selected
    int cap;
    int count;
    int simple;
  };
  const std::vector<Case> cases = {
      {"", 2, 0, 1},
      {"Select * From states Where name = \"Utah\"", 2, 1, 1},
      {"Select * From states Where name = \"Utah\" Or name = \"Ohio\" Or name = \"Iowa\"", 2, 2, 0},
      {"Select * From states Where name = \"Utah\" Or name = \"Ohio\" Or name = \"Iowa\"", 10, 3, 0},
      {"Select * From states Where name = \"Utah\" Or name = \"Ohio\"", 1, 1, 0},
      {"Select * From places Where RowID = 1", 2, 1, 1},
      {"Select * From places Where ObjectInfo(obj, 1) = 8", 2, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.select);
    cv::ClearSelection();
    if (*c.select) {
      ASSERT_EQ(qtest::RunText(c.select), 1);
    }
    EXPECT_EQ(cv::CountSelectedRowsCapped(c.cap), c.count);
    EXPECT_EQ(cv::GetSelectionSimpleFlag(), c.simple);
  }
}

TEST_F(SelectionCounts, RowsSelectedOneByOne) {
  cv::TableRecord *states = cv::FindTable("states");
  ASSERT_NE(states, nullptr);
  for (std::int32_t id : {1, 2, 3}) ASSERT_EQ(cv::SelectRow(states, id, 1), 1);
  EXPECT_EQ(cv::CountSelectedRowsCapped(2), 2);
  EXPECT_EQ(cv::GetSelectionSimpleFlag(), 0);
  // Down to one region.
  ASSERT_EQ(cv::SelectRow(states, 1, 0), 1);
  ASSERT_EQ(cv::SelectRow(states, 3, 0), 1);
  EXPECT_EQ(cv::CountSelectedRowsCapped(2), 1);
  EXPECT_EQ(cv::GetSelectionSimpleFlag(), 1);
  EXPECT_EQ(cv::CountSelectedRowsCapped(0), 0);
}

}  // namespace
