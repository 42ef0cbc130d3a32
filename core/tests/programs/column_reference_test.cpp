// Column references of compiled programs: a table's name from the constant area and an
// expression giving the column's number become "TABLE.COLn", resolved against the open
// table. Values are checked against the fixtures' independent reading
// (expected/countries.csv).
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "fixture_tables.h"
#include "language/interpreter/interpreter.h"
#include "lxx_assembler_support.h"
#include "program_print_support.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {

std::vector<std::string> &g_printed = cvtest::ProgramPrints();

std::string Printed() {
  std::string all;
  for (const std::string &l : g_printed) all += l + "|";
  return all;
}

class ColumnReferenceTest : public cvtest::ProgramPrintTest {
 protected:
  void SetUp() override {
    ProgramPrintTest::SetUp();
    folder_ = cvtest::FreshFolder("column_reference");
    tab_ = cvtest::CopyFixtureTable("world/countries", folder_);
    ASSERT_EQ(cv::RunStatementQuiet(("Open Table \"" + tab_ + "\"").c_str(), 0), 1);
  }
  std::string folder_, tab_;
};

// Row 1 of the fixture as its independent reader saw it: code, then name.
std::vector<std::string> FirstRow() {
  auto rows = cvtest::ReadCsvRows(cvtest::FixturePath("expected/countries.csv"));
  return rows.size() > 1 ? rows[1] : std::vector<std::string>{};
}

// The column number is any expression: a constant, a sum, a variable.
const char *kInExpressions = R"(
global N integer
proc Main
  code 235 G:N #2 255
       252 kw:Fetch kw:First kw:From 253 'countries 255 254
       252 kw:Print 253 col:countries #1 255 255 254
       252 kw:Print 253 col:countries #1 #1 12 255 255 254
       252 kw:Print 253 col:countries G:N 255 255 254
       252 kw:Print 253 col:countries #1 255 #2 14 255 254
       248
endproc
)";

TEST_F(ColumnReferenceTest, ColumnNumbersInExpressionsReadTheOpenTable) {
  std::vector<std::string> row = FirstRow();
  ASSERT_GE(row.size(), 3u);
  ASSERT_EQ(Run("colref.lxx", kInExpressions), 1) << Errors();
  const int code = std::stoi(row[1]);
  EXPECT_EQ(Printed(), row[1] + "|" + row[2] + "|" + row[2] + "|" + std::to_string(code * 2) + "|");
}

// In a statement: the columns a Select gives and its condition (names of statements are
// expressions in compiled programs).
const char *kInStatement = R"(
proc Main
  code 252 kw:Select 253 col:countries #2 255 255 kw:From 253 'countries 255
           kw:Where 253 col:countries #1 255 #242 20 255 kw:Into 253 'picked 255 254
       252 kw:Print 253 'picked #8 245 fn:TableInfo 2 255 254
       252 kw:Fetch kw:First kw:From 253 'picked 255 254
       252 kw:Print 253 col:picked #1 255 255 254
       248
endproc
)";

TEST_F(ColumnReferenceTest, AStatementTakesReferencesInItsExpressions) {
  std::vector<std::string> row = FirstRow();
  ASSERT_GE(row.size(), 3u);
  ASSERT_EQ(row[1], "242");
  ASSERT_EQ(Run("colsel.lxx", kInStatement), 1) << Errors();
  EXPECT_EQ(Printed(), "1|" + row[2] + "|");
}

// The table a program names is its own word, whatever the statement that started it:
// the program's file named bare, or by a variable, is not taken for the table's name.
TEST_F(ColumnReferenceTest, TheStatementThatStartsAProgramLendsItsTableNoName) {
  std::vector<std::string> row = FirstRow();
  ASSERT_GE(row.size(), 2u);
  const char *listing = R"(
proc Main
  code 252 kw:Fetch kw:First kw:From 253 'countries 255 254
       252 kw:Print 253 col:countries #1 255 255 254
       248
endproc
)";
  const std::string path = cvtest::WriteProgram("fetchfirst.lxx", listing);
  const std::string folder = path.substr(0, path.find_last_of('/'));
  char before[4096] = "";
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  const std::string cases[] = {
      "Run Application \"" + path + "\"",
      "Run Application \"fetchfirst.lxx\"",
      "Dim program_file As String\nprogram_file = \"fetchfirst.lxx\"\n"
      "Run Application program_file",
  };
  for (const std::string &statements : cases) {
    g_printed.clear();
    cv::ClearErrors();
    EXPECT_EQ(cv::RunStatementQuiet(statements.c_str(), 0), 1) << statements << ": " << Errors();
    EXPECT_EQ(Printed(), row[1] + "|") << statements;
    EXPECT_EQ(cv::LoadedProgramCount(), 0) << statements;
  }
  cv::RunStatementQuiet("Undim program_file", 0);
  cv::ClearErrors();
  ASSERT_EQ(chdir(before), 0);
}

// Alias variables of a program (a global, a local, an element of an array) name a column
// by their text: in an expression they read that column of the table's current row, row
// after row as a loop fetches them.
const char *kAliasLoop = R"(
global A 21
global C 21[2]
global I integer
proc Main
  local L 21
  code 235 G:A "countries.name" 255
       235 L:L "countries.COL1" 255
       235 G:C/1 #2 255 "countries.name" 255
       252 kw:Fetch kw:First kw:From 253 'countries 255 254
       @top: 253 G:I #2 24 255 247 >done
             252 kw:Print 253 G:A 255 254
             252 kw:Print 253 L:L 255 254
             252 kw:Print 253 G:C/1 #2 255 255 254
             235 G:I G:I #1 12 255
             252 kw:Fetch kw:Next kw:From 253 'countries 255 254
             246 >top
       @done: 248
endproc
)";

TEST_F(ColumnReferenceTest, AliasVariablesReadTheColumnTheyName) {
  auto rows = cvtest::ReadCsvRows(cvtest::FixturePath("expected/countries.csv"));
  ASSERT_GT(rows.size(), 2u);
  ASSERT_EQ(Run("aliasloop.lxx", kAliasLoop), 1) << Errors();
  std::string expected;
  for (int r = 1; r <= 2; ++r) {
    std::string code = rows[r][1];
    // Numbers print with the locale's grouping.
    if (code.size() > 3) code.insert(code.size() - 3, ",");
    expected += rows[r][2] + "|" + code + "|" + rows[r][2] + "|";
  }
  EXPECT_EQ(Printed(), expected);
}

// A function of the program called for each row of a Select may not close, drop, alter or
// pack the table the Select scans (nor close all tables): the statement is refused with
// the error that says the table is in use, and the table stays open and whole, objects
// and files.
TEST_F(ColumnReferenceTest, AFunctionCalledByASelectCannotCloseItsTable) {
  const std::string listing = R"(
global N integer
proc Main
  code 252 kw:Select 14 0 kw:From 253 'countries 255 kw:Where 253 col:countries #2 255 232 d:Check 1 t:logical t:char 255 kw:Into 253 'picked 255 254
       252 kw:Print 253 "selected" 255 254
       248
endproc
proc Check logical
  local s char
  code 235 G:N G:N #1 12 255
       253 G:N #3 20 255 247 >keep
       234 246 >trap
       CLOSE
       @keep: 231 #1 #1 20 255
       248
       @trap: 252 kw:Print 253 245 fn:Err 0 255 254
              233 1
endproc
)";
  const char *closes[] = {"252 kw:Close kw:Table 253 'countries 255 254", "252 kw:Close kw:All 254",
                          "252 kw:Drop kw:Table 253 'countries 255 254", "252 kw:Drop kw:Map 253 'countries 255 254",
                          "252 kw:Run kw:Command 253 \"Alter Table countries (Drop name)\" 255 254",
                          "252 kw:Run kw:Command 253 \"Pack Table countries Graphic\" 255 254"};
  for (const char *close : closes) {
    g_printed.clear();
    cv::ClearErrors();
    std::string text = listing;
    text.replace(text.find("CLOSE"), 5, close);
    EXPECT_EQ(Run("closeinselect.lxx", text), 1) << close << ": " << Errors();
    EXPECT_EQ(Printed(), "41,003|selected|") << close;
    cv::ClearErrors();
    ASSERT_EQ(cv::RunStatementQuiet("Select * From countries Into whole", 0), 1) << close << ": " << Errors();
    EXPECT_EQ(cv::RunStatementQuiet("Close Table picked", 0), 1) << close;
    EXPECT_TRUE(cvtest::ReadWhole(tab_.substr(0, tab_.size() - 4) + ".map") ==
                cvtest::ReadWhole(cvtest::FixturePath("world/countries.map")))
        << close;
  }
  g_printed.clear();
  ASSERT_EQ(cv::RunStatementQuiet("Print TableInfo(whole, 8)", 0), 1) << Errors();
  auto rows = cvtest::ReadCsvRows(cvtest::FixturePath("expected/countries.csv"));
  EXPECT_EQ(Printed(), std::to_string(rows.size() - 1) + "|");
}

// As a token of its own (a statement that reads a word, not an expression) the
// reference is the word "TABLE.COLn": Set Handler names it in its error.
TEST_F(ColumnReferenceTest, AsAStatementTokenTheReferenceIsTheQualifiedWord) {
  const char *listing = R"(
proc Main
  code 252 kw:Set kw:Handler col:countries #1 #1 12 255 254
       248
endproc
)";
  EXPECT_EQ(Run("coltoken.lxx", listing), 0);
  bool named = false;
  for (const cvtest::PostedError &e : cvtest::PostedErrors())
    named = named || e.arg1 == "countries.COL2";
  EXPECT_TRUE(named) << Errors();
}

// A number past the table's columns, a column number that is no number, and a table
// that is not open: the program reports the error and ends; an OnError label takes it.
TEST_F(ColumnReferenceTest, BadReferencesFailWithTheirErrors) {
  struct Case {
    const char *code;
    bool trapped;
  } cases[] = {
      {"252 kw:Print 253 col:countries #99 255 255 254", false},
      {"252 kw:Print 253 col:countries \"x\" 255 255 254", false},
      {"252 kw:Print 253 col:atlantis #1 255 255 254", false},
      {"234 246 >trap 235 G:V col:countries #99 255 255", true},
  };
  for (const Case &c : cases) {
    g_printed.clear();
    cv::ClearErrors();
    std::string listing = std::string("global V integer\nproc Main\n  code ") + c.code +
                          "\n 252 kw:Print 253 \"after\" 255 254 248\n"
                          " @trap: 252 kw:Print 253 \"trapped\" 255 254 233 1\nendproc\n";
    int ok = Run("colbad.lxx", listing);
    if (c.trapped) {
      EXPECT_EQ(ok, 1) << c.code << Errors();
      EXPECT_EQ(Printed(), "trapped|after|") << c.code;
    } else {
      EXPECT_EQ(ok, 0) << c.code;
      EXPECT_EQ(Printed(), "") << c.code;
      EXPECT_NE(cv::GetLastErrorCode(), 0) << c.code;
    }
    EXPECT_EQ(cv::LoadedProgramCount(), 0) << c.code;
  }
}

}  // namespace
