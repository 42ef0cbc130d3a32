// Table structure through the statements a user types: Create Table writes files that an
// outside reader reads as we wrote them (committed reference tables made by
// scripts/make_structure_reference.sh) and that keep the fixtures' layout; Create Map,
// Drop Table, Drop Map and Rename Table act on the whole set of files, refuse what would
// lose or replace data, and leave every file as it was when they refuse.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "edit_support.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "fixture_tables.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "objects/object_record.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/structure/table_structure.h"
#include "racing_processes.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace table_structure_test {

using cvtest::AsCsvText;
using cvtest::Evaluate;

namespace fs = std::filesystem;

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/";

class TableStructure : public ::testing::Test {
 protected:
  void TearDown() override { cvtest::CloseEverything(); }
};

// Runs the lines of a statements file with FOLDER/ standing for the folder.
void RunStatementsFile(const std::string &path, const std::string &folder) {
  std::istringstream in(cvtest::ReadWhole(path));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    for (std::size_t at; (at = line.find("FOLDER/")) != std::string::npos;)
      line.replace(at, 7, folder + "/");
    ASSERT_EQ(cvtest::RunText(line), 1) << line << ": " << cvtest::FirstErrorText();
  }
}

std::set<std::string> FilesIn(const std::string &folder) {
  std::set<std::string> names;
  for (const auto &e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

std::map<std::string, std::string> Snapshot(const std::string &folder) {
  std::map<std::string, std::string> files;
  for (const auto &e : fs::directory_iterator(folder))
    files[e.path().filename().string()] = cvtest::FileBytes(e.path().string());
  return files;
}

// Every row of the table as "e1|e2|..." of expressions evaluated with the row current.
std::vector<std::string> RowsOf(const std::string &table, const std::vector<std::string> &expressions) {
  std::vector<std::string> rows;
  cv::TableRecord *t = cv::FindTable(table.c_str());
  if (!t) return rows;
  for (std::int32_t r = 1; r <= cv::GetTableRowCount(t); ++r) {
    if (!cv::FetchRow(t, cv::kFetchRow, r)) {
      rows.push_back("-");
      continue;
    }
    std::string line;
    for (std::size_t i = 0; i < expressions.size(); ++i)
      line += (i ? "|" : "") + cvtest::EvalText(expressions[i]);
    rows.push_back(line);
  }
  cv::ClearErrors();
  return rows;
}

unsigned FirstErrorId() {
  const auto errors = cvtest::PostedErrors();
  return errors.empty() ? 0 : errors.front().id;
}

// Created tables, filled, saved and opened again, read as the outside reader read them:
// every column type, the dBASE form, a quoted and accented text, limits, empty values, a
// point and a line.
TEST_F(TableStructure, CreatedTablesReadAsTheOutsideReaderSaw) {
  const std::string folder = cvtest::FreshFolder("structure_oracle");
  RunStatementsFile(kData + "structure_statements.txt", folder);
  for (const std::string table : {"every", "flat"}) {
    SCOPED_TRACE(table);
    const auto csv = cvtest::ReadCsvRows(kData + "structure_" + table + ".csv");
    ASSERT_GT(csv.size(), 1u);
    const std::vector<std::string> &header = csv[0];
    const bool withObjects = header[0] == "WKT";
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/" + table + ".tab\""), 1)
        << cvtest::FirstErrorText();
    cv::TableRecord *t = cv::FindTable(table.c_str());
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(cv::GetTableRowCount(t), static_cast<std::int32_t>(csv.size() - 1));
    EXPECT_EQ(cvtest::EvalText("TableInfo(" + table + ", 5)"), withObjects ? "T" : "F");
    for (std::size_t r = 1; r < csv.size(); ++r) {
      ASSERT_TRUE(cv::FetchRow(t, cv::kFetchRow, static_cast<std::int32_t>(r)));
      const auto &want = csv[r];
      for (std::size_t f = withObjects ? 1 : 0; f < header.size(); ++f) {
        cv::Value v;
        ASSERT_TRUE(Evaluate(table + "." + header[f], &v)) << header[f];
        if (v.tag == cv::kTagFloat || v.tag == cv::kTagDecimal) {
          const double expected = std::stod(want[f]);
          EXPECT_NEAR(v.u.number, expected, 1e-9 * std::fabs(expected) + 1e-9)
              << header[f] << " row " << r;
        } else {
          EXPECT_EQ(AsCsvText(v), want[f]) << header[f] << " row " << r;
        }
        cv::FreeValue(&v);
      }
      if (!withObjects) continue;
      cv::Value obj;
      ASSERT_TRUE(Evaluate(table + ".obj", &obj));
      ASSERT_TRUE(cv::GetRowObjectValue(&obj));
      const cv::ObjectRecord *o = obj.u.object.object;
      if (want[0].empty()) {
        EXPECT_EQ(o, nullptr) << "row " << r;
      } else {
        ASSERT_NE(o, nullptr) << "row " << r;
        cv::CoordSys cs{};
        ASSERT_TRUE(cv::GetTableCoordSys(t, &cs));
        const auto got = cvtest::ObjectRings(o, &cs);
        const auto expected = cvtest::WktRings(want[0]);
        ASSERT_EQ(got.size(), expected.size()) << "row " << r;
        for (std::size_t i = 0; i < got.size(); ++i) {
          ASSERT_EQ(got[i].size(), expected[i].size()) << "row " << r;
          for (std::size_t k = 0; k < got[i].size(); ++k) {
            EXPECT_NEAR(got[i][k].x, expected[i][k].x, 1e-6) << "row " << r;
            EXPECT_NEAR(got[i][k].y, expected[i][k].y, 1e-6) << "row " << r;
          }
        }
      }
      cv::FreeValue(&obj);
    }
  }
}

// A table created with the columns of a fixture table has the fixture's definition file,
// byte for byte, whether the columns are listed or taken from the open fixture (Using).
TEST_F(TableStructure, CreatedDefinitionsKeepTheFixtureLayout) {
  const std::string folder = cvtest::FreshFolder("structure_layout");
  struct Case {
    const char *fixture;
    const char *columns;
  } cases[] = {
      {"world/places", "(code Integer, name Char (40), pop Decimal (14,2), noon Time)"},
      {"world/countries",
       "(code Integer, name Char (40), area_deg Float, parts Integer, founded Date, updated DateTime)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string want = cvtest::ReadWhole(cvtest::FixturePath(std::string(c.fixture) + ".tab"));
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(cvtest::RunText(std::string("Create Table listed ") + c.columns + " File \"" + folder +
                              "/listed\""),
              1)
        << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::ReadWhole(folder + "/listed.tab"), want);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath(std::string(c.fixture) + ".tab") +
                              "\" As model"),
              1);
    ASSERT_EQ(cvtest::RunText("Create Table used Using model File \"" + folder + "/used.tab\""), 1)
        << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::ReadWhole(folder + "/used.tab"), want);
    EXPECT_EQ(cvtest::EvalText("TableInfo(used, 8)"), "0");
    EXPECT_EQ(cvtest::EvalText("TableInfo(used, 5)"), "F");
    ASSERT_EQ(cvtest::RunText("Drop Table listed"), 1);
    ASSERT_EQ(cvtest::RunText("Drop Table used"), 1);
    cvtest::CloseEverything();
    EXPECT_TRUE(FilesIn(folder).empty());
  }
  // Without File the table goes into the current folder under its own name; a Version
  // clause high enough is written as given.
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  ASSERT_EQ(cvtest::RunText("Create Table here (a SmallInt, b Logical) Version 450"), 1)
      << cvtest::FirstErrorText();
  fs::current_path(previous);
  EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"here.dat", "here.tab"}));
  EXPECT_NE(cvtest::ReadWhole(folder + "/here.tab").find("!version 450\n"), std::string::npos);
}

// Refused statements say why and create or change nothing.
TEST_F(TableStructure, RefusedStatementsChangeNothing) {
  const std::string folder = cvtest::FreshFolder("structure_refused");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1);
  ASSERT_EQ(cvtest::RunText("Select * From places Where code < 10 Into few"), 1)
      << cvtest::FirstErrorText();
  const auto before = Snapshot(folder);
  const std::string f = " File \"" + folder + "/";
  std::string wide;  // one column more than a table can have
  for (int i = 1; i <= 251; ++i) wide += (i > 1 ? ", c" : "c") + std::to_string(i) + " Integer";
  struct Case {
    std::string statement;
    unsigned error;
  } cases[] = {
      {"Create Table t1 (t Time) Version 300" + f + "t1.tab\"", 728},
      {"Create Table t9 (" + wide + ")" + f + "t9.tab\"", 877},  // was "c251 is not a valid column name"
      {"Create Table t2 (a Integer, A Char (5))" + f + "t2.tab\"", 47506},
      {"Create Table places (a Integer)" + f + "t3.tab\"", 362},
      {"Create Table t4 (a Integer)" + f + "places.tab\"", 362},
      {"Create Table t5 Using nosuch" + f + "t5.tab\"", 311},
      {"Create Table t6 Using few" + f + "t6.tab\"", 1590},
      {"Create Table t8 (RowID Integer)" + f + "t8.tab\"", 675},
      {"Create Map For nosuch", 311},
      {"Create Map For few", 683},
      {"Create Map For places Using nosuch", 311},
      {"Rename Table nosuch As \"" + folder + "/x.tab\"", 505},
      {"Rename Table few As \"" + folder + "/x.tab\"", 683},
      {"Drop Table nosuch", 311},
      {"Drop Index places(RowID)", 817},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0);
    EXPECT_EQ(FirstErrorId(), c.error) << cvtest::FirstErrorText();
    EXPECT_TRUE(Snapshot(folder) == before);
  }
  // Drop Map of a table that is not open says so (and changes nothing).
  cv::ClearErrors();
  cvtest::RunText("Drop Map nosuch");
  EXPECT_EQ(FirstErrorId(), 311u);
  cv::ClearErrors();
  // A query only closes: nothing of the table it came from goes.
  EXPECT_EQ(cvtest::RunText("Drop Table few"), 1);
  EXPECT_EQ(cv::FindTable("few"), nullptr);
  EXPECT_TRUE(Snapshot(folder) == before);
  // A new table is never made over files someone else has under its name.
  cvtest::WriteWhole(folder + "/stray.map", "someone else's");
  const auto withStray = Snapshot(folder);
  EXPECT_EQ(cvtest::RunText("Create Table stray (a Integer)" + f + "stray.tab\""), 0);
  EXPECT_EQ(FirstErrorId(), 47505u);
  EXPECT_TRUE(Snapshot(folder) == withStray);
  EXPECT_EQ(cv::FindTable("stray"), nullptr);
}

// Drop Table deletes the table's whole set of files and only those; Drop Map deletes
// the objects and keeps the rows.
// Two programs making tables of the same names at once: for each name one of them makes
// it and the other is refused, and the one refused removes nothing of the table the other
// made (a look for the names before the files are made is old news by then).
TEST_F(TableStructure, TablesMadeAtOnceByTwoProgramsStayWhole) {
  const std::string folder = cvtest::FreshFolder("made-at-once");
  const int n = 30;
  auto makes = [&](const char *columns, const char *who) {
    int made = 0;
    for (int i = 0; i < n; ++i) {
      const std::string alias = std::string(who) + std::to_string(i);
      made += cvtest::RunText("Create Table " + alias + " (" + columns + ") File \"" + folder + "/n" +
                              std::to_string(i) + ".tab\"");
      cvtest::RunText("Close Table " + alias);
      cv::ClearErrors();
    }
    return made;
  };
  int madeHere = 0, madeThere = 0;
  ASSERT_TRUE(cvtest::RaceAChild([&] { return makes("b Char(10), c Integer, d Float", "b"); },
                                 [&] { return makes("a Integer", "a"); }, &madeHere, &madeThere));
  EXPECT_EQ(madeHere + madeThere, n);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE("n" + std::to_string(i));
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/n" + std::to_string(i) + ".tab\" As t"), 1)
        << cvtest::FirstErrorText();
    cv::Value v;
    ASSERT_TRUE(Evaluate("NumCols(t)", &v));
    EXPECT_TRUE(AsCsvText(v) == "1" || AsCsvText(v) == "3") << AsCsvText(v);
    cvtest::RunText("Close Table t");
  }
}

TEST_F(TableStructure, DropTakesTheWholeSetOfFiles) {
  const std::string folder = cvtest::FreshFolder("structure_drop");
  cvtest::CopyFixtureTable("world/places", folder);
  cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/countries.tab\""), 1);
  ASSERT_EQ(cvtest::RunText("Create Index On countries(name)"), 1) << cvtest::FirstErrorText();
  ASSERT_TRUE(fs::exists(folder + "/countries.ind") || fs::exists(folder + "/countries.IND"));
  // Pending edits are dropped with the table, not saved.
  ASSERT_EQ(cvtest::RunText("Update countries Set name = \"x\""), 1);
  ASSERT_EQ(cvtest::RunText("Drop Table countries"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::FindTable("countries"), nullptr);
  EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"places.dat", "places.id", "places.map", "places.tab"}));

  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\""), 1);
  const auto rows = cvtest::TableRows("places", {"code", "name"});
  ASSERT_EQ(cvtest::RunText("Drop Map places"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalText("TableInfo(places, 5)"), "F");
  EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"places.dat", "places.tab"}));
  cvtest::CloseEverything();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\""), 1);
  EXPECT_EQ(cvtest::EvalText("TableInfo(places, 5)"), "F");
  EXPECT_EQ(cvtest::TableRows("places", {"code", "name"}), rows);
  // A table without objects: nothing to drop.
  EXPECT_EQ(cvtest::RunText("Drop Map places"), 1);
}

// Create Map gives a table objects in a coordinate system (its own clause, another
// table's, or the default), covering the rows it has; a second Create Map starts over.
TEST_F(TableStructure, CreateMapGivesRowsRoomForObjects) {
  const std::string folder = cvtest::FreshFolder("structure_map");
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\""), 1);
  ASSERT_EQ(cvtest::RunText("Create Table t (a Integer) File \"" + folder + "/t.tab\""), 1);
  for (int i = 1; i <= 3; ++i)
    ASSERT_EQ(cvtest::RunText("Insert Into t (a) Values (" + std::to_string(i) + ")"), 1);
  ASSERT_EQ(cvtest::RunText("Commit Table t"), 1);
  ASSERT_EQ(cvtest::RunText("Create Map For t Using states"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalText("TableInfo(t, 5)"), "T");
  cv::CoordSys mine{}, theirs{};
  ASSERT_TRUE(cv::GetTableCoordSys(cv::FindTable("t"), &mine));
  ASSERT_TRUE(cv::GetTableCoordSys(cv::FindTable("states"), &theirs));
  EXPECT_TRUE(cv::CoordSysEqual(&mine, &theirs, 0));
  EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"t.dat", "t.id", "t.map", "t.tab"}));
  EXPECT_EQ(fs::file_size(folder + "/t.id"), 12u);  // one position per row, none set
  ASSERT_EQ(cvtest::RunText("Update t Set obj = CreatePoint(-100, 40) Where RowID = 2"), 1);
  ASSERT_EQ(cvtest::RunText("Commit Table t"), 1) << cvtest::FirstErrorText();
  cvtest::CloseEverything();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/t.tab\""), 1);
  // The point is kept in the table's projection and comes back where it was put.
  EXPECT_EQ(RowsOf("t", {"t.a", "Round(ObjectGeography(t.obj, 1), 0.001)",
                         "Round(ObjectGeography(t.obj, 2), 0.001)"}),
            (std::vector<std::string>{"1|<error>|<error>", "2|-100|40", "3|<error>|<error>"}));
  // Again, in the default coordinate system: the old objects go first.
  ASSERT_EQ(cvtest::RunText("Create Map For t"), 1) << cvtest::FirstErrorText();
  ASSERT_TRUE(cv::GetTableCoordSys(cv::FindTable("t"), &mine));
  cv::CoordSys longLat{};
  cv::SetDefaultLongLat(&longLat);
  EXPECT_TRUE(cv::CoordSysEqual(&mine, &longLat, 0));
  EXPECT_FALSE(cv::CoordSysEqual(&mine, &theirs, 0));
  EXPECT_EQ(cvtest::EvalText("ObjectInfo(t.obj, 1)"), "<error>");
  EXPECT_EQ(fs::file_size(folder + "/t.id"), 12u);
}

// Rename Table moves every file and keeps the table open under the new name; it never
// replaces files already under the new name and refuses a table with unsaved edits.
TEST_F(TableStructure, RenameMovesTheSetOrNothing) {
  const std::string folder = cvtest::FreshFolder("structure_rename");
  cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\""), 1);
  const auto rows = RowsOf("places", {"places.code", "places.name", "places.pop",
                                      "ObjectGeography(places.obj, 1)"});
  ASSERT_EQ(rows.size(), 177u);
  ASSERT_EQ(rows[0].find("<error>"), std::string::npos) << rows[0];
  cvtest::WriteWhole(folder + "/towns.map", "someone else's");
  const auto before = Snapshot(folder);
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Rename Table places As \"" + folder + "/towns.tab\""), 0);
  EXPECT_EQ(FirstErrorId(), 47500u);
  EXPECT_TRUE(Snapshot(folder) == before);
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"x\" Where RowID = 1"), 1);
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Rename Table places As \"" + folder + "/cities\""), 0);
  EXPECT_EQ(FirstErrorId(), 1991u);
  EXPECT_TRUE(Snapshot(folder) == before);
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Rollback Table places"), 1);

  ASSERT_EQ(cvtest::RunText("Rename Table places As \"" + folder + "/cities\""), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cv::FindTable("places"), nullptr);
  EXPECT_EQ(RowsOf("cities", {"cities.code", "cities.name", "cities.pop",
                              "ObjectGeography(cities.obj, 1)"}),
            rows);
  EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"cities.dat", "cities.id", "cities.map",
                                                    "cities.tab", "towns.map"}));
  for (const char *ext : {".dat", ".map", ".id", ".tab"})
    EXPECT_TRUE(cvtest::FileBytes(folder + "/cities" + ext) == before.at(std::string("places") + ext))
        << ext;
  cvtest::CloseEverything();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/cities.tab\""), 1);
  EXPECT_EQ(RowsOf("cities", {"cities.code", "cities.name", "cities.pop",
                              "ObjectGeography(cities.obj, 1)"}),
            rows);
}

}  // namespace table_structure_test
}  // namespace

namespace {
namespace table_structure_test {

// Commit Table As writes the table as a user reads it (pending edits included) into a
// new native or dBASE table, in the table's coordinate system or a new one; the table
// keeps its own edits. A copy over files that are there replaces them; a refused copy
// leaves them.
TEST_F(TableStructure, CommitAsCopiesTheRowsAUserSees) {
  const std::string folder = cvtest::FreshFolder("structure_commit_as");
  cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\""), 1);
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"Changed\", pop = 1.25 Where RowID = 1"), 1);
  ASSERT_EQ(cvtest::RunText("Delete From places Where RowID = 2"), 1);
  ASSERT_EQ(cvtest::RunText("Insert Into places (code, name, obj) Values (999, \"New\", CreatePoint(3, 4))"), 1);
  const std::vector<std::string> geo = {"Round(ObjectGeography({t}.obj, 1), 0.0001)",
                                        "Round(ObjectGeography({t}.obj, 2), 0.0001)"};
  auto expressions = [&](const std::string &t) {
    std::vector<std::string> e = {t + ".code", t + ".name", t + ".pop", t + ".noon"};
    for (std::string g : geo) e.push_back(g.replace(g.find("{t}"), 3, t));
    return e;
  };
  // The model: the rows as the table shows them, deleted rows left out.
  std::vector<std::string> model;
  for (const std::string &row : RowsOf("places", expressions("places")))
    if (row != "-") model.push_back(row);
  ASSERT_EQ(model.size(), 177u);
  cvtest::WriteWhole(folder + "/copy.map", "an old object file");
  cvtest::WriteWhole(folder + "/copy.tab", "an old definition");
  struct Case {
    const char *name;
    const char *clauses;
    const char *dataFile;
  } cases[] = {
      {"copy", "", "copy.dat"},
      {"flat", " Type DBF", "flat.dbf"},
      {"merc", " CoordSys Earth Projection 10, 104, \"m\", 0", "merc.dat"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(cvtest::RunText(std::string("Commit Table places As \"") + folder + "/" + c.name + "\"" +
                              c.clauses),
              1)
        << cvtest::FirstErrorText();
    EXPECT_TRUE(fs::exists(folder + "/" + c.dataFile));
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/" + c.name + ".tab\""), 1)
        << cvtest::FirstErrorText();
    EXPECT_EQ(RowsOf(c.name, expressions(c.name)), model);
    ASSERT_EQ(cvtest::RunText(std::string("Close Table ") + c.name), 1);
  }
  EXPECT_NE(cvtest::ReadWhole(folder + "/copy.tab").find("Type NATIVE"), std::string::npos);
  EXPECT_NE(cvtest::ReadWhole(folder + "/flat.tab").find("Type DBF"), std::string::npos);
  cv::CoordSys merc{}, places{};
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/merc.tab\""), 1);
  ASSERT_TRUE(cv::GetTableCoordSys(cv::FindTable("merc"), &merc));
  ASSERT_TRUE(cv::GetTableCoordSys(cv::FindTable("places"), &places));
  EXPECT_FALSE(cv::CoordSysEqual(&merc, &places, 0));
  ASSERT_EQ(cvtest::RunText("Close Table merc"), 1);
  // The table keeps its edits, unsaved.
  EXPECT_EQ(cvtest::EvalText("TableInfo(places, 8)"), "178");
  EXPECT_EQ(cv::RollbackTable(cvtest::StorageOf("places")), 1);

  // Refused: a version too low for the columns, a target that is open.
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/copy.tab\""), 1);
  const auto before = Snapshot(folder);
  struct Refused {
    std::string statement;
    unsigned error;
  } refused[] = {
      {"Commit Table places As \"" + folder + "/old\" Version 300", 728},
      {"Commit Table places As \"" + folder + "/copy.tab\"", 420},
      {"Commit Table places As \"" + folder + "/x\" Version 200", 1282},
  };
  for (const Refused &r : refused) {
    SCOPED_TRACE(r.statement);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(r.statement), 0);
    EXPECT_EQ(FirstErrorId(), r.error) << cvtest::FirstErrorText();
    EXPECT_TRUE(Snapshot(folder) == before);
  }
  cv::ClearErrors();
}

// A column named by a word the language reserves for aggregates (count, sum ...) is
// written as COLn in statements, but the copy's column keeps its name: a new column may not
// be called COLn, and the copy would be refused. A Select expression's column gets a valid
// name made from its text.
TEST_F(TableStructure, CommitAsKeepsColumnsNamedByReservedWords) {
  const std::string folder = cvtest::FreshFolder("structure_commit_as_reserved");
  ASSERT_EQ(cvtest::RunText("Create Table agg (count Integer, sum Float, name Char (10)) File \"" + folder +
                            "/agg.tab\""),
            1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Insert Into agg (count, sum, name) Values (7, 2.5, \"seven\")"), 1);
  ASSERT_EQ(cvtest::RunText("Commit Table agg"), 1) << cvtest::FirstErrorText();
  const std::string columns = "ColumnInfo({t}, \"COL1\", 1) + \",\" + ColumnInfo({t}, \"COL2\", 1) + \",\" + "
                              "ColumnInfo({t}, \"COL3\", 1)";
  auto named = [&](const std::string &t) {
    std::string e = columns;
    for (std::size_t at; (at = e.find("{t}")) != std::string::npos;) e.replace(at, 3, t);
    return cvtest::EvalText(e);
  };
  for (const char *clauses : {"", " Type DBF"}) {
    SCOPED_TRACE(clauses);
    ASSERT_EQ(cvtest::RunText("Commit Table agg As \"" + folder + "/copy.tab\"" + clauses), 1)
        << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/copy.tab\""), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(named("copy"), "count,sum,name");
    EXPECT_EQ(cvtest::EvalText("copy.COL1 + copy.COL2"), "9.5");
    ASSERT_EQ(cvtest::RunText("Drop Table copy"), 1) << cvtest::FirstErrorText();
  }
  ASSERT_EQ(cvtest::RunText("Select COL1, name + \"!\" From agg Into q"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Commit Table q As \"" + folder + "/q.tab\""), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/q.tab\" As q2"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalText("ColumnInfo(q2, \"COL1\", 1)"), "count");
  EXPECT_EQ(cvtest::EvalText("q2.COL2"), "seven!");
}

// A join names a column of each of its tables the same way (both places and countries
// have a name): the copy of the join keeps the first under its name and gives the others a
// name of their own, so that every column of the copy can be named, and read, in statements.
TEST_F(TableStructure, CommitAsOfAJoinGivesColumnsOfTheSameNameNamesOfTheirOwn) {
  const std::string folder = cvtest::FreshFolder("structure_commit_as_join_names");
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::CopyFixtureTable("world/places", folder) + "\""), 1);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::CopyFixtureTable("world/countries", folder) + "\""), 1);
  ASSERT_EQ(cvtest::RunText("Update places Set name = name + \" town\""), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Select places.name, countries.name, places.code, countries.code \"CODE\" "
                            "From places, countries Where places.code = countries.code Into j Noselect"),
            1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Fetch First From j"), 1);
  const std::string first = cvtest::EvalText("j.COL1") + "|" + cvtest::EvalText("j.COL2");
  for (const char *clauses : {"", " Type DBF"}) {
    SCOPED_TRACE(clauses);
    ASSERT_EQ(cvtest::RunText("Commit Table j As \"" + folder + "/copy.tab\"" + clauses), 1)
        << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/copy.tab\""), 1) << cvtest::FirstErrorText();
    std::string names;
    for (int c = 1; c <= 4; ++c)
      names += (c > 1 ? "," : "") + cvtest::EvalText("ColumnInfo(copy, \"COL" + std::to_string(c) + "\", 1)");
    EXPECT_EQ(names, "name,name_2,code,CODE_2");
    ASSERT_EQ(cvtest::RunText("Fetch First From copy"), 1);
    EXPECT_EQ(cvtest::EvalText("copy.name + \"|\" + copy.name_2"), first);
    ASSERT_EQ(cvtest::RunText("Drop Table copy"), 1) << cvtest::FirstErrorText();
  }
}

// A Commit As over an existing table that fails at any write, copy or rename of the
// copy's save leaves the old target's files exactly as they were (its objects and index
// included); once nothing fails the copy replaces them.
TEST_F(TableStructure, FailedCommitAsKeepsTheTargetItWouldReplace) {
  const std::string folder = cvtest::FreshFolder("structure_commit_as_failing");
  cvtest::CopyFixtureTable("world/places", folder);
  for (const char *ext : {".tab", ".dat", ".map", ".id"})
    cvtest::WriteWhole(folder + "/copy" + ext, std::string("old ") + ext);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\""), 1);
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"Changed\" Where RowID = 1"), 1);
  // A copy elsewhere first tells how many steps the copy's save takes.
  ASSERT_EQ(cvtest::RunText("Commit Table places As \"" + folder + "/probe\""), 1)
      << cvtest::FirstErrorText();
  const int steps = cv::LastSaveStepCount();
  ASSERT_GT(steps, 1);
  const auto before = Snapshot(folder);
  const std::string commit = "Commit Table places As \"" + folder + "/copy\"";
  std::set<int> failing;
  for (int i = 1; i <= 24; ++i) failing.insert(1 + (steps - 1) * i / 24);
  failing.insert(1);
  failing.insert(2);
  for (int step : failing) {
    SCOPED_TRACE(step);
    cv::SetSaveFailureStep(step);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(commit), 0);
    cv::SetSaveFailureStep(0);
    EXPECT_TRUE(Snapshot(folder) == before);
    // The copy's rows failed, not the user's changes: nothing says they were kept.
    EXPECT_TRUE(cv::HasError(57307)) << cvtest::FirstErrorText();
    EXPECT_FALSE(cv::HasError(893));
    EXPECT_FALSE(cv::HasError(433));
  }
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText(commit), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/copy.tab\""), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalText("TableInfo(copy, 8)"), "177");
  ASSERT_EQ(cvtest::RunText("Fetch First From copy"), 1);
  EXPECT_EQ(cvtest::EvalText("copy.name"), "Changed");
  ASSERT_EQ(cvtest::RunText("Close Table copy"), 1);
  EXPECT_EQ(cv::RollbackTable(cvtest::StorageOf("places")), 1);
}

// A change refused because the table's files cannot be written says why: its folder
// cannot be written, it was opened read-only, or it is delimited text (which is only
// read); a copy into a folder that cannot be written is refused before anything is made
// (it said "Table Copy1 cannot be changed this way").
TEST_F(TableStructure, RefusalsNameTheFolderThatCannotBeWritten) {
  namespace fs = std::filesystem;
  const std::string folder = cvtest::FreshFolder("structure_read_only");
  const std::string locked = folder + "/locked";
  fs::create_directory(locked);
  const std::string tab = cvtest::CopyFixtureTable("world/places", locked);
  const std::string open = cvtest::CopyFixtureTable("world/borders", folder);
  const std::string csv = folder + "/places.csv";
  cvtest::WriteWhole(csv, cvtest::ReadWhole(cvtest::FixturePath("text/places.csv")));
  ASSERT_EQ(cvtest::RunText("Register Table \"" + csv + "\" Type ASCII Delimiter 44 Titles Into \"" + folder +
                            "/places_csv.tab\""),
            1)
      << cvtest::FirstErrorText();
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As p"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + open + "\" As b ReadOnly"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places_csv.tab\" As t"), 1) << cvtest::FirstErrorText();
  struct Case {
    std::string statement;
    unsigned first, second;
    std::string argument;
  } cases[] = {
      {"Update p Set name = \"x\" Where RowID = 1", 891, 57304, locked},
      {"Insert Into p (code) Values (1)", 891, 57304, locked},
      {"Delete From p Where RowID = 1", 891, 57304, locked},
      {"Update b Set name = \"x\" Where RowID = 1", 891, 57305, "b"},
      {"Update t Set name = \"x\" Where RowID = 1", 891, 57308, "t"},
      {"Insert Into t (name) Values (\"x\")", 891, 57308, "t"},
      {"Delete From t Where RowID = 1", 891, 57308, "t"},
      {"Alter Table t (Add z Integer)", 891, 57308, "t"},
      // Add Column keeps its own refusal, and says why too.
      {"Add Column p (z Integer) From b Set To count(*) Where intersects", 683, 57304, locked},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0);
    const auto posted = cvtest::PostedErrors();
    ASSERT_EQ(posted.size(), 2u) << cvtest::FirstErrorText();
    EXPECT_EQ(posted[0].id, c.first);
    EXPECT_EQ(posted[1].id, c.second);
    EXPECT_EQ(posted[1].arg1, c.argument);
  }
  // What the refusal of delimited text offers works: its copy takes the change.
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Commit Table t As \"" + folder + "/t_copy.tab\""), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/t_copy.tab\" As tc"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::RunText("Update tc Set name = \"x\" Where RowID = 1"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Rollback Table tc"), 1) << cvtest::FirstErrorText();
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Commit Table b As \"" + locked + "/copy.tab\""), 0);
  const auto posted = cvtest::PostedErrors();
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted[0].id, 57306u);
  EXPECT_EQ(posted[0].arg1, locked);
  EXPECT_FALSE(fs::exists(locked + "/copy.tab"));
  EXPECT_FALSE(fs::exists(locked + "/copy.dat"));
  // Create Table refuses such a folder, and one that is not there, the same way: it
  // used to make the table there (the files written as root does), whose first row was
  // then refused because the folder cannot be written.
  const struct {
    std::string name, folder;
  } creates[] = {{"made", locked}, {"lost", folder + "/missing"}};
  for (const auto &c : creates) {
    SCOPED_TRACE(c.name);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText("Create Table " + c.name + " (a Integer) File \"" + c.folder + "/" + c.name + ".tab\""), 0);
    const auto refused = cvtest::PostedErrors();
    ASSERT_FALSE(refused.empty());
    EXPECT_EQ(refused[0].id, 57306u) << cvtest::FirstErrorText();
    EXPECT_EQ(refused[0].arg1, c.folder);
    EXPECT_EQ(cv::FindTable(c.name.c_str()), nullptr);
    EXPECT_FALSE(fs::exists(c.folder + "/" + c.name + ".tab"));
    EXPECT_FALSE(fs::exists(c.folder + "/" + c.name + ".dat"));
  }
  cv::ClearErrors();
  cvtest::CloseEverything();
  fs::permissions(locked, fs::perms::owner_all);
}

}  // namespace table_structure_test
}  // namespace

namespace {
namespace table_structure_test {

// Pack Table rewrites the table's files from what it holds: Graphic keeps every row number
// (deleted rows stay deleted), Data leaves the deleted rows out; rows, objects and column
// indexes read as before. A table with unsaved edits, a query or a table that is not open
// is refused and nothing changes.
TEST_F(TableStructure, PackKeepsWhatTheTableHolds) {
  const std::string folder = cvtest::FreshFolder("structure_pack");
  cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\""), 1);
  ASSERT_EQ(cvtest::RunText("Create Index On places(name)"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Delete From places Where RowID = 2"), 1);
  ASSERT_EQ(cvtest::RunText("Delete Object From places Where RowID = 5"), 1);
  ASSERT_EQ(cvtest::RunText("Update places Set obj = CreatePoint(1, 2) Where RowID = 3"), 1);
  const std::vector<std::string> columns = {"places.code", "places.name", "places.pop", "places.noon",
                                            "ObjectGeography(places.obj, 1)",
                                            "ObjectGeography(places.obj, 2)"};
  const auto edited = RowsOf("places", columns);
  ASSERT_EQ(cvtest::RunText("Pack Table places Graphic"), 0);
  EXPECT_EQ(FirstErrorId(), 1991u);
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Commit Table places"), 1);
  ASSERT_EQ(RowsOf("places", columns), edited);
  ASSERT_EQ(edited[1], "-");

  ASSERT_EQ(cvtest::RunText("Pack Table places Graphic Interactive"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(RowsOf("places", columns), edited);
  ASSERT_EQ(cvtest::RunText("Pack Table places Data"), 1) << cvtest::FirstErrorText();
  std::vector<std::string> live;
  for (const std::string &r : edited)
    if (r != "-") live.push_back(r);
  EXPECT_EQ(RowsOf("places", columns), live);
  cvtest::CloseEverything();
  EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"places.IND", "places.dat", "places.id",
                                                    "places.map", "places.tab"}));
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\""), 1);
  EXPECT_EQ(RowsOf("places", columns), live);
  EXPECT_NE(cvtest::ReadWhole(folder + "/places.tab").find("name Char (40) Index 1 ;"), std::string::npos);
  ASSERT_EQ(cvtest::RunText("Select * From places Where name = \"W. Sahara\" Into q"), 1);
  EXPECT_EQ(cvtest::EvalText("TableInfo(q, 8)"), "1");

  const auto before = Snapshot(folder);
  struct Refused {
    const char *statement;
    unsigned error;
  } refused[] = {
      {"Pack Table nosuch Data", 311},
      {"Pack Table q Data", 683},
  };
  for (const Refused &r : refused) {
    SCOPED_TRACE(r.statement);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(r.statement), 0);
    EXPECT_EQ(FirstErrorId(), r.error) << cvtest::FirstErrorText();
    EXPECT_TRUE(Snapshot(folder) == before);
  }
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Pack Table places"), 0);
  cv::ClearErrors();
}

// A pack that fails at any move of its files (it shares the rewrite of Alter Table) puts
// every file back and keeps the table open with its rows; the same pack then succeeds.
TEST_F(TableStructure, AFailedPackLeavesTheFilesAsTheyWere) {
  const std::string folder = cvtest::FreshFolder("structure_pack_failure");
  cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\""), 1);
  ASSERT_EQ(cvtest::RunText("Delete From places Where RowID = 2"), 1);
  ASSERT_EQ(cvtest::RunText("Commit Table places"), 1);
  const std::vector<std::string> columns = {"places.code", "places.name", "ObjectGeography(places.obj, 1)"};
  const auto rows = RowsOf("places", columns);
  const auto before = Snapshot(folder);
  for (int step = 1; step <= 6; ++step) {
    SCOPED_TRACE(step);
    cv::ClearErrors();
    cv::SetRestructureFailureStep(step);
    EXPECT_EQ(cvtest::RunText("Pack Table places Graphic Data"), 0);
    EXPECT_EQ(FirstErrorId(), 47504u) << cvtest::FirstErrorText();
    EXPECT_TRUE(Snapshot(folder) == before);
    EXPECT_EQ(RowsOf("places", columns), rows);
  }
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Pack Table places Graphic Data"), 1) << cvtest::FirstErrorText();
  std::vector<std::string> live;
  for (const std::string &r : rows)
    if (r != "-") live.push_back(r);
  EXPECT_EQ(RowsOf("places", columns), live);
}

// A pack killed between any two moves of its files leaves what the next open makes whole:
// the old table, every file as it was, until the new definition is in; the packed table
// after; never a mix of old and new files.
int g_killAtMove = 0;
void KillAtMove(int step) {
  if (step == g_killAtMove) _exit(9);
}

// What processes that no longer run left beside a table, of each kind at once (a file being
// written whole, a whole folder of an export's work, a sort's working file, a save's new file),
// goes when the table is opened; what a running process (this one) left, and the user's own
// files whose names merely look alike, stay.
TEST_F(TableStructure, AnOpenSweepsEveryKindOfLeftoverOfTheDeadAtOnce) {
  const std::string folder = cvtest::FreshFolder("structure_leftovers_at_open");
  cvtest::CopyFixtureTable("world/places", folder);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string dead = std::to_string(static_cast<long>(child));
  const std::string self = std::to_string(static_cast<long>(getpid()));
  const std::set<std::string> before = FilesIn(folder);
  const char *kGone[] = {".~cv%s-3.new", "places.dat-sort-%s", "places.DAT-new-%s"};
  const char *kKept[] = {".~cv%s-4.new", "notes.~cvx.txt", "places-sort-notes.txt"};
  std::set<std::string> gone, kept;
  char name[128];
  for (const char *pattern : kGone) {
    std::snprintf(name, sizeof name, pattern, dead.c_str());
    gone.insert(name);
    cvtest::WriteWhole(folder + "/" + name, "left");
  }
  fs::create_directory(folder + "/.~cv" + dead + "-5.export");
  cvtest::WriteWhole(folder + "/.~cv" + dead + "-5.export/part.txt", "left");
  gone.insert(".~cv" + dead + "-5.export");
  for (const char *pattern : kKept) {
    std::snprintf(name, sizeof name, pattern, self.c_str());
    kept.insert(name);
    cvtest::WriteWhole(folder + "/" + name, "mine");
  }
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\""), 1) << cvtest::FirstErrorText();
  std::set<std::string> expected = before;
  expected.insert(kept.begin(), kept.end());
  const std::set<std::string> now = FilesIn(folder);
  for (const std::string &g : gone) EXPECT_EQ(now.count(g), 0u) << g;
  EXPECT_EQ(now, expected);
}

TEST_F(TableStructure, APackKilledBetweenItsMovesIsWholeAtTheNextOpen) {
  const std::string folder = cvtest::FreshFolder("structure_pack_killed");
  cvtest::CopyFixtureTable("world/places", folder);
  const std::string open = "Open Table \"" + folder + "/places.tab\"";
  ASSERT_EQ(cvtest::RunText(open), 1);
  ASSERT_EQ(cvtest::RunText("Delete From places Where RowID = 2"), 1);
  ASSERT_EQ(cvtest::RunText("Commit Table places"), 1);
  const std::vector<std::string> columns = {"places.code", "places.name", "ObjectGeography(places.obj, 1)"};
  const auto rows = RowsOf("places", columns);
  std::vector<std::string> live;
  for (const std::string &r : rows)
    if (r != "-") live.push_back(r);
  ASSERT_NE(live.size(), rows.size());
  const auto before = Snapshot(folder);
  int packed = 0;
  for (int step = 1;; ++step) {
    SCOPED_TRACE(step);
    std::fflush(nullptr);
    // The child shares the files we hold open, and their read locks, which its pack (that
    // locks the table as a save does) would wait for: ours are let go first.
    cv::VFileCloseIdle();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      g_killAtMove = step;
      cv::SetTableFileMoveWatcher(KillAtMove);
      cvtest::RunText("Pack Table places Graphic Data");
      _exit(3);  // never killed: no more moves
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) {
      // The files were put aside and moved in through watched moves.
      EXPECT_GT(step, 2);
      break;
    }
    ASSERT_EQ(WEXITSTATUS(status), 9);
    // A new session opens the table again.
    cvtest::CloseEverything();
    ASSERT_EQ(cvtest::RunText(open), 1) << cvtest::FirstErrorText();
    const auto now = RowsOf("places", columns);
    if (now == live) {
      ++packed;
      std::set<std::string> names;
      for (const auto &[name, bytes] : before) names.insert(name);
      EXPECT_EQ(FilesIn(folder), names);
    } else {
      EXPECT_EQ(now, rows);
      EXPECT_TRUE(Snapshot(folder) == before);
    }
    // Back to the table as it was for the next step.
    cvtest::CloseEverything();
    for (const auto &[name, bytes] : before) cvtest::WriteWhole(folder + "/" + name, bytes);
    ASSERT_EQ(cvtest::RunText(open), 1) << cvtest::FirstErrorText();
  }
  // Killed once every move was done, the table is the packed one.
  EXPECT_EQ(packed, 1);
}

// A swap of a table's files killed between two of its moves is taken back however the next
// session names the table: from another working folder, by a name relative to the table's
// folder, through a folder and "..", or in another letter case than its files have. The
// killed session named the table by a name relative to its own working folder.
TEST_F(TableStructure, ASwapKilledOnTheWayIsWholeHoweverTheTableIsNamedNext) {
  struct Write {
    const char *what, *statement, *table;
  } writes[] = {
      {"pack", "Pack Table places Data", "places"},
      {"alter", "Alter Table places (Add extra Integer)", "places"},
      {"copy over a table", "Commit Table places As \"c1.tab\"", "c1"},
  };
  struct Form {
    const char *what;
    bool inFolder;  // opened with the table's folder as the working folder
    std::string (*name)(const std::string &folder, const std::string &table);
  } forms[] = {
      {"whole path", false, [](const std::string &f, const std::string &t) { return f + "/" + t + ".tab"; }},
      {"relative", true, [](const std::string &, const std::string &t) { return t + ".tab"; }},
      {"through ..", false,
       [](const std::string &f, const std::string &t) {
         return f + "/../" + fs::path(f).filename().string() + "/" + t + ".tab";
       }},
      {"other letter case", false,
       [](const std::string &f, const std::string &t) {
         std::string upper = t + ".TAB";
         for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return f + "/" + upper;
       }},
  };
  const std::vector<std::string> columns = {"t.code", "t.name"};
  const fs::path home = fs::current_path();
  for (const Write &write : writes) {
    SCOPED_TRACE(write.what);
    const std::string folder = cvtest::FreshFolder("structure_swap_named");
    cvtest::CopyFixtureTable("world/places", folder);
    const std::string tab = folder + "/" + write.table + ".tab";
    if (std::string(write.table) != "places") {
      ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\""), 1);
      ASSERT_EQ(cvtest::RunText("Select * From places Where RowID <= 10 Into q"), 1);
      ASSERT_EQ(cvtest::RunText("Commit Table q As \"" + tab + "\""), 1) << cvtest::FirstErrorText();
      cvtest::CloseEverything();
    }
    // The table as it is and as the write makes it.
    ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As t"), 1);
    const auto rows = RowsOf("t", columns);
    cvtest::CloseEverything();
    const auto before = Snapshot(folder);
    // Back to the table as it was.
    auto restore = [&] {
      for (const std::string &name : FilesIn(folder))
        if (!before.count(name)) fs::remove(folder + "/" + name);
      for (const auto &[name, bytes] : before) cvtest::WriteWhole(folder + "/" + name, bytes);
    };
    fs::current_path(folder);
    ASSERT_EQ(cvtest::RunText("Open Table \"places.tab\""), 1);
    const int done = cvtest::RunText(write.statement);
    const std::string error = cvtest::FirstErrorText();
    cvtest::CloseEverything();
    fs::current_path(home);
    ASSERT_EQ(done, 1) << error;
    ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As t"), 1);
    const auto written = RowsOf("t", columns);
    cvtest::CloseEverything();
    const auto after = FilesIn(folder);
    restore();
    // A session killed at each move of the swap; what it left is then opened by each form
    // of the name in turn, from what the kill left every time.
    for (int step = 1;; ++step) {
      SCOPED_TRACE(step);
      std::fflush(nullptr);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        if (::chdir(folder.c_str()) != 0) _exit(4);
        g_killAtMove = step;
        cv::SetTableFileMoveWatcher(KillAtMove);
        cvtest::RunText("Open Table \"places.tab\"");
        cvtest::RunText(write.statement);
        _exit(3);  // never killed: no more moves
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      if (WEXITSTATUS(status) == 3) {
        EXPECT_GT(step, 2);
        restore();
        break;
      }
      ASSERT_EQ(WEXITSTATUS(status), 9);
      const auto killed = Snapshot(folder);
      for (const Form &form : forms) {
        SCOPED_TRACE(form.what);
        for (const std::string &name : FilesIn(folder))
          if (!killed.count(name)) fs::remove(folder + "/" + name);
        for (const auto &[name, bytes] : killed) cvtest::WriteWhole(folder + "/" + name, bytes);
        // A new session opens the table again, named its own way.
        if (form.inFolder) fs::current_path(folder);
        const int opened = cvtest::RunText("Open Table \"" + form.name(folder, write.table) + "\" As t");
        const std::string error = cvtest::FirstErrorText();
        const auto now = opened ? RowsOf("t", columns) : std::vector<std::string>{};
        cvtest::CloseEverything();
        fs::current_path(home);
        ASSERT_EQ(opened, 1) << error;
        if (now == written && written != rows) {
          EXPECT_EQ(FilesIn(folder), after);
        } else {
          EXPECT_EQ(now, rows);
          EXPECT_TRUE(Snapshot(folder) == before || FilesIn(folder) == after);
        }
        for (const std::string &name : FilesIn(folder)) EXPECT_EQ(name.find("~cv"), std::string::npos) << name;
      }
      restore();
    }
  }
}

// Commit Table As replaces the table files that stand at the target, and says which it
// replaced; the files an open table holds are never among them, whichever table they
// belong to and whatever their names' letter case.
TEST_F(TableStructure, CommitAsNeverReplacesWhatAnOpenTableHolds) {
  const std::string folder = cvtest::FreshFolder("structure_commit_as_held");
  cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\""), 1);
  // A dBASE file registered under another name: "reg" holds "other.dbf".
  cvtest::WriteWhole(folder + "/other.dbf", cvtest::ReadWhole(cvtest::FixturePath("shape/places.dbf")));
  ASSERT_EQ(cvtest::RunText("Register Table \"" + folder + "/other.dbf\" Type DBF Into \"" + folder + "/reg\""), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/reg.TAB\""), 1) << cvtest::FirstErrorText();
  const auto rows = RowsOf("reg", {"reg.code", "reg.name"});
  const auto before = Snapshot(folder);
  for (const std::string &target : {folder + "/other.tab\" Type DBF", folder + "/PLACES.TAB\""}) {
    SCOPED_TRACE(target);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText("Commit Table places As \"" + target), 0);
    EXPECT_EQ(FirstErrorId(), 420u) << cvtest::FirstErrorText();
    EXPECT_TRUE(Snapshot(folder) == before);
  }
  EXPECT_EQ(RowsOf("reg", {"reg.code", "reg.name"}), rows);

  // Closed, the registered table's files are replaced, and the user is told which.
  ASSERT_EQ(cvtest::RunText("Close Table reg"), 1);
  cvtest::TakeShownMessages();
  ASSERT_EQ(cvtest::RunText("Commit Table places As \"" + folder + "/other.tab\" Type DBF"), 1)
      << cvtest::FirstErrorText();
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("replaced"), std::string::npos) << shown;
  EXPECT_NE(shown.find(folder + "/other.dbf"), std::string::npos) << shown;
  // A copy onto nothing says nothing.
  ASSERT_EQ(cvtest::RunText("Commit Table places As \"" + folder + "/fresh.tab\""), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TakeShownMessages(), "");
}

}  // namespace table_structure_test
}  // namespace
