// Delimited-text tables and the registration of foreign files: the line splitter, the
// column inference, rows read through Fetch (long lines, broken lines that fail alone),
// Register Table of the fixtures' text and dBASE files against the independent reader's
// rows, and a new registration when the data file changed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "tables/sources/delimited_source.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "fixture_tables.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "foundation/message_ids.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "tables/indexes/table_indexes.h"
#include "test_support.h"
#include "foundation/value.h"
#include "statement_support.h"

namespace {

class DelimitedTables : public ::testing::Test {
 protected:
  void SetUp() override { folder = cvtest::FreshFolder("delimited"); }
  void TearDown() override { cvtest::CloseEverything(); }
  std::string Write(const std::string &name, const std::string &text) {
    std::string path = folder + "/" + name;
    cvtest::WriteWhole(path, text);
    return path;
  }
  // Registers and opens a comma-delimited file with a header line.
  cv::TableRecord *RegisterAndOpen(const std::string &path, const char *alias) {
    EXPECT_EQ(cvtest::RunText("Register Table \"" + path + "\" Type ASCII Delimiter \",\" Titles"), 1)
        << cvtest::FirstErrorText();
    std::string tab = path.substr(0, path.rfind('.')) + ".TAB";
    EXPECT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As " + alias), 1) << cvtest::FirstErrorText();
    return cv::FindTable(alias);
  }
  std::string folder;
};

TEST(DelimitedSplit, FieldsOfALine) {
  struct Case {
    const char *line;
    char delimiter;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"a,\"b,c\",,d", ',', {"a", "b,c", "", "d"}},
      {"a,b,", ',', {"a", "b", ""}},
      {"\"say \"\"hi\"\"\",x", ',', {"say \"hi\"", "x"}},
      {"  padded  ,\"q\" junk,z", ',', {"padded", "q", "z"}},
      {"tab\there\tx", '\t', {"tab", "here", "x"}},
      {"in\tside,y", ',', {"in side", "y"}},
      {"", ',', {}},
  };
  for (const Case &c : cases) {
    std::vector<cv::DelimitedField> fields;
    ASSERT_TRUE(cv::SplitDelimitedLine(c.line, c.delimiter, &fields)) << c.line;
    std::vector<std::string> texts;
    for (const auto &f : fields) texts.push_back(f.text);
    EXPECT_EQ(texts, c.fields) << c.line;
  }
  std::vector<cv::DelimitedField> fields;
  EXPECT_FALSE(cv::SplitDelimitedLine("a,\"never closed", ',', &fields));
}

TEST_F(DelimitedTables, TypesArePromotedByTheFieldsSeen) {
  struct Case {
    const char *values;  // one field per line
    const char *type;    // ColumnInfo(t, "v", 3) as text
  };
  // Type codes: 1 Char, 2 Decimal, 3 Integer, 4 SmallInt, 8 Float.
  const Case cases[] = {
      {"1\n2\n3\n", "4"},
      {"1\n2\n70000\n", "3"},
      {"1\n70000\n2.5\n", "8"},
      {"1\n2.5\nabc\n", "1"},
      {"\"242\"\n\"7\"\n", "1"},  // quoted numbers are texts
      {"\n\n", "1"},              // only empty fields
      {"5\n\n-3\n", "4"},         // empty fields change nothing
  };
  int n = 0;
  for (const Case &c : cases) {
    const std::string alias = "t" + std::to_string(++n);
    cv::TableRecord *t = RegisterAndOpen(Write(alias + ".csv", std::string("v\n") + c.values), alias.c_str());
    ASSERT_NE(t, nullptr) << c.values;
    EXPECT_EQ(cvtest::EvalValue("ColumnInfo(" + alias + ", \"v\", 3)"), c.type) << c.values;
  }
  // Column names come from the header line, made valid; missing ones are _COLn, and a
  // line with more fields than the header adds columns.
  cv::TableRecord *t = RegisterAndOpen(Write("names.csv", "first name,,3rd\nx,y,z,w\n"), "names");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(cvtest::EvalValue("ColumnInfo(names, \"COL1\", 1)"), "first_name");
  EXPECT_EQ(cvtest::EvalValue("ColumnInfo(names, \"COL2\", 1)"), "_COL2");
  EXPECT_EQ(cvtest::EvalValue("ColumnInfo(names, \"COL4\", 1)"), "_COL4");
  EXPECT_EQ(cvtest::EvalValue("TableInfo(names, 8)"), "1");
}

// A name that stands for no regular file never ends or never has an end to read to: it
// is refused with its reason before any line is read, and no definition is left.
TEST_F(DelimitedTables, OnlyRegularFilesAreReadAsLines) {
  struct Case {
    const char *name;
    std::string target;  // what the name links to
  } cases[] = {
      {"endless.csv", "/dev/zero"},
      {"folder.csv", folder},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/" + c.name;
    ASSERT_EQ(::symlink(c.target.c_str(), path.c_str()), 0);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText("Register Table \"" + path + "\" Type ASCII Delimiter \",\" Titles"), 0);
    EXPECT_TRUE(cv::HasError(40101)) << cvtest::FirstErrorText();
    const std::string tab = path.substr(0, path.rfind('.')) + ".TAB";
    struct stat st;
    EXPECT_NE(::stat(tab.c_str(), &st), 0) << "no definition is left";
  }
}

// A definition the user marked read-only is kept: Register Table refuses it with the
// message a copy of a table to it gives, whether the .TAB is the one beside the file or
// one named by Into, and writes nothing; once writable again it is replaced.
TEST_F(DelimitedTables, ADefinitionMarkedReadOnlyIsNotReplaced) {
  const std::string path = Write("kept.csv", "id,name\n1,one\n");
  const std::string beside = folder + "/kept.TAB", into = folder + "/named.tab";
  for (const std::string &tab : {beside, into}) {
    SCOPED_TRACE(tab);
    const std::string statement = "Register Table \"" + path + "\" Type ASCII Delimiter \",\" Titles" +
                                  (tab == into ? " Into \"" + into + "\"" : std::string());
    cvtest::WriteWhole(tab, "the user's own");
    ::chmod(tab.c_str(), 0444);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(statement), 0);
    EXPECT_TRUE(cv::HasError(cv::kMsgFileReadOnlyKept)) << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::ReadWhole(tab), "the user's own");
    ::chmod(tab.c_str(), 0644);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(statement), 1) << cvtest::FirstErrorText();
    EXPECT_NE(cvtest::ReadWhole(tab), "the user's own");
  }
}

TEST_F(DelimitedTables, LongLinesAndBrokenLines) {
  const std::string longName(9000, 'x');
  const std::string text = std::string("id,name\n") + "1,first\n" + "2,\"" + longName +
                           "\"\n" + "3,\"broken\n" + "4,one\n" + "5,last\n";
  const std::string path = Write("lines.csv", text);
  ASSERT_EQ(cvtest::RunText("Register Table \"" + path + "\" Type ASCII Delimiter \",\" Titles"), 1);
  // A line gains a field after the registration (the definition stays the newer file).
  std::string changed = text;
  changed.replace(changed.find("4,one"), 5, "4,one,two");
  cvtest::WriteWhole(path, changed);
  struct utimbuf old {};
  old.actime = old.modtime = 1000000000;
  ASSERT_EQ(utime(path.c_str(), &old), 0);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/lines.TAB\""), 1) << cvtest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("lines");
  ASSERT_NE(t, nullptr);
  // The 9000-character line is one row, not three.
  EXPECT_EQ(cvtest::EvalValue("TableInfo(lines, 8)"), "5");
  EXPECT_EQ(cvtest::EvalValue("ColumnInfo(lines, \"name\", 4)"), "254");
  ASSERT_EQ(cvtest::RunText("Fetch Rec 2 From lines"), 1);
  EXPECT_EQ(cvtest::EvalValue("lines.name"), std::string(254, 'x'));
  // Broken rows fail alone, with the file's line number.
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Fetch Rec 3 From lines"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgDelimitedOpenQuote));
  EXPECT_NE(cvtest::FirstErrorText().find("Line 4"), std::string::npos) << cvtest::FirstErrorText();
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Fetch Rec 4 From lines"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgDelimitedTooManyFields));
  EXPECT_NE(cvtest::FirstErrorText().find("Line 5"), std::string::npos) << cvtest::FirstErrorText();
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Fetch Rec 5 From lines"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("lines.id + \" \" + lines.name"), "5 last");
  ASSERT_EQ(cvtest::RunText("Fetch Rec 1 From lines"), 1);
  EXPECT_EQ(cvtest::EvalValue("lines.name"), "first");
}

// A statement that goes through every row fails at a broken line and makes nothing of
// the rows it read before it: no copy missing the line, no result, no inserted rows.
TEST_F(DelimitedTables, ABrokenLineFailsStatementsOverAllRows) {
  const std::string path = Write("broken.csv", "id,name\n1,first\n2,\"never closed\n3,third\n");
  ASSERT_NE(RegisterAndOpen(path, "broken"), nullptr);
  ASSERT_EQ(cvtest::RunText("Create Table whole (id Integer, name Char(20)) File \"" + folder + "/whole.tab\""), 1)
      << cvtest::FirstErrorText();
  struct Case {
    std::string statement;
    const char *madeFile;   // what the statement would have made, "" none
    const char *madeTable;  // the table it would have opened, "" none
  };
  const Case cases[] = {
      {"Commit Table broken As \"" + folder + "/copy.tab\"", "copy.tab", ""},
      {"Commit Table broken As \"" + folder + "/copy.dbf\" Type DBF", "copy.dbf", ""},
      {"Export broken Into \"" + folder + "/out.dbf\" Type \"DBF\"", "out.dbf", ""},
      {"Select * From broken Into everything", "", "everything"},
      {"Select * From broken Where id > 0 Into some", "", "some"},
      {"Select Count(*) From broken Into counted", "", "counted"},
      {"Insert Into whole Select * From broken", "", ""},
  };
  for (const Case &c : cases) {
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0) << c.statement;
    EXPECT_TRUE(cv::HasError(cv::kMsgDelimitedOpenQuote)) << c.statement << ": " << cvtest::FirstErrorText();
    if (*c.madeFile) {
      struct stat st;
      EXPECT_NE(::stat((folder + "/" + c.madeFile).c_str(), &st), 0) << c.statement << " left " << c.madeFile;
    }
    if (*c.madeTable) {
      EXPECT_EQ(cv::FindTable(c.madeTable), nullptr) << c.statement;
    }
  }
  EXPECT_EQ(cvtest::EvalValue("TableInfo(whole, 8) + \" \" + TableInfo(whole, 9)"), "0 F");
}

TEST_F(DelimitedTables, RegisteredFixturesReadAsTheIndependentReaderSaw) {
  // The expected rows: code, name, pop (noon is not in the shapefile's table).
  std::ifstream in(cvtest::FixturePath("expected/places.csv"));
  std::string line;
  std::getline(in, line);
  struct Want {
    std::string code, name, pop;
  };
  std::vector<Want> want;
  while (std::getline(in, line)) {
    std::size_t end = line.find("\",");
    std::string rest = line.substr(end + 2);
    Want w;
    std::size_t a = rest.find(',');
    w.code = rest.substr(0, a);
    std::size_t b = rest.rfind(',');
    std::size_t c = rest.rfind(',', b - 1);
    w.name = rest.substr(a + 1, c - a - 1);
    w.pop = rest.substr(c + 1, b - c - 1);
    want.push_back(w);
  }
  ASSERT_EQ(want.size(), 177u);
  const std::string csv = folder + "/places.csv";
  const std::string dbf = folder + "/places_dbf.dbf";
  cvtest::WriteWhole(csv, cvtest::ReadWhole(cvtest::FixturePath("text/places.csv")));
  cvtest::WriteWhole(dbf, cvtest::ReadWhole(cvtest::FixturePath("shape/places.dbf")));
  ASSERT_EQ(cvtest::RunText("Register Table \"" + csv +
                            "\" Type ASCII Delimiter \",\" Titles Charset \"UTF-8\" Into \"" +
                            folder + "/fromcsv\""),
            1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Register Table \"" + dbf + "\" Type DBF"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/fromcsv.TAB\""), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places_dbf.TAB\""), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("ColumnInfo(fromcsv, \"X\", 3)"), "8");
  EXPECT_EQ(cvtest::EvalValue("ColumnInfo(fromcsv, \"code\", 3)"), "1");  // quoted in the file: text
  EXPECT_EQ(cvtest::EvalValue("ColumnInfo(fromcsv, \"pop\", 3)"), "8");
  for (std::size_t r = 0; r < want.size(); ++r) {
    const std::string rec = std::to_string(r + 1);
    ASSERT_EQ(cvtest::RunText("Fetch Rec " + rec + " From fromcsv"), 1) << rec;
    ASSERT_EQ(cvtest::RunText("Fetch Rec " + rec + " From places_dbf"), 1) << rec;
    EXPECT_EQ(cvtest::EvalValue("fromcsv.code"), want[r].code) << rec;
    EXPECT_EQ(cvtest::EvalValue("places_dbf.code"), want[r].code) << rec;
    // The text file is UTF-8 and the dBASE file WindowsLatin1: both read in the system set.
    EXPECT_EQ(cvtest::EvalValue("fromcsv.name"), cv::Utf8ToSystem(want[r].name.c_str())) << rec;
    EXPECT_EQ(cvtest::EvalValue("places_dbf.name"), cv::Utf8ToSystem(want[r].name.c_str())) << rec;
    EXPECT_NEAR(std::stod(cvtest::EvalValue("fromcsv.pop")), std::stod(want[r].pop), 0.005) << rec;
    EXPECT_NEAR(std::stod(cvtest::EvalValue("places_dbf.pop")), std::stod(want[r].pop), 0.005) << rec;
  }
  // A registered file may not be registered again while it is open.
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Register Table \"" + dbf + "\" Type DBF"), 0);
  EXPECT_TRUE(cv::HasError(420));
  // A workbook that is not there is refused and nothing is written.
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Register Table \"" + folder + "/x.xls\" Type XLS Into \"" + folder +
                            "/x.TAB\""),
            0);
  struct stat st {};
  EXPECT_NE(stat((folder + "/x.TAB").c_str(), &st), 0);
}

// A text with line breaks saved as delimited text keeps its row on one line (the breaks
// as blanks, as Export writes them): the copy opens and reads back every row.
TEST_F(DelimitedTables, LineBreaksInTextsStayInTheirRow) {
  ASSERT_EQ(cvtest::RunText("Create Table broken (id Integer, txt Char(40)) File \"" + folder + "/breaks.tab\""), 1)
      << cvtest::FirstErrorText();
  const char *const texts[] = {"one\ntwo", "cr\rhere", "both\r\nends", "plain"};
  const char *const want[] = {"one two", "cr here", "both  ends", "plain"};
  for (int i = 0; i < 4; ++i) {
    std::string text;
    for (const char *p = texts[i]; *p; ++p)
      text += *p == '\n' ? "\" + Chr$(10) + \"" : *p == '\r' ? "\" + Chr$(13) + \"" : std::string(1, *p);
    ASSERT_EQ(cvtest::RunText("Insert Into broken Values (" + std::to_string(i + 1) + ", \"" + text + "\")"), 1)
        << cvtest::FirstErrorText();
  }
  const std::string copy = folder + "/breaks_out.txt";
  ASSERT_EQ(cvtest::RunText("Commit Table broken As \"" + copy + "\" Type ASCII Delimiter \",\" Titles"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/breaks_out.tab\" As back"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::EvalValue("TableInfo(back, 8)"), "4");
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(cvtest::RunText("Fetch Rec " + std::to_string(i + 1) + " From back"), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::EvalValue("back.id + \"|\" + back.txt"), std::to_string(i + 1) + "|" + want[i]);
  }
}

// A text file that begins with the UTF-8 byte-order mark is UTF-8 without a Charset
// clause: its letters read as such, and the mark is no part of the first column's name.
TEST_F(DelimitedTables, AUtf8MarkNamesTheSet) {
  const std::string path = Write("marked.csv", "\xEF\xBB\xBFname,amount\nZ\xC3\xBCrich,1.5\n");
  ASSERT_NE(RegisterAndOpen(path, "marked"), nullptr);
  EXPECT_NE(cvtest::ReadWhole(folder + "/marked.TAB").find("Charset \"UTF-8\""), std::string::npos)
      << cvtest::ReadWhole(folder + "/marked.TAB");
  EXPECT_EQ(cvtest::EvalValue("ColumnInfo(marked, \"COL1\", 1)"), "name");
  ASSERT_EQ(cvtest::RunText("Fetch First From marked"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("marked.name + \"|\" + marked.amount"), cv::Utf8ToSystem("Z\xC3\xBCrich|1.5"));
  // A Charset clause still decides.
  ASSERT_EQ(cvtest::RunText("Close Table marked"), 1);
  ASSERT_EQ(cvtest::RunText("Register Table \"" + path + "\" Type ASCII Delimiter \",\" Titles Charset \"WindowsLatin1\""), 1)
      << cvtest::FirstErrorText();
  EXPECT_NE(cvtest::ReadWhole(folder + "/marked.TAB").find("Charset \"WindowsLatin1\""), std::string::npos);
}

// The UTF-8 mark is never text of the first line, also when a Charset clause names
// another set: it is no part of the first column's name, and a number that follows it
// stays a number.
TEST_F(DelimitedTables, TheUtf8MarkIsNoTextInAnySet) {
  struct Case {
    const char *file, *clause;
    const char *firstName, *firstType, *firstValue;
  };
  const Case cases[] = {
      {"titled.csv", "Titles Charset \"WindowsLatin1\"", "name", "1", "Zurich"},
      {"numbers.csv", "Charset \"WindowsLatin1\"", "_COL1", "4", "1"},
      {"numbers_utf8.csv", "Charset \"UTF-8\"", "_COL1", "4", "1"},
      {"numbers_marked.csv", "", "_COL1", "4", "1"},
  };
  Write("titled.csv", "\xEF\xBB\xBFname,amount\nZurich,1.5\n");
  for (const char *name : {"numbers.csv", "numbers_utf8.csv", "numbers_marked.csv"}) Write(name, "\xEF\xBB\xBF" "1,2\n3,4\n");
  for (const Case &c : cases) {
    const std::string path = folder + "/" + c.file;
    ASSERT_EQ(cvtest::RunText("Register Table \"" + path + "\" Type ASCII Delimiter \",\" " + c.clause), 1)
        << c.file << ": " << cvtest::FirstErrorText();
    const std::string tab = path.substr(0, path.rfind('.')) + ".TAB";
    ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As t"), 1) << c.file << ": " << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::EvalValue("ColumnInfo(t, \"COL1\", 1)"), c.firstName) << c.file;
    EXPECT_EQ(cvtest::EvalValue("ColumnInfo(t, \"COL1\", 3)"), c.firstType) << c.file;
    ASSERT_EQ(cvtest::RunText("Fetch First From t"), 1) << c.file << ": " << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::EvalValue("t.COL1"), c.firstValue) << c.file;
    ASSERT_EQ(cvtest::RunText("Close Table t"), 1);
  }
}

// Long column names that share their first ten characters give a dBASE copy fields of
// their own names (a number at the end, as other writers do), which the copy registered
// again reads as as many distinct columns.
TEST_F(DelimitedTables, DbaseCopiesGiveEveryFieldItsOwnName) {
  std::string columns;
  for (int year = 2001; year <= 2012; ++year) columns += "population_" + std::to_string(year) + " Integer, ";
  ASSERT_EQ(cvtest::RunText("Create Table years (" + columns + "population Integer) File \"" + folder + "/years.tab\""), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Insert Into years (population_2002, population_2012) Values (2, 12)"), 1);
  const std::string dbf = folder + "/years_copy.dbf";
  ASSERT_EQ(cvtest::RunText("Commit Table years As \"" + dbf + "\" Type DBF"), 1) << cvtest::FirstErrorText();
  // The field names as the file holds them.
  const std::string bytes = cvtest::ReadWhole(dbf);
  std::vector<std::string> names;
  for (std::size_t at = 32; at + 32 <= bytes.size() && bytes[at] != '\r'; at += 32)
    names.push_back(bytes.substr(at, 11).c_str());
  const std::vector<std::string> want = {"POPULATION", "POPULATI_1", "POPULATI_2", "POPULATI_3", "POPULATI_4",
                                         "POPULATI_5", "POPULATI_6", "POPULATI_7", "POPULATI_8", "POPULATI_9",
                                         "POPULAT_10", "POPULAT_11", "POPULAT_12"};
  EXPECT_EQ(names, want);
  ASSERT_EQ(cvtest::RunText("Register Table \"" + dbf + "\" Type DBF Into \"" + folder + "/years_back.tab\""), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/years_back.tab\" As back"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Fetch First From back"), 1);
  EXPECT_EQ(cvtest::EvalValue("back.populati_1 + \" \" + back.populat_11 + \" \" + back.populat_12"), "2 12 0");
}

// A dBASE file registered without a Charset clause is read in the set it says it is in,
// as ogrinfo reads it: the code page its .cpg names, else the one of its language driver
// byte; a file that says neither (or "the system's ANSI page", 0x57) is in the system set.
TEST_F(DelimitedTables, ADbaseFileIsReadInTheSetItSaysItIsIn) {
  // One Char(10) column NAME and one row holding the text.
  auto dbase = [](std::uint8_t driver, const std::string &text) {
    std::string h(32, '\0');
    h[0] = 3, h[1] = 126, h[2] = 12, h[3] = 31, h[4] = 1;
    h[8] = 32 + 32 + 1, h[10] = 11, h[29] = static_cast<char>(driver);
    std::string field(32, '\0');
    field.replace(0, 4, "NAME");
    field[11] = 'C', field[16] = 10;
    return h + field + "\r" + " " + (text + std::string(10, ' ')).substr(0, 10) + "\x1a";
  };
  struct Case {
    const char *name;
    std::uint8_t driver;
    std::string text;  // "cafe" with its e acute in the file's code page
    const char *cpg;   // the .cpg beside the file, "" none
    const char *charset;
  };
  const Case cases[] = {
      {"ansi", 0x03, "caf\xE9", "", "WindowsLatin1"},
      {"dos850", 0x02, "caf\x82", "", "CodePage850"},
      {"dos437", 0x01, "caf\x82", "", "CodePage437"},
      {"german850", 0x10, "caf\x82", "", "CodePage850"},
      {"system", 0x57, "caf\xE9", "", "WindowsLatin1"},
      {"unsaid", 0x00, "caf\xE9", "", "WindowsLatin1"},
      {"cpg", 0x00, "caf\xC3\xA9", "UTF-8", "UTF-8"},
      {"cpgfirst", 0x02, "caf\xC3\xA9", "UTF-8\r\n", "UTF-8"},
      {"cpgnumber", 0x00, "caf\xC3\xA9", "65001", "UTF-8"},
  };
  for (const Case &c : cases) {
    const std::string path = Write(std::string(c.name) + ".dbf", dbase(c.driver, c.text));
    if (*c.cpg) Write(std::string(c.name) + ".cpg", c.cpg);
    ASSERT_EQ(cvtest::RunText("Register Table \"" + path + "\" Type DBF"), 1) << c.name << ": " << cvtest::FirstErrorText();
    const std::string tab = folder + "/" + c.name + ".TAB";
    EXPECT_NE(cvtest::ReadWhole(tab).find(std::string("Charset \"") + c.charset + "\""), std::string::npos)
        << c.name << ": " << cvtest::ReadWhole(tab);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As t"), 1) << c.name << ": " << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Fetch First From t"), 1) << c.name;
    EXPECT_EQ(cvtest::EvalValue("t.NAME"), cv::Utf8ToSystem("caf\xC3\xA9")) << c.name;
    ASSERT_EQ(cvtest::RunText("Close Table t"), 1);
  }
}

// Tables whose texts are in another set than the system's: the same cities as UTF-8
// text, as WindowsCyrillic text (iconv) and as a WindowsCyrillic dBASE file (ogr2ogr),
// read on a Cyrillic and on a Latin system, against what the independent reader read
// from the dBASE file (data/charset, made by scripts/make_charset_fixtures.sh). On the
// Latin system the Cyrillic letters become the substitute, the rest converts.
TEST_F(DelimitedTables, TextInAnotherSetReadsInTheSystemSet) {
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/charset/";
  const auto reference = cvtest::ReadCsvRows(data + "cities_reference.csv");
  ASSERT_EQ(reference.size(), 8u);
  struct Source {
    const char *file, *alias, *clause;
  } sources[] = {
      {"cities_utf8.csv", "u8", "Type ASCII Delimiter \",\" Titles Charset \"UTF-8\""},
      {"cities_1251.csv", "cyr", "Type ASCII Delimiter \",\" Titles Charset \"WindowsCyrillic\""},
      {"cities_1251.dbf", "dbf", "Type DBF Charset \"WindowsCyrillic\""},
  };
  for (int system : {cv::kCharsetWindowsCyrillic, cv::kCharsetWindowsLatin1}) {
    ASSERT_TRUE(cv::SelectSystemCharset(system));
    for (const Source &src : sources) {
      const std::string path = folder + "/" + std::to_string(system) + src.file;
      cvtest::WriteWhole(path, cvtest::ReadWhole(data + src.file));
      const std::string tab = path.substr(0, path.rfind('.')) + ".TAB";
      ASSERT_EQ(cvtest::RunText("Register Table \"" + path + "\" " + src.clause), 1)
          << src.file << ": " << cvtest::FirstErrorText();
      ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As " + src.alias), 1)
          << src.file << ": " << cvtest::FirstErrorText();
      for (std::size_t r = 1; r < reference.size(); ++r) {
        const std::string where = std::string(src.file) + " on set " + std::to_string(system) +
                                  " row " + std::to_string(r);
        ASSERT_EQ(cvtest::RunText("Fetch Rec " + std::to_string(r) + " From " + src.alias), 1) << where;
        EXPECT_EQ(cvtest::EvalValue(std::string(src.alias) + ".name"), cv::Utf8ToSystem(reference[r][1].c_str())) << where;
        EXPECT_EQ(cvtest::EvalValue(std::string(src.alias) + ".note"), cv::Utf8ToSystem(reference[r][2].c_str())) << where;
      }
      ASSERT_EQ(cvtest::RunText(std::string("Close Table ") + src.alias), 1);
    }
  }
  // Written back on the Cyrillic system: a name inserted into the dBASE file is stored
  // as iconv wrote it into the WindowsCyrillic text file.
  ASSERT_TRUE(cv::SelectSystemCharset(cv::kCharsetWindowsCyrillic));
  const std::string cyrText = cvtest::ReadWhole(data + "cities_1251.csv");
  const std::string minsk = cv::Utf8ToSystem(reference[4][1].c_str()) + "-2";
  ASSERT_NE(cyrText.find(minsk.substr(0, minsk.size() - 2)), std::string::npos);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/13cities_1251.TAB\" As dbf"), 1);
  ASSERT_EQ(cvtest::RunText("Insert Into dbf (id, name) Values (\"8\", \"" + minsk + "\")"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Commit Table dbf"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Close Table dbf"), 1);
  EXPECT_NE(cvtest::ReadWhole(folder + "/13cities_1251.dbf").find(minsk), std::string::npos);
  cv::SelectSystemCharset(cv::kCharsetWindowsLatin1);
  // What the Latin system makes of the first row: letters it lacks, and the guillemets it has.
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/10cities_1251.TAB\" As cyr"), 1);
  ASSERT_EQ(cvtest::RunText("Fetch First From cyr"), 1);
  EXPECT_EQ(cvtest::EvalValue("cyr.name"), "______");
  EXPECT_EQ(cvtest::EvalValue("cyr.note"), "\xab_______\xbb");
  cv::SelectSystemCharset(cv::kCharsetWindowsLatin1);
}

TEST_F(DelimitedTables, ADataFileNewerThanItsDefinitionIsRegisteredAgain) {
  const std::string path = Write("grow.csv", "n,v\n1,2\n3,4\n");
  ASSERT_EQ(cvtest::RunText("Register Table \"" + path + "\" Type ASCII Delimiter \",\" Titles"), 1);
  const std::string tab = folder + "/grow.TAB";
  // The data file changes after the definition was written: a wider, longer table.
  cvtest::WriteWhole(path, "n,v\n1,2\n3,4.5\n5,hello there\n");
  struct utimbuf old {};
  old.actime = old.modtime = 1000000000;  // the definition is older
  ASSERT_EQ(utime(tab.c_str(), &old), 0);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\""), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("TableInfo(grow, 8)"), "3");
  EXPECT_EQ(cvtest::EvalValue("ColumnInfo(grow, \"v\", 3)"), "1");  // now Char
  ASSERT_EQ(cvtest::RunText("Fetch Last From grow"), 1);
  EXPECT_EQ(cvtest::EvalValue("grow.v"), "hello there");
  EXPECT_NE(cvtest::ReadWhole(tab).find("v Char (11)"), std::string::npos) << cvtest::ReadWhole(tab);
}

// A registered file changed after its indexes were built: the next open registers it
// again and builds the indexes of the columns still there (found by name in any case)
// over the new rows; a column gone from the file loses its index.
TEST_F(DelimitedTables, ReRegistrationBuildsTheIndexesAgain) {
  const std::string path = Write("idx.csv", "n,v,w\n1,a,x\n3,b,y\n");
  const std::string tab = folder + "/idx.TAB";
  ASSERT_EQ(cvtest::RunText("Register Table \"" + path + "\" Type ASCII Delimiter \",\" Titles"), 1);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\""), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Create Index On idx(n)"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Create Index On idx(w)"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Close Table idx"), 1);
  ASSERT_NE(cvtest::ReadWhole(tab).find("n SmallInt Index 1"), std::string::npos) << cvtest::ReadWhole(tab);
  // The file changes: more rows, a column renamed in case, one column gone.
  cvtest::WriteWhole(path, "N,v\n1,a\n3,b\n5,c\n70000,d\n");
  struct utimbuf old {};
  old.actime = old.modtime = 1000000000;
  ASSERT_EQ(utime(tab.c_str(), &old), 0);
  ASSERT_EQ(utime((folder + "/idx.IND").c_str(), &old), 0);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\""), 1) << cvtest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("idx");
  ASSERT_NE(t, nullptr);
  cv::TableStorage *st = t->members[0];
  ASSERT_EQ(st->fieldCount, 2);
  EXPECT_NE(st->fields[0].index, nullptr) << "the index of n is built again";
  EXPECT_EQ(st->fields[1].index, nullptr);
  const std::string def = cvtest::ReadWhole(tab);
  EXPECT_NE(def.find("N Integer Index 1"), std::string::npos) << def;
  EXPECT_EQ(def.find("w "), std::string::npos) << def;
  // The rebuilt index holds the new rows: a lookup through it finds the last one.
  cv::IndexFile *file = nullptr;
  cv::IndexRecord *record = nullptr;
  ASSERT_EQ(cv::GetColumnIndexRecord(st, 0, &file, &record), 1);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(cvtest::RunText("Select * From idx Where N = 70000 Into hit"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("TableInfo(hit, 8)"), "1");
  ASSERT_EQ(cvtest::RunText("Fetch First From hit"), 1);
  EXPECT_EQ(cvtest::EvalValue("hit.v"), "d");
}

}  // namespace

// A text of several lines inside its quotes, as spreadsheets write it (data/delimited,
// made by scripts/make_multiline_text_fixtures.sh), stays in its row: the rows and
// their values are those GDAL's reader reads, none split at the breaks inside quotes.
// A quote that is never closed still fails its own row alone.
TEST_F(DelimitedTables, LineBreaksInsideQuotesStayInTheirRow) {
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/delimited/";
  std::vector<std::vector<std::string>> reference;
  {
    std::istringstream lines(cvtest::ReadWhole(data + "multiline_reference.txt"));
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      std::string field;
      for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == '\t') {
          fields.push_back(field);
          field.clear();
        } else if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == 'n' || line[i + 1] == 'r')) {
          field += line[++i] == 'n' ? '\n' : '\r';
        } else {
          field += line[i];
        }
      }
      reference.push_back(fields);
    }
  }
  ASSERT_EQ(reference.size(), 5u);
  cv::TableRecord *t = RegisterAndOpen(Write("multiline.csv", cvtest::ReadWhole(data + "multiline.csv")), "ml");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(cvtest::EvalValue("TableInfo(ml, 8)"), std::to_string(reference.size()));
  for (std::size_t r = 0; r < reference.size(); ++r) {
    ASSERT_EQ(cvtest::RunText("Fetch Rec " + std::to_string(r + 1) + " From ml"), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::EvalValue("ml.id"), reference[r][0]) << "row " << r + 1;
    EXPECT_EQ(cvtest::EvalValue("ml.name"), reference[r][1]) << "row " << r + 1;
    EXPECT_EQ(cvtest::EvalValue("ml.note"), reference[r][2]) << "row " << r + 1;
  }

  struct Case {
    const char *name, *text, *rows;
    int broken;              // the row that fails, 0 none
    const char *lastNote;    // the note of the last row
  };
  const Case cases[] = {
      // Never closed, and no quote after it: its line fails, the next lines are rows.
      {"openend.csv", "id,note\n1,one\n2,\"open\n3,two\n4,three\n", "4", 2, "three"},
      // Closed lines later: the text runs to its closing quote.
      {"later.csv", "id,note\n1,\"a\nb\"\n2,\"c\"\n", "2", 0, "c"},
      // A line end of CR alone inside the quotes, CR ends the rows.
      {"cr.csv", "id,note\r1,\"a\rb\"\r2,z\r", "2", 0, "z"},
      // A quote inside a plain field is a character of it, not the start of a text.
      {"inch.csv", "id,note\n1,5'11\" tall\n2,x\n", "2", 0, "x"},
  };
  for (const Case &c : cases) {
    const std::string alias = std::string("c") + c.rows + std::to_string(&c - cases);
    ASSERT_NE(RegisterAndOpen(Write(c.name, c.text), alias.c_str()), nullptr) << c.name;
    EXPECT_EQ(cvtest::EvalValue("TableInfo(" + alias + ", 8)"), c.rows) << c.name;
    const int rows = std::stoi(c.rows);
    for (int r = 1; r <= rows; ++r) {
      cv::ClearErrors();
      EXPECT_EQ(cvtest::RunText("Fetch Rec " + std::to_string(r) + " From " + alias), r == c.broken ? 0 : 1)
          << c.name << " row " << r << ": " << cvtest::FirstErrorText();
    }
    EXPECT_EQ(cvtest::EvalValue(alias + ".note"), c.lastNote) << c.name;
  }
  // A row that fails after rows of several lines is named by the line of the file it is on.
  ASSERT_NE(RegisterAndOpen(Write("after.csv", "id,note\n1,\"a\r\nb\"\n2,\"c\rd\"\n3,\"open\n4,x\n"), "after"), nullptr);
  EXPECT_EQ(cvtest::EvalValue("TableInfo(after, 8)"), "4");
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Fetch Rec 3 From after"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgDelimitedOpenQuote));
  EXPECT_NE(cvtest::FirstErrorText().find("Line 6 "), std::string::npos) << cvtest::FirstErrorText();
}

// Text saved as "Unicode text" (UTF-16 behind its byte-order mark, made by iconv:
// scripts/make_utf16_text_fixtures.sh) in either byte order reads row by row as ogr2ogr
// reads the UTF-8 source: the mark is no text, the letters beyond the system set come as
// its substitutes, and the table is registered as UTF-8. A line that fails is named by its
// line of the file, counted in 16-bit units.
TEST_F(DelimitedTables, AUtf16MarkIsReadByItsUnits) {
  const std::string data = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/delimited/";
  std::vector<std::vector<cv::DelimitedField>> reference;
  {
    std::istringstream lines(cvtest::ReadWhole(data + "towns_reference.csv"));
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
      std::vector<cv::DelimitedField> fields;
      ASSERT_EQ(cv::SplitDelimitedLine(line.c_str(), ',', &fields), 1) << line;
      ASSERT_EQ(fields.size(), 3u) << line;
      reference.push_back(fields);
    }
  }
  ASSERT_EQ(reference.size(), 6u);
  struct Case {
    const char *file, *delimiter;
  };
  const Case cases[] = {{"towns_utf16le.txt", "9"}, {"towns_utf16be.csv", "\",\""}};
  for (const Case &c : cases) {
    const std::string path = Write(c.file, cvtest::ReadWhole(data + c.file));
    const std::string tab = folder + "/" + std::string(c.file).substr(0, std::strlen(c.file) - 4) + ".TAB";
    ASSERT_EQ(cvtest::RunText("Register Table \"" + path + "\" Type ASCII Delimiter " + c.delimiter +
                              " Titles Into \"" + tab + "\""),
              1)
        << c.file << ": " << cvtest::FirstErrorText();
    EXPECT_NE(cvtest::ReadWhole(tab).find("Charset \"UTF-8\""), std::string::npos) << cvtest::ReadWhole(tab);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As towns"), 1) << c.file << ": " << cvtest::FirstErrorText();
    EXPECT_EQ(cvtest::EvalValue("TableInfo(towns, 4)"), "3") << c.file;
    EXPECT_EQ(cvtest::EvalValue("TableInfo(towns, 8)"), std::to_string(reference.size())) << c.file;
    EXPECT_EQ(cvtest::EvalValue("ColumnInfo(towns, \"COL1\", 1) + \"|\" + ColumnInfo(towns, \"COL2\", 1) + \"|\" + "
                                "ColumnInfo(towns, \"COL3\", 1)"),
              "code|name|pop")
        << c.file;
    EXPECT_EQ(cvtest::EvalValue("ColumnInfo(towns, \"pop\", 3)"), "3") << c.file;  // Integer
    for (std::size_t r = 0; r < reference.size(); ++r) {
      ASSERT_EQ(cvtest::RunText("Fetch Rec " + std::to_string(r + 1) + " From towns"), 1)
          << c.file << " row " << r + 1 << ": " << cvtest::FirstErrorText();
      EXPECT_EQ(cvtest::EvalValue("towns.code"), reference[r][0].text) << c.file << " row " << r + 1;
      EXPECT_EQ(cvtest::EvalValue("towns.name"), cv::Utf8ToSystem(reference[r][1].text.c_str()))
          << c.file << " row " << r + 1;
      EXPECT_EQ(cvtest::EvalValue("towns.pop"), reference[r][2].text) << c.file << " row " << r + 1;
    }
    ASSERT_EQ(cvtest::RunText("Close Table towns"), 1);
  }
  // A quote never closed on the third line of a UTF-16LE file (a unit whose low byte is
  // a line feed, U+010A, stands before it): its row fails alone, named by that line.
  std::string broken = "\xFF\xFE";
  for (const char *p = "id,note\n1,\x0A\x01x\n2,\"open\n3,z\n"; *p; ++p) {
    if (*p == '\x0A' && p[1] == '\x01') {
      broken += std::string("\x0A\x01", 2);
      ++p;
      continue;
    }
    broken += *p;
    broken += '\0';
  }
  ASSERT_NE(RegisterAndOpen(Write("broken16.csv", broken), "broken16"), nullptr);
  EXPECT_EQ(cvtest::EvalValue("TableInfo(broken16, 8)"), "3");
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Fetch Rec 2 From broken16"), 0);
  EXPECT_TRUE(cv::HasError(cv::kMsgDelimitedOpenQuote));
  EXPECT_NE(cvtest::FirstErrorText().find("Line 3 "), std::string::npos) << cvtest::FirstErrorText();
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Fetch Rec 3 From broken16"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::EvalValue("broken16.note"), "z");
}

// Fields of one name in a header line or a dBASE file written elsewhere: the later ones
// take a number at the end of their names, so that every column is reached by its name
// and a copy of the table is a table Create Table would make.
TEST_F(DelimitedTables, FieldsOfOneNameGetNamesOfTheirOwn) {
  // A dBASE file of three numeric fields N(4), named AMT, Amt and AMT_1.
  std::string dbf(32, '\0');
  dbf[0] = 3, dbf[1] = 126, dbf[2] = 1, dbf[3] = 1, dbf[4] = 1;
  dbf[8] = 32 + 3 * 32 + 1, dbf[10] = 13;
  for (const char *name : {"AMT", "Amt", "AMT_1"}) {
    std::string field(32, '\0');
    field.replace(0, std::strlen(name), name);
    field[11] = 'N', field[16] = 4;
    dbf += field;
  }
  dbf += "\r   1   2   3\x1a";
  Write("amounts.dbf", dbf);
  struct Case {
    const char *file, *clause;
    std::vector<std::string> names;  // the columns' names, then their values in row 1
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {"dup.csv", "Type ASCII Delimiter \",\" Titles", {"a", "a_1", "b", "A_2"}, {"1", "2", "3", "4"}},
      {"amounts.dbf", "Type DBF", {"Amt", "Amt_2", "Amt_1"}, {"1", "2", "3"}},
  };
  Write("dup.csv", "a,a,b,A\n1,2,3,4\n");
  for (const Case &c : cases) {
    const std::string path = folder + "/" + c.file;
    ASSERT_EQ(cvtest::RunText("Register Table \"" + path + "\" " + c.clause), 1) << c.file << ": " << cvtest::FirstErrorText();
    const std::string tab = path.substr(0, path.rfind('.')) + ".TAB";
    ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As t"), 1) << c.file << ": " << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::EvalValue("TableInfo(t, 4)"), std::to_string(c.names.size())) << c.file;
    ASSERT_EQ(cvtest::RunText("Fetch First From t"), 1) << c.file;
    for (std::size_t k = 0; k < c.names.size(); ++k) {
      EXPECT_EQ(cvtest::EvalValue("ColumnInfo(t, \"COL" + std::to_string(k + 1) + "\", 1)"), c.names[k]) << c.file;
      EXPECT_EQ(cvtest::EvalValue("t." + c.names[k]), c.values[k]) << c.file << " " << c.names[k];
    }
    // The copy opens with the same columns.
    const std::string copy = folder + "/copy_" + std::string(c.file).substr(0, std::string(c.file).find('.')) + ".tab";
    ASSERT_EQ(cvtest::RunText("Commit Table t As \"" + copy + "\""), 1) << c.file << ": " << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Close Table t"), 1);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + copy + "\" As c"), 1) << c.file << ": " << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Fetch First From c"), 1) << c.file;
    for (std::size_t k = 0; k < c.names.size(); ++k)
      EXPECT_EQ(cvtest::EvalValue("c." + c.names[k]), c.values[k]) << c.file << " copy " << c.names[k];
    ASSERT_EQ(cvtest::RunText("Close Table c"), 1);
  }
}
