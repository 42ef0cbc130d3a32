// Min and Max of a date, time, datetime or large integer column, as a user types them:
// the result column keeps the column's type, and the extreme is the exact value, with
// and without Group By. A datetime is 17 digits and a large integer may pass 2^53, so
// neither may go through a double: values 1 ms or 1 apart must still be told apart.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace aggregate_extremes_launcher_test {

// Three rows whose datetimes, times and large integers differ in the last digit only.
const char kTable[] =
    "Create Table t (k Integer, d DateTime, tm Time, big LargeInt) File \"t.tab\"\n"
    "Insert Into t (k, d, tm, big) Values (1, StringToDateTime(\"20210208070600002\"), "
    "StringToTime(\"070600002\"), 9007199254740993)\n"
    "Insert Into t (k, d, tm, big) Values (1, StringToDateTime(\"20210208070600003\"), "
    "StringToTime(\"070600003\"), 9007199254740992)\n"
    "Insert Into t (k, d, tm, big) Values (1, StringToDateTime(\"20210208070600001\"), "
    "StringToTime(\"070600001\"), 9007199254740994)\n";

struct Case {
  const char *what;
  const char *lines;
  const char *prints;
};

const Case kCases[] = {
    {"grouped: the types",
     "Select Min(d) \"nd\", Max(tm) \"mt\", Max(big) \"mb\" From t Group By k Into r\n"
     "Print ColumnInfo(r, \"nd\", 3) + \" \" + ColumnInfo(r, \"mt\", 3) + \" \" + ColumnInfo(r, \"mb\", 3)\n",
     "38 37 39\n"},
    {"grouped: the values",
     "Select Max(d) \"md\", Min(d) \"nd\", Max(tm) \"mt\", Min(tm) \"nt\", Max(big) \"mb\", Min(big) \"nb\" "
     "From t Group By k Into r\nFetch First From r\n"
     "Print r.md + \" \" + r.nd + \" \" + r.mt + \" \" + r.nt + \" \" + r.mb + \" \" + r.nb\n",
     "20210208070600003 20210208070600001 070600003 070600001 9007199254740994 9007199254740992\n"},
    {"one group over all rows",
     "Select Max(d) \"md\", Min(big) \"nb\" From t Into r\nFetch First From r\n"
     "Print ColumnInfo(r, \"md\", 3) + \" \" + r.md + \" \" + r.nb\n",
     "38 20210208070600003 9007199254740992\n"},
    {"a later query compares the extreme as a datetime",
     "Select k, Max(d) \"md\" From t Group By k Into r\n"
     "Select * From r Where md > StringToDateTime(\"20210208070600002\") Into s\nPrint TableInfo(s, 8)\n",
     "1\n"},
};

TEST(AggregateExtremes, MinAndMaxKeepTheColumnsTypeAndExactValue) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string folder = cvtest::FreshFolder("aggregate-extremes");
    const auto r = apptest::RunLauncher("", std::string(kTable) + c.lines + "Rollback Table t\n", "", folder);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.prints);
  }
}

// The sample countries grouped by the year they were founded: the latest update of the
// 2011 group and the earliest founding date, as GDAL's SQLite dialect reads the same table
// (select substr(founded,1,4) y, max(updated), min(founded) ... group by 1).
TEST(AggregateExtremes, GroupedDatesOfASampleTableMatchGdal) {
  const std::string folder = cvtest::FreshFolder("aggregate-extremes-countries");
  cvtest::CopyFixtureTable("world/countries", folder);
  const auto r = apptest::RunLauncher(
      "",
      "Open Table \"countries.tab\"\n"
      "Select Year(founded) \"y\", Max(updated) \"mu\", Min(founded) \"mn\" From countries "
      "Where Year(founded) = 2011 Group By 1 Into g\nFetch First From g\n"
      "Print ColumnInfo(g, \"mn\", 3) + \" \" + g.mn + \" \" + g.mu\n"
      "Select Year(founded) \"y\", Max(updated) \"mu\" From countries Where Year(founded) > 0 "
      "Group By 1 Order By 2 Desc Into o\nFetch First From o\nPrint o.y + \" \" + o.mu\n",
      "", folder);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "5 20110109 20210208070600000\n2011 20210208070600000\n");
}

}  // namespace aggregate_extremes_launcher_test
}  // namespace
