// The projection file: the shipped catalogue (every entry reads, writes as a clause and
// reads back to the same record), the reader's line rules on small files of our own, the
// name lookup, the Choose Projection dialog's records and the dialogs themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "reference_support.h"
#include "test_support.h"
#include "foundation/units.h"

namespace {

using namespace cv;

class ProjectionFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitUserFolders();
    CloseProjectionFileCache();
  }
  void TearDown() override {
    ClearScriptedDialogs();
    InstallProjectionPickerDialogs();
    CloseProjectionFileCache();  // the next test reads the shipped file again
    ClearErrors();
    cvtest::TakeShownMessages();
  }
  static void Use(const std::string &text) { ASSERT_EQ(LoadProjectionFileBytes(text.data(), text.size()), 1); }
};

CoordSys Clause(const char *text) {
  CoordSys cs{};
  EXPECT_EQ(CoordSysFromClauseText(&cs, text, 1), 1) << text;
  return cs;
}

TEST_F(ProjectionFileTest, EveryShippedEntryWritesAndReadsBackToTheSameRecord) {
  ProjectionFile *prj = nullptr;
  ASSERT_EQ(OpenProjectionFile(&prj), 1);
  const int n = GetProjectionFileEntryCount(prj);
  int entries = 0, categories = 0, planes = 0;
  std::set<int> codes;
  for (int i = 0; i < n; ++i) {
    const int kind = ProjectionFileLineKind(prj, i);
    if (kind == kPrjLineCategory) {
      char name[300];
      ASSERT_EQ(ReadProjectionFileCategory(prj, i, name, sizeof name), 1);
      EXPECT_TRUE(name[0] && name[0] != '-' && name[std::strlen(name) - 1] != ' ') << i;
      ++categories;
      continue;
    }
    if (kind != kPrjLineEntry) continue;
    ++entries;
    std::int16_t type = 0;
    CoordSysParams params{};
    ASSERT_EQ(ReadProjectionFileEntry(prj, i, &type, &params, nullptr, nullptr), 1) << "line " << i;
    // Every entry made from EPSG carries its code, once; the Non-Earth entries (plane
    // systems of our own) have none.
    int code = -1;
    if (type == kProjNonEarth && !GetProjectionFileEntryCode(prj, i, &code)) {
      ++planes;
    } else {
      ASSERT_EQ(GetProjectionFileEntryCode(prj, i, &code), 1) << i;
      EXPECT_TRUE(codes.insert(code).second) << "code " << code << " twice";
    }
    EXPECT_TRUE(IsProjectionTypeSupported(type)) << code;
    CoordSys cs{};
    ASSERT_EQ(MakeCoordSys(&cs, type, &params), 1) << code;
    DblRect bounds;
    GetDefaultCoordSysBounds(type, &params, &bounds);
    SetCoordSysBounds(&cs, &bounds);
    for (int withBounds : {0, 1}) {
      // A NonEarth clause reads only with its bounds.
      if (!withBounds && type == kProjNonEarth) continue;
      char text[600];
      ASSERT_EQ(CoordSysToText(&cs, text, sizeof text, withBounds), 1) << code;
      CoordSys back{};
      ASSERT_EQ(CoordSysFromClauseText(&back, text, 1), 1) << code << ": " << text;
      EXPECT_EQ(back.projectionType, type) << text;
      EXPECT_EQ(CoordSysParamsEqual(back.projectionType, &back.params, type, &params, 0, 0, 0), 1)
          << code << ": " << text;
      if (withBounds) {
        EXPECT_EQ(CoordSysIdentical(&back, &cs), 1) << code << ": " << text;
      }
    }
  }
  CloseProjectionFile(&prj);
  EXPECT_GT(entries, 4000);
  EXPECT_GT(categories, 100);
  EXPECT_EQ(planes, 10);
}

// Each projected entry converts the centre of its EPSG area of use as PROJ converts it
// in the EPSG system the entry names (scripts/make_projection_file_reference.py).
TEST_F(ProjectionFileTest, ProjectedEntriesAgreeWithProjForTheirEpsgCodes) {
  cvtest::CsvTable t = cvtest::ReadReferenceTable("projection_file_points.csv");
  ASSERT_GT(t.rows.size(), 3000u) << "reference table missing";
  ProjectionFile *prj = nullptr;
  ASSERT_EQ(OpenProjectionFile(&prj), 1);
  std::map<int, int> lineOfCode;
  for (int i = 0; i < GetProjectionFileEntryCount(prj); ++i) {
    int code = -1;
    if (ProjectionFileLineKind(prj, i) == kPrjLineEntry && GetProjectionFileEntryCode(prj, i, &code))
      lineOfCode[code] = i;
  }
  std::map<int, double> worstByType;
  int checked = 0;
  for (const auto &r : t.rows) {
    const int code = std::atoi(r[0].c_str());
    auto found = lineOfCode.find(code);
    ASSERT_NE(found, lineOfCode.end()) << code;
    std::int16_t type = 0;
    CoordSysParams params{};
    ASSERT_EQ(ReadProjectionFileEntry(prj, found->second, &type, &params, nullptr, nullptr), 1) << code;
    CoordSys cs{};
    ASSERT_EQ(MakeCoordSys(&cs, type, &params), 1) << code;
    const DblPoint geo = {std::atof(r[1].c_str()), std::atof(r[2].c_str())};
    const DblPoint ref = {std::atof(r[3].c_str()), std::atof(r[4].c_str())};
    DblPoint xy, back;
    GeographicToCoords(&geo, &xy, &cs, 1);
    CoordsToGeographic(&ref, &back, &cs, 1);
    double metres = 1;
    ConvertUnits(&metres, kUnitMeter, 1.0, CoordSysUnits(&cs));
    const double forward = std::hypot(xy.x - ref.x, xy.y - ref.y) * metres;
    const double inverse = std::hypot((back.x - geo.x) * std::cos(geo.y * M_PI / 180), back.y - geo.y);
    // Departures of the system's own rules, each kept on purpose:
    // - a cone whose origin is a pole takes 1e9 in place of the pole's infinite t, which
    //   leaves its rho0 a decimetre off the pole;
    // - only the cones and the polyconic fold longitudes into a half turn about the central
    //   meridian; for the other members a point more than 180 degrees from it lies one turn
    //   away from PROJ's;
    // - PROJ writes the Belgian variant (type 19) as the plain cone, without its rotation.
    const bool poleCone = (type == 3 || type == 19) && std::fabs(params.proj[1]) == 90;
    const bool beyondHalfTurn = std::fabs(geo.x - params.proj[0]) > 180;
    const bool folds = type == 3 || type == 6 || type == 9 || type == 27;
    if (type == 19 || (beyondHalfTurn && !folds)) continue;
    const double tolerance = poleCone ? 0.2 : 0.002;
    EXPECT_LT(forward, tolerance) << code << " type " << type << ": forward off by " << forward << " m";
    EXPECT_LT(inverse, poleCone ? 2e-6 : 1e-6) << code << " type " << type << ": inverse off by " << inverse
                                               << " degree";
    worstByType[type] = std::max(worstByType[type], forward);
    ++checked;
  }
  if (std::getenv("CV_SHOW_PROJECTION_ERRORS"))
    for (auto [type, worst] : worstByType) std::printf("type %2d worst %.3g m\n", type, worst);
  CloseProjectionFile(&prj);
  EXPECT_GT(checked, static_cast<int>(t.rows.size()) - 10);
}

TEST_F(ProjectionFileTest, LineRulesNamesAndCodes) {
  Use("\"Before any header\\p1\", 1, 104\r\n"
      "\r\n"
      "\"-- ---  Europe,  west - - \"\n"
      "\"UTM 31 \\p32631 (WGS 84)\", 8, 104, 7, 3, 0, 0.9996, 500000, 0\n"
      "\"No code\", 1, 62\n"
      "\"Code word \\pw only\", 1, 62\n"
      "\"Quoted \"\"name\"\", with comma\\p7\", 1, 74\n"
      "\"Bad type\\p8\", 99, 104\n"
      "\"Area unit\\p9\", 8, 104, 14, 3, 0, 0.9996, 500000, 0\n"
      "\"Name only\\p10\"\n"
      "\"Huge code\\p99999999999\", 1, 104\n"
      "\"\xff\xffHidden bytes\\p11\", 1, 104");
  ProjectionFile *prj = nullptr;
  ASSERT_EQ(OpenProjectionFile(&prj), 1);
  EXPECT_EQ(GetProjectionFileEntryCount(prj), 12);
  EXPECT_EQ(ProjectionFileLineKind(prj, 1), kPrjLineBlank);
  char name[300];
  ASSERT_EQ(ReadProjectionFileCategory(prj, 2, name, sizeof name), 1);
  EXPECT_STREQ(name, "Europe,  west");
  struct Case {
    int line;
    const char *name;
    int code;
    const char *withCode;
  } cases[] = {
      {0, "Before any header", 1, "Before any header [EPSG 1]"},
      {3, "UTM 31 ", 32631, "UTM 31  [EPSG 32631]"},
      {4, "No code", -1, "No code"},
      {5, "Code word \\pw only", -1, "Code word \\pw only"},
      {6, "Quoted \"name\", with comma", 7, "Quoted \"name\", with comma [EPSG 7]"},
      {10, "Huge code", -1, "Huge code"},
  };
  for (const Case &c : cases) {
    int code = 0;
    ASSERT_EQ(ReadProjectionFileEntryName(prj, c.line, name, sizeof name, &code, 0), 1);
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(code, c.code) << c.name;
    ASSERT_EQ(ReadProjectionFileEntryName(prj, c.line, name, sizeof name, &code, 1), 1);
    EXPECT_STREQ(name, c.withCode);
    int only = 0;
    EXPECT_EQ(GetProjectionFileEntryCode(prj, c.line, &only), c.code >= 0 ? 1 : 0) << c.name;
  }
  // A short buffer cuts the name.
  ASSERT_EQ(ReadProjectionFileEntryName(prj, 3, name, 5, nullptr, 1), 1);
  EXPECT_STREQ(name, "UTM ");
  // Lines that do not exist.
  EXPECT_EQ(ReadProjectionFileEntryName(prj, 12, name, sizeof name, nullptr, 0), 0);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(ReadProjectionFileEntryName(prj, -1, name, sizeof name, nullptr, 0), 0);
  // Entries that do not evaluate post the value list's errors.
  std::int16_t type = 0;
  CoordSysParams params{};
  struct Bad {
    int line;
    unsigned error;
  } bad[] = {{7, kMsgInvalidProjectionType}, {8, 646}, {9, kMsgClauseNumberExpected}};
  for (const Bad &b : bad) {
    ClearErrors();
    EXPECT_EQ(ReadProjectionFileEntry(prj, b.line, &type, &params, nullptr, nullptr), 0) << b.line;
    ASSERT_GT(GetErrorStack()->entryCount, 0);
    EXPECT_EQ(GetErrorStack()->entries[0].id, b.error) << b.line;
  }
  ClearErrors();
  ASSERT_EQ(ReadProjectionFileEntry(prj, 3, &type, &params, nullptr, nullptr), 1);
  EXPECT_EQ(type, kProjTransverseMercator);
  EXPECT_EQ(params.proj[2], 0.9996);
  CloseProjectionFile(&prj);
}

TEST_F(ProjectionFileTest, ListedBoundsAndAffinePartsRead) {
  Use("\"Bounded\\p1\", 2001, 104, -10, -20, 30, 40\n"
      "\"Affine\\p2\", 3004, 33, 7, 10, 52, 90, 7, 1, 0, 4321000, 0, 1, 3210000, 0, 0, 9000000, "
      "8000000\n");
  ProjectionFile *prj = nullptr;
  ASSERT_EQ(OpenProjectionFile(&prj), 1);
  std::int16_t type = 0;
  CoordSysParams params{};
  DblRect bounds{};
  int hasBounds = 0;
  ASSERT_EQ(ReadProjectionFileEntry(prj, 0, &type, &params, &bounds, &hasBounds), 1);
  EXPECT_EQ(type, kProjLongLat);
  EXPECT_EQ(hasBounds, 1);
  EXPECT_EQ(bounds.x1, -10);
  EXPECT_EQ(bounds.y2, 40);
  ASSERT_EQ(ReadProjectionFileEntry(prj, 1, &type, &params, &bounds, &hasBounds), 1);
  EXPECT_EQ(type, kProjLambertAzimuthal);
  EXPECT_EQ(params.affineFlags & 1, 1u);
  EXPECT_EQ(params.affine[2], 4321000);
  EXPECT_EQ(bounds.x2, 9000000);
  CloseProjectionFile(&prj);
}

TEST_F(ProjectionFileTest, NameLookup) {
  // The shipped file names the fixtures' systems by their EPSG entries.
  struct Case {
    const char *clause;
    const char *name;
    int code;
  } cases[] = {
      {"CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0", "NAD83 / Conus Albers [EPSG 5070]", 5070},
      {"CoordSys Earth Projection 1, 104", "Longitude / Latitude (WGS 84) [EPSG 4326]", 4326},
      {"CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0", "WGS 84 / UTM zone 31N [EPSG 32631]", 32631},
  };
  for (const Case &c : cases) {
    CoordSys cs = Clause(c.clause);
    char name[300];
    int code = 0;
    ASSERT_EQ(FindCoordSysName(&cs, name, sizeof name, &code), 1) << c.clause;
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(code, c.code);
  }
  CoordSys cs = Clause("CoordSys Earth Projection 8, 104, \"m\", 3.5, 0, 0.9996, 500000, 0");
  char name[300] = "x";
  int code = 0;
  EXPECT_EQ(FindCoordSysName(&cs, name, sizeof name, &code), 0);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(code, -1);

  // Exact match first; else the first entry differing only in the datum number; the
  // first of equal entries wins whatever their bounds; bad entries are skipped quietly.
  Use("\"Bad\\p1\", 99, 104\n"
      "\"GRS 80 zero as 33\\p2\", 1, 33\n"
      "\"First bounded\\p3\", 2001, 74, 0, 0, 10, 10\n"
      "\"Second bounded\\p4\", 2001, 74, -5, -5, 5, 5\n"
      "\"-Dashed\\p5\", 1, 62\n"
      "\"Dashed twin\\p6\", 1, 62\n");
  struct Lookup {
    const char *clause;
    const char *name;
  } lookups[] = {
      {"CoordSys Earth Projection 1, 74", "First bounded [EPSG 3]"},
      {"CoordSys Earth Projection 1, 116", "GRS 80 zero as 33 [EPSG 2]"},
      {"CoordSys Earth Projection 1, 62", "Dashed twin [EPSG 6]"},
  };
  for (const Lookup &l : lookups) {
    CoordSys s = Clause(l.clause);
    ASSERT_EQ(FindCoordSysName(&s, name, sizeof name, &code), 1) << l.clause;
    EXPECT_STREQ(name, l.name);
    EXPECT_EQ(GetErrorStack()->entryCount, 0);
  }
  // No file at all: nothing is found, nothing is reported.
  Use("");
  CoordSys s = Clause("CoordSys Earth Projection 1, 74");
  EXPECT_EQ(FindCoordSysName(&s, name, sizeof name, &code), 0);
}

TEST_F(ProjectionFileTest, LookupByCode) {
  std::int16_t type = 0;
  CoordSysParams params{};
  ASSERT_EQ(FindProjectionFileCode(27700, &type, &params, nullptr, nullptr), 1);
  EXPECT_EQ(type, kProjTransverseMercator);
  EXPECT_EQ(params.proj[0], -2);
  EXPECT_EQ(params.proj[2], 0.9996012717);
  EXPECT_EQ(params.datum.ellipsoid, 9);
  EXPECT_EQ(FindProjectionFileCode(0, &type, &params, nullptr, nullptr), 0);
  EXPECT_EQ(FindProjectionFileCode(-1, &type, &params, nullptr, nullptr), 0);
}

// --- The Choose Projection dialog ----------------------------------------------------------

const char *kPickerFile =
    "\"Loose one\\p1\", 1, 62\n"
    "\"--- Longitude / Latitude ---\"\n"
    "\"WGS 84\\p4326\", 1, 104\n"
    "\"NAD 83\\p4269\", 1, 74\n"
    "\"--- Bad ---\"\n"
    "\"Broken\\p9\", 8, 104, 14, 3, 0, 0.9996, 500000, 0\n"
    "\"--- Projected ---\"\n"
    "\"UTM 31\\p32631\", 8, 104, 7, 3, 0, 0.9996, 500000, 0\n"
    "\"UTM 31 bounded\\p1\", 2008, 104, 7, 3, 0, 0.9996, 500000, 0, 0, 0, 1000000, 9000000\n"
    "\"--- Other ---\"\n"
    "\"Plane feet\\p5\", 0, 3\n";

int g_category = -1, g_member = -1, g_pressOk = 1;
std::string g_seenMember;
int ScriptedPicker(ProjectionPicker *pk) {
  char name[300];
  ProjectionPickerMemberName(pk, ProjectionPickerMember(pk), name, sizeof name);
  g_seenMember = name;
  if (g_category >= 0) SelectProjectionPickerCategory(pk, g_category);
  if (g_member >= 0) SelectProjectionPickerMember(pk, g_member);
  if (!g_pressOk) return 0;
  return ConfirmProjectionPicker(pk);
}

int g_boundsAnswer = 1;
DblRect g_boundsShown{}, g_boundsTyped{};
bool g_typeBounds = false;
int ScriptedBounds(NonEarthBoundsDialog *d) {
  g_boundsShown = {d->x1, d->y1, d->x2, d->y2};
  if (!g_boundsAnswer) return 0;
  if (g_typeBounds) {
    d->x1 = g_boundsTyped.x1;
    d->y1 = g_boundsTyped.y1;
    d->x2 = g_boundsTyped.x2;
    d->y2 = g_boundsTyped.y2;
  }
  ConfirmNonEarthBoundsDialog(d);
  return 1;
}

TEST_F(ProjectionFileTest, PickerCategoriesAndRememberedMember) {
  Use(kPickerFile);
  CoordSys cs = Clause("CoordSys Earth Projection 1, 74");
  ProjectionPicker *pk = nullptr;
  ASSERT_EQ(OpenProjectionPicker(&pk, &cs, nullptr, 1), 1);
  const char *categories[] = {"(none)", "Longitude / Latitude", "Bad", "Projected", "Other"};
  ASSERT_EQ(ProjectionPickerCategoryCount(pk), 5);
  char name[300];
  for (int i = 0; i < 5; ++i) {
    ProjectionPickerCategoryName(pk, i, name, sizeof name);
    EXPECT_STREQ(name, categories[i]);
  }
  EXPECT_EQ(ProjectionPickerCategory(pk), 1);
  EXPECT_EQ(ProjectionPickerMember(pk), 1);
  EXPECT_EQ(ProjectionPickerOkEnabled(pk), 1);
  ProjectionPickerMemberName(pk, 1, name, sizeof name);
  EXPECT_STREQ(name, "NAD 83 [EPSG 4269]");
  // A category chosen by the user forgets the member: OK is off until one is chosen.
  SelectProjectionPickerCategory(pk, 3);
  EXPECT_EQ(ProjectionPickerMember(pk), -1);
  EXPECT_EQ(ProjectionPickerOkEnabled(pk), 0);
  EXPECT_EQ(ConfirmProjectionPicker(pk), 0);
  SelectProjectionPickerCategory(pk, 1);
  EXPECT_EQ(ProjectionPickerMember(pk), -1);
  // An entry that does not read reports its errors and keeps the dialog open.
  SelectProjectionPickerCategory(pk, 2);
  SelectProjectionPickerMember(pk, 0);
  EXPECT_EQ(ConfirmProjectionPicker(pk), 0);
  EXPECT_NE(cvtest::TakeShownMessages().find("14"), std::string::npos);
  CloseProjectionPicker(&pk);

  // Near match: the datum number aside. A system in no entry selects nothing.
  cs = Clause("CoordSys Earth Projection 1, 33");
  ASSERT_EQ(OpenProjectionPicker(&pk, &cs, nullptr, 1), 1);
  EXPECT_EQ(ProjectionPickerCategory(pk), 1);
  EXPECT_EQ(ProjectionPickerMember(pk), 1);
  CloseProjectionPicker(&pk);
  cs = Clause("CoordSys Earth Projection 1, 28");
  ASSERT_EQ(OpenProjectionPicker(&pk, &cs, nullptr, 1), 1);
  EXPECT_EQ(ProjectionPickerCategory(pk), 0);
  EXPECT_EQ(ProjectionPickerMember(pk), -1);
  CloseProjectionPicker(&pk);
}

TEST_F(ProjectionFileTest, ChoosingAProjection) {
  Use(kPickerFile);
  SetProjectionPickerRunner(ScriptedPicker);
  SetNonEarthBoundsRunner(ScriptedBounds);
  // No dialog layer: the dialog is cancelled and nothing changes.
  SetProjectionPickerRunner(nullptr);
  CoordSys cs = Clause("CoordSys Earth Projection 1, 74 Bounds (-100, 20) (-60, 50)");
  const CoordSys original = cs;
  int changed = 7;
  EXPECT_EQ(PickCoordSys(&cs, 1, &changed), 0);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(CoordSysIdentical(&cs, &original), 1);
  SetProjectionPickerRunner(ScriptedPicker);

  // Choosing the entry equal to the system changes nothing (bounds kept).
  g_category = -1, g_member = -1, g_pressOk = 1;
  EXPECT_EQ(PickCoordSys(&cs, 1, &changed), 1);
  EXPECT_EQ(g_seenMember, "NAD 83 [EPSG 4269]");
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(CoordSysIdentical(&cs, &original), 1);

  // Another entry without bounds: its type and parameters, the default bounds.
  g_category = 3, g_member = 0;
  EXPECT_EQ(PickCoordSys(&cs, 1, &changed), 1);
  EXPECT_EQ(changed, 1);
  CoordSys expected = Clause("CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0");
  EXPECT_EQ(CoordSysIdentical(&cs, &expected), 1);
  // An entry with bounds gives them when bounds are asked for.
  g_member = 1;
  EXPECT_EQ(PickCoordSys(&cs, 1, &changed), 1);
  EXPECT_EQ(changed, 1);
  DblRect b;
  GetCoordSysBoundsInUnits(&cs, &b, kUnitMeter);
  EXPECT_NEAR(b.x2, 1000000, 1e-6);
  EXPECT_NEAR(b.y2, 9000000, 1e-6);
  // Cancel keeps the record.
  const CoordSys before = cs;
  g_pressOk = 0;
  EXPECT_EQ(PickCoordSys(&cs, 1, &changed), 0);
  EXPECT_EQ(CoordSysIdentical(&cs, &before), 1);
  g_pressOk = 1;

  // A NonEarth choice from an Earth system: the bounds step starts from the default
  // bounds in the chosen units; typed numbers are ordered and taken.
  g_category = 4, g_member = 0, g_typeBounds = true;
  g_boundsTyped = {500, 400, -100, -200};
  EXPECT_EQ(PickCoordSys(&cs, 1, &changed), 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(g_boundsShown.x1, 0);
  EXPECT_EQ(g_boundsShown.x2, 10);
  ASSERT_EQ(GetCoordSysProjection(&cs), kProjNonEarth);
  GetCoordSysBoundsInUnits(&cs, &b, kUnitFoot);
  EXPECT_NEAR(b.x1, -100, 1e-9);
  EXPECT_NEAR(b.y2, 400, 1e-9);
  // Editing a NonEarth system: the step starts from its current bounds; unchanged
  // numbers confirm; Cancel in the bounds step cancels the whole choice.
  g_typeBounds = false;
  EXPECT_EQ(PickCoordSys(&cs, 1, &changed), 1);
  EXPECT_NEAR(g_boundsShown.x1, -100, 1e-6);
  EXPECT_NEAR(g_boundsShown.y2, 400, 1e-6);
  EXPECT_EQ(changed, 0);
  g_boundsAnswer = 0;
  const CoordSys nonEarth = cs;
  EXPECT_EQ(PickCoordSys(&cs, 1, &changed), 0);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(CoordSysIdentical(&cs, &nonEarth), 1);
  g_boundsAnswer = 1;
  // Without the bounds step a NonEarth choice takes the default bounds.
  CoordSys earth = Clause("CoordSys Earth Projection 1, 104");
  EXPECT_EQ(RunChooseProjectionDialog(&earth, 1, &changed, 1), 1);
  GetCoordSysBoundsInUnits(&earth, &b, kUnitFoot);
  EXPECT_NEAR(b.x2, 10, 1e-9);
}

// The dialogs themselves (templates 1870 and 1880), answered as a user would: the category
// combo (4) refills the member list (5), OK (1) takes the selected member, Cancel (2)
// keeps the system; a NonEarth choice goes on to its bounds (fields 4 to 7).
TEST_F(ProjectionFileTest, ChoosingInTheDialogs) {
  Use(kPickerFile);
  InstallProjectionPickerDialogs();
  CoordSys cs = Clause("CoordSys Earth Projection 1, 74");
  int changed = 7;

  // Category 3 (Projected), its first member, OK.
  PushScriptedDialog({1870, {FwSelect(4, 3), FwSelect(5, 0), FwPress(1)}});
  EXPECT_EQ(PickCoordSys(&cs, 1, &changed), 1);
  EXPECT_EQ(changed, 1);
  CoordSys expected = Clause("CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0");
  EXPECT_EQ(CoordSysIdentical(&cs, &expected), 1);
  EXPECT_EQ(ScriptedDialogsLeft(), 0u);

  // A double click on a member takes it as OK does; the entry's own bounds come along.
  PushScriptedDialog({1870, {FwSelect(5, 1), FwNotify(5, kFwNotifyDoubleClick)}});
  EXPECT_EQ(PickCoordSys(&cs, 1, &changed), 1);
  DblRect b;
  GetCoordSysBoundsInUnits(&cs, &b, kUnitMeter);
  EXPECT_NEAR(b.x2, 1000000, 1e-6);

  // Cancel, and a dialog nobody answers, keep the system.
  const CoordSys before = cs;
  PushScriptedDialog({1870, {FwSelect(4, 1), FwSelect(5, 0), FwPress(2)}});
  EXPECT_EQ(PickCoordSys(&cs, 1, &changed), 0);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(CoordSysIdentical(&cs, &before), 1);
  EXPECT_EQ(PickCoordSys(&cs, 1, &changed), 0);
  EXPECT_EQ(CoordSysIdentical(&cs, &before), 1);

  // An entry that does not read keeps the dialog open with its errors shown.
  cvtest::TakeShownMessages();
  PushScriptedDialog({1870, {FwSelect(4, 2), FwSelect(5, 0), FwPress(1), FwPress(2)}});
  EXPECT_EQ(PickCoordSys(&cs, 1, &changed), 0);
  EXPECT_NE(cvtest::TakeShownMessages().find("14"), std::string::npos);
  EXPECT_EQ(CoordSysIdentical(&cs, &before), 1);

  // A NonEarth choice: the bounds step shows the default bounds in the chosen units and
  // takes what is typed, ordered.
  PushScriptedDialog({1870, {FwSelect(4, 4), FwSelect(5, 0), FwPress(1)}});
  PushScriptedDialog(
      {1880, {FwType(4, "500"), FwType(5, "400"), FwType(6, "-100"), FwType(7, "-200"), FwPress(1)}});
  EXPECT_EQ(PickCoordSys(&cs, 1, &changed), 1);
  ASSERT_EQ(GetCoordSysProjection(&cs), kProjNonEarth);
  GetCoordSysBoundsInUnits(&cs, &b, kUnitFoot);
  EXPECT_NEAR(b.x1, -100, 1e-9);
  EXPECT_NEAR(b.y1, -200, 1e-9);
  EXPECT_NEAR(b.x2, 500, 1e-9);
  EXPECT_NEAR(b.y2, 400, 1e-9);

  // Bounds without a width, or a field that is not a number, are told and the step stays
  // open; Cancel there cancels the whole choice.
  const CoordSys plane = cs;
  for (const char *x2 : {"-100", "east"}) {
    cvtest::TakeShownMessages();
    PushScriptedDialog({1870, {FwSelect(4, 4), FwSelect(5, 0), FwPress(1)}});
    PushScriptedDialog({1880, {FwType(4, "-100"), FwType(6, x2), FwPress(1), FwPress(2)}});
    EXPECT_EQ(PickCoordSys(&cs, 1, &changed), 0) << x2;
    EXPECT_EQ(changed, 0) << x2;
    EXPECT_EQ(CoordSysIdentical(&cs, &plane), 1) << x2;
    EXPECT_NE(cvtest::TakeShownMessages(), "") << x2;
    EXPECT_EQ(ScriptedDialogsLeft(), 0u) << x2;
  }
}

}  // namespace
