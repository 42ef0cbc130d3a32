// DXF groups in and out. The kinds follow the code ranges of the DXF standard; codes
// outside every range are refused (error 110), never guessed.
#include "interchange/dxf/dxf_groups.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/mbstring.h"

namespace cv::dxf {

// The 22 bytes are compared whole, the closing 0x1a and zero included, and the first group of a
// binary drawing starts right after them, at offset 22.
const char kBinarySignature[22] = {'A', 'u', 't', 'o', 'C', 'A', 'D', ' ', 'B', 'i', 'n',
                                   'a', 'r', 'y', ' ', 'D', 'X', 'F', '\r', '\n', 0x1a, 0};

// The kind decides more than the type of the value: in a binary drawing it also sets how many
// bytes the value takes, so a wrong range here would put the reader out of step with all that
// follows. Codes in the gaps, such as 80 to 89, fall through to kValueInvalid, which Read reports
// as kErrBadCode.
int GroupValueKind(int code, bool recordName) {
  // Code 5 is a handle except inside a DIMSTYLE record, where it holds the record's name; reader
  // and writer each keep recordName_ to tell the two apart.
  if (code == 5) return recordName ? kValueText : kValueHandle;
  if (code >= -5 && code <= 9) return kValueText;
  if (code >= 10 && code <= 59) return kValueReal;
  if (code >= 60 && code <= 79) return kValueInt16;
  if (code >= 90 && code <= 99) return kValueInt32;
  if (code == 100 || code == 101 || code == 102) return kValueText;
  if (code == 105) return kValueHandle;
  if (code >= 110 && code <= 149) return kValueReal;
  if (code >= 160 && code <= 169) return kValueInt64;
  if (code >= 170 && code <= 179) return kValueInt16;
  if (code >= 210 && code <= 239) return kValueReal;
  if (code >= 270 && code <= 279) return kValueInt16;
  if (code >= 280 && code <= 289) return kValueInt8;
  if (code >= 290 && code <= 299) return kValueBool;
  if (code >= 300 && code <= 309) return kValueText;
  if (code >= 310 && code <= 319) return kValueBinary;
  if (code >= 320 && code <= 369) return kValueObjectRef;
  if (code >= 370 && code <= 389) return kValueInt16;
  if (code >= 390 && code <= 399) return kValueHandle;
  if (code >= 400 && code <= 409) return kValueInt16;
  if (code >= 410 && code <= 419) return kValueText;
  if (code >= 420 && code <= 429) return kValueInt32;
  if (code >= 430 && code <= 439) return kValueText;
  if (code >= 440 && code <= 459) return kValueInt32;
  if (code >= 460 && code <= 469) return kValueReal;
  if (code >= 470 && code <= 479) return kValueText;
  if (code == 480 || code == 481) return kValueHandle;
  if (code == 999) return kValueComment;
  if (code >= 1000 && code <= 1009) return kValueText;
  if (code >= 1010 && code <= 1059) return kValueReal;
  if (code >= 1060 && code <= 1070) return kValueInt16;
  if (code == 1071) return kValueInt32;
  return kValueInvalid;
}

namespace {

// An id of 0 is not free for a row, since KeywordId returns 0 for a word it does not find.
struct KeywordRow {
  const char *name;
  unsigned id;
};

// Sorted by name (ASCII, upper case), searched without regard to case.
const KeywordRow kKeywords[] = {
    {"$ACADVER", kKwAcadver}, {"$ANGDIR", kKwAngdir}, {"$ATTMODE", 101}, {"$EXTMAX", kKwExtmax},
    {"$EXTMIN", kKwExtmin}, {"$FILLMODE", 102}, {"$LIMMAX", kKwLimmax}, {"$LIMMIN", kKwLimmin},
    {"$ORTHOMODE", 103}, {"$PDMODE", kKwPdmode}, {"$PDSIZE", kKwPdsize}, {"$PLINEGEN", kKwPlinegen},
    {"$PLINEWID", 110}, {"$SPLINESEGS", kKwSplinesegs}, {"$SPLINETYPE", kKwSplinetype},
    {"$TEXTSIZE", 111}, {"$TEXTSTYLE", 112}, {"$TRACEWID", 113}, {"$UCSORG", 119}, {"$UCSXDIR", 120},
    {"$UCSYDIR", 121}, {"3DFACE", kKw3dface}, {"3DLINE", kKw3dline}, {"3DSOLID", 418}, {"ARC", kKwArc},
    {"ATTDEF", kKwAttdef}, {"ATTRIB", kKwAttrib}, {"BLOCK", kKwBlock}, {"BLOCKS", kKwBlocks},
    {"BODY", 419}, {"CIRCLE", kKwCircle}, {"CLASSES", kKwClasses}, {"COMMENT", kKwComment},
    {"DIMENSION", kKwDimension}, {"DIMSTYLE", 210}, {"DWGMGR", 209}, {"ELLIPSE", kKwEllipse},
    {"ENDBLK", kKwEndblk}, {"ENDSEC", kKwEndsec}, {"ENDTAB", kKwEndtab}, {"ENTITIES", kKwEntities},
    {"EOF", kKwEof}, {"HATCH", kKwHatch}, {"HEADER", kKwHeader}, {"INSERT", kKwInsert}, {"LAYER", kKwLayer},
    {"LEADER", 421}, {"LINE", kKwLine}, {"LTYPE", kKwLtype}, {"LWPOLYLINE", kKwLwpolyline},
    {"MLINE", kKwMline}, {"MTEXT", kKwMtext}, {"OBJECTS", kKwObjects}, {"OLEFRAME", 424},
    {"POINT", kKwPoint}, {"POLYLINE", kKwPolyline}, {"RAY", kKwRay}, {"REGION", 426},
    {"SECTION", kKwSection}, {"SEQEND", kKwSeqend}, {"SHAPE", kKwShape}, {"SOLID", kKwSolid},
    {"SPLINE", kKwSpline}, {"STYLE", 205}, {"TABLE", kKwTable}, {"TABLES", kKwTables},
    {"TEXT", kKwText}, {"TOLERANCE", 428}, {"TRACE", kKwTrace}, {"UCS", 207}, {"VERTEX", kKwVertex},
    {"VIEW", 206}, {"VPORT", 208}, {"XLINE", kKwXline},
};

// Returns the difference at the first unlike character, or 0 when both strings end together. A
// prefix sorts first: "BLOCK" against "BLOCKS" compares 0 with 'S' and comes out negative, which
// is the order kKeywords needs. The casts keep characters above 127 from reaching toupper as
// negative numbers.
int CompareNoCase(const char *a, const char *b) {
  for (;; ++a, ++b) {
    const int ca = std::toupper(static_cast<unsigned char>(*a));
    const int cb = std::toupper(static_cast<unsigned char>(*b));
    if (ca != cb || !ca) return ca - cb;
  }
}

// A code line may have anything after its number; a value line holds the number alone.
bool ParseLong(const std::string &s, std::int64_t *out, bool whole) {
  const char *p = s.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  char *end = nullptr;
  // strtoll reports overflow only through errno and leaves it alone on success, so an old ERANGE
  // has to be cleared first.
  errno = 0;
  const long long v = std::strtoll(p, &end, 10);
  if (end == p || errno == ERANGE) return false;
  // With whole set, "12 " passes and "12 a" fails; without it, "12 a" gives 12.
  if (whole) {
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return false;
  }
  *out = v;
  return true;
}

bool ParseReal(const std::string &s, double *out) {
  const char *p = s.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  // A lone point counts as zero; strtod would take no characters from it and the value would be
  // refused below.
  if (std::strcmp(p, ".") == 0) {
    *out = 0;
    return true;
  }
  char *end = nullptr;
  const double v = std::strtod(p, &end);
  if (end == p) return false;
  // Hexadecimal floats, "nan" and "inf" are no DXF reals.
  for (const char *q = p; q < end; ++q)
    if (!std::strchr("+-.0123456789eE", *q)) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *out = v;
  return true;
}

}  // namespace

// Binary search over the half-open range lo to hi. It works only while kKeywords stays sorted as
// CompareNoCase orders it, so a new row must go in its sorted place or it, and others, may not be
// found.
unsigned KeywordId(const Group &g) {
  if (g.kind != kValueText) return 0;
  std::size_t lo = 0, hi = sizeof kKeywords / sizeof kKeywords[0];
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    const int c = CompareNoCase(g.text, kKeywords[mid].name);
    if (c == 0) return kKeywords[mid].id;
    if (c < 0) hi = mid;
    else lo = mid + 1;
  }
  return 0;
}

// CONTINUOUS has no row of its own: it gets 1 like every name not listed here.
int LinetypeCode(const char *name) {
  if (CompareNoCase(name, "DOTTED") == 0) return 2;
  if (CompareNoCase(name, "DASHED") == 0) return 3;
  if (CompareNoCase(name, "BYBLOCK") == 0) return 4;
  return 1;
}

// --- Reading ---------------------------------------------------------------------------

GroupReader::~GroupReader() { Close(); }

void GroupReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool GroupReader::Open(const char *path) {
  Close();
  // Binary mode keeps CR and LF as they stand, so that offsets count real bytes and binary values
  // come through unchanged.
  file_ = std::fopen(path, "rb");
  if (!file_) return false;
  if (std::fseek(file_, 0, SEEK_END) == 0) length_ = std::ftell(file_);
  if (length_ < 0) length_ = 0;
  std::rewind(file_);
  size_ = pos_ = 0;
  bufferStart_ = 0;
  text_ = true;
  char head[24];
  // A file shorter than 24 bytes cannot pass this test and is read as text.
  if (std::fread(head, 1, 24, file_) == 24 && std::memcmp(head, kBinarySignature, 22) == 0) {
    text_ = false;
    // The first group is code 0 with the value "SECTION". With one-byte codes, byte 22 is the 0
    // and byte 23 is already the 'S'; with two-byte codes, byte 23 is the high half of the code
    // and is 0.
    codeWidth_ = (head[23] == 'S' || head[23] == 's') ? 1 : 2;
    return SeekTo(22);
  }
  return SeekTo(0);
}

// Drops the buffer as well as moving the file. With size_ at 0 the next Fill adds nothing to
// bufferStart_ and so reads exactly from the offset given here.
bool GroupReader::SeekTo(std::int64_t offset) {
  if (!file_ || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
  bufferStart_ = offset;
  size_ = pos_ = 0;
  return true;
}

bool GroupReader::Fill() {
  // bufferStart_ is the file offset of buffer_[0], so it moves on by the length of the old block
  // before size_ is replaced. The file itself then stands at bufferStart_ + size_, which GoTo
  // relies on.
  bufferStart_ += static_cast<std::int64_t>(size_);
  size_ = std::fread(buffer_, 1, sizeof buffer_, file_);
  pos_ = 0;
  return size_ > 0;
}

// The value is 0 to 255, or -1 when no more can be read; the cast keeps a 0xff byte from looking
// like that -1.
int GroupReader::Byte() {
  if (pos_ >= size_ && !Fill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_++]);
}

// Goes byte by byte so that a value split between two buffer blocks still reads. On failure the
// bytes already read are used up.
bool GroupReader::ReadBytes(void *out, std::size_t n) {
  auto *o = static_cast<unsigned char *>(out);
  for (std::size_t k = 0; k < n; ++k) {
    const int c = Byte();
    if (c < 0) return false;
    o[k] = static_cast<unsigned char>(c);
  }
  return true;
}

// One line without its end (CR, LF or CR LF); at most 300 characters kept.
bool GroupReader::ReadLine(std::string *line, bool *atEnd) {
  line->clear();
  *atEnd = false;
  int c = Byte();
  if (c < 0) {
    *atEnd = true;
    return false;
  }
  // A last line without a line end still counts, as only an end met before the first character is
  // reported through atEnd. Characters past 300 are read and dropped, so the next call starts on
  // the next line.
  while (c >= 0 && c != '\n' && c != '\r') {
    if (line->size() < 300) line->push_back(static_cast<char>(c));
    c = Byte();
  }
  if (c == '\r') {
    const int next = Byte();
    // Stepping back one place is possible even if Byte has just refilled the buffer, because pos_
    // is then 1.
    if (next >= 0 && next != '\n') --pos_;
  }
  return true;
}

// Returns the next group that is not a text-form comment, or false with the error set. line_
// counts lines read, two for each group, and binary groups are counted the same way, so error
// places mean the same in both forms.
bool GroupReader::Read(Group *g) {
  // A group put back is handed out again from saved_; line_ and recordName_ already account for it
  // and must not move twice.
  if (pushed_) {
    *g = saved_;
    pushed_ = false;
    return true;
  }
  if (!file_) {
    SetError(kErrRead, line_);
    return false;
  }
  for (;;) {
    int code = 0;
    if (text_) {
      std::string line;
      bool atEnd = false;
      if (!ReadLine(&line, &atEnd)) {
        SetError(atEnd ? kErrEndOfFile : kErrRead, line_);
        return false;
      }
      // A Ctrl-Z at the start of a code line ends a text drawing, whatever comes after it.
      if (!line.empty() && line[0] == 0x1a) {
        SetError(kErrEndOfFile, line_);
        return false;
      }
      std::int64_t v = 0;
      // Lines are named from 1: the line that failed is the one after the line_ read.
      if (!ParseLong(line, &v, false) || v < INT32_MIN || v > INT32_MAX) {
        SetError(kErrCodeLine, line_ + 1);
        return false;
      }
      code = static_cast<int>(v);
    } else {
      unsigned char b[2];
      if (!ReadBytes(b, static_cast<std::size_t>(codeWidth_))) {
        SetError(pos_ >= size_ && std::feof(file_) ? kErrEndOfFile : kErrRead, line_);
        return false;
      }
      if (codeWidth_ == 1) {
        code = b[0];
        if (code == 255) {  // an extended code follows in two bytes
          if (!ReadBytes(b, 2)) {
            SetError(kErrEndOfFile, line_);
            return false;
          }
          // The cast to 16 bits brings back the sign of negative codes: the bytes FF FF give -1,
          // not 65535.
          code = static_cast<std::int16_t>(b[0] | (b[1] << 8));
        }
      } else {
        code = static_cast<std::int16_t>(b[0] | (b[1] << 8));
      }
    }
    ++line_;
    const int kind = GroupValueKind(code, recordName_);
    if (kind == kValueInvalid) {
      SetError(kErrBadCode, line_);
      return false;
    }
    Group out;
    out.code = code;
    out.kind = kind;
    if (text_) {
      std::string value;
      bool atEnd = false;
      if (!ReadLine(&value, &atEnd)) {
        SetError(kErrRead, line_);
        return false;
      }
      while (!value.empty() && static_cast<unsigned char>(value.back()) <= ' ') value.pop_back();
      // A value that does not read is named by its own line, the one after its code's.
      if (value.size() > 255) {
        SetError(kErrLongValue, line_ + 1);
        return false;
      }
      // A comment is dropped and the loop goes on to the next group, but its line is counted to
      // keep later error places right.
      if (kind == kValueComment) {
        ++line_;
        continue;
      }
      if (IsTextKind(kind)) {
        strcpyn(out.text, value.c_str(), sizeof out.text);
      } else if (kind == kValueReal) {
        if (!ParseReal(value, &out.d)) {
          SetError(kErrBadReal, line_ + 1);
          return false;
        }
      } else {
        std::int64_t v = 0;
        bool ok = ParseLong(value, &v, true);
        // An 8-bit value may be written anywhere in the 16-bit range; only its low byte is kept,
        // with its sign, so 255 becomes -1.
        if (ok && (kind == kValueInt16 || kind == kValueInt8)) ok = v >= -32768 && v <= 32767;
        if (ok && (kind == kValueInt32)) ok = v >= INT32_MIN && v <= INT32_MAX;
        if (!ok) {
          SetError(kErrBadInteger, line_ + 1);
          return false;
        }
        if (kind == kValueInt8) v = static_cast<std::int8_t>(v & 0xff);
        out.i = v;
      }
    } else {
      if (IsTextKind(kind) && kind != kValueBinary) {
        std::string value;
        int c = Byte();
        while (c > 0 && c != '\r' && c != '\n' && value.size() < 300) {
          value.push_back(static_cast<char>(c));
          c = Byte();
        }
        if (c < 0) {
          SetError(kErrEndOfFile, line_);
          return false;
        }
        // Where a text drawing refuses a value over 255 characters, a binary one has it cut.
        if (value.size() > 255) value.resize(255);
        if (kind != kValueComment) strcpyn(out.text, value.c_str(), sizeof out.text);
      } else if (kind == kValueBinary) {
        // A binary chunk is a length byte and that many bytes, turned into hex digits: the byte 3F
        // becomes "3F". The first 127 bytes fill the 254 digits kept; the rest are still read, so
        // that the next code is found where it starts.
        const int n = Byte();
        std::string hex;
        for (int k = 0; k < n; ++k) {
          const int c = Byte();
          if (c < 0) break;
          static const char digits[] = "0123456789ABCDEF";
          if (hex.size() < 254) {
            hex.push_back(digits[c >> 4]);
            hex.push_back(digits[c & 15]);
          }
        }
        if (n < 0) {
          SetError(kErrEndOfFile, line_);
          return false;
        }
        strcpyn(out.text, hex.c_str(), sizeof out.text);
      } else if (kind == kValueReal) {
        unsigned char b[8];
        if (!ReadBytes(b, 8)) {
          SetError(kErrBadReal, line_);
          return false;
        }
        // The bytes are stored lowest first. Putting them together by shifts gives the same number
        // whatever the byte order of the machine.
        std::uint64_t bits = 0;
        for (int k = 7; k >= 0; --k) bits = (bits << 8) | b[k];
        std::memcpy(&out.d, &bits, 8);
      } else {
        // An 8-bit value also takes two bytes in the file, of which the first is used;
        // GroupWriter::Int writes it that way.
        const std::size_t n = kind == kValueBool ? 1 : kind == kValueInt32 ? 4 : kind == kValueInt64 ? 8 : 2;
        unsigned char b[8] = {};
        if (!ReadBytes(b, n)) {
          SetError(kErrBadInteger, line_);
          return false;
        }
        std::uint64_t bits = 0;
        for (std::size_t k = n; k-- > 0;) bits = (bits << 8) | b[k];
        if (n == 1) out.i = b[0];
        else if (n == 2) out.i = kind == kValueInt8 ? static_cast<std::int8_t>(b[0]) : static_cast<std::int16_t>(bits);
        else if (n == 4) out.i = static_cast<std::int32_t>(bits);
        else out.i = static_cast<std::int64_t>(bits);
      }
    }
    // Only a code 0 group changes this, so it holds for the whole record up to the next code 0,
    // and is set before that record's code 5 is read.
    if (code == 0) recordName_ = CompareNoCase(out.text, "DIMSTYLE") == 0;
    ++line_;
    // Kept so that PushBack can have the next Read return this group again.
    saved_ = out;
    *g = out;
    return true;
  }
}

// The code 0 group found is put back, so the caller's next Read returns it. If the next group
// already has code 0, nothing is skipped.
bool GroupReader::SkipToNextEntity(Group *g) {
  for (;;) {
    if (!Read(g)) return false;
    if (g->code == 0) {
      PushBack();
      return true;
    }
  }
}

// The offset alone would not do: a group waiting to be read again lies before it in the file, and
// recordName_ depends on a record already passed.
GroupReader::Mark GroupReader::Where() const {
  Mark m;
  m.offset = Offset();
  m.line = line_;
  m.pushed = pushed_;
  m.recordName = recordName_;
  m.saved = saved_;
  return m;
}

bool GroupReader::GoTo(const Mark &m) {
  // A place still in the buffer needs no seek. The end of the block counts as inside: pos_ then
  // equals size_ and the next Byte fills from where the file stands. If a seek is needed and
  // fails, the line count and the saved group stay as they were.
  if (m.offset >= bufferStart_ && m.offset <= bufferStart_ + static_cast<std::int64_t>(size_)) {
    pos_ = static_cast<std::size_t>(m.offset - bufferStart_);
  } else if (!SeekTo(m.offset)) {
    return false;
  }
  line_ = m.line;
  pushed_ = m.pushed;
  recordName_ = m.recordName;
  saved_ = m.saved;
  return true;
}

// --- Writing ---------------------------------------------------------------------------

std::string FormatReal(double value, int maxDecimals) {
  // Infinities and NaN have no form in a text drawing, and ParseReal would refuse them, so they
  // are written as zero.
  if (!std::isfinite(value)) value = 0;
  int n = maxDecimals < 1 ? 6 : maxDecimals;
  int decimals = n;
  // The smallest count of decimals that holds the value exactly; the scaled value is
  // compared with its own whole part as a double, so large coordinates never overflow.
  for (int i = 1; i < n; ++i) {
    const double scaled = value * std::pow(10.0, i);
    if (std::fabs(scaled - std::trunc(scaled)) <= 1e-14 * std::max(1.0, std::fabs(scaled))) {
      decimals = i;
      break;
    }
  }
  // Room for the largest double, which has 309 digits before the point, with its sign and
  // decimals.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// After the first failure nothing more is written and each later call returns false, so
// writeError_ keeps the errno of the write that failed first.
bool GroupWriter::Put(const void *data, std::size_t n) {
  if (ok_ && std::fwrite(data, 1, n, file_) != n) {
    ok_ = false;
    writeError_ = errno;
  }
  return ok_;
}

bool GroupWriter::Signature() { return Put(kBinarySignature, 22); }

bool GroupWriter::Code(int code) {
  if (text_) {
    char b[32];
    const int n = std::snprintf(b, sizeof b, "%3d\n", code);
    return Put(b, static_cast<std::size_t>(n));
  }
  const unsigned char b[2] = {static_cast<unsigned char>(code & 0xff), static_cast<unsigned char>((code >> 8) & 0xff)};
  // From release 13 a binary code takes two bytes, low byte first. Before that it takes one, and a
  // code that does not fit follows a 255 as two bytes: 1000 goes out as FF E8 03.
  // GroupReader::Read undoes both forms.
  if (version_ >= 13) return Put(b, 2);
  if (code >= 255 || code < 0) {
    const unsigned char escape = 255;
    return Put(&escape, 1) && Put(b, 2);
  }
  return Put(b, 1);
}

bool GroupWriter::Int(int code, int value) {
  if (!Code(code)) return false;
  const int kind = GroupValueKind(code, recordName_);
  if (text_) {
    char b[32];
    const int n = std::snprintf(b, sizeof b, "%6d\n", value);
    return Put(b, static_cast<std::size_t>(n));
  }
  const std::uint32_t u = static_cast<std::uint32_t>(value);
  const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                              static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  // The low byte comes first in b, so a shorter value is simply the start of it.
  if (kind == kValueBool) return Put(b, 1);
  return Put(b, kind == kValueInt32 ? 4 : 2);
}

bool GroupWriter::Real(int code, double value, int maxDecimals) {
  if (!Code(code)) return false;
  if (!text_) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    unsigned char b[8];
    for (int k = 0; k < 8; ++k) b[k] = static_cast<unsigned char>(bits >> (8 * k));
    return Put(b, 8);
  }
  // Without a count from the caller, codes 201 to 999 get up to 16 decimals and the others the
  // writer's own decimals_.
  if (maxDecimals < 1) maxDecimals = (code >= 201 && code <= 999) ? 16 : decimals_;
  const std::string s = FormatReal(value, maxDecimals) + "\n";
  return Put(s.data(), s.size());
}

bool GroupWriter::Text(int code, const std::string &value) {
  if (!Code(code)) return false;
  // Kept in step with GroupReader, so that Int looks up the kind of code 5 for the right record.
  if (code == 0) recordName_ = CompareNoCase(value.c_str(), "DIMSTYLE") == 0;
  std::string v = value.substr(0, 255);
  if (text_) {
    v += "\n";
    return Put(v.data(), v.size());
  }
  // The terminating zero is written too; it is what ends a string in a binary drawing.
  return Put(v.c_str(), v.size() + 1);
}

// Writes nothing, yet succeeds, before release 13 or without a handle counter. lastHandle_ points
// to the last number given out, so it is raised before use: after 30 comes 31, written in hex as
// "1F".
bool GroupWriter::Handle() {
  if (version_ < 13 || !lastHandle_) return true;
  std::uint32_t h = 0;
  // A row's own handle goes to the first entity written for it; every other entity gets
  // a new one, so that no two entities share a handle.
  if (rowHandle_ && *rowHandle_) {
    h = *rowHandle_;
    *rowHandle_ = 0;
  } else {
    h = ++*lastHandle_;
  }
  char b[16];
  std::snprintf(b, sizeof b, "%X", h);
  return Text(5, b);
}

// Before release 13 the marker is left out and true returned, so callers can chain it with && for
// any release.
bool GroupWriter::Subclass(const char *marker) { return version_ < 13 || Text(100, marker); }

// The coordinates go under codes ten apart: code 10 gives x in 10, y in 20 and z in 30.
bool GroupWriter::Point(int code, double x, double y, double z) {
  return Real(code, x) && Real(code + 10, y) && Real(code + 20, z);
}

bool GroupWriter::Point2(int code, double x, double y) { return Real(code, x) && Real(code + 10, y); }

}  // namespace cv::dxf
