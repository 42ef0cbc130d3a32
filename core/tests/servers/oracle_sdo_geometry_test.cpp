// Oracle SDO_GEOMETRY values and objects: reading every element kind (and refusing
// damaged values without reading past their arrays), writing every object kind the form
// has, refusing the ones it has not, and the objects of the fixture tables written and
// read back unchanged. A geometry column is also fetched through the scripted driver.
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
#include "foundation/message_ids.h"
#include "scripted_server_support.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/oracle/sdo_geometry.h"
#include "servers/oracle/sdo_geometry_text.h"
#include "servers/spatial/server_geometry.h"
#include "test_support.h"

namespace {
namespace oracle_sdo_geometry_test {

using Points = std::vector<cv::IntPoint>;

// Under this plane an ordinate and an object's integer coordinate are the same number: the point
// test below reads ordinates 3, 4 and expects x 3, y 4. That lets the tests compare nodes without
// a conversion.
cv::CoordSys Plane() {
  cv::CoordSys cs{};
  cv::SetUnitNonEarthCoordSys(&cs);
  return cs;
}

// A text that does not parse is recorded as a failure with the text itself, but the test goes on
// with whatever v then holds.
cv::SdoValue Value(const std::string &text) {
  cv::SdoValue v;
  EXPECT_TRUE(cv::ParseSdoGeometryText(text, &v)) << text;
  return v;
}

// An empty list is written as NULL, not as an empty array, and the SRID and point fields are NULL
// too. Sdo(2002, "1,2,1", "0,0, 5,5") gives SDO_GEOMETRY(2002, NULL, NULL,
// SDO_ELEM_INFO_ARRAY(1,2,1), SDO_ORDINATE_ARRAY(0,0, 5,5)).
std::string Sdo(int gtype, const std::string &elements, const std::string &ordinates) {
  return "SDO_GEOMETRY(" + std::to_string(gtype) + ", NULL, NULL, " +
         (elements.empty() ? "NULL" : "SDO_ELEM_INFO_ARRAY(" + elements + ")") + ", " +
         (ordinates.empty() ? "NULL" : "SDO_ORDINATE_ARRAY(" + ordinates + ")") + ")";
}

// Sections of a polyline or region, rings without their closing node.
std::vector<Points> Sections(const cv::ObjectRecord *r) {
  // The lock takes a mutable record, hence the cast; nothing is changed through it. The nodes are
  // copied into vectors while the sections are locked, so the result holds no pointer into the
  // object.
  std::vector<Points> out;
  cv::ObjectRecord *m = const_cast<cv::ObjectRecord *>(r);
  const cv::ObjectSection *sec = cv::LockObjectSections(m, 0);
  for (int s = 0; s < r->u.poly.sectionCount; ++s) {
    const cv::IntPoint *n = cv::SectionNodes(r->nodeBlock, &sec[s]);
    Points pts(n, n + sec[s].nodeCount);
    // A square stored with five nodes counts as four. Polylines are left alone: one that ends
    // where it starts keeps its last node, since there it is a real node.
    if (r->type == cv::kObjRegion && pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y)
      pts.pop_back();
    out.push_back(pts);
  }
  cv::UnlockObjectSections(m, 0);
  return out;
}

// With result 0 the type and sectionNodes fields are not looked at. For a line, a collection or an
// object of no type, only the type is compared, so those cases leave sectionNodes empty.
struct ReadCase {
  const char *name;
  std::string text;
  int dims;        // the old form's preset
  int result;      // 1 read, 0 damaged
  int type;        // the object's type when read
  std::vector<int> sectionNodes;  // {-1}: one section of a curve's many nodes
};

// The instantiated tests run under the name Cases/SdoRead, which keeps them apart from the plain
// tests below that also use the name SdoRead.
class SdoRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SdoRead, ReadsWhatItHoldsAndNeverPastItsArrays) {
  const ReadCase &k = GetParam();
  const cv::CoordSys cs = Plane();
  cv::SdoValue v = Value(k.text);
  // The arrays are copied to blocks of exactly their size: a read past them is caught.
  std::vector<std::int32_t> elements(v.elements);
  std::vector<double> ordinates(v.ordinates);
  // Record fills in everything from v, with k.dims as the preset dimension count. Just the two
  // array pointers are then turned to the exact-size copies, which must outlive the call that
  // reads them.
  cv::SdoGeometry record = v.Record(k.dims);
  // The data() of an empty vector need not be null, so an array that was NULL in the text is
  // passed as a null pointer explicitly.
  record.elements = elements.empty() ? nullptr : elements.data();
  record.ordinates = ordinates.empty() ? nullptr : ordinates.data();
  cv::ObjectHandle o = nullptr;
  // Errors left by earlier work would satisfy the HasError check below, so the stack is emptied
  // just before the call.
  cv::ClearErrors();
  ASSERT_EQ(cv::SdoGeometryToObject(&record, nullptr, &cs, &o, nullptr), k.result);
  // A refusal has three signs that must agree: result 0, a handle still null, and the
  // damaged-value message. The test returns here because there is no object to look at or free.
  if (k.result == 0) {
    EXPECT_EQ(o, nullptr);
    EXPECT_TRUE(cv::HasError(cv::kMsgSdoDamaged));
    cv::ClearErrors();
    return;
  }
  ASSERT_TRUE(o);
  EXPECT_EQ(o->type, k.type);
  if (o->type == cv::kObjPolyline || o->type == cv::kObjRegion) {
    std::vector<int> counts;
    for (const Points &s : Sections(o)) counts.push_back(static_cast<int>(s.size()));
    // The exact node count of a curve is not fixed by the case. More than four nodes is enough to
    // show that the curve was broken into steps and not just joined through its given points.
    if (k.sectionNodes == std::vector<int>{-1}) {
      // Curves: one section of as many nodes as the curve resolution gives.
      ASSERT_EQ(counts.size(), 1u);
      EXPECT_GT(counts[0], 4);
    } else {
      EXPECT_EQ(counts, k.sectionNodes);
    }
  } else if (o->type == cv::kObjMultipoint) {
    EXPECT_EQ(std::vector<int>{o->u.multipoint.nodeCount}, k.sectionNodes);
  }
  cv::FreeObject(&o);
}

// Element triplets start with a 1-based position in the ordinates. In Hole the first ring fills 1
// to 10, so the second starts at 11; in ElementInsideAPoint the 4 falls on the y of the second
// point. In CompoundLine the header 1,4,2 announces two parts, and the second starts at 3, sharing
// the point 10,14 with the first. The thousands digit of the type gives the dimensions, so 3002
// has three ordinates a point; the old form's bare 3 has none and relies on the preset.
INSTANTIATE_TEST_SUITE_P(
    Cases, SdoRead,
    ::testing::Values(
        // A ring keeps its last point whether or not the value repeats the first.
        ReadCase{"OpenRing", Sdo(2003, "1,1003,1", "0,0, 10,0, 10,10, 0,10"), 2, 1, cv::kObjRegion, {4}},
        ReadCase{"ClosedRing", Sdo(2003, "1,1003,1", "0,0, 10,0, 10,10, 0,10, 0,0"), 2, 1, cv::kObjRegion, {4}},
        ReadCase{"Rectangle", Sdo(2003, "1,1003,3", "0,0, 10,5"), 2, 1, cv::kObjRegion, {4}},
        ReadCase{"Hole", Sdo(2003, "1,1003,1, 11,2003,1", "0,0,90,0,90,90,0,90,0,0, 10,10,20,10,20,20,10,10"), 2, 1,
                 cv::kObjRegion, {4, 3}},
        ReadCase{"OldFormHole", Sdo(3, "1,3,1, 11,3,1", "0,0,90,0,90,90,0,90,0,0, 10,10,20,10,20,20,10,10"), 2, 1,
                 cv::kObjRegion, {4, 3}},
        ReadCase{"TwoPointsAreALine", Sdo(2002, "1,2,1", "0,0, 5,5"), 2, 1, cv::kObjLine, {}},
        ReadCase{"ThreePointsAPolyline", Sdo(2002, "1,2,1", "0,0, 5,5, 9,0"), 2, 1, cv::kObjPolyline, {3}},
        ReadCase{"ThreeDimensions", Sdo(3002, "1,2,1", "0,0,7, 5,5,7, 9,0,7"), 2, 1, cv::kObjPolyline, {3}},
        ReadCase{"MultiLine", Sdo(2006, "1,2,1, 5,2,1", "0,0, 5,5, 9,0, 9,9"), 2, 1, cv::kObjPolyline, {2, 2}},
        ReadCase{"CompoundLine", Sdo(2002, "1,4,2, 1,2,1, 3,2,2", "10,10, 10,14, 6,10, 14,10"), 2, 1,
                 cv::kObjPolyline, {-1}},
        ReadCase{"MultipointTakesItsCount", Sdo(2005, "1,1,3", "1,1, 2,2, 3,3, 4,4"), 2, 1, cv::kObjMultipoint, {3}},
        ReadCase{"LrsTypeIsNoObject", Sdo(3302, "1,2,1", "0,0,0, 1,1,1"), 2, 1, cv::kObjNone, {}},
        ReadCase{"UnknownTypeIsNoObject", Sdo(2000, "", ""), 2, 1, cv::kObjNone, {}},
        ReadCase{"CollectionPassesOverOtherKinds", Sdo(2004, "1,1,1, 3,6,1, 5,2,1", "1,1, 2,2, 5,5, 9,9"), 2, 1,
                 cv::kObjCollection, {}},
        // Damaged values: refused, never read past.
        ReadCase{"DimensionZero", Sdo(10, "1,2,1", "0,0, 1,1"), 2, 0, 0, {}},
        ReadCase{"OldFormWithoutDimensions", Sdo(2, "1,2,1", "0,0, 1,1"), 0, 0, 0, {}},
        ReadCase{"MultipointAnnouncingMore", Sdo(2005, "1,1,5", "1,1, 2,2, 3,3"), 2, 0, 0, {}},
        ReadCase{"ElementPastTheOrdinates", Sdo(2003, "1,1003,1, 99,2003,1", "0,0, 10,0, 10,10, 0,0"), 2, 0, 0, {}},
        ReadCase{"ElementInsideAPoint", Sdo(2006, "1,2,1, 4,2,1", "0,0, 1,1, 2,2, 3,3"), 2, 0, 0, {}},
        ReadCase{"ElementsNotTriplets", Sdo(2002, "1,2", "0,0, 1,1"), 2, 0, 0, {}},
        ReadCase{"CompoundAnnouncingMore", Sdo(2002, "1,4,3, 1,2,1", "0,0, 1,1, 2,2"), 2, 0, 0, {}},
        ReadCase{"ArcOfTwoPoints", Sdo(2002, "1,2,2", "0,0, 1,1"), 2, 0, 0, {}},
        ReadCase{"UnknownInterpretation", Sdo(2002, "1,2,7", "0,0, 1,1"), 2, 0, 0, {}},
        ReadCase{"PointWithoutCoordinates", Sdo(2001, "", ""), 2, 0, 0, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The first value carries both forms with different coordinates, so the result shows which one was
// used: 3, 4 from the ordinates, not 7, 8. The second has NULL arrays, and then the point field
// counts.
TEST(SdoRead, PointsTakeTheirOrdinatesBeforeTheirPointField) {
  const cv::CoordSys cs = Plane();
  cv::SdoValue v = Value("SDO_GEOMETRY(2001, 8307, SDO_POINT_TYPE(7, 8, NULL), SDO_ELEM_INFO_ARRAY(1,1,1), "
                         "SDO_ORDINATE_ARRAY(3, 4))");
  cv::SdoGeometry record = v.Record();
  cv::ObjectHandle o = nullptr;
  // Starts at 1 so that the 0 expected below proves the call stored it: 2001 is a four-digit type
  // and thus not the old form.
  int oldForm = 1;
  ASSERT_EQ(cv::SdoGeometryToObject(&record, nullptr, &cs, &o, &oldForm), 1);
  EXPECT_EQ(oldForm, 0);
  ASSERT_EQ(o->type, cv::kObjPoint);
  EXPECT_EQ(o->u.point.x, 3);
  EXPECT_EQ(o->u.point.y, 4);
  cv::FreeObject(&o);
  v = Value("SDO_GEOMETRY(2001, 8307, SDO_POINT_TYPE(7, 8, NULL), NULL, NULL)");
  // The record was taken from the former contents of v, so it has to be taken again once v is
  // assigned a new value.
  record = v.Record();
  ASSERT_EQ(cv::SdoGeometryToObject(&record, nullptr, &cs, &o, nullptr), 1);
  EXPECT_EQ(o->u.point.x, 7);
  EXPECT_EQ(o->u.point.y, 8);
  cv::FreeObject(&o);
}

TEST(SdoRead, CurvesBecomeNodesOnTheirCircle) {
  cv::CoordSys cs{};
  cv::SetUnitNonEarthCoordSys(&cs);
  // A finer grid: the nodes of a small circle are not all on one integer.
  ASSERT_TRUE(cv::CoordSysFromClauseText(&cs, "CoordSys NonEarth Units \"m\" Bounds (-100, -100) (100, 100)", 1));
  // Both centres can be checked by hand: 0,0, 1,1 and 2,0 lie at distance 1 from 1,0, and 8,7,
  // 10,9 and 8,11 lie at distance 2 from 8,9.
  struct Case {
    const char *name;
    std::string text;
    cv::DblPoint centre;
    double radius;
  } const cases[] = {
      // Clockwise through (1, 1): the nodes still run from (0, 0) to (2, 0).
      {"Arc", Sdo(2002, "1,2,2", "0,0, 1,1, 2,0"), {1, 0}, 1},
      {"Circle", Sdo(2003, "1,1003,4", "8,7, 10,9, 8,11"), {8, 9}, 2},
  };
  for (const Case &c : cases) {
    cv::SdoValue v = Value(c.text);
    cv::SdoGeometry record = v.Record();
    cv::ObjectHandle o = nullptr;
    ASSERT_EQ(cv::SdoGeometryToObject(&record, nullptr, &cs, &o, nullptr), 1) << c.name;
    const auto rings = cvtest::ObjectRings(o, &cs);
    ASSERT_EQ(rings.size(), 1u) << c.name;
    // Three given points would also lie on the circle, so the distance check alone proves little.
    // More than eight nodes shows that points were computed between them.
    EXPECT_GT(rings[0].size(), 8u) << c.name;
    for (const cv::DblPoint &p : rings[0])
      EXPECT_NEAR(std::hypot(p.x - c.centre.x, p.y - c.centre.y), c.radius, 1e-5) << c.name;
    // The end nodes fix the direction of the arc, which the distance check cannot see: reversed
    // nodes would lie on the same circle.
    if (std::string(c.name) == "Arc") {
      EXPECT_NEAR(rings[0].front().x, 0, 1e-6);
      EXPECT_NEAR(rings[0].back().x, 2, 1e-6);
      // The lower half of the circle joins the same ends, but its highest node would be at 0. A
      // top near 1 shows that the upper half was taken; the wider tolerance allows for nodes that
      // straddle the very top.
      double top = -1;
      for (const cv::DblPoint &p : rings[0]) top = std::max(top, p.y);
      EXPECT_NEAR(top, 1, 1e-3) << "the arc passes through its middle point";
    }
    cv::FreeObject(&o);
  }
}

// ---- Writing ------------------------------------------------------------------------------------

cv::ObjectHandle MakePoly(int type, const std::vector<Points> &rings, const std::vector<int> &holes = {}) {
  // Builds a polyline or region with one section for each point list and hands the handle to the
  // caller, who frees it. Failed steps are recorded as test failures but do not stop the building.
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *r = nullptr;
  EXPECT_TRUE(cv::NewObject(&h, &r, type, 0));
  for (std::size_t i = 0; i < rings.size(); ++i) {
    std::int32_t index = 0;
    EXPECT_TRUE(cv::AddObjectSection(r, 0, &index));
  }
  // The nodes are put in by section number, which relies on the sections being numbered in the
  // order they were added above.
  for (std::size_t i = 0; i < rings.size(); ++i)
    EXPECT_TRUE(cv::InsertObjectNodes(r, static_cast<int>(i), 0, rings[i].data(), static_cast<int>(rings[i].size()),
                                      nullptr, nullptr));
  // A hole count says how many of the sections right after an exterior are its holes. {1, 0} makes
  // the second ring a hole of the first, {0, 0} makes two separate polygons; with no list the
  // counts stay as the sections were created.
  if (!holes.empty()) {
    cv::ObjectSection *sec = cv::LockObjectSections(r, 0);
    for (std::size_t i = 0; i < holes.size(); ++i) sec[i].holeCount = holes[i];
    cv::UnlockObjectSections(r, 0);
  }
  // Comes last because the bounding rectangle depends on the nodes, which were not there when the
  // object was made.
  cv::RecomputeObjectMBR(r);
  return h;
}

const Points kSquare = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};   // clockwise
const Points kHole = {{20, 20}, {40, 20}, {40, 40}};                  // counter-clockwise
// Already counter-clockwise and clear of kSquare, so as a second exterior it must be written in
// its own node order, while kSquare beside it is turned.
const Points kOther = {{200, 0}, {300, 0}, {300, 100}};

// Writes with SRID 8307 and returns the text, so a whole value can be compared at once. A failed
// write is recorded here and the text of whatever v holds is still returned.
std::string Written(const cv::ObjectRecord *o, bool oldForm) {
  const cv::CoordSys cs = Plane();
  cv::SdoValue v;
  EXPECT_EQ(cv::ObjectToSdoGeometry(o, &cs, oldForm, 8307, &v), 1);
  return cv::FormatSdoGeometryText(v);
}

TEST(SdoWrite, EveryKindWithAFormIsLaidOutAsOracleReadsIt) {
  cv::ObjectHandle point = nullptr, line = nullptr, mp = nullptr, coll = nullptr;
  cv::ObjectRecord *r = nullptr;
  ASSERT_TRUE(cv::NewObject(&point, &r, cv::kObjPoint, 0));
  cv::IntPoint p{3, -4};
  cv::SetPointObject(r, &p, &cv::GetCurrentStyles()->symbol);
  ASSERT_TRUE(cv::NewObject(&line, &r, cv::kObjLine, 0));
  r->u.line = cv::LineTail{0, 0, 5, 5};
  ASSERT_TRUE(cv::NewObject(&mp, &r, cv::kObjMultipoint, 0));
  const cv::IntPoint pts[3] = {{1, 1}, {2, 3}, {4, 5}};
  cv::AppendMultipointNodes(r, 3, pts, nullptr, nullptr);
  cv::ObjectHandle polyline = MakePoly(cv::kObjPolyline, {{{0, 0}, {1, 1}, {2, 0}}, {{9, 9}, {8, 8}}});
  cv::ObjectHandle single = MakePoly(cv::kObjPolyline, {{{0, 0}, {1, 1}, {2, 0}}});
  cv::ObjectHandle square = MakePoly(cv::kObjRegion, {kSquare});
  cv::ObjectHandle holed = MakePoly(cv::kObjRegion, {kSquare, kHole}, {1, 0});
  cv::ObjectHandle two = MakePoly(cv::kObjRegion, {kSquare, kOther}, {0, 0});
  // The region goes in first and the multipoint last, yet the expected text has points, then
  // lines, then regions. Three points fill ordinates 1 to 6 and the polyline 7 to 12, which gives
  // the starts 1, 7 and 13.
  ASSERT_TRUE(cv::NewObject(&coll, &r, cv::kObjCollection, 0));
  cv::AddToCollection(r, square, 0);
  cv::AddToCollection(r, single, 0);
  cv::AddToCollection(r, mp, 0);
  // kSquare turned round but still starting at its first node, with that node repeated at the end.
  // These are ten ordinates, so a ring written after it starts at 11.
  const std::string kSquareCcw = "0, 0, 100, 0, 100, 100, 0, 100, 0, 0";
  struct Case {
    const char *name;
    cv::ObjectHandle object;
    bool oldForm;
    std::string expected;
  } const cases[] = {
      {"Point", point, false, "MDSYS.SDO_GEOMETRY(2001, 8307, MDSYS.SDO_POINT_TYPE(3, -4, NULL), NULL, NULL)"},
      {"Line", line, false,
       "MDSYS.SDO_GEOMETRY(2002, 8307, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 2, 1), MDSYS.SDO_ORDINATE_ARRAY(0, 0, 5, 5))"},
      {"Polyline", polyline, false,
       "MDSYS.SDO_GEOMETRY(2006, 8307, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 2, 1, 7, 2, 1), "
       "MDSYS.SDO_ORDINATE_ARRAY(0, 0, 1, 1, 2, 0, 9, 9, 8, 8))"},
      {"Multipoint", mp, false,
       "MDSYS.SDO_GEOMETRY(2005, 8307, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 1, 3), "
       "MDSYS.SDO_ORDINATE_ARRAY(1, 1, 2, 3, 4, 5))"},
      // Rings closed, the exterior turned counter-clockwise.
      {"Region", square, false,
       "MDSYS.SDO_GEOMETRY(2003, 8307, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 1003, 1), MDSYS.SDO_ORDINATE_ARRAY(" +
           kSquareCcw + "))"},
      // One polygon with a hole is a polygon; the hole runs clockwise.
      {"RegionWithHole", holed, false,
       "MDSYS.SDO_GEOMETRY(2003, 8307, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 1003, 1, 11, 2003, 1), "
       "MDSYS.SDO_ORDINATE_ARRAY(" + kSquareCcw + ", 20, 20, 40, 40, 40, 20, 20, 20))"},
      {"TwoPolygons", two, false,
       "MDSYS.SDO_GEOMETRY(2007, 8307, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 1003, 1, 11, 1003, 1), "
       "MDSYS.SDO_ORDINATE_ARRAY(" + kSquareCcw + ", 200, 0, 300, 0, 300, 100, 200, 0))"},
      // The old form keeps the rings as they stand.
      {"OldForm", holed, true,
       "MDSYS.SDO_GEOMETRY(3, 8307, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 3, 1, 11, 3, 1), "
       "MDSYS.SDO_ORDINATE_ARRAY(0, 0, 0, 100, 100, 100, 100, 0, 0, 0, 20, 20, 40, 20, 40, 40, 20, 20))"},
      {"Collection", coll, false,
       "MDSYS.SDO_GEOMETRY(2004, 8307, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 1, 3, 7, 2, 1, 13, 1003, 1), "
       "MDSYS.SDO_ORDINATE_ARRAY(1, 1, 2, 3, 4, 5, 0, 0, 1, 1, 2, 0, " + kSquareCcw + "))"},
  };
  for (const Case &c : cases) EXPECT_EQ(Written(c.object, c.oldForm), c.expected) << c.name;
  // The members of the collection are freed here beside the collection itself, so the test relies
  // on AddToCollection leaving them with their owner.
  for (cv::ObjectHandle h : {point, line, mp, polyline, single, square, holed, two, coll}) cv::FreeObject(&h);
}

// v starts with a complete polygon, as when one value is reused from row to row. A refusal must
// empty it as well as return 0; otherwise the earlier row's shape could be stored for this object.
TEST(SdoWrite, KindsWithoutAFormFailInsteadOfWritingStaleTypes) {
  const cv::CoordSys cs = Plane();
  for (int type : {cv::kObjArc, cv::kObjRect, cv::kObjRoundrect, cv::kObjEllipse, cv::kObjText}) {
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *r = nullptr;
    ASSERT_TRUE(cv::NewObject(&h, &r, type, 0));
    r->mbr = cv::IntRect{0, 0, 10, 10};
    cv::SdoValue v = Value(Sdo(2003, "1,1003,1", "0,0, 1,0, 1,1, 0,0"));  // a value from an earlier row
    cv::ClearErrors();
    EXPECT_EQ(cv::ObjectToSdoGeometry(h, &cs, false, 8307, &v), 0) << type;
    EXPECT_EQ(v.gtype, 0) << type;
    EXPECT_TRUE(v.elements.empty() && v.ordinates.empty()) << type;
    EXPECT_TRUE(cv::HasError(cv::kMsgSdoNoForm)) << type;
    cv::ClearErrors();
    cv::FreeObject(&h);
  }
}

// ---- The fixtures, written and read back ----------------------------------------------------

// The coordinate lists of an object's text, each ring turned to one direction and started
// at its lowest node, so that rings written the other way round compare equal.
std::vector<std::vector<cv::DblPoint>> Canonical(const cv::ObjectRecord *o, const cv::CoordSys &cs) {
  // Going through WKT brings both objects to plain coordinate lists by the same path, whatever
  // their sections and hole counts look like inside.
  std::string wkt, kind;
  EXPECT_EQ(cv::ObjectToWkt(o, &cs, &wkt), 1);
  auto rings = cvtest::WktRings(wkt, &kind);
  // Sections may come back in another order (reading normalizes the object).
  auto byFirstNode = [](const std::vector<cv::DblPoint> &a, const std::vector<cv::DblPoint> &b) {
    // An empty list has no first node to compare, so such pairs are ordered by size, which puts
    // the empty one first. Lists sharing a first node are told apart by their length.
    if (a.empty() || b.empty()) return a.size() < b.size();
    return a[0].x < b[0].x || (a[0].x == b[0].x && (a[0].y < b[0].y || (a[0].y == b[0].y && a.size() < b.size())));
  };
  // For lines and points the direction and the starting node belong to the value, so only the
  // order of the lists is evened out here.
  if (kind.find("POLYGON") == std::string::npos && kind != "GEOMETRYCOLLECTION") {
    std::sort(rings.begin(), rings.end(), byFirstNode);
    return rings;
  }
  for (auto &ring : rings) {
    // Inside a collection the lists of open lines come through here too. They are left as they
    // are, so a reversed line still shows up as a difference.
    if (ring.size() < 4 || ring.front().x != ring.back().x || ring.front().y != ring.back().y) continue;
    // The repeated node must go before the turning, or the rotation would leave it in the middle.
    // kSquare, clockwise, is reversed to 100,0, 100,100, 0,100, 0,0 and then rotated to start at
    // 0,0, followed by 100,0, 100,100 and 0,100.
    ring.pop_back();
    if (!cv::IsRingCounterClockwise(ring.data(), static_cast<std::int32_t>(ring.size())))
      std::reverse(ring.begin(), ring.end());
    auto low = std::min_element(ring.begin(), ring.end(), [](const cv::DblPoint &a, const cv::DblPoint &b) {
      return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    std::rotate(ring.begin(), low, ring.end());
  }
  std::sort(rings.begin(), rings.end(), byFirstNode);
  return rings;
}

// The comparison is exact, with no tolerance, so a node that comes back slightly moved counts as a
// difference. Both lists must already be in canonical order, as they are compared position by
// position.
bool SameRings(const std::vector<std::vector<cv::DblPoint>> &a, const std::vector<std::vector<cv::DblPoint>> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (std::size_t j = 0; j < a[i].size(); ++j)
      if (a[i][j].x != b[i][j].x || a[i][j].y != b[i][j].y) return false;
  }
  return true;
}

// Every kind, the curved ones converted first as a column that takes them would: written,
// read back and compared with what went.
TEST(SdoRoundTrip, EveryKindComesBackAfterItsConversion) {
  const cv::CoordSys cs = Plane();
  std::vector<cv::ObjectHandle> objects;
  cv::ObjectRecord *r = nullptr;
  cv::ObjectHandle h = nullptr;
  ASSERT_TRUE(cv::NewObject(&h, &r, cv::kObjMultipoint, 0));
  const cv::IntPoint pts[3] = {{1, 1}, {2, 3}, {4, 5}};
  cv::AppendMultipointNodes(r, 3, pts, nullptr, nullptr);
  objects.push_back(h);
  objects.push_back(MakePoly(cv::kObjRegion, {kSquare, kHole}, {1, 0}));
  objects.push_back(MakePoly(cv::kObjRegion, {kSquare, kOther}, {0, 0}));
  objects.push_back(MakePoly(cv::kObjPolyline, {{{0, 0}, {1, 1}, {2, 0}}, {{9, 9}, {8, 8}}}));
  ASSERT_TRUE(cv::NewObject(&h, &r, cv::kObjCollection, 0));
  // The positions refer to the pushes above: 1 is the region with a hole, 3 the two-section
  // polyline, 0 the multipoint. The vector keeps these handles and frees them itself at the end.
  cv::AddToCollection(r, objects[1], 0);
  cv::AddToCollection(r, objects[3], 0);
  cv::AddToCollection(r, objects[0], 0);
  objects.push_back(h);
  for (int type : {cv::kObjArc, cv::kObjEllipse, cv::kObjRect, cv::kObjRoundrect}) {
    ASSERT_TRUE(cv::NewObject(&h, &r, type, 0));
    // A new shape has no extent of its own here, so the rectangle must be set before the
    // conversion; the arc also needs its angles and the rectangle of its full ellipse.
    r->mbr = cv::IntRect{0, 0, 4000, 2000};
    if (type == cv::kObjArc) {
      r->u.arc.startAngle = 0;
      r->u.arc.endAngle = 900;
      r->u.arc.ellipseRect = r->mbr;
    }
    cv::ObjectHandle converted = cv::ConvertToPolyObjectDefault(r, type == cv::kObjArc ? 0 : 1);
    ASSERT_TRUE(converted) << type;
    // The converted object stands on its own, so the source shape is freed at once and h is free
    // for the next kind.
    cv::FreeObject(&h);
    objects.push_back(converted);
  }
  for (cv::ObjectHandle o : objects) {
    cv::SdoValue v;
    ASSERT_EQ(cv::ObjectToSdoGeometry(o, &cs, false, -1, &v), 1) << o->type;
    cv::SdoGeometry record = v.Record();
    cv::ObjectHandle back = nullptr;
    ASSERT_EQ(cv::SdoGeometryToObject(&record, nullptr, &cs, &back, nullptr), 1) << o->type;
    // The type is compared as well as the nodes, since the coordinate lists alone would not tell a
    // polyline from a multipoint with the same points.
    EXPECT_EQ(back->type, o->type);
    EXPECT_TRUE(SameRings(Canonical(back, cs), Canonical(o, cs))) << cv::FormatSdoGeometryText(v);
    cv::FreeObject(&back);
  }
  for (cv::ObjectHandle o : objects) cv::FreeObject(&o);
}

class SdoFixtures : public ::testing::TestWithParam<const char *> {};

TEST_P(SdoFixtures, EveryObjectComesBackAsItWent) {
  const std::string table = GetParam();
  // An assertion that fails below returns without closing the table, so one left open by an
  // earlier parameter is closed first. If there is none, the error this raises is cleared.
  cvtest::ServerRun("Close Table sdofix");
  cv::ClearErrors();
  ASSERT_TRUE(cvtest::ServerRun("Open Table \"" + cvtest::FixturePath(table + ".tab") + "\" As sdofix"));
  cv::TableRecord *t = cv::FindTable("sdofix");
  ASSERT_TRUE(t);
  cv::CoordSys cs{};
  ASSERT_TRUE(cv::GetTableCoordSys(t, &cs));
  cv::RowCursor cursor;
  ASSERT_TRUE(cv::RowCursorOpen(&cursor, t));
  const std::int32_t rows = cv::GetTableRowCount(t);
  int compared = 0, refused = 0, mismatches = 0, empty = 0;
  // Row numbers run from 1 to the row count inclusive and are turned into row ids for the cursor.
  for (std::int32_t row = 1; row <= rows; ++row) {
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    // Made as a point just to have a record to read into. The row's own type replaces it, which is
    // why the checks below look at o->type after the read.
    ASSERT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
    const int read = cv::RowCursorReadRow(&cursor, static_cast<std::uint32_t>(cv::RowNumberToRowId(t, row)), 1, o);
    if (read == 0) {  // a row without an object
      ++empty;
      cv::FreeObject(&h);
      continue;
    }
    cv::SdoValue v;
    cv::ClearErrors();
    if (!cv::ObjectToSdoGeometry(o, &cs, false, 8307, &v)) {
      // Only the kinds without a form are refused.
      EXPECT_TRUE(o->type == cv::kObjText || o->type == cv::kObjArc || o->type == cv::kObjEllipse ||
                  o->type == cv::kObjRect || o->type == cv::kObjRoundrect)
          << "row " << row << " type " << o->type;
      ++refused;
      cv::ClearErrors();
      cv::FreeObject(&h);
      continue;
    }
    // Through the text form, as a script or a log holds it.
    cv::SdoValue again = Value(cv::FormatSdoGeometryText(v));
    cv::SdoGeometry record = again.Record();
    cv::ObjectHandle back = nullptr;
    ASSERT_EQ(cv::SdoGeometryToObject(&record, nullptr, &cs, &back, nullptr), 1) << "row " << row;
    EXPECT_EQ(back->type, o->type == cv::kObjLine && v.gtype == 2002 ? static_cast<int>(cv::kObjLine) : o->type) << "row " << row;
    // Each mismatch is counted, but the details are printed for the first four alone, so a fault
    // that hits a whole table does not flood the log. The total is checked after the loop.
    if (!SameRings(Canonical(back, cs), Canonical(o, cs)) && ++mismatches < 5) {
      std::string a, b;
      cv::ObjectToWkt(o, &cs, &a);
      cv::ObjectToWkt(back, &cs, &b);
      ADD_FAILURE() << "row " << row << "\n" << a.substr(0, 400) << "\n" << b.substr(0, 400) << "\n" << cv::FormatSdoGeometryText(v).substr(0, 300);
    }
    ++compared;
    cv::FreeObject(&back);
    cv::FreeObject(&h);
  }
  cv::RowCursorClose(&cursor);
  // Without this a table whose rows were all empty or refused would pass with nothing compared.
  EXPECT_GT(compared, 0);
  EXPECT_LE(empty, 1);
  EXPECT_EQ(mismatches, 0);
  ::testing::Test::RecordProperty("refused", refused);
  cvtest::ServerRun("Close Table sdofix");
}

INSTANTIATE_TEST_SUITE_P(Tables, SdoFixtures,
                         ::testing::Values("shapes/shapes", "world/countries", "world/places", "world/borders",
                                           "us/states"));

// ---- Through the driver --------------------------------------------------------------------------

TEST(SdoColumns, FetchedGeometriesBecomeObjects) {
  // The script answers one exact query text with three rows: a line of three points, a NULL and a
  // two-corner rectangle. The statement executed below has to match the text after "when".
  cvtest::ScriptedServer s(
      "SCRIPTED", "when SELECT ID, GEOLOC FROM ROADS\ncolumns ID integer, GEOLOC sdo\n"
                  "row 1 | MDSYS.SDO_GEOMETRY(2002, 8307, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1,2,1), "
                  "MDSYS.SDO_ORDINATE_ARRAY(0,0, 5,5, 9,0))\n"
                  "row 2 | NULL\n"
                  "row 3 | MDSYS.SDO_GEOMETRY(2003, 8307, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1,1003,3), "
                  "MDSYS.SDO_ORDINATE_ARRAY(0,0, 10,5))\n");
  ASSERT_TRUE(s.connection());
  cv::DbmsConnection *c = s.connection();
  cv::ServerStatement *st = cv::ServerExecute(c, "SELECT ID, GEOLOC FROM ROADS");
  ASSERT_TRUE(st);
  // This call counts columns from 1, while the columns array of the statement is indexed from 0,
  // so column 2 here and columns[1] below are both GEOLOC.
  ASSERT_EQ(cv::ServerColumnType(c, st, 2), cv::kServerTypeSdoGeometry);
  const cv::CoordSys cs = Plane();
  std::vector<int> types;
  while (cv::ServerFetch(c, st, -1) && !cv::IsStatementAtEnd(st)) {
    const cv::ResultColumn &col = st->columns[1];
    // Length -1 marks a NULL. It is noted as -1 in the type list and its data is not touched, as
    // there is no record to copy.
    if (col.length == -1) {
      types.push_back(-1);
      continue;
    }
    cv::SdoGeometry record{};
    // The column data is raw bytes holding an SdoGeometry. The copy takes the record but not the
    // arrays it points to, so the object is built before the next fetch can change them.
    std::memcpy(&record, col.data, sizeof record);
    cv::ObjectHandle o = nullptr;
    ASSERT_EQ(cv::SdoGeometryToObject(&record, nullptr, &cs, &o, nullptr), 1);
    types.push_back(o->type);
    cv::FreeObject(&o);
  }
  // The order matters as much as the kinds: the -1 in the middle shows that a NULL neither ends
  // the loop nor passes on the geometry of the row before it.
  EXPECT_EQ(types, (std::vector<int>{cv::kObjPolyline, -1, cv::kObjRegion}));
  cv::ServerCloseStatement(c, st);
}

}  // namespace oracle_sdo_geometry_test
}  // namespace
