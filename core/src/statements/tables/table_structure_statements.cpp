// Create Table, Create Map, Drop Table, Drop Map, Rename Table and Pack Table: each parses
// its clauses, checks what the statement can check by itself and hands the work to the
// table-structure engine (table_structure.h).
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/file_name_for_writing.h"
#include "foundation/message_ids.h"
#include "tables/formats/access/access_tables.h"
#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "tables/formats/dbase/dbase_source.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "language/programs/programs.h"
#include "foundation/res_string.h"
#include "statements/tables/table_statements_internal.h"
#include "tables/definition/table_definition.h"
#include "tables/sources/table_source.h"
#include "tables/structure/table_structure.h"
#include "queries/temporary_columns.h"
#include "tables/table_versions.h"
#include "language/lexer/token.h"
#include "foundation/value.h"
#include "foundation/vfile.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

bool HasExtension(const char *path) {
  const char *slash = std::strrchr(path, '/');
  const char *back = std::strrchr(path, '\\');
  const char *name = slash && (!back || slash > back) ? slash + 1 : back ? back + 1 : path;
  return std::strchr(name, '.') != nullptr;
}

// Tables are written with lower-case extensions, as the tables users bring have them.
void AppendTabExtension(char *path, std::size_t size) {
  std::size_t n = std::strlen(path);
  if (n + 4 < size) std::memcpy(path + n, ".tab", 5);
}

// A column type's display name for messages.
const char *ColumnTypeName(unsigned type) {
  char text[64];
  FormatColumnTypeText(type, 0, 0, text, sizeof text);
  static char kept[64];
  strcpyn(kept, text, sizeof kept);
  char *paren = std::strchr(kept, '(');
  if (paren) {
    *paren = 0;
    for (std::size_t n = std::strlen(kept); n > 0 && kept[n - 1] == ' ';) kept[--n] = 0;
  }
  return kept;
}

struct ColumnList {
  FieldDef columns[kMaxTableColumns];
  int count = 0;
};

// "(" name type ["," name type]... ")"
int ParseColumnList(ColumnList *list) {
  if (!ExpectKeyword(kKwOpenParen)) return 0;
  for (;;) {
    char name[kTableNameSize];
    if (!ParseNewTableName(name)) return 0;
    // In compile mode a name the run computes (empty then) is the run's to check.
    if (!(IsCompileMode() && !*name) && !CheckNewColumnName(name)) return 0;
    for (int i = 0; *name && i < list->count; ++i)
      if (StringsEqualNoCase(list->columns[i].name, name)) {
        PostError(4, kMsgColumnNamedTwice, name, nullptr);
        return 0;
      }
    if (list->count >= kMaxTableColumns) {
      char limit[16];
      std::snprintf(limit, sizeof limit, "%d", kMaxTableColumns);
      PostError(4, kMsgTooManyTableColumns, limit, nullptr);
      return 0;
    }
    std::uint8_t type = 0;
    std::int16_t width = 0, decimals = 0;
    if (!ParseColumnType(&type, &width, &decimals, true)) {
      if (!GetLastErrorCode()) ReportSyntaxError(kKwInteger);
      return 0;
    }
    FieldDef &f = list->columns[list->count++];
    std::memset(&f, 0, sizeof f);
    strcpyn(f.name, name, sizeof f.name);
    f.type = type;
    f.width = width;
    f.decimals = decimals;
    if (IsKeyword(kKwComma)) {
      NextToken();
      continue;
    }
    return ExpectKeyword(kKwCloseParen);
  }
}

// The columns of an open model table (Create Table ... Using).
int TakeModelColumns(const char *model, ColumnList *list) {
  TableRecord *t = FindTable(model);
  if (!t) {
    PostTableNotOpen(kMsgTableNotOpen, model);
    return 0;
  }
  if (t->storageClass != kClassBase || !t->ownsMembers || t->memberCount < 1 || !t->members[0]) {
    PostError(4, kMsgModelNotBase, model, nullptr);
    return 0;
  }
  TableStorage *s = t->members[0];
  if (!s->fields || s->fieldCount <= 0 || s->fieldCount > kMaxTableColumns) {
    PostError(4, kMsgModelColumnsUnusable, model, nullptr);
    return 0;
  }
  for (int i = 0; i < s->fieldCount; ++i) {
    FieldDef &f = list->columns[i];
    std::memset(&f, 0, sizeof f);
    strcpyn(f.name, s->fields[i].name, sizeof f.name);
    f.type = s->fields[i].type;
    f.width = s->fields[i].width;
    f.decimals = s->fields[i].decimals;
  }
  list->count = s->fieldCount;
  return 1;
}

// Nothing but the next statement may follow Create Map's clauses.
int EndOfCreateMap() {
  if (HasCurrentToken() && !IsStatementStartToken(CurrentToken())) {
    ReportSyntaxError(kKwCoordsys);
    return 0;
  }
  return 1;
}

}  // namespace

int RunCreateTableStatement(int) {
  NextToken();  // past "table"
  const bool check = IsCompileMode();
  if (!check) SetLastOpenedTable(nullptr);
  char name[kTableNameSize];
  if (!ParseNewTableName(name)) return 0;
  ColumnList *list = nullptr;
  if (!falloc2(sizeof(ColumnList), &list, nullptr)) return 0;
  int ok = 1;
  if (IsKeyword(kKwUsing)) {
    NextToken();
    char model[kTableNameSize];
    ok = ParseTableName(model) && (check || TakeModelColumns(model, list));
  } else {
    ok = ParseColumnList(list);
  }
  char *file = nullptr;
  char *description = nullptr;
  TableTypeRecord type{};
  type.kind = kSourceKindNative;
  InitSourceOpenOptions(kSourceKindNative, &type.options);
  std::int32_t version = -1;
  int hide = 0;
  while (ok && HasCurrentToken()) {
    if (IsKeyword(kKwFile)) {
      NextToken();
      ffree2(&file);
      ok = ParseFileNameClause(&file);
    } else if (IsKeyword(kKwType)) {
      NextToken();
      int linked = 0, wfs = 0;
      ok = ParseTableTypeClause(&type, 0, &linked, &wfs);
      if (ok && type.kind != kSourceKindNative && type.kind != kSourceKindDbase) {
        // Access databases are read here, never written (no Jet writer on this system).
        if (type.kind == kSourceKindAccess) PostError(4, kMsgAccessNotWritten, nullptr, nullptr);
        else PostError(4, kMsgSourceKindNotAvailable, SourceKindName(type.kind), nullptr);
        ok = 0;
      }
    } else if (IsKeyword(kKwDescription)) {
      NextToken();
      ffree2(&description);
      ok = ParseTextHandle(&description);
    } else if (IsKeyword(kKwVersion)) {
      NextToken();
      ok = ParseLongClause(&version);
    } else if (IsKeyword(kKwHide)) {
      NextToken();
      hide = 1;
    } else if (IsStatementStartToken(CurrentToken())) {
      break;  // the next statement of the text
    } else {
      ReportSyntaxError(kKwFile);
      ok = 0;
    }
  }
  if (check) {
    ffree2(&file);
    ffree2(&description);
    ffree2(&list);
    return ok;
  }
  TableStorage *s = nullptr;
  char path[kMaxPath] = "";
  if (ok && list->count == 0) {
    PostError(4, kMsgTableHasNoColumns, name, nullptr);
    ok = 0;
  }
  if (ok) {
    unsigned needType = 0;
    int needed = RequiredTableVersion(list->columns, list->count, &needType);
    if (version >= 0 && needed > version) {
      char number[24];
      std::snprintf(number, sizeof number, "%ld", static_cast<long>(version));
      PostError(4, kMsgVersionTooLow, ColumnTypeName(needType), number);
      ok = 0;
    }
    if (version < 0) version = needed > 300 ? needed : 300;
  }
  if (ok && IsTableNameInUse(name, 1)) ok = 0;
  if (ok) {
    if (file) {
      strcpyn(path, file, sizeof path);
      if (!HasExtension(path)) AppendTabExtension(path, sizeof path);
      ok = CheckFileNameForWriting(file) && CheckFileNameForWriting(path);
    } else if (GetCurrentDirectorySlash(path)) {
      std::size_t n = std::strlen(path);
      strcpyn(path + n, name, sizeof path - n);
      AppendTabExtension(path, sizeof path);
    } else {
      // No working folder to put it in: never the root instead.
      char number[16];
      std::snprintf(number, sizeof number, "%d", kMaxPathLength + 1);
      PostError(4, kMsgFileNameTooLong, number, nullptr);
      ok = 0;
    }
    char other[kTableNameSize];
    if (ok && !file && !CheckFileNameForWriting(path)) ok = 0;
    if (ok && (FindVFileByPath(path, kKindTable) || FindJoinTableOfFile(path, other))) {
      char base[kMaxPath];
      TableNameFromPath(path, base);
      PostError(4, kMsgTableNameInUse, base, nullptr);
      ok = 0;
    }
    // A folder that cannot be written (or is not there) takes no table: one made there
    // anyway would refuse its first row as a change of a table that cannot be changed.
    if (ok) {
      std::string folder = path;
      const std::size_t slash = folder.find_last_of('/');
      folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : folder.substr(0, slash);
      if (!IsWritableByMode(folder.c_str())) {
        PostError(4, kMsgTableFolderNotWritable, folder.c_str(), nullptr);
        ok = 0;
      }
    }
  }
  if (ok) {
    s = NewTableStorage();
    ok = s != nullptr;
  }
  if (ok) {
    strcpyn(s->name, name, sizeof s->name);
    s->description = description;
    description = nullptr;
    s->source.kind = type.kind;
    s->source.options = type.options;
    if (type.kind == kSourceKindAccess) version = 410;
    s->tableVersion = s->readEntireVersion = s->editVersion = version;
    if (!falloc2(sizeof(FieldDef) * list->count, &s->fields, nullptr)) {
      ok = 0;
    } else {
      std::memcpy(s->fields, list->columns, sizeof(FieldDef) * list->count);
      s->fieldCount = list->count;
      s->tabFile = NewVFileHandle(path, kKindTable);
      if (!s->tabFile) {
        PostError(4, kMsgFileAlreadyOpen, path, nullptr);
        ok = 0;
      }
    }
    if (ok) {
      ok = RecreateTableEmpty(s, hide);
      s = nullptr;
    }
  }
  if (s) FreeTableStorage(s);
  ffree2(&file);
  ffree2(&description);
  ffree2(&list);
  return ok;
}

int RunCreateMapStatement(int) {
  NextToken();  // past "map"
  if (!ExpectKeyword(kKwFor)) return 0;
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  CoordSys cs{};
  SetDefaultLongLat(&cs);
  if (IsKeyword(kKwUsing)) {
    NextToken();
    char other[kTableNameSize];
    if (!ParseTableName(other)) return 0;
    if (IsCompileMode()) return EndOfCreateMap();
    TableRecord *t = FindTable(other);
    if (!t) {
      PostTableNotOpen(kMsgTableNotOpen, other);
      return 0;
    }
    TableStorage *objects = GetTableSourceRecord(t);
    if (!objects || !HasObjectStore(&objects->objects)) {
      PostError(4, kMsgNoObjectsForCoordSys, other, nullptr);
      return 0;
    }
    if (!GetTableCoordSys(t, &cs)) return 0;
  } else if (IsKeyword(kKwCoordsys)) {
    NextToken();
    std::int16_t projection = 0;
    DblRect bounds{};
    if (!ParseCoordSysClause(&projection, &cs, &bounds)) return 0;
  }
  if (!EndOfCreateMap()) return 0;
  if (IsCompileMode()) return 1;
  return CreateMapForTable(name, &cs);
}

int RunDropTableOrMap(int map) {
  NextToken();  // past "table" or "map"
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  if (IsCompileMode()) return 1;
  // A query scanning the table's rows (a program's function in its condition dropping the
  // table it is called for) keeps it and its files.
  if (TableRecord *t = FindTable(name); t && IsTableInUse(t)) {
    PostError(4, kMsgTableStillInUse, t->name, nullptr);
    return 0;
  }
  return map ? DropMap(name) : DropTable(name);
}

int RunRenameStatement(int) {
  NextToken();  // past "rename"
  if (IsKeyword(kKwFile)) return RunRenameFileStatement(0);
  if (!ExpectKeyword(kKwTable)) return 0;
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  if (!ExpectKeyword(kKwAs)) return 0;
  char *file = nullptr;
  if (!ParseFileNameClause(&file)) return 0;
  char path[kMaxPath];
  strcpyn(path, file, sizeof path);
  ffree2(&file);
  if (!HasExtension(path)) AppendTabExtension(path, sizeof path);
  if (IsCompileMode()) return 1;
  if (RefuseTemporaryColumns(name)) return 0;
  TableRecord *table = FindTable(name);
  if (!RenameTable(name, path, nullptr)) return 0;
  // The windows showing the table keep it: they take its new name into their titles.
  if (table) NotifyTableRenamed(table);
  return 1;
}

int RunPackStatement(int) {
  NextToken();  // past "pack"
  if (!ExpectKeyword(kKwTable)) return 0;
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  int parts = 0;
  while (HasCurrentToken()) {
    if (IsKeyword(kKwGraphic)) {
      parts |= kPackGraphic;
    } else if (IsKeyword(kKwData)) {
      parts |= kPackData;
    } else if (IsStatementStartToken(CurrentToken())) {
      break;  // the next statement of the text
    } else if (!IsKeyword(kKwInteractive)) {
      ReportSyntaxError(kKwData);
      return 0;
    }
    NextToken();
  }
  if (!parts) {
    ReportSyntaxError(kKwData);
    return 0;
  }
  if (IsCompileMode()) return 1;
  if (RefuseTemporaryColumns(name)) return 0;
  // Packing rewrites the rows a query scanning the table (a program's function in its
  // condition packing the table it is called for) still reads.
  if (TableRecord *t = FindTable(name); t && IsTableInUse(t)) {
    PostError(4, kMsgTableStillInUse, t->name, nullptr);
    return 0;
  }
  return PackTable(name, parts);
}

}  // namespace cv
