// The statements that change rows and their edits: Insert, Update and Delete, Commit
// Table and Rollback Table, Set Table, Set Target and Set AutoPost. The handlers parse and
// check; the row work is the table engine's (row_edit.h).
#include <cstdio>
#include <cstring>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "queries/queries.h"
#include "tables/edits/row_edit.h"
#include "language/statements/statement_files.h"
#include "tables/definition/table_definition.h"
#include "tables/table_hooks.h"
#include "tables/metadata/table_metadata.h"
#include "foundation/message_ids.h"
#include "statements/tables/table_statements_internal.h"
#include "tables/bound_expression.h"
#include "tables/sources/table_source.h"
#include "tables/structure/table_structure.h"
#include "queries/temporary_columns.h"
#include "rasters/raster_tables.h"
#include "tables/table_versions.h"
#include "language/lexer/token.h"
#include "windows/redistrict/redistricter.h"
#include "foundation/vfile.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr const char *kSeamlessKey = "\\IsSeamless";

// Compiled expressions owned by the statement until it ends.
struct Assignments {
  std::vector<ColumnAssignment> list;
  std::vector<MemHandle> codes;
  ~Assignments() {
    for (MemHandle &h : codes)
      if (h) ffree2(&h);
  }
  int Add(int column, MemHandle code) {
    codes.push_back(code);
    ColumnAssignment a{};
    a.column = column;
    a.kind = kAssignExpression;
    a.code = static_cast<const ExpressionCode *>(code);
    list.push_back(a);
    return 1;
  }
};

int IsJoinTable(const TableRecord *t) {
  return t->storageClass == kClassJoin || t->sourceTableCount >= 2;
}

TableRecord *FindNamedTable(const char *name, int withPrivate) {
  TableRecord *t = nullptr;
  if (withPrivate) FindTableEntry(name, nullptr, &t, 1);
  else t = FindTable(name);
  if (!t) PostTableNotOpen(kMsgTableNotOpen, name);
  return t;
}

// "Where RowID = n" of a change of `table`: 1 with *row (0 names row -1), 0 on error;
// *given 0 without Where.
int ParseWhereRowId(const char *table, int withPrivate, std::int32_t *row, int *given) {
  *row = 0;
  *given = 0;
  if (!IsKeyword(kKwWhere)) return 1;
  NextToken();
  char word[kTableNameSize] = "";
  if (HasCurrentToken()) TokenText(CurrentToken(), word, sizeof word);
  if (CompareNoCase(word, "RowID") != 0) {
    // Run, the statement would first find its table not open: when the check knows so
    // already (nothing of the text runs before this statement), that is said instead.
    if (IsFirstCheckedStatement() && !FindNamedTable(table, withPrivate)) return 0;
    PostError(4, kMsgWhereNotRowId, word, nullptr);
    return 0;
  }
  NextToken();
  if (!ExpectKeyword(kKwEqualSign)) return 0;
  if (!ParseLongClause(row)) return 0;
  if (*row == 0) *row = -1;
  *given = 1;
  return 1;
}

// A column of the table that an Insert or Update may write. Through a query or view
// (`throughQuery`) a column that is a plain column of one of its base tables may be written
// too: *storage and *field then name that base table's storage and field.
int CheckWritableColumn(TableRecord *t, int index, const char *name, int throughQuery = 0,
                        TableStorage **storage = nullptr, int *field = nullptr) {
  if (storage) *storage = nullptr;
  if (field) *field = index;
  if (index == kColumnRowId) {
    PostError(4, kMsgColumnNotWritable, name, nullptr);
    return 0;
  }
  if (index == kColumnObject) return 1;
  if (index < 0 || index >= t->columnCount) return 0;
  void *ref = nullptr;
  std::uint8_t col = 0;
  if ((t->storageClass != kClassBase && !throughQuery) || !t->columns[index].code ||
      !GetSingleColumnRef(static_cast<const ExpressionCode *>(t->columns[index].code), &ref, &col)) {
    PostError(4, kMsgColumnNotWritable, name, nullptr);
    return 0;
  }
  if (throughQuery && t->storageClass != kClassBase) {
    auto *s = static_cast<TableStorage *>(ref);
    bool member = false;
    for (int m = 0; m < t->memberCount && m < kMaxTableMembers; ++m) member = member || t->members[m] == s;
    if (!member || col >= s->fieldCount) {
      PostError(4, kMsgColumnNotWritable, name, nullptr);
      return 0;
    }
    if (storage) *storage = s;
    if (field) *field = col;
  }
  return 1;
}

int SkipPrivate() {
  if (HasCurrentToken() && CurrentToken()->tag != kTokenString) {
    char word[16] = "";
    TokenText(CurrentToken(), word, sizeof word);
    if (CompareNoCase(word, "private") == 0) {
      NextToken();
      return 1;
    }
  }
  return 0;
}

// ---- Insert ----------------------------------------------------------------------------------

int RunInsertStatement(int) {
  NextToken();  // past "insert"
  if (!ExpectKeyword(kKwInto)) return 0;
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  const int withPrivate = SkipPrivate();
  // In compile mode the clauses are only read: the table may be opened by an earlier
  // statement of the text.
  const bool check = IsCompileMode();
  TableRecord *t = check ? nullptr : FindNamedTable(name, withPrivate);
  if (!t && !check) return 0;
  if (t && IsJoinTable(t)) {
    PostError(4, kMsgInsertIntoJoin, nullptr, nullptr);
    return 0;
  }
  if (t && t->access != kAccessWritable) {
    PostTableNotChangeable(t);
    return 0;
  }
  std::vector<int> targets;
  if (IsKeyword(kKwOpenParen)) {
    NextToken();
    for (;;) {
      char column[kTableNameSize];
      if (!ParseTableName(column)) return 0;
      if (check) {
        if (!IsKeyword(kKwComma)) break;
        NextToken();
        continue;
      }
      int index = -1;
      if (!FindColumn(t, column, &index) || index == kColumnRowId) {
        PostError(4, kMsgColumnNotFound, column, t->name);
        return 0;
      }
      if (!CheckWritableColumn(t, index, column)) return 0;
      targets.push_back(index);
      if (!IsKeyword(kKwComma)) break;
      NextToken();
    }
    if (!ExpectKeyword(kKwCloseParen)) return 0;
  } else if (t) {
    // Temporary columns take their values from their source, not from the row inserted.
    for (int i = 0; i < t->columnCount; ++i)
      if (!IsTemporaryColumn(t, i)) targets.push_back(i);
  }
  Assignments a;
  TableRecord *source = nullptr;
  if (IsKeyword(kKwValues)) {
    NextToken();
    if (!ExpectKeyword(kKwOpenParen)) return 0;
    std::size_t n = 0;
    for (;;) {
      MemHandle code = nullptr;
      if (!ParseBoundExpression(t, &code)) return 0;
      a.Add(n < targets.size() ? targets[n] : -1, code);
      ++n;
      if (!IsKeyword(kKwComma)) break;
      NextToken();
    }
    if (!ExpectKeyword(kKwCloseParen)) return 0;
  } else if (IsKeyword(kKwSelect)) {
    NextToken();
    // The select list is bound once the source is known: keep its text positions.
    std::vector<std::string> items;
    bool all = false;
    if (IsKeyword(kKwTimes)) {
      all = true;
      NextToken();
    } else {
      for (;;) {
        MemHandle code = nullptr;
        std::uint16_t cls = 0;
        if (!ParseExpressionCode(&code, &cls) || !code) {
          if (code) ffree2(&code);
          return 0;
        }
        if (check) {
          ffree2(&code);
          if (!IsKeyword(kKwComma)) break;
          NextToken();
          continue;
        }
        a.Add(static_cast<int>(a.list.size()) < static_cast<int>(targets.size())
                  ? targets[a.list.size()]
                  : -1,
              code);
        if (!IsKeyword(kKwComma)) break;
        NextToken();
      }
    }
    if (!ExpectKeyword(kKwFrom)) return 0;
    char sourceName[kTableNameSize];
    if (!ParseTableName(sourceName)) return 0;
    if (check) return 1;
    source = FindNamedTable(sourceName, 0);
    if (!source) return 0;
    if (all) {
      for (int i = 0; i < source->columnCount; ++i) {
        MemHandle code = nullptr;
        char column[kTableNameSize];
        MakeColumnName(source, i, column, sizeof column);
        code = TryParseExpressionText(column);
        if (!code) return 0;
        a.Add(i < static_cast<int>(targets.size()) ? targets[static_cast<std::size_t>(i)] : -1, code);
      }
    }
    std::vector<void *> tables{source};
    for (TableRecord *o = FirstOpenTable(0); o; o = o->next)
      if (o != source) tables.push_back(o);
    for (std::size_t i = 0; i < a.codes.size(); ++i) {
      if (!ResolveExpressionNames(static_cast<int>(tables.size()), tables.data(), &a.codes[i]))
        return 0;
      a.list[i].code = static_cast<const ExpressionCode *>(a.codes[i]);
    }
  } else {
    return ExpectKeyword(kKwValues);
  }
  if (check) return 1;
  if (a.list.size() != targets.size()) {
    PostError(4, kMsgValueCountDiffers, nullptr, nullptr);
    return 0;
  }
  std::int32_t id = 0;
  ForetellUndoLoss(GetTableSourceRecord(t), GetTableRowCount(source));
  const int ok = CopyRows(t, a.list.data(), static_cast<int>(a.list.size()), source, 0, &id);
  EndForetoldUndoLoss();
  return ok;
}

// ---- Update --------------------------------------------------------------------------------------

// A row past the last row of a table in a native or dBASE file: a Where RowID that names
// it changes nothing, and leaves the table unedited (it was marked edited, and a save
// was asked for at the end, for edits it did not have).
bool PastLastFileRow(TableRecord *t, std::int32_t row) {
  if (!t || t->storageClass != kClassBase || t->memberCount < 1 || !t->members[0]) return false;
  const int kind = t->members[0]->source.kind;
  if (kind != kSourceKindNative && kind != kSourceKindDbase) return false;
  return row > GetTableRowCount(t);
}

// What an Update that writes the base storage `s` through `t` may change. A join takes no
// new rows and loses none, so as a table it is read-only; but each of its base tables takes
// the changes of its own rows that it allows itself.
std::uint8_t UpdateRestriction(const TableRecord *t, const TableStorage *s) {
  if (!IsJoinTable(t) || !s) return t->access;
  std::uint8_t restriction = s->access;
  if (s->owner) restriction |= s->owner->access;
  return restriction;
}

int RunUpdateStatement(int) {
  NextToken();  // past "update"
  if (IsKeyword(kKwWindow)) {
    // Update Window w: what waits to be painted in the window is painted now.
    long window = 0;
    int type = 0;
    if (!ParseWindowClause(&window, &type, 0)) return 0;
    if (IsCompileMode()) return 1;
    const FwObject w = static_cast<FwObject>(window);
    if (!w || !IsWindowInList(w)) {
      PostError(4, kMsgWindowKindNotServed, nullptr, nullptr);
      return 0;
    }
    UpdateWindowNow(w);
    return 1;
  }
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  const int withPrivate = SkipPrivate();
  const bool check = IsCompileMode();
  TableRecord *t = check ? nullptr : FindNamedTable(name, withPrivate);
  if (!t && !check) return 0;
  if (t && t->tableType == kTableSeamless) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return 0;
  }
  if (!ExpectKeyword(kKwSet)) return 0;
  Assignments a;
  TableStorage *base = nullptr;
  for (;;) {
    char column[kTableNameSize];
    if (!ParseTableName(column)) return 0;
    if (check) {
      MemHandle code = nullptr;
      if (!ExpectKeyword(kKwEqualSign) || !ParseBoundExpression(nullptr, &code)) return 0;
      if (!IsKeyword(kKwComma)) break;
      NextToken();
      continue;
    }
    int index = -1;
    if (!FindColumn(t, column, &index)) {
      PostError(4, kMsgColumnNotFound, column, t->name);
      return 0;
    }
    TableStorage *s = nullptr;
    int field = index;
    if (!CheckWritableColumn(t, index, column, 1, &s, &field)) return 0;
    if (index == kColumnObject) {
      s = GetTableSourceRecord(t);
      if (UpdateRestriction(t, s) & kAccessNoStructure) {
        PostTableNotChangeable(t);
        return 0;
      }
    } else {
      if (!t->columns[index].editable && t->columns[index].editable != 0) {
        PostError(4, kMsgReadOnlyColumn, column, nullptr);
        return 0;
      }
      // A column written through a query is its base table's field.
      if (!s) s = t->memberCount > 0 ? t->members[0] : nullptr;
      if (UpdateRestriction(t, s) & kAccessNoRowEdit) {
        PostTableNotChangeable(t);
        return 0;
      }
    }
    if (base && s != base) {
      PostError(4, kMsgTwoBaseTables, nullptr, nullptr);
      return 0;
    }
    base = s;
    if (!ExpectKeyword(kKwEqualSign)) return 0;
    MemHandle code = nullptr;
    if (!ParseBoundExpression(t, &code)) return 0;
    a.Add(field, code);
    if (!IsKeyword(kKwComma)) break;
    NextToken();
  }
  std::int32_t row = 0;
  int given = 0;
  if (!ParseWhereRowId(name, withPrivate, &row, &given)) return 0;
  if (check) return 1;
  if (given && (row < 1 || PastLastFileRow(t, row))) return 1;  // no table has that row
  if (!base) return 0;
  // A server table may take an Update of every row as one statement of its own.
  if (row == 0 && GetRemoteSaverHooks().updateAllRows) {
    const int taken = GetRemoteSaverHooks().updateAllRows(t, base, a.list.data(), static_cast<int>(a.list.size()));
    if (taken >= 0) return taken;
  }
  // A change of more rows than the undo keeps says so before it begins.
  if (row == 0) ForetellUndoLoss(base, GetTableRowCount(t));
  const EditStore *before = GetEditStore(base);
  const bool fresh = row == 0 && (!before || EditStoreEntryCount(before) == 0);
  const int ok = UpdateRows(t, base, a.list.data(), static_cast<int>(a.list.size()), row, 0, 0);
  EndForetoldUndoLoss();
  if (ok && fresh && GetRemoteSaverHooks().allRowsUpdated)
    GetRemoteSaverHooks().allRowsUpdated(t, base, a.list.data(), static_cast<int>(a.list.size()));
  return ok;
}

// ---- Delete --------------------------------------------------------------------------------------

int RunDeleteStatement(int) {
  NextToken();  // past "delete"
  int objects = 0;
  if (IsKeyword(kKwObject)) {
    objects = 1;
    NextToken();
  }
  if (!ExpectKeyword(kKwFrom)) return 0;
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  std::int32_t row = 0;
  int given = 0;
  if (!ParseWhereRowId(name, 0, &row, &given)) return 0;
  if (IsCompileMode()) return 1;
  TableRecord *t = FindNamedTable(name, 0);
  if (!t) return 0;
  if (IsJoinTable(t)) {
    PostError(4, kMsgDeleteFromJoin, nullptr, nullptr);
    return 0;
  }
  if ((objects && (t->access & kAccessNoStructure)) || (!objects && (t->access & kAccessNoRowEdit))) {
    PostTableNotChangeable(t);
    return 0;
  }
  if (given && (row < 1 || PastLastFileRow(t, row))) return 1;
  if (row == 0) ForetellUndoLoss(GetTableSourceRecord(t), GetTableRowCount(t));
  const int ok = DeleteRows(objects, t, row, nullptr, 0);
  EndForetoldUndoLoss();
  return ok;
}

// ---- Commit and Rollback ---------------------------------------------------------------------------

// Commit Table t As file [Type ...] [CoordSys ...] [Version 100|300] [ConvertObjects ...]
// [Interactive]: a copy of the table, pending edits included, as a new table.
// Commit Table As ... Type ODBC Connection n Table "name": a new server table, through the
// server layer's copier (the rest of the clause is its own).
int RunCommitAsServerTable(const char *name, const char *path) {
  const RemoteSaverHooks &h = GetRemoteSaverHooks();
  if (!h.parseServerCopy || !h.copyToServer || !h.freeServerCopy) {
    PostError(4, kMsgStatementNotAvailable, "Commit Table As Type ODBC", nullptr);
    return 0;
  }
  void *request = nullptr;
  if (!h.parseServerCopy(&request)) {
    h.freeServerCopy(request);
    return 0;
  }
  int ok = 1;
  if (HasCurrentToken() && !IsStatementStartToken(CurrentToken())) {
    ReportSyntaxError(kKwTable);
    ok = 0;
  }
  if (ok && !IsCompileMode()) {
    TableRecord *t = FindNamedTable(name, 0);
    ok = t ? h.copyToServer(t, request, path) : 0;
  }
  h.freeServerCopy(request);
  return ok;
}

int RunCommitAs(const char *name) {
  NextToken();  // past "as"
  char *file = nullptr;
  if (!ParseFileNameClause(&file)) return 0;
  char given[kMaxPath];
  strcpyn(given, file, sizeof given);
  char path[kMaxPath];
  strcpyn(path, file, sizeof path);
  ffree2(&file);
  {
    const char *slash = std::strrchr(path, '/');
    if (!std::strchr(slash ? slash + 1 : path, '.')) {
      std::size_t n = std::strlen(path);
      if (n + 4 < sizeof path) std::memcpy(path + n, ".tab", 5);
    }
  }
  TableTypeRecord type{};
  type.kind = kSourceKindNative;
  InitSourceOpenOptions(kSourceKindNative, &type.options);
  CoordSys cs{};
  int haveCs = 0;
  std::int32_t version = -1;
  int interactive = 0;
  while (HasCurrentToken()) {
    if (IsKeyword(kKwType)) {
      NextToken();
      int linked = 0, wfs = 0;
      if (!ParseTableTypeClause(&type, 0, &linked, &wfs)) return 0;
      if (type.kind == kSourceKindRemote) return RunCommitAsServerTable(name, path);
    } else if (IsKeyword(kKwCoordsys)) {
      NextToken();
      std::int16_t projection = 0;
      DblRect bounds{};
      if (!ParseCoordSysClause(&projection, &cs, &bounds)) return 0;
      haveCs = 1;
    } else if (IsKeyword(kKwVersion)) {
      NextToken();
      if (!ParseLongClause(&version)) return 0;
      if (version != 100 && version != 300 && !IsCompileMode()) {
        PostError(4, kMsgVersionRefused, nullptr, nullptr);
        return 0;
      }
    } else if (IsKeyword(kKwConvertobjects)) {
      NextToken();
      if (IsKeyword(kKwOn) || IsKeyword(kKwOff) || IsKeyword(kKwInteractive)) NextToken();
      else return ExpectKeyword(kKwOn);
    } else if (IsKeyword(kKwInteractive)) {
      interactive = 1;
      NextToken();
    } else if (IsStatementStartToken(CurrentToken())) {
      break;  // the next statement of the text
    } else {
      ReportSyntaxError(kKwType);
      return 0;
    }
  }
  if (IsCompileMode()) return 1;
  if (!CheckFileNameForWriting(given) || !CheckFileNameForWriting(path)) return 0;
  TableRecord *t = FindNamedTable(name, 0);
  if (!t) return 0;
  // A raster or grid table has no rows to copy: its copy is a table of the same image.
  if (t->memberCount > 0 && t->members[0] && t->members[0]->source.kind == kSourceKindRaster) {
    if (type.kind != kSourceKindNative || type.noDefaults || haveCs) {
      PostError(4, kMsgRasterCopyOnlyAsRaster, t->name, nullptr);
      return 0;
    }
    return SaveRasterTableCopy(t, path);
  }
  if (version >= 0) {
    unsigned needType = 0;
    TableStorage *s = t->memberCount > 0 ? t->members[0] : nullptr;
    int needed = s ? RequiredTableVersion(s->fields, s->fieldCount, &needType) : 300;
    if (needed > version) {
      char number[16];
      std::snprintf(number, sizeof number, "%d", static_cast<int>(version));
      char typeText[64] = "";
      FormatColumnTypeText(needType, 0, 0, typeText, sizeof typeText);
      PostError(4, kMsgVersionTooLow, typeText, number);
      return 0;
    }
    // A Version 100 copy is written as 100 only when every object fits that version;
    // the copy decides, and says so when it writes 300 instead.
  }
  // Type QUERY saves the query itself (its clauses), not a copy of its rows.
  if (type.noDefaults) return SaveTableAsQuery(t, path);
  return CreateTableCopy(t, path, type.kind, &type.options, haveCs ? &cs : nullptr, version, interactive);
}

int RunCommitStatement(int) {
  NextToken();  // past "commit"
  if (!ExpectKeyword(kKwTable)) return 0;
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  int conflictMode = 0;
  int convertObjects = GetRunMode() == kRunModeProgram ? 2 : 0;
  if (IsKeyword(kKwAs)) return RunCommitAs(name);
  while (HasCurrentToken()) {
    if (IsKeyword(kKwInteractive)) {
      conflictMode = 1;
      NextToken();
    } else if (IsKeyword(kKwAutomatic)) {
      NextToken();
      if (IsKeyword(kKwNocollision)) conflictMode = 2;
      else if (IsKeyword(kKwApplyupdates)) conflictMode = 3;
      else if (IsKeyword(kKwDiscardupdates)) conflictMode = 4;
      else return ExpectKeyword(kKwNocollision);
      NextToken();
    } else if (IsKeyword(kKwConvertobjects)) {
      NextToken();
      if (IsKeyword(kKwOn)) convertObjects = 1;
      else if (IsKeyword(kKwOff)) convertObjects = 2;
      else if (IsKeyword(kKwInteractive)) convertObjects = 0;
      else return ExpectKeyword(kKwOn);
      NextToken();
    } else {
      break;
    }
  }
  if (IsCompileMode()) return 1;
  TableRecord *t = FindNamedTable(name, 0);
  if (!t) return 0;
  if (t->tableType != kTableOrdinary) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return 0;
  }
  if (IsJoinTable(t) || t->storageClass != kClassBase) {
    PostError(4, kMsgJoinNotAllowed, t->name, nullptr);
    return 0;
  }
  TableStorage *s = t->memberCount > 0 ? t->members[0] : nullptr;
  if (!s) return 1;
  if (s->editStore) {
    // Tables that are not on a server have no conflicts to resolve; a server table's
    // collisions stop the save unless the statement says how to settle them.
    if (!(s->dbmsLinked || s->source.kind == kSourceKindRemote)) conflictMode = 1;
    else if (conflictMode == 0) conflictMode = 2;
    s->convertObjects = static_cast<std::uint8_t>(convertObjects);
    if (!SaveTableEdits(s, conflictMode)) return 0;
  }
  // Columns Add Column kept beside the table become columns of its files.
  return MakeTemporaryColumnsReal(t);
}

int RunRollbackStatement(int) {
  NextToken();  // past "rollback"
  if (!ExpectKeyword(kKwTable)) return 0;
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  if (IsCompileMode()) return 1;
  TableRecord *t = FindNamedTable(name, 0);
  if (!t) return 0;
  if (t->tableType == kTableSeamless) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return 0;
  }
  if (IsJoinTable(t) || t->storageClass != kClassBase) {
    PostError(4, kMsgJoinNotAllowed, t->name, nullptr);
    return 0;
  }
  // The districts' tallies count the base table's rows as they stand: its edits are not
  // discarded under a running redistricter.
  if (IsRedistrictBaseTable(t->name)) {
    PostError(4, kMsgRedistrictBaseRollback, t->name, nullptr);
    return 0;
  }
  TableStorage *s = t->memberCount > 0 ? t->members[0] : nullptr;
  if (!s || !s->editStore) return 1;
  RollbackTable(s);
  return 1;
}

// ---- Set Table -------------------------------------------------------------------------------------

int OnOff() {
  if (IsKeyword(kKwOn)) {
    NextToken();
    return 1;
  }
  if (IsKeyword(kKwOff)) {
    NextToken();
    return 0;
  }
  return 1;
}

// Seamless On makes an ordinary table whose rows describe member tables seamless (the
// seamless layer builds its record from the rows); Off makes a seamless table ordinary.
// With Preserve the choice is also kept in the table's metadata.
int SetSeamless(TableRecord *t, TableStorage *s, int on, int preserve) {
  const TableEngineHooks &h = GetTableEngineHooks();
  const bool isSeamless = t->tableType == kTableSeamless;
  if (on == isSeamless) return 1;
  if (on && t->tableType != kTableOrdinary) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return 0;
  }
  if (on && !t->seamlessState && !(h.initSeamless && h.initSeamless(t))) {
    PostError(4, kMsgCannotMakeSeamless, t->name, nullptr);
    return 0;
  }
  if (!on && h.closeSeamlessMembers) h.closeSeamlessMembers(t);
  if (preserve && s && s->metadata) {
    if (!SetMetadataKeyPath(s->metadata, kSeamlessKey, on ? "TRUE" : "FALSE") ||
        !WriteTableDefinition(s))
      return 0;
  }
  t->tableType = static_cast<std::uint8_t>(on ? kTableSeamless : kTableOrdinary);
  // The windows showing the table draw it anew.
  if (s) TableEvents().storageRowsChanged.Notify(s);
  if (h.refreshMenus) h.refreshMenus();
  return 1;
}

int RunSetTableStatement(int) {
  NextToken();  // past "table"
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  int fastEdit = -1, undo = -1, readOnly = 0, seamless = -1, preserve = 0;
  int permissions[6] = {-1, -1, -1, -1, -1, -1};
  std::int32_t datum = -1;
  int any = 0;
  for (;;) {
    if (IsKeyword(kKwFastedit)) {
      NextToken();
      fastEdit = OnOff();
    } else if (IsKeyword(kKwUndo)) {
      NextToken();
      undo = OnOff();
    } else if (IsKeyword(kKwReadonly)) {
      NextToken();
      readOnly = 1;
    } else if (IsKeyword(kKwSeamless)) {
      NextToken();
      seamless = OnOff();
      if (IsKeyword(kKwPreserve)) {
        NextToken();
        preserve = 1;
      }
    } else if (IsKeyword(kKwDatum)) {
      NextToken();
      if (!ParseLongClause(&datum)) return 0;
    } else {
      static const unsigned words[6] = {kKwUserbrowse, kKwUserclose, kKwUserdisplaymap,
                                        kKwUseredit, kKwUsermap, kKwUserremovemap};
      int found = -1;
      for (int i = 0; i < 6; ++i)
        if (IsKeyword(words[i])) found = i;
      if (found < 0) break;
      NextToken();
      permissions[found] = OnOff();
    }
    any = 1;
  }
  if (!any) {
    char word[64] = "";
    CurrentTokenTextForMessage(word, sizeof word);
    PostError(4, kMsgSetTableNothing, word, nullptr);
    return 0;
  }
  if (IsCompileMode()) return 1;
  TableRecord *t = FindNamedTable(name, 0);
  if (!t) return 0;
  TableStorage *s = t->memberCount > 0 ? t->members[0] : nullptr;
  const bool anyPermission = permissions[0] >= 0 || permissions[1] >= 0 || permissions[2] >= 0 ||
                             permissions[3] >= 0 || permissions[4] >= 0 || permissions[5] >= 0;
  // Every setting is checked before any is changed: a refused one leaves the table with
  // the settings it had. FastEdit and Undo are checked against the kind the table has
  // once the Seamless setting is made.
  if (datum >= 0 && !CheckTableDatum(t->name, datum)) return 0;
  const bool isSeamless = t->tableType == kTableSeamless;
  if (seamless == 1 && !isSeamless && t->tableType != kTableOrdinary) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return 0;
  }
  const int typeAfter = seamless < 0 || (seamless == 1) == isSeamless
                            ? static_cast<int>(t->tableType)
                            : static_cast<int>(seamless == 1 ? kTableSeamless : kTableOrdinary);
  if (fastEdit >= 0 || undo >= 0) {
    if (typeAfter != kTableOrdinary || t->storageClass != kClassBase || !s || s->dbmsLinked ||
        s->source.kind == kSourceKindRemote || (fastEdit == 1 && s->wfsLinked)) {
      PostError(4, kMsgTableNotUsable, t->name, nullptr);
      return 0;
    }
    if (fastEdit >= 0 && s->editStore) {
      PostError(4, kMsgUnsavedEdits, t->name, nullptr);
      return 0;
    }
  }
  if (anyPermission) {
    if (t->tableType == kTableCosmetic) {
      PostError(4, kMsgTableNotUsable, t->name, nullptr);
      return 0;
    }
    if (permissions[3] == 0 && s && s->editStore) {
      PostError(4, kMsgUnsavedEdits, t->name, nullptr);
      return 0;
    }
  }
  // The seamless switch is the one setting that can still be refused (by the rows it is
  // built from); a datum set before it is put back then.
  TableStorage *objects = datum >= 0 ? GetTableSourceRecord(t) : nullptr;
  const DatumBlock oldDatum = objects ? objects->objects.header.coordSys.params.datum : DatumBlock{};
  const std::uint32_t oldChanged = objects ? objects->objects.header.headerChanged : 0;
  if (datum >= 0 && !SetTableDatum(t->name, datum)) return 0;
  if (seamless >= 0 && !SetSeamless(t, s, seamless, preserve)) {
    if (objects) {
      objects->objects.header.coordSys.params.datum = oldDatum;
      objects->objects.header.headerChanged = oldChanged;
    }
    return 0;
  }
  if (readOnly) t->access = kAccessReadOnly;
  if (fastEdit >= 0) s->fastEdit = static_cast<std::int16_t>(fastEdit);
  if (undo >= 0) {
    const int wasOff = s->undoOff;
    s->undoOff = static_cast<std::int16_t>(!undo);
    if (!wasOff && s->undoOff) EndTableOperationStatus(s);
  }
  if (anyPermission) {
    std::int16_t *fields[6] = {&t->noUserBrowse, &t->noUserClose, &t->noUserDisplayMap,
                               &t->noUserEdit, &t->noUserMap, &t->noUserRemoveMap};
    for (int i = 0; i < 6; ++i)
      if (permissions[i] >= 0) *fields[i] = static_cast<std::int16_t>(!permissions[i]);
  }
  return 1;
}

int RunSetAutoPostStatement(int) {
  NextToken();  // past "autopost"
  if (IsKeyword(kKwOn) || IsKeyword(kKwOff)) NextToken();
  return 1;
}

// Set Target [On | Off]: the target comes from the selection.
int RunSetTargetStatement(int) {
  NextToken();  // past "target"
  int on = OnOff();
  if (IsCompileMode()) return 1;
  if (!on) {
    ClearEditTarget(GetEditTargetTable());
    return 1;
  }
  ClearEditTarget(GetEditTargetTable());
  const EditSelectionHooks &h = GetEditSelectionHooks();
  TableRecord *table = nullptr;
  RowIdList rows = nullptr;
  if (!h.selectedRows || !h.selectedRows(&table, &rows) || !table) {
    if (rows) ffree2(&rows);
    PostError(4, kMsgNoTargetObjects, nullptr, nullptr);
    return 0;
  }
  // Only rows whose object can be processed qualify.
  RowIdList qualified = nullptr;
  RowIdListCreate(&qualified);
  CollectTargetRows(table, &rows, &qualified);
  ffree2(&rows);
  if (RowIdListCount(&qualified) == 0) {
    ffree2(&qualified);
    PostError(4, kMsgNoTargetObjects, nullptr, nullptr);
    return 0;
  }
  AddEditTargetRows(table, &qualified);
  ffree2(&qualified);
  if (h.clearSelection) h.clearSelection();
  return 1;
}

// Run Menu Command 201 is the undo of the last table operation. The other commands go on
// to whatever handled them before (the menus, once they are built).

int RunMenuCommandHook(long id) {
  if (id == kUndoCommand) return RunUndoCommand();
  return kMenuCommandNotMine;
}

void InstallUndoCommand() {
  AddMenuCommandHandler(RunMenuCommandHook);
}

}  // namespace

void InstallEditStatements() {
  InstallUndoCommand();
  const struct {
    DispatchTable table;
    std::uint16_t keyword;
    StatementHandler handler;
  } handlers[] = {
      {kDispatchMain, kKwInsert, RunInsertStatement},
      {kDispatchMain, kKwUpdate, RunUpdateStatement},
      {kDispatchMain, kKwDelete, RunDeleteStatement},
      {kDispatchMain, kKwCommit, RunCommitStatement},
      {kDispatchMain, kKwRollback, RunRollbackStatement},
      {kDispatchSet, kKwTable, RunSetTableStatement},
      {kDispatchSet, kKwAutopost, RunSetAutoPostStatement},
      {kDispatchSet, kKwTarget, RunSetTargetStatement},
  };
  for (const auto &h : handlers)
    RegisterStatementHandler(h.table, h.keyword, h.handler, kHandlerParsesInCompileMode);
}

}  // namespace cv
