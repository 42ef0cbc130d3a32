// TableInfo's bounds (codes 20 to 23) of a table seen from another coordinate system than
// its own are the bounds of its stored box's converted outline, as cs2cs converts that
// outline (data/table_bounds.csv, made by scripts/make_table_bounds_reference.py). The
// two converted corners alone miss the parts of the box a projection bends outwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "statement_folder_support.h"

namespace {

struct TableBoundsCase {
  std::string name, table, row, system;
  double box[4];
};

std::vector<TableBoundsCase> TableBoundsCases() {
  std::vector<TableBoundsCase> out;
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/statements/data/table_bounds.csv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream s(line);
    TableBoundsCase c;
    std::getline(s, c.name, '|');
    std::getline(s, c.table, '|');
    std::getline(s, c.row, '|');
    std::getline(s, c.system, '|');
    for (double &v : c.box) {
      std::string field;
      std::getline(s, field, '|');
      v = std::strtod(field.c_str(), nullptr);
    }
    out.push_back(c);
  }
  return out;
}

class TableBoundsInSession : public cvtest::StatementFolderTest {
 protected:
  TableBoundsInSession() : StatementFolderTest("table_bounds") {}
};

TEST_F(TableBoundsInSession, BoundsAreThoseOfTheConvertedOutline) {
  const auto cases = TableBoundsCases();
  ASSERT_FALSE(cases.empty());
  int n = 0;
  for (const TableBoundsCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = c.table.substr(0, c.table.find('/'));
    const std::string name = c.table.substr(c.table.find('/') + 1);
    if (n == 0) OpenCopy(folder, name);
    // A table of the one row: its stored bounds are the row's.
    const std::string one = "one" + std::to_string(++n);
    ASSERT_TRUE(Do("Set CoordSys Table " + name));
    ASSERT_TRUE(Do("Select * From " + name + " Where name = \"" + c.row + "\" Into sel NoSelect"));
    ASSERT_TRUE(Do("Commit Table sel As \"" + dir_ + "/" + one + ".tab\""));
    ASSERT_TRUE(Do("Close Table sel"));
    ASSERT_TRUE(Do("Open Table \"" + dir_ + "/" + one + ".tab\""));
    ASSERT_TRUE(Do("Set CoordSys " + c.system));
    // Three metres, as the outline's points fall on the edges (the corners alone miss by
    // tens of kilometres).
    const double tolerance = c.system.rfind("Earth Projection 1,", 0) == 0 ? 3e-5 : 3.0;
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(Number("TableInfo(" + one + ", " + std::to_string(20 + k) + ")"), c.box[k], tolerance)
          << "code " << 20 + k;
  }
}

// A table in a polar system whose box holds the pole (data/polar_table_bounds.csv, made
// by scripts/make_polar_table_bounds_reference.py with GDAL's bounds transformation): in
// longitude/latitude its bounds reach the pole and span every longitude. The converted
// outline alone stopped at the box's edges, 50 degrees short of the pole, and at the
// longitudes its samples happened to meet.
TEST_F(TableBoundsInSession, ABoxAroundAPoleReachesIt) {
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/statements/data/polar_table_bounds.csv");
  ASSERT_TRUE(in.good());
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream s(line);
    std::string name, system, points, field;
    std::getline(s, name, '|');
    std::getline(s, system, '|');
    std::getline(s, points, '|');
    double box[4];
    for (double &v : box) {
      std::getline(s, field, '|');
      v = std::strtod(field.c_str(), nullptr);
    }
    SCOPED_TRACE(name);
    const std::string table = "polar" + std::to_string(++n);
    ASSERT_TRUE(Do("Set CoordSys Earth Projection 1, 104"));
    ASSERT_TRUE(Do("Create Table " + table + " (n Integer) File \"" + dir_ + "/" + table + ".tab\""));
    ASSERT_TRUE(Do("Create Map For " + table + " CoordSys " + system));
    std::stringstream each(points);
    std::string point;
    while (std::getline(each, point, ';')) {
      const std::size_t space = point.find(' ');
      ASSERT_TRUE(Do("Insert Into " + table + " (n, obj) Values (1, CreatePoint(" + point.substr(0, space) + ", " +
                     point.substr(space + 1) + "))"));
    }
    ASSERT_TRUE(Do("Commit Table " + table));
    // The box's edges are sampled, not densified as GDAL's: a few hundredths of a degree.
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(Number("TableInfo(" + table + ", " + std::to_string(20 + k) + ")"), box[k], 0.05)
          << "code " << 20 + k;
  }
}

}  // namespace
