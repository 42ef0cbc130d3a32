// Close Table, Close All, Create Index and Drop Index (Drop Table and Drop Map are handed
// to the table structure statements).
#include <cstring>

#include "language/clauses/clause_parsers.h"
#include "app/close_prompts.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"
#include "statements/tables/table_statements_internal.h"
#include "tables/table_hooks.h"
#include "tables/indexes/table_indexes.h"
#include "language/lexer/token.h"

namespace cv {

namespace {

constexpr unsigned kResRedistrictingTable = 3424;

// The interactive flag of the statement in progress.
int g_interactive = 0;

int PostedErrorCount() {
  const ErrorStack *stack = GetErrorStack();
  return stack ? stack->entryCount : 0;
}

// table "(" column ")": the table's record and the column's index.
int ParseTableColumn(TableRecord **table, char name[kTableNameSize], char column[kTableNameSize],
                     int *index) {
  if (!ParseTableName(name)) return 0;
  if (!ExpectKeyword(kKwOpenParen)) return 0;
  if (!ParseTableName(column)) return 0;
  if (!ExpectKeyword(kKwCloseParen)) return 0;
  if (IsCompileMode()) return 1;
  *table = FindTable(name);
  if (!*table) {
    PostTableNotOpen(kMsgTableNotOpen, name);
    return 0;
  }
  if (!FindColumn(*table, column, index)) {
    PostError(4, kMsgColumnNotFound, column, name);
    return 0;
  }
  return 1;
}

}  // namespace

int HandleCloseTableStatement(int) {
  NextToken();  // past "table"
  char name[kTableNameSize];
  if (!ParseTableName(name)) return 0;
  g_interactive = 0;
  if (IsKeyword(kKwInteractive)) {
    NextToken();
    g_interactive = 1;
  }
  int interactive = g_interactive;
  g_interactive = 0;
  if (IsCompileMode()) return 1;
  bool selection = StringsEqualNoCase(name, "Selection") != 0;
  TableRecord *t = selection ? nullptr : FindTable(name);
  if (!selection && !t && interactive) return 1;  // nothing to close, nothing to say
  // A query scanning the table's rows (a program's function in its condition closing the
  // table it is called for) keeps it: its rows would go from under the scan.
  if (t && IsTableInUse(t)) {
    PostError(4, kMsgTableStillInUse, t->name, nullptr);
    return 0;
  }
  if (t) {
    if (t->closing) return 1;
    // Refused before the user is asked about its edits.
    if (!CheckUserMayCloseTable(t)) return 0;
    TableStorage *s = t->storageClass == kClassBase && t->memberCount > 0 ? t->members[0] : nullptr;
    if (s && s->closing) return 1;
    t->closing = 1;
    if (s) s->closing = 1;
  }
  // Asked to, the user saves or discards the table's edits first; Cancel keeps the table
  // open with its edits and the statement succeeds; a save that failed keeps it too, and
  // the statement fails with the save's errors.
  if (t && interactive) {
    int errorsBefore = PostedErrorCount();
    if (!GetClosePromptHooks().askSaveBeforeClose(t, 1, 1)) {
      t->closing = 0;
      if (t->storageClass == kClassBase && t->memberCount > 0 && t->members[0])
        t->members[0]->closing = 0;
      return PostedErrorCount() > errorsBefore ? 0 : 1;
    }
  }
  if (StringsEqualNoCase(name, LoadResString(kResRedistrictingTable))) {
    PostError(4, kMsgRedistrictingTable, name, nullptr);
    if (t) t->closing = 0;
    return 0;
  }
  int ok = CloseTableByName(name, 0);
  // A table still held by a program stays open (hidden): it may be closed again later.
  TableRecord *still = nullptr;
  if (t && FindTableEntry(name, nullptr, &still, 1) && still == t) {
    t->closing = 0;
    if (t->memberCount > 0 && t->members[0]) t->members[0]->closing = 0;
  }
  GetTableEngineHooks().refreshMenus();
  return ok;
}

int RunCloseAllStatement(int) {
  NextToken();  // past "all"
  int interactive = 0;
  if (IsKeyword(kKwInteractive)) {
    NextToken();
    interactive = 1;
  }
  if (IsCompileMode()) return 1;
  // Nothing closes under a query that scans rows (called from a program's function in it).
  for (int special = 0; special < 2; ++special)
    for (TableRecord *t = FirstOpenTable(special); t; t = t->next)
      if (t->scanCount > 0) {
        PostError(4, kMsgTableStillInUse, t->name, nullptr);
        return 0;
      }
  // With Interactive the user may keep the tables (Cancel): the statement still succeeds,
  // unless a save failed (its errors tell why the tables stayed open).
  int errorsBefore = PostedErrorCount();
  int closed = GetClosePromptHooks().closeAll(interactive);
  SetCloseAllFlag(0);
  return closed || PostedErrorCount() <= errorsBefore ? 1 : 0;
}

int RunCreateIndexStatement(int) {
  NextToken();  // past "index"
  if (!ExpectKeyword(kKwOn)) return 0;
  char name[kTableNameSize], column[kTableNameSize];
  TableRecord *table = nullptr;
  int index = -1;
  if (!ParseTableColumn(&table, name, column, &index)) return 0;
  if (IsCompileMode()) return 1;
  if (table->tableType == kTableSeamless) {
    PostError(4, kMsgTableNotUsable, name, nullptr);
    return 0;
  }
  if (index == kColumnObject || index == kColumnRowId) {
    PostError(4, kMsgColumnNotFound, column, name);
    return 0;
  }
  if (table->sourceTableCount > 0 || table->storageClass != kClassBase || !table->ownsMembers) {
    PostError(4, kMsgIndexOnQuery, name, nullptr);
    return 0;
  }
  // The index file is named after the .TAB: one with no name of its own (".tab") would
  // get a hidden ".ind" beside it.
  char tab[kMaxPath] = "";
  if (VFileGetPath(table->members[0]->tabFile, tab) >= 0 && !CheckFileNameForWriting(tab)) return 0;
  return EnsureColumnIndex(table->members[0], index, 0, nullptr, nullptr);
}

int DispatchDropStatement(int) {
  NextToken();  // past "drop"
  if (IsKeyword(kKwTable) || IsKeyword(kKwMap)) return RunDropTableOrMap(IsKeyword(kKwMap));
  if (!ExpectKeyword(kKwIndex)) return 0;
  char name[kTableNameSize], column[kTableNameSize];
  TableRecord *table = nullptr;
  int index = -1;
  if (!ParseTableColumn(&table, name, column, &index)) return 0;
  if (IsCompileMode()) return 1;
  if (index == kColumnObject || index == kColumnRowId) {
    PostError(4, kMsgIndexOnPseudoColumn, column, nullptr);
    return 0;
  }
  if (table->storageClass != kClassBase || !table->ownsMembers) {
    PostError(4, kMsgIndexOnQuery, name, nullptr);
    return 0;
  }
  return DropIndex(table, index);
}

}  // namespace cv
