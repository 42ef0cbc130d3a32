// The parts of a WFS table's save that need no server: the ids of an answer paired with
// the rows appended in this transaction, the GML of the objects sent, and the document.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "webservices/wfs/wfs_feature_ids.h"
#include "webservices/wfs/wfs_transaction.h"

namespace {
namespace wfs_transaction_test {

using Answer = std::vector<std::pair<std::string, std::string>>;

// Pairing is all or nothing: a refused answer adds no id, not even for a handle that did match, so
// each refused case ends with just row 1's earlier id.
TEST(WfsTransactionIds, NewIdsPairWithTheirInserts) {
  struct Case {
    const char *what;
    std::vector<std::uint32_t> inserted;
    // Pairs of handle and feature id in the order the server listed them; an empty handle means
    // the server gave none back.
    Answer answer;
    bool ok;
    std::vector<std::pair<std::uint32_t, std::string>> expected;  // the ids after
  };
  // A handle is "row" and the row number, and it outranks position: "row180" comes first with
  // e.179, so row 180 gets e.179 and row 179 gets e.180. "row1" names an existing row, but not one
  // inserted here, so it is refused and e.1 stays.
  const std::vector<Case> cases = {
      {"handles in another order than the inserts", {179, 180}, {{"row180", "e.179"}, {"row179", "e.180"}}, true,
       {{1, "e.1"}, {179, "e.180"}, {180, "e.179"}}},
      {"no handles: the order of the inserts", {179, 180}, {{"", "e.7"}, {"", "e.8"}}, true,
       {{1, "e.1"}, {179, "e.7"}, {180, "e.8"}}},
      {"fewer ids than inserts", {179, 180}, {{"row179", "e.7"}}, false, {{1, "e.1"}}},
      {"a handle of no insert of this transaction", {179}, {{"row1", "e.7"}}, false, {{1, "e.1"}}},
      {"one row named twice", {179, 180}, {{"row179", "e.7"}, {"row179", "e.8"}}, false, {{1, "e.1"}}},
      {"a foreign handle", {179}, {{"insert-1", "e.7"}}, false, {{1, "e.1"}}},
      {"nothing inserted", {}, {}, true, {{1, "e.1"}}},
  };
  for (const Case &c : cases) {
    cv::WfsFeatureIds ids("unused");
    ids.Add(1, "e.1");
    EXPECT_EQ(cv::PairInsertedFeatureIds(&ids, c.inserted, c.answer), c.ok ? 1 : 0) << c.what;
    // Copied into plain pairs to compare with the expected list, which also holds the entries to
    // ascending row order.
    std::vector<std::pair<std::uint32_t, std::string>> after(ids.Entries().begin(), ids.Entries().end());
    EXPECT_EQ(after, c.expected) << c.what;
  }
}

// Builds one little-endian WKB piece: the byte-order mark, the type, all the counts, then all the
// coordinates. Counts cannot follow coordinates within a call, so a polygon's second ring comes
// from another call, less its first 5 bytes (mark 1, type 4).
std::string Wkb(std::uint32_t type, std::initializer_list<std::uint32_t> counts, std::initializer_list<double> xy) {
  std::string s(1, '\1');
  auto u32 = [&](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xff));
  };
  u32(type);
  for (std::uint32_t c : counts) u32(c);
  for (double d : xy) {
    // The double keeps the machine's own byte order, so the mark above is true only on a
    // little-endian machine.
    char b[8];
    std::memcpy(b, &d, 8);
    s.append(b, 8);
  }
  return s;
}

TEST(WfsTransactionGml, ObjectsAsGml2) {
  struct Case {
    const char *what;
    std::string wkb;
    const char *gml;  // null: refused
  };
  // The refusals guard the reader's bounds: "cut short" claims 3 points and holds 2, and
  // 0x10000000 points of 16 bytes make 2^32, which would wrap to 0 in 32-bit arithmetic and pass a
  // size check.
  const std::vector<Case> cases = {
      {"point", Wkb(1, {}, {5, 6.25}),
       "<gml:Point srsName=\"EPSG:4326\"><gml:coordinates>5,6.25</gml:coordinates></gml:Point>"},
      {"line", Wkb(2, {2}, {1, 2, 3, 4}),
       "<gml:LineString srsName=\"EPSG:4326\"><gml:coordinates>1,2 3,4</gml:coordinates></gml:LineString>"},
      {"polygon with a hole", Wkb(3, {2, 4}, {0, 0, 4, 0, 4, 4, 0, 0}) + Wkb(0, {4}, {1, 1, 2, 1, 2, 2, 1, 1}).substr(5),
       "<gml:Polygon srsName=\"EPSG:4326\"><gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>0,0 4,0 4,4 0,0"
       "</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs><gml:innerBoundaryIs><gml:LinearRing>"
       "<gml:coordinates>1,1 2,1 2,2 1,1</gml:coordinates></gml:LinearRing></gml:innerBoundaryIs></gml:Polygon>"},
      {"multipoint", Wkb(4, {1}, {}) + Wkb(1, {}, {7, 8}),
       "<gml:MultiPoint srsName=\"EPSG:4326\"><gml:pointMember><gml:Point><gml:coordinates>7,8</gml:coordinates>"
       "</gml:Point></gml:pointMember></gml:MultiPoint>"},
      {"cut short", Wkb(2, {3}, {1, 2, 3, 4}), nullptr},
      {"a count beyond the bytes", Wkb(2, {0x10000000}, {1, 2}), nullptr},
      {"bytes left over", Wkb(1, {}, {1, 2}) + "x", nullptr},
      {"big-endian", std::string(1, '\0') + Wkb(1, {}, {1, 2}).substr(1), nullptr},
      {"unknown type", Wkb(17, {}, {}), nullptr},
  };
  for (const Case &c : cases) {
    std::string out;
    const bool ok = cv::WkbToGml2(reinterpret_cast<const std::uint8_t *>(c.wkb.data()), c.wkb.size(), "EPSG:4326", &out);
    EXPECT_EQ(ok, c.gml != nullptr) << c.what;
    // What a refused conversion leaves in the output is not laid down here.
    if (c.gml) { EXPECT_EQ(out, c.gml) << c.what; }
  }
}

// Values and ids are escaped on the way into the document, while the geometry goes in unchanged
// because it is already GML.
TEST(WfsTransactionDocument, InsertsCarryHandlesAndUpdatesTheirFeatureIds) {
  cv::WfsChange insert;
  insert.kind = cv::WfsChange::kInsert;
  insert.handle = "row9";
  insert.values = {{"name", "A & B"}};
  insert.geometry = "<gml:Point/>";
  cv::WfsChange update;
  update.kind = cv::WfsChange::kUpdate;
  update.fid = "roads.3";
  update.values = {{"name", "<x>"}};
  cv::WfsChange remove;
  remove.kind = cv::WfsChange::kDelete;
  remove.fid = "roads.\"4";
  const std::string t = cv::BuildWfsTransaction("roads", "geom", {insert, update, remove});
  // The geometry element, named by the second argument, comes before the other values.
  EXPECT_NE(t.find("<wfs:Insert handle=\"row9\"><roads><geom><gml:Point/></geom><name>A &amp; B</name></roads>"
                   "</wfs:Insert>"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("<wfs:Update typeName=\"roads\"><wfs:Property><wfs:Name>name</wfs:Name><wfs:Value>&lt;x&gt;"
                   "</wfs:Value></wfs:Property><ogc:Filter><ogc:FeatureId fid=\"roads.3\"/></ogc:Filter></wfs:Update>"),
            std::string::npos)
      << t;
  // The id sits in a quoted attribute, where a bare quote would end it early.
  EXPECT_NE(t.find("<ogc:FeatureId fid=\"roads.&quot;4\"/>"), std::string::npos) << t;
}

}  // namespace wfs_transaction_test
}  // namespace
