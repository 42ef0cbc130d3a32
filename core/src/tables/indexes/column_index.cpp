// The column indexes of a table storage: its .IND file beside the .TAB, indexes built on
// demand, dropped, rebuilt when the data file is newer, and brought in line with the
// definition when another program changed or removed the index file.
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "byte_order.h"
#include "tables/deferred_statements.h"
#include "foundation/error_stack.h"
#include "foundation/existing_file_record.h"
#include "foundation/file_kinds.h"
#include "tables/indexes/index_key_runs.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/numbers.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/edits/row_edit.h"
#include "tables/definition/table_definition.h"
#include "tables/table_hooks.h"
#include "tables/indexes/table_indexes.h"
#include "tables/sources/table_source.h"
#include "tables/edits/table_write_lock.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

void FreeRecordHandle(IndexRecord **record) {
  if (!record || !*record) return;
  FreeIndexRecord(*record);
  ffree2(record);
}

void QueueDropIndex(const TableStorage *s, const FieldDef &field) {
  const char *table = s->owner ? s->owner->name : s->name;
  char text[128];
  std::snprintf(text, sizeof text, "Drop Index %s(%s)", table, field.name);
  QueueDeferredStatement(0, text);
}

// The owner's indexes after its index file was reloaded (or went away): records whose
// index the definition still lists are refreshed, the others closed with a Drop Index
// queued so that the definition follows, and indexes the definition lists anew are taken.
void ReloadIndexOwner(IndexFile *file, int openFailed) {
  auto *s = static_cast<TableStorage *>(file->owner);
  if (!s || !s->fields) return;
  FieldDef *fresh = nullptr;
  int count = 0;
  if (!openFailed) fresh = ReadFieldDefsFromTab(s->tabFile, file, &count);
  for (int i = 0; i < s->fieldCount; ++i) {
    FieldDef &f = s->fields[i];
    if (!f.index) {
      // An index another program made on the column since: ours too from now on, so that
      // our saves keep it in line with the rows.
      for (int j = 0; fresh && j < count; ++j)
        if (fresh[j].index && StringsEqualNoCase(fresh[j].name, f.name)) {
          f.index = fresh[j].index;
          fresh[j].index = nullptr;
          break;
        }
      continue;
    }
    IndexRecord *replacement = nullptr;
    for (int j = 0; fresh && j < count; ++j) {
      if (fresh[j].index && StringsEqualNoCase(fresh[j].name, f.name)) {
        replacement = fresh[j].index;
        fresh[j].index = nullptr;
        break;
      }
    }
    if (replacement) {
      FreeRecordHandle(&f.index);
      f.index = replacement;
    } else {
      CloseIndexRecord(&f.index);
      QueueDropIndex(s, f);
    }
  }
  FreeFieldDefIndexes(&fresh, count);
}

// One step of a build: the keys of the next rows for at most two seconds. The keys are
// gathered in sorted runs of bounded size (written to a working file beside the index
// when there is more than one), and once all are in the tree is built from its leaves up
// in one pass as the runs are merged (inserting them one at a time rewrote a leaf per
// key; holding them all took memory in proportion to the rows).
struct ColumnBuild {
  TableStorage *storage;
  IndexFile *file;
  IndexRecord *record;
  int column;
  std::int32_t next;
  std::int32_t total;
  IndexKey key;
  std::unique_ptr<IndexKeyRuns> runs;
};

int TakeEntries(void *context, std::uint8_t *entries, std::uint32_t n) {
  return static_cast<IndexKeyRuns *>(context)->Next(entries, n, false) == 1 ? 1 : 0;
}

// The gathered keys written as the index's tree. 0 a failure, or a unique index that
// meets a key twice (found before anything is written).
int FillFromRuns(ColumnBuild *b) {
  IndexKeyRuns &runs = *b->runs;
  if (!runs.Finish()) return 0;
  if (b->record->unique && runs.Count() > 0) {
    const std::size_t es = static_cast<std::size_t>(b->key.width) + 4;
    std::vector<std::uint8_t> entry(es);
    for (std::uint32_t i = 0; i < runs.Count(); ++i)
      if (runs.Next(entry.data(), 1, true) != 1) return 0;
    if (!runs.Rewind()) return 0;
  }
  return FillIndexSlotFrom(b->file, b->record->slot, runs.Count(), TakeEntries, &runs);
}

int BuildStep(void *context) {
  auto *b = static_cast<ColumnBuild *>(context);
  if (!b->key.bytes && !InitIndexKey(&b->key, b->record->current.value.tag, b->record->current.width))
    return -1;
  FieldDef *fields = b->storage->fields;
  std::uint32_t start = GetTickHundredths();
  if (!b->runs) {
    b->runs = std::make_unique<IndexKeyRuns>(b->key.width, IndexKeyRunBytes());
    char path[kMaxPath];
    if (VFileGetPath(b->file->file, path) >= 0) b->runs->SetWorkBeside(path);
  }
  while (b->next <= b->total) {
    std::int32_t row = b->next++;
    if (!ReadSourceRecord(&b->storage->source, fields, row)) {
      if (GetLastErrorCode()) return -1;
      continue;  // a deleted row has no key
    }
    if (!MakeKeyValue(&fields[b->column].value, &b->key, fields[b->column].decimals,
                      b->file->normId))
      continue;
    b->key.rowId = row;
    if (!EncodeIndexKey(&b->key, nullptr)) return -1;
    if (!b->runs->Add(b->key.bytes, static_cast<std::uint32_t>(row))) return -1;
    // The clock is read every 256 rows: reading it for each of a million cost more than
    // the keys' encoding.
    if ((row & 255) == 0 && GetTickHundredths() - start >= 200 && b->next <= b->total) return 1;
  }
  return FillFromRuns(b) ? 0 : -1;
}

}  // namespace

// A use for writing while readers hold the file: their uses are put down and taken up
// again afterwards, so that the file is opened for writing by a use of its own (the
// virtual file layer would otherwise let the writer share the readers' open).
int BeginIndexWrite(IndexFile *file, int *readers) {
  *readers = file->uses;
  for (int i = 0; i < *readers; ++i) EndIndexFileUse(file);
  if (BeginIndexFileUse(file, 2)) return 1;
  for (int i = 0; i < *readers; ++i) BeginIndexFileUse(file, 1);
  *readers = 0;
  return 0;
}

int EndIndexWrite(IndexFile *file, int readers) {
  int ok = EndIndexFileUse(file);
  for (int i = 0; i < readers; ++i) BeginIndexFileUse(file, 1);
  return ok;
}

void InstallIndexOwnerReload() { SetIndexOwnerReload(ReloadIndexOwner); }

int OpenTableIndexFile(TableStorage *storage, int tabFile) {
  if (!storage || !tabFile) return 0;
  char tab[kMaxPath];
  if (VFileGetPath(tabFile, tab) < 0) return 0;
  // The index file as found beside the definition (in its own letter case) is the one
  // the handle names: it is not looked for again.
  FileRecord found;
  if (!MakeExistingFileRecord(tab, &found, kKindIndex)) return 1;
  int handle = NewVFileHandleOfRecord(found, 1);
  if (!handle) return 0;
  IndexFile *file = nullptr;
  if (!LoadIndexFile(handle, 0, &file)) return 0;  // the handle went with the failed load
  file->owner = storage;
  storage->indexFile = file;
  return 1;
}

int GetColumnIndexRecord(TableStorage *storage, int column, IndexFile **file,
                         IndexRecord **record) {
  if (file) *file = nullptr;
  if (record) *record = nullptr;
  if (!storage || column < 0 || column >= storage->fieldCount || !storage->fields[column].index)
    return 0;
  if (file) *file = storage->indexFile;
  if (record) *record = storage->fields[column].index;
  return 1;
}

void CloseIndexRecord(IndexRecord **record) {
  if (!record || !*record) return;
  const TableEngineHooks &h = GetTableEngineHooks();
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next) {
    if (!t->joinState || t->closing || !h.joinUsesIndex(t, *record)) continue;
    t->closing = 1;
    char text[64];
    std::snprintf(text, sizeof text, "close table %s", t->name);
    QueueDeferredStatement(0, text);
  }
  FreeRecordHandle(record);
}

int DropIndexFromFile(IndexFile *file, IndexRecord **record) {
  if (!file || !record || !*record) return 0;
  int readers = 0;
  int ok = 0;
  if (BeginIndexWrite(file, &readers)) {
    // Taking up a file another program changed reads its indexes again: one it dropped
    // meanwhile is gone from the record too, with nothing left to remove.
    ok = *record ? RemoveIndexSlot(file, (*record)->slot) : 1;
    if (!EndIndexWrite(file, readers)) ok = 0;
  }
  CloseIndexRecord(record);
  return ok;
}

void DropColumnIndexes(TableStorage *storage, const int *columns, int count) {
  if (!storage || !storage->fields) return;
  int n = count < 0 ? storage->fieldCount : count;
  for (int i = 0; i < n; ++i) {
    int c = count < 0 ? i : columns[i];
    if (c < 0 || c >= storage->fieldCount || !storage->fields[c].index) continue;
    if (storage->indexFile) DropIndexFromFile(storage->indexFile, &storage->fields[c].index);
    else CloseIndexRecord(&storage->fields[c].index);
  }
}

namespace {

struct IndexDrop {
  TableStorage *storage;
  int column;
};

int DropColumnIndex(void *context) {
  auto *d = static_cast<IndexDrop *>(context);
  TableStorage *s = d->storage;
  int column = d->column;
  // A definition that lists an index its file lost is written again without it.
  DropColumnIndexes(s, &column, 1);
  // With the last index gone its file goes too (an empty index file was left behind).
  bool anyIndex = false;
  for (int i = 0; i < s->fieldCount && !anyIndex; ++i) anyIndex = s->fields[i].index != nullptr;
  if (!anyIndex && s->indexFile) {
    IndexFile *file = s->indexFile;
    while (file->uses > 0) EndIndexFileUse(file);
    file->temporary = 1;  // closing deletes it
    CloseIndexFile(file);
    s->indexFile = nullptr;
  }
  return WriteTableDefinition(s);
}

}  // namespace

int DropIndex(TableRecord *table, int column) {
  if (!table || table->memberCount < 1 || !table->members[0]) return 0;
  TableStorage *s = table->members[0];
  if (column < 0 || column >= s->fieldCount) return 0;
  // The index file and the definition change together or not at all, as for Create Index.
  IndexDrop drop{s, column};
  const int ok = JournalDefinitionChange(s, DropColumnIndex, &drop);
  GetTableEngineHooks().refreshMenus();
  return ok;
}

namespace {

// The build itself; the caller holds the table's source in use (or lets each read open it).
int BuildColumnIndex(TableStorage *storage, int column, int unique, int acquire) {
  TableRecord *table = storage->owner;
  FieldDef &field = storage->fields[column];
  if (acquire && !AcquireTable(table)) return 0;
  bool live = storage->source.kind == kSourceKindRemote;
  bool madeFile = false;
  bool ok = true;
  if (!storage->indexFile) {
    // A live table's rows stay on the server: its index lives in a temporary file of its
    // own (deleted when closed), never beside the table's definition.
    int handle = live ? NewTempVFile(nullptr) : NewVFileFor(storage->tabFile, nullptr, kKindIndex);
    IndexFile *file = nullptr;
    if (!handle || !CreateIndexFile(handle, live ? 1 : 0, &file)) {
      ok = false;
    } else {
      file->owner = storage;
      storage->indexFile = file;
      madeFile = true;
    }
  }
  IndexFile *file = storage->indexFile;
  IndexRecord *record = nullptr;
  bool inUse = false;
  bool slotAdded = false;
  int readers = 0;
  if (ok && !BeginIndexWrite(file, &readers)) {
    PostError(4, kMsgIndexNotWritable, nullptr, nullptr);
    ok = false;
  }
  inUse = ok;
  if (ok && !falloc2(sizeof(IndexRecord), &record, nullptr)) ok = false;
  int width = field.type == kTagChar ? field.width : GetIndexKeyWidth(field.type);
  if (ok && !AddIndexToFile(file, record, field.type, width, unique)) {
    if (!GetLastErrorCode()) PostError(4, kMsgTableFilesUnusable, nullptr, nullptr);
    ok = false;
  }
  slotAdded = ok;
  if (ok) {
    ColumnBuild build{};
    build.storage = storage;
    build.file = file;
    build.record = record;
    build.column = column;
    build.next = 1;
    build.total = GetTableRowCount(table);
    if (build.total > 0 || live) {
      const TableEngineHooks &h = GetTableEngineHooks();
      ok = h.runProgress(live ? kMsgIndexBuildingRemote : kMsgIndexBuilding, table->name, BuildStep, &build) != 0;
    }
    FreeIndexKey(&build.key);
  }
  if (!ok && slotAdded) RemoveIndexSlot(file, record->slot);
  // The keys written must all reach the file, or the index is not there.
  if (inUse && !EndIndexWrite(file, readers) && ok) {
    ok = false;
    if (BeginIndexWrite(file, &readers)) {
      RemoveIndexSlot(file, record->slot);
      EndIndexWrite(file, readers);
    }
  }
  if (ok) {
    field.index = record;
    record = nullptr;
  } else {
    FreeRecordHandle(&record);
    if (madeFile) {
      // A file made for this build alone goes again.
      VFileDeleteFile(file->file);
      CloseIndexFile(file);
      storage->indexFile = nullptr;
    }
  }
  if (acquire) ReleaseTable(table);
  return ok ? 1 : 0;
}

}  // namespace

namespace {

// An index added to a column: built, then listed in the definition.
struct IndexAddition {
  TableStorage *storage;
  int column, unique;
  bool live, hadFile;
  bool added = false;
};

int AddColumnIndex(void *context) {
  auto *a = static_cast<IndexAddition *>(context);
  TableStorage *storage = a->storage;
  int column = a->column;
  if (!BuildColumnIndex(storage, column, a->unique, 1)) {
    PostError(4, kMsgIndexCannotBuild, nullptr, nullptr);
    return 0;
  }
  if (!a->live && !WriteTableDefinition(storage)) {
    // An index the definition does not list is not there: it goes again, and so does
    // an index file made for it alone.
    DropColumnIndexes(storage, &column, 1);
    if (!a->hadFile && storage->indexFile) {
      IndexFile *file = storage->indexFile;
      while (file->uses > 0) EndIndexFileUse(file);
      file->temporary = 1;  // closing deletes it
      CloseIndexFile(file);
      storage->indexFile = nullptr;
    }
    PostError(4, kMsgIndexCannotBuild, nullptr, nullptr);
    return 0;
  }
  a->added = true;
  return 1;
}

}  // namespace

int EnsureColumnIndex(TableStorage *storage, int column, int unique, IndexFile **fileOut,
                      IndexRecord **recordOut) {
  if (fileOut) *fileOut = nullptr;
  if (recordOut) *recordOut = nullptr;
  if (!storage || !storage->owner || column < 0 || column >= storage->fieldCount) return 0;
  TableRecord *table = storage->owner;
  FieldDef &field = storage->fields[column];
  if (field.index) {
    if ((field.index->unique != 0) != (unique != 0)) {
      PostError(4, kMsgIndexOtherUnique, field.name, nullptr);
      PostError(4, kMsgIndexCannotBuild, nullptr, nullptr);
      return 0;
    }
    return GetColumnIndexRecord(storage, column, fileOut, recordOut);
  }
  if (storage->editStore) {
    PostError(4, kMsgIndexTableEdited, nullptr, nullptr);
    PostError(4, kMsgIndexCannotBuild, nullptr, nullptr);
    return 0;
  }
  // Tables read through an outside reader, and tables whose files may not be written
  // (opened read-only, or on a read-only medium), get no index files.
  if (storage->access == kAccessReadOnly || storage->source.kind == kSourceKindFme ||
      storage->wfsLinked ||
      (storage->source.kind == kSourceKindDbase && storage->source.options.alternateFormat)) {
    PostError(4, kMsgTableCannotChangeThisWay, table->name, nullptr);
    PostError(4, kMsgIndexCannotBuild, nullptr, nullptr);
    return 0;
  }
  IndexAddition addition{storage, column, unique, storage->source.kind == kSourceKindRemote,
                         storage->indexFile != nullptr};
  // A live table's index is a temporary file of its own; any other table's index file and
  // definition change together or not at all.
  const int ok = addition.live ? AddColumnIndex(&addition) : JournalDefinitionChange(storage, AddColumnIndex, &addition);
  if (!ok) {
    if (addition.added) {
      // The change could not be made to stand (its journal could not be ended): the files
      // were put back without the index, which goes from memory too.
      CloseIndexRecord(&storage->fields[column].index);
      PostError(4, kMsgIndexCannotBuild, nullptr, nullptr);
    }
    return 0;
  }
  GetTableEngineHooks().refreshMenus();
  return GetColumnIndexRecord(storage, column, fileOut, recordOut);
}

namespace {

// One column's keys as the rows are read again.
struct ColumnRefill {
  int column = 0;
  IndexRecord *record = nullptr;
  IndexKey key{};
  std::unique_ptr<IndexKeyRuns> runs;
};

}  // namespace

int RefillColumnIndexes(TableStorage *storage, const std::vector<int> &columns, std::int32_t rows,
                        FieldDef *buffer, bool (*stopAsked)(void *context), void *context) {
  IndexFile *file = storage->indexFile;
  if (!file || !buffer) return 0;
  std::vector<ColumnRefill> refills(columns.size());
  char path[kMaxPath];
  const bool named = VFileGetPath(file->file, path) >= 0;
  int ok = 1;
  for (std::size_t k = 0; k < columns.size() && ok; ++k) {
    ColumnRefill &r = refills[k];
    r.column = columns[k];
    r.record = storage->fields[r.column].index;
    if (!r.record || !InitIndexKey(&r.key, r.record->current.value.tag, r.record->current.width)) {
      ok = 0;
      break;
    }
    r.runs = std::make_unique<IndexKeyRuns>(r.key.width, IndexKeyRunBytes());
    if (named) r.runs->SetWorkBeside(path);
  }
  // Every row read once, each indexed column's key gathered from it as a build does.
  for (std::int32_t row = 1; ok && row <= rows; ++row) {
    if (stopAsked && stopAsked(context)) {
      ok = 0;
      break;
    }
    // A deleted row has no key; a read that failed posted an error (a warning posted
    // before the save, such as an update's that it cannot be undone, is none).
    const unsigned failures = FailuresPosted();
    if (!ReadSourceRecord(&storage->source, buffer, row)) {
      if (FailuresPosted() != failures) ok = 0;
      continue;
    }
    for (ColumnRefill &r : refills) {
      const FieldDef &f = buffer[r.column];
      if (!MakeKeyValue(&f.value, &r.key, f.decimals, file->normId)) continue;
      r.key.rowId = row;
      if (!EncodeIndexKey(&r.key, nullptr) || !r.runs->Add(r.key.bytes, static_cast<std::uint32_t>(row))) {
        ok = 0;
        break;
      }
    }
  }
  // Each tree is emptied only once its keys are all in hand: a unique index that meets a
  // key twice fails before it changes.
  for (ColumnRefill &r : refills) {
    if (ok && !r.runs->Finish()) ok = 0;
    if (ok && r.record->unique && r.runs->Count() > 0) {
      std::vector<std::uint8_t> entry(static_cast<std::size_t>(r.key.width) + 4);
      for (std::uint32_t i = 0; ok && i < r.runs->Count(); ++i)
        if (r.runs->Next(entry.data(), 1, true) != 1) ok = 0;
      if (ok && !r.runs->Rewind()) ok = 0;
    }
  }
  for (ColumnRefill &r : refills) {
    if (ok && (!ClearIndexSlot(file, r.record->slot) ||
               !FillIndexSlotFrom(file, r.record->slot, r.runs->Count(), TakeEntries, r.runs.get())))
      ok = 0;
    FreeIndexKey(&r.key);
  }
  return ok;
}

int RebuildStaleIndexes(TableStorage *storage) {
  if (!storage || !storage->indexFile || !storage->source.file) return 1;
  std::int64_t data = VFileModTime(storage->source.file);
  std::int64_t index = VFileModTime(storage->indexFile->file);
  if (data <= 0 || index <= 0 || data <= index) return 1;
  if (storage->access == kAccessReadOnly) {
    // Its files may not be written: the stale indexes are only forgotten, so that
    // lookups do not trust them.
    for (int i = 0; i < storage->fieldCount; ++i)
      if (storage->fields[i].index) CloseIndexRecord(&storage->fields[i].index);
    while (storage->indexFile->uses > 0) EndIndexFileUse(storage->indexFile);
    CloseIndexFile(storage->indexFile);
    storage->indexFile = nullptr;
    return 1;
  }
  // Which columns had indexes, and of which kind.
  int columns[kDbfMaxColumns + 5];
  int uniques[kDbfMaxColumns + 5];
  int n = 0;
  for (int i = 0; i < storage->fieldCount && n < kDbfMaxColumns; ++i) {
    if (!storage->fields[i].index) continue;
    columns[n] = i;
    uniques[n] = storage->fields[i].index->unique;
    ++n;
    FreeRecordHandle(&storage->fields[i].index);
  }
  IndexFile *old = storage->indexFile;
  while (old->uses > 0) EndIndexFileUse(old);
  old->temporary = 1;  // closing deletes it
  CloseIndexFile(old);
  storage->indexFile = nullptr;
  bool ok = true;
  for (int i = 0; i < n && ok; ++i) ok = BuildColumnIndex(storage, columns[i], uniques[i], 0) != 0;
  if (ok) WriteTableDefinition(storage);
  if (!ok) {
    DropColumnIndexes(storage, nullptr, -1);
    if (storage->indexFile) {
      while (storage->indexFile->uses > 0) EndIndexFileUse(storage->indexFile);
      storage->indexFile->temporary = 1;
      CloseIndexFile(storage->indexFile);
      storage->indexFile = nullptr;
    }
    WriteTableDefinition(storage);
  }
  // The index file made again is the storage's own.
  NoteOpenedTableFiles(storage);
  return ok ? 1 : 0;
}

}  // namespace cv
