// The Import statement: Import file [Type format] [Into table] [Overwrite] makes native
// tables from a foreign file. Without Type the format comes from the file's extension (an
// unknown extension, or none, is the interchange pair). The interchange pair is imported
// here; DXF, GML, XML and the older drawing formats reach their importers, which say "not
// available yet" until they are built; formats that are tables already (dBASE, delimited
// text) are refused with a pointer to Register Table.
//
// Reload Symbols reads the vector symbol file again; Reload Custom Symbols From folder
// reads the custom bitmap symbols of the folder.
#include <cstdio>
#include <cstring>
#include <string>

#include "clause_parsers.h"
#include "custom_symbols.h"
#include "error_stack.h"
#include "interchange_import.h"
#include "interpreter.h"
#include "keywords.h"
#include "mbstring.h"
#include "memory_handle.h"
#include "open_tables.h"
#include "paths.h"
#include "res_string.h"
#include "symbols.h"
#include "token.h"
#include "vfile.h"

namespace cv {

namespace {

enum ImportKind : int {
  kImportNone = 0, kImportText = 4, kImportDbase = 18, kImportInterchange = 22, kImportRvx = 23,
  kImportLxi = 24, kImportImg = 25, kImportDxf = 26, kImportPic = 27, kImportGml = 81,
  kImportXml = 88, kImportCsv = 85,
};

enum ImportMessage : unsigned {
  kMsgImportNotSupported = 357,
  kMsgImportNotAccessible = 370,
  kMsgImportUnknownFormat = 610,
  kMsgImportFormatExpected = 714,
  kMsgImportEmptyName = 905,
  kMsgImportExists = 1312,
  kMsgImportClause = 1314,
  kMsgImportTableKind = 53004,
};

struct FormatRow {
  unsigned id;
  int kind;
};
const FormatRow kFormats[] = {
    {6141, kImportDxf}, {6142, kImportLxi}, {6143, kImportRvx}, {6144, kImportImg},
    {6146, kImportDbase}, {6147, kImportInterchange}, {6148, kImportPic}, {6614, kImportGml},
    {6617, kImportXml}, {6600, kImportText}, {6528, kImportCsv},
};

int KindOfName(const char *name) {
  for (const FormatRow &r : kFormats)
    if (StringsEqualNoCase(name, LoadResString(r.id))) return r.kind;
  return kImportNone;
}

unsigned NameOfKind(int kind) {
  for (const FormatRow &r : kFormats)
    if (r.kind == kind) return r.id;
  return 6147;
}

int KindOfPath(const char *path) {
  const char *slash = std::strrchr(path, '/');
  const char *dot = std::strrchr(slash ? slash : path, '.');
  if (!dot) return kImportInterchange;
  if (StringsEqualNoCase(dot + 1, "txt")) return kImportText;
  const int kind = KindOfName(dot + 1);
  return kind ? kind : kImportInterchange;
}

bool HasExtension(const char *path) {
  const char *slash = std::strrchr(path, '/');
  return std::strchr(slash ? slash : path, '.') != nullptr;
}

// The clause words of the other importers: given to an interchange import they are refused
// by name, never skipped.
bool IsOtherImportClause() {
  static const unsigned words[] = {kKwWarnings, kKwLayer, kKwCoordsys, kKwTransform, kKwStore,
                                   kKwRead, kKwAutoflip, kKwPreserve, kKwStyle, kKwUsetnameasprefix};
  for (unsigned w : words)
    if (IsKeyword(w)) return true;
  return false;
}

}  // namespace

int RunImportStatement(int) {
  NextToken();  // past "import"
  SetLastOpenedTable(nullptr);
  char *file = nullptr;
  if (!ParseTextHandle(&file)) return 0;
  char source[kMaxPath];
  strcpyn(source, file, sizeof source);
  ffree2(&file);
  if (!*source) {
    PostError(4, kMsgImportEmptyName, nullptr, nullptr);
    return 0;
  }
  int kind = KindOfPath(source);
  if (IsKeyword(kKwType)) {
    NextToken();
    const Token *t = CurrentToken();
    if (!t || !(IsKeyword(kKwAnyString) || IsKeyword(kKwAnyName))) {
      PostError(4, kMsgImportFormatExpected, nullptr, nullptr);
      return 0;
    }
    std::string word = TokenBuffer();
    if (t->tag == kTokenString) {
      char *format = nullptr;
      if (!ParseTextHandle(&format)) return 0;
      word = format;
      ffree2(&format);
    } else {
      NextToken();
    }
    kind = KindOfName(word.c_str());
    if (!kind) {
      PostError(4, kMsgImportUnknownFormat, word.c_str(), nullptr);
      return 0;
    }
  }
  char target[kMaxPath] = "";
  int overwrite = 0;
  while (HasCurrentToken()) {
    if (IsKeyword(kKwInto)) {
      NextToken();
      char *into = nullptr;
      if (!ParseTextHandle(&into)) return 0;
      strcpyn(target, into, sizeof target);
      ffree2(&into);
      if (!*target) {
        PostError(4, kMsgImportEmptyName, nullptr, nullptr);
        return 0;
      }
      if (!HasExtension(target)) {
        const std::size_t n = std::strlen(target);
        strcpyn(target + n, ".TAB", sizeof target - n);
      }
    } else if (IsKeyword(kKwOverwrite)) {
      NextToken();
      overwrite = 1;
    } else if (kind == kImportInterchange && IsOtherImportClause()) {
      char found[64];
      TokenText(CurrentToken(), found, sizeof found);
      PostError(4, kMsgImportClause, found, LoadResString(NameOfKind(kind)));
      return 0;
    } else if (kind == kImportInterchange) {
      return ExpectKeyword(kKwInto);  // says what stands there
    } else {
      break;  // the other importers' clauses: their importer is not built
    }
  }
  // Formats that are tables already, and those whose importer is not built.
  switch (kind) {
    case kImportInterchange:
      break;
    case kImportDbase:
    case kImportText:
    case kImportCsv:
      PostError(4, kMsgImportTableKind, LoadResString(NameOfKind(kind)), nullptr);
      return 0;
    case kImportPic:
      PostError(4, kMsgImportNotSupported, LoadResString(NameOfKind(kind)), nullptr);
      return 0;
    default: {
      char what[64];
      std::snprintf(what, sizeof what, "Import Type %s", LoadResString(NameOfKind(kind)));
      PostError(4, kMsgStatementNotAvailable, what, nullptr);
      return 0;
    }
  }
  char found[kMaxPath];
  if (CheckFileAccess(source, 0) != 0) {
    if (FindPathIgnoringCase(source, found, sizeof found)) {
      strcpyn(source, found, sizeof source);
    } else {
      PostError(4, kMsgImportNotAccessible, source, nullptr);
      return 0;
    }
  }
  if (!*target) {
    strcpyn(target, source, sizeof target);
    ReplaceExtension(target, ".TAB");
  }
  if (!overwrite && (CheckFileAccess(target, 0) == 0 || FindPathIgnoringCase(target, found, sizeof found))) {
    PostError(4, kMsgImportExists, target, nullptr);
    return 0;
  }
  return ImportInterchangeFile(source, target, overwrite, nullptr);
}

int RunReloadStatement(int) {
  NextToken();  // past "reload"
  if (IsKeyword(kKwSymbols)) {
    NextToken();
    if (HasCurrentToken()) {
      ReportSyntaxError(kKwSymbols);
      return 0;
    }
    return LoadVectorSymbols();
  }
  if (!ExpectKeyword(kKwCustom) || !ExpectKeyword(kKwSymbols) || !ExpectKeyword(kKwFrom)) return 0;
  char *folder = nullptr;
  if (!ParseTextHandle(&folder)) return 0;
  std::string path = folder;
  ffree2(&folder);
  if (HasCurrentToken()) {
    ReportSyntaxError(kKwFrom);
    return 0;
  }
  if (path.empty()) {
    PostError(4, kMsgImportEmptyName, nullptr, nullptr);
    return 0;
  }
  return ReloadCustomSymbols(path.c_str());
}

}  // namespace cv
