// An index changes how rows are found, never which: every condition gives the same rows
// (or the same error) on a table before and after each of its columns is indexed. The
// cases cover every comparison, Like, Between and In on Char, Integer, SmallInt, Float,
// Decimal, Date and Logical columns, with values that convert to the column exactly,
// inexactly and not at all, texts longer than the column, trailing blanks and letter case.
#include <gtest/gtest.h>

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

}  // namespace
