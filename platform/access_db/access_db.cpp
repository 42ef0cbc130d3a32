// Access databases through mdbtools' library, opened on first use. See access_db.h.
#include "platform/access_db/access_db.h"

#include <mdbtools.h>

#include <string.h>  // explicit_bzero

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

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

// ---- The header page and its password --------------------------------------------------
//
// From offset 0x18 the header page is masked with RC4 under a key that every Jet file
// shares (126 bytes on Jet 3, 128 on Jet 4 and later). Inside, the password lies at 0x42:
// on Jet 3 twenty bytes of the code page, on Jet 4 twenty UCS-2 characters, each byte also
// XORed with the little-endian bytes of the integer part of the creation date (the double
// at 0x72), four by four. Unused places hold zero before the masks.
constexpr std::uint8_t kHeaderKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
constexpr std::size_t kMaskedStart = 0x18;
constexpr std::size_t kMaskedJet3 = 126, kMaskedJet4 = 128;
constexpr std::size_t kPasswordAt = 0x42, kCreatedAt = 0x72;
constexpr std::size_t kPasswordJet3 = 20, kPasswordJet4 = 40;
constexpr std::size_t kHeaderBytes = kMaskedStart + kMaskedJet4;

void Wipe(void *p, std::size_t n) {
  if (p && n) explicit_bzero(p, n);
}
void WipeText(std::string *text) {
  if (!text->empty()) Wipe(text->data(), text->size());
  text->clear();
}

// RC4 over data in place (the cipher is its own inverse).
void Rc4(const std::uint8_t *key, std::size_t keyLength, std::uint8_t *data, std::size_t n) {
  std::uint8_t state[256];
  for (int i = 0; i < 256; ++i) state[i] = static_cast<std::uint8_t>(i);
  unsigned j = 0;
  for (unsigned i = 0; i < 256; ++i) {
    j = (j + state[i] + key[i % keyLength]) & 0xFF;
    std::swap(state[i], state[j]);
  }
  unsigned a = 0, b = 0;
  for (std::size_t k = 0; k < n; ++k) {
    a = (a + 1) & 0xFF;
    b = (b + state[a]) & 0xFF;
    std::swap(state[a], state[b]);
    data[k] ^= state[(state[a] + state[b]) & 0xFF];
  }
  Wipe(state, sizeof state);
}

void AppendUtf8(std::uint32_t c, std::string *out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Windows-1252's characters of 0x80..0x9F (the five it leaves free stay C1 controls).
constexpr std::uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool Jet3Password(const std::uint8_t *bytes, std::string *out) {
  for (std::size_t i = 0; i < kPasswordJet3 && bytes[i]; ++i) {
    const std::uint8_t b = bytes[i];
    AppendUtf8(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b, out);
  }
  return true;
}

bool Jet4Password(const std::uint8_t *bytes, std::string *out) {
  for (std::size_t i = 0; i + 1 < kPasswordJet4; i += 2) {
    std::uint32_t c = U16(bytes + i);
    if (c == 0) break;
    if (c >= 0xDC00 && c <= 0xDFFF) return false;  // a second half alone
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 3 >= kPasswordJet4) return false;
      const std::uint32_t low = U16(bytes + i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    AppendUtf8(c, out);
  }
  return true;
}

// Equal texts, compared in a time that does not tell where they differ.
bool SameSecret(const std::string &a, const std::string &b) {
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) diff |= static_cast<unsigned>(static_cast<std::uint8_t>(a[i] ^ b[i]));
  return diff == 0;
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
    if (!file) return false;
    if (std::fseek(file, static_cast<long>(n * pageSize), SEEK_SET) != 0) return false;
    return std::fread(page->data(), 1, pageSize, file) == pageSize;
  }

  // The usage map a definition names (a row of a data page, the page in the upper three
  // bytes, the row in the lowest): the page must be a data page holding that row, and the
  // row must lie within the page and hold the map's kind and more.
  bool UsageMapHolds(std::uint32_t pageRow) const {
    using namespace access_db;
    const std::size_t at = pageRow >> 8;
    const unsigned row = pageRow & 0xff;
    std::vector<std::uint8_t> page;
    if (at >= pageCount || !ReadPage(at, &page) || page[0] != 0x01) return false;
    const std::size_t rowCount = jetVersion >= 4 ? 12 : 8;
    const unsigned rows = U16(&page[rowCount]);
    if (row >= rows || rowCount + 2 + 2 * (row + 1) > pageSize) return false;
    const std::size_t start = U16(&page[rowCount + 2 + 2 * row]) & 0x1fff;
    const std::size_t end = row == 0 ? pageSize : U16(&page[rowCount + 2 * row]) & 0x1fff;
    return start < end && end <= pageSize && end - start >= 5;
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
    if (!UsageMapHolds(U32(&page[l.usageMap]))) return false;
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
    if (!db->file) return kAccessDbNotOpened;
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

// The password the header page keeps against the one given (UTF-8, null for none).
AccessDbStatus CheckPassword(const AccessDatabase *db, const char *given) {
  std::vector<std::uint8_t> page;
  if (!db->ReadPage(0, &page)) return kAccessDbNotOpened;
  std::string stored;
  const bool read = ReadAccessHeaderPassword(page.data(), page.size(), &stored);
  Wipe(page.data(), page.size());
  if (!read) return kAccessDbDamaged;
  AccessDbStatus status = kAccessDbOk;
  if (!stored.empty()) {
    std::string offered = given ? given : "";
    if (!SameSecret(stored, offered)) status = kAccessDbPasswordRefused;
    WipeText(&offered);
  }
  WipeText(&stored);
  return status;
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

bool ReadAccessHeaderPassword(const std::uint8_t *page, std::size_t size, std::string *password) {
  using namespace access_db;
  password->clear();
  if (!page || size < kHeaderBytes || page[0] != 0 ||
      (std::memcmp(page + 4, "Standard Jet DB", 15) != 0 && std::memcmp(page + 4, "Standard ACE DB", 15) != 0))
    return false;
  const std::uint32_t version = U32(page + 0x14);
  if (version > MDB_VER_ACCDB_2019) return false;
  const bool jet3 = version == MDB_VER_JET3;
  std::uint8_t plain[kMaskedJet4];
  const std::size_t masked = jet3 ? kMaskedJet3 : kMaskedJet4;
  std::memcpy(plain, page + kMaskedStart, masked);
  Rc4(kHeaderKey, sizeof kHeaderKey, plain, masked);
  std::uint8_t *secret = plain + (kPasswordAt - kMaskedStart);
  bool ok = true;
  if (jet3) {
    ok = Jet3Password(secret, password);
  } else {
    const double created = F64(plain + (kCreatedAt - kMaskedStart));
    // The mask is the date's integer part: a date that is no such number is damage.
    ok = std::isfinite(created) && created > -2147483648.0 && created < 2147483648.0;
    if (ok) {
      const auto whole = static_cast<std::uint32_t>(static_cast<std::int32_t>(created));
      for (std::size_t i = 0; i < kPasswordJet4; ++i)
        secret[i] = static_cast<std::uint8_t>(secret[i] ^ (whole >> (8 * (i % 4))));
      ok = Jet4Password(secret, password);
    }
  }
  Wipe(plain, sizeof plain);
  if (!ok) WipeText(password);
  return ok;
}

std::string AccessDbLibraryFailure() {
  using namespace access_db;
  return mdbLibrary.Ready() ? std::string() : mdbLibrary.library().failure();
}

AccessDbStatus OpenAccessDatabaseFile(const char *path, const char *password, AccessDatabasePtr *out) {
  using namespace access_db;
  out->reset();
  if (!mdbLibrary.Ready()) return kAccessDbNoLibrary;
  auto db = std::make_unique<AccessDatabase>();
  db->file = path ? std::fopen(path, "rb") : nullptr;
  if (!db->file) return kAccessDbNotOpened;
  AccessDbStatus frame = CheckFrame(db.get());
  if (frame == kAccessDbOk) frame = CheckPassword(db.get(), password);
  if (frame != kAccessDbOk) return frame;
  MdbHandle *mdb = mdbLibrary.Get().mdb_open(path, MDB_NOFLAGS);
  return Finish(std::move(db), mdb, out);
}

AccessDbStatus OpenAccessDatabaseBuffer(const std::uint8_t *bytes, std::size_t size, const char *password,
                                        AccessDatabasePtr *out) {
  using namespace access_db;
  out->reset();
  if (!mdbLibrary.Ready()) return kAccessDbNoLibrary;
  // No bytes (an empty buffer may come without any) is no database.
  if (!bytes || size == 0) return kAccessDbNotAccess;
  auto db = std::make_unique<AccessDatabase>();
  db->bytes = bytes;
  db->size = size;
  AccessDbStatus frame = CheckFrame(db.get());
  if (frame == kAccessDbOk) frame = CheckPassword(db.get(), password);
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
