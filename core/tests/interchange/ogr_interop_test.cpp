// Tables GDAL/OGR wrote (data/ogr/, made by scripts/make_ogr_interop_fixtures.py with
// ogr2ogr) opened as a user opens them: native tables with Open Table, shapefiles and
// dBASE files with Register Table, interchange pairs with Import. Every value and every
// object agrees with what ogrinfo read from the same files (data/ogr/NAME.csv): values by
// type, object kinds, nodes, bounds and areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "language/expressions/expression.h"
#include "fixture_tables.h"
#include "interchange_support.h"
#include "language/interpreter/interpreter.h"
#include "language/expressions/name_binding.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "interchange/object_text.h"
#include "objects/object_record.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "tables/table_record.h"
#include "test_support.h"
#include "foundation/value.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/ogr/";

enum class Route { kOpen, kRegisterShape, kRegisterDbf, kImport };

struct OgrCase {
  const char *name;
  Route route;
  std::vector<const char *> extensions;  // the files of the table
  bool planarArea;                       // areas compared in the plane of the system
  const char *coordSys = "";             // the system the table's file names, as we write it
};

void PrintTo(const OgrCase &c, std::ostream *os) { *os << c.name; }

// A column value in the reference's form: texts in UTF-8 without trailing blanks, dates
// yyyymmdd, date-times yyyymmddhhmmssfff, times hhmmssfff, logicals T/F, numbers %.17g; the
// empty value of each type ("" or 0) as "".
std::string Canonical(const cv::Value &v) {
  char b[64] = "";
  switch (v.tag) {
    case cv::kTagDate:
      if (v.u.date.month == 0) return "";
      std::snprintf(b, sizeof b, "%04d%02d%02d", v.u.date.year, v.u.date.month, v.u.date.day);
      return b;
    case cv::kTagDateTime:
      if (v.u.dateTime.date.month == 0) return "";
      std::snprintf(b, sizeof b, "%04d%02d%02d%02d%02d%02d%03d", v.u.dateTime.date.year,
                    v.u.dateTime.date.month, v.u.dateTime.date.day, v.u.dateTime.time.hour,
                    v.u.dateTime.time.minute, v.u.dateTime.time.second, v.u.dateTime.time.milliseconds);
      return b;
    case cv::kTagTime:
      if (v.u.time.hour < 0) return "";
      std::snprintf(b, sizeof b, "%02d%02d%02d%03d", v.u.time.hour, v.u.time.minute, v.u.time.second,
                    v.u.time.milliseconds);
      return b;
    case cv::kTagLogical:
      return v.u.logical ? "T" : "F";
    case cv::kTagInteger:
      return std::to_string(v.u.integer);
    case cv::kTagSmallInt:
      return std::to_string(v.u.smallInt);
    case cv::kTagLargeInt:
      return std::to_string(v.u.largeInt);
    case cv::kTagFloat:
    case cv::kTagDecimal:
      std::snprintf(b, sizeof b, "%.17g", v.u.number);
      return b;
    default: {
      char text[400];
      cv::ValueToTextCore(&v, text, sizeof text, -1, 0);
      std::string s = text;
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return ictest::Latin1ToUtf8(s);
    }
  }
}

std::string RingsText(const std::vector<ictest::Ring> &rings) {
  std::string out;
  for (const auto &ring : rings) {
    out += "(";
    for (const auto &p : ring) out += std::to_string(p.x) + " " + std::to_string(p.y) + ",";
    out += ")";
  }
  return out;
}

// The number an expression gives, at full precision.
double EvalNumber(const std::string &text) {
  cv::MemHandle code = cv::ParseExpressionText(text.c_str(), 0);
  double out = -1;
  cv::Value v{};
  if (code && cv::ResolveExpressionNames(0, nullptr, &code) &&
      cv::EvaluateExpression(static_cast<const cv::ExpressionCode *>(code), &v) && cv::IsNumberTag(v.tag))
    out = v.tag == cv::kTagFloat || v.tag == cv::kTagDecimal ? v.u.number : 0;
  cv::FreeValue(&v);
  ffree2(&code);
  return out;
}

bool IsNumberText(const std::string &s, double *out) {
  if (s.empty()) return false;
  char *end = nullptr;
  *out = std::strtod(s.c_str(), &end);
  return *end == '\0';
}

// Whether our value stands for what ogrinfo read. A NULL (empty in the reference) is the
// empty value of the column's type: the native formats have no NULL.
bool SameValue(const cv::Value &v, const std::string &have, const std::string &want) {
  double w = 0, h = 0;
  if (cv::IsNumberTag(v.tag)) {
    if (want.empty()) return IsNumberText(have, &h) && h == 0;
    if (!IsNumberText(want, &w) || !IsNumberText(have, &h)) return false;
    if (v.tag == cv::kTagLargeInt || v.tag == cv::kTagInteger || v.tag == cv::kTagSmallInt)
      return have == want;
    return std::fabs(h - w) <= 1e-12 * (1 + std::fabs(w));
  }
  if (v.tag == cv::kTagLogical) return have == (want.empty() ? "F" : want);
  return have == want;
}

// Our object type for a geometry kind of the reference; a two-node LINESTRING may be a
// line or a polyline.
bool KindMatches(int type, const std::string &kind, int nodes) {
  if (kind.empty()) return type == 0;
  if (kind == "POINT") return type == cv::kObjPoint;
  if (kind == "MULTIPOINT") return type == cv::kObjMultipoint;
  if (kind == "LINESTRING") return type == cv::kObjPolyline || (nodes == 2 && type == cv::kObjLine);
  if (kind == "MULTILINESTRING") return type == cv::kObjPolyline;
  if (kind == "POLYGON" || kind == "MULTIPOLYGON") return type == cv::kObjRegion;
  return false;
}

// The coordinate grid step of the table's system (the object's nodes are on it) plus the
// reference's own printing precision.
double Tolerance(cv::TableRecord *t) {
  const cv::CoordSys *cs = cv::GetObjectStoreCoordSys(&cv::GetTableSourceRecord(t)->objects);
  return 1.0 / std::fabs(cs->scaleX) + 1e-9 * (1 + std::fabs(cs->dispX / cs->scaleX));
}

// Every row of the table open as t against ogrinfo's answers in the reference file.
// sectionOrder: the file is ours, so a polyline's sections must come in the order ogrinfo
// read them, the order the user made them in.
void ExpectAgreesWithOgrinfo(const std::string &referencePath, const char *name, bool planarArea,
                             bool sectionOrder = false) {
  const OgrCase c{name, Route::kOpen, {}, planarArea, ""};
  const auto reference = cvtest::ReadCsvRows(referencePath);
  ASSERT_GT(reference.size(), 1u);
  const std::vector<std::string> &header = reference[0];
  const std::size_t firstField = 8;  // kind, nodes, minx, miny, maxx, maxy, area, wkt
  cv::TableRecord *t = cv::FindTable("t");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(ictest::EvalValue("TableInfo(t, 8)"), std::to_string(reference.size() - 1));

  // The columns the reference names, in its order.
  std::vector<int> columns;
  for (std::size_t k = firstField; k < header.size(); ++k) {
    const std::string name = header[k].substr(0, header[k].find(':'));
    int found = -1;
    for (int i = 0; i < t->columnCount; ++i)
      if (cv::StringsEqualNoCase(t->columns[i].name, name.c_str())) found = i;
    ASSERT_GE(found, 0) << "column " << name;
    columns.push_back(found);
  }
  const bool mappable = ictest::EvalValue("TableInfo(t, 5)") == "T";
  for (std::size_t r = 1; r < reference.size(); ++r) {
    const std::vector<std::string> &want = reference[r];
    ASSERT_EQ(want.size(), header.size());
    const auto row = static_cast<std::int32_t>(r);
    ASSERT_EQ(cv::FetchRow(t, 5, row), 1) << "row " << row;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      cv::Value v{};
      ASSERT_TRUE(cv::EvaluateColumnExpression(&t->columns[columns[k]], &v));
      const std::string have = Canonical(v);
      EXPECT_TRUE(SameValue(v, have, want[firstField + k]))
          << c.name << " row " << row << " " << header[firstField + k] << ": ours \"" << have
          << "\", ogrinfo \"" << want[firstField + k] << "\"";
      cv::FreeValue(&v);
    }
    if (!mappable) {
      EXPECT_EQ(want[0], "");
      continue;
    }
    const int nodes = std::atoi(want[1].c_str());
    const ictest::RowObject o = ictest::ReadRowObject(t, row);
    EXPECT_TRUE(KindMatches(o.type, want[0], nodes))
        << c.name << " row " << row << ": our type " << o.type << ", ogrinfo " << want[0];
    if (want[0].empty()) continue;
    const double tol = Tolerance(t);
    // Nodes and bounds from the reference's own columns, then every ring in order.
    int ours = 0;
    double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
    for (const auto &ring : o.rings) {
      for (const auto &p : ring) {
        minx = std::min(minx, p.x), maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
      }
      ours += static_cast<int>(ring.size());
    }
    auto wantRings = cvtest::WktRings(want[7]);
    // ogrinfo writes each point of a multipoint in parentheses of its own; ours are one list.
    if (want[0] == "MULTIPOINT") {
      ictest::Ring all;
      for (const auto &ring : wantRings) all.insert(all.end(), ring.begin(), ring.end());
      wantRings = {all};
    }
    // Regions: ogrinfo closes each ring with its first node, ours need not.
    if (o.type == cv::kObjRegion) {
      int closing = 0;
      for (const auto &ring : o.rings)
        if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y) ++closing;
      ours += static_cast<int>(o.rings.size()) - closing;
    }
    EXPECT_EQ(ours, nodes) << c.name << " row " << row;
    EXPECT_NEAR(minx, std::atof(want[2].c_str()), tol) << c.name << " row " << row;
    EXPECT_NEAR(miny, std::atof(want[3].c_str()), tol) << c.name << " row " << row;
    EXPECT_NEAR(maxx, std::atof(want[4].c_str()), tol) << c.name << " row " << row;
    EXPECT_NEAR(maxy, std::atof(want[5].c_str()), tol) << c.name << " row " << row;
    EXPECT_TRUE(ictest::SameRings(o.rings, wantRings, tol))
        << c.name << " row " << row << ": ours " << RingsText(o.rings) << ", ogrinfo " << want[7];
    // A polyline's sections come in the order the user made them, the order of their nodes,
    // and a file of ours keeps its section records in that order for every reader.
    if (sectionOrder && want[0] == "MULTILINESTRING" && o.rings.size() == wantRings.size()) {
      for (std::size_t k = 0; k < o.rings.size(); ++k) {
        EXPECT_TRUE(ictest::SameRings({o.rings[k]}, {wantRings[k]}, tol))
            << c.name << " row " << row << " section " << k + 1 << ": ours " << RingsText(o.rings) << ", ogrinfo "
            << want[7];
      }
    }
    // The language numbers the sections the same way.
    if (sectionOrder && want[0] == "MULTILINESTRING") {
      ASSERT_EQ(ictest::RunText("Set CoordSys Table t"), 1);
      ASSERT_EQ(ictest::RunText("Fetch Rec " + std::to_string(row) + " From t"), 1);
      for (std::size_t k = 0; k < wantRings.size(); ++k) {
        const std::string at = "(t.obj, " + std::to_string(k + 1) + ", 1)";
        EXPECT_NEAR(EvalNumber("ObjectNodeX" + at), wantRings[k].front().x, tol) << c.name << " row " << row;
        EXPECT_NEAR(EvalNumber("ObjectNodeY" + at), wantRings[k].front().y, tol) << c.name << " row " << row;
      }
    }
    if (o.type == cv::kObjRegion && c.planarArea) {
      ASSERT_EQ(ictest::RunText("Set CoordSys Table t"), 1);
      ASSERT_EQ(ictest::RunText("Fetch Rec " + std::to_string(row) + " From t"), 1);
      const double area = EvalNumber("CartesianArea(t.obj, \"sq m\")");
      const double wanted = std::atof(want[6].c_str());
      // ogrinfo rounds the nodes to the decimals of the grid step, we keep them as stored:
      // the areas differ by at most the step along the outline.
      const double slack = 4 * tol * (maxx - minx + maxy - miny) * static_cast<double>(o.rings.size());
      EXPECT_NEAR(area, wanted, slack + 1e-9 * wanted) << c.name << " row " << row;
    }
  }
}

class OgrTables : public ::testing::TestWithParam<OgrCase> {
 protected:
  void SetUp() override { folder = ictest::FreshFolder("ogrinterop"); }
  void TearDown() override { ictest::CloseEverything(); }

  // Copies the table's files and brings it in by its route; the alias it is open under.
  std::string OpenCase(const OgrCase &c) {
    for (const char *ext : c.extensions) {
      const fs::path to = fs::path(folder) / (std::string(c.name) + ext);
      fs::copy_file(kData + c.name + ext, to, fs::copy_options::overwrite_existing);
      fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    }
    const std::string base = folder + "/" + c.name;
    switch (c.route) {
      case Route::kOpen:
        break;
      case Route::kRegisterShape:
        EXPECT_EQ(ictest::RunText("Register Table \"" + base + ".shp\" Type SHAPEFILE CoordSys Auto"), 1)
            << ictest::FirstErrorText();
        break;
      case Route::kRegisterDbf:
        EXPECT_EQ(ictest::RunText("Register Table \"" + base + ".dbf\" Type DBF"), 1)
            << ictest::FirstErrorText();
        break;
      case Route::kImport:
        // Import opens the new table under its name.
        EXPECT_EQ(ictest::RunText("Import \"" + base + ".cvf\" Into \"" + base + ".tab\""), 1)
            << ictest::FirstErrorText();
        EXPECT_EQ(ictest::RunText("Close Table " + std::string(c.name)), 1) << ictest::FirstErrorText();
        break;
    }
    EXPECT_EQ(ictest::RunText("Open Table \"" + base + ".tab\" As t"), 1) << ictest::FirstErrorText();
    return "t";
  }

  std::string folder;
};

TEST_P(OgrTables, ValuesAndObjectsAgreeWithOgrinfo) {
  const OgrCase c = GetParam();
  OpenCase(c);
  if (*c.coordSys) {
    EXPECT_EQ(ictest::EvalValue("TableInfo(t, 37)"), c.coordSys);
  }
  ExpectAgreesWithOgrinfo(kData + c.name + ".csv", c.name, c.planarArea);
}

INSTANTIATE_TEST_SUITE_P(
    Ogr2ogr, OgrTables,
    ::testing::Values(
        OgrCase{"types_wgs84", Route::kOpen, {".tab", ".dat", ".map", ".id"}, false,
                "CoordSys Earth Projection 1, 104"},
        OgrCase{"lines_nad27", Route::kOpen, {".tab", ".dat", ".map", ".id"}, false,
                "CoordSys Earth Projection 1, 62"},
        OgrCase{"regions_utm", Route::kOpen, {".tab", ".dat", ".map", ".id"}, true,
                "CoordSys Earth Projection 8, 104, \"m\", 15, 0, 0.9996, 500000, 0"},
        OgrCase{"states_albers", Route::kOpen, {".tab", ".dat", ".map", ".id"}, true,
                "CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0"},
        OgrCase{"plane", Route::kOpen, {".tab", ".dat", ".map", ".id"}, true,
                "CoordSys NonEarth Units \"m\""},
        // Written without ENCODING: UTF-8 texts in a native table of the set "Neutral".
        OgrCase{"types_neutral", Route::kOpen, {".tab", ".dat", ".map", ".id"}, false,
                "CoordSys Earth Projection 1, 104"},
        OgrCase{"mixed_wgs84", Route::kImport, {".cvf", ".cvd"}, false,
                "CoordSys Earth Projection 1, 104"},
        OgrCase{"regions_utm_mif", Route::kImport, {".cvf", ".cvd"}, true,
                "CoordSys Earth Projection 8, 104, \"m\", 15, 0, 0.9996, 500000, 0"},
        OgrCase{"lines_nad27_mif", Route::kImport, {".cvf", ".cvd"}, false,
                "CoordSys Earth Projection 1, 62"},
        // Written without ENCODING: UTF-8 texts under the set name "Neutral".
        OgrCase{"mixed_neutral", Route::kImport, {".cvf", ".cvd"}, false,
                "CoordSys Earth Projection 1, 104"},
        OgrCase{"places_shp", Route::kRegisterShape, {".shp", ".shx", ".dbf", ".prj", ".cpg"}, false,
                "CoordSys Earth Projection 1, 104"},
        OgrCase{"mpoints_shp", Route::kRegisterShape, {".shp", ".shx", ".dbf", ".prj", ".cpg"}, false,
                "CoordSys Earth Projection 1, 104"},
        OgrCase{"lines_shp", Route::kRegisterShape, {".shp", ".shx", ".dbf", ".prj", ".cpg"}, false,
                "CoordSys Earth Projection 1, 62"},
        OgrCase{"regions_shp", Route::kRegisterShape, {".shp", ".shx", ".dbf", ".prj", ".cpg"}, true,
                "CoordSys Earth Projection 8, 104, \"m\", 15, 0, 0.9996, 500000, 0"},
        // Numbers whose decimals take all of their field but one place (N(5,4)).
        OgrCase{"narrow_shp", Route::kRegisterShape, {".shp", ".shx", ".dbf", ".prj", ".cpg"}, false,
                "CoordSys Earth Projection 1, 104"},
        OgrCase{"types_dbf", Route::kRegisterDbf, {".dbf", ".cpg"}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A native table GDAL wrote without ENCODING holds UTF-8 under the set "Neutral": its
// column's text and its text object's string read as ogrinfo reads them, in the system's
// set; an edit saved goes back into the file as UTF-8, the definition still "Neutral".
TEST(OgrNeutralTable, TextsAndTextObjectsReadAsUtf8) {
  const std::string folder = ictest::FreshFolder("ogrneutral");
  for (const char *ext : {".tab", ".dat", ".map", ".id"}) {
    const fs::path to = fs::path(folder) / (std::string("label_neutral") + ext);
    fs::copy_file(kData + "label_neutral" + ext, to);
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  }
  const std::string tab = folder + "/label_neutral.tab";
  ASSERT_EQ(ictest::RunText("Open Table \"" + tab + "\" As t"), 1) << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Fetch First From t"), 1);
  EXPECT_EQ(ictest::Latin1ToUtf8(ictest::EvalValue("t.name")), "Z\xC3\xBCrich");
  EXPECT_EQ(ictest::Latin1ToUtf8(ictest::EvalValue("ObjectInfo(t.obj, 3)")), "Z\xC3\xBCrich \xC3\x86r\xC3\xB8");
  ASSERT_EQ(ictest::RunText("Update t Set name = name + \" \" + Chr$(233) Where RowID = 1"), 1)
      << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Commit Table t"), 1) << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Close Table t"), 1);
  EXPECT_NE(ictest::ReadWhole(folder + "/label_neutral.dat").find("Z\xC3\xBCrich \xC3\xA9"), std::string::npos);
  EXPECT_NE(ictest::ReadWhole(tab).find("Charset \"Neutral\""), std::string::npos);
  ASSERT_EQ(ictest::RunText("Open Table \"" + tab + "\" As t"), 1) << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Fetch First From t"), 1);
  EXPECT_EQ(ictest::Latin1ToUtf8(ictest::EvalValue("t.name")), "Z\xC3\xBCrich \xC3\xA9");
  ictest::CloseEverything();
  // A Neutral table whose texts are not UTF-8 (single-byte letters) keeps its bytes.
  const std::string own = folder + "/own.tab";
  ASSERT_EQ(ictest::RunText("Create Table own (name Char(10)) File \"" + own + "\" Type NATIVE Charset \"Neutral\""), 1)
      << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Insert Into own (name) Values (\"caf\" + Chr$(233))"), 1) << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Commit Table own"), 1) << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Close Table own"), 1);
  EXPECT_NE(ictest::ReadWhole(folder + "/own.dat").find("caf\xE9"), std::string::npos);
  ASSERT_EQ(ictest::RunText("Open Table \"" + own + "\" As own"), 1) << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Fetch First From own"), 1);
  EXPECT_EQ(ictest::Latin1ToUtf8(ictest::EvalValue("own.name")), "caf\xC3\xA9");
  ictest::CloseEverything();
}

// Whatever a Neutral table of UTF-8 texts is first asked to do, its texts are UTF-8: a
// query naming a text beyond ASCII, an Update or an Insert of one, before any row is read.
TEST(OgrNeutralTable, TheFirstUseOfATextBeyondAsciiFindsThemUtf8) {
  const std::string senora = "\"Se\" + Chr$(241) + \"ora\"";
  struct Case {
    const char *what;
    std::string statement, expression, value, inFile;
  } cases[] = {
      {"a count naming one", "Select Count(*) From t Where name = " + senora + " Into c NoSelect", "c.COL1", "3", ""},
      {"an update", "Update t Set name = Chr$(198) + \"r\" + Chr$(248) Where RowID = 3", "", "", "\xC3\x86r\xC3\xB8"},
      {"an insert", "Insert Into t (name) Values (\"caf\" + Chr$(233))", "", "", "caf\xC3\xA9"},
  };
  for (const Case &c : cases) {
    const std::string folder = ictest::FreshFolder("ogrneutralfirst");
    for (const char *ext : {".tab", ".dat", ".map", ".id"}) {
      const fs::path to = fs::path(folder) / (std::string("types_neutral") + ext);
      fs::copy_file(kData + "types_neutral" + ext, to);
      fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    }
    const std::string tab = folder + "/types_neutral.tab";
    ASSERT_EQ(ictest::RunText("Open Table \"" + tab + "\" As t"), 1) << c.what << ": " << ictest::FirstErrorText();
    ASSERT_EQ(ictest::RunText(c.statement), 1) << c.what << ": " << ictest::FirstErrorText();
    if (!c.expression.empty()) { EXPECT_EQ(ictest::EvalValue(c.expression), c.value) << c.what; }
    if (!c.inFile.empty()) {
      ASSERT_EQ(ictest::RunText("Commit Table t"), 1) << c.what << ": " << ictest::FirstErrorText();
      ASSERT_EQ(ictest::RunText("Close Table t"), 1);
      const std::string data = ictest::ReadWhole(folder + "/types_neutral.dat");
      EXPECT_NE(data.find(c.inFile), std::string::npos) << c.what;
      // The rows it had are still UTF-8 beside it.
      EXPECT_NE(data.find("Z\xC3\xBCrich caf\xC3\xA9"), std::string::npos) << c.what;
    }
    ictest::CloseEverything();
  }
}

// Tables our writers make, read back by us, agree with what ogrinfo read from the same
// statements' files (data/ogr_written/, scripts/make_ogr_written_reference.py): Create
// Table, Insert and Commit in lon/lat, UTM and a plane, Commit Table As into another
// system, Export to an interchange pair and to dBASE.
TEST(OgrWrittenTables, OgrinfoReadsWhatWeWrote) {
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/ogr_written/";
  const std::string folder = ictest::FreshFolder("ogrwritten");
  ictest::RunStatementsFile(data + "statements.txt", folder);
  if (HasFatalFailure()) return;
  struct Written {
    const char *name;
    const char *open;
    bool planarArea;
  } written[] = {
      {"written", "Open Table \"F/written.tab\" As t", false},
      {"utm", "Open Table \"F/utm.tab\" As t", true},
      {"utm_lonlat", "Open Table \"F/utm_lonlat.tab\" As t", false},
      {"plane", "Open Table \"F/plane.tab\" As t", true},
      {"sections", "Open Table \"F/sections.tab\" As t", false},
      {"sections_copy", "Open Table \"F/sections_copy.tab\" As t", false},
      {"written_export", "Import \"F/written_export.cvf\" Into \"F/back.tab\"", false},
      {"sections_export", "Import \"F/sections_export.cvf\" Into \"F/sback.tab\"", false},
      {"written_export_dbf", "Register Table \"F/written_export.dbf\" Type DBF Into \"F/dbf.tab\"", false},
  };
  for (const Written &w : written) {
    SCOPED_TRACE(w.name);
    std::string statement = w.open;
    // Each replacement is passed over: the folder's own name may hold "F/".
    for (std::size_t at = 0; (at = statement.find("F/", at)) != std::string::npos; at += folder.size() + 1)
      statement.replace(at, 2, folder + "/");
    ASSERT_EQ(ictest::RunText(statement), 1) << ictest::FirstErrorText();
    if (std::string(w.name) == "written_export") {
      ASSERT_EQ(ictest::RunText("Close Table back"), 1);
      ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/back.tab\" As t"), 1);
    } else if (std::string(w.name) == "sections_export") {
      ASSERT_EQ(ictest::RunText("Close Table sback"), 1);
      ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/sback.tab\" As t"), 1);
    } else if (std::string(w.name) == "written_export_dbf") {
      ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/dbf.tab\" As t"), 1);
    }
    ExpectAgreesWithOgrinfo(data + w.name + ".csv", w.name, w.planarArea, true);
    ASSERT_EQ(ictest::RunText("Close Table t"), 1);
  }
  ictest::CloseEverything();
}

// Turned texts in a lon/lat table, whose grid runs x against the longitude, and in a UTM
// table, whose grid scales its axes apart, at angles into each quarter: each is stored
// where it is drawn, as ogrinfo reads it from our table (its angle and the corner it starts
// from, data/ogr_written/texts*.csv), and the statement written for it (a workspace's)
// starts from the corner the user gave, in the table and in the interchange pair it was
// exported to.
TEST(OgrWrittenTables, TurnedTextsStartWhereOgrinfoReadsThem) {
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/ogr_written/";
  const std::string folder = ictest::FreshFolder("ogrtexts");
  ictest::RunStatementsFile(data + "texts.txt", folder);
  if (HasFatalFailure()) return;
  struct Written {
    const char *reference;
    std::string open;
    double tolerance;  // in the table's units: about a grid step
  } written[] = {
      {"texts", "Open Table \"" + folder + "/texts.tab\" As t", 2e-6},
      {"texts_utm", "Open Table \"" + folder + "/texts_utm.tab\" As t", 0.01},
      {"texts_export", "Import \"" + folder + "/texts_export.cvf\" Into \"" + folder + "/back.tab\"", 2e-6},
      {"texts_utm_export", "Import \"" + folder + "/texts_utm_export.cvf\" Into \"" + folder + "/uback.tab\"", 0.01},
  };
  for (const Written &w : written) {
    SCOPED_TRACE(w.reference);
    ASSERT_EQ(ictest::RunText(w.open), 1) << ictest::FirstErrorText();
    for (const char *back : {"back", "uback"})
      if (w.open.find(std::string("/") + back + ".tab") != std::string::npos) {
        ASSERT_EQ(ictest::RunText(std::string("Close Table ") + back), 1);
        ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/" + back + ".tab\" As t"), 1);
      }
    const auto reference = cvtest::ReadCsvRows(data + w.reference + ".csv");
    cv::TableRecord *t = cv::FindTable("t");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(ictest::EvalValue("TableInfo(t, 8)"), std::to_string(reference.size() - 1));
    const cv::CoordSys *cs = cv::GetObjectStoreCoordSys(&cv::GetTableSourceRecord(t)->objects);
    ASSERT_NE(cs, nullptr);
    cv::RowCursor cursor;
    ASSERT_TRUE(cv::RowCursorOpen(&cursor, t));
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    ASSERT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
    for (std::size_t r = 1; r < reference.size(); ++r) {
      const std::vector<std::string> &want = reference[r];  // name, angle, x, y
      ASSERT_EQ(want.size(), 4u);
      SCOPED_TRACE(want[0]);
      const auto row = static_cast<std::int32_t>(r);
      ASSERT_EQ(ictest::RunText("Fetch Rec " + std::to_string(row) + " From t"), 1);
      EXPECT_EQ(ictest::EvalValue("t.name"), want[0]);
      const double x0 = EvalNumber("t.x0"), y0 = EvalNumber("t.y0");
      ASSERT_EQ(cv::RowCursorReadRow(&cursor, row, 1, o), 1);
      ASSERT_EQ(o->type, cv::kObjText);
      EXPECT_EQ(o->u.text.angle / 10.0, std::stod(want[1]));
      std::string statement;
      ASSERT_EQ(cv::WriteObjectText(&statement, o, cs, cv::kObjectTextStatement), 1);
      double ax = 0, ay = 0, bx = 0, by = 0;
      const std::size_t at = statement.find(") (");
      ASSERT_NE(at, std::string::npos) << statement;
      ASSERT_EQ(std::sscanf(statement.c_str() + statement.rfind('(', at), "(%lf,%lf) (%lf,%lf)", &ax, &ay, &bx, &by), 4)
          << statement;
      const double cx = std::min(ax, bx), cy = std::min(ay, by);
      EXPECT_NEAR(cx, x0, w.tolerance) << statement;
      EXPECT_NEAR(cy, y0, w.tolerance) << statement;
      if (!want[2].empty()) {
        EXPECT_NEAR(cx, std::stod(want[2]), w.tolerance) << statement;
        EXPECT_NEAR(cy, std::stod(want[3]), w.tolerance) << statement;
      }
    }
    cv::FreeObject(&h);
    cv::RowCursorClose(&cursor);
    ASSERT_EQ(ictest::RunText("Close Table t"), 1);
  }
  ictest::CloseEverything();
}

}  // namespace
