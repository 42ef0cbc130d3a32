// The Register Table statement: Register Table file Type kind [options] [Into tab-file]
// writes the .TAB of a foreign file so that it can be opened as a table. dBASE,
// delimited-text, shapefiles, worksheets (Type XLS or WKS, Titles, Range), Access tables
// (Type ACCESS Table "name": the .TAB is named after the table, beside the database) and
// translator tables (Type "FME", translator_tables.h) are registered, and images as raster
// or grid tables (raster_tables.h); WMS and the other kinds parse and then say "not
// available yet".
//
// A WFS table: Type "WFS" [Charset c] [CoordSys ...] [Symbol (...)] [LineStyle Pen (...)]
// [RegionStyle Pen (...) Brush (...)] [Editable] (wfs_tables.h).
//
// A shapefile: Type SHAPEFILE [Charset c] CoordSys {Auto | clause} [LineStyle Pen (...)]
// [RegionStyle Pen (...) Brush (...)] [Symbol (...)] [PersistentCache [On | Off]]. The
// .TAB names the ".dbf" (the attributes) and carries the coordinate system, the default
// styles and the cache setting in its metadata. Without a Charset clause the set is the
// one the shapefile's ".cpg" names, else the system's; a Charset clause after CoordSys
// is refused with a message that says where it goes.
#include <string.h>  // explicit_bzero

#include <cstring>
#include <string>
#include <vector>

#include "webservices/wfs/wfs_tables.h"
#include "webservices/wms/wms_tables.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "tables/sources/delimited_source.h"
#include "tables/sources/foreign_registration.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/held_files.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "rasters/raster_tables.h"
#include "tables/edits/row_edit.h"
#include "foundation/message_ids.h"
#include "statements/tables/table_statements_internal.h"
#include "tables/formats/dbase/dbase_file.h"
#include "tables/formats/shapefile/shapefile_tables.h"
#include "tables/definition/table_definition.h"
#include "tables/sources/table_source.h"
#include "language/lexer/token.h"
#include "tables/formats/translator/translator_tables.h"
#include "foundation/vfile.h"

namespace cv {

// An open table whose .TAB or data file is the path.
bool IsOpenAsTable(const char *path) {
  for (int special = 0; special < 2; ++special) {
    for (TableRecord *t = FirstOpenTable(special); t; t = t->next) {
      for (int m = 0; m < t->memberCount; ++m) {
        TableStorage *s = t->members[m];
        if (!s) continue;
        char p[kMaxPath];
        if (s->tabFile && VFileGetPath(s->tabFile, p) >= 0 && StringsEqualNoCase(p, path)) return true;
        if (s->source.file && VFileGetPath(s->source.file, p) >= 0 && StringsEqualNoCase(p, path))
          return true;
      }
    }
  }
  return false;
}

namespace {

bool IsWord(const char *word) {
  const Token *t = CurrentToken();
  if (!t || t->tag != kTokenIdentifier) return false;
  return StringsEqualNoCase(TokenBuffer(), word) != 0;
}

// A source kind after Type, written as a word or as a quoted text ("Raster").
bool IsTypeWord(const char *word) {
  const Token *t = CurrentToken();
  if (!t || (t->tag != kTokenIdentifier && t->tag != kTokenString)) return false;
  return StringsEqualNoCase(TokenBuffer(), word) != 0;
}


// The shapefile part after the Type clause (see above) into the description.
int ParseShapefileOptions(const char *shp, DefinitionDefaults *d) {
  d->styles = *GetCurrentStyles();
  if (!ExpectKeyword(kKwCoordsys)) return 0;
  if (IsKeyword(kKwAuto) || IsWord("auto")) {
    NextToken();
    // A missing or unreadable shapefile is named as such, not blamed on its .prj.
    std::uint8_t kind = 0;
    if (!IsCompileMode() && !OpenShapefileReader(shp, &kind)) return 0;
    if (!IsCompileMode() && !ReadShapefileCoordSys(shp, &d->coordSys)) {
      PostError(4, kMsgShapefileCoordSysUnread, nullptr, nullptr);
      return 0;
    }
  } else {
    std::int16_t projection = 0;
    DblRect bounds{};
    if (!ParseCoordSysClause(&projection, &d->coordSys, &bounds)) return 0;
  }
  d->coordSysSet = 1;
  for (;;) {
    if (IsKeyword(kKwLinestyle)) {
      NextToken();
      if (!ParsePenClause(&d->styles.linePen)) return 0;
      d->styleFlags |= 4;
    } else if (IsKeyword(kKwRegionstyle)) {
      NextToken();
      if (!ParsePenClause(&d->styles.borderPen)) return 0;
      if (!ParseBrushClause(&d->styles.brush)) return 0;
      d->styleFlags |= 3;
    } else if (IsKeyword(kKwSymbol)) {
      if (!ParseSymbolClause(&d->styles.symbol)) return 0;
      d->styleFlags |= 8;
    } else if (IsKeyword(kKwPersistentcache)) {
      NextToken();
      d->persistentCache = static_cast<std::uint8_t>(ParseOnOff(1));
    } else if (IsKeyword(kKwCharset)) {
      // The character set belongs to the type: it is named before the coordinate system.
      PostError(4, kMsgShapefileCharsetOrder, nullptr, nullptr);
      return 0;
    } else {
      return 1;
    }
  }
}

// Register Table name Type ODBC [its clauses] [Into path]: a live server table, through the
// server layer (the rest of the Type clause is its own).
int RegisterServerTable(const char *serverTable) {
  const RemoteSaverHooks &h = GetRemoteSaverHooks();
  if (!h.parseServerRegistration || !h.writeServerRegistration || !h.freeServerRegistration) {
    PostError(4, kMsgStatementNotAvailable, "Register Table Type ODBC", nullptr);
    return 0;
  }
  void *request = nullptr;
  int ok = h.parseServerRegistration(&request);
  char tab[kMaxPath];
  SetKindExtension(tab, serverTable, kKindTable);
  if (ok && IsKeyword(kKwInto)) {
    NextToken();
    char *into = nullptr;
    ok = ParseTextHandle(&into);
    if (ok) {
      strcpyn(tab, into, sizeof tab);
      ffree2(&into);
      const char *slash = std::strrchr(tab, '/');
      if (!std::strrchr(slash ? slash : tab, '.')) SetKindExtension(tab, tab, kKindTable);
    }
  }
  if (ok && !IsCompileMode()) {
    if (IsOpenAsTable(tab)) {
      PostError(4, kMsgFileOpenAsTable, tab, nullptr);
      ok = 0;
    } else if (RefuseReadOnlyFile(tab)) {
      ok = 0;
    } else {
      ok = h.writeServerRegistration(request, serverTable, tab);
    }
  }
  h.freeServerRegistration(request);
  return ok;
}

// The .TAB path of Into (".TAB" added when it has no extension), else the source's. An
// image's own extension is whatever its format uses (x.asc, x.jp2): with anyExtension it
// is replaced even when it is not one of the table kinds' extensions.
int ReadIntoClause(const char *data, char tab[kMaxPath], bool anyExtension = false) {
  if (!IsKeyword(kKwInto)) {
    if (anyExtension) {
      char base[kMaxPath];
      MakePathWithoutExtension(data, base);
      SetKindExtension(tab, base, kKindTable);
    } else {
      SetKindExtension(tab, data, kKindTable);
    }
    return 1;
  }
  NextToken();
  char *into = nullptr;
  if (!ParseTextHandle(&into)) return 0;
  strcpyn(tab, into, kMaxPath);
  ffree2(&into);
  const char *slash = std::strrchr(tab, '/');
  if (!std::strrchr(slash ? slash : tab, '.')) SetKindExtension(tab, tab, kKindTable);
  return 1;
}

// Register Table image Type "RASTER" | "GRID" [ControlPoints (x, y) (a, b) [, ...]]
// [CoordSys ...] [Interactive] [Into tab]: the image's control points (map position,
// pixel) and coordinate system, else the image's own georeference.
int RegisterRasterTable(const char *data, int mode) {
  NextToken();  // past the kind
  std::vector<ControlPoint> points;
  if (IsKeyword(kKwControlpoints)) {
    NextToken();
    for (;;) {
      ControlPoint p;
      if (!ParsePointClause(&p.mapX, &p.mapY) || !ParseIntPairClause(&p.pixelX, &p.pixelY)) return 0;
      p.displayX = p.mapX;
      p.displayY = p.mapY;
      points.push_back(p);
      if (!IsKeyword(kKwComma)) break;
      NextToken();
    }
  }
  CoordSys cs{};
  bool csGiven = false;
  if (IsKeyword(kKwCoordsys)) {
    NextToken();
    std::int16_t projection = 0;
    DblRect bounds{};
    if (!ParseCoordSysClause(&projection, &cs, &bounds)) return 0;
    csGiven = true;
  }
  int interactive = 0;
  if (IsKeyword(kKwInteractive)) {
    NextToken();
    interactive = 1;
  }
  char tab[kMaxPath];
  if (!ReadIntoClause(data, tab, true)) return 0;
  if (IsCompileMode()) return 1;
  const bool dataOpen = IsOpenAsTable(data);
  if (dataOpen || IsOpenAsTable(tab)) {
    PostError(4, kMsgFileOpenAsTable, dataOpen ? data : tab, nullptr);
    return 0;
  }
  if (mode == kRasterWms && CheckFileAccess(data, 0) == 0) {
    // The description is read as opening the table reads it: one it cannot use (not XML,
    // no layer, no SRS) gets no definition that would then refuse to open.
    const WmsTableHooks &wms = GetWmsTableHooks();
    WmsRuntime *checked = nullptr;
    const int usable = wms.connect(data, &checked);
    wms.close(&checked);
    if (!usable) return 0;
  }
  return WriteRasterTableFile(data, tab, mode, interactive, csGiven ? &cs : nullptr, points.data(),
                              static_cast<int>(points.size()));
}

}  // namespace

int RunRegisterStatement(int) {
  NextToken();  // past "register"
  if (!ExpectKeyword(kKwTable)) return 0;
  char *file = nullptr;
  if (!ParseTextHandle(&file)) return 0;
  char data[kMaxPath];
  strcpyn(data, file, sizeof data);
  ffree2(&file);
  if (!ExpectKeyword(kKwType)) return 0;
  if (IsTypeWord("grid") || IsTypeWord("raster")) return RegisterRasterTable(data, IsTypeWord("grid") ? kRasterGrid : kRasterImage);
  if (IsTypeWord("wms")) return RegisterRasterTable(data, kRasterWms);
  TableTypeRecord type{};
  // An Access database's password is used for the registration only, then wiped.
  struct WipePassword {
    TableTypeRecord *type;
    ~WipePassword() { explicit_bzero(type->options.password, sizeof type->options.password); }
  } wipe{&type};
  int wfs = 0, second = 0;
  if (!ParseTableTypeClause(&type, 0, &wfs, &second)) return 0;
  // A WFS table's system and default styles, then whether it is editable (its feature ids
  // kept for saves).
  WfsRefreshClauses wfsDefaults;
  if (second && !ParseWfsTableDefaults(&wfsDefaults)) return 0;
  bool editable = false;
  if (second && IsKeyword(kKwEditable)) {
    NextToken();
    editable = true;
  }
  if (type.kind == kSourceKindFme) return RunRegisterTranslatorTable(data);
  if (type.kind == kSourceKindRemote) return RegisterServerTable(data);
  const bool shapefile = type.kind == kSourceKindDbase && type.options.alternateFormat;
  DefinitionDefaults description{};
  if (shapefile) {
    // The attributes are the ".dbf" beside the shapefile.
    char shp[kMaxPath];
    strcpyn(shp, data, sizeof shp);
    SetKindExtension(shp, shp, kKindShape);
    if (!ParseShapefileOptions(shp, &description)) return 0;
    // Without a Charset clause the attributes are in the set the shapefile's .cpg names.
    if (!type.options.charsetGiven && !IsCompileMode()) {
      const int charset = ReadShapefileCharset(shp);
      if (charset >= 0) {
        type.options.charset = static_cast<std::int16_t>(charset);
        type.options.neutralCharset = 0;
      }
    }
    std::uint8_t kind = 0;
    if (!IsCompileMode() && !OpenShapefileReader(shp, &kind)) return 0;
    ReplaceExtension(data, ".dbf");
    char found[kMaxPath];
    if (CheckFileAccess(data, 0) != 0 && FindPathIgnoringCase(data, found, sizeof found))
      strcpyn(data, found, sizeof data);
  } else if ((type.kind == kSourceKindDelimited || type.kind == kSourceKindCsv) && !type.options.charsetGiven &&
             !IsCompileMode() && DelimitedFileHasUnicodeMark(data)) {
    // A text file that begins with the UTF-8 mark says its set: without a Charset clause
    // it is read in it (and the mark is no part of its first column's name). A UTF-16
    // file's lines come as UTF-8 too.
    type.options.charset = static_cast<std::int16_t>(kCharsetUtf8);
    type.options.neutralCharset = 0;
  } else if (type.kind == kSourceKindDbase && !type.options.charsetGiven && !IsCompileMode()) {
    // Without a Charset clause a dBASE file's texts are in the set its .cpg names, or else
    // the code page its language driver byte names, as other readers of the file take
    // them; a file that says neither is in the system's set.
    int charset = ReadShapefileCharset(data);
    if (charset < 0) {
      const int codePage = ReadDbfFileCodePage(data);
      if (codePage > 0) charset = CharsetFromCodePageName(std::to_string(codePage).c_str());
    }
    if (charset >= 0) {
      type.options.charset = static_cast<std::int16_t>(charset);
      type.options.neutralCharset = 0;
    }
  }
  char tab[kMaxPath];
  std::string given;  // the Into name as typed
  if (IsKeyword(kKwInto)) {
    NextToken();
    char *into = nullptr;
    if (!ParseTextHandle(&into)) return 0;
    strcpyn(tab, into, sizeof tab);
    given = into ? into : "";
    ffree2(&into);
    const char *slash = std::strrchr(tab, '/');
    const char *dot = std::strrchr(slash ? slash : tab, '.');
    if (!dot) SetKindExtension(tab, tab, kKindTable);
  } else if (type.kind == kSourceKindAccess) {
    // An Access table's .TAB is named after the table, beside the database.
    strcpyn(tab, data, sizeof tab);
    char *slash = std::strrchr(tab, '/');
    char *name = slash ? slash + 1 : tab;
    strcpyn(name, type.options.tableName, sizeof tab - static_cast<std::size_t>(name - tab));
    // The table's name comes from the database: it names a file here, never a folder.
    for (char *c = name; *c; ++c)
      if (*c == '/' || *c == '\\' || *c == ':' || (c == name && *c == '.')) *c = '_';
    if (!*name) strcpyn(name, "_", 2);
    SetKindExtension(tab, tab, kKindTable);
  } else {
    SetKindExtension(tab, data, kKindTable);
  }
  if (IsCompileMode()) return 1;
  if (!given.empty() && !CheckFileNameForWriting(given.c_str())) return 0;
  if (!CheckFileNameForWriting(tab)) return 0;
  // An Access database stays open under its other tables while one is registered.
  const bool dataOpen = type.kind != kSourceKindAccess && IsOpenAsTable(data);
  if (dataOpen || IsOpenAsTable(tab)) {
    PostError(4, kMsgFileOpenAsTable, dataOpen ? data : tab, nullptr);
    return 0;
  }
  // A .TAB the user marked read-only is kept as it is, as a copy of a table to it would
  // be: the new one would go in beside it and take its name, which only the folder forbids.
  if (RefuseReadOnlyFile(tab)) return 0;
  if (second) return RegisterWfsTable(data, tab, editable, &wfsDefaults);
  if (shapefile) {
    TabWriteOptions write{1, &description};
    return WriteRegistrationTabFile(tab, data, type.kind, &type.options, 0, &write);
  }
  return WriteRegistrationTabFile(tab, data, type.kind, &type.options);
}

}  // namespace cv
