// The names and keys of a Select's result columns: a bare name of a query's column keeps
// the query's name for it (not that of the field below), an aggregate is named after its
// expression (a single column included), and an expression whose type shows only in its
// values (ObjectInfo) can be a group key.
#include <gtest/gtest.h>

#include <string>

#include "tables/open_tables.h"
#include "query_support.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace result_column_names_test {

class ResultColumnNames : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder("result_column_names");
    cvtest::CopyFixtureTable("world/countries", folder_);
    Run("Open Table \"" + folder_ + "/countries.tab\"");
  }
  void TearDown() override { qtest::CloseEverything(); }
  void Run(const std::string &statement) {
    ASSERT_EQ(qtest::RunText(statement), 1) << statement << ": " << qtest::FirstErrorText();
  }
  // The names of a table's columns, separated by "|".
  std::string Names(const char *table) {
    const cv::TableRecord *t = cv::FindTable(table);
    if (!t) return "(no table)";
    std::string names;
    for (int c = 0; c < t->columnCount; ++c) names += std::string(c ? "|" : "") + t->columns[c].name;
    return names;
  }
  std::string folder_;
};

TEST_F(ResultColumnNames, AQueryOverAQueryKeepsItsNames) {
  Run("Select name \"la\", area_deg \"ma\", obj \"o\" From countries Where code < 50 Into one NoSelect");
  Run("Select la, ma, Area(o, \"sq m\") \"a\" From one Into one2 NoSelect");
  EXPECT_EQ(Names("one2"), "la|ma|a");
  Run("Select one2.la, ma From one2 Into one3 NoSelect");
  EXPECT_EQ(Names("one3"), "la|ma");
  // The exported header is the one of the names.
  const std::string csv = folder_ + "/one2.csv";
  Run("Export one2 Into \"" + csv + "\" Type \"ASCII\" Delimiter \",\" CharSet \"WindowsLatin1\" Titles");
  const std::string text = cvtest::ReadWhole(csv);
  EXPECT_EQ(text.substr(0, text.find('\n')), "\"la\",\"ma\",\"a\"");
  // A table's own columns keep their names.
  Run("Select name, code From countries Into plain NoSelect");
  EXPECT_EQ(Names("plain"), "name|code");
}

TEST_F(ResultColumnNames, AggregatesAreNamedAfterTheirExpressions) {
  Run("Select Sum(area_deg), Count(*), Max(name), Avg(parts), Min(area_deg * 2) From countries Into agg NoSelect");
  EXPECT_EQ(Names("agg"), "Sum(area_deg)|Count(*)|Max(name)|Avg(parts)|Min(area_deg*2)");
  Run("Select parts, Sum(area_deg) \"total\" From countries Group By parts Into byparts NoSelect");
  EXPECT_EQ(Names("byparts"), "parts|total");
}

TEST_F(ResultColumnNames, AnExpressionTypedByItsValueIsAGroupKey) {
  Run("Select ObjectInfo(obj, 1) \"k\", Count(*) \"c\" From countries Group By 1 Into kinds NoSelect");
  cv::TableRecord *t = cv::FindTable("kinds");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(cv::GetTableRowCount(t), 1);  // every country is a region
  ASSERT_TRUE(cv::FetchRow(t, cv::kFetchRow, 1));
  double kind = 0, count = 0;
  cv::EvaluateColumnAsNumber(&t->columns[0], &kind);
  cv::EvaluateColumnAsNumber(&t->columns[1], &count);
  EXPECT_EQ(kind, 7);
  EXPECT_EQ(count, 177);
  // Grouped by the number of nodes, in descending order of it.
  Run("Select ObjectInfo(obj, 21) \"n\", Count(*) \"c\" From countries Group By n Order By n Desc Into sizes NoSelect");
  t = cv::FindTable("sizes");
  ASSERT_NE(t, nullptr);
  const std::int32_t rows = cv::GetTableRowCount(t);
  ASSERT_GT(rows, 10);
  double previous = 1e300, total = 0;
  for (std::int32_t r = 1; r <= rows; ++r) {
    ASSERT_TRUE(cv::FetchRow(t, cv::kFetchRow, r));
    double n = 0, c = 0;
    cv::EvaluateColumnAsNumber(&t->columns[0], &n);
    cv::EvaluateColumnAsNumber(&t->columns[1], &c);
    EXPECT_LT(n, previous);
    previous = n;
    total += c;
  }
  EXPECT_EQ(total, 177);
}

}  // namespace result_column_names_test
}  // namespace
