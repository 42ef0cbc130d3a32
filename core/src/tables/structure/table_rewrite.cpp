// The rewrite-beside-and-swap flow shared by Pack Table and Alter Table (table_rewrite.h).
#include "tables/structure/table_rewrite.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "tables/index_file.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/map_file/map_file.h"
#include "tables/open_tables.h"
#include "tables/rows/object_store.h"
#include "tables/sources/table_source.h"
#include "tables/table_hooks.h"
#include "tables/edits/row_edit.h"
#include "tables/indexes/table_indexes.h"
#include "tables/structure/table_structure.h"
#include "tables/structure/table_file_paths.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

int g_failStep = 0;

char *DuplicateText(const char *text) {
  if (!text) return nullptr;
  char *copy = nullptr;
  const std::size_t n = std::strlen(text) + 1;
  if (!falloc2(n, &copy, nullptr)) return nullptr;
  std::memcpy(copy, text, n);
  return copy;
}

int Fail(TableRewrite *w, const char *name) {
  PostError(4, w->failMessage, name, nullptr);
  return 0;
}

void RemoveMade(TableRewrite *w) {
  for (const std::string &p : w->made) RemoveFile(p.c_str());
}

bool IsDefinition(const std::string &path) { return StringsEqualNoCase(ExtensionOf(path).c_str(), ".tab"); }

// The bytes of the definition `from` as the file `to` (replaced when it is there).
bool CopyDefinition(const std::string &from, const std::string &to) {
  char osFrom[kMaxPath * 4], osTo[kMaxPath * 4];
  if (!PathToOs(from.c_str(), osFrom, sizeof osFrom) || !PathToOs(to.c_str(), osTo, sizeof osTo)) return false;
  std::error_code error;
  std::filesystem::copy_file(osFrom, osTo, std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

// Nothing holds the storage's files open: no use of its rows, objects or index, no edits.
bool IsUnheld(const TableStorage *s) {
  if (!s || s->useCount > 0 || s->source.useCount != 0 || s->editStore) return false;
  const bool map = s->objects.kind == kStoreMapFile || s->objects.kind == kStoreNamedMapFile;
  if (map && s->objects.map.uses > 0) return false;
  return !s->indexFile || s->indexFile->uses == 0;
}

std::vector<int> TableFileHandles(const TableStorage *s) {
  std::vector<int> handles = {s->tabFile, s->source.file};
  if (HasObjectStore(&s->objects)) {
    handles.push_back(s->objects.map.file);
    handles.push_back(s->objects.rowPositions.file);
  }
  if (s->indexFile) handles.push_back(s->indexFile->file);
  handles.erase(std::remove(handles.begin(), handles.end(), 0), handles.end());
  return handles;
}

// The storage reads its rows, objects and index again from the files moved in under it, as
// it reads files another program replaced; its windows hear that every row changed once all
// is read (a window that redrew on the first change found would meet the next one while it
// draws).
int ReadMovedInFiles(TableStorage *s) {
  // Without the storage the use tells no window: the columns are the table's own.
  int ok = OpenTableSource(nullptr, &s->source, 1);
  if (ok) {
    if (s->source.currentRecord > 0 && s->fields) ReadSourceRecord(&s->source, s->fields, s->source.currentRecord);
    ok = ReleaseTableSource(&s->source);
  }
  ObjectStore *o = &s->objects;
  if (ok && (o->kind == kStoreMapFile || o->kind == kStoreNamedMapFile)) {
    if (o->rowPositions.file) ok = BeginRowPositionUse(&o->rowPositions, 1);
    int changed = 0;
    if (ok && BeginMapFileUse(&o->map, &o->header, 1, &changed)) ok = EndMapFileUse(&o->map, &o->header);
    else ok = 0;
    if (o->rowPositions.file && o->rowPositions.uses > 0)
      ok = EndRowPositionUse(&o->rowPositions, static_cast<std::uint32_t>(SourceRowCount(&s->source))) && ok;
  }
  if (ok && s->indexFile) {
    ok = BeginIndexFileUse(s->indexFile, 1);
    if (ok) EndIndexFileUse(s->indexFile);
  }
  NoteOpenedTableFiles(s);
  s->changeStamp = NextTableChangeStamp();
  TableEvents().storageRowsChanged.Notify(s);
  return ok;
}

}  // namespace

void SetRestructureFailureStep(int step) { g_failStep = step; }

int TakeRewriteFailureStep() {
  const int step = g_failStep;
  g_failStep = 0;
  return step;
}

std::string TableFileOnDisk(const std::string &path) {
  if (path.empty() || TableFileExists(path)) return path;
  std::string ext = ExtensionOf(path);
  for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string lower = WithExtension(path, ext);
  if (TableFileExists(lower)) return lower;
  for (char &c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string upper = WithExtension(path, ext);
  return TableFileExists(upper) ? upper : std::string();
}

TableRewrite::~TableRewrite() {
  while (shownNames-- > 0) PopShownName();
}

int BeginTableRewrite(TableRewrite *w, TableRecord *t, const FieldDef *fields, int count, int version,
                      const char *description, const char *aliasBase, unsigned failMessage) {
  w->table = t;
  w->storage = t->members[0];
  w->failMessage = failMessage;
  w->failStep = TakeRewriteFailureStep();
  TableStorage *s = w->storage;
  w->tab = TableFileOnDisk(TableFilePath(s->tabFile));
  if (w->tab.empty()) return Fail(w, t->name);
  const std::size_t slash = w->tab.rfind('/');
  w->dir = slash == std::string::npos ? std::string() : w->tab.substr(0, slash + 1);
  // The copy is named as the table's replacement files are ("<name>.~cv<process>.new.tab"
  // and its data and object files): a process killed while it fills them leaves names that
  // the next open of the table removes.
  const std::string replacement = TableReplacementName(w->tab.c_str(), ".tab");
  if (replacement.empty() || replacement.size() >= sizeof w->temp) return Fail(w, t->name);
  strcpyn(w->temp, replacement.c_str(), sizeof w->temp);
  RemoveFile(w->temp);
  {
    // "<name>.~cv<process>.new" is no name of the user's: a message about one of the
    // copy's files (a full disk) names the table's file of the same kind.
    auto stem = [](const std::string &path) {
      const std::size_t slash = path.rfind('/');
      std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
      const std::size_t dot = name.rfind('.');
      return dot == std::string::npos ? name : name.substr(0, dot);
    };
    PushShownName(stem(w->temp).c_str(), stem(w->tab).c_str());
    ++w->shownNames;
  }
  TableStorage *n = NewTableStorage();
  if (!n || !falloc2(sizeof(FieldDef) * static_cast<std::size_t>(count), &n->fields, nullptr)) {
    FreeTableStorage(n);
    return Fail(w, t->name);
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
  n->tableVersion = n->readEntireVersion = n->editVersion = version;
  n->description = DuplicateText(description);
  char alias[kTableNameSize];
  unsigned counter = 0;
  MakeNumberedTableName(alias, aliasBase, &counter);
  strcpyn(n->name, alias, sizeof n->name);
  n->tabFile = NewVFileHandle(w->temp, kKindTable);
  if (!n->tabFile) {
    FreeTableStorage(n);
    return Fail(w, t->name);
  }
  int ok = RecreateTableEmpty(n, 1) && FindTableEntry(alias, nullptr, &w->copy, 1) && w->copy;
  // The copy's rows are no operation of the user's: they keep the user's undo as it was.
  if (ok) w->copy->members[0]->undoOff = 1;
  if (ok && HasObjectStore(&s->objects) && t->objectMember) {
    CoordSys cs{};
    ok = GetBaseTableCoordSys(s, &cs) && CreateMapForTable(alias, &cs);
  }
  if (!ok) EndTableCopy(w, 0);
  return ok;
}

int BuildRewriteIndexes(TableRewrite *w, const std::vector<RewriteIndex> &indexes) {
  if (indexes.empty() || !w->copy) return 1;
  TableStorage *c = w->copy->members[0];
  std::vector<RewriteIndex> anySlot, bySlot;
  int highest = 0;
  for (const RewriteIndex &x : indexes) {
    if (x.column < 0 || x.column >= c->fieldCount) return Fail(w, w->table->name);
    (x.slot > 0 ? bySlot : anySlot).push_back(x);
    highest = std::max(highest, x.slot);
  }
  std::vector<int> free;  // slots kept free on the way, freed again at the end
  for (int slot = 1; slot <= highest; ++slot) {
    const RewriteIndex *wanted = nullptr;
    for (const RewriteIndex &x : bySlot)
      if (x.slot == slot) wanted = &x;
    if (wanted) {
      if (!EnsureColumnIndex(c, wanted->column, wanted->unique, nullptr, nullptr) || !c->fields[wanted->column].index ||
          c->fields[wanted->column].index->slot != slot)
        return Fail(w, w->table->name);
      continue;
    }
    // A slot the table's index file has free: taken by an empty index for now.
    if (!c->indexFile) {
      const int handle = NewVFileFor(c->tabFile, nullptr, kKindIndex);
      IndexFile *file = nullptr;
      if (!handle || !CreateIndexFile(handle, 0, &file)) return Fail(w, w->table->name);
      file->owner = c;
      c->indexFile = file;
    }
    int readers = 0, got = 0;
    if (!BeginIndexWrite(c->indexFile, &readers)) return Fail(w, w->table->name);
    const int added = AddIndexSlot(c->indexFile, 1, &got);
    if (!EndIndexWrite(c->indexFile, readers) || !added || got != slot) return Fail(w, w->table->name);
    free.push_back(slot);
  }
  if (!free.empty()) {
    int readers = 0;
    if (!BeginIndexWrite(c->indexFile, &readers)) return Fail(w, w->table->name);
    int ok = 1;
    for (int slot : free) ok = RemoveIndexSlot(c->indexFile, slot) && ok;
    if (!EndIndexWrite(c->indexFile, readers) || !ok) return Fail(w, w->table->name);
  }
  for (const RewriteIndex &x : anySlot)
    if (!EnsureColumnIndex(c, x.column, x.unique, nullptr, nullptr)) return Fail(w, w->table->name);
  return 1;
}

int EndTableCopy(TableRewrite *w, int ok) {
  if (w->copy) {
    if (ok && w->copy->members[0]->editStore) ok = SaveNewTableRows(w->copy->members[0]);
    if (!ok) RollbackTable(w->copy->members[0]);
    CloseTable(w->copy);
    w->copy = nullptr;
  }
  // Blocks of the copy's files still cached would otherwise be written later, to files
  // that are moved or deleted by then.
  VFileFlushBlocks(-1);
  w->made.clear();
  for (const char *ext : {".tab", ".dat", ".dbf", ".map", ".id", ".ind", ".TAB", ".DAT", ".DBF", ".MAP", ".ID",
                          ".IND"}) {
    const std::string p = WithExtension(w->temp, ext);
    if (TableFileExists(p)) w->made.push_back(p);
  }
  // What a failed save of the copy may have left of its journal.
  for (const std::string &p : w->made)
    if (TableFileExists(p + "-journal")) RemoveFile((p + "-journal").c_str());
  if (!ok) {
    RemoveMade(w);
    return Fail(w, w->table->name);
  }
  return 1;
}

int SwapTableFiles(TableRewrite *w, const std::vector<std::string> &olds, bool everyNewPlaced, bool everyOldReplaced,
                   const std::vector<std::string> &indexedColumns, TableWriteLock *lock, bool inPlace) {
  struct Move {
    std::string old, fresh;
  };
  std::vector<Move> moves;
  for (const std::string &name : olds) {
    if (name.empty()) continue;
    std::string old = TableFileOnDisk(name);
    std::string fresh;
    for (const std::string &m : w->made)
      if (StringsEqualNoCase(ExtensionOf(m).c_str(), ExtensionOf(name).c_str())) fresh = m;
    if (old.empty()) {
      // A file the table does not have yet (an index file): the new one comes in under
      // the name asked for.
      if (fresh.empty()) continue;
      old = name;
    }
    if (fresh.empty() && everyOldReplaced) {
      RemoveMade(w);
      return Fail(w, w->table->name);
    }
    moves.push_back({old, fresh});
  }
  if (everyNewPlaced)
    for (const std::string &m : w->made) {
      bool placed = false;
      for (const Move &v : moves) placed = placed || v.fresh == m;
      if (!placed) {
        RemoveMade(w);
        return Fail(w, w->table->name);
      }
    }

  OpenTableOptions o{};
  char keepName[kTableNameSize];
  strcpyn(keepName, w->table->name, sizeof keepName);
  o.alias = keepName;
  o.hide = w->table->hidden;
  // A table kept open lets go of its files: the new ones are read when it next uses them.
  // What holds its old rows by number goes first, as it would with the close (the tables
  // built on it among them, which may hold its storage in use).
  if (inPlace && IsUnheld(w->storage)) ForgetTableRows(w->table);
  TableStorage *kept = inPlace && IsUnheld(w->storage) ? w->storage : nullptr;
  if (lock) lock->KeepOverClose();
  if (kept) {
    for (int handle : TableFileHandles(kept)) {
      VFileFlushBlocks(handle);
      VFileDropBlocks(handle);
      VFileCloseOsIfOpen(handle);
    }
  } else {
    CloseTable(w->table);
    w->table = nullptr;
    w->storage = nullptr;
  }
  int ok = 1;
  // Moving the definition in is the moment the new table exists (the next open keeps the
  // new files from then on, and takes the old ones back before): a rewrite that keeps the
  // definition as it is moves in a copy of it, made under the replacement name.
  bool definitionMoves = false;
  for (const Move &v : moves) definitionMoves = definitionMoves || IsDefinition(v.old);
  if (!definitionMoves) {
    ok = CopyDefinition(w->tab, w->temp);
    if (ok) moves.push_back({w->tab, w->temp});
    if (ok && std::find(w->made.begin(), w->made.end(), w->temp) == w->made.end()) w->made.push_back(w->temp);
  }
  // The new files take the letter case of the files they replace while still under their
  // replacement names, so that each lands on the name of the old one.
  std::vector<std::string> news, goes;
  for (Move &v : moves) {
    if (v.fresh.empty()) {
      goes.push_back(v.old);
      continue;
    }
    const std::string named = WithExtension(v.fresh, ExtensionOf(v.old));
    if (named != v.fresh) {
      if (!ok || RenameFile(v.fresh.c_str(), named.c_str()) != 0) {
        ok = 0;
        continue;
      }
      for (std::string &m : w->made)
        if (m == v.fresh) m = named;
      v.fresh = named;
    }
    news.push_back(v.fresh);
  }
  // The moves go through the table's list of moves, as a copy's do: a process killed
  // between two of them leaves what the next open makes whole, the old table or the new
  // one, never a mix of their files.
  // A writer of another program that waits for the table meets the new files locked too.
  if (lock)
    for (const std::string &n : news) {
      char os[kMaxPath * 4];
      if (PathToOs(n.c_str(), os, sizeof os)) lock->Adopt(os);
    }
  if (ok) {
    SetTableFileMoveFailure(w->failStep);
    ok = MoveInTableFiles(w->tab.c_str(), news, goes);
    SetTableFileMoveFailure(0);
  }
  if (ok) ok = FinishTableFileMove(w->tab.c_str(), news, 1);
  // The table is opened again by our own readers: their shared locks meet none of ours.
  if (lock) lock->Release();
  if (!ok) {
    RemoveMade(w);
    if (!kept) OpenTableFile(w->tab.c_str(), &o);
    PostError(4, w->failMessage, keepName, nullptr);
    return 0;
  }
  RemoveMade(w);
  if (kept) return ReadMovedInFiles(kept);
  if (!OpenTableFile(w->tab.c_str(), &o)) return 0;
  TableRecord *again = nullptr;
  FindTableEntry(keepName, nullptr, &again, 1);
  for (const std::string &column : indexedColumns) {
    int index = -1;
    if (again && FindColumn(again, column.c_str(), &index) &&
        !EnsureColumnIndex(again->members[0], index, 0, nullptr, nullptr))
      return 0;
  }
  return 1;
}

}  // namespace cv
