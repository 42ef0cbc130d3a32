// The Import statement: Import file [Type format] [Into table] [Overwrite] makes native
// tables from a foreign file. Without Type the format comes from the file's extension (an
// unknown extension, or none, is the interchange pair). The interchange pair is imported
// here; DXF with its own clauses (dxf_clauses.h) by the DXF importer; GML and XML
// (Layer "name") by the GML importer; RVX, LXI and IMG by the older drawing formats'
// importer; PIC is refused; formats
// that are tables already (dBASE, delimited text) are refused with a pointer to Register
// Table.
//
// Reload Symbols reads the vector symbol file again; Reload Custom Symbols From folder
// reads the custom bitmap symbols of the folder.
#include <cstdio>
#include <cstring>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "render/custom_symbols.h"
#include "statements/interchange/dxf_clauses.h"
#include "interchange/drawing_imports.h"
#include "interchange/dxf/dxf_import.h"
#include "statements/interchange/file_formats.h"
#include "interchange/gml_import.h"
#include "foundation/error_stack.h"
#include "interchange/interchange_import.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "render/symbols.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The clause words of the other importers: given to an interchange import they are refused
// by name, never skipped.
bool IsOtherImportClause() {
  static const unsigned words[] = {kKwWarnings, kKwLayer, kKwCoordsys, kKwTransform, kKwStore,
                                   kKwRead, kKwAutoflip, kKwPreserve, kKwStyle, kKwUsetnameasprefix};
  for (unsigned w : words)
    if (IsKeyword(w)) return true;
  return false;
}

// Layer "name" of a GML or XML import.
int ParseGmlClause(GmlImportOptions *o) {
  NextToken();  // past "layer"
  char *name = nullptr;
  if (!ParseTextHandle(&name)) return 0;
  o->layer = name ? name : "";
  ffree2(&name);
  return 1;
}

// Style Auto [On | Off] of a GML import: On (the default) gives every object the current
// styles, Off the styles the features carry.
int ParseGmlStyleClause(GmlImportOptions *o) {
  NextToken();  // past "style"
  if (!ExpectKeyword(kKwAuto)) return 0;
  o->styleAuto = true;
  if (IsKeyword(kKwOn)) {
    NextToken();
  } else if (IsKeyword(kKwOff)) {
    NextToken();
    o->styleAuto = false;
  }
  return 1;
}

}  // namespace

int RunImportStatement(int) {
  NextToken();  // past "import"
  // In compile mode a format the run computes is not known (kFormatNone): every clause of
  // any format is read then.
  const bool check = IsCompileMode();
  if (!check) SetLastOpenedTable(nullptr);
  char source[kMaxPath];
  if (!ParseFileNameClause(source, sizeof source)) return 0;
  int kind = check && !*source ? kFormatNone : FormatOfPath(source);
  if (IsKeyword(kKwType)) {
    NextToken();
    if (!ParseFormatWord(&kind)) return 0;
  }
  char target[kMaxPath] = "";
  int overwrite = 0;
  char into[kMaxPath] = "";  // the Into name as typed
  DxfImportOptions dxf;
  GmlImportOptions gml;
  while (HasCurrentToken()) {
    if (IsKeyword(kKwInto)) {
      NextToken();
      if (!ParseFileNameClause(target, sizeof target)) return 0;
      strcpyn(into, target, sizeof into);
      if (*target && !PathHasExtension(target)) {
        const std::size_t n = std::strlen(target);
        strcpyn(target + n, ".TAB", sizeof target - n);
      }
    } else if (IsKeyword(kKwOverwrite)) {
      NextToken();
      overwrite = 1;
    } else if ((kind == kFormatGml || kind == kFormatXml) && IsKeyword(kKwLayer)) {
      if (!ParseGmlClause(&gml)) return 0;
    } else if (kind == kFormatGml && IsKeyword(kKwStyle)) {
      if (!ParseGmlStyleClause(&gml)) return 0;
    } else if ((kind == kFormatDxf || kind == kFormatNone) && IsDxfImportClause()) {
      if (!ParseDxfImportClause(&dxf)) return 0;
    } else if (IsStatementStartToken(CurrentToken())) {
      break;  // the next statement of the text
    } else if (kind == kFormatDxf) {
      return ExpectKeyword(kKwInto);  // says what stands there
    } else if (kind == kFormatInterchange && IsOtherImportClause()) {
      char found[64];
      TokenText(CurrentToken(), found, sizeof found);
      PostError(4, kMsgImportClause, found, FormatWord(kind));
      return 0;
    } else if (kind == kFormatInterchange) {
      return ExpectKeyword(kKwInto);  // says what stands there
    } else {
      break;  // the other importers' clauses: their importer is not built
    }
  }
  // Formats that are tables already, and those whose importer is not built.
  switch (kind) {
    case kFormatNone:
    case kFormatInterchange:
    case kFormatDxf:
    case kFormatGml:
    case kFormatXml:
    case kFormatRvx:
    case kFormatLxi:
    case kFormatImg:
      break;
    case kFormatDbase:
    case kFormatText:
    case kFormatCsv:
      PostError(4, kMsgImportTableKind, FormatWord(kind), nullptr);
      return 0;
    case kFormatPic:
      PostError(4, kMsgImportNotSupported, FormatWord(kind), nullptr);
      return 0;
    default: {
      char what[64];
      std::snprintf(what, sizeof what, "Import Type %s", FormatWord(kind));
      PostError(4, kMsgStatementNotAvailable, what, nullptr);
      return 0;
    }
  }
  if (check) return 1;
  if (*into && !CheckFileNameForWriting(into)) return 0;
  char found[kMaxPath];
  if (CheckFileAccess(source, 0) != 0) {
    if (FindPathIgnoringCase(source, found, sizeof found)) {
      strcpyn(source, found, sizeof source);
    } else {
      PostError(4, kMsgFileNotFound, source, nullptr);
      return 0;
    }
  }
  const bool intoGiven = *target != '\0';
  if (!*target) {
    strcpyn(target, source, sizeof target);
    ReplaceExtension(target, ".TAB");
  }
  if (!CheckFileNameForWriting(target)) return 0;
  if (kind == kFormatDxf) {
    // The DXF importer checks its targets itself (one per layer with Layer clauses).
    dxf.target = intoGiven ? target : "";
    dxf.overwrite = overwrite != 0;
    return ImportDxfFile(source, dxf);
  }
  if (!overwrite && (CheckFileAccess(target, 0) == 0 || FindPathIgnoringCase(target, found, sizeof found))) {
    PostError(4, kMsgFileExistsNoOverwrite, target, nullptr);
    return 0;
  }
  if (kind == kFormatXml) gml.styleAuto = false;  // a schema's features carry no styles of ours
  if (kind == kFormatGml || kind == kFormatXml) return ImportGmlFile(source, target, kind, gml);
  if (kind == kFormatRvx) return ImportFileType23(source, target);
  if (kind == kFormatLxi) return ImportFileType24(source, target);
  if (kind == kFormatImg) return ImportFileType25(source, target);
  return ImportInterchangeFile(source, target, overwrite, nullptr);
}

int RunReloadStatement(int) {
  NextToken();  // past "reload"
  if (IsKeyword(kKwSymbols)) {
    NextToken();
    if (HasCurrentToken() && !IsStatementStartToken(CurrentToken())) {
      ReportSyntaxError(kKwSymbols);
      return 0;
    }
    if (IsCompileMode()) return 1;
    return LoadVectorSymbols();
  }
  if (!ExpectKeyword(kKwCustom) || !ExpectKeyword(kKwSymbols) || !ExpectKeyword(kKwFrom)) return 0;
  char *folder = nullptr;
  if (!ParseTextHandle(&folder)) return 0;
  std::string path = folder;
  ffree2(&folder);
  if (HasCurrentToken() && !IsStatementStartToken(CurrentToken())) {
    ReportSyntaxError(kKwFrom);
    return 0;
  }
  if (IsCompileMode()) return 1;
  if (path.empty()) {
    PostError(4, kMsgEmptyFileName, nullptr, nullptr);
    return 0;
  }
  return ReloadCustomSymbols(path.c_str());
}

}  // namespace cv
