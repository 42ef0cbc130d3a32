// Access tables (source kind 8): a table of an Access database (.mdb) read through our
// layer over mdbtools (platform/access_db). The .TAB names the database and the table;
// its columns come from the table's fields. No Jet writer exists on Linux, so the rows of
// an Access table are read-only (its objects live in the .MAP beside the .TAB, as a
// worksheet's do) and nothing is ever written into the user's database: no key field or
// index is added to it.
//
// Rows keep their numbers from one open to the next through the row key file (".aid"
// beside the .TAB): entry n is the AutoNumber key of row n (4 bytes, little-endian), 0 for
// a record gone. Records added later (keys above the highest known) become new rows at the
// end in key order. A table without an AutoNumber Long field has no key: its rows are
// numbered in the file's order, each time it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/access_db/access_db.h"
#include "tables/table_record.h"

namespace cv {

enum AccessErrorText : unsigned {
  kTextAccessNotOpened = 61690,
  kTextAccessNotAccess = 61691,
  kTextAccessDamaged = 61692,
  kTextAccessTooLarge = 61693,
  kTextAccessPassword = 61694,  // the password was missing or not the database's
};
// A password of this many characters or more is never handed to the database (it cannot
// open one); the table keeps at most one less.
constexpr std::size_t kAccessPasswordLimit = 20;

// The parts of an OLE Automation date (days from 30 December 1899, the time of day as the
// fraction; before day 0 the fraction counts away from zero: -1.25 is 29 December 1899
// 06:00). Times round to the nearest second. weekday: 1 for Sunday.
struct OleDateParts {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, weekday = 0, dayOfYear = 0;
};
bool OleDateToParts(double value, OleDateParts *out);
// Refuses a part out of range; a year below 100 counts from 1900.
bool OleDateFromParts(int year, int month, int day, int hour, int minute, int second, double *out);

// True for the Jet types a column can show (Boolean, Byte, Integer, Long, Currency,
// Single, Double, Date, Text); memo, OLE, binary, GUID and decimal fields are not columns.
bool IsReadableJetType(int type);
// The column a field becomes (name, type, width, decimals, read-only flag). key: the field
// is the table's AutoNumber key (read, never written). False for an unreadable type.
bool AccessColumnFromField(const AccessField &field, bool key, FieldDef *out);
// True when a .TAB column may show the field (the open's check of a registered table).
bool AccessColumnMatchesField(const AccessField &field, const FieldDef &column);
// Stores one cell into the column's value by the column's type (text already in the
// table's character set). A null cell gives the empty value of the column's type.
void AccessCellToColumn(const AccessField &field, const AccessCell &cell, const std::string &text,
                        FieldDef *column);

// The row key map of a keyed table: entries (key of row n at n - 1) made to cover the keys
// of the records, new keys appended in ascending order. Returns true when entries changed.
bool SyncAccessRowKeys(const std::vector<std::int32_t> &recordKeys, std::vector<std::int32_t> *entries);

// The ordinary tables of a database opened with the password (system character set, null
// or empty for none); false after an error was posted (a refused password among them).
bool ListAccessDatabaseTables(const char *path, const char *password, std::vector<std::string> *names);

// Probes a database with a password (system character set, null for none): 1 with
// *accepted 1 and *versionCode (4 Access '95/'97, 5 Access 2000, 0 another format) when
// it opens with that password (a database without one takes any), 1 with *accepted 0
// when the database has another password; 0 after an error was posted (no database, a
// damaged one).
int ProbeAccessDatabase(const char *path, const char *password, int *versionCode, int *accepted);
// The version code of a Jet file version (3, 4, 5 and later).
int AccessVersionCodeOfJet(int jetVersion);

// Asks the user for the password of a database (the password dialog): 1 with the password
// accepted by the database (system character set), 0 after Cancel. An interactive open of
// a table whose database refuses its password asks through it.
using AccessPasswordAsker = int (*)(const char *databasePath, std::string *password);
void SetAccessPasswordAsker(AccessPasswordAsker asker);

// The row key file handle of an open Access source (0 when the table has no key).
int AccessRowKeyFile(const TableSource *source);

void InstallAccessSources();

}  // namespace cv
