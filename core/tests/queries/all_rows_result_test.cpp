// The result of a Select with no Where over a table whose rows are partly deleted (in the
// file, or in unsaved edits) holds only the live rows: its row count, the selection's
// count, Fetch through it and its rows' ids agree with a Where that keeps every row. A
// table without deleted rows still gives the all-rows result that shares its row ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "query_support.h"
#include "tables/rows/row_fetch.h"
#include "tables/table_record.h"
#include "test_support.h"

namespace {
namespace all_rows_result_test {

std::string Info(const std::string &text) {
  cv::MemHandle code = cv::ParseExpressionText(text.c_str(), 0);
  if (!code) return "<error>";
  char buffer[512] = "";
  const bool ok = cv::ResolveExpressionNames(0, nullptr, &code) &&
                  cv::EvaluateToText(static_cast<const cv::ExpressionCode *>(code), buffer, sizeof buffer, 0);
  ffree2(&code);
  return ok ? std::string(buffer) : "<error>";
}

// The states' names of a query's rows, read by Fetch Next from the first.
std::vector<std::string> NamesByFetch(const std::string &query) {
  std::vector<std::string> names;
  EXPECT_EQ(qtest::RunText("Fetch First From " + query), 1) << qtest::FirstErrorText();
  while (Info("EOT(" + query + ")") == "F") {
    names.push_back(Info(query + ".name"));
    if (qtest::RunText("Fetch Next From " + query) != 1) break;
  }
  return names;
}

class AllRowsResult : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder("allrows");
    path_ = cvtest::CopyFixtureTable("us/states", folder_);
    Run("Open Table \"" + path_ + "\" As states");
  }
  void TearDown() override { qtest::CloseEverything(); }
  void Run(const std::string &statement) {
    ASSERT_EQ(qtest::RunText(statement), 1) << statement << ": " << qtest::FirstErrorText();
  }
  // Rows 2, 5 and the last deleted; saved to the file and the table opened again when asked.
  void DeleteRows(bool saved) {
    for (int row : {2, 5, 56}) Run("Delete From states Where Rowid = " + std::to_string(row));
    if (!saved) return;
    Run("Commit Table states");
    Run("Close Table states");
    Run("Open Table \"" + path_ + "\" As states");
  }
  std::string folder_;
  std::string path_;
};

TEST_F(AllRowsResult, CountsOnlyLiveRowsAsAWhereDoes) {
  for (const bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "deleted in the file" : "deleted in unsaved edits");
    if (saved) {
      qtest::CloseEverything();
      SetUp();
    }
    DeleteRows(saved);
    EXPECT_EQ(Info("TableInfo(states, 8)"), "56");  // the table itself keeps its row ids
    Run("Select * From states Where 1 Into kept");
    Run("Select * From states Into whole");
    EXPECT_EQ(Info("TableInfo(whole, 8)"), "53");
    EXPECT_EQ(Info("SelectionInfo(3)"), "53");
    EXPECT_EQ(Info("TableInfo(kept, 8)"), "53");
    const std::vector<std::string> kept = NamesByFetch("kept");
    EXPECT_EQ(kept.size(), 53u);
    EXPECT_EQ(NamesByFetch("whole"), kept);
    // Row n of the result is the n-th live row, its RowID the table's.
    Run("Fetch Rec 53 From whole");
    EXPECT_EQ(Info("whole.name"), kept.back());
    Run("Fetch Rec 2 From whole");
    EXPECT_EQ(Info("whole.name"), kept[1]);
    Run("Select RowID From states Into ids");
    Run("Fetch Rec 2 From ids");
    EXPECT_EQ(Info("ids.col1"), "3");
    Run("Fetch Last From ids");
    EXPECT_EQ(Info("ids.col1"), "55");
  }
}

TEST_F(AllRowsResult, WithoutDeletedRowsSharesTheTablesRows) {
  Run("Select * From states Into whole");
  cv::TableRecord *whole = cv::FindTable("whole");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->storageClass, cv::kClassAllRows);
  EXPECT_EQ(Info("SelectionInfo(3)"), "56");
  DeleteRows(false);
  Run("Select * From states Into whole");
  whole = cv::FindTable("whole");
  ASSERT_NE(whole, nullptr);
  EXPECT_NE(whole->storageClass, cv::kClassAllRows);
}

}  // namespace all_rows_result_test
}  // namespace
