// Nearest and Farthest as a user runs them: the rows written are checked against a
// brute-force search over every pair (the distances of the objects layer, the table's
// row order for ties) on the places and counties fixtures, and against hand-made points
// whose distances are exact in a plane system; then the clause errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "objects/object_operations.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "language/statements/statement_files.h"
#include "foundation/message_ids.h"
#include "statement_folder_support.h"
#include "test_support.h"
#include "foundation/units.h"

namespace {

using namespace cv;
namespace fs = std::filesystem;

class NearestStatement : public cvtest::StatementFolderTest {
 protected:
  NearestStatement() : StatementFolderTest("nearest") {}
  // The connections table: from and to row ids, and the line.
  void CreateInto(const std::string &name, const std::string &coordsys) {
    ASSERT_TRUE(Do("Create Table " + name + " (fromrow Integer, torow Integer, label Char(20)) File \"" + dir_ + "/" +
                   name + ".tab\""));
    ASSERT_TRUE(Do("Create Map For " + name + " CoordSys " + coordsys));
  }
  struct Connection {
    std::int32_t from, to;
    double length;  // of the line written, in metres
  };
  std::vector<Connection> Connections(const std::string &name, int method) {
    std::vector<Connection> out;
    TableRecord *t = FindTable(name.c_str());
    EXPECT_NE(t, nullptr);
    if (!t) return out;
    CoordSys cs{};
    GetTableCoordSys(t, &cs);
    for (std::int32_t r = 1; r <= GetTableRowCount(t); ++r) {
      const std::int32_t id = RowNumberToRowId(t, r);
      if (id < 1 || !FetchRowById(t, id)) continue;
      double fa = 0, fb = 0;
      EvaluateColumnAsNumber(&t->columns[0], &fa);
      EvaluateColumnAsNumber(&t->columns[1], &fb);
      char type[64];
      ObjectHandle line = nullptr;
      double length = -1;
      if (GetRowObjectTypeName(t, type, sizeof type, &line) && line) {
        IntPoint p[2];
        DblPoint d[2];
        if (GetObjectNodes(line, 0, 0, p, 2, nullptr, nullptr)) {
          IntPointsToCoords(p, d, &cs, 2);
          length = ComputeDistance(&d[0], &d[1], &cs, kUnitMeter, CoordSysUnits(&cs), method, nullptr, 0);
        }
      }
      if (line) FreeObject(&line);
      out.push_back({static_cast<std::int32_t>(fa), static_cast<std::int32_t>(fb), length});
    }
    return out;
  }
  // Every object of a table with the value of its key column (the first).
  struct RowObject {
    std::int32_t row;
    ObjectHandle object;
  };
  std::vector<RowObject> Objects(const std::string &name) {
    std::vector<RowObject> out;
    TableRecord *t = FindTable(name.c_str());
    EXPECT_NE(t, nullptr);
    for (std::int32_t r = 1; t && r <= GetTableRowCount(t); ++r) {
      const std::int32_t id = RowNumberToRowId(t, r);
      char type[64];
      ObjectHandle h = nullptr;
      double key = 0;
      if (id > 0 && FetchRowById(t, id) && EvaluateColumnAsNumber(&t->columns[0], &key) &&
          GetRowObjectTypeName(t, type, sizeof type, &h) && h)
        out.push_back({static_cast<std::int32_t>(key), h});
      else if (h)
        FreeObject(&h);
    }
    return out;
  }
  struct RowObjects {
    std::vector<RowObject> list;
    ~RowObjects() {
      for (RowObject &o : list) FreeObject(&o.object);
    }
  };
};

// The brute force: every pair measured, ordered by distance, ties in row order.
TEST_F(NearestStatement, MatchesABruteForceSearchOverEveryPair) {
  OpenCopy("world", "places");
  OpenCopy("us", "counties");
  // Every eighth place, every eighth county, known by their codes.
  ASSERT_TRUE(Do("Select * From places Where RowID Mod 8 = 1 Into someplaces NoSelect"));
  ASSERT_TRUE(Do("Select * From counties Where RowID Mod 8 = 3 Into somecounties NoSelect"));
  const std::string into = "Table counties";
  struct Case {
    const char *statement;
    int count;
    int nearest;
  } cases[] = {
      {"Nearest 3", 3, 1},
      {"Nearest", 1, 1},
      {"Farthest 2", 2, 0},
  };
  RowObjects fromHeld, toHeld;
  fromHeld.list = Objects("someplaces");
  toHeld.list = Objects("somecounties");
  std::vector<RowObject> &from = fromHeld.list, &to = toHeld.list;
  ASSERT_GE(from.size(), 20u);
  ASSERT_GE(to.size(), 350u);
  CoordSys cs{};
  GetTableCoordSys(FindTable("somecounties"), &cs);
  CoordSys placesCs{};
  GetTableCoordSys(FindTable("someplaces"), &placesCs);
  // The connections are made in the into table's system (the counties').
  CoordTransform toCounties;
  InitCoordTransform(&toCounties, &placesCs, &cs);
  for (RowObject &o : from) TransformObject(o.object, &toCounties);
  ConnectionOptions options{kMeasureSpherical, 1};
  // distances[f][t]
  std::vector<std::vector<double>> distances(from.size(), std::vector<double>(to.size()));
  for (std::size_t f = 0; f < from.size(); ++f)
    for (std::size_t t = 0; t < to.size(); ++t)
      distances[f][t] = ComputeObjectDistance(1, to[t].object, from[f].object, &cs, kUnitMeter, &options);
  int n = 0;
  for (const Case &c : cases) {
    const std::string name = "conn" + std::to_string(++n);
    CreateInto(name, into);
    ASSERT_TRUE(Do(std::string(c.statement) + " From Table someplaces To somecounties Into " + name +
                   " Data fromrow = someplaces.code, torow = somecounties.fips, label = somecounties.name"))
        << c.statement;
    const std::vector<Connection> got = Connections(name, kMeasureSpherical);
    std::vector<Connection> expected;
    for (std::size_t f = 0; f < from.size(); ++f) {
      std::vector<std::size_t> order(to.size());
      for (std::size_t t = 0; t < to.size(); ++t) order[t] = t;
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return c.nearest ? distances[f][a] < distances[f][b] : distances[f][a] > distances[f][b];
      });
      for (int k = 0; k < c.count; ++k)
        expected.push_back({from[f].row, to[order[k]].row, distances[f][order[k]]});
    }
    ASSERT_EQ(got.size(), expected.size()) << c.statement;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].from, expected[i].from) << c.statement << " row " << i;
      EXPECT_EQ(got[i].to, expected[i].to) << c.statement << " row " << i;
      EXPECT_NEAR(got[i].length, expected[i].length, 1e-6 * expected[i].length + 1e-3) << c.statement << " row " << i;
    }
  }
}

// Points of a plane system at exact distances from the origin: the order, ties, the
// limits (minimum excluded, maximum included), all mode, farthest, a given object.
TEST_F(NearestStatement, DistanceLimitsTiesAndAllModeOnExactPoints) {
  const std::string plane = "NonEarth Units \"m\" Bounds (-100, -100) (100, 100)";
  for (const char *t : {"origin", "pts"}) {
    ASSERT_TRUE(Do(std::string("Create Table ") + t + " (id Integer) File \"" + dir_ + "/" + t + ".tab\""));
    ASSERT_TRUE(Do(std::string("Create Map For ") + t + " CoordSys " + plane));
  }
  ASSERT_TRUE(Do("Set CoordSys " + plane));
  ASSERT_TRUE(Do("Insert Into origin (id, obj) Values (1, CreatePoint(0, 0))"));
  // Row ids 1..5: distances 5, 10, 5 (a tie with row 1), 1, 20.
  const char *points[] = {"3, 4", "6, 8", "0, 5", "1, 0", "-12, -16"};
  int id = 0;
  for (const char *p : points)
    ASSERT_TRUE(Do("Insert Into pts (id, obj) Values (" + std::to_string(++id) + ", CreatePoint(" + p + "))"));
  struct Case {
    const char *statement;
    const char *clauses;
    std::vector<std::int32_t> rows;
  } cases[] = {
      {"Nearest 2", "", {4, 1}},
      {"Nearest 3", "", {4, 1, 3}},
      {"Nearest 2", "Ignore Min 1 Units \"m\"", {1, 3}},          // exactly 1 is excluded
      {"Nearest All", "Ignore Max 5 Units \"m\"", {1, 3, 4}},     // exactly 5 is included, rows in order
      {"Nearest All", "Ignore Min 1 Max 10 Units \"m\"", {1, 2, 3}},
      {"Nearest All", "Ignore Max 0.005 Units \"km\"", {1, 3, 4}},
      {"Farthest 2", "", {5, 2}},
      {"Farthest 2", "Ignore Max 10 Units \"m\"", {2, 1}},
      {"Farthest", "Ignore Max 10 Units \"m\" Type Cartesian", {2}},
      {"Nearest 10", "", {4, 1, 3, 2, 5}},
  };
  int n = 0;
  for (const Case &c : cases) {
    const std::string name = "c" + std::to_string(++n);
    CreateInto(name, plane);
    ASSERT_TRUE(Do(std::string(c.statement) + " From Table origin To pts Into " + name + " " + c.clauses +
                   " Data fromrow = origin.id, torow = pts.id"))
        << c.statement << " " << c.clauses;
    const std::vector<Connection> got = Connections(name, kMeasureCartesian);
    std::vector<std::int32_t> rows;
    for (const Connection &k : got) rows.push_back(k.to);
    EXPECT_EQ(rows, c.rows) << c.statement << " " << c.clauses;
    for (const Connection &k : got) EXPECT_EQ(k.from, 1) << c.statement;
  }
  // Data values of the two tables and a given object.
  CreateInto("byvar", plane);
  ASSERT_TRUE(Do("Dim o As Object"));
  ASSERT_TRUE(Do("o = CreatePoint(7, 8)"));
  ASSERT_TRUE(Do("Nearest 1 From Variable o To pts Into byvar Data torow = id, label = \"near\""));
  const std::vector<Connection> got = Connections("byvar", kMeasureCartesian);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].to, 2);
  EXPECT_NEAR(got[0].length, 1.0, 1e-6);
  // A count of 0 does nothing and succeeds.
  CreateInto("none", plane);
  EXPECT_TRUE(Do("Nearest 0 From Table origin To pts Into none"));
  EXPECT_TRUE(Connections("none", kMeasureCartesian).empty());
}

// A place inside a county connects at distance 0; with containment ignored the county
// holding it is no candidate, and the place connects with a neighbour, at the distance to
// the boundary they share.
TEST_F(NearestStatement, AContainingAreaConnectsAtZero) {
  OpenCopy("us", "counties");
  const std::string earth = "Earth Projection 1, 104";
  ASSERT_TRUE(Do("Create Table spot (id Integer) File \"" + dir_ + "/spot.tab\""));
  ASSERT_TRUE(Do("Create Map For spot CoordSys " + earth));
  ASSERT_TRUE(Do("Set CoordSys " + earth));
  ASSERT_TRUE(Do("Insert Into spot (id, obj) Values (1, CreatePoint(-98.5, 39.5))"));  // inside Kansas
  CreateInto("inside", earth);
  ASSERT_TRUE(Do("Nearest From Table spot To counties Into inside Data fromrow = spot.id, torow = counties.RowID"));
  CreateInto("outside", earth);
  ASSERT_TRUE(Do("Nearest From Table spot To counties Into outside Ignore Contains "
                 "Data fromrow = spot.id, torow = counties.RowID"));
  const std::vector<Connection> in = Connections("inside", kMeasureSpherical);
  const std::vector<Connection> out = Connections("outside", kMeasureSpherical);
  ASSERT_EQ(in.size(), 1u);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(in[0].length, 0);
  EXPECT_NE(in[0].to, out[0].to);
  EXPECT_GT(out[0].length, 0);
  EXPECT_LT(out[0].length, 100000);
}

// From a query over the to table (or both queries over one table): reading the to row
// loads the storage they share, yet the Data clause reads the from row's columns, RowID
// and object, and the to row's.
TEST_F(NearestStatement, FromAQueryOverTheToTable) {
  OpenCopy("world", "countries");
  ASSERT_TRUE(Do("Select * From countries Where name = \"Fiji\" Or name = \"Chile\" Into fp NoSelect"));
  ASSERT_TRUE(Do("Select * From countries Where area_deg > 100 Into big NoSelect"));
  for (const char *to : {"countries", "big"}) {
    SCOPED_TRACE(to);
    const std::string into = std::string("pairs_") + to;
    ASSERT_TRUE(Do("Create Table " + into + " (fromname Char(40), toname Char(40), fromrow Integer, torow Integer, "
                   "fromx Float) File \"" + dir_ + "/" + into + ".tab\""));
    ASSERT_TRUE(Do("Create Map For " + into + " CoordSys Table countries"));
    ASSERT_TRUE(Do(std::string("Farthest From Table fp To ") + to + " Into " + into + " Data fromname = fp.name, toname = " + to +
                   ".name, fromrow = fp.RowID, torow = " + to + ".RowID, fromx = CentroidX(fp.obj)"));
    ASSERT_EQ(Number("TableInfo(" + into + ", 8)"), 2);
    for (int r = 1; r <= 2; ++r) {
      ASSERT_TRUE(Do("Fetch Rec " + std::to_string(r) + " From " + into));
      const std::string fromName = Print(into + ".fromname"), toName = Print(into + ".toname");
      const std::string fromRow = Print(into + ".fromrow"), toRow = Print(into + ".torow");
      const double fromX = Number(into + ".fromx");
      EXPECT_TRUE(fromName == "Fiji" || fromName == "Chile") << fromName;
      EXPECT_NE(toName, fromName);
      ASSERT_TRUE(Do("Fetch Rec " + fromRow + " From fp"));
      EXPECT_EQ(Print("fp.name"), fromName);
      EXPECT_NEAR(Number("CentroidX(fp.obj)"), fromX, 1e-9);
      ASSERT_TRUE(Do("Fetch Rec " + toRow + " From " + to));
      EXPECT_EQ(Print(std::string(to) + ".name"), toName);
    }
    ASSERT_TRUE(Do("Rollback Table " + into));
  }
}

// The rows written into a fresh table read back through queries over it, before and
// after a Commit: every line of the query is the line of its base row.
TEST_F(NearestStatement, QueriesOverAFreshIntoTableReadItsObjects) {
  OpenCopy("world", "places");
  OpenCopy("us", "counties");
  ASSERT_TRUE(Do("Select * From places Where RowID Mod 40 = 1 Into someplaces NoSelect"));
  CreateInto("near", "Earth Projection 1, 104");
  ASSERT_TRUE(Do("Nearest 2 From Table someplaces To counties Into near Data fromrow = someplaces.RowID, "
                 "torow = counties.RowID, label = \"x\""));
  const std::vector<Connection> base = Connections("near", kMeasureSpherical);
  ASSERT_EQ(base.size(), 2 * 5u);
  for (const char *step : {"", "Commit Table near"}) {
    if (*step) {
      ASSERT_TRUE(Do(step));
    }
    ASSERT_TRUE(Do("Select fromrow, torow, label, obj From near Where label = \"x\" Into q NoSelect"));
    const std::vector<Connection> viewed = Connections("q", kMeasureSpherical);
    ASSERT_EQ(viewed.size(), base.size()) << step;
    for (std::size_t i = 0; i < base.size(); ++i) {
      EXPECT_EQ(viewed[i].from, base[i].from) << step;
      EXPECT_EQ(viewed[i].to, base[i].to) << step;
      EXPECT_GE(viewed[i].length, 0) << step << ": row " << i + 1 << " has no line";
      EXPECT_NEAR(viewed[i].length, base[i].length, 1e-6 * base[i].length + 1e-6) << step;
    }
    Do("Close Table q");
  }
}

// The lines written into a table of another system than the From and To tables' are the
// lines written into a table of the To table's own system: the same rows, the same end
// points in degrees (read on each table's own grid, no conversion between systems
// involved), and the length the Distance function gives for those end points.
TEST_F(NearestStatement, IntoTablesOfOtherSystemsGetTheSameLines) {
  OpenCopy("world", "places");
  OpenCopy("us", "counties");
  ASSERT_TRUE(Do("Select * From places Where name = \"Canada\" Or name = \"Mexico\" Or name = \"Bahamas\" "
                 "Into pl NoSelect"));
  struct Line {
    std::int32_t from, to;
    DblPoint a, b;  // degrees
  };
  auto Lines = [&](const std::string &name) {
    std::vector<Line> out;
    TableRecord *t = FindTable(name.c_str());
    EXPECT_NE(t, nullptr);
    CoordSys cs{};
    if (t) GetTableCoordSys(t, &cs);
    for (std::int32_t r = 1; t && r <= GetTableRowCount(t); ++r) {
      const std::int32_t id = RowNumberToRowId(t, r);
      double fa = 0, fb = 0;
      char type[64];
      ObjectHandle line = nullptr;
      if (id < 1 || !FetchRowById(t, id)) continue;
      EvaluateColumnAsNumber(&t->columns[0], &fa);
      EvaluateColumnAsNumber(&t->columns[1], &fb);
      IntPoint p[2] = {};
      DblPoint d[2] = {};
      const bool got = GetRowObjectTypeName(t, type, sizeof type, &line) && line &&
                       GetObjectNodes(line, 0, 0, p, 2, nullptr, nullptr);
      EXPECT_TRUE(got) << name << " row " << r;
      if (got) IntPointsToCoords(p, d, &cs, 2);
      if (line) FreeObject(&line);
      out.push_back({static_cast<std::int32_t>(fa), static_cast<std::int32_t>(fb), d[0], d[1]});
    }
    return out;
  };
  auto Km = [&](const Line &l) {
    std::vector<std::string> &printed = PrintedLines();
    printed.clear();
    char text[256];
    std::snprintf(text, sizeof text, "Print Distance(%.9f, %.9f, %.9f, %.9f, \"km\")", l.a.x, l.a.y, l.b.x, l.b.y);
    EXPECT_TRUE(Do(text)) << text;
    std::string shown;
    for (char c : printed.empty() ? std::string() : printed.back())
      if (c != ',') shown += c;
    return std::strtod(shown.c_str(), nullptr);
  };
  ASSERT_TRUE(Do("Set CoordSys Earth Projection 1, 104"));
  struct Case {
    const char *statement;
    const char *into;
  } cases[] = {
      {"Nearest", "Earth Projection 1, 0"},
      {"Nearest", "Earth Projection 1, 104"},
      {"Nearest", "Earth Projection 1, 74"},
      {"Nearest 2", "Earth Projection 1, 104"},
      {"Farthest", "Earth Projection 1, 0"},
      {"Farthest", "Earth Projection 1, 104"},
  };
  const std::string data = " From Table pl To counties Into ";
  const std::string values = " Data fromrow = pl.code, torow = counties.fips";
  int n = 0;
  for (const Case &c : cases) {
    const std::string own = "own" + std::to_string(++n), other = "other" + std::to_string(n);
    CreateInto(own, "Table counties");
    CreateInto(other, c.into);
    ASSERT_TRUE(Do(std::string(c.statement) + data + own + values)) << c.statement;
    ASSERT_TRUE(Do(std::string(c.statement) + data + other + values)) << c.statement << " into " << c.into;
    const std::vector<Line> expected = Lines(own), got = Lines(other);
    ASSERT_EQ(expected.size(), std::string(c.statement) == "Nearest 2" ? 6u : 3u) << c.statement;
    ASSERT_EQ(got.size(), expected.size()) << c.statement << " into " << c.into;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const std::string where = std::string(c.statement) + " into " + c.into + ", row " + std::to_string(i + 1);
      EXPECT_EQ(got[i].from, expected[i].from) << where;
      EXPECT_EQ(got[i].to, expected[i].to) << where;
      EXPECT_NEAR(got[i].a.x, expected[i].a.x, 1e-5) << where;
      EXPECT_NEAR(got[i].a.y, expected[i].a.y, 1e-5) << where;
      EXPECT_NEAR(got[i].b.x, expected[i].b.x, 1e-5) << where;
      EXPECT_NEAR(got[i].b.y, expected[i].b.y, 1e-5) << where;
      const double km = Km(expected[i]);
      EXPECT_GT(km, 100) << where;  // none of these places is within 100 km of a county
      EXPECT_NEAR(Km(got[i]), km, 1e-3) << where;
    }
  }
}

TEST_F(NearestStatement, WrongClausesChangeNothing) {
  OpenCopy("world", "places");
  CreateInto("c", "Earth Projection 1, 104");
  struct Case {
    const char *statement;
    unsigned message;
  } cases[] = {
      {"Nearest -1 From Table places To places Into c", 851},
      {"Nearest From Table nosuch To places Into c", 311},
      {"Nearest From Table places To nosuch Into c", 311},
      {"Farthest From Table places To places Into c Type Cartesian", 1440},
      // A distance out of range names the clause and the value (not a function argument).
      {"Nearest From Table places To places Into c Ignore Min -1", kMsgClauseValueRange},
      {"Nearest From Table places To places Into c Ignore Min 10 Max 5", kMsgClauseValueRange},
      {"Nearest From Table places To places Into c Data nosuch = name", 319},
      {"Nearest From Variable nosuchvariable To places Into c", 851},
  };
  for (const Case &c : cases) {
    EXPECT_FALSE(Do(c.statement)) << c.statement;
    EXPECT_TRUE(Posted(c.message)) << c.statement;
    EXPECT_EQ(GetTableRowCount(FindTable("c")), 0) << c.statement;
  }
  ASSERT_TRUE(Do("Dim n As Integer"));
  EXPECT_FALSE(Do("Nearest From Variable n To places Into c"));
  EXPECT_TRUE(Posted(684));
}

}  // namespace
