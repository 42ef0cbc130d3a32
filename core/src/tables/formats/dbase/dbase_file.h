// The dBASE file format and the buffered file object through which every .DBF (foreign
// dBASE) and .DAT (native data) file is read and written.
//
// Header (32 bytes, little-endian): version byte (0x03, 0x83 with memo fields), date of
// the last update (year - 1900, month, day), record count (4), header length (2),
// record length (2); then 32-byte field descriptors ended by 0x0D. Record r lies at
// header length + (r - 1) x record length: a deletion flag ("*" or blank) and the
// field bytes. The object keeps one block of consecutive records in memory, appends and
// inserts in batches and rewrites the date and count when it is closed. Every failure
// sets the process-wide dBASE error code and returns a result code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cv {

// Result codes.
enum DbfResult : int {
  kDbfOk = 0,
  kDbfFailed = 1,
  kDbfInvalid = 2,
  kDbfRange = 3,
  kDbfWriteFailed = 4,
};

// Buffer states.
enum DbfBufferState : int {
  kDbfClean = 1,
  kDbfAppending = 2,
  kDbfInserting = 4,
  kDbfChanged = 8,
};

// Error codes kept in the process-wide dBASE error code.
enum DbfErrorCode : int {
  kDbfErrNoFields = 101,
  kDbfErrNameTooLong = 103,
  kDbfErrBadType = 104,
  kDbfErrBadLength = 105,
  kDbfErrTooWide = 106,
  kDbfErrCreate = 107,
  kDbfErrCreateHeader = 108,
  kDbfErrOpen = 202,
  kDbfErrNotDbase = 204,
  kDbfErrRecordLength = 205,
  kDbfErrHeaderLength = 206,     // header length disagrees with the descriptors or file
  kDbfErrRecordTooLong = 207,    // record length of 16384 bytes or more
  kDbfErrRecordCount = 208,      // more records than the file holds
  kDbfErrCloseSeek = 301,
  kDbfErrCloseWrite = 302,
  kDbfErrCloseFile = 303,
  kDbfErrNoObject = 390,
  kDbfErrReadRange = 401,
  kDbfErrReadSeek = 402,
  kDbfErrRead = 403,
  kDbfErrAppendRange = 501,
  kDbfErrWriteRange = 701,
  kDbfErrWriteBlock = 702,
  kDbfErrWriteState = 705,
  kDbfErrCountState = 1001,
  kDbfErrFlushAppendSeek = 1201,
  kDbfErrFlushInsertSeek = 1202,
  kDbfErrFlushChangeSeek = 1203,
  kDbfErrFlushState = 1205,
  kDbfErrFlushWrite = 1206,
  kDbfErrInsertMemory = 1210,
  kDbfErrInsertMove = 1211,
  kDbfErrBufferMemory = 3301,
  kDbfErrFieldMemory = 3401,
};

constexpr int kDbfMaxFields = 255;
constexpr int kDbfMaxRecordLength = 16383;  // one record must fit a 16384-byte buffer
constexpr int kDbfMaxCreateWidth = 4000;
// The bytes one read of records brings into the buffer (a write batch stays smaller):
// a read that goes on from the records held doubles the last one up to the block, any
// other starts at the small size, so that a scan reads in large blocks and a lookup of
// scattered rows reads little for each.
constexpr int kDbfReadBlockBytes = 65536;
constexpr int kDbfRandomReadBytes = 4096;
// The blocks of records read out of order that a file open for reading keeps, at most.
constexpr std::size_t kDbfHeldBlockBytes = std::size_t{32} << 20;

struct DbfField {
  char name[11];
  char type;  // C N F D L M P ...
  std::uint8_t length;
  std::uint8_t decimals;
};

// What CreateDbfFile takes for one field.
using DbfFieldInfo = DbfField;

struct DbfHeldBlocks;

struct DbfFile {
  int file;                    // virtual file handle (not owned)
  int state;                   // DbfBufferState
  std::uint32_t recordCount;   // records in the file
  int headerChanged;
  std::uint16_t recordLength;
  std::uint16_t bufferSize;
  std::uint8_t *buffer;
  std::uint16_t recordsPerBuffer;
  std::uint32_t firstRecord;   // first record held in the buffer
  std::uint16_t heldRecords;
  std::uint32_t lastReadBytes;  // the size of the last read of records, 0 before any
  std::uint8_t month, day, year;
  std::uint8_t version;
  std::uint8_t fieldCount;
  DbfField *fields;
  std::uint32_t headerLength;
  // The blocks of records read out of order, kept while the file stays clean (null: none).
  DbfHeldBlocks *held;
};

// The process-wide dBASE error code.
int GetDbfError();
void SetDbfError(int code);
// Posts the message that stands for the last dBASE error code, naming the file.
void PostDbfError(const char *fileName);

// Buffer size for a record of the given sum of field lengths.
int DbfBufferSizeFor(int fieldLengthSum);

int OpenDbfFile(int file, DbfFile **out, int openMode, int shareMode);
// Flushes, writes the date and count when they changed, closes and frees. When the
// buffered records or the header cannot be written the object stays open with its
// records and the result is 4: close again, or give up with DiscardDbfFile. Any other
// result means the object is gone.
int CloseDbfFile(DbfFile *dbf);
// Closes and frees without writing what is buffered.
void DiscardDbfFile(DbfFile *dbf);
int FlushDbfFile(DbfFile *dbf);
int GetDbfRecordCount(DbfFile *dbf, std::uint32_t *count);
// Copies the record's field bytes (record length - 1) and its deletion flag. A read that
// goes on forwards from the records held streams in growing blocks. Once the reads have
// gone back in the file, one out of order reads an aligned block of kDbfRandomReadBytes and
// keeps it while the file is clean, so that rows looked up in any order (the rows a join
// pairs) read each block of the file once; reads that only move forwards keep nothing.
int ReadDbfRecord(DbfFile *dbf, std::uint32_t record, std::uint8_t *bytes, int *deleted);
int AppendDbfRecord(DbfFile *dbf, std::uint32_t record, const std::uint8_t *bytes);
// Lets go of the blocks kept for reads out of order (every write, and whoever frees the
// object, does).
void DropDbfHeldBlocks(DbfFile *dbf);
int WriteDbfRecord(DbfFile *dbf, std::uint32_t record, const std::uint8_t *bytes);
int DeleteDbfRecord(DbfFile *dbf, std::uint32_t record);
// Writes the header of a new empty file (created or emptied). The language driver byte
// names the code page of the texts for other readers (0: not said).
int CreateDbfFile(int file, int fieldCount, const DbfFieldInfo *fieldInfo,
                  std::uint8_t languageDriver = 0);
// The language driver byte of a code page (437, 1252, 10000 ...); 0 for a code page that
// has none.
std::uint8_t DbfLanguageDriver(int codePage);
// The code page of a language driver byte (byte 29 of the header), 0 for none or one
// this table does not know (0x57, "the system's ANSI page", among them).
int DbfDriverCodePage(std::uint8_t driver);
// The code page the language driver of the dBASE file at the path names; 0 when it names
// none or the file cannot be read (its opening reports that).
int ReadDbfFileCodePage(const char *path);

}  // namespace cv
