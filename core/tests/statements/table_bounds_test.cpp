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

}  // namespace
