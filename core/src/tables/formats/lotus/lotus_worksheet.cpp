// The Lotus reader: worksheet files of the WK1 family (WKS, WK1) and of the WK3 family
// (WK3, WK4) read into the worksheet model.
//
// Every record is read from the bytes it owns, whatever length it claims: a record longer
// than any buffer is read whole, a field past its end reads as absent, and the column-width
// entries of a WK3 sheet stop at the record's end. Texts are cut at the cell text limit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "tables/formats/worksheet/worksheet.h"
#include "tables/formats/worksheet/worksheet_bytes.h"

namespace cv {

namespace {
namespace lotus_worksheet {

using Bytes = WorksheetBytes;

// The 10-byte extended number of WK3 cells; false for values no double holds.
bool ExtendedToDouble(const Bytes &b, std::size_t at, double *out) {
  // Bytes 0 to 7 hold the mantissa, low byte first; bytes 8 and 9 hold a 15-bit exponent with the
  // sign in the top bit. On false `out` is left untouched, and the callers add a blank cell
  // instead.
  if (!b.Has(at, 10)) return false;
  bool zero = true;
  for (int i = 1; i < 10; ++i) zero = zero && b.data[at + static_cast<std::size_t>(i)] == 0;
  // Zero has no leading mantissa bit, so the test below would refuse it; it must be settled first.
  if (zero && (b.data[at] == 0 || b.data[at] == 0x80)) {
    *out = 0;
    return true;
  }
  std::uint64_t mantissa = 0;
  for (int i = 7; i >= 0; --i) mantissa = (mantissa << 8) | b.data[at + static_cast<std::size_t>(i)];
  const unsigned exp = b.U16(at + 8) & 0x7FFF;
  const bool negative = (b.U8(at + 9) & 0x80) != 0;
  // The leading 1 is stored in this form, not implied, so a mantissa without it is not a normal
  // number.
  if (!(mantissa >> 63)) return false;
  if (exp == 0x7FFF) return false;  // the worksheet's ERR and NA
  const int e = static_cast<int>(exp) - 16383;
  if (e > 1023 || e < -1022) return false;
  // The mantissa is an integer with 63 fraction bits. For 2.5 it is 0xA000000000000000 with
  // exponent 16384: e is 1, and 1.25 * 2^63 scaled by 2^(1-63) gives 2.5. Rounding to a double can
  // reach infinity at the top of the range; AddNumber turns that into a blank.
  const double d = std::ldexp(static_cast<double>(mantissa), e - 63);
  *out = negative ? -d : d;
  return true;
}

bool IsErrorDouble(double d) { return !std::isfinite(d); }

// The column type a number format asks for: 0 Float, 1 Date, else Decimal with its places.
struct FormatClass {
  std::uint8_t type;
  std::uint8_t decimals;
};

// The top bit is dropped, the next three pick the group and the low four are the places or, in
// group 0x70, the kind. 0x22 gives Decimal with 2 places, 0xF2 becomes 0x72 and gives Date, 0x7F
// gives Float.
FormatClass Wk1Format(unsigned format) {
  format &= 0x7F;
  const unsigned group = format & 0x70, low = format & 0x0F;
  if (group == 0x70) {
    if (low == 2 || low == 3 || low == 4 || low == 9 || low == 10) return {kTagDate, 0};
    return {kTagFloat, 0};
  }
  return {kTagDecimal, static_cast<std::uint8_t>(low)};
}

// Differs from Wk1Format in two groups: 0x10 becomes Float, and 0x30 gets two more places than it
// states, so 0x32 gives Decimal with 4.
FormatClass Wk3Format(unsigned format) {
  format &= 0x7F;
  const unsigned group = format & 0x70, low = format & 0x0F;
  if (group == 0x70) {
    if (low == 2 || low == 3 || low == 4 || low == 9 || low == 10) return {kTagDate, 0};
    return {kTagFloat, 0};
  }
  if (group == 0x10) return {kTagFloat, 0};
  if (group == 0x30) return {kTagDecimal, static_cast<std::uint8_t>(low + 2)};
  return {kTagDecimal, static_cast<std::uint8_t>(low)};
}

// Run walks the records once and hands each cell to Add, directly or through AddNumber and
// AddText. The order check, the row formats and the stop flag build up along the way and are not
// reset, so a Reader serves one Run. The worksheet is borrowed and must outlive it.
class Reader {
 public:
  Reader(const Bytes &file, Worksheet *w) : f_(file), w_(w) {}
  bool Run();

 private:
  struct Record {
    unsigned type = 0;
    Bytes body;
  };
  // Reads the record at `*at` and moves past it. A false return leaves both arguments as they
  // were. Callers look ahead by passing a copy of the position.
  bool Next(std::size_t *at, Record *r) const {
    if (!f_.Has(*at, 4)) return false;
    r->type = f_.U16(*at);
    std::size_t length = f_.U16(*at + 2);
    // A length reaching past the file is cut to what is left: 100 claimed with 30 left gives a
    // body of 30. The position therefore stops at the file's end, and as each success advances at
    // least 4 bytes, the loop in Run ends.
    if (!f_.Has(*at + 4, length)) length = f_.size - (*at + 4);
    r->body = Bytes{f_.data + *at + 4, length};
    *at += 4 + length;
    return true;
  }
  // The family must be set before the first call, as it picks the character set. When a conversion
  // fails the unconverted bytes are returned, so a text is not lost.
  std::string Convert(const std::string &raw) const {
    if (raw.empty()) return raw;
    std::string out;
    if (w_->family == Worksheet::kLotusWk1) {
      if (ConvertCharsetCopy(kCharsetLics, SystemCharset(), raw.data(), raw.size(), &out)) return out;
      return raw;
    }
    // LMBCS: group 1 bytes are the first Windows page; escapes to other groups are dropped.
    for (std::size_t i = 0; i < raw.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(raw[i]);
      // An escape byte that ends the text has no character after it and is copied as it stands.
      if (c >= 0x01 && c <= 0x1F && i + 1 < raw.size()) {
        // A group byte and one character of that group (two for the double-byte groups).
        const unsigned char next = static_cast<unsigned char>(raw[i + 1]);
        if (c == 0x01 || c == 0x02 || c == 0x0F) {
          out += static_cast<char>(next);
          ++i;
          continue;
        }
        // The loop's own step passes the group byte and this one the character, so each unreadable
        // character leaves a single '_': A, 0x11, two bytes, B reads as "A_B".
        i += c >= 0x10 ? 2 : 1;
        out += '_';
        continue;
      }
      out += static_cast<char>(c);
    }
    std::string converted;
    if (ConvertCharsetCopy(kCharsetWindowsLatin1, SystemCharset(), out.data(), out.size(), &converted)) return converted;
    return out;
  }
  WorksheetSheet *Sheet(int number);
  void Add(int sheetNumber, std::int32_t row, std::int32_t column, WorksheetCell cell);
  void AddNumber(int sheet, std::int32_t row, std::int32_t column, double d, FormatClass format, int width);
  void AddText(int sheet, std::int32_t row, std::int32_t column, const std::string &text);
  unsigned Wk3CellFormat(int sheet, std::int32_t row, std::int32_t column) const;

  const Bytes f_;
  Worksheet *w_;
  bool stopped_ = false;
  // WK3 row formats: per sheet, per row, the runs {format, count}.
  struct Runs {
    int sheet;
    std::int32_t row;
    std::vector<std::pair<unsigned, unsigned>> runs;
  };
  // Filled in file order as format records arrive, so a format affects only the cells that come
  // after it.
  std::vector<Runs> runs_;
  // 0x7F maps to Float in Wk3Format, which is what cells get until the file sets another default.
  unsigned defaultFormat_ = 0x7F;
};

// Finds the sheet by its number or appends it; null once 256 exist. Appending can move the sheets,
// so use the pointer before the next call that may add one.
WorksheetSheet *Reader::Sheet(int number) {
  for (WorksheetSheet &s : w_->sheets)
    if (s.number == number) return &s;
  if (w_->sheets.size() >= 256) return nullptr;
  WorksheetSheet s;
  s.number = number;
  s.name = ColumnLetters(number);
  w_->sheets.push_back(s);
  return &w_->sheets.back();
}

// Cells reach the model only through here. The first one out of order sets the status and stops
// all later ones, while those already added stay.
void Reader::Add(int sheetNumber, std::int32_t row, std::int32_t column, WorksheetCell cell) {
  if (stopped_) return;
  // Sheets come in ascending order, cells of a sheet in row-major order.
  if (!w_->sheets.empty()) {
    const WorksheetSheet &lastSheet = w_->sheets.back();
    if (sheetNumber < lastSheet.number) {
      w_->status = kWorksheetOutOfOrder;
      stopped_ = true;
      return;
    }
    if (sheetNumber == lastSheet.number && !lastSheet.cells.empty()) {
      const WorksheetCell &last = lastSheet.cells.back();
      // The same cell given twice also counts as out of order, so a record must add its cell once.
      if (row < last.row || (row == last.row && column <= last.column)) {
        w_->status = kWorksheetOutOfOrder;
        stopped_ = true;
        return;
      }
    }
  }
  WorksheetSheet *s = Sheet(sheetNumber);
  if (!s) return;
  cell.row = row;
  cell.column = column;
  s->cells.push_back(cell);
}

void Reader::AddNumber(int sheet, std::int32_t row, std::int32_t column, double d, FormatClass format, int width) {
  WorksheetCell c;
  // The blank still goes through Add, so it takes its place in the order check.
  if (IsErrorDouble(d)) {
    Add(sheet, row, column, c);  // ERR and NA read as blank
    return;
  }
  if (format.type == kTagDate) {
    c.type = kTagDate;
    c.width = 10;
    // The serial's fraction, the time of day, is dropped: 45.75 becomes 45 before it is
    // normalized.
    c.number = NormalizeSerial(std::floor(d), false);
  } else if (format.type == kTagChar) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", d);
    AddText(sheet, row, column, text);
    return;
  } else {
    c.type = format.type;
    c.decimals = format.decimals;
    c.width = static_cast<std::uint16_t>(width);
    c.number = d;
  }
  Add(sheet, row, column, c);
}

void Reader::AddText(int sheet, std::int32_t row, std::int32_t column, const std::string &raw) {
  std::string text = raw;
  // The label prefix (' " ^ \ |) is not part of the text.
  if (!text.empty() && std::strchr("'\"^\\|", text[0])) text.erase(0, 1);
  text = Convert(text);
  // The cut comes after the conversion, which may change the byte count, and falls between whole
  // characters so a multibyte one is not split.
  const std::size_t n = WholeCharsPrefix(SystemCharset(), text.data(), text.size(), kWorksheetTextLimit);
  WorksheetCell c;
  // An empty text makes a blank cell, though an entry is still stored for it.
  c.type = n ? kTagChar : kTagNone;
  c.width = static_cast<std::uint16_t>(std::min<std::size_t>(n, 254));
  // The index is taken before the append, so it names the entry added on the next line.
  c.text = static_cast<std::uint32_t>(w_->texts.size());
  w_->texts.emplace_back(text, 0, n);
  Add(sheet, row, column, c);
}

// Runs cover columns from 0 on without gaps. With {2, 3 columns} and {0x72, 2 columns}, columns 0
// to 2 get 2, columns 3 and 4 get 0x72, and column 5 falls to the default. The first record for a
// row decides; later ones for it are not looked at.
unsigned Reader::Wk3CellFormat(int sheet, std::int32_t row, std::int32_t column) const {
  for (const Runs &r : runs_) {
    if (r.sheet != sheet || r.row != row) continue;
    std::int64_t at = 0;
    for (const auto &run : r.runs) {
      if (run.second == 0) break;
      if (column < at + run.second) return run.first;
      at += run.second;
    }
    break;
  }
  return defaultFormat_;
}

// False means the file was refused before any cell was read. True can still come with an
// out-of-order status and only the cells before the break, so callers need the status too.
bool Reader::Run() {
  std::size_t at = 0;
  Record r;
  if (!Next(&at, &r) || r.type != 0) {
    w_->status = kWorksheetUnknownFormat;
    return false;
  }
  const unsigned version = r.body.U16(0);
  // The version and the size of the first record's body together decide the family, and with it
  // the layout of every record after it.
  if (r.body.size == 2 && (version == 0x0404 || version == 0x0406)) {
    w_->family = Worksheet::kLotusWk1;
  } else if (r.body.size >= 26 && (version == 0x1000 || version == 0x1002 || version == 0x1003 || version == 0x1005)) {
    w_->family = Worksheet::kLotusWk3;
    std::size_t look = at;
    Record second;
    if (Next(&look, &second) && second.type == 2) {
      w_->status = kWorksheetProtected;
      return false;
    }
  } else {
    w_->status = kWorksheetUnknownFormat;
    return false;
  }
  const bool wk1 = w_->family == Worksheet::kLotusWk1;
  // A WK1 file has one sheet. Making it here means the later Sheet(0) finds it and cannot return
  // null.
  if (wk1) Sheet(0);
  // A WK1 FORMULA whose result is a text waits for the STRING record after it.
  bool pendingString = false;
  int pendingSheet = 0;
  std::int32_t pendingRow = 0, pendingColumn = 0;
  while (Next(&at, &r)) {
    const Bytes &b = r.body;
    if (r.type == 1) break;
    const bool stringRecord = wk1 ? r.type == 51 : r.type == 26;
    // The waiting cell is settled before the current record is handled, which keeps the cells in
    // row-major order.
    if (pendingString) {
      pendingString = false;
      if (stringRecord) {
        // The text goes to the formula's cell, whatever position its own record gives. It starts
        // after the cell header: 5 bytes in WK1, 4 in WK3.
        AddText(pendingSheet, pendingRow, pendingColumn, b.Text(wk1 ? 5 : 4));
        continue;
      }
      Add(pendingSheet, pendingRow, pendingColumn, WorksheetCell{});
    }
    if (wk1) {
      // The cell header is read before the type is known; records with another layout, such as 6
      // and 11, ignore these values.
      const std::int32_t column = static_cast<std::int32_t>(b.U16(1));
      const std::int32_t row = static_cast<std::int32_t>(b.U16(3));
      const unsigned format = b.U8(0);
      switch (r.type) {
        case 6:
          if (b.Has(0, 8)) {
            WorksheetSheet *s = Sheet(0);
            s->hasDimensions = true;
            s->firstColumn = static_cast<std::int32_t>(b.U16(0));
            s->firstRow = static_cast<std::int32_t>(b.U16(2));
            s->lastColumn = static_cast<std::int32_t>(b.U16(4));
            s->lastRow = static_cast<std::int32_t>(b.U16(6));
          }
          break;
        case 11:
        case 71:
          if (b.Has(0, 24)) {
            WorksheetName n;
            // The view of 16 bytes keeps a name that fills its field from running on into the
            // range behind it.
            n.name = Convert(Bytes{b.data, 16}.Text(0));
            n.range.sheet = 0;
            n.range.firstColumn = static_cast<std::int32_t>(b.U16(16));
            n.range.firstRow = static_cast<std::int32_t>(b.U16(18));
            n.range.lastColumn = static_cast<std::int32_t>(b.U16(20));
            n.range.lastRow = static_cast<std::int32_t>(b.U16(22));
            if (!n.name.empty()) w_->names.push_back(n);
          }
          break;
        case 13:
          if (b.Has(0, 7)) {
            // The value is signed, so 0xFFFF is -1. Unless the format is a date the cell is a
            // SmallInt, and six characters hold even -32768.
            const auto v = static_cast<std::int16_t>(b.U16(5));
            const FormatClass fc = Wk1Format(format);
            if (fc.type == kTagDate) AddNumber(0, row, column, v, fc, 10);
            else AddNumber(0, row, column, v, {kTagSmallInt, 0}, 6);
          }
          break;
        case 14:
          if (b.Has(0, 13)) AddNumber(0, row, column, b.F64(5), Wk1Format(format), 10);
          break;
        case 15:
          if (b.Has(0, 6)) AddText(0, row, column, b.Text(5));
          break;
        case 16:
          if (b.Has(0, 13)) {
            // A date formula over three constants (@DATE(y, m, d)) reads as the date
            // it computed.
            if (b.size == 26 && b.U8(15) == 5 && b.U8(18) == 5 && b.U8(21) == 5 && b.U8(24) == 0x36) {
              AddNumber(0, row, column, b.F64(5), {kTagDate, 0}, 10);
              break;
            }
            // A result that is a text follows in a STRING record.
            std::size_t look = at;
            Record next;
            if (Next(&look, &next) && next.type == 51) {
              // No cell is added yet: a number now and the text afterwards would be the same cell
              // twice, and Add would stop the reading.
              pendingString = true;
              pendingSheet = 0;
              pendingRow = row;
              pendingColumn = column;
              break;
            }
            AddNumber(0, row, column, b.F64(5), Wk1Format(format), 10);
          }
          break;
        case 51:  // a STRING on its own
          break;
        default:
          break;
      }
      continue;
    }
    // WK3 family.
    const std::int32_t row = static_cast<std::int32_t>(b.U16(0));
    const int sheet = static_cast<int>(b.U8(2));
    const std::int32_t column = static_cast<std::int32_t>(b.U8(3));
    switch (r.type) {
      case 9:
        if (b.Has(0, 26)) {
          WorksheetName n;
          n.name = Convert(Bytes{b.data + 2, 16}.Text(0));
          n.range.sheet = static_cast<int>(b.U8(20));  // a sheet number until the end
          n.range.firstRow = static_cast<std::int32_t>(b.U16(18));
          n.range.firstColumn = static_cast<std::int32_t>(b.U8(21));
          n.range.lastRow = static_cast<std::int32_t>(b.U16(22));
          n.range.lastColumn = static_cast<std::int32_t>(b.U8(25));
          // A range holds one sheet, so a name spanning several is left out.
          if (!n.name.empty() && b.U8(20) == b.U8(24)) w_->names.push_back(n);
        }
        break;
      case 19:
        if (b.U8(1) == 0 && b.Has(0, 4)) {
          Runs rr{static_cast<int>(b.U8(0)), static_cast<std::int32_t>(b.U16(2)), {}};
          std::size_t p = 4;
          // A run covers at least one column and a column number is one byte, so 256 runs are
          // enough for a whole row.
          while (b.Has(p, 4) && rr.runs.size() < 256) {
            const unsigned fmt = b.U8(p) & 0x7F;
            unsigned count = 1;
            // A set top bit in the fourth byte means a fifth follows, holding the count less one:
            // format 2 with 0x80 and then 4 covers 5 columns. A run cut off before its fifth byte
            // is dropped and the earlier ones are kept.
            if (b.U8(p + 3) & 0x80) {
              if (!b.Has(p, 5)) break;
              count = b.U8(p + 4) + 1u;
              p += 5;
            } else {
              p += 4;
            }
            rr.runs.emplace_back(fmt, count);
          }
          if (runs_.size() < 1000000) runs_.push_back(std::move(rr));
        } else if (b.U8(1) == 1) {
          defaultFormat_ = b.U8(4) & 0x7F;
        }
        break;
      case 20:
      case 21:
        Add(sheet, row, column, WorksheetCell{});
        break;
      case 22:
        if (b.Has(0, 5)) AddText(sheet, row, column, b.Text(4));
        break;
      case 23: {
        double d = 0;
        const FormatClass fc = Wk3Format(Wk3CellFormat(sheet, row, column));
        // A short body also fails in ExtendedToDouble and leaves a blank.
        if (ExtendedToDouble(b, 4, &d)) AddNumber(sheet, row, column, d, fc, 10);
        else Add(sheet, row, column, WorksheetCell{});
        break;
      }
      case 24: {
        if (!b.Has(0, 6)) break;
        const unsigned code = b.U16(4);
        const FormatClass fc = Wk3Format(Wk3CellFormat(sheet, row, column));
        // An even code is an integer in the upper 15 bits, so the halving is exact: 200 gives 100
        // and 0xFFFE gives -1. A Float format makes it a SmallInt; Date and Decimal keep their
        // class.
        if (!(code & 1)) {
          const double v = static_cast<std::int16_t>(code) / 2;
          if (fc.type == kTagDate || fc.type == kTagDecimal) AddNumber(sheet, row, column, v, fc, fc.type == kTagDate ? 10 : 6);
          else AddNumber(sheet, row, column, v, {kTagSmallInt, 0}, 6);
        } else {
          static const double kFactors[8] = {5000, 500, 0.05, 0.005, 0.0005, 0.00005, 0.0625, 0.015625};
          // Bits 1 to 3 pick the factor and the upper 12 bits are a signed count of it. 0x0195 is
          // 25 with factor 2, so 25 * 0.05 = 1.25; 0xFFF5 gives -0.05.
          const double v = static_cast<double>(static_cast<std::int16_t>(code & 0xFFF0) / 16) * kFactors[(code >> 1) & 7];
          AddNumber(sheet, row, column, v, fc, 10);
        }
        break;
      }
      case 25: {
        std::size_t look = at;
        Record next;
        // As in WK1, a text result is left to the record after it; any other result is read here
        // like a plain number.
        if (Next(&look, &next) && next.type == 26) {
          pendingString = true;
          pendingSheet = sheet;
          pendingRow = row;
          pendingColumn = column;
          break;
        }
        double d = 0;
        const FormatClass fc = Wk3Format(Wk3CellFormat(sheet, row, column));
        if (ExtendedToDouble(b, 4, &d)) AddNumber(sheet, row, column, d, fc, 10);
        else Add(sheet, row, column, WorksheetCell{});
        break;
      }
      default:
        break;
    }
  }
  if (pendingString) Add(pendingSheet, pendingRow, pendingColumn, WorksheetCell{});
  // A WK3 sheet is made by its first cell, so a file without cells still gets one empty sheet.
  if (w_->sheets.empty()) Sheet(0);
  // Names of WK3 files held sheet numbers: they become sheet indexes.
  for (std::size_t i = w_->names.size(); i-- > 0;) {
    // Sheets without cells were not made, so numbers and indexes can differ: with sheets 0 and 2
    // present, number 2 becomes index 1 and a name on sheet 1 is erased. Going backwards keeps an
    // erase from shifting names still to be visited.
    int index = -1;
    for (std::size_t s = 0; s < w_->sheets.size(); ++s)
      if (w_->sheets[s].number == w_->names[i].range.sheet) index = static_cast<int>(s);
    if (index < 0) w_->names.erase(w_->names.begin() + static_cast<long>(i));
    else w_->names[i].range.sheet = index;
  }
  return true;
}

}  // namespace lotus_worksheet
}  // namespace

// The worksheet must not be null; it is cleared first, so nothing of an earlier read remains. On
// false its status tells why.
bool ReadLotusWorksheet(const std::uint8_t *data, std::size_t size, Worksheet *w) {
  using namespace lotus_worksheet;
  *w = Worksheet{};
  if (IsZipOfXmlParts(data, size)) {
    w->status = kWorksheetXmlParts;
    return false;
  }
  Reader reader(Bytes{data, size}, w);
  return reader.Run();
}

}  // namespace cv
