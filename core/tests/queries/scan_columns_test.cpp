// A scan of one native table decodes only the columns its expressions name: the other
// columns' buffers keep what they held while the scan reads rows, and the row current when
// it ends is read again whole. Expressions that may read a column some other way (an
// Alias variable) have the rows read whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/open_tables.h"
#include "query_support.h"
#include "tables/rows/row_fetch.h"
#include "tables/rows/row_read_columns.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace scan_columns_test {

std::string ColumnText(cv::TableRecord *t, int column) {
  const char *text = cv::GetValueString(&t->members[0]->fields[column].value);
  return text ? text : "";
}

class ScanColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = cvtest::FreshFolder("scan_columns");
    cvtest::CopyFixtureTable("world/places", folder);
    Run("Open Table \"" + folder + "/places.tab\"");
    t_ = cv::FindTable("places");
    ASSERT_NE(t_, nullptr);
  }
  void TearDown() override { qtest::CloseEverything(); }
  void Run(const std::string &statement) {
    ASSERT_EQ(qtest::RunText(statement), 1) << statement << ": " << qtest::FirstErrorText();
  }
  // The row's name as a read of the whole row gives it.
  std::string NameOfRow(std::int32_t row) {
    EXPECT_EQ(cv::FetchRow(t_, cv::kFetchRow, row), 1);
    return ColumnText(t_, 1);
  }
  cv::TableRecord *t_ = nullptr;
};

TEST_F(ScanColumns, RowsDecodeOnlyTheNamedColumns) {
  const std::string second = NameOfRow(2), first = NameOfRow(1);
  ASSERT_NE(first, second);
  {
    cv::RowReadColumnsScope scope(t_, {true, false, false, false});
    ASSERT_EQ(cv::FetchRow(t_, cv::kFetchRow, 2), 1);
    EXPECT_EQ(t_->members[0]->fields[0].value.u.integer, 834);  // the code of row 2
    EXPECT_EQ(ColumnText(t_, 1), first) << "the name is not decoded";
  }
  EXPECT_EQ(ColumnText(t_, 1), second) << "the current row read again whole";
}

// A scan naming no column (the objects alone, or a count) decodes none, and still passes
// over the rows deleted in the file.
TEST_F(ScanColumns, AScanOfNoColumnDecodesNoneAndSkipsDeletedRows) {
  const std::string second = NameOfRow(2), first = NameOfRow(1);
  const std::int32_t firstCode = t_->members[0]->fields[0].value.u.integer;
  {
    cv::RowReadColumnsScope scope(t_, {false, false, false, false});
    ASSERT_EQ(cv::FetchRow(t_, cv::kFetchRow, 2), 1);
    EXPECT_EQ(t_->currentRow, 2);
    EXPECT_EQ(t_->members[0]->fields[0].value.u.integer, firstCode) << "the code is not decoded";
    EXPECT_EQ(ColumnText(t_, 1), first) << "the name is not decoded";
  }
  EXPECT_EQ(ColumnText(t_, 1), second) << "the current row read again whole";
  Run("Delete From places Where RowID = 3");
  Run("Commit Table places");
  Run("Select Count(*), Sum(CentroidX(obj)) From places Into s NoSelect");
  Run("Select Count(*), Sum(CentroidX(obj)) From places Where RowID <> 3 And name <> \"\" Into w NoSelect");
  cv::TableRecord *scanned = cv::FindTable("s"), *whole = cv::FindTable("w");
  ASSERT_TRUE(scanned && whole);
  ASSERT_EQ(cv::FetchRow(scanned, cv::kFetchRow, 1), 1);
  ASSERT_EQ(cv::FetchRow(whole, cv::kFetchRow, 1), 1);
  double count = 0, sum = 0, wholeCount = 0, wholeSum = 0;
  cv::EvaluateColumnAsNumber(&scanned->columns[0], &count);
  cv::EvaluateColumnAsNumber(&scanned->columns[1], &sum);
  cv::EvaluateColumnAsNumber(&whole->columns[0], &wholeCount);
  cv::EvaluateColumnAsNumber(&whole->columns[1], &wholeSum);
  EXPECT_EQ(count, 176);
  EXPECT_EQ(wholeCount, 176);
  EXPECT_EQ(sum, wholeSum);
}

TEST_F(ScanColumns, TheRowCurrentAfterAScanIsWhole) {
  const std::string last = NameOfRow(177);
  ASSERT_EQ(cv::FetchRow(t_, cv::kFetchRow, 1), 1);
  Run("Select Sum(code), Sum(CentroidX(obj)) From places Into s NoSelect");
  EXPECT_EQ(t_->currentRow, 177);
  EXPECT_EQ(ColumnText(t_, 1), last);
}

TEST_F(ScanColumns, AnAliasReadsItsColumnInEveryRow) {
  Run("Select Sum(pop) From places Into plain NoSelect");
  Run("Dim a As Alias");
  Run("a = \"places.pop\"");
  Run("Select Sum(a) From places Into aliased NoSelect");
  cv::TableRecord *plain = cv::FindTable("plain"), *aliased = cv::FindTable("aliased");
  ASSERT_TRUE(plain && aliased);
  ASSERT_EQ(cv::FetchRow(plain, cv::kFetchRow, 1), 1);
  ASSERT_EQ(cv::FetchRow(aliased, cv::kFetchRow, 1), 1);
  double a = 0, b = 0;
  cv::EvaluateColumnAsNumber(&plain->columns[0], &a);
  cv::EvaluateColumnAsNumber(&aliased->columns[0], &b);
  EXPECT_GT(a, 0);
  EXPECT_EQ(a, b);
}

}  // namespace scan_columns_test
}  // namespace
