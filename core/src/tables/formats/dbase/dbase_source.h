// Table sources kept in the dBASE file format: foreign dBASE files (kind 1, every value
// stored as text the way dBASE readers expect it) and native data files (kinds 5 and
// 13, values stored in binary so that they read back exactly).
//
// A source is checked against its column definitions when it is opened; a row's values
// go from the columns' Value buffers into a record and back. Values that do not fit
// their field (a number too large for an N field, a text longer than a C field) are
// refused with message 14020 unless the source is set to fit them (clamp numbers, cut
// texts), which is how key formatting and the old writers behave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tables/formats/dbase/dbase_file.h"
#include "foundation/value.h"

namespace cv {

struct IndexRecord;

enum DbfSourceKind : int { kSourceDbase = 1, kSourceNative = 5, kSourceTranslator = 13 };

constexpr int kDbfMaxColumns = 250;

// One column definition as these sources see it; a table storage's FieldDef is the same
// record, with the column's index record and its read-only and auto-key flags, which
// the sources leave alone.
struct DbfColumn {
  char name[32];
  unsigned type;   // ValueTag
  int width;
  int decimals;
  Value value;     // the current row's value
  IndexRecord *index;        // the column's index in the table's index file, or null
  std::int16_t readOnly;
  std::int16_t autoKey;      // an auto-numbered key (with readOnly)
};

struct DbfSource {
  int file;                    // virtual file handle (not owned)
  int kind;                    // DbfSourceKind
  int columnCount;
  std::uint32_t recordCount;
  std::uint32_t currentRecord;
  DbfFile *dbf;                // while the source is in use
  int uses;
  std::uint8_t *record;        // record length + 1 bytes (memory handle)
  int recordLength;            // bytes of the fields (without the deletion flag)
  int charset;                 // the character set of the file's texts
  int numericWidth;            // dBASE: an N field's length counts only places before the point
  int fitValues;               // clamp numbers and cut texts instead of refusing them
  // The file as its last reading use (or the check of the open) left it: its header read
  // and checked and its buffer. The next reading use takes it again when neither this
  // process nor another changed the file meanwhile.
  DbfFile *kept;
  std::uint64_t keptWriteOpens;  // the files opened for writing when it was opened
  std::int64_t keptTime;
  std::int32_t keptLength;
  int readingUse;                // the use in progress opened the file for reading
  // A native file of the set Neutral (GDAL writes its texts so) has them read and written
  // in UTF-8 when every text of every record is well-formed UTF-8 and some go beyond ASCII.
  // An ASCII text reads the same either way: the file is looked at when a text beyond
  // ASCII is first read or written (or the set is asked for), not when the table opens.
  int neutralTexts;              // DbfNeutralTexts
  std::uint8_t textColumns[32];  // while not told: the Char columns, a bit each (column i: bit i % 8 of byte i / 8)
};

enum DbfNeutralTexts : int {
  kNeutralTextsNone = 0,   // not such a file
  kNeutralTextsUntold = 1, // not looked at yet
  kNeutralTextsUtf8 = 2,   // UTF-8: the source's set is UTF-8 from then on
  kNeutralTextsBytes = 3,  // not UTF-8: the texts are the bytes they are
};

// Tells a Neutral native file's texts when not told yet (every Char column of every record
// read from the file, the file's position left as it was); the source's set is UTF-8
// from then on when they are UTF-8.
void TellNeutralTexts(DbfSource *source);
// Tells them first when the text (of length bytes) goes beyond ASCII: only such a text
// reads or writes otherwise in UTF-8.
void TellNeutralTextsFor(DbfSource *source, const char *text, std::size_t length);

// The numeric field format of N fields. Returns 1 when the value fits; otherwise 0 and,
// with `clamp`, the text of the nearest value that fits (else the text is empty).
int FormatDbaseNumber(char *text, int width, int decimals, double value, int clamp);

void SetDbfNameConversion(int off);
// The field name a column gets in a new dBASE file.
void MakeDbaseFieldName(const char *columnName, int convert, int fromCharset, int toCharset,
                        char out[11]);

// Column values: Char columns are given a text block of width + 1 bytes.
int PrepareDbfColumn(DbfColumn *column);
void FreeDbfColumns(DbfColumn *columns, int count);
// Releases what the source holds (record buffer, an open use).
void FreeDbfSource(DbfSource *source);

// dBASE sources.
int CreateDbaseSource(DbfSource *source, DbfColumn *columns, int count);
int OpenDbaseSource(DbfSource *source, DbfColumn *columns, int count);
// New column definitions from the file's descriptors (free with FreeDbfColumns and the
// plain memory handle of the array).
int ReadDbaseColumns(DbfSource *source, DbfColumn **columns, int *count);
int ReadDbaseRecord(DbfSource *source, std::uint32_t record, DbfColumn *columns);
int AppendDbaseRecord(DbfSource *source, std::uint32_t *record, DbfColumn *columns);
int WriteDbaseRecord(DbfSource *source, std::uint32_t record, DbfColumn *columns);
int SourceHasMemoFields(DbfSource *source);

// Native sources.
int CreateDbfSource(DbfSource *source, DbfColumn *columns, int count);
int OpenDbfSource(DbfSource *source, DbfColumn *columns, int count);
int ReadDbfSourceRecord(DbfSource *source, std::uint32_t record, DbfColumn *columns);
int AppendDbfSourceRecord(DbfSource *source, std::uint32_t *record, DbfColumn *columns);
int WriteDbfSourceRecord(DbfSource *source, std::uint32_t record, DbfColumn *columns);

// Both kinds.
int UseDbfSource(DbfSource *source, int openMode, int shareMode);
int CloseDbfSource(DbfSource *source);
// Ends every use without writing what the file still buffers: what a save that failed
// (its close could not write) left held, when that save's files are put back.
void AbandonDbfSource(DbfSource *source);
int DeleteDbfSourceRecord(DbfSource *source, std::uint32_t record);
// Adds to `deleted` the records first..last that the file marks deleted, in one use of it;
// records past the file's end are not its to tell. 0 when the file could not be read.
int ListDbfSourceDeletedRecords(DbfSource *source, std::uint32_t first, std::uint32_t last,
                                std::vector<std::int32_t> *deleted);

}  // namespace cv
