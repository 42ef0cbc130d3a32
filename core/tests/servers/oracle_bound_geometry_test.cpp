// Oracle geometry values sent as bound parameters: a live table over an SDO_GEOMETRY
// column reads its objects from the fetched values and saves edited objects as UPDATE and
// INSERT texts with a "?" whose SDO_GEOMETRY value goes through the driver's parameter
// binding (the scripted driver records what it was bound), whole however large, or refused
// whole when Oracle could not hold it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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
#include "servers/server_parameters.h"
#include "servers/spatial/server_geometry.h"
#include "tables/table_record.h"
#include "test_support.h"

namespace {
namespace oracle_bound_geometry_test {

using cvtest::ServerRun;

// Streamed onto assertions, so it runs only when one of them fails and then prints the errors the
// failed command left.
std::string Errors() { return ::testing::PrintToString(cvtest::TakeServerErrors()); }

// Used twice: as a row's value in the script and, parsed again by FromText, as the expected
// object, so the two cannot drift apart. The six ordinates are three x, y pairs.
const char kRoad1[] = "MDSYS.SDO_GEOMETRY(2002, 8307, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 2, 1), "
                      "MDSYS.SDO_ORDINATE_ARRAY(-100, 40, -99.5, 40.25, -99, 40))";
// A ring states its first point again at the end: four corners make five pairs, ten ordinates.
const char kPark2[] = "MDSYS.SDO_GEOMETRY(2003, 8307, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 1003, 1), "
                      "MDSYS.SDO_ORDINATE_ARRAY(-98, 41, -97, 41, -97, 42, -98, 42, -98, 41))";

// An Oracle Spatial server with the layer GIS.ROADS (GID key, NAME, GEOLOC SDO_GEOMETRY of
// SRID 8307) in its map catalog; the last rule answers every other text with success.
std::string Script() {
  // The exact text ending in WHERE 1 = 0 stands before the pattern WHERE *, which would match it
  // too; it answers with columns and no rows. Row 3 has a NULL geometry, so the table has one row
  // without an object. The first part is made a std::string because literals and the kRoad1
  // pointer cannot be added to each other directly.
  return std::string(
             "dbms Oracle\nversion 10.2.0.1\nuser GIS\nkey ROADS GID\n"
             "when select value from v$option where parameter='Spatial'\ncolumns VALUE char 10\nrow TRUE\n"
             "when select sdo_version() from dual\ncolumns V char 20\nrow 10.2.0.1.0\n"
             "when select count(1) from *\ncolumns N integer\nrow 2\n"
             "when select SRID from *\ncolumns SRID integer\nrow 8307\n"
             "when SELECT SPATIALTYPE, *\ncolumns SPATIALTYPE float, TABLENAME char, OWNERNAME char, SPATIALCOLUMN "
             "char, DB_X_LL float, DB_Y_LL float, DB_X_UR float, DB_Y_UR float, COORDINATESYSTEM char, SYMBOL char, "
             "XCOLUMNNAME char, YCOLUMNNAME char, RENDITIONTYPE integer, RENDITIONCOLUMN char, NUMBER_ROWS float\n"
             "row 13.3 | ROADS | GIS | GEOLOC | -180 | -90 | 180 | 90 | Earth Projection 1, 104 | "
             "Pen (1, 2, 0) Brush (2, 65280, 16777215) | NO_COLUMN | NO_COLUMN | 0 | NULL | NULL\n"
             "when SELECT GID, NAME FROM GIS.ROADS WHERE 1 = 0\ncolumns GID integer, NAME char 20\n"
             "when SELECT \"GID\" FROM GIS.ROADS ORDER BY \"GID\"\ncolumns GID integer\nrow 1\nrow 2\nrow 3\n"
             "when SELECT GID, NAME FROM GIS.ROADS WHERE *\ncolumns GID integer, NAME char 20\n"
             "row 1 | main\nrow 2 | park\nrow 3 | empty\n"
             "when SELECT \"GID\", \"GEOLOC\" FROM GIS.ROADS*\ncolumns GID integer, GEOLOC sdo\n"
             "row 1 | ") +
         kRoad1 + "\nrow 2 | " + kPark2 + "\nrow 3 | NULL\n";
}

// Parses the text into a value, takes a record of it and converts that into an object, which the
// caller frees with FreeObject. The checks are EXPECT because ASSERT needs a function returning
// void; after a failed conversion the caller may therefore get a null handle.
cv::ObjectHandle FromText(const std::string &text, const cv::CoordSys &cs) {
  cv::SdoValue v;
  EXPECT_TRUE(cv::ParseSdoGeometryText(text, &v)) << text;
  cv::SdoGeometry record = v.Record(2);
  cv::ObjectHandle o = nullptr;
  EXPECT_EQ(cv::SdoGeometryToObject(&record, nullptr, &cs, &o, nullptr), 1) << text;
  return o;
}

// Turns an object into text so that two objects can be compared by their coordinates; both sides
// of a comparison must be given the same coordinate system.
std::string Wkt(const cv::ObjectRecord *o, const cv::CoordSys &cs) {
  std::string wkt;
  cv::ObjectToWkt(o, &cs, &wkt);
  return wkt;
}

// The texts sent from the first that begins with `from` on.
std::vector<std::string> SentFrom(const cvtest::ScriptedServer &s, const std::string &from) {
  // Keeps the matching line itself and everything after it; the result is empty when no line
  // begins with `from`.
  std::vector<std::string> all = s.Sent(), out;
  bool on = false;
  for (const std::string &line : all) {
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    // Once true, `on` stays true.
    on = on || line.rfind(from, 0) == 0;
    if (on) out.push_back(line);
  }
  return out;
}

// The teardown also runs after an ASSERT has left the test early, so no open table or posted error
// reaches the next test. Errors are cleared last, so those of Close All go as well. A test's
// ScriptedServer is a local of its body and is already destroyed by then.
class OracleBoundGeometry : public ::testing::Test {
 protected:
  void TearDown() override {
    ServerRun("Close All");
    cv::ClearErrors();
  }
};

// Reads, draws, updates and inserts through one live table. Each step depends on the table state
// the earlier ones left, and Forget before a step limits what Sent returns to that step's own
// texts.
TEST_F(OracleBoundGeometry, LiveObjectsAreReadFromTheirValuesAndSavedAsBoundParameters) {
  cvtest::ScriptedServer s("ORAINET", Script());
  ASSERT_TRUE(s.connection());
  ASSERT_STREQ(s.connection()->dbmsName, "Oracle_Spatial");
  const std::string tab = cvtest::FreshFolder("oracle-bound") + "/roads.tab";
  // The registered query names only GID and NAME. The geometry column comes from the catalog row
  // of the script, which gives GEOLOC as the spatial column of ROADS.
  ASSERT_TRUE(ServerRun("Register Table \"GIS.ROADS\" Type ODBC Table \"SELECT GID, NAME FROM GIS.ROADS\" "
                        "Connection Handle " + std::to_string(s.number()) + " Toolkit \"ORAINET\" Into \"" + tab + "\""))
      << Errors();
  ASSERT_TRUE(ServerRun("Open Table \"" + tab + "\" As roads")) << Errors();
  cv::TableRecord *t = cv::FindTable("roads");
  ASSERT_TRUE(t);
  cv::CoordSys cs{};
  ASSERT_TRUE(cv::GetTableCoordSys(t, &cs));

  // The fetched values are the rows' objects, with the catalog's styles.
  {
    // The cursor and the objects live in a block of their own and are released before the table is
    // mapped and edited.
    cv::RowCursor cursor;
    ASSERT_TRUE(cv::RowCursorOpen(&cursor, t));
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    // One object serves as the buffer for every row: the cursor fills `o`, and only the handle `h`
    // is freed.
    ASSERT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
    std::vector<std::string> read;
    while (cv::RowCursorNext(&cursor, 1, o)) read.push_back(std::to_string(o->rowId) + " " + Wkt(o, cs));
    cv::ObjectHandle road = FromText(kRoad1, cs), park = FromText(kPark2, cs);
    // The row number in front of each text shows that a geometry was joined to its own row. Row 3
    // is not among them, since its geometry is NULL.
    EXPECT_EQ(read, (std::vector<std::string>{"1 " + Wkt(road, cs), "2 " + Wkt(park, cs)})) << Errors();
    ASSERT_EQ(cv::RowCursorReadRow(&cursor, 2, 1, o), 1) << Errors();
    // The geometry value carries no style, so 65280 can only come from the catalog's "Brush (2,
    // 65280, 16777215)". Row 2 is read for this because it is the region.
    EXPECT_EQ(o->brush.foreColor, 65280u);
    cv::FreeObject(&road);
    cv::FreeObject(&park);
    cv::FreeObject(&h);
    cv::RowCursorClose(&cursor);
  }

  // A map of the table asks for the rows of its window with the layer's spatial filter.
  s.Forget();
  ASSERT_TRUE(ServerRun("Map From roads")) << Errors();
  ASSERT_TRUE(ServerRun("Set Map Center (-99, 41) Zoom 300 Units \"km\"")) << Errors();
  // Writing the window to an image makes the map draw, and so ask the server for its rows.
  ASSERT_TRUE(ServerRun("Save Window FrontWindow() As \"" + cvtest::FreshFolder("oracle-bound-map") +
                        "/roads.png\" Type \"PNG\" Width 2 Units \"in\" Height 2 Units \"in\""))
      << Errors();
  ASSERT_TRUE(ServerRun("Close Window FrontWindow()"));
  // One text has to contain both the start and the end of the filter. The window's ordinates
  // between them are not compared.
  bool filtered = false;
  for (const std::string &line : s.Sent())
    filtered |= line.find("FROM GIS.ROADS WHERE mdsys.sdo_filter(\"GEOLOC\", mdsys.sdo_geometry(2003,8307,NULL,"
                          "mdsys.sdo_elem_info_array(1,1003,3),mdsys.sdo_ordinate_array(") != std::string::npos &&
                line.find(", 'querytype=WINDOW') = 'TRUE' ORDER BY \"GID\"") != std::string::npos;
  EXPECT_TRUE(filtered) << ::testing::PrintToString(s.Sent());

  // An edited object travels as a bound SDO_GEOMETRY of the layer's SRID: the text has a
  // marker, the value goes whole through the binding.
  s.Forget();
  ASSERT_TRUE(ServerRun("Update roads Set obj = CreateLine(-90, 30, -89.5, 30.5) Where RowID = 1")) << Errors();
  // The region is given four nodes without a closing one, and the value bound below has five
  // pairs, the first repeated. Row 3 had no object until now, but the row exists, so an UPDATE is
  // expected and not an INSERT.
  ASSERT_TRUE(ServerRun("Dim bound_square As Object\nCreate Region Into Variable bound_square 1 4 (-10, 0) (10, 0) (10, 10) "
                        "(-10, 10)\nUpdate roads Set obj = bound_square Where RowID = 3"))
      << Errors();
  ASSERT_TRUE(ServerRun("Commit Table roads")) << Errors();
  // Cuts off whatever was sent before the commit opened its transaction.
  const std::vector<std::string> sent = SentFrom(s, "-- begin");
  const std::vector<std::string> expected = {
      "-- begin",
      "UPDATE \"GIS\".\"ROADS\" SET \"GEOLOC\" = ? WHERE \"GID\" = 1",
      "-- bind 1 MDSYS.SDO_GEOMETRY(2002, 8307, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 2, 1), "
      "MDSYS.SDO_ORDINATE_ARRAY(-90, 30, -89.5, 30.5))",
      "UPDATE \"GIS\".\"ROADS\" SET \"GEOLOC\" = ? WHERE \"GID\" = 3",
      "-- bind 1 MDSYS.SDO_GEOMETRY(2003, 8307, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 1003, 1), "
      "MDSYS.SDO_ORDINATE_ARRAY(-10, 0, 10, 0, 10, 10, -10, 10, -10, 0))",
      "-- commit"};
  std::vector<std::string> written;
  // Other texts, such as queries, are left out. What remains is compared whole, so the order of
  // statement, its bind and the commit is fixed, and the unedited row 2 must cause no UPDATE.
  for (const std::string &line : sent)
    if (line.rfind("UPDATE", 0) == 0 || line.rfind("-- ", 0) == 0 || line.rfind("INSERT", 0) == 0)
      written.push_back(line);
  EXPECT_EQ(written, expected);

  // A new row with its object: the INSERT binds the value at its marker.
  s.Forget();
  ASSERT_TRUE(ServerRun("Insert Into roads (GID, NAME, obj) Values (10, \"new\", CreatePoint(-95, 35))")) << Errors();
  ASSERT_TRUE(ServerRun("Commit Table roads")) << Errors();
  written.clear();
  for (const std::string &line : s.Sent())
    if (line.rfind("INSERT", 0) == 0 || line.rfind("-- bind", 0) == 0) written.push_back(line);
  // The bind number counts markers, not columns: GEOLOC is the third column but has the only "?",
  // hence bind 1. Key and name are written into the text as literals.
  EXPECT_EQ(written, (std::vector<std::string>{
                         "INSERT INTO \"GIS\".\"ROADS\" (\"GID\", \"NAME\", \"GEOLOC\") VALUES (10, 'new', ?)",
                         "-- bind 1 MDSYS.SDO_GEOMETRY(2001, 8307, MDSYS.SDO_POINT_TYPE(-95, 35, NULL), NULL, NULL)"}));
}

// Converts every object of the fixture, but sends only the large ones and parses the recorded bind
// back to compare it with what was given.
TEST_F(OracleBoundGeometry, AFixturesLargestObjectsGoWholeThroughTheBinding) {
  cvtest::ScriptedServer s("ORAINET", Script());
  ASSERT_TRUE(s.connection());
  ASSERT_TRUE(ServerRun("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\" As countries")) << Errors();
  cv::TableRecord *t = cv::FindTable("countries");
  ASSERT_TRUE(t);
  cv::CoordSys cs{};
  ASSERT_TRUE(cv::GetTableCoordSys(t, &cs));
  cv::RowCursor cursor;
  ASSERT_TRUE(cv::RowCursorOpen(&cursor, t));
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  ASSERT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
  std::size_t largest = 0;
  int bound = 0;
  while (cv::RowCursorNext(&cursor, 1, o)) {
    std::vector<cv::ServerParameter> p(1);
    ASSERT_TRUE(cv::ObjectToSdoGeometry(o, &cs, false, 8307, &p[0].sdo)) << o->rowId;
    // Fewer than 500 ordinates is under 250 points in two dimensions; such objects are only
    // converted. `largest` and `bound` therefore count just the objects that were sent.
    if (p[0].sdo.ordinates.size() < 500) continue;
    largest = std::max(largest, p[0].sdo.ordinates.size());
    s.Forget();
    cv::ServerStatement *st = cv::ServerExecuteBound(s.connection(), "UPDATE GIS.C SET G = ? WHERE K = 1", p);
    ASSERT_TRUE(st) << Errors();
    cv::ServerCloseStatement(s.connection(), st);
    const std::vector<std::string> sent = s.Sent();
    // The text and its bind, nothing else: executing directly opens no transaction. It also guards
    // the index used next.
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[1].rfind("-- bind 1 ", 0), 0u);
    // The value recorded is the value bound, to its last ordinate.
    cv::SdoValue back;
    // "-- bind 1 " is ten characters long, so the value begins at position 10.
    ASSERT_TRUE(cv::ParseSdoGeometryText(sent[1].substr(10), &back));
    EXPECT_EQ(back.elements, p[0].sdo.elements) << o->rowId;
    // The doubles are compared exactly, so the recorded text must give back each ordinate without
    // rounding.
    EXPECT_EQ(back.ordinates, p[0].sdo.ordinates) << o->rowId;
    ++bound;
  }
  cv::FreeObject(&h);
  cv::RowCursorClose(&cursor);
  // Without these two checks the test would pass even if no object had been large enough to be
  // sent.
  EXPECT_GT(bound, 3);
  EXPECT_GT(largest, 1000u) << largest;
}

struct SizeCase {
  std::int64_t ordinates;
  bool sent;
};

TEST_F(OracleBoundGeometry, AValueLargerThanOracleHoldsIsRefusedWholeNeverCut) {
  cvtest::ScriptedServer s("ORAINET", Script());
  ASSERT_TRUE(s.connection());
  // The limit itself must pass. The next case is two higher because a line's ordinates come in
  // pairs, so it is one point too many.
  const SizeCase cases[] = {{cv::kSdoMaxOrdinates, true}, {cv::kSdoMaxOrdinates + 2, false}};
  for (const SizeCase &c : cases) {
    std::vector<cv::ServerParameter> p(1);
    // The header describes an ordinary line, which leaves the number of ordinates as the only
    // ground for a refusal.
    p[0].sdo.gtype = 2002;
    p[0].sdo.srid = 8307;
    p[0].sdo.elements = {1, 2, 1};
    p[0].sdo.ordinates.resize(static_cast<std::size_t>(c.ordinates));
    // Counts 0 to 999 over and over, which keeps the text short and makes its end predictable: the
    // last ordinate is (count - 1) % 1000.
    for (std::size_t i = 0; i < p[0].sdo.ordinates.size(); ++i) p[0].sdo.ordinates[i] = static_cast<double>(i % 1000);
    s.Forget();
    cv::ClearErrors();
    cv::ServerStatement *st = cv::ServerExecuteBound(s.connection(), "INSERT INTO GIS.C (G) VALUES (?)", p);
    const std::vector<std::string> sent = s.Sent();
    if (c.sent) {
      ASSERT_TRUE(st) << Errors();
      cv::ServerCloseStatement(s.connection(), st);
      ASSERT_EQ(sent.size(), 2u);
      const std::string &bind = sent[1];
      // The last "(" opens the ordinate array. The last ")" closes the whole geometry, but no
      // comma stands between the two closing brackets, so the commas plus one are the ordinates:
      // "(0, 1, 2))" has two commas and three values.
      const std::size_t open = bind.rfind('('), close = bind.rfind(')');
      ASSERT_NE(open, std::string::npos);
      EXPECT_EQ(std::count(bind.begin() + static_cast<std::ptrdiff_t>(open), bind.begin() + static_cast<std::ptrdiff_t>(close), ',') + 1,
                c.ordinates);
      EXPECT_EQ(bind.substr(bind.size() - 10), "574, 575))") << "the value ends with its last ordinate";
    } else {
      EXPECT_FALSE(st);
      // The errors were cleared before the call, so this code belongs to this refusal.
      EXPECT_EQ(cv::GetErrorCode(), cv::kMsgGeometryTooLarge);
      EXPECT_TRUE(sent.empty()) << "nothing reaches the server";
    }
  }
  // Markers and values must pair up: a marker inside a literal is none.
  std::vector<cv::ServerParameter> one(1);
  one[0].sdo.gtype = 2001;
  one[0].sdo.hasPoint = true;
  cv::ClearErrors();
  s.Forget();
  // Two markers, after G and H, face one value. The "?" in 'why?' is not counted, and the mismatch
  // is found before anything is sent.
  EXPECT_FALSE(cv::ServerExecuteBound(s.connection(), "UPDATE T SET A = 'why?', G = ?, H = ?", one));
  EXPECT_EQ(cv::GetErrorCode(), cv::kMsgParameterCount);
  EXPECT_TRUE(s.Sent().empty());
  // The question marks in the literal and in the quoted name "B?" are both passed over, which
  // leaves one marker for the one value.
  cv::ServerStatement *st = cv::ServerExecuteBound(s.connection(), "UPDATE T SET A = 'why?', \"B?\" = ?", one);
  ASSERT_TRUE(st) << Errors();
  cv::ServerCloseStatement(s.connection(), st);
  cv::ClearErrors();
}

}  // namespace oracle_bound_geometry_test
}  // namespace
