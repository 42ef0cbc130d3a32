// The interchange file pair: the header file (".cvf": version, charset, delimiter,
// unique and index columns, CoordSys, transform, columns, then one object clause per
// row) and the data file (".cvd": one line of delimited values per row). Both are read
// and written whole here; the table they describe is the caller's.
//
// Field rules of the data file: a quoted field takes two double quotes as one and keeps
// delimiters; a line end ends the field and the row; a field keeps at most 255 bytes and
// the bytes after them are dropped (they never spill into the next column); missing
// fields are empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "object_handle.h"
#include "interchange/object_text.h"

namespace cv {

constexpr int kInterchangeMaxField = 255;

struct InterchangeColumn {
  char name[32];
  std::uint8_t type;       // ValueTag
  std::int16_t width;
  std::int16_t decimals;
};

struct InterchangeFile {
  double version = 300;
  std::string charset = "WindowsLatin1";
  std::string description;
  char delimiter = '\t';
  std::vector<int> unique;  // 1-based columns of the lookup table of a split table
  std::vector<int> index;   // 1-based columns to index
  int rename = 0;
  CoordSys cs{};
  int hasCoordSys = 0;
  double transform[4] = {1, 1, 0, 0};
  std::vector<InterchangeColumn> columns;
  std::vector<ObjectHandle> objects;              // one per row, null for none
  std::vector<std::vector<std::string>> rows;     // field texts, one per column
  std::vector<std::vector<std::uint8_t>> quoted;  // writer: 1 where the value is text
  std::int32_t brokenAt = 0;  // reader: the 1-based row of the file whose object clause failed, or 0
  // Reader, in: a missing data file is no failure; every row's values are then empty.
  int allowMissingData = 0;
  // Reader, out: the data file was not there (only with allowMissingData).
  int dataMissing = 0;
};

// The coordinate system of a file without a CoordSys clause: the table system saved in
// the preferences, Longitude/Latitude when none is saved or its clause does not read.
void LoadDefaultCoordSys(CoordSys *cs);

// A pair read a slice of rows at a time (an import reads its rows under the progress
// meter): BeginInterchangeRead reads the header through "Data" into the file record, and
// takes the data file (or notes its absence, with allowMissingData); each
// ReadInterchangeRows appends up to maxRows rows (object and field texts) and answers 1
// while rows may follow, 0 at the end or when an object clause is damaged (brokenAt is
// then set, the rows before it stay and the message is posted). The position is the
// header file's byte offset reached, of the header's text length.
struct InterchangeReader {
  std::string path;
  std::string text;  // the header file in the system set
  std::string data;  // the data file in the system set
  ObjectTextCursor cursor;
  std::size_t dataPos = 0;
  std::int32_t rowsRead = 0;
  bool objectsEnded = false;
  // Rows the two files did not pair: objects past the data file's last line (a data file
  // cut short), data lines past the last object (a header file cut short).
  std::int32_t objectsWithoutLine = 0, linesWithoutObject = 0;
  // Objects left out (their rows kept) for a coordinate outside the system's bounds.
  std::int32_t objectsBeyondBounds = 0;
};
int BeginInterchangeRead(const char *path, InterchangeFile *out, InterchangeReader *reader);
int ReadInterchangeRows(InterchangeReader *reader, InterchangeFile *out, std::size_t maxRows);
std::size_t InterchangeReadPosition(const InterchangeReader &reader);
void EndInterchangeRead(InterchangeReader *reader);

// Reads the header file at path and its data file (the extension replaced by ".cvd",
// found ignoring case). Without a CoordSys clause the objects are read in the default
// system (LoadDefaultCoordSys). 1 on success; on failure the file's parts read so far are freed
// and a message names the place. With keepPartial, a damaged object clause keeps the rows
// before it (with their data) and sets brokenAt; the result is still 0.
int ReadInterchangeFile(const char *path, InterchangeFile *out, int keepPartial = 0);
// Writes both files; every row's object in the file's system (none when null).
int WriteInterchangeFile(const char *path, const InterchangeFile &in);
void FreeInterchangeFile(InterchangeFile *file);
// A data-file line split by the field rules above.
std::vector<std::string> SplitInterchangeLine(const std::string &line, char delimiter);
// The column type as the header writes it ("Char(20)", "Decimal(14, 2)", "Integer").
std::string InterchangeColumnType(const InterchangeColumn &column);

}  // namespace cv
