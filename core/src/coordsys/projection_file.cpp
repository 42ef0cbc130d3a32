// The projection file: the catalogue of named coordinate systems ("corvane.PRJ" among the
// support files). Each line is a category header (its first field begins with "-"), an
// entry (a name, then the CoordSys value list) or blank. Fields are separated by commas;
// a field in double quotes may hold commas, and a doubled quote stands for one. Field 0
// is text, the others are numbers (a field that is no number is kept as text, so that
// the value list reports it). An entry name may carry a code: "\p" and a decimal number.
//
// The file is read once and kept in memory for the rest of the run (the lines are
// indexed then); every lookup reads from that copy.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "foundation/res_string.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

constexpr int kMaxFields = 30;
// A file larger than this is no projection file: refused rather than read whole.
constexpr long kMaxProjectionFileSize = 64L * 1024 * 1024;
constexpr int kKnownFolderProjections = 6;

struct FileCache {
  std::string bytes;
  std::vector<std::size_t> lineStart;  // offset of each line
  std::vector<std::size_t> lineEnd;
  bool loaded = false;
};

FileCache *g_cache = nullptr;

void IndexLines(FileCache *c) {
  c->lineStart.clear();
  c->lineEnd.clear();
  const std::string &b = c->bytes;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= b.size(); ++i) {
    if (i == b.size() || b[i] == '\n') {
      std::size_t end = i;
      if (end > start && b[end - 1] == '\r') --end;
      if (i < b.size() || end > start) {
        c->lineStart.push_back(start);
        c->lineEnd.push_back(end);
      }
      start = i + 1;
    }
  }
}

// Finds and reads the file on first use; later calls use the copy.
bool LoadCache() {
  if (g_cache && g_cache->loaded) return true;
  char name[kMaxPath];
  strcpyn(name, LoadResString(kResProjectionFileName), sizeof name);
  char path[kMaxPath];
  SetKindExtensionSized(path, sizeof path, name, kKindProjections);
  if (!LocateSupportFile(path, kKindProjections, 0)) return false;
  int handle = NewVFileHandle(path, kKindProjections);
  if (handle <= 0) {
    ClearErrors();
    return false;
  }
  bool ok = false;
  std::string bytes;
  if (VFileOpenBinary(handle, kVFileRead, nullptr) != -1) {
    const int length = VFileLength(handle);
    if (length >= 0 && length <= kMaxProjectionFileSize) {
      bytes.resize(static_cast<std::size_t>(length));
      ok = length == 0 || VFileRead(handle, bytes.data(), length) == length;
    }
    VFileClose(handle);
  }
  char folder[kMaxPath];
  if (ok && VFileGetDirectory(handle, folder)) SetKnownFolder(kKnownFolderProjections, folder);
  VFileFree(handle);
  ClearErrors();
  if (!ok) return false;
  return LoadProjectionFileBytes(bytes.data(), bytes.size()) != 0;
}

// Splits one line into fields; quotes group, doubled quotes stand for one. Blanks
// around a field are dropped.
int SplitLine(const char *p, const char *end, std::string fields[kMaxFields], bool quoted[kMaxFields]) {
  int n = 0;
  while (n < kMaxFields) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    std::string field;
    bool wasQuoted = false;
    if (p < end && *p == '"') {
      wasQuoted = true;
      ++p;
      while (p < end) {
        if (*p == '"') {
          if (p + 1 < end && p[1] == '"') {
            field += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        field += *p++;
      }
      while (p < end && *p != ',') ++p;  // text after the closing quote is dropped
    } else {
      const char *start = p;
      while (p < end && *p != ',') ++p;
      const char *last = p;
      while (last > start && (last[-1] == ' ' || last[-1] == '\t')) --last;
      field.assign(start, last);
    }
    fields[n] = field;
    quoted[n] = wasQuoted;
    ++n;
    if (p >= end) break;
    ++p;  // past the comma
  }
  return n;
}

// The position of the code marker "\p" followed by a digit, or npos.
// Steps by character: in a double-byte character set a trail byte may look like "\\".
std::size_t CodeMarker(const std::string &name) {
  const char *text = name.c_str();
  for (const char *p = text; *p; p = NextChar(p)) {
    if (p[0] == '\\' && p[1] == 'p' && p[2] >= '0' && p[2] <= '9') return static_cast<std::size_t>(p - text);
  }
  return std::string::npos;
}

int CodeAt(const std::string &name, std::size_t marker) {
  long long v = 0;
  for (std::size_t i = marker + 2; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
    v = v * 10 + (name[i] - '0');
    if (v > INT_MAX) return -1;  // no code of ours is that long
  }
  return static_cast<int>(v);
}

}  // namespace

struct ProjectionFile {
  int current = -1;  // the line whose fields are held
  int fieldCount = 0;
  std::string fields[kMaxFields];
  bool quoted[kMaxFields] = {};
};

int LoadProjectionFileBytes(const char *data, std::size_t size) {
  if (!g_cache) {
    g_cache = new (std::nothrow) FileCache;
    if (!g_cache) return 0;
  }
  if (size > static_cast<std::size_t>(kMaxProjectionFileSize)) return 0;
  g_cache->bytes.assign(data ? data : "", data ? size : 0);
  IndexLines(g_cache);
  g_cache->loaded = true;
  return 1;
}

void CloseProjectionFileCache() {
  delete g_cache;
  g_cache = nullptr;
}

int OpenProjectionFile(ProjectionFile **prj) {
  if (!prj) return 0;
  *prj = nullptr;
  if (!LoadCache()) return 0;
  *prj = new (std::nothrow) ProjectionFile;
  return *prj ? 1 : 0;
}

void CloseProjectionFile(ProjectionFile **prj) {
  if (!prj) return;
  delete *prj;
  *prj = nullptr;
}

int GetProjectionFileEntryCount(const ProjectionFile *prj) {
  if (!prj || !g_cache) return 0;
  return static_cast<int>(g_cache->lineStart.size());
}

namespace {

bool ReadLine(ProjectionFile *prj, int index) {
  if (!prj || !g_cache || index < 0 || index >= static_cast<int>(g_cache->lineStart.size()))
    return false;
  if (prj->current == index) return true;
  const char *base = g_cache->bytes.data();
  prj->fieldCount = SplitLine(base + g_cache->lineStart[index], base + g_cache->lineEnd[index],
                              prj->fields, prj->quoted);
  prj->current = index;
  return true;
}

}  // namespace

int ReadProjectionFileEntryName(ProjectionFile *prj, int index, char *name, int size, int *code,
                                int withCode) {
  if (code) *code = -1;
  if (name && size > 0) name[0] = 0;
  if (!ReadLine(prj, index)) return 0;
  std::string text = prj->fields[0];
  int found = -1;
  const std::size_t marker = CodeMarker(text);
  if (marker != std::string::npos) {
    found = CodeAt(text, marker);
    text.resize(marker);
  }
  if (code) *code = found;
  if (withCode && found != -1) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, LoadResString(kResProjectionCodeSuffix), found);
    text += suffix;
  }
  if (name && size > 0) strcpyn(name, text.c_str(), static_cast<std::size_t>(size));
  return 1;
}

int GetProjectionFileEntryCode(ProjectionFile *prj, int index, int *code) {
  if (code) *code = -1;
  if (!ReadLine(prj, index)) return 0;
  // The field as a 300-byte buffer would hold it.
  std::string text = prj->fields[0].substr(0, 299);
  const std::size_t marker = CodeMarker(text);
  if (marker == std::string::npos) return 0;
  const int found = CodeAt(text, marker);
  if (found < 0) return 0;
  if (code) *code = found;
  return 1;
}

int ProjectionFileLineKind(ProjectionFile *prj, int index) {
  if (!ReadLine(prj, index)) return kPrjLineBlank;
  const std::string &f = prj->fields[0];
  if (f.empty()) return kPrjLineBlank;
  return f[0] == '-' ? kPrjLineCategory : kPrjLineEntry;
}

int ReadProjectionFileCategory(ProjectionFile *prj, int index, char *name, int size) {
  if (name && size > 0) name[0] = 0;
  if (ProjectionFileLineKind(prj, index) != kPrjLineCategory) return 0;
  const std::string &f = prj->fields[0];
  std::size_t b = 0, e = f.size();
  while (b < e && (f[b] == '-' || f[b] == ' ' || f[b] == '\t')) ++b;
  while (e > b && (f[e - 1] == '-' || f[e - 1] == ' ' || f[e - 1] == '\t')) --e;
  if (name && size > 0) strcpyn(name, f.substr(b, e - b).c_str(), static_cast<std::size_t>(size));
  return 1;
}

int ReadProjectionFileEntry(ProjectionFile *prj, int index, std::int16_t *type,
                            CoordSysParams *params, DblRect *bounds, int *hasBounds) {
  if (hasBounds) *hasBounds = 0;
  if (!ReadLine(prj, index)) return 0;
  const int count = prj->fieldCount - 1;
  if (count <= 0) {
    // A line with a name and no values is no system.
    PostError(4, kMsgClauseNumberExpected, prj->fields[0].c_str(), nullptr);
    return 0;
  }
  double numbers[kMaxFields - 1];
  const char *texts[kMaxFields - 1];
  for (int i = 0; i < count; ++i) {
    const std::string &f = prj->fields[i + 1];
    texts[i] = nullptr;
    numbers[i] = 0;
    char *end = nullptr;
    errno = 0;
    const double v = f.empty() || prj->quoted[i + 1] ? 0 : std::strtod(f.c_str(), &end);
    if (f.empty() || prj->quoted[i + 1] || !end || *end) {
      texts[i] = f.c_str();  // the value list reports it (or reads a unit keyword)
    } else {
      numbers[i] = v;
    }
  }
  std::int16_t t = 0;
  CoordSysParams p{};
  DblRect b{};
  int has = 0;
  if (!BuildCoordSysFromClause(numbers, texts, count, &t, &p, &b, &has, nullptr)) return 0;
  if (type) *type = t;
  if (params) *params = p;
  if (bounds && has) *bounds = b;
  if (hasBounds) *hasBounds = has;
  return 1;
}

int FindCoordSysName(const CoordSys *cs, char *name, int size, int *code) {
  if (code) *code = -1;
  if (name && size > 0) name[0] = 0;
  if (!cs) return 0;
  ProjectionFile *prj = nullptr;
  if (!OpenProjectionFile(&prj)) return 0;
  SetWaitCursor(1);
  std::string nearName;
  int nearCode = -1;
  bool haveNear = false, exact = false;
  std::string exactName;
  int exactCode = -1;
  const int n = GetProjectionFileEntryCount(prj);
  for (int i = 0; i < n && !exact; ++i) {
    if (ProjectionFileLineKind(prj, i) != kPrjLineEntry) continue;
    std::int16_t type = 0;
    CoordSysParams params{};
    if (!ReadProjectionFileEntry(prj, i, &type, &params, nullptr, nullptr)) {
      ClearErrors();
      continue;
    }
    const bool same = CoordSysParamsEqual(type, &params, cs->projectionType, &cs->params, 0, 0, 1);
    const bool near = !same && !haveNear &&
                      CoordSysParamsEqual(type, &params, cs->projectionType, &cs->params, 0, 1, 1);
    if (!same && !near) continue;
    char text[kMaxPath + 64];
    int c = -1;
    ReadProjectionFileEntryName(prj, i, text, sizeof text, &c, 1);
    if (!text[0] || text[0] == '-') continue;
    if (same) {
      exact = true;
      exactName = text;
      exactCode = c;
    } else {
      haveNear = true;
      nearName = text;
      nearCode = c;
    }
  }
  SetWaitCursor(0);
  CloseProjectionFile(&prj);
  if (!exact && !haveNear) return 0;
  if (name && size > 0)
    strcpyn(name, (exact ? exactName : nearName).c_str(), static_cast<std::size_t>(size));
  if (code) *code = exact ? exactCode : nearCode;
  return 1;
}

int FindProjectionFileCode(int wanted, std::int16_t *type, CoordSysParams *params, DblRect *bounds,
                           int *hasBounds) {
  if (hasBounds) *hasBounds = 0;
  if (wanted < 0) return 0;
  ProjectionFile *prj = nullptr;
  if (!OpenProjectionFile(&prj)) return 0;
  int result = 0;
  const int n = GetProjectionFileEntryCount(prj);
  for (int i = 0; i < n; ++i) {
    int code = -1;
    if (ProjectionFileLineKind(prj, i) != kPrjLineEntry || !GetProjectionFileEntryCode(prj, i, &code) ||
        code != wanted)
      continue;
    result = ReadProjectionFileEntry(prj, i, type, params, bounds, hasBounds);
    break;
  }
  CloseProjectionFile(&prj);
  return result;
}

}  // namespace cv
