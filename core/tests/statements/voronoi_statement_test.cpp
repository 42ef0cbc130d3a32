// Create Object As Voronoi as a user runs it: the cells of the 177 places against a
// reference made by qhull's qvoronoi (scripts/make_voronoi_reference.py, committed
// table): each cell holds its own place, has the reference cell's area, and together
// they cover the places' bounding box without overlap. Then hand-made points in a plane
// system: too few points, points on one line, shared points, cells cut to an editing
// target, the variable form and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "dialogs/dialog_runner.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "dialogs/progress_meter.h"
#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "language/interpreter/interpreter.h"
#include "objects/object_processing.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "platform/geometry/geometry_operations.h"
#include "tables/rows/row_fetch.h"
#include "statement_folder_support.h"
#include "test_support.h"
#include "objects/topology_session.h"

namespace {

using namespace cv;
using geom::s2_geometry;

class VoronoiStatement : public cvtest::StatementFolderTest {
 protected:
  VoronoiStatement() : StatementFolderTest("voronoi") {}
  // The points are made in the plane system of the tables.
  void SetUp() override {
    StatementFolderTest::SetUp();
    ASSERT_TRUE(Do("Set CoordSys " + plane_));
  }

  // Every row of the table: its first column (the seed's key) and its object as a
  // geometry in the table's own coordinates.
  struct Cell {
    std::int32_t key;
    s2_geometry shape;
  };
  std::vector<Cell> Cells(const std::string &name) {
    std::vector<Cell> out;
    TableRecord *t = FindTable(name.c_str());
    EXPECT_NE(t, nullptr);
    if (!t) return out;
    CoordSys cs{};
    GetTableCoordSys(t, &cs);
    for (std::int32_t r = 1; r <= GetTableRowCount(t); ++r) {
      const std::int32_t id = RowNumberToRowId(t, r);
      double key = 0;
      char type[64];
      ObjectHandle h = nullptr;
      if (id < 1 || !FetchRowById(t, id) || !EvaluateColumnAsNumber(&t->columns[0], &key) ||
          !GetRowObjectTypeName(t, type, sizeof type, &h) || !h) {
        if (h) FreeObject(&h);
        continue;
      }
      s2_geometry g;
      ObjectToSpatialObjects(LockObject(h), &cs, &g);
      UnlockObject(h);
      FreeObject(&h);
      out.push_back({static_cast<std::int32_t>(key), g});
    }
    return out;
  }
  static bool Covers(const s2_geometry &area, double x, double y) {
    return geom::GeomCovers(area, geom::s2_point(geom::s2_coord(x, y))) == 1;
  }
  static double UnionArea(const std::vector<Cell> &cells) {
    std::vector<s2_geometry> all;
    for (const Cell &c : cells) all.push_back(c.shape);
    geom::GeomResult u = geom::GeomUnaryUnion(all);
    EXPECT_TRUE(u.ok()) << u.reason;
    return u.ok() ? geom::GeomArea(u.geometry) : 0;
  }
  const std::string plane_ = "NonEarth Units \"m\" Bounds (-100, -100) (100, 100)";
  // A table of points in the plane: (id, label) and the point.
  void PointTable(const std::string &name, const std::vector<std::pair<double, double>> &points) {
    ASSERT_TRUE(Do("Create Table " + name + " (id Integer, label Char(10)) File \"" + dir_ + "/" + name + ".tab\""));
    ASSERT_TRUE(Do("Create Map For " + name + " CoordSys " + plane_));
    int id = 0;
    for (const auto &p : points) {
      ++id;
      ASSERT_TRUE(Do("Insert Into " + name + " (id, label, obj) Values (" + std::to_string(id) + ", \"p" +
                     std::to_string(id) + "\", CreatePoint(" + std::to_string(p.first) + ", " +
                     std::to_string(p.second) + "))"));
    }
  }
  void CellTable(const std::string &name, const std::string &coordsys) {
    ASSERT_TRUE(Do("Create Table " + name + " (seed Integer, label Char(40)) File \"" + dir_ + "/" + name + ".tab\""));
    ASSERT_TRUE(Do("Create Map For " + name + " CoordSys " + coordsys));
  }
};

TEST_F(VoronoiStatement, PlacesCellsMatchQhullAndCoverTheirBox) {
  OpenCopy("world", "places");
  CellTable("cells", "Table places");
  ASSERT_TRUE(Do("Create Object As Voronoi From places Into Table cells Data seed = RowID, label = name"));
  struct Reference {
    double x, y, area;
  };
  std::map<std::int32_t, Reference> reference;
  double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
  const auto table = cvtest::ReadCsvRows(std::string(CV_SOURCE_DIR) +
                                         "/core/tests/statements/data/voronoi_places_reference.csv");
  ASSERT_EQ(table.size(), 178u);
  for (std::size_t i = 1; i < table.size(); ++i) {
    const Reference r{std::atof(table[i][1].c_str()), std::atof(table[i][2].c_str()), std::atof(table[i][4].c_str())};
    reference[std::atoi(table[i][0].c_str())] = r;
    x1 = std::min(x1, r.x), x2 = std::max(x2, r.x), y1 = std::min(y1, r.y), y2 = std::max(y2, r.y);
  }
  const std::vector<Cell> cells = Cells("cells");
  ASSERT_EQ(cells.size(), 177u);
  double sum = 0;
  std::map<std::int32_t, int> seen;
  for (const Cell &c : cells) {
    ASSERT_EQ(reference.count(c.key), 1u) << c.key;
    const Reference &r = reference[c.key];
    EXPECT_EQ(++seen[c.key], 1) << "two cells for place " << c.key;
    EXPECT_TRUE(Covers(c.shape, r.x, r.y)) << "place " << c.key << " is not in its cell";
    const double area = geom::GeomArea(c.shape);
    // Positions are kept to about 1e-6 degree: cells of ~0.1 square degree agree to 1e-3.
    EXPECT_NEAR(area, r.area, 1e-4 * r.area + 1e-3) << "place " << c.key;
    sum += area;
  }
  const double box = (x2 - x1) * (y2 - y1);
  // The cells fill the box (the sum) and do not overlap (the union has the same area).
  EXPECT_NEAR(sum, box, 1e-6 * box);
  EXPECT_NEAR(UnionArea(cells), box, 1e-6 * box);
  // The Data values are the seed row's.
  EXPECT_TRUE(Do("Select * From cells Where label = \"Fiji\" And seed = 1 Into one NoSelect"));
  EXPECT_EQ(GetTableRowCount(FindTable("one")), 1);
}

// Each case: the points, then how many cells and the area they cover (0: refused with
// the message).
TEST_F(VoronoiStatement, HandMadePointSets) {
  struct Case {
    const char *what;
    std::vector<std::pair<double, double>> points;
    std::size_t cells;
    double area;
    unsigned message;
  } cases[] = {
      {"two points, repeated", {{0, 0}, {10, 10}, {0, 0}, {10, 10}, {0, 0}}, 0, 0, kMsgProcVoronoiFewPoints},
      {"three on a line", {{0, 0}, {10, 10}, {20, 20}}, 3, 400, 0},
      {"a square and its centre", {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {10, 10}}, 5, 400, 0},
      {"a shared point", {{0, 0}, {30, 0}, {0, 30}, {30, 0}}, 3, 900, 0},
  };
  int n = 0;
  for (const Case &c : cases) {
    const std::string pts = "pts" + std::to_string(++n), out = "out" + std::to_string(n);
    PointTable(pts, c.points);
    CellTable(out, plane_);
    const int ok = Do("Create Object As Voronoi From " + pts + " Into Table " + out + " Data seed = id, label = label");
    if (c.message) {
      EXPECT_FALSE(ok) << c.what;
      EXPECT_TRUE(Posted(c.message)) << c.what;
      EXPECT_EQ(GetTableRowCount(FindTable(out.c_str())), 0) << c.what;
      continue;
    }
    ASSERT_TRUE(ok) << c.what;
    const std::vector<Cell> cells = Cells(out);
    EXPECT_EQ(cells.size(), c.cells) << c.what;
    double sum = 0;
    for (const Cell &cell : cells) {
      ASSERT_GE(cell.key, 1);
      const auto &p = c.points[static_cast<std::size_t>(cell.key - 1)];
      EXPECT_TRUE(Covers(cell.shape, p.first, p.second)) << c.what << ": point " << cell.key;
      sum += geom::GeomArea(cell.shape);
    }
    EXPECT_NEAR(sum, c.area, 1e-6 * c.area) << c.what;
    EXPECT_NEAR(UnionArea(cells), c.area, 1e-6 * c.area) << c.what;
  }
  // The shared point's cell takes the values of its first row (id 2, not 4).
  std::vector<Cell> shared = Cells("out4");
  int ids = 0;
  for (const Cell &c : shared) ids += c.key;
  EXPECT_EQ(ids, 1 + 2 + 3);
}

// With an editing target, the cells are cut to its area: points outside it make no cell,
// and no cell leaves it.
TEST_F(VoronoiStatement, CellsAreCutToTheEditingTarget) {
  std::vector<std::pair<double, double>> grid;
  for (int x = 0; x <= 40; x += 10)
    for (int y = 0; y <= 40; y += 10) grid.push_back({x, y});
  PointTable("pts", grid);
  CellTable("cells", plane_);
  ASSERT_TRUE(Do("Create Table zone (id Integer) File \"" + dir_ + "/zone.tab\""));
  ASSERT_TRUE(Do("Create Map For zone CoordSys " + plane_));
  // A triangle over the lower left half of the grid.
  RunStatementText("Dim tri As Object", 0);
  ASSERT_TRUE(Do("Create Region Into Variable tri 1 3 (-5, -5) (45, -5) (-5, 45)"));
  ASSERT_TRUE(Do("Insert Into zone (id, obj) Values (1, tri)"));
  ASSERT_TRUE(Do("Insert Into zone (id, obj) Values (2, tri)"));
  ASSERT_TRUE(Do("Select * From zone Where id = 1"));
  ASSERT_TRUE(Do("Set Target On"));
  ASSERT_TRUE(Do("Create Object As Voronoi From pts Into Table cells Data seed = id"));
  const std::vector<Cell> cells = Cells("cells");
  const double triangle = 50.0 * 50.0 / 2;
  double sum = 0;
  for (const Cell &c : cells) {
    const auto &p = grid[static_cast<std::size_t>(c.key - 1)];
    EXPECT_LT(p.first + p.second, 40 + 1e-9) << "point " << c.key << " lies outside the target";
    EXPECT_TRUE(Covers(c.shape, p.first, p.second)) << "point " << c.key;
    sum += geom::GeomArea(c.shape);
  }
  // The 15 points on or below the diagonal x + y = 40 keep a cell.
  EXPECT_EQ(cells.size(), 15u);
  EXPECT_LE(sum, triangle + 1e-6);
  EXPECT_NEAR(UnionArea(cells), sum, 1e-6 * sum);
  // Two target objects: refused before anything is made.
  ASSERT_TRUE(Do("Select * From zone"));
  ASSERT_TRUE(Do("Set Target On"));
  const std::int32_t before = GetTableRowCount(FindTable("cells"));
  EXPECT_FALSE(Do("Create Object As Voronoi From pts Into Table cells"));
  EXPECT_TRUE(Posted(kMsgProcVoronoiTargets));
  EXPECT_EQ(GetTableRowCount(FindTable("cells")), before);
  Do("Set Target Off");
  RunStatementText("Undim tri", 0);
}

// From the selection: only the selected points make cells, each with its own row's
// values (the rows are read through their base table; the selection's table is closed
// when the cells become the selection).
TEST_F(VoronoiStatement, FromTheSelection) {
  PointTable("pts", {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {10, 10}, {50, 50}});
  CellTable("cells", plane_);
  ASSERT_TRUE(Do("Select * From pts Where id <= 4"));
  ASSERT_TRUE(Do("Create Object As Voronoi From Selection Into Table cells Data seed = id, label = label"));
  const std::vector<Cell> cells = Cells("cells");
  ASSERT_EQ(cells.size(), 4u);
  // The bounds are the whole table's (0..50 both ways), the bisectors x = 10, y = 10.
  const double areas[4] = {100, 400, 1600, 400};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cells[static_cast<std::size_t>(i)].key, i + 1);
    EXPECT_NEAR(geom::GeomArea(cells[static_cast<std::size_t>(i)].shape), areas[i], 1e-6);
  }
  ASSERT_TRUE(Do("Select * From cells Where label = \"p3\" And seed = 3 Into one NoSelect"));
  EXPECT_EQ(GetTableRowCount(FindTable("one")), 1);
}

TEST_F(VoronoiStatement, IntoVariableAndClauseErrors) {
  PointTable("pts", {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {10, 10}});
  RunStatementText("Dim v As Object", 0);
  ASSERT_TRUE(Do("Create Object As Voronoi From pts Into Variable v"));
  // One region, a polygon per cell.
  EXPECT_TRUE(Do("Print ObjectInfo(v, 1) + \" \" + ObjectInfo(v, 20)"));
  ASSERT_FALSE(PrintedLines().empty());
  EXPECT_EQ(PrintedLines().back(), "7 5");
  // The points table is not changed by a variable run.
  EXPECT_EQ(GetTableRowCount(FindTable("pts")), 5);
  EXPECT_FALSE(Do("Create Object As Voronoi From pts Width 3"));
  EXPECT_TRUE(Posted(kMsgProcClauseNotAllowed));
  EXPECT_FALSE(Do("Create Object As Voronoi From pts Into Variable v Data label = \"x\""));
  EXPECT_TRUE(Posted(kMsgProcIntoBoth));
  EXPECT_FALSE(Do("Create Object As Voronoi From nosuch Into Variable v"));
  // Without Into, the cells are added to the source table.
  ASSERT_TRUE(Do("Create Object As Voronoi From pts Data id = id + 100"));
  EXPECT_EQ(GetTableRowCount(FindTable("pts")), 10);
  RunStatementText("Undim v", 0);
}

}  // namespace

namespace {

// A progress that records the bar's positions and stops once it passes a share.
struct RecordingProgress {
  std::vector<double> positions;
  double stopAt = 2;
  static int Position(void *context, double done, double total) {
    auto *p = static_cast<RecordingProgress *>(context);
    p->positions.push_back(done / total);
    return done / total < p->stopAt ? 1 : 0;
  }
};

// The meter follows the reading, the cells and the writing to the end; stopped before
// the first cell is written, the table written to is as it was; a stop once the cells are
// being written comes too late and they are all written. Through the statement a Cancel
// of the meter ends with 1285 and nothing made.
TEST_F(VoronoiStatement, ProgressAndCancelLeaveTheTableAsItWas) {
  std::vector<std::pair<double, double>> grid;
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y) grid.push_back({x * 7.0 + (y % 3), y * 6.0 + (x % 2)});
  PointTable("pts", grid);
  CellTable("cells", plane_);
  ASSERT_TRUE(Do("Insert Into cells (seed, label) Values (0, \"kept\")"));
  TableRecord *cells = FindTable("cells");
  TableRecord *pts = FindTable("pts");
  ASSERT_NE(cells, nullptr);
  ASSERT_NE(pts, nullptr);

  for (double stop : {0.1, 0.5, 0.7}) {
    OperationRows rows;
    ASSERT_TRUE(GetAllOperationRows(pts, &rows));
    RecordingProgress recorder;
    recorder.stopAt = stop;
    const OperationProgress progress{nullptr, RecordingProgress::Position, &recorder};
    EXPECT_EQ(RunVoronoiOperation(&rows, cells, nullptr, nullptr, &progress), 0) << stop;
    EXPECT_EQ(GetTableRowCount(cells), 1) << stop;
    ASSERT_TRUE(Do("Select * From cells Where label = \"kept\" Into k NoSelect"));
    EXPECT_EQ(GetTableRowCount(FindTable("k")), 1);
  }

  OperationRows rows;
  ASSERT_TRUE(GetAllOperationRows(pts, &rows));
  RecordingProgress recorder;
  recorder.stopAt = 0.9;  // too late: the writing has begun
  const OperationProgress progress{nullptr, RecordingProgress::Position, &recorder};
  ASSERT_EQ(RunVoronoiOperation(&rows, cells, nullptr, nullptr, &progress), 1);
  EXPECT_EQ(GetTableRowCount(cells), 101);
  ASSERT_FALSE(recorder.positions.empty());
  for (std::size_t i = 1; i < recorder.positions.size(); ++i)
    EXPECT_GE(recorder.positions[i], recorder.positions[i - 1]);
  EXPECT_DOUBLE_EQ(recorder.positions.back(), 1.0);
  bool writing = false;
  for (double p : recorder.positions) writing |= p > 0.7 && p < 1.0;
  EXPECT_TRUE(writing);

  // Cancel pressed on the meter of the statement.
  ASSERT_TRUE(Do("Rollback Table cells"));
  ASSERT_EQ(GetTableRowCount(cells), 0);
  ASSERT_TRUE(Do("Insert Into cells (seed, label) Values (0, \"kept\")"));
  PushScriptedDialog({kProgressDialogId, {FwPress(2)}});
  EXPECT_FALSE(Do("Create Object As Voronoi From pts Into Table cells Data seed = id"));
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);
  EXPECT_TRUE(Posted(kMsgOperationCancelled));
  EXPECT_EQ(GetTableRowCount(cells), 1);
  // Left alone, the meter runs the statement to its end.
  ASSERT_TRUE(Do("Create Object As Voronoi From pts Into Table cells Data seed = id"));
  EXPECT_EQ(GetTableRowCount(cells), 101);
}

}  // namespace
