// Delimited-text table sources (kinds 3 and 12): lines are rows, fields are separated by
// one delimiter character, an optional header line names the columns. The reader and the
// column inference are reached through the table-source switch (SourceKindOps); the line
// splitter is also used on its own.
#pragma once

#include <string>
#include <vector>

#include "table_record.h"

namespace cv {

constexpr int kMaxDelimitedColumns = 250;

enum DelimitedMessage : unsigned {
  kMsgDelimitedOpenQuote = 44500,      // ^0 line, ^1 file
  kMsgDelimitedTooManyFields = 44501,  // ^0 line, ^1 file
  kMsgDelimitedBadValue = 44502,       // ^0 line, ^1 file
};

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
void InstallDelimitedSource();

}  // namespace cv
