// Sort keys of Group By and Order By: each key item's value encoded into a fixed number
// of bytes so that comparing the bytes compares the values, the whole key being the
// items side by side. Texts are normalised (case and accents folded as the system's
// comparisons fold them); numbers are written big-endian with the sign arranged so that
// negative values come first; a descending item has its bytes inverted.
//
// A group key decides which rows are one group, so its texts keep everything `=` looks at:
// the whole text, normalised as comparisons normalise it, its trailing blanks included.
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/charset.h"
#include "tables/column_key.h"
#include "language/expressions/expression.h"
#include "foundation/mbstring.h"
#include "queries/queries.h"
#include "foundation/value.h"

namespace cv {

namespace {

void PutBigEndian(std::uint8_t *out, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) {
    out[i] = static_cast<std::uint8_t>(v & 0xFF);
    v >>= 8;
  }
}

void EncodeDouble(double d, std::uint8_t *out) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  if (bits & 0x8000000000000000ull) bits = ~bits;
  else bits |= 0x8000000000000000ull;
  PutBigEndian(out, bits, 8);
}

void EncodeTime(const TimeRec &t, std::uint8_t *out) {
  std::uint32_t ms = 0;
  if (t.hour >= 0)
    ms = ((static_cast<std::uint32_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000u +
         t.milliseconds;
  PutBigEndian(out, ms ^ 0x80000000u, 4);
}

}  // namespace

int SortKeyWidth(unsigned type, int textLength) {
  switch (type) {
    case kTagChar:
    case kTagFixedChar:
    case kTagBorrowedString:
    case kTagAlias:
    case kTagBorrowedAlias:
    case kTagStringBlock:
    case kTagMemo: {
      int w = textLength + 1;
      return w > kMaxQueryKeyWidth ? kMaxQueryKeyWidth : w;
    }
    case kTagDecimal:
    case kTagFloat:
    case kTagLargeInt: return 8;
    case kTagInteger: return 4;
    case kTagSmallInt: return 2;
    case kTagDate: return 4;
    case kTagLogical: return 1;
    case kTagTime: return 4;
    case kTagDateTime: return 8;
    case kTagObject:
    case kTagRowObject: return 16;
    default: return 0;
  }
}

void EncodeSortValue(const Value *value, std::uint8_t *out, int width, int descending) {
  if (!out || width <= 0) return;
  std::memset(out, 0, static_cast<std::size_t>(width));
  std::uint8_t tmp[8] = {};
  if (value) {
    switch (value->tag) {
      case kTagDecimal:
      case kTagFloat:
        EncodeDouble(value->u.number, tmp);
        std::memcpy(out, tmp, static_cast<std::size_t>(width < 8 ? width : 8));
        break;
      case kTagInteger:
        PutBigEndian(tmp, static_cast<std::uint32_t>(value->u.integer) ^ 0x80000000u, 4);
        std::memcpy(out, tmp, static_cast<std::size_t>(width < 4 ? width : 4));
        break;
      case kTagSmallInt:
        PutBigEndian(tmp, static_cast<std::uint16_t>(value->u.smallInt) ^ 0x8000u, 2);
        std::memcpy(out, tmp, static_cast<std::size_t>(width < 2 ? width : 2));
        break;
      case kTagLargeInt:
        PutBigEndian(tmp, static_cast<std::uint64_t>(value->u.largeInt) ^ 0x8000000000000000ull, 8);
        std::memcpy(out, tmp, static_cast<std::size_t>(width < 8 ? width : 8));
        break;
      case kTagDate:
        PutBigEndian(tmp, static_cast<std::uint16_t>(value->u.date.year) ^ 0x8000u, 2);
        tmp[2] = value->u.date.month;
        tmp[3] = value->u.date.day;
        std::memcpy(out, tmp, static_cast<std::size_t>(width < 4 ? width : 4));
        break;
      case kTagLogical:
        out[0] = value->u.logical ? 1 : 0;
        break;
      case kTagTime:
        EncodeTime(value->u.time, tmp);
        std::memcpy(out, tmp, static_cast<std::size_t>(width < 4 ? width : 4));
        break;
      case kTagDateTime: {
        PutBigEndian(tmp, static_cast<std::uint16_t>(value->u.dateTime.date.year) ^ 0x8000u, 2);
        tmp[2] = value->u.dateTime.date.month;
        tmp[3] = value->u.dateTime.date.day;
        EncodeTime(value->u.dateTime.time, tmp + 4);
        std::memcpy(out, tmp, static_cast<std::size_t>(width < 8 ? width : 8));
        break;
      }
      case kTagObject: {
        char name[64] = "";
        const ValueHooks &h = GetValueHooks();
        if (value->u.object.object && h.objectTypeName)
          h.objectTypeName(value->u.object.object, name, sizeof name);
        std::strncpy(reinterpret_cast<char *>(out), name, static_cast<std::size_t>(width));
        break;
      }
      default:
        if (IsStringTag(value->tag) || value->tag == kTagMemo) {
          // Only the text's own bytes are touched: the key was cleared above, and a
          // buffer cleared whole for every row cost more than the text itself.
          char text[kMaxQueryKeyWidth + 2];
          CopyValueString(text, value, width + 1 < static_cast<int>(sizeof text) ? width + 1
                                                                               : static_cast<int>(sizeof text));
          // Trailing blanks do not order texts.
          int n = static_cast<int>(std::strlen(text));
          while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
          NormalizeText(text, 0);
          // Letters fold the same way whether or not the tables are loaded.
          n = 0;
          for (char *c = text; *c; ++c, ++n)
            if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
          std::memcpy(out, text, static_cast<std::size_t>(n < width ? n : width));
        }
        break;
    }
  }
  if (descending)
    for (int i = 0; i < width; ++i) out[i] = static_cast<std::uint8_t>(~out[i]);
}

void AppendGroupKeyValue(const Value *value, int width, std::vector<std::uint8_t> *key) {
  const std::size_t at = key->size();
  if (value && (IsStringTag(value->tag) || value->tag == kTagMemo)) {
    // A kind byte keeps a text apart from an item of another kind in the same place; the
    // text ends with a zero byte, which no text holds, so the items after it stay apart.
    const char *text = GetValueString(value);
    if (!text) text = "";
    const std::size_t n = std::strlen(text);
    key->resize(at + 1 + n + 1);
    (*key)[at] = 1;
    char *copy = reinterpret_cast<char *>(key->data() + at + 1);
    std::memcpy(copy, text, n + 1);
    NormalizeText(copy, 0);
    return;
  }
  key->resize(at + 1 + static_cast<std::size_t>(width));
  (*key)[at] = 2;
  if (value && (value->tag == kTagFloat || value->tag == kTagDecimal) &&
      (std::isnormal(value->u.number) || value->u.number == 0)) {
    // `=` takes two numbers of one binary exponent for equal when their mantissas differ by
    // less than one part in 10^14, so the last 5 of the 52 bits of the mantissa are left
    // out: a sum's last-digit error (0.1 + 0.2 against 0.3) mostly falls in the group of the
    // number it stands for, and the numbers one group holds are always equal to `=`. -0 is 0.
    std::uint64_t bits = 0;
    const double d = value->u.number == 0 ? 0.0 : value->u.number;
    std::memcpy(&bits, &d, sizeof bits);
    if (d != 0) bits &= ~std::uint64_t{0x1F};
    Value rounded = *value;
    std::memcpy(&rounded.u.number, &bits, sizeof bits);
    EncodeSortValue(&rounded, key->data() + at + 1, width, 0);
    return;
  }
  EncodeSortValue(value, key->data() + at + 1, width, 0);
}

int BuildSortKey(const QueryKeyList *list, std::uint8_t *key) {
  if (!list || !key) return 0;
  int at = 0;
  for (int i = 0; i < list->count; ++i) {
    const QueryKeyItem &item = list->items[i];
    Value v{};
    if (!EvaluateExpression(item.code, &v)) {
      FreeValue(&v);
      return 0;
    }
    if (v.tag == kTagRowObject) GetRowObjectValue(&v);
    EncodeSortValue(&v, key + at, item.width, item.descending);
    FreeValue(&v);
    at += item.width;
  }
  return 1;
}

}  // namespace cv
