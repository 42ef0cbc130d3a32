// Server geometries: objects as well-known text and binary and back. The grouping of a
// region's rings into polygons is checked against what an independent reader made of the
// fixture tables (expected/*.csv), and against PostGIS itself, which must find every
// geometry we send valid and answer it back as we sent it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "servers/server_layer.h"
#include "foundation/message_ids.h"
#include "server_test_support.h"
#include "servers/spatial/object_blob.h"
#include "servers/spatial/server_geometry.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace spatial_server_geometry_test {

using Rings = std::vector<std::vector<cv::IntPoint>>;

cv::CoordSys Plane() {
  cv::CoordSys cs{};
  cv::SetUnitNonEarthCoordSys(&cs);
  return cs;
}

// Region rings are given open: the insertion closes them.
cv::ObjectHandle MakePoly(int type, const Rings &rings, const std::vector<int> &holes = {}) {
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *r = nullptr;
  EXPECT_TRUE(cv::NewObject(&h, &r, type, 0));
  for (std::size_t i = 0; i < rings.size(); ++i) {
    std::int32_t index = 0;
    EXPECT_TRUE(cv::AddObjectSection(r, 0, &index));
  }
  for (std::size_t i = 0; i < rings.size(); ++i)
    EXPECT_TRUE(cv::InsertObjectNodes(r, static_cast<int>(i), 0, rings[i].data(),
                                      static_cast<int>(rings[i].size()), nullptr, nullptr));
  if (!holes.empty()) {
    cv::ObjectSection *sec = cv::LockObjectSections(r, 0);
    for (std::size_t i = 0; i < holes.size(); ++i) sec[i].holeCount = holes[i];
    cv::UnlockObjectSections(r, 0);
  }
  cv::RecomputeObjectMBR(r);
  return h;
}

std::string Wkt(const cv::ObjectRecord *o, const cv::CoordSys &cs) {
  std::string out;
  EXPECT_EQ(cv::ObjectToWkt(o, &cs, &out), 1);
  return out;
}

std::vector<int> HolesOf(const cv::ObjectRecord *r) {
  std::vector<int> out;
  cv::ObjectRecord *m = const_cast<cv::ObjectRecord *>(r);
  const cv::ObjectSection *sec = cv::LockObjectSections(m, 0);
  for (int s = 0; s < r->u.poly.sectionCount; ++s) out.push_back(sec[s].holeCount);
  cv::UnlockObjectSections(m, 0);
  return out;
}

const std::vector<cv::IntPoint> kOuter = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
const std::vector<cv::IntPoint> kHole = {{20, 20}, {40, 20}, {40, 40}};
const std::vector<cv::IntPoint> kSliver = {{50, 50}, {60, 50}};  // too few nodes for a ring
const std::vector<cv::IntPoint> kOther = {{200, 0}, {300, 0}, {300, 100}};

// A ring left out keeps its place in the grouping: the holes after it stay holes of their
// own ring, the ring after them is a polygon of its own, and the holes of a left-out outer
// ring go with it.
TEST(SpatialServerGeometry, RingsLeftOutKeepTheHoleGrouping) {
  const cv::CoordSys cs = Plane();
  struct Case {
    const char *name;
    Rings rings;
    std::vector<int> holes;
    const char *wkt;
  } const cases[] = {
      {"hole left out", {kOuter, kSliver, kHole, kOther}, {2, 0, 0, 0},
       "MULTIPOLYGON(((0 0,100 0,100 100,0 100,0 0),(20 20,40 20,40 40,20 20)),"
       "((200 0,300 0,300 100,200 0)))"},
      {"outer ring left out", {kSliver, kHole, kOther}, {1, 0, 0},
       "POLYGON((200 0,300 0,300 100,200 0))"},
      {"grouped as stored", {kOuter, kHole, kOther}, {1, 0, 0},
       "MULTIPOLYGON(((0 0,100 0,100 100,0 100,0 0),(20 20,40 20,40 40,20 20)),"
       "((200 0,300 0,300 100,200 0)))"},
      {"no hole counts: found by nesting", {kHole, kOther, kOuter}, {0, 0, 0},
       "MULTIPOLYGON(((0 0,100 0,100 100,0 100,0 0),(20 20,40 20,40 40,20 20)),"
       "((200 0,300 0,300 100,200 0)))"},
  };
  for (const Case &c : cases) {
    cv::ObjectHandle h = MakePoly(cv::kObjRegion, c.rings, c.holes);
    EXPECT_EQ(Wkt(h, cs), c.wkt) << c.name;
    cv::FreeObject(&h);
  }
}

TEST(SpatialServerGeometry, EveryKindOfObjectAsText) {
  const cv::CoordSys cs = Plane();
  cv::ObjectHandle point = nullptr, line = nullptr, rect = nullptr, mp = nullptr, coll = nullptr, text = nullptr;
  cv::ObjectRecord *r = nullptr;
  ASSERT_TRUE(cv::NewObject(&point, &r, cv::kObjPoint, 0));
  cv::IntPoint p{3, -4};
  cv::SetPointObject(r, &p, &cv::GetCurrentStyles()->symbol);
  ASSERT_TRUE(cv::NewObject(&line, &r, cv::kObjLine, 0));
  r->u.line = cv::LineTail{0, 0, 5, 5};
  ASSERT_TRUE(cv::NewObject(&rect, &r, cv::kObjRoundrect, 0));
  r->mbr = cv::IntRect{1, 2, 3, 4};
  ASSERT_TRUE(cv::NewObject(&mp, &r, cv::kObjMultipoint, 0));
  const cv::IntPoint pts[2] = {{1, 1}, {2, 3}};
  cv::AppendMultipointNodes(r, 2, pts, nullptr, nullptr);
  cv::ObjectHandle polyline = MakePoly(cv::kObjPolyline, {{{0, 0}, {1, 1}, {1, 1}, {2, 0}}, {{9, 9}, {8, 8}}});
  cv::ObjectHandle region = MakePoly(cv::kObjRegion, {kOuter, kHole}, {1, 0});
  ASSERT_TRUE(cv::NewObject(&coll, &r, cv::kObjCollection, 0));
  cv::AddToCollection(r, region, 0);
  cv::AddToCollection(r, mp, 0);
  struct Case {
    cv::ObjectHandle object;
    const char *wkt;
  } const cases[] = {
      {point, "POINT(3 -4)"},
      {line, "LINESTRING(0 0,5 5)"},
      {rect, "POLYGON((1 2,3 2,3 4,1 4,1 2))"},
      {mp, "MULTIPOINT((1 1),(2 3))"},
      // The repeated node goes.
      {polyline, "MULTILINESTRING((0 0,1 1,2 0),(9 9,8 8))"},
      {coll, "GEOMETRYCOLLECTION(POLYGON((0 0,100 0,100 100,0 100,0 0),(20 20,40 20,40 40,20 20)),"
             "MULTIPOINT((1 1),(2 3)))"},
  };
  for (const Case &c : cases) EXPECT_EQ(Wkt(c.object, cs), c.wkt);
  // Texts have no form in a server geometry.
  ASSERT_TRUE(cv::NewObject(&text, &r, cv::kObjText, 0));
  std::string out;
  cv::ClearErrors();
  EXPECT_EQ(cv::ObjectToWkt(text, &cs, &out), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgGeometryNoForm));
  cv::ClearErrors();
  for (cv::ObjectHandle *o : {&point, &line, &rect, &mp, &coll, &text, &polyline, &region}) cv::FreeObject(o);
}

TEST(SpatialServerGeometry, TextsAndBinaryValuesBecomeObjects) {
  const cv::CoordSys cs = Plane();
  struct Case {
    const char *text;
    int type;
    std::vector<int> holes;  // regions: hole counts of the sections
    const char *back;        // the object written back as text
  } const cases[] = {
      {"POINT(1 2)", cv::kObjPoint, {}, "POINT(1 2)"},
      {"MULTIPOINT(1 2)", cv::kObjPoint, {}, "POINT(1 2)"},
      {"MULTIPOINT((1 2),(3 4))", cv::kObjMultipoint, {}, "MULTIPOINT((1 2),(3 4))"},
      {"LINESTRING(0 0,3 4)", cv::kObjPolyline, {}, "LINESTRING(0 0,3 4)"},
      {"POLYGON((0 0,10 0,10 10,0 0),(2 1,8 1,8 7,2 1))", cv::kObjRegion, {1, 0},
       "POLYGON((0 0,10 0,10 10,0 0),(2 1,8 1,8 7,2 1))"},
      // A ring that keeps fewer than three nodes is removed with its holes.
      {"MULTIPOLYGON(((0 0,0 0,5 5,0 0),(1 1,2 1,2 2,1 1)),((20 20,30 20,30 30,20 20)))", cv::kObjRegion, {0},
       "POLYGON((20 20,30 20,30 30,20 20))"},
      {"GEOMETRYCOLLECTION(POINT(1 2),POLYGON((0 0,10 0,10 10,0 0)))", cv::kObjCollection, {},
       "GEOMETRYCOLLECTION(POLYGON((0 0,10 0,10 10,0 0)),MULTIPOINT((1 2)))"},
      {"SRID=4326;POINT Z (1 2 3)", cv::kObjPoint, {}, "POINT(1 2)"},
      {"GEOMETRYCOLLECTION EMPTY", cv::kObjNone, {}, "GEOMETRYCOLLECTION EMPTY"},
  };
  for (const Case &c : cases) {
    cv::ObjectHandle o = nullptr;
    ASSERT_EQ(cv::ParseGeometryText(c.text, &cs, nullptr, &o), 1) << c.text;
    ASSERT_TRUE(o);
    EXPECT_EQ(o->type, c.type) << c.text;
    if (c.type == cv::kObjRegion) {
      EXPECT_EQ(HolesOf(o), c.holes) << c.text;
    }
    EXPECT_EQ(Wkt(o, cs), c.back) << c.text;
    // The binary form carries the same, with and without an SRID.
    for (int srid : {0, 4269}) {
      std::vector<std::uint8_t> wkb;
      ASSERT_EQ(cv::ObjectToWkb(o, &cs, srid, &wkb), 1);
      cv::ObjectHandle back = nullptr;
      ASSERT_EQ(cv::HexWkbToObject(cv::BytesToHex(wkb).c_str(), &cs, nullptr, &back, 0), 1) << c.text;
      EXPECT_EQ(Wkt(back, cs), c.back) << c.text << " srid " << srid;
      cv::FreeObject(&back);
    }
    cv::FreeObject(&o);
  }
  // With the spike flag a ring read as P, Q, P, R keeps P, R ... and is then too small.
  cv::ObjectHandle spiky = nullptr;
  std::vector<std::uint8_t> wkb;
  // P, Q, P, R and the closing P, as a server may send a ring.
  const double ring[5][2] = {{0, 0}, {10, 0}, {0, 0}, {10, 10}, {0, 0}};
  wkb = {1, 3, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};
  for (const auto &xy : ring)
    for (double v : xy) {
      std::uint8_t b[8];
      std::memcpy(b, &v, 8);  // the test machine is little-endian, as the value says
      wkb.insert(wkb.end(), b, b + 8);
    }
  ASSERT_EQ(cv::WkbToObject(wkb.data(), wkb.size(), &cs, nullptr, &spiky, 1), 1);
  EXPECT_EQ(spiky->type, cv::kObjNone);
  cv::FreeObject(&spiky);
  ASSERT_EQ(cv::WkbToObject(wkb.data(), wkb.size(), &cs, nullptr, &spiky, 0), 1);
  EXPECT_EQ(spiky->type, cv::kObjRegion);
  cv::FreeObject(&spiky);
}

TEST(SpatialServerGeometry, DamagedValuesAreRefused) {
  const cv::CoordSys cs = Plane();
  struct Case {
    const char *name;
    const char *hex;
    unsigned message;
  } const cases[] = {
      {"cut short", "0101000000000000000000F03F", cv::kMsgGeometryDamaged},
      {"a count far past the end", "010200000000FFFFFF000000000000F03F", cv::kMsgGeometryDamaged},
      {"a collection of more parts than bytes", "0107000000FFFFFF7F0101000000", cv::kMsgGeometryDamaged},
      {"an unknown type", "0109000000", cv::kMsgGeometryKind},
      {"a multipolygon of a point", "010600000001000000010100000000000000000000000000000000000000",
       cv::kMsgGeometryDamaged},
      {"not hexadecimal", "01G1", cv::kMsgGeometryHex},
  };
  for (const Case &c : cases) {
    cv::ObjectHandle o = nullptr;
    cv::ClearErrors();
    EXPECT_EQ(cv::HexWkbToObject(c.hex, &cs, nullptr, &o, 0), 0) << c.name;
    EXPECT_EQ(o, nullptr);
    EXPECT_TRUE(cv::HasError(c.message)) << c.name;
  }
  // Collections nested without end are refused, not followed.
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "010700000001000000";
  deep += "0101000000000000000000F03F000000000000F03F";
  cv::ObjectHandle o = nullptr;
  cv::ClearErrors();
  EXPECT_EQ(cv::HexWkbToObject(deep.c_str(), &cs, nullptr, &o, 0), 0);
  cv::ClearErrors();
}

TEST(SpatialServerGeometry, GeometryTextToObjectBlobChecksEveryStep) {
  const cv::CoordSys cs = Plane();
  std::vector<std::uint8_t> blob{9, 9};
  // An empty text leaves the blob as it was and succeeds.
  EXPECT_EQ(cv::ParseGeometryToObjectBlob("", &cs, &blob), 1);
  EXPECT_EQ(blob, (std::vector<std::uint8_t>{9, 9}));
  // A text that is no geometry fails and leaves the blob.
  cv::ClearErrors();
  EXPECT_EQ(cv::ParseGeometryToObjectBlob("POLYGON((0 0,1 1", &cs, &blob), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgGeometryText));
  EXPECT_EQ(blob, (std::vector<std::uint8_t>{9, 9}));
  cv::ClearErrors();
  ASSERT_EQ(cv::ParseGeometryToObjectBlob("POLYGON((0 0,10 0,10 10,0 0))", &cs, &blob), 1);
  cv::ObjectHandle o = nullptr;
  ASSERT_EQ(cv::BlobToObject(blob.data(), blob.size(), nullptr, &cs, &o, 1), 1);
  EXPECT_EQ(Wkt(o, cs), "POLYGON((0 0,10 0,10 10,0 0))");
  cv::FreeObject(&o);
}

// ---- Against the fixtures' independent reader ---------------------------------------------

// The ring count of each polygon of a WKT text, sorted.
std::vector<int> PolygonShape(const std::string &wkt) {
  std::vector<int> out;
  const bool multi = wkt.rfind("MULTIPOLYGON", 0) == 0;
  const int polygonDepth = multi ? 2 : 1;
  int depth = 0, rings = 0;
  for (char c : wkt) {
    if (c == '(') {
      ++depth;
      if (depth == polygonDepth) rings = 0;
      if (depth == polygonDepth + 1) ++rings;
    } else if (c == ')') {
      if (depth == polygonDepth) out.push_back(rings);
      --depth;
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The rings of a WKT text without consecutive repeated coordinates (we write none).
std::vector<std::vector<cv::DblPoint>> DistinctRings(const std::string &wkt) {
  auto rings = cvtest::WktRings(wkt);
  for (auto &ring : rings) {
    std::vector<cv::DblPoint> kept;
    for (const auto &p : ring)
      if (kept.empty() || kept.back().x != p.x || kept.back().y != p.y) kept.push_back(p);
    ring = kept;
  }
  return rings;
}

bool RingsMatch(const std::vector<cv::DblPoint> &a, const std::vector<cv::DblPoint> &b, double tol) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i].x - b[i].x) > tol || std::fabs(a[i].y - b[i].y) > tol) return false;
  return true;
}

struct FixtureCase {
  const char *table;
  const char *expected;
};

class FixtureGeometry : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureGeometry, PolygonsGroupAsTheIndependentReaderGroupedThem) {
  const FixtureCase c = GetParam();
  const auto csv = cvtest::ReadCsvRows(cvtest::FixturePath(std::string("expected/") + c.expected + ".csv"));
  ASSERT_GT(csv.size(), 1u);
  ASSERT_TRUE(cvtest::ServerRun("Open Table \"" + cvtest::FixturePath(std::string(c.table) + ".tab") +
                                "\" As geomfix"));
  cv::TableRecord *t = cv::FindTable("geomfix");
  ASSERT_TRUE(t);
  cv::CoordSys cs{};
  ASSERT_TRUE(cv::GetTableCoordSys(t, &cs));
  cv::RowCursor cursor;
  ASSERT_TRUE(cv::RowCursorOpen(&cursor, t));
  const std::int32_t rows = cv::GetTableRowCount(t);
  ASSERT_EQ(rows + 1, static_cast<std::int32_t>(csv.size()));
  const double tol = 1.0 / std::fabs(cs.scaleX) + 1.5e-6 + 1e-9 * std::fabs(cs.dispX / cs.scaleX);
  int mismatches = 0, withHoles = 0;
  for (std::int32_t row = 1; row <= rows; ++row) {
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    ASSERT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
    ASSERT_EQ(cv::RowCursorReadRow(&cursor, static_cast<std::uint32_t>(cv::RowNumberToRowId(t, row)), 1, o), 1);
    std::string wkt;
    ASSERT_EQ(cv::ObjectToWkt(o, &cs, &wkt), 1) << "row " << row;
    const std::string &theirs = csv[static_cast<std::size_t>(row)][0];
    auto want = PolygonShape(theirs);
    const auto got = PolygonShape(wkt);
    // A polygon whose ring has fewer than four distinct coordinates encloses nothing: we
    // leave it out where the reference keeps it.
    auto theirRings = DistinctRings(theirs);
    for (auto it = theirRings.begin(); it != theirRings.end();) {
      if (it->size() >= 4) {
        ++it;
        continue;
      }
      it = theirRings.erase(it);
      auto one = std::find(want.begin(), want.end(), 1);
      if (one != want.end()) want.erase(one);
    }
    for (int rings : want) withHoles += rings > 1;
    if (got != want && ++mismatches < 5) ADD_FAILURE() << "row " << row << ": " << wkt.substr(0, 120);
    // The same rings, coordinates within the rounding of the reference.
    const auto ourRings = cvtest::WktRings(wkt);
    EXPECT_EQ(ourRings.size(), theirRings.size()) << "row " << row;
    std::vector<bool> used(ourRings.size(), false);
    for (const auto &w : theirRings) {
      bool found = false;
      for (std::size_t i = 0; i < ourRings.size() && !found; ++i)
        if (!used[i] && RingsMatch(ourRings[i], w, tol)) used[i] = found = true;
      if (!found && ++mismatches < 5) ADD_FAILURE() << "row " << row << ": a ring of " << w.size() << " nodes";
    }
    // What we write reads back as the same polygons.
    std::vector<std::uint8_t> wkb;
    ASSERT_EQ(cv::ObjectToWkb(o, &cs, 4326, &wkb), 1);
    cv::ObjectHandle back = nullptr;
    ASSERT_EQ(cv::WkbToObject(wkb.data(), wkb.size(), &cs, nullptr, &back, 0), 1);
    std::string again;
    cv::ObjectToWkt(back, &cs, &again);
    EXPECT_EQ(PolygonShape(again), got) << "row " << row;
    cv::FreeObject(&back);
    cv::FreeObject(&h);
  }
  cv::RowCursorClose(&cursor);
  EXPECT_EQ(mismatches, 0);
  ::testing::Test::RecordProperty("polygons_with_holes", withHoles);
  cvtest::ServerRun("Close Table geomfix");
}

INSTANTIATE_TEST_SUITE_P(SpatialFixtures, FixtureGeometry,
                         ::testing::Values(FixtureCase{"world/countries", "countries"},
                                           FixtureCase{"us/states", "states"},
                                           FixtureCase{"us/counties", "counties"}));

// A polyline's normalisation brings its longest section's record to the front without
// moving the nodes; the parts go in the order of the nodes, the order the user made them.
TEST(SpatialServerGeometry, PolylinePartsKeepTheOrderTheyWereMadeIn) {
  const cv::CoordSys cs = Plane();
  cv::ObjectHandle h = MakePoly(cv::kObjPolyline, {{{5, 5}, {6, 6}}, {{7, 7}, {8, 8}, {9, 7}}});
  cv::NormalizeObject(h, 1);
  EXPECT_EQ(Wkt(h, cs), "MULTILINESTRING((5 5,6 6),(7 7,8 8,9 7))");
  cv::FreeObject(&h);
}

}  // namespace spatial_server_geometry_test
}  // namespace
