// Opening and closing tables: every fixture table opened by the Open Table statement
// agrees with what the independent library read from it (row count, extent, columns);
// names, aliases, hidden and read-only opens, the registry's bookkeeping, and failed opens
// that leave nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "tables/rows/object_store.h"
#include "foundation/message_ids.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "tables/definition/table_definition.h"
#include "tables/sources/table_source.h"
#include "tables/table_versions.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {

namespace fs = std::filesystem;
using cvtest::CloseEverything;
using cvtest::RunText;

// What one column of an opened table must report. Entries are matched with the table's columns by
// index, so their order in a list is the table's column order.
struct ExpectedColumn {
  const char *name;
  unsigned type;
  int width;  // the width a column of the type shows
  int decimals;
};

// The path is relative to the fixture folder and has no extension, because the test appends .tab.
// The name serves twice: as the name the open must give the table, and as the stem of the expected
// .info and .csv files.
struct FixtureTable {
  const char *path;
  const char *name;
  std::vector<ExpectedColumn> columns;
};

// The column types the fixtures' README gives; names are checked against the expected
// CSV headers as well.
const std::vector<FixtureTable> &Fixtures() {
  static const std::vector<FixtureTable> tables = {
      {"world/countries", "countries",
       {{"code", cv::kTagInteger, 11, 0}, {"name", cv::kTagChar, 40, 0},
        {"area_deg", cv::kTagFloat, 11, 0}, {"parts", cv::kTagInteger, 11, 0},
        {"founded", cv::kTagDate, 10, 0}, {"updated", cv::kTagDateTime, 22, 0}}},
      {"world/places", "places",
       {{"code", cv::kTagInteger, 11, 0}, {"name", cv::kTagChar, 40, 0},
        {"pop", cv::kTagDecimal, 14, 2}, {"noon", cv::kTagTime, 12, 0}}},
      {"world/borders", "borders", {{"code", cv::kTagInteger, 11, 0}, {"name", cv::kTagChar, 254, 0}}},
      {"us/states", "states",
       {{"fips", cv::kTagInteger, 11, 0}, {"name", cv::kTagChar, 254, 0},
        {"area_sqdeg", cv::kTagFloat, 11, 0}}},
      {"us/counties", "counties",
       {{"fips", cv::kTagInteger, 11, 0}, {"name", cv::kTagChar, 254, 0},
        {"state_fips", cv::kTagInteger, 11, 0}, {"area_sqdeg", cv::kTagFloat, 11, 0}}},
      {"shapes/shapes", "shapes",
       {{"id", cv::kTagInteger, 11, 0}, {"kind", cv::kTagChar, 20, 0},
        {"note", cv::kTagChar, 60, 0}}},
  };
  return tables;
}

struct ExpectedInfo {
  // Stays -1 when the .info file is missing or has no count line, so the caller's check for more
  // than 0 rows fails instead of comparing against empty expectations.
  long rows = -1;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::vector<std::string> header;
};

// Takes the row count and extent from the .info text and the column names from the first line of
// the .csv. Nothing is reported here when a file cannot be read: the fields keep their defaults
// and the caller's assertions catch it.
ExpectedInfo ReadExpected(const std::string &name) {
  ExpectedInfo info;
  std::ifstream in(cvtest::FixturePath("expected/" + name + ".info"));
  std::string line;
  while (std::getline(in, line)) {
    // rfind from position 0 matches only at the start of the line. The label is 14 characters
    // long, so substr(14) leaves the number, whose leading blank stol skips.
    if (line.rfind("Feature Count:", 0) == 0) info.rows = std::stol(line.substr(14));
    if (line.rfind("Extent:", 0) == 0)
      std::sscanf(line.c_str(), "Extent: (%lf, %lf) - (%lf, %lf)", &info.x1, &info.y1, &info.x2,
                  &info.y2);
  }
  std::ifstream csv(cvtest::FixturePath("expected/" + name + ".csv"));
  std::getline(csv, line);
  std::stringstream fields(line);
  std::string field;
  // A plain split at commas that knows no quoting, so the header names must not contain a comma
  // themselves.
  while (std::getline(fields, field, ',')) {
    // getline removes only the line feed. In a file with CR LF line ends the last name would keep
    // its '\r' and match no column.
    if (!field.empty() && field.back() == '\r') field.pop_back();
    // WKT holds the geometry, which the table keeps as its object and not as a column. Left in, it
    // would shift the names against the table's columns and make the counts differ.
    if (field != "WKT") info.header.push_back(field);
  }
  return info;
}

// A file or folder that carries a write permission and that this process may write.
bool MayBeWritten(const std::string &path) {
  struct stat st {};
  // Both tests are needed: access() grants root writing whatever the mode bits say, and the bits
  // alone may grant it to some other user. A path that stat cannot reach counts as not writable.
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) &&
         ::access(path.c_str(), W_OK) == 0;
}

// The open tables, deferred statements and errors belong to the process, not to a test. They are
// cleared before each test, against leftovers of other suites, and after it, which googletest does
// even when an ASSERT ended the body early.
class OpenTables : public ::testing::Test {
 protected:
  void SetUp() override { CloseEverything(); }
  void TearDown() override { CloseEverything(); }
};

TEST_F(OpenTables, EveryFixtureTableOpensAsTheOtherLibraryReadsIt) {
  for (const FixtureTable &f : Fixtures()) {
    SCOPED_TRACE(f.path);
    ExpectedInfo expected = ReadExpected(f.name);
    ASSERT_GT(expected.rows, 0);
    std::string statement = "Open Table \"" + cvtest::FixturePath(f.path) + ".tab\"";
    ASSERT_TRUE(RunText(statement)) << cvtest::FirstErrorText();
    cv::TableRecord *t = cv::FindTable(f.name);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, f.name);
    EXPECT_EQ(cv::GetTableRowCount(t), expected.rows);
    EXPECT_EQ(t->objectMember, 1);
    // The two sizes are asserted, not merely expected, because the loop below indexes the table's
    // columns, the CSV header and the fixture's list with the same i.
    ASSERT_EQ(t->columnCount, static_cast<int>(f.columns.size()));
    ASSERT_EQ(expected.header.size(), f.columns.size());
    for (std::size_t i = 0; i < f.columns.size(); ++i) {
      EXPECT_STREQ(t->columns[i].name, expected.header[i].c_str());
      EXPECT_STREQ(t->columns[i].name, f.columns[i].name);
      EXPECT_EQ(t->columns[i].type, f.columns[i].type) << t->columns[i].name;
      EXPECT_EQ(t->columns[i].width, f.columns[i].width) << t->columns[i].name;
      EXPECT_EQ(t->columns[i].decimals, f.columns[i].decimals) << t->columns[i].name;
    }
    // The objects' bounds, in the table's own coordinates, are the other library's extent.
    cv::TableStorage *s = cv::GetTableSourceRecord(t);
    ASSERT_NE(s, nullptr);
    // The store keeps its bounds as integers. They become coordinates only through the coordinate
    // system in the header of the same object store, so the two must be taken from one storage
    // record.
    cv::IntRect bounds{};
    ASSERT_TRUE(cv::GetObjectStoreBounds(&s->objects, &bounds));
    cv::DblRect r{};
    cv::IntRectToCoords(&bounds, &r, &s->objects.header.coordSys);
    // A millionth of the extent's width, plus a floor that keeps the tolerance above zero for a
    // very narrow one. An extent 360 units wide allows 0.000361. The same figure is used for both
    // axes.
    double tolerance = std::fabs(expected.x2 - expected.x1) * 1e-6 + 1e-6;
    // Taking the smaller and larger value of each pair makes the comparison independent of which
    // corner the conversion puts first.
    EXPECT_NEAR(std::fmin(r.x1, r.x2), expected.x1, tolerance);
    EXPECT_NEAR(std::fmin(r.y1, r.y2), expected.y1, tolerance);
    EXPECT_NEAR(std::fmax(r.x1, r.x2), expected.x2, tolerance);
    EXPECT_NEAR(std::fmax(r.y1, r.y2), expected.y2, tolerance);
    // The first row is current after the open.
    EXPECT_EQ(t->currentRow, 1);
    // The fixtures' files and folders carry no write permission: the tables open
    // read-only. (A copy of the folder that may be written opens writable.)
    const std::string tab = cvtest::FixturePath(f.path) + ".tab";
    // The folder counts as well as the .tab file: either one being write-protected is enough for
    // read-only access to be expected.
    const bool writable = MayBeWritten(tab) && MayBeWritten(fs::path(tab).parent_path().string());
    EXPECT_EQ(t->access, writable ? cv::kAccessWritable : cv::kAccessReadOnly);
    // Closed inside the loop, so that the next fixture opens with this one gone. The record t
    // points to must not be used after this line.
    EXPECT_TRUE(RunText(std::string("Close Table ") + f.name)) << cvtest::FirstErrorText();
    EXPECT_EQ(cv::FindTable(f.name), nullptr);
  }
}

TEST_F(OpenTables, ACopyInAWritableFolderOpensWritableAndNamesItsVersions) {
  std::string dir = cvtest::FreshFolder("writable");
  std::string tab = cvtest::CopyFixtureTable("world/places", dir);
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\"")) << cvtest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("places");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->access, cv::kAccessWritable);
  // members[0] is the table's storage record. The version, the kind of source and the character
  // set are kept there, while the name and the access belong to the table record itself.
  EXPECT_EQ(t->members[0]->tableVersion, 900);
  EXPECT_EQ(t->members[0]->source.kind, cv::kSourceKindNative);
  EXPECT_EQ(t->members[0]->source.options.charset, 10);  // WindowsLatin1
  EXPECT_TRUE(cv::IsWritableBaseTable(t));
  EXPECT_TRUE(cv::IsMappableTable(t));
}

TEST_F(OpenTables, ReadOnlyAndHideAreKept) {
  // A writable copy is needed: a write-protected fixture would open read-only anyway, and the
  // ReadOnly word would prove nothing.
  std::string dir = cvtest::FreshFolder("options");
  std::string tab = cvtest::CopyFixtureTable("world/borders", dir);
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\" Hide ReadOnly")) << cvtest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("borders");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->hidden, 1);
  EXPECT_EQ(t->access, cv::kAccessReadOnly);
  // Write-protected files give read-only access too; this separate flag tells that the statement
  // asked for it.
  EXPECT_EQ(t->openedReadOnly, 1);
  // With 0 the count leaves hidden tables out, with 1 it includes them. Checks that nothing was
  // left open therefore pass 1.
  EXPECT_EQ(cv::OpenTableCount(0), 0);
  EXPECT_EQ(cv::OpenTableCount(1), 1);
  // Opening it again without Hide makes it visible; the same record stays.
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\""));
  EXPECT_EQ(cv::FindTable("borders"), t);
  EXPECT_EQ(t->hidden, 0);
}

TEST_F(OpenTables, OpeningAnOpenFileAgainGivesTheSameTable) {
  std::string path = cvtest::FixturePath("world/places.tab");
  ASSERT_TRUE(RunText("Open Table \"" + path + "\""));
  cv::TableRecord *t = cv::FindTable("places");
  // An alias equal to the name the table already has is no conflict, so the statement succeeds and
  // the count stays at one.
  ASSERT_TRUE(RunText("Open Table \"" + path + "\" as places"));
  EXPECT_EQ(cv::FindTable("places"), t);
  EXPECT_EQ(cv::OpenTableCount(1), 1);
  // Under another alias it is refused, naming both.
  EXPECT_FALSE(RunText("Open Table \"" + path + "\" as others"));
  EXPECT_TRUE(cv::HasError(cv::kMsgFileOpenUnderOtherName));
  cv::ClearErrors();
  // The same file by a path written differently is the same file.
  std::string twisted = cvtest::FixturePath("world/../world/places.TAB");
  ASSERT_TRUE(RunText("Open Table \"" + twisted + "\""));
  EXPECT_EQ(cv::OpenTableCount(1), 1);
}

TEST_F(OpenTables, ASecondFileOfTheSameNameIsNumbered) {
  // Three folders give three different files with one base name. That is what separates this case
  // from reopening the same file, which returns the table already open.
  std::string a = cvtest::FreshFolder("first");
  std::string b = cvtest::FreshFolder("second");
  std::string c = cvtest::FreshFolder("third");
  std::string tabA = cvtest::CopyFixtureTable("world/borders", a);
  std::string tabB = cvtest::CopyFixtureTable("world/borders", b);
  std::string tabC = cvtest::CopyFixtureTable("world/borders", c);
  ASSERT_TRUE(RunText("Open Table \"" + tabA + "\""));
  ASSERT_TRUE(RunText("Open Table \"" + tabB + "\"")) << cvtest::FirstErrorText();
  ASSERT_TRUE(RunText("Open Table \"" + tabC + "\"")) << cvtest::FirstErrorText();
  EXPECT_NE(cv::FindTable("borders"), nullptr);
  EXPECT_NE(cv::FindTable("borders_2"), nullptr);
  EXPECT_NE(cv::FindTable("borders_3"), nullptr);
  EXPECT_EQ(cv::GetLastOpenedTable(), cv::FindTable("borders_3"));
}

TEST_F(OpenTables, APathWithoutExtensionFindsTheTabFile) {
  std::string path = cvtest::FixturePath("us/states");
  ASSERT_TRUE(RunText("Open Table \"" + path + "\"")) << cvtest::FirstErrorText();
  EXPECT_NE(cv::FindTable("states"), nullptr);
}

TEST_F(OpenTables, AliasesAndReservedNames) {
  std::string path = cvtest::FixturePath("world/places.tab");
  ASSERT_TRUE(RunText("Open Table \"" + path + "\" As towns"));
  EXPECT_NE(cv::FindTable("towns"), nullptr);
  // An alias replaces the name taken from the file; the table does not answer to both.
  EXPECT_EQ(cv::FindTable("places"), nullptr);
  EXPECT_NE(cv::FindTable("TOWNS"), nullptr);  // names ignore letter case
  // The last As wins.
  ASSERT_TRUE(RunText("Open Table \"" + cvtest::FixturePath("world/borders.tab") + "\" As a As b"));
  EXPECT_NE(cv::FindTable("b"), nullptr);
  EXPECT_EQ(cv::FindTable("a"), nullptr);
  // "Selection" is never a new table's name, nor a name in use.
  EXPECT_FALSE(RunText("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\" As Selection"));
  EXPECT_TRUE(cv::HasError(cv::kMsgSelectionReserved));
  cv::ClearErrors();
  // The first table still holds this name. An alias that is in use is refused, whereas a name
  // derived from the file would be numbered, as in borders_2.
  EXPECT_FALSE(RunText("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\" As towns"));
  EXPECT_TRUE(cv::HasError(cv::kMsgTableNameInUse));
  cv::ClearErrors();
  EXPECT_FALSE(RunText("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\" As \"2nd\""));
  // None of the three refused opens may have fallen back to registering the file under its own
  // name.
  EXPECT_EQ(cv::FindTable("states"), nullptr);
}

TEST_F(OpenTables, CloseAllAndClosingByName) {
  ASSERT_TRUE(RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\""));
  ASSERT_TRUE(RunText("Open Table \"" + cvtest::FixturePath("world/borders.tab") + "\""));
  EXPECT_EQ(cv::OpenTableCount(1), 2);
  EXPECT_FALSE(RunText("Close Table nothere"));
  EXPECT_TRUE(cv::HasError(cv::kMsgTableNotOpen));
  cv::ClearErrors();
  EXPECT_TRUE(RunText("Close Table nothere Interactive"));  // quietly nothing
  EXPECT_TRUE(RunText("Close All"));
  EXPECT_EQ(cv::OpenTableCount(1), 0);
  // The errors were cleared after the refused close, so an empty text here shows that neither the
  // Interactive close nor Close All posted anything.
  EXPECT_EQ(cvtest::FirstErrorText(), "");
}

TEST_F(OpenTables, AUserAndAProgramHoldingATableKeepItUntilBothLetGo) {
  std::string path = cvtest::FixturePath("world/places.tab");
  // The two opens differ only in the last argument. With 0 the table is held for the user, which
  // sets userOpen; with 1 it is held for a program, which raises hiddenOpenCount. Both reach one
  // record.
  ASSERT_TRUE(cv::OpenTableByFile(path.c_str(), nullptr, 0, 0, 0, 0));
  ASSERT_TRUE(cv::OpenTableByFile(path.c_str(), nullptr, 0, 0, 0, 1));
  cv::TableRecord *t = cv::FindTable("places");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->userOpen, 1);
  EXPECT_EQ(t->hiddenOpenCount, 1);
  // The user's close drops only the user's hold. The program still has its own, so the same record
  // must remain, now hidden.
  ASSERT_TRUE(cv::CloseTableByName("places", 0));
  ASSERT_EQ(cv::FindTable("places"), t);
  EXPECT_EQ(t->hidden, 1);
  // This releases the last hold and the record goes with it; t is dangling from here on.
  ASSERT_TRUE(cv::CloseTableByName("places", 1));
  EXPECT_EQ(cv::FindTable("places"), nullptr);
}

TEST_F(OpenTables, RegisteringARegularTableUnderATakenNameGivesItAQueryName) {
  // Query tables are numbered from 1 as in a session that just started, whatever the tests
  // before this one in the process made.
  cv::ResetTableNameCounters();
  ASSERT_TRUE(RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\""));
  // A storage record made by hand, with a name but no source behind it, so that the clash of names
  // is the one thing CreateTableRecord has to settle.
  cv::TableStorage *s = cv::NewTableStorage();
  ASSERT_NE(s, nullptr);
  std::snprintf(s->name, sizeof s->name, "places");
  s->source.kind = cv::kSourceKindNone;
  cv::TableRecord *r = nullptr;
  ASSERT_TRUE(cv::CreateTableRecord(cv::kTableOrdinary, s, nullptr, &r));
  EXPECT_STREQ(r->name, "Query1");
  // The new name must also be told to the user, since it is not the one the storage asked for.
  EXPECT_NE(cvtest::TakeShownMessages().find("Query1"), std::string::npos);
  // The counters outlive the tables. Without this second reset the next query table of the process
  // would be numbered from 2.
  cv::ResetTableNameCounters();
}

TEST_F(OpenTables, UniqueAndNumberedNames) {
  char name[cv::kTableNameSize];
  cv::MakeUniqueTableName("/x/roads.tab", name);
  EXPECT_STREQ(name, "roads");
  ASSERT_TRUE(RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As "
                  "abcdefghijklmnopqrstuvwxyz1234"));
  // The base name has 33 characters and its first 30 are the alias just opened, so the two clash
  // once it is shortened. The number needs room too: the first 25 letters are kept and _2 follows,
  // 27 characters in all.
  cv::MakeUniqueTableName("/x/abcdefghijklmnopqrstuvwxyz1234567.tab", name);
  EXPECT_STREQ(name, "abcdefghijklmnopqrstuvwxy_2");
  // No table of this name is open, but the name is reserved. A name derived from a file is
  // numbered to get round that, where an explicit alias is refused.
  cv::MakeUniqueTableName("/x/selection.tab", name);
  EXPECT_STREQ(name, "selection_2");
  // The caller owns the counter. It is raised to 1 and the new value goes into the name, so the
  // next call with it would go on from there.
  unsigned counter = 0;
  cv::MakeNumberedTableName(name, "Query", &counter);
  EXPECT_STREQ(name, "Query1");
  EXPECT_EQ(counter, 1u);
}

TEST_F(OpenTables, ColumnsByNameNumberRowIdAndObject) {
  ASSERT_TRUE(RunText("Open Table \"" + cvtest::FixturePath("world/borders.tab") + "\""));
  cv::TableRecord *t = cv::FindTable("borders");
  ASSERT_NE(t, nullptr);
  // Columns can be named by position, counted from 1: col1 is index 0 and col2 index 1. This table
  // has two columns, so col3 and col0 find nothing. RowID and the object are no stored columns and
  // have the fixed indexes 254 and 255.
  struct Case {
    const char *name;
    int found;
    int index;
  } cases[] = {
      {"code", 1, 0},   {"NAME", 1, 1},   {"col1", 1, 0},  {"Col2", 1, 1},
      {"COL3", 0, -1},  {"col0", 0, -1},  {"RowID", 1, 254}, {"rowid", 1, 254},
      {"Obj", 1, 255},  {"object", 1, 255}, {"nothing", 0, -1}, {"", 0, -1},
  };
  for (const Case &c : cases) {
    // Preset to a value that no case expects, so that a lookup which leaves the index untouched is
    // noticed. A failed lookup must write -1.
    int index = -7;
    EXPECT_EQ(cv::FindColumn(t, c.name, &index), c.found) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
  // A table without objects has no Object column, but always a RowID.
  t->objectMember = 0;
  int index = 0;
  EXPECT_FALSE(cv::FindColumn(t, "Object", &index));
  EXPECT_TRUE(cv::FindColumn(t, "RowID", &index));
  // The flag was changed on the live record, whose objects are still attached, so it is put back
  // before TearDown closes the table.
  t->objectMember = 1;
}

TEST_F(OpenTables, NewColumnNames) {
  // Refused are the names that already mean something in a lookup, which are RowID, the object and
  // col followed by digits alone, and those that are no plain identifier. COLUMN and col12a pass
  // because more than digits follows the col.
  struct Case {
    const char *name;
    int accepted;
  } cases[] = {
      {"roads", 1},   {"COLUMN", 1},  {"col12a", 1}, {"col12", 0}, {"COL7", 0},
      {"Object", 0},  {"obj", 0},     {"ROWID", 0},  {"2nd", 0},   {"a b", 0},
  };
  for (const Case &c : cases) {
    cv::ClearErrors();
    EXPECT_EQ(cv::CheckNewColumnName(c.name), c.accepted) << c.name;
  }
  cv::ClearErrors();
  EXPECT_TRUE(cv::IsReservedColumnName("Sum"));
  EXPECT_TRUE(cv::IsReservedColumnName("WTAVG"));
  EXPECT_FALSE(cv::IsReservedColumnName("total"));
  // Collects the names handed out so far, which is how the second "road name" becomes road_name_2.
  // It starts as null, is filled by the calls below and has to be freed by the caller.
  cv::MemHandle list = nullptr;
  // The name is corrected in place and may grow, as col3 does to _col3, so the buffer has the full
  // table name size and not that of the text.
  char name[cv::kTableNameSize] = "col3";
  cv::MakeValidColumnName(name, &list);
  EXPECT_STREQ(name, "_col3");
  std::snprintf(name, sizeof name, "road name");
  cv::MakeValidColumnName(name, &list);
  EXPECT_STREQ(name, "road_name");
  std::snprintf(name, sizeof name, "road name");
  cv::MakeValidColumnName(name, &list);
  EXPECT_STREQ(name, "road_name_2");
  ffree2(&list);
  // Correcting a name is not an error: nothing may have been posted since the stack was cleared
  // above.
  EXPECT_EQ(cv::GetLastErrorCode(), 0);
}

TEST_F(OpenTables, ColumnTypeTexts) {
  char text[64];
  ASSERT_TRUE(cv::FormatColumnTypeText(cv::kTagChar, 40, 0, text, sizeof text));
  EXPECT_STREQ(text, "Char (40)");
  ASSERT_TRUE(cv::FormatColumnTypeText(cv::kTagDecimal, 14, 2, text, sizeof text));
  EXPECT_STREQ(text, "Decimal (14, 2)");
  ASSERT_TRUE(cv::FormatColumnTypeText(cv::kTagDateTime, 8, 0, text, sizeof text));
  EXPECT_STREQ(text, "DateTime");
  // A pen is a value type but not a column type, so there is no text for it and the call fails.
  EXPECT_FALSE(cv::FormatColumnTypeText(cv::kTagPen, 0, 0, text, sizeof text));
  cv::ColumnInfo c{};
  std::snprintf(c.name, sizeof c.name, "a_rather_long_column_name");  // 25 characters
  c.width = 4;
  cv::SetColumnDisplayWidth(&c);
  // The width of 4 is less than the title needs, so the title decides. Of its 25 characters the 13
  // beyond the first 12 count about half: 13 / 2 is 6 in integers, and 25 - 6 gives 19.
  EXPECT_EQ(c.displayWidth, 25 - (25 - 12) / 2);
}

// Every step of an open that fails frees what the steps before it made: no table, no
// file handle, nothing on the heap (the leak checker of the sanitizer build sees that).
TEST_F(OpenTables, AFailedOpenLeavesNothingBehind) {
  std::string dir = cvtest::FreshFolder("failing");
  std::string tab = cvtest::CopyFixtureTable("world/places", dir);
  // An index file too, so that its record is among what is made.
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\""));
  ASSERT_TRUE(RunText("Create Index On places(code)")) << cvtest::FirstErrorText();
  ASSERT_TRUE(RunText("Close All"));
  // The baseline is taken after Close All, so any handle above this number was left by a failed
  // open.
  int handles = cvtest::OpenFileHandles();
  int failures = 0;
  // Each round lets one more allocation succeed before the failure, which moves the point of
  // failure step by step through the whole open. The loop ends at the first round in which the
  // table opens; 400 is only an upper bound.
  for (int after = 0; after < 400; ++after) {
    cv::ClearErrors();
    cv::SetMemoryFailureInjection(after, 1);
    int ok = RunText("Open Table \"" + tab + "\"");
    // Switched off before anything is checked, so that the lookup, the closing and the checks
    // themselves are not made to fail.
    cv::SetMemoryFailureInjection(-1, 0);
    // Success needs both the result and the table. A statement that reports success without a
    // table is counted as a failure and must leave nothing behind either.
    if (ok && cv::FindTable("places")) {
      ASSERT_TRUE(RunText("Close All"));
      break;
    }
    ++failures;
    EXPECT_EQ(cv::OpenTableCount(1), 0) << "failure at allocation " << after << ": "
                                        << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::OpenFileHandles(), handles) << "failure at allocation " << after;
  }
  // Guards the test itself: if the injection had no effect, the first round would open the table
  // and leave this at 0 with nothing examined.
  EXPECT_GT(failures, 10);
  cv::ClearErrors();
  // And a definition that does not suit its data file.
  std::string text = cvtest::ReadWhole(tab);
  std::size_t at = text.find("code Integer");
  ASSERT_NE(at, std::string::npos);
  // The text replaced is 12 characters long, hence at + 12. Only the type of the column changes;
  // the data and index files stay as they were made for Integer.
  cvtest::WriteWhole(tab, text.substr(0, at) + "code SmallInt" + text.substr(at + 12));
  EXPECT_FALSE(RunText("Open Table \"" + tab + "\""));
  // The indexed column's key no longer fits its index.
  EXPECT_TRUE(cv::HasError(cv::kMsgDefinitionIndexAttach)) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::OpenTableCount(1), 0);
  EXPECT_EQ(cvtest::OpenFileHandles(), handles);
}

TEST_F(OpenTables, BrokenDefinitionsAreRefusedWithAReason) {
  std::string dir = cvtest::FreshFolder("broken");
  std::string tab = cvtest::CopyFixtureTable("world/borders", dir);
  // Kept to be written back at the end. When that text opens again, the refusals came from the
  // broken definitions and not from something an earlier case left behind.
  std::string good = cvtest::ReadWhole(tab);
  int handles = cvtest::OpenFileHandles();
  // A message of 0 accepts whichever error is posted, but some error there must be. The case with
  // too many fields uses it: it announces 3 fields and lists 2.
  struct Case {
    const char *what;
    std::string text;
    unsigned message;
  } cases[] = {
      {"newer version", "!table\n!version 1200\n!charset WindowsLatin1\n", cv::kMsgNewerTable},
      {"unknown charset", "!table\n!version 300\n!charset Klingon\n", cv::kMsgUnknownCharset},
      {"no header", "Definition Table\n", cv::kMsgBadHeaderLines},
      {"too many fields",
       "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n  Type NATIVE Charset "
       "\"WindowsLatin1\"\n  Fields 3\n    code Integer ;\n    name Char (254) ;\n",
       0},
      {"no fields", "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n",
       cv::kMsgTableHasNoColumns},
      {"unknown type",
       "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n  Type WHATEVER\n",
       610},
      {"missing data file",
       "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n  File \"gone.dat\"\n"
       "  Type NATIVE Charset \"WindowsLatin1\"\n  Fields 1\n    code Integer ;\n",
       41004},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    cv::ClearErrors();
    // Only the definition is overwritten. The data files beside it stay intact, so each refusal is
    // owed to the text of the case.
    cvtest::WriteWhole(tab, c.text);
    EXPECT_FALSE(RunText("Open Table \"" + tab + "\""));
    EXPECT_NE(cv::GetLastErrorCode(), 0);
    if (c.message) {
      EXPECT_TRUE(cv::HasError(c.message)) << cvtest::FirstErrorText();
    }
    EXPECT_EQ(cv::OpenTableCount(1), 0);
    EXPECT_EQ(cvtest::OpenFileHandles(), handles);
  }
  cv::ClearErrors();
  cvtest::WriteWhole(tab, good);
  EXPECT_TRUE(RunText("Open Table \"" + tab + "\"")) << cvtest::FirstErrorText();
}

TEST_F(OpenTables, ADefinitionFileRunsNoOtherStatements) {
  // This table is the witness: had the Close All placed in the definition file been carried out,
  // it would be gone.
  ASSERT_TRUE(RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\""));
  std::string dir = cvtest::FreshFolder("statements");
  std::string tab = cvtest::CopyFixtureTable("world/borders", dir);
  std::string good = cvtest::ReadWhole(tab);
  // The extra statement goes in after the header lines, so the header is still valid and the
  // refusal can only concern the statement.
  std::size_t at = good.find("Definition Table");
  cvtest::WriteWhole(tab, good.substr(0, at) + "Close All\n" + good.substr(at));
  EXPECT_FALSE(RunText("Open Table \"" + tab + "\""));
  EXPECT_TRUE(cv::HasError(41006)) << cvtest::FirstErrorText();
  EXPECT_NE(cv::FindTable("places"), nullptr);  // the statement did not run
  EXPECT_EQ(cv::FindTable("borders"), nullptr);
}

TEST_F(OpenTables, APasswordIsNeitherEchoedNorWrittenBack) {
  std::string dir = cvtest::FreshFolder("password");
  std::string tab = cvtest::CopyFixtureTable("world/places", dir);
  std::string statement = "Open Table \"" + tab + "\" Password \"s3cr3t-word\"";
  EXPECT_EQ(cv::MaskStatementSecrets(statement.c_str()).find("s3cr3t-word"), std::string::npos);
  ASSERT_TRUE(RunText(statement)) << cvtest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("places");
  // Changing the metadata makes the table write its definition file again. Finding the new text in
  // it proves that the write took place; otherwise the missing password would show nothing.
  ASSERT_TRUE(cv::SetTableMetadata(t, "\\Note", "rewritten"));
  std::string written = cvtest::ReadWhole(tab);
  EXPECT_NE(written.find("rewritten"), std::string::npos);
  EXPECT_EQ(written.find("s3cr3t-word"), std::string::npos);
  // An Access definition's password is not written back either.
  cv::TableStorage *s = t->members[0];
  // Put straight into the storage's source options, which belong to the record
  // WriteTableDefinition is given, so the writer has a password at hand and must still leave it
  // out.
  std::snprintf(s->source.options.password, sizeof s->source.options.password, "db-secret");
  ASSERT_TRUE(cv::WriteTableDefinition(s));
  EXPECT_EQ(cvtest::ReadWhole(tab).find("db-secret"), std::string::npos);
}

TEST_F(OpenTables, DefinitionStatementsOutsideADefinitionFileAreRefused) {
  // These statements are valid inside a definition file only. Typed by a user they are refused at
  // their first word, as if the word were unknown.
  EXPECT_FALSE(RunText("Definition Table Fields 1 a Integer ;"));
  EXPECT_TRUE(cv::HasError(cv::kMsgUnexpectedWord));
  cv::ClearErrors();
  EXPECT_FALSE(RunText("begin_metadata \"\\a\" = \"b\" end_metadata"));
  EXPECT_TRUE(cv::HasError(cv::kMsgUnexpectedWord));
}

TEST_F(OpenTables, TableInfoGivesTheCoordSysClauseWithAndWithoutBounds) {
  ASSERT_TRUE(RunText("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\""));
  ASSERT_TRUE(RunText("Dim s As String"));
  // Assigns the expression to the variable s, which must have been declared before, and returns
  // its value as text. The checks are EXPECTs because googletest's fatal assertions cannot be used
  // in a function that returns a value.
  auto text = [](const char *expression) {
    cv::ClearErrors();
    EXPECT_TRUE(RunText(std::string("s = ") + expression)) << expression << ": " << cvtest::FirstErrorText();
    std::uint16_t index = 0;
    EXPECT_TRUE(cv::LookupVariable("s", &index));
    char out[600];
    cv::CopyValueString(out, &cv::StatementVariableValues()[index], sizeof out);
    return std::string(out);
  };
  std::string with = text("TableInfo(countries, 29)");
  std::string without = text("TableInfo(countries, 37)");
  EXPECT_EQ(without.rfind("CoordSys Earth Projection 1, ", 0), 0u) << without;
  EXPECT_EQ(without.find("Bounds"), std::string::npos) << without;
  // The bounds come last in the clause, so the text without them must be the exact beginning of
  // the text with them.
  EXPECT_EQ(with.rfind(without, 0), 0u) << with;
  // The clause reads back as the table's own projection and writes the same text again.
  cv::CoordSys read{};
  ASSERT_EQ(cv::CoordSysFromClauseText(&read, with.c_str(), 1), 1) << with;
  cv::CoordSys own{};
  ASSERT_TRUE(cv::GetTableCoordSys(cv::FindTable("countries"), &own));
  EXPECT_EQ(read.projectionType, own.projectionType);
  char again[600];
  ASSERT_EQ(cv::CoordSysToText(&read, again, sizeof again, 1), 1);
  // Comparing the texts covers everything the clause writes, where the check above covers the
  // projection type alone.
  EXPECT_EQ(std::string(again), with);
}

TEST_F(OpenTables, TableInfoAndColumnInfoReportTheTable) {
  ASSERT_TRUE(RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\""));
  ASSERT_TRUE(RunText("Dim s As String"));
  // A table may be given by name, by quoted name or by number, and with one table open both 0 and
  // 1 reach it. The column answers follow from the fixture: pop is a Decimal (14, 2), so attribute
  // 4 gives 14 and 5 gives 2, and noon is the fourth column.
  struct Case {
    const char *expression;
    const char *expected;
  } cases[] = {
      {"TableInfo(places, 1)", "places"},
      {"TableInfo(0, 1)", "places"},
      {"TableInfo(1, 8)", "177"},
      {"TableInfo(\"places\", 4)", "4"},
      {"TableInfo(places, 3)", "1"},
      {"NumCols(places)", "4"},
      {"ColumnInfo(places, \"pop\", 3)", "2"},
      {"ColumnInfo(places, \"col3\", 4)", "14"},
      {"ColumnInfo(places, \"pop\", 5)", "2"},
      {"ColumnInfo(places, \"noon\", 1)", "noon"},
      {"ColumnInfo(places, \"noon\", 2)", "4"},
  };
  for (const Case &c : cases) {
    cv::ClearErrors();
    ASSERT_TRUE(RunText(std::string("s = ") + c.expression)) << c.expression << ": " << cvtest::FirstErrorText();
    std::uint16_t index = 0;
    ASSERT_TRUE(cv::LookupVariable("s", &index));
    char text[64];
    cv::CopyValueString(text, &cv::StatementVariableValues()[index], sizeof text);
    EXPECT_STREQ(text, c.expected) << c.expression;
  }
  cv::ClearErrors();
  EXPECT_FALSE(RunText("s = TableInfo(places, 38)"));
  EXPECT_TRUE(cv::HasError(644));
  cv::ClearErrors();
  // FindColumn knows RowID, but it is no stored column and ColumnInfo refuses to describe it.
  EXPECT_FALSE(RunText("s = ColumnInfo(places, \"RowID\", 1)"));
  EXPECT_TRUE(cv::HasError(319));
  cv::ClearErrors();
  EXPECT_FALSE(RunText("s = TableInfo(7, 1)"));
  EXPECT_TRUE(cv::HasError(405));
  cv::ClearErrors();
  ASSERT_TRUE(RunText("Close All"));
  // Table 0 worked while a table was open. With none open it fails with the same error as a number
  // beyond the open tables.
  EXPECT_FALSE(RunText("s = TableInfo(0, 1)"));
  EXPECT_TRUE(cv::HasError(405));
}

}  // namespace

// A definition's relative names are those of its own folder whichever folder the run works
// in (its own one included), and the run works in the same folder after the open.
TEST_F(OpenTables, ADefinitionsRelativeNamesAreItsFoldersFromAnyWorkingFolder) {
  const std::string dir = cvtest::FreshFolder("relative-view");
  const std::string elsewhere = cvtest::FreshFolder("relative-view-elsewhere");
  cvtest::CopyFixtureTable("world/places", dir);
  // The definition holds two relative names, the table it opens and the marker its view asks for.
  // The marker decides between all rows and none, so the row count tells which folder was
  // searched.
  cvtest::WriteWhole(dir + "/marked.tab",
                     "!table\n!version 300\n!charset Neutral\n\n"
                     "Open Table \"places\" Hide\n"
                     "Create View marked As Select name From places Where FileExists(\"marker.txt\")\n");
  ASSERT_TRUE(RunText("Open Table \"" + dir + "/places.tab\" As all_places")) << cvtest::FirstErrorText();
  const long all = cv::GetTableRowCount(cv::FindTable("all_places"));
  ASSERT_GT(all, 0);
  // Closes the table opened for the count, so that the definition opens places itself, by its
  // relative name.
  CloseEverything();
  // The working folder belongs to the whole process. It is noted here and restored at the end, so
  // that later tests find it unchanged.
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  struct Case {
    std::string working, marker;
    long rows;
  } cases[] = {
      {dir, dir, all},              // opened from its own folder
      {elsewhere, dir, all},        // from another: still its folder's marker
      {elsewhere, elsewhere, 0},    // the working folder's marker is not its folder's
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.working + " marker in " + c.marker);
    // Both markers are removed first, since the round before left one. In the third case a marker
    // remaining in the definition's folder would give all rows instead of 0.
    std::remove((dir + "/marker.txt").c_str());
    std::remove((elsewhere + "/marker.txt").c_str());
    cvtest::WriteWhole(c.marker + "/marker.txt", "here\n");
    ASSERT_EQ(::chdir(c.working.c_str()), 0);
    ASSERT_TRUE(RunText("Open Table \"" + dir + "/marked.tab\"")) << cvtest::FirstErrorText();
    cv::TableRecord *t = cv::FindTable("marked");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cv::GetTableRowCount(t), c.rows);
    char now[4096];
    ASSERT_NE(::getcwd(now, sizeof now), nullptr);
    // getcwd returns the path with symbolic links resolved, so the expected folder is made
    // canonical before the two are compared.
    EXPECT_EQ(fs::path(now), fs::canonical(c.working));
    CloseEverything();
  }
  ASSERT_EQ(::chdir(before), 0);
}
