// Nearest into a projected table as a user types it: a point inside the rectangle "inner"
// pairs with it at distance 0 whatever the distance type (the default, spherical, stands
// for Type Spherical and writes the same row); with Ignore Contains the pair of objects
// of which one holds the other is left out, and the point pairs with "far" at the
// distance the oracles give (scripts/make_nearest_albers_reference.sh: cs2cs and geod on
// the sphere, the plain difference in the plane), which ObjectDistance gives as well.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace nearest_launcher_test {

const char kAlbers[] = "CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0 "
                       "Bounds (-3e+07, -1.5e+07) (3e+07, 1.5e+07)";

struct Case {
  const char *clauses;
  const char *to;
  bool spherical;  // which length the connection is measured by
};

const Case kCases[] = {
    {"", "inner", true},
    {"Type Spherical", "inner", true},
    {"Type Cartesian", "inner", false},
    {"Ignore Contains", "far", true},
    {"Type Spherical Ignore Contains", "far", true},
    {"Type Cartesian Ignore Contains", "far", false},
};

TEST(NearestLauncher, APointInsideAnAreaPairsWithItUnlessContainsIsIgnored) {
  double sphericalKm = 0, cartesianKm = 0;
  {
    std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/app/data/nearest_albers.csv");
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf", &sphericalKm, &cartesianKm), 2);
  }
  const std::string folder = cvtest::FreshFolder("nearest-albers");
  std::string input = std::string("Set ") + kAlbers + "\n";
  for (const char *t : {"areas", "pts", "pairs"}) {
    input += std::string("Create Table ") + t + " (name Char(10)) File \"" + folder + "/" + t + ".tab\"\n";
    input += std::string("Create Map For ") + t + " " + kAlbers + "\n";
  }
  input += "Dim o As Object\n"
           "Create Rect Into Variable o (0, 0) (100000, 100000)\n"
           "Insert Into areas (name, obj) Values (\"inner\", o)\n"
           // A region, not a rectangle: a rectangle taken into longitude and latitude
           // becomes the box of its corners there, wider than its sides.
           "Create Region Into Variable o 1 5 (300000, 0) (300000, 100000) (400000, 100000) (400000, 0) "
           "(300000, 0)\n"
           "Insert Into areas (name, obj) Values (\"far\", o)\n"
           "Insert Into pts (name, obj) Values (\"p\", CreatePoint(50000, 50000))\n";
  for (const Case &c : kCases) {
    input += std::string("Nearest From Table pts To areas Into pairs ") + c.clauses + " Data name = areas.name\n";
    input += "Print TableInfo(pairs, 8)\n";
  }
  input += "Select * From pairs\n";
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    if (i) input += "Fetch Next From Selection\n";
    input += "Print Selection.name + \" \" + Format$(SphericalObjectLen(Selection.obj, \"km\"), \"0.000\") + \" \" + "
             "Format$(CartesianObjectLen(Selection.obj, \"km\"), \"0.000\")\n";
  }
  // The distance function measures the same on the sphere in the session's projection.
  input += "Print Format$(ObjectDistance(CreatePoint(50000, 50000), o, \"km\"), \"0.000\")\n"
           "Rollback Table pairs\n";
  const auto r = apptest::RunLauncher("", input, "", folder);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("could not be processed"), std::string::npos) << r.err;
  std::istringstream out(r.out);
  // Each statement wrote its one row.
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    int rows = 0;
    ASSERT_TRUE(out >> rows) << r.out;
    EXPECT_EQ(rows, static_cast<int>(i + 1)) << kCases[i].clauses;
  }
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.clauses);
    std::string to;
    double spherical = -1, cartesian = -1;
    ASSERT_TRUE(out >> to >> spherical >> cartesian) << r.out;
    EXPECT_EQ(to, c.to);
    if (std::string(c.to) == "inner") {
      EXPECT_EQ(spherical, 0);
      EXPECT_EQ(cartesian, 0);
    } else if (c.spherical) {
      EXPECT_NEAR(spherical, sphericalKm, 0.01);
    } else {
      EXPECT_NEAR(cartesian, cartesianKm, 0.001);
    }
  }
  double distance = -1;
  ASSERT_TRUE(out >> distance) << r.out;
  EXPECT_NEAR(distance, sphericalKm, 0.01);
}

}  // namespace nearest_launcher_test
}  // namespace
