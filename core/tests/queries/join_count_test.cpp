// A count over a geographic join of two tables, which reads none of the pairs' rows, counts
// the rows the same join gives when it lists them: whichever table is written first, with
// a row deleted and saved, and with a deletion still pending (the US counties in the
// states).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tables/open_tables.h"
#include "query_support.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"

namespace {

class JoinCount : public ::testing::Test {
 protected:
  void TearDown() override {
    qtest::RunText("Rollback Table counties");
    qtest::CloseEverything();
  }
  void Run(const std::string &statement) {
    ASSERT_EQ(qtest::RunText(statement), 1) << statement << ": " << qtest::FirstErrorText();
  }
  // The value of the first column of the result's first row.
  double FirstValue(const char *name) {
    cv::TableRecord *t = cv::FindTable(name);
    EXPECT_NE(t, nullptr) << name;
    double v = -1;
    if (t && cv::FetchRow(t, cv::kFetchRow, 1)) cv::EvaluateColumnAsNumber(&t->columns[0], &v);
    return v;
  }
  std::int32_t Rows(const char *name) {
    cv::TableRecord *t = cv::FindTable(name);
    EXPECT_NE(t, nullptr) << name;
    return t ? cv::GetTableRowCount(t) : -1;
  }
  // Each way of writing the join: its count beside its listed rows.
  void ExpectCountsOfRows() {
    const std::string joins[][2] = {
        {"counties, states", "counties.obj Within states.obj"},
        {"states, counties", "counties.obj Within states.obj"},
        {"states, counties", "states.obj Intersects counties.obj"},
    };
    for (const auto &join : joins) {
      SCOPED_TRACE(join[0] + " " + join[1]);
      Run("Select counties.fips, states.name From " + join[0] + " Where " + join[1] + " Into listed NoSelect");
      Run("Select Count(*) From " + join[0] + " Where " + join[1] + " Into counted NoSelect");
      EXPECT_GT(Rows("listed"), 3000);
      EXPECT_EQ(FirstValue("counted"), Rows("listed"));
    }
  }
};

TEST_F(JoinCount, CountsTheRowsTheJoinLists) {
  const std::string folder = cvtest::FreshFolder("join_count");
  cvtest::CopyFixtureTable("us/states", folder);
  cvtest::CopyFixtureTable("us/counties", folder);
  Run("Open Table \"" + folder + "/states.tab\"");
  Run("Open Table \"" + folder + "/counties.tab\"");
  ExpectCountsOfRows();
  const double all = FirstValue("counted");
  Run("Delete From counties Where RowID = 5");
  Run("Delete From counties Where RowID = 6");
  Run("Commit Table counties");
  ExpectCountsOfRows();
  Run("Delete From counties Where RowID = 7");
  ExpectCountsOfRows();
  EXPECT_LT(FirstValue("counted"), all);
}

// The read system calls this process has made so far (-1 when the system does not say).
long ReadCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscr:") return value;
  return -1;
}

// The count reads the objects it pairs, and none of the rows: not a read of the data file
// for each of the 3,229 pairs, as when it fetched each pair's rows.
TEST_F(JoinCount, ACountReadsNoRowOfThePairs) {
  const std::string folder = cvtest::FreshFolder("join_count_reads");
  cvtest::CopyFixtureTable("us/states", folder);
  cvtest::CopyFixtureTable("us/counties", folder);
  Run("Open Table \"" + folder + "/states.tab\"");
  Run("Open Table \"" + folder + "/counties.tab\"");
  if (ReadCalls() < 0) GTEST_SKIP() << "no read counts in /proc/self/io";
  const long before = ReadCalls();
  Run("Select Count(*) From counties, states Where counties.obj Within states.obj Into counted NoSelect");
  const long reads = ReadCalls() - before;
  EXPECT_GT(FirstValue("counted"), 3000);
  // Some 2,000 reads of the objects' file; over 4,000 when each pair's rows were fetched.
  EXPECT_LT(reads, 3000) << reads;
}

}  // namespace
