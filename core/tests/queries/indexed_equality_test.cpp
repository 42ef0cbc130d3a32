// An index changes how rows are found, never which: every condition gives the same rows
// (or the same error) on a table before and after each of its columns is indexed. The
// cases cover every comparison, Like, Between and In on Char, Integer, SmallInt, Float,
// Decimal, Date and Logical columns, with values that convert to the column exactly,
// inexactly and not at all, texts longer than the column, trailing blanks and letter case.
// A count that the index answers alone (its entries, without reading the rows) counts the
// rows a scan finds, with rows deleted in the file and with edits still pending; an index
// whose row id within a run of equal keys was changed still gives the rows and the count.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "tables/open_tables.h"
#include "query_support.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"

namespace {

// The rows a Select finds (row ids of the table, in the order found), or the errors it
// posted.
struct Outcome {
  bool ok = false;
  std::vector<std::int32_t> rows;
  std::vector<unsigned> errors;
  bool operator==(const Outcome &o) const { return ok == o.ok && rows == o.rows && errors == o.errors; }
};

std::ostream &operator<<(std::ostream &out, const Outcome &o) {
  if (!o.ok) {
    out << "error";
    for (unsigned id : o.errors) out << " " << id;
    return out;
  }
  out << "rows";
  for (std::int32_t r : o.rows) out << " " << r;
  return out;
}

Outcome RunCondition(const std::string &condition) {
  Outcome o;
  cv::ClearErrors();
  o.ok = qtest::RunText("Select * From ix Where " + condition + " Into found NoSelect") == 1;
  if (o.ok) {
    cv::TableRecord *t = cv::FindTable("found");
    EXPECT_NE(t, nullptr);
    for (std::int32_t r = 1; t && r <= cv::GetTableRowCount(t); ++r) o.rows.push_back(cv::RowNumberToRowId(t, r));
  } else {
    for (const cvtest::PostedError &e : cvtest::PostedErrors()) o.errors.push_back(e.id);
  }
  cv::ClearErrors();
  return o;
}

class IndexedEquality : public ::testing::Test {
 protected:
  void TearDown() override { qtest::CloseEverything(); }
  void Run(const std::string &statement) {
    ASSERT_EQ(qtest::RunText(statement), 1) << statement << ": " << qtest::FirstErrorText();
  }
};

TEST_F(IndexedEquality, IndexedAndPlainScansAgree) {
  const std::string folder = cvtest::FreshFolder("indexed_equality");
  Run("Create Table ix (s Char(10), i Integer, n SmallInt, f Float, d Decimal(8, 2), t Date, l Logical) File \"" +
      folder + "/ix.tab\"");
  const char *rows[] = {
      "\"abcdefghij\", 1, 1, 0.3, 1.5, NumberToDate(20200101), 1 = 1",
      "\"ABC\", 2, 2, 0.30000000000000004, 2, NumberToDate(20200102), 1 = 0",
      "\"abc\", 2, -3, 1.5, 1.25, NumberToDate(20200101), 1 = 1",
      "\"Abc Def\", 1000000, 32767, 2, 0, NumberToDate(19991231), 1 = 0",
      "\"\", 0, 0, 0, 0, NumberToDate(20200101), 1 = 0",
      "\" zz\", -1, -1, -0.5, -0.5, NumberToDate(20200103), 1 = 1",
  };
  for (const char *values : rows) Run(std::string("Insert Into ix (s, i, n, f, d, t, l) Values (") + values + ")");
  Run("Commit Table ix");
  const std::vector<std::string> conditions = {
      // Char(10)
      "s = \"abc\"", "s = \"ABC\"", "s = \"aBc\"", "s = \"abc  \"", "s = \"abcdefghij\"", "s = \"ABCDEFGHIJ\"",
      "s = \"abcdefghijXYZ\"", "s = \"abcdefghij \"", "s = \"\"", "s = \" zz\"", "s = \"zz\"", "s = 5", "s = (1 = 1)",
      "s = NumberToDate(20200101)", "s <> \"abc\"", "s < \"b\"", "s <= \"abc\"", "s > \"abc\"", "s >= \"ABC\"",
      "s Like \"ab%\"", "s Like \"ABC\"", "s Between \"a\" And \"b\"", "s In (\"abc\", \" zz\")",
      "\"abc\" = s", "s = \"abc\" And i = 2", "i = 2 And s = \"abc\"",
      // Integer
      "i = 1", "i = 2", "i = 1.6", "i = 2.0", "i = 1.5", "i = \"2\"", "i = \"abc\"", "i = 1000000", "i = -1",
      "i = 1.0000000000001", "i = (1 = 1)", "i = 3000000000", "i <> 2", "i < 2", "i <= 2", "i > 1", "i >= 1.5",
      "i Between 1 And 2", "i In (1, 2)", "i Like \"1%\"", "i = 1.6 And s = \"abcdefghij\"",
      "s = \"abcdefghij\" And i = 1.6", "i = \"2\" And s = \"abc\"",
      // SmallInt
      "n = 32767", "n = 70000", "n = -3", "n = 2.5", "n = \"2\"", "n = -3.0", "n < 0", "n Between -3 And 1",
      // Float
      "f = 0.3", "f = 0.30000000000000004", "f = 0.1 + 0.2", "f = 1.5", "f = 2", "f = \"2\"", "f < 1",
      "f Between 0 And 1", "f In (0, 2)",
      // Decimal(8, 2)
      "d = 1.5", "d = 2", "d = 1.25", "d = 1.251", "d = \"2\"", "d > 1",
      // Date
      "t = NumberToDate(20200101)", "t = \"20200101\"", "t = 20200101", "t < NumberToDate(20200102)",
      "t Between NumberToDate(20200101) And NumberToDate(20200102)",
      // Logical
      "l = (1 = 1)", "l = (1 = 0)", "l = 1", "l = 0", "l = \"T\"", "l = \"F\"", "l", "Not l",
      // Row numbers
      "RowID = 2", "RowID = 2.0", "RowID = 1.6", "RowID = \"2\"", "RowID = 0", "RowID = 99", "RowID = (1 = 1)",
  };
  std::vector<Outcome> plain;
  for (const std::string &c : conditions) plain.push_back(RunCondition(c));
  for (const char *column : {"s", "i", "n", "f", "d", "t", "l"}) Run(std::string("Create Index On ix (") + column + ")");
  for (std::size_t k = 0; k < conditions.size(); ++k) EXPECT_EQ(RunCondition(conditions[k]), plain[k]) << conditions[k];
  // The cases reach rows and errors both.
  int found = 0, refused = 0;
  for (const Outcome &o : plain) {
    if (!o.ok) ++refused;
    else if (!o.rows.empty()) ++found;
  }
  EXPECT_GT(found, 40);
  EXPECT_GT(refused, 5);
}

// The value of the first row's column of a result (-1 when there is none); 0 for a result
// of no row (aggregates over no rows give none).
double ResultValue(const char *name, int column) {
  cv::TableRecord *t = cv::FindTable(name);
  if (t && cv::GetTableRowCount(t) == 0) return 0;
  double v = -1;
  if (t && column < t->columnCount && cv::FetchRow(t, cv::kFetchRow, 1))
    cv::EvaluateColumnAsNumber(&t->columns[column], &v);
  return v;
}

TEST_F(IndexedEquality, CountsFromTheIndexAreThoseOfTheRows) {
  const std::string folder = cvtest::FreshFolder("indexed_count");
  Run("Create Table ix (s Char(10), i Integer) File \"" + folder + "/ix.tab\"");
  const char *names[] = {"abc", "Abc", "xyz", ""};
  for (int r = 1; r <= 40; ++r)
    Run("Insert Into ix (s, i) Values (\"" + std::string(names[r % 4]) + "\", " + std::to_string(r) + ")");
  // Accented keys, folded by the index's table as comparison folds them.
  for (const char *accented : {"caf\xc3\xa9", "CAF\xc3\x89", "cafe", "Caf\xc3\xa8", "na\xc3\xafve"})
    Run("Insert Into ix (s, i) Values (\"" + std::string(accented) + "\", 50)");
  Run("Commit Table ix");
  // Rows deleted in the file: an "abc", an "xyz" and a row asked for by its number.
  for (int r : {8, 10, 7}) Run("Delete From ix Where RowID = " + std::to_string(r));
  Run("Commit Table ix");
  Run("Create Index On ix (s)");
  Run("Create Index On ix (i)");
  // Each condition the index answers beside the same one it cannot (a scan of every row):
  // the rows listed, the count and a count with a sum must agree.
  const std::vector<std::pair<std::string, std::string>> conditions = {
      {"s = \"abc\"", "s + \"\" = \"abc\""}, {"s = \"XYZ\"", "s + \"\" = \"XYZ\""},
      {"s = \"\"", "s + \"\" = \"\""}, {"s = \"none\"", "s + \"\" = \"none\""},
      {"s = \"abc  \"", "s + \"\" = \"abc  \""}, {"s = \"abc\" And i > 20", "s + \"\" = \"abc\" And i > 20"},
      {"i = 5", "i + 0 = 5"}, {"i = 10", "i + 0 = 10"}, {"RowID = 7", "RowID + 0 = 7"},
      {"RowID = 9", "RowID + 0 = 9"}, {"s = \"CAFE\"", "s + \"\" = \"CAFE\""},
      {"s = \"caf\xc3\xa9\"", "s + \"\" = \"caf\xc3\xa9\""}, {"s = \"NAIVE\"", "s + \"\" = \"NAIVE\""},
      {"s = \"CAF\xc3\x89\"", "s + \"\" = \"CAF\xc3\x89\""},
      {"s = \"na\xc3\xafve\" And i = 50", "s + \"\" = \"na\xc3\xafve\" And i = 50"},
  };
  const auto check = [&](const char *when) {
    for (const auto &[indexed, scanned] : conditions) {
      SCOPED_TRACE(std::string(when) + ": " + indexed);
      Run("Select i From ix Where " + scanned + " Into listed NoSelect");
      cv::TableRecord *listed = cv::FindTable("listed");
      ASSERT_NE(listed, nullptr);
      const std::int32_t rows = cv::GetTableRowCount(listed);
      double sum = 0;
      for (std::int32_t r = 1; r <= rows; ++r) {
        double v = 0;
        ASSERT_TRUE(cv::FetchRow(listed, cv::kFetchRow, r));
        cv::EvaluateColumnAsNumber(&listed->columns[0], &v);
        sum += v;
      }
      Run("Select Count(*) From ix Where " + indexed + " Into counted NoSelect");
      EXPECT_EQ(ResultValue("counted", 0), rows);
      Run("Select Count(*), 2, Sum(i) From ix Where " + indexed + " Into summed NoSelect");
      EXPECT_EQ(ResultValue("summed", 0), rows);
      EXPECT_EQ(ResultValue("summed", 2), sum);
      Run("Close Table listed");
      Run("Close Table counted");
      Run("Close Table summed");
    }
  };
  check("saved");
  // Edits not saved yet: an "abc" row deleted, one changed to "xyz", one added, and a key
  // given to a row that had another.
  Run("Delete From ix Where RowID = 4");
  Run("Update ix Set s = \"xyz\" Where RowID = 12");
  Run("Update ix Set s = \"abc\" Where RowID = 6");
  Run("Insert Into ix (s, i) Values (\"abc\", 100)");
  check("pending");
  Run("Commit Table ix");
  check("saved again");
  // The counts moved with the edits: the 20 rows of "abc" and "Abc", less row 8 deleted
  // before and row 4 now, row 12 changed away, row 6 changed to it and one row added.
  Run("Select Count(*) From ix Where s = \"abc\" Into counted NoSelect");
  EXPECT_EQ(ResultValue("counted", 0), 19);
}

// Runs of equal keys longer than an index node holds (a count then takes the run's
// entries across the nodes' links): the count and the counts beside a sum are those of a
// scan, for the key that ends the index, the one that begins it and one between.
TEST_F(IndexedEquality, CountsOfRunsOverSeveralNodesAreThoseOfTheRows) {
  const std::string folder = cvtest::FreshFolder("indexed_long_runs");
  Run("Create Table ix (s Char(10), i Integer) File \"" + folder + "/ix.tab\"");
  const char *names[] = {"mid", "first", "last", "mid", "mid"};
  for (int r = 1; r <= 600; ++r)
    Run("Insert Into ix (s, i) Values (\"" + std::string(names[r % 5]) + "\", " + std::to_string(r) + ")");
  Run("Commit Table ix");
  Run("Create Index On ix (s)");
  for (const char *key : {"first", "mid", "last", "middle", "zzz", "a"}) {
    SCOPED_TRACE(key);
    const std::string k = std::string("\"") + key + "\"";
    Run("Select i From ix Where s + \"\" = " + k + " Into listed NoSelect");
    cv::TableRecord *listed = cv::FindTable("listed");
    ASSERT_NE(listed, nullptr);
    const std::int32_t rows = cv::GetTableRowCount(listed);
    Run("Select Count(*) From ix Where s = " + k + " Into counted NoSelect");
    EXPECT_EQ(ResultValue("counted", 0), rows);
    Run("Select Count(*), Count(*) From ix Where s = " + k + " Into twice NoSelect");
    EXPECT_EQ(ResultValue("twice", 0), rows);
    EXPECT_EQ(ResultValue("twice", 1), rows);
    Run("Select Count(*), Sum(i) From ix Where s = " + k + " Into summed NoSelect");
    EXPECT_EQ(ResultValue("summed", 0), rows);
    for (const char *t : {"listed", "counted", "twice", "summed"}) Run(std::string("Close Table ") + t);
  }
  // Each key's rows, by the counts above: 360 of "mid", 120 each of the others.
  Run("Select Count(*) From ix Where s = \"mid\" Into counted NoSelect");
  EXPECT_EQ(ResultValue("counted", 0), 360);
}

TEST_F(IndexedEquality, ARowIdChangedAmongEqualKeysChangesNoAnswer) {
  const std::string folder = cvtest::FreshFolder("indexed_run_damage");
  Run("Create Table ix (s Char(10), i Integer) File \"" + folder + "/ix.tab\"");
  for (int r = 1; r <= 60; ++r)
    Run("Insert Into ix (s, i) Values (\"" + std::string(r % 2 ? "same" : "other") + "\", " + std::to_string(r) + ")");
  Run("Commit Table ix");
  Run("Create Index On ix (s)");
  Run("Close Table ix");
  const std::string sound = cvtest::ReadWhole(folder + "/ix.IND");
  // Row 21's entry among the thirty of "SAME": its 10-byte key, then its row id.
  const std::string entry = std::string("SAME\0\0\0\0\0\0", 10) + std::string("\x15\0\0\0", 4);
  const std::size_t at = sound.find(entry);
  ASSERT_NE(at, std::string::npos);
  // The row id made another row's: one of another key, one of the same key (row 21 then
  // missing from the run), one past the table's rows.
  for (const std::uint8_t other : {22, 23, 99}) {
    SCOPED_TRACE("row 21 made " + std::to_string(other));
    std::string damaged = sound;
    damaged[at + 10] = static_cast<char>(other);
    {
      std::ofstream out(folder + "/ix.IND", std::ios::binary | std::ios::trunc);
      out << damaged;
    }
    Run("Open Table \"" + folder + "/ix.tab\"");
    Run("Select i From ix Where s = \"same\" Into found NoSelect");
    cv::TableRecord *found = cv::FindTable("found");
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(cv::GetTableRowCount(found), 30);
    for (std::int32_t r = 1; r <= 30; ++r) EXPECT_EQ(cv::RowNumberToRowId(found, r), 2 * r - 1);
    Run("Select Count(*) From ix Where s = \"same\" Into counted NoSelect");
    EXPECT_EQ(ResultValue("counted", 0), 30);
    Run("Select Count(*), Sum(i) From ix Where s = \"same\" Into summed NoSelect");
    EXPECT_EQ(ResultValue("summed", 0), 30);
    EXPECT_EQ(ResultValue("summed", 1), 900);
    Run("Close All");
  }
}

}  // namespace
