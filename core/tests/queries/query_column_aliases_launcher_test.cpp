// A query over a query, as a user types it: a column keeps the name the first query gave
// it (a computed column's alias too, whose expression the second query reads in its place)
// in the second query's columns and through a third, in ColumnInfo, in the Where, Group By
// and Order By of a later query, in an exported header and in a browser's headings.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace query_column_aliases_launcher_test {

// q1 names a text, a number and a computed column; q2 names all three by q1's names.
const char kSetup[] =
    "Open Table \"countries.tab\"\n"
    "Select name \"la\", code \"ma\", Area(obj, \"sq m\") \"a\" From countries Into q1 NoSelect\n"
    "Select la, ma, a From q1 Into q2 NoSelect\n";

struct Case {
  const char *what;
  const char *lines;   // typed after the setup
  const char *prints;  // what the run prints
  const char *file = "";    // a file the run writes, and
  const char *header = "";  // its first line
};

const Case kCases[] = {
    {"the alias of a computed column", "Print ColumnInfo(q2, \"COL3\", 1)\n", "a\n"},
    {"the aliases of plain columns", "Print ColumnInfo(q2, \"COL1\", 1) + \" \" + ColumnInfo(q2, \"COL2\", 1)\n",
     "la ma\n"},
    {"a new alias over it", "Select a \"b\", la From q2 Into r NoSelect\nPrint ColumnInfo(r, \"COL1\", 1)\n", "b\n"},
    {"in a later Where",
     "Select la From q2 Where a > 1e13 Into r NoSelect\nPrint TableInfo(r, 8)\nFetch First From r\nPrint r.la\n",
     "2\nRussia\n"},
    {"in a later Order By",
     "Select la, a From q2 Order By a Desc Into r NoSelect\nPrint ColumnInfo(r, \"COL2\", 1)\n"
     "Fetch First From r\nPrint r.la\n",
     "a\nRussia\n"},
    {"in a later Group By",
     "Select a, Count(*) \"n\" From q2 Where a > 1e13 Group By a Order By a Into r NoSelect\n"
     "Print ColumnInfo(r, \"COL1\", 1) + \" \" + TableInfo(r, 8)\n",
     "a 2\n"},
    {"on a third level",
     "Select la, a From q2 Into r NoSelect\nSelect a From r Where la = \"Fiji\" Into s NoSelect\n"
     "Print ColumnInfo(s, \"COL1\", 1)\nFetch First From s\nPrint Round(s.a / 1e9, 1)\n",
     "a\n19\n"},
    {"in an exported header", "Export q2 Into \"q2.csv\" Type \"CSV\" Titles\n", "", "q2.csv",
     "\"la\",\"ma\",\"a\""},
};

TEST(QueryColumnAliases, AQueryOverAQueryKeepsItsColumnNames) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string folder = cvtest::FreshFolder("query-column-aliases");
    cvtest::CopyFixtureTable("world/countries", folder);
    const auto r = apptest::RunLauncher("", std::string(kSetup) + c.lines, "", folder);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.prints);
    if (!*c.file) continue;
    const std::string text = cvtest::ReadWhole(folder + "/" + c.file);
    EXPECT_EQ(text.substr(0, text.find_first_of("\r\n")), c.header);
  }
}

// The browser of the second query shows the headings of one whose columns were named
// anew (the same values), as does a browser of q1 that names its columns.
TEST(QueryColumnAliases, ABrowserShowsTheFirstQuerysNames) {
  const std::string folder = cvtest::FreshFolder("query-column-aliases-browser");
  cvtest::CopyFixtureTable("world/countries", folder);
  const auto r = apptest::RunLauncher(
      "-nosplash",
      std::string(kSetup) +
          "Select la, ma, Area(obj, \"sq m\") \"a\" From q1 Into named NoSelect\n"
          "Browse * From named\nSave Window FrontWindow() As \"named.png\" Type \"PNG\"\n"
          "Browse * From q2\nSave Window FrontWindow() As \"q2.png\" Type \"PNG\"\n"
          "Browse la, ma, a From q1\nSave Window FrontWindow() As \"q1.png\" Type \"PNG\"\n",
      "HOME='" + folder + "/home'", folder);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string named = cvtest::ReadWhole(folder + "/named.png");
  ASSERT_FALSE(named.empty());
  EXPECT_TRUE(cvtest::ReadWhole(folder + "/q2.png") == named) << "Browse * From q2";
  EXPECT_TRUE(cvtest::ReadWhole(folder + "/q1.png") == named) << "Browse la, ma, a From q1";
}

}  // namespace query_column_aliases_launcher_test
}  // namespace
