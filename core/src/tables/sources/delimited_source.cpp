// Delimited-text sources (kinds 3 and 12): a text file whose lines are rows and whose
// fields are separated by one delimiter character, with an optional header line of column
// names. Rows are read by line number, appended at the end, never replaced or deleted.
//
// The file is read once when the source opens, to count its lines and note where each
// begins (a line break inside a quoted text stays in its row); a row is then read from
// its own offset, so a line of any length is one row and reading backwards needs no
// rewind. The current line is kept, so reading the same row twice reads no file. A line whose quote is never closed, or that holds more fields
// than the table has columns, fails its read with a message naming the line; the other
// rows read as before. Saving edits writes the whole file anew beside the old one
// (RewriteDelimitedFile): lines of untouched rows are copied byte for byte.
#include "tables/sources/delimited_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/memory_handle.h"
#include "tables/table_hooks.h"
#include "tables/sources/table_source.h"
#include "language/lexer/token.h"
#include "foundation/value.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

struct DelimitedState {
  std::uint32_t *offsets;    // memory handle: start of every data line, and the end
  std::int32_t lineCount;    // data lines
  std::int32_t currentLine;  // 0 none
  std::string *current;      // the current line, in the system character set
  std::int32_t uses;
  std::int32_t titleLine;    // 1 when the file's first line is the header
  std::int32_t utf16;        // the file's byte-order mark: 0 none, 1 UTF-16LE, 2 UTF-16BE
};

DelimitedState *StateOf(TableSource *s) { return static_cast<DelimitedState *>(s->kindState); }

char Delimiter(const TableSource *s) {
  if (s->options.delimiter) return s->options.delimiter;
  return s->kind == kSourceKindCsv ? ',' : '\t';
}

int FileCharset(const TableSource *s) {
  return s->options.charset > 0 ? s->options.charset : SystemCharset();
}

void FreeState(TableSource *s) {
  DelimitedState *st = StateOf(s);
  if (!st) return;
  if (st->offsets) ffree2(&st->offsets);
  delete st->current;
  ffree2(&s->kindState);
}

// Only a regular file is read as lines, and only as long as its rows can be addressed:
// a device or a pipe under the name (a link to /dev/zero) would never end.
constexpr std::int64_t kMaxTextFileBytes = INT32_MAX - 1;

// The bytes of the file to read, or -1 with a message.
std::int64_t ReadableLength(int file) {
  char path[kMaxPath];
  struct stat st;
  if (VFileGetPath(file, path) < 0 || StatFile(path, &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    PostError(4, kMsgNotRegularFile, path, nullptr);
    return -1;
  }
  if (st.st_size > kMaxTextFileBytes) {
    char most[32];
    std::snprintf(most, sizeof most, "%lld", static_cast<long long>(kMaxTextFileBytes));
    PostError(4, kMsgTextFileTooLarge, path, most);
    return -1;
  }
  return st.st_size;
}

// Where a row's field stands while its bytes are read: the same reading of quotes as the
// line splitter's, so that a line break inside a quoted text stays in its row.
enum class FieldState { kStart, kPlain, kQuoted, kQuoteSeen, kAfterQuote };

// A file whose quotes run to its end this many times is read as plain lines from there.
constexpr int kMaxUnclosedQuotes = 64;

// Reads the whole file in blocks and notes where every row begins. A row ends at a line
// end (LF, CR LF or CR) outside a quoted text: spreadsheets and other programs write a
// text of several lines inside its quotes. A quote that is never closed up to the end of
// the file ends its row at the first line end after it, and the rows after that are read
// as before, so a broken line fails alone. The header line, when there is one, is not a
// data line. The file is read to the length it had when it was opened (one that grows
// meanwhile is not chased).
int IndexLines(TableSource *s, DelimitedState *st) {
  if (st->offsets) ffree2(&st->offsets);
  st->lineCount = 0;
  st->currentLine = 0;
  const std::int64_t length = ReadableLength(s->file);
  if (length < 0) return 0;
  if (VFileOpenBinary(s->file, kVFileRead, nullptr) < 0) return 0;
  std::uint32_t capacity = 256;
  if (!falloc2(capacity * sizeof(std::uint32_t), &st->offsets, nullptr)) {
    VFileClose(s->file);
    return 0;
  }
  std::uint32_t count = 0;  // line starts noted
  auto note = [&](std::uint32_t at) -> bool {
    if (count + 1 >= capacity) {
      capacity *= 2;
      if (!ReallocHandle(capacity * sizeof(std::uint32_t), &st->offsets, nullptr)) return false;
    }
    st->offsets[count++] = at;
    return true;
  };
  const char delimiter = Delimiter(s);
  char buffer[8192];
  // A UTF-16 file (as spreadsheets save "Unicode text") is read by its 16-bit units: the
  // line ends, quotes and delimiters are the units of those ASCII characters, and every
  // other unit stands for text. Offsets stay in bytes; the mark is no part of a line.
  st->utf16 = 0;
  VFileSeek(s->file, 0, SEEK_SET);
  if (length >= 2 && VFileRead(s->file, buffer, 2) == 2) {
    const auto b0 = static_cast<unsigned char>(buffer[0]), b1 = static_cast<unsigned char>(buffer[1]);
    if (b0 == 0xFF && b1 == 0xFE) st->utf16 = 1;
    else if (b0 == 0xFE && b1 == 0xFF) st->utf16 = 2;
  }
  const std::uint32_t unit = st->utf16 ? 2 : 1;
  const std::int64_t end = st->utf16 ? length - length % 2 : length;
  std::uint32_t position = st->utf16 ? 2 : 0;
  bool atLineStart = true;
  bool afterCr = false;
  FieldState field = FieldState::kStart;
  std::int64_t firstBreakInQuote = -1;  // of the row read now
  char firstBreakChar = 0;
  int unclosed = 0;
  int ok = 1;
  VFileSeek(s->file, static_cast<std::int32_t>(position), SEEK_SET);
  for (;;) {
    while (position < end) {
      const std::int64_t left = end - position;
      int n = VFileRead(s->file, buffer, left < static_cast<std::int64_t>(sizeof buffer)
                                             ? static_cast<int>(left) : static_cast<int>(sizeof buffer));
      if (st->utf16) n -= n % 2;
      if (n <= 0) break;
      for (int i = 0; i < n && ok; i += static_cast<int>(unit), position += unit) {
        char c = buffer[i];
        if (st->utf16) {
          const unsigned u = st->utf16 == 1
                                 ? static_cast<unsigned char>(buffer[i]) | static_cast<unsigned char>(buffer[i + 1]) << 8
                                 : static_cast<unsigned char>(buffer[i]) << 8 | static_cast<unsigned char>(buffer[i + 1]);
          c = u < 0x80 ? static_cast<char>(u) : '\x80';
        }
        if (afterCr && c == '\n') {
          afterCr = false;
          continue;  // the LF of CR LF
        }
        afterCr = false;
        if (atLineStart) {
          if (!note(position)) ok = 0;
          atLineStart = false;
          field = FieldState::kStart;
          firstBreakInQuote = -1;
        }
        const bool lineEnd = c == '\n' || c == '\r';
        if (field == FieldState::kQuoteSeen) field = c == '"' ? FieldState::kQuoted : FieldState::kAfterQuote;
        else if (field == FieldState::kQuoted && c == '"') field = FieldState::kQuoteSeen;
        else if (field == FieldState::kQuoted) {
          if (lineEnd && firstBreakInQuote < 0) {
            firstBreakInQuote = position;
            firstBreakChar = c;
          }
          continue;  // a line break inside the quotes is text of the field
        } else if (field == FieldState::kStart) {
          if (c == '"') field = FieldState::kQuoted;
          else if (c != ' ' && !(c == '\t' && delimiter != '\t') && c != delimiter && !lineEnd &&
                   !(!st->utf16 && position < 3 && (c & 0x80)))  // nor a byte of the UTF-8 mark
            field = FieldState::kPlain;
          if (field != FieldState::kStart) continue;
        }
        if (c == delimiter && field != FieldState::kQuoted) field = FieldState::kStart;
        if (lineEnd) {
          atLineStart = true;
          afterCr = c == '\r';
        }
      }
      if (!ok) break;
    }
    // A quote open at the end of the file: its row ends at its first line end.
    if (!ok || field != FieldState::kQuoted || firstBreakInQuote < 0 || ++unclosed > kMaxUnclosedQuotes)
      break;
    position = static_cast<std::uint32_t>(firstBreakInQuote + unit);
    atLineStart = true;
    afterCr = firstBreakChar == '\r';
    field = FieldState::kStart;
    if (VFileSeek(s->file, static_cast<std::int32_t>(position), SEEK_SET) < 0) ok = 0;
  }
  VFileClose(s->file);
  if (!ok) return 0;
  // The end of the last line.
  if (count + 1 >= capacity && !ReallocHandle((capacity + 1) * sizeof(std::uint32_t), &st->offsets, nullptr))
    return 0;
  st->offsets[count] = position;
  std::int32_t lines = static_cast<std::int32_t>(count);
  st->titleLine = s->options.titles && lines > 0 ? 1 : 0;
  st->lineCount = lines - st->titleLine;
  s->rowCount = st->lineCount;
  return 1;
}

// UTF-16 text (little-endian when order is 1, else big-endian) as UTF-8; an unpaired
// surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::string &raw, int order) {
  std::string out;
  out.reserve(raw.size());
  auto unitAt = [&](std::size_t i) -> unsigned {
    const auto a = static_cast<unsigned char>(raw[i]), b = static_cast<unsigned char>(raw[i + 1]);
    return order == 1 ? (a | b << 8) : (a << 8 | b);
  };
  for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
    unsigned code = unitAt(i);
    if (code >= 0xD800 && code <= 0xDBFF && i + 3 < raw.size()) {
      const unsigned low = unitAt(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        code = 0xFFFD;
      }
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | code >> 18);
      out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

// The text of file line `index` (0-based, the header included), without its line end,
// converted to the system character set.
int ReadFileLine(TableSource *s, DelimitedState *st, std::int32_t index, std::string *out) {
  std::int32_t lines = st->lineCount + (s->options.titles ? 1 : 0);
  if (index < 0 || index >= lines) return 0;
  std::uint32_t from = st->offsets[index], to = st->offsets[index + 1];
  std::string raw(to - from, '\0');
  if (VFileOpenBinary(s->file, kVFileRead, nullptr) < 0) return 0;
  int ok = VFileSeek(s->file, static_cast<std::int32_t>(from), SEEK_SET) >= 0 &&
           (raw.empty() || VFileRead(s->file, raw.data(), static_cast<int>(raw.size())) ==
                               static_cast<int>(raw.size()));
  VFileClose(s->file);
  if (!ok) return 0;
  // A UTF-16 file's text is its mark's: a Charset clause cannot make it another set.
  if (st->utf16) raw = Utf16ToUtf8(raw, st->utf16);
  while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r')) raw.pop_back();
  // The UTF-8 mark at the start of the file is no text of the first line, whatever set
  // the file is read in: a Charset clause naming another set leaves it out too.
  if (from == 0 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
  const int from8 = st->utf16 ? kCharsetUtf8 : FileCharset(s), to8 = SystemCharset();
  if (from8 != to8) {
    std::string converted;
    if (ConvertCharsetCopy(from8, to8, raw.data(), raw.size(), &converted)) raw = converted;
  }
  *out = raw;
  return 1;
}

// The line of the file where row `index` (0-based, the header included) begins: rows
// before it may hold line breaks inside their quotes. 0 when the file cannot be read.
std::int32_t FileLineOfRow(TableSource *s, const DelimitedState *st, std::int32_t index) {
  const std::uint32_t end = st->offsets[index];
  if (VFileOpenBinary(s->file, kVFileRead, nullptr) < 0) return 0;
  std::int32_t line = 1;
  bool afterCr = false;
  char buffer[8192];
  std::uint32_t position = 0;
  int ok = VFileSeek(s->file, 0, SEEK_SET) >= 0;
  while (ok && position < end) {
    const std::uint32_t left = end - position;
    const int n = VFileRead(s->file, buffer, left < sizeof buffer ? static_cast<int>(left) : static_cast<int>(sizeof buffer));
    if (n <= 0) {
      ok = 0;
      break;
    }
    // A UTF-16 file's line ends are whole units (its reads start at even offsets).
    const int step = st->utf16 ? 2 : 1;
    for (int i = 0; i + step <= n; i += step) {
      char c = buffer[i];
      if (st->utf16) c = buffer[i + (st->utf16 == 1 ? 1 : 0)] ? 0 : buffer[i + (st->utf16 == 1 ? 0 : 1)];
      if (c == '\r' || (c == '\n' && !afterCr)) ++line;
      afterCr = c == '\r';
    }
    position += static_cast<std::uint32_t>(n);
  }
  VFileClose(s->file);
  return ok ? line : 0;
}

void PostLineError(unsigned id, std::int32_t line, TableSource *s) {
  if (DelimitedState *st = StateOf(s)) {
    const std::int32_t fileLine = FileLineOfRow(s, st, line - 1);
    if (fileLine > 0) line = fileLine;
  }
  char number[16];
  std::snprintf(number, sizeof number, "%d", line);
  char path[kMaxPath] = "";
  const VFileEntry *e = VFileEntryOf(s->file);
  if (e && e->name) FileRecordPath(e->name, path);
  PostError(4, id, number, path);
}

}  // namespace

int SplitDelimitedLine(const char *line, char delimiter, std::vector<DelimitedField> *fields) {
  fields->clear();
  const char *p = line;
  bool endedAtDelimiter = false;
  for (;;) {
    while (*p == ' ' || (*p == '\t' && delimiter != '\t')) ++p;
    if (!*p) {
      if (endedAtDelimiter) fields->push_back(DelimitedField{});
      return 1;
    }
    DelimitedField f;
    if (*p == '"') {
      f.quoted = true;
      ++p;
      bool closed = false;
      while (*p) {
        if (*p == '"') {
          if (p[1] == '"') {
            f.text += '"';
            p += 2;
            continue;
          }
          closed = true;
          ++p;
          break;
        }
        // A text of several lines keeps its breaks as LF, whatever the file's line ends.
        if (*p == '\r' && p[1] == '\n') ++p;
        f.text += *p++;
      }
      if (!closed) return 0;
      // Anything after the closing quote up to the delimiter is dropped.
      while (*p && *p != delimiter) ++p;
    } else {
      while (*p && *p != delimiter) {
        f.text += *p == '\t' ? ' ' : *p;
        ++p;
      }
      while (!f.text.empty() && (f.text.back() == ' ' || f.text.back() == '\t')) f.text.pop_back();
    }
    fields->push_back(f);
    endedAtDelimiter = *p == delimiter;
    if (endedAtDelimiter) ++p;
  }
}

// ---- The kind's operations --------------------------------------------------------------

int OpenDelimitedSource(TableSource *s, FieldDef *, int count) {
  if (!s || !s->file) return 0;
  if (!s->kindState) {
    void *block = nullptr;
    if (!falloc2(sizeof(DelimitedState), &block, nullptr)) return 0;
    s->kindState = block;
    StateOf(s)->current = new std::string;
  }
  if (!IndexLines(s, StateOf(s))) {
    FreeState(s);
    return 0;
  }
  if (count > 0) s->columnCount = count;
  return 1;
}

int UseDelimitedSource(TableSource *s, int) {
  DelimitedState *st = StateOf(s);
  if (!st) return OpenDelimitedSource(s, nullptr, 0);
  int changed = 0;
  if (VFileOpenBinary(s->file, kVFileRead, &changed) < 0) return 0;
  VFileClose(s->file);
  if (changed && !IndexLines(s, st)) return 0;
  ++st->uses;
  return 1;
}

int ReleaseDelimitedSource(TableSource *s) {
  DelimitedState *st = StateOf(s);
  if (st && st->uses > 0) --st->uses;
  return 1;
}

int DelimitedFileHasUnicodeMark(const char *path) {
  char mark[3] = {};
  // A file that cannot be read has no mark: opening it says what is wrong with it.
  const int n = ReadFileStart(path, mark, 3);
  if (n == 3 && std::memcmp(mark, "\xEF\xBB\xBF", 3) == 0) return 1;
  return n >= 2 && (std::memcmp(mark, "\xFF\xFE", 2) == 0 || std::memcmp(mark, "\xFE\xFF", 2) == 0) ? 1 : 0;
}

void FreeDelimitedHeader(TableSource *s) {
  if (s) FreeState(s);
}

int ReadDelimitedRecord(TableSource *s, std::int32_t row, FieldDef *columns) {
  DelimitedState *st = StateOf(s);
  if (!st || row < 1 || row > st->lineCount) return 0;
  const std::int32_t fileLine = row + (s->options.titles ? 1 : 0);
  if (st->currentLine != row) {
    st->currentLine = 0;
    if (!ReadFileLine(s, st, fileLine - 1, st->current)) return 0;
    st->currentLine = row;
  }
  std::vector<DelimitedField> fields;
  if (!SplitDelimitedLine(st->current->c_str(), Delimiter(s), &fields)) {
    PostLineError(kMsgDelimitedOpenQuote, fileLine, s);
    return 0;
  }
  const int count = s->columnCount;
  if (static_cast<int>(fields.size()) > count) {
    PostLineError(kMsgDelimitedTooManyFields, fileLine, s);
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    FieldDef &c = columns[i];
    const std::string empty;
    const std::string &text = i < static_cast<int>(fields.size()) ? fields[i].text : empty;
    if (c.type == kTagChar) {
      char *block = GetValueString(&c.value);
      if (!block) return 0;
      // Cut at the column's width, never inside a double-byte character.
      std::size_t n = WholeCharsPrefix(SystemCharset(), text.data(), text.size(),
                                       static_cast<std::size_t>(c.width > 0 ? c.width : 0));
      std::memcpy(block, text.data(), n);
      block[n] = 0;
      continue;
    }
    switch (c.type) {
      case kTagDecimal: case kTagInteger: case kTagSmallInt: case kTagDate: case kTagLogical:
      case kTagFloat: case kTagTime: case kTagDateTime: case kTagLargeInt:
        break;
      default:
        return 0;
    }
    FreeValue(&c.value);
    c.value = Value{};
    c.value.tag = static_cast<std::uint8_t>(c.type);
    if (c.type == kTagTime) c.value.u.time.hour = -1;
    if (c.type == kTagDateTime) c.value.u.dateTime.time.hour = -1;
    if (text.empty()) continue;
    Value source{};
    if (!MakeValue(&source, kTagChar, text.c_str())) return 0;
    int ok = ConvertValueInto(&c.value, &source, 0);
    FreeValue(&source);
    if (!ok) {
      PostLineError(kMsgDelimitedBadValue, fileLine, s);
      return 0;
    }
  }
  return 1;
}

namespace {

// One row as a line of the file (without its line end), in the file's character set:
// texts quoted with their quotes doubled, other values as their text.
int FormatDelimitedLine(const TableSource *s, const FieldDef *columns, std::string *out) {
  std::string line;
  const char delimiter = Delimiter(s);
  for (int i = 0; i < s->columnCount; ++i) {
    if (i) line += delimiter;
    char text[257];
    const Value &v = columns[i].value;
    if (v.tag == kTagFloat) {
      // The shortest text that reads back as the same number: a save loses no digits.
      const double d = v.u.number;
      for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, d);
        if (std::strtod(text, nullptr) == d) break;
      }
    } else {
      ValueToTextCore(&v, text, sizeof text, columns[i].decimals, 0);
    }
    if (IsStringTag(v.tag)) {
      // A line is a row: a line break in a text would end it there and leave a quote
      // that is never closed, so it is written as a blank (as Export writes it).
      line += '"';
      for (const char *p = text; *p; ++p) {
        if (*p == '"') line += '"';
        line += *p == '\n' || *p == '\r' ? ' ' : *p;
      }
      line += '"';
    } else {
      line += text;
    }
  }
  if (line.size() >= 4095) return 0;
  std::string converted;
  const int to = FileCharset(s);
  if (to != SystemCharset() && ConvertCharsetCopy(SystemCharset(), to, line.data(), line.size(), &converted))
    line = converted;
  *out = line;
  return 1;
}

// The bytes of file line `index` (0-based, the header included) as the file holds them,
// with its line end.
int ReadRawLine(TableSource *s, const DelimitedState *st, std::int32_t index, std::string *out) {
  const std::uint32_t from = st->offsets[index], to = st->offsets[index + 1];
  out->assign(to - from, '\0');
  if (out->empty()) return 1;
  return VFileSeek(s->file, static_cast<std::int32_t>(from), SEEK_SET) >= 0 &&
         VFileRead(s->file, out->data(), static_cast<int>(out->size())) ==
             static_cast<int>(out->size());
}

}  // namespace

namespace {

// Rows are written in the file's own set, which a UTF-16 file's lines are not read in:
// such a file is only read (Commit Table As makes a copy that takes edits).
bool RefusedUtf16Write(TableSource *s, const DelimitedState *st) {
  if (!st->utf16) return false;
  char path[kMaxPath] = "";
  const VFileEntry *e = VFileEntryOf(s->file);
  if (e && e->name) FileRecordPath(e->name, path);
  PostError(4, kMsgUtf16TextNotWritten, path, nullptr);
  return true;
}

}  // namespace

int AppendDelimitedRecord(TableSource *s, std::int32_t *row, FieldDef *columns) {
  DelimitedState *st = StateOf(s);
  if (!st || RefusedUtf16Write(s, st)) return 0;
  std::string line;
  if (!FormatDelimitedLine(s, columns, &line)) return 0;
  if (VFileOpenBinary(s->file, kVFileReadWrite, nullptr) < 0) return 0;
  const int length = VFileLength(s->file);
  // A last line without its end gets one first.
  std::string out;
  if (length > 0) {
    char last = 0;
    if (VFileSeek(s->file, length - 1, SEEK_SET) >= 0 && VFileRead(s->file, &last, 1) == 1 &&
        last != '\n' && last != '\r')
      out += '\n';
  }
  out += line;
  out += '\n';
  int ok = VFileSeek(s->file, length, SEEK_SET) >= 0 &&
           VFileWrite(s->file, out.data(), static_cast<int>(out.size())) == static_cast<int>(out.size());
  VFileClose(s->file);
  if (!ok || !IndexLines(s, st)) return 0;
  if (row) *row = st->lineCount;
  return 1;
}

int RewriteDelimitedFile(TableSource *s, const char *osPath, std::int32_t rows,
                         FieldDef *columns, DelimitedRowSource next, void *context, int sync) {
  DelimitedState *st = StateOf(s);
  if (!st || !osPath || !next || RefusedUtf16Write(s, st)) return 0;
  // A file the system refused to take says why (a full disk, a folder that cannot be
  // written): the text in the system's character set names the new file.
  auto tell = [osPath](int err) {
    char path[kMaxPath] = "";
    if (!PathFromOs(osPath, path, sizeof path)) strcpyn(path, osPath, sizeof path);
    PostWriteError(path, err);
  };
  std::FILE *f = std::fopen(osPath, "wb");
  if (!f) {
    tell(errno);
    return 0;
  }
  if (VFileOpenBinary(s->file, kVFileRead, nullptr) < 0) {
    std::fclose(f);
    std::remove(osPath);
    return 0;
  }
  const std::int32_t titles = st->titleLine;
  const std::int32_t fileLines = st->lineCount + titles;
  // New lines end as the file's first line ends.
  std::string lineEnd = "\n";
  std::string raw;
  int ok = 1;
  int writeError = 0;  // the first write the system refused
  if (fileLines > 0 && ReadRawLine(s, st, 0, &raw) && raw.size() >= 2 &&
      raw.compare(raw.size() - 2, 2, "\r\n") == 0)
    lineEnd = "\r\n";
  auto put = [&](const std::string &bytes) {
    if (ok && !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
      ok = 0;
      writeError = errno ? errno : EIO;
    }
    // A kept last line that had no line end gets one when rows follow it.
    if (ok && !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r' &&
        std::fwrite(lineEnd.data(), 1, lineEnd.size(), f) != lineEnd.size()) {
      ok = 0;
      writeError = errno ? errno : EIO;
    }
  };
  if (titles) {
    ok = ReadRawLine(s, st, 0, &raw);
    put(raw);
  }
  std::string line;
  for (std::int32_t row = 1; row <= rows && ok; ++row) {
    switch (next(row, columns, context)) {
      case kDelimitedRowValues:
        if (!FormatDelimitedLine(s, columns, &line)) {
          ok = 0;
          break;
        }
        put(line + lineEnd);
        break;
      case kDelimitedRowKept:
        if (row > st->lineCount || !ReadRawLine(s, st, row - 1 + titles, &raw)) {
          ok = 0;
          break;
        }
        put(raw);
        break;
      case kDelimitedRowLeftOut:
        break;
      default:
        ok = 0;
        break;
    }
  }
  VFileClose(s->file);
  if (std::fflush(f) != 0 || (sync && ::fsync(::fileno(f)) != 0)) {
    if (ok) writeError = errno ? errno : EIO;
    ok = 0;
  }
  if (std::fclose(f) != 0) {
    if (ok) writeError = errno ? errno : EIO;
    ok = 0;
  }
  if (writeError) tell(writeError);
  if (!ok) std::remove(osPath);
  return ok;
}

int CreateDelimitedSource(TableSource *s, FieldDef *columns, int count) {
  if (!s || !s->file) return 0;
  if (count > kMaxDelimitedColumns) {
    PostError(4, kMsgTooManyTableColumns, "250", nullptr);
    return 0;
  }
  std::string line;
  if (s->options.titles) {
    for (int i = 0; i < count; ++i) {
      if (i) line += Delimiter(s);
      line += '"';
      line += columns[i].name;
      line += '"';
    }
    if (line.size() >= 4095) return 0;
    line += '\n';
  }
  if (VFileOpenBinary(s->file, kVFileCreate, nullptr) < 0) return 0;
  int ok = line.empty() || VFileWrite(s->file, line.data(), static_cast<int>(line.size())) ==
                               static_cast<int>(line.size());
  VFileClose(s->file);
  s->columnCount = count;
  return ok && OpenDelimitedSource(s, columns, count);
}

int ReadDelimitedColumns(TableSource *s, FieldDef **out, int *outCount) {
  if (!s || !out || !outCount) return 0;
  *out = nullptr;
  *outCount = 0;
  bool madeState = false;
  if (!s->kindState) {
    if (!OpenDelimitedSource(s, nullptr, 0)) return 0;
    madeState = true;
  }
  DelimitedState *st = StateOf(s);
  struct Column {
    unsigned kind = kTagNone;
    int width = 0;
    std::string name;
  };
  std::vector<Column> cols;
  std::vector<DelimitedField> fields;
  std::string line;
  const char delimiter = Delimiter(s);
  int ok = 1;
  const std::int32_t total = st->lineCount + (s->options.titles ? 1 : 0);
  for (std::int32_t i = 0; i < total && ok; ++i) {
    if (!ReadFileLine(s, st, i, &line)) {
      ok = 0;
      break;
    }
    // A broken quote makes the rest of the line one text field; its row reports the
    // fault when it is read.
    if (!SplitDelimitedLine(line.c_str(), delimiter, &fields)) fields.push_back(DelimitedField{"\"", true});
    if (i == 0) {
      std::size_t n = fields.empty() ? 1 : fields.size();
      if (n > static_cast<std::size_t>(kMaxDelimitedColumns)) {
        PostError(4, kMsgTooManyTableColumns, "250", nullptr);
        ok = 0;
        break;
      }
      cols.resize(n);
      if (s->options.titles) {
        for (std::size_t c = 0; c < fields.size(); ++c) cols[c].name = fields[c].text;
        continue;
      }
    }
    for (std::size_t c = 0; c < fields.size() && c < 254; ++c) {
      if (c >= cols.size()) {
        if (c >= static_cast<std::size_t>(kMaxDelimitedColumns)) {
          PostError(4, kMsgTooManyTableColumns, "250", nullptr);
          ok = 0;
          break;
        }
        cols.resize(c + 1);
      }
      const DelimitedField &f = fields[c];
      Column &col = cols[c];
      unsigned kind = f.quoted ? (f.text.empty() ? kTagNone : kTagChar) : ValueTagForText(f.text.c_str());
      int width = static_cast<int>(f.text.size());
      if (width > col.width) col.width = width > 254 ? 254 : width;
      if (kind == kTagNone) continue;
      if (kind != kTagSmallInt && kind != kTagInteger && kind != kTagFloat) kind = kTagChar;
      auto rank = [](unsigned k) {
        switch (k) {
          case kTagSmallInt: return 1;
          case kTagInteger: return 2;
          case kTagFloat: return 3;
          case kTagChar: return 4;
          default: return 0;
        }
      };
      if (rank(kind) > rank(col.kind)) col.kind = kind;
    }
  }
  if (ok) {
    const int n = static_cast<int>(cols.size());
    void *block = nullptr;
    if (!falloc2(static_cast<std::uint32_t>(sizeof(FieldDef) * (n > 0 ? n : 1)), &block, nullptr)) {
      ok = 0;
    } else {
      auto *defs = static_cast<FieldDef *>(block);
      for (int i = 0; i < n; ++i) {
        FieldDef &d = defs[i];
        Column &c = cols[static_cast<std::size_t>(i)];
        d.type = c.kind == kTagNone ? kTagChar : c.kind;
        d.width = d.type == kTagChar ? (c.width < 1 ? 1 : c.width) : 0;
        if (d.type == kTagFloat) d.width = 8;
        if (d.type == kTagInteger) d.width = 4;
        if (d.type == kTagSmallInt) d.width = 2;
        // "COLn" names the n-th column of every table already, so a column may not
        // take it as its own name.
        std::snprintf(d.name, sizeof d.name, "_COL%d", i + 1);
        if (!c.name.empty()) {
          char name[33];
          strcpyn(name, c.name.c_str(), 32);
          if (std::strlen(name) > 31) name[31] = 0;
          MakeValidName(name);
          if (name[0]) strcpyn(d.name, name, sizeof d.name);
        }
      }
      *out = defs;
      *outCount = n;
      s->columnCount = n;
    }
  }
  if (madeState && !ok) FreeState(s);
  return ok;
}

void InstallDelimitedSource() {
  SourceKindOps ops;
  ops.create = CreateDelimitedSource;
  ops.openFile = OpenDelimitedSource;
  ops.use = UseDelimitedSource;
  ops.release = ReleaseDelimitedSource;
  ops.readColumns = ReadDelimitedColumns;
  ops.readRecord = ReadDelimitedRecord;
  ops.append = AppendDelimitedRecord;
  ops.freeHeader = FreeDelimitedHeader;
  SetSourceKindOps(kSourceKindDelimited, ops);
  SetSourceKindOps(kSourceKindCsv, ops);
}

}  // namespace cv
