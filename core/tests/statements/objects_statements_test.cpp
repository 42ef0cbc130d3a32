// The Objects statements as a user runs them on copies of the fixture tables: Combine
// with every kind of Data entry (checked against the query engine's own aggregates),
// Split, Erase, Intersect and Overlay of target states by county cutters (areas checked
// against the counties'), Disaggregate, Move, Offset, Pline Split, Enclose, the rows
// written read back after a Commit, and the errors of wrong statements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "objects/object_processing.h"
#include "language/statements/statement_files.h"
#include "foundation/message_ids.h"
#include "statement_folder_support.h"
#include "statement_support.h"
#include "test_support.h"

namespace {

using namespace cv;
namespace fs = std::filesystem;

class ObjectsStatements : public cvtest::StatementFolderTest {
 protected:
  ObjectsStatements() : StatementFolderTest("objects") {}
  double Number(const std::string &expression) {
    const std::string text = Print(expression);
    EXPECT_FALSE(text.empty()) << expression;
    return std::strtod(text.c_str(), nullptr);
  }
};

TEST_F(ObjectsStatements, CombineFillsEveryKindOfDataEntry) {
  OpenCopy("us", "states");
  const std::string where = " From states Where fips >= 20 And fips <= 29";
  const double rowsBefore = Number("TableInfo(states, 8)");
  const double area = Aggregate("Select Sum(Area(obj, \"sq km\"))" + where);
  const double count = Aggregate("Select Count(*)" + where);
  const double sum = Aggregate("Select Sum(area_sqdeg)" + where);
  const double minimum = Aggregate("Select Min(fips)" + where);
  const double maximum = Aggregate("Select Max(fips)" + where);
  const double avg = Aggregate("Select Avg(area_sqdeg)" + where);
  const double weighted = Aggregate("Select Sum(area_sqdeg * fips)" + where) / Aggregate("Select Sum(fips)" + where);
  ASSERT_GE(count, 3);
  ASSERT_TRUE(Do("Select *" + where));
  // The columns are written as their types allow: fips is an integer.
  ASSERT_TRUE(Do("Objects Combine Data name = \"Combined \" + name, fips = Count(*), area_sqdeg = Sum(area_sqdeg)"));
  EXPECT_EQ(Number("TableInfo(states, 8)"), rowsBefore + 1);
  EXPECT_EQ(Number("SelectionInfo(3)"), 1);
  // The rows combined are gone, the new row stands at the end.
  // (Alabama, not combined, keeps the query from being empty.)
  EXPECT_EQ(Aggregate("Select Count(*) From states Where (fips >= 20 And fips <= 29) Or name = \"Alabama\""), 1);
  Do("Fetch Last From states");
  EXPECT_EQ(Print("Left$(states.name, 9)"), "Combined ");
  EXPECT_EQ(Number("states.fips"), count);
  EXPECT_NEAR(Number("states.area_sqdeg"), sum, 1e-6 * sum);
  EXPECT_NEAR(Number("Area(states.obj, \"sq km\")"), area, 1e-4 * area);

  struct Case {
    const char *entry;
    double expected;
  } cases[] = {
      {"Min(fips)", minimum}, {"Max(fips)", maximum}, {"Avg(area_sqdeg)", avg},
      {"WtAvg(area_sqdeg, fips)", weighted}, {"Sum(area_sqdeg)", sum}, {"Count(*)", count},
  };
  Do("Rollback Table states");
  Do("Close Table states");
  for (const Case &c : cases) {
    OpenCopy("us", "states");
    ASSERT_TRUE(Do("Select *" + where));
    ASSERT_TRUE(Do(std::string("Objects Combine Data area_sqdeg = ") + c.entry)) << c.entry;
    Do("Fetch Last From states");
    EXPECT_NEAR(Number("states.area_sqdeg"), c.expected, 1e-4 * std::fabs(c.expected) + 1e-9) << c.entry;
    Do("Rollback Table states");
    Do("Close Table states");
  }
}

TEST_F(ObjectsStatements, CombineIntoTargetAndCommitKeepsTheTotals) {
  OpenCopy("us", "states");
  const double total = Aggregate("Select Sum(area_sqdeg) From states");
  ASSERT_TRUE(Do("Select * From states Where name = \"Utah\""));
  ASSERT_TRUE(Do("Set Target On"));
  ASSERT_TRUE(Do("Select * From states Where name = \"Nevada\" Or name = \"Idaho\""));
  const double before = Aggregate("Select Sum(Area(obj, \"sq km\")) From states Where name = \"Nevada\" Or name = \"Idaho\" Or name = \"Utah\"");
  ASSERT_TRUE(Do("Objects Combine Into Target Data area_sqdeg = Sum(area_sqdeg)"));
  ASSERT_TRUE(Do("Commit Table states"));
  Do("Close Table states");
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/states.tab\""));
  EXPECT_EQ(Aggregate("Select Count(*) From states"), 54);
  EXPECT_NEAR(Aggregate("Select Sum(area_sqdeg) From states"), total, 1e-6 * total);
  EXPECT_NEAR(Aggregate("Select Area(obj, \"sq km\") From states Where name = \"Utah\""), before, 1e-4 * before);
}

// A target row of another table takes part with its own values: Sum adds to its own,
// Count counts it, a plain entry keeps its value; the source rows stay in their table.
TEST_F(ObjectsStatements, CombineIntoATargetOfAnotherTableFoldsTheTargetRow) {
  OpenCopy("us", "states");
  for (const char *ext : {".tab", ".dat", ".map", ".id"}) {
    const fs::path to = fs::path(dir_) / (std::string("others") + ext);
    fs::copy_file(cvtest::FixturePath(std::string("us/states") + ext), to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write);
  }
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/others.tab\""));
  const std::string pair = " From states Where name = \"Nevada\" Or name = \"Idaho\"";
  const double own = Aggregate("Select area_sqdeg From others Where name = \"Utah\"");
  const double added = Aggregate("Select Sum(area_sqdeg)" + pair);
  const double largest = Aggregate("Select Max(area_sqdeg)" + pair);
  ASSERT_TRUE(Do("Select * From others Where name = \"Utah\""));
  ASSERT_TRUE(Do("Set Target On"));
  ASSERT_TRUE(Do("Select *" + pair));
  ASSERT_TRUE(Do("Objects Combine Into Target Data area_sqdeg = Sum(area_sqdeg), fips = Count(*), name = name"));
  EXPECT_NEAR(Aggregate("Select area_sqdeg From others Where name = \"Utah\""), own + added, 1e-9 * (own + added));
  EXPECT_EQ(Aggregate("Select fips From others Where name = \"Utah\""), 3);
  EXPECT_EQ(Aggregate("Select Count(*)" + pair), 2);
  ASSERT_TRUE(Do("Select * From others Where name = \"Utah\""));
  ASSERT_TRUE(Do("Set Target On"));
  ASSERT_TRUE(Do("Select *" + pair));
  ASSERT_TRUE(Do("Objects Combine Into Target Data area_sqdeg = Max(area_sqdeg)"));
  EXPECT_NEAR(Aggregate("Select area_sqdeg From others Where name = \"Utah\""), std::max(own + added, largest), 1e-9 * own);
}

// Georgia is cut by the counties of Georgia with fips below 13100; no cutter meets Maine.
TEST_F(ObjectsStatements, SplitEraseIntersectAndOverlayAgainstTheCounties) {
  const std::string cutters = "From counties Where state_fips = 13 And fips < 13100";
  const std::string georgia = "From states Where name = \"Georgia\"";
  struct Case {
    const char *operation;
    int pieces;           // rows of Georgia after: -1 more than one
    int keepsMaine;       // a target no cutter meets
    int area;             // 0 the state's, 1 the state's less the cutters', 2 the cutters'
  } cases[] = {
      {"Split", -1, 1, 0},
      {"Erase", 1, 1, 1},
      {"Intersect", -1, 0, 2},
      {"Overlay", 1, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.operation);
    OpenCopy("us", "states");
    OpenCopy("us", "counties");
    const double state = Aggregate("Select Area(obj, \"sq km\") " + georgia);
    const double cut = Aggregate("Select Sum(Area(obj, \"sq km\")) " + cutters);
    const double sqdeg = Aggregate("Select area_sqdeg " + georgia);
    const double nodes = Aggregate("Select ObjectInfo(obj, 21) " + georgia);
    ASSERT_TRUE(Do("Select * From states Where name = \"Georgia\" Or name = \"Maine\""));
    ASSERT_TRUE(Do("Set Target On"));
    ASSERT_TRUE(Do("Select * " + cutters));
    ASSERT_TRUE(Do(std::string("Objects ") + c.operation + " Into Target Data name = name, area_sqdeg = Proportion(area_sqdeg)"));
    const double rows = Aggregate("Select Count(*) " + georgia);
    if (c.pieces < 0) {
      EXPECT_GT(rows, 1);
    } else {
      EXPECT_EQ(rows, c.pieces);
    }
    EXPECT_EQ(Aggregate("Select Count(*) From states Where name = \"Maine\" Or name = \"Alabama\"") - 1, c.keepsMaine);
    const double area = Aggregate("Select Sum(Area(obj, \"sq km\")) " + georgia);
    const double expected = c.area == 0 ? state : c.area == 1 ? state - cut : cut;
    EXPECT_NEAR(area, expected, 2e-3 * state);
    // Proportion follows the area.
    if (std::string(c.operation) != "Overlay") {
      EXPECT_NEAR(Aggregate("Select Sum(area_sqdeg) " + georgia), sqdeg * area / state, 2e-3 * sqdeg);
    } else {
      EXPECT_GT(Aggregate("Select ObjectInfo(obj, 21) " + georgia), nodes);
    }
    // The target is used up; the pieces are selected.
    EXPECT_GT(Number("SelectionInfo(3)"), 0);
    EXPECT_FALSE(Do("Objects Erase"));
    EXPECT_TRUE(Posted(kMsgProcNoTarget));
    Do("Close All");
  }
}

TEST_F(ObjectsStatements, EveryStateIsTheSumOfItsCountyPieces) {
  OpenCopy("us", "states");
  OpenCopy("us", "counties");
  // The states of the south east, cut by every county that meets them.
  const std::string names = "name = \"Florida\" Or name = \"Georgia\" Or name = \"Alabama\" Or name = \"South Carolina\"";
  std::vector<double> before;
  for (const char *n : {"Alabama", "Florida", "Georgia", "South Carolina"})
    before.push_back(Aggregate(std::string("Select Area(obj, \"sq km\") From states Where name = \"") + n + "\""));
  ASSERT_TRUE(Do("Select * From states Where " + names));
  ASSERT_TRUE(Do("Set Target On"));
  ASSERT_TRUE(Do("Select * From counties Where state_fips = 1 Or state_fips = 12 Or state_fips = 13 Or state_fips = 45"));
  const double counties = Number("SelectionInfo(3)");
  ASSERT_TRUE(Do("Objects Split Data name = name"));
  int i = 0;
  for (const char *n : {"Alabama", "Florida", "Georgia", "South Carolina"}) {
    const std::string from = std::string(" From states Where name = \"") + n + "\"";
    EXPECT_NEAR(Aggregate("Select Sum(Area(obj, \"sq km\"))" + from), before[static_cast<std::size_t>(i)],
                1e-3 * before[static_cast<std::size_t>(i)]) << n;
    ++i;
  }
  EXPECT_GE(Aggregate("Select Count(*) From states Where " + names), counties);
}

TEST_F(ObjectsStatements, DisaggregateMoveOffsetAndPlineSplit) {
  OpenCopy("us", "states");
  OpenCopy("world", "borders");
  // Hawaii is one object of several islands.
  const double parts = Aggregate("Select ObjectInfo(obj, 20) From states Where name = \"Hawaii\"");
  const double sqdeg = Aggregate("Select area_sqdeg From states Where name = \"Hawaii\"");
  ASSERT_GT(parts, 1);
  ASSERT_TRUE(Do("Select * From states Where name = \"Hawaii\""));
  ASSERT_TRUE(Do("Objects Disaggregate Data area_sqdeg = Proportion(area_sqdeg), name = name"));
  EXPECT_EQ(Aggregate("Select Count(*) From states Where name = \"Hawaii\""), parts);
  EXPECT_NEAR(Aggregate("Select Sum(area_sqdeg) From states Where name = \"Hawaii\""), sqdeg, 1e-3 * sqdeg);

  // Move: in place, every object by the same displacement.
  const double x = Aggregate("Select CentroidX(obj) From states Where name = \"Utah\"");
  const double rows = Number("TableInfo(states, 8)");
  ASSERT_TRUE(Do("Select * From states Where name = \"Utah\" Or name = \"Nevada\""));
  ASSERT_TRUE(Do("Objects Move Angle 0 Distance 100 Units \"km\""));
  EXPECT_EQ(Number("TableInfo(states, 8)"), rows);
  const double moved = Aggregate("Select CentroidX(obj) From states Where name = \"Utah\"");
  EXPECT_GT(moved, x);
  // Offset: moved copies, the originals stay.
  ASSERT_TRUE(Do("Select * From states Where name = \"Utah\""));
  ASSERT_TRUE(Do("Objects Offset Angle 180 Distance 100 Units \"km\" Data name = name"));
  EXPECT_EQ(Aggregate("Select Count(*) From states Where name = \"Utah\""), 2);
  EXPECT_FALSE(Do("Objects Move Distance 10"));

  // Pline Split at node 3: two polylines sharing that node.
  const double nodes = Aggregate("Select ObjectInfo(obj, 21) From borders Where RowID = 2");
  ASSERT_GT(nodes, 4);
  ASSERT_TRUE(Do("Select * From borders Where RowID = 2"));
  ASSERT_TRUE(Do("Objects Pline Split At Node 3 Data name = name"));
  EXPECT_EQ(Number("SelectionInfo(3)"), 2);
  EXPECT_EQ(Aggregate("Select Sum(ObjectInfo(obj, 21)) From Selection"), nodes + 1);
}

// A target row deleted leaves the editing target however it was deleted: through its
// table, through a query over it or through the Selection. The cut then works on the rows
// that are left (it said a row of the target could not be read, and changed nothing).
TEST_F(ObjectsStatements, DeletedTargetRowsLeaveTheTarget) {
  const char *const deletes[] = {
      "Delete From states Where RowID = 52",
      "Select * From states Where name = \"Idaho\" Into idaho NoSelect\nDelete From idaho",
      "Select * From states Where name = \"Idaho\"\nDelete From Selection",
  };
  for (const char *d : deletes) {
    SCOPED_TRACE(d);
    OpenCopy("us", "states");
    ASSERT_EQ(Aggregate("Select RowID From states Where name = \"Idaho\""), 52);
    ASSERT_TRUE(Do("Select * From states Where name = \"Idaho\" Or name = \"Utah\""));
    ASSERT_TRUE(Do("Set Target On"));
    std::string rest = d;
    for (std::size_t at; (at = rest.find('\n')) != std::string::npos; rest.erase(0, at + 1))
      ASSERT_TRUE(Do(rest.substr(0, at)));
    ASSERT_TRUE(Do(rest));
    ASSERT_TRUE(Do("Select * From states Where name = \"Wyoming\""));
    EXPECT_TRUE(Do("Objects Erase Data name = name")) << cvtest::FirstErrorText();
    EXPECT_EQ(Aggregate("Select Count(*) From states Where name = \"Idaho\""), 0);
    EXPECT_EQ(Aggregate("Select Count(*) From states Where name = \"Utah\""), 1);
    Do("Close All");
  }
}

// A Rollback that discards edits clears the editing target of its table: the target may
// name rows the edits added, which are gone (Objects Erase then stopped at such a row).
// A Rollback with nothing to discard leaves the target alone.
TEST_F(ObjectsStatements, RollbackClearsTheTargetOfItsTable) {
  OpenCopy("us", "states");
  ASSERT_TRUE(Do("Insert Into states (name, obj) Values (\"box\", CreateCircle(-112, 40, 100))"));
  ASSERT_TRUE(Do("Select * From states Where name = \"box\" Or name = \"Utah\""));
  ASSERT_TRUE(Do("Set Target On"));
  ASSERT_TRUE(Do("Rollback Table states"));
  ASSERT_TRUE(Do("Select * From states Where name = \"Nevada\""));
  EXPECT_FALSE(Do("Objects Erase Data name = name"));
  EXPECT_TRUE(Posted(kMsgProcNoTarget));
  EXPECT_EQ(Number("TableInfo(states, 8)"), 56);

  ASSERT_TRUE(Do("Select * From states Where name = \"Utah\""));
  ASSERT_TRUE(Do("Set Target On"));
  ASSERT_TRUE(Do("Rollback Table states"));
  ASSERT_TRUE(Do("Select * From states Where name = \"Nevada\""));
  EXPECT_TRUE(Do("Objects Erase Data name = name")) << cvtest::FirstErrorText();
  EXPECT_EQ(Aggregate("Select Count(*) From states Where name = \"Utah\""), 1);
}

// A target the cutters cover whole leaves no piece and is erased, whether it is the only
// target or another target leaves pieces (alone, it stayed as it was).
TEST_F(ObjectsStatements, ATargetErasedWholeGoes) {
  const struct Case {
    const char *targets;
    double rows;  // states rows afterwards, counted with the deleted ones
  } cases[] = {
      {"name = \"dot\"", 57},
      {"name = \"dot\" Or name = \"Nevada\"", 58},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.targets);
    OpenCopy("us", "states");
    ASSERT_TRUE(Do("Insert Into states (name, obj) Values (\"dot\", CreateCircle(-111.5, 39.5, 10))"));
    ASSERT_TRUE(Do(std::string("Select * From states Where ") + c.targets));
    ASSERT_TRUE(Do("Set Target On"));
    ASSERT_TRUE(Do("Select * From states Where name = \"Utah\""));
    EXPECT_TRUE(Do("Objects Erase Data name = name")) << cvtest::FirstErrorText();
    EXPECT_EQ(Aggregate("Select Count(*) From states Where name = \"dot\""), 0);
    EXPECT_EQ(Aggregate("Select Count(*) From states Where name = \"Utah\""), 1);
    EXPECT_EQ(Number("TableInfo(states, 8)"), c.rows);
    EXPECT_FALSE(Do("Objects Erase"));
    EXPECT_TRUE(Posted(kMsgProcNoTarget));
    Do("Close All");
  }
}

TEST_F(ObjectsStatements, WrongStatementsChangeNothing) {
  OpenCopy("us", "states");
  OpenCopy("world", "borders");
  const double rows = Number("TableInfo(states, 8)");
  struct Case {
    const char *select;
    const char *statement;
    unsigned message;
  } cases[] = {
      {"Select * From states Where fips < 5", "Objects Erase", kMsgProcNoTarget},
      {"Select * From states Where fips < 5", "Objects Combine Data nosuch = Sum(fips)", kMsgColumnNotFound},
      {"Select * From states Where fips < 5", "Objects Combine Into Target", kMsgProcTargetNotOne},
      {"Select * From states Where fips < 5", "Objects Pline Split At Node 2", kMsgProcSplitOneRow},
      {"Select * From states Where fips = 1", "Objects Pline Split At Node 2", kMsgProcSplitNotPline},
      {"Select * From borders Where RowID = 2", "Objects Pline Split At Node 1", kMsgProcSplitEndNode},
      {"Select * From borders Where RowID = 2", "Objects Pline Split At Node 100000", kMsgProcSplitNodeRange},
      {"Select * From borders Where RowID = 2", "Objects Check Overlap", kMsgProcCheckType},
      {"Select * From states Where fips < 5", "Objects Snap Cull Area 1 Units \"mi\"", kMsgNotAreaUnit},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(Do(c.select)) << c.select;
    EXPECT_FALSE(Do(c.statement)) << c.statement;
    EXPECT_TRUE(Posted(c.message)) << c.statement;
    EXPECT_EQ(Number("TableInfo(states, 8)"), rows) << c.statement;
  }
  // Cutting needs area cutters.
  ASSERT_TRUE(Do("Select * From states Where fips = 1"));
  ASSERT_TRUE(Do("Set Target On"));
  ASSERT_TRUE(Do("Select * From borders Where RowID = 2"));
  EXPECT_FALSE(Do("Objects Split"));
  EXPECT_TRUE(Posted(kMsgNotAnAreaForCutting));
  EXPECT_EQ(Number("TableInfo(states, 8)"), rows);
}

// Merging joins regions along the nodes they share. Macon and Taylor (Georgia) each hold a
// sliver triangle at the node where they meet Peach: four rings meet at one node, which
// the trace along the shared nodes cannot follow; such a pair is joined by the union, and
// the merge of the whole state (159 counties) must come out as the union does.
TEST_F(ObjectsStatements, MergedCountiesCoverWhatTheirUnionCovers) {
  OpenCopy("us", "counties");
  const struct Case {
    const char *where;
  } cases[] = {{"fips = 13193 Or fips = 13269"}, {"state_fips = 13"}, {"state_fips = 10"}};
  ASSERT_TRUE(Do("Dim m, u As Object"));
  for (const Case &c : cases) {
    ASSERT_TRUE(Do(std::string("Select * From counties Where ") + c.where));
    ASSERT_TRUE(Do("Create Object As Merge From Selection Into Variable m")) << c.where;
    ASSERT_TRUE(Do("Create Object As Union From Selection Into Variable u")) << c.where;
    const double area = Number("Area(u, \"sq km\")");
    EXPECT_NEAR(Number("Area(m, \"sq km\")"), area, 1e-6 * area) << c.where;
    // One polygon each: no county is left beside the others.
    EXPECT_EQ(Number("ObjectInfo(m, 20)"), Number("ObjectInfo(u, 20)")) << c.where;
    EXPECT_EQ(Number("ObjectInfo(m, 20)"), 1) << c.where;
  }
}

// Oregon's boundary touches itself at a node California's also has: the trace along the
// shared border closed Oregon's ring early and the merge kept California alone.
TEST_F(ObjectsStatements, MergingStatesKeepsEveryState) {
  OpenCopy("us", "states");
  RunStatementText("Dim merged, united As Object", 0);
  for (const char *where : {"fips = 6 Or fips = 41", "fips = 41 Or fips = 16", "fips = 6 Or fips = 32",
                            "fips = 6 Or fips = 41 Or fips = 53 Or fips = 32"}) {
    const double sum = Aggregate(std::string("Select Sum(Area(obj, \"sq km\")) From states Where ") + where);
    ASSERT_TRUE(Do(std::string("Select * From states Where ") + where));
    ASSERT_TRUE(Do("Create Object As Merge From Selection Into Variable merged")) << where;
    ASSERT_TRUE(Do(std::string("Select * From states Where ") + where));
    ASSERT_TRUE(Do("Create Object As Union From Selection Into Variable united")) << where;
    EXPECT_NEAR(Number("Area(merged, \"sq km\")"), sum, 1e-4 * sum) << where;
    EXPECT_NEAR(Number("Area(united, \"sq km\")"), sum, 1e-4 * sum) << where;
  }
  RunStatementText("Undim merged", 0);
  RunStatementText("Undim united", 0);
}

TEST_F(ObjectsStatements, CreateObjectAsIntoTablesAndVariables) {
  OpenCopy("us", "states");
  RunStatementText("Dim v As Object", 0);
  const std::string three = " From states Where name = \"Utah\" Or name = \"Nevada\" Or name = \"Arizona\"";
  const double area = Aggregate("Select Sum(Area(obj, \"sq km\"))" + three);
  const double rows = Number("TableInfo(states, 8)");
  ASSERT_TRUE(Do("Select *" + three));
  struct Case {
    const char *statement;
    double low, high;   // area of the object made, as a share of the three states'
  } cases[] = {
      {"Create Object As Union From Selection Into Variable v", 0.999, 1.001},
      {"Create Object As Merge From Selection Into Variable v", 0.999, 1.001},
      {"Create Object As ConvexHull From Selection Into Variable v", 1.001, 1.5},
      {"Create Object As Buffer From Selection Into Variable v Width 10 Units \"km\" Resolution 24", 1.001, 1.2},
      // Utah and Arizona only touch at a corner: their common area is nothing.
      {"Create Object As Intersect From Selection Into Variable v", 0, 0.001},
  };
  for (const Case &c : cases) {
    RunStatementText("v = CreatePoint(0, 0)", 0);
    const int ok = Do(c.statement);
    if (c.high <= 0.001) {
      // Nothing in common: no object, a warning.
      EXPECT_TRUE(!ok || Number("Area(v, \"sq km\")") < c.high * area) << c.statement;
      continue;
    }
    ASSERT_TRUE(ok) << c.statement;
    const double made = Number("Area(v, \"sq km\")");
    EXPECT_GE(made, c.low * area) << c.statement;
    EXPECT_LE(made, c.high * area) << c.statement;
  }
  EXPECT_EQ(Number("TableInfo(states, 8)"), rows);
  // Into the table, with the Data values of all the rows; the sources stay.
  ASSERT_TRUE(Do("Create Object As Union From Selection Into Table states Data name = \"West\", area_sqdeg = Sum(area_sqdeg)"));
  EXPECT_EQ(Number("TableInfo(states, 8)"), rows + 1);
  EXPECT_NEAR(Aggregate("Select area_sqdeg From states Where name = \"West\""),
              Aggregate("Select Sum(area_sqdeg)" + three), 1e-6);
  EXPECT_FALSE(Do("Create Object As Buffer From states Into Variable v"));
  EXPECT_FALSE(Do("Create Object As Union From states Width 3 Into Variable v"));
  EXPECT_TRUE(Posted(kMsgProcClauseNotAllowed));
  EXPECT_FALSE(Do("Create Object As Union From states Into Variable v Data name = \"x\""));
  EXPECT_TRUE(Posted(kMsgProcIntoBoth));
  // The states are regions: no point to make a cell of.
  EXPECT_FALSE(Do("Create Object As Voronoi From states Into Variable v"));
  EXPECT_TRUE(Posted(kMsgProcVoronoiFewPoints));
  RunStatementText("Undim v", 0);
}

// Objects made into a table of another system than their sources' stand where the same
// objects made into a table of the sources' own system stand: centroids in degrees and
// areas as the functions give them in one session system. Tables of equal parameters but
// other bounds (long/lat on a datum-less system, on WGS 84, on NAD 83) keep their
// objects on other integer grids, which is what went wrong.
TEST_F(ObjectsStatements, ResultsIntoTablesOfOtherSystemsStandWhereTheSourcesStand) {
  OpenCopy("us", "counties");
  ASSERT_TRUE(Do("Set CoordSys Earth Projection 1, 104"));
  ASSERT_TRUE(Do("Select * From counties Where fips = 30041 Or fips = 30005 Into two NoSelect"));
  const char *systems[] = {"Table counties", "Earth Projection 1, 0", "Earth Projection 1, 104",
                           "Earth Projection 1, 74"};
  const char *statements[] = {
      "Create Object As Union From two Into Table ",
      "Create Object As ConvexHull From two Into Table ",
      "Create Object As Buffer From two Width 5 Units \"km\" Into Table ",
      // A target row of the table, folded with the two counties.
      "Objects Combine Into Target",
  };
  int n = 0;
  double unionX = 0, unionY = 0;
  for (const char *statement : statements) {
    double x0 = 0, y0 = 0, area0 = 0;
    for (const char *system : systems) {
      const std::string t = "made" + std::to_string(++n);
      ASSERT_TRUE(Do("Create Table " + t + " (n Integer) File \"" + dir_ + "/" + t + ".tab\""));
      ASSERT_TRUE(Do("Create Map For " + t + " CoordSys " + system));
      const std::string where = std::string(statement) + " (into " + system + ")";
      if (std::string(statement) == "Objects Combine Into Target") {
        ASSERT_TRUE(Do("Insert Into " + t + " (n, obj) Values (1, CreateCircle(-110.15, 48.55, 10))"));
        ASSERT_TRUE(Do("Select * From " + t));
        ASSERT_TRUE(Do("Set Target On"));
        ASSERT_TRUE(Do("Select * From two"));
        ASSERT_TRUE(Do(statement)) << where;
      } else {
        ASSERT_TRUE(Do(statement + t)) << where;
      }
      ASSERT_EQ(Number("TableInfo(" + t + ", 8)"), 1) << where;
      ASSERT_TRUE(Do("Fetch First From " + t));
      const double x = Number("CentroidX(" + t + ".obj)"), y = Number("CentroidY(" + t + ".obj)");
      const double area = Number("Area(" + t + ".obj, \"sq km\")");
      if (system == systems[0]) {
        x0 = x, y0 = y, area0 = area;
        // Hill and Blaine counties, Montana: about 17,000 km2 together.
        EXPECT_NEAR(x, -109.5, 1.0) << where;
        EXPECT_NEAR(y, 48.5, 0.5) << where;
        EXPECT_GT(area, 14000) << where;
        continue;
      }
      EXPECT_NEAR(x, x0, 1e-4) << where;
      EXPECT_NEAR(y, y0, 1e-4) << where;
      EXPECT_NEAR(area, area0, 1e-5 * area0) << where;
    }
    if (statement == statements[0]) unionX = x0, unionY = y0;
  }
  // Into a variable, the object is in the session's system, whatever its bounds.
  RunStatementText("Dim v As Object", 0);
  for (const char *session : {"Earth Projection 1, 0", "Earth Projection 1, 74", "Table counties"}) {
    ASSERT_TRUE(Do(std::string("Set CoordSys ") + session));
    ASSERT_TRUE(Do("Create Object As Union From two Into Variable v")) << session;
    ASSERT_TRUE(Do("Set CoordSys Earth Projection 1, 104"));
    EXPECT_NEAR(Number("CentroidX(v)"), unionX, 1e-4) << session;
    EXPECT_NEAR(Number("CentroidY(v)"), unionY, 1e-4) << session;
  }
  RunStatementText("Undim v", 0);
}

}  // namespace

namespace {

// The polygons of a region are formed from its rings by containment: a ring inside another
// is a hole, an island in a hole is a polygon of its own, a ring beside a concave one (in
// its bounds, not inside) is too, whatever order the rings come in; polygons that overlap
// each count whole, as GDAL counts the same rings read from the interchange file
// (data/region_areas, scripts/make_region_area_reference.py).
TEST_F(ObjectsStatements, RegionAreasCountTheirPolygonsAsGdalDoes) {
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/statements/data/region_areas/";
  std::ifstream in(data + "reference.csv");
  ASSERT_TRUE(in) << data;
  std::string line;
  std::getline(in, line);  // the titles
  while (std::getline(in, line)) {
    const std::size_t comma = line.find(',');
    ASSERT_NE(comma, std::string::npos) << line;
    const std::string name = line.substr(0, comma);
    const double want = std::strtod(line.c_str() + comma + 1, nullptr);
    SCOPED_TRACE(name);
    for (const char *ext : {".cvf", ".cvd"}) fs::copy_file(data + name + ext, dir_ + "/" + name + ext);
    ASSERT_TRUE(Do("Import \"" + dir_ + "/" + name + ".cvf\" Into \"" + dir_ + "/" + name + ".tab\""));
    for (const char *function : {"Area", "CartesianArea"})
      EXPECT_NEAR(Aggregate(std::string("Select ") + function + "(obj, \"sq m\") From " + name), want, 1e-6)
          << function;
    Do("Close Table " + name);
  }
}

}  // namespace
