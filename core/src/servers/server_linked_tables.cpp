// Linked server tables: a local copy of a server query's result in our own table files,
// with the link (connection string without its passwords, toolkit, query, and the server's
// names of the columns whose names here differ) kept in the table's metadata. Linking makes
// the copy, refreshing reads the rows again from the server, unlinking drops the link and
// leaves an ordinary table.
//
// A link or refresh works through an open connection with the same connection string
// (passwords aside) and toolkit when there is one; else it connects itself (the login
// prompt asks for a password the stored string lacks) and disconnects when done.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "queries/temporary_columns.h"
#include "servers/live_table_sql.h"
#include "servers/server_layer.h"
#include "tables/rows/object_store.h"
#include "foundation/message_ids.h"
#include "servers/live_remote_source.h"
#include "servers/live_table_update.h"
#include "servers/spatial/linked_objects.h"
#include "servers/versioning/versioned_tables.h"
#include "servers/versioning/versioning_messages.h"
#include "servers/versioning/workspace_operations.h"
#include "tables/definition/table_definition.h"
#include "tables/table_hooks.h"
#include "tables/metadata/table_metadata.h"
#include "tables/table_record.h"
#include "tables/structure/table_structure.h"
#include "tables/structure/table_file_paths.h"
#include "tables/structure/table_rewrite.h"
#include "tables/edits/table_write_lock.h"
#include "foundation/vfile.h"
#include "tables/table_versions.h"

namespace cv {

namespace {

constexpr unsigned kResLinkQueryKey = 6093;
constexpr unsigned kResLinkReadOnlyKey = 6094;
constexpr unsigned kResLinkConnectionKey = 6095;
constexpr unsigned kResLinkKey = 6096;
constexpr unsigned kResLinkToolkitKey = 7127;
constexpr unsigned kResLinkServerColumnsKey = 46772;
constexpr unsigned kResLinkSnapshotKey = 46773;
constexpr unsigned kResDefaultToolkitName = 6999;

// Metadata values are one line: line breaks become blanks.
std::string OneLine(std::string text) {
  for (char &ch : text)
    if (ch == '\r' || ch == '\n') ch = ' ';
  return text;
}

bool SameConnection(const DbmsConnection *c, const std::string &connectionString,
                    const std::string &toolkit) {
  return c->connected && StringsEqualNoCase(c->toolkit, toolkit.c_str()) &&
         ConnectionStringWithoutPasswords(c->connectionString) ==
             ConnectionStringWithoutPasswords(connectionString);
}

void DropLinkConnection(DbmsConnection *c, bool mine) {
  if (c && mine) DisconnectServer(c, false);
}

// The storage of a base table (null for any other).
TableStorage *BaseStorage(TableRecord *t) {
  return t && IsBaseTable(t) && t->memberCount > 0 ? t->members[0] : nullptr;
}

// The open linked (or live) base table of that name, or null with 311 or 683 posted.
TableRecord *LinkedBaseTable(const char *name, TableStorage **storage) {
  TableRecord *t = FindTable(name);
  if (!t) {
    PostTableNotOpen(kMsgTableNotOpen, name);
    return nullptr;
  }
  TableStorage *s = BaseStorage(t);
  if (!s || !s->dbmsLinked) {
    PostError(4, kMsgTableNotUsable, name, nullptr);
    return nullptr;
  }
  *storage = s;
  return t;
}

// The names the server gave the result's columns (those of the objects aside).
std::vector<std::string> ResultColumnNames(DbmsConnection *c, ServerStatement *s, int objectColumns) {
  std::vector<std::string> names;
  const int columns = ServerNumColumns(c, s) - objectColumns;
  for (int column = 1; column <= columns; ++column) {
    std::string name = ServerColumnAlias(c, s, column);
    if (name.empty()) name = ServerColumnName(c, s, column);
    names.push_back(name);
  }
  return names;
}

// The key of the server's name of a column, below the link's key by the column's name here.
std::string ServerColumnKey(const char *column) {
  return std::string(LoadResString(kResLinkServerColumnsKey)) + "\\" + column;
}

bool WriteLinkMetadata(TableRecord *t, const std::string &connectionString, const std::string &toolkit,
                       const std::string &query, bool readOnly, const std::vector<std::string> &serverNames) {
  // The password never reaches the file: the string is stored without it.
  const std::string stored = OneLine(ConnectionStringWithoutPasswords(connectionString));
  if (!SetTableMetadata(t, LoadResString(kResLinkConnectionKey), stored.c_str())) return false;
  // The toolkit the table was linked through: without it the table would connect again
  // through the default one (an Oracle client's table through ODBC).
  if (!toolkit.empty() && !SetTableMetadata(t, LoadResString(kResLinkToolkitKey), toolkit.c_str())) return false;
  if (!SetTableMetadata(t, LoadResString(kResLinkQueryKey), OneLine(query).c_str())) return false;
  if (readOnly && !SetTableMetadata(t, LoadResString(kResLinkReadOnlyKey), "TRUE")) return false;
  // A column's name here is made a valid name ("two words" reads as two_words): the edits go
  // back under the server's name. Only the names that differ are kept, so that a table of
  // plain names is linked as before.
  const TableStorage *s = t->memberCount > 0 ? t->members[0] : nullptr;
  for (int k = 0; s && k < s->fieldCount && k < static_cast<int>(serverNames.size()); ++k) {
    const std::string &name = serverNames[static_cast<std::size_t>(k)];
    if (name.empty() || name == s->fields[k].name) continue;
    if (!SetTableMetadata(t, ServerColumnKey(s->fields[k].name).c_str(), OneLine(name).c_str())) return false;
  }
  return true;
}

// Runs a link's query. On PostgreSQL, a query of every row of one table (`keep`: a copy
// without objects or versions) reads its rows keeping the snapshot they are read in, its
// setting named in *setting; a server that cannot runs the query as it is.
ServerStatement *ExecuteKeepingSnapshot(DbmsConnection *c, const std::string &query, const std::string &run, bool keep,
                                        std::string *setting) {
  setting->clear();
  const std::string keeping = keep ? SnapshotKeepingQuery(c, query, run, setting) : std::string();
  if (!keeping.empty()) {
    SavedErrors saved;
    SaveErrors(&saved);
    ServerStatement *s = ServerExecute(c, keeping.c_str());
    RestoreErrors(&saved);
    if (s) return s;
    setting->clear();
  }
  return ServerExecute(c, run.c_str());
}

}  // namespace

// The name the copy of a link is made under beside its file ("x.~cv<process>.new.TAB").
std::string LinkedCopyWorkName(const std::string &file) {
  std::string ext = ExtensionOf(file);
  if (!StringsEqualNoCase(ext.c_str(), ".tab")) ext = ".TAB";
  return TableReplacementName((WithExtension(file, "") + ext).c_str(), ext.c_str());
}

namespace {

// Whether no file of a table is at the path's name (any letter case of the extensions);
// else says which one is, as Create Table does.
bool NoTableFilesAt(const std::string &file) {
  for (const char *ext : {".tab", ".dat", ".map", ".id", ".ind"}) {
    const std::string p = WithExtension(file, ext);
    char found[kMaxPath];
    if (CheckFileAccess(p.c_str(), 0) == 0 || FindPathIgnoringCase(p.c_str(), found, sizeof found)) {
      PostError(4, kMsgCreateTableExists, p.c_str(), nullptr);
      return false;
    }
  }
  return true;
}

}  // namespace

// The whole copy, closed, takes its file's name through the table's list of moves, and is
// opened again there under its alias.
bool MoveLinkedCopyIn(const char *alias, const std::string &file) {
  TableRecord *t = FindTable(alias);
  if (!t) return false;
  // The rows and the definition reach the files before they move.
  CloseTable(t);
  VFileFlushBlocks(-1);
  const std::string tab = WithExtension(file, "") + ExtensionOf(LinkedCopyWorkName(file));
  const std::vector<std::string> news = TableReplacementFiles(tab.c_str());
  if (!MoveInTableFiles(tab.c_str(), news) || !FinishTableFileMove(tab.c_str(), news, 1)) return false;
  OpenTableOptions o{};
  o.alias = alias;
  return OpenTableFile(tab.c_str(), &o) != 0;
}


std::string PathFromWorkingFolder(const std::string &path) {
  if (path.empty() || path[0] == '/') return path;
  char folder[kMaxPath];
  if (!GetCurrentDirectorySlash(folder)) return path;
  return std::string(folder) + (path.compare(0, 2, "./") == 0 ? path.substr(2) : path);
}

bool LinkedTableFileFree(const char *alias, std::string *file) {
  if (file->empty()) {
    // Where Create Table puts a table it names no file for: the working folder.
    char folder[kMaxPath];
    if (!GetCurrentDirectorySlash(folder)) {
      PostError(4, kMsgFileAlreadyOpen, alias, nullptr);
      return false;
    }
    *file = std::string(folder) + alias;
  }
  // An open table's file named from the working folder is that table's file all the same.
  const std::string given = *file;
  *file = PathFromWorkingFolder(*file);
  const std::size_t slash = file->find_last_of('/');
  const std::size_t dot = file->rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) *file += ".TAB";
  if (FindOpenTableOfFile(file->c_str())) {
    PostError(4, kMsgFileAlreadyOpen, file->c_str(), nullptr);
    return false;
  }
  // A table already there is not replaced, as Create Table replaces none.
  if (!NoTableFilesAt(*file)) return false;
  // Nor is one made in a folder that cannot take it: said of the user's folder here, before
  // the table is made under a name of its own there.
  const std::size_t cut = file->find_last_of('/');
  const std::string folder = cut == 0 ? std::string("/") : file->substr(0, cut);
  if (!IsWritableByMode(folder.c_str())) {
    const std::size_t givenCut = given.find_last_of('/');
    PostError(4, kMsgTableFolderNotWritable,
              givenCut == std::string::npos ? folder.c_str() : given.substr(0, givenCut).c_str(), nullptr);
    return false;
  }
  return true;
}

// A connection for the link: an open one with the same string and toolkit, or a new one
// (*mine set: the caller disconnects it).
DbmsConnection *ConnectLinkedTable(const std::string &connectionString, const std::string &toolkit,
                                   bool *mine) {
  *mine = false;
  if (DbmsLayer *layer = GetDbmsLayer()) {
    for (DbmsConnection *c = layer->connections; c; c = c->next)
      if (SameConnection(c, connectionString, toolkit)) return c;
  }
  // A string of a table's files (its link, a live table's source, a save's note) may come
  // from anyone: it may not have the driver manager load a library or read or write a file
  // it names.
  if (const std::string item = ConnectionFileItem(connectionString); !item.empty()) {
    PostError(4, kMsgLinkConnectionNamesFile, item.c_str(), nullptr);
    return nullptr;
  }
  DbmsConnection *c = ConnectServer(toolkit.c_str(), connectionString.c_str());
  *mine = c != nullptr;
  return c;
}

bool LinkServerTable(const LinkTableRequest &r) {
  if (r.query.empty()) {
    ClearErrors();
    PostError(4, kMsgServerNoQuery, nullptr, nullptr);
    return false;
  }
  char alias[kTableNameSize];
  strcpyn(alias, r.alias.c_str(), sizeof alias);
  if (IsTableNameInUse(alias, 1)) return false;
  std::string file = r.file;
  if (!LinkedTableFileFree(alias, &file)) return false;
  // The copy is made under names of its own beside its file and takes the file's name only
  // once it is whole: a link cut short (a failure, a stop, a process killed while the rows
  // come) leaves no table there.
  const std::string work = LinkedCopyWorkName(file);
  if (work.empty()) return false;
  bool mine = false;
  DbmsConnection *c = ConnectLinkedTable(r.connectionString, r.toolkit, &mine);
  if (!c) return false;
  const TableWorkspace workspace{r.versioned, r.workspace, r.parentWorkspace};
  if (r.versioned && !IsVersioningConnection(c)) {
    PostError(4, kMsgNotVersioningConnection, alias, nullptr);
    DropLinkConnection(c, mine);
    return false;
  }
  // The rows are those of the table's workspace (LIVE for a table that is not versioned).
  if (!EnterTableWorkspace(c, workspace)) {
    DropLinkConnection(c, mine);
    return false;
  }
  // A server table the map catalog describes brings its objects with its rows.
  LinkedObjects objects;
  std::string run, stored, setting;
  ServerStatement *s = PrepareLinkedQuery(c, r.query, &objects, &run, &stored)
                           ? ExecuteKeepingSnapshot(c, r.query, run, !r.versioned && !objects.mappable, &setting)
                           : nullptr;
  if (!s) {
    if (!mine) LeaveTableWorkspace(c);
    DropLinkConnection(c, mine);
    return false;
  }
  s->fetchTable = new char[std::strlen(alias) + 1];
  std::strcpy(s->fetchTable, alias);
  s->fetchFile = new char[work.size() + 1];
  std::strcpy(s->fetchFile, work.c_str());
  const bool created = BuildCreateTableForResult(c, s, objects.items);
  const std::vector<std::string> serverNames = created ? ResultColumnNames(c, s, objects.items) : std::vector<std::string>{};
  bool ok = created && (!objects.mappable || RunStatementQuiet(LinkedMapStatement(objects, alias).c_str(), 0));
  const ServerRowObjects rowObjects = LinkedRowObjects(&objects);
  ok = ok && AppendServerRows(c, s, alias, objects.mappable ? &rowObjects : nullptr, false);
  if (created && !ok && !GetErrorCode()) PostError(4, kMsgLinkFetchFailed, nullptr, nullptr);
  ServerCloseStatement(c, s);
  std::string snapshot;
  if (ok && !KeptSnapshot(c, setting, &snapshot)) snapshot.clear();
  if (!mine) LeaveTableWorkspace(c);
  TableRecord *t = created ? FindTable(alias) : nullptr;
  TableStorage *storage = BaseStorage(t);
  if (ok && storage) {
    // Marked linked before the metadata is written: the definition is rewritten with it.
    storage->dbmsLinked = 1;
    ok = WriteLinkMetadata(t, c->connectionString, c->toolkit, stored, r.readOnly, serverNames) &&
         WriteTableWorkspace(t, workspace) &&
         (snapshot.empty() || SetTableMetadata(t, LoadResString(kResLinkSnapshotKey), snapshot.c_str()));
    if (ok && r.readOnly) storage->access = t->access = kAccessNoRowEdit | kAccessNoStructure;
    if (!ok) storage->dbmsLinked = 0;
  }
  DropLinkConnection(c, mine);
  if (ok) ok = MoveLinkedCopyIn(alias, file);
  if (!ok && created && FindTable(alias)) {
    // No half-made link stays behind: the table and its files go. The drop runs with the
    // failure set aside, so that the report is of the user's statement, not of the drop.
    SavedErrors saved;
    SaveErrors(&saved);
    ClearErrors();
    RunStatementQuiet((std::string("Drop Table ") + alias).c_str(), 0);
    RestoreErrors(&saved);
  }
  if (!ok) {
    // Nor anything else made under the copy's names.
    for (const std::string &f : TableReplacementFiles(file.c_str())) RemoveFile(f.c_str());
  }
  return ok;
}

DbmsConnection *OpenLinkedTableConnection(TableRecord *t, bool *mine) {
  *mine = false;
  char connection[1100] = "", toolkit[40] = "";
  if (GetTableMetadata(t, LoadResString(kResLinkConnectionKey), sizeof connection, connection) <= 0) {
    PostError(4, kMsgLinkConnectionUnreadable, t->name, nullptr);
    return nullptr;
  }
  if (GetTableMetadata(t, LoadResString(kResLinkToolkitKey), sizeof toolkit, toolkit) <= 0)
    strcpyn(toolkit, LoadResString(kResDefaultToolkitName), sizeof toolkit);
  return ConnectLinkedTable(connection, toolkit, mine);
}

bool LinkedServerColumnName(TableRecord *t, const char *column, std::string *name) {
  const std::string key = ServerColumnKey(column);
  const int size = GetMetadataValueSize(t, key.c_str());
  if (size <= 0) return false;
  std::string value(static_cast<std::size_t>(size) + 1, '\0');
  if (GetTableMetadata(t, key.c_str(), size + 1, value.data()) <= 0) return false;
  value.resize(std::strlen(value.c_str()));
  if (value.empty()) return false;
  *name = std::move(value);
  return true;
}

namespace {

// Whether the result's first columns are, one by one, the server's columns of the copy's
// columns (their names as the link kept them; a table linked before the link kept them
// has the names the link made of them); a result may have more.
bool SameLinkedColumns(TableRecord *t, const TableStorage *storage, const std::vector<std::string> &result) {
  if (static_cast<int>(result.size()) < storage->fieldCount) return false;
  MemHandle names = nullptr;
  bool same = true;
  for (int k = 0; same && k < storage->fieldCount; ++k) {
    const std::string &name = result[static_cast<std::size_t>(k)];
    char made[kTableNameSize];
    if (name.empty()) std::snprintf(made, sizeof made, "_COL%d", k + 1);
    else strcpyn(made, name.c_str(), sizeof made);
    MakeValidColumnName(made, &names);
    std::string server;
    same = LinkedServerColumnName(t, storage->fields[k].name, &server)
               ? StringsEqualNoCase(server.c_str(), name.c_str()) != 0
               : StringsEqualNoCase(storage->fields[k].name, made) != 0;
  }
  ffree2(&names);
  return same;
}

}  // namespace

bool RefreshLinkedTable(const char *name) {
  if (TableStorage *live = BaseStorage(FindTable(name)); live && GetLiveSource(live)) {
    // A live table reads its keys again; its rows are read as they are asked for.
    if (live->editStore) {
      PostError(4, kMsgTableNotUsable, name, nullptr);
      return false;
    }
    if (!RefreshLiveTable(live)) {
      PostError(4, kMsgRefreshFailed, name, nullptr);
      return false;
    }
    live->changeStamp = NextTableChangeStamp();
    TableEvents().storageRowsChanged.Notify(live);
    return true;
  }
  TableStorage *storage = nullptr;
  TableRecord *t = LinkedBaseTable(name, &storage);
  if (!t) return false;
  if (storage->editStore) {
    // Unsaved edits would be lost under the server's rows.
    PostError(4, kMsgTableNotUsable, name, nullptr);
    return false;
  }
  const int querySize = GetMetadataValueSize(t, LoadResString(kResLinkQueryKey));
  std::string query(querySize > 0 ? static_cast<std::size_t>(querySize) + 1 : 0, '\0');
  if (querySize <= 0 ||
      GetTableMetadata(t, LoadResString(kResLinkQueryKey), querySize + 1, query.data()) <= 0) {
    PostError(4, kMsgLinkQueryUnreadable, name, nullptr);
    return false;
  }
  query.resize(std::strlen(query.c_str()));
  // The query comes from the table's file, which may come from anyone.
  if (!IsOneReadingQuery(query)) {
    PostError(4, kMsgLinkQueryNotReading, name, nullptr);
    return false;
  }
  bool mine = false;
  DbmsConnection *c = OpenLinkedTableConnection(t, &mine);
  // A mappable copy reads its objects again with its rows; a copy made without objects
  // stays without them.
  const bool mappable = HasObjectStore(&storage->objects) && storage->objects.kind != kStoreBoundsOnly;
  LinkedObjects objects;
  std::string run = query, stored;
  bool prepared = c && EnterLinkedTableWorkspace(c, t);
  if (prepared && mappable) {
    prepared = PrepareLinkedQuery(c, query, &objects, &run, &stored);
    if (prepared && !objects.mappable) {
      PostError(4, kMsgLiveNotMappable, name, nullptr);
      prepared = false;
    }
  }
  // The snapshot the rows are read in replaces the one of the rows read before.
  std::string setting;
  ServerStatement *s = prepared ? ExecuteKeepingSnapshot(c, query, run, !mappable && !ReadTableWorkspace(t).versioned, &setting)
                                : nullptr;
  if (!s) {
    if (c && !mine) LeaveTableWorkspace(c);
    DropLinkConnection(c, mine);
    PostError(4, kMsgRefreshFailed, name, nullptr);
    return false;
  }
  // The rows go into the copy's columns in order: each of them must still be the server's
  // column of its name there, or the values would land under other names (a column the
  // server dropped, renamed or moved). Found so, the copy is left as it is.
  if (!SameLinkedColumns(t, storage, ResultColumnNames(c, s, objects.items))) {
    ServerCloseStatement(c, s);
    if (!mine) LeaveTableWorkspace(c);
    DropLinkConnection(c, mine);
    PostError(4, kMsgLinkColumnsChanged, name, nullptr);
    return false;
  }
  // The rows are read into a new copy beside the table's files, which take its place only
  // once it is whole: a refresh cut short (a dropped connection, a fetch error, a full disk,
  // a stop, a process killed on the way) leaves the copy, its index and its windows as they
  // were, and a kill during the moves leaves the old files or the new ones, never a part.
  // The definition stays as it is, with the link; the copy is an ordinary local table, so
  // its rows never go to the server.
  const std::string table = name;
  bool ok = true;
  TableWriteLock lock;
  if (!lock.Take(storage) || !TableFilesUnreplaced(storage, &lock, t->name)) ok = false;
  TableRewrite w;
  std::vector<RewriteIndex> indexes;
  for (int i = 0; i < storage->fieldCount; ++i)
    if (storage->fields[i].index)
      indexes.push_back({i, storage->fields[i].index->unique ? 1 : 0, storage->fields[i].index->slot});
  std::vector<std::string> olds = {TableFilePath(storage->source.file)};
  if (HasObjectStore(&storage->objects)) {
    olds.push_back(TableFilePath(storage->objects.map.file));
    olds.push_back(TableFilePath(storage->objects.rowPositions.file));
  }
  if (!indexes.empty() && storage->indexFile) olds.push_back(TableFilePath(storage->indexFile->file));
  bool begun = ok && BeginTableRewrite(&w, t, storage->fields, storage->fieldCount, storage->tableVersion, nullptr,
                                       "Refresh", kMsgRefreshFailed);
  ok = begun;
  const ServerRowObjects rowObjects = LinkedRowObjects(&objects);
  if (ok) ok = AppendServerRows(c, s, w.copy->name, mappable ? &rowObjects : nullptr, false);
  ServerCloseStatement(c, s);
  s = nullptr;
  std::string snapshot;
  if (!ok || !KeptSnapshot(c, setting, &snapshot)) snapshot.clear();
  if (!mine) LeaveTableWorkspace(c);
  DropLinkConnection(c, mine);
  if (ok) ok = BuildRewriteIndexes(&w, indexes);
  // The failure of a rewrite begun is posted by its end.
  if (begun && !EndTableCopy(&w, ok)) return false;
  if (!ok) {
    PostError(4, kMsgRefreshFailed, name, nullptr);
    return false;
  }
  // The table stays open over the move: its browsers, map layers and graphs stay on it and
  // are redrawn with the new rows; what holds its old rows by number goes (the tables built
  // on it, the selection, a row shown). Temporary columns hold a value for each old row:
  // they go with a close and an open, as before.
  const bool inPlace = !TableHasTemporaryColumns(t);
  if (!SwapTableFiles(&w, olds, false, true, {}, &lock, inPlace)) return false;
  // The snapshot of the rows now read replaces the one of the rows read before (or goes).
  // One that cannot be written (nor a process killed before it is) keeps the older one:
  // rows no client changed since the older snapshot are as the refresh read them, and any
  // other row is not taken by it.
  if (TableRecord *record = FindTable(table.c_str())) {
    SavedErrors saved;
    SaveErrors(&saved);
    if (snapshot.empty() || !SetTableMetadata(record, LoadResString(kResLinkSnapshotKey), snapshot.c_str()))
      DeleteTableMetadata(record, LoadResString(kResLinkSnapshotKey));
    RestoreErrors(&saved);
  }
  return true;
}

bool UnlinkTable(const char *name) {
  TableStorage *storage = nullptr;
  TableRecord *t = LinkedBaseTable(name, &storage);
  if (!t) return false;
  if (storage->editStore) {
    PostError(4, kMsgTableNotUsable, name, nullptr);
    return false;
  }
  const std::uint8_t access = storage->access, tableAccess = t->access;
  storage->dbmsLinked = 0;
  storage->access = kAccessWritable;
  // The read-only state was the link's (a read-only table file stays read-only).
  if (tableAccess != kAccessReadOnly) t->access = kAccessWritable;
  if (!DeleteTableMetadata(t, LoadResString(kResLinkKey))) {
    storage->dbmsLinked = 1;
    storage->access = access;
    t->access = tableAccess;
    PostError(4, kMsgUnlinkFailed, name, nullptr);
    return false;
  }
  return true;
}

}  // namespace cv
