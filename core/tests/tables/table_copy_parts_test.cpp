// Commit Table As reads and saves the copy part by part: the rows come out as a user reads
// them whatever the size of the parts, and the memory the copy holds does not grow with
// the rows copied (its pending rows never exceed one part).
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define CV_COPY_PARTS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CV_COPY_PARTS_ASAN 1
#endif
#endif
#ifdef CV_COPY_PARTS_ASAN
// The sanitizer runtime's count of the bytes its allocator holds (its header is not
// always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "edit_support.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "tables/map_file/map_file.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/table_hooks.h"
#include "tables/structure/table_copy_parts.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {

// Bytes the program's heap holds now (the sanitizer's allocator keeps its own count).
std::size_t CopyPartsLiveBytes() {
#ifdef CV_COPY_PARTS_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// The most the heap held at any report of new rows during a copy: the copy reports its
// rows when it has gathered them, before it saves them (the moment it holds the most).
std::size_t g_copyPartsPeak = 0;

void CopyPartsSample(cv::TableStorage *storage) {
  g_copyPartsPeak = std::max(g_copyPartsPeak, CopyPartsLiveBytes());
}

class TableCopyParts : public ::testing::Test {
 protected:
  void TearDown() override {
    cv::SetTableCopyPartRows(0);
    cvtest::CloseEverything();
  }
};

// A committed table of `rows` points with an Integer and a Char column.
void MakePointTable(const std::string &folder, int rows) {
  ASSERT_EQ(cvtest::RunText("Create Table src (id Integer, name Char(20)) File \"" + folder + "/src.tab\""), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Create Map For src CoordSys Earth Projection 1, 104"), 1) << cvtest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("src");
  ASSERT_NE(t, nullptr);
  cv::MemHandle code = cv::ParseExpressionText("CreatePoint(10, 20)", 0);
  ASSERT_TRUE(code && cv::ResolveExpressionNames(0, nullptr, &code));
  cv::ColumnAssignment a[3]{};
  a[0].column = 0;
  a[0].kind = cv::kAssignConstant;
  a[1].column = 1;
  a[1].kind = cv::kAssignConstant;
  char *text = nullptr;
  cv::AllocValueText(8, &a[1].value, &text);
  if (text) std::snprintf(text, 9, "a point");
  a[2].column = cv::kColumnObject;
  a[2].kind = cv::kAssignExpression;
  a[2].code = static_cast<const cv::ExpressionCode *>(code);
  bool ok = true;
  for (int i = 1; i <= rows && ok; ++i) {
    cv::SetValueFromLong(i, cv::kTagInteger, &a[0].value);
    std::int32_t id = 0;
    ok = cv::CopyRows(t, a, 3, nullptr, 0, &id) != 0;
  }
  cv::FreeValue(&a[1].value);
  ffree2(&code);
  ASSERT_TRUE(ok);
  ASSERT_EQ(cvtest::RunText("Commit Table src"), 1) << cvtest::FirstErrorText();
}

// The heap's growth over the start of the copy, at its highest, while a table of `rows`
// points is copied in parts of 500 rows.
std::size_t CopyPeakGrowth(int rows) {
  const std::string folder = cvtest::FreshFolder("copy_parts_" + std::to_string(rows));
  MakePointTable(folder, rows);
  cv::SetTableCopyPartRows(500);
  // The block caches grow with the files (up to their limit) whatever the copy holds.
  const std::int64_t limit = cv::SetMapBlockCacheLimit(0);
  cv::TableEvents().storageRowsChanged.Add(CopyPartsSample);
  const std::size_t start = CopyPartsLiveBytes();
  g_copyPartsPeak = start;
  const int ok = cvtest::RunText("Commit Table src As \"" + folder + "/copy.tab\"");
  cv::TableEvents().storageRowsChanged.Remove(CopyPartsSample);
  cv::SetMapBlockCacheLimit(limit);
  EXPECT_EQ(ok, 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalText("TableInfo(src, 8)"), std::to_string(rows));
  cvtest::CloseEverything();
  EXPECT_EQ(cvtest::RunText("Open Table \"" + folder + "/copy.tab\" As copy"), 1);
  EXPECT_EQ(cvtest::EvalText("TableInfo(copy, 8)"), std::to_string(rows));
  cvtest::CloseEverything();
  return g_copyPartsPeak - start;
}

TEST_F(TableCopyParts, MemoryDoesNotGrowWithTheRows) {
  const std::size_t small = CopyPeakGrowth(2000);
  const std::size_t large = CopyPeakGrowth(16000);
  // Eight times the rows: a copy that held them all would hold about eight times the
  // memory; one that holds a part at a time holds about the same. Beside the part, a copy
  // of plain points keeps each point's place (in a vector, up to twice its size) to build
  // the index from its leaves up at the end.
  const std::size_t points = 2 * 16000 * sizeof(cv::MapBulkPoint);
  EXPECT_LT(large, small * 2 + (256u << 10) + points)
      << "2,000 rows: " << small << " bytes, 16,000 rows: " << large;
}

// The rows of a copy made in parts of 40 from a table with pending edits (a row changed,
// one deleted, one added) are the rows a user reads, in their order.
TEST_F(TableCopyParts, PartsCopyTheRowsAUserReads) {
  const std::string folder = cvtest::FreshFolder("copy_parts_rows");
  cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\""), 1);
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"Changed\" Where RowID = 41"), 1);
  ASSERT_EQ(cvtest::RunText("Delete From places Where RowID = 80"), 1);
  ASSERT_EQ(cvtest::RunText("Insert Into places (code, name, obj) Values (999, \"New\", CreatePoint(3, 4))"), 1);
  const auto rowsOf = [](const std::string &table) {
    std::vector<std::string> rows;
    cv::TableRecord *t = cv::FindTable(table.c_str());
    for (std::int32_t r = 1; t && r <= cv::GetTableRowCount(t); ++r) {
      if (!cv::FetchRow(t, cv::kFetchRow, r)) continue;
      rows.push_back(cvtest::EvalText(table + ".code") + "|" + cvtest::EvalText(table + ".name") + "|" +
                     cvtest::EvalText("Round(CentroidX(" + table + ".obj), 0.000001)") + "|" +
                     cvtest::EvalText("Round(CentroidY(" + table + ".obj), 0.000001)"));
    }
    return rows;
  };
  const std::vector<std::string> model = rowsOf("places");
  ASSERT_EQ(model.size(), 177u);
  cv::SetTableCopyPartRows(40);
  ASSERT_EQ(cvtest::RunText("Commit Table places As \"" + folder + "/copy.tab\""), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/copy.tab\""), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(rowsOf("copy"), model);
  cv::ClearErrors();
}

}  // namespace
