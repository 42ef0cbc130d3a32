// The GML import against GDAL/OGR's reading of the same files (data/gml/*.ogr.csv, written
// by scripts/make_gml_references.sh): points and regions of one and several polygons that
// ogr2ogr wrote from the fixture shapefiles, and a hand-made file of two layers with a
// multi-line, a feature without geometry and a layer without a spatial reference. Rows,
// values and objects node for node; then the refusals, which leave no table.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "dialogs/file_dialogs.h"
#include "interchange/gml_import.h"
#include "statements/interchange/gml_import_dialogs.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "render/style_clause.h"
#include "statements/interchange/import_export_dispatch.h"
#include "language/interpreter/interpreter.h"
#include "platform/framework/fw_dialogs.h"
#include "interchange_support.h"
#include "tables/open_tables.h"
#include "test_support.h"

namespace {

namespace gml_import_test {

std::string DataPath(const std::string &name) {
  return std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/gml/" + name;
}

struct RefRow {
  std::string kind;
  std::vector<ictest::Ring> rings;
  std::vector<std::string> fields;
};

std::vector<RefRow> Reference(const std::string &name, std::vector<std::string> *columns) {
  std::ifstream in(DataPath(name + ".ogr.csv"));
  std::string line;
  std::vector<RefRow> rows;
  std::getline(in, line);
  *columns = cvtest::SplitCsvLine(line);
  columns->erase(columns->begin());
  while (std::getline(in, line)) {
    const std::vector<std::string> f = cvtest::SplitCsvLine(line);
    if (f.empty()) continue;
    RefRow r;
    if (!f[0].empty()) r.rings = cvtest::WktRings(f[0], &r.kind);
    r.fields.assign(f.begin() + 1, f.end());
    rows.push_back(r);
  }
  return rows;
}

class GmlImport : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = cvtest::FreshFolder("gml-import");
    // The support files' catalogue of named systems, where EPSG codes are looked up.
    const std::string prj = ictest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/src/coordsys/data/corvane.PRJ");
    ASSERT_EQ(1, cv::LoadProjectionFileBytes(prj.data(), prj.size()));
  }
  void TearDown() override { ictest::CloseEverything(); }
  std::string Copy(const std::string &name) {
    const std::string to = folder + "/" + name;
    std::filesystem::copy_file(DataPath(name), to, std::filesystem::copy_options::overwrite_existing);
    return to;
  }
  std::string folder;
};

// Each file imports as GDAL reads it: a row per feature in order, the values, the objects.
TEST_F(GmlImport, RowsAndObjectsAgreeWithGdal) {
  struct Case {
    const char *file, *reference, *layer, *table;
    int objectType;  // of the rows with geometry
  } cases[] = {
      {"places.gml", "places", "", "places", cv::kObjPoint},
      {"states.gml", "states", "", "states", cv::kObjRegion},
      {"two_layers.gml", "two_layers.roads", "roads", "roads", cv::kObjPolyline},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string gml = Copy(c.file);
    std::string text = "Import \"" + gml + "\" Type \"GML\" Into \"" + folder + "/" + c.table + ".tab\"";
    if (*c.layer) text += std::string(" Layer \"") + c.layer + "\"";
    cv::ClearErrors();
    ASSERT_EQ(1, ictest::RunText(text)) << ictest::FirstErrorText();
    std::vector<std::string> columns;
    const std::vector<RefRow> want = Reference(c.reference, &columns);
    ASSERT_FALSE(want.empty());
    cv::TableRecord *t = cv::FindTable(c.table);
    ASSERT_NE(nullptr, t);
    ASSERT_EQ(static_cast<std::int32_t>(want.size()), cv::GetTableRowCount(t));
    cv::CoordSys cs{};
    ASSERT_TRUE(cv::GetTableCoordSys(t, &cs));
    const double grid = 2 / std::min(std::fabs(cs.scaleX), std::fabs(cs.scaleY));
    const auto values = ictest::TableValues(c.table, columns);
    for (std::size_t r = 0; r < want.size(); ++r) {
      SCOPED_TRACE("row " + std::to_string(r + 1));
      for (std::size_t k = 0; k < columns.size(); ++k) {
        const std::string &got = values[r][k];
        // GDAL's texts are UTF-8; the table holds the system's character set.
        const std::string expect = cv::Utf8ToSystem(want[r].fields[k].c_str());
        // Numbers compare as numbers (GDAL prints reals its own way).
        char *end = nullptr;
        const double number = std::strtod(expect.c_str(), &end);
        if (!expect.empty() && end && *end == '\0')
          EXPECT_NEAR(number, std::strtod(got.c_str(), nullptr), std::fabs(number) * 1e-9) << columns[k];
        else
          EXPECT_EQ(expect, got) << columns[k];
      }
      const ictest::RowObject o = ictest::ReadRowObject(t, static_cast<std::int32_t>(r + 1));
      if (want[r].rings.empty()) {
        EXPECT_EQ(0, o.type);
        continue;
      }
      EXPECT_EQ(c.objectType, o.type);
      EXPECT_EQ(want[r].rings.size(), o.rings.size());
      EXPECT_TRUE(ictest::SameRings(o.rings, want[r].rings, grid));
      for (const ictest::Ring &ring : want[r].rings) {
        // Node for node: each ring of GDAL's has as many nodes here (closing point aside).
        std::size_t wanted = ring.size();
        if (want[r].kind.find("POLYGON") != std::string::npos && wanted > 1) --wanted;
        bool found = false;
        for (const ictest::Ring &mine : o.rings) {
          std::size_t n = mine.size();
          if (c.objectType == cv::kObjRegion && n > 1 && mine.front().x == mine.back().x && mine.front().y == mine.back().y) --n;
          found = found || n == wanted;
        }
        EXPECT_TRUE(found) << "a ring of " << wanted << " nodes";
      }
    }
  }
  // The reader wrote nothing beside the files (no schema guess of its own).
  for (const auto &e : std::filesystem::directory_iterator(folder))
    EXPECT_NE(".gfs", e.path().extension().string()) << e.path();
}

// What is refused leaves no table: a file of several layers without a Layer clause, a
// layer the file lacks, a layer without a usable spatial reference, a file that is no
// GML, an existing table without Overwrite. A feature without geometry is a row without
// an object, and said.
TEST_F(GmlImport, RefusalsAndWarnings) {
  const std::string gml = Copy("two_layers.gml");
  const std::string bad = folder + "/bad.gml";
  ictest::WriteWhole(bad, "<not><gml");
  ictest::WriteWhole(folder + "/old.tab", "the user's table");
  struct Case {
    std::string text;
    unsigned message;
    const char *table;
  } cases[] = {
      {"Import \"" + gml + "\" Type \"GML\" Into \"" + folder + "/x.tab\"", cv::kMsgGmlLayerNeeded, "x"},
      {"Import \"" + gml + "\" Type \"GML\" Into \"" + folder + "/x.tab\" Layer \"lakes\"", cv::kMsgGmlLayerMissing, "x"},
      {"Import \"" + gml + "\" Type \"GML\" Into \"" + folder + "/x.tab\" Layer \"sites\"", cv::kMsgGmlNoCoordSys, "x"},
      {"Import \"" + bad + "\" Type \"GML\" Into \"" + folder + "/y.tab\"", cv::kMsgGmlCannotRead, "y"},
      {"Import \"" + gml + "\" Type \"GML\" Into \"" + folder + "/old.tab\" Layer \"roads\"", 1312, "old"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    cv::ClearErrors();
    EXPECT_EQ(0, ictest::RunText(c.text));
    EXPECT_TRUE(cv::HasError(c.message)) << ictest::FirstErrorText();
    EXPECT_EQ(nullptr, cv::FindTable(c.table));
    if (std::string(c.table) != "old") { EXPECT_FALSE(std::filesystem::exists(folder + "/" + c.table + ".tab")); }
  }
  EXPECT_EQ("the user's table", ictest::ReadWhole(folder + "/old.tab"));
  // Overwrite replaces it; the row without geometry is there, without an object.
  cv::ClearErrors();
  ASSERT_EQ(1, ictest::RunText("Import \"" + gml + "\" Type \"GML\" Into \"" + folder + "/old.tab\" Layer \"ROADS\" Overwrite"))
      << ictest::FirstErrorText();
  EXPECT_TRUE(cv::HasError(cv::kMsgGmlFeaturesWithoutObjects));
  cv::TableRecord *t = cv::FindTable("old");
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(3, cv::GetTableRowCount(t));
  EXPECT_EQ(0, ictest::ReadRowObject(t, 3).type);
  std::vector<std::string> names;
  ASSERT_EQ(1, cv::ListGmlLayers(gml.c_str(), 81, &names));
  EXPECT_EQ((std::vector<std::string>{"roads", "sites"}), names);
}

// A file cut short fails and leaves no table, wherever the cut falls: inside a feature,
// right after one (the driver finds the damage while it looks the file over at open, and
// then reads nothing without a word), with a schema file beside it (the driver finds the
// damage only while reading), or a whole file that holds fewer features than its schema
// file announces. A table the import was to replace is kept as it was.
TEST_F(GmlImport, AFileCutShortFailsAndLeavesNoTable) {
  const std::string whole = ictest::ReadWhole(DataPath("places.gml"));
  const std::string member = "</ogr:featureMember>", end = "</ogr:FeatureCollection>";
  std::size_t fiftieth = 0;
  for (int k = 0; k < 50; ++k) fiftieth = whole.find(member, fiftieth) + member.size();
  const std::string fewer = whole.substr(0, fiftieth) + "\n" + whole.substr(whole.rfind(end));
  struct Case {
    const char *name;
    std::string text;
    bool schemaBeside;
    unsigned message;  // 0: either message
  } cases[] = {
      {"inside_first", whole.substr(0, whole.find(member) - 40), false, 0},
      {"inside_late", whole.substr(0, whole.size() / 2), false, 0},
      {"after_feature", whole.substr(0, fiftieth), false, 0},
      {"after_feature_nl", whole.substr(0, fiftieth + 1), false, 0},
      {"lacks_closing", whole.substr(0, whole.rfind(end)), false, 0},
      {"with_schema", whole.substr(0, whole.size() / 2), true, 0},
      {"fewer_than_announced", fewer, true, cv::kMsgGmlCutShort},
  };
  // The schema file the driver writes for the whole file (177 features), kept beside.
  const std::string gfs =
      "<GMLFeatureClassList><GMLFeatureClass><Name>places</Name><ElementPath>places</ElementPath>"
      "<GeometryName>geometryProperty</GeometryName><GeometryElementPath>geometryProperty</GeometryElementPath>"
      "<GeometryType>1</GeometryType><SRSName>urn:ogc:def:crs:EPSG::4326</SRSName>"
      "<DatasetSpecificInfo><FeatureCount>177</FeatureCount></DatasetSpecificInfo>"
      "<PropertyDefn><Name>code</Name><ElementPath>code</ElementPath><Type>Integer</Type></PropertyDefn>"
      "<PropertyDefn><Name>name</Name><ElementPath>name</ElementPath><Type>String</Type></PropertyDefn>"
      "</GMLFeatureClass></GMLFeatureClassList>\n";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string gml = folder + "/" + c.name + ".gml";
    ictest::WriteWhole(gml, c.text);
    if (c.schemaBeside) ictest::WriteWhole(folder + "/" + c.name + ".gfs", gfs);
    const std::string tab = folder + "/" + c.name + ".tab";
    ictest::WriteWhole(tab, "the user's table");
    cv::ClearErrors();
    EXPECT_EQ(0, ictest::RunText("Import \"" + gml + "\" Type \"GML\" Into \"" + tab + "\" Overwrite"));
    if (c.message)
      EXPECT_TRUE(cv::HasError(c.message)) << ictest::FirstErrorText();
    else
      EXPECT_TRUE(cv::HasError(cv::kMsgGmlCutShort) || cv::HasError(cv::kMsgGmlCannotRead)) << ictest::FirstErrorText();
    EXPECT_EQ(nullptr, cv::FindTable(c.name));
    EXPECT_EQ("the user's table", ictest::ReadWhole(tab));
    for (const char *ext : {".dat", ".map", ".id"})
      EXPECT_FALSE(std::filesystem::exists(folder + "/" + c.name + ext)) << ext;
  }
  // The whole file still imports, with its schema file beside it too.
  ictest::WriteWhole(folder + "/whole.gml", whole);
  ictest::WriteWhole(folder + "/whole.gfs", gfs);
  cv::ClearErrors();
  ASSERT_EQ(1, ictest::RunText("Import \"" + folder + "/whole.gml\" Type \"GML\" Into \"" + folder + "/whole.tab\""))
      << ictest::FirstErrorText();
  EXPECT_EQ(177, cv::GetTableRowCount(cv::FindTable("whole")));
}

// Geometry the file mixes or wraps keeps its kind: a collection of a point and a line is a
// collection object (not a row without one), a multipoint of one point a multipoint, a
// polygon with a hole one region of two rings.
TEST_F(GmlImport, MixedAndWrappedGeometryKeepsItsParts) {
  const std::string gml = folder + "/kinds.gml";
  const char *members[] = {
      "<gml:MultiGeometry srsName=\"EPSG:4326\"><gml:geometryMember><gml:Point><gml:coordinates>1,2</gml:coordinates>"
      "</gml:Point></gml:geometryMember><gml:geometryMember><gml:LineString><gml:coordinates>0,0 1,1</gml:coordinates>"
      "</gml:LineString></gml:geometryMember></gml:MultiGeometry>",
      "<gml:MultiPoint srsName=\"EPSG:4326\"><gml:pointMember><gml:Point><gml:coordinates>3,4</gml:coordinates>"
      "</gml:Point></gml:pointMember></gml:MultiPoint>",
      "<gml:Polygon srsName=\"EPSG:4326\"><gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>0,0 10,0 10,10 0,10 0,0"
      "</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs><gml:innerBoundaryIs><gml:LinearRing><gml:coordinates>"
      "2,2 4,2 4,4 2,2</gml:coordinates></gml:LinearRing></gml:innerBoundaryIs></gml:Polygon>",
  };
  std::string text =
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<ogr:FeatureCollection xmlns:gml=\"http://www.opengis.net/gml\" "
      "xmlns:ogr=\"http://ogr.maptools.org/\">\n";
  for (int k = 0; k < 3; ++k)
    text += "<gml:featureMember><ogr:kinds gml:id=\"kinds." + std::to_string(k) + "\"><ogr:geometryProperty>" +
            members[k] + "</ogr:geometryProperty><ogr:n>" + std::to_string(k + 1) +
            "</ogr:n></ogr:kinds></gml:featureMember>\n";
  text += "</ogr:FeatureCollection>\n";
  ictest::WriteWhole(gml, text);
  cv::ClearErrors();
  ASSERT_EQ(1, ictest::RunText("Import \"" + gml + "\" Type \"GML\" Into \"" + folder + "/kinds.tab\""))
      << ictest::FirstErrorText();
  EXPECT_FALSE(cv::HasError(cv::kMsgGmlFeaturesWithoutObjects));
  cv::TableRecord *t = cv::FindTable("kinds");
  ASSERT_NE(nullptr, t);
  ASSERT_EQ(3, cv::GetTableRowCount(t));
  EXPECT_EQ(cv::kObjCollection, ictest::ReadRowObject(t, 1).type);
  const ictest::RowObject multipoint = ictest::ReadRowObject(t, 2);
  EXPECT_EQ(cv::kObjMultipoint, multipoint.type);
  const ictest::RowObject region = ictest::ReadRowObject(t, 3);
  EXPECT_EQ(cv::kObjRegion, region.type);
  EXPECT_EQ(2u, region.rings.size());
}

std::vector<std::string> g_echoed;
void CaptureEcho(const char *text) { g_echoed.push_back(text ? text : ""); }

// The Import command: a file of several layers asks which; the statement names it and the
// table is named after the file and the layer; a file of one layer asks only the style.
TEST_F(GmlImport, TheImportCommandAsksTheLayer) {
  const std::string gml = Copy("two_layers.gml");
  const std::string places = Copy("places.gml");
  const cv::StatementEchoSink previous = cv::SetStatementEchoSink(CaptureEcho);
  g_echoed.clear();
  cv::FwDialogScript layer;
  layer.dialogId = 1700;
  layer.steps = {cv::FwValue(4, "roads"), cv::FwPress(1)};
  cv::PushScriptedDialog(layer);
  cv::PushScriptedDialog({cv::kSaveDialogTemplate, {cv::FwPress(1)}});
  EXPECT_EQ(1, cv::RunImportByFileType(81, gml.c_str())) << ictest::FirstErrorText() << cvtest::TakeShownMessages();
  cv::PushScriptedDialog({1700, {cv::FwPress(1)}});
  cv::PushScriptedDialog({cv::kSaveDialogTemplate, {cv::FwPress(1)}});
  EXPECT_EQ(1, cv::RunImportByFileType(81, places.c_str())) << ictest::FirstErrorText() << cvtest::TakeShownMessages();
  // Cancel in the layer dialog runs nothing.
  cv::PushScriptedDialog({1700, {cv::FwPress(2)}});
  EXPECT_EQ(0, cv::RunImportByFileType(81, gml.c_str()));
  cv::ClearScriptedDialogs();
  cv::SetStatementEchoSink(previous);
  ASSERT_EQ(2u, g_echoed.size());
  EXPECT_EQ("Import \"" + gml + "\" Type \"GML\" Into \"" + folder + "/two_layers_roads.tab\" Layer \"roads\" Style Auto On", g_echoed[0]);
  EXPECT_EQ("Import \"" + places + "\" Type \"GML\" Into \"" + folder + "/places.tab\" Layer \"places\" Style Auto On", g_echoed[1]);
  EXPECT_EQ(3, cv::GetTableRowCount(cv::FindTable("two_layers_roads")));
  EXPECT_NE(nullptr, cv::FindTable("places"));
}

// A file of two layers, both in longitude/latitude, whose features carry their styles.
std::string StyledTwoLayers() {
  return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
         "<ogr:FeatureCollection xmlns:gml=\"http://www.opengis.net/gml\" xmlns:ogr=\"http://ogr.maptools.org/\">\n"
         "<gml:featureMember><ogr:roads gml:id=\"roads.0\"><ogr:geometryProperty><gml:LineString srsName=\"EPSG:4326\">"
         "<gml:coordinates>0,0 1,1</gml:coordinates></gml:LineString></ogr:geometryProperty><ogr:name>a</ogr:name>"
         "<ogr:OGR_STYLE>PEN(c:#ff0000,w:3px)</ogr:OGR_STYLE></ogr:roads></gml:featureMember>\n"
         "<gml:featureMember><ogr:sites gml:id=\"sites.0\"><ogr:geometryProperty><gml:Point srsName=\"EPSG:4326\">"
         "<gml:coordinates>2,3</gml:coordinates></gml:Point></ogr:geometryProperty><ogr:name>s</ogr:name>"
         "<ogr:OGR_STYLE>SYMBOL(id:\"ogr-sym-3\",c:#00ff00,s:18pt)</ogr:OGR_STYLE></ogr:sites></gml:featureMember>\n"
         "</ogr:FeatureCollection>\n";
}

// Style Auto On gives the objects the current styles; Off the styles the features carry
// (read from their style text); an XML import never takes them.
TEST_F(GmlImport, TheStyleChoiceGivesTheFeaturesStylesOrTheCurrentOnes) {
  const std::string gml = folder + "/styled.gml";
  ictest::WriteWhole(gml, StyledTwoLayers());
  const cv::StyleSet current = cv::CurrentStyles();
  struct Case {
    const char *clause, *table;
    bool own;
  } cases[] = {{"", "auto_default", false}, {" Style Auto On", "auto_on", false}, {" Style Auto Off", "auto_off", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.table);
    cv::ClearErrors();
    for (const char *layer : {"roads", "sites"}) {
      const std::string table = std::string(c.table) + "_" + layer;
      ASSERT_EQ(1, ictest::RunText("Import \"" + gml + "\" Type \"GML\" Into \"" + folder + "/" + table + ".tab\" Layer \"" +
                                   layer + "\"" + c.clause))
          << ictest::FirstErrorText();
    }
    const ictest::RowStyles line = ictest::ReadRowStyles(cv::FindTable((std::string(c.table) + "_roads").c_str()), 1);
    const ictest::RowStyles point = ictest::ReadRowStyles(cv::FindTable((std::string(c.table) + "_sites").c_str()), 1);
    ASSERT_EQ(cv::kObjPolyline, line.type);
    ASSERT_EQ(cv::kObjPoint, point.type);
    if (c.own) {
      EXPECT_EQ(0xFF0000u, line.pen.color);
      EXPECT_EQ(3, line.pen.lineWidth);
      EXPECT_EQ(2, line.pen.pattern);
      EXPECT_EQ(0x00FF00u, point.symbol.color);
      EXPECT_EQ(34, point.symbol.code);  // the filled circle
      EXPECT_EQ(18, point.symbol.pointSize);
    } else {
      EXPECT_EQ(current.linePen.color, line.pen.color);
      EXPECT_EQ(current.linePen.lineWidth, line.pen.lineWidth);
      EXPECT_EQ(current.symbol.code, point.symbol.code);
      EXPECT_EQ(current.symbol.color, point.symbol.color);
    }
  }
  // Style is a GML clause: an XML import refuses it by name.
  cv::ClearErrors();
  EXPECT_EQ(0, ictest::RunText("Import \"" + gml + "\" Type \"XML\" Into \"" + folder + "/x.tab\" Layer \"roads\" Style Auto Off"));
  EXPECT_EQ(nullptr, cv::FindTable("x"));
}

// "(all layers)" imports each layer into the folder chosen, as file_layer.TAB, one Import
// statement each. Tables that exist are named in one question: Cancel imports nothing,
// OK replaces them. A table that is open cannot be replaced: nothing is imported.
TEST_F(GmlImport, AllLayersGoIntoAFolder) {
  const std::string gml = folder + "/two.gml";
  ictest::WriteWhole(gml, StyledTwoLayers());
  const std::string out = folder + "/out";
  std::filesystem::create_directories(out);
  const cv::StatementEchoSink previous = cv::SetStatementEchoSink(CaptureEcho);
  auto run = [&](bool styleOff) {
    g_echoed.clear();
    cvtest::TakeShownMessages();
    cv::PushScriptedDialog({1700, {cv::FwCheck(styleOff ? 6 : 5, 1), cv::FwPress(1)}});  // "(all layers)" is chosen
    cv::PushScriptedDialog({cv::kFolderBrowserDialogId, {cv::FwValue(1152, out), cv::FwPress(1)}});
    const int ok = cv::RunImportByFileType(81, gml.c_str());
    cv::ClearScriptedDialogs();
    return ok;
  };
  ASSERT_EQ(1, run(true)) << ictest::FirstErrorText() << cvtest::TakeShownMessages();
  ASSERT_EQ(2u, g_echoed.size());
  EXPECT_EQ("Import \"" + gml + "\" Type \"GML\" Into \"" + out + "/two_roads.TAB\" Layer \"roads\" Style Auto Off", g_echoed[0]);
  EXPECT_EQ("Import \"" + gml + "\" Type \"GML\" Into \"" + out + "/two_sites.TAB\" Layer \"sites\" Style Auto Off", g_echoed[1]);
  EXPECT_EQ(1, cv::GetTableRowCount(cv::FindTable("two_roads")));
  EXPECT_EQ(0xFF0000u, ictest::ReadRowStyles(cv::FindTable("two_roads"), 1).pen.color);
  EXPECT_TRUE(cv::RememberedGmlStyleOff());
  // Both open now: refused before anything runs, naming them.
  ASSERT_EQ(0, run(false));
  EXPECT_TRUE(g_echoed.empty());
  const std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(std::string::npos, shown.find("two_roads.TAB,\ntwo_sites.TAB.")) << shown;
  ictest::CloseEverything();
  // Closed: asked; Cancel imports nothing.
  cv::PushScriptedAnswer(1);
  EXPECT_EQ(0, run(false));
  EXPECT_TRUE(g_echoed.empty());
  EXPECT_NE(std::string::npos, cvtest::TakeShownMessages().find("two_roads.TAB,\ntwo_sites.TAB.")); 
  // OK replaces both, now with the current styles.
  cv::PushScriptedAnswer(0);
  ASSERT_EQ(1, run(false)) << ictest::FirstErrorText();
  ASSERT_EQ(2u, g_echoed.size());
  EXPECT_NE(std::string::npos, g_echoed[1].find("Overwrite")) << g_echoed[1];
  EXPECT_EQ(cv::CurrentStyles().linePen.color, ictest::ReadRowStyles(cv::FindTable("two_roads"), 1).pen.color);
  EXPECT_FALSE(cv::RememberedGmlStyleOff());
  cv::ClearScriptedAnswers();
  cv::SetStatementEchoSink(previous);
}

}  // namespace gml_import_test

}  // namespace
