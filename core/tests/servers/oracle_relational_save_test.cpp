// Saving the objects of a live table over an Oracle relational SDO layer, answered by the
// scripted driver as Oracle would: an edited object's geometry rows deleted and written
// again in the save's transaction (every value bound, every name quoted), read back into
// the same object when the server answers with the rows written; deleted rows take their
// geometry rows (and index tiles) along; kinds the rows cannot hold, and new or changed
// objects of a layer whose index tiles cannot be computed, are refused before anything is
// written; a failure part-way rolls everything back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "objects/object_record.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "foundation/message_ids.h"
#include "scripted_server_support.h"
#include "servers/server_layer.h"
#include "server_test_support.h"
#include "servers/oracle/sdo_geometry.h"
#include "servers/oracle/sdo_relational_objects.h"
#include "servers/oracle/sdo_relational_save.h"
#include "servers/spatial/server_geometry.h"
#include "tables/table_record.h"
#include "test_support.h"

namespace {
namespace oracle_relational_save_test {

using cvtest::ServerRun;

// In this file it is called in messages streamed to assertions, and gtest evaluates those only
// when the assertion fails, so a passing run never takes errors from the stack here.
std::string Errors() { return ::testing::PrintToString(cvtest::TakeServerErrors()); }

// Used twice: Plane() builds the test objects in it, and Script() returns it as the layer's
// coordinate system. The two must stay the same for coordinates to survive a save and a reread
// unchanged. Script() also gives the bounds as separate numbers, so a change here needs the same
// change there.
const char *kPlaneClause = "NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000)";

cv::CoordSys Plane() {
  cv::CoordSys cs{};
  EXPECT_TRUE(cv::CoordSysFromClauseText(&cs, kPlaneClause, 1));
  return cs;
}

// Seventeen significant digits bring any double back exactly, so equal texts mean equal values.
// Whole numbers stay short (3 gives "3"), which lets the expected lists below be written by hand;
// 0.1 would come out as 0.10000000000000001.
std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// An object from an SDO_GEOMETRY value of the new form (2001 point, 2002 line, 2003
// polygon with 1003/2003 rings, 2006 multiline...).
cv::ObjectHandle Sdo(std::int32_t gtype, std::vector<std::int32_t> elements, std::vector<double> ordinates) {
  // `elements` holds triplets of starting ordinate (counted from 1), element type and
  // interpretation: {1, 2, 1, 5, 2, 1} is two lines, the second starting at the fifth ordinate,
  // which is the third point. A point passes its two ordinates in the value's point fields and
  // ignores `elements`. The caller frees the returned handle with FreeObject.
  const cv::CoordSys cs = Plane();
  cv::SdoValue v;
  v.gtype = gtype;
  v.srid = -1;
  if (gtype == 2001) {
    v.hasPoint = true;
    v.pointX = ordinates[0];
    v.pointY = ordinates[1];
  } else {
    v.elements = std::move(elements);
    v.ordinates = std::move(ordinates);
  }
  cv::SdoGeometry record = v.Record(2);
  cv::ObjectHandle out = nullptr;
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
  // in a function that returns one. After a failure the caller gets whatever `out` holds.
  EXPECT_EQ(cv::SdoGeometryToObject(&record, nullptr, &cs, &out, nullptr), 1) << Errors();
  return out;
}

// The coordinate lists of an object's text, each ring turned to one direction and started
// at its lowest node, in sorted order, after the object's type.
std::string Canonical(const cv::ObjectRecord *o) {
  // A null object and one of the empty type give the same text, which is also what RowObject
  // answers for a row without an object.
  if (!o || o->type == cv::kObjNone) return "none";
  const cv::CoordSys cs = Plane();
  std::string wkt, kind;
  if (!cv::ObjectToWkt(o, &cs, &wkt)) return "<no text>";
  auto rings = cvtest::WktRings(wkt, &kind);
  const bool areas = kind.find("POLYGON") != std::string::npos || kind == "GEOMETRYCOLLECTION";
  for (auto &ring : rings) {
    // Only closed rings of areas are turned and rotated. A line keeps its direction and its first
    // node, since a change in either would be a real difference in what was saved.
    if (!areas || ring.size() < 4 || ring.front().x != ring.back().x || ring.front().y != ring.back().y) continue;
    // The closing node repeats the first. It has to go before the rotation, or it would end up as
    // a doubled node in the middle of the ring: 0 0, 20 0, 20 20, 0 20, 0 0 leaves four different
    // nodes to rotate.
    ring.pop_back();
    if (!cv::IsRingCounterClockwise(ring.data(), static_cast<std::int32_t>(ring.size())))
      std::reverse(ring.begin(), ring.end());
    // Lowest x first, then lowest y, so two equal rings that start at different nodes get the same
    // first node.
    auto low = std::min_element(ring.begin(), ring.end(), [](const cv::DblPoint &a, const cv::DblPoint &b) {
      return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    std::rotate(ring.begin(), low, ring.end());
  }
  std::vector<std::string> parts;
  for (const auto &ring : rings) {
    std::string text;
    for (const cv::DblPoint &p : ring) text += Number(p.x) + " " + Number(p.y) + ",";
    parts.push_back(text);
  }
  // Sorted as text, so the order in which rings or parts come back does not matter. The text does
  // not say which ring is a hole.
  std::sort(parts.begin(), parts.end());
  // A plain line and a polyline of the same nodes count as equal, so an object may change between
  // these two kinds on its way through the rows.
  const int type = o->type == cv::kObjLine ? static_cast<int>(cv::kObjPolyline) : static_cast<int>(o->type);
  std::string out = std::to_string(type) + ":";
  for (const std::string &p : parts) out += "(" + p + ")";
  return out;
}

// ---- The statements of one object ----------------------------------------------------------

std::string Bound(const cv::ServerParameter &p) {
  // A parameter of another type gives a text that no expected list contains, so the comparison
  // fails instead of passing on a number that was never bound.
  if (p.type != cv::kServerTypeFloat) return "<not a number>";
  return p.isNull ? "NULL" : Number(p.number);
}

// The statements as the scripted driver logs them: the text, then "-- bind N value".
std::vector<std::string> Logged(const std::vector<cv::SdoRelationalStatement> &statements) {
  // Binds count from 1 while the parameters count from 0. Each statement is followed directly by
  // its own binds, and WrittenRows relies on the same layout when it reads the driver's log.
  std::vector<std::string> out;
  for (const auto &s : statements) {
    out.push_back(s.sql);
    for (std::size_t i = 0; i < s.parameters.size(); ++i)
      out.push_back("-- bind " + std::to_string(i + 1) + " " + Bound(s.parameters[i]));
  }
  return out;
}

// Fits only layers of two pairs a row: four key columns and two times two ordinates make the eight
// placeholders.
const std::string kInsert2 =
    "INSERT INTO \"GIS\".\"ROADS_SDOGEOM\" (\"SDO_GID\", \"SDO_ETYPE\", \"SDO_ESEQ\", \"SDO_SEQ\", \"SDO_X1\", "
    "\"SDO_Y1\", \"SDO_X2\", \"SDO_Y2\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

// `values` come in column order, already as text: id, element type, element number, row number
// within the element, then the ordinates, with "NULL" for an empty one.
std::vector<std::string> InsertRow(std::vector<std::string> values) {
  std::vector<std::string> out{kInsert2};
  for (std::size_t i = 0; i < values.size(); ++i) out.push_back("-- bind " + std::to_string(i + 1) + " " + values[i]);
  return out;
}

// Keeps the order of the parts, since the order of the statements is part of what the tests
// compare.
std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Needs no server: the statements are built and compared as text, with 17 as the object id
// throughout.
TEST(SdoRelationalSaveTexts, AnObjectBecomesBoundStatementsOfItsGeometryRows) {
  cv::SdoRelationalLayer layer;
  layer.owner = "GIS";
  layer.table = "ROADS";
  layer.column = "GID";
  // Two points fit in a row, so an element of n points takes n / 2 rows, rounded up. The
  // five-point line below takes three, its row numbers running 0, 1, 2.
  layer.pairs = 2;
  const cv::CoordSys cs = Plane();
  const std::vector<std::string> deleteRows{"DELETE FROM \"GIS\".\"ROADS_SDOGEOM\" WHERE \"SDO_GID\" = ?",
                                            "-- bind 1 17"};
  const std::vector<std::string> deleteTiles{"DELETE FROM \"GIS\".\"ROADS_SDOINDEX\" WHERE \"SDO_GID\" = ?",
                                             "-- bind 1 17"};
  cv::ObjectHandle point = Sdo(2001, {}, {3, 4});
  // Five points: two full rows and one whose second pair stays NULL.
  cv::ObjectHandle line = Sdo(2002, {1, 2, 1}, {0, 0, 10, 0, 10, 10, 0, 10, 5, 5});
  // The second element starts at ordinate 5, so the points 7 7 and 8 8 form a line of their own.
  // In the rows its element number goes up to 1 and its row number starts again at 0.
  cv::ObjectHandle lines = Sdo(2006, {1, 2, 1, 5, 2, 1}, {0, 0, 1, 1, 7, 7, 8, 8});
  // `fresh` marks a row just inserted, which has no geometry rows to delete; `indexed` adds the
  // deletion from the index table. A null `object` means the row has lost its object, and only
  // deletions remain. The handles stay owned by the test.
  struct Case {
    const char *what;
    const cv::ObjectRecord *object;
    bool fresh, indexed;
    std::vector<std::string> logged;
  } cases[] = {
      {"a point", point, false, false,
       Joined({deleteRows, InsertRow({"17", "1", "0", "0", "3", "4", "NULL", "NULL"})})},
      {"a line over three rows", line, false, false,
       Joined({deleteRows, InsertRow({"17", "2", "0", "0", "0", "0", "10", "0"}),
               InsertRow({"17", "2", "0", "1", "10", "10", "0", "10"}),
               InsertRow({"17", "2", "0", "2", "5", "5", "NULL", "NULL"})})},
      {"two lines: two elements", lines, false, false,
       Joined({deleteRows, InsertRow({"17", "2", "0", "0", "0", "0", "1", "1"}),
               InsertRow({"17", "2", "1", "0", "7", "7", "8", "8"})})},
      {"a new row's point: nothing to delete", point, true, false,
       InsertRow({"17", "1", "0", "0", "3", "4", "NULL", "NULL"})},
      {"no object: its rows deleted", nullptr, false, false, deleteRows},
      {"no object of an indexed layer: its tiles too", nullptr, false, true, Joined({deleteRows, deleteTiles})},
  };
  for (const Case &c : cases) {
    // Cleared for each case so that a failure message shows only that case's errors.
    cv::ClearErrors();
    std::vector<cv::SdoRelationalStatement> statements;
    ASSERT_TRUE(cv::SdoRelationalObjectStatements(layer, cs, 17, c.object, c.fresh, c.indexed, &statements))
        << c.what << Errors();
    EXPECT_EQ(Logged(statements), c.logged) << c.what;
  }
  // A region's rings are elements of type 3, each closed, holes among them.
  cv::ObjectHandle region =
      Sdo(2003, {1, 1003, 1, 11, 2003, 1}, {0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 2, 2, 2, 4, 4, 4, 4, 2, 2, 2});
  std::vector<cv::SdoRelationalStatement> statements;
  // Each ring has five points with its closing node, that is ten ordinates, so the hole starts at
  // ordinate 11. At two points a row each ring takes three rows, which gives the expected counts
  // {0: 3, 1: 3}.
  ASSERT_TRUE(cv::SdoRelationalObjectStatements(layer, cs, 17, region, false, false, &statements)) << Errors();
  std::map<double, int> rowsOfElement;
  // Starts at 1 because statement 0 deletes the old rows: the region is passed as neither fresh
  // nor indexed.
  for (std::size_t i = 1; i < statements.size(); ++i) {
    // ASSERT, so that the parameters are read by position only from a statement known to be the
    // insert. Position 1 is the element type and position 2 the element number.
    ASSERT_EQ(statements[i].sql, kInsert2);
    EXPECT_EQ(Bound(statements[i].parameters[1]), "3");
    ++rowsOfElement[statements[i].parameters[2].number];
  }
  EXPECT_EQ(rowsOfElement, (std::map<double, int>{{0, 3}, {1, 3}}));
  // Names keep their quotes doubled; a table of no owner stands alone.
  layer.owner.clear();
  // The quote inside the name is doubled and the suffix goes inside the closing quote. A null
  // object of an indexed layer gives exactly the two deletions, so both derived table names are
  // checked at once.
  layer.table = "RO\"ADS";
  ASSERT_TRUE(cv::SdoRelationalObjectStatements(layer, cs, 17, nullptr, false, true, &statements));
  EXPECT_EQ(statements[0].sql, "DELETE FROM \"RO\"\"ADS_SDOGEOM\" WHERE \"SDO_GID\" = ?");
  EXPECT_EQ(statements[1].sql, "DELETE FROM \"RO\"\"ADS_SDOINDEX\" WHERE \"SDO_GID\" = ?");
  for (cv::ObjectHandle *h : {&point, &line, &lines, &region}) cv::FreeObject(h);
  cv::ClearErrors();
}

// ---- A live table over a layer ------------------------------------------------------------------

constexpr int kPairs = 2;
// The keys run from 1 to kRows, so a row inserted by a test is RowID 4.
constexpr int kRows = 3;

// The geometry rows of the objects, by object id (= the row's key).
using Geometry = std::map<int, std::vector<cv::SdoRelationalRow>>;

// Uses the same conversion as the program, so the scripted server starts with rows in the layout
// that a save would write. The ids are the keys of `objects`, and a failed conversion is reported
// with its id.
Geometry ObjectRows(const std::map<int, const cv::ObjectRecord *> &objects) {
  Geometry out;
  const cv::CoordSys cs = Plane();
  for (const auto &[gid, o] : objects)
    EXPECT_EQ(cv::ObjectToSdoRelationalRows(o, &cs, gid, kPairs, &out[gid]), 1) << gid;
  return out;
}

// The script of GIS.SHAPES (key and object id GID) whose objects are `geometry`; `first`
// holds rules that answer before the others; `indexed`: the layer has an index table.
std::string Script(const Geometry &geometry, const std::string &first, bool indexed) {
  // The order of the rules matters, since an earlier match wins. `first` therefore goes right
  // after the header, where a test can replace any answer below without editing this script.
  std::string s = "dbms Oracle SDO Server\nversion 7.3.4\nuser GIS\nkey SHAPES GID\n" + first;
  // The layer table counts single ordinates and not points, hence twice kPairs: 4 for the two
  // pairs of a row.
  s += "when Select SDO_ORDCNT from \"GIS\".\"SHAPES_SDOLAYER\"\ncolumns SDO_ORDCNT integer\nrow " +
       std::to_string(2 * kPairs) + "\n";
  // The four bounds repeat those of kPlaneClause.
  s += "when SELECT SPATIALTYPE, *\ncolumns SPATIALTYPE float, TABLENAME char, OWNERNAME char, SPATIALCOLUMN char, "
       "DB_X_LL float, DB_Y_LL float, DB_X_UR float, DB_Y_UR float, COORDINATESYSTEM char, SYMBOL char, "
       "XCOLUMNNAME char, YCOLUMNNAME char, RENDITIONTYPE integer, RENDITIONCOLUMN char, NUMBER_ROWS float\n"
       "row 8.3 | SHAPES | GIS | GID | -1000 | -1000 | 1000 | 1000 | " +
       std::string(kPlaneClause) + " | Pen (1, 2, 0) | NO_COLUMN | NO_COLUMN | 0 | NULL | NULL\n";
  // GID is listed twice, once as the key of the table's row and once as the object id of the
  // geometry row. The data rows below therefore begin with the same number twice.
  s += "when SELECT \"GIS\".\"SHAPES\".\"GID\", *\ncolumns GID integer, GID integer, SDO_ETYPE integer, SDO_ESEQ "
       "integer, SDO_SEQ integer";
  for (int i = 1; i <= kPairs; ++i)
    s += ", SDO_X" + std::to_string(i) + " float, SDO_Y" + std::to_string(i) + " float";
  s += "\n";
  for (const auto &[gid, rows] : geometry)
    for (const cv::SdoRelationalRow &r : rows) {
      s += "row " + std::to_string(gid) + " | " + std::to_string(gid) + " | " + std::to_string(r.etype) + " | " +
           std::to_string(r.eseq) + " | " + std::to_string(r.seq);
      // An unused pair must be sent as NULL. Sent as its stored ordinates it would be read as one
      // more point of the object.
      for (std::size_t i = 0; i < r.ordinates.size(); ++i)
        s += " | " + (r.present[i] ? Number(r.ordinates[i]) : std::string("NULL"));
      s += "\n";
    }
  // The query for columns only, which returns no rows. It has to stand before the rule ending in
  // `WHERE *` below, which would match it too and answer with data.
  s += "when SELECT GID, NAME FROM GIS.SHAPES WHERE 1 = 0\ncolumns GID integer, NAME char 20\n";
  s += "when SELECT \"GID\" FROM GIS.SHAPES ORDER BY \"GID\"\ncolumns GID integer\n";
  for (int k = 1; k <= kRows; ++k) s += "row " + std::to_string(k) + "\n";
  s += "when SELECT GID, NAME FROM GIS.SHAPES WHERE *\ncolumns GID integer, NAME char 20\n";
  for (int k = 1; k <= kRows; ++k) s += "row " + std::to_string(k) + " | r" + std::to_string(k) + "\n";
  // The object id of a row, read by its key (new rows get keys 50 and up).
  // (The key 50 in whatever form the number takes.)
  for (int k : {1, 2, 3, 50}) {
    // The pattern matches any key that starts with 5, so a test that inserts a row with key 5 or
    // 51 would get the answer meant for 50.
    const std::string key = k == 50 ? std::string("5*") : std::to_string(k);
    s += "when SELECT \"GID\" FROM \"GIS\".\"SHAPES\" WHERE \"GID\" = " + key + "\ncolumns GID integer\nrow " +
         std::to_string(k) + "\n";
    // The same key and name as the rows fetched above, so at save time the server's row looks
    // unchanged. The test of a lost row replaces this answer with an empty one.
    s += "when SELECT \"GID\", \"NAME\" FROM \"GIS\".\"SHAPES\" WHERE \"GID\" = " + key +
         "\ncolumns GID integer, NAME char 20\nrow " + std::to_string(k) + " | r" + std::to_string(k) + "\n";
  }
  // A count of 1 makes the layer indexed. The save asks this before it opens its transaction.
  s += "when SELECT COUNT(*) FROM ALL_TABLES WHERE OWNER = 'GIS' AND TABLE_NAME = 'SHAPES_SDOINDEX'\n"
       "columns N integer\nrow " + std::string(indexed ? "1" : "0") + "\n";
  // Zero rows means that the id of a newly inserted row is free. The test of a taken id answers 2
  // instead.
  s += "when SELECT COUNT(*) FROM \"GIS\".\"SHAPES_SDOGEOM\" WHERE \"SDO_GID\" = ?\ncolumns N integer\nrow 0\n";
  return s;
}

// The three objects belong to the fixture, and `geometry_` holds their rows as the server has them
// before any edit: object 1 the point, 2 the line, 3 the square.
class SdoRelationalSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    point_ = Sdo(2001, {}, {3, 4});
    line_ = Sdo(2002, {1, 2, 1}, {0, 0, 10, 0, 10, 10});
    square_ = Sdo(2003, {1, 1003, 1}, {0, 0, 20, 0, 20, 20, 0, 20, 0, 0});
    geometry_ = ObjectRows({{1, point_}, {2, line_}, {3, square_}});
  }
  void TearDown() override {
    // Runs even when a test stops at a failed ASSERT. A test that has already dropped its server
    // loses nothing, since resetting an empty pointer does nothing.
    server_.reset();
    ServerRun("Close All");
    for (cv::ObjectHandle *h : {&point_, &line_, &square_}) cv::FreeObject(h);
    cv::ClearErrors();
  }

  // A live table "live" over the layer, answered by `script`.
  cv::TableStorage *Open(const std::string &script, const char *folder) {
    // Each call replaces the server. A test that opens twice first resets the server and closes
    // all tables, so that the name "live" is free again.
    server_ = std::make_unique<cvtest::ScriptedServer>("ORAINET", script);
    EXPECT_TRUE(server_->connection());
    if (!server_->connection()) return nullptr;
    const std::string tab = cvtest::FreshFolder(folder) + "/shapes.tab";
    // The table is registered by the number of the scripted connection, so that its statements go
    // to the script.
    EXPECT_TRUE(ServerRun("Register Table \"GIS.SHAPES\" Type ODBC Table \"SELECT GID, NAME FROM GIS.SHAPES\" "
                          "Connection Handle " + std::to_string(server_->number()) +
                          " Toolkit \"ORAINET\" Into \"" + tab + "\""))
        << Errors();
    EXPECT_TRUE(ServerRun("Open Table \"" + tab + "\" As live")) << Errors();
    cv::TableRecord *t = cv::FindTable("live");
    EXPECT_TRUE(t);
    if (!t) return nullptr;
    // The objects must come from the layer. If the script failed to describe the layer properly,
    // the tests would not be exercising a save into geometry rows at all.
    EXPECT_EQ(t->members[0]->objects.kind, cv::kStoreRemote);
    // Drops the statements sent while opening, so the log starts with what the test itself causes.
    server_->Forget();
    return t->members[0];
  }

  // The object of a row of "live" as canonical text.
  std::string RowObject(int row) {
    // Returns a text of its own when the table is missing, so a comparison with an object's text
    // fails rather than the cursor being opened on null.
    cv::TableRecord *t = cv::FindTable("live");
    if (!t) return "<no table>";
    cv::RowCursor cursor;
    EXPECT_TRUE(cv::RowCursorOpen(&cursor, t));
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    // A point serves only as the record to read into; the read turns it into whatever kind the row
    // holds. Its text is taken before the handle is freed.
    EXPECT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
    const bool has = cv::RowCursorReadRow(&cursor, static_cast<std::uint32_t>(row), 1, o) == 1;
    const std::string text = has ? Canonical(o) : "none";
    cv::FreeObject(&h);
    cv::RowCursorClose(&cursor);
    return text;
  }

  std::vector<std::string> Sent() const { return server_->Sent(); }

  // An edit of a row's object of "live".
  static bool Store(int row, const cv::ObjectRecord *o) {
    // Changes only the live table. The server hears of it when Commit Table runs, and Rollback
    // Table drops it.
    return cv::StoreRowObject(cv::FindTable("live"), row, o, 0, nullptr, 0) == 1;
  }

  cv::ObjectHandle point_ = nullptr, line_ = nullptr, square_ = nullptr;
  Geometry geometry_;
  std::unique_ptr<cvtest::ScriptedServer> server_;
};

// The geometry rows the log shows written by INSERTs into the geometry table.
Geometry WrittenRows(const std::vector<std::string> &sent) {
  // Reads the log back into rows that Script() can serve again, which is how a test feeds a save's
  // own output to a later read.
  Geometry out;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (sent[i].rfind("INSERT INTO \"GIS\".\"SHAPES_SDOGEOM\"", 0) != 0) continue;
    std::vector<std::string> values;
    // "-- bind " is eight characters long, so the search for a space starts at the number and
    // finds the end of it, however many digits it has: "-- bind 12 0.5" gives "0.5".
    for (std::size_t k = i + 1; k < sent.size() && sent[k].rfind("-- bind ", 0) == 0; ++k)
      values.push_back(sent[k].substr(sent[k].find(' ', 8) + 1));
    EXPECT_EQ(values.size(), 4u + 2 * kPairs) << sent[i];
    // A statement with the wrong number of values is reported above and then skipped, so the fixed
    // positions below are always there.
    if (values.size() != 4u + 2 * kPairs) continue;
    cv::SdoRelationalRow r;
    r.gid = std::stod(values[0]);
    r.etype = std::stoi(values[1]);
    r.eseq = std::stoi(values[2]);
    r.seq = std::stoi(values[3]);
    for (std::size_t k = 4; k < values.size(); ++k) {
      // NULL becomes an absent ordinate with the value 0, so a real 0 and an empty place stay
      // apart.
      r.present.push_back(values[k] == "NULL" ? 0 : 1);
      r.ordinates.push_back(values[k] == "NULL" ? 0 : std::stod(values[k]));
    }
    out[static_cast<int>(r.gid)].push_back(r);
  }
  return out;
}

// Looks through all the errors, since a failed commit may leave others beside the expected one.
bool Has(const std::vector<unsigned> &errors, unsigned id) {
  return std::find(errors.begin(), errors.end(), id) != errors.end();
}

TEST_F(SdoRelationalSaves, AnEditedObjectIsWrittenAsItsRowsAndReadsBackTheSame) {
  cv::TableStorage *s = Open(Script(geometry_, "", false), "sdo-save-update");
  ASSERT_TRUE(s);
  // Checks before the edit that the scripted rows read as the line, so that a match after the save
  // cannot come from a script that never worked.
  EXPECT_EQ(RowObject(2), Canonical(line_));
  // A region with a hole, of more points than a row holds.
  cv::ObjectHandle holed = Sdo(2003, {1, 1003, 1, 11, 2003, 1},
                               {0, 0, 100, 0, 100, 100, 0, 100, 0, 0, 20, 20, 20, 40, 40, 40, 40, 20, 20, 20});
  ASSERT_TRUE(Store(2, holed)) << Errors();
  // The read and the edit above may have sent queries; the exact list below has to begin with the
  // commit.
  server_->Forget();
  ASSERT_TRUE(ServerRun("Commit Table live")) << Errors();
  const std::vector<std::string> sent = Sent();
  // The index probe before the transaction; in it, the row's object id read by its key,
  // its rows deleted and written again, all bound.
  const std::vector<std::string> head{
      "SELECT COUNT(*) FROM ALL_TABLES WHERE OWNER = 'GIS' AND TABLE_NAME = 'SHAPES_SDOINDEX'",
      "-- begin",
      "SELECT \"GID\" FROM \"GIS\".\"SHAPES\" WHERE \"GID\" = 2",
      "DELETE FROM \"GIS\".\"SHAPES_SDOGEOM\" WHERE \"SDO_GID\" = ?",
      "-- bind 1 2",
      "INSERT INTO \"GIS\".\"SHAPES_SDOGEOM\" (\"SDO_GID\", \"SDO_ETYPE\", \"SDO_ESEQ\", \"SDO_SEQ\", \"SDO_X1\", "
      "\"SDO_Y1\", \"SDO_X2\", \"SDO_Y2\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"};
  // Guards the slice on the next line, which would run past the end of a shorter log.
  ASSERT_GE(sent.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
  EXPECT_EQ(sent.back(), "-- commit");
  // Only the object changed, so the row of SHAPES itself must not be updated.
  for (const std::string &line : sent) EXPECT_EQ(line.find("UPDATE"), std::string::npos) << line;
  const Geometry written = WrittenRows(sent);
  ASSERT_EQ(written.size(), 1u);
  ASSERT_EQ(written.count(2), 1u);
  EXPECT_EQ(written.at(2).size(), 6u) << "two rings of five points, two pairs a row";

  // The server answering with the rows written gives the object that was saved.
  Geometry after = geometry_;
  after[2] = written.at(2);
  // A new server and a newly registered table make sure that the object is built from the geometry
  // rows and not from the edit still held by the old table.
  server_.reset();
  ServerRun("Close All");
  ASSERT_TRUE(Open(Script(after, "", false), "sdo-save-reread"));
  // Compared in canonical form, because the rings may come back with another first node or
  // direction.
  EXPECT_EQ(RowObject(2), Canonical(holed));
  EXPECT_EQ(RowObject(1), Canonical(point_));
  cv::FreeObject(&holed);
}

TEST_F(SdoRelationalSaves, NewAndDeletedRowsTakeTheirGeometryRowsAlong) {
  cv::TableStorage *s = Open(Script(geometry_, "", false), "sdo-save-rows");
  ASSERT_TRUE(s);
  // The point in the table's own coordinates.
  ASSERT_TRUE(ServerRun("Set CoordSys Table live")) << Errors();
  ASSERT_TRUE(ServerRun("Insert Into live (GID, NAME) Values (50, \"new\")")) << Errors();
  ASSERT_TRUE(ServerRun("Update live Set obj = CreatePoint(7, 8) Where RowID = 4")) << Errors();
  ASSERT_TRUE(ServerRun("Delete From live Where RowID = 3")) << Errors();
  // A row whose columns and object change: the row updated, then its object written.
  ASSERT_TRUE(ServerRun("Update live Set NAME = \"renamed\", obj = CreatePoint(1, 2) Where RowID = 1")) << Errors();
  ASSERT_TRUE(ServerRun("Commit Table live")) << Errors() << ::testing::PrintToString(Sent());
  const std::vector<std::string> sent = Sent();
  // Gives the size of the log when the line is missing, which is why each position is first
  // asserted to be below `end` before two of them are compared.
  auto at = [&](const std::string &line) {
    return static_cast<std::ptrdiff_t>(std::find(sent.begin(), sent.end(), line) - sent.begin());
  };
  const std::ptrdiff_t end = static_cast<std::ptrdiff_t>(sent.size());
  // The deleted row: its geometry rows first, then the row.
  const std::vector<std::string> rowsGone{"DELETE FROM \"GIS\".\"SHAPES_SDOGEOM\" WHERE \"SDO_GID\" = ?", "-- bind 1 3"};
  const std::ptrdiff_t geometryGone = std::search(sent.begin(), sent.end(), rowsGone.begin(), rowsGone.end()) - sent.begin();
  const std::ptrdiff_t rowGone = at("DELETE FROM \"GIS\".\"SHAPES\" WHERE \"GID\" = 3");
  ASSERT_LT(geometryGone, end) << ::testing::PrintToString(sent);
  ASSERT_LT(rowGone, end) << ::testing::PrintToString(sent);
  EXPECT_LT(geometryGone, rowGone);
  // The new row: inserted, its id checked free, its point written.
  const std::ptrdiff_t inserted = static_cast<std::ptrdiff_t>(
      std::find_if(sent.begin(), sent.end(),
                   [](const std::string &line) { return line.rfind("INSERT INTO \"GIS\".\"SHAPES\" (", 0) == 0; }) -
      sent.begin());
  const std::ptrdiff_t checked = at("SELECT COUNT(*) FROM \"GIS\".\"SHAPES_SDOGEOM\" WHERE \"SDO_GID\" = ?");
  ASSERT_LT(inserted, end) << ::testing::PrintToString(sent);
  ASSERT_LT(checked, end) << ::testing::PrintToString(sent);
  EXPECT_LT(inserted, checked);
  const Geometry written = WrittenRows(sent);
  ASSERT_EQ(written.count(50), 1u) << ::testing::PrintToString(sent);
  ASSERT_EQ(written.at(50).size(), 1u);
  EXPECT_EQ(written.at(50)[0].etype, 1);
  EXPECT_EQ(written.at(50)[0].ordinates[0], 7);
  EXPECT_EQ(written.at(50)[0].ordinates[1], 8);
  const std::ptrdiff_t updated = at("UPDATE \"GIS\".\"SHAPES\" SET \"NAME\" = 'renamed' WHERE \"GID\" = 1");
  ASSERT_LT(updated, end) << ::testing::PrintToString(sent);
  const std::vector<std::string> replaced{"DELETE FROM \"GIS\".\"SHAPES_SDOGEOM\" WHERE \"SDO_GID\" = ?", "-- bind 1 1"};
  // The search starts at the UPDATE, so a deletion of the same object's rows before it would not
  // count.
  EXPECT_NE(std::search(sent.begin() + updated, sent.end(), replaced.begin(), replaced.end()), sent.end())
      << ::testing::PrintToString(sent);
  ASSERT_EQ(written.count(1), 1u);
  EXPECT_EQ(written.at(1)[0].ordinates[0], 1);
  EXPECT_EQ(written.at(1)[0].ordinates[1], 2);
  EXPECT_EQ(sent.back(), "-- commit");
  ServerRun("Set CoordSys Earth Projection 1, 104");
}

TEST_F(SdoRelationalSaves, ARowTheServerLostComesBackWithItsObject) {
  // Columns without a row: asked for row 2 by its key, the server answers that it no longer
  // exists, though the live table has already read it.
  const std::string gone = "when SELECT \"GID\", \"NAME\" FROM \"GIS\".\"SHAPES\" WHERE \"GID\" = 2\n"
                           "columns GID integer, NAME char 20\n";
  ASSERT_TRUE(Open(Script(geometry_, gone, false), "sdo-save-lost"));
  ASSERT_TRUE(ServerRun("Set CoordSys Table live")) << Errors();
  ASSERT_TRUE(ServerRun("Update live Set NAME = \"kept\", obj = CreatePoint(5, 6) Where RowID = 2")) << Errors();
  // Put back before the commit and its checks, so that a failed ASSERT there cannot leave the
  // session in the table's plane for later tests.
  ServerRun("Set CoordSys Earth Projection 1, 104");
  server_->Forget();
  // With this form of the commit the edit wins over the server's loss of the row, and the row is
  // inserted again under its old key.
  ASSERT_TRUE(ServerRun("Commit Table live Automatic ApplyUpdates")) << Errors();
  const std::vector<std::string> sent = Sent();
  const auto inserted = std::find_if(sent.begin(), sent.end(), [](const std::string &line) {
    return line.rfind("INSERT INTO \"GIS\".\"SHAPES\" (", 0) == 0;
  });
  ASSERT_NE(inserted, sent.end()) << ::testing::PrintToString(sent);
  // Whatever rows its id kept are replaced by its object.
  const std::vector<std::string> replaced{"DELETE FROM \"GIS\".\"SHAPES_SDOGEOM\" WHERE \"SDO_GID\" = ?", "-- bind 1 2"};
  // Unlike a new row, whose id must have no geometry rows, a returning row owns its id, so old
  // rows under it are deleted and not treated as a clash.
  EXPECT_NE(std::search(inserted, sent.end(), replaced.begin(), replaced.end()), sent.end())
      << ::testing::PrintToString(sent);
  const Geometry written = WrittenRows(sent);
  ASSERT_EQ(written.count(2), 1u) << ::testing::PrintToString(sent);
  EXPECT_EQ(written.at(2)[0].ordinates[0], 5);
  EXPECT_EQ(written.at(2)[0].ordinates[1], 6);
  EXPECT_EQ(sent.back(), "-- commit");
}

TEST_F(SdoRelationalSaves, KindsTheRowsCannotHoldAreRefusedBeforeAnythingIsWritten) {
  cv::TableStorage *s = Open(Script(geometry_, "", false), "sdo-save-kinds");
  ASSERT_TRUE(s);
  ServerRun("Dim relational_kind As Object");  // (already there when the test runs again)
  // The objects are made in the table's plane (made in Longitude/Latitude they would lie
  // far beyond its bounds).
  ASSERT_TRUE(ServerRun("Set CoordSys Table live")) << Errors();
  // The Dim above may fail when the variable exists, and its error must not be taken for one of
  // the commit's.
  cv::ClearErrors();
  for (const char *create : {"Create Arc Into Variable relational_kind (0, 0) (5, 5) 0 90",
                             "Create Ellipse Into Variable relational_kind (0, 0) (5, 5)",
                             "Create Rect Into Variable relational_kind (0, 0) (5, 5)",
                             "Create RoundRect Into Variable relational_kind (0, 0) (5, 5) 1",
                             "Create Text Into Variable relational_kind \"abc\" (0, 0) (5, 5)"}) {
    // A good object edited beside it is not written either.
    ASSERT_TRUE(Store(1, line_));
    ASSERT_TRUE(ServerRun(std::string(create) + "\nUpdate live Set obj = relational_kind Where RowID = 2"))
        << create << Errors();
    cv::ClearErrors();
    server_->Forget();
    EXPECT_FALSE(ServerRun("Commit Table live")) << create;
    EXPECT_TRUE(Has(cvtest::TakeServerErrors(), cv::kMsgSdoRelationalKind)) << create;
    for (const std::string &line : Sent()) {
      // Covers deletions as well as inserts. The probe for the index table may still be sent, as
      // it names only SHAPES_SDOINDEX.
      EXPECT_EQ(line.find("SDOGEOM"), std::string::npos) << create << ": " << line;
      EXPECT_NE(line, "-- begin") << create;
    }
    // Drops both edits, so the next kind starts from an unedited table.
    ASSERT_TRUE(ServerRun("Rollback Table live")) << Errors();
  }
  ServerRun("Set CoordSys Earth Projection 1, 104");
}

TEST_F(SdoRelationalSaves, AnIndexedLayerDeletesTilesButRefusesObjectsWhoseTilesItCannotCompute) {
  cv::TableStorage *s = Open(Script(geometry_, "", true), "sdo-save-indexed");
  ASSERT_TRUE(s);
  // A point is a kind the rows can hold, so the refusal can only come from the index.
  ASSERT_TRUE(Store(2, point_)) << Errors();
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Commit Table live"));
  EXPECT_TRUE(Has(cvtest::TakeServerErrors(), cv::kMsgSdoRelationalIndexed));
  for (const std::string &line : Sent()) EXPECT_EQ(line.find("SDOGEOM"), std::string::npos) << line;
  ASSERT_TRUE(ServerRun("Rollback Table live")) << Errors();
  // The log of the refused commit is dropped, so the deletions found below belong to the second
  // one.
  server_->Forget();
  // A deleted object and a deleted row keep the index right: their tiles go too.
  ASSERT_TRUE(cv::ClearRowObject(cv::FindTable("live"), 1, 0)) << Errors();
  ASSERT_TRUE(ServerRun("Delete From live Where RowID = 3")) << Errors();
  ASSERT_TRUE(ServerRun("Commit Table live")) << Errors();
  const std::vector<std::string> sent = Sent();
  for (int gid : {1, 3})
    for (const char *table : {"SHAPES_SDOGEOM", "SHAPES_SDOINDEX"}) {
      const std::vector<std::string> pair{"DELETE FROM \"GIS\".\"" + std::string(table) + "\" WHERE \"SDO_GID\" = ?",
                                          "-- bind 1 " + std::to_string(gid)};
      EXPECT_NE(std::search(sent.begin(), sent.end(), pair.begin(), pair.end()), sent.end())
          << table << " " << gid << ::testing::PrintToString(sent);
    }
  EXPECT_EQ(sent.back(), "-- commit");
}

TEST_F(SdoRelationalSaves, AFailurePartWayRollsEverythingBack) {
  // In the first case the rule marked `once` lets one geometry insert through and the next one
  // fails. The square takes three rows (five points, two a row), so the failure falls inside an
  // object that is already partly written.
  struct Case {
    const char *what;
    std::string rules;  // answering before the script's own
    unsigned error;     // expected on the stack (0: the server's)
  } cases[] = {
      {"the second geometry row fails",
       "when INSERT INTO \"GIS\".\"SHAPES_SDOGEOM\"*\nonce\nwhen INSERT INTO \"GIS\".\"SHAPES_SDOGEOM\"*\n"
       "error ORA-01653: unable to extend table\n",
       0},
      {"the rows cannot be deleted", "when DELETE FROM \"GIS\".\"SHAPES_SDOGEOM\"*\nerror ORA-00054: resource busy\n",
       0},
      {"the row has no object id", "when SELECT \"GID\" FROM \"GIS\".\"SHAPES\" WHERE \"GID\" = 2\ncolumns GID integer\n"
                                   "row NULL\n",
       cv::kMsgSdoRelationalNoId},
      {"the row is gone", "when SELECT \"GID\" FROM \"GIS\".\"SHAPES\" WHERE \"GID\" = 2\ncolumns GID integer\n",
       cv::kMsgSdoRelationalNoRow},
  };
  for (const Case &c : cases) {
    cv::TableStorage *s = Open(Script(geometry_, c.rules, false), "sdo-save-fail");
    ASSERT_TRUE(s) << c.what;
    // Row 1 gets a good object in every case, so the cases aimed at row 2 also show that an edit
    // without a fault of its own is not committed alone.
    ASSERT_TRUE(Store(1, square_)) << c.what;
    ASSERT_TRUE(Store(2, square_)) << c.what;
    cv::ClearErrors();
    EXPECT_FALSE(ServerRun("Commit Table live")) << c.what;
    const std::vector<unsigned> errors = cvtest::TakeServerErrors();
    // For the server's own errors only the failed commit and the rollback are checked, not an
    // error number.
    if (c.error) {
      EXPECT_TRUE(Has(errors, c.error)) << c.what << ::testing::PrintToString(errors);
    }
    const std::vector<std::string> sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "-- commit"), 0) << c.what;
    EXPECT_EQ(sent.back(), "-- rollback") << c.what << ::testing::PrintToString(sent);
    // The edits stay here, to be saved again or rolled back.
    EXPECT_EQ(RowObject(2), Canonical(square_)) << c.what;
    // Each case opens its own server and table, so both are closed here before "live" is
    // registered again.
    server_.reset();
    ServerRun("Close All");
    cv::ClearErrors();
  }
}

TEST_F(SdoRelationalSaves, ANewRowCannotTakeOverAnotherRowsGeometryRows) {
  // Goes in as the first rule and so overrides the script's count of 0: two geometry rows already
  // stand under the new row's id.
  const std::string taken =
      "when SELECT COUNT(*) FROM \"GIS\".\"SHAPES_SDOGEOM\" WHERE \"SDO_GID\" = ?\ncolumns N integer\nrow 2\n";
  ASSERT_TRUE(Open(Script(geometry_, taken, false), "sdo-save-taken"));
  ASSERT_TRUE(ServerRun("Insert Into live (GID, NAME) Values (50, \"new\")")) << Errors();
  // The point in the table's own coordinates.
  ASSERT_TRUE(ServerRun("Set CoordSys Table live")) << Errors();
  ASSERT_TRUE(ServerRun("Update live Set obj = CreatePoint(7, 8) Where RowID = 4")) << Errors();
  ServerRun("Set CoordSys Earth Projection 1, 104");
  cv::ClearErrors();
  EXPECT_FALSE(ServerRun("Commit Table live"));
  EXPECT_TRUE(Has(cvtest::TakeServerErrors(), cv::kMsgSdoRelationalIdTaken)) << ::testing::PrintToString(Sent());
  const std::vector<std::string> sent = Sent();
  // Only geometry inserts are ruled out. The row itself may have been inserted before its id was
  // checked, and the rollback below takes that back.
  for (const std::string &line : sent) EXPECT_EQ(line.rfind("INSERT INTO \"GIS\".\"SHAPES_SDOGEOM\"", 0), std::string::npos);
  EXPECT_EQ(sent.back(), "-- rollback");
  // Drops the unsaved row and its point before TearDown closes the table.
  ServerRun("Rollback Table live");
}

}  // namespace oracle_relational_save_test
}  // namespace
