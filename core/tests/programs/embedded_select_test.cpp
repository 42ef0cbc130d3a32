// A Select statement inside a compiled program's expression: it runs where the
// expression is rebuilt, its one column becomes the list of an Any or All comparison,
// and its result goes once the code that used it is over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "lxx_assembler_support.h"
#include "program_print_support.h"
#include "tables/open_tables.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {
namespace embedded_select_test {

std::vector<std::string> &g_printed = cvtest::ProgramPrints();

std::string Printed() {
  std::string all;
  for (const std::string &l : g_printed) all += l + "|";
  return all;
}

int OpenTableCount() {
  int n = 0;
  for (cv::TableRecord *t = cv::FirstOpenTable(0); t; t = t->next) ++n;
  return n;
}

class EmbeddedSelectTest : public cvtest::ProgramPrintTest {
 protected:
  void SetUp() override {
    ProgramPrintTest::SetUp();
    std::string tab = cvtest::FixturePath("world/countries.tab");
    ASSERT_EQ(cv::RunStatementQuiet(("Open Table \"" + tab + "\"").c_str(), 0), 1);
  }
};

// name = Any (Select name From countries [Where ...]): 27 with its count and the
// comparison (= is 20, <> 21) follows the statement.
std::string Condition(const std::string &value, const std::string &select, int op,
                      int comparison) {
  return "253 \"" + value + "\" 252 kw:Select " + select + " 254 " + std::to_string(op) +
         " b:1 b:" + std::to_string(comparison) + " 255";
}

TEST_F(EmbeddedSelectTest, AnyAndAllOverTheSelectedColumn) {
  const std::string names = "253 'name 255 kw:From 253 'countries 255";
  const std::string small = names + " kw:Where 253 'area_deg #1 24 255";
  struct Case {
    std::string condition;
    bool truth;
  } cases[] = {
      {Condition("France", names, 27, 20), true},
      {Condition("Atlantis", names, 27, 20), false},
      {Condition("Atlantis", names, 28, 21), true},   // differs from every name
      {Condition("France", names, 28, 21), false},
      // The Where clause of the embedded statement is rebuilt as its own expression.
      {Condition("France", small, 27, 20), false},
  };
  for (const Case &c : cases) {
    g_printed.clear();
    cv::ClearErrors();
    std::string listing = "proc Main\n  code " + c.condition +
                          " 247 >no\n"
                          "  252 kw:Print 253 \"yes\" 255 254 248\n"
                          "  @no: 252 kw:Print 253 \"no\" 255 254 248\nendproc\n";
    ASSERT_EQ(Run("select.lxx", listing), 1) << c.condition << ": " << Errors();
    EXPECT_EQ(Printed(), c.truth ? "yes|" : "no|") << c.condition;
    // The result of the embedded statement was closed; the table stays.
    EXPECT_EQ(OpenTableCount(), 1) << c.condition;
  }
}

TEST_F(EmbeddedSelectTest, InsideAPrintStatementAndInALoop) {
  // The statement around the expression goes on after the embedded one ended.
  const char *listing = R"(
proc Main
  local i integer
  code 235 L:i #0 255
       @top: 253 L:i #3 24 255 247 >done
             252 kw:Print 253 "Chile" 252 kw:Select 253 'name 255 kw:From 253 'countries 255 254 27 b:1 b:20 255 254
             235 L:i L:i #1 12 255
             246 >top
       @done: 248
endproc
)";
  ASSERT_EQ(Run("loop.lxx", listing), 1) << Errors();
  EXPECT_EQ(Printed(), "T|T|T|");
  EXPECT_EQ(OpenTableCount(), 1);
}

TEST_F(EmbeddedSelectTest, ResultsOfMoreThanOneColumnOrBadCodeEndTheProgram) {
  struct Case {
    const char *select;
    unsigned error;
  } cases[] = {
      {"253 'name 255 kw:, 253 'code 255 kw:From 253 'countries 255 254 27 b:1 b:20", 578},
      {"253 'name 255 kw:From 253 'nowhere 255 254 27 b:1 b:20", 0},
      // Neither Any nor All after the statement.
      {"253 'name 255 kw:From 253 'countries 255 254 12 b:1 b:20", cv::kMsgBadProgramCode},
  };
  for (const Case &c : cases) {
    g_printed.clear();
    cv::ClearErrors();
    std::string listing = std::string("proc Main\n  code 253 \"France\" 252 kw:Select ") +
                          c.select +
                          " 255 247 >no\n  @no: 252 kw:Print 253 \"after\" 255 254 248\nendproc\n";
    EXPECT_EQ(Run("bad.lxx", listing), 0) << c.select;
    if (c.error) {
      EXPECT_TRUE(cv::HasError(c.error)) << c.select << ": " << Errors();
    }
    EXPECT_NE(Errors(), "") << c.select;
    EXPECT_EQ(Printed(), "") << c.select;
    EXPECT_EQ(cv::LoadedProgramCount(), 0);
    EXPECT_EQ(OpenTableCount(), 1) << c.select;
  }
}

}  // namespace embedded_select_test
}  // namespace
