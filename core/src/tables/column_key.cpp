// Index keys and the scans of one index. Keys are byte strings whose unsigned order is
// the order of their values; the scans keep their place in the index record's current
// key and find it again when the tree changed under them.
#include "tables/column_key.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "foundation/charset.h"
#include "tables/formats/dbase/dbase_source.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/numbers.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Stores the low n bytes of v, most significant first, so that memcmp orders the result as
// unsigned numbers; higher bits of v are dropped. For example 0x80000005 with n = 4 becomes 80 00
// 00 05.
void PutBE(std::uint8_t *p, std::uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) {
    p[i] = static_cast<std::uint8_t>(v);
    v >>= 8;
  }
}
std::uint64_t GetBE(const std::uint8_t *p, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

bool IsTextKey(unsigned type) { return type == kTagChar || type == kTagStringBlock; }

// Rounds halves towards positive infinity, so -2.5 at 0 places gives -2. The slack rescues
// products that land just under a half: 1.005 at 2 places makes y about 100.49999999999999, the
// floor gives 100, and the leftover fraction is so near 1 that f becomes 101 and the result 1.01.
// Any negative count of decimals leaves the value as it is.
double RoundKeyDecimal(double v, int decimals) {
  if (decimals < 0) return v;
  double p = std::pow(10.0, decimals);
  double y = v * p;
  double f = std::floor(y + 0.5);
  double slack = 8 * DBL_EPSILON * (std::fabs(y) > 1.0 ? std::fabs(y) : 1.0);
  if (y + 0.5 - f > 1.0 - slack) f += 1.0;
  return f / p;
}

// The text block of a text key (width + 1 bytes).
char *KeyText(IndexKey *key) {
  if (key->value.tag == kTagStringBlock) return key->value.u.block;
  return GetValueString(&key->value);
}

}  // namespace

// A width of 0 has two meanings here: a text type, whose width the caller must supply, or an
// unknown type, which also posts an error. InitIndexKey asks only for non-text types, so it can
// treat 0 as failure.
int GetIndexKeyWidth(unsigned type) {
  switch (type) {
    case kTagChar:
    case kTagStringBlock: return 0;
    case kTagDecimal:
    case kTagFloat:
    case kTagDateTime:
    case kTagLargeInt: return 8;
    case kTagInteger:
    case kTagDate:
    case kTagTime: return 4;
    case kTagSmallInt:
    case kTagLogical: return 2;
    case kTagRowObject: return 25;
    default: {
      char n[16];
      std::snprintf(n, sizeof n, "%d", static_cast<int>(type));
      PostError(4, kMsgKeyTypeUnknown, n, nullptr);
      return 0;
    }
  }
}

// Leaves the key zeroed, so it can be freed again or passed to InitIndexKey. A string block is a
// handle the key owns itself, so it is freed here and its value reset instead of going through
// FreeValue.
void FreeIndexKey(IndexKey *key) {
  if (!key) return;
  ffree2(&key->bytes);
  if (key->value.tag == kTagStringBlock) {
    ffree2(&key->value.u.block);
    key->value = Value{};
  } else {
    FreeValue(&key->value);
  }
  *key = IndexKey{};
}

// Frees what the key held before, so the structure must be zeroed or already initialised: stray
// pointers in it would be freed. The caller's width counts only for text types. The type set here
// stays in value.tag and steers all later encoding and decoding.
int InitIndexKey(IndexKey *key, unsigned type, int width) {
  FreeIndexKey(key);
  if (!IsTextKey(type)) {
    width = GetIndexKeyWidth(type);
    if (width == 0) return 0;
  }
  // The width is kept in one byte, hence 255. The 256-byte probe buffers of the scans below rely
  // on this limit too.
  if (width < 1 || width > 255) return 0;
  key->width = static_cast<std::uint8_t>(width);
  if (!falloc2(static_cast<std::uint32_t>(width), &key->bytes, nullptr)) return 0;
  key->value.tag = type;
  if (type == kTagChar) {
    char *text = nullptr;
    // One byte more than the key width, for the terminating zero that the key bytes themselves do
    // not have.
    if (!AllocValueText(static_cast<std::uint32_t>(width + 1), &key->value, &text)) {
      FreeIndexKey(key);
      return 0;
    }
    key->value.tag = kTagChar;
  } else if (type == kTagStringBlock) {
    if (!falloc2(static_cast<std::uint32_t>(width + 1), &key->value.u.block, nullptr)) {
      FreeIndexKey(key);
      return 0;
    }
  } else if (type == kTagTime) {
    ClearTime(&key->value.u.time);
  } else if (type == kTagDateTime) {
    ClearDateTime(&key->value.u.dateTime);
  }
  return 1;
}

// Releases only what the record holds in memory; the slot in the index file stays.
// RemoveIndexFromFile is the call that drops both.
void FreeIndexRecord(IndexRecord *record) {
  if (!record) return;
  FreeIndexKey(&record->current);
  *record = IndexRecord{};
}

// Fills key->bytes from key->value and must run after each change of the value, since searches and
// inserts compare the bytes alone. The row id is not part of the bytes.
int EncodeIndexKey(IndexKey *key, int *shorter) {
  std::uint8_t *b = key->bytes;
  int w = key->width;
  if (shorter) *shorter = 0;
  if (!b) return 0;
  const Value &v = key->value;
  switch (v.tag) {
    case kTagChar:
    case kTagStringBlock: {
      const char *text = KeyText(key);
      std::size_t n = text ? std::strlen(text) : 0;
      // Clearing first removes the tail of an earlier, longer key and makes a prefix sort before
      // its extensions: at width 4, "AB" is 41 42 00 00 and comes before "ABC", 41 42 43 00.
      std::memset(b, 0, w);
      std::memcpy(b, text ? text : "", n < static_cast<std::size_t>(w) ? n : w);
      if (shorter && v.tag == kTagChar) *shorter = n < static_cast<std::size_t>(w);
      return 1;
    }
    case kTagDecimal:
    case kTagFloat: {
      std::uint64_t bits;
      double d = v.u.number;
      if (d == 0) d = 0.0;  // negative zero sorts with zero
      std::memcpy(&bits, &d, 8);
      // Negative doubles grow in magnitude as their bits grow, so all bits are inverted to reverse
      // their order, and positives get the top bit to sort above them. -2.0 starts 3F FF, -1.0
      // starts 40 0F and 1.0 starts BF F0.
      if (bits >> 63) bits = ~bits;
      else bits |= 1ull << 63;
      PutBE(b, bits, 8);
      return 1;
    }
    case kTagInteger:
      // Inverting the sign bit moves negatives below positives in unsigned order: -1 becomes 7F FF
      // FF FF, 0 becomes 80 00 00 00 and 1 becomes 80 00 00 01.
      PutBE(b, static_cast<std::uint32_t>(v.u.integer) ^ 0x80000000u, 4);
      return 1;
    case kTagSmallInt:
      PutBE(b, static_cast<std::uint16_t>(v.u.smallInt) ^ 0x8000u, 2);
      return 1;
    case kTagDate:
      // 15 March 2024 is stored as 07 E8 03 0F. DateTime inverts the top bit of its year, so its
      // first four bytes cannot be compared with a Date key.
      PutBE(b, static_cast<std::uint16_t>(v.u.date.year), 2);
      b[2] = v.u.date.month;
      b[3] = v.u.date.day;
      return 1;
    case kTagLogical: {
      std::int16_t wide = static_cast<std::int8_t>(v.u.logical);
      PutBE(b, static_cast<std::uint16_t>(wide) ^ 0x8000u, 2);
      return 1;
    }
    case kTagTime:
      // Noon is 43,200,000 ms, or 0x02932E00, and is stored as 82 93 2E 00. A negative count would
      // sort below midnight, and decoding turns it back into a cleared time.
      PutBE(b, static_cast<std::uint32_t>(TimeToMilliseconds(&v.u.time)) ^ 0x80000000u, 4);
      return 1;
    case kTagDateTime:
      // Parts run from most to least significant, so a later part decides only when all earlier
      // ones are equal.
      PutBE(b, static_cast<std::uint16_t>(v.u.dateTime.date.year) ^ 0x8000u, 2);
      b[2] = v.u.dateTime.date.month;
      b[3] = v.u.dateTime.date.day;
      PutBE(b + 4,
            static_cast<std::uint32_t>(TimeToMilliseconds(&v.u.dateTime.time)) ^ 0x80000000u, 4);
      return 1;
    case kTagLargeInt:
      PutBE(b, static_cast<std::uint64_t>(v.u.largeInt) ^ (1ull << 63), 8);
      return 1;
    default:
      return 0;
  }
}

// Rebuilds key->value from key->bytes. The bytes do not tell their type, so value.tag must already
// be set by InitIndexKey; the row id is left alone.
int DecodeIndexKey(IndexKey *key) {
  const std::uint8_t *b = key->bytes;
  int w = key->width;
  if (!b) return 0;
  Value &v = key->value;
  switch (v.tag) {
    case kTagChar:
    case kTagStringBlock: {
      char *text = KeyText(key);
      if (!text) return 0;
      std::memcpy(text, b, w);
      // A text that fills the whole width has no zero among its bytes; this uses the extra byte of
      // the text buffer. Shorter texts already end at their zero padding.
      text[w] = 0;
      return 1;
    }
    case kTagDecimal:
    case kTagFloat: {
      std::uint64_t bits = GetBE(b, 8);
      // Mirrors the encoding: a set top bit marks a former non-negative number, which only loses
      // that bit, while anything else was fully inverted.
      if (bits >> 63) bits &= ~(1ull << 63);
      else bits = ~bits;
      std::memcpy(&v.u.number, &bits, 8);
      return 1;
    }
    case kTagInteger:
      v.u.integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetBE(b, 4)) ^ 0x80000000u);
      return 1;
    case kTagSmallInt:
      v.u.smallInt = static_cast<std::int16_t>(static_cast<std::uint16_t>(GetBE(b, 2)) ^ 0x8000u);
      return 1;
    case kTagDate:
      v.u.date.year = static_cast<std::int16_t>(GetBE(b, 2));
      v.u.date.month = b[2];
      v.u.date.day = b[3];
      return 1;
    case kTagLogical:
      v.u.logical = (static_cast<std::uint16_t>(GetBE(b, 2)) ^ 0x8000u) != 0 ? 1 : 0;
      return 1;
    case kTagTime: {
      auto ms = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetBE(b, 4)) ^ 0x80000000u);
      // A count that is negative or refused as a time of day yields a cleared time, and the
      // decoding still succeeds.
      if (ms < 0 || !TimeFromMilliseconds(ms, &v.u.time)) ClearTime(&v.u.time);
      return 1;
    }
    case kTagDateTime: {
      v.u.dateTime.date.year =
          static_cast<std::int16_t>(static_cast<std::uint16_t>(GetBE(b, 2)) ^ 0x8000u);
      v.u.dateTime.date.month = b[2];
      v.u.dateTime.date.day = b[3];
      auto ms =
          static_cast<std::int32_t>(static_cast<std::uint32_t>(GetBE(b + 4, 4)) ^ 0x80000000u);
      if (ms < 0 || !TimeFromMilliseconds(ms, &v.u.dateTime.time))
        ClearTime(&v.u.dateTime.time);
      return 1;
    }
    case kTagLargeInt:
      v.u.largeInt = static_cast<std::int64_t>(GetBE(b, 8) ^ (1ull << 63));
      return 1;
    default:
      return 0;
  }
}

// The target must be initialised and keeps its own type and width. With differing types the value
// is converted into a temporary key of the target's shape, which is then copied by the same-type
// path; the recursion therefore goes one level deep.
int CopyIndexKey(IndexKey *target, const IndexKey *source, int *cut) {
  if (cut) *cut = 0;
  if (!target->bytes || !source->bytes) return 0;
  if (target->value.tag != source->value.tag) {
    IndexKey tmp{};
    if (!InitIndexKey(&tmp, target->value.tag, target->width)) return 0;
    int ok = MakeKeyValue(&source->value, &tmp, -1, 0);
    if (ok && IsTextKey(tmp.value.tag) && IsStringTag(source->value.tag)) {
      // The overflow is measured on the source text, because MakeKeyValue has already shortened
      // the temporary key to the width and nothing is left there to notice.
      const char *st = GetValueString(&source->value);
      if (cut && st && std::strlen(st) > target->width) *cut = 1;
    }
    if (ok) ok = EncodeIndexKey(&tmp, nullptr);
    if (ok) {
      tmp.rowId = source->rowId;
      ok = CopyIndexKey(target, &tmp, nullptr);
    }
    FreeIndexKey(&tmp);
    return ok;
  }
  target->rowId = source->rowId;
  // Text is copied into the target's own buffer. Assigning the whole value, as for the other
  // types, would leave two keys owning one buffer.
  if (IsTextKey(target->value.tag)) {
    char *dst = KeyText(target);
    const char *src = KeyText(const_cast<IndexKey *>(source));
    if (!dst || !src) return 0;
    std::size_t n = std::strlen(src);
    if (cut) *cut = n > target->width;
    strcpyn(dst, src, static_cast<std::size_t>(target->width) + 1);
  } else {
    target->value = source->value;
  }
  int n = target->width < source->width ? target->width : source->width;
  // The bytes are taken over as they stand, not encoded from the value, so a source whose value
  // was set without EncodeIndexKey passes on old bytes. PrepareSearch encodes again for that
  // reason.
  std::memcpy(target->bytes, source->bytes, n);
  if (target->width > n) std::memset(target->bytes + n, 0, target->width - n);
  return 1;
}

// The type already in the key decides the conversion, not that of the value. Only key->value is
// set; EncodeIndexKey has to follow before the key is used in the tree.
int MakeKeyValue(const Value *value, IndexKey *key, int decimals, int normalizationId) {
  Value &kv = key->value;
  switch (kv.tag) {
    case kTagChar: {
      char *text = KeyText(key);
      if (!text) return 0;
      char buffer[512];
      const char *src = IsStringTag(value->tag) ? GetValueString(value) : nullptr;
      if (!src) {
        ValueToText(value, buffer, sizeof buffer, -1);
        src = buffer;
      }
      // The order matters: the text is cut first, then trimmed, so blanks that end up last through
      // the cut go too. At width 4, "AB  CD" becomes "AB  " and then "AB".
      strcpyn(text, src, static_cast<std::size_t>(key->width) + 1);
      TrimTrailingSpace(text);
      NormalizeText(text, normalizationId);
      return 1;
    }
    case kTagDecimal: {
      double d = 0;
      if (value->tag == kTagDecimal || value->tag == kTagFloat) d = value->u.number;
      else if (!ValueToDouble(value, &d)) return 0;
      // Decimal is the only type rounded here, so values that differ beyond the column's places
      // share one key; Float keeps the number exactly.
      kv.u.number = RoundKeyDecimal(d, decimals);
      return 1;
    }
    case kTagFloat:
      if (value->tag == kTagFloat || value->tag == kTagDecimal) {
        kv.u.number = value->u.number;
        return 1;
      }
      return ValueToDouble(value, &kv.u.number);
    case kTagInteger:
      if (value->tag == kTagInteger) {
        kv.u.integer = value->u.integer;
        return 1;
      }
      return ValueToLong(value, &kv.u.integer);
    case kTagSmallInt:
      if (value->tag == kTagSmallInt) {
        kv.u.smallInt = value->u.smallInt;
        return 1;
      }
      return ValueToShort(value, &kv.u.smallInt);
    case kTagLargeInt:
      if (value->tag == kTagLargeInt) {
        kv.u.largeInt = value->u.largeInt;
        return 1;
      }
      return ValueToInt64(value, &kv.u.largeInt);
    case kTagDate:
      if (value->tag == kTagDate) {
        kv.u.date = value->u.date;
        return 1;
      }
      return ValueToDate(value, &kv.u.date);
    case kTagTime:
      if (value->tag == kTagTime) {
        kv.u.time = value->u.time;
        return 1;
      }
      return ValueToTime(value, &kv.u.time);
    case kTagDateTime:
      if (value->tag == kTagDateTime) {
        kv.u.dateTime = value->u.dateTime;
        return 1;
      }
      return ValueToDateTime(value, &kv.u.dateTime);
    case kTagLogical:
      // Reduced to 0 or 1, so that every true value gets the same key whatever non-zero number it
      // held.
      kv.u.logical = value->tag == kTagLogical ? (value->u.logical != 0) : (ValueToBool(value) != 0);
      return 1;
    default:
      return 0;
  }
}

// Gets its result by writing the number as field text and reading that text back. With width 6 and
// 2 decimals, 3.14159 would be written as 3.14, and 3.14 becomes the key value.
int FormatKeyDecimal(const Value *value, IndexKey *key, int width, int decimals) {
  double d = 0;
  if (value->tag == kTagDecimal || value->tag == kTagFloat) d = value->u.number;
  else if (!ValueToDouble(value, &d)) return 0;
  // The key holds what a data file stores, a value that does not fit included: the
  // data file keeps the nearest value that fits, so the key does too.
  char text[300];
  FormatDbaseNumber(text, width, decimals < 0 ? 0 : decimals, d, 1);
  const char *p = text;
  while (*p == ' ') ++p;
  double back = 0;
  // Blank text, or text that is not a number, counts as 0.
  if (*p && !ParseDouble(p, &back)) back = 0;
  Value tmp{};
  tmp.tag = kTagFloat;
  tmp.u.number = back;
  return MakeKeyValue(&tmp, key, decimals, 0);
}

double KeyAsDouble(const IndexKey *key) {
  double d = 0;
  ValueToDouble(&key->value, &d);
  return d;
}
std::int32_t KeyAsLong(const IndexKey *key) {
  std::int32_t n = 0;
  ValueToLong(&key->value, &n);
  return n;
}
std::int64_t KeyAsInt64(const IndexKey *key) {
  std::int64_t n = 0;
  ValueToInt64(&key->value, &n);
  return n;
}

// ---- Indexes of a file ------------------------------------------------------------------
int AddIndexToFile(IndexFile *file, IndexRecord *record, unsigned type, int width, int unique) {
  // The key buffer is made before the slot, so a bad type or width fails without touching the
  // file; if the slot cannot be added, the record is emptied again.
  FreeIndexRecord(record);
  int limit = file->blockSize == kIndexBlockTable ? kIndexMaxWidthTable : kIndexMaxWidthTemporary;
  if (IsTextKey(type) && width > limit) width = limit;
  if (!InitIndexKey(&record->current, type, width)) return 0;
  int slot = 0;
  // Takes the width from the finished key, since InitIndexKey replaces the caller's width for
  // fixed-size types and text may have been limited above.
  if (!AddIndexSlot(file, record->current.width, &slot)) {
    FreeIndexRecord(record);
    return 0;
  }
  record->slot = slot;
  record->unique = unique ? 1 : 0;
  return 1;
}

// The record is emptied even when the slot could not be removed; only the result tells of that.
int RemoveIndexFromFile(IndexFile *file, IndexRecord *record) {
  int ok = RemoveIndexSlot(file, record->slot);
  FreeIndexRecord(record);
  return ok;
}

// Checks the slot number, then the slot, then the width against the column's type. A failure up to
// the slot check leaves the record as it was; a later one leaves it empty.
int OpenIndexInFile(const char *slotText, IndexFile *file, IndexRecord *record, unsigned type,
                    int width, int unique) {
  std::int32_t slot = 0;
  if (!slotText || !ParseInt(slotText, &slot) || slot < 1) return 0;
  if (!BeginIndexFileUse(file, 1)) return 0;
  // The number is checked against slotCount before the array is read, and a root of 0 means the
  // slot holds no index.
  bool ok = slot <= file->slotCount && file->slots[slot - 1].root != 0;
  int slotWidth = ok ? file->slots[slot - 1].width : 0;
  EndIndexFileUse(file);
  if (!ok) return 0;
  FreeIndexRecord(record);
  if (!IsTextKey(type)) width = GetIndexKeyWidth(type);
  // A slot wider than its text column's keys was not made for the column: its header
  // entry is damaged. (Of another type's width, the column is not the one it was made for.)
  if (IsTextKey(type) && slotWidth > width) file->slots[slot - 1].damaged = 1;
  if (file->slots[slot - 1].damaged) {
    // The slot's own width cannot be trusted: the column's is taken, and every use of the
    // slot fails as damaged (a query then reads the rows instead).
    int limit = file->blockSize == kIndexBlockTable ? kIndexMaxWidthTable : kIndexMaxWidthTemporary;
    // At least 1, because InitIndexKey refuses a width of 0.
    slotWidth = std::max(1, std::min(width, limit));
  }
  // A text column may be wider than its slot: for a 200-byte column with a 100-byte slot the keys
  // hold the first 100 bytes. Other types need the exact width, so an Integer column, 4 bytes, is
  // refused on an 8-byte slot.
  if (width != slotWidth && !(IsTextKey(type) && width > slotWidth)) return 0;
  if (!InitIndexKey(&record->current, type, slotWidth)) return 0;
  record->slot = slot;
  record->unique = unique ? 1 : 0;
  record->seenChanges = file->slots[slot - 1].changes;
  return 1;
}

// ---- Scans --------------------------------------------------------------------------------
namespace {

// Row id 0 alone marks the lack of a current entry; the key bytes and value stay behind and must
// not be read as a position.
void ClearCurrent(IndexRecord *record) { record->current.rowId = 0; }

// After a structural change the slot's position may have moved: find the current entry
// again by its key and row id.
int Reposition(IndexFile *file, IndexRecord *record) {
  IndexSlot &s = file->slots[record->slot - 1];
  // The change counter makes the usual case cheap: the tree is searched again only if the slot
  // changed since this record last looked.
  if (record->seenChanges == s.changes) return 1;
  record->seenChanges = s.changes;
  if (record->current.rowId == 0) return 1;
  std::uint8_t probe[256];
  std::memcpy(probe, record->current.bytes, record->current.width);
  std::uint32_t v = static_cast<std::uint32_t>(record->current.rowId);
  // Key and row id are matched together, as rows with equal values share a key. If the entry is
  // gone, the record loses its current entry, and Step, which ignores this result, goes on from
  // where the search left the slot.
  if (SearchIndex(file, record->slot, probe, kSearchExact, &v) == 1) return 1;
  ClearCurrent(record);
  return 0;
}

// One move of a scan. Repositioning must come before StepIndex, which writes the next key over the
// record's current bytes. A result of 0 covers both the end of the index and an error, and leaves
// no current entry.
int Step(IndexFile *file, IndexRecord *record, int direction, IndexKey *out) {
  if (record->slot < 1 || record->slot > file->slotCount) return 0;
  Reposition(file, record);
  std::uint32_t value = 0;
  if (!StepIndex(file, record->slot, direction, record->current.bytes, &value)) {
    ClearCurrent(record);
    return 0;
  }
  record->current.rowId = static_cast<std::int32_t>(value);
  DecodeIndexKey(&record->current);
  if (out) CopyIndexKey(out, &record->current, nullptr);
  return 1;
}

int NextEqualRows(IndexFile *file, IndexRecord *record, std::vector<std::int32_t> *rows) {
  if (record->slot < 1 || record->slot > file->slotCount || record->current.rowId == 0) return 0;
  Reposition(file, record);
  // Checked a second time because Reposition clears the current entry when it no longer finds it
  // in the tree.
  if (record->current.rowId == 0) return 0;
  // Each entry's key is compared as the index holds it; only the entry that ends the run
  // is decoded, as a step to it would.
  const int width = record->current.width;
  // The step goes into a separate buffer, so the key of the run stays in the record for the
  // comparison.
  std::uint8_t next[256];
  int appended = 0;
  // Say the current row is 5, row 7 of the same key follows in this leaf and row 9 in the next.
  // The first round takes 7 from the leaf, then steps to 9 and appends it; the second takes
  // nothing, steps onto another key and returns 2.
  for (;;) {
    // The rest of the run within the leaf at hand is taken at once; a step goes on from
    // its end (into the next leaf, or onto the key after the run).
    const int taken = TakeEqualInLeaf(file, record->slot, record->current.bytes, width, rows);
    if (taken > 0) {
      record->current.rowId = rows->back();
      appended += taken;
    }
    std::uint32_t value = 0;
    if (!StepIndex(file, record->slot, +1, next, &value)) {
      ClearCurrent(record);
      return appended;
    }
    // The first entry with another key becomes the current one, but its row is not appended.
    if (std::memcmp(next, record->current.bytes, static_cast<std::size_t>(width)) != 0) {
      std::memcpy(record->current.bytes, next, static_cast<std::size_t>(width));
      record->current.rowId = static_cast<std::int32_t>(value);
      DecodeIndexKey(&record->current);
      return appended;
    }
    record->current.rowId = static_cast<std::int32_t>(value);
    rows->push_back(static_cast<std::int32_t>(value));
    ++appended;
  }
}

// Without a current entry this is a plain step, so a scan begun at either end gets its first key.
// Otherwise it steps until the key bytes differ, passing each duplicate one by one.
int StepDistinct(IndexFile *file, IndexRecord *record, int direction, IndexKey *out) {
  if (record->current.rowId == 0) return Step(file, record, direction, out);
  std::uint8_t was[256];
  int w = record->current.width;
  // A copy is needed because every Step overwrites the record's bytes.
  std::memcpy(was, record->current.bytes, w);
  for (;;) {
    if (!Step(file, record, direction, nullptr)) return 0;
    if (std::memcmp(was, record->current.bytes, w) != 0) break;
  }
  if (out) CopyIndexKey(out, &record->current, nullptr);
  return 1;
}

// Copies the search key into the record's key (converted to the index's type) and encodes
// it; 0 when it cannot match (a text longer than the index's width).
int PrepareSearch(IndexRecord *record, IndexKey *key) {
  int cut = 0;
  if (!CopyIndexKey(&record->current, key, &cut)) return 0;
  // A text that had to be cut cannot equal any stored key: at width 4, "ABCDE" would become "ABCD"
  // and find the wrong entry.
  if (cut) return 0;
  if (!EncodeIndexKey(&record->current, nullptr)) return 0;
  return 1;
}

int Find(IndexFile *file, IndexRecord *record, IndexKey *key, int mode) {
  if (record->slot < 1 || record->slot > file->slotCount) return 0;
  // The search sets a new position, so changes made before it need no repositioning later.
  record->seenChanges = file->slots[record->slot - 1].changes;
  if (!PrepareSearch(record, key)) {
    ClearCurrent(record);
    return 0;
  }
  std::uint8_t probe[256];
  std::memcpy(probe, record->current.bytes, record->current.width);
  std::uint32_t value = 0;
  int r = SearchIndex(file, record->slot, probe, mode, &value);
  if (r < 0) {
    ClearCurrent(record);
    return 0;
  }
  IndexSlot &s = file->slots[record->slot - 1];
  if (r == 1) {
    record->current.rowId = static_cast<std::int32_t>(value);
    DecodeIndexKey(&record->current);
    key->rowId = static_cast<std::int32_t>(value);
    return 1;
  }
  // No equal key: the search stands at the next greater entry (the insertion point);
  // step onto it so that it becomes the current one.
  s.curPos -= 1;
  std::uint32_t v2 = 0;
  if (StepIndex(file, record->slot, +1, record->current.bytes, &v2)) {
    record->current.rowId = static_cast<std::int32_t>(v2);
    DecodeIndexKey(&record->current);
  } else {
    ClearCurrent(record);
  }
  return 0;
}

}  // namespace

// The caller sets the value and row id; the bytes are made here. Success leaves the record's
// current entry alone, failure clears it.
int InsertIndexKey(IndexFile *file, IndexRecord *record, IndexKey *key) {
  if (record->slot < 1 || record->slot > file->slotCount) return 0;
  if (!EncodeIndexKey(key, nullptr)) {
    ClearCurrent(record);
    return 0;
  }
  int r = InsertIndexEntry(file, record->slot, key->bytes, static_cast<std::uint32_t>(key->rowId),
                           record->unique);
  if (r != 1) {
    ClearCurrent(record);
    return 0;
  }
  return 1;
}

int DeleteIndexKey(IndexFile *file, IndexRecord *record, IndexKey *key) {
  if (record->slot < 1 || record->slot > file->slotCount) return 0;
  if (!EncodeIndexKey(key, nullptr)) return 0;
  int r = DeleteIndexEntry(file, record->slot, key->bytes, static_cast<std::uint32_t>(key->rowId));
  // Only deleting the current entry itself clears it, so both the row id and the key bytes must
  // match; any other deletion leaves the scan's entry in place.
  if (r && record->current.rowId == key->rowId &&
      std::memcmp(record->current.bytes, key->bytes, key->width) == 0)
    ClearCurrent(record);
  return r;
}

int FindIndexKey(IndexFile *file, IndexRecord *record, IndexKey *key) {
  return Find(file, record, key, kSearchFirst);
}

// Differs from FindIndexKey when several rows share the key: it lands on the last of them, the
// place to start walking the run backwards.
int FindLastIndexKey(IndexFile *file, IndexRecord *record, IndexKey *key) {
  return Find(file, record, key, kSearchLast);
}

// Stands before the first entry without making it current; the following NextIndexKey reads it.
// Noting the change count keeps that step from repositioning.
int SeekFirstIndexKey(IndexFile *file, IndexRecord *record) {
  ClearCurrent(record);
  // The slot number is checked before it is used as an array index, as a zeroed record has slot 0.
  record->seenChanges = record->slot >= 1 && record->slot <= file->slotCount
                            ? file->slots[record->slot - 1].changes
                            : 0;
  return SeekIndexStart(file, record->slot);
}

// The counterpart for backward scans: it stands after the last entry, which the next PrevIndexKey
// reads.
int SeekLastIndexKey(IndexFile *file, IndexRecord *record) {
  ClearCurrent(record);
  record->seenChanges = record->slot >= 1 && record->slot <= file->slotCount
                            ? file->slots[record->slot - 1].changes
                            : 0;
  return SeekIndexEnd(file, record->slot);
}

int NextIndexKey(IndexFile *file, IndexRecord *record, IndexKey *out) {
  return Step(file, record, +1, out);
}
int PrevIndexKey(IndexFile *file, IndexRecord *record, IndexKey *out) {
  return Step(file, record, -1, out);
}
int NextEqualIndexRows(IndexFile *file, IndexRecord *record, std::vector<std::int32_t> *rows) {
  // A missing list gives -1, so it can be told from 0, which means that no further rows were
  // appended.
  return rows ? NextEqualRows(file, record, rows) : -1;
}
int NextDistinctIndexKey(IndexFile *file, IndexRecord *record, IndexKey *out) {
  return StepDistinct(file, record, +1, out);
}
int PrevDistinctIndexKey(IndexFile *file, IndexRecord *record, IndexKey *out) {
  return StepDistinct(file, record, -1, out);
}
int ReadFirstIndexKey(IndexFile *file, IndexRecord *record, IndexKey *out) {
  // The step runs only if the seek succeeded.
  return SeekFirstIndexKey(file, record) && NextIndexKey(file, record, out);
}
int ReadLastIndexKey(IndexFile *file, IndexRecord *record, IndexKey *out) {
  return SeekLastIndexKey(file, record) && PrevIndexKey(file, record, out);
}

// Answers from the record's memory without touching the file or moving the scan, converting to the
// type that out was initialised with. It does not check whether the tree has changed since the
// last step.
int GetIndexKeyValue(const IndexRecord *record, IndexKey *out) {
  if (record->current.rowId == 0) return 0;
  return CopyIndexKey(out, &record->current, nullptr);
}

}  // namespace cv
