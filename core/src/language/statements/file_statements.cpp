// The file statements of programs: Open File, Close File, Input #, Line Input #,
// Print #, Write #, Get, Put, Seek and Kill, and the EOF() function. Each running
// program has its own numbered files; ending a program closes them.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "language/builtins/builtin_table.h"
#include "foundation/charset.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/date_time.h"
#include "foundation/error_stack.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/file_replacement.h"
#include "foundation/held_files.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/interpreter/interpreter_internal.h"
#include "language/programs/program_internal.h"
#include "language/statements/statements_internal.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "language/expressions/name_binding.h"
#include "language/statements/statement_files.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

enum FileMode : std::uint16_t { kInput = 0, kOutput = 1, kAppend = 2, kRandom = 3, kBinary = 4 };
enum FileAccess : std::uint16_t { kRead = 1, kWrite = 2, kReadWrite = 3 };

constexpr int kMaxLine = 32767;
constexpr std::int32_t kMinRecordLength = 1;
constexpr std::int32_t kMaxRecordLength = 32767;

struct ProgramFile {
  void *owner;
  std::FILE *stream;
  std::string path;
  std::uint16_t mode;
  std::uint16_t access;
  std::int32_t number;
  std::int32_t recordLength;
  std::uint16_t highLow;
  std::uint16_t atEnd;
  int charset;  // the set of the file's texts when it differs from the system's, else 0
  int writeError = 0;  // why the first write, flush or close that failed did (errno)
  dev_t device = 0;    // the file itself, to know the other numbers open on it
  ino_t inode = 0;
  // Output and Append write a new file beside the one named (its system path here), which
  // takes the name's place when the last number writing it is closed: a run killed on the
  // way leaves the user's file as it was. The other numbers open on the name meanwhile
  // read and write the new file too. Empty: the stream is on the named file itself.
  std::string pending;
};

std::vector<ProgramFile> g_files;

void *Owner() { return CurrentProgram(); }

ProgramFile *FindFile(std::int32_t number) {
  for (ProgramFile &f : g_files)
    if (f.owner == Owner() && f.number == number) return &f;
  return nullptr;
}

ProgramFile *FindOpenFile(std::int32_t number) {
  ProgramFile *f = FindFile(number);
  if (!f) PostError(4, kMsgFileNotOpen, std::to_string(number).c_str(), nullptr);
  return f;
}

// Typed or in a workspace these statements fail, when checked as when run.
int InProgram(const char *word) {
  if (GetRunMode() == kRunModeProgram && CurrentProgram()) return 1;
  PostError(4, kMsgProgramOnly, word, nullptr);
  return 0;
}

int SkipHash() {
  if (IsKeyword(kKwHash)) NextToken();
  return 1;
}

int ReadNumber(std::int32_t *out) { return ParseLongClause(out); }

// Text crossing between the program (system set) and a file opened with a CharSet.
// Converted into copies, so a text longer in the file's set (UTF-8) is kept whole.
std::string ToFileSet(const ProgramFile *f, const std::string &text) {
  std::string out;
  if (f->charset && !text.empty() &&
      ConvertCharsetCopy(SystemCharset(), f->charset, text.data(), text.size(), &out))
    return out;
  return text;
}

std::string FromFileSet(const ProgramFile *f, const std::string &text) {
  std::string out;
  if (f->charset && !text.empty() &&
      ConvertCharsetCopy(f->charset, SystemCharset(), text.data(), text.size(), &out))
    return out;
  return text;
}

// The file a name stands for, found as the other statements find theirs: the name as
// written when it is there, else the one that differs from it only in letter case (a
// program written for another system); a name found neither way stays as written.
std::string ExistingName(const std::string &path) {
  char found[kMaxPath] = "";
  if (!path.empty() && FindPathIgnoringCase(path.c_str(), found, sizeof found) == 1 && found[0])
    return found;
  return path;
}

std::string BaseName(const std::string &path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes bytes to the file; a write the system refuses (a full disk) is told of as such,
// naming the file, and kept for the close. With `flush`, the bytes are handed to the
// system now: a record Put is in the file when the statement succeeds.
int WriteBytes(ProgramFile *f, const void *bytes, std::size_t size, bool flush) {
  errno = 0;
  if (std::fwrite(bytes, 1, size, f->stream) == size && (!flush || std::fflush(f->stream) == 0)) return 1;
  if (!f->writeError) f->writeError = errno ? errno : EIO;
  PostWriteError(f->path.c_str(), f->writeError);
  return 0;
}

// A file open under several numbers is one file: what one number wrote is read through
// another, and an Append through one goes after what the others wrote. The bytes the other
// numbers still hold are handed to the system, and this number's stream is set at its
// own place again, so that it reads or seeks from the file and not from what it kept.
void MeetOtherNumbers(ProgramFile *f) {
  bool flushed = false;
  for (ProgramFile &other : g_files) {
    if (&other == f || other.device != f->device || other.inode != f->inode) continue;
    if (other.mode == kInput || other.access == kRead) continue;
    errno = 0;
    if (std::fflush(other.stream) != 0 && !other.writeError) other.writeError = errno ? errno : EIO;
    flushed = true;
  }
  if (!flushed) return;
  const long at = std::ftell(f->stream);
  if (at >= 0) std::fseek(f->stream, at, SEEK_SET);
}

// Whether the number writes into its file.
bool Writes(const ProgramFile &f) { return f.mode != kInput && f.access != kRead; }

// The new file another number writes for this name, empty when none does.
std::string PendingFor(const std::string &path) {
  for (const ProgramFile &f : g_files)
    if (!f.pending.empty() && IsSameFile(f.path.c_str(), path.c_str())) return f.pending;
  return std::string();
}

// The stdio mode a number's stream is opened again with on another file.
const char *ReopenMode(const ProgramFile &f) {
  return f.mode == kInput || f.access == kRead ? "rb" : "r+b";
}

// Moves the numbers open on the named file itself onto its new file, each at its place:
// the file is one under all its numbers, and what they write goes in with the rest.
void MoveNumbersOnto(const std::string &pending, dev_t device, ino_t inode) {
  struct stat st {};
  const std::string os = SystemToUtf8(pending.c_str());
  for (ProgramFile &other : g_files) {
    if (!other.pending.empty() || other.device != device || other.inode != inode) continue;
    std::fflush(other.stream);
    const long at = std::ftell(other.stream);
    std::FILE *moved = std::fopen(os.c_str(), ReopenMode(other));
    if (!moved) continue;
    std::fclose(other.stream);
    other.stream = moved;
    if (at > 0) std::fseek(moved, at, SEEK_SET);
    if (fstat(fileno(moved), &st) == 0) {
      other.device = st.st_dev;
      other.inode = st.st_ino;
    }
    other.pending = pending;
  }
}

// Opens the new file an Output or Append number writes beside the named one: empty for
// Output, holding the named file's bytes for Append. A name that is no regular file (a
// device, a pipe) is written as it is. nullptr with an error posted.
std::FILE *OpenPendingFile(const std::string &path, std::uint16_t mode, std::string *pending) {
  pending->clear();
  const std::string os = SystemToUtf8(path.c_str());
  struct stat st {};
  const bool exists = ::stat(os.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return std::fopen(os.c_str(), mode == kOutput ? "wb" : "r+b");
  SavedErrors saved{};
  SaveErrors(&saved);
  std::string temp;
  std::FILE *stream = nullptr;
  if (MakeFileBeside(path.c_str(), &temp)) {
    stream = std::fopen(SystemToUtf8(temp.c_str()).c_str(), mode == kOutput ? "wb" : "r+b");
    bool ok = stream != nullptr;
    if (ok && mode == kAppend && exists) {
      std::FILE *old = std::fopen(os.c_str(), "rb");
      ok = old != nullptr;
      char buffer[65536];
      for (std::size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, old)) > 0;)
        ok = std::fwrite(buffer, 1, n, stream) == n;
      if (old && std::ferror(old)) ok = false;
      if (old) std::fclose(old);
      ok = ok && std::fflush(stream) == 0;
    }
    if (!ok) {
      if (stream) std::fclose(stream);
      stream = nullptr;
      DiscardFileBeside(temp);
    }
  }
  RestoreErrors(&saved);
  if (stream) *pending = temp;
  return stream;
}

// Closes the file's stream; 0 when what was written to it did not all reach the file
// (the write error then names the file and why). `toldOnce`: a file whose failed write was
// told of already is not told of again.
int CloseStream(ProgramFile *f, bool toldOnce) {
  const bool writes = Writes(*f);
  // The entry is out of the list already: the new file is put in place by the last of
  // the numbers that write it, once all it was given is on the disk.
  bool last = false;
  if (!f->pending.empty()) {
    last = true;
    for (const ProgramFile &other : g_files)
      if (other.pending == f->pending && Writes(other)) last = false;
  }
  const bool told = f->writeError != 0;
  errno = 0;
  bool synced = true;
  if (last && writes) synced = std::fflush(f->stream) == 0 && ::fsync(fileno(f->stream)) == 0;
  if (!synced && !f->writeError) f->writeError = errno ? errno : EIO;
  const bool failed = std::ferror(f->stream) != 0 || !synced;
  errno = 0;
  const bool closed = std::fclose(f->stream) == 0;
  if (!closed && !f->writeError) f->writeError = errno ? errno : EIO;
  const bool spoiled = writes && (failed || !closed);
  if (!f->pending.empty()) {
    // A write that failed spoils the new file for every number writing it: the named
    // file stays as it was.
    for (ProgramFile &other : g_files)
      if (other.pending == f->pending && spoiled && !other.writeError) other.writeError = f->writeError;
    if (last) {
      const bool whole = !spoiled && !f->writeError;
      const bool moved = whole && CommitFileBeside(f->pending, f->path.c_str());
      if (!whole) DiscardFileBeside(f->pending);
      // The numbers still reading it read the file under its name now.
      for (ProgramFile &other : g_files)
        if (other.pending == f->pending) other.pending.clear();
      if (whole && !moved) return 0;  // told of by the move
      if (!whole && !spoiled) {
        if (told && toldOnce) return 0;
        PostWriteError(f->path.c_str(), f->writeError);
        return 0;
      }
    }
  }
  if (spoiled) {
    if (told && toldOnce) return 0;
    PostWriteError(f->path.c_str(), f->writeError ? f->writeError : EIO);
    return 0;
  }
  return 1;
}

// Bytes of a value of fixed size, as stored.
static_assert(sizeof(TimeRec) == 6 && sizeof(DateTimeRec) == 10 && sizeof(DateRec) == 4,
              "the stored sizes of times and dates are those of their records");

int StoredSize(const Value *v) {
  switch (v->tag) {
    case kTagDecimal: case kTagFloat: case kTagLargeInt: return 8;
    case kTagInteger: case kTagDate: return 4;
    // Milliseconds, second, minute, hour and a zero byte; a datetime's date before them.
    case kTagTime: return 6;
    case kTagDateTime: return 10;
    case kTagSmallInt: return 2;
    case kTagLogical: return 1;
    default: return 0;
  }
}

void Reverse(std::uint8_t *bytes, int n) {
  for (int i = 0; i < n / 2; ++i) std::swap(bytes[i], bytes[n - 1 - i]);
}

// Whether the stored bytes of a date, time or datetime read from a file make one (or the
// unset form): a file may hold any bytes, and a month of 13 or an hour of 99 is no value.
bool StoredDateTimeIsSound(std::uint8_t tag, const std::uint8_t *bytes) {
  auto dateSound = [](const std::uint8_t *b) {
    DateRec d{};
    std::memcpy(&d, b, sizeof d);
    if (d.month == 0 || d.day == 0) return true;
    return d.year >= 0 && d.month <= 12 && d.day <= DaysInMonth(d.month, IsLeapYear(d.year));
  };
  auto timeSound = [](const std::uint8_t *b) {
    TimeRec t{};
    std::memcpy(&t, b, sizeof t);
    return t.hour == -1 || IsValidTime(&t);
  };
  switch (tag) {
    case kTagDate: return dateSound(bytes);
    case kTagTime: return timeSound(bytes);
    case kTagDateTime: return dateSound(bytes) && timeSound(bytes + sizeof(DateRec));
    default: return true;
  }
}

// Whether the eight bytes read for a Float or Decimal make a number: a file may hold the
// patterns of an infinity or of no number (NaN, a grid's "no data"), which no value of the
// language is, and which every later conversion would take for a number.
bool StoredNumberIsSound(std::uint8_t tag, const std::uint8_t *bytes) {
  if (tag != kTagFloat && tag != kTagDecimal) return true;
  double d = 0;
  std::memcpy(&d, bytes, sizeof d);
  return std::isfinite(d);
}

// The stored bytes of a value as a high-low file holds them, or back: each number is
// reversed in place. A date, a time and a datetime keep the order of their parts and
// reverse only their 16-bit year and milliseconds.
void ReverseStored(std::uint8_t *bytes, std::uint8_t tag, int size) {
  switch (tag) {
    case kTagDate: case kTagTime: Reverse(bytes, 2); break;
    case kTagDateTime:
      Reverse(bytes, 2);
      Reverse(bytes + 4, 2);
      break;
    default: Reverse(bytes, size); break;
  }
}

int StoreTextInto(Value *target, const char *text) {
  Value v{};
  if (!MakeValue(&v, kTagChar, text)) return 0;
  if (target->tag == kTagChar) {
    FreeValue(target);
    *target = v;
    return 1;
  }
  // Converted to the variable's own type, on a copy first: a conversion that fails
  // clears what it converts into, and an item that does not convert must leave the
  // variable as it was.
  Value trial{};
  int ok = DuplicateValue(&trial, target) && CopyValue(&trial, &v);
  FreeValue(&trial);
  if (ok) ok = CopyValue(target, &v);
  FreeValue(&v);
  return ok;
}

// ---- Open and Close ------------------------------------------------------------------------

int RunOpenFileStatement(int) {
  // The current token is File.
  if (!InProgram("open")) return 0;
  NextToken();
  char *name = nullptr;
  if (!ParseTextHandle(&name)) return 0;
  std::string path = name;
  ffree2(&name);
  for (char &c : path)
    if (c == '\\') c = '/';
  path = ExistingName(path);
  std::uint16_t mode = kRandom;
  if (IsKeyword(kKwFor)) {
    NextToken();
    if (IsKeyword(kKwInput)) mode = kInput;
    else if (IsKeyword(kKwOutput)) mode = kOutput;
    else if (IsKeyword(kKwAppend)) mode = kAppend;
    else if (IsKeyword(kKwRandom)) mode = kRandom;
    else if (IsKeyword(kKwBinary)) mode = kBinary;
    else {
      PostError(4, kMsgBadFileMode, nullptr, nullptr);
      return 0;
    }
    NextToken();
  }
  std::uint16_t access = mode == kInput ? kRead : mode == kOutput ? kWrite : 0;
  bool accessGiven = false;
  if (IsKeyword(kKwAccess)) {
    NextToken();
    accessGiven = true;
    if (IsKeyword(kKwRead)) {
      NextToken();
      access = kRead;
      if (IsKeyword(kKwWrite)) {
        NextToken();
        access = kReadWrite;
      }
    } else if (IsKeyword(kKwWrite)) {
      NextToken();
      access = kWrite;
    } else {
      access = 0;
    }
    // Reading alone is no access for a file that is written; Read Write is (an Output
    // file is still only written).
    bool refused = access == 0 || (mode == kOutput && access == kRead) ||
                   (mode == kInput && access != kRead) || (mode == kAppend && access == kRead);
    if (refused) {
      PostError(4, kMsgBadAccess, nullptr, nullptr);
      return 0;
    }
  }
  if (!ExpectKeyword(kKwAs)) return 0;
  SkipHash();
  std::int32_t number = 0;
  if (!ReadNumber(&number)) return 0;
  std::int32_t length = 0;
  bool hasLength = false;
  std::uint16_t highLow = 0;
  int fileCharset = 0;
  for (;;) {
    if (IsKeyword(kKwLen)) {
      if (mode != kRandom) {
        PostError(4, kMsgClauseNotForMode, "len", nullptr);
        return 0;
      }
      NextToken();
      if (!ExpectKeyword(kKwEqualSign)) return 0;
      if (!ReadNumber(&length)) return 0;
      hasLength = true;
    } else if (IsKeyword(kKwByteorder)) {
      if (mode != kRandom && mode != kBinary) {
        PostError(4, kMsgClauseNotForMode, "byteorder", nullptr);
        return 0;
      }
      NextToken();
      if (IsKeyword(kKwLowhigh)) highLow = 0;
      else if (IsKeyword(kKwHighlow)) highLow = 1;
      else {
        PostError(4, kMsgByteOrderWord, nullptr, nullptr);
        return 0;
      }
      NextToken();
    } else if (IsKeyword(kKwCharset) || IsKeyword(kKwFiletype)) {
      // A CharSet names the set of the file's texts: they are converted from it when
      // read and to it when written. The neutral set and the system's own need nothing; a
      // set no conversion exists for is refused rather than read wrongly. A FileType (the
      // creator code of another system's files) has no meaning here.
      const bool charsetClause = IsKeyword(kKwCharset);
      NextToken();
      char *text = nullptr;
      if (!ParseTextHandle(&text)) return 0;
      std::string setName = text ? text : "";
      ffree2(&text);
      if (charsetClause) {
        const int charset = CharsetFromName(setName.c_str());
        if (charset < 0) {
          PostError(4, kMsgUnknownCharset, setName.c_str(), nullptr);
          return 0;
        }
        const bool same = charset == kCharsetNeutral || charset == SystemCharset() ||
                          CharsetCodePage(charset) == SystemCodePage();
        if (!same && !IsConvertibleCharset(charset)) {
          PostError(4, kMsgStatementNotAvailable, "Open File CharSet", nullptr);
          return 0;
        }
        fileCharset = same ? 0 : charset;
      }
    } else {
      break;
    }
  }
  if (mode == kRandom && !hasLength) {
    PostError(4, kMsgRandomNeedsLength, nullptr, nullptr);
    return 0;
  }
  // A record holds at least one byte: with none, every Put would be refused and every Get
  // would read nothing.
  if (mode == kRandom && (length < kMinRecordLength || length > kMaxRecordLength)) {
    PostError(4, kMsgRecordTooLong, nullptr, nullptr);
    return 0;
  }
  if (FindFile(number)) {
    PostError(4, kMsgFileNumberOpen, std::to_string(number).c_str(), nullptr);
    return 0;
  }
  // A file the system holds (an open table's .TAB, data, .MAP or index file) is read as any
  // other, never written: Output would empty it under the table, and Append, Random or
  // Binary writes would damage its rows. Random and Binary without an access clause open
  // it for reading only, as a file the user may not write.
  const bool held = FindVFileOfFile(path.c_str()) != 0;
  const bool writes = mode == kOutput || mode == kAppend ||
                      ((mode == kRandom || mode == kBinary) && accessGiven && access != kRead);
  // Random and Binary without an access clause make the file when it is not there.
  if (mode != kInput && !(accessGiven && access == kRead) && !CheckFileNameForWriting(path.c_str()))
    return 0;
  if (held && writes) {
    RefuseHeldFile(path.c_str());
    return 0;
  }
  if (held && !accessGiven && (mode == kRandom || mode == kBinary)) access = kRead;
  // A name another number writes anew is opened on that new file: it is the file now.
  std::string pending = PendingFor(path);
  const bool shared = !pending.empty();
  std::string os = SystemToUtf8((shared ? pending : path).c_str());
  std::FILE *stream = nullptr;
  switch (mode) {
    case kInput: stream = std::fopen(os.c_str(), "rb"); break;
    case kOutput:
    case kAppend:
      if (shared) stream = std::fopen(os.c_str(), mode == kOutput ? "wb" : "r+b");
      else stream = OpenPendingFile(path, mode, &pending);
      break;
    default:
      if (access == kRead) {
        stream = std::fopen(os.c_str(), "rb");
      } else {
        stream = std::fopen(os.c_str(), "r+b");
        if (!stream && (!accessGiven || access == kWrite)) stream = std::fopen(os.c_str(), "w+b");
        if (!stream && !accessGiven) {
          stream = std::fopen(os.c_str(), "rb");
          if (stream) access = kRead;
        }
      }
      break;
  }
  // A folder opens as a stream that reads nothing: it is no file to read or write, and
  // is said to be none rather than missing.
  struct stat opened {};
  if (stream && fstat(fileno(stream), &opened) == 0 && S_ISDIR(opened.st_mode)) {
    std::fclose(stream);
    if (!shared) DiscardFileBeside(pending);
    PostError(4, kMsgNotRegularFile, path.c_str(), nullptr);
    return 0;
  }
  if (!stream) {
    if (mode == kOutput) PostError(4, kMsgFileNotExamined, BaseName(path).c_str(), nullptr);
    else PostError(4, kMsgFileNotFound, path.c_str(), nullptr);
    return 0;
  }
  if (!access) access = kReadWrite;
  if (!pending.empty() && !shared) {
    // The numbers open on the named file go on with the new one.
    struct stat named {};
    if (::stat(SystemToUtf8(path.c_str()).c_str(), &named) == 0) MoveNumbersOnto(pending, named.st_dev, named.st_ino);
  }
  g_files.push_back(
      ProgramFile{Owner(), stream, path, mode, access, number, length, highLow, 0, fileCharset, 0,
                  opened.st_dev, opened.st_ino, pending});
  return 1;
}

int RunCloseFileStatement(int) {
  if (!InProgram("close")) return 0;
  NextToken();
  SkipHash();
  std::int32_t number = 0;
  if (!ReadNumber(&number)) return 0;
  for (std::size_t i = 0; i < g_files.size(); ++i) {
    if (g_files[i].owner == Owner() && g_files[i].number == number) {
      // What the stream still held is written now: a full disk fails the close.
      ProgramFile f = g_files[i];
      g_files.erase(g_files.begin() + static_cast<long>(i));
      return CloseStream(&f, false);
    }
  }
  PostError(4, kMsgFileNotOpen, std::to_string(number).c_str(), nullptr);
  return 0;
}

// ---- Sequential files ----------------------------------------------------------------------

// A line ends at LF, CR LF or a CR alone (the files of systems that end lines so): one
// line each, never one line of a whole file.
int ReadLine(ProgramFile *f, std::string *line) {
  line->clear();
  int c;
  bool ended = false;
  while ((c = std::fgetc(f->stream)) != EOF) {
    if (c == '\n') {
      ended = true;
      break;
    }
    if (c == '\r') {
      const int next = std::fgetc(f->stream);
      if (next != '\n' && next != EOF) std::ungetc(next, f->stream);
      ended = true;
      break;
    }
    if (line->size() < static_cast<std::size_t>(kMaxLine)) line->push_back(static_cast<char>(c));
  }
  return ended || !line->empty() ? 1 : 0;
}

// The byte order mark a UTF-8 file may start with marks its set, it is no text of its
// first line: passed over when the file is read from its start in that set.
void SkipByteOrderMark(ProgramFile *f) {
  const int set = f->charset ? f->charset : SystemCharset();
  if (set != kCharsetUtf8 || std::ftell(f->stream) != 0) return;
  unsigned char mark[3] = {};
  if (std::fread(mark, 1, 3, f->stream) == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) return;
  std::clearerr(f->stream);
  std::fseek(f->stream, 0, SEEK_SET);
}

// Reads the next item into target, converted to its type; with no target the item is
// only passed over (as one read into a variable of the kind `text` tells).
int ReadSequentialItem(ProgramFile *f, Value *target, bool text, bool wholeLine) {
  SkipByteOrderMark(f);
  long start = std::ftell(f->stream);
  std::string line;
  if (!ReadLine(f, &line)) {
    f->atEnd = 1;
    return 1;
  }
  std::string item = line;
  if (!wholeLine) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t resume = std::string::npos;
    if (text && i < line.size() && line[i] == '"') {
      // Write # doubles the quotes inside a text: two quotes there are one of the text's,
      // so what Write # wrote reads back whole.
      item.clear();
      std::size_t close = i + 1;
      for (; close < line.size(); ++close) {
        if (line[close] != '"') {
          item.push_back(line[close]);
        } else if (close + 1 < line.size() && line[close + 1] == '"') {
          item.push_back('"');
          ++close;
        } else {
          break;
        }
      }
      // Blanks between the closing quote and its comma (or the line's end) belong to no
      // item: the next item is the one after the comma, or on the next line.
      std::size_t after = close + 1;
      while (after < line.size() && (line[after] == ' ' || line[after] == '\t')) ++after;
      if (after < line.size()) resume = line[after] == ',' ? after + 1 : after;
    } else {
      std::size_t comma = line.find(',', i);
      item = line.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
      if (comma != std::string::npos && comma + 1 < line.size()) resume = comma + 1;
    }
    // The rest of the line feeds the next item.
    if (resume != std::string::npos) std::fseek(f->stream, start + static_cast<long>(resume), SEEK_SET);
  }
  int c = std::fgetc(f->stream);
  if (c == EOF) f->atEnd = 1;
  else std::ungetc(c, f->stream);
  // Items are split on the file's own bytes (commas and quotes are never part of a
  // character in the sets converted), then the item alone is converted.
  return target ? StoreTextInto(target, FromFileSet(f, item).c_str()) : 1;
}

int WriteText(ProgramFile *f, const std::string &text) {
  if (f->mode == kInput || ((f->mode == kRandom || f->mode == kBinary) && f->access == kRead)) {
    PostError(4, kMsgReadOnlyFile, std::to_string(f->number).c_str(), nullptr);
    return 0;
  }
  if (f->mode == kRandom || f->mode == kBinary) {
    PostError(4, kMsgWrongFileMode, nullptr, nullptr);
    return 0;
  }
  if (f->mode == kAppend) {
    MeetOtherNumbers(f);
    std::fseek(f->stream, 0, SEEK_END);
  }
  const std::string stored = ToFileSet(f, text);
  return WriteBytes(f, stored.data(), stored.size(), false);
}

// A number as Write # puts it in a file: the fewest digits that read back as the same
// double, so that Input # gets the number that was written (the text form values take
// elsewhere keeps six significant digits below 1000: 151.2093456 would come back 151.209).
std::string RoundTripNumber(double d) {
  if (d == 0) return "0";  // negative zero too
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, d);
  return end.ec == std::errc() ? std::string(text, end.ptr) : std::string();
}

std::string ValueText(const Value *v, bool quote) {
  if (quote && (v->tag == kTagFloat || v->tag == kTagDecimal) && std::isfinite(v->u.number)) {
    const std::string text = RoundTripNumber(v->u.number);
    if (!text.empty()) return text;
  }
  std::vector<char> buffer(kMaxLine);
  ValueToText(v, buffer.data(), static_cast<int>(buffer.size()), -1);
  std::string text = buffer.data();
  if (quote && IsStringTag(v->tag)) {
    std::string quoted = "\"";
    for (char c : text) {
      if (c == '"') quoted += '"';
      quoted += c;
    }
    return quoted + "\"";
  }
  return text;
}

// Print # n [, expression] and Write # n [, expression {, expression}]; the current token
// is the "#".
int WriteStatement(bool isWrite) {
  if (!InProgram(isWrite ? "Write #" : "Print #")) return 0;
  SkipHash();
  std::int32_t number = 0;
  if (!ReadNumber(&number)) return 0;
  ProgramFile *f = FindOpenFile(number);
  if (!f) return 0;
  std::string line;
  bool first = true;
  while (IsKeyword(kKwComma)) {
    NextToken();
    Value v{};
    if (!EvaluateClauseExpression(&v, 0)) {
      FreeValue(&v);
      return 0;
    }
    if (!first) line += ",";
    line += ValueText(&v, isWrite);
    FreeValue(&v);
    first = false;
    if (!isWrite) break;
  }
  return WriteText(f, line + "\n");
}

int RunPrintFile(int) { return WriteStatement(false); }
int RunWriteStatement(int) {
  NextToken();
  return WriteStatement(true);
}

// Input # n, var {, var} and Line Input # n, var.
int InputStatement(bool wholeLine) {
  if (!InProgram(wholeLine ? "Line Input #" : "Input #")) return 0;
  SkipHash();
  std::int32_t number = 0;
  if (!ReadNumber(&number)) return 0;
  ProgramFile *f = FindOpenFile(number);
  if (!f) return 0;
  if (f->mode == kOutput || f->mode == kRandom || f->mode == kBinary) {
    PostError(4, kMsgWrongFileMode, nullptr, nullptr);
    return 0;
  }
  if (f->mode == kAppend && f->access == kWrite) {
    PostError(4, kMsgWriteOnlyFile, std::to_string(f->number).c_str(), nullptr);
    return 0;
  }
  MeetOtherNumbers(f);
  // The items are read in order, each into its variable, so that a subscript may name a
  // variable read before it (Input # n, i, a(i)); what every variable held is kept. An
  // item that does not convert (or a variable that cannot be named) fails the statement:
  // the rest of the record is passed over, so the next statement reads the next record,
  // and every variable set gets back what it held.
  struct Kept {
    Value *slot;
    Value before;
  };
  std::vector<Kept> kept;
  bool ok = true, failed = false;
  while (IsKeyword(kKwComma)) {
    Value *array = nullptr, *slot = nullptr;
    std::uint16_t index = 0;
    if (!ParseVariableRef(&array, &slot, &index, 0)) {
      ok = false;
      break;
    }
    const bool text = IsStringTag(slot->tag);
    if ((wholeLine && !text) || slot->tag == kStackTagArray || slot->tag == kStackTagRecord) {
      PostError(4, kMsgWrongValueType, nullptr, nullptr);
      ok = false;
      break;
    }
    if (!failed) {
      Value before{};
      if (!DuplicateValue(&before, slot)) {
        // A text variable that holds no text yet is kept as that.
        if (slot->tag != kTagChar || slot->u.text.block) {
          ok = false;
          break;
        }
        before = Value{};
        before.tag = kTagChar;
        before.u.text.offset = -1;
      }
      kept.push_back(Kept{slot, before});
      failed = !ReadSequentialItem(f, slot, text, wholeLine);
    } else {
      ReadSequentialItem(f, nullptr, text, wholeLine);
    }
    if (wholeLine) break;
  }
  ok = ok && !failed;
  for (std::size_t i = kept.size(); i-- > 0;) {
    if (!ok) {
      FreeValue(kept[i].slot);
      *kept[i].slot = kept[i].before;
    } else {
      FreeValue(&kept[i].before);
    }
  }
  return ok ? 1 : 0;
}

int RunInputStatement(int) {
  NextToken();
  return InputStatement(false);
}

int RunLineInputStatement(int) {
  NextToken();
  if (!ExpectKeyword(kKwInput)) return 0;
  return InputStatement(true);
}

// ---- Random and Binary files ---------------------------------------------------------------

int RecordOffset(ProgramFile *f, std::int32_t position, long *offset) {
  if (position < 0) {
    PostError(4, kMsgBadFilePosition, nullptr, nullptr);
    return 0;
  }
  if (position == 0) {
    *offset = std::ftell(f->stream);
    return 1;
  }
  *offset = (static_cast<long>(position) - 1) * (f->mode == kRandom ? f->recordLength : 1);
  return 1;
}

// Get / Put [#] n, [position], variable.
int GetPut(bool put) {
  if (!InProgram(put ? "put" : "get")) return 0;
  NextToken();
  SkipHash();
  std::int32_t number = 0;
  if (!ReadNumber(&number)) return 0;
  ProgramFile *f = FindOpenFile(number);
  if (!f) return 0;
  if (!ExpectKeyword(kKwComma)) return 0;
  std::int32_t position = 0;
  if (!IsKeyword(kKwComma) && !ReadNumber(&position)) return 0;
  if (!IsKeyword(kKwComma)) {
    ReportSyntaxError(kKwComma);
    return 0;
  }
  Value *array = nullptr, *slot = nullptr;
  std::uint16_t index = 0;
  if (!ParseVariableRef(&array, &slot, &index, 0)) return 0;
  if (f->mode != kRandom && f->mode != kBinary) {
    PostError(4, kMsgWrongFileMode, nullptr, nullptr);
    return 0;
  }
  if (put ? f->access == kRead : f->access == kWrite) {
    PostError(4, put ? kMsgReadOnlyFile : kMsgWriteOnlyFile, std::to_string(number).c_str(), nullptr);
    return 0;
  }
  long offset = 0;
  if (!RecordOffset(f, position, &offset)) return 0;
  int size = StoredSize(slot);
  bool text = IsStringTag(slot->tag);
  if (text) {
    if (slot->tag != kTagFixedChar && f->mode == kBinary) {
      PostError(4, kMsgStringOnBinary, nullptr, nullptr);
      return 0;
    }
    size = f->mode == kRandom ? f->recordLength : slot->u.fixed.width;
  } else if (size == 0) {
    PostError(4, kMsgWrongValueType, nullptr, nullptr);
    return 0;
  }
  if (f->mode == kRandom && size > f->recordLength) {
    PostError(4, kMsgRecordTooLong, nullptr, nullptr);
    return 0;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size), 0);
  if (!put) MeetOtherNumbers(f);
  std::fseek(f->stream, offset, SEEK_SET);
  if (put) {
    if (text) {
      std::string t = ToFileSet(f, ValueText(slot, false));
      if (f->mode == kRandom && static_cast<int>(t.size()) > f->recordLength) {
        PostError(4, kMsgRecordTooLong, nullptr, nullptr);
        return 0;
      }
      // A fixed-width field is cut between characters of the file's set.
      std::size_t n = t.size() <= bytes.size()
                          ? t.size()
                          : WholeCharsPrefix(f->charset ? f->charset : SystemCharset(), t.data(),
                                             t.size(), bytes.size());
      std::memcpy(bytes.data(), t.data(), n);
    } else {
      std::memcpy(bytes.data(), slot->u.raw, static_cast<std::size_t>(size));
      // The byte after a time's hour fills its record: written as zero.
      if (slot->tag == kTagTime || slot->tag == kTagDateTime) bytes[static_cast<std::size_t>(size) - 1] = 0;
      if (f->highLow) ReverseStored(bytes.data(), slot->tag, size);
    }
    if (f->mode == kRandom) bytes.resize(static_cast<std::size_t>(f->recordLength), 0);
    return WriteBytes(f, bytes.data(), bytes.size(), true);
  }
  struct stat st {};
  fstat(fileno(f->stream), &st);
  if (offset + size > st.st_size) {
    f->atEnd = 1;
    std::fseek(f->stream, 0, SEEK_END);
    return 1;
  }
  if (std::fread(bytes.data(), 1, bytes.size(), f->stream) != bytes.size()) {
    f->atEnd = 1;
    return 1;
  }
  if (text) {
    std::string t(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    t = FromFileSet(f, t.c_str());
    if (!StoreTextInto(slot, t.c_str())) return 0;
  } else {
    if (f->highLow) ReverseStored(bytes.data(), slot->tag, size);
    if (!StoredDateTimeIsSound(slot->tag, bytes.data()) || !StoredNumberIsSound(slot->tag, bytes.data())) {
      PostError(4, kMsgBadConversion, nullptr, nullptr);
      return 0;
    }
    std::memcpy(slot->u.raw, bytes.data(), static_cast<std::size_t>(size));
  }
  if (f->mode == kRandom) std::fseek(f->stream, offset + f->recordLength, SEEK_SET);
  return 1;
}

int RunGetStatement(int) { return GetPut(false); }
int RunPutStatement(int) { return GetPut(true); }

int RunSeekStatement(int) {
  if (!InProgram("seek")) return 0;
  NextToken();
  SkipHash();
  std::int32_t number = 0, position = 0;
  if (!ReadNumber(&number)) return 0;
  ProgramFile *f = FindOpenFile(number);
  if (!f) return 0;
  if (!ExpectKeyword(kKwComma) || !ReadNumber(&position)) return 0;
  if (position < 1) {
    PostError(4, kMsgBadFilePosition, nullptr, nullptr);
    return 0;
  }
  long offset = (static_cast<long>(position) - 1) * (f->mode == kRandom ? f->recordLength : 1);
  std::fseek(f->stream, offset, SEEK_SET);
  struct stat st {};
  fstat(fileno(f->stream), &st);
  f->atEnd = offset >= st.st_size ? 1 : 0;
  return 1;
}

int RunKillStatement(int) {
  NextToken();
  char *name = nullptr;
  if (!ParseTextHandle(&name)) return 0;
  std::string path = name;
  ffree2(&name);
  for (char &c : path)
    if (c == '\\') c = '/';
  if (IsCompileMode()) return 1;
  path = ExistingName(path);
  // A file the system holds (an open table's .TAB, .DAT, .MAP, .ID or .IND, a program's
  // open file) stays: deleting it would lose the table at its next save or close.
  bool open = FindVFileOfFile(path.c_str()) != 0;
  for (const ProgramFile &f : g_files) open = open || IsSameFile(f.path.c_str(), path.c_str());
  // Only a file: a folder (even an empty one) is no file to delete.
  if (open || ::unlink(SystemToUtf8(path.c_str()).c_str()) != 0) {
    const int error = errno;
    PostError(4, kMsgCannotDelete, BaseName(path).c_str(), nullptr);
    // And why: the user may close the table or program file, or mend the folder's rights.
    if (open) PostError(4, kMsgDeleteRefusedOpen, nullptr, nullptr);
    else PostError(4, kMsgDeleteRefusedSystem, std::strerror(error), nullptr);
    return 0;
  }
  return 1;
}

}  // namespace

int IsProgramFileOpenAt(const char *path) {
  std::string p = path ? path : "";
  for (char &c : p)
    if (c == '\\') c = '/';
  for (const ProgramFile &f : g_files)
    if (IsSameFile(f.path.c_str(), p.c_str())) return 1;
  return 0;
}

int FindProgramOpenFile(std::int32_t number, ProgramOpenFile *out) {
  ProgramFile *f = FindOpenFile(number);
  if (!f) return 0;
  if (out) {
    std::fflush(f->stream);
    long at = std::ftell(f->stream);
    struct stat st {};
    out->position = at < 0 ? 0 : at;
    out->length = fstat(fileno(f->stream), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
    out->mode = f->mode;
    out->access = f->access;
    out->number = f->number;
    out->recordLength = f->mode == kRandom ? f->recordLength : 0;
    out->atEnd = f->atEnd;
  }
  return 1;
}

// The files a program left open are closed as it ends; what they still held is written
// then, and a file that could not take it is told of, so the run that ended the program
// does not pass for one whose output is whole.
void CloseProgramFiles(void *owner) {
  for (std::size_t i = g_files.size(); i-- > 0;) {
    if (g_files[i].owner != owner) continue;
    ProgramFile f = g_files[i];
    g_files.erase(g_files.begin() + static_cast<long>(i));
    CloseStream(&f, true);
  }
}

void InstallFileStatements() {
  const struct {
    DispatchTable table;
    std::uint16_t keyword;
    StatementHandler handler;
  } handlers[] = {
      {kDispatchOpen, kKwFile, RunOpenFileStatement},
      {kDispatchClose, kKwFile, RunCloseFileStatement},
      {kDispatchMain, kKwInput, RunInputStatement},
      {kDispatchMain, kKwLine, RunLineInputStatement},
      {kDispatchMain, kKwWrite, RunWriteStatement},
      {kDispatchMain, kKwGet, RunGetStatement},
      {kDispatchMain, kKwPut, RunPutStatement},
      {kDispatchMain, kKwSeek, RunSeekStatement},
      {kDispatchMain, kKwKill, RunKillStatement},
  };
  for (const auto &h : handlers)
    RegisterStatementHandler(h.table, h.keyword, h.handler, kHandlerParsesInCompileMode);
  MarkCheckedHandler(RunPrintFile);
  SetPrintFileHandler(RunPrintFile);
}

}  // namespace cv
