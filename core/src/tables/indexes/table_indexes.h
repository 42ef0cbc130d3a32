// The indexes of open tables: the index file of a storage and its column indexes (built
// on demand, dropped, rebuilt when the data file is newer, reloaded when another program
// changed the index file), and the per-table cache of temporary indexes that key
// lookups build over expressions.
#pragma once

#include <cstdint>
#include <vector>

#include "tables/key_lookup.h"
#include "tables/table_record.h"

namespace cv {

// The storage's index file (.IND beside the .TAB), when it exists: opened and tied to the
// storage for reloading. A failed open leaves no record behind. 1 when there is none or it
// opened.
int OpenTableIndexFile(TableStorage *storage, int tabFile);
// Gives the index of a column, building it when missing. 1 on success (with *file and
// *record when asked); 0 after 389.
int EnsureColumnIndex(TableStorage *storage, int column, int unique, IndexFile **file,
                      IndexRecord **record);
// The file and record of a column (from the edit store while it has edits).
int GetColumnIndexRecord(TableStorage *storage, int column, IndexFile **file,
                         IndexRecord **record);
// Removes the index of a column and rewrites the .TAB (Drop Index).
int DropIndex(TableRecord *table, int column);
// Drops the indexes of the listed columns (0-based; all when count is -1) without
// writing the definition.
void DropColumnIndexes(TableStorage *storage, const int *columns, int count);
// When the data file is newer than the index file, every indexed column is built anew;
// when that fails every index goes and the definition is written without them.
int RebuildStaleIndexes(TableStorage *storage);
// The indexes of the listed columns (0-based) made anew from the rows 1 to `rows` as the
// data file holds them now, each in the slot it had: for a save that changed a large share
// of the rows, a build costs less than taking each old key out and putting each new one
// in, and leaves the index a Create Index would. `buffer` holds a row's values
// (NewColumnBuffers). The caller holds the index file for writing and the source in use;
// `stopAsked` (may be null) is asked before each row whether to stop (it posts why). 1
// done; 0 a failure or a stop (posted), the trees then as far as they got (a save's
// journal puts them back).
int RefillColumnIndexes(TableStorage *storage, const std::vector<int> &columns, std::int32_t rows,
                        FieldDef *buffer, bool (*stopAsked)(void *context), void *context);
// Closes the join tables whose link uses the record (by queueing "close table %s"), then
// frees it.
void CloseIndexRecord(IndexRecord **record);
int DropIndexFromFile(IndexFile *file, IndexRecord **record);
// A use of an index file for writing while other uses may hold it for reading; 1 on
// success (*readers tells EndIndexWrite what to take up again). EndIndexWrite answers 0
// when what was written could not all reach the file (the disk is full).
int BeginIndexWrite(IndexFile *file, int *readers);
int EndIndexWrite(IndexFile *file, int readers);

// ---- Temporary indexes -----------------------------------------------------------------------------
struct TemporaryIndexEntry {
  TemporaryIndexEntry *next;
  char *text;                  // the expression text (handle)
  std::uint8_t type;
  std::int32_t width;
  std::int32_t decimals;
  std::uint8_t unique;
  IndexRecord record;
  std::int32_t keys;
  std::int64_t fileTime;       // modification time of the index file when built
  std::uint32_t changeStamp;   // the system's change stamp when built
};
struct TemporaryIndexCache {
  IndexFile *file;             // one temporary file for every temporary index of the table
  LinkedList entries;
};
// The temporary index of an expression over the table's rows: reused while it is not stale,
// built again when it is. code: the compiled expression; text: its text (the cache key).
int GetTemporaryIndex(TableRecord *table, const void *code, const char *text, unsigned type,
                      int width, int decimals, int unique, IndexFile **file,
                      IndexRecord **record);
void FreeTemporaryIndexes(TableRecord *table);
// Chooses the lookup method for an expression over a table (see key_lookup.h) and
// prepares the lookup; count (may be null) receives the rows it reaches. 1 on success.
int PrepareKeyLookup(TableRecord *table, const void *code, const char *text, int unique,
                     int forceTemporary, KeyLookup *lookup, std::int32_t *count);

}  // namespace cv
