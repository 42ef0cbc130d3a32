// The Import statement through the interpreter: every fixture interchange pair becomes a
// native table whose rows and objects agree with the independent reader's rows
// (expected/*.csv), whose objects keep their kind and styles (each row's object written
// as text is the file's own clause), and which read the same after closing and opening
// again; a damaged object part way is a failure that says how many rows were read before
// it and leaves no table; split tables (a unique clause) with their view; Export and Import
// round trips of native tables, split tables included; dBASE export; refused statements
// that change no file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "interchange/interchange_file.h"
#include "interchange/interchange_import.h"
#include "foundation/message_ids.h"
#include "interchange_support.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "objects/object_record.h"
#include "tables/rows/object_store.h"
#include "interchange/object_text.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "foundation/value.h"
#include "app/app.h"
#include "dialogs/dialog_runner.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "settings/preferences.h"
#include "dialogs/progress_meter.h"
#include "tables/table_versions.h"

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

// What a folder holds, file by file.
std::map<std::string, std::string> FolderBytes(const std::string &folder) {
  std::map<std::string, std::string> out;
  for (const auto &e : std::filesystem::directory_iterator(folder))
    if (e.is_regular_file()) out[e.path().filename().string()] = ictest::ReadWhole(e.path().string());
  return out;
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

// A damaged object clause part way: the statement fails saying how many rows it read
// before the damage, and leaves no table behind (no file of it, nothing open), split or not.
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
    counted = counted || std::string(text).find("after 3 rows") != std::string::npos;
  EXPECT_TRUE(counted) << "the message tells how many rows were read";
  cv::ClearErrors();
  EXPECT_EQ(cv::FindTable("broken"), nullptr);
  EXPECT_EQ(FolderBytes(folder).count("broken.tab"), 0u);
  EXPECT_EQ(FolderBytes(folder).count("broken.dat"), 0u);
  EXPECT_EQ(FolderBytes(folder).count("broken.map"), 0u);
  ictest::CloseEverything();
  // A split pair (a unique clause) damaged part way leaves none of its three tables.
  const std::map<std::string, std::string> before = FolderBytes(folder);
  ictest::WriteWhole(folder + "/splitbroken.cvf",
                     "Version 300\nCharset \"WindowsLatin1\"\nDelimiter \",\"\nUnique 2\nCoordSys Earth Projection 1, 104\n"
                     "Columns 2\n  id Integer\n  name Char(10)\nData\n\nPoint 1 2\nPoint 3 4\nPoint 5 oops\n");
  ictest::WriteWhole(folder + "/splitbroken.cvd", "1,\"a\"\n2,\"a\"\n3,\"c\"\n");
  EXPECT_EQ(ictest::RunText("Import \"" + folder + "/splitbroken.cvf\""), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgImportRowsFailed)) << ictest::FirstErrorText();
  cv::ClearErrors();
  std::map<std::string, std::string> after = FolderBytes(folder);
  after.erase("splitbroken.cvf");
  after.erase("splitbroken.cvd");
  EXPECT_TRUE(after == before) << "a damaged split pair left files behind";
  EXPECT_EQ(cv::FindTable("splitbroken"), nullptr);
}

// The same damaged pair imported with Overwrite over a table: the import fails, and the
// table it was to replace is there as it was, every row (it was replaced by the rows
// before the damage, the others lost). A good pair still replaces it.
TEST_F(ImportStatement, ADamagedPairDoesNotReplaceTheTableItWasToReplace) {
  const std::string head = "Version 300\nCharset \"WindowsLatin1\"\nDelimiter \",\"\nCoordSys Earth Projection 1, 104\n"
                           "Columns 2\n  id Integer\n  name Char(10)\nData\n\n";
  ictest::WriteWhole(folder + "/good.cvf", head + "Point 1 2\nPoint 3 4\nPoint 5 6\nPoint 7 8\n");
  ictest::WriteWhole(folder + "/good.cvd", "1,\"a\"\n2,\"b\"\n3,\"c\"\n4,\"d\"\n");
  ictest::WriteWhole(folder + "/broken.cvf", head + "Point 1 2\nPoint 5 oops\nPoint 7 8\n");
  ictest::WriteWhole(folder + "/broken.cvd", "10,\"x\"\n20,\"y\"\n30,\"z\"\n");
  const std::string target = " Into \"" + folder + "/kept.tab\" Overwrite";
  ASSERT_EQ(ictest::RunText("Import \"" + folder + "/good.cvf\"" + target), 1) << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Close Table kept"), 1);
  cv::ClearErrors();
  EXPECT_EQ(ictest::RunText("Import \"" + folder + "/broken.cvf\"" + target), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgImportReplacedKept)) << ictest::FirstErrorText();
  EXPECT_TRUE(cv::HasError(cv::kMsgObjectTextSyntax)) << "the damage itself is told as well";
  cv::ClearErrors();
  EXPECT_EQ(cv::FindTable("kept"), nullptr);
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/kept.tab\""), 1) << ictest::FirstErrorText();
  const auto values = ictest::TableValues("kept", {"id", "name"});
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0][0], "1");
  EXPECT_EQ(values[3][1], "d");
  EXPECT_EQ(ObjectTexts(cv::FindTable("kept"))[3].rfind("Point 7 8", 0), 0u);
  ictest::CloseEverything();
  cv::ClearErrors();
  ictest::WriteWhole(folder + "/broken.cvf", head + "Point 1 2\nPoint 5 6\nPoint 7 8\n");
  ASSERT_EQ(ictest::RunText("Import \"" + folder + "/broken.cvf\"" + target), 1) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::TableValues("kept", {"id"}).size(), 3u);
}

// Decimal columns whose decimals leave no place for the digit before the point: the
// import makes a table that opens again, its values whole (it made one that could not
// be opened, and stopped with no rows).
TEST_F(ImportStatement, DecimalsToTheColumnsEdgeImportWhole) {
  ictest::WriteWhole(folder + "/narrow.cvf",
                     "Version 300\nCharset \"WindowsLatin1\"\nDelimiter \",\"\nCoordSys Earth Projection 1, 104\n"
                     "Columns 4\n  r Decimal(5,4)\n  s Decimal(3,3)\n  t Decimal(1,1)\n  u Decimal(6,4)\nData\n\n"
                     "Point 1 2\nNone\n");
  ictest::WriteWhole(folder + "/narrow.cvd", "0.1234,.125,0,-0.125\n-.123,-0.5,,1.5\n");
  cv::ClearErrors();
  ASSERT_EQ(ictest::RunText("Import \"" + folder + "/narrow.cvf\""), 1) << ictest::FirstErrorText();
  ictest::CloseEverything();
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/narrow.tab\""), 1) << ictest::FirstErrorText();
  const auto values = ictest::TableValues("narrow", {"r", "s", "t", "u"});
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0], (std::vector<std::string>{"0.1234", "0.125", "0", "-0.125"}));
  EXPECT_EQ(values[1], (std::vector<std::string>{"-0.123", "-0.5", "0", "1.5"}));
  // The column that holds its decimals stays Decimal.
  EXPECT_EQ(ictest::EvalValue("ColumnInfo(narrow, \"u\", 3) + \" \" + ColumnInfo(narrow, \"r\", 3)"), "2 8");
}

// Style clauses whose quoted names hold a ")" (a font "Wing (dings)", a symbol file
// "pin (red).bmp") are read whole: the import stopped at the first of them, calling the
// clause a syntax error.
TEST_F(ImportStatement, StyleNamesWithParenthesesImport) {
  const std::string objects =
      "Point 1 2\n    Symbol (35,255,12,\"Wing (dings)\",1,0)\n"
      "Point 3 4\n    Symbol (\"pin (red).bmp\",0,24,0)\n"
      "Text\n    \"label\"\n    0 0 1 1\n    Font (\"Arial (W1)\",1,0,0)\n";
  ictest::WriteWhole(folder + "/named.cvf",
                     "Version 300\nCharset \"WindowsLatin1\"\nDelimiter \",\"\nCoordSys Earth Projection 1, 104\n"
                     "Columns 1\n  id Integer\nData\n\n" + objects);
  ictest::WriteWhole(folder + "/named.cvd", "1\n2\n3\n");
  cv::ClearErrors();
  ASSERT_EQ(ictest::RunText("Import \"" + folder + "/named.cvf\""), 1) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::EvalValue("TableInfo(named, 8)"), "3");
  ASSERT_EQ(ictest::RunText("Fetch First From named"), 1);
  EXPECT_EQ(ictest::EvalValue("StyleAttr(ObjectInfo(named.obj, 2), 5)"), "Wing (dings)");
  ASSERT_EQ(ictest::RunText("Fetch Rec 3 From named"), 1);
  EXPECT_EQ(ictest::EvalValue("StyleAttr(ObjectInfo(named.obj, 2), 1)"), "Arial (W1)");
  // Exported again, every clause is the file's own.
  ASSERT_EQ(ictest::RunText("Export named Into \"" + folder + "/back.cvf\" Type \"CVF\""), 1)
      << ictest::FirstErrorText();
  EXPECT_NE(ictest::ReadWhole(folder + "/back.cvf").find(objects), std::string::npos)
      << ictest::ReadWhole(folder + "/back.cvf");
}

// Two files that do not pair up (one cut short at a line's end, or left empty) are taken
// in whole, and the import says how many rows lack their values or their object. An
// object with a node outside the bounds the CoordSys line gives (which the grid would
// hold on its edge, elsewhere) leaves its row without it, and the import says how many;
// nodes on the bounds' edge stand where they are.
TEST_F(ImportStatement, FilesThatDoNotPairUpAreTold) {
  const std::string earth = "CoordSys Earth Projection 1, 104\n";
  const std::string bounded = "CoordSys Earth Projection 1, 104 Bounds (-10, -10) (10, 10)\n";
  const std::string header = "Version 300\nCharset \"WindowsLatin1\"\nDelimiter \",\"\n";
  const std::string columns = "Columns 2\n  id Integer\n  name Char(10)\nData\n\n";
  struct Case {
    const char *name;
    std::string objects, lines;
    unsigned warning;  // 0 none
    const char *count;
    int rows;
    const std::string *coordsys = nullptr;  // the Earth without bounds of its own when null
    int withObjects = -1;                   // rows with an object, when counted
  };
  const Case cases[] = {
      {"paired", "Point 1 2\nNone\nPoint 5 6\n", "1,\"a\"\n2,\"b\"\n3,\"c\"\n", 0, "", 3},
      {"datacut", "Point 1 2\nNone\nPoint 5 6\nPoint 7 8\n", "1,\"a\"\n", cv::kMsgInterchangeRowsShort, "3", 4},
      {"headercut", "Point 1 2\n", "1,\"a\"\n2,\"b\"\n3,\"c\"\n", cv::kMsgInterchangeObjectsShort, "2", 3},
      // A data file emptied (a copy that wrote nothing): every object lacks its values.
      {"dataempty", "Point 1 2\nPoint 5 6\n", "", cv::kMsgInterchangeRowsShort, "2", 2},
      {"outside", "Point 5 5\nPoint 20 -3\nLine 0 0 50 50\nPline 2\n1 1\n2 -10.5\n", "1,\"a\"\n2,\"b\"\n3,\"c\"\n4,\"d\"\n",
       cv::kMsgInterchangeObjectsBeyondBounds, "3", 4, &bounded, 1},
      {"onedge", "Point 10 10\nRegion 1\n  4\n-10 -10\n10 -10\n10 10\n-10 -10\n", "1,\"a\"\n2,\"b\"\n", 0, "", 2,
       &bounded, 2},
  };
  for (const Case &c : cases) {
    ictest::WriteWhole(folder + "/" + c.name + ".cvf", header + (c.coordsys ? *c.coordsys : earth) + columns + c.objects);
    ictest::WriteWhole(folder + "/" + c.name + ".cvd", c.lines);
    cv::ClearErrors();
    ASSERT_EQ(ictest::RunText("Import \"" + folder + "/" + c.name + ".cvf\""), 1) << c.name << ": " << ictest::FirstErrorText();
    const auto posted = cvtest::PostedErrors();
    if (c.warning) {
      ASSERT_EQ(posted.size(), 1u) << c.name;
      EXPECT_EQ(posted[0].id, c.warning) << c.name;
      EXPECT_EQ(posted[0].arg2, c.count) << c.name;
      EXPECT_TRUE(cv::OnlyWarningsPosted()) << c.name;
    } else {
      EXPECT_TRUE(posted.empty()) << c.name << ": " << ictest::FirstErrorText();
    }
    cv::TableRecord *t = cv::FindTable(c.name);
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(cv::GetTableRowCount(t), c.rows) << c.name;
    if (c.withObjects < 0) continue;
    ASSERT_EQ(ictest::RunText(std::string("Select * From ") + c.name + " Where Obj Into q NoSelect"), 1);
    EXPECT_EQ(ictest::EvalValue("TableInfo(q, 8)"), std::to_string(c.withObjects)) << c.name;
  }
}

// The rows are read under the progress meter, a slice at a time: a damaged clause far
// into the file (many slices in) says how many rows came before it and leaves no table; Cancel
// before the reading reaches the damage leaves nothing behind and says cancelled.
TEST_F(ImportStatement, TheRowsAreReadUnderTheMeter) {
  std::string cvf = "Version 300\nCharset \"WindowsLatin1\"\nDelimiter \",\"\nCoordSys Earth Projection 1, 104\n"
                    "Columns 2\n  id Integer\n  name Char(10)\nData\n\n";
  std::string cvd;
  for (int i = 1; i <= 2000; ++i) {
    cvf += i == 1900 ? std::string("Point 5 oops\n") : "Point " + std::to_string(i % 170) + " 1\n";
    cvd += std::to_string(i) + ",\"n" + std::to_string(i) + "\"\n";
  }
  ictest::WriteWhole(folder + "/far.cvf", cvf);
  ictest::WriteWhole(folder + "/far.cvd", cvd);
  const std::string target = folder + "/far.tab";
  cv::PushScriptedDialog({cv::kProgressDialogId, {cv::FwIdle(2), cv::FwPress(2)}});
  cv::ClearErrors();
  EXPECT_EQ(ictest::RunText("Import \"" + folder + "/far.cvf\""), 0);
  cv::ClearScriptedDialogs();
  EXPECT_TRUE(cv::HasError(cv::kMsgOperationCancelled)) << ictest::FirstErrorText();
  EXPECT_FALSE(cv::HasError(cv::kMsgImportRowsFailed));
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(cv::FindTable("far"), nullptr);

  cv::ClearErrors();
  EXPECT_EQ(ictest::RunText("Import \"" + folder + "/far.cvf\""), 0);
  char text[512] = "";
  bool counted = false;
  for (int restart = 1; cv::FetchErrorText(restart, text, sizeof text); restart = 0)
    counted = counted || std::string(text).find("after 1899 rows") != std::string::npos;
  EXPECT_TRUE(counted) << ictest::FirstErrorText();
  cv::ClearErrors();
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(cv::FindTable("far"), nullptr);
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
      {"Import \"" + folder + "/d.dxf\"", 563},  // a drawing without entities
      {"Import \"" + source + "\" Type \"GML\" Layer \"x\"", 53010},  // not a GML file
      {"Import \"" + source + "\" Type \"IMG\"", 53025},  // no records fit in it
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

// A split pair imported with Overwrite replaces the tables under the target's names as
// one: a plain table there before (with its objects) gives way to the view and its two
// tables, none of its files left; a pair damaged part way leaves every old file as it was,
// byte for byte, and no working file; a good one replaces all three, and this run then
// reads the new rows.
TEST_F(ImportStatement, ASplitPairReplacesItsTablesAsOne) {
  const std::string head = "Version 300\nCharset \"WindowsLatin1\"\nDelimiter \",\"\nUnique 2\nIndex 1\n"
                           "CoordSys Earth Projection 1, 104\nColumns 3\n  id Integer\n  county Char(10)\n"
                           "  name Char(10)\nData\n\n";
  const std::string plain = "Version 300\nCharset \"WindowsLatin1\"\nDelimiter \",\"\n"
                            "CoordSys Earth Projection 1, 104\nColumns 1\n  id Integer\nData\n\nPoint 1 1\n";
  ictest::WriteWhole(folder + "/plain.cvf", plain);
  ictest::WriteWhole(folder + "/plain.cvd", "7\n");
  ictest::WriteWhole(folder + "/a.cvf", head + "Point 1 1\nPoint 2 2\n");
  ictest::WriteWhole(folder + "/a.cvd", "1,\"Kent\",\"Dover\"\n2,\"Sussex\",\"Lewes\"\n");
  ictest::WriteWhole(folder + "/b.cvf", head + "Point 1 1\nPoint 2 2\nPoint 3 3\n");
  ictest::WriteWhole(folder + "/b.cvd", "4,\"Kent\",\"Smyrna\"\n5,\"Kent\",\"Camden\"\n6,\"Bay\",\"Milford\"\n");
  ictest::WriteWhole(folder + "/broken.cvf", head + "Point 1 1\nPoint 2 oops\n");
  ictest::WriteWhole(folder + "/broken.cvd", "8,\"Bay\",\"x\"\n9,\"Bay\",\"y\"\n");
  const std::string into = "\" Into \"" + folder + "/t.tab\" Overwrite";
  ASSERT_EQ(ictest::RunText("Import \"" + folder + "/plain.cvf" + into), 1) << ictest::FirstErrorText();
  ictest::CloseEverything();
  ASSERT_TRUE(std::filesystem::exists(folder + "/t.map"));
  ASSERT_EQ(ictest::RunText("Import \"" + folder + "/a.cvf" + into), 1) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::TableValues("t", {"id", "county", "name"}),
            (std::vector<std::vector<std::string>>{{"1", "Kent", "Dover"}, {"2", "Sussex", "Lewes"}}));
  ictest::CloseEverything();
  for (const char *gone : {"t.dat", "t.map", "t.id", "t.ind"})
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + gone)) << gone << " of the plain table stayed";
  const auto before = FolderBytes(folder);
  cv::ClearErrors();
  EXPECT_EQ(ictest::RunText("Import \"" + folder + "/broken.cvf" + into), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgImportReplacedKept)) << ictest::FirstErrorText();
  cv::ClearErrors();
  ictest::CloseEverything();
  EXPECT_TRUE(FolderBytes(folder) == before) << "a damaged pair changed the tables it was to replace";
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/t.tab\""), 1) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::EvalValue("TableInfo(t, 8)"), "2");
  ictest::CloseEverything();
  ASSERT_EQ(ictest::RunText("Import \"" + folder + "/b.cvf" + into), 1) << ictest::FirstErrorText();
  // The indexes the pair asks for came with the tables (the view's open finds them all).
  EXPECT_EQ(cv::GetLastErrorCode(), 0) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::TableValues("t", {"id", "county", "name"}),
            (std::vector<std::vector<std::string>>{{"4", "Kent", "Smyrna"}, {"5", "Kent", "Camden"}, {"6", "Bay", "Milford"}}));
  ictest::CloseEverything();
  for (const auto &[name, bytes] : FolderBytes(folder))
    EXPECT_EQ(name.find(".~cv"), std::string::npos) << name << " stayed";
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

// The files a table at a .tab path has on disk (extension by extension).
std::vector<std::string> TableFilesAt(const std::string &tab) {
  std::vector<std::string> found;
  const std::string stem = tab.substr(0, tab.size() - 4);
  for (const char *ext : {".tab", ".dat", ".map", ".id", ".ind"})
    if (std::filesystem::exists(stem + ext)) found.push_back(ext);
  return found;
}

// A pair of n point rows (id, name), made to measure.
void WritePointPair(const std::string &stem, int n, const std::string &header = "CoordSys Earth Projection 1, 104\n") {
  std::string cvf = "Version 300\nCharset \"WindowsLatin1\"\nDelimiter \",\"\n" + header +
                    "Columns 2\n  id Integer\n  name Char(10)\nData\n\n";
  std::string cvd;
  for (int i = 1; i <= n; ++i) {
    cvf += "Point " + std::to_string(i % 170) + " " + std::to_string(i % 80) + "\n";
    cvd += std::to_string(i) + ",\"n" + std::to_string(i) + "\"\n";
  }
  ictest::WriteWhole(stem + ".cvf", cvf);
  ictest::WriteWhole(stem + ".cvd", cvd);
}

struct BoxTexts {
  std::vector<std::string> texts;
  static void Sink(const char *, const char *text, void *context) {
    static_cast<BoxTexts *>(context)->texts.push_back(text ? text : "");
  }
};

// Without the data file the user is asked first (with its one-column exception): OK
// imports the objects with empty values, Cancel or no answer at all writes nothing.
TEST_F(ImportStatement, AMissingDataFileIsAskedAbout) {
  struct Case {
    const char *name;
    const char *columns;  // the header's column lines
    int answer;           // scripted answer, 0 for none
    int asked, imported;
  } cases[] = {
      {"noanswer", "Columns 2\n  id Integer\n  name Char(10)\n", 0, 1, 0},
      {"cancelled", "Columns 2\n  id Integer\n  name Char(10)\n", cv::kFwCancel, 1, 0},
      {"accepted", "Columns 2\n  id Integer\n  name Char(10)\n", cv::kFwOk, 1, 1},
      {"onecolumn", "Columns 1\n  name Char(10)\n", 0, 0, 1},
      {"onlyid", "Columns 1\n  ID Integer\n", 0, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stem = folder + "/" + c.name;
    ictest::WriteWhole(stem + ".cvf", std::string("Version 300\nCoordSys Earth Projection 1, 104\n") + c.columns +
                                          "Data\n\nPoint 1 2\nLine 0 0 3 4\nNone\n");
    BoxTexts boxes;
    cv::SetMessageSink(BoxTexts::Sink, &boxes);
    cv::ClearScriptedAnswers();
    if (c.answer) cv::PushScriptedAnswer(c.answer);
    cv::ClearErrors();
    const int result = ictest::RunText("Import \"" + stem + ".cvf\"");
    cv::SetMessageSink(nullptr, nullptr);
    cv::ClearScriptedAnswers();
    bool asked = false;
    for (const std::string &t : boxes.texts) asked = asked || t.find(std::string(c.name) + ".cvd") != std::string::npos;
    EXPECT_EQ(asked, c.asked != 0);
    EXPECT_EQ(result, c.imported) << ictest::FirstErrorText();
    if (!c.imported) {
      EXPECT_TRUE(cv::HasError(cv::kMsgOperationCancelled));
      EXPECT_TRUE(TableFilesAt(stem + ".tab").empty());
      continue;
    }
    cv::TableRecord *t = cv::FindTable(c.name);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(cv::GetTableRowCount(t), 3);
    const auto objects = ObjectTexts(t);
    EXPECT_EQ(objects[0].rfind("Point 1 2", 0), 0u) << objects[0];
    EXPECT_EQ(objects[1].rfind("Line 0 0 3 4", 0), 0u) << objects[1];
    EXPECT_EQ(objects[2], "");
    const auto values = ictest::TableValues(c.name, {"name"});
    for (const auto &row : values) EXPECT_EQ(row[0], "");
    ictest::CloseEverything();
  }
}

// The preferences' saved table system is the system of a file without a CoordSys
// clause; a saved clause that does not read gives Longitude/Latitude and no message.
TEST_F(ImportStatement, WithoutACoordSysClauseThePreferredSystemIsTaken) {
  if (!cv::GetPreferenceRecord()) {
    ASSERT_EQ(cv::AllocPreferences(), 1);
  }
  char saved[300] = {};
  ASSERT_EQ(cv::GetPreference(saved, cv::kPrefMap, 450, 300), 1);
  struct Case {
    const char *name, *preferred, *expected;
    const char *point;  // one inside the system's bounds
  } cases[] = {
      {"utm", "CoordSys Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0",
       "CoordSys Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0", "500000 4000000"},
      {"nonsense", "CoordSys Nowhere At All", "CoordSys Earth Projection 1, 0", "5 40"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    char clause[300] = {};
    cv::strcpyn(clause, c.preferred, sizeof clause);
    ASSERT_EQ(cv::SetPreference(clause, cv::kPrefMap, 450, 300), 1);
    const std::string stem = folder + "/" + c.name;
    ictest::WriteWhole(stem + ".cvf", std::string("Version 300\nColumns 1\n  id Integer\nData\n\nPoint ") + c.point + "\n");
    ictest::WriteWhole(stem + ".cvd", "7\n");
    cv::ClearErrors();
    const int result = ictest::RunText("Import \"" + stem + ".cvf\"");
    EXPECT_EQ(result, 1) << ictest::FirstErrorText();
    EXPECT_EQ(cv::GetErrorCode(), 0) << ictest::FirstErrorText();
    cv::TableRecord *t = cv::FindTable(c.name);
    ASSERT_NE(t, nullptr);
    cv::CoordSys cs{};
    ASSERT_TRUE(cv::GetTableCoordSys(t, &cs));
    char text[400];
    cv::CoordSysToText(&cs, text, sizeof text, 0);
    EXPECT_STREQ(text, c.expected);
    if (std::string(c.name) == "utm") {
      const auto objects = ObjectTexts(t);
      EXPECT_EQ(objects[0].rfind("Point 500000 4000000", 0), 0u) << objects[0];
    }
    ictest::CloseEverything();
  }
  ASSERT_EQ(cv::SetPreference(saved, cv::kPrefMap, 450, 300), 1);
}

// The import log beside the source when the preferences ask for it, and none otherwise.
TEST_F(ImportStatement, TheImportLogFollowsThePreference) {
  if (!cv::GetPreferenceRecord()) {
    ASSERT_EQ(cv::AllocPreferences(), 1);
  }
  std::uint16_t before = 0;
  ASSERT_EQ(cv::GetPreference(&before, cv::kPrefGeneral, cv::kPrefImportLog, 2), 1);
  for (std::uint16_t wanted : {std::uint16_t{1}, std::uint16_t{0}}) {
    SCOPED_TRACE(wanted);
    ASSERT_EQ(cv::SetPreference(&wanted, cv::kPrefGeneral, cv::kPrefImportLog, 2), 1);
    const std::string stem = folder + "/logged" + std::to_string(wanted);
    std::filesystem::copy_file(cvtest::FixturePath("interchange/places.cvf"), stem + ".cvf");
    std::filesystem::copy_file(cvtest::FixturePath("interchange/places.cvd"), stem + ".cvd");
    ASSERT_EQ(ictest::RunText("Import \"" + stem + ".cvf\""), 1) << ictest::FirstErrorText();
    EXPECT_EQ(std::filesystem::exists(stem + ".RPT"), wanted != 0);
    if (wanted) {
      const std::string log = ictest::ReadWhole(stem + ".RPT");
      EXPECT_NE(log.find("CVF/CVD interchange"), std::string::npos) << log;
      EXPECT_NE(log.find("Started: "), std::string::npos) << log;
      EXPECT_NE(log.find("Ended: "), std::string::npos) << log;
      EXPECT_NE(log.find("Rows imported: 177\n"), std::string::npos) << log;
    }
    ictest::CloseEverything();
  }
  ASSERT_EQ(cv::SetPreference(&before, cv::kPrefGeneral, cv::kPrefImportLog, 2), 1);
}

// Cancel in the progress meter part way through the rows: the import fails, no new
// table stays, and a table it was to overwrite is back as it was. Export cancelled the
// same way writes nothing over the target.
TEST_F(ImportStatement, CancelLeavesNoHalfTable) {
  WritePointPair(folder + "/many", 2000);
  const std::string target = folder + "/many.tab";
  // A fresh target, then one an Overwrite would replace.
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing);
    if (existing) {
      WritePointPair(folder + "/few", 5);
      ASSERT_EQ(ictest::RunText("Import \"" + folder + "/few.cvf\" Into \"" + target + "\""), 1)
          << ictest::FirstErrorText();
      ictest::CloseEverything();
    }
    const std::vector<std::string> filesBefore = TableFilesAt(target);
    const std::string dataBefore = existing ? ictest::ReadWhole(folder + "/many.dat") : "";
    cv::PushScriptedDialog({cv::kProgressDialogId, {cv::FwIdle(2), cv::FwPress(2)}});
    cv::ClearErrors();
    EXPECT_EQ(ictest::RunText("Import \"" + folder + "/many.cvf\"" + (existing ? " Overwrite" : "")), 0);
    cv::ClearScriptedDialogs();
    EXPECT_TRUE(cv::HasError(cv::kMsgOperationCancelled)) << ictest::FirstErrorText();
    cv::ClearErrors();
    EXPECT_EQ(cv::FindTable("many"), nullptr);
    EXPECT_EQ(TableFilesAt(target), filesBefore);
    if (existing) {
      EXPECT_EQ(ictest::ReadWhole(folder + "/many.dat"), dataBefore);
      ASSERT_EQ(ictest::RunText("Open Table \"" + target + "\""), 1) << ictest::FirstErrorText();
      EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("many")), 5);
    }
    for (const auto &entry : std::filesystem::directory_iterator(folder))
      EXPECT_EQ(entry.path().string().find(".replaced"), std::string::npos) << entry.path();
  }
  // Without Cancel the same import goes through.
  ictest::CloseEverything();
  ASSERT_EQ(ictest::RunText("Import \"" + folder + "/many.cvf\" Overwrite"), 1) << ictest::FirstErrorText();
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("many")), 2000);
  // Export cancelled part way leaves the file it was to replace.
  ictest::WriteWhole(folder + "/out.cvf", "keep");
  for (const char *target : {"out.cvf", "out.txt"}) {
    SCOPED_TRACE(target);
    ictest::WriteWhole(folder + "/" + target, "keep");
    cv::PushScriptedDialog({cv::kProgressDialogId, {cv::FwIdle(2), cv::FwPress(2)}});
    cv::ClearErrors();
    EXPECT_EQ(ictest::RunText(std::string("Export many Into \"") + folder + "/" + target + "\" Overwrite"), 0);
    cv::ClearScriptedDialogs();
    EXPECT_TRUE(cv::HasError(cv::kMsgOperationCancelled)) << ictest::FirstErrorText();
    EXPECT_EQ(ictest::ReadWhole(folder + "/" + target), "keep");
  }
  EXPECT_FALSE(std::filesystem::exists(folder + "/out.cvd"));
}

// The new table's versions rise to what its objects need (multipoints and collections,
// pens in points), and the definition on disk says so.
TEST_F(ImportStatement, VersionsRiseWithTheObjects) {
  struct Case {
    const char *file;
    int edit;  // the edit version at least
  } cases[] = {{"shapes/shapes.cvf", 650}, {"interchange/places.cvf", 300}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string name = std::filesystem::path(c.file).stem().string();
    ASSERT_EQ(ictest::RunText("Import \"" + cvtest::FixturePath(c.file) + "\" Into \"" + folder + "/" + name + ".tab\""), 1)
        << ictest::FirstErrorText();
    ictest::CloseEverything();
    ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/" + name + ".tab\""), 1) << ictest::FirstErrorText();
    cv::TableRecord *t = cv::FindTable(name.c_str());
    ASSERT_NE(t, nullptr);
    EXPECT_GE(cv::GetTableEditVersion(t), c.edit);
    ictest::CloseEverything();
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

namespace {

// An object clause without nodes (written by other programs for an empty geometry) is a
// row without an object: the import goes on with the rows after it, and none is lost.
class EmptyObjects : public ::testing::Test {
 protected:
  void SetUp() override { folder = ictest::FreshFolder("import-empty"); }
  void TearDown() override {
    ictest::CloseEverything();
    cv::ClearErrors();
  }
  // Imports NAME.cvf of the folder; the names and the object texts of its rows.
  void Import(const std::string &name, std::vector<std::string> *names, std::vector<std::string> *objects) {
    cv::ClearErrors();
    ASSERT_EQ(ictest::RunText("Import \"" + folder + "/" + name + ".cvf\" Into \"" + folder + "/" + name +
                              ".tab\""),
              1)
        << name << ": " << ictest::FirstErrorText();
    cv::TableRecord *t = cv::FindTable(name.c_str());
    ASSERT_NE(t, nullptr) << name;
    for (const auto &row : ictest::TableValues(name, {"name"})) names->push_back(row[0]);
    *objects = ObjectTexts(t);
  }
  std::string folder;
};

}  // namespace

TEST_F(EmptyObjects, GdalsPairWithEmptyGeometriesImportsWhole) {
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/ogr_empty/";
  for (const char *ext : {".cvf", ".cvd"})
    ictest::WriteWhole(folder + "/empties" + ext, ictest::ReadWhole(data + "empties" + ext));
  std::vector<std::string> names, objects;
  Import("empties", &names, &objects);
  EXPECT_EQ(names, (std::vector<std::string>{"first", "no nodes", "empty ring", "last"}));
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(objects[0].rfind("Point 1 2", 0), 0u) << objects[0];
  EXPECT_EQ(objects[1], "");
  EXPECT_EQ(objects[2].rfind("Region", 0), 0u) << "[" << objects[2] << "]";
  EXPECT_EQ(objects[3].rfind("Point 3 4", 0), 0u) << objects[3];
}

TEST_F(EmptyObjects, EveryKindWithoutNodesLeavesItsRowWithoutObject) {
  const char *clauses[] = {"Pline 0", "Region 0", "Region 1\n  0", "Multipoint 0", "Pline Multiple 1\n  0",
                           "Collection 1\nPline 0"};
  int n = 0;
  for (const char *clause : clauses) {
    const std::string name = "e" + std::to_string(++n);
    ictest::WriteWhole(folder + "/" + name + ".cvf",
                       "Version 300\nCharset \"Neutral\"\nDelimiter \",\"\nCoordSys Earth Projection 1, 104\n"
                       "Columns 1\n  name Char(10)\nData\n\n" + std::string(clause) + "\nPoint 3 4\n");
    ictest::WriteWhole(folder + "/" + name + ".cvd", "\"empty\"\n\"point\"\n");
    std::vector<std::string> names, objects;
    Import(name, &names, &objects);
    EXPECT_EQ(names, (std::vector<std::string>{"empty", "point"})) << clause;
    ASSERT_EQ(objects.size(), 2u) << clause;
    EXPECT_EQ(objects[0], "") << clause;
    EXPECT_EQ(objects[1].rfind("Point 3 4", 0), 0u) << clause << ": " << objects[1];
  }
}

// GDAL writes web maps' Mercator with datum number 157 (data/ogr_webmerc, made by
// scripts/make_web_mercator_pair.sh): the pair imports in the system our own clause
// names it by, each point back at the longitude and latitude it was projected from.
TEST_F(ImportStatement, GdalsWebMercatorPairImportsInItsSystem) {
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/ogr_webmerc/";
  for (const char *ext : {".cvf", ".cvd"})
    ictest::WriteWhole(folder + "/points" + ext, ictest::ReadWhole(data + "points" + ext));
  cv::ClearErrors();
  ASSERT_EQ(ictest::RunText("Import \"" + folder + "/points.cvf\" Into \"" + folder + "/points.tab\""), 1)
      << ictest::FirstErrorText();
  EXPECT_EQ(ictest::EvalValue("TableInfo(points, 37)"), "CoordSys Earth Projection 10, 999, 54, 0, 0, 0, \"m\", 0");
  ASSERT_EQ(ictest::RunText("Set CoordSys Earth Projection 1, 104"), 1);
  const auto names = ictest::TableValues("points", {"name"});
  ASSERT_EQ(names.size(), 6u);
  for (std::size_t r = 0; r < names.size(); ++r) {
    double lon = 0, lat = 0;
    ASSERT_EQ(std::sscanf(names[r][0].c_str(), "%lf %lf", &lon, &lat), 2) << names[r][0];
    ASSERT_EQ(ictest::RunText("Fetch Rec " + std::to_string(r + 1) + " From points"), 1);
    EXPECT_NEAR(std::stod(ictest::EvalValue("Format$(CentroidX(points.obj), \"#.#########\")")), lon, 1e-7)
        << names[r][0];
    EXPECT_NEAR(std::stod(ictest::EvalValue("Format$(CentroidY(points.obj), \"#.#########\")")), lat, 1e-7)
        << names[r][0];
  }
  // The number is taken wherever a CoordSys clause is, for that projection only.
  EXPECT_EQ(ictest::RunText("Set CoordSys Earth Projection 10, 157, \"m\", 0"), 1) << ictest::FirstErrorText();
  cv::ClearErrors();
  EXPECT_EQ(ictest::RunText("Set CoordSys Earth Projection 8, 157, \"m\", 3, 0, 0.9996, 500000, 0"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgInvalidDatum)) << ictest::FirstErrorText();
  cv::ClearErrors();
  ictest::RunText("Set CoordSys Earth Projection 1, 104");
}
