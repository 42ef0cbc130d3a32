// Translator tables: GeoPackage, GeoJSON and KML data sets ogr2ogr wrote from the native
// fixture tables (data/translator/, scripts/make_translator_data.sh) registered with
// Register Table ... Type "FME" and opened from their .TAB: the rows and objects equal
// the native tables' (opened beside them), Select and Fme Refresh Table work on them,
// the .TAB keeps the link but never a password, and failures say why and leave nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "tables/feature_styles.h"
#include "render/style_clause.h"
#include "foundation/message_ids.h"
#include "interchange_support.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "tables/formats/translator/translator_tables.h"
#include "tables/table_versions.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {
namespace translator_table_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/translator/";

class TranslatorTables : public ::testing::Test {
 protected:
  void SetUp() override { folder = ictest::FreshFolder("translator"); }
  void TearDown() override { ictest::CloseEverything(); }

  // A copy of a data set in the test's folder (the .TAB goes beside it).
  std::string Copy(const std::string &name) {
    fs::copy_file(kData + name, folder + "/" + name, fs::copy_options::overwrite_existing);
    fs::permissions(folder + "/" + name, fs::perms::owner_write, fs::perm_options::add);
    return folder + "/" + name;
  }
  std::string folder;
};

struct FormatCase {
  const char *file;     // the data set
  const char *format;   // the driver
  const char *layer;    // feature type, also the native table's name
  std::vector<std::string> columns;
  double tolerance;     // coordinates as the format keeps them
};

class TranslatorFormats : public TranslatorTables, public ::testing::WithParamInterface<FormatCase> {};

// Numbers are compared as numbers: a Decimal column of the native table comes back as a
// Float where the format keeps no decimals.
// A format without a time type keeps a time as its text ("02:02:14" for 020214000).
bool SameValue(const std::string &a, const std::string &b) {
  if (a == b) return true;
  if (a.size() == 8 && a[2] == ':' && a[5] == ':' && b.size() == 9)
    return a.substr(0, 2) + a.substr(3, 2) + a.substr(6, 2) + "000" == b;
  char *ea = nullptr, *eb = nullptr;
  const double x = std::strtod(a.c_str(), &ea), y = std::strtod(b.c_str(), &eb);
  if (ea == a.c_str() || eb == b.c_str() || *ea || *eb) return false;
  return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
}

TEST_P(TranslatorFormats, RowsAndObjectsEqualTheNativeTables) {
  const FormatCase c = GetParam();
  const std::string data = Copy(c.file);
  const std::string native = cvtest::CopyFixtureTable(std::string("world/") + c.layer, folder);
  ASSERT_EQ(ictest::RunText("Register Table \"" + data + "\" Type \"FME\" Format \"" + c.format +
                            "\" Schema \"" + c.layer + "\" Into \"" + folder + "/tr_" + c.layer + ".tab\""),
            1)
      << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/tr_" + c.layer + ".tab\" As tr"), 1)
      << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Open Table \"" + native + "\" As nat"), 1) << ictest::FirstErrorText();
  cv::TableRecord *tr = cv::FindTable("tr");
  cv::TableRecord *nat = cv::FindTable("nat");
  ASSERT_NE(tr, nullptr);
  ASSERT_NE(nat, nullptr);
  EXPECT_TRUE(cv::IsFmeTable(tr));
  const std::int32_t rows = cv::GetTableRowCount(nat);
  ASSERT_GT(rows, 0);
  EXPECT_EQ(cv::GetTableRowCount(tr), rows);
  // The count ogrinfo gave for the layer when the data set was written.
  const std::string info = ictest::ReadWhole(kData + c.file + ".info");
  const std::size_t at = info.find(std::string("Layer name: ") + c.layer + "\n");
  ASSERT_NE(at, std::string::npos) << info;
  const std::size_t count = info.find("Feature Count: ", at);
  ASSERT_NE(count, std::string::npos) << info;
  EXPECT_EQ(std::atoi(info.c_str() + count + 15), rows);
  EXPECT_EQ(ictest::EvalValue("TableInfo(tr, 5)"), "T");  // mappable
  const auto got = ictest::TableValues("tr", c.columns);
  const auto want = ictest::TableValues("nat", c.columns);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t r = 0; r < want.size(); ++r)
    for (std::size_t k = 0; k < c.columns.size(); ++k)
      EXPECT_TRUE(SameValue(got[r][k], want[r][k]))
          << c.file << " row " << r + 1 << " " << c.columns[k] << ": " << got[r][k] << " vs " << want[r][k];
  for (std::int32_t r = 1; r <= rows; ++r) {
    const ictest::RowObject a = ictest::ReadRowObject(tr, r), b = ictest::ReadRowObject(nat, r);
    ASSERT_EQ(a.type, b.type) << c.file << " row " << r;
    EXPECT_TRUE(ictest::SameRings(a.rings, b.rings, c.tolerance)) << c.file << " row " << r;
  }
  // Queries run on it as on any table; it is read-only throughout.
  ASSERT_EQ(ictest::RunText("Select * From tr Where RowID <= 3 Into three"), 1) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::EvalValue("TableInfo(three, 8)"), "3");
  EXPECT_NE(ictest::RunText("Delete From tr Where RowID = 1"), 1);
  cv::ClearErrors();
}

INSTANTIATE_TEST_SUITE_P(
    Formats, TranslatorFormats,
    ::testing::Values(
        FormatCase{"world.gpkg", "GPKG", "countries", {"code", "name", "area_deg", "parts", "founded", "updated"}, 1e-6},
        FormatCase{"world.gpkg", "GPKG", "places", {"code", "name", "pop", "noon"}, 1e-6},
        FormatCase{"world.gpkg", "GPKG", "borders", {"code", "name"}, 1e-6},
        FormatCase{"places.geojson", "GeoJSON", "places", {"code", "name", "pop"}, 1e-6},
        FormatCase{"countries.geojson", "GeoJSON", "countries", {"code", "name", "parts"}, 1e-6},
        FormatCase{"places.kml", "LIBKML", "places", {"code", "name", "pop"}, 1e-6},
        FormatCase{"borders.kml", "LIBKML", "borders", {"code", "name"}, 1e-6}));

TEST_F(TranslatorTables, TheDefinitionKeepsTheLinkAndNoPassword) {
  const std::string data = Copy("places.geojson");
  ASSERT_EQ(ictest::RunText("Register Table \"" + data +
                            "\" Type \"FME\" Format \"GeoJSON\" Schema \"places\" Settings \"FLATTEN_NESTED_ATTRIBUTES\", "
                            "\"NO\", \"Password\", \"s3cr3t\" Into \"" + folder + "/p.tab\""),
            1)
      << ictest::FirstErrorText();
  const std::string tab = ictest::ReadWhole(folder + "/p.tab");
  EXPECT_EQ(tab.find("s3cr3t"), std::string::npos) << tab;
  EXPECT_NE(tab.find("Type FME"), std::string::npos) << tab;
  EXPECT_NE(tab.find("\"\\FME\\Format\" = \"GeoJSON\""), std::string::npos) << tab;
  EXPECT_NE(tab.find("\"\\FME\\Schema\" = \"places\""), std::string::npos) << tab;
  // The data set beside the .TAB is kept by its name.
  EXPECT_NE(tab.find("\"\\FME\\DataSource\" = \"places.geojson\""), std::string::npos) << tab;
  EXPECT_NE(tab.find("FLATTEN_NESTED_ATTRIBUTES"), std::string::npos) << tab;
  // Moved together with its data set, the table still opens.
  const std::string moved = ictest::FreshFolder("translator_moved");
  fs::rename(folder + "/p.tab", moved + "/p.tab");
  fs::rename(data, moved + "/places.geojson");
  ASSERT_EQ(ictest::RunText("Open Table \"" + moved + "/p.tab\" As p"), 1) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::EvalValue("TableInfo(p, 8)"), "177");
}

TEST_F(TranslatorTables, RefreshReloadsFromTheSource) {
  const std::string data = Copy("places.geojson");
  ASSERT_EQ(ictest::RunText("Register Table \"" + data + "\" Type \"FME\" Format \"GeoJSON\" Schema \"places\""), 1)
      << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/places.TAB\" As p"), 1) << ictest::FirstErrorText();
  ASSERT_EQ(ictest::EvalValue("TableInfo(p, 8)"), "177");
  // The data set changes under the open table: two features only.
  const std::string two =
      "{\"type\":\"FeatureCollection\",\"features\":["
      "{\"type\":\"Feature\",\"properties\":{\"code\":1,\"name\":\"A\",\"pop\":1.5,\"noon\":\"12:00:00\"},"
      "\"geometry\":{\"type\":\"Point\",\"coordinates\":[1,2]}},"
      "{\"type\":\"Feature\",\"properties\":{\"code\":2,\"name\":\"B\",\"pop\":2.5,\"noon\":\"13:00:00\"},"
      "\"geometry\":{\"type\":\"Point\",\"coordinates\":[3,4]}}]}";
  ictest::WriteWhole(data, two);
  // Selected rows of the old rows would name other rows after the refresh.
  ASSERT_EQ(ictest::RunText("Select * From p Where RowID <= 5"), 1) << ictest::FirstErrorText();
  ASSERT_EQ(ictest::EvalValue("SelectionInfo(3)"), "5");
  ASSERT_EQ(ictest::RunText("Fme Refresh Table p"), 1) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::EvalValue("TableInfo(p, 8)"), "2");
  EXPECT_EQ(ictest::EvalValue("SelectionInfo(3)"), "0");
  ASSERT_EQ(ictest::RunText("Fetch Rec 2 From p"), 1);
  EXPECT_EQ(ictest::EvalValue("p.name"), "B");
  // Coordinates in longitude and latitude, whatever system an earlier test left in force.
  ASSERT_EQ(ictest::RunText("Set CoordSys Earth Projection 1, 104"), 1);
  EXPECT_EQ(ictest::EvalValue("CentroidX(p.obj)"), "3");
  // A refresh that cannot read the source keeps what the table had.
  ictest::WriteWhole(data, "not json at all");
  EXPECT_NE(ictest::RunText("Fme Refresh Table p"), 1);
  EXPECT_EQ(ictest::EvalValue("TableInfo(p, 8)"), "2");
}

TEST_F(TranslatorTables, RefreshOfOtherTablesSaysWhy) {
  cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/places.tab\" As nat"), 1);
  EXPECT_NE(ictest::RunText("Fme Refresh Table nat"), 1);
  EXPECT_NE(ictest::FirstErrorText().find("nat"), std::string::npos) << ictest::FirstErrorText();
  EXPECT_NE(ictest::RunText("Fme Refresh Table nothere"), 1);
  EXPECT_NE(ictest::FirstErrorText().find("nothere"), std::string::npos) << ictest::FirstErrorText();
}

TEST_F(TranslatorTables, ABadRegistrationLeavesNoDefinition) {
  const std::string data = Copy("places.geojson");
  struct Bad {
    const char *clauses;
  };
  const Bad cases[] = {{"Format \"GeoJSON\" Schema \"nosuchlayer\""},
                       {"Format \"NoSuchDriver\" Schema \"places\""},
                       {"Schema \"places\""}};
  for (const Bad &b : cases) {
    EXPECT_NE(ictest::RunText("Register Table \"" + data + "\" Type \"FME\" " + b.clauses + " Into \"" + folder +
                              "/bad.tab\""),
              1)
        << b.clauses;
    EXPECT_FALSE(fs::exists(folder + "/bad.tab")) << b.clauses;
  }
  // A data set that is no data set of the format.
  ictest::WriteWhole(folder + "/broken.geojson", "{\"type\":");
  EXPECT_NE(ictest::RunText("Register Table \"" + folder +
                            "/broken.geojson\" Type \"FME\" Format \"GeoJSON\" Schema \"x\""),
            1);
  EXPECT_FALSE(fs::exists(folder + "/broken.TAB"));
}

// Layers that name their systems by EPSG code (data/translator_crs/,
// scripts/make_translator_crs_fixtures.sh), registered without a CoordSys clause: the
// British National Grid takes the projection file's entry with its datum shift and the
// Antarctic polar stereographic its form by the latitude of true scale, and both give back
// the places ogr2ogr projected; a system without a CoordSys form (the cylindrical
// equal-area on the ellipsoid) is refused, naming the layer, and writes no definition.
// They were longitude/latitude tables before, every point clamped into the world's box.
// The south-orientated Lo15 grid, which has no entry of the projection file, is the
// transverse Mercator turned by its Affine part; it was read unturned, its places mirrored
// into the northern hemisphere.
TEST_F(TranslatorTables, LayerSystemsByTheirEpsgCodes) {
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/translator_crs/";
  for (const char *name : {"national_grid.geojson", "polar.geojson", "equal_area.geojson", "lo15_south.geojson"})
    fs::copy_file(data + name, folder + "/" + name, fs::copy_options::overwrite_existing);
  // The projection file the program ships.
  std::ifstream shipped(std::string(CV_SOURCE_DIR) + "/core/src/coordsys/data/corvane.PRJ", std::ios::binary);
  const std::string projections((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
  ASSERT_EQ(cv::LoadProjectionFileBytes(projections.data(), projections.size()), 1);
  struct Reload {
    ~Reload() { cv::CloseProjectionFileCache(); }
  } reload;
  ASSERT_EQ(ictest::RunText("Register Table \"" + folder + "/national_grid.geojson\" Type \"FME\" Format \"GeoJSON\" "
                            "Schema \"places\" Into \"" + folder + "/grid.tab\""),
            1)
      << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/grid.tab\" As grid"), 1) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::EvalValue("TableInfo(grid, 29)").rfind("CoordSys Earth Projection 8, 9999, 9, 446.448, -125.157, "
                                                           "542.06, -0.15, -0.247, -0.842, -20.489, 0, \"m\", -2, 49, "
                                                           "0.9996012717, 400000, -100000 ",
                                                           0),
            0u)
      << ictest::EvalValue("TableInfo(grid, 29)");
  ASSERT_EQ(ictest::RunText("Register Table \"" + folder + "/polar.geojson\" Type \"FME\" Format \"GeoJSON\" "
                            "Schema \"places\" Into \"" + folder + "/polar.tab\""),
            1)
      << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/polar.tab\" As polar"), 1) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::EvalValue("TableInfo(polar, 29)").rfind("CoordSys Earth Projection 20, 104, \"m\", 0, -90, 0.97276901", 0),
            0u)
      << ictest::EvalValue("TableInfo(polar, 29)");
  ASSERT_EQ(ictest::RunText("Register Table \"" + folder + "/lo15_south.geojson\" Type \"FME\" Format \"GeoJSON\" "
                            "Schema \"places\" Into \"" + folder + "/south.tab\""),
            1)
      << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/south.tab\" As south"), 1) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::EvalValue("TableInfo(south, 29)")
                .rfind("CoordSys Earth Projection 8, 104, \"m\", 15, 0, 1, 0, 0 Affine Units \"m\", -1, 0, 0, 0, -1, 0 ", 0),
            0u)
      << ictest::EvalValue("TableInfo(south, 29)");
  const int session = cv::GetSessionCoordSysIndex();
  ASSERT_EQ(ictest::RunText("Set CoordSys Earth Projection 1, 104"), 1);
  const struct {
    const char *table, *places;
    int rows;
  } tables[] = {{"grid", "places.csv", 4}, {"polar", "places.csv", 4}, {"south", "south_places.csv", 3}};
  for (const auto &tc : tables) {
    const char *table = tc.table;
    std::ifstream csv(data + tc.places);
    std::string line;
    std::getline(csv, line);
    int row = 0;
    while (std::getline(csv, line)) {
      std::istringstream fields(line);
      std::string name, lon, lat;
      std::getline(fields, name, ',');
      std::getline(fields, lon, ',');
      std::getline(fields, lat, ',');
      const std::string t = table;
      ASSERT_EQ(ictest::RunText("Fetch Rec " + std::to_string(++row) + " From " + t), 1);
      EXPECT_EQ(ictest::EvalValue(t + ".name"), name);
      EXPECT_NEAR(std::stod(ictest::EvalValue("CentroidX(" + t + ".obj)")), std::stod(lon), 1e-6) << t << " " << name;
      EXPECT_NEAR(std::stod(ictest::EvalValue("CentroidY(" + t + ".obj)")), std::stod(lat), 1e-6) << t << " " << name;
    }
    EXPECT_EQ(row, tc.rows) << table;
  }
  cv::SetSessionCoordSysIndex(session);
  cv::ClearErrors();
  EXPECT_EQ(ictest::RunText("Register Table \"" + folder + "/equal_area.geojson\" Type \"FME\" Format \"GeoJSON\" "
                            "Schema \"places\" Into \"" + folder + "/equal_area.tab\""),
            0);
  EXPECT_TRUE(cv::HasError(cv::kMsgTranslatorCoordSysUnread));
  EXPECT_FALSE(fs::exists(folder + "/equal_area.tab"));
  // Named by the user, the system is the clause's (the CoordSys clause did not parse).
  cv::ClearErrors();
  EXPECT_EQ(ictest::RunText("Register Table \"" + folder + "/equal_area.geojson\" Type \"FME\" Format \"GeoJSON\" "
                            "Schema \"places\" CoordSys NonEarth Units \"m\" Bounds (-1e7, -1e7) (1e7, 1e7) Into \"" +
                            folder + "/equal_area.tab\""),
            1)
      << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/equal_area.tab\" As equal_area"), 1) << ictest::FirstErrorText();
  EXPECT_EQ(ictest::EvalValue("TableInfo(equal_area, 29)").rfind("CoordSys NonEarth Units \"m\"", 0), 0u)
      << ictest::EvalValue("TableInfo(equal_area, 29)");
}

// A definition of a database source (a PostgreSQL server on a port where none listens)
// whose settings hold a user name and no password.
std::string DatabaseDefinition(const std::string &dataSource, const std::string &database) {
  return "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n  Type FME Charset \"WindowsLatin1\"\n"
         "  Fields 1\n    id Integer ;\nReadOnly\nbegin_metadata\n\"\\FME\\Format\" = \"PostgreSQL\"\n"
         "\"\\FME\\Schema\" = \"towns\"\n\"\\FME\\DataSource\" = \"" + dataSource + "\"\n"
         "\"\\FME\\UseColor\" = \"FALSE\"\n\"\\FME\\Database\" = \"" + database + "\"\n"
         "\"\\FME\\SingleFile\" = \"FALSE\"\n\"\\FME\\Settings\\Count\" = \"4\"\n"
         "\"\\FME\\Settings\\Setting\\1\" = \"UserName\"\n\"\\FME\\Settings\\Setting\\2\" = \"bob\"\n"
         "\"\\FME\\Settings\\Setting\\3\" = \"Server\"\n\"\\FME\\Settings\\Setting\\4\" = \"127.0.0.1\"\n"
         "end_metadata\n";
}

// A database source without a password asks the login (9600: the server shown, the user
// name from the settings): Cancel opens nothing and says so; OK tries the server with the
// password typed, which appears in no message and never in the definition. A password
// given to Open Table, or a source that is no database, asks nothing.
TEST_F(TranslatorTables, ADatabaseSourceWithoutPasswordAsksTheLogin) {
  const std::string tab = folder + "/towns.tab";
  const std::string secret = "Zq7-never-shown";
  ictest::WriteWhole(tab, DatabaseDefinition("PG:dbname=nosuch host=127.0.0.1 port=9", "TRUE"));
  const std::string definition = ictest::ReadWhole(tab);
  struct Case {
    std::string open;
    std::vector<cv::FwScriptStep> login;  // none: the login must not be asked
    unsigned error;                       // the first error posted
    const char *told = "";                // a message the dialog showed
  } cases[] = {
      {"Open Table \"" + tab + "\" As towns", {cv::FwPress(2)}, cv::kMsgSilentFailure},
      {"Open Table \"" + tab + "\" As towns", {cv::FwType(6, secret), cv::FwPress(1)}, cv::kMsgTranslatorFailed},
      // No user name: told to give one, the dialog stays for it.
      {"Open Table \"" + tab + "\" As towns", {cv::FwType(5, ""), cv::FwType(6, secret), cv::FwPress(1),
                                               cv::FwType(5, "carol"), cv::FwPress(1)}, cv::kMsgTranslatorFailed,
       "Give a user name."},
      {"Open Table \"" + tab + "\" As towns Password \"" + secret + "\"", {}, cv::kMsgTranslatorFailed},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.open + " " + std::to_string(c.login.size()));
    cv::ClearErrors();
    cvtest::TakeShownMessages();
    if (!c.login.empty()) cv::PushScriptedDialog({9600, c.login});
    EXPECT_EQ(0, ictest::RunText(c.open));
    EXPECT_EQ(0u, cv::ScriptedDialogsLeft());
    cv::ClearScriptedDialogs();
    const std::vector<cvtest::PostedError> errors = cvtest::PostedErrors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(c.error, errors.front().id) << ictest::FirstErrorText();
    for (const cvtest::PostedError &e : errors) {
      EXPECT_EQ(std::string::npos, e.arg1.find(secret)) << e.arg1;
      EXPECT_EQ(std::string::npos, e.arg2.find(secret)) << e.arg2;
    }
    const std::string shown = cvtest::TakeShownMessages();
    EXPECT_EQ(std::string::npos, shown.find(secret));
    EXPECT_NE(std::string::npos, shown.find(c.told)) << shown;
    EXPECT_EQ(nullptr, cv::FindTable("towns"));
    EXPECT_EQ(definition, ictest::ReadWhole(tab));
  }
  // The same source not marked as a database, in a format of files, asks nothing.
  ictest::WriteWhole(tab, DatabaseDefinition(folder + "/none.geojson", "FALSE"));
  const std::string geojson = ictest::ReadWhole(tab);
  ictest::WriteWhole(tab, geojson.substr(0, geojson.find("PostgreSQL")) + "GeoJSON" +
                              geojson.substr(geojson.find("PostgreSQL") + 10));
  cv::ClearErrors();
  EXPECT_EQ(0, ictest::RunText("Open Table \"" + tab + "\" As towns"));
  EXPECT_FALSE(cv::HasError(cv::kMsgSilentFailure));
}

// The style texts ogrinfo reports for the features of the fixture shapes.tab (data/
// translator/shapes.ogr-styles.txt, scripts/make_translator_style_references.sh) read
// into our styles are the styles of the fixture's own objects, row for row; and a
// translator table over the same file with Use Color gives its objects those styles, and
// its text (a point with a label) is a text again.
TEST_F(TranslatorTables, FeatureStylesAreTheObjectsStyles) {
  std::vector<std::string> styles;
  {
    const std::string text = ictest::ReadWhole(kData + "shapes.ogr-styles.txt");
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      styles.push_back(text.substr(at, end - at));
  }
  ASSERT_EQ(17u, styles.size());
  const std::string native = cvtest::CopyFixtureTable("shapes/shapes", folder);
  ASSERT_EQ(ictest::RunText("Register Table \"" + native + "\" Type \"FME\" Format \"MapInfo File\" Schema \"shapes\" "
                            "Use Color Into \"" + folder + "/tr_shapes.tab\""),
            1)
      << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/tr_shapes.tab\" As tr"), 1) << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Open Table \"" + native + "\" As nat"), 1) << ictest::FirstErrorText();
  cv::TableRecord *tr = cv::FindTable("tr");
  cv::TableRecord *nat = cv::FindTable("nat");
  ASSERT_EQ(17, cv::GetTableRowCount(tr));
  int compared = 0;
  for (std::int32_t row = 1; row <= 17; ++row) {
    SCOPED_TRACE("row " + std::to_string(row) + ": " + styles[static_cast<std::size_t>(row - 1)]);
    const ictest::RowStyles want = ictest::ReadRowStyles(nat, row);
    cv::StyleSet read = cv::CurrentStyles();
    const bool any = cv::ApplyFeatureStyleText(styles[static_cast<std::size_t>(row - 1)].c_str(), &read);
    const ictest::RowStyles got = ictest::ReadRowStyles(tr, row);
    switch (want.type) {
      case cv::kObjPoint:
        ASSERT_TRUE(any);
        for (const cv::SymbolStyle &s : {read.symbol, got.symbol}) {
          EXPECT_EQ(want.symbol.code, s.code);
          EXPECT_EQ(want.symbol.color, s.color);
          EXPECT_EQ(want.symbol.pointSize, s.pointSize);
        }
        ++compared;
        break;
      case cv::kObjLine:
      case cv::kObjPolyline:
        ASSERT_TRUE(any);
        for (const cv::PenStyle &p : {read.linePen, got.pen}) {
          EXPECT_EQ(want.pen.lineWidth, p.lineWidth);
          EXPECT_EQ(want.pen.pattern, p.pattern);
          EXPECT_EQ(want.pen.color, p.color);
        }
        ++compared;
        break;
      case cv::kObjRegion:
        ASSERT_TRUE(any);
        for (const auto &[pen, brush] : {std::make_pair(read.borderPen, read.brush), std::make_pair(got.pen, got.brush)}) {
          EXPECT_EQ(want.pen.lineWidth, pen.lineWidth);
          EXPECT_EQ(want.pen.pattern, pen.pattern);
          EXPECT_EQ(want.pen.color, pen.color);
          EXPECT_EQ(want.brush.pattern, brush.pattern);
          if (want.brush.pattern != 1) { EXPECT_EQ(want.brush.foreColor, brush.foreColor); }
          if (want.brush.pattern > 2 && !want.brush.transparent) { EXPECT_EQ(want.brush.backColor, brush.backColor); }
        }
        ++compared;
        break;
      case cv::kObjText:
        // The point that stands for the text is a text again: its string, angle, face,
        // boldness and colour, and a box around the same place.
        EXPECT_EQ(cv::kObjText, got.type);
        EXPECT_EQ(want.text, got.text);
        EXPECT_EQ(want.angle, got.angle);
        EXPECT_STREQ(want.font.faceName, got.font.faceName);
        EXPECT_EQ(want.font.style & cv::kFontBold, got.font.style & cv::kFontBold);
        EXPECT_EQ(want.font.foreColor, got.font.foreColor);
        EXPECT_LT(std::max(want.mbr.x1, got.mbr.x1), std::min(want.mbr.x2, got.mbr.x2));
        EXPECT_LT(std::max(want.mbr.y1, got.mbr.y1), std::min(want.mbr.y2, got.mbr.y2));
        ++compared;
        break;
      default:
        break;
    }
  }
  EXPECT_GE(compared, 15);  // every point, line, region and text of the file
}

}  // namespace translator_table_test
}  // namespace
