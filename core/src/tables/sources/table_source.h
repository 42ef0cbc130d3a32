// Table sources: the record inside every storage through which its rows are read and
// written, and the one switch on the source kind that every row operation goes through.
//
// Kinds built here: 0 (rows only counted), 1 dBASE files, 5 native data files and 13
// translator tables (both through dbase_source.h), 6 and 9 (no rows of their own) and 11
// (rows kept in memory). The other kinds are installed by their layers
// (SetSourceKindOps); until then they fail with "not available yet".
//
// Nested use: OpenTableSource counts uses from 1 to 254; a use beyond the limit is
// refused with an error and the count stays, so releasing brings it down again. A source
// whose file changed on disk beyond repair is disabled (255): every further use fails.
#pragma once

#include <cstdint>
#include <vector>

#include "tables/table_record.h"

namespace cv {

constexpr std::uint8_t kSourceMaxUses = 254;
constexpr std::uint8_t kSourceDisabled = 255;

// File type of a kind's data file, 0 when the kind has none; and the inverse.
int SourceKindToFileType(int kind);
int FileTypeToSourceKind(int fileType);
// The name of a kind for messages ("dBASE", "delimited text" ...).
const char *SourceKindName(int kind);
void InitSourceOpenOptions(int kind, SourceOpenOptions *options);

// Makes a new source: the data file is the given handle, else made from base and name with
// the file kind (-1: the kind's own, none for a temporary source). 1 on success; on
// failure the column values are freed and the file deleted (message 497 unless another).
int CreateTableSource(int baseFile, const char *name, int fileKind, int temporary,
                      TableSource *source, int kind, int columnCount, FieldDef *columns,
                      const SourceOpenOptions *options, int file);
// Binds an existing file (path, or the handle already in source->file) and opens it by
// kind, checking it against the columns. Message 386 unless another error is posted.
int OpenTableSourceFile(const char *path, int fileKind, TableSource *source, int kind,
                        int columnCount, FieldDef *columns, TableStorage *storage);
// One nested use in a mode (1 read, 2 read and write).
int OpenTableSource(TableStorage *storage, TableSource *source, int mode);
int ReleaseTableSource(TableSource *source);
// Ends the uses above `keepUses` of a save that failed, without writing what its file
// still buffers: the save's files are about to be put back, and the next use reads them
// again. The uses held before the save stay (their file opened again as it was).
void AbandonTableSourceWrites(TableSource *source, std::uint8_t keepUses);
int ReadSourceColumns(TableSource *source, FieldDef **columns, int *count);
int ReadSourceRecord(TableSource *source, FieldDef *columns, std::int32_t row);
// The row as the source last read it, when it keeps it (a server table's row read since its
// last save); 0 otherwise, and for kinds that read their rows locally.
int ReadHeldSourceRecord(TableSource *source, FieldDef *columns, std::int32_t row);
int AppendSourceRecord(TableSource *source, FieldDef *columns, std::int32_t *row);
int WriteSourceRecord(TableSource *source, FieldDef *columns, std::int32_t row);
int DeleteSourceRecord(TableSource *source, std::int32_t row);
// Adds to `deleted`, ascending, the rows first..last that a local file or memory table marks
// deleted, reading no values; the rows of other sources and rows past the file's end are
// not its to tell. 0 when the file could not be read.
int ListSourceDeletedRecords(TableSource *source, std::int32_t first, std::int32_t last,
                             std::vector<std::int32_t> *deleted);
int OpenSourceFileForUse(TableSource *source);
int CloseSourceFileUse(TableSource *source);
// Frees the kind's structures and the column values (when given), deletes a temporary
// file and frees the file handle.
void FreeSourceHeader(TableSource *source, FieldDef *columns, int count);
// Record count of the source's data file (as read at the last use or open).
std::int32_t SourceRowCount(const TableSource *source);
// The character set a source's texts are read and written in: its options' set, except
// that a native table of the Neutral set whose texts are all well-formed UTF-8 (as GDAL
// writes them without an encoding) has them in UTF-8.
int SourceTextCharset(const TableSource *source);
// The same as told so far, without looking at the file (a Neutral file not told yet gives
// its bytes' set).
int SourceToldTextCharset(const TableSource *source);
int TableHasIndexedColumns(const TableStorage *storage);
// True when the columns have the storage's count, types, widths and decimals.
int ColumnsMatch(const TableStorage *storage, const FieldDef *columns, int count);
int SourceHasMemoColumns(TableSource *source);

// Column buffers: Char and memo columns get a text block of their width.
int PrepareSourceColumns(FieldDef *columns, int count);

}  // namespace cv
