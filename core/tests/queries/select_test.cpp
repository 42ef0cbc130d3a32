// Select over the fixture tables, compared with reference results that an independent
// engine (SQLite over the fixtures' expected CSVs, scripts/make_query_references.py)
// produced; the selection; the sort-key order; the geographic tests on hand-made
// objects whose answers follow from the operators' definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/message_ids.h"
#include "query_support.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "objects/object_record.h"
#include "tables/edits/edit_store.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace select_test {

using Rows = std::vector<std::vector<std::string>>;

Rows ReadReference(const std::string &name) {
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/queries/data/" + name + ".csv");
  Rows rows;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
      } else if (c == ',' && !quoted) {
        fields.push_back(field);
        field.clear();
      } else {
        field += c;
      }
    }
    fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// Every row of an open table, each column as text (numbers with full precision).
Rows TableRows(const char *name) {
  Rows rows;
  cv::TableRecord *t = cv::FindTable(name);
  if (!t) return rows;
  const std::int32_t n = cv::GetTableRowCount(t);
  for (std::int32_t r = 1; r <= n; ++r) {
    EXPECT_TRUE(cv::FetchRow(t, cv::kFetchRow, r)) << name << " row " << r;
    std::vector<std::string> row;
    for (int c = 0; c < t->columnCount; ++c) {
      cv::Value v{};
      cv::EvaluateColumnExpression(&t->columns[c], &v);
      double d = 0;
      if (cv::IsNumberTag(v.tag) && cv::ValueToDouble(&v, &d)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.10g", d);
        row.push_back(text);
      } else {
        char text[300] = "";
        cv::CopyValueString(text, &v, sizeof text);
        // Texts are in the system character set (WindowsLatin1); the reference is UTF-8.
        std::string utf8;
        for (const char *p = text; *p; ++p) {
          const auto b = static_cast<unsigned char>(*p);
          if (b < 0x80) {
            utf8 += static_cast<char>(b);
          } else {
            utf8 += static_cast<char>(0xC0 | (b >> 6));
            utf8 += static_cast<char>(0x80 | (b & 0x3F));
          }
        }
        row.push_back(utf8);
      }
      cv::FreeValue(&v);
    }
    rows.push_back(row);
  }
  return rows;
}

bool SameField(const std::string &a, const std::string &b) {
  if (a == b) return true;
  char *ea = nullptr, *eb = nullptr;
  const double x = std::strtod(a.c_str(), &ea), y = std::strtod(b.c_str(), &eb);
  if (ea == a.c_str() || eb == b.c_str() || *ea || *eb) return false;
  return std::fabs(x - y) <= 1e-7 * std::max(1.0, std::max(std::fabs(x), std::fabs(y)));
}

::testing::AssertionResult SameRows(Rows got, Rows want, bool ordered) {
  if (!ordered) {
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
  }
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << got.size() << " rows, reference has " << want.size();
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i].size() != want[i].size())
      return ::testing::AssertionFailure() << "row " << i + 1 << ": " << got[i].size() << " columns";
    for (std::size_t c = 0; c < got[i].size(); ++c)
      if (!SameField(got[i][c], want[i][c]))
        return ::testing::AssertionFailure() << "row " << i + 1 << " column " << c + 1 << ": "
                                             << got[i][c] << " vs " << want[i][c];
  }
  return ::testing::AssertionSuccess();
}

// An expression's value as text, evaluated as a statement would.
std::string InfoText(const std::string &text) {
  cv::MemHandle code = cv::ParseExpressionText(text.c_str(), 0);
  if (!code) return "<error>";
  char buffer[512] = "";
  const bool ok = cv::ResolveExpressionNames(0, nullptr, &code) &&
                  cv::EvaluateToText(static_cast<const cv::ExpressionCode *>(code), buffer, sizeof buffer, 0);
  ffree2(&code);
  return ok ? std::string(buffer) : "<error>";
}

class Select : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char *t : {"world/places", "world/countries", "world/borders", "us/states", "us/counties"}) {
      std::string path = cvtest::FixturePath(std::string(t) + ".tab");
      ASSERT_EQ(qtest::RunText("Open Table \"" + path + "\""), 1) << qtest::FirstErrorText();
    }
  }
  void TearDown() override {
    cv::ClearSelection();
    qtest::CloseEverything();
  }
  void Run(const std::string &statement) {
    ASSERT_EQ(qtest::RunText(statement), 1) << statement << ": " << qtest::FirstErrorText();
  }
};

TEST_F(Select, AgreesWithTheReferenceEngine) {
  struct Case {
    const char *statement;
    const char *reference;
    bool ordered;
  } cases[] = {
      {"Select name, pop From places Where pop > 20000000 Order By pop Desc Into r", "places_over_20m", true},
      {"Select state_fips, count(*), sum(area_sqdeg), avg(area_sqdeg), min(area_sqdeg), max(area_sqdeg) "
       "From counties Group By state_fips Order By state_fips Into r",
       "counties_by_state", true},
      {"Select states.name, count(*) From states, counties Where states.fips = counties.state_fips "
       "Group By 1 Into r",
       "state_county_counts", false},
      {"Select places.name, countries.name From places, countries Where places.obj Within countries.obj Into r",
       "places_within_countries", false},
      // The join condition written the other way round is the same join.
      {"Select places.name, countries.name From places, countries Where countries.obj Contains places.obj Into r",
       "places_within_countries", false},
      {"Select countries.name, places.name, borders.name From countries, places, borders "
       "Where countries.code = places.code And places.code = borders.code And places.pop > 10000000 Into r",
       "places_countries_borders", false},
      {"Select count(*), sum(pop), avg(pop), min(pop), max(pop), wtavg(pop, code) From places Into r",
       "all_aggregates", true},
      // Min and Max of texts are texts.
      {"Select state_fips, min(name), max(name), count(*) From counties Group By state_fips Order By state_fips "
       "Into r",
       "county_name_extremes", true},
      // Groups keyed by a text column, and by a number and a text: many groups, most keys
      // met more than once.
      {"Select name, count(*), sum(area_sqdeg) From counties Where state_fips <> 72 Group By name Into r",
       "counties_by_name", false},
      {"Select state_fips, Left$(name, 40), count(*), max(fips) From counties Where state_fips <> 72 "
       "Group By 1, 2 Into r",
       "counties_by_state_and_name", false},
      // Correlated subqueries: run again for each row of the outer table.
      {"Select name From states Where 100 < (Select count(*) From counties Where counties.state_fips = states.fips) "
       "Into r",
       "states_over_100_counties", false},
      {"Select name, fips From states Where fips In (Select state_fips From counties "
       "Where counties.state_fips = states.fips And area_sqdeg > 5) Into r",
       "states_with_county_over_5", false},
      // Counting nothing still gives a count: 0.
      {"Select name From states Where (Select count(*) From counties "
       "Where counties.state_fips = states.fips And area_sqdeg > 1) = 0 Into r",
       "states_without_county_over_1", false},
      {"Select name From states Where states.area_sqdeg < Any (Select area_sqdeg * 10 From counties "
       "Where state_fips = states.fips) Into r",
       "states_with_county_over_tenth", false},
      // A subquery giving an object: its value is the object of the subquery's row, also
      // when the subquery reads the outer table itself (it once gave the outer row's own
      // object, so every country met the United States).
      {"Select name From places Where obj Within (Select obj From countries Where name = \"Canada\") Into r",
       "places_within_canada", false},
      {"Select name From countries Where obj Intersects "
       "(Select obj From countries Where name = \"United States of America\") Into r",
       "countries_meeting_usa", false},
      // Russia's rings cross themselves: its bounding rectangle covers France, but the
      // two share no point.
      {"Select name From countries Where obj Intersects "
       "(Select obj From countries Where name = \"France\") Into r",
       "countries_meeting_france", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    Run(c.statement);
    EXPECT_TRUE(SameRows(TableRows("r"), ReadReference(c.reference), c.ordered));
  }
}

TEST_F(Select, KindsOfResultTables) {
  Run("Select * From places Into all_rows");
  cv::TableRecord *t = cv::FindTable("all_rows");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->storageClass, cv::kClassAllRows);
  EXPECT_EQ(t->columnCount, 4);
  EXPECT_EQ(cv::GetTableRowCount(t), 177);
  Run("Select name, code From places Where code < 100 Into view_rows");
  t = cv::FindTable("view_rows");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->storageClass, cv::kClassView);
  Run("Select count(*) From places Into grouped");
  t = cv::FindTable("grouped");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->storageClass, cv::kClassBase);
  EXPECT_EQ(cv::GetTableRowCount(t), 1);
  // A query over a query.
  Run("Select name From view_rows Where code > 10 Order By name Desc Into nested");
  Rows rows = TableRows("nested");
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(std::is_sorted(rows.rbegin(), rows.rend()));
  // A later result of the same name replaces each kind of result.
  for (const char *name : {"all_rows", "view_rows", "grouped"}) {
    Run(std::string("Select * From states Into ") + name);
    EXPECT_EQ(cv::GetTableRowCount(cv::FindTable(name)), cv::GetTableRowCount(cv::FindTable("states"))) << name;
    EXPECT_NE(cv::GetTableRowCount(cv::FindTable(name)), 177) << name;
  }
}

TEST_F(Select, OrderingByDescendingNumbersAndSeveralKeys) {
  Run("Select state_fips, area_sqdeg From counties Where state_fips < 6 Order By state_fips Desc, area_sqdeg Into o");
  Rows rows = TableRows("o");
  ASSERT_GT(rows.size(), 10u);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double s0 = std::atof(rows[i - 1][0].c_str()), s1 = std::atof(rows[i][0].c_str());
    ASSERT_GE(s0, s1);
    if (s0 == s1) {
      EXPECT_LE(std::atof(rows[i - 1][1].c_str()), std::atof(rows[i][1].c_str()));
    }
  }
}

TEST_F(Select, SelectionFollowsTheResult) {
  Run("Select * From states Where fips = 48");
  EXPECT_EQ(cv::SelectedRowCount(), 1u);
  ASSERT_EQ(qtest::RunText("Dim n As Integer"), 1);
  Run("n = SelectionInfo(3)");
  Run("Fetch First From Selection");
  cv::TableRecord *s = cv::FindTable("Selection");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::string(s->name).rfind("Query", 0), 0u) << s->name;  // named when first used by name
  Rows rows = TableRows("Selection");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1], "Texas");
  // An empty unnamed result clears the selection and leaves no table.
  const int before = cv::OpenTableCount(1);
  Run("Select * From states Where fips = -1");
  EXPECT_EQ(cv::SelectedRowCount(), 0u);
  EXPECT_EQ(cv::GetSelectionTable(), nullptr);
  EXPECT_LE(cv::OpenTableCount(1), before);
  // An empty named result is kept; Noselect leaves the selection alone.
  Run("Select * From states Where fips = 6");
  Run("Select * From states Where fips = -1 Into empty_named Noselect");
  EXPECT_NE(cv::FindTable("empty_named"), nullptr);
  EXPECT_EQ(cv::SelectedRowCount(), 1u);
}

// A result's columns read its first row until a Fetch moves it, whatever row the search
// stopped on (a state after the only match used to answer).
TEST_F(Select, AResultStartsAtItsFirstRow) {
  struct Case {
    const char *select, *table, *expression, *expected;  // expected: what Fetch First gives when null
  } cases[] = {
      {"Select * From states Where fips = 41", "Selection", "Selection.name", "Oregon"},
      {"Select * From states Where fips > 40 Into q", "q", "q.name", "Pennsylvania"},
      {"Select * From states Where fips > 40 Order By name Desc Into q", "q", "q.name", "Wyoming"},
      {"Select state_fips, Count(*) From counties Group By state_fips Into g", "g", "g.col1 + \" \" + g.col2",
       nullptr},
      {"Select * From states Where fips = 6 Into one Noselect", "one", "Str$(Area(one.obj, \"sq km\") > 400000)",
       "T"},
  };
  for (const Case &c : cases) {
    Run(c.select);
    const std::string before = InfoText(c.expression);
    Run(std::string("Fetch First From ") + c.table);
    EXPECT_EQ(before, InfoText(c.expression)) << c.select;
    if (c.expected) { EXPECT_EQ(before, c.expected) << c.select; }
  }
}

// A query's columns read its own current row, whatever another Select, Fetch or command
// did meanwhile to the rows of the tables it was made from (which it shares with them).
TEST_F(Select, AQueryReadsItsOwnCurrentRow) {
  struct Case {
    std::vector<std::string> statements;
    const char *expression, *expected;
  } cases[] = {
      {{"Select * From places Where code = 250", "Select Count(*) From places Where pop > 1000000 Into x Noselect"},
       "Selection.name + \" \" + Selection.code + \" \" + Selection.RowID + \" \" + SelectionInfo(3)",
       "France 250 1 1"},
      {{"Select * From places Where code = 250 Into a", "Select * From places Where code = 840 Into b"},
       "a.name + \" \" + a.code + \" \" + a.RowID + \" \" + TableInfo(a, 8)", "France 250 1 1"},
      {{"Select * From places Where code <= 3 Into a", "Run Menu Command 311"}, "a.name + \" \" + a.RowID",
       "N. Cyprus 1"},
      {{"Select * From places Where code <= 3 Into a", "Select * From places Where code = 250",
        "Run Menu Command 311"},
       "a.name + \" \" + a.RowID + \" \" + SelectionInfo(3)", "N. Cyprus 1 176"},
      // A join: each of its rows is a pair of member rows.
      {{"Select places.name, countries.name, countries.code From places, countries "
        "Where places.code = countries.code And places.code < 300 Into j",
        "Fetch Rec 2 From j", "Select * From places Where code = 840 Into b",
        "Select * From countries Where code = 840 Into c"},
       "j.col1 + \" / \" + j.col2 + \" \" + j.col3 + \" \" + j.RowID", "Canada / Canada 124 2"},
      {{"Select * From places Where code > 100 Order By name Into o", "Fetch Next From o", "Fetch Next From o",
        "Select * From places Where code = 250 Into x"},
       "o.name + \" \" + o.RowID", "Burkina Faso 3"},
      {{"Fetch Prev From o"}, "o.name + \" \" + o.RowID", "Benin 2"},
      // All rows of one table: its row numbers are the table's, its current row its own.
      {{"Select * From places Into everything", "Fetch Rec 7 From everything", "Fetch Rec 3 From places"},
       "everything.name + \" \" + everything.RowID + \" \" + places.name", "Uzbekistan 7 W. Sahara"},
      // An empty result stands on no row, whatever the storage holds.
      {{"Select * From places Where code = -5 Into none", "Select * From places Where code = 250 Into x"},
       "\"[\" + none.name + \"] \" + none.RowID + \" \" + EOT(none)", "[] 0 T"},
  };
  for (const Case &c : cases) {
    for (const std::string &statement : c.statements) Run(statement);
    EXPECT_EQ(InfoText(c.expression), c.expected) << c.statements.front();
  }
  // Reading a query leaves the row its base table's storage holds as it was.
  Run("Fetch Rec 3 From places");
  EXPECT_EQ(InfoText("a.name + \" \" + places.name"), "N. Cyprus W. Sahara");
}

// The object of a query, named in a statement's own expression, is that of the query's own
// current row too, however the object is used (a function, an operator, its text), though
// it is read only once the expression has been evaluated.
TEST_F(Select, AQueryObjectIsThatOfItsOwnCurrentRow) {
  struct Case {
    std::vector<std::string> statements;
    const char *expression, *expected;
  } cases[] = {
      {{"Select * From places Where code = 250", "Select * From places Where code = 840 Into x Noselect"},
       "Selection.name + \" \" + CentroidX(Selection.obj) + \" \" + CentroidY(Selection.obj)",
       "France 2.0996 46.8946"},
      {{"Select * From places Where code = 250 Into a", "Select * From places Where code = 840 Into b"},
       "a.name + \" \" + CentroidX(a.obj) + \" \" + ObjectInfo(a.obj, 1) + \" \" + (a.obj Intersects b.obj)",
       "France 2.0996 5 F"},
      {{"Select * From countries Where name = \"Chad\" Into r", "Select * From countries Where name = \"Brazil\" Into s"},
       "r.obj + \" \" + Round(Area(r.obj, \"sq km\"), 1) + \" \" + (r.obj Intersects s.obj)", "Region 1276022 F"},
      // A join's object is that of its object member's row.
      {{"Select places.name, countries.name From places, countries "
        "Where places.code = countries.code And places.code < 300 Into j",
        "Fetch Rec 2 From j", "Select * From places Where code = 840 Into b"},
       "j.col1 + \" \" + CentroidX(j.obj) + \" \" + CentroidY(j.obj)", "Canada -110.245 56.7021"},
      {{"Select * From places Where code > 100 Order By name Into o", "Fetch Next From o", "Fetch Next From o",
        "Select * From places Where code = 250 Into x"},
       "o.name + \" \" + CentroidX(o.obj)", "Burkina Faso -1.27557"},
      {{"Select * From places Into everything", "Fetch Rec 7 From everything", "Fetch Rec 3 From places"},
       "everything.name + \" \" + CentroidX(everything.obj) + \" \" + CentroidX(places.obj)",
       "Uzbekistan 63.4431 -12.5713"},
      // An empty result stands on no row: it has no object, whatever the storage holds.
      {{"Select * From places Where code = -5 Into none", "Select * From places Where code = 250 Into x"},
       "\"[\" + none.obj + \"]\"", "[]"},
      {{}, "CentroidX(none.obj)", "<error>"},
  };
  for (const Case &c : cases) {
    for (const std::string &statement : c.statements) Run(statement);
    EXPECT_EQ(InfoText(c.expression), c.expected) << c.expression;
  }
}

TEST_F(Select, JoinAcrossCoordinateSystems) {
  // States are projected, counties are in longitude and latitude: each county meets the
  // state it belongs to once its object is converted into the state's system.
  // Through a one-row query of the state, which the join reads as its first table.
  Run("Select * From states Where fips = 10 Into de");
  Run("Select de.fips, counties.state_fips From de, counties Where de.obj Intersects counties.obj Into j");
  Rows rows = TableRows("j");
  ASSERT_FALSE(rows.empty());
  int own = 0;
  for (const auto &r : rows) own += r[1] == "10";
  EXPECT_EQ(own, 3);  // Delaware's three counties
}

// The states in a UTM zone of the Rockies (type 8, as GDAL writes every UTM table): each
// place lies within the same states as in their own Albers system. The places far from
// the zone have no position in it and meet no state; the published series the
// projection used to be computed with put capitals of Europe inside Alabama and Idaho.
TEST_F(Select, PlacesFarFromATransverseMercatorZoneMeetNoState) {
  const std::string folder = cvtest::FreshFolder("utm_states");
  Run("Commit Table states As \"" + folder + "/states_utm.tab\" CoordSys Earth Projection 8, 74, \"m\", -111, 0, "
      "0.9996, 500000, 0");
  Run("Open Table \"" + folder + "/states_utm.tab\" As utm");
  Run("Select places.name, states.name From places, states Where places.obj Within states.obj Into own");
  Run("Select places.name, utm.name From places, utm Where places.obj Within utm.obj Into zone");
  const Rows own = TableRows("own"), zone = TableRows("zone");
  EXPECT_FALSE(own.empty());
  EXPECT_TRUE(SameRows(zone, own, false));
}

TEST_F(Select, Subqueries) {
  const int before = cv::OpenTableCount(1);
  // States with a county larger than 20 square degrees: Alaska only.
  Run("Select name From states Where fips In (Select state_fips From counties Where area_sqdeg > 20) Into s1");
  Rows rows = TableRows("s1");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "Alaska");
  // A single value, and All over a list.
  Run("Select name From states Where fips = (Select fips From states Where name = \"Texas\") Into s2");
  rows = TableRows("s2");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "Texas");
  Run("Select name From counties Where area_sqdeg >= All (Select area_sqdeg From counties Where state_fips = 48) "
      "And state_fips = 48 Into s3");
  EXPECT_EQ(TableRows("s3").size(), 1u);
  // The subqueries' own results are gone once their statements ended.
  EXPECT_EQ(cv::OpenTableCount(1), before + 3);
  // A subquery of more than one column is refused.
  cv::ClearErrors();
  EXPECT_EQ(qtest::RunText("Select name From states Where fips In (Select fips, name From states)"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgSubqueryColumnCount));
  cv::ClearErrors();
  EXPECT_EQ(cv::OpenTableCount(1), before + 3);
  // A correlated subquery's results (one per outer row) are gone too, and the outer rows
  // it read are where the scan left them (the names come from the outer rows).
  Run("Select name, fips From states Where 200 < (Select count(*) From counties "
      "Where counties.state_fips = states.fips) Into s4");
  rows = TableRows("s4");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "Texas");
  EXPECT_EQ(rows[0][1], "48");
  EXPECT_EQ(cv::OpenTableCount(1), before + 4);
  // A name that neither the subquery's tables nor the outer ones have is still refused.
  cv::ClearErrors();
  EXPECT_EQ(qtest::RunText("Select name From states Where fips In (Select state_fips From counties "
                           "Where counties.state_fips = nowhere.fips)"),
            0);
  EXPECT_TRUE(cv::HasError(414));
  cv::ClearErrors();
  EXPECT_EQ(cv::OpenTableCount(1), before + 4);
}

// Grouped results keep their rows in memory: reading past the last row ends the table
// (it used to read on for ever), with or without rows.
TEST_F(Select, ReadingPastTheEndOfAGroupedResult) {
  for (const char *where : {"", " Where area_sqdeg > 1000"}) {
    SCOPED_TRACE(where);
    Run(std::string("Select state_fips, count(*) From counties") + where + " Group By state_fips Into g");
    Run("Fetch Last From g");
    Run("Fetch Next From g");
    cv::TableRecord *g = cv::FindTable("g");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->currentRow, cv::GetTableRowCount(g) + 1);
  }
}

// t.RowID of a query table is its own row number, also when a row is made current by its
// id (as the object statements' Data clauses do), which a one-member view hands to the
// table of its member.
TEST_F(Select, RowIdOfQueryTablesIsTheirRowNumber) {
  const char *selects[] = {
      "Select name, pop From places Where pop > 5000000 Into q",             // filter
      "Select name, pop From places Where pop > 5000000 Order By name Into q",  // reordered
      "Select * From places Into q",                                         // all rows
      "Select name From q Where name Like \"%a%\" Order By name Desc Into qq",  // view of a view
  };
  for (const char *select : selects) {
    SCOPED_TRACE(select);
    Run(select);
    const char *name = std::strstr(select, "Into qq") ? "qq" : "q";
    cv::TableRecord *q = cv::FindTable(name);
    ASSERT_NE(q, nullptr);
    const std::int32_t n = cv::GetTableRowCount(q);
    ASSERT_GT(n, 2);
    for (std::int32_t r : {n, std::int32_t{1}, n / 2 + 1}) {
      const std::int32_t id = cv::RowNumberToRowId(q, r);
      ASSERT_GT(id, 0);
      ASSERT_TRUE(cv::FetchRowById(q, id));
      EXPECT_EQ(InfoText(std::string(name) + ".RowID"), std::to_string(r)) << "row id " << id;
      Run("Fetch Rec " + std::to_string(r) + " From " + name);
      EXPECT_EQ(InfoText(std::string(name) + ".RowID"), std::to_string(r));
    }
  }
  // Through a statement: the Data clause of Nearest reads the from table's RowID.
  const std::string dir = cvtest::TempDir() + "/rowid_data";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Run("Select * From places Where pop > 20000000 Order By pop Into big");
  Run("Create Table near_rows (view_row Integer, place Char(40)) File \"" + dir + "/near_rows.tab\"");
  Run("Create Map For near_rows CoordSys Table countries");
  Run("Nearest 1 From Table big To countries Into near_rows Data view_row = big.RowID, place = big.name");
  cv::TableRecord *big = cv::FindTable("big");
  const std::int32_t count = cv::GetTableRowCount(big);
  ASSERT_EQ(cv::GetTableRowCount(cv::FindTable("near_rows")), count);
  for (std::int32_t r = 1; r <= count; ++r) {
    Run("Fetch Rec " + std::to_string(r) + " From near_rows");
    const std::string n = InfoText("near_rows.place");
    const std::int32_t row = std::atoi(InfoText("near_rows.view_row").c_str());
    ASSERT_GE(row, 1);
    Run("Fetch Rec " + std::to_string(row) + " From big");
    EXPECT_EQ(InfoText("big.name"), n);
  }
  Run("Rollback Table near_rows");
}

TEST_F(Select, CreateView) {
  Run("Create View big_states As Select name, area_sqdeg From states Where area_sqdeg > 50");
  cv::TableRecord *t = cv::FindTable("big_states");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(cv::SelectedRowCount(), 0u);  // a view is not selected
  Rows rows = TableRows("big_states");
  ASSERT_FALSE(rows.empty());
  for (const auto &r : rows) EXPECT_GT(std::atof(r[1].c_str()), 50.0);
  cv::ClearErrors();
  EXPECT_EQ(qtest::RunText("Create View big_states As Select name From states Where fips = 1"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgTableNameInUse));
  cv::ClearErrors();
  EXPECT_EQ(qtest::RunText("Create View v2 As Select name From states"), 0);
  cv::ClearErrors();
  EXPECT_EQ(cv::FindTable("v2"), nullptr);
}

// A view keeps its expressions: one that reads a variable reads that variable, also after
// another was removed (Undim moves the last variable into the freed slot), and fails,
// saying why, once its own variable is removed, rather than reading the variable that
// took its slot.
TEST_F(Select, AViewReadsItsOwnVariableUntilItIsRemoved) {
  Run("Dim gone As Integer, kept As Integer, last As Integer");
  Run("gone = 1000 kept = 100 last = 10");
  Run("Create View plus_gone As Select fips + gone From states Where fips = 1");
  Run("Create View plus_last As Select fips + last From states Where fips = 1");
  Run("Fetch First From plus_gone Fetch First From plus_last");
  const struct {
    const char *statement, *gone, *last;
  } steps[] = {
      {"kept = 5", "1001", "11"},
      {"Undim kept", "1001", "11"},    // last moves into kept's slot
      {"Undim gone", "<error>", "11"}, // last moves again; gone's slot is last's now
      {"last = 20", "<error>", "21"},
  };
  for (const auto &step : steps) {
    Run(step.statement);
    cv::ClearErrors();
    EXPECT_EQ(InfoText("plus_gone.COL1"), step.gone) << step.statement;
    if (std::string(step.gone) == "<error>") {
      EXPECT_TRUE(cv::HasError(cv::kMsgStatementVariableGone)) << step.statement;
    }
    cv::ClearErrors();
    EXPECT_EQ(InfoText("plus_last.COL1"), step.last) << step.statement;
  }
  Run("Undim last");
  cv::ClearErrors();
  EXPECT_EQ(InfoText("plus_last.COL1"), "<error>");
  EXPECT_TRUE(cv::HasError(cv::kMsgStatementVariableGone));
  cv::ClearErrors();
}

TEST_F(Select, SavedQueryFileGivesTheSameSelect) {
  Run("Select state_fips, count(*) \"n\" From counties Where area_sqdeg > 1 And name Like \"%a%\" "
      "Group By state_fips Order By 2 Desc, state_fips Into first_run");
  const Rows first = TableRows("first_run");
  ASSERT_FALSE(first.empty());
  const std::string path = cvtest::TempDir() + "/saved.QRY";
  ASSERT_EQ(cv::SaveQueryOfTable(cv::FindTable("first_run"), path.c_str()), 1);
  cv::QueryClauses clauses;
  ASSERT_EQ(cv::ReadQueryFile(path.c_str(), &clauses), 1);
  EXPECT_EQ(clauses.tables, "counties");
  EXPECT_EQ(clauses.into, "first_run");
  clauses.into = "second_run";
  std::string select;
  ASSERT_EQ(cv::BuildSelectText(clauses, nullptr, &select), 1);
  Run(select);
  EXPECT_TRUE(SameRows(TableRows("second_run"), first, true)) << select;
}

// The texts of a condition come back as they were typed: a quote inside a text stays
// doubled, and a long text stays whole, so the saved query (and a workspace's Select)
// is the same query.
TEST_F(Select, SavedQueryKeepsQuotesAndLongTextsOfItsCondition) {
  const std::string longText = "\"" + std::string(400, 'x') + "\"";
  const std::string conditions[] = {
      "name = \"a\"\"b\" Or name Like \"%a%\"",
      "name Like \"%\"\"%\" Or area_sqdeg > 1",
      "name <> " + longText + " And name Like \"%e%\"",
  };
  for (const std::string &condition : conditions) {
    SCOPED_TRACE(condition);
    Run("Select name From counties Where " + condition + " Into quoted_run");
    const Rows first = TableRows("quoted_run");
    ASSERT_FALSE(first.empty());
    cv::QueryClauses clauses;
    ASSERT_EQ(cv::GetQueryClauses(cv::FindTable("quoted_run"), &clauses), 1);
    // The literals of the condition, each whole.
    for (std::size_t at = condition.find('"'); at != std::string::npos;) {
      std::size_t end = at + 1;
      while (end < condition.size() && (condition[end] != '"' || (end + 1 < condition.size() && condition[end + 1] == '"')))
        end += condition[end] == '"' ? 2 : 1;
      const std::string literal = condition.substr(at, end + 1 - at);
      EXPECT_NE(clauses.where.find(literal), std::string::npos) << clauses.where;
      at = condition.find('"', end + 1);
    }
    clauses.into = "quoted_again";
    std::string select;
    ASSERT_EQ(cv::BuildSelectText(clauses, nullptr, &select), 1);
    Run(select);
    EXPECT_TRUE(SameRows(TableRows("quoted_again"), first, true)) << select;
  }
}

// A writable copy of the states table in a folder of its own (fixtures stay untouched).
std::string CopyOfStates(const std::string &folder) {
  namespace fs = std::filesystem;
  const std::string dir = cvtest::TempDir() + "/" + folder;
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char *ext : {".tab", ".dat", ".map", ".id"}) {
    const fs::path to = dir + "/states" + ext;
    fs::copy_file(cvtest::FixturePath(std::string("us/states") + ext), to);
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
  }
  return dir;
}

void WriteText(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A view follows the edits of its table: after each step it holds exactly the rows a
// fresh Select of its query finds. Grouped views too, also one grouped over a view.
TEST_F(Select, ViewsFollowTheEditsOfTheirTables) {
  const std::string dir = CopyOfStates("live_view");
  Run("Open Table \"" + dir + "/states.tab\" As st");
  struct View {
    const char *name, *query;
  } views[] = {
      {"bigger", "Select name, area_sqdeg From st Where area_sqdeg > 50"},
      {"by_size",
       "Select area_sqdeg > 50 \"big\", count(*) \"n\", sum(area_sqdeg) \"a\", min(name) \"first\" From st "
       "Where fips > -1 Group By 1 Order By 1"},
      {"by_letter", "Select Left$(name, 1) \"letter\", count(*) \"n\", max(area_sqdeg) \"a\" From bigger "
                    "Where area_sqdeg > 0 Group By 1 Order By 1 Desc"},
  };
  for (const View &v : views) Run(std::string("Create View ") + v.name + " As " + v.query);
  const char *steps[] = {
      "Insert Into st (name, area_sqdeg) Values (\"Bigland\", 99)",
      "Insert Into st (name, area_sqdeg) Values (\"Smalland\", 2)",
      "Update st Set area_sqdeg = 75 Where RowID = 1",
      "Delete From st Where RowID = 1",
      "Rollback Table st",
      "Insert Into st (name, area_sqdeg) Values (\"Kept\", 51)",
      "Commit Table st",
  };
  for (const char *step : steps) {
    SCOPED_TRACE(step);
    Run(step);
    for (const View &v : views) {
      SCOPED_TRACE(v.name);
      // Asked before anything took it into use, TableInfo answers for the rows it holds now.
      Run(std::string(v.query) + " Into counted");
      EXPECT_EQ(InfoText(std::string("TableInfo(") + v.name + ", 8)"),
                std::to_string(cv::GetTableRowCount(cv::FindTable("counted"))));
      // Taken into use by a statement, as a user would.
      Run(std::string("Select * From ") + v.name + " Into through_view");
      Run(std::string(v.query) + " Into fresh");
      const Rows want = TableRows("fresh");
      EXPECT_TRUE(SameRows(TableRows("through_view"), want, true));
      Run(std::string("Fetch First From ") + v.name);
      EXPECT_EQ(cv::GetTableRowCount(cv::FindTable(v.name)), static_cast<std::int32_t>(want.size()));
    }
  }
  // The views go with the table they read.
  Run("Close Table st");
  for (const View &v : views) EXPECT_EQ(cv::FindTable(v.name), nullptr) << v.name;
}

// A query over rows that a rollback drops loses them: the next row added takes the same
// row id, and the query must not show it (a row it never found), whatever kind of view it
// is (a condition, an ordering, a join), and the rows it still holds read as before.
TEST_F(Select, QueriesLoseTheRowsARollbackDrops) {
  const std::string dir = CopyOfStates("rollback_rows");
  Run("Open Table \"" + dir + "/states.tab\" As st");
  Run("Create Table kin (fips Integer, word Char(10)) File \"" + dir + "/kin.tab\"");
  Run("Insert Into kin (fips, word) Values (99, \"ninety\")");
  Run("Insert Into kin (fips, word) Values (48, \"texas\")");
  Run("Commit Table kin");
  const char *queries[] = {
      "Select name, fips From st Where area_sqdeg > 60",
      "Select name From st Where fips > 40 Order By name Desc",
      "Select st.name, kin.word From st, kin Where st.fips = kin.fips",
      "Select kin.word, st.name From kin, st Where kin.fips = st.fips",
  };
  for (const char *query : queries) {
    SCOPED_TRACE(query);
    Run(std::string(query) + " Into before NoSelect");
    const Rows want = TableRows("before");
    Run("Insert Into st (name, fips, area_sqdeg) Values (\"Gone\", 99, 99)");
    Run(std::string(query) + " Into q NoSelect");
    ASSERT_EQ(TableRows("q").size(), want.size() + 1);
    Run("Rollback Table st");
    EXPECT_TRUE(SameRows(TableRows("q"), want, true));
    Run("Insert Into st (name, fips, area_sqdeg) Values (\"Later\", 99, 99)");
    EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("q")), static_cast<std::int32_t>(want.size()));
    EXPECT_TRUE(SameRows(TableRows("q"), want, true));
    // A query made from it holds the same rows.
    Run("Select * From q Into from_q NoSelect");
    EXPECT_TRUE(SameRows(TableRows("from_q"), want, true));
    Run("Rollback Table st");
  }
  Run("Close Table kin");
  Run("Close Table st");
}

// A save that leaves deleted rows out of a text file moves the rows after them up: a query
// over the table follows its rows to their new numbers and loses those deleted, whatever
// kind of view it is (a condition, an ordering, a join either way round), so it never shows
// a row it did not find. A text table's rows are edited by the engine's callers (the
// browser), as here.
TEST_F(Select, QueriesFollowTheRowsASaveRenumbers) {
  const std::string dir = cvtest::FreshFolder("renumbered_rows");
  {
    std::ofstream out(dir + "/t.csv");
    out << "id,name\n1,a\n2,b\n3,c\n4,d\n5,e\n6,f\n";
  }
  Run("Register Table \"" + dir + "/t.csv\" Type ASCII Delimiter \",\" Titles");
  Run("Open Table \"" + dir + "/t.TAB\" As t");
  Run("Create Table kin (id Integer, word Char(10)) File \"" + dir + "/kin.tab\"");
  for (const char *row : {"(2, \"two\")", "(4, \"four\")", "(6, \"six\")"})
    Run(std::string("Insert Into kin (id, word) Values ") + row);
  Run("Commit Table kin");
  struct Case {
    const char *query;
    Rows after;  // once rows 1 and 4 (ids 1 and 4) are gone
  } cases[] = {
      {"Select name From t Where id >= 3", {{"c"}, {"e"}, {"f"}}},
      {"Select name From t Where id > 1 Order By name Desc", {{"f"}, {"e"}, {"c"}, {"b"}}},
      {"Select t.name, kin.word From t, kin Where t.id = kin.id", {{"b", "two"}, {"f", "six"}}},
      {"Select kin.word, t.name From kin, t Where kin.id = t.id", {{"two", "b"}, {"six", "f"}}},
  };
  cv::TableStorage *s = cv::FindTable("t")->members[0];
  for (const Case &c : cases) {
    SCOPED_TRACE(c.query);
    Run(std::string(c.query) + " Into q NoSelect");
    ASSERT_EQ(cv::MarkTableEdited(s, 3), 1);
    ASSERT_EQ(cv::ApplyRowEdit(s, 1, cv::kEditDeleteRow, nullptr, nullptr), 1);
    ASSERT_EQ(cv::ApplyRowEdit(s, 4, cv::kEditDeleteRow, nullptr, nullptr), 1);
    Run("Commit Table t");
    EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("t")), 4);
    EXPECT_TRUE(SameRows(TableRows("q"), c.after, true));
    // A query made from it holds the same rows.
    Run("Select * From q Into from_q NoSelect");
    EXPECT_TRUE(SameRows(TableRows("from_q"), c.after, true));
    Run("Close Table from_q");
    Run("Close Table q");
    Run("Close Table t");
    std::ofstream(dir + "/t.csv") << "id,name\n1,a\n2,b\n3,c\n4,d\n5,e\n6,f\n";
    Run("Open Table \"" + dir + "/t.TAB\" As t");
    s = cv::FindTable("t")->members[0];
  }
  // The selection follows its rows likewise: c, d, e and f selected, d deleted.
  Run("Select name From t Where id >= 3");
  ASSERT_EQ(cv::MarkTableEdited(s, 3), 1);
  ASSERT_EQ(cv::ApplyRowEdit(s, 1, cv::kEditDeleteRow, nullptr, nullptr), 1);
  ASSERT_EQ(cv::ApplyRowEdit(s, 4, cv::kEditDeleteRow, nullptr, nullptr), 1);
  Run("Commit Table t");
  EXPECT_EQ(cv::SelectedRowCount(), 3u);
  for (std::int32_t id = 1; id <= 4; ++id)  // b, c, e, f
    EXPECT_EQ(cv::IsRowSelected(cv::FindTable("t"), id), id == 1 ? 0 : 1) << id;
  Run("Select * From Selection Into sq NoSelect");
  EXPECT_TRUE(SameRows(TableRows("sq"), Rows{{"c"}, {"e"}, {"f"}}, true));
  Run("Close Table sq");
  // Packing a native table renumbers its rows too: the queries over it close with it.
  Run("Select word From kin Where id > 2 Into p NoSelect");
  Run("Delete From kin Where RowID = 1");
  Run("Commit Table kin");
  Run("Pack Table kin Data");
  EXPECT_EQ(cv::FindTable("p"), nullptr);
  EXPECT_TRUE(SameRows(TableRows("kin"), Rows{{"4", "four"}, {"6", "six"}}, true));
  Run("Close Table kin");
  Run("Close Table t");
}

// Group By keys are kept whole, however wide: rows whose keys differ only past the 255th
// byte fall in groups of their own, for several columns and for one long expression.
TEST_F(Select, WideGroupKeysKeepTheirGroupsApart) {
  const std::string dir = cvtest::FreshFolder("wide_group_keys");
  Run("Create Table w (a Char(200), b Char(200), n Integer) File \"" + dir + "/w.tab\"");
  for (const char *row : {"\"1\", 1", "\"2\", 2", "\"1\", 4"})
    Run(std::string("Insert Into w (a, b, n) Values (String$(200, \"x\"), String$(199, \"y\") + ") + row + ")");
  Run("Select Right$(b, 1), Sum(n) From w Group By a, b Order By 2 Into g NoSelect");
  EXPECT_TRUE(SameRows(TableRows("g"), Rows{{"2", "2"}, {"1", "5"}}, true));
  // A result's text column shows the text's head only; the groups are those of the whole
  // text.
  Run("Select a + b, Sum(n) From w Group By 1 Order By 2 Into g NoSelect");
  const Rows whole = TableRows("g");
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_EQ(whole[0][0], whole[1][0]);
  EXPECT_EQ(whole[0][1], "2");
  EXPECT_EQ(whole[1][1], "5");
  Run("Rollback Table w");
  Run("Close Table w");
}

// A result is a table, with a table's most columns: past them a column's index is that of
// RowID or Object, and the column read their values (the 255th column gave the row's
// number). One column more is refused, and no result is made.
TEST_F(Select, AResultHasATablesMostColumns) {
  auto select = [](int columns, const char *into) {
    std::string list;
    for (int i = 0; i < columns; ++i) list += (i ? ", area_sqdeg + " : "area_sqdeg + ") + std::to_string(i) + " c" + std::to_string(i);
    return "Select " + list + " From states Into " + into + " NoSelect";
  };
  for (int columns : {251, 256, 300}) {
    SCOPED_TRACE(columns);
    cv::ClearErrors();
    EXPECT_EQ(qtest::RunText(select(columns, "wide")), 0);
    EXPECT_TRUE(cv::HasError(cv::kMsgTooManyTableColumns)) << qtest::FirstErrorText();
    EXPECT_EQ(qtest::RunText("Close Table wide"), 0) << "no result was made";
  }
  cv::ClearErrors();
  Run(select(250, "widest"));
  const Rows rows = TableRows("widest");
  ASSERT_FALSE(rows.empty());
  ASSERT_EQ(rows[0].size(), 250u);
  EXPECT_NE(rows[0][249], rows[0][248]);
  Run("Close Table widest");
}

// A .TAB may define its table as a view (Create View) or name a saved query file; opening
// it runs the query under the table's name and leaves the selection alone.
TEST_F(Select, TablesDefinedByQueries) {
  const std::string dir = CopyOfStates("query_tables");
  WriteText(dir + "/big.tab",
            "!table\n!version 300\n!charset WindowsLatin1\n\nOpen Table \"states\" Hide\n"
            "Create View written_name As Select name, area_sqdeg From states Where area_sqdeg > 50\n");
  WriteText(dir + "/two.qry", "Fields {name, fips}\nTables {states}\nWhere {fips = 48 Or fips = 6}\nInto {Selection}\n");
  WriteText(dir + "/two.tab",
            "!table\n!version 300\n!charset WindowsLatin1\n\nOpen Table \"states\" Hide\n"
            "Definition Table\n  File \"two.qry\"\n  Type QUERY\n");
  WriteText(dir + "/broken.qry", "Fields {name\n");
  WriteText(dir + "/broken.tab",
            "!table\n!version 300\n\nOpen Table \"states\" Hide\nDefinition Table\n  File \"broken.qry\"\n  Type QUERY\n");
  Run("Select * From places Where code = 1");
  const std::uint32_t selected = cv::SelectedRowCount();
  cv::TableRecord *selection = cv::GetSelectionTable();
  struct Case {
    const char *tab, *alias, *same;
  } cases[] = {
      {"big", "big", "Select name, area_sqdeg From states Where area_sqdeg > 50 Into r Noselect"},
      {"big", "big_again", "Select name, area_sqdeg From states Where area_sqdeg > 50 Into r Noselect"},
      {"two", "two", "Select name, fips From states Where fips = 48 Or fips = 6 Into r Noselect"},
      {"two", "two_again", "Select name, fips From states Where fips = 48 Or fips = 6 Into r Noselect"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.tab) + " as " + c.alias);
    Run("Open Table \"" + dir + "/" + c.tab + ".tab\" As " + c.alias);
    ASSERT_NE(cv::FindTable(c.alias), nullptr);
    EXPECT_EQ(cv::FindTable("written_name"), nullptr);
    const Rows got = TableRows(c.alias);
    Run(c.same);
    EXPECT_TRUE(SameRows(got, TableRows("r"), false));
    EXPECT_FALSE(got.empty());
    EXPECT_EQ(cv::GetSelectionTable(), selection);
    EXPECT_EQ(cv::SelectedRowCount(), selected);
  }
  cv::ClearErrors();
  EXPECT_EQ(qtest::RunText("Open Table \"" + dir + "/broken.tab\""), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgBadQueryFile) || !cvtest::TakeShownMessages().empty());
  EXPECT_EQ(cv::FindTable("broken"), nullptr);
  cv::ClearErrors();
}

TEST(QueryFiles, DamagedTextsAreRefused) {
  const char *bad[] = {
      "Fields {name",                 // never closed
      "Fields name}",                 // no opening brace
      "Select {name}",                // not a clause
      "Tables {a}\n}",                // a stray brace
      "Where {\"}\"",                 // the brace is inside a text
  };
  for (const char *text : bad) {
    cv::QueryClauses q;
    EXPECT_EQ(cv::ParseQueryDefinitionText(text, std::strlen(text), &q), 0) << text;
    EXPECT_TRUE(q.tables.empty() && q.fields.empty()) << text;
  }
  (void)cvtest::TakeShownMessages();
  cv::QueryClauses q;
  const char good[] = "Fields {name, \"}\" + x}\nTables {t}\r\nBrowse\n";
  ASSERT_EQ(cv::ParseQueryDefinitionText(good, sizeof good - 1, &q), 1);
  EXPECT_EQ(q.fields, "name, \"}\" + x");
  EXPECT_EQ(q.browse, 1);
}

TEST_F(Select, IndexedColumnsGiveTheSameRows) {
  // A writable copy of places with an index on name, against the fixture itself.
  const std::string folder = cvtest::TempDir() + "/indexed";
  std::filesystem::create_directories(folder);
  for (const char *ext : {".tab", ".dat", ".map", ".id"}) {
    const std::string to = folder + "/iplaces" + ext;
    std::filesystem::copy_file(cvtest::FixturePath(std::string("world/places") + ext), to,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(to, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
  }
  Run("Open Table \"" + folder + "/iplaces.tab\"");
  Run("Create Index On iplaces (name)");
  const char *conditions[] = {
      "name = \"Canada\"",
      "name = \"canada\"",
      "pop > 1000 And name = \"China\"",
      "name = \"Nowhere\"",
      "RowID = 5",
      "name = \"Canada\" Or name = \"China\"",
  };
  for (const char *c : conditions) {
    SCOPED_TRACE(c);
    Run(std::string("Select name, pop From places Where ") + c + " Into plain");
    Run(std::string("Select name, pop From iplaces Where ") + c + " Into fast");
    EXPECT_TRUE(SameRows(TableRows("fast"), TableRows("plain"), true));
  }
  EXPECT_EQ(TableRows("fast").size(), 2u);
}

TEST_F(Select, QuickConditionsGiveTheEvaluatorsRows) {
  // The scan decides plain numeric conditions without the evaluator; a text comparison
  // anded to the same condition makes the scan use the evaluator for every row. Both
  // must find the same rows, in the same order, including where the tolerant
  // comparison, integer overflow, Mod and \ take the general operations.
  struct Case {
    const char *table;
    const char *condition;
  };
  const Case cases[] = {
      {"counties", "area_sqdeg > 0.5"},
      {"counties", "state_fips = 48 And area_sqdeg >= 1"},
      {"counties", "Not (state_fips < 10) Or area_sqdeg * 3 > 10"},
      {"counties", "fips Mod 7 = 3 Or fips - state_fips * 1000 < 5"},
      {"counties", "-area_sqdeg < -4.5 And fips \\ 1000 <> 48"},
      {"counties", "area_sqdeg * 3 / 3 = area_sqdeg"},
      {"counties", "area_sqdeg + 0.1 - 0.1 = area_sqdeg And area_sqdeg <> 0"},
      {"counties", "area_sqdeg"},
      {"places", "pop > 1000000 And code > 100"},
      {"places", "pop + 0.004 >= 1000000.005 Or code = 0 Or pop"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.condition);
    const std::string from = std::string(" From ") + c.table + " Where ";
    Run(std::string("Select * ") + from + c.condition + " Into quick");
    Run(std::string("Select * ") + from + "(" + c.condition + ") And \"a\" = \"a\" Into full");
    const Rows quick = TableRows("quick"), full = TableRows("full");
    EXPECT_TRUE(SameRows(quick, full, true));
    EXPECT_FALSE(full.empty());
  }
  // A condition that fails in the evaluator fails the same way.
  for (const char *c : {"area_sqdeg / 0 > 1", "fips * 2147483647 * 2147483647 * 4 > 0", "fips > \"a\""}) {
    SCOPED_TRACE(c);
    cv::ClearErrors();
    EXPECT_EQ(qtest::RunText(std::string("Select * From counties Where ") + c + " Into quick"), 0);
    const std::string error = qtest::FirstErrorText();
    cv::ClearErrors();
    EXPECT_EQ(qtest::RunText(std::string("Select * From counties Where (") + c + ") And \"a\" = \"a\" Into full"), 0);
    EXPECT_EQ(qtest::FirstErrorText().substr(0, 12), error.substr(0, 12));
    EXPECT_FALSE(error.empty());
    cv::ClearErrors();
  }
}

TEST_F(Select, OrderingInRunsGivesTheSameRows) {
  // A budget of a few records makes the ordering write many sorted runs and merge them;
  // the rows (ties in the order the scan found them) must be those of an ordering done
  // wholly in memory, and no run file may stay in the temporary folder.
  const auto tempFiles = [] {
    std::size_t n = 0;
    for (const auto &e : std::filesystem::directory_iterator(cv::GetTempFolder())) {
      (void)e;
      ++n;
    }
    return n;
  };
  const std::size_t before = tempFiles();
  const char *statements[] = {
      "Select name, area_sqdeg From counties Order By area_sqdeg Desc, fips",
      "Select * From counties Order By state_fips, area_sqdeg Desc",
      "Select fips, name From counties Order By state_fips",
      "Select states.name, counties.fips From states, counties Where states.fips = counties.state_fips "
      "Order By 2 Desc",
      "Select name, pop From places Where pop > 100000 Order By name Desc, pop",
      "Select states.name, counties.name From states, counties Where states.fips = counties.state_fips",
      "Select name, area_sqdeg From counties Where area_sqdeg > 0.5",
  };
  for (const char *statement : statements) {
    SCOPED_TRACE(statement);
    cv::SetQueryOrderBudget(0);
    cv::SetQueryRowMapBudget(0);
    Run(std::string(statement) + " Into whole");
    // Runs for the ordering, and a row map of 64 ids in memory: the rest in a file.
    cv::SetQueryOrderBudget(200);
    cv::SetQueryRowMapBudget(256);
    Run(std::string(statement) + " Into runs");
    cv::SetQueryOrderBudget(0);
    const Rows whole = TableRows("whole");
    EXPECT_TRUE(SameRows(TableRows("runs"), whole, true));
    EXPECT_GT(whole.size(), 20u);
    // Rows read back out of order, and row ids found back, through the file.
    cv::TableRecord *runs = cv::FindTable("runs");
    for (std::int32_t r = cv::GetTableRowCount(runs); r >= 1; r -= 7) {
      const std::int32_t id = cv::RowNumberToRowId(runs, r);
      const std::int32_t first = cv::RowIdToRowNumber(runs, id, nullptr);
      ASSERT_GE(first, 1);
      EXPECT_LE(first, r);
      EXPECT_EQ(cv::RowNumberToRowId(runs, first), id);
    }
    // The selection (made from the row map, in any order) holds exactly the result's rows.
    std::vector<std::int32_t> ids;
    for (std::int32_t r = 1; r <= cv::GetTableRowCount(runs); ++r) ids.push_back(cv::RowNumberToRowId(runs, r));
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(cv::SelectedRowCount(), ids.size());
    for (std::size_t i = 0; i < ids.size(); i += 13) EXPECT_TRUE(cv::IsRowSelected(runs, ids[i])) << ids[i];
    cv::SetQueryRowMapBudget(0);
    // The row map's file is never seen in the folder, during or after.
    EXPECT_EQ(tempFiles(), before);
    Run("Close Table runs");
    EXPECT_EQ(tempFiles(), before);
  }
}

// The descriptors of working files this process holds (a working file has no name once
// open, but its descriptor still says what it was called).
std::size_t OpenWorkFiles() {
  std::size_t n = 0;
  for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(e.path(), error).string();
    if (!error && target.find("-sort-") != std::string::npos) ++n;
  }
  return n;
}

std::size_t TempFolderEntries() {
  std::size_t n = 0;
  for (const auto &e : std::filesystem::directory_iterator(cv::GetTempFolder())) {
    (void)e;
    ++n;
  }
  return n;
}

// A table of 600 rows whose order keys tie often: texts differing only in case or
// trailing blanks, few distinct numbers and dates, and rows that leave their text and
// date (every fifth) or their numbers (every seventh) blank. `k` is the row's place.
void MakeTiesTable(const std::string &folder) {
  ASSERT_EQ(qtest::RunText("Create Table ties (k Integer, s Char(8), i Integer, f Float, d Date) File \"" + folder +
                           "/ties.tab\""),
            1)
      << qtest::FirstErrorText();
  const char *texts[] = {"abc", "ABC", "abc  ", "Abd", "b", " zz", "", "aBc"};
  const char *halves[] = {"-0.5", "0", "0.5"};
  for (int k = 1; k <= 600; ++k) {
    std::string columns = "k", values = std::to_string(k);
    if (k % 5) {
      columns += ", s, d";
      values += std::string(", \"") + texts[k % 8] + "\", NumberToDate(" + std::to_string(20200101 + k % 4) + ")";
    }
    if (k % 7) {
      columns += ", i, f";
      values += ", " + std::to_string(k % 6 - 3) + ", " + halves[k % 3];
    }
    ASSERT_EQ(qtest::RunText("Insert Into ties (" + columns + ") Values (" + values + ")"), 1)
        << qtest::FirstErrorText();
  }
}

TEST_F(Select, OrderingInRunsKeepsTiesAndBlanksInTheirPlaces) {
  // Three records a run: the 600 rows make some two hundred runs, merged in two passes.
  // Each ordering must give the rows of the ordering done wholly in memory in the same
  // order, equal keys (blanks among them) in the order of the table's rows.
  MakeTiesTable(cvtest::FreshFolder("order_ties"));
  const std::size_t files = TempFolderEntries();
  struct Case {
    const char *statement;
    std::vector<int> keys;  // the result columns that make the key
  } cases[] = {
      {"Select k, s From ties Order By s", {1}},
      {"Select k, s From ties Order By s Desc", {1}},
      // (The check of the ties reads the date as text.)
      {"Select k, d, s, Str$(d) From ties Order By d Desc, s", {3, 2}},
      {"Select k, i, f From ties Order By i, f Desc", {1, 2}},
      {"Select k, f, s From ties Order By 2, 3 Desc", {1, 2}},
  };
  // Texts compare without case and trailing blanks.
  const auto folded = [](std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    cv::SetQueryOrderBudget(0);
    Run(std::string(c.statement) + " Into whole");
    cv::SetQueryOrderBudget(200);
    Run(std::string(c.statement) + " Into runs");
    cv::SetQueryOrderBudget(0);
    const Rows whole = TableRows("whole");
    ASSERT_EQ(whole.size(), 600u);
    EXPECT_TRUE(SameRows(TableRows("runs"), whole, true));
    // Ties are many, and each keeps the table's order.
    std::size_t ties = 0;
    for (std::size_t r = 1; r < whole.size(); ++r) {
      bool same = true;
      for (int k : c.keys) same = same && folded(whole[r][k]) == folded(whole[r - 1][k]);
      if (!same) continue;
      ++ties;
      EXPECT_LT(std::stoi(whole[r - 1][0]), std::stoi(whole[r][0]))
          << "row " << r + 1 << ": " << whole[r][1] << ", " << whole[r][c.keys.back()];
    }
    EXPECT_GT(ties, 100u);
    Run("Close Table whole");
    Run("Close Table runs");
  }
  EXPECT_EQ(OpenWorkFiles(), 0u);
  EXPECT_EQ(TempFolderEntries(), files);
}

TEST_F(Select, AnOrderingThatFailsLeavesNoWorkingFile) {
  // Row 400's key cannot be made, after some hundred runs were written: the statement
  // fails, makes no table, and neither the working file nor its descriptor stays.
  MakeTiesTable(cvtest::FreshFolder("order_fails"));
  const std::size_t files = TempFolderEntries();
  cv::SetQueryOrderBudget(200);
  cv::ClearErrors();
  EXPECT_EQ(qtest::RunText("Select k, 1 / (k - 400) From ties Order By 2 Into failed"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgDivideByZero)) << qtest::FirstErrorText();
  cv::ClearErrors();
  EXPECT_EQ(cv::FindTable("failed"), nullptr);
  EXPECT_EQ(OpenWorkFiles(), 0u);
  EXPECT_EQ(TempFolderEntries(), files);
  // The next ordering is whole.
  Run("Select k From ties Order By s, k Desc Into after");
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("after")), 600);
  cv::SetQueryOrderBudget(0);
  EXPECT_EQ(OpenWorkFiles(), 0u);
}

// Nothing selected, the name Selection in a statement or an expression is told as there
// being no selection (a warning), never as a table of that name not being open; once rows
// are selected the same texts run, and a column the selection lacks is an unknown name.
TEST_F(Select, SelectionWithNothingSelectedSaysSo) {
  const char *const texts[] = {
      "Select * From Selection",
      "Browse * From Selection",
      "Update Selection Set name = \"x\"",
      "Delete From Selection",
      "Fetch First From Selection",
      "Set CoordSys Table Selection",
      "Print TableInfo(\"selection\", 8)",
      "Print TableInfo(Selection, 8)",
      "Print Selection.name",
  };
  for (const char *text : texts) {
    SCOPED_TRACE(text);
    cv::ClearSelection();
    cv::ClearErrors();
    EXPECT_EQ(qtest::RunText(text), 0);
    EXPECT_TRUE(cv::HasError(cv::kMsgSelectionNotResolvable)) << qtest::FirstErrorText();
    EXPECT_FALSE(cv::HasError(cv::kMsgTableNotOpen)) << qtest::FirstErrorText();
    EXPECT_FALSE(cv::HasError(cv::kMsgNameNotFound)) << qtest::FirstErrorText();
    // Print adds that its expression failed; a table statement posts the warning alone.
    if (std::strncmp(text, "Print", 5) != 0) { EXPECT_TRUE(cv::OnlyWarningsPosted()); }
  }
  cv::ClearErrors();
  Run("Select * From states Where fips < 10");
  EXPECT_EQ(qtest::RunText("Select * From Selection Into picked"), 1) << qtest::FirstErrorText();
  EXPECT_GT(cv::GetTableRowCount(cv::FindTable("picked")), 0);
  cv::ClearErrors();
  EXPECT_EQ(qtest::RunText("Print Selection.nosuch"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgNameNotFound));
  EXPECT_FALSE(cv::HasError(cv::kMsgSelectionNotResolvable));
  cv::ClearErrors();
}

TEST_F(Select, Errors) {
  struct Case {
    const char *statement;
    unsigned message;
  } cases[] = {
      {"Select * From nosuch", cv::kMsgTableNotOpen},
      {"Select name From states, counties", cv::kMsgJoinWithoutCondition},
      {"Select states.name From states, counties Where states.area_sqdeg > 1", cv::kMsgJoinPairMissing},
      {"Select places.name From places, states, countries Where places.code = countries.code "
       "And places.code = states.fips",
       cv::kMsgJoinNotAdjacent},
      {"Select name From states Group By name Desc", cv::kMsgGroupDirection},
      {"Select fips From states Order By 1, 1, 1, 1, 1, 1", cv::kMsgTooManyOrderKeys},
      {"Select name From states Order By 3", cv::kMsgBadOrderColumn},
      // Column numbers far beyond any whole number the key keeps, and a fraction below 1.
      {"Select name From states Order By 52083300000000000", cv::kMsgBadOrderColumn},
      {"Select name From states Group By 1e300", cv::kMsgBadGroupColumn},
      {"Select name From states Order By 0.5", cv::kMsgBadOrderColumn},
      {"Select name From states Noselect", cv::kMsgNoselectWithoutInto},
      {"Select count(*) From states Order By name", cv::kMsgOrderNotSelected},
      {"Select name, name From states Order By 1, 2", cv::kMsgOrderKeyTooWide},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    cv::ClearErrors();
    EXPECT_EQ(qtest::RunText(c.statement), 0);
    EXPECT_TRUE(cv::HasError(c.message)) << qtest::FirstErrorText();
  }
  cv::ClearErrors();
  // Eleven tables are refused before anything is built.
  std::string eleven = "Select * From places";
  for (int i = 0; i < 10; ++i) eleven += ", places";
  EXPECT_EQ(qtest::RunText(eleven + " Where places.code = 1"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgTooManyTables));
  cv::ClearErrors();
}

// A query reads its rows into its base table's storage: joined with that table, or with
// another query over it, both sides stand on one row. Such a join is refused plainly (an
// equality said no condition joined them, a geographic join paired each row with
// itself); the same join with the query saved as a table of its own is done.
TEST_F(Select, AJoinOfATableWithAQueryOverItIsRefused) {
  Run("Select * From states Where fips < 10 Into ne");
  Run("Select * From states Where fips < 20 Into mid");
  const char *refused[] = {
      "Select states.name From states, ne Where states.fips = ne.fips Into j",
      "Select states.name, ne.name From states, ne Where states.obj intersects ne.obj Into j",
      "Select ne.name From ne, mid Where ne.fips = mid.fips Into j",
      "Select ne.name From ne, states Where ne.obj intersects states.obj Into j",
  };
  for (const char *statement : refused) {
    SCOPED_TRACE(statement);
    cv::ClearErrors();
    EXPECT_EQ(qtest::RunText(statement), 0);
    const auto posted = cvtest::PostedErrors();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted[0].id, cv::kMsgJoinSharesRows) << qtest::FirstErrorText();
    EXPECT_EQ(cv::FindTable("j"), nullptr);
  }
  cv::ClearErrors();
  const std::string copy = cvtest::FreshFolder("select_self_join") + "/ne.tab";
  Run("Commit Table ne As \"" + copy + "\"");
  Run("Open Table \"" + copy + "\" As necopy");
  Run("Select states.name From states, necopy Where states.fips = necopy.fips Into j");
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("j")), cv::GetTableRowCount(cv::FindTable("ne")));
  Run("Select states.name, necopy.name From states, necopy Where states.obj intersects necopy.obj Into g");
  Run("Select * From g Where COL1 <> COL2 Into neighbours");
  EXPECT_GT(cv::GetTableRowCount(cv::FindTable("neighbours")), 0);
}

// ---- Sort keys --------------------------------------------------------------------------------------

std::string Key(const cv::Value &v, int width, bool descending) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width));
  cv::EncodeSortValue(&v, bytes.data(), width, descending ? 1 : 0);
  return std::string(bytes.begin(), bytes.end());
}

TEST(SortKeys, ByteOrderIsValueOrder) {
  auto number = [](double d) {
    cv::Value v{};
    v.tag = cv::kTagFloat;
    v.u.number = d;
    return v;
  };
  auto integer = [](std::int32_t n) {
    cv::Value v{};
    v.tag = cv::kTagInteger;
    v.u.integer = n;
    return v;
  };
  const double floats[] = {-1e300, -7, -1, -0.5, 0, 0.25, 3.5, 1e300};
  for (std::size_t i = 1; i < sizeof floats / sizeof floats[0]; ++i) {
    EXPECT_LT(Key(number(floats[i - 1]), 8, false), Key(number(floats[i]), 8, false)) << floats[i];
    EXPECT_GT(Key(number(floats[i - 1]), 8, true), Key(number(floats[i]), 8, true)) << floats[i];
  }
  const std::int32_t ints[] = {INT32_MIN, -70000, -1, 0, 1, 255, 256, INT32_MAX};
  for (std::size_t i = 1; i < sizeof ints / sizeof ints[0]; ++i)
    EXPECT_LT(Key(integer(ints[i - 1]), 4, false), Key(integer(ints[i]), 4, false)) << ints[i];
  // Texts compare without regard to case and trailing blanks.
  cv::Value a{}, b{}, c{};
  cv::MakeValue(&a, cv::kTagChar, "apple");
  cv::MakeValue(&b, cv::kTagChar, "BANANA");
  cv::MakeValue(&c, cv::kTagChar, "Banana  ");
  EXPECT_LT(Key(a, 10, false), Key(b, 10, false));
  EXPECT_EQ(Key(b, 10, false), Key(c, 10, false));
  EXPECT_GT(Key(a, 10, true), Key(b, 10, true));
  cv::FreeValue(&a);
  cv::FreeValue(&b);
  cv::FreeValue(&c);
  cv::Value d1{}, d2{};
  d1.tag = d2.tag = cv::kTagDate;
  d1.u.date = {1999, 12, 31};
  d2.u.date = {2000, 1, 1};
  EXPECT_LT(Key(d1, 4, false), Key(d2, 4, false));
}

// ---- Geographic tests -----------------------------------------------------------------------------

struct Obj {
  cv::ObjectHandle h = nullptr;
  Obj() = default;
  Obj(const Obj &) = delete;
  Obj &operator=(const Obj &) = delete;
  ~Obj() { cv::FreeObject(&h); }
};

void MakeRegion(Obj *o, const std::vector<std::vector<cv::IntPoint>> &rings) {
  cv::ObjectRecord *r = nullptr;
  ASSERT_TRUE(cv::NewObject(&o->h, &r, cv::kObjRegion, 0));
  for (const auto &ring : rings)
    ASSERT_TRUE(cv::InsertObjectNodes(r, r->u.poly.sectionCount, 0, ring.data(),
                                      static_cast<int>(ring.size()), nullptr, nullptr));
  cv::NormalizeObject(r, 1);
}

void MakePoint(Obj *o, int x, int y) {
  cv::ObjectRecord *r = nullptr;
  ASSERT_TRUE(cv::NewObject(&o->h, &r, cv::kObjPoint, 0));
  r->u.point.x = x;
  r->u.point.y = y;
  r->mbr = cv::IntRect{x, y, x, y};
}

std::vector<cv::IntPoint> Square(int x, int y, int size) {
  return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

TEST(SpatialRelations, HandMadeEdgeCases) {
  Obj big, right, corner, inner, holed, apart, onEdge, inHole, centre, farPoint;
  MakeRegion(&big, {Square(0, 0, 100)});
  MakeRegion(&right, {Square(100, 0, 100)});      // shares the edge x = 100
  MakeRegion(&corner, {Square(100, 100, 50)});    // touches the corner (100, 100)
  MakeRegion(&inner, {Square(20, 20, 10)});
  MakeRegion(&holed, {Square(0, 0, 100), Square(40, 40, 20)});
  MakeRegion(&apart, {Square(300, 300, 10)});
  MakePoint(&onEdge, 100, 50);
  MakePoint(&inHole, 50, 50);
  MakePoint(&centre, 25, 25);
  MakePoint(&farPoint, 500, 500);
  // A collection without parts, its rectangle the point (0, 0).
  Obj empty;
  cv::ObjectRecord *emptyRecord = nullptr;
  ASSERT_TRUE(cv::NewObject(&empty.h, &emptyRecord, cv::kObjCollection, 0));
  cv::RecomputeObjectMBR(emptyRecord);
  struct Case {
    const char *what;
    const cv::ObjectRecord *a;
    const cv::ObjectRecord *b;
    unsigned op;
    int expected;
  } cases[] = {
      {"shared edge intersects", big.h, right.h, cv::kOpIntersects, 1},
      {"touching corner intersects", big.h, corner.h, cv::kOpIntersects, 1},
      {"apart", big.h, apart.h, cv::kOpIntersects, 0},
      {"neighbour is not entirely within", right.h, big.h, cv::kOpEntirelyWithin, 0},
      {"inner entirely within", inner.h, big.h, cv::kOpEntirelyWithin, 1},
      {"contains entire", big.h, inner.h, cv::kOpContainsEntire, 1},
      {"a region is entirely within itself", big.h, big.h, cv::kOpEntirelyWithin, 1},
      {"point on the boundary is within", onEdge.h, big.h, cv::kOpWithin, 1},
      {"point on the boundary intersects", onEdge.h, big.h, cv::kOpIntersects, 1},
      {"point in the hole is not within", inHole.h, holed.h, cv::kOpWithin, 0},
      {"point in the hole does not intersect", inHole.h, holed.h, cv::kOpIntersects, 0},
      {"point in the ring is within", centre.h, holed.h, cv::kOpWithin, 1},
      {"contains the point", holed.h, centre.h, cv::kOpContains, 1},
      {"inner square in the holed region", inner.h, holed.h, cv::kOpEntirelyWithin, 1},
      {"big square over the hole", big.h, holed.h, cv::kOpEntirelyWithin, 0},
      {"holed region's centroid is in the hole", holed.h, big.h, cv::kOpWithin, 1},
      {"far point", farPoint.h, big.h, cv::kOpWithin, 0},
      {"an empty collection is within what holds its rectangle", empty.h, big.h, cv::kOpEntirelyWithin, 1},
      {"an empty collection is not within what misses its rectangle", empty.h, apart.h, cv::kOpEntirelyWithin, 0},
      {"an empty collection intersects nothing", empty.h, big.h, cv::kOpIntersects, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(cv::TestSpatialRelation(c.a, c.b, c.op), c.expected) << c.what;
  for (const Case &c : cases) {
    // Each operator seen from the other side gives the same answer.
    const unsigned mirrored = cv::MirrorSpatialOperator(static_cast<std::uint8_t>(c.op));
    EXPECT_EQ(cv::TestSpatialRelation(c.b, c.a, mirrored), c.expected) << c.what << " (mirrored)";
  }
}

}  // namespace select_test
}  // namespace
