// Geographic joins and subqueries between tables of different coordinate systems, as a
// user types them: the countries in longitude and latitude against the states committed
// in a Transverse Mercator zone find the same pairs, with every geographic operator and
// in either order, as the same statements find once the states are committed into the
// countries' own system. Objects far from the zone's meridian have no position in the
// zone, so no pair may depend on moving a country into it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace spatial_join_systems_launcher_test {

using apptest::RunLauncher;

struct OperatorCase {
  const char *words;
  bool countriesFirstFinds;  // countries written first, the join finds pairs
  bool statesFirstFinds;
};

const OperatorCase kOperators[] = {
    {"Contains", true, false},        {"Contains Part", true, true},
    {"Contains Entire", true, false}, {"Within", false, true},
    {"Partly Within", true, true},    {"Entirely Within", false, true},
    {"Intersects", true, true},
};

// Against the table opened as `zone` (projected) and as `same` (the same objects in the
// countries' system): each pair of statements prints the two counts on one line.
std::string CountsScript() {
  std::string s;
  for (const OperatorCase &op : kOperators) {
    for (int order = 0; order < 2; ++order) {
      for (const char *t : {"zone", "same"}) {
        const std::string other = t;
        s += order == 0 ? "Select * From c, " + other + " Where c.obj " + op.words + " " + other + ".obj"
                        : "Select * From " + other + ", c Where " + other + ".obj " + op.words + " c.obj";
        s += " Into r_" + other + " NoSelect\n";
      }
      s += "Print Str$(TableInfo(r_zone, 8)) + \" \" + Str$(TableInfo(r_same, 8))\n";
    }
  }
  return s;
}

std::vector<std::pair<long, long>> ParseCounts(const std::string &out) {
  std::vector<std::pair<long, long>> counts;
  std::istringstream in(out);
  long a = 0, b = 0;
  while (in >> a >> b) counts.emplace_back(a, b);
  return counts;
}

void ExpectSameCounts(const std::vector<std::pair<long, long>> &counts, bool pointsOnly) {
  ASSERT_EQ(counts.size(), std::size(kOperators) * 2);
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const OperatorCase &op = kOperators[i / 2];
    SCOPED_TRACE(std::string(op.words) + (i % 2 ? " (zone table first)" : " (countries first)"));
    EXPECT_EQ(counts[i].first, counts[i].second);
    const bool finds = i % 2 ? op.statesFirstFinds : op.countriesFirstFinds;
    if (finds && !pointsOnly) {
      EXPECT_GT(counts[i].first, 0);
    }
  }
}

const char kZone[] = "CoordSys Earth Projection 8, 74, \"m\", -93, 0, 0.9996, 500000, 0";

TEST(SpatialJoinSystems, StatesInAZoneMeetTheCountriesAsInOneSystem) {
  const std::string folder = cvtest::FreshFolder("join-systems-states");
  const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  std::string input = "Open Table \"" + countries + "\" As c\n"
                      "Open Table \"" + states + "\" As s\n"
                      "Commit Table s As \"" + folder + "/zone.tab\" " + kZone + "\n"
                      "Open Table \"" + folder + "/zone.tab\" As zone\n"
                      "Commit Table zone As \"" + folder + "/same.tab\" CoordSys Table c\n"
                      "Open Table \"" + folder + "/same.tab\" As same\n";
  input += CountsScript();
  // A subquery of one country: the states it holds, found in either system.
  input += "Select * From zone Where obj Within (Select obj From c Where name = \"United States of America\") "
           "Into u_zone NoSelect\n"
           "Select * From same Where obj Within (Select obj From c Where name = \"United States of America\") "
           "Into u_same NoSelect\n"
           "Print Str$(TableInfo(u_zone, 8)) + \" \" + Str$(TableInfo(u_same, 8))\n";
  const auto r = RunLauncher("", input, "", folder);
  EXPECT_EQ(r.status, 0) << r.err;
  auto counts = ParseCounts(r.out);
  ASSERT_EQ(counts.size(), std::size(kOperators) * 2 + 1) << r.out;
  const auto subquery = counts.back();
  counts.pop_back();
  ExpectSameCounts(counts, false);
  EXPECT_EQ(subquery.first, subquery.second);
  EXPECT_GT(subquery.first, 30);
}

// More than a few dozen rows on each side: the join holds the smaller table in memory.
TEST(SpatialJoinSystems, PlacesInAZoneMeetTheCountriesAsInOneSystem) {
  const std::string folder = cvtest::FreshFolder("join-systems-places");
  const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
  const std::string places = cvtest::CopyFixtureTable("world/places", folder);
  std::string input = "Open Table \"" + countries + "\" As c\n"
                      "Open Table \"" + places + "\" As p\n"
                      "Commit Table p As \"" + folder + "/zone.tab\" " + kZone + "\n"
                      "Open Table \"" + folder + "/zone.tab\" As zone\n"
                      "Commit Table zone As \"" + folder + "/same.tab\" CoordSys Table c\n"
                      "Open Table \"" + folder + "/same.tab\" As same\n";
  input += CountsScript();
  input += "Select * From c, zone Where c.obj Contains zone.obj Into held NoSelect\n"
           "Print Str$(TableInfo(held, 8)) + \" 0\"\n";
  const auto r = RunLauncher("", input, "", folder);
  EXPECT_EQ(r.status, 0) << r.err;
  auto counts = ParseCounts(r.out);
  ASSERT_EQ(counts.size(), std::size(kOperators) * 2 + 1) << r.out;
  EXPECT_GT(counts.back().first, 30);
  counts.pop_back();
  ExpectSameCounts(counts, true);
}

// Zones beside the antimeridian reach across it: the objects they keep meet the countries
// where they are, and a copy back into longitude and latitude puts every one where it
// was before the zone held it.
struct AntimeridianCase {
  const char *table;     // fixture
  const char *key;       // column naming a row
  const char *meridian;  // of the zone
  const char *words;     // the geographic operator of the join
  long pairs;            // the pairs the join finds in longitude and latitude
};

TEST(SpatialJoinSystems, ZonesBesideTheAntimeridianKeepTheirObjectsWhereTheyAre) {
  const AntimeridianCase cases[] = {
      {"world/places", "name", "-177", "Within", 13},
      {"us/states", "name", "177", "Intersects", 10},
  };
  for (const AntimeridianCase &c : cases) {
    SCOPED_TRACE(c.table);
    const std::string folder = cvtest::FreshFolder("join-systems-antimeridian");
    const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
    const std::string source = cvtest::CopyFixtureTable(c.table, folder);
    const std::string key = c.key;
    const std::string input =
        "Open Table \"" + countries + "\" As c\n"
        "Open Table \"" + source + "\" As t\n"
        "Commit Table t As \"" + folder + "/zone.tab\" CoordSys Earth Projection 8, 104, \"m\", " + c.meridian +
        ", 0, 0.9996, 500000, 0\n"
        "Open Table \"" + folder + "/zone.tab\" As zone\n"
        "Commit Table zone As \"" + folder + "/back.tab\" CoordSys Table c\n"
        "Open Table \"" + folder + "/back.tab\" As back\n"
        "Select * From zone Where obj Into kept NoSelect\n"
        "Select * From zone, c Where zone.obj " + c.words + " c.obj Into pairs NoSelect\n"
        "Select * From back Where obj Into held NoSelect\n"
        "Select * From held, t Where held." + key + " = t." + key +
        " And Abs(CentroidX(held.obj) - CentroidX(t.obj)) < 0.00001"
        " And Abs(CentroidY(held.obj) - CentroidY(t.obj)) < 0.00001 Into same NoSelect\n"
        "Print Str$(TableInfo(kept, 8)) + \" \" + Str$(TableInfo(pairs, 8))\n"
        "Print Str$(TableInfo(held, 8)) + \" \" + Str$(TableInfo(same, 8))\n";
    const auto r = RunLauncher("", input, "", folder);
    EXPECT_EQ(r.status, 0) << r.err;
    const auto counts = ParseCounts(r.out);
    ASSERT_EQ(counts.size(), 2u) << r.out << r.err;
    EXPECT_GT(counts[0].first, 0);
    EXPECT_EQ(counts[0].second, c.pairs);
    EXPECT_EQ(counts[1].first, counts[0].first);
    EXPECT_EQ(counts[1].second, counts[1].first);
  }
}

// A region around a pole has no image in a conic projection (it would cover the whole
// plane): the states in their own conic system meet Antarctica nowhere, whether asked by
// a join or by a subquery, and a subquery gives the join's answer for each operator.
TEST(SpatialJoinSystems, ARegionAroundAPoleMeetsAProjectedTableAsItsJoinDoes) {
  const std::string folder = cvtest::FreshFolder("join-systems-pole");
  const std::string countries = cvtest::CopyFixtureTable("world/countries", folder);
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  std::string input = "Open Table \"" + countries + "\" As c\n"
                      "Open Table \"" + states + "\" As s\n";
  for (const OperatorCase &op : kOperators) {
    const std::string words = op.words;
    input += "Select * From s Where obj " + words +
             " (Select obj From c Where name = \"Antarctica\") Into q_sub NoSelect\n"
             "Select * From s, c Where s.obj " + words +
             " c.obj And c.name = \"Antarctica\" Into q_join NoSelect\n"
             "Print Str$(TableInfo(q_sub, 8)) + \" \" + Str$(TableInfo(q_join, 8))\n";
  }
  const auto r = RunLauncher("", input, "", folder);
  EXPECT_EQ(r.status, 0) << r.err;
  const auto counts = ParseCounts(r.out);
  ASSERT_EQ(counts.size(), std::size(kOperators)) << r.out << r.err;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    SCOPED_TRACE(kOperators[i].words);
    EXPECT_EQ(counts[i].first, counts[i].second);
    EXPECT_EQ(counts[i].first, 0);
  }
}

}  // namespace spatial_join_systems_launcher_test
}  // namespace
