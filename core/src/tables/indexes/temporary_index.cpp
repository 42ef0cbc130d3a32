// Temporary indexes: the keys of an expression over a table's rows, kept per table and
// expression in one temporary index file and built again when they became stale (the
// table's data changed since), and the choice of the lookup method for a key lookup.
#include <cstring>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/table_hooks.h"
#include "tables/indexes/table_indexes.h"
#include "tables/sources/table_source.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// An entry is stale as soon as one member the expression refers to may have changed since the
// build; a null code makes every member count. A drilldown table is never reused, so its keys are
// built again on each request.
bool IsStale(const TableRecord *table, const TemporaryIndexEntry *e, const void *code) {
  if (table->tableType == kTableDrilldown) return true;
  for (int i = 0; i < table->memberCount && i < kMaxTableMembers; ++i) {
    const TableStorage *m = table->members[i];
    if (!m) continue;
    if (code && !RefersToStorage(static_cast<const ExpressionCode *>(code), m)) continue;
    if (m->source.kind == kSourceKindRemote) return true;
    // The entry holds the global change stamp read at the end of its build, so only a later change
    // is greater: with an entry stamped 7, a member at 7 is still covered and one at 8 is not.
    if (m->changeStamp > e->changeStamp) return true;
    // The stamp covers changes counted in memory; this compares the source file's time with the
    // time the index file had when the build ended.
    if (m->source.file && VFileModTime(m->source.file) > e->fileTime) return true;
  }
  return false;
}

// Fills a slot with the expression's key of every row of the table.
int BuildEntry(TableRecord *table, IndexFile *file, TemporaryIndexEntry *e, const void *code) {
  const TableEngineHooks &h = GetTableEngineHooks();
  int readers = 0;
  if (!BeginIndexWrite(file, &readers)) return 0;
  if (!AddIndexToFile(file, &e->record, e->type, e->width, e->unique)) {
    EndIndexWrite(file, readers);
    return 0;
  }
  IndexKey key{};
  // The key takes its form from the record, which AddIndexToFile has just set up, so this cannot
  // come earlier.
  int ok = InitIndexKey(&key, e->record.current.value.tag, e->record.current.width);
  e->keys = 0;
  if (ok && AcquireTable(table)) {
    table->currentRow = 0;
    ErrorStack *stack = GetErrorStack();
    while (ok && h.fetchRow(table, 1, 0)) {
      Value v{};
      // The depth noted here tells whether this row's evaluation posted errors; without new ones
      // nothing is cleared.
      int before = stack ? stack->entryCount : 0;
      if (!EvaluateExpression(static_cast<const ExpressionCode *>(code), &v)) {
        // A row whose value cannot be found gets the empty key.
        FreeValue(&v);
        v = Value{};
        if (stack && stack->entryCount > before) ClearErrors();
      }
      // A row for which no key value can be made is left out and the build goes on, while a failed
      // insertion ends it.
      if (MakeKeyValue(&v, &key, e->decimals, 0)) {
        // The row id is the table's own row number, which is why lookups through a temporary index
        // need no mapping.
        key.rowId = table->currentRow;
        if (!InsertIndexKey(file, &e->record, &key)) ok = 0;
        else ++e->keys;
      }
      FreeValue(&v);
    }
    ReleaseTable(table);
  } else {
    ok = 0;
  }
  FreeIndexKey(&key);
  // A partly filled index is taken out again while the file is still open for writing, so the
  // other entries' indexes stay alone in it.
  if (!ok) RemoveIndexFromFile(file, &e->record);
  EndIndexWrite(file, readers);
  if (!ok) {
    PostError(4, kMsgIndexCannotBuild, nullptr, nullptr);
    return 0;
  }
  e->fileTime = VFileModTime(file->file);
  e->changeStamp = CurrentTableChangeStamp();
  return 1;
}

// Frees the memory only. The entry must be out of the list, or the whole list on its way out, and
// the caller's pointer is dead afterwards.
void FreeEntry(TemporaryIndexEntry *e) {
  FreeIndexRecord(&e->record);
  ffree2(&e->text);
  ffree2(&e);
}

}  // namespace

// Finds the entry of the same form and text, builds it again when stale, or makes a new one. The
// file and record handed out stay owned by the table's cache, so callers must not free them or
// keep them past FreeTemporaryIndexes.
int GetTemporaryIndex(TableRecord *table, const void *code, const char *text, unsigned type,
                      int width, int decimals, int unique, IndexFile **fileOut,
                      IndexRecord **recordOut) {
  if (fileOut) *fileOut = nullptr;
  if (recordOut) *recordOut = nullptr;
  if (!table || !code || !text) return 0;
  if (!table->temporaryIndexes) {
    if (!falloc2(sizeof(TemporaryIndexCache), &table->temporaryIndexes, nullptr)) return 0;
    ListInit(&table->temporaryIndexes->entries);
  }
  TemporaryIndexCache *cache = table->temporaryIndexes;
  // One file serves all entries of the table. If it cannot be made, the cache stays without one
  // and the next call tries again.
  if (!cache->file) {
    int handle = NewTempVFile(nullptr);
    if (!handle || !CreateIndexFile(handle, 1, &cache->file)) {
      PostError(4, kMsgIndexCannotBuild, nullptr, nullptr);
      return 0;
    }
  }
  TemporaryIndexEntry *entry = nullptr;
  for (ListNode *n = cache->entries.first; n; n = n->next) {
    auto *e = reinterpret_cast<TemporaryIndexEntry *>(n);
    if (e->type == type && e->width == width && e->unique == (unique ? 1 : 0) &&
        std::strcmp(e->text, text) == 0) {
      entry = e;
      break;
    }
  }
  if (entry && IsStale(table, entry, code)) {
    int readers = 0;
    if (BeginIndexWrite(cache->file, &readers)) {
      RemoveIndexFromFile(cache->file, &entry->record);
      EndIndexWrite(cache->file, readers);
    }
    if (!BuildEntry(table, cache->file, entry, code)) {
      // An entry whose rebuild failed has no index behind it, so it leaves the list before a later
      // call can find it.
      ListRemove(&cache->entries, &entry);
      FreeEntry(entry);
      return 0;
    }
  } else if (!entry) {
    if (!falloc2(sizeof(TemporaryIndexEntry), &entry, nullptr)) return 0;
    std::size_t n = std::strlen(text);
    if (!falloc2(static_cast<std::uint32_t>(n + 1), &entry->text, nullptr)) {
      ffree2(&entry);
      return 0;
    }
    std::memcpy(entry->text, text, n + 1);
    entry->type = static_cast<std::uint8_t>(type);
    entry->width = width;
    entry->decimals = decimals;
    entry->unique = unique ? 1 : 0;
    // The entry joins the list only after a successful build, so a failure here has nothing to
    // unlink.
    if (!BuildEntry(table, cache->file, entry, code)) {
      FreeEntry(entry);
      return 0;
    }
    ListAdd(&cache->entries, &entry, 1);
  }
  if (fileOut) *fileOut = cache->file;
  if (recordOut) *recordOut = &entry->record;
  return 1;
}

void FreeTemporaryIndexes(TableRecord *table) {
  if (!table || !table->temporaryIndexes) return;
  TemporaryIndexCache *cache = table->temporaryIndexes;
  ListNode *n = cache->entries.first;
  while (n) {
    // The link lies inside the entry, so it is read before the entry is freed.
    ListNode *next = n->next;
    FreeEntry(reinterpret_cast<TemporaryIndexEntry *>(n));
    n = next;
  }
  if (cache->file) {
    while (cache->file->uses > 0) EndIndexFileUse(cache->file);
    CloseIndexFile(cache->file);  // temporary: the file goes too
  }
  ffree2(&table->temporaryIndexes);
}

namespace {

// Gives the table layer's mapping the untyped signature a KeyLookup stores, casting the pointers
// back to the types PrepareKeyLookup put there.
std::int32_t MapRowId(void *table, void *member, std::int32_t rowId) {
  return GetTableEngineHooks().rowIdToRowNumber(static_cast<TableRecord *>(table),
                                                static_cast<TableStorage *>(member), rowId);
}

}  // namespace

// Prefers the index of a single column and falls back to a temporary index when the expression,
// the table or a failure rules that out. The lookup must be zeroed or prepared earlier, since its
// old uses and search key are released first.
int PrepareKeyLookup(TableRecord *table, const void *code, const char *text, int unique,
                     int forceTemporary, KeyLookup *lookup, std::int32_t *count) {
  if (count) *count = 0;
  if (!lookup) return 0;
  FreeKeyLookup(lookup);
  if (!table || !code) return 0;
  lookup->table = table;
  lookup->mapRowId = MapRowId;
  bool live = table->memberCount > 0 && table->members[0] &&
              table->members[0]->source.kind == kSourceKindRemote;
  void *ref = nullptr;
  std::uint8_t column = 0;
  int method = kLookupTemporary;
  int member = -1;
  if (!forceTemporary && !unique && !live &&
      GetSingleColumnRef(static_cast<const ExpressionCode *>(code), &ref, &column)) {
    for (int i = 0; i < table->memberCount && i < kMaxTableMembers; ++i)
      if (table->members[i] == ref) member = i;
    if (member >= 0) {
      switch (table->storageClass) {
        case kClassBase:
        case kClassAllRows:
          method = kLookupColumnIndex;
          break;
        case kClassJoin:
          // In a join only the last member's column index is used; a column of another member gets
          // a temporary index.
          method = member == table->memberCount - 1 ? kLookupColumnIndex : kLookupTemporary;
          break;
        case kClassView: {
          std::int32_t rows = SourceRowCount(&table->members[member]->source);
          std::int32_t viewRows = table->viewRowCount;
          // The view must hold a fair share of the rows, or too many entries would be skipped.
          // With integer division, 5000 rows and 600 in the view give 8 and use the column index;
          // 400 in the view give 12 and do not.
          if ((rows < 10 && viewRows == 0) || (viewRows > 0 && rows / viewRows < 10))
            method = kLookupViewIndex;
          break;
        }
        default:
          break;
      }
    }
  }
  if (method == kLookupColumnIndex || method == kLookupViewIndex) {
    TableStorage *m = table->members[member];
    IndexFile *file = nullptr;
    IndexRecord *record = nullptr;
    ErrorStack *stack = GetErrorStack();
    int before = stack ? stack->entryCount : 0;
    if (EnsureColumnIndex(m, column, 0, &file, &record)) {
      lookup->method = method;
      lookup->file = file;
      lookup->record = record;
      lookup->member = m;
    } else {
      // Failing to get a column index is no failure of the lookup: the errors it posted are
      // cleared and the temporary index takes over.
      if (stack && stack->entryCount > before) ClearErrors();
      method = kLookupTemporary;
    }
  }
  if (method == kLookupTemporary) {
    // The key takes the expression's type; texts are keyed on their first 255 bytes.
    Value probe{};
    unsigned type = kTagChar;
    int width = kIndexMaxWidthTemporary;
    int decimals = -1;
    if (table->storageClass == kClassBase && GetSingleColumnRef(static_cast<const ExpressionCode *>(code), &ref, &column) &&
        member >= 0 && column < table->members[member]->fieldCount) {
      const FieldDef &f = table->members[member]->fields[column];
      type = f.type;
      width = f.type == kTagChar ? f.width : GetIndexKeyWidth(f.type);
      decimals = f.decimals;
    } else if (table->currentRow > 0 &&
               EvaluateExpression(static_cast<const ExpressionCode *>(code), &probe)) {
      type = IsStringTag(probe.tag) ? kTagChar : probe.tag;
      if (type != kTagChar) width = GetIndexKeyWidth(type);
    }
    FreeValue(&probe);
    // A type without a key width of its own is keyed as text.
    if (width <= 0) {
      type = kTagChar;
      width = kIndexMaxWidthTemporary;
    }
    IndexFile *file = nullptr;
    IndexRecord *record = nullptr;
    if (!GetTemporaryIndex(table, code, text ? text : "", type, width, decimals, unique, &file,
                           &record)) {
      *lookup = KeyLookup{};
      return 0;
    }
    lookup->method = kLookupTemporary;
    lookup->file = file;
    lookup->record = record;
  }
  // Counting walks the whole index, so it is done only for callers that ask.
  if (count) *count = CountLookupRows(lookup);
  return 1;
}

}  // namespace cv
