// Opening tables from their .TAB files and taking them apart again: the name of the new
// table, the run of the definition file, the data source, the object store and the
// indexes, the access the table gets, its record, and the storage's release.
//
// Everything an open makes belongs to its open context until the record takes it; a
// failed open frees all of it, so it leaves no storage, file handle, index record or
// registry entry behind.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tables/formats/access/access_tables.h"
#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "tables/sources/foreign_registration.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/existing_file_record.h"
#include "tables/edits/row_edit.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "tables/definition/table_definition.h"
#include "tables/table_hooks.h"
#include "tables/indexes/table_indexes.h"
#include "tables/sources/table_source.h"
#include "tables/edits/table_write_lock.h"
#include "tables/structure/table_structure.h"
#include "tables/table_versions.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"
#include "foundation/folder_name_memo.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

const char *NamePart(const char *path) {
  const char *name = path;
  for (const char *p = path; p && *p; p = NextChar(p))
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

bool HasExtension(const char *path) { return FindChar(NamePart(path), '.') != nullptr; }

// While a statement file runs, relative paths are taken from its folder.
void ResolveAgainstRunningFile(char *path) {
  if (!IsReadingStatementFile()) return;
  StatementFileReader *reader = CurrentStatementFileReader();
  if (!reader || !reader->file) return;
  if (path[0] == '/' || path[0] == '\\') return;
  ResolvePathRelativeToFile(path, reader->file);
}

bool Exists(const char *path) { return CheckFileAccess(path, 0) == 0; }

// The path of a table's definition as the disk spells it: found again ignoring letter
// case when it is not there as written. A definition a crashed write put aside is not
// there at all: its folder is then found so, and the name kept as written.
std::string OnDiskTablePath(const char *path, bool *asWritten = nullptr) {
  if (asWritten) *asWritten = false;
  if (Exists(path)) {
    if (asWritten) *asWritten = true;
    return path;
  }
  char found[kMaxPath];
  if (FindMissingPathIgnoringCase(path, found, sizeof found)) return found;
  const char *name = NamePart(path);
  if (name == path || name - path < 2) return path;
  const std::string folder(path, static_cast<std::size_t>(name - path - 1));
  if (!Exists(folder.c_str()) && FindMissingPathIgnoringCase(folder.c_str(), found, sizeof found))
    return std::string(found) + "/" + name;
  return path;
}

bool IsWritablePath(const char *path) { return IsWritableByMode(path) != 0; }

// Whether the definition and its folder can be written; else why not.
bool TabFileWritable(int tabFile, std::uint8_t *cause = nullptr) {
  char path[kMaxPath], dir[kMaxPath];
  if (cause) *cause = kReadOnlyCauseFile;
  if (VFileGetPath(tabFile, path) < 0 || VFileGetDirectory(tabFile, dir) < 0) return false;
  if (!IsWritablePath(path)) return false;
  if (cause) *cause = kReadOnlyCauseFolder;
  if (!IsWritablePath(dir[0] ? dir : "/")) return false;
  if (cause) *cause = kReadOnlyCauseNone;
  return true;
}

void FreeIndexRecordHandle(IndexRecord **record) {
  if (!record || !*record) return;
  FreeIndexRecord(*record);
  ffree2(record);
}

// The data file of a definition: its File clause relative to the .TAB, else the .TAB's
// own name with the kind's extension. Not inlined, for its buffers would stand in the
// open's frame under every file of the table it opens.
__attribute__((noinline)) void DataFilePath(const OpenContext *ctx, int tabFile, int kind, char *out) {
  if (ctx->dataFile && *ctx->dataFile) {
    strcpyt(out, ctx->dataFile, kMaxPath);
    for (char *p = out; *p; p = NextChar(p))
      if (*p == '\\') *p = '/';
    ResolvePathRelativeToFile(out, tabFile);
    return;
  }
  char tab[kMaxPath];
  VFileGetPath(tabFile, tab);
  int fk = SourceKindToFileType(kind);
  const char *ext = fk ? FileKindExtension(fk) : nullptr;
  strcpyt(out, tab, kMaxPath);
  if (ext) ReplaceExtension(out, ext);
  char found[kMaxPath];
  if (!Exists(out) && FindMissingPathIgnoringCase(out, found, sizeof found)) strcpyt(out, found, kMaxPath);
}

// Not inlined: its path buffers and the open's own stood in one frame of 33 KB, under
// which every file of the table was then opened.
__attribute__((noinline)) int OpenDefinedTable(OpenContext &ctx, const OpenTableOptions &o,
                                               const char *name) {
  const TableEngineHooks &h = GetTableEngineHooks();
  TableStorage *s = ctx.storage;
  s->metadata = ctx.metadata ? ctx.metadata : NewMetadataNode();
  ctx.metadata = nullptr;
  if (!s->metadata) return 0;
  if (ctx.drilldown) {
    s->drilldown = 1;
    s->source.kind = kSourceKindMemory;
    s->access = kAccessWritable;
  }
  if (ctx.metadataWritable && !o.readOnly) s->access = kAccessWritable;
  if (ctx.readOnlyType) s->access = kAccessReadOnly;
  if (s->dbmsLinked && s->access == kAccessWritable) {
    char value[16];
    if (!h.prepareDatabaseLayer()) {
      s->access = 3;
    } else if (GetMetadataValue(s->metadata, LoadResString(6094), value, sizeof value) > 0 &&
               StringsEqualNoCase(value, "TRUE")) {
      s->access = 3;
    } else if (GetMetadataValue(s->metadata, LoadResString(6098), value, sizeof value) > 0 &&
               StringsEqualNoCase(value, "TRUE")) {
      s->access |= kAccessNoStructure;
    }
  }
  s->tabFile = ctx.tabFile;
  ctx.tabFile = 0;
  int kind = s->source.kind;
  if (kind == kSourceKindAccess) {
    s->source.accessFlags = static_cast<std::uint16_t>((o.interactive ? 2 : 0) |
                                                        (o.noIndex ? 4 : 0) | (o.denyWrite ? 8 : 0));
    // Kept whole: a password cut to its first characters could open a database whose
    // password they are. One too long to be a database's is refused when it is used.
    if (o.password && *o.password) strcpyn(s->source.options.password, o.password, sizeof s->source.options.password);
  }
  if (kind == kSourceKindFme && o.password && *o.password) {
    std::size_t n = std::strlen(o.password);
    if (n > 259) n = 259;
    if (!falloc2(static_cast<std::uint32_t>(n + 1), &s->secret, nullptr)) return 0;
    std::memcpy(s->secret, o.password, n);
  }
  if (!PrepareStorageForOpen(s)) return 0;
  // Indexes a refresh asked for are built once the record exists; an open that fails
  // before then forgets them.
  struct ForgetOnFailure {
    TableStorage *storage;
    ~ForgetOnFailure() { ForgetIndexesAfterRefresh(storage); }
  } forget{s};
  if (kind == kSourceKindRemote) {
    if (!OpenTableSourceFile(nullptr, 0, &s->source, kind, s->fieldCount, s->fields, s)) return 0;
  } else if (!ctx.drilldown) {
    char data[kMaxPath];
    // A translator table's data file is the cache its source made when it was prepared.
    if (kind == kSourceKindFme && s->source.file) VFileGetPath(s->source.file, data);
    else DataFilePath(&ctx, s->tabFile, kind, data);
    if (!Exists(data)) {
      PostError(4, kMsgDataFileMissing, data, name);
      return 0;
    }
    if (!OpenTableSourceFile(data, 0, &s->source, kind, s->fieldCount, s->fields, s)) return 0;
  } else if (!OpenTableSourceFile(nullptr, 0, &s->source, kind, s->fieldCount, s->fields, s)) {
    return 0;
  }
  // The objects: a map file beside the .TAB.
  if (kind != kSourceKindFme && kind != kSourceKindRemote) {
    char tab[kMaxPath];
    VFileGetPath(s->tabFile, tab);
    if (FileExistsAsKind(tab, kKindMap) &&
        !OpenObjectStore(&s->objects, kStoreMapFile, s, 1, nullptr))
      return 0;
  }
  std::uint8_t cause = kReadOnlyCauseNone;
  if (!TabFileWritable(s->tabFile, &cause)) {
    s->access = kAccessReadOnly;
    s->readOnlyCause = cause;
    SuspendMetadataReadOnly(s->metadata);
  }
  int type = ctx.seamless ? kTableSeamless : ctx.drilldown ? kTableDrilldown : kTableOrdinary;
  TableRecordOptions ro{};
  ro.shapefileState = ctx.shapefileState;
  // A shapefile's description is its definition's defaults block (the open context
  // keeps owning it); its objects are built once the record exists.
  if (!ro.shapefileState && ctx.objectDefaults && s->source.kind == kSourceKindDbase &&
      s->source.options.alternateFormat)
    ro.shapefileState = ctx.objectDefaults;
  ro.wfsState = ctx.wfsState;
  ro.fmeState = ctx.fmeState;
  // A translator table's rows and objects are loaded once the record exists.
  if (!ro.fmeState && s->source.kind == kSourceKindFme) ro.fmeState = ctx.translatorDefaults;
  ro.hide = o.hide;
  ro.interactive = o.interactive;
  ro.readOnly = ctx.drilldown ? 0 : o.readOnly;
  ro.byProgram = o.byProgram;
  ro.noSave = o.noSave;
  ro.gridKind = o.gridKind;
  TableRecord *record = nullptr;
  if (!CreateTableRecord(type, s, &ro, &record)) return 0;
  ctx.storage = nullptr;  // the record owns it now
  RebuildIndexesAfterRefresh(s);
  NoteTableFilesAsOpened(s);
  ctx.shapefileState = ctx.wfsState = ctx.fmeState = nullptr;
  if (s->dbmsLinked) h.setUpRemoteLink(s);
  if (ctx.drilldown) {
    if (!record->ownMetadata) record->ownMetadata = NewMetadataNode();
    BuildDrilldownMaps(record);
  }
  return 1;
}

}  // namespace

int IsWritableByMode(const char *path) {
  std::string os;
  if (!path || !PathToOsText(path, &os, kMaxOsPath)) return 0;
  struct stat st {};
  if (::stat(os.c_str(), &st) != 0) return 0;
  if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return 0;
  return ::access(os.c_str(), W_OK) == 0 ? 1 : 0;
}

void PostTableNotChangeable(const TableRecord *table) {
  if (!table) return;
  PostError(4, kMsgTableCannotChangeThisWay, table->name, nullptr);
  PostTableReadOnlyReason(table);
}

void PostTableReadOnlyReason(const TableRecord *table) {
  if (!table) return;
  // An Access table's rows stay as they are for want of a Jet writer: say so.
  for (int i = 0; i < table->memberCount && i < kMaxTableMembers; ++i)
    if (table->members[i] && table->members[i]->source.kind == kSourceKindAccess) {
      PostError(4, kMsgAccessReadOnly, table->name, nullptr);
      break;
    }
  // Text and worksheet files are read, never rewritten row by row: the way to edit their
  // rows is a copy of the table of its own.
  for (int i = 0; i < table->memberCount && i < kMaxTableMembers; ++i) {
    const TableStorage *m = table->members[i];
    if (!m) continue;
    const int kind = m->source.kind;
    if (kind == kSourceKindDelimited || kind == kSourceKindCsv || kind == kSourceKindLotus ||
        kind == kSourceKindExcel) {
      PostError(4, kMsgTableKindReadOnly, table->name, SourceKindName(kind));
      break;
    }
  }
  const TableStorage *s = nullptr;
  for (int i = 0; i < table->memberCount && i < kMaxTableMembers && !s; ++i)
    if (table->members[i] && table->members[i]->readOnlyCause) s = table->members[i];
  if (s && s->readOnlyCause == kReadOnlyCauseGrouped) {
    PostError(4, kMsgTableGroupedRows, table->name, nullptr);
    return;
  }
  if (!s || !s->tabFile) return;
  char path[kMaxPath] = "";
  switch (s->readOnlyCause) {
    case kReadOnlyCauseOpened:
      // The table opened so, which a query over it names only as its source.
      PostError(4, kMsgTableOpenedReadOnly, s->owner && s->owner->name[0] ? s->owner->name : table->name, nullptr);
      break;
    case kReadOnlyCauseFile:
      if (VFileGetPath(s->tabFile, path) >= 0) PostError(4, kMsgTableFileReadOnly, path, nullptr);
      break;
    case kReadOnlyCauseFolder:
      if (VFileGetDirectory(s->tabFile, path) >= 0) {
        std::size_t n = std::strlen(path);
        if (n > 1 && path[n - 1] == '/') path[n - 1] = 0;
        PostError(4, kMsgTableFolderReadOnly, path[0] ? path : "/", nullptr);
      }
      break;
    default:
      break;
  }
}

TableStorage *NewTableStorage() {
  TableStorage *s = nullptr;
  if (!falloc2(sizeof(TableStorage), &s, nullptr)) return nullptr;
  s->source.kind = kSourceKindNative;
  InitSourceOpenOptions(kSourceKindNative, &s->source.options);
  return s;
}

void FreeFieldDefIndexes(FieldDef **fields, int count) {
  if (!fields || !*fields) return;
  for (int i = 0; i < count; ++i) {
    FreeValue(&(*fields)[i].value);
    FreeIndexRecordHandle(&(*fields)[i].index);
  }
  ffree2(fields);
}

void FreeTableStorage(TableStorage *s) {
  if (!s) return;
  const TableEngineHooks &h = GetTableEngineHooks();
  FreeMetadataTree(s->metadata);
  s->metadata = nullptr;
  if (s->linkBlock) h.freeLinkBlock(s);
  if (s->editStore) h.rollbackEdits(s);
  // The undo of a table saved by fast edit outlives its edit store, not the table.
  ForgetStorageInOperations(s);
  // Kinds that stay in use (rows in memory) keep their last use: the loop ends there.
  while (s->source.useCount > 0 && s->source.useCount < kSourceDisabled) {
    const std::uint8_t before = s->source.useCount;
    if (!ReleaseTableSource(&s->source) || s->source.useCount == before) break;
  }
  FreeSourceHeader(&s->source, s->fields, s->fieldCount);
  FreeObjectStore(&s->objects);
  ffree2(&s->description);
  FreeFieldDefIndexes(&s->fields, s->fieldCount);
  s->fieldCount = 0;
  if (s->indexFile) {
    while (s->indexFile->uses > 0) EndIndexFileUse(s->indexFile);
    CloseIndexFile(s->indexFile);
    s->indexFile = nullptr;
  }
  if (s->tabFile) {
    VFileFree(s->tabFile);
    s->tabFile = 0;
  }
  if (s->rasterInfo) h.freeRasterInfo(s->rasterInfo);
  if (s->wfsBlock || s->wfsRuntime) {
    h.freeForeignState(2, s->wfsBlock);
    s->wfsBlock = s->wfsRuntime = nullptr;
  }
  if (s->savedQuery) {
    h.freeQueryDefinition(static_cast<QueryDefinition *>(s->savedQuery));
    ffree2(&s->savedQuery);
  }
  if (s->secret) {
    std::memset(s->secret, 0, std::strlen(s->secret));
    ffree2(&s->secret);
  }
  ffree2(&s);
}

int ResolveOpenTableName(char *path, int interactive, const char *alias,
                         char name[kTableNameSize]) {
  const TableEngineHooks &h = GetTableEngineHooks();
  name[0] = 0;
  for (char *p = path; *p; p = NextChar(p))
    if (*p == '\\') *p = '/';
  if (!HasExtension(path)) {
    ResolveAgainstRunningFile(path);
    char candidate[kMaxPath];
    bool found = false;
    for (int kind : {static_cast<int>(kKindTable), static_cast<int>(kKindPoint), 30}) {
      SetKindExtension(candidate, path, kind);
      if (kind == kKindPoint) {
        strcpyn(candidate, path, kMaxPath - 1);
        std::strcat(candidate, ".");
      }
      if (FileExistsAsKind(candidate, kind)) {
        FileRecord record;
        if (MakeFileRecord(candidate, &record, kind)) FileRecordPath(&record, candidate);
        strcpyn(path, candidate, kMaxPath);
        found = true;
        break;
      }
    }
    if (!found) AddDefaultExtension(path, kKindTable);
  }
  char existing[kTableNameSize];
  if (FindJoinTableOfFile(path, existing)) {
    if (alias && *alias && !StringsEqualNoCase(alias, existing)) {
      PostError(4, kMsgFileOpenUnderOtherName, existing, alias);
      return 2;
    }
    strcpyn(name, existing, kTableNameSize);
    return 1;
  }
  if (alias && *alias) {
    if (IsTableNameInUse(alias, 1)) return 2;
    strcpyn(name, alias, kTableNameSize);
  } else {
    TableNameFromPath(path, name);
  }
  if (interactive && !FileExistsAsKind(path, kKindTable)) {
    // The user may find the file elsewhere.
    char title[kMaxPath + 64];
    std::snprintf(title, sizeof title, LoadResString(kResLocateTableTitle), NamePart(path));
    char chosen[kMaxPath] = "";
    if (!h.locateTableFile(title, chosen, sizeof chosen) || !*chosen) {
      PostError(4, kMsgTableCannotOpen, name, nullptr);
      return 2;
    }
    strcpyn(path, chosen, kMaxPath);
  }
  if (StringsEqualNoCase(name, "Selection") || FindTableEntry(name, nullptr, nullptr, 1)) {
    char prefix[kTableNameSize];
    strcpyn(prefix, name, kTableNameCut + 1);
    std::strcat(prefix, "_");
    unsigned counter = 1;
    MakeNumberedTableName(name, prefix, &counter);
    if (interactive) {
      for (;;) {
        if (!h.askTableName(name)) {
          PostError(4, kMsgTableCannotOpen, name, nullptr);
          return 2;
        }
        if (!IsValidName(name)) {
          MakeValidName(name);
          continue;
        }
        if (IsTableNameInUse(name, 0)) continue;
        break;
      }
    }
  }
  return 0;
}

int OpenTableFile(const char *pathIn, const OpenTableOptions *options) {
  OpenTableOptions o{};
  if (options) o = *options;
  if (o.noSave) NoteNoSaveTableOpened();
  const TableEngineHooks &h = GetTableEngineHooks();
  char path[kMaxPath];
  strcpyt(path, pathIn ? pathIn : "", sizeof path);
  // An image is opened through the .TAB beside it, registered first when it has none.
  char tab[kMaxPath];
  const int image = h.imageTable(path, tab, sizeof tab);
  if (image == 0) return 0;
  if (image == 1) strcpyt(path, tab, sizeof path);
  char name[kTableNameSize];
  int resolved = ResolveOpenTableName(path, o.interactive, o.alias, name);
  if (resolved == 2) return 0;
  if (resolved == 1) {
    TableRecord *t = nullptr;
    if (!FindTableEntry(name, nullptr, &t, 1)) {
      PostError(4, kMsgTableCannotOpen, name, nullptr);
      return 0;
    }
    if (!o.hide && t->hidden && std::strcmp(t->name, "1_dependant_tbl") != 0) {
      t->hidden = 0;
      h.refreshMenus();
    }
    if (o.byProgram) ++t->hiddenOpenCount;
    else t->userOpen = 1;
    SetLastOpenedTable(t);
    return 1;
  }

  // A save or a copy that a crash left unfinished is taken back before the files are read,
  // under the names the crashed write gave its files: the path is taken as the open takes
  // it (from a running statement file's folder) and as the disk spells it. The copy's
  // files come back first, so that the save's are looked for among the table's own.
  ResolveAgainstRunningFile(path);
  // What processes killed while they wrote in the folder left there goes first.
  // The definition there as written stays so through the take-backs, which restore files
  // under the names they had; one missing may come back under another spelling, and is
  // looked for again after each.
  bool asWritten = false;
  const std::string onDisk = OnDiskTablePath(path, &asWritten);
  RemoveLeftoversBeside(onDisk.c_str());
  if (!RecoverTableCopy(asWritten ? onDisk.c_str() : OnDiskTablePath(path).c_str()) ||
      !RecoverTableJournal(asWritten ? onDisk.c_str() : OnDiskTablePath(path).c_str())) {
    PostError(4, kMsgJournalRestoreFailed, name, nullptr);
    return 0;
  }
  OpenContext ctx{};
  ctx.mode = 1;
  ctx.hide = static_cast<std::int16_t>(o.hide);
  ctx.gridKind = o.gridKind;
  ctx.storage = NewTableStorage();
  int ok = 0;
  if (ctx.storage) {
    strcpyn(ctx.storage->name, name, sizeof ctx.storage->name);
    if (o.readOnly) {
      ctx.storage->access = kAccessReadOnly;
      ctx.storage->readOnlyCause = kReadOnlyCauseOpened;
    }
    // The definition was just seen where its path says (and stays so through the
    // take-backs): its handle is made without looking for it again.
    FileRecord record;
    ctx.tabFile = asWritten && MakePresentFileRecord(path, &record, kKindTable) ? NewVFileHandleOfRecord(record, 1)
                                                                                 : NewVFileHandle(path, kKindTable);
  }
  if (ctx.storage && ctx.tabFile && OpenTableIndexFile(ctx.storage, ctx.tabFile) &&
      RunTableDefinitionFile(&ctx)) {
    switch (ctx.result) {
      case kDefinitionTable:
        // The data, map and index files are looked for in one folder: it is read once.
        BeginFolderNameMemo();
        ok = OpenDefinedTable(ctx, o, name);
        EndFolderNameMemo();
        break;
      case kDefinitionAlias:
        ok = 1;
        break;
      case kDefinitionRaster: {
        TableStorage *s = ctx.storage;
        char image[kMaxPath];
        DataFilePath(&ctx, ctx.tabFile, kSourceKindRaster, image);
        if (!Exists(image)) {
          PostError(4, kMsgDataFileMissing, image, name);
          break;
        }
        if (!h.openRaster(s, &ctx.rasterInfo, image)) break;
        s->metadata = ctx.metadata ? ctx.metadata : NewMetadataNode();
        ctx.metadata = nullptr;
        s->tabFile = ctx.tabFile;
        ctx.tabFile = 0;
        s->source.kind = kSourceKindRaster;
        s->rasterInfo = ctx.rasterInfo;
        ctx.rasterInfo = nullptr;
        s->source.file = NewVFileHandleUnchecked(image, kKindRaster);
        TableRecordOptions ro{};
        ro.hide = o.hide;
        ro.interactive = o.interactive;
        ro.readOnly = o.readOnly;
        ro.byProgram = o.byProgram;
        ro.noSave = o.noSave;
        ro.gridKind = o.gridKind;
        TableRecord *record = nullptr;
        ok = s->metadata && s->source.file && CreateTableRecord(kTableRaster, s, &ro, &record);
        if (ok) ctx.storage = nullptr;
        break;
      }
      case kDefinitionQuery: {
        TableStorage *s = ctx.storage;
        strcpyn(s->name, o.alias && *o.alias ? o.alias : name, sizeof s->name);
        ok = h.openSavedQuery(s, s->name);
        break;
      }
      default:
        PostError(4, kMsgTableHasNoColumns, name, nullptr);
        break;
    }
  }
  // What was not handed on goes.
  FreeOpenContextParts(&ctx);
  if (ctx.storage) {
    if (!ctx.storage->tabFile) ctx.storage->tabFile = ctx.tabFile;
    else if (ctx.tabFile) VFileFree(ctx.tabFile);
    ctx.tabFile = 0;
    FreeTableStorage(ctx.storage);
    ctx.storage = nullptr;
  } else if (ctx.tabFile) {
    VFileFree(ctx.tabFile);
  }
  if (ok) {
    h.tableOpened(path, name);
  } else if (!GetLastErrorCode()) {
    PostError(4, kMsgTableCannotOpen, name, nullptr);
  }
  return ok;
}

int OpenTableByFile(const char *path, const char *alias, int hide, int interactive, int readOnly,
                    int byProgram) {
  OpenTableOptions o{};
  o.alias = alias;
  o.hide = hide;
  o.interactive = interactive;
  o.readOnly = readOnly;
  o.byProgram = byProgram;
  return OpenTableFile(path, &o);
}

int CreateTableRecord(int tableType, TableStorage *storage, const TableRecordOptions *options,
                      TableRecord **out) {
  if (out) *out = nullptr;
  TableRecordOptions o{};
  if (options) o = *options;
  const TableEngineHooks &h = GetTableEngineHooks();
  TableRecord *r = nullptr;
  if (!falloc2(sizeof(TableRecord), &r, nullptr)) return 0;
  r->tableType = static_cast<std::uint8_t>(tableType);
  r->hidden = o.hide ? 1 : 0;
  r->openedInteractive = static_cast<std::int16_t>(o.interactive);
  r->openedReadOnly = static_cast<std::int16_t>(o.readOnly);
  if (o.byProgram) r->hiddenOpenCount = 1;
  else r->userOpen = 1;
  r->noSave = static_cast<std::int16_t>(o.noSave);
  r->gridKind = o.gridKind;
  r->evaluation = 2;
  bool ok = true;
  TableStorage *madeHere = nullptr;
  switch (tableType) {
    case kTableOrdinary:
    case kTableSeamless:
    case kTableDrilldown: {
      if (!storage) {
        ok = false;
        break;
      }
      strcpyn(r->name, storage->name, sizeof r->name);
      r->storageClass = kClassBase;
      r->memberCount = 1;
      r->members[0] = storage;
      storage->owner = r;
      if (tableType == kTableDrilldown) {
        storage->access = kAccessWritable;
        r->access = kAccessWritable;
      } else {
        int k = storage->source.kind;
        // Access tables too: no Jet writer exists here, their objects live in the .MAP.
        if (storage->access == kAccessWritable && k != kSourceKindDbase && k != kSourceKindNative &&
            k != kSourceKindRemote)
          storage->access = kAccessNoRowEdit;
        r->access = storage->access;
      }
      r->ownsMembers = 1;
      int n = storage->fieldCount;
      if (!falloc2(static_cast<std::uint32_t>((n > 0 ? n : 1) * sizeof(ColumnInfo)), &r->columns,
                   nullptr)) {
        ok = false;
        break;
      }
      for (int i = 0; i < n && ok; ++i) {
        if (!InitColumnFromField(&r->columns[i], r, storage, &storage->fields[i], i)) ok = false;
        else r->columnCount = i + 1;
      }
      if (HasObjectStore(&storage->objects)) r->objectMember = 1;
      break;
    }
    case kTableCosmetic:
    case kTableLayout:
    case kTableThematic: {
      madeHere = NewTableStorage();
      if (!madeHere) {
        ok = false;
        break;
      }
      madeHere->source.kind = kSourceKindNone;
      if (!falloc2(sizeof(ColumnInfo), &r->columns, nullptr)) {
        ok = false;
        break;
      }
      r->memberCount = 1;
      r->members[0] = madeHere;
      r->objectMember = 1;
      r->storageClass = kClassBase;
      r->special = 1;
      r->ownsMembers = 1;
      madeHere->owner = r;
      madeHere->window = o.window;
      SetTableVersions(madeHere, 400);
      MakeSpecialTableName(tableType, r->name);
      strcpyn(madeHere->name, r->name, sizeof madeHere->name);
      CoordSys cs{};
      SetDefaultLongLat(&cs);
      int storeKind = tableType == kTableThematic ? kStoreMemory : kStoreBoundsOnly;
      if (!InitObjectStore(&madeHere->objects, storeKind, madeHere, &cs, 0, 0, nullptr)) ok = false;
      break;
    }
    case kTableRaster: {
      if (!storage) {
        ok = false;
        break;
      }
      strcpyn(r->name, storage->name, sizeof r->name);
      r->memberCount = 1;
      r->members[0] = storage;
      storage->owner = r;
      r->objectMember = 1;
      r->ownsMembers = 1;
      r->storageClass = kClassClosed;
      if (h.rasterKind(storage->rasterInfo) == 2 || !TabFileWritable(storage->tabFile))
        storage->access = kAccessReadOnly;
      r->access = storage->access;
      if (!falloc2(sizeof(ColumnInfo), &r->columns, nullptr)) ok = false;
      break;
    }
    default:
      ok = false;
      break;
  }
  if (!ok) {
    if (r->columns) {
      for (int i = 0; i < r->columnCount; ++i) ffree2(&r->columns[i].code);
      ffree2(&r->columns);
    }
    if (storage && storage->owner == r) storage->owner = nullptr;
    if (madeHere) FreeTableStorage(madeHere);
    ffree2(&r);
    return 0;
  }
  if (tableType == kTableSeamless && !h.initSeamless(r)) {
    ClearErrors();
    r->tableType = kTableOrdinary;
    PostError(1, kMsgSeamlessSetupFailed, r->name, nullptr);
  }
  if (!RegisterOpenTable(r)) {
    // Taken out again: the caller keeps the storage it gave.
    if (storage) {
      r->ownsMembers = 0;
      r->members[0] = nullptr;
      r->memberCount = 0;
      storage->owner = nullptr;
    }
    CloseTableCore(r, 1);
    return 0;
  }
  TableStorage *objects = GetTableSourceRecord(r);
  if (!objects || !HasObjectStore(&objects->objects)) {
    if (o.shapefileState) LoadForeignObjects(r, kForeignShapefile, o.shapefileState);
    else if (o.wfsState) LoadForeignObjects(r, kForeignWfs, o.wfsState);
    else if (o.fmeState) LoadForeignObjects(r, kForeignTranslator, o.fmeState);
  }
  if (out) *out = r;
  return 1;
}

TableRecord *CreateSpecialTable(int tableType, long window) {
  TableRecordOptions o{};
  o.window = window;
  o.hide = 1;
  TableRecord *r = nullptr;
  if (!CreateTableRecord(tableType, nullptr, &o, &r)) return nullptr;
  return r;
}

}  // namespace cv
