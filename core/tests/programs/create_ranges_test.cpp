// Create Ranges in compiled programs: the bounds a program gets in its Float array match
// the independent reference classings of the fixture columns (scripts/
// make_range_reference.py) for every method, rounding and forced breaks; range counts
// outside 2..16, unknown methods and non-numeric expressions fail the statement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "fixture_tables.h"
#include "lxx_assembler_support.h"
#include "program_print_support.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {

// Generates small compiled programs that classify a fixture column, reads back the bounds they
// print, and compares them with stored results or expects the statement to be refused. The fixture
// opens a fresh copy of the table for each test; RunCreate wraps a test's clauses in a listing,
// runs it and turns the printed lines into numbers. Those lines travel through the one vector
// bound here by reference, so it has to be emptied before each run. Bounds are flat pairs on both
// sides, lower then upper, which lets the expected and printed lists be compared index by index.
std::vector<std::string> &g_createRangesPrinted = cvtest::ProgramPrints();

class CreateRangesTest : public cvtest::ProgramPrintTest {
 protected:
  void SetUp() override {
    ProgramPrintTest::SetUp();
    const std::string folder = cvtest::FreshFolder("create_ranges");
    const std::string tab = cvtest::CopyFixtureTable("world/countries", folder);
    // The alias must stay "countries", because the listings built in RunCreate name the table by
    // that word.
    ASSERT_EQ(cv::RunStatementQuiet(("Open Table \"" + tab + "\" As countries").c_str(), 0), 1);
  }

  // Runs Create Ranges with the clauses into a Float array, then prints the array's first n elements; the printed numbers.
  static int RunCreate(const std::string &clauses, int n, std::vector<double> *out) {
    // The array starts with one element although callers read up to 32, so the statement itself
    // has to give it room for the bounds. The clauses are spliced in as assembler tokens, and each
    // expression in them must bring its own closing 255.
    std::string listing = "global A float[1]\nproc Main\n"
                          "  code 252 kw:Create kw:Ranges kw:From 253 'countries 255 " +
                          clauses + " kw:Into kw:Variable G:A 254\n";
    // Program arrays count from 1, so n = 4 prints elements 1 to 4: two ranges, two bounds each.
    for (int i = 1; i <= n; ++i)
      listing += "       252 kw:Print 253 G:A/1 #" + std::to_string(i) + " 255 255 254\n";
    listing += "       248\nendproc\n";
    g_createRangesPrinted.clear();
    const int ok = Run("ranges.lxx", listing);
    out->clear();
    for (std::string line : g_createRangesPrinted) {
      // Numbers print with grouping commas, and std::stod stops at the first one: "1,250.5" would
      // read as 1 instead of 1250.5.
      line.erase(std::remove(line.begin(), line.end(), ','), line.end());
      out->push_back(std::stod(line));
    }
    return ok;
  }
};

struct CreateRangesReference {
  std::vector<double> bounds;   // lower 1, upper 1, lower 2, ...
};

// Groups the rows by the case name in column 0, taking the lower bound from column 10 and the
// upper from column 11. Row order becomes bound order, so a case's rows must run from its first
// range to its last. Row 0 is skipped, as are rows with fewer than 12 fields.
std::map<std::string, CreateRangesReference> CreateRangesReadReference() {
  std::map<std::string, CreateRangesReference> cases;
  const auto rows = cvtest::ReadCsvRows(std::string(CV_SOURCE_DIR) + "/core/tests/themes/data/range_reference.csv");
  for (std::size_t r = 1; r < rows.size(); ++r) {
    if (rows[r].size() < 12) continue;
    cases[rows[r][0]].bounds.push_back(std::stod(rows[r][10]));
    cases[rows[r][0]].bounds.push_back(std::stod(rows[r][11]));
  }
  return cases;
}

TEST_F(CreateRangesTest, EveryMethodMatchesTheReference) {
  const auto reference = CreateRangesReadReference();
  struct Case {
    const char *name, *clauses;
  } cases[] = {
      {"countries_count4", "kw:With 253 'area_deg 255 kw:Round 253 #0 255"},
      {"countries_count4_mean", "kw:With 253 'area_deg 255 kw:Round 253 #1 255 kw:Force kw:Break kw:At kw:Mean"},
      {"countries_ranges5_r100", "kw:With 253 'area_deg 255 kw:Use 253 \"equal ranges\" 255 kw:Number 253 #5 255 "
                                 "kw:Round 253 #100 255"},
      {"countries_ranges4_median", "kw:With 253 'area_deg 255 kw:Use 253 \"Equal Ranges\" 255 kw:Round 253 #10 255 "
                                   "kw:Force kw:Break kw:At kw:Median"},
      {"countries_ranges4_at3000", "kw:With 253 'area_deg 255 kw:Round 253 #10 255 kw:Use 253 \"EQUAL RANGES\" 255 "
                                   "kw:Force kw:Break kw:At 253 #3000 255"},
      {"countries_natural4", "kw:With 253 'area_deg 255 kw:Use 253 \"Natural Break\" 255 kw:Round 253 #0 255"},
      {"countries_stddev5_r10", "kw:With 253 'area_deg 255 kw:Use 253 \"Std Dev\" 255 kw:Number 253 #5 255 "
                                "kw:Round 253 #10 255"},
      // With Quantile Using the Use text is not looked at.
      {"countries_quantile4_parts", "kw:With 253 'area_deg 255 kw:Use 253 \"Natural\" 255 kw:Quantile kw:Using 253 "
                                    "'parts 255 kw:Round 253 #0 255"},
  };
  for (const Case &c : cases) {
    // Stops before at(), which throws for a case name absent from the reference file.
    ASSERT_TRUE(reference.count(c.name)) << c.name;
    const std::vector<double> &want = reference.at(c.name).bounds;
    std::vector<double> got;
    ASSERT_EQ(RunCreate(c.clauses, static_cast<int>(want.size()), &got), 1) << c.name << " " << Errors();
    ASSERT_EQ(got.size(), want.size()) << c.name;
    // The tolerance is relative above 1 and absolute below: a bound of 3000 may differ by 0.003,
    // one of 0.5 by 0.000001.
    for (std::size_t i = 0; i < want.size(); ++i)
      EXPECT_NEAR(got[i], want[i], 1e-6 * std::max(1.0, std::fabs(want[i]))) << c.name << " element " << i + 1;
  }
}

TEST_F(CreateRangesTest, CountsFromTwoToSixteen) {
  std::vector<double> got;
  ASSERT_EQ(RunCreate("kw:With 253 'area_deg 255 kw:Number 253 #2 255", 4, &got), 1) << Errors();
  EXPECT_EQ(got.size(), 4u);
  ASSERT_EQ(RunCreate("kw:With 253 'area_deg 255 kw:Number 253 #16 255", 32, &got), 1) << Errors();
  EXPECT_EQ(got.size(), 32u);
  // Element 0 is the lower bound of the first range and element 31 the upper bound of the
  // sixteenth.
  EXPECT_LT(got[0], got[31]);
}

TEST_F(CreateRangesTest, RefusalsFailTheStatement) {
  struct Case {
    const char *clauses;
    unsigned error;   // 0: no message of the statement's own
  } cases[] = {
      {"kw:With 253 'area_deg 255 kw:Number 253 #1 255", 0},
      {"kw:With 253 'area_deg 255 kw:Number 253 #17 255", 0},
      // The unknown method is named in the error.
      {"kw:With 253 'area_deg 255 kw:Use 253 \"Standard deviation\" 255", 47700},
      {"kw:With 253 'founded 255", 684},
      {"kw:With 253 'area_deg 255 kw:Quantile kw:Using 253 'name 255", 684},
  };
  for (const Case &c : cases) {
    std::vector<double> got;
    // The program stops at the failed statement: nothing is printed.
    EXPECT_EQ(RunCreate(c.clauses, 1, &got), 0) << c.clauses;
    EXPECT_TRUE(got.empty()) << c.clauses;
    if (c.error) {
      bool seen = false;
      for (const cvtest::PostedError &e : cvtest::PostedErrors()) seen = seen || e.id == c.error;
      EXPECT_TRUE(seen) << c.clauses << " " << Errors();
    }
  }
}

}  // namespace
