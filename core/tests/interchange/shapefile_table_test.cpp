// Shapefile tables: Register Table of the fixture shapefiles, then Open Table; rows and
// objects agree with the independent reader's (expected/*.csv), the states shapefile's
// .prj gives the Albers system, the persistent cache is a map file kept beside the .TAB,
// and rows whose record is missing, null or damaged get no object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "tables/sources/foreign_registration.h"
#include "foundation/message_ids.h"
#include "interchange_support.h"
#include "objects/object_record.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/formats/shapefile/shapefile.h"
#include "tables/formats/shapefile/shapefile_tables.h"
#include "tables/metadata/table_metadata.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {
namespace shapefile_table_test {

std::vector<std::string> ShapefileParts(const std::string &name) {
  std::vector<std::string> out;
  for (const char *ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
    out.push_back("shape/" + name + ext);
  return out;
}

// The grid step of the table's system plus the expected file's rounding.
double Tolerance(cv::TableRecord *t) {
  const cv::CoordSys *cs = cv::GetObjectStoreCoordSys(&cv::GetTableSourceRecord(t)->objects);
  return 1.0 / std::fabs(cs->scaleX) + 1.5e-6 + 1e-9 * std::fabs(cs->dispX / cs->scaleX);
}

class ShapefileTables : public ::testing::Test {
 protected:
  void SetUp() override { folder = ictest::FreshFolder("shptables"); }
  void TearDown() override { ictest::CloseEverything(); }
  // Copies the shapefile, registers it with the options and opens it under its name.
  cv::TableRecord *RegisterAndOpen(const std::string &name, const std::string &options) {
    const std::string shp = ictest::CopyFixtures(ShapefileParts(name), folder);
    EXPECT_EQ(ictest::RunText("Register Table \"" + shp + "\" Type SHAPEFILE " + options), 1)
        << ictest::FirstErrorText();
    EXPECT_EQ(ictest::RunText("Open Table \"" + folder + "/" + name + ".TAB\""), 1)
        << ictest::FirstErrorText();
    return cv::FindTable(name.c_str());
  }
  std::string folder;
};

struct TableCase {
  const char *name;
  const char *options;
  int objectType;
  std::vector<const char *> columns;  // compared with the expected attribute texts
};

class ShapefileFixtureTables : public ShapefileTables,
                               public ::testing::WithParamInterface<TableCase> {};

TEST_P(ShapefileFixtureTables, RowsAndObjectsAgreeWithTheIndependentReader) {
  const TableCase c = GetParam();
  cv::TableRecord *t = RegisterAndOpen(c.name, c.options);
  ASSERT_NE(t, nullptr);
  const auto rows = ictest::LoadExpected(c.name);
  ASSERT_EQ(ictest::EvalValue(std::string("TableInfo(") + c.name + ", 8)"), std::to_string(rows.size()));
  EXPECT_EQ(ictest::EvalValue(std::string("TableInfo(") + c.name + ", 5)"), "T");
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto row = static_cast<std::int32_t>(r + 1);
    ASSERT_EQ(ictest::RunText("Fetch Rec " + std::to_string(row) + " From " + c.name), 1);
    for (std::size_t k = 0; k < c.columns.size(); ++k) {
      const std::string got = ictest::EvalValue(std::string(c.name) + "." + c.columns[k]);
      const std::string &want = rows[r].fields[k];
      char *end = nullptr;
      const double wanted = std::strtod(want.c_str(), &end);
      if (end && *end == 0 && !want.empty()) {
        EXPECT_NEAR(std::strtod(got.c_str(), nullptr), wanted, 1e-5 * (1 + std::fabs(wanted)))
            << c.name << " row " << row << " " << c.columns[k];
      } else if (std::all_of(want.begin(), want.end(), [](unsigned char ch) { return ch < 128; })) {
        EXPECT_EQ(got, want) << c.name << " row " << row << " " << c.columns[k];
      }
    }
    const ictest::RowObject o = ictest::ReadRowObject(t, row);
    ASSERT_EQ(o.type, c.objectType) << "row " << row;
    EXPECT_TRUE(ictest::SameRings(o.rings, rows[r].rings, Tolerance(t)))
        << c.name << " row " << row ;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ShapefileFixtureTables,
    ::testing::Values(
        TableCase{"states", "CoordSys Auto", cv::kObjRegion, {"fips", "name", "area_sqdeg"}},
        TableCase{"places", "CoordSys Earth Projection 1, 104", cv::kObjPoint, {"code", "name", "pop"}},
        TableCase{"borders", "CoordSys Auto LineStyle Pen (2, 2, 255)", cv::kObjPolyline,
                  {"code", "name"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ShapefileTables, ThePrjOfTheStatesGivesTheAlbersSystem) {
  ASSERT_NE(RegisterAndOpen("states", "CoordSys Auto"), nullptr);
  EXPECT_EQ(ictest::EvalValue("TableInfo(states, 37)"),
            "CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0");
  // The registration stored it in the definition, with the cache setting.
  const std::string tab = ictest::ReadWhole(folder + "/states.TAB");
  EXPECT_NE(tab.find("Type SHAPEFILE"), std::string::npos) << tab;
  EXPECT_NE(tab.find("\"\\Shapefile\\PersistentCache\" = \"FALSE\""), std::string::npos) << tab;
  EXPECT_NE(tab.find("Projection 9, 74"), std::string::npos) << tab;
}

// A shapefile named relative to the current folder, in another letter case than its
// files: each companion (.shx, .dbf, .prj) is found ignoring case, as with a whole path
// (the .prj was missed and CoordSys Auto refused the registration).
TEST_F(ShapefileTables, ARelativeNameInAnotherCaseFindsEveryCompanion) {
  for (const char *ext : {".shp", ".shx", ".dbf", ".prj", ".cpg"})
    std::filesystem::copy_file(cvtest::FixturePath(std::string("shape/states") + ext), folder + "/up" + ext);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const int registered = ictest::RunText("Register Table \"UP.SHP\" Type SHAPEFILE CoordSys Auto Into \"up.tab\"");
  const std::string error = ictest::FirstErrorText();
  const int opened = registered ? ictest::RunText("Open Table \"UP.TAB\" As up") : 0;
  std::filesystem::current_path(previous);
  ASSERT_EQ(registered, 1) << error;
  ASSERT_EQ(opened, 1) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::EvalValue("TableInfo(up, 37)"),
            "CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0");
  EXPECT_EQ(ictest::EvalValue("TableInfo(up, 8)"), "56");
  ASSERT_EQ(ictest::RunText("Fetch First From up"), 1);
  EXPECT_EQ(ictest::EvalValue("ObjectInfo(up.obj, 1)"), "7");
}

// Every fixture shapefile with the persistent cache: the map file stays beside the .TAB,
// and opened again without the shapefile's geometry the objects read from it still agree
// with the independent reader, row by row.
TEST_F(ShapefileTables, ThePersistentCacheIsAMapFileKeptBesideTheTab) {
  struct Case {
    const char *name, *options;
  } cases[] = {{"borders", "CoordSys Auto"}, {"states", "CoordSys Auto"}, {"places", "CoordSys Earth Projection 1, 104"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(RegisterAndOpen(c.name, std::string(c.options) + " PersistentCache On"), nullptr);
    EXPECT_TRUE(fs::exists(folder + "/" + c.name + ".MAP"));
    ASSERT_EQ(ictest::RunText(std::string("Close Table ") + c.name), 1);
    fs::remove(folder + "/" + c.name + ".shp");
    fs::remove(folder + "/" + c.name + ".shx");
    ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/" + c.name + ".TAB\""), 1) << ictest::FirstErrorText();
    cv::TableRecord *t = cv::FindTable(c.name);
    ASSERT_NE(t, nullptr);
    const auto rows = ictest::LoadExpected(c.name);
    ASSERT_EQ(cv::GetTableRowCount(t), static_cast<std::int32_t>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const ictest::RowObject o = ictest::ReadRowObject(t, static_cast<std::int32_t>(r + 1));
      ASSERT_NE(o.type, 0) << "row " << r + 1;
      EXPECT_TRUE(ictest::SameRings(o.rings, rows[r].rings, Tolerance(t))) << "row " << r + 1;
    }
    ASSERT_EQ(ictest::RunText(std::string("Close Table ") + c.name), 1);
  }
}

TEST_F(ShapefileTables, WithoutTheCacheNoMapFileStays) {
  ASSERT_NE(RegisterAndOpen("places", "CoordSys Auto PersistentCache Off"), nullptr);
  EXPECT_FALSE(fs::exists(folder + "/places.MAP"));
  ASSERT_EQ(ictest::RunText("Close Table places"), 1);
  EXPECT_FALSE(fs::exists(folder + "/places.MAP"));
  for (const auto &e : fs::directory_iterator(folder))
    EXPECT_NE(e.path().extension().string(), ".MAP") << e.path();
}

TEST_F(ShapefileTables, RowsWithoutAReadableRecordGetNoObject) {
  // A shapefile of three records (a point, a null shape, a point whose type is damaged,
  // a point) under the 177 rows of the places' .dbf.
  ictest::CopyFixtures({"shape/places.dbf"}, folder);
  ictest::ShapeBytes s;
  s.type = cv::kShapePoint;
  auto point = [](double x, double y) {
    std::vector<std::uint8_t> b;
    ictest::PutLE32(b, cv::kShapePoint);
    ictest::PutLEDouble(b, x);
    ictest::PutLEDouble(b, y);
    return b;
  };
  std::vector<std::uint8_t> none;
  ictest::PutLE32(none, cv::kShapeNull);
  std::vector<std::uint8_t> damaged = point(5, 5);
  damaged[0] = 77;
  s.records = {point(10, 20), none, damaged, point(30, 40)};
  s.Write(folder + "/places");
  ASSERT_EQ(ictest::RunText("Register Table \"" + folder + "/places.shp\" Type SHAPEFILE CoordSys Earth Projection 1, 104"), 1)
      << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/places.TAB\""), 1) << ictest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("places");
  ASSERT_NE(t, nullptr);
  const int types[] = {cv::kObjPoint, 0, 0, cv::kObjPoint, 0, 0};
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(ictest::ReadRowObject(t, row).type, types[row - 1]) << row;
  const auto fourth = ictest::ReadRowObject(t, 4);
  ASSERT_EQ(fourth.rings.size(), 1u);
  EXPECT_NEAR(fourth.rings[0][0].x, 30, 1e-6);
  EXPECT_NEAR(fourth.rings[0][0].y, 40, 1e-6);
  EXPECT_EQ(ictest::EvalValue("TableInfo(places, 8)"), "177");
  const cv::ShapefileBuildCounts counts = cv::LastShapefileBuildCounts();
  EXPECT_EQ(counts.processed, 4);
  EXPECT_EQ(counts.skipped, 2);
}

// Records inside the file that do not read are named in a warning with their count (a
// null shape is no damage): a part count, a point count or a part start that does not fit
// its record, and a record's own type is no damage either.
TEST_F(ShapefileTables, DamagedRecordsAreCountedInAWarning) {
  auto polygon = [](std::int32_t parts, std::int32_t points, std::int32_t start) {
    std::vector<std::uint8_t> b;
    ictest::PutLE32(b, cv::kShapePolygon);
    for (double v : {0.0, 0.0, 1.0, 1.0}) ictest::PutLEDouble(b, v);
    ictest::PutLE32(b, parts);
    ictest::PutLE32(b, points);
    ictest::PutLE32(b, start);
    for (double v : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 0.0, 0.0}) ictest::PutLEDouble(b, v);
    return b;
  };
  std::vector<std::uint8_t> none;
  ictest::PutLE32(none, cv::kShapeNull);
  std::vector<std::uint8_t> point;
  ictest::PutLE32(point, cv::kShapePoint);
  ictest::PutLEDouble(point, 1);
  ictest::PutLEDouble(point, 1);
  struct Case {
    const char *name;
    std::vector<std::vector<std::uint8_t>> records;
    int damaged;  // 0: no warning
  };
  const Case cases[] = {
      {"sound", {polygon(1, 4, 0), none}, 0},
      {"manyparts", {polygon(100000000, 4, 0), polygon(1, 4, 0)}, 1},
      {"negative", {polygon(1, -5, 0), polygon(1, 4, 0)}, 1},
      {"startpast", {polygon(1, 4, 9), none}, 1},
      {"two", {polygon(1, 400, 0), point, polygon(100000000, 4, 0)}, 2},
  };
  for (const Case &c : cases) {
    const std::string base = folder + "/" + c.name;
    ictest::ShapeBytes s;
    s.type = cv::kShapePolygon;
    s.records = c.records;
    s.Write(base);
    ictest::CopyFixtures({"shape/places.dbf"}, folder);
    fs::rename(folder + "/places.dbf", base + ".dbf");
    ASSERT_EQ(ictest::RunText("Register Table \"" + base + ".shp\" Type SHAPEFILE CoordSys Earth Projection 1, 104"), 1)
        << c.name << ": " << ictest::FirstErrorText();
    cv::ClearErrors();
    ASSERT_EQ(ictest::RunText("Open Table \"" + base + ".TAB\""), 1) << c.name << ": " << ictest::FirstErrorText();
    const std::string counts = std::to_string(c.damaged) + " of its " + std::to_string(c.records.size());
    bool named = false, any = false;
    for (const cvtest::PostedError &e : cvtest::PostedErrors()) {
      if (e.id != cv::kMsgShapefileRecordsDamaged) continue;
      any = true;
      named = named || (e.arg1 == base + ".shp" && e.arg2 == counts);
    }
    EXPECT_EQ(any, c.damaged > 0) << c.name << ": " << ictest::FirstErrorText();
    if (c.damaged) { EXPECT_TRUE(named) << c.name << ": " << ictest::FirstErrorText(); }
    ASSERT_EQ(ictest::RunText("Close All"), 1);
  }
  cv::ClearErrors();
}

// An index cut short (a copy broken off, the .shx written last): the records it lost are
// found by walking the main file, every row keeps its object, and the warning names the
// index, not the main file. With the main file cut too, the rows past its end have none.
TEST_F(ShapefileTables, AnIndexCutShortStillFindsEveryRecord) {
  cv::TableRecord *whole = RegisterAndOpen("places", "CoordSys Earth Projection 1, 104");
  ASSERT_NE(whole, nullptr);
  const std::int32_t rows = cv::GetTableRowCount(whole);
  ASSERT_GT(rows, 100);
  std::vector<ictest::RowObject> objects;
  for (std::int32_t row = 1; row <= rows; ++row) objects.push_back(ictest::ReadRowObject(whole, row));
  const std::string shx = ictest::ReadWhole(folder + "/places.shx");
  const std::string shp = ictest::ReadWhole(folder + "/places.shp");
  ASSERT_EQ(shx.size(), 100u + 8u * static_cast<std::size_t>(rows));
  struct Cut {
    const char *name;
    std::size_t index, main;  // bytes kept
    int walked, withObject;
  };
  const Cut cuts[] = {
      {"headeronly", 100, shp.size(), rows, rows},
      {"half", 100 + 8 * 50, shp.size(), rows - 50, rows},
      {"lastentry", shx.size() - 4, shp.size(), 1, rows},
      {"bothcut", 100 + 8 * 50, shp.size() - 28 * 20 - 3, rows - 50 - 21, rows - 21},
  };
  for (const Cut &c : cuts) {
    const std::string base = folder + "/" + c.name;
    fs::copy_file(folder + "/places.dbf", base + ".dbf");
    ictest::WriteWhole(base + ".shx", shx.substr(0, c.index));
    ictest::WriteWhole(base + ".shp", shp.substr(0, c.main));
    cv::ClearErrors();
    ASSERT_EQ(ictest::RunText("Register Table \"" + base + ".shp\" Type SHAPEFILE CoordSys Earth Projection 1, 104"), 1)
        << c.name << ": " << ictest::FirstErrorText();
    bool named = false, mainBlamed = false;
    for (const cvtest::PostedError &e : cvtest::PostedErrors()) {
      named = named || (e.id == cv::kMsgShapefileIndexShort && e.arg1 == base + ".shx" &&
                        e.arg2 == std::to_string(c.walked));
      mainBlamed = mainBlamed || e.id == cv::kMsgShapefileRecordsMissing;
    }
    EXPECT_TRUE(named) << c.name << ": " << ictest::FirstErrorText();
    EXPECT_EQ(mainBlamed, c.withObject < rows) << c.name;
    ASSERT_EQ(ictest::RunText("Open Table \"" + base + ".TAB\""), 1) << c.name << ": " << ictest::FirstErrorText();
    cv::TableRecord *t = cv::FindTable(c.name);
    ASSERT_NE(t, nullptr) << c.name;
    for (std::int32_t row = 1; row <= rows; ++row) {
      const ictest::RowObject got = ictest::ReadRowObject(t, row);
      const ictest::RowObject &want = objects[static_cast<std::size_t>(row - 1)];
      if (row > c.withObject) {
        EXPECT_EQ(got.type, 0) << c.name << " row " << row;
        continue;
      }
      ASSERT_EQ(got.type, want.type) << c.name << " row " << row;
      ASSERT_EQ(got.rings.size(), want.rings.size()) << c.name << " row " << row;
      for (std::size_t k = 0; k < got.rings.size(); ++k) {
        ASSERT_EQ(got.rings[k].size(), want.rings[k].size()) << c.name << " row " << row;
        for (std::size_t i = 0; i < got.rings[k].size(); ++i) {
          EXPECT_EQ(got.rings[k][i].x, want.rings[k][i].x) << c.name << " row " << row;
          EXPECT_EQ(got.rings[k][i].y, want.rings[k][i].y) << c.name << " row " << row;
        }
      }
    }
  }
  cv::ClearErrors();
}

// A multipatch shapefile as ogr2ogr writes one (scripts/make_multipatch_fixture.sh): no
// map object holds its surfaces, so Register Table refuses it whatever its CoordSys clause,
// naming the file, and writes no .TAB; a .TAB written for it elsewhere opens its rows with
// a warning that says why they have no object.
TEST_F(ShapefileTables, AMultipatchFileRegistersWithoutObjectsAndSaysWhy) {
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/multipatch/";
  for (const char *ext : {".shp", ".shx", ".dbf", ".prj"})
    fs::copy_file(data + "surfaces" + ext, folder + "/surfaces" + ext);
  const std::string shp = folder + "/surfaces.shp";
  for (const char *clause : {"CoordSys Auto", "CoordSys Earth Projection 1, 104"}) {
    cv::ClearErrors();
    fs::remove(folder + "/surfaces.TAB");
    EXPECT_EQ(ictest::RunText("Register Table \"" + shp + "\" Type SHAPEFILE " + clause), 1)
        << clause << ": " << ictest::FirstErrorText();
    EXPECT_TRUE(cv::HasError(cv::kMsgShapefileMultipatch)) << clause;
    EXPECT_NE(ictest::FirstErrorText().find(shp), std::string::npos) << ictest::FirstErrorText();
    EXPECT_TRUE(fs::exists(folder + "/surfaces.TAB")) << clause;
  }
  cv::ClearErrors();
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/surfaces.TAB\""), 1) << ictest::FirstErrorText();
  EXPECT_TRUE(cv::HasError(cv::kMsgShapefileMultipatch));
  // ogrinfo counts the features (surfaces_ogrinfo.txt): every one is a row, none has an object.
  EXPECT_NE(ictest::ReadWhole(data + "surfaces_ogrinfo.txt").find("Feature Count: 2"), std::string::npos);
  EXPECT_EQ(ictest::EvalValue("TableInfo(surfaces, 8)"), "2");
  cv::TableRecord *t = cv::FindTable("surfaces");
  ASSERT_NE(t, nullptr);
  for (int row = 1; row <= 2; ++row) EXPECT_EQ(ictest::ReadRowObject(t, row).type, 0) << row;
  cv::ClearErrors();
}

TEST_F(ShapefileTables, RegistrationFailuresLeaveNoTab) {
  ictest::CopyFixtures({"shape/places.dbf", "shape/places.shp"}, folder);
  // No index: 923 names it, 3296 follows.
  cv::ClearErrors();
  EXPECT_EQ(ictest::RunText("Register Table \"" + folder + "/places.shp\" Type SHAPEFILE CoordSys Earth Projection 1, 104"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgFileNotExamined));
  EXPECT_TRUE(cv::HasError(cv::kMsgShapefileUnusable));
  EXPECT_FALSE(fs::exists(folder + "/places.TAB"));
  // CoordSys Auto of a missing shapefile names the shapefile, not its .prj.
  for (const char *name : {"/missing.shp", "/places.shp"}) {
    cv::ClearErrors();
    EXPECT_EQ(ictest::RunText("Register Table \"" + folder + name + "\" Type SHAPEFILE CoordSys Auto"), 0);
    EXPECT_TRUE(cv::HasError(cv::kMsgShapefileUnusable)) << name;
    EXPECT_FALSE(cv::HasError(cv::kMsgShapefileCoordSysUnread)) << name;
  }
  // CoordSys Auto without a .prj: 1707.
  ictest::CopyFixtures({"shape/places.shx"}, folder);
  cv::ClearErrors();
  EXPECT_EQ(ictest::RunText("Register Table \"" + folder + "/places.shp\" Type SHAPEFILE CoordSys Auto"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgShapefileCoordSysUnread));
  EXPECT_FALSE(fs::exists(folder + "/places.TAB"));
  // The CoordSys clause is required.
  cv::ClearErrors();
  EXPECT_EQ(ictest::RunText("Register Table \"" + folder + "/places.shp\" Type SHAPEFILE"), 0);
  EXPECT_FALSE(fs::exists(folder + "/places.TAB"));
  cv::ClearErrors();
}

// The shapefiles ogr2ogr wrote with a .cpg (scripts/make_shapefile_charset_fixtures.sh):
// without a Charset clause the .cpg names the set, so the names read as ogr2ogr reads
// them; a Charset clause still rules. The system set is WindowsLatin1 here: the Cyrillic
// table is checked by its set and its Latin row.
TEST_F(ShapefileTables, TheCpgNamesTheAttributesCharacterSet) {
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/charset_shp/";
  const struct {
    const char *name;
    const char *clause;     // the Charset clause, or none
    const char *set;        // the set the .TAB names
    std::vector<int> rows;  // the rows whose names are ogr2ogr's
  } cases[] = {
      {"places_utf8", "", "UTF-8", {1, 2, 3, 4, 5}},
      {"places_latin1", "", "ISO8859_1", {1, 2, 3, 4, 5}},
      {"places_1251", "", "WindowsCyrillic", {3}},
      {"places_gbk", "", "WindowsSimpChinese", {3}},
      {"places_utf8", " Charset \"WindowsLatin1\"", "WindowsLatin1", {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + c.clause);
    for (const char *ext : {".shp", ".shx", ".dbf", ".cpg", ".prj"})
      fs::copy_file(data + c.name + ext, folder + "/" + c.name + ext, fs::copy_options::overwrite_existing);
    const std::string tab = folder + "/" + c.name + ".TAB";
    ASSERT_EQ(ictest::RunText(std::string("Register Table \"") + folder + "/" + c.name + ".shp\" Type SHAPEFILE" +
                              c.clause + " CoordSys Auto"),
              1)
        << ictest::FirstErrorText();
    std::ifstream tabText(tab);
    std::stringstream tabWhole;
    tabWhole << tabText.rdbuf();
    EXPECT_NE(tabWhole.str().find(std::string("Charset \"") + c.set + "\""), std::string::npos) << tabWhole.str();
    ASSERT_EQ(ictest::RunText("Open Table \"" + tab + "\""), 1) << ictest::FirstErrorText();
    std::vector<std::string> reference;
    std::ifstream in(data + c.name + "_reference.csv");
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) reference.push_back(line.substr(line.find(',') + 1));
    for (int row : c.rows) {
      ASSERT_EQ(ictest::RunText("Fetch Rec " + std::to_string(row) + " From " + c.name), 1);
      EXPECT_EQ(ictest::Latin1ToUtf8(ictest::EvalValue(std::string(c.name) + ".name")), reference[row - 1]) << row;
    }
    if (c.rows.empty()) {
      // Read as Latin 1, UTF-8's two bytes are two characters.
      ASSERT_EQ(ictest::RunText(std::string("Fetch First From ") + c.name), 1);
      EXPECT_EQ(ictest::Latin1ToUtf8(ictest::EvalValue(std::string(c.name) + ".name")), "C\xC3\x83\xC2\xB4te d'Ivoire");
    }
    ictest::RunText(std::string("Close Table ") + c.name);
  }
}

// A Charset clause after CoordSys is refused with a message that says where it goes.
TEST_F(ShapefileTables, ACharsetAfterTheCoordSysSaysWhereItGoes) {
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/charset_shp/";
  for (const char *ext : {".shp", ".shx", ".dbf", ".cpg", ".prj"})
    fs::copy_file(data + "places_latin1" + ext, folder + "/places_latin1" + ext);
  cv::ClearErrors();
  EXPECT_EQ(ictest::RunText("Register Table \"" + folder + "/places_latin1.shp\" Type SHAPEFILE CoordSys Auto Charset \"UTF-8\""), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgShapefileCharsetOrder));
  EXPECT_FALSE(fs::exists(folder + "/places_latin1.TAB"));
  cv::ClearErrors();
}

// Shapefiles that ogr2ogr wrote in projected systems (scripts/make_projected_shapefile_fixtures.sh):
// each registered with CoordSys Auto gives back the longitudes and latitudes of the places
// ogr2ogr projected. The web maps' Mercator, on the sphere of radius 6378137, was read as
// WGS 84's ellipsoidal Mercator (Tromso 14 km north of itself); the Mercator with a latitude
// of true scale, the Lambert azimuthal equal-area, the polar stereographics of the Arctic
// and Antarctic grids (their scale true at a latitude, not at the pole) and the
// equidistant conic were refused.
TEST_F(ShapefileTables, ProjectedPrjFilesGiveBackThePlaces) {
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/projected_shp/";
  struct Place {
    std::string name;
    double lon, lat;
  };
  std::vector<Place> places;
  std::ifstream csv(data + "places.csv");
  std::string line;
  std::getline(csv, line);
  while (std::getline(csv, line)) {
    std::istringstream fields(line);
    Place p;
    std::string lon, lat;
    std::getline(fields, p.name, ',');
    std::getline(fields, lon, ',');
    std::getline(fields, lat, ',');
    p.lon = std::stod(lon);
    p.lat = std::stod(lat);
    places.push_back(p);
  }
  ASSERT_EQ(places.size(), 5u);
  const int session = cv::GetSessionCoordSysIndex();
  struct Case {
    const char *name;
    const char *clause;  // the start of the table's CoordSys clause
  };
  const Case cases[] = {
      {"web_mercator", "CoordSys Earth Projection 10, 999, 54, 0, 0, 0, \"m\", 0 "},
      {"world_mercator", "CoordSys Earth Projection 10, 104, \"m\", 0 "},
      {"mercator_41", "CoordSys Earth Projection 26, 104, \"m\", 100, -41 "},
      {"europe_laea",
       "CoordSys Earth Projection 4, 115, \"m\", 10, 52, 90 Affine Units \"m\", 1, 0, 4321000, 0, 1, 3210000 "},
      // Polar stereographics by their latitude of true scale: the scale at the pole follows.
      {"arctic_ps", "CoordSys Earth Projection 20, 104, \"m\", -45, 90, 0.96985819"},
      {"antarctic_ps", "CoordSys Earth Projection 20, 104, \"m\", 0, -90, 0.97276901"},
      {"world_eqdc", "CoordSys Earth Projection 6, 104, \"m\", 0, 0, 60, 60, 0, 0 "},
  };
  for (const Case &c : cases) {
    for (const char *ext : {".shp", ".shx", ".dbf", ".prj"})
      fs::copy_file(data + c.name + ext, folder + "/" + c.name + ext, fs::copy_options::overwrite_existing);
    ASSERT_EQ(ictest::RunText("Register Table \"" + folder + "/" + c.name + ".shp\" Type SHAPEFILE CoordSys Auto"), 1)
        << c.name << ": " << ictest::FirstErrorText();
    ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/" + c.name + ".TAB\" As t"), 1) << ictest::FirstErrorText();
    EXPECT_EQ(ictest::EvalValue("TableInfo(t, 29)").rfind(c.clause, 0), 0u)
        << c.name << ": " << ictest::EvalValue("TableInfo(t, 29)");
    ASSERT_EQ(ictest::RunText("Set CoordSys Earth Projection 1, 104"), 1);
    for (std::size_t row = 1; row <= places.size(); ++row) {
      const Place &p = places[row - 1];
      ASSERT_EQ(ictest::RunText("Fetch Rec " + std::to_string(row) + " From t"), 1);
      EXPECT_EQ(ictest::EvalValue("t.name"), p.name);
      EXPECT_NEAR(std::stod(ictest::EvalValue("CentroidX(t.obj)")), p.lon, 1e-6) << c.name << " " << p.name;
      EXPECT_NEAR(std::stod(ictest::EvalValue("CentroidY(t.obj)")), p.lat, 1e-6) << c.name << " " << p.name;
    }
    cv::SetSessionCoordSysIndex(session);
    ASSERT_EQ(ictest::RunText("Close Table t"), 1);
  }
}

// Shapefiles whose .prj names its datum only as ESRI does ("D_Israel", "D_OSGB_1936",
// "D_CH1903+"), with no EPSG code and no shift in the text, and a Michigan oblique
// Mercator on NAD 83 (scripts/make_named_datum_shapefile_fixtures.sh). Israel 1993 lies on
// GRS 80 and was taken for a datum without a shift, every place some 70 m from where
// ogr2ogr put it; the British, Swiss and Michigan grids were refused. Read through the system the spatial-reference
// library recognises, each gives back the longitudes and latitudes ogr2ogr projected. A
// transverse Mercator on ED50 that no EPSG system is was refused ("D_European_1950" had no
// number here), and the south-orientated Lo15 grid was read as an ordinary transverse
// Mercator, every place mirrored through the false origin: both now give back the places
// within 1e-6 degrees, ED50 through its own number and the Lo15 grid through an Affine part.
TEST_F(ShapefileTables, PrjFilesOfNamedDatumsGiveBackThePlaces) {
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/projected_shp/";
  struct Place {
    std::string name, system;
    double lon, lat;
  };
  std::vector<Place> places;
  std::ifstream csv(data + "named_datum_places.csv");
  std::string line;
  std::getline(csv, line);
  while (std::getline(csv, line)) {
    std::istringstream fields(line);
    Place p;
    std::string lon, lat;
    std::getline(fields, p.name, ',');
    std::getline(fields, p.system, ',');
    std::getline(fields, lon, ',');
    std::getline(fields, lat, ',');
    p.lon = std::stod(lon);
    p.lat = std::stod(lat);
    places.push_back(p);
  }
  ASSERT_EQ(places.size(), 18u);
  // The projection file the program ships, whose entries carry the datums' shifts.
  const std::string projections = ictest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/src/coordsys/data/corvane.PRJ");
  ASSERT_EQ(cv::LoadProjectionFileBytes(projections.data(), projections.size()), 1);
  struct Reload {
    ~Reload() { cv::CloseProjectionFileCache(); }
  } reload;
  const int session = cv::GetSessionCoordSysIndex();
  const struct {
    const char *system;
    const char *clause;  // the start of the table's CoordSys clause, or any
    double tolerance;    // degrees; 2e-6 is some 20 cm
  } systems[] = {
      {"israel_tm", "", 2e-6},
      {"british_ng", "", 2e-6},
      {"swiss_lv95", "", 2e-6},
      {"michigan_om", "", 2e-6},
      {"ed50_tm", "CoordSys Earth Projection 8, 28, \"m\", 9, 0, 0.9996, 700000, 0 ", 1e-6},
      {"lo15_south", "CoordSys Earth Projection 8, 104, \"m\", 15, 0, 1, 0, 0 Affine Units \"m\", -1, 0, 0, 0, -1, 0 ",
       1e-6},
  };
  for (const auto &s : systems) {
    const char *system = s.system;
    for (const char *ext : {".shp", ".shx", ".dbf", ".prj"})
      fs::copy_file(data + system + ext, folder + "/" + system + ext, fs::copy_options::overwrite_existing);
    ASSERT_EQ(ictest::RunText("Register Table \"" + folder + "/" + system + ".shp\" Type SHAPEFILE CoordSys Auto"), 1)
        << system << ": " << ictest::FirstErrorText();
    ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/" + system + ".TAB\" As t"), 1) << ictest::FirstErrorText();
    EXPECT_EQ(ictest::EvalValue("TableInfo(t, 29)").rfind(s.clause, 0), 0u)
        << system << ": " << ictest::EvalValue("TableInfo(t, 29)");
    ASSERT_EQ(ictest::RunText("Set CoordSys Earth Projection 1, 104"), 1);
    int row = 0;
    for (const Place &p : places) {
      if (p.system != system) continue;
      ASSERT_EQ(ictest::RunText("Fetch Rec " + std::to_string(++row) + " From t"), 1);
      EXPECT_EQ(ictest::EvalValue("t.name"), p.name);
      EXPECT_NEAR(std::stod(ictest::EvalValue("CentroidX(t.obj)")), p.lon, s.tolerance) << system << " " << p.name;
      EXPECT_NEAR(std::stod(ictest::EvalValue("CentroidY(t.obj)")), p.lat, s.tolerance) << system << " " << p.name;
    }
    EXPECT_EQ(row, 3) << system;
    cv::SetSessionCoordSysIndex(session);
    ASSERT_EQ(ictest::RunText("Close Table t"), 1);
  }
}

// The library's recognition is taken only for the system the text is: the Israeli grid as
// ogr2ogr writes it takes the projection file's entry with Israel 1993's shift, and the
// same text with another false easting is no EPSG system and keeps its own parameters.
TEST(ShapefileCoordSys, ARecognisedSystemIsTakenOnlyWhenItIsTheText) {
  const std::string projections = ictest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/src/coordsys/data/corvane.PRJ");
  ASSERT_EQ(cv::LoadProjectionFileBytes(projections.data(), projections.size()), 1);
  struct Reload {
    ~Reload() { cv::CloseProjectionFileCache(); }
  } reload;
  const std::string israel =
      ictest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/projected_shp/israel_tm.prj");
  const std::size_t easting = israel.find("219529.584");
  ASSERT_NE(easting, std::string::npos);
  std::string moved = israel;
  moved.replace(easting, 10, "219000.0");
  struct Case {
    std::string wkt;
    const char *start;  // of the clause
  };
  const Case cases[] = {
      {israel, "CoordSys Earth Projection 8, 9999, 0, 23.772, 17.49, 17.859, 0.3132, 1.85274, -1.67299, -5.4262, 0, "},
      {moved, "CoordSys Earth Projection 8, 74, \"m\", 35.2045169444444, 31.7343936111111, 1.0000067, 219000, "},
  };
  for (const Case &c : cases) {
    char clause[400] = "";
    ASSERT_EQ(cv::SpatialReferenceToClause(c.wkt.data(), static_cast<int>(c.wkt.size()), clause, sizeof clause), 1)
        << c.wkt;
    EXPECT_EQ(std::string(clause).rfind(c.start, 0), 0u) << clause;
  }
}

TEST(ShapefileMetadata, PersistentCacheValues) {
  struct Case {
    const char *value;
    int cached;
  };
  const Case cases[] = {{"TRUE", 1}, {"yes", 1}, {"FALSE", 0}, {"false", 0}, {"FaLsE", 0}, {"", 0}};
  EXPECT_EQ(cv::IsShapefilePersistentCache(nullptr), 0);
  for (const Case &c : cases) {
    cv::MetadataNode *tree = cv::NewMetadataNode();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(cv::IsShapefilePersistentCache(tree), 0);
    cv::SetMetadataKeyPath(tree, "\\Shapefile\\PersistentCache", c.value);
    EXPECT_EQ(cv::IsShapefilePersistentCache(tree), c.cached) << c.value;
    cv::FreeMetadataTree(tree);
  }
}

TEST(ShapefileCoordSys, WellKnownTextAsClauses) {
  struct Case {
    const char *wkt;
    const char *clause;  // null: no clause form
  };
  const Case cases[] = {
      {"GEOGCS[\"GCS_unnamed\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
       "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]",
       "CoordSys Earth Projection 1, 104"},
      {"GEOGCS[\"GCS_North_American_1983\",DATUM[\"D_North_American_1983\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],"
       "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]",
       "CoordSys Earth Projection 1, 74"},
      {"PROJCS[\"WGS_1984_UTM_Zone_33N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
       "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
       "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",15.0],"
       "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]",
       "CoordSys Earth Projection 8, 104, \"m\", 15, 0, 0.9996, 500000, 0"},
      // Units by their length: a chain of 20.1168 m is the clause's chain; Clarke's foot,
      // 0.3047972654 m, and the US survey chain are near units of ours but none of them.
      {"PROJCS[\"x\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",1000.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",15.0],PARAMETER[\"Scale_Factor\",1.0],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Chain\",20.1168]]",
       "CoordSys Earth Projection 8, 104, \"ch\", 15, 0, 1, 1000, 0"},
      {"PROJCS[\"x\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",1000.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",15.0],PARAMETER[\"Scale_Factor\",1.0],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Foot_Clarke\",0.3047972654]]",
       nullptr},
      {"PROJCS[\"x\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",1000.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",15.0],PARAMETER[\"Scale_Factor\",1.0],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Chain_US\",20.11684023368047]]",
       nullptr},
      // ED50-ED77 is not ED50.
      {"PROJCS[\"x\",GEOGCS[\"x\",DATUM[\"D_European_1950_ED77\",SPHEROID[\"International_1924\",6378388.0,297.0]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",1000.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",15.0],PARAMETER[\"Scale_Factor\",1.0],PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]",
       nullptr},
      // Projections with no form here: the equidistant cylindrical, the cylindrical
      // equal-area on the ellipsoid (ours is worked on the sphere), the rectified skew
      // orthomorphic (its grid turned from the centre line's azimuth).
      {"PROJCS[\"x\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Equidistant_Cylindrical\"],PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",0.0],PARAMETER[\"Standard_Parallel_1\",30.0],UNIT[\"Meter\",1.0]]",
       nullptr},
      {"PROJCS[\"x\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Cylindrical_Equal_Area\"],PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",0.0],PARAMETER[\"Standard_Parallel_1\",30.0],UNIT[\"Meter\",1.0]]",
       nullptr},
      {"PROJCS[\"x\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Rectified_Skew_Orthomorphic_Center\"],PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Scale_Factor\",0.99984],PARAMETER[\"Azimuth\",-36.97],PARAMETER[\"Longitude_Of_Center\",102.25],PARAMETER[\"Latitude_Of_Center\",4.0],PARAMETER[\"XY_Plane_Rotation\",-36.87],UNIT[\"Meter\",1.0]]",
       nullptr},
      // A datum that has no number here, and text that is not a system.
      {"GEOGCS[\"x\",DATUM[\"D_Somewhere\",SPHEROID[\"Odd\",6377000.0,300.0]],PRIMEM[\"Greenwich\",0.0],"
       "UNIT[\"Degree\",0.0174532925199433]]",
       nullptr},
      // WGS 84 by name on another ellipsoid is not WGS 84.
      {"GEOGCS[\"x\",DATUM[\"D_WGS_1984\",SPHEROID[\"Odd\",6377000.0,300.0]],PRIMEM[\"Greenwich\",0.0],"
       "UNIT[\"Degree\",0.0174532925199433]]",
       nullptr},
      {"not a coordinate system", nullptr},
      {"", nullptr},
  };
  for (const Case &c : cases) {
    char clause[400] = "";
    const int ok = cv::SpatialReferenceToClause(c.wkt, static_cast<int>(std::strlen(c.wkt)), clause,
                                                sizeof clause);
    if (!c.clause) {
      EXPECT_EQ(ok, 0) << c.wkt;
      continue;
    }
    ASSERT_EQ(ok, 1) << c.wkt;
    EXPECT_STREQ(clause, c.clause);
  }
}

}  // namespace shapefile_table_test
}  // namespace
