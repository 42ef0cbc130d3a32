// The bounds of an object in a session whose coordinate system is not the object's:
// ObjectGeography 1..4 and MBR give the bounds of the object as converted node by node,
// as ogr2ogr converts it (data/object_bounds.csv, made by
// scripts/make_object_bounds_reference.py), not the converted corners of the object's
// own rectangle, which a projection bends away from the object (Montana from the Albers
// states into longitude/latitude came out as -114.84 43.90 -104.20 50.19 that way, a box
// that misses the state). The functions that give one converted point (CentroidX/Y,
// ObjectNodeX/Y) tell a place the session's system has no position for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "language/expressions/name_binding.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {

using namespace cv;

std::vector<std::string> g_printed;
void Capture(const char *text) { g_printed.push_back(text); }

struct BoundsCase {
  std::string name, table, row, system;
  double box[4];
};

std::vector<BoundsCase> Cases() {
  std::vector<BoundsCase> out;
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/objects/data/object_bounds.csv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream s(line);
    BoundsCase c;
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

class ObjectBoundsInSession : public ::testing::Test {
 protected:
  void SetUp() override {
    g_printed.clear();
    previous_ = SetMessageWindowSink(Capture);
    SetErrorReportMode(2);
    ClearErrors();
    SetLocaleSettings(NeutralLocaleSettings());
  }
  void TearDown() override {
    SetMessageWindowSink(previous_);
    FreeStatementVariables();
    ClearErrors();
    SetErrorReportMode(1);
    RunStatementText("Close All", 0);
    RunStatementText("Set CoordSys Earth", 0);
    ClearErrors();
    cvtest::TakeShownMessages();
  }
  // Runs the statements; what the Print statements among them showed.
  std::vector<std::string> Run(const std::vector<std::string> &statements) {
    g_printed.clear();
    ClearErrors();
    for (const std::string &s : statements) RunStatementText(s.c_str(), 0);
    return g_printed;
  }
  // The four numbers of a Print of four expressions separated by "|".
  static std::vector<double> Numbers(const std::string &text) {
    std::vector<double> v;
    std::stringstream s(text);
    std::string field;
    while (std::getline(s, field, '|')) v.push_back(std::strtod(field.c_str(), nullptr));
    return v;
  }
  MessageWindowSink previous_ = nullptr;
};

std::string FirstError() {
  const std::vector<cvtest::PostedError> errors = cvtest::PostedErrors();
  return errors.empty() ? std::string("no error")
                        : std::to_string(errors[0].id) + " " + errors[0].arg1 + " " + errors[0].arg2;
}

std::string FourCodes(const std::string &object) {
  std::string text;
  for (int code = 1; code <= 4; ++code)
    text += (code > 1 ? " + \"|\" + " : "") + std::string("Format$(ObjectGeography(") + object + ", " +
            std::to_string(code) + "), \"0.000000000\")";
  return "Print " + text;
}

TEST_F(ObjectBoundsInSession, BoundsAreThoseOfTheConvertedObject) {
  const std::vector<BoundsCase> cases = Cases();
  ASSERT_GE(cases.size(), 8u);
  for (const BoundsCase &c : cases) {
    const std::string alias = c.table.substr(c.table.find('/') + 1);
    const bool projected = c.system.find("Projection 1,") == std::string::npos;
    std::vector<std::string> statements = {
        "Open Table \"" + cvtest::FixturePath(c.table + ".tab") + "\" As " + alias + " ReadOnly"};
    if (c.system == "states") {
      if (alias != "states")
        statements.push_back("Open Table \"" + cvtest::FixturePath("us/states.tab") + "\" As states ReadOnly");
      statements.push_back("Set CoordSys Table states");
    } else {
      statements.push_back("Set " + c.system);
    }
    statements.push_back("Select * From " + alias + " Where name = \"" + c.row + "\" Into one NoSelect");
    statements.push_back("Fetch First From one");
    statements.push_back(FourCodes("one.obj"));
    statements.push_back("Dim box As Object");
    statements.push_back("box = MBR(one.obj)");
    statements.push_back(FourCodes("box"));
    const std::vector<std::string> printed = Run(statements);
    ASSERT_EQ(printed.size(), 2u) << c.name << ": " << FirstError();
    // The nodes are converted to the projections' agreement with PROJ (the Albers
    // inverse's authalic series leaves a few millimetres), and the bounds reported to
    // the session's grid (a micro-degree; four centimetres in a world Mercator).
    const double exact = projected ? 0.05 : 2e-6, onGrid = exact;
    const std::vector<double> bounds = Numbers(printed[0]), box = Numbers(printed[1]);
    ASSERT_EQ(bounds.size(), 4u) << c.name << ": " << printed[0];
    ASSERT_EQ(box.size(), 4u) << c.name << ": " << printed[1];
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(bounds[i], c.box[i], exact) << c.name << " ObjectGeography code " << i + 1;
      EXPECT_NEAR(box[i], c.box[i], onGrid) << c.name << " MBR corner " << i + 1;
    }
    RunStatementText("Close All", 0);
    RunStatementText("Undim box", 0);
  }
}

// A place the session's system has no position for (beyond the reach of a transverse
// Mercator) is told, not given as the edge of the system's grid.
TEST_F(ObjectBoundsInSession, APlaceWithoutPositionIsTold) {
  const std::vector<std::string> functions = {
      "CentroidX(p)", "CentroidY(p)", "ObjectNodeX(r, 1, 1)", "ObjectGeography(p, 1)", "ObjectGeography(MBR(p), 1)",
      "ObjectGeography(l, 3)", "ObjectGeography(r, 1)"};
  for (const std::string &f : functions) {
    const std::vector<std::string> printed =
        Run({"Set CoordSys Earth Projection 1, 104", "Dim p As Object", "p = CreatePoint(100, 10)",
             "Dim l As Object", "l = CreateLine(-111, 40, 100, 10)", "Dim r As Object",
             "Create Region Into Variable r 1 4 (95, 5) (105, 5) (105, 15) (95, 15)",
             "Set CoordSys Earth Projection 8, 104, \"m\", -111, 0, 0.9996, 500000, 0", "Print " + f});
    EXPECT_TRUE(printed.empty()) << f << " gave " << printed.front();
    EXPECT_TRUE(HasError(65001)) << f << ": " << FirstError();
    RunStatementText("Undim p", 0);
    RunStatementText("Undim l", 0);
    RunStatementText("Undim r", 0);
  }
  // Within reach the same point has its coordinates.
  const std::vector<std::string> printed =
      Run({"Set CoordSys Earth Projection 1, 104", "Dim q As Object", "q = CreatePoint(-111, 10)",
           "Set CoordSys Earth Projection 8, 104, \"m\", -111, 0, 0.9996, 500000, 0",
           "Print Format$(CentroidX(q), \"0.000\")"});
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0], "500000.000");
}

// Coordinates the session's system has no place for (beyond its bounds, or beyond a
// transverse Mercator's reach) are refused by the functions that make objects of them,
// with a message naming the function, rather than held on the edge of the system's grid;
// an Insert or Update given such an object stores nothing.
TEST_F(ObjectBoundsInSession, CoordinatesWithoutPlaceAreRefusedByTheFunctionsMakingObjects) {
  const std::string zone = "CoordSys Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0";
  const struct {
    const char *system;  // of the session
    const char *expression;
    const char *function;
  } refused[] = {
      {"Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0", "CentroidX(CreatePoint(1e9, 0))", "CreatePoint"},
      {"Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0", "CentroidY(CreatePoint(1e7, 1e7))", "CreatePoint"},
      {"Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0", "CentroidX(CreatePoint(8745000, 9990000))",
       "CreatePoint"},
      {"Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0", "ObjectLen(CreateLine(0, 0, 1e9, 0), \"km\")",
       "CreateLine"},
      {"Earth Projection 8, 104, \"m\", -93, 0, 0.9996, 500000, 0", "Area(CreateCircle(1e12, 0, 5), \"sq km\")",
       "CreateCircle"},
      {"Earth Projection 1, 104", "CentroidX(CreatePoint(5000, 10))", "CreatePoint"},
  };
  for (const auto &c : refused) {
    const std::vector<std::string> printed =
        Run({std::string("Set CoordSys ") + c.system, std::string("Print ") + c.expression});
    EXPECT_TRUE(printed.empty()) << c.expression << " gave " << printed.front();
    EXPECT_TRUE(HasError(65001)) << c.expression << ": " << FirstError();
    EXPECT_EQ(FirstError(), std::string("65001 ") + c.function + " ") << c.expression;
  }
  // Within the bounds and the reach the same functions give their coordinates.
  std::vector<std::string> printed =
      Run({"Set " + zone, "Print Format$(CentroidX(CreatePoint(8745000, 0)), \"0\")",
           "Print Format$(CentroidY(CreatePoint(500000, -9990000)), \"0\")"});
  ASSERT_EQ(printed.size(), 2u) << FirstError();
  EXPECT_EQ(printed[0], "8745000");
  EXPECT_EQ(printed[1], "-9990000");
  const std::string folder = cvtest::FreshFolder("object-bounds-refused-places");
  printed = Run({"Set " + zone, "Create Table utm (id Integer) File \"" + folder + "/utm.tab\"",
                 "Create Map For utm " + zone, "Insert Into utm (id, obj) Values (1, CreatePoint(1e9, 0))",
                 "Insert Into utm (id, obj) Values (2, CreatePoint(400000, 10))",
                 "Update utm Set obj = CreatePoint(1e9, 0) Where RowID = 1",
                 "Print Str$(TableInfo(utm, 8)) + \" \" + Format$(CentroidX(utm.obj), \"0\")", "Rollback Table utm"});
  ASSERT_EQ(printed.size(), 1u) << FirstError();
  EXPECT_EQ(printed[0], "1 400000");
}

}  // namespace
