// Rows of the fixture tables through Fetch and column expressions, as a user reaches them:
// every row's attributes and object agree with what the independent library read back
// (expected/NAME.csv), and Fetch moves as it should at both ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "fixture_tables.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "objects/object_record.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "edit_support.h"
#include "statement_support.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace row_fetch_test {

using cvtest::AsCsvText;
using cvtest::Evaluate;

using Row = std::vector<std::string>;

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Compares node by node, so both rings must start at the same node and run in the same direction.
// The size check comes first because the loop indexes b by a's length. x and y are each held to
// tol separately.
bool RingsMatch(const std::vector<cv::DblPoint> &a, const std::vector<cv::DblPoint> &b, double tol) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i].x - b[i].x) > tol || std::fabs(a[i].y - b[i].y) > tol) return false;
  return true;
}

// Both paths are relative to the fixture directory and the test appends .tab or .csv. The alias
// also becomes the test's name suffix, so it must be unique and use only characters allowed in a
// test name.
struct Case {
  const char *table;     // fixture path without extension
  const char *alias;
  const char *expected;  // expected/NAME.csv
};

// TearDown runs even when an ASSERT leaves the test early, so a failing table is not left open for
// the next case.
class FixtureRows : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { cvtest::CloseEverything(); }
};

TEST_P(FixtureRows, EveryRowReadsAsTheIndependentReaderSaw) {
  const Case c = GetParam();
  const auto csv = cvtest::ReadCsvRows(cvtest::FixturePath(std::string("expected/") + c.expected + ".csv"));
  // At least one data row is required beyond the header; csv[0] is read straight after this.
  ASSERT_GT(csv.size(), 1u);
  const Row &header = csv[0];
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath(std::string(c.table) + ".tab") +
                            "\" As " + c.alias),
            1)
      << cvtest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable(c.alias);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(cv::GetTableRowCount(t), static_cast<std::int32_t>(csv.size() - 1));
  const int charset = t->members[0]->source.options.charset;
  cv::CoordSys cs{};
  ASSERT_TRUE(cv::GetTableCoordSys(t, &cs));
  // Allowance per coordinate, derived from the table's own scale and displacement. With scaleX
  // 1000000 and dispX 0 it is 1e-6 + 1.5e-6 = 2.5e-6.
  const double tol = 1.0 / std::fabs(cs.scaleX) + 1.5e-6 + 1e-9 * std::fabs(cs.dispX / cs.scaleX);

  const std::string alias = c.alias;
  std::size_t r = 1;
  // Fetch Next succeeds even past the last row, so r < csv.size() is what normally ends the loop.
  // With 3 rows csv.size() is 4: after row 3 the fetch moves to row 4 and r becomes 4, which is
  // what the checks after the loop expect.
  for (int fetched = cvtest::RunText("Fetch First From " + alias); fetched && r < csv.size();
       fetched = cvtest::RunText("Fetch Next From " + alias), ++r) {
    ASSERT_EQ(t->currentRow, static_cast<std::int32_t>(r));
    const Row &want = csv[r];
    ASSERT_EQ(want.size(), header.size());
    // Column 0 holds the geometry text and is handled below; the other headers double as column
    // names in the expression.
    for (std::size_t f = 1; f < header.size(); ++f) {
      cv::Value v;
      ASSERT_TRUE(Evaluate(alias + "." + header[f], &v)) << header[f] << " row " << r;
      // Floats and decimals are compared as numbers, with a relative and an absolute part: for
      // 1000 the allowance is 1.001e-6, and for 0 it is still 1e-9. Other types must match as text
      // exactly.
      if (v.tag == cv::kTagFloat || v.tag == cv::kTagDecimal) {
        const double expected = std::stod(want[f]);
        EXPECT_NEAR(v.u.number, expected, 1e-9 * std::fabs(expected) + 1e-9)
            << header[f] << " row " << r;
      } else {
        EXPECT_EQ(AsCsvText(v, charset), want[f]) << header[f] << " row " << r;
      }
      cv::FreeValue(&v);
    }
    cv::Value obj;
    ASSERT_TRUE(Evaluate(alias + ".obj", &obj)) << "row " << r;
    ASSERT_TRUE(cv::GetRowObjectValue(&obj)) << "row " << r;
    ASSERT_EQ(obj.tag, cv::kTagObject);
    const cv::ObjectRecord *o = obj.u.object.object;
    const std::string &wkt = want[0];
    // Empty geometry text stands for a row without an object, which must arrive as a null pointer
    // under an object tag.
    if (wkt.empty()) {
      EXPECT_EQ(o, nullptr) << "row " << r;
    } else {
      ASSERT_NE(o, nullptr) << "row " << r;
      const std::string kind = wkt.substr(0, wkt.find(' '));
      // For these two types only the geometry kind is checked; their coordinates are not compared.
      if (o->type == cv::kObjText || o->type == cv::kObjMultipoint) {
        EXPECT_TRUE(kind == "POINT" || kind == "MULTIPOINT") << "row " << r;
      } else {
        // The substring search lets MULTILINESTRING through along with LINESTRING. Whatever is
        // neither point nor line must be a region.
        if (kind == "POINT") EXPECT_EQ(o->type, cv::kObjPoint) << "row " << r;
        else if (kind.find("LINESTRING") != std::string::npos)
          EXPECT_TRUE(o->type == cv::kObjPolyline || o->type == cv::kObjLine) << "row " << r;
        else EXPECT_EQ(o->type, cv::kObjRegion) << "row " << r;
        const auto got = cvtest::ObjectRings(o, &cs);
        const auto expected = cvtest::WktRings(wkt);
        ASSERT_EQ(got.size(), expected.size()) << "row " << r;
        // Rings may come in a different order, so each expected ring takes the first unused match.
        // Marking it used stops one ring from satisfying two identical expected ones, and with
        // equal counts every ring ends up paired.
        std::vector<bool> used(got.size(), false);
        for (const auto &w : expected) {
          bool found = false;
          for (std::size_t i = 0; i < got.size() && !found; ++i)
            if (!used[i] && RingsMatch(got[i], w, tol)) used[i] = found = true;
          EXPECT_TRUE(found) << "row " << r << " ring of " << w.size() << " nodes";
        }
      }
    }
    // Released only here because o was taken from obj and is read up to this point.
    cv::FreeValue(&obj);
  }
  EXPECT_EQ(r, csv.size()) << "rows fetched";
  // Past the last row: the end is reported, not an error.
  EXPECT_EQ(t->currentRow, static_cast<std::int32_t>(csv.size()));
  cv::Value eot;
  ASSERT_TRUE(Evaluate("EOT(" + alias + ")", &eot));
  EXPECT_TRUE(eot.u.logical);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureRows,
    ::testing::Values(Case{"world/countries", "countries", "countries"},
                      Case{"world/places", "places", "places"},
                      Case{"world/borders", "borders", "borders"},
                      Case{"us/states", "states", "states"},
                      Case{"us/counties", "counties", "counties"},
                      Case{"shapes/shapes", "shapes", "shapes"}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.alias); });

// Opens the table without an alias and finds it as states. A fatal failure in SetUp skips the test
// body, so tests can use t without checking it.
class FetchMoves : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\""), 1);
    t = cv::FindTable("states");
    ASSERT_NE(t, nullptr);
  }
  void TearDown() override { cvtest::CloseEverything(); }
  // Returns "<error>" when evaluation fails, which keeps a failure distinct from the empty string
  // of cleared buffers. The text is copied before the value is freed.
  std::string Name() {
    cv::Value v;
    if (!Evaluate("states.name", &v)) return "<error>";
    std::string s = Trim(cv::GetValueString(&v) ? cv::GetValueString(&v) : "");
    cv::FreeValue(&v);
    return s;
  }
  cv::TableRecord *t = nullptr;
};

TEST_F(FetchMoves, StatementsAtBothEnds) {
  struct Step {
    const char *statement;
    int ok;
    std::int32_t row;  // current row afterwards
    const char *name;  // value of states.name afterwards ("" cleared)
    const char *eot;   // EOT(states) afterwards: past either end is the end of the table
  };
  // Each step starts where the previous one stopped, so inserting or reordering steps changes the
  // expected rows. The table has 56 rows, and positions run from 0 to 57: Rec -4 stops at 0 and
  // Rec 999 at 57.
  const Step steps[] = {
      {"Fetch Last From states", 1, 56, "Rhode Island", "F"},
      {"Fetch Next From states", 1, 57, "", "T"},           // past the end: no error, buffers cleared
      {"Fetch Prev From states", 1, 56, "Rhode Island", "F"}, // back to the last row
      {"Fetch Rec 3 From states", 1, 3, "Arizona", "F"},
      {"Fetch Prev From states", 1, 2, "Alaska", "F"},
      {"Fetch Prev From states", 1, 1, "Alabama", "F"},
      {"Fetch Prev From states", 1, 0, "", "T"},            // before the first row
      {"Fetch Prev From states", 1, 0, "", "T"},
      {"Fetch Next From states", 1, 1, "Alabama", "F"},
      {"Fetch Rec 0 From states", 1, 0, "", "T"},
      {"Fetch First From states", 1, 1, "Alabama", "F"},
      {"Fetch Rec -4 From states", 1, 0, "", "T"},
      {"Fetch Rec 999 From states", 1, 57, "", "T"},
      {"Fetch First From states", 1, 1, "Alabama", "F"},
  };
  for (const Step &s : steps) {
    EXPECT_EQ(cvtest::RunText(s.statement), s.ok) << s.statement << cvtest::FirstErrorText();
    EXPECT_EQ(t->currentRow, s.row) << s.statement;
    EXPECT_EQ(Name(), s.name) << s.statement;
    EXPECT_EQ(cvtest::EvalText("EOT(states)"), s.eot) << s.statement;
  }
}

// Unlike the Fetch First statement, which lands on row 1, kFetchFirst stops at 0 and returns 0
// with pastEnd set. Reaching the last row takes kFetchLast and then kFetchPrev: 57, then 56.
TEST_F(FetchMoves, FetchRowModesKeepOrClearTheBuffers) {
  // Loads a known row, so the later Name() calls can show whether the buffers were kept.
  ASSERT_EQ(cv::FetchRow(t, cv::kFetchRow, 5), 1);
  ASSERT_EQ(Name(), "Florida");
  int pastEnd = 0;
  // First and Last only move before or after the rows: the buffers stay.
  EXPECT_EQ(cv::FetchRow(t, cv::kFetchFirst, 0, nullptr, nullptr, &pastEnd), 0);
  EXPECT_EQ(pastEnd, 1);
  EXPECT_EQ(t->currentRow, 0);
  EXPECT_EQ(Name(), "Florida");
  EXPECT_EQ(cv::FetchRow(t, cv::kFetchLast, 0, nullptr, nullptr, &pastEnd), 0);
  EXPECT_EQ(t->currentRow, 57);
  EXPECT_EQ(Name(), "Florida");
  std::int32_t id = 0;
  EXPECT_EQ(cv::FetchRow(t, cv::kFetchPrev, 0, &id, nullptr, &pastEnd), 1);
  EXPECT_EQ(pastEnd, 0);
  EXPECT_EQ(id, 56);
  EXPECT_EQ(cv::GetCurrentRowId(t, nullptr), 56);
  EXPECT_EQ(cv::RowIdToRowNumber(t, 17, nullptr), 17);
  // Negative numbers come back unchanged instead of being mapped to a row.
  EXPECT_EQ(cv::RowNumberToRowId(t, -1), -1);
  EXPECT_EQ(cv::RowNumberToRowId(t, -2), -2);
  EXPECT_EQ(cv::FetchRowById(t, 2), 1);
  EXPECT_EQ(Name(), "Alaska");
}

TEST_F(FetchMoves, ErrorsNameWhatIsWrong) {
  struct Bad {
    const char *statement;
    unsigned error;
  };
  // An error of 0 means that only the statement's failure is checked, not which error was raised.
  const Bad cases[] = {
      {"Fetch Next From nosuchtable", 405},
      {"Fetch Rec 1 From", 0},
      {"Fetch Sideways From states", 0},
  };
  for (const Bad &b : cases) {
    // Clearing first keeps an error left by an earlier case from satisfying HasError.
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(b.statement), 0) << b.statement;
    if (b.error) {
      EXPECT_TRUE(cv::HasError(b.error)) << b.statement;
    }
  }
  // A bare column name outside a Select names no table.
  cv::Value v;
  cv::ClearErrors();
  EXPECT_FALSE(Evaluate("name", &v));
  cv::FreeValue(&v);
  EXPECT_TRUE(cv::HasError(414));
  cv::ClearErrors();
  EXPECT_FALSE(Evaluate("states.nosuchcolumn", &v));
  cv::FreeValue(&v);
  // RowID and COLn reach the current row.
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Fetch Rec 4 From states"), 1);
  // One number checks both names: row 4 gives 40 and COL1 adds 8.
  ASSERT_TRUE(Evaluate("states.RowID * 10 + states.COL1", &v));
  EXPECT_EQ(v.u.integer, 48);  // Colorado has fips 8
}

}  // namespace row_fetch_test
}  // namespace
