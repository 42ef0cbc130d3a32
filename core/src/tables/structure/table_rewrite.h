// Rewriting a table beside itself and swapping the files in: the one flow Pack Table and
// Alter Table share.
//
// 1. BeginTableRewrite makes a new, empty table with the given columns under the table's
//    replacement name in its folder (TableReplacementName) (with objects in the table's coordinate system when the
//    table has objects) and opens it under a numbered alias; the caller fills it.
// 2. EndTableCopy saves or rolls back the copy, closes it, and lists the files it made;
//    after a failure they are removed and the failure is posted.
// 3. SwapTableFiles closes the table, puts each of its named files aside, moves the new
//    file with the same extension into its place (a file without a new one is removed),
//    and opens the table again under its name with the indexes of the given columns built
//    again. A failure at any step moves everything back and opens the table as it was.
// The table's files are never changed before step 3, and step 3 is all or nothing.
#pragma once

#include <string>
#include <vector>

#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/edits/table_write_lock.h"
#include "foundation/vfile.h"

namespace cv {

struct TableRewrite {
  TableRecord *table = nullptr;
  TableStorage *storage = nullptr;
  std::string tab;              // the table's definition file on disk
  std::string dir;              // its folder, with the trailing '/', or ""
  char temp[kMaxPath] = "";     // the new table's definition file
  TableRecord *copy = nullptr;  // the new table while it is filled
  std::vector<std::string> made;
  unsigned failMessage = 0;     // posted with the table's name when a step fails
  int failStep = 0;             // failure injection: the n-th file move fails
  // While the rewrite lasts, errors name the table's files, not the copy's working names.
  int shownNames = 0;
  TableRewrite() = default;
  TableRewrite(const TableRewrite &) = delete;
  TableRewrite &operator=(const TableRewrite &) = delete;
  ~TableRewrite();
};

// The file on disk: the path itself, or the path with its extension in the other letter
// case; "" when neither exists.
std::string TableFileOnDisk(const std::string &path);

// version: of the new table (its read and edit versions too); description may be null.
int BeginTableRewrite(TableRewrite *w, TableRecord *table, const FieldDef *fields, int count, int version,
                      const char *description, const char *aliasBase, unsigned failMessage);
// An index the new table is given before its files move in: its column (of the new
// table), whether it is unique, and the slot of the index file it must have (0: any).
struct RewriteIndex {
  int column = 0;
  int unique = 0;
  int slot = 0;
};
// Builds the indexes on the filled copy (its index file and definition written under the
// copy's names), so that the table's files are replaced with their indexes in one step.
// Slots asked for are kept as asked (a free slot of the table's file stays free in the
// new one). 1 when all were built.
int BuildRewriteIndexes(TableRewrite *w, const std::vector<RewriteIndex> &indexes);
// ok: whether the caller filled the copy; the copy is saved here when it has edits.
int EndTableCopy(TableRewrite *w, int ok);
// olds: the table's files to replace (missing or empty names are skipped). With
// everyNewPlaced, a new file whose extension matches none of them fails the swap (the
// copy would be incomplete); otherwise such files are simply removed. With
// everyOldReplaced, an old file without a new one fails the swap; otherwise it is removed.
// With `lock` (taken before the table was read, table_write_lock.h), the table stays locked
// to the end of the moves: the lock of its data file is kept over the close of the table,
// each new file is locked before it takes the place of an old one, and all are let go
// before the table is opened again.
// With inPlace, a table that nothing holds in use (no use of its rows or objects, no
// edits) is not closed: its files are let go, the new ones moved in, and its record reads
// them again as it reads files another program replaced, so that its windows stay and are
// told of the new rows. A table in use is closed and opened again as without it.
int SwapTableFiles(TableRewrite *w, const std::vector<std::string> &olds, bool everyNewPlaced, bool everyOldReplaced,
                   const std::vector<std::string> &indexedColumns, TableWriteLock *lock = nullptr,
                   bool inPlace = false);
// The failure injection step for the next rewrite (tests).
int TakeRewriteFailureStep();

}  // namespace cv
