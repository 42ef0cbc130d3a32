// Delimited-text table sources (kinds 3 and 12): lines are rows, fields are separated by
// one delimiter character, an optional header line names the columns. The reader and the
// column inference are reached through the table-source switch (SourceKindOps); the line
// splitter is also used on its own.
#pragma once

#include <string>
#include <vector>

#include "tables/table_record.h"

namespace cv {

constexpr int kMaxDelimitedColumns = 250;

struct DelimitedField {
  std::string text;   // without its enclosing quotes, doubled quotes made single
  bool quoted = false;
};

// Splits one line: blanks before a field are skipped; a quoted field runs to its closing
// quote (anything after it up to the delimiter is dropped); an unquoted one to the
// delimiter, without trailing blanks, tabs inside made blanks; a line ending in a
// delimiter has one more, empty, field. 0 when a quote is never closed.
int SplitDelimitedLine(const char *line, char delimiter, std::vector<DelimitedField> *fields);

int OpenDelimitedSource(TableSource *source, FieldDef *columns, int count);
int ReadDelimitedRecord(TableSource *source, std::int32_t row, FieldDef *columns);
int AppendDelimitedRecord(TableSource *source, std::int32_t *row, FieldDef *columns);
int CreateDelimitedSource(TableSource *source, FieldDef *columns, int count);
// Infers the columns: SmallInt -> Integer -> Float -> Char by the fields seen (a quoted
// field is text), names "_COLn" or from the header line. *columns is a memory handle.
int ReadDelimitedColumns(TableSource *source, FieldDef **columns, int *count);
void FreeDelimitedHeader(TableSource *source);
// 1 when the text file at the path begins with the UTF-8 or a UTF-16 byte-order mark: its
// texts reach the table as UTF-8 (a UTF-16 file's are converted as its lines are read).
int DelimitedFileHasUnicodeMark(const char *path);

// What RewriteDelimitedFile writes for a row, as its callback answers.
enum DelimitedRowAnswer : int {
  kDelimitedRowFailed = 0,
  kDelimitedRowValues = 1,   // the values the callback left in the column buffers
  kDelimitedRowKept = 2,     // the file's own line, byte for byte
  kDelimitedRowLeftOut = 3,  // nothing: the row is gone
};
using DelimitedRowSource = int (*)(std::int32_t row, FieldDef *columns, void *context);
// Writes the table anew into the file at osPath (an OS path): the header line as the file
// has it, then rows 1 to `rows` as the callback answers (rows beyond the file's lines
// must come with values or be left out). New lines end as the file's first line does.
// The source must be in use. With `sync` the file reaches the disk before the answer. On
// failure the new file is removed; the source's own file is never written.
int RewriteDelimitedFile(TableSource *source, const char *osPath, std::int32_t rows,
                         FieldDef *columns, DelimitedRowSource next, void *context, int sync);
void InstallDelimitedSource();

}  // namespace cv
