// Access table sources (kind 8): the table of an Access database that a .TAB names, read
// whole through our layer over mdbtools when the source opens, and again when a use finds
// the database changed on disk. See access_tables.h for the row numbering.
//
// Nothing here writes the database: appends, replacements and deletions are refused with a
// message that says why (no Jet writer exists on this system), before anything changes.
//
// A database with a password opens only with it: the one given with the table (Open Table
// or Register Table ... Password, kept with the open source only and never written), or,
// for an interactive open, the one the user types in the password dialog. The password
// goes to our layer in UTF-8 and every copy made on the way is wiped.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "tables/formats/access/access_tables.h"
#include "byte_order.h"
#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "tables/sources/storage_source_opener.h"
#include "tables/table_hooks.h"
#include "tables/sources/table_source.h"
#include "foundation/value.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

#include <string.h>  // explicit_bzero

namespace cv {

namespace {
namespace access_source {

constexpr int kKindRowKeys = 62;  // .aid

struct AccessState {
  AccessTableData data;
  std::vector<int> columnField;       // field of each column
  int keyField = -1;                  // the AutoNumber Long field, -1 when none
  std::vector<std::int32_t> entries;  // keyed tables: key of row n at n - 1
  std::unordered_map<std::int32_t, std::size_t> recordOfKey;
  int rowKeyFile = 0;                 // .aid handle (keyed tables of a storage)
  struct timespec stamp {};
  long long size = -1;
};

AccessState *StateOf(const TableSource *s) { return static_cast<AccessState *>(s->kindState); }

std::string PathOf(int file) {
  char path[kMaxPath] = "";
  if (!file || VFileGetPath(file, path) < 0) return "";
  return path;
}

bool FileStamp(const std::string &path, struct timespec *stamp, long long *size) {
  struct stat st {};
  if (path.empty() || StatFile(path.c_str(), &st) != 0) return false;
  *stamp = st.st_mtim;
  *size = static_cast<long long>(st.st_size);
  return true;
}

void PostStatus(AccessDbStatus status, const std::string &database, const char *table) {
  unsigned text = kTextAccessDamaged;
  switch (status) {
    case kAccessDbOk: return;
    case kAccessDbNoLibrary:
      PostError(4, kMsgAccessLibrary, AccessDbLibraryFailure().c_str(), nullptr);
      return;
    case kAccessDbNoTable:
      PostError(4, kMsgAccessNoTable, database.c_str(), table ? table : "");
      return;
    case kAccessDbNotOpened: text = kTextAccessNotOpened; break;
    case kAccessDbNotAccess: text = kTextAccessNotAccess; break;
    case kAccessDbTooLarge: text = kTextAccessTooLarge; break;
    case kAccessDbPasswordRefused: text = kTextAccessPassword; break;
    default: break;
  }
  PostError(4, kMsgAccessError, database.c_str(), LoadResString(text));
}

AccessPasswordAsker g_passwordAsker = nullptr;

void WipeText(std::string *text) {
  if (!text->empty()) explicit_bzero(text->data(), text->size());
  text->clear();
}

// The password as the layer takes it: UTF-8. A password of 20 characters or more is not
// handed on (it never opens a database), nor one that cannot be converted.
std::string PasswordForLayer(const char *password) {
  std::string utf8;
  if (!password || !*password) return utf8;
  if (!CharsetToUtf8(SystemCharset(), password, std::strlen(password), &utf8)) {
    WipeText(&utf8);
    return utf8;
  }
  std::size_t characters = 0;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  if (characters >= kAccessPasswordLimit) WipeText(&utf8);
  return utf8;
}

AccessDbStatus OpenDatabase(const std::string &path, const char *password, AccessDatabasePtr *db) {
  char os[kMaxPath];
  if (path.empty() || !PathToOs(path.c_str(), os, sizeof os)) return kAccessDbNotOpened;
  std::string utf8 = PasswordForLayer(password);
  const AccessDbStatus status = OpenAccessDatabaseFile(os, utf8.empty() ? nullptr : utf8.c_str(), db);
  WipeText(&utf8);
  return status;
}

// Opens the source's database with its password; an interactive source whose password is
// missing or wrong asks for it (the password dialog) and keeps the one accepted.
AccessDbStatus OpenSourceDatabase(TableSource *s, const std::string &database, AccessDatabasePtr *db) {
  AccessDbStatus status = OpenDatabase(database, s->options.password, db);
  if (status != kAccessDbPasswordRefused || !(s->accessFlags & 2) || !g_passwordAsker) return status;
  std::string typed;
  if (!g_passwordAsker(database.c_str(), &typed)) {
    WipeText(&typed);
    return status;
  }
  status = OpenDatabase(database, typed.c_str(), db);
  if (status == kAccessDbOk) {
    explicit_bzero(s->options.password, sizeof s->options.password);
    strcpyn(s->options.password, typed.c_str(), sizeof s->options.password);
  }
  WipeText(&typed);
  return status;
}

// The table the options name, read whole (rows only when asked).
bool ReadTable(TableSource *s, bool rows, AccessTableData *out) {
  const std::string database = PathOf(s->file);
  AccessDatabasePtr db;
  AccessDbStatus status = OpenSourceDatabase(s, database, &db);
  // The library names tables in UTF-8; the .TAB holds the table's character set.
  std::string table;
  const int charset = s->options.charset > 0 ? s->options.charset : SystemCharset();
  if (!CharsetToUtf8(charset, s->options.tableName, std::strlen(s->options.tableName), &table))
    table = s->options.tableName;
  if (status == kAccessDbOk) status = ReadAccessTable(db.get(), table.c_str(), rows, out);
  if (status != kAccessDbOk) {
    PostStatus(status, database, s->options.tableName);
    return false;
  }
  return true;
}

int FindKeyField(const AccessTableData &data) {
  for (std::size_t i = 0; i < data.fields.size(); ++i)
    if (data.fields[i].type == kJetLong && data.fields[i].autoNumber) return static_cast<int>(i);
  return -1;
}

// ---- Row key file --------------------------------------------------------------------------

bool ReadRowKeys(int file, std::vector<std::int32_t> *entries) {
  entries->clear();
  if (!file || CheckFileAccess(PathOf(file).c_str(), 0) != 0) return false;
  if (VFileOpenBinary(file, kVFileRead, nullptr) < 0) return false;
  const int length = VFileLength(file);
  bool ok = length >= 0 && length % 4 == 0;
  if (ok && length > 0) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    VFileSeek(file, 0, SEEK_SET);
    ok = VFileRead(file, bytes.data(), length) == length;
    for (std::size_t i = 0; ok && i + 4 <= bytes.size(); i += 4)
      entries->push_back(static_cast<std::int32_t>(GetU32(bytes.data() + i)));
  }
  VFileClose(file);
  if (!ok) entries->clear();
  return ok;
}

bool WriteRowKeys(int file, const std::vector<std::int32_t> &entries) {
  if (!file || VFileOpenBinary(file, kVFileCreate, nullptr) < 0) return false;
  std::vector<std::uint8_t> bytes(entries.size() * 4);
  for (std::size_t i = 0; i < entries.size(); ++i) PutU32(bytes.data() + i * 4, static_cast<std::uint32_t>(entries[i]));
  const int n = static_cast<int>(bytes.size());
  const bool ok = n == 0 || VFileWrite(file, bytes.data(), n) == n;
  return VFileClose(file) == 0 && ok;
}

// Numbers the records: keyed tables through the row key file (kept when it cannot be
// written: the numbering then holds for this session), others in the file's order.
void NumberRows(TableSource *s, AccessState *st) {
  st->recordOfKey.clear();
  if (st->keyField < 0) {
    s->rowCount = static_cast<std::int32_t>(st->data.rows.size());
    return;
  }
  std::vector<std::int32_t> keys;
  keys.reserve(st->data.rows.size());
  for (std::size_t r = 0; r < st->data.rows.size(); ++r) {
    const AccessCell &cell = st->data.rows[r][static_cast<std::size_t>(st->keyField)];
    if (cell.null) continue;
    const auto key = static_cast<std::int32_t>(cell.integer);
    keys.push_back(key);
    st->recordOfKey.emplace(key, r);
  }
  if (st->entries.empty() && st->rowKeyFile) ReadRowKeys(st->rowKeyFile, &st->entries);
  if (SyncAccessRowKeys(keys, &st->entries) && st->rowKeyFile) WriteRowKeys(st->rowKeyFile, st->entries);
  s->rowCount = static_cast<std::int32_t>(st->entries.size());
}

// ---- Source operations ---------------------------------------------------------------------

void FreeState(TableSource *s) {
  AccessState *st = StateOf(s);
  if (!st) return;
  if (st->rowKeyFile) VFileFree(st->rowKeyFile);
  delete st;
  s->kindState = nullptr;
}

// Reads the table and checks that the columns still show its fields in order.
bool Load(TableSource *s, AccessState *st, const FieldDef *columns, int count) {
  if (!FileStamp(PathOf(s->file), &st->stamp, &st->size)) st->size = -1;
  AccessTableData data;
  if (!ReadTable(s, true, &data)) return false;
  std::vector<int> columnField;
  for (std::size_t i = 0; i < data.fields.size(); ++i)
    if (IsReadableJetType(data.fields[i].type)) columnField.push_back(static_cast<int>(i));
  if (columns && count > 0) {
    bool fits = static_cast<int>(columnField.size()) == count;
    for (int c = 0; fits && c < count; ++c)
      fits = AccessColumnMatchesField(data.fields[static_cast<std::size_t>(columnField[static_cast<std::size_t>(c)])], columns[c]);
    if (!fits) {
      PostError(4, kMsgAccessColumnsDiffer, s->options.tableName, PathOf(s->file).c_str());
      return false;
    }
  }
  st->data = std::move(data);
  st->columnField = std::move(columnField);
  st->keyField = FindKeyField(st->data);
  s->columnCount = static_cast<std::int32_t>(st->columnField.size());
  NumberRows(s, st);
  return true;
}

AccessState *NewState(TableSource *s) {
  FreeState(s);
  auto *st = new (std::nothrow) AccessState;
  if (st) s->kindState = st;
  return st;
}

int OpenAccess(TableSource *s, FieldDef *columns, int count, int tabFile) {
  if (!s || !s->file) return 0;
  AccessState *st = NewState(s);
  if (!st) return 0;
  if (tabFile) st->rowKeyFile = NewVFileFor(tabFile, nullptr, kKindRowKeys);
  if (!Load(s, st, columns, count)) {
    FreeState(s);
    return 0;
  }
  return 1;
}

int OpenAccessSource(TableSource *s, FieldDef *columns, int count) { return OpenAccess(s, columns, count, 0); }

int OpenAccessStorage(TableStorage *storage, TableSource *s, FieldDef *columns, int count) {
  return OpenAccess(s, columns, count, storage ? storage->tabFile : 0);
}

int UseAccessSource(TableSource *s, int) {
  AccessState *st = StateOf(s);
  if (!st) return OpenAccessSource(s, nullptr, s->columnCount);
  struct timespec stamp {};
  long long size = -1;
  if (!FileStamp(PathOf(s->file), &stamp, &size)) {
    PostStatus(kAccessDbNotOpened, PathOf(s->file), nullptr);
    return 0;
  }
  if (size == st->size && stamp.tv_sec == st->stamp.tv_sec && stamp.tv_nsec == st->stamp.tv_nsec) return 1;
  // Changed on disk: read again; the fields must still be the columns'.
  std::vector<AccessField> before = st->data.fields;
  AccessTableData keep = std::move(st->data);
  std::vector<int> keepFields = st->columnField;
  if (!Load(s, st, nullptr, 0)) {
    st->data = std::move(keep);
    return 0;
  }
  bool same = st->columnField == keepFields && st->data.fields.size() == before.size();
  for (std::size_t i = 0; same && i < before.size(); ++i)
    same = before[i].type == st->data.fields[i].type && before[i].name == st->data.fields[i].name;
  if (!same) {
    PostError(4, kMsgAccessColumnsDiffer, s->options.tableName, PathOf(s->file).c_str());
    return 0;
  }
  return 1;
}

int ReleaseAccessSource(TableSource *) { return 1; }

void FreeAccessHeader(TableSource *s) {
  if (s) FreeState(s);
}

int ReadAccessColumns(TableSource *s, FieldDef **out, int *outCount) {
  if (!s || !out || !outCount) return 0;
  *out = nullptr;
  *outCount = 0;
  AccessTableData data;
  if (!ReadTable(s, false, &data)) return 0;
  const int key = FindKeyField(data);
  std::vector<FieldDef> defs;
  for (std::size_t i = 0; i < data.fields.size(); ++i) {
    FieldDef d{};
    if (AccessColumnFromField(data.fields[i], static_cast<int>(i) == key, &d)) {
      // Names come in UTF-8; the .TAB holds the table's character set.
      std::string name;
      if (Utf8ToCharset(s->options.charset > 0 ? s->options.charset : SystemCharset(),
                        data.fields[i].name.data(), data.fields[i].name.size(), &name))
        strcpyn(d.name, name.c_str(), sizeof d.name);
      defs.push_back(d);
    }
  }
  if (defs.empty()) {
    PostError(4, kMsgAccessNoTable, PathOf(s->file).c_str(), s->options.tableName);
    return 0;
  }
  void *block = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(sizeof(FieldDef) * defs.size()), &block, nullptr)) return 0;
  std::memcpy(block, defs.data(), sizeof(FieldDef) * defs.size());
  *out = static_cast<FieldDef *>(block);
  *outCount = static_cast<int>(defs.size());
  return 1;
}

int ReadAccessRecord(TableSource *s, std::int32_t row, FieldDef *columns) {
  AccessState *st = StateOf(s);
  if (!st || row < 1 || row > s->rowCount) return 0;
  std::size_t record = static_cast<std::size_t>(row - 1);
  if (st->keyField >= 0) {
    // A row whose record is gone reads as deleted (no error).
    const std::int32_t key = st->entries[static_cast<std::size_t>(row - 1)];
    const auto found = key == 0 ? st->recordOfKey.end() : st->recordOfKey.find(key);
    if (found == st->recordOfKey.end()) return 0;
    record = found->second;
  }
  if (record >= st->data.rows.size()) return 0;
  const std::vector<AccessCell> &cells = st->data.rows[record];
  const int count = s->columnCount < static_cast<int>(st->columnField.size())
                        ? s->columnCount
                        : static_cast<int>(st->columnField.size());
  const int charset = s->options.charset > 0 ? s->options.charset : SystemCharset();
  for (int c = 0; c < count; ++c) {
    const auto f = static_cast<std::size_t>(st->columnField[static_cast<std::size_t>(c)]);
    const AccessCell &cell = cells[f];
    std::string text;
    if (st->data.fields[f].type == kJetText && !cell.null &&
        !Utf8ToCharset(charset, cell.text.data(), cell.text.size(), &text))
      text.clear();
    AccessCellToColumn(st->data.fields[f], cell, text, &columns[c]);
  }
  return 1;
}

// No Jet writer: every change of the rows is refused before anything is done.
int RefuseChange(TableSource *s) {
  PostError(4, kMsgAccessReadOnly, s ? s->options.tableName : "", nullptr);
  return 0;
}
int AppendAccessRecord(TableSource *s, std::int32_t *, FieldDef *) { return RefuseChange(s); }
int WriteAccessRecord(TableSource *s, std::int32_t, FieldDef *) { return RefuseChange(s); }
int DeleteAccessRecord(TableSource *s, std::int32_t) { return RefuseChange(s); }
int CreateAccessTable(TableSource *s, FieldDef *, int) { return RefuseChange(s); }

int OpenForUse(TableSource *) { return 1; }
int CloseUse(TableSource *) { return 1; }

}  // namespace access_source
}  // namespace

bool ListAccessDatabaseTables(const char *path, const char *password, std::vector<std::string> *names) {
  using namespace access_source;
  names->clear();
  AccessDatabasePtr db;
  const std::string database = path ? path : "";
  const AccessDbStatus status = OpenDatabase(database, password, &db);
  if (status != kAccessDbOk) {
    PostStatus(status, database, nullptr);
    return false;
  }
  for (const std::string &name : ListAccessTables(db.get())) {
    std::string local;
    if (Utf8ToCharset(SystemCharset(), name.data(), name.size(), &local)) names->push_back(local);
  }
  if (names->empty()) {
    PostError(4, kMsgAccessNoTables, database.c_str(), nullptr);
    return false;
  }
  return true;
}

int AccessVersionCodeOfJet(int jetVersion) {
  // Jet 3 files are the Access '95/'97 format, Jet 4 files Access 2000's; the later (ACE)
  // generations have no code.
  return jetVersion == 3 ? 4 : jetVersion == 4 ? 5 : 0;
}

int ProbeAccessDatabase(const char *path, const char *password, int *versionCode, int *accepted) {
  using namespace access_source;
  if (versionCode) *versionCode = 0;
  if (accepted) *accepted = 0;
  const std::string database = path ? path : "";
  AccessDatabasePtr db;
  const AccessDbStatus status = OpenDatabase(database, password, &db);
  if (status == kAccessDbPasswordRefused) return 1;  // success: the password is not the one
  if (status != kAccessDbOk) {
    PostStatus(status, database, nullptr);
    return 0;
  }
  if (versionCode) *versionCode = AccessVersionCodeOfJet(AccessDatabaseJetVersion(db.get()));
  if (accepted) *accepted = 1;
  return 1;
}

void SetAccessPasswordAsker(AccessPasswordAsker asker) { access_source::g_passwordAsker = asker; }

int AccessRowKeyFile(const TableSource *source) {
  if (!source || source->kind != kSourceKindAccess) return 0;
  const auto *st = access_source::StateOf(source);
  return st && st->keyField >= 0 ? st->rowKeyFile : 0;
}

void InstallAccessSources() {
  using namespace access_source;
  SourceKindOps ops;
  ops.create = CreateAccessTable;
  ops.openFile = OpenAccessSource;
  ops.use = UseAccessSource;
  ops.release = ReleaseAccessSource;
  ops.readColumns = ReadAccessColumns;
  ops.readRecord = ReadAccessRecord;
  ops.append = AppendAccessRecord;
  ops.replace = WriteAccessRecord;
  ops.remove = DeleteAccessRecord;
  ops.freeHeader = FreeAccessHeader;
  ops.openForUse = OpenForUse;
  ops.closeUse = CloseUse;
  SetSourceKindOps(kSourceKindAccess, ops);
  SetStorageSourceOpener(kSourceKindAccess, OpenAccessStorage);
}

}  // namespace cv
