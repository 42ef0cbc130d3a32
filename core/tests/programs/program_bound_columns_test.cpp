// Result columns of a server statement bound to variables of a compiled program: the
// binding holds the variable's address, so it must go with the variable. A procedure's
// locals go when it returns, an array's elements when ReDim resizes it, the globals when
// the program ends; a fetch after that stores nothing for the column (as if it had never
// been bound) and leaves that memory alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "lxx_assembler_support.h"
#include "program_print_support.h"
#include "servers/server_layer.h"
#include "language/statements/statement_files.h"
#include "test_support.h"

namespace {
namespace program_bound_columns_test {

std::vector<std::string> &g_printed = cvtest::ProgramPrints();

std::string Printed() {
  std::string all;
  for (const std::string &l : g_printed) all += l + "|";
  return all;
}

class ProgramBoundColumns : public cvtest::ProgramPrintTest {
 protected:
  void TearDown() override {
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
    ProgramPrintTest::TearDown();
  }
};

// Connects to a SQLite file and runs a three-row query: statement G:S on connection G:C.
std::string Prelude(const std::string &database) {
  return "global C integer\nglobal S integer\nglobal G char\nglobal N integer\nglobal A char[3]\n"
         "proc Main\n"
         "  code 235 G:C \"ODBC\" \"DRIVER=SQLite3;Database=" +
         database +
         "\" 245 fn:Server_Connect 2 255\n"
         "       235 G:S G:C \"SELECT 'alpha' UNION ALL SELECT 'beta' UNION ALL SELECT 'gamma'\" "
         "245 fn:Server_Execute 2 255\n";
}

const char *kFetch = "       252 kw:Server 253 G:S 255 kw:Fetch kw:Next 254\n";

TEST_F(ProgramBoundColumns, ABindingGoesWithTheVariableItHolds) {
  const std::string database = cvtest::FreshFolder("program_bound_columns") + "/b.db";
  const std::string bindGlobals =
      "       252 kw:Server 253 G:S 255 kw:Bind kw:Column 253 #1 255 kw:To G:G kw:, G:N 254\n";
  struct Case {
    const char *what;
    std::string code;      // after the prelude, up to the end of Main
    const char *printed;
    bool fetchAfterEnd;    // the statement outlives the program: fetched once more at the prompt
  };
  const Case cases[] = {
      {"a procedure's locals after it returned",
       "       237 d:BindLocal w:0\n"
       "       235 G:G \"kept\" 255\n" +
           std::string(kFetch) +
           "       252 kw:Print 253 G:G 255 254\n"
           // The column, unbound again, binds to other variables as any column does.
           + bindGlobals + kFetch +
           "       252 kw:Print 253 G:G 255 254\n"
           "       252 kw:Server 253 G:S 255 kw:Close 254\n"
           "       248\nendproc\n"
           "proc BindLocal\n  local v char\n  local n integer\n"
           "  code 252 kw:Server 253 G:S 255 kw:Bind kw:Column 253 #1 255 kw:To L:v kw:, L:n 254\n" +
           kFetch +
           "       252 kw:Print 253 L:v 255 254\n"
           "       248\nendproc\n",
       "alpha|kept|gamma|", false},
      {"the elements of an array that ReDim resized",
       "       252 kw:Server 253 G:S 255 kw:Bind kw:Column 253 #1 255 kw:To G:A/1 #2 255 kw:, G:N 254\n" +
           std::string(kFetch) +
           "       252 kw:ReDim G:A/1 #40 255 254\n" + kFetch +
           "       252 kw:Print 253 G:A/1 #2 255 255 254\n"
           "       252 kw:Print 253 G:N 255 254\n"
           "       248\nendproc\n",
       "alpha|5|", false},
      {"a program's globals after it ended",
       bindGlobals + kFetch +
           "       252 kw:Print 253 G:G 255 254\n"
           "       252 kw:Print 253 G:S 255 254\n"
           "       248\nendproc\n",
       "alpha|1|", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    g_printed.clear();
    cv::ClearErrors();
    ASSERT_EQ(Run("bound.lxx", Prelude(database) + c.code), 1) << Errors();
    EXPECT_EQ(Printed(), c.printed);
    if (c.fetchAfterEnd) {
      ASSERT_EQ(cv::LoadedProgramCount(), 0);
      // The statement stays open with its connection; the fetch works and stores nothing.
      EXPECT_EQ(cv::RunStatementQuiet("Server 1 Fetch Next", 0), 1) << Errors();
      EXPECT_EQ(cv::RunStatementQuiet("Server 1 Close", 0), 1) << Errors();
    }
    if (cv::DbmsLayer *layer = cv::GetDbmsLayer())
      while (layer->connections) cv::DisconnectServer(layer->connections, false);
  }
}

}  // namespace program_bound_columns_test
}  // namespace
