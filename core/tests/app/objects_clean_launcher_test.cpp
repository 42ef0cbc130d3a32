// Objects Split and Objects Clean over the states, as a user types them: Utah split by a
// triangle that reaches into its neighbours gives the two pieces shapely gives
// (scripts/make_split_utah_reference.py), and a clean of the whole table then takes the
// overlaps away without refusing a piece: the triangle, covered by the states, goes, and
// the pieces keep their areas but for the slivers they shared with their neighbours.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace objects_clean_launcher_test {

std::map<std::string, double> ReferenceAreas() {
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/app/data/split_utah.csv");
  std::string line;
  std::getline(in, line);
  std::map<std::string, double> areas;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, area, valid;
    std::getline(fields, name, ',');
    std::getline(fields, area, ',');
    std::getline(fields, valid, ',');
    // Every piece is one shapely calls valid.
    EXPECT_EQ(valid, "1") << name;
    areas[name] = std::stod(area);
  }
  return areas;
}

// The count of the rows from 57 on (the triangle, then the pieces), then the planar areas
// of the first n of them, one a line.
std::string PrintNewRows(int n) {
  std::string s = "Select * From st Where RowID >= 57 Into newrows NoSelect\n"
                  "Print TableInfo(newrows, 8)\n"
                  "Select * From st Where RowID >= 57\n";
  for (int i = 0; i < n; ++i) {
    if (i) s += "Fetch Next From Selection\n";
    s += "Print Format$(CartesianArea(Selection.obj, \"sq m\"), \"0.0\")\n";
  }
  return s;
}

TEST(ObjectsClean, ThePiecesOfASplitAreCleanedAgainstTheirNeighbours) {
  std::map<std::string, double> ref = ReferenceAreas();
  ASSERT_EQ(ref.size(), 4u);
  const std::string folder = cvtest::FreshFolder("objects-clean");
  const std::string states = cvtest::CopyFixtureTable("us/states", folder);
  std::string input = "Open Table \"" + states + "\" As st\n"
                      "Set CoordSys Table st\n"
                      "Select * From st Where name = \"Utah\"\n"
                      "Set Target On\n"
                      "Dim c As Object\n"
                      "Create Region Into Variable c 1 4 (-1600000, 1700000) (-1333646, 2340031) "
                      "(-1000000, 1800000) (-1600000, 1700000)\n"
                      "Insert Into st (obj, name) Values (c, \"cutter\")\n"
                      "Select * From st Where name = \"cutter\"\n"
                      "Objects Split\n";
  input += PrintNewRows(3);
  input += "Objects Clean From st Overlap\n"
           "Print \"cleaned\"\n";
  input += PrintNewRows(2);
  input += "Rollback Table st\n";
  const auto r = apptest::RunLauncher("", input, "", folder);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("cannot be processed"), std::string::npos) << r.err;
  std::istringstream out(r.out);
  // After the split: the triangle and the two pieces.
  int count = 0;
  double triangle = 0, inside = 0, outside = 0;
  ASSERT_TRUE(out >> count >> triangle >> inside >> outside) << r.out;
  EXPECT_EQ(count, 3);
  EXPECT_NEAR(triangle, ref["triangle"], ref["triangle"] * 1e-6);
  EXPECT_NEAR(inside, ref["inside"], ref["inside"] * 1e-6);
  EXPECT_NEAR(outside, ref["outside"], ref["outside"] * 1e-6);
  std::string word;
  ASSERT_TRUE(out >> word);
  ASSERT_EQ(word, "cleaned") << r.out << r.err;
  // After the clean: the triangle lay wholly on states (shapely leaves nothing of it
  // uncovered) and went; the pieces lost only slivers.
  EXPECT_EQ(ref["uncovered"], 0.0);
  double inside2 = 0, outside2 = 0;
  ASSERT_TRUE(out >> count >> inside2 >> outside2) << r.out;
  EXPECT_EQ(count, 2);
  EXPECT_NEAR(inside2, ref["inside"], ref["inside"] * 1e-3);
  EXPECT_NEAR(outside2, ref["outside"], ref["outside"] * 1e-3);
}

}  // namespace objects_clean_launcher_test
}  // namespace
