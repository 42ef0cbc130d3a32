/*
 * Follows a tagged Value through its life: building, reading, duplicating, copying into, clearing
 * and freeing, along with its sizes, truth and number setters. Values are plain locals here, so
 * blocks they own are released by explicit FreeValue calls, and the order of those calls is part
 * of several checks. A refused build still sets the tag and leaves the pointer null, which is why
 * such a Value can be reused or freed. Object values work through hooks shared by the whole
 * process, which the fixture resets after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/memory_handle.h"
#include "foundation/value.h"
#include "value_test_support.h"

using namespace cv;
using cvtest::D;
using cvtest::T;

namespace {

class ValueTest : public cvtest::ValueEnvTest {
 protected:
  // The hooks outlive a single test, so they are put back to the defaults here. Otherwise a later
  // test could call the fake object functions.
  void TearDown() override {
    SetValueHooks(ValueHooks{});
    cvtest::ValueEnvTest::TearDown();
  }
};

std::string Str(const Value &v) {
  const char *s = GetValueString(&v);
  // Building a std::string from a null pointer is undefined, so a missing text gets a visible
  // marker that no expected text matches.
  return s ? s : "<null>";
}

// A stand-in object record: 32 bytes, the first holding a part block of its own.
struct FakeObject {
  // Owned by the record, so a copy needs a block of its own and a release has to free it.
  char *part;
  char rest[24];
};
int g_released = 0;

// Fills a destination record that the caller has already allocated, and returns 0 when the part
// cannot be allocated.
int CopyFake(const ObjectRecord *source, ObjectRecord *destination) {
  auto *s = reinterpret_cast<const FakeObject *>(source);
  auto *d = reinterpret_cast<FakeObject *>(destination);
  *d = *s;
  // After the plain assignment both records point at the same part. Clearing the pointer first
  // means that a failed allocation leaves the copy with none, not with a share in the source's
  // block.
  d->part = nullptr;
  if (!falloc2(16, &d->part, nullptr)) return 0;
  std::memcpy(d->part, s->part, 16);
  return 1;
}
// Frees the part but not the record around it. The counter rises even when there is no part, so it
// counts released objects.
void ReleaseFake(ObjectRecord *object) {
  auto *o = reinterpret_cast<FakeObject *>(object);
  if (o->part) ffree2(&o->part);
  ++g_released;
}
void FakeTypeName(const ObjectRecord *, char *out, int size) { std::snprintf(out, size, "Region"); }

// Record and part both come from falloc2, since a Value will take them over and release them. The
// tag is cut to 15 characters by the 16-byte part.
ObjectRecord *NewFake(const char *tag) {
  FakeObject *o = nullptr;
  falloc2(sizeof(FakeObject), &o, nullptr);
  falloc2(16, &o->part, nullptr);
  std::snprintf(o->part, 16, "%s", tag);
  return reinterpret_cast<ObjectRecord *>(o);
}

void InstallFakeObjects() {
  ValueHooks hooks;
  // Tells the value code how many bytes an object record takes. ValueAllocatedSize later reports
  // this same number for a copy.
  hooks.objectRecordSize = sizeof(FakeObject);
  hooks.copyObject = CopyFake;
  hooks.releaseObjectParts = ReleaseFake;
  hooks.objectTypeName = FakeTypeName;
  SetValueHooks(hooks);
}

}  // namespace

// A payload member larger than 16 bytes would break the first check. DateTimeRec must stay the
// plain sum of its parts, 4 + 6 = 10, without padding.
TEST_F(ValueTest, RecordLayout) {
  EXPECT_EQ(sizeof(ValuePayload), 16u);
  EXPECT_EQ(sizeof(Value), 24u);
  EXPECT_EQ(sizeof(DateRec), 4u);
  EXPECT_EQ(sizeof(TimeRec), 6u);
  EXPECT_EQ(sizeof(DateTimeRec), 10u);
}

TEST_F(ValueTest, PensAndBrushes) {
  // Width 0 is raised to 1 for pattern 2 but kept for pattern 1, and width 10 with pattern 5 turns
  // into width 1 with pattern 2. Width 2047 is the largest accepted. Just the low 16 bits of the
  // width count, so 0x10003 is read as 3.
  struct Case { int width, pattern; int ok; int wantWidth, wantPattern; const char *arg; } cases[] = {
      {0, 2, 1, 1, 2, ""},     {0, 1, 1, 0, 1, ""},       {10, 5, 1, 1, 2, ""},
      {3, 2, 1, 3, 2, ""},     {2047, 2, 1, 2047, 2, ""}, {2048, 2, 0, 0, 0, "2048"},
      {-1, 2, 0, 0, 0, "-1"},  {1, 256, 0, 0, 0, "256"},  {0x10003, 2, 1, 3, 2, ""},
  };
  for (const auto &c : cases) {
    ClearErrors();
    // Left uninitialised on purpose: MakeValue has to set tag and payload itself, also when it
    // refuses, because FreeValue runs at the end of either path.
    Value v;
    EXPECT_EQ(MakeValue(&v, kTagPen, c.width, c.pattern, 255), c.ok) << c.width;
    EXPECT_EQ(v.tag, kTagPen);
    if (c.ok) {
      PenStyle pen;
      ASSERT_EQ(ValueToPen(&v, &pen), 1);
      EXPECT_EQ(pen.lineWidth, c.wantWidth);
      EXPECT_EQ(pen.pattern, c.wantPattern);
      EXPECT_EQ(pen.color, 255u);
    } else {
      EXPECT_EQ(v.u.pen, nullptr);
      EXPECT_EQ(PostedIds(), "465");
      // The message must name the argument that was refused, for example the pattern 256 and not
      // the width 1 beside it.
      EXPECT_NE(FirstErrorText().find(c.arg), std::string::npos) << FirstErrorText();
    }
    FreeValue(&v);
  }

  Value b;
  // A background of -1 means none: the brush is marked transparent and the stored colour becomes
  // white, 0xFFFFFF.
  ASSERT_EQ(MakeValue(&b, kTagBrush, 2, 0xFF0000, -1), 1);
  BrushStyle brush;
  ASSERT_EQ(ValueToBrush(&b, &brush), 1);
  EXPECT_EQ(brush.transparent, 1);
  EXPECT_EQ(brush.backColor, 0xFFFFFFu);
  FreeValue(&b);
  ASSERT_EQ(MakeValue(&b, kTagBrush, 2, 0, 0x00FF00), 1);
  ASSERT_EQ(ValueToBrush(&b, &brush), 1);
  EXPECT_EQ(brush.transparent, 0);
  FreeValue(&b);
  ClearErrors();
  EXPECT_EQ(MakeValue(&b, kTagBrush, 0, 0, 0), 0);
  EXPECT_EQ(PostedIds(), "465");
  // The refused pattern 0 must be printed as a plain zero, without a minus sign.
  EXPECT_EQ(FirstErrorText().find("-0"), std::string::npos);
  EXPECT_NE(FirstErrorText().find('0'), std::string::npos);
  EXPECT_EQ(b.u.brush, nullptr);
}

TEST_F(ValueTest, SymbolsAndFonts) {
  Value v;
  // The argument after the tag is the kind, and it decides how the rest are read. Kind 0 takes
  // code, colour and size, kind 1 adds a face name, a style and a rotation, and kind 2 starts with
  // a bitmap name instead of a code.
  ASSERT_EQ(MakeValue(&v, kTagSymbol, 0, 35, 0xFF, 12), 1);
  SymbolStyle sym;
  ASSERT_EQ(ValueToSymbol(&v, &sym), 1);
  EXPECT_EQ(sym.kind, kSymbolVector);
  EXPECT_EQ(sym.code, 35);
  EXPECT_EQ(sym.pointSize, 12);
  // Rebuilding from the record applies the same checks and gives the same symbol.
  Value again;
  ASSERT_EQ(MakeSymbolValue(&again, &sym), 1);
  EXPECT_EQ(again.u.symbol->code, 35);
  FreeValue(&again);
  FreeValue(&v);

  ASSERT_EQ(MakeValue(&v, kTagSymbol, 1, 65, 0xFF0000, 24, "Arial", 1, -900), 1);
  ASSERT_EQ(ValueToSymbol(&v, &sym), 1);
  EXPECT_EQ(sym.kind, kSymbolFont);
  EXPECT_STREQ(sym.font.faceName, "Arial");
  EXPECT_EQ(sym.rotation, -900);
  ASSERT_EQ(MakeSymbolValue(&again, &sym), 1);
  EXPECT_STREQ(again.u.symbol->font.faceName, "Arial");
  EXPECT_EQ(again.u.symbol->rotation, -900);
  FreeValue(&again);
  FreeValue(&v);

  ASSERT_EQ(MakeValue(&v, kTagSymbol, 2, "pin.bmp", 0, 18, 7), 1);
  // A bitmap symbol has no character code. Its name and flags are read through the two accessors
  // instead.
  EXPECT_EQ(v.u.symbol->code, 0);
  char name[32];
  GetBitmapSymbolName(*v.u.symbol, name, sizeof name);
  EXPECT_STREQ(name, "pin.bmp");
  ASSERT_EQ(MakeSymbolValue(&again, v.u.symbol), 1);
  EXPECT_EQ(GetBitmapSymbolFlags(*again.u.symbol), GetBitmapSymbolFlags(*v.u.symbol));
  FreeValue(&again);
  FreeValue(&v);

  // Code 32768 and code -1 are out of range, and so are the sizes 0 and 241.
  struct Bad { int kind, shape, size; } bad[] = {{0, 32768, 12}, {0, 35, 0}, {0, 35, 241}, {0, -1, 12}};
  for (const auto &c : bad) {
    ClearErrors();
    EXPECT_EQ(MakeValue(&v, kTagSymbol, c.kind, c.shape, 0, c.size), 0);
    EXPECT_EQ(PostedIds(), "465");
    EXPECT_EQ(v.u.symbol, nullptr);
  }
  ClearErrors();
  EXPECT_EQ(MakeValue(&v, kTagSymbol, 1, 65, 0, 12, "Arial", 0, 3601), 0);
  EXPECT_EQ(PostedIds(), "465");
  ClearErrors();
  // No arguments follow the unknown kind, so the refusal has to come before any more are read.
  EXPECT_EQ(MakeValue(&v, kTagSymbol, 7), 0);
  EXPECT_EQ(PostedIds(), "465");

  // Bold text with a real background colour is opaque. The halo style or a background of -1, both
  // tried below, switches that off.
  ASSERT_EQ(MakeValue(&v, kTagFont, "Arial", 1, 10, 0, 0xFFFF00), 1);
  FontStyle font;
  ASSERT_EQ(ValueToFont(&v, &font), 1);
  EXPECT_EQ(font.pointSize, 10);
  EXPECT_EQ(font.style & kFontBold, 1u);
  EXPECT_EQ(font.opaque, 1);
  FreeValue(&v);
  ASSERT_EQ(MakeValue(&v, kTagFont, "Arial", 256, 0, 0, 0xFFFF00), 1);   // halo; size 0 accepted
  EXPECT_EQ(v.u.font->opaque, 0);
  FreeValue(&v);
  ASSERT_EQ(MakeValue(&v, kTagFont, "Arial", 0, 10, 0, -1), 1);
  EXPECT_EQ(v.u.font->opaque, 0);
  Value copy;
  // The copy gets a record of its own, so both Values can be freed.
  ASSERT_EQ(MakeFontValue(v.u.font, &copy), 1);
  EXPECT_NE(copy.u.font, v.u.font);
  FreeValue(&copy);
  FreeValue(&v);
  for (int size : {1000, -1}) {
    ClearErrors();
    EXPECT_EQ(MakeValue(&v, kTagFont, "Arial", 0, size, 0, 0), 0);
    EXPECT_EQ(PostedIds(), "465");
  }
  ClearErrors();
  EXPECT_EQ(MakeValue(&v, kTagFont, "Arial", 32768, 10, 0, 0), 0);
  EXPECT_EQ(PostedIds(), "465");

  // Accessors refuse other tags and missing records.
  Value pen;
  InitValue(&pen, kTagPen, nullptr);
  ClearErrors();
  PenStyle p;
  EXPECT_EQ(ValueToPen(&pen, &p), 0);
  EXPECT_EQ(PostedIds(), "854");
  MakeValue(&v, kTagInteger, 3);
  ClearErrors();
  EXPECT_EQ(ValueToFont(&v, &font), 0);
  EXPECT_EQ(PostedIds(), "854");
}

TEST_F(ValueTest, TagsWithoutConstructor) {
  for (unsigned tag : {7u, 9u, 10u, 17u, 27u, 36u, 40u, 200u}) {
    Value v;
    // Fills the Value with a pattern, so bytes that MakeValue fails to clear cannot pass as zero
    // by luck.
    std::memset(&v, 0x5A, sizeof v);
    ClearErrors();
    EXPECT_EQ(MakeValue(&v, tag, 12345), 0) << tag;
    // These tags are refused silently: the result is 0 and the payload is cleared, but no message
    // is posted.
    EXPECT_EQ(PostedIds(), "") << tag;
    EXPECT_EQ(v.tag, tag);
    for (unsigned char b : v.u.raw) EXPECT_EQ(b, 0) << tag;
  }
}

TEST_F(ValueTest, EmptyFormsAfterFree) {
  Value v;
  MakeValue(&v, kTagFixedChar, "abc");
  EXPECT_EQ(v.u.fixed.width, 3);
  FreeValue(&v);
  EXPECT_EQ(v.tag, kTagFixedChar);
  // Freeing drops the block and keeps the width, so the Value still describes an empty text of
  // three characters.
  EXPECT_EQ(v.u.fixed.width, 3);
  EXPECT_EQ(v.u.fixed.block, nullptr);

  TimeRec t = T(1, 2, 3);
  MakeValue(&v, kTagTime, &t);
  FreeValue(&v);
  // A cleared time cannot be all zero bytes, as that would read as midnight. Hour -1 marks it
  // empty.
  EXPECT_EQ(v.u.time.hour, -1);
  DateTimeRec dt{D(2008, 1, 1), T(1, 2, 3)};
  MakeValue(&v, kTagDateTime, &dt);
  FreeValue(&v);
  EXPECT_EQ(v.u.dateTime.time.hour, -1);
  EXPECT_FALSE(IsDateSet(v.u.dateTime.date));

  // A zero-width fixed text still owns its block (no leak under the sanitizer).
  InitValue(&v, kTagFixedChar, nullptr);
  // The width is 0 although a block exists, so FreeValue has to go by the pointer and not by the
  // width.
  ASSERT_EQ(AllocValueText(0, &v, nullptr), 1);
  EXPECT_NE(v.u.fixed.block, nullptr);
  FreeValue(&v);
  EXPECT_EQ(v.u.fixed.block, nullptr);
}

TEST_F(ValueTest, InitValueReadsOnlyTheTagsBytes) {
  double d = 2.5;   // an 8-byte source: reading 16 bytes would overrun it
  Value v;
  InitValue(&v, kTagFloat, &d);
  EXPECT_EQ(v.u.number, 2.5);
  std::int16_t s = -7;
  InitValue(&v, kTagSmallInt, &s);
  EXPECT_EQ(v.u.smallInt, -7);
  DateRec date = D(2008, 2, 29);
  InitValue(&v, kTagDate, &date);
  EXPECT_EQ(DateToNumber(&v.u.date), 20080229);
  char text[] = "borrowed";
  InitValue(&v, kTagBorrowedString, text);
  // The same address comes back, so a borrowed string is stored and not copied. FreeValue must
  // leave it alone, since the array lives on the stack.
  EXPECT_EQ(GetValueString(&v), text);
  FreeValue(&v);
  EXPECT_STREQ(text, "borrowed");
  InitValue(&v, kTagChar, nullptr);
  // Offset -1 says that the text starts at the beginning of the block. With no block the string is
  // null, not empty.
  EXPECT_EQ(v.u.text.offset, -1);
  EXPECT_EQ(GetValueString(&v), nullptr);
}

TEST_F(ValueTest, DuplicateOwnership) {
  char text[] = "hello";
  Value borrowed, copy;
  InitValue(&borrowed, kTagBorrowedString, text);
  // A copy owns its text, so the borrowed tag becomes the owning one, and the copy must be freed
  // although the source must not.
  ASSERT_EQ(DuplicateValue(&copy, &borrowed), 1);
  EXPECT_EQ(copy.tag, kTagChar);
  EXPECT_EQ(copy.u.text.offset, -1);
  EXPECT_NE(GetValueString(&copy), text);
  EXPECT_EQ(Str(copy), "hello");
  FreeValue(&copy);

  InitValue(&borrowed, kTagBorrowedAlias, text);
  ASSERT_EQ(DuplicateValue(&copy, &borrowed), 1);
  EXPECT_EQ(copy.tag, kTagAlias);
  EXPECT_EQ(Str(copy), "hello");
  FreeValue(&copy);

  Value empty;
  InitValue(&empty, kTagChar, nullptr);
  // A text without a block cannot be duplicated. A pen without a record can, further down, and
  // gives a pen without a record.
  EXPECT_EQ(DuplicateValue(&copy, &empty), 0);

  // Memo and string block copies own their blocks: freeing both is safe.
  for (unsigned tag : {unsigned(kTagMemo), unsigned(kTagStringBlock)}) {
    Value memo;
    // The tag has to be set before AllocValueText, which uses it to choose where in the payload
    // the block goes.
    InitValue(&memo, tag, nullptr);
    char *block = nullptr;
    // Five is the number of characters. The block has room for the terminator as well, which the
    // strcpy below depends on.
    ASSERT_EQ(AllocValueText(5, &memo, &block), 1);
    std::strcpy(block, "notes");
    ASSERT_EQ(DuplicateValue(&copy, &memo), 1);
    EXPECT_NE(copy.u.block, memo.u.block);
    EXPECT_EQ(Str(copy), "notes");
    FreeValue(&memo);
    EXPECT_EQ(Str(copy), "notes");
    FreeValue(&copy);
  }

  Value fixed;
  // Trailing blanks count towards the width, so it is 5 and not 2, and the copy keeps them.
  MakeValue(&fixed, kTagFixedChar, "ab   ");
  ASSERT_EQ(DuplicateValue(&copy, &fixed), 1);
  EXPECT_EQ(copy.u.fixed.width, 5);
  EXPECT_EQ(Str(copy), "ab   ");
  FreeValue(&copy);
  FreeValue(&fixed);

  Value brush;
  MakeValue(&brush, kTagBrush, 2, 255, 0);
  // Written straight into the record, because MakeValue would have turned -1 into white.
  // Duplicating changes this value to 0 and keeps the pattern.
  brush.u.brush->backColor = 0xFFFFFFFFu;
  ASSERT_EQ(DuplicateValue(&copy, &brush), 1);
  EXPECT_EQ(copy.u.brush->backColor, 0u);
  EXPECT_EQ(copy.u.brush->pattern, 2);
  EXPECT_NE(copy.u.brush, brush.u.brush);
  FreeValue(&copy);
  FreeValue(&brush);

  Value pen;
  InitValue(&pen, kTagPen, nullptr);
  ASSERT_EQ(DuplicateValue(&copy, &pen), 1);
  EXPECT_EQ(copy.u.pen, nullptr);

  // A Value duplicated onto itself stays whole.
  Value self;
  MakeValue(&self, kTagChar, "same");
  // Keeps the old block reachable. Duplicating onto itself gives self a new block without freeing
  // the first, so self and keep each free a different one.
  Value keep = self;
  ASSERT_EQ(DuplicateValue(&self, &self), 1);
  EXPECT_EQ(Str(self), "same");
  FreeValue(&self);
  FreeValue(&keep);
}

TEST_F(ValueTest, ObjectsThroughHooks) {
  Value v;
  ObjectRecord *o = NewFake("poly");
  Value taken;
  // Without the object layer nothing can be copied (the layer installs its hooks at
  // start-up: take them away first).
  SetValueHooks(ValueHooks{});
  ClearErrors();
  // Asks for a copy, which needs the hooks. The failure leaves o with the caller, who can hand it
  // over below.
  EXPECT_EQ(MakeObjectValue(o, 1, &v), 0);
  EXPECT_EQ(PostedIds(), "854");

  InstallFakeObjects();
  g_released = 0;
  ASSERT_EQ(MakeValue(&taken, kTagObject, o, 3), 1);   // taken over, not copied
  EXPECT_EQ(taken.u.object.object, o);
  EXPECT_EQ(taken.u.object.csIndex, 3);
  Value copy;
  // The copy has its own record and the same csIndex, so the two can be freed in either order.
  ASSERT_EQ(DuplicateValue(&copy, &taken), 1);
  EXPECT_NE(copy.u.object.object, o);
  EXPECT_EQ(copy.u.object.csIndex, 3);
  EXPECT_EQ(ValueIsNonZero(&copy), 1);
  char text[32];
  ValueToText(&copy, text, sizeof text, -1);
  EXPECT_STREQ(text, "Region");
  EXPECT_EQ(ValueAllocatedSize(&copy), sizeof(FakeObject));
  FreeValue(&copy);
  FreeValue(&taken);
  // One release for the copy and one for the original, counted from the reset above.
  EXPECT_EQ(g_released, 2);
  EXPECT_EQ(taken.u.object.object, nullptr);

  Value none;
  // A missing object is a valid empty Value: the call succeeds and the result counts as zero.
  ASSERT_EQ(MakeObjectValue(nullptr, 0, &none), 1);
  EXPECT_EQ(none.tag, kTagObject);
  EXPECT_EQ(ValueIsNonZero(&none), 0);
}

TEST_F(ValueTest, CopyIntoTextViews) {
  // An owner's block of 16 bytes with two views into it.
  char *owner = nullptr;
  ASSERT_EQ(falloc2(16, &owner, nullptr), 1);
  // The first text starts at byte 0 and the second at byte 5, just after the first terminator.
  std::memcpy(owner, "aaaa\0bbbb\0", 10);
  std::size_t ownerSize = HandleBlockSize(&owner);
  Value view;
  InitValue(&view, kTagChar, nullptr);
  // Points the Value at offset 5 of a block it does not own, so its text is "bbbb".
  SetValueStringRef(&view, owner, 5);
  EXPECT_EQ(Str(view), "bbbb");

  Value small;
  MakeValue(&small, kTagChar, "xy");
  ASSERT_EQ(CopyValue(&view, &small), 1);
  EXPECT_EQ(view.u.text.block, owner);   // written in place
  EXPECT_STREQ(owner + 5, "xy");

  // Longer than the whole block, so it cannot fit behind offset 5 however far the allocator
  // rounded the size up.
  std::string longText(ownerSize + 20, 'z');
  Value big;
  MakeValue(&big, kTagChar, longText.c_str());
  ASSERT_EQ(CopyValue(&view, &big), 1);
  // The view turns into an owner and the shared block keeps its bytes. From here view needs
  // FreeValue, and owner still needs its own ffree2.
  EXPECT_NE(view.u.text.block, owner);   // a block of its own
  EXPECT_EQ(view.u.text.offset, -1);
  EXPECT_EQ(Str(view), longText);
  EXPECT_STREQ(owner, "aaaa");
  EXPECT_STREQ(owner + 5, "xy");
  FreeValue(&view);
  FreeValue(&big);
  FreeValue(&small);
  ffree2(&owner);

  // Other sources are written as their text form.
  Value dst, num;
  MakeValue(&dst, kTagChar, "");
  MakeValue(&num, kTagInteger, -42);
  ASSERT_EQ(CopyValue(&dst, &num), 1);
  EXPECT_EQ(Str(dst), "-42");
  // A non-text destination converts.
  Value f;
  MakeValue(&f, kTagFloat, 0.0);
  ASSERT_EQ(CopyValue(&f, &dst), 1);
  EXPECT_EQ(f.u.number, -42.0);
  FreeValue(&dst);
}

TEST_F(ValueTest, ClearAndTextAccess) {
  Value v;
  MakeValue(&v, kTagChar, "abc");
  // Clearing empties the text but keeps the block for reuse, unlike FreeValue. A fixed text is
  // cleared to blanks at its full width.
  ClearValue(&v);
  EXPECT_EQ(Str(v), "");
  EXPECT_NE(v.u.text.block, nullptr);
  FreeValue(&v);

  MakeValue(&v, kTagFixedChar, "abc");
  ClearValue(&v);
  EXPECT_EQ(Str(v), "   ");
  std::strcpy(v.u.fixed.block, "x");
  // strcpy left the terminator right behind the x. Padding puts blanks from there up to the width
  // of 3.
  PadFixedCharValue(&v);
  EXPECT_EQ(Str(v), "x  ");
  char out[3];
  // The size counts the terminator, so two of the three characters are copied.
  CopyValueString(out, &v, sizeof out);
  EXPECT_STREQ(out, "x ");
  EXPECT_EQ(ValueStringLength(&v), 3);
  FreeValue(&v);

  MakeValue(&v, kTagFloat, 1.0);
  ClearValue(&v);
  EXPECT_EQ(v.u.number, 0.0);

  Value text;
  AllocValueTextOfType(&text, kTagFixedChar, 4);
  EXPECT_EQ(Str(text), "    ");
  FreeValue(&text);
}

TEST_F(ValueTest, Sizes) {
  Value v;
  MakeValue(&v, kTagChar, "abcd");
  // The data size includes the terminator and the text width does not: 5 and 4 for "abcd".
  EXPECT_EQ(ValueDataSize(&v), 5);
  EXPECT_EQ(ValueTextWidth(&v), 4);
  EXPECT_GE(ValueAllocatedSize(&v), 5u);
  FreeValue(&v);
  // These Values hold no content, so both numbers follow from the tag alone.
  struct Case { unsigned tag; int data, width; } cases[] = {
      {kTagDecimal, 8, 20}, {kTagInteger, 4, 14}, {kTagSmallInt, 2, 7},  {kTagDate, 4, 14},
      {kTagLogical, 1, 1},  {kTagFloat, 8, 27},   {kTagTime, 6, 31},     {kTagDateTime, 10, 46},
      {kTagLargeInt, 8, 26}, {kTagMemo, 0, 4},    {kTagPen, 0, 255},     {kTagNone, 0, 0},
  };
  for (const auto &c : cases) {
    InitValue(&v, c.tag, nullptr);
    EXPECT_EQ(ValueDataSize(&v), c.data) << c.tag;
    EXPECT_EQ(ValueTextWidth(&v), c.width) << c.tag;
  }
}

TEST_F(ValueTest, Truth) {
  // ValueToBool reads what the text says, while ValueIsNonZero asks just whether there is any
  // text. So "no" is 0 for the first and 1 for the second. Leading blanks are not skipped, which
  // makes "  y" false.
  struct Case { const char *text; int truth; } texts[] = {
      {"yes", 1}, {"no", 0}, {"0", 0}, {"1.5", 1}, {"true", 1}, {"T", 1}, {"", 0}, {"  y", 0},
  };
  for (const auto &c : texts) {
    Value v;
    MakeValue(&v, kTagChar, c.text);
    EXPECT_EQ(ValueToBool(&v), c.truth) << c.text;
    EXPECT_EQ(ValueIsNonZero(&v), c.text[0] ? 1 : 0) << c.text;
    FreeValue(&v);
  }
  Value v;
  MakeValue(&v, kTagFloat, -0.0);
  EXPECT_EQ(ValueToBool(&v), 0);
  // A date with day 0 is incomplete and counts as unset. Midnight, all zeros too, is a real time
  // and counts as set.
  DateRec half = D(2008, 5, 0);
  MakeValue(&v, kTagDate, &half);
  EXPECT_EQ(ValueIsNonZero(&v), 0);
  TimeRec midnight = T(0, 0, 0);
  MakeValue(&v, kTagTime, &midnight);
  EXPECT_EQ(ValueIsNonZero(&v), 1);
  // The low 32 bits of 2^40 are zero, so a test cut down to 32 bits would call it zero.
  MakeValue(&v, kTagLargeInt, static_cast<std::int64_t>(1) << 40);
  EXPECT_EQ(ValueIsNonZero(&v), 1);
  InitValue(&v, kTagRowObject, nullptr);
  EXPECT_EQ(ValueIsNonZero(&v), 0);
  for (unsigned tag : {unsigned(kTagMemo), unsigned(kTagPen), unsigned(kTagFont), 20u, 45u}) {
    InitValue(&v, tag, nullptr);
    ClearErrors();
    EXPECT_EQ(ValueIsNonZero(&v), 0) << tag;
    // For these tags the 0 is a refusal and not an answer, and the posted 854 is what tells them
    // apart.
    EXPECT_EQ(PostedIds(), "854") << tag;
  }
}

TEST_F(ValueTest, NumberSetters) {
  Value v;
  EXPECT_EQ(SetValueFromDouble(2.5, kTagInteger, &v), 1);
  EXPECT_EQ(v.u.integer, 3);
  EXPECT_EQ(SetValueFromDouble(-2.5, kTagInteger, &v), 1);
  EXPECT_EQ(v.u.integer, -3);
  EXPECT_EQ(SetValueFromDouble(70000.0, kTagSmallInt, &v), 1);
  // From a double the low 16 bits are kept: 70000 - 65536 = 4464. From a long, in the next step,
  // the same number is held at the limit 32767.
  EXPECT_EQ(v.u.smallInt, static_cast<std::int16_t>(70000 & 0xFFFF));
  EXPECT_EQ(SetValueFromLong(70000, kTagSmallInt, &v), 1);
  EXPECT_EQ(v.u.smallInt, 32767);
  EXPECT_EQ(SetValueFromInt64(-5000000000LL, kTagInteger, &v), 1);
  EXPECT_EQ(v.u.integer, INT32_MIN);
  EXPECT_EQ(SetValueFromDouble(20080229.4, kTagDate, &v), 1);
  EXPECT_EQ(DateToNumber(&v.u.date), 20080229);
  EXPECT_EQ(SetValueFromLong(143000000, kTagTime, &v), 1);
  EXPECT_EQ(TimeToNumber(&v.u.time), 143000000);
  EXPECT_EQ(SetValueFromInt64(20080229143000000LL, kTagDateTime, &v), 1);
  EXPECT_EQ(DateTimeToNumber(&v.u.dateTime), 20080229143000000LL);
  // Above 2^53 a double skips integers, in steps of 4 at this size. The number is a multiple of 4,
  // so it arrives exactly.
  EXPECT_EQ(SetValueFromDouble(20080229143000000.0, kTagDateTime, &v), 1);
  EXPECT_EQ(SetValueFromLong(-7, kTagLargeInt, &v), 1);
  EXPECT_EQ(v.u.largeInt, -7);
  ClearErrors();
  // Month 13 does not exist, so the number is refused as a date.
  EXPECT_EQ(SetValueFromLong(20081301, kTagDate, &v), 0);
  EXPECT_EQ(PostedIds(), "854");
  for (unsigned tag : {0u, 1u, 6u, 40u}) {
    EXPECT_EQ(SetValueFromDouble(1, tag, &v), 0) << tag;
    EXPECT_EQ(SetValueFromInt64(1, tag, &v), 0) << tag;
  }
  // The tag is set even when the setter refuses it, so the last one tried remains.
  EXPECT_EQ(v.tag, 40u);
}

TEST_F(ValueTest, TagForText) {
  // Small and 32-bit integers stop one short of their limits: -32768 goes to kTagInteger and
  // 2147483647 to kTagFloat. "007" stays text because of its leading zeros, yet "00" counts as a
  // number. Words such as inf, and hex digits, are text.
  struct Case { const char *text; unsigned tag; } cases[] = {
      {"007", kTagChar},         {"32768", kTagInteger},      {"-2147483648", kTagFloat},
      {"2147483647", kTagFloat}, {"2147483646", kTagInteger}, {"99999999999", kTagFloat},
      {"1e3", kTagFloat},        {"", kTagNone},              {"   ", kTagNone},
      {" 12 ", kTagSmallInt},    {"0", kTagSmallInt},         {"-32768", kTagInteger},
      {"-32767", kTagSmallInt},  {"1.5", kTagFloat},          {".5", kTagFloat},
      {"abc", kTagChar},         {"12abc", kTagChar},         {"inf", kTagChar},
      {"nan", kTagChar},         {"0x10", kTagChar},          {"1e", kTagChar},
      {"-", kTagChar},           {"00", kTagSmallInt},
  };
  for (const auto &c : cases) EXPECT_EQ(ValueTagForText(c.text), c.tag) << "\"" << c.text << "\"";
  std::string longText(1000, '1');
  EXPECT_EQ(ValueTagForText(longText.c_str()), kTagFloat);   // saturates at the 32-bit limit
}

TEST_F(ValueTest, IntegerRange) {
  double bad = 0;
  // The bounds may come in either order: 10 and 1 describe the same range as 1 and 10.
  EXPECT_TRUE(IsIntegerInRange(5, 10, 1, &bad));
  // 2.5 lies between 1 and 10 but is not whole. The refused number is handed back through the last
  // argument, which may be null.
  EXPECT_FALSE(IsIntegerInRange(2.5, 1, 10, &bad));
  EXPECT_EQ(bad, 2.5);
  EXPECT_FALSE(IsIntegerInRange(11, 1, 10, nullptr));
}
