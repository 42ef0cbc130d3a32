// Range computation: rounding of breaks, the methods on small series with known answers,
// the classings of fixture columns against the independent reference table
// (scripts/make_range_reference.py), ranged and individual-value themes set up from a
// table, the bound on computed range counts, and walks over rows that nest.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "tables/table_record.h"
#include "test_support.h"
#include "themes/theme_bins.h"
#include "themes/legend_order.h"
#include "themes/theme_labels.h"
#include "themes/theme_ranges.h"
#include "foundation/locale_format.h"

namespace {

// Frees the theme when the test leaves its scope, also when a failed ASSERT returns early. Keep it
// a local and do not copy it: two holders of one pointer would both free it.
struct ThemeRangesTestHolder {
  cv::ThemeRecord *theme = nullptr;
  explicit ThemeRangesTestHolder(cv::ThemeRecord *t) : theme(t) {}
  ~ThemeRangesTestHolder() { cv::FreeThemeHandle(&theme); }
};

// Opens a copy of a fixture table under its own name; its record.
cv::TableRecord *ThemeRangesTestOpen(const std::string &fixture, const std::string &alias) {
  // The folder carries the alias, so a test that opens several tables gives each copy a folder of
  // its own.
  const std::string dir = cvtest::FreshFolder("theme_ranges_" + alias);
  const std::string copy = cvtest::CopyFixtureTable(fixture, dir);
  // The alias given here is the name the lookup below searches for. A failed open or lookup
  // answers null, which the callers assert on before they use the record.
  if (!cv::RunStatementQuiet(("Open Table \"" + copy + "\" As " + alias).c_str(), 0)) return nullptr;
  cv::TableRecord *record = nullptr;
  if (!cv::FindOpenTable(alias.c_str(), nullptr, &record)) return nullptr;
  return record;
}

// Parses the text, then binds its names against an array holding just this table. The handle
// belongs to the caller: a test either gives it to SetThemeExpr and leaves it alone, or frees it
// with ffree2.
cv::MemHandle ThemeRangesTestCompile(cv::TableRecord *table, const std::string &text) {
  cv::MemHandle code = cv::ParseExpressionText(text.c_str(), 0);
  void *tables[1] = {table};
  if (code && !cv::ResolveExpressionNames(1, tables, &code)) ffree2(&code);
  return code;
}

// Locals of a test body are destroyed before TearDown runs, so the themes go first and then the
// tables they are based on.
class ThemeRanges : public ::testing::Test {
 protected:
  // Closing all tables lets the next test open the same alias again, and clearing the errors keeps
  // a refusal provoked on purpose out of its way.
  void TearDown() override {
    cv::RunStatementQuiet("Close All", 0);
    cv::ClearErrors();
  }
};

// Gives each value a weight of 1, so the total weight is the number of rows. The values are not
// sorted here; the series passed in are written in ascending order.
cv::RangeData ThemeRangesTestData(std::vector<double> values) {
  cv::RangeData d;
  d.values = std::move(values);
  d.weights.assign(d.values.size(), 1);
  d.totalWeight = static_cast<double>(d.values.size());
  return d;
}

TEST(ThemeRangeNumbers, RoundingOfBreaksAndSizes) {
  // The last argument picks the direction: 37 in steps of 10 goes down to 30 with 0 and up to 40
  // with 1. A step of 0 leaves the value as it is.
  EXPECT_EQ(cv::RoundRangeBreak(cv::kTagFloat, 37, 10, 0), 30);
  EXPECT_EQ(cv::RoundRangeBreak(cv::kTagFloat, 37, 10, 1), 40);
  EXPECT_EQ(cv::RoundRangeBreak(cv::kTagFloat, 4, 10, 0), 0);
  EXPECT_EQ(cv::RoundRangeBreak(cv::kTagFloat, 37, 0, 1), 37);
  // 86400.5 is already a multiple of 0.25 but lies past the end of the day, so the result is held
  // at the last millisecond, 23:59:59.999.
  EXPECT_NEAR(cv::RoundRangeBreak(cv::kTagTime, 86400.5, 0.25, 1), 86399.999, 1e-9);
  // Two significant digits are kept and the rounding goes towards positive infinity: 1234 becomes
  // 1300, while -1234 becomes -1200 and not -1300.
  EXPECT_NEAR(cv::RoundSignificant(1234, 2, 0), 1300, 1e-9);
  EXPECT_NEAR(cv::RoundSignificant(-1234, 2, 0), -1200, 1e-9);
  EXPECT_EQ(cv::RoundSignificant(0, 2, 0), 0);
  // 1234 / 50 is 24.68, which rounds up to 25.
  EXPECT_NEAR(cv::RoundSignificant(1234.0 / 50, 2, 0), 25, 1e-9) << "the dot value of a largest value of 1234";
  cv::Value a{}, b{};
  cv::MakeValue(&a, cv::kTagFloat, 0.0);
  cv::MakeValue(&b, cv::kTagFloat, 12345.0);
  // The step follows the size of the values: here it is 100, a hundredth of the leading place
  // (10000) of 12345.
  EXPECT_NEAR(cv::AutoRoundStep(&a, &b), 100, 1e-9);
  cv::Value d1{}, d2{};
  d1.tag = d2.tag = cv::kTagDate;
  d1.u.date = {2001, 1, 1};
  d2.u.date = {2020, 5, 6};
  // Dates get a step of one whole day, even over a span of nineteen years.
  EXPECT_EQ(cv::AutoRoundStep(&d1, &d2), 1);
  // Dates and times go to numbers and back unchanged.
  double n = 0;
  ASSERT_TRUE(cv::ValueToRangeNumber(&d2, &n));
  cv::Value back{};
  ASSERT_TRUE(cv::RangeNumberToValue(n, cv::kTagDate, &back));
  EXPECT_EQ(back.u.date.year, 2020);
  EXPECT_EQ(back.u.date.month, 5);
  EXPECT_EQ(back.u.date.day, 6);
}

// January and February of year 0 come before day 0: their range numbers are negative,
// and every date and datetime of the calendar goes to its number and back.
TEST(ThemeRangeNumbers, DatesOfYearZero) {
  struct Case {
    int year, month, day, hour, minute;
    // Days counted from 1 March of year 0, which is 0. Year 0 is a leap year, so 1 January lies 31
    // + 29 = 60 days earlier, at -60, and 29 February is -1. 31 December is 305 days after 1
    // March.
    double number;   // of the date; the datetime adds the time of day
  } cases[] = {
      {0, 1, 1, 0, 0, -60},  {0, 1, 15, 12, 0, -46}, {0, 2, 29, 18, 0, -1},
      {0, 3, 1, 0, 0, 0},    {0, 3, 1, 6, 0, 0},     {0, 3, 2, 23, 30, 1},
      {0, 12, 31, 12, 0, 305}, {2020, 5, 6, 0, 0, 737856},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute);
    cv::Value d{};
    d.tag = cv::kTagDate;
    d.u.date = {static_cast<std::int16_t>(c.year), static_cast<std::uint8_t>(c.month), static_cast<std::uint8_t>(c.day)};
    // A start value that is no case's answer, so a conversion that succeeds without writing its
    // result still fails the comparison.
    double n = 12345;
    ASSERT_TRUE(cv::ValueToRangeNumber(&d, &n));
    EXPECT_EQ(n, c.number);
    cv::Value back{};
    ASSERT_TRUE(cv::RangeNumberToValue(n, cv::kTagDate, &back));
    ASSERT_EQ(back.tag, cv::kTagDate);
    EXPECT_EQ(back.u.date.year, c.year);
    EXPECT_EQ(back.u.date.month, c.month);
    EXPECT_EQ(back.u.date.day, c.day);

    cv::Value dt{};
    dt.tag = cv::kTagDateTime;
    dt.u.dateTime.date = d.u.date;
    dt.u.dateTime.time.hour = static_cast<std::int8_t>(c.hour);
    dt.u.dateTime.time.minute = static_cast<std::uint8_t>(c.minute);
    // The time of day is added to negative day numbers too: 29 February at 18:00 is -1 + 0.75 =
    // -0.25. The way back therefore has to round down to find the day; cutting off the fraction
    // would give 0, which is 1 March.
    const double fraction = (c.hour * 60 + c.minute) / 1440.0;
    ASSERT_TRUE(cv::ValueToRangeNumber(&dt, &n));
    EXPECT_DOUBLE_EQ(n, c.number + fraction);
    ASSERT_TRUE(cv::RangeNumberToValue(n, cv::kTagDateTime, &back));
    ASSERT_EQ(back.tag, cv::kTagDateTime);
    EXPECT_EQ(back.u.dateTime.date.year, c.year);
    EXPECT_EQ(back.u.dateTime.date.month, c.month);
    EXPECT_EQ(back.u.dateTime.date.day, c.day);
    EXPECT_EQ(back.u.dateTime.time.hour, c.hour);
    EXPECT_EQ(back.u.dateTime.time.minute, c.minute);
  }
  // Empty dates and datetimes have no number; a number before the calendar has no date.
  cv::Value empty{};
  // Year 0 alone does not make a date empty, since 1 January of year 0 has a number above. Here
  // the month and the day are 0 as well.
  empty.tag = cv::kTagDate;
  double n = 0;
  EXPECT_FALSE(cv::ValueToRangeNumber(&empty, &n));
  empty.tag = cv::kTagDateTime;
  // The time is cleared through the library because a zeroed one would read as midnight, hour 0,
  // which is a valid time.
  cv::ClearDateTime(&empty.u.dateTime);
  EXPECT_FALSE(cv::ValueToRangeNumber(&empty, &n));
  cv::Value back{};
  // -60 is the first day of the calendar, so -61 is the nearest number that has to be refused.
  EXPECT_FALSE(cv::RangeNumberToValue(-61, cv::kTagDate, &back));
}

TEST(ThemeRangeMethods, KnownSeries) {
  struct Case {
    const char *name;
    std::vector<double> values;
    // In the rows below, method 1 goes with equal count, 2 with equal ranges and 4 with standard
    // deviation.
    int method, count;
    double roundTo;
    int breakMode;
    double breakValue;
    // An upper bound is also the lower bound of the next range, and a value equal to it counts in
    // that next range: 1, 2, 3 lie in 1 to 4, and 4 begins the second. The last range includes its
    // upper bound. For the standard deviation the mean is 5 and the squared differences add up to
    // 32; divided by n - 1 = 7 the deviation is about 2.14, so the inner breaks are 2.86, 5 and
    // 7.14, with the smallest and largest value at the ends.
    std::vector<double> lower, upper;
  } cases[] = {
      // 3, 3, 2 and 2 rows.
      {"equal count 1..10", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1, 4, 0, 0, 0, {1, 4, 7, 9}, {4, 7, 9, 10}},
      // The tied 2s stay in the first range; its bound moves to the next distinct value.
      {"equal count ties", {1, 2, 2, 2, 2, 3, 4, 5}, 1, 2, 0, 0, 0, {1, 3}, {3, 5}},
      // Rounded to tens, the first share's last value 5 gives the break 10; every later row
      // rounds to 10 too, ties with it and stays below it.
      {"equal count rounded", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1, 2, 10, 0, 0, {0, 10}, {10, 10}},
      // Breaks are multiples of the step: the first share ends at 7 (10), 13 rounds to 10 too
      // and stays below, 15 rounds to 20 and begins the next range.
      {"equal count rounded to tens", {1, 3, 5, 7, 13, 15, 22, 28, 35, 41}, 1, 3, 10, 0, 0, {0, 20, 30}, {20, 30, 50}},
      // A tie at a break stays below it and shortens the share of the ranges after it.
      {"equal count later ties", {1, 1, 1, 1, 1, 2, 3, 4, 5, 6}, 1, 3, 0, 0, 0, {1, 2, 3}, {2, 3, 6}},
      {"equal ranges", {0, 10, 100}, 2, 4, 0, 0, 0, {0, 25, 50, 75}, {25, 50, 75, 100}},
      {"equal ranges broken", {100, 120, 200}, 2, 4, 0, 3, 150, {100, 125, 150, 175}, {125, 150, 175, 200}},
      {"standard deviation", {2, 4, 4, 4, 5, 5, 7, 9}, 4, 4, 0, 0, 0, {2, 2.86, 5, 7.14}, {2.86, 5, 7.14, 9}},
      {"single row", {5}, 4, 4, 0, 0, 0, {5, 5, 5, 5}, {5, 5, 5, 5}},
  };
  for (const Case &c : cases) {
    cv::RangeData d = ThemeRangesTestData(c.values);
    cv::RangeSettings s;
    s.method = c.method;
    s.count = c.count;
    s.roundTo = c.roundTo;
    s.breakAtMode = c.breakMode;
    s.breakAtValue = c.breakValue;
    std::vector<double> lo, up;
    ASSERT_TRUE(cv::ComputeRangeBreaks(d, &s, &lo, &up)) << c.name;
    // The sizes are asserted before the loop because it indexes the expected bounds with the
    // computed count.
    ASSERT_EQ(lo.size(), c.lower.size()) << c.name;
    for (std::size_t i = 0; i < lo.size(); ++i) {
      // The tolerance is 0.01 because the standard deviation bounds are written with two decimals
      // only.
      EXPECT_NEAR(lo[i], c.lower[i], 0.01) << c.name << " range " << i + 1;
      EXPECT_NEAR(up[i], c.upper[i], 0.01) << c.name << " range " << i + 1;
    }
  }
}

TEST(ThemeRangeMethods, RefusedCountsAndBreaksLeaveTheOutputAlone) {
  cv::RangeData d = ThemeRangesTestData({100, 150, 200});
  // The 7s are markers: a refused call must return before it clears or fills the vectors, so that
  // callers keep the ranges they had.
  std::vector<double> lo{7}, up{7};
  cv::RangeSettings s;
  s.method = cv::kRangeEqualRanges;
  s.breakAtMode = cv::kBreakAtValue;
  s.breakAtValue = 200;   // no range would remain above the break
  EXPECT_FALSE(cv::ComputeRangeBreaks(d, &s, &lo, &up));
  // One below the smallest count, one above the largest, and one far above it.
  for (int count : {0, cv::kThemeMaxRanges + 1, 1000}) {
    cv::RangeSettings t;
    t.count = count;
    EXPECT_FALSE(cv::ComputeRangeBreaks(d, &t, &lo, &up)) << count;
  }
  EXPECT_EQ(lo, std::vector<double>{7});
  cv::RangeData empty;
  cv::RangeSettings t;
  // Without rows there is no smallest or largest value to build ranges from, so the call reports
  // failure.
  EXPECT_FALSE(cv::ComputeRangeBreaks(empty, &t, &lo, &up));
}

// Every case of the reference table, computed from the fixture table itself.
TEST_F(ThemeRanges, ClassingsMatchTheIndependentReference) {
  const auto rows = cvtest::ReadCsvRows(std::string(CV_SOURCE_DIR) + "/core/tests/themes/data/range_reference.csv");
  ASSERT_GT(rows.size(), 20u);
  // A case spans several lines of the file, one per range. Columns 0 to 8 hold the case name,
  // table, expression, method, count, rounding step, break mode, break value and weight
  // expression; 10 and 11 hold the lower and upper bound.
  struct Expected {
    std::vector<std::string> head;
    std::vector<double> lower, upper;
  };
  std::map<std::string, Expected> cases;
  std::vector<std::string> order;
  // Starts at 1 to skip the heading line. The lines of a case have to stand in the order of its
  // ranges, as the bounds are later compared by position.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto &row = rows[r];
    ASSERT_EQ(row.size(), 12u);
    // The map sorts by name, so this list keeps the order of the file for the run below.
    if (!cases.count(row[0])) order.push_back(row[0]);
    Expected &e = cases[row[0]];
    // Each line overwrites the head, so the settings used are those of the case's last line; they
    // have to be the same on all its lines.
    e.head = row;
    e.lower.push_back(std::stod(row[10]));
    e.upper.push_back(std::stod(row[11]));
  }
  // Keyed by the table name that column 1 of the reference uses. A case on another fixture needs
  // its table opened here too, since the lookup below would otherwise yield a null record.
  std::map<std::string, cv::TableRecord *> tables;
  for (const char *t : {"countries", "places"}) {
    tables[t] = ThemeRangesTestOpen(std::string("world/") + t, t);
    ASSERT_NE(tables[t], nullptr) << t;
  }
  tables["counties"] = ThemeRangesTestOpen("us/counties", "counties");
  ASSERT_NE(tables["counties"], nullptr);
  for (const std::string &name : order) {
    const Expected &e = cases[name];
    cv::TableRecord *table = tables[e.head[1]];
    cv::MemHandle code = ThemeRangesTestCompile(table, e.head[2]);
    // An empty weight column means that no weight expression is compiled and null is passed to the
    // scan.
    cv::MemHandle weights = e.head[8].empty() ? nullptr : ThemeRangesTestCompile(table, e.head[8]);
    ASSERT_NE(code, nullptr) << name;
    cv::RangeData data;
    ASSERT_TRUE(cv::ScanExpressionValues(table, code, weights, nullptr, &data)) << name;
    cv::RangeSettings s;
    s.method = std::stoi(e.head[3]);
    s.count = std::stoi(e.head[4]);
    s.roundTo = std::stod(e.head[5]);
    s.breakAtMode = std::stoi(e.head[6]);
    s.breakAtValue = std::stod(e.head[7]);
    std::vector<double> lo, up;
    ASSERT_TRUE(cv::ComputeRangeBreaks(data, &s, &lo, &up)) << name;
    ASSERT_EQ(lo.size(), e.lower.size()) << name;
    for (std::size_t i = 0; i < lo.size(); ++i) {
      // The tolerance grows with the bound: 1e-9 for values up to 1, and about 4e-6 for a bound of
      // 4130.
      const double tl = 1e-9 * std::max(1.0, std::fabs(e.lower[i])), tu = 1e-9 * std::max(1.0, std::fabs(e.upper[i]));
      EXPECT_NEAR(lo[i], e.lower[i], tl) << name << " range " << i + 1;
      EXPECT_NEAR(up[i], e.upper[i], tu) << name << " range " << i + 1;
    }
    // These handles were never given to a theme, so they are freed here for every case.
    ffree2(&code);
    ffree2(&weights);
  }
}

TEST_F(ThemeRanges, RangedThemeFromATableCountsEveryRowOnce) {
  cv::TableRecord *table = ThemeRangesTestOpen("world/countries", "countries");
  ASSERT_NE(table, nullptr);
  ThemeRangesTestHolder h(cv::NewRangesTheme());
  // The setup goes from table to expression, number of bins and method, and only then to the data:
  // InitThemeFromData reads the rows with all of these in place.
  cv::SetBaseTable(h.theme, table);
  ASSERT_TRUE(cv::SetThemeExpr(h.theme, 0, ThemeRangesTestCompile(table, "area_deg"), "area_deg"));
  ASSERT_TRUE(cv::ResizeThemeBins(h.theme, 5));
  cv::SetRangeMethod(h.theme, cv::kRangeEqualCount);
  ASSERT_TRUE(cv::InitThemeFromData(h.theme));
  EXPECT_EQ(h.theme->dataRowCount, 177);
  // The data suggest breaks in tens: rounded so, every break is a multiple of ten.
  EXPECT_EQ(cv::GetRoundTo(h.theme), 10);
  // Six bounds for five ranges: range i runs from tens[i - 1] to tens[i], so neighbours share a
  // bound. Bins are indexed from 1 here because bin 0 takes the rows that fall in no range.
  const double tens[] = {0, 10, 20, 30, 40, 4130};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_DOUBLE_EQ(h.theme->bins[i].minValue.u.number, tens[i - 1]) << i;
    EXPECT_DOUBLE_EQ(h.theme->bins[i].maxValue.u.number, tens[i]) << i;
  }
  for (double roundTo : {10.0, 0.0}) {
    SCOPED_TRACE(roundTo);
    // A step of 0 switches the rounding off. The ranges have to be computed again after the step
    // changes.
    cv::SetRoundTo(h.theme, roundTo);
    ASSERT_TRUE(cv::ComputeThemeRanges(h.theme));
    cv::RefreshThemeLegend(h.theme, 0);
    int total = 0;
    // The sum includes bin 0. Together with the check that bin 0 is empty, it shows that the
    // counts of the five ranges add up to all 177 rows.
    for (int i = 0; i <= 5; ++i) total += h.theme->bins[i].rowCount;
    EXPECT_EQ(total, 177);
    EXPECT_EQ(h.theme->bins[0].rowCount, 0) << "every row lies in a range";
    for (int i = 1; i <= 5; ++i) {
      // Unrounded, the counts are even; rounded to tens, they follow the rounded breaks.
      if (roundTo == 0) { EXPECT_NEAR(h.theme->bins[i].rowCount, 177 / 5.0, 2) << i; }
      EXPECT_GT(h.theme->bins[i].rowCount, 0) << i;
      EXPECT_TRUE(cv::GetBinShown(h.theme, i));
    }
  }
  // Labels name both bounds; the title the table and the expression.
  EXPECT_NE(std::string(cv::GetThemeRangeLabel(h.theme, 1, nullptr)).find(" to "), std::string::npos)
      << cv::GetThemeRangeLabel(h.theme, 1, nullptr);
  EXPECT_EQ(std::string(cv::GetLegendTitle(h.theme, nullptr)), "countries by area_deg");
  // A custom label survives a refresh and is replaced when it is forced.
  cv::SetThemeRangeLabel(h.theme, 2, "mine", 1);
  // With 0 the refresh keeps labels set by hand; with 1, as below, it writes all labels anew.
  cv::RefreshThemeLegend(h.theme, 0);
  EXPECT_STREQ(cv::GetThemeRangeLabel(h.theme, 2, nullptr), "mine");
  cv::RefreshThemeLegend(h.theme, 1);
  EXPECT_STRNE(cv::GetThemeRangeLabel(h.theme, 2, nullptr), "mine");
}

// A ranged theme over dates and datetimes from 1 January of year 0 on: every row lies
// in a range, the lowest bound is the first date, and the labels print it.
TEST_F(ThemeRanges, DatesOfYearZeroLieInTheirRanges) {
  const std::string dir = cvtest::FreshFolder("theme_ranges_year0");
  ASSERT_TRUE(cv::RunStatementQuiet(("Create Table year0 (d Date, dt DateTime) File \"" + dir + "/year0.tab\"").c_str(), 0));
  // Dates as yyyymmdd numbers without their leading zeros: 101 is 1 January of year 0 and 1231 its
  // 31 December.
  for (const char *day : {"101", "115", "229", "301", "1231", "20000101"}) {
    // The nine digits appended for the datetime are hhmmssmmm, so each row lies at noon of its
    // day.
    const std::string row = std::string("Insert Into year0 (d, dt) Values (NumberToDate(") + day +
                            "), NumberToDateTime(" + day + "120000000))";
    ASSERT_TRUE(cv::RunStatementQuiet(row.c_str(), 0)) << row;
  }
  cv::TableRecord *table = nullptr;
  ASSERT_TRUE(cv::FindOpenTable("year0", nullptr, &table));
  for (const char *column : {"d", "dt"}) {
    SCOPED_TRACE(column);
    for (int method : {cv::kRangeEqualCount, cv::kRangeEqualRanges}) {
      SCOPED_TRACE(method);
      // A new theme for each method, with its expression compiled anew, so that no bins or labels
      // carry over from the pass before.
      ThemeRangesTestHolder h(cv::NewRangesTheme());
      cv::SetBaseTable(h.theme, table);
      ASSERT_TRUE(cv::SetThemeExpr(h.theme, 0, ThemeRangesTestCompile(table, column), column));
      ASSERT_TRUE(cv::ResizeThemeBins(h.theme, 3));
      cv::SetRangeMethod(h.theme, method);
      ASSERT_TRUE(cv::InitThemeFromData(h.theme));
      EXPECT_EQ(h.theme->dataRowCount, 6);
      cv::RefreshThemeLegend(h.theme, 1);
      int total = 0;
      for (int i = 0; i <= 3; ++i) total += h.theme->bins[i].rowCount;
      EXPECT_EQ(total, 6);
      EXPECT_EQ(h.theme->bins[0].rowCount, 0) << "every row lies in a range";
      cv::Value low{};
      ASSERT_TRUE(cv::SmallestRangeBound(h.theme, &low));
      // A reference into low, so it has to be read before low is freed. 1 January of year 0 gives
      // 0 * 10000 + 1 * 100 + 1 = 101.
      const cv::DateRec &first = low.tag == cv::kTagDate ? low.u.date : low.u.dateTime.date;
      EXPECT_EQ(first.year * 10000 + first.month * 100 + first.day, 101);
      cv::FreeValue(&low);
      const std::string label = cv::GetThemeRangeLabel(h.theme, 1, nullptr);
      // rfind with position 0 tests whether the label starts with the date, whatever follows it.
      EXPECT_EQ(label.rfind("01/01/0000", 0), 0u) << label;
    }
    // Custom ranges written as numbers (a theme template keeps its bounds so: yyyymmdd,
    // and the time after it) become the column's dates before the rows are counted.
    SCOPED_TRACE("custom");
    const bool dated = std::string(column) == "d";
    ThemeRangesTestHolder h(cv::NewRangesTheme());
    cv::SetBaseTable(h.theme, table);
    ASSERT_TRUE(cv::SetThemeExpr(h.theme, 0, ThemeRangesTestCompile(table, column), column));
    ASSERT_TRUE(cv::ResizeThemeBins(h.theme, 2));
    // A datetime has nine more digits for the time, so the date moves up by 1e9: 301 becomes
    // 301000000000, midnight on 1 March.
    const double scale = dated ? 1 : 1e9;
    // Both ranges share the bound 301: 29 February at noon stays below it and 1 March begins the
    // second range. The top is 2 January 2000, so that noon on the 1st still lies inside.
    const double bounds[] = {101 * scale, 301 * scale, 301 * scale, 20000102 * scale};
    for (int i = 1; i <= 2; ++i) {
      cv::Value low{}, high{};
      cv::MakeValue(&low, cv::kTagFloat, bounds[2 * i - 2]);
      cv::MakeValue(&high, cv::kTagFloat, bounds[2 * i - 1]);
      ASSERT_TRUE(cv::SetBinBounds(h.theme, i, &low, &high));
    }
    // With custom ranges the computation keeps the given bounds, converts them to the column's
    // type and counts the rows in them.
    cv::SetRangeMethod(h.theme, cv::kRangeCustom);
    ASSERT_TRUE(cv::ComputeThemeRanges(h.theme));
    const unsigned tag = dated ? cv::kTagDate : cv::kTagDateTime;
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(h.theme->bins[i].minValue.tag, tag) << i;
      EXPECT_EQ(h.theme->bins[i].maxValue.tag, tag) << i;
    }
    EXPECT_EQ(h.theme->bins[0].rowCount, 0);
    EXPECT_EQ(h.theme->bins[1].rowCount, 3) << "1 January to 29 February of year 0";
    EXPECT_EQ(h.theme->bins[2].rowCount, 3);
  }
}

TEST_F(ThemeRanges, ComputedRangeCountsStayWithinBounds) {
  cv::TableRecord *table = ThemeRangesTestOpen("world/countries", "countries");
  ASSERT_NE(table, nullptr);
  ThemeRangesTestHolder h(cv::NewRangesTheme());
  cv::SetBaseTable(h.theme, table);
  ASSERT_TRUE(cv::SetThemeExpr(h.theme, 0, ThemeRangesTestCompile(table, "area_deg"), nullptr));
  cv::SetRangeMethod(h.theme, cv::kRangeEqualRanges);
  for (int count : {cv::kThemeMaxRanges + 1, 40}) {
    // Resizing accepts more bins than can be computed; the limit is enforced by
    // ComputeThemeRanges.
    ASSERT_TRUE(cv::ResizeThemeBins(h.theme, count));
    // A marker in the last bin, which shows below whether the refused computation wrote to it.
    cv::SetBinRangeNumber(h.theme, count, 99);
    EXPECT_FALSE(cv::ComputeThemeRanges(h.theme)) << count;
    double kept = 0;
    cv::GetBinRangeNumber(h.theme, count, &kept);
    EXPECT_EQ(kept, 99) << "a refused computation leaves the bins as they were";
  }
  // The largest permitted count itself still has to work.
  ASSERT_TRUE(cv::ResizeThemeBins(h.theme, cv::kThemeMaxRanges));
  EXPECT_TRUE(cv::ComputeThemeRanges(h.theme));
}

TEST_F(ThemeRanges, IndividualValuesAndTheirLimit) {
  cv::TableRecord *countries = ThemeRangesTestOpen("world/countries", "countries");
  ASSERT_NE(countries, nullptr);
  ThemeRangesTestHolder h(cv::NewValuesTheme());
  cv::SetBaseTable(h.theme, countries);
  ASSERT_TRUE(cv::SetThemeExpr(h.theme, 0, ThemeRangesTestCompile(countries, "parts"), "parts"));
  ASSERT_TRUE(cv::InitThemeFromData(h.theme));
  // One bin for each distinct value, so bins 1 to 11 hold the values and bin 0 the rows with none
  // of them.
  EXPECT_EQ(cv::GetRangeCount(h.theme), 11);
  int total = 0;
  for (int i = 0; i <= 11; ++i) total += h.theme->bins[i].rowCount;
  EXPECT_EQ(total, 177);
  double first = 0;
  cv::GetBinRangeNumber(h.theme, 1, &first);
  EXPECT_EQ(first, 1) << "values ascend";

  cv::TableRecord *counties = ThemeRangesTestOpen("us/counties", "counties");
  ASSERT_NE(counties, nullptr);
  ThemeRangesTestHolder many(cv::NewValuesTheme());
  cv::SetBaseTable(many.theme, counties);
  ASSERT_TRUE(cv::SetThemeExpr(many.theme, 0, ThemeRangesTestCompile(counties, "area_sqdeg"), nullptr));
  // Cleared first, so that the first posted error is the one from the count below.
  cv::ClearErrors();
  EXPECT_FALSE(cv::CountIndividualValues(many.theme));
  const auto errors = cvtest::PostedErrors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].id, 346u);
  EXPECT_EQ(errors[0].arg2, "1600");
  // The bins are as many as before the refused call: none, as this theme was never filled from its
  // data.
  EXPECT_EQ(cv::GetRangeCount(many.theme), 0) << "the theme keeps its bins";
}

// A walk over one table's rows inside a walk over another's: each keeps its own place.
TEST_F(ThemeRanges, RowWalksNest) {
  cv::TableRecord *a = ThemeRangesTestOpen("world/countries", "countries");
  cv::TableRecord *b = ThemeRangesTestOpen("world/places", "places");
  ASSERT_TRUE(a && b);
  cv::RowIdList outerList = nullptr, innerList = nullptr;
  ASSERT_TRUE(cv::RowIdListCreate(&outerList));
  ASSERT_TRUE(cv::RowIdListCreate(&innerList));
  for (int id : {2, 5, 9}) cv::RowIdListAdd(&outerList, id);
  for (int id : {1, 3}) cv::RowIdListAdd(&innerList, id);
  std::vector<int> outerSeen, innerSeen;
  // The place in the list is kept in this object, so it has to outlive the loop, while each inner
  // walk gets a fresh one.
  cv::ThemeRowWalk outer;
  int outerDone = 0;
  // first is 1 on the opening step only. The done flag is raised together with the last row and
  // not one step after it, so the row is recorded before the flag is tested; three ids give
  // exactly three passes.
  for (int first = 1; !outerDone; first = 0) {
    ASSERT_TRUE(cv::ThemeRowListStep(&outer, first, a, &outerList, &outerDone));
    outerSeen.push_back(cv::GetCurrentRowId(a, nullptr));
    cv::ThemeRowWalk inner;
    int innerDone = 0;
    for (int f = 1; !innerDone; f = 0) {
      ASSERT_TRUE(cv::ThemeRowListStep(&inner, f, b, &innerList, &innerDone));
      innerSeen.push_back(cv::GetCurrentRowId(b, nullptr));
    }
  }
  EXPECT_EQ(outerSeen, (std::vector<int>{2, 5, 9}));
  // The two inner rows are seen in full for each of the three outer rows, so every inner walk
  // started again at the front of its list.
  EXPECT_EQ(innerSeen, (std::vector<int>{1, 3, 1, 3, 1, 3}));
  ffree2(&outerList);
  ffree2(&innerList);
}

}  // namespace

namespace {

TEST(ThemeLabels, BoundsTimesAndKeys) {
  char text[64];
  cv::FormatRangeBoundDouble(1.5e12, 0, 2, text, sizeof text, 1);
  EXPECT_STREQ(text, "1.5e+12");
  cv::FormatRangeBoundDouble(100, 0, 3, text, sizeof text, 0);
  EXPECT_STREQ(text, "100");
  // 3723.4567 seconds are 3600 + 120 + 3.4567. The fraction is rounded to 457 milliseconds and not
  // cut off at 456.
  const cv::TimeRec t = cv::SecondsToTime(3723.4567);
  EXPECT_EQ(t.hour, 1);
  EXPECT_EQ(t.minute, 2);
  EXPECT_EQ(t.second, 3);
  EXPECT_EQ(t.milliseconds, 457);
  // A negative number of seconds is no time of day. Hour -1 marks that and cannot be confused with
  // midnight, hour 0.
  EXPECT_EQ(cv::SecondsToTime(-1).hour, -1);
  char pattern[32];
  // The milliseconds go directly after the seconds and before the AM/PM mark, with the decimal
  // symbol of the locale, so the expected text is built from that symbol. A pattern without
  // seconds, as below, stays unchanged.
  cv::AddMillisToPattern("HH:mm:ss tt", pattern, sizeof pattern);
  EXPECT_EQ(std::string(pattern), std::string("HH:mm:ss") + cv::GetDecimalSymbol() + "fff tt");
  cv::AddMillisToPattern("HH:mm", pattern, sizeof pattern);
  EXPECT_STREQ(pattern, "HH:mm");
  cv::Value v{};
  // Text is written between quotes and each quote inside it is doubled, so the reader can tell
  // where the text ends.
  cv::MakeValue(&v, cv::kTagChar, "Say \"hi\"");
  cv::ValueToRangeText(&v, text, sizeof text);
  EXPECT_STREQ(text, "\"Say \"\"hi\"\"\"");
  cv::FreeValue(&v);
  cv::Value d{};
  d.tag = cv::kTagDate;
  d.u.date = {2020, 5, 6};
  cv::ValueToRangeText(&d, text, sizeof text);
  EXPECT_STREQ(text, "20200506");
  cv::Value f{};
  cv::MakeValue(&f, cv::kTagFloat, 0.1);
  // 0.1 has no exact binary form; the text has to be the short one and not a long run of digits.
  cv::ValueToRangeText(&f, text, sizeof text);
  EXPECT_STREQ(text, "0.1");
}

TEST(ThemeLabels, GraduatedSamplesAndDotDensity) {
  ThemeRangesTestHolder g(cv::NewGraduatedTheme());
  cv::SetGraduation(g.theme, 1, 0);
  cv::SetGraduatedMaxValue(g.theme, 1000);
  cv::SymbolStyle s{};
  s.code = 34;
  s.pointSize = 24;
  cv::SetGraduatedSymbol(g.theme, &s);
  cv::SetInflectSymbol(g.theme, &s, 0);
  cv::RefreshThemeLegend(g.theme, 1);
  // Six samples: the last stands for the full value of 1000, the fourth for a tenth of it, and the
  // first for a negative value.
  EXPECT_EQ(cv::GetRangeCount(g.theme), 6);
  // The buffer is larger than the text because the localised number may gain a grouping mark. 100
  // below is too short for one and is compared as it is.
  char thousand[16] = "1000";
  cv::LocalizeNumberText(thousand, sizeof thousand);   // in the user's number format
  EXPECT_STREQ(cv::GetThemeRangeLabel(g.theme, 6, nullptr), thousand);
  EXPECT_STREQ(cv::GetThemeRangeLabel(g.theme, 4, nullptr), "100");
  EXPECT_TRUE(cv::GetBinShown(g.theme, 6));
  EXPECT_FALSE(cv::GetBinShown(g.theme, 1)) << "negative samples hidden while negatives are off";
  EXPECT_GT(g.theme->bins[6].styles.symbol.pointSize, g.theme->bins[4].styles.symbol.pointSize);
  cv::SetInflectSymbol(g.theme, &s, 1);
  // The refresh is not forced, yet the negative samples appear: whether a bin is shown follows the
  // settings, while only labels set by hand are kept.
  cv::RefreshThemeLegend(g.theme, 0);
  EXPECT_TRUE(cv::GetBinShown(g.theme, 1));

  ThemeRangesTestHolder d(cv::NewDensityTheme());
  cv::SetDotValue(d.theme, 25);
  cv::RefreshThemeLegend(d.theme, 1);
  // A dot density theme has no ranges; its single legend line, which tells the value of a dot,
  // sits in bin 0.
  EXPECT_NE(std::string(cv::GetThemeRangeLabel(d.theme, 0, nullptr)).find("25"), std::string::npos);
  EXPECT_TRUE(cv::GetBinShown(d.theme, 0));
}

}  // namespace
