// Making server tables mappable (menu command 415, dialogs 7221, 7220 and 7225) and their
// default styles (418, dialogs 7222 and 7100): the storage kinds a table offers, the
// statements the dialogs compose, and the whole road on the local PostgreSQL (a PostGIS
// geometry column, X and Y columns) and on SQLite (object blobs, X and Y columns): the
// catalog row written, the table then opened live with its objects, and a cancel that
// leaves the catalog as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/server_mappable_tables.h"
#include "servers/spatial/live_objects.h"
#include "servers/spatial/map_catalog.h"
#include "render/style_clause.h"
#include "tables/table_record.h"
#include "test_support.h"

namespace {
namespace server_mappable_tables_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

std::string Lex(const std::string &text) {
  std::string out = "\"";
  for (char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return out + "\"";
}

std::string Errors() { return ::testing::PrintToString(cvtest::TakeServerErrors()); }

cv::StyleSet KnownStyles() {
  cv::StyleSet s = cv::InitialStyles();
  s.symbol.code = 35;
  s.symbol.color = 255;
  s.symbol.pointSize = 12;
  s.linePen = cv::PenStyle{3, 2, 0, 65280};
  s.borderPen = cv::PenStyle{1, 2, 0, 0};
  s.brush.pattern = 2;
  s.brush.foreColor = 16776960;
  s.brush.backColor = 16777215;
  return s;
}

std::vector<std::uint32_t> KindCodes(const std::vector<const cv::SpatialStorageKind *> &kinds) {
  std::vector<std::uint32_t> out;
  for (const cv::SpatialStorageKind *k : kinds) out.push_back(k->kind);
  return out;
}

TEST(ServerMappableTables, StorageKindTableAndWhatATableOffers) {
  for (std::uint32_t k = 0; k < 14; ++k) {
    const cv::SpatialStorageKind *kind = cv::FindStorageKind(k);
    ASSERT_NE(kind, nullptr) << k;
    EXPECT_EQ(kind->kind, k);
  }
  EXPECT_EQ(cv::FindStorageKind(14), nullptr);
  EXPECT_TRUE(cv::FindStorageKind(11)->usesColumn && cv::FindStorageKind(11)->usesXY);
  EXPECT_TRUE(!cv::FindStorageKind(12)->usesColumn && cv::FindStorageKind(12)->usesXY);

  // A connection of no server this build reaches with a spatial extension: only the X/Y
  // kinds, by the columns the table has.
  cv::DbmsConnection c{};
  using T = cv::StorageTable;
  struct Case {
    const char *what;
    T table;
    std::vector<std::uint32_t> kinds;
  } const cases[] = {
      {"text and two numbers", T{{{"name", 1}, {"x", 8}, {"y", 8}}, {}}, {11, 12}},
      {"two numbers", T{{{"k", 3}, {"v", 2}}, {}}, {12}},
      {"one number and text", T{{{"k", 3}, {"name", 16}}, {}}, {}},
      {"a geometry column is not a number or a code",
       T{{{"k", 3}, {"g", 1}}, {"g"}}, {}},
      {"nothing", T{}, {}},
  };
  for (const Case &cs : cases) EXPECT_EQ(KindCodes(cv::StorageKindsOfTable(&c, cs.table)), cs.kinds) << cs.what;
  // With no table, the kinds offered for a new table: the first is the key-code kind.
  std::uint32_t first = 99;
  std::string column;
  ASSERT_TRUE(cv::FirstAvailableStorageKind(&c, &first, &column));
  EXPECT_EQ(first, 11u);
  EXPECT_EQ(column, "CV_SQL_CVCODE");

  struct TypeCase {
    const char *text;
    std::uint32_t flag;
  } const types[] = {{"Points", 1}, {"Lines", 2}, {"Regions", 4}, {"All", 8}, {"Text", 16}, {"what", 1}};
  for (const TypeCase &t : types) EXPECT_EQ(cv::ObjectTypesFromText(t.text), t.flag) << t.text;
}

// The statements the dialogs compose, word for word, for each storage and object type;
// a kind whose column is not given composes nothing.
TEST(ServerMappableTables, ComposedStatements) {
  cv::DbmsConnection c{};
  c.number = 3;
  cv::CoordSys cs{};
  cv::PreferredCoordSys(&cs);
  const cv::StyleSet s = KnownStyles();
  const std::string sym = "Symbol (35,255,12)", line = "LineStyle Pen (3,2,65280)",
                    region = "RegionStyle Pen (1,2,0) Brush (2,16776960,16777215)";
  struct Case {
    std::uint32_t kind;
    const char *column, *x, *y;
    bool coordSys;
    std::uint32_t boundsKind, types;
    std::string expected;  // after "Server 3 Create Map For "a.t" Type "
  } const cases[] = {
      {10, "g", "", "", false, 3, 4, "IUS_SF \"g\" mapbounds values (-180, -90) (180, 90) ObjectType Region " + region},
      {10, "g", "", "", false, 1, 2, "IUS_SF \"g\" mapbounds data ObjectType Line " + line},
      {10, "g", "", "", false, 2, 8,
       "IUS_SF \"g\" mapbounds coordsys ObjectType All " + sym + " " + line + " " + region},
      {12, "", "x", "y\"q", false, 1, 1, "XYINDEX (\"x\",\"y\"\"q\") mapbounds data ObjectType Point " + sym},
      {11, "code", "x", "y", false, 1, 1, "CVCODE \"code\" (\"x\",\"y\") mapbounds data ObjectType Point " + sym},
      {13, "t", "", "", false, 1, 16, "ORA_SP \"t\" mapbounds data ObjectType Text"},
  };
  for (const Case &k : cases) {
    std::string text;
    ASSERT_TRUE(cv::ComposeServerCreateMapStatement(cv::FindStorageKind(k.kind), &c, "a.t", k.column, k.x, k.y,
                                                    nullptr, k.boundsKind, cv::DblRect{-180, -90, 180, 90}, k.types,
                                                    s, "", &text));
    EXPECT_EQ(text, "Server 3 Create Map For \"a.t\" Type " + k.expected);
  }
  // The coordinate system's clause follows the columns.
  std::string text;
  ASSERT_TRUE(cv::ComposeServerCreateMapStatement(cv::FindStorageKind(12), &c, "t", "", "x", "y", &cs, 1,
                                                  cv::DblRect{}, 1, s, "", &text));
  EXPECT_NE(text.find("(\"x\",\"y\") CoordSys Earth Projection 1, "), std::string::npos) << text;
  // Missing columns: nothing composed.
  EXPECT_FALSE(cv::ComposeServerCreateMapStatement(cv::FindStorageKind(10), &c, "t", "", "", "", nullptr, 1,
                                                   cv::DblRect{}, 4, s, "", &text));
  EXPECT_FALSE(cv::ComposeServerCreateMapStatement(cv::FindStorageKind(12), &c, "t", "", "", "", nullptr, 1,
                                                   cv::DblRect{}, 1, s, "", &text));

  // The style statement: only the clauses of the table's kind of objects.
  EXPECT_EQ(cv::ComposeServerStyleStatement(&c, "o.t", 2, s), "Server 3 Set Map \"o.t\" ObjectType Line " + line);
  EXPECT_EQ(cv::ComposeServerStyleStatement(&c, "t", 8, s),
            "Server 3 Set Map \"t\" ObjectType All " + sym + " " + line + " " + region);
  EXPECT_EQ(cv::ComposeServerStyleStatement(&c, "t", 1, s), "Server 3 Set Map \"t\" ObjectType Point " + sym);
  // Text objects have no default style: nothing to run.
  EXPECT_EQ(cv::ComposeServerStyleStatement(&c, "t", 16, s), "");
}

class MappableTables : public ::testing::Test {
 protected:
  void TearDown() override {
    cv::ClearScriptedDialogs();
    ServerRun("Close All");
    cv::ClearErrors();
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
  void Connect(const std::string &connectionString) {
    const int n = cvtest::ServerConnect(connectionString);
    ASSERT_GT(n, 0);
    n_ = std::to_string(n);
    c_ = cv::FindConnection(cv::GetDbmsLayer(), n);
  }
  void Sql(const std::string &sql) {
    const std::string s = ServerEval("Server_Execute(" + n_ + ", " + Lex(sql) + ")");
    ASSERT_NE(s, "<error>") << sql << Errors();
    ServerRun("Server " + s + " Close");
  }
  std::vector<std::string> Unmapped() {
    std::vector<cv::ServerTableItem> items;
    EXPECT_TRUE(cv::ListTablesNotInMapCatalog(c_, &items)) << Errors();
    std::vector<std::string> out;
    for (const cv::ServerTableItem &i : items) out.push_back(i.label);
    return out;
  }
  static bool Has(const std::vector<std::string> &list, const std::string &item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  }
  // Menu command 415 on the table with the given answers of dialog 7220, then the list of
  // tables cancelled.
  void MakeMappable(const std::string &label, const std::vector<cv::FwScriptStep> &answers,
                    const std::vector<cv::FwDialogScript> &more = {}) {
    cv::PushScriptedDialog({7245, {cv::FwPress(1)}});
    cv::PushScriptedDialog({7221, {cv::FwValue(70, label), cv::FwPress(1)}, true});
    cv::PushScriptedDialog({7220, answers, true});
    for (const cv::FwDialogScript &d : more) cv::PushScriptedDialog(d);
    cv::PushScriptedDialog({7221, {cv::FwPress(2)}, true});
    ASSERT_TRUE(ServerRun("Run Menu Command 415")) << Errors();
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  }
  // The live table's objects: their count and the type of the first.
  void OpenLive(const std::string &table, const std::string &select, const std::string &folder, int objects,
                int firstType) {
    const std::string tab = folder + "/" + table + ".tab";
    ASSERT_TRUE(ServerRun("Register Table " + Lex(table) + " Type ODBC Table " + Lex(select) +
                          " Connection Handle " + n_ + " Into " + Lex(tab)))
        << Errors();
    ASSERT_TRUE(ServerRun("Open Table " + Lex(tab) + " As live")) << Errors();
    cv::TableRecord *t = cv::FindTable("live");
    ASSERT_TRUE(t && t->memberCount > 0);
    EXPECT_EQ(t->members[0]->objects.kind, cv::kStoreRemote);
    ASSERT_TRUE(ServerRun("Select Count(*) From live Where obj Into counted NoSelect")) << Errors();
    EXPECT_EQ(ServerEval("counted.COL1"), std::to_string(objects));
    ASSERT_TRUE(ServerRun("Fetch First From live"));
    EXPECT_EQ(ServerEval("ObjectInfo(live.obj, 1)"), std::to_string(firstType));
    ServerRun("Close Table counted");
    ServerRun("Close Table live");
  }
  std::string n_;
  cv::DbmsConnection *c_ = nullptr;
};

TEST_F(MappableTables, PostgisColumnAndXYColumnsBecomeMappable) {
  Connect(cvtest::PostgresConnectionString());
  const std::string schema = cvtest::ServerTestSchema();
  const std::string areas = schema + ".mappable_areas", points = schema + ".mappable_points";
  Sql("DROP TABLE IF EXISTS " + areas);
  Sql("DROP TABLE IF EXISTS " + points);
  Sql("CREATE TABLE " + areas + " (k integer PRIMARY KEY, name varchar(20), shape geometry)");
  Sql("INSERT INTO " + areas + " VALUES (1, 'a', 'POLYGON((0 0, 1 0, 1 1, 0 0))'), (2, 'b', "
      "'POLYGON((5 5, 6 5, 6 6, 5 5))'), (3, 'c', NULL)");
  Sql("CREATE TABLE " + points + " (k integer PRIMARY KEY, name varchar(20), lon float, lat float)");
  Sql("INSERT INTO " + points + " VALUES (1, 'p', 2.5, 48.75), (2, 'q', -70.25, -33.5)");
  // The catalog may hold rows of other tests' tables; ours are not among them yet.
  ASSERT_TRUE(Has(Unmapped(), areas) && Has(Unmapped(), points));

  // The geometry column, regions, the bounds typed in dialog 7225.
  MakeMappable(areas,
               {cv::FwValue(6, "Geometry column of the spatial extension"), cv::FwValue(8, "shape"),
                cv::FwValue(14, "Regions"), cv::FwPress(25), cv::FwPress(1)},
               {{7225,
                 {cv::FwValue(1002, "on"), cv::FwType(1003, "-10"), cv::FwType(1004, "-10"), cv::FwType(1005, "20"),
                  cv::FwType(1006, "30"), cv::FwPress(1)},
                 true}});
  const std::size_t dot = areas.rfind('.');
  cv::MapCatalogEntry entry;
  ASSERT_TRUE(cv::ReadMapCatalogEntry(c_, schema, areas.substr(dot + 1), &entry)) << Errors();
  EXPECT_EQ(entry.spatialType, 11);
  EXPECT_EQ(entry.objectMask, 4);
  EXPECT_EQ(entry.spatialColumn, "shape");
  EXPECT_DOUBLE_EQ(entry.extents.x1, -10);
  EXPECT_DOUBLE_EQ(entry.extents.y2, 30);
  EXPECT_NE(entry.symbol.find("Brush"), std::string::npos) << entry.symbol;
  EXPECT_NE(cvtest::TakeShownMessages().find("is now mappable"), std::string::npos);
  EXPECT_FALSE(Has(Unmapped(), areas));
  OpenLive(areas, "SELECT k, name FROM " + areas, cvtest::FreshFolder("mappable-pg"), 2, 7);

  // X and Y columns: the key-code kind comes first (the table has a text column), the X/Y
  // kind is chosen; the columns named for longitude and latitude are the defaults, and a
  // kind of points only offers no object type to choose.
  MakeMappable(points, {cv::FwValue(6, "X and Y columns"), cv::FwPress(1)});
  ASSERT_TRUE(cv::ReadMapCatalogEntry(c_, schema, points.substr(dot + 1), &entry)) << Errors();
  EXPECT_EQ(entry.spatialType, 4);
  EXPECT_EQ(entry.xColumn, "lon");
  EXPECT_EQ(entry.yColumn, "lat");
  OpenLive(points, "SELECT k, name FROM " + points, cvtest::FreshFolder("mappable-pg-xy"), 2, 5);
}

TEST_F(MappableTables, SqliteBlobAndXYTablesAndWhatCancelLeaves) {
  const std::string folder = cvtest::FreshFolder("mappable-sqlite");
  Connect(cvtest::SqliteConnectionString(folder + "/m.db"));
  Sql("CREATE TABLE blobs (k integer PRIMARY KEY, name varchar(20), obj blob)");
  Sql("CREATE TABLE pts (k integer PRIMARY KEY, name varchar(20), x float, y float)");
  Sql("INSERT INTO pts VALUES (1, 'a', 2.5, 48.75), (2, 'b', NULL, 3), (3, 'c', -70.25, -33.5)");
  const std::vector<std::string> before = Unmapped();
  EXPECT_TRUE(Has(before, "blobs") && Has(before, "pts")) << ::testing::PrintToString(before);

  // Cancel at each step changes nothing: the kind dialog, the bounds dialog, the list.
  MakeMappable("pts", {cv::FwValue(6, "X and Y columns"), cv::FwPress(2)});
  MakeMappable("pts", {cv::FwPress(25), cv::FwPress(2)}, {{7225, {cv::FwValue(1002, "on"), cv::FwPress(2)}, true}});
  cv::PushScriptedDialog({7245, {cv::FwPress(1)}});
  cv::PushScriptedDialog({7221, {cv::FwPress(2)}, true});
  ASSERT_TRUE(ServerRun("Run Menu Command 415")) << Errors();
  EXPECT_EQ(Unmapped(), before);
  // A kind of points only has its object type list disabled: a user cannot choose
  // regions there (the strict answer is refused and the dialog cancelled).
  MakeMappable("pts", {cv::FwValue(6, "X and Y columns"), cv::FwValue(14, "Regions"), cv::FwPress(1)});
  EXPECT_EQ(Unmapped(), before);
  cvtest::TakeShownMessages();

  // Bounds that are not a rectangle keep the bounds dialog open with the reason.
  MakeMappable("pts", {cv::FwValue(6, "X and Y columns"), cv::FwPress(25), cv::FwPress(1)},
               {{7225,
                 {cv::FwValue(1002, "on"), cv::FwType(1003, "10"), cv::FwType(1005, "5"), cv::FwPress(1),
                  cv::FwType(1003, "-180"), cv::FwType(1005, "180"), cv::FwPress(1)},
                 true}});
  EXPECT_NE(cvtest::TakeShownMessages().find("The map bounds must be"), std::string::npos);
  cv::MapCatalogEntry entry;
  ASSERT_TRUE(cv::ReadMapCatalogEntry(c_, "", "pts", &entry)) << Errors();
  EXPECT_EQ(entry.spatialType, 4);
  EXPECT_DOUBLE_EQ(entry.extents.x1, -180);
  EXPECT_DOUBLE_EQ(entry.extents.x2, 180);
  OpenLive("pts", "SELECT k, name FROM pts", folder, 2, 5);

  // A key code column names its X and Y columns after it; the live table finds its points
  // by their codes.
  Sql("CREATE TABLE keyed (k integer PRIMARY KEY, cvcode varchar(20), x float, y float)");
  MakeMappable("keyed", {cv::FwValue(6, "X and Y columns with a spatial key code column"), cv::FwPress(1)});
  ASSERT_TRUE(cv::ReadMapCatalogEntry(c_, "", "keyed", &entry)) << Errors();
  EXPECT_EQ(entry.spatialType, 1);
  EXPECT_EQ(entry.spatialColumn, "cvcode");
  EXPECT_EQ(entry.xColumn, "x");
  EXPECT_EQ(entry.yColumn, "y");
  ASSERT_TRUE(ServerRun("Register Table \"keyed\" Type ODBC Table \"SELECT k, cvcode FROM keyed\" Connection Handle " +
                        n_ + " Into " + Lex(folder + "/keyed.tab")));
  ASSERT_TRUE(ServerRun("Open Table " + Lex(folder + "/keyed.tab") + " As keyed")) << Errors();
  ASSERT_TRUE(ServerRun("Insert Into keyed (k, obj) Values (1, CreatePoint(10, 20))"));
  ASSERT_TRUE(ServerRun("Commit Table keyed")) << Errors();
  ServerRun("Close Table keyed");
  OpenLive("keyed", "SELECT k, cvcode FROM keyed", cvtest::FreshFolder("mappable-sqlite-keyed"), 1, 5);

  // The blob column is the table's geometry; every object type may be chosen.
  MakeMappable("blobs", {cv::FwValue(6, "Geometry column of the spatial extension"), cv::FwValue(8, "obj"),
                         cv::FwValue(14, "All"), cv::FwPress(1)});
  ASSERT_TRUE(cv::ReadMapCatalogEntry(c_, "", "blobs", &entry)) << Errors();
  EXPECT_EQ(entry.objectMask, 8);
  EXPECT_EQ(entry.spatialColumn, "obj");
  EXPECT_TRUE(Unmapped().empty()) << ::testing::PrintToString(Unmapped());
  // The live table takes objects and keeps them on the server.
  const std::string tab = folder + "/blobs.tab";
  ASSERT_TRUE(ServerRun("Register Table \"blobs\" Type ODBC Table \"SELECT k, name FROM blobs\" Connection Handle " +
                        n_ + " Into " + Lex(tab)));
  ASSERT_TRUE(ServerRun("Open Table " + Lex(tab) + " As blobs"));
  ASSERT_TRUE(ServerRun("Insert Into blobs (k, name, obj) Values (1, \"one\", CreatePoint(3, 4))"));
  ASSERT_TRUE(ServerRun("Commit Table blobs")) << Errors();
  ServerRun("Close Table blobs");
  OpenLive("blobs", "SELECT k, name FROM blobs", cvtest::FreshFolder("mappable-sqlite-2"), 1, 5);

  // Menu command 418: the line-only controls are off for a table of points; its new
  // symbol reaches the catalog through Server Set Map.
  cv::PushScriptedDialog({7245, {cv::FwPress(1)}});
  cv::PushScriptedDialog({7222, {cv::FwValue(70, "pts"), cv::FwPress(1)}, true});
  cv::PushScriptedDialog({7100, {cv::FwPress(8), cv::FwPress(1)}, true});
  ASSERT_TRUE(ServerRun("Run Menu Command 418"));
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_TRUE(cv::ReadMapCatalogEntry(c_, "", "pts", &entry));
  const std::string kept = entry.symbol;
  cv::StyleSet styles = KnownStyles();
  styles.symbol.code = 40;
  ASSERT_EQ(cv::RunServerStyleStatement(c_, "pts", 1, styles), 1) << Errors();
  ASSERT_TRUE(cv::ReadMapCatalogEntry(c_, "", "pts", &entry));
  EXPECT_EQ(entry.symbol, "Symbol (40,255,12)");
  // OK in dialog 7100 without a change writes the styles the catalog had.
  cv::PushScriptedDialog({7245, {cv::FwPress(1)}});
  cv::PushScriptedDialog({7222, {cv::FwValue(70, "pts"), cv::FwPress(1)}, true});
  cv::PushScriptedDialog({7100, {cv::FwPress(1)}, true});
  ASSERT_TRUE(ServerRun("Run Menu Command 418")) << Errors();
  ASSERT_TRUE(cv::ReadMapCatalogEntry(c_, "", "pts", &entry));
  EXPECT_EQ(entry.symbol, "Symbol (40,255,12)");
  EXPECT_NE(kept, "");
}

}  // namespace server_mappable_tables_test
}  // namespace
