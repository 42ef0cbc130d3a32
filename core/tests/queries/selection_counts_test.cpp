// What the menus ask of the selection: how many selected rows can still be read (up to a
// cap) and whether it is "simple" (nothing, or one point, line, arc, polyline or region),
// over copies of the fixture tables with objects of several kinds.
#include <gtest/gtest.h>

#include <functional>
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

// A result's rows, however they fall in its table (every other row, pairs, long runs, in
// the order of a column), are the selection row for row; rows then selected, deselected,
// inverted and deleted through it follow. A result of many ids in short runs is held as a
// map of the table's rows, one of long runs as their list: both must answer alike.
TEST(SelectionRows, ScatteredAndRunsOfResultRows) {
  const std::string folder = cvtest::FreshFolder("selrows");
  ASSERT_EQ(qtest::RunText("Open Table \"" + cvtest::CopyFixtureTable("us/counties", folder) + "\" As c"), 1);
  cv::TableRecord *c = cv::FindTable("c");
  ASSERT_NE(c, nullptr);
  const std::int32_t n = cv::GetTableRowCount(c);
  ASSERT_GT(n, 3000);
  struct Case {
    const char *where;
    std::function<bool(std::int32_t)> selected;
  };
  const std::vector<Case> cases = {
      {"RowID Mod 2 = 0", [](std::int32_t id) { return id % 2 == 0; }},
      {"RowID Mod 3 <> 0", [](std::int32_t id) { return id % 3 != 0; }},
      {"RowID Mod 5 = 0 Order By name", [](std::int32_t id) { return id % 5 == 0; }},
      {"RowID < 1000 Or RowID > 2000", [](std::int32_t id) { return id < 1000 || id > 2000; }},
      // Lone rows at the ends of the map's words (ids 63 and 128).
      {"RowID = 63 Or RowID = 128 Or RowID > 500", [](std::int32_t id) { return id == 63 || id == 128 || id > 500; }},
  };
  const auto expectRows = [&](const std::function<bool(std::int32_t)> &selected) {
    std::uint32_t count = 0;
    for (std::int32_t id = 1; id <= n; ++id) {
      if (selected(id)) ++count;
      ASSERT_EQ(cv::IsRowSelected(c, id) != 0, selected(id)) << "row " << id;
    }
    EXPECT_EQ(cv::IsRowSelected(c, n + 1), 0);
    EXPECT_EQ(cv::SelectedRowCount(), count);
    // Read back one by one, in order.
    EXPECT_EQ(cv::CountSelectedRowsCapped(n + 1), static_cast<int>(count));
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.where);
    ASSERT_EQ(qtest::RunText(std::string("Select * From c Where ") + k.where), 1);
    expectRows(k.selected);
    // One row more and one less, then every other row of the table.
    std::int32_t in = 0, out = 0;
    for (std::int32_t id = 1; id <= n && (!in || !out); ++id) (k.selected(id) ? in : out) = id;
    ASSERT_EQ(cv::SelectRow(c, out, 1), 1);
    ASSERT_EQ(cv::SelectRow(c, in, 0), 1);
    const auto changed = [&](std::int32_t id) { return id == out || (id != in && k.selected(id)); };
    expectRows(changed);
    ASSERT_EQ(cv::InvertSelection(), 1);
    expectRows([&](std::int32_t id) { return !changed(id); });
    cv::ClearSelection();
    EXPECT_EQ(cv::SelectedRowCount(), 0u);
  }
  // The rows of a scattered result deleted through the selection.
  ASSERT_EQ(qtest::RunText("Select * From c Where RowID Mod 2 = 1"), 1);
  ASSERT_EQ(qtest::RunText("Delete From Selection"), 1);
  ASSERT_EQ(qtest::RunText("Select * From c Where RowID Mod 2 = 1"), 1);
  EXPECT_EQ(cv::SelectedRowCount(), 0u);
  ASSERT_EQ(qtest::RunText("Select * From c"), 1);
  EXPECT_EQ(cv::SelectedRowCount(), static_cast<std::uint32_t>(n / 2));
  qtest::CloseEverything();
}

}  // namespace
