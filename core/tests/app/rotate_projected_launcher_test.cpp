// The Rotate command on a map in a projected system, as a user runs it: Utah turned half a
// turn about the centre of its box in the Albers map of the states lands on the nodes
// shapely gives for the same turn (scripts/make_rotated_utah_reference.py), whether the
// dialog keeps the centre it found or the user types it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace rotate_projected_launcher_test {

struct Node {
  double x = 0, y = 0;
};

std::vector<Node> ReferenceNodes() {
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/app/data/rotated_utah.csv");
  std::string line;
  std::getline(in, line);
  std::vector<Node> nodes;
  while (std::getline(in, line)) {
    Node n;
    if (std::sscanf(line.c_str(), "%lf,%lf", &n.x, &n.y) == 2) nodes.push_back(n);
  }
  return nodes;
}

std::vector<Node> PrintedNodes(const std::string &out) {
  std::istringstream in(out);
  std::vector<Node> nodes;
  Node n;
  while (in >> n.x >> n.y) nodes.push_back(n);
  return nodes;
}

struct Case {
  const char *what;
  const char *answers;    // after the angle
};

const Case kCases[] = {
    {"the centre the dialog found, Albers map", ""},
    {"the centre typed, Albers map", "set 5 -1333646.52\nset 6 1940031.03\n"},
};

TEST(RotateProjected, UtahTurnsAboutItsOwnCentre) {
  const std::vector<Node> expected = ReferenceNodes();
  ASSERT_EQ(expected.size(), 43u);
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string folder = cvtest::FreshFolder("rotate-projected");
    const std::string states = cvtest::CopyFixtureTable("us/states", folder);
    cvtest::WriteWhole(folder + "/answers.txt", std::string("dialog 6230\nset 4 180\n") + c.answers + "ok\n");
    std::string input = "Open Table \"" + states + "\" As states\n"
                        "Map From states\n"
                        "Select * From states Where name = \"Utah\"\n"
                        "Run Menu Command 1625\n"
                        "Set CoordSys Table states\n"
                        "Select * From states Where name = \"Utah\"\n"
                        "Print ObjectInfo(Selection.obj, 21)\n";
    for (std::size_t i = 1; i <= expected.size(); ++i)
      input += "Print Format$(ObjectNodeX(Selection.obj, 1, " + std::to_string(i) +
               "), \"0.000\") + \" \" + Format$(ObjectNodeY(Selection.obj, 1, " + std::to_string(i) +
               "), \"0.000\")\n";
    input += "Rollback Table states\n";
    const auto r = apptest::RunLauncher("--answers '" + folder + "/answers.txt'", input, "", folder);
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream out(r.out);
    std::string count;
    std::getline(out, count);
    EXPECT_EQ(count, "43") << r.out;
    std::string rest((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    const std::vector<Node> got = PrintedNodes(rest);
    ASSERT_EQ(got.size(), expected.size()) << r.out << r.err;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // The table's grid is a few centimetres fine; the reference rounds to millimetres.
      EXPECT_NEAR(got[i].x, expected[i].x, 0.05) << "node " << i + 1;
      EXPECT_NEAR(got[i].y, expected[i].y, 0.05) << "node " << i + 1;
    }
  }
}

}  // namespace rotate_projected_launcher_test
}  // namespace
