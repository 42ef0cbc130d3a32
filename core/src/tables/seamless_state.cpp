// The state of a seamless table: its opened members, the mode in which it stands for its
// members or shows its own catalogue, and the first member whose columns and styles stand
// for all of them. Members are ordinary tables opened hidden, by program; they go when the
// seamless table closes or stops being seamless.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "objects/object_record.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/rows/row_fetch.h"
#include "tables/seamless_tables.h"
#include "tables/table_hooks.h"
#include "tables/metadata/table_metadata.h"
#include "tables/table_versions.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

int g_openingMember = 0;  // nonzero while a member's table is being opened

struct SeamlessMemberNode {
  TableRecord *table = nullptr;
  char path[kSeamlessPathSize] = {};  // the catalogue's text, the key the member is found by
};

struct SeamlessState {
  std::vector<SeamlessMemberNode *> members;  // in the order they were opened
  int mode = kSeamlessCatalogue;
  int closing = 0;
  TableRecord *firstMember = nullptr;
  std::vector<std::string> missing;  // the paths of members told to be missing or damaged
};

SeamlessState *SeamlessStateOf(const TableRecord *t) {
  return t ? static_cast<SeamlessState *>(t->seamlessState) : nullptr;
}

// Restores the table's mode when the scope ends.
class CatalogueScope {
 public:
  explicit CatalogueScope(TableRecord *t) : t_(t), previous_(SetSeamlessMode(t, kSeamlessCatalogue)) {}
  ~CatalogueScope() { SetSeamlessMode(t_, previous_); }
  CatalogueScope(const CatalogueScope &) = delete;
  CatalogueScope &operator=(const CatalogueScope &) = delete;

 private:
  TableRecord *t_;
  int previous_;
};

// Column 1 of the table's current row as the member's path text; 0 when it is not text or
// the catalogue has no column.
int CurrentMemberPath(const TableRecord *t, char *path) {
  path[0] = 0;
  if (!t->columns || t->columnCount < 1) return 0;
  if (!FormatColumnValue(&t->columns[0], path, kSeamlessPathSize)) return 0;
  // Blanks a fixed-width column pads with are no part of the name.
  std::size_t n = std::strlen(path);
  while (n > 0 && path[n - 1] == ' ') path[--n] = 0;
  return path[0] != 0;
}

// The path text of the catalogue row, read through the catalogue's own rows.
int CatalogueRowPath(TableRecord *t, std::int32_t rowId, char *path) {
  path[0] = 0;
  return FetchRowById(t, rowId) && CurrentMemberPath(t, path);
}

// The full path of the member's .TAB: found from the seamless table's folder first, then
// in the search folders.
int LocateMemberFile(const TableRecord *t, const char *path, char *full) {
  full[0] = 0;
  const TableStorage *s = t->memberCount > 0 ? t->members[0] : nullptr;
  char save[kMaxPath];
  const bool entered = s && s->tabFile > 0 && EnterFileDirectory(s->tabFile, save);
  SearchPaths *paths = CopySearchPaths();
  const int found = FindFileInSearchPaths(paths, path, 1, full, kMaxPath);
  FreeSearchPaths(paths);
  if (entered) RestoreCurrentDirectory(save);
  return found;
}

// A member that cannot be opened is left out of what the seamless table shows and reads;
// the user is told once (a warning: the other members are shown), with the member's path.
// What its open posted gives way to that one message. The stack keeps one entry of a
// message: while one member's is pending, another is told by the next reading.
void TellMemberLeftOut(const TableRecord *t, SeamlessState *state, const char *path, const SavedErrors &before) {
  RestoreErrors(&before);
  if (std::find(state->missing.begin(), state->missing.end(), path) != state->missing.end()) return;
  if (HasError(kMsgSeamlessMemberLeftOut)) return;
  state->missing.emplace_back(path);
  PostError(kSeverityWarning, kMsgSeamlessMemberLeftOut, t->name, path);
}

SeamlessMemberNode *OpenMemberNode(TableRecord *t, SeamlessState *state, const char *path) {
  for (SeamlessMemberNode *n : state->members)
    if (std::strcmp(n->path, path) == 0) return n;
  if (state->closing) return nullptr;
  SavedErrors before{};
  SaveErrors(&before);
  char full[kMaxPath];
  if (!LocateMemberFile(t, path, full)) {
    TellMemberLeftOut(t, state, path, before);
    return nullptr;
  }
  SetLastOpenedTable(nullptr);
  ++g_openingMember;
  const int opened = OpenTableByFile(full, nullptr, 1, 0, 0, 1);
  --g_openingMember;
  TableRecord *member = opened ? GetLastOpenedTable() : nullptr;
  if (!member) {
    TellMemberLeftOut(t, state, path, before);
    return nullptr;
  }
  // A member is a plain table of rows: another seamless table (even one that could not be
  // set up as such) or a grid cannot stand in.
  const TableStorage *own = member->memberCount > 0 ? member->members[0] : nullptr;
  if (member->seamlessState || member->tableType == kTableSeamless || IsGridTable(member) ||
      member == t || (own && IsMetadataSeamless(own->metadata))) {
    if (member != t) CloseTableByName(member->name, 1);
    return nullptr;
  }
  auto *node = new (std::nothrow) SeamlessMemberNode;
  if (!node) {
    CloseTableByName(member->name, 1);
    return nullptr;
  }
  node->table = member;
  strcpyn(node->path, path, sizeof node->path);
  state->members.push_back(node);
  return node;
}

// The member of the first catalogue row, opened when needed.
TableRecord *FirstCatalogueMember(TableRecord *t, SeamlessState *state) {
  if (!AcquireTable(t)) return nullptr;
  TableRecord *member = nullptr;
  {
    CatalogueScope scope(t);
    char path[kSeamlessPathSize];
    std::int32_t rowId = 0;
    if (FetchRow(t, kFetchFirst, 0) >= 0 && FetchRow(t, kFetchNext, 0, &rowId) &&
        CurrentMemberPath(t, path)) {
      SeamlessMemberNode *n = OpenMemberNode(t, state, path);
      member = n ? n->table : nullptr;
    }
  }
  ReleaseTable(t);
  return member;
}

TableStorage *OwnStorage(const TableRecord *t) {
  if (t->objectMember < 1 || t->objectMember > t->memberCount) return nullptr;
  return t->members[t->objectMember - 1];
}

TableStorage *CurrentStorageHook(const TableRecord *t) { return GetSeamlessCurrentMember(t); }
int InitHook(TableRecord *t) { return InitSeamlessTable(t); }
void CloseHook(TableRecord *t) { CloseSeamlessMembers(t); }

}  // namespace

int InitSeamlessTable(TableRecord *table) {
  if (!table || table->seamlessState) return table ? 1 : 0;
  // A table opened as a member is never set up as seamless itself (a catalogue naming
  // itself, or two naming each other, would open members without end).
  if (g_openingMember > 0) return 0;
  auto *state = new (std::nothrow) SeamlessState;
  if (!state) return 0;
  table->seamlessState = state;
  state->firstMember = FirstCatalogueMember(table, state);
  if (!state->firstMember) {
    CloseSeamlessMembers(table);
    return 0;
  }
  return 1;
}

int CloseSeamlessMembers(TableRecord *table) {
  SeamlessState *state = SeamlessStateOf(table);
  if (!state) return 0;
  state->closing = 1;
  // Each member is closed by its name; one closed already (by its user) is not looked for.
  for (SeamlessMemberNode *n : state->members) {
    TableRecord *found = nullptr;
    for (TableRecord *r = FirstOpenTable(0); r; r = r->next)
      if (r == n->table) found = r;
    if (found) CloseTableByName(found->name, 1);
    delete n;
  }
  state->members.clear();
  table->seamlessState = nullptr;
  delete state;
  return 1;
}

int SetSeamlessMode(TableRecord *table, int mode) {
  SeamlessState *state = SeamlessStateOf(table);
  if (!state) return 0;
  const int previous = state->mode;
  state->mode = mode;
  return previous;
}

int GetSeamlessMode(const TableRecord *table) {
  const SeamlessState *state = SeamlessStateOf(table);
  return state ? state->mode : kSeamlessCatalogue;
}

TableStorage *GetSeamlessCurrentMember(const TableRecord *table) {
  if (!table) return nullptr;
  SeamlessState *state = SeamlessStateOf(table);
  if (!state || state->mode != kSeamlessMembers) return OwnStorage(table);
  TableRecord *member = state->members.empty() ? nullptr : state->members.front()->table;
  if (!member) member = state->firstMember;
  return member ? OwnStorage(member) : OwnStorage(table);
}

TableRecord *GetSeamlessFirstMemberTable(TableRecord *table) {
  SeamlessState *state = SeamlessStateOf(table);
  if (!state) return nullptr;
  if (state->firstMember) return state->firstMember;
  if (state->closing) return nullptr;
  return FirstCatalogueMember(table, state);
}

TableRecord *OpenSeamlessMemberTable(TableRecord *table, const char *path) {
  SeamlessState *state = SeamlessStateOf(table);
  if (!state || !path || !*path) return nullptr;
  SeamlessMemberNode *n = OpenMemberNode(table, state, path);
  return n ? n->table : nullptr;
}

TableRecord *GetSeamlessOwnerOfMember(const TableRecord *member) {
  if (!member) return nullptr;
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next) {
    const SeamlessState *state = SeamlessStateOf(t);
    if (!state) continue;
    for (const SeamlessMemberNode *n : state->members)
      if (n->table == member) return t;
  }
  return nullptr;
}

int IsSeamlessMember(const TableRecord *table) { return GetSeamlessOwnerOfMember(table) != nullptr; }

int FindMemberPathByName(TableRecord *table, const char *name, char *path, int size) {
  SeamlessState *state = SeamlessStateOf(table);
  if (!state || state->closing || !name || !path || size <= 0) return 0;
  path[0] = 0;
  if (!AcquireTable(table)) return 0;
  int found = 0;
  {
    CatalogueScope scope(table);
    char text[kSeamlessPathSize], member[kTableNameSize];
    int pastEnd = 0;
    FetchRow(table, kFetchFirst, 0);
    for (;;) {
      pastEnd = 0;
      if (!FetchRow(table, kFetchNext, 0, nullptr, nullptr, &pastEnd)) {
        if (pastEnd) break;
        continue;
      }
      if (!CurrentMemberPath(table, text)) continue;
      TableNameFromPath(text, member);
      if (StringsEqualNoCase(member, name)) {
        strcpyn(path, text, size);
        found = 1;
        break;
      }
    }
  }
  ReleaseTable(table);
  return found;
}

TableRecord *FindSeamlessMemberByName(TableRecord *table, const char *name) {
  char path[kSeamlessPathSize];
  if (!FindMemberPathByName(table, name, path, sizeof path)) return nullptr;
  return OpenSeamlessMemberTable(table, path);
}

int CollectSeamlessMembersInRect(TableRecord *table, const IntRect *rect,
                                 std::vector<TableRecord *> *members) {
  SeamlessState *state = SeamlessStateOf(table);
  if (!state || !members) return 0;
  members->clear();
  if (!AcquireTable(table)) return 0;
  CatalogueScope scope(table);
  // The catalogue rows whose extents meet the rectangle, read before any member opens
  // (opening one moves the catalogue's current row).
  std::vector<std::int32_t> rows;
  RowCursor cursor;
  int ok = rect ? RowCursorOpenSearch(&cursor, table, rect) : RowCursorOpen(&cursor, table);
  if (ok) {
    ObjectHandle handle = nullptr;
    ObjectRecord *o = nullptr;
    if (NewObject(&handle, &o, kObjPoint, 0)) {
      while (RowCursorNext(&cursor, 0, o)) rows.push_back(static_cast<std::int32_t>(o->rowId));
      FreeObject(&handle);
    } else {
      ok = 0;
    }
    RowCursorClose(&cursor);
  }
  // A later catalogue row ranks before an earlier one.
  std::sort(rows.begin(), rows.end(), [](std::int32_t a, std::int32_t b) { return a > b; });
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  char path[kSeamlessPathSize];
  for (std::int32_t row : rows) {
    if (!CatalogueRowPath(table, row, path)) continue;
    SeamlessMemberNode *n = OpenMemberNode(table, state, path);
    if (!n) continue;
    if (std::find(members->begin(), members->end(), n->table) == members->end())
      members->push_back(n->table);
  }
  ReleaseTable(table);
  return ok;
}

int LocateSeamlessMemberFile(const TableRecord *table, const char *path, char *full) {
  if (!table || !path || !*path || !full) return 0;
  return LocateMemberFile(table, path, full);
}

int ReadSeamlessCatalogue(TableRecord *table, std::vector<SeamlessCatalogueRow> *rows) {
  SeamlessState *state = SeamlessStateOf(table);
  if (!state || !rows || state->closing) return 0;
  rows->clear();
  if (!AcquireTable(table)) return 0;
  {
    CatalogueScope scope(table);
    FetchRow(table, kFetchFirst, 0);
    for (;;) {
      int pastEnd = 0;
      std::int32_t rowId = 0;
      if (!FetchRow(table, kFetchNext, 0, &rowId, nullptr, &pastEnd)) {
        if (pastEnd) break;
        continue;
      }
      SeamlessCatalogueRow row;
      char text[kSeamlessPathSize];
      if (!CurrentMemberPath(table, text)) continue;
      row.rowId = rowId;
      row.path = text;
      text[0] = 0;
      if (table->columnCount >= 2) FormatColumnValue(&table->columns[1], text, 256);
      std::size_t n = std::strlen(text);
      while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
      row.description = text;
      rows->push_back(row);
    }
  }
  ReleaseTable(table);
  return 1;
}

int CountOpenSeamlessMembers(const TableRecord *table) {
  const SeamlessState *state = SeamlessStateOf(table);
  return state ? static_cast<int>(state->members.size()) : 0;
}

void InstallSeamlessTables() {
  TableEngineHooks h = GetTableEngineHooks();
  h.initSeamless = InitHook;
  h.closeSeamlessMembers = CloseHook;
  h.seamlessCurrentStorage = CurrentStorageHook;
  SetTableEngineHooks(h);
}

}  // namespace cv
