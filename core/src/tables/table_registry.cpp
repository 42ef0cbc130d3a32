// The open-table registry: the ordinary and special lists, lookups by name, unique and
// numbered names, registration, and closing with the tables that depend on a table.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/statements/statements_internal.h"
#include "foundation/linked_list.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_object_reads.h"
#include "tables/seamless_tables.h"
#include "language/statements/statement_files.h"
#include "tables/table_hooks.h"
#include "tables/indexes/table_indexes.h"
#include "tables/sources/table_source.h"
#include "tables/table_versions.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

constexpr const char kSelectionName[] = "Selection";
constexpr const char kDependantName[] = "1_dependant_tbl";

// Each registered record sits in one of these two lists, chosen by its special flag at
// registration, though HoldTableForComponent can later move an ordinary one to the special list.
// Lookups by name search both; counting, lookup by file and Close All walk only the ordinary list.
LinkedList g_ordinary{nullptr, nullptr};
LinkedList g_special{nullptr, nullptr};
TableRecord *g_lastOpened = nullptr;
unsigned g_cosmeticCounter = 0;
unsigned g_layoutCounter = 0;
unsigned g_queryCounter = 0;
unsigned g_thematicCounter = 0;
int g_closeNesting = 0;
// These pointers do not own their tables. ForgetTableReferences empties the slots that hold a
// closing table, so a slot does not outlive its record.
TableRecord *g_remembered[kRememberedTableSlots] = {};
std::uint32_t g_changeStamp = 0;

TableRecord *First(const LinkedList &list) { return reinterpret_cast<TableRecord *>(list.first); }

// Compares addresses only and does not read through the record argument, so it can also be asked
// about a pointer whose table may have been freed. CloseTableCore relies on this for its saved
// sources.
bool InList(const LinkedList &list, const TableRecord *record) {
  for (TableRecord *t = First(list); t; t = t->next)
    if (t == record) return true;
  return false;
}

// Takes the record out of whichever list holds it but does not free it. Clearing next drops the
// stale link before the record is added to another list, and the last-opened pointer is cleared so
// that it cannot point to an unregistered table.
void Unlink(TableRecord *record) {
  if (InList(g_ordinary, record)) ListRemove(&g_ordinary, &record);
  else if (InList(g_special, record)) ListRemove(&g_special, &record);
  record->next = nullptr;
  if (g_lastOpened == record) g_lastOpened = nullptr;
}

// Looks through both the members and the extra storages. The loops stop at the stored count or the
// array's capacity, whichever is smaller, so an oversized count cannot read past the arrays. A
// null storage matches nothing, although empty member slots are null too.
bool HasStorage(const TableRecord *t, const TableStorage *s) {
  if (!s) return false;
  for (int i = 0; i < t->memberCount && i < kMaxTableMembers; ++i)
    if (t->members[i] == s) return true;
  for (int i = 0; i < t->extraStorageCount && i < kMaxExtraStorages; ++i)
    if (t->extraStorages[i] == s) return true;
  return false;
}

bool ListsAsSource(const TableRecord *t, const TableRecord *source) {
  for (int i = 0; i < t->sourceTableCount && i < kMaxSourceTables; ++i)
    if (t->sourceTables[i] == source) return true;
  return false;
}

// Decides whether a closed record may be freed or must be kept for its dependants. A table that
// lists itself does not count, otherwise it could not be freed by an unforced close.
bool AnyListsAsSource(const TableRecord *source) {
  for (const LinkedList *list : {&g_ordinary, &g_special})
    for (TableRecord *t = First(*list); t; t = t->next)
      if (t != source && ListsAsSource(t, source)) return true;
  return false;
}

void FreeColumns(TableRecord *record) {
  if (record->columns) {
    // Each column's code is a separate allocation and has to go before the array that holds the
    // pointers to it.
    for (int i = 0; i < record->columnCount; ++i) ffree2(&record->columns[i].code);
    ffree2(&record->columns);
  }
  record->columnCount = 0;
}

}  // namespace

// ---- Lookup and names ------------------------------------------------------------------------------

int FindTableEntry(const char *name, TableRecord **current, TableRecord **record,
                   int includeInternal) {
  // The outputs are cleared before any test, so a caller that ignores the result still gets null
  // for an empty or unknown name. On success both outputs receive the same record.
  if (current) *current = nullptr;
  if (record) *record = nullptr;
  if (!name || !*name) return 0;
  TableRecord *found = nullptr;
  // The selection name is asked of the hook first. If the hook has no table to give, the search
  // goes on through the lists as for any other name.
  if (StringsEqualNoCase(name, kSelectionName)) {
    found = GetTableEngineHooks().selectionTable();
  }
  for (const LinkedList *list : {&g_ordinary, &g_special}) {
    for (TableRecord *t = First(*list); t && !found; t = t->next) {
      // Internal tables are passed over unless asked for, so FindOpenTable, which passes 0,
      // reports their names as not open.
      if (t->internal && !includeInternal) continue;
      if (StringsEqualNoCase(t->name, name)) found = t;
    }
    if (found) break;
  }
  if (!found) return 0;
  if (current) *current = found;
  if (record) *record = found;
  return 1;
}

int FindOpenTable(const char *name, TableRecord **current, TableRecord **record) {
  return FindTableEntry(name, current, record, 0);
}

TableRecord *FindTable(const char *name) {
  TableRecord *t = nullptr;
  FindOpenTable(name, nullptr, &t);
  return t;
}

// The selection gets its own message at warning severity and messageId is ignored for it. For
// other names a null becomes an empty string.
void PostTableNotOpen(unsigned messageId, const char *name) {
  if (name && StringsEqualNoCase(name, kSelectionName)) {
    PostError(kSeverityWarning, kMsgSelectionNotResolvable, nullptr, nullptr);
    return;
  }
  PostError(4, messageId, name ? name : "", nullptr);
}

int IsTableNameInUse(const char *name, int post) {
  if (!name) return 0;
  // The selection's name counts as taken even when no selection table exists, so this test comes
  // before the lookup.
  if (StringsEqualNoCase(name, kSelectionName)) {
    if (post) PostError(4, kMsgSelectionReserved, nullptr, nullptr);
    return 1;
  }
  if (FindOpenTable(name, nullptr, nullptr)) {
    if (post) PostError(4, kMsgTableNameInUse, name, nullptr);
    return 1;
  }
  return 0;
}

// The counter is advanced before each try and keeps the number it ends on, so later calls go on
// from there. With a counter at 0 and Query1 and Query2 open, the result is Query3 and the counter
// stays at 3. Without a counter the search starts at 1 on each call.
void MakeNumberedTableName(char name[kTableNameSize], const char *prefix, unsigned *counter) {
  char candidate[kTableNameSize + 16];
  unsigned local = 0;
  if (!counter) counter = &local;
  do {
    ++*counter;
    std::snprintf(candidate, sizeof candidate, "%s%u", prefix ? prefix : "", *counter);
  } while (FindOpenTable(candidate, nullptr, nullptr));
  strcpyn(name, candidate, kTableNameSize);
}

void MakeUniqueTableName(const char *path, char name[kTableNameSize]) {
  TableNameFromPath(path, name);
  // Starting at 1 makes the first numbered candidate end in 2: if World is taken, World_2 is tried
  // first, then World_3.
  unsigned counter = 1;
  if (!StringsEqualNoCase(name, kSelectionName) && !FindTableEntry(name, nullptr, nullptr, 1))
    return;
  char prefix[kTableNameSize];
  // The name is cut before the underscore is appended, which leaves room in the buffer for it and
  // for the number that follows.
  strcpyn(prefix, name, kTableNameCut + 1);
  std::strcat(prefix, "_");
  MakeNumberedTableName(name, prefix, &counter);
}

void MakeQueryTableName(char name[kTableNameSize]) {
  MakeNumberedTableName(name, "Query", &g_queryCounter);
}

// The thematic counter is not reset here, so its numbering runs on.
void ResetTableNameCounters() {
  g_cosmeticCounter = 0;
  g_layoutCounter = 0;
  g_queryCounter = 0;
}

void MakeSpecialTableName(int tableType, char name[kTableNameSize]) {
  switch (tableType) {
    case kTableCosmetic: MakeNumberedTableName(name, "Cosmetic", &g_cosmeticCounter); break;
    case kTableLayout: MakeNumberedTableName(name, "Layout", &g_layoutCounter); break;
    case kTableThematic: MakeNumberedTableName(name, "Thematic", &g_thematicCounter); break;
    default: MakeQueryTableName(name); break;
  }
}

// Answers only for an ordinary, non-special table with exactly one member that has a name.
// Otherwise it returns 0 and leaves the name buffer untouched.
int GetBaseTableName(const TableRecord *table, char name[kTableNameSize]) {
  if (!table || table->special || table->tableType != kTableOrdinary || table->memberCount != 1 ||
      !table->members[0] || !table->members[0]->name[0])
    return 0;
  strcpyn(name, table->members[0]->name, kTableNameSize);
  return 1;
}

void GetTableFileName(const TableRecord *table, char *path, int size) {
  if (!path || size <= 0) return;
  // Emptied before the checks, so a table without a file, or a file whose path cannot be read,
  // gives an empty string.
  path[0] = 0;
  if (!table) return;
  const TableStorage *s = GetTableSourceRecord(table);
  // Without a source record the first member's file stands for the table.
  if (!s && table->memberCount > 0) s = table->members[0];
  if (!s || !s->tabFile) return;
  char full[kMaxPath];
  if (VFileGetPath(s->tabFile, full) < 0) return;
  strcpyn(path, full, static_cast<std::size_t>(size));
}

int FindJoinTableOfFile(const char *path, char name[kTableNameSize]) {
  if (!path || !*path) return 0;
  for (TableRecord *t = First(g_ordinary); t; t = t->next) {
    char other[kMaxPath];
    bool match = false;
    // Tables of these two classes are matched by their first member's .TAB file; the others are
    // matched by their view definition file. Closed records take part because they may be kept,
    // hidden, for tables built on them.
    if ((t->storageClass == kClassBase || t->storageClass == kClassClosed) && t->memberCount > 0 &&
        t->members[0] && t->members[0]->tabFile) {
      if (VFileGetPath(t->members[0]->tabFile, other) >= 0 && IsSameFile(path, other)) {
        strcpyn(name, t->members[0]->name, kTableNameSize);
        // A kept record answers with the name the table still has.
        if (!t->members[0]->name[0]) strcpyn(name, t->name, kTableNameSize);
        match = true;
      }
    } else if (t->viewDefinitionFile) {
      if (VFileGetPath(t->viewDefinitionFile, other) >= 0 && IsSameFile(path, other)) {
        strcpyn(name, t->name, kTableNameSize);
        match = true;
      }
    }
    if (match) return 1;
  }
  return 0;
}

TableRecord *FirstOpenTable(int special) { return First(special ? g_special : g_ordinary); }

// Compares path text without regard to case, whereas FindJoinTableOfFile asks IsSameFile. Two
// different spellings of one file's path therefore do not match here.
TableRecord *FindOpenTableOfFile(const char *path) {
  if (!path) return nullptr;
  for (TableRecord *t = First(g_ordinary); t; t = t->next) {
    char file[PATH_MAX] = "";
    GetTableFileName(t, file, sizeof file);
    if (StringsEqualNoCase(file, path)) return t;
  }
  return nullptr;
}

// Internal tables are left out in either mode; the argument only decides about hidden ones.
int OpenTableCount(int includeHidden) {
  int n = 0;
  for (TableRecord *t = First(g_ordinary); t; t = t->next)
    if (!t->internal && (includeHidden || !t->hidden)) ++n;
  return n;
}

TableRecord *GetLastOpenedTable() { return g_lastOpened; }
void SetLastOpenedTable(TableRecord *table) { g_lastOpened = table; }

TableRecord *GetOwnerTable(const TableStorage *storage) { return storage ? storage->owner : nullptr; }

// Advances before answering, so the first stamp is 1 and 0 means no change has been stamped yet.
// Being unsigned, the stamp wraps to 0 after 4294967295.
std::uint32_t NextTableChangeStamp() { return ++g_changeStamp; }
std::uint32_t CurrentTableChangeStamp() { return g_changeStamp; }

// A slot out of range is ignored here and reads back as null from RememberedTableChoice.
void RememberTableChoice(int slot, TableRecord *table) {
  if (slot >= 0 && slot < kRememberedTableSlots) g_remembered[slot] = table;
}

TableRecord *RememberedTableChoice(int slot) {
  return slot >= 0 && slot < kRememberedTableSlots ? g_remembered[slot] : nullptr;
}

// ---- Registration ------------------------------------------------------------------------------------

int RegisterOpenTable(TableRecord *record) {
  if (!record) return 0;
  const TableEngineHooks &h = GetTableEngineHooks();
  TableRecord *same = nullptr;
  TableRecord *replaced = nullptr;
  // A name collision is settled by the kind of the table already open. A regular table keeps its
  // name and the new record is renamed to the next free Query name, with a message; any other
  // table gives way and is closed below. Finding the record itself is no collision.
  if (FindOpenTable(record->name, nullptr, &same) && same != record) {
    if (IsRegularTable(same)) {
      char old[kTableNameSize];
      strcpyn(old, record->name, sizeof old);
      MakeQueryTableName(record->name);
      ShowMessageFormatted(kMsgRegularNameTaken, old, record->name);
    } else {
      replaced = same;
    }
  }
  record->next = nullptr;
  if (record->special) {
    ListAdd(&g_special, &record, 1);
  } else {
    ListAdd(&g_ordinary, &record, 1);
    g_lastOpened = record;
  }
  // Linking the new record first lets this unforced close see it. If the new table lists the old
  // one as a source, and the old one owns no storages, AnyListsAsSource finds the link and the old
  // record is kept hidden instead of being freed.
  if (replaced) {
    CloseTableCore(replaced, 0);
    h.recountSelection();
  }
  if (!record->special) h.menusStale();
  record->currentRow = 0;
  if (record->storageClass == kClassBase || record->storageClass == kClassAllRows) {
    ErrorStack *stack = GetErrorStack();
    // The count before the fetch tells an empty table from a failed read: both make fetchRow
    // answer 0, but only a failure adds an error entry. On the failing return the record is
    // already linked in its list.
    int errors = stack ? stack->entryCount : 0;
    if (!h.fetchRow(record, 3, 0)) {
      record->currentRow = 0;
      // A table without rows has no first row; a row that cannot be read fails.
      if (stack && stack->entryCount > errors) return 0;
    }
  }
  return 1;
}

// ---- Closing ---------------------------------------------------------------------------------------------

void ForgetTableReferences(TableRecord *record) {
  ++g_closeNesting;
  for (TableRecord *&slot : g_remembered)
    if (slot == record) slot = nullptr;
  const TableEngineHooks &h = GetTableEngineHooks();
  TableEvents().forgetTableInWindows.Notify(record);
  h.selectionTableClosing(record);
  // The editing target must not outlive its table: the object commands would work on
  // freed rows.
  ClearEditTarget(record);
  --g_closeNesting;
}

int TableCloseNesting() { return g_closeNesting; }

namespace {

// Records whose close is under way, outermost first: a dependant closed on the way
// must not close (and free) one of them again as a source it no longer needs.
constexpr int kMaxCloseDepth = 64;
TableRecord *g_closing[kMaxCloseDepth];
int g_closingDepth = 0;

bool IsBeingClosed(const TableRecord *t) {
  for (int i = 0; i < g_closingDepth; ++i)
    if (g_closing[i] == t) return true;
  return false;
}

}  // namespace

// Nonzero while a close, a row replacement or the forgetting of references is running. One close
// can count twice, once for its stack entry and once for its nesting, so only zero against nonzero
// has meaning.
int TableCloseUnderway() { return g_closingDepth + g_closeNesting; }

namespace {

// Puts a record on the stack of running closes for the length of a scope, so early returns and
// nested closes unwind in the right order. The pushed flag keeps the destructor from removing
// another record's entry when the stack was full.
struct CloseInProgress {
  bool pushed = false;
  explicit CloseInProgress(TableRecord *t) {
    if (g_closingDepth < kMaxCloseDepth) {
      g_closing[g_closingDepth++] = t;
      pushed = true;
    }
  }
  ~CloseInProgress() {
    if (pushed) --g_closingDepth;
  }
};

// Closes, one at a time (a close may close others), the tables that read one of the
// record's storages; with madeFrom also those made from it (that list it as a source),
// passing over the ones whose own close is under way.
void CloseTablesBuiltOn(TableRecord *record, bool madeFrom) {
  bool again = true;
  while (again) {
    again = false;
    for (const LinkedList *list : {&g_ordinary, &g_special}) {
      for (TableRecord *t = First(*list); t; t = t->next) {
        // Records already marked closed are passed over: they are either in the middle of a close
        // or kept for a dependant.
        if (t == record || t->storageClass == kClassClosed) continue;
        if (madeFrom && IsBeingClosed(t)) continue;
        bool reads = madeFrom && ListsAsSource(t, record);
        for (int i = 0; i < record->memberCount && i < kMaxTableMembers && !reads; ++i)
          reads = HasStorage(t, record->members[i]);
        if (reads) {
          // The close is forced, so the table is unlinked and freed even if others list it. It may
          // also have closed its neighbours, so t and its next pointer can no longer be used and
          // both lists are walked again from the start. The loop ends after a full pass that
          // closes nothing.
          CloseTableCore(t, 1);
          again = true;
          break;
        }
      }
      if (again) break;
    }
  }
}

}  // namespace

// The steps run in a fixed order: notify and drop references, free what the record holds, mark it
// closed, close the tables reading its storages, then free it or keep it hidden, and last let go
// of its sources. With forced set it is freed even when other tables still list it. Handlers may
// re-enter the registry, which is why the record is first put on the stack of running closes.
void CloseTableCore(TableRecord *record, int forced) {
  if (!record) return;
  CloseInProgress inProgress(record);
  DropRowObjectReads(record);
  const TableEngineHooks &h = GetTableEngineHooks();
  ForgetTableReferences(record);
  TableEvents().tableClosing.Notify(record);
  // What the record holds besides its members.
  h.freeQueryDefinition(&record->query);
  // Zeroed after its contents are freed, because a record that is kept must not hold pointers into
  // the released query.
  std::memset(&record->query, 0, sizeof record->query);
  if (record->tableType == kTableSeamless && record->seamlessState) h.closeSeamlessMembers(record);
  ffree2(&record->condition);
  if (record->joinState) h.freeJoinState(record);
  FreeColumns(record);
  FreeDrilldownMaps(record);
  FreeMetadataTree(record->ownMetadata);
  record->ownMetadata = nullptr;
  FreeTemporaryIndexes(record);
  if (record->viewState) h.freeViewState(record);
  if (record->viewDefinitionFile) {
    VFileFree(record->viewDefinitionFile);
    record->viewDefinitionFile = 0;
  }
  // The tables it was built from, to be let go at the end.
  TableRecord *sources[kMaxSourceTables] = {};
  // Copied now because the record may be freed before its sources are looked at. Null entries and
  // the record itself are left out.
  int sourceCount = 0;
  for (int i = 0; i < record->sourceTableCount && i < kMaxSourceTables; ++i)
    if (record->sourceTables[i] && record->sourceTables[i] != record)
      sources[sourceCount++] = record->sourceTables[i];
  // Ownership is remembered here and cleared on the record while dependants close. It is given
  // back below if the record is kept, and otherwise used to free the storages.
  bool owned = record->ownsMembers != 0;
  if (owned) {
    for (int i = 0; i < record->memberCount && i < kMaxTableMembers; ++i) {
      TableStorage *s = record->members[i];
      if (s && s->dbmsLinked && s->editStore) h.dropRemoteEditState(s);
    }
  }
  // From here the table can no longer be found under its own name, and the new name marks it as a
  // record that lives on only for its dependants. The notifications above ran while it still had
  // its real name.
  strcpyn(record->name, kDependantName, sizeof record->name);
  record->hidden = 1;
  record->storageClass = kClassClosed;
  record->ownsMembers = 0;
  h.dropTableBookmarks(record);
  // Tables that read a closing storage close first.
  if (owned) CloseTablesBuiltOn(record, false);
  // Asked after the tables reading its storages have closed, since those may have been the ones
  // listing it.
  bool listed = AnyListsAsSource(record);
  if (!listed || forced) {
    Unlink(record);
    if (owned) {
      for (int i = 0; i < record->memberCount && i < kMaxTableMembers; ++i) {
        TableStorage *s = record->members[i];
        if (!s) continue;
        // The slot is cleared and the selection and editing target are told to let go before the
        // storage is freed, so none of them is left pointing into freed memory.
        record->members[i] = nullptr;
        h.clearSelectionOfStorage(s);
        h.clearEditTarget(s);
        FreeTableStorage(s);
      }
    } else if (record->memberCount > 0 && record->tableType != kTableOrdinary) {
      // Members a non-owning special record made for itself are not shared.
    }
    // Still listed as a source of a forced dependant: nothing may point here any more.
    for (const LinkedList *list : {&g_ordinary, &g_special})
      for (TableRecord *t = First(*list); t; t = t->next)
        for (int i = 0; i < t->sourceTableCount && i < kMaxSourceTables; ++i)
          if (t->sourceTables[i] == record) t->sourceTables[i] = nullptr;
    // The record must not be touched below this point; the rest works on the saved sources.
    ffree2(&record);
  } else {
    // Kept, hidden, for the tables built on it; it keeps its storages.
    record->ownsMembers = owned ? 1 : 0;
  }
  // Sources that only lived on for this table go now.
  for (int i = 0; i < sourceCount; ++i) {
    TableRecord *s = sources[i];
    // A source may have been closed and freed by one of the nested closes. Its address is checked
    // against the lists before anything is read through it.
    if (!InList(g_ordinary, s) && !InList(g_special, s)) continue;
    // This keeps a dependant's close from freeing the table that caused it. When closing A forces
    // B, built on A, to close, B finds A among its sources already renamed and perhaps no longer
    // listed; without this test B would free A while A's own close still uses it.
    if (IsBeingClosed(s)) continue;
    if (StringsEqualNoCase(s->name, kDependantName)) {
      // A closed source that was kept goes once no remaining table lists it. If the current record
      // was itself kept, it still lists the source and so keeps it alive.
      if (!AnyListsAsSource(s)) CloseTableCore(s, 1);
    } else if (s->hidden && s->dependantCount > 0) {
      // A hidden source that is not itself closed is counted instead, and closes when its last
      // dependant goes.
      if (--s->dependantCount == 0) CloseTableCore(s, 0);
    }
  }
}

// Makes everything that depends on the table's present rows let go, while the table stays open
// with its name and storages. Tables reading its storages or listing it as a source are closed,
// and the selection and editing target are cleared for each member.
void ForgetTableRows(TableRecord *record) {
  if (!record) return;
  // The tables closed here must not close it as a source they no longer need.
  CloseInProgress inProgress(record);
  DropRowObjectReads(record);
  const TableEngineHooks &h = GetTableEngineHooks();
  ++g_closeNesting;
  TableEvents().tableRowsReplaced.Notify(record);
  h.selectionTableClosing(record);
  ClearEditTarget(record);
  --g_closeNesting;
  h.dropTableBookmarks(record);
  FreeTemporaryIndexes(record);
  // The tables that read its rows or were made from it close.
  CloseTablesBuiltOn(record, true);
  for (int i = 0; i < record->memberCount && i < kMaxTableMembers; ++i) {
    if (!record->members[i]) continue;
    h.clearSelectionOfStorage(record->members[i]);
    h.clearEditTarget(record->members[i]);
  }
  h.refreshMenus();
}

void CloseTable(TableRecord *record) {
  CloseTableCore(record, 0);
  GetTableEngineHooks().refreshMenus();
}

int CheckUserMayCloseTable(const TableRecord *record) {
  // A user's close of such a member would only hide what is hidden already: the member
  // stays open for its seamless table, so saying it closed would be untrue.
  if (record && !record->userOpen && record->hiddenOpenCount > 0 && IsSeamlessMember(record)) {
    PostError(4, kMsgTableHeldByComponent, record->name, nullptr);
    return 0;
  }
  return 1;
}

// A table can be held open by the user, through userOpen, and by programs, through
// hiddenOpenCount. Each kind of close gives up only its own hold, and the table really closes when
// both are gone. With both at 1, a user's close merely hides the table and a later program close
// ends it.
int CloseTableByName(const char *name, int byProgram) {
  const TableEngineHooks &h = GetTableEngineHooks();
  if (name && StringsEqualNoCase(name, kSelectionName)) {
    TableRecord *selection = h.selectionTable();
    // The selection is not a table that can be closed, so the request empties it and succeeds even
    // when nothing was selected.
    if (selection && selection->memberCount > 0) h.clearSelectionOfStorage(selection->members[0]);
    h.refreshMenus();
    return 1;
  }
  TableRecord *t = nullptr;
  if (!FindOpenTable(name, nullptr, &t)) {
    PostTableNotOpen(kMsgTableNotOpen, name ? name : "");
    return 0;
  }
  // Its close is under way already (asked for again by a handler that close called).
  if (IsBeingClosed(t)) return 1;
  if (t->tableType != kTableOrdinary && t->tableType != kTableRaster &&
      t->tableType != kTableSeamless && t->tableType != kTableDrilldown) {
    PostTableNotOpen(kMsgTableNotOpen, name);
    return 0;
  }
  if (!byProgram && !CheckUserMayCloseTable(t)) return 0;
  if (byProgram) {
    if (t->hiddenOpenCount > 0) --t->hiddenOpenCount;
  } else {
    t->userOpen = 0;
  }
  // A program's close of a table the user still has open ends here without closing, yet answers 1.
  if (t->userOpen == 0 && t->hiddenOpenCount == 0) {
    CloseTable(t);
    return 1;
  }
  if (!byProgram) {
    // Still held by programs, the table disappears from the user's view: it is hidden, and
    // windows, remembered choices and the editing target let go of it.
    t->hidden = 1;
    ForgetTableReferences(t);
    h.refreshMenus();
  }
  return 1;
}

namespace {

constexpr unsigned kResContinue = 41030;
constexpr unsigned kResCancel = 41031;

// The user chooses between going on and stopping: 1 to go on.
int AskContinue(unsigned messageId, const char *name) {
  // The text is passed as an argument to a fixed format, so a percent sign in a table name is not
  // read as a format directive.
  std::string text = FormatMessageText(messageId, name, nullptr);
  std::string go = LoadResString(kResContinue);
  std::string stop = LoadResString(kResCancel);
  return ShowButtonMessage(go.c_str(), stop.c_str(), nullptr, "%s", text.c_str()) == 0 ? 1 : 0;
}

}  // namespace

// Answers 1 without asking when there is nothing to warn about: the table is not open, is not a
// plain base table, or has no memo columns. A 0 therefore means the user chose to stop.
int AskContinueForMemoFields(unsigned messageId, const char *name, int skipAccess) {
  TableRecord *t = FindTable(name);
  if (!t || t->special || t->tableType != kTableOrdinary || t->storageClass != kClassBase ||
      t->memberCount < 1 || !t->members[0])
    return 1;
  TableSource *src = &t->members[0]->source;
  if (skipAccess && src->kind == kSourceKindAccess) return 1;
  if (!SourceHasMemoColumns(src)) return 1;
  return AskContinue(messageId, name);
}

// The question is put only when the table has a coordinate system that supports M or Z values;
// otherwise the answer is 1.
int AskContinueOpen(const char *name, unsigned messageId) {
  TableRecord *t = FindTable(name);
  CoordSys cs{};
  if (!t || !GetTableCoordSys(t, &cs) || !CoordSysSupportsMZ(&cs)) return 1;
  return AskContinue(messageId, name);
}

// Moves the table to the special list, which takes it out of OpenTableCount and CloseAllTables,
// while lookups by name still find it. Unlink also clears the last-opened pointer if it named this
// table.
int HoldTableForComponent(TableRecord *record) {
  if (!record || !InList(g_ordinary, record)) return 0;
  Unlink(record);
  ListAdd(&g_special, &record, 1);
  return 1;
}

int CloseAllTables() {
  for (;;) {
    // A table whose close is under way (Close All from a handler its windows' closing
    // called) is left to that close, which still works on its record.
    TableRecord *t = First(g_ordinary);
    while (t && IsBeingClosed(t)) t = t->next;
    if (!t) break;
    // Forced, so the record leaves the list and the loop makes progress. The search begins again
    // at the head because one close may take other tables with it.
    CloseTableCore(t, 1);
  }
  g_lastOpened = nullptr;
  GetTableEngineHooks().refreshMenus();
  return 1;
}

}  // namespace cv
