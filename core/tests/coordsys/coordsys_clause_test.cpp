// The CoordSys clause as this layer reads it: the value list into a record, and Set
// CoordSys into the registry of systems in use.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "coordsys.h"
#include "error_stack.h"
#include "interpreter.h"
#include "test_support.h"
#include "units.h"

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
  int Run(const std::string &text) {
    ClearErrors();
    return RunStatementQuiet(text.c_str(), 0);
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
  ASSERT_EQ(Run("Set " + clause), 1) << clause;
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
  ASSERT_EQ(Run("Set CoordSys Earth Projection 1, 104"), 1);
  const int first = GetCurrentCoordSysIndex();
  CoordSys cs{};
  ASSERT_EQ(GetCurrentCoordSys(&cs), 1);
  EXPECT_EQ(GetCoordSysProjection(&cs), kProjLongLat);
  EXPECT_EQ(CoordSysUnits(&cs), kUnitDegree);
  EXPECT_EQ(cs.params.datum.ellipsoid, kWgs84Ellipsoid);

  ASSERT_EQ(Run("Set CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0"), 1);
  ASSERT_EQ(GetCurrentCoordSys(&cs), 1);
  EXPECT_EQ(CoordSysUnits(&cs), kUnitMeter);
  EXPECT_NE(GetCurrentCoordSysIndex(), first);

  // The same system again is the same entry; a failing clause changes nothing.
  const int count = CoordSysRegistryCount();
  ASSERT_EQ(Run("Set CoordSys Earth Projection 1, 104"), 1);
  EXPECT_EQ(GetCurrentCoordSysIndex(), first);
  EXPECT_EQ(CoordSysRegistryCount(), count);
  EXPECT_EQ(Run("Set CoordSys Earth Projection 1, 157"), 0);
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
  };
  for (const Refused &r : refused) {
    EXPECT_EQ(Run(r.statement), 0) << r.statement;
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
      {{1, 999, 54, 0, 0, 0}, {}, kMsgInvalidEllipsoid, "54"},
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
  };
  for (const Case &c : cases) {
    ClearErrors();
    ListResult r = Build(c.numbers, c.texts);
    EXPECT_EQ(r.ok, 0) << c.arg;
    EXPECT_EQ(FirstError(), c.error) << c.arg;
    EXPECT_EQ(FirstArg(), c.arg);
  }
}

}  // namespace
