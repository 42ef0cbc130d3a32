// Linked server tables with objects: a link of a server table that the map catalog
// describes (a PostGIS geometry column, object blobs and X/Y columns on SQLite) makes a
// mappable local copy whose rows carry the server's objects; Map From draws it as the
// native table is drawn; edited objects are saved to the server as its geometry, and
// objects another client changed meanwhile are settled by the collision mode or the
// conflict dialog; a refresh reads the objects again and an unlink keeps them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_dialogs.h"
#include "tables/rows/row_fetch.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/spatial/server_geometry.h"
#include "tables/table_record.h"
#include "windows/redistrict/redistricter.h"
#include "test_support.h"

namespace {

namespace server_linked_objects_test {

using cvtest::ServerEval;
using cvtest::ServerRun;

std::string Errors() { return ::testing::PrintToString(cvtest::TakeServerErrors()); }

// Every object of a table as text (WKT in the table's coordinate system), by row.
std::map<int, std::string> ObjectsByRow(const char *name) {
  std::map<int, std::string> out;
  cv::TableRecord *t = cv::FindTable(name);
  EXPECT_TRUE(t) << name;
  cv::CoordSys cs{};
  if (!t || !cv::GetTableCoordSys(t, &cs)) return out;
  cv::RowCursor cursor;
  EXPECT_TRUE(cv::RowCursorOpen(&cursor, t));
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  EXPECT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
  while (cv::RowCursorNext(&cursor, 1, o)) cv::ObjectToWkt(o, &cs, &out[static_cast<int>(o->rowId)]);
  cv::FreeObject(&h);
  cv::RowCursorClose(&cursor);
  return out;
}

// The object of one row as text ("<none>" without one).
std::string RowObject(const char *name, int row) {
  std::map<int, std::string> all = ObjectsByRow(name);
  auto it = all.find(row);
  return it == all.end() ? "<none>" : it->second;
}

// A geometry text the server gave, as the table's objects are written (through the
// table's grid), so that it compares with them.
std::string AsTableObject(const char *name, const std::string &text) {
  cv::CoordSys cs{};
  if (!cv::GetTableCoordSys(cv::FindTable(name), &cs)) return "<no table>";
  if (text.empty()) return "<none>";
  cv::ObjectHandle h = nullptr;
  if (cv::ParseGeometryText(text.c_str(), &cs, nullptr, &h) != 1) return "<unreadable " + text + ">";
  std::string wkt;
  cv::ObjectToWkt(h, &cs, &wkt);
  cv::FreeObject(&h);
  return wkt;
}

std::string Difference(const std::map<int, std::string> &a, const std::map<int, std::string> &b) {
  std::string out;
  for (const auto &[row, text] : a) {
    auto it = b.find(row);
    if (it == b.end()) out += " only-left:" + std::to_string(row);
    else if (it->second != text) out += " differs:" + std::to_string(row);
  }
  for (const auto &[row, text] : b)
    if (!a.count(row)) out += " only-right:" + std::to_string(row);
  return out.substr(0, 2000);
}

class ServerLinkedObjects : public ::testing::Test {
 protected:
  void TearDown() override {
    ServerRun("Close All");
    cv::ClearErrors();
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
  void Connect(const std::string &connectionString) {
    const int c = cvtest::ServerConnect(connectionString);
    ASSERT_GT(c, 0);
    n_ = std::to_string(c);
    c_ = cv::FindConnection(cv::GetDbmsLayer(), c);
  }
  bool Sql(const std::string &sql, cv::DbmsConnection *c = nullptr) {
    cv::DbmsConnection *on = c ? c : c_;
    cv::ServerStatement *s = cv::ServerExecute(on, sql.c_str());
    if (!s) return false;
    cv::ServerCloseStatement(on, s);
    return true;
  }
  // The first column of every row (a text column; "" for NULL).
  std::vector<std::string> Column(const std::string &sql) {
    std::vector<std::string> out;
    cv::ServerStatement *s = cv::ServerExecute(c_, sql.c_str());
    EXPECT_TRUE(s) << sql << Errors();
    if (!s) return out;
    while (cv::ServerFetch(c_, s, -1) && !cv::IsStatementAtEnd(s)) {
      cv::Value v{};
      std::string text;
      if (cv::GetFetchedColumnValue(c_, s, &v, 1) && v.tag == cv::kTagChar) text = cv::GetValueString(&v);
      cv::FreeValue(&v);
      out.push_back(text);
    }
    cv::ServerCloseStatement(c_, s);
    return out;
  }
  std::string One(const std::string &sql) {
    std::vector<std::string> all = Column(sql);
    return all.size() == 1 ? all[0] : "<" + std::to_string(all.size()) + " rows>";
  }
  // Copies a fixture table ("us/states") to a new server table (mappable, linked under folder/name.tab);
  // the native objects by row.
  std::map<int, std::string> CopyToServer(const std::string &fixture, const std::string &table,
                                          const std::string &folder, const char *linked) {
    Sql("DROP TABLE IF EXISTS " + table);
    // The names become plain ASCII: texts reach the server as their bytes.
    const std::string copy = cvtest::CopyFixtureTable(fixture, cvtest::FreshFolder("linked-objects-native"));
    EXPECT_TRUE(ServerRun("Open Table \"" + copy + "\" As native")) << Errors();
    EXPECT_TRUE(ServerRun("Update native Set name = \"n\" + RowID\nCommit Table native")) << Errors();
    std::map<int, std::string> native = ObjectsByRow("native");
    EXPECT_TRUE(ServerRun("Commit Table native As \"" + folder + "/" + linked + ".tab\" Type ODBC Connection " + n_ +
                          " Table \"" + table + "\""))
        << Errors();
    return native;
  }
  std::string n_;
  cv::DbmsConnection *c_ = nullptr;
};

// Linking a mappable server table copies its objects: a native table copied to PostGIS
// comes back linked with every object it had, drawn as the native table is drawn; a link
// of "SELECT *" brings the objects too (the geometry column is no column of the copy).
TEST_F(ServerLinkedObjects, PostgisLinkCarriesTheObjectsAndDrawsAsTheNativeTable) {
  Connect(cvtest::PostgresConnectionString());
  const std::string folder = cvtest::FreshFolder("linked-objects-pg");
  const std::string table = cvtest::ServerTestSchema() + ".linked_countries";
  const std::map<int, std::string> native = CopyToServer("world/countries", table, folder, "countries");
  ASSERT_GT(native.size(), 100u);
  // The copy made by Commit As is linked and carries the objects, row for row.
  EXPECT_NE(cvtest::ReadWhole(folder + "/countries.tab").find("LINKED"), std::string::npos);
  std::map<int, std::string> linked = ObjectsByRow("countries");
  EXPECT_TRUE(linked == native) << Difference(linked, native);
  ASSERT_TRUE(ServerRun("Close Table countries"));

  // A link of every column: the objects come, the geometry is no column.
  ASSERT_TRUE(ServerRun("Server " + n_ + " Link Table \"SELECT * FROM " + table +
                        " ORDER BY \"\"SF_MEMBER\"\"\" Into everything File \"" + folder + "/everything.tab\""))
      << Errors();
  EXPECT_EQ(ServerEval("NumCols(everything)"), ServerEval("NumCols(native) + 1"));
  EXPECT_EQ(ServerEval("ColumnInfo(everything, \"col1\", 1)"), "SF_MEMBER");
  linked = ObjectsByRow("everything");
  EXPECT_TRUE(linked == native) << Difference(linked, native);
  // The objects take the map catalog's default styles.
  ASSERT_TRUE(ServerRun("Fetch First From everything"));
  EXPECT_NE(ServerEval("ObjectInfo(everything.obj, 1)"), "<error>");

  // Map From draws the copy as the native table is drawn (one style for both; without a
  // fill, which would make the picture depend on the order the map file keeps objects in:
  // the fixture's own order against the copy's row order).
  const std::string pictures = cvtest::FreshFolder("linked-objects-pictures");
  for (const char *name : {"everything", "native"}) {
    ASSERT_TRUE(ServerRun(std::string("Map From ") + name)) << name << Errors();
    ASSERT_TRUE(ServerRun("Set Map Center (10, 45) Zoom 6000 Units \"km\"")) << Errors();
    ASSERT_TRUE(ServerRun("Set Map Layer 1 Display Global Global Pen (1, 2, 0) Global Brush (1, 16776960, 16777215)"))
        << Errors();
    ASSERT_TRUE(ServerRun("Save Window FrontWindow() As \"" + pictures + "/" + name +
                          ".png\" Type \"PNG\" Width 4 Units \"in\" Height 3 Units \"in\""))
        << Errors();
    ASSERT_TRUE(ServerRun("Close Window FrontWindow()"));
  }
  const std::string linkedPicture = cvtest::ReadWhole(pictures + "/everything.png");
  ASSERT_GT(linkedPicture.size(), 1000u);
  EXPECT_TRUE(linkedPicture == cvtest::ReadWhole(pictures + "/native.png")) << "the pictures differ; see " << pictures;
  ServerRun("Close All");
  EXPECT_TRUE(Sql("DROP TABLE " + table));
}

// On SQLite: a table of object blobs links with its objects (its blob column is no column
// of the copy), and an X/Y table gives points made from its X and Y columns; a point moved
// here is saved as the X and Y the server keeps.
TEST_F(ServerLinkedObjects, SqliteBlobAndXYTablesLinkWithTheirObjects) {
  const std::string folder = cvtest::FreshFolder("linked-objects-sqlite");
  Connect(cvtest::SqliteConnectionString(folder + "/l.db"));
  const std::map<int, std::string> native = CopyToServer("world/countries", "countries", folder, "copied");
  ASSERT_GT(native.size(), 100u);
  ASSERT_TRUE(ServerRun("Close Table copied"));
  ASSERT_TRUE(ServerRun("Server " + n_ + " Link Table \"SELECT * FROM countries\" Into blobs File \"" + folder +
                        "/blobs.tab\""))
      << Errors();
  EXPECT_EQ(ServerEval("NumCols(blobs)"), ServerEval("NumCols(native) + 1"));
  const std::map<int, std::string> linked = ObjectsByRow("blobs");
  EXPECT_TRUE(linked == native) << Difference(linked, native);
  // Links that cannot be made whole are refused, and leave no table: a window the server
  // cannot choose rows of (blobs are opaque to it), a query of nothing but the object.
  struct Refused {
    const char *query;
    unsigned message;
  };
  const Refused refused[] = {
      {"SELECT * FROM countries WHERE obj intersects RECT(0, 40, 20, 50)", 46720},
      {"SELECT obj FROM countries", 46751},
  };
  for (const Refused &k : refused) {
    SCOPED_TRACE(k.query);
    cv::ClearErrors();
    EXPECT_FALSE(ServerRun("Server " + n_ + " Link Table \"" + k.query + "\" Into refused File \"" + folder +
                           "/refused.tab\""));
    const std::vector<unsigned> ids = cvtest::TakeServerErrors();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids[0], k.message);
    EXPECT_FALSE(cv::FindTable("refused"));
    EXPECT_EQ(cvtest::ReadWhole(folder + "/refused.tab"), "");
  }

  ASSERT_TRUE(Sql("CREATE TABLE pts (k integer PRIMARY KEY, name varchar(20), x float, y float)"));
  ASSERT_TRUE(Sql("INSERT INTO pts VALUES (1, 'a', 2.5, 48.75), (2, 'b', NULL, 3), (3, 'c', -70.25, -33.5)"));
  ASSERT_TRUE(ServerRun("Server " + n_ + " Create Map For \"pts\" Type XYINDEX (\"x\", \"y\") CoordSys Earth "
                        "Projection 1, 104 MapBounds Values (-180, -90) (180, 90) Symbol (35, 255, 12)"))
      << Errors();
  ASSERT_TRUE(ServerRun("Server " + n_ + " Link Table \"SELECT * FROM pts ORDER BY k\" Into pts File \"" + folder +
                        "/pts.tab\""))
      << Errors();
  // The X and Y columns became the objects; the row with a NULL coordinate has none.
  EXPECT_EQ(ServerEval("NumCols(pts)"), "2");
  const std::map<int, std::string> points = ObjectsByRow("pts");
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points.count(2), 0u);
  ASSERT_TRUE(ServerRun("Fetch Rec 3 From pts"));
  EXPECT_EQ(ServerEval("CentroidX(pts.obj) + \"/\" + CentroidY(pts.obj)"), "-70.25/-33.5");
  EXPECT_EQ(ServerEval("ObjectInfo(pts.obj, 1)"), "5");  // a point
  // Moved here, the point reaches the server's X and Y.
  ASSERT_TRUE(ServerRun("Update pts Set obj = CreatePoint(10.5, -20.25) Where RowID = 1\nCommit Table pts")) << Errors();
  EXPECT_EQ(One("SELECT CAST(x AS text) || '/' || CAST(y AS text) FROM pts WHERE k = 1"), "10.5/-20.25");
}

// Edited objects reach the server as its geometry (an object changed, a row inserted with
// its object, a row deleted), read back there with ST_AsText.
TEST_F(ServerLinkedObjects, EditedObjectsAreSavedAsTheServersGeometry) {
  Connect(cvtest::PostgresConnectionString());
  const std::string folder = cvtest::FreshFolder("linked-objects-edits");
  const std::string table = cvtest::ServerTestSchema() + ".edited_states";
  CopyToServer("us/states", table, folder, "states");
  ASSERT_TRUE(cv::FindTable("states"));
  const std::string key = "\"SF_MEMBER\"";
  ASSERT_TRUE(ServerRun("Update states Set obj = CreateCircle(-100, 40, 50) Where RowID = 2")) << Errors();
  ASSERT_TRUE(ServerRun("Update states Set name = \"Moved\", obj = CreatePoint(-90.5, 35.25) Where RowID = 4")) << Errors();
  ASSERT_TRUE(ServerRun("Insert Into states (fips, name, obj) Values (99, \"Nowhere\", CreateCircle(-90, 35, 20))"))
      << Errors();
  ASSERT_TRUE(ServerRun("Delete From states Where RowID = 3")) << Errors();
  ASSERT_TRUE(ServerRun("Update states Set obj = CreatePoint(0, 0) Where RowID = 5\nRun Menu Command 201")) << Errors();
  const int added = std::stoi(ServerEval("TableInfo(states, 8)"));
  const std::string circle = RowObject("states", 2), point = RowObject("states", 4), inserted = RowObject("states", added);
  const std::string untouched = RowObject("states", 5);
  ASSERT_NE(circle.find("POLYGON"), std::string::npos) << circle;
  ASSERT_TRUE(ServerRun("Commit Table states")) << Errors();
  struct Case {
    const char *what, *where;
    std::string expected;
  };
  const Case cases[] = {
      {"changed object", "\"SF_MEMBER\" = 2", circle},
      {"row and object", "name = 'Moved'", point},
      {"inserted row", "name = 'Nowhere'", inserted},
      {"object taken back by undo", "\"SF_MEMBER\" = 5", untouched},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(AsTableObject("states", One("SELECT ST_AsText(geom) FROM " + table + " WHERE " + k.where)), k.expected);
  }
  EXPECT_EQ(One("SELECT CAST(count(*) AS text) FROM " + table + " WHERE " + key + " = 3"), "0");
  // The copy holds the server's key of the new row, and the objects it had.
  ASSERT_TRUE(ServerRun("Fetch Rec " + std::to_string(added) + " From states"));
  EXPECT_EQ(ServerEval("states.SF_MEMBER"),
            One("SELECT CAST(" + key + " AS text) FROM " + table + " WHERE name = 'Nowhere'"));
  EXPECT_EQ(RowObject("states", 2), circle);
  ServerRun("Close All");
  EXPECT_TRUE(Sql("DROP TABLE " + table));
}

// A polyline whose first section is the shorter one, inserted into a linked PostGIS copy
// and committed: psql reads the server's geometry with its sections in the order they
// were made, and the copy, read again from the server, gives them back in that order.
TEST_F(ServerLinkedObjects, APolylinesSectionsReachPostgisAndComeBackInTheirOrder) {
  Connect(cvtest::PostgresConnectionString());
  const std::string folder = cvtest::FreshFolder("linked-objects-sections");
  const std::string table = cvtest::ServerTestSchema() + ".section_lines";
  Sql("DROP TABLE IF EXISTS " + table);
  ASSERT_TRUE(ServerRun("Create Table seed (name Char(10)) File \"" + folder + "/seed.tab\"\n"
                        "Create Map For seed CoordSys Earth Projection 1, 104\n"
                        "Insert Into seed (name, obj) Values (\"seed\", CreatePoint(1, 1))\nCommit Table seed\n"
                        "Commit Table seed As \"" + folder + "/lines.tab\" Type ODBC Connection " + n_ +
                        " Table \"" + table + "\"\nClose Table seed"))
      << Errors();
  ASSERT_TRUE(cv::FindTable("lines"));
  ASSERT_TRUE(ServerRun("Dim sections As Object\n"
                        "Create Pline Into Variable sections Multiple 2 2 (5, 5) (6, 6) 3 (7, 7) (8, 8) (9, 7)\n"
                        "Insert Into lines (name, obj) Values (\"two\", sections)\nCommit Table lines"))
      << Errors();
  EXPECT_EQ(cvtest::PsqlRows("SELECT ST_AsText(geom) FROM " + table + " WHERE name = 'two'"),
            "MULTILINESTRING((5 5,6 6),(7 7,8 8,9 7))");
  // Read back from the server: the copy's rows are made again from the server's.
  ASSERT_TRUE(ServerRun("Server Refresh lines")) << Errors();
  ASSERT_TRUE(ServerRun("Select * From lines Where name = \"two\" Into two NoSelect\nFetch First From two"))
      << Errors();
  struct Node {
    const char *expression, *value;
  };
  const Node nodes[] = {
      {"ObjectInfo(two.obj, 20)", "2"},       {"ObjectInfo(two.obj, 22)", "2"},
      {"ObjectInfo(two.obj, 23)", "3"},
      {"ObjectNodeX(two.obj, 1, 1)", "5"},    {"ObjectNodeX(two.obj, 1, 2)", "6"},
      {"ObjectNodeX(two.obj, 2, 1)", "7"},    {"ObjectNodeY(two.obj, 2, 3)", "7"},
      {"ObjectNodeX(two.obj, 2, 3)", "9"},
  };
  for (const Node &n : nodes) EXPECT_EQ(ServerEval(n.expression), n.value) << n.expression << Errors();
  ServerRun("Close All");
  EXPECT_TRUE(Sql("DROP TABLE " + table));
}

// A copy whose rows nobody read in the session yet (just made by Commit As, or its file
// just opened, or a link just made) saves a column's edit at once: the objects it compares
// with the server's are read from its own files, not taken as missing (which made every
// such save a collision with "another user").
TEST_F(ServerLinkedObjects, AnEditOfACopyNotReadYetIsSavedWithoutACollision) {
  Connect(cvtest::PostgresConnectionString());
  const std::string folder = cvtest::FreshFolder("linked-objects-unread");
  const std::string table = cvtest::ServerTestSchema() + ".unread_places";
  CopyToServer("world/places", table, folder, "places");
  const std::string key = "\"SF_MEMBER\"";
  struct Case {
    const char *what, *before;
  };
  const Case cases[] = {
      {"copy just made", ""},
      {"file just opened", "Close Table places\nOpen Table \"" /* folder */},
      {"link just made", "Close Table places\nServer "},
  };
  int row = 1;
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    std::string before = k.before;
    if (before.find("Open Table") != std::string::npos) before += folder + "/places.tab\"";
    if (before.find("Server ") != std::string::npos)
      before += n_ + " Link Table \"SELECT * FROM " + table + " ORDER BY \"\"SF_MEMBER\"\"\" Into places File \"" +
                folder + "/relinked.tab\"";
    if (!before.empty()) { ASSERT_TRUE(ServerRun(before)) << Errors(); }
    const std::string name = "edited " + std::to_string(row);
    ASSERT_TRUE(ServerRun("Update places Set name = \"" + name + "\" Where RowID = " + std::to_string(row) +
                          "\nCommit Table places"))
        << Errors();
    EXPECT_EQ(One("SELECT name FROM " + table + " WHERE " + key + " = " + std::to_string(row)), name);
    ++row;
  }
  ServerRun("Close All");
  EXPECT_TRUE(Sql("DROP TABLE " + table));
}

// An object another client changed between the copy and the save: the collision mode
// decides, or the conflict dialog row by row (the object is one of its lines); the server
// then holds the geometry chosen and the copy the same.
TEST_F(ServerLinkedObjects, ObjectsChangedByAnotherClientAreSettledRowByRow) {
  Connect(cvtest::PostgresConnectionString());
  const std::string folder = cvtest::FreshFolder("linked-objects-conflicts");
  std::string table;
  int links = 0;
  // Rows 1 and 2 moved on the server by another client, then edited here; row 3 moved on
  // the server only while its name is edited here.
  auto prepare = [&]() {
    ServerRun("Close All");
    // A server table of its own each time (the map catalog keeps a row of each).
    table = cvtest::ServerTestSchema() + ".conflict_states" + std::to_string(++links);
    CopyToServer("us/states", table, folder, ("s" + std::to_string(links)).c_str());
    ServerRun("Close Table native");
    ASSERT_TRUE(cv::FindTable(("s" + std::to_string(links)).c_str())) << Errors();
    ASSERT_TRUE(Sql("UPDATE " + table + " SET geom = ST_Translate(geom, 1, 0) WHERE \"SF_MEMBER\" IN (1, 2, 3)"));
    const std::string alias = "s" + std::to_string(links);
    ASSERT_TRUE(ServerRun("Update " + alias + " Set obj = CreatePoint(-100, 40) Where RowID = 1")) << Errors();
    ASSERT_TRUE(ServerRun("Update " + alias + " Set obj = CreatePoint(-101, 41) Where RowID = 2")) << Errors();
    ASSERT_TRUE(ServerRun("Update " + alias + " Set name = \"Renamed\" Where RowID = 3")) << Errors();
  };
  auto server = [&](int member) {
    return One("SELECT ST_AsText(geom, 9) FROM " + table + " WHERE \"SF_MEMBER\" = " + std::to_string(member));
  };

  struct ModeCase {
    const char *clause;
    bool saved;
    bool mineOnServer;  // rows 1 and 2 hold the points made here
  };
  const ModeCase modes[] = {
      {" Automatic NoCollision", false, false},
      {" Automatic ApplyUpdates", true, true},
      {" Automatic DiscardUpdates", true, false},
  };
  for (const ModeCase &k : modes) {
    SCOPED_TRACE(k.clause);
    prepare();
    const std::string alias = "s" + std::to_string(links);
    const std::string moved1 = server(1);
    const std::string point1 = RowObject(alias.c_str(), 1);
    cv::ClearErrors();
    EXPECT_EQ(ServerRun("Commit Table " + alias + k.clause), k.saved) << Errors();
    cv::ClearErrors();
    EXPECT_EQ(AsTableObject(alias.c_str(), server(1)), k.mineOnServer ? point1 : AsTableObject(alias.c_str(), moved1));
    if (k.saved) {
      // The copy holds what the server holds (ApplyUpdates sends row 3's object as this
      // copy read it, DiscardUpdates keeps the server's), and row 3's new name went.
      for (int row : {1, 2, 3}) EXPECT_EQ(RowObject(alias.c_str(), row), AsTableObject(alias.c_str(), server(row)));
      EXPECT_EQ(One("SELECT name FROM " + table + " WHERE \"SF_MEMBER\" = 3"), "Renamed");
    }
    ServerRun("Rollback Table " + alias);
  }

  // Interactive: row 1 keeps the point made here, row 2 the server's object; row 3
  // (moved on the server only, renamed here) keeps the server's object and the new name.
  prepare();
  const std::string alias = "s" + std::to_string(links);
  const std::string point1 = RowObject(alias.c_str(), 1);
  const std::string moved2 = server(2), moved3 = server(3);
  cv::PushScriptedDialog({7300, {cv::FwPress(11), cv::FwPress(1)}});
  cv::PushScriptedDialog({7300, {cv::FwPress(12), cv::FwPress(1)}});
  cv::PushScriptedDialog({7300, {cv::FwPress(1)}});
  ASSERT_TRUE(ServerRun("Commit Table " + alias + " Interactive")) << Errors();
  EXPECT_EQ(AsTableObject(alias.c_str(), server(1)), point1);
  EXPECT_EQ(server(2), moved2);
  EXPECT_EQ(server(3), moved3);
  EXPECT_EQ(One("SELECT name FROM " + table + " WHERE \"SF_MEMBER\" = 3"), "Renamed");
  EXPECT_EQ(RowObject(alias.c_str(), 2), AsTableObject(alias.c_str(), moved2));
  EXPECT_EQ(RowObject(alias.c_str(), 3), AsTableObject(alias.c_str(), moved3));
  ServerRun("Close All");
  EXPECT_TRUE(Sql("DROP TABLE " + table));
}

// Server Refresh reads the objects again (a window of the link's WHERE stays its window);
// Unlink keeps them in an ordinary table.
TEST_F(ServerLinkedObjects, RefreshReadsTheObjectsAgainAndUnlinkKeepsThem) {
  Connect(cvtest::PostgresConnectionString());
  const std::string folder = cvtest::FreshFolder("linked-objects-refresh");
  const std::string table = cvtest::ServerTestSchema() + ".refreshed_states";
  CopyToServer("us/states", table, folder, "states");
  ServerRun("Close Table states");
  // A window: the bounds of the fifth state, in the table's coordinates (its neighbours
  // meet it too).
  auto bound = [&](const char *f) {
    return One(std::string("SELECT CAST(round(") + f + "(geom)::numeric, 2) AS text) FROM " + table +
               " WHERE \"SF_MEMBER\" = 5");
  };
  const std::string x1 = bound("ST_XMin"), y1 = bound("ST_YMin"), x2 = bound("ST_XMax"), y2 = bound("ST_YMax");
  const std::string window = "ST_Intersects(geom, ST_MakeEnvelope(" + x1 + ", " + y1 + ", " + x2 + ", " + y2 +
                             ", ST_SRID(geom)))";
  const std::string inWindow = One("SELECT CAST(count(*) AS text) FROM " + table + " WHERE " + window);
  const std::string all = One("SELECT CAST(count(*) AS text) FROM " + table);
  ASSERT_GT(std::stoi(inWindow), 1);
  ASSERT_LT(std::stoi(inWindow), std::stoi(all));
  ASSERT_TRUE(ServerRun("Server " + n_ + " Link Table \"SELECT * FROM " + table + " WHERE obj intersects RECT(" + x1 +
                        ", " + y1 + ", " + x2 + ", " + y2 + ") ORDER BY \"\"SF_MEMBER\"\"\" Into win File \"" +
                        folder + "/win.tab\""))
      << Errors();
  EXPECT_EQ(ServerEval("TableInfo(win, 8)"), inWindow);
  EXPECT_EQ(ObjectsByRow("win").size(), static_cast<std::size_t>(std::stoi(inWindow)));
  // Another client moves a state of the window; a refresh brings its new object, with the
  // rows of the same window.
  const std::string first = One("SELECT CAST(min(\"SF_MEMBER\") AS text) FROM " + table + " WHERE " + window);
  ASSERT_TRUE(Sql("UPDATE " + table + " SET geom = ST_Translate(geom, 0.5, 0) WHERE \"SF_MEMBER\" = " + first));
  const std::string before = RowObject("win", 1);
  ASSERT_TRUE(ServerRun("Map From win")) << Errors();
  const std::string map = ServerEval("FrontWindow()");
  ASSERT_TRUE(ServerRun("Browse * From win")) << Errors();
  const std::string browser = ServerEval("FrontWindow()");
  const std::string windows = ServerEval("NumWindows()");
  const std::string tables = ServerEval("NumTables()");
  // A query of the table holds its old row numbers: it closes with its layer and its map.
  ASSERT_TRUE(ServerRun("Select * From win Where RowID = 1 Into first_row\nAdd Map Window " + map +
                        " Layer first_row\nMap From first_row")) << Errors();
  ASSERT_EQ(ServerEval("ZarareVave(" + map + ", 9)"), "2");
  // So do the redistricter's tallies of the rows: it ends with its browser and its theme.
  ASSERT_TRUE(ServerRun("Set Window " + map + " Front\nCreate Redistricter win By name With Count")) << Errors();
  ASSERT_NE(cv::GetRedistrictSession(), 0u);
  ASSERT_TRUE(ServerRun("Server Refresh win")) << Errors();
  EXPECT_EQ(ServerEval("TableInfo(win, 8)"), inWindow);
  // The map and the browser stay on the table.
  EXPECT_EQ(ServerEval("NumWindows()"), windows);
  EXPECT_EQ(ServerEval("WindowInfo(" + browser + ", 10)"), "win");
  EXPECT_EQ(ServerEval("ZarareVave(" + map + ", 9)"), "1");
  EXPECT_EQ(ServerEval("LayerInfo(" + map + ", 1, 1)"), "win");
  EXPECT_EQ(ServerEval("NumTables()"), tables);
  EXPECT_EQ(cv::GetRedistrictSession(), 0u);
  EXPECT_EQ(cv::GetRedistrictBaseTable(), nullptr);
  const std::string moved = One("SELECT ST_AsText(geom, 9) FROM " + table + " WHERE \"SF_MEMBER\" = " + first);
  EXPECT_NE(RowObject("win", 1), before);
  EXPECT_EQ(RowObject("win", 1), AsTableObject("win", moved));
  const std::map<int, std::string> refreshed = ObjectsByRow("win");
  EXPECT_EQ(refreshed.size(), static_cast<std::size_t>(std::stoi(inWindow)));
  // Unlinked, the table keeps its rows and objects, and its file holds no link.
  ASSERT_TRUE(ServerRun("Unlink win")) << Errors();
  ASSERT_TRUE(ServerRun("Close Table win\nOpen Table \"" + folder + "/win.tab\"")) << Errors();
  EXPECT_EQ(cvtest::ReadWhole(folder + "/win.tab").find("DBMS"), std::string::npos);
  const std::map<int, std::string> unlinked = ObjectsByRow("win");
  EXPECT_TRUE(unlinked == refreshed) << Difference(unlinked, refreshed);
  ServerRun("Close All");
  EXPECT_TRUE(Sql("DROP TABLE " + table));
}

}  // namespace server_linked_objects_test
}  // namespace
