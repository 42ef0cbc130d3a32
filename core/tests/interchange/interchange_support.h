// Helpers of the interchange suites: statements run as typed, expressions evaluated,
// the independent reader's rows (expected/*.csv), objects of a table's rows as
// coordinates, and shapefiles written byte by byte for the cases no fixture holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rect.h"
#include "render/style_records.h"
#include "statement_support.h"
#include "test_support.h"

namespace cv {
struct TableRecord;
}

namespace ictest {

using Ring = std::vector<cv::DblPoint>;

using cvtest::FreshFolder;
// Copies fixture files (relative paths) into the folder; the folder's path of the first.
std::string CopyFixtures(const std::vector<std::string> &relative, const std::string &folder);
using cvtest::EvalValue;
using cvtest::FirstErrorText;
using cvtest::RunText;
void CloseEverything();
// Runs each line of a statements file (a reference script's input) with FOLDER/ standing
// for the given folder; a test failure names the first line that does not run.
void RunStatementsFile(const std::string &path, const std::string &folder);
using cvtest::ReadWhole;
using cvtest::WriteWhole;

// The values of every row of an open table, by column name ("<no column>" for a name the
// table lacks), as the table gives them; Float and Decimal numbers with 17 digits.
std::vector<std::vector<std::string>> TableValues(const std::string &alias,
                                                  const std::vector<std::string> &columns);

// One row of expected/NAME.csv: the WKT's kind and rings, then the attribute texts.
struct ExpectedRow {
  std::string kind;  // POINT, LINESTRING, MULTIPOLYGON, ... or "" without an object
  std::vector<Ring> rings;
  std::vector<std::string> fields;
};
std::vector<ExpectedRow> LoadExpected(const std::string &name);

// The object of a row of an open table: its type (0 none) and its sections as
// coordinates of the table's system.
struct RowObject {
  int type = 0;
  std::vector<Ring> rings;
};
RowObject ReadRowObject(cv::TableRecord *table, std::int32_t row);
// The styles of a row's object: its pen and brush, the symbol of a point or multipoint,
// the font of a text (type 0 when the row has no object).
struct RowStyles {
  int type = 0;
  cv::PenStyle pen{};
  cv::BrushStyle brush{};
  cv::SymbolStyle symbol{};
  cv::FontStyle font{};
  std::string text;       // a text's string and angle (tenths of a degree)
  int angle = 0;
  cv::DblRect mbr{};      // in the table's coordinates
};
RowStyles ReadRowStyles(cv::TableRecord *table, std::int32_t row);
// Whether two sets of rings agree (each ring of want found in got), within tol; a
// closing point repeated on either side is ignored.
bool SameRings(const std::vector<Ring> &got, const std::vector<Ring> &want, double tol);

// A shapefile of records given as their content bytes (type first), written as .shp and
// .shx under base (no extension).
struct ShapeBytes {
  std::vector<std::vector<std::uint8_t>> records;
  std::int32_t type = 1;
  void Write(const std::string &base) const;
};
void PutLE32(std::vector<std::uint8_t> &b, std::int32_t v);
void PutLEDouble(std::vector<std::uint8_t> &b, double v);

// Text of the system set (Latin 1 here) in UTF-8, as outside tools write their answers.
std::string Latin1ToUtf8(const std::string &s);

}  // namespace ictest
