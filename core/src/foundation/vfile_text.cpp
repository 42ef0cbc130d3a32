// Stream access of virtual files: characters and lines with the line terminator and
// character set of the file, formatted writes, and the stream's own operations.
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "foundation/vfile.h"
#include "foundation/vfile_internal.h"
#include "foundation/vfile_read_at.h"

namespace cv {

namespace {

constexpr int kCtrlZ = 26;

std::FILE *StreamOf(int handle) {
  VFileEntry *e = VFileEntryQuiet(handle);
  return e ? e->stream : nullptr;
}

bool NeedsConversion(int fileCharset) {
  int system = SystemCharset();
  return fileCharset > 0 && system > 0 && fileCharset != system;
}

void ToSystem(char *text, int fileCharset) {
  if (*text && NeedsConversion(fileCharset)) ConvertCharset(text, fileCharset, SystemCharset());
}

bool WriteBytes(std::FILE *f, const char *p, std::size_t n) {
  return n == 0 || std::fwrite(p, 1, n, f) == n;
}

// The set the bytes of a file are in: its own when it has one the system can convert
// from, else the system's.
int ByteCharset(const VFileEntry *e) {
  return NeedsConversion(e->charset) && IsConvertibleCharset(e->charset) ? e->charset
                                                                          : SystemCharset();
}

// The lead bytes of a double-byte set (none for other sets); the last set asked for is
// kept, since a file is read character by character.
const unsigned char *LeadBytesOf(int charset) {
  static int cached = -2;
  static unsigned char flags[256];
  if (charset != cached) {
    std::memset(flags, 0, sizeof flags);
    if (charset != kCharsetUtf8 && charset > 0 && IsMultibyteCharset(charset))
      CharsetLeadBytes(charset, flags);
    cached = charset;
  }
  return flags;
}

int Substitute() {
  const int system = SystemCharset();
  const char sub = system > 0 && system < kCharsetCount ? CharsetTable[system].substitute : 0;
  return static_cast<unsigned char>(sub ? sub : '?');
}

// A character of the system set as VFileGetChar gives it: one byte, or a double-byte
// character as lead * 256 + trail.
int SystemCharacter(const std::string &text) {
  if (text.empty()) return Substitute();
  if (text.size() == 1) return static_cast<unsigned char>(text[0]);
  return (static_cast<unsigned char>(text[0]) << 8) | static_cast<unsigned char>(text[1]);
}

// Steps the stream back over the last n bytes read (a character a cut would split).
bool UnreadBytes(std::FILE *f, const char *bytes, int n) {
  if (n == 1) return std::ungetc(static_cast<unsigned char>(bytes[0]), f) != EOF;
  return std::fseek(f, -static_cast<long>(n), SEEK_CUR) == 0;
}

// How many bytes at the end of a piece of a line belong to a character the piece cuts:
// a lead byte without its trail byte, or a UTF-8 sequence without all its continuation
// bytes. `leadPending`: the last byte is a lead byte at a character's start.
int CutCharacterBytes(const char *buffer, int count, int charset, bool leadPending) {
  if (charset != kCharsetUtf8) return leadPending ? 1 : 0;
  int k = count - 1;
  while (k > 0 && count - k < 4 && (static_cast<unsigned char>(buffer[k]) & 0xC0) == 0x80) --k;
  const unsigned char lead = static_cast<unsigned char>(buffer[k]);
  if (lead < 0xC0) return 0;
  const int need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  return count - k < need ? count - k : 0;
}

}  // namespace

int VFileGetChar(int handle) {
  VFileEntry *e = VFileEntryQuiet(handle);
  if (!e || !e->stream) return -1;
  int c = std::getc(e->stream);
  if (c == EOF || c == kCtrlZ) return -1;
  if (c == '\r') {
    int next = std::getc(e->stream);
    if (next != '\n' && next != EOF) std::ungetc(next, e->stream);
    return '\n';
  }
  const int fileSet = ByteCharset(e);
  if (c >= 0x80 && fileSet != kCharsetUtf8 && LeadBytesOf(fileSet)[c]) {
    // A lead byte of a double-byte set and its trail byte are one character. A byte
    // that cannot be a trail byte (a control character, a digit, the end of the file)
    // breaks it: the substitute comes back and that byte is read next.
    const int t = std::getc(e->stream);
    if (t == EOF) return Substitute();
    if (t < 0x40) {
      std::ungetc(t, e->stream);
      return Substitute();
    }
    const char bytes[2] = {static_cast<char>(c), static_cast<char>(t)};
    if (fileSet == SystemCharset()) return (c << 8) | t;
    std::string out;
    if (!ConvertCharsetCopy(fileSet, SystemCharset(), bytes, 2, &out)) return Substitute();
    return SystemCharacter(out);
  }
  if (c >= 0x80 && e->charset == kCharsetUtf8 && NeedsConversion(e->charset)) {
    // One character of a UTF-8 file is its lead byte and the continuation bytes after
    // it; a byte that cannot continue it is left for the next read. The character comes
    // back in the system set (a double-byte one as lead * 256 + trail); a sequence the
    // set has no character for, or a broken one, as the set's substitute.
    const int need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    char bytes[4] = {static_cast<char>(c), 0, 0, 0};
    int n = 1;
    while (n < need) {
      const int t = std::getc(e->stream);
      if (t == EOF) break;
      if ((t & 0xC0) != 0x80) {
        std::ungetc(t, e->stream);
        break;
      }
      bytes[n++] = static_cast<char>(t);
    }
    std::string out;
    if (n < need || !ConvertCharsetCopy(kCharsetUtf8, SystemCharset(), bytes, static_cast<std::size_t>(n), &out))
      return Substitute();
    return SystemCharacter(out);
  }
  char one[2] = {static_cast<char>(c), 0};
  ToSystem(one, e->charset);
  return static_cast<unsigned char>(one[0]);
}

char *VFileGetLine(char *buffer, int size, int handle) {
  if (!buffer || size < 1) return nullptr;
  VFileEntry *e = VFileEntryQuiet(handle);
  if (!e || !e->stream) return nullptr;
  std::FILE *f = e->stream;
  int count = 0;
  const int room = size - 1;
  buffer[0] = 0;
  // A line longer than the buffer comes in pieces that never cut a character of the
  // file's set: the bytes of a character that would not fit are read with the next piece.
  const int fileSet = ByteCharset(e);
  const unsigned char *lead = LeadBytesOf(fileSet);
  bool leadPending = false;
  while (count < room) {
    int c = std::getc(f);
    if (c == EOF) break;
    if (count == 0 && c == kCtrlZ) {
      // A lone Ctrl-Z at the end (or in a one-byte read) ends the file.
      int next = std::getc(f);
      if (next == EOF || room == 1) {
        if (next != EOF) std::ungetc(next, f);
        return nullptr;
      }
      std::ungetc(next, f);
    }
    if (c == '\r' || c == '\n') {
      // A carriage return ends the line with the line feed after it, even when it was
      // the last byte the buffer had room for: read apart, the pair would be two line ends.
      if (c == '\r') {
        int next = std::getc(f);
        if (next != '\n' && next != EOF) std::ungetc(next, f);
      }
      buffer[count++] = '\n';
      buffer[count] = 0;
      ToSystem(buffer, e->charset);
      return buffer;
    }
    leadPending = leadPending ? false : lead[static_cast<unsigned char>(c)] != 0;
    buffer[count++] = static_cast<char>(c);
  }
  if (count == 0) return nullptr;
  if (count == room) {
    const int cut = CutCharacterBytes(buffer, count, fileSet, leadPending);
    // A piece never becomes empty: a buffer too small for one character keeps its bytes.
    if (cut > 0 && cut < count && UnreadBytes(f, buffer + count - cut, cut)) count -= cut;
  }
  buffer[count] = 0;
  ToSystem(buffer, e->charset);
  return buffer;
}

int VFilePutChar(int ch, int handle) {
  VFileEntry *e = VFileEntryQuiet(handle);
  if (!e || !e->stream) return -1;
  if (ch == '\n') {
    const char *term = CharsetLineTerminator(e->charset);
    return WriteBytes(e->stream, term, std::strlen(term)) ? ch : -1;
  }
  char one[2] = {static_cast<char>(ch), 0};
  std::string converted;
  // A character of the system set may take more bytes in the file's (UTF-8 does).
  if (one[0] && NeedsConversion(e->charset) &&
      ConvertCharsetCopy(SystemCharset(), e->charset, one, 1, &converted))
    return WriteBytes(e->stream, converted.data(), converted.size()) ? ch : -1;
  return std::fputc(static_cast<unsigned char>(one[0]), e->stream) == EOF ? -1 : ch;
}

int VFilePutText(char *text, int handle) {
  VFileEntry *e = VFileEntryQuiet(handle);
  if (!e || !e->stream || !text) return -1;
  // Converted into a copy: the caller's text stays in the system set, and a result
  // longer than the text (a UTF-8 file) is written whole.
  std::string converted;
  const char *p = text;
  if (*text && NeedsConversion(e->charset) &&
      ConvertCharsetCopy(SystemCharset(), e->charset, text, std::strlen(text), &converted))
    p = converted.c_str();
  const char *term = CharsetLineTerminator(e->charset);
  std::size_t termLength = std::strlen(term);
  // Line feeds are single bytes in every set we write, never a trail byte of ours:
  // the text is in the file's set now, so bytes are scanned as they stand.
  while (*p) {
    const char *lf = std::strchr(p, '\n');
    std::size_t n = lf ? static_cast<std::size_t>(lf - p) : std::strlen(p);
    if (!WriteBytes(e->stream, p, n)) return -1;
    if (!lf) break;
    if (!WriteBytes(e->stream, term, termLength)) return -1;
    p = lf + 1;
  }
  return 0;
}

int VFilePrintfV(int handle, const char *format, va_list args) {
  if (!format) return -1;
  char work[512];
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(work, sizeof work, format, args);
  std::string longer;
  char *text = work;
  // A longer text is written whole, never cut to the buffer.
  if (n >= static_cast<int>(sizeof work)) {
    longer.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(longer.data(), longer.size(), format, again);
    text = longer.data();
  }
  va_end(again);
  if (n < 0) return -1;
  if (VFilePutText(text, handle) != 0) return -1;
  return static_cast<int>(std::strlen(text));
}

int VFilePrintf(int handle, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int n = VFilePrintfV(handle, format, args);
  va_end(args);
  return n;
}

std::size_t VFileReadItems(void *buffer, std::size_t size, std::size_t count, int handle) {
  std::FILE *f = StreamOf(handle);
  return f && buffer ? std::fread(buffer, size, count, f) : 0;
}

std::size_t VFileWriteItems(const void *buffer, std::size_t size, std::size_t count,
                            int handle) {
  std::FILE *f = StreamOf(handle);
  return f && buffer ? std::fwrite(buffer, size, count, f) : 0;
}

int VFileStreamSeek(int handle, long offset, int origin) {
  std::FILE *f = StreamOf(handle);
  if (!f) return -1;
  // Back to where the stream is (a reader that looked ahead): only the end-of-file mark
  // goes, as a seek would take it. The C library asks the system for every seek it cannot
  // serve from its buffer, and a seek to the end of what it read is one of those: reading a
  // table's definition made five. Not to the start: a stream sought there before its first
  // read serves its later seeks from its buffer. Only a stream opened for reading: one that
  // writes must be sought between a write and a read, whatever the place.
  if (origin == SEEK_SET && offset > 0 && !std::ferror(f) && VFileAccessMode(handle) == kVFileRead &&
      std::ftell(f) == offset) {
    std::clearerr(f);
    return 0;
  }
  return std::fseek(f, offset, origin);
}

int VFileStreamPeekByte(int handle) {
  std::FILE *f = StreamOf(handle);
  if (!f) return -1;
  const int c = std::getc(f);
  if (c == EOF) return -1;
  return std::ungetc(c, f) == EOF ? -1 : c;
}

long VFileStreamReadAt(int handle, void *buffer, std::size_t size, long offset) {
  std::FILE *f = StreamOf(handle);
  // A stream that writes may hold bytes its file has not been given yet.
  if (!f || offset < 0 || VFileAccessMode(handle) != kVFileRead) return -1;
  const int fd = ::fileno(f);
  if (fd < 0) return -1;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -1;
  }
}

long VFileStreamTell(int handle) {
  std::FILE *f = StreamOf(handle);
  return f ? std::ftell(f) : -1;
}

int VFileEof(int handle) {
  std::FILE *f = StreamOf(handle);
  return f ? std::feof(f) : 1;
}

int VFileError(int handle) {
  std::FILE *f = StreamOf(handle);
  return f ? std::ferror(f) : 1;
}

long VFileStreamLength(int handle) {
  std::FILE *f = StreamOf(handle);
  if (!f) return -1;
  long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  long length = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return length;
}

}  // namespace cv
