// Helpers shared by the dBASE and native data sources.
#pragma once

#include <cstdint>

#include "byte_order.h"
#include "tables/formats/dbase/dbase_source.h"

namespace cv::dbfsrc {

// Posts 14020 naming the value text and the column.
void PostDoesNotFit(const char *valueText, const DbfColumn &column);
// Puts the column's text into a field of `length` bytes converted to the file's
// character set; `pad` blank-pads (dBASE), otherwise a zero ends a shorter text.
// 0 when the text is longer than the field and the source does not fit values.
int PutText(const DbfSource *source, const DbfColumn &column, std::uint8_t *field, int length,
            bool pad);
// Reads a text field into the column (converted to the system character set; `trim`
// removes trailing white space).
void GetText(const DbfSource *source, DbfColumn &column, const std::uint8_t *field, int length,
             bool trim);
int PutNumber(const DbfSource *source, const DbfColumn &column, std::uint8_t *field, int length,
              int decimals);
double ParseFieldNumber(const std::uint8_t *field, int length);
// Opens the file for the check of an open and the record buffer.
int OpenForCheck(DbfSource *source, DbfFile **dbf);
int AllocRecord(DbfSource *source, const DbfFile *dbf);
// Done reading the file opened for reading when `writeOpens` files had been opened for
// writing: it is closed (CloseDbfFile's result), and kept for the next reading use when no
// file was opened for writing since.
int CloseAfterReading(DbfSource *source, DbfFile *dbf, std::uint64_t writeOpens);
int ColumnCheckCount(int count);
int AppendRecordBytes(DbfSource *source, std::uint32_t *record);
int ReadRecordBytes(DbfSource *source, std::uint32_t record);
// The record's bytes whether or not it is marked deleted: a record written again (the undo
// of a saved delete) is brought back with its new values.
int ReadRecordBytesForRewrite(DbfSource *source, std::uint32_t record);

}  // namespace cv::dbfsrc
