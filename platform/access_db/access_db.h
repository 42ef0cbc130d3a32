// Our small layer over mdbtools' library (libmdb): Microsoft Access databases (.mdb, Jet 3
// and Jet 4) opened read-only, their ordinary tables, the fields of a table with their Jet
// types, and its records. No library on Linux writes Jet files, so nothing here changes a
// database. The core turns fields into columns and cells into values; mdbtools' header is
// included nowhere else, and the library is opened by the first call.
//
// Before a file is handed to the library its frame is checked here (the header page, the
// page size, the catalog's table definition page, each table definition page and its
// column count), because the library trusts what it reads: a truncated or damaged file is
// refused with kAccessDbDamaged instead.
//
// mdbtools ignores a database password, so the layer checks it before the library sees
// the file: a database whose header page holds a password opens only with that password
// (case counts, as in Access); a database without one opens with any password or none.
// The password is read from the header page and compared here; the copies made on the
// way are wiped, and none is kept with the open database.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cv {

// Jet field types, by the codes the file and DAO share.
enum JetFieldType : int {
  kJetBoolean = 1,
  kJetByte = 2,
  kJetInteger = 3,   // 16 bits
  kJetLong = 4,      // 32 bits
  kJetCurrency = 5,  // 64-bit count of ten-thousandths
  kJetSingle = 6,
  kJetDouble = 7,
  kJetDate = 8,      // OLE Automation date (days from 30 December 1899)
  kJetBinary = 9,
  kJetText = 10,
  kJetOle = 11,
  kJetMemo = 12,
  kJetGuid = 15,
  kJetNumeric = 16,
};

enum AccessDbStatus : int {
  kAccessDbOk = 0,
  kAccessDbNoLibrary,    // libmdb cannot be opened (AccessDbLibraryFailure says why)
  kAccessDbNotOpened,    // the file cannot be opened or read
  kAccessDbNotAccess,    // not an Access database
  kAccessDbDamaged,      // an Access database whose pages do not hold together
  kAccessDbNoTable,      // no ordinary table of that name
  kAccessDbTooLarge,     // more records or columns than a table can show
  kAccessDbPasswordRefused,  // the database has a password and it was not given
};

struct AccessField {
  std::string name;      // UTF-8
  int type = 0;          // JetFieldType
  int size = 0;          // a Text field's length in characters; the byte size otherwise
  bool autoNumber = false;
};

// One value of a record. Numbers of every integer type are in `integer` (Currency as its
// ten-thousandths), Single, Double and Date in `number` (Date as the OLE date), Boolean in
// `integer` (0 or 1), Text in `text` (UTF-8). A null field has `null` set.
struct AccessCell {
  bool null = true;
  std::int64_t integer = 0;
  double number = 0;
  std::string text;
};

struct AccessTableData {
  std::string name;
  std::vector<AccessField> fields;
  std::vector<std::vector<AccessCell>> rows;  // in the file's order, one cell per field
};

class AccessDatabase;
struct AccessDatabaseCloser {
  void operator()(AccessDatabase *db) const;
};
using AccessDatabasePtr = std::unique_ptr<AccessDatabase, AccessDatabaseCloser>;

// Opens a database read-only from its path (UTF-8, as the OS takes it). password: the
// database password in UTF-8, null or empty for none; kAccessDbPasswordRefused when the
// database has a password and this is not it.
AccessDbStatus OpenAccessDatabaseFile(const char *path, const char *password, AccessDatabasePtr *out);
// The same over bytes in memory, which must outlive the database (the fuzz target).
AccessDbStatus OpenAccessDatabaseBuffer(const std::uint8_t *bytes, std::size_t size, const char *password,
                                        AccessDatabasePtr *out);

// The database password that a header page (the file's first page, or at least its first
// 256 bytes) keeps, in UTF-8 into *password: empty when the database has none. Jet 3 keeps
// it in the database's code page (taken as Windows-1252), Jet 4 and later as UCS-2 under a
// mask made from the creation date. False when the page is no Jet header or its password
// or creation date cannot be read (a damaged header). The caller wipes *password.
bool ReadAccessHeaderPassword(const std::uint8_t *page, std::size_t size, std::string *password);

// The Jet version of the file: 3 or 4 (5 and later for the .accdb generations).
int AccessDatabaseJetVersion(const AccessDatabase *db);
// The ordinary tables (not the system, hidden or linked ones), in catalog order.
std::vector<std::string> ListAccessTables(AccessDatabase *db);
// The fields of a table and, when rows is set, all its records (memo, OLE and other
// long-value fields are listed but their cells are left null).
AccessDbStatus ReadAccessTable(AccessDatabase *db, const char *table, bool rows,
                               AccessTableData *out);

// Why the library could not be opened ("" when it could).
std::string AccessDbLibraryFailure();

// The largest number of records read from one table.
constexpr std::size_t kAccessMaxRows = 16u * 1024u * 1024u;

}  // namespace cv
