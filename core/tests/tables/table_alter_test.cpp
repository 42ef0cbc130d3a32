// Alter Table and Add Column through the statements a user types, on copies of the world
// fixtures: the definition file keeps the fixtures' layout with the new columns, the rows
// (read back after closing and opening again) are the model's rows, objects stay with their
// rows; refused statements and failures at any step leave every file as it was; Add Column
// agrees with the outside reader's spatial SQL on the same files (committed reference
// tables made by scripts/make_column_update_reference.sh).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "queries/automatic_join.h"
#include "queries/column_update.h"
#include "edit_support.h"
#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/structure/table_structure.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/";

class TableAlter : public ::testing::Test {
 protected:
  void TearDown() override {
    cv::SetRestructureFailureStep(0);
    cv::SetSaveFailureStep(0);
    cvtest::CloseEverything();
  }
};

// The files of the folder: name -> size and a hash of the bytes (short in a failure's text).
std::map<std::string, std::string> Snapshot(const std::string &folder) {
  std::map<std::string, std::string> files;
  for (const auto &e : fs::directory_iterator(folder)) {
    const std::string bytes = cvtest::FileBytes(e.path().string());
    files[e.path().filename().string()] =
        std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
  }
  return files;
}

unsigned FirstErrorId() {
  const auto errors = cvtest::PostedErrors();
  return errors.empty() ? 0 : errors.front().id;
}

// The fixture's definition text with its field lines replaced.
std::string DefinitionWith(const std::string &fixtureTab, const std::vector<std::string> &fields) {
  std::string text = cvtest::ReadWhole(fixtureTab);
  const std::size_t at = text.find("  Fields ");
  std::string out = text.substr(0, at) + "  Fields " + std::to_string(fields.size()) + "\n";
  for (const std::string &f : fields) out += "    " + f + " ;\n";
  return out;
}

std::vector<std::string> Split(const std::string &line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
    parts.push_back(line.substr(start, bar - start));
  parts.push_back(line.substr(start));
  return parts;
}

// Each statement changes the structure as the model says: the definition file, the rows
// read back after reopening (values converted as Insert converts them), the objects.
TEST_F(TableAlter, AlterTableRewritesColumnsAndKeepsRowsAndObjects) {
  const std::string fixture = cvtest::FixturePath("world/places.tab");
  const std::vector<std::string> old = {"code", "name", "pop", "noon", "CentroidX(obj)", "CentroidY(obj)"};
  struct Case {
    std::string statement;
    std::vector<std::string> fields;       // the definition's field lines
    std::vector<std::string> columns;      // read back
    // new column -> the old column (index into `old`) or "" for an empty column
    std::vector<int> from;
    std::vector<std::string> empty;        // what an empty new column reads as
  } cases[] = {
      {"Alter Table places (Add extra Char (10), big LargeInt)",
       {"code Integer", "name Char (40)", "pop Decimal (14,2)", "noon Time", "extra Char (10)", "big LargeInt"},
       {"code", "name", "pop", "noon", "extra", "big"},
       {0, 1, 2, 3, -1, -1},
       {"", "", "", "", "", "0"}},
      {"Alter Table places (Modify code Char (6) Rename name title Order title, code)",
       {"title Char (40)", "code Char (6)", "pop Decimal (14,2)", "noon Time"},
       {"title", "code", "pop", "noon"},
       {1, 0, 2, 3},
       {}},
      {"Alter Table places (Drop noon, pop) Add n SmallInt Order n",
       {}, {}, {}, {}},  // a clause outside the parentheses: refused (below)
      {"Alter Table places (Drop noon, pop Add n SmallInt Order n)",
       {"n SmallInt", "code Integer", "name Char (40)"},
       {"n", "code", "name"},
       {-1, 0, 1},
       {"0", "", ""}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    const std::string folder = cvtest::FreshFolder("alter_rows");
    const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1);
    const auto before = cvtest::TableRows("places", old);
    ASSERT_EQ(before.size(), 177u);
    if (c.fields.empty()) {
      const auto files = Snapshot(folder);
      EXPECT_EQ(cvtest::RunText(c.statement), 0);
      EXPECT_EQ(Snapshot(folder), files);
      cvtest::CloseEverything();
      continue;
    }
    ASSERT_EQ(cvtest::RunText(c.statement), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::ReadWhole(tab), DefinitionWith(fixture, c.fields));
    cvtest::CloseEverything();
    ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1) << cvtest::FirstErrorText();
    std::vector<std::string> read = c.columns;
    read.push_back("CentroidX(obj)");
    read.push_back("CentroidY(obj)");
    const auto after = cvtest::TableRows("places", read);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t r = 0; r < before.size(); ++r) {
      const auto was = Split(before[r]);
      const auto now = Split(after[r]);
      ASSERT_EQ(now.size(), c.columns.size() + 2);
      for (std::size_t i = 0; i < c.columns.size(); ++i) {
        const std::string want = c.from[i] >= 0 ? was[static_cast<std::size_t>(c.from[i])] : c.empty[i];
        EXPECT_EQ(now[i], want) << "row " << r + 1 << " column " << c.columns[i];
      }
      EXPECT_EQ(now[c.columns.size()], was[4]) << "row " << r + 1;
      EXPECT_EQ(now[c.columns.size() + 1], was[5]) << "row " << r + 1;
    }
    // Nothing of the rewrite is left beside the table.
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names.size(), 4u);
    cvtest::CloseEverything();
  }
}

// An index on a kept column is built again for its new column number, and Where finds
// rows through it; deleted rows do not come over.
TEST_F(TableAlter, IndexesFollowTheirColumnsAndDeletedRowsGo) {
  const std::string folder = cvtest::FreshFolder("alter_index");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1);
  ASSERT_EQ(cvtest::RunText("Create Index On places(name)"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Delete From places Where RowID = 2"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Commit Table places"), 1) << cvtest::FirstErrorText();
  const std::string third = cvtest::EvalText("places.name");
  ASSERT_EQ(cvtest::RunText("Alter Table places (Drop code Order noon)"), 1) << cvtest::FirstErrorText();
  cvtest::CloseEverything();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1);
  EXPECT_EQ(cvtest::EvalText("TableInfo(places, 8)"), "176");
  EXPECT_NE(cvtest::ReadWhole(tab).find("name Char (40) Index 1 ;"), std::string::npos);
  ASSERT_EQ(cvtest::RunText("Select * From places Where name = \"W. Sahara\" Into found"), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalText("TableInfo(found, 8)"), "1");
  (void)third;
}

// Without Where the rows match as the automatic join finds: equal values of an indexed
// column of the table to fill and a column of the source, else the objects (the source's
// within the target's regions, or containing the target's points); nothing to join by is
// refused and changes nothing.
TEST_F(TableAlter, AddColumnWithoutWhereJoinsByItself) {
  const std::string folder = cvtest::FreshFolder("alter_autojoin");
  cvtest::CopyFixtureTable("world/places", folder);
  cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\" As places"), 1);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/countries.tab\" As countries"), 1);
  cv::TableRecord *places = cv::FindTable("places"), *countries = cv::FindTable("countries");
  cv::AutomaticJoin j{};
  ASSERT_EQ(cv::FindAutomaticJoin(places, countries, &j), 1);
  EXPECT_EQ(j.kind, cv::kAutoJoinContains);  // places hold points
  ASSERT_EQ(cv::FindAutomaticJoin(countries, places, &j), 1);
  EXPECT_EQ(j.kind, cv::kAutoJoinWithin);    // countries hold regions
  ASSERT_EQ(cvtest::RunText("Create Index On countries(code)"), 1) << cvtest::FirstErrorText();
  countries = cv::FindTable("countries");
  ASSERT_EQ(cv::FindAutomaticJoin(countries, places, &j), 1);
  int code = -1, placeCode = -1;
  ASSERT_TRUE(cv::FindColumn(countries, "code", &code));
  ASSERT_TRUE(cv::FindColumn(places, "code", &placeCode));
  EXPECT_EQ(j.kind, cv::kAutoJoinColumns);
  EXPECT_EQ(j.columnA, code);
  EXPECT_EQ(j.columnB, placeCode);
  // The statements give what the explicit joins give.
  ASSERT_EQ(cvtest::RunText("Add Column places (c1 Char (40)) From countries Set To name Where Contains"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Add Column places (c2 Char (40)) From countries Set To name"), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("places", {"c1"}), cvtest::TableRows("places", {"c2"}));
  ASSERT_EQ(cvtest::RunText("Add Column countries (p1 Char (40)) From places Set To name Where code = code"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Add Column countries (p2 Char (40)) From places Set To name"), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("countries", {"p1"}), cvtest::TableRows("countries", {"p2"}));
  // Two tables without objects and without a shared value.
  ASSERT_EQ(cvtest::RunText("Create Table xa (a Integer) File \"" + folder + "/xa.tab\""), 1);
  ASSERT_EQ(cvtest::RunText("Create Table xb (b Char (5)) File \"" + folder + "/xb.tab\""), 1);
  ASSERT_EQ(cvtest::RunText("Insert Into xa (a) Values (1)"), 1);
  ASSERT_EQ(cvtest::RunText("Insert Into xb (b) Values (\"q\")"), 1);
  ASSERT_EQ(cvtest::RunText("Commit Table xa"), 1);
  ASSERT_EQ(cvtest::RunText("Commit Table xb"), 1);
  const auto before = Snapshot(folder);
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Add Column xa (n Integer) From xb Set To Count(*)"), 0);
  EXPECT_EQ(FirstErrorId(), 56504u) << cvtest::FirstErrorText();
  EXPECT_EQ(Snapshot(folder), before);
}

// Refused statements say why and change no file.
TEST_F(TableAlter, RefusedStatementsChangeNothing) {
  const std::string folder = cvtest::FreshFolder("alter_refused");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/countries.tab\" As countries"), 1);
  const auto before = Snapshot(folder);
  struct Case {
    std::string statement;
    unsigned error;
  } cases[] = {
      {"Alter Table places (Add extra Integer Rename name extra)", 363},
      {"Alter Table places (Add Code Integer)", 363},
      {"Alter Table places (Drop nosuch)", 319},
      {"Alter Table places (Rename nosuch other)", 319},
      {"Alter Table places (Drop code, )", 348},
      {"Alter Table nosuch (Drop code)", 311},
      {"Add Column places (name) Values \"a\", \"b\"", 758},
      {"Add Column places (name Char (5)) From countries Set To name Where code = code", 757},
      {"Add Column places (name) From countries Set To Sum(area_deg) Where Contains", 978},
      {"Add Column nosuch (x Integer) Values 1", 418},
      {"Add Column places (x Integer) From nosuch Set To Count(*) Where Within", 418},
      {"Add Column places (x Integer) From countries Set To code Where nosuch = code", 319},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0);
    EXPECT_EQ(FirstErrorId(), c.error) << cvtest::FirstErrorText();
    EXPECT_EQ(Snapshot(folder), before);
    EXPECT_NE(cv::FindTable("places"), nullptr);
  }
  // A word that is no name is named by what refuses it; no message names an empty column.
  for (const auto &[statement, word] : {std::pair<std::string, std::string>{"Alter Table places (Add 3y Integer)", "3y"},
                                        {"Alter Table places (Rename name 2x)", "2x"},
                                        {"Add Column places (4z Integer) Values 1", "4z"}}) {
    SCOPED_TRACE(statement);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(statement), 0);
    const auto posted = cvtest::PostedErrors();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.front().arg1, word);
    for (const auto &e : posted) EXPECT_FALSE(e.id == 348u && e.arg1.empty()) << cvtest::FirstErrorText();
    EXPECT_EQ(Snapshot(folder), before);
  }
  // Unsaved edits are never lost to a rewrite.
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"Zzz\" Where RowID = 1"), 1) << cvtest::FirstErrorText();
  for (const char *statement : {"Alter Table places (Add extra Integer)", "Add Column places (x Integer) Values 1"}) {
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(statement), 0) << statement;
    EXPECT_EQ(FirstErrorId(), 968u) << statement;
  }
  EXPECT_EQ(cvtest::TableRows("places", {"name"}).front(), "Zzz");
  EXPECT_EQ(Snapshot(folder), before);
}

// A failure at any step of the rewrite (the copy's save, or any move of the files) leaves
// every file as it was and the table open with its rows; the same statement then succeeds.
TEST_F(TableAlter, AFailedAlterLeavesTheFilesAsTheyWere) {
  const std::string folder = cvtest::FreshFolder("alter_failure");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1);
  ASSERT_EQ(cvtest::RunText("Create Index On places(code)"), 1);
  const auto before = Snapshot(folder);
  const auto rows = cvtest::TableRows("places", {"code", "name", "CentroidX(obj)"});
  const std::string statement = "Alter Table places (Add extra Char (4) Drop pop)";
  for (int step = 1; step <= 9; ++step) {
    SCOPED_TRACE(step);
    cv::SetRestructureFailureStep(step);
    EXPECT_EQ(cvtest::RunText(statement), 0);
    cv::SetRestructureFailureStep(0);
    EXPECT_EQ(Snapshot(folder), before);
    EXPECT_EQ(cvtest::TableRows("places", {"code", "name", "CentroidX(obj)"}), rows);
  }
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    cv::SetSaveFailureStep(step);
    EXPECT_EQ(cvtest::RunText(statement), 0);
    cv::SetSaveFailureStep(0);
    EXPECT_EQ(Snapshot(folder), before);
  }
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText(statement), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("places", {"code", "name", "CentroidX(obj)"}), rows);
}

// The outside reader writes UTF-8; the tables hold their own 8-bit character set.
std::string Latin1(const std::string &utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

double Number(const std::string &text) { return text.empty() ? 0 : std::stod(text); }

// Add Column over a spatial join with each aggregate, a plain value by Contains and a
// join by column, against the outside reader's results on the same fixtures.
TEST_F(TableAlter, AddColumnAgreesWithTheOutsideReader) {
  const std::string folder = cvtest::FreshFolder("alter_add_column");
  cvtest::CopyFixtureTable("world/places", folder);
  cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\" As places"), 1);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/countries.tab\" As countries"), 1);
  const struct {
    const char *statement;
    int csvColumn;
  } aggregates[] = {
      {"Add Column countries (n Integer) From places Set To Count(*) Where Within", 1},
      {"Add Column countries (s Float) From places Set To Sum(pop) Where Within", 2},
      {"Add Column countries (lo Float) From places Set To Min(pop) Where Within", 3},
      {"Add Column countries (hi Decimal (14,2)) From places Set To Max(pop) Where Within", 4},
      {"Add Column countries (mean Float) From places Set To Avg(pop) Where Within", 5},
      // WtAvg with the weight 1 is the average.
      {"Add Column countries (wmean Float) From places Set To WtAvg(pop, 1) Where Within", 5},
  };
  for (const auto &a : aggregates) {
    ASSERT_EQ(cvtest::RunText(a.statement), 1) << a.statement << ": " << cvtest::FirstErrorText();
  }
  // New columns are temporary until Commit Table writes them into the table's files.
  ASSERT_EQ(cvtest::RunText("Commit Table countries"), 1) << cvtest::FirstErrorText();
  cvtest::CloseEverything();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/countries.tab\" As countries"), 1);
  const auto within = cvtest::ReadCsvRows(kData + "column_update_within.csv");
  const auto got = cvtest::TableRows("countries", {"n", "s", "lo", "hi", "mean", "wmean", "name"});
  ASSERT_EQ(got.size() + 1, within.size());
  for (std::size_t r = 1; r < within.size(); ++r) {
    const auto now = Split(got[r - 1]);
    const auto &want = within[r];
    SCOPED_TRACE(now[6]);
    EXPECT_EQ(now[0], want[1]);
    for (int i = 1; i <= 5; ++i) {
      const double expected = Number(want[static_cast<std::size_t>(i == 5 ? 5 : i + 1)]);
      EXPECT_NEAR(Number(now[static_cast<std::size_t>(i)]), expected, 1e-6 * std::fabs(expected) + 0.006)
          << "column " << i;
    }
  }
  // A plain value: the first matching row; the existing column keeps pending edits.
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\" As places"), 1);
  ASSERT_EQ(cvtest::RunText("Add Column places (country Char (40)) From countries Set To name Where Contains"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Add Column countries (place Char (40)) From places Set To name Where code = code"), 1)
      << cvtest::FirstErrorText();
  const auto contains = cvtest::ReadCsvRows(kData + "column_update_contains.csv");
  const auto countries = cvtest::TableRows("places", {"country"});
  ASSERT_EQ(countries.size() + 1, contains.size());
  for (std::size_t r = 1; r < contains.size(); ++r) EXPECT_EQ(countries[r - 1], Latin1(contains[r][1])) << r;
  const auto byCode = cvtest::ReadCsvRows(kData + "column_update_by_code.csv");
  const auto places = cvtest::TableRows("countries", {"place"});
  ASSERT_EQ(places.size() + 1, byCode.size());
  for (std::size_t r = 1; r < byCode.size(); ++r) EXPECT_EQ(places[r - 1], Latin1(byCode[r][1])) << r;
  // Filling an existing column leaves pending edits, which Rollback takes back (a
  // temporary column cannot be filled: it is committed first).
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Add Column countries (place) From places Set To \"x\" + name Where code = code"), 0);
  EXPECT_EQ(FirstErrorId(), 60001u) << cvtest::FirstErrorText();
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Commit Table countries"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("countries", {"place"}), places);
  ASSERT_EQ(cvtest::RunText("Add Column countries (place) From places Set To \"x\" + name Where code = code"), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("countries", {"place"}).front(), "x" + Latin1(byCode[1][1]));
  ASSERT_EQ(cvtest::RunText("Rollback Table countries"), 1);
  EXPECT_EQ(cvtest::TableRows("countries", {"place"}), places);
}

// Values fill rows 1, 2, ...; proportional sums weight by the share of area; the average of
// 1, 2 and 6 is 3; a target row without matches gets an empty value.
TEST_F(TableAlter, AddColumnValuesAndProportions) {
  const std::string folder = cvtest::FreshFolder("alter_proportion");
  const std::string f = " File \"" + folder + "/";
  for (const std::string &s : {
           std::string("Dim o As Object"),
           "Create Table target (id Integer)" + f + "target.tab\"",
           std::string("Create Map For target CoordSys Earth Projection 1, 104"),
           std::string("Create Rect Into Variable o (0, 0) (2, 2)"),
           std::string("Insert Into target (id, obj) Values (1, o)"),
           std::string("Create Rect Into Variable o (10, 10) (12, 12)"),
           std::string("Insert Into target (id, obj) Values (2, o)"),
           std::string("Commit Table target"),
           "Create Table source (v Float)" + f + "source.tab\"",
           std::string("Create Map For source CoordSys Earth Projection 1, 104"),
           std::string("Create Rect Into Variable o (1, 0) (3, 2)"),
           std::string("Insert Into source (v, obj) Values (10, o)"),
           std::string("Commit Table source"),
           "Create Table pts (v Float)" + f + "pts.tab\"",
           std::string("Create Map For pts CoordSys Earth Projection 1, 104"),
           std::string("Insert Into pts (v, obj) Values (1, CreatePoint(0.5, 0.5))"),
           std::string("Insert Into pts (v, obj) Values (2, CreatePoint(1.5, 0.5))"),
           std::string("Insert Into pts (v, obj) Values (6, CreatePoint(1.5, 1.5))"),
           std::string("Insert Into pts (v, obj) Values (100, CreatePoint(5, 5))"),
           std::string("Commit Table pts"),
       }) {
    ASSERT_EQ(cvtest::RunText(s), 1) << s << ": " << cvtest::FirstErrorText();
  }
  ASSERT_EQ(cvtest::RunText("Add Column target (half Float) From source Set To Proportion Sum(v) Where Intersects"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Add Column target (whole Float) From source Set To Sum(v) Where Intersects"), 1);
  ASSERT_EQ(cvtest::RunText("Add Column target (mean Float) From pts Set To Avg(v) Where Within"), 1);
  ASSERT_EQ(cvtest::RunText("Add Column target (n SmallInt) From pts Set To Count(*) Where Within"), 1);
  // Values rewrites the table: its temporary columns are committed first.
  ASSERT_EQ(cvtest::RunText("Commit Table target"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Add Column target (label Char (8)) Values \"one\", \"two\""), 1)
      << cvtest::FirstErrorText();
  const auto rows = cvtest::TableRows("target", {"id", "half", "whole", "mean", "n", "label"});
  ASSERT_EQ(rows.size(), 2u);
  const auto first = Split(rows[0]);
  EXPECT_EQ(first[0], "1");
  EXPECT_NEAR(Number(first[1]), 5.0, 1e-3);  // objects hold rounded coordinates
  EXPECT_EQ(first[2], "10");
  EXPECT_EQ(first[3], "3");
  EXPECT_EQ(first[4], "3");
  EXPECT_EQ(first[5], "one");
  EXPECT_EQ(rows[1], "2|0|0|0|0|two");
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Add Column target (more Integer) Values 1, 2, 3"), 0);
  EXPECT_EQ(FirstErrorId(), 52001u);
}

}  // namespace

namespace {

// Commit Table As delimited text writes the rows a user reads (pending edits included,
// deleted rows left out) with the delimiter, titles and character set asked for; the copy
// opens with the same rows.
TEST_F(TableAlter, CommitAsDelimitedTextKeepsTheRows) {
  const std::string folder = cvtest::FreshFolder("commit_delimited");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1);
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"Say \"\"hi\"\", ok\" Where RowID = 2"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Delete From places Where RowID = 3"), 1);
  std::vector<std::string> want;
  for (const std::string &row : cvtest::TableRows("places", {"code", "name", "pop", "noon"}))
    if (row != "-") want.push_back(row);
  ASSERT_EQ(want.size(), 176u);
  const struct {
    std::string clause;
    std::string firstLine;  // of the text file
  } cases[] = {
      {"Type ASCII Delimiter \",\" Titles Charset \"WindowsLatin1\"", "\"code\",\"name\",\"pop\",\"noon\""},
      {"Type ASCII Delimiter 9", "242\t\"Fiji\"\t2723413.87\t"},
      {"Type ASCII Delimiter \";\" Titles", "\"code\";\"name\";\"pop\";\"noon\""},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.clause);
    const std::string name = "copy" + std::to_string(++n);
    ASSERT_EQ(cvtest::RunText("Commit Table places As \"" + folder + "/" + name + ".tab\" " + c.clause), 1)
        << cvtest::FirstErrorText();
    const std::string text = cvtest::ReadWhole(folder + "/" + name + ".txt");
    EXPECT_EQ(text.compare(0, c.firstLine.size(), c.firstLine), 0) << text.substr(0, 80);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/" + name + ".tab\" As " + name), 1)
        << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::TableRows(name, {"code", "name", "pop", "noon"}), want);
  }
  // A target named by its text file gets its definition beside it, never over the data;
  // a text file beside a native copy is not the copy's and stays.
  ASSERT_EQ(cvtest::RunText("Commit Table places As \"" + folder + "/named.txt\" Type ASCII Delimiter \",\" Titles"), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::ReadWhole(folder + "/named.tab").compare(0, 6, "!table"), 0);
  EXPECT_EQ(cvtest::ReadWhole(folder + "/named.txt").compare(0, 6, "\"code\""), 0);
  std::ofstream(folder + "/native.txt") << "notes of the user\n";
  ASSERT_EQ(cvtest::RunText("Commit Table places As \"" + folder + "/native\""), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::ReadWhole(folder + "/native.tab").compare(0, 6, "!table"), 0);
  EXPECT_EQ(cvtest::ReadWhole(folder + "/native.txt"), "notes of the user\n");
  // The table keeps its own edits unsaved.
  EXPECT_EQ(cvtest::TableRows("places", {"name"})[1], "Say \"hi\", ok");
  EXPECT_EQ(cvtest::RunText("Rollback Table places"), 1);
}

}  // namespace

namespace {

// A Version 100 copy is written as version 100 when every object fits it; when some do
// not (multi-part lines), the copy is written as 300 with every object, and the user is
// told how many rows would have lost theirs. 30 is the number of multi-part lines of the
// borders fixture as GDAL counts them (ST_NumGeometries(geometry) > 1).
TEST_F(TableAlter, VersionHundredCopiesNeverLoseObjectsSilently) {
  const std::string folder = cvtest::FreshFolder("commit_version_100");
  cvtest::CopyFixtureTable("world/borders", folder);
  cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/borders.tab\" As borders"), 1);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/countries.tab\" As countries"), 1);
  ASSERT_EQ(cvtest::RunText("Alter Table countries (Drop updated)"), 1) << cvtest::FirstErrorText();
  cvtest::TakeShownMessages();
  const struct {
    const char *table;
    const char *version;  // of the copy's definition
    bool told;
  } cases[] = {{"countries", "!version 100\n", false}, {"borders", "!version 300\n", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.table);
    const std::string copy = folder + "/" + c.table + "_100.tab";
    ASSERT_EQ(cvtest::RunText(std::string("Commit Table ") + c.table + " As \"" + copy + "\" Version 100"), 1)
        << cvtest::FirstErrorText();
    const std::string shown = cvtest::TakeShownMessages();
    if (c.told) EXPECT_NE(shown.find(": 30 rows"), std::string::npos) << shown;
    else EXPECT_EQ(shown, "");
    EXPECT_NE(cvtest::ReadWhole(copy).find(c.version), std::string::npos);
    const std::string alias = std::string(c.table) + "_100";
    ASSERT_EQ(cvtest::RunText("Open Table \"" + copy + "\" As " + alias), 1) << cvtest::FirstErrorText();
    const std::vector<std::string> columns = {"code", "ObjectInfo(obj, 20)", "ObjectInfo(obj, 21)",
                                              "Round(CentroidX(obj), 0.000001)"};
    EXPECT_EQ(cvtest::TableRows(alias, columns), cvtest::TableRows(c.table, columns));
  }
}

}  // namespace
