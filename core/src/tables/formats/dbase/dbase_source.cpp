// dBASE sources (foreign .DBF files): every value is stored as text, as dBASE readers
// expect it. Also the parts both source kinds share: the numeric field format, column
// buffers, the uses of the file and deleting records.
#include "byte_order.h"
#include "tables/formats/dbase/dbase_source.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/charset.h"
#include "foundation/date_time.h"
#include "tables/formats/dbase/dbf_source_internal.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "foundation/system_services.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

int g_nameConversionOff = 0;

double Pow10(int n) { return std::pow(10.0, n); }

// Rounds half up to `decimals` places. The digits rounded are those of the shortest text
// that reads back as the value: 2.345 (a double just below the half) rounds as the 2.345
// it was given, and a value of sixteen or more digits that already has its places comes
// back unchanged, however often it is written and read again (scaling such a value by a
// power of ten moves it by more than any slack could forgive). A half of a negative
// number goes up, towards zero.
double RoundHalfUp(double v, int decimals) {
  if (!std::isfinite(v) || decimals < 0) return v;
  char text[512];
  const auto [end, error] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
  if (error != std::errc()) return v;
  std::string t(text, end);
  const bool negative = !t.empty() && t[0] == '-';
  if (negative) t.erase(0, 1);
  const std::size_t point = t.find('.');
  if (point == std::string::npos || t.size() - point - 1 <= static_cast<std::size_t>(decimals)) return v;
  const std::string rest = t.substr(point + 1 + static_cast<std::size_t>(decimals));
  std::string digits = t.substr(0, point) + t.substr(point + 1, static_cast<std::size_t>(decimals));
  const bool overHalf = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
  const bool half = rest[0] == '5' && !overHalf;
  if (overHalf || (half && !negative)) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) digits.insert(digits.begin(), '1');
    else ++digits[i - 1];
  }
  digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  if (negative) digits.insert(digits.begin(), '-');
  double r = v;
  std::from_chars(digits.data(), digits.data() + digits.size(), r);
  return r;
}

bool IsMemoType(char t) { return t == 'M' || t == 'P'; }

// Report writers that show the field names to users may ask for them unconverted.
bool LocalizedFieldNames() {
  PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, "", 0, "CrystalLocalizeFieldNames",
                      kRegReadNumber);
  return ReadRegistryValue(nullptr, 0) == 1;
}

}  // namespace

// ---- Neutral texts ---------------------------------------------------------------------

namespace {

// What the text columns of a native data file hold (Utf8TextKind over every Char column,
// a bit of `texts` each, of every record): 1 when they are well-formed UTF-8 beyond ASCII.
// The file is read in blocks from its header's record layout; a file that does not read
// gives 0 (reading it says what is wrong).
int NativeTextsAreUtf8(int file, int count, const std::uint8_t *textColumns) {
  if (!file || count <= 0 || VFileOpenBinary(file, kVFileRead, nullptr) < 0) return 0;
  const int position = VFileTell(file);
  int kind = 0;
  std::vector<std::uint8_t> head(32 + 32 * static_cast<std::size_t>(count) + 1);
  const int want = static_cast<int>(head.size());
  if (VFileSeek(file, 0, SEEK_SET) == 0 && VFileRead(file, head.data(), want) == want) {
    const std::uint32_t records = GetU32(head.data() + 4);
    const int headerLength = GetU16(head.data() + 8), recordLength = GetU16(head.data() + 10);
    // The text fields' places in a record (after its deletion mark).
    std::vector<std::pair<int, int>> texts;
    int at = 1;
    bool layout = true;
    for (int i = 0; i < count && layout; ++i) {
      const std::uint8_t *d = head.data() + 32 + 32 * i;
      if (d[0] == 0x0D) layout = false;
      const int length = d[16];
      if (textColumns[i / 8] & (1u << (i % 8))) texts.emplace_back(at, length);
      at += length;
    }
    layout = layout && !texts.empty() && at == recordLength && recordLength > 0 && headerLength >= want;
    const std::uint32_t perBlock = layout ? std::max(1, 65536 / recordLength) : 0;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(perBlock) * (layout ? recordLength : 0));
    for (std::uint32_t first = 0; layout && first < records && kind >= 0; first += perBlock) {
      const std::uint32_t n = std::min(perBlock, records - first);
      const std::int64_t offset = headerLength + static_cast<std::int64_t>(first) * recordLength;
      const int bytes = static_cast<int>(n) * recordLength;
      if (offset > 0x7FFFFFFF || VFileSeek(file, static_cast<std::int32_t>(offset), SEEK_SET) != offset ||
          VFileRead(file, block.data(), bytes) != bytes) {
        kind = 0;
        break;
      }
      for (std::uint32_t r = 0; r < n && kind >= 0; ++r) {
        const std::uint8_t *record = block.data() + static_cast<std::size_t>(r) * recordLength;
        for (const auto &[from, length] : texts) {
          const char *field = reinterpret_cast<const char *>(record + from);
          const std::size_t used = strnlen(field, static_cast<std::size_t>(length));
          const int k = Utf8TextKind(field, used);
          if (k < 0) {
            kind = -1;
            break;
          }
          if (k > 0) kind = 1;
        }
      }
    }
  }
  if (position >= 0) VFileSeek(file, position, SEEK_SET);
  VFileClose(file);
  return kind > 0 ? 1 : 0;
}

}  // namespace

void TellNeutralTexts(DbfSource *source) {
  if (!source || source->neutralTexts != kNeutralTextsUntold) return;
  // Told once, whatever the look gives: a file that cannot be read keeps its bytes.
  source->neutralTexts = kNeutralTextsBytes;
  if (NativeTextsAreUtf8(source->file, source->columnCount, source->textColumns)) {
    source->neutralTexts = kNeutralTextsUtf8;
    source->charset = kCharsetUtf8;
  }
}

void TellNeutralTextsFor(DbfSource *source, const char *text, std::size_t length) {
  if (!source || source->neutralTexts != kNeutralTextsUntold || !text) return;
  for (std::size_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) {
      TellNeutralTexts(source);
      return;
    }
}

// ---- Shared helpers --------------------------------------------------------------------
namespace dbfsrc {


void PostDoesNotFit(const char *valueText, const DbfColumn &column) {
  PostError(4, kMsgValueDoesNotFit, valueText, column.name);
}

int PutText(const DbfSource *source, const DbfColumn &column, std::uint8_t *field, int length,
            bool pad) {
  const char *text = IsStringTag(column.value.tag) ? GetValueString(&column.value) : nullptr;
  // The text in the file's set, at whatever length the conversion gives; only then is
  // it measured against the field.
  std::string stored = text ? text : "";
  TellNeutralTextsFor(const_cast<DbfSource *>(source), stored.data(), stored.size());
  int set = SystemCharset();
  if (!stored.empty() && source->charset > 0 && set > 0 && source->charset != set) {
    std::string converted;
    if (ConvertCharsetCopy(set, source->charset, stored.data(), stored.size(), &converted)) {
      stored.swap(converted);
      set = source->charset;
    }
  }
  std::size_t room = length > 0 ? static_cast<std::size_t>(length) : 0;
  if (stored.size() > room) {
    if (!source->fitValues) {
      PostDoesNotFit(text, column);
      return 0;
    }
    // Cut, never inside a double-byte character of the set the text is now in.
    stored.resize(WholeCharsPrefix(set, stored.data(), stored.size(), room));
  }
  std::size_t n = stored.size();
  if (n) std::memcpy(field, stored.data(), n);
  if (pad) {
    std::memset(field + n, ' ', static_cast<std::size_t>(length) - n);
  } else if (static_cast<int>(n) < length) {
    std::memset(field + n, 0, static_cast<std::size_t>(length) - n);
  }
  return 1;
}

void GetText(const DbfSource *source, DbfColumn &column, const std::uint8_t *field, int length,
             bool trim) {
  if (column.value.tag != kTagChar || !GetValueString(&column.value)) PrepareDbfColumn(&column);
  char *out = GetValueString(&column.value);
  if (!out) return;
  int n = 0;
  while (n < length && field[n] != 0) ++n;
  std::memcpy(out, field, n);
  out[n] = 0;
  TellNeutralTextsFor(const_cast<DbfSource *>(source), out, static_cast<std::size_t>(n));
  int sys = SystemCharset();
  if (source->charset > 0 && sys > 0 && source->charset != sys && n > 0)
    ConvertCharset(out, source->charset, sys);
  if (trim) TrimTrailingSpace(out);
}

namespace {

// A Float value that its field's decimals leave no room for (a field of 19 with 9
// decimals, as Float columns are written, holds less than a billion) is written with the
// decimals the field has room for, when that text reads back as the very value: readers
// take the text of a number field as a number, whatever the decimals its descriptor
// names. A number field holds no exponent form, so a value of more digits than the field
// is not written. Whether such a text was made.
bool FormatFloatWithFewerDecimals(char *text, int width, int decimals, double v) {
  if (!std::isfinite(v) || width < 1 || width > 254) return false;
  for (int d = decimals - 1; d >= 0; --d) {
    std::snprintf(text, 300, "%*.*f", width, d, v);
    if (static_cast<int>(std::strlen(text)) > width) continue;
    const char *t = text;
    while (*t == ' ') ++t;
    double back = 0;
    const char *end = t + std::strlen(t);
    const auto [at, error] = std::from_chars(t, end, back);
    if (error == std::errc() && at == end && back == v) return true;
    break;  // fewer decimals lose more
  }
  text[0] = 0;
  return false;
}

}  // namespace

int PutNumber(const DbfSource *source, const DbfColumn &column, std::uint8_t *field, int length,
              int decimals) {
  double v = 0;
  if (column.value.tag == kTagFloat || column.value.tag == kTagDecimal)
    v = column.value.u.number;
  else if (column.value.tag != kTagNone)
    ValueToDouble(&column.value, &v);
  char text[300];
  if (!FormatDbaseNumber(text, length, decimals, v, 0) &&
      !(column.type == kTagFloat && FormatFloatWithFewerDecimals(text, length, decimals, v)) &&
      !FormatDbaseNumber(text, length, decimals, v, source->fitValues)) {
    if (!source->fitValues) {
      char shown[64];
      std::snprintf(shown, sizeof shown, "%.15g", v);
      PostDoesNotFit(shown, column);
      return 0;
    }
  }
  std::memcpy(field, text, static_cast<std::size_t>(length));
  return 1;
}

double ParseFieldNumber(const std::uint8_t *field, int length) {
  char text[300];
  int n = length < 299 ? length : 299;
  std::memcpy(text, field, n);
  text[n] = 0;
  const char *p = text;
  while (*p == ' ') ++p;
  double d = 0;
  if (!*p || !ParseDouble(p, &d)) return 0;
  return d;
}

int ColumnCheckCount(int count) {
  if (count > kDbfMaxColumns) {
    char n[16];
    std::snprintf(n, sizeof n, "%d", kDbfMaxColumns);
    PostError(4, kMsgTooManyTableColumns, n, nullptr);
    return 0;
  }
  return 1;
}

int OpenForCheck(DbfSource *source, DbfFile **dbf) {
  int r = OpenDbfFile(source->file, dbf, 1, 0);
  if (r != kDbfOk) return 0;
  std::uint32_t count = 0;
  GetDbfRecordCount(*dbf, &count);
  source->recordCount = count;
  return 1;
}

namespace {

void FreeKept(DbfSource *source) {
  DbfFile *d = source->kept;
  if (!d) return;
  source->kept = nullptr;
  DropDbfHeldBlocks(d);
  ffree2(&d->buffer);
  ffree2(&d->fields);
  ffree2(&d);
}

// The file opened for reading as it was kept, when it is the same file unchanged: no file
// was opened for writing in this process since, and its time and length are those it had.
DbfFile *TakeKept(DbfSource *source) {
  DbfFile *d = source->kept;
  if (!d) return nullptr;
  if (d->file != source->file || source->keptWriteOpens != VFileWriteOpens()) {
    FreeKept(source);
    return nullptr;
  }
  if (VFileOpenBinary(d->file, kVFileRead, nullptr) < 0) {
    FreeKept(source);
    return nullptr;
  }
  const std::int64_t time = VFileEntryTime(d->file);
  if (time == -1 || time == 0 || time != source->keptTime || VFileLength(d->file) != source->keptLength ||
      source->keptWriteOpens != VFileWriteOpens()) {
    VFileClose(d->file);
    FreeKept(source);
    return nullptr;
  }
  source->kept = nullptr;
  // As a new open has it: nothing held in the buffer.
  d->state = kDbfClean;
  d->firstRecord = 0;
  d->heldRecords = 0;
  d->lastReadBytes = 0;
  return d;
}

}  // namespace

int CloseAfterReading(DbfSource *source, DbfFile *dbf, std::uint64_t writeOpens) {
  FreeKept(source);
  if (dbf->state != kDbfClean || dbf->headerChanged || dbf->file != source->file ||
      writeOpens != VFileWriteOpens())
    return CloseDbfFile(dbf);
  const std::int64_t time = VFileEntryTime(dbf->file);
  const std::int32_t length = VFileLength(dbf->file);
  // Blocks kept for reads out of order serve one use: another process may change the
  // file before the next.
  DropDbfHeldBlocks(dbf);
  if (VFileClose(dbf->file) < 0) {
    ffree2(&dbf->buffer);
    ffree2(&dbf->fields);
    ffree2(&dbf);
    SetDbfError(kDbfErrCloseFile);
    return kDbfFailed;
  }
  source->kept = dbf;
  source->keptWriteOpens = writeOpens;
  source->keptTime = time;
  source->keptLength = length;
  return kDbfOk;
}

int AllocRecord(DbfSource *source, const DbfFile *dbf) {
  ffree2(&source->record);
  source->recordLength = dbf->recordLength - 1;
  return falloc2(static_cast<std::uint32_t>(dbf->recordLength + 1), &source->record, nullptr);
}

int ReadRecordBytes(DbfSource *source, std::uint32_t record) {
  int deleted = 0;
  if (!source->dbf || !source->record) return 0;
  if (ReadDbfRecord(source->dbf, record, source->record, &deleted) != kDbfOk) return 0;
  return deleted ? 0 : 1;
}

int ReadRecordBytesForRewrite(DbfSource *source, std::uint32_t record) {
  int deleted = 0;
  if (!source->dbf || !source->record) return 0;
  return ReadDbfRecord(source->dbf, record, source->record, &deleted) == kDbfOk ? 1 : 0;
}

int AppendRecordBytes(DbfSource *source, std::uint32_t *record) {
  std::uint32_t count = 0;
  if (GetDbfRecordCount(source->dbf, &count) != kDbfOk) return 0;
  if (AppendDbfRecord(source->dbf, count + 1, source->record) != kDbfOk) return 0;
  source->recordCount = count + 1;
  if (record) *record = count + 1;
  return 1;
}

}  // namespace dbfsrc

using namespace dbfsrc;

namespace {

// The text of a number a place or two too long for its field, made shorter without losing
// anything of the value: in a field whose decimals leave no room for the digit before the
// point (N(5,4)) the fraction's trailing zeros go first; in any field the zero before the
// point of a fraction may go ("-0.1250" is "-.1250"). Whether it fits now (it is then
// right-aligned in the field's width).
bool NarrowNumberText(char *text, int width, bool trailingZeros) {
  std::string t = text;
  const std::size_t point = t.find('.');
  if (point == std::string::npos) return false;
  if (trailingZeros) {
    while (static_cast<int>(t.size()) > width && t.size() > point + 1 && t.back() == '0') t.pop_back();
    if (static_cast<int>(t.size()) > width && t.size() == point + 1) t.pop_back();
  }
  if (static_cast<int>(t.size()) > width) {
    const std::size_t zero = t[0] == '-' ? 1 : 0;
    if (t.size() > zero + 1 && t[zero] == '0' && t[zero + 1] == '.') t.erase(zero, 1);
  }
  if (static_cast<int>(t.size()) > width) return false;
  std::snprintf(text, 300, "%*s", width, t.c_str());
  return true;
}

}  // namespace

int FormatDbaseNumber(char *text, int width, int decimals, double value, int clamp) {
  text[0] = 0;
  if (width < 1 || width > 254 || decimals < 0) return 0;
  double a, b;
  if (decimals > 0) {
    a = Pow10(width - decimals - 1);
    int places = decimals < 16 - width + decimals ? decimals : 16 - width + decimals;
    b = Pow10(-places);
  } else {
    a = Pow10(width);
    b = Pow10(width - 15 > 0 ? width - 15 : 0);
  }
  bool fits = std::isfinite(value);
  double v = fits ? value : 0.0;
  if (fits && decimals > 0) v = RoundHalfUp(v, decimals);
  // Rounding a value near the top of the doubles overflows ("inf", which would fit a
  // wide field as its text): it fits no field.
  fits = fits && std::isfinite(v);
  if (fits) {
    std::snprintf(text, 300, "%*.*f", width, decimals, v);
    fits = static_cast<int>(std::strlen(text)) <= width;
    if (!fits && decimals > 0) fits = NarrowNumberText(text, width, decimals > width - 2);
  }
  if (fits) return 1;
  if (!clamp) {
    text[0] = 0;
    return 0;
  }
  // The nearest value that fits: the largest of the field, or the most negative one
  // with room for its sign.
  v = std::isnan(value) ? 0.0 : value;
  if (v >= a || (v > 0 && !std::isfinite(value))) v = a - b;
  else if (v <= -a / 10) v = -(a / 10 - b);
  else v = v > 0 ? a - b : -(a / 10 - b);  // fits only before rounding: the edge of the field
  std::snprintf(text, 300, "%*.*f", width, decimals, v);
  if (static_cast<int>(std::strlen(text)) > width && decimals > 0)
    NarrowNumberText(text, width, decimals > width - 2 && v > 0);
  if (static_cast<int>(std::strlen(text)) > width) {  // cannot happen with sane widths
    std::memset(text, '*', static_cast<std::size_t>(width));
    text[width] = 0;
  }
  return 0;
}

void SetDbfNameConversion(int off) { g_nameConversionOff = off ? 1 : 0; }

void MakeDbaseFieldName(const char *columnName, int convert, int fromCharset, int toCharset,
                        char out[11]) {
  char name[11];
  strcpyn(name, columnName, sizeof name);
  if (!convert) {
    if (fromCharset > 0 && toCharset > 0 && fromCharset != toCharset && name[0])
      ConvertCharset(name, fromCharset, toCharset);
    std::memcpy(out, name, 11);
    out[10] = 0;
    return;
  }
  int o = 0;
  for (const char *p = name; *p && o < 10;) {
    if (IsLeadByte(p) && p[1]) {
      out[o++] = '_';
      if (o < 10) out[o++] = '_';
      p += 2;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    out[o++] = ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) ? static_cast<char>(c) : '_';
    ++p;
  }
  out[o] = 0;
  if (o > 0 && !(out[0] >= 'A' && out[0] <= 'Z')) out[0] = 'A';
}

int PrepareDbfColumn(DbfColumn *column) {
  if (column->type == kTagRowObject) {
    column->type = kTagChar;
    column->width = 25;
  }
  if (column->type != kTagChar) return 1;
  FreeValue(&column->value);
  column->value = Value{};
  column->value.tag = kTagChar;
  char *text = nullptr;
  int width = column->width > 0 ? column->width : 1;
  if (!AllocValueText(static_cast<std::uint32_t>(width + 1), &column->value, &text)) return 0;
  column->value.tag = kTagChar;
  return 1;
}

void FreeDbfColumns(DbfColumn *columns, int count) {
  if (!columns) return;
  for (int i = 0; i < count; ++i) {
    FreeValue(&columns[i].value);
    columns[i].value = Value{};
  }
}

void FreeDbfSource(DbfSource *source) {
  if (!source) return;
  if (source->uses > 0) {
    source->uses = 1;
    if (!CloseDbfSource(source) && source->dbf) {
      // The last chance to write has failed: the error is posted, naming the file, and
      // the memory goes.
      char path[kMaxPath] = "";
      if (VFileGetPath(source->dbf->file, path) < 0) path[0] = 0;
      PostDbfError(path);
      DiscardDbfFile(source->dbf);
    }
    source->dbf = nullptr;
    source->uses = 0;
  }
  FreeKept(source);
  ffree2(&source->record);
}

int UseDbfSource(DbfSource *source, int openMode, int shareMode) {
  if (!source) return 0;
  if (source->uses > 0) {
    ++source->uses;
    return 1;
  }
  const std::uint64_t writeOpens = VFileWriteOpens();
  DbfFile *dbf = openMode == kVFileRead ? TakeKept(source) : nullptr;
  if (dbf) {
    SetDbfError(0);
  } else {
    FreeKept(source);
    if (OpenDbfFile(source->file, &dbf, openMode, shareMode) != kDbfOk) return 0;
  }
  if (!source->record || source->recordLength != dbf->recordLength - 1) {
    if (!AllocRecord(source, dbf)) {
      CloseDbfFile(dbf);
      return 0;
    }
  }
  source->dbf = dbf;
  std::uint32_t count = 0;
  GetDbfRecordCount(dbf, &count);
  source->recordCount = count;
  source->uses = 1;
  source->readingUse = openMode == kVFileRead ? 1 : 0;
  source->keptWriteOpens = writeOpens;
  return 1;
}

int CloseDbfSource(DbfSource *source) {
  if (!source || source->uses <= 0) return 0;
  if (--source->uses > 0) return 1;
  const int r = source->readingUse ? CloseAfterReading(source, source->dbf, source->keptWriteOpens)
                                   : CloseDbfFile(source->dbf);
  if (r == kDbfWriteFailed) {
    // The buffered records could not be written; the file stays open with them so that
    // a later close can try again.
    source->uses = 1;
    return 0;
  }
  source->dbf = nullptr;
  return r == kDbfOk;
}

void AbandonDbfSource(DbfSource *source) {
  if (!source) return;
  if (source->uses > 0 && source->dbf) DiscardDbfFile(source->dbf);
  source->dbf = nullptr;
  source->uses = 0;
  FreeKept(source);
}

int DeleteDbfSourceRecord(DbfSource *source, std::uint32_t record) {
  bool own = source->uses == 0;
  if (own && !UseDbfSource(source, 2, 0)) return 0;
  int ok = DeleteDbfRecord(source->dbf, record) == kDbfOk;
  if (own && !CloseDbfSource(source)) ok = 0;
  return ok;
}

int ListDbfSourceDeletedRecords(DbfSource *source, std::uint32_t first, std::uint32_t last,
                                std::vector<std::int32_t> *deleted) {
  bool own = source->uses == 0;
  if (own && !UseDbfSource(source, 1, 0)) return 0;
  std::uint32_t count = 0;
  int ok = GetDbfRecordCount(source->dbf, &count) == kDbfOk;
  // Only the flag byte is asked for: the file's blocks are read as a scan reads them.
  for (std::uint32_t r = std::max<std::uint32_t>(first, 1); ok && r <= last && r <= count; ++r) {
    int gone = 0;
    ok = ReadDbfRecord(source->dbf, r, nullptr, &gone) == kDbfOk;
    if (ok && gone) deleted->push_back(static_cast<std::int32_t>(r));
  }
  if (own) CloseDbfSource(source);
  return ok;
}

// ---- dBASE (kind 1) ------------------------------------------------------------------------
namespace {

// The field of a column in a dBASE file; 0 for a type without one.
int DbaseFieldFor(DbfColumn &c, DbfFieldInfo *f) {
  switch (c.type) {
    case kTagRowObject: c.type = kTagChar; c.width = 25; [[fallthrough]];
    case kTagChar: f->type = 'C'; f->length = static_cast<std::uint8_t>(c.width); break;
    case kTagDecimal:
      f->type = 'N';
      f->length = static_cast<std::uint8_t>(c.width);
      f->decimals = static_cast<std::uint8_t>(c.decimals);
      break;
    case kTagInteger: f->type = 'N'; f->length = 11; break;
    case kTagSmallInt: f->type = 'N'; f->length = 6; break;
    case kTagDate: f->type = 'D'; f->length = 8; break;
    case kTagLogical: f->type = 'L'; f->length = 1; break;
    case kTagFloat: f->type = 'N'; f->length = 19; f->decimals = 9; break;
    case kTagTime: f->type = 'C'; f->length = 9; break;
    case kTagDateTime: f->type = 'C'; f->length = 17; break;
    case kTagLargeInt: f->type = 'N'; f->length = 20; break;
    default: return 0;
  }
  return 1;
}

// Whether a Decimal column of the width holds the decimals: the point and a digit before
// it take two places, as a definition's Decimal (w, d) reads (a field N(5,4) does not fit).
bool DecimalHolds(int width, int decimals) { return decimals <= (width < 2 ? 0 : width - 2); }

bool DbaseFieldSuits(const DbfSource *s, const DbfField &f, DbfColumn &c) {
  int len = f.length, dec = f.decimals;
  switch (f.type) {
    case 'C':
      if (c.type == kTagChar) return c.width == len;
      if (c.type == kTagTime) return len == 9;
      if (c.type == kTagDateTime) return len == 17;
      return false;
    case 'D': return c.type == kTagDate;
    case 'L': return c.type == kTagLogical;
    case 'N':
    case 'F':
      if (s->numericWidth) {
        if (c.type == kTagDecimal) return c.width == len + dec + (dec > 0 ? 1 : 0) &&
                                          c.decimals == dec;
        return c.type == kTagFloat || c.type == kTagInteger || c.type == kTagSmallInt ||
               c.type == kTagLargeInt;
      }
      if (c.type == kTagDecimal) return c.width == len && c.decimals == dec;
      if (c.type == kTagInteger) return len == 11 && dec == 0;
      if (c.type == kTagSmallInt) return len == 6 && dec == 0;
      if (c.type == kTagLargeInt) return len == 20 && dec == 0;
      if (c.type == kTagFloat) return (len == 19 && dec == 9) || len > 20 || !DecimalHolds(len, dec);
      return false;
    default: return false;
  }
}

void DecodeDbaseField(const DbfSource *s, const DbfField &f, const std::uint8_t *p,
                      DbfColumn &c) {
  int len = f.length;
  char text[300];
  int n = len < 299 ? len : 299;
  std::memcpy(text, p, n);
  text[n] = 0;
  Value &v = c.value;
  switch (c.type) {
    case kTagChar: GetText(s, c, p, len, true); return;
    case kTagDecimal:
    case kTagFloat:
      v.tag = c.type;
      v.u.number = ParseFieldNumber(p, len);
      return;
    case kTagInteger:
    case kTagSmallInt:
    case kTagLargeInt: {
      std::int64_t i = 0;
      const char *q = text;
      while (*q == ' ') ++q;
      if (*q && !ParseInt64(q, &i)) {
        double d = 0;  // a number written with a fraction
        if (ParseDouble(q, &d)) i = static_cast<std::int64_t>(d);
      }
      v.tag = c.type;
      if (c.type == kTagInteger) v.u.integer = static_cast<std::int32_t>(i);
      else if (c.type == kTagSmallInt) v.u.smallInt = static_cast<std::int16_t>(i);
      else v.u.largeInt = i;
      return;
    }
    case kTagDate: {
      v.tag = kTagDate;
      v.u.date = DateRec{};
      if (len < 8) return;
      char part[5];
      std::int32_t y = 0, m = 0, d = 0;
      std::memcpy(part, text, 4); part[4] = 0;
      bool ok = ParseInt(part, &y) != nullptr;
      std::memcpy(part, text + 4, 2); part[2] = 0;
      ok = ok && ParseInt(part, &m) != nullptr;
      std::memcpy(part, text + 6, 2); part[2] = 0;
      ok = ok && ParseInt(part, &d) != nullptr;
      if (ok && m >= 1 && m <= 12 && d >= 1 && d <= 31) {
        v.u.date.year = static_cast<std::int16_t>(y);
        v.u.date.month = static_cast<std::uint8_t>(m);
        v.u.date.day = static_cast<std::uint8_t>(d);
      }
      return;
    }
    case kTagLogical: {
      char ch = text[0];
      v.tag = kTagLogical;
      v.u.logical = (ch == 'T' || ch == 't' || ch == 'Y' || ch == 'y') ? 1 : 0;
      return;
    }
    case kTagTime:
    case kTagDateTime: {
      // A text that begins with a blank is a number written right-aligned: trim it and
      // pad it with zeros to the field's length again.
      char digits[300];
      std::strcpy(digits, text);
      if (digits[0] == ' ') {
        TrimLeadingSpace(digits);
        TrimTrailingSpace(digits);
        std::int64_t num = 0;
        if (digits[0] && ParseInt64(digits, &num))
          std::snprintf(digits, sizeof digits, "%0*lld", len, static_cast<long long>(num));
      }
      if (c.type == kTagTime) {
        v.tag = kTagTime;
        ClearTime(&v.u.time);
        std::int32_t num = 0;
        if (digits[0] && digits[0] != ' ' && ParseInt(digits, &num)) TimeFromNumber(num, &v.u.time);
        if (!IsValidTime(&v.u.time)) ClearTime(&v.u.time);
      } else {
        v.tag = kTagDateTime;
        ClearDateTime(&v.u.dateTime);
        std::int64_t num = 0;
        if (digits[0] && digits[0] != ' ' && ParseInt64(digits, &num))
          DateTimeFromNumber(num, &v.u.dateTime);
      }
      return;
    }
    default: return;
  }
}

int EncodeDbaseField(const DbfSource *s, const DbfField &f, std::uint8_t *p, DbfColumn &c) {
  int len = f.length;
  char text[300];
  const Value &v = c.value;
  switch (c.type) {
    case kTagChar: return PutText(s, c, p, len, true);
    case kTagDecimal:
    case kTagFloat: return PutNumber(s, c, p, len, f.decimals);
    case kTagInteger:
    case kTagSmallInt:
    case kTagLargeInt: {
      std::int64_t i = 0;
      if (v.tag == kTagInteger) i = v.u.integer;
      else if (v.tag == kTagSmallInt) i = v.u.smallInt;
      else if (v.tag == kTagLargeInt) i = v.u.largeInt;
      else if (v.tag != kTagNone) ValueToInt64(&v, &i);
      std::snprintf(text, sizeof text, "%*lld", len, static_cast<long long>(i));
      if (static_cast<int>(std::strlen(text)) > len) {
        PostDoesNotFit(text, c);
        return 0;
      }
      break;
    }
    case kTagDate: {
      DateRec d{};
      if (v.tag == kTagDate) d = v.u.date;
      else if (v.tag != kTagNone) ValueToDate(&v, &d);
      if (IsDateSet(d))
        std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
      else
        std::memset(text, ' ', 8), text[8] = 0;
      // A year past 9999 needs more digits than the field has: cut, it would be another day.
      if (static_cast<int>(std::strlen(text)) > len) {
        PostDoesNotFit(text, c);
        return 0;
      }
      break;
    }
    case kTagLogical: {
      int t = v.tag == kTagLogical ? v.u.logical != 0 : (v.tag != kTagNone && ValueToBool(&v));
      text[0] = t ? 'T' : 'F';
      text[1] = 0;
      break;
    }
    case kTagTime: {
      TimeRec t;
      ClearTime(&t);
      if (v.tag == kTagTime) t = v.u.time;
      else if (v.tag != kTagNone) ValueToTime(&v, &t);
      if (IsTimeSet(t))
        std::snprintf(text, sizeof text, "%0*ld", len, static_cast<long>(TimeToNumber(&t)));
      else
        std::memset(text, ' ', len), text[len] = 0;
      break;
    }
    case kTagDateTime: {
      DateTimeRec dt;
      ClearDateTime(&dt);
      if (v.tag == kTagDateTime) dt = v.u.dateTime;
      else if (v.tag != kTagNone) ValueToDateTime(&v, &dt);
      if (IsDateTimeSet(dt))
        std::snprintf(text, sizeof text, "%0*lld", len,
                      static_cast<long long>(DateTimeToNumber(&dt)));
      else
        std::memset(text, ' ', len), text[len] = 0;
      if (static_cast<int>(std::strlen(text)) > len) {
        PostDoesNotFit(text, c);
        return 0;
      }
      break;
    }
    default:
      PostError(4, kMsgColumnTypeNoField, c.name, nullptr);
      return 0;
  }
  std::memcpy(p, text, static_cast<std::size_t>(len));
  return 1;
}

}  // namespace

int CreateDbaseSource(DbfSource *source, DbfColumn *columns, int count) {
  if (!ColumnCheckCount(count)) return 0;
  DbfFieldInfo *fieldInfo = nullptr;
  if (!falloc2(static_cast<std::uint32_t>((count ? count : 1) * sizeof(DbfFieldInfo)), &fieldInfo,
               nullptr))
    return 0;
  int sys = SystemCharset();
  bool convert = !g_nameConversionOff && !LocalizedFieldNames();
  for (int i = 0; i < count; ++i) {
    MakeDbaseFieldName(columns[i].name, convert, sys, source->charset, fieldInfo[i].name);
    // Names cut to ten characters may meet ("population_2020", "population_2021"): a
    // field named as one before it takes a number at its end ("POPULATI_1"), as no
    // reader could tell two fields of one name apart.
    auto taken = [&](const char *name) {
      for (int k = 0; k < i; ++k)
        if (StringsEqualNoCase(fieldInfo[k].name, name)) return true;
      return false;
    };
    for (int n = 1; taken(fieldInfo[i].name) && n < 100000; ++n) {
      const std::string suffix = std::string("_").append(std::to_string(n));
      std::string base(fieldInfo[i].name);
      base = base.substr(0, WholeCharsPrefix(source->charset > 0 ? source->charset : sys, base.data(), base.size(),
                                             10 - suffix.size()));
      strcpyn(fieldInfo[i].name, (base + suffix).c_str(), 11);
    }
    if (!DbaseFieldFor(columns[i], &fieldInfo[i])) {
      PostError(4, kMsgColumnTypeNoField, columns[i].name, nullptr);
      ffree2(&fieldInfo);
      return 0;
    }
    if (columns[i].type == kTagChar) PrepareDbfColumn(&columns[i]);
  }
  int r = CreateDbfFile(source->file, count, fieldInfo, DbfLanguageDriver(CharsetCodePage(source->charset)));
  ffree2(&fieldInfo);
  if (r != kDbfOk) return 0;
  source->kind = kSourceDbase;
  source->columnCount = count;
  source->recordCount = 0;
  return 1;
}

int OpenDbaseSource(DbfSource *source, DbfColumn *columns, int count) {
  DbfFile *dbf = nullptr;
  const std::uint64_t writeOpens = VFileWriteOpens();
  if (!OpenForCheck(source, &dbf)) return 0;
  int fields = 0;
  for (int i = 0; i < dbf->fieldCount; ++i)
    if (!IsMemoType(dbf->fields[i].type)) ++fields;
  bool ok = fields == count;
  for (int i = 0, c = 0; ok && i < dbf->fieldCount; ++i) {
    const DbfField &f = dbf->fields[i];
    if (IsMemoType(f.type)) continue;
    DbfColumn &col = columns[c++];
    if (!DbaseFieldSuits(source, f, col)) {
      ok = false;
      break;
    }
    if (source->numericWidth && col.type == kTagDecimal)
      col.width = f.length + f.decimals + (f.decimals > 0 ? 1 : 0);
    else
      col.width = f.length;
    col.decimals = f.decimals;
  }
  if (ok) ok = AllocRecord(source, dbf) != 0;
  if (ok) CloseAfterReading(source, dbf, writeOpens);
  else CloseDbfFile(dbf);
  if (!ok) return 0;
  for (int i = 0; i < count; ++i)
    if (columns[i].type == kTagChar && !PrepareDbfColumn(&columns[i])) return 0;
  source->kind = kSourceDbase;
  source->columnCount = count;
  return 1;
}

int ReadDbaseColumns(DbfSource *source, DbfColumn **out, int *countOut) {
  *out = nullptr;
  *countOut = 0;
  if (!UseDbfSource(source, 1, 0)) return 0;
  DbfFile *dbf = source->dbf;
  int count = 0;
  for (int i = 0; i < dbf->fieldCount; ++i)
    if (!IsMemoType(dbf->fields[i].type)) ++count;
  DbfColumn *cols = nullptr;
  if (!falloc2(static_cast<std::uint32_t>((count ? count : 1) * sizeof(DbfColumn)), &cols,
               nullptr)) {
    PostError(4, kMsgNoMemoryForTable, nullptr, nullptr);
    CloseDbfSource(source);
    return 0;
  }
  int c = 0;
  for (int i = 0; i < dbf->fieldCount; ++i) {
    const DbfField &f = dbf->fields[i];
    if (IsMemoType(f.type)) continue;
    DbfColumn &col = cols[c++];
    switch (f.type) {
      case 'C': col.type = kTagChar; break;
      case 'D': col.type = kTagDate; break;
      case 'N':
      case 'F': col.type = kTagDecimal; break;
      case 'L': col.type = kTagLogical; break;
      default: {
        char t[2] = {f.type, 0};
        PostError(4, kMsgUnknownDbaseType, t, f.name);
        FreeDbfColumns(cols, c);
        ffree2(&cols);
        CloseDbfSource(source);
        return 0;
      }
    }
    // NAME becomes Name.
    strcpyn(col.name, f.name, sizeof col.name);
    StringToLower(col.name);
    if (col.name[0] && !IsLeadByte(col.name)) col.name[0] = static_cast<char>(CharToUpper(
        static_cast<unsigned char>(col.name[0])));
    col.width = f.length;
    col.decimals = f.decimals;
    if (col.type == kTagDecimal && source->numericWidth) {
      col.width = f.length + f.decimals + (f.decimals > 0 ? 1 : 0);
      if (col.width > 20) {
        col.type = kTagFloat;
        col.width = f.length;
      }
    } else if (col.type == kTagDecimal && (col.width > 20 || !DecimalHolds(col.width, col.decimals))) {
      // Wider than a Decimal column can be (a definition reads it back cut to 20), or
      // with more decimals than one of its width holds (read back with fewer, the column
      // would no longer match its field and the table would not open): the values are
      // read as floating point, and written with the field's own decimals.
      col.type = kTagFloat;
    }
    if (col.type == kTagChar) PrepareDbfColumn(&col);
  }
  CloseDbfSource(source);
  *out = cols;
  *countOut = count;
  source->columnCount = count;
  return 1;
}

int ReadDbaseRecord(DbfSource *source, std::uint32_t record, DbfColumn *columns) {
  bool own = source->uses == 0;
  if (own && !UseDbfSource(source, 1, 0)) return 0;
  int ok = ReadRecordBytes(source, record);
  if (ok) {
    const DbfFile *dbf = source->dbf;
    const std::uint8_t *p = source->record;
    int c = 0;
    for (int i = 0; i < dbf->fieldCount; ++i) {
      const DbfField &f = dbf->fields[i];
      if (!IsMemoType(f.type)) {
        if (c >= source->columnCount) break;
        DecodeDbaseField(source, f, p, columns[c++]);
      }
      p += f.length;
    }
    source->currentRecord = record;
  }
  if (own) CloseDbfSource(source);
  return ok;
}

namespace {

// A number field of a record being rewritten whose value is the one its bytes already give
// keeps those bytes: another program's digits past what a double holds (an 18-digit key),
// its own layout of the number, are not rewritten by an edit of another column.
bool KeepsItsNumber(const DbfSource *source, const DbfField &f, const std::uint8_t *p, const DbfColumn &c) {
  switch (c.type) {
    case kTagDecimal: case kTagFloat: case kTagInteger: case kTagSmallInt: case kTagLargeInt:
      break;
    default:
      return false;
  }
  if (c.value.tag != c.type) return false;
  DbfColumn stored = c;
  stored.value = Value{};
  DecodeDbaseField(source, f, p, stored);
  if (stored.value.tag != c.type) return false;
  switch (c.type) {
    case kTagDecimal: case kTagFloat: return stored.value.u.number == c.value.u.number;
    case kTagInteger: return stored.value.u.integer == c.value.u.integer;
    case kTagSmallInt: return stored.value.u.smallInt == c.value.u.smallInt;
    default: return stored.value.u.largeInt == c.value.u.largeInt;
  }
}

// Fills the record buffer from the columns; rewriting (the record's bytes read first),
// memo fields and unchanged numbers keep their bytes.
int FillDbaseRecord(DbfSource *source, DbfColumn *columns, bool rewrite) {
  const DbfFile *dbf = source->dbf;
  std::uint8_t *p = source->record;
  int c = 0;
  for (int i = 0; i < dbf->fieldCount; ++i) {
    const DbfField &f = dbf->fields[i];
    if (IsMemoType(f.type)) {
      if (!rewrite) std::memset(p, ' ', f.length);
    } else if (c >= source->columnCount) {
      return 0;
    } else if (rewrite && KeepsItsNumber(source, f, p, columns[c])) {
      ++c;
    } else if (!EncodeDbaseField(source, f, p, columns[c++])) {
      return 0;
    }
    p += f.length;
  }
  return 1;
}

}  // namespace

int AppendDbaseRecord(DbfSource *source, std::uint32_t *record, DbfColumn *columns) {
  bool own = source->uses == 0;
  if (own && !UseDbfSource(source, 2, 0)) return 0;
  int ok = FillDbaseRecord(source, columns, false) && AppendRecordBytes(source, record);
  if (own && !CloseDbfSource(source)) ok = 0;
  return ok;
}

int WriteDbaseRecord(DbfSource *source, std::uint32_t record, DbfColumn *columns) {
  bool own = source->uses == 0;
  if (own && !UseDbfSource(source, 2, 0)) return 0;
  // The record is read first so that memo fields and unchanged numbers keep their bytes.
  int ok = ReadRecordBytesForRewrite(source, record) && FillDbaseRecord(source, columns, true) &&
           WriteDbfRecord(source->dbf, record, source->record) == kDbfOk;
  if (own && !CloseDbfSource(source)) ok = 0;
  return ok;
}

int SourceHasMemoFields(DbfSource *source) {
  if (!UseDbfSource(source, 1, 0)) return 0;
  int memo = 0;
  for (int i = 0; i < source->dbf->fieldCount; ++i)
    if (IsMemoType(source->dbf->fields[i].type)) memo = 1;
  CloseDbfSource(source);
  return memo;
}

}  // namespace cv
