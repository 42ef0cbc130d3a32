// Key lookups: finding the rows of a table whose key equals a value, through an index.
//
// A lookup works by one of three methods: 1 a temporary index built for the table,
// whose row ids are the table's row numbers; 2 the column's own index, whose row ids
// become row numbers through the table; 3 the column's index used through a view, where
// entries whose row id maps to no row of the view are skipped in the direction of the
// move. How a table turns row ids into row numbers is the table layer's: it installs
// the mapping in the lookup.
#pragma once

#include <cstdint>

#include "tables/column_key.h"
#include "tables/formats/dbase/dbase_source.h"
#include "tables/index_file.h"

namespace cv {

enum KeyLookupMethod : int {
  kLookupNone = 0,
  kLookupTemporary = 1,
  kLookupColumnIndex = 2,
  kLookupViewIndex = 3,
};

// Index operations of LookupRowsByKey.
enum IndexOperation : int {
  kOpFindFirst = 1,
  kOpNext = 2,
  kOpNextDistinct = 3,
  kOpNextEqual = 4,
  kOpPrev = 5,
  kOpPrevDistinct = 6,
  kOpPrevEqual = 7,
  kOpFirst = 8,
  kOpLast = 9,
  kOpBeforeFirst = 10,
  kOpAfterLast = 11,
  kOpFindLast = 12,
};

// The row number of a row id for methods 2 and 3; 0 when the table has no such row.
using RowIdMapper = std::int32_t (*)(void *table, void *member, std::int32_t rowId);

struct KeyLookup {
  int method;
  std::uint8_t uses;
  IndexFile *file;
  IndexFile *fileInUse;
  IndexRecord *record;
  IndexRecord *recordInUse;
  void *table;
  void *member;            // the storage whose row ids the index holds
  RowIdMapper mapRowId;    // methods 2 and 3
  IndexKey search;         // the search key in the index's type (scratch)
};

int BeginIndexUse(KeyLookup *lookup);
int EndIndexUse(KeyLookup *lookup);
// Ends every use.
void ResetIndexUse(KeyLookup *lookup);
int IsKeyLookupReady(const KeyLookup *lookup);
// A key buffer of the indexed column's type and width.
int InitColumnIndexKey(const KeyLookup *lookup, IndexKey *key);
// Frees the lookup's scratch key and clears it (the index file and record stay with
// their owners).
void FreeKeyLookup(KeyLookup *lookup);
// Runs one index operation; the result is the row number found (nonzero), else 0. The
// current key, with the row number as its row id, is copied to `out` when given.
// `searchKey` may be the lookup's own `search`, the key of an earlier search by it in the
// index's form: it is then used as it stands (the steps through a run of equal entries
// need not prepare the same key again each), and fails when no search prepared it.
std::int32_t LookupRowsByKey(KeyLookup *lookup, int operation, const IndexKey *searchKey,
                             IndexKey *out);
// Counts the rows the lookup reaches (with method 3 only those of the view).
std::int32_t CountLookupRows(KeyLookup *lookup);

// Building a column index from a data source, a step at a time under the progress meter.
struct IndexBuild {
  IndexFile *file;
  IndexRecord *record;
  DbfSource *source;          // in use for reading while the build runs
  DbfColumn *columns;
  int column;                 // the indexed column
  int (*readRow)(DbfSource *source, std::uint32_t row, DbfColumn *columns);
  int decimals;
  int normalizationId;
  std::uint32_t nextRow;      // from 1
  std::uint32_t total;
  IndexKey key;
};

// Inserts the keys of the next rows for at most two seconds of tick time. 1 while rows
// remain, 0 when all are in, -1 when an insert failed (the build ends). Deleted rows
// have no key.
int BuildIndexStep(IndexBuild *build);
void FreeIndexBuild(IndexBuild *build);

}  // namespace cv
