// Worksheets (Lotus 1-2-3 files and Excel workbooks) read whole into memory: their sheets,
// the cells of each sheet in row-major order with the value each cell shows, and the
// named ranges. The two readers (lotus_worksheet.h, excel_workbook.h) fill this model from
// the file's bytes, every read bounded by the record it lies in; the worksheet table
// sources, the range dialogs and the fuzz targets all work on the model alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/value.h"

namespace cv {

// Statuses a reader leaves (0: fine). Each becomes one message with the file's name.
enum WorksheetStatus : int {
  kWorksheetOk = 0,
  kWorksheetRecordUnread = 27,    // a record could not be read whole
  kWorksheetSheetMissing = 35,    // a sheet's start is not where the workbook says
  kWorksheetOutOfOrder = 36,      // a cell out of row-major order: the rest is not read
  kWorksheetNotOpened = 38,       // the file or its workbook stream could not be opened
  kWorksheetUnknownFormat = 39,   // the first record is not a supported start record
  kWorksheetProtected = 42,       // protected by a password
  kWorksheetXmlParts = 43,        // a zip of XML parts (.xlsx, .ods), which is not read
};

// One cell: its type is the column type it asks for (ValueTag: Char, SmallInt,
// Integer, Decimal, Float, Date, Time, DateTime, Logical; None for a blank cell).
// Dates and times are kept as a day serial counted from 1899-12-30 in the true calendar
// (the fraction is the time of day), already corrected for the file's date system.
struct WorksheetCell {
  std::int32_t row = 0;
  std::int32_t column = 0;
  std::uint8_t type = kTagNone;
  std::uint8_t decimals = 0;
  std::uint16_t width = 0;      // display width the column should offer for it
  double number = 0;
  std::uint32_t text = 0;       // index into the worksheet's texts (Char cells)
};

struct WorksheetSheet {
  std::string name;             // in the system character set
  int number = 0;               // sheet number (Excel: counted from 1; Lotus: from 0)
  bool hasDimensions = false;
  std::int32_t firstRow = 0, firstColumn = 0, lastRow = -1, lastColumn = -1;
  bool empty = false;
  std::vector<WorksheetCell> cells;  // row-major order
};

struct WorksheetRange {
  int sheet = 0;                // index into Worksheet::sheets
  std::int32_t firstRow = 0, firstColumn = 0, lastRow = -1, lastColumn = -1;
};

struct WorksheetName {
  std::string name;             // in the system character set
  WorksheetRange range;
};

struct Worksheet {
  enum Family : int { kNone, kLotusWk1, kLotusWk3, kExcel2, kExcel3, kExcel4, kExcel5, kExcel8 };
  Family family = kNone;
  bool r1c1 = false;            // cell names in R1C1 form
  std::vector<WorksheetSheet> sheets;
  std::vector<WorksheetName> names;
  std::vector<std::string> texts;  // the texts of Char cells, system character set
  int status = kWorksheetOk;
};

// The longest text a cell keeps (in bytes): longer texts are cut, never overrun.
constexpr std::size_t kWorksheetTextLimit = 1024;
// The widest a column may be in rows read from a worksheet.
constexpr int kWorksheetMaxColumns = 250;

// A cell reference (A1, ab12, or R3C2) at the start of text: 0-based row and column and
// the position after it, or null.
const char *ParseCellReference(const char *text, std::int32_t *row, std::int32_t *column);
// The column letters of a 0-based column: 0 "A", 25 "Z", 26 "AA", 255 "IV".
std::string ColumnLetters(std::int32_t column);
// The name a column gets by default: its letters, or "C<n>" (0-based) in R1C1 mode.
std::string WorksheetColumnName(const Worksheet &w, std::int32_t column);

// Finds a range by its text: a named range or sheet name (any case), else sheet!A1:B2,
// A1:B2, A1..B2 (Lotus sheet prefixes A: B: ... before each cell). An empty text is the
// used range of the first sheet that holds cells. False when the text names nothing.
bool ResolveWorksheetRange(const Worksheet &w, const char *text, WorksheetRange *range);

// The cell at row and column of a sheet, or null when it is blank.
const WorksheetCell *FindWorksheetCell(const WorksheetSheet &sheet, std::int32_t row,
                                       std::int32_t column);

// A cell's value as the Value of its own type (Char cells a text of at most 254 bytes).
int WorksheetCellValue(const Worksheet &w, const WorksheetCell &cell, Value *out);

// The day serial (from 1899-12-30) of a worksheet's date system: Excel's 1900 system
// counts a 29 February 1900 that never was, so serials before 60 are one day later in
// the true calendar (serial 60, that day, reads as 28 February); the 1904 system starts
// at 1904-01-01.
double NormalizeSerial(double serial, bool system1904);

// One inferred column of a range.
struct WorksheetColumn {
  std::string name;
  std::uint8_t type = kTagNone;
  int width = 0;
  int decimals = 0;
};
// The columns of a range: names from the row above the range when titles is set,
// otherwise the default names; types merged over the range's cells.
bool BuildWorksheetColumns(const Worksheet &w, const WorksheetRange &range, bool titles,
                           std::vector<WorksheetColumn> *columns);

}  // namespace cv

namespace cv {

// The readers: the whole file's bytes into the model. False with w->status set when the
// file cannot be read as a worksheet; cells after an out-of-order cell are not read.
// An Excel file is a BIFF2 to BIFF4 worksheet or a BIFF5/BIFF8 workbook inside a compound
// document (its "Book" or "Workbook" stream).
bool ReadExcelWorkbook(const std::uint8_t *data, std::size_t size, Worksheet *w);
// A Lotus file of the WK1 family (WKS, WK1) or the WK3 family (WK3, WK4).
bool ReadLotusWorksheet(const std::uint8_t *data, std::size_t size, Worksheet *w);
// Whether the bytes start as a zip file does, as the workbooks of Excel 2007 and later
// (.xlsx) and OpenDocument spreadsheets (.ods) do: both readers refuse such a file with
// kWorksheetXmlParts, so that the user is told what it is and what to do.
bool IsZipOfXmlParts(const std::uint8_t *data, std::size_t size);
// Reads the file of a virtual-file handle by source kind (2 Lotus, 4 Excel); on failure
// posts the reader's message naming the file.
bool LoadWorksheetFile(int file, int kind, Worksheet *w);

}  // namespace cv
