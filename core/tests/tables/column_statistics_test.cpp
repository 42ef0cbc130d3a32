// Column statistics agree with Python's statistics module (exact arithmetic) on the
// fixtures' numeric columns and on a column of large values with a small spread, where
// sum of squares / n minus the squared mean would lose every digit
// (data/column_statistics.csv, made by scripts/make_statistics_reference.py).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tables/structure/column_statistics.h"
#include "fixture_tables.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "test_support.h"

namespace {
namespace column_statistics_test {

const std::string kReference = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/column_statistics.csv";

class ColumnStatisticsTest : public ::testing::Test {
 protected:
  void TearDown() override { cvtest::CloseEverything(); }
};

void ExpectClose(double got, const std::string &want, double relative, const char *what) {
  const double w = std::stod(want);
  EXPECT_NEAR(got, w, relative * std::fabs(w) + 1e-12) << what;
}

cv::ColumnStatistics Compute(const std::string &table, const std::string &column) {
  cv::ColumnStatistics s{};
  cv::TableRecord *t = cv::FindTable(table.c_str());
  int index = -1;
  EXPECT_TRUE(t && cv::FindColumn(t, column.c_str(), &index)) << table << "." << column;
  if (t && index >= 0) {
    EXPECT_EQ(cv::ComputeColumnStatistics(t, index, &s), 1);
  }
  return s;
}

TEST_F(ColumnStatisticsTest, AgreeWithThePythonStatisticsModule) {
  const auto rows = cvtest::ReadCsvRows(kReference);
  ASSERT_GT(rows.size(), 2u);
  const std::string folder = cvtest::FreshFolder("statistics");
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto &want = rows[r];
    SCOPED_TRACE(want[0] + "." + want[1]);
    if (want[0] == "spread") {
      ASSERT_EQ(cvtest::RunText("Create Table spread (x Float, note Char (4)) File \"" + folder + "/spread\""), 1);
      for (int i = 0; i < 100; ++i)
        ASSERT_EQ(cvtest::RunText("Insert Into spread (x) Values (1000000000 + " + std::to_string(i) +
                                  " * 0.01)"),
                  1);
    } else {
      const std::string dir = want[0] == "counties" || want[0] == "states" ? "us/" : "world/";
      ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath(dir + want[0] + ".tab") + "\""), 1);
    }
    const cv::ColumnStatistics s = Compute(want[0], want[1]);
    EXPECT_EQ(s.count, std::stoi(want[2]));
    EXPECT_EQ(s.skipped, 0);
    ExpectClose(s.minimum, want[3], 1e-15, "minimum");
    ExpectClose(s.maximum, want[4], 1e-15, "maximum");
    const double range = std::stod(want[4]) - std::stod(want[3]);
    EXPECT_NEAR(s.range, range, 1e-15 * range) << "range";
    ExpectClose(s.sum, want[5], 1e-14, "sum");
    ExpectClose(s.mean, want[6], 1e-14, "mean");
    ExpectClose(s.variance, want[7], 1e-9, "variance");
    ExpectClose(s.deviation, want[8], 1e-9, "deviation");
  }
}

// Deleted rows are left out; an empty table has a count of 0 and no mean; columns that
// are not numbers are refused.
TEST_F(ColumnStatisticsTest, DeletedRowsEmptyTablesAndOtherColumns) {
  const std::string folder = cvtest::FreshFolder("statistics_edges");
  ASSERT_EQ(cvtest::RunText("Create Table t (a Integer, b Char (5)) File \"" + folder + "/t\""), 1);
  cv::ColumnStatistics s = Compute("t", "a");
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(s.sum, 0);
  EXPECT_EQ(s.range, 0);
  for (int v : {5, 5, 5, 1000})
    ASSERT_EQ(cvtest::RunText("Insert Into t (a) Values (" + std::to_string(v) + ")"), 1);
  ASSERT_EQ(cvtest::RunText("Delete From t Where RowID = 4"), 1);
  s = Compute("t", "a");
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.maximum, 5);
  EXPECT_EQ(s.mean, 5);
  EXPECT_EQ(s.variance, 0);  // never slightly negative
  EXPECT_EQ(s.deviation, 0);
  cv::TableRecord *t = cv::FindTable("t");
  EXPECT_EQ(cv::ComputeColumnStatistics(t, 1, &s), 0);
  EXPECT_EQ(cvtest::PostedErrors().front().id, 683u);
}

// A blank number is the number 0, as Sum and Avg of a query take it: an empty cell of a
// workbook's number column, a blank of a text file's, and the value a native table's row
// was inserted without.
TEST_F(ColumnStatisticsTest, BlankNumbersCountAsZero) {
  const std::string folder = cvtest::FreshFolder("statistics_blanks");
  // Text whose number column X holds 1.5, a blank, 4.5 and a blank.
  cvtest::WriteWhole(folder + "/blanks.csv", "name,X\na,1.5\nb,\nc,4.5\nd,\n");
  ASSERT_EQ(cvtest::RunText("Register Table \"" + folder + "/blanks.csv\" Type ASCII Delimiter 44 Titles Into \"" +
                            folder + "/blanks.tab\""),
            1);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/blanks.tab\" As blanks"), 1);
  // A workbook whose Count column has an empty cell in Rome's row.
  const std::string book = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/worksheets/cells.xls";
  cvtest::WriteWhole(folder + "/cells.xls", cvtest::ReadWhole(book));
  ASSERT_EQ(cvtest::RunText("Register Table \"" + folder + "/cells.xls\" Type XLS Titles Range \"Points!A1:K5\" Into \"" +
                            folder + "/cells.tab\""),
            1);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/cells.tab\" As cells"), 1);
  const cv::ColumnStatistics counts = Compute("cells", "Count");
  EXPECT_EQ(counts.count, 4);
  EXPECT_EQ(counts.skipped, 0);
  EXPECT_EQ(counts.minimum, 0);
  EXPECT_EQ(counts.sum, 2148000 + 3645000 + 3223000);
  EXPECT_EQ(counts.mean, (2148000 + 3645000 + 3223000) / 4.0);
  for (const char *type : {"Decimal (8, 2)", "Float", "Integer"}) {
    const std::string name = std::string("native_") + type[0];
    ASSERT_EQ(cvtest::RunText("Create Table " + name + " (X " + type + ", name Char (4)) File \"" + folder + "/" +
                              name + "\""),
              1);
    for (const char *row : {"(X, name) Values (1.5, \"a\")", "(name) Values (\"b\")", "(X, name) Values (4.5, \"c\")",
                            "(name) Values (\"d\")"})
      ASSERT_EQ(cvtest::RunText("Insert Into " + name + " " + row), 1);
  }
  for (const char *table : {"blanks", "native_D", "native_F", "native_I"}) {
    SCOPED_TRACE(table);
    const bool integer = std::string(table) == "native_I";
    const cv::ColumnStatistics s = Compute(table, "X");
    EXPECT_EQ(s.count, 4);
    EXPECT_EQ(s.skipped, 0);
    EXPECT_EQ(s.minimum, 0);
    EXPECT_EQ(s.maximum, integer ? 5 : 4.5);
    ASSERT_EQ(cvtest::RunText(std::string("Select Sum(X), Avg(X) From ") + table + " Into totals"), 1);
    ASSERT_EQ(cvtest::RunText("Fetch First From totals"), 1);
    EXPECT_EQ(Compute("totals", "COL1").sum, s.sum);
    EXPECT_EQ(Compute("totals", "COL2").sum, s.mean);
  }
}

}  // namespace column_statistics_test
}  // namespace
