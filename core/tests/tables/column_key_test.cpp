// Index keys: the bytes of every key type, their order, decoding, key values made from
// other values, and the scans of an index record.
#include "tables/column_key.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Owns one index key for the length of a scope: the constructor initialises it and the destructor
// releases it, so a test that stops early at a failed ASSERT still frees its keys.
struct Key {
  cv::IndexKey k{};
  // EXPECT, since gtest's ASSERT macros cannot be used in a constructor. A width of 0 serves the
  // types of fixed width; Char keys pass their own.
  Key(unsigned type, int width = 0) { EXPECT_EQ(cv::InitIndexKey(&k, type, width), 1); }
  ~Key() { cv::FreeIndexKey(&k); }
  // Exactly k.width bytes are copied, as unsigned values, so comparing two results with < compares
  // the keys byte by byte from the left.
  Bytes bytes() const { return Bytes(k.bytes, k.bytes + k.width); }
};

cv::Value Int(int v) { cv::Value x{}; x.tag = cv::kTagInteger; x.u.integer = v; return x; }
// Decimal and Float values both live in u.number; only the tag tells them apart.
cv::Value Dbl(double v, unsigned tag = cv::kTagFloat) { cv::Value x{}; x.tag = tag; x.u.number = v; return x; }
cv::Value Date(int y, int m, int d) {
  cv::Value x{};
  x.tag = cv::kTagDate;
  x.u.date = {static_cast<std::int16_t>(y), static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(d)};
  return x;
}
// The struct holds its parts from milliseconds up to the hour, the reverse of the parameters. The
// hour is signed because -1 there stands for no time.
cv::Value Time(int h, int mi, int s, int ms) {
  cv::Value x{};
  x.tag = cv::kTagTime;
  x.u.time = {static_cast<std::uint16_t>(ms), static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(mi),
              static_cast<std::int8_t>(h)};
  return x;
}

// Sets the key's value directly (same tag), encodes, and returns the bytes.
Bytes Encode(unsigned type, const cv::Value &v, int width = 0) {
  Key key(type, width);
  // Only the union is copied and nothing is converted, so v must hold the member that belongs to
  // type.
  key.k.value.u = v.u;
  EXPECT_EQ(cv::EncodeIndexKey(&key.k, nullptr), 1);
  Bytes b = key.bytes();
  // Decoding gives the value back.
  Key back(type, width);
  // Only the bytes go over: back's value has to come from decoding them.
  std::memcpy(back.k.bytes, key.k.bytes, key.k.width);
  EXPECT_EQ(cv::DecodeIndexKey(&back.k), 1);
  // The bytes are wiped before encoding again. Without this the comparison below would pass on the
  // copied bytes even if decoding had produced a wrong value.
  std::memset(back.k.bytes, 0, back.k.width);
  EXPECT_EQ(cv::EncodeIndexKey(&back.k, nullptr), 1);
  EXPECT_EQ(back.bytes(), b) << "type " << type;
  return b;
}

// Char answers 0 because its width is chosen for each index; the other types listed have a fixed
// width.
TEST(ColumnKey, WidthsByType) {
  EXPECT_EQ(cv::GetIndexKeyWidth(cv::kTagChar), 0);
  EXPECT_EQ(cv::GetIndexKeyWidth(cv::kTagDecimal), 8);
  EXPECT_EQ(cv::GetIndexKeyWidth(cv::kTagFloat), 8);
  EXPECT_EQ(cv::GetIndexKeyWidth(cv::kTagDateTime), 8);
  EXPECT_EQ(cv::GetIndexKeyWidth(cv::kTagLargeInt), 8);
  EXPECT_EQ(cv::GetIndexKeyWidth(cv::kTagInteger), 4);
  EXPECT_EQ(cv::GetIndexKeyWidth(cv::kTagDate), 4);
  EXPECT_EQ(cv::GetIndexKeyWidth(cv::kTagTime), 4);
  EXPECT_EQ(cv::GetIndexKeyWidth(cv::kTagSmallInt), 2);
  EXPECT_EQ(cv::GetIndexKeyWidth(cv::kTagLogical), 2);
  EXPECT_EQ(cv::GetIndexKeyWidth(cv::kTagRowObject), 25);
  // Width 0 is also the answer for Char, so the message is what marks an unknown type. Errors are
  // cleared first so that an earlier one cannot satisfy the check.
  cv::ClearErrors();
  EXPECT_EQ(cv::GetIndexKeyWidth(cv::kTagPen), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgKeyTypeUnknown));
  cv::ClearErrors();
}

// Signed numbers are stored high byte first with the sign bit flipped, so integer -1 (FFFFFFFF)
// becomes 7FFFFFFF and sorts just before 0 (80000000). A negative float has all its bits inverted
// instead: -1.0 is BFF0... and becomes 400FFF..., which makes larger magnitudes sort lower.
TEST(ColumnKey, BytesOfEveryType) {
  struct Row {
    const char *what;
    unsigned type;
    cv::Value value;
    Bytes bytes;
  };
  cv::Value yes{}, no{};
  yes.tag = no.tag = cv::kTagLogical;
  yes.u.logical = 1;
  cv::Value small{}, large{}, dt{};
  small.tag = cv::kTagSmallInt;
  small.u.smallInt = -2;
  large.tag = cv::kTagLargeInt;
  large.u.largeInt = -1;
  dt.tag = cv::kTagDateTime;
  // The time part is written milliseconds, seconds, minutes, hours: 03:58. Its key is the year
  // with its top bit flipped (07E4 to 87E4), month 0C, day 0F, then 14,280,000 milliseconds since
  // midnight (00D9E540) with the sign bit flipped.
  dt.u.dateTime = {{2020, 12, 15}, {0, 0, 58, 3}};
  cv::Value noTime = Time(0, 0, 0, 0);
  // No time is encoded as -1 millisecond, 7FFFFFFF, which sorts just before midnight at 80000000.
  noTime.u.time.hour = -1;
  const std::vector<Row> rows = {
      {"integer -1", cv::kTagInteger, Int(-1), {0x7F, 0xFF, 0xFF, 0xFF}},
      {"integer 0", cv::kTagInteger, Int(0), {0x80, 0x00, 0x00, 0x00}},
      {"integer 1", cv::kTagInteger, Int(1), {0x80, 0x00, 0x00, 0x01}},
      {"smallint -2", cv::kTagSmallInt, small, {0x7F, 0xFE}},
      {"float 1", cv::kTagFloat, Dbl(1.0), {0xBF, 0xF0, 0, 0, 0, 0, 0, 0}},
      {"float -1", cv::kTagFloat, Dbl(-1.0), {0x40, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"float 0", cv::kTagFloat, Dbl(0.0), {0x80, 0, 0, 0, 0, 0, 0, 0}},
      {"decimal 2.5", cv::kTagDecimal, Dbl(2.5, cv::kTagDecimal), {0xC0, 0x04, 0, 0, 0, 0, 0, 0}},
      {"date 2007-12-31", cv::kTagDate, Date(2007, 12, 31), {0x07, 0xD7, 0x0C, 0x1F}},
      {"date 2008-01-01", cv::kTagDate, Date(2008, 1, 1), {0x07, 0xD8, 0x01, 0x01}},
      {"no date", cv::kTagDate, Date(0, 0, 0), {0, 0, 0, 0}},
      {"true", cv::kTagLogical, yes, {0x80, 0x01}},
      {"false", cv::kTagLogical, no, {0x80, 0x00}},
      {"time 00:00:01", cv::kTagTime, Time(0, 0, 1, 0), {0x80, 0x00, 0x03, 0xE8}},
      {"no time", cv::kTagTime, noTime, {0x7F, 0xFF, 0xFF, 0xFF}},
      {"datetime 2020-12-15 03:58", cv::kTagDateTime, dt, {0x87, 0xE4, 0x0C, 0x0F, 0x80, 0xD9, 0xE5, 0x40}},
      {"largeint -1", cv::kTagLargeInt, large, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Row &r : rows) EXPECT_EQ(Encode(r.type, r.value), r.bytes) << r.what;
}

TEST(ColumnKey, NumbersSortByValue) {
  // The list crosses zero and runs to both extremes, since negative and positive floats are
  // encoded by different rules and must still meet in order.
  const std::vector<double> floats = {-1e300, -2.0, -1.0, -0.5, 0.0, 1e-300, 1.0, 2.0, 1e300};
  for (std::size_t i = 1; i < floats.size(); ++i)
    EXPECT_LT(Encode(cv::kTagFloat, Dbl(floats[i - 1])), Encode(cv::kTagFloat, Dbl(floats[i])))
        << floats[i - 1] << " < " << floats[i];
  // The two zeros differ in their sign bit but are equal as numbers; with different keys, a search
  // for one would miss rows stored with the other.
  EXPECT_EQ(Encode(cv::kTagFloat, Dbl(-0.0)), Encode(cv::kTagFloat, Dbl(0.0)));
  // 255 and 256 check the byte order: with the low byte first, 255 would sort after 256.
  const std::vector<int> ints = {INT32_MIN, -70000, -1, 0, 1, 255, 256, INT32_MAX};
  for (std::size_t i = 1; i < ints.size(); ++i)
    EXPECT_LT(Encode(cv::kTagInteger, Int(ints[i - 1])), Encode(cv::kTagInteger, Int(ints[i])));
  EXPECT_LT(Encode(cv::kTagTime, Time(9, 59, 59, 999)), Encode(cv::kTagTime, Time(10, 0, 0, 0)));
}

TEST(ColumnKey, CharKeysPadCutAndReportTheCut) {
  Key key(cv::kTagChar, 5);
  cv::Value text{};
  ASSERT_EQ(cv::MakeValue(&text, cv::kTagChar, "abc  "), 1);
  // The -1 asks for no rounding to decimals and has no bearing on text.
  ASSERT_EQ(cv::MakeKeyValue(&text, &key.k, -1, 0), 1);
  int shorter = 0;
  ASSERT_EQ(cv::EncodeIndexKey(&key.k, &shorter), 1);
  // Trailing blanks dropped, the letters folded as every program folds them.
  EXPECT_EQ(key.bytes(), (Bytes{'A', 'B', 'C', 0, 0}));
  EXPECT_EQ(shorter, 1);
  cv::FreeValue(&text);

  Key wide(cv::kTagChar, 10);
  ASSERT_EQ(cv::MakeValue(&text, cv::kTagChar, "abcdefg"), 1);
  ASSERT_EQ(cv::MakeKeyValue(&text, &wide.k, -1, 0), 1);
  ASSERT_EQ(cv::EncodeIndexKey(&wide.k, nullptr), 1);
  int cut = 0;
  // Copying into a narrower key cuts the text to that key's width: seven letters into five leave
  // ABCDE, and the cut is reported through the last argument. Both the value and the bytes of the
  // target are set.
  ASSERT_EQ(cv::CopyIndexKey(&key.k, &wide.k, &cut), 1);
  EXPECT_EQ(cut, 1);
  EXPECT_STREQ(cv::GetValueString(&key.k.value), "ABCDE");
  EXPECT_EQ(key.bytes(), (Bytes{'A', 'B', 'C', 'D', 'E'}));
  cv::FreeValue(&text);
  // A prefix sorts before its extensions.
  Key a(cv::kTagChar, 6), b(cv::kTagChar, 6);
  cv::MakeValue(&text, cv::kTagChar, "ab");
  cv::MakeKeyValue(&text, &a.k, -1, 0);
  // The text is freed before the key is encoded, which relies on the key holding its own copy.
  cv::FreeValue(&text);
  cv::MakeValue(&text, cv::kTagChar, "ab ");  // the same once trimmed
  cv::MakeKeyValue(&text, &b.k, -1, 0);
  cv::FreeValue(&text);
  cv::EncodeIndexKey(&a.k, nullptr);
  cv::EncodeIndexKey(&b.k, nullptr);
  EXPECT_EQ(a.bytes(), b.bytes());
  // The third byte decides: the zero padding of "ab" is lower than '!' (0x21).
  cv::MakeValue(&text, cv::kTagChar, "ab!");
  cv::MakeKeyValue(&text, &b.k, -1, 0);
  cv::FreeValue(&text);
  cv::EncodeIndexKey(&b.k, nullptr);
  EXPECT_LT(a.bytes(), b.bytes());
}

TEST(ColumnKey, KeyValuesFromOtherValues) {
  Key dec(cv::kTagDecimal);
  cv::Value v = Dbl(2.345);
  ASSERT_EQ(cv::MakeKeyValue(&v, &dec.k, 2, 0), 1);
  EXPECT_DOUBLE_EQ(dec.k.value.u.number, 2.35);
  // With -1 decimals the number is taken over unrounded; with 2 it was rounded above.
  ASSERT_EQ(cv::MakeKeyValue(&v, &dec.k, -1, 0), 1);
  EXPECT_DOUBLE_EQ(dec.k.value.u.number, 2.345);
  v = Dbl(-2.345);
  ASSERT_EQ(cv::MakeKeyValue(&v, &dec.k, 2, 0), 1);
  EXPECT_DOUBLE_EQ(dec.k.value.u.number, -2.34);  // half up, toward the larger value

  Key logical(cv::kTagLogical);
  cv::Value text{};
  for (const char *t : {"yes", "T", "1"}) {
    cv::MakeValue(&text, cv::kTagChar, t);
    ASSERT_EQ(cv::MakeKeyValue(&text, &logical.k, -1, 0), 1);
    EXPECT_EQ(logical.k.value.u.logical, 1) << t;
    cv::FreeValue(&text);
  }
  cv::MakeValue(&text, cv::kTagChar, "no");
  cv::MakeKeyValue(&text, &logical.k, -1, 0);
  EXPECT_EQ(logical.k.value.u.logical, 0);
  cv::FreeValue(&text);

  Key integer(cv::kTagInteger);
  // Conversion to an integer key rounds to the nearest, where cutting off the fraction would give
  // 41.
  v = Dbl(41.6);
  ASSERT_EQ(cv::MakeKeyValue(&v, &integer.k, -1, 0), 1);
  EXPECT_EQ(integer.k.value.u.integer, 42);

  // A key made as a data file would store it: a number too wide for the field keeps the
  // nearest value that fits, as the file does.
  v = Dbl(123456.789);
  // Width 8 counts the decimal point: five digits, the point and two decimals make 99999.99 the
  // largest value, while 123456.79 would need nine characters.
  ASSERT_EQ(cv::FormatKeyDecimal(&v, &dec.k, 8, 2), 1);
  EXPECT_DOUBLE_EQ(dec.k.value.u.number, 99999.99);
  v = Dbl(12.3456);
  ASSERT_EQ(cv::FormatKeyDecimal(&v, &dec.k, 8, 2), 1);
  EXPECT_DOUBLE_EQ(dec.k.value.u.number, 12.35);
}

// Scans through index records on a real file.
struct IndexFixture {
  cv::IndexFile *f = nullptr;
  cv::IndexRecord rec{};
  // The file must exist and be in use before an index is added to it. Each test passes its own
  // file name, and a nonzero unique makes the index refuse repeated values.
  IndexFixture(unsigned type, int width, int unique, const char *name) {
    std::string path = cvtest::TempDir() + "/" + name;
    int h = cv::NewVFileHandle(path.c_str(), cv::kKindIndex);
    EXPECT_EQ(cv::CreateIndexFile(h, 0, &f), 1);
    EXPECT_EQ(cv::BeginIndexFileUse(f, 2), 1);
    EXPECT_EQ(cv::AddIndexToFile(f, &rec, type, width, unique), 1);
  }
  // Teardown runs the setup backwards: the record goes first, then the use of the file ends, then
  // the file is closed.
  ~IndexFixture() {
    cv::FreeIndexRecord(&rec);
    cv::EndIndexFileUse(f);
    cv::CloseIndexFile(f);
  }
};

TEST(ColumnKey, RecordScans) {
  IndexFixture ix(cv::kTagInteger, 0, 0, "scans.IND");
  Key key(cv::kTagInteger);
  // -5 is inserted last and must still be read first: the order comes from the keys, not from the
  // insertions.
  const std::vector<std::pair<int, int>> entries = {{10, 1}, {20, 2}, {20, 3}, {20, 4}, {30, 5}, {-5, 6}};
  for (auto [value, row] : entries) {
    key.k.value.u.integer = value;
    key.k.rowId = row;
    ASSERT_EQ(cv::InsertIndexKey(ix.f, &ix.rec, &key.k), 1);
  }
  key.k.value.u.integer = 20;
  // The search stops at the first entry with this value and writes that entry's row number into
  // the search key, replacing the 5 or 6 left by the inserts.
  ASSERT_EQ(cv::FindIndexKey(ix.f, &ix.rec, &key.k), 1);
  EXPECT_EQ(key.k.rowId, 3);  // rows 2, 3, 4 inserted in that order stand 3, 4, 2
  EXPECT_EQ(ix.rec.current.rowId, 3);
  Key out(cv::kTagInteger);
  ASSERT_EQ(cv::NextIndexKey(ix.f, &ix.rec, &out.k), 1);
  EXPECT_EQ(out.k.rowId, 4);
  // The scan stands on row 4, so row 2, the last entry of 20, is skipped to reach 30.
  ASSERT_EQ(cv::NextDistinctIndexKey(ix.f, &ix.rec, &out.k), 1);
  EXPECT_EQ(out.k.value.u.integer, 30);
  // Running past the last entry returns 0 and leaves no current entry, shown by row number 0.
  EXPECT_EQ(cv::NextIndexKey(ix.f, &ix.rec, &out.k), 0);
  EXPECT_EQ(ix.rec.current.rowId, 0);
  ASSERT_EQ(cv::FindLastIndexKey(ix.f, &ix.rec, &key.k), 1);
  EXPECT_EQ(key.k.rowId, 2);
  // From row 2, the last of the 20s, this steps back over rows 4 and 3 to 10.
  ASSERT_EQ(cv::PrevDistinctIndexKey(ix.f, &ix.rec, &out.k), 1);
  EXPECT_EQ(out.k.value.u.integer, 10);
  ASSERT_EQ(cv::ReadFirstIndexKey(ix.f, &ix.rec, &out.k), 1);
  EXPECT_EQ(out.k.value.u.integer, -5);
  ASSERT_EQ(cv::ReadLastIndexKey(ix.f, &ix.rec, &out.k), 1);
  EXPECT_EQ(out.k.value.u.integer, 30);
  // An absent key: 0, and the scan stands at the next greater key.
  key.k.value.u.integer = 15;
  EXPECT_EQ(cv::FindIndexKey(ix.f, &ix.rec, &key.k), 0);
  ASSERT_EQ(cv::GetIndexKeyValue(&ix.rec, &out.k), 1);
  EXPECT_EQ(out.k.value.u.integer, 20);
  // A search key of another type is converted to the index's type.
  Key fl(cv::kTagFloat);
  fl.k.value.u.number = 30.0;
  // The row number is written into the Float key the caller passed, although the comparison is
  // made in Integer.
  ASSERT_EQ(cv::FindIndexKey(ix.f, &ix.rec, &fl.k), 1);
  EXPECT_EQ(fl.k.rowId, 5);
  // Deleting the current entry clears the position; the scan goes on after an insert.
  key.k.value.u.integer = 30;
  // Value and row number together name one entry; a value alone may stand for several, as 20 does
  // here.
  key.k.rowId = 5;
  ASSERT_EQ(cv::DeleteIndexKey(ix.f, &ix.rec, &key.k), 1);
  EXPECT_EQ(ix.rec.current.rowId, 0);
  key.k.value.u.integer = 10;
  ASSERT_EQ(cv::FindIndexKey(ix.f, &ix.rec, &key.k), 1);
  key.k.value.u.integer = 11;
  key.k.rowId = 7;
  Key ins(cv::kTagInteger);
  ins.k.value.u.integer = 11;
  ins.k.rowId = 7;
  ASSERT_EQ(cv::InsertIndexKey(ix.f, &ix.rec, &ins.k), 1);
  // The scan stood on 10 when 11 was inserted. The next step must see the new entry and not go on
  // to 20.
  ASSERT_EQ(cv::NextIndexKey(ix.f, &ix.rec, &out.k), 1);
  EXPECT_EQ(out.k.value.u.integer, 11);
}

TEST(ColumnKey, UniqueIndexRefusesADuplicate) {
  IndexFixture ix(cv::kTagChar, 8, 1, "unique.IND");
  Key key(cv::kTagChar, 8);
  cv::Value text{};
  cv::MakeValue(&text, cv::kTagChar, "Paris");
  cv::MakeKeyValue(&text, &key.k, -1, 0);
  cv::FreeValue(&text);
  key.k.rowId = 1;
  ASSERT_EQ(cv::InsertIndexKey(ix.f, &ix.rec, &key.k), 1);
  // Another row number does not make the entry distinct: a unique index compares the text alone.
  key.k.rowId = 2;
  EXPECT_EQ(cv::InsertIndexKey(ix.f, &ix.rec, &key.k), 0);
  // A search text longer than the index's width cannot match.
  Key longer(cv::kTagChar, 20);
  cv::MakeValue(&text, cv::kTagChar, "Paris-Plage-Sud");
  cv::MakeKeyValue(&text, &longer.k, -1, 0);
  cv::FreeValue(&text);
  EXPECT_EQ(cv::FindIndexKey(ix.f, &ix.rec, &longer.k), 0);
  // The key went in with row number 2 and comes back with 1, so the refused insert left the first
  // entry in place.
  ASSERT_EQ(cv::FindIndexKey(ix.f, &ix.rec, &key.k), 1);
  EXPECT_EQ(key.k.rowId, 1);
}

}  // namespace
