// The clipboard's object form: every kind of object written as a "CVma" record with its
// coordinate data and read back whole, rows without object (and collections, which have no
// record form here) kept as empty places, damaged blocks refused without keeping anything,
// and the "CVcs" block of the objects' system read back or refused by its version.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "byte_order.h"
#include "windows/clipboard_copy.h"
#include "foundation/error_stack.h"
#include "windows/layout/layout_window.h"
#include "object_handle.h"
#include "objects/object_record.h"

namespace {
namespace clipboard_objects_test {

using cv::IntPoint;
using cv::IntRect;
using cv::ObjectRecord;

// Owns one object handle for the length of a test. Copying is deleted because two copies would
// free the same handle. The constructor checks with EXPECT, since ASSERT returns from its function
// and cannot be used in a constructor.
struct Obj {
  cv::ObjectHandle h = nullptr;
  ObjectRecord *r = nullptr;
  explicit Obj(int type) { EXPECT_EQ(cv::NewObject(&h, &r, type, 0), 1); }
  ~Obj() {
    if (h) cv::FreeObject(&h);
  }
  Obj(const Obj &) = delete;
  Obj &operator=(const Obj &) = delete;
};

// Builds the node block of a polyline or region: first one 28-byte section record per section,
// then the 8-byte points of all sections in order. Sections of 3 and 2 points take 2 * 28 + 5 * 8
// = 96 bytes, with their points at offsets 56 and 80. An ASSERT failing here leaves this function
// alone, not the test that called it.
void SetSections(ObjectRecord *r, const std::vector<std::vector<IntPoint>> &sections, int holes) {
  int nodes = 0;
  for (const auto &s : sections) nodes += static_cast<int>(s.size());
  const int count = static_cast<int>(sections.size());
  void *block = r->nodeBlock;
  ASSERT_EQ(cv::ResizeObjectBlock(static_cast<std::uint32_t>(28 * count + 8 * nodes), &block, nullptr, 0), 1);
  // Stored back at once, because the resize may have put another address in the local pointer.
  r->nodeBlock = block;
  auto *sec = static_cast<cv::ObjectSection *>(block);
  // Offsets count from the start of the block, so the first points follow the last section record.
  std::uint32_t off = static_cast<std::uint32_t>(28 * count);
  for (int i = 0; i < count; ++i) {
    sec[i] = cv::ObjectSection{};
    sec[i].nodeCount = static_cast<std::int32_t>(sections[i].size());
    // The hole count goes on the first section, the outer ring; the sections after it carry 0.
    sec[i].holeCount = i == 0 ? holes : 0;
    sec[i].nodeOffset = off;
    std::memcpy(static_cast<char *>(block) + off, sections[i].data(), 8 * sections[i].size());
    off += static_cast<std::uint32_t>(8 * sections[i].size());
  }
  r->u.poly.sectionCount = count;
  // After the loop the running offset equals the size of the whole block.
  r->u.poly.dataSize = static_cast<std::int32_t>(off);
  // Needs the section records and counts above, so it comes last. The comparison after reading
  // back checks this rectangle too.
  cv::RecomputeObjectMBR(r);
}

// The builder is a plain function pointer, which works because the lambdas below capture nothing.
// It returns void so that ASSERT can be used inside it.
struct Kind {
  const char *name;
  int type;
  void (*build)(ObjectRecord *r);
};

const Kind kKinds[] = {
    {"rect", cv::kObjRect, [](ObjectRecord *r) { r->mbr = IntRect{1440, 2880, 4320, 5760}; }},
    {"rounded rect", cv::kObjRoundrect,
     [](ObjectRecord *r) {
       r->mbr = IntRect{100, 200, 3000, 4000};
       r->u.roundrect = cv::RoundrectTail{300, 200};
     }},
    {"ellipse", cv::kObjEllipse, [](ObjectRecord *r) { r->mbr = IntRect{-500, -400, 500, 400}; }},
    {"line", cv::kObjLine,
     [](ObjectRecord *r) {
       r->u.line = cv::LineTail{10, 20, 3000, 4000};
       r->mbr = IntRect{10, 20, 3000, 4000};
     }},
    {"point", cv::kObjPoint,
     [](ObjectRecord *r) {
       // A point keeps its position in its own fields as well as in the rectangle, so both are set
       // to the same place.
       r->u.point.x = 700;
       r->u.point.y = -800;
       r->u.point.symbol.code = 35;
       r->u.point.symbol.pointSize = 12;
       r->mbr = IntRect{700, -800, 700, -800};
     }},
    {"polyline of two sections", cv::kObjPolyline,
     [](ObjectRecord *r) { SetSections(r, {{{0, 0}, {100, 50}, {200, 0}}, {{-10, -10}, {-20, -30}}}, 0); }},
    {"region with a hole", cv::kObjRegion,
     [](ObjectRecord *r) {
       SetSections(r,
                   {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}}, {{100, 100}, {200, 100}, {200, 200}, {100, 100}}},
                   1);
     }},
    {"text", cv::kObjText,
     [](ObjectRecord *r) {
       // The two accented letters are single bytes above 127, so the text also shows that such
       // bytes survive the trip.
       ASSERT_EQ(cv::SetTextObjectString(r, "Caf\xe9 tout pr\xe8s"), 1);
       r->u.text.textBox = IntRect{1000, 1000, 5000, 1400};
       r->u.text.textHeight = 400;
       std::strcpy(r->u.text.font.faceName, "Arial");
       r->mbr = IntRect{1000, 1000, 5000, 1400};
     }},
    {"multipoint", cv::kObjMultipoint,
     [](ObjectRecord *r) {
       // A multipoint's block is bare points without section records: 3 * 8 = 24 bytes.
       void *block = r->nodeBlock;
       const IntPoint pts[3] = {{1, 2}, {30, 40}, {-500, 60}};
       ASSERT_EQ(cv::ResizeObjectBlock(sizeof pts, &block, nullptr, 0), 1);
       r->nodeBlock = block;
       std::memcpy(block, pts, sizeof pts);
       r->u.multipoint.nodeCount = 3;
       cv::RecomputeObjectMBR(r);
     }},
};

std::int32_t NodeBytes(const ObjectRecord *r) {
  std::int32_t n = 0;
  cv::GetObjectDataSizes(r, &n, nullptr, nullptr);
  return n;
}

// A failing ASSERT ends the comparison of this one object; the caller goes on to the next.
void ExpectSameObject(const ObjectRecord *a, const ObjectRecord *b, const char *name) {
  SCOPED_TRACE(name);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->type, b->type);
  EXPECT_EQ(std::memcmp(&a->mbr, &b->mbr, sizeof a->mbr), 0);
  // The styles the kind carries: an outline, and a fill for closed objects.
  if (a->type != cv::kObjText && a->type != cv::kObjPoint && a->type != cv::kObjMultipoint) {
    EXPECT_EQ(a->pen.color, b->pen.color);
  }
  if (cv::IsAreaObject(a->type) && a->type != cv::kObjText) { EXPECT_EQ(a->brush.foreColor, b->brush.foreColor); }
  // The sizes must agree before the bytes are compared, or memcmp could read past the shorter
  // block.
  const std::int32_t bytes = NodeBytes(a);
  ASSERT_EQ(NodeBytes(b), bytes);
  if (bytes > 0) {
    EXPECT_EQ(std::memcmp(cv::GetObjectNodeBlock(a), cv::GetObjectNodeBlock(b), static_cast<std::size_t>(bytes)), 0);
  }
  if (a->type == cv::kObjText) { EXPECT_STREQ(cv::GetTextObjectString(b), cv::GetTextObjectString(a)); }
  if (a->type == cv::kObjLine) { EXPECT_EQ(std::memcmp(&a->u.line, &b->u.line, sizeof a->u.line), 0); }
  if (a->type == cv::kObjPoint) {
    EXPECT_EQ(a->u.point.x, b->u.point.x);
    EXPECT_EQ(a->u.point.y, b->u.point.y);
  }
}

// Empty places are skipped, since rows without object come back as null handles.
void FreeAll(std::vector<cv::ObjectHandle> *objects) {
  for (cv::ObjectHandle &h : *objects)
    if (h) cv::FreeObject(&h);
}

// Every kind in one block, with a row without object in between; read back in order.
TEST(ClipboardObjects, EveryKindComesBackWhole) {
  // Holds the objects while the bare record pointers in the copied list are in use. Obj cannot be
  // copied or moved, hence the unique_ptr.
  std::vector<std::unique_ptr<Obj>> made;
  std::vector<const ObjectRecord *> copied;
  for (const Kind &k : kKinds) {
    made.push_back(std::make_unique<Obj>(k.type));
    made.back()->r->pen = cv::PenStyle{2, 2, 0, 0x123456};
    made.back()->r->brush = cv::BrushStyle{2, 0x00FF00, 0xFFFFFF, 0};
    k.build(made.back()->r);
    copied.push_back(made.back()->r);
    // True once, after the ellipse: the null takes index 3, and the nine kinds become ten rows.
    if (copied.size() == 3) copied.push_back(nullptr);
  }
  // An ASSERT failing in a builder returns from that builder alone, so this stops the test before
  // a half-built object is written.
  ASSERT_FALSE(HasFailure());
  const std::string block = cv::ComposeObjectChunk(copied);
  EXPECT_EQ(block.back(), '\2');
  std::vector<cv::ObjectHandle> back;
  ASSERT_EQ(cv::ReadObjectChunk(block.data(), block.size(), &back), 1);
  ASSERT_EQ(back.size(), copied.size());
  // Advances for real objects alone, so the names stay in step with the kinds after the empty row.
  std::size_t k = 0;
  for (std::size_t i = 0; i < copied.size(); ++i) {
    if (!copied[i]) {
      EXPECT_EQ(back[i], nullptr);
      continue;
    }
    ExpectSameObject(copied[i], back[i], kKinds[k++].name);
  }
  FreeAll(&back);
}

// A row without object is one byte 0, the end one byte 2.
TEST(ClipboardObjects, ARowWithoutObjectIsOneZeroByte) {
  const std::string block = cv::ComposeObjectChunk({nullptr, nullptr});
  // The length is given because a plain C string would end at its first zero byte.
  EXPECT_EQ(block, std::string("\0\0\2", 3));
}

// Each case spoils a valid block in one place, or is a tiny block made by hand. Where the
// rectangle comes first undamaged, the empty result shows that an object already read is not kept
// either.
TEST(ClipboardObjects, DamagedBlocksAreRefusedWhole) {
  Obj line(cv::kObjPolyline);
  SetSections(line.r, {{{0, 0}, {10, 10}, {20, 0}}}, 0);
  Obj rect(cv::kObjRect);
  rect.r->mbr = IntRect{0, 0, 10, 10};
  Obj text(cv::kObjText);
  ASSERT_EQ(cv::SetTextObjectString(text.r, "abc"), 1);
  text.r->u.text.textBox = IntRect{0, 0, 100, 20};
  const std::string good = cv::ComposeObjectChunk({rect.r, line.r});
  const std::string words = cv::ComposeObjectChunk({text.r});
  // The polyline's first section record sits right after its marker and record.
  const std::size_t sections = good.size() - 1 - static_cast<std::size_t>(NodeBytes(line.r));
  struct Case {
    const char *what;
    std::string block;
  };
  std::string farNodes = good;
  // The offset is the last four bytes of the 28-byte section record, hence 24.
  cv::PutU32(reinterpret_cast<std::uint8_t *>(farNodes.data()) + sections + 24, 1000000);  // nodeOffset
  std::string manyNodes = good;
  cv::PutU32(reinterpret_cast<std::uint8_t *>(manyNodes.data()) + sections, 4000);  // nodeCount
  std::string unended = words;
  unended[unended.size() - 2] = 'x';  // the text's end byte
  // The second case drops 9 bytes, the end byte and the last 8-byte point, and puts the end byte
  // back. The section still claims three points where two are left.
  const Case cases[] = {
      {"no end byte", good.substr(0, good.size() - 1)},
      {"cut inside the coordinates", good.substr(0, good.size() - 9) + "\2"},
      {"an unknown marker", std::string("\7\2", 2)},
      {"an unknown record code", std::string("\1\377\2", 3)},
      {"nodes past the block", farNodes},
      {"more nodes than the block", manyNodes},
      {"a text without its end", unended},
      {"empty", std::string()},
  };
  for (const Case &c : cases) {
    // Cleared for each case, so an error left by the case before cannot satisfy the check below.
    cv::ClearErrors();
    std::vector<cv::ObjectHandle> back;
    EXPECT_EQ(cv::ReadObjectChunk(c.block.data(), c.block.size(), &back), 0) << c.what;
    EXPECT_TRUE(back.empty()) << c.what;
    EXPECT_EQ(cv::GetErrorCode() != 0, true) << c.what;
  }
  cv::ClearErrors();
}

// The objects' system comes back from the block; another version or a short block is
// refused with error 397.
TEST(ClipboardObjects, CoordSysBlockRoundTripsAndIsCheckedByVersion) {
  cv::CoordSys layout{};
  cv::MakeLayoutTableCoordSys(&layout);
  // The extent is a single point, 5 on every side, so the widening checked below shows up as 5 -
  // 10 = -5 and 5 + 10 = 15.
  const std::string block = cv::ComposeCoordSysChunk(layout, layout, IntRect{5, 5, 5, 5});
  ASSERT_EQ(block.size(), cv::kClipCoordSysSize);
  const auto *b = reinterpret_cast<const std::uint8_t *>(block.data());
  EXPECT_EQ(cv::GetU16(b), 500);
  EXPECT_EQ(cv::GetI32(b + 40), 5);
  // A point's display extent is widened by 10 units each way.
  EXPECT_EQ(cv::GetI32(b + 56), -5);
  EXPECT_EQ(cv::GetI32(b + 64), 15);
  cv::CoordSys back{};
  ASSERT_EQ(cv::ReadCoordSysChunk(block.data(), block.size(), &back), 1);
  cv::CoordTransform t;
  // Goes from the system read back to the one written. If they are the same, the rectangle below
  // keeps its exact integer coordinates.
  cv::InitCoordTransform(&t, &back, &layout);
  Obj rect(cv::kObjRect);
  rect.r->mbr = IntRect{1440, 2880, 4320, 5760};
  cv::TransformObject(rect.r, &t);
  EXPECT_EQ(rect.r->mbr.x1, 1440);
  EXPECT_EQ(rect.r->mbr.y2, 5760);

  // Differs from the good block in its version number alone, 501 for 500. The cut block still
  // begins with 500, so there it is the length that must be noticed.
  std::string newer = block;
  cv::PutU16(reinterpret_cast<std::uint8_t *>(newer.data()), 501);
  for (const std::string &bad : {newer, block.substr(0, 100), std::string()}) {
    cv::ClearErrors();
    EXPECT_EQ(cv::ReadCoordSysChunk(bad.data(), bad.size(), &back), 0);
    EXPECT_EQ(cv::GetErrorCode(), 397);
  }
  cv::ClearErrors();
}

}  // namespace clipboard_objects_test
}  // namespace
