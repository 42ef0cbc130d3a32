// Single object records with no map file behind them: every object kind written and read
// back with its styles, golden bytes of two layouts, and short or damaged records refused.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "tables/map_file/map_file.h"
#include "foundation/message_ids.h"
#include "map_record_codes.h"
#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "render/style_records.h"

namespace {
namespace map_standalone_test {

using cv::IntPoint;
using cv::IntRect;
using cv::ObjectRecord;

// An object with its own storage, freed at the end of the scope.
struct Obj {
  // Both pointers refer to one object: h is the handle that gets freed, r the record it locks to.
  // Code that passes the object on to another owner must clear h first, as the collection builder
  // does.
  cv::ObjectHandle h = nullptr;
  ObjectRecord *r = nullptr;
  // A failed creation is only recorded here, since ASSERT macros return from the function and
  // can't be used in a constructor.
  explicit Obj(int type) { EXPECT_EQ(cv::NewObject(&h, &r, type, 0), 1); }
  explicit Obj(cv::ObjectHandle handle) : h(handle), r(cv::LockObject(handle)) {}
  ~Obj() { cv::FreeObject(&h); }
  // A copy would hold the same handle, and both destructors would free it.
  Obj(const Obj &) = delete;
  Obj &operator=(const Obj &) = delete;
};

// The values are width, pattern, a 0 and the color. The 0 has no place in the six stored pen
// bytes, which the golden line record below spells out.
cv::PenStyle RedPen() { return cv::PenStyle{3, 5, 0, 0xFF0000}; }
// A width given in points is stored as 10 plus the tenths of a point, so 15 means 5 tenths, while
// the 3 of the red pen is plain pixels.
cv::PenStyle PointPen() { return cv::PenStyle{15, 2, 0, 0x0000FF}; }  // half a point wide
cv::BrushStyle GreenBrush() { return cv::BrushStyle{2, 0x00FF00, 0xFFFFFF, 0}; }

// Builds the data block of a polyline or region: first one 28-byte entry for each section, then
// the nodes of all sections at 8 bytes each. Two sections with 8 nodes in all take 56 + 64 = 120
// bytes, and the node offsets of two 4-node sections are 56 and 88, counted from the block start.
void SetPoly(ObjectRecord *r, const std::vector<std::vector<IntPoint>> &sections, int holes) {
  const int s = static_cast<int>(sections.size());
  int nodes = 0;
  for (auto &sec : sections) nodes += static_cast<int>(sec.size());
  void *block = r->nodeBlock;
  // A failed assertion leaves only this helper, not the test that called it, so the test has to
  // ask for fatal failures after the build.
  ASSERT_EQ(cv::ResizeObjectBlock(static_cast<std::uint32_t>(28 * s + 8 * nodes), &block, nullptr, 0), 1);
  // The resize may hand back another address, so the record has to take the new pointer before the
  // block is used through it.
  r->nodeBlock = block;
  auto *sec = static_cast<cv::ObjectSection *>(block);
  std::uint32_t off = static_cast<std::uint32_t>(28 * s);
  for (int i = 0; i < s; ++i) {
    sec[i].nodeCount = static_cast<std::int32_t>(sections[i].size());
    // Only the first section carries a hole count. The region case passes 1, which makes its
    // second section the hole of the first.
    sec[i].holeCount = i == 0 ? holes : 0;
    sec[i].nodeOffset = off;
    std::memcpy(static_cast<char *>(block) + off, sections[i].data(), 8 * sections[i].size());
    off += static_cast<std::uint32_t>(8 * sections[i].size());
  }
  r->u.poly.sectionCount = s;
  // After the loop the running offset has passed the last node, so it equals the size of the whole
  // block.
  r->u.poly.dataSize = static_cast<std::int32_t>(off);
  // The box must be computed before the centroid, which is derived from it, and after the counts
  // and nodes are in place.
  cv::RecomputeObjectMBR(r);
  // Shifted by 3 and -2 from the middle of the box, so a centroid recomputed as the middle would
  // not pass for the stored one.
  r->u.poly.centroid = IntPoint{(r->mbr.x1 + r->mbr.x2) / 2 + 3, (r->mbr.y1 + r->mbr.y2) / 2 - 2};
}

// Fills a multipoint, whose block holds nodes alone with no section entries: three points take 24
// bytes. At least two points are needed, because the centroid is taken from the second.
void SetMultipoint(ObjectRecord *r, const std::vector<IntPoint> &pts) {
  void *block = r->nodeBlock;
  ASSERT_EQ(cv::ResizeObjectBlock(static_cast<std::uint32_t>(8 * pts.size()), &block, nullptr, 0), 1);
  r->nodeBlock = block;
  std::memcpy(block, pts.data(), 8 * pts.size());
  r->u.multipoint.nodeCount = static_cast<std::int32_t>(pts.size());
  cv::RecomputeObjectMBR(r);
  r->u.multipoint.centroid = pts[1];
}

// Gives the object one Z value per node, 10, 11, 12 and so on. The count n has to match the nodes
// already set: a polyline with sections of 2 and 2 nodes passes 4.
void SetZ(ObjectRecord *r, int n) {
  void *z = nullptr;
  ASSERT_EQ(falloc2(static_cast<std::uint32_t>(8 * n), &z, nullptr), 1);
  r->zBlock = static_cast<double *>(z);
  for (int i = 0; i < n; ++i) r->zBlock[i] = 10.0 + i;
  r->hasZ = 1;
}

// Fills the fields shared by all symbol kinds, then those that only a font symbol (kind 1) or a
// bitmap symbol (kind 2) has. Kind 0 stops at the shared fields.
void SetSymbol(cv::SymbolStyle *s, int kind) {
  s->kind = static_cast<std::uint8_t>(kind);
  // A bitmap symbol is identified by its file name, so its code stays 0.
  s->code = kind == 2 ? 0 : 40;
  s->pointSize = 14;
  s->color = 0x123456;
  if (kind == 1) {
    std::strcpy(s->font.faceName, "Symbolic");
    s->font.style = cv::kFontBold;
    s->rotation = 450;
  }
  if (kind == 2) {
    std::strcpy(s->bitmapName, "pin.bmp");
    s->bitmapFlags = 1 | 8;
  }
}

// Far from the origin, so full 32-bit coordinates are needed to keep them.
constexpr int kX = 3000000, kY = -2000000;

// One row of the round-trip test. The build function gets a new object of the given type and fills
// it in; the lambdas capture nothing, which lets them convert to a plain function pointer.
struct Case {
  const char *name;
  int type;
  int code;  // the inline code the object must take
  void (*build)(ObjectRecord *r);
};

// Lets the test framework print a case by its name instead of dumping the bytes of the struct.
void PrintTo(const Case &k, std::ostream *os) { *os << k.name; }

// A point has a box of zero size, with both corners on the point itself.
void BuildPoint(ObjectRecord *r, int kind) {
  r->u.point.x = kX;
  r->u.point.y = kY;
  SetSymbol(&r->u.point.symbol, kind);
  r->mbr = IntRect{kX, kY, kX, kY};
}

// The names serve twice: as test names, so they must be unique and made of letters, digits and
// underscores, and as keys for CaseNamed in the damage tests. The first entry is also what
// CaseNamed falls back to.
const Case kCases[] = {
    {"Point", cv::kObjPoint, 3, [](ObjectRecord *r) { BuildPoint(r, 0); }},
    {"FontPoint", cv::kObjPoint, 42, [](ObjectRecord *r) { BuildPoint(r, 1); }},
    {"BitmapPoint", cv::kObjPoint, 45, [](ObjectRecord *r) { BuildPoint(r, 2); }},
    {"PointWithZM", cv::kObjPoint, 3,  // Z and M have no place without a file
     [](ObjectRecord *r) {
       BuildPoint(r, 0);
       r->hasZ = r->hasM = 1;
       r->u.point.z = 5;
       r->u.point.m = 6;
     }},
    {"Line", cv::kObjLine, 6,
     [](ObjectRecord *r) {
       r->u.line = cv::LineTail{kX - 100, kY + 50, kX + 120000, kY - 80};
       // The line runs downwards, from kY + 50 to kY - 80, so the box has to swap the y values to
       // keep y1 the smaller one.
       r->mbr = IntRect{kX - 100, kY - 80, kX + 120000, kY + 50};
       r->pen = RedPen();
     }},
    {"Polyline", cv::kObjPolyline, 9,
     [](ObjectRecord *r) {
       SetPoly(r, {{{kX, kY}, {kX + 10, kY + 20}, {kX + 90000, kY - 5}}}, 0);
       r->pen = PointPen();
     }},
    {"SmoothedPolylineOfSections", cv::kObjPolyline, 39,
     [](ObjectRecord *r) {
       // Two sections of 2 and 3 nodes make a block of 56 + 40 = 96 bytes.
       SetPoly(r, {{{kX, kY}, {kX + 10, kY + 20}}, {{kX - 40, kY - 40}, {kX - 30, kY + 5}, {kX - 20, kY}}}, 0);
       // Bit 0 is the smoothing flag, the one bit of polyFlags that ExpectSamePoly compares.
       r->u.poly.polyFlags = 1;
       r->pen = RedPen();
     }},
    {"PolylineWithZ", cv::kObjPolyline, 39,  // Z ignored: still the plain family
     [](ObjectRecord *r) {
       SetPoly(r, {{{kX, kY}, {kX + 10, kY + 20}}, {{kX - 40, kY - 40}, {kX - 30, kY + 5}}}, 0);
       // The four values match the 2 + 2 nodes above.
       SetZ(r, 4);
       r->pen = RedPen();
     }},
    {"RegionWithHole", cv::kObjRegion, 15,
     [](ObjectRecord *r) {
       // Two closed rings of four nodes, the last equal to the first; the final argument declares
       // the second ring a hole.
       SetPoly(r, {{{kX, kY}, {kX + 100, kY}, {kX + 100, kY + 100}, {kX, kY}},
                   {{kX + 10, kY + 10}, {kX + 20, kY + 10}, {kX + 20, kY + 20}, {kX + 10, kY + 10}}},
               1);
       r->pen = RedPen();
       r->brush = GreenBrush();
     }},
    {"Arc", cv::kObjArc, 12,
     [](ObjectRecord *r) {
       r->u.arc.ellipseRect = IntRect{kX - 200, kY - 100, kX + 200, kY + 100};
       // Angles are in tenths of a degree, so the arc runs from 30 to 150 degrees.
       r->u.arc.startAngle = 300;
       r->u.arc.endAngle = 1500;
       r->mbr = IntRect{kX - 50, kY - 100, kX + 200, kY};
       r->pen = RedPen();
     }},
    {"Ellipse", cv::kObjEllipse, 27,
     [](ObjectRecord *r) {
       r->mbr = IntRect{kX - 300, kY - 200, kX + 300, kY + 200};
       r->pen = PointPen();
       r->brush = GreenBrush();
     }},
    {"Rect", cv::kObjRect, 21,
     [](ObjectRecord *r) {
       r->mbr = IntRect{kX - 300, kY - 200, kX + 300, kY + 200};
       r->pen = RedPen();
       // A transparent brush with three different bytes in each color, so swapped color bytes or
       // swapped colors would show.
       r->brush = cv::BrushStyle{5, 0xABCDEF, 0x010203, 1};
     }},
    {"RoundRect", cv::kObjRoundrect, 24,
     [](ObjectRecord *r) {
       r->mbr = IntRect{kX - 300, kY - 200, kX + 300, kY + 200};
       // 70000 doesn't fit in 16 bits, so it comes back whole only if the corner size is stored at
       // full width.
       r->u.roundrect = cv::RoundrectTail{70000, 30};
       r->pen = RedPen();
       r->brush = GreenBrush();
     }},
    {"Text", cv::kObjText, 18,
     [](ObjectRecord *r) {
       // The byte 0xE9 is outside ASCII and must come back unchanged. The space after it also ends
       // the hex escape, which would otherwise swallow any hex digit that followed.
       ASSERT_EQ(cv::SetTextObjectString(r, "Caf\xe9 au lait"), 1);
       r->u.text.textBox = IntRect{kX, kY, kX + 500, kY + 80};
       r->u.text.angle = 450;
       r->u.text.textHeight = 80;
       r->u.text.textFlags = 0x22;  // a justification and a label line
       r->u.text.labelEnd = IntPoint{kX + 600, kY + 90};
       std::strcpy(r->u.text.font.faceName, "Arial");
       r->u.text.font.style = cv::kFontBold;
       r->u.text.font.foreColor = 0x0000FF;
       r->u.text.font.backColor = 0xFFFF00;
       r->mbr = IntRect{kX, kY, kX + 600, kY + 90};
       r->pen = RedPen();
     }},
    {"Multipoint", cv::kObjMultipoint, 54,
     [](ObjectRecord *r) {
       SetMultipoint(r, {{kX, kY}, {kX + 5, kY + 6}, {kX - 70000, kY - 8}});
       SetSymbol(&r->u.multipoint.symbol, 1);
     }},
    {"Collection", cv::kObjCollection, 57,
     [](ObjectRecord *r) {
       // The parts are built as objects of their own first, so they are freed if nothing takes
       // them over.
       Obj reg(cv::kObjRegion), pl(cv::kObjPolyline), mp(cv::kObjMultipoint);
       SetPoly(reg.r, {{{kX, kY}, {kX + 50, kY}, {kX + 50, kY + 50}, {kX, kY}}}, 0);
       reg.r->pen = RedPen();
       reg.r->brush = GreenBrush();
       SetPoly(pl.r, {{{kX - 60, kY - 60}, {kX - 50, kY - 40}}, {{kX, kY}, {kX + 1, kY + 1}}}, 0);
       pl.r->pen = PointPen();
       SetZ(pl.r, 4);  // part Z values are not stored
       SetMultipoint(mp.r, {{kX + 1, kY + 2}, {kX + 3, kY + 4}});
       SetSymbol(&mp.r->u.multipoint.symbol, 2);
       r->partHandles[cv::kPartRegion] = reg.h;
       r->partHandles[cv::kPartPolyline] = pl.h;
       r->partHandles[cv::kPartMultipoint] = mp.h;
       // The collection owns the parts from here on. With the handles cleared, the destructors at
       // the end of this lambda do not free them a second time.
       reg.h = pl.h = mp.h = nullptr;
       // The collection names its parts twice, in partHandles and in its own tail, and both must
       // point to the same objects.
       r->u.collection.regionPart = r->partHandles[cv::kPartRegion];
       r->u.collection.polylinePart = r->partHandles[cv::kPartPolyline];
       r->u.collection.multipointPart = r->partHandles[cv::kPartMultipoint];
       // The box spans all parts: the polyline reaches down to -60, the region up to +50, and the
       // points at +1 to +4 lie between.
       r->mbr = IntRect{kX - 60, kY - 60, kX + 50, kY + 50};
     }},
};

void ExpectSameRect(const IntRect &a, const IntRect &b) {
  EXPECT_EQ(a.x1, b.x1);
  EXPECT_EQ(a.y1, b.y1);
  EXPECT_EQ(a.x2, b.x2);
  EXPECT_EQ(a.y2, b.y2);
}
// Compares the three values that the stored pen carries; the remaining field is left out.
void ExpectSamePen(const cv::PenStyle &a, const cv::PenStyle &b) {
  EXPECT_EQ(a.lineWidth, b.lineWidth);
  EXPECT_EQ(a.pattern, b.pattern);
  EXPECT_EQ(a.color, b.color);
}
void ExpectSameBrush(const cv::BrushStyle &a, const cv::BrushStyle &b) {
  EXPECT_EQ(a.pattern, b.pattern);
  EXPECT_EQ(a.foreColor, b.foreColor);
  EXPECT_EQ(a.backColor, b.backColor);
  EXPECT_EQ(a.transparent, b.transparent);
}
void ExpectSameSymbol(const cv::SymbolStyle &a, const cv::SymbolStyle &b) {
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.code, b.code);
  EXPECT_EQ(a.pointSize, b.pointSize);
  EXPECT_EQ(a.color, b.color);
  // Font and bitmap fields have a meaning only for their own kind, so they are compared only
  // there. The kind itself was already compared above.
  if (a.kind == cv::kSymbolFont) {
    EXPECT_STREQ(a.font.faceName, b.font.faceName);
    EXPECT_EQ(a.font.style, b.font.style);
    EXPECT_EQ(a.rotation, b.rotation);
  }
  if (a.kind == cv::kSymbolBitmap) {
    EXPECT_STREQ(a.bitmapName, b.bitmapName);
    EXPECT_EQ(a.bitmapFlags, b.bitmapFlags);
  }
}
// What the record says of the coordinate data must match the data the caller carries.
// Collection parts keep their centroids with their coordinate data, not in the record.
void ExpectSamePoly(const ObjectRecord *a, const ObjectRecord *b, bool centroid = true) {
  EXPECT_EQ(a->u.poly.sectionCount, b->u.poly.sectionCount);
  EXPECT_EQ(a->u.poly.dataSize, b->u.poly.dataSize);
  if (centroid) {
    EXPECT_EQ(a->u.poly.centroid.x, b->u.poly.centroid.x);
    EXPECT_EQ(a->u.poly.centroid.y, b->u.poly.centroid.y);
  }
  // Only the smoothing bit is compared, so other flag bits may differ between source and result.
  EXPECT_EQ(a->u.poly.polyFlags & 1, b->u.poly.polyFlags & 1);
  // The block of the object read came from the duplicate and not from the record, so this shows
  // that the read left section entries and nodes as they were.
  EXPECT_EQ(std::memcmp(a->nodeBlock, b->nodeBlock, static_cast<std::size_t>(a->u.poly.dataSize)), 0);
}

class MapStandaloneRecord : public ::testing::TestWithParam<Case> {};

// Each case is written through both writers, which must agree byte for byte, and then read back
// over an object that already holds its coordinate data. What the record carries has to come from
// the record, so those fields are spoiled before the read.
TEST_P(MapStandaloneRecord, WritesInlineAndReadsBack) {
  const Case &k = GetParam();
  Obj src(k.type);
  k.build(src.r);
  // Assertions inside the build functions return only from those functions; without this check the
  // test would go on with a half-built object.
  if (HasFatalFailure()) return;
  const ObjectRecord *r = src.r;
  // 4242 is 0x1092, so the row field begins with the bytes 0x92 and 0x10. Both being nonzero lets
  // the check further down catch a swapped order.
  src.r->rowId = 4242;

  std::uint8_t record[160];
  // The fill makes a write past the reported size visible. The buffer must stay longer than the
  // longest record, because record[size] is read below.
  std::memset(record, 0xCC, sizeof record);
  int size = 0;
  ASSERT_EQ(cv::WriteStandaloneMapObject(r, record, sizeof record, &size), 1);
  EXPECT_EQ(record[0], k.code);
  // The size is asked for in three ways, from the writer, from the code and from the object, and
  // all must agree. The null argument stands for the absence of a map file.
  EXPECT_EQ(size, cv::MapRecordSize(nullptr, k.code));
  EXPECT_EQ(size, cv::StandaloneMapRecordSize(r));
  EXPECT_EQ(record[size], 0xCC) << "the record stays inside its size";
  EXPECT_EQ(record[1] | record[2] << 8, 4242);

  // The styles layer's in-memory form is the same record.
  std::uint8_t again[160];
  // A different fill from the first buffer: a byte that the writers skipped would be 0xCC in one
  // and 0x55 in the other, and the comparison would fail.
  std::memset(again, 0x55, sizeof again);
  int againSize = 0;
  ASSERT_EQ(cv::WriteObjectToMapRecord(r, again, sizeof again, &againSize), 1);
  ASSERT_EQ(againSize, size);
  EXPECT_EQ(std::memcmp(record, again, static_cast<std::size_t>(size)), 0);

  // As a paste does it: the coordinate data arrives in the object's own blocks (here a
  // copy of the source with its record fields scrambled), then the record is read over it.
  Obj back(cv::DuplicateObject(r));
  ASSERT_NE(back.r, nullptr);
  ObjectRecord *b = back.r;
  // Fields the reader forgets to set now hold 0x5A bytes instead of the right values copied from
  // the source.
  std::memset(&b->u, 0x5A, sizeof b->u);
  // The scrambling also hit this pointer, and a garbage address must not be left where code may
  // follow or free it.
  if (k.type == cv::kObjText) b->u.text.curvedPath = nullptr;
  b->pen = cv::PenStyle{};
  b->brush = cv::BrushStyle{};
  b->mbr = IntRect{};
  // The part pointers in the tail were scrambled too, while partHandles lies outside it and still
  // has the duplicated parts, so the tail is restored from there.
  if (k.type == cv::kObjCollection) {
    b->u.collection.regionPart = b->partHandles[cv::kPartRegion];
    b->u.collection.polylinePart = b->partHandles[cv::kPartPolyline];
    b->u.collection.multipointPart = b->partHandles[cv::kPartMultipoint];
  }
  ASSERT_EQ(cv::ReadStandaloneMapObject(record, size, b), 1);
  // Starts from an empty object with no coordinate data, so only the success of the read and the
  // resulting type can be checked.
  Obj viaStyles(k.type);
  ASSERT_EQ(cv::ReadObjectFromMapRecord(again, againSize, viaStyles.r), 1);
  EXPECT_EQ(viaStyles.r->type, k.type);

  EXPECT_EQ(b->type, k.type);
  EXPECT_EQ(b->rowId, 4242u);
  EXPECT_EQ(b->hasZ, 0) << "Z values are not kept without a map file";
  EXPECT_EQ(b->hasM, 0);
  ExpectSameRect(b->mbr, r->mbr);
  switch (k.type) {
    case cv::kObjPoint:
      EXPECT_EQ(b->u.point.x, r->u.point.x);
      EXPECT_EQ(b->u.point.y, r->u.point.y);
      ExpectSameSymbol(b->u.point.symbol, r->u.point.symbol);
      break;
    case cv::kObjLine:
      // All four coordinates are compared at once as raw bytes.
      EXPECT_EQ(std::memcmp(&b->u.line, &r->u.line, sizeof r->u.line), 0);
      ExpectSamePen(b->pen, r->pen);
      break;
    case cv::kObjPolyline:
      ExpectSamePoly(b, r);
      ExpectSamePen(b->pen, r->pen);
      break;
    case cv::kObjRegion:
      ExpectSamePoly(b, r);
      // Hole counts live in the section entries of the data block, and the read must keep them.
      EXPECT_EQ(static_cast<const cv::ObjectSection *>(b->nodeBlock)[0].holeCount, 1);
      ExpectSamePen(b->pen, r->pen);
      ExpectSameBrush(b->brush, r->brush);
      break;
    case cv::kObjArc:
      ExpectSameRect(b->u.arc.ellipseRect, r->u.arc.ellipseRect);
      EXPECT_EQ(b->u.arc.startAngle, r->u.arc.startAngle);
      EXPECT_EQ(b->u.arc.endAngle, r->u.arc.endAngle);
      ExpectSamePen(b->pen, r->pen);
      break;
    case cv::kObjRoundrect:
      EXPECT_EQ(b->u.roundrect.cornerWidth, 70000);
      EXPECT_EQ(b->u.roundrect.cornerHeight, 30);
      // A rounded rectangle also has the pen and brush checked below for rectangles and ellipses.
      [[fallthrough]];
    case cv::kObjRect:
    case cv::kObjEllipse:
      ExpectSamePen(b->pen, r->pen);
      ExpectSameBrush(b->brush, r->brush);
      break;
    case cv::kObjText: {
      const cv::TextTail &t = b->u.text;
      EXPECT_EQ(t.textLength, r->u.text.textLength);
      EXPECT_STREQ(cv::GetTextObjectString(b), "Caf\xe9 au lait");
      EXPECT_EQ(t.angle, 450);
      EXPECT_EQ(t.textHeight, 80);
      EXPECT_EQ(t.textFlags, 0x22u);
      EXPECT_EQ(t.labelEnd.x, kX + 600);
      EXPECT_EQ(t.labelEnd.y, kY + 90);
      ExpectSameRect(t.textBox, r->u.text.textBox);
      EXPECT_STREQ(t.font.faceName, "Arial");
      EXPECT_EQ(t.font.style, static_cast<std::uint32_t>(cv::kFontBold));
      EXPECT_EQ(t.font.foreColor, 0x0000FFu);
      EXPECT_EQ(t.font.backColor, 0xFFFF00u);
      ExpectSamePen(b->pen, r->pen);
      break;
    }
    case cv::kObjMultipoint:
      EXPECT_EQ(b->u.multipoint.nodeCount, 3);
      EXPECT_EQ(b->u.multipoint.centroid.x, r->u.multipoint.centroid.x);
      EXPECT_EQ(b->u.multipoint.centroid.y, r->u.multipoint.centroid.y);
      ExpectSameSymbol(b->u.multipoint.symbol, r->u.multipoint.symbol);
      break;
    case cv::kObjCollection: {
      const ObjectRecord *rr = r->partHandles[cv::kPartRegion], *br = b->partHandles[cv::kPartRegion];
      const ObjectRecord *rp = r->partHandles[cv::kPartPolyline], *bp = b->partHandles[cv::kPartPolyline];
      const ObjectRecord *rm = r->partHandles[cv::kPartMultipoint], *bm = b->partHandles[cv::kPartMultipoint];
      // Fatal, because the checks below go through these pointers.
      ASSERT_TRUE(br && bp && bm);
      EXPECT_EQ(b->u.collection.regionPart, br);
      // The false skips the centroid, which the collection record does not hold for its parts.
      ExpectSamePoly(br, rr, false);
      ExpectSamePoly(bp, rp, false);
      ExpectSamePen(br->pen, rr->pen);
      ExpectSameBrush(br->brush, rr->brush);
      ExpectSamePen(bp->pen, rp->pen);
      EXPECT_EQ(bm->u.multipoint.nodeCount, 2);
      ExpectSameSymbol(bm->u.multipoint.symbol, rm->u.multipoint.symbol);
      break;
    }
    default:
      // A kind added to kCases without checks of its own fails here instead of passing unnoticed.
      FAIL() << k.name;
  }
}

// Makes one test for each row of kCases, named after the row.
INSTANTIATE_TEST_SUITE_P(EveryKind, MapStandaloneRecord, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// Hand-checked bytes: full coordinates, pen6 (pixel and point widths) and brush8.
TEST(MapStandaloneBytes, LineAndRectMatchTheLayout) {
  Obj line(cv::kObjLine);
  line.r->rowId = 77;
  // The end point tests byte order and sign: -3 becomes FD FF FF FF, and 0x01020304 becomes 4, 3,
  // 2, 1.
  line.r->u.line = cv::LineTail{1, 2, -3, 0x01020304};
  // The record has no bytes for this box: 5 for code and row, 16 for the two end points and 6 for
  // the pen make 27.
  line.r->mbr = IntRect{-3, 2, 1, 0x01020304};
  line.r->pen = RedPen();
  const std::vector<std::uint8_t> lineBytes = {
      6,    0x4D, 0,    0,    0,                          // code, row
      1,    0,    0,    0,    2,    0,    0,    0,        // start
      0xFD, 0xFF, 0xFF, 0xFF, 4,    3,    2,    1,        // end
      3,    5,    0,    0xFF, 0,    0};                   // 3 pixels, pattern 5, red
  Obj rect(cv::kObjRect);
  rect.r->rowId = 1;
  // 16 + 16 bits can't hold these corners; the largest 32-bit value is there to show that nothing
  // is clipped.
  rect.r->mbr = IntRect{-1, 16, 256, 0x7FFFFFFF};
  rect.r->pen = PointPen();
  rect.r->brush = cv::BrushStyle{5, 0xABCDEF, 0x010203, 1};
  // 5 bytes of code and row, 16 of box, 6 of pen and 8 of brush make 35. Coordinates are stored
  // low byte first, but colors as red, green, blue.
  const std::vector<std::uint8_t> rectBytes = {
      21,   1,    0,    0,    0,
      0xFF, 0xFF, 0xFF, 0xFF, 16,   0,    0,    0,    0,    1,    0,    0,    0xFF, 0xFF, 0xFF, 0x7F,
      1,    2,    5,    0,    0,    0xFF,              // 15 = 5 tenths of a point, solid, blue
      5,    1,    0xAB, 0xCD, 0xEF, 1,    2,    3};    // pattern, transparent, fore, back
  const struct {
    const ObjectRecord *object;
    const std::vector<std::uint8_t> *bytes;
  } golden[] = {{line.r, &lineBytes}, {rect.r, &rectBytes}};
  for (const auto &g : golden) {
    std::uint8_t record[64];
    int size = 0;
    ASSERT_EQ(cv::WriteStandaloneMapObject(g.object, record, sizeof record, &size), 1);
    // Fatal, since the next line copies size bytes out of the record.
    ASSERT_EQ(size, static_cast<int>(g.bytes->size()));
    EXPECT_EQ(std::vector<std::uint8_t>(record, record + size), *g.bytes);
  }
}

// Returns the text of the posted error. The buffer starts zeroed, so it reads as an empty string
// if nothing is put into it.
std::string PostedText() {
  char text[512] = {};
  cv::FetchErrorText(1, text, sizeof text);
  return text;
}

// A record built by the writer, then damaged.
std::vector<std::uint8_t> RecordOf(const Case &k) {
  Obj o(k.type);
  k.build(o.r);
  std::vector<std::uint8_t> bytes(160);
  int size = 0;
  EXPECT_EQ(cv::WriteStandaloneMapObject(o.r, bytes.data(), static_cast<int>(bytes.size()), &size), 1);
  // Cut to the size the writer reported, so the length of the vector is exactly the length of a
  // valid record.
  bytes.resize(static_cast<std::size_t>(size));
  return bytes;
}

// Looks up a case by exact name. An unknown name quietly gives the first case, the point, so names
// used in the damage table must match those in kCases.
const Case &CaseNamed(const char *name) {
  for (const Case &k : kCases)
    if (std::strcmp(k.name, name) == 0) return k;
  return kCases[0];
}

// Overwrites four bytes, low byte first: 0x3FFFFFF8 at 9 puts F8 FF FF 3F into bytes 9 to 12. The
// vector must already reach that far.
void PutU32(std::vector<std::uint8_t> &b, int at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Every row starts from a valid record and spoils one thing. The reader has to refuse it, post the
// error, and change neither the target object nor the input bytes.
TEST(MapStandaloneDamage, ShortOrDamagedRecordsAreRefused) {
  const struct {
    const char *what;
    const char *kind;
    void (*damage)(std::vector<std::uint8_t> &b);
    // Taken off the length passed to the reader, while the bytes themselves stay in the vector.
    int trim;  // bytes cut from the end
  } cases[] = {
      {"empty", "Point", [](std::vector<std::uint8_t> &b) { b.clear(); }, 0},
      {"one byte short", "Text", [](std::vector<std::uint8_t> &) {}, 1},
      {"row field cut", "Point", [](std::vector<std::uint8_t> &b) { b.resize(3); }, 0},
      {"code 0", "Rect", [](std::vector<std::uint8_t> &b) { b[0] = 0; }, 0},
      {"code 73", "Rect", [](std::vector<std::uint8_t> &b) { b[0] = 73; }, 0},
      {"compressed code needs a leaf", "Rect", [](std::vector<std::uint8_t> &b) { b[0] = 19; }, 0},
      {"indexed styles need a file", "Rect", [](std::vector<std::uint8_t> &b) { b[0] = 20; }, 0},
      {"region without sections", "RegionWithHole", [](std::vector<std::uint8_t> &b) { b[13] = b[14] = 0; }, 0},
      {"region size not whole nodes", "RegionWithHole", [](std::vector<std::uint8_t> &b) { b[9] ^= 3; }, 0},
      {"polyline of one section, size not whole nodes", "Polyline", [](std::vector<std::uint8_t> &b) { b[9] ^= 4; }, 0},
      {"multipoint count beyond any object", "Multipoint",
       [](std::vector<std::uint8_t> &b) { PutU32(b, 9, 0x7FFFFFFF); }, 0},
      // The oldest codes store 4 bytes a section less than the object keeps: a size word
      // just under the limit with its sections added is past any object's data block.
      {"region of sections and nodes past any object", "RegionWithHole",
       [](std::vector<std::uint8_t> &b) { PutU32(b, 9, 0x3FFFFFF8); }, 0},
      {"polyline of sections and nodes past any object", "SmoothedPolylineOfSections",
       [](std::vector<std::uint8_t> &b) { PutU32(b, 9, 0x3FFFFFF8 | 0x80000000u); }, 0},
      {"collection part without sections but with bytes", "Collection",
       [](std::vector<std::uint8_t> &b) { b[21] = b[22] = 0; }, 0},
      // Each part alone could be an object; together they would need 2^31 bytes.
      {"collection parts adding up past any object", "Collection",
       [](std::vector<std::uint8_t> &b) {
         // 0x3FFFFFE4 is 2^30 - 28, and 28 is the size of one section entry. With one section
         // each, the two parts come to 2^31, one more than a signed 32-bit integer can hold.
         PutU32(b, 13, 0x3FFFFFE4);
         PutU32(b, 17, 0x3FFFFFE4);
         // Both section counts become 1, each stored as two bytes, low byte first.
         b[21] = 1, b[22] = 0, b[23] = 1, b[24] = 0;
       }, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = RecordOf(CaseNamed(c.kind));
    c.damage(bytes);
    const int length = static_cast<int>(bytes.size()) - c.trim;
    // Kept to show at the end that the reader did not write into its input.
    std::vector<std::uint8_t> copy = bytes;
    Obj target(cv::kObjPoint);
    // A marker value: a reader that changed the object before finding the damage would overwrite
    // it.
    target.r->u.point.x = 99;
    // Errors left by an earlier row would otherwise satisfy the checks below.
    cv::ClearErrors();
    // An empty vector may return any pointer from data(), so the empty row passes a definite null
    // with length 0.
    EXPECT_EQ(cv::ReadStandaloneMapObject(bytes.empty() ? nullptr : bytes.data(), length, target.r), 0);
    EXPECT_EQ(cv::HasError(cv::kMsgMapBadRecord), 1);
    EXPECT_NE(PostedText().find("damaged object record"), std::string::npos) << PostedText();
    EXPECT_EQ(target.r->type, cv::kObjPoint) << "a refused record leaves the object alone";
    EXPECT_EQ(target.r->u.point.x, 99);
    EXPECT_EQ(bytes, copy);
  }
  cv::ClearErrors();
}

// Arc angles as other programs may have stored them: the object read has its start
// within one turn and its end past it, at most one turn on, and what it writes reads
// back as the same bytes, so that saving again does not move the arc.
TEST(MapStandaloneRecord, ArcAnglesSettleOnTheFirstRead) {
  // A turn is 3600 tenths of a degree. Whole turns are added or removed until the start lies in 0
  // to 3599, then the end is placed after it: 31290 - 8 * 3600 = 2490, and 16384 - 4 * 3600 =
  // 1984, which is before the start and so becomes 5584. Equal angles give a full turn, as 1200
  // and 4800.
  const struct {
    std::int16_t start, end;         // as stored
    std::int16_t wantStart, wantEnd;  // as read
  } cases[] = {
      {300, 1500, 300, 1500},
      {3000, 100, 3000, 3700},  // the end comes round past the start
      {-900, 900, 2700, 4500},
      {1200, 1200, 1200, 4800},
      {31290, 16384, 2490, 5584},
      {32767, -32768, 367, 3232},
      {-32768, -32768, 3232, 6832},
      // Many turns apart: the same arc as a start and an end within one turn.
      {-32768, 32767, 3232, 367 + 3600},
      {-32000, 31000, 400, 2200},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.end));
    std::vector<std::uint8_t> bytes = RecordOf(CaseNamed("Arc"));
    // The angles follow the code and row, two bytes each, low byte first. A start of -900 is
    // 0xFC7C and is stored as 7C FC.
    bytes[5] = static_cast<std::uint8_t>(c.start), bytes[6] = static_cast<std::uint8_t>(c.start >> 8);
    bytes[7] = static_cast<std::uint8_t>(c.end), bytes[8] = static_cast<std::uint8_t>(c.end >> 8);
    // The first pass reads the stored angles, the second reads what the first one wrote. Only
    // these two outputs have to be equal; the original bytes may differ from them.
    std::vector<std::uint8_t> written[2];
    const std::vector<std::uint8_t> *from = &bytes;
    for (auto &out : written) {
      // Starts as a point, so the read also has to turn it into an arc.
      Obj arc(cv::kObjPoint);
      ASSERT_EQ(cv::ReadStandaloneMapObject(from->data(), static_cast<int>(from->size()), arc.r), 1);
      EXPECT_EQ(arc.r->u.arc.startAngle, c.wantStart);
      EXPECT_EQ(arc.r->u.arc.endAngle, c.wantEnd);
      out.resize(bytes.size());
      int size = 0;
      ASSERT_EQ(cv::WriteStandaloneMapObject(arc.r, out.data(), static_cast<int>(out.size()), &size), 1);
      ASSERT_EQ(size, static_cast<int>(bytes.size()));
      // The output lives in the array outside the loop, so the pointer stays valid for the next
      // pass.
      from = &out;
    }
    EXPECT_EQ(written[1], written[0]);
  }
}

TEST(MapStandaloneDamage, WriterRefusesWhatItCannotHold) {
  Obj text(cv::kObjText);
  CaseNamed("Text").build(text.r);
  std::uint8_t record[160];
  std::memset(record, 0xCC, sizeof record);
  // Starts at -1 so that the 0 expected below must have been set by the writer.
  int size = -1;
  EXPECT_EQ(cv::WriteStandaloneMapObject(text.r, record, 88, &size), 0) << "89 bytes needed";
  EXPECT_EQ(size, 0);
  EXPECT_EQ(record[0], 0xCC) << "nothing written into a buffer too small";
  EXPECT_EQ(cv::HasError(cv::kMsgMapBadRecord), 1);
  // The same message is expected again from the second refusal, so the first must be cleared.
  cv::ClearErrors();
  Obj none(cv::kObjPoint);
  none.r->type = cv::kObjNone;  // a type without a record code
  EXPECT_EQ(cv::WriteObjectToMapRecord(none.r, record, sizeof record, &size), 0);
  // An object without a record code has size 0, which no real record has.
  EXPECT_EQ(cv::StandaloneMapRecordSize(none.r), 0);
  EXPECT_EQ(cv::HasError(cv::kMsgMapBadRecord), 1);
  cv::ClearErrors();
}

}  // namespace map_standalone_test
}  // namespace
