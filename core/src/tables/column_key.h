// Index keys: how a value of each column type becomes a byte string whose unsigned
// byte-by-byte order is the value order, the key buffer that carries a key with its
// value and row id, and the scans of one index of an index file.
//
// Encodings (big-endian throughout so that bytes compare as numbers):
//   Char         the text's first bytes, zero-padded to the width
//   string block the first width bytes of the text
//   Decimal, Float  the IEEE double; sign bit set when clear, all bytes inverted when set
//   Integer, SmallInt, LargeInt, Logical  two's complement with the top bit inverted
//   Date         16-bit year (not inverted), month, day
//   Time         milliseconds of the day, top bit inverted (no time sorts first)
//   DateTime     year with the top bit inverted, month, day, then the time
#pragma once

#include <vector>

#include <cstdint>

#include "tables/index_file.h"
#include "foundation/value.h"

namespace cv {

// The key buffer.
struct IndexKey {
  std::uint8_t width;
  std::int32_t rowId;
  std::uint8_t *bytes;  // width bytes (memory handle)
  Value value;          // its tag is the key type; text keys hold width + 1 bytes
};

// One index of an index file as a column or a temporary index holds it.
struct IndexRecord {
  std::int32_t slot;     // from 1
  std::uint8_t unique;
  IndexKey current;      // current.rowId 0: no current entry
  std::uint32_t seenChanges;
};

// Key width of a column type; 0 for Char and string blocks (the column's width is
// used); 0 with message 508 for a type without keys.
int GetIndexKeyWidth(unsigned type);
int InitIndexKey(IndexKey *key, unsigned type, int width);
void FreeIndexKey(IndexKey *key);
void FreeIndexRecord(IndexRecord *record);
// Value to bytes; `shorter` (optional) tells a text shorter than the width.
int EncodeIndexKey(IndexKey *key, int *shorter);
int DecodeIndexKey(IndexKey *key);
// Makes target equal to source, converting the value when the types differ; `cut`
// (optional) tells a text longer than the target's width.
int CopyIndexKey(IndexKey *target, const IndexKey *source, int *cut);
// Any value into the key's value: texts cut to the width, trailing blanks removed and
// normalised; Decimal rounded half up to `decimals` places unless decimals is -1.
int MakeKeyValue(const Value *value, IndexKey *key, int decimals, int normalizationId);
// As a data file's N field of that width and decimals would store it, then rounded.
int FormatKeyDecimal(const Value *value, IndexKey *key, int width, int decimals);
double KeyAsDouble(const IndexKey *key);
std::int32_t KeyAsLong(const IndexKey *key);
std::int64_t KeyAsInt64(const IndexKey *key);

// Indexes of a file.
int AddIndexToFile(IndexFile *file, IndexRecord *record, unsigned type, int width, int unique);
int RemoveIndexFromFile(IndexFile *file, IndexRecord *record);
// Attaches a record to the slot whose number is given as text.
int OpenIndexInFile(const char *slotText, IndexFile *file, IndexRecord *record, unsigned type,
                    int width, int unique);

// Scans. Each needs the file in use (BeginIndexFileUse) for the whole series.
int InsertIndexKey(IndexFile *file, IndexRecord *record, IndexKey *key);
int DeleteIndexKey(IndexFile *file, IndexRecord *record, IndexKey *key);
int FindIndexKey(IndexFile *file, IndexRecord *record, IndexKey *key);
int FindLastIndexKey(IndexFile *file, IndexRecord *record, IndexKey *key);
int SeekFirstIndexKey(IndexFile *file, IndexRecord *record);
int SeekLastIndexKey(IndexFile *file, IndexRecord *record);
int NextIndexKey(IndexFile *file, IndexRecord *record, IndexKey *out);
int PrevIndexKey(IndexFile *file, IndexRecord *record, IndexKey *out);
// Steps forward from the current entry through those of its key, appending the row id of
// each (the current one's not among them); leaves the record on the first entry of
// another key, as NextIndexKey does, or without a current entry past the last (or where a
// step found the index damaged, which it posts). The number appended.
int NextEqualIndexRows(IndexFile *file, IndexRecord *record, std::vector<std::int32_t> *rows);
int NextDistinctIndexKey(IndexFile *file, IndexRecord *record, IndexKey *out);
int PrevDistinctIndexKey(IndexFile *file, IndexRecord *record, IndexKey *out);
int ReadFirstIndexKey(IndexFile *file, IndexRecord *record, IndexKey *out);
int ReadLastIndexKey(IndexFile *file, IndexRecord *record, IndexKey *out);
int GetIndexKeyValue(const IndexRecord *record, IndexKey *out);

}  // namespace cv
