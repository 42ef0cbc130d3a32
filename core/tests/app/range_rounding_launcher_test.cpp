// The thematic map wizard's equal-count ranges as a user makes them: the Shade statement it
// runs has the breaks of the reference classing (scripts/make_range_reference.py), with the
// "Round by" step and without one; rounded, every break is a multiple of the step.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app_support.h"
#include "fixture_tables.h"
#include "test_support.h"

namespace {
namespace range_rounding_launcher_test {

void Write(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The bounds "lo : hi" of the Shade statement's ranges, in order.
std::vector<double> ShadeBounds(const std::string &out) {
  std::vector<double> bounds;
  const std::regex range(R"(^\s*(-?[0-9.eE+-]+) : (-?[0-9.eE+-]+) (Brush|Symbol))");
  std::size_t at = 0;
  while (at < out.size()) {
    std::size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(at, end - at);
    std::smatch m;
    if (std::regex_search(line, m, range)) {
      bounds.push_back(std::stod(m[1]));
      bounds.push_back(std::stod(m[2]));
    }
    at = end + 1;
  }
  return bounds;
}

std::vector<double> ReferenceBounds(const std::string &name) {
  std::vector<double> bounds;
  for (const auto &row : cvtest::ReadCsvRows(std::string(CV_SOURCE_DIR) + "/core/tests/themes/data/range_reference.csv")) {
    if (row.size() >= 12 && row[0] == name) {
      bounds.push_back(std::stod(row[10]));
      bounds.push_back(std::stod(row[11]));
    }
  }
  return bounds;
}

TEST(RangeRoundingLauncher, WizardEqualCountBreaksFollowTheRoundingStep) {
  const std::string dir = cvtest::FreshFolder("range_rounding_launcher");
  const std::string countries = cvtest::CopyFixtureTable("world/countries", dir);
  const std::string places = cvtest::CopyFixtureTable("world/places", dir);
  struct Case {
    const char *reference, *table, *column, *rounding;
    double step;
  } cases[] = {{"countries_count5_r10", "countries", "area_deg", "10", 10},
               {"countries_count5", "countries", "area_deg", "(none)", 0},
               // A step offered by the list is a power of ten exactly: the breaks are whole.
               {"places_count5_r10000", "places", "pop", "10000", 10000}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.reference);
    const std::string answers = dir + "/answers.txt";
    Write(answers, std::string("dialog 5050\nset 8 on\npress 5\n") + "dialog 5060\nset 8 " + c.table +
                       "\nset 9 " + c.column + "\npress 5\n" + "dialog 5080\npress 7\nok\n" +
                       "dialog 5090\nset 5 \"Equal Count\"\nset 6 5\nset 7 \"" + c.rounding + "\"\nok\n");
    auto r = apptest::RunLauncher("--answers '" + answers + "'",
                                  "Open Table \"" + countries + "\" As countries\n"
                                  "Open Table \"" + places + "\" As places\n"
                                  "Map From " + c.table + "\n"
                                  "Run Menu Command 307\n"
                                  "Print WindowInfo(FrontWindow(), 15)\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<double> got = ShadeBounds(r.out), want = ReferenceBounds(c.reference);
    ASSERT_EQ(want.size(), 10u);
    ASSERT_EQ(got.size(), want.size()) << r.out;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i], want[i], 1e-6 * std::max(1.0, std::fabs(want[i]))) << "bound " << i << "\n" << r.out;
      if (c.step > 0) { EXPECT_DOUBLE_EQ(std::fmod(got[i], c.step), 0) << "bound " << i; }
    }
  }
}

}  // namespace range_rounding_launcher_test
}  // namespace
