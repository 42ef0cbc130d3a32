// The object-processing built-in functions run as statements: argument checks and the
// messages that name the faulty argument, units, the spherical and cartesian forms, the
// second object brought into the first one's coordinate system, and the creation and
// measurement functions they are tried with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "language/builtins/builtin_table.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "language/expressions/name_binding.h"
#include "objects/object_operations.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {
namespace object_functions_test {

using namespace cv;

std::vector<std::string> g_lines;
void Capture(const char *text) { g_lines.push_back(text); }

using Posted = cvtest::PostedError;
std::vector<Posted> Errors() { return cvtest::PostedErrors(); }

const char *kPlane = "Set CoordSys NonEarth Units \"m\" Bounds (-1000000, -1000000) (1000000, 1000000)";

class ObjectFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lines.clear();
    previous_ = SetMessageWindowSink(Capture);
    SetErrorReportMode(2);
    ClearErrors();
    SetLocaleSettings(NeutralLocaleSettings());
    SetBufferEngineVersion(400);
    SetUnionEngineVersion(400);
  }
  void TearDown() override {
    SetMessageWindowSink(previous_);
    FreeStatementVariables();
    ClearErrors();
    SetErrorReportMode(1);
    RunStatementText("Set CoordSys Earth", 0);
    ClearErrors();
    cvtest::TakeShownMessages();
  }
  // Runs the statements; the last Print's text (empty when it failed).
  std::string Run(const std::vector<std::string> &statements) {
    g_lines.clear();
    ClearErrors();
    for (const std::string &s : statements) RunStatementText(s.c_str(), 0);
    return g_lines.empty() ? std::string() : g_lines.back();
  }
  double Number(const std::vector<std::string> &statements) {
    const std::string text = Run(statements);
    EXPECT_FALSE(text.empty()) << statements.back();
    std::string digits;
    for (char c : text)
      if (c != ',') digits += c;
    return std::strtod(digits.c_str(), nullptr);
  }
  MessageWindowSink previous_ = nullptr;
};

TEST_F(ObjectFunctions, ArgumentChecksNameTheFaultyArgument) {
  struct Case {
    const char *expression;
    unsigned id;
    const char *arg1, *arg2;
  } cases[] = {
      {"Erase(CreateCircle(0, 0, 1), CreateLine(0, 0, 1, 1))", 651, "2", "Line"},
      {"IntersectNodes(CreateLine(0, 0, 9, 9), CreateLine(0, 9, 9, 0), 0)", 644, "IntersectNodes", "3"},
      {"IntersectNodes(CreateLine(0, 0, 9, 9), CreateLine(0, 9, 9, 0), 8)", 644, "IntersectNodes", "3"},
      {"Buffer(CreatePoint(0, 0), 2, 5, \"m\")", 644, "Buffer", "2"},
      {"Buffer(CreatePoint(0, 0), 501, 5, \"m\")", 644, "Buffer", "2"},
      {"Buffer(CreatePoint(0, 0), 12, 5, \"sq m\")", 646, "sq m", ""},
      {"Buffer(CreatePoint(0, 0), 12, 5, \"furlong\")", 606, "furlong", ""},
      {"Buffer(CreatePoint(0, 0), \"x\", 5, \"m\")", 305, "Buffer", "2"},
      {"Rotate(CreatePoint(1, 1), 45)", 1490, "Point", ""},
      {"Rotate(CreateLine(0, 0, 1, 1), 1e308)", 644, "Rotate", "2"},
      {"ConvertToRegion(CreateLine(0, 0, 1, 1))", 651, "1", "Line"},
      {"Overlap(CreatePoint(0, 0), CreateCircle(0, 0, 1))", 651, "1", "Point"},
      {"ProportionOverlap(CreateCircle(0, 0, 1), CreateLine(0, 0, 1, 1))", 651, "2", "Line"},
      {"ExtractNodes(CreateLine(0, 0, 1, 1), 1, 1, 2, 0)", 651, "1", "Line"},
      {"ObjectDistance(CreatePoint(0, 0), 7, \"m\")", 305, "ObjectDistance", "2"},
  };
  for (const Case &c : cases) {
    const std::string out = Run({kPlane, std::string("Print ") + c.expression});
    EXPECT_TRUE(out.empty()) << c.expression;
    // The message (a failed conversion may stand before it).
    const std::vector<Posted> errors = Errors();
    const Posted *found = nullptr;
    for (const Posted &p : errors)
      if (p.id == c.id) found = &p;
    ASSERT_NE(found, nullptr) << c.expression;
    EXPECT_EQ(found->arg1, c.arg1) << c.expression;
    EXPECT_EQ(found->arg2, c.arg2) << c.expression;
  }
}

TEST_F(ObjectFunctions, CombineRefusesFramesAndTextFirst) {
  // No frame or text can be made by a function: build them as values directly.
  Run({kPlane});
  int index = GetCurrentCoordSysIndex();
  ObjectHandle frame = nullptr, region = nullptr, text = nullptr;
  ObjectRecord *r = nullptr;
  ASSERT_TRUE(NewObject(&frame, &r, kObjFrame, 0));
  SetIntRect(&r->mbr, 0, 0, 10, 10);
  ASSERT_TRUE(NewObject(&text, &r, kObjText, 0));
  SetIntRect(&r->mbr, 0, 0, 10, 10);
  IntPoint nodes[3] = {{0, 0}, {10, 0}, {10, 10}};
  region = MakePolyObjectFromNodes(nodes, 3, 1);
  ASSERT_NE(region, nullptr);
  Value values[3];
  MakeValue(&values[0], kTagObject, frame, index);
  MakeValue(&values[1], kTagObject, region, index);
  MakeValue(&values[2], kTagObject, text, index);
  const BuiltinFunctionRow *combine = BuiltinRow(FindBuiltinRow("Combine"));
  ASSERT_NE(combine, nullptr);
  auto call = [&](int first, int second) {
    Value stack[3]{};
    DuplicateValue(&stack[0], &values[first]);
    DuplicateValue(&stack[1], &values[second]);
    stack[2] = Value{};
    Value *top = &stack[2];
    ClearErrors();
    const int ok = combine->handler(&top, combine);
    FreeValue(&stack[0]);
    FreeValue(&stack[1]);
    return ok;
  };
  EXPECT_EQ(call(1, 0), 0);
  EXPECT_EQ(Errors().at(0).id, 1281u);
  EXPECT_EQ(call(2, 1), 0);
  EXPECT_EQ(Errors().at(0).id, 651u);
  EXPECT_EQ(Errors().at(0).arg1, "1");
  EXPECT_EQ(call(1, 2), 1);  // a text may come second
  for (Value &v : values) FreeValue(&v);
}

TEST_F(ObjectFunctions, MethodsThatTheSystemRefuses) {
  struct Case {
    const char *system, *expression;
    unsigned id;
  } cases[] = {
      {"Set CoordSys Earth", "CartesianObjectDistance(CreatePoint(0, 0), CreatePoint(1, 1), \"km\")", 1440},
      {"Set CoordSys Earth", "CartesianConnectObjects(CreatePoint(0, 0), CreatePoint(1, 1), 1)", 1440},
      {"Set CoordSys Earth", "CartesianOffset(CreatePoint(0, 0), 0, 1, \"km\")", 1440},
      {kPlane, "SphericalObjectDistance(CreatePoint(0, 0), CreatePoint(3, 4), \"m\")", 1441},
      {kPlane, "SphericalOffsetXY(CreatePoint(0, 0), 3, 4, \"m\")", 1441},
  };
  for (const Case &c : cases) {
    EXPECT_TRUE(Run({c.system, std::string("Print ") + c.expression}).empty()) << c.expression;
    ASSERT_FALSE(Errors().empty()) << c.expression;
    EXPECT_EQ(Errors()[0].id, c.id) << c.expression;
  }
  // The plain forms take what the system allows.
  EXPECT_NEAR(Number({kPlane, "Print ObjectDistance(CreatePoint(0, 0), CreatePoint(3, 4), \"m\")"}), 5, 1e-9);
  EXPECT_NEAR(Number({"Set CoordSys Earth", "Print ObjectDistance(CreatePoint(0, 0), CreatePoint(1, 0), \"km\")"}),
              111.19487, 1e-4);
}

TEST_F(ObjectFunctions, ResultsInThePlane) {
  struct Case {
    const char *expression;
    double value, tolerance;
  } cases[] = {
      {"ObjectLen(ConnectObjects(CreatePoint(0, 0), CreateLine(10, -5, 10, 5), 1), \"m\")", 10, 1e-9},
      {"ObjectLen(ConnectObjects(CreatePoint(0, 0), CreateLine(10, -5, 10, 5), 0), \"m\")", std::hypot(10, 5), 1e-9},
      {"CentroidY(Offset(CreatePoint(0, 0), 90, 10, \"m\"))", 10, 1e-9},
      {"CentroidX(Offset(CreatePoint(0, 0), 90, 10, \"m\"))", 0, 1e-9},
      {"CentroidX(OffsetXY(CreatePoint(0, 0), 3, 4, \"m\"))", 3, 1e-9},
      {"CentroidY(CartesianOffsetXY(CreatePoint(0, 0), 3, -4, \"m\"))", -4, 1e-9},
      {"CentroidX(RotateAtPoint(CreatePoint(10, 0), 90, CreatePoint(0, 0)))", 0, 1e-9},
      {"CentroidY(RotateAtPoint(CreatePoint(10, 0), 90, CreatePoint(0, 0)))", 10, 1e-9},
      // Whole turns change nothing, however many (the angle once wrapped at 16 bits of
      // tenths, and one beyond 32 bits was undefined).
      {"CentroidY(RotateAtPoint(CreatePoint(10, 0), 3690, CreatePoint(0, 0)))", 10, 1e-6},
      {"CentroidY(RotateAtPoint(CreatePoint(10, 0), -3510, CreatePoint(0, 0)))", 10, 1e-6},
      {"ObjectLen(Rotate(CreateLine(0, 0, 10, 0), 1e300), \"m\")", 10, 1e-6},
      {"ProportionOverlap(Buffer(CreatePoint(0, 0), 100, 10, \"m\"), Buffer(CreatePoint(10, 0), 100, 10, \"m\"))",
       (2 * std::acos(0.5) - std::sqrt(3) / 2) / M_PI, 2e-3},
      {"Area(Combine(CreateLine(0, 0, 0, 1), CreateLine(0, 0, 1, 0)), \"sq m\")", 0, 0},
      {"ObjectLen(Combine(CreateLine(0, 0, 0, 1), CreateLine(0, 0, 1, 0)), \"m\")", 2, 1e-9},
      {"Area(ConvertToRegion(CreateCircle(0, 0, 0.01)), \"sq m\")", M_PI * 16.09344 * 16.09344, 1.0},
      {"ObjectLen(ExtractNodes(ConvertToPline(ConvertToRegion(CreateCircle(0, 0, 0.01))), 1, 1, 2, 0), \"m\")", 0, -1},
      // A region's closing position (one past its last distinct node) is its first node.
      {"ObjectLen(ExtractNodes(ConvertToRegion(MBR(CreateLine(0, 0, 10, 10))), 1, 1, 5, 0), \"m\")", 40, 1e-9},
      {"ObjectLen(ExtractNodes(ConvertToRegion(MBR(CreateLine(0, 0, 10, 10))), 1, 5, 2, 0), \"m\")", 10, 1e-9},
      {"ObjectLen(ExtractNodes(ConvertToRegion(MBR(CreateLine(0, 0, 10, 10))), 1, 3, 5, 0), \"m\")", 20, 1e-9},
      {"Area(ExtractNodes(ConvertToRegion(MBR(CreateLine(0, 0, 10, 10))), 1, 1, 5, 1), \"sq m\")", 100, 1e-9},
  };
  for (const Case &c : cases) {
    const double v = Number({kPlane, std::string("Print ") + c.expression});
    if (c.tolerance >= 0) EXPECT_NEAR(v, c.value, c.tolerance) << c.expression;
    else EXPECT_GT(v, 0) << c.expression;
  }
}

// A bow tie (a ring that crosses itself) is two triangles of 25 to the overlay, though the
// signed areas of its lobes cancel: the share of it that another object covers is that of
// its triangles, never past 1 (it was the overlap's area over the double epsilon).
TEST_F(ObjectFunctions, ProportionOverlapOfARingThatCrossesItself) {
  const char *bowTie = "Create Region Into Variable b 1 4 (0, 0) (10, 10) (10, 0) (0, 10)";
  const struct {
    const char *other;
    double share;
  } cases[] = {
      {"MBR(CreateLine(-1, -1, 11, 11))", 1},       // covers both triangles
      {"MBR(CreateLine(-1, -1, 5, 11))", 0.5},      // the left one
      {"MBR(CreateLine(7.5, -1, 11, 11))", 0.375},  // the part of the right one past x = 7.5
      {"MBR(CreateLine(20, 20, 30, 30))", 0},
  };
  for (const auto &c : cases) {
    const double v = Number({kPlane, "Dim b As Object", bowTie,
                             std::string("Print ProportionOverlap(b, ConvertToRegion(") + c.other + "))",
                             "Undim b"});
    EXPECT_NEAR(v, c.share, 1e-9) << c.other;
  }
}

TEST_F(ObjectFunctions, SecondObjectComesIntoTheFirstOnesSystem) {
  // a in a plane system in metres around (0, 0); b in longitude/latitude; both meet only
  // when b is brought into a's system.
  const std::string out = Run({
      "Dim a As Object",
      "Dim b As Object",
      "Set CoordSys Earth Projection 8, 104, \"m\", 0, 0, 0.9996, 500000, 0",
      "a = CreateCircle(500000, 0, 10)",
      "Set CoordSys Earth",
      "b = CreatePoint(0, 0)",
      "Set CoordSys Earth Projection 8, 104, \"m\", 0, 0, 0.9996, 500000, 0",
      "Print CentroidX(Erase(a, Buffer(b, 12, 1, \"km\")))",
  });
  // The buffer round (0, 0) erases the middle of the circle: what remains keeps a's
  // system, so its centroid is given in metres near 500000.
  ASSERT_FALSE(out.empty()) << (Errors().empty() ? 0 : Errors()[0].id);
}

TEST_F(ObjectFunctions, ResultKeepsTheFirstArgumentsSystem) {
  const std::string out = Run({
      "Dim a As Object",
      "Dim b As Object",
      "Dim c As Object",
      "Set CoordSys Earth Projection 8, 104, \"m\", 0, 0, 0.9996, 500000, 0",
      "a = Buffer(CreatePoint(500000, 0), 24, 20, \"km\")",
      "Set CoordSys Earth",
      "b = Buffer(CreatePoint(0.1, 0), 24, 20, \"km\")",
      "c = Overlap(b, a)",
      "Print CentroidX(MBR(c))",
  });
  ASSERT_FALSE(out.empty()) << (Errors().empty() ? 0 : Errors()[0].id);
  // c is in b's (longitude/latitude) system; shown there, the middle of its bounds lies
  // between the two centres (its stored centroid is b's, which lies inside it).
  const double x = std::strtod(out.c_str(), nullptr);
  EXPECT_NEAR(x, 0.05, 0.01);
}

TEST_F(ObjectFunctions, SetStatementsReachTheEngineSwitches) {
  Run({"Set Buffer Version 950", "Set Combine Version 950"});
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(GetBufferEngineVersion(), 950);
  EXPECT_EQ(GetUnionEngineVersion(), 950);
  Run({"Set Buffer Version 949"});
  EXPECT_EQ(GetBufferEngineVersion(), 400);
  Run({"Set Combine Version 951"});
  ASSERT_FALSE(Errors().empty());
  EXPECT_EQ(Errors()[0].id, 851u);
  EXPECT_EQ(GetUnionEngineVersion(), 950);  // unchanged
  // Set Area Units: AreaOverlap measures in the units in force.
  const double sqm = Number({kPlane, "Set Area Units \"sq m\"",
                             "Print AreaOverlap(Buffer(CreatePoint(0, 0), 100, 10, \"m\"), "
                             "Buffer(CreatePoint(10, 0), 100, 10, \"m\"))"});
  EXPECT_NEAR(sqm, 100 * (2 * std::acos(0.5) - std::sqrt(3) / 2), 0.5);
  Run({"Set Area Units \"sq mi\""});
}

// A region whose ring the object store's rounding makes touch itself (the two base nodes
// of a hair-thin notch, 2e-7 degrees apart, become one) is buffered through every engine,
// in the plane and past a pole, as the area it encloses: not refused as self-intersecting
// (the cartesian buffer and the one past the pole as those of the region without its notch).
// The 50 km buffer of the region without its notch, made in an azimuthal plane by OGR
// (scripts/make_notched_buffer_reference.py), is 233,180 sq km.
TEST_F(ObjectFunctions, BuffersOfARingTheStoreMakesTouchItself) {
  const std::string notched =
      "Create Region Into Variable o 1 7 (22.4, 43.78) (28.6, 43.78) (28.6, 41.2) (25.5000001, 41.2) "
      "(25.5, 43.7799) (25.4999999, 41.2) (22.4, 41.2)";
  const std::string plain = "Create Region Into Variable o 1 4 (22.4, 43.78) (28.6, 43.78) (28.6, 41.2) (22.4, 41.2)";
  const struct {
    const char *what, *engine, *buffer;
    double reference;  // 0: as the region without its notch
  } cases[] = {
      {"native", "Set Buffer Version 400", "Buffer(o, 24, 50, \"km\")", 233180},
      {"library", "Set Buffer Version 950", "Buffer(o, 24, 50, \"km\")", 233180},
      {"cartesian", "Set Buffer Version 950", "CartesianBuffer(o, 24, 50, \"km\")", 0},
      {"past the pole", "Set Buffer Version 400", "Buffer(o, 24, 6000, \"km\")", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> head = {"Set CoordSys Earth Projection 1, 104", "Dim o As Object", c.engine};
    std::vector<std::string> run = head;
    run.push_back(notched);
    run.push_back(std::string("Print Area(") + c.buffer + ", \"sq km\")");
    const double area = Number(run);
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? 0u : Errors()[0].id) << " " << (Errors().empty() ? "" : Errors()[0].arg1);
    double reference = c.reference;
    if (reference == 0) {
      run = head;
      run.push_back(plain);
      run.push_back(std::string("Print Area(") + c.buffer + ", \"sq km\")");
      reference = Number(run);
    }
    EXPECT_NEAR(area, reference, reference * 0.005);
    RunStatementText("Undim o", 0);
  }
}

// A region whose ring encloses nothing (its nodes along one line, or all at one place)
// is buffered as the line or point it is, not lost: GEOS's own buffer of the same polygons
// (ST_Buffer of SpatiaLite with 3 segments a quadrant, as resolution 12 gives) has the
// areas below (scripts/make_flat_ring_buffer_reference.sh); a normal polygon beside a flat
// one is buffered as an area.
TEST_F(ObjectFunctions, BuffersOfRingsThatEncloseNothing) {
  const struct {
    const char *object;
    double area;
  } cases[] = {
      {"Create Region Into Variable o 1 3 (0, 0) (10, 0) (20, 0)", 43},
      {"o = CreateCircle(5, 5, 0)", 3},
      {"Create Region Into Variable o 1 3 (5, 5) (5, 5) (5, 5)", 3},
      {"Create Region Into Variable o 2 3 (0, 0) (10, 0) (20, 0) 4 (100, 0) (110, 0) (110, 10) (100, 10)", 186},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.object);
    for (const char *engine : {"Set Buffer Version 400", "Set Buffer Version 950"}) {
      SCOPED_TRACE(engine);
      EXPECT_NEAR(Number({kPlane, "Dim o As Object", engine, c.object, "Print Area(Buffer(o, 12, 1, \"m\"), \"sq m\")"}),
                  c.area, c.area * 1e-4);
      EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? 0u : Errors()[0].id);
      RunStatementText("Undim o", 0);
    }
  }
  SetBufferEngineVersion(400);
}

TEST_F(ObjectFunctions, LibraryEnginesGiveTheSameAreas) {
  const double native = Number({kPlane, "Print Area(Buffer(CreateLine(0, 0, 100, 0), 40, 10, \"m\"), \"sq m\")"});
  SetBufferEngineVersion(950);
  const double library = Number({kPlane, "Print Area(Buffer(CreateLine(0, 0, 100, 0), 40, 10, \"m\"), \"sq m\")"});
  EXPECT_NEAR(native, library, 1e-6 * native);
  const double exact = 100 * 20 + M_PI * 100;
  EXPECT_NEAR(library, exact, exact * 0.01);
  SetUnionEngineVersion(950);
  const double combined = Number(
      {kPlane, "Print Area(Combine(Buffer(CreatePoint(0, 0), 100, 10, \"m\"), CreateLine(0, 0, 50, 50)), \"sq m\")"});
  EXPECT_NEAR(combined, 100 * M_PI, 0.5);
}

}  // namespace object_functions_test
}  // namespace
