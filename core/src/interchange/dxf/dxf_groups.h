// DXF groups: the code/value pairs a DXF file is made of, in its text form (a code line
// and a value line) and its binary form (a 22-byte signature, then codes of one or two
// bytes and values in little-endian binary). The code alone decides a value's type. The
// reader keeps one group of look-ahead (push back); the writer prints reals with as few
// decimals as make them exact, up to the precision asked.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace cv::dxf {

// The type of a group's value, from its code (GroupValueKind).
enum ValueKind : int {
  kValueText = 1,
  kValueInt16 = 2,
  kValueReal = 3,
  kValueComment = 5,
  kValueInt8 = 6,   // 280..289: read as 16 bits, the low byte kept
  kValueInt32 = 7,
  kValueHandle = 8,
  kValueObjectRef = 9,
  kValueInvalid = 10,
  kValueInt64 = 11,  // 160..169
  kValueBool = 12,   // 290..299: one byte in binary files
  kValueBinary = 13, // 310..319: hexadecimal text, a length-prefixed chunk in binary files
};

int GroupValueKind(int code, bool recordName);
inline bool IsTextKind(int kind) {
  return kind == kValueText || kind == kValueHandle || kind == kValueObjectRef || kind == kValueBinary ||
         kind == kValueComment;
}

struct Group {
  int code = 0;
  int kind = 0;
  char text[256] = {};  // text kinds
  std::int64_t i = 0;   // integer kinds
  double d = 0;         // reals
};

// Keyword ids of section, table, block and entity names and header variables.
enum Keyword : unsigned {
  kKwSection = 1, kKwEndsec = 2, kKwComment = 3, kKwEof = 4,
  kKwHeader = 100, kKwExtmax = 104, kKwExtmin = 105, kKwLimmax = 106, kKwLimmin = 107,
  kKwPdmode = 108, kKwPdsize = 109, kKwAcadver = 114, kKwAngdir = 115, kKwPlinegen = 116,
  kKwSplinesegs = 117, kKwSplinetype = 118,
  kKwTables = 200, kKwTable = 201, kKwEndtab = 202, kKwLtype = 203, kKwLayer = 204,
  kKwBlocks = 300, kKwBlock = 301, kKwEndblk = 302,
  kKwEntities = 400, kKwLine = 401, kKwPoint = 402, kKwCircle = 403, kKwArc = 404, kKwTrace = 405,
  kKwSolid = 406, kKwText = 407, kKwShape = 408, kKwInsert = 409, kKwAttdef = 410, kKwAttrib = 411,
  kKwPolyline = 412, kKwVertex = 413, kKwSeqend = 414, kKw3dline = 415, kKw3dface = 416,
  kKwDimension = 417, kKwEllipse = 420, kKwMline = 422, kKwMtext = 423, kKwRay = 425,
  kKwSpline = 427, kKwXline = 429, kKwLwpolyline = 430, kKwHatch = 431,
  kKwClasses = 500, kKwObjects = 600,
};
// The keyword id of a text group's value (case ignored), 0 for other kinds and names.
unsigned KeywordId(const Group &g);

// Error codes of the group reader (the import's codes, with its warnings below 100).
enum ReadError : int {
  kErrRead = 101,
  kErrCodeLine = 109,
  kErrBadCode = 110,
  kErrLongValue = 111,
  kErrBadInteger = 112,
  kErrBadReal = 113,
  kErrEndOfFile = 1000,
};

// The binary signature: "AutoCAD Binary DXF", CR, LF, Ctrl-Z, NUL.
extern const char kBinarySignature[22];

// Reads groups from a file, buffered, with positions that can be gone back to.
class GroupReader {
 public:
  GroupReader() = default;
  ~GroupReader();
  GroupReader(const GroupReader &) = delete;
  GroupReader &operator=(const GroupReader &) = delete;

  // Opens the file and tells text from binary by the signature. false when it cannot be
  // opened.
  bool Open(const char *path);
  void Close();
  bool IsText() const { return text_; }
  std::int64_t Length() const { return length_; }

  // The next group; false with Error() set (kErrEndOfFile at the end).
  bool Read(Group *g);
  // The last group read is returned again by the next Read.
  void PushBack() { pushed_ = true; }
  // Reads up to the next code-0 group and pushes it back.
  bool SkipToNextEntity(Group *g);

  int Error() const { return error_; }
  int ErrorLine() const { return errorLine_; }
  void ClearError() { error_ = 0; errorLine_ = 0; }
  void SetError(int code, int line) { error_ = code; errorLine_ = line; }
  std::int32_t Line() const { return line_; }

  // A place in the file to come back to (the pushed-back group included).
  struct Mark {
    std::int64_t offset = 0;
    std::int32_t line = 0;
    bool pushed = false;
    bool recordName = false;
    Group saved;
  };
  Mark Where() const;
  bool GoTo(const Mark &m);
  std::int64_t Offset() const { return bufferStart_ + static_cast<std::int64_t>(pos_); }

 private:
  int Byte();  // -1 at the end
  bool ReadLine(std::string *line, bool *atEnd);
  bool ReadBytes(void *out, std::size_t n);
  bool Fill();
  bool SeekTo(std::int64_t offset);

  std::FILE *file_ = nullptr;
  bool text_ = true;
  int codeWidth_ = 2;
  std::int64_t length_ = 0;
  char buffer_[65536];
  std::size_t size_ = 0, pos_ = 0;
  std::int64_t bufferStart_ = 0;
  bool pushed_ = false;
  bool recordName_ = false;
  Group saved_;
  int error_ = 0, errorLine_ = 0;
  std::int32_t line_ = 0;
};

// Writes groups to a file in text or binary form.
class GroupWriter {
 public:
  GroupWriter(std::FILE *f, bool text, int version, int decimals)
      : file_(f), text_(text), version_(version), decimals_(decimals) {}
  bool Signature();
  bool Code(int code);
  bool Int(int code, int value);
  // The real with as few decimals as give it exactly, up to maxDecimals (the writer's
  // precision when below 1; 16 for codes 201 to 999).
  bool Real(int code, double value, int maxDecimals = 0);
  bool Text(int code, const std::string &value);
  bool Point(int code, double x, double y, double z);
  bool Point2(int code, double x, double y);
  // From version 13: a handle group (group 5) and a subclass marker (group 100); below
  // 13 nothing (and success). The handle is the row's (once) or the next new one.
  void SetHandles(std::uint32_t *last, std::uint32_t *rowHandle) {
    lastHandle_ = last;
    rowHandle_ = rowHandle;
  }
  bool Handle();
  bool Subclass(const char *marker);
  int Version() const { return version_; }
  bool TextMode() const { return text_; }
  bool Ok() const { return ok_; }
  // The system's reason the first write failed (0 while none did).
  int WriteError() const { return writeError_; }
  std::FILE *File() const { return file_; }

 private:
  bool Put(const void *data, std::size_t n);
  std::FILE *file_;
  bool text_;
  int version_;
  int decimals_;
  bool recordName_ = false;
  bool ok_ = true;
  int writeError_ = 0;
  std::uint32_t *lastHandle_ = nullptr, *rowHandle_ = nullptr;
};

// The text of a real with as few decimals as make it exact, at most maxDecimals.
std::string FormatReal(double value, int maxDecimals);

// Line-type names and their codes: CONTINUOUS 1, DOTTED 2, DASHED 3, BYBLOCK 4; any other
// name 1.
int LinetypeCode(const char *name);

}  // namespace cv::dxf
