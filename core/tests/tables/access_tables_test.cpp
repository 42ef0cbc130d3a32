// Access databases as tables: Register Table and Open Table of the tables of sample.mdb
// (written by scripts/make_access_fixtures.py and read back by mdbtools' programs), the
// columns each Jet type becomes and the values it reads as (negative Currency, Byte 255,
// dates without a time, times without a date, dates before 1900, nulls, long texts, a
// memo left out), Select over the rows, points made from the X and Y fields, row numbers
// kept by the row key file when records come and go, the user's database never changed,
// every change of the rows refused, and damaged databases refused.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "foundation/message_ids.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "platform/access_db/access_db.h"
#include "tables/formats/access/access_tables.h"
#include "test_support.h"
#include "foundation/value.h"
#include "statement_support.h"

namespace {
namespace access_tables_test {

const std::string kSample = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/access/sample.mdb";

class AccessTables : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = cvtest::FreshFolder("access");
    database = folder + "/sample.mdb";
    original = cvtest::ReadWhole(kSample);
    cvtest::WriteWhole(database, original);
  }
  void TearDown() override { cvtest::CloseEverything(); }
  int Register(const std::string &table) {
    return cvtest::RunText("Register Table \"" + database + "\" Type ACCESS Table \"" + table + "\"");
  }
  int Open(const std::string &table, const std::string &alias) {
    return cvtest::RunText("Open Table \"" + folder + "/" + table + ".TAB\" As " + alias);
  }
  std::string folder, database, original;
};

TEST_F(AccessTables, EveryJetTypeBecomesItsColumnWithItsValues) {
  ASSERT_EQ(Register("types"), 1) << cvtest::FirstErrorText();
  // The DateTime column asks for the later version of the definition.
  const std::string tab = cvtest::ReadWhole(folder + "/types.TAB");
  EXPECT_NE(tab.find("!version 900"), std::string::npos) << tab;
  EXPECT_NE(tab.find("Type ACCESS Table \"types\""), std::string::npos) << tab;
  EXPECT_NE(tab.find("ID Integer ReadOnly"), std::string::npos) << tab;
  ASSERT_EQ(Open("types", "ty"), 1) << cvtest::FirstErrorText();
  // The memo field is no column: ten of the eleven fields.
  EXPECT_EQ(cvtest::EvalValue("NumCols(ty)"), "10");
  EXPECT_EQ(cvtest::EvalValue("TableInfo(ty, 8)"), "5");
  struct Column {
    const char *name;
    const char *type;  // ColumnInfo 3
    const char *width;
  };
  const Column columns[] = {
      {"ID", "3", "0"}, {"flag", "6", "0"}, {"small", "4", "0"}, {"short", "4", "0"},
      {"whole", "3", "0"}, {"money", "2", "20"}, {"single", "8", "0"}, {"real", "8", "0"},
      {"stamp", "38", "0"}, {"label", "1", "254"},
  };
  for (const Column &c : columns) {
    EXPECT_EQ(cvtest::EvalValue(std::string("ColumnInfo(ty, \"") + c.name + "\", 3)"), c.type) << c.name;
    if (std::strcmp(c.width, "0") != 0) {
      EXPECT_EQ(cvtest::EvalValue(std::string("ColumnInfo(ty, \"") + c.name + "\", 4)"), c.width) << c.name;
    }
  }
  EXPECT_EQ(cvtest::EvalValue("ColumnInfo(ty, \"money\", 5)"), "4");
  struct Row {
    int rec;
    const char *flag, *small, *shorts, *whole, *money, *single, *real, *stamp, *label;  // money, real: exact
  };
  // stamp as YYYYMMDD HH:MM:SS; nulls read as the empty value of their column.
  const Row rows[] = {
      {1, "T", "255", "-32768", "2147483647", "-1.2345", "1.5", "-2.25", "20240229 13:45:30", "first"},
      {2, "F", "0", "32767", "-2147483648", "1234567890.1234", "-0.5", "1e300", "19991231 0:0:0", ""},
      {3, "F", "0", "0", "0", "0", "0", "0", "", ""},
      {4, "T", "7", "0", "0", "-0.0005", "0", "0", "18991230 10:30:15", "Caf\xE9"},
      {5, "F", "1", "1", "1", "-1", "3.25", "123456.789", "18991229 6:0:0", ""},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.rec);
    ASSERT_EQ(cvtest::RunText("Fetch Rec " + std::to_string(r.rec) + " From ty"), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::EvalValue("ty.ID"), std::to_string(r.rec));
    EXPECT_EQ(cvtest::EvalValue("ty.flag"), r.flag);
    EXPECT_EQ(cvtest::EvalValue("ty.small"), r.small);
    EXPECT_EQ(cvtest::EvalValue("ty.short"), r.shorts);
    EXPECT_EQ(cvtest::EvalValue("ty.whole"), r.whole);
    EXPECT_EQ(cvtest::EvalValue(std::string("ty.money = ") + r.money), "T") << cvtest::EvalValue("ty.money");
    EXPECT_EQ(cvtest::EvalValue("ty.single"), r.single);
    EXPECT_EQ(cvtest::EvalValue(std::string("ty.real = ") + r.real), "T") << cvtest::EvalValue("ty.real");
    if (*r.stamp)
      EXPECT_EQ(cvtest::EvalValue("Str$(Year(ty.stamp) * 10000 + Month(ty.stamp) * 100 + Day(ty.stamp)) + \" \" + "
                     "Str$(Hour(ty.stamp)) + \":\" + Str$(Minute(ty.stamp)) + \":\" + Str$(Second(ty.stamp))"),
                r.stamp);
    else
      EXPECT_EQ(cvtest::EvalValue("ty.stamp"), "");
    if (r.rec == 2) EXPECT_EQ(cvtest::EvalValue("Len(ty.label)"), "254") << "255 characters shown in a column of 254";
    else EXPECT_EQ(cvtest::EvalValue("ty.label"), r.label);
  }
  // Select reads the same values: the negative amounts, in key order.
  ASSERT_EQ(cvtest::RunText("Select ID, money From ty Where money < 0 Order By money Into neg"), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("TableInfo(neg, 8)"), "3");
  ASSERT_EQ(cvtest::RunText("Fetch Last From neg"), 1);
  EXPECT_EQ(cvtest::EvalValue("neg.ID"), "4");
}

TEST_F(AccessTables, FixtureRowsSelectAndPointsFromXAndY) {
  ASSERT_EQ(Register("states"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(Register("places"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(Open("states", "st"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(Open("places", "pl"), 1) << cvtest::FirstErrorText();
  // The rows of the fixtures they were made from.
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::CopyFixtureTable("us/states", folder) + "\" As native"), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("TableInfo(st, 8)"), cvtest::EvalValue("TableInfo(native, 8)"));
  ASSERT_EQ(cvtest::RunText("Select * From st, native Where st.fips = native.fips And st.name = native.name "
                            "And Abs(st.area_sqdeg - native.area_sqdeg) < 0.000000001 Into same"),
            1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("TableInfo(same, 8)"), cvtest::EvalValue("TableInfo(native, 8)"));
  EXPECT_EQ(cvtest::EvalValue("TableInfo(pl, 8)"), "177");
  ASSERT_EQ(cvtest::RunText("Fetch Rec 4 From pl"), 1);
  EXPECT_EQ(cvtest::EvalValue("pl.name + \"/\" + pl.code"), "Canada/124");
  EXPECT_EQ(cvtest::EvalValue("Hour(pl.noon) * 10000 + Minute(pl.noon) * 100 + Second(pl.noon)"), "40428");
  // Points from the X and Y fields, shown on a map; a copy keeps them (the database is
  // never written).
  ASSERT_EQ(cvtest::RunText("Create Map For pl CoordSys Earth Projection 1, 104"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Update pl Set Obj = CreatePoint(X, Y)"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Map From pl"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Fetch Rec 4 From pl"), 1);
  EXPECT_EQ(cvtest::EvalValue("Abs(CentroidX(pl.Obj) + 110.24451) < 0.000001"), "T");
  ASSERT_EQ(cvtest::RunText("Commit Table pl As \"" + folder + "/mapped.tab\""), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/mapped.tab\" As mapped"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Select name From mapped Where CentroidY(Obj) > 60 Order By name Into north"), 1)
      << cvtest::FirstErrorText();
  EXPECT_NE(cvtest::EvalValue("TableInfo(north, 8)"), "0");
  ASSERT_EQ(cvtest::RunText("Fetch Rec 4 From mapped"), 1);
  EXPECT_EQ(cvtest::EvalValue("mapped.name"), "Canada");
  EXPECT_EQ(cvtest::EvalValue("Abs(CentroidY(mapped.Obj) - 56.702136) < 0.000001"), "T");
  cvtest::CloseEverything();
  EXPECT_EQ(cvtest::ReadWhole(database), original);
}

TEST_F(AccessTables, ChangesOfTheRowsAreRefusedAndLoseNothing) {
  ASSERT_EQ(Register("plain"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(Open("plain", "pn"), 1) << cvtest::FirstErrorText();
  const char *statements[] = {
      "Insert Into pn (word, number) Values (\"nu\", 4)",
      "Update pn Set number = 300 Where RowID = 1",
      "Delete From pn Where RowID = 2",
      "Pack Table pn Data",
      "Alter Table pn (Add extra Char(5))",
  };
  for (const char *s : statements) {
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(s), 0) << s;
    EXPECT_TRUE(cv::HasError(cv::kMsgAccessReadOnly) || s[0] == 'P') << s << ": " << cvtest::FirstErrorText();
    cv::ClearErrors();
    // Nothing is pending: the save has nothing to write and loses nothing.
    EXPECT_EQ(cvtest::RunText("Commit Table pn"), 1) << s << ": " << cvtest::FirstErrorText();
  }
  // Rows of a table without an AutoNumber key are in the file's order.
  const char *words[] = {"zeta", "alpha", "mu"};
  for (int rec = 1; rec <= 3; ++rec) {
    ASSERT_EQ(cvtest::RunText("Fetch Rec " + std::to_string(rec) + " From pn"), 1);
    EXPECT_EQ(cvtest::EvalValue("pn.word"), words[rec - 1]);
  }
  // A copy is an ordinary table whose rows can be edited.
  ASSERT_EQ(cvtest::RunText("Commit Table pn As \"" + folder + "/copy.tab\""), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/copy.tab\" As cp"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Update cp Set number = 300 Where RowID = 1"), 1) << cvtest::FirstErrorText();
  cvtest::CloseEverything();
  EXPECT_EQ(cvtest::ReadWhole(database), original);
}

// The row key file: numbers kept when records go and come. The row key file is changed
// here as the database's changes would change what it finds: a file that knew only the
// first three records (the other two came later), then one that names a record gone.
TEST_F(AccessTables, RowNumbersSurviveRecordsGoneAndAdded) {
  ASSERT_EQ(Register("types"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(Open("types", "ty"), 1) << cvtest::FirstErrorText();
  cvtest::CloseEverything();
  const std::string keys = cvtest::ReadWhole(folder + "/types.aid");
  ASSERT_EQ(keys.size(), 20u);
  EXPECT_EQ(keys, std::string("\1\0\0\0\2\0\0\0\3\0\0\0\4\0\0\0\5\0\0\0", 20));
  // Records above the highest known key become rows at the end, in key order.
  cvtest::WriteWhole(folder + "/types.aid", std::string("\3\0\0\0\1\0\0\0", 8));
  ASSERT_EQ(Open("types", "ty"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("TableInfo(ty, 8)"), "4");
  const char *ids[] = {"3", "1", "4", "5"};
  for (int rec = 1; rec <= 4; ++rec) {
    ASSERT_EQ(cvtest::RunText("Fetch Rec " + std::to_string(rec) + " From ty"), 1) << rec;
    EXPECT_EQ(cvtest::EvalValue("ty.ID"), ids[rec - 1]) << rec;
  }
  cvtest::CloseEverything();
  EXPECT_EQ(cvtest::ReadWhole(folder + "/types.aid").size(), 16u);
  // A row whose record is gone is a deleted row; the others keep their numbers.
  std::string gone = cvtest::ReadWhole(folder + "/types.aid");
  gone[0] = 42;
  cvtest::WriteWhole(folder + "/types.aid", gone);
  ASSERT_EQ(Open("types", "ty"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("TableInfo(ty, 8)"), "4");
  ASSERT_EQ(cvtest::RunText("Fetch Rec 4 From ty"), 1);
  EXPECT_EQ(cvtest::EvalValue("ty.ID"), "5");
  ASSERT_EQ(cvtest::RunText("Select ID From ty Where ID > 0 Into ids"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("TableInfo(ids, 8)"), "3") << "row 1 has no record any more";
  ASSERT_EQ(cvtest::RunText("Fetch First From ids"), 1);
  EXPECT_EQ(cvtest::EvalValue("ids.ID"), "1");
  cvtest::CloseEverything();
  EXPECT_EQ(cvtest::ReadWhole(database), original);
}

TEST(AccessRowKeys, NewKeysAreAppendedInOrderAndOldRowsKept) {
  struct Case {
    std::vector<std::int32_t> before, records, after;
  };
  const Case cases[] = {
      {{}, {5, 3, 9, 1}, {1, 3, 5, 9}},
      {{1, 3, 5}, {5, 1, 3}, {1, 3, 5}},
      {{1, 0, 5}, {1, 5, 8, 7}, {1, 0, 5, 7, 8}},
      {{4, 6}, {1, 2, 6, 10}, {4, 6, 10}},  // keys below the highest known are not rows
  };
  for (const Case &c : cases) {
    std::vector<std::int32_t> entries = c.before;
    EXPECT_EQ(cv::SyncAccessRowKeys(c.records, &entries), c.after != c.before);
    EXPECT_EQ(entries, c.after);
  }
}

TEST(AccessOleDates, PartsBothWays) {
  struct Case {
    double ole;
    int year, month, day, hour, minute, second;
  };
  const Case cases[] = {
      {0.0, 1899, 12, 30, 0, 0, 0},          {2.75, 1900, 1, 1, 18, 0, 0},
      {-1.25, 1899, 12, 29, 6, 0, 0},        {60.0, 1900, 2, 28, 0, 0, 0},
      {61.0, 1900, 3, 1, 0, 0, 0},           {36526.0, 2000, 1, 1, 0, 0, 0},
      {45351.5732638889, 2024, 2, 29, 13, 45, 30}, {0.4376736111, 1899, 12, 30, 10, 30, 15},
      {-657434.0, 100, 1, 1, 0, 0, 0},       {2958465.0, 9999, 12, 31, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.ole);
    cv::OleDateParts p;
    ASSERT_TRUE(cv::OleDateToParts(c.ole, &p));
    EXPECT_EQ(p.year, c.year);
    EXPECT_EQ(p.month, c.month);
    EXPECT_EQ(p.day, c.day);
    EXPECT_EQ(p.hour, c.hour);
    EXPECT_EQ(p.minute, c.minute);
    EXPECT_EQ(p.second, c.second);
    double back = 0;
    ASSERT_TRUE(cv::OleDateFromParts(c.year, c.month, c.day, c.hour, c.minute, c.second, &back));
    EXPECT_NEAR(back, c.ole, 1.0 / 86400.0);
  }
  cv::OleDateParts p;
  EXPECT_FALSE(cv::OleDateToParts(-657435.0, &p));
  EXPECT_FALSE(cv::OleDateToParts(2958466.0, &p));
  double d = 0;
  EXPECT_FALSE(cv::OleDateFromParts(1900, 2, 29, 0, 0, 0, &d));  // 1900 was not a leap year
  EXPECT_TRUE(cv::OleDateFromParts(50, 1, 1, 0, 0, 0, &d));       // year 50 is 1950
  EXPECT_EQ(d, 18264.0);
}

// Damaged databases are refused before the library reads them: a clear error, no crash.
TEST_F(AccessTables, DamagedDatabasesAreRefused) {
  struct Case {
    const char *what;
    std::size_t at;
    int value;          // -1: the file cut at `at`
  };
  const Case cases[] = {
      {"cut inside a page", 4096 * 3 + 100, -1},
      {"cut to two pages", 8192, -1},
      {"no signature", 5, 'X'},
      {"unknown version", 0x14, 9},
      {"catalog definition page of another kind", 2 * 4096, 1},
      {"catalog with no columns", 2 * 4096 + 45, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = original;
    if (c.value < 0) bytes.resize(c.at);
    else {
      bytes[c.at] = static_cast<char>(c.value);
      if (c.at == 2 * 4096 + 45) bytes[c.at + 1] = 0;
    }
    cvtest::WriteWhole(database, bytes);
    cv::ClearErrors();
    EXPECT_EQ(Register("types"), 0);
    EXPECT_TRUE(cv::HasError(cv::kMsgAccessError)) << cvtest::FirstErrorText();
    struct stat st {};
    EXPECT_NE(stat((folder + "/types.TAB").c_str(), &st), 0) << "no definition is left";
  }
  cvtest::WriteWhole(database, original);
  cv::ClearErrors();
  EXPECT_EQ(Register("nosuch"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgAccessNoTable)) << cvtest::FirstErrorText();
  std::vector<std::string> names;
  ASSERT_TRUE(cv::ListAccessDatabaseTables(database.c_str(), nullptr, &names)) << cvtest::FirstErrorText();
  EXPECT_EQ(names, (std::vector<std::string>{"states", "places", "types", "plain"}));
}

}  // namespace access_tables_test
}  // namespace
