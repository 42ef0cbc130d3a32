// Worksheets as tables: Register Table of Excel workbooks written by LibreOffice (ranges
// by reference, by name and by sheet, with titles), Open, Fetch, Select and a map of
// points made from the X and Y columns of a copy; Lotus files registered and opened; the
// range messages; rows that are never edited; and a cell whose value does not fit its
// column reading as empty instead of keeping the previous row's value.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "foundation/message_ids.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "test_support.h"
#include "foundation/value.h"
#include "tables/formats/worksheet/worksheet_source.h"
#include "statement_support.h"

namespace {
namespace worksheet_tables_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/worksheets/";

class WorksheetTables : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = cvtest::FreshFolder("worksheets");
    for (const char *name : {"cells.xls", "cells1904.xls", "points.xls"})
      cvtest::WriteWhole(folder + "/" + name, cvtest::ReadWhole(kData + name));
  }
  void TearDown() override { cvtest::CloseEverything(); }
  int Register(const std::string &file, const std::string &type, const std::string &tab) {
    return cvtest::RunText("Register Table \"" + folder + "/" + file + "\" Type " + type + " Into \"" + folder +
                           "/" + tab + "\"");
  }
  int Open(const std::string &tab, const std::string &alias) {
    return cvtest::RunText("Open Table \"" + folder + "/" + tab + "\" As " + alias);
  }
  std::string folder;
};

TEST_F(WorksheetTables, EveryCellTypeThroughRegisterOpenAndSelect) {
  for (const char *book : {"cells.xls", "cells1904.xls"}) {
    SCOPED_TRACE(book);
    ASSERT_EQ(Register(book, "XLS Titles Range \"Points!A1:K5\"", "pts.tab"), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(Open("pts.tab", "pts"), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::EvalValue("TableInfo(pts, 8)"), "4");
    EXPECT_EQ(cvtest::EvalValue("NumCols(pts)"), "11");
    // Types from the cells: text, numbers, dates, times, date-times, formulas' results.
    struct Column {
      const char *name;
      const char *type;
    };
    const Column columns[] = {
        {"Name", "1"}, {"X", "8"}, {"Count", "8"}, {"Founded", "5"}, {"Opens", "37"},
        {"Seen", "38"}, {"Twice", "8"}, {"Label", "1"}, {"Zip", "1"},
    };
    for (const Column &c : columns)
      EXPECT_EQ(cvtest::EvalValue(std::string("ColumnInfo(pts, \"") + c.name + "\", 3)"), c.type) << c.name;
    struct Row {
      int rec;
      const char *name, *founded, *opens, *count, *label, *zip;
    };
    // LibreOffice wrote 15 January 1900 as the serial Excel reads as the 16th (it does
    // not count Excel's 29 February 1900); in the 1904 system there is no such day.
    const bool system1900 = std::string(book) == "cells.xls";
    // An empty cell is empty in its row.
    const Row rows[] = {
        {1, "Paris", system1900 ? "19000116" : "19000115", "8:30:0", "2148000", "Paris (FR)", "00501"},
        {2, "Berlin", "19000228", "12:0:0", "3645000", "Berlin (DE)", "12345"},
        {3, "Rome", "19000301", "", "0", "", ""},
        {4, "Madrid", "20000229", "23:59:59", "3223000", "Madrid (ES)", "00007"},
    };
    for (const Row &r : rows) {
      ASSERT_EQ(cvtest::RunText("Fetch Rec " + std::to_string(r.rec) + " From pts"), 1) << cvtest::FirstErrorText();
      EXPECT_EQ(cvtest::EvalValue("pts.Name"), r.name);
      EXPECT_EQ(cvtest::EvalValue("Year(pts.Founded) * 10000 + Month(pts.Founded) * 100 + Day(pts.Founded)"), r.founded);
      if (*r.opens)
        EXPECT_EQ(cvtest::EvalValue("Str$(Hour(pts.Opens)) + \":\" + Str$(Minute(pts.Opens)) + \":\" + Str$(Second(pts.Opens))"),
                  r.opens) << r.name;
      else
        EXPECT_EQ(cvtest::EvalValue("pts.Opens"), "") << r.name;
      EXPECT_EQ(cvtest::EvalValue("pts.Count"), r.count) << r.name;
      EXPECT_EQ(cvtest::EvalValue("pts.Label"), r.label);
      EXPECT_EQ(cvtest::EvalValue("pts.Zip"), r.zip);
    }
    ASSERT_EQ(cvtest::RunText("Select * From pts Where X > 10 Order By Name Into east"), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::EvalValue("TableInfo(east, 8)"), "2");
    ASSERT_EQ(cvtest::RunText("Fetch First From east"), 1);
    EXPECT_EQ(cvtest::EvalValue("east.Name"), "Berlin");
    // The rows are the file's: they are never edited.
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText("Insert Into pts (Name) Values (\"Oslo\")"), 0);
    EXPECT_TRUE(cv::GetLastErrorCode() != 0);
    cvtest::CloseEverything();
  }
}

TEST_F(WorksheetTables, RangesByNameAndSheetAndTheirMessages) {
  ASSERT_EQ(Register("cells.xls", "XLS Range \"Capitals\"", "cap.tab"), 1) << cvtest::FirstErrorText();
  // One file is one open table: the second range reads a copy.
  cvtest::WriteWhole(folder + "/rivers.xls", cvtest::ReadWhole(kData + "cells.xls"));
  ASSERT_EQ(Register("rivers.xls", "XLS Titles Range \"Rivers\"", "riv.tab"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(Open("cap.tab", "cap"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("TableInfo(cap, 8)"), "5");  // no titles: the first row is a row
  EXPECT_EQ(cvtest::EvalValue("ColumnInfo(cap, \"COL1\", 1)"), "A");
  ASSERT_EQ(cvtest::RunText("Fetch Rec 1 From cap"), 1);
  EXPECT_EQ(cvtest::EvalValue("cap.A"), "Name");
  ASSERT_EQ(Open("riv.tab", "riv"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("TableInfo(riv, 8)"), "3");
  EXPECT_EQ(cvtest::EvalValue("ColumnInfo(riv, \"Length\", 3)"), "1");  // numbers and a text: Char
  ASSERT_EQ(cvtest::RunText("Fetch Rec 3 From riv"), 1);
  EXPECT_EQ(cvtest::EvalValue("riv.River + \"/\" + riv.Length"), "Tiber/405 km");
  ASSERT_EQ(cvtest::RunText("Fetch Rec 1 From riv"), 1);
  EXPECT_EQ(cvtest::EvalValue("riv.Length"), "777");
  cvtest::CloseEverything();
  struct Case {
    const char *range;
    unsigned message;
  };
  const Case cases[] = {
      {"Nowhere", cv::kMsgWorksheetRangeNotFound},
      {"Rivers!A1", cv::kMsgWorksheetRangeNotFound},
      {"Missing!A1:B2", cv::kMsgWorksheetRangeNotFound},
      {"A1:IR3", cv::kMsgWorksheetRangeTooWide},
      {"C1:A5", cv::kMsgWorksheetRangeInvalid},
  };
  for (const Case &c : cases) {
    cv::ClearErrors();
    EXPECT_EQ(Register("cells.xls", std::string("XLS Range \"") + c.range + "\"", "bad.tab"), 0) << c.range;
    EXPECT_TRUE(cv::HasError(c.message)) << c.range << ": " << cvtest::FirstErrorText();
    struct stat st {};
    EXPECT_NE(stat((folder + "/bad.tab").c_str(), &st), 0) << "no definition is left";
  }
  // 250 columns are a range.
  cv::ClearErrors();
  EXPECT_EQ(Register("cells.xls", "XLS Range \"A1:IP3\"", "wide.tab"), 1) << cvtest::FirstErrorText();
}

// A range of one cell, or of one row with titles, is a table: of one row, or of titled
// columns and no rows (such ranges were refused as empty).
TEST_F(WorksheetTables, OneCellAndTitleOnlyRanges) {
  const struct {
    const char *type;
    const char *rows, *firstColumn, *value;  // value: of the first column in row 1
  } cases[] = {
      {"XLS Range \"Points!A1:A1\"", "1", "A", "Name"},
      {"XLS Titles Range \"Points!A1:A1\"", "0", "Name", ""},
      {"XLS Range \"Second\"", "1", "A", "Berlin"},  // a name of one cell
      {"XLS Titles Range \"Second\"", "0", "Berlin", ""},
      {"XLS Range \"B3\"", "1", "B", "13.405"},
      {"XLS Titles Range \"Points!B1:D1\"", "0", "X", ""},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    const std::string tab = "one" + std::to_string(n++) + ".tab";
    cv::ClearErrors();
    ASSERT_EQ(Register("cells.xls", c.type, tab), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(Open(tab, "one"), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::EvalValue("TableInfo(one, 8)"), c.rows);
    EXPECT_EQ(cvtest::EvalValue("ColumnInfo(one, \"COL1\", 1)"), c.firstColumn);
    if (*c.value) {
      ASSERT_EQ(cvtest::RunText("Fetch First From one"), 1) << cvtest::FirstErrorText();
      EXPECT_EQ(cvtest::EvalValue(std::string("one.") + c.firstColumn), c.value);
    } else {
      ASSERT_EQ(cvtest::RunText("Select * From one Into none NoSelect"), 1) << cvtest::FirstErrorText();
      EXPECT_EQ(cvtest::EvalValue("TableInfo(none, 8)"), "0");
      cvtest::RunText("Close Table none");
    }
    ASSERT_EQ(cvtest::RunText("Close Table one"), 1);
  }
}

TEST_F(WorksheetTables, ACellThatDoesNotFitItsColumnIsEmpty) {
  // Registered over two dates, the definition is then widened over a third row whose
  // cell is a text: that row's date is empty, not the date of the row before.
  ASSERT_EQ(Register("cells.xls", "XLS Titles Range \"Mixed!A1:A3\"", "due.tab"), 1) << cvtest::FirstErrorText();
  std::string tab = cvtest::ReadWhole(folder + "/due.tab");
  const std::size_t at = tab.find("\"Mixed!A1:A3\"");
  ASSERT_NE(at, std::string::npos) << tab;
  tab.replace(at, 13, "\"Mixed!A1:A5\"");
  cvtest::WriteWhole(folder + "/due.tab", tab);
  ASSERT_EQ(Open("due.tab", "due"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("ColumnInfo(due, \"Due\", 3)"), "5");
  EXPECT_EQ(cvtest::EvalValue("TableInfo(due, 8)"), "4");
  const char *months[] = {"1", "2", "0", "4"};
  for (int rec = 1; rec <= 4; ++rec) {
    cv::ClearErrors();
    ASSERT_EQ(cvtest::RunText("Fetch Rec " + std::to_string(rec) + " From due"), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::EvalValue("Month(due.Due)"), months[rec - 1]) << rec;
    EXPECT_EQ(cv::GetLastErrorCode(), 0) << cvtest::FirstErrorText();
  }
  // A definition whose range no longer has its columns is refused.
  cvtest::CloseEverything();
  tab.replace(tab.find("\"Mixed!A1:A5\""), 13, "\"Mixed!A1:B5\"");
  cvtest::WriteWhole(folder + "/due.tab", tab);
  EXPECT_EQ(Open("due.tab", "due"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgWorksheetColumnsDiffer)) << cvtest::FirstErrorText();
}

TEST_F(WorksheetTables, PointsMappedFromTheXAndYColumns) {
  ASSERT_EQ(Register("points.xls", "XLS Titles", "points.tab"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(Open("points.tab", "sheetpts"), 1) << cvtest::FirstErrorText();
  // A BIFF8 workbook's table carries the later version.
  EXPECT_NE(cvtest::ReadWhole(folder + "/points.tab").find("!version 450"), std::string::npos);
  ASSERT_EQ(cvtest::RunText("Commit Table sheetpts As \"" + folder + "/mapped.tab\""), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(Open("mapped.tab", "mapped"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Create Map For mapped CoordSys Earth Projection 1, 104"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Update mapped Set Obj = CreatePoint(X, Y)"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Commit Table mapped"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Fetch Rec 2 From mapped"), 1);
  EXPECT_EQ(cvtest::EvalValue("mapped.Name"), "Berlin");
  EXPECT_EQ(cvtest::EvalValue("Round(CentroidX(mapped.Obj), 0.001)"), "13.405");
  EXPECT_EQ(cvtest::EvalValue("Round(CentroidY(mapped.Obj), 0.001)"), "52.52");
  ASSERT_EQ(cvtest::RunText("Select Name From mapped Where CentroidX(Obj) < 0 Into west"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Fetch First From west"), 1);
  EXPECT_EQ(cvtest::EvalValue("west.Name"), "Madrid");
}

// A WK1 file (LibreOffice writes none): titles, a label column, numbers in a fixed
// format, integers in a date format and a formula whose result is a text.
std::string Wk1Cities() {
  std::string out;
  auto u16 = [&](unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  auto record = [&](unsigned type, const std::string &body) {
    u16(type);
    u16(static_cast<unsigned>(body.size()));
    out += body;
  };
  auto cell = [&](unsigned type, unsigned format, unsigned column, unsigned row, const std::string &value) {
    std::string b;
    b += static_cast<char>(format);
    b += static_cast<char>(column & 0xFF);
    b += static_cast<char>(column >> 8);
    b += static_cast<char>(row & 0xFF);
    b += static_cast<char>(row >> 8);
    record(type, b + value);
  };
  auto number = [](double d) {
    std::string b(8, '\0');
    std::memcpy(b.data(), &d, 8);  // IEEE little-endian on every machine these tests run on
    return b;
  };
  auto i16 = [](int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; };
  record(0, i16(0x406));
  const char *titles[] = {"'Name", "'X", "'Y", "'Founded"};
  for (unsigned c = 0; c < 4; ++c) cell(15, 0xFF, c, 0, std::string(titles[c]) + '\0');
  const struct {
    const char *name;
    double x, y;
    int founded;
  } rows[] = {{"'Paris", 2.35, 48.85, 59}, {"'Berlin", 13.4, 52.52, 61}, {"", 12.5, 41.9, 36526}};
  for (unsigned r = 0; r < 3; ++r) {
    if (rows[r].name[0]) {
      cell(15, 0xFF, 0, r + 1, std::string(rows[r].name) + '\0');
    } else {
      cell(16, 0xFF, 0, r + 1, number(0) + i16(1) + "\x03");
      cell(51, 0xFF, 0, r + 1, std::string("Rome") + '\0');
    }
    cell(14, 0x82, 1, r + 1, number(rows[r].x));
    cell(14, 0xFF, 2, r + 1, number(rows[r].y));
    // An INTEGER cell holds 16 bits; a later day is a NUMBER in the date format.
    if (rows[r].founded > 32767) cell(14, 0xF4, 3, r + 1, number(rows[r].founded));
    else cell(13, 0xF4, 3, r + 1, i16(rows[r].founded));
  }
  record(1, "");
  return out;
}

TEST_F(WorksheetTables, LotusFilesRegisteredAndOpened) {
  cvtest::WriteWhole(folder + "/cities.wk1", Wk1Cities());
  ASSERT_EQ(Register("cities.wk1", "WKS Titles", "cities.tab"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(Open("cities.tab", "cities"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("TableInfo(cities, 8)"), "3");
  EXPECT_EQ(cvtest::EvalValue("ColumnInfo(cities, \"X\", 3)"), "2");  // Decimal, from the fixed format
  EXPECT_EQ(cvtest::EvalValue("ColumnInfo(cities, \"X\", 5)"), "2");
  EXPECT_EQ(cvtest::EvalValue("ColumnInfo(cities, \"Founded\", 3)"), "5");
  const char *want[][3] = {{"Paris", "2.35", "19000228"}, {"Berlin", "13.4", "19000301"}, {"Rome", "12.5", "20000101"}};
  for (int r = 0; r < 3; ++r) {
    ASSERT_EQ(cvtest::RunText("Fetch Rec " + std::to_string(r + 1) + " From cities"), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::EvalValue("cities.Name"), want[r][0]);
    EXPECT_EQ(cvtest::EvalValue("cities.X"), want[r][1]);
    EXPECT_EQ(cvtest::EvalValue("Year(cities.Founded) * 10000 + Month(cities.Founded) * 100 + Day(cities.Founded)"), want[r][2]);
  }
  ASSERT_EQ(cvtest::RunText("Select * From cities Where Y > 45 Into north"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("TableInfo(north, 8)"), "2");
  // A file that is no worksheet is refused with the reader's message and leaves nothing.
  cvtest::CloseEverything();
  cvtest::WriteWhole(folder + "/junk.wk1", "not a worksheet");
  EXPECT_EQ(Register("junk.wk1", "WKS", "junk.tab"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgWorksheetUnreadable)) << cvtest::FirstErrorText();
  struct stat st {};
  EXPECT_NE(stat((folder + "/junk.tab").c_str(), &st), 0);
}

// An Excel 2007 or later workbook (a zip of XML parts, here as ogr2ogr writes it) is not
// read: registering or opening it says so and what to do instead, under either type
// word, and writes no definition.
TEST_F(WorksheetTables, ZipsOfXmlPartsAreRefusedWithWhatToDo) {
  cvtest::WriteWhole(folder + "/points.xlsx", cvtest::ReadWhole(kData + "points.xlsx"));
  for (const char *type : {"XLS Titles", "WKS"}) {
    cv::ClearErrors();
    EXPECT_EQ(Register("points.xlsx", type, "points.tab"), 0) << type;
    EXPECT_TRUE(cv::HasError(cv::kMsgWorksheetXmlParts)) << type << ": " << cvtest::FirstErrorText();
    EXPECT_NE(cvtest::FirstErrorText().find("points.xlsx"), std::string::npos) << cvtest::FirstErrorText();
    struct stat st {};
    EXPECT_NE(stat((folder + "/points.tab").c_str(), &st), 0) << type;
  }
  EXPECT_EQ(cvtest::ReadWhole(folder + "/points.xlsx"), cvtest::ReadWhole(kData + "points.xlsx"));
}

}  // namespace worksheet_tables_test
}  // namespace
