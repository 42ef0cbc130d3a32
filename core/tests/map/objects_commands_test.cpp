// The Objects menu's clean-up commands (Convex Hull, Enclose, Check, Clean, Snap), Rotate
// and IsoGram answered by scripts, as a user runs them over a map: the selection checks
// and their messages, the statement each option set composes (echoed as typed), Cancel
// running nothing, the options remembered per table, and the results read back: hulls of
// the states against qhull's (scripts/make_hull_reference.py), overlaps, gaps and snapped
// nodes of small hand-made tables in a plane system, rotations against hand computation.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "windows/map/cleanup_commands.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/isogram_command.h"
#include "foundation/message_ids.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "objects/object_processing.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/geometry/geometry_operations.h"
#include "windows/map/rotate_command.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "objects/topology_session.h"
#include "dialogs/unit_fields.h"
#include "foundation/units.h"

using namespace maptest;
namespace geom = cv::geom;

namespace {
namespace objects_commands_test {

std::vector<std::string> g_echoed;
void Echo(const char *text) { g_echoed.push_back(text); }

constexpr unsigned kHull = 1930, kEnclose = 6340, kCheck = 6320, kClean = 6310, kSnap = 6330, kRotate = 6230;

class ObjectsCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    dir_ = cvtest::FreshFolder("objcmd");
    previous_ = cv::SetStatementEchoSink(Echo);
    g_echoed.clear();
    cv::ForgetCleanupCommandOptions();
    cv::ForgetRotateState();
    cv::ForgetIsogramSettings();
  }
  void TearDown() override {
    cv::SetStatementEchoSink(previous_);
    cv::ClearScriptedDialogs();
    cv::ClearScriptedAnswers();
    RunStatement("Set Target Off");
    CloseAll();
  }
  // A plane table of squares or lines, mapped in front.
  void PlaneTable(const std::string &name, const std::vector<std::string> &objects) {
    ASSERT_EQ(RunStatement("Create Table " + name + " (id Integer) File \"" + dir_ + "/" + name + ".tab\""), 1);
    ASSERT_EQ(RunStatement("Create Map For " + name + " CoordSys " + plane_), 1);
    // Each object is the body of a Create statement ("Rect (0, 0) (10, 10)").
    RunStatement("Dim made_object As Object");
    ASSERT_EQ(RunStatement("Set CoordSys " + plane_), 1);
    int id = 0;
    for (const std::string &o : objects) {
      unsigned error = 0;
      const std::size_t blank = o.find(' ');
      ASSERT_EQ(RunStatement("Create " + o.substr(0, blank) + " Into Variable made_object" + o.substr(blank), &error), 1)
          << o << " " << error;
      ASSERT_EQ(RunStatement("Insert Into " + name + " (id, obj) Values (" + std::to_string(++id) + ", made_object)"), 1);
    }
  }
  // Runs a command with the scripts; the statements it echoed.
  std::vector<std::string> Run(int (*command)(cv::FwObject), const std::vector<cv::FwDialogScript> &scripts,
                               int *result = nullptr, unsigned *error = nullptr) {
    g_echoed.clear();
    cv::ClearErrors();
    for (const cv::FwDialogScript &s : scripts) cv::PushScriptedDialog(s);
    const int r = command(FrontMap());
    if (result) *result = r;
    if (error) *error = cv::GetErrorStack()->postCount ? cv::GetErrorStack()->entries[0].id : 0;
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    cv::ClearErrors();
    return g_echoed;
  }
  // The objects of the table's rows from the first given on, as geometries in the
  // table's own coordinates.
  std::vector<geom::s2_geometry> Shapes(const std::string &table, std::int32_t firstRow = 1) {
    std::vector<geom::s2_geometry> out;
    cv::TableRecord *t = cv::FindTable(table.c_str());
    EXPECT_NE(t, nullptr);
    if (!t) return out;
    cv::CoordSys cs{};
    cv::GetTableCoordSys(t, &cs);
    for (std::int32_t r = firstRow; r <= cv::GetTableRowCount(t); ++r) {
      const std::int32_t id = cv::RowNumberToRowId(t, r);
      char type[64];
      cv::ObjectHandle h = nullptr;
      if (id < 1 || !cv::FetchRowById(t, id) || !cv::GetRowObjectTypeName(t, type, sizeof type, &h) || !h) {
        if (h) cv::FreeObject(&h);
        continue;
      }
      geom::s2_geometry g;
      cv::ObjectToSpatialObjects(cv::LockObject(h), &cs, &g);
      cv::UnlockObject(h);
      cv::FreeObject(&h);
      out.push_back(g);
    }
    return out;
  }
  static std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  static int UnitIndex(int set, int unit) {
    const std::int16_t *codes = nullptr;
    const int n = cv::GetUnitSet(set, &codes);
    for (int i = 0; i < n; ++i)
      if (codes[i] == unit) return i;
    return -1;
  }
  std::string dir_;
  const std::string plane_ = "NonEarth Units \"m\" Bounds (-100, -100) (100, 100)";
  cv::StatementEchoSink previous_ = nullptr;
};

// ---- Convex hull --------------------------------------------------------------------------------

TEST_F(ObjectsCommands, ConvexHullOfEveryStateMatchesQhull) {
  const std::string tab = cvtest::CopyFixtureTable("us/states", dir_);
  ASSERT_EQ(RunStatement("Open Table \"" + tab + "\" As states"), 1);
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Select * From states Where RowID = 1"), 1);
  ASSERT_EQ(RunStatement("Set Target On"), 1);
  ASSERT_EQ(RunStatement("Select * From states"), 1);
  const std::int32_t before = cv::GetTableRowCount(cv::FindTable("states"));
  int result = 0;
  const auto run = Run(cv::RunConvexHullCommand, {{kHull, {cv::FwCheck(5, 0), cv::FwCheck(4, 1), cv::FwPress(1)}}},
                       &result);
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(run[0], "Create Object As ConvexHull From Selection Into Table states Group by Rowid");
  ASSERT_EQ(result, 1);
  const auto hulls = Shapes("states", before + 1);
  ASSERT_EQ(hulls.size(), static_cast<std::size_t>(before));
  // The reference rows of the states, in their order.
  const auto table = cvtest::ReadCsvRows(std::string(CV_SOURCE_DIR) + "/core/tests/objects/data/hull_reference.csv");
  std::vector<double> areas;
  double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
  for (const auto &row : table) {
    if (row.size() < 8 || row[0] != "states") continue;
    areas.push_back(std::strtod(row[3].c_str(), nullptr));
    xmin = std::min(xmin, std::strtod(row[4].c_str(), nullptr));
    ymin = std::min(ymin, std::strtod(row[5].c_str(), nullptr));
    xmax = std::max(xmax, std::strtod(row[6].c_str(), nullptr));
    ymax = std::max(ymax, std::strtod(row[7].c_str(), nullptr));
  }
  ASSERT_EQ(areas.size(), hulls.size());
  for (std::size_t i = 0; i < hulls.size(); ++i)
    EXPECT_NEAR(geom::GeomArea(hulls[i]), areas[i], areas[i] * 1e-6 + 1.0) << "state " << i + 1;

  // One hull around them all: the hull of the hulls, reaching the extreme bounds.
  ASSERT_EQ(RunStatement("Select * From states Where RowID <= " + std::to_string(before)), 1);
  const auto one = Run(cv::RunConvexHullCommand, {{kHull, {cv::FwCheck(4, 0), cv::FwCheck(5, 1), cv::FwPress(1)}}},
                       &result);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], "Create Object As ConvexHull From Selection Into Table states");
  const auto all = Shapes("states", 2 * before + 1);
  ASSERT_EQ(all.size(), 1u);
  const geom::s2_envelope e = all[0].getEnvelope();
  const double tolerance = (xmax - xmin) * 1e-6;
  EXPECT_NEAR(e.minX, xmin, tolerance);
  EXPECT_NEAR(e.minY, ymin, tolerance);
  EXPECT_NEAR(e.maxX, xmax, tolerance);
  EXPECT_NEAR(e.maxY, ymax, tolerance);
}

TEST_F(ObjectsCommands, ConvexHullChoicesChecksAndCancel) {
  PlaneTable("sq", {"Rect (0, 0) (10, 10)", "Rect (20, 0) (30, 10)", "Text \"t\" (40, 0) (50, 10)"});
  ASSERT_EQ(RunStatement("Map From sq"), 1);
  int result = 0;
  unsigned error = 0;
  // Nothing selected, a text among the objects, no editing target: no dialog, the message stays.
  EXPECT_TRUE(Run(cv::RunConvexHullCommand, {}, &result, &error).empty());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(error, cv::kMsgProcNothingSelected);
  ASSERT_EQ(RunStatement("Select * From sq"), 1);
  EXPECT_TRUE(Run(cv::RunConvexHullCommand, {}, &result, &error).empty());
  EXPECT_EQ(error, 1434u);
  ASSERT_EQ(RunStatement("Select * From sq Where id < 3"), 1);
  EXPECT_TRUE(Run(cv::RunConvexHullCommand, {}, &result, &error).empty());
  EXPECT_EQ(error, cv::kMsgProcNoTarget);

  PlaneTable("hulls", {"Point (90, 90)"});
  ASSERT_EQ(RunStatement("Select * From hulls"), 1);
  ASSERT_EQ(RunStatement("Set Target On"), 1);
  ASSERT_EQ(RunStatement("Select * From sq Where id < 3"), 1);
  const std::int32_t rows = cv::GetTableRowCount(cv::FindTable("hulls"));
  // Cancel: nothing runs, nothing is written.
  EXPECT_TRUE(Run(cv::RunConvexHullCommand, {{kHull, {cv::FwCheck(4, 1), cv::FwPress(2)}}}, &result).empty());
  EXPECT_EQ(result, 1);
  EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("hulls")), rows);
  // A new table starts with one hull; the choice of a hull per object is remembered.
  EXPECT_EQ(Run(cv::RunConvexHullCommand, {{kHull, {cv::FwPress(1)}}}).at(0),
            "Create Object As ConvexHull From Selection Into Table hulls");
  ASSERT_EQ(RunStatement("Select * From sq Where id < 3"), 1);
  EXPECT_EQ(Run(cv::RunConvexHullCommand, {{kHull, {cv::FwCheck(5, 0), cv::FwCheck(4, 1), cv::FwPress(1)}}}).at(0),
            "Create Object As ConvexHull From Selection Into Table hulls Group by Rowid");
  ASSERT_EQ(RunStatement("Select * From sq Where id < 3"), 1);
  EXPECT_EQ(Run(cv::RunConvexHullCommand, {{kHull, {cv::FwPress(1)}}}).at(0),
            "Create Object As ConvexHull From Selection Into Table hulls Group by Rowid");
  // A single object offers only the one hull: the other radio cannot take it back.
  ASSERT_EQ(RunStatement("Select * From sq Where id = 1"), 1);
  EXPECT_EQ(Run(cv::RunConvexHullCommand, {{kHull, {cv::FwCheck(5, 0), cv::FwCheck(4, 1), cv::FwPress(4), cv::FwPress(1)}}})
                .at(0),
            "Create Object As ConvexHull From Selection Into Table hulls");
}

// ---- Enclose ------------------------------------------------------------------------------------

TEST_F(ObjectsCommands, EncloseMakesTheRegionTheLinesClose) {
  PlaneTable("ln", {"Line (0, 0) (10, 0)", "Line (10, 0) (10, 10)", "Line (10, 10) (0, 10)",
                    "Line (0, 10) (0, 0)", "Rect (50, 50) (60, 60)"});
  ASSERT_EQ(RunStatement("Map From ln"), 1);
  ASSERT_EQ(RunStatement("Select * From ln Where id = 5"), 1);
  ASSERT_EQ(RunStatement("Set Target On"), 1);
  ASSERT_EQ(RunStatement("Select * From ln Where id < 5"), 1);
  int result = 0;
  EXPECT_TRUE(Run(cv::RunObjectsEncloseCommand, {{kEnclose, {cv::FwCheck(4, 1), cv::FwPress(2)}}}, &result).empty());
  const auto run = Run(cv::RunObjectsEncloseCommand, {{kEnclose, {cv::FwPress(1)}}}, &result);
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(run[0], "Objects Enclose Into Table ln");
  ASSERT_EQ(result, 1);
  const auto made = Shapes("ln", 6);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_NEAR(geom::GeomArea(made[0]), 100.0, 1e-6);
  ASSERT_EQ(RunStatement("Select * From ln Where id < 5"), 1);
  EXPECT_EQ(Run(cv::RunObjectsEncloseCommand, {{kEnclose, {cv::FwCheck(4, 1), cv::FwPress(1)}}}).at(0),
            "Objects Enclose Into Table ln Region");
  // Remembered for the table.
  ASSERT_EQ(RunStatement("Select * From ln Where id < 5"), 1);
  EXPECT_EQ(Run(cv::RunObjectsEncloseCommand, {{kEnclose, {cv::FwPress(1)}}}).at(0), "Objects Enclose Into Table ln Region");
}

// ---- Check and Clean ----------------------------------------------------------------------------

class CheckClean : public ObjectsCommands {
 protected:
  void SetUp() override {
    ObjectsCommands::SetUp();
    // Two squares overlapping by 5 x 10; a third leaves a gap of 2 x 10 beside the second.
    PlaneTable("sq", {"Rect (0, 0) (10, 10)", "Rect (5, 0) (15, 10)", "Rect (17, 0) (27, 10)",
                      "Rect (0, 10) (27, 20)", "Rect (0, -10) (27, 0)"});
    ASSERT_EQ(RunStatement("Map From sq"), 1);
    ASSERT_EQ(RunStatement("Set Map Area Units \"sq m\""), 1);
    PlaneTable("found", {"Point (90, 90)"});
    ASSERT_EQ(RunStatement("Select * From found"), 1);
    ASSERT_EQ(RunStatement("Set Target On"), 1);
    ASSERT_EQ(RunStatement("Select * From sq"), 1);
  }
};

TEST_F(CheckClean, CheckComposesEachOptionSetAndFindsTheOverlapAndTheGap) {
  struct Case {
    std::vector<cv::FwScriptStep> steps;
    const char *begins;       // the statement's start
    const char *mustHave[3];  // parts it contains
    const char *mustNot[2];
  } cases[] = {
      {{cv::FwPress(1)}, "Objects Check From Selection Into Table found SelfInt Symbol (", {nullptr}, {" Overlap", " Gap"}},
      {{cv::FwCheck(4, 0), cv::FwCheck(8, 1), cv::FwType(9, "25"), cv::FwSelect(10, UnitIndex(5, cv::kUnitSqMeter)),
        cv::FwPress(1)},
       "Objects Check From Selection Into Table found Gap 25 Units \"sq m\" Pen (",
       {"Brush ("},
       {"SelfInt", "Overlap"}},
      {{cv::FwCheck(4, 0), cv::FwCheck(8, 0), cv::FwCheck(6, 1), cv::FwPress(1)},
       "Objects Check From Selection Into Table found Overlap Pen (",
       {"Brush ("},
       {"SelfInt", "Gap"}},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(RunStatement("Select * From sq"), 1);
    const auto run = Run(cv::RunObjectsCheckCommand, {{kCheck, c.steps}});
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run[0].rfind(c.begins, 0), 0u) << run[0];
    for (const char *p : c.mustHave) {
      if (p) {
        EXPECT_NE(run[0].find(p), std::string::npos) << run[0];
      }
    }
    for (const char *p : c.mustNot) {
      if (p) {
        EXPECT_EQ(run[0].find(p), std::string::npos) << run[0];
      }
    }
    cv::ForgetCleanupCommandOptions();
  }
  // What the last two runs found: the gap (2 x 10) and the overlap (5 x 10).
  const auto found = Shapes("found", 2);
  std::vector<double> areas;
  for (const auto &g : found) areas.push_back(geom::GeomArea(g));
  std::sort(areas.begin(), areas.end());
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_NEAR(areas[0], 20.0, 1e-6);
  EXPECT_NEAR(areas[1], 50.0, 1e-6);
}

TEST_F(CheckClean, GapAreaOutOfRangeKeepsTheDialog) {
  // A negative area is refused by the range message; the dialog stays until Cancel.
  int result = 0;
  EXPECT_TRUE(Run(cv::RunObjectsCheckCommand,
                  {{kCheck, {cv::FwCheck(8, 1), cv::FwType(9, "-1"), cv::FwPress(1), cv::FwPress(2)}}}, &result)
                  .empty());
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(cvtest::TakeShownMessages().empty());
  // The same text leaving the edit is checked too.
  EXPECT_TRUE(Run(cv::RunObjectsCheckCommand,
                  {{kCheck, {cv::FwCheck(8, 1), cv::FwType(9, "x"), cv::FwNotify(9, cv::kFwNotifyKillFocus), cv::FwPress(2)}}})
                  .empty());
  EXPECT_FALSE(cvtest::TakeShownMessages().empty());
}

TEST_F(CheckClean, CleanTakesTheOverlapAndFillsTheGap) {
  EXPECT_EQ(Run(cv::RunObjectsCleanCommand, {{kClean, {cv::FwCheck(4, 1), cv::FwPress(1)}}}).at(0),
            "Objects Clean From Selection Overlap");
  auto shapes = Shapes("sq");
  ASSERT_EQ(shapes.size(), 5u);
  EXPECT_NEAR(geom::GeomArea(shapes[0]) + geom::GeomArea(shapes[1]), 150.0, 1e-6);
  // The gap of 20 square metres joins a neighbour; the total grows by it.
  double before = 0;
  for (const auto &g : shapes) before += geom::GeomArea(g);
  ASSERT_EQ(RunStatement("Select * From sq"), 1);
  const auto run = Run(cv::RunObjectsCleanCommand,
                       {{kClean, {cv::FwCheck(4, 0), cv::FwCheck(5, 1), cv::FwType(6, "30"),
                                  cv::FwSelect(7, UnitIndex(5, cv::kUnitSqMeter)), cv::FwPress(1)}}});
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(Trimmed(run[0]), "Objects Clean From Selection Gap 30 Units \"sq m\"");
  double after = 0;
  for (const auto &g : Shapes("sq")) after += geom::GeomArea(g);
  EXPECT_NEAR(after, before + 20.0, 1e-6);
  // Only areas can be cleaned.
  PlaneTable("pts", {"Point (1, 1)"});
  ASSERT_EQ(RunStatement("Select * From pts"), 1);
  unsigned error = 0;
  EXPECT_TRUE(Run(cv::RunObjectsCleanCommand, {}, nullptr, &error).empty());
  EXPECT_EQ(error, cv::kMsgProcCheckType);
}

// ---- Snap ---------------------------------------------------------------------------------------------

TEST_F(ObjectsCommands, SnapClausesFollowTheChoices) {
  struct Case {
    cv::SnapBlock block;
    const char *text;
  } cases[] = {
      {{1, 0, 0, 7}, ""},  // snap ticked, both tolerances 0: no clause
      {{1, 2, 1.5, 7}, " Tolerance Node 2 Vector 1.5 Units \"m\""},
      {{1, 3, 0, 1}, " Tolerance Node 3 Units \"km\""},
      {{0, 0, 0, 0, 1, 4, 0.25, 7}, " Thin Bend 4 Distance 0.25 Units \"m\""},
      {{0, 0, 0, 0, 0, 0, 0, 0, 1, 12.5, 14}, " Cull Area 12.5 Units \"sq mi\""},
      {{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 14}, ""},
      {{1, 1, 1, 7, 1, 0, 2, 7, 1, 3, static_cast<std::int16_t>(cv::kUnitSqMeter)},
       " Tolerance Node 1 Vector 1 Units \"m\" Thin Distance 2 Units \"m\" Cull Area 3 Units \"sq m\""},
  };
  for (const Case &c : cases) {
    std::string text;
    cv::BuildSnapClauses(c.block, &text);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(ObjectsCommands, SnapJoinsNearNodesAndRefusesANodeToleranceBelowTheVector) {
  PlaneTable("ln", {"Line (0, 0) (10, 0)", "Line (10.5, 0.2) (20, 0)"});
  ASSERT_EQ(RunStatement("Map From ln"), 1);
  ASSERT_EQ(RunStatement("Set Map Distance Units \"m\""), 1);
  ASSERT_EQ(RunStatement("Select * From ln"), 1);
  int result = 0;
  // Node 5 below vector 10: message 1446 and the dialog stays (Cancel ends it).
  EXPECT_TRUE(Run(cv::RunObjectsSnapCommand,
                  {{kSnap, {cv::FwCheck(4, 1), cv::FwType(5, "5"), cv::FwType(6, "10"), cv::FwPress(1), cv::FwPress(2)}}},
                  &result)
                  .empty());
  EXPECT_NE(cvtest::TakeShownMessages().find("node tolerance"), std::string::npos);
  // Ticked with both tolerances 0: the statement has no clause (and is refused by it).
  auto run = Run(cv::RunObjectsSnapCommand, {{kSnap, {cv::FwCheck(4, 1), cv::FwPress(1)}}}, &result);
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(run[0], "Objects Snap From Selection");
  EXPECT_EQ(result, 0);
  ASSERT_EQ(RunStatement("Select * From ln"), 1);
  run = Run(cv::RunObjectsSnapCommand, {{kSnap, {cv::FwCheck(4, 1), cv::FwType(5, "1"), cv::FwType(6, "1"), cv::FwPress(1)}}},
            &result);
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(run[0], "Objects Snap From Selection Tolerance Node 1 Vector 1 Units \"m\"");
  ASSERT_EQ(result, 1);
  // The two ends now meet.
  const auto lines = Shapes("ln");
  ASSERT_EQ(lines.size(), 2u);
  const auto a = lines[0].allCoords(), b = lines[1].allCoords();
  EXPECT_TRUE(a.back().equalsXY(b.front())) << a.back().x << "," << a.back().y << " " << b.front().x << ","
                                            << b.front().y;
  // Remembered with the table.
  ASSERT_EQ(RunStatement("Select * From ln"), 1);
  EXPECT_EQ(Run(cv::RunObjectsSnapCommand, {{kSnap, {cv::FwPress(2)}}}).size(), 0u);
  ASSERT_EQ(RunStatement("Select * From ln"), 1);
  EXPECT_EQ(Run(cv::RunObjectsSnapCommand, {{kSnap, {cv::FwPress(1)}}}).at(0),
            "Objects Snap From Selection Tolerance Node 1 Vector 1 Units \"m\"");
}

TEST_F(ObjectsCommands, SnapDefaultsComeFromTheTablesMetadata) {
  PlaneTable("ln", {"Line (0, 0) (10, 0)"});
  ASSERT_EQ(RunStatement("Map From ln"), 1);
  cv::TableRecord *t = cv::FindTable("ln");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(RunStatement("Metadata Table ln SetKey \"\\Snap\\Tolerance\" To \"true\""), 1);
  ASSERT_EQ(RunStatement("Metadata Table ln SetKey \"\\Snap\\Tolerance\\Node\" To \"4\""), 1);
  ASSERT_EQ(RunStatement("Metadata Table ln SetKey \"\\Snap\\Thin\" To \"TRUE\""), 1);
  ASSERT_EQ(RunStatement("Metadata Table ln SetKey \"\\Snap\\Thin\\Distance\" To \"2.5\""), 1);
  ASSERT_EQ(RunStatement("Metadata Table ln SetKey \"\\Snap\\Thin\\Units\" To \"1\""), 1);
  cv::SnapBlock b;
  cv::ReadSnapDefaultsFromMetadata(&b, t);
  EXPECT_EQ(b.snap, 0);  // "true" is not "TRUE"
  EXPECT_EQ(b.nodeTolerance, 4);
  EXPECT_EQ(b.thin, 1);
  EXPECT_EQ(b.distance, 2.5);
  EXPECT_EQ(b.thinUnits, cv::kUnitKilometer);
  ASSERT_EQ(RunStatement("Select * From ln"), 1);
  EXPECT_EQ(Run(cv::RunObjectsSnapCommand, {{kSnap, {cv::FwPress(1)}}}).at(0),
            "Objects Snap From Selection Thin Distance 2.5 Units \"km\"");
}

// ---- Rotate -----------------------------------------------------------------------------------------------

TEST_F(ObjectsCommands, RotateTurnsAroundTheCentreOrTheTypedPoint) {
  // A region 20 x 10 whose centroid is (10, 5); a polyline whose box centre (5, 5) is not
  // its centroid.
  PlaneTable("sh", {"Rect (0, 0) (20, 10)", "Line (0, 0) (10, 10)"});
  ASSERT_EQ(RunStatement("Map From sh"), 1);
  ASSERT_EQ(RunStatement("Select * From sh Where id = 1"), 1);
  int result = 0;
  auto run = Run([](cv::FwObject w) -> int { return cv::RunRotateObjectsCommand(w); },
                 {{kRotate, {cv::FwType(4, "90"), cv::FwPress(1)}}}, &result);
  ASSERT_FALSE(run.empty());
  EXPECT_EQ(run.back(), "Update Selection set obj = RotateAtPoint(obj, 90, CreatePoint(10,5))");
  ASSERT_EQ(result, 1);
  // Turned a quarter around (10, 5): x from 5 to 15, y from -5 to 15.
  auto shapes = Shapes("sh");
  geom::s2_envelope e = shapes[0].getEnvelope();
  EXPECT_NEAR(e.minX, 5, 1e-6);
  EXPECT_NEAR(e.maxX, 15, 1e-6);
  EXPECT_NEAR(e.minY, -5, 1e-6);
  EXPECT_NEAR(e.maxY, 15, 1e-6);

  // A typed point: 180 degrees around (0, 0) takes the line to (0, 0)-(-10, -10).
  ASSERT_EQ(RunStatement("Select * From sh Where id = 2"), 1);
  run = Run([](cv::FwObject w) -> int { return cv::RunRotateObjectsCommand(w); },
            {{kRotate, {cv::FwType(4, "180"), cv::FwType(5, "0"), cv::FwType(6, "0"), cv::FwPress(1)}}}, &result);
  ASSERT_FALSE(run.empty());
  EXPECT_EQ(run.back(), "Update Selection set obj = RotateAtPoint(obj, 180, CreatePoint(0,0))");
  e = Shapes("sh")[1].getEnvelope();
  EXPECT_NEAR(e.minX, -10, 1e-6);
  EXPECT_NEAR(e.maxX, 0, 1e-6);
  EXPECT_NEAR(e.minY, -10, 1e-6);

  // The line alone turns around its box's centre (-5, -5); the angle typed last comes back.
  ASSERT_EQ(RunStatement("Select * From sh Where id = 2"), 1);
  run = Run([](cv::FwObject w) -> int { return cv::RunRotateObjectsCommand(w); }, {{kRotate, {cv::FwPress(1)}}});
  ASSERT_FALSE(run.empty());
  EXPECT_EQ(run.back(), "Update Selection set obj = RotateAtPoint(obj, 180, CreatePoint(-5,-5))");
  e = Shapes("sh")[1].getEnvelope();
  EXPECT_NEAR(e.minX, -10, 1e-6);
  EXPECT_NEAR(e.maxX, 0, 1e-6);

  // An empty angle keeps OK from doing anything; Cancel runs nothing.
  ASSERT_EQ(RunStatement("Select * From sh Where id = 1"), 1);
  EXPECT_TRUE(Run([](cv::FwObject w) -> int { return cv::RunRotateObjectsCommand(w); },
                  {{kRotate, {cv::FwType(4, ""), cv::FwPress(1), cv::FwPress(2)}}}, &result)
                  .empty());
  EXPECT_EQ(result, 1);
}

TEST_F(ObjectsCommands, RotatePointPickedOnTheMapReopensTheDialog) {
  PlaneTable("sh", {"Rect (0, 0) (20, 10)"});
  ASSERT_EQ(RunStatement("Map From sh"), 1);
  ASSERT_EQ(RunStatement("Select * From sh"), 1);
  cv::SetCurrentMapTool(0);
  // Pick: the dialog closes and the rotation-point tool becomes current.
  EXPECT_TRUE(Run([](cv::FwObject w) -> int { return cv::RunRotateObjectsCommand(w); },
                  {{kRotate, {cv::FwType(4, "45"), cv::FwPress(11)}}})
                  .empty());
  EXPECT_EQ(cv::GetRotateState().state, 2);
  EXPECT_EQ(cv::GetCurrentMapTool(), cv::kMapToolRotatePoint);
  // A click: the point under it, the dialog back with the angle typed before.
  const cv::IntPoint device{40, 30};
  cv::DblPoint clicked{};
  ASSERT_TRUE(cv::MouseToMapPointF(FrontMap(), &device, &clicked));
  cv::WindowEvent click{};
  click.code = cv::kEvMouseDown;
  click.position = static_cast<std::uint32_t>(device.x) | (static_cast<std::uint32_t>(device.y) << 16);
  g_echoed.clear();
  cv::PushScriptedDialog({kRotate, {cv::FwPress(1)}});
  EXPECT_EQ(cv::DispatchMapToolEvent(FrontMap(), &click), 1);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_FALSE(g_echoed.empty());
  char x[64], y[64];
  std::snprintf(x, sizeof x, "%.12f", clicked.x);
  std::snprintf(y, sizeof y, "%.12f", clicked.y);
  const std::string text = g_echoed.back();
  EXPECT_EQ(text.rfind("Update Selection set obj = RotateAtPoint(obj, 45, CreatePoint(", 0), 0u) << text;
  EXPECT_EQ(cv::GetCurrentMapTool(), 0);
  // Esc while picking: the dialog comes back unchanged; Cancel puts the tool back.
  ASSERT_EQ(RunStatement("Select * From sh"), 1);
  Run([](cv::FwObject w) -> int { return cv::RunRotateObjectsCommand(w); }, {{kRotate, {cv::FwPress(11)}}});
  cv::WindowEvent esc{};
  esc.code = cv::kEvKey;
  esc.param1 = 27;
  g_echoed.clear();
  cv::PushScriptedDialog({kRotate, {cv::FwPress(2)}});
  EXPECT_EQ(cv::DispatchMapToolEvent(FrontMap(), &esc), 1);
  EXPECT_TRUE(g_echoed.empty());
  EXPECT_EQ(cv::GetCurrentMapTool(), 0);
}

// ---- IsoGram ----------------------------------------------------------------------------------------------

// Without an isogram connection or a routing server the command offers the account
// dialog first (3625, its first-use form); cancelled, the command ends quietly; closed
// without an account set up, it says why, before any dialog of its own.
TEST_F(ObjectsCommands, IsogramWithoutAConnectionOffersTheAccountFirst) {
  PlaneTable("pts", {"Point (1, 1)", "Point (5, 5)"});
  PlaneTable("zones", {"Rect (0, 0) (1, 1)"});
  ASSERT_EQ(RunStatement("Map From pts"), 1);
  const struct {
    cv::FwScriptStep step;
    int result;
    unsigned error;
  } cases[] = {{cv::FwPress(2), 1, 0u}, {cv::FwPress(1), 0, 8116u}};
  for (const auto &c : cases) {
    int result = -1;
    unsigned error = 0;
    EXPECT_TRUE(Run([](cv::FwObject w) -> int { return cv::RunIsogramCommand(w); }, {{3625, {c.step}}}, &result,
                    &error)
                    .empty());
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace objects_commands_test
}  // namespace
