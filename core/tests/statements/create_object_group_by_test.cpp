// Create Object As ... Group By on copies of the fixture tables: the union of the US
// counties by their state column checked against an independent group-by of the same file
// (scripts/make_group_by_reference.py: ogr2ogr with SpatiaLite), against the sum of each
// state's counties as this system measures them and against the states table; one buffer
// per row with Group By RowID; and the clauses refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "language/interpreter/interpreter.h"
#include "objects/object_processing.h"
#include "objects/topology_session.h"
#include "foundation/message_ids.h"
#include "statement_folder_support.h"
#include "stored_validity_support.h"
#include "test_support.h"

namespace {

using namespace cv;

struct StateReference {
  int counties;
  double sumSqdeg, sumSqkm, unionSqkm, stateSqkm;
};

std::map<int, StateReference> ReadReference() {
  std::map<int, StateReference> out;
  const auto table = cvtest::ReadCsvRows(std::string(CV_SOURCE_DIR) +
                                         "/core/tests/statements/data/counties_by_state_reference.csv");
  for (std::size_t i = 1; i < table.size(); ++i) {
    const auto &r = table[i];
    out[std::atoi(r[0].c_str())] = {std::atoi(r[1].c_str()), std::atof(r[2].c_str()), std::atof(r[3].c_str()),
                                    std::atof(r[4].c_str()), r[5].empty() ? 0 : std::atof(r[5].c_str())};
  }
  return out;
}

class CreateObjectGroupBy : public cvtest::StatementFolderTest {
 protected:
  CreateObjectGroupBy() : StatementFolderTest("groupby") {}
  double Number(const std::string &expression) {
    const std::string text = Print(expression);
    EXPECT_FALSE(text.empty()) << expression;
    return std::strtod(text.c_str(), nullptr);
  }
  // A table for the results in the system of another table.
  void ResultTable(const std::string &name, const std::string &columns, const std::string &like) {
    ASSERT_TRUE(Do("Create Table " + name + " (" + columns + ") File \"" + dir_ + "/" + name + ".tab\""));
    ASSERT_TRUE(Do("Create Map For " + name + " CoordSys Table " + like));
  }
  // Each row of the table: the expressions' values.
  std::vector<std::vector<double>> Rows(const std::string &table, const std::vector<std::string> &expressions) {
    std::vector<std::vector<double>> out;
    const int n = static_cast<int>(Number("TableInfo(" + table + ", 8)"));
    for (int r = 1; r <= n; ++r) {
      EXPECT_TRUE(Do("Fetch Rec " + std::to_string(r) + " From " + table));
      std::vector<double> values;
      for (const std::string &e : expressions) values.push_back(Number(e));
      out.push_back(values);
    }
    return out;
  }
};

// One row per state, in the order of the state column, each with its own Data values; each
// state's area is the sum of its counties' areas, and the states table's where comparable.
TEST_F(CreateObjectGroupBy, UnionOfTheCountiesByStateGivesOneRowPerState) {
  OpenCopy("us", "counties");
  const std::map<int, StateReference> reference = ReadReference();
  ASSERT_EQ(reference.size(), 56u);
  // This system's own measure of the counties, summed per state.
  ASSERT_TRUE(Do("Select state_fips, Sum(Area(obj, \"sq km\")) From counties Group By state_fips "
                 "Order By state_fips Into measured NoSelect"));
  std::map<int, double> measured;
  for (const std::vector<double> &r : Rows("measured", {"measured.col1", "measured.col2"}))
    measured[static_cast<int>(r[0])] = r[1];
  ResultTable("bystate", "state_fips Integer, counties Integer, sum_sqdeg Float, avg_sqdeg Float", "counties");
  ASSERT_TRUE(Do("Create Object As Union From counties Into Table bystate Group By state_fips "
                 "Data state_fips = state_fips, counties = Count(*), sum_sqdeg = Sum(area_sqdeg), "
                 "avg_sqdeg = Avg(area_sqdeg)"));
  const auto rows = Rows("bystate", {"bystate.state_fips", "bystate.counties", "bystate.sum_sqdeg",
                                     "bystate.avg_sqdeg", "Area(bystate.obj, \"sq km\")"});
  ASSERT_EQ(rows.size(), reference.size());
  auto expected = reference.begin();
  for (const std::vector<double> &r : rows) {
    const int fips = static_cast<int>(r[0]);
    ASSERT_EQ(fips, expected->first);  // the groups come in the order of their values
    const StateReference &ref = expected->second;
    EXPECT_EQ(r[1], ref.counties) << fips;
    EXPECT_NEAR(r[2], ref.sumSqdeg, 1e-7 * ref.sumSqdeg) << fips;
    EXPECT_NEAR(r[3], ref.sumSqdeg / ref.counties, 1e-7 * ref.sumSqdeg) << fips;
    // The union loses nothing and counts no shared border twice.
    EXPECT_NEAR(r[4], measured[fips], 1e-3 * measured[fips]) << fips;
    // Against the independent library's union (areas on the ellipsoid; Alaska, across
    // the 180th meridian, is the farthest off at 0.6%) and the states' own outlines
    // (another cut of the same census data; the smallest, a few hundred sq km, differ
    // in their shore lines).
    EXPECT_NEAR(r[4], ref.unionSqkm, 1e-2 * ref.unionSqkm) << fips;
    if (ref.stateSqkm > 1000) {
      EXPECT_NEAR(r[4], ref.stateSqkm, 1e-2 * ref.stateSqkm) << fips;
    }
    ++expected;
  }
  EXPECT_EQ(Number("SelectionInfo(3)"), 56);
  // Every state's outline is a valid area as the table keeps it, and as it is saved.
  EXPECT_EQ(cvtest::InvalidStoredObjects("bystate"), "");
  ASSERT_TRUE(Do("Commit Table bystate"));
  ASSERT_TRUE(Do("Close Table bystate"));
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/bystate.tab\""));
  EXPECT_EQ(cvtest::InvalidStoredObjects("bystate"), "");
}

// The union and the merge of the counties of California, Louisiana and Puerto Rico leave
// sliver holes between counties, a few billionths of a square degree, narrower than one
// step of the table's integer grid: stored there they would collapse into rings that
// enclose nothing, which every reader takes for a broken object. They are left out, and
// each result read back from the saved table is valid.
TEST_F(CreateObjectGroupBy, ResultsStayValidOnTheStoredGrid) {
  OpenCopy("us", "counties");
  ResultTable("bystate", "state_fips Integer, how Char (8)", "counties");
  const std::string select = "Select * From counties Where state_fips = 6 Or state_fips = 22 Or state_fips = 72";
  for (const char *op : {"Union", "Merge"}) {
    ASSERT_TRUE(Do(select));
    ASSERT_TRUE(Do(std::string("Create Object As ") + op + " From Selection Into Table bystate Group By state_fips "
                   "Data state_fips = state_fips, how = \"" + op + "\""))
        << op;
  }
  EXPECT_EQ(Number("TableInfo(bystate, 8)"), 6);
  EXPECT_EQ(cvtest::InvalidStoredObjects("bystate"), "");
  ASSERT_TRUE(Do("Commit Table bystate"));
  ASSERT_TRUE(Do("Close Table bystate"));
  ASSERT_TRUE(Do("Open Table \"" + dir_ + "/bystate.tab\""));
  EXPECT_EQ(cvtest::InvalidStoredObjects("bystate"), "");
}

// Groups of the selection only: three states' counties make three rows.
TEST_F(CreateObjectGroupBy, ThreeValuesOfTheSelectionMakeThreeRows) {
  OpenCopy("us", "counties");
  const std::map<int, StateReference> reference = ReadReference();
  ResultTable("bystate", "state_fips Integer, counties Integer, sum_sqdeg Float, avg_sqdeg Float", "counties");
  ASSERT_TRUE(Do("Select * From counties Where state_fips = 49 Or state_fips = 4 Or state_fips = 32"));
  for (const char *op : {"Merge", "ConvexHull"}) {
    ASSERT_TRUE(Do(std::string("Create Object As ") + op + " From Selection Into Table bystate Group By state_fips "
                   "Data state_fips = state_fips, counties = Count(*), sum_sqdeg = Sum(area_sqdeg)"))
        << op;
    EXPECT_EQ(Number("SelectionInfo(3)"), 3) << op;
    ASSERT_TRUE(Do("Select * From counties Where state_fips = 49 Or state_fips = 4 Or state_fips = 32"));
  }
  const auto rows = Rows("bystate", {"bystate.state_fips", "bystate.counties", "bystate.sum_sqdeg",
                                     "Area(bystate.obj, \"sq km\")"});
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(cvtest::InvalidStoredObjects("bystate"), "");
  const int order[] = {4, 32, 49};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int fips = order[i % 3];
    const StateReference &ref = reference.at(fips);
    EXPECT_EQ(rows[i][0], fips) << i;
    EXPECT_EQ(rows[i][1], ref.counties) << fips;
    EXPECT_NEAR(rows[i][2], ref.sumSqdeg, 1e-7 * ref.sumSqdeg) << fips;
    if (i < 3) {
      EXPECT_NEAR(rows[i][3], ref.unionSqkm, 5e-3 * ref.unionSqkm) << fips;  // the merge
    } else {
      EXPECT_GE(rows[i][3], 0.999 * ref.unionSqkm) << fips;  // the hull covers it
    }
  }
}

// Group By RowID: one buffer per row, each with its row's values and around its own place;
// without it the buffers are dissolved into one region.
TEST_F(CreateObjectGroupBy, BufferByRowIdMakesOneBufferPerRow) {
  OpenCopy("world", "places");
  ResultTable("rings", "code Integer, name Char(40)", "places");
  ASSERT_TRUE(Do("Select * From places Where code <= 6"));
  const int selected = static_cast<int>(Number("SelectionInfo(3)"));
  ASSERT_GE(selected, 3);
  // Where each selected place stands, by row.
  std::map<int, std::pair<double, double>> where;
  int row = 0;
  for (const std::vector<double> &r : Rows("places", {"places.code", "CentroidX(places.obj)",
                                                      "CentroidY(places.obj)"})) {
    ++row;
    if (r[0] <= 6) where[row] = {r[1], r[2]};
  }
  ASSERT_EQ(where.size(), static_cast<std::size_t>(selected));
  ASSERT_TRUE(Do("Select * From places Where code <= 6"));
  ASSERT_TRUE(Do("Create Object As Buffer From Selection Width 50 Units \"km\" Resolution 36 Into Table rings "
                 "Group By RowID Data code = RowID, name = name"));
  // code holds the row each buffer stands for.
  const auto rows = Rows("rings", {"rings.code", "CentroidX(rings.obj)", "CentroidY(rings.obj)",
                                   "Area(rings.obj, \"sq km\")", "ObjectInfo(rings.obj, 1)"});
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(selected));
  const double circle = 3.14159265358979 * 50 * 50;
  std::map<int, int> seen;
  for (const std::vector<double> &r : rows) {
    const int source = static_cast<int>(r[0]);
    ASSERT_TRUE(where.count(source)) << source;
    ++seen[source];
    EXPECT_NEAR(r[1], where[source].first, 0.05) << source;
    EXPECT_NEAR(r[2], where[source].second, 0.05) << source;
    EXPECT_GT(r[3], 0.97 * circle) << source;
    EXPECT_LT(r[3], 1.01 * circle) << source;
    EXPECT_EQ(r[4], 7) << source;  // a region
  }
  EXPECT_EQ(seen.size(), rows.size());
  // All at once: one row.
  ASSERT_TRUE(Do("Select * From places Where code <= 6"));
  ASSERT_TRUE(Do("Create Object As Buffer From Selection Width 50 Units \"km\" Into Table rings Data code = Count(*)"));
  EXPECT_EQ(Number("TableInfo(rings, 8)"), selected + 1);
  EXPECT_EQ(cvtest::InvalidStoredObjects("rings"), "");
  ASSERT_TRUE(Do("Fetch Last From rings"));
  EXPECT_EQ(Number("rings.code"), selected);
}

// The states fixture's Oregon has a boundary that touches itself, which overlays refuse.
// A union by the states' initials rebuilds it and goes on: every group is written, with
// the area of its states, by both union engines.
TEST_F(CreateObjectGroupBy, ADamagedRegionDoesNotStopTheGroups) {
  OpenCopy("us", "states");
  ASSERT_TRUE(Do("Alter Table states (Add initial Char(1))"));
  ASSERT_TRUE(Do("Update states Set initial = Left$(name, 1)"));
  ASSERT_TRUE(Do("Select initial, Sum(Area(obj, \"sq km\")), Count(*) From states Group By initial "
                 "Order By initial Into sums NoSelect"));
  const auto sums = Rows("sums", {"Asc(sums.col1)", "sums.col2", "sums.col3"});
  ASSERT_GE(sums.size(), 15u);
  for (const char *engine : {"400", "950"}) {
    SCOPED_TRACE(engine);
    ResultTable(std::string("byinitial") + engine, "initial Char(1), states Integer", "states");
    const std::string table = std::string("byinitial") + engine;
    ASSERT_TRUE(Do(std::string("Set Combine Version ") + engine));
    ASSERT_TRUE(Do("Create Object As Union From states Into Table " + table +
                   " Group By initial Data initial = initial, states = Count(*)"));
    EXPECT_FALSE(Posted(kMsgInvalidRegion));
    const auto rows = Rows(table, {"Asc(" + table + ".initial)", table + ".states",
                                   "Area(" + table + ".obj, \"sq km\")"});
    ASSERT_EQ(rows.size(), sums.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i][0], sums[i][0]) << i;
      EXPECT_EQ(rows[i][1], sums[i][2]) << static_cast<char>(sums[i][0]);
      EXPECT_NEAR(rows[i][2], sums[i][1], 1e-4 * sums[i][1]) << static_cast<char>(sums[i][0]);
    }
  }
  ASSERT_TRUE(Do("Set Combine Version 400"));
}

// Clauses refused before anything is made: the table is left as it was.
TEST_F(CreateObjectGroupBy, WrongGroupByClausesWriteNothing) {
  OpenCopy("us", "states");
  RunStatementText("Dim v As Object", 0);
  const double rows = Number("TableInfo(states, 8)");
  struct Case {
    const char *statement;
    unsigned message;
  } cases[] = {
      {"Create Object As Union From states Into Table states Group By RowID", kMsgGroupDirection},
      {"Create Object As Merge From states Into Table states Group By RowID", kMsgGroupDirection},
      {"Create Object As Union From states Into Table states Group By nosuch", kMsgGroupDirection},
      {"Create Object As Buffer From states Width 3 Into Table states Group By Object", kMsgGroupDirection},
      {"Create Object As Union From states Into Variable v Group By name", kMsgProcIntoBoth},
      {"Create Object As Union From states Group By name Into Variable v", kMsgProcIntoBoth},
      {"Create Object As ConvexHull From states Into Variable v Group By RowID", kMsgProcIntoBoth},
  };
  for (const Case &c : cases) {
    EXPECT_FALSE(Do(c.statement)) << c.statement;
    EXPECT_TRUE(Posted(c.message)) << c.statement;
    EXPECT_EQ(Number("TableInfo(states, 8)"), rows) << c.statement;
  }
  // RowID is a group for hulls: every state its own hull.
  ASSERT_TRUE(Do("Select * From states Where fips < 10"));
  const double selected = Number("SelectionInfo(3)");
  ASSERT_TRUE(Do("Create Object As ConvexHull From Selection Into Table states Group By RowID Data name = name"));
  EXPECT_EQ(Number("TableInfo(states, 8)"), rows + selected);
  RunStatementText("Undim v", 0);
}

}  // namespace
