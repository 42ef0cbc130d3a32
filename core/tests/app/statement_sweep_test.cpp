// Statements as a user types them into the launcher, ordinary and hostile, over fresh
// copies of the shared fixtures: every family of the sweep files must end cleanly, and
// the faults the sweep found answer as they should.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

using apptest::RunLauncher;

// A writable copy of the whole fixtures folder and an empty output folder with a blank in
// its name; the statements name them as @FX@ and @OUT@.
struct Folders {
  std::string fixtures, out;
};

Folders FreshFolders() {
  Folders f;
  f.fixtures = cvtest::FreshFolder("sweep fx");
  fs::path source = fs::path(cvtest::FixturePath("README.md")).parent_path();
  fs::copy(source, f.fixtures, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const auto &entry : fs::recursive_directory_iterator(f.fixtures))
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
  f.out = cvtest::FreshFolder("sweep out");
  return f;
}

std::string Expand(std::string text, const Folders &f) {
  for (const auto &[key, value] : {std::pair<std::string, std::string>{"@FX@", f.fixtures},
                                   {"@OUT@", f.out}}) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at))
      text.replace(at, key.size(), value), at += value.size();
  }
  return text;
}

std::string SweepFile(const std::string &name) {
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/app/data/statement_sweep/" + name,
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What must never reach the user, whatever the statement.
void ExpectEndedCleanly(const apptest::ProcessResult &r, const std::string &what) {
  for (const char *sign : {"Sanitizer", "runtime error", "Unable to access string resource",
                           "Assertion", "terminate called"})
    EXPECT_EQ(r.err.find(sign), std::string::npos) << what << ": " << sign << "\n" << r.err;
  // Batch runs that met an error end with 1; anything else is a crash or a fatal end.
  EXPECT_TRUE(r.status == 0 || r.status == 1) << what << ": status " << r.status << "\n" << r.err;
}

class StatementSweep : public ::testing::TestWithParam<const char *> {};

TEST_P(StatementSweep, EveryStatementOfTheFamilyEndsCleanly) {
  Folders f = FreshFolders();
  auto r = RunLauncher("", Expand(SweepFile(GetParam()), f), "", f.out);
  ExpectEndedCleanly(r, GetParam());
  // The files hold wrong statements on purpose: their errors are shown.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Error: "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Families, StatementSweep,
                         ::testing::Values("queries.txt", "edits.txt", "structure.txt",
                                           "language.txt", "objects.txt", "maps.txt"),
                         [](const auto &info) {
                           std::string n = info.param;
                           return n.substr(0, n.find('.'));
                         });

// One case: statements, what standard output must be, and a part of standard error
// ("" for none at all).
struct Case {
  const char *statements;
  const char *out;
  const char *errPart;
};

void RunCases(const Case *cases, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const Case &c = cases[i];
    Folders f = FreshFolders();
    auto r = RunLauncher("", Expand(c.statements, f), "", f.out);
    ExpectEndedCleanly(r, c.statements);
    EXPECT_EQ(r.out, c.out) << c.statements << "\n" << r.err;
    if (*c.errPart) EXPECT_NE(r.err.find(c.errPart), std::string::npos) << c.statements << "\n" << r.err;
    else EXPECT_EQ(r.err, "") << c.statements;
  }
}

// Set Map's refusals name what was wrong (their texts were missing: the user saw an empty
// error and an alert about the resource file).
TEST(StatementSweepCases, SetMapRefusalsSayWhatWasWrong) {
  const char *open =
      "Open Table \"@FX@/world/countries.tab\" As c\n"
      "Open Table \"@FX@/world/places.tab\" As p\n"
      "Map From c, p\n";
  const std::string order = std::string(open) + "Set Map Order 2, 2\nPrint LayerInfo(FrontWindow(), 1, 1)\n";
  const std::string pan = std::string(open) + "Set Map Pan 10 Up\n";
  const std::string display = std::string(open) + "Set Map Layer 1 Display Bogus\n";
  const Case cases[] = {
      {order.c_str(), "c\n", "Layer 2 is listed twice in the layer order."},
      {pan.c_str(), "", "Unknown pan direction: Up"},
      {display.c_str(), "", "Unknown display mode: Bogus"},
  };
  RunCases(cases, std::size(cases));
}

// Past the last row, or in a table of no rows, a row has no object: neither alias.Obj nor
// what an expression computes from it may be the last row read, and the object functions
// say that the table has no current row.
TEST(StatementSweepCases, NoRowMeansNoObject) {
  const Case cases[] = {
      {"Open Table \"@FX@/world/countries.tab\" As c\n"
       "Select * From c Where code = 1 Into e\n"
       "Fetch First From e\n"
       "Print EOT(e)\n"
       "Print \"[\" + e.name + \"][\" + Str$(e.obj) + \"]\"\n",
       "T\n[][]\n", ""},
      // A computed column reads no row's object either (it gave the area of the last
      // row the Select had read).
      {"Open Table \"@FX@/world/countries.tab\" As c\n"
       "Select name, Area(obj, \"sq km\") From c Where code = 1 Into a\n"
       "Fetch First From a\n"
       "Print a.COL2\n",
       "", "Table c has no current row, so it has no object to read"},
      // The object functions on a table that stands on no row say so, not that an
      // object could not be read (which reads as damage).
      {"Open Table \"@FX@/us/states.tab\" As s\n"
       "Select * From s Where fips < 0 Into e\n"
       "Print ObjectInfo(e.obj, 1)\n",
       "", "Table e has no current row, so it has no object to read"},
      {"Open Table \"@FX@/us/states.tab\" As s\n"
       "Select * From s Where fips < 0 Into e\n"
       "Print Area(e.obj, \"sq km\")\n",
       "", "Table e has no current row, so it has no object to read"},
      {"Open Table \"@FX@/us/states.tab\" As s\n"
       "Fetch Last From s\n"
       "Fetch Next From s\n"
       "Print ObjectInfo(s.obj, 1)\n",
       "", "Table s has no current row, so it has no object to read"},
      {"Open Table \"@FX@/world/countries.tab\" As c\n"
       "Fetch Last From c\n"
       "Print Str$(c.obj)\n"
       "Fetch Next From c\n"
       "Print EOT(c)\n"
       "Print \"[\" + Str$(c.obj) + \"]\"\n"
       "Fetch Prev From c\n"
       "Print Str$(c.obj) + \" \" + c.name\n",
       "Region\nT\n[]\nRegion S. Sudan\n", ""},
  };
  RunCases(cases, std::size(cases));
}

// A row whose object was deleted is a row without an object: the object functions name
// that row and its table (they said the object could not be read), and a query cursor
// over such rows still fetches every row.
TEST(StatementSweepCases, RowWithDeletedObjectIsNamed) {
  const std::string made =
      "Create Table t (name Char(10)) File \"@OUT@/t.tab\"\n"
      "Create Map For t CoordSys Earth Projection 1, 104\n"
      "Insert Into t (name, obj) Values (\"a\", CreatePoint(1, 2))\n"
      "Insert Into t (name, obj) Values (\"b\", CreatePoint(3, 4))\n"
      "Commit Table t\n"
      "Delete Object From t Where RowID = 1\n";
  const std::string first = made + "Fetch First From t\n";
  const std::string calls[] = {
      first + "Print Area(t.obj, \"sq km\")\n",          first + "Print Perimeter(t.obj, \"km\")\n",
      first + "Print ObjectLen(t.obj, \"km\")\n",        first + "Print CentroidX(t.obj)\n",
      first + "Print CentroidY(t.obj)\n",                  first + "Print ObjectInfo(t.obj, 1)\n",
      first + "Print AreaV1(t.obj)\n",                      first + "Print Str$(MBR(t.obj))\n",
  };
  for (const std::string &call : calls) {
    const std::string statements = call + "Rollback Table t\n";
    const Case c{statements.c_str(), "", "Row 1 of table t has no object."};
    RunCases(&c, 1);
  }
  const std::string cursor = made +
                             "Select name, CentroidX(obj) From t Into c\n"
                             "Fetch First From c\n"
                             "Print c.name\n"
                             "Fetch Next From c\n"
                             "Print c.name + \" \" + c.col2\n"
                             "Print EOT(c)\n"
                             "Fetch First From c\n"
                             "Print c.col2\n"
                             "Rollback Table t\n";
  const Case c{cursor.c_str(), "a\nb 3\nF\n", "Row 1 of table t has no object."};
  RunCases(&c, 1);
}

// A number too large for a Decimal column is refused by the statement that gives it; it
// used to be kept as an edit that made every Commit Table of the table fail.
TEST(StatementSweepCases, ADecimalColumnRefusesWhatItCannotHold) {
  const Case cases[] = {
      {"Open Table \"@FX@/world/places.tab\" As p\n"
       "Update p Set pop = 1e300 Where RowID = 1\n"
       "Insert Into p (code, pop) Values (7, 123456789012.5)\n"
       "Update p Set pop = 99999999999.99 Where RowID = 2\n"
       "Commit Table p\n"
       "Close Table p\n"
       "Open Table \"@FX@/world/places.tab\" As p\n"
       "Print TableInfo(p, 8)\n"
       "Fetch Rec 1 From p\n"
       "Print p.pop\n"
       "Fetch Rec 2 From p\n"
       "Print p.pop\n",
       "177\n2723413.87\n99999999999.99\n", "The value 1e+300 does not fit column pop."},
  };
  RunCases(cases, std::size(cases));
}

// A Decimal column holds what its decimals write from the moment a value is given: the
// row read, compared and sorted before the table is saved is the row read after (123.567
// was kept whole until Commit Table wrote 123.57, so a Where on 123.57 found nothing).
TEST(StatementSweepCases, ADecimalColumnHoldsItsDecimalsBeforeTheSave) {
  const Case cases[] = {
      {"Create Table t (d Decimal(8,2), n Integer) File \"@OUT@/decimals.tab\"\n"
       "Insert Into t (d, n) Values (123.567, 1)\n"
       "Insert Into t (d, n) Values (-0.004, 2)\n"
       "Fetch First From t\n"
       "Print t.d\n"
       "Select * From t Where d = 123.57 Into q NoSelect\n"
       "Print TableInfo(q, 8)\n"
       "Update t Set d = d + 0.006 Where RowID = 1\n"
       "Fetch First From t\n"
       "Print t.d\n"
       "Fetch Last From t\n"
       "Print t.d\n"
       "Commit Table t\n"
       "Close Table t\n"
       "Open Table \"@OUT@/decimals.tab\" As t\n"
       "Fetch First From t\n"
       "Print t.d\n",
       "123.57\n1\n123.58\n0\n123.58\n", ""},
      // A dBASE file's numeric field likewise.
      {"Create Table b (d Decimal(6,1)) File \"@OUT@/decimals_dbf.tab\" Type DBF\n"
       "Insert Into b (d) Values (2.25)\n"
       "Fetch First From b\n"
       "Print b.d\n"
       "Commit Table b\n"
       "Close Table b\n"
       "Open Table \"@OUT@/decimals_dbf.tab\" As b\n"
       "Fetch First From b\n"
       "Print b.d\n",
       "2.3\n2.3\n", ""},
  };
  RunCases(cases, std::size(cases));
}

// A map's cosmetic layer defines no columns but holds objects: Select * of it is a query of
// its objects (it was refused as defining no columns), which can be selected, mapped and
// saved as a table of its own. A browser of it has nothing to show and says so, naming the
// table.
TEST(StatementSweepCases, ASelectOfTheCosmeticLayerQueriesItsObjects) {
  const char *cosmetic =
      "Open Table \"@FX@/world/countries.tab\" As c\n"
      "Map From c\n"
      "Create Point Into Window FrontWindow() (10, 10)\n"
      "Create Line Into Window FrontWindow() (1, 1) (2, 2)\n";
  const std::string selected = std::string(cosmetic) +
                               "Select * From Cosmetic1\n"
                               "Print SelectionInfo(3)\n"
                               "Print Str$(Selection.obj)\n"
                               "Select * From Cosmetic1 Where Str$(obj) = \"Line\" Into lines\n"
                               "Print TableInfo(lines, 8)\n";
  const std::string saved = std::string(cosmetic) +
                            "Select * From Cosmetic1 Into cos\n"
                            "Map From cos\n"
                            "Commit Table cos As \"@OUT@/cosmetic_copy.tab\"\n"
                            "Open Table \"@OUT@/cosmetic_copy.tab\" As k\n"
                            "Fetch Last From k\n"
                            "Print TableInfo(k, 8)\n"
                            "Print Str$(k.obj)\n";
  const std::string browsed = std::string(cosmetic) + "Browse * From Cosmetic1\n";
  const Case cases[] = {
      {selected.c_str(), "2\nPoint\n1\n", ""},
      {saved.c_str(), "2\nLine\n", ""},
      {browsed.c_str(), "", "Table Cosmetic1 defines no columns."},
  };
  RunCases(cases, std::size(cases));
}

// A plain column of a query or view is its base table's column: Update writes it through
// the query (Update Selection Set ... was refused for every column); a computed column
// stays refused.
TEST(StatementSweepCases, UpdateWritesThroughAQuery) {
  const Case cases[] = {
      {"Open Table \"@FX@/world/countries.tab\" As c\n"
       "Select * From c Where name Like \"S%\"\n"
       "Update Selection Set parts = 99\n"
       "Select name, area_deg * 2 From c Where area_deg > 1000 Into v\n"
       "Update v Set name = \"Big\" Where RowID = 1\n"
       "Commit Table c\n"
       "Close All\n"
       "Open Table \"@FX@/world/countries.tab\" As c\n"
       "Select * From c Where parts = 99 Into n\n"
       "Print TableInfo(n, 8)\n"
       "Fetch Rec 4 From c\n"
       "Print c.name\n",
       "19\nBig\n", "This change of table c cannot be undone: its 19 rows are more than the undo keeps.\n"},
      {"Open Table \"@FX@/world/countries.tab\" As c\n"
       "Select name, area_deg * 2 From c Where area_deg > 1000 Into v\n"
       "Update v Set COL2 = 5\n",
       "", "Column COL2 cannot be changed through this table."},
  };
  RunCases(cases, std::size(cases));
}

}  // namespace
