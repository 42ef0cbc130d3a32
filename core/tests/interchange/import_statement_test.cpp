// The Import statement through the interpreter: every fixture interchange pair becomes a
// native table whose rows and objects agree with the independent reader's rows
// (expected/*.csv), whose objects keep their kind and styles (each row's object written
// as text is the file's own clause), and which read the same after closing and opening
// again; a damaged object part way keeps the rows before it and is a failure that says
// how many came in; split tables (a unique clause) with their view; Export and Import
// round trips of native tables, split tables included; dBASE export; refused statements
// that change no file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "coordsys.h"
#include "error_stack.h"
#include "interchange_file.h"
#include "interchange_import.h"
#include "interchange_support.h"
#include "interpreter.h"
#include "mbstring.h"
#include "object_record.h"
#include "object_store.h"
#include "object_text.h"
#include "open_tables.h"
#include "row_fetch.h"
#include "test_support.h"
#include "value.h"

namespace {

// Every row's object of an open table as its plain object text (kind, nodes and styles),
// "" for a row without one.
std::vector<std::string> ObjectTexts(cv::TableRecord *t) {
  std::vector<std::string> out;
  cv::CoordSys cs{};
  if (!cv::GetTableCoordSys(t, &cs)) return out;
  cv::RowCursor c;
  const bool open = cv::RowCursorOpen(&c, t);
  const std::int32_t rows = cv::GetTableRowCount(t);
  for (std::int32_t r = 1; r <= rows; ++r) {
    std::string s;
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    if (open && cv::NewObject(&h, &o, cv::kObjPoint, 0)) {
      if (cv::RowCursorReadRow(&c, static_cast<std::uint32_t>(cv::RowNumberToRowId(t, r)), 1, o) == 1)
        cv::WriteObjectText(&s, o, &cs, cv::kObjectTextPlain);
      cv::FreeObject(&h);
    }
    cv::ClearErrors();
    out.push_back(s);
  }
  if (open) cv::RowCursorClose(&c);
  return out;
}

std::vector<std::string> FileObjectTexts(const cv::InterchangeFile &f) {
  std::vector<std::string> out;
  for (cv::ObjectHandle h : f.objects) {
    std::string s;
    if (h) cv::WriteObjectText(&s, cv::LockObject(h), &f.cs, cv::kObjectTextPlain);
    out.push_back(s);
  }
  return out;
}

// A value as the table shows it agrees with the file's field: numbers by value.
bool SameValue(const std::string &got, const std::string &want, std::uint8_t type) {
  if (type == 1) return got == want;
  if (want.empty()) return got.empty() || got == "0";
  char *end = nullptr;
  const double a = std::strtod(got.c_str(), &end), b = std::strtod(want.c_str(), nullptr);
  return std::fabs(a - b) <= 1e-9 * (1 + std::fabs(b));
}

std::vector<std::string> ColumnNames(const cv::InterchangeFile &f) {
  std::vector<std::string> names;
  for (const auto &c : f.columns) names.push_back(c.name);
  return names;
}

class ImportStatement : public ::testing::Test {
 protected:
  void SetUp() override { folder = ictest::FreshFolder("import"); }
  void TearDown() override {
    ictest::CloseEverything();
    cv::ClearErrors();
  }
  // The table's rows, values and objects are the file's.
  void ExpectTableIsFile(const std::string &alias, const cv::InterchangeFile &f) {
    cv::TableRecord *t = cv::FindTable(alias.c_str());
    ASSERT_NE(t, nullptr) << alias;
    ASSERT_EQ(cv::GetTableRowCount(t), static_cast<std::int32_t>(f.rows.size()));
    const auto values = ictest::TableValues(alias, ColumnNames(f));
    for (std::size_t r = 0; r < f.rows.size(); ++r)
      for (std::size_t k = 0; k < f.columns.size(); ++k)
        EXPECT_TRUE(SameValue(values[r][k], f.rows[r][k], f.columns[k].type))
            << alias << " row " << r + 1 << " column " << f.columns[k].name << ": " << values[r][k] << " vs "
            << f.rows[r][k];
    cv::CoordSys cs{};
    ASSERT_TRUE(cv::GetTableCoordSys(t, &cs));
    EXPECT_TRUE(cv::CoordSysEqual(&cs, &f.cs, 0));
    const auto got = ObjectTexts(t), want = FileObjectTexts(f);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t r = 0; r < got.size(); ++r) EXPECT_EQ(got[r], want[r]) << alias << " row " << r + 1;
  }
  std::string folder;
};

struct FixtureCase {
  const char *file;      // the fixture pair
  const char *expected;  // expected/NAME.csv, or null
};

TEST_F(ImportStatement, EveryFixturePairBecomesATableAsTheFileHoldsIt) {
  const FixtureCase cases[] = {{"interchange/countries.cvf", "countries"},
                               {"interchange/places.cvf", "places"},
                               {"interchange/states.cvf", "states"},
                               {"shapes/shapes.cvf", nullptr}};
  for (const FixtureCase &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string name = std::filesystem::path(c.file).stem().string();
    const std::string source = cvtest::FixturePath(c.file);
    const std::string target = folder + "/" + name + ".tab";
    ASSERT_EQ(ictest::RunText("Import \"" + source + "\" Into \"" + target + "\""), 1) << ictest::FirstErrorText();
    cv::InterchangeFile f;
    ASSERT_EQ(cv::ReadInterchangeFile(source.c_str(), &f), 1);
    ExpectTableIsFile(name, f);
    if (c.expected) {
      // The objects where the independent reader found them.
      const auto expected = ictest::LoadExpected(c.expected);
      cv::TableRecord *t = cv::FindTable(name.c_str());
      ASSERT_EQ(expected.size(), f.rows.size());
      for (std::size_t r = 0; r < expected.size(); ++r) {
        const ictest::RowObject o = ictest::ReadRowObject(t, cv::RowNumberToRowId(t, static_cast<std::int32_t>(r + 1)));
        if (expected[r].kind.empty()) {
          EXPECT_EQ(o.type, 0) << "row " << r + 1;
          continue;
        }
        const double tol = 1.0 / std::fabs(f.cs.scaleX) + 1.5e-6 + 1e-9 * std::fabs(f.cs.dispX / f.cs.scaleX);
        EXPECT_TRUE(ictest::SameRings(o.rings, expected[r].rings, tol)) << "row " << r + 1;
      }
    }
    if (name == "states") {
      char clause[400];
      cv::CoordSys cs{};
      cv::GetTableCoordSys(cv::FindTable("states"), &cs);
      cv::CoordSysToText(&cs, clause, sizeof clause, 0);
      EXPECT_STREQ(clause, "CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0");
    }
    if (name == "shapes") {
      // Arcs, ellipses, rounded rectangles, multipoints and collections stay what they are.
      const auto texts = ObjectTexts(cv::FindTable("shapes"));
      for (const char *kind : {"Arc ", "Ellipse ", "Roundrect ", "Multipoint ", "Collection "}) {
        bool found = false;
        for (const auto &t : texts) found = found || t.rfind(kind, 0) == 0;
        EXPECT_TRUE(found) << kind;
      }
    }
    // Saved: closed and opened again, the same.
    ASSERT_EQ(ictest::RunText("Close Table " + name), 1);
    ASSERT_EQ(ictest::RunText("Open Table \"" + target + "\""), 1) << ictest::FirstErrorText();
    ExpectTableIsFile(name, f);
    ASSERT_EQ(ictest::RunText("Close Table " + name), 1);
    cv::FreeInterchangeFile(&f);
  }
}

// Export of the imported tables and Import of what was written: the same rows, objects
// and styles.
TEST_F(ImportStatement, ExportThenImportGivesTheSameTable) {
  for (const char *file : {"interchange/states.cvf", "shapes/shapes.cvf", "interchange/places.cvf"}) {
    SCOPED_TRACE(file);
    const std::string name = std::filesystem::path(file).stem().string();
    cv::InterchangeFile f;
    ASSERT_EQ(cv::ReadInterchangeFile(cvtest::FixturePath(file).c_str(), &f), 1);
    ASSERT_EQ(ictest::RunText("Import \"" + cvtest::FixturePath(file) + "\" Into \"" + folder + "/" + name + ".tab\""), 1)
        << ictest::FirstErrorText();
    ASSERT_EQ(ictest::RunText("Export " + name + " Into \"" + folder + "/" + name + "_out.cvf\""), 1)
        << ictest::FirstErrorText();
    ASSERT_EQ(ictest::RunText("Import \"" + folder + "/" + name + "_out.cvf\""), 1) << ictest::FirstErrorText();
    ExpectTableIsFile(name + "_out", f);
    cv::FreeInterchangeFile(&f);
    ictest::CloseEverything();
  }
}

// A damaged object clause part way: the rows before it are in the table (saved), and the
// statement fails saying how many came in.
TEST_F(ImportStatement, AFailureInTheRowsIsAFailureWithTheCount) {
  ictest::WriteWhole(folder + "/broken.cvf",
                     "Version 300\nCharset \"WindowsLatin1\"\nDelimiter \",\"\nCoordSys Earth Projection 1, 104\n"
                     "Columns 2\n  id Integer\n  name Char(10)\nData\n\nPoint 1 2\nPoint 3 4\nNone\n"
                     "Point 5 oops\nPoint 7 8\n");
  ictest::WriteWhole(folder + "/broken.cvd", "1,\"a\"\n2,\"b\"\n3,\"c\"\n4,\"d\"\n5,\"e\"\n");
  cv::ClearErrors();
  EXPECT_EQ(ictest::RunText("Import \"" + folder + "/broken.cvf\""), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgImportRowsFailed)) << ictest::FirstErrorText();
  char text[512] = "";
  bool counted = false;
  for (int restart = 1; cv::FetchErrorText(restart, text, sizeof text); restart = 0)
    counted = counted || std::string(text).find(": 3 rows") != std::string::npos;
  EXPECT_TRUE(counted) << "the message tells how many rows came in";
  cv::ClearErrors();
  ictest::CloseEverything();
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/broken.tab\""), 1) << ictest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("broken");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(cv::GetTableRowCount(t), 3);
  const auto values = ictest::TableValues("broken", {"id", "name"});
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[2][1], "c");
  const auto objects = ObjectTexts(t);
  EXPECT_EQ(objects[1].rfind("Point 3 4", 0), 0u) << objects[1];
  EXPECT_EQ(objects[2], "");
}

// Statements refused, and the files they leave alone.
TEST_F(ImportStatement, RefusedStatementsChangeNothing) {
  const std::string source = folder + "/p.cvf";
  std::filesystem::copy_file(cvtest::FixturePath("interchange/places.cvf"), source);
  std::filesystem::copy_file(cvtest::FixturePath("interchange/places.cvd"), folder + "/p.cvd");
  ictest::WriteWhole(folder + "/taken.tab", "keep");
  ictest::WriteWhole(folder + "/bad.cvf", "Version 951\nColumns 1\n a Integer\nData\n");
  ictest::WriteWhole(folder + "/bad.cvd", "1\n");
  ictest::WriteWhole(folder + "/badtype.cvf", "Version 300\nColumns 1\n a Blob\nData\n");
  ictest::WriteWhole(folder + "/badtype.cvd", "1\n");
  ictest::WriteWhole(folder + "/d.dxf", "0\nEOF\n");
  struct Case {
    std::string statement;
    unsigned message;
  };
  const Case cases[] = {
      {"Import \"" + source + "\" Into \"" + folder + "/taken.tab\"", 1312},   // exists, no Overwrite
      {"Import \"" + folder + "/nothing.cvf\"", 370},
      {"Import \"\"", 905},
      {"Import \"" + source + "\" Type \"Lotus\"", 610},
      {"Import \"" + source + "\" Into \"" + folder + "/w.tab\" Warnings Off", 1314},
      {"Import \"" + folder + "/bad.cvf\"", 336},
      {"Import \"" + folder + "/badtype.cvf\"", 960},
      {"Import \"" + folder + "/d.dxf\"", cv::kMsgStatementNotAvailable},
      {"Import \"" + source + "\" Type \"GML\" Layer \"x\"", cv::kMsgStatementNotAvailable},
      {"Import \"" + source + "\" Type \"DBF\"", 53004},
      {"Import \"" + source + "\" Type \"PIC\"", 357},
  };
  for (const Case &c : cases) {
    cv::ClearErrors();
    EXPECT_EQ(ictest::RunText(c.statement), 0) << c.statement;
    EXPECT_TRUE(cv::HasError(c.message)) << c.statement << ": " << ictest::FirstErrorText();
  }
  cv::ClearErrors();
  EXPECT_EQ(ictest::ReadWhole(folder + "/taken.tab"), "keep");
  for (const char *left : {"w.tab", "bad.tab", "badtype.tab", "d.tab", "p.tab"})
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + left)) << left;
  // An open table is never imported over, even with Overwrite.
  ASSERT_EQ(ictest::RunText("Import \"" + source + "\""), 1) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::RunText("Import \"" + source + "\" Overwrite"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgImportTargetOpen));
  cv::ClearErrors();
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("p")), 177);
  // Closed, it is replaced with Overwrite.
  ASSERT_EQ(ictest::RunText("Close Table p"), 1);
  ASSERT_EQ(ictest::RunText("Import \"" + source + "\" Into \"" + folder + "/p\" Overwrite"), 1)
      << ictest::FirstErrorText();
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("p")), 177);
}

// A unique clause: the unique columns go to a lookup table that holds each distinct
// combination once, the others to the main table; the view under the target's name shows
// the file's columns in the file's order. Exported again, the header names the lookup
// columns by their 1-based numbers, and the pair imports into the same two tables.
TEST_F(ImportStatement, SplitTablesAndTheirRoundTrip) {
  ictest::WriteWhole(folder + "/towns.cvf",
                     "Version 300\nCharset \"WindowsLatin1\"\nDelimiter \",\"\nUnique 2,3\nIndex 1\n"
                     "CoordSys Earth Projection 1, 104\nColumns 5\n  id Integer\n  county Char(20)\n"
                     "  state Char(2)\n  name Char(30)\n  pop Float\nData\n\n"
                     "Point 1 1\nPoint 2 2\nNone\nPoint 4 4\nPoint 5 5\n");
  ictest::WriteWhole(folder + "/towns.cvd",
                     "1,\"Kent\",\"DE\",\"Dover\",38079.5\n2,\"Kent\",\"DE\",\"Smyrna\",12883\n"
                     "3,\"Kent\",\"MD\",\"Chestertown\",5252.25\n4,\"Sussex\",\"DE\",\"Lewes\",3303\n"
                     "5,\"Kent\",\"DE\",\"Camden\",3464\n");
  cv::InterchangeFile f;
  ASSERT_EQ(cv::ReadInterchangeFile((folder + "/towns.cvf").c_str(), &f), 1);
  f.unique.clear();  // the model: one table of the file's columns
  ASSERT_EQ(ictest::RunText("Import \"" + folder + "/towns.cvf\""), 1) << ictest::FirstErrorText();
  ExpectTableIsFile("towns", f);
  ictest::CloseEverything();
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/towns2.tab\""), 1) << ictest::FirstErrorText();
  const auto lookup = ictest::TableValues("towns2", {"county", "state", "JoinKey"});
  const std::vector<std::vector<std::string>> distinct = {
      {"Kent", "DE", "1"}, {"Kent", "MD", "2"}, {"Sussex", "DE", "3"}};
  EXPECT_EQ(lookup, distinct);
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/towns1.tab\""), 1) << ictest::FirstErrorText();
  const auto main = ictest::TableValues("towns1", {"id", "name", "JoinKey"});
  ASSERT_EQ(main.size(), 5u);
  EXPECT_EQ(main[4], (std::vector<std::string>{"5", "Camden", "1"}));
  EXPECT_EQ(main[3][2], "3");
  ictest::CloseEverything();
  // Round trip of the split table.
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/towns.tab\""), 1) << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Export towns Into \"" + folder + "/again.cvf\""), 1) << ictest::FirstErrorText();
  EXPECT_NE(ictest::ReadWhole(folder + "/again.cvf").find("\nUnique 2,3\n"), std::string::npos)
      << ictest::ReadWhole(folder + "/again.cvf");
  ictest::CloseEverything();
  ASSERT_EQ(ictest::RunText("Import \"" + folder + "/again.cvf\""), 1) << ictest::FirstErrorText();
  ExpectTableIsFile("again", f);
  ictest::CloseEverything();
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/again2.tab\""), 1) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::TableValues("again2", {"county", "state", "JoinKey"}), distinct);
  cv::FreeInterchangeFile(&f);
}

// Texts with quotes, delimiters, backslashes, line breaks (in the object's text) and
// accented letters come in, go out again and come back the same. (A map text's size is
// its box, so the files give its font no point size.)
TEST_F(ImportStatement, TextEscapesSurviveImportAndExport) {
  ictest::WriteWhole(folder + "/texts.cvf",
                     "Version 300\nCharset \"WindowsLatin1\"\nDelimiter \",\"\nCoordSys Earth Projection 1, 104\n"
                     "Columns 2\n  label Char(60)\n  n Float\nData\n\n"
                     "Text \"Line one\\nsays \"\"hi\"\" \\\\ there\"\n  1 2 3 4\n    Font (\"Arial\",0,0,0)\n"
                     "Point 5 6\nText \"Caf\xe9 cr\xe8me\"\n  0 0 1 1\n    Font (\"Courier\",1,0,0)\n");
  ictest::WriteWhole(folder + "/texts.cvd",
                     "\"a \"\"quoted\"\", value\",0.1\n\"back\\slash;semi\",1e-300\n\"Z\xfcrich \xe0 c\xf4t\xe9\",-2.5\n");
  cv::InterchangeFile f;
  ASSERT_EQ(cv::ReadInterchangeFile((folder + "/texts.cvf").c_str(), &f), 1) << ictest::FirstErrorText();
  ASSERT_EQ(f.rows.size(), 3u);
  EXPECT_EQ(f.rows[0][0], "a \"quoted\", value");
  ASSERT_EQ(ictest::RunText("Import \"" + folder + "/texts.cvf\""), 1) << ictest::FirstErrorText();
  ExpectTableIsFile("texts", f);
  const auto objects = ObjectTexts(cv::FindTable("texts"));
  EXPECT_NE(objects[0].find("Line one\\nsays \"\"hi\"\" \\\\ there"), std::string::npos) << objects[0];
  ASSERT_EQ(ictest::RunText("Export texts Into \"" + folder + "/out.cvf\""), 1) << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Import \"" + folder + "/out.cvf\""), 1) << ictest::FirstErrorText();
  ExpectTableIsFile("out", f);
  cv::FreeInterchangeFile(&f);
}

// Reload Symbols reads the symbol set again; Reload Custom Symbols From reads a folder's
// images; a folder that is not there is a failure, and a statement cut short is refused.
TEST_F(ImportStatement, ReloadStatements) {
  EXPECT_EQ(ictest::RunText("Reload Symbols"), 1) << ictest::FirstErrorText();
  cv::ClearErrors();
  EXPECT_EQ(ictest::RunText("Reload Custom Symbols From \"" + folder + "/none\""), 0);
  cv::ClearErrors();
  for (const char *bad : {"Reload", "Reload Custom", "Reload Custom Symbols \"x\"", "Reload Symbols Now"}) {
    EXPECT_EQ(ictest::RunText(bad), 0) << bad;
    EXPECT_FALSE(cv::HasError(cv::kMsgStatementNotAvailable)) << bad;
    cv::ClearErrors();
  }
}

TEST(InterchangeSplitNames, NamesOfTheTwoTables) {
  struct Case {
    const char *base;
    int rename;
    const char *main, *lookup;
  } cases[] = {
      {"towns", 0, "towns1", "towns2"},         {"citylist", 0, "citylis1", "citylis2"},
      {"region01", 0, "region0a", "region0b"},  {"region02", 0, "region0a", "region0b"},
      {"towns", 1, "TOWns1", "TOWns2"},         {"Abcdefghij", 1, "ABCdefghi1", "ABCdefghi2"},
  };
  for (const Case &c : cases) {
    char a[32], b[32];
    cv::InterchangeSplitNames(c.base, c.rename, a, b, sizeof a);
    EXPECT_STREQ(a, c.main) << c.base;
    EXPECT_STREQ(b, c.lookup) << c.base;
  }
}

}  // namespace
