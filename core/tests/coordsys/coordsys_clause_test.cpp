// The CoordSys clause as this layer reads it: the value list into a record, and Set
// CoordSys into the registry of systems in use.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "foundation/message_ids.h"
#include "statement_support.h"
#include "test_support.h"
#include "foundation/units.h"

namespace {

using namespace cv;

unsigned FirstError() {
  ErrorStack *s = GetErrorStack();
  return s->postCount ? s->entries[0].id : 0;
}

std::string FirstArg() {
  ErrorStack *s = GetErrorStack();
  return s->postCount && s->entries[0].arg1Length ? s->text + s->entries[0].arg1Offset : "";
}

class CoordSysClause : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearErrors();
    SetErrorReportMode(2);
  }
  void TearDown() override {
    FreeSessionCoordSysTable();
    ClearErrors();
    SetErrorReportMode(1);
    cvtest::TakeShownMessages();
  }
};

// The clause of the interchange fixture (written by an independent program).
std::string FixtureClause() {
  std::ifstream f(cvtest::FixturePath("interchange/states.cvf"), std::ios::binary);
  std::string line;
  while (std::getline(f, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("CoordSys ", 0) == 0) return line;
  }
  return "";
}

TEST_F(CoordSysClause, FixtureClauseProjectsLikeTheReferenceAlbers) {
  const std::string clause = FixtureClause();
  ASSERT_FALSE(clause.empty());
  ASSERT_EQ(cvtest::RunFresh("Set " + clause), 1) << clause;
  CoordSys cs{};
  ASSERT_EQ(GetCurrentCoordSys(&cs), 1);
  EXPECT_EQ(GetCoordSysProjection(&cs), kProjAlbersConic);
  EXPECT_EQ(CoordSysUnits(&cs), kUnitMeter);
  // NAD 83 (datum 74) lies on GRS 80 (ellipsoid 0) with no shift.
  EXPECT_EQ(cs.params.datum.ellipsoid, 0);
  EXPECT_EQ(cs.params.datum.datumNumber, 74);
  EXPECT_EQ(cs.params.datum.dX, 0);
  // Points of the projection reference table (albers_usa: -96, 23, 29.5, 45.5 on GRS 80).
  struct Case {
    double lon, lat, x, y;
  } cases[] = {
      {-125, 40, -2416146.087336, 2258516.565394},
      {-113.4, 30, -1667705.626136, 922476.042272},
  };
  for (const Case &c : cases) {
    DblPoint geo{c.lon, c.lat}, xy{}, back{};
    ProjectPoints(&geo, &xy, &cs, 1);
    EXPECT_NEAR(xy.x, c.x, 1e-3) << c.lon << " " << c.lat;
    EXPECT_NEAR(xy.y, c.y, 1e-3) << c.lon << " " << c.lat;
    // The inverse iterates: the projection tests allow it 2e-8 degree.
    UnprojectPoints(&xy, &back, &cs, 1);
    EXPECT_NEAR(back.x, c.lon, 2e-8);
    EXPECT_NEAR(back.y, c.lat, 2e-8);
  }
}

TEST_F(CoordSysClause, SetCoordSysMakesTheRecordCurrent) {
  ASSERT_EQ(cvtest::RunFresh("Set CoordSys Earth Projection 1, 104"), 1);
  const int first = GetCurrentCoordSysIndex();
  CoordSys cs{};
  ASSERT_EQ(GetCurrentCoordSys(&cs), 1);
  EXPECT_EQ(GetCoordSysProjection(&cs), kProjLongLat);
  EXPECT_EQ(CoordSysUnits(&cs), kUnitDegree);
  EXPECT_EQ(cs.params.datum.ellipsoid, kWgs84Ellipsoid);

  ASSERT_EQ(cvtest::RunFresh("Set CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0"), 1);
  ASSERT_EQ(GetCurrentCoordSys(&cs), 1);
  EXPECT_EQ(CoordSysUnits(&cs), kUnitMeter);
  EXPECT_NE(GetCurrentCoordSysIndex(), first);

  // The same system again is the same entry; a failing clause changes nothing.
  const int count = CoordSysRegistryCount();
  ASSERT_EQ(cvtest::RunFresh("Set CoordSys Earth Projection 1, 104"), 1);
  EXPECT_EQ(GetCurrentCoordSysIndex(), first);
  EXPECT_EQ(CoordSysRegistryCount(), count);
  EXPECT_EQ(cvtest::RunFresh("Set CoordSys Earth Projection 1, 157"), 0);
  EXPECT_EQ(FirstError(), kMsgInvalidDatum);
  EXPECT_EQ(GetCurrentCoordSysIndex(), first);

  // Out-of-range numbers in the statement are refused with the value as written; the
  // current system stays.
  struct Refused {
    const char *statement;
    unsigned error;
    const char *arg;
  } refused[] = {
      {"Set CoordSys Earth Projection 1e10", kMsgInvalidProjectionType, "10000000000"},
      {"Set CoordSys Earth Projection 65537, 104", kMsgInvalidProjectionType, "65537"},
      {"Set CoordSys Earth Projection 8, 104, 70000, 3, 0, 0.9996, 500000, 0", 646, "70000"},
      {"Set CoordSys Earth Projection 1, 1e12", kMsgInvalidDatum, "1000000000000"},
      // The units of a plane, of a layout and of an affine part are units of length.
      {"Set CoordSys NonEarth Units \"sq m\" Bounds (0, 0) (10, 10)", 646, "sq m"},
      {"Set CoordSys Layout Units \"sq in\"", 646, "sq in"},
      {"Set CoordSys Earth Projection 1, 104 Affine Units \"hectare\", 1, 0, 0, 0, 1, 0", 646, "hectare"},
  };
  for (const Refused &r : refused) {
    EXPECT_EQ(cvtest::RunFresh(r.statement), 0) << r.statement;
    EXPECT_EQ(FirstError(), r.error) << r.statement;
    EXPECT_EQ(FirstArg(), r.arg) << r.statement;
    EXPECT_EQ(GetCurrentCoordSysIndex(), first) << r.statement;
  }
}

// The value-list forms, straight into the builder.
struct ListResult {
  int ok;
  std::int16_t type;
  CoordSysParams params;
  DblRect bounds;
  int hasBounds;
  int used;
};

ListResult Build(const std::vector<double> &numbers, const std::vector<const char *> &texts = {}) {
  ListResult r{};
  std::vector<const char *> t(numbers.size(), nullptr);
  for (std::size_t i = 0; i < texts.size() && i < t.size(); ++i) t[i] = texts[i];
  r.ok = BuildCoordSysFromClause(numbers.data(), t.data(), static_cast<int>(numbers.size()),
                                 &r.type, &r.params, &r.bounds, &r.hasBounds, &r.used);
  return r;
}

TEST_F(CoordSysClause, CustomDatumsAndListedParts) {
  // 999: ellipsoid and three shifts.
  ListResult r = Build({1, 999, 4, -87, -98, -121});
  ASSERT_EQ(r.ok, 1);
  EXPECT_EQ(r.type, kProjLongLat);
  EXPECT_EQ(r.params.datum.ellipsoid, 4);
  EXPECT_EQ(r.params.datum.dZ, -121);
  EXPECT_EQ(r.params.longLatQuadrant, 2);
  EXPECT_EQ(r.used, 7);

  // 9999 with a unit given by number, then Transverse Mercator's five parameters.
  r = Build({8, 9999, 0, 1, 2, 3, 0.1, 0.2, 0.3, 1.5, 7, 7, -75, 0, 0.9996, 500000, 0});
  ASSERT_EQ(r.ok, 1);
  EXPECT_EQ(r.params.datum.primeMeridian, 7);
  EXPECT_EQ(r.params.datum.rY, 0.2);
  EXPECT_EQ(r.params.datum.scale, 1.5);
  EXPECT_EQ(r.params.units, kUnitMeter);
  EXPECT_EQ(r.params.proj[0], -75);
  EXPECT_EQ(r.params.proj[3], 500000);
  EXPECT_EQ(r.used, 18);

  // 1000 + 2000 + 1: an affine part and bounds listed after the datum.
  r = Build({3001, 104, 0, 2, 0, 10, 0, 2, 20, 5, 6, -5, -6},
            {nullptr, nullptr, "m"});
  ASSERT_EQ(r.ok, 1);
  EXPECT_EQ(r.type, kProjLongLat);
  EXPECT_EQ(r.params.affineFlags & 1, 1u);
  EXPECT_EQ(r.params.affineUnits, kUnitMeter);
  EXPECT_EQ(r.params.affine[2], 10);
  EXPECT_EQ(r.params.inverseAffine[0], 0.5);
  EXPECT_EQ(r.hasBounds, 1);
  EXPECT_EQ(r.bounds.x1, -5);
  EXPECT_EQ(r.bounds.y2, 6);
  EXPECT_EQ(r.used, 14);

  // NonEarth: the units in the datum area's header.
  r = Build({0, 3}, {nullptr, nullptr});
  ASSERT_EQ(r.ok, 1);
  EXPECT_EQ(NonEarthUnits(&r.params), kUnitFoot);
}

TEST_F(CoordSysClause, RefusedValues) {
  struct Case {
    std::vector<double> numbers;
    std::vector<const char *> texts;
    unsigned error;
    const char *arg;
  } cases[] = {
      {{33, 104}, {}, kMsgInvalidProjectionType, "33"},
      {{1, 157}, {}, kMsgInvalidDatum, "157"},
      // Ellipsoid 54 is the Web Mercator sphere, the last of the table.
      {{1, 999, 55, 0, 0, 0}, {}, kMsgInvalidEllipsoid, "55"},
      {{9, 74, 0, -96, 23, 29.5, 45.5, 0, 0}, {nullptr, nullptr, "sq mi"}, 646, "sq mi"},
      {{9, 74, 29, -96, 23, 29.5, 45.5, 0, 0}, {}, 646, "29"},
      {{1, 999, 4, 0, 0, 0}, {nullptr, nullptr, nullptr, "east"}, kMsgClauseNumberExpected,
       "east"},
      {{1001, 104, 7, 1, 1, 0, 1, 1, 0}, {}, 1357, ""},
      // Values beyond the 16 bits a type, datum, ellipsoid or unit is kept in are refused,
      // never wrapped round or converted out of range.
      {{1e10, 104}, {}, kMsgInvalidProjectionType, "10000000000"},
      {{65537, 104}, {}, kMsgInvalidProjectionType, "65537"},
      {{131080, 104, 7, 3, 0, 0.9996, 500000, 0}, {}, kMsgInvalidProjectionType, "131080"},
      {{1, 1e12}, {}, kMsgInvalidDatum, "1000000000000"},
      {{1, 65640}, {}, kMsgInvalidDatum, "65640"},
      {{1, 999, 1e10, 0, 0, 0}, {}, kMsgInvalidEllipsoid, "10000000000"},
      {{1, 999, 65540, 0, 0, 0}, {}, kMsgInvalidEllipsoid, "65540"},
      {{8, 104, 70000, 3, 0, 0.9996, 500000, 0}, {}, 646, "70000"},
      {{8, 104, 65543, 3, 0, 0.9996, 500000, 0}, {}, 646, "65543"},
      {{8, 104, -1e300, 3, 0, 0.9996, 500000, 0}, {}, 646, "-1e+300"},
      {{0, 1e18}, {}, 646, "1e+18"},
      {{1001, 104, 70000, 1, 0, 0, 0, 1, 0}, {}, 646, "70000"},
      // Infinities and values that are not numbers make no system.
      {{8, 104, 7, 3, 0, 0.9996, 500000, 0}, {nullptr, nullptr, nullptr, "nan"}, kMsgClauseNumberExpected,
       "nan"},
      {{8, 104, 7, 3, 0, 0.9996, 500000, 0}, {nullptr, nullptr, nullptr, nullptr, nullptr, "-inf"},
       kMsgClauseNumberExpected, "-inf"},
      {{8, 104, 7, 3, 0, std::nan(""), 500000, 0}, {}, kMsgClauseNumberExpected, "nan"},
      {{2001, 104, -10, -10, HUGE_VAL, 10}, {}, kMsgClauseNumberExpected, "inf"},
      {{1, 999, 4, std::nan(""), 0, 0}, {}, kMsgClauseNumberExpected, "nan"},
      {{std::nan(""), 104}, {}, kMsgClauseNumberExpected, "nan"},
      // Listed bounds must enclose an area.
      {{2001, 104, 5, 0, 5, 10}, {}, kMsgBoundsWithoutArea, "(5, 0) (5, 10)"},
      {{2001, 104, 0, 3, 10, 3}, {}, kMsgBoundsWithoutArea, "(0, 3) (10, 3)"},
      {{2000, 7, -1e308, 0, 1e308, 1}, {}, kMsgBoundsWithoutArea, "(-1e+308, 0) (1e+308, 1)"},
  };
  for (const Case &c : cases) {
    ClearErrors();
    ListResult r = Build(c.numbers, c.texts);
    EXPECT_EQ(r.ok, 0) << c.arg;
    EXPECT_EQ(FirstError(), c.error) << c.arg;
    EXPECT_EQ(FirstArg(), c.arg);
  }
}

// Bounds that enclose no area would put the whole grid on a line (a point at x 5 of a
// system bounded by (5, 0) (5, 10) came out 1e10): every clause refuses them, in a
// statement, a table's definition and a projection-file entry, and the system in force
// stays. Corners given the other way round are ordered.
TEST_F(CoordSysClause, BoundsWithoutAnAreaAreRefused) {
  ASSERT_EQ(cvtest::RunFresh("Set CoordSys NonEarth Units \"m\" Bounds (0, 0) (10, 10)"), 1);
  const int before = GetCurrentCoordSysIndex();
  struct Refused {
    const char *statement, *corners;
  } refused[] = {
      {"Set CoordSys NonEarth Units \"m\" Bounds (5, 0) (5, 10)", "(5, 0) (5, 10)"},
      {"Set CoordSys NonEarth Units \"m\" Bounds (0, 7) (10, 7)", "(0, 7) (10, 7)"},
      {"Set CoordSys NonEarth Units \"m\" Bounds (3, 3) (3, 3)", "(3, 3) (3, 3)"},
      {"Set CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0 Bounds (0, -1e7) (0, 1e7)",
       "(0, -10000000) (0, 10000000)"},
      {"Set CoordSys Earth Projection 1, 104 Bounds (-1e308, 0) (1e308, 10)", "(-1e+308, 0) (1e+308, 10)"},
  };
  for (const Refused &r : refused) {
    EXPECT_EQ(cvtest::RunFresh(r.statement), 0) << r.statement;
    EXPECT_EQ(FirstError(), kMsgBoundsWithoutArea) << r.statement;
    EXPECT_EQ(FirstArg(), r.corners) << r.statement;
    EXPECT_EQ(GetCurrentCoordSysIndex(), before) << r.statement;
  }
  // The other way round is the same rectangle.
  ASSERT_EQ(cvtest::RunFresh("Set CoordSys NonEarth Units \"m\" Bounds (10, 10) (0, 0)"), 1);
  EXPECT_EQ(GetCurrentCoordSysIndex(), before);
  CoordSys cs{};
  EXPECT_EQ(CoordSysFromClauseText(&cs, "CoordSys NonEarth Units \"m\" Bounds (5, 0) (5, 10)", 1), 0);

  // A projection-file entry with such bounds does not read.
  const std::string file = "\"--- Plane ---\"\n\"Flat\", 2000, 7, 5, 0, 5, 10\n\"Good\", 2000, 7, 0, 0, 5, 10\n";
  ASSERT_EQ(LoadProjectionFileBytes(file.data(), file.size()), 1);
  ProjectionFile *prj = nullptr;
  ASSERT_EQ(OpenProjectionFile(&prj), 1);
  std::int16_t type = 0;
  CoordSysParams params{};
  DblRect bounds{};
  int hasBounds = 0;
  ClearErrors();
  EXPECT_EQ(ReadProjectionFileEntry(prj, 1, &type, &params, &bounds, &hasBounds), 0);
  EXPECT_EQ(FirstError(), kMsgBoundsWithoutArea);
  EXPECT_EQ(ReadProjectionFileEntry(prj, 2, &type, &params, &bounds, &hasBounds), 1);
  EXPECT_EQ(hasBounds, 1);
  CloseProjectionFile(&prj);
  CloseProjectionFileCache();
}

// Degrees measure longitude and latitude, not a projection's plane: a projection (or an
// affine part above one) in degrees is refused with the unit as written, and the current
// system stays. A plane or a longitude/latitude system with an affine part in degrees
// keeps its places.
TEST_F(CoordSysClause, ProjectionsInDegreesAreRefused) {
  ASSERT_EQ(cvtest::RunFresh("Set CoordSys Earth Projection 1, 104"), 1);
  const int before = GetCurrentCoordSysIndex();
  struct Refused {
    const char *statement, *unit;
  } refused[] = {
      {"Set CoordSys Earth Projection 8, 104, \"degree\", -75, 0, 0.9996, 500000, 0", "degree"},
      {"Set CoordSys Earth Projection 8, 104, 13, -75, 0, 0.9996, 500000, 0", "13"},
      {"Set CoordSys Earth Projection 3, 74, \"degree\", -96, 23, 20, 60, 0, 0", "degree"},
      {"Set CoordSys Earth Projection 8, 104, \"m\", -75, 0, 0.9996, 500000, 0 "
       "Affine Units \"degree\", 1, 0, 0, 0, 1, 0",
       "degree"},
  };
  for (const Refused &r : refused) {
    EXPECT_EQ(cvtest::RunFresh(r.statement), 0) << r.statement;
    EXPECT_EQ(FirstError(), 646u) << r.statement;
    EXPECT_EQ(FirstArg(), r.unit) << r.statement;
    EXPECT_EQ(GetCurrentCoordSysIndex(), before) << r.statement;
  }
  // The value-list form of the projection file refuses them the same way.
  EXPECT_EQ(Build({8, 104, 13, -75, 0, 0.9996, 500000, 0}).ok, 0);
  EXPECT_EQ(FirstError(), 646u);

  const char *kept[] = {
      "Set CoordSys NonEarth Units \"degree\" Bounds (0, 0) (10, 10)",
      "Set CoordSys Earth Projection 1, 104 Affine Units \"degree\", 1, 0, 0, 0, 1, 0",
      "Set CoordSys NonEarth Units \"m\" Affine Units \"degree\", 1, 0, 0, 0, 1, 0 Bounds (0, 0) (10, 10)",
  };
  for (const char *statement : kept) {
    ASSERT_EQ(cvtest::RunFresh(statement), 1) << statement;
    EXPECT_EQ(cvtest::EvalText("CentroidX(CreatePoint(1, 2)) + \" \" + CentroidY(CreatePoint(1, 2))"), "1 2")
        << statement;
  }
  ASSERT_EQ(cvtest::RunFresh("Set CoordSys Earth Projection 1, 104"), 1);
}

// A shapefile registered with a clause whose bounds enclose no area (the clause is kept in
// the table's metadata): the clause does not read, so the table is read in the system of
// its .prj, and its places lie where they are, not on one meridian.
TEST_F(CoordSysClause, ATableWhoseClauseHasFlatBoundsReadsItsPlacesWhereTheyAre) {
  const std::string folder = cvtest::FreshFolder("flat_bounds");
  for (const char *ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
    cvtest::WriteWhole(folder + "/places" + ext,
                       cvtest::ReadWhole(cvtest::FixturePath(std::string("shape/places") + ext)));
  ASSERT_EQ(cvtest::RunFresh("Register Table \"" + folder + "/places.shp\" Type \"SHAPEFILE\" Charset \"WindowsLatin1\" "
                "CoordSys Earth Projection 1, 104 Bounds (-180, -90) (180, 90) Into \"" + folder + "/places.tab\""),
            1);
  std::string tab = cvtest::ReadWhole(folder + "/places.tab");
  const std::string good = "Bounds (-180, -90) (180, 90)";
  const std::size_t at = tab.find(good);
  ASSERT_NE(at, std::string::npos) << tab;
  tab.replace(at, good.size(), "Bounds (5, -90) (5, 90)");
  cvtest::WriteWhole(folder + "/places.tab", tab);
  ASSERT_EQ(cvtest::RunFresh("Open Table \"" + folder + "/places.tab\" As flat"), 1);
  ASSERT_EQ(cvtest::RunFresh("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As places ReadOnly"), 1);
  ASSERT_EQ(cvtest::RunFresh("Fetch First From flat"), 1);
  ASSERT_EQ(cvtest::RunFresh("Fetch First From places"), 1);
  char flat[64] = "", original[64] = "";
  cv::MemHandle a = cv::ParseExpressionText("CentroidX(flat.obj)", 0);
  cv::MemHandle b = cv::ParseExpressionText("CentroidX(places.obj)", 0);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(cv::ResolveExpressionNames(0, nullptr, &a) &&
              cv::EvaluateToText(static_cast<const cv::ExpressionCode *>(a), flat, sizeof flat, 0));
  ASSERT_TRUE(cv::ResolveExpressionNames(0, nullptr, &b) &&
              cv::EvaluateToText(static_cast<const cv::ExpressionCode *>(b), original, sizeof original, 0));
  ffree2(&a);
  ffree2(&b);
  EXPECT_NEAR(std::strtod(flat, nullptr), std::strtod(original, nullptr), 1e-4) << flat << " vs " << original;
  cvtest::RunFresh("Close All");
}

}  // namespace

// The polynomial transverse Mercator grids (types 21, 22 and 23) are not computed here: a
// clause naming one used to be taken with an error, and the session, map or table then
// gave and stored degrees under the projection's name (CentroidX of a place at longitude
// -0.55 answered -0.55 "metres"). Every clause refuses them now and the system in force
// stays, for the session, a table's map file and a map window.
TEST_F(CoordSysClause, ProjectionTypesNotComputedAreRefused) {
  const std::string folder = cvtest::FreshFolder("types_not_computed");
  ASSERT_EQ(cvtest::RunFresh("Set CoordSys Earth Projection 1, 104"), 1);
  ASSERT_EQ(cvtest::RunFresh("Create Table pts (a Integer) File \"" + folder + "/pts.tab\""), 1);
  ASSERT_EQ(cvtest::RunFresh("Create Map For pts CoordSys Earth Projection 1, 104"), 1);
  ASSERT_EQ(cvtest::RunFresh("Insert Into pts (a, obj) Values (1, CreatePoint(-0.5, 51.5))"), 1);
  ASSERT_EQ(cvtest::RunFresh("Map From pts"), 1);
  const int before = GetCurrentCoordSysIndex();
  const std::string table = cvtest::EvalTextQuiet("TableInfo(pts, 29)");
  const std::string map = cvtest::EvalTextQuiet("WindowInfo(FrontWindow(), 15)");
  for (const char *type : {"21", "22", "23"}) {
    const std::string clause =
        std::string("CoordSys Earth Projection ") + type + ", 31, \"m\", 173, -41, 0.9996, 500000, 0";
    unsigned error = 0;
    EXPECT_EQ(cvtest::RunStatement("Set " + clause, &error), 0) << type;
    EXPECT_EQ(error, kMsgProjectionNotAvailable) << type;
    EXPECT_EQ(GetCurrentCoordSysIndex(), before) << type;
    EXPECT_EQ(cvtest::RunStatement("Set Map " + clause, &error), 0) << type;
    EXPECT_EQ(error, kMsgProjectionNotAvailable) << type;
    EXPECT_EQ(cvtest::EvalTextQuiet("WindowInfo(FrontWindow(), 15)"), map) << type;
    EXPECT_EQ(cvtest::RunStatement("Create Map For pts " + clause, &error), 0) << type;
    EXPECT_EQ(error, kMsgProjectionNotAvailable) << type;
    EXPECT_EQ(cvtest::EvalTextQuiet("TableInfo(pts, 29)"), table) << type;
    CoordSys cs{};
    EXPECT_EQ(CoordSysFromClauseText(&cs, clause.c_str(), 1), 0) << type;
  }
  EXPECT_EQ(cvtest::EvalTextQuiet("Format$(CentroidX(pts.obj), \"0.00\")"), "-0.50");
  // Type 24 (the same zone by the exact series) is computed and taken.
  EXPECT_EQ(cvtest::RunFresh("Set CoordSys Earth Projection 24, 104, \"m\", -3, 0, 0.9996, 500000, 0"), 1);
  EXPECT_NE(GetCurrentCoordSysIndex(), before);
  cvtest::RunFresh("Close All");
}
