// Native data sources (.DAT of native tables, and the translator's tables): the dBASE
// file format with values stored in binary so that they read back exactly. Only Char
// texts and Decimal numbers are text; everything else is little-endian binary.
#include <cstdio>
#include <cstring>
#include <vector>

#include "byte_order.h"
#include "foundation/charset.h"
#include "foundation/date_time.h"
#include "tables/formats/dbase/dbase_source.h"
#include "tables/formats/dbase/dbf_source_internal.h"
#include "foundation/error_stack.h"
#include "foundation/memory_handle.h"
#include "tables/rows/row_read_columns.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

using namespace dbfsrc;

namespace {

// Packs a date into four bytes: the year as 16 bits, low byte first, then month and day. 15 March
// 2024 becomes E8 07 03 0F. The date half of a date-time uses the same layout, so a change here
// must be matched in GetDate and affects both column types.
void PutDate(std::uint8_t *p, const DateRec &d) {
  PutU16(p, static_cast<std::uint16_t>(d.year));
  p[2] = d.month;
  p[3] = d.day;
}
DateRec GetDate(const std::uint8_t *p) {
  DateRec d;
  // The cast through a signed 16-bit type restores negative years: stored bytes FF FF read back as
  // -1, not 65535.
  d.year = static_cast<std::int16_t>(GetU16(p));
  d.month = p[2];
  d.day = p[3];
  return d;
}

// Chooses the file field for a column type. Binary values are declared as 'C' fields whose length
// is their byte size, so the field type alone can't tell an Integer from a Date or a Time: all
// three are 'C' of length 4. The column definitions must therefore be supplied again when the file
// is opened. Returns 0 for a type that has no field here.
int NativeFieldFor(DbfColumn &c, DbfFieldInfo *f) {
  switch (c.type) {
    // The column is changed through the reference, so the caller's definition becomes Char 25 as
    // well, and CreateDbfSource then prepares it like any other Char column.
    case kTagRowObject: c.type = kTagChar; c.width = 25; [[fallthrough]];
    case kTagChar: f->type = 'C'; f->length = static_cast<std::uint8_t>(c.width); break;
    case kTagDecimal:
      f->type = 'N';
      f->length = static_cast<std::uint8_t>(c.width);
      f->decimals = static_cast<std::uint8_t>(c.decimals);
      break;
    case kTagInteger: f->type = 'C'; f->length = 4; break;
    case kTagSmallInt: f->type = 'C'; f->length = 2; break;
    case kTagDate: f->type = 'C'; f->length = 4; break;
    case kTagLogical: f->type = 'L'; f->length = 1; break;
    case kTagFloat: f->type = 'C'; f->length = 8; break;
    case kTagTime: f->type = 'C'; f->length = 4; break;
    case kTagDateTime: f->type = 'C'; f->length = 8; break;
    case kTagLargeInt: f->type = 'C'; f->length = 8; break;
    default: return 0;
  }
  return 1;
}

// Checks a field against the column type expected of it. For binary values the length is the only
// evidence available: a 'C' field of 8 bytes suits Float, DateTime or LargeInt, while one of 5
// bytes suits only Char. Char takes any length because OpenDbfSource copies the width from the
// file.
bool NativeFieldSuits(const DbfField &f, const DbfColumn &c) {
  switch (f.type) {
    case 'C':
      switch (c.type) {
        case kTagChar: return true;
        case kTagInteger:
        case kTagDate:
        case kTagTime: return f.length == 4;
        case kTagSmallInt: return f.length == 2;
        case kTagFloat:
        case kTagDateTime:
        case kTagLargeInt: return f.length == 8;
        default: return false;
      }
    case 'L': return c.type == kTagLogical;
    case 'M': return c.type == kTagMemo;
    // A Float column may also lie over a numeric text field, which is why decoding and encoding
    // test the field type before treating the bytes as a binary double.
    case 'N': return c.type == kTagDecimal || c.type == kTagFloat;
    default: return false;
  }
}

int DecodeNativeField(const DbfSource *s, const DbfField &f, const std::uint8_t *p, DbfColumn &c) {
  Value &v = c.value;
  switch (c.type) {
    case kTagChar: GetText(s, c, p, f.length, false); return 1;
    case kTagDecimal:
    case kTagFloat:
      v.tag = c.type;
      v.u.number = f.type == 'N' ? ParseFieldNumber(p, f.length) : GetDouble(p);
      return 1;
    case kTagInteger:
      v.tag = kTagInteger;
      v.u.integer = static_cast<std::int32_t>(GetU32(p));
      return 1;
    case kTagSmallInt:
      v.tag = kTagSmallInt;
      v.u.smallInt = static_cast<std::int16_t>(GetU16(p));
      return 1;
    case kTagDate:
      v.tag = kTagDate;
      v.u.date = GetDate(p);
      return 1;
    case kTagLogical:
      v.tag = kTagLogical;
      // Only the byte value 1 means true; any other byte, including the letter 'T', reads as
      // false.
      v.u.logical = p[0] == 1 ? 1 : 0;
      return 1;
    case kTagTime: {
      v.tag = kTagTime;
      std::int32_t ms = static_cast<std::int32_t>(GetU32(p));
      // A valid time lies from 0 up to, but not including, a full day: 43200000 is noon. Stored FF
      // FF FF FF becomes -1 through the signed cast, fails the range test and gives a cleared time
      // instead of an error.
      if (ms < 0 || ms >= kMillisecondsPerDay || !TimeFromMilliseconds(ms, &v.u.time))
        ClearTime(&v.u.time);
      return 1;
    }
    case kTagDateTime: {
      v.tag = kTagDateTime;
      ClearDateTime(&v.u.dateTime);
      DateRec d = GetDate(p);
      // The milliseconds follow the four date bytes, hence offset 4. The value was cleared
      // beforehand and is filled only when both halves are usable, so a bad time never leaves a
      // date standing alone.
      std::int32_t ms = static_cast<std::int32_t>(GetU32(p + 4));
      TimeRec t;
      ClearTime(&t);
      if (ms >= 0 && ms < kMillisecondsPerDay && !TimeFromMilliseconds(ms, &t)) ClearTime(&t);
      if (d.month == 0 || d.day == 0 || t.hour < 0) return 1;  // an empty date-time
      v.u.dateTime.date = d;
      v.u.dateTime.time = t;
      return 1;
    }
    case kTagLargeInt:
      v.tag = kTagLargeInt;
      v.u.largeInt = static_cast<std::int64_t>(GetU64(p));
      return 1;
    default:
      return 0;
  }
}

// Writes one column value into its field's bytes, the counterpart of DecodeNativeField. A value
// already of the column's type is stored directly and others are converted. For the integer, date
// and time types a failed conversion returns 0, which makes FillNativeRecord give up the whole
// record.
int EncodeNativeField(const DbfSource *s, const DbfField &f, std::uint8_t *p, DbfColumn &c) {
  const Value &v = c.value;
  switch (c.type) {
    case kTagChar: return PutText(s, c, p, f.length, false);
    case kTagDecimal: return PutNumber(s, c, p, f.length, f.decimals);
    case kTagFloat: {
      if (f.type == 'N') return PutNumber(s, c, p, f.length, f.decimals);
      double d = 0;
      if (v.tag == kTagFloat || v.tag == kTagDecimal) d = v.u.number;
      else if (v.tag != kTagNone) ValueToDouble(&v, &d);
      PutDouble(p, d);
      return 1;
    }
    case kTagInteger: {
      // A value without a type keeps this initial 0, so an unset integer is stored as zero and
      // reads back as an ordinary 0; the format has no separate mark for it.
      std::int32_t i = 0;
      if (v.tag == kTagInteger) i = v.u.integer;
      else if (v.tag != kTagNone && !ValueToLong(&v, &i)) return 0;
      PutU32(p, static_cast<std::uint32_t>(i));
      return 1;
    }
    case kTagSmallInt: {
      std::int16_t i = 0;
      if (v.tag == kTagSmallInt) i = v.u.smallInt;
      else if (v.tag != kTagNone && !ValueToShort(&v, &i)) return 0;
      PutU16(p, static_cast<std::uint16_t>(i));
      return 1;
    }
    case kTagLargeInt: {
      std::int64_t i = 0;
      if (v.tag == kTagLargeInt) i = v.u.largeInt;
      else if (v.tag != kTagNone && !ValueToInt64(&v, &i)) return 0;
      PutU64(p, static_cast<std::uint64_t>(i));
      return 1;
    }
    case kTagDate: {
      DateRec d{};
      if (v.tag == kTagDate) d = v.u.date;
      else if (v.tag != kTagNone && !ValueToDate(&v, &d)) return 0;
      PutDate(p, d);
      return 1;
    }
    case kTagLogical: {
      int t = v.tag == kTagLogical ? v.u.logical != 0 : (v.tag != kTagNone && ValueToBool(&v));
      p[0] = t ? 1 : 0;
      return 1;
    }
    case kTagTime: {
      TimeRec t;
      ClearTime(&t);
      if (v.tag == kTagTime) t = v.u.time;
      else if (v.tag != kTagNone && !ValueToTime(&v, &t)) return 0;
      PutU32(p, static_cast<std::uint32_t>(TimeToMilliseconds(&t)));
      return 1;
    }
    case kTagDateTime: {
      DateTimeRec dt;
      ClearDateTime(&dt);
      if (v.tag == kTagDateTime) dt = v.u.dateTime;
      else if (v.tag != kTagNone && !ValueToDateTime(&v, &dt)) return 0;
      if (!IsDateTimeSet(dt)) {
        PutDate(p, DateRec{});
        // All bits set reads back as -1, outside the valid range, so DecodeNativeField returns an
        // unset date-time. Storing 0 here would mean midnight.
        PutU32(p + 4, 0xFFFFFFFFu);
      } else {
        PutDate(p, dt.date);
        PutU32(p + 4, static_cast<std::uint32_t>(TimeToMilliseconds(&dt.time)));
      }
      return 1;
    }
    default:
      PostError(4, kMsgColumnTypeNoField, c.name, nullptr);
      return 0;
  }
}

// Encodes the columns into the source's record buffer in field order. Fields lie back to back, so
// the pointer must move by each field's length: after a 4-byte Integer the next field starts at
// offset 4. A failure leaves the buffer partly filled, and callers must not write it.
int FillNativeRecord(DbfSource *source, DbfColumn *columns) {
  const DbfFile *dbf = source->dbf;
  std::uint8_t *p = source->record;
  for (int i = 0; i < dbf->fieldCount; ++i) {
    const DbfField &f = dbf->fields[i];
    if (i >= source->columnCount || !EncodeNativeField(source, f, p, columns[i])) return 0;
    p += f.length;
  }
  return 1;
}

}  // namespace

int CreateDbfSource(DbfSource *source, DbfColumn *columns, int count) {
  if (!ColumnCheckCount(count)) return 0;
  DbfFieldInfo *fieldInfo = nullptr;
  // With no columns, room for one entry is still requested, so the allocation size is never zero.
  if (!falloc2(static_cast<std::uint32_t>((count ? count : 1) * sizeof(DbfFieldInfo)), &fieldInfo,
               nullptr))
    return 0;
  for (int i = 0; i < count; ++i) {
    // The column name's first 10 bytes, unchanged.
    std::memcpy(fieldInfo[i].name, columns[i].name, 10);
    // Ten name bytes plus this terminator fill indexes 0 to 10; a longer column name is cut, so
    // names that differ only after the tenth byte are stored alike.
    fieldInfo[i].name[10] = 0;
    if (!NativeFieldFor(columns[i], &fieldInfo[i])) {
      PostError(4, kMsgColumnTypeNoField, columns[i].name, nullptr);
      ffree2(&fieldInfo);
      return 0;
    }
    if (columns[i].type == kTagChar) PrepareDbfColumn(&columns[i]);
  }
  int r = CreateDbfFile(source->file, count, fieldInfo);
  ffree2(&fieldInfo);
  if (r != kDbfOk) return 0;
  // A translator source keeps its own kind although its file has the same layout.
  if (source->kind != kSourceTranslator) source->kind = kSourceNative;
  source->columnCount = count;
  source->recordCount = 0;
  return 1;
}

int OpenDbfSource(DbfSource *source, DbfColumn *columns, int count) {
  DbfFile *dbf = nullptr;
  // Read before OpenForCheck, so that CloseAfterReading gets the count as it stood before this
  // open.
  const std::uint64_t writeOpens = VFileWriteOpens();
  if (!OpenForCheck(source, &dbf)) return 0;
  bool ok = dbf->fieldCount == count;
  for (int i = 0; ok && i < count; ++i) {
    const DbfField &f = dbf->fields[i];
    if (!NativeFieldSuits(f, columns[i])) {
      ok = false;
      break;
    }
    // The file decides the width: a Char column defined as 30 over a 20-byte field becomes 20.
    // PrepareDbfColumn runs later, once every field has matched, and so sees the final width.
    columns[i].width = f.length;
    if (f.type == 'N') columns[i].decimals = f.decimals;
  }
  if (ok) ok = AllocRecord(source, dbf) != 0;
  if (ok) CloseAfterReading(source, dbf, writeOpens);
  else CloseDbfFile(dbf);
  if (!ok) return 0;
  for (int i = 0; i < count; ++i)
    if (columns[i].type == kTagChar && !PrepareDbfColumn(&columns[i])) return 0;
  if (source->kind != kSourceTranslator) source->kind = kSourceNative;
  source->columnCount = count;
  return 1;
}

int ReadDbfSourceRecord(DbfSource *source, std::uint32_t record, DbfColumn *columns) {
  // A source nobody is using is opened for this one read and closed again below; one already in
  // use stays open for its holder.
  bool own = source->uses == 0;
  if (own && !UseDbfSource(source, 1, 0)) return 0;
  int ok = ReadRecordBytes(source, record);
  if (ok) {
    const DbfFile *dbf = source->dbf;
    const std::uint8_t *p = source->record;
    // A scan that reads only some columns has them alone decoded.
    const std::vector<bool> *wanted = RowColumnsWanted(source);
    // No list means every column is decoded; an empty list means none, so the loop is skipped
    // entirely.
    const int fields = wanted && wanted->empty() ? 0 : dbf->fieldCount;
    for (int i = 0; ok && i < fields && i < source->columnCount; ++i) {
      if (!wanted || (static_cast<std::size_t>(i) < wanted->size() && (*wanted)[static_cast<std::size_t>(i)]))
        ok = DecodeNativeField(source, dbf->fields[i], p, columns[i]);
      // Advances past unwanted fields too, otherwise later columns would be read from the wrong
      // bytes. With lengths 4 and 10 and only the second wanted, decoding starts at offset 4.
      // Skipped columns keep the values they had.
      p += dbf->fields[i].length;
    }
    if (ok && wanted) NoteNarrowedRead();
    if (ok) source->currentRecord = record;
  }
  if (own) CloseDbfSource(source);
  return ok;
}

int AppendDbfSourceRecord(DbfSource *source, std::uint32_t *record, DbfColumn *columns) {
  bool own = source->uses == 0;
  if (own && !UseDbfSource(source, 2, 0)) return 0;
  // Encoding comes first, so a value that can't be stored stops the append before
  // AppendRecordBytes is called.
  int ok = FillNativeRecord(source, columns) && AppendRecordBytes(source, record);
  // A failed close turns the result into failure, even when the append itself succeeded.
  if (own && !CloseDbfSource(source)) ok = 0;
  return ok;
}

int WriteDbfSourceRecord(DbfSource *source, std::uint32_t record, DbfColumn *columns) {
  bool own = source->uses == 0;
  if (own && !UseDbfSource(source, 2, 0)) return 0;
  // The steps stop at the first failure: WriteDbfRecord runs only after the record was read and
  // every field encoded, so a rejected value leaves the stored record as it was.
  int ok = ReadRecordBytesForRewrite(source, record) && FillNativeRecord(source, columns) &&
           WriteDbfRecord(source->dbf, record, source->record) == kDbfOk;
  if (own && !CloseDbfSource(source)) ok = 0;
  return ok;
}

}  // namespace cv
