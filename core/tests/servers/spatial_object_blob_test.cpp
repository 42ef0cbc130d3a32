// Object blobs: each kind of object written and read back whole in the layout its size
// calls for, the lengths callers bind, objects the blob cannot carry refused instead of
// stored as nothing, and damaged blobs (short, or with counts and lengths reaching past
// their end) refused without reading outside them.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/object_record.h"
#include "foundation/message_ids.h"
#include "servers/spatial/object_blob.h"
#include "server_test_support.h"
#include "test_support.h"

namespace {
namespace spatial_object_blob_test {

using Rings = std::vector<std::vector<cv::IntPoint>>;

// Joins every posted error into one line, such as "12 name; ", so that a failed write or read
// prints what the library complained of.
std::string Errors() {
  std::string out;
  for (const auto &e : cvtest::PostedErrors()) out += std::to_string(e.id) + " " + e.arg1 + "; ";
  return out;
}

// The cleared structure is filled with a unit non-earth system, under which the tests expect
// stored doubles to equal the objects' integer coordinates: x1 of -5 is looked for as -5.0.
cv::CoordSys UnitSystem() {
  cv::CoordSys cs{};
  cv::SetUnitNonEarthCoordSys(&cs);
  return cs;
}

// Builds a polyline or region with one section per ring. All sections are added before the nodes
// go in, so ring i is taken to be section i. The caller frees the returned handle.
cv::ObjectHandle MakePoly(int type, const Rings &rings, const std::vector<int> &holes = {}) {
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *r = nullptr;
  EXPECT_TRUE(cv::NewObject(&h, &r, type, 0));
  for (std::size_t i = 0; i < rings.size(); ++i) {
    std::int32_t index = 0;
    EXPECT_TRUE(cv::AddObjectSection(r, 0, &index));
  }
  for (std::size_t i = 0; i < rings.size(); ++i)
    EXPECT_TRUE(cv::InsertObjectNodes(r, static_cast<int>(i), 0, rings[i].data(),
                                      static_cast<int>(rings[i].size()), nullptr, nullptr));
  // An empty list leaves the hole counts as the new sections have them. The list must not be
  // longer than rings, because sec[i] is written without a bounds check.
  if (!holes.empty()) {
    cv::ObjectSection *sec = cv::LockObjectSections(r, 0);
    for (std::size_t i = 0; i < holes.size(); ++i) sec[i].holeCount = holes[i];
    cv::UnlockObjectSections(r, 0);
  }
  // The bounds follow from the nodes, so they are computed after the last insertion.
  cv::RecomputeObjectMBR(r);
  return h;
}

// Builds an object that its bounds describe. A rectangle, ellipse or rounded rectangle needs
// nothing more, while a point, line or arc also fills its own part of the union. The caller frees
// the handle.
cv::ObjectHandle MakeSimple(int type, cv::IntRect bounds) {
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *r = nullptr;
  EXPECT_TRUE(cv::NewObject(&h, &r, type, 0));
  // The bounds are set before the type's own part. For a point the later call decides them: the
  // tests expect its second corner to equal its location.
  r->mbr = bounds;
  if (type == cv::kObjPoint) {
    cv::IntPoint p{bounds.x1, bounds.y1};
    cv::SetPointObject(r, &p, &cv::GetCurrentStyles()->symbol);
  } else if (type == cv::kObjLine) {
    // The line runs from the first corner of the bounds to the second, so its end points and its
    // bounds agree.
    r->u.line = cv::LineTail{bounds.x1, bounds.y1, bounds.x2, bounds.y2};
  } else if (type == cv::kObjArc) {
    r->u.arc.ellipseRect = bounds;
    r->u.arc.startAngle = 150;
    r->u.arc.endAngle = 2700;
  }
  return h;
}

// Copies the nodes out section by section, including the closing node a region ring gained on
// insertion. A ring given as three nodes therefore comes back as four.
Rings SectionsOf(const cv::ObjectRecord *r) {
  Rings out;
  // u.poly is one member of a union, so its section count is read for these two types alone.
  if (r->type != cv::kObjPolyline && r->type != cv::kObjRegion) return out;
  for (int s = 0; s < r->u.poly.sectionCount; ++s) {
    const int n = cv::GetSectionNodeCount(r, r->nodeBlock, s);
    std::vector<cv::IntPoint> nodes(static_cast<std::size_t>(n));
    cv::GetObjectNodes(r, s, 0, nodes.data(), n, nullptr, nullptr);
    out.push_back(nodes);
  }
  return out;
}

// The object must be a polyline or region, as the type is not checked here. The cast serves the
// lock call, which takes a non-const record; nothing is changed through it.
std::vector<int> HolesOf(const cv::ObjectRecord *r) {
  std::vector<int> out;
  cv::ObjectRecord *m = const_cast<cv::ObjectRecord *>(r);
  const cv::ObjectSection *sec = cv::LockObjectSections(m, 0);
  for (int s = 0; s < r->u.poly.sectionCount; ++s) out.push_back(sec[s].holeCount);
  cv::UnlockObjectSections(m, 0);
  return out;
}

// Turns rings into text such as "[0 0,10 10,]", so one string comparison covers section order,
// node order and coordinates, and a mismatch prints both shapes.
std::string Describe(const Rings &rings) {
  std::string out;
  for (const auto &ring : rings) {
    out += "[";
    for (const auto &p : ring) out += std::to_string(p.x) + " " + std::to_string(p.y) + ",";
    out += "]";
  }
  return out;
}

// Success is exactly 1. A refusal is recorded with the posted errors and the test carries on,
// returning whatever the call left in the vector.
std::vector<std::uint8_t> Write(const cv::ObjectRecord *r, const cv::CoordSys &cs) {
  std::vector<std::uint8_t> blob;
  EXPECT_EQ(cv::ObjectToBlob(r, &cs, &blob), 1) << Errors();
  return blob;
}

// Reads with the current styles as the styles argument, and with strings set to 1 unless a test
// asks otherwise. A failed read may leave the handle null, which is why callers assert on it
// before looking inside. They also free it.
cv::ObjectHandle Read(const std::vector<std::uint8_t> &blob, const cv::CoordSys &cs, int strings = 1) {
  cv::ObjectHandle out = nullptr;
  EXPECT_EQ(cv::BlobToObject(blob.data(), blob.size(), cv::GetCurrentStyles(), &cs, &out, strings), 1)
      << Errors();
  return out;
}

// Region rings are given open: the insertion closes them.
const Rings kSquareWithHole = {{{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                               {{20, 20}, {40, 20}, {40, 40}}};

// Gives the node counts as stored, closing nodes included, which the size and offset checks need.
// The rings handed to MakePoly would count one node too few per region ring.
std::vector<int> StoredCounts(const cv::ObjectRecord *r) {
  std::vector<int> out;
  cv::ObjectRecord *m = const_cast<cv::ObjectRecord *>(r);
  const cv::ObjectSection *sec = cv::LockObjectSections(m, 0);
  for (int s = 0; s < r->u.poly.sectionCount; ++s) out.push_back(sec[s].nodeCount);
  cv::UnlockObjectSections(m, 0);
  return out;
}

// Each type is written, checked byte for byte at a few offsets, then read back and compared with
// the bounds it was made from.
TEST(SpatialObjectBlob, SmallObjectsTakeTheTypeByteLayoutWithTheirLengths) {
  const cv::CoordSys cs = UnitSystem();
  struct Case {
    int type;
    std::size_t length;  // written bytes plus the zero after them
  } const cases[] = {{cv::kObjPoint, 54}, {cv::kObjLine, 70}, {cv::kObjArc, 38},
                     {cv::kObjRect, 34},  {cv::kObjEllipse, 34}};
  for (const Case &c : cases) {
    cv::ObjectHandle h = MakeSimple(c.type, cv::IntRect{-5, 7, 30, 90});
    // The unequal corners, one of them negative, make a swapped coordinate or a lost sign show up
    // in the checks below.
    const auto blob = Write(h, cs);
    EXPECT_EQ(blob.size(), c.length) << "type " << c.type;
    EXPECT_EQ(blob[0], c.type);
    EXPECT_EQ(blob.back(), 0);
    // A point's bounds are its location.
    const double y2 = c.type == cv::kObjPoint ? 7.0 : 90.0;
    // The bounds are four doubles straight after the type byte: x1 at 1, y1 at 9, x2 at 17 and y2
    // at 25. The first and last are checked.
    EXPECT_DOUBLE_EQ(cv::GetDouble(blob.data() + 1), -5.0);
    EXPECT_DOUBLE_EQ(cv::GetDouble(blob.data() + 25), y2);
    cv::ObjectHandle back = Read(blob, cs);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type, c.type);
    EXPECT_EQ(back->mbr.x1, -5);
    EXPECT_EQ(back->mbr.y2, static_cast<int>(y2));
    if (c.type == cv::kObjPoint) {
      EXPECT_EQ(back->u.point.x, -5);
      EXPECT_EQ(back->u.point.y, 7);
    }
    if (c.type == cv::kObjLine) {
      EXPECT_EQ(back->u.line.x2, 30);
    }
    if (c.type == cv::kObjArc) {
      EXPECT_EQ(back->u.arc.startAngle, 150);
      EXPECT_EQ(back->u.arc.endAngle, 2700);
    }
    if (c.type == cv::kObjEllipse) {
      // An ellipse is 34 bytes: type 1, bounds 32 and the final zero. That leaves no room for a
      // brush, so the one read back has to come from the styles passed to the reader.
      EXPECT_EQ(back->brush.pattern, cv::GetCurrentStyles()->brush.pattern);
    }
    cv::FreeObject(&back);
    cv::FreeObject(&h);
  }
}

// The expected shape is taken from the built object, not from the case table, because insertion
// closes the region rings.
TEST(SpatialObjectBlob, PolylinesAndRegionsComeBackWithTheirSectionsAndHoles) {
  const cv::CoordSys cs = UnitSystem();
  struct Case {
    const char *name;
    int type;
    Rings rings;
    std::vector<int> holes;
    std::size_t sections;
  } const cases[] = {
      {"region with a hole", cv::kObjRegion, kSquareWithHole, {1, 0}, 2},
      {"two-section polyline", cv::kObjPolyline, {{{0, 0}, {10, 10}, {0, 0}}, {{50, 50}, {60, 70}}}, {}, 2},
      {"region of two rings without holes", cv::kObjRegion,
       {{{0, 0}, {10, 0}, {10, 10}}, {{50, 50}, {60, 50}, {60, 70}}}, {0, 0}, 2},
  };
  for (const Case &c : cases) {
    cv::ObjectHandle h = MakePoly(c.type, c.rings, c.holes);
    const Rings before = SectionsOf(h);
    const auto blob = Write(h, cs);
    EXPECT_EQ(blob[0], c.type) << c.name;
    // 71 bytes of head, 4 a section and 16 a node, and the zero after them.
    std::size_t nodes = 0;
    // For the square with a hole the counts are 5 and 4, so the blob is 71 + 4 * 2 + 16 * 9 + 1 =
    // 224 bytes.
    for (int n : StoredCounts(h)) nodes += static_cast<std::size_t>(n);
    EXPECT_EQ(blob.size(), 71 + 4 * before.size() + 16 * nodes + 1) << c.name;
    cv::ObjectHandle back = Read(blob, cs);
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(back->type, c.type);
    EXPECT_EQ(Describe(SectionsOf(back)), Describe(before)) << c.name;
    // The polyline case gives no hole list, while HolesOf returns one entry per section, so the
    // lists are comparable for regions alone.
    if (c.type == cv::kObjRegion) {
      EXPECT_EQ(HolesOf(back), c.holes);
    }
    // The polyline that returns to its first node keeps the repeated node.
    if (c.type == cv::kObjPolyline) {
      EXPECT_EQ(SectionsOf(back)[0].size(), 3u);
    }
    cv::FreeObject(&back);
    cv::FreeObject(&h);
  }
}

TEST(SpatialObjectBlob, LargeRegionsMultipointsAndCollectionsTakeTheExtendedLayout) {
  const cv::CoordSys cs = UnitSystem();
  // 3000 triangles: more sections than the type-byte layout holds.
  Rings many;
  // Triangle i starts at x = i * 10 and is 5 wide, so neighbours do not touch: the second one
  // spans 10 to 15.
  for (int i = 0; i < 3000; ++i)
    many.push_back({{i * 10, 0}, {i * 10 + 5, 0}, {i * 10, 5}});
  cv::ObjectHandle big = MakePoly(cv::kObjRegion, many);
  const auto blob = Write(big, cs);
  // In this layout byte 0 holds 0 where the other has the type. The marker follows the 33 bytes of
  // head, and the type is a 16-bit value at 42.
  EXPECT_EQ(blob[0], 0);
  EXPECT_EQ(blob[33], cv::kBlobMarker);
  EXPECT_EQ(cv::GetU16(blob.data() + 42), cv::kObjRegion);
  // Both lengths leave out the final zero. One counts from offset 33, the other from 38, so a blob
  // of 1000 bytes would hold 966 and 961.
  EXPECT_EQ(cv::GetU32(blob.data() + 34), blob.size() - 1 - 33);
  EXPECT_EQ(cv::GetU32(blob.data() + 38), blob.size() - 1 - 38);
  cv::ObjectHandle back = Read(blob, cs);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->u.poly.sectionCount, 3000);
  cv::FreeObject(&back);
  cv::FreeObject(&big);

  cv::ObjectHandle mp = nullptr;
  cv::ObjectRecord *m = nullptr;
  ASSERT_TRUE(cv::NewObject(&mp, &m, cv::kObjMultipoint, 0));
  const cv::IntPoint pts[3] = {{1, 2}, {30, 40}, {-5, 6}};
  ASSERT_TRUE(cv::AppendMultipointNodes(m, 3, pts, nullptr, nullptr));
  cv::NormalizeObject(m, 1);
  const auto mblob = Write(m, cs);
  EXPECT_EQ(mblob[33], cv::kBlobMarker);
  cv::ObjectHandle mback = Read(mblob, cs);
  ASSERT_TRUE(mback);
  ASSERT_EQ(mback->type, cv::kObjMultipoint);
  ASSERT_EQ(mback->u.multipoint.nodeCount, 3);
  cv::IntPoint got[3];
  cv::GetMultipointNodes(mback, 0, got, nullptr, nullptr, 3);
  // The nodes are expected in the order they were appended, even though the object was normalised
  // before writing.
  EXPECT_EQ(got[2].x, -5);
  EXPECT_EQ(got[1].y, 40);

  // A collection of a region only writes the presence bytes 0, 0, 1 after its bounds.
  cv::ObjectHandle coll = nullptr;
  cv::ObjectRecord *c = nullptr;
  ASSERT_TRUE(cv::NewObject(&coll, &c, cv::kObjCollection, 0));
  cv::ObjectHandle region = MakePoly(cv::kObjRegion, kSquareWithHole, {1, 0});
  // The test goes on using region after this call and frees it apart from the collection.
  ASSERT_TRUE(cv::AddToCollection(c, region, 0));
  cv::RecomputeObjectMBR(c);
  const auto cblob = Write(c, cs);
  // The collection's body starts at 45 with 32 bytes of bounds, so the three presence bytes lie at
  // 77, 78 and 79, with the region's last.
  EXPECT_EQ(cblob[45 + 32], 0);
  EXPECT_EQ(cblob[45 + 33], 0);
  EXPECT_EQ(cblob[45 + 34], 1);
  cv::ObjectHandle cback = Read(cblob, cs);
  ASSERT_TRUE(cback);
  ASSERT_EQ(cback->type, cv::kObjCollection);
  EXPECT_TRUE(cv::CollectionRegionPresent(cback));
  EXPECT_FALSE(cv::CollectionPolylinePresent(cback));
  EXPECT_EQ(Describe(SectionsOf(cback->partHandles[cv::kPartRegion])), Describe(SectionsOf(region)));
  // And with all three parts.
  ASSERT_TRUE(cv::AddToCollection(c, m, 0));
  cv::ObjectHandle line = MakePoly(cv::kObjPolyline, {{{0, 0}, {7, 9}}});
  ASSERT_TRUE(cv::AddToCollection(c, line, 0));
  const auto fblob = Write(c, cs);
  cv::ObjectHandle fback = Read(fblob, cs);
  ASSERT_TRUE(fback);
  EXPECT_TRUE(cv::CollectionRegionPresent(fback) && cv::CollectionPolylinePresent(fback) &&
              cv::CollectionMultipointPresent(fback));
  EXPECT_EQ(fback->partHandles[cv::kPartMultipoint]->u.multipoint.nodeCount, 3);
  for (cv::ObjectHandle *o : {&mp, &mback, &coll, &region, &cback, &line, &fback}) cv::FreeObject(o);
}

TEST(SpatialObjectBlob, TextsGoExtendedWithStringFaceAndFrame) {
  const cv::CoordSys cs = UnitSystem();
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *t = nullptr;
  ASSERT_TRUE(cv::NewObject(&h, &t, cv::kObjText, 0));
  ASSERT_TRUE(cv::SetTextObjectString(t, "Grand Rapids"));
  t->u.text.angle = 450;
  t->u.text.textHeight = 12;
  t->u.text.textBox = cv::IntRect{10, 20, 110, 32};
  // This point lies outside the frame to the right and on the lower y side, so it must move x2
  // from 110 to 200 and y1 from 20 to 5.
  t->u.text.labelEnd = cv::IntPoint{200, 5};
  // The value has a bit set above the low byte, which shows on reading that the flags are kept in
  // a single byte.
  t->u.text.textFlags = 0x1A5;
  std::strcpy(t->u.text.font.faceName, "Verdana");
  t->u.text.font.style = 1;
  const auto blob = Write(t, cs);
  EXPECT_EQ(blob[0], 0);
  EXPECT_EQ(blob[33], cv::kBlobMarker);
  EXPECT_EQ(cv::GetU16(blob.data() + 42), cv::kObjText);
  struct Case {
    int strings;
    const char *text;
  } const cases[] = {{1, "Grand Rapids"}, {0, nullptr}};
  for (const Case &c : cases) {
    // The same blob is read with and without its string. The angle, height, face, flags and bounds
    // must come out alike both times.
    cv::ObjectHandle back = Read(blob, cs, c.strings);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->type, cv::kObjText);
    if (c.text) EXPECT_STREQ(cv::GetTextObjectString(back), c.text);
    else EXPECT_STREQ(cv::GetTextObjectString(back) ? cv::GetTextObjectString(back) : "", "");
    EXPECT_EQ(back->u.text.angle, 450);
    EXPECT_EQ(back->u.text.textHeight, 12);
    EXPECT_STREQ(back->u.text.font.faceName, "Verdana");
    EXPECT_EQ(back->u.text.textFlags, 0xA5u);  // the low byte only
    // The bounds are the frame grown to the label line's end.
    EXPECT_EQ(back->mbr.x2, 200);
    EXPECT_EQ(back->mbr.y1, 5);
    cv::FreeObject(&back);
  }
  cv::FreeObject(&h);
}

TEST(SpatialObjectBlob, ObjectsWithoutAFormAreRefusedNotStoredAsNothing) {
  const cv::CoordSys cs = UnitSystem();
  cv::ObjectHandle z = MakePoly(cv::kObjRegion, kSquareWithHole, {1, 0});
  z->hasZ = 1;  // the flag alone makes it an object with Z values
  cv::ObjectHandle round = MakeSimple(cv::kObjRoundrect, cv::IntRect{0, 0, 10, 10});
  struct Case {
    const char *name;
    cv::ObjectHandle object;
    unsigned message;
  } const cases[] = {{"Z values", z, cv::kMsgBlobZM}, {"rounded rectangle", round, cv::kMsgBlobNoForm}};
  for (const Case &c : cases) {
    // Errors left by the previous case would satisfy HasError, so each case starts with none.
    cv::ClearErrors();
    std::vector<std::uint8_t> blob{1, 2, 3};
    EXPECT_EQ(cv::ObjectToBlob(c.object, &cs, &blob), 0) << c.name;
    EXPECT_TRUE(cv::HasError(c.message)) << c.name;
  }
  cv::ClearErrors();
  // The flag was set with no Z values behind it, so it is taken back before the object is freed.
  z->hasZ = 0;
  cv::FreeObject(&z);
  cv::FreeObject(&round);
  // No object is the one-byte empty blob, which reads as no object.
  cv::ObjectHandle none = nullptr;
  ASSERT_TRUE(cv::NewObject(&none, nullptr, cv::kObjNone, 0));
  const auto empty = Write(none, cs);
  EXPECT_EQ(empty, std::vector<std::uint8_t>{0});
  cv::ObjectHandle back = Read(empty, cs);
  // Reading gives a real handle to an object of type kObjNone, not a null handle, so it has to be
  // freed like the others.
  ASSERT_TRUE(back);
  EXPECT_EQ(back->type, cv::kObjNone);
  cv::FreeObject(&back);
  cv::FreeObject(&none);
}

TEST(SpatialObjectBlob, ReadingRulesOfRingsAndLines) {
  const cv::CoordSys cs = UnitSystem();
  // A line stored with zero bounds on the x axis takes the bounds of its end points.
  cv::ObjectHandle line = MakeSimple(cv::kObjLine, cv::IntRect{3, 4, 50, 60});
  auto blob = Write(line, cs);
  // Offsets 1 and 17 are x1 and x2 of the bounds. The line's own end points are stored after the
  // bounds and stay as written, so 3 and 50 can be recovered from them.
  cv::PutDouble(blob.data() + 1, 0.0);
  cv::PutDouble(blob.data() + 17, 0.0);
  cv::ObjectHandle back = Read(blob, cs);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->mbr.x1, 3);
  EXPECT_EQ(back->mbr.x2, 50);
  cv::FreeObject(&back);
  cv::FreeObject(&line);
  // A region ring stored without its closing node reads the same as with it.
  cv::ObjectHandle region = MakePoly(cv::kObjRegion, {{{0, 0}, {10, 0}, {10, 10}}});
  blob = Write(region, cs);
  const Rings closed = SectionsOf(region);
  const int stored = StoredCounts(region)[0];
  // Three nodes given are stored as four. The first section's count sits at 71, its hole count at
  // 73 and its nodes start at 75, so the closing node is at 75 + 16 * 3 = 123.
  ASSERT_EQ(cv::GetU16(blob.data() + 71), stored);
  ASSERT_EQ(cv::GetDouble(blob.data() + 75 + 16 * (stored - 1)), 0.0);  // the closing node
  cv::PutU16(blob.data() + 71, static_cast<std::uint16_t>(stored - 1));
  // The blob shrinks from 140 to 124 bytes. What remains at 123 is the first byte of the closing
  // node's x; as that x is 0.0 the byte is 0 and serves as the zero after the written bytes.
  blob.resize(blob.size() - 16);
  back = Read(blob, cs);
  ASSERT_TRUE(back);
  EXPECT_EQ(Describe(SectionsOf(back)), Describe(closed));
  cv::FreeObject(&back);
  cv::FreeObject(&region);
}

// Every prefix of a good blob, and blobs whose counts claim more than they hold, are
// refused with the damaged-blob error; nothing is read past the end (the sanitizers
// watch the reads).
TEST(SpatialObjectBlob, DamagedBlobsAreRefused) {
  const cv::CoordSys cs = UnitSystem();
  cv::ObjectHandle region = MakePoly(cv::kObjRegion, kSquareWithHole, {1, 0});
  const auto good = Write(region, cs);
  // For this 224-byte blob the prefixes run from 1 to 222 bytes. The one of 223 lacks just the
  // final zero and holds everything written, so it is not among the damaged ones.
  for (std::size_t n = 1; n + 1 < good.size(); ++n) {
    // The written bytes end before the zero after them; any shorter prefix is damaged.
    if (n >= good.size() - 1) break;
    // The prefix is copied to a vector of its own, so reading beyond it leaves the allocation
    // instead of landing in the rest of the good blob.
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    cv::ObjectHandle out = nullptr;
    cv::ClearErrors();
    EXPECT_EQ(cv::BlobToObject(cut.data(), cut.size(), nullptr, &cs, &out, 1), 0) << "prefix " << n;
    EXPECT_EQ(out, nullptr);
    // Either message counts, since the test fixes that a prefix is refused and not which check
    // catches it.
    EXPECT_TRUE(cv::HasError(cv::kMsgBlobDamaged) || cv::HasError(cv::kMsgBlobBadType)) << "prefix " << n;
  }
  struct Forge {
    const char *name;
    // Offset in the blob of the value to overwrite: 69 is the section count, 71 and 73 are the
    // first section's node and hole counts.
    std::size_t at;
    int width;
    std::uint32_t value;
  } const forged[] = {
      {"section count", 69, 2, 65535},
      {"node count", 71, 2, 65535},
      {"hole count beyond the sections", 73, 2, 7},
  };
  for (const Forge &f : forged) {
    // Each case damages a fresh copy, so one forged field at a time is responsible for the
    // refusal.
    auto bad = good;
    // A node count of 65535 would call for 1,048,560 bytes of nodes in a 224-byte blob.
    if (f.width == 2) cv::PutU16(bad.data() + f.at, static_cast<std::uint16_t>(f.value));
    cv::ObjectHandle out = nullptr;
    cv::ClearErrors();
    EXPECT_EQ(cv::BlobToObject(bad.data(), bad.size(), nullptr, &cs, &out, 1), 0) << f.name;
    EXPECT_TRUE(cv::HasError(cv::kMsgBlobDamaged)) << f.name;
  }
  cv::FreeObject(&region);
  // A text whose string length reaches past the blob.
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *t = nullptr;
  ASSERT_TRUE(cv::NewObject(&h, &t, cv::kObjText, 0));
  cv::SetTextObjectString(t, "abc");
  auto text = Write(t, cs);
  // angle 2, height 8, label end 16, font 8, pen 6, frame 32, flags 1: the length after them.
  const std::size_t lengthAt = 45 + 2 + 8 + 16 + 8 + 6 + 32 + 1;
  // Finding 3, the length of "abc", at offset 118 proves the sum above before the field is
  // overwritten; otherwise the forged value could land elsewhere.
  ASSERT_EQ(cv::GetU16(text.data() + lengthAt), 3);
  cv::PutU16(text.data() + lengthAt, 60000);
  cv::ObjectHandle out = nullptr;
  cv::ClearErrors();
  EXPECT_EQ(cv::BlobToObject(text.data(), text.size(), nullptr, &cs, &out, 1), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgBlobDamaged));
  // A type the layout does not carry.
  std::vector<std::uint8_t> odd(80, 0);
  // The buffer is longer than any head used here, so the refusal is expected for its type and not
  // for its length.
  odd[0] = cv::kObjRoundrect;
  cv::ClearErrors();
  EXPECT_EQ(cv::BlobToObject(odd.data(), odd.size(), nullptr, &cs, &out, 1), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgBlobBadType));
  // Leaves no expected errors behind for whatever test runs next.
  cv::ClearErrors();
  cv::FreeObject(&h);
}

// The normalisation brings a polyline's longest section's record to the front without
// moving the nodes; the blob holds the sections in the order of the nodes, the order the
// user made them in.
TEST(SpatialObjectBlob, PolylineSectionsGoInTheOrderTheyWereMadeIn) {
  const cv::CoordSys cs = UnitSystem();
  // The longer section is made second, so normalising puts its record first while its nodes stay
  // behind those of the other.
  cv::ObjectHandle h = MakePoly(cv::kObjPolyline, {{{5, 5}, {6, 6}}, {{7, 7}, {8, 8}, {9, 7}}});
  cv::NormalizeObject(h, 1);
  const auto blob = Write(h, cs);
  // Bytes 71 and 72 are read next, so the blob must reach past them.
  ASSERT_GT(blob.size(), 73u);
  // The first section written has two nodes, the one made first. Following the order of the
  // records would give 3 here.
  EXPECT_EQ(blob[71] | (blob[72] << 8), 2);
  cv::ObjectHandle back = Read(blob, cs);
  ASSERT_TRUE(back);
  const Rings got = SectionsOf(back);
  ASSERT_EQ(got.size(), 2u);
  std::vector<std::size_t> sizes = {got[0].size(), got[1].size()};
  // Sorting makes the check independent of the order of the sections in the object read back; the
  // order in the blob was settled above.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 3}));
  cv::FreeObject(&back);
  cv::FreeObject(&h);
}

}  // namespace spatial_object_blob_test
}  // namespace
