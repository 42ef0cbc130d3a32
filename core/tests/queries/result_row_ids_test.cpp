// RowID in the column list of a Select is the row each result row was made from, read
// when the result is read (not the row its table was left on): over a filter, an
// ordering, a join, a grouping, a view, a view of a view and a correlated subquery, each
// checked against the rows of the tables themselves; a result with a RowID column can
// be committed to a table of its own.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "query_support.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {

class ResultRowIds : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char *t : {"us/states", "us/counties"}) {
      const std::string path = cvtest::FixturePath(std::string(t) + ".tab");
      ASSERT_EQ(qtest::RunText("Open Table \"" + path + "\""), 1) << qtest::FirstErrorText();
    }
  }
  void TearDown() override { qtest::CloseEverything(); }
  void Run(const std::string &statement) {
    ASSERT_EQ(qtest::RunText(statement), 1) << statement << ": " << qtest::FirstErrorText();
  }
};

// A column of the current row as text.
std::string ColumnText(cv::TableRecord *t, int column) {
  cv::Value v{};
  std::string text = "<error>";
  if (cv::EvaluateColumnExpression(&t->columns[column], &v)) {
    char buffer[300] = "";
    cv::ValueToText(&v, buffer, sizeof buffer, -1);
    text = buffer;
  }
  cv::FreeValue(&v);
  return text;
}

// Every row of an open table, its columns as text.
std::vector<std::vector<std::string>> Rows(const char *name) {
  std::vector<std::vector<std::string>> rows;
  cv::TableRecord *t = cv::FindTable(name);
  EXPECT_NE(t, nullptr) << name;
  if (!t || !cv::AcquireTable(t)) return rows;  // in use: its file stays open between rows
  for (std::int32_t r = 1; r <= cv::GetTableRowCount(t); ++r) {
    EXPECT_TRUE(cv::FetchRow(t, cv::kFetchRow, r)) << name << " row " << r;
    std::vector<std::string> row;
    for (int c = 0; c < t->columnCount; ++c) row.push_back(ColumnText(t, c));
    rows.push_back(row);
  }
  cv::ReleaseTable(t);
  return rows;
}

// One column of every row of a base table, by row id.
std::map<int, std::string> ColumnById(const char *table, int column) {
  std::map<int, std::string> out;
  cv::TableRecord *t = cv::FindTable(table);
  EXPECT_NE(t, nullptr) << table;
  if (!t || !cv::AcquireTable(t)) return out;
  for (std::int32_t r = 1; r <= cv::GetTableRowCount(t); ++r)
    if (cv::FetchRow(t, cv::kFetchRow, r)) out[r] = ColumnText(t, column);
  cv::ReleaseTable(t);
  return out;
}

TEST_F(ResultRowIds, FilteredAndOrderedResultsGiveTheirOwnRows) {
  const std::map<int, std::string> names = ColumnById("states", 1);
  std::vector<int> expected;
  for (const auto &[id, name] : names)
    if (name[0] == 'N') expected.push_back(id);
  ASSERT_EQ(expected.size(), 8u);
  // The table's own row is elsewhere: the result must not read it.
  Run("Fetch Rec 56 From states");
  struct Case {
    const char *select;
    bool descending;
  } cases[] = {
      {"Select RowID, name From states Where name Like \"N%\" Into q", false},
      {"Select RowID, name From states Where name Like \"N%\" Order By name Desc Into q", true},
      {"Select states.RowID, name From states Where Left$(name, 1) = \"N\" Into q", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.select);
    Run(c.select);
    const auto rows = Rows("q");
    ASSERT_EQ(rows.size(), expected.size());
    std::set<int> seen;
    std::string previous;
    for (const auto &row : rows) {
      const int id = std::stoi(row[0]);
      EXPECT_EQ(names.at(id), row[1]) << "row id " << id;
      seen.insert(id);
      if (c.descending && !previous.empty()) {
        EXPECT_GT(previous, row[1]);
      }
      previous = row[1];
    }
    EXPECT_EQ(seen, std::set<int>(expected.begin(), expected.end()));
  }
  // The row ids of a subquery's result are those rows too.
  Run("Select name From states Where RowID In (Select RowID From states Where name Like \"N%\") Into q2");
  EXPECT_EQ(Rows("q2").size(), expected.size());
}

TEST_F(ResultRowIds, JoinsGroupsAndViews) {
  const std::map<int, std::string> stateNames = ColumnById("states", 1);
  const std::map<int, std::string> countyNames = ColumnById("counties", 1);
  const std::map<int, std::string> countyStates = ColumnById("counties", 2);
  // A join: each table's RowID is its own row of the pair.
  Run("Select states.RowID, counties.RowID, states.name, counties.name From states, counties "
      "Where states.fips = counties.state_fips And states.name = \"Utah\" Into j");
  auto rows = Rows("j");
  ASSERT_EQ(rows.size(), 29u);
  for (const auto &row : rows) {
    EXPECT_EQ(stateNames.at(std::stoi(row[0])), "Utah");
    EXPECT_EQ(countyNames.at(std::stoi(row[1])), row[3]);
    EXPECT_EQ(countyStates.at(std::stoi(row[1])), "49");
  }
  // A grouping keeps the RowID of each group's first row.
  std::map<std::string, int> firstCounty;
  for (const auto &[id, state] : countyStates) firstCounty.emplace(state, id);
  Run("Select state_fips, RowID, Count(*) From counties Group By state_fips Into g");
  rows = Rows("g");
  ASSERT_EQ(rows.size(), firstCounty.size());
  for (const auto &row : rows) EXPECT_EQ(std::stoi(row[1]), firstCounty.at(row[0])) << "state " << row[0];
  // A view.
  Run("Create View m_states As Select RowID, name From states Where name Like \"M%\"");
  rows = Rows("m_states");
  ASSERT_EQ(rows.size(), 8u);
  for (const auto &row : rows) EXPECT_EQ(stateNames.at(std::stoi(row[0])), row[1]);
  // A query over a query: the RowID of the query it reads is that query's row number.
  Run("Select name From states Where name Like \"M%\" Order By name Desc Into mq");
  Run("Select RowID, name From mq Where name Like \"%i%\" Into over");
  const auto queryRows = Rows("mq");
  rows = Rows("over");
  ASSERT_EQ(rows.size(), 5u);
  for (const auto &row : rows) EXPECT_EQ(queryRows.at(static_cast<std::size_t>(std::stoi(row[0]) - 1))[0], row[1]);
}

// A correlated subquery's RowID column is read from its own result for each outer row:
// states whose row number is above that of one of their counties.
TEST_F(ResultRowIds, CorrelatedSubqueries) {
  const std::map<int, std::string> stateFips = ColumnById("states", 0);
  const std::map<int, std::string> countyStates = ColumnById("counties", 2);
  std::map<std::string, int> firstCounty;
  for (const auto &[id, state] : countyStates) firstCounty.emplace(state, id);
  std::set<int> expected;
  for (const auto &[id, fips] : stateFips)
    if (firstCounty.count(fips) && firstCounty.at(fips) < id) expected.insert(id);
  ASSERT_FALSE(expected.empty());
  Run("Select RowID, name From states Where RowID > Any (Select RowID From counties "
      "Where counties.state_fips = states.fips) Into c");
  std::set<int> got;
  for (const auto &row : Rows("c")) got.insert(std::stoi(row[0]));
  EXPECT_EQ(got, expected);
}

// A column called RowID would name the pseudo-column in the copy: it is renamed, and the
// copy holds the row ids.
TEST_F(ResultRowIds, CommittedWithARowIdColumn) {
  const std::string folder = cvtest::FreshFolder("rowidcommit");
  Run("Select RowID, name From states Where name Like \"N%\" Into q");
  const auto rows = Rows("q");
  Run("Commit Table q As \"" + folder + "/qrows.tab\"");
  Run("Open Table \"" + folder + "/qrows.tab\" As qrows");
  EXPECT_EQ(Rows("qrows"), rows);
  cv::TableRecord *t = cv::FindTable("qrows");
  ASSERT_NE(t, nullptr);
  EXPECT_STRNE(t->columns[0].name, "RowID");
}

}  // namespace
