// Restructuring a table (Alter Table): new columns, changed types and widths, dropped,
// renamed and reordered columns.
//
// The table is never changed in place. A new table with the new columns is written beside
// it under a temporary name, given objects in the same coordinate system, filled with the
// rows through the same row copy that Insert ... Select uses (so values are converted to
// the new types exactly as a user's Insert converts them; objects travel with the rows),
// given the table's metadata with the per-column keys moved to the new column numbers, and
// saved. Only then is the table closed, its files put aside, the new files moved into their
// names and the table opened again; a failure at any step moves everything back and opens
// the table as it was. The index file is not carried over: the indexes of kept columns are
// built again for the new column numbers once the table is open.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "coordsys.h"
#include "edit_store.h"
#include "error_stack.h"
#include "file_kinds.h"
#include "mbstring.h"
#include "memory_handle.h"
#include "object_store.h"
#include "open_tables.h"
#include "paths.h"
#include "row_edit.h"
#include "table_definition.h"
#include "table_indexes.h"
#include "table_metadata.h"
#include "table_source.h"
#include "table_structure.h"
#include "tables/structure/table_file_paths.h"
#include "table_versions.h"
#include "vfile.h"

namespace cv {

namespace {

constexpr unsigned kMsgUnsavedEdits = 968;  // ^0 name

int g_failMoveStep = 0;

// The file on disk: the handle's name, or the same name with the extension in the other
// letter case (tables keep lower-case extensions where the handle may say upper case).
std::string OnDisk(const std::string &path) {
  if (path.empty() || TableFileExists(path)) return path;
  std::string ext = ExtensionOf(path);
  for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string lower = WithExtension(path, ext);
  if (TableFileExists(lower)) return lower;
  for (char &c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string upper = WithExtension(path, ext);
  return TableFileExists(upper) ? upper : std::string();
}

// "\Fields\Col<n>..." keys of the old numbering moved to the new one; other keys as they
// are. False for a key of a column that was dropped.
bool MoveColumnKey(const char *key, const std::vector<int> &newNumberOfOld, std::string *out) {
  static const char kPrefix[] = "\\FIELDS\\COL";
  const std::size_t n = sizeof kPrefix - 1;
  if (std::strlen(key) <= n || !StringsEqualNoCaseN(key, kPrefix, static_cast<int>(n)) ||
      !std::isdigit(static_cast<unsigned char>(key[n]))) {
    *out = key;
    return true;
  }
  char *end = nullptr;
  const long old = std::strtol(key + n, &end, 10);
  if (old < 1 || old > static_cast<long>(newNumberOfOld.size())) {
    *out = key;
    return true;
  }
  const int now = newNumberOfOld[static_cast<std::size_t>(old - 1)];
  if (now < 1) return false;
  char head[64];
  std::snprintf(head, sizeof head, "%.*s%d", static_cast<int>(n), key, now);
  *out = std::string(head) + end;
  return true;
}

// Copies the table's metadata into the new table's tree.
int CopyMetadata(TableRecord *from, TableStorage *to, const std::vector<int> &newNumberOfOld) {
  MetadataNode *tree = GetTableMetadataTree(from, 0);
  if (!tree || IsMetadataEmpty(tree)) return 1;
  if (!to->metadata) to->metadata = NewMetadataNode();
  if (!to->metadata) return 0;
  MetadataEnum e;
  if (!BeginTreeMetadataEnum(tree, "\\", &e)) return 1;
  int ok = 1;
  while (ok && NextMetadataEntry(&e)) {
    char key[512];
    GetEnumMetadataKey(&e, sizeof key, key);
    const int size = GetEnumMetadataValueSize(&e) + 1;
    std::vector<char> value(static_cast<std::size_t>(size > 1 ? size : 2));
    GetEnumMetadataValue(&e, static_cast<int>(value.size()), value.data());
    std::string moved;
    if (!MoveColumnKey(key, newNumberOfOld, &moved)) continue;
    ok = SetMetadataKeyPath(to->metadata, moved.c_str(), value.data());
  }
  return ok;
}

char *DuplicateText(const char *text) {
  if (!text) return nullptr;
  char *copy = nullptr;
  const std::size_t n = std::strlen(text) + 1;
  if (!falloc2(n, &copy, nullptr)) return nullptr;
  std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

void SetRestructureFailureStep(int step) { g_failMoveStep = step; }

int RestructureTable(const char *name, const FieldDef *fields, const int *oldPositions, int count) {
  const int failStep = g_failMoveStep;
  g_failMoveStep = 0;
  TableRecord *t = nullptr;
  if (!name || !FindTableEntry(name, nullptr, &t, 1) || !t) {
    PostError(4, kMsgTableNotOpenName, name ? name : "", nullptr);
    return 0;
  }
  if (t->tableType != kTableOrdinary || t->storageClass != kClassBase || !t->ownsMembers ||
      t->memberCount < 1 || !t->members[0] || t->sourceTableCount > 0 || count < 1 || !fields ||
      !oldPositions) {
    PostError(4, kMsgOperationNotAllowed, t->name, nullptr);
    return 0;
  }
  TableStorage *s = t->members[0];
  if (t->access == kAccessReadOnly || s->access == kAccessReadOnly || (s->access & kAccessNoStructure) ||
      s->dbmsLinked || s->wfsLinked ||
      (s->source.kind != kSourceKindNative && s->source.kind != kSourceKindDbase)) {
    PostError(4, kMsgOperationNotAllowed, t->name, nullptr);
    return 0;
  }
  const EditStore *store = GetEditStore(s);
  if (store && EditStoreEntryCount(store) > 0) {
    PostError(4, kMsgUnsavedEdits, t->name, nullptr);
    return 0;
  }
  for (int i = 0; i < count; ++i)
    if (oldPositions[i] >= s->fieldCount || oldPositions[i] >= t->columnCount) {
      PostError(4, kMsgOperationNotAllowed, t->name, nullptr);
      return 0;
    }
  const std::string tab = OnDisk(TableFilePath(s->tabFile));
  if (tab.empty()) {
    PostError(4, kMsgRestructureFailed, t->name, nullptr);
    return 0;
  }
  char dir[kMaxPath];
  strcpyn(dir, tab.c_str(), sizeof dir);
  char *slash = std::strrchr(dir, '/');
  if (slash) slash[1] = 0;
  else dir[0] = 0;

  // The new, empty table beside the table.
  char temp[kMaxPath];
  if (!MakeTempFileNameExt(temp, dir[0] ? dir : nullptr, ".tab")) return 0;
  RemoveFile(temp);
  TableStorage *n = NewTableStorage();
  if (!n || !falloc2(sizeof(FieldDef) * count, &n->fields, nullptr)) {
    FreeTableStorage(n);
    PostError(4, kMsgRestructureFailed, t->name, nullptr);
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    strcpyn(n->fields[i].name, fields[i].name, sizeof n->fields[i].name);
    n->fields[i].type = fields[i].type;
    n->fields[i].width = fields[i].width;
    n->fields[i].decimals = fields[i].decimals;
  }
  n->fieldCount = count;
  n->source.kind = s->source.kind;
  n->source.options = s->source.options;
  unsigned needType = 0;
  int version = RequiredTableVersion(n->fields, count, &needType);
  if (version < s->tableVersion) version = s->tableVersion;
  if (version < 300) version = 300;
  n->tableVersion = n->readEntireVersion = n->editVersion = version;
  n->description = DuplicateText(s->description);
  char alias[kTableNameSize];
  unsigned counter = 0;
  MakeNumberedTableName(alias, "Alter", &counter);
  strcpyn(n->name, alias, sizeof n->name);
  n->tabFile = NewVFileHandle(temp, kKindTable);
  if (!n->tabFile) {
    FreeTableStorage(n);
    PostError(4, kMsgRestructureFailed, t->name, nullptr);
    return 0;
  }
  TableRecord *copy = nullptr;
  int ok = RecreateTableEmpty(n, 1) && FindTableEntry(alias, nullptr, &copy, 1) && copy;
  const bool objects = HasObjectStore(&s->objects) && t->objectMember;
  if (ok && objects) {
    CoordSys cs{};
    ok = GetBaseTableCoordSys(s, &cs) && CreateMapForTable(alias, &cs);
  }
  std::vector<int> newNumberOfOld(static_cast<std::size_t>(s->fieldCount), 0);
  for (int i = 0; i < count; ++i)
    if (oldPositions[i] >= 0) newNumberOfOld[static_cast<std::size_t>(oldPositions[i])] = i + 1;
  if (ok) {
    std::vector<ColumnAssignment> assignments;
    for (int i = 0; i < count; ++i) {
      if (oldPositions[i] < 0) continue;
      ColumnAssignment a{};
      a.column = i;
      a.kind = kAssignExpression;
      a.code = static_cast<const ExpressionCode *>(t->columns[oldPositions[i]].code);
      assignments.push_back(a);
    }
    std::int32_t last = 0;
    // With only new columns the rows still come over, empty, each with its object.
    if (GetTableRowCount(t) > 0)
      ok = CopyRows(copy, assignments.empty() ? nullptr : assignments.data(),
                    static_cast<int>(assignments.size()), t, 0, &last);
  }
  if (ok && copy->members[0]->editStore) ok = SaveTableEdits(copy->members[0], 0);
  if (ok) ok = CopyMetadata(t, copy->members[0], newNumberOfOld) && WriteTableDefinition(copy->members[0]);
  if (copy) {
    if (!ok) RollbackTable(copy->members[0]);
    CloseTable(copy);
  }
  // Blocks of the copy's files still cached would otherwise be written later, to files
  // that are moved or deleted by then.
  VFileFlushBlocks(-1);
  std::vector<std::string> made;
  for (const char *ext : {".tab", ".dat", ".dbf", ".map", ".id", ".ind", ".TAB", ".DAT", ".DBF", ".MAP",
                          ".ID", ".IND"}) {
    const std::string p = WithExtension(temp, ext);
    if (TableFileExists(p)) made.push_back(p);
  }
  // What a failed save of the copy may have left of its journal.
  std::vector<std::string> journal;
  for (const std::string &p : made)
    if (TableFileExists(p + "-journal")) journal.push_back(p + "-journal");
  for (const std::string &p : journal) RemoveFile(p.c_str());
  auto removeMade = [&]() {
    for (const std::string &p : made) RemoveFile(p.c_str());
  };
  if (!ok) {
    removeMade();
    PostError(4, kMsgRestructureFailed, t->name, nullptr);
    return 0;
  }

  // The columns whose index is built again: kept columns that had one.
  std::vector<std::string> indexed;
  for (int i = 0; i < count; ++i)
    if (oldPositions[i] >= 0 && s->fields[oldPositions[i]].index) indexed.push_back(fields[i].name);

  // Which new file takes the place of which file of the table. The old index file and the
  // object files of a table that no longer has objects go without a replacement.
  struct Move {
    std::string old, fresh;
  };
  std::vector<Move> moves;
  auto freshWithExtensionOf = [&](const std::string &old) {
    const std::string ext = ExtensionOf(old);
    for (const std::string &m : made)
      if (StringsEqualNoCase(ExtensionOf(m).c_str(), ext.c_str())) return m;
    return std::string();
  };
  std::vector<std::string> olds = {tab, OnDisk(TableFilePath(s->source.file))};
  if (HasObjectStore(&s->objects)) {
    olds.push_back(OnDisk(TableFilePath(s->objects.map.file)));
    olds.push_back(OnDisk(TableFilePath(s->objects.rowPositions.file)));
  }
  if (s->indexFile) olds.push_back(OnDisk(TableFilePath(s->indexFile->file)));
  else olds.push_back(OnDisk(WithExtension(tab, ".ind")));
  for (const std::string &old : olds) {
    if (old.empty()) continue;
    moves.push_back({old, freshWithExtensionOf(old)});
  }
  // Every new file must have a place.
  for (const std::string &m : made) {
    bool placed = false;
    for (const Move &v : moves) placed = placed || v.fresh == m;
    if (!placed) {
      removeMade();
      PostError(4, kMsgRestructureFailed, t->name, nullptr);
      return 0;
    }
  }

  OpenTableOptions o{};
  char keepName[kTableNameSize];
  strcpyn(keepName, t->name, sizeof keepName);
  o.alias = keepName;
  o.hide = t->hidden;
  CloseTable(t);
  t = nullptr;
  s = nullptr;
  int step = 0;
  auto rename = [&](const std::string &from, const std::string &to) {
    ++step;
    if (failStep && step == failStep) return false;
    return RenameFile(from.c_str(), to.c_str()) == 0;
  };
  std::vector<std::string> parked;  // per move, where the old file went
  ok = 1;
  for (const Move &v : moves) {
    char park[kMaxPath];
    if (!MakeTempFileName(park, dir[0] ? dir : nullptr)) {
      ok = 0;
      break;
    }
    if (!rename(v.old, park)) {
      RemoveFile(park);
      ok = 0;
      break;
    }
    parked.push_back(park);
  }
  std::size_t moved = 0;
  for (; ok && moved < moves.size(); ++moved)
    if (!moves[moved].fresh.empty() && !rename(moves[moved].fresh, moves[moved].old)) ok = 0;
  if (!ok) {
    for (std::size_t i = moved; i-- > 0;)
      if (!moves[i].fresh.empty()) RenameFile(moves[i].old.c_str(), moves[i].fresh.c_str());
    for (std::size_t i = parked.size(); i-- > 0;) RenameFile(parked[i].c_str(), moves[i].old.c_str());
    removeMade();
    OpenTableFile(tab.c_str(), &o);
    PostError(4, kMsgRestructureFailed, keepName, nullptr);
    return 0;
  }
  for (const std::string &p : parked) RemoveFile(p.c_str());
  removeMade();
  if (!OpenTableFile(tab.c_str(), &o)) return 0;
  TableRecord *again = nullptr;
  FindTableEntry(keepName, nullptr, &again, 1);
  for (const std::string &column : indexed) {
    int index = -1;
    if (again && FindColumn(again, column.c_str(), &index) &&
        !EnsureColumnIndex(again->members[0], index, 0, nullptr, nullptr))
      return 0;
  }
  return 1;
}

}  // namespace cv
