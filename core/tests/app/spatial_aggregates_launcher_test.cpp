// The spatial aggregates of Select as a user types them: the counties of Nevada and Utah
// grouped by state give, per state, the union of their counties (AggregateCombine), the
// hull around them (AggregateConvexHull), the rectangle around them (AggregateMBR) and one
// buffer around them all (AggregateBuffer), as shapely makes them of the same counties
// (scripts/make_spatial_aggregate_reference.py); the result is a table whose rows have
// those objects, which a map shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace spatial_aggregates_launcher_test {

struct Reference {
  int state = 0, counties = 0, polygons = 0;
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  int hullNodes = 0;
};

std::vector<Reference> ReadReference() {
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/app/data/spatial_aggregates.csv");
  std::string line;
  std::getline(in, line);
  std::vector<Reference> refs;
  while (std::getline(in, line)) {
    Reference r;
    if (std::sscanf(line.c_str(), "%d,%d,%d,%lf,%lf,%lf,%lf,%d", &r.state, &r.counties, &r.polygons, &r.xmin,
                    &r.ymin, &r.xmax, &r.ymax, &r.hullNodes) == 8)
      refs.push_back(r);
  }
  return refs;
}

const char kBounds[] =
    "Format$(ObjectGeography(@.obj, 1), \"0.000000\") + \" \" + Format$(ObjectGeography(@.obj, 2), \"0.000000\") + "
    "\" \" + Format$(ObjectGeography(@.obj, 3), \"0.000000\") + \" \" + "
    "Format$(ObjectGeography(@.obj, 4), \"0.000000\")";

std::string Bounds(const std::string &table) {
  std::string s = kBounds;
  for (std::size_t at = s.find('@'); at != std::string::npos; at = s.find('@')) s.replace(at, 1, table);
  return s;
}

// One grouped Select of the two states into the table, then a line for each state.
std::string ForEachState(const std::string &table, const std::string &aggregate, const std::string &print) {
  std::string s = "Select state_fips, Count(*), " + aggregate + ", Sum(Area(obj, \"sq km\")) From counties "
                  "Where state_fips = 32 Or state_fips = 49 Group By state_fips Order By state_fips Into " +
                  table + "\n";
  s += "Fetch First From " + table + "\nPrint " + print + "\n";
  s += "Fetch Next From " + table + "\nPrint " + print + "\n";
  return s;
}

struct Bound4 {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

void ExpectBounds(const Bound4 &b, const Reference &r, double grown) {
  EXPECT_NEAR(b.xmin, r.xmin, 1e-5 + grown * 2);
  EXPECT_NEAR(b.xmax, r.xmax, 1e-5 + grown * 2);
  // North and south the buffer grows by its width in latitude.
  EXPECT_NEAR(b.ymin, r.ymin - grown, 1e-5 + grown * 0.03);
  EXPECT_NEAR(b.ymax, r.ymax + grown, 1e-5 + grown * 0.03);
}

TEST(SpatialAggregates, EachStateOfCountiesAsShapelyMakesIt) {
  const std::vector<Reference> refs = ReadReference();
  ASSERT_EQ(refs.size(), 2u);
  const std::string folder = cvtest::FreshFolder("spatial-aggregates");
  const std::string counties = cvtest::CopyFixtureTable("us/counties", folder);
  std::string input = "Open Table \"" + counties + "\" As counties\n";
  // The union: the kind shown in its column, the object's kind, polygons, bounds, area
  // and the sum of the counties' areas.
  input += ForEachState("comb", "AggregateCombine(obj)",
                        "comb.COL1 + \" \" + comb.COL2 + \" \" + comb.COL3 + \" \" + ObjectInfo(comb.obj, 1) + \" \" + "
                        "ObjectInfo(comb.obj, 20) + \" \" + " + Bounds("comb") +
                            " + \" \" + Format$(Area(comb.obj, \"sq km\"), \"0.0\") + \" \" + Format$(comb.COL4, \"0.0\")");
  input += ForEachState("hull", "AggregateConvexHull(obj)",
                        "ObjectInfo(hull.obj, 1) + \" \" + ObjectInfo(hull.obj, 21) + \" \" + " + Bounds("hull"));
  input += ForEachState("box", "AggregateMBR(obj)", "ObjectInfo(box.obj, 1) + \" \" + " + Bounds("box"));
  input += ForEachState("buf", "AggregateBuffer(obj, 24, 10, \"km\")",
                        "ObjectInfo(buf.obj, 1) + \" \" + " + Bounds("buf") +
                            " + \" \" + Format$(Area(buf.obj, \"sq km\"), \"0.0\")");
  // Without Group By: one row of all the rows.
  input += "Select AggregateMBR(obj) \"box\" From counties Where state_fips = 49 Into one\n"
           "Print TableInfo(one, 8) + \" \" + one.box\n";
  input += "Map From comb\n"
           "Save Window FrontWindow() As \"" + folder + "/states.png\" Type \"PNG\" Width 4 Units \"in\" Height 4 Units \"in\"\n";
  const auto r = apptest::RunLauncher("", input, "", folder);
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream out(r.out);
  std::vector<double> combinedArea(2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("union " + std::to_string(refs[i].state));
    int state = 0, count = 0, type = 0, polygons = 0;
    std::string kind;
    Bound4 b;
    double area = 0, sum = 0;
    ASSERT_TRUE(out >> state >> count >> kind >> type >> polygons >> b.xmin >> b.ymin >> b.xmax >> b.ymax >> area >>
                sum)
        << r.out << r.err;
    EXPECT_EQ(state, refs[i].state);
    EXPECT_EQ(count, refs[i].counties);
    EXPECT_EQ(kind, "Region");
    EXPECT_EQ(type, 7);
    EXPECT_EQ(polygons, refs[i].polygons);
    ExpectBounds(b, refs[i], 0);
    // The counties tile the state: the union's area is the sum of theirs.
    EXPECT_NEAR(area, sum, sum * 1e-3);
    combinedArea[static_cast<std::size_t>(i)] = area;
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("hull " + std::to_string(refs[i].state));
    int type = 0, nodes = 0;
    Bound4 b;
    ASSERT_TRUE(out >> type >> nodes >> b.xmin >> b.ymin >> b.xmax >> b.ymax) << r.out;
    EXPECT_EQ(type, 7);
    EXPECT_EQ(nodes, refs[i].hullNodes);
    ExpectBounds(b, refs[i], 0);
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("rectangle " + std::to_string(refs[i].state));
    int type = 0;
    Bound4 b;
    ASSERT_TRUE(out >> type >> b.xmin >> b.ymin >> b.xmax >> b.ymax) << r.out;
    EXPECT_EQ(type, 8);
    ExpectBounds(b, refs[i], 0);
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("buffer " + std::to_string(refs[i].state));
    int type = 0;
    Bound4 b;
    double area = 0;
    ASSERT_TRUE(out >> type >> b.xmin >> b.ymin >> b.xmax >> b.ymax >> area) << r.out;
    EXPECT_EQ(type, 7);
    // 10 km in latitude on the sphere of the spherical measures.
    ExpectBounds(b, refs[i], 10.0 / (6370.997 * M_PI / 180));
    EXPECT_GT(area, combinedArea[static_cast<std::size_t>(i)] * 1.01);
  }
  int rows = 0;
  std::string box;
  ASSERT_TRUE(out >> rows >> box) << r.out;
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(box, "Rectangle");
  EXPECT_GT(std::filesystem::file_size(folder + "/states.png"), 1000u);
}

// What a statement cannot use is refused with its reason, and nothing is made.
TEST(SpatialAggregates, ArgumentsThatCannotBeUsedAreRefused) {
  const std::string folder = cvtest::FreshFolder("spatial-aggregates-refused");
  const std::string counties = cvtest::CopyFixtureTable("us/counties", folder);
  const auto r = apptest::RunLauncher(
      "",
      "Open Table \"" + counties + "\" As counties\n"
      "Select AggregateBuffer(obj, 24, 10, \"parsec\") From counties Where state_fips = 49 Into a\n"
      "Select AggregateBuffer(obj, 24, 10, \"sq km\") From counties Where state_fips = 49 Into b\n"
      "Select AggregateCombine(name) From counties Where state_fips = 49 Into c\n"
      "Select AggregateBuffer(obj, 24) From counties Where state_fips = 49 Into d\n"
      "Select AggregateBuffer(obj, 1, 10, \"km\") From counties Where state_fips = 49 Into e\n"
      "Print NumTables()\n",
      "", folder);
  EXPECT_EQ(r.status, 1);
  const std::string messages = apptest::MessageTexts(r.err);
  EXPECT_NE(messages.find("Unknown unit: parsec"), std::string::npos) << messages;
  EXPECT_NE(messages.find("sq km is not a linear unit"), std::string::npos) << messages;
  EXPECT_NE(apptest::ErrorBlockOfLine(r.err, 4).find("AggregateCombine"), std::string::npos) << r.err;
  EXPECT_NE(apptest::ErrorBlockOfLine(r.err, 5), "") << r.err;
  EXPECT_NE(messages.find("Argument 2 of function AggregateBuffer is out of range"), std::string::npos) << messages;
  // No result was made: counties is the one table open.
  EXPECT_EQ(r.out, "1\n");
  EXPECT_EQ(r.err.find("Unknown function"), std::string::npos) << r.err;
}

}  // namespace spatial_aggregates_launcher_test
}  // namespace
