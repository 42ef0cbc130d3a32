// The worksheet readers on their own: Excel workbooks written by LibreOffice read cell by
// cell against what LibreOffice reads back from them (the references of
// scripts/make_worksheets.sh), BIFF5 workbooks and Lotus files built here byte by byte
// (LibreOffice writes neither), the date systems, names and sheets, damaged and oversized
// records, and the column inference of a range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "test_support.h"
#include "foundation/value.h"
#include "tables/formats/worksheet/worksheet.h"

namespace {
namespace worksheet_reader_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/worksheets/";

// ---- Bytes of the files built here -------------------------------------------------------------

struct Out {
  std::string b;
  void U8(unsigned v) { b += static_cast<char>(v & 0xFF); }
  void U16(unsigned v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void F64(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    U32(static_cast<std::uint32_t>(bits));
    U32(static_cast<std::uint32_t>(bits >> 32));
  }
  void Text(const std::string &t) { b += t; }
  // A record: type, then its body (the length is the body's unless given).
  void Record(unsigned type, const std::string &body, int length = -1) {
    U16(type);
    U16(length < 0 ? static_cast<unsigned>(body.size()) : static_cast<unsigned>(length));
    b += body;
  }
};

// A compound document of 512-byte sectors holding one stream under the name (the stream
// is padded to 4096 bytes so that it lives in ordinary sectors).
std::string CompoundFile(const std::string &name, std::string stream) {
  if (stream.size() < 4096) stream.resize(4096, '\0');
  stream.resize((stream.size() + 511) / 512 * 512, '\0');
  const std::uint32_t streamSectors = static_cast<std::uint32_t>(stream.size() / 512);
  // Sector 0: the allocation table; sector 1: the directory; then the stream.
  Out h;
  const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (unsigned char c : sig) h.U8(c);
  h.b.resize(0x18, '\0');
  h.U16(0x3E);
  h.U16(3);
  h.U16(0xFFFE);
  h.U16(9);  // 512-byte sectors
  h.U16(6);
  h.b.resize(0x2C, '\0');
  h.U32(1);           // allocation-table sectors
  h.U32(1);           // first directory sector
  h.U32(0);
  h.U32(4096);        // mini-stream cut-off
  h.U32(0xFFFFFFFE);  // no mini allocation table
  h.U32(0);
  h.U32(0xFFFFFFFE);  // no extra table list
  h.U32(0);
  h.U32(0);           // the allocation table is sector 0
  for (int i = 1; i < 109; ++i) h.U32(0xFFFFFFFF);
  h.b.resize(512, '\0');
  Out fat;
  fat.U32(0xFFFFFFFD);  // sector 0 holds the table
  fat.U32(0xFFFFFFFE);  // the directory is one sector
  for (std::uint32_t i = 0; i < streamSectors; ++i) fat.U32(i + 1 < streamSectors ? 3 + i : 0xFFFFFFFE);
  fat.b.resize(512, '\xFF');
  auto entry = [](Out &d, const std::string &n, unsigned type, std::uint32_t start, std::uint32_t size) {
    const std::size_t at = d.b.size();
    for (char c : n) d.U16(static_cast<unsigned char>(c));
    d.U16(0);
    d.b.resize(at + 64, '\0');
    d.U16(static_cast<unsigned>((n.size() + 1) * 2));
    d.U8(type);
    d.U8(1);
    d.U32(0xFFFFFFFF);
    d.U32(0xFFFFFFFF);
    d.U32(type == 5 ? 1 : 0xFFFFFFFF);
    d.b.resize(at + 116, '\0');
    d.U32(start);
    d.U32(size);
    d.U32(0);
  };
  Out dir;
  entry(dir, "Root Entry", 5, 0xFFFFFFFE, 0);
  entry(dir, name, 2, 2, static_cast<std::uint32_t>(stream.size()));
  dir.b.resize(512, '\0');
  return h.b + fat.b + dir.b + stream;
}

bool ReadExcel(const std::string &bytes, cv::Worksheet *w) {
  return cv::ReadExcelWorkbook(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), w);
}
bool ReadLotus(const std::string &bytes, cv::Worksheet *w) {
  return cv::ReadLotusWorksheet(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), w);
}

// A cell as LibreOffice shows it in its CSV files: numbers in their shortest form, dates
// and times in ISO form, logical values as 1 and 0.
std::string Shown(const cv::Worksheet &w, const cv::WorksheetCell *c) {
  if (!c) return "";
  cv::Value v{};
  if (!cv::WorksheetCellValue(w, *c, &v)) return "<unconverted>";
  char text[2048] = "";
  switch (v.tag) {
    case cv::kTagChar:
      cv::CopyValueString(text, &v, sizeof text);
      break;
    case cv::kTagFloat:
    case cv::kTagInteger:
      std::snprintf(text, sizeof text, "%.15g", v.tag == cv::kTagFloat ? v.u.number : v.u.integer);
      break;
    case cv::kTagLogical:
      std::snprintf(text, sizeof text, "%d", v.u.logical ? 1 : 0);
      break;
    case cv::kTagDate:
      std::snprintf(text, sizeof text, "%04d-%02d-%02d", v.u.date.year, v.u.date.month, v.u.date.day);
      break;
    case cv::kTagTime:
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", v.u.time.hour, v.u.time.minute, v.u.time.second);
      break;
    case cv::kTagDateTime:
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", v.u.dateTime.date.year,
                    v.u.dateTime.date.month, v.u.dateTime.date.day, v.u.dateTime.time.hour,
                    v.u.dateTime.time.minute, v.u.dateTime.time.second);
      break;
    default:
      std::snprintf(text, sizeof text, "<tag %u>", v.tag);
  }
  cv::FreeValue(&v);
  return text;
}

std::vector<std::vector<std::string>> ReadCsv(const std::string &path) {
  std::vector<std::vector<std::string>> rows;
  const std::string text = cvtest::ReadWhole(path);
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
    } else {
      field += c;
    }
    any = true;
  }
  if (any && (!field.empty() || !row.empty())) {
    row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

const cv::WorksheetSheet *SheetNamed(const cv::Worksheet &w, const std::string &name) {
  for (const cv::WorksheetSheet &s : w.sheets)
    if (s.name == name) return &s;
  return nullptr;
}

// ---- Workbooks written by LibreOffice -------------------------------------------------------

TEST(ExcelReader, CellsAsLibreOfficeShowsThem) {
  struct Case {
    const char *workbook;
    const char *sheet;
    const char *reference;
  };
  const Case cases[] = {
      {"cells.xls", "Points", "cells-Points.csv"},
      {"cells.xls", "Rivers", "cells-Rivers.csv"},
      {"cells1904.xls", "Points", "cells1904-Points.csv"},
      {"cells1904.xls", "Rivers", "cells1904-Rivers.csv"},
      {"points.xls", "points", "points-points.csv"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.workbook) + " " + c.sheet);
    cv::Worksheet w;
    ASSERT_TRUE(ReadExcel(cvtest::ReadWhole(kData + c.workbook), &w)) << w.status;
    EXPECT_EQ(w.family, cv::Worksheet::kExcel8);
    const cv::WorksheetSheet *sheet = SheetNamed(w, c.sheet);
    ASSERT_NE(sheet, nullptr);
    const auto rows = ReadCsv(kData + c.reference);
    ASSERT_FALSE(rows.empty());
    int compared = 0;
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t col = 0; col < rows[r].size(); ++col) {
        std::string want = rows[r][col];
        // LibreOffice counts the 1900 system's serials from 1899-12-30 without the
        // 29 February 1900 that Excel counts: for the days before it, what the workbook
        // holds means one day later than LibreOffice shows.
        if (std::string(c.workbook) == "cells.xls") {
          if (want == "1900-01-15") want = "1900-01-16";
          if (want == "1900-01-01 06:00:00") want = "1900-01-02 06:00:00";
        }
        EXPECT_EQ(Shown(w, cv::FindWorksheetCell(*sheet, static_cast<std::int32_t>(r), static_cast<std::int32_t>(col))),
                  want)
            << "row " << r + 1 << " column " << col + 1;
        ++compared;
      }
    EXPECT_GT(compared, 10);
  }
}

TEST(ExcelReader, CellTypesAndNames) {
  cv::Worksheet w;
  ASSERT_TRUE(ReadExcel(cvtest::ReadWhole(kData + "cells.xls"), &w));
  const cv::WorksheetSheet *points = SheetNamed(w, "Points");
  ASSERT_NE(points, nullptr);
  struct Case {
    int row, column;
    unsigned type;
  };
  // Dates, times and date-times by their formats; a five-zero format as its text; a
  // formula's cached number and text; a cell never written is blank.
  const Case cases[] = {
      {1, 4, cv::kTagDate}, {1, 5, cv::kTagTime}, {1, 6, cv::kTagDateTime}, {1, 8, cv::kTagFloat},
      {1, 9, cv::kTagChar}, {1, 10, cv::kTagChar}, {3, 3, cv::kTagNone},     {1, 1, cv::kTagFloat},
      {3, 0, cv::kTagChar},
  };
  for (const Case &c : cases) {
    const cv::WorksheetCell *cell = cv::FindWorksheetCell(*points, c.row, c.column);
    EXPECT_EQ(cell ? unsigned{cell->type} : unsigned{cv::kTagNone}, c.type) << c.row << "," << c.column;
  }
  cv::WorksheetRange range;
  ASSERT_TRUE(cv::ResolveWorksheetRange(w, "capitals", &range));
  EXPECT_EQ(w.sheets[static_cast<std::size_t>(range.sheet)].name, "Points");
  EXPECT_EQ(range.firstRow, 0);
  EXPECT_EQ(range.lastRow, 4);
  EXPECT_EQ(range.firstColumn, 0);
  EXPECT_EQ(range.lastColumn, 2);
  ASSERT_TRUE(cv::ResolveWorksheetRange(w, "Long", &range));
  EXPECT_EQ(w.sheets[static_cast<std::size_t>(range.sheet)].name, "Rivers");
  EXPECT_EQ(range.firstRow, 1);
  EXPECT_EQ(range.lastColumn, 2);
}

TEST(WorksheetRanges, TextsAndWhatTheyName) {
  cv::Worksheet w;
  ASSERT_TRUE(ReadExcel(cvtest::ReadWhole(kData + "cells.xls"), &w));
  struct Case {
    const char *text;
    bool found;
    const char *sheet;
    int firstRow, firstColumn, lastRow, lastColumn;
  };
  const Case cases[] = {
      {"Rivers!A1:C10", true, "Rivers", 0, 0, 9, 2},
      {"rivers!b2:c3", true, "Rivers", 1, 1, 2, 2},
      {"Rivers", true, "Rivers", 0, 1, 3, 2},  // a sheet's name: its used range
      {"A2:B3", true, "Points", 1, 0, 2, 1},
      {"A2..B3", true, "Points", 1, 0, 2, 1},
      {"R1C1:R2C3", true, "Points", 0, 0, 1, 2},
      {"Rivers!A1", false, "", 0, 0, 0, 0},  // one corner alone names nothing after a sheet
      {"Rivers!B2:B2", true, "Rivers", 1, 1, 1, 1},
      {"C4", true, "Points", 3, 2, 3, 2},         // a cell of the first sheet
      {"Second", true, "Points", 2, 0, 2, 0},     // a name of one cell
      {"Nowhere!A1:B2", false, "", 0, 0, 0, 0},
      {"A1-B3", false, "", 0, 0, 0, 0},
      {"", true, "Points", 0, 0, 4, 10},
  };
  for (const Case &c : cases) {
    cv::WorksheetRange r;
    const bool found = cv::ResolveWorksheetRange(w, c.text, &r);
    EXPECT_EQ(found, c.found) << c.text;
    if (!found || !c.found) continue;
    EXPECT_EQ(w.sheets[static_cast<std::size_t>(r.sheet)].name, c.sheet) << c.text;
    EXPECT_EQ(r.firstRow, c.firstRow) << c.text;
    EXPECT_EQ(r.firstColumn, c.firstColumn) << c.text;
    EXPECT_EQ(r.lastRow, c.lastRow) << c.text;
    EXPECT_EQ(r.lastColumn, c.lastColumn) << c.text;
  }
}

TEST(WorksheetRanges, ReferencesAndLetters) {
  struct Case {
    int column;
    const char *letters;
  };
  for (const Case &c : {Case{0, "A"}, Case{25, "Z"}, Case{26, "AA"}, Case{255, "IV"}, Case{701, "ZZ"}})
    EXPECT_EQ(cv::ColumnLetters(c.column), c.letters);
  std::int32_t row = -1, column = -1;
  ASSERT_NE(cv::ParseCellReference("R3C2", &row, &column), nullptr);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 1);
  ASSERT_NE(cv::ParseCellReference("$ab$12", &row, &column), nullptr);
  EXPECT_EQ(row, 11);
  EXPECT_EQ(column, 27);
  EXPECT_EQ(cv::ParseCellReference("A0", &row, &column), nullptr);
  EXPECT_EQ(cv::ParseCellReference("12", &row, &column), nullptr);
  EXPECT_EQ(cv::ParseCellReference("ABCD1", &row, &column), nullptr);
  EXPECT_EQ(cv::ParseCellReference("A99999999999", &row, &column), nullptr);
}

// ---- BIFF5, built here --------------------------------------------------------------------------

// A BIFF5 workbook: one worksheet "Data" after a chart sheet, a 1900 or 1904 date system,
// a date format, a name over a 3-D area, and cells of every kind.
std::string Biff5Workbook(bool system1904, const std::vector<double> &serials) {
  auto bof = [](Out &o, unsigned type) {
    Out b;
    b.U16(0x0500);
    b.U16(type);
    b.U16(0);
    b.U16(0);
    o.Record(0x809, b.b);
  };
  Out g;
  bof(g, 5);
  Out cp;
  cp.U16(1252);
  g.Record(0x42, cp.b);
  Out dm;
  dm.U16(system1904 ? 1 : 0);
  g.Record(0x22, dm.b);
  Out fmt;
  fmt.U16(164);
  fmt.U8(10);
  fmt.Text("yyyy-mm-dd");
  g.Record(0x41E, fmt.b);
  for (unsigned i = 0; i < 3; ++i) {
    Out xf;
    xf.U16(0);
    xf.U16(i == 1 ? 164 : i == 2 ? 18 : 0);  // XF 1 a date, XF 2 a built-in time
    xf.b.resize(16, '\0');
    g.Record(0xE0, xf.b);
  }
  // A chart sheet first: sheet numbers count it, only the worksheet is read.
  const std::size_t chartSheet = g.b.size();
  Out bs0;
  bs0.U32(0);
  bs0.U8(0);
  bs0.U8(2);
  bs0.U8(5);
  bs0.Text("Chart");
  g.Record(0x85, bs0.b);
  const std::size_t boundsheet = g.b.size();
  Out bs;
  bs.U32(0);  // patched below
  bs.U8(0);
  bs.U8(0);
  bs.U8(4);
  bs.Text("Data");
  g.Record(0x85, bs.b);
  // NAME "Block": a 3-D area of sheet index 1 (the second sheet), rows 0-2, columns 0-1.
  Out nm;
  nm.U16(0);
  nm.U8(0);
  nm.U8(5);
  Out f;
  f.U8(0x3B);
  f.U16(0xFFFF);  // an internal reference
  f.b.resize(f.b.size() + 8, '\0');
  f.U16(1);
  f.U16(1);
  f.U16(0);
  f.U16(2);
  f.U8(0);
  f.U8(1);
  nm.U16(static_cast<unsigned>(f.b.size()));
  nm.b.resize(14, '\0');
  nm.Text("Block");
  nm.b += f.b;
  g.Record(0x18, nm.b);
  g.Record(0x0A, "");
  (void)chartSheet;
  const std::uint32_t sheetAt = static_cast<std::uint32_t>(g.b.size());
  for (int i = 0; i < 4; ++i) g.b[boundsheet + 4 + static_cast<std::size_t>(i)] = static_cast<char>((sheetAt >> (8 * i)) & 0xFF);
  Out s;
  bof(s, 0x10);
  Out dim;
  dim.U16(0);
  dim.U16(static_cast<unsigned>(2 + serials.size()));
  dim.U16(0);
  dim.U16(3);
  dim.U16(0);
  s.Record(0x200, dim.b);
  Out label;  // BIFF5 LABEL: a u16 count and 8-bit characters
  label.U16(0);
  label.U16(0);
  label.U16(0);
  label.U16(5);
  label.Text("Caf\xE9s");
  s.Record(0x204, label.b);
  Out rk;  // RK 0x1F: integer 7 divided by 100
  rk.U16(0);
  rk.U16(1);
  rk.U16(0);
  rk.U32(0x1F);
  s.Record(0x27E, rk.b);
  Out formula;  // a formula whose result is a text: the STRING record after it
  formula.U16(0);
  formula.U16(2);
  formula.U16(0);
  formula.U8(0);
  formula.b.resize(formula.b.size() + 5, '\0');
  formula.U16(0xFFFF);
  formula.b.resize(formula.b.size() + 8, '\0');
  s.Record(0x06, formula.b);
  Out str;  // BIFF5 STRING: a u16 count and the characters, no flags byte
  str.U16(6);
  str.Text("result");
  s.Record(0x207, str.b);
  Out boolerr;
  boolerr.U16(1);
  boolerr.U16(0);
  boolerr.U16(0);
  boolerr.U8(1);
  boolerr.U8(0);
  s.Record(0x205, boolerr.b);
  Out t;
  t.U16(1);
  t.U16(1);
  t.U16(2);
  t.F64(0.5);
  s.Record(0x203, t.b);
  for (std::size_t i = 0; i < serials.size(); ++i) {
    Out n;
    n.U16(static_cast<unsigned>(2 + i));
    n.U16(0);
    n.U16(1);
    n.F64(serials[i]);
    s.Record(0x203, n.b);
  }
  s.Record(0x0A, "");
  return CompoundFile("Book", g.b + s.b);
}

TEST(ExcelReader, Biff5LayoutsAndDateSystems) {
  struct Case {
    bool system1904;
    double serial;
    const char *date;
  };
  // The 1900 system counts a 29 February 1900 that never was: serials before 61 are one
  // day later in the true calendar than their count from 1899-12-30.
  const Case cases[] = {
      {false, 1, "1900-01-01"},  {false, 59, "1900-02-28"}, {false, 61, "1900-03-01"},
      {false, 45356, "2024-03-05"}, {false, 0, "1899-12-31"}, {true, 0, "1904-01-01"},
      {true, 1, "1904-01-02"},   {true, 43894, "2024-03-05"},
  };
  for (const Case &c : cases) {
    cv::Worksheet w;
    ASSERT_TRUE(ReadExcel(Biff5Workbook(c.system1904, {c.serial}), &w)) << w.status;
    EXPECT_EQ(w.family, cv::Worksheet::kExcel5);
    ASSERT_EQ(w.sheets.size(), 1u);
    EXPECT_EQ(w.sheets[0].name, "Data");
    EXPECT_EQ(w.sheets[0].number, 2);
    EXPECT_EQ(Shown(w, cv::FindWorksheetCell(w.sheets[0], 2, 0)), c.date) << c.serial << " 1904: " << c.system1904;
  }
  cv::Worksheet w;
  ASSERT_TRUE(ReadExcel(Biff5Workbook(false, {}), &w));
  const cv::WorksheetSheet &s = w.sheets[0];
  EXPECT_EQ(Shown(w, cv::FindWorksheetCell(s, 0, 0)), cv::Utf8ToSystem("Cafés"));
  EXPECT_EQ(Shown(w, cv::FindWorksheetCell(s, 0, 1)), "0.07");
  EXPECT_EQ(Shown(w, cv::FindWorksheetCell(s, 0, 2)), "result");
  EXPECT_EQ(Shown(w, cv::FindWorksheetCell(s, 1, 0)), "1");
  EXPECT_EQ(Shown(w, cv::FindWorksheetCell(s, 1, 1)), "12:00:00");
  cv::WorksheetRange r;
  ASSERT_TRUE(cv::ResolveWorksheetRange(w, "Block", &r));
  EXPECT_EQ(r.sheet, 0);
  EXPECT_EQ(r.lastRow, 2);
  EXPECT_EQ(r.lastColumn, 1);
}

// ---- Damage and bounds ------------------------------------------------------------------------

std::string Biff8Sheet(const std::string &cells, const std::string &globals = "") {
  Out g;
  Out bof;
  bof.U16(0x0600);
  bof.U16(5);
  bof.b.resize(16, '\0');
  g.Record(0x809, bof.b);
  g.b += globals;
  const std::size_t at = g.b.size();
  Out bs;
  bs.U32(0);
  bs.U8(0);
  bs.U8(0);
  bs.U8(1);
  bs.U8(0);
  bs.Text("S");
  g.Record(0x85, bs.b);
  g.Record(0x0A, "");
  const std::uint32_t sheetAt = static_cast<std::uint32_t>(g.b.size());
  for (int i = 0; i < 4; ++i) g.b[at + 4 + static_cast<std::size_t>(i)] = static_cast<char>((sheetAt >> (8 * i)) & 0xFF);
  Out s;
  Out sb;
  sb.U16(0x0600);
  sb.U16(0x10);
  sb.b.resize(16, '\0');
  s.Record(0x809, sb.b);
  s.b += cells;
  s.Record(0x0A, "");
  return CompoundFile("Workbook", g.b + s.b);
}

std::string Biff8Label(unsigned row, unsigned column, const std::string &text, int claimed = -1) {
  Out l;
  l.U16(row);
  l.U16(column);
  l.U16(0);
  l.U16(claimed < 0 ? static_cast<unsigned>(text.size()) : static_cast<unsigned>(claimed));
  l.U8(0);  // 8-bit characters
  l.Text(text);
  Out r;
  r.Record(0x204, l.b);
  return r.b;
}

std::string Biff8Number(unsigned row, unsigned column, double d) {
  Out n;
  n.U16(row);
  n.U16(column);
  n.U16(0);
  n.F64(d);
  Out r;
  r.Record(0x203, n.b);
  return r.b;
}

TEST(ExcelReader, DamagedAndOversizedRecords) {
  // A label of 9,000 characters in one record (past the 8,224 bytes a record should
  // have): read, and cut at the text limit.
  {
    cv::Worksheet w;
    ASSERT_TRUE(ReadExcel(Biff8Sheet(Biff8Label(0, 0, std::string(9000, 'x')) + Biff8Number(0, 1, 3)), &w));
    const cv::WorksheetCell *c = cv::FindWorksheetCell(w.sheets[0], 0, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(w.texts[c->text].size(), cv::kWorksheetTextLimit);
    EXPECT_EQ(c->width, 254);
    EXPECT_EQ(Shown(w, cv::FindWorksheetCell(w.sheets[0], 0, 1)), "3");
  }
  // A label claiming more characters than its record holds reads what is there.
  {
    cv::Worksheet w;
    ASSERT_TRUE(ReadExcel(Biff8Sheet(Biff8Label(0, 0, "abc", 60000)), &w));
    EXPECT_EQ(Shown(w, cv::FindWorksheetCell(w.sheets[0], 0, 0)), "abc");
  }
  // Cells out of order: those before stand, the rest are not read.
  {
    cv::Worksheet w;
    ReadExcel(Biff8Sheet(Biff8Number(2, 0, 1) + Biff8Number(1, 0, 2) + Biff8Number(3, 0, 3)), &w);
    EXPECT_EQ(w.status, cv::kWorksheetOutOfOrder);
    ASSERT_EQ(w.sheets.size(), 1u);
    EXPECT_EQ(Shown(w, cv::FindWorksheetCell(w.sheets[0], 2, 0)), "1");
    EXPECT_EQ(cv::FindWorksheetCell(w.sheets[0], 3, 0), nullptr);
  }
  struct Case {
    const char *what;
    std::string bytes;
    int status;
  };
  Out filepass;
  {
    Out bof;
    bof.U16(0x0600);
    bof.U16(5);
    bof.b.resize(16, '\0');
    filepass.Record(0x809, bof.b);
    filepass.Record(0x2F, std::string(6, '\0'));
  }
  Out wrongBof;
  wrongBof.Record(0x809, std::string("\x00\x07\x05\x00", 4));
  std::string truncated = Biff8Sheet(Biff8Number(0, 0, 1));
  truncated.resize(700);
  const Case cases[] = {
      {"password", CompoundFile("Workbook", filepass.b), cv::kWorksheetProtected},
      {"unknown version", CompoundFile("Workbook", wrongBof.b), cv::kWorksheetUnknownFormat},
      {"no workbook stream", CompoundFile("Other", filepass.b), cv::kWorksheetNotOpened},
      {"cut short", truncated, cv::kWorksheetNotOpened},
      {"empty", "", cv::kWorksheetUnknownFormat},
      {"zip of XML parts", cvtest::ReadWhole(std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/worksheets/points.xlsx"),
       cv::kWorksheetXmlParts},
      {"zip signature alone", std::string("PK\x03\x04", 4), cv::kWorksheetXmlParts},
  };
  for (const Case &c : cases) {
    cv::Worksheet w;
    EXPECT_FALSE(ReadExcel(c.bytes, &w)) << c.what;
    EXPECT_EQ(w.status, c.status) << c.what;
  }
}

TEST(ExcelReader, Biff8StringsAcrossRecordsAndFormulaTexts) {
  // Shared strings: the second one's characters split by a CONTINUE record that switches
  // from 8-bit to 16-bit characters; a formula's text result in BIFF8's own layout (a
  // flags byte after the count).
  Out sst;
  sst.U32(2);
  sst.U32(2);
  sst.U16(3);
  sst.U8(0);
  sst.Text("one");
  sst.U16(4);
  sst.U8(0);
  sst.Text("ab");
  Out cont;
  cont.U8(1);
  cont.U16(0x00E9);
  cont.U16(0x263A);
  Out globals;
  globals.Record(0xFC, sst.b);
  globals.Record(0x3C, cont.b);
  auto labelSst = [](unsigned row, unsigned column, std::uint32_t index) {
    Out l;
    l.U16(row);
    l.U16(column);
    l.U16(0);
    l.U32(index);
    Out r;
    r.Record(0xFD, l.b);
    return r.b;
  };
  Out formula;
  formula.U16(1);
  formula.U16(0);
  formula.U16(0);
  formula.U8(0);
  formula.b.resize(formula.b.size() + 5, '\0');
  formula.U16(0xFFFF);
  formula.b.resize(formula.b.size() + 8, '\0');
  Out str;
  str.U16(3);
  str.U8(1);  // 16-bit characters
  str.U16('x');
  str.U16('y');
  str.U16('z');
  Out cells;
  cells.b = labelSst(0, 0, 0) + labelSst(0, 1, 1) + labelSst(0, 2, 7);
  cells.Record(0x06, formula.b);
  cells.Record(0x207, str.b);
  cv::Worksheet w;
  ASSERT_TRUE(ReadExcel(Biff8Sheet(cells.b, globals.b), &w)) << w.status;
  const cv::WorksheetSheet &s = w.sheets[0];
  EXPECT_EQ(Shown(w, cv::FindWorksheetCell(s, 0, 0)), "one");
  // The smiling face has no place in the system's set: its substitute stands in.
  const std::string second = Shown(w, cv::FindWorksheetCell(s, 0, 1));
  EXPECT_EQ(second.substr(0, 3), cv::Utf8ToSystem("ab\xC3\xA9"));
  EXPECT_EQ(second.size(), 4u);
  EXPECT_EQ(cv::FindWorksheetCell(s, 0, 2), nullptr);  // an index past the strings
  EXPECT_EQ(Shown(w, cv::FindWorksheetCell(s, 1, 0)), "xyz");
}

// ---- Lotus, built here ---------------------------------------------------------------------------

std::string Wk1Cell(unsigned type, unsigned format, unsigned column, unsigned row, const std::string &value) {
  Out b;
  b.U8(format);
  b.U16(column);
  b.U16(row);
  b.Text(value);
  Out r;
  r.Record(type, b.b);
  return r.b;
}

std::string Wk1(unsigned version, const std::string &records) {
  Out o;
  Out v;
  v.U16(version);
  o.Record(0, v.b);
  Out range;
  range.U16(0);
  range.U16(0);
  range.U16(3);
  range.U16(9);
  o.Record(6, range.b);
  Out name;
  name.Text("CITY");
  name.b.resize(16, '\0');
  name.U16(0);
  name.U16(1);
  name.U16(1);
  name.U16(3);
  o.Record(11, name.b);
  o.b += records;
  o.Record(1, "");
  return o.b;
}

std::string I16(int v) {
  Out o;
  o.U16(static_cast<unsigned>(v) & 0xFFFF);
  return o.b;
}
std::string D64(double d) {
  Out o;
  o.F64(d);
  return o.b;
}

TEST(LotusReader, Wk1CellsAndFormats) {
  const double nan = std::nan("");
  std::string cells;
  cells += Wk1Cell(15, 0xFF, 0, 0, "'Name\0");
  cells += Wk1Cell(13, 0xFF, 1, 0, I16(-42));                  // INTEGER
  cells += Wk1Cell(14, 0x82, 2, 0, D64(3.14159));              // fixed, 2 places
  cells += Wk1Cell(13, 0xF4, 3, 0, I16(59));                   // a date format
  cells += Wk1Cell(13, 0xF4, 0, 1, I16(61));
  cells += Wk1Cell(14, 0xFF, 1, 1, D64(nan));                  // ERR reads as blank
  cells += Wk1Cell(16, 0xFF, 2, 1, D64(0) + I16(1) + std::string(1, '\x03'));  // formula with a text result
  cells += Wk1Cell(51, 0xFF, 2, 1, "done\0");
  cells += Wk1Cell(15, 0xFF, 3, 1, "^" + std::string(3000, 'y') + '\0');  // past 2,074 bytes
  for (unsigned version : {0x0404u, 0x0406u}) {
    cv::Worksheet w;
    ASSERT_TRUE(ReadLotus(Wk1(version, cells), &w)) << w.status;
    EXPECT_EQ(w.family, cv::Worksheet::kLotusWk1);
    const cv::WorksheetSheet &s = w.sheets[0];
    EXPECT_EQ(Shown(w, cv::FindWorksheetCell(s, 0, 0)), "Name");
    EXPECT_EQ(Shown(w, cv::FindWorksheetCell(s, 0, 1)), "-42");
    EXPECT_EQ(cv::FindWorksheetCell(s, 0, 1)->type, cv::kTagSmallInt);
    const cv::WorksheetCell *fixed = cv::FindWorksheetCell(s, 0, 2);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->type, cv::kTagDecimal);
    EXPECT_EQ(fixed->decimals, 2);
    EXPECT_EQ(Shown(w, cv::FindWorksheetCell(s, 0, 3)), "1900-02-28");
    EXPECT_EQ(Shown(w, cv::FindWorksheetCell(s, 1, 0)), "1900-03-01");
    EXPECT_EQ(cv::FindWorksheetCell(s, 1, 1), nullptr);
    EXPECT_EQ(Shown(w, cv::FindWorksheetCell(s, 1, 2)), "done");
    const cv::WorksheetCell *longLabel = cv::FindWorksheetCell(s, 1, 3);
    ASSERT_NE(longLabel, nullptr);
    EXPECT_EQ(w.texts[longLabel->text].size(), cv::kWorksheetTextLimit);
    cv::WorksheetRange r;
    ASSERT_TRUE(cv::ResolveWorksheetRange(w, "CITY", &r));
    EXPECT_EQ(r.firstRow, 1);
    EXPECT_EQ(r.lastRow, 3);
    EXPECT_EQ(r.lastColumn, 1);
    ASSERT_TRUE(cv::ResolveWorksheetRange(w, "A1..B3", &r));
    EXPECT_EQ(r.lastRow, 2);
    EXPECT_EQ(r.lastColumn, 1);
    EXPECT_FALSE(cv::ResolveWorksheetRange(w, "A1-B3", &r));
  }
  cv::Worksheet w;
  EXPECT_FALSE(ReadLotus(Wk1(0x0405, cells), &w));
  EXPECT_EQ(w.status, cv::kWorksheetUnknownFormat);
}

std::string Wk3Bof() {
  Out b;
  b.U16(0x1000);
  b.b.resize(26, '\0');
  Out r;
  r.Record(0, b.b);
  return r.b;
}

std::string Wk3Cell(unsigned type, unsigned sheet, unsigned column, unsigned row, const std::string &value) {
  Out b;
  b.U16(row);
  b.U8(sheet);
  b.U8(column);
  b.Text(value);
  Out r;
  r.Record(type, b.b);
  return r.b;
}

// The 10-byte extended form of a number (64-bit mantissa with its top bit, 15-bit exponent).
std::string Extended(double d) {
  Out o;
  if (d == 0) {
    o.b.assign(10, '\0');
    return o.b;
  }
  int e = 0;
  const double m = std::frexp(std::fabs(d), &e);  // [0.5, 1)
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(m, 64));
  o.U32(static_cast<std::uint32_t>(mantissa));
  o.U32(static_cast<std::uint32_t>(mantissa >> 32));
  o.U16(static_cast<unsigned>(e - 1 + 16383) | (d < 0 ? 0x8000u : 0u));
  return o.b;
}

TEST(LotusReader, Wk3CellsSheetsAndBounds) {
  Out widths;  // column widths whose entries claim to run past the record's end
  widths.U8(0);
  widths.b += std::string(3, '\x09');
  std::string records = Wk3Bof();
  Out wr;
  wr.Record(7, widths.b, 40);
  records += wr.b.substr(0, 4) + widths.b;  // a short record body under a long length
  std::string cells;
  cells += Wk3Cell(22, 0, 0, 0, "'Town\0");
  cells += Wk3Cell(23, 0, 1, 0, Extended(-2.5));
  cells += Wk3Cell(24, 0, 2, 0, I16(0x0004));  // integer 2
  cells += Wk3Cell(24, 0, 3, 0, I16(0x0005));  // index 2, value 0
  cells += Wk3Cell(22, 1, 0, 0, "'Second\0");
  std::string file = Wk3Bof() + cells;
  Out end;
  end.Record(1, "");
  file += end.b;
  cv::Worksheet w;
  ASSERT_TRUE(ReadLotus(file, &w)) << w.status;
  EXPECT_EQ(w.family, cv::Worksheet::kLotusWk3);
  ASSERT_EQ(w.sheets.size(), 2u);
  EXPECT_EQ(Shown(w, cv::FindWorksheetCell(w.sheets[0], 0, 0)), "Town");
  EXPECT_EQ(Shown(w, cv::FindWorksheetCell(w.sheets[0], 0, 1)), "-2.5");
  EXPECT_EQ(Shown(w, cv::FindWorksheetCell(w.sheets[0], 0, 2)), "2");
  EXPECT_EQ(Shown(w, cv::FindWorksheetCell(w.sheets[0], 0, 3)), "0");
  EXPECT_EQ(Shown(w, cv::FindWorksheetCell(w.sheets[1], 0, 0)), "Second");
  cv::WorksheetRange r;
  ASSERT_TRUE(cv::ResolveWorksheetRange(w, "B:A1..B:A1", &r));
  EXPECT_EQ(r.sheet, 1);
  EXPECT_FALSE(cv::ResolveWorksheetRange(w, "A:A1..B:B3", &r));  // over two sheets
  // The width record whose entries run past its end, and a file cut inside a record.
  std::string damaged = records + cells;
  EXPECT_TRUE(ReadLotus(damaged, &w));
  std::string cut = Wk3Bof() + cells.substr(0, cells.size() - 3);
  EXPECT_TRUE(ReadLotus(cut, &w));
  // Protected: the record after the start is a password record.
  Out pw;
  pw.Record(2, std::string(8, '\0'));
  EXPECT_FALSE(ReadLotus(Wk3Bof() + pw.b + cells, &w));
  EXPECT_EQ(w.status, cv::kWorksheetProtected);
}

// ---- Column inference ----------------------------------------------------------------------------

TEST(WorksheetColumns, TypesMergedOverTheRange) {
  struct Case {
    std::vector<unsigned> cells;  // types of the column's cells, top to bottom
    unsigned type;
  };
  const Case cases[] = {
      {{cv::kTagDate, cv::kTagTime}, cv::kTagDateTime},
      {{cv::kTagTime, cv::kTagDate}, cv::kTagDateTime},
      {{cv::kTagDate, cv::kTagFloat}, cv::kTagFloat},  // a date then a number
      {{cv::kTagFloat, cv::kTagDate}, cv::kTagChar},   // a number then a date
      {{cv::kTagSmallInt, cv::kTagInteger}, cv::kTagInteger},
      {{cv::kTagInteger, cv::kTagFloat}, cv::kTagFloat},
      {{cv::kTagChar, cv::kTagFloat}, cv::kTagChar},
      {{cv::kTagLogical, cv::kTagLogical}, cv::kTagLogical},
      {{cv::kTagLogical, cv::kTagChar}, cv::kTagChar},
      {{cv::kTagDate, cv::kTagInteger}, cv::kTagChar},
      {{}, cv::kTagChar},
  };
  for (const Case &c : cases) {
    cv::Worksheet w;
    w.sheets.resize(1);
    w.texts.push_back("t");
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      cv::WorksheetCell cell;
      cell.row = static_cast<std::int32_t>(i + 1);
      cell.column = 0;
      cell.type = static_cast<std::uint8_t>(c.cells[i]);
      cell.width = 5;
      w.sheets[0].cells.push_back(cell);
    }
    cv::WorksheetRange r;
    r.firstRow = 1;
    r.lastRow = 5;
    r.firstColumn = 0;
    r.lastColumn = 0;
    std::vector<cv::WorksheetColumn> columns;
    ASSERT_TRUE(cv::BuildWorksheetColumns(w, r, false, &columns));
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].type, c.type) << "case " << (&c - cases);
    EXPECT_EQ(columns[0].name, "A");
  }
  // 250 columns are a range; 251 are not.
  cv::Worksheet w;
  w.sheets.resize(1);
  cv::WorksheetRange r;
  r.lastRow = 0;
  r.lastColumn = 249;
  std::vector<cv::WorksheetColumn> columns;
  EXPECT_TRUE(cv::BuildWorksheetColumns(w, r, false, &columns));
  r.lastColumn = 250;
  EXPECT_FALSE(cv::BuildWorksheetColumns(w, r, false, &columns));
  w.r1c1 = true;
  r.lastColumn = 1;
  ASSERT_TRUE(cv::BuildWorksheetColumns(w, r, false, &columns));
  EXPECT_EQ(columns[0].name, "C0");
  EXPECT_EQ(columns[1].name, "C1");
}

}  // namespace worksheet_reader_test
}  // namespace
