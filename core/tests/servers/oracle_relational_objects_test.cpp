// Oracle's relational SDO layers read back into objects: the geometry rows of an object
// (one or more an element) become the object they describe, the fixtures' objects written
// as such rows come back as they went, damaged rows are refused with the object named, and
// a live table over such a layer, answered by the scripted driver as Oracle would, reads
// and draws the same objects as the native table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "objects/object_record.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "foundation/message_ids.h"
#include "scripted_server_support.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/live_remote_source.h"
#include "servers/oracle/sdo_geometry.h"
#include "servers/oracle/sdo_relational_layer.h"
#include "servers/oracle/sdo_relational_objects.h"
#include "servers/spatial/server_geometry.h"
#include "tables/table_record.h"
#include "test_support.h"

namespace {
namespace oracle_relational_objects_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

// Used behind the assertion macros, where the streamed text is evaluated only on failure, so a
// passing check leaves the collected errors alone.
std::string Errors() { return ::testing::PrintToString(cvtest::TakeServerErrors()); }

// The bounds leave ample room around the small coordinates of the hand-written rows.
cv::CoordSys Plane() {
  cv::CoordSys cs{};
  EXPECT_TRUE(cv::CoordSysFromClauseText(&cs, "NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000)", 1));
  return cs;
}

// NaN marks a NULL coordinate in the lists below. It is unequal even to itself, so it has to be
// detected with isnan.
const double kNull = std::numeric_limits<double>::quiet_NaN();

// A row from its id, type, element, sequence and coordinates (NaN: NULL).
cv::SdoRelationalRow Row(double gid, int etype, int eseq, int seq, std::vector<double> xy) {
  // A NULL keeps its place with present 0 and an ordinate of 0, so the pairs stay aligned: {3, 4,
  // NULL, NULL} becomes ordinates 3, 4, 0, 0 with present 1, 1, 0, 0.
  cv::SdoRelationalRow r;
  r.gid = gid;
  r.etype = etype;
  r.eseq = eseq;
  r.seq = seq;
  for (double v : xy) {
    r.present.push_back(std::isnan(v) ? 0 : 1);
    r.ordinates.push_back(std::isnan(v) ? 0 : v);
  }
  return r;
}

// The coordinate lists of an object's text, each ring turned to one direction and started
// at its lowest node, rings and lines in the order of their first nodes, as text.
std::string Canonical(const cv::ObjectRecord *o, const cv::CoordSys &cs) {
  // Two objects of the same shape may differ in where a ring starts, which way it runs and how its
  // parts are ordered. All three are evened out here, so that comparing the texts compares the
  // shapes.
  std::string wkt, kind;
  if (!cv::ObjectToWkt(o, &cs, &wkt)) return "<no text>";
  auto rings = cvtest::WktRings(wkt, &kind);
  // Lines are left as they are, since their direction and first node belong to them. A collection
  // can hold rings, so there each closed list of four or more nodes is treated as one, closed
  // lines included.
  const bool areas = kind.find("POLYGON") != std::string::npos || kind == "GEOMETRYCOLLECTION";
  for (auto &ring : rings) {
    if (!areas || ring.size() < 4 || ring.front().x != ring.back().x || ring.front().y != ring.back().y) continue;
    // The closing node has to go before the ring is turned, or the old start would remain twice in
    // the middle of the list. It is not put back.
    ring.pop_back();
    // Each ring ends up counterclockwise, holes as well as outlines.
    if (!cv::IsRingCounterClockwise(ring.data(), static_cast<std::int32_t>(ring.size())))
      std::reverse(ring.begin(), ring.end());
    // The lowest node is the one with the smallest x, and the smallest y among equals: (10, 10),
    // (0, 0), (10, 0) is turned to start at (0, 0).
    auto low = std::min_element(ring.begin(), ring.end(), [](const cv::DblPoint &a, const cv::DblPoint &b) {
      return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    std::rotate(ring.begin(), low, ring.end());
  }
  std::vector<std::string> parts;
  for (const auto &ring : rings) {
    std::string text;
    char number[64];
    for (const cv::DblPoint &p : ring) {
      // Fifteen significant digits leave out differences in the last bits of a double, which the
      // way through integer coordinates and back may produce.
      std::snprintf(number, sizeof number, "%.15g %.15g,", p.x, p.y);
      text += number;
    }
    parts.push_back(text);
  }
  // The parts are sorted as text and not by number; it is enough that both sides of a comparison
  // get the same order.
  std::sort(parts.begin(), parts.end());
  // A polyline of a single two-point section comes back from its rows as a line, so the two kinds
  // are given the same number.
  const int type = o->type == cv::kObjLine ? static_cast<int>(cv::kObjPolyline) : static_cast<int>(o->type);
  // The type number and a colon lead the text, and the live test searches for that prefix to find
  // a region.
  std::string out = std::to_string(type) + ":";
  for (const std::string &p : parts) out += "(" + p + ")";
  return out;
}

// ---- Rows to objects ---------------------------------------------------------------------------

struct RowsCase {
  const char *what;
  std::vector<cv::SdoRelationalRow> rows;
  int type;        // the object's type; -1 damaged
  int sections;    // of a polyline or region (0: not counted)
  int holes = -1;  // of a region: its rings that are holes of another (-1: not counted)
};

// Each section counts the holes directly inside it, so the sum is the number of rings that are
// holes. For an island within a hole the outer ring reports 1 and the other two 0, giving 1 out of
// three rings.
int HoleCount(cv::ObjectRecord *o) {
  const int n = cv::GetObjectSectionCount(o);
  cv::ObjectSection *sections = cv::LockObjectSections(o, 0);
  int holes = 0;
  // The lock may yield no sections, and the loop then counts nothing.
  for (int i = 0; sections && i < n; ++i) holes += sections[i].holeCount;
  cv::UnlockObjectSections(o, 0);
  return holes;
}

// Each case is the rows of object 7. Pairs with a NULL in either half are skipped, so {9, 0, NULL,
// 1} adds just (9, 0). Rings are sorted into outlines and holes by which contains which and not by
// their order, and may come open or closed.
TEST(SdoRelationalRows, RowsBecomeTheObjectTheyDescribeOrAreRefused) {
  const cv::CoordSys cs = Plane();
  // The damaged cases come last. A closed ring must have three points left besides the closing
  // one: (0, 0), (5, 5), (0, 0) has two and is refused. Element type 0 is different from an
  // unknown type: it is skipped, and the rest of the object is kept.
  const RowsCase cases[] = {
      {"a point", {Row(7, 1, 0, 0, {3, 4, kNull, kNull})}, cv::kObjPoint, 0},
      {"points over two rows", {Row(7, 1, 0, 0, {1, 1, 2, 2}), Row(7, 1, 0, 1, {3, 3, kNull, kNull})}, cv::kObjMultipoint, 0},
      {"a line of two points", {Row(7, 2, 0, 0, {0, 0, 5, 5})}, cv::kObjLine, 0},
      {"a line over rows", {Row(7, 2, 0, 0, {0, 0, 5, 5}), Row(7, 2, 0, 1, {9, 0, kNull, 1})}, cv::kObjPolyline, 1},
      {"two lines", {Row(7, 2, 0, 0, {0, 0, 5, 5}), Row(7, 2, 1, 0, {9, 0, 9, 9})}, cv::kObjPolyline, 2},
      {"an open ring", {Row(7, 3, 0, 0, {0, 0, 10, 0}), Row(7, 3, 0, 1, {10, 10, kNull, kNull})}, cv::kObjRegion, 1},
      {"a closed ring", {Row(7, 3, 0, 0, {0, 0, 10, 0}), Row(7, 3, 0, 1, {10, 10, 0, 0})}, cv::kObjRegion, 1},
      {"a ring and its hole",
       {Row(7, 3, 0, 0, {0, 0, 10, 0}), Row(7, 3, 0, 1, {10, 10, 0, 10}), Row(7, 3, 1, 0, {2, 2, 4, 2}),
        Row(7, 3, 1, 1, {4, 4, kNull, kNull})},
       cv::kObjRegion, 2, 1},
      {"a hole given before its ring",
       {Row(7, 3, 0, 0, {2, 2, 4, 2}), Row(7, 3, 0, 1, {4, 4, kNull, kNull}), Row(7, 3, 1, 0, {0, 0, 10, 0}),
        Row(7, 3, 1, 1, {10, 10, 0, 10})},
       cv::kObjRegion, 2, 1},
      {"an island in a hole",
       {Row(7, 3, 0, 0, {0, 0, 10, 0}), Row(7, 3, 0, 1, {10, 10, 0, 10}), Row(7, 3, 1, 0, {1, 1, 9, 1}),
        Row(7, 3, 1, 1, {9, 9, 1, 9}), Row(7, 3, 2, 0, {4, 4, 5, 4}), Row(7, 3, 2, 1, {5, 5, kNull, kNull})},
       cv::kObjRegion, 3, 1},
      {"two rings side by side",
       {Row(7, 3, 0, 0, {0, 0, 1, 0}), Row(7, 3, 0, 1, {1, 1, kNull, kNull}), Row(7, 3, 1, 0, {5, 5, 6, 5}),
        Row(7, 3, 1, 1, {6, 6, kNull, kNull})},
       cv::kObjRegion, 2, 0},
      {"rings, lines and points", {Row(7, 1, 0, 0, {50, 50, kNull, kNull}), Row(7, 2, 1, 0, {0, 0, 5, 5}),
                                   Row(7, 3, 2, 0, {0, 0, 10, 0}), Row(7, 3, 2, 1, {10, 10, kNull, kNull})},
       cv::kObjCollection, 0},
      {"an element Oracle could not describe beside a line",
       {Row(7, 0, 0, 0, {1, 1, 2, 2}), Row(7, 2, 1, 0, {0, 0, 5, 5})}, cv::kObjLine, 0},
      {"only elements Oracle could not describe", {Row(7, 0, 0, 0, {1, 1, 2, 2})}, cv::kObjNone, 0},
      {"only NULL coordinates", {Row(7, 2, 0, 0, {kNull, kNull, kNull, kNull})}, cv::kObjNone, 0},
      {"an element type that is not known", {Row(7, 4, 0, 0, {0, 0, 5, 5})}, -1, 0},
      {"a negative element type", {Row(7, -3, 0, 0, {0, 0, 5, 5})}, -1, 0},
      {"a ring of two points", {Row(7, 3, 0, 0, {0, 0, 5, 5})}, -1, 0},
      {"a ring of two points closed", {Row(7, 3, 0, 0, {0, 0, 5, 5}), Row(7, 3, 0, 1, {0, 0, kNull, kNull})}, -1, 0},
      {"a line of one point", {Row(7, 2, 0, 0, {1, 1, kNull, kNull})}, -1, 0},
      {"one element of two types", {Row(7, 2, 0, 0, {0, 0, 5, 5}), Row(7, 3, 0, 1, {9, 9, 1, 1})}, -1, 0},
      {"a coordinate that is no number", {Row(7, 2, 0, 0, {0, 0, std::numeric_limits<double>::infinity(), 5})}, -1, 0},
      {"coordinates not in pairs", {Row(7, 2, 0, 0, {0, 0, 5})}, -1, 0},
  };
  for (const RowsCase &c : cases) {
    // Errors left by the case before would otherwise satisfy the check of the error code.
    cv::ClearErrors();
    cv::SdoRelationalAssembler a;
    a.Begin(7);
    bool added = true;
    // Once a row is refused no further row is offered and Finish is not called, as a caller
    // reading from a server would do.
    for (const cv::SdoRelationalRow &r : c.rows) added = added && a.Add(r);
    cv::ObjectHandle o = nullptr;
    const int made = added ? a.Finish(nullptr, &cs, &o) : 0;
    // The damage may show in Add, as soon as the bad row arrives, or in Finish, when the whole
    // element is known. Both must end the same way: no object, and the damage as the current
    // error.
    if (c.type < 0) {
      EXPECT_EQ(made, 0) << c.what;
      EXPECT_EQ(cv::GetErrorCode(), cv::kMsgSdoRelationalDamaged) << c.what;
      EXPECT_FALSE(o) << c.what;
    } else {
      ASSERT_EQ(made, 1) << c.what << Errors();
      // Rows that describe nothing still give a handle, to an object of type none. A null handle
      // is kept for failure.
      ASSERT_TRUE(o) << c.what;
      EXPECT_EQ(o->type, c.type) << c.what;
      if (c.sections) {
        EXPECT_EQ(cv::GetObjectSectionCount(o), c.sections) << c.what;
      }
      if (c.holes >= 0) {
        EXPECT_EQ(HoleCount(o), c.holes) << c.what;
      }
    }
    cv::FreeObject(&o);
  }
  cv::ClearErrors();
}

TEST(SdoRelationalRows, BoundsStopAnObjectThatGrowsPastThem) {
  // The error code is checked at the end, so nothing may be left over from an earlier test.
  cv::ClearErrors();
  cv::SdoRelationalAssembler a;
  a.Begin(1);
  // Rows of the widest kind, all of one line: refused at the point bound, never gathered
  // without end.
  std::vector<double> xy;
  // The points (0, 0), (1, -1), (2, -2) and so on fill one row to its greatest width, which
  // reaches the bound in the fewest calls.
  for (int i = 0; i < cv::kSdoRelationalMaxPairs; ++i) {
    xy.push_back(i);
    xy.push_back(-i);
  }
  const cv::SdoRelationalRow wide = Row(1, 2, 0, 0, xy);
  bool ok = true;
  std::int64_t points = 0;
  // The count includes the refused row, and the second condition ends the loop even if no row is
  // ever refused.
  while (ok && points <= cv::kSdoRelationalMaxPoints) {
    ok = a.Add(wide);
    points += cv::kSdoRelationalMaxPairs;
  }
  EXPECT_FALSE(ok);
  // This rules out a refusal that comes too early: the rows offered, the refused one included,
  // must hold more points than the bound allows.
  EXPECT_GT(points, cv::kSdoRelationalMaxPoints);
  EXPECT_EQ(cv::GetErrorCode(), cv::kMsgSdoRelationalDamaged);
  cv::ClearErrors();
}

// ---- Objects to rows and back -----------------------------------------------------------------

struct FixtureCase {
  // The number of pairs is the width of a geometry row, which decides how many rows an object is
  // spread over.
  const char *table;
  int pairs;
  bool someTakeRows;  // objects of more points than a row holds
};

// The fixture holds no state; the class gives the parameter its type and the test suite its name.
class SdoRelationalFixtures : public ::testing::TestWithParam<FixtureCase> {};

// Each object is written to rows, the rows are fed to an assembler in the order written, and the
// result is compared with what was sent. Text objects are passed over, as the layer has no form
// for them, and so are rows without an object.
TEST_P(SdoRelationalFixtures, EveryObjectComesBackThroughItsRows) {
  const FixtureCase fc = GetParam();
  // An assertion that fails leaves the test at once with the table still open, so the next
  // parameter closes it first. Closing a table that is not open may leave an error, which is then
  // cleared.
  ServerRun("Close Table relfix");
  cv::ClearErrors();
  ASSERT_TRUE(ServerRun("Open Table \"" + cvtest::FixturePath(std::string(fc.table) + ".tab") + "\" As relfix"));
  cv::TableRecord *t = cv::FindTable("relfix");
  ASSERT_TRUE(t);
  cv::CoordSys cs{};
  ASSERT_TRUE(cv::GetTableCoordSys(t, &cs));
  cv::RowCursor cursor;
  ASSERT_TRUE(cv::RowCursorOpen(&cursor, t));
  const std::int32_t rows = cv::GetTableRowCount(t);
  // The counters guard against a test that passes because it compared nothing.
  int compared = 0, multiRow = 0;
  for (std::int32_t row = 1; row <= rows; ++row) {
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    ASSERT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
    // The point is a mere container that the read fills with the row's object of whatever type.
    // Any result but 1 means there is no object to compare.
    if (cv::RowCursorReadRow(&cursor, static_cast<std::uint32_t>(cv::RowNumberToRowId(t, row)), 1, o) != 1) {
      cv::FreeObject(&h);
      continue;
    }
    // Curved kinds go as the column would take them: converted first.
    cv::ObjectHandle converted = nullptr;
    const cv::ObjectRecord *sent = o;
    if (o->type == cv::kObjText) {
      cv::FreeObject(&h);
      continue;
    }
    if (o->type == cv::kObjArc || o->type == cv::kObjEllipse || o->type == cv::kObjRect ||
        o->type == cv::kObjRoundrect) {
      // The flag is 0 for an arc, which is an open curve, and 1 for the closed kinds.
      converted = cv::ConvertToPolyObjectDefault(o, o->type == cv::kObjArc ? 0 : 1);
      ASSERT_TRUE(converted) << row;
      sent = converted;
    }
    std::vector<cv::SdoRelationalRow> written;
    // The row number serves as the object id, so each written row can be checked to name its
    // object.
    ASSERT_EQ(cv::ObjectToSdoRelationalRows(sent, &cs, row, fc.pairs, &written), 1) << row << Errors();
    ASSERT_FALSE(written.empty()) << row;
    if (written.size() > 1) ++multiRow;
    cv::SdoRelationalAssembler a;
    for (const cv::SdoRelationalRow &r : written) {
      ASSERT_EQ(r.gid, row);
      // A row has its full width even when the points run out: a single point at three pairs a row
      // still has six ordinates, the last four marked as not present.
      ASSERT_EQ(r.ordinates.size(), 2u * static_cast<std::size_t>(fc.pairs));
      ASSERT_TRUE(a.Add(r)) << row << Errors();
    }
    cv::ObjectHandle back = nullptr;
    ASSERT_EQ(a.Finish(nullptr, &cs, &back), 1) << row << Errors();
    // The comparison is with the converted object, because the original curve cannot come back
    // from straight segments.
    EXPECT_EQ(Canonical(back, cs), Canonical(sent, cs)) << "row " << row;
    ++compared;
    cv::FreeObject(&back);
    cv::FreeObject(&converted);
    cv::FreeObject(&h);
  }
  cv::RowCursorClose(&cursor);
  EXPECT_GT(compared, 10);
  // The flag is set only for the tables with objects too large for one row; with too wide a row
  // the continuation would go untested.
  if (fc.someTakeRows) {
    EXPECT_GT(multiRow, 0) << "objects of many points take several rows";
  }
  ServerRun("Close Table relfix");
}

// One pair a row is the narrowest layer and splits even a two-point line over two rows. At 498
// pairs most shapes would fit in one row, so that width runs over the states, whose outlines are
// long enough to need more. The places at two pairs a row are not expected to.
INSTANTIATE_TEST_SUITE_P(Tables, SdoRelationalFixtures,
                         ::testing::Values(FixtureCase{"shapes/shapes", 1, true}, FixtureCase{"shapes/shapes", 3, true},
                                           FixtureCase{"world/countries", 4, true},
                                           FixtureCase{"world/places", 2, false},
                                           FixtureCase{"world/borders", 5, true},
                                           FixtureCase{"us/states", 498, true}));

// A row must hold at least one pair and at most the fixed maximum, so both sides of the range are
// tried. The object itself is a valid point, which leaves the width as the sole cause of the
// refusal.
TEST(SdoRelationalRows, PairCountsOutsideALayersRangeAreRefused) {
  const cv::CoordSys cs = Plane();
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  ASSERT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
  const cv::IntPoint at{0, 0};
  cv::SetPointObject(o, &at, nullptr);
  for (int pairs : {0, -1, cv::kSdoRelationalMaxPairs + 1}) {
    cv::ClearErrors();
    std::vector<cv::SdoRelationalRow> rows;
    EXPECT_EQ(cv::ObjectToSdoRelationalRows(o, &cs, 1, pairs, &rows), 0) << pairs;
    EXPECT_EQ(cv::GetErrorCode(), cv::kMsgSdoRelationalPointCount) << pairs;
  }
  cv::FreeObject(&h);
  cv::ClearErrors();
}

// ---- The objects' query -------------------------------------------------------------------------

TEST(SdoRelationalLayer, ObjectsQueryJoinsTheGeometryTableAndKeepsTheTablesCondition) {
  // The query is rebuilt from the layer's owner, table and key. The table's condition is kept in
  // parentheses, so an OR in it cannot loosen the join that follows.
  cv::SdoRelationalLayer layer;
  layer.owner = "GIS";
  layer.table = "ROADS";
  layer.column = "GID";
  layer.pairs = 2;
  std::string sql;
  // The selected columns are replaced, and the key is asked for twice: first as the key of the
  // row, then as the id of the object. ORDER BY NAME gives way to the key, because the rows of one
  // object must arrive together and in sequence.
  ASSERT_TRUE(cv::SdoRelationalObjectsSql(layer, "SELECT GID, NAME FROM GIS.ROADS WHERE NAME LIKE 'A%' ORDER BY NAME",
                                          "\"GID\"", "\"GID\" IN (1, 2)", &sql));
  EXPECT_EQ(sql,
            "SELECT \"GIS\".\"ROADS\".\"GID\", \"GIS\".\"ROADS\".\"GID\", \"SDO_ETYPE\", \"SDO_ESEQ\", \"SDO_SEQ\", "
            "\"SDO_X1\", \"SDO_Y1\", \"SDO_X2\", \"SDO_Y2\" FROM \"GIS\".\"ROADS\",\"GIS\".\"ROADS_SDOGEOM\" "
            "WHERE(NAME LIKE 'A%') AND  \"GIS\".\"ROADS\".\"GID\" = \"GIS\".\"ROADS_SDOGEOM\".\"SDO_GID\" AND "
            "(\"GID\" IN (1, 2)) ORDER BY \"GIS\".\"ROADS\".\"GID\"  ,\"GIS\".\"ROADS\".\"GID\","
            "\"GIS\".\"ROADS_SDOGEOM\".SDO_ESEQ,\"GIS\".\"ROADS_SDOGEOM\".SDO_SEQ");
  // A name with the quote in it stays one name.
  layer.table = "RO\"ADS";
  // This query has no condition and no keys to restrict it. The quote is doubled in both table
  // names, and the suffix of the geometry table follows the doubled name inside the same quotes.
  ASSERT_TRUE(cv::SdoRelationalObjectsSql(layer, "SELECT GID FROM GIS.X", "\"GID\"", "", &sql));
  EXPECT_NE(sql.find("FROM \"GIS\".\"RO\"\"ADS\",\"GIS\".\"RO\"\"ADS_SDOGEOM\" WHERE"), std::string::npos) << sql;
}

// ---- A live table over a layer, through the scripted driver --------------------------------------

std::string Number(double v) {
  // Seventeen significant digits bring a double back unchanged when it is read again, so the
  // script adds no error of its own to the coordinates.
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

struct Layer {
  // The script and the expected objects are made in the same pass over the fixture, so they
  // describe the same rows.
  std::string script;
  std::map<int, std::string> objects;  // row (= key = object id): canonical text
  std::vector<int> texts;              // rows whose text objects the layer cannot hold
  int rows = 0;
};

// A fixture table as Oracle would answer a live table over its relational layer GIS.T:
// the table's key, columns and rows, its catalog row, its layer table and its geometry
// rows in the order the objects' query asks for them.
Layer LayerScript(const std::string &fixture, const std::string &table, int pairs, const std::string &styles) {
  // The fixture is opened as "native" and stays open afterwards; the test class closes it when the
  // test ends.
  Layer out;
  EXPECT_TRUE(ServerRun("Open Table \"" + cvtest::FixturePath(fixture) + "\" As native")) << Errors();
  cv::TableRecord *t = cv::FindTable("native");
  if (!t) return out;
  cv::CoordSys cs{};
  EXPECT_TRUE(cv::GetTableCoordSys(t, &cs));
  char text[512] = "";
  cv::CoordSysToText(&cs, text, sizeof text, 1);
  std::string coordSys = text;
  // The catalog keeps the coordinate system without its leading keyword, so the text is cut after
  // the first blank. Should there be no blank, npos + 1 is 0 and the text stays whole.
  coordSys = coordSys.substr(coordSys.find(' ') + 1);
  cv::RowCursor cursor;
  EXPECT_TRUE(cv::RowCursorOpen(&cursor, t));
  out.rows = cv::GetTableRowCount(t);
  std::string geometry, keys, data;
  // The rectangle starts inside out, so the first object's extent replaces all four sides.
  cv::DblRect bounds{1e300, 1e300, -1e300, -1e300};
  for (std::int32_t row = 1; row <= out.rows; ++row) {
    // Each row gets a key and a data row, with or without an object. Row 5 has the key 5 and the
    // name r5.
    keys += "row " + std::to_string(row) + "\n";
    data += "row " + std::to_string(row) + " | r" + std::to_string(row) + "\n";
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    EXPECT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
    const bool has = cv::RowCursorReadRow(&cursor, static_cast<std::uint32_t>(row), 1, o) == 1;
    // Text objects get no geometry rows, yet their table rows exist in the live table. They are
    // noted so that the test can remove them from the native copy before the pictures are
    // compared.
    if (has && o->type == cv::kObjText) out.texts.push_back(row);
    if (has && o->type != cv::kObjText) {
      cv::ObjectHandle converted = nullptr;
      const cv::ObjectRecord *sent = o;
      // The converted handle is kept beside the sent pointer, because it has to be freed here
      // while the original belongs to the cursor's record.
      if (o->type == cv::kObjArc || o->type == cv::kObjEllipse || o->type == cv::kObjRect ||
          o->type == cv::kObjRoundrect)
        sent = converted = cv::ConvertToPolyObjectDefault(o, o->type == cv::kObjArc ? 0 : 1);
      std::vector<cv::SdoRelationalRow> rows;
      EXPECT_EQ(cv::ObjectToSdoRelationalRows(sent, &cs, row, pairs, &rows), 1) << row;
      for (const cv::SdoRelationalRow &r : rows) {
        // The order must match the column list below: the key twice, as the objects' query selects
        // it twice, then element type, element, sequence and ordinates. Row 4 holding a point
        // starts "row 4 | 4 | 1 | 0 | 0".
        geometry += "row " + std::to_string(row) + " | " + std::to_string(row) + " | " + std::to_string(r.etype) +
                    " | " + std::to_string(r.eseq) + " | " + std::to_string(r.seq);
        for (std::size_t i = 0; i < r.ordinates.size(); ++i)
          geometry += " | " + (r.present[i] ? Number(r.ordinates[i]) : std::string("NULL"));
        geometry += "\n";
      }
      // What was sent is the expected text, so curves are expected in their converted form.
      out.objects[row] = Canonical(sent, cs);
      // The record's extent is in integer coordinates and is turned into the units of the
      // coordinate system before it widens the layer's bounds.
      cv::DblRect b{0, 0, 0, 0};
      cv::IntRectToCoords(&sent->mbr, &b, &cs);
      bounds = cv::DblRect{std::min(bounds.x1, b.x1), std::min(bounds.y1, b.y1), std::max(bounds.x2, b.x2),
                           std::max(bounds.y2, b.y2)};
      cv::FreeObject(&converted);
    }
    cv::FreeObject(&h);
  }
  cv::RowCursorClose(&cursor);
  // The ordinate columns are numbered from 1 and come in x, y pairs, as many as the layer's width.
  std::string columns = "columns GID integer, GID integer, SDO_ETYPE integer, SDO_ESEQ integer, SDO_SEQ integer";
  for (int i = 1; i <= pairs; ++i)
    columns += ", SDO_X" + std::to_string(i) + " float, SDO_Y" + std::to_string(i) + " float";
  const std::string main = "\"GIS\".\"" + table + "\"";
  // Each "when" gives the start of a query or its whole text, and the lines after it are the
  // answer. The query with WHERE 1 = 0 asks for the columns without rows, so its answer stands
  // ahead of the wildcard for the same columns, which would match it too. The ordinate count is
  // twice the pairs: 3 pairs give 6.
  out.script = "dbms Oracle SDO Server\nversion 7.3.4\nuser GIS\nkey " + table + " GID\n"
               // the layer table's ordinate count
               "when Select SDO_ORDCNT from \"GIS\".\"" + table + "_SDOLAYER\"\ncolumns SDO_ORDCNT integer\nrow " +
               std::to_string(2 * pairs) +
               "\n"
               // the catalog row: a relational layer of every object kind
               "when SELECT SPATIALTYPE, *\ncolumns SPATIALTYPE float, TABLENAME char, OWNERNAME char, SPATIALCOLUMN "
               "char, DB_X_LL float, DB_Y_LL float, DB_X_UR float, DB_Y_UR float, COORDINATESYSTEM char, SYMBOL char, "
               "XCOLUMNNAME char, YCOLUMNNAME char, RENDITIONTYPE integer, RENDITIONCOLUMN char, NUMBER_ROWS float\n"
               "row 8.3 | " + table + " | GIS | GID | " + Number(bounds.x1) + " | " + Number(bounds.y1) + " | " +
               Number(bounds.x2) + " | " + Number(bounds.y2) + " | " + coordSys + " | " + styles +
               " | NO_COLUMN | NO_COLUMN | 0 | NULL | NULL\n"
               // the objects, all of them or those of the rows asked for
               "when SELECT " + main + ".\"GID\", *\n" + columns + "\n" + geometry +
               // the table's columns, keys and rows
               "when SELECT GID, NAME FROM GIS." + table + " WHERE 1 = 0\ncolumns GID integer, NAME char 20\n"
               "when SELECT \"GID\" FROM GIS." + table + " ORDER BY \"GID\"\ncolumns GID integer\n" + keys +
               "when SELECT GID, NAME FROM GIS." + table + " WHERE *\ncolumns GID integer, NAME char 20\n" + data;
  return out;
}

class SdoRelationalLive : public ::testing::Test {
 protected:
  // This runs after a failed assertion as well, so tables left open halfway do not reach the next
  // test.
  void TearDown() override {
    ServerRun("Close All");
    cv::ClearErrors();
  }
};

// Each row's object of a table as canonical text, by row, through the row cursor.
std::map<int, std::string> ObjectsByRow(const char *name) {
  // The keys are row ids, the same as in the expected map, so the two maps can be compared
  // directly. Rows without an object have no entry.
  std::map<int, std::string> out;
  cv::TableRecord *t = cv::FindTable(name);
  EXPECT_TRUE(t) << name;
  if (!t) return out;
  cv::CoordSys cs{};
  EXPECT_TRUE(cv::GetTableCoordSys(t, &cs));
  cv::RowCursor cursor;
  EXPECT_TRUE(cv::RowCursorOpen(&cursor, t));
  // One record serves the whole walk and is refilled by each step, so its text must be taken
  // before the next step.
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  EXPECT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
  while (cv::RowCursorNext(&cursor, 1, o)) out[static_cast<int>(o->rowId)] = Canonical(o, cs);
  cv::FreeObject(&h);
  cv::RowCursorClose(&cursor);
  return out;
}

// One layer is taken through reading as a whole, reading one object by key, drawing, and a save
// that has to fail. The log of sent statements is emptied before a step whose queries matter, so
// that earlier ones cannot satisfy or spoil the checks.
TEST_F(SdoRelationalLive, ALiveTableReadsDrawsAndRefusesToDropTheLayersObjects) {
  // The brush's green, 65280, is looked for later in an object read from the layer, whose geometry
  // rows carry no style.
  const std::string styles = "Symbol (35, 255, 12) Pen (1, 2, 0) Pen (1, 2, 16711680) Brush (2, 65280, 16777215)";
  Layer layer = LayerScript("shapes/shapes.tab", "SHAPES", 3, styles);
  ASSERT_GT(layer.objects.size(), 10u);
  cvtest::ScriptedServer s("ORAINET", layer.script);
  ASSERT_TRUE(s.connection());
  ASSERT_STREQ(s.connection()->dbmsName, "Oracle SDO Server");
  const std::string tab = cvtest::FreshFolder("sdo-relational-live") + "/shapes.tab";
  ASSERT_TRUE(ServerRun("Register Table \"GIS.SHAPES\" Type ODBC Table \"SELECT GID, NAME FROM GIS.SHAPES\" "
                        "Connection Handle " + std::to_string(s.number()) + " Toolkit \"ORAINET\" Into \"" + tab + "\""))
      << Errors();
  // Registering sends queries of its own; from here on the log holds those of opening and reading.
  s.Forget();
  ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As live")) << Errors();
  cv::TableRecord *t = cv::FindTable("live");
  ASSERT_TRUE(t);
  // This makes sure that the objects really come from the server, since the comparison below would
  // also hold for a local copy.
  EXPECT_EQ(t->members[0]->objects.kind, cv::kStoreRemote);

  // Every object comes back as it went, through the rows of the geometry table.
  const std::map<int, std::string> live = ObjectsByRow("live");
  // Comparing the maps whole also catches a row that is missing and a row that should have no
  // object.
  EXPECT_EQ(live, layer.objects);
  // The objects' query joins the geometry table and orders its rows by object, element
  // and sequence.
  bool joined = false;
  for (const std::string &line : s.Sent())
    joined |= line.find("FROM \"GIS\".\"SHAPES\",\"GIS\".\"SHAPES_SDOGEOM\" WHERE \"GIS\".\"SHAPES\".\"GID\" = "
                        "\"GIS\".\"SHAPES_SDOGEOM\".\"SDO_GID\" ORDER BY") != std::string::npos;
  EXPECT_TRUE(joined) << ::testing::PrintToString(s.Sent());
  // A row's object read alone comes with those of the next rows, by their keys; it takes
  // the catalog's default styles.
  int region = 0;
  // The map runs in row order, so this finds the lowest row that holds a region. A region is
  // needed because the brush is checked on it.
  for (const auto &[row, text] : layer.objects)
    if (!region && text.rfind(std::to_string(cv::kObjRegion) + ":", 0) == 0) region = row;
  ASSERT_GT(region, 0);
  // The walk above has already fetched the objects. A newly opened table has to ask the server
  // again, and that query is the one examined here.
  ServerRun("Close Table live");
  ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As live")) << Errors();
  s.Forget();
  {
    cv::TableRecord *again = cv::FindTable("live");
    cv::RowCursor cursor;
    ASSERT_TRUE(cv::RowCursorOpen(&cursor, again));
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    ASSERT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
    cv::CoordSys cs{};
    ASSERT_TRUE(cv::GetTableCoordSys(again, &cs));
    ASSERT_EQ(cv::RowCursorReadRow(&cursor, static_cast<std::uint32_t>(region), 1, o), 1) << Errors();
    EXPECT_EQ(Canonical(o, cs), layer.objects[region]);
    // This is the green of the catalog's Brush clause.
    EXPECT_EQ(o->brush.foreColor, 65280u);
    cv::FreeObject(&h);
    cv::RowCursorClose(&cursor);
  }
  // The comma after the key shows that more keys follow it, so the row's object was asked for
  // together with others and not alone.
  bool byKeys = false;
  for (const std::string &line : s.Sent())
    byKeys |= line.find("_SDOGEOM") != std::string::npos && line.find("(\"GID\" IN (" + std::to_string(region) + ", ") != std::string::npos;
  EXPECT_TRUE(byKeys) << ::testing::PrintToString(s.Sent());

  // Map From draws the layer as the native table draws the same objects (its text, which
  // the layer cannot hold, aside).
  const std::string pictures = cvtest::FreshFolder("sdo-relational-pictures");
  // Rows are about to be deleted, so the table's four files are copied and the shared fixture
  // stays untouched.
  const std::string copy = cvtest::FreshFolder("sdo-relational-copy");
  for (const char *ext : {".tab", ".dat", ".map", ".id"})
    cvtest::WriteWhole(copy + "/shapes" + ext, cvtest::ReadWhole(cvtest::FixturePath(std::string("shapes/shapes") + ext)));
  ASSERT_TRUE(ServerRun("Open Table \"" + copy + "/shapes.tab\" As shapes_without_text")) << Errors();
  // Without a text object in the fixture the deletions would test nothing.
  ASSERT_FALSE(layer.texts.empty());
  for (int row : layer.texts)
    ASSERT_TRUE(ServerRun("Delete From shapes_without_text Where RowID = " + std::to_string(row))) << Errors();
  for (const char *name : {"live", "shapes_without_text"}) {
    ASSERT_TRUE(ServerRun(std::string("Map From ") + name)) << name << Errors();
    // The global styles override those of the objects. The native objects have their own styles
    // and the layer's have the catalog's, so without this the pictures would differ for a reason
    // that has nothing to do with shape.
    ASSERT_TRUE(ServerRun("Set Map Layer 1 Display Global Global Pen (1, 2, 0) Global Brush (2, 16776960, 16777215) "
                          "Global Line (1, 2, 255) Global Symbol (35, 255, 12)"))
        << Errors();
    ASSERT_TRUE(ServerRun("Save Window FrontWindow() As \"" + pictures + "/" + name +
                          ".png\" Type \"PNG\" Width 4 Units \"in\" Height 3 Units \"in\""))
        << Errors();
    ASSERT_TRUE(ServerRun("Close Window FrontWindow()"));
  }
  const std::string livePicture = cvtest::ReadWhole(pictures + "/live.png");
  // Two empty or missing files would compare as equal, so the picture must have some size first.
  ASSERT_GT(livePicture.size(), 1000u);
  // The comparison is made inside EXPECT_TRUE, as EXPECT_EQ would print both binary files on
  // failure.
  EXPECT_TRUE(livePicture == cvtest::ReadWhole(pictures + "/shapes_without_text.png"))
      << "the pictures differ; they are in " << pictures;

  // An edited object goes into the geometry rows only when the catalog says whether the
  // layer has an index table to keep right: a server that does not answer gets nothing
  // written, and the save says so instead of reporting success for an object it dropped.
  s.Forget();
  ASSERT_TRUE(ServerRun("Update live Set obj = CreatePoint(1, 1) Where RowID = 2")) << Errors();
  // The failure of the save is recognised by its error code, which therefore must not come from an
  // earlier step.
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Commit Table live"));
  const std::vector<unsigned> errors = cvtest::TakeServerErrors();
  EXPECT_NE(std::find(errors.begin(), errors.end(), cv::kMsgSdoRelationalDamaged), errors.end())
      << ::testing::PrintToString(errors);
  // UPDATE is searched for anywhere in a line, while INSERT and DELETE count only at its start.
  // The driver logs a commit as a line of its own, and there must be none.
  for (const std::string &line : s.Sent()) {
    EXPECT_EQ(line.find("UPDATE"), std::string::npos) << line;
    EXPECT_NE(line.rfind("INSERT", 0), 0u) << line;
    EXPECT_NE(line.rfind("DELETE", 0), 0u) << line;
    EXPECT_NE(line, "-- commit");
  }
  // The refused edit is still pending in the table, so it is dropped before the table is closed.
  ServerRun("Rollback Table live");
}

// The count of ordinates gives the width of the geometry rows, so an unusable one must stop the
// open. An ordinate count of 1 gives no whole pair (1 / 2 = 0), 1e300 lies beyond any integer, and
// NULL is no count at all.
TEST_F(SdoRelationalLive, ALayerWithABadOrdinateCountDoesNotOpen) {
  Layer layer = LayerScript("shapes/shapes.tab", "SHAPES", 3, "Pen (1, 2, 0)");
  for (const char *count : {"1", "0", "1e300", "-4", "NULL"}) {
    std::string script = layer.script;
    // This has to match the script's text exactly: three pairs give the 6. If the script's wording
    // changes, the search below fails the test and does not let it run with a good count.
    const std::string was = "columns SDO_ORDCNT integer\nrow 6\n";
    const std::size_t at = script.find(was);
    ASSERT_NE(at, std::string::npos);
    // The column becomes a float as well, since 1e300 could not be given as an integer.
    script.replace(at, was.size(), std::string("columns SDO_ORDCNT float\nrow ") + count + "\n");
    cvtest::ScriptedServer s("ORAINET", script);
    ASSERT_TRUE(s.connection());
    const std::string tab = cvtest::FreshFolder("sdo-relational-bad") + "/shapes.tab";
    // Registering succeeds even with the bad count; the refusal is expected on opening.
    ASSERT_TRUE(ServerRun("Register Table \"GIS.SHAPES\" Type ODBC Table \"SELECT GID, NAME FROM GIS.SHAPES\" "
                          "Connection Handle " + std::to_string(s.number()) + " Toolkit \"ORAINET\" Into \"" + tab +
                          "\""))
        << Errors();
    cv::ClearErrors();
    EXPECT_FALSE(ServerRun("Open Table \"" + tab + "\" As live")) << count;
    const std::vector<unsigned> errors = cvtest::TakeServerErrors();
    EXPECT_NE(std::find(errors.begin(), errors.end(), cv::kMsgSdoRelationalPointCount), errors.end())
        << count << " " << ::testing::PrintToString(errors);
    // A failed open must not leave a half-built table under its name.
    EXPECT_FALSE(cv::FindTable("live"));
    // The first pass also closes the native fixture. The later ones do not need it, as the script
    // is already complete text.
    ServerRun("Close All");
  }
}

}  // namespace oracle_relational_objects_test
}  // namespace
