// The files of a table as a whole: a new empty table written and opened, a table dropped
// with its files, renamed with its files, given objects or relieved of them.
//
// A table is a set of files named after its .TAB: the data file (.DAT for native tables,
// .DBF for dBASE ones), the object file (.MAP), the row-position file (.ID) and the index
// file (.IND). Dropping deletes the set together (all or nothing) after the table is closed;
// renaming refuses when any file of the new name exists, and renames back what it already
// renamed when a later rename fails; the renamed table stays open under its new name.
// Nothing here replaces a file it did not make.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tables/edits/edit_store.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/message_ids.h"
#include "tables/formats/access/access_tables.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/file_replacement.h"
#include "foundation/folder_name_memo.h"
#include "foundation/held_files.h"
#include "tables/map_file/map_file.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/edits/row_edit.h"
#include "tables/seamless_tables.h"
#include "tables/definition/table_definition.h"
#include "tables/table_hooks.h"
#include "tables/sources/table_source.h"
#include "tables/structure/table_structure.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

bool Exists(const std::string &path) { return CheckFileAccess(path.c_str(), 0) == 0; }

// Takes a name for a file of a new table: made there empty, and only when nothing is
// there under that name. 1 taken; 0 with why posted.
bool TakeNewFileName(const std::string &path) {
  char os[4 * kMaxPath];
  if (!PathToOs(path.c_str(), os, sizeof os)) {
    PostError(4, kMsgCreateTableExists, path.c_str(), nullptr);
    return false;
  }
  const int fd = ::open(os, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) PostError(4, kMsgCreateTableExists, path.c_str(), nullptr);
    else PostWriteError(path.c_str(), errno);
    return false;
  }
  ::close(fd);
  ForgetFolderNameMemo();
  return true;
}

// The extension the files of a table get: the kind's own, in lower case when the .TAB's
// extension is written in lower case (as the fixtures' tables are).
std::string SiblingPath(const std::string &tabPath, int kind) {
  char out[kMaxPath];
  SetKindExtension(out, tabPath.c_str(), kind);
  std::string s = out;
  const std::size_t dot = tabPath.rfind('.');
  const std::size_t slash = tabPath.find_last_of('/');
  bool lower = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
               dot + 1 < tabPath.size() && std::islower(static_cast<unsigned char>(tabPath[dot + 1]));
  const std::size_t newDot = s.rfind('.');
  const std::size_t newSlash = s.find_last_of('/');
  if (lower && newDot != std::string::npos && (newSlash == std::string::npos || newDot > newSlash))
    for (std::size_t i = newDot + 1; i < s.size(); ++i)
      s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
  return s;
}

std::string HandlePath(int handle) {
  char path[kMaxPath] = "";
  if (!handle || VFileGetPath(handle, path) < 0) return std::string();
  return path;
}

// One file of a table: its virtual file handle (owned by the table; 0 for a file the
// table keeps no handle of) and kind.
struct TableFile {
  int handle;
  int kind;
  std::string path;
};

// The table's files that exist on disk, the .TAB first.
std::vector<TableFile> CollectTableFiles(TableStorage *s, bool withData) {
  std::vector<TableFile> files;
  auto add = [&](int handle, int kind) {
    std::string p = HandlePath(handle);
    if (!p.empty() && Exists(p)) files.push_back({handle, kind, p});
  };
  add(s->tabFile, kKindTable);
  if (withData && s->source.kind != kSourceKindAccess && s->source.kind != kSourceKindRemote &&
      s->source.kind != kSourceKindRaster)
    add(s->source.file, SourceKindToFileType(s->source.kind));
  // An Access table's row key file goes with its .TAB (never the database itself).
  if (s->source.kind == kSourceKindAccess) add(AccessRowKeyFile(&s->source), 62);
  if (s->objects.kind == kStoreMapFile || s->objects.kind == kStoreNamedMapFile) {
    add(s->objects.map.file, kKindMap);
    add(s->objects.rowPositions.file, kKindId);
  }
  // A temporary index (a live table's) goes with the table when it closes: not a file of
  // the table's.
  if (s->indexFile && !s->indexFile->temporary) add(s->indexFile->file, kKindIndex);
  // A WFS table's request and, when it is editable, its feature ids lie beside its .TAB
  // under its name: they go with it (the table reads them by that name).
  if (s->wfsLinked && !files.empty() && files.front().kind == kKindTable) {
    for (int kind : {kKindXml, kKindFeatureIds}) {
      const std::string p = SiblingPath(files.front().path, kind);
      if (Exists(p)) files.push_back({0, kind, p});
    }
  }
  return files;
}

bool HasPendingEdits(const TableStorage *s) {
  const EditStore *store = GetEditStore(s);
  return store && EditStoreEntryCount(store) > 0;
}

// The checks every whole-table operation shares: table types 0, 5 and 3, not read-only.
// A WFS table's files are the local copy of what its server holds: the table may be
// renamed or dropped (`cacheFiles`) even when its rows may not be edited.
TableRecord *FindWholeTable(const char *name, unsigned notOpenMessage, bool cacheFiles = false) {
  TableRecord *t = nullptr;
  if (!FindTableEntry(name, nullptr, &t, 1) || !t) {
    PostTableNotOpen(notOpenMessage, name);
    return nullptr;
  }
  if (t->tableType != kTableOrdinary && t->tableType != kTableSeamless &&
      t->tableType != kTableRaster) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return nullptr;
  }
  const bool wfsCache = cacheFiles && t->memberCount > 0 && t->members[0] && t->members[0]->wfsLinked;
  if (t->tableType != kTableRaster && t->access == kAccessReadOnly && !wfsCache) {
    PostTableNotChangeable(t);
    return nullptr;
  }
  // A member a seamless table holds open stays whole while the seamless table uses it.
  if (IsSeamlessMember(t)) {
    PostError(4, kMsgTableHeldByComponent, t->name, nullptr);
    return nullptr;
  }
  return t;
}

bool IsBaseTable(const TableRecord *t) {
  return t->storageClass == kClassBase && t->ownsMembers && t->memberCount > 0 && t->members[0] &&
         t->sourceTableCount == 0;
}

// Renames one file of the table; the object file through its own layer, which then reads
// its header again at the next use.
bool RenameOne(TableStorage *s, const TableFile &f, const std::string &target) {
  if (!f.handle) {
    // A file the table holds no handle of: renamed through one of its own.
    const int h = NewVFileHandleUnchecked(f.path.c_str(), f.kind);
    if (!h) return false;
    const bool ok = VFileRenameFile(h, target.c_str(), f.kind) != 0;
    VFileFree(h);
    return ok;
  }
  bool ok = f.handle == s->objects.map.file && s->objects.map.file
                ? RenameMapFile(&s->objects.map, target.c_str(), kKindMap, nullptr, 0) != 0
                : VFileRenameFile(f.handle, target.c_str(), f.kind) != 0;
  return ok;
}

}  // namespace

int RecreateTableEmpty(TableStorage *s, int hide) {
  if (!s) return 0;
  std::string tab = HandlePath(s->tabFile);
  const int dataKind = SourceKindToFileType(s->source.kind);
  const std::string data = dataKind ? SiblingPath(tab, dataKind) : std::string();
  // Files of another table are never replaced by a new empty one.
  for (const std::string &p : {tab, data, SiblingPath(tab, kKindMap), SiblingPath(tab, kKindId),
                               SiblingPath(tab, kKindIndex)}) {
    if (!p.empty() && Exists(p)) {
      PostError(4, kMsgCreateTableExists, p.c_str(), nullptr);
      FreeTableStorage(s);
      return 0;
    }
  }
  int dataFile = 0;
  if (!data.empty()) {
    dataFile = NewVFileHandle(data.c_str(), dataKind);
    if (!dataFile) {
      PostError(4, kMsgFileAlreadyOpen, data.c_str(), nullptr);
      FreeTableStorage(s);
      return 0;
    }
  }
  // The new files are listed before the first is made, so that a run killed before the
  // definition is whole leaves no data file without it (one that would stand in the way
  // of the table made again): the table is there once the list is gone.
  std::vector<std::string> made = {tab};
  if (!data.empty()) made.push_back(data);
  std::string madeList;
  if (!BeginNewFiles(made, &madeList)) {
    if (dataFile) VFileFree(dataFile);
    FreeTableStorage(s);
    return 0;
  }
  // The names are taken before anything is written: another program may have made a
  // table of the same name since the look above, and its files are neither written over
  // nor removed with a half-made table of ours.
  const bool tabTaken = TakeNewFileName(tab);
  if (!tabTaken || (!data.empty() && !TakeNewFileName(data))) {
    if (tabTaken) RemoveFile(tab.c_str());
    EndFileRenames(madeList);
    if (dataFile) VFileFree(dataFile);
    FreeTableStorage(s);
    return 0;
  }
  SourceOpenOptions options = s->source.options;
  if (!CreateTableSource(s->tabFile, nullptr, dataKind, 0, &s->source, s->source.kind,
                         s->fieldCount, s->fields, &options, dataFile)) {
    RemoveFile(tab.c_str());
    if (!data.empty() && Exists(data)) RemoveFile(data.c_str());
    EndFileRenames(madeList);
    FreeTableStorage(s);
    return 0;
  }
  int ok = WriteTableDefinition(s);
  if (ok && !EndFileRenames(madeList)) {
    PostWriteError(tab.c_str(), errno);
    ok = 0;
  }
  if (!ok) {
    // Nothing of the half-made table stays behind.
    RemoveFile(tab.c_str());
    if (s->source.file) VFileDeleteFile(s->source.file);
    EndFileRenames(madeList);
  }
  char name[kTableNameSize];
  strcpyn(name, s->name, sizeof name);
  FreeTableStorage(s);
  if (!ok) return 0;
  OpenTableOptions o{};
  o.alias = name;
  o.hide = hide;
  return OpenTableFile(tab.c_str(), &o);
}

int DropTable(const char *name) {
  if (!name) return 0;
  if (StringsEqualNoCase(name, "Selection")) return CloseTableByName(name, 0);
  TableRecord *t = nullptr;
  if (FindTableEntry(name, nullptr, &t, 1) && t && t->tableType == kTableOrdinary &&
      !IsBaseTable(t)) {
    // A query or a view has no files of its own: it is only closed.
    CloseTable(t);
    return 1;
  }
  t = FindWholeTable(name, kMsgTableNotOpen, true);
  if (!t) return 0;
  if (!IsBaseTable(t)) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return 0;
  }
  TableStorage *s = t->members[0];
  RollbackTable(s);
  std::vector<TableFile> files = CollectTableFiles(s, true);
  char tableName[kTableNameSize];
  strcpyn(tableName, t->name, sizeof tableName);
  CloseTable(t);
  // The set is deleted together once the table has let go of its files.
  std::vector<int> handles;
  bool ok = true;
  for (const TableFile &f : files) {
    int h = NewVFileHandleUnchecked(f.path.c_str(), f.kind);
    if (!h) {
      ok = false;
      break;
    }
    handles.push_back(h);
  }
  if (ok) ok = DeleteFilesTogether(handles.data(), static_cast<int>(handles.size())) != 0;
  for (int h : handles) VFileFree(h);
  if (!ok) {
    PostError(4, kMsgDropFilesKept, tableName, nullptr);
    return 0;
  }
  return 1;
}

int RenameTable(const char *name, const char *newPathIn, const char *newNameIn) {
  if (!name || !newPathIn || !*newPathIn) return 0;
  // A relative name is taken from the current folder, as Open Table takes it.
  char newTab[kMaxPath];
  strcpyn(newTab, newPathIn, sizeof newTab);
  NormalizePath(newTab);
  char newName[kTableNameSize];
  if (newNameIn && *newNameIn) strcpyn(newName, newNameIn, sizeof newName);
  else TableNameFromPath(newTab, newName);
  if (!StringsEqualNoCase(newName, name) && IsTableNameInUse(newName, 1)) return 0;
  TableRecord *t = FindWholeTable(name, kMsgTableCannotOpen, true);
  if (!t) return 0;
  if (!IsBaseTable(t)) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return 0;
  }
  TableStorage *s = t->members[0];
  if (HasPendingEdits(s)) {
    PostError(4, kMsgRenamePendingEdits, t->name, nullptr);
    return 0;
  }
  if (s->source.useCount > 0 || (s->indexFile && s->indexFile->uses > 0)) {
    PostError(4, kMsgTableStillInUse, t->name, nullptr);
    return 0;
  }
  std::vector<TableFile> files = CollectTableFiles(s, true);
  std::vector<std::string> targets;
  for (const TableFile &f : files) {
    std::string target = f.kind == kKindTable ? std::string(newTab) : SiblingPath(newTab, f.kind);
    if (f.kind != kKindTable && f.handle && f.handle == s->source.file) {
      // A data file named apart from its table keeps its own extension.
      const std::size_t dot = f.path.rfind('.');
      std::string ext = dot == std::string::npos ? std::string() : f.path.substr(dot);
      const std::size_t tdot = target.rfind('.');
      if (!ext.empty() && tdot != std::string::npos) target = target.substr(0, tdot) + ext;
    }
    if (target == f.path) {
      targets.push_back(target);
      continue;
    }
    if (Exists(target) || FindVFileOfFile(target.c_str())) {
      // Files already under the new name belong to someone: never deleted silently.
      PostError(4, kMsgRenameTargetTaken, target.c_str(), nullptr);
      return 0;
    }
    targets.push_back(target);
  }
  // The renames are listed first, so that a run killed among them leaves the table under
  // its old name for the next run (never some files under each name).
  std::vector<std::pair<std::string, std::string>> renames;
  for (std::size_t i = 0; i < files.size(); ++i)
    if (targets[i] != files[i].path) renames.emplace_back(files[i].path, targets[i]);
  std::string renameList;
  if (!BeginFileRenames(renames, &renameList)) {
    PostError(4, kMsgRenameFailed, t->name, nullptr);
    return 0;
  }
  // The table stays open through the rename: its handles follow their files, so every
  // window, query and selection that holds it keeps it.
  std::size_t done = 0;
  bool ok = true;
  for (; done < files.size(); ++done) {
    if (targets[done] == files[done].path) continue;
    if (!RenameOne(s, files[done], targets[done])) {
      ok = false;
      break;
    }
  }
  // A read-only WFS table's definition names no file: its data, objects and request are
  // the .TAB's namesakes, so the renamed .TAB holds what it held (and may not be written).
  const bool keepDefinition = s->wfsLinked && s->access == kAccessReadOnly;
  if (ok && !keepDefinition) {
    // The definition names its data file only when that is not the .TAB's namesake.
    ok = WriteTableDefinition(s) != 0;
    if (!ok) done = files.size();
  }
  // The rename takes effect here.
  if (ok && !EndFileRenames(renameList)) {
    PostWriteError(targets[0].c_str(), errno);
    ok = false;
    done = files.size();
  }
  if (!ok) {
    for (std::size_t i = done; i-- > 0;)
      if (targets[i] != files[i].path)
        RenameOne(s, {files[i].handle, files[i].kind, targets[i]}, files[i].path);
    // The definition as it was, naming the files by their old names again.
    if (done == files.size() && !keepDefinition) WriteTableDefinition(s);
    EndFileRenames(renameList);
    PostError(4, kMsgRenameFailed, t->name, nullptr);
    return 0;
  }
  strcpyn(t->name, newName, sizeof t->name);
  strcpyn(s->name, newName, sizeof s->name);
  const TableEngineHooks &h = GetTableEngineHooks();
  if (h.tableOpened) h.tableOpened(newTab, newName);
  if (h.refreshMenus) h.refreshMenus();
  return 1;
}

namespace {

// The table for Create Map and Drop Map: an open ordinary base table that may change.
TableRecord *MapTarget(const char *name) {
  TableRecord *t = nullptr;
  if (!FindTableEntry(name, nullptr, &t, 1) || !t) {
    PostTableNotOpen(kMsgTableNotOpen, name);
    return nullptr;
  }
  if (t->tableType != kTableOrdinary || !IsBaseTable(t) || t->special) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return nullptr;
  }
  if (t->access == kAccessReadOnly || (t->members[0]->access & kAccessNoStructure)) {
    PostTableNotChangeable(t);
    return nullptr;
  }
  return t;
}

int DeleteObjectFilesOf(ObjectStore *store) {
  std::vector<int> handles;
  for (int h : {store->map.file, store->rowPositions.file})
    if (h && Exists(HandlePath(h))) handles.push_back(h);
  // The store lets go of its files first; the handles stay valid until freed below.
  std::vector<std::pair<std::string, int>> paths;
  for (int h : handles) paths.emplace_back(HandlePath(h), VFileGetKind(h));
  FreeObjectStore(store);
  std::vector<int> fresh;
  for (auto &p : paths) {
    int h = NewVFileHandleUnchecked(p.first.c_str(), p.second);
    if (h) fresh.push_back(h);
  }
  int ok = fresh.size() == paths.size() &&
           DeleteFilesTogether(fresh.data(), static_cast<int>(fresh.size()));
  for (int h : fresh) VFileFree(h);
  return ok;
}

}  // namespace

int DropMap(const char *name) {
  TableRecord *t = nullptr;
  if (!FindTableEntry(name, nullptr, &t, 1) || !t) {
    // Nothing to drop; the message says so, and the statement goes on.
    PostTableNotOpen(kMsgTableNotOpen, name);
    return 1;
  }
  t = MapTarget(name);
  if (!t) return 0;
  TableStorage *s = t->members[0];
  if (!HasObjectStore(&s->objects)) return 1;
  if (HasPendingEdits(s)) {
    PostError(4, kMsgRenamePendingEdits, t->name, nullptr);
    return 0;
  }
  UpdateObjectMembers(s, 0);
  if (!DeleteObjectFilesOf(&s->objects)) {
    PostTableNotChangeable(t);
    return 0;
  }
  std::memset(&s->objects, 0, sizeof s->objects);
  GetTableEngineHooks().refreshMenus();
  return 1;
}

int CreateMapForTable(const char *name, const CoordSys *cs) {
  TableRecord *t = MapTarget(name);
  if (!t) return 0;
  TableStorage *s = t->members[0];
  if (HasPendingEdits(s)) {
    PostError(4, kMsgRenamePendingEdits, t->name, nullptr);
    return 0;
  }
  const std::string tab = HandlePath(s->tabFile);
  // The files take the letter case of the .TAB's extension: other programs look for them
  // under that name.
  const std::string wanted[2] = {SiblingPath(tab, kKindMap), SiblingPath(tab, kKindId)};
  // A table opened from a file with no name of its own (".tab") gets no hidden ".map".
  for (const std::string &p : wanted)
    if (!CheckFileNameForWriting(p.c_str())) return 0;
  const bool replacing = HasObjectStore(&s->objects);
  if (!replacing)
    for (const std::string &p : wanted)
      if (Exists(p)) {
        PostError(4, kMsgCreateTableExists, p.c_str(), nullptr);
        return 0;
      }
  // The new object files are made whole under a hidden name of their own, then moved in
  // as one in place of the table's (or where it had none): a run killed on the way leaves
  // the table with its old objects, or without any, never with a part of the new files.
  std::string reserved;
  if (!MakeFileBeside(wanted[0].c_str(), &reserved)) return 0;
  const std::string base = reserved + ".MAP";
  ObjectStore &store = s->objects;
  if (replacing) {
    UpdateObjectMembers(s, 0);
    FreeObjectStore(&store);
    std::memset(&store, 0, sizeof store);
  }
  // Whatever the outcome, the store is opened again on the files under the table's names.
  auto reopen = [&]() {
    if (Exists(wanted[0]) && OpenObjectStore(&store, kStoreMapFile, s, 1, nullptr)) {
      UpdateObjectMembers(s, 1);
      return true;
    }
    std::memset(&store, 0, sizeof store);
    return false;
  };
  // The store is made in place: it keeps pointers into itself.
  bool ok = InitObjectStore(&store, kStoreMapFile, s, cs, 0, 1, base.c_str()) != 0;
  std::string made[2];
  if (ok) {
    made[0] = HandlePath(store.map.file);
    made[1] = HandlePath(store.rowPositions.file);
    // The row-position file covers every row the table has (none of them has an object).
    std::int32_t rows = SourceRowCount(&s->source);
    if (rows > 0)
      ok = BeginRowPositionUse(&store.rowPositions, kVFileReadWrite) &&
           EndRowPositionUse(&store.rowPositions, static_cast<std::uint32_t>(rows));
    FreeObjectStore(&store);
    std::memset(&store, 0, sizeof store);
  }
  DiscardFileBeside(reserved);
  if (ok) ok = MoveFilesInTogether({{made[0], wanted[0]}, {made[1], wanted[1]}}) != 0;
  if (!ok) {
    for (const std::string &p : made)
      if (!p.empty()) RemoveFile(p.c_str());
    reopen();
    return 0;
  }
  // The new files are in, whole: a store that cannot open them now (no handle left)
  // finds them at the table's next open.
  if (!reopen()) return 0;
  GetTableEngineHooks().refreshMenus();
  return 1;
}

}  // namespace cv
