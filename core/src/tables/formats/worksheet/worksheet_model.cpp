// What the Lotus and Excel readers share once a file is in memory: cell references and
// column letters, ranges by name or reference, cell lookup, a cell's value and the
// inference of a range's columns.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/charset.h"
#include "foundation/date_time.h"
#include "foundation/mbstring.h"
#include "language/lexer/token.h"
#include "tables/formats/worksheet/worksheet.h"

namespace cv {

namespace {
namespace worksheet_model {

// Turns a range text into rows and columns of the in-memory worksheet, infers table columns from
// the cells there, and converts single cells into typed values. ResolveWorksheetRange tries names
// first and leaves the parsing of corners to ParseCellReference; its range can then go to
// BuildWorksheetColumns, which merges the types of the cells inside it one by one. Rows and
// columns are 0-based throughout, and a range whose last row or column is below its first is
// empty. The worksheet is only read here, and no state is kept between calls. FindWorksheetCell
// relies on the cells being in row-major order.
constexpr std::int32_t kMaxRow = 0x7FFFFFF;
// Both limits also keep the parsing from overflowing: a number stops growing once it passes its
// limit, so it stays below ten times the limit plus ten, which fits a 32-bit long.
constexpr std::int32_t kMaxColumn = 0xFFFF;

bool EqualNoCase(const std::string &a, const char *b) {
  return StringsEqualNoCase(a.c_str(), b) != 0;
}

// "sheet!" prefix (Excel) or "A:" (Lotus) before a cell: the sheet index, or -1.
int SheetByName(const Worksheet &w, const std::string &name) {
  // When sheets share a name the first one wins, unlike defined names, where ResolveWorksheetRange
  // takes the last.
  for (std::size_t i = 0; i < w.sheets.size(); ++i)
    if (EqualNoCase(w.sheets[i].name, name.c_str())) return static_cast<int>(i);
  return -1;
}

// A Lotus sheet prefix "A:" .. : the sheet number, and text moved past it.
int LotusSheetPrefix(const char **text) {
  // At most two letters directly followed by ":" count as a prefix: "A:" gives 0 and "AB:" gives 1
  // * 26 + 2 - 1 = 27. "A1:B2" gives -1 because a digit follows the letter, and the caller's
  // pointer then stays where it was.
  const char *p = *text;
  int n = 0;
  int letters = 0;
  while (std::isalpha(static_cast<unsigned char>(p[letters])) && letters < 2) ++letters;
  if (letters == 0 || p[letters] != ':') return -1;
  for (int i = 0; i < letters; ++i) n = n * 26 + (std::toupper(static_cast<unsigned char>(p[i])) - 'A' + 1);
  *text = p + letters + 1;
  return n - 1;
}

// Maps a sheet's own number to its index in the sheets vector; the two need not be equal, and
// ranges hold the index.
int SheetIndexOfNumber(const Worksheet &w, int number) {
  for (std::size_t i = 0; i < w.sheets.size(); ++i)
    if (w.sheets[i].number == number) return static_cast<int>(i);
  return -1;
}

// The smallest rectangle around the stored cells, taken from the cells themselves and not from the
// sheet's recorded dimensions.
bool UsedRange(const Worksheet &w, int sheet, WorksheetRange *range) {
  if (sheet < 0 || sheet >= static_cast<int>(w.sheets.size())) return false;
  const WorksheetSheet &s = w.sheets[static_cast<std::size_t>(sheet)];
  range->sheet = sheet;
  if (!s.cells.empty()) {
    std::int32_t fr = kMaxRow, fc = kMaxColumn, lr = -1, lc = -1;
    for (const WorksheetCell &c : s.cells) {
      fr = std::min(fr, c.row);
      lr = std::max(lr, c.row);
      fc = std::min(fc, c.column);
      lc = std::max(lc, c.column);
    }
    range->firstRow = fr;
    range->lastRow = lr;
    range->firstColumn = fc;
    range->lastColumn = lc;
    return true;
  }
  // A sheet without cells still resolves, but to an empty range (last -1 below first 0), which
  // BuildWorksheetColumns refuses.
  range->firstRow = 0;
  range->lastRow = -1;
  range->firstColumn = 0;
  range->lastColumn = -1;
  return true;
}

}  // namespace worksheet_model
}  // namespace

bool IsZipOfXmlParts(const std::uint8_t *data, std::size_t size) {
  // The size is tested first, so shorter input is never read. The four bytes are the signature of
  // a zip's first local file header, so any zip that starts with an entry matches, whatever it
  // holds.
  return size >= 4 && data[0] == 'P' && data[1] == 'K' && data[2] == 3 && data[3] == 4;
}

const char *ParseCellReference(const char *text, std::int32_t *row, std::int32_t *column) {
  using namespace worksheet_model;
  if (!text) return nullptr;
  const char *p = text;
  // R1C1 form: R, digits, C, digits.
  if ((*p == 'R' || *p == 'r') && std::isdigit(static_cast<unsigned char>(p[1]))) {
    // "R3C2" gives row 2, column 1. Without "C" and a digit after the row, as in "R3", the text
    // falls through to the letter form below and means column R (17), row 2.
    const char *q = p + 1;
    long r = 0;
    while (std::isdigit(static_cast<unsigned char>(*q)) && r <= kMaxRow) r = r * 10 + (*q++ - '0');
    if ((*q == 'C' || *q == 'c') && std::isdigit(static_cast<unsigned char>(q[1]))) {
      ++q;
      long c = 0;
      while (std::isdigit(static_cast<unsigned char>(*q)) && c <= kMaxColumn) c = c * 10 + (*q++ - '0');
      // The numbers in the text count from 1, so 0 is refused. The outputs are written only on
      // success, here and in the letter form.
      if (r < 1 || c < 1 || r > kMaxRow || c > kMaxColumn + 1) return nullptr;
      *row = static_cast<std::int32_t>(r - 1);
      *column = static_cast<std::int32_t>(c - 1);
      return q;
    }
  }
  // The "$" of an absolute reference is skipped before the letters and before the digits; it does
  // not change the result.
  if (*p == '$') ++p;
  long c = 0;
  int letters = 0;
  while (std::isalpha(static_cast<unsigned char>(*p))) {
    // Three letters reach at most "ZZZ", column 18277, so this form needs no check against
    // kMaxColumn.
    if (++letters > 3) return nullptr;
    // Letters are digits from 1 to 26: "AB" gives 1 * 26 + 2 = 28, which is column 27 once counted
    // from 0.
    c = c * 26 + (std::toupper(static_cast<unsigned char>(*p)) - 'A' + 1);
    ++p;
  }
  if (letters == 0) return nullptr;
  if (*p == '$') ++p;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return nullptr;
  long r = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    r = r * 10 + (*p++ - '0');
    if (r > kMaxRow) return nullptr;
  }
  if (r < 1) return nullptr;
  *row = static_cast<std::int32_t>(r - 1);
  *column = static_cast<std::int32_t>(c - 1);
  return p;
}

std::string ColumnLetters(std::int32_t column) {
  using namespace worksheet_model;
  std::string out;
  // The inverse of the letter parsing in ParseCellReference. There is no zero digit, hence the n -
  // 1 in both steps: column 27 starts with n = 28, gives "B" and leaves 1, which gives "A" in
  // front: "AB". A negative column gives "A".
  long n = static_cast<long>(column) + 1;
  if (n < 1) return "A";
  while (n > 0) {
    const long digit = (n - 1) % 26;
    out.insert(out.begin(), static_cast<char>('A' + digit));
    n = (n - 1) / 26;
  }
  return out;
}

std::string WorksheetColumnName(const Worksheet &w, std::int32_t column) {
  using namespace worksheet_model;
  // This number counts from 0, so the first column is named "C0", while a cell reference calls the
  // same column C1.
  if (w.r1c1) return std::string("C").append(std::to_string(column));
  return ColumnLetters(column);
}

bool ResolveWorksheetRange(const Worksheet &w, const char *text, WorksheetRange *range) {
  using namespace worksheet_model;
  *range = WorksheetRange{};
  if (!text || !*text) {
    // A workbook whose sheets are all empty gives the empty range of sheet 0; one without sheets
    // fails.
    for (std::size_t i = 0; i < w.sheets.size(); ++i)
      if (!w.sheets[i].cells.empty()) return UsedRange(w, static_cast<int>(i), range);
    return UsedRange(w, 0, range);
  }
  // A defined name, then a sheet's name (its whole used range).
  for (auto it = w.names.rbegin(); it != w.names.rend(); ++it) {
    // Searched from the end, so the later of two equal names wins. Names come before references: a
    // range named "A1" hides the cell A1.
    if (EqualNoCase(it->name, text)) {
      *range = it->range;
      // The stored sheet index is checked here because callers use it to index the sheets.
      return range->sheet >= 0 && range->sheet < static_cast<int>(w.sheets.size());
    }
  }
  const int named = SheetByName(w, text);
  if (named >= 0) return UsedRange(w, named, range);
  std::string s = text;
  int sheet = -1;
  const char *p = text;
  const bool lotus = w.family == Worksheet::kLotusWk1 || w.family == Worksheet::kLotusWk3;
  // The last "!" separates, so a sheet name may itself contain one. Quotes around the name are
  // removed before the lookup.
  const std::size_t bang = s.rfind('!');
  if (!lotus && bang != std::string::npos) {
    std::string name = s.substr(0, bang);
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') name = name.substr(1, name.size() - 2);
    sheet = SheetByName(w, name);
    if (sheet < 0) return false;
    p = text + bang + 1;
  }
  int firstSheet = -1;
  // Only the WK3 family takes sheet prefixes here; for WK1 firstSheet stays -1 and the first sheet
  // is used.
  if (lotus && w.family == Worksheet::kLotusWk3) {
    const char *q = p;
    const int n = LotusSheetPrefix(&q);
    if (n >= 0) {
      firstSheet = n;
      p = q;
    }
  }
  std::int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  p = ParseCellReference(p, &r1, &c1);
  if (!p) return false;
  if (*p == 0) {
    // One cell alone is a range of that cell, but not after a workbook's sheet name: a
    // sheet's cells are named by both corners ("Sheet2!A1:A1").
    if (!lotus && sheet >= 0) return false;
    r2 = r1;
    c2 = c1;
  } else {
    if (*p == ':') {
      ++p;
    } else if (p[0] == '.' && p[1] == '.') {
      p += 2;
    } else {
      return false;
    }
    // A second corner without a prefix lies on the first corner's sheet, so "B:A1..C4" is accepted
    // and "A:A1..B:C4" is not.
    int lastSheet = firstSheet;
    if (lotus && w.family == Worksheet::kLotusWk3) {
      const char *q = p;
      const int n = LotusSheetPrefix(&q);
      if (n >= 0) {
        lastSheet = n;
        p = q;
      }
    }
    if (lastSheet != firstSheet) return false;  // a range over several sheets
    p = ParseCellReference(p, &r2, &c2);
    // Anything left after the second corner makes the whole text invalid.
    if (!p || *p) return false;
  }
  if (lotus) {
    // A Lotus prefix is a sheet number and must be looked up; without one, the number of the first
    // sheet is used.
    sheet = SheetIndexOfNumber(w, firstSheet < 0 ? (w.sheets.empty() ? 0 : w.sheets[0].number) : firstSheet);
    if (sheet < 0) return false;
  }
  // An Excel reference without a sheet name means the first sheet, even when that sheet has no
  // cells.
  if (sheet < 0) sheet = 0;
  if (sheet >= static_cast<int>(w.sheets.size())) return false;
  range->sheet = sheet;
  // The corners are stored as written, neither swapped nor cut to the used cells: "B2:A1" succeeds
  // here but is refused by BuildWorksheetColumns.
  range->firstRow = r1;
  range->firstColumn = c1;
  range->lastRow = r2;
  range->lastColumn = c2;
  return true;
}

const WorksheetCell *FindWorksheetCell(const WorksheetSheet &sheet, std::int32_t row, std::int32_t column) {
  using namespace worksheet_model;
  // A binary search for the first cell not before the key, which works only while the cells are
  // sorted by row, then column.
  auto it = std::lower_bound(sheet.cells.begin(), sheet.cells.end(), std::make_pair(row, column),
                             [](const WorksheetCell &c, const std::pair<std::int32_t, std::int32_t> &k) {
                               return c.row != k.first ? c.row < k.first : c.column < k.second;
                             });
  // The search may stop at a later cell, so the position is compared again. A stored cell without
  // a type counts as blank.
  if (it == sheet.cells.end() || it->row != row || it->column != column || it->type == kTagNone) return nullptr;
  return &*it;
}

double NormalizeSerial(double serial, bool system1904) {
  using namespace worksheet_model;
  // 1904-01-01 is 1462 days after 1899-12-30. Both corrections add whole days, so the time of day
  // in the fraction is kept.
  if (system1904) return serial + 1462;
  // Serial 1 becomes 2, which is 1900-01-01 counted from 1899-12-30; from serial 61, 1 March 1900,
  // both counts agree.
  if (serial < 60) return serial + 1;
  return serial;
}

namespace {
namespace worksheet_model {

// Day serial (from 1899-12-30, true calendar) into a date; false outside the calendar.
bool SerialToDate(double serial, DateRec *date) {
  // Tested before the cast below, since converting a NaN or a number beyond the integer's range is
  // undefined.
  if (!std::isfinite(serial) || serial < -693000 || serial > 2958465) return false;
  // Rounded down, also below zero, to match SerialToTime: -0.25 is 18:00 on 1899-12-29.
  const double day = std::floor(serial);
  DateRec d{1899, 12, 30};
  if (!AddDays(static_cast<std::int32_t>(day), &d)) return false;
  *date = d;
  return true;
}

void SerialToTime(double serial, TimeRec *time) {
  double fraction = serial - std::floor(serial);
  // Milliseconds rounded, so that 0.5 is 12:00:00.000 and not 11:59:59.999.
  long ms = std::lround(fraction * 86400000.0);
  // A fraction just under 1 can round up to a full day. It is held at the last millisecond because
  // the date was already taken from the rounded-down serial and would not move on.
  if (ms >= 86400000) ms = 86399999;
  time->hour = static_cast<std::int8_t>(ms / 3600000);
  time->minute = static_cast<std::uint8_t>(ms / 60000 % 60);
  time->second = static_cast<std::uint8_t>(ms / 1000 % 60);
  time->milliseconds = static_cast<std::uint16_t>(ms % 1000);
}

}  // namespace worksheet_model
}  // namespace

int WorksheetCellValue(const Worksheet &w, const WorksheetCell &cell, Value *out) {
  using namespace worksheet_model;
  // The old content is released first, so the caller must pass an initialised Value. When 0 is
  // returned below for a blank cell or a date outside the calendar, it is left empty.
  FreeValue(out);
  *out = Value{};
  switch (cell.type) {
    case kTagChar: {
      const std::string &t = cell.text < w.texts.size() ? w.texts[cell.text] : std::string();
      // Cut at a whole character, so that a multibyte character at the 254-byte limit is not
      // split.
      std::size_t n = WholeCharsPrefix(SystemCharset(), t.data(), t.size(), 254);
      return MakeValue(out, kTagChar, std::string(t, 0, n).c_str());
    }
    case kTagSmallInt:
    case kTagInteger:
      // The negated test also catches NaN. A number that does not fit 32 bits is returned as Float
      // instead of being cast.
      if (!(cell.number >= -2147483648.0 && cell.number <= 2147483647.0)) return MakeValue(out, kTagFloat, cell.number);
      return MakeValue(out, kTagInteger, static_cast<int>(cell.number));
    case kTagDecimal:
    case kTagFloat:
      return MakeValue(out, kTagFloat, cell.number);
    case kTagLogical:
      return MakeValue(out, kTagLogical, cell.number != 0 ? 1 : 0);
    case kTagDate: {
      DateRec d{};
      if (!SerialToDate(cell.number, &d)) return 0;
      return MakeValue(out, kTagDate, &d);
    }
    case kTagTime: {
      TimeRec t{};
      SerialToTime(cell.number, &t);
      return MakeValue(out, kTagTime, &t);
    }
    case kTagDateTime: {
      DateTimeRec dt{};
      if (!SerialToDate(cell.number, &dt.date)) return 0;
      SerialToTime(cell.number, &dt.time);
      return MakeValue(out, kTagDateTime, &dt);
    }
    default:
      return 0;
  }
}

namespace {
namespace worksheet_model {

// The column type after one more cell (the merge of the two readers' rules).
std::uint8_t MergeType(std::uint8_t column, std::uint8_t cell, int cellDecimals, int *decimals) {
  // Char is final: once a column has it, no later cell changes it. Blank cells change nothing, a
  // Date and a Time together give DateTime, and a whole number in a dated column gives Char.
  const bool dated = column == kTagDate || column == kTagTime || column == kTagDateTime;
  switch (cell) {
    case kTagNone:
      return column;
    case kTagDecimal:
      if (column == kTagChar || column == kTagFloat) return column;
      *decimals = std::max(*decimals, cellDecimals);
      return kTagDecimal;
    case kTagInteger:
      if (column == kTagNone || column == kTagSmallInt || column == kTagInteger) return kTagInteger;
      return dated ? std::uint8_t{kTagChar} : column;
    case kTagSmallInt:
      if (column == kTagNone || column == kTagSmallInt) return kTagSmallInt;
      return dated ? std::uint8_t{kTagChar} : column;
    case kTagDate:
      if (column == kTagNone || column == kTagDate) return kTagDate;
      if (column == kTagTime || column == kTagDateTime) return kTagDateTime;
      return kTagChar;
    case kTagTime:
      if (column == kTagNone || column == kTagTime) return kTagTime;
      if (column == kTagDate || column == kTagDateTime) return kTagDateTime;
      return kTagChar;
    case kTagDateTime:
      if (column == kTagNone || dated) return kTagDateTime;
      return kTagChar;
    case kTagLogical:
      if (column == kTagNone || column == kTagLogical) return kTagLogical;
      return kTagChar;
    case kTagFloat:
      return column == kTagChar ? kTagChar : kTagFloat;
    default:
      return kTagChar;
  }
}

// The text a title cell gives its column.
std::string TitleText(const Worksheet &w, const WorksheetCell &c) {
  Value v{};
  std::string out;
  if (c.type == kTagFloat || c.type == kTagDecimal) {
    char text[64];
    // At most six significant digits: 2020 stays "2020", but 1234567 becomes "1.23457e+06".
    std::snprintf(text, sizeof text, "%g", c.number);
    out = text;
  } else if (WorksheetCellValue(w, c, &v)) {
    char text[300];
    ValueToTextCore(&v, text, sizeof text, -1, 0);
    out = text;
  }
  FreeValue(&v);
  return out;
}

}  // namespace worksheet_model
}  // namespace

bool BuildWorksheetColumns(const Worksheet &w, const WorksheetRange &range, bool titles,
                           std::vector<WorksheetColumn> *columns) {
  using namespace worksheet_model;
  columns->clear();
  if (range.sheet < 0 || range.sheet >= static_cast<int>(w.sheets.size())) return false;
  if (range.lastColumn < range.firstColumn || range.lastRow < range.firstRow) return false;
  // Computed in 64 bits so that the difference of two 32-bit columns cannot overflow before the
  // limit is tested.
  const std::int64_t count = static_cast<std::int64_t>(range.lastColumn) - range.firstColumn + 1;
  if (count > kWorksheetMaxColumns) return false;
  const WorksheetSheet &sheet = w.sheets[static_cast<std::size_t>(range.sheet)];
  columns->resize(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i)
    (*columns)[static_cast<std::size_t>(i)].name = WorksheetColumnName(w, range.firstColumn + static_cast<std::int32_t>(i));
  // The titles are the first row of the range itself, so the range must include it: for A1:C10
  // with titles, row 0 gives names and rows 1 to 9 give types.
  const std::int32_t dataFirst = range.firstRow + (titles ? 1 : 0);
  for (const WorksheetCell &c : sheet.cells) {
    if (c.column < range.firstColumn || c.column > range.lastColumn) continue;
    if (c.row < range.firstRow || c.row > range.lastRow) continue;
    WorksheetColumn &col = (*columns)[static_cast<std::size_t>(c.column - range.firstColumn)];
    if (titles && c.row == range.firstRow) {
      char name[64];
      strcpyn(name, TitleText(w, c).c_str(), 32);
      MakeValidName(name);
      // A title that leaves no text keeps the default name set above.
      if (name[0]) col.name = name;
      // A title cell stops here, so a text heading does not turn a numeric column into Char.
      continue;
    }
    if (c.row < dataFirst) continue;
    col.width = std::max(col.width, static_cast<int>(c.width));
    col.type = MergeType(col.type, c.type, c.decimals, &col.decimals);
  }
  for (WorksheetColumn &col : *columns) {
    // No typed cell was found in the column; it still needs a usable type, so it becomes a
    // one-character text.
    if (col.type == kTagNone) {
      col.type = kTagChar;
      col.width = 1;
    }
    // Decimal columns are at most 19 wide; a wider one becomes Float.
    if (col.type == kTagDecimal && col.width >= 20) {
      col.type = kTagFloat;
      col.decimals = 0;
    }
    // The upper limit is the length at which WorksheetCellValue cuts texts.
    if (col.type == kTagChar) col.width = std::clamp(col.width, 1, 254);
    if (col.type == kTagDecimal) {
      col.width = std::clamp(col.width, col.decimals + 2, 19);
      if (col.decimals > 16) col.decimals = 16;
    }
  }
  // Names must differ: a repeated title takes the column's letters.
  for (std::size_t i = 0; i < columns->size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (StringsEqualNoCase((*columns)[i].name.c_str(), (*columns)[j].name.c_str())) {
        (*columns)[i].name = std::string("_").append(WorksheetColumnName(w, range.firstColumn + static_cast<std::int32_t>(i)));
        // Only earlier columns are compared, so the first keeps its title: with "Name" over
        // columns A and C, the second becomes "_C".
        break;
      }
  return true;
}

}  // namespace cv
