// The choice of map-file record codes by object type, storage kind and extent.
#include <gtest/gtest.h>

#include "map_record_codes.h"

using namespace cv;

namespace {

// The small bounds let every type take its compressed form unless a test widens them, and the
// ellipse matches them so that arcs behave like the rest.
MapRecordObjectInfo Obj(int type, int storage = 1, int sections = 1, int symbolKind = 0) {
  MapRecordObjectInfo o;
  o.type = type;
  o.storageKind = storage;
  o.sectionCount = sections;
  o.symbolKind = symbolKind;
  o.bounds = {0, 0, 10, 10};
  o.ellipse = o.bounds;
  return o;
}

// Codes come in threes: the base is the compressed form, base + 1 the full one and base + 2 the
// inline one. Type 4 has base 7 with one section, 37 with more, and 49 or 64 for storage kinds 2
// and 3. Types outside 1 to 14 give 0.
TEST(MapRecordCode, BaseCodeTable) {
  struct Case {
    MapRecordObjectInfo o;
    int base;
  } cases[] = {
      {Obj(1, 1, 0, 0), 1},   {Obj(1, 1, 0, 1), 40},  {Obj(1, 1, 0, 2), 43},
      {Obj(2), 4},            {Obj(3), 10},           {Obj(4, 1, 1), 7},
      {Obj(4, 1, 2), 37},     {Obj(4, 2, 3), 49},     {Obj(4, 3, 3), 64},
      {Obj(5, 1), 13},        {Obj(5, 2), 46},        {Obj(5, 3), 61},
      {Obj(6), 16},           {Obj(7), 19},           {Obj(8), 22},
      {Obj(9), 25},           {Obj(10), 28},          {Obj(11), 31},
      {Obj(12), 34},          {Obj(13, 2), 52},       {Obj(13, 1), 67},
      {Obj(14, 2), 55},       {Obj(14, 3), 70},       {Obj(0), 0},
      {Obj(15), 0},           {Obj(-1), 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(BaseMapRecordCode(c.o, 0), c.base) << "type " << c.o.type;
    // The legacy flag changes nothing for objects without Z or M.
    EXPECT_EQ(BaseMapRecordCode(c.o, 1), c.base) << "type " << c.o.type;
    // For base 0 the sums below would be 1 and 2, which are real codes of type 1.
    if (c.base) {
      EXPECT_EQ(ObjectTypeOfMapRecordCode(static_cast<std::uint8_t>(c.base)), c.o.type);
      EXPECT_EQ(ObjectTypeOfMapRecordCode(static_cast<std::uint8_t>(c.base + 1)), c.o.type);
      EXPECT_EQ(ObjectTypeOfMapRecordCode(static_cast<std::uint8_t>(c.base + 2)), c.o.type);
      EXPECT_EQ(MapRecordCodeFor(c.o, 0, nullptr, 1), c.base + 2);
      EXPECT_EQ(InMemoryMapRecordCode(c.o), c.base + 2);
    }
  }
}

TEST(MapRecordCode, PointsWithZOrM) {
  MapRecordObjectInfo p = Obj(1, 1, 0, 1);
  p.hasM = true;
  EXPECT_EQ(BaseMapRecordCode(p, 0), 58);
  EXPECT_EQ(BaseMapRecordCode(p, 1), 40);   // legacy: no extended forms
  // In memory the plain group is used: 40 + 2, not 58 + 2.
  EXPECT_EQ(InMemoryMapRecordCode(p), 42);
  p.bounds = {5, 5, 5, 5};
  IntPoint centre{0, 0};
  // The point lies 5 units from the centre, so it fits the compressed form; without a centre it
  // takes the full one, 41, and inline storage gives 58 + 2 = 60.
  EXPECT_EQ(MapRecordCodeFor(p, 1, &centre, 0), 58);
  EXPECT_EQ(MapRecordCodeFor(p, 1, &centre, 1), 40);
  EXPECT_EQ(MapRecordCodeFor(p, 1, nullptr, 1), 41);
  EXPECT_EQ(MapRecordCodeFor(p, 0, &centre, 0), 60);
}

// These types are measured by their own width and height, so no centre is passed. Up to 65534
// units in both directions compress; 65535 in either one does not.
TEST(MapRecordCode, CompressionByOwnExtent) {
  for (int type : {4, 5, 13, 14}) {
    MapRecordObjectInfo o = Obj(type, 2, 2);
    std::uint8_t base = BaseMapRecordCode(o, 0);
    o.bounds = {-1000000000, 5, -1000000000 + 65534, 65539};
    EXPECT_EQ(MapRecordCodeFor(o, 1, nullptr, 0), base) << type;
    o.bounds.x2 += 1;
    EXPECT_EQ(MapRecordCodeFor(o, 1, nullptr, 0), base + 1) << type;
    o.bounds = {0, 0, 10, 65535};
    EXPECT_EQ(MapRecordCodeFor(o, 1, nullptr, 0), base + 1) << type;
    // The extent of 2000000000 still fits 32 bits, but cut down to 16 bits it would be 37888 and
    // wrongly seem to compress.
    o.bounds = {-1000000000, -1000000000, 1000000000, 1000000000};   // no overflow
    EXPECT_EQ(MapRecordCodeFor(o, 1, nullptr, 0), base + 1) << type;
  }
  MapRecordObjectInfo poly = Obj(4, 1, 1);
  poly.bounds = {0, 0, 65534, 0};
  EXPECT_EQ(MapRecordCodeFor(poly, 1, nullptr, 0), 7);
}

TEST(MapRecordCode, CompressionAroundBlockCentre) {
  IntPoint c{1000, -1000};
  MapRecordObjectInfo line = Obj(2);
  // Each coordinate may lie up to 32767 units from the centre on either side.
  line.bounds = {1000 - 32767, -1000, 1000 + 32767, -1000 + 10};
  EXPECT_EQ(MapRecordCodeFor(line, 1, &c, 0), 4);
  line.bounds.x2 = 1000 + 32768;
  EXPECT_EQ(MapRecordCodeFor(line, 1, &c, 0), 5);
  // The range is symmetric: -32768 is refused although a signed 16-bit number could hold it.
  line.bounds = {1000, -1000 - 32768, 1000, -1000};
  EXPECT_EQ(MapRecordCodeFor(line, 1, &c, 0), 5);
  line.bounds = {1000, -1000, 1000, -1000};
  EXPECT_EQ(MapRecordCodeFor(line, 1, nullptr, 0), 5);   // no centre: full

  // Arcs use their ellipse rectangle, not their bounds.
  MapRecordObjectInfo arc = Obj(3);
  arc.bounds = {0, 0, 10, 10};
  arc.ellipse = {0, 0, 40000, 10};
  IntPoint origin{0, 0};
  EXPECT_EQ(MapRecordCodeFor(arc, 1, &origin, 0), 11);
  arc.ellipse = {-10, -10, 10, 10};
  arc.bounds = {0, 0, 40000, 10};
  EXPECT_EQ(MapRecordCodeFor(arc, 1, &origin, 0), 10);

  // ChooseMapRecordVariant leaves 0 and the inline variants alone.
  std::uint8_t code = 0;
  // The line sits right on the centre and would compress, so the 0 stays only because it names no
  // record.
  ChooseMapRecordVariant(&code, line, &c);
  EXPECT_EQ(code, 0);
  code = 6;
  ChooseMapRecordVariant(&code, line, &c);
  EXPECT_EQ(code, 6);
  code = 5;
  line.bounds = {1000, -1000, 1000, -1000};
  // The choice works both ways: a full code goes back to the compressed one when the object fits.
  ChooseMapRecordVariant(&code, line, &c);
  EXPECT_EQ(code, 4);
}

TEST(MapRecordCode, TypesOfAllCodes) {
  for (int code = 73; code < 256; ++code)
    EXPECT_EQ(ObjectTypeOfMapRecordCode(static_cast<std::uint8_t>(code)), 0) << code;
  EXPECT_EQ(ObjectTypeOfMapRecordCode(0), 0);
  int counts[15] = {};
  // Each code must map to a type from 0 to 14, as the type is the index here.
  for (int code = 1; code <= 72; ++code) ++counts[ObjectTypeOfMapRecordCode(static_cast<std::uint8_t>(code))];
  EXPECT_EQ(counts[0], 0);
  // Four groups of three, with bases 1, 40, 43 and 58. The types not checked here, 2, 3 and 6 to
  // 12, have one group each: 45 + 27 = 72.
  EXPECT_EQ(counts[1], 12);
  EXPECT_EQ(counts[4], 12);
  EXPECT_EQ(counts[5], 9);
  EXPECT_EQ(counts[13], 6);
  EXPECT_EQ(counts[14], 6);
}

// The layout follows the storage kind: the first six codes are kind 1, the next four kind 2, the
// last four kind 3. The extra size is 4 times the count passed for kind 1, so 3 gives 12, and 0
// for the others.
TEST(MapRecordCode, SectionLayout) {
  struct Case {
    int code, extra, first, second;
  } cases[] = {
      {7, 12, 1, 1},  {9, 12, 1, 1},  {13, 12, 1, 1}, {15, 12, 1, 1}, {37, 12, 1, 1},
      {39, 12, 1, 1}, {46, 0, 0, 1},  {51, 0, 0, 1},  {55, 0, 0, 1},  {57, 0, 0, 1},
      {61, 0, 0, 0},  {66, 0, 0, 0},  {70, 0, 0, 0},  {72, 0, 0, 0},
  };
  for (const Case &c : cases) {
    // Neither result is ever 9, so an output left unwritten shows up.
    std::uint16_t first = 9, second = 9;
    EXPECT_EQ(MapRecordSectionLayout(3, static_cast<std::uint8_t>(c.code), &first, &second),
              c.extra)
        << c.code;
    EXPECT_EQ(first, c.first) << c.code;
    EXPECT_EQ(second, c.second) << c.code;
  }
  // Both outputs may be null when only the size is wanted.
  EXPECT_EQ(MapRecordSectionLayout(2, 8, nullptr, nullptr), 8);
}

}  // namespace
