// Value conversions: a Value as a number, a date, a time or a datetime; one Value
// converted into another's tag; text read as a Value of a requested tag.
//
// A failed conversion always leaves the zero or empty form of its target and posts 854
// (cannot convert) or 471 (out of the target's range).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/numbers.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Reads a Value as a number, date, time or datetime, converts one into the tag another already
// carries, or fills one from plain text. String operands are copied and trimmed into a work buffer
// of this size and then parsed; other tags are read from the payload or through the number form of
// dates and times. ConvertValueInto picks its branch by the destination's tag, so that tag, and
// for text its block or width, must be set beforehand. ValueFromTextCore takes the tag as an
// argument instead and returns 1 whatever the parsers make of the text.
constexpr int kWorkSize = 512;

void PostCannotConvert() { PostError(4, kMsgBadConversion, nullptr, nullptr); }
void PostOverflow() { PostError(4, kMsgNumericOverflow, nullptr, nullptr); }

// The characters of a string-tag Value copied (at most 511 bytes) and trimmed of
// leading and trailing blanks.
void TrimmedText(const Value *v, char work[kWorkSize]) {
  // A Value without text reads as an empty string, which the integer, date and time readers accept
  // as zero or unset.
  const char *text = GetValueString(v);
  strcpyn(work, text ? text : "", kWorkSize);
  TrimTrailingSpace(work);
  int lead = 0;
  while (work[lead] == ' ' || work[lead] == '\t') ++lead;
  // The ranges overlap, hence memmove; the extra byte carries the terminator along.
  if (lead) std::memmove(work, work + lead, std::strlen(work + lead) + 1);
}

// A conversion into a text takes the text form of a short value (a column's, a row's)
// through buffers on the stack: an update of every row of a table converts one a row.
constexpr std::size_t kShortText = 1024;

// Copies at most size - 1 bytes (never half a double-byte character) and a terminator,
// without writing past the copied text.
void BoundedCopy(char *destination, const char *text, std::size_t size) {
  // With no bytes at all there is no room even for the terminator.
  if (size == 0) return;
  // Measuring stops at size - 1, so a long source is not scanned to its end and the temporary copy
  // is no larger than the result needs.
  const std::size_t cut = strnlen(text, size - 1);
  // Cut apart first, as the text may lie in the destination.
  char shortCopy[kShortText];
  std::vector<char> longCopy;
  char *tmp = shortCopy;
  if (cut + 1 > sizeof shortCopy) {
    longCopy.resize(cut + 1);
    tmp = longCopy.data();
  }
  strcpyn(tmp, text, cut + 1);
  // Measured again because the copy may end before cut when a double-byte character would have
  // been split there.
  std::size_t n = std::strlen(tmp);
  std::memcpy(destination, tmp, n);
  destination[n] = '\0';
}

// The room a text Value's own block has for characters and terminator.
std::size_t TextRoom(Value *v, char **start) {
  if (v->tag == kTagChar) {
    *start = v->u.text.block;
    if (!*start) return 0;
    std::size_t room = HandleBlockSize(&v->u.text.block);
    // A view can use only what lies behind its offset: a block of 100 bytes viewed at 40 leaves
    // 60, terminator included. An offset at or past the end gives 0, which callers take as nowhere
    // to write.
    if (v->u.text.offset >= 0) {
      std::size_t offset = static_cast<std::size_t>(v->u.text.offset);
      *start += offset;
      return room > offset ? room - offset : 0;
    }
    return room;
  }
  *start = v->u.block;
  return *start ? HandleBlockSize(&v->u.block) : 0;
}

// The text form of source as a buffer of room + 1 bytes (2 at least) holds it, copied
// into destination as BoundedCopy cuts it to size bytes.
void CopyTextForm(const Value *source, std::size_t room, char *destination, std::size_t size) {
  // The form gets one byte more than the room: for a room of 10 it is 11 bytes and holds up to 10
  // characters, of which BoundedCopy then keeps 9 and a terminator when size is 10.
  const std::size_t bytes = room + 1 > 2 ? room + 1 : 2;
  char shortForm[kShortText];
  std::vector<char> longForm;
  char *form = shortForm;
  if (bytes > sizeof shortForm) {
    longForm.resize(bytes);
    form = longForm.data();
  } else {
    // Zeroed so that the buffer is a terminated string from the start; resize does the same for
    // the long form.
    std::memset(form, 0, bytes);
  }
  // The whole form is finished before the destination is touched, so source and destination may
  // share a block.
  ValueToTextCore(source, form, static_cast<int>(bytes), -1, 0);
  BoundedCopy(destination, form, size);
}

// Replaces destination by a copy of source (the destination's old content released
// only after the copy is made, so source may live inside it).
int ReplaceWithCopy(Value *destination, const Value *source) {
  if (destination == source) return 1;
  Value copy;
  // If the copy cannot be made, the destination keeps its old content.
  if (!DuplicateValue(&copy, source)) return 0;
  FreeValue(destination);
  *destination = copy;
  return 1;
}

}  // namespace

// ---- Numbers ----

int ValueToDoubleCore(const Value *v, double *out, int localeFlag) {
  double d = 0;
  int ok = 1;
  switch (v->tag) {
    case kTagNone: break;
    case kTagChar: case kTagBorrowedString: case kTagFixedChar: case kTagAlias:
    case kTagBorrowedAlias: {
      char work[kWorkSize];
      TrimmedText(v, work);
      // Blank text goes to the parser too, unlike in the integer readers, which return 0 for it
      // without parsing.
      if (!ParseDoubleEx(work, &d, localeFlag)) {
        d = 0;
        PostCannotConvert();
        ok = 0;
      }
      break;
    }
    case kTagDecimal: case kTagFloat: d = v->u.number; break;
    case kTagInteger: d = v->u.integer; break;
    case kTagSmallInt: d = v->u.smallInt; break;
    case kTagDate: d = DateToNumber(&v->u.date); break;
    case kTagLogical: d = v->u.logical ? 1 : 0; break;
    case kTagTime: d = TimeToNumber(&v->u.time); break;
    case kTagDateTime: d = static_cast<double>(DateTimeToNumber(&v->u.dateTime)); break;
    // Above 2^53 the low digits can be lost: 9007199254740993 becomes 9007199254740992. Callers
    // that need the exact value use ValueToInt64Core.
    case kTagLargeInt: d = static_cast<double>(v->u.largeInt); break;
    default:
      PostCannotConvert();
      ok = 0;
      break;
  }
  if (d == 0) d = 0;   // no negative zero
  *out = d;
  return ok;
}

int ValueToDouble(const Value *v, double *out) { return ValueToDoubleCore(v, out, 0); }
int ValueToDoubleAlt(const Value *v, double *out) { return ValueToDoubleCore(v, out, 0); }

int ValueToLongCore(const Value *v, std::int32_t *out, int localeFlag) {
  *out = 0;
  switch (v->tag) {
    case kTagNone: return 1;
    case kTagChar: case kTagBorrowedString: case kTagFixedChar: case kTagAlias:
    case kTagBorrowedAlias: {
      char work[kWorkSize];
      TrimmedText(v, work);
      // Blank text counts as 0 and succeeds, the same as a Value with no tag.
      if (!work[0]) return 1;
      if (!ParseLongEx(work, out, localeFlag)) {
        *out = 0;
        PostCannotConvert();
        return 0;
      }
      return 1;
    }
    case kTagDecimal: case kTagFloat: {
      double d = v->u.number;
      // In range when it rounds (halves away from zero) into the 32-bit range.
      if (!(d > -2147483648.5 && d < 2147483647.5)) {
        PostOverflow();
        return 0;
      }
      *out = RoundToInt(d);
      return 1;
    }
    case kTagInteger: *out = v->u.integer; return 1;
    case kTagSmallInt: *out = v->u.smallInt; return 1;
    case kTagDate: *out = DateToNumber(&v->u.date); return 1;
    case kTagLogical: *out = v->u.logical ? 1 : 0; return 1;
    case kTagTime: *out = TimeToNumber(&v->u.time); return 1;
    case kTagDateTime:
    case kTagLargeInt: {
      // A datetime's number is 64 bits wide, so it shares the range check with large integers
      // before it is narrowed.
      std::int64_t n = v->tag == kTagLargeInt ? v->u.largeInt : DateTimeToNumber(&v->u.dateTime);
      if (n < INT32_MIN || n > INT32_MAX) {
        PostOverflow();
        return 0;
      }
      *out = static_cast<std::int32_t>(n);
      return 1;
    }
    default:
      PostCannotConvert();
      return 0;
  }
}

int ValueToLong(const Value *v, std::int32_t *out) { return ValueToLongCore(v, out, 0); }

int ValueToInt64Core(const Value *v, std::int64_t *out, int localeFlag) {
  *out = 0;
  switch (v->tag) {
    case kTagNone: return 1;
    case kTagChar: case kTagBorrowedString: case kTagFixedChar: case kTagAlias:
    case kTagBorrowedAlias: {
      char work[kWorkSize];
      TrimmedText(v, work);
      if (!work[0]) return 1;
      if (!ParseInt64Ex(work, out, localeFlag)) {
        *out = 0;
        PostCannotConvert();
        return 0;
      }
      return 1;
    }
    case kTagDecimal: case kTagFloat: {
      // 2^63 itself is one past the largest 64-bit integer.
      double d = v->u.number;
      // The low bound is inclusive because -2^63 is a valid result and an exact double. No
      // half-unit margin is needed, as doubles of this size have no fraction. NaN fails the test
      // and is refused.
      if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) {
        PostOverflow();
        return 0;
      }
      *out = RoundToInt64(d);
      return 1;
    }
    case kTagInteger: *out = v->u.integer; return 1;
    case kTagSmallInt: *out = v->u.smallInt; return 1;
    case kTagDate: *out = DateToNumber(&v->u.date); return 1;
    case kTagLogical: *out = v->u.logical ? 1 : 0; return 1;
    case kTagTime: *out = TimeToNumber(&v->u.time); return 1;
    case kTagDateTime: *out = DateTimeToNumber(&v->u.dateTime); return 1;
    case kTagLargeInt: *out = v->u.largeInt; return 1;
    default:
      PostCannotConvert();
      return 0;
  }
}

int ValueToInt64(const Value *v, std::int64_t *out) { return ValueToInt64Core(v, out, 0); }

int ValueToShortCore(const Value *v, std::int16_t *out, int localeFlag) {
  *out = 0;
  std::int64_t n = 0;
  // Going through 64 bits lets the range test see the full value: 40000 is refused instead of
  // wrapping to -25536. Fractions are rounded first, so 32767.6 becomes 32768 and is refused.
  if (!ValueToInt64Core(v, &n, localeFlag)) return 0;
  if (n < -32768 || n > 32767) {
    PostOverflow();
    return 0;
  }
  *out = static_cast<std::int16_t>(n);
  return 1;
}

int ValueToShort(const Value *v, std::int16_t *out) { return ValueToShortCore(v, out, 0); }

// ---- Dates and times ----

int ValueToDate(const Value *v, DateRec *out) {
  // Cleared first, so an untagged Value or blank text succeeds with an unset date.
  ClearDate(out);
  if (v->tag == kTagNone) return 1;
  if (IsStringTag(v->tag)) {
    char work[kWorkSize];
    TrimmedText(v, work);
    if (!work[0]) return 1;
    // A parse that succeeds but yields an unset date is a failure too; only blank text may give
    // one.
    if (!ParseDateText(work, out) || !IsDateSet(*out)) {
      ClearDate(out);
      PostCannotConvert();
      return 0;
    }
    return 1;
  }
  switch (v->tag) {
    case kTagDecimal: case kTagInteger: case kTagSmallInt: case kTagFloat: case kTagLargeInt: {
      std::int32_t n = 0;
      // The number is rounded to a 32-bit integer before it is read as a date. Either step can
      // fail, and the date is cleared again in case DateFromNumber wrote part of it.
      if (!ValueToLongCore(v, &n, 0) || !DateFromNumber(n, out)) {
        ClearDate(out);
        return 0;
      }
      return 1;
    }
    case kTagDate: *out = v->u.date; return 1;
    case kTagDateTime: *out = v->u.dateTime.date; return 1;
    default:
      PostCannotConvert();
      return 0;
  }
}

int ValueToTime(const Value *v, TimeRec *out) {
  ClearTime(out);
  if (v->tag == kTagNone) return 1;
  if (IsStringTag(v->tag)) {
    char work[kWorkSize];
    TrimmedText(v, work);
    if (!work[0]) return 1;
    // A negative hour marks an unset time, so it is refused even when the parser reports success.
    if (!ParseTimeText(work, out) || out->hour < 0) {
      ClearTime(out);
      PostCannotConvert();
      return 0;
    }
    return 1;
  }
  switch (v->tag) {
    case kTagDecimal: case kTagInteger: case kTagSmallInt: case kTagFloat: case kTagLargeInt: {
      std::int32_t n = 0;
      if (!ValueToLongCore(v, &n, 0) || !TimeFromNumber(n, out)) {
        ClearTime(out);
        return 0;
      }
      return 1;
    }
    case kTagTime: *out = v->u.time; return 1;
    case kTagDateTime: *out = v->u.dateTime.time; return 1;
    default:
      PostCannotConvert();
      return 0;
  }
}

int ValueToDateTime(const Value *v, DateTimeRec *out) {
  ClearDateTime(out);
  if (v->tag == kTagNone) return 1;
  if (IsStringTag(v->tag)) {
    char work[kWorkSize];
    TrimmedText(v, work);
    if (!work[0]) return 1;
    if (!ParseDateTimeText(work, out) || !IsDateTimeSet(*out)) {
      ClearDateTime(out);
      PostCannotConvert();
      return 0;
    }
    return 1;
  }
  switch (v->tag) {
    case kTagDecimal: case kTagInteger: case kTagSmallInt: case kTagFloat: case kTagLargeInt: {
      std::int64_t n = 0;
      // Read in 64 bits, since the number form of a datetime does not fit the 32-bit reader used
      // for dates and times.
      if (!ValueToInt64Core(v, &n, 0) || !DateTimeFromNumber(n, out)) {
        ClearDateTime(out);
        return 0;
      }
      return 1;
    }
    case kTagDate:
      out->date = v->u.date;
      // Midnight is a set time, unlike the cleared form that ClearDateTime left here.
      out->time = TimeRec{0, 0, 0, 0};
      return 1;
    case kTagTime: {
      DateTimeRec now;
      // A bare time is placed on today's local date, so the same Value gives different datetimes
      // on different days.
      GetLocalDateTime(&now);
      out->date = now.date;
      out->time = v->u.time;
      return 1;
    }
    case kTagDateTime: *out = v->u.dateTime; return 1;
    default:
      PostCannotConvert();
      return 0;
  }
}

// ---- One Value into another's tag ----

int ConvertValueInto(Value *destination, const Value *source, int localeFlag) {
  Value *dst = destination;
  // The destination keeps its tag and the source is bent to it. Numbers and dates are computed in
  // a local first and stored even on failure, which leaves the zero or unset form behind.
  switch (dst->tag) {
    case kTagChar:
    case kTagAlias: {
      char *start = nullptr;
      // The existing block is never enlarged: a longer text form is cut to fit, and a destination
      // without a block is an error.
      std::size_t room = TextRoom(dst, &start);
      if (!start || room == 0) {
        PostCannotConvert();
        return 0;
      }
      CopyTextForm(source, room, start, room);
      return 1;
    }
    case kTagDecimal:
    case kTagFloat: {
      double d = 0;
      int ok = ValueToDoubleCore(source, &d, localeFlag);
      dst->u.number = d;
      return ok;
    }
    case kTagInteger: {
      std::int32_t n = 0;
      int ok = ValueToLongCore(source, &n, localeFlag);
      dst->u.integer = n;
      return ok;
    }
    case kTagSmallInt: {
      std::int16_t n = 0;
      int ok = ValueToShortCore(source, &n, localeFlag);
      dst->u.smallInt = n;
      return ok;
    }
    case kTagDate: {
      DateRec d;
      int ok = ValueToDate(source, &d);
      dst->u.date = d;
      return ok;
    }
    case kTagLogical: {
      // Any source gives a truth value, so this branch cannot fail.
      std::uint8_t b = ValueToBool(source) ? 1 : 0;
      dst->u.logical = b;
      return 1;
    }
    case kTagMemo:
    case kTagBorrowedString:
    case kTagBorrowedAlias:
    case kTagStringBlock:
      // None of these tags can be a target, not even for a source of the same tag.
      ClearValue(dst);
      PostCannotConvert();
      return 0;
    case kTagPen:
    case kTagBrush:
    case kTagSymbol:
    case kTagFont:
      // A style converts only from its own kind, and then as a full copy that the destination
      // owns.
      if (source->tag == dst->tag) return ReplaceWithCopy(dst, source);
      ClearValue(dst);
      PostCannotConvert();
      return 0;
    case kTagObject:
      if (source->tag == kTagObject) return ReplaceWithCopy(dst, source);
      if (source->tag == kTagRowObject) {
        void *row = source->u.rowSource;
        const ValueHooks &hooks = GetValueHooks();
        // The old object goes first because the hook fills the destination as a new Value.
        FreeValue(dst);
        if (!hooks.rowObjectValue || !row || !hooks.rowObjectValue(row, dst)) {
          // A failed hook may leave another tag behind; the destination is reset to an empty
          // object so that its tag still holds.
          if (dst->tag != kTagObject) {
            std::memset(dst, 0, sizeof *dst);
            dst->tag = kTagObject;
          }
          // Only the absent hook is reported here; a null row or a failing hook adds no message at
          // this point.
          if (!hooks.rowObjectValue) PostCannotConvert();
          return 0;
        }
        return 1;
      }
      ClearValue(dst);
      PostCannotConvert();
      return 0;
    case kTagFixedChar: {
      // The width comes from the destination and does not change. With width 5, "abcdefg" is cut
      // to "abcde" and "abc" is padded with two blanks.
      std::uint16_t width = dst->u.fixed.width;
      if (!dst->u.fixed.block) {
        char *block = nullptr;
        if (!falloc2(width + 1u, &block, nullptr)) return 0;
        dst->u.fixed.block = block;
      }
      CopyTextForm(source, width + 1u, dst->u.fixed.block, width + 1u);
      PadFixedCharValue(dst);
      return 1;
    }
    case kTagTime: {
      TimeRec t;
      int ok = ValueToTime(source, &t);
      dst->u.time = t;
      return ok;
    }
    case kTagDateTime: {
      DateTimeRec dt;
      int ok = ValueToDateTime(source, &dt);
      dst->u.dateTime = dt;
      return ok;
    }
    case kTagLargeInt: {
      std::int64_t n = 0;
      int ok = ValueToInt64Core(source, &n, localeFlag);
      dst->u.largeInt = n;
      return ok;
    }
    default:
      // Reached for untagged Values and row objects: the payload is copied as it is, so a row
      // source pointer is shared and not duplicated.
      if (source->tag == dst->tag) {
        dst->u = source->u;
        return 1;
      }
      ClearValue(dst);
      PostCannotConvert();
      return 0;
  }
}

int ConvertValue(Value *destination, const Value *source) {
  return ConvertValueInto(destination, source, 0);
}

// ---- Text read as a Value ----

int ValueFromText(const char *text, unsigned tag, int maxLength, int decimals, int make,
                  Value *destination) {
  return ValueFromTextCore(text, tag, maxLength, decimals, make, destination, 0);
}

int ValueFromTextCore(const char *text, unsigned tag, int maxLength, int decimals, int make,
                      Value *destination, int localeFlag) {
  Value *dst = destination;
  // With make set, the destination is treated as raw memory and overwritten without being freed,
  // so it must not own anything. Without it, the existing block or width is reused and must suit
  // the tag.
  if (make) {
    std::memset(dst, 0, sizeof *dst);
    if (tag == kTagChar || tag == kTagBorrowedString) dst->u.text.offset = -1;
  }
  // Must come before the casts to size_t below, where a negative length would turn into a huge
  // one.
  if (maxLength < 0) maxLength = 0;
  switch (tag) {
    case kTagChar:
    case kTagBorrowedString:
    case kTagAlias:
    case kTagBorrowedAlias: {
      if (make) {
        // The text goes into a newly allocated block, so the borrowed tags become their owning
        // counterparts and FreeValue will release it.
        dst->tag = (tag == kTagChar || tag == kTagBorrowedString) ? kTagChar : kTagAlias;
        if (!text) return 1;
        std::size_t n = std::strlen(text);
        if (n > static_cast<std::size_t>(maxLength)) n = static_cast<std::size_t>(maxLength);
        char *block = nullptr;
        if (!falloc2(static_cast<std::uint32_t>(n + 1), &block, nullptr)) return 0;
        BoundedCopy(block, text, n + 1);
        if (dst->tag == kTagChar) {
          dst->u.text.block = block;
          dst->u.text.offset = -1;
        } else {
          dst->u.block = block;
        }
        return 1;
      }
      dst->tag = tag;
      if (!text) return 1;
      std::size_t limit = static_cast<std::size_t>(maxLength) + 1;
      char *start = nullptr;
      if (tag == kTagChar || tag == kTagAlias) {
        // The tighter limit wins: a block of 20 bytes with maxLength 30 takes 19 characters and
        // the terminator.
        std::size_t room = TextRoom(dst, &start);
        if (room < limit) limit = room;
      } else {
        // The size of borrowed text is unknown here, so the caller must guarantee maxLength + 1
        // writable bytes.
        start = dst->u.borrowed;
      }
      if (!start || limit == 0) return 1;
      BoundedCopy(start, text, limit);
      return 1;
    }
    case kTagFixedChar: {
      dst->tag = kTagFixedChar;
      // Capped because the width has 16 bits; 70000 would wrap to 4464. Without make, maxLength is
      // ignored and the width already in the Value applies.
      if (make) dst->u.fixed.width = static_cast<std::uint16_t>(maxLength > 65535 ? 65535 : maxLength);
      if (!text) return 1;
      std::uint16_t width = dst->u.fixed.width;
      if (!dst->u.fixed.block) {
        char *block = nullptr;
        if (!falloc2(width + 1u, &block, nullptr)) return 0;
        dst->u.fixed.block = block;
      }
      BoundedCopy(dst->u.fixed.block, text, width + 1u);
      PadFixedCharValue(dst);
      return 1;
    }
    default:
      break;
  }
  dst->tag = tag;
  // The zeroed bytes would read as midnight, as an unset time has a negative hour, so times and
  // datetimes need clearing explicitly.
  if (tag == kTagTime && make) ClearTime(&dst->u.time);
  if (tag == kTagDateTime && make) ClearDateTime(&dst->u.dateTime);
  // Null text leaves the payload alone: empty when just made, otherwise the previous content under
  // the new tag.
  if (!text) return 1;
  char work[kWorkSize];
  strcpyn(work, text, sizeof work);
  switch (tag) {
    case kTagDecimal: {
      double d = 0;
      ParseDoubleEx(work, &d, localeFlag);
      // Decimals of 2 round to a multiple of 0.01, so 3.14159 becomes 3.14; a negative count keeps
      // the parsed number. Of the numeric tags, only decimal applies this.
      if (decimals >= 0) d = RoundToMultiple(d, std::pow(10.0, -decimals));
      dst->u.number = d;
      break;
    }
    case kTagFloat: {
      double d = 0;
      ParseDoubleEx(work, &d, localeFlag);
      dst->u.number = d;
      break;
    }
    case kTagInteger: {
      std::int32_t n = 0;
      ParseLongEx(work, &n, localeFlag);
      dst->u.integer = n;
      break;
    }
    case kTagSmallInt: {
      std::int16_t n = 0;
      ParseShortEx(work, &n, localeFlag);
      dst->u.smallInt = n;
      break;
    }
    case kTagLargeInt: {
      std::int64_t n = 0;
      ParseInt64Ex(work, &n, localeFlag);
      dst->u.largeInt = n;
      break;
    }
    case kTagDate: ParseDateText(work, &dst->u.date); break;
    case kTagTime: ParseTimeText(work, &dst->u.time); break;
    case kTagDateTime: ParseDateTimeText(work, &dst->u.dateTime); break;
    case kTagLogical: {
      // Only the first character counts, in either case: "yes", "True" and "1" are true, and empty
      // text is false.
      int c = CharToUpper(static_cast<unsigned char>(work[0]));
      dst->u.logical = (c == 'T' || c == 'Y' || c == '1') ? 1 : 0;
      break;
    }
    default:
      break;
  }
  return 1;
}

}  // namespace cv
