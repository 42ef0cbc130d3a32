// Object records of the map file: every record code written and read back, golden
// bytes of hand-checked layouts, the code choice, coordinate chains and deleted marks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "tables/map_file/map_file.h"
#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "render/style_records.h"
#include "foundation/message_ids.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {
namespace map_record_test {

using cv::IntPoint;
using cv::IntRect;
using cv::ObjectRecord;

// Scratch map file in the test temp directory, created and opened for reading and writing by the
// constructor and released by the destructor. The flag zm puts Z and M support into the coordinate
// system, which the code choice depends on: a region with Z values gets code 62 in such a map and
// 14 in one without support. The constructor uses EXPECT because a fatal ASSERT needs a plain
// return, which gtest does not allow in a constructor, so a failed creation is reported but the
// test goes on.
struct TempMap {
  cv::MapFileState st;
  cv::MapHeaderImage image;
  std::string path;
  explicit TempMap(const char *name, bool zm) {
    path = cvtest::TempDir() + "/" + name;
    cv::CoordSys cs;
    cv::SetDefaultLongLat(&cs);
    if (zm) cv::SetCoordSysSupportsMZ(&cs, 1);
    EXPECT_EQ(cv::CreateMapFile(&st, &image, 0, path.c_str(), -1, &cs, 0), 1);
    EXPECT_EQ(cv::BeginMapFileUse(&st, &image, cv::kVFileReadWrite, nullptr), 1);
  }
  ~TempMap() { cv::FreeMapFile(&st); }
};

// An object with its own storage, freed at the end of the scope.
struct Obj {
  // The handle owns the object and r is a plain pointer into it, so both must be replaced
  // together. Setting h to null gives the object up to another owner, as the collection case of
  // BuildFor does.
  cv::ObjectHandle h = nullptr;
  ObjectRecord *r = nullptr;
  explicit Obj(int type) { EXPECT_EQ(cv::NewObject(&h, &r, type, 0), 1); }
  ~Obj() { cv::FreeObject(&h); }
};

// Fills a polyline or region with sections of the given node lists.
void SetPoly(ObjectRecord *r, const std::vector<std::vector<IntPoint>> &sections) {
  const int s = static_cast<int>(sections.size());
  int nodes = 0;
  for (auto &sec : sections) nodes += static_cast<int>(sec.size());
  void *block = r->nodeBlock;
  // A failed ASSERT leaves this helper but not its caller, so the tests look at HasFatalFailure
  // before they use the object.
  ASSERT_EQ(cv::ResizeObjectBlock(static_cast<std::uint32_t>(28 * s + 8 * nodes), &block, nullptr, 0), 1);
  r->nodeBlock = block;
  auto *sec = static_cast<cv::ObjectSection *>(block);
  std::uint32_t off = static_cast<std::uint32_t>(28 * s);
  for (int i = 0; i < s; ++i) {
    sec[i].nodeCount = static_cast<std::int32_t>(sections[i].size());
    sec[i].holeCount = 0;
    sec[i].nodeOffset = off;
    std::memcpy(static_cast<char *>(block) + off, sections[i].data(), 8 * sections[i].size());
    off += static_cast<std::uint32_t>(8 * sections[i].size());
  }
  r->u.poly.sectionCount = s;
  // After the loop the offset has run to the end of the last section, so it equals the size of
  // headers and nodes together, 96 in the example of 56 + 40.
  r->u.poly.dataSize = static_cast<std::int32_t>(off);
  // The bounds are worked out once the section count and data size are in place, and the centroid
  // is their midpoint, so these steps must keep their order.
  cv::RecomputeObjectMBR(r);
  r->u.poly.centroid = IntPoint{(r->mbr.x1 + r->mbr.x2) / 2, (r->mbr.y1 + r->mbr.y2) / 2};
}

// A multipoint block is a bare node list with no section headers. The list must not be empty,
// since the first node also serves as the centroid.
void SetMultipoint(ObjectRecord *r, const std::vector<IntPoint> &pts) {
  void *block = r->nodeBlock;
  ASSERT_EQ(cv::ResizeObjectBlock(static_cast<std::uint32_t>(8 * pts.size()), &block, nullptr, 0), 1);
  r->nodeBlock = block;
  std::memcpy(block, pts.data(), 8 * pts.size());
  r->u.multipoint.nodeCount = static_cast<std::int32_t>(pts.size());
  cv::RecomputeObjectMBR(r);
  r->u.multipoint.centroid = pts[0];
}

// Gives the object one Z value per node, counted over its sections together, so n must match the
// total node count. The values rise by one from start, which makes a shifted or swapped value show
// up after reading. The block comes from falloc2 and belongs to the object from then on.
void SetZ(ObjectRecord *r, int n, double start) {
  void *z = nullptr;
  ASSERT_EQ(falloc2(static_cast<std::uint32_t>(8 * n), &z, nullptr), 1);
  r->zBlock = static_cast<double *>(z);
  for (int i = 0; i < n; ++i) r->zBlock[i] = start + i;
  r->hasZ = 1;
}

cv::PenStyle RedPen() { return cv::PenStyle{3, 5, 0, 0xFF0000}; }
// The pattern 2 and the colour 0x00FF00 are repeated as literals in the checks of EveryCode, so a
// change here must be made there too.
cv::BrushStyle GreenBrush() { return cv::BrushStyle{2, 0x00FF00, 0xFFFFFF, 0}; }

// Builds an object suited to the family of a record code.
void BuildFor(int code, Obj &o, IntPoint base) {
  // Record codes come in groups of three that share an object kind, and this finds the first code
  // of the group. For code 39, (39 - 1) % 3 is 2 and the family is 37; for code 58 the remainder
  // is 0 and the family is 58 itself.
  const int family = code - (code - 1) % 3;
  ObjectRecord *r = o.r;
  const int x = base.x, y = base.y;
  // Replaces the object in the holder with one of another type. The old one is freed first, so r
  // must be fetched again before anything is written through it.
  auto settype = [&](int t) {
    cv::FreeObject(&o.h);
    ASSERT_EQ(cv::NewObject(&o.h, &o.r, t, 0), 1);
    r = o.r;
  };
  switch (family) {
    case 1: case 40: case 43: case 58:
      settype(cv::kObjPoint);
      r->u.point.x = x + 7;
      r->u.point.y = y - 9;
      r->u.point.symbol.code = 40;
      r->u.point.symbol.pointSize = 14;
      r->u.point.symbol.color = 0x123456;
      // The symbol kind separates three point families: 40 carries a font symbol, 43 a bitmap
      // symbol, and the others kind 0. The blocks below fill in the fields that belong to each
      // kind.
      r->u.point.symbol.kind = family == 40 ? 1 : family == 43 ? 2 : 0;
      if (family == 40) {
        std::strcpy(r->u.point.symbol.font.faceName, "Symbolic");
        r->u.point.symbol.rotation = 450;
      }
      if (family == 43) {
        r->u.point.symbol.code = 0;
        std::strcpy(r->u.point.symbol.bitmapName, "pin.bmp");
        r->u.point.symbol.bitmapFlags = 1 | 8;
      }
      if (family == 58) {
        r->hasZ = 1;
        r->hasM = 1;
        // A point keeps its single Z and M in its own tail rather than in the zBlock and mBlock
        // arrays. Both numbers are exact in binary, so the test can compare them with plain
        // equality.
        r->u.point.z = 12.5;
        r->u.point.m = -3.25;
      }
      r->mbr = IntRect{r->u.point.x, r->u.point.y, r->u.point.x, r->u.point.y};
      break;
    case 4:
      settype(cv::kObjLine);
      // The line runs from its low corner to its high corner, which is why the same four numbers
      // can serve as the bounds.
      r->u.line = cv::LineTail{x - 100, y - 50, x + 120, y + 80};
      r->mbr = IntRect{x - 100, y - 50, x + 120, y + 80};
      r->pen = RedPen();
      break;
    case 7: case 37: case 49: case 64:
      settype(cv::kObjPolyline);
      // Family 7 holds a polyline of one section, the other polyline families one of several. The
      // two sections have 2 + 3 = 5 nodes, the count passed to SetZ below.
      if (family == 7) SetPoly(r, {{{x, y}, {x + 10, y + 20}, {x + 30, y - 5}}});
      else SetPoly(r, {{{x, y}, {x + 10, y + 20}}, {{x - 40, y - 40}, {x - 30, y + 5}, {x - 20, y}}});
      if (family == 64) SetZ(r, 5, 100);
      r->u.poly.polyFlags = 1;
      r->pen = RedPen();
      break;
    case 13: case 46: case 61:
      settype(cv::kObjRegion);
      // Two closed rings of 4 nodes, the second inside the first, so family 61 needs 8 Z values.
      SetPoly(r, {{{x, y}, {x + 100, y}, {x + 100, y + 100}, {x, y}},
                  {{x + 10, y + 10}, {x + 20, y + 10}, {x + 20, y + 20}, {x + 10, y + 10}}});
      if (family == 61) SetZ(r, 8, 1);
      r->pen = RedPen();
      r->brush = GreenBrush();
      break;
    case 10:
      settype(cv::kObjArc);
      r->u.arc.ellipseRect = IntRect{x - 200, y - 100, x + 200, y + 100};
      // Angles are in tenths of a degree. The arc starts at 300 degrees and ends at 10, so it
      // passes through zero and the read has to bring the end angle past the start.
      r->u.arc.startAngle = 3000;
      r->u.arc.endAngle = 100;
      r->mbr = IntRect{x - 50, y - 100, x + 200, y};
      r->pen = RedPen();
      break;
    case 16: {
      settype(cv::kObjText);
      // The byte 0xE9 lies outside ASCII, so the comparison after reading also shows that such a
      // byte survives the trip unchanged.
      ASSERT_EQ(cv::SetTextObjectString(r, "Caf\xe9 au lait"), 1);
      r->u.text.textBox = IntRect{x, y, x + 500, y + 80};
      r->u.text.angle = 450;
      r->u.text.textHeight = 80;
      r->u.text.textFlags = 0x22;  // a justification and a label line
      r->u.text.labelEnd = IntPoint{x + 600, y + 90};
      std::strcpy(r->u.text.font.faceName, "Arial");
      r->u.text.font.style = cv::kFontBold;
      r->u.text.font.foreColor = 0x0000FF;
      r->mbr = r->u.text.textBox;
      r->pen = RedPen();
      break;
    }
    case 19: case 25: case 22: case 28:
      settype(family == 19 ? cv::kObjRect : family == 25 ? cv::kObjEllipse : family == 22 ? cv::kObjRoundrect : cv::kObjFrame);
      r->mbr = IntRect{x - 300, y - 200, x + 300, y + 200};
      if (family == 22) r->u.roundrect = cv::RoundrectTail{40, 30};
      if (family == 28) r->u.frame.frameFlags = 1;
      r->pen = RedPen();
      r->brush = GreenBrush();
      break;
    case 31: case 34: {
      settype(family == 31 ? cv::kObjReserved11 : cv::kObjReserved12);
      r->u.reserved.nodeUnits = 2;
      // Two units take 12 bytes each in family 31 and 24 bytes each in family 34.
      const std::uint32_t bytes = family == 31 ? 24 : 48;
      void *block = r->nodeBlock;
      ASSERT_EQ(cv::ResizeObjectBlock(bytes, &block, nullptr, 0), 1);
      r->nodeBlock = block;
      auto *p = static_cast<std::uint8_t *>(block);
      // The factor 7 is odd, so no byte value repeats within the 48 bytes and data that lands at a
      // wrong offset cannot compare equal.
      for (std::uint32_t i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(i * 7 + 1);
      if (family == 34) {
        // Only the stored bytes of each 24-byte item survive.
        for (int k = 0; k < 2; ++k) {
          std::memset(p + 24 * k + 4, 0, 4);
          std::memset(p + 24 * k + 18, 0, 6);
        }
      }
      r->mbr = IntRect{x - 10, y - 10, x + 10, y + 10};
      r->pen = RedPen();
      break;
    }
    case 52: case 67:
      settype(cv::kObjMultipoint);
      SetMultipoint(r, {{x, y}, {x + 5, y + 6}, {x - 7, y - 8}});
      r->u.multipoint.symbol.code = 36;
      r->u.multipoint.symbol.pointSize = 9;
      r->u.multipoint.symbol.color = 0xABCDEF;
      if (family == 67) SetZ(r, 3, 50);
      break;
    case 55: case 70: {
      settype(cv::kObjCollection);
      // The parts are built in holders of their own, so they are still freed if the function
      // returns before the collection has taken them over.
      Obj reg(cv::kObjRegion), pl(cv::kObjPolyline), mp(cv::kObjMultipoint);
      SetPoly(reg.r, {{{x, y}, {x + 50, y}, {x + 50, y + 50}, {x, y}}});
      reg.r->pen = RedPen();
      reg.r->brush = GreenBrush();
      SetPoly(pl.r, {{{x - 60, y - 60}, {x - 50, y - 40}}});
      pl.r->pen = RedPen();
      SetMultipoint(mp.r, {{x + 1, y + 2}, {x + 3, y + 4}});
      mp.r->u.multipoint.symbol.code = 36;
      mp.r->u.multipoint.symbol.pointSize = 9;
      r->partHandles[cv::kPartRegion] = reg.h;
      r->partHandles[cv::kPartPolyline] = pl.h;
      r->partHandles[cv::kPartMultipoint] = mp.h;
      // The collection now owns the three parts. Without clearing the handles, the holders would
      // free them at the end of this scope and leave the collection with dangling pointers.
      reg.h = pl.h = mp.h = nullptr;
      // The part pointers are kept twice, in partHandles and in the collection tail, and the two
      // must name the same objects.
      r->u.collection.regionPart = r->partHandles[cv::kPartRegion];
      r->u.collection.polylinePart = r->partHandles[cv::kPartPolyline];
      r->u.collection.multipointPart = r->partHandles[cv::kPartMultipoint];
      if (family == 70) {
        // Storage kind 3 through a part with Z values; Z of parts is not stored.
        SetZ(r->partHandles[cv::kPartPolyline], 2, 5);
      }
      r->mbr = IntRect{x - 60, y - 60, x + 50, y + 50};
      break;
    }
    default:
      FAIL() << code;
  }
}

void ExpectSameNodes(const ObjectRecord *a, const ObjectRecord *b) {
  // The counts and sizes are fatal checks because the loop and the byte comparison below apply the
  // lengths of a to the block of b. With a smaller b they would read past its end.
  ASSERT_EQ(a->u.poly.sectionCount, b->u.poly.sectionCount);
  ASSERT_EQ(a->u.poly.dataSize, b->u.poly.dataSize);
  const auto *sa = static_cast<const cv::ObjectSection *>(a->nodeBlock);
  const auto *sb = static_cast<const cv::ObjectSection *>(b->nodeBlock);
  for (int i = 0; i < a->u.poly.sectionCount; ++i) {
    EXPECT_EQ(sa[i].nodeCount, sb[i].nodeCount);
    EXPECT_EQ(sa[i].nodeOffset, sb[i].nodeOffset);
  }
  // Skips the headers and compares the nodes alone. The bounds kept in the section headers are not
  // looked at here.
  EXPECT_EQ(std::memcmp(static_cast<const char *>(a->nodeBlock) + 28 * a->u.poly.sectionCount,
                        static_cast<const char *>(b->nodeBlock) + 28 * b->u.poly.sectionCount,
                        static_cast<std::size_t>(a->u.poly.dataSize - 28 * a->u.poly.sectionCount)),
            0);
}

void ExpectSamePen(const cv::PenStyle &a, const cv::PenStyle &b) {
  EXPECT_EQ(a.lineWidth, b.lineWidth);
  EXPECT_EQ(a.pattern, b.pattern);
  EXPECT_EQ(a.color, b.color);
}

class EveryCode : public ::testing::TestWithParam<int> {};

// Takes one object through the whole path for its code: coordinate data into a block chain, the
// record with the address of that data, then the record and the data back into a new object. The
// map supports Z and M, which the families from 58 on need.
TEST_P(EveryCode, WritesAndReadsBack) {
  const int code = GetParam();
  TempMap map(("code" + std::to_string(code) + ".map").c_str(), true);
  cv::MapFileState &st = map.st;
  // BuildFor places its coordinates within a few hundred units of this base. The compact codes
  // store 16-bit differences, so objects far from it would not fit them.
  const IntPoint base{1000000, 2000000};
  Obj o(cv::kObjPoint);
  BuildFor(code, o, base);
  if (HasFatalFailure()) return;
  ObjectRecord *r = o.r;
  r->rowId = 77;

  // Coordinate data in a fresh chain.
  cv::MapBlockBuffer *coord = nullptr;
  ASSERT_EQ(cv::AllocBlockBuffer(&st, &coord), 1);
  std::uint32_t first = 0, current = 0, dataAddress = 0;
  ASSERT_EQ(cv::AllocMapBlock(&st, &first), 1);
  current = first;
  cv::InitBlockBuffer(&st, coord, cv::kMapBlockCoord);
  coord->address = first;
  // When a block fills up the data goes on in a new one, and current moves to its address while
  // first stays at the head of the chain. The last block is still in the buffer afterwards, so it
  // has to be written out by the next call.
  ASSERT_EQ(cv::WriteObjectData(&st, r, code, coord, &current, &dataAddress), 1);
  ASSERT_EQ(cv::WriteMapBlock(&st, coord, current), 1);

  std::uint8_t record[128];
  // The fill value serves two checks: the byte just after the record must still hold it, and no
  // byte inside may. Test data that puts 0xCC into a record would therefore fail the second check,
  // and the array must stay longer than the largest record.
  std::memset(record, 0xCC, sizeof record);
  // The record carries the address of the coordinate data, so the data has to be written first.
  ASSERT_EQ(cv::WriteMapObject(&st, r, code, record, dataAddress, &base, 1), 1);
  const int size = cv::MapRecordSize(&st, code);
  ASSERT_GT(size, 0);
  EXPECT_EQ(record[0], code);
  EXPECT_EQ(record[size], 0xCC) << "the record stays inside its size";
  for (int i = 0; i < size; ++i) EXPECT_NE(record[i], 0xCC) << "byte " << i << " left unwritten";

  // Starts as a point for each code, so for other kinds the read itself has to change the type.
  Obj back(cv::kObjPoint);
  std::uint32_t readAddress = 0;
  ASSERT_EQ(cv::ReadMapObject(&st, record, back.r, &readAddress, &base, 0), 1);
  // Codes without coordinate data report address 0, and the data read below is still expected to
  // succeed for them.
  EXPECT_EQ(readAddress, cv::MapCodeHasData(&st, code) ? dataAddress : 0u);
  ASSERT_EQ(cv::ReadObjectDataAt(&st, coord, readAddress, back.r, code), 1);
  const ObjectRecord *b = back.r;
  EXPECT_EQ(b->type, r->type);
  EXPECT_EQ(b->rowId, 77u);
  // Text and arc bounds do not come back as they were set: the text read includes the end of the
  // label line at x + 600, beyond the box edge at x + 500, and the arc case compares the ellipse
  // and angles instead.
  if (r->type != cv::kObjText && r->type != cv::kObjArc) {
    EXPECT_EQ(b->mbr.x1, r->mbr.x1);
    EXPECT_EQ(b->mbr.y1, r->mbr.y1);
    EXPECT_EQ(b->mbr.x2, r->mbr.x2);
    EXPECT_EQ(b->mbr.y2, r->mbr.y2);
  }
  switch (r->type) {
    case cv::kObjPoint:
      EXPECT_EQ(b->u.point.x, r->u.point.x);
      EXPECT_EQ(b->u.point.y, r->u.point.y);
      EXPECT_EQ(b->u.point.symbol.kind, r->u.point.symbol.kind);
      EXPECT_EQ(b->u.point.symbol.pointSize, r->u.point.symbol.pointSize);
      EXPECT_EQ(b->u.point.symbol.color, r->u.point.symbol.color);
      EXPECT_EQ(b->u.point.symbol.code, r->u.point.symbol.code);
      if (r->u.point.symbol.kind == 1) {
        EXPECT_STREQ(b->u.point.symbol.font.faceName, "Symbolic");
        EXPECT_EQ(b->u.point.symbol.rotation, 450);
      }
      if (r->u.point.symbol.kind == 2) {
        EXPECT_STREQ(b->u.point.symbol.bitmapName, "pin.bmp");
        EXPECT_EQ(b->u.point.symbol.bitmapFlags, 9u);
      }
      // Among the point codes this holds for 58 to 60, the ones that store Z and M.
      if (code >= 58) {
        EXPECT_EQ(b->hasZ, 1);
        EXPECT_EQ(b->hasM, 1);
        EXPECT_EQ(b->u.point.z, 12.5);
        EXPECT_EQ(b->u.point.m, -3.25);
      }
      break;
    case cv::kObjLine:
      EXPECT_EQ(std::memcmp(&b->u.line, &r->u.line, sizeof r->u.line), 0);
      ExpectSamePen(b->pen, r->pen);
      break;
    case cv::kObjPolyline:
    case cv::kObjRegion:
      ExpectSameNodes(r, b);
      ExpectSamePen(b->pen, r->pen);
      EXPECT_EQ(b->u.poly.centroid.x, r->u.poly.centroid.x);
      EXPECT_EQ(b->u.poly.centroid.y, r->u.poly.centroid.y);
      if (r->type == cv::kObjRegion) {
        EXPECT_EQ(b->brush.pattern, 2);
        EXPECT_EQ(b->brush.foreColor, 0x00FF00u);
      } else {
        EXPECT_EQ(b->u.poly.polyFlags & 1, 1u);
      }
      if (r->hasZ) {
        ASSERT_EQ(b->hasZ, 1);
        for (int i = 0; i < cv::MapRecordSize(&st, code) && i < 5; ++i) EXPECT_EQ(b->zBlock[i], r->zBlock[i]);
      }
      break;
    case cv::kObjArc:
      EXPECT_EQ(b->u.arc.startAngle, 3000);
      // The end angle written as 100 comes back as 100 + 3600 = 3700, one full turn further, so
      // that it is not below the start of 3000.
      EXPECT_EQ(b->u.arc.endAngle, 3700);
      EXPECT_EQ(std::memcmp(&b->u.arc.ellipseRect, &r->u.arc.ellipseRect, 16), 0);
      break;
    case cv::kObjText:
      EXPECT_STREQ(cv::GetTextObjectString(b), "Caf\xe9 au lait");
      EXPECT_EQ(b->u.text.angle, 450);
      EXPECT_EQ(b->u.text.textHeight, 80);
      EXPECT_EQ(b->u.text.textFlags, 0x22u);
      EXPECT_STREQ(b->u.text.font.faceName, "Arial");
      EXPECT_EQ(b->u.text.font.foreColor, 0x0000FFu);
      EXPECT_EQ(std::memcmp(&b->u.text.textBox, &r->u.text.textBox, 16), 0);
      // The label line takes its end into the bounds.
      EXPECT_EQ(b->mbr.x2, base.x + 600);
      break;
    case cv::kObjRoundrect:
      EXPECT_EQ(b->u.roundrect.cornerWidth, 40);
      EXPECT_EQ(b->u.roundrect.cornerHeight, 30);
      break;
    case cv::kObjFrame:
      EXPECT_EQ(b->u.frame.frameFlags, 1u);
      break;
    case cv::kObjReserved11:
    case cv::kObjReserved12:
      EXPECT_EQ(b->u.reserved.nodeUnits, 2);
      EXPECT_EQ(std::memcmp(b->nodeBlock, r->nodeBlock, r->type == cv::kObjReserved11 ? 24 : 48), 0);
      break;
    case cv::kObjMultipoint:
      EXPECT_EQ(b->u.multipoint.nodeCount, 3);
      EXPECT_EQ(std::memcmp(b->nodeBlock, r->nodeBlock, 24), 0);
      EXPECT_EQ(b->u.multipoint.symbol.code, 36);
      EXPECT_EQ(b->u.multipoint.symbol.color, 0xABCDEFu);
      if (code >= 67) {
        ASSERT_EQ(b->hasZ, 1);
        // The Z values start at 50, so the third node must carry 52.
        EXPECT_EQ(b->zBlock[2], 52.0);
      }
      break;
    case cv::kObjCollection: {
      ASSERT_TRUE(b->partHandles[cv::kPartRegion] && b->partHandles[cv::kPartPolyline] &&
                  b->partHandles[cv::kPartMultipoint]);
      ExpectSameNodes(r->partHandles[cv::kPartRegion], b->partHandles[cv::kPartRegion]);
      ExpectSameNodes(r->partHandles[cv::kPartPolyline], b->partHandles[cv::kPartPolyline]);
      EXPECT_EQ(std::memcmp(b->partHandles[cv::kPartMultipoint]->nodeBlock,
                            r->partHandles[cv::kPartMultipoint]->nodeBlock, 16),
                0);
      ExpectSamePen(b->partHandles[cv::kPartRegion]->pen, RedPen());
      EXPECT_EQ(b->partHandles[cv::kPartRegion]->brush.foreColor, 0x00FF00u);
      EXPECT_EQ(b->partHandles[cv::kPartPolyline]->hasZ, 0) << "Z of parts is not stored";
      break;
    }
    default:
      break;
  }
  if (r->type == cv::kObjRect || r->type == cv::kObjEllipse || r->type == cv::kObjRoundrect ||
      r->type == cv::kObjFrame) {
    ExpectSamePen(b->pen, r->pen);
    EXPECT_EQ(b->brush.foreColor, 0x00FF00u);
  }
  cv::FreeBlockBuffer(&coord);
}

// The upper end of Range is exclusive, so 73 makes 72 the last code.
INSTANTIATE_TEST_SUITE_P(Codes1To72, EveryCode, ::testing::Range(1, 73));

// ---- Section order ------------------------------------------------------------------------

// Writes an object's coordinate data and record under a code and reads both back.
void RoundTrip(cv::MapFileState *st, const ObjectRecord *r, int code, IntPoint base, ObjectRecord *back) {
  cv::MapBlockBuffer *coord = nullptr;
  ASSERT_EQ(cv::AllocBlockBuffer(st, &coord), 1);
  std::uint32_t current = 0, dataAddress = 0, readAddress = 0;
  ASSERT_EQ(cv::AllocMapBlock(st, &current), 1);
  cv::InitBlockBuffer(st, coord, cv::kMapBlockCoord);
  coord->address = current;
  // The same base must go into the write and the read, because compact codes keep coordinates as
  // differences from it. The data is written before the record, which needs its address.
  EXPECT_EQ(cv::WriteObjectData(st, r, code, coord, &current, &dataAddress), 1);
  EXPECT_EQ(cv::WriteMapBlock(st, coord, current), 1);
  std::uint8_t record[128] = {};
  EXPECT_EQ(cv::WriteMapObject(st, r, code, record, dataAddress, &base, 1), 1);
  EXPECT_EQ(cv::ReadMapObject(st, record, back, &readAddress, &base, 0), 1);
  EXPECT_EQ(cv::ReadObjectDataAt(st, coord, readAddress, back, code), 1);
  cv::FreeBlockBuffer(&coord);
}

// A polyline brings its longest section's record to the front without moving the nodes;
// the file holds the records in the order of their nodes, the order the user made, so
// that every reader sees the same sections first to last. A region's records (outer
// rings by area, each followed by its holes) go to the file as they are.
TEST(MapRecordSections, PolylineRecordsFollowTheirNodesRegionsKeepTheirRings) {
  struct Case {
    int code;
    int type;
    bool zm;
  } cases[] = {
      {37, cv::kObjPolyline, false}, {38, cv::kObjPolyline, false}, {39, cv::kObjPolyline, false},
      {49, cv::kObjPolyline, false}, {50, cv::kObjPolyline, false}, {51, cv::kObjPolyline, false},
      {64, cv::kObjPolyline, true},  {65, cv::kObjPolyline, true},  {66, cv::kObjPolyline, true},
      {13, cv::kObjRegion, false},   {14, cv::kObjRegion, false},   {46, cv::kObjRegion, false},
      {47, cv::kObjRegion, false},   {61, cv::kObjRegion, true},    {62, cv::kObjRegion, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    TempMap map(("sections" + std::to_string(c.code) + ".map").c_str(), c.zm);
    const IntPoint base{1000000, 2000000};
    const int x = base.x, y = base.y;
    Obj o(c.type);
    int nodes = 0;
    if (c.type == cv::kObjPolyline) {
      // The middle section is clearly the longest, so normalising has to move its record from
      // second place to first.
      SetPoly(o.r, {{{x, y}, {x + 10, y + 10}},
                    {{x + 20, y}, {x + 30, y + 40}, {x + 40, y}},
                    {{x + 50, y}, {x + 51, y + 1}}});
      nodes = 7;
    } else {
      // A small ring, a large ring, and a third that lies inside the large one and becomes its
      // hole. After normalising, the large ring comes first, followed by its hole, then the small
      // ring.
      SetPoly(o.r, {{{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}},
                    {{x + 100, y}, {x + 200, y}, {x + 200, y + 100}, {x + 100, y + 100}},
                    {{x + 120, y + 20}, {x + 140, y + 20}, {x + 140, y + 40}, {x + 120, y + 40}}});
      nodes = 12;
    }
    if (HasFatalFailure()) return;
    if (c.zm) {
      SetZ(o.r, nodes, 100);
      void *m = nullptr;
      ASSERT_EQ(falloc2(static_cast<std::uint32_t>(8 * nodes), &m, nullptr), 1);
      o.r->mBlock = static_cast<double *>(m);
      // The M values fall in steps of a half while Z rises from 100, so mixing up the two arrays
      // cannot go unnoticed.
      for (int i = 0; i < nodes; ++i) o.r->mBlock[i] = -0.5 * i;
      o.r->hasM = 1;
    }
    cv::NormalizeObject(o.r, 1);
    // Taken after normalising, so that the headers are read in their new order.
    const auto *mine = static_cast<const cv::ObjectSection *>(o.r->nodeBlock);
    // The normalisation put the longest section or the largest ring first.
    ASSERT_EQ(mine[0].nodeOffset, 28u * 3 + (c.type == cv::kObjPolyline ? 16u : 32u));

    Obj back(cv::kObjPoint);
    RoundTrip(&map.st, o.r, c.code, base, back.r);
    if (HasFatalFailure()) return;
    const ObjectRecord *b = back.r;
    ASSERT_EQ(b->type, c.type);
    ASSERT_EQ(b->u.poly.sectionCount, 3);
    const auto *read = static_cast<const cv::ObjectSection *>(b->nodeBlock);
    if (c.type == cv::kObjPolyline) {
      const std::int32_t counts[] = {2, 3, 2};
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(read[k].nodeCount, counts[k]) << "section " << k + 1;
        // The k-th section by its nodes is the k-th record, in memory and read back.
        EXPECT_EQ(cv::FindSectionByStorageOrder(k + 1, b), k) << "section " << k + 1;
        // The function takes a section number from 1 and returns a record index from 0. In memory
        // section 2 is record 0 after normalising, while in the object read back it is record 1,
        // so the two are matched through this index and not by position.
        const std::int32_t was = cv::FindSectionByStorageOrder(k + 1, o.r);
        EXPECT_EQ(read[k].nodeOffset, mine[was].nodeOffset) << "section " << k + 1;
        EXPECT_EQ(std::memcmp(&read[k].sectionMbr, &mine[was].sectionMbr, sizeof(IntRect)), 0);
      }
    } else {
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(read[k].nodeCount, mine[k].nodeCount) << "ring " << k + 1;
        EXPECT_EQ(read[k].holeCount, mine[k].holeCount) << "ring " << k + 1;
        EXPECT_EQ(read[k].nodeOffset, mine[k].nodeOffset) << "ring " << k + 1;
      }
      EXPECT_EQ(read[0].holeCount, 1);
    }
    ASSERT_EQ(b->u.poly.dataSize, o.r->u.poly.dataSize);
    EXPECT_EQ(std::memcmp(static_cast<const char *>(b->nodeBlock) + 28 * 3,
                          static_cast<const char *>(o.r->nodeBlock) + 28 * 3, 8u * static_cast<unsigned>(nodes)),
              0);
    if (c.zm) {
      ASSERT_EQ(b->hasZ, 1);
      ASSERT_EQ(b->hasM, 1);
      // Z and M values follow the nodes, not the section headers, so they match index by index
      // even where the headers were reordered.
      for (int i = 0; i < nodes; ++i) {
        EXPECT_EQ(b->zBlock[i], o.r->zBlock[i]) << "node " << i;
        EXPECT_EQ(b->mBlock[i], o.r->mBlock[i]) << "node " << i;
      }
    }
  }
}

// ---- Golden bytes -------------------------------------------------------------------------

std::string Hex(const std::uint8_t *p, int n) {
  static const char *digits = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

TEST(MapRecordGolden, HandCheckedLayouts) {
  TempMap map("golden.map", false);
  const IntPoint base{1000, -2000};
  struct Row {
    int code;
    const char *hex;
  };
  std::uint8_t rec[128];

  // Code 1: cpt (+100, -5) against the leaf base, the symbol's index 1 (first entry).
  Obj p(cv::kObjPoint);
  p.r->rowId = 5;
  p.r->u.point = cv::PointTail{1100, -2005, {}, 0, 0};
  p.r->u.point.symbol.code = 35;
  p.r->u.point.symbol.pointSize = 12;
  p.r->mbr = IntRect{1100, -2005, 1100, -2005};
  EXPECT_EQ(cv::SelectMapRecordCode(&map.st, p.r, &base), 1);
  ASSERT_EQ(cv::WriteMapObject(&map.st, p.r, 1, rec, 0, &base, 1), 1);
  // Numbers are stored low byte first. Row 5 gives 05000000, x is 1100 - 1000 = 100 or 6400, y is
  // -2005 + 2000 = -5 or FBFF, and the last byte is the symbol index.
  EXPECT_EQ(Hex(rec, 10), "010500000064" "00FBFF01");

  // 40000 units away the point needs the full code.
  p.r->u.point.x = 41000;
  p.r->mbr = IntRect{41000, -2005, 41000, -2005};
  EXPECT_EQ(cv::SelectMapRecordCode(&map.st, p.r, &base), 2);
  ASSERT_EQ(cv::WriteMapObject(&map.st, p.r, 2, rec, 0, &base, 1), 1);
  // A difference of 40000 is beyond the 32767 a signed 16-bit field can hold, so code 2 stores the
  // coordinates themselves: 41000 is 0xA028 and -2005 is 0xFFFFF82B. The symbol is the same as
  // before and keeps index 1.
  EXPECT_EQ(Hex(rec, 14), "0205000000" "28A00000" "2BF8FFFF" "01");

  // Code 3, without a map file: inline symbol8 (shape, size, 0, colour MSB first).
  p.r->u.point.symbol.color = 0xFF0000;
  EXPECT_EQ(cv::SelectMapRecordCode(nullptr, p.r, nullptr), 3);
  ASSERT_EQ(cv::WriteMapObject(nullptr, p.r, 3, rec, 0, nullptr, 0), 1);
  EXPECT_EQ(Hex(rec, 21), "0305000000" "28A00000" "2BF8FFFF" "23000C0000FF0000");

  // Code 6, inline line: pen6 of width 1 pixel, pattern 2, red.
  Obj l(cv::kObjLine);
  l.r->rowId = 0x40000001;  // a deleted mark is carried as it is
  l.r->u.line = cv::LineTail{1, 2, 3, 4};
  l.r->pen = cv::PenStyle{1, 2, 0, 0xFF0000};
  ASSERT_EQ(cv::WriteMapObject(nullptr, l.r, 6, rec, 0, nullptr, 0), 1);
  EXPECT_EQ(Hex(rec, 27), "0601000040" "01000000" "02000000" "03000000" "04000000" "010200FF0000");

  // Code 60: flags 0 without a map file, z, m, symbol part of a vector symbol (zeros),
  // symbol8 at 37, name32 at 45 (empty), the point at 77.
  Obj z(cv::kObjPoint);
  z.r->rowId = 2;
  z.r->hasZ = z.r->hasM = 1;
  z.r->u.point = cv::PointTail{-1, 1, {}, 1.0, 2.0};
  z.r->u.point.symbol.code = 35;
  z.r->u.point.symbol.pointSize = 12;
  ASSERT_EQ(cv::WriteMapObject(nullptr, z.r, 60, rec, 0, nullptr, 0), 1);
  // The fields add up to 85 bytes: code and row 5, flags 1, Z and M 16, zeros 15, symbol 8, name
  // 32, point 8. The doubles 1.0 and 2.0 appear as their IEEE bytes, low byte first.
  const std::string want60 = std::string("3C02000000") + "00" + "000000000000F03F" + "0000000000000040" +
                             std::string(30, '0') + "23000C0000000000" + std::string(64, '0') +
                             "FFFFFFFF01000000";
  EXPECT_EQ(Hex(rec, 85), want60);
  Obj back(cv::kObjPoint);
  // This code holds its symbol inline, so the record can be read with no map file and no base.
  ASSERT_EQ(cv::ReadMapObject(nullptr, rec, back.r, nullptr, nullptr, 0), 1);
  EXPECT_EQ(back.r->u.point.x, -1);
  EXPECT_EQ(back.r->u.point.z, 1.0);
  EXPECT_EQ(back.r->u.point.m, 2.0);
  EXPECT_EQ(back.r->u.point.symbol.code, 35);
}

TEST(MapRecordCode, ChoiceFollowsExtentAndZM) {
  TempMap plain("choice.map", false);
  TempMap zm("choicezm.map", true);
  Obj r(cv::kObjRegion);
  // Half of 65534 is 32767, the largest signed 16-bit value, so this width still gets the compact
  // code 13. One unit more, as in the next polygon, needs code 14.
  SetPoly(r.r, {{{0, 0}, {65534, 0}, {65534, 10}, {0, 0}}});
  EXPECT_EQ(cv::SelectMapRecordCode(&plain.st, r.r, nullptr), 13);
  SetPoly(r.r, {{{0, 0}, {65535, 0}, {65535, 10}, {0, 0}}});
  EXPECT_EQ(cv::SelectMapRecordCode(&plain.st, r.r, nullptr), 14);
  SetZ(r.r, 4, 0);
  EXPECT_EQ(cv::SelectMapRecordCode(&plain.st, r.r, nullptr), 14) << "Z is ignored without support";
  EXPECT_EQ(cv::SelectMapRecordCode(&zm.st, r.r, nullptr), 62);

  Obj pl(cv::kObjPolyline);
  SetPoly(pl.r, {{{0, 0}, {5, 5}}});
  EXPECT_EQ(cv::SelectMapRecordCode(&plain.st, pl.r, nullptr), 7);
  SetPoly(pl.r, {{{0, 0}, {5, 5}}, {{9, 9}, {8, 8}}});
  EXPECT_EQ(cv::SelectMapRecordCode(&plain.st, pl.r, nullptr), 37);
  // Without a map file the choice falls on the third code of the group, the inline form, here 39
  // for the family of 37.
  EXPECT_EQ(cv::SelectMapRecordCode(nullptr, pl.r, nullptr), 39);

  Obj pt(cv::kObjPoint);
  pt.r->hasZ = 1;
  pt.r->u.point.symbol.kind = 1;
  EXPECT_EQ(cv::SelectMapRecordCode(nullptr, pt.r, nullptr), 42) << "no Z without a map file";
  IntPoint base{0, 0};
  // Z decides before the symbol kind does: the same font point that got 42 above now gets 58, the
  // compact Z code, as it lies near the base.
  EXPECT_EQ(cv::SelectMapRecordCode(&zm.st, pt.r, &base), 58);
}

TEST(MapRecordCode, LongTextsLoseTheirAngle) {
  TempMap map("text.map", false);
  // The limit lies between the two lengths: a text of 255 characters keeps its angle of 450, one
  // of 300 comes back with 0, and the length itself survives in both cases.
  for (int len : {255, 300}) {
    Obj t(cv::kObjText);
    std::string s(static_cast<std::size_t>(len), 'x');
    ASSERT_EQ(cv::SetTextObjectString(t.r, s.c_str()), 1);
    t.r->u.text.angle = 450;
    t.r->u.text.textBox = IntRect{0, 0, 10, 10};
    std::uint8_t rec[128];
    ASSERT_EQ(cv::WriteMapObject(&map.st, t.r, 17, rec, 0, nullptr, 1), 1);
    Obj back(cv::kObjPoint);
    ASSERT_EQ(cv::ReadMapObject(&map.st, rec, back.r, nullptr, nullptr, 0), 1);
    EXPECT_EQ(back.r->u.text.textLength, len);
    EXPECT_EQ(back.r->u.text.angle, len > 255 ? 0 : 450);
  }
}

TEST(MapRecordData, ChainThatEndsEarlyOrLeavesItsKindIsRefused) {
  TempMap map("chain.map", false);
  cv::MapFileState &st = map.st;
  Obj r(cv::kObjPolyline);
  std::vector<IntPoint> nodes;
  // The x values run to 199000, too wide for the compact form, so the test uses code 8.
  for (int i = 0; i < 200; ++i) nodes.push_back(IntPoint{i * 1000, i * 3});
  SetPoly(r.r, {nodes});
  cv::MapBlockBuffer *coord = nullptr;
  ASSERT_EQ(cv::AllocBlockBuffer(&st, &coord), 1);
  std::uint32_t first = 0, current = 0, data = 0;
  ASSERT_EQ(cv::AllocMapBlock(&st, &first), 1);
  current = first;
  cv::InitBlockBuffer(&st, coord, cv::kMapBlockCoord);
  coord->address = first;
  ASSERT_EQ(cv::WriteObjectData(&st, r.r, 8, coord, &current, &data), 1);
  ASSERT_EQ(cv::WriteMapBlock(&st, coord, current), 1);
  ASSERT_NE(first, current) << "1600 bytes of nodes span several blocks";
  std::uint8_t rec[64];
  ASSERT_EQ(cv::WriteMapObject(&st, r.r, 8, rec, data, nullptr, 1), 1);

  Obj back(cv::kObjPoint);
  std::uint32_t address = 0;
  ASSERT_EQ(cv::ReadMapObject(&st, rec, back.r, &address, nullptr, 0), 1);
  ASSERT_EQ(cv::ReadObjectDataAt(&st, coord, address, back.r, 8), 1);
  ExpectSameNodes(r.r, back.r);

  // The second block of the chain becomes a style block: the read stops with an error.
  std::uint8_t head[2] = {5, 0};
  std::uint8_t link[4];
  // The address of the next block stands in bytes 4 to 7, low byte first. The top byte is widened
  // to unsigned before the shift, since shifting it as an int could reach the sign bit.
  ASSERT_EQ(cv::MapFileRead(&st, first + 4, link, 4), 4);
  const std::uint32_t second = link[0] | (link[1] << 8) | (link[2] << 16) | (static_cast<std::uint32_t>(link[3]) << 24);
  ASSERT_EQ(cv::MapFileWrite(&st, second, head, 2), 2);
  // The bytes were changed directly in the file, so blocks buffered earlier must no longer count
  // as current. Without this step the read below could work from the old contents.
  ++st.generation;
  // Clears earlier messages so that the check below can be met only by this read.
  cv::ClearErrors();
  EXPECT_EQ(cv::ReadObjectDataAt(&st, coord, address, back.r, 8), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgMapBadCoordChain));

  // A chain that loops back on itself ends too.
  std::uint8_t self[4] = {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(first >> 8),
                          static_cast<std::uint8_t>(first >> 16), static_cast<std::uint8_t>(first >> 24)};
  ASSERT_EQ(cv::MapFileWrite(&st, first + 4, self, 4), 4);
  ++st.generation;
  EXPECT_EQ(cv::ReadObjectDataAt(&st, coord, address, back.r, 8), 0);
  cv::FreeBlockBuffer(&coord);
}

TEST(MapRecordData, DeletedMarkKeepsTheRow) {
  EXPECT_EQ(cv::MarkRecordDeleted(5), 0x40000005u);
  // The mark sets bit 30, clears bit 31 and leaves the low 30 bits as the row number, so
  // 0xC0000005, with both high bits set, gives the same result as row 5.
  EXPECT_EQ(cv::MarkRecordDeleted(0xC0000005u), 0x40000005u);
}

}  // namespace map_record_test
}  // namespace
