// Restructuring a table (Alter Table): new columns, changed types and widths, dropped,
// renamed and reordered columns.
//
// The table is never changed in place (table_rewrite.h): a new table with the new columns
// is written beside it, filled with the rows through the same row copy that Insert ...
// Select uses (so values are converted to the new types exactly as a user's Insert
// converts them; objects travel with the rows), given the table's metadata with the
// per-column keys moved to the new column numbers, and saved; then its files take the
// places of the table's. The index file is not carried over: the indexes of kept columns
// are built again for the new column numbers once the table is open.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/edits/row_edit.h"
#include "tables/edits/row_range_copy.h"
#include "tables/edits/row_stream.h"
#include "tables/seamless_tables.h"
#include "tables/definition/table_definition.h"
#include "tables/indexes/table_indexes.h"
#include "tables/metadata/table_metadata.h"
#include "tables/sources/table_source.h"
#include "tables/structure/table_structure.h"
#include "tables/edits/table_write_lock.h"
#include "foundation/message_ids.h"
#include "tables/structure/table_file_paths.h"
#include "tables/structure/table_rewrite.h"
#include "tables/table_versions.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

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

// The index file the table would be given beside its definition.
std::string IndexFileNameOf(TableStorage *s) {
  const int handle = NewVFileFor(s->tabFile, nullptr, kKindIndex);
  if (!handle) return {};
  const std::string path = TableFilePath(handle);
  VFileFree(handle);
  return path;
}

}  // namespace

int RestructureTable(const char *name, const FieldDef *fields, const int *oldPositions, int count) {
  TableRecord *t = nullptr;
  if (!name || !FindTableEntry(name, nullptr, &t, 1) || !t) {
    TakeRewriteFailureStep();
    PostTableNotOpen(kMsgTableNotOpen, name ? name : "");
    return 0;
  }
  if (t->tableType != kTableOrdinary || t->storageClass != kClassBase || !t->ownsMembers ||
      t->memberCount < 1 || !t->members[0] || t->sourceTableCount > 0 || count < 1 || !fields ||
      !oldPositions || IsSeamlessMember(t)) {
    // A member of a seamless table keeps the structure its fellow members share.
    TakeRewriteFailureStep();
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return 0;
  }
  TableStorage *s = t->members[0];
  if (t->access == kAccessReadOnly || s->access == kAccessReadOnly || (s->access & kAccessNoStructure) ||
      s->dbmsLinked || s->wfsLinked ||
      (s->source.kind != kSourceKindNative && s->source.kind != kSourceKindDbase)) {
    TakeRewriteFailureStep();
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return 0;
  }
  const EditStore *store = GetEditStore(s);
  if (store && EditStoreEntryCount(store) > 0) {
    TakeRewriteFailureStep();
    PostError(4, kMsgUnsavedEdits, t->name, nullptr);
    return 0;
  }
  for (int i = 0; i < count; ++i)
    if (oldPositions[i] >= s->fieldCount || oldPositions[i] >= t->columnCount) {
      TakeRewriteFailureStep();
      PostError(4, kMsgTableNotUsable, t->name, nullptr);
      return 0;
    }
  unsigned needType = 0;
  int version = RequiredTableVersion(fields, count, &needType);
  if (version < s->tableVersion) version = s->tableVersion;
  if (version < 300) version = 300;

  // Locked from the first read to the last move, as Pack Table is.
  TableWriteLock lock;
  if (!lock.Take(s) || !TableFilesUnreplaced(s, &lock, t->name)) {
    TakeRewriteFailureStep();
    PostError(4, kMsgRestructureFailed, t->name, nullptr);
    return 0;
  }
  // The new, empty table beside the table, filled through the row copy.
  TableRewrite w;
  if (!BeginTableRewrite(&w, t, fields, count, version, s->description, "Alter", kMsgRestructureFailed)) return 0;
  std::vector<int> newNumberOfOld(static_cast<std::size_t>(s->fieldCount), 0);
  for (int i = 0; i < count; ++i)
    if (oldPositions[i] >= 0) newNumberOfOld[static_cast<std::size_t>(oldPositions[i])] = i + 1;
  std::vector<ColumnAssignment> assignments;
  for (int i = 0; i < count; ++i) {
    if (oldPositions[i] < 0) continue;
    ColumnAssignment a{};
    a.column = i;
    a.kind = kAssignExpression;
    a.code = static_cast<const ExpressionCode *>(t->columns[oldPositions[i]].code);
    assignments.push_back(a);
  }
  int ok = 1;
  std::int32_t last = 0;
  // With only new columns the rows still come over, empty, each with its object. They go
  // straight into the new table's files (row_stream.h): nothing of them is held in memory.
  const std::int32_t rows = GetTableRowCount(t);
  if (rows > 0) {
    RowStream *stream = BeginRowStream(w.copy->members[0]);
    ok = stream && CopyRowRange(w.copy, assignments.empty() ? nullptr : assignments.data(),
                                static_cast<int>(assignments.size()), t, 1, rows, &last, nullptr, stream);
    if (stream && !EndRowStream(stream, ok)) ok = 0;
  }
  if (ok) ok = CopyMetadata(t, w.copy->members[0], newNumberOfOld) && WriteTableDefinition(w.copy->members[0]);
  // Kept columns that had an index have it in the new table before its files move in.
  if (ok) {
    std::vector<RewriteIndex> indexes;
    for (int i = 0; i < count; ++i)
      if (oldPositions[i] >= 0 && s->fields[oldPositions[i]].index)
        indexes.push_back({i, s->fields[oldPositions[i]].index->unique ? 1 : 0, 0});
    ok = BuildRewriteIndexes(&w, indexes);
  }
  if (!EndTableCopy(&w, ok)) return 0;

  // Every file of the table is replaced, the index file by the new one (or it goes).
  std::vector<std::string> olds = {w.tab, TableFilePath(s->source.file)};
  if (HasObjectStore(&s->objects)) {
    olds.push_back(TableFilePath(s->objects.map.file));
    olds.push_back(TableFilePath(s->objects.rowPositions.file));
  }
  olds.push_back(s->indexFile ? TableFilePath(s->indexFile->file) : IndexFileNameOf(s));
  return SwapTableFiles(&w, olds, true, false, {}, &lock);
}

}  // namespace cv
