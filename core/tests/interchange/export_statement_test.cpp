// The Export statement through the interpreter: fixture tables written as interchange
// pairs read the same as the independent reader read the files this writer made
// (data/exported_*.csv, made by scripts/make_interchange_reference.py with ogrinfo);
// the written data file of the places is the fixture's own; delimited text with its
// options; the clauses and targets that are refused; the CoordSys line with the table's
// bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "interchange/interchange_file.h"
#include "foundation/message_ids.h"
#include "interchange_support.h"
#include "language/interpreter/interpreter.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "test_support.h"

namespace {

struct ReferenceRow {
  std::string kind;
  std::vector<ictest::Ring> rings;
  std::vector<std::string> attributes;
};

std::vector<ReferenceRow> LoadReference(const std::string &name) {
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/exported_" + name + ".csv");
  std::vector<ReferenceRow> rows;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    auto fields = cvtest::SplitCsvLine(line);
    ReferenceRow r;
    r.kind = fields[0].substr(0, fields[0].find(' '));
    // The WKT's innermost lists are the rings.
    const std::string &wkt = fields[0];
    std::size_t pos = 0;
    while ((pos = wkt.find('(', pos)) != std::string::npos) {
      const std::size_t close = wkt.find(')', pos);
      const std::size_t next = wkt.find('(', pos + 1);
      if (next != std::string::npos && next < close) {
        pos = next;
        continue;
      }
      ictest::Ring ring;
      std::string body = wkt.substr(pos + 1, close - pos - 1);
      std::size_t at = 0;
      while (at < body.size()) {
        std::size_t comma = body.find(',', at);
        if (comma == std::string::npos) comma = body.size();
        cv::DblPoint p{};
        std::sscanf(body.substr(at, comma - at).c_str(), "%lf %lf", &p.x, &p.y);
        ring.push_back(p);
        at = comma + 1;
      }
      r.rings.push_back(ring);
      pos = close + 1;
    }
    r.attributes.assign(fields.begin() + 1, fields.end());
    rows.push_back(r);
  }
  return rows;
}

class ExportStatement : public ::testing::Test {
 protected:
  void SetUp() override { folder = ictest::FreshFolder("export"); }
  void TearDown() override { ictest::CloseEverything(); }
  std::string folder;
};

TEST_F(ExportStatement, InterchangePairsReadAsTheIndependentReaderReadThem) {
  for (const char *name : {"places", "shapes"}) {
    const std::string table = std::string(name == std::string("places") ? "world/" : "shapes/") + name + ".tab";
    ASSERT_EQ(ictest::RunText("Open Table \"" + cvtest::FixturePath(table) + "\" As t"), 1)
        << ictest::FirstErrorText();
    const std::string out = folder + "/" + name + ".cvf";
    ASSERT_EQ(ictest::RunText("Export t Into \"" + out + "\""), 1) << ictest::FirstErrorText();
    ASSERT_EQ(ictest::RunText("Close Table t"), 1);
    cv::InterchangeFile f;
    ASSERT_EQ(cv::ReadInterchangeFile(out.c_str(), &f), 1) << ictest::FirstErrorText();
    const auto reference = LoadReference(name);
    ASSERT_EQ(f.rows.size(), reference.size()) << name;
    for (std::size_t r = 0; r < reference.size(); ++r) {
      EXPECT_EQ(f.rows[r][0], reference[r].attributes[0]) << name << " row " << r + 1;
      if (f.columns[1].type == 1 &&
          std::all_of(reference[r].attributes[1].begin(), reference[r].attributes[1].end(),
                      [](unsigned char ch) { return ch < 128; })) {
        EXPECT_EQ(f.rows[r][1], reference[r].attributes[1]) << name << " row " << r + 1;
      }
      const cv::ObjectRecord *o = f.objects[r] ? cv::LockObject(f.objects[r]) : nullptr;
      if (reference[r].kind.empty()) {
        EXPECT_EQ(o, nullptr) << name << " row " << r + 1;
        continue;
      }
      ASSERT_NE(o, nullptr) << name << " row " << r + 1;
      if (o->type == cv::kObjText) continue;  // the other reader gives its anchor only
      std::vector<ictest::Ring> rings;
      auto convert = [&](const cv::IntPoint *pts, int n) {
        ictest::Ring ring(static_cast<std::size_t>(n));
        cv::IntPointsToCoords(pts, ring.data(), &f.cs, n);
        rings.push_back(ring);
      };
      if (o->type == cv::kObjPoint) {
        cv::IntPoint p{o->u.point.x, o->u.point.y};
        convert(&p, 1);
      } else if (o->type == cv::kObjPolyline || o->type == cv::kObjRegion) {
        const auto *sec = static_cast<const cv::ObjectSection *>(o->nodeBlock);
        for (int i = 0; i < o->u.poly.sectionCount; ++i)
          convert(cv::SectionNodes(o->nodeBlock, &sec[i]), sec[i].nodeCount);
      } else {
        continue;
      }
      EXPECT_TRUE(ictest::SameRings(rings, reference[r].rings, 2e-6)) << name << " row " << r + 1;
    }
    cv::FreeInterchangeFile(&f);
  }
}

TEST_F(ExportStatement, ThePlacesDataFileIsTheFixturesOwn) {
  ASSERT_EQ(ictest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\""), 1);
  ASSERT_EQ(ictest::RunText("Export places Into \"" + folder + "/p.cvf\" Type \"CVF\""), 1)
      << ictest::FirstErrorText();
  EXPECT_EQ(ictest::ReadWhole(folder + "/p.cvd"),
            ictest::ReadWhole(cvtest::FixturePath("interchange/places.cvd")));
  // Delimited text with its options.
  ASSERT_EQ(ictest::RunText("Export places Into \"" + folder + "/p.txt\" Type \"ASCII\" Delimiter \";\" Titles"), 1)
      << ictest::FirstErrorText();
  std::ifstream txt(folder + "/p.txt");
  std::string first, second;
  std::getline(txt, first);
  std::getline(txt, second);
  EXPECT_EQ(first, "\"code\";\"name\";\"pop\";\"noon\"");
  EXPECT_EQ(second, "242;\"Fiji\";2723413.87;020214000");
  ASSERT_EQ(ictest::RunText("Export places Into \"" + folder + "/p.csv\" Delimiter 9"), 1)
      << ictest::FirstErrorText();
  std::ifstream csv(folder + "/p.csv");
  std::getline(csv, first);
  EXPECT_EQ(first, "242,\"Fiji\",2723413.87,020214000");  // CSV keeps its comma
}

// The CSV type named starts from the comma and takes the Delimiter clause's character; a
// file named .csv without a Type keeps the comma whatever the clause says.
TEST_F(ExportStatement, TheCsvTypeNameTakesTheDelimiterGiven) {
  ASSERT_EQ(ictest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\""), 1);
  struct Case {
    const char *file, *clauses, *first;
  } cases[] = {
      {"a.csv", "Type \"CSV\" Delimiter \";\"", "242;\"Fiji\";2723413.87;020214000"},
      {"b.txt", "Type \"CSV\" Delimiter 124", "242|\"Fiji\"|2723413.87|020214000"},
      {"c.txt", "Type \"CSV\"", "242,\"Fiji\",2723413.87,020214000"},
      {"d.csv", "Delimiter \";\"", "242,\"Fiji\",2723413.87,020214000"},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(ictest::RunText("Export places Into \"" + folder + "/" + c.file + "\" " + c.clauses), 1)
        << c.file << ": " << ictest::FirstErrorText();
    std::ifstream in(folder + "/" + c.file);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, c.first) << c.file << " " << c.clauses;
  }
  cv::ClearErrors();
  EXPECT_EQ(ictest::RunText("Export places Into \"" + folder + "/e.csv\" Type \"CSV\" Version 12"), 0);
  EXPECT_NE(ictest::FirstErrorText().find("exporting to CSV"), std::string::npos) << ictest::FirstErrorText();
}

// Rows deleted from a table are not exported (and do not stop the export), in every text
// format: only the rows the user sees are written.
TEST_F(ExportStatement, DeletedRowsAreLeftOut) {
  const std::string tab = folder + "/gone.tab";
  for (const std::string &text :
       {"Create Table gone (a Integer, b Char(10)) File \"" + tab + "\"", std::string("Insert Into gone Values (1, \"one\")"),
        std::string("Insert Into gone Values (2, \"two\")"), std::string("Insert Into gone Values (3, \"three\")"),
        std::string("Commit Table gone"), std::string("Delete From gone Where RowID = 1"),
        std::string("Delete From gone Where RowID = 3"), std::string("Commit Table gone")})
    ASSERT_EQ(ictest::RunText(text), 1) << text << ": " << ictest::FirstErrorText();
  struct Case {
    const char *file, *clauses, *expected;
  } cases[] = {{"gone.csv", "Type \"CSV\" Titles", "\"a\",\"b\"\n2,\"two\"\n"},
               {"gone.txt", "Type \"ASCII\" Delimiter \";\"", "2;\"two\"\n"}};
  for (const Case &c : cases) {
    const std::string out = folder + "/" + c.file;
    ASSERT_EQ(ictest::RunText("Export gone Into \"" + out + "\" " + c.clauses), 1) << c.file << ": " << ictest::FirstErrorText();
    std::string written = ictest::ReadWhole(out);
    written.erase(std::remove(written.begin(), written.end(), '\r'), written.end());
    EXPECT_EQ(written, c.expected) << c.file;
  }
  ASSERT_EQ(ictest::RunText("Export gone Into \"" + folder + "/gone.cvf\" Type \"CVF\""), 1) << ictest::FirstErrorText();
  std::string cvd = ictest::ReadWhole(folder + "/gone.cvd");
  cvd.erase(std::remove(cvd.begin(), cvd.end(), '\r'), cvd.end());
  EXPECT_EQ(cvd, "2,\"two\"\n");
  ASSERT_EQ(ictest::RunText("Close Table gone"), 1);
}

// Texts holding line breaks (LF, CR LF), quotes and the delimiters, exported as delimited
// text: GDAL's CSV reader read the files the same statements wrote as the texts they are
// (data/delimited_export/NAME.tsv, scripts/make_delimited_export_reference.sh; it reads a
// CR LF inside quotes as LF), and so does our own reader. A line break was written as a
// blank, so neither got the text back.
TEST_F(ExportStatement, LineBreaksInTextsReadBackAsWritten) {
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/delimited_export/";
  ictest::RunStatementsFile(data + "statements.txt", folder);
  if (HasFatalFailure()) return;
  const std::vector<std::string> inserted = {"two\nlines", "cr\r\nlf, then \"quoted\"", "a; b, c", "plain"};
  struct Case {
    const char *name, *delimiter;
  } cases[] = {{"notes", ","}, {"notes_semicolon", ";"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = folder + "/" + c.name;
    ASSERT_EQ(ictest::RunText("Register Table \"" + base + ".csv\" Type ASCII Delimiter \"" + c.delimiter +
                              "\" Titles Into \"" + base + "_r.tab\""),
              1)
        << ictest::FirstErrorText();
    ASSERT_EQ(ictest::RunText("Open Table \"" + base + "_r.tab\" As back"), 1) << ictest::FirstErrorText();
    const auto rows = ictest::TableValues("back", {"note", "n"});
    std::ifstream reference(data + c.name + ".tsv");
    std::string line;
    std::vector<std::vector<std::string>> read;
    while (std::getline(reference, line)) {
      std::vector<std::string> fields(1);
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\t') {
          fields.emplace_back();
        } else if (line[i] == '\\' && i + 1 < line.size()) {
          const char e = line[++i];
          fields.back() += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        } else {
          fields.back() += line[i];
        }
      }
      read.push_back(fields);
    }
    ASSERT_EQ(read.size(), inserted.size());
    ASSERT_EQ(rows.size(), inserted.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::string unified = inserted[r];
      for (std::size_t at; (at = unified.find("\r\n")) != std::string::npos;) unified.erase(at, 1);
      EXPECT_EQ(read[r][0], unified) << "row " << r + 1;
      EXPECT_EQ(rows[r][0], unified) << "row " << r + 1;
      EXPECT_EQ(rows[r][1], read[r][1]) << "row " << r + 1;
    }
    ASSERT_EQ(ictest::RunText("Close Table back"), 1);
  }
}

// A query column that cannot be evaluated for one row (a division by zero in the third
// row) ends the export with that error, as Commit Table As ends: no file is made with an
// empty value standing for the row, and a file Overwrite would replace stays as it was.
// A negative zero (-1 times 0.5 times 0) is written as 0.
TEST_F(ExportStatement, AColumnThatFailsForARowWritesNoFile) {
  const std::string tab = folder + "/few.tab";
  for (const std::string &text :
       {"Create Table few (a Integer, b Char(10)) File \"" + tab + "\"", std::string("Insert Into few Values (1, \"one\")"),
        std::string("Insert Into few Values (2, \"two\")"), std::string("Insert Into few Values (3, \"three\")"),
        std::string("Commit Table few"),
        std::string("Select 6 / (3 - a) \"v\", b From few Into q NoSelect"),
        std::string("Select (2 - a) * 0.5 * 0 \"z\", b From few Where a > 2 Into zero NoSelect")})
    ASSERT_EQ(ictest::RunText(text), 1) << text << ": " << ictest::FirstErrorText();
  const std::string kept = folder + "/kept.csv";
  {
    std::ofstream(kept) << "old\n";
  }
  struct Case {
    std::string file, clauses;
  } cases[] = {
      {folder + "/q.csv", "Type \"CSV\" Titles"},
      {folder + "/q.txt", "Type \"ASCII\" Delimiter \";\""},
      {folder + "/q.cvf", "Type \"CVF\""},
      {kept, "Type \"CSV\" Overwrite"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    cv::ClearErrors();
    EXPECT_EQ(ictest::RunText("Export q Into \"" + c.file + "\" " + c.clauses), 0);
    EXPECT_NE(ictest::FirstErrorText().find("Division by zero"), std::string::npos) << ictest::FirstErrorText();
    if (c.file == kept) EXPECT_EQ(ictest::ReadWhole(kept), "old\n");
    else EXPECT_FALSE(std::filesystem::exists(c.file));
  }
  EXPECT_FALSE(std::filesystem::exists(folder + "/q.cvd"));
  cv::ClearErrors();
  ASSERT_EQ(ictest::RunText("Export zero Into \"" + folder + "/zero.csv\" Type \"CSV\""), 1) << ictest::FirstErrorText();
  std::string written = ictest::ReadWhole(folder + "/zero.csv");
  written.erase(std::remove(written.begin(), written.end(), '\r'), written.end());
  EXPECT_EQ(written, "0,\"three\"\n");
  ASSERT_EQ(ictest::RunText("Close Table few"), 1);
}

// The files of an open table are never written over, Overwrite or not: exporting into the
// table's own data, map or header file (or an interchange pair whose data file would be
// one of them) is refused with the file named, and the table keeps every row and object.
TEST_F(ExportStatement, TheFilesOfAnOpenTableAreNotWrittenOver) {
  const std::string tab = cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_EQ(ictest::RunText("Open Table \"" + tab + "\" As c"), 1) << ictest::FirstErrorText();
  const std::string base = tab.substr(0, tab.size() - 4);
  std::vector<std::string> before;
  for (const char *ext : {".tab", ".dat", ".map", ".id"}) before.push_back(ictest::ReadWhole(base + ext));
  struct Case {
    std::string clauses, named;
  } cases[] = {
      {"Into \"" + base + ".dat\" Type \"ASCII\" Overwrite", base + ".dat"},
      {"Into \"" + base + ".tab\" Type \"CSV\" Overwrite", base + ".tab"},
      {"Into \"" + base + ".map\" Type \"DXF\" Overwrite", base + ".map"},
      {"Into \"" + base + ".id\" Type \"DBF\" Overwrite", base + ".id"},
      {"Into \"" + base + ".dat\" Type \"ASCII\"", base + ".dat"},
      {"Into \"" + base + ".tab\" Type \"CVF\" Overwrite", base + ".tab"},
  };
  for (const Case &c : cases) {
    cv::ClearErrors();
    EXPECT_EQ(ictest::RunText("Export c " + c.clauses), 0) << c.clauses;
    EXPECT_TRUE(cv::HasError(cv::kMsgFileAlreadyOpen)) << c.clauses << ": " << ictest::FirstErrorText();
    EXPECT_NE(ictest::FirstErrorText().find(c.named), std::string::npos) << ictest::FirstErrorText();
  }
  cv::ClearErrors();
  const char *exts[] = {".tab", ".dat", ".map", ".id"};
  for (std::size_t k = 0; k < before.size(); ++k)
    EXPECT_EQ(ictest::ReadWhole(base + exts[k]), before[k]) << exts[k];
  EXPECT_FALSE(std::filesystem::exists(base + ".cvd"));
  // Closed, its files are files like any other.
  ASSERT_EQ(ictest::RunText("Close Table c"), 1);
  ASSERT_EQ(ictest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As p"), 1);
  EXPECT_EQ(ictest::RunText("Export p Into \"" + base + ".dat\" Type \"ASCII\" Overwrite"), 1) << ictest::FirstErrorText();
}

TEST_F(ExportStatement, RefusedTargetsAndClauses) {
  ASSERT_EQ(ictest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\""), 1);
  const std::string target = folder + "/x.cvf";
  ictest::WriteWhole(target, "keep");
  // A data file beside no header of its own; a folder where the data file would go.
  ictest::WriteWhole(folder + "/lone.cvd", "lone");
  ictest::WriteWhole(folder + "/held.cvf", "held");
  std::filesystem::create_directory(folder + "/held.cvd");
  struct Case {
    std::string statement;
    unsigned message;
  };
  const Case cases[] = {
      {"Export places Into \"" + target + "\"", 1312},                    // exists, no Overwrite
      {"Export places Into \"" + folder + "/lone.cvf\"", 1312},           // its data file exists
      {"Export places Into \"" + folder + "/held.cvf\" Overwrite", cv::kMsgFileOsError},  // no file takes a folder's place
      {"Export places Into \"" + folder + "/y.cvf\" Titles", 1315},        // not a text clause
      {"Export places Into \"" + folder + "/y\" Type \"Lotus\"", 610},     // no such format
      {"Export places Into \"" + folder + "/y\" Type \"LXI\"", 610},       // an import format only
      {"Export nowhere Into \"" + folder + "/y.cvf\"", 311},               // not open
      {"Export places Into \"\"", 905},
      {"Export places Into \"" + folder + "/y.dxf\" Titles", 1315},     // not a DXF clause
      {"Export places Into \"" + folder + "/y.dbf\" Titles", 1315},
      {"Export places Into \"" + folder + "/y.txt\" Delimiter", 852},
      // A quote or a line break between the values would be read as part of them.
      {"Export places Into \"" + folder + "/y.txt\" Delimiter \"\"\"\"", cv::kMsgExportDelimiterUnreadable},
      {"Export places Into \"" + folder + "/y.csv\" Type \"CSV\" Delimiter 34", cv::kMsgExportDelimiterUnreadable},
      {"Export places Into \"" + folder + "/y.txt\" Type \"ASCII\" Delimiter 10", cv::kMsgExportDelimiterUnreadable},
      {"Export places Into \"" + folder + "/y.txt\" Delimiter 13", cv::kMsgExportDelimiterUnreadable},
      // A set no conversion exists for is refused, never written unconverted under its name.
      {"Export places Into \"" + folder + "/y.cvf\" Charset \"LMBCS\"", cv::kMsgStatementNotAvailable},
      {"Export places Into \"" + folder + "/y.cvf\" Charset \"Klingon\"", 1283},
  };
  for (const Case &c : cases) {
    cv::ClearErrors();
    EXPECT_EQ(ictest::RunText(c.statement), 0) << c.statement;
    EXPECT_TRUE(cv::HasError(c.message)) << c.statement << ": " << ictest::FirstErrorText();
  }
  cv::ClearErrors();
  EXPECT_EQ(ictest::ReadWhole(target), "keep");
  EXPECT_EQ(ictest::ReadWhole(folder + "/lone.cvd"), "lone");
  EXPECT_FALSE(std::filesystem::exists(folder + "/lone.cvf"));
  EXPECT_EQ(ictest::ReadWhole(folder + "/held.cvf"), "held");
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/held.cvd"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/y.cvf"));
  EXPECT_EQ(ictest::RunText("Export places Into \"" + folder + "/z.cvf\" Charset \"Neutral\""), 1)
      << ictest::FirstErrorText();
  EXPECT_FALSE(std::filesystem::exists(folder + "/y.dxf"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/y.dbf"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/y.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/y.csv"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/y"));
}

// Texts are written in the set the Charset clause names. The countries' accented names,
// exported as UTF-8, are the names the independent reader read from the table (its
// expected CSV, UTF-8); in a set that lacks a letter it becomes the substitute. The
// interchange header names the set it was written in and reads back into the system set.
TEST_F(ExportStatement, CharsetConvertsTheTextsWritten) {
  ASSERT_EQ(ictest::RunText("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\" As c"), 1)
      << ictest::FirstErrorText();
  const auto expected = cvtest::ReadCsvRows(cvtest::FixturePath("expected/countries.csv"));
  ASSERT_GT(expected.size(), 100u);
  ASSERT_EQ(ictest::RunText("Export c Into \"" + folder + "/c.csv\" Charset \"UTF-8\""), 1)
      << ictest::FirstErrorText();
  const auto written = cvtest::ReadCsvRows(folder + "/c.csv");
  ASSERT_EQ(written.size(), expected.size() - 1);
  int accented = 0;
  for (std::size_t r = 0; r < written.size(); ++r) {
    ASSERT_GE(written[r].size(), 2u);
    EXPECT_EQ(written[r][1], expected[r + 1][2]) << "row " << r + 1;
    for (unsigned char ch : written[r][1]) accented += ch >= 0x80;
  }
  EXPECT_GT(accented, 0) << "the fixture's accented names were exported";
  // The same names in a set that has other letters: what it lacks becomes "_", and what
  // it has converts (e acute is 0x8E in Mac Roman).
  ASSERT_EQ(ictest::RunText("Export c Into \"" + folder + "/g.txt\" Type \"ASCII\" Charset \"WindowsGreek\""), 1);
  ASSERT_EQ(ictest::RunText("Export c Into \"" + folder + "/m.txt\" Type \"ASCII\" Charset \"MacRoman\""), 1);
  const std::string greek = ictest::ReadWhole(folder + "/g.txt");
  const std::string mac = ictest::ReadWhole(folder + "/m.txt");
  EXPECT_NE(greek.find("\"C_te d'Ivoire\""), std::string::npos);
  EXPECT_NE(mac.find("\"C\x99te d'Ivoire\""), std::string::npos);  // o circumflex
  // The interchange pair: header and data in UTF-8, read back into the system set.
  ASSERT_EQ(ictest::RunText("Export c Into \"" + folder + "/c.cvf\" Charset \"UTF-8\""), 1)
      << ictest::FirstErrorText();
  EXPECT_NE(ictest::ReadWhole(folder + "/c.cvf").find("Charset \"UTF-8\""), std::string::npos);
  EXPECT_NE(ictest::ReadWhole(folder + "/c.cvd").find("\"C\xc3\xb4te d'Ivoire\""), std::string::npos);
  cv::InterchangeFile f;
  ASSERT_EQ(cv::ReadInterchangeFile((folder + "/c.cvf").c_str(), &f), 1) << ictest::FirstErrorText();
  ASSERT_EQ(f.rows.size(), written.size());
  bool found = false;
  for (const auto &row : f.rows) found = found || row[1] == "C\xf4te d'Ivoire";
  EXPECT_TRUE(found);
  cv::FreeInterchangeFile(&f);
  // Without a Charset clause the header names the system set, whatever it is.
  ASSERT_EQ(ictest::RunText("Export c Into \"" + folder + "/s.cvf\""), 1);
  EXPECT_NE(ictest::ReadWhole(folder + "/s.cvf").find(std::string("Charset \"") +
                                                     cv::CharsetName(cv::SystemCharset()) + "\""),
            std::string::npos);
}

// dBASE: the fixture tables exported as .dbf files, registered and opened again, give
// what the independent reader read from the files this writer made
// (data/exported_NAME_dbf.csv): every value, numbers by value, texts converted from the
// system set (Latin 1) for the comparison, dates without their separators.
TEST_F(ExportStatement, DbaseFilesReadAsTheIndependentReaderReadThem) {
  struct Case {
    const char *table, *name;
  } cases[] = {{"world/places.tab", "places"}, {"world/countries.tab", "countries"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ictest::RunText("Open Table \"" + cvtest::FixturePath(c.table) + "\" As t"), 1);
    const std::string dbf = folder + "/" + c.name + ".dbf";
    ASSERT_EQ(ictest::RunText("Export t Into \"" + dbf + "\""), 1) << ictest::FirstErrorText();
    std::vector<std::string> columns;
    cv::TableRecord *t = cv::FindTable("t");
    for (int k = 0; k < t->columnCount; ++k) columns.push_back(t->columns[k].name);
    ASSERT_EQ(ictest::RunText("Close Table t"), 1);
    // Only the dBASE file is written: no table files beside it.
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + c.name + ".tab"));
    const std::string registered = folder + "/" + c.name + "_dbf.tab";
    ASSERT_EQ(ictest::RunText("Register Table \"" + dbf + "\" Type DBF Into \"" + registered + "\""), 1)
        << ictest::FirstErrorText();
    ASSERT_EQ(ictest::RunText("Open Table \"" + registered + "\" As d"), 1) << ictest::FirstErrorText();
    const auto got = ictest::TableValues("d", columns);
    const auto reference = cvtest::ReadCsvRows(std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/exported_" +
                                               c.name + "_dbf.csv");
    ASSERT_EQ(got.size() + 1, reference.size());
    for (std::size_t r = 0; r < got.size(); ++r) {
      ASSERT_EQ(reference[r + 1].size(), columns.size()) << "row " << r + 1;
      for (std::size_t k = 0; k < columns.size(); ++k) {
        std::string want = reference[r + 1][k], have = ictest::Latin1ToUtf8(got[r][k]);
        char *end = nullptr, *haveEnd = nullptr;
        const double number = std::strtod(want.c_str(), &end);
        const double haveNumber = std::strtod(have.c_str(), &haveEnd);
        if (!want.empty() && *end == '\0' && !have.empty() && *haveEnd == '\0') {
          EXPECT_NEAR(haveNumber, number, 1e-9 * (1 + std::fabs(number)))
              << "row " << r + 1 << " " << columns[k];
          continue;
        }
        want.erase(std::remove(want.begin(), want.end(), '/'), want.end());
        have.erase(std::remove(have.begin(), have.end(), '/'), have.end());
        EXPECT_EQ(have, want) << "row " << r + 1 << " " << columns[k];
      }
    }
    ASSERT_EQ(ictest::RunText("Close Table d"), 1);
  }
  // A Charset clause writes the texts in that set.
  ASSERT_EQ(ictest::RunText("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\" As t"), 1);
  ASSERT_EQ(ictest::RunText("Export t Into \"" + folder + "/mac.dbf\" Charset \"MacRoman\""), 1)
      << ictest::FirstErrorText();
  EXPECT_NE(ictest::ReadWhole(folder + "/mac.dbf").find("C\x99te d'Ivoire"), std::string::npos);
  // Without Overwrite an existing file stays.
  ictest::WriteWhole(folder + "/kept.dbf", "keep");
  EXPECT_EQ(ictest::RunText("Export t Into \"" + folder + "/kept.dbf\""), 0);
  EXPECT_TRUE(cv::HasError(1312));
  cv::ClearErrors();
  EXPECT_EQ(ictest::ReadWhole(folder + "/kept.dbf"), "keep");
  ASSERT_EQ(ictest::RunText("Export t Into \"" + folder + "/kept.dbf\" Overwrite"), 1);
  EXPECT_NE(ictest::ReadWhole(folder + "/kept.dbf"), "keep");
}

// The language driver byte of a dBASE export names the code page of the Charset clause
// as the independent reader decodes it (data/dbf_language_drivers.csv: ogrinfo's
// encoding from the byte; a set with no byte is written with 0 and read with none).
TEST_F(ExportStatement, TheLanguageDriverByteNamesTheCharset) {
  const auto reference =
      cvtest::ReadCsvRows(std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/dbf_language_drivers.csv");
  ASSERT_GT(reference.size(), 5u);
  ASSERT_EQ(ictest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As t"), 1);
  for (std::size_t r = 1; r < reference.size(); ++r) {
    const std::string &charset = reference[r][0];
    SCOPED_TRACE(charset);
    const int byte = std::stoi(reference[r][1]);
    const std::string dbf = folder + "/ldid_" + charset + ".dbf";
    ASSERT_EQ(ictest::RunText("Export t Into \"" + dbf + "\" Charset \"" + charset + "\""), 1)
        << ictest::FirstErrorText();
    const std::string bytes = ictest::ReadWhole(dbf);
    ASSERT_GT(bytes.size(), 32u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[29]), byte);
    const int codePage = cv::CharsetCodePage(cv::CharsetFromName(charset.c_str()));
    EXPECT_EQ(reference[r][2], byte ? "CP" + std::to_string(codePage) : "");
  }
}

// A dBASE export in a set its language driver byte cannot name (UTF-8, the ISO sets) has a
// .cpg beside it that names the set as GDAL reads it (data/dbf_code_page_files.csv: the
// .cpg's text, ogrinfo's encoding from it and its reading of a row with an accent); one
// left beside the target by an export in another set is replaced. Registered again without
// a Charset clause, the file reads back in its own set.
TEST_F(ExportStatement, ACodePageFileNamesTheSetTheByteCannot) {
  const auto reference =
      cvtest::ReadCsvRows(std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/dbf_code_page_files.csv");
  ASSERT_GT(reference.size(), 3u);
  ASSERT_EQ(ictest::RunText("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\" As t"), 1);
  for (std::size_t r = 1; r < reference.size(); ++r) {
    const std::string &charset = reference[r][0];
    SCOPED_TRACE(charset);
    const std::string stem = folder + "/cpg_" + charset;
    ictest::WriteWhole(stem + ".cpg", charset != "UTF-8" ? "UTF-8" : "1252");
    ASSERT_EQ(ictest::RunText("Export t Into \"" + stem + ".dbf\" Charset \"" + charset + "\" Overwrite"), 1)
        << ictest::FirstErrorText();
    EXPECT_EQ(ictest::ReadWhole(stem + ".cpg"), reference[r][1]);
    ASSERT_EQ(ictest::RunText("Register Table \"" + stem + ".dbf\" Type DBF Into \"" + stem + "_dbf.tab\""), 1)
        << ictest::FirstErrorText();
    ASSERT_EQ(ictest::RunText("Open Table \"" + stem + "_dbf.tab\" As d"), 1) << ictest::FirstErrorText();
    ASSERT_EQ(ictest::RunText("Fetch Rec 61 From d"), 1) << ictest::FirstErrorText();
    EXPECT_EQ(ictest::Latin1ToUtf8(ictest::EvalValue("d.name")), reference[r][3]);
    ASSERT_EQ(ictest::RunText("Close Table d"), 1);
  }
  // A set the byte names needs no .cpg when none is there.
  ASSERT_EQ(ictest::RunText("Export t Into \"" + folder + "/plain.dbf\" Charset \"WindowsLatin1\""), 1);
  EXPECT_FALSE(std::filesystem::exists(folder + "/plain.cpg"));
}

// The header's version is the oldest reader that can take the file: it rises with date
// columns, the datum of the objects' system, pens in points and text label lines, and the
// lines after it stay whole (the pair reads back).
TEST_F(ExportStatement, TheVersionFollowsWhatTheTableUses) {
  struct Case {
    const char *name, *coordsys, *column, *object;
    int version;
  } cases[] = {
      {"plain", "CoordSys Earth Projection 1, 104", "a Integer", "Point 1 2", 300},
      {"dated", "CoordSys Earth Projection 1, 104", "a Date", "None", 450},
      {"points", "CoordSys Earth Projection 1, 104", "a Integer", "Line 0 0 1 1\n    Pen (15,2,0)", 450},
      {"datum", "CoordSys Earth Projection 1, 116", "a Integer", "Point 1 2", 600},
      {"labelled", "CoordSys Earth Projection 1, 104", "a Integer",
       "Text\n    \"Here\"\n    10 10 12 11\n    Font (\"Arial\",0,0,0)\n    Label Line Arrow 20 20 Pen (1,2,0)", 950},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stem = folder + "/" + c.name;
    ictest::WriteWhole(stem + ".cvf", std::string("Version 300\n") + c.coordsys + "\nColumns 1\n  " + c.column +
                                          "\nData\n\n" + c.object + "\n");
    ictest::WriteWhole(stem + ".cvd", std::string(std::string(c.column).find("Date") != std::string::npos ? "20240131" : "7") + "\n");
    ASSERT_EQ(ictest::RunText("Import \"" + stem + ".cvf\" Into \"" + stem + ".tab\""), 1) << ictest::FirstErrorText();
    ASSERT_EQ(ictest::RunText(std::string("Export ") + c.name + " Into \"" + stem + "_out.cvf\""), 1)
        << ictest::FirstErrorText();
    const std::string header = ictest::ReadWhole(stem + "_out.cvf");
    EXPECT_EQ(header.substr(0, header.find('\n')), "Version " + std::to_string(c.version)) << header;
    cv::InterchangeFile back;
    EXPECT_EQ(cv::ReadInterchangeFile((stem + "_out.cvf").c_str(), &back), 1) << ictest::FirstErrorText();
    EXPECT_EQ(back.objects.size(), 1u);
    cv::FreeInterchangeFile(&back);
    ictest::CloseEverything();
  }
}

// The header's CoordSys clause carries the table's bounds: a non-earth table cannot be
// read without them, and an earth table with bounds of its own gets its own grid back
// (the same integer coordinates), not the default one.
TEST_F(ExportStatement, TheCoordSysLineKeepsTheTablesBounds) {
  struct Case {
    const char *name, *coordsys;
  } cases[] = {
      {"plane", "CoordSys NonEarth Units \"m\" Bounds (0, 0) (1000, 500)"},
      {"small", "CoordSys Earth Projection 1, 104 Bounds (-20, -10) (20, 10)"},
      {"albers", "CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0 Bounds (-100000, -100000) (100000, 100000)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stem = folder + "/" + c.name;
    ictest::WriteWhole(stem + ".cvf", std::string("Version 300\n") + c.coordsys +
                                          "\nColumns 1\n  a Integer\nData\n\nPoint 1.25 2.5\n");
    ictest::WriteWhole(stem + ".cvd", "7\n");
    ASSERT_EQ(ictest::RunText("Import \"" + stem + ".cvf\" Into \"" + stem + ".tab\""), 1) << ictest::FirstErrorText();
    cv::CoordSys table{};
    ASSERT_TRUE(cv::GetTableCoordSys(cv::FindTable(c.name), &table));
    ASSERT_EQ(ictest::RunText(std::string("Export ") + c.name + " Into \"" + stem + "_out.cvf\""), 1)
        << ictest::FirstErrorText();
    const std::string header = ictest::ReadWhole(stem + "_out.cvf");
    EXPECT_NE(header.find(" Bounds ("), std::string::npos) << header;
    cv::InterchangeFile back;
    ASSERT_EQ(cv::ReadInterchangeFile((stem + "_out.cvf").c_str(), &back), 1) << ictest::FirstErrorText() << header;
    EXPECT_EQ(back.objects.size(), 1u);
    const cv::DblPoint at{1.25, 2.5};
    cv::IntPoint mine{}, theirs{};
    cv::CoordsToIntPoints(&at, &mine, &table, 1);
    cv::CoordsToIntPoints(&at, &theirs, &back.cs, 1);
    EXPECT_EQ(theirs.x, mine.x);
    EXPECT_EQ(theirs.y, mine.y);
    cv::FreeInterchangeFile(&back);
    ictest::CloseEverything();
  }
}

// A query's computed columns are named by their expressions ("pop*2" twice,
// "Left$(name, 3)"), and two plain columns may share a name: the header gives every
// column a name an import takes as a new column name, unique, and keeps a fit name as
// it is. The pair imports again with its values.
TEST_F(ExportStatement, QueryColumnsGetNamesAnImportTakes) {
  ASSERT_EQ(ictest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As p"), 1);
  ASSERT_EQ(ictest::RunText("Select pop*2, pop*2, Left$(name, 3), name, name, code From p Into q"), 1)
      << ictest::FirstErrorText();
  const std::string out = folder + "/q.cvf";
  ASSERT_EQ(ictest::RunText("Export q Into \"" + out + "\""), 1) << ictest::FirstErrorText();
  cv::InterchangeFile f;
  ASSERT_EQ(cv::ReadInterchangeFile(out.c_str(), &f), 1) << ictest::FirstErrorText();
  std::vector<std::string> names;
  for (const cv::InterchangeColumn &c : f.columns) names.push_back(c.name);
  cv::FreeInterchangeFile(&f);
  EXPECT_EQ(names, (std::vector<std::string>{"pop_2", "pop_2_2", "Left__name__3_", "name", "name_2", "code"}));
  ASSERT_EQ(ictest::RunText("Import \"" + out + "\" Into \"" + folder + "/back.tab\""), 1)
      << ictest::FirstErrorText();
  EXPECT_EQ(ictest::EvalValue("TableInfo(back, 4)"), "6");
  EXPECT_EQ(ictest::EvalValue("TableInfo(back, 8)"), ictest::EvalValue("TableInfo(p, 8)"));
  ASSERT_EQ(ictest::RunText("Fetch First From back"), 1);
  ASSERT_EQ(ictest::RunText("Fetch First From q"), 1);
  EXPECT_EQ(ictest::EvalValue("back.Left__name__3_"), ictest::EvalValue("q.COL3"));
  EXPECT_EQ(ictest::EvalValue("back.name_2"), ictest::EvalValue("back.name"));
}

// Columns that are a plain reference to an indexed column go on the Index line, and an
// import indexes them again (the indexes were lost on every round trip).
TEST_F(ExportStatement, IndexedColumnsAreIndexedAgainOnImport) {
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(ictest::RunText("Open Table \"" + tab + "\" As p"), 1) << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Create Index On p(name)"), 1) << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Select pop, name From p Into q"), 1) << ictest::FirstErrorText();
  struct Case {
    const char *table, *line, *indexed;
  } cases[] = {{"p", "Index 2\n", "name"}, {"q", "Index 2\n", "name"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.table);
    const std::string out = folder + "/" + c.table + "_out.cvf";
    ASSERT_EQ(ictest::RunText(std::string("Export ") + c.table + " Into \"" + out + "\""), 1)
        << ictest::FirstErrorText();
    EXPECT_NE(ictest::ReadWhole(out).find(c.line), std::string::npos) << ictest::ReadWhole(out);
    ASSERT_EQ(ictest::RunText("Import \"" + out + "\" Into \"" + folder + "/" + c.table + "_back.tab\""), 1)
        << ictest::FirstErrorText();
    const std::string back = std::string(c.table) + "_back";
    EXPECT_EQ(ictest::EvalValue("ColumnInfo(" + back + ", \"" + c.indexed + "\", 6)"), "T");
    EXPECT_EQ(ictest::EvalValue("ColumnInfo(" + back + ", \"pop\", 6)"), "F");
  }
  // Without indexed columns there is no Index line.
  ASSERT_EQ(ictest::RunText("Export q Into \"" + folder + "/plain.cvf\" Overwrite"), 1);
  ASSERT_EQ(ictest::RunText("Drop Index p(name)"), 1) << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Export p Into \"" + folder + "/plain.cvf\" Overwrite"), 1);
  EXPECT_EQ(ictest::ReadWhole(folder + "/plain.cvf").find("Index"), std::string::npos);
}

// A dBASE export whose rows cannot be written says so, and nothing of the user's changes
// (the table has none; it was told "The changes to the table could not be saved").
TEST_F(ExportStatement, AFailedDbaseExportNamesWhatFailed) {
  ASSERT_EQ(ictest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As p"), 1);
  cv::SetSaveFailureStep(1);
  cv::ClearErrors();
  EXPECT_EQ(ictest::RunText("Export p Into \"" + folder + "/p.dbf\""), 0);
  cv::SetSaveFailureStep(0);
  EXPECT_TRUE(cv::HasError(57307)) << ictest::FirstErrorText();
  EXPECT_FALSE(cv::HasError(893));
  EXPECT_FALSE(cv::HasError(433));
  cv::ClearErrors();
  EXPECT_FALSE(std::filesystem::exists(folder + "/p.dbf"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 0);
}

// A dBASE export refused for a value that no field of the file holds says which value and
// column, and names the file asked for: never the copy's work folder, and not as a file
// that cannot be made.
TEST_F(ExportStatement, ARefusedValueOfADbaseExportNamesTheFileAskedFor) {
  ASSERT_EQ(ictest::RunText("Create Table huge (name Char (8), ratio Float) File \"" + folder + "/huge.tab\""), 1)
      << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Insert Into huge (name, ratio) Values (\"far\", 1e300)"), 1) << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Commit Table huge"), 1) << ictest::FirstErrorText();
  cv::ClearErrors();
  EXPECT_EQ(ictest::RunText("Export huge Into \"" + folder + "/out.dbf\""), 0);
  const std::string told = ictest::FirstErrorText();
  EXPECT_TRUE(cv::HasError(cv::kMsgValueDoesNotFit)) << told;
  EXPECT_NE(told.find("ratio"), std::string::npos) << told;
  EXPECT_NE(told.find(folder + "/out.dbf"), std::string::npos) << told;
  EXPECT_EQ(told.find(".export"), std::string::npos) << told;
  EXPECT_FALSE(cv::HasError(cv::kMsgFileNotExamined)) << told;
  cv::ClearErrors();
  EXPECT_FALSE(std::filesystem::exists(folder + "/out.dbf"));
}

// A map's cosmetic layer is no table of rows to write: its export is refused (683), and
// nothing is written (the header said "Columns 0", which no import reads).
TEST_F(ExportStatement, TheCosmeticLayerIsRefused) {
  ASSERT_EQ(ictest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As p"), 1);
  ASSERT_EQ(ictest::RunText("Map From p"), 1) << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Create Point Into Window FrontWindow() (10, 10)"), 1) << ictest::FirstErrorText();
  cv::ClearErrors();
  EXPECT_EQ(ictest::RunText("Export Cosmetic1 Into \"" + folder + "/cosmetic.cvf\""), 0);
  EXPECT_TRUE(cv::HasError(683)) << ictest::FirstErrorText();
  EXPECT_FALSE(std::filesystem::exists(folder + "/cosmetic.cvf"));
}

}  // namespace
