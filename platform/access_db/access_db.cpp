// Access databases through mdbtools' library, opened on first use. See access_db.h.
#include "platform/access_db/access_db.h"

#include <mdbtools.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "platform/deferred_libraries/deferred_library.h"

namespace cv {

namespace {
namespace access_db {

#define CV_MDB_FUNCTIONS(X)                                                                     \
  X(mdb_open) X(mdb_open_buffer) X(mdb_close) X(mdb_read_catalog) X(mdb_is_user_table)         \
  X(mdb_read_table) X(mdb_read_columns) X(mdb_free_tabledef) X(mdb_bind_column)                \
  X(mdb_rewind_table) X(mdb_fetch_row) X(mdb_set_boolean_fmt_numbers)
CV_DEFERRED_FUNCTIONS(MdbFunctions, CV_MDB_FUNCTIONS);

constinit DeferredTable<MdbFunctions> mdbLibrary(CV_LIBMDB_SONAME);

std::uint16_t U16(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t *p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int64_t I64(const std::uint8_t *p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<std::int64_t>(v);
}
double F64(const std::uint8_t *p) {
  const std::uint64_t bits = static_cast<std::uint64_t>(I64(p));
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
float F32(const std::uint8_t *p) {
  const std::uint32_t bits = U32(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Where a Jet 3 or Jet 4 table definition keeps its counts.
struct TdefLayout {
  unsigned numCols, numRealIndexes, usageMap, columnsStart, realIndexEntry, columnEntry;
};
constexpr TdefLayout kJet3{25, 31, 35, 43, 8, 18};
constexpr TdefLayout kJet4{45, 51, 55, 63, 12, 25};

}  // namespace access_db
}  // namespace

// The frame of the file, read with our own reads, and the library's handle.
class AccessDatabase {
 public:
  MdbHandle *mdb = nullptr;
  std::FILE *file = nullptr;           // our reader of the pages (null for a buffer)
  const std::uint8_t *bytes = nullptr; // or the bytes themselves
  std::size_t size = 0;
  std::size_t pageSize = 0;
  std::size_t pageCount = 0;
  int jetVersion = 0;

  ~AccessDatabase() {
    if (mdb) access_db::mdbLibrary.Get().mdb_close(mdb);
    if (file) std::fclose(file);
  }

  // Page n whole into page; false when it is beyond the file or cannot be read.
  bool ReadPage(std::size_t n, std::vector<std::uint8_t> *page) const {
    if (n >= pageCount) return false;
    page->assign(pageSize, 0);
    if (bytes) {
      std::memcpy(page->data(), bytes + n * pageSize, pageSize);
      return true;
    }
    if (std::fseek(file, static_cast<long>(n * pageSize), SEEK_SET) != 0) return false;
    return std::fread(page->data(), 1, pageSize, file) == pageSize;
  }

  // Checks the frame of a table definition chain from its first page.
  bool TableDefinitionHolds(std::size_t first) const {
    using namespace access_db;
    const TdefLayout &l = jetVersion >= 4 ? kJet4 : kJet3;
    std::vector<std::uint8_t> page;
    if (!ReadPage(first, &page) || page[0] != 0x02) return false;
    const unsigned cols = U16(&page[l.numCols]);
    const std::uint32_t realIndexes = U32(&page[l.numRealIndexes]);
    if (cols == 0 || cols > MDB_MAX_COLS || realIndexes > 255) return false;
    const std::uint32_t usage = U32(&page[l.usageMap]) >> 8;
    if (usage >= pageCount) return false;
    // A definition longer than a page goes on in further pages: each must be one.
    std::set<std::uint32_t> seen{static_cast<std::uint32_t>(first)};
    std::uint32_t next = U32(&page[4]);
    while (next != 0) {
      if (!seen.insert(next).second || !ReadPage(next, &page) || page[0] != 0x02) return false;
      next = U32(&page[4]);
    }
    // The fixed part of the columns must at least fit the chain.
    const std::size_t need = l.columnsStart + static_cast<std::size_t>(realIndexes) * l.realIndexEntry +
                             static_cast<std::size_t>(cols) * l.columnEntry;
    return need <= seen.size() * pageSize;
  }
};

void AccessDatabaseCloser::operator()(AccessDatabase *db) const { delete db; }

namespace {
namespace access_db {

// The header page: the Jet signature and version give the page size.
AccessDbStatus CheckFrame(AccessDatabase *db) {
  std::uint8_t head[0x20] = {};
  if (db->bytes) {
    if (db->size < sizeof head) return kAccessDbNotAccess;
    std::memcpy(head, db->bytes, sizeof head);
  } else {
    if (std::fseek(db->file, 0, SEEK_END) != 0) return kAccessDbNotOpened;
    const long end = std::ftell(db->file);
    if (end < 0) return kAccessDbNotOpened;
    db->size = static_cast<std::size_t>(end);
    if (std::fseek(db->file, 0, SEEK_SET) != 0) return kAccessDbNotOpened;
    if (db->size < sizeof head) return kAccessDbNotAccess;
    if (std::fread(head, 1, sizeof head, db->file) != sizeof head) return kAccessDbNotOpened;
  }
  if (head[0] != 0 || (std::memcmp(head + 4, "Standard Jet DB", 16) != 0 &&
                       std::memcmp(head + 4, "Standard ACE DB", 16) != 0))
    return kAccessDbNotAccess;
  const std::uint32_t version = U32(head + 0x14);
  if (version > MDB_VER_ACCDB_2019) return kAccessDbNotAccess;
  db->jetVersion = version == MDB_VER_JET3 ? 3 : 3 + static_cast<int>(version);
  db->pageSize = version == MDB_VER_JET3 ? 2048 : 4096;
  // Jet writes whole pages; the catalog's definition is always page 2.
  if (db->size % db->pageSize != 0 || db->size / db->pageSize < 3) return kAccessDbDamaged;
  db->pageCount = db->size / db->pageSize;
  if (!db->TableDefinitionHolds(2)) return kAccessDbDamaged;
  return kAccessDbOk;
}

AccessDbStatus Finish(std::unique_ptr<AccessDatabase> db, MdbHandle *mdb, AccessDatabasePtr *out) {
  if (!mdb) return kAccessDbDamaged;
  db->mdb = mdb;
  const MdbFunctions &f = mdbLibrary.Get();
  f.mdb_set_boolean_fmt_numbers(mdb);
  // The catalog is read once here: a file whose catalog does not read is refused now.
  if (!f.mdb_read_catalog(mdb, MDB_TABLE)) return kAccessDbDamaged;
  out->reset(db.release());
  return kAccessDbOk;
}

bool IsLongValue(int type) {
  return type == MDB_MEMO || type == MDB_OLE || type == MDB_COMPLEX;
}

}  // namespace access_db
}  // namespace

std::string AccessDbLibraryFailure() {
  using namespace access_db;
  return mdbLibrary.Ready() ? std::string() : mdbLibrary.library().failure();
}

AccessDbStatus OpenAccessDatabaseFile(const char *path, AccessDatabasePtr *out) {
  using namespace access_db;
  out->reset();
  if (!mdbLibrary.Ready()) return kAccessDbNoLibrary;
  auto db = std::make_unique<AccessDatabase>();
  db->file = path ? std::fopen(path, "rb") : nullptr;
  if (!db->file) return kAccessDbNotOpened;
  const AccessDbStatus frame = CheckFrame(db.get());
  if (frame != kAccessDbOk) return frame;
  MdbHandle *mdb = mdbLibrary.Get().mdb_open(path, MDB_NOFLAGS);
  return Finish(std::move(db), mdb, out);
}

AccessDbStatus OpenAccessDatabaseBuffer(const std::uint8_t *bytes, std::size_t size,
                                        AccessDatabasePtr *out) {
  using namespace access_db;
  out->reset();
  if (!mdbLibrary.Ready()) return kAccessDbNoLibrary;
  auto db = std::make_unique<AccessDatabase>();
  db->bytes = bytes;
  db->size = size;
  const AccessDbStatus frame = CheckFrame(db.get());
  if (frame != kAccessDbOk) return frame;
  MdbHandle *mdb = mdbLibrary.Get().mdb_open_buffer(const_cast<std::uint8_t *>(bytes), size, MDB_NOFLAGS);
  return Finish(std::move(db), mdb, out);
}

int AccessDatabaseJetVersion(const AccessDatabase *db) { return db ? db->jetVersion : 0; }

std::vector<std::string> ListAccessTables(AccessDatabase *db) {
  using namespace access_db;
  std::vector<std::string> names;
  if (!db || !db->mdb || !db->mdb->catalog) return names;
  const MdbFunctions &f = mdbLibrary.Get();
  GPtrArray *catalog = db->mdb->catalog;
  for (guint i = 0; i < catalog->len; ++i) {
    auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(catalog, i));
    if (!entry || entry->object_type != MDB_TABLE || !f.mdb_is_user_table(entry)) continue;
    names.emplace_back(entry->object_name);
  }
  return names;
}

AccessDbStatus ReadAccessTable(AccessDatabase *db, const char *table, bool rows, AccessTableData *out) {
  using namespace access_db;
  *out = AccessTableData{};
  if (!db || !db->mdb || !db->mdb->catalog || !table) return kAccessDbNoTable;
  const MdbFunctions &f = mdbLibrary.Get();
  MdbCatalogEntry *found = nullptr;
  GPtrArray *catalog = db->mdb->catalog;
  for (guint i = 0; i < catalog->len && !found; ++i) {
    auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(catalog, i));
    if (entry && entry->object_type == MDB_TABLE && f.mdb_is_user_table(entry) &&
        std::strcmp(entry->object_name, table) == 0)
      found = entry;
  }
  if (!found) return kAccessDbNoTable;
  if (!db->TableDefinitionHolds(found->table_pg)) return kAccessDbDamaged;
  MdbTableDef *def = f.mdb_read_table(found);
  if (!def) return kAccessDbDamaged;
  struct FreeDef {
    const MdbFunctions &f;
    MdbTableDef *def;
    ~FreeDef() { f.mdb_free_tabledef(def); }
  } freeDef{f, def};
  if (!f.mdb_read_columns(def) || !def->columns || def->columns->len != def->num_cols) return kAccessDbDamaged;
  out->name = table;
  const unsigned count = def->num_cols;
  const std::size_t bindSize = db->mdb->bind_size;
  std::vector<std::vector<char>> buffers(count);
  std::vector<int> lengths(count, 0);
  for (unsigned i = 0; i < count; ++i) {
    auto *col = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i));
    AccessField field;
    field.name = col->name;
    field.type = col->col_type;
    field.size = col->col_size;
    // Jet 4 keeps text in UCS-2: its length counts bytes.
    if (col->col_type == MDB_TEXT && db->jetVersion >= 4) field.size /= 2;
    field.autoNumber = col->col_type == MDB_LONGINT && col->is_long_auto;
    out->fields.push_back(std::move(field));
    if (rows && (col->col_type == MDB_TEXT || col->col_type == MDB_BOOL)) {
      buffers[i].assign(bindSize + 1, 0);
      f.mdb_bind_column(def, static_cast<int>(i + 1), buffers[i].data(), &lengths[i]);
    }
  }
  if (!rows) return kAccessDbOk;
  f.mdb_rewind_table(def);
  const std::uint8_t *page = db->mdb->pg_buf;
  const std::size_t pageSize = db->pageSize;
  while (f.mdb_fetch_row(def)) {
    if (out->rows.size() >= kAccessMaxRows) return kAccessDbTooLarge;
    std::vector<AccessCell> cells(count);
    for (unsigned i = 0; i < count; ++i) {
      auto *col = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i));
      AccessCell &cell = cells[i];
      const int type = col->col_type;
      if (type == MDB_TEXT || type == MDB_BOOL) {
        const int n = lengths[i];
        if (type == MDB_BOOL) {
          cell.null = false;
          cell.integer = n > 0 && buffers[i][0] == '1' ? 1 : 0;
        } else if (n > 0 && static_cast<std::size_t>(n) <= bindSize) {
          cell.null = false;
          cell.text.assign(buffers[i].data(), static_cast<std::size_t>(n));
        }
        continue;
      }
      if (IsLongValue(type)) continue;
      // Fixed-size values straight from the row's page, in the file's byte order.
      const int start = col->cur_value_start, len = col->cur_value_len;
      if (len <= 0 || start < 0 || static_cast<std::size_t>(start) + static_cast<std::size_t>(len) > pageSize)
        continue;
      const std::uint8_t *p = page + start;
      switch (type) {
        case MDB_BYTE: cell.integer = p[0]; break;
        case MDB_INT:
          if (len < 2) continue;
          cell.integer = static_cast<std::int16_t>(U16(p));
          break;
        case MDB_LONGINT:
          if (len < 4) continue;
          cell.integer = static_cast<std::int32_t>(U32(p));
          break;
        case MDB_MONEY:
          if (len < 8) continue;
          cell.integer = I64(p);
          break;
        case MDB_FLOAT:
          if (len < 4) continue;
          cell.number = F32(p);
          break;
        case MDB_DOUBLE:
        case MDB_DATETIME:
          if (len < 8) continue;
          cell.number = F64(p);
          break;
        default: continue;  // binary, GUID, numeric: not read
      }
      cell.null = false;
    }
    out->rows.push_back(std::move(cells));
  }
  return kAccessDbOk;
}

}  // namespace cv
